// The main till's balance before a period and its running balance over the
// period, against the private server.
#include "books/CashBalance.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Fixture for the balance tests. Rows are written and read back through conn, the connection that
// is also handed to CashBalance, so what the walk stores in saldoconta can be read straight from
// the table afterwards.
class CashBalanceTest : public ::testing::Test {
public:
    // Empties both tables, so a test sees only the rows it seeds. The table-driven test also calls
    // this itself between its cases.
    void SetUp() override {
        conn.setSettings(TestDatabase::shared().settings());
        conn.run(QStringLiteral("DELETE FROM financeiro"));
        conn.run(QStringLiteral("DELETE FROM contascorrente_saldo"));
    }
    // A cash-book row with its key.
    void row(int codigo, const char* conta, QDate data, double credito, double debito,
             QVariant saldo = {}) {
        // A positive credit makes the row type C, anything else D. An amount that is not above
        // zero is stored as NULL, not 0, so row(2, ..., 0, 0) becomes a D row with neither amount.
        // Without the saldo argument saldoconta starts as NULL.
        conn.run(QStringLiteral("INSERT INTO financeiro (codigo, conta, data, historico, tipo, "
                                "credito, debito, saldoconta) VALUES (?, ?, ?, 'X', ?, ?, ?, ?)"),
                 {codigo, QString::fromLatin1(conta), data,
                  credito > 0 ? QStringLiteral("C") : QStringLiteral("D"),
                  credito > 0 ? QVariant(credito) : QVariant(),
                  debito > 0 ? QVariant(debito) : QVariant(), saldo});
    }
    // Inserts the bare key first and then sets the chosen columns, so a case names only the
    // columns it cares about.
    void year(const char* ano, const QString& sets) {
        conn.run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano) VALUES ('CX', ?)"),
                 {QString::fromLatin1(ano)});
        // The sets text is spliced into the SQL as it stands and only the year is bound, so it
        // must be a valid list of column assignments.
        conn.run(QStringLiteral("UPDATE contascorrente_saldo SET ") + sets +
                     QStringLiteral(" WHERE conta = 'CX' AND ano = ?"),
                 {QString::fromLatin1(ano)});
    }
    QVariant saldo(int codigo) {
        return conn.scalar(QStringLiteral("SELECT saldoconta FROM financeiro WHERE codigo = ?"),
                           {codigo});
    }
    // Joins all columns of the year's row into one string, so a change in any of them shows up
    // when two snapshots are compared. A year without a row gives an empty string.
    QString yearRow(const char* ano) {
        QSqlQuery q = conn.run(QStringLiteral("SELECT * FROM contascorrente_saldo WHERE ano = ?"),
                               {QString::fromLatin1(ano)});
        QStringList values;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
        return values.join(QLatin1Char('|'));
    }
    Connection conn;
};

TEST_F(CashBalanceTest, WalksThePeriodFromTheBalanceBeforeIt) {
    struct Case {
        const char* name;
        std::function<void(CashBalanceTest&)> seed;
        QDate start, end;
        double opening;
        std::vector<std::pair<int, QVariant>> expected; // key, saldoconta after the walk
    };
    // Case (a) depends on order: the credit comes first, 500 + 100 = 600, then 600 - 30 = 570,
    // although the debit has the lower key. Row 13 lies after the period and must keep its 999.
    const Case cases[] = {
        {"(a) one day, credit before debit",
         [](CashBalanceTest& t) {
             t.year("2025", QStringLiteral("SaldoAnt = 500"));
             t.row(11, "CX", QDate(2025, 1, 2), 0, 30);
             t.row(12, "CX", QDate(2025, 1, 2), 100, 0);
             t.row(13, "CX", QDate(2025, 1, 20), 7, 0, 999);
         },
         QDate(2025, 1, 2),
         QDate(2025, 1, 2),
         500,
         {{12, 600.0}, {11, 570.0}, {13, 999.0}}},
        {"(b) months before and the part of the start month",
         [](CashBalanceTest& t) {
             // Opening: 1000 + (200 - 50) + (300 - 100) = 1350 for the whole months, then + 40 -
             // 15 from the rows of 5 and 7 March gives 1375. The cred3 and deb3 totals are filled
             // in to show that the start month's own totals are not used.
             t.year("2025", QStringLiteral("SaldoAnt = 1000, cred1 = 200, deb1 = 50, cred2 = 300, "
                                           "deb2 = 100, cred3 = 9999, deb3 = 8888"));
             t.row(21, "CX", QDate(2025, 3, 5), 40, 0);
             t.row(22, "CX", QDate(2025, 3, 7), 0, 15);
             t.row(23, "CX", QDate(2025, 3, 10), 5, 0);
         },
         QDate(2025, 3, 10),
         QDate(2025, 3, 10),
         1375,
         {{23, 1380.0}, {21, QVariant()}}},
        {"(c) across a year end, no end-year row",
         [](CashBalanceTest& t) {
             // The opening is 100 + 10 = 110. The walk then carries its balance over the year end,
             // 130 and then 125, without needing a row for 2025.
             t.year("2024", QStringLiteral("SaldoAnt = 100"));
             t.row(31, "CX", QDate(2024, 12, 28), 10, 0);
             t.row(32, "CX", QDate(2024, 12, 31), 20, 0);
             t.row(33, "CX", QDate(2025, 1, 2), 0, 5);
         },
         QDate(2024, 12, 31),
         QDate(2025, 1, 2),
         110,
         {{32, 130.0}, {33, 125.0}}},
        {"a location till in the period changes nothing",
         [](CashBalanceTest& t) {
             t.year("2025", QStringLiteral("SaldoAnt = 500"));
             // One CX01 row falls before the period and one inside it. Counting the first would
             // open at 430 instead of 500; the second must keep its NULL balance.
             t.row(41, "CX01", QDate(2025, 1, 1), 0, 70);
             t.row(42, "CX01", QDate(2025, 1, 2), 0, 50);
             t.row(43, "CX", QDate(2025, 1, 2), 100, 0);
         },
         QDate(2025, 1, 2),
         QDate(2025, 1, 2),
         500,
         {{43, 600.0}, {42, QVariant()}}},
        {"no year row, no movements",
         [](CashBalanceTest&) {},
         QDate(2025, 5, 1),
         QDate(2025, 5, 31),
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not per case. Without this call the 2025 year
        // row of one case would still be there for the next.
        SetUp();
        c.seed(*this);
        // Taken after seeding and before the walk. In case (c) the 2025 half is empty, so a year
        // row created by the walk would also be noticed.
        const QString years = yearRow("2024") + yearRow("2025");
        // The return value is the balance before the period, not the closing one: case (b) returns
        // 1375 while its last row ends at 1380.
        EXPECT_DOUBLE_EQ(CashBalance(conn).AtualizarSaldoCaixa(c.start, c.end), c.opening);
        for (const auto& [codigo, value] : c.expected) {
            SCOPED_TRACE(codigo);
            if (value.isNull())
                EXPECT_TRUE(saldo(codigo).isNull());
            else
                EXPECT_DOUBLE_EQ(saldo(codigo).toDouble(), value.toDouble());
        }
        EXPECT_EQ(yearRow("2024") + yearRow("2025"), years) << "year rows keep whole months";
    }
}

TEST_F(CashBalanceTest, PartialMonthSumsCountOnlyAboveZero) {
    year("2025", QStringLiteral("SaldoAnt = 10"));
    row(1, "CX", QDate(2025, 4, 1), 0, 4);
    row(2, "CX", QDate(2025, 4, 2), 0, 0); // a debit of nothing
    // 10 - 4 = 6: the rows of 1 and 2 April count, and the row without amounts leaves the sum as
    // it is.
    EXPECT_DOUBLE_EQ(CashBalance(conn).openingBalance(QDate(2025, 4, 3)), 6.0);
    EXPECT_DOUBLE_EQ(CashBalance(conn).openingBalance(QDate(2025, 4, 1)), 10.0)
        << "the 1st takes no part of a month";
    // April's debit of 4 is not taken off here: whole months before the start month come from the
    // year row's totals, which are not set, and not from the cash-book rows.
    EXPECT_DOUBLE_EQ(CashBalance(conn).openingBalance(QDate(2025, 12, 2)), 10.0);
}

TEST_F(CashBalanceTest, OpensThePeriodInListingOrder) {
    // Inserted in reverse, so insertion order cannot produce the expected list. Row 2 drops out
    // for its account and row 1 for its date, one day past the end.
    row(5, "CX", QDate(2025, 1, 3), 0, 1);
    row(4, "CX", QDate(2025, 1, 3), 2, 0);
    row(3, "CX", QDate(2025, 1, 2), 0, 3);
    row(2, "CX01", QDate(2025, 1, 2), 0, 3);
    row(1, "CX", QDate(2025, 1, 4), 4, 0);
    Tdm dm(TestDatabase::shared().settings());
    // Both ends of the period are included: row 3 is on the first day, rows 4 and 5 on the last,
    // with the credit ahead of the debit.
    CashBalance::openPeriod(dm.financeiro, QDate(2025, 1, 2), QDate(2025, 1, 3));
    QList<int> keys;
    for (dm.financeiro.first(); !dm.financeiro.eof(); dm.financeiro.next())
        keys << dm.financeiro.fieldByName(QStringLiteral("codigo")).asInteger();
    EXPECT_EQ(keys, (QList<int>{3, 4, 5}));
}

} // namespace
