// The consult page's printouts and the chart page of the receivables window.
#include "platform/files/XlsxReader.h"
#include "platform/ui/MaskedDateEdit.h"
#include "receivables/TFrmReceber.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QTableView>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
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
        // Sends Qt's standard data, configuration and cache folders to test locations. It comes
        // before the window is built, so that a path the window asks for is already redirected.
        QStandardPaths::setTestModeEnabled(true);
        w = std::make_unique<TFrmReceber>();
        ASSERT_TRUE(test::activate(*w));
    }
    void TearDown() override {
        // Destroys the window while dm and the pinned clock are still those of the test.
        w.reset();
        ReceivablesFixture::TearDown();
    }
    test::ScriptedDialogs dialogs;
    test::RecordedReports reports;
    std::unique_ptr<TFrmReceber> w;

    // Lists the titles whose document starts with `doc` ("&Geral").
    void consultDocuments(const QString& doc) {
        // An empty text clears the document box, which the tests use for the case where no
        // document was typed.
        w->rbgeral->setChecked(true);
        w->eddoc->setText(doc);
        w->btconsultar->click();
    }
    // The text printed by a named element of the last report (null when it
    // did not print).
    static QString printed(const LayoutRecord& layout, const QString& element) {
        // Returns the first match in page order. An element that printed a null text comes back as
        // an empty string, so a null result can only mean that it did not print.
        for (const auto& page : layout.pages())
            for (const auto& e : page.entries)
                if (e.element == element)
                    return e.text.isNull() ? QStringLiteral("") : e.text;
        return {};
    }
};

// Follows the chart from the two due dates through the amounts to the drawn series. The amounts
// are checked through chartBars and the shares through the Qt chart, because the bars are drawn as
// percentages.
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
    // The order is total, paid, still to receive: 100 + 70 + 50 = 220, then 50, then 220 - 50 =
    // 170.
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
    // Qt puts the bar's own value in place of @value, so the sets must hold percentages and not
    // amounts for this label to be right.
    EXPECT_EQ(series->labelsFormat(), QStringLiteral("@value%"));
    ASSERT_EQ(series->count(), 3);
    // Shares of the sum of the three bars, 220 + 50 + 170 = 440, rounded to two places: 220 / 440
    // = 50, 50 / 440 = 11.36 and 170 / 440 = 38.64.
    const double shares[] = {50.0, 11.36, 38.64};
    // Each bar is a set of its own with a single value, which gives it its own legend entry.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(series->barSets().at(i)->at(0), shares[i]) << i;
    // The amount in money stands in the set's label, since the value above the bar is the share.
    EXPECT_EQ(series->barSets().at(1)->label(), QStringLiteral("Total Pago R$ 50,00"));

    // A period without titles: three bars of 0.
    w->mevenctoinicial->setDate(QDate(2023, 3, 1));
    w->mevenctofinal->setDate(QDate(2023, 3, 31));
    w->SpeedButton3->click();
    // The three amounts add up to 0 here, so a share cannot be found by dividing by their sum; the
    // amounts themselves must come out as plain zeros.
    for (const auto& bar : w->chartBars())
        EXPECT_EQ(bar.value, 0.0) << bar.label.toStdString();
}

TEST_F(ConsultPrintoutsTest, ReportFollowsTheOptionAndTheGrouping) {
    // Due on 1 April and unpaid, so it is overdue on the pinned 20 May and the option chosen below
    // lists it.
    title(10, QStringLiteral("R1"), QStringLiteral("BL"), QDate(2024, 4, 1), 100);
    w->rb1->setChecked(true);
    w->btconsultar->click();
    w->SpeedButton1->click();
    // Only the grouping box changes between the two prints. The consult is not run again, so both
    // reports come from the same list.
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
    // Both boxes are ticked on purpose: the Excel choice must win over the grouping and leave the
    // report recorder empty.
    w->chExcel->setChecked(true);
    w->chquebrar->setChecked(true);
    w->SpeedButton1->click();
    EXPECT_TRUE(reports.shown().empty());
    // Stops the test here if no file was written, before the reader tries to open it.
    ASSERT_TRUE(QFile::exists(w->lastExport()));
    const XlsxReader book(w->lastExport());
    EXPECT_EQ(book.sheet(0).text(1, 1), QStringLiteral("Relatório Documentos à Receber"));
    EXPECT_EQ(book.sheet(0).text(3, 3), QStringLiteral("Nota Fiscal"));
    // The workbook is written outside any temporary folder of the test, so it is removed by hand.
    QFile::remove(w->lastExport());
}

TEST_F(ConsultPrintoutsTest, DuplicataOfTheChosenTitle) {
    run(QStringLiteral("UPDATE parametros SET razaosocial = 'OTICA MODELO LTDA'"));
    // SetUp creates client 10 as a person, type F. Type J makes it a company, so the bill has to
    // take cnpj and ie for its two identity fields.
    run(QStringLiteral("UPDATE clientes SET tipo = 'J', cnpj = '11222333000181', ie = '123456', "
                       "cidade = 'CAMPINAS', estado = 'SP' WHERE codigo = 10"));
    // Two titles of one invoice for client 10, worth 100 + 50 = 150, and one of client 11 with the
    // same document number. The bill must show the invoice's 150 beside the chosen title's own 50.
    title(10, QStringLiteral("NF100/1"), QStringLiteral("DP"), QDate(2024, 6, 5), 100);
    title(10, QStringLiteral("NF100/2"), QStringLiteral("DP"), QDate(2024, 7, 5), 50);
    title(11, QStringLiteral("NF100/1"), QStringLiteral("DP"), QDate(2024, 6, 5), 500);
    consultDocuments(QString());
    w->SpeedButton4->click(); // no document typed: nothing
    EXPECT_TRUE(reports.shown().empty());

    consultDocuments(QStringLiteral("NF100"));
    // The bill is printed for the record on which the shared dataset stands, so the test moves
    // there first. The amount identifies the title, since NF100/1 occurs twice.
    ASSERT_TRUE(dm->DocReceberGeral.locate(QStringLiteral("liquido"), 50.0));
    w->SpeedButton4->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& bill = reports.last();
    EXPECT_EQ(bill.caption, QStringLiteral("Faturas"));
    ASSERT_EQ(bill.layout.pageCount(), 1);
    // The invoice sums the client's own titles, not the other client's 500.
    EXPECT_EQ(printed(bill.layout, QStringLiteral("qrvalor")), QStringLiteral("150,00"));
    EXPECT_EQ(printed(bill.layout, QStringLiteral("qrliquido")), QStringLiteral("50,00"));
    EXPECT_EQ(printed(bill.layout, QStringLiteral("qrvencto")), QStringLiteral("05/07/2024"));
    EXPECT_EQ(printed(bill.layout, QStringLiteral("qrnome")), QStringLiteral("JOAO DA SILVA"));
    // The table holds bare digits; the punctuation is added for printing.
    EXPECT_EQ(printed(bill.layout, QStringLiteral("qrcnpjI")),
              QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(printed(bill.layout, QStringLiteral("qrieI")), QStringLiteral("123456"));
    // The older spelling with the diaeresis is what the words must match, letter for letter.
    EXPECT_EQ(printed(bill.layout, QStringLiteral("QRMemo1")), QStringLiteral("cinqüenta reais"));
    EXPECT_TRUE(
        bill.layout.pages()[0].contains(QStringLiteral("à OTICA MODELO LTDA, ou à sua Ordem")));
    EXPECT_EQ(dm->DocReceberGeral.fieldByName(QStringLiteral("liquido")).asFloat(), 50.0)
        << "the list stays on the chosen title";

    // A client with a CPF; an amount that cannot be written in words stops
    // with its message.
    run(QStringLiteral("UPDATE clientes SET cpf = '12345678909', rg = 'MG123' WHERE codigo = 11"));
    // Touches only the 100 title of client 10; the 500 of client 11 keeps its amount for the CPF
    // check.
    run(QStringLiteral("UPDATE docreceber SET liquido = 0 WHERE cliente = 10 AND liquido = 100"));
    // The list was loaded before these updates, so it is consulted again to pick up the new
    // values.
    consultDocuments(QStringLiteral("NF100"));
    ASSERT_TRUE(dm->DocReceberGeral.locate(QStringLiteral("liquido"), 500.0));
    w->SpeedButton4->click();
    ASSERT_EQ(reports.shown().size(), 2u);
    // For a person the same two fields carry the CPF and the rg instead of cnpj and ie.
    EXPECT_EQ(printed(reports.last().layout, QStringLiteral("qrcnpjI")),
              QStringLiteral("123.456.789-09"));
    EXPECT_EQ(printed(reports.last().layout, QStringLiteral("qrieI")), QStringLiteral("MG123"));
    ASSERT_TRUE(dm->DocReceberGeral.locate(QStringLiteral("liquido"), 0.0));
    // The answer is queued before the click because the message comes up while the click is being
    // handled.
    dialogs.answer(DialogResult::Ok);
    w->SpeedButton4->click();
    // Still two reports: the message for the amount 0, below the lower limit of 0,01, ends the
    // print before anything is shown.
    EXPECT_EQ(reports.shown().size(), 2u);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("0 Valor fora da faixa 0,01..4294967295,99")});
}

TEST_F(ConsultPrintoutsTest, BookletOfTheListedTitles) {
    // SetUp does not empty fornecedores, so a row left by an earlier run would clash with the
    // insert.
    run(QStringLiteral("DELETE FROM fornecedores WHERE codigo = 905"));
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES "
                       "(905, 'F', 'CARLOS ALBERTO NUNES', 'CARLINHOS')"));
    // Documents run from C10 to C24, due a month apart and issued a day apart. C12 has i = 2, so
    // its issue date is 2 January plus 2 days, the 04/01/2024 expected as the purchase date below.
    for (int i = 0; i < 15; ++i)
        title(10, QStringLiteral("C%1").arg(i + 10), QStringLiteral("CN"),
              QDate(2024, 1, 10).addMonths(i), 10 + i, QDate(2024, 1, 2).addDays(i));
    // Needs no WHERE, since SetUp emptied the table and it holds just these fifteen titles.
    run(QStringLiteral("UPDATE docreceber SET vendedor = 905"));
    consultDocuments(QString());
    w->SpeedButton5->click(); // no document typed: nothing
    EXPECT_TRUE(reports.shown().empty());

    consultDocuments(QStringLiteral("C"));
    ASSERT_EQ(dm->DocReceberGeral.recordCount(), 15);
    ASSERT_TRUE(dm->DocReceberGeral.locate(QStringLiteral("doc"), QStringLiteral("C12")));
    // recNo counts from 1 and the grid's rows from 0, so the highlighted row is expected at chosen
    // - 1. Both are checked because printing walks the list and must bring record and grid back.
    const int chosen = dm->DocReceberGeral.recNo();
    w->SpeedButton5->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_EQ(dm->DocReceberGeral.recNo(), chosen) << "the list stays on the chosen title";
    EXPECT_EQ(test::highlightedRow(*w->DBGrid1), chosen - 1);
    const auto& book = reports.last();
    EXPECT_EQ(book.caption, QStringLiteral("Carnê"));
    // The seller is printed by apelido, not by nome.
    EXPECT_EQ(printed(book.layout, QStringLiteral("lbvendedor")), QStringLiteral("CARLINHOS"));
    EXPECT_EQ(printed(book.layout, QStringLiteral("lbcompra")), QStringLiteral("04/01/2024"));
    EXPECT_EQ(printed(book.layout, QStringLiteral("lbvalor")), w->lbtotal->text());
    // Keeps the comparison above from passing with two empty texts.
    EXPECT_FALSE(w->lbtotal->text().isEmpty());
    // Twelve instalment lines of the first twelve listed titles, no more.
    EXPECT_EQ(printed(book.layout, QStringLiteral("qr12")), QStringLiteral("12a."));
    EXPECT_TRUE(printed(book.layout, QStringLiteral("qr13")).isNull());
    // The instalment lines begin at the top of the list, not at the chosen title, so the expected
    // first date is read from the first record. This moves the dataset, which is why the position
    // was checked earlier.
    dm->DocReceberGeral.first();
    const QDate first = dm->DocReceberGeral.fieldByName(QStringLiteral("vencto")).asDate();
    EXPECT_EQ(printed(book.layout, QStringLiteral("qrvencto1")), first.toString("dd/MM/yyyy"));
    // A coupon per listed title, in two halves.
    EXPECT_EQ(book.layout.texts(QStringLiteral("Detail")).count(QStringLiteral("AUTENTICAÇÃO")),
              30);
    // Client code 10 is padded to four digits and stands on both halves of each coupon: 15 x 2 =
    // 30. The limit of twelve applies to the instalment lines alone.
    EXPECT_EQ(book.layout.texts(QStringLiteral("Detail")).count(QStringLiteral("0010")), 30);

    // An empty consult: the booklet's head with no line and no coupon.
    consultDocuments(QStringLiteral("ZZ"));
    // A document is typed this time, so the booklet is shown even though no title matches it; an
    // empty document box is what stops it.
    w->SpeedButton5->click();
    ASSERT_EQ(reports.shown().size(), 2u);
    EXPECT_TRUE(printed(reports.last().layout, QStringLiteral("qr1")).isNull());
    EXPECT_TRUE(reports.last().layout.texts(QStringLiteral("Detail")).isEmpty());
}

} // namespace
