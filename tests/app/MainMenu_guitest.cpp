// The main menu, toolbar and keys: every gate kind against the users table.
#include "app/MainMenuTable.h"
#include "app/TFrmPrincipal.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Stands in for a window of a later subsystem: records that it was opened
// and with what caption, then closes itself.
class FakeWindow : public QDialog {
public:
    // All fakes share this one class, so the name passed in is what tells them apart in the lists.
    FakeWindow(const QString& cls, QWidget* parent) : QDialog(parent), cls_(cls) {}
    // Static, because the handler creates the windows and the tests hold no pointer to them. The
    // lists keep growing until cleared, so a test that compares them whole has to empty them
    // between steps.
    static inline QStringList opened;
    static inline QStringList captions;

protected:
    // Recording happens on show, not on construction: a window created but never opened leaves no
    // entry, and the caption is the one it had when it appeared.
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        opened << cls_;
        captions << windowTitle();
        // Runs on the next pass of the event loop, not inside showEvent. A caller that opened the
        // window with exec() is in its loop by then, and accept() ends it; otherwise the handler
        // would wait for a clerk.
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    QString cls_;
};

void registerFake(const QString& cls) {
    // The name is captured by value because the factory runs after this function has returned.
    WindowRegistry::registerWindow(cls, [cls](QWidget* p) { return new FakeWindow(cls, p); });
}

// Runs menu entries by handler name, or sends keys, and compares the windows opened and the
// messages shown with what the user's levels allow. One Tdm serves the whole suite, while each
// test gets its own main window. user() sets up the rights; rows already loaded in dm->usuarios
// stay in use until that dataset is closed or an entry reloads it.
class MainMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = new Tdm(TestDatabase::shared().settings());
        dm = db;
        // The registrations follow the menu table, so a new entry whose target starts with TFrm
        // gets its fake without a change here.
        for (const MenuEntry& e : MainMenuTable::entries())
            if (!e.target.isEmpty() && e.target.startsWith(QLatin1String("TFrm")))
                registerFake(e.target);
    }
    static void TearDownTestSuite() {
        // Cleared before the delete, so that the global does not point at a freed object.
        dm = nullptr;
        delete db;
    }
    // Leaves ADMIN as the only user and no salesperson at all. Closing usuarios drops the rows
    // loaded by the previous test, which would otherwise still decide the gates.
    void SetUp() override {
        FakeWindow::opened.clear();
        FakeWindow::captions.clear();
        session().reset();
        run(QStringLiteral("DELETE FROM usuarios WHERE nome <> 'ADMIN'"));
        run(QStringLiteral("DELETE FROM fornecedores"));
        dm->usuarios.close();
        main = std::make_unique<TFrmPrincipal>();
    }
    // Values are bound to the question marks, so a name such as D'ÁVILA needs no escaping.
    void run(const QString& sql, const QVariantList& values = {}) {
        dm->ZConnection1.run(sql, values);
    }
    // A user with every level '0' but the one given.
    void user(const QString& name, const QString& column, const QVariant& level) {
        // The same name is used again from case to case; without the delete, a level from the
        // previous case would remain.
        run(QStringLiteral("DELETE FROM usuarios WHERE nome = ?"), {name});
        run(QStringLiteral("INSERT INTO usuarios (nome, senha) VALUES (?, 0x393B433E42)"), {name});
        // A column name cannot be bound as a value, so it goes into the text of the statement. An
        // empty one leaves all levels as inserted, for entries that need no right.
        if (!column.isEmpty())
            run(QStringLiteral("UPDATE usuarios SET `%1` = ? WHERE nome = ?").arg(column),
                {level, name});
        // Sets the session's user without checking a password and without reloading usuarios; a
        // test that has already loaded the rows closes the dataset itself.
        session().logIn(name);
    }
    // The function keys look for the logged-in user's name in apelido, so the test passes that
    // same name here.
    void salesperson(const QString& nickname) {
        run(QStringLiteral("INSERT INTO fornecedores (tipo, nome, apelido) VALUES ('F', ?, ?)"),
            {nickname, nickname});
    }

    // A key for the main window (not shown: its first show would log in).
    void pressKey(int key) {
        // sendEvent delivers at once and straight to the window, so it needs neither focus nor
        // visibility. It does not take ownership, so the event may live on the stack.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(main.get(), &press);
    }

    static inline Tdm* db = nullptr;
    std::unique_ptr<TFrmPrincipal> main;
    ScriptedDialogs dialogs;
};

// One user level, one menu entry and the outcome. An empty column means that no level is raised;
// with both opens and message null, the entry must refuse without a word.
struct GateCase {
    const char* column;
    const char* level; // nullptr: NULL in the column
    const char* handler;
    const char* opens;   // window expected, or nullptr
    const char* message; // message expected, or nullptr
};

// Levels are not a plain scale. Level 1 in parametros opens the fiscal notes but not the
// parameters, which need 2; yet in contasreceber level 6 opens the receivables and is refused at
// the cheque deposit, which level 5 opens. NULL and empty text are both refused.
TEST_F(MainMenuTest, GatesOfTheEntries) {
    const GateCase cases[] = {
        {"parametros", "1", "Parmetros1Click", nullptr, "Acesso não Permitido"},
        {"parametros", "1", "NotaFiscal1Click", "TFrmNotasFiscais", nullptr},
        {"parametros", "1", "ImportarXMLNFE1Click", "TFrmImpXMLnfe", nullptr},
        {"parametros", "2", "Parmetros1Click", "TFrmParametros", nullptr},
        {"parametros", "5", "Parmetros1Click", "TFrmParametros", nullptr},
        {"parametros", "0", "NotaFiscal1Click", nullptr, "Acesso não Permitido"},
        {"contasreceber", "6", "ContasaReceber1Click", "TFrmReceber", nullptr},
        {"contasreceber", "6", "CartesdeCrdito1Click", "TFrmCadClientesCartao", nullptr},
        {"contasreceber", "6", "DepsitoCheques1Click", nullptr, "Acesso não Permitido"},
        {"contasreceber", "5", "DepsitoCheques1Click", "TFrmDepositoCH", nullptr},
        {"contascorrente", "6", "ContasCorrentes1Click", nullptr, "Acesso não Permitido"},
        {"contascorrente", "5", "ContasCorrentes1Click", "TFrmContasCorrentes", nullptr},
        {"usuarios", "4", "Usurios1Click", nullptr, "Acesso não Permitido"},
        {"usuarios", "5", "Usurios1Click", "TFrmCadUsuarios", nullptr},
        {"clientes", "4", "SpeedButton3Click", nullptr, nullptr}, // silent gate
        {"clientes", "5", "SpeedButton3Click", "TFrmSangria", nullptr},
        {"abastecimento", "4", "SpeedButton2Click", nullptr, "Acesso não Permitido"},
        {"conhecimentos", "1", "SpeedButton1Click", "TFrmVendaRefaturar", nullptr},
        {"contaspagar", nullptr, "ContasaPagar1Click", nullptr, "Acesso não Permitido"},
        {"contaspagar", "", "ContasaPagar1Click", nullptr, "Acesso não Permitido"},
        {"relfinanceiro", nullptr, "DocumentosReceber1Click", nullptr, "Acesso não Permitido"},
        {"", "", "AlterarSenha1Click", "TFrmAlterarSenha", nullptr},
        {"", "", "btfuncionariosClick", "TFrmTrocaReclam", nullptr},
        {"", "", "AniversariantesdoMs1Click", "TFrmAnivMes", nullptr},
        {"usuarios", "5", "Rastro1Click", "TFrmRastro", nullptr},
        {"usuarios", "4", "Rastro1Click", nullptr, "Acesso não Permitido"},
        {"", "", "ImportarServios1Click", nullptr, "Janela ainda não disponível"},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(std::string(c.handler) + " " + c.column + "=" + (c.level ? c.level : "NULL"));
        FakeWindow::opened.clear();
        dialogs.clear();
        if (c.message)
            dialogs.answer(DialogResult::Ok);
        // A QVariant that has a type but no value is bound as NULL, which keeps that case apart
        // from the empty text.
        user(QStringLiteral("OPERADOR"), QString::fromLatin1(c.column),
             c.level ? QVariant(QString::fromLatin1(c.level))
                     : QVariant(QMetaType::fromType<QString>()));
        dm->usuarios.close(); // the rows of this case's user
        // True for refused entries as well, so it does not tell whether a window opened; the two
        // lists below do.
        ASSERT_TRUE(main->runHandler(QString::fromLatin1(c.handler)));
        EXPECT_EQ(FakeWindow::opened,
                  c.opens ? QStringList{QString::fromLatin1(c.opens)} : QStringList{});
        EXPECT_EQ(dialogs.texts(),
                  c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        if (c.message) {
            EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Information);
        }
    }
}

TEST_F(MainMenuTest, UnknownUserIsRefusedLikeLevelZero) {
    // SetUp left only ADMIN in the table, so this name has no row to read a level from.
    session().logIn(QStringLiteral("NINGUEM"));
    dialogs.answer(DialogResult::Ok);
    main->runHandler(QStringLiteral("Clientes1Click"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Acesso não Permitido")});
    EXPECT_TRUE(FakeWindow::opened.isEmpty());
}

// The checkout's and the exchange window's salesperson prompts put the
// nickname into panel 3; the gates still read the user who gave a password.
TEST_F(MainMenuTest, SalespersonNicknameNeitherGrantsNorLocksRights) {
    user(QStringLiteral("OPERADOR"), QStringLiteral("contasreceber"), QStringLiteral("0"));
    session().setUserName(QStringLiteral("ADMIN")); // a salesperson nicknamed ADMIN
    dialogs.answer(DialogResult::Ok);
    main->runHandler(QStringLiteral("ContasaReceber1Click"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Acesso não Permitido")});
    EXPECT_TRUE(FakeWindow::opened.isEmpty());

    // The opposite case: the rights are ADMIN's and the name shown has no row in usuarios. No
    // answer is queued, since both entries must open without a message.
    session().logIn(QStringLiteral("ADMIN"));
    session().setUserName(QStringLiteral("MARIA")); // no user of that name
    dialogs.clear();
    main->runHandler(QStringLiteral("ContasaReceber1Click"));
    main->runHandler(QStringLiteral("Usurios1Click"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(FakeWindow::opened,
              (QStringList{QStringLiteral("TFrmReceber"), QStringLiteral("TFrmCadUsuarios")}));
    EXPECT_EQ(session().userName(), QStringLiteral("MARIA")) << "panel 3 keeps the nickname";
}

TEST_F(MainMenuTest, FunctionKeysAskForASalesperson) {
    // F5 with the level but no salesperson of that nickname.
    user(QStringLiteral("D'ÁVILA"), QStringLiteral("romaneio"), QStringLiteral("3"));
    dialogs.answer(DialogResult::Ok);
    pressKey(Qt::Key_F5);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vendedor não Cadastrado!!!")});
    EXPECT_TRUE(FakeWindow::opened.isEmpty());

    // The nickname with an apostrophe is found as it stands.
    salesperson(QStringLiteral("D'ÁVILA"));
    dialogs.clear();
    pressKey(Qt::Key_F5);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(FakeWindow::opened, QStringList{QStringLiteral("TFrmOtica")});

    // F3 passes its own level first, then asks the same question.
    user(QStringLiteral("BETO"), QStringLiteral("fornecedores"), QStringLiteral("1"));
    // The rows loaded by the first F5 do not include BETO; kept, they would have him refused as an
    // unknown user.
    dm->usuarios.close();
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // TFrmOtica is still in the list, and the F7 check at the end compares the whole of it.
    FakeWindow::opened.clear();
    pressKey(Qt::Key_F3);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vendedor não Cadastrado!!!")});

    // F5 with level '0': the level refusal, before any salesperson check.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // BETO has a level in fornecedores only, and he is no salesperson either. Getting the level
    // message shows which of the two checks comes first.
    pressKey(Qt::Key_F5);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Acesso não Permitido")});

    // F7 opens the checkout.
    dialogs.clear();
    // Opens for BETO as he is, with no salesperson row and no level except the one in
    // fornecedores.
    pressKey(Qt::Key_F7);
    EXPECT_EQ(FakeWindow::opened, QStringList{QStringLiteral("TFrmCheckout")});
}

// Both levels drop to '0' in a single statement after the rows were loaded. The customers entry
// still opens on the loaded '5', while the users entry reads the table again and refuses, so the
// difference comes only from when the rows are read.
TEST_F(MainMenuTest, LevelChangesApplyAtOnceOnlyWhereUsersAreReloaded) {
    user(QStringLiteral("OPERADOR"), QStringLiteral("clientes"), QStringLiteral("5"));
    run(QStringLiteral("UPDATE usuarios SET usuarios = '5' WHERE nome = 'OPERADOR'"));
    main->runHandler(QStringLiteral("Clientes1Click")); // loads the users
    run(QStringLiteral(
        "UPDATE usuarios SET clientes = '0', usuarios = '0' WHERE nome = 'OPERADOR'"));
    FakeWindow::opened.clear();
    main->runHandler(QStringLiteral("Clientes1Click"));
    EXPECT_EQ(FakeWindow::opened, QStringList{QStringLiteral("TFrmCadClientes")})
        << "rows loaded last";
    dialogs.answer(DialogResult::Ok);
    main->runHandler(QStringLiteral("Usurios1Click"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Acesso não Permitido")}) << "reloaded";
}

// FakeWindow sets no title of its own and records it on show, so the caption must be set by the
// opening side before the window appears.
TEST_F(MainMenuTest, OpenedWindowsGetTheirCaption) {
    user(QStringLiteral("OPERADOR"), QStringLiteral("financeiro"), QStringLiteral("1"));
    main->runHandler(QStringLiteral("Financeiro1Click"));
    EXPECT_EQ(FakeWindow::captions, QStringList{QStringLiteral("Financeiro - Fluxo de Caixa")});
}

TEST_F(MainMenuTest, MenuToolbarAndEntriesThatDoNothing) {
    QStringList top;
    for (QAction* a : main->MainMenu1->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{QStringLiteral("Cadastros"), QStringLiteral("Movimentação"),
                                QStringLiteral("Financeiro"), QStringLiteral("Relatórios"),
                                QStringLiteral("Ferramentas"), QStringLiteral("Sobre")}));
    // Every menu action with a handler runs its entry by name.
    int handlers = 0;
    // A menu action and its handler are tied by name alone: the action's object name plus "Click"
    // must be found in the table. Renaming either side lowers this count, and the total below has
    // to follow when entries with handlers are added or removed.
    for (QAction* a : main->MainMenu1->findChildren<QAction*>())
        if (!a->objectName().isEmpty() &&
            MainMenuTable::find(a->objectName() + QStringLiteral("Click")))
            ++handlers;
    EXPECT_EQ(handlers, 51);

    QStringList buttons;
    for (QToolButton* b :
         main->findChild<QWidget*>(QStringLiteral("Panel1"))->findChildren<QToolButton*>())
        buttons << b->text();
    EXPECT_EQ(buttons.size(), 9);
    EXPECT_EQ(buttons.first(), QStringLiteral("Clientes"));
    EXPECT_EQ(buttons.last(), QStringLiteral("Sair"));

    // Entries without a handler: nothing at all.
    user(QStringLiteral("OPERADOR"), QString(), QVariant());
    // The user has no rights here, so an entry that did reach a gate would show up as a refusal
    // message. Separators and the titles of submenus are skipped, as they are not entries.
    for (QAction* a : main->MainMenu1->findChildren<QAction*>())
        if (a->objectName().isEmpty() && !a->isSeparator() && !a->menu())
            a->trigger();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(FakeWindow::opened.isEmpty());
}

} // namespace
