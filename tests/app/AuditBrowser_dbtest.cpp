// The audit browser's steps: the filter, the client of a sale closed without
// one, and the re-creation of missing stock movements.
#include "app/AuditFilter.h"
#include "app/AuditMovementRepair.h"
#include "app/SaleClientChange.h"
#include "data/SaleBuyer.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/locale/Clock.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Starts each test from the same state: five emptied tables, one product, a known operator and a
// stopped clock. The helpers write audit rows, read back what the filter lists, and run the repair
// over exactly those rows, so the tests go through the same steps as a search followed by a
// repair.
class AuditBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stopped at 5 March 2025, 14:07:09, which is d5. The tests compare the date and hour of
        // the audit rows written by the code under test, so a running clock would break them.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
        // Cleared before the login, so nothing left by an earlier test reaches this one.
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        // The trade name shows up in the audit notes the repair writes, as in "1 - OTICA TESTE -
        // 040325".
        session().setTradeName(QStringLiteral("OTICA TESTE"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // The database is shared between tests, so rows left by the last one would be counted or
        // found as existing movements.
        for (const char* t : {"rastro", "movestoque", "venda", "clientes", "produtos"})
            run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The unit and the purchase price are what a recreated movement of product 101 takes, and
        // the stock of 9 is there to show that the repair leaves it as it was.
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, undint, compra, estoque) "
                           "VALUES (101, 'ARMACAO', 'S', 'UN', 6.5, 9)"));
    }
    // The fixed time is set through a static call and would otherwise stay in force for tests that
    // follow.
    void TearDown() override { Clock::reset(); }

    // The values are bound to the question marks in the order given, so their count and order must
    // match the statement.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.run(sql, values);
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.scalar(sql, values);
    }
    // Stores the hour as 10:00:00 in all rows, so the hour can't explain the order in which they
    // are listed. The payee is a QVariant because some cases need a typed null, which is not the
    // same as payee 0.
    void audit(const QDate& data, const QString& operador, const QString& rotina, char op,
               const QString& historico, const QVariant& favorecido, double valor = 0,
               const QString& obs = QString()) {
        run(QStringLiteral("INSERT INTO rastro (`data`, hora, operador, rotina, operacao, "
                           "historico, favorecido, valor, obs) VALUES (?, '10:00:00', ?, ?, ?, "
                           "?, ?, ?, ?)"),
            {data, operador, rotina, QString(QLatin1Char(op)), historico, favorecido, valor, obs});
    }
    // The histories of the rows the filter lists, in its order.
    QStringList listed() {
        QStringList h;
        Query& q = db->rastro;
        // Moves the query's cursor and leaves it past the last row, so a caller that needs a
        // current row has to position it again.
        for (q.first(); !q.eof(); q.next())
            h << q.fieldByName(QStringLiteral("historico")).asString();
        return h;
    }
    // Sets just the two dates, as the day/month/year text a user types. A case then adds its own
    // condition on top.
    static AuditFilter::Input period(const QString& from, const QString& to) {
        AuditFilter::Input in;
        in.dataInicial = from;
        in.dataFinal = to;
        return in;
    }
    AuditMovementRepair::Outcome repair(const QString& from, const QString& to) {
        // EXPECT and not ASSERT, because the fatal form returns without a value and so doesn't
        // compile in a function that returns an Outcome.
        EXPECT_TRUE(AuditFilter::apply(db->rastro, period(from, to)));
        // Takes its entries from the filtered query, so rows outside the period never reach the
        // repair.
        return AuditMovementRepair(*db).run(AuditMovementRepair::entriesOf(db->rastro));
    }

    std::unique_ptr<Tdm> db;
    // d5 is the stopped clock's day. Seeding input rows on d3 or d4 lets a test pick out the
    // repair's own audit rows by date.
    const QDate d3{2025, 3, 3}, d4{2025, 3, 4}, d5{2025, 3, 5};
};

// Five rows are laid out so that each condition has a near miss: a value that differs by cents, a
// history that differs only after "50", and a row outside the period that fits other conditions.
TEST_F(AuditBrowserTest, FilterNarrowsByEachColumnWithBoundValues) {
    audit(d4, QStringLiteral("BETO"), QStringLiteral("DOC. RECEBER"), 'B',
          QStringLiteral("BAIXA DOC 7"), 10, 1234.56, QStringLiteral("PAGO"));
    audit(d4, QStringLiteral("ANA"), QStringLiteral("MOV. ESTOQUE"), 'I',
          QStringLiteral("SV - QTD: 2"), 101, 0, QStringLiteral("1 - OTICA TESTE - 005-000563"));
    // With 1234.5 this row must stay out of a search for 1.234,56, and its literal "50%" is the
    // text the percent case looks for.
    audit(d5, QStringLiteral("ANA"), QStringLiteral("CLIENTE"), 'R',
          QStringLiteral("LISTAGEM D'ARC 50%"), 0, 1234.5);
    // 1234.561 equals 1234.56 once taken to the cent, so it has to be found. "D'ARC 50 ANOS" would
    // also match "50%" if the percent sign acted as a wildcard.
    audit(d5, QStringLiteral("ANA"), QStringLiteral("CLIENTE"), 'A',
          QStringLiteral("CLIENTE D'ARC 50 ANOS"), 12, 1234.561);
    // Fits both the BAIXA case and the value case, so the date limits alone keep it out of those
    // results.
    audit(QDate(2025, 2, 28), QStringLiteral("ANA"), QStringLiteral("CLIENTE"), 'B',
          QStringLiteral("FORA DO PERIODO"), 10, 1234.56);

    struct Case {
        const char* name;
        // Changes one or two fields of an input that already has its period, so a failure points
        // at the condition named by the case.
        std::function<void(AuditFilter::Input&)> set;
        QStringList expected;
    };
    // The first case fixes the order: ANA comes before BETO on the 4th although her row was
    // inserted later, then the rows of the 5th. Those two tie on date and operator and are
    // expected in the order inserted.
    const Case cases[] = {
        {"period only, by date and operator",
         [](AuditFilter::Input&) {},
         {"SV - QTD: 2", "BAIXA DOC 7", "LISTAGEM D'ARC 50%", "CLIENTE D'ARC 50 ANOS"}},
        {"BAIXA is B",
         [](AuditFilter::Input& i) { i.operacao = QStringLiteral("BAIXA"); },
         {"BAIXA DOC 7"}},
        {"RELATÓRIO is R",
         [](AuditFilter::Input& i) { i.operacao = QStringLiteral("RELATÓRIO"); },
         {"LISTAGEM D'ARC 50%"}},
        {"value to the cent",
         [](AuditFilter::Input& i) { i.valor = QStringLiteral("1.234,56"); },
         {"BAIXA DOC 7", "CLIENTE D'ARC 50 ANOS"}},
        {"payee",
         [](AuditFilter::Input& i) { i.favorecido = QStringLiteral(" 101 "); },
         {"SV - QTD: 2"}},
        {"operator and routine",
         [](AuditFilter::Input& i) {
             // ANA has three rows in the period and only one of them has this routine, so the two
             // conditions must both hold. Joining them with OR would list all three.
             i.operador = QStringLiteral("ANA");
             i.rotina = QStringLiteral("MOV. ESTOQUE");
         },
         {"SV - QTD: 2"}},
        {"apostrophe in the history",
         [](AuditFilter::Input& i) { i.historico = QStringLiteral("D'ARC"); },
         {"LISTAGEM D'ARC 50%", "CLIENTE D'ARC 50 ANOS"}},
        {"a percent sign is no wildcard",
         [](AuditFilter::Input& i) { i.historico = QStringLiteral("50%"); },
         {"LISTAGEM D'ARC 50%"}},
        {"part of the note",
         [](AuditFilter::Input& i) { i.obs = QStringLiteral("000563"); },
         {"SV - QTD: 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass, so no condition carries over from the case before.
        AuditFilter::Input in = period(QStringLiteral("04/03/2025"), QStringLiteral("05/03/2025"));
        c.set(in);
        ASSERT_TRUE(AuditFilter::apply(db->rastro, in));
        EXPECT_EQ(listed(), c.expected);
    }
}

// A value that can't be converted must raise its error before the query is touched, so that the
// user keeps the list already on screen.
TEST_F(AuditBrowserTest, BadFilterValuesRunNothing) {
    audit(d4, QStringLiteral("ANA"), QStringLiteral("CLIENTE"), 'A', QStringLiteral("X"), 1);
    // A valid search comes first, as there must be an open result for the failed ones to leave
    // alone.
    ASSERT_TRUE(AuditFilter::apply(
        db->rastro, period(QStringLiteral("04/03/2025"), QStringLiteral("04/03/2025"))));
    // The statement text serves as the mark of the last search: if a refused filter had started to
    // build a new one, these lines would differ.
    const QStringList before = db->rastro.sqlLines();

    struct Case {
        const char* favorecido;
        const char* valor;
        const char* message;
    };
    // The payee must be an integer as a whole, so "5 or 1=1" is refused and not read as 5. In the
    // value a comma marks the decimals, so "12,3,4" with two of them is no number. The two fields
    // report in different words, and the test holds both texts.
    const Case cases[] = {
        {"abc", "", "'abc' is not a valid integer value"},
        {"5 or 1=1", "", "'5 or 1=1' is not a valid integer value"},
        {"", "12,3,4", "Valor: '12,3,4' não é um número válido (use o formato 1.234,56)"},
        {"", "abc", "Valor: 'abc' não é um número válido (use o formato 1.234,56)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        AuditFilter::Input in = period(QStringLiteral("04/03/2025"), QStringLiteral("04/03/2025"));
        in.favorecido = QString::fromLatin1(c.favorecido);
        in.valor = QString::fromLatin1(c.valor);
        try {
            AuditFilter::apply(db->rastro, in);
            // Reached only when apply returned normally, which would otherwise pass unnoticed as
            // the catch block is skipped.
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            // Decoded as UTF-8 because the expected text has accented letters, while the plain
            // ASCII inputs above can go through Latin-1.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(db->rastro.sqlLines(), before) << "the last search stays";
        // The same text is not enough: the query must also still be open, or the listed rows would
        // be gone.
        EXPECT_TRUE(db->rastro.isActive());
    }
    // Without both dates nothing runs.
    EXPECT_FALSE(AuditFilter::apply(
        db->rastro, period(QStringLiteral("  /  /    "), QStringLiteral("04/03/2025"))));
    // A blank date mask is answered with false and not with an error, and it too leaves the last
    // statement in place.
    EXPECT_EQ(db->rastro.sqlLines(), before);
}

// The number has no fixed width, so "1234-1000000" is taken whole, while " CARTAO" after a blank
// is cut off. A sale is found only with payee 0: neither 12 nor a null counts as a sale without
// client.
TEST_F(AuditBrowserTest, SaleNumberRunsToTheNextBlank) {
    struct Case {
        const char* historico;
        // A QVariant, so that the table can hold the null payee next to 0 and 12.
        QVariant favorecido;
        const char* sale; // nullptr: not a sale without client
    };
    // The last two cases show that the prefix must be that of a closing and that a prefix with no
    // number after it gives no sale, not an empty number.
    const Case cases[] = {
        {"FINAL VENDA - 001-000042", 0, "001-000042"},
        {"FINAL VENDA - 1234-1000000", 0, "1234-1000000"},
        {"FINAL VENDA - 001-000042 CARTAO", 0, "001-000042"},
        {"FINAL VENDA - 001-000042", 12, nullptr},
        {"FINAL VENDA - 001-000042", QVariant(QMetaType::fromType<int>()), nullptr},
        {"ABERTURA VENDA - 001-000042", 0, nullptr},
        {"FINAL VENDA - ", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.historico);
        const auto sale = SaleClientChange::saleOf(QString::fromLatin1(c.historico), c.favorecido);
        // The substitute text turns a missing sale into a readable mismatch, where reading an
        // empty optional directly would be undefined.
        if (c.sale)
            EXPECT_EQ(sale.value_or(QStringLiteral("<none>")), QString::fromLatin1(c.sale));
        else
            EXPECT_FALSE(sale.has_value());
    }
}

// One sale is held in two rows, one for each kind of payment, beside a second sale that must not
// change. The refused calls run first, against untouched data, and the accepted one last.
TEST_F(AuditBrowserTest, ClientOfASaleClosedWithoutOne) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (57, 'F', 'MARIA')"));
    // Sale 001-000042 has a row for AV and one for CC, and both must receive the client. Sale
    // 001-000043 is the neighbour that shows the change is limited to the number given.
    run(QStringLiteral("INSERT INTO venda (vendaI, cliente, vendedor, fechada, formapagto, "
                       "total, `data`) VALUES ('001-000042', 0, 1, 'S', 'AV', 30, ?), "
                       "('001-000042', 0, 1, 'S', 'CC', 20, ?), "
                       "('001-000043', 0, 1, 'S', 'AV', 15, ?)"),
        {d4, d4, d4});
    // The movements start with payee 21. Of the two for the first sale only the SV one takes the
    // new client, so the SB row and the other sale's row serve as controls.
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES ('001-000042', 21, 101, ?, 'SV', 1, 50, "
                       "50), ('001-000042', 21, 101, ?, 'SB', 1, 0, 0), ('001-000043', 21, 101, "
                       "?, 'SV', 1, 15, 15)"),
        {d4, d4, d4});
    const QString history = QStringLiteral("FINAL VENDA - 001-000042");
    SaleClientChange change(*db);
    // Reads both tables into one list, sales first and then movements, each sorted, so the state
    // before and after can be compared as a whole.
    const auto clients = [&] {
        QStringList v;
        QSqlQuery q = run(QStringLiteral(
            "SELECT CONCAT(vendaI, ' ', cliente) FROM venda ORDER BY vendaI, formapagto"));
        while (q.next())
            v << q.value(0).toString();
        q = run(QStringLiteral("SELECT CONCAT(documento, ' ', TipoMov, ' ', favorecido) FROM "
                               "movestoque ORDER BY documento, TipoMov"));
        while (q.next())
            v << q.value(0).toString();
        return v;
    };
    const QStringList untouched = clients();

    // No such client, no number, or a sale that has a client: nothing.
    EXPECT_EQ(change.change(history, 0, QStringLiteral("58")),
              SaleClientChange::Outcome::ClientNotFound);
    // The text starts with the code of a client that exists, so reading just its leading digits
    // would change the sale to 57.
    EXPECT_EQ(change.change(history, 0, QStringLiteral("57 or 1=1")),
              SaleClientChange::Outcome::ClientNotFound);
    // Client 57 does exist here, so this refusal can come only from the entry's payee being 12.
    EXPECT_EQ(change.change(history, 12, QStringLiteral("57")),
              SaleClientChange::Outcome::NotASaleWithoutClient);
    EXPECT_EQ(clients(), untouched);
    // A refused change must leave no trace in the audit trail either.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);

    // The blank before 57 is accepted. This is an ASSERT because the checks below have no meaning
    // if the change did not happen.
    ASSERT_EQ(change.change(history, 0, QStringLiteral(" 57")), SaleClientChange::Outcome::Changed);
    // Both payment rows of the sale and its SV movement now carry 57. The SB movement keeps 21,
    // and so does the movement of the other sale.
    EXPECT_EQ(clients(), (QStringList{"001-000042 57", "001-000042 57", "001-000043 0",
                                      "001-000042 SB 21", "001-000042 SV 57", "001-000043 SV 21"}));
    QSqlQuery a = run(QStringLiteral("SELECT `data`, hora, operador, rotina, operacao, "
                                     "historico, favorecido, valor, obs FROM rastro"));
    ASSERT_TRUE(a.next());
    // The audit row bears the day of the change, d5, and not the day of the sale, d4.
    EXPECT_EQ(a.value(0).toDate(), d5);
    EXPECT_EQ(a.value(1).toString(), QStringLiteral("14:07:09"));
    EXPECT_EQ(a.value(2).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(a.value(3).toString(), QStringLiteral("CHECKOUT"));
    EXPECT_EQ(a.value(4).toString(), QStringLiteral("A"));
    EXPECT_EQ(a.value(5).toString(), QStringLiteral("VENDA: 001-000042"));
    // The payee column holds the new client, while the old one survives only in the note's text,
    // "Anterior: 0".
    EXPECT_EQ(a.value(6).toInt(), 57);
    EXPECT_DOUBLE_EQ(a.value(7).toDouble(), 0.0);
    EXPECT_EQ(a.value(8).toString(), QStringLiteral("Alteração do Favorecido Anterior: 0"));
    // A single audit row for the whole change, although it updated two sale rows and one movement.
    EXPECT_FALSE(a.next());
}

// Sale V9, closed in two kinds without a client (cash, and a card whose
// part its operator 9017 owes), and sale V8, closed in one: the client the
// manager names is each sale's buyer for every reader, each part keeps who
// owes it, and the next start, which reads the sales whose closing is in
// the audit trail since the last start, keeps it and the exits.
TEST(SaleClientChangeKept, TheBuyerNamedIsEverySalesReadersAndTheNextStartKeepsIt) {
    // This test stands outside the fixture, so it sets up the session itself and clears it at the
    // end.
    session().reset();
    session().logIn(QStringLiteral("ANA"));
    // A database of its own, since the schema script is loaded into it a second time below.
    TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (57, 'F', 'MARIA')"));
    // V9 starts with 0 in comprador and V8 with a null. In V9 the card row already has 9017 as its
    // cliente, which the change must not overwrite.
    c.run(QStringLiteral("INSERT INTO venda (vendaI, cliente, comprador, vendedor, fechada, "
                         "formapagto, total, `data`) VALUES ('V9', 0, 0, 1, 'S', 'AV', 30, "
                         "CURDATE()), ('V9', 9017, 0, 1, 'S', 'CC', 20, CURDATE()), ('V8', 0, "
                         "NULL, 1, 'S', 'AV', 15, CURDATE())"));
    // Both movements start with payee 0 and must end with the named client, also after the reload.
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, "
                         "qtd) VALUES ('V9', 0, 101, CURDATE(), 'SV', 1), ('V8', 0, 101, "
                         "CURDATE(), 'SV', 1)"));
    // Dated today by the server, like the sales, so that these closings fall within what the next
    // start reads.
    c.run(QStringLiteral(
        "INSERT INTO rastro (`data`, hora, operador, rotina, operacao, historico, favorecido, "
        "valor) VALUES (CURDATE(), '10:00:00', 'ANA', 'CHECKOUT', 'I', 'FINAL VENDA - V9 - PAGTO "
        "EM VF - DESCONTO (%): ', 0, 50), (CURDATE(), '10:05:00', 'ANA', 'CHECKOUT', 'I', 'FINAL "
        "VENDA - V8 - PAGTO EM AV - DESCONTO (%): ', 0, 15)"));
    {
        // Scoped so that the data module is gone before the checks. They read through the separate
        // connection and so see what is stored.
        Tdm dm(scratch.settings());
        // The whole history is passed, including the text after the number: "FINAL VENDA - V9 -
        // PAGTO..." has to yield V9, cut at the blank.
        for (const char* sale : {"FINAL VENDA - V9 - PAGTO EM VF - DESCONTO (%): ",
                                 "FINAL VENDA - V8 - PAGTO EM AV - DESCONTO (%): "})
            ASSERT_EQ(
                SaleClientChange(dm).change(QString::fromLatin1(sale), 0, QStringLiteral("57")),
                SaleClientChange::Outcome::Changed);
    }
    // Gives the sale rows, the movements and the buyer that SaleBuyer finds for each sale. The
    // dash for a null is needed because CONCAT_WS leaves nulls out, which would hide the column. A
    // buyer not found would show as -1.
    const auto sales = [&] {
        return QStringList{
            c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', vendaI, formapagto, "
                                    "cliente, IFNULL(comprador, '-')) ORDER BY vendaI, "
                                    "formapagto) FROM venda"))
                .toString(),
            c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(documento, ':', favorecido) ORDER "
                                    "BY documento) FROM movestoque"))
                .toString(),
            QString::number(SaleBuyer::of(c, QStringLiteral("V9")).value_or(-1)),
            QString::number(SaleBuyer::of(c, QStringLiteral("V8")).value_or(-1))};
    };
    // V8, closed in one kind, takes 57 as its cliente and keeps its null comprador. V9, closed in
    // two, keeps 0 and 9017 as cliente and has 57 as comprador in both rows. SaleBuyer still
    // answers 57 for both sales.
    const QStringList named{QStringLiteral("V8:AV:57:-,V9:AV:0:57,V9:CC:9017:57"),
                            QStringLiteral("V8:57,V9:57"), QStringLiteral("57"),
                            QStringLiteral("57")};
    EXPECT_EQ(sales(), named);
    // Loading the schema script over the filled database plays the part of the next start, whose
    // corrections could otherwise undo the change.
    scratch.load(test::SchemaFile());
    // Closed so that the second reading uses a new server session, as a program started again
    // would.
    c.close();
    EXPECT_EQ(sales(), named) << "the next start keeps the buyer named";
    session().reset();
}

// A movement record whose movement is missing sits among two rows that must be passed over. The
// repair then runs again to prove that its own output is enough to stop a second copy.
TEST_F(AuditBrowserTest, RepairRecreatesTheMissingSaleMovementOnce) {
    const QString note = QStringLiteral("1 - OTICA TESTE - 005-000563");
    audit(d4, QStringLiteral("BETO"), QStringLiteral("MOV. ESTOQUE"), 'I',
          QStringLiteral("SV - QTD: 2"), 101, 0, note);
    // Skipped because its routine is VENDA. It names the same sale, which must not be enough to
    // make it a movement.
    audit(d4, QStringLiteral("BETO"), QStringLiteral("VENDA"), 'C',
          QStringLiteral("CANCELAMENTO DA VENDA - 005-000563"), 0);
    // Names the same product and note, but its routine is ESTOQUE, so it is skipped as well.
    audit(d4, QStringLiteral("BETO"), QStringLiteral("ESTOQUE"), 'A',
          QStringLiteral("Estoque Anterior: 10 - Venda: 1 - Estoque Atual: 9"), 101, 0, note);

    const AuditMovementRepair::Outcome first =
        repair(QStringLiteral("04/03/2025"), QStringLiteral("04/03/2025"));
    EXPECT_EQ(first.repaired, 1);
    EXPECT_EQ(first.skipped, 2);
    EXPECT_EQ(first.failed, 0);
    EXPECT_EQ(AuditMovementRepair::message(first),
              QStringLiteral("Movimentos recriados: 1 - Ignorados: 2 - Com erro: 0"));

    // The document comes from the audit row's day, 4 March 2025 giving 040325, and not from the
    // 005-000563 in the note. An SV movement gets tipo S and payee 2. Unit and price come from the
    // product, so the total is 2 x 6.5 = 13.
    QSqlQuery m = run(QStringLiteral("SELECT tipo, TipoMov, documento, `data`, favorecido, "
                                     "produto, und, qtd, VlrUnit, VlrTotal, `local` FROM "
                                     "movestoque"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("S"));
    EXPECT_EQ(m.value(1).toString(), QStringLiteral("SV"));
    EXPECT_EQ(m.value(2).toString(), QStringLiteral("040325"));
    EXPECT_EQ(m.value(3).toDate(), d4);
    EXPECT_EQ(m.value(4).toInt(), 2);
    EXPECT_EQ(m.value(5).toInt(), 101);
    EXPECT_EQ(m.value(6).toString(), QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(m.value(7).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(m.value(8).toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(m.value(9).toDouble(), 13.0);
    EXPECT_EQ(m.value(10).toString(), QStringLiteral("1"));
    EXPECT_FALSE(m.next());
    // The stock stays at 9: the repair writes the movement but does not take its quantity off the
    // product.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT estoque FROM produtos")).toDouble(), 9.0);
    // Selecting on d5 separates the repair's row, dated by the stopped clock, from the three
    // seeded on d4.
    QSqlQuery a = run(QStringLiteral("SELECT `data`, rotina, operacao, historico, favorecido, obs "
                                     "FROM rastro WHERE `data` = ?"),
                      {d5});
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(1).toString(), QStringLiteral("MOV. ESTOQUE"));
    EXPECT_EQ(a.value(2).toString(), QStringLiteral("I"));
    EXPECT_EQ(a.value(3).toString(), QStringLiteral("SV - QTD: 2"));
    EXPECT_EQ(a.value(4).toInt(), 101);
    // The new note names document 040325. A later pass that meets this row can so find the
    // movement it stands for.
    EXPECT_EQ(a.value(5).toString(), QStringLiteral("1 - OTICA TESTE - 040325"));
    EXPECT_FALSE(a.next());

    // Again over the same days, and over a period that takes in the repair's
    // own audit row of today: nothing more.
    for (const char* to : {"04/03/2025", "05/03/2025"}) {
        // In the second pass the period also lists the audit row of the 5th. Product 101 has no
        // movement on that day, but the row's note names document 040325, which does exist, so
        // nothing is written.
        SCOPED_TRACE(to);
        const AuditMovementRepair::Outcome again =
            repair(QStringLiteral("04/03/2025"), QString::fromLatin1(to));
        EXPECT_EQ(again.repaired, 0);
        EXPECT_EQ(again.failed, 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toInt(), 1);
        // The three seeded rows and the one from the first repair: a pass that writes no movement
        // writes no audit row.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 4);
    }
}

// Sets the limit between a row that is passed over and one that counts as an error. A row not
// recognised as a movement record is skipped, while one that is recognised but has an unusable
// quantity or product fails.
TEST_F(AuditBrowserTest, RepairReadsOnlyMovementRecords) {
    // Product 102 costs 10, so 1,5 of it gives a total of 15.
    run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, undint, compra) VALUES "
                       "(102, 'LENTE', 'S', 'PC', 10)"));
    struct Case {
        const char* rotina;
        const char* historico;
        QVariant produto;
        // The expected outcome as text, so that a mismatch prints a word and not a set of counts.
        const char* outcome; // "repaired", "skipped" or "failed"
    };
    // Two forms are accepted: "type - ... QTD: n" and "type name - n". A name may itself contain "
    // - ", so in the second form the quantity follows the last one.
    const Case cases[] = {
        {"MOV. ESTOQUE", "EC - NF 123 - QTD: 1,5", 102, "repaired"},
        {"MOV. ESTOQUE", "XX - QTD: 1", 101, "skipped"},     // no movement type
        {"MOV. ESTOQUE", "SV-QTD: 1", 101, "skipped"},       // not "type - "
        {"MOV. ESTOQUE", "SV - 2 UNIDADES", 101, "skipped"}, // no quantity mark
        {"ESTOQUE", "SV - QTD: 1", 101, "skipped"},
        {"MOV. ESTOQUE", "SV - QTD: abc", 101, "failed"},
        {"MOV. ESTOQUE", "SV - QTD: 0", 101, "failed"},
        {"MOV. ESTOQUE", "SV - QTD: 1", 999, "failed"}, // no such product
        {"MOV. ESTOQUE", "SV - QTD: 1", QVariant(QMetaType::fromType<int>()), "failed"},
        // The stock window's form: type, blank, product name, " - " quantity.
        {"MOV. ESTOQUE", "EC LENTE - 3", 102, "repaired"},
        {"MOV. ESTOQUE", "SA LENTE - AR - 2,5", 102, "repaired"}, // after the last " - "
        {"MOV. ESTOQUE", "EC LENTE", 102, "skipped"},
        {"MOV. ESTOQUE", "EC LENTE - X", 102, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.historico);
        run(QStringLiteral("DELETE FROM rastro"));
        // A movement left by an earlier case would make a later one of the same product, type and
        // day count as already there.
        run(QStringLiteral("DELETE FROM movestoque"));
        audit(d3, QStringLiteral("BETO"), QString::fromLatin1(c.rotina), 'I',
              QString::fromLatin1(c.historico), c.produto);
        const AuditMovementRepair::Outcome o =
            repair(QStringLiteral("03/03/2025"), QStringLiteral("03/03/2025"));
        const QString got = o.repaired ? QStringLiteral("repaired")
                            : o.failed ? QStringLiteral("failed")
                                       : QStringLiteral("skipped");
        EXPECT_EQ(got, QString::fromLatin1(c.outcome));
        // Each row is counted exactly once, which also makes the order of the tests in the
        // expression above irrelevant.
        EXPECT_EQ(o.repaired + o.skipped + o.failed, 1);
        // A movement exists exactly when the row was counted as repaired, so failed and skipped
        // rows have written nothing.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toInt(), o.repaired);
    }
    // An entry: payee 1, the quantity after its mark.
    run(QStringLiteral("DELETE FROM rastro"));
    // Only the audit trail is cleared before this. The last case of the loop fails and writes
    // nothing, so movestoque is still empty. A case that writes, placed at the end of that table,
    // would need a second delete here.
    audit(d3, QStringLiteral("BETO"), QStringLiteral("MOV. ESTOQUE"), 'I',
          QStringLiteral("EC - NF 123 - QTD: 1,5"), 102);
    repair(QStringLiteral("03/03/2025"), QStringLiteral("03/03/2025"));
    QSqlQuery m = run(QStringLiteral("SELECT tipo, favorecido, qtd, VlrTotal FROM movestoque"));
    ASSERT_TRUE(m.next());
    // EC is an entry, hence tipo E and payee 1. The comma in "1,5" is the decimal mark, and 1.5 x
    // 10 gives 15.
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("E"));
    EXPECT_EQ(m.value(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(m.value(2).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(m.value(3).toDouble(), 15.0);

    // The stock window's form names the quantity after the name.
    run(QStringLiteral("DELETE FROM rastro"));
    // The entry written just above must go, or the query below could return it as its first row.
    run(QStringLiteral("DELETE FROM movestoque"));
    // The product name here is "LENTE - AR". Splitting at the first " - " would try to read "AR -
    // 2,5" as a quantity.
    audit(d3, QStringLiteral("BETO"), QStringLiteral("MOV. ESTOQUE"), 'I',
          QStringLiteral("SA LENTE - AR - 2,5"), 102);
    repair(QStringLiteral("03/03/2025"), QStringLiteral("03/03/2025"));
    m = run(QStringLiteral("SELECT TipoMov, favorecido, qtd FROM movestoque"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("SA"));
    // Payee 2 for an exit, as with SV, where the entry above had 1.
    EXPECT_EQ(m.value(1).toInt(), 2);
    EXPECT_DOUBLE_EQ(m.value(2).toDouble(), 2.5);
}

// (The tables have no key: a scan reads their rows in the order written.)
//
// Rows in their order: a row finds the movement an earlier row of the walk
// wrote (same product and day, or the document its note names) as it finds
// one already on the server, where letter case in the document does not
// count.
TEST_F(AuditBrowserTest, RepairSeesTheMovementsWrittenEarlierInTheWalk) {
    run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, undint, compra) VALUES "
                       "(102, 'LENTE', 'S', 'PC', 10), (103, 'ESTOJO', 'S', 'UN', 2)"));
    // Neither row sets und, while the ones the repair writes take a unit from the product. The
    // query further down relies on this to tell them apart.
    run(QStringLiteral("INSERT INTO movestoque (`data`, TipoMov, tipo, produto, qtd, documento) "
                       "VALUES ('2025-03-03', 'EC', 'E', 102, 1, 'X1'), "
                       "('2025-02-20', 'SV', 'S', 103, 1, 'AB12')"));
    // Builds entries directly, without the filter, so the test alone decides the order of the
    // walk.
    const auto entry = [](const QDate& d, const char* rotina, const char* historico,
                          const QVariant& produto, const char* obs = "") {
        return AuditMovementRepair::Entry{d, QString::fromLatin1(rotina),
                                          QString::fromLatin1(historico), produto,
                                          QString::fromLatin1(obs)};
    };
    // The match takes in type and product as well as day or document. The fourth row names 030325,
    // written by the first, yet is written since EA is not SV. The fifth names it too and is
    // written since its product is 102. The sixth finds 040325, the document the fourth has just
    // received. The last is written because the two rows before it wrote nothing.
    const std::vector<AuditMovementRepair::Entry> rows = {
        entry(d3, "MOV. ESTOQUE", "SV - QTD: 2", 101, "1 - OTICA - 005-000563"), // written
        entry(d3, "MOV. ESTOQUE", "SV - QTD: 5", 101),                       // same product and day
        entry(d3, "MOV. ESTOQUE", "EC - NF 9 - QTD: 1,5", 102),              // one on the server
        entry(d4, "MOV. ESTOQUE", "EA - QTD: 3", 101, "1 - OTICA - 030325"), // another type
        entry(d4, "MOV. ESTOQUE", "SV - QTD: 1", 102, "1 - OTICA - 030325"), // written
        entry(d5, "MOV. ESTOQUE", "EA - QTD: 4", 101, "1 - OTICA - 040325"), // the 4th's document
        entry(d5, "MOV. ESTOQUE", "SV - QTD: 1", 999),                       // no such product
        entry(d5, "MOV. ESTOQUE", "EC LENTE - 2", 102),                      // written
        entry(d4, "MOV. ESTOQUE", "SV - QTD: 1", 103, "1 - OTICA - ab12"),   // on the server
        entry(d4, "ESTOQUE", "SV - QTD: 1", 103),                            // no movement record
        entry(d4, "MOV. ESTOQUE", "SV - QTD: 6", 103),                       // written
    };
    const AuditMovementRepair::Outcome o = AuditMovementRepair(*db).run(rows);
    // Rows 1, 4, 5, 8 and 11 are written, rows 2, 3, 6, 9 and 10 are passed over, and row 7 fails
    // for its product.
    EXPECT_EQ(AuditMovementRepair::message(o),
              QStringLiteral("Movimentos recriados: 5 - Ignorados: 5 - Com erro: 1"));
    QStringList written;
    // The condition on und leaves out the two movements inserted by the test itself.
    QSqlQuery m = run(QStringLiteral("SELECT produto, `data`, TipoMov, tipo, qtd, documento, "
                                     "favorecido FROM movestoque WHERE und IS NOT NULL"));
    while (m.next())
        written << QStringLiteral("%1 %2 %3%4 %5 %6 %7")
                       .arg(m.value(0).toInt())
                       .arg(m.value(1).toDate().toString(Qt::ISODate), m.value(2).toString(),
                            m.value(3).toString())
                       .arg(m.value(4).toDouble())
                       .arg(m.value(5).toString())
                       .arg(m.value(6).toInt());
    // Each text is product, day, TipoMov joined to tipo, quantity, document and payee, so "SVS 2
    // 030325 2" is type SV, tipo S, quantity 2, document 030325, payee 2.
    EXPECT_EQ(written,
              (QStringList{"101 2025-03-03 SVS 2 030325 2", "101 2025-03-04 EAE 3 040325 1",
                           "102 2025-03-04 SVS 1 040325 2", "102 2025-03-05 ECE 2 050325 1",
                           "103 2025-03-04 SVS 6 040325 2"}));
    // The audit rows follow the order of the walk. The entry read as "EC LENTE - 2" is recorded as
    // "EC - QTD: 2", so the repair writes one form whichever it read.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(historico SEPARATOR '|') "
                                    "FROM rastro"))
                  .toString(),
              QStringLiteral("SV - QTD: 2|EA - QTD: 3|SV - QTD: 1|EC - QTD: 2|SV - QTD: 6"));
}

// A walk over more rows than the repair sends together, with rows of one
// product and day on both sides of each boundary: the movements and audit
// rows, compared through a digest of every column in the order written, are
// those the repair wrote when it went one row at a time, a transaction each.
TEST_F(AuditBrowserTest, RepairOfManyRowsWritesWhatTheRowByRowWalkWrote) {
    // A price with cents, 2.25, puts totals with decimals into the digest.
    run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, undint, compra) VALUES "
                       "(102, 'LENTE', 'S', 'PC', 10), (103, 'ESTOJO', 'S', 'UN', 2.25)"));
    std::vector<AuditMovementRepair::Entry> rows;
    // Row 11, for example, falls on 2 January 2024, has type SV, quantity 1 + 3 = 4 and product
    // 103, and its note names 010124, the document of 1 January.
    for (int i = 0; i < 1234; ++i) {
        const QString type = i % 5 == 0 ? QStringLiteral("EC") : QStringLiteral("SV");
        // Every fiftieth row from 7 up to 1207 has quantity 0, which makes 25 rows that must fail.
        const QString qtd = i % 50 == 7 ? QStringLiteral("0") : QString::number(1 + i % 4);
        // Seven rows share a day and only three products, so repeats of a product within a day are
        // bound to occur.
        const QDate day = QDate(2024, 1, 1).addDays(i / 7);
        // Some notes name the document of the day before.
        const QString note =
            i % 11 == 0 ? day.addDays(-1).toString(QStringLiteral("ddMMyy")) : QString::number(i);
        rows.push_back({day, QStringLiteral("MOV. ESTOQUE"),
                        type + QStringLiteral(" - QTD: ") + qtd, 101 + i % 3,
                        QStringLiteral("1 - OTICA - ") + note});
    }
    const AuditMovementRepair::Outcome o = AuditMovementRepair(*db).run(rows);
    // The three counts add up to 1234, so no row is lost or counted twice where one group of rows
    // ends and the next begins.
    EXPECT_EQ(o.repaired, 529);
    EXPECT_EQ(o.skipped, 680);
    EXPECT_EQ(o.failed, 25);
    // Joins the columns with a slash and the rows with a semicolon before hashing, so a changed
    // value, a missing row or a different order gives another digest. It can't say which row
    // differs.
    const auto digest = [this](const char* columns, const char* table) {
        return scalar(QStringLiteral("SELECT MD5(GROUP_CONCAT(CONCAT_WS('/', %1) SEPARATOR "
                                     "';')) FROM %2")
                          .arg(QLatin1String(columns), QLatin1String(table)))
            .toString()
            .toStdString();
    };
    EXPECT_EQ(digest("produto, `data`, TipoMov, tipo, und, qtd, VlrUnit, VlrTotal, documento, "
                     "favorecido, `local`",
                     "movestoque"),
              "40220ee41de04450486ea6c0ccd531dc");
    // The hour and day are part of this digest, which works only because the fixture stops the
    // clock.
    EXPECT_EQ(digest("`data`, hora, operador, rotina, operacao, historico, favorecido, valor, obs",
                     "rastro"),
              "69cf39629a4cc673196f33e867a7a54f");
}

// A row the server refuses fails alone: the other rows sent with it are
// written all the same, and the refused one leaves no audit row.
TEST_F(AuditBrowserTest, ARefusedRowFailsAloneAndTheOthersAreWritten) {
    // Makes the server itself refuse movements of 4 March, an error that checks on the entry's own
    // text and product can't foresee.
    run(QStringLiteral("CREATE TRIGGER refuse_movement_d4 BEFORE INSERT ON movestoque FOR EACH "
                       "ROW BEGIN IF NEW.`data` = '2025-03-04' THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'recusado'; END IF; END"));
    std::vector<AuditMovementRepair::Entry> rows;
    // The two rows of 4 March are alike. The second must not be passed over as a repeat of the
    // first, since the first was never written.
    for (const QDate& d : {d3, d4, d4, d5})
        rows.push_back({d, QStringLiteral("MOV. ESTOQUE"), QStringLiteral("SV - QTD: 1"), 101, {}});
    const AuditMovementRepair::Outcome o = AuditMovementRepair(*db).run(rows);
    // Dropped before the checks, because the database is shared and other tests write movements on
    // this same day.
    run(QStringLiteral("DROP TRIGGER refuse_movement_d4"));
    // Both rows of the 4th count as errors and none as passed over, which shows that a refused row
    // is not remembered as written.
    EXPECT_EQ(AuditMovementRepair::message(o),
              QStringLiteral("Movimentos recriados: 2 - Ignorados: 0 - Com erro: 2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(`data`) FROM movestoque")).toString(),
              QStringLiteral("2025-03-03,2025-03-05"));
    // The entries had empty notes, so these are built by the repair from the trade name and each
    // row's own day.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(obs) FROM rastro")).toString(),
              QStringLiteral("1 - OTICA TESTE - 030325,1 - OTICA TESTE - 050325"));
}

} // namespace
