#include "app/StartUp.h"
#include "data/ReconnectDatabase.h"
#include "data/Tdm.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

TEST(StartUp, UnreachableServerShowsOneMessageAndNoWindow) {
    test::ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    ConnectionSettings s = test::serverSettings();
    s.port = 1; // nothing listens there
    s.database = QStringLiteral("inexistente");
    bool windowMade = false;
    StartUp startUp(StartUp::Options{s, [&] {
                                         windowMade = true;
                                         return std::make_unique<QWidget>();
                                     }});
    EXPECT_FALSE(startUp.start());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Tente Novamente"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção! Sistema Fora do Ar"));
    EXPECT_FALSE(windowMade);
    EXPECT_EQ(startUp.mainWindow(), nullptr);
    EXPECT_EQ(startUp.exec(), 1) << "no message loop without a main window";
}

// A server on another machine that cannot be reached safely: trying again
// would not help, so the clerk reads what was refused, at the start and at a
// reconnection.
TEST(StartUp, ARefusedSecureLinkSaysWhyAndOpensNoWindow) {
    test::ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    dialogs.answer(DialogResult::Ok);
    ConnectionSettings s = test::serverSettings();
    s.host = QStringLiteral("127.0.0.2"); // another machine; no authority file
    const QString why =
        QStringLiteral("O servidor de banco de dados 127.0.0.2:%1 está em outra máquina e só é "
                       "acessado com TLS, mas falta o arquivo da autoridade certificadora "
                       "copiado dele (QV_DB_CA_FILE em data/database.env). A conexão sem "
                       "criptografia foi recusada.")
            .arg(s.port);
    bool windowMade = false;
    StartUp startUp(StartUp::Options{s, [&] {
                                         windowMade = true;
                                         return std::make_unique<QWidget>();
                                     }});
    EXPECT_FALSE(startUp.start());
    EXPECT_FALSE(windowMade);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, why);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção! Sistema Fora do Ar"));

    EXPECT_FALSE(ReconnectDatabase());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].text, why);
    EXPECT_EQ(dialogs.shown()[1].icon, DialogIcon::Warning);
}

TEST(StartUp, ReachableServerOpensTheMainWindowWithTheTitle) {
    test::ScriptedDialogs dialogs;
    StartUp startUp(StartUp::Options{test::TestDatabase::shared().settings(),
                                     [] { return std::make_unique<QWidget>(); }});
    ASSERT_TRUE(startUp.start());
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_NE(startUp.mainWindow(), nullptr);
    EXPECT_EQ(startUp.mainWindow()->windowTitle(), kApplicationTitle);
    EXPECT_EQ(qv::dm, startUp.dataModule());
    EXPECT_TRUE(qv::dm->ZConnection1.isOpen());
}

namespace {

// The texts of the save dialog a report's export opens, as the clerk sees
// them: its buttons and its labels.
QStringList saveDialogTexts() {
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (const QPushButton* b : box->findChildren<QPushButton*>())
            if (b->isVisible())
                texts << b->text().remove(QLatin1Char('&'));
        for (const QLabel* l : box->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty())
                texts << l->text().remove(QLatin1Char('&'));
        box->reject();
    });
    QFileDialog::getSaveFileName(nullptr, QStringLiteral("Exportar"), QString(),
                                 QStringLiteral("PDF (*.pdf)"), nullptr,
                                 QFileDialog::DontUseNativeDialog);
    return texts;
}

} // namespace

// Qt's own dialogs speak the shop's language from the start.
TEST(StartUp, QtsOwnDialogsReadPortuguese) {
    test::ScriptedDialogs dialogs;
    {
        StartUp startUp(StartUp::Options{test::TestDatabase::shared().settings(),
                                         [] { return std::make_unique<QWidget>(); }});
        ASSERT_TRUE(startUp.start());
        const QStringList texts = saveDialogTexts();
        EXPECT_TRUE(texts.contains(QStringLiteral("Salvar"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Cancelar"))) << texts.join('|').toStdString();
        for (const char* english : {"Save", "Cancel", "Look in:", "File name:", "Files of type:"})
            EXPECT_FALSE(texts.contains(QLatin1String(english))) << english;
    }
    // Without the translations on the machine the program starts all the
    // same, with Qt's English texts.
    QTemporaryDir none;
    StartUp::Options options{test::TestDatabase::shared().settings(),
                             [] { return std::make_unique<QWidget>(); }};
    options.qtTranslationsFolder = none.path();
    StartUp startUp(options);
    ASSERT_TRUE(startUp.start());
    EXPECT_NE(startUp.mainWindow(), nullptr);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(saveDialogTexts().contains(QStringLiteral("Save")));
}

TEST(StartUp, ReconnectDatabaseWarnsWhileTheServerIsDownAndWorksAfter) {
    test::ScriptedDialogs dialogs;
    ConnectionSettings down = test::TestDatabase::shared().settings();
    down.port = 1;
    Tdm module(down);
    Tdm* previous = qv::dm;
    qv::dm = &module;
    dialogs.answer(DialogResult::Ok);
    EXPECT_FALSE(ReconnectDatabase());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Tente Novamente"));
    EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Warning);
    EXPECT_FALSE(module.ZConnection1.isOpen());

    module.ZConnection1.setSettings(test::TestDatabase::shared().settings()); // the server is back
    EXPECT_TRUE(ReconnectDatabase());
    EXPECT_EQ(dialogs.shown().size(), 1u);
    module.ZConnection1.close();
    module.clientes.open(); // the next query finds the connection open again
    EXPECT_TRUE(module.ZConnection1.isOpen());
    qv::dm = previous;
}
