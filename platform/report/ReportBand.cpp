/*
 * Builds the elements of a band: the factory methods that print a value wrap it in a function and
 * hand it to add(), which appends to the band's deque in call order. The function is only stored
 * here and takes a ReportContext when called, so one element can give a different value for each
 * row or page. Each factory returns the new element, so that settings can be chained onto it.
 */
#include "platform/report/ReportBand.h"
#include "platform/locale/RegionalSettings.h"

namespace qv {

ReportElement& ReportElement::setText(const QString& text) {
    // The text is captured by value, so the caller's string may go away. Any earlier value
    // function is replaced.
    value_ = [text](const ReportContext&) { return QVariant(text); };
    return *this;
}

ReportElement& ReportBand::add(ReportElement::Kind kind, const QRectF& rect, ValueFn value) {
    // The report's default font is read at this moment, through the pointer the band received from
    // Report::make().
    return elements_.emplace_back(kind, rect, std::move(value), *font_);
}

ReportElement& ReportBand::label(const QString& text, const QRectF& rect) {
    return add(ReportElement::Kind::Text, rect,
               [text](const ReportContext&) { return QVariant(text); });
}

ReportElement& ReportBand::field(const QString& column, const QRectF& rect) {
    return add(ReportElement::Kind::Text, rect,
               [column](const ReportContext& c) { return c.value(column); })
        .clip();
}

ReportElement& ReportBand::expression(ValueFn value, const QRectF& rect) {
    return add(ReportElement::Kind::Text, rect, std::move(value));
}

ReportElement& ReportBand::memo(ValueFn value, const QRectF& rect) {
    return add(ReportElement::Kind::Memo, rect, std::move(value));
}

ReportElement& ReportBand::memoField(const QString& column, const QRectF& rect) {
    return memo([column](const ReportContext& c) { return c.value(column); }, rect);
}

ReportElement& ReportBand::sum(const QString& column, const QRectF& rect) {
    return sum([column](const ReportContext& c) { return c.value(column); }, rect);
}

ReportElement& ReportBand::sum(ValueFn value, const QRectF& rect) {
    // The function gives one row's amount; the Sum mark is what sets the element apart from a
    // plain expression().
    ReportElement& e = add(ReportElement::Kind::Text, rect, std::move(value));
    e.aggregate_ = ReportElement::Aggregate::Sum;
    return e;
}

ReportElement& ReportBand::count(const QRectF& rect) {
    // Counting needs no value, so the function stays empty and must not be called without a check.
    ReportElement& e = add(ReportElement::Kind::Text, rect, {});
    e.aggregate_ = ReportElement::Aggregate::Count;
    return e;
}

ReportElement& ReportBand::pageNumber(const QRectF& rect) {
    return add(ReportElement::Kind::Text, rect,
               [](const ReportContext& c) { return QVariant(c.pageNumber()); });
}

ReportElement& ReportBand::pageOfPages(const QRectF& rect, const QString& format) {
    return add(ReportElement::Kind::Text, rect,
               [format](const ReportContext& c) {
                   // Each arg() fills the lowest-numbered marker left: on page 2 of 3, "Página %1
                   // de %2" becomes "Página 2 de %2", then "Página 2 de 3".
                   return QVariant(format.arg(c.pageNumber()).arg(c.pageCount()));
               })
        .setCountsPages();
}

ReportElement& ReportBand::date(const QRectF& rect) {
    // Uses the start of the run rather than the current clock, so a run that passes midnight keeps
    // one date on its pages.
    return add(ReportElement::Kind::Text, rect, [](const ReportContext& c) {
        return QVariant(c.started().date().toString(RegionalSettings::current().shortDateFormat));
    });
}

ReportElement& ReportBand::time(const QRectF& rect) {
    return add(ReportElement::Kind::Text, rect, [](const ReportContext& c) {
        return QVariant(c.started().time().toString(RegionalSettings::current().longTimeFormat));
    });
}

ReportElement& ReportBand::image(const QImage& image, const QRectF& rect) {
    ReportElement& e = add(ReportElement::Kind::Image, rect, {});
    e.image_ = image;
    return e;
}

// A line from (0, 5) to (50, 0) is stored with width 50 and height -5; normalizing that rectangle
// would turn the rising line into a falling one.
ReportElement& ReportBand::line(const QPointF& from, const QPointF& to, double widthMm) {
    // The rectangle runs from the start to the end point (it may be
    // "negative" for a rising line).
    return add(ReportElement::Kind::Line, QRectF(from, to), {}).lineWidth(widthMm);
}

ReportElement& ReportBand::box(const QRectF& rect, double widthMm) {
    return add(ReportElement::Kind::Box, rect, {}).lineWidth(widthMm);
}

ReportElement& ReportBand::barcode(BarcodeType type, ValueFn value, const QRectF& rect) {
    ReportElement& e = add(ReportElement::Kind::Barcode, rect, std::move(value));
    e.barcode_ = type;
    return e;
}

ReportElement& ReportBand::qrCode(ValueFn value, const QRectF& rect) {
    return add(ReportElement::Kind::QrCode, rect, std::move(value));
}

// Names are compared exactly, case included, and the element added first wins when two share a
// name.
const ReportElement* ReportBand::find(const QString& elementName) const {
    for (const ReportElement& e : elements_)
        if (e.elementName() == elementName)
            return &e;
    return nullptr;
}

ReportElement* ReportBand::find(const QString& elementName) {
    for (ReportElement& e : elements_)
        if (e.elementName() == elementName)
            return &e;
    return nullptr;
}

} // namespace qv
