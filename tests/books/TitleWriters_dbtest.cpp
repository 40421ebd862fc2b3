// The one writers of receivable and payable titles: the debtor's terms,
// rows inserted in one statement or posted through the shared dataset, and
// the rest of a partly paid title.
#include "books/PayableTitles.h"
#include "books/ReceivableTitles.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Works on ClientTerms values alone and needs no database. The days decide whether the terms count
// as the client's own: with 0 or -1 days the 3 percent is ignored and 100 stays 100, while 30 days
// with 0 percent still count as own terms.
TEST(ClientTerms, OwnTermsSetTheDueDateAndTheNetAmount) {
    const struct {
        int dias;
        double perc;
        double valor;
        bool own;
        double net;
    } cases[] = {
        {0, 3.0, 100.0, false, 100.0},  // no days: the kind's terms, the whole amount
        {-1, 3.0, 100.0, false, 100.0}, //
        {30, 3.0, 100.0, true, 97.0},   //
        {1, 2.5, 10.01, true, 9.76},    // 9.75975 to the cent
        {30, 0.0, 33.333, true, 33.33}, // rounded even without a percentage
    };
    for (const auto& c : cases) {
        // Aggregate initialisation takes the days first and the percentage second, so swapping
        // those two members would still fill the struct but change what each case means.
        const ClientTerms t{c.dias, c.perc};
        EXPECT_EQ(t.own(), c.own) << c.dias;
        EXPECT_DOUBLE_EQ(t.net(c.valor), c.net) << c.dias << " " << c.valor;
    }
    // Calendar days, not a month: January 31 plus 28 days is February 28 in 2025, and the 2 left
    // over reach March 2.
    EXPECT_EQ((ClientTerms{30, 0}).dueDate(QDate(2025, 1, 31)), QDate(2025, 3, 2));
}

// Each test gets a new Tdm on the shared test database, with both title tables emptied and two
// clients: 7 with its own terms and 8 with NULL in both term columns. The tests rely on these
// codes, and on 9 not existing.
class TitleWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // A table name cannot be bound as a statement parameter, so it is joined into the text
        // from this fixed list.
        for (const char* t : {"docreceber", "docpagar", "clientes"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO clientes (codigo, nome, dias, perc) VALUES "
                           "(7, 'CARTAO', 30, 3.5), (8, 'ANA', NULL, NULL)"));
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    // Counts the whole table, so an expected number holds only because SetUp emptied it and the
    // test knows each row it wrote.
    int count(const char* table) {
        return db->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // A filled-in title whose dates and amounts match client 7's terms: March 5 plus 30 days is
    // April 4, and 100 less 3.5 percent is 96.5. They are fixed values, not computed from the
    // client, so a title for client 8 carries them too.
    static ReceivableTitle title(int cliente, const QString& doc) {
        ReceivableTitle t;
        t.cliente = cliente;
        t.tipo = QStringLiteral("CR");
        t.doc = doc;
        t.emissao = QDate(2025, 3, 5);
        t.vencto = QDate(2025, 4, 4);
        t.valor = 100.0;
        t.liquido = 96.5;
        return t;
    }

    std::unique_ptr<Tdm> db;
};

TEST_F(TitleWritersTest, ClientTermsAreReadForTheDebtorsThatExist) {
    const auto terms = ReceivableTitles::clientTerms(db->ZConnection1, {7, 8, 9});
    ASSERT_EQ(terms.size(), 2u) << "no client 9";
    EXPECT_EQ(terms.at(7).dias, 30);
    EXPECT_DOUBLE_EQ(terms.at(7).perc, 3.5);
    EXPECT_FALSE(terms.at(8).own()) << "null days are none";
    // An empty list of debtors is a valid request and gives an empty map.
    EXPECT_TRUE(ReceivableTitles::clientTerms(db->ZConnection1, {}).empty());
}

TEST_F(TitleWritersTest, InsertWritesEveryRowInOneStatementAndLeavesTheRestEmpty) {
    ReceivableTitle a = title(7, QStringLiteral("100-1"));
    a.localcob = QString(QLatin1String("")); // an empty text is kept as it is
    ReceivableTitle b = title(7, QStringLiteral("100-2"));
    b.obs = QStringLiteral("CHEQUE");
    ReceivableTitles::insert(db->ZConnection1, {a, b});
    // An empty list must be accepted and add nothing; the last check below, that no third row
    // follows, covers this call as well.
    ReceivableTitles::insert(db->ZConnection1, {});

    QSqlQuery q = run(QStringLiteral("SELECT doc, localcob, obs, liquido, pgto, nf FROM docreceber "
                                     "ORDER BY doc"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("100-1"));
    EXPECT_FALSE(q.value(1).isNull());
    // Only the second title sets obs. Sharing one statement must not give the first row a text it
    // never had, so its column stays NULL.
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 96.5);
    EXPECT_TRUE(q.value(4).isNull());
    EXPECT_TRUE(q.value(5).isNull());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("CHEQUE"));
    EXPECT_FALSE(q.next());
}

TEST_F(TitleWritersTest, PostGoesThroughTheDatasetItsChecksAndWidths) {
    ReceivableTitle t = title(8, QStringLiteral("200"));
    t.obs = QString(160, QLatin1Char('X'));
    const int cod = ReceivableTitles::post(*db, t);
    // LENGTH counts bytes, which equals characters here because X takes one byte; 160 go in and
    // 150 are kept.
    EXPECT_EQ(db->ZConnection1.scalar(
                  QStringLiteral("SELECT LENGTH(obs) FROM docreceber WHERE cod = ?"), {cod}),
              150)
        << "cut to the column";
    // The dataset is shared through Tdm, so post has to leave it closed, both after a success and
    // after the refused title below.
    EXPECT_FALSE(db->docreceber.isActive());

    ReceivableTitle noClient = title(8, QStringLiteral("201"));
    noClient.cliente = QVariant();
    EXPECT_ANY_THROW(ReceivableTitles::post(*db, noClient));
    EXPECT_FALSE(db->docreceber.isActive());
    // Only title 200 is there: the refused one left no row behind.
    EXPECT_EQ(count("docreceber"), 1);

    PayableTitle p;
    p.fornecedor = 3;
    p.fixa = QStringLiteral("N");
    p.tipo = QStringLiteral("DP");
    p.doc = QStringLiteral("NF 55");
    p.emissao = QDate(2025, 3, 5);
    p.vencto = QDate(2025, 4, 5);
    p.valor = 80.0;
    const int payable = PayableTitles::post(*db, p);
    EXPECT_EQ(
        db->ZConnection1.scalar(QStringLiteral("SELECT doc FROM docpagar WHERE cod = ?"), {payable})
            .toString(),
        QStringLiteral("NF 55"));
    // The same payable is reused without its supplier to show the refusal, then gets the supplier
    // back and a new number for the direct insert.
    p.fornecedor = QVariant();
    EXPECT_ANY_THROW(PayableTitles::post(*db, p));
    p.fornecedor = 3;
    p.doc = QStringLiteral("NF 55/01");
    PayableTitles::insert(db->ZConnection1, {p});
    // One row from post and one from insert; the refused post added none.
    EXPECT_EQ(count("docpagar"), 2);
}

TEST_F(TitleWritersTest, TheRemainderCopiesThePaidTitleWithItsOwnNumberDateAndAmount) {
    ReceivableTitle paid = title(7, QStringLiteral("300"));
    paid.localcob = QStringLiteral("BB01");
    paid.banco = 237;
    paid.cheque = 55;
    const int cod = ReceivableTitles::post(*db, paid);
    ReceivableTitle noDate = title(7, QStringLiteral("301"));
    noDate.emissao = QVariant();
    noDate.liquido = QVariant();
    ReceivableTitles::insert(db->ZConnection1, {noDate}); // the dataset would refuse it
    // The key is looked up by document number, which is unique here because the table started
    // empty.
    const int undated =
        db->ZConnection1.scalar(QStringLiteral("SELECT cod FROM docreceber WHERE doc = '301'"))
            .toInt();

    ReceivableTitles::insertRemainder(db->ZConnection1, cod, QStringLiteral("300/01"),
                                      QStringLiteral("RESTO"), QDate(2025, 3, 20), 40.0);
    QSqlQuery q = run(QStringLiteral("SELECT cliente, tipo, emissao, vencto, valor, liquido, "
                                     "localcob, banco, cheque, obs FROM docreceber WHERE doc = "
                                     "'300/01'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("CR"));
    EXPECT_EQ(q.value(2).toDate(), QDate(2025, 3, 20));
    EXPECT_EQ(q.value(3).toDate(), QDate(2025, 4, 4));
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 40.0);
    // The net amount follows the remainder, 40, rather than the 96.5 of the paid title; the due
    // date checked above is still the paid title's April 4.
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 40.0);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("BB01"));
    EXPECT_EQ(q.value(7).toInt(), 237);
    EXPECT_EQ(q.value(8).toInt(), 55);
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("RESTO"));

    // The same date and amount are passed as before, but the source title has neither an issue
    // date nor a net amount. Both stay NULL in the new row, and only valor takes the 40.
    ReceivableTitles::insertRemainder(db->ZConnection1, undated, QStringLiteral("301/01"),
                                      QStringLiteral("RESTO"), QDate(2025, 3, 20), 40.0);
    QSqlQuery r = run(QStringLiteral("SELECT emissao, liquido, valor FROM docreceber WHERE doc = "
                                     "'301/01'"));
    ASSERT_TRUE(r.next());
    EXPECT_TRUE(r.value(0).isNull()) << "an empty date stays empty";
    EXPECT_TRUE(r.value(1).isNull());
    EXPECT_DOUBLE_EQ(r.value(2).toDouble(), 40.0);
}

} // namespace
