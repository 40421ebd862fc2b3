// Balances of any account: the year row and its month-end balances, the
// balance before a date, the statement's walk that leaves the account's
// other movements at 0, the start of a new year and the accounts that have
// not taken it.
#include "BuildSettings.h"
#include "books/AccountLedger.h"
#include "books/CashBalance.h"
#include "platform/db/Connection.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

class AccountLedgerTest : public ::testing::Test {
public:
    void SetUp() override {
        conn.setSettings(TestDatabase::shared().settings());
        conn.run(QStringLiteral("DELETE FROM financeiro"));
        conn.run(QStringLiteral("DELETE FROM contascorrente_saldo"));
        conn.run(QStringLiteral("DELETE FROM contascorrente"));
    }
    void row(int codigo, const QString& conta, QDate data, const char* tipo, double credito,
             double debito, const char* doc = "", QVariant saldo = {}) {
        conn.run(QStringLiteral("INSERT INTO financeiro (codigo, conta, data, historico, tipo, "
                                "credito, debito, doc, saldoconta) "
                                "VALUES (?, ?, ?, 'X', ?, ?, ?, ?, ?)"),
                 {codigo, conta, data, QString::fromLatin1(tipo),
                  credito > 0 ? QVariant(credito) : QVariant(),
                  debito > 0 ? QVariant(debito) : QVariant(), QString::fromLatin1(doc), saldo});
    }
    void year(const QString& conta, const char* ano, const QString& sets) {
        conn.run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano) VALUES (?, ?)"),
                 {conta, QString::fromLatin1(ano)});
        conn.run(QStringLiteral("UPDATE contascorrente_saldo SET ") + sets +
                     QStringLiteral(" WHERE conta = ? AND ano = ?"),
                 {conta, QString::fromLatin1(ano)});
    }
    QVariant saldo(int codigo) {
        return conn.scalar(QStringLiteral("SELECT saldoconta FROM financeiro WHERE codigo = ?"),
                           {codigo});
    }
    QString yearRow(const QString& conta, const char* ano) {
        QSqlQuery q = conn.run(
            QStringLiteral("SELECT * FROM contascorrente_saldo WHERE conta = ? AND ano = ?"),
            {conta, QString::fromLatin1(ano)});
        QStringList values;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
        return values.join(QLatin1Char('|'));
    }
    // The statement's fixture: 1.000,00 at the start of 2024, January's
    // credits 500,00 and debits 200,00, a credit of 50,00 in early February.
    void statementFixture(const QString& conta) {
        year(conta, "2024", QStringLiteral("SaldoAnt = 1000, cred1 = 500, deb1 = 200"));
        row(1, conta, QDate(2024, 2, 5), "C", 50, 0);
    }
    Connection conn;
};

TEST_F(AccountLedgerTest, MonthEndBalancesOfTheYearRow) {
    year(QStringLiteral("BB1"), "2024",
         QStringLiteral("SaldoAnt = 100, cred1 = 50, deb1 = 30, "
                        "cred2 = 0, deb2 = 20"));
    AccountLedger ledger(conn);
    const auto r = ledger.yearRow(QStringLiteral("BB1"), 2024);
    ASSERT_TRUE(r.found);
    EXPECT_DOUBLE_EQ(r.balanceAfter(0), 100.0);
    EXPECT_DOUBLE_EQ(r.balanceAfter(1), 120.0);
    EXPECT_DOUBLE_EQ(r.balanceAfter(2), 100.0);
    EXPECT_DOUBLE_EQ(r.balanceAfter(12), 100.0) << "later months repeat the last balance";
    EXPECT_FALSE(ledger.yearRow(QStringLiteral("BB1"), 2023).found);
    EXPECT_DOUBLE_EQ(ledger.yearRow(QStringLiteral("BB1"), 2023).balanceAfter(12), 0.0);
}

TEST_F(AccountLedgerTest, OpeningBalanceOfAStatement) {
    statementFixture(QStringLiteral("BB1"));
    row(2, QStringLiteral("BB10"), QDate(2024, 2, 6), "C", 999, 0); // another account
    row(3, QStringLiteral("BB1"), QDate(2024, 2, 10), "D", 0, 7);   // on the start day
    AccountLedger ledger(conn);
    EXPECT_DOUBLE_EQ(ledger.openingBalance(QStringLiteral("BB1"), QDate(2024, 2, 10)), 1350.0);
    EXPECT_DOUBLE_EQ(ledger.openingBalance(QStringLiteral("BB1"), QDate(2024, 2, 1)), 1300.0)
        << "the 1st takes the whole months only";
    EXPECT_DOUBLE_EQ(ledger.openingBalance(QStringLiteral("BB1"), QDate(2024, 1, 15)), 1000.0);
    EXPECT_DOUBLE_EQ(ledger.openingBalance(QStringLiteral("BB1"), QDate(2025, 1, 15)), 0.0)
        << "no row for the year";
    // The main till's report takes the same rule.
    SetUp();
    statementFixture(CashBalance::account());
    EXPECT_DOUBLE_EQ(CashBalance(conn).AtualizarSaldoCaixa(QDate(2024, 2, 10), QDate(2024, 2, 29)),
                     1350.0);
}

TEST_F(AccountLedgerTest, TheStatementWalkLeavesTheOtherRowsAtZero) {
    const QString bb1 = QStringLiteral("BB1");
    statementFixture(bb1);
    // One date, a debit entered before a credit: the credit comes first.
    row(11, bb1, QDate(2024, 2, 12), "D", 0, 30, "A1");
    row(12, bb1, QDate(2024, 2, 12), "C", 100, 0, "Z9");
    row(13, bb1, QDate(2024, 3, 1), "C", 5, 0, "", 777.0); // after the period
    row(14, QStringLiteral("CX"), QDate(2024, 1, 3), "C", 5, 0, "", 55.0);
    AccountLedger ledger(conn);
    const auto walk = ledger.runningBalance(bb1, QDate(2024, 2, 10), QDate(2024, 2, 29),
                                            AccountLedger::OutsideRows::Zero);
    EXPECT_DOUBLE_EQ(walk.opening, 1350.0);
    EXPECT_DOUBLE_EQ(saldo(12).toDouble(), 1450.0);
    EXPECT_DOUBLE_EQ(saldo(11).toDouble(), 1420.0);
    for (int outside : {1, 13}) {
        SCOPED_TRACE(outside);
        ASSERT_FALSE(saldo(outside).isNull());
        EXPECT_DOUBLE_EQ(saldo(outside).toDouble(), 0.0);
    }
    EXPECT_DOUBLE_EQ(saldo(14).toDouble(), 55.0) << "another account keeps its balance";
    EXPECT_EQ(walk.rowsZeroed, 2);

    // The next period: only the rows that held a balance are written.
    const auto next = ledger.runningBalance(bb1, QDate(2024, 3, 1), QDate(2024, 3, 31),
                                            AccountLedger::OutsideRows::Zero);
    EXPECT_EQ(next.rowsZeroed, 2);
    EXPECT_DOUBLE_EQ(saldo(11).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(saldo(13).toDouble(), 5.0 + next.opening);

    // The till's report leaves the rows outside its period as they were.
    ledger.runningBalance(bb1, QDate(2024, 2, 12), QDate(2024, 2, 12),
                          AccountLedger::OutsideRows::Keep);
    EXPECT_DOUBLE_EQ(saldo(13).toDouble(), 5.0 + next.opening);
}

TEST_F(AccountLedgerTest, YearRowsFoundOrCreated) {
    const QString bb1 = QStringLiteral("BB1");
    year(bb1, "2024", QStringLiteral("SaldoAnt = 10, cred3 = 4"));
    AccountLedger ledger(conn);
    EXPECT_FALSE(ledger.ensureYearRow(bb1, 2024, 99)) << "a row there stays";
    EXPECT_EQ(yearRow(bb1, "2024").section(QLatin1Char('|'), 2, 2), QStringLiteral("10"));
    EXPECT_TRUE(ledger.yearRow(bb1, 2024).opened);
    EXPECT_TRUE(ledger.ensureYearRow(bb1, 2023));
    EXPECT_TRUE(ledger.yearRow(bb1, 2023).found);
    EXPECT_FALSE(ledger.yearRow(bb1, 2023).opened) << "no opening until typed or carried";

    ledger.setOpeningBalance(bb1, 2022, 5, false);
    EXPECT_FALSE(ledger.yearRow(bb1, 2022).found) << "not created unless asked";
    ledger.setOpeningBalance(bb1, 2022, 5, true);
    EXPECT_DOUBLE_EQ(ledger.yearRow(bb1, 2022).SaldoAnt, 5.0);
    ledger.setOpeningBalance(bb1, 2024, 7, true);
    const auto r = ledger.yearRow(bb1, 2024);
    EXPECT_DOUBLE_EQ(r.SaldoAnt, 7.0);
    EXPECT_DOUBLE_EQ(r.cred[2], 4.0) << "the months stay";
}

// January processed before the year was started: the start carries
// December's balance under it and January's figures stay.
TEST_F(AccountLedgerTest, ANewYearOpensWithDecembersBalanceAndKeepsItsMonths) {
    const QString bb1 = QStringLiteral("BB1");
    year(bb1, "2024", QStringLiteral("SaldoAnt = 100, cred1 = 50.25, deb6 = 30, cred12 = 10"));
    year(bb1, "2025", QStringLiteral("cred1 = 900, deb1 = 800"));
    year(QStringLiteral("CX"), "2025", QStringLiteral("SaldoAnt = 3"));
    AccountLedger ledger(conn);
    EXPECT_DOUBLE_EQ(ledger.startNextYear(bb1, 2024), 130.25);
    auto next = ledger.yearRow(bb1, 2025);
    EXPECT_DOUBLE_EQ(next.SaldoAnt, 130.25);
    EXPECT_DOUBLE_EQ(next.balanceAfter(1), 230.25) << "January's figures stay";
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM contascorrente_saldo")).toInt(), 3);

    // Started again after a late December movement: the opening follows.
    conn.run(QStringLiteral("UPDATE contascorrente_saldo SET deb12 = 0.25 WHERE ano = '2024'"));
    EXPECT_DOUBLE_EQ(ledger.startNextYear(bb1, 2024), 130.0);
    next = ledger.yearRow(bb1, 2025);
    EXPECT_DOUBLE_EQ(next.balanceAfter(1), 230.0);
    EXPECT_DOUBLE_EQ(ledger.yearRow(QStringLiteral("CX"), 2025).SaldoAnt, 3.0);

    // A year without a row gets one with the opening alone.
    EXPECT_DOUBLE_EQ(ledger.startNextYear(bb1, 2025), 230.0);
    next = ledger.yearRow(bb1, 2026);
    EXPECT_DOUBLE_EQ(next.SaldoAnt, 230.0);
    EXPECT_DOUBLE_EQ(next.balanceAfter(12), 230.0);
}

// Which accounts have not taken the turn into a year, and whether the year
// before is closed (December processed) so its balance can be carried.
TEST_F(AccountLedgerTest, TheAccountsWhoseYearWasNotStarted) {
    conn.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                            "('BB1', 'B1'), ('BB2', 'B2'), ('BB3', 'B3'), ('CX', 'C'), "
                            "('CX01', 'C1'), ('CX02', 'C2')"));
    year(QStringLiteral("BB1"), "2024", QStringLiteral("cred12 = 0, deb12 = 0")); // no 2025 row
    year(QStringLiteral("BB2"), "2024", QStringLiteral("SaldoAnt = 5, cred11 = 1"));
    year(QStringLiteral("BB2"), "2025", QStringLiteral("cred1 = 80")); // January processed
    year(QStringLiteral("BB3"), "2024", QStringLiteral("deb12 = 4"));
    year(QStringLiteral("BB3"), "2025", QStringLiteral("SaldoAnt = 0")); // started at 0
    year(QStringLiteral("CX"), "2025", QStringLiteral("cred1 = 80"));    // its first year
    year(QStringLiteral("CX01"), "2024", QStringLiteral("cred12 = 3"));
    year(QStringLiteral("CX01"), "2025", QStringLiteral("deb1 = 2"));
    year(QStringLiteral("ZZ"), "2024", QStringLiteral("cred12 = 3")); // no longer registered
    const auto turn = AccountLedger(conn).pendingYearTurn(2025);
    EXPECT_EQ(turn.closed, (QStringList{QStringLiteral("BB1"), QStringLiteral("CX01")}));
    EXPECT_EQ(turn.open, QStringList{QStringLiteral("BB2")});
    EXPECT_TRUE(AccountLedger(conn).pendingYearTurn(2024).closed.isEmpty());
    EXPECT_TRUE(AccountLedger(conn).pendingYearTurn(2024).open.isEmpty());
}

// Movements of the cash book put their year in the books as a year row does,
// processed or not, and so does anything of a year before the year before:
// the turn into 2026 waits for them. December's balance is carried as it
// stands only when the year before has its own opening or needs none.
TEST_F(AccountLedgerTest, MovementsOfAnEarlierYearPutItInTheBooks) {
    conn.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                            "('A1', 'A1'), ('A2', 'A2'), ('A3', 'A3'), ('A4', 'A4'), "
                            "('A5', 'A5'), ('A6', 'A6'), ('A7', 'A7')"));
    row(1, QStringLiteral("A1"), QDate(2025, 12, 31), "C", 1000, 0); // 2025 never processed
    row(2, QStringLiteral("A2"), QDate(2026, 1, 1), "C", 5, 0);      // 2026's own
    row(3, QStringLiteral("A3"), QDate(2024, 3, 1), "D", 0, 8);      // only in 2024
    row(4, QStringLiteral("A4"), QDate(2024, 3, 1), "C", 8, 0);
    year(QStringLiteral("A4"), "2025", QStringLiteral("cred12 = 0, deb12 = 0")); // no opening
    year(QStringLiteral("A5"), "2023", QStringLiteral("SaldoAnt = 9"));          // a gap
    year(QStringLiteral("A6"), "2024", QStringLiteral("cred12 = 3"));
    year(QStringLiteral("A6"), "2025", QStringLiteral("cred12 = 0")); // 2025 has no opening
    year(QStringLiteral("A7"), "2025", QStringLiteral("SaldoAnt = 2, cred12 = 0"));
    const auto turn = AccountLedger(conn).pendingYearTurn(2026);
    EXPECT_EQ(turn.closed, QStringList{QStringLiteral("A7")});
    EXPECT_EQ(turn.open,
              (QStringList{QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("A4"),
                           QStringLiteral("A5"), QStringLiteral("A6")}));
    const auto before = AccountLedger(conn).pendingYearTurn(2025);
    EXPECT_EQ(before.closed, QStringList{QStringLiteral("A6")});
    EXPECT_EQ(before.open,
              (QStringList{QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5")}));
}

TEST_F(AccountLedgerTest, AccountsByCodeAndName) {
    conn.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                            "('BB1', 'BANCO DO BRASIL'), ('CX', 'CAIXA')"));
    AccountLedger ledger(conn);
    EXPECT_EQ(ledger.nameOf(QStringLiteral("BB1")), QStringLiteral("BANCO DO BRASIL"));
    EXPECT_EQ(ledger.codeOf(QStringLiteral("CAIXA")), QStringLiteral("CX"));
    EXPECT_FALSE(ledger.nameOf(QStringLiteral("BB2")));
    EXPECT_FALSE(ledger.codeOf(QString()));
    EXPECT_EQ(ledger.names().size(), 2);
    const auto sums = ledger.sums(QStringLiteral("BB1"), QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_DOUBLE_EQ(sums.credit, 0.0) << "no movement counts as 0";
}

// Whether an opening was carried: set by the start of a year, kept when the
// same figure is saved again with the account, lost when another is typed;
// and December's balances read before a month changes, for the accounts whose
// next year has an opening.
TEST_F(AccountLedgerTest, AnOpeningKeepsWhetherItWasCarried) {
    const QString bb1 = QStringLiteral("BB1");
    year(bb1, "2024", QStringLiteral("SaldoAnt = 100, cred12 = 40.5"));
    year(QStringLiteral("CX"), "2024", QStringLiteral("cred3 = 9"));
    year(QStringLiteral("CX"), "2025", QStringLiteral("cred1 = 1"));
    AccountLedger ledger(conn);
    EXPECT_TRUE(ledger.closingsBeforeOpenings(2024).isEmpty()) << "no opening in 2025";
    ledger.startNextYear(bb1, 2024);
    EXPECT_TRUE(ledger.yearRow(bb1, 2025).carried);
    ledger.setOpeningBalance(bb1, 2025, 140.5, false);
    EXPECT_TRUE(ledger.yearRow(bb1, 2025).carried) << "the figure shown, saved again";
    EXPECT_EQ(ledger.closingsBeforeOpenings(2024), (QMap<QString, double>{{bb1, 140.5}}));
    ledger.setOpeningBalance(bb1, 2025, 150, false);
    EXPECT_FALSE(ledger.yearRow(bb1, 2025).carried) << "another figure typed";
    ledger.setOpeningBalance(bb1, 2025, 140.5, false);
    EXPECT_FALSE(ledger.yearRow(bb1, 2025).carried) << "typed stays typed";
    EXPECT_TRUE(ledger.yearRow(bb1, 2024).processed[11]);
    EXPECT_FALSE(ledger.yearRow(bb1, 2024).processed[10]);
}

// A shop's database made before the origin of an opening was kept: the
// set-up, run again on it, adds the column, keeps every row and counts the
// openings as typed; run once more, it changes nothing.
TEST(YearRowsSetUp, AnExistingShopKeepsItsYearRows) {
    TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
    c.run(QStringLiteral("ALTER TABLE contascorrente_saldo DROP COLUMN SaldoAntTransportado"));
    c.run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred12) VALUES "
                         "('BB1', '2024', 100, 40), ('BB1', '2025', 140, NULL)"));
    for (int run = 0; run < 2; ++run) {
        scratch.load(QString::fromLatin1(qv::build::kSourceDir) +
                     QStringLiteral("/data/sql/schema.sql"));
        c.close();
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', ano, SaldoAnt, "
                                          "cred12, SaldoAntTransportado) ORDER BY ano) FROM "
                                          "contascorrente_saldo"))
                      .toString(),
                  QStringLiteral("2024:100:40:0,2025:140:0"));
    }
    EXPECT_FALSE(AccountLedger(c).yearRow(QStringLiteral("BB1"), 2025).carried);
}

} // namespace
