// The consult page's printouts and the chart page of the receivables window.
#include "platform/files/XlsxReader.h"
#include "platform/ui/MaskedDateEdit.h"
#include "receivables/TFrmReceber.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QToolButton>

using namespace qv;

namespace {

class ConsultPrintoutsTest : public test::ReceivablesFixture {
protected:
    void SetUp() override {
        ReceivablesFixture::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        w = std::make_unique<TFrmReceber>();
        ASSERT_TRUE(test::activate(*w));
    }
    void TearDown() override {
        w.reset();
        ReceivablesFixture::TearDown();
    }
    test::ScriptedDialogs dialogs;
    test::RecordedReports reports;
    std::unique_ptr<TFrmReceber> w;
};

TEST_F(ConsultPrintoutsTest, ChartDrawsTheThreeAmountsOfThePeriod) {
    title(10, QStringLiteral("G1"), QStringLiteral("BL"), QDate(2024, 3, 5), 100);
    title(11, QStringLiteral("G2"), QStringLiteral("BL"), QDate(2024, 3, 15), 70);
    const int paid = title(10, QStringLiteral("G3"), QStringLiteral("BL"), QDate(2024, 3, 25), 50);
    run(QStringLiteral("UPDATE docreceber SET pgto = '2024-03-25', valorpago = 50 WHERE cod = ?"),
        {paid});
    w->SpeedButton3->click(); // no period: nothing
    EXPECT_TRUE(w->chartBars().empty());
    w->mevenctoinicial->setDate(QDate(2024, 3, 1));
    w->mevenctofinal->setDate(QDate(2024, 3, 31));
    w->SpeedButton3->click();
    ASSERT_EQ(w->chartBars().size(), 3u);
    EXPECT_EQ(w->chartBars()[0].value, 220.0);
    EXPECT_EQ(w->chartBars()[1].value, 50.0);
    EXPECT_EQ(w->chartBars()[2].value, 170.0);
    EXPECT_EQ(w->chartBars()[2].label, QStringLiteral("Total à Receber"));
    EXPECT_EQ(w->chartTitle(), QStringLiteral("Gráfico - Documentos à Receber no Périodo de : "
                                              "01/03/2024 à 31/03/2024"));
    // Each bar's share of the three stands above it, not only in the legend.
    auto* chart = static_cast<QChartView*>(w->Chart1)->chart();
    ASSERT_EQ(chart->series().size(), 1);
    auto* series = qobject_cast<QBarSeries*>(chart->series().at(0));
    ASSERT_NE(series, nullptr);
    EXPECT_TRUE(series->isLabelsVisible());
    EXPECT_EQ(series->labelsPosition(), QAbstractBarSeries::LabelsOutsideEnd);
    EXPECT_EQ(series->labelsFormat(), QStringLiteral("@value%"));
    ASSERT_EQ(series->count(), 3);
    const double shares[] = {50.0, 11.36, 38.64};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(series->barSets().at(i)->at(0), shares[i]) << i;
    EXPECT_EQ(series->barSets().at(1)->label(), QStringLiteral("Total Pago R$ 50,00"));

    // A period without titles: three bars of 0.
    w->mevenctoinicial->setDate(QDate(2023, 3, 1));
    w->mevenctofinal->setDate(QDate(2023, 3, 31));
    w->SpeedButton3->click();
    for (const auto& bar : w->chartBars())
        EXPECT_EQ(bar.value, 0.0) << bar.label.toStdString();
}

TEST_F(ConsultPrintoutsTest, ReportFollowsTheOptionAndTheGrouping) {
    title(10, QStringLiteral("R1"), QStringLiteral("BL"), QDate(2024, 4, 1), 100);
    w->rb1->setChecked(true);
    w->btconsultar->click();
    w->SpeedButton1->click();
    w->chquebrar->setChecked(true);
    w->SpeedButton1->click();
    ASSERT_EQ(reports.shown().size(), 2u);
    const auto& open = reports.shown()[0].layout.pages().at(0);
    EXPECT_TRUE(open.contains(QStringLiteral("Relatório Documentos à Receber - Vencidos")));
    EXPECT_TRUE(open.contains(QStringLiteral("Vlr a Pagar")));
    const auto& grouped = reports.shown()[1].layout.pages().at(0);
    EXPECT_TRUE(grouped.contains(QStringLiteral("Nome do Cliente :")));
    EXPECT_TRUE(grouped.contains(QStringLiteral("Sub-Total")));
}

TEST_F(ConsultPrintoutsTest, ExcelWritesANewWorkbookInsteadOfPrinting) {
    title(10, QStringLiteral("X1"), QStringLiteral("BL"), QDate(2024, 4, 1), 100);
    w->rbgeral->setChecked(true);
    w->btconsultar->click();
    w->chExcel->setChecked(true);
    w->chquebrar->setChecked(true);
    w->SpeedButton1->click();
    EXPECT_TRUE(reports.shown().empty());
    ASSERT_TRUE(QFile::exists(w->lastExport()));
    const XlsxReader book(w->lastExport());
    EXPECT_EQ(book.sheet(0).text(1, 1), QStringLiteral("Relatório Documentos à Receber"));
    EXPECT_EQ(book.sheet(0).text(3, 3), QStringLiteral("Nota Fiscal"));
    QFile::remove(w->lastExport());
}

} // namespace
