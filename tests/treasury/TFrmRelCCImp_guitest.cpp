// The statement window driven through its component names: the monthly
// processing offered on opening, the statement and the report of one
// account as previewed, every account without balances, and the period
// checks.
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/TFrmRelCCImp.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;

namespace {

// Prints account statements and date reports from seeded movements and compares the layout with
// the balances worked out by hand. A test calls open(), which absorbs the boxes raised at start,
// then print(), and reads the preview back through named() for single elements and lines() for
// movements. Printing one account also writes running balances to saldoconta, so the tests look at
// the table as well as at the page. SetUp puts 99 in that column, a figure none of the expected
// balances equals, to tell rows that were written from rows left alone.
const QString kOpening = QStringLiteral("Para realizar este procedimento, realize\n"
                                        "o processamento financeiro");

class StatementWindowTest : public test::TreasuryFixture {
protected:
    void SetUp() override {
        TreasuryFixture::SetUp();
        // The processing window links in with the treasury's windows; these
        // tests put their own in its place where they need one.
        WindowRegistry::unregister(QStringLiteral("TFrmProcFinanceiro"));
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL'"));
        // BB1 enters February 2024 with 1000 + 500 - 200 = 1300, the figure that the expected
        // balances start from.
        run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1) "
                           "VALUES ('BB1', '2024', 1000, 500, 200), ('CX', '2024', 0, 0, 0)"));
        movement("BB1", QDate(2024, 2, 5), "C", 50, {}, QStringLiteral("DEPOSITO"), "B");
        // One date, the debit entered first and with the smaller document.
        movement("BB1", QDate(2024, 2, 12), "D", {}, 30, QStringLiteral("TARIFA"), "A");
        // Entered after TARIFA and with a later document, yet expected ahead of it, so neither
        // entry order nor document can explain the order within the date.
        movement("BB1", QDate(2024, 2, 12), "C", 100, {}, QStringLiteral("CHEQUE"), "Z");
        movement("CX", QDate(2024, 2, 12), "C", 5, {}, QStringLiteral("VENDA"), "V");
        movement("BB1", QDate(2024, 3, 2), "C", 1, {}, QStringLiteral("MARCO"), "M");
        run(QStringLiteral("UPDATE financeiro SET saldoconta = 99"));
    }
    void TearDown() override {
        w.reset();
        TreasuryFixture::TearDown();
    }
    void open() {
        // Two answers, because opening raises two boxes here: the offer of the processing and the
        // notice that its window is not available. The closing clear() leaves the tests with their
        // own messages.
        dialogs.answer(DialogResult::Ok);
        dialogs.answer(DialogResult::Ok);
        w = std::make_unique<TFrmRelCCImp>();
        ASSERT_TRUE(test::activate(*w));
        dialogs.clear();
    }
    // Sets the period and account, picks rb1 for the statement or rb2 for the report, and expects
    // exactly one new preview. A failed expectation shows the dialogs raised, which tell why
    // nothing was printed. ASSERT cannot be used in a function that returns a value.
    const RecordedReports::Shown& print(const char* inicio, const char* fim, const QString& conta,
                                        bool extrato = true) {
        w->medatainicial->setText(QString::fromLatin1(inicio));
        w->medatafinal->setText(QString::fromLatin1(fim));
        w->cbconta->setEditText(conta);
        (extrato ? w->rb1 : w->rb2)->setChecked(true);
        const size_t before = previews.shown().size();
        w->bt1->click();
        EXPECT_EQ(previews.shown().size(), before + 1)
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        return previews.last();
    }
    static QString named(const RecordedReports::Shown& s, const QString& name) {
        for (const auto& p : s.layout.pages())
            for (const auto& e : p.entries)
                if (e.element == name)
                    return e.text;
        return QStringLiteral("<none>");
    }
    // Histories and balances of the printed movements.
    static QStringList lines(const RecordedReports::Shown& s, int columns, int history,
                             int balance) {
        // The band's texts come as one flat list, row after row. With 7 columns, history 2 and
        // balance 6, the second movement has its history at index 9 and its balance at 13.
        const QStringList t = s.layout.texts(QStringLiteral("Detail"));
        QStringList out;
        // The bound skips an incomplete row at the end, and a negative balance index leaves the
        // "=" part out.
        for (int i = 0; i + columns - 1 < t.size(); i += columns)
            out << t[i + history] + (balance < 0 ? QString() : QLatin1Char('=') + t[i + balance]);
        return out;
    }
    // Works as a lookup because the seeded movements all have different histories.
    QVariant balance(const char* historico) {
        return scalar(QStringLiteral("SELECT saldoconta FROM financeiro WHERE historico = ?"),
                      {QString::fromLatin1(historico)});
    }

    ScriptedDialogs dialogs;
    RecordedReports previews;
    std::unique_ptr<TFrmRelCCImp> w;
};

TEST_F(StatementWindowTest, OpeningOffersTheMonthlyProcessing) {
    dialogs.answer(DialogResult::Ok);
    dialogs.answer(DialogResult::Ok);
    w = std::make_unique<TFrmRelCCImp>();
    ASSERT_TRUE(test::activate(*w));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{kOpening, QStringLiteral("Janela ainda não disponível")}));
    EXPECT_EQ(w->cbconta->count(), 2) << "the statement opens all the same";
    w.reset();

    // Once the processing window is there, it is shown modally first.
    bool modal = false;
    // The queued lambda runs while the dialog is up, notes whether it is modal and active, and
    // then rejects it so that the opening can go on.
    WindowRegistry::registerWindow(QStringLiteral("TFrmProcFinanceiro"), [&](QWidget* parent) {
        auto* d = new QDialog(parent);
        QMetaObject::invokeMethod(
            d,
            [d, &modal] {
                modal = d->isModal() && QApplication::activeModalWidget() == d;
                d->reject();
            },
            Qt::QueuedConnection);
        return d;
    });
    dialogs.clear();
    // One answer is enough now: with the window registered, the notice no longer follows the
    // offer.
    dialogs.answer(DialogResult::Ok);
    w = std::make_unique<TFrmRelCCImp>();
    ASSERT_TRUE(test::activate(*w));
    // Taken out before the checks, since the factory refers to the local variable modal.
    WindowRegistry::unregister(QStringLiteral("TFrmProcFinanceiro"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(dialogs.texts(), QStringList{kOpening});
}

TEST_F(StatementWindowTest, TheStatementOfOneAccount) {
    open();
    const QString bank = QStringLiteral("BANCO DO BRASIL");
    const auto& from10 = print("10/02/2024", "29/02/2024", bank);
    // DEPOSITO of 05/02 falls before the period and goes into the opening balance: 1300 + 50 =
    // 1350. From there CHEQUE gives 1350 + 100 = 1450 and TARIFA 1450 - 30 = 1420.
    EXPECT_EQ(named(from10, QStringLiteral("saldoanterior")),
              QStringLiteral("Saldo Anterior R$. . . . . . . . . . : 1.350,00"));
    EXPECT_EQ(named(from10, QStringLiteral("title")),
              QStringLiteral("Relatório - Conta Corrente - BB1 - BANCO DO BRASIL - Período: "
                             "10/02/2024 à 29/02/2024"));
    // Data, Conta, Historico, Documento, Entrada, Saída, Saldo.
    EXPECT_EQ(lines(from10, 7, 2, 6),
              (QStringList{QStringLiteral("CHEQUE=1.450,00"), QStringLiteral("TARIFA=1.420,00")}))
        << "on one date the credit comes first";
    EXPECT_EQ(named(from10, QStringLiteral("totalentrada")), QStringLiteral("100,00"));
    EXPECT_EQ(named(from10, QStringLiteral("totalsaida")), QStringLiteral("30,00"));
    // Rows of the same account outside the period are set to 0, replacing the 99 from SetUp, while
    // the row of account CX keeps its 99.
    for (const char* outside : {"DEPOSITO", "MARCO"}) {
        SCOPED_TRACE(outside);
        EXPECT_DOUBLE_EQ(balance(outside).toDouble(), 0.0);
    }
    EXPECT_DOUBLE_EQ(balance("VENDA").toDouble(), 99.0) << "another account";

    // Starting on the 1st, DEPOSITO is inside the period, so the opening balance drops to 1300 and
    // the first line reaches 1350.
    const auto& from01 = print("01/02/2024", "29/02/2024", bank);
    EXPECT_EQ(named(from01, QStringLiteral("saldoanterior")),
              QStringLiteral("Saldo Anterior R$. . . . . . . . . . : 1.300,00"));
    EXPECT_EQ(lines(from01, 7, 2, 6).first(), QStringLiteral("DEPOSITO=1.350,00"));

    // A history fragment: the matching rows without balances.
    w->edhistoricoI->setText(QStringLiteral("TARIFA"));
    const auto& filtered = print("01/02/2024", "29/02/2024", bank);
    // The element is still printed, but empty; the "Saldo" heading is gone, and with it one text
    // per row, hence 6 columns instead of 7.
    EXPECT_TRUE(named(filtered, QStringLiteral("saldoanterior")).isEmpty());
    EXPECT_FALSE(filtered.layout.pages().front().find(QStringLiteral("Saldo")));
    EXPECT_EQ(lines(filtered, 6, 2, -1), QStringList{QStringLiteral("TARIFA")});
    // CHEQUE was filtered out of the print, yet its balance is still worked out and stored.
    EXPECT_DOUBLE_EQ(balance("CHEQUE").toDouble(), 1450.0) << "every row's balance is stored";
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StatementWindowTest, TheReportByDate) {
    open();
    const auto& s = print("10/02/2024", "29/02/2024", QStringLiteral("BANCO DO BRASIL"), false);
    // Conta, Historico, Documento, Entrada, Saída, Saldo.
    EXPECT_EQ(lines(s, 6, 1, 5),
              (QStringList{QStringLiteral("CHEQUE=1.450,00"), QStringLiteral("TARIFA=1.420,00")}));
    EXPECT_EQ(named(s, QStringLiteral("saldoanterior")), QStringLiteral("1.350,00"));
    // The date stands in the group header rather than on the movement lines, which therefore have
    // one column fewer than the statement.
    const QStringList group = s.layout.texts(QStringLiteral("GroupHeader1"));
    EXPECT_TRUE(group.contains(QStringLiteral("12/02/2024")))
        << group.join(QLatin1Char('|')).toStdString();
    const QStringList sub = s.layout.texts(QStringLiteral("GroupFooter1"));
    EXPECT_EQ(sub, (QStringList{QStringLiteral("Sub-Total"), QStringLiteral("100,00"),
                                QStringLiteral("30,00")}));
    EXPECT_EQ(named(s, QStringLiteral("totalcredito")), QStringLiteral("100,00"));
}

TEST_F(StatementWindowTest, EveryAccountWithoutBalances) {
    open();
    // An empty account name asks for all accounts, in both layouts.
    for (bool extrato : {true, false}) {
        SCOPED_TRACE(extrato);
        const auto& s = print("01/02/2024", "29/02/2024", QString(), extrato);
        EXPECT_EQ(named(s, QStringLiteral("title")),
                  QStringLiteral("Relatório - Contas Corrente - Período: 01/02/2024 à 29/02/2024"));
        // Either outcome will do: the element printed empty, or not on the page at all.
        EXPECT_TRUE(named(s, QStringLiteral("saldoanterior")).isEmpty() ||
                    named(s, QStringLiteral("saldoanterior")) == QStringLiteral("<none>"));
        EXPECT_FALSE(s.layout.pages().front().find(QStringLiteral("Saldo")));
        // Both layouts lose their balance column here, so 7 and 6 texts per row become 6 and 5.
        const QStringList printed = extrato ? lines(s, 6, 2, -1) : lines(s, 5, 1, -1);
        // By date, then credits before the debit; VENDA precedes CHEQUE although it was entered
        // after it.
        EXPECT_EQ(printed, (QStringList{QStringLiteral("DEPOSITO"), QStringLiteral("VENDA"),
                                        QStringLiteral("CHEQUE"), QStringLiteral("TARIFA")}));
    }
    // count() is given a condition along with the table name; any balance written would have
    // replaced the 99.
    EXPECT_EQ(count(QStringLiteral("financeiro WHERE saldoconta <> 99")), 0)
        << "no balance written";
}

TEST_F(StatementWindowTest, PeriodChecks) {
    open();
    dialogs.answer(DialogResult::Ok);
    // The final date is not filled in, so the print is refused and the focus goes to the initial
    // date.
    w->medatainicial->setText(QStringLiteral("01/02/2024"));
    w->bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Período Inválido")});
    EXPECT_EQ(QApplication::focusWidget(), w->medatainicial);

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->medatainicial->setFocus();
    w->medatainicial->setText(QStringLiteral("10/02/2024"));
    // The order of the dates is checked when the final date is left, without a click on bt1, so
    // the focus has to walk through the fields. The refusal blanks both dates and returns to the
    // first.
    w->medatafinal->setFocus();
    w->medatafinal->setText(QStringLiteral("01/02/2024"));
    w->cbconta->setFocus();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
    EXPECT_TRUE(w->medatainicial->isBlank());
    EXPECT_TRUE(w->medatafinal->isBlank());
    EXPECT_EQ(QApplication::focusWidget(), w->medatainicial);
    // Neither refusal let a preview through.
    EXPECT_TRUE(previews.shown().empty());
}

} // namespace
