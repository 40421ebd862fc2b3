// The turn of a year as a clerk takes it, through the real windows: the
// monthly processing, "Contas Correntes" and the cash book. The next year's
// opening is always December's real balance: a carried one follows a late
// December, a typed one is the clerk's to replace, the months of the year not
// processed as they stand are processed before it is carried, and a year
// still running on the shop's clock is not closed.
#include "data/ShopParameters.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/CurrentAccounts.h"
#include "treasury/TFrmContasCorrentes.h"
#include "treasury/TFrmFinanceiro.h"
#include "treasury/TFrmProcFinanceiro.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeZone>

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

// The bank opened 2024 with 100,00, January to November processed without
// a movement, and took 140,00 in December: December closes at 240,00. The
// shop's clock stands in January 2025.
class YearTurnTest : public test::TreasuryFixture {
protected:
    void SetUp() override {
        TreasuryFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2025, 1, 10), QTime(9, 15)));
        run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, cred2, "
                           "cred3, cred4, cred5, cred6, cred7, cred8, cred9, cred10, cred11) "
                           "VALUES ('BB1', '2024', 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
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
        EXPECT_EQ(w->EdSaldoAnt->text(), QStringLiteral("0,00")) << "a year without a row";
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

// "Iniciar Exercicio" on 02/01/2027 while November of 2026 (a deposit of
// 300,00) was never processed and December was: the confirmation names
// November and both years; No writes nothing, Yes processes November and
// carries 1.370,00, December's real balance, not 1.070,00. A March deposit
// typed late, after March was processed, is named as changed on the next
// start, and the carried opening follows it.
TEST_F(YearTurnTest, StartingAYearProcessesTheMonthsBehindFirst) {
    Clock::setFixed(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
    run(QStringLiteral("DELETE FROM contascorrente_saldo"));
    run(QStringLiteral("DELETE FROM financeiro"));
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, cred2, "
                       "cred3, cred4, cred5, cred6, cred7, cred8, cred9, cred10) VALUES "
                       "('BB1', '2026', 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
    movement("BB1", QDate(2026, 11, 12), "C", 300, {});
    movement("BB1", QDate(2026, 12, 5), "C", 70, {});
    processMonth("12", "2026");
    auto w = accounts("2026");
    QLineEdit* december = w->findChild<QLineEdit*>(QStringLiteral("edSldDez"));
    EXPECT_EQ(december->text(), QStringLiteral("1.070,00")) << "November not processed";
    const QString start2026 =
        QStringLiteral("Ao realizar esse procedimento o Saldo Final de Dezembro de 2026 será o "
                       "Saldo Anterior de 2027, possibilitando o inicio de um novo ano contábil. "
                       "Confirma Procedimento?");
    const QString question = QStringLiteral("Novembro de 2026 ainda não foi processado na conta "
                                            "BB1: ele será processado agora.\n") +
                             start2026;
    const auto bank = [this] {
        return rows(QStringLiteral("SELECT ano, SaldoAnt, SaldoAntTransportado, cred3, cred11, "
                                   "cred12 FROM contascorrente_saldo WHERE conta = 'BB1' "
                                   "ORDER BY ano"));
    };
    dialogs.clear();
    dialogs.answer(DialogResult::No);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(dialogs.shown().front().defaultButton, DialogResult::No);
    EXPECT_EQ(bank(), QStringList{QStringLiteral("2026|1000|0|0||70")}) << "nothing written";

    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(bank(), (QStringList{QStringLiteral("2026|1000|0|0|300|70"),
                                   QStringLiteral("2027|1370|1|||")}));
    EXPECT_EQ(december->text(), QStringLiteral("1.370,00"));
    EXPECT_EQ(audit(), QStringList{kYearStartAudit});

    movement("BB1", QDate(2026, 3, 30), "C", 25, {});
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Março de 2026 mudou depois de processado na conta BB1: "
                                         "ele será processado agora.\n") +
                          start2026});
    EXPECT_EQ(bank(), (QStringList{QStringLiteral("2026|1000|0|25|300|70"),
                                   QStringLiteral("2027|1395|1|||")}));
    EXPECT_EQ(december->text(), QStringLiteral("1.395,00"));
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

// A typed opening is the clerk's on "Iniciar Exercicio" too: the year
// started, 2025's opening typed over the carried one, and the start pressed
// again asks with both figures, No the default; No keeps the typed figure
// and writes nothing, Yes carries December's balance.
TEST_F(YearTurnTest, StartingAgainAsksAboutATypedOpening) {
    processMonth("12", "2024");
    auto w = accounts("2024");
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    ASSERT_EQ(years().last(), QStringLiteral("2025|240|1|"));
    type(w->edano, QStringLiteral("2025"), w->btprimeiro);
    w->btalterar->click();
    type(w->EdSaldoAnt, QStringLiteral("500"), w->EdConta);
    ASSERT_EQ(years().last(), QStringLiteral("2025|500|0|"));

    const QString typedQuestion =
        QStringLiteral("O Saldo Anterior de 2025 na conta BB1 foi digitado: 500,00. O Saldo Final "
                       "de Dezembro de 2024 agora é 240,00.\nSubstituir o Saldo Anterior de 2025 "
                       "por 240,00?");
    type(w->edano, QStringLiteral("2024"), w->BitBtn1);
    for (DialogResult last : {DialogResult::No, DialogResult::Yes}) {
        dialogs.clear();
        dialogs.answer(DialogResult::Yes);
        dialogs.answer(last);
        w->BitBtn1->click();
        ASSERT_EQ(dialogs.texts(), (QStringList{kStartQuestion2024, typedQuestion}));
        EXPECT_EQ(dialogs.shown().back().caption, kStart);
        EXPECT_EQ(dialogs.shown().back().defaultButton, DialogResult::No);
        if (last == DialogResult::No) {
            EXPECT_EQ(years().last(), QStringLiteral("2025|500|0|")) << "No keeps it";
            EXPECT_EQ(audit(), QStringList{kYearStartAudit}) << "nothing carried";
        }
    }
    EXPECT_EQ(years().last(), QStringLiteral("2025|240|1|"));
    EXPECT_EQ(audit(), (QStringList{kYearStartAudit, kYearStartAudit}));
}

// The year closes on the shop's clock: at 22:00 of 31/12 in São Paulo a
// machine kept on UTC is already in January, yet the window opens on the
// shop's year and "Iniciar Exercicio" on it is refused, writing nothing;
// at the shop's midnight the year has ended and starts.
TEST_F(YearTurnTest, TheYearClosesOnTheShopsClock) {
    run(QStringLiteral("UPDATE parametros SET uf = 'SP'"));
    UseShopClock(ShopParameters::heading(db->ZConnection1).uf); // as the program starts
    processMonth("12", "2024");
    const QDateTime shopEvening(QDate(2024, 12, 31), QTime(22, 0), QTimeZone(-3 * 3600));
    Clock::setFixed(shopEvening.toLocalTime());
    dialogs.clear();
    auto w = std::make_unique<TFrmContasCorrentes>();
    ASSERT_TRUE(test::activate(*w));
    EXPECT_EQ(w->edano->text(), QStringLiteral("2024"));
    const QStringList before = years();
    dialogs.answer(DialogResult::Ok);
    w->BitBtn1->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().startsWith(
        QStringLiteral("O ano de 2024 ainda não terminou: o exercício de 2025 só pode ser "
                       "iniciado a partir de 01/01/2025. Nada foi alterado.")));
    EXPECT_EQ(years(), before);
    {
        // The cash book proposes the shop's day too.
        TFrmFinanceiro book;
        ASSERT_TRUE(test::activate(book));
        EXPECT_EQ(book.medatainicial->date(), QDate(2024, 12, 31));
        book.btnovo->click();
        type(book.edconta, QStringLiteral("BB1"), book.medata);
        EXPECT_EQ(book.medata->date(), QDate(2024, 12, 31));
    }

    Clock::setFixed(shopEvening.addSecs(2 * 3600).toLocalTime());
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kStartQuestion2024});
    EXPECT_EQ(years().last(), QStringLiteral("2025|240|1|"));
}

// At 22:00 of 31/12/2026 in São Paulo the year 2026 is still running, though
// a machine kept on UTC is already in 2027: starting 2025 carries its
// December into 2026 and stops there. 2027's typed opening is not offered a
// December 2026 that has not ended, neither then nor when a month of 2026
// is processed. From the shop's midnight 2026 has ended: December
// processed moves its balance away from 2027's typed opening, and the clerk
// is asked.
TEST_F(YearTurnTest, TheCarryStopsAtTheLastYearThatHasEnded) {
    run(QStringLiteral("UPDATE parametros SET uf = 'SP'"));
    UseShopClock(ShopParameters::heading(db->ZConnection1).uf); // as the program starts
    const QDateTime shopEvening(QDate(2026, 12, 31), QTime(22, 0), QTimeZone(-3 * 3600));
    Clock::setFixed(shopEvening.toLocalTime());
    run(QStringLiteral("DELETE FROM contascorrente_saldo"));
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, "
                       "SaldoAntTransportado) VALUES ('BB1', '2025', 1000, 0), "
                       "('BB1', '2027', 500, 0)"));
    movement("BB1", QDate(2025, 12, 5), "C", 300, {});
    auto w = accounts("2025");
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.texts().front().endsWith(
        QStringLiteral("Saldo Final de Dezembro de 2025 será o Saldo Anterior de 2026, "
                       "possibilitando o inicio de um novo ano contábil. Confirma "
                       "Procedimento?")));
    EXPECT_EQ(years(),
              (QStringList{QStringLiteral("2025|1000|0|300"), QStringLiteral("2026|1300|1|"),
                           QStringLiteral("2027|500|0|")}));

    dialogs.clear();
    movement("BB1", QDate(2026, 11, 3), "C", 40, {});
    processMonth("11", "2026");
    EXPECT_EQ(dialogs.texts(), QStringList{kAnotherMonth}) << "nothing asked about 2027";
    EXPECT_EQ(years().last(), QStringLiteral("2027|500|0|"));
    EXPECT_EQ(audit(), QStringList{kYearStartAudit});

    Clock::setFixed(shopEvening.addSecs(2 * 3600).toLocalTime());
    dialogs.clear();
    movement("BB1", QDate(2026, 12, 30), "C", 60, {});
    processMonth("12", "2026", {DialogResult::No});
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts().front(),
              QStringLiteral("O Saldo Anterior de 2027 na conta BB1 foi digitado: 500,00. O Saldo "
                             "Final de Dezembro de 2026 agora é 1.400,00.\nSubstituir o Saldo "
                             "Anterior de 2027 por 1.400,00?"));
    EXPECT_EQ(years().last(), QStringLiteral("2027|500|0|")) << "No keeps it";
}

// 2025 never got its opening: December 2024 was not processed nor 2024
// started, and 2025 took 300,00 in November and 70,00 in December. In the
// shop's first days of 2026 "Iniciar Exercicio" on 2025 stops as the month's
// processing does, naming the account and the year to start first, with
// nothing written, also when the step is called past the window; 2024
// started first, 2025 carries its real balance, 2024's 240,00 with it.
TEST_F(YearTurnTest, AYearWhoseOwnOpeningWasNeverCarriedIsNotCarried) {
    run(QStringLiteral("UPDATE parametros SET uf = 'SP'"));
    UseShopClock(ShopParameters::heading(db->ZConnection1).uf); // as the program starts
    const QDateTime shopMorning(QDate(2026, 1, 2), QTime(0, 30), QTimeZone(-3 * 3600));
    Clock::setFixed(shopMorning.toLocalTime());
    movement("BB1", QDate(2025, 11, 12), "C", 300, {});
    movement("BB1", QDate(2025, 12, 5), "C", 70, {});
    const QString refusal =
        QStringLiteral("Inicie o ano de 2025 na conta BB1 antes de iniciar o de 2026: o Saldo "
                       "Final de Dezembro de 2024 ainda não é o Saldo Anterior de 2025.\nEscolha "
                       "o ano 2024 e use \"Iniciar Exercicio\". Nada foi alterado.");
    const QStringList before = years();
    ASSERT_EQ(before, QStringList{QStringLiteral("2024|100|0|")});
    auto w = accounts("2025");
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{refusal});
    EXPECT_EQ(dialogs.shown().front().caption, kStart);
    EXPECT_EQ(dialogs.shown().front().icon, DialogIcon::Warning);
    EXPECT_EQ(years(), before) << "nothing written";
    EXPECT_TRUE(audit().isEmpty());
    EXPECT_EQ(test::refusalOf([&] {
                  CurrentAccounts(*db).startNextYear(QStringLiteral("BB1"), QStringLiteral("2025"));
              }),
              refusal);
    EXPECT_EQ(years(), before);

    dialogs.clear();
    type(w->edano, QStringLiteral("2024"), w->BitBtn1);
    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(years().last(), QStringLiteral("2025|240|1|"));
    dialogs.clear();
    type(w->edano, QStringLiteral("2025"), w->BitBtn1);
    dialogs.answer(DialogResult::Yes);
    w->BitBtn1->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().startsWith(
        QStringLiteral("Janeiro a Dezembro de 2025 ainda não foram processados na conta BB1")))
        << dialogs.texts().front().toStdString();
    EXPECT_EQ(years(),
              (QStringList{QStringLiteral("2024|100|0|140"), QStringLiteral("2025|240|1|70"),
                           QStringLiteral("2026|610|1|")}));
    EXPECT_EQ(audit(), (QStringList{kYearStartAudit, kYearStartAudit}));
}

// Looking never stops the books, in the clerk's order: the window opens on
// the shop's year, two years are looked at, a start refused, and the month
// is processed; nothing of the looking is in the books.
TEST_F(YearTurnTest, LookingAtYearsNeverStopsTheProcessing) {
    run(QStringLiteral("DELETE FROM contascorrente_saldo"));
    run(QStringLiteral("DELETE FROM financeiro"));
    movement("BB1", QDate(2025, 1, 6), "C", 70, {});
    {
        auto w = std::make_unique<TFrmContasCorrentes>();
        ASSERT_TRUE(test::activate(*w));
        ASSERT_EQ(w->edano->text(), QStringLiteral("2025"));
        type(w->edano, QStringLiteral("2024"), w->btprimeiro);
        EXPECT_EQ(w->EdSaldoAnt->text(), QStringLiteral("0,00"));
        type(w->edano, QStringLiteral("2025"), w->BitBtn1);
        dialogs.answer(DialogResult::Ok);
        w->BitBtn1->click();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().front().contains(QStringLiteral("Nada foi alterado.")));
        EXPECT_TRUE(years().isEmpty()) << "looking and a refused start write nothing";
    }
    dialogs.clear();
    processMonth("1", "2025");
    EXPECT_EQ(dialogs.texts(), QStringList{kAnotherMonth}) << "the month was processed";
    EXPECT_EQ(rows(QStringLiteral("SELECT ano, SaldoAnt, cred1 FROM contascorrente_saldo "
                                  "WHERE conta = 'BB1'")),
              QStringList{QStringLiteral("2025||70")});
}

// A row of a year made only by looking at it (as the window once made them)
// is not a year in the books: with no movement of that year, the next year's
// month is processed.
TEST_F(YearTurnTest, AnEmptyYearRowDoesNotStopTheProcessing) {
    run(QStringLiteral("DELETE FROM contascorrente_saldo"));
    run(QStringLiteral("DELETE FROM financeiro"));
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano) VALUES ('BB1', '2024'), "
                       "('BB1', '2025')"));
    processMonth("1", "2025");
    EXPECT_EQ(dialogs.texts(), QStringList{kAnotherMonth});
}

} // namespace
