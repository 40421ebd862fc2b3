// The turn of a year as a clerk takes it, through the real windows: the
// monthly processing, "Contas Correntes" and the cash book. The next year's
// opening is always December's real balance: a carried one follows a late
// December, a typed one is the clerk's to replace, an unprocessed December is
// processed before it is carried, and a year still running is not closed.
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/TFrmContasCorrentes.h"
#include "treasury/TFrmFinanceiro.h"
#include "treasury/TFrmProcFinanceiro.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

const QString kStart = QStringLiteral("Iniciar Exercicio");
const QString kAnotherMonth = QStringLiteral("Processar outro Mês?");
const QString kStartQuestion2024 =
    QStringLiteral("Ao realizar esse procedimento o Saldo Final de Dezembro de 2024 será o Saldo "
                   "Anterior de 2025, possibilitando o inicio de um novo ano contábil. Confirma "
                   "Procedimento?");
const QString kYearStartAudit = QStringLiteral("BB1 - Inicio do Novo Ano Contábil");

// The bank opened 2024 with 100,00 and took 140,00 in December: December
// closes at 240,00. The shop's clock stands in January 2025.
class YearTurnTest : public test::TreasuryFixture {
protected:
    void SetUp() override {
        TreasuryFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2025, 1, 10), QTime(9, 15)));
        run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt) VALUES "
                           "('BB1', '2024', 100)"));
        movement("BB1", QDate(2024, 12, 5), "C", 140, {});
    }
    void type(QLineEdit* e, const QString& text, QWidget* next) {
        e->setFocus();
        e->setText(text);
        next->setFocus();
    }
    // The processing window on a month; `answers` go to the questions it
    // asks before "Processar outro Mês?", which is answered No.
    void processMonth(const char* mes, const char* ano, std::vector<DialogResult> answers = {}) {
        TFrmProcFinanceiro w;
        ASSERT_TRUE(test::activate(w));
        type(w.edmes, QString::fromLatin1(mes), w.edano);
        w.edano->setText(QString::fromLatin1(ano));
        for (DialogResult a : answers)
            dialogs.answer(a);
        dialogs.answer(DialogResult::No);
        w.bt1->click();
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().back().text, kAnotherMonth);
    }
    // A movement that reached the books late, typed in the cash book.
    void lateEntry(QDate date, const char* valor) {
        TFrmFinanceiro w;
        ASSERT_TRUE(test::activate(w));
        w.btnovo->click();
        type(w.edconta, QStringLiteral("BB1"), w.cbconta);
        w.medata->setDate(date);
        w.edhistorico->setFocus();
        w.edhistorico->setEditText(QStringLiteral("DEPOSITO ATRASADO"));
        w.rbentrada->setFocus();
        w.rbentrada->setChecked(true);
        type(w.edvalor, QString::fromLatin1(valor), w.edcontrapartida);
        w.btgravar->click();
        ASSERT_TRUE(dialogs.shown().empty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(w.P_Dados->isEnabled()) << "saved";
    }
    std::unique_ptr<TFrmContasCorrentes> accounts(const char* ano) {
        auto w = std::make_unique<TFrmContasCorrentes>();
        EXPECT_TRUE(test::activate(*w));
        EXPECT_EQ(w->EdConta->text(), QStringLiteral("BB1"));
        type(w->edano, QString::fromLatin1(ano), w->btprimeiro);
        return w;
    }
    // "ano|SaldoAnt|carried|cred12" of the bank's years.
    QStringList years() {
        return rows(QStringLiteral("SELECT ano, SaldoAnt, SaldoAntTransportado, cred12 FROM "
                                   "contascorrente_saldo WHERE conta = 'BB1' ORDER BY ano"));
    }
    QStringList audit() {
        return rows(QStringLiteral("SELECT historico FROM rastro WHERE historico LIKE "
                                   "'%Inicio do Novo Ano%'"));
    }

    ScriptedDialogs dialogs;
};

// December processed, the year started, the account saved with the carried
// opening shown; then a deposit of the 30th typed late and December processed
// again: the new year's opening follows it, with its audit row, unasked.
TEST_F(YearTurnTest, ACarriedOpeningFollowsDecemberProcessedAgain) {
    processMonth("12", "2024");
    {
        auto w = accounts("2024");
        dialogs.clear();
        dialogs.answer(DialogResult::Yes);
        w->BitBtn1->click();
        EXPECT_EQ(dialogs.texts(), QStringList{kStartQuestion2024});
        EXPECT_EQ(dialogs.shown().front().caption, kStart);
        EXPECT_EQ(years(),
                  (QStringList{QStringLiteral("2024|100|0|140"), QStringLiteral("2025|240|1|")}));

        // Saving the account with 2025 shown keeps its opening carried.
        type(w->edano, QStringLiteral("2025"), w->btprimeiro);
        EXPECT_EQ(w->EdSaldoAnt->text(), QStringLiteral("240,00"));
        w->btalterar->click();
        w->btgravar->click();
        EXPECT_EQ(years().last(), QStringLiteral("2025|240|1|"));
    }
    dialogs.clear();
    lateEntry(QDate(2024, 12, 30), "50");
    processMonth("12", "2024");
    EXPECT_EQ(dialogs.texts(), QStringList{kAnotherMonth}) << "nothing asked";
    EXPECT_EQ(years(),
              (QStringList{QStringLiteral("2024|100|0|190"), QStringLiteral("2025|290|1|")}));
    EXPECT_EQ(audit(), (QStringList{kYearStartAudit, kYearStartAudit}));

    auto w = accounts("2025");
    EXPECT_EQ(w->EdSaldoAnt->text(), QStringLiteral("290,00"));
}

// An opening the clerk typed is the clerk's: December moved by a late deposit,
// the processing asks; No keeps it, and December processed again unchanged
// asks nothing more; after a second late deposit, Yes carries the balance.
TEST_F(YearTurnTest, ATypedOpeningIsTheClerksToReplace) {
    processMonth("12", "2024");
    {
        auto w = accounts("2025");
        EXPECT_EQ(w->EdSaldoAnt->text(), QString()) << "not started";
        w->btalterar->click();
        type(w->EdSaldoAnt, QStringLiteral("200"), w->EdConta);
        EXPECT_FALSE(w->P_Dados->isEnabled()) << "saved on leaving the opening";
    }
    EXPECT_EQ(years().last(), QStringLiteral("2025|200|0|"));

    dialogs.clear();
    lateEntry(QDate(2024, 12, 30), "50");
    processMonth("12", "2024", {DialogResult::No});
    ASSERT_EQ(dialogs.shown().size(), 2u);
    const DialogRequest& asked = dialogs.shown().front();
    EXPECT_EQ(asked.text, QStringLiteral("O Saldo Anterior de 2025 na conta BB1 foi digitado: "
                                         "200,00. O Saldo Final de Dezembro de 2024 agora é "
                                         "290,00.\nSubstituir o Saldo Anterior de 2025 por "
                                         "290,00?"));
    EXPECT_EQ(asked.caption, QStringLiteral("Processamento Financeiro"));
    EXPECT_EQ(asked.icon, DialogIcon::Question);
    EXPECT_EQ(asked.defaultButton, DialogResult::No);
    EXPECT_EQ(years().last(), QStringLiteral("2025|200|0|")) << "No keeps the typed figure";

    dialogs.clear();
    processMonth("12", "2024");
    EXPECT_EQ(dialogs.texts(), QStringList{kAnotherMonth}) << "December did not move";

    dialogs.clear();
    lateEntry(QDate(2024, 12, 31), "10");
    processMonth("12", "2024", {DialogResult::Yes});
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(years(),
              (QStringList{QStringLiteral("2024|100|0|200"), QStringLiteral("2025|300|1|")}));
    EXPECT_EQ(audit(), QStringList{kYearStartAudit});
}

// "Iniciar Exercicio" while December is not processed: the confirmation says
// so and names both years; No writes nothing, Yes processes the account's
// December and carries its real balance, not November's.
TEST_F(YearTurnTest, StartingAYearProcessesAnUnprocessedDecemberFirst) {
    run(QStringLiteral("UPDATE contascorrente_saldo SET cred11 = 20, deb11 = 0"));
    auto w = accounts("2024");
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("edSldDez"))->text(),
              QStringLiteral("120,00"))
        << "December not processed";
    const QString question = QStringLiteral("Dezembro de 2024 ainda não foi processado na conta "
                                            "BB1: ele será processado agora.\n") +
                             kStartQuestion2024;
    dialogs.answer(DialogResult::No);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(years(), QStringList{QStringLiteral("2024|100|0|")}) << "nothing written";

    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(years(),
              (QStringList{QStringLiteral("2024|100|0|140"), QStringLiteral("2025|260|1|")}));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("edSldDez"))->text(),
              QStringLiteral("260,00"));
    EXPECT_EQ(audit(), QStringList{kYearStartAudit});
}

// In January the window opens on the new year: "Iniciar Exercicio" there
// would close a year still running and is refused with the way to start it;
// the year before, which has ended, starts.
TEST_F(YearTurnTest, AYearStillRunningIsNotClosed) {
    processMonth("12", "2024");
    dialogs.clear();
    auto w = std::make_unique<TFrmContasCorrentes>();
    ASSERT_TRUE(test::activate(*w));
    ASSERT_EQ(w->edano->text(), QStringLiteral("2025"));
    const QStringList before = years();
    dialogs.answer(DialogResult::Ok);
    w->BitBtn1->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().text,
              QStringLiteral("O ano de 2025 ainda não terminou: o exercício de 2026 só pode ser "
                             "iniciado a partir de 01/01/2026. Nada foi alterado.\nPara iniciar o "
                             "ano de 2025, escolha o ano 2024 e use \"Iniciar Exercicio\"."));
    EXPECT_EQ(dialogs.shown().front().caption, kStart);
    EXPECT_EQ(dialogs.shown().front().icon, DialogIcon::Warning);
    EXPECT_EQ(years(), before) << "no row for 2026";
    EXPECT_TRUE(audit().isEmpty());

    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    type(w->edano, QStringLiteral("2024"), w->BitBtn1);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kStartQuestion2024});
    EXPECT_EQ(years().last(), QStringLiteral("2025|240|1|"));
}

} // namespace
