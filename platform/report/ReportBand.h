#pragma once
#include "platform/report/ReportElement.h"

#include <deque>
#include <vector>

namespace qv {

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter,
    Child
};

// A horizontal strip of a report printed as a whole: its height in
// millimetres and its elements. A band with memo text grows with it. Made
// by the Report (title(), detail(), groupHeader() ...).
class ReportBand {
public:
    using ValueFn = ReportElement::ValueFn;
    using TextFn = std::function<QString(const ReportContext&)>;

    ReportBand(BandKind kind, double heightMm, const QString& name, const ReportFont* font)
        : kind_(kind), height_(heightMm), name_(name), font_(font) {}
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    // Fixed text.
    ReportElement& label(const QString& text, const QRectF& rect);
    // A column of the current row.
    ReportElement& field(const QString& column, const QRectF& rect);
    // Any value computed from the row, page and moment.
    ReportElement& expression(ValueFn value, const QRectF& rect);
    // Word-wrapped text that grows downwards (and the band with it).
    ReportElement& memo(ValueFn value, const QRectF& rect);
    ReportElement& memoField(const QString& column, const QRectF& rect);
    // Sum of a column or expression over the rows printed since this band
    // last printed: in a group footer the group's rows, in the summary the
    // whole report, in a page footer the page.
    ReportElement& sum(const QString& column, const QRectF& rect);
    ReportElement& sum(ValueFn value, const QRectF& rect);
    ReportElement& count(const QRectF& rect);
    ReportElement& pageNumber(const QRectF& rect);
    // "Página 2 de 3": `format` with %1 the page and %2 the page count.
    ReportElement& pageOfPages(const QRectF& rect,
                               const QString& format = QStringLiteral("Página %1 de %2"));
    // Date and time the run started, as dd/MM/yyyy and hh:mm:ss.
    ReportElement& date(const QRectF& rect);
    ReportElement& time(const QRectF& rect);
    ReportElement& image(const QImage& image, const QRectF& rect);
    // A line from one point to another (millimetres in the band).
    ReportElement& line(const QPointF& from, const QPointF& to, double widthMm = 0.2);
    ReportElement& box(const QRectF& rect, double widthMm = 0.2);
    ReportElement& barcode(BarcodeType type, ValueFn value, const QRectF& rect);
    ReportElement& qrCode(ValueFn value, const QRectF& rect);

    // The band prints only where `condition` holds for the current row.
    ReportBand& printIf(std::function<bool(const ReportContext&)> condition) {
        printIf_ = std::move(condition);
        return *this;
    }
    // A group header prints again at the top of each page its group goes on.
    ReportBand& repeatOnEveryPage(bool on = true) {
        repeat_ = on;
        return *this;
    }
    // Starts a new page before the band (not on an empty page).
    ReportBand& newPageBefore(bool on = true) {
        newPage_ = on;
        return *this;
    }

    // Starts a new page before the band where `condition` holds (and the
    // page is not empty).
    ReportBand& newPageIf(std::function<bool(const ReportContext&)> condition) {
        newPageIf_ = std::move(condition);
        return *this;
    }

    // A band with memo text that does not fit the rest of the page moves
    // whole to the next one (an item row), unless it is taller than a page.
    ReportBand& keepTogether(bool on = true) {
        keep_ = on;
        return *this;
    }
    bool keepsTogether() const { return keep_; }
    // The band's name in the layout record ("rlbItens").
    ReportBand& rename(const QString& name) {
        name_ = name;
        return *this;
    }

    BandKind kind() const { return kind_; }
    double height() const { return height_; }
    const QString& name() const { return name_; }
    const std::deque<ReportElement>& elements() const { return elements_; }
    const std::vector<ReportBand*>& children() const { return children_; }
    bool printsFor(const ReportContext& c) const { return !printIf_ || printIf_(c); }
    bool repeats() const { return repeat_; }
    bool startsNewPage() const { return newPage_; }
    bool startsNewPageFor(const ReportContext& c) const {
        return newPage_ || (newPageIf_ && newPageIf_(c));
    }
    // The group key of a group header; the footer of a group header.
    const ValueFn& groupKey() const { return groupKey_; }
    ReportBand* footer() const { return footer_; }
    const ReportElement* find(const QString& elementName) const;
    ReportElement* find(const QString& elementName);

private:
    friend class Report;
    ReportElement& add(ReportElement::Kind kind, const QRectF& rect, ValueFn value);

    BandKind kind_;
    double height_;
    QString name_;
    const ReportFont* font_;
    std::deque<ReportElement> elements_;
    std::vector<ReportBand*> children_;
    std::function<bool(const ReportContext&)> printIf_;
    std::function<bool(const ReportContext&)> newPageIf_;
    ValueFn groupKey_;
    ReportBand* footer_ = nullptr;
    bool repeat_ = false;
    bool newPage_ = false;
    bool keep_ = false;
};

} // namespace qv
