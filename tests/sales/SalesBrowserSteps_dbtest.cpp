// The sales browser's steps against the private server: the filtered list
// and the movements of a sale, the grouped bank-slip title and the NFC-e
// text list.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/Clock.h"
#include "receivables/ReceivableEntry.h"
#include "sales/GroupedBankSlip.h"
#include "sales/NfceTextList.h"
#include "sales/SalesBrowserQuery.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TwoCounters.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <utility>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Runs the sales browser's list, movement, grouping and text-file code on a real database and
// checks the rows, messages and files that result. The base fixture's SetUp fixes the clock, logs
// an operator in, empties the tables and writes six sales; the derived fixtures call it first and
// then add titles or protocols on top of those sales. The helpers run and scalar use the same
// connection as the list queries, so a test can both see what was written and count the reads. The
// tests share no rows, but they do share a schema and the process-wide clock, session and data
// folder, which TearDown puts back.
class SalesBrowserStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed moment decides the number of a grouped slip: 5 March 2025 at 14:07:09 becomes
        // "050325 140709", day, month and year and then the time. Changing it breaks the expected
        // numbers, the issue date and the audit texts below.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
        session().reset();
        // The audit rows checked later carry this operator's name in their last column, so the
        // login has to come before any step that writes to rastro.
        session().logIn(QStringLiteral("ANA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        for (const char* t : {"venda", "movestoque", "docreceber", "clientes", "produtos", "rastro",
                              "documento_gerado", "docreceber_agrupado"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // This is an UPDATE, not an INSERT, so parametros must already hold a row. The account set
        // here comes back as localcob of the grouped title.
        run(QStringLiteral("UPDATE parametros SET contabanco = 'BB01'"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES "
                           "(10, 'F', 'MARIA'), (11, 'F', 'JOSE')"));
        // The sales differ in what should keep them off the list: 563, 564 and 565 are closed
        // ('S'), 566 is 'N', 567 is 'C' and the last has no number. 565 is dated a day earlier, so
        // it separates the period filters and also shows the order by date.
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, fechada, "
            "data, local, protocolo_nfce) VALUES "
            "('005-000563', 'FD', 10, 100, 0, 100, 'S', '2025-03-05', '1', NULL), "
            "('005-000564', 'FD', 10, 70, 0, 70, 'S', '2025-03-05', '1', NULL), "
            "('005-000565', 'AV', 11, 30, 0, 30, 'S', '2025-03-04', '1', NULL), "
            "('005-000566', 'AV', 10, 99, 0, 99, 'N', '2025-03-05', '1', NULL), "
            "('005-000567', 'CC', 10, 99, 0, 99, 'C', '2025-03-05', '1', NULL), "
            "('', 'AV', 10, 0, 0, 0, 'N', '2025-03-05', '1', NULL)"));
    }
    void TearDown() override {
        Clock::reset();
        session().reset();
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    // Shorthand for a statement whose answer is one value, such as a count. Values for the
    // placeholders go in v, in the order of the question marks.
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    // Reads the server ran for this session, prepared or not (the look
    // itself is none).
    long long statementsRun() {
        // SESSION limits the counter to this connection, so the statement to be measured has to
        // run on db->ZConnection1 too. Com_select does not count the SHOW itself, so two looks
        // with one SELECT between them differ by exactly 1. A missing row gives -1.
        QSqlQuery q = run(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select'"));
        return q.next() ? q.value(1).toLongLong() : -1;
    }
    // Walks the query from its first row to the end and leaves the cursor there, so a caller that
    // wants to read the rows again must call first() before it does.
    static QStringList numbers(Query& q) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("vendaI")).asString();
        return out;
    }
    std::unique_ptr<Tdm> db;
};

TEST_F(SalesBrowserStepsTest, ListFiltersCombine) {
    using F = SalesBrowserQuery::Filter;
    const QDate day(2025, 3, 5), before(2025, 3, 4);
    struct Case {
        const char* name;
        F filter;
        QStringList expected;
    };
    // Each filter lists number, payment kind, start, end and client, and an empty member does not
    // restrict. With no filter at all 565 comes first, being of 4 March, and the two sales of 5
    // March follow. The conditions add up: 564 with a period of 4 March only finds nothing,
    // although the number exists.
    const Case cases[] = {
        {"the day, closed only",
         F{{}, {}, day, day, {}},
         {QStringLiteral("005-000563"), QStringLiteral("005-000564")}},
        {"no period: every closed sale by date",
         F{},
         {QStringLiteral("005-000565"), QStringLiteral("005-000563"),
          QStringLiteral("005-000564")}},
        {"a number alone",
         F{QStringLiteral("005-000564"), {}, {}, {}, {}},
         {QStringLiteral("005-000564")}},
        {"a number outside the period",
         F{QStringLiteral("005-000564"), {}, before, before, {}},
         {}},
        {"a kind", F{{}, QStringLiteral("AV"), before, day, {}}, {QStringLiteral("005-000565")}},
        {"a client", F{{}, {}, before, day, 11}, {QStringLiteral("005-000565")}},
        {"a number of another client", F{QStringLiteral("005-000563"), {}, {}, {}, 11}, {}},
        {"a number typed as SQL", F{QStringLiteral("x' or '1'='1"), {}, {}, {}, {}}, {}},
    };
    Query list(db->ZConnection1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Inside the loop this name hides the date called before, which was already used to build
        // the cases.
        const long long before = statementsRun();
        // The same Query object is opened again for each case, so rows or parameters left over
        // from the previous filter would show up as a wrong list here.
        const double total = SalesBrowserQuery::openList(list, c.filter);
        EXPECT_EQ(statementsRun() - before, 1) << "the total comes with the list";
        EXPECT_EQ(numbers(list), c.expected);
        double listed = 0;
        // numbers() has left the cursor at the end, hence the new first(). For the cases that list
        // nothing both sums are 0, so the comparison also covers the total of an empty list.
        for (list.first(); !list.eof(); list.next())
            listed += list.fieldByName(QStringLiteral("total")).asFloat();
        EXPECT_DOUBLE_EQ(total, listed) << "the sum of what is listed";
    }
    // The list also brings in text from other tables: the client's name for code 10 and the
    // description of kind FD. displayText gives the amount as the grid shows it, with a decimal
    // comma, while asFloat above gives the bare number.
    SalesBrowserQuery::openList(list, F{QStringLiteral("005-000563"), {}, {}, {}, {}});
    EXPECT_EQ(list.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("MARIA"));
    EXPECT_EQ(list.fieldByName(QStringLiteral("Descricao")).asString(), QStringLiteral("FATURADO"));
    EXPECT_EQ(list.fieldByName(QStringLiteral("total")).displayText(), QStringLiteral("100,00"));
}

TEST_F(SalesBrowserStepsTest, MovementsOfOneSaleAndTheirTotal) {
    run(QStringLiteral("INSERT INTO produtos (codigo, nome, ncm) VALUES (101, 'ARMACAO', "
                       "'90031100'), (102, 'LENTE', '90015000')"));
    // The first three rows belong to the sale and add up to 30.3 + 0.1 + 0.2 = 30.6, whatever
    // their TipoMov or favorecido. The fourth belongs to 005-0005631, which merely begins with the
    // same digits; a prefix match would raise the total to 80.6 and the count to 4.
    run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, VlrUnit, "
        "VlrTotal) VALUES "
        "('005-000563', 10, 101, '2025-03-05', 'SV', 3, 10.1, 30.3), "
        "('005-000563', 21, 102, '2025-03-05', 'SB', 1, 0.1, 0.1), "
        "('005-000563', 10, 102, '2025-03-05', 'SV', 2, 0.1, 0.2), "
        "('005-0005631', 10, 101, '2025-03-05', 'SV', 1, 50, 50)"));
    Query movements(db->ZConnection1);
    EXPECT_DOUBLE_EQ(SalesBrowserQuery::openMovements(movements, QStringLiteral("005-000563")),
                     30.6);
    EXPECT_EQ(movements.recordCount(), 3);
    // The name is read without a call to first(), so openMovements must leave the cursor on the
    // first row, with the product's name joined in.
    EXPECT_EQ(movements.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("ARMACAO"));
    // Opening the same query for a sale without movements must give 0.0, not a null or the
    // previous total, and must also clear the three rows it held.
    EXPECT_DOUBLE_EQ(SalesBrowserQuery::openMovements(movements, QStringLiteral("005-000999")),
                     0.0);
    EXPECT_EQ(movements.recordCount(), 0);
}

TEST_F(SalesBrowserStepsTest, NumberlessRowsGoAndKindsAndClientsAreRead) {
    // SetUp writes six sales and one of them has an empty number, so five must be left. The open
    // and cancelled ones stay, since the number alone decides.
    SalesBrowserQuery::dropNumberless(db->ZConnection1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE vendaI = ''")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).toInt(), 5);
    // The kinds are offered as code and description joined by " - ", not as the bare code that
    // venda.formapagto stores.
    EXPECT_TRUE(SalesBrowserQuery::paymentKinds(db->ZConnection1)
                    .contains(QStringLiteral("FD - FATURADO")));
    EXPECT_EQ(SalesBrowserQuery::clientName(db->ZConnection1, 11), QStringLiteral("JOSE"));
    // No client 12 was inserted. The answer is an empty optional, which a caller can tell apart
    // from a client whose name is blank.
    EXPECT_FALSE(SalesBrowserQuery::clientName(db->ZConnection1, 12).has_value());
}

// Adds receivable titles to the sales of the base fixture, so that a grouping has something to
// replace. Of the six titles two qualify for client 10, the 50 of sale 563 and the 70 of 564-1,
// and they make the 120 that the tests expect.
class GroupedBankSlipTest : public SalesBrowserStepsTest {
protected:
    void SetUp() override {
        // The base SetUp must run first: it empties docreceber, and would delete the titles
        // inserted below if it came after them.
        SalesBrowserStepsTest::SetUp();
        // Two open titles of the listed sales, one settled; titles that only
        // look alike: another client's, the six digits alone, a longer number.
        run(QStringLiteral(
            "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, pgto) "
            "VALUES "
            "(10, 'FD', '005-000563', '2025-03-05', '2025-04-04', 50, 50, NULL), "
            "(10, 'FD', '005-000564-1', '2025-03-05', '2025-04-04', 70, 70, NULL), "
            "(10, 'FD', '005-000564-2', '2025-03-05', '2025-05-04', 30, 30, '2025-03-05'), "
            "(11, 'FD', '005-000563', '2025-03-05', '2025-04-04', 5, 5, NULL), "
            "(10, 'FD', '000563', '2025-03-05', '2025-04-04', 6, 6, NULL), "
            "(10, 'FD', '005-0005631', '2025-03-05', '2025-04-04', 7, 7, NULL)"));
    }
    // The client is passed as text, as it would be typed, so that the refusal tests can hand in
    // something that is not a number. Each sale carries its number, client and total; the totals
    // of 100 and 70 differ on purpose from the open titles of 50 and 70.
    GroupedBankSlip::Request request(const QString& cliente) {
        return {cliente,
                QDate(2025, 4, 10),
                {{QStringLiteral("005-000563"), 10, 100}, {QStringLiteral("005-000564"), 10, 70}}};
    }
    int titles() { return scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber")).toInt(); }
};

TEST_F(GroupedBankSlipTest, OneTitleForTheOpenTitlesOfTheListedSales) {
    const GroupedBankSlip::Result r = GroupedBankSlip(*db).run(request(QStringLiteral("10")));
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.groupNumber, QStringLiteral("050325 140709"));
    // The amount is the sum of the open titles, 50 + 70, not of the sale totals, which would give
    // 170. The settled 30 of 005-000564-2 stays out because it has a payment date.
    EXPECT_DOUBLE_EQ(r.amount, 120.0);

    // The new title is found by the group number in doc. It is issued on the clock's day, falls
    // due on the date in the request and takes its localcob from parametros. The obs text puts the
    // separator after each sale, the last one included.
    QSqlQuery t = run(QStringLiteral("SELECT cliente, tipo, emissao, vencto, valor, liquido, "
                                     "localcob, obs FROM docreceber WHERE doc = ?"),
                      {r.groupNumber});
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.value(0).toInt(), 10);
    EXPECT_EQ(t.value(1).toString(), QStringLiteral("BB"));
    EXPECT_EQ(t.value(2).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(t.value(3).toDate(), QDate(2025, 4, 10));
    EXPECT_DOUBLE_EQ(t.value(4).toDouble(), 120.0);
    EXPECT_DOUBLE_EQ(t.value(5).toDouble(), 120.0);
    EXPECT_EQ(t.value(6).toString(), QStringLiteral("BB01"));
    EXPECT_EQ(t.value(7).toString(), QStringLiteral("Vendas: 005-000563 | 005-000564 | "));
    EXPECT_FALSE(t.next());

    // Ordering by valor gives the survivors a fixed order of 5, 6, 7 and 30. They show the match
    // from each side: another client, the digits without their prefix, a longer number, and an
    // instalment of a listed sale that is already paid.
    QSqlQuery kept =
        run(QStringLiteral("SELECT cliente, doc FROM docreceber WHERE doc <> ? ORDER BY valor"),
            {r.groupNumber});
    QStringList left;
    while (kept.next())
        left << kept.value(0).toString() + QLatin1Char('/') + kept.value(1).toString();
    EXPECT_EQ(left,
              (QStringList{QStringLiteral("11/005-000563"), QStringLiteral("10/000563"),
                           QStringLiteral("10/005-0005631"), QStringLiteral("10/005-000564-2")}));

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE venda_agrupada = ?"),
                     {r.groupNumber})
                  .toInt(),
              2);
    // Descending operacao puts the 'I' row of the new title before the 'E' rows of the replaced
    // sales, and historico then orders the 'E' rows by sale number.
    QSqlQuery a = run(QStringLiteral("SELECT rotina, operacao, historico, favorecido, valor, "
                                     "operador FROM rastro ORDER BY operacao DESC, historico"));
    QStringList audit;
    while (a.next())
        audit << QStringList{a.value(0).toString(),
                             a.value(1).toString(),
                             a.value(2).toString(),
                             a.value(3).toString(),
                             QString::number(a.value(4).toDouble()),
                             a.value(5).toString()}
                     .join(QLatin1Char('|'));
    // The 'E' rows carry the total of the sale, so 005-000563 shows 100 although the title that
    // went was of 50. The 'I' row carries the 120 of the slip. Its obs-like text ends in a
    // separator, which is why two bars stand before the 10.
    EXPECT_EQ(
        audit,
        (QStringList{QStringLiteral("DOC. RECEBER|I|VENDAS AGRUPADAS: 005-000563 | 005-000564 | "
                                    "|10|120|ANA"),
                     QStringLiteral("DOC. RECEBER|E|VENDA AGRUPADA: 005-000563|10|100|ANA"),
                     QStringLiteral("DOC. RECEBER|E|VENDA AGRUPADA: 005-000564|10|70|ANA")}));
}

// A listed sale with no open title (paid, or grouped elsewhere) brings
// nothing: it is not marked as grouped, the title does not name it, and no
// audit row says its titles went.
TEST_F(GroupedBankSlipTest, AListedSaleWithoutOpenTitlesStaysOutOfTheGroup) {
    GroupedBankSlip::Request req = request(QStringLiteral("10"));
    // SetUp wrote no title for 005-000565. The request as a whole still goes through, because the
    // other two sales have open titles; adding this sale's total of 30 would have made the amount
    // 150.
    req.sales.push_back({QStringLiteral("005-000565"), 11, 30});
    const GroupedBankSlip::Result r = GroupedBankSlip(*db).run(req);
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_DOUBLE_EQ(r.amount, 120.0);
    EXPECT_EQ(test::rowTexts(run(QStringLiteral("SELECT vendaI FROM venda WHERE venda_agrupada = "
                                                "? ORDER BY vendaI"),
                                 {r.groupNumber})),
              (QStringList{QStringLiteral("005-000563"), QStringLiteral("005-000564")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT obs FROM docreceber WHERE doc = ?"), {r.groupNumber})
                  .toString(),
              QStringLiteral("Vendas: 005-000563 | 005-000564 | "));
    EXPECT_EQ(test::rowTexts(run(QStringLiteral("SELECT historico FROM rastro WHERE operacao = "
                                                "'E' ORDER BY historico"))),
              (QStringList{QStringLiteral("VENDA AGRUPADA: 005-000563"),
                           QStringLiteral("VENDA AGRUPADA: 005-000564")}));
}

// "Excluir" of the slip's title in "Contas a Receber" while it is open: the
// clerk is told which sales it held, and each gets back the titles the slip
// took the place of, as they were, so that the client owes again what the
// sales owe; the sales leave the group. A slip an earlier version grouped
// kept nothing: its sales are named, and the clerk told to enter what they
// owe.
TEST_F(GroupedBankSlipTest, DeletingTheSlipsOpenTitleGivesItsSalesTheirTitlesBack) {
    // Folds the titles of client 10 into one string, so that a single comparison covers them all.
    // CONCAT_WS skips nulls, so IFNULL writes '-' for an open title to keep the columns in place.
    // The key cod is left out, so the comparison does not require restored titles to keep their
    // old one.
    const QString titlesOfTheClient = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT_WS('/', tipo, doc, emissao, vencto, valor + 0, liquido + 0, "
        "IFNULL(pgto, '-')) ORDER BY doc) FROM docreceber WHERE cliente = 10");
    const QString before = scalar(titlesOfTheClient).toString();
    const auto slipTitle = [&](const QString& grupo) {
        return scalar(QStringLiteral("SELECT cod FROM docreceber WHERE doc = ?"), {grupo}).toInt();
    };
    // Goes through the same two steps as the screen: load the title, then remove it with the texts
    // that were shown and a reason. The result is the message for the clerk, and the reason turns
    // up again in the obs of the audit rows.
    const auto deleted = [&](int cod) {
        ReceivableEntry entry(*db);
        const std::optional<LoadedTitle> shown = entry.load(cod);
        EXPECT_TRUE(shown.has_value());
        return entry.remove(cod, shown ? shown->title : TitleTexts{},
                            QStringLiteral("BOLETO ERRADO"));
    };

    const GroupedBankSlip::Result r = GroupedBankSlip(*db).run(request(QStringLiteral("10")));
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    // The amounts in the message are those of the titles given back, 50 and 70, not the sale
    // totals of 100 and 70.
    EXPECT_EQ(deleted(slipTitle(r.groupNumber)),
              QStringLiteral("O título excluído era o Boleto Agrupado 050325 140709 das vendas "
                             "005-000563 (R$ 50,00) e 005-000564 (R$ 70,00): as vendas voltaram a "
                             "ter os seus títulos, como antes do boleto."));
    EXPECT_EQ(scalar(titlesOfTheClient).toString(), before);
    // The LIKE patterns are there to take in instalments such as 005-000564-1, but '005-000563%'
    // also matches 005-0005631, so that title is excluded by name. The paid 30 falls out through
    // pgto, which leaves 50 + 70 = 120.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SUM(valor) FROM docreceber WHERE cliente = 10 "
                                           "AND pgto IS NULL AND (doc LIKE '005-000563%' OR doc "
                                           "LIKE '005-000564%') AND doc <> '005-0005631'"))
                         .toDouble(),
                     120.0)
        << "the client owes what the sales owe";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE venda_agrupada IS NOT "
                                    "NULL"))
                  .toInt(),
              0);
    // Once the titles are back in docreceber their kept copies must go, and the audit trail gains
    // an 'I' row per sale with the value of the restored title.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber_agrupado")).toInt(), 0);
    EXPECT_EQ(test::rowTexts(run(QStringLiteral("SELECT operacao, historico, valor + 0, obs FROM "
                                                "rastro WHERE historico LIKE 'VENDA DESAGRUPADA%' "
                                                "ORDER BY historico"))),
              (QStringList{QStringLiteral("I|VENDA DESAGRUPADA: 005-000563 - BOLETO AGRUPADO "
                                          "050325 140709|50|BOLETO ERRADO"),
                           QStringLiteral("I|VENDA DESAGRUPADA: 005-000564 - BOLETO AGRUPADO "
                                          "050325 140709|70|BOLETO ERRADO")}));

    // Grouped again, as an earlier version grouped them: nothing kept.
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 8, 9)));
    // The clock now stands one minute later, so this group is numbered "050325 140809". The
    // grouping is possible again only because the removal above reopened the sales' titles.
    const GroupedBankSlip::Result again = GroupedBankSlip(*db).run(request(QStringLiteral("10")));
    ASSERT_TRUE(again.refusal.isEmpty()) << again.refusal.toStdString();
    // Deleting the kept copies while venda still names the group reproduces the state to be
    // tested. The sales can be named from that mark, but there are no titles to restore or amounts
    // to quote, so the message differs while the slip's title is deleted all the same.
    run(QStringLiteral("DELETE FROM docreceber_agrupado"));
    EXPECT_EQ(deleted(slipTitle(again.groupNumber)),
              QStringLiteral("O título excluído era o Boleto Agrupado 050325 140809 das vendas "
                             "005-000563 e 005-000564, que não guardou os títulos delas: lance de "
                             "novo em \"Contas a Receber\" o que elas devem."));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = ?"), {again.groupNumber})
            .toInt(),
        0);
}

TEST_F(GroupedBankSlipTest, RefusalsChangeNothing) {
    struct Case {
        const char* cliente;
        bool emptyList;
        const char* message;
    };
    // The second client is the digit 1 followed by the letter O, text that must not be read as
    // client 1. 99 is a proper number without a client. The last case has a valid client, so the
    // empty list is what gets it refused.
    const Case cases[] = {
        {"", false, "Cliente não Localizado"},
        {"1O", false, "Cliente não Localizado"},
        {"99", false, "Cliente não Localizado"},
        {"10", true, "Nenhuma Venda Listada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cliente);
        GroupedBankSlip::Request req = request(QString::fromLatin1(c.cliente));
        if (c.emptyList)
            req.sales.clear();
        EXPECT_EQ(GroupedBankSlip(*db).run(req).refusal, QString::fromUtf8(c.message));
        // The three checks cover the tables a grouping writes to. The cases run on the same rows,
        // so anything one of them left behind would also fail the cases after it.
        EXPECT_EQ(titles(), 6);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE venda_agrupada IS NOT NULL"))
                .toInt(),
            0);
    }
}

TEST_F(GroupedBankSlipTest, AFailureKeepsTheTitles) {
    // A `venda` that cannot be updated fails the step after the titles went.
    run(QStringLiteral("CREATE TRIGGER venda_refuse BEFORE UPDATE ON venda FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    // The check is an EXPECT, not an ASSERT, so the test carries on to the DROP below even if
    // nothing is thrown. The trigger belongs to the schema, which SetUp does not rebuild, and left
    // in place it would refuse updates of venda in later tests.
    EXPECT_ANY_THROW(GroupedBankSlip(*db).run(request(QStringLiteral("10"))));
    run(QStringLiteral("DROP TRIGGER venda_refuse"));
    // All six titles are there again, so the deletions made before the failing update were undone
    // with it, and no slip title was left either.
    EXPECT_EQ(titles(), 6);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE tipo = 'BB'")).toInt(),
              0);
}

// Two counters grouping two clients' sales at once, while a third holds
// the number of that second uncommitted: each title gets a number of its
// own, and each sale names its own title's.
TEST_F(GroupedBankSlipTest, TwoCountersAtOnceGroupUnderTwoNumbers) {
    // SetUp leaves sale 005-000565 without a title. It needs an open one here, or the second
    // counter would be refused instead of competing for a number.
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido) VALUES (11, 'AV', '005-000565', '2025-03-04', '2025-04-04', "
                       "30, 30)"));
    const GroupedBankSlip::Request requests[2] = {
        request(QStringLiteral("10")),
        {QStringLiteral("11"), QDate(2025, 4, 10), {{QStringLiteral("005-000565"), 11, 30}}}};
    GroupedBankSlip::Result results[2];
    // Both groupings start from the same fixed clock and so want the number being held. Each runs
    // on the Tdm it is handed, not on db, and writes to its own element of results.
    EXPECT_TRUE(test::twoCountersWhileANumberIsHeld(
        *db, QStringLiteral("050325 140709"),
        [&](int i, Tdm& counter) { results[i] = GroupedBankSlip(counter).run(requests[i]); }))
        << "both counters should wait for the number held";
    // With 140709 taken, the next free numbers are one and two seconds on. Which counter gets
    // which depends on timing, so the pair is compared as a set, and the loop below ties each
    // number to its own request by index.
    EXPECT_EQ((QSet<QString>{results[0].groupNumber, results[1].groupNumber}),
              (QSet<QString>{QStringLiteral("050325 140710"), QStringLiteral("050325 140711")}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(test::rowTexts(run(QStringLiteral("SELECT cliente, valor FROM docreceber "
                                                    "WHERE doc = ? AND tipo = 'BB'"),
                                     {results[i].groupNumber})),
                  QStringList{i == 0 ? QStringLiteral("10|120") : QStringLiteral("11|30")});
        EXPECT_EQ(test::rowTexts(run(QStringLiteral("SELECT vendaI FROM venda WHERE "
                                                    "venda_agrupada = ? ORDER BY vendaI"),
                                     {results[i].groupNumber})),
                  i == 0 ? (QStringList{QStringLiteral("005-000563"), QStringLiteral("005-000564")})
                         : QStringList{QStringLiteral("005-000565")});
    }
}

// The same sales grouped at two counters at once: the first groups them,
// the second finds no open title left and is refused, so no title of 0,00
// is written and the sales keep the first group's number.
TEST_F(GroupedBankSlipTest, TheSameSalesGroupedAtTwoCountersAtOnceAreGroupedOnce) {
    // Both counters ask for the same two sales, so at most one of them can still find the titles
    // open when its turn comes.
    GroupedBankSlip::Result results[2];
    EXPECT_TRUE(test::twoCountersWhileANumberIsHeld(*db, QStringLiteral("050325 140709"),
                                                    [&](int i, Tdm& counter) {
                                                        results[i] = GroupedBankSlip(counter).run(
                                                            request(QStringLiteral("10")));
                                                    }))
        << "both counters should wait for the number held";
    // Either counter may win. The swap puts the refused result at index 0, so the checks need not
    // know which it was; if neither was refused, the first check below fails.
    if (results[0].refusal.isEmpty())
        std::swap(results[0], results[1]);
    EXPECT_EQ(results[0].refusal, GroupedBankSlip::kNothingOpen);
    EXPECT_EQ(results[1].refusal, QString());
    EXPECT_DOUBLE_EQ(results[1].amount, 120.0);
    EXPECT_EQ(
        test::rowTexts(run(QStringLiteral("SELECT doc, valor FROM docreceber WHERE tipo = 'BB'"))),
        QStringList{results[1].groupNumber + QStringLiteral("|120")});
    EXPECT_EQ(test::rowTexts(run(QStringLiteral("SELECT DISTINCT venda_agrupada FROM venda "
                                                "WHERE venda_agrupada IS NOT NULL"))),
              QStringList{results[1].groupNumber});
    // SetUp empties documento_gerado, so the count covers this test alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM documento_gerado")).toInt(), 2)
        << "the number held and the one written: the refused grouping keeps none";
}

// Points the data folder at a temporary directory, so that the list file is written there and each
// test starts without one.
class NfceTextListTest : public SalesBrowserStepsTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because the statements below change a sale that it inserts.
        SalesBrowserStepsTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        SetDataFolder(folder.path());
        run(QStringLiteral("UPDATE formapagto SET descricao = 'CARTÃO CRÉDITO' WHERE codigo = "
                           "'CC'"));
        // 005-000563 carries a protocol, 005-000564 has none, 005-000571 is
        // of location 2 and 005-000572 falls after the period.
        run(QStringLiteral("UPDATE venda SET formapagto = 'CC', total = 1234.5, protocolo_nfce = "
                           "'135250000012345' WHERE vendaI = '005-000563'"));
        // Both rows carry a protocol and are closed, so the location and the date are the sole
        // reasons for each to be left out.
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, fechada, "
            "data, local, protocolo_nfce) VALUES "
            "('005-000571', 'CC', 10, 10, 0, 10, 'S', '2025-03-06', '2', '135250000099999'), "
            "('005-000572', 'CC', 10, 10, 0, 10, 'S', '2025-04-01', '1', '135250000088888')"));
    }
    void TearDown() override {
        SetDataFolder(QString());
        SalesBrowserStepsTest::TearDown();
    }
    // Returns the word "missing" when the file cannot be opened, so that a file never written can
    // be told from one written empty.
    QByteArray file() {
        QFile f(DataFilePath(QLatin1String(NfceTextList::kFileName)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    QTemporaryDir folder;
};

TEST_F(NfceTextListTest, OneFixedWidthLinePerSaleWithAProtocol) {
    Query list(db->ZConnection1);
    const NfceTextList::Result r = NfceTextList::write(
        list, {QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"), QStringLiteral("1")});
    ASSERT_TRUE(r.refusal.isEmpty());
    EXPECT_EQ(r.lines, 1);
    // The bytes are Latin-1, with C3 for the accented A and C9 for the accented E. The literal is
    // split after \xC9 because a hex escape takes in every hex digit that follows, and the D of
    // the next word is one.
    const QByteArray expected = QByteArray("005-000563;CART\xC3O CR\xC9"
                                           "DITO ;05/03/2025;"
                                           "135250000012345;135250000012345") +
                                QByteArray(30, ' ') + ";1.234,50" + QByteArray(8, ' ') + ";\r\n";
    // The fields are 10, 15, 10, 15, 45 and 16 characters wide, 111 in all; six semicolons and the
    // CR LF bring the line to 119. A change to any width shows here before the bytes are compared.
    EXPECT_EQ(expected.size(), 119);
    EXPECT_EQ(file(), expected);
    EXPECT_EQ(numbers(list), QStringList{QStringLiteral("005-000563")});

    // An empty period truncates the file and empties the list.
    NfceTextList::write(
        list, {QStringLiteral("01/01/2025"), QStringLiteral("31/01/2025"), QStringLiteral("1")});
    EXPECT_EQ(file(), QByteArray());
    EXPECT_EQ(list.recordCount(), 0);
}

TEST_F(NfceTextListTest, APeriodWithABlankEndIsRefused) {
    const QString blank = QStringLiteral("  /  /    ");
    struct Case {
        QString start, end;
        const char* message;
    };
    // A blank on either side is refused as an invalid period, while 31 February is filled in but
    // does not exist and gets the message for an invalid date.
    const Case cases[] = {
        {blank, blank, "Período Inválido"},
        {QStringLiteral("01/03/2025"), blank, "Período Inválido"},
        {blank, QStringLiteral("31/03/2025"), "Período Inválido"},
        {QStringLiteral("31/02/2025"), QStringLiteral("31/03/2025"), "Data Inválida!"},
    };
    Query list(db->ZConnection1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toStdString() + "-" + c.end.toStdString());
        EXPECT_EQ(NfceTextList::write(list, {c.start, c.end, QStringLiteral("1")}).refusal,
                  QString::fromUtf8(c.message));
        // The refusal must come before the file is opened for writing; otherwise an empty file
        // would be found here instead of none.
        EXPECT_EQ(file(), QByteArray("missing"));
    }
}

} // namespace
