// The chart registry driven through its component names: the code and
// description exits, the save and change paths, the deletion refusals and
// the year of the account shown.
#include "data/Tdm.h"
#include "platform/ui/TEditAlinh.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/treasury/ChartFixture.h"
#include "treasury/TFrmplanocontas.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

class ChartRegistryTest : public test::ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        run(QStringLiteral("DELETE FROM planocontas WHERE codigo LIKE '111%'"));
        w = std::make_unique<TFrmplanocontas>();
        ASSERT_TRUE(test::activate(*w));
    }
    void TearDown() override {
        w.reset();
        ChartFixture::TearDown();
    }
    void type(QLineEdit* e, const QString& text, QWidget* next) {
        e->setFocus();
        e->setText(text);
        next->setFocus();
    }
    QString field(const char* name) {
        auto* e = w->findChild<QLineEdit*>(QLatin1String(name));
        return e ? e->text() : QStringLiteral("<none>");
    }
    bool editing() const { return w->btgravar->isEnabled(); }
    QStringList codes() {
        return rows(QStringLiteral("SELECT codigo FROM planocontas ORDER BY codigo"));
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmplanocontas> w;
};

TEST_F(ChartRegistryTest, CodeExitRefusesWhatBreaksTheTree) {
    w->btnovo->click();
    EXPECT_EQ(QApplication::focusWidget(), w->dbclassificacao);
    struct Case {
        const char* typed;
        const char* message;
    } stays[] = {{"1110", "Preenchimento Incorreto..."},
                 {"11101", "Conta Superior não Localizada. Cadastre primeiro a conta 1.1.1"}};
    for (const Case& c : stays) {
        dialogs.answer(DialogResult::Ok);
        type(w->dbclassificacao, QString::fromLatin1(c.typed), w->eddescricao);
        EXPECT_EQ(dialogs.texts().value(0), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(QApplication::focusWidget(), w->dbclassificacao) << c.typed;
        EXPECT_TRUE(editing());
        dialogs.clear();
    }
    // An existing 1-digit code cancels the insertion.
    dialogs.answer(DialogResult::Ok);
    type(w->dbclassificacao, QStringLiteral("1"), w->eddescricao);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta já Cadastrada")});
    EXPECT_FALSE(editing());
    EXPECT_EQ(codes(), (QStringList{"1", "11"}));
}

TEST_F(ChartRegistryTest, NewAccountSavedOnLeavingTheDescription) {
    w->btnovo->click();
    type(w->dbclassificacao, QStringLiteral("111"), w->eddescricao);
    type(w->eddescricao, QStringLiteral("DISPONIVEL"), w->btgravar);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(editing());
    EXPECT_EQ(rows(QStringLiteral("SELECT chave FROM planocontas WHERE codigo = '111'")),
              QStringList{QStringLiteral("1.1.1.  .      DISPONIVEL")});
    // The saved account is shown, every amount 0,00.
    EXPECT_EQ(w->code(), QStringLiteral("111"));
    EXPECT_EQ(field("edSldDez"), QStringLiteral("0,00"));
    EXPECT_EQ(w->EdSaldoAnt->text(), QStringLiteral("0,00"));

    // Right after a save a change saves only through "Gravar".
    w->btalterar->click();
    EXPECT_EQ(QApplication::focusWidget(), w->eddescricao);
    type(w->eddescricao, QStringLiteral("CAIXA E BANCOS"), w->dbclassificacao);
    EXPECT_TRUE(editing());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT descricao FROM planocontas WHERE codigo = '111'")).toString(),
        QStringLiteral("DISPONIVEL"));
    w->btgravar->click();
    EXPECT_FALSE(editing());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT chave FROM planocontas WHERE codigo = '111'")).toString(),
        QStringLiteral("1.1.1.  .      CAIXA E BANCOS"));

    // After a cancel, leaving the description saves again.
    w->btalterar->click();
    w->btcancelar->click();
    dm->PlanoContas.locate(QStringLiteral("codigo"), QStringLiteral("111"));
    w->LoadPlanAccount();
    w->btalterar->click();
    type(w->eddescricao, QStringLiteral("DISPONIVEIS"), w->dbclassificacao);
    EXPECT_FALSE(editing());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT descricao FROM planocontas WHERE codigo = '111'")).toString(),
        QStringLiteral("DISPONIVEIS"));
}

// A child typed before its parents: the message names the account to
// create first, and neither the code check nor the save stands in the way
// of "Cancelar" or of the window manager's Close.
TEST_F(ChartRegistryTest, AMissingParentNeverTrapsTheClerk) {
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    w->btnovo->click();
    dialogs.answer(DialogResult::Ok);
    type(w->dbclassificacao, QStringLiteral("11101001"), w->eddescricao);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Conta Superior não Localizada. Cadastre primeiro a conta 1.1.1")});
    EXPECT_EQ(QApplication::focusWidget(), w->dbclassificacao);

    // "Cancelar" clicked as a clerk clicks it: the press takes the focus.
    dialogs.clear();
    QTest::mouseClick(w->btcancelar, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(editing());
    EXPECT_TRUE(w->isVisible());

    // An emptied code lets the clerk leave the field; the save that follows
    // refuses it and keeps the description typed.
    w->btnovo->click();
    type(w->dbclassificacao, QString(), w->eddescricao);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), w->eddescricao);
    dialogs.answer(DialogResult::Ok);
    type(w->eddescricao, QStringLiteral("CAIXA GERAL"), w->btgravar);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preenchimento Incorreto...")});
    EXPECT_EQ(QApplication::focusWidget(), w->dbclassificacao);
    EXPECT_TRUE(editing());
    EXPECT_EQ(w->eddescricao->text(), QStringLiteral("CAIXA GERAL"));

    // Closed while still typing a code that breaks the tree.
    dialogs.clear();
    w->dbclassificacao->setText(QStringLiteral("11101001"));
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(codes(), (QStringList{"1", "11"}));
}

TEST_F(ChartRegistryTest, AccountShowsItsYearAndDeletionRefusesWhatIsInUse) {
    account("111", "DISPONIVEL");
    account("11101", "BANCOS", 100);
    account("11101001", "CAIXA GERAL");
    run(QStringLiteral("UPDATE planocontas SET cred1 = 50, deb1 = 30 WHERE codigo = '11101'"));
    ChartOfAccounts(*db).open();
    dm->PlanoContas.locate(QStringLiteral("codigo"), QStringLiteral("11101"));
    w->LoadPlanAccount();
    EXPECT_EQ(w->dbclassificacao->text(), QStringLiteral("1.1.1.01."));
    EXPECT_EQ(field("EdEntJan"), QStringLiteral("50,00"));
    EXPECT_EQ(field("edSldJan"), QStringLiteral("120,00"));
    EXPECT_EQ(field("edSldDez"), QStringLiteral("120,00"));

    // An account with accounts below it.
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    w->btexcluir->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Deseja apagar o registro?"),
                                            QStringLiteral("Conta com Movimentação")}));
    // A leaf with a movement, then without.
    posting("11101001", QDate(2024, 3, 1), "C", 1, {});
    dm->PlanoContas.locate(QStringLiteral("codigo"), QStringLiteral("11101001"));
    w->LoadPlanAccount();
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    w->btexcluir->click();
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("Conta com Movimentação"));
    run(QStringLiteral("DELETE FROM financeiro"));
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->btexcluir->click();
    EXPECT_EQ(codes(), (QStringList{"1", "11", "111", "11101"}));
    EXPECT_TRUE(w->code().isEmpty());
}

} // namespace
