/*
 * Decides what should follow when the clerk moves between the chart registry's entry fields. The
 * start, browse and clear methods set four flags; the enter and leave methods only read them and
 * return a step, leaving focus, messages and saving to the caller. Whether a code exists is asked
 * through a function the caller supplies.
 */
#include "treasury/ChartEntryChecks.h"
#include "treasury/ChartOfAccounts.h"

namespace qv {

void ChartEntryChecks::startInsert() {
    inserting_ = true;
    duplicateCheck_ = true;
    clearPanel();
}

void ChartEntryChecks::startChange() {
    inserting_ = false;
    duplicateCheck_ = false;
}

// The insertion and duplicate flags are left as they were.
void ChartEntryChecks::browse() {
    codeCheck_ = false;
    descriptionCheck_ = false;
}

void ChartEntryChecks::clearPanel() {
    codeCheck_ = true;
    descriptionCheck_ = true;
}

ChartEntryChecks::Outcome ChartEntryChecks::leaveCode(const QString& code,
                                                      const Exists& exists) const {
    // The code is typed for a new account only; a change keeps it. An empty
    // field lets the clerk go elsewhere (to cancel, say): the save refuses it.
    if (!codeCheck_ || !inserting_ || code.isEmpty())
        return {};
    using C = ChartOfAccounts;
    const C::CodeVerdict v = C::checkCode(code, exists);
    // A duplicate ends the insertion, while a wrong length or a missing parent keeps the clerk in
    // the field to correct the code.
    switch (v.check) {
    case C::CodeCheck::Accepted:
        return {Step::ToDescription, {}};
    case C::CodeCheck::Duplicate:
        return {Step::CancelInsert, v.message};
    case C::CodeCheck::WrongLength:
    case C::CodeCheck::NoParent:
        break;
    }
    return {Step::Stay, v.message};
}

ChartEntryChecks::Outcome ChartEntryChecks::enterDescription(const QString& code,
                                                             const Exists& exists) const {
    // The lookup comes last, so none is made during a change or for an empty code.
    if (!duplicateCheck_ || !inserting_ || code.isEmpty() || !exists(code))
        return {};
    return {Step::CancelInsert, ChartOfAccounts::message(ChartOfAccounts::CodeCheck::Duplicate)};
}

ChartEntryChecks::Outcome ChartEntryChecks::leaveDescription(const QString& text) const {
    if (!descriptionCheck_)
        return {};
    return {text.trimmed().isEmpty() ? Step::Stay : Step::Save, {}};
}

} // namespace qv
