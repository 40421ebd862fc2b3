#include "platform/report/PagePainter.h"
#include "platform/report/Barcode.h"
#include "platform/report/Report.h"

#include <QPagedPaintDevice>

namespace qv {

void PagePainter::paint(QPainter& painter, const LaidOutPage& page, double k) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto px = [k](const QRectF& r) {
        return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k);
    };
    const QPen black(Qt::black);
    QFont currentFont;
    bool fontSet = false;
    for (const PlacedItem& item : page.items) {
        const ReportElement& e = *item.element;
        const QRectF r = px(item.rect);
        QPen pen(Qt::black);
        pen.setWidthF(std::max(e.lineWidthMm() * k, 1.0));
        switch (e.kind()) {
        case ReportElement::Kind::Text:
        case ReportElement::Kind::Memo: {
            if (item.text.isEmpty() && !e.framed())
                break;
            // Every change of state costs the PDF output a block of its own,
            // and a listing is thousands of plain texts: the font is set only
            // when it changes, and the state saved only for a turn or a clip,
            // which a text that fits its box does not need.
            const QFont font = e.reportFont().toQFont();
            if (!fontSet || font != currentFont) {
                painter.setFont(font);
                currentFont = font;
                fontSet = true;
            }
            const bool clip =
                e.clips() && (item.text.contains(QLatin1Char('\n')) ||
                              painter.fontMetrics().horizontalAdvance(item.text) > r.width() ||
                              painter.fontMetrics().height() > r.height());
            const bool saved = clip || e.rotation() != 0;
            if (saved)
                painter.save();
            if (e.framed()) {
                painter.setPen(pen);
                painter.drawRect(r);
            }
            painter.setPen(black);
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
            Qt::Alignment a = e.alignment();
            if (a & Qt::AlignJustify)
                a = (a & ~Qt::AlignJustify) | Qt::AlignLeft;
            painter.drawText(box, static_cast<int>(a), item.text);
            if (saved)
                painter.restore(); // the font too: unchanged by the save
            break;
        }
        case ReportElement::Kind::Line:
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportElement::Kind::Box:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case ReportElement::Kind::Image: {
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
            const BarcodeSymbol s = e.kind() == ReportElement::Kind::QrCode
                                        ? BarcodeSymbol::qrCode(item.text)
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
    painter.restore();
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
    PagePainter::paint(painter_, page, k);
}

void PaintDeviceSink::finish() {
    if (started_)
        painter_.end();
    started_ = false;
}

} // namespace qv
