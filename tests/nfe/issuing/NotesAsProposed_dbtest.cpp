// The notes of sales and stock documents as the hand-off proposes them,
// sent to the fake tax authority, which checks the recipient's state
// registration against its indicator and each payment's form as a real
// one does: a sale's note goes to the client who bought it however it was
// paid, says how it was paid kind by kind, and bills only what the buyer
// owes; every note is booked in the register as the entry or the exit it is.
#include "data/Session.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/NfceIssue.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/issuing/NfeIssue.h"
#include "nfe/issuing/NoteDelivery.h"
#include "nfe/issuing/NoteRecords.h"
#include "platform/core/AppError.h"
#include "platform/locale/ShopClock.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleClosing.h"
#include "sales/SaleDiscountSpread.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"
#include "sales/SaleReturn.h"
#include "stock/StockDeletion.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"

#include <functional>
#include <map>
#include <utility>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;

namespace {

// A group of a note as it went out, from its opening to its closing tag;
// empty when the note has none.
QString Group(const QString& wire, const QString& name) {
    const qsizetype start = wire.indexOf(QLatin1Char('<') + name + QLatin1Char('>'));
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype end = wire.indexOf(close, start);
    return start < 0 || end < 0 ? QString() : wire.mid(start, end + close.size() - start);
}

class NotesAsProposed : public AuthorityTest, public ShopDatabase {
protected:
    void SetUp() override {
        AuthorityTest::SetUp();
        AuthoriseEveryNote(authority);
        for (const char* t : {"movvenda", "vendaformaspagto", "vendacheques"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // The cashier's card operators as the set-up and the card-operator
        // window register them, and a second client with titles of its own.
        run(QStringLiteral(
            "INSERT INTO clientes (codigo, tipo, nome, perc, dias) VALUES "
            "(9017, 'C', 'REDE CARTOES SA', 3, 30), (9018, 'C', 'REDE DEBITO SA', 2, 1)"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, rg, nome, endereco, bairro, "
                           "cidade, estado, cep) VALUES (22, 'F', '52998224725', '', 'ANA "
                           "CONVENIADA', 'RUA C', 'CENTRO', 'SAO PAULO', 'SP', '01001000')"));
    }
    void TearDown() override {
        component.reset();
        UseMachineClock();
        AuthorityTest::TearDown();
    }

    // The last note the authority received, as it went.
    QString lastSent() const {
        QString body;
        for (const auto& r : authority.Requests())
            if (r.Path == "/autorizacao") {
                EXPECT_TRUE(r.Check.Ok()) << r.Check.Problems.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(r.Refusals.isEmpty()) << r.Refusals.value(0).XMotivo.toStdString();
                body = QString::fromUtf8(r.Body);
            }
        return body;
    }
    // The fields' NF-e sent; true when the authority authorised it.
    bool issued(const IssuingFields& fields) {
        const IssueResult r =
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        EXPECT_TRUE(r.authorised) << r.message.toStdString();
        return r.authorised;
    }
    // Sale `vendaI`'s NFC-e sent with no consumer named.
    bool nfceIssued(const QString& vendaI) {
        ScriptedDialogs dialogs;
        dialogs.answerInput(std::nullopt); // keeps the proposed number
        const std::optional<IssuingFields> fields =
            InvoiceHandOff::saleNfce(*db, vendaI, QString(), QStringLiteral("QUORVIN"));
        if (!fields)
            return false;
        const IssueResult r =
            NfceIssue::btMontarClick(connection(), *component, *fields, PinnedOptions());
        EXPECT_TRUE(r.authorised) << r.message.toStdString();
        return r.authorised;
    }
    // The sale's NF-e cancelled at the authority: the sale may have its
    // NFC-e then (a sale has one note standing).
    void nfeCancelled(const QString& vendaI) {
        NoteRecords::cancelled(
            connection(), connection()
                              .scalar(QStringLiteral("SELECT chave FROM nfe_emissao WHERE modelo = "
                                                     "55 AND documento = ?"),
                                      {vendaI})
                              .toString());
    }
    // A sale's exit of one frame of 929,00 to client 21.
    void exitOf(const QString& vendaI) {
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                           "qtd, VlrUnit, VlrTotal) VALUES ('%1', 21, 101, '2026-01-15', 'SV', 1, "
                           "929, 929)")
                .arg(vendaI));
    }
};

// A sale of 929,00 closed at the counter in several kinds for client 21,
// every card part owed by its card operator (credit and debit together, or
// the credit card alone): its NF-e is proposed to the client who bought,
// with its address and registration, goes out to that client paid by each
// card with the card's group, and is booked to that client.
TEST_F(NotesAsProposed, ASaleInSeveralKindsGoesToItsBuyerWhateverItsCardPartsName) {
    run(QStringLiteral("DELETE FROM fornecedores WHERE codigo = 5"));
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) VALUES "
                       "(5, 'F', 'ANA PAULA', 'ANA', 0)"));
    run(QStringLiteral("UPDATE produtos SET estoque = 10, ativo = 'S', venda = 929"));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> parts; // kind and its operator
        double amounts[2];
        QString pag;
    };
    const QString card = QStringLiteral(
        "<detPag><tPag>%1</tPag><vPag>%2</vPag><card><tpIntegra>2</tpIntegra></card></detPag>");
    const Case cases[] = {
        {"credit and debit card",
         {{"CC", 9017}, {"CD", 9018}},
         {629, 300},
         QStringLiteral("<pag>") + card.arg(QStringLiteral("04"), QStringLiteral("300.00")) +
             card.arg(QStringLiteral("03"), QStringLiteral("629.00")) + QStringLiteral("</pag>")},
        {"the credit card alone",
         {{"CC", 9017}},
         {929, 0},
         QStringLiteral("<pag>") + card.arg(QStringLiteral("03"), QStringLiteral("929.00")) +
             QStringLiteral("</pag>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString vendaI = SaleOpening(*db).IniciarVenda({{5, QStringLiteral("ANA")},
                                                              QDate(2026, 1, 15),
                                                              QStringLiteral("1"),
                                                              QStringLiteral("1 - QUORVIN")});
        SaleItems(*db).IncluirItemVenda(vendaI, 1, 101, 1, 929);
        PaymentEntry entry(*db);
        for (size_t i = 0; i < c.parts.size(); ++i)
            ASSERT_TRUE(entry.addKind(vendaI, QLatin1String(c.parts[i].first), 1, c.parts[i].second,
                                      c.amounts[i]));
        SaleClosing::Request r;
        r.vendaI = vendaI;
        r.kind = QStringLiteral("VF");
        r.kindText = QStringLiteral("VF - VÁRIAS FORMAS");
        r.cliente = 21;
        r.clienteField = QStringLiteral("21");
        r.subtotal = r.total = 929;
        r.paidText = QStringLiteral("929,00");
        r.changeText = QStringLiteral("0,00");
        r.operador = QStringLiteral("ANA");
        r.vendedor = 5;
        r.tradeName = r.shopName = QStringLiteral("QUORVIN");
        SaleClosing(*db).FinalizarVenda(r);
        // Each part is its operator's; only the buyer says who bought.
        ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE vendaI = '%1' AND "
                                        "fechada = 'S' AND cliente IN (9017, 9018)")
                             .arg(vendaI))
                      .toInt(),
                  int(c.parts.size()));

        const IssuingFields f = InvoiceHandOff::saleNfe(connection(), vendaI);
        EXPECT_EQ(f.cliente, 21);
        EXPECT_EQ(f.edtDestCNPJ, QStringLiteral("11444777000161"));
        EXPECT_EQ(f.edtDestRazao, QStringLiteral("OPTICA CLIENTE LTDA"));
        EXPECT_EQ(f.edtDestLogradouro, QStringLiteral("AV B"));
        EXPECT_EQ(f.cbIndIEDest, 0);
        EXPECT_EQ(f.edtDestIE, QStringLiteral("110042490114"));
        EXPECT_TRUE(f.parcelas.isEmpty()) << "an operator's titles are no duplicates";
        ASSERT_TRUE(issued(f));
        const QString wire = lastSent();
        EXPECT_TRUE(wire.contains(QStringLiteral("<dest><CNPJ>11444777000161</CNPJ>")))
            << Group(wire, QStringLiteral("dest")).toStdString();
        EXPECT_TRUE(
            Group(wire, QStringLiteral("dest"))
                .endsWith(QStringLiteral("<indIEDest>1</indIEDest><IE>110042490114</IE></dest>")));
        EXPECT_EQ(Group(wire, QStringLiteral("pag")), c.pag);
        EXPECT_EQ(Group(wire, QStringLiteral("cobr")), QString());
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT favorecido FROM nf WHERE documento = '%1'").arg(f.edNota))
                .toInt(),
            21);
    }
}

// Sales closed in several kinds before the buyer was kept on their rows,
// after the set-up has kept it once: the client of a part not paid by card,
// whatever order the rows come in, and not a card operator's part even
// when the operator is registered as an ordinary company; a sale paid only
// by its operators' cards goes to the client its closing named in the audit
// trail; with nothing naming the buyer no note is proposed to an operator:
// the recipient is left for the clerk to name.
TEST_F(NotesAsProposed, ASaleClosedBeforeTheBuyerWasKeptGoesToTheBuyerTheSetUpKept) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, nome, estado, perc, dias) VALUES "
                       "(12, 'J', '04712500000107', 'REDE DE CARTOES', 'SP', 3, 30)"));
    run(QStringLiteral(
        "INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) VALUES "
        "('V1', 'CC', 12, 500, 'S', '2026-01-15'), ('V1', 'AV', 21, 429, 'S', '2026-01-15'), "
        "('V2', 'AV', 20, 429, 'S', '2026-01-15'), ('V2', 'CD', 12, 500, 'S', '2026-01-15'), "
        "('V3', 'CC', 9017, 629, 'S', '2026-01-15'), ('V3', 'CD', 9018, 300, 'S', '2026-01-15'), "
        "('V4', 'CC', 9017, 929, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO rastro (data, hora, operador, operacao, rotina, historico, "
                       "favorecido) VALUES "
                       "('2026-01-15', '10:00:00', 'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - V3 - "
                       "PAGTO EM VF - DESCONTO (%): ', 20), "
                       "('2026-01-15', '10:00:00', 'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - V30 - "
                       "PAGTO EM VF - DESCONTO (%): ', 21)"));
    // The set-up's step of the buyers, run again over them.
    run(QStringLiteral("DELETE FROM atualizacao_passo WHERE passo = 14"));
    test::TestDatabase::shared().load(QString::fromLatin1(qv::build::kSourceDir) +
                                      QStringLiteral("/data/sql/schema.sql"));
    EXPECT_EQ(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V1")).cliente, 21);
    EXPECT_EQ(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V2")).cliente, 20);
    const IssuingFields v3 = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V3"));
    EXPECT_EQ(v3.cliente, 20);
    EXPECT_EQ(v3.edtDestCNPJ, QStringLiteral("12345678909"));
    const IssuingFields v4 = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V4"));
    EXPECT_EQ(v4.cliente, 0);
    EXPECT_EQ(v4.edtDestCNPJ, QString());
    EXPECT_EQ(v4.edtDestRazao, QString());
}

// The recipient's state registration and its indicator as the client's
// registry gives them and the recipient's state takes them: a company with
// its registration ("1-Possui IE" and the registration), an exempt company
// ("2-ISENTO", none) where its state takes one (RJ), and "9-Não possui IE"
// where its state refuses "2" (SP), a person ("9-Não possui IE", a final
// consumer). The authority, which refuses a taxpayer without its
// registration and an exempt one where its state takes none, authorises
// each note as proposed, and refuses "2" forced on the exempt company of
// SP.
TEST_F(NotesAsProposed, TheRecipientsRegistrationIsProposedAsItsRegistryAndStateHaveIt) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, rg, nome, endereco, bairro, "
                       "cidade, estado, cep) VALUES (23, 'J', '04712500000107', 'isento', "
                       "'LABORATORIO ISENTO LTDA', 'RUA D', 'CENTRO', 'SAO PAULO', 'SP', "
                       "'01001000'), (24, 'J', '04712500000107', ' ISENTO ', 'OTICA CARIOCA "
                       "LTDA', 'RUA E', 'CENTRO', 'RIO DE JANEIRO', 'RJ', '20040002')"));
    const struct {
        int cliente;
        int indicator;
        const char* ie;
        const char* dest; // how the note's recipient group ends
        const char* indFinal;
    } cases[] = {
        {21, 0, "110042490114", "<indIEDest>1</indIEDest><IE>110042490114</IE></dest>", "0"},
        {23, 2, "", "<indIEDest>9</indIEDest></dest>", "1"},
        {24, 1, "", "<indIEDest>2</indIEDest></dest>", "0"},
        {20, 2, "", "<indIEDest>9</indIEDest></dest>", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cliente);
        const QString vendaI = QStringLiteral("R%1").arg(c.cliente);
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                           "VALUES ('%1', 'AV', %2, 929, 'S', '2026-01-15')")
                .arg(vendaI)
                .arg(c.cliente));
        exitOf(vendaI);
        const IssuingFields f = InvoiceHandOff::saleNfe(connection(), vendaI);
        EXPECT_EQ(f.cbIndIEDest, c.indicator);
        EXPECT_EQ(f.edtDestIE, QLatin1String(c.ie));
        ASSERT_TRUE(issued(f));
        const QString wire = lastSent();
        EXPECT_TRUE(Group(wire, QStringLiteral("dest")).endsWith(QLatin1String(c.dest)))
            << Group(wire, QStringLiteral("dest")).toStdString();
        EXPECT_TRUE(wire.contains(
            QStringLiteral("<indFinal>%1</indFinal>").arg(QLatin1String(c.indFinal))));
    }

    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('R23B', 'AV', 23, 929, 'S', '2026-01-15')"));
    exitOf(QStringLiteral("R23B"));
    IssuingFields forced = InvoiceHandOff::saleNfe(connection(), QStringLiteral("R23B"));
    forced.cbIndIEDest = 1;
    const IssueResult r =
        NfeIssue::btMontarClick(connection(), *component, forced, PinnedOptions());
    EXPECT_FALSE(r.authorised);
    EXPECT_TRUE(r.message.contains(QStringLiteral("805 - Rejeição: A SEFAZ do destinatário não "
                                                  "permite Contribuinte Isento de Inscrição "
                                                  "Estadual")))
        << r.message.toStdString();
}

// A stock document's note proposes its party's registration the same way:
// a client company by the registration of its registry, a person with
// none; a supplier company by its own, an exempt one as its state takes it
// ("2-ISENTO" in RJ, "9-Não possui IE" in SP) and a person with none. The
// proposed entry from a supplier person and the proposed "SO" exit to an
// exempt client company of SP go through.
TEST_F(NotesAsProposed, AStockNoteProposesItsPartysRegistrationTheSameWay) {
    run(QStringLiteral("DELETE FROM fornecedores WHERE codigo IN (30, 31, 32, 33)"));
    run(QStringLiteral(
        "INSERT INTO fornecedores (codigo, tipo, cnpj, ie, cpf, nome, endereco, bairro, cidade, "
        "estado, cep) VALUES "
        "(30, 'J', '11444777000161', '110042490114', '', 'LENTES BRASIL LTDA', 'AV D', 'VILA', "
        "'SAO PAULO', 'SP', '01001000'), "
        "(31, 'J', '04712500000107', 'ISENTO', '', 'ARMACOES ISENTAS LTDA', 'AV E', 'VILA', "
        "'SAO PAULO', 'SP', '01001000'), "
        "(32, 'F', '', '', '52998224725', 'JOSE FORNECEDOR', 'RUA F', 'CENTRO', 'SAO PAULO', "
        "'SP', '01001000'), "
        "(33, 'J', '04712500000107', 'ISENTO', '', 'ESTOJOS CARIOCAS LTDA', 'AV G', 'CENTRO', "
        "'RIO DE JANEIRO', 'RJ', '20040002')"));
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, rg, nome, endereco, bairro, "
                       "cidade, estado, cep) VALUES (32, 'J', '04712500000107', 'ISENTO', "
                       "'LABORATORIO ISENTO LTDA', 'RUA D', 'CENTRO', 'SAO PAULO', 'SP', "
                       "'01001000')"));
    const struct {
        const char* tipo;
        const char* party;
        int indicator;
        const char* ie;
    } cases[] = {
        {"SD - SAÍDA POR DEVOLUÇÃO", "21", 0, "110042490114"},
        {"SB - SAÍDA POR BONIFICAÇÃO", "20", 2, ""},
        {"SO - SAÍDA DIVERSOS", "32", 2, ""},
        {"EC - ENTRADA POR COMPRA", "30", 0, "110042490114"},
        {"EC - ENTRADA POR COMPRA", "31", 2, ""},
        {"EC - ENTRADA POR COMPRA", "33", 1, ""},
        {"EA - ENTRADA POR ACERTO", "32", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " / " + c.party);
        const IssuingFields f = InvoiceHandOff::stockNfe(
            connection(), QStringLiteral("D1"), QString::fromUtf8(c.tipo), QLatin1String(c.party));
        EXPECT_EQ(f.cbIndIEDest, c.indicator);
        EXPECT_EQ(f.edtDestIE, QLatin1String(c.ie));
    }
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D9', 32, 101, '2026-01-15', 'EA', 2, 40, 80, 'UN'), "
                       "('D10', 32, 101, '2026-01-15', 'SO', 1, 40, 40, 'UN')"));
    const struct {
        const char* documento;
        const char* tipo;
    } sent[] = {{"D9", "EA - ENTRADA POR ACERTO"}, {"D10", "SO - SAÍDA DIVERSOS"}};
    for (const auto& c : sent) {
        SCOPED_TRACE(c.documento);
        ASSERT_TRUE(
            issued(InvoiceHandOff::stockNfe(connection(), QLatin1String(c.documento),
                                            QString::fromUtf8(c.tipo), QStringLiteral("32"))));
        EXPECT_TRUE(Group(lastSent(), QStringLiteral("dest"))
                        .endsWith(QStringLiteral("<indIEDest>9</indIEDest></dest>")));
    }
}

// Every kind of the shop's payment table, and those the shop added, a sale
// of 929,00 closed in it for client 21 with the titles its closing leaves
// (a card's owed by its operator, the others by the buyer), is declared in
// the one form of what the kind is by both notes, with what the form asks
// beside it: every kind paid by cheques (an agreement's too) as a cheque
// and never a duplicate, a card with its group, PIX and a transfer as
// themselves, the shop's own credit (billed, a promissory note, a
// crediário the shop added) as "Crédito Loja", a trade bill as "Duplicata
// Mercantil", a bank slip as "Boleto Bancário", and any other kind as
// "other" with the kind's description; the titles the buyer owes of every
// kind paid on term are the NF-e's duplicates whatever its form. The
// authority authorises every note.
TEST_F(NotesAsProposed, EachKindOfTheShopIsDeclaredInItsOwnFormByBothNotes) {
    run(QStringLiteral("INSERT INTO formapagto (codigo, descricao, dias, comissao) VALUES "
                       "('CR', 'CREDIÁRIO DA LOJA', 30, 0), ('CL', 'CREDIARIO PROPRIO', 30, 0), "
                       "('PM', 'PERMUTA', 30, 0), ('VL', 'VALE-PRESENTE', 0, 0)"));
    struct Expected {
        const char* tPag;
        const char* xPag; // nullptr: none
        bool card;
        bool billed; // its titles the buyer owes are the NF-e's duplicates
    };
    const std::map<QString, Expected> expected{
        {QStringLiteral("AV"), {"01", nullptr, false, false}},
        {QStringLiteral("AC"), {"02", nullptr, false, false}},
        {QStringLiteral("CA"), {"02", nullptr, false, false}},
        {QStringLiteral("CP"), {"02", nullptr, false, false}},
        {QStringLiteral("CH"), {"02", nullptr, false, false}},
        {QStringLiteral("CN"), {"02", nullptr, false, false}},
        {QStringLiteral("CC"), {"03", nullptr, true, false}},
        {QStringLiteral("CD"), {"04", nullptr, true, false}},
        {QStringLiteral("PI"), {"17", nullptr, false, false}},
        {QStringLiteral("TB"), {"18", nullptr, false, false}},
        {QStringLiteral("FD"), {"05", nullptr, false, true}},
        {QStringLiteral("SD"), {"05", nullptr, false, true}},
        {QStringLiteral("NP"), {"05", nullptr, false, true}},
        {QStringLiteral("CR"), {"05", nullptr, false, true}},
        {QStringLiteral("CL"), {"05", nullptr, false, true}},
        {QStringLiteral("DP"), {"14", nullptr, false, true}},
        {QStringLiteral("BB"), {"15", nullptr, false, true}},
        {QStringLiteral("EM"), {"99", "EMPENHO", false, true}},
        {QStringLiteral("NF"), {"99", "NOTA FISCAL", false, true}},
        {QStringLiteral("PM"), {"99", "PERMUTA", false, true}},
        {QStringLiteral("OU"), {"99", "OUTRO", false, false}},
        {QStringLiteral("DA"), {"99", "DEBITO AUTOMATICO", false, false}},
        {QStringLiteral("VF"), {"99", "VARIAS FORMAS", false, false}},
        {QStringLiteral("NI"), {"99", "NAO INFORMADA", false, false}},
        {QStringLiteral("VL"), {"99", "VALE-PRESENTE", false, false}},
    };
    std::vector<std::pair<QString, int>> kinds; // the seed's code and days
    for (QSqlQuery q = run(QStringLiteral("SELECT codigo, dias FROM formapagto ORDER BY codigo"));
         q.next();)
        kinds.emplace_back(q.value(0).toString(), q.value(1).toInt());
    EXPECT_EQ(kinds.size(), expected.size());
    for (const auto& [kind, dias] : kinds) {
        SCOPED_TRACE(kind.toStdString());
        const auto found = expected.find(kind);
        ASSERT_NE(found, expected.end()) << "a kind of the seed with no form decided";
        const Expected& e = found->second;
        const QString vendaI = QStringLiteral("K") + kind;
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                           "VALUES ('%1', '%2', 21, 929, 'S', '2026-01-15')")
                .arg(vendaI, kind));
        exitOf(vendaI);
        if (dias > 0) {
            const int debtor = kind == QLatin1String("CC")   ? 9017
                               : kind == QLatin1String("CD") ? 9018
                                                             : 21;
            run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, "
                               "valor, liquido) VALUES (%1, '%2', '%3', '2026-01-15', "
                               "'2026-02-14', 929, 929)")
                    .arg(debtor)
                    .arg(kind, vendaI));
        }
        QString pag = QStringLiteral("<pag><detPag><tPag>") + QLatin1String(e.tPag) +
                      QStringLiteral("</tPag>");
        if (e.xPag)
            pag += QStringLiteral("<xPag>") + QLatin1String(e.xPag) + QStringLiteral("</xPag>");
        pag += QStringLiteral("<vPag>929.00</vPag>");
        if (e.card)
            pag += QStringLiteral("<card><tpIntegra>2</tpIntegra></card>");
        pag += QStringLiteral("</detPag></pag>");

        const IssuingFields f = InvoiceHandOff::saleNfe(connection(), vendaI);
        EXPECT_EQ(f.parcelas.size(), e.billed ? 1 : 0);
        ASSERT_TRUE(issued(f));
        QString wire = lastSent();
        EXPECT_EQ(Group(wire, QStringLiteral("pag")), pag);
        EXPECT_EQ(Group(wire, QStringLiteral("cobr")).isEmpty(), !e.billed);

        nfeCancelled(vendaI);
        ASSERT_TRUE(nfceIssued(vendaI));
        wire = lastSent();
        EXPECT_TRUE(wire.contains(QStringLiteral("<mod>65</mod>")));
        EXPECT_EQ(Group(wire, QStringLiteral("pag")), pag);
        EXPECT_EQ(Group(wire, QStringLiteral("cobr")), QString());
    }
}

// An agreement's sale of 459,00 closed at the counter with two cheques:
// the cheques are the titles the closing writes for the buyer, and both
// notes declare the sale paid by cheque, the NF-e with no bill.
TEST_F(NotesAsProposed, AnAgreementPaidWithChequesIsDeclaredACheque) {
    run(QStringLiteral("DELETE FROM fornecedores WHERE codigo = 5"));
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) VALUES "
                       "(5, 'F', 'ANA PAULA', 'ANA', 0)"));
    run(QStringLiteral("UPDATE produtos SET estoque = 10, ativo = 'S', venda = 459"));
    const QString vendaI = SaleOpening(*db).IniciarVenda({{5, QStringLiteral("ANA")},
                                                          QDate(2026, 1, 15),
                                                          QStringLiteral("1"),
                                                          QStringLiteral("1 - QUORVIN")});
    SaleItems(*db).IncluirItemVenda(vendaI, 1, 101, 1, 459);
    PaymentEntry(*db).addCheque(vendaI, QStringLiteral("200101"), QDate(2026, 2, 14), 229.50);
    PaymentEntry(*db).addCheque(vendaI, QStringLiteral("200102"), QDate(2026, 3, 16), 229.50);
    SaleClosing::Request r;
    r.vendaI = vendaI;
    r.kind = QStringLiteral("CN");
    r.kindText = QStringLiteral("CN - CONVÊNIO");
    r.cliente = 21;
    r.clienteField = QStringLiteral("21");
    r.conveniado = QStringLiteral("JOSE CONVENIADO");
    r.parcelas = 2;
    r.subtotal = r.total = 459;
    r.paidText = QStringLiteral("459,00");
    r.changeText = QStringLiteral("0,00");
    r.operador = QStringLiteral("ANA");
    r.vendedor = 5;
    r.tradeName = r.shopName = QStringLiteral("QUORVIN");
    SaleClosing(*db).FinalizarVenda(r);
    ASSERT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(cheque ORDER BY cheque) FROM docreceber "
                                    "WHERE cliente = 21 AND tipo = 'CN'"))
                  .toString(),
              QStringLiteral("200101,200102"));

    const IssuingFields f = InvoiceHandOff::saleNfe(connection(), vendaI);
    EXPECT_TRUE(f.parcelas.isEmpty()) << "a cheque is no duplicate";
    ASSERT_TRUE(issued(f));
    const QString pag =
        QStringLiteral("<pag><detPag><tPag>02</tPag><vPag>459.00</vPag></detPag></pag>");
    QString wire = lastSent();
    EXPECT_EQ(Group(wire, QStringLiteral("pag")), pag);
    EXPECT_EQ(Group(wire, QStringLiteral("cobr")), QString());
    nfeCancelled(vendaI);
    ASSERT_TRUE(nfceIssued(vendaI));
    wire = lastSent();
    EXPECT_EQ(Group(wire, QStringLiteral("pag")), pag);
}

// A sale of 929,00 closed in two kinds billed on term, each part owed by
// another client: only the titles the buyer owes are the note's
// duplicates; the second client's part is declared, never billed to the
// buyer.
TEST_F(NotesAsProposed, OnlyTheTitlesTheBuyerOwesAreTheNotesDuplicates) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                       "comprador) VALUES ('V5', 'FD', 21, 500, 'S', '2026-01-15', 21), "
                       "('V5', 'NP', 22, 429, 'S', '2026-01-15', 21)"));
    exitOf(QStringLiteral("V5"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido) VALUES "
                       "(21, 'FD', 'V5-1', '2026-01-15', '2026-02-14', 250, 250), "
                       "(21, 'FD', 'V5-2', '2026-01-15', '2026-03-16', 250, 250), "
                       "(22, 'NP', 'V5-1', '2026-01-15', '2026-02-14', 429, 429)"));
    const IssuingFields f = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V5"));
    EXPECT_EQ(f.cliente, 21);
    ASSERT_EQ(f.parcelas.size(), 2);
    EXPECT_EQ(f.edvlrliqfatura, QStringLiteral("500,00"));
    ASSERT_TRUE(issued(f));
    const QString wire = lastSent();
    EXPECT_EQ(Group(wire, QStringLiteral("cobr")),
              QStringLiteral("<cobr><fat><nFat>%1</nFat><vOrig>500.00</vOrig><vDesc>0.00</vDesc>"
                             "<vLiq>500.00</vLiq></fat><dup><nDup>001</nDup><dVenc>2026-02-14"
                             "</dVenc><vDup>250.00</vDup></dup><dup><nDup>002</nDup><dVenc>"
                             "2026-03-16</dVenc><vDup>250.00</vDup></dup></cobr>")
                  .arg(f.edNota));
    EXPECT_EQ(Group(wire, QStringLiteral("pag")),
              QStringLiteral("<pag><detPag><tPag>05</tPag><vPag>429.00</vPag></detPag><detPag>"
                             "<tPag>05</tPag><vPag>500.00</vPag></detPag></pag>"));
}

// A sale of 459,00 and 2 x 285,00 less 100,00 closed at the counter and
// issued (its note declares 55,39 of discount on the lenses), then one lens
// brought back: the return's note declares the lens at its price with its
// half of that discount, worth what the buyer paid for it, and the
// authority authorises it.
TEST_F(NotesAsProposed, AReturnsNoteDeclaresWhatTheBuyerPaidForTheUnitsBack) {
    run(QStringLiteral("DELETE FROM vendadevolucao"));
    run(QStringLiteral("DELETE FROM fornecedores WHERE codigo = 5"));
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) VALUES "
                       "(5, 'F', 'ANA PAULA', 'ANA', 0)"));
    run(QStringLiteral("UPDATE produtos SET estoque = 10, ativo = 'S'"));
    run(QStringLiteral("UPDATE parametros SET DescMax = 20"));
    const QString vendaI = SaleOpening(*db).IniciarVenda({{5, QStringLiteral("ANA")},
                                                          QDate(2026, 1, 15),
                                                          QStringLiteral("1"),
                                                          QStringLiteral("1 - QUORVIN")});
    SaleItems(*db).IncluirItemVenda(vendaI, 1, 101, 1, 459);
    SaleItems(*db).IncluirItemVenda(vendaI, 2, 102, 2, 285);
    SaleClosing::Request r;
    r.vendaI = vendaI;
    r.kind = QStringLiteral("AV");
    r.kindText = QStringLiteral("AV - DINHEIRO");
    r.cliente = 21;
    r.clienteField = QStringLiteral("21");
    r.subtotal = 1029;
    r.desconto = 100;
    r.total = 929;
    r.paidText = QStringLiteral("929,00");
    r.changeText = QStringLiteral("0,00");
    r.operador = QStringLiteral("ANA");
    r.vendedor = 5;
    r.tradeName = r.shopName = QStringLiteral("QUORVIN");
    SaleClosing(*db).FinalizarVenda(r);
    // As "N.F.E." does before the note is built.
    SaleDiscountSpread(*db).AtualizarDescontoItens(vendaI);
    ASSERT_TRUE(issued(InvoiceHandOff::saleNfe(connection(), vendaI)));
    EXPECT_TRUE(lastSent().contains(QStringLiteral("<vDesc>55.39</vDesc>")))
        << "the lenses' part of the discount, as the sale's note declares it";
    const QString saleKey = scalar(QStringLiteral("SELECT chaveNfe FROM nf")).toString();
    ASSERT_EQ(saleKey.size(), 44);

    // The return's note goes to the buyer the sale's note named, whatever
    // code the clerk typed.
    SaleReturn back(*db);
    ASSERT_TRUE(back.findSale(vendaI));
    back.returnItem({102, QStringLiteral("PC"), 2, 285}, QStringLiteral("1"));
    IssuingFields f = InvoiceHandOff::stockNfe(connection(), back.returnNumber(),
                                               QStringLiteral("ED - ENTRADA POR DEVOLUÇÃO"),
                                               QStringLiteral("40"));
    f.edchaveNE = saleKey;
    EXPECT_EQ(f.edValorProdutos, QStringLiteral("285,00"));
    EXPECT_EQ(f.edValorNota, QStringLiteral("257,30"));
    ASSERT_TRUE(issued(f));
    const QString wire = lastSent();
    EXPECT_TRUE(wire.contains(QStringLiteral("<finNFe>4</finNFe>")));
    EXPECT_TRUE(wire.contains(QStringLiteral("<refNFe>") + saleKey + QStringLiteral("</refNFe>")));
    const QString prod = Group(wire, QStringLiteral("prod"));
    for (const char* part : {"<qCom>1.0000</qCom>", "<vUnCom>285.0000000000</vUnCom>",
                             "<vProd>285.00</vProd>", "<vDesc>27.70</vDesc>"})
        EXPECT_TRUE(prod.contains(QLatin1String(part))) << part << " in " << prod.toStdString();
    const QString totals = Group(wire, QStringLiteral("ICMSTot"));
    for (const char* part : {"<vProd>285.00</vProd>", "<vDesc>27.70</vDesc>", "<vNF>257.30</vNF>"})
        EXPECT_TRUE(totals.contains(QLatin1String(part))) << part << " in " << totals.toStdString();
}

// A client's return goes to the buyer the sale's note named, not to whom
// the sale names now: a sale's NF-e sent to client 22, the sale then given
// to client 21 (as an earlier version's manager gave a sale another
// client), its return's note is proposed to 22 whatever code was typed,
// references the sale's note, and the authority authorises it.
TEST_F(NotesAsProposed, AReturnGoesToTheBuyerTheSalesNoteNamed) {
    run(QStringLiteral("DELETE FROM vendadevolucao"));
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('V6', 'AV', 22, 929, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('V6', 22, 101, '2026-01-15', 'SV', 1, 929, 929, 'UN')"));
    const IssuingFields sale = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V6"));
    ASSERT_EQ(sale.cliente, 22);
    ASSERT_TRUE(issued(sale));
    const QString saleKey =
        scalar(QStringLiteral("SELECT chave FROM nfe_emissao WHERE documento = 'V6'")).toString();
    ASSERT_EQ(saleKey.size(), 44);
    run(QStringLiteral("UPDATE venda SET cliente = 21 WHERE vendaI = 'V6'"));
    run(QStringLiteral("UPDATE movestoque SET favorecido = 21 WHERE documento = 'V6'"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('R6', 3, 101, '2026-01-16', 'ED', 1, 929, 929, 'UN')"));
    run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES ('R6', 'V6')"));

    const IssuingFields back = InvoiceHandOff::stockNfe(
        connection(), QStringLiteral("R6"), QStringLiteral("ED - ENTRADA POR DEVOLUÇÃO"),
        QStringLiteral("21"));
    EXPECT_EQ(back.cliente, 22);
    EXPECT_EQ(back.edtDestCNPJ, QStringLiteral("52998224725"));
    EXPECT_EQ(back.edchaveNE, saleKey);
    ASSERT_TRUE(issued(back));
    const QString wire = lastSent();
    EXPECT_TRUE(wire.contains(QStringLiteral("<dest><CPF>52998224725</CPF>")))
        << Group(wire, QStringLiteral("dest")).toStdString();
    EXPECT_TRUE(wire.contains(QStringLiteral("<refNFe>") + saleKey + QStringLiteral("</refNFe>")));
}

// The register books an issued note as the entry or the exit the note is,
// whatever its document's kind: an exit document the clerk issued as an
// entry is an entry of its party, an entry document issued as an exit is
// an exit.
TEST_F(NotesAsProposed, TheRegisterBooksANoteAsTheEntryOrExitItIs) {
    run(QStringLiteral("DELETE FROM fornecedores WHERE codigo = 30"));
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, cnpj, ie, nome, endereco, bairro, "
                       "cidade, estado, cep) VALUES (30, 'J', '11444777000161', '110042490114', "
                       "'LENTES BRASIL LTDA', 'AV D', 'VILA', 'SAO PAULO', 'SP', '01001000')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D7', 21, 101, '2026-01-15', 'SA', 1, 40, 40, 'UN'), "
                       "('D8', 30, 101, '2026-01-15', 'EA', 1, 40, 40, 'UN')"));
    const struct {
        const char* documento;
        const char* tipo;
        const char* party;
        int cbtipo;
        const char* cfop;
        const char* booked;
    } cases[] = {
        {"D7", "SA - SAÍDA POR ACERTO", "21", 0, "1949", "E"},
        {"D8", "EA - ENTRADA POR ACERTO", "30", 1, "5949", "S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.documento);
        IssuingFields f =
            InvoiceHandOff::stockNfe(connection(), QLatin1String(c.documento),
                                     QString::fromUtf8(c.tipo), QLatin1String(c.party));
        f.cbtipo = c.cbtipo;
        f.edCfop = QLatin1String(c.cfop);
        ASSERT_TRUE(issued(f));
        EXPECT_TRUE(lastSent().contains(QStringLiteral("<tpNF>%1</tpNF>").arg(c.cbtipo)));
        EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(tipo, ':', favorecido) FROM nf WHERE "
                                        "documento = '%1'")
                             .arg(f.edNota))
                      .toString(),
                  QStringLiteral("%1:%2").arg(QLatin1String(c.booked), QLatin1String(c.party)));
    }
}

// A note is held only for what its document holds at that moment: a change
// another counter commits between the mounting and the hold (a return's
// item added or taken back in the return window, a stock document deleted,
// an item of a sale's exits deleted in the stock window) refuses the note
// before it takes a number, and nothing goes to the authority.
TEST_F(NotesAsProposed, ANoteMountedBeforeItsDocumentChangedAtAnotherCounterIsNotSent) {
    const QString changed = QStringLiteral(
        "O documento mudou depois da montagem: monte a nota de novo. Nada foi enviado.");
    run(QStringLiteral("DELETE FROM vendadevolucao"));
    run(QStringLiteral("UPDATE produtos SET estoque = 10, ativo = 'S'"));
    SaleV000123();
    ASSERT_TRUE(issued(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"))));
    const QString saleKey = scalar(QStringLiteral("SELECT chave FROM nfe_emissao WHERE documento "
                                                  "= 'V000123'"))
                                .toString();
    // A second sale of the same goods, and an exit of the stock window.
    run(QStringLiteral(
        "INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, fechada, "
        "data) VALUES ('V000124', 'AV', 20, 80, 0, 80, 'S', '2026-01-15')"));
    run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, VlrUnit, "
        "VlrTotal, und) VALUES "
        "('V000124', 20, 101, '2026-01-15', 'SV', 1, 50, 50, 'UN'), "
        "('V000124', 20, 102, '2026-01-15', 'SV', 2, 15, 30, 'UN'), "
        "('D10', 21, 101, '2026-01-15', 'SO', 1, 40, 40, 'UN')"));

    // The other counter: its return window holds one lens of the first sale
    // back, and its stock window deletes.
    Tdm other(qv::test::TestDatabase::shared().settings());
    SaleReturn back(other);
    ASSERT_TRUE(back.findSale(QStringLiteral("V000123")));
    const SaleReturn::SoldItem lens{102, QStringLiteral("UN"), 2, 15};
    back.returnItem(lens, QStringLiteral("1"));
    // The fields as the window opened on the document shows them, then the
    // other counter's change once the note is mounted.
    const auto returned = [&] {
        IssuingFields f = InvoiceHandOff::stockNfe(connection(), back.returnNumber(),
                                                   QStringLiteral("ED - ENTRADA POR DEVOLUÇÃO"),
                                                   QStringLiteral("40"));
        f.edchaveNE = saleKey;
        return f;
    };
    const struct {
        const char* name;
        std::function<IssuingFields()> fields;
        std::function<void()> change;
    } cases[] = {
        {"a return's item added", returned, [&] { back.returnItem(lens, QStringLiteral("1")); }},
        {"a return's item taken back", returned, [&] { back.removeItem(102); }},
        {"a stock document deleted",
         [&] {
             return InvoiceHandOff::stockNfe(connection(), QStringLiteral("D10"),
                                             QStringLiteral("SO - SAÍDA DIVERSOS"),
                                             QStringLiteral("21"));
         },
         [&] {
             StockDeletion(other).deleteDocument({QStringLiteral("D10"), QStringLiteral("SO"), 21},
                                                 QStringLiteral("ERRO"));
         }},
        {"an item of a sale's exits deleted",
         [&] { return InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000124")); },
         [&] {
             StockDeletion(other).deleteItem({QStringLiteral("V000124"), QStringLiteral("SV"), 20},
                                             102, 2, 30, QString());
         }},
    };
    component->Configuracoes().Geral().SetModeloDF(TqvModeloDF::moNFe);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IssuingFields fields = c.fields();
        const std::size_t sent = authority.Requests().size();
        bool mounted = false;
        const IssueResult r = NoteDelivery::issue(
            connection(), *component, fields, false, [&](const QString& number) {
                IssuingFields numbered = fields;
                numbered.edNota = number;
                component->NotasFiscais.Clear();
                NfeBuild::BuildNfe(connection(), *component, numbered, PinnedOptions());
                if (!std::exchange(mounted, true))
                    c.change();
            });
        EXPECT_FALSE(r.authorised);
        EXPECT_EQ(r.message, changed);
        EXPECT_EQ(authority.Requests().size(), sent);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao WHERE documento = '%1'")
                             .arg(fields.lbvenda))
                      .toInt(),
                  0);
    }
}

} // namespace
