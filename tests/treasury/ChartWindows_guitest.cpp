// The monthly processing, trial balance, annual statement, chart report and
// pie windows driven through their component names, with what they preview,
// print or export.
#include "platform/files/DataFolder.h"
#include "platform/files/XlsxReader.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/treasury/ChartFixture.h"
#include "treasury/CurrentAccounts.h"
#include "treasury/TFrmBalancete.h"
#include "treasury/TFrmPlanoContasAno.h"
#include "treasury/TFrmPlanoContas_Graf.h"
#include "treasury/TFrmProcFinanceiro.h"
#include "treasury/TFrmRelplano.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;

namespace {

class ChartWindowsTest : public test::ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL'"));
        account("11101001", "CAIXA GERAL", 500);
    }
    void type(QLineEdit* e, const QString& text, QWidget* next) {
        e->setFocus();
        e->setText(text);
        next->setFocus();
    }
    static QString named(const RecordedReports::Shown& s, const QString& name) {
        for (const auto& p : s.layout.pages())
            for (const auto& e : p.entries)
                if (e.element == name)
                    return e.text;
        return QStringLiteral("<none>");
    }
    static QStringList texts(const RecordedReports::Shown& s, const char* band) {
        return s.layout.texts(QLatin1String(band));
    }

    ScriptedDialogs dialogs;
    RecordedReports previews;
};

TEST_F(ChartWindowsTest, ProcessingWindowRunsTheTypedMonth) {
    posting("11101001", QDate(2024, 3, 4), "C", 100, {});
    TFrmProcFinanceiro w;
    ASSERT_TRUE(test::activate(w));
    dialogs.answer(DialogResult::Ok);
    w.bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Para realizar este procedimento, Preencha o Mês e o Ano")});
    EXPECT_EQ(QApplication::focusWidget(), w.edmes);

    // Month 0 keeps the focus and is refused before anything is written.
    type(w.edmes, QStringLiteral("0"), w.edano);
    EXPECT_EQ(QApplication::focusWidget(), w.edmes);
    EXPECT_EQ(w.edano->text(), QString());
    w.edano->setText(QStringLiteral("2024"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w.bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Mês Inválido")});
    EXPECT_EQ(count(QStringLiteral("contascorrente_saldo")), 0);

    w.edano->clear();
    type(w.edmes, QStringLiteral("03"), w.edano);
    EXPECT_EQ(w.edmes->text(), QStringLiteral("3"));
    EXPECT_EQ(w.edano->text(), QStringLiteral("2024")) << "the current year";
    w.ChAtualizarPl->setChecked(true);
    dialogs.clear();
    dialogs.answer(DialogResult::No);
    w.bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Processar outro Mês?")});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.Gauge1->value(), w.Gauge1->maximum());
    EXPECT_EQ(month("1", 3), QStringLiteral("100|0"));
    EXPECT_EQ(count(QStringLiteral("contascorrente_saldo")), 2);
}

// January of a year whose opening was never carried, while December of the
// year before was not processed: the clerk is told to start the year, the
// window stays on the month, and neither the accounts nor the chart change.
// Once the bank's year is started, the same January goes through.
TEST_F(ChartWindowsTest, ProcessingWindowAsksToStartTheYearFirst) {
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred11) VALUES "
                       "('BB1', '2023', 500, 70)"));
    movement("BB1", QDate(2023, 11, 14), "C", 70, {});
    posting("11101003", QDate(2024, 1, 10), "C", 100, {});
    const QStringList chartBefore = chart();
    TFrmProcFinanceiro w;
    ASSERT_TRUE(test::activate(w));
    type(w.edmes, QStringLiteral("1"), w.edano);
    w.edano->setText(QStringLiteral("2024"));
    w.ChAtualizarPl->setChecked(true);
    dialogs.answer(DialogResult::Ok);
    w.bt1->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const DialogRequest& told = dialogs.shown().front();
    EXPECT_EQ(told.text,
              QStringLiteral("Inicie o ano de 2024 antes de processar este mês: o Saldo Final de "
                             "Dezembro de 2023 ainda não é o Saldo Anterior de 2024 na conta BB1."
                             "\nEm \"Contas Correntes\", com o ano 2023, use \"Iniciar "
                             "Exercicio\" (ou processe antes Dezembro de 2023). Nada foi "
                             "processado."));
    EXPECT_EQ(told.icon, DialogIcon::Warning);
    EXPECT_EQ(QApplication::focusWidget(), w.edmes);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(rows(QStringLiteral("SELECT conta, ano FROM contascorrente_saldo")),
              QStringList{QStringLiteral("BB1|2023")});
    EXPECT_EQ(chart(), chartBefore);

    EXPECT_DOUBLE_EQ(
        CurrentAccounts(*db).startNextYear(QStringLiteral("BB1"), QStringLiteral("2023")).december,
        570.0);
    dialogs.clear();
    dialogs.answer(DialogResult::No);
    w.bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Processar outro Mês?")});
    EXPECT_EQ(rows(QStringLiteral("SELECT conta, ano, SaldoAnt, cred1 FROM contascorrente_saldo "
                                  "WHERE ano = '2024' ORDER BY conta")),
              (QStringList{QStringLiteral("BB1|2024|570|100"), QStringLiteral("CX|2024||0")}));
    EXPECT_EQ(month("11101003", 1), QStringLiteral("100|0"));
}

TEST_F(ChartWindowsTest, TrialBalancePreviewsPrintsAndExports) {
    run(QStringLiteral("UPDATE planocontas SET cred1 = 40, deb2 = 40 WHERE codigo = '11101001'"));
    posting("11101001", QDate(2024, 3, 12), "D", {}, 30, "B");
    posting("11101001", QDate(2024, 3, 12), "C", 100, {}, "A");
    TFrmBalancete w;
    ASSERT_TRUE(test::activate(w));
    EXPECT_EQ(w.cbplanoconta->count(), 7);
    // A group account in the combo is refused on leaving it.
    w.cbplanoconta->setFocus();
    w.cbplanoconta->setEditText(
        ChartOfAccounts::chave(QStringLiteral("11101"), QStringLiteral("CONTA")));
    dialogs.answer(DialogResult::Ok);
    w.edconta->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta inválida. Escolha outra conta")});
    EXPECT_EQ(QApplication::focusWidget(), w.cbplanoconta);
    w.cbplanoconta->setEditText(QString());

    w.edmes->setText(QStringLiteral("3"));
    w.edano->setText(QStringLiteral("2024"));
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    const auto& s = previews.last();
    EXPECT_FALSE(s.printed);
    EXPECT_TRUE(s.layout.pages().at(0).contains(QStringLiteral("Balancete - 3/2024")));
    EXPECT_EQ(named(s, QStringLiteral("qrsaldoant")), QStringLiteral("500,00"));
    const QStringList detail = texts(s, "Detail");
    EXPECT_TRUE(detail.contains(QStringLiteral("600,00"))) << detail.join('|').toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("570,00")));
    EXPECT_LT(detail.indexOf(QStringLiteral("600,00")), detail.indexOf(QStringLiteral("570,00")));
    EXPECT_EQ(texts(s, "GroupFooter1"), (QStringList{"Sub-Total", "100,00", "30,00"}));

    w.rb2->setChecked(true);
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 2u);
    EXPECT_TRUE(previews.last().printed) << "printed at once";

    QTemporaryDir dir;
    SetDataFolder(dir.path());
    w.chExcel->setChecked(true);
    w.bt1->click();
    SetDataFolder(QString());
    EXPECT_EQ(previews.shown().size(), 2u) << "no report with the export";
    ASSERT_TRUE(w.lastExport().endsWith(QStringLiteral("/teste.xlsx")));
    XlsxReader book(w.lastExport());
    EXPECT_EQ(book.sheet(0).text(1, 1), QStringLiteral("Balancete - 3/2024"));
    EXPECT_EQ(book.sheet(0).text(2, 1), QStringLiteral("DATA"));
    EXPECT_EQ(book.sheet(0).text(2, 7), QStringLiteral("PLANO DE CONTAS"));
    EXPECT_EQ(book.sheet(0).rowCount(), 4);
}

TEST_F(ChartWindowsTest, AnnualStatementShowsEachMonthsNet) {
    posting("11101001", QDate(2024, 5, 2), "C", 100, {});
    posting("11101001", QDate(2024, 5, 3), "D", {}, 30);
    TFrmPlanoContasAno w;
    ASSERT_TRUE(test::activate(w));
    dialogs.answer(DialogResult::Ok);
    w.bt1->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Para realizar este procedimento, Preencha o Ano")});
    EXPECT_TRUE(previews.shown().empty());

    w.edano->setText(QStringLiteral("2024"));
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    const auto& s = previews.last();
    EXPECT_TRUE(s.layout.pages().at(0).contains(
        QStringLiteral("Demonstrativo Plano de Contas - Ano: 2024")));
    EXPECT_EQ(w.Gauge1->value(), 12);
    // Each line: the key and twelve months; May is the fifth.
    const QStringList detail = texts(s, "Detail");
    ASSERT_EQ(detail.size(), 7 * 13);
    for (int line = 0; line < 7; ++line) {
        const bool leafOrAncestor = !detail[line * 13].startsWith(QStringLiteral("1.1.1.01.00")) ||
                                    detail[line * 13].startsWith(QStringLiteral("1.1.1.01.001"));
        EXPECT_EQ(detail[line * 13 + 5],
                  leafOrAncestor ? QStringLiteral("70,00") : QStringLiteral("0,00"))
            << detail[line * 13].toStdString();
    }
}

TEST_F(ChartWindowsTest, ChartReportShowsTheMonthAsLastProcessed) {
    run(QStringLiteral("UPDATE planocontas SET cred1 = 50, deb1 = 30, cred3 = 10, deb3 = 4 "
                       "WHERE codigo = '11101001'"));
    TFrmRelplano w;
    ASSERT_TRUE(test::activate(w));
    w.bt1->click();
    EXPECT_TRUE(previews.shown().empty()) << "no month chosen";
    w.rb2->setChecked(true);
    EXPECT_EQ(w.bt1->text(), QStringLiteral("Imprimir"));
    w.rb1->setChecked(true);
    EXPECT_EQ(w.bt1->text(), QStringLiteral("Visualizar"));
    w.cbmes->setCurrentIndex(2);
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    const auto& s = previews.last();
    EXPECT_TRUE(s.layout.pages().at(0).contains(
        QStringLiteral("Demonstrativo Plano de Contas - Mês: MARÇO")));
    const QStringList detail = texts(s, "Detail");
    const int at = detail.indexOf(QStringLiteral("11101001"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(detail.mid(at, 6),
              (QStringList{"11101001", "CAIXA GERAL", "520,00", "10,00", "4,00", "526,00"}));
}

TEST_F(ChartWindowsTest, PieWindowOffersTheProcessingThenDrawsTheSeries) {
    run(QStringLiteral("DELETE FROM planocontas"));
    account("31101", "VENDAS");
    account("31102", "VENDAS");
    account("31103", "SERVICOS");
    account("41101", "ALUGUEL");
    run(QStringLiteral("UPDATE planocontas SET cred3 = CASE codigo WHEN '31101' THEN 100 "
                       "WHEN '31102' THEN 50 WHEN '31103' THEN 850 ELSE 0 END, "
                       "deb3 = CASE codigo WHEN '41101' THEN 250 ELSE 0 END"));
    bool processingShown = false;
    const auto watch = test::whenModal<TFrmProcFinanceiro>([&](TFrmProcFinanceiro* p) {
        processingShown = true;
        p->bt2->click();
    });
    dialogs.answer(DialogResult::Ok);
    TFrmPlanoContas_Graf w;
    ASSERT_TRUE(test::activate(w));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Para realizar este procedimento, "
                                                          "realize\no processamento financeiro")});
    EXPECT_TRUE(processingShown);

    w.bt1->click();
    EXPECT_TRUE(previews.shown().empty()) << "no month chosen";
    w.cbmes->setCurrentIndex(2);
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    EXPECT_EQ(named(previews.last(), QStringLiteral("qrperc")),
              QStringLiteral("Total Receitas: 1.000,00"));
    EXPECT_EQ(named(previews.last(), QStringLiteral("qrtitulo")),
              QStringLiteral("Receitas x Despesas - Mês: MARÇO"));
    ASSERT_EQ(w.chart().entries.size(), 2u);
    EXPECT_EQ(w.chart().entries[0].label, QStringLiteral("Receitas"));
    EXPECT_EQ(w.chart().entries[0].value, 750.0);
    EXPECT_EQ(w.chart().entries[0].colour, QColor(Qt::blue));
    EXPECT_EQ(w.chart().entries[1].value, 250.0);
    EXPECT_EQ(Charts::share(w.chart(), 0), QStringLiteral("75%"));

    w.rbanalitico->setChecked(true);
    w.bt1->click();
    QStringList slices;
    for (const auto& e : w.chart().entries)
        slices << e.label + QLatin1Char('=') + QString::number(e.value);
    EXPECT_EQ(slices, (QStringList{"VENDAS=150", "SERVICOS=850", "ALUGUEL=250"}));
}

// The chart report opens with no message and no processing window.
TEST_F(ChartWindowsTest, ChartReportOpensWithoutTheProcessing) {
    const auto watch = test::whenModal<TFrmProcFinanceiro>(
        [](TFrmProcFinanceiro*) { ADD_FAILURE() << "processing window shown"; });
    TFrmRelplano w;
    ASSERT_TRUE(test::activate(w));
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
