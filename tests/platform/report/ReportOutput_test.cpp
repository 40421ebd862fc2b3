/*
 * Writes reports to PDF, XLSX, HTML and plain text in a temporary directory and reads the files
 * back: PDFs through the external programs pdftoppm, zbarimg, pdftotext and pdfinfo, the workbook
 * through XlsxReader, the others as UTF-8 text. One money listing and its row generator serve the
 * text, workbook and HTML checks, so their expected figures hang together. The last test builds a
 * page by hand, paints it once through PaintDeviceSink and once with QPainter, and compares the
 * rendered pixels.
 */
#include "platform/files/XlsxReader.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Returns what the program wrote to standard output. A failed start, a crash or more than 60
// seconds counts as a failure; the exit code is not looked at, so a program that reports an error
// by its code still returns its output.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns a QString.
        ADD_FAILURE() << program.toStdString() << " did not run (installed by the set-up script)";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Interleaved 2 of 5 codes digits in pairs, so the length must stay even: these are 44 digits, or
// 22 pairs.
const QString kBankSlip = QStringLiteral("23791123400000150009876543210987654321098765");

// A bank-slip strip, a product label and an NFC-e QR code, each with room
// around it for the reader.
class BarcodePage : public Report {
public:
    BarcodePage() : Report(QStringLiteral("Códigos")) {
        page() = PageSetup::a4().margins(10);
        auto& body = detail(250);
        body.label(QStringLiteral("Código 128"), {10, 0, 60, 5});
        body.barcode(
            BarcodeType::Code128,
            [](const ReportContext&) { return QVariant(QStringLiteral("NF-e 35240112345")); },
            {10, 8, 90, 20});
        body.label(QStringLiteral("Intercalado 2 de 5"), {10, 40, 60, 5});
        body.barcode(BarcodeType::Interleaved2of5,
                     [](const ReportContext&) { return QVariant(kBankSlip); }, {10, 48, 103, 13});
        // Twelve digits are given and the thirteenth, the check digit, is worked out: 22 from the
        // odd places plus 3 x 17 from the even ones is 73, and 7 more reach 80. The test therefore
        // expects 7891000315507.
        body.barcode(BarcodeType::Ean13,
                     [](const ReportContext&) { return QVariant(QStringLiteral("789100031550")); },
                     {10, 75, 50, 20});
        body.qrCode(
            [](const ReportContext&) {
                return QVariant(
                    QStringLiteral("https://nfce.fazenda.sp.gov.br/qrcode?p=3524|2|1|1|ABC"));
            },
            {10, 110, 50, 50});
    }
};

TEST(ReportOutput, BarcodesInThePdfDecodeToTheirValues) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("codes.pdf");
    BarcodePage report;
    ReportOutput::toPdf(ReportDocument(report), pdf);
    // pdftoppm adds the page number to the given prefix, which is where the name page-1.png comes
    // from.
    run("pdftoppm", {"-r", "200", "-gray", "-png", pdf, dir.filePath("page")});
    const QString found = run("zbarimg", {"-q", dir.filePath("page-1.png")});
    // zbarimg prints the symbology before each value, so these checks also prove that the right
    // kind of code was drawn.
    EXPECT_TRUE(found.contains("CODE-128:NF-e 35240112345")) << found.toStdString();
    EXPECT_TRUE(found.contains("I2/5:" + kBankSlip)) << found.toStdString();
    EXPECT_TRUE(found.contains("EAN-13:7891000315507")) << found.toStdString();
    EXPECT_TRUE(found.contains("QR-Code:https://nfce.fazenda.sp.gov.br/qrcode?p=3524|2|1|1|ABC"))
        << found.toStdString();
}

// The letters cannot be coded in a symbology made for digits. The test asks that the export
// completes without an exception.
TEST(ReportOutput, BadBarcodeDataPrintsNothingInsteadOfFailing) {
    Report report(QStringLiteral("x"));
    report.detail(30).barcode(BarcodeType::Interleaved2of5,
                              [](const ReportContext&) { return QVariant(QStringLiteral("12AB")); },
                              {0, 0, 50, 20});
    QTemporaryDir dir;
    EXPECT_NO_THROW(ReportOutput::toPdf(ReportDocument(report), dir.filePath("x.pdf")));
}

// Column heads, rows and the total share the left edges 0, 70 and 150 mm. The workbook and text
// checks expect three columns from this, so moving a field in one band means moving it in the
// others.
class MoneyList : public Report {
public:
    explicit MoneyList(RowSource& rows) : Report(QStringLiteral("Listagem de Valores")) {
        page() = PageSetup::a4().margins(10);
        setRows(&rows);
        auto& head = pageHeader(12);
        head.label(QStringLiteral("Relatório de Teste"), {0, 0, 100, 6}).fontSize(12).bold();
        head.pageOfPages({140, 0, 50, 5}).align(Qt::AlignRight);
        auto& cols = columnHeader(6);
        cols.label(QStringLiteral("Cidade"), {0, 0, 60, 5});
        cols.label(QStringLiteral("Data"), {70, 0, 30, 5});
        cols.label(QStringLiteral("Valor"), {150, 0, 40, 5}).align(Qt::AlignRight);
        auto& row = detail(6);
        row.field("cidade", {0, 0, 60, 5});
        row.field("data", {70, 0, 30, 5}).mask(DisplayMask::date());
        row.field("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).align(Qt::AlignRight);
        auto& sum = summary(8);
        sum.label(QStringLiteral("Total"), {0, 0, 40, 5}).bold();
        sum.sum("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).align(Qt::AlignRight);
        pageFooter(6).label(QStringLiteral("QUORVIN"), {0, 0, 40, 5});
    }
};

// The first row carries the hard cases, accents and an amount with thousands and cents, while the
// others add 1.0 each. The total is thus 1234.5 + (n - 1), and row i is dated i days after the
// first of January.
TableRows moneyRows(int n) {
    TableRows rows({"cidade", "data", "valor"});
    for (int i = 0; i < n; ++i)
        rows.append({i == 0 ? QStringLiteral("SÃO PAULO") : QStringLiteral("CIDADE %1").arg(i),
                     QDate(2024, 1, 1).addDays(i), i == 0 ? 1234.5 : 1.0});
    return rows;
}

TEST(ReportOutput, PdfTextReadsBackWithAccentsAndMasks) {
    // Header, column heads and footer leave 277 - 12 - 6 - 6 = 253 mm, room for 42 rows of 6 mm,
    // so 60 rows need a second page.
    TableRows rows = moneyRows(60);
    MoneyList report(rows);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    ReportOutput::toPdf(ReportDocument(report), pdf);
    // The dash sends the text to standard output, where run() picks it up.
    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("Relatório de Teste")) << text.left(500).toStdString();
    EXPECT_TRUE(text.contains("SÃO PAULO"));
    EXPECT_TRUE(text.contains("1.234,50"));
    EXPECT_TRUE(text.contains("01/01/2024"));
    EXPECT_TRUE(text.contains("Página 1 de 2"));
    EXPECT_TRUE(text.contains("Página 2 de 2"));
    EXPECT_TRUE(text.contains("1.293,50")); // 1234,50 + 59 x 1,00
    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains("Pages:           2")) << info.toStdString();
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
}

TEST(ReportOutput, XlsxExportReadsBackAsTheSameCells) {
    TableRows rows = moneyRows(60);
    MoneyList report(rows);
    QTemporaryDir dir;
    const QString path = dir.filePath("list.xlsx");
    ReportOutput::toXlsx(ReportDocument(report), path);
    const XlsxReader book(path);
    const XlsxSheet& s = book.activeSheet();
    EXPECT_EQ(s.name(), "Listagem de Valores");
    // Header once, column heads once, 60 rows, the total; no page footers.
    EXPECT_EQ(s.text(1, 1), "Relatório de Teste");
    // The page count starts at 140 mm, left of the Valor column at 150, and is expected in the
    // second column.
    EXPECT_EQ(s.text(1, 2), "Página 1 de 2");
    EXPECT_EQ(s.text(2, 1), "Cidade");
    EXPECT_EQ(s.text(2, 2), "Data");
    EXPECT_EQ(s.text(2, 3), "Valor");
    EXPECT_EQ(s.value(3, 1).toString(), "SÃO PAULO");
    // Dates and amounts must arrive as typed cells, not as masked text, so that a spreadsheet can
    // calculate with them.
    EXPECT_EQ(s.value(3, 2).toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(s.value(3, 3), QVariant(1234.5));
    // Two heading rows come first, so data row i sits on sheet row i + 3 and the last, i = 59, on
    // row 62.
    EXPECT_EQ(s.value(62, 1).toString(), "CIDADE 59");
    EXPECT_EQ(s.text(63, 1), "Total");
    EXPECT_EQ(s.value(63, 3), QVariant(1293.5));
    // 1 + 1 + 60 + 1 rows; headings repeated for the second page would raise the count.
    EXPECT_EQ(s.rowCount(), 63);
    EXPECT_EQ(s.columnCount(), 3);
}

TEST(ReportOutput, HtmlAndTextExportsPlaceTheTexts) {
    TableRows rows = moneyRows(3);
    MoneyList report(rows);
    QTemporaryDir dir;
    ReportOutput::toHtml(ReportDocument(report), dir.filePath("l.html"));
    ReportOutput::toText(ReportDocument(report), dir.filePath("l.txt"));
    QFile html(dir.filePath("l.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString h = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(h.contains("SÃO PAULO"));
    // The header label lies at 0, 0 in its band, so its position on the page is just the two
    // margins.
    EXPECT_TRUE(h.contains("left:10.00mm;top:10.00mm"));
    QFile txt(dir.filePath("l.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(txt.readAll()).split('\n');
    // Column heads and the first row share their columns; values end at
    // the right edge of their field.
    const auto line = [&lines](const char* text) {
        for (const QString& l : lines)
            if (l.contains(QString::fromUtf8(text)))
                return l;
        return QString();
    };
    const QString head = line("Cidade");
    const QString first = line("SÃO PAULO");
    EXPECT_EQ(first.indexOf("SÃO PAULO"), head.indexOf("Cidade"));
    EXPECT_EQ(first.indexOf("01/01/2024"), head.indexOf("Data"));
    // Right edges are compared, so each start is moved by the length of its text: 8 characters for
    // the amount, 5 for the heading.
    EXPECT_EQ(first.indexOf("1.234,50") + 8, head.indexOf("Valor") + 5);
    // This also fails when the heading line was not found, as both positions would then be -1.
    EXPECT_GT(head.indexOf("Data"), head.indexOf("Cidade"));
}

} // namespace

namespace {

// A band of a PDF's first page, `topMm` down and `heightMm` high, rendered
// in grey at 100 dpi.
QByteArray renderedBand(const QString& pdf, double topMm, double heightMm) {
    // The image name derives from the PDF's, so a second band of the same PDF overwrites the
    // first; the bytes are read before that can happen.
    const QString prefix = pdf + QStringLiteral("-band");
    // Millimetres become dots at 100 to the inch: a 20 mm band is 78.74, rounded to 79 dots.
    const auto dots = [](double mm) { return QString::number(qRound(mm / 25.4 * 100)); };
    // 320 dots cover the whole 80 mm width, which is 315 dots. With -singlefile no page number is
    // added to the output name.
    run(QStringLiteral("pdftoppm"), {"-gray", "-r", "100", "-singlefile", "-x", "0", "-y",
                                     dots(topMm), "-W", "320", "-H", dots(heightMm), pdf, prefix});
    QFile f(prefix + QStringLiteral(".pgm"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Far down a long roll (past some 89 metres, where Qt draws a text from a
// moved origin) the texts of a row, drawn together, land on the pixels Qt's
// own drawing of each gives them, as the texts near the top do.
TEST(ReportOutput, TextsFarDownARollLandWhereQtDrawsThem) {
    // The page items below point to these elements, so they must live until both PDFs are painted.
    const ReportElement number(ReportElement::Kind::Text, {2, 0, 14, 4}, {}, ReportFont::arial(8));
    const ReportElement name(ReportElement::Kind::Text, {18, 0, 38, 4}, {}, ReportFont::arial(8));
    ReportElement amount(ReportElement::Kind::Text, {56, 0, 20, 4}, {},
                         ReportFont::arial(8).setBold());
    amount.align(Qt::AlignRight | Qt::AlignTop);
    LaidOutPage page;
    page.size = QSizeF(80, 100000);
    const struct {
        const ReportElement* element;
        const char* text;
    } row[] = {{&number, "0042"}, {&name, "CLIENTE 1234"}, {&amount, "1.234,56"}};
    int printing = 0;
    // One row near the top serves as the reference, and two rows 4 mm apart lie almost 100 metres
    // down, so that neighbouring rows are covered there too. The three cells of a row share one
    // printing number, and the next row gets a new one.
    for (const double top : {10.0, 99950.0, 99954.0}) {
        ++printing;
        for (const auto& cell : row)
            page.items.push_back({cell.element,
                                  nullptr,
                                  printing,
                                  cell.element->rect().translated(0, top),
                                  QString::fromUtf8(cell.text),
                                  {}});
    }
    QTemporaryDir dir;
    const QString together = dir.filePath(QStringLiteral("together.pdf"));
    const QString byQt = dir.filePath(QStringLiteral("qt.pdf"));
    {
        // The inner block ends the writer's life, which completes the file before it is rendered
        // below.
        QPdfWriter writer(together);
        PaintDeviceSink sink(writer);
        sink.addPage(page);
        sink.finish();
    }
    {
        QPdfWriter writer(byQt);
        // ExactMatch keeps Qt from replacing the size with a similar standard one, and the empty
        // margins put the origin at the paper's corner, so both PDFs share one coordinate system.
        writer.setPageLayout(QPageLayout(
            QPageSize(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF()));
        // Declared after the writer, the painter is destroyed first and ends its painting while
        // the device still exists.
        QPainter p(&writer);
        const double k = writer.logicalDpiX() / 25.4;
        for (const PlacedItem& item : page.items) {
            const QRectF& r = item.rect;
            p.setFont(item.element->reportFont().toQFont());
            p.drawText(QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k),
                       static_cast<int>(item.element->alignment()), item.text);
        }
    }
    // The 20 mm bands start 5 mm above the rows: the first holds the row at 10, the second those
    // at 99950 and 99954.
    for (const double top : {5.0, 99945.0}) {
        SCOPED_TRACE(top);
        const QByteArray drawn = renderedBand(together, top, 20);
        // A failed rendering gives empty bytes, and two empty results would compare as equal, so
        // this is ruled out first.
        ASSERT_FALSE(drawn.isEmpty());
        // In a grey PGM black is the byte 0, and the image's text header contains none, so a hit
        // proves that something was drawn and that the comparison is not between two blank bands.
        EXPECT_TRUE(drawn.contains('\0')) << "the band holds black text";
        EXPECT_EQ(drawn, renderedBand(byQt, top, 20));
    }
}
