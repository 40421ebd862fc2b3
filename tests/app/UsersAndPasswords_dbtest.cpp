// Users registry steps and the password change.
#include "app/LoginCheck.h"
#include "app/PasswordChange.h"
#include "app/TFrmAlterarSenha.h"
#include "app/TFrmBemVindo.h"
#include "app/TFrmCadUsuarios.h"
#include "app/TFrmWelcome.h"
#include "app/UserAccounts.h"
#include "data/AccessGate.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::highlightedRow;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Runs the user registry, password change and login code against a test database, half through
// real windows driven by focus and key events, half through the classes behind them. Each test
// starts with two users, ADMIN and MARIA (password CAFE), an empty audit table rastro and MARIA
// logged in. Windows are given no data module of their own, so the global dm must point at the
// fixture's before one is built. Dialog answers are queued before the step that opens the dialog,
// and results are then read back by SQL, by a login check or from the recorded dialog texts.
class UsersTest : public ::testing::Test {
protected:
    // The database is shared between tests, so leftovers are deleted here, at the start, rather
    // than trusted to a previous test's end. ADMIN is kept; with MARIA added, the name order is
    // ADMIN, MARIA, which the tests that press "last" count on.
    void SetUp() override {
        session().reset();
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // The windows and expectInStep reach the data through this global, while the fixture keeps
        // ownership in db.
        dm = db.get();
        run(QStringLiteral("DELETE FROM usuarios WHERE nome <> 'ADMIN'"));
        run(QStringLiteral("DELETE FROM rastro"));
        // The password is bound as a value because its scrambled form is bytes, not text to paste
        // into SQL. The email and the web password 'x' are filled so that a test can see the
        // latter cleared.
        run(QStringLiteral("INSERT INTO usuarios (nome, senha, email, senhaUsuario) VALUES "
                           "('MARIA', ?, 'm@x', 'x')"),
            {LoginCheck::scramblePassword(QStringLiteral("CAFE"))});
        session().logIn(QStringLiteral("MARIA"));
    }
    // The fixture's members are destroyed after TearDown, so dm is emptied first and is not left
    // pointing at a deleted module.
    void TearDown() override { dm = nullptr; }
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.run(sql, values);
    }
    QVariant scalar(const QString& sql) { return db->ZConnection1.scalar(sql); }
    // Closes the users dataset first, so that rows loaded by an earlier step are dropped before
    // the check; a password just saved is then judged by what the table holds.
    bool canLogIn(const QString& name, const QString& password) {
        db->usuarios.close();
        return LoginCheck(*db).passwordMatches(name, password);
    }
    std::unique_ptr<Tdm> db;
};

// Calls the exit check directly, with no window: it takes the column and the typed text and gives
// back the text to store, or no value for a refusal.
TEST_F(UsersTest, LevelFieldsAcceptTheirOwnSets) {
    struct Case {
        const char* column;
        const char* typed;
        const char* stored; // nullptr: refused
    };
    // The accepted set depends on the column: 6 is stored for contasreceber and refused for
    // clientes. An empty text is no refusal but becomes "0", and a letter is refused.
    const Case cases[] = {
        {"contasreceber", "7", nullptr}, {"contasreceber", "6", "6"},  {"clientes", "6", nullptr},
        {"clientes", "", "0"},           {"parametros", "1", nullptr}, {"parametros", "2", "2"},
        {"abastecimento", "3", nullptr}, {"relfinanceiro", "5", "5"},  {"clientes", "A", nullptr},
    };
    for (const Case& c : cases) {
        const auto v =
            UserAccounts::levelOnExit(QString::fromLatin1(c.column), QString::fromLatin1(c.typed));
        if (c.stored)
            EXPECT_EQ(v, std::optional<QString>(QString::fromLatin1(c.stored)))
                << c.column << "=" << c.typed;
        else
            EXPECT_FALSE(v.has_value()) << c.column << "=" << c.typed;
    }
}

// Follows one new user from typing to login. Names and passwords are typed in small letters and
// stored in capitals: joao becomes JOAO, and abc is scrambled as ABC.
TEST_F(UsersTest, RegistryWindowSavesANewUserWhoCanThenLogIn) {
    ScriptedDialogs dialogs;
    TFrmCadUsuarios w;
    // Focus events reach a window only while it is active, and the field checks below run on
    // leaving a field, so the test stops here if activation fails.
    ASSERT_TRUE(qv::test::activate(w));

    w.btnovo->click();
    ASSERT_EQ(QApplication::focusWidget(), w.ednome);
    QTest::keyClicks(w.ednome, QStringLiteral("joao"));
    w.edsenha->setFocus();
    QTest::keyClicks(w.edsenha, QStringLiteral("abc"));
    // Entering a level field adapts the legend to that field, which is why the label for 6 is
    // checked after the focus has moved here.
    w.levelEdit(QStringLiteral("clientes"))->setFocus();
    EXPECT_FALSE(w.legendLabel(6)->isEnabled()) << "6 is no level of this field";
    QTest::keyClicks(w.levelEdit(QStringLiteral("clientes")), QStringLiteral("6"));
    // The answer has to be queued before the focus moves: leaving the field is what opens the
    // refusal dialog, inside the setFocus call.
    dialogs.answer(DialogResult::Ok);
    w.levelEdit(QStringLiteral("contasreceber"))->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Tipo de Acesso inválido!")});
    EXPECT_EQ(QApplication::focusWidget(), w.levelEdit(QStringLiteral("clientes")));
    // Emptying the field makes it acceptable again, so the next focus change passes without a
    // dialog and the level is saved as "0".
    w.levelEdit(QStringLiteral("clientes"))->setText(QString());
    w.levelEdit(QStringLiteral("contasreceber"))->setFocus();
    QTest::keyClicks(w.levelEdit(QStringLiteral("contasreceber")), QStringLiteral("6"));
    dialogs.answer(DialogResult::Ok);
    // A click() made from code does not move the focus as a mouse would; setting it first makes
    // the last level field run its exit check before the save.
    w.btgravar->setFocus();
    w.btgravar->click();
    // The list still holds the refusal from before, so the newest text is the one compared.
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Gravação efetuada"));

    QSqlQuery row = run(QStringLiteral(
        "SELECT clientes, contasreceber, usuarios, senha FROM usuarios WHERE nome = 'JOAO'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("0")) << "entered and left empty";
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("6"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("0"))
        << "never entered: the server's default";
    // Compared as bytes with the scrambled capitals, which shows that the typed text itself is not
    // what gets stored.
    EXPECT_EQ(row.value(3).toByteArray(), LoginCheck::scramblePassword(QStringLiteral("ABC")));
    EXPECT_TRUE(canLogIn(QStringLiteral("JOAO"), QStringLiteral("ABC")));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CONCAT(rotina, '/', operacao, '/', historico) FROM rastro"))
            .toString(),
        QStringLiteral("USUÁRIOS/I/JOAO"));
}

// A new user needs a name and a password: either left blank is refused on
// "Gravar" naming the field, the cursor in it, and nothing is posted; the
// user typed whole then saves once.
TEST_F(UsersTest, ANewUserWithoutNameOrPasswordIsRefusedOnThatField) {
    ScriptedDialogs dialogs;
    TFrmCadUsuarios w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    // Both fields blank gives the refusal for the name, so the name is checked before the
    // password; the second case fills the name to reach the password check.
    const struct {
        const char* name;
        const char* password;
        const char* refusal;
        const char* field;
    } cases[] = {
        {"", "", "Preencha o campo Nome do Usuário", "ednome"},
        {"PEDRO", "", "Preencha o campo Senha", "edsenha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        w.ednome->setText(QString::fromUtf8(c.name));
        w.edsenha->setText(QString::fromUtf8(c.password));
        // Parks the focus on a third field, so that finding it on the named field afterwards
        // proves the refusal moved it there.
        w.levelEdit(QStringLiteral("clientes"))->setFocus();
        // Forgets the texts of the previous round, so the comparison below also proves that
        // exactly one dialog appeared.
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w.btgravar->setFocus();
        w.btgravar->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(qv::test::focused(), QLatin1String(c.field));
        EXPECT_TRUE(w.btgravar->isEnabled()) << "still entering the user";
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE nome = 'PEDRO'")).toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);

    // The insertion is still open from the last case, with PEDRO in the name and the cursor in the
    // empty password; typing the password is all that is missing.
    QTest::keyClicks(w.edsenha, QStringLiteral("xyz"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w.btgravar->setFocus();
    w.btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Gravação efetuada")});
    EXPECT_TRUE(canLogIn(QStringLiteral("PEDRO"), QStringLiteral("XYZ")));
}

// The dataset belongs to the data module and outlives the window, so an insertion left open at
// closing would stay pending for whatever uses the dataset next.
TEST_F(UsersTest, ClosingTheRegistryWhileEditingLeavesNoPendingRow) {
    ScriptedDialogs dialogs;
    {
        TFrmCadUsuarios w;
        ASSERT_TRUE(qv::test::activate(w));
        w.btnovo->click();
        QTest::keyClicks(w.ednome, QStringLiteral("pedro"));
        w.edsenha->setFocus();
        QTest::keyClicks(w.edsenha, QStringLiteral("abc"));
        w.levelEdit(QStringLiteral("clientes"))->setFocus();
        w.close(); // the close box, not "Cancelar"
        EXPECT_FALSE(w.isVisible());
    }
    // Browse state, checked after the window is destroyed, means that the insertion was given up
    // rather than left open.
    EXPECT_EQ(db->usuarios.state(), Query::State::Browse);
    // The next menu entry reads the rows loaded last: it must neither post
    // the abandoned user nor fail on it.
    EXPECT_NO_THROW(
        AccessGate(*db).level(QStringLiteral("MARIA"), QStringLiteral("clientes"), false));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE nome = 'PEDRO'")).toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
}

TEST_F(UsersTest, ALevelKeptFromEarlierDoesNotBlockSavingOtherLevels) {
    // '1' in "Parâmetros" is refused when typed, but a user may hold it (it
    // opens "Nota Fiscal"); changing another level saves it as it stands.
    run(QStringLiteral(
        "UPDATE usuarios SET parametros = '1', financeiro = '0' WHERE nome = 'MARIA'"));
    ScriptedDialogs dialogs;
    TFrmCadUsuarios w;
    ASSERT_TRUE(qv::test::activate(w));
    // Goes to the last user by name, which is MARIA with the two users of the fixture.
    w.btultimo->click(); // ADMIN, MARIA
    ASSERT_EQ(w.ednome->text(), QStringLiteral("MARIA"));
    ASSERT_EQ(w.levelEdit(QStringLiteral("parametros"))->text(), QStringLiteral("1"));
    w.btalterarClick();
    EXPECT_FALSE(w.gbnome->isEnabled() || w.gbsenha->isEnabled())
        << "a change keeps name and password";
    QLineEdit* financeiro = w.levelEdit(QStringLiteral("financeiro"));
    financeiro->setFocus();
    // Replaces the "0" already there; typed keys could be added to the old digit instead.
    financeiro->setText(QStringLiteral("3"));
    dialogs.answer(DialogResult::Ok);
    w.btgravar->setFocus();
    w.btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Gravação efetuada")});
    // The untouched '1' of parametros followed by the new '3' of financeiro reads "13".
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT CONCAT(parametros, financeiro) FROM usuarios WHERE nome = 'MARIA'"))
            .toString(),
        QStringLiteral("13"));

    // A level typed and refused on leaving its field is still not saved.
    dialogs.clear();
    w.btalterarClick();
    financeiro->setFocus();
    financeiro->setText(QStringLiteral("6"));
    dialogs.answer(DialogResult::Ok);
    // Moving to the button leaves financeiro, where 6 is refused; the click that follows must then
    // neither save nor open a second dialog.
    w.btgravar->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Tipo de Acesso inválido!")});
    w.btgravar->click();
    EXPECT_EQ(dialogs.texts().size(), 1) << "nothing saved";
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT financeiro FROM usuarios WHERE nome = 'MARIA'")).toString(),
        QStringLiteral("3"));
}

// Works on the dataset without a window: locate, edit, set the fields, then save(false) for a
// change, where save(true) is for a new user.
TEST_F(UsersTest, ChangeClearsTheWebPasswordWithoutEmailAndDeletionIsAudited) {
    UserAccounts users(*db);
    users.open();
    ASSERT_TRUE(db->usuarios.locate(QStringLiteral("nome"), QStringLiteral("MARIA")));
    db->usuarios.edit();
    db->usuarios.fieldByName(QStringLiteral("email")).setAsString(QString());
    db->usuarios.fieldByName(QStringLiteral("financeiro")).setAsString(QStringLiteral("3"));
    users.save(false);
    // The fixture gave MARIA the web password 'x'; saving her with an empty email turns it into
    // NULL, not an empty text.
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT senhaUsuario FROM usuarios WHERE nome = 'MARIA'")).isNull());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT financeiro FROM usuarios WHERE nome = 'MARIA'")).toString(),
        QStringLiteral("3"));

    // Positions the dataset on MARIA again before the deletion, without relying on where the save
    // left it.
    ASSERT_TRUE(db->usuarios.locate(QStringLiteral("nome"), QStringLiteral("MARIA")));
    users.remove(QStringLiteral("MARIA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE nome = 'MARIA'")).toInt(),
              0);
    // Sorting by operation puts the change (A) before the deletion (E), so the two rows can be
    // read in a fixed order. Their routine names differ by an accent.
    QSqlQuery audit = run(QStringLiteral("SELECT rotina, operacao FROM rastro ORDER BY operacao"));
    ASSERT_TRUE(audit.next());
    EXPECT_EQ(audit.value(0).toString() + audit.value(1).toString(), QStringLiteral("USUÁRIOSA"));
    ASSERT_TRUE(audit.next());
    EXPECT_EQ(audit.value(0).toString() + audit.value(1).toString(), QStringLiteral("USUARIOSE"));
}

TEST_F(UsersTest, RegistryWindowDeletesOnlyAfterYes) {
    ScriptedDialogs dialogs;
    TFrmCadUsuarios w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btultimo->click(); // ADMIN, MARIA
    ASSERT_EQ(w.ednome->text(), QStringLiteral("MARIA"));

    // Answering No must leave both the user and the audit table as they were; the same button is
    // then pressed again with Yes.
    dialogs.answer(DialogResult::No);
    w.btexcluir->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const DialogRequest& asked = dialogs.shown()[0];
    EXPECT_EQ(asked.text, QStringLiteral("Deseja apagar o registro?"));
    EXPECT_EQ(asked.caption, QStringLiteral("Atenção"));
    EXPECT_EQ(asked.icon, DialogIcon::Question);
    EXPECT_EQ(asked.buttons, DialogButtons::YesNo);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE nome = 'MARIA'")).toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);

    dialogs.answer(DialogResult::Yes);
    w.btexcluir->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE nome = 'MARIA'")).toInt(),
              0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CONCAT(rotina, '/', operacao, '/', historico) FROM rastro"))
            .toString(),
        QStringLiteral("USUARIOS/E/MARIA"));
    EXPECT_EQ(w.ednome->text(), QStringLiteral("ADMIN")) << "the users are read again";
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

// The grid's highlight is the dataset's current row, and the fields show it.
void expectInStep(TFrmCadUsuarios& w, const char* step) {
    SCOPED_TRACE(step);
    Query& users = dm->usuarios;
    // Gives -1 when no grid row is highlighted.
    const int row = highlightedRow(*w.DBGrid1);
    if (users.state() == Query::State::Insert) {
        EXPECT_EQ(row, -1) << "the user being typed is no grid row yet";
        return;
    }
    // Record numbers start at 1 and grid rows at 0, so record 2 is row 1. A failure here leaves
    // this helper but not the calling test.
    ASSERT_EQ(row, users.recNo() - 1);
    const QString name = users.fieldByName(QStringLiteral("nome")).asString();
    EXPECT_EQ(w.DBGrid1->model()->index(row, 0).data().toString(), name);
    // The name field is compared in browse state alone, since during an edit it may hold text not
    // yet posted.
    if (users.state() == Query::State::Browse) {
        EXPECT_EQ(w.ednome->text(), name);
    }
}

TEST_F(UsersTest, RegistryGridStaysOnTheCurrentUserAndExcluirDeletesIt) {
    // The doubled quote stores D'ÁVILA, a name with an apostrophe, which must survive display,
    // selection and later deletions around it. It sorts between ADMIN and MARIA, hence grid row 1.
    run(QStringLiteral("INSERT INTO usuarios (nome, senha) VALUES ('D''ÁVILA', 'x')"));
    ScriptedDialogs dialogs;
    TFrmCadUsuarios w;
    ASSERT_TRUE(qv::test::activate(w)); // ADMIN, D'ÁVILA, MARIA
    expectInStep(w, "shown");
    qv::test::clickRow(*w.DBGrid1, 1);
    EXPECT_EQ(w.ednome->text(), QStringLiteral("D'ÁVILA"));
    expectInStep(w, "clicked");

    w.btnovo->click();
    expectInStep(w, "insert");
    QTest::keyClicks(w.ednome, QStringLiteral("joao"));
    w.edsenha->setFocus();
    QTest::keyClicks(w.edsenha, QStringLiteral("abc"));
    dialogs.answer(DialogResult::Ok);
    w.btgravar->setFocus();
    w.btgravar->click();
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Gravação efetuada")});
    // Saving stays on the new user, not on D'ÁVILA, who was current before the insertion; the
    // deletion further down depends on this.
    EXPECT_EQ(w.ednome->text(), QStringLiteral("JOAO"));
    expectInStep(w, "post");
    // Levels never entered show what the server stored.
    EXPECT_EQ(w.levelEdit(QStringLiteral("clientes"))->text(), QStringLiteral("0"));
    EXPECT_EQ(w.levelEdit(QStringLiteral("relfinanceiro"))->text(), QStringLiteral("0"));

    w.btnovo->click();
    // Cancelling a second insertion returns to the user that was current when it began.
    w.btcancelar->click();
    EXPECT_EQ(w.ednome->text(), QStringLiteral("JOAO"));
    expectInStep(w, "cancel");

    dialogs.answer(DialogResult::Yes);
    w.btexcluir->click();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT GROUP_CONCAT(nome ORDER BY nome) FROM usuarios")).toString(),
        QStringLiteral("ADMIN,D'ÁVILA,MARIA"))
        << "the user just saved goes, and no other";
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT historico FROM rastro WHERE operacao = 'E'")).toString(),
        QStringLiteral("JOAO"));
    expectInStep(w, "delete");

    // Moves the dataset behind the window's back, to show that fields and highlight follow the
    // dataset and not just the window's own buttons.
    ASSERT_TRUE(dm->usuarios.locate(QStringLiteral("nome"), QStringLiteral("MARIA")));
    EXPECT_EQ(w.ednome->text(), QStringLiteral("MARIA"));
    expectInStep(w, "search");
    w.btprimeiro->click();
    expectInStep(w, "first");
}

TEST_F(UsersTest, AFailedSaveKeepsNoUser) {
    // The trigger makes the audit insert fail, so the save breaks after it has begun and has to
    // undo the user row as well.
    run(QStringLiteral("CREATE TRIGGER rastro_refuse BEFORE INSERT ON rastro FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    UserAccounts users(*db);
    users.open();
    db->usuarios.append();
    db->usuarios.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("PEDRO"));
    db->usuarios.fieldByName(QStringLiteral("senha")).setValue(QByteArray("x"));
    EXPECT_ANY_THROW(users.save(true));
    // Removed at once, since a trigger would outlive this test in the shared database. Dropping
    // one also commits implicitly in MySQL, so a transaction left open on this connection would be
    // committed here and show up in the count below.
    run(QStringLiteral("DROP TRIGGER rastro_refuse"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE nome = 'PEDRO'")).toInt(),
              0)
        << "the user row goes back with the audit row it lacks";
    EXPECT_FALSE(db->usuarios.locate(QStringLiteral("nome"), QStringLiteral("PEDRO")))
        << "nor does the dataset show it";
}

TEST_F(UsersTest, RefusedDeletionLeavesNoAuditRow) {
    UserAccounts users(*db);
    users.open();
    // Here the deletion of the user is what fails, and the audit row must not remain as a record
    // of something that did not happen.
    run(QStringLiteral("CREATE TRIGGER usuarios_keep BEFORE DELETE ON usuarios FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    ASSERT_TRUE(db->usuarios.locate(QStringLiteral("nome"), QStringLiteral("MARIA")));
    EXPECT_ANY_THROW(users.remove(QStringLiteral("MARIA")));
    run(QStringLiteral("DROP TRIGGER usuarios_keep"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE nome = 'MARIA'")).toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
}

// Takes the current password, the new one and its confirmation. The four refusals run on the same
// object and change nothing, so CAFE still logs in before the successful change.
TEST_F(UsersTest, PasswordChangeOutcomes) {
    using O = PasswordChange::Outcome;
    PasswordChange change(*db, QStringLiteral("MARIA"));
    EXPECT_EQ(
        change.change(QStringLiteral("ERRADA"), QStringLiteral("NOVA"), QStringLiteral("NOVA")),
        O::WrongCurrent)
        << "confirming checks the current password again";
    EXPECT_EQ(change.change(QStringLiteral("CAFE"), QStringLiteral("NOVA"), QStringLiteral("NOVB")),
              O::Different);
    // Two empty texts match each other, so the refusal is for emptiness and not for a difference.
    EXPECT_EQ(change.change(QStringLiteral("CAFE"), QString(), QString()), O::EmptyPassword);
    // SETECAR has seven characters, one over the limit of six; it is refused rather than cut.
    EXPECT_EQ(
        change.change(QStringLiteral("CAFE"), QStringLiteral("SETECAR"), QStringLiteral("SETECAR")),
        O::TooLong);
    EXPECT_TRUE(canLogIn(QStringLiteral("MARIA"), QStringLiteral("CAFE")))
        << "nothing changed so far";

    // Case is ignored throughout: cafe passes for CAFE, and seis66 matches its confirmation
    // SEIS66.
    EXPECT_EQ(
        change.change(QStringLiteral("cafe"), QStringLiteral("seis66"), QStringLiteral("SEIS66")),
        O::Changed);
    EXPECT_TRUE(canLogIn(QStringLiteral("MARIA"), QStringLiteral("SEIS66")));
    EXPECT_FALSE(canLogIn(QStringLiteral("MARIA"), QStringLiteral("CAFE")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0) << "no audit row";
}

TEST_F(UsersTest, PasswordWindowTakesSixCharactersAndRefusesAnEmptyPassword) {
    ScriptedDialogs dialogs;
    TFrmAlterarSenha w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_EQ(w.ednovasenha->maxLength(), 6);
    EXPECT_EQ(w.edconfirmarsenha->maxLength(), 6);
    // Eight letters are typed and six remain, in capitals.
    QTest::keyClicks(w.ednovasenha, QStringLiteral("abcdefgh"));
    EXPECT_EQ(w.ednovasenha->text(), QStringLiteral("ABCDEF"));

    // A wrong current password is reported on leaving its field.
    dialogs.answer(DialogResult::Ok);
    // The field needs the focus before it can lose it, and losing it is what starts the check.
    w.edsenhaatual->setFocus();
    w.edsenhaatual->setText(QStringLiteral("XX"));
    w.ednovasenha->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Senha Inválida")});
    EXPECT_TRUE(w.edsenhaatual->text().isEmpty());

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // The rejected entry was emptied, so the correct password is put back; otherwise the wrong
    // current password would be met before the empty new one.
    w.edsenhaatual->setText(QStringLiteral("CAFE"));
    w.ednovasenha->clear();
    w.edconfirmarsenha->clear();
    w.btconfirmar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Senha Obrigatória")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(canLogIn(QStringLiteral("MARIA"), QStringLiteral("CAFE")));

    // Two different new passwords empty all three fields.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w.edsenhaatual->setText(QStringLiteral("CAFE"));
    w.ednovasenha->setText(QStringLiteral("UM"));
    w.edconfirmarsenha->setText(QStringLiteral("DOIS"));
    w.btconfirmar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Senhas diferentes")});
    EXPECT_TRUE(w.edsenhaatual->text().isEmpty() && w.ednovasenha->text().isEmpty() &&
                w.edconfirmarsenha->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.edsenhaatual);

    // The texts are not cleared this time, so the check below takes the last one.
    dialogs.answer(DialogResult::Ok);
    w.edsenhaatual->setText(QStringLiteral("CAFE"));
    w.ednovasenha->setText(QStringLiteral("UM"));
    w.edconfirmarsenha->setText(QStringLiteral("UM"));
    w.btconfirmar->click();
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Senha alterada com Sucesso"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(canLogIn(QStringLiteral("MARIA"), QStringLiteral("UM")));
}

// Ties the width of the column, the constant in LoginCheck and every field a password is typed in.
// If one window allowed more or fewer characters, a password set in one could not be entered the
// same way in another.
TEST_F(UsersTest, EveryPasswordFieldTakesTheStoredWidth) {
    const int stored = db->ZConnection1.tableInfo(QStringLiteral("usuarios"))
                           .column(QStringLiteral("senha"))
                           ->maxChars;
    ASSERT_EQ(stored, LoginCheck::kPasswordLength);
    TFrmBemVindo login;
    TFrmWelcome userSwitch;
    TFrmCadUsuarios registry;
    TFrmAlterarSenha change;
    const struct {
        const char* window;
        QLineEdit* field;
    } fields[] = {
        {"login", login.edsenha},
        {"user switch", userSwitch.EdSenha},
        {"users registry", registry.edsenha},
        {"current password", change.edsenhaatual},
        {"new password", change.ednovasenha},
        {"confirmation", change.edconfirmarsenha},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(f.field->maxLength(), stored) << f.window;
        // QLineEdit cuts text set from code to its maximum length too, so ten letters become
        // ABCDEF without any key events.
        f.field->setText(QStringLiteral("ABCDEFGHIJ"));
        EXPECT_EQ(f.field->text(), QStringLiteral("ABCDEF")) << f.window;
    }
}

// Types the same ten letters when setting the password and when logging in. Both windows keep the
// first six, so the user gets in without learning that the rest was dropped.
TEST_F(UsersTest, APasswordSetInAlterarSenhaLogsIn) {
    ScriptedDialogs dialogs;
    {
        TFrmAlterarSenha w;
        ASSERT_TRUE(qv::test::activate(w));
        w.edsenhaatual->setFocus();
        QTest::keyClicks(w.edsenhaatual, QStringLiteral("cafe"));
        w.ednovasenha->setFocus();
        QTest::keyClicks(w.ednovasenha, QStringLiteral("abcdefghij"));
        w.edconfirmarsenha->setFocus();
        QTest::keyClicks(w.edconfirmarsenha, QStringLiteral("abcdefghij"));
        dialogs.answer(DialogResult::Ok);
        w.btconfirmar->click();
        ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Senha alterada com Sucesso")});
    }
    // The fixture has already logged MARIA in; without this reset the user name checked at the end
    // would prove nothing about the login window.
    session().reset();
    TFrmBemVindo login;
    ASSERT_TRUE(qv::test::activate(login));
    login.edusuario->setFocus();
    QTest::keyClicks(login.edusuario, QStringLiteral("maria"));
    QTest::keyClick(login.edusuario, Qt::Key_Return);
    QTest::keyClicks(login.edsenha, QStringLiteral("abcdefghij"));
    QTest::keyClick(login.edsenha, Qt::Key_Return);
    EXPECT_TRUE(login.loggedIn());
    EXPECT_EQ(session().userName(), QStringLiteral("MARIA"));
    // Still the success message of the password change alone, so the login opened no dialog.
    EXPECT_EQ(dialogs.texts().size(), 1);
}

} // namespace
