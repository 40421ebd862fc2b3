#pragma once
// The checks of a period typed into two masked date edits, shared by the
// receivables windows: nothing is checked while an edit shows its blank mask.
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

// Leaving the end: both must name days and the end may not come before the
// start; a refusal puts the focus back on the end.
inline EndCheck checkEnd(MaskedDateEdit* start, MaskedDateEdit* end, const QString& caption) {
    if (end->isBlank())
        return EndCheck::Accepted;
    if (!start->date().isValid() || !end->date().isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"), caption);
        end->setFocus();
        return EndCheck::Invalid;
    }
    if (end->date() < start->date()) {
        dialogs::warn(QStringLiteral("Data inferior à data inicial de pesquisa!!"), caption);
        end->setFocus();
        return EndCheck::BeforeStart;
    }
    return EndCheck::Accepted;
}

} // namespace qv::period
