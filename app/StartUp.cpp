#include "app/StartUp.h"
#include "BuildSettings.h"
#include "app/OlderDataFiles.h"
#include "app/TFrmPrincipal.h"
#include "data/DatabaseVersion.h"
#include "data/ReconnectDatabase.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/QtTranslations.h"
#include "platform/locale/ShopClock.h"
#include "platform/ui/QtDialogService.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace qv {

StartUp::StartUp() : StartUp(Options{}) {}

StartUp::StartUp(Options options) : options_(std::move(options)) {}

StartUp::~StartUp() {
    mainWindow_.reset();
    UseMachineClock();
    if (dm == dm_.get())
        dm = nullptr;
}

namespace {

// The shop's files an older version left beside the program in this build
// go to the data folder, and the operator is told where.
void MoveOlderDataFiles() {
    const QString beside = QCoreApplication::applicationDirPath();
    if (QDir::cleanPath(beside) != QDir::cleanPath(QString::fromUtf8(build::kProgramFolder)))
        return;
    const DataFilesMove moved = OlderDataFiles::move(beside, DataFolder());
    const QString text = moved.message(beside, DataFolder());
    if (text.isEmpty())
        return;
    if (moved.kept.isEmpty() && moved.failed.isEmpty())
        dialogs::inform(text);
    else
        dialogs::warn(text);
}

} // namespace

bool StartUp::start() {
    QCoreApplication::setApplicationName(kApplicationTitle);
    // Before the first message: its buttons are Qt's too.
    qtTexts_ = std::make_unique<QtTranslations>(options_.qtTranslationsFolder.isEmpty()
                                                    ? QtTranslations::systemFolder()
                                                    : options_.qtTranslationsFolder);
    MoveOlderDataFiles();
    dm_ = options_.settings ? std::make_unique<Tdm>(*options_.settings) : std::make_unique<Tdm>();
    dm = dm_.get();
    dm_->ZConnection1.close();
    // Every session the program opens is checked: a program of another
    // version than the database's opens no window until the two are of one
    // version, and one at work does no more work once it meets such a
    // database (a server's database upgraded or set up again meanwhile).
    DatabaseVersion::checkEveryOpening(dm_->ZConnection1);
    try {
        dm_->ZConnection1.open();
    } catch (const RefusedDatabaseError& e) {
        dialogs::message(e.message(), e.caption());
        return false;
    } catch (const std::exception& e) {
        dialogs::message(ConnectionFailureText(e), QStringLiteral("Atenção! Sistema Fora do Ar"));
        return false;
    }
    // From here on every date the program takes, for the books, the notes and
    // their files, is of the shop's clock in its state (or the fixed offset
    // the invoice settings give), whatever this machine's zone; and so is
    // the database's day and time on every session.
    try {
        UseShopClock(ShopParameters::heading(dm_->ZConnection1).uf);
    } catch (const std::exception&) {
        // No settings row yet: the machine's clock until there is one.
    }
    mainWindow_ = options_.createMainWindow ? options_.createMainWindow() : TFrmPrincipal::create();
    if (!mainWindow_) // the main window refused to run
        return false;
    mainWindow_->setWindowTitle(kApplicationTitle);
    // Fill the screen even where no window manager honours "maximised".
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow_->setGeometry(screen->availableGeometry());
    mainWindow_->showMaximized();
    return true;
}

int StartUp::exec() {
    return mainWindow_ ? QApplication::exec() : 1;
}

int RunApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QtDialogService messageBoxes;
    dialogs::setDefault(&messageBoxes);
    StartUp startUp;
    if (!startUp.start())
        return 1;
    return startUp.exec();
}

} // namespace qv
