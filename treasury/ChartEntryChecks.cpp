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
    // The code is typed for a new account only; a change keeps it.
    if (!codeCheck_ || !inserting_)
        return {};
    using C = ChartOfAccounts;
    if (C::level(code) == 0)
        return {Step::Stay, C::message(C::CodeCheck::WrongLength)};
    if (code.size() == 1)
        return exists(code) ? Outcome{Step::CancelInsert, C::message(C::CodeCheck::Duplicate)}
                            : Outcome{Step::ToDescription, {}};
    return exists(C::parentOf(code)) ? Outcome{Step::ToDescription, {}}
                                     : Outcome{Step::Stay, C::message(C::CodeCheck::NoParent)};
}

ChartEntryChecks::Outcome ChartEntryChecks::enterDescription(const QString& code,
                                                             const Exists& exists) const {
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
