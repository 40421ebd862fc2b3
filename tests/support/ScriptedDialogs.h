#pragma once
#include "platform/core/Dialogs.h"

#include <deque>
#include <optional>
#include <vector>

namespace qv::test {

// Answers the program's dialogs from a script and records what they said.
// A dialog nobody scripted fails the running test and gets the safe answer
// (Ok, No, Cancel, or no text), so a test never blocks on a message box.
class ScriptedDialogs : public DialogService {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answer(DialogResult result) { answers_.push_back(result); }
    // The text typed in the next input box; nothing means the box is cancelled.
    void answerInput(const std::optional<QString>& text) {
        inputs_.push_back({!text.has_value(), text.value_or(QString())});
    }

    DialogResult show(const DialogRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;

    const std::vector<DialogRequest>& shown() const { return shown_; }
    const std::vector<InputRequest>& asked() const { return asked_; }
    // Texts of the messages shown, in order.
    QStringList texts() const;
    void clear();
    bool allAnswersUsed() const { return answers_.empty() && inputs_.empty(); }

private:
    DialogService* previous_ = nullptr;
    std::deque<DialogResult> answers_;
    struct InputAnswer {
        bool cancelled;
        QString text;
    };
    std::deque<InputAnswer> inputs_;
    std::vector<DialogRequest> shown_;
    std::vector<InputRequest> asked_;
};

} // namespace qv::test
