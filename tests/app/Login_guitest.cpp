// Login, user switch and the main window's start: date-format check, first
// show and status bar.
#include "app/StartUp.h"
#include "app/TFrmBemVindo.h"
#include "app/TFrmPrincipal.h"
#include "app/TFrmWelcome.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/RegionalSettings.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;
using qv::test::whenModal;

namespace {

// Drives the login dialog, the user switch and the program's start with simulated keys and focus
// changes, against the shared test database. The checks of both dialogs run when the focus leaves
// a field, so moving the focus is the action under test in most steps. An expected message gets
// its answer queued in ScriptedDialogs beforehand, and its text is compared afterwards. The start
// test cannot step through a modal login itself, so it leaves the clerk's steps with whenModal
// before calling start(). Session, dm, regional settings and clock are shared by the whole process
// and are put back around each test.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session outlives the fixture: a user left by an earlier test would break the check
        // that refused logins leave the user name empty.
        session().reset();
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // dm only borrows the object; db stays its owner.
        dm = db.get();
    }
    // dm is cleared while db is still alive, since members are destroyed after TearDown; the
    // global thus never points at a deleted Tdm. A date format or fixed time installed by one test
    // would otherwise carry over into the next.
    void TearDown() override {
        dm = nullptr;
        RegionalSettings::reset();
        Clock::reset();
    }
    std::unique_ptr<Tdm> db;
    ScriptedDialogs dialogs;
};

TEST_F(LoginTest, AdminLogsInWithTheRightPassword) {
    TFrmBemVindo login;
    ASSERT_TRUE(qv::test::activate(login));
    login.edusuario->setFocus();
    QTest::keyClicks(login.edusuario, QStringLiteral("admin"));
    EXPECT_EQ(login.edusuario->text(), QStringLiteral("ADMIN")) << "typing turns into upper case";
    QTest::keyClick(login.edusuario, Qt::Key_Return);
    // Return in the name field moves on to the password; a second Return there does the login.
    ASSERT_EQ(QApplication::focusWidget(), login.edsenha);
    QTest::keyClicks(login.edsenha, QStringLiteral("admin"));
    QTest::keyClick(login.edsenha, Qt::Key_Return);
    EXPECT_TRUE(login.loggedIn());
    EXPECT_FALSE(login.applicationEnded());
    EXPECT_EQ(session().userName(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(dialogs.shown().empty());
}

// The three refusals happen in one dialog, so each step starts from the fields and focus the
// previous one left. Recorded texts pile up too, which is why the later steps look at back()
// instead of the whole list.
TEST_F(LoginTest, RefusalsOfTheLogin) {
    TFrmBemVindo login;
    ASSERT_TRUE(qv::test::activate(login));

    // A name that is not registered keeps the focus in the name field.
    dialogs.answer(DialogResult::Ok);
    login.edusuario->setFocus();
    login.edusuario->setText(QStringLiteral("FULANO"));
    login.edsenha->setFocus();
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Usuário não cadastrado")});
    EXPECT_EQ(dialogs.shown().back().icon, DialogIcon::Warning);
    EXPECT_EQ(QApplication::focusWidget(), login.edusuario);

    // No password.
    dialogs.answer(DialogResult::Ok);
    login.edusuario->setText(QStringLiteral("ADMIN"));
    // ADMIN is registered, so this move passes; the message comes from the next one, which leaves
    // the password empty. The name has to be filled for that: with both fields empty the same move
    // ends the program.
    login.edsenha->setFocus();
    login.edusuario->setFocus();
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Senha Obrigatória"));
    EXPECT_EQ(QApplication::focusWidget(), login.edsenha);

    // A wrong one empties the field and goes back to the name.
    dialogs.answer(DialogResult::Ok);
    login.edsenha->setText(QStringLiteral("ADMINX"));
    login.edusuario->setFocus();
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Acesso não permitido"));
    EXPECT_TRUE(login.edsenha->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), login.edusuario);

    EXPECT_FALSE(login.loggedIn());
    EXPECT_TRUE(session().userName().isEmpty());
    EXPECT_TRUE(login.isVisible());
    login.close();
    EXPECT_TRUE(login.isVisible()) << "only a login or leaving the program closes it";
}

// Neither way out shows a message, so no answer is queued. Each gets its own dialog, because
// applicationEnded() is already true on the first.
TEST_F(LoginTest, EscOrBothFieldsEmptyEndTheProgram) {
    {
        TFrmBemVindo login;
        ASSERT_TRUE(qv::test::activate(login));
        login.edusuario->setFocus();
        QTest::keyClick(login.edusuario, Qt::Key_Escape);
        EXPECT_TRUE(login.applicationEnded());
    }
    {
        TFrmBemVindo login;
        ASSERT_TRUE(qv::test::activate(login));
        login.edsenha->setFocus();
        login.edusuario->setFocus();
        EXPECT_TRUE(login.applicationEnded());
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// CAIXA is put into the session directly, so the test can tell a refused switch (still CAIXA) from
// an accepted one (ADMIN). Each attempt uses a new dialog.
TEST_F(LoginTest, UserSwitchChangesTheUserOnlyWithTheRightPassword) {
    session().logIn(QStringLiteral("CAIXA"));
    {
        // A name that is not registered: the switch's own caption, focus back.
        TFrmWelcome sw;
        ASSERT_TRUE(qv::test::activate(sw));
        dialogs.answer(DialogResult::Ok);
        sw.EdUsuario->setFocus();
        sw.EdUsuario->setText(QStringLiteral("FULANO"));
        sw.EdSenha->setFocus();
        ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Usuário não cadastrado")});
        EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Administrador"));
        EXPECT_EQ(QApplication::focusWidget(), sw.EdUsuario);
        // The next block expects exactly one text in the list, so this one must go first.
        dialogs.clear();
    }
    {
        TFrmWelcome sw;
        ASSERT_TRUE(qv::test::activate(sw));
        dialogs.answer(DialogResult::Ok);
        sw.EdUsuario->setFocus();
        sw.EdUsuario->setText(QStringLiteral("ADMIN"));
        sw.EdSenha->setFocus();
        sw.EdSenha->setText(QStringLiteral("ERRADA"));
        sw.EdUsuario->setFocus();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Acesso não permitido")});
        EXPECT_EQ(session().userName(), QStringLiteral("CAIXA"));
    }
    {
        TFrmWelcome sw;
        ASSERT_TRUE(qv::test::activate(sw));
        sw.EdUsuario->setFocus();
        sw.EdUsuario->setText(QStringLiteral("ADMIN"));
        sw.EdSenha->setFocus();
        sw.EdSenha->setText(QStringLiteral("ADMIN"));
        sw.EdUsuario->setFocus();
        EXPECT_EQ(session().userName(), QStringLiteral("ADMIN"));
    }
}

TEST_F(LoginTest, ShortDateFormatWithoutLeadingZerosIsRefusedBeforeAnyLogin) {
    RegionalSettings wrong;
    wrong.shortDateFormat = QStringLiteral("d/M/yyyy");
    RegionalSettings::install(wrong);
    dialogs.answer(DialogResult::Ok);
    bool loginShown = false;
    // Should a login appear after all, this notes it and closes it, so the test fails instead of
    // waiting in a modal window.
    const auto watch = whenModal<TFrmBemVindo>([&](TFrmBemVindo* w) {
        loginShown = true;
        w->done(0);
    });
    StartUp startUp(StartUp::Options{TestDatabase::shared().settings(), {}});
    EXPECT_FALSE(startUp.start());
    // Runs the event loop briefly, so that a login queued for later would also be noticed.
    QTest::qWait(50);
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(startUp.mainWindow(), nullptr);
    ASSERT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Configuração da Data do Windows, Inválida")});
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Error);

    // With other text around "dd/MM/yyyy" the format is accepted.
    wrong.shortDateFormat = QStringLiteral("ddd dd/MM/yyyy");
    RegionalSettings::install(wrong);
    EXPECT_TRUE(TFrmPrincipal::VerificarFormatoData());
}

TEST_F(LoginTest, StartShowsTheLoginThenTheLoggedInState) {
    // 10:00 in the shop (its state's -03:00), which the program shows as
    // such whatever this machine's zone.
    Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(10, 0, 0), Qt::OffsetFromUTC, -3 * 3600));
    db->ZConnection1.run(
        QStringLiteral("UPDATE parametros SET fantasia = 'ÓTICA VISÃO', contabanco = 'BB01'"));
    // The check below reads pgto without a WHERE, so the title inserted next must be the only row.
    db->ZConnection1.run(QStringLiteral("DELETE FROM docreceber"));
    // A card title due yesterday: the first show settles it before it
    // shows the trade name.
    db->ZConnection1.run(QStringLiteral(
        "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido) "
        "VALUES (9017, 'CC', 'V1', '2024-04-19', '2024-05-19', 80, 80)"));
    // Must be in place before start(), as the login runs modally. The window is activated first
    // because Qt gives keyboard focus only within the active window; the last move back to the
    // name, with both fields filled, does the login.
    const auto watch = whenModal<TFrmBemVindo>([](TFrmBemVindo* w) {
        QApplication::setActiveWindow(w);
        w->edusuario->setFocus();
        w->edusuario->setText(QStringLiteral("ADMIN"));
        w->edsenha->setFocus();
        w->edsenha->setText(QStringLiteral("ADMIN"));
        w->edusuario->setFocus();
    });
    StartUp startUp(StartUp::Options{TestDatabase::shared().settings(), {}});
    ASSERT_TRUE(startUp.start());
    auto* main = qobject_cast<TFrmPrincipal*>(startUp.mainWindow());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quorvin Otica - Sistema Integrado de Gestão"));
    // The trade name is filled in during the first show, so the test waits for it before reading
    // the other panels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->panel2Text().isEmpty(); }, 5000));
    EXPECT_EQ(main->panelText(3), QStringLiteral("ADMIN"));
    EXPECT_EQ(main->panel2Text(), QStringLiteral("ÓTICA VISÃO"));
    // The payment date is the title's due date, 2024-05-19, not the fixed today, 2024-05-20.
    EXPECT_EQ(db->ZConnection1.scalar(QStringLiteral("SELECT pgto FROM docreceber")).toDate(),
              QDate(2024, 5, 19))
        << "card titles due are settled at the first show";
    // The test program is not the shop's program file.
    EXPECT_EQ(main->panelText(5), QStringLiteral("Versão: Nome de Arquivo Inválido"));
    EXPECT_EQ(main->panelText(7), QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return main->panelText(0).startsWith(QLatin1String("Data: ")); }, 1000));
    EXPECT_EQ(main->panelText(0), QStringLiteral("Data: 20/05/2024"));
    // Exact to the second despite the waits above, because the clock is fixed.
    EXPECT_EQ(main->panelText(1), QStringLiteral("Hora: 10:00:00"));
    EXPECT_TRUE(dialogs.shown().empty());

    // Every return to the main window drops the connection.
    dm->ZConnection1.ensureOpen();
    // Activating a window that is already active changes nothing in Qt, so the main window has to
    // lose its active state first.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(main);
    QTest::qWait(20);
    EXPECT_FALSE(dm->ZConnection1.isOpen());

    // So does closing it.
    dm->ZConnection1.ensureOpen();
    // The connection was opened again just before; otherwise the check after closing would pass on
    // the state left by the return above.
    main->close();
    EXPECT_FALSE(dm->ZConnection1.isOpen());
}

// A file that does not exist gives a fixed text, which the status bar shows after "Versão: "; an
// existing one gives its date and time.
TEST_F(LoginTest, VersionTextComesFromTheProgramFileDate) {
    EXPECT_EQ(TFrmPrincipal::DataArquivo(QStringLiteral("/nao/existe/Veridadovedezuv")),
              QStringLiteral("Nome de Arquivo Inválido"));
    // The running test program is a file sure to exist. Its date is unknown here, so only the
    // format is checked: fromString gives an invalid date for text that does not match.
    const QString self = QCoreApplication::applicationFilePath();
    const QString text = TFrmPrincipal::DataArquivo(self);
    EXPECT_TRUE(QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy hh:mm:ss")).isValid())
        << text.toStdString();
}

} // namespace
