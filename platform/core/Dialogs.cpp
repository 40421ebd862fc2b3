/*
 * Sends each message, question and input box to a single DialogService chosen at the moment of the
 * call. The helpers build a request and pass it to service(), so a change of service takes effect
 * from the next dialog on. Without any service the answers come from safeAnswer and the texts go
 * to the log.
 */
#include "platform/core/Dialogs.h"

#include <QtGlobal>

namespace qv {
namespace {
// Returns a reference to the pointer so that install can assign through it; being local to the
// function, it is set up before any use.
DialogService*& installed() {
    static DialogService* s = nullptr;
    return s;
}

DialogService*& fallback() {
    static DialogService* s = nullptr;
    return s;
}

// Answers without a screen: the safe button, and a line in the log.
class UnattendedDialogs : public DialogService {
public:
    DialogResult show(const DialogRequest& request) override {
        qWarning("%s: %s", qUtf8Printable(request.caption), qUtf8Printable(request.text));
        return dialogs::safeAnswer(request.buttons);
    }
    std::optional<QString> input(const InputRequest& request) override {
        qWarning("%s: %s", qUtf8Printable(request.caption), qUtf8Printable(request.prompt));
        return std::nullopt;
    }
};
} // namespace

namespace dialogs {

DialogService& service() {
    static UnattendedDialogs unattended;
    if (installed())
        return *installed();
    return fallback() ? *fallback() : unattended;
}

void install(DialogService* s) {
    installed() = s;
}

void setDefault(DialogService* s) {
    fallback() = s;
}

DialogResult safeAnswer(DialogButtons buttons) {
    switch (buttons) {
    case DialogButtons::Ok:
        return DialogResult::Ok;
    case DialogButtons::YesNo:
        return DialogResult::No;
    case DialogButtons::OkCancel:
    case DialogButtons::YesNoCancel:
        return DialogResult::Cancel;
    }
    // Reached only by a value outside the enum.
    return DialogResult::Ok;
}

DialogResult message(const QString& text, const QString& caption, DialogIcon icon,
                     DialogButtons buttons, DialogResult defaultButton) {
    return service().show(DialogRequest{text, caption, icon, buttons, defaultButton});
}

void inform(const QString& text, const QString& caption) {
    message(text, caption, DialogIcon::Information);
}

void warn(const QString& text, const QString& caption) {
    message(text, caption, DialogIcon::Warning);
}

void error(const QString& text, const QString& caption) {
    message(text, caption, DialogIcon::Error);
}

// Any answer but Yes counts as a no, including the No given when nobody is there to answer.
bool confirm(const QString& text, const QString& caption, DialogResult defaultButton) {
    return message(text, caption, DialogIcon::Question, DialogButtons::YesNo, defaultButton) ==
           DialogResult::Yes;
}

// Catches only what derives from std::exception, AppError included; anything else passes through
// to the caller. Work done before the throw is not undone.
bool attempt(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        error(QString::fromUtf8(e.what()));
        return false;
    }
}

std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                const QString& defaultText, bool password) {
    return service().input(InputRequest{caption, prompt, defaultText, password});
}

} // namespace dialogs

} // namespace qv
