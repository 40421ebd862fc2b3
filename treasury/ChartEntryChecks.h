#pragma once
#include <QString>
#include <functional>

namespace qv {

// The three checks of the chart registry's entry fields and when each is
// on: the code check on leaving the code, the duplicate check on entering
// the description (a new account only) and the description check on leaving
// it, which saves. "Novo" clears the panel and turns all three on;
// "Alterar" turns the duplicate check off; the browse state turns the two
// exit checks off, and clearing the panel (a cancel, a deletion) turns them
// on again. So a change started right after a save saves only through
// "Gravar", and one started after a cancel also on leaving the description.
class ChartEntryChecks {
public:
    // Whether a code is in the chart.
    using Exists = std::function<bool(const QString& code)>;

    enum class Step {
        None,          // nothing to do
        Stay,          // focus back in the field, after the message
        ToDescription, // focus to the description
        CancelInsert,  // the message, then the insertion is cancelled
        Save,          // save as "Gravar"
    };
    struct Outcome {
        Step step = Step::None;
        QString message;
    };

    bool codeCheck() const { return codeCheck_; }
    bool descriptionCheck() const { return descriptionCheck_; }
    bool duplicateCheck() const { return duplicateCheck_; }
    bool inserting() const { return inserting_; }

    void startInsert();
    void startChange();
    void browse();
    void clearPanel();

    // Leaving the code field with `code` (its digits).
    Outcome leaveCode(const QString& code, const Exists& exists) const;
    // Entering the description field.
    Outcome enterDescription(const QString& code, const Exists& exists) const;
    // Leaving the description field with `text`.
    Outcome leaveDescription(const QString& text) const;

private:
    bool codeCheck_ = true;
    bool descriptionCheck_ = true;
    bool duplicateCheck_ = false;
    bool inserting_ = false;
};

} // namespace qv
