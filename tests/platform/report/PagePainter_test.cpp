#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportElement.h"
#include "platform/report/ReportEngine.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace qv;

namespace {

constexpr double kDpi = 300;
constexpr double kDotsPerMm = kDpi / 25.4;

QImage blankPage() {
    QImage image(static_cast<int>(120 * kDotsPerMm), static_cast<int>(40 * kDotsPerMm),
                 QImage::Format_RGB32);
    const int dpm = static_cast<int>(kDpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    return image;
}

// The page as PagePainter draws it.
QImage painted(const LaidOutPage& page) {
    QImage image = blankPage();
    QPainter p(&image);
    PagePainter::paint(p, page, kDotsPerMm);
    return image;
}

QRectF dots(const QRectF& mm) {
    return {mm.left() * kDotsPerMm, mm.top() * kDotsPerMm, mm.width() * kDotsPerMm,
            mm.height() * kDotsPerMm};
}

struct Case {
    const char* name;
    const char* text;
    Qt::Alignment align;
    QRectF box; // millimetres
    bool clip;
    ReportFont font;
};

} // namespace

// Texts laid out once and drawn again land on the very pixels QPainter's
// own text drawing gives them, where they fit their box and where they do
// not, the first time and when they repeat further down the page.
TEST(PagePainter, TextsLandWhereQPainterDrawsThem) {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    ReportFont underlined = ReportFont::arial(9);
    underlined.underline = true;
    const Case cases[] = {
        {"left", "Total Geral", left, {2, 2, 40, 5}, false, ReportFont::arial(9)},
        {"right", "1.234,56", right, {2, 2, 40, 5}, false, ReportFont::arial(9).setBold()},
        {"centred", "Página 1", Qt::AlignCenter, {2, 2, 40, 8}, false, ReportFont::times(10)},
        {"bottom right",
         "Ótica São João",
         Qt::AlignRight | Qt::AlignBottom,
         {2, 2, 50, 9},
         false,
         ReportFont::courier(8)},
        {"trailing spaces", "Data       :   ", right, {2, 2, 40, 5}, false, ReportFont::arial(9)},
        {"wider than its box",
         "CLIENTE COM UM NOME MUITO LONGO DEMAIS",
         right,
         {2, 2, 30, 5},
         false,
         ReportFont::arial(9)},
        {"wider, clipped",
         "CLIENTE COM UM NOME MUITO LONGO DEMAIS",
         left,
         {2, 2, 30, 5},
         true,
         ReportFont::arial(9)},
        {"taller than its box", "Forma", left, {2, 2, 30, 2}, true, ReportFont::arial(14)},
        {"two lines", "linha 1\nlinha 2", left, {2, 2, 40, 10}, true, ReportFont::arial(9)},
        {"underlined", "Sub-Total", left, {2, 2, 40, 5}, false, underlined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        ReportElement e(ReportElement::Kind::Text, c.box, {}, c.font);
        e.align(c.align).clip(c.clip);
        LaidOutPage page;
        // The same text twice on the page, the second from the laid-out copy.
        for (const double top : {0.0, 20.0})
            page.items.push_back({&e, nullptr, 0, c.box.translated(0, top), text, {}});
        QImage painted = blankPage();
        {
            QPainter p(&painted);
            PagePainter::paint(p, page, kDotsPerMm);
        }
        QImage expected = blankPage();
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setFont(c.font.toQFont());
            for (const PlacedItem& item : page.items) {
                p.save();
                if (c.clip)
                    p.setClipRect(dots(item.rect));
                p.drawText(dots(item.rect), static_cast<int>(c.align), text);
                p.restore();
            }
        }
        EXPECT_EQ(painted, expected);
    }
}

// A text met again in another font is laid out in that font, not taken
// from the first.
TEST(PagePainter, RepeatedTextsFollowTheirFont) {
    ReportElement regular(ReportElement::Kind::Text, {2, 2, 60, 6}, {}, ReportFont::arial(9));
    ReportElement bold(ReportElement::Kind::Text, {2, 10, 60, 6}, {},
                       ReportFont::arial(12).setBold());
    const QString text = QStringLiteral("Forma de Pagamento");
    LaidOutPage page;
    page.items.push_back({&regular, nullptr, 0, regular.rect(), text, {}});
    page.items.push_back({&bold, nullptr, 0, bold.rect(), text, {}});
    page.items.push_back({&regular, nullptr, 0, regular.rect().translated(0, 16), text, {}});
    QImage painted = blankPage();
    {
        QPainter p(&painted);
        PagePainter::paint(p, page, kDotsPerMm);
    }
    QImage expected = blankPage();
    {
        QPainter p(&expected);
        for (const PlacedItem& item : page.items) {
            p.setFont(item.element->reportFont().toQFont());
            p.drawText(dots(item.rect), static_cast<int>(item.element->alignment()), text);
        }
    }
    EXPECT_EQ(painted, expected);
}

// The texts of a band are drawn together: each still lands where drawing
// it alone puts it, in its own font and colour, and what the page draws
// after a text (a filled box over it) still covers it.
TEST(PagePainter, TextsOfABandDrawnTogetherKeepTheirPlaceAndOrder) {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    ReportElement number(ReportElement::Kind::Text, {2, 2, 14, 5}, {}, ReportFont::arial(9));
    ReportElement name(ReportElement::Kind::Text, {18, 2, 50, 5}, {}, ReportFont::arial(9));
    ReportElement amount(ReportElement::Kind::Text, {70, 2, 30, 5}, {},
                         ReportFont::arial(9).setBold());
    amount.align(right);
    ReportElement marked(ReportElement::Kind::Text, {102, 2, 16, 5}, {}, ReportFont::arial(9));
    marked.colour(Qt::red);
    // Filled, over the end of the name that comes before it.
    ReportElement cover(ReportElement::Kind::Text, {40, 2, 12, 5}, {}, ReportFont::arial(9));
    cover.fill(Qt::blue);
    struct Piece {
        const ReportElement* element;
        const char* text;
        double down; // millimetres below the band's first line
    };
    const Piece band[] = {{&number, "0042", 0},        {&name, "CLIENTE COM NOME", 0},
                          {&amount, "1.234,56", 0},    {&marked, "CANC", 0},
                          {&name, "SEGUNDA LINHA", 6}, {&cover, "", 6},
                          {&number, "0043", 6}};
    LaidOutPage page;
    for (const int printing : {1, 2})
        for (const Piece& piece : band)
            page.items.push_back(
                {piece.element,
                 nullptr,
                 printing,
                 piece.element->rect().translated(0, (printing - 1) * 14 + piece.down),
                 QString::fromUtf8(piece.text),
                 {}});
    QImage expected = blankPage();
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const PlacedItem& item : page.items) {
            const ReportElement& e = *item.element;
            if (e.fillColour().isValid())
                p.fillRect(dots(item.rect), e.fillColour());
            p.setFont(e.reportFont().toQFont());
            p.setPen(e.textColour().isValid() ? e.textColour() : QColor(Qt::black));
            p.drawText(dots(item.rect), static_cast<int>(e.alignment()), item.text);
        }
    }
    EXPECT_EQ(painted(page), expected);
}

namespace {

// Paints the first page the engine lays out.
class PaintedPage : public PageSink {
public:
    QImage image = blankPage();
    LaidOutPage page;
    void addPage(const LaidOutPage& p) override {
        if (!page.items.empty())
            return;
        page = p;
        QPainter painter(&image);
        PagePainter::paint(painter, page, kDotsPerMm);
    }
    // Left and right ends of the ink between two heights (millimetres);
    // -1 when there is none.
    std::pair<double, double> inkAcross(double top, double bottom) const {
        int left = image.width(), right = -1;
        for (int y = static_cast<int>(top * kDotsPerMm); y < bottom * kDotsPerMm; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < 0 ? std::pair{-1.0, -1.0}
                         : std::pair{left / kDotsPerMm, (right + 1) / kDotsPerMm};
    }
};

} // namespace

// Justified memo text: every line of a paragraph but its last reaches both
// edges of the box; a paragraph's last line, and text aligned to the left,
// keep their natural width.
TEST(PagePainter, JustifiedMemoLinesReachBothEdges) {
    const QString text = QStringLiteral(
        "Os produtos constantes neste documento estarão disponíveis para retirada no prazo de "
        "até cento e vinte dias da sua data de emissão.\nÚltima linha curta.");
    for (const bool justified : {true, false}) {
        Report report(QStringLiteral("memo"));
        report.page() = PageSetup::custom(120, 40).margins(0);
        report.title(30)
            .memo([text](const ReportContext&) { return QVariant(text); }, {10, 2, 80, 5})
            .align(justified ? Qt::AlignJustify | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        PaintedPage painted;
        ReportEngine::run(report, painted);
        std::vector<const PlacedItem*> lines;
        for (const PlacedItem& item : painted.page.items)
            lines.push_back(&item);
        ASSERT_GE(lines.size(), 3u);
        for (size_t i = 0; i < lines.size(); ++i) {
            const QRectF& r = lines[i]->rect;
            const auto [left, right] = painted.inkAcross(r.top(), r.bottom());
            ASSERT_GE(right, 0) << i;
            EXPECT_NEAR(left, 10, 0.5) << i;
            const bool lastOfParagraph = i + 2 == lines.size() || i + 1 == lines.size();
            if (justified && !lastOfParagraph)
                EXPECT_NEAR(right, 90, 0.5) << "line " << i << " stretched to the box";
            else
                EXPECT_LT(right, 89) << "line " << i << " keeps its width";
        }
    }
}
