// The shop's heading on the printouts the books share: the logo drawn from
// the shop's picture file or its place left blank, and the roll's lists and
// receipts laid out so that nothing is cut or printed over another text.
#include "books/ClosingLayout.h"
#include "books/RollLayout.h"
#include "books/ShopHeadingLayout.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/Report.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/RowSource.h"
#include "platform/report/TextMetrics.h"
#include "tests/support/PrintedLayouts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

using Entry = LayoutRecord::Entry;

// Picks entries by the name of the layout element, not by their text, and keeps the page's order.
// A text broken over several lines can so be collected and read back in sequence.
std::vector<Entry> named(const LayoutRecord::Page& page, const QString& name) {
    std::vector<Entry> out;
    for (const Entry& e : page.entries)
        if (e.element == name)
            out.push_back(e);
    return out;
}

// A missing text fails the test but does not stop it: ASSERT_ needs a function returning void, so
// the failure is only noted here. The blank entry is static because the reference returned must
// outlive the call.
const Entry& entry(const LayoutRecord::Page& page, const char* text) {
    const Entry* e = page.find(QString::fromUtf8(text));
    EXPECT_TRUE(e) << text;
    static const Entry none{};
    return e ? *e : none;
}

// The printed text is not wider than its box.
void expectFits(const Entry& e) {
    // The small allowance, here and in the checks below, absorbs floating-point rounding where a
    // text or box ends exactly on its limit.
    EXPECT_LE(TextMetrics::widthMm(e.font, e.text), e.rect.width() + 1e-6)
        << e.text.toStdString() << " in " << e.rect.width() << " mm";
}

} // namespace

TEST(ShopHeadingLayout, LogoFitsItsPlaceWithoutDistortionOrLeavesItBlank) {
    const test::LogoFile logo;
    QTemporaryDir dir;
    const QString picture = logo.path();
    const QString notAPicture = dir.filePath(QStringLiteral("texto.png"));
    QFile f(notAPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists, opens and is named .png, so only its content can make the layout refuse it;
    // the case before it covers a path with no file.
    f.write("not a picture");
    // Closing writes out the buffered text before the layout reads the file by its path.
    f.close();

    const struct {
        const char* name;
        QString file;
        bool printed;
    } cases[] = {{"no logo file", QString(), false},
                 {"file gone since it was looked up", dir.filePath(QStringLiteral("x.png")), false},
                 {"a file that is no picture", notAPicture, false},
                 {"a picture", picture, true}};
    for (const auto& c : cases) {
        CompanyHeading shop;
        shop.logo = c.file;
        Report report(QStringLiteral("teste"));
        auto& band = report.title(30);
        EXPECT_EQ(ShopHeadingLayout::logo(band, shop, {10, 0, 60, 10}), c.printed) << c.name;
        // Gives the band something to print in the cases where the logo's place stays blank.
        band.label(QStringLiteral("texto"), {0, 20, 20, 5});
        const auto page = test::firstPage(report);
        const auto logos = test::logosOf(page);
        // Stops the test on a wrong count, since logos[0] is read below.
        ASSERT_EQ(logos.size(), c.printed ? 1u : 0u) << c.name;
        if (!c.printed)
            continue;
        // 2:1 in a 60 × 10 box: 20 × 10, centred.
        const QRectF r = logos[0].translated(-report.page().pageMargins().left(),
                                             -report.page().pageMargins().top());
        // The margins were taken off above, so these figures are in the band's own millimetres,
        // like the box handed to logo().
        EXPECT_NEAR(r.width(), 20, 1e-6);
        EXPECT_NEAR(r.height(), 10, 1e-6);
        // The box starts at 10 and a 20 mm logo leaves 40 of its 60 mm free: 10 + 40 / 2 = 30.
        EXPECT_NEAR(r.left(), 30, 1e-6);
        EXPECT_NEAR(r.top(), 0, 1e-6);
    }
}

// The closings on the roll head as the sale receipt does: the logo, or
// without one the shop's name in bold; then its address, the title and the
// operator line, one under the other and all inside the heading's height.
TEST(ShopHeadingLayout, RollHeadingNamesTheShopAsTheReceiptDoes) {
    const test::LogoFile logo;
    for (const bool withLogo : {false, true}) {
        SCOPED_TRACE(withLogo ? "logo" : "no logo");
        CompanyHeading shop;
        shop.fantasia = QStringLiteral("ÓTICA DO SUL");
        shop.endereco = QStringLiteral("RUA DOS ANDRADAS");
        shop.numero = 100;
        shop.cidade = QStringLiteral("PORTO ALEGRE");
        shop.uf = QStringLiteral("RS");
        shop.logo = withLogo ? logo.path() : QString();
        Report report(QStringLiteral("Resumo"));
        RollLayout::paper(report);
        // The height is worked out from the same shop data that roll() then prints, with or
        // without a logo; the last check of the loop holds the two together.
        const double height = ShopHeadingLayout::rollHeight(shop);
        ShopHeadingLayout::roll(report.pageHeader(height), shop, QStringLiteral("Resumo"),
                                QStringLiteral("OPERADOR(A) - GERAL"), RollLayout::width());
        const auto page = test::firstPage(report);
        std::vector<Entry> lines;
        // Listed in the order they should print, because the loop below compares each line only
        // with the one before it.
        for (const char* text :
             {"RUA DOS ANDRADAS, 100", "PORTO ALEGRE - RS", "Resumo", "OPERADOR(A) - GERAL"})
            lines.push_back(entry(page, text));
        const auto logos = test::logosOf(page);
        const Entry* name = page.find(QStringLiteral("ÓTICA DO SUL"));
        if (withLogo) {
            ASSERT_EQ(logos.size(), 1u);
            EXPECT_FALSE(name) << "the logo names the shop";
            EXPECT_LE(logos[0].bottom(), lines.front().rect.top());
        } else {
            EXPECT_TRUE(logos.empty());
            ASSERT_TRUE(name);
            EXPECT_TRUE(name->font.bold);
            // The name goes in front, so the loop below also checks it against the address, as the
            // logo's bottom edge is checked in the other case.
            lines.insert(lines.begin(), *name);
        }
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_LE(lines[i - 1].rect.bottom(), lines[i].rect.top() + 1e-6)
                << lines[i - 1].text.toStdString() << " / " << lines[i].text.toStdString();
        // Entries are placed from the page's edge while the height counts from the top margin, so
        // the margin is added to find the heading's end.
        EXPECT_LE(lines.back().rect.bottom(), report.page().pageMargins().top() + height + 1e-6);
    }
}

// The lists of sales and of orders on the roll: five heads, the sale's kind
// among them, each whole and apart from its neighbours; the rows under them.
TEST(ClosingLayout, RollListHeadsStandApartAndWhole) {
    // An empty field name for the kind should leave its column out altogether.
    for (const bool withKind : {true, false}) {
        TableRows rows({QStringLiteral("numero"), QStringLiteral("nome"), QStringLiteral("tipo"),
                        QStringLiteral("operador"), QStringLiteral("total"),
                        QStringLiteral("descricao")});
        // The values show the formatting too: 563 under the mask 0000 prints as 0563, and 300.0 as
        // 300,00.
        rows.append({563, QStringLiteral("MARIA"), QStringLiteral("V"),
                     QStringLiteral("ADMINISTRADOR"), 300.0, QStringLiteral("CARTAO DE CREDITO")});
        Report report(QStringLiteral("Vendas do Período"));
        // The report is given the address of the rows, which are declared before it and so outlive
        // it.
        report.setRows(&rows);
        ClosingLayout::rollList(
            report, CompanyHeading{}, report.caption(), QStringLiteral("OPERADOR(A) - GERAL"),
            {QStringLiteral("numero"), DisplayMask::number(QStringLiteral("0000")),
             withKind ? QStringLiteral("tipo") : QString(), QStringLiteral("operador")});
        const auto page = test::firstPage(report);
        QStringList captions{"Atendimento", "Nome do Cliente", "Operador(a)", "Vlr. Liquído"};
        // Position 2 puts the kind between the client's name and the operator, keeping the
        // captions in left-to-right order for the neighbour check.
        if (withKind)
            captions.insert(2, QStringLiteral("Tipo"));
        std::vector<Entry> heads;
        for (const QString& c : captions) {
            const Entry* e = page.find(c);
            ASSERT_TRUE(e) << c.toStdString();
            heads.push_back(*e);
            expectFits(*e);
        }
        for (size_t i = 1; i < heads.size(); ++i)
            EXPECT_LE(heads[i - 1].rect.right(), heads[i].rect.left() + 1e-6)
                << heads[i - 1].text.toStdString() << " / " << heads[i].text.toStdString();
        // The roll is 80 mm wide with 2 mm kept free at the right, so the last head must end by
        // 78.
        EXPECT_LE(heads.back().rect.right(), 80 - 2 + 1e-6) << "inside the roll's margin";
        const QStringList detail = page.texts(QStringLiteral("Detail"));
        // The whole list is compared, so without the kind its cell must be gone, not printed
        // blank.
        EXPECT_EQ(detail, withKind ? QStringList({"0563", "MARIA", "V", "ADMINISTRADOR", "300,00"})
                                   : QStringList({"0563", "MARIA", "ADMINISTRADOR", "300,00"}));
        // The row's descricao is no column of the list; it prints on a line of its own behind this
        // caption.
        EXPECT_TRUE(page.contains(QStringLiteral("Forma de Pagamento: CARTAO DE CREDITO")));
    }
}

// A payment line longer than its column goes on below instead of being cut;
// the client's document prints in the type of the lines around it.
TEST(RollLayout, PaymentLinesAndClientDocumentPrintWhole) {
    // One payment short enough for a single line and one too long for the column, so both ways of
    // printing are met.
    const QStringList payments{QStringLiteral("DINHEIRO - 20,00"),
                               QStringLiteral("CARTÃO DE CRÉDITO - 1.300,00")};
    Report report(QStringLiteral("Recibo"));
    RollLayout::paper(report);
    RollLayout::clientLines(report.pageHeader(14), 0, QStringLiteral("MARIA"),
                            {QString(), QStringLiteral("123.456.789-09")},
                            QStringLiteral("1133334444"));
    RollLayout::paymentSummary(report, payments,
                               {{QStringLiteral("Total R$"), QStringLiteral("1.320,00")}}, 10);
    const auto page = test::firstPage(report);
    const auto lines = named(page, QStringLiteral("pagamento"));
    // One line for the cash payment and at least two for the card make three; fewer would mean the
    // long text was not broken.
    ASSERT_GE(lines.size(), 3u) << "the card payment takes two lines";
    QStringList printed;
    for (const Entry& e : lines) {
        printed << e.text;
        expectFits(e);
        // The totals stand to the right of the payments, so every payment line, continuations
        // included, must end before their caption begins.
        EXPECT_LE(e.rect.right(), entry(page, "Total R$").rect.left() + 1e-6);
    }
    // A line broken at a blank loses that blank, and joining the pieces with one puts it back.
    // Equal texts then show that no word was dropped, repeated or moved.
    EXPECT_EQ(printed.join(QLatin1Char(' ')), payments.join(QLatin1Char(' ')));
    // The document is compared with the name and with the telephone, the lines around it, so a
    // type of its own would fail here.
    EXPECT_EQ(entry(page, "123.456.789-09").font, entry(page, "MARIA").font);
    EXPECT_EQ(entry(page, "123.456.789-09").font, entry(page, "1133334444").font);
}
