#pragma once
#include "platform/report/DisplayMask.h"
#include "platform/report/ReportContext.h"
#include "platform/report/ReportFont.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <functional>

namespace qv {

class ReportBand;

enum class BarcodeType { Code128, Interleaved2of5, Ean13 };
// Error correction of a QR code: about 7, 15, 25 and 30 % of it restorable.
enum class QrLevel { L, M, Q, H };

// One thing printed in a band, placed in millimetres from the band's top
// left corner. Made by the band's element functions (label, field, sum,
// memo, barcode ...) and adjusted with the setters, which chain:
//   detail.field("valor", {150, 0, 30, 5}).mask(DisplayMask::money()).align(Qt::AlignRight);
class ReportElement {
public:
    enum class Kind { Text, Memo, Line, Box, Image, Barcode, QrCode };
    enum class Aggregate { None, Sum, Count };
    using ValueFn = std::function<QVariant(const ReportContext&)>;

    ReportElement(Kind kind, const QRectF& rect, ValueFn value, const ReportFont& font)
        : kind_(kind), rect_(rect), value_(std::move(value)), font_(font) {}

    ReportElement& font(const ReportFont& f) {
        font_ = f;
        return *this;
    }
    ReportElement& bold(bool on = true) {
        font_.bold = on;
        return *this;
    }
    ReportElement& fontSize(double points) {
        font_.pointSize = points;
        return *this;
    }
    ReportElement& align(Qt::Alignment a) {
        align_ = a;
        return *this;
    }
    ReportElement& mask(const DisplayMask& m) {
        mask_ = m;
        return *this;
    }
    // Counter-clockwise, in degrees (90 reads bottom to top).
    ReportElement& rotate(double degrees) {
        rotation_ = degrees;
        return *this;
    }
    // Text wider than the element is cut at its edges.
    ReportElement& clip(bool on = true) {
        clip_ = on;
        return *this;
    }
    // Line width in millimetres for lines, boxes and framed texts.
    ReportElement& frame(double widthMm = 0.2) {
        lineWidth_ = widthMm;
        framed_ = true;
        return *this;
    }
    ReportElement& lineWidth(double widthMm) {
        lineWidth_ = widthMm;
        return *this;
    }
    // Background of a box or a text (invalid: none).
    ReportElement& fill(const QColor& colour) {
        fill_ = colour;
        return *this;
    }
    // Colour of a text (invalid: black), for the line a printout marks
    // out, such as a warning printed in red.
    ReportElement& colour(const QColor& c) {
        colour_ = c;
        return *this;
    }
    // A dashed line (a cutting line).
    ReportElement& dashed(bool on = true) {
        dashed_ = on;
        return *this;
    }
    // The element prints only where `condition` holds (a shade on every
    // other row, a text of the first page).
    ReportElement& printIf(std::function<bool(const ReportContext&)> condition) {
        printIf_ = std::move(condition);
        return *this;
    }
    bool printsFor(const ReportContext& c) const { return !printIf_ || printIf_(c); }
    // The element reaches down to the bottom of its band as printed (a
    // column rule beside memo text that made the band grow).
    ReportElement& stretch(bool on = true) {
        stretch_ = on;
        return *this;
    }
    // Error correction and quiet zone (in modules) of a QR code.
    ReportElement& qrSymbol(QrLevel level, int quietZone) {
        qrLevel_ = level;
        qrQuietZone_ = quietZone;
        return *this;
    }
    ReportElement& name(const QString& n) {
        name_ = n;
        return *this;
    }
    // Texts that the element shows ahead of and after its value.
    ReportElement& prefix(const QString& text) {
        prefix_ = text;
        return *this;
    }
    // Changes a label's text (a report window fills titles before a run).
    ReportElement& setText(const QString& text);

    Kind kind() const { return kind_; }
    const QRectF& rect() const { return rect_; }
    const ReportFont& reportFont() const { return font_; }
    Qt::Alignment alignment() const { return align_; }
    const DisplayMask& displayMask() const { return mask_; }
    double rotation() const { return rotation_; }
    bool clips() const { return clip_; }
    bool framed() const { return framed_; }
    double lineWidthMm() const { return lineWidth_; }
    const QString& elementName() const { return name_; }
    const QColor& fillColour() const { return fill_; }
    const QColor& textColour() const { return colour_; }
    bool isDashed() const { return dashed_; }
    bool stretches() const { return stretch_; }
    QrLevel qrLevel() const { return qrLevel_; }
    int qrQuietZone() const { return qrQuietZone_; }
    const QString& prefixText() const { return prefix_; }
    Aggregate aggregate() const { return aggregate_; }
    BarcodeType barcodeType() const { return barcode_; }
    const QImage& image() const { return image_; }
    // Prints the number of pages (the engine then counts them first).
    bool countsPages() const { return countsPages_; }
    ReportElement& setCountsPages(bool on = true) {
        countsPages_ = on;
        return *this;
    }
    bool isText() const { return kind_ == Kind::Text || kind_ == Kind::Memo; }

    // The value for the current row (for sums: the amount each row adds).
    QVariant value(const ReportContext& context) const {
        return value_ ? value_(context) : QVariant();
    }
    // The value as printed.
    QString text(const QVariant& value) const { return prefix_ + mask_.apply(value); }

private:
    friend class ReportBand;
    Kind kind_;
    QRectF rect_;
    ValueFn value_;
    ReportFont font_;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignTop;
    DisplayMask mask_;
    double rotation_ = 0;
    bool clip_ = false;
    bool framed_ = false;
    double lineWidth_ = 0.2;
    QString name_;
    QString prefix_;
    QColor fill_;
    QColor colour_;
    bool dashed_ = false;
    bool stretch_ = false;
    std::function<bool(const ReportContext&)> printIf_;
    QrLevel qrLevel_ = QrLevel::M;
    int qrQuietZone_ = 4;
    Aggregate aggregate_ = Aggregate::None;
    BarcodeType barcode_ = BarcodeType::Code128;
    QImage image_;
    bool countsPages_ = false;
};

} // namespace qv
