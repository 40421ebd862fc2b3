// Price labels: the name over two lines, the price in the shop's format and
// the barcode of the code, twice on each strip.
#include "platform/db/Query.h"
#include "platform/report/ReportOutput.h"
#include "registries/PriceLabelReport.h"
#include "registries/TFrmEtiquetasImp.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/PrintedLayouts.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qv;

namespace {

// Adds nothing to the fixture but a suite name of its own. The second unnamed namespace below is
// the same one as this, so its test uses this class too.
class PriceLabelTest : public qv::test::RegistryFixture {};

TEST_F(PriceLabelTest, StripOfTwoLabelsWithNameLinesPriceAndBarcode) {
    // The base fixture does not empty this table, so the test does it before adding its product.
    run(QStringLiteral("DELETE FROM produtos"));
    // The name has 40 characters. The label takes two lines of 18, "ABCDEFGHIJKLMNOPQR" and
    // "STUVWXYZ0123456789", and the last four, "WXYZ", are not printed.
    run(QStringLiteral("INSERT INTO produtos (codigo, nome, venda) VALUES "
                       "(4321, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ', 1234.5)"));
    Query rows(db->ZConnection1);
    rows.setSql(QStringLiteral("select * from produtos where (codigo = :codigo)"));
    rows.param(0).setAsInteger(4321);
    rows.open();
    const test::LogoFile logo;
    CompanyHeading shop;
    shop.logo = logo.path();
    PriceLabelReport report(rows, shop);
    LayoutRecord layout;
    // The layout is recorded in memory, so sizes, texts and positions can be checked without
    // reading a file.
    ReportEngine::run(ReportDocument(report), layout);
    ASSERT_EQ(layout.pageCount(), 1);
    const auto& page = layout.pages()[0];
    EXPECT_NEAR(page.size.width(), 200, 1e-9);
    EXPECT_NEAR(page.size.height(), 23, 1e-9);
    const QStringList once{"ABCDEFGHIJKLMNOPQR", "STUVWXYZ0123456789", "4321", "1.234,50"};
    // Each text must come twice, once for each label on the strip.
    for (const QString& t : once)
        EXPECT_EQ(page.texts().count(t), 2) << t.toStdString();
    int barcodes = 0;
    for (const auto& e : page.entries)
        if (e.kind == QLatin1String("barcode")) {
            ++barcodes;
            EXPECT_EQ(e.text, QStringLiteral("4321"));
        }
    EXPECT_EQ(barcodes, 2);
    // The shop's logo beside the brand word of each label.
    const auto logos = test::logosOf(page);
    ASSERT_EQ(logos.size(), 2u);
    // The logo has to end at least 2 units above the lower edge of the page, which is 23 high; the
    // small term absorbs rounding.
    for (const QRectF& r : logos)
        EXPECT_LE(r.bottom(), 23 - 2 + 1e-6);
    EXPECT_EQ(PriceLabelReport::nameLines(QStringLiteral("LENTE")),
              (std::pair<QString, QString>{"LENTE", ""}));

    // What is printed reads back as the code, in Code 128, as a scanner at
    // the counter reads it.
    QTemporaryDir dir;
    ReportOutput::toPdf(ReportDocument(report), dir.filePath("label.pdf"));
    QProcess raster;
    // Needs pdftoppm and zbarimg on the machine: if one cannot start, its wait returns false and
    // the test fails. The page number is added to the given name, hence "page-1.png" for the
    // single page.
    raster.start(QStringLiteral("pdftoppm"),
                 {"-r", "600", "-gray", "-png", dir.filePath("label.pdf"), dir.filePath("page")});
    ASSERT_TRUE(raster.waitForFinished(60000));
    QProcess scan;
    scan.start(QStringLiteral("zbarimg"), {"-q", dir.filePath("page-1.png")});
    ASSERT_TRUE(scan.waitForFinished(60000));
    const QString found = QString::fromUtf8(scan.readAllStandardOutput());
    EXPECT_TRUE(found.contains(QStringLiteral("CODE-128:4321"))) << found.toStdString();
}

} // namespace

namespace {

TEST_F(PriceLabelTest, WindowPrintsTheTypedProductAndRefusesAnUnknownOne) {
    run(QStringLiteral("DELETE FROM produtos"));
    run(QStringLiteral("INSERT INTO produtos (codigo, nome, venda) VALUES (12, 'LENTE', 10)"));
    qv::test::ScriptedDialogs dialogs;
    qv::test::RecordedReports reports;
    TFrmEtiquetasImp w;
    w.edproduto->setText(QStringLiteral("12"));
    // The window is never shown, so no focus can leave the field; the handler is called directly
    // in its place.
    w.edprodutoExit();
    EXPECT_EQ(w.lbproduto->text(), QStringLiteral("LENTE"));
    w.btrelatorio->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_TRUE(reports.last().printed);

    // The answer is queued before the step that opens the message, since that call does not return
    // until the message is answered.
    dialogs.answer(DialogResult::Ok);
    w.edproduto->setText(QStringLiteral("12A"));
    w.edprodutoExit();
    EXPECT_EQ(w.edproduto->text(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{"Produto não Localizado"});
    w.btrelatorio->click(); // nothing to print
    // Still the one report of the first click: a refused code leaves nothing behind to print.
    EXPECT_EQ(reports.shown().size(), 1u);
}

} // namespace
