// Cancelling a closed sale against the server: who may, what goes back into
// stock, which titles go, the audit trail, and the cancellation as one
// transaction.
#include "data/LiveNotes.h"
#include "data/ShopParameters.h"
#include "platform/core/AppError.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TransactionGuard.h"
#include "sales/GroupedBankSlip.h"
#include "sales/SaleCancellation.h"
#include "sales/SaleReturn.h"
#include "tests/sales/ClosedSaleFixture.h"
#include "tests/support/ServerState.h"
#include "tests/support/SetUpScript.h"

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <utility>

using namespace qv;
using qv::test::ScriptedDialogs;
using Outcome = SaleCancellation::Outcome;

namespace {

const QString kSale = QStringLiteral("005-000563");
// The question names the sale and its total.
const QString kQuestion = QStringLiteral("Venda 005-000563 - Total R$ 300,00: Confirma Operação?");

class SaleCancellationTest : public qv::test::ClosedSaleFixture {
protected:
    // Sale 005-000563: 30 × 101 by credit card in three instalments with
    // card operator 9001, and a bonus flannel; client 10 also holds a title
    // "000563" of that day and titles of other documents sharing the digits.
    void SetUp() override {
        ClosedSaleFixture::SetUp();
        run(QStringLiteral("DELETE FROM nfe_emissao"));
        run(QStringLiteral("DELETE FROM nf"));
        sale(kSale, QStringLiteral("CC"), 10, 300, 0);
        movement(kSale, QStringLiteral("SV"), 101, 30, 10, 300);
        movement(kSale, QStringLiteral("SB"), 401, 1, 0, 0, 21);
        for (int i = 1; i <= 3; ++i)
            title(9001, kSale + QStringLiteral("-%1").arg(i), 100);
        for (const char* doc : {"000563", "001-000563", "005-0005631"})
            title(10, QString::fromLatin1(doc), 50);
    }

    Outcome cancel(const QString& user,
                   SaleCancellation::Access access = SaleCancellation::Access::OperatorRule) {
        SaleCancellation::Request r;
        r.vendaI = kSale;
        r.access = access;
        // The user who logged in is the one in the status bar here.
        r.userName = user;
        r.accessUser = user;
        return SaleCancellation(*db).ExcluirVenda(r);
    }

    QStringList titles() { return rows(QStringLiteral("SELECT doc FROM docreceber ORDER BY doc")); }
    // Everything a refused or failed cancellation must leave as it was.
    void expectUntouched() {
        EXPECT_EQ(stock(101), 10);
        EXPECT_EQ(stock(401), 4);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 2);
        EXPECT_EQ(titles().size(), 6);
        EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda")), QStringList{"S"});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    }
};

TEST_F(SaleCancellationTest, ManagerCancelsStockTitlesAndAudit) {
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Cancelled);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const DialogRequest& asked = dialogs.shown()[0];
    EXPECT_EQ(asked.text, kQuestion);
    EXPECT_EQ(asked.caption, QStringLiteral("Cancelar Venda"));
    EXPECT_EQ(asked.icon, DialogIcon::Question);
    EXPECT_EQ(asked.defaultButton, DialogResult::No);

    EXPECT_EQ(stock(101), 40);
    EXPECT_EQ(stock(401), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda")), QStringList{"C"});
    // The card operator's titles go; documents merely sharing the digits stay.
    EXPECT_EQ(titles(), (QStringList{"000563", "001-000563", "005-0005631"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT rotina, operacao, historico, favorecido, valor, obs, "
                                  "operador, `data` FROM rastro ORDER BY rotina, favorecido")),
              (QStringList{"DOC. RECEBER|E|CANCELAMENTO DA VENDA - 005-000563|10|300|1 - OTICA "
                           "CENTRAL|GERENTE|2025-03-05",
                           "ESTOQUE|A|Estoque Anterior: 10 - Cancel: 30 - Estoque Atual: "
                           "40|101|0|005-000563|GERENTE|2025-03-05",
                           "ESTOQUE|A|Estoque Anterior: 4 - Cancel: 1 - Estoque Atual: "
                           "5|401|0|005-000563|GERENTE|2025-03-05",
                           "VENDA|C|CANCELAMENTO DA VENDA - 005-000563|10|300|1 - OTICA "
                           "CENTRAL|GERENTE|2025-03-05"}));

    // A second cancellation finds nothing closed: no question, no change.
    dialogs.clear();
    EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::NotClosed);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(stock(101), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 4);
}

TEST_F(SaleCancellationTest, AccessRule) {
    const QString manager = QStringLiteral("Solicite o Cancelamento ao Gerente");
    const QString owner = QStringLiteral("Solicite ao Operador da Venda o Cancelamento da Mesma");
    const auto Rule = SaleCancellation::Access::OperatorRule;
    const auto Manager = SaleCancellation::Access::Manager;
    struct Case {
        const char* user;
        QDate date;
        const char* operador;
        SaleCancellation::Access access;
        std::optional<DialogResult> answer; // to "Confirma Operação?", when asked
        Outcome outcome;
        QString refusal;
    };
    const QDate yesterday = today.addDays(-1);
    const Case cases[] = {
        {"BETO", yesterday, "BETO", Rule, {}, Outcome::Refused, manager},
        {"BETO", today, "ANA", Rule, {}, Outcome::Refused, owner},
        {"BETO", today, "BETO", Rule, DialogResult::No, Outcome::NotConfirmed, {}},
        {"BETO", today, "BETO", Rule, DialogResult::Yes, Outcome::Cancelled, {}},
        {"GERENTE", yesterday, "ANA", Rule, DialogResult::Yes, Outcome::Cancelled, {}},
        // The audit browser, open to managers only, skips the rule.
        {"BETO", yesterday, "ANA", Manager, DialogResult::Yes, Outcome::Cancelled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.operador + " " +
                     c.date.toString(Qt::ISODate).toStdString());
        run(QStringLiteral("UPDATE venda SET fechada = 'S', `data` = ?, operador = ?"),
            {c.date, QString::fromLatin1(c.operador)});
        ScriptedDialogs dialogs;
        dialogs.answer(c.answer.value_or(DialogResult::Ok));
        EXPECT_EQ(cancel(QString::fromLatin1(c.user), c.access), c.outcome);
        if (c.outcome == Outcome::Cancelled) {
            EXPECT_EQ(stock(101), 40);
            EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda")), QStringList{"C"});
            SetUp(); // the sale afresh for the next case
            continue;
        }
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(dialogs.shown().size(), 1u);
            EXPECT_EQ(dialogs.shown()[0].text, c.refusal);
            EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção"));
            EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Information);
        }
        expectUntouched();
    }
}

TEST_F(SaleCancellationTest, SettledTitleRefusesTheCancellation) {
    struct Case {
        const char* name;
        const char* doc;
        const char* settle;
        bool refused;
    };
    const Case cases[] = {
        {"instalment settled", "005-000563-2", "pgto = '2025-03-05'", true},
        {"money received without a date", "005-000563-3", "valorpago = 40", true},
        {"another document's settled title", "000563", "pgto = '2025-03-05'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("UPDATE docreceber SET ") + QLatin1String(c.settle) +
                QStringLiteral(" WHERE doc = ?"),
            {QString::fromLatin1(c.doc)});
        ScriptedDialogs dialogs;
        if (!c.refused) {
            dialogs.answer(DialogResult::Yes);
            EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Cancelled);
            EXPECT_TRUE(titles().contains(QString::fromLatin1(c.doc)));
            continue;
        }
        dialogs.answer(DialogResult::Ok);
        EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Refused);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{"Para Cancelar a Venda, Cancele Primeiro a Baixa dos Títulos"});
        expectUntouched();
        SetUp();
    }
}

TEST_F(SaleCancellationTest, FailureAfterTheFirstStockChangeChangesNothing) {
    // Products are changed in code order: 101 is back in stock when 401 fails.
    run(QStringLiteral("CREATE TRIGGER fail_stock_401 BEFORE UPDATE ON produtos FOR EACH ROW "
                       "BEGIN IF NEW.codigo = 401 THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'falha'; END IF; END"));
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    EXPECT_THROW(cancel(QStringLiteral("GERENTE")), DatabaseError);
    expectUntouched();

    run(QStringLiteral("DROP TRIGGER fail_stock_401"));
    dialogs.answer(DialogResult::Yes);
    EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Cancelled);
    EXPECT_EQ(stock(101), 40);
}

// Goods that came back are in stock already: the cancellation takes the
// sale's returns with it and puts back only what did not come back, so the
// stock ends as before the sale, as for any sale, whatever came back and
// whenever (a return taken while the question is open counts too). Then
// nothing of the sale may come back any more.
TEST_F(SaleCancellationTest, ASaleWithReturnsIsCancelledPuttingBackWhatDidNotComeBack) {
    struct Case {
        const char* name;
        std::vector<const char*> returned; // one return of the frame each, a minute apart
        bool whileAsked;                   // the last return taken while the question is open
        QStringList stockAudit;
    };
    const QString lens = QStringLiteral(
        "ESTOQUE|A|Estoque Anterior: 4 - Cancel: 1 - Estoque Atual: 5|401|0|005-000563");
    const Case cases[] = {
        {"one of thirty back",
         {"1"},
         false,
         {QStringLiteral("ESTOQUE|A|Estoque Anterior: 11 - Cancel: 29 - Estoque Atual: "
                         "40|101|0|005-000563"),
          lens,
          QStringLiteral("MOV. ESTOQUE|E|ED - QTD: 1|101|0|1 - OTICA CENTRAL - 050325 101530")}},
        {"all thirty back in two returns",
         {"20", "10"},
         false,
         {lens,
          QStringLiteral("MOV. ESTOQUE|E|ED - QTD: 10|101|0|1 - OTICA CENTRAL - 050325 101630"),
          QStringLiteral("MOV. ESTOQUE|E|ED - QTD: 20|101|0|1 - OTICA CENTRAL - 050325 101530")}},
        {"a return taken while the question is open",
         {"2", "3"},
         true,
         {QStringLiteral("ESTOQUE|A|Estoque Anterior: 15 - Cancel: 25 - Estoque Atual: "
                         "40|101|0|005-000563"),
          lens,
          QStringLiteral("MOV. ESTOQUE|E|ED - QTD: 2|101|0|1 - OTICA CENTRAL - 050325 101530"),
          QStringLiteral("MOV. ESTOQUE|E|ED - QTD: 3|101|0|1 - OTICA CENTRAL - 050325 101630")}},
    };
    // Takes the last return when asked, then answers Yes.
    class ReturnWhileAsked : public DialogService {
    public:
        explicit ReturnWhileAsked(std::function<void()> r) : r_(std::move(r)) {
            dialogs::install(this);
        }
        ~ReturnWhileAsked() override { dialogs::install(nullptr); }
        DialogResult show(const DialogRequest& request) override {
            texts << request.text;
            if (r_)
                std::exchange(r_, nullptr)();
            return DialogResult::Yes;
        }
        std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
        QStringList texts;

    private:
        std::function<void()> r_;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SaleReturn goodsBack(*db);
        const auto returnOne = [&](std::size_t i) {
            Clock::setFixed(QDateTime(today, QTime(10, 15 + int(i), 30)));
            ASSERT_TRUE(goodsBack.findSale(kSale));
            goodsBack.returnItem({101, QStringLiteral("UN"), 30, 10}, QLatin1String(c.returned[i]));
        };
        const std::size_t before = c.returned.size() - (c.whileAsked ? 1 : 0);
        for (std::size_t i = 0; i < before; ++i)
            returnOne(i);
        run(QStringLiteral("DELETE FROM rastro"));
        {
            ReturnWhileAsked asked(c.whileAsked ? std::function<void()>([&] {
                returnOne(before);
                run(QStringLiteral("DELETE FROM rastro"));
            })
                                                : nullptr);
            EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Cancelled);
            EXPECT_EQ(asked.texts, QStringList{kQuestion});
        }
        EXPECT_EQ(stock(101), 40) << "as before the sale, each unit counted once";
        EXPECT_EQ(stock(401), 5);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0)
            << "the exits and the returns go, so stock and movements agree";
        EXPECT_EQ(titles(), (QStringList{"000563", "001-000563", "005-0005631"}));
        EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda")), QStringList{"C"});
        EXPECT_EQ(rows(QStringLiteral("SELECT rotina, operacao, historico, favorecido, valor, obs "
                                      "FROM rastro WHERE rotina IN ('ESTOQUE', 'MOV. ESTOQUE') "
                                      "ORDER BY rotina, favorecido, historico")),
                  c.stockAudit);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina IN ('VENDA', "
                                       "'DOC. RECEBER')")),
                  2);

        // Nothing of a cancelled sale comes back: not found afresh, and
        // refused to the window that found it before.
        EXPECT_FALSE(SaleReturn(*db).findSale(kSale));
        try {
            goodsBack.returnItem({101, QStringLiteral("UN"), 30, 10}, QStringLiteral("1"));
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), SaleReturn::kSaleNotClosed);
        }
        EXPECT_EQ(stock(101), 40);
    }
}

// A note the shop issued of a 44-digit key ending in its model and number.
QString key(int modelo, int numero) {
    return QStringLiteral("352503112223330001810000000000%1%2")
        .arg(modelo)
        .arg(numero, 12, 10, QLatin1Char('0'));
}

QString authorised(const QString& note, const QString& whose) {
    return QStringLiteral("A %1 %2 está autorizada pela SEFAZ: cancele-a primeiro na janela da "
                          "NF-e (\"Cancelar\", evento 110111 de cancelamento) e depois cancele a "
                          "venda.")
        .arg(note, whose);
}

class SaleNotesTest : public SaleCancellationTest {
protected:
    void note(int modelo, int numero, const QString& documento, const QString& tipomov,
              const QString& situacao, const QString& xml = QString()) {
        run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                           "chave, xml, situacao, cliente) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 10)"),
            {modelo, numero, documento, tipomov, key(modelo, numero), xml, situacao});
    }
    // A note the register holds under the sale's number, written before the
    // program kept each note's life.
    void registered(int numero, const char* cancelada) {
        run(QStringLiteral("UPDATE venda SET nf = ?"), {numero});
        run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, emissao, recepcao, serie, "
                           "chaveNfe, cancelada) VALUES (?, 10, 'S', ?, ?, '1', ?, ?)"),
            {QString::number(numero), today, today, key(55, numero),
             QString::fromLatin1(cancelada)});
    }
};

// A note that still speaks for the sale at the authority (its own NF-e or
// NFC-e, authorised or sent without an answer, or the note of one of its
// returns) keeps the sale: the clerk is told which note and to cancel it
// first by its event. A cancelled, denied or refused note, or another
// sale's, does not; once its note is cancelled the sale cancels as always.
TEST_F(SaleNotesTest, ALiveNoteOfTheSaleOrOfItsReturnsKeepsTheSale) {
    const QString nfe62 = QStringLiteral("NF-e 62 (série 1, chave %1)").arg(key(55, 62));
    const QString nfe63 = QStringLiteral("NF-e 63 (série 1, chave %1)").arg(key(55, 63));
    const QString ret = QStringLiteral("050325 101000");
    struct Case {
        const char* name;
        std::function<void()> write;
        QString refusal; // empty: the sale is cancelled
        QString told;    // after the cancellation
    };
    const Case cases[] = {
        {"its NF-e authorised",
         [&] { note(55, 62, kSale, "SV", "autorizada"); },
         authorised(nfe62, QStringLiteral("desta venda")),
         {}},
        {"its NFC-e sent, the answer never came",
         [&] { note(65, 44, kSale, "SV", "sem resposta"); },
         QStringLiteral("A NFC-e 44 (série 1, chave %1) desta venda foi enviada à SEFAZ e a "
                        "resposta não veio: use \"Enviar NFC-e\" de novo na Consulta de Vendas, "
                        "que a consulta na SEFAZ antes de qualquer novo envio, e, se estiver "
                        "autorizada, cancele-a primeiro (\"Cancelar\", evento 110111 de "
                        "cancelamento); depois cancele a venda.")
             .arg(key(65, 44)),
         {}},
        {"the note of a return of the sale",
         [&] {
             note(55, 62, kSale, "SV", "cancelada");
             run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES (?, ?)"),
                 {ret, kSale});
             note(55, 63, ret, "ED", "autorizada");
         },
         authorised(nfe63, QStringLiteral("da devolução %1 desta venda").arg(ret)),
         {}},
        {"a return's note naming the sale's note",
         [&] {
             note(55, 62, kSale, "SV", "cancelada");
             note(55, 63, ret, "ED", "autorizada",
                  QStringLiteral("<NFe><infNFe><ide><NFref><refNFe>%1</refNFe></NFref></ide>"
                                 "</infNFe></NFe>")
                      .arg(key(55, 62)));
         },
         authorised(nfe63, QStringLiteral("da devolução %1 desta venda").arg(ret)),
         {}},
        {"a return's note refused naming another note, sent again naming the sale's",
         [&] {
             note(55, 62, kSale, "SV", "cancelada");
             const QString naming = QStringLiteral("<NFe><infNFe><ide><NFref><refNFe>%1</refNFe>"
                                                   "</NFref></ide></infNFe></NFe>");
             note(55, 63, ret, "ED", "rejeitada", naming.arg(key(55, 61)));
             run(QStringLiteral("UPDATE nfe_emissao SET xml = ?, situacao = 'autorizada' WHERE "
                                "numero = 63"),
                 {naming.arg(key(55, 62))});
         },
         authorised(nfe63, QStringLiteral("da devolução %1 desta venda").arg(ret)),
         {}},
        {"its number's note in the register",
         [&] { registered(58, "N"); },
         authorised(QStringLiteral("NF-e 58 (série 1, chave %1)").arg(key(55, 58)),
                    QStringLiteral("desta venda")),
         {}},
        {"its NFC-e an earlier version authorised, kept by its protocol",
         [&] { run(QStringLiteral("UPDATE venda SET protocolo_nfce = '135250000000059'")); },
         authorised(QStringLiteral("NFC-e (protocolo 135250000000059)"),
                    QStringLiteral("desta venda")),
         {}},
        {"a return's note naming the sale's note in the register",
         [&] {
             registered(58, "S");
             note(55, 63, ret, "ED", "autorizada",
                  QStringLiteral("<NFe><infNFe><ide><NFref><refNFe>%1</refNFe></NFref></ide>"
                                 "</infNFe></NFe>")
                      .arg(key(55, 58)));
         },
         authorised(nfe63, QStringLiteral("da devolução %1 desta venda").arg(ret)),
         {}},
        {"its earlier NFC-e cancelled by its event",
         [&] { run(QStringLiteral("UPDATE venda SET protocolo_nfce = 'CANCELADA'")); },
         {},
         {}},
        {"its NF-e cancelled by its event",
         [&] { note(55, 62, kSale, "SV", "cancelada"); },
         {},
         {}},
        {"its NFC-e denied, then refused",
         [&] {
             note(65, 44, kSale, "SV", "denegada");
             note(65, 45, kSale, "SV", "rejeitada");
         },
         {},
         QStringLiteral("Este número não será usado por nenhuma nota e deve ser inutilizado na "
                        "SEFAZ:\n- NFC-e 45 (série 1) da venda %1, recusada pela SEFAZ\nUse "
                        "\"Inutilizar Numeração\" na janela da NF-e, que o propõe.")
             .arg(kSale)},
        {"its register's note cancelled", [&] { registered(58, "S"); }, {}, {}},
        {"another sale's note, another return's",
         [&] {
             note(55, 64, QStringLiteral("005-000564"), "SV", "autorizada");
             note(55, 63, ret, "ED", "autorizada");
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.write();
        ScriptedDialogs dialogs;
        if (c.refusal.isEmpty()) {
            dialogs.answer(DialogResult::Yes);
            if (!c.told.isEmpty())
                dialogs.answer(DialogResult::Ok);
            EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Cancelled);
            const QStringList told =
                c.told.isEmpty() ? QStringList{kQuestion} : QStringList{kQuestion, c.told};
            EXPECT_EQ(dialogs.texts(), told);
            EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda")), QStringList{"C"});
            EXPECT_EQ(stock(101), 40);
            continue;
        }
        dialogs.answer(DialogResult::Ok);
        EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Refused);
        EXPECT_EQ(dialogs.texts(), QStringList{c.refusal}) << "refused before the question";
        expectUntouched();
    }
}

// However many notes the shop issued after the sale's, the reading of the
// sale's notes (made before the question and again under the counters'
// lock, which every send of a note waits for) reads none of them: each
// part reaches its rows through an index.
TEST_F(SaleNotesTest, TheSalesNotesAreReadWithoutReadingTheNotesIssuedSince) {
    note(55, 62, kSale, "SV", "cancelada");
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, chave, "
                       "xml, situacao, cliente) SELECT 55, 1, 100 + seq, CONCAT('V', seq), 'SV', "
                       "LPAD(seq, 44, '0'), REPEAT('<det><prod/></det>', 20), 'autorizada', 10 "
                       "FROM seq_1_to_2000"));
    run(QStringLiteral("ANALYZE TABLE nfe_emissao"));
    const auto rowsRead = [&] {
        return db->ZConnection1
            .scalar(QStringLiteral("SELECT SUM(VARIABLE_VALUE) FROM "
                                   "information_schema.SESSION_STATUS WHERE VARIABLE_NAME IN "
                                   "('HANDLER_READ_NEXT', 'HANDLER_READ_RND_NEXT')"))
            .toLongLong();
    };
    // What reading the counters itself reads.
    const qint64 first = rowsRead();
    const qint64 itself = rowsRead() - first;
    const qint64 before = rowsRead();
    EXPECT_FALSE(LiveNotes::ofSale(db->ZConnection1, kSale).has_value());
    EXPECT_LT(rowsRead() - before - itself, 200) << "rows read for 2,000 later notes";
}

// A shop whose notes an earlier version kept without the key each names as
// its reference: the set-up reads it from each return's note's own XML,
// once, block by block (the second return's note is in the next block of
// ids), and a return's note naming the sale's note keeps the sale as it
// does in a shop this version set up.
TEST(SaleNotesSetUp, TheReferenceOfEachNoteAnEarlierVersionKeptIsRead) {
    test::TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
    c.run(QStringLiteral("DROP TRIGGER IF EXISTS nfe_emissao_referencia"));
    c.run(QStringLiteral("DROP TRIGGER IF EXISTS nfe_emissao_referencia_alteracao"));
    c.run(QStringLiteral("ALTER TABLE nfe_emissao DROP INDEX ix_nfe_emissao_referencia, DROP "
                         "COLUMN referencia"));
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                         "chave, xml, situacao) VALUES (55, 1, 62, ?, 'SV', ?, '<NFe/>', "
                         "'cancelada'), (55, 1, 63, '050325 101000', 'ED', ?, ?, 'autorizada')"),
          {kSale, key(55, 62), key(55, 63),
           QStringLiteral("<NFe><infNFe><ide><NFref><refNFe>%1</refNFe></NFref></ide></infNFe>"
                          "</NFe>")
               .arg(key(55, 62))});
    c.run(QStringLiteral("INSERT INTO nfe_emissao (id, modelo, serie, numero, documento, tipomov, "
                         "chave, xml, situacao) VALUES (5002, 55, 1, 64, '050325 101500', 'SD', ?, "
                         "?, 'autorizada')"),
          {key(55, 64), QStringLiteral("<NFe><infNFe><ide><NFref><refNFe>%1</refNFe></NFref>"
                                       "</ide></infNFe></NFe>")
                            .arg(key(55, 61))});
    for (int run = 0; run < 2; ++run) {
        scratch.load(test::SchemaFile());
        c.close();
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(numero, ':', "
                                          "IFNULL(referencia, '-')) ORDER BY numero) FROM "
                                          "nfe_emissao"))
                      .toString(),
                  QStringLiteral("62:-,63:%1,64:%2").arg(key(55, 62), key(55, 61)));
    }
    const std::optional<LiveNote> note = LiveNotes::ofSale(c, kSale);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->devolucao, QStringLiteral("050325 101000"));
    EXPECT_EQ(note->numero, QStringLiteral("63"));
}

// The note authorised at another counter while the question is open: the
// check under the sale's lock refuses, and nothing changes; cancelled by its
// event, the sale then cancels as always.
TEST_F(SaleNotesTest, ANoteAuthorisedWhileAskedKeepsTheSaleUntilItIsCancelled) {
    class AuthorisedWhileAsked : public DialogService {
    public:
        explicit AuthorisedWhileAsked(std::function<void()> meanwhile)
            : meanwhile_(std::move(meanwhile)) {
            dialogs::install(this);
        }
        ~AuthorisedWhileAsked() override { dialogs::install(nullptr); }
        DialogResult show(const DialogRequest& request) override {
            texts << request.text;
            if (meanwhile_)
                std::exchange(meanwhile_, nullptr)();
            return DialogResult::Yes;
        }
        std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
        QStringList texts;

    private:
        std::function<void()> meanwhile_;
    };
    {
        AuthorisedWhileAsked asked([&] { note(55, 62, kSale, "SV", "autorizada"); });
        EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Refused);
        EXPECT_EQ(
            asked.texts,
            (QStringList{kQuestion,
                         authorised(QStringLiteral("NF-e 62 (série 1, chave %1)").arg(key(55, 62)),
                                    QStringLiteral("desta venda"))}));
    }
    expectUntouched();

    run(QStringLiteral("UPDATE nfe_emissao SET situacao = 'cancelada'"));
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    EXPECT_EQ(cancel(QStringLiteral("GERENTE")), Outcome::Cancelled);
    EXPECT_EQ(stock(101), 40);
    EXPECT_EQ(titles(), (QStringList{"000563", "001-000563", "005-0005631"}));
}

// A sale whose titles went into a grouped bank slip whose title cannot go
// with it stays while that title stands: a settled one (a payment would
// count a cancelled sale), or an open one an earlier version grouped
// without keeping its sales' titles (the other sales would owe nothing).
// The refusal names the title. Once the title is gone the sale cancels, and
// the audit trail says no titles went with it, for none did.
TEST_F(SaleCancellationTest, ASaleInAGroupedSlipStaysWhileATitleThatCannotGoStands) {
    const QString np = QStringLiteral("021-000009");
    sale(np, QStringLiteral("NP"), 10, 120, 0);
    movement(np, QStringLiteral("SV"), 102, 2, 60, 120);
    for (int i = 1; i <= 2; ++i)
        title(10, np + QStringLiteral("-%1").arg(i), 60);
    GroupedBankSlip::Request group;
    group.cliente = QStringLiteral("10");
    group.vencto = QDate(2025, 4, 4);
    group.sales = {{np, 10, 120}};
    const GroupedBankSlip::Result grouped = GroupedBankSlip(*db).run(group);
    ASSERT_TRUE(grouped.refusal.isEmpty()) << grouped.refusal.toStdString();
    ASSERT_EQ(grouped.groupNumber, QStringLiteral("050325 101530"));
    run(QStringLiteral("DELETE FROM rastro"));

    const auto cancelNp = [&] {
        SaleCancellation::Request r;
        r.vendaI = np;
        r.userName = r.accessUser = QStringLiteral("GERENTE");
        return SaleCancellation(*db).ExcluirVenda(r);
    };
    const QString open = QStringLiteral(
        "Esta Venda está no Boleto Agrupado BB 050325 101530 de R$ 120,00, em aberto (vencimento "
        "04/04/2025), que a cobra do cliente: Para Cancelar a Venda, Exclua Primeiro esse Título "
        "em \"Contas a Receber\" (e lance de novo o que as outras vendas do boleto devem)");
    const QString settled =
        QStringLiteral("Esta Venda está no Boleto Agrupado BB 050325 101530 de R$ 120,00, já "
                       "baixado: Para Cancelar a Venda, Cancele Primeiro a Baixa dos Títulos");
    for (const auto& [change, refusal] :
         {std::pair{QStringLiteral("UPDATE docreceber SET valorpago = 50 WHERE tipo = 'BB'"),
                    settled},
          std::pair{QStringLiteral("UPDATE docreceber SET pgto = '2025-03-05', valorpago = 120 "
                                   "WHERE tipo = 'BB'"),
                    settled},
          std::pair{QStringLiteral("DELETE FROM docreceber_agrupado"), settled},
          std::pair{QStringLiteral("UPDATE docreceber SET pgto = NULL, valorpago = NULL WHERE "
                                   "tipo = 'BB'"),
                    open}}) {
        SCOPED_TRACE(change.toStdString());
        run(change);
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        EXPECT_EQ(cancelNp(), Outcome::Refused);
        EXPECT_EQ(dialogs.texts(), QStringList{refusal});
        EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = ?"), {np}),
                  QStringList{"S"});
        EXPECT_EQ(stock(102), 7);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE tipo = 'BB'")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    }

    run(QStringLiteral("DELETE FROM docreceber WHERE tipo = 'BB'"));
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    EXPECT_EQ(cancelNp(), Outcome::Cancelled);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Venda 021-000009 - Total R$ 120,00: Confirma Operação?")});
    EXPECT_EQ(stock(102), 9);
    EXPECT_EQ(titles().size(), 6) << "the other sale's titles stay";
    EXPECT_EQ(rows(QStringLiteral("SELECT rotina FROM rastro WHERE historico = ?"),
                   {QStringLiteral("CANCELAMENTO DA VENDA - 021-000009")}),
              QStringList{"VENDA"});
}

// Sales 021-000009 (120,00 in two notes of 60,00) and 021-000010 (80,00)
// of client 10 in one open grouped slip of 200,00: cancelling the first
// takes the slip's title with it, after the question says so, and the
// second gets its own title back as it was, so the client's open balance
// is the other sale's debt beside what it owed apart from them; the second
// sale is out of the group, and cancels, or is grouped again, as any.
TEST_F(SaleCancellationTest, ASaleOfAnOpenGroupedSlipLeavesTheOtherSalesOwingWhatTheyOwed) {
    const QString np = QStringLiteral("021-000009");
    const QString other = QStringLiteral("021-000010");
    sale(np, QStringLiteral("NP"), 10, 120, 0);
    movement(np, QStringLiteral("SV"), 102, 2, 60, 120);
    for (int i = 1; i <= 2; ++i)
        title(10, np + QStringLiteral("-%1").arg(i), 60);
    sale(other, QStringLiteral("NP"), 10, 80, 0);
    movement(other, QStringLiteral("SV"), 101, 8, 10, 80);
    title(10, other, 80);
    const QString otherTitle =
        QStringLiteral("SELECT CONCAT_WS('/', cliente, tipo, doc, emissao, vencto, valor + 0, "
                       "liquido + 0) FROM docreceber WHERE doc = ?");
    const QString asItWas = rows(otherTitle, {other}).join(QString());
    // What client 10 owes apart from the two sales.
    const QString openBalance =
        QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM docreceber WHERE cliente = 10 AND "
                       "pgto IS NULL");
    const double apart = 150;
    GroupedBankSlip::Request group;
    group.cliente = QStringLiteral("10");
    group.vencto = QDate(2025, 4, 4);
    group.sales = {{np, 10, 120}, {other, 10, 80}};
    const GroupedBankSlip::Result grouped = GroupedBankSlip(*db).run(group);
    ASSERT_TRUE(grouped.refusal.isEmpty()) << grouped.refusal.toStdString();
    ASSERT_DOUBLE_EQ(grouped.amount, 200);
    run(QStringLiteral("DELETE FROM rastro"));

    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    SaleCancellation::Request r;
    r.vendaI = np;
    r.userName = r.accessUser = QStringLiteral("GERENTE");
    EXPECT_EQ(SaleCancellation(*db).ExcluirVenda(r), Outcome::Cancelled);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Esta Venda está no Boleto Agrupado BB 050325 101530 de R$ 200,00, em aberto "
                  "(vencimento 04/04/2025): o título do boleto é excluído, e as outras vendas do "
                  "boleto, 021-000010 (R$ 80,00), voltam a ter os seus títulos, como antes do "
                  "boleto.\nVenda 021-000009 - Total R$ 120,00: Confirma Operação?")});

    EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = ?"), {np}),
              QStringList{"C"});
    EXPECT_EQ(stock(102), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE tipo = 'BB' OR doc "
                                   "LIKE '021-000009%'")),
              0);
    EXPECT_EQ(rows(otherTitle, {other}).join(QString()), asItWas);
    EXPECT_DOUBLE_EQ(db->ZConnection1.scalar(openBalance).toDouble(), apart + 80)
        << "the client owes the other sale's debt";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM venda WHERE venda_agrupada IS NOT "
                                   "NULL")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber_agrupado")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT operacao, historico, favorecido, valor + 0 FROM rastro "
                                  "WHERE rotina = 'DOC. RECEBER' ORDER BY operacao DESC, "
                                  "historico")),
              (QStringList{QStringLiteral("I|VENDA DESAGRUPADA: 021-000009 - BOLETO AGRUPADO "
                                          "050325 101530|10|120"),
                           QStringLiteral("I|VENDA DESAGRUPADA: 021-000010 - BOLETO AGRUPADO "
                                          "050325 101530|10|80"),
                           QStringLiteral("E|BOLETO AGRUPADO 050325 101530 - CANCELAMENTO DA "
                                          "VENDA - 021-000009|10|200"),
                           QStringLiteral("E|CANCELAMENTO DA VENDA - 021-000009|10|120")}));

    // The other sale is a sale of its own titles again.
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    r.vendaI = other;
    EXPECT_EQ(SaleCancellation(*db).ExcluirVenda(r), Outcome::Cancelled);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Venda 021-000010 - Total R$ 80,00: Confirma Operação?")});
    EXPECT_DOUBLE_EQ(db->ZConnection1.scalar(openBalance).toDouble(), apart);
}

// Answers Yes to every question, from any thread.
class AlwaysYes : public DialogService {
public:
    AlwaysYes() { dialogs::install(this); }
    ~AlwaysYes() override { dialogs::install(nullptr); }
    DialogResult show(const DialogRequest&) override { return DialogResult::Yes; }
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
};

// A note is held for a sale under the shop's counters lock, between its look
// at whether the sale is cancelled and its commit: a cancellation takes
// that lock too, so one that comes while a hold is under way at another
// counter waits for it (and then finds its note), never cancelling the sale
// under a note about to go out.
TEST_F(SaleCancellationTest, ACancellationWaitsForANoteHeldAtAnotherCounter) {
    AlwaysYes yes;
    const ConnectionSettings settings = qv::test::TestDatabase::shared().settings();
    Connection counter;
    counter.setSettings(settings);
    TransactionGuard holding(counter);
    ShopParameters::lockCounters(counter);

    std::atomic<qlonglong> cancelling{0};
    std::atomic<bool> finished{false};
    Outcome outcome = Outcome::Refused;
    std::thread cancellation([&] {
        Tdm other(settings);
        cancelling =
            other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        SaleCancellation::Request r;
        r.vendaI = kSale;
        r.userName = r.accessUser = QStringLiteral("GERENTE");
        outcome = SaleCancellation(other).ExcluirVenda(r);
        finished = true;
    });
    const bool waited = qv::test::waitForLockWaits(db->ZConnection1, {&cancelling}, &finished);
    holding.commit();
    cancellation.join();
    EXPECT_TRUE(waited) << "the cancellation should wait for the counters' lock";
    EXPECT_EQ(outcome, Outcome::Cancelled);
    EXPECT_EQ(stock(101), 40);
}

// Two managers cancel the same sale at once: the second waits on the closed
// rows, then finds nothing closed and puts nothing more back into stock.
TEST_F(SaleCancellationTest, TwoCancellationsAtOnceCancelOnce) {
    AlwaysYes yes;
    const ConnectionSettings settings = qv::test::TestDatabase::shared().settings();
    TransactionGuard holder(db->ZConnection1);
    run(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = ? FOR UPDATE"), {kSale});

    Outcome outcomes[2] = {Outcome::Refused, Outcome::Refused};
    std::atomic<qlonglong> sessions[2] = {0, 0};
    auto cancelling = [&](int i) {
        Tdm other(settings);
        sessions[i] =
            other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        SaleCancellation::Request r;
        r.vendaI = kSale;
        r.userName = QStringLiteral("GERENTE");
        r.accessUser = QStringLiteral("GERENTE");
        outcomes[i] = SaleCancellation(other).ExcluirVenda(r);
    };
    std::thread first(cancelling, 0);
    std::thread second(cancelling, 1);
    EXPECT_TRUE(qv::test::waitForLockWaits(db->ZConnection1, {&sessions[0], &sessions[1]}))
        << "both cancellations should wait on the sale's rows";
    holder.commit();
    first.join();
    second.join();

    EXPECT_EQ((std::set<Outcome>{outcomes[0], outcomes[1]}),
              (std::set<Outcome>{Outcome::Cancelled, Outcome::NotClosed}));
    EXPECT_EQ(stock(101), 40);
    EXPECT_EQ(stock(401), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 4);
}

// A return and a cancellation of the same sale at once, while the frame's
// row is held: both take the sale's rows before any product's, so the one
// that comes second waits for the first and sees what it did. A return
// that went first is counted by the cancellation; a cancellation that went
// first leaves the return nothing to take back. Either way round, the
// sale is cancelled and the frame's stock counts each unit once.
TEST_F(SaleCancellationTest, AReturnAndACancellationAtOnceNeverCountAUnitTwice) {
    AlwaysYes yes;
    const ConnectionSettings settings = qv::test::TestDatabase::shared().settings();
    for (const bool returnFirst : {true, false}) {
        SCOPED_TRACE(returnFirst ? "the return first" : "the cancellation first");
        SetUp();
        TransactionGuard holder(db->ZConnection1);
        run(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 101 FOR UPDATE"));

        std::atomic<qlonglong> returning{0};
        std::atomic<qlonglong> cancelling{0};
        bool returned = false;
        QString refused;
        Outcome outcome = Outcome::NotClosed;
        const auto goodsBack = [&] {
            Tdm other(settings);
            returning =
                other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            SaleReturn r(other);
            if (!r.findSale(kSale))
                return;
            try {
                r.returnItem({101, QStringLiteral("UN"), 30, 10}, QStringLiteral("1"));
                returned = true;
            } catch (const AppError& e) {
                refused = e.message();
            }
        };
        const auto cancellation = [&] {
            Tdm other(settings);
            cancelling =
                other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            SaleCancellation::Request r;
            r.vendaI = kSale;
            r.userName = QStringLiteral("GERENTE");
            r.accessUser = QStringLiteral("GERENTE");
            outcome = SaleCancellation(other).ExcluirVenda(r);
        };
        // The first waits on the frame's row, holding the sale's; the
        // second then waits on the sale's.
        std::thread first(returnFirst ? std::function<void()>(goodsBack) : cancellation);
        EXPECT_TRUE(
            qv::test::waitForLockWaits(db->ZConnection1, {returnFirst ? &returning : &cancelling}));
        std::thread second(returnFirst ? std::function<void()>(cancellation) : goodsBack);
        EXPECT_TRUE(
            qv::test::waitForLockWaits(db->ZConnection1, {returnFirst ? &cancelling : &returning}));
        holder.commit();
        first.join();
        second.join();

        EXPECT_EQ(returned, returnFirst);
        EXPECT_EQ(refused, returnFirst ? QString() : SaleReturn::kSaleNotClosed);
        EXPECT_EQ(outcome, Outcome::Cancelled);
        EXPECT_EQ(stock(101), 40);
        EXPECT_EQ(stock(401), 5);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda")), QStringList{"C"});
        EXPECT_EQ(titles().size(), 3);
    }
}

} // namespace
