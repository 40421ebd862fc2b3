// The statement's step against the private server: the period refused, the
// rows listed for one account or all, the balances written only for one
// account, and a period across a year end.
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/AccountStatement.h"

using namespace qv;

namespace {

// Seeds a few movements, runs AccountStatement::prepare on them and compares the outcome, the
// opening balance, the rows listed and the balances left in financeiro. BB1 stands at 1300 at the
// end of January 2024 (1000 + 500 - 200), then gets a credit of 50 on 5 February and a debit of 30
// on the 12th; CX starts at 10 and gets a credit of 5. SetUp leaves saldoconta at 99 in these
// rows, so a 99 read back means the row was not written. A test calls prepare() first, then
// histories(), which walks the query that call opened, or balances(), which reads the table.
class AccountStatementTest : public test::TreasuryFixture {
public:
    void SetUp() override {
        TreasuryFixture::SetUp();
        run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1) "
                           "VALUES ('BB1', '2024', 1000, 500, 200), ('CX', '2024', 10, 0, 0)"));
        feb5 = movement("BB1", QDate(2024, 2, 5), "C", 50, {}, QStringLiteral("DEPOSITO"));
        feb12 = movement("BB1", QDate(2024, 2, 12), "D", {}, 30, QStringLiteral("TARIFA"));
        cx = movement("CX", QDate(2024, 2, 12), "C", 5, {}, QStringLiteral("VENDA"));
        run(QStringLiteral("UPDATE financeiro SET saldoconta = 99"));
        query = std::make_unique<Query>(db->ZConnection1, QStringLiteral("Query1"));
    }
    void TearDown() override {
        // The query was built on db's connection, so it has to go before the base class takes its
        // own part down.
        query.reset();
        TreasuryFixture::TearDown();
    }
    // The AccountStatement is a temporary, while the rows it opens stay in the fixture's query. A
    // second call in the same test opens that query again, so histories() must be read before the
    // next prepare().
    AccountStatement::Prepared prepare(const char* inicio, const char* fim, const QString& conta,
                                       const QString& historico = QString()) {
        return AccountStatement(*db).prepare(
            {QString::fromLatin1(inicio), QString::fromLatin1(fim), conta, historico}, *query);
    }
    // Histories of the rows opened, in order.
    QStringList histories() {
        QStringList out;
        // Rewinding first makes the result independent of where prepare() or an earlier walk left
        // the cursor.
        for (query->first(); !query->eof(); query->next())
            out << query->fieldByName(QStringLiteral("historico")).asString();
        return out;
    }
    // Ordered by key, the seeded rows come out as feb5, feb12, cx; the expected lists below rely
    // on that order.
    QStringList balances() {
        return rows(QStringLiteral("SELECT saldoconta FROM financeiro ORDER BY codigo"));
    }
    int feb5 = 0, feb12 = 0, cx = 0;
    std::unique_ptr<Query> query;
};

TEST_F(AccountStatementTest, APeriodThatIsNoneIsRefused) {
    struct Case {
        const char* inicio;
        const char* fim;
        AccountStatement::Outcome outcome;
        const char* message;
    };
    // A side left wholly blank makes the period invalid, whichever side it is. A date begun but
    // not finished, such as a lone day 12, counts as a wrong date instead, like 30 February, which
    // has the right shape but does not exist.
    const Case cases[] = {
        {"  /  /    ", "  /  /    ", AccountStatement::Outcome::InvalidPeriod, "Período Inválido"},
        {"01/02/2024", "  /  /    ", AccountStatement::Outcome::InvalidPeriod, "Período Inválido"},
        {"  /  /    ", "29/02/2024", AccountStatement::Outcome::InvalidPeriod, "Período Inválido"},
        {"30/02/2024", "29/02/2024", AccountStatement::Outcome::InvalidDate, "Data Inválida!"},
        {"12/  /    ", "29/02/2024", AccountStatement::Outcome::InvalidDate, "Data Inválida!"},
        {"10/02/2024", "01/02/2024", AccountStatement::Outcome::EndBeforeStart,
         "Data inferior à data inicial de pesquisa!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.inicio) + " - " + c.fim);
        const auto p = prepare(c.inicio, c.fim, QStringLiteral("BANCO DO BRASIL"));
        EXPECT_EQ(p.outcome, c.outcome);
        EXPECT_EQ(p.message, QString::fromUtf8(c.message));
    }
    // The period is a good one here, so the refusal can come from the account alone.
    const auto p = prepare("01/02/2024", "29/02/2024", QStringLiteral("BANCO NENHUM"));
    EXPECT_EQ(p.outcome, AccountStatement::Outcome::UnknownAccount);
    EXPECT_EQ(p.message, QStringLiteral("Conta não Cadastrada"));
    // Read once after all the refused calls, so a write by any one of them would show here.
    EXPECT_EQ(balances(), QStringList(3, QStringLiteral("99"))) << "nothing written";
}

TEST_F(AccountStatementTest, OneAccountItsBalancesAndTitle) {
    const auto p = prepare("10/02/2024", "29/02/2024", QStringLiteral("BANCO DO BRASIL"));
    ASSERT_EQ(p.outcome, AccountStatement::Outcome::Ready);
    EXPECT_EQ(p.conta, QStringLiteral("BB1"));
    // 1000 + 500 - 200 from the year's row, plus the 50 of 5 February, which lies in the start
    // month but before the start day.
    EXPECT_DOUBLE_EQ(p.opening, 1350.0);
    EXPECT_EQ(p.title, QStringLiteral("Relatório - Conta Corrente - BB1 - BANCO DO BRASIL - "
                                      "Período: 10/02/2024 à 29/02/2024"));
    EXPECT_EQ(histories(), QStringList{QStringLiteral("TARIFA")});
    // The 12 February debit is the first row in the period: 1350 - 30 = 1320.
    EXPECT_EQ(balances(),
              (QStringList{QStringLiteral("0"), QStringLiteral("1320"), QStringLiteral("99")}))
        << "the account's row before the period at 0, the till untouched";
    // Counts feb5 alone. The CX row belongs to another account and is not part of the zeroing.
    EXPECT_EQ(p.rowsZeroed, 1);
}

// The account is taken by its code as by its name, and the title names it by
// both either way.
TEST_F(AccountStatementTest, TheAccountIsTakenByItsCode) {
    for (const char* typed : {"CX", "CAIXA"}) {
        SCOPED_TRACE(typed);
        const auto p = prepare("01/02/2024", "29/02/2024", QString::fromLatin1(typed));
        ASSERT_EQ(p.outcome, AccountStatement::Outcome::Ready) << p.message.toStdString();
        EXPECT_EQ(p.conta, QStringLiteral("CX"));
        EXPECT_EQ(p.title, QStringLiteral("Relatório - Conta Corrente - CX - CAIXA - "
                                          "Período: 01/02/2024 à 29/02/2024"));
        EXPECT_EQ(histories(), QStringList{QStringLiteral("VENDA")});
        // The period starts on the 1st, so no part of a month is added and the opening is SaldoAnt
        // itself; the sale of 5 comes later, inside the period.
        EXPECT_DOUBLE_EQ(p.opening, 10.0);
    }
}

// The part of the month before the start day counts its credits and its
// debits only when their sums are above 0, as the month columns do.
TEST_F(AccountStatementTest, APartMonthSumBelowZeroCountsAsNothing) {
    movement("BB1", QDate(2024, 2, 3), "C", -5, {}, QStringLiteral("ESTORNO"));
    const auto p = prepare("05/02/2024", "29/02/2024", QStringLiteral("BANCO DO BRASIL"));
    ASSERT_EQ(p.outcome, AccountStatement::Outcome::Ready);
    // From 1 to 4 February the credits sum to -5, which is dropped; adding it would give 1295. The
    // walk then starts from 1300 and leaves 1350 on the 5 February deposit.
    EXPECT_DOUBLE_EQ(p.opening, 1300.0) << "SaldoAnt 1.000 + January 500 - 200";
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT saldoconta FROM financeiro WHERE codigo = ?"), {feb5})
            .toDouble(),
        1350.0);
}

// The balances are written as one command: when the walk fails, the rows
// outside the period keep the balances they had.
TEST_F(AccountStatementTest, AWalkThatFailsLeavesTheBalancesAsTheyWere) {
    // The trigger lets a balance of 0 through and refuses others. Zeroing the row before the
    // period therefore succeeds, and the failure comes afterwards, when 1320 is written, so the
    // test also covers undoing work already done.
    run(QStringLiteral("CREATE TRIGGER refuse_balance BEFORE UPDATE ON financeiro FOR EACH ROW "
                       "BEGIN IF NEW.saldoconta <> 0 THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'recusado'; END IF; END"));
    EXPECT_ANY_THROW(prepare("10/02/2024", "29/02/2024", QStringLiteral("BANCO DO BRASIL")));
    run(QStringLiteral("DROP TRIGGER refuse_balance"));
    EXPECT_EQ(balances(), QStringList(3, QStringLiteral("99")));
}

TEST_F(AccountStatementTest, EveryAccountWithoutBalances) {
    const auto p = prepare("01/02/2024", "29/02/2024", QString());
    ASSERT_EQ(p.outcome, AccountStatement::Outcome::Ready);
    EXPECT_FALSE(p.oneAccount());
    EXPECT_EQ(p.title,
              QStringLiteral("Relatório - Contas Corrente - Período: 01/02/2024 à 29/02/2024"));
    // TARIFA was inserted before VENDA and both fall on 12 February, so their order here comes
    // from the credit going ahead of the debit, not from the key.
    EXPECT_EQ(histories(), (QStringList{QStringLiteral("DEPOSITO"), QStringLiteral("VENDA"),
                                        QStringLiteral("TARIFA")}))
        << "by date, credits first";
    EXPECT_EQ(balances(), QStringList(3, QStringLiteral("99"))) << "no balance is written";
}

TEST_F(AccountStatementTest, AHistoryFilterNarrowsTheListingNotTheBalances) {
    const auto p = prepare("01/02/2024", "29/02/2024", QStringLiteral("BANCO DO BRASIL"),
                           QStringLiteral("TARIFA"));
    ASSERT_EQ(p.outcome, AccountStatement::Outcome::Ready);
    EXPECT_TRUE(p.filtered);
    EXPECT_EQ(histories(), QStringList{QStringLiteral("TARIFA")});
    // The deposit is filtered out of the listing but still moves the balance: 1300 + 50 = 1350,
    // then 1350 - 30 = 1320. A walk over the filtered rows alone would leave TARIFA at 1270.
    EXPECT_EQ(balances(),
              (QStringList{QStringLiteral("1350"), QStringLiteral("1320"), QStringLiteral("99")}));
}

TEST_F(AccountStatementTest, AcrossAYearEnd) {
    // The balance runs on from the start year's row; the listing takes the
    // accounts with a row for the end year.
    const int jan = movement("BB1", QDate(2025, 1, 3), "C", 100, {}, QStringLiteral("JANEIRO"));
    // Run before BB1 has a row for 2025, to keep its opening for the comparison at the end.
    const auto none = prepare("01/12/2024", "31/01/2025", QStringLiteral("BANCO DO BRASIL"));
    EXPECT_TRUE(histories().isEmpty()) << "no row for 2025";
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt) "
                       "VALUES ('BB1', '2025', 77)"));
    const auto p = prepare("01/12/2024", "31/01/2025", QStringLiteral("BANCO DO BRASIL"));
    // February's movements do not count here: whole months before the start come from the month
    // columns, and SetUp filled those for January only. The 77 of the 2025 row is not used either.
    EXPECT_DOUBLE_EQ(p.opening, 1300.0) << "from 2024's row";
    EXPECT_EQ(histories(), QStringList{QStringLiteral("JANEIRO")});
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT saldoconta FROM financeiro WHERE codigo = ?"), {jan})
            .toDouble(),
        1400.0);
    // The missing 2025 row emptied the listing but did not change the opening.
    EXPECT_DOUBLE_EQ(none.opening, p.opening);
}

} // namespace
