// The accepted filter combinations of the receivables listing.
#include "receivables/ReceivablesListing.h"

#include <gtest/gtest.h>

using namespace qv;
using L = ReceivablesListing;

namespace {

const std::pair<QDate, QDate> kPeriod{QDate(2024, 3, 1), QDate(2024, 3, 31)};

// Filters that hold exactly what a rule asks for.
L::Filters filtersOf(const L::Rule& r) {
    // Starts empty, so a field the rule does not ask for stays unset and cannot steer the match to
    // another rule.
    L::Filters f;
    if (r.issue)
        f.issue = kPeriod;
    if (r.due)
        f.due = kPeriod;
    if (r.payment)
        f.payment = kPeriod;
    if (r.kind)
        f.kind = QStringLiteral("BL - BOLETO");
    // Both kinds of client test get code and name together, because a rule marked by name looks at
    // the name and a code alone would not satisfy it. For other values both stay empty.
    if (r.client == L::ClientTest::Present || r.client == L::ClientTest::PresentByName) {
        f.clientCode = QStringLiteral("10");
        f.clientName = QStringLiteral("JOAO DA SILVA");
    }
    return f;
}

} // namespace

// Turns each rule back into filters and asks match for them. If an earlier rule accepted the same
// combination, the number found would differ from the rule's own.
TEST(ReceivablesListing, EveryRuleIsTheFirstToMatchItsOwnCombination) {
    // Pins the size of the table, since the loop below would also pass on an empty one.
    ASSERT_EQ(L::rules().size(), 32u);
    for (const L::Rule& r : L::rules()) {
        const L::Filters f = filtersOf(r);
        const L::Rule* found = L::match(r.option, f);
        ASSERT_NE(found, nullptr) << "rule " << r.number;
        EXPECT_EQ(found->number, r.number);
        const auto s = L::statement(r.option, r, f);
        ASSERT_TRUE(s) << "rule " << r.number;
        EXPECT_EQ(s->lines.last(), QStringLiteral("order by ") + QLatin1String(r.order));
        // Four lines, one more, the rule's own lines and the closing order by: a rule with two
        // lines of its own gives 4 + 1 + 2 + 1 = 8.
        EXPECT_EQ(s->lines.size(), 4 + 1 + static_cast<int>(r.lines.size()) + 1);
    }
}

// Each case pairs an option with filters that must find no rule, so match has to return null
// instead of falling back to a looser rule that ignores one of the filters.
TEST(ReceivablesListing, CombinationsNoRuleHoldsBuildNothing) {
    struct Case {
        L::Option option;
        L::Filters filters;
        const char* why;
    };
    L::Filters clientAndKind;
    clientAndKind.clientCode = QStringLiteral("10");
    clientAndKind.clientName = QStringLiteral("JOAO DA SILVA");
    clientAndKind.kind = QStringLiteral("BL");
    L::Filters issueOnly;
    issueOnly.issue = kPeriod;
    L::Filters kindOnly;
    kindOnly.kind = QStringLiteral("BL");
    L::Filters twoPeriods;
    twoPeriods.payment = kPeriod;
    twoPeriods.due = kPeriod;
    L::Filters payment;
    payment.payment = kPeriod;
    for (const Case& c : {Case{L::Option::Vencidas, clientAndKind, "client and kind"},
                          Case{L::Option::Vencidas, issueOnly, "no issue period when overdue"},
                          Case{L::Option::Geral, kindOnly, "kind alone in general"},
                          Case{L::Option::Geral, twoPeriods, "payment with another period"},
                          Case{L::Option::EmAberto, payment, "payment when open"},
                          Case{L::Option::Geral, {}, "nothing filled"}})
        EXPECT_EQ(L::match(c.option, c.filters), nullptr) << c.why;
}

TEST(ReceivablesListing, RulesMarkedByNameJudgeTheClientByItsName) {
    L::Filters f;
    // The name is left empty as it would be for an unknown code. A rule that judges by name then
    // sees no client, and the due period decides.
    f.clientCode = QStringLiteral("999"); // typed, but no client has it
    f.due = kPeriod;
    const L::Rule* r = L::match(L::Option::Vencidas, f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->number, 3); // the due period alone
    // A code that is no number never reaches a query.
    f.clientName = QStringLiteral("X");
    // The last character is the letter O, not a zero. The name is filled now, so match succeeds
    // and the refusal has to come from statement, which returns an empty optional.
    f.clientCode = QStringLiteral("1O");
    const L::Rule* withClient = L::match(L::Option::Vencidas, f);
    ASSERT_NE(withClient, nullptr);
    EXPECT_FALSE(L::statement(L::Option::Vencidas, *withClient, f));
}

TEST(ReceivablesListing, PaymentRulesListOnlyPaidTitlesByPaymentDate) {
    L::Filters f;
    f.payment = kPeriod;
    const L::Rule* r = L::match(L::Option::Geral, f);
    ASSERT_NE(r, nullptr);
    const auto s = L::statement(L::Option::Geral, *r, f);
    ASSERT_TRUE(s);
    // The lines are joined with spaces so that the check does not depend on which line holds the
    // condition.
    EXPECT_TRUE(s->lines.join(' ').contains(QStringLiteral("(D.pgto is not null)")));
    // The period binds exactly two values, its first day before its last, here 1 and 31 March
    // 2024.
    EXPECT_EQ(s->values, (QVariantList{kPeriod.first, kPeriod.second}));
    EXPECT_EQ(s->lines.last(), QStringLiteral("order by D.pgto"));
}
