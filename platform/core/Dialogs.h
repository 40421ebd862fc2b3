#pragma once
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qv {

enum class DialogIcon { None, Information, Warning, Error, Question };
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DialogResult { Ok, Cancel, Yes, No };

struct DialogRequest {
    QString text;
    QString caption;
    DialogIcon icon = DialogIcon::None;
    DialogButtons buttons = DialogButtons::Ok;
    DialogResult defaultButton = DialogResult::Ok;
};

struct InputRequest {
    QString caption;
    QString prompt;
    QString defaultText;
    bool password = false;
};

// Every message, confirmation and input box of the program goes through the
// installed service, so that tests can answer them from a script.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual DialogResult show(const DialogRequest& request) = 0;
    // The text typed, or nothing when the operator cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
};

namespace dialogs {

// The service in force: the one installed, else the default one, else a
// service that answers every dialog with its safe button (Ok, No, Cancel, no
// text) and logs it, so that code without a screen never blocks.
DialogService& service();
// Installs `s` (not owned) over the default; nullptr goes back to the default.
void install(DialogService* s);
// The service used when none is installed (the program sets the message
// boxes of its windows here at start-up).
void setDefault(DialogService* s);
// The answer of a box closed without choosing: Ok, No for Yes/No, else Cancel.
DialogResult safeAnswer(DialogButtons buttons);

DialogResult message(const QString& text, const QString& caption,
                     DialogIcon icon = DialogIcon::None, DialogButtons buttons = DialogButtons::Ok,
                     DialogResult defaultButton = DialogResult::Ok);
// An "Atenção" notice with the information icon, the program's usual message.
void inform(const QString& text, const QString& caption = QStringLiteral("Atenção"));
void warn(const QString& text, const QString& caption = QStringLiteral("Atenção"));
void error(const QString& text, const QString& caption = QStringLiteral("Atenção"));
// Yes/No question; true on Yes.
bool confirm(const QString& text, const QString& caption = QStringLiteral("Atenção"),
             DialogResult defaultButton = DialogResult::No);
// Runs `work`; an error it throws is shown to the operator as an error
// message with its own text. False when it threw.
bool attempt(const std::function<void()>& work);
std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                const QString& defaultText = QString(), bool password = false);

} // namespace dialogs

} // namespace qv
