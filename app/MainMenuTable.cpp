/*
 * Holds the main window's commands as data: one row per menu item, separator or toolbar-only
 * command, with its gate and the window or command it opens. buildEntries makes the rows once,
 * when entries is first called, and find and forFunctionKey search that same table. A toolbar
 * button carries no gate or target of its own: it names a handler, and the row with that handler
 * supplies the rest. Handler names therefore tie the two tables together and must match exactly,
 * odd spellings included.
 */
#include "app/MainMenuTable.h"

namespace qv {
namespace {

// A rule with GateRule's default values. Separators use it, but so do working commands such as
// Alterar Senha, so it does not mark a row as idle.
GateRule none() {
    return {};
}
// The column cannot be inferred from the caption: Fornecedores is gated by clientes, while F2 -
// Ordem de Serviço is gated by fornecedores. Read the row itself before changing a gate.
GateRule nonZero(const char* column) {
    return {GateKind::NonZero, QString::fromLatin1(column), false, false};
}
// Both flags stay off. Rows that need FiveOrTwo or FiveSilent have no helper and write the rule
// out in the same order: kind, column, two flags.
GateRule five(const char* column) {
    return {GateKind::Five, QString::fromLatin1(column), false, false};
}
// Differs from five only in the first flag, which Sangria also sets in the FiveSilent rule written
// out in its row.
GateRule fiveReloading(const char* column) {
    return {GateKind::Five, QString::fromLatin1(column), true, false};
}
// A NonZero rule with the second flag set, used by F3 and F5. The flags are adjacent bools, so
// swapping them still compiles but gives a different rule.
GateRule salesperson(const char* column) {
    return {GateKind::NonZero, QString::fromLatin1(column), false, true};
}

// The vector keeps the order of this list and lookups take the first match, so a new row needs a
// handler that no other row has. Captions may repeat: Clientes stands under both Cadastros and
// Relatórios/Cadastrais.
std::vector<MenuEntry> buildEntries() {
    // Each row carries its full path, and a slash starts a deeper level: os, otica and vendas lie
    // below Movimentação, while rows using mov sit directly in it.
    const QString cad = QStringLiteral("Cadastros");
    const QString os = QStringLiteral("Movimentação/Ordem de Serviço");
    const QString otica = QStringLiteral("Movimentação/Ótica");
    const QString vendas = QStringLiteral("Movimentação/Vendas");
    const QString mov = QStringLiteral("Movimentação");
    const QString fin = QStringLiteral("Financeiro");
    const QString relCad = QStringLiteral("Relatórios/Cadastrais");
    const QString relOp = QStringLiteral("Relatórios/Operacionais");
    const QString relFin = QStringLiteral("Relatórios/Financeiros");
    const QString relGer = QStringLiteral("Relatórios/Gerenciais");
    const QString ferr = QStringLiteral("Ferramentas");
    // Separator rows leave handler and target empty, so find cannot return them and they open
    // nothing.
    const QString sep = QStringLiteral("-");
    // Captions hold accented letters, which take two bytes each in UTF-8. Read as Latin-1, the á
    // of Funcionários would turn into two characters.
    auto s = [](const char* text) { return QString::fromUtf8(text); };

    // Menu rows leave out the seventh value, so inMenu stays true. F7 - Venda, for example, is
    // reached by forFunctionKey(7) or find("Venda1Click"), has a NonZero gate on fornecedores and
    // opens TFrmCheckout. The toolbar's Vendas opens the same window through a row of its own,
    // SpeedButton2Click, whose gate is Five on abastecimento. Rows such as Sobre have a caption
    // but no handler or target.
    return {
        {cad, s("Clientes"), s("Clientes1Click"), nonZero("clientes"), s("TFrmCadClientes"), {}},
        {cad,
         s("Fornecedores"),
         s("Fornecedores1Click"),
         nonZero("clientes"),
         s("TFrmCadfornecedores"),
         {}},
        {cad,
         s("Funcionários"),
         s("Vendedores1Click"),
         nonZero("clientes"),
         s("TFrmCadFuncionarios"),
         {}},
        {cad, s("Grupos"), s("Grupos1Click"), nonZero("clientes"), s("TFrmGrupo"), {}},
        {cad, s("Produtos"), s("Produtos1Click"), nonZero("clientes"), s("TFrmCadProdutos"), {}},
        {cad, s("Serviços"), s("Servios1Click"), nonZero("clientes"), s("TFrmCadServicos"), {}},
        {cad, sep, {}, none(), {}, {}},
        {cad,
         s("Parâmetros"),
         s("Parmetros1Click"),
         {GateKind::FiveOrTwo, s("parametros"), false, false},
         s("TFrmParametros"),
         {}},
        {cad,
         s("Usuários"),
         s("Usurios1Click"),
         fiveReloading("usuarios"),
         s("TFrmCadUsuarios"),
         {}},

        {os,
         s("F2 - Ordem de Serviço"),
         s("OrdemdeServio1Click"),
         nonZero("fornecedores"),
         s("TFrmPreVenda"),
         {}},
        {os,
         s("F3 - Ordem de Serviço em  Atendimento"),
         s("OrmdedeServioemAtendimento1Click"),
         salesperson("fornecedores"),
         s("TFrmCotacao"),
         {}},
        {os,
         s("F4 - Ordem de Serviço  Finalizadas/Pagas"),
         s("OrdemdeServioFinalizadasPagas1Click"),
         nonZero("fornecedores"),
         s("TFrmVendaOS"),
         {}},
        {os,
         s("Relatório - Fechamento de Serviços"),
         s("RelatrioFechamentodeServios1Click"),
         none(),
         s("TFrmFechamentoOS"),
         {}},
        {otica, s("F5 - Loja"), s("Loja1Click"), salesperson("romaneio"), s("TFrmOtica"), {}},
        {otica,
         s("F6 - Laboratório"),
         s("Laboratrio1Click"),
         nonZero("romaneio"),
         s("TFrmLaboratorio"),
         {}},
        {vendas, s("F7 - Venda"), s("Venda1Click"), nonZero("fornecedores"), s("TFrmCheckout"), {}},
        {vendas,
         s("F8 - Consulta"),
         s("Consulta1Click"),
         nonZero("fornecedores"),
         s("TFrmVenda"),
         {}},
        {vendas,
         s("Relatório"),
         s("Relatrio1Click"),
         nonZero("fornecedores"),
         s("TFrmFechamentoVenda"),
         {}},
        {mov, sep, {}, none(), {}, {}},
        {mov, s("Estoque"), s("Estoque1Click"), nonZero("clientes"), s("TFrmEstoque"), {}},
        {mov,
         s("Nota Fiscal"),
         s("NotaFiscal1Click"),
         nonZero("parametros"),
         s("TFrmNotasFiscais"),
         {}},
        {mov, sep, {}, none(), {}, {}},
        {mov,
         s("Importar XML N.F.E."),
         s("ImportarXMLNFE1Click"),
         nonZero("parametros"),
         s("TFrmImpXMLnfe"),
         {}},

        {fin,
         s("Cartões de Crédito/Débito"),
         s("CartesdeCrdito1Click"),
         nonZero("contasreceber"),
         s("TFrmCadClientesCartao"),
         {}},
        {fin,
         s("Documentos a Receber"),
         s("ContasaReceber1Click"),
         nonZero("contasreceber"),
         s("TFrmReceber"),
         {}},
        {fin,
         s("Documentos a Pagar"),
         s("ContasaPagar1Click"),
         nonZero("contaspagar"),
         s("TFrmPagar"),
         {}},
        {fin,
         s("Depósito de Cheques/Cartões"),
         s("DepsitoCheques1Click"),
         five("contasreceber"),
         s("TFrmDepositoCH"),
         {}},
        {fin,
         s("Emissão de Boletos"),
         s("EmissodeBoletos1Click"),
         {GateKind::FiveSilent, s("contasreceber"), false, false},
         s("TFrmRelReceber"),
         {}},
        {fin, s("Fluxo Caixa"), s("Financeiro1Click"), nonZero("financeiro"), s("TFrmFinanceiro"),
         s("Financeiro - Fluxo de Caixa")},
        {fin, s("Contas Correntes"), s("ContasCorrentes1Click"), five("contascorrente"),
         s("TFrmContasCorrentes"), s("Financeiro - Contas Correntes")},
        {fin, s("Plano de Contas"), s("PlanodeContas1Click"), five("planocontas"),
         s("TFrmplanocontas"), s("Financeiro - Plano de Contas")},
        {fin,
         s("Processamento Financeiro"),
         s("ProcessamentoFinanceiro1Click"),
         {GateKind::FiveSilent, s("contasreceber"), false, false},
         s("TFrmProcFinanceiro"),
         {}},

        {relCad,
         s("Aniversariantes do Mês"),
         s("AniversariantesdoMs1Click"),
         none(),
         s("TFrmAnivMes"),
         {}},
        {relCad, s("Clientes"), s("Clientes3Click"), none(), s("TFrmRelCliente"), {}},
        {relCad, s("Fornecedores"), {}, none(), {}, {}},
        {relOp,
         s("Estoque Físico"),
         s("EstoqueFsico1Click"),
         nonZero("clientes"),
         s("TFrmCadProdutosRel"),
         {}},
        {relOp, s("Extrato Mensal de Serviços"), {}, none(), {}, {}},
        {relOp, s("Etiquetas Zebra"), s("EtiquetasZebra1Click"), none(), s("TFrmEtiquetasImp"), {}},
        {relFin,
         s("Balancete"),
         s("AutorizaodePagamento1Click"),
         nonZero("relfinanceiro"),
         s("TFrmBalancete"),
         {}},
        {relFin,
         s("Balanço / Razão"),
         s("BalanoRazo1Click"),
         nonZero("relfinanceiro"),
         s("TFrmRelplano"),
         {}},
        {relFin, s("Comissão de Vendedores"), {}, none(), {}, {}},
        {relFin,
         s("Demonstrativo Plano de Contas Anual"),
         s("DemonstrativoPlanodeContasAnual1Click"),
         nonZero("relfinanceiro"),
         s("TFrmPlanoContasAno"),
         {}},
        {relFin,
         s("Documentos à Receber"),
         s("DocumentosReceber1Click"),
         nonZero("relfinanceiro"),
         s("TFrmReceberImp"),
         {}},
        {relFin,
         s("Documentos à Pagar"),
         s("DocumentosPagar1Click"),
         nonZero("relfinanceiro"),
         s("TFrmPagarImp"),
         {}},
        {relFin,
         s("Extrato de Conta"),
         s("ExtratodeConta1Click"),
         nonZero("relfinanceiro"),
         s("TFrmRelCCImp"),
         {}},
        {relFin,
         s("Gráfico - Plano de Contas"),
         s("CentrodeCusto3Click"),
         nonZero("relfinanceiro"),
         s("TFrmPlanoContas_Graf"),
         {}},
        {relFin,
         s("Mapa de Faturamento"),
         s("MapadeFaturamento1Click"),
         nonZero("relfinanceiro"),
         s("TFrmFinanceiroRel"),
         {}},
        {relFin,
         s("Mapa de Desembolso"),
         s("MapadeDesembolso1Click"),
         nonZero("relfinanceiro"),
         s("TFrmMapaDesembolsoImp"),
         {}},
        {relFin,
         s("Resumo"),
         s("Resumo2Click"),
         nonZero("relfinanceiro"),
         s("TFrmResumoGerenciais"),
         {}},
        {relGer,
         s("Gráfico - Vendas por Ano"),
         s("GrficoVendasporAno1Click"),
         nonZero("relfinanceiro"),
         s("TFrmGraficoRecAnual"),
         {}},
        {relGer,
         s("Curva ABC - Produtos"),
         s("CurvaABCProdutos1Click"),
         nonZero("relfinanceiro"),
         s("TFrmProdutosCurvaABC"),
         {}},
        {relGer,
         s("Curva ABC - Técnicos"),
         s("CurvaABCTcnicos1Click"),
         nonZero("relfinanceiro"),
         s("TFrmCurvaAbcTec"),
         {}},
        {relGer,
         s("Curva ABC - Serviços"),
         s("GerenciaisCurvaABC1Click"),
         nonZero("relfinanceiro"),
         s("TFrmRelABCImp"),
         {}},

        {ferr, s("Auditoria"), s("Rastro1Click"), fiveReloading("usuarios"), s("TFrmRastro"), {}},
        {ferr, s("Alterar Senha"), s("AlterarSenha1Click"), none(), s("TFrmAlterarSenha"), {}},
        {ferr, s("Conectar BD"), s("ConectarBD1Click"), none(), kReconnectCommand, {}},
        {ferr, sep, {}, none(), {}, {}},
        {ferr,
         s("Importar Serviços"),
         s("ImportarServios1Click"),
         none(),
         kServicesImportCommand,
         {}},

        {QString(), s("Sobre"), {}, none(), {}, {}},

        // Reached only from the toolbar.
        {QString(),
         s("Caixa"),
         s("SpeedButton1Click"),
         nonZero("conhecimentos"),
         s("TFrmVendaRefaturar"),
         {},
         false},
        {QString(),
         s("Sangria"),
         s("SpeedButton3Click"),
         {GateKind::FiveSilent, s("clientes"), true, false},
         s("TFrmSangria"),
         {},
         false},
        {QString(),
         s("Vendas"),
         s("SpeedButton2Click"),
         five("abastecimento"),
         s("TFrmCheckout"),
         {},
         false},
        {QString(),
         s("Troca de Mercadoria"),
         s("btfuncionariosClick"),
         none(),
         s("TFrmTrocaReclam"),
         {},
         false},
    };
}

} // namespace

const std::vector<MenuEntry>& MainMenuTable::entries() {
    // Built at the first call, which C++ makes thread-safe. The vector is const and never grows,
    // so pointers to its rows stay valid until statics are destroyed at exit.
    static const std::vector<MenuEntry> table = buildEntries();
    return table;
}

// Clientes1Click, OrdemdeServio1Click, OrmdedeServioemAtendimento1Click and Loja1Click belong to
// menu rows, so changing the gate or target of such a row changes the button too. Four other
// buttons use the rows with inMenu false. Sair has an empty handler, for which find gives null, so
// it must be handled before any lookup.
const std::vector<ToolbarEntry>& MainMenuTable::toolbar() {
    static const std::vector<ToolbarEntry> table = {
        {QStringLiteral("Clientes"), QStringLiteral("Cadastro de Clientes"),
         QStringLiteral("Clientes1Click")},
        {QStringLiteral("Ordem de Serviço"), QStringLiteral("Venda"),
         QStringLiteral("OrdemdeServio1Click")},
        {QStringLiteral("O.S. em Atendimento"), QStringLiteral("Ordem de Serviço em  Atendimento"),
         QStringLiteral("OrmdedeServioemAtendimento1Click")},
        {QStringLiteral("Caixa"), QStringLiteral("Caixa"), QStringLiteral("SpeedButton1Click")},
        {QStringLiteral("Sangria"), QStringLiteral("Sangria"), QStringLiteral("SpeedButton3Click")},
        {QStringLiteral("Vendas"), QStringLiteral("Vendas"), QStringLiteral("SpeedButton2Click")},
        {QStringLiteral("Ótica"), QStringLiteral("Ótica"), QStringLiteral("Loja1Click")},
        {QStringLiteral("Troca de Mercadoria"), QStringLiteral("Troca de Mercadoria"),
         QStringLiteral("btfuncionariosClick")},
        {QStringLiteral("Sair"), QStringLiteral("Sair do sistema"), QString()},
    };
    return table;
}

const MenuEntry* MainMenuTable::find(const QString& handler) {
    // Separators and rows such as Sobre have an empty handler too. Without this test an empty name
    // would match the first of them, the separator after Serviços, instead of giving null.
    if (handler.isEmpty())
        return nullptr;
    // The comparison is exact and case-sensitive. The result points into the static table, so the
    // caller must not delete it.
    for (const MenuEntry& e : entries())
        if (e.handler == handler)
            return &e;
    return nullptr;
}

// The captions alone assign the keys: renaming "F5 - Loja" to "Loja" takes F5 away from it. A
// number that no caption carries, such as 1 or 9, gives null.
const MenuEntry* MainMenuTable::forFunctionKey(int n) {
    // For n = 5 this is "F5 - ". The blank and dash after the number matter: "F1" alone would also
    // match a caption starting with F10.
    const QString prefix = QStringLiteral("F%1 - ").arg(n);
    // Toolbar-only rows are skipped, so a key cannot reach a command that has no place in the
    // menu.
    for (const MenuEntry& e : entries())
        if (e.inMenu && e.caption.startsWith(prefix))
            return &e;
    return nullptr;
}

} // namespace qv
