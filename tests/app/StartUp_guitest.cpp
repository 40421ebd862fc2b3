#include "app/StartUp.h"
#include "data/ReconnectDatabase.h"
#include "data/Tdm.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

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
