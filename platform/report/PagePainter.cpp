#include "platform/report/PagePainter.h"
#include "platform/report/Barcode.h"
#include "platform/report/Report.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QRawFont>
#include <QTextLayout>

#include <unordered_map>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace qv {

class PagePainter::TextCache {
public:
    // One line of text in the painter's font, laid out as QPainter lays out
    // the text of a rectangle, ready to be drawn anywhere.
    struct Text {
        Text(const QString& s, const QFont& font) : layout(s, font) {}
        QTextLayout layout;
        qreal naturalWidth = 0;
        qreal advance = 0;
        qreal height = 0;
        int metricsAdvance = -1; // QFontMetrics' width, measured when asked
        // Its glyphs placed from the layout's origin, made when first drawn
        // together with other texts.
        QList<QGlyphRun> runs;
        bool runsMade = false;
    };

    // The font the painter draws with now (resolved for its device) and
    // its direction of layout.
    void setFont(const QFont& font, Qt::LayoutDirection direction) {
        for (const auto& f : fonts_)
            if (f->font == font && f->direction == direction) {
                current_ = f.get();
                return;
            }
        fonts_.push_back(std::make_unique<PerFont>(font, direction));
        current_ = fonts_.back().get();
    }

    const QFont& font() const { return current_->font; }

    // Only texts that make one plain line, left to right, are kept; the
    // others go through QPainter's own layout.
    static bool plainLine(const QString& s) {
        if (s.isEmpty())
            return false;
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u == 0x9c || u == QChar::LineSeparator ||
                u == QChar::ParagraphSeparator)
                return false;
            switch (c.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirPDF:
            case QChar::DirRLI:
            case QChar::DirLRI:
            case QChar::DirFSI:
            case QChar::DirPDI:
                return false;
            default:
                break;
            }
        }
        return true;
    }

    Text& text(const QString& s) {
        PerFont& f = *current_;
        if (auto it = f.recent.find(s); it != f.recent.end())
            return *it->second;
        if (f.recent.size() >= kGeneration) {
            // The texts not drawn during a whole generation are let go, so a
            // listing of unique numbers does not keep them all.
            f.older = std::move(f.recent);
            f.recent.clear();
        }
        if (auto node = f.older.extract(s))
            return *f.recent.insert(std::move(node)).position->second;
        auto made = std::make_unique<Text>(s, f.font);
        Text& t = *made;
        QTextOption option;
        option.setTextDirection(f.direction);
        option.setAlignment(Qt::AlignLeft);
        t.layout.setTextOption(option);
        t.layout.setCacheEnabled(true);
        t.layout.beginLayout();
        QTextLine line = t.layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0., 0.));
        t.layout.endLayout();
        t.naturalWidth = std::max<qreal>(0, line.naturalTextWidth());
        t.advance = line.horizontalAdvance();
        t.height = line.ascent() + line.descent();
        return *f.recent.emplace(s, std::move(made)).first->second;
    }

    int metricsAdvance(Text& t, const QString& s) const {
        if (t.metricsAdvance < 0) {
            // QFontMetrics sums the advances of the same glyphs and rounds
            // them: the line already holds the sum, unless it leaves out
            // spaces at the end.
            t.metricsAdvance = s.back().isSpace()
                                   ? QFontMetrics(current_->font).horizontalAdvance(s)
                                   : qRound(t.advance);
        }
        return t.metricsAdvance;
    }

    // QFontMetrics' height of the painter's font, asked for every text.
    int metricsHeight() const {
        if (current_->metricsHeight < 0)
            current_->metricsHeight = QFontMetrics(current_->font).height();
        return current_->metricsHeight;
    }

    static const QList<QGlyphRun>& runs(Text& t) {
        if (!t.runsMade) {
            t.runs = t.layout.glyphRuns();
            t.runsMade = true;
        }
        return t.runs;
    }

private:
    static constexpr size_t kGeneration = 4096;
    // Not declared noexcept, so the map keeps each text's hash beside it and
    // walks a bucket without hashing its texts again.
    struct TextHash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    struct PerFont {
        PerFont(const QFont& f, Qt::LayoutDirection d) : font(f), direction(d) {}
        QFont font;
        Qt::LayoutDirection direction;
        int metricsHeight = -1;
        std::unordered_map<QString, std::unique_ptr<Text>, TextHash> recent, older;
    };
    std::vector<std::unique_ptr<PerFont>> fonts_;
    PerFont* current_ = nullptr;
};

namespace {

// Where a laid-out line starts in `box` when QPainter::drawText(box, flags,
// text) puts it there, and whether it overflows the box and must be cut.
struct LinePlace {
    QPointF origin;
    bool clip = false;
};

LinePlace placeLine(const QRectF& box, int flags, const PagePainter::TextCache::Text& t) {
    qreal yoff = 0;
    qreal xoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = box.height() - t.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (box.height() - t.height) / 2;
    if (flags & Qt::AlignRight)
        xoff = box.width() - t.naturalWidth;
    else if (flags & Qt::AlignHCenter)
        xoff = (box.width() - t.naturalWidth) / 2;
    const QRectF bounds(box.x() + xoff, box.y() + yoff, t.naturalWidth, t.height);
    LinePlace place;
    place.clip = !box.contains(bounds);
    xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = box.width() - t.advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (box.width() - t.advance) / 2;
    place.origin = QPointF(box.x() + xoff, box.y() + yoff);
    return place;
}

// Draws a laid-out line at its place in `box`, cut at the box when it does
// not fit.
void drawLine(QPainter& painter, const QRectF& box, const LinePlace& place,
              const PagePainter::TextCache::Text& t) {
    if (place.clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    // drawText brings the device up to date with the painter's state before
    // it lays the text out, and a save does the same: far down a long roll,
    // where the line is drawn from a moved origin, the output stays the same.
    painter.save();
    painter.restore();
    t.layout.lineAt(0).draw(&painter, place.origin);
    if (place.clip)
        painter.restore();
}

// Qt lays out a text whose origin lies farther than this from the page's
// corner (in device units: some 89 metres down a roll at 1200 dpi) from a
// translated origin, to keep its fixed-point glyph positions in range. The
// glyphs of such texts are drawn the same way: from the first text's origin,
// which the painter is moved to.
constexpr qreal kFarOrigin = 4194303;

bool isFar(const QPointF& origin) {
    return qAbs(origin.x()) >= kFarOrigin || qAbs(origin.y()) >= kFarOrigin;
}

// The glyphs of consecutive texts that share a font, a pen and a line of a
// band, drawn in one call. The PDF writer wraps every call in a block of its
// own (state, colour, font, text matrix), and a listing draws thousands of
// short texts: drawn together, a row costs little more than its glyphs.
// Each glyph keeps the position its own text gives it, and texts are drawn
// in the page's order, since a run is drawn before anything else is. The
// PDF moves from glyph to glyph, each move written to a few decimals: a run
// keeps to one line and goes only rightwards, where those moves are short
// and few, so the small rounding of each does not add up to a visible shift.
class GlyphBatch {
public:
    void add(QPainter& painter, const QList<QGlyphRun>& runs, const QPointF& origin, int band) {
        band_ = band;
        const bool far = isFar(origin);
        for (const QGlyphRun& run : runs) {
            const QList<QPointF> at = run.positions();
            if (!glyphs_.isEmpty() && !at.isEmpty() &&
                (!(run.rawFont() == font_) || far != far_ ||
                 at.front().y() + origin.y() != positions_.back().y() + from_.y() ||
                 at.front().x() + origin.x() < positions_.back().x() + from_.x()))
                flush(painter);
            if (glyphs_.isEmpty()) {
                font_ = run.rawFont();
                far_ = far;
                from_ = far ? origin : QPointF(0, 0);
            }
            glyphs_.append(run.glyphIndexes());
            const QPointF shift = origin - from_;
            for (const QPointF& p : at)
                positions_.append(p + shift);
        }
    }

    void flush(QPainter& painter) {
        if (glyphs_.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(font_);
        run.setGlyphIndexes(glyphs_);
        run.setPositions(positions_);
        if (far_) {
            painter.save();
            painter.translate(from_);
        }
        painter.drawGlyphRun(QPointF(0, 0), run);
        if (far_)
            painter.restore();
        glyphs_.clear();
        positions_.clear();
    }

    // The band printing the glyphs waiting belong to.
    int band() const { return glyphs_.isEmpty() ? -1 : band_; }

private:
    int band_ = -1;
    QRawFont font_;
    bool far_ = false;
    QPointF from_; // where the painter is moved to draw the glyphs
    QList<quint32> glyphs_;
    QList<QPointF> positions_; // from `from_`
};

} // namespace

void PagePainter::paint(QPainter& painter, const LaidOutPage& page, double k) {
    TextCache texts;
    paint(painter, page, k, texts);
}

void PagePainter::paint(QPainter& painter, const LaidOutPage& page, double k, TextCache& texts) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto px = [k](const QRectF& r) {
        return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k);
    };
    const QPen black(Qt::black);
    const ReportFont* currentFont = nullptr;
    QFont currentQFont;
    GlyphBatch glyphs;
    // Where glyphs without their characters are drawn as text: a recording
    // engine (the print preview's pages) would draw them as outlines.
    const QPaintEngine* engine = painter.paintEngine();
    const bool together =
        engine && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::Raster);
    for (const PlacedItem& item : page.items) {
        // A run of glyphs ends with the printing of its band.
        if (item.bandInstance != glyphs.band())
            glyphs.flush(painter);
        const ReportElement& e = *item.element;
        const QRectF r = px(item.rect);
        QPen pen(Qt::black);
        pen.setWidthF(std::max(e.lineWidthMm() * k, 1.0));
        switch (e.kind()) {
        case ReportElement::Kind::Text:
        case ReportElement::Kind::Memo: {
            if (item.text.isEmpty() && !e.framed() && !e.fillColour().isValid())
                break;
            // Every change of state costs the PDF output a block of its own,
            // and a listing is thousands of plain texts: the font is set only
            // when it changes, and the state saved only for a turn or a clip,
            // which a text that fits its box does not need.
            if (!currentFont || !(e.reportFont() == *currentFont)) {
                const QFont font = e.reportFont().toQFont();
                if (!currentFont || font != currentQFont) {
                    painter.setFont(font);
                    currentQFont = font;
                    texts.setFont(painter.font(), painter.layoutDirection());
                }
                currentFont = &e.reportFont();
            }
            // Underlines are drawn by QPainter's own layout, as are texts of
            // more than one line.
            const QFont& font = texts.font();
            TextCache::Text* laid = !item.justified && TextCache::plainLine(item.text) &&
                                            !font.underline() && !font.strikeOut() &&
                                            !font.overline() &&
                                            painter.layoutDirection() != Qt::RightToLeft
                                        ? &texts.text(item.text)
                                        : nullptr;
            const bool clip =
                e.clips() &&
                (item.text.contains(QLatin1Char('\n')) ||
                 (laid ? texts.metricsAdvance(*laid, item.text)
                       : painter.fontMetrics().horizontalAdvance(item.text)) > r.width() ||
                 texts.metricsHeight() > r.height());
            Qt::Alignment a = e.alignment();
            int flags = 0;
            if (a & Qt::AlignJustify) {
                // Qt stretches the spaces of a line to the box; the last
                // line of a paragraph keeps to the left.
                a = (a & ~Qt::AlignJustify) | Qt::AlignLeft;
                if (item.justified) {
                    a = (a & ~Qt::AlignHorizontal_Mask) | Qt::AlignJustify;
                    flags = Qt::TextJustificationForced;
                }
            }
            const QPen textPen = e.textColour().isValid() ? QPen(e.textColour()) : black;
            if (together && laid && !clip && e.rotation() == 0 && !e.fillColour().isValid() &&
                !e.framed()) {
                const LinePlace place = placeLine(r, static_cast<int>(a), *laid);
                if (!place.clip) {
                    if (textPen != painter.pen()) {
                        glyphs.flush(painter);
                        painter.setPen(textPen);
                    }
                    glyphs.add(painter, TextCache::runs(*laid), place.origin, item.bandInstance);
                    break;
                }
            }
            glyphs.flush(painter);
            const bool saved = clip || e.rotation() != 0;
            if (saved)
                painter.save();
            if (e.fillColour().isValid())
                painter.fillRect(r, e.fillColour());
            if (e.framed()) {
                painter.setPen(pen);
                painter.drawRect(r);
            }
            painter.setPen(textPen);
            QRectF box = r;
            if (e.rotation() != 0) {
                painter.translate(r.center());
                painter.rotate(-e.rotation());
                const bool sideways = static_cast<int>(e.rotation()) % 180 != 0;
                const QSizeF s = sideways ? QSizeF(r.height(), r.width()) : r.size();
                box = QRectF(QPointF(-s.width() / 2, -s.height() / 2), s);
            }
            if (clip)
                painter.setClipRect(box);
            if (laid)
                drawLine(painter, box, placeLine(box, static_cast<int>(a), *laid), *laid);
            else
                painter.drawText(box, static_cast<int>(a) | flags, item.text);
            if (saved)
                painter.restore(); // the font too: unchanged by the save
            break;
        }
        case ReportElement::Kind::Line:
            glyphs.flush(painter);
            if (e.isDashed())
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportElement::Kind::Box:
            glyphs.flush(painter);
            painter.setPen(pen);
            if (e.fillColour().isValid())
                painter.fillRect(r, e.fillColour());
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case ReportElement::Kind::Image: {
            glyphs.flush(painter);
            QImage image = e.image();
            if (image.isNull() && item.value.canConvert<QImage>())
                image = item.value.value<QImage>();
            if (image.isNull() && item.value.typeId() == QMetaType::QByteArray)
                image.loadFromData(item.value.toByteArray());
            if (!image.isNull())
                painter.drawImage(r, image);
            break;
        }
        case ReportElement::Kind::Barcode:
        case ReportElement::Kind::QrCode: {
            glyphs.flush(painter);
            const BarcodeSymbol s =
                e.kind() == ReportElement::Kind::QrCode
                    ? BarcodeSymbol::qrCode(item.text, e.qrLevel(), e.qrQuietZone())
                    : BarcodeSymbol::linear(e.barcodeType(), item.text);
            if (!s.isValid())
                break;
            double sx = r.width() / s.size.width();
            double sy = r.height() / s.size.height();
            QPointF origin = r.topLeft();
            if (e.kind() == ReportElement::Kind::QrCode) {
                sx = sy = std::min(sx, sy);
                origin += QPointF((r.width() - s.size.width() * sx) / 2,
                                  (r.height() - s.size.height() * sy) / 2);
            }
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            for (const QRectF& bar : s.bars)
                painter.drawRect(QRectF(origin.x() + bar.left() * sx, origin.y() + bar.top() * sy,
                                        bar.width() * sx, bar.height() * sy));
            painter.restore();
            break;
        }
        }
    }
    glyphs.flush(painter);
    painter.restore();
}

namespace {

// Qt's PDF writer builds each page in a buffer of its own and deflates it
// with working memory of its own, and frees both when the page is written.
// glibc gives blocks that size back to the kernel (unmapped, or trimmed off
// the top of the heap), so the next page faults fresh pages in and grows
// its buffer again: on a listing of hundreds of pages, or a roll of tens of
// megabytes, that took more time than laying out and drawing the text.
// Kept in the heap, the freed blocks serve the next page.
void keepPageMemory() {
#ifdef __GLIBC__
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        mallopt(M_TOP_PAD, 16 * 1024 * 1024);
        return true;
    }();
    (void)kept;
#endif
}

} // namespace

PaintDeviceSink::PaintDeviceSink(QPagedPaintDevice& device)
    : device_(device), texts_(std::make_unique<PagePainter::TextCache>()) {
    keepPageMemory();
}

PaintDeviceSink::~PaintDeviceSink() {
    finish();
}

void PaintDeviceSink::applySize(const QSizeF& sizeMm) {
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    device_.setPageLayout(QPageLayout(
        QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void PaintDeviceSink::addPage(const LaidOutPage& page) {
    if (!ok_)
        return;
    applySize(page.size);
    if (!started_) {
        if (!painter_.begin(&device_)) {
            ok_ = false;
            return;
        }
        started_ = true;
    } else {
        device_.newPage();
    }
    const double k = device_.logicalDpiX() / 25.4;
    PagePainter::paint(painter_, page, k, *texts_);
}

void PaintDeviceSink::finish() {
    if (started_)
        painter_.end();
    started_ = false;
}

} // namespace qv
