#pragma once
// The checks of a period typed into two masked date edits, shared by the
// windows that filter by period: nothing is checked while an edit shows its
// blank mask.
#include "platform/core/Dialogs.h"
#include "platform/ui/MaskedDateEdit.h"

namespace qv::period {

// Leaving the start: a text that names no day is refused, the focus back.
inline void checkStart(MaskedDateEdit* start, const QString& caption) {
    if (!start->isBlank() && !start->date().isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"), caption);
        start->setFocus();
    }
}

enum class EndCheck { Accepted, Invalid, BeforeStart };

// Where the windows differ when the end is left.
struct EndRules {
    // An end before the start empties both and sends the operator back to
    // the start (else the focus goes back on the end).
    bool clearBothWhenEarlier = false;
    // A good end with a blank start passes (an open-ended search).
    bool blankStartPasses = false;
};

// Leaving the end: both must name days and the end may not come before the
// start; a refusal puts the focus back on the end.
inline EndCheck checkEnd(MaskedDateEdit* start, MaskedDateEdit* end, const QString& caption,
                         EndRules rules = {}) {
    if (end->isBlank())
        return EndCheck::Accepted;
    if (rules.blankStartPasses && start->isBlank() && end->date().isValid())
        return EndCheck::Accepted;
    if (!start->date().isValid() || !end->date().isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"), caption);
        end->setFocus();
        return EndCheck::Invalid;
    }
    if (end->date() < start->date()) {
        dialogs::warn(QStringLiteral("Data inferior à data inicial de pesquisa!!"), caption);
        if (rules.clearBothWhenEarlier) {
            start->clear();
            end->clear();
            start->setFocus();
        } else {
            end->setFocus();
        }
        return EndCheck::BeforeStart;
    }
    return EndCheck::Accepted;
}

} // namespace qv::period
