// The NF-e window as a shop in Pernambuco meets it on a 1366x768 screen:
// the issuer's state of a settings file that names none, the buttons in
// sight, and the settings told before the service status is asked.
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingSettingsTabs.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "platform/files/DataFolder.h"
#include "platform/files/IniFile.h"
#include "platform/locale/ShopClock.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;

namespace {

class PeShopWindow : public ::testing::Test, public ShopDatabase {
protected:
    void SetUp() override {
        SetDataFolder(dir.path());
        run(QStringLiteral("UPDATE parametros SET cidade = 'RECIFE', uf = 'PE', "
                           "codigo_municipio = '2611606'"));
    }
    void TearDown() override { SetDataFolder(QString()); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

// A fresh settings file names no state: the window serves the shop's own
// authority. A state the file names is kept.
TEST_F(PeShopWindow, TheIssuersStateIsTheShopsWhereTheFileNamesNone) {
    {
        TfEnvioNfe w;
        EXPECT_EQ(w.settings->cbUF->currentText(), QStringLiteral("PE"));
        EXPECT_EQ(w.settings->read().uf, QStringLiteral("PE"));
    }
    IniFile file(IssuingSettings::iniPath());
    file.WriteString(QStringLiteral("WebService"), QStringLiteral("UF"), QStringLiteral("BA"));
    file.UpdateFile();
    TfEnvioNfe w;
    EXPECT_EQ(w.settings->cbUF->currentText(), QStringLiteral("BA"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// Once the program has started, its clock holds the shop's state, read
// from the settings row at the start: opening the window reads the row no
// more for it, and its state is still the shop's.
TEST_F(PeShopWindow, TheWindowTakesTheShopsStateFromTheProgramsClock) {
    const auto selects = [&] {
        return scalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                     "WHERE VARIABLE_NAME = 'COM_SELECT'"))
            .toInt();
    };
    const auto selectsOpening = [&] {
        const int before = selects();
        TfEnvioNfe w;
        EXPECT_EQ(w.settings->cbUF->currentText(), QStringLiteral("PE"));
        return selects() - before;
    };
    const int unstarted = selectsOpening();
    UseShopClock(QStringLiteral("PE")); // as the program does once started
    const int started = selectsOpening();
    UseMachineClock();
    EXPECT_EQ(started, unstarted - 1);
}

// On the clerk's screen the window's commands are in sight whole, without
// scrolling anything, and the window itself fits.
TEST_F(PeShopWindow, TheButtonsAreOnScreenAt1366x768) {
    TfEnvioNfe w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_TRUE(qv::test::outsideScreen(w).isEmpty())
        << qv::test::outsideScreen(w).join('|').toStdString();
    for (QPushButton* b : {w.btnStatusServ, w.btMontar, w.btnSalvarConfig}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->visibleRegion(), QRegion(b->rect())) << "the whole button shows";
    }
}

// "Status de Serviço" with no certificate chosen: the settings check tells
// what to do, as it does before a note is sent, and nothing is asked of
// the authority.
TEST_F(PeShopWindow, TheServiceStatusTellsTheSettingsFirst) {
    TfEnvioNfe w;
    ASSERT_TRUE(w.settings->read().arquivoPFX.isEmpty());
    const QString problem = w.issueProblem();
    ASSERT_TRUE(problem.startsWith(QStringLiteral("Nenhum certificado digital foi escolhido")))
        << problem.toStdString();
    dialogs.answer(DialogResult::Ok);
    w.btnStatusServ->click();
    EXPECT_EQ(dialogs.texts(), QStringList{problem});
}

} // namespace
