// The chart registry's steps, the monthly processing and the annual
// statement against the server.
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "tests/treasury/ChartFixture.h"
#include "treasury/AnnualChartStatement.h"
#include "treasury/ChartOfAccounts.h"
#include "treasury/MonthlyProcessing.h"

using namespace qv;

namespace {

class ChartProcessingTest : public test::ChartFixture {
protected:
    MonthlyProcessing::Result process(const char* mes, const char* ano, bool plano = true) {
        return MonthlyProcessing(*db).run(
            {QString::fromLatin1(mes), QString::fromLatin1(ano), plano});
    }
};

TEST_F(ChartProcessingTest, RegistryChecksSavesAndRebuildsTheKey) {
    ChartOfAccounts chart(*db);
    using C = ChartOfAccounts::CodeCheck;
    EXPECT_EQ(chart.checkCode(QStringLiteral("1110")), C::WrongLength);
    EXPECT_EQ(chart.checkCode(QStringLiteral("11201")), C::NoParent);
    EXPECT_EQ(chart.checkCode(QStringLiteral("1")), C::Duplicate);
    EXPECT_EQ(chart.checkCode(QStringLiteral("11101001")), C::Accepted);

    chart.insert(QStringLiteral("11101001"), QStringLiteral("CAIXA GERAL"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT chave FROM planocontas WHERE codigo = '11101001'")),
              QStringLiteral("1.1.1.01.001   CAIXA GERAL"));
    EXPECT_THROW(chart.insert(QStringLiteral("11101001"), QStringLiteral("OUTRA")), std::exception);
    EXPECT_THROW(chart.insert(QStringLiteral("11201001"), QStringLiteral("SEM PAI")),
                 std::exception);
    EXPECT_EQ(count(QStringLiteral("planocontas")), 7);

    const QString fifty(50, QLatin1Char('X'));
    EXPECT_TRUE(chart.change(QStringLiteral("11101001"), fifty));
    const auto a = chart.account(QStringLiteral("11101001"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->descricao, fifty);
    EXPECT_EQ(a->chave, QStringLiteral("1.1.1.01.001   ") + QString(45, QLatin1Char('X')));
    EXPECT_FALSE(chart.change(QStringLiteral("99"), QStringLiteral("NADA")));
}

TEST_F(ChartProcessingTest, DeletionRefusesAnAccountInUse) {
    ChartOfAccounts chart(*db);
    posting("11101004", QDate(2024, 3, 4), "D", {}, 10);
    using R = ChartOfAccounts::RemoveOutcome;
    EXPECT_EQ(chart.remove(QStringLiteral("111")), R::InUse) << "accounts below it";
    EXPECT_EQ(chart.remove(QStringLiteral("11101004")), R::InUse) << "a movement carries it";
    EXPECT_EQ(chart.remove(QStringLiteral("11101003")), R::Removed);
    EXPECT_EQ(rows(QStringLiteral("SELECT codigo FROM planocontas ORDER BY codigo")),
              (QStringList{"1", "11", "111", "11101", "11101004"}));
}

TEST_F(ChartProcessingTest, MonthRollsUpIntoEveryAncestorOnce) {
    posting("11101003", QDate(2024, 3, 1), "C", 100, {});
    posting("11101004", QDate(2024, 3, 31), "D", {}, 40);
    posting("11101004", QDate(2024, 4, 1), "D", {}, 1000); // April
    for (int pass = 0; pass < 2; ++pass) {
        const auto r = process("03", "2024");
        ASSERT_EQ(r.outcome, MonthlyProcessing::Outcome::Done);
        EXPECT_EQ(r.month, 3);
        EXPECT_EQ(month("11101003", 3), QStringLiteral("100|0")) << pass;
        EXPECT_EQ(month("11101004", 3), QStringLiteral("0|40")) << pass;
        for (const char* up : {"11101", "111", "11", "1"})
            EXPECT_EQ(month(up, 3), QStringLiteral("100|40")) << up << " pass " << pass;
    }
    // A movement on a group account counts once there.
    posting("11101", QDate(2024, 3, 10), "C", 7, {});
    process("3", "2024");
    EXPECT_EQ(month("11101", 3), QStringLiteral("107|40"));
    EXPECT_EQ(month("1", 3), QStringLiteral("107|40"));
    // Every current account has its month, with or without movements.
    EXPECT_EQ(rows(QStringLiteral("SELECT conta, cred3, deb3 FROM contascorrente_saldo "
                                  "WHERE ano = '2024' ORDER BY conta")),
              (QStringList{"BB1|107|40", "CX|0|0"}));
    // Without the box the chart keeps its month.
    run(QStringLiteral("DELETE FROM financeiro"));
    process("3", "2024", false);
    EXPECT_EQ(month("1", 3), QStringLiteral("107|40"));
    EXPECT_EQ(rows(QStringLiteral("SELECT cred3 FROM contascorrente_saldo WHERE conta = 'BB1'")),
              QStringList{"0"});
}

TEST_F(ChartProcessingTest, NegativeSumsAreClampedForTheCodeAndItsAncestors) {
    posting("11101003", QDate(2024, 3, 1), "C", -30, {});
    posting("11101004", QDate(2024, 3, 1), "C", 50, {});
    process("3", "2024");
    EXPECT_EQ(month("11101003", 3), QStringLiteral("0|0"));
    EXPECT_EQ(month("11101", 3), QStringLiteral("50|0")) << "the parent is its children's sum";
}

TEST_F(ChartProcessingTest, AnAccountsMonthSumsBelowZeroAreStoredAsZero) {
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, cred3, deb3) "
                       "VALUES ('CX', '2024', 99, 99)"));
    movement("CX", QDate(2024, 3, 2), "C", -30, {});
    movement("CX", QDate(2024, 3, 3), "C", 10, {});
    movement("CX", QDate(2024, 3, 4), "D", {}, -5);
    ASSERT_EQ(process("3", "2024", false).outcome, MonthlyProcessing::Outcome::Done);
    EXPECT_EQ(rows(QStringLiteral("SELECT cred3, deb3 FROM contascorrente_saldo "
                                  "WHERE conta = 'CX' AND ano = '2024'")),
              QStringList{QStringLiteral("0|0")});
}

TEST_F(ChartProcessingTest, RefusalsAndFailuresChangeNothing) {
    posting("11101003", QDate(2024, 3, 1), "C", 100, {});
    process("3", "2024");
    const QStringList before = chart();
    const QStringList years = rows(QStringLiteral("SELECT * FROM contascorrente_saldo"));
    EXPECT_EQ(process("", "2024").outcome, MonthlyProcessing::Outcome::Incomplete);
    EXPECT_EQ(process("0", "2024").outcome, MonthlyProcessing::Outcome::InvalidMonth);
    EXPECT_EQ(process("13", "2024").outcome, MonthlyProcessing::Outcome::InvalidMonth);

    // A failure on the chart's last write, after the year rows and the
    // month's zeroing, takes both back.
    posting("11101003", QDate(2024, 3, 2), "C", 5, {});
    run(QStringLiteral("CREATE TRIGGER fail_plan_1 BEFORE UPDATE ON planocontas FOR EACH ROW "
                       "BEGIN IF NEW.codigo = '1' AND NEW.cred3 > 0 THEN SIGNAL SQLSTATE '45000' "
                       "SET MESSAGE_TEXT = 'falha'; END IF; END"));
    EXPECT_THROW(process("3", "2024"), std::exception);
    run(QStringLiteral("DROP TRIGGER fail_plan_1"));
    EXPECT_EQ(chart(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM contascorrente_saldo")), years);
}

TEST_F(ChartProcessingTest, AnnualStatementRecomputesTheYearAllOrNothing) {
    posting("11101003", QDate(2024, 5, 2), "C", 100, {});
    posting("11101003", QDate(2024, 5, 20), "D", {}, 30);
    posting("11101004", QDate(2023, 5, 20), "C", 999, {});    // another year
    run(QStringLiteral("UPDATE planocontas SET cred1 = 55")); // an older processing
    Query rows(db->ZConnection1);
    std::vector<int> progress;
    const auto p = AnnualChartStatement(*db).prepare(QStringLiteral("2024"), rows,
                                                     [&](int m) { progress.push_back(m); });
    ASSERT_EQ(p.outcome, AnnualChartStatement::Outcome::Ready);
    EXPECT_EQ(p.title, QStringLiteral("Demonstrativo Plano de Contas - Ano: 2024"));
    EXPECT_EQ(progress.size(), 12u);
    for (const char* code : {"11101003", "11101", "111", "11", "1"})
        EXPECT_EQ(month(code, 5), QStringLiteral("100|30")) << code;
    EXPECT_EQ(month("11101004", 5), QStringLiteral("0|0"));
    EXPECT_EQ(month("1", 1), QStringLiteral("0|0"));
    EXPECT_EQ(rows.recordCount(), 6);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("codigo")).asString(), QStringLiteral("1"));

    // An empty year is refused before the chart is touched.
    const QStringList before = chart();
    Query other(db->ZConnection1);
    EXPECT_EQ(AnnualChartStatement(*db).prepare(QStringLiteral(" "), other).outcome,
              AnnualChartStatement::Outcome::NoYear);
    EXPECT_EQ(chart(), before);

    // A failure in December, after eleven months were rewritten for 2023,
    // leaves the chart holding 2024.
    posting("11101003", QDate(2023, 12, 5), "C", 1, {});
    run(QStringLiteral("CREATE TRIGGER fail_december BEFORE UPDATE ON planocontas FOR EACH ROW "
                       "BEGIN IF NEW.cred12 > 0 THEN SIGNAL SQLSTATE '45000' "
                       "SET MESSAGE_TEXT = 'falha'; END IF; END"));
    EXPECT_THROW(AnnualChartStatement(*db).prepare(QStringLiteral("2023"), other), std::exception);
    run(QStringLiteral("DROP TRIGGER fail_december"));
    EXPECT_EQ(chart(), before);
}

} // namespace
