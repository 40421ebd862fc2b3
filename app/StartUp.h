#pragma once
#include "app/ApplicationTitle.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class QtTranslations;
class Tdm;

// The application's title, also the main window's caption.

// From process start to the main window's message loop: the data module
// first, one connection attempt with the build's settings, then the main
// window. Tests replace the settings and the main window through Options.
class StartUp {
public:
    struct Options {
        std::optional<ConnectionSettings> settings; // the build's when empty
        // TFrmPrincipal::create() when empty; a null window (the main window
        // refused to run) ends the start-up.
        std::function<std::unique_ptr<QWidget>()> createMainWindow;
        // Where Qt's own translations are looked for; the system's when empty.
        QString qtTranslationsFolder = {};
    };

    StartUp();
    explicit StartUp(Options options);
    ~StartUp();

    // Puts Qt's own texts in Portuguese (when the system has them), creates
    // the data module and connects. When the server cannot be reached or
    // refuses the login, shows the server, the reason and what to check,
    // with "Tente Novamente", and returns false: no window opens.
    // Also false when the main window refuses to run.
    bool start();
    // Runs the message loop until the main window closes.
    int exec();

    Tdm* dataModule() const { return dm_.get(); }
    QWidget* mainWindow() const { return mainWindow_.get(); }

private:
    Options options_;
    std::unique_ptr<QtTranslations> qtTexts_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<QWidget> mainWindow_;
};

// The program's entry.
int RunApplication(int argc, char** argv);

} // namespace qv
