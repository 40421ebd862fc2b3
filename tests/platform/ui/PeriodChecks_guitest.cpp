// Leaving the end of a typed period, under the two rules where windows differ.
#include "platform/ui/PeriodChecks.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// One typed period with the rules to check it under and what must follow: the outcome, the
// message, whether both edits are emptied and where the focus ends.
struct EndCase {
    const char* start;
    const char* end;
    period::EndRules rules;
    period::EndCheck outcome;
    const char* message; // "" for none
    bool cleared;        // both edits emptied
    bool focusOnStart;   // else on the end, when refused
};

// Each EndCase in the list at the end runs as a test of its own.
class PeriodEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(PeriodEnd, RefusesAndMovesTheFocusAsItsRulesSay) {
    const EndCase& c = GetParam();
    qv::test::ScriptedDialogs dialogs;
    QWidget window;
    auto* start = new MaskedDateEdit(&window);
    auto* end = new MaskedDateEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(start);
    layout->addWidget(end);
    ASSERT_TRUE(qv::test::activate(window));
    start->setText(QString::fromUtf8(c.start));
    end->setText(QString::fromUtf8(c.end));
    // Read back from the edit, so the later comparison is with the text as the mask shows it.
    const QString typedStart = start->text();
    end->setFocus();
    const bool message = *c.message != '\0';
    // The answer has to be waiting before the check runs, because the message is shown inside that
    // call.
    if (message)
        dialogs.answer(DialogResult::Ok);

    EXPECT_EQ(period::checkEnd(start, end, QStringLiteral("Atenção"), c.rules), c.outcome);
    EXPECT_EQ(dialogs.texts(), message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    EXPECT_EQ(start->isBlank() && end->isBlank(), c.cleared);
    if (!c.cleared) {
        EXPECT_EQ(start->text(), typedStart);
    }
    // The focus is checked only after a refusal; an accepted period makes no promise about it.
    if (c.outcome != period::EndCheck::Accepted) {
        EXPECT_EQ(QApplication::focusWidget(), c.focusOnStart ? start : end);
    }
}

const char* const kEarlier = "Data inferior à data inicial de pesquisa!!";
// Under the defaults a blank start is refused and an earlier end leaves both edits as typed.
const period::EndRules kStrict{};
// Here a blank start lets any valid end pass, and an end before the start empties both edits.
const period::EndRules kSearch{.clearBothWhenEarlier = true, .blankStartPasses = true};

// The rules part in two places. With a blank start, 31/03/2025 is Invalid under kStrict and
// Accepted under kSearch. From 10/03 to 01/03 both give BeforeStart, but kSearch also clears the
// edits and moves the focus to the start. A blank end passes under kStrict.
INSTANTIATE_TEST_SUITE_P(
    Rules, PeriodEnd,
    ::testing::Values(
        EndCase{"01/03/2025", "31/03/2025", kStrict, period::EndCheck::Accepted, "", false, false},
        EndCase{"01/03/2025", "  /  /    ", kStrict, period::EndCheck::Accepted, "", false, false},
        EndCase{"01/03/2025", "31/02/2025", kSearch, period::EndCheck::Invalid, "Data Inválida!",
                false, false},
        EndCase{"  /  /    ", "31/03/2025", kStrict, period::EndCheck::Invalid, "Data Inválida!",
                false, false},
        EndCase{"  /  /    ", "31/03/2025", kSearch, period::EndCheck::Accepted, "", false, false},
        EndCase{"10/03/2025", "01/03/2025", kStrict, period::EndCheck::BeforeStart, kEarlier, false,
                false},
        EndCase{"10/03/2025", "01/03/2025", kSearch, period::EndCheck::BeforeStart, kEarlier, true,
                true}));

} // namespace
