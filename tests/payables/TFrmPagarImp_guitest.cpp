// The payables printouts window driven through its component names.
#include "payables/PayablesListing.h"
#include "payables/TFrmPagarImp.h"
#include "platform/files/XlsxReader.h"
#include "platform/ui/MaskedDateEdit.h"
#include "tests/payables/PayablesFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;

namespace {

// The window is declared last and therefore destroyed first, so the scripted dialogs and recorded
// reports are in place for its whole life, even when SetUp stops early.
class PayablesPrintoutsTest : public test::PayablesFixture {
protected:
    void SetUp() override {
        PayablesFixture::SetUp();
        w = std::make_unique<TFrmPagarImp>();
        ASSERT_TRUE(test::activate(*w));
    }
    void TearDown() override {
        // The window goes before the base class puts dm back and resets the session, so it never
        // outlives the data it was opened on.
        w.reset();
        PayablesFixture::TearDown();
    }
    test::ScriptedDialogs dialogs;
    test::RecordedReports reports;
    std::unique_ptr<TFrmPagarImp> w;
};

// B is inserted before A but falls due later, so the listing passes only if it sorts by due date.
// C is not due yet and must be missing from the detail and from the sum: 20 + 10 gives 30,00,
// where C would make it 60,00.
TEST_F(PayablesPrintoutsTest, OverdueOptionThenOkPrintsByDueDate) {
    title(20, QStringLiteral("B"), kToday.addDays(-2), 20);
    title(21, QStringLiteral("A"), kToday.addDays(-9), 10);
    title(20, QStringLiteral("C"), kToday.addDays(3), 30);
    w->rb1->click();
    w->bt1->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_EQ(reports.last().caption, QStringLiteral("Relatório Documentos à Pagar - Vencidos"));
    const QStringList texts = reports.last().layout.texts(QStringLiteral("Detail"));
    EXPECT_LT(texts.indexOf(QStringLiteral("A")), texts.indexOf(QStringLiteral("B")));
    EXPECT_EQ(texts.indexOf(QStringLiteral("C")), -1);
    EXPECT_EQ(reports.last().layout.texts(QStringLiteral("Summary")).first(),
              QStringLiteral("30,00"));
}

TEST_F(PayablesPrintoutsTest, ExcelOfAPaymentPeriod) {
    title(20, QStringLiteral("P1"), QDate(2024, 3, 1), 100, QDate(2024, 3, 10), 90);
    const int open = title(21, QStringLiteral("P2"), QDate(2024, 3, 2), 50);
    // title() always stores an amount together with a payment date, so a paid title with a NULL
    // amount has to be made by hand.
    run(QStringLiteral("UPDATE docpagar SET pgto = '2024-03-15', valorpago = NULL WHERE cod = ?"),
        {open});
    w->meinicial->setText(QStringLiteral("01/03/2024"));
    w->mefinal->setText(QStringLiteral("31/03/2024"));
    w->chexcel->setChecked(true);
    // Removes the workbook of an earlier run, so the cells read below can only come from this
    // click.
    QFile::remove(TFrmPagarImp::workbookPath());
    w->bt1->click();
    EXPECT_TRUE(reports.shown().empty());
    const XlsxReader book(TFrmPagarImp::workbookPath());
    const XlsxSheet& sheet = book.sheet(0);
    // Cells are addressed by row and column, counted from 1: the heading is in row 1, the column
    // names in row 3 and the titles from row 4 on.
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("Documentos Pagos em 01/03/2024 à 31/03/2024"));
    EXPECT_EQ(sheet.text(3, 1), QStringLiteral("Fornecedor"));
    EXPECT_EQ(sheet.text(3, 15), QStringLiteral("Desconto"));
    EXPECT_EQ(sheet.text(4, 2), QStringLiteral("P1"));
    EXPECT_EQ(sheet.text(5, 2), QStringLiteral("P2"));
    EXPECT_DOUBLE_EQ(sheet.value(5, 12).toDouble(), 0) << "a null amount is written as 0";
    EXPECT_TRUE(sheet.value(5, 12).isValid());
    EXPECT_EQ(sheet.text(4, 11).isEmpty(), false);
}

TEST_F(PayablesPrintoutsTest, ExcelOfOpenTitlesLeavesPaymentBlank) {
    title(20, QStringLiteral("O1"), kToday.addDays(-1), 300);
    w->rb5->click();
    w->chexcel->setChecked(true);
    w->bt1->click();
    const XlsxReader book(TFrmPagarImp::workbookPath());
    const XlsxSheet& sheet = book.sheet(0);
    // The trailing space belongs to the expected heading.
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("Relatório Documentos à Pagar "));
    EXPECT_EQ(sheet.text(4, 2), QStringLiteral("O1"));
    EXPECT_EQ(sheet.text(4, 11), QString()) << "no payment date";
    EXPECT_DOUBLE_EQ(sheet.value(4, 12).toDouble(), 0);
    EXPECT_DOUBLE_EQ(sheet.value(4, 10).toDouble(), 300) << "charges of a title without rates";
}

// Three titles on two due dates make two groups: D1 and D2 add up to 10 + 15 = 25,00, D3 stands
// alone with 40,00, and the grand total is 65,00. Hence two sub-totals and two due date headings.
TEST_F(PayablesPrintoutsTest, BrokenByDueDateWithSubTotals) {
    title(20, QStringLiteral("D1"), kToday.addDays(2), 10);
    title(21, QStringLiteral("D2"), kToday.addDays(2), 15);
    title(20, QStringLiteral("D3"), kToday.addDays(4), 40);
    w->rb2->click();
    w->chquebrar->setChecked(true);
    w->bt1->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_EQ(reports.last().caption, QStringLiteral("Relatório Documentos à Pagar - à Vencer"));
    const QStringList texts = reports.last().layout.texts();
    EXPECT_EQ(texts.count(QStringLiteral("Sub-Total")), 2);
    EXPECT_EQ(texts.count(QStringLiteral("Vencimento em :")), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("25,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("65,00")));
}

// Checks which row the printouts choose, without a window or database. These row numbers are
// separate from the consult's: Overdue with only a kind is row 2 here and row 4 there.
TEST(PayablesListingRows, TheTablesPickTheirRow) {
    using M = PayablesMode;
    // Builds filters from letters, as the consult tests do, but with its own set: S is a supplier
    // code alone, N a code with its name and T the kind. The result joins the row's name and the
    // last line of its statement, so one comparison covers both the choice and the order.
    const auto row = [](M mode, const char* given) {
        PayablesFilters f;
        f.mode = mode;
        for (const char* c = given; *c; ++c) {
            // The comma operator keeps both assignments under the one if; with a semicolon the end
            // date would be set for every letter.
            if (*c == 'P')
                f.payStart = QStringLiteral("01/03/2024"), f.payEnd = QStringLiteral("31/03/2024");
            if (*c == 'E')
                f.issueStart = QStringLiteral("01/03/2024"),
                f.issueEnd = QStringLiteral("31/03/2024");
            if (*c == 'V')
                f.dueStart = QStringLiteral("01/03/2024"), f.dueEnd = QStringLiteral("31/03/2024");
            if (*c == 'S')
                f.supplier = QStringLiteral("20");
            if (*c == 'N')
                f.supplier = QStringLiteral("20"), f.supplierLabel = QStringLiteral("FORNEC");
            if (*c == 'T')
                f.kind = QStringLiteral("DP - DUPLICATA");
        }
        QString name;
        const PayablesStatement s = PayablesListing::statement(f, &name);
        // A combination without a row leaves both the name and the lines empty, so it reads as a
        // single space; the check on lines keeps last() from being called on an empty list.
        return name + QLatin1Char(' ') + (s.lines.isEmpty() ? QString() : s.lines.last());
    };
    EXPECT_EQ(row(M::Overdue, "S"), QStringLiteral("1 order by D.vencto"));
    EXPECT_EQ(row(M::Overdue, "T"), QStringLiteral("2 order by D.vencto"));
    // The same period as the next check but with the supplier's name known, which is enough to
    // move from row 3 to row 4.
    EXPECT_EQ(row(M::Overdue, "VN"), QStringLiteral("4 order by D.vencto"));
    EXPECT_EQ(row(M::Overdue, "VS"), QStringLiteral("3 order by D.vencto"))
        << "the due rows judge the supplier by its name";
    EXPECT_EQ(row(M::Open, "VS"), QStringLiteral("4 order by D.vencto"));
    EXPECT_EQ(row(M::Open, "E"), QStringLiteral(" "));
    EXPECT_EQ(row(M::General, "PT"), QStringLiteral("3 order by D.pgto"));
    EXPECT_EQ(row(M::General, "S"), QStringLiteral("12 order by D.emissao"));
    EXPECT_EQ(row(M::General, "EVT"), QStringLiteral("13 order by D.emissao"));
    // A kind alone has no row under General although it has one under Overdue, so a filter's
    // effect must be checked for each mode.
    EXPECT_EQ(row(M::General, "T"), QStringLiteral(" "));
    EXPECT_EQ(row(M::General, "PE"), QStringLiteral(" "));
}

} // namespace
