/*
 * Writes laid-out pages to an HTML file as they arrive. The constructor opens the file or throws,
 * the first addPage writes the document head, and each page becomes a box whose children are
 * placed absolutely inside it. Texts, lines and boxes turn into styled elements, while images and
 * codes are painted by PagePainter and embedded. finish() must follow the last page, since it
 * alone writes the closing tags.
 */
#include "platform/report/HtmlExport.h"
#include "platform/core/AppError.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportElement.h"

#include <QBuffer>
#include <QImage>

namespace qv {
namespace {

QString mm(double v) {
    // QString::number writes a dot whatever the locale, as CSS requires.
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString box(const QRectF& r) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
}

// A picture of one element (a barcode, an image) at 300 dpi.
QString pictureOf(const PlacedItem& item) {
    // About 11.81 pixels per millimetre: an element of 40 by 10 mm becomes 472 by 118 pixels. The
    // lower bound of 1 is there because a painter cannot work on an image without size.
    const double k = 300 / 25.4;
    QImage image(std::max(1, qRound(item.rect.width() * k)),
                 std::max(1, qRound(item.rect.height() * k)), QImage::Format_RGB32);
    image.fill(Qt::white);
    LaidOutPage single;
    // The image covers just the element, so a copy is moved to the corner; the item's own position
    // is still used for the placing on the page.
    PlacedItem moved = item;
    moved.rect.moveTopLeft(QPointF(0, 0));
    single.items.push_back(moved);
    QPainter p(&image);
    PagePainter::paint(p, single, k);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

HtmlExport::HtmlExport(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Não foi possível gravar %1.").arg(path));
    out_.setDevice(&file_);
    // Has to agree with the charset named in the document head.
    out_.setEncoding(QStringConverter::Utf8);
}

void HtmlExport::addPage(const LaidOutPage& page) {
    if (!started_) {
        // "white-space:pre" keeps runs of spaces and stops the browser from wrapping a line that
        // was already broken by the layout.
        out_ << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>"
                ".page{position:relative;background:#fff;margin:0 auto 8mm auto;"
                "box-shadow:0 0 2mm #999;overflow:hidden}"
                ".page div{position:absolute;white-space:pre;overflow:visible}"
                "body{background:#ddd}</style></head><body>\n";
        started_ = true;
    }
    out_ << "<div class=\"page\" style=\"width:" << mm(page.size.width())
         << ";height:" << mm(page.size.height()) << "\">\n";
    for (const PlacedItem& item : page.items) {
        // The style is read from the element itself, so the report must still exist when its page
        // is added.
        const ReportElement& e = *item.element;
        switch (e.kind()) {
        case ReportElement::Kind::Text:
        case ReportElement::Kind::Memo: {
            const ReportFont& f = e.reportFont();
            // Justified text matches neither test below and stays at the left.
            QString align = QStringLiteral("left");
            if (e.alignment() & Qt::AlignRight)
                align = QStringLiteral("right");
            else if (e.alignment() & Qt::AlignHCenter)
                align = QStringLiteral("center");
            // Rotation is counted counter-clockwise in the report and clockwise in CSS, hence the
            // minus: 90 becomes rotate(-90deg).
            out_ << "<div style=\"" << box(item.rect) << "font-family:'" << f.family << "','"
                 << ReportFont::printedFamily(f.family) << "';font-size:" << f.pointSize
                 << "pt;text-align:" << align << (f.bold ? ";font-weight:bold" : "")
                 << (f.italic ? ";font-style:italic" : "")
                 << (e.framed() ? ";border:0.2mm solid #000" : "")
                 << (e.textColour().isValid()
                         ? QStringLiteral(";color:%1").arg(e.textColour().name())
                         : QString())
                 << (e.rotation() != 0
                         ? QStringLiteral(";transform:rotate(%1deg)").arg(-e.rotation())
                         : QString())
                 << "\">" << item.text.toHtmlEscaped() << "</div>\n";
            break;
        }
        case ReportElement::Kind::Line: {
            // A line drawn leftwards or upwards has a negative width or height, which CSS does not
            // accept.
            const QRectF r = item.rect.normalized();
            // A line from (0, 1) to (190, 1) has height 0 and becomes the top border of a box
            // without height; an upright one becomes the left border of a box without width.
            const bool horizontal = r.height() < r.width();
            QRectF shown = r;
            if (horizontal)
                shown.setHeight(0);
            else
                shown.setWidth(0);
            out_ << "<div style=\"" << box(shown) << (horizontal ? "border-top:" : "border-left:")
                 << mm(e.lineWidthMm()) << " solid #000\"></div>\n";
            break;
        }
        case ReportElement::Kind::Box:
            // With border-box the border lies inside the given size; otherwise a 10 mm box with a
            // 0.2 mm border would measure 10.4 mm.
            out_ << "<div style=\"" << box(item.rect) << "border:" << mm(e.lineWidthMm())
                 << " solid #000;box-sizing:border-box\"></div>\n";
            break;
        case ReportElement::Kind::Image:
        case ReportElement::Kind::Barcode:
        case ReportElement::Kind::QrCode:
            out_ << "<img style=\"position:absolute;" << box(item.rect) << "\" alt=\""
                 << item.text.toHtmlEscaped() << "\" src=\"data:image/png;base64,"
                 << pictureOf(item) << "\">\n";
            break;
        }
    }
    out_ << "</div>\n";
}

void HtmlExport::finish() {
    // A repeated call finds the file closed and writes nothing.
    if (!file_.isOpen())
        return;
    // No page came, so the head is still due.
    if (!started_)
        out_ << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n";
    out_ << "</body></html>\n";
    // The stream buffers its text, so it is emptied before the file closes.
    out_.flush();
    file_.close();
}

} // namespace qv
