// The account registry driven through its component names: the year grid,
// a new account saved by leaving its opening balance, the year field and
// "Iniciar Exercicio" with and without an account.
#include "platform/ui/TEditAlinh.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/TFrmContasCorrentes.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Works the account registry through its fields and buttons and checks both what the window shows
// and what reaches the tables. A test prepares rows and the clock, calls open() and then types,
// with leaving a field acting as the trigger for checks and for saving. Messages are answered from
// a queue that must be filled beforehand. The fixture starts with two accounts, BB1 and CX, so a
// count of 2 means nothing was added and 3 means one new account.
class AccountsWindowTest : public test::TreasuryFixture {
protected:
    // GoogleTest runs TearDown before it destroys the members, so without the reset the window
    // would still be alive while the base fixture is being taken down.
    void TearDown() override {
        w.reset();
        TreasuryFixture::TearDown();
    }
    // A failed ASSERT here leaves only this helper, not the test that called it. The new window is
    // built before the assignment releases an old one, so a test that reopens resets w first.
    void open() {
        w = std::make_unique<TFrmContasCorrentes>();
        ASSERT_TRUE(test::activate(*w));
    }
    void type(QLineEdit* e, const QString& text, QWidget* next) {
        e->setFocus();
        e->setText(text);
        next->setFocus();
    }
    QString grid(const char* name) {
        auto* e = w->findChild<QLineEdit*>(QLatin1String(name));
        return e ? e->text() : QStringLiteral("<none>");
    }
    // Each row comes back as its columns joined by bars, ordered by account and year. A column
    // without a value leaves nothing after its bar, as in BB3|2024|1000| for a year with no
    // January credit.
    QStringList years() {
        return rows(QStringLiteral("SELECT conta, ano, SaldoAnt, cred1 FROM contascorrente_saldo "
                                   "ORDER BY conta, ano"));
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmContasCorrentes> w;
};

// Each month's balance carries the one before it: January is 100 + 50 - 30 = 120 and February 120
// - 20 = 100. Months without movements repeat that figure, so December still shows 100,00.
TEST_F(AccountsWindowTest, TheYearGridOfTheFirstAccount) {
    run(QStringLiteral(
        "UPDATE contascorrente SET banco = 1, contacorrente = 0 WHERE conta = 'BB1'"));
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1, "
                       "deb2) VALUES ('BB1', '2024', 100, 50, 30, 20)"));
    open();
    EXPECT_EQ(w->edano->text(), QStringLiteral("2024"));
    EXPECT_EQ(w->EdConta->text(), QStringLiteral("BB1"));
    EXPECT_EQ(w->EdBanco->text(), QStringLiteral("1"));
    EXPECT_EQ(w->EdCarteira->text(), QStringLiteral("0"));
    EXPECT_TRUE(w->EdCC->text().isEmpty()) << "an account number below 1 shows empty";
    EXPECT_EQ(w->EdSaldoAnt->text(), QStringLiteral("100,00"));
    EXPECT_EQ(grid("EdEntJan"), QStringLiteral("50,00"));
    EXPECT_EQ(grid("edSaiFev"), QStringLiteral("20,00"));
    EXPECT_EQ(grid("edSldJan"), QStringLiteral("120,00"));
    EXPECT_EQ(grid("edSldFev"), QStringLiteral("100,00"));
    EXPECT_EQ(grid("edSldDez"), QStringLiteral("100,00"));

    w->btproximo->click();
    EXPECT_EQ(w->EdConta->text(), QStringLiteral("CX"));
    EXPECT_EQ(grid("edSldJan"), QStringLiteral("0,00")) << "no row for the year";
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(AccountsWindowTest, LeavingTheOpeningBalanceSavesANewAccount) {
    open();
    w->btnovo->click();
    EXPECT_EQ(QApplication::focusWidget(), w->EdConta);
    EXPECT_TRUE(w->EdConta->text().isEmpty());
    type(w->EdConta, QStringLiteral("BB3"), w->EdDescricao);
    type(w->EdDescricao, QStringLiteral("BANCO TRES"), w->EdSaldoAnt);
    // Moving on from the opening balance is what saves: the account, its row for the current year
    // and the trail entry are written without pressing any button.
    type(w->EdSaldoAnt, QStringLiteral("1000"), w->EdCarteira);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->EdSaldoAnt->text(), QStringLiteral("1.000,00"));
    EXPECT_FALSE(w->P_Dados->isEnabled()) << "saved";
    EXPECT_EQ(years(), QStringList{QStringLiteral("BB3|2024|1000|")});
    EXPECT_EQ(rows(QStringLiteral("SELECT rotina, operacao, historico FROM rastro")),
              QStringList{QStringLiteral("CONTAS CORRENTE|I|BB3 BANCO TRES")});
    // The entry is already stored and closed, so pressing the save button now must not insert it a
    // second time.
    w->btgravar->click();
    EXPECT_EQ(count(QStringLiteral("contascorrente")), 3) << "saved once";

    // A code already registered ends the new entry.
    w->btnovo->click();
    dialogs.answer(DialogResult::Ok);
    // The code is checked on leaving its field, before a description is asked for. A duplicate
    // closes the panel and clears the field, unlike a blank one, which keeps the entry open.
    type(w->EdConta, QStringLiteral("BB1"), w->EdDescricao);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta Corrente já Cadastrada")});
    EXPECT_EQ(dialogs.shown().back().icon, DialogIcon::None);
    EXPECT_FALSE(w->P_Dados->isEnabled());
    EXPECT_TRUE(w->EdConta->text().isEmpty());
}

// The opening balance is money that an overdrawn account carries below
// zero: either way within 999.999.999,99, refused on the field past it with
// nothing saved.
TEST_F(AccountsWindowTest, TheOpeningBalanceIsMoneyEitherWayWithinTheLimit) {
    open();
    w->btnovo->click();
    type(w->EdConta, QStringLiteral("BB3"), w->EdDescricao);
    type(w->EdDescricao, QStringLiteral("BANCO TRES"), w->EdSaldoAnt);
    const QString bound = QStringLiteral(
        "Anterior R$: valor inválido, informe de -999.999.999,99 até 999.999.999,99");
    // One amount beyond each end of the range. The refusal happens on leaving the field, which is
    // also the moment of saving, so the count must still be 2 afterwards.
    for (const char* typed : {"1.500.000.000,00", "-1.000.000.000,00"}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        type(w->EdSaldoAnt, QString::fromUtf8(typed), w->EdCarteira);
        EXPECT_EQ(dialogs.texts(), QStringList{bound});
        EXPECT_EQ(QApplication::focusWidget(), w->EdSaldoAnt);
        // With the whole text selected, the clerk's next keystroke replaces the refused amount.
        EXPECT_TRUE(test::wholeTextSelected());
        EXPECT_EQ(count(QStringLiteral("contascorrente")), 2) << "nothing saved";
        // Empties the field so that the next amount starts from nothing, not from the refused
        // text.
        w->EdSaldoAnt->clear();
    }
    dialogs.clear();
    type(w->EdSaldoAnt, QStringLiteral("-1.500,00"), w->EdCarteira);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(years(), QStringList{QStringLiteral("BB3|2024|-1500|")});
}

// A blank "Conta" or "Descrição" is refused naming its caption, the clerk put
// back on it and nothing written: leaving the opening balance (which saves),
// "Gravar", and a change that would empty the description.
TEST_F(AccountsWindowTest, ABlankAccountOrDescriptionIsRefusedOnItsField) {
    open();
    w->btnovo->click();
    // Real keystrokes are used here. A blank code can be left without a message; it is refused
    // only when the entry is about to be saved.
    QTest::keyClick(w->EdConta, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->EdDescricao);
    QTest::keyClicks(w->EdDescricao, QStringLiteral("BANCO TRES"));
    w->EdSaldoAnt->setFocus();
    QTest::keyClicks(w->EdSaldoAnt, QStringLiteral("100"));
    dialogs.answer(DialogResult::Ok);
    // Tab leaves the opening balance and so starts the save, which stops at the blank code and
    // sends the focus back there.
    QTest::keyClick(w->EdSaldoAnt, Qt::Key_Tab);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preencha o campo Conta")});
    EXPECT_EQ(QApplication::focusWidget(), w->EdConta);

    QTest::keyClicks(w->EdConta, QStringLiteral("BB3"));
    w->EdDescricao->setFocus();
    w->EdDescricao->selectAll();
    QTest::keyClick(w->EdDescricao, Qt::Key_Delete);
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // click() does not move the focus, so this refusal comes from the button itself and not from
    // leaving the description.
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preencha o campo Descrição")});
    EXPECT_EQ(QApplication::focusWidget(), w->EdDescricao);
    EXPECT_TRUE(w->P_Dados->isEnabled()) << "still editing, what was typed kept";
    EXPECT_EQ(w->EdConta->text(), QStringLiteral("BB3"));
    EXPECT_EQ(count(QStringLiteral("contascorrente")), 2);
    EXPECT_TRUE(years().isEmpty());
    // Ends the open entry, so that the change below starts from a stored account.
    w->btcancelar->click();

    // A change that empties the description stores nothing.
    w->btprimeiro->click();
    w->btalterar->click();
    ASSERT_EQ(QApplication::focusWidget(), w->EdDescricao);
    w->EdDescricao->selectAll();
    QTest::keyClick(w->EdDescricao, Qt::Key_Delete);
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preencha o campo Descrição")});
    EXPECT_EQ(QApplication::focusWidget(), w->EdDescricao);
    // Both stored descriptions are intact and the trail is empty, so the refused change left no
    // mark in either table.
    EXPECT_EQ(rows(QStringLiteral("SELECT descricao FROM contascorrente ORDER BY conta")),
              (QStringList{QStringLiteral("BANCO DO BRASIL"), QStringLiteral("CAIXA")}));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM rastro")).isEmpty());
}

TEST_F(AccountsWindowTest, TheYearFieldShowsAMissingYearWithoutWritingIt) {
    open();
    // Looking at a year that has no row shows zeros and must not create the row, otherwise
    // browsing would add empty years.
    type(w->edano, QStringLiteral("2023"), w->BitBtn1);
    EXPECT_TRUE(years().isEmpty());
    EXPECT_EQ(w->EdSaldoAnt->text(), QStringLiteral("0,00"));
    EXPECT_EQ(grid("edSldDez"), QStringLiteral("0,00"));
    EXPECT_TRUE(dialogs.shown().empty());

    // With both tables emptied and the window reopened, no account is selected, which is the state
    // the next checks need.
    run(QStringLiteral("DELETE FROM contascorrente"));
    run(QStringLiteral("DELETE FROM contascorrente_saldo"));
    w.reset();
    open();
    ASSERT_TRUE(w->EdConta->text().isEmpty());
    // Leaving the year field and pressing the button must both refuse without an account. The
    // casts give the list a single element type, since the two widgets are of different classes.
    for (QWidget* trigger : {static_cast<QWidget*>(w->edano), static_cast<QWidget*>(w->BitBtn1)}) {
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        if (trigger == w->edano)
            type(w->edano, QStringLiteral("2025"), w->btnovo);
        else
            w->BitBtn1->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione uma Conta")});
        EXPECT_TRUE(years().isEmpty()) << "no year row without an account";
    }
}

// The closing balance of 2024, 100 + 50 - 20 = 130, becomes the opening of 2025. The existing row
// is updated in place: its 7 is replaced, while its January credit of 900 is kept.
TEST_F(AccountsWindowTest, StartingANewYear) {
    // 2025's opening was carried before: it follows unasked.
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb2, "
                       "SaldoAntTransportado) VALUES ('BB1', '2024', 100, 50, 20, 0), "
                       "('BB1', '2025', 7, 900, 800, 1)"));
    // These movements agree with the 50 and 20 in the 2024 row, so the columns and the movements
    // lead to the same closing balance.
    movement("BB1", QDate(2024, 1, 8), "C", 50, {});
    movement("BB1", QDate(2024, 2, 9), "D", {}, 20);
    // The clock is moved into 2025 before the window opens, so 2024 is a past year when it is
    // typed into the field.
    Clock::setFixed(QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
    open();
    type(w->edano, QStringLiteral("2024"), w->BitBtn1);
    // Declining comes first: the question defaults to No, and the 2025 row must still hold its old
    // opening of 7.
    dialogs.answer(DialogResult::No);
    w->BitBtn1->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().caption, QStringLiteral("Iniciar Exercicio"));
    EXPECT_EQ(dialogs.shown().front().defaultButton, DialogResult::No);
    EXPECT_EQ(years().last(), QStringLiteral("BB1|2025|7|900"));

    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    EXPECT_EQ(years(),
              (QStringList{QStringLiteral("BB1|2024|100|50"), QStringLiteral("BB1|2025|130|900")}))
        << "the months of 2025 already processed stay";
    EXPECT_EQ(rows(QStringLiteral("SELECT historico FROM rastro")),
              QStringList{QStringLiteral("BB1 - Inicio do Novo Ano Contábil")});
    EXPECT_EQ(w->edano->text(), QStringLiteral("2024"));
}

// Deletion goes through an administrator prompt: Cancel keeps the account, Yes removes it and
// leaves the window with none selected. A further attempt is then refused for lack of an account.
TEST_F(AccountsWindowTest, DeletingAsksTheAdministrator) {
    open();
    dialogs.answer(DialogResult::Cancel);
    w->btexcluir->click();
    EXPECT_EQ(dialogs.shown().back().caption, QStringLiteral("Administrador"));
    EXPECT_EQ(count(QStringLiteral("contascorrente")), 2);
    dialogs.answer(DialogResult::Yes);
    w->btexcluir->click();
    EXPECT_EQ(count(QStringLiteral("contascorrente")), 1);
    EXPECT_TRUE(w->EdConta->text().isEmpty());
    // The administrator prompts are still recorded, so they are cleared before the whole list of
    // messages is compared.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btexcluir->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione uma Conta")});
}

} // namespace
