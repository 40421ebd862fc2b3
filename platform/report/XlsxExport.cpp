/*
 * Rebuilds spreadsheet rows from positioned page items. beginReport() must come before a report's
 * pages, because it opens the sheet and derives the column starts from the detail band. addPage()
 * collects cells in row_ until the band instance changes, and flushRow() then writes them out.
 * finish() writes what is pending and closes the workbook.
 */
#include "platform/report/XlsxExport.h"
#include "platform/report/Report.h"

#include <QRegularExpression>
#include <algorithm>

namespace qv {

XlsxExport::XlsxExport(const QString& path) : writer_(path, XlsxWriter::Mode::RowByRow) {}

void XlsxExport::beginReport(const Report& report) {
    // A pending row belongs to the previous sheet, so it must be written before addSheet().
    flushRow();
    QString name = report.caption();
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    // Excel allows 31 characters in a sheet name; stopping at 28 leaves room for a number of up to
    // three digits.
    name = name.left(28).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Plan");
    QString unique = name;
    // Excel ignores case when comparing sheet names, hence the lower-case set. A second "Sales"
    // becomes "Sales2".
    for (int n = 2; sheetNames_.contains(unique.toLower()); ++n)
        unique = name + QString::number(n);
    sheetNames_.insert(unique.toLower());
    writer_.addSheet(unique);
    rowNumber_ = 0;
    columns_.clear();
    if (const ReportBand* detail = report.band(BandKind::Detail))
        for (const ReportElement& e : detail->elements())
            if (e.isText())
                columns_.push_back(e.rect().left() + report.page().pageMargins().left());
    // Sorting puts close starts side by side for unique(): 10.0, 10.3 and 40.0 leave 10.0 and
    // 40.0.
    std::sort(columns_.begin(), columns_.end());
    columns_.erase(std::unique(columns_.begin(), columns_.end(),
                               [](double a, double b) { return std::abs(a - b) < 0.5; }),
                   columns_.end());
}

// Picks the last start at or left of x, with 0.5 mm of tolerance. With starts 10, 40 and 80, an x
// of 39.6 gives column 2; anything left of them all goes to column 1.
int XlsxExport::columnFor(double x) const {
    int column = 1;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] <= x + 0.5)
            column = static_cast<int>(i) + 1;
    return column;
}

void XlsxExport::addPage(const LaidOutPage& page) {
    for (const PlacedItem& item : page.items) {
        const BandKind kind = item.band->kind();
        if (kind == BandKind::PageFooter)
            continue;
        if ((kind == BandKind::PageHeader || kind == BandKind::ColumnHeader) && page.number > 1)
            continue;
        if (!item.element->isText() || item.text.isEmpty())
            continue;
        if (item.bandInstance != instance_) {
            flushRow();
            instance_ = item.bandInstance;
        }
        int column = columnFor(item.rect.left());
        // Lines of one memo go into one cell; another element takes the
        // next free column.
        while (row_.count(column) && row_[column].element != item.element)
            ++column;
        auto it = row_.find(column);
        // The cell keeps the value of the element's first item; further lines extend its text
        // only.
        if (it == row_.end())
            row_.emplace(column, Cell{item.text, item.value, item.element});
        else
            it->second.text += QLatin1Char(' ') + item.text;
    }
    flushRow();
}

void XlsxExport::flushRow() {
    if (row_.empty())
        return;
    // Counted only for rows with cells, so a band without text leaves no blank row.
    ++rowNumber_;
    for (const auto& [column, cell] : row_) {
        const DisplayMask& mask = cell.element->displayMask();
        const QVariant& v = cell.value;
        const bool numeric = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                             v.typeId() == QMetaType::LongLong;
        // A prefix or another kind of element makes the shown text differ from the bare value, so
        // such cells are written as text.
        const bool plain = cell.element->prefixText().isEmpty() &&
                           cell.element->kind() == ReportElement::Kind::Text;
        if (plain && numeric && (mask.isNone() || mask.kind() == DisplayMask::Kind::Number))
            writer_.writeNumber(rowNumber_, column, v.toDouble(), {mask.pattern()});
        else if (plain && v.typeId() == QMetaType::QDate)
            writer_.writeDate(rowNumber_, column, v.toDate());
        else
            writer_.writeText(rowNumber_, column, cell.text);
    }
    row_.clear();
}

void XlsxExport::finish() {
    flushRow();
    writer_.close();
}

} // namespace qv
