/*
 * Runs small report definitions through the layout engine into an in-memory record and checks
 * which texts come out, in which band, at which millimetre position and on which page; the last
 * tests call display masks and text wrapping directly. The report classes wire their bands in the
 * constructor, and a test hands one to ReportEngine::run with a LayoutRecord that its assertions
 * then read. Row sources are passed by address, so a test declares them before the report that
 * reads them. The clock test and one mask test replace settings that other code shares, and
 * restore them before checking the result.
 */
#include "platform/locale/Clock.h"
#include "platform/locale/RegionalSettings.h"
#include "platform/report/DisplayMask.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/Report.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/TextMetrics.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Rows of one state and one city stay next to each other, so each group opens just once. The
// counter runs on across cities: with perCity 2 the values are 10, 20 for the first city, 30, 40
// for the second and 50, 60 for the third, giving city sums of 30, 70 and 110.
TableRows salesRows(int perCity) {
    TableRows rows({"estado", "cidade", "nome", "valor"});
    const char* places[][2] = {{"MG", "BELO HORIZONTE"}, {"MG", "UBERLANDIA"}, {"SP", "CAMPINAS"}};
    int n = 0;
    for (auto& place : places)
        for (int i = 0; i < perCity; ++i)
            rows.append({place[0], place[1], QStringLiteral("CLIENTE %1").arg(++n), 10.0 * n});
    return rows;
}

// A listing with two nested groups and sums at every level.
class GroupedListing : public Report {
public:
    explicit GroupedListing(RowSource& rows) : Report(QStringLiteral("Vendas")) {
        page() = PageSetup::a4().margins(10);
        setRows(&rows);
        // Groups nest in the order they are declared, state outside and city inside. The returned
        // references are kept because groupFooter() needs the header whose group it closes.
        auto& state = groupHeader(6, QStringLiteral("estado"));
        state.field("estado", {0, 0, 20, 5}).prefix(QStringLiteral("UF: "));
        auto& city = groupHeader(6, QStringLiteral("cidade"));
        city.field("cidade", {5, 0, 80, 5});
        auto& row = detail(5);
        row.field("nome", {10, 0, 80, 5});
        row.field("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).align(Qt::AlignRight);
        auto& cityEnd = groupFooter(city, 6);
        cityEnd.field("cidade", {5, 0, 80, 5}).prefix(QStringLiteral("Total "));
        // The same column is summed in three bands, and each sum covers its own band's span: 30
        // for the first city, 100 for MG (30 + 70) and 210 in the summary. Changing the column
        // name here leaves the other two as they were.
        cityEnd.sum("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).name("citySum");
        cityEnd.count({100, 0, 20, 5}).name("cityCount");
        auto& stateEnd = groupFooter(state, 6);
        stateEnd.sum("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).name("stateSum");
        summary(6).sum("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).name("total");
    }
};

TEST(ReportEngine, GroupsPrintHeadersFootersAndTheirOwnSums) {
    TableRows rows = salesRows(2); // values 10..60
    GroupedListing report(rows);
    LayoutRecord record;
    ReportEngine::run(report, record);
    ASSERT_EQ(record.pageCount(), 1);
    // Texts are expected in the order bands print and, inside a band, in the order its elements
    // were added, not from left to right: the city count sits at 100 mm, left of the sum at 150
    // mm, yet follows it because it was added later.
    EXPECT_EQ(record.texts(), QStringList({"UF: MG",
                                           "BELO HORIZONTE",
                                           "CLIENTE 1",
                                           "10,00",
                                           "CLIENTE 2",
                                           "20,00",
                                           "Total BELO HORIZONTE",
                                           "30,00",
                                           "2",
                                           "UBERLANDIA",
                                           "CLIENTE 3",
                                           "30,00",
                                           "CLIENTE 4",
                                           "40,00",
                                           "Total UBERLANDIA",
                                           "70,00",
                                           "2",
                                           "100,00",
                                           "UF: SP",
                                           "CAMPINAS",
                                           "CLIENTE 5",
                                           "50,00",
                                           "CLIENTE 6",
                                           "60,00",
                                           "Total CAMPINAS",
                                           "110,00",
                                           "2",
                                           "110,00",
                                           "210,00"}));
    // Bands follow one another down the page.
    const auto& page = record.pages()[0];
    // The top margin is 10 and the two group headers are 6 high each, so the state header starts
    // at 10, the city header at 16 and the first row at 22.
    EXPECT_DOUBLE_EQ(page.find("UF: MG")->rect.top(), 10);
    EXPECT_DOUBLE_EQ(page.find("BELO HORIZONTE")->rect.top(), 16);
    EXPECT_DOUBLE_EQ(page.find("CLIENTE 1")->rect.top(), 22);
    // Element positions are relative to the margin: 10 of margin plus the field's own 10.
    EXPECT_DOUBLE_EQ(page.find("CLIENTE 1")->rect.left(), 20);
    // Group bands are numbered by nesting, so the city, declared second, owns GroupFooter2.
    EXPECT_EQ(page.find("Total CAMPINAS")->band, "GroupFooter2");
}

// With no rows no group ever opens, so neither headers nor footers of the groups appear. The
// summary still prints, and a sum over nothing shows as 0,00 rather than as an empty text.
TEST(ReportEngine, EmptySourcePrintsHeadersAndSummaryWithoutGroups) {
    TableRows rows({"estado", "cidade", "nome", "valor"});
    GroupedListing report(rows);
    LayoutRecord record;
    ReportEngine::run(report, record);
    EXPECT_EQ(record.texts(), QStringList({"0,00"}));
}

// A page header, a column header repeated on every page and the page
// count in the page footer.
class PagedListing : public Report {
public:
    // Header and column header take 15 + 6 = 21 mm on each page, and the title adds 10 mm on the
    // first. The page arithmetic in the test below depends on these heights, so a change here must
    // be carried over there.
    explicit PagedListing(RowSource& rows) : Report(QStringLiteral("Lista")) {
        page() = PageSetup::a4().margins(10);
        setRows(&rows);
        pageHeader(15).label(QStringLiteral("Relatório de Teste"), {0, 0, 100, 6}).bold();
        title(10).label(QStringLiteral("Só na primeira"), {0, 0, 100, 6});
        columnHeader(6).label(QStringLiteral("Nome"), {0, 0, 50, 5});
        detail(10).field("nome", {0, 0, 90, 5});
        auto& foot = pageFooter(8);
        foot.label(QStringLiteral("QUORVIN"), {0, 0, 40, 5});
        // The total is known only once the last row has been placed, yet the text must appear
        // complete in the record, also on the earlier pages.
        foot.pageOfPages({150, 0, 40, 5}).align(Qt::AlignRight);
    }
};

TEST(ReportEngine, PageBreakRepeatsHeadersAndCountsPages) {
    // Room for details: 297 - 10 - 10 - 8 (footer) = 269 mm; the first page
    // loses 31 mm to headers and title (23 rows), the next 21 mm (24 rows).
    TableRows rows({"nome"});
    // Sixty rows fill 23 + 24 places and leave 13 for a third page, so the middle page has both a
    // predecessor and a successor.
    for (int i = 1; i <= 60; ++i)
        rows.append({QStringLiteral("N%1").arg(i)});
    PagedListing report(rows);
    LayoutRecord record;
    ReportEngine::run(report, record);
    ASSERT_EQ(record.pageCount(), 3);
    const auto& second = record.pages()[1];
    EXPECT_EQ(second.texts("PageHeader"), QStringList({"Relatório de Teste"}));
    EXPECT_EQ(second.texts("ColumnHeader"), QStringList({"Nome"}));
    EXPECT_TRUE(second.texts("Title").isEmpty());
    EXPECT_EQ(second.texts("PageFooter"), QStringList({"QUORVIN", "Página 2 de 3"}));
    // Page one ends with N23, so a lost or doubled row at the break would show here.
    EXPECT_EQ(second.texts("Detail").first(), "N24");
    // 10 of margin + 15 of page header + 6 of column header; the title no longer takes room.
    EXPECT_DOUBLE_EQ(second.find("N24")->rect.top(), 31);
    // The footer stands at the bottom of the sheet, 297 - 10 - 8, and not right below the last
    // row, which ends at 271.
    EXPECT_DOUBLE_EQ(second.find("Página 2 de 3")->rect.top(), 279);
    EXPECT_EQ(record.pages()[0].texts("Detail").size(), 23);
    EXPECT_EQ(record.pages()[2].texts("PageFooter").last(), "Página 3 de 3");
    // No detail band crosses the footer.
    for (const auto& p : record.pages())
        for (const auto& e : p.entries) {
            // The recorded rectangle is the field's, only 5 mm high, so the full band height of 10
            // is added to its top. The small tolerance absorbs floating-point error.
            if (e.band == "Detail") {
                EXPECT_LE(e.rect.top() + 10, 279.0 + 1e-9) << e.text.toStdString();
            }
        }
}

// Without a row source the detail band prints once. It is 200 mm high with the memo at its very
// end, so on page one the memo starts at 10 + 10 + 195 = 215 mm and has 62 mm down to the footer
// at 277, far more than its 5 mm box but too little for the whole text.
class MemoCard : public Report {
public:
    MemoCard(const QString& text) : Report(QStringLiteral("Ficha")) {
        page() = PageSetup::a4().margins(10);
        pageHeader(10).label(QStringLiteral("Cabeçalho"), {0, 0, 60, 5});
        auto& body = detail(200);
        body.label(QStringLiteral("Observação:"), {0, 190, 30, 5});
        // The text is captured by value because the function runs later, during layout, when the
        // constructor's argument may be gone.
        body.memo([text](const ReportContext&) { return QVariant(text); }, {0, 195, 60, 5})
            .name("obs");
        pageFooter(10).pageNumber({0, 0, 20, 5});
    }
};

TEST(ReportEngine, MemoBandGrowsAndContinuesOnTheNextPage) {
    // Numbered words make each one unique, so a word that is dropped, doubled or out of order
    // changes the joined text compared at the end.
    QStringList words;
    for (int i = 1; i <= 200; ++i)
        words << QStringLiteral("palavra%1").arg(i);
    MemoCard report(words.join(' '));
    LayoutRecord record;
    ReportEngine::run(report, record);
    ASSERT_EQ(record.pageCount(), 2);
    // The memo sets no font of its own, so the default font's line height applies.
    const double lh = TextMetrics::lineHeightMm(ReportFont());
    const auto& first = record.pages()[0];
    const auto& second = record.pages()[1];
    // The memo starts where it was drawn and fills the first page to the
    // footer; the rest follows under the second page's header.
    const auto firstLines = first.texts("Detail");
    EXPECT_EQ(firstLines.first(), "Observação:");
    double lastBottom = 0;
    for (const auto& e : first.entries)
        if (e.kind == "memo")
            lastBottom = std::max(lastBottom, e.rect.bottom());
    // Together the two bounds say that the lines stop above the footer at 297 - 10 - 10 = 277 and
    // that not one more line would have fitted.
    EXPECT_LE(lastBottom, 277 + 1e-6);
    EXPECT_GT(lastBottom, 277 - lh);
    const auto secondLines = second.texts("Detail");
    ASSERT_FALSE(secondLines.isEmpty());
    // Entry 0 is the page header's label, so entry 1 is the first continued line, at 10 of margin
    // + 10 of header.
    EXPECT_DOUBLE_EQ(second.entries[1].rect.top(), 20); // right under the header
    // Every word printed once, in order.
    const QString printed = (firstLines.mid(1) + secondLines).join(' ');
    // The label in front of the memo is dropped by mid(1). Joining the lines with blanks restores
    // the text, since lines break between words.
    EXPECT_EQ(printed, words.join(' '));
    EXPECT_EQ(second.texts("PageHeader"), QStringList({"Cabeçalho"}));
}

class Receipt : public Report {
public:
    explicit Receipt(RowSource& rows) : Report(QStringLiteral("Visualizar Impressão")) {
        page() = PageSetup::roll(80).margins(5, 5, 5, 2);
        setRows(&rows);
        pageHeader(20).label(QStringLiteral("ÓTICA"), {0, 0, 70, 6});
        detail(8).field("nome", {0, 0, 50, 4});
        summary(10).sum("valor", {40, 0, 30, 4}).mask(DisplayMask::money());
        pageFooter(6).label(QStringLiteral("Quorvin"), {0, 0, 30, 4});
    }
};

// Forty rows make a strip of 5 + 20 + 320 + 10 + 6 + 5 = 366 mm, longer than an A4 sheet, and
// still no page break; three rows give 70 mm. The expected height counts 5 mm at each end, so the
// 2 in margins(5, 5, 5, 2) has no part in it.
TEST(ReportEngine, RollPaperIsAsLongAsWhatWasPrinted) {
    for (int n : {3, 40}) {
        TableRows rows({"nome", "valor"});
        for (int i = 0; i < n; ++i)
            rows.append({QStringLiteral("ITEM %1").arg(i), 1.5});
        Receipt report(rows);
        LayoutRecord record;
        ReportEngine::run(report, record);
        ASSERT_EQ(record.pageCount(), 1) << n;
        const auto& page = record.pages()[0];
        EXPECT_DOUBLE_EQ(page.size.width(), 80);
        EXPECT_DOUBLE_EQ(page.size.height(), 5 + 20 + n * 8 + 10 + 6 + 5) << n;
        EXPECT_EQ(page.texts("Detail").size(), n);
        EXPECT_EQ(page.texts("PageFooter"), QStringList({"Quorvin"}));
        // On a roll the footer follows the summary directly, at 59 mm for three rows, instead of
        // standing at a fixed place.
        EXPECT_DOUBLE_EQ(page.find("Quorvin")->rect.top(), 5 + 20 + n * 8 + 10);
    }
}

// The recorded rectangle is the box as declared, moved by the margins; its width and height are
// not swapped for the 90 degrees, which are kept apart as the rotation.
TEST(ReportEngine, RotatedTextKeepsItsBoxAndAngle) {
    Report report(QStringLiteral("Canhoto"));
    report.page() = PageSetup::a4().margins(10);
    report.detail(60).label(QStringLiteral("RECEBEMOS"), {0, 0, 8, 60}).rotate(90).name("side");
    LayoutRecord record;
    ReportEngine::run(report, record);
    const auto* e = record.pages()[0].find("RECEBEMOS");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rotation, 90);
    EXPECT_EQ(e->element, "side");
    EXPECT_EQ(e->rect, QRectF(10, 10, 8, 60));
}

// One listing page and two copies of the slip make three pages in the record. Numbering starts
// over for each report and each copy: the listing reads 1 de 1 although more pages follow, and the
// third page overall is number 1.
TEST(ReportEngine, ChainedReportsAndCopiesNumberTheirOwnPages) {
    TableRows rows({"nome"});
    rows.append({QStringLiteral("A")});
    PagedListing listing(rows);
    Report slip(QStringLiteral("Recibo"));
    slip.detail(10).expression(
        [](const ReportContext& c) {
            return QVariant(QStringLiteral("%1ª via").arg(c.copyNumber()));
        },
        {0, 0, 40, 5});
    LayoutRecord record;
    EXPECT_EQ(ReportEngine::run(ReportDocument(listing).add(slip, 2), record), 3);
    ASSERT_EQ(record.pageCount(), 3);
    EXPECT_TRUE(record.pages()[0].contains("Página 1 de 1"));
    EXPECT_EQ(record.pages()[1].texts(), QStringList({"1ª via"}));
    EXPECT_EQ(record.pages()[2].texts(), QStringList({"2ª via"}));
    EXPECT_EQ(record.pages()[2].number, 1);
}

// A fixed clock makes the output predictable, and the single-digit hour parts show that zeros are
// padded. The clock is released right after the run so that later tests see the real time.
TEST(ReportEngine, DateAndTimeComeFromTheClock) {
    Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(8, 5, 3)));
    Report report(QStringLiteral("x"));
    auto& head = report.pageHeader(10);
    head.date({0, 0, 30, 5});
    head.time({40, 0, 30, 5});
    LayoutRecord record;
    ReportEngine::run(report, record);
    Clock::reset();
    EXPECT_EQ(record.texts(), QStringList({"29/02/2024", "08:05:03"}));
}

// The value is a QVariant so that one table can hold texts, numbers, dates and nulls; the expected
// text is UTF-8.
struct MaskCase {
    DisplayMask mask;
    QVariant value;
    const char* expected;
};

TEST(DisplayMask, FormatsValuesAsTheShopReadsThem) {
    // Document masks keep just the digits of a text, so a CPF gives the same result with or
    // without punctuation, and a short one fills from the left, leaving blanks. Halves round away
    // from zero, as -0.005 giving -0,01 shows, and null values give an empty text under numeric
    // and text masks alike.
    const MaskCase cases[] = {
        {DisplayMask::money(), QStringLiteral("1234.5"), "1.234,50"},
        {DisplayMask::money(), 1234.5, "1.234,50"},
        {DisplayMask::money(), -0.005, "-0,01"},
        {DisplayMask::number("000,000,000"), 1234567, "001.234.567"},
        {DisplayMask::number("00000"), 42, "00042"},
        {DisplayMask::cpf(), QStringLiteral("12345678909"), "123.456.789-09"},
        {DisplayMask::cpf(), QStringLiteral("123.456.789-09"), "123.456.789-09"},
        {DisplayMask::cnpj(), QStringLiteral("11222333000181"), "11.222.333/0001-81"},
        {DisplayMask::cep(), QStringLiteral("30140071"), "30.140-071"},
        {DisplayMask::phone(), QStringLiteral("3132221234"), "(31)3222-1234"},
        // A nine-digit mobile number does not fit the mask: shown whole.
        {DisplayMask::phone(), QStringLiteral("31987654321"), "31987654321"},
        {DisplayMask::cpf(), QStringLiteral("1234"), "123.4  .   -  "},
        {DisplayMask::date(), QDate(2024, 3, 5), "05/03/2024"},
        {DisplayMask::date(), QDateTime(QDate(2024, 3, 5), QTime(10, 0)), "05/03/2024"},
        {DisplayMask::money(), QVariant(), ""},
        {DisplayMask::cpf(), QVariant(QMetaType(QMetaType::QString)), ""},
        {DisplayMask(), 2.5, "2,5"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(c.mask.apply(c.value), QString::fromUtf8(c.expected))
            << c.mask.pattern().toStdString() << " " << c.value.toString().toStdString();
}

// One mask shows a listing's amounts: each comes out as it would alone,
// whatever came before it, and in the separators in force.
TEST(DisplayMask, ANumberShownAgainReadsTheSame) {
    // A single mask object serves all the calls below. The second round asks for the same twenty
    // amounts again after others have been shown in between, and the result is compared with a
    // direct FormatFloat call.
    const DisplayMask money = DisplayMask::money();
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(money.apply(1000.0 * i + 0.5), FormatFloat(MoneyPicture(), 1000.0 * i + 0.5))
                << i;
    EXPECT_EQ(money.apply(0.0), QStringLiteral("0,00"));
    // Negative zero must not bring a minus sign with it.
    EXPECT_EQ(money.apply(-0.0), QStringLiteral("0,00"));
    // A decimal column gives its values as text.
    for (int round = 0; round < 2; ++round) {
        // Numeric text is read with a point as decimal separator whatever separators are in force
        // for display. Text that is no number passes through unchanged.
        EXPECT_EQ(money.apply(QStringLiteral("60.00")), QStringLiteral("60,00"));
        EXPECT_EQ(money.apply(QStringLiteral("60.5")), QStringLiteral("60,50"));
        EXPECT_EQ(money.apply(60), QStringLiteral("60,00"));
        EXPECT_EQ(money.apply(QStringLiteral("não é número")), QStringLiteral("não é número"));
    }
    // The mask was created and used before these settings are installed, so it must follow the
    // separators at the time of each call. The same amount is shown again after the reset to prove
    // that the dotted form was not kept.
    RegionalSettings dotted;
    dotted.decimalSeparator = QLatin1Char('.');
    dotted.thousandSeparator = QLatin1Char(',');
    RegionalSettings::install(dotted);
    const QString shown = money.apply(1234.5);
    RegionalSettings::reset();
    EXPECT_EQ(shown, QStringLiteral("1,234.50"));
    EXPECT_EQ(money.apply(1234.5), QStringLiteral("1.234,50"));
}

TEST(TextMetrics, WrapsAtWordsAndBreaksOverlongWords) {
    const ReportFont font = ReportFont::arial(10);
    // The line feed must end a line even where room is left, which puts the last word on a line of
    // its own.
    const QStringList lines = TextMetrics::wrap(font, QStringLiteral("um dois três\nquatro"), 15);
    for (const QString& l : lines)
        EXPECT_LE(TextMetrics::widthMm(font, l), 15.0) << l.toStdString();
    // Lines are joined and split again so that the check depends on the words and their order, not
    // on where the breaks fell.
    EXPECT_EQ(lines.join(' ').split(' ', Qt::SkipEmptyParts),
              QStringList({"um", "dois", "três", "quatro"}));
    EXPECT_EQ(lines.last(), "quatro");
    // A run of 40 letters has no blank to break at, so it has to be cut inside. Joining with
    // nothing in between proves that no letter was lost and no hyphen added.
    const QStringList broken = TextMetrics::wrap(font, QString(40, 'W'), 20);
    EXPECT_GT(broken.size(), 1);
    EXPECT_EQ(broken.join(QString()), QString(40, 'W'));
    // Arial prints as Liberation Sans, whose widths match it.
    EXPECT_EQ(font.toQFont().family(), "Liberation Sans");
    EXPECT_EQ(ReportFont::courier(8).toQFont().family(), "Liberation Mono");
    EXPECT_EQ(ReportFont::times(8).toQFont().family(), "Liberation Serif");
}

} // namespace
