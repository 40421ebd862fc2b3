/*
 * Replaces the program's dialog service while it lives, recording each request and taking the
 * reply from the front of a queue. Messages and input boxes have separate queues, so their scripts
 * are consumed independently.
 */
#include "tests/support/ScriptedDialogs.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qv::test {

ScriptedDialogs::ScriptedDialogs() {
    dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    dialogs::install(nullptr);
}

DialogResult ScriptedDialogs::show(const DialogRequest& request) {
    // Recorded before the queue is checked, so an unscripted dialog also appears in shown().
    shown_.push_back(request);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected dialog: [" << request.caption.toStdString() << "] "
                      << request.text.toStdString();
        // ADD_FAILURE() does not leave the function, so a result must still be chosen.
        switch (request.buttons) {
        case DialogButtons::Ok:
            return DialogResult::Ok;
        case DialogButtons::YesNo:
            return DialogResult::No;
        default:
            return DialogResult::Cancel;
        }
    }
    const DialogResult r = answers_.front();
    answers_.pop_front();
    return r;
}

std::optional<QString> ScriptedDialogs::input(const InputRequest& request) {
    asked_.push_back(request);
    if (inputs_.empty()) {
        ADD_FAILURE() << "unexpected input box: [" << request.caption.toStdString() << "] "
                      << request.prompt.toStdString();
        return std::nullopt;
    }
    const InputAnswer r = inputs_.front();
    inputs_.pop_front();
    // The flag keeps a cancelled box apart from one confirmed with empty text.
    if (r.cancelled)
        return std::nullopt;
    return r.text;
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const auto& r : shown_)
        out << r.text;
    return out;
}

// Drops unused answers along with the records, so allAnswersUsed() is true afterwards.
void ScriptedDialogs::clear() {
    answers_.clear();
    inputs_.clear();
    shown_.clear();
    asked_.clear();
}

} // namespace qv::test
