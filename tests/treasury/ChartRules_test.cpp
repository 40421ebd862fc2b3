// The chart's rules that need no database: the calendar, the code levels
// and display key, the registry's exit checks and the month's roll-up.
#include "treasury/ChartEntryChecks.h"
#include "treasury/ChartMonthRollUp.h"
#include "treasury/ChartOfAccounts.h"
#include "treasury/MonthCalendar.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qv;

TEST(MonthCalendar, DaysAndMonthFields) {
    struct Case {
        int year, month, days;
    } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29},
                 {2023, 1, 31}, {2023, 4, 30}, {2023, 12, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(MonthCalendar::DiasDoMes(c.year, c.month), c.days) << c.year << '/' << c.month;
    EXPECT_EQ(MonthCalendar::month(QStringLiteral("03")), 3);
    EXPECT_EQ(MonthCalendar::month(QStringLiteral("12")), 12);
    for (const char* refused : {"", "0", "00", "13", "-1", "a"})
        EXPECT_FALSE(MonthCalendar::month(QString::fromLatin1(refused))) << refused;
}

TEST(ChartOfAccountsRules, LevelsParentsAndAncestors) {
    EXPECT_EQ(ChartOfAccounts::parentOf(QStringLiteral("11101001")), QStringLiteral("11101"));
    EXPECT_EQ(ChartOfAccounts::parentOf(QStringLiteral("11101")), QStringLiteral("111"));
    EXPECT_EQ(ChartOfAccounts::parentOf(QStringLiteral("11")), QStringLiteral("1"));
    EXPECT_EQ(ChartOfAccounts::parentOf(QStringLiteral("1")), QString());
    EXPECT_EQ(ChartOfAccounts::level(QStringLiteral("1110")), 0);
    EXPECT_EQ(ChartOfAccounts::ancestorsOf(QStringLiteral("11101003")),
              (QStringList{"11101", "111", "11", "1"}));
    // Strictly shorter only: a 5-digit code is not its own ancestor.
    EXPECT_EQ(ChartOfAccounts::ancestorsOf(QStringLiteral("11101")),
              (QStringList{"111", "11", "1"}));
    EXPECT_EQ(ChartOfAccounts::digitsOf(QStringLiteral("1.1.1.01.___")), QStringLiteral("11101"));
}

TEST(ChartOfAccountsRules, DisplayKey) {
    EXPECT_EQ(ChartOfAccounts::chave(QStringLiteral("11101001"), QStringLiteral("CAIXA GERAL")),
              QStringLiteral("1.1.1.01.001   CAIXA GERAL"));
    EXPECT_EQ(ChartOfAccounts::chave(QStringLiteral("11"), QStringLiteral("ATIVO")),
              QStringLiteral("1.1. .  .   ") + QStringLiteral("   ATIVO"));
    const QString fifty(50, QLatin1Char('D'));
    const QString key = ChartOfAccounts::chave(QStringLiteral("11101001"), fifty);
    EXPECT_EQ(key.size(), 60);
    EXPECT_TRUE(key.endsWith(QString(45, QLatin1Char('D')))) << key.toStdString();
}

TEST(ChartOfAccountsRules, BalancesOfAMonth) {
    PlanAccount a;
    a.saldoant = 100;
    a.cred[0] = 50;
    a.deb[0] = 30;
    a.cred[2] = 10;
    EXPECT_EQ(a.openingOf(1), 100.0);
    EXPECT_EQ(a.balanceAfter(1), 120.0);
    EXPECT_EQ(a.openingOf(2), 120.0);
    EXPECT_EQ(a.balanceAfter(2), 120.0);
    EXPECT_EQ(a.balanceAfter(3), 130.0);
    EXPECT_EQ(a.openingOf(3), a.balanceAfter(2));
    EXPECT_EQ(ChartOfAccounts::openingExpression(1), QStringLiteral("coalesce(saldoant,0)"));
    EXPECT_EQ(ChartOfAccounts::openingExpression(3, QStringLiteral("p")),
              QStringLiteral("coalesce(p.saldoant,0)+coalesce(p.cred1,0)-coalesce(p.deb1,0)"
                             "+coalesce(p.cred2,0)-coalesce(p.deb2,0)"));
}

// The exits as the registry switches them: after a save a change saves
// only through "Gravar"; after a cancel also on leaving the description.
TEST(ChartEntryChecks, ExitChecksFollowTheWindowStates) {
    const QSet<QString> chart{QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("111")};
    const auto exists = [&](const QString& c) { return chart.contains(c); };
    using S = ChartEntryChecks::Step;
    ChartEntryChecks checks;
    checks.startInsert();
    struct Case {
        const char* code;
        S step;
        const char* message;
    } cases[] = {
        {"1110", S::Stay, "Preenchimento Incorreto..."},
        {"11101", S::ToDescription, ""},
        {"11201", S::Stay, "Conta Superior não Localizada. Cadastre primeiro a conta 1.1.2"},
        {"21101001", S::Stay, "Conta Superior não Localizada. Cadastre primeiro a conta 2"},
        {"", S::None, ""},
        {"1", S::CancelInsert, "Conta já Cadastrada"},
        {"2", S::ToDescription, ""}};
    for (const Case& c : cases) {
        const auto out = checks.leaveCode(QString::fromLatin1(c.code), exists);
        EXPECT_EQ(out.step, c.step) << c.code;
        EXPECT_EQ(out.message, QString::fromUtf8(c.message)) << c.code;
    }
    EXPECT_EQ(checks.enterDescription(QStringLiteral("111"), exists).step, S::CancelInsert);
    EXPECT_EQ(checks.enterDescription(QStringLiteral("1111"), exists).step, S::None);
    EXPECT_EQ(checks.leaveDescription(QStringLiteral(" ")).step, S::Stay);
    EXPECT_EQ(checks.leaveDescription(QStringLiteral("BANCOS")).step, S::Save);

    checks.browse(); // after a save
    checks.startChange();
    EXPECT_EQ(checks.leaveDescription(QStringLiteral("BANCOS")).step, S::None);
    EXPECT_EQ(checks.leaveCode(QStringLiteral("1110"), exists).step, S::None);
    EXPECT_EQ(checks.enterDescription(QStringLiteral("111"), exists).step, S::None);

    checks.browse(); // a cancel: the browse state, the panel cleared
    checks.clearPanel();
    checks.startChange();
    EXPECT_EQ(checks.leaveDescription(QStringLiteral("BANCOS")).step, S::Save);
}

TEST(ChartMonthRollUp, EachGroupReachesItsCodeAndItsShorterLevelsOnce) {
    using R = ChartMonthRollUp;
    const auto t = R::rollUp({{QStringLiteral("11101003"), {100, 0}},
                              {QStringLiteral("11101004"), {0, 40}},
                              {QStringLiteral("11101"), {7, 0}},
                              {QStringLiteral("11102001"), {-5, -8}},
                              {QString(), {99, 99}}});
    EXPECT_EQ(t.value(QStringLiteral("11101003")).credit, 100.0);
    EXPECT_EQ(t.value(QStringLiteral("11101004")).debit, 40.0);
    EXPECT_EQ(t.value(QStringLiteral("11101")).credit, 107.0) << "11101 counted once";
    EXPECT_EQ(t.value(QStringLiteral("11101")).debit, 40.0);
    for (const char* up : {"111", "11", "1"}) {
        EXPECT_EQ(t.value(QLatin1String(up)).credit, 107.0) << up;
        EXPECT_EQ(t.value(QLatin1String(up)).debit, 40.0) << up;
    }
    // Negative sums count as nothing for the code and its ancestors alike.
    EXPECT_EQ(t.value(QStringLiteral("11102001")).credit, 0.0);
    EXPECT_EQ(t.value(QStringLiteral("11102")).debit, 0.0);
    EXPECT_FALSE(t.contains(QString()));
}
