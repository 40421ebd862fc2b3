/*
 * Turns a procedure name and a list of values into a CALL statement, either run at once on a
 * connection or added to a batch. One table of signatures drives both routes: it decides which
 * names are known, how many values each takes and, for a direct call, what the placeholders are
 * called. The typed functions only line their arguments up in the table's order and pass them on.
 * A procedure whose parameters change therefore needs its table entry and its typed function
 * changed together.
 */
#include "data/Procedures.h"
#include "data/ProcedureCalls.h"
#include "platform/db/Query.h"

#include <array>

namespace qv {
namespace {

// Both members point at string literals, so the table can be built at compile time and its texts
// live as long as the program.
struct Signature {
    const char* name;
    // Written without spaces around the commas: the split doesn't trim, and each piece becomes a
    // placeholder name as it stands.
    const char* parameters; // comma separated, in call order
};

// The calling convention of every procedure: its parameters in the order
// the callers bind them.
constexpr std::array<Signature, 11> kSignatures{{
    {"sp_i_rastro",
     "r_data,r_hora,r_operador,r_rotina,r_operacao,r_historico,r_favorecido,r_valor,r_obs"},
    {"sp_i_movestoque",
     "m_data,m_TipoMov,m_Tipo,m_produto,m_und,m_qtd,m_VlrUnit,m_desconto,m_VlrTotal,"
     "m_documento,m_favorecido,m_vendedor,m_local,m_baseicms,m_vlricms,m_nftipo,m_nfserie"},
    {"sp_a_produtosest", "p_codigo,p_estoque"},
    {"sp_a_estoquefilial03", "p_codigo,p_estoque"},
    {"sp_i_movvenda", "m_seq,m_vendaI,m_produto,m_qtd,m_unit,m_total"},
    {"sp_a_vendafec",
     "v_vendaI,v_fechada,v_cliente,v_desconto,v_formapagto,v_Operador,v_itens,v_subtotal,v_total,"
     "v_local,v_tipo"},
    {"sp_i_pedido", "p_pedido,p_data,p_hora,p_tipo,p_vendedor"},
    {"sp_i_movpedido", "m_venda,m_produto,m_qtd,m_unit,m_total,m_und"},
    {"sp_a_pedido", "p_pedido,p_liberacao,p_liberado,p_horaL,p_os_i"},
    {"sp_i_pedidopg", "p_pedido,p_formapgto,p_total,p_cliente,p_parcelas"},
    {"sp_a_pedidofec", "p_pedido,p_desconto,p_datapg,p_os_i,p_opcaixa"},
}};

} // namespace

QStringList Procedures::names() {
    QStringList out;
    for (const Signature& s : kSignatures)
        out << QString::fromLatin1(s.name);
    return out;
}

// Searches the table for an exact, case-sensitive name. Each entry has at least one parameter, so
// an empty list can only mean an unknown name, and checkedParameters relies on that.
QStringList Procedures::parameterNames(const QString& procedure) {
    for (const Signature& s : kSignatures)
        if (procedure == QLatin1String(s.name))
            return QString::fromLatin1(s.parameters).split(QLatin1Char(','));
    return {};
}

namespace {
// The parameters of a known procedure for `values`; throws on an unknown
// procedure or a wrong count.
QStringList checkedParameters(const QString& procedure, const QVariantList& values) {
    const QStringList parameters = Procedures::parameterNames(procedure);
    if (parameters.isEmpty())
        throw DatabaseError(QStringLiteral("Procedimento desconhecido: %1").arg(procedure));
    // Values are matched to parameters by position, so the count is all that can be checked here.
    // Three values for sp_a_produtosest are refused with "2 parâmetros esperados, 3 informados",
    // but two values in the wrong order pass.
    if (values.size() != parameters.size())
        throw DatabaseError(QStringLiteral("%1: %2 parâmetros esperados, %3 informados")
                                .arg(procedure)
                                .arg(parameters.size())
                                .arg(values.size()));
    return parameters;
}
} // namespace

// Only adds the statement to the batch; a wrong name or count throws before anything is added. The
// marks are positional, one for each parameter, so sp_a_produtosest becomes "CALL
// sp_a_produtosest(?, ?)".
void ProcedureCalls::call(StatementBatch& batch, const QString& procedure,
                          const QVariantList& values) {
    const QStringList parameters = checkedParameters(procedure, values);
    QStringList marks;
    for (qsizetype i = 0; i < parameters.size(); ++i)
        marks << QStringLiteral("?");
    batch.add(QStringLiteral("CALL %1(%2)").arg(procedure, marks.join(QStringLiteral(", "))),
              values);
}

void ProcedureCalls::sp_a_produtosest(StatementBatch& batch, int p_codigo, double p_estoque) {
    call(batch, QStringLiteral("sp_a_produtosest"), {p_codigo, p_estoque});
}

void Procedures::call(Connection& connection, const QString& procedure,
                      const QVariantList& values) {
    // Comes first because the name is pasted into the SQL text below: only a name found in the
    // table gets that far.
    const QStringList parameters = checkedParameters(procedure, values);
    Query q(connection, procedure);
    // The pattern supplies the first colon and the join the others: "p_codigo,p_estoque" becomes
    // "CALL sp_a_produtosest(:p_codigo, :p_estoque)".
    q.setSql(QStringLiteral("CALL %1(:%2)").arg(procedure, parameters.join(QStringLiteral(", :"))));
    // Values are set by index, so the text, with its placeholders in the table's order, has to be
    // set before this loop.
    for (int i = 0; i < values.size(); ++i)
        q.param(i).setValue(values[i]);
    q.execSql();
}

void Procedures::sp_i_rastro(Connection& connection, const QDate& r_data, const QVariant& r_hora,
                             const QVariant& r_operador, const QVariant& r_rotina,
                             const QVariant& r_operacao, const QVariant& r_historico,
                             const QVariant& r_favorecido, double r_valor, const QVariant& r_obs) {
    call(connection, QStringLiteral("sp_i_rastro"),
         {r_data, r_hora, r_operador, r_rotina, r_operacao, r_historico, r_favorecido, r_valor,
          r_obs});
}

void Procedures::sp_a_produtosest(Connection& connection, int p_codigo, double p_estoque) {
    call(connection, QStringLiteral("sp_a_produtosest"), {p_codigo, p_estoque});
}

// Takes the same two values as sp_a_produtosest; the procedure name alone tells the two calls
// apart.
void Procedures::sp_a_estoquefilial03(Connection& connection, int p_codigo, double p_estoque) {
    call(connection, QStringLiteral("sp_a_estoquefilial03"), {p_codigo, p_estoque});
}

void Procedures::sp_i_movvenda(Connection& connection, int m_seq, const QString& m_vendaI,
                               int m_produto, double m_qtd, double m_unit, double m_total) {
    call(connection, QStringLiteral("sp_i_movvenda"),
         {m_seq, m_vendaI, m_produto, m_qtd, m_unit, m_total});
}

// The list repeats the order of the signature, not just the set of fields. Neighbours such as
// `itens`, `subtotal` and `total` are all doubles, so swapping two of them would compile and pass
// the count check.
void Procedures::sp_a_vendafec(Connection& connection, const SaleCloseValues& v) {
    call(connection, QStringLiteral("sp_a_vendafec"),
         {v.vendaI, v.fechada, v.cliente, v.desconto, v.formapagto, v.Operador, v.itens, v.subtotal,
          v.total, v.local, v.tipo});
}

void Procedures::sp_i_pedido(Connection& connection, int p_pedido, const QDate& p_data,
                             const QString& p_hora, const QString& p_tipo,
                             std::optional<int> p_vendedor) {
    // A missing seller is bound as a null of type Int and still takes its place in the list.
    // Leaving it out would give four values for five parameters, and the call would be refused.
    call(connection, QStringLiteral("sp_i_pedido"),
         {p_pedido, p_data, p_hora, p_tipo,
          p_vendedor ? QVariant(*p_vendedor) : QVariant(QMetaType(QMetaType::Int))});
}

// The sale goes in as a number here, while sp_i_movvenda takes its `m_vendaI` as text.
void Procedures::sp_i_movpedido(Connection& connection, int m_venda, int m_produto, double m_qtd,
                                double m_unit, double m_total, const QString& m_und) {
    call(connection, QStringLiteral("sp_i_movpedido"),
         {m_venda, m_produto, m_qtd, m_unit, m_total, m_und});
}

void Procedures::sp_a_pedido(Connection& connection, int p_pedido, const QDate& p_liberacao,
                             int p_liberado, const QString& p_horaL, int p_os_i) {
    call(connection, QStringLiteral("sp_a_pedido"),
         {p_pedido, p_liberacao, p_liberado, p_horaL, p_os_i});
}

void Procedures::sp_i_pedidopg(Connection& connection, int p_pedido, const QString& p_formapgto,
                               double p_total, int p_cliente, int p_parcelas) {
    call(connection, QStringLiteral("sp_i_pedidopg"),
         {p_pedido, p_formapgto, p_total, p_cliente, p_parcelas});
}

void Procedures::sp_a_pedidofec(Connection& connection, int p_pedido, double p_desconto,
                                const QDate& p_datapg, int p_os_i, int p_opcaixa) {
    call(connection, QStringLiteral("sp_a_pedidofec"),
         {p_pedido, p_desconto, p_datapg, p_os_i, p_opcaixa});
}

} // namespace qv
