#pragma once
#include "platform/report/RowSource.h"

#include <QDateTime>

namespace qv {

// What an expression of a report element can read while the report is
// laid out: the current row, the page, the copy and the moment of the run.
class ReportContext {
public:
    QVariant value(const QString& column) const { return rows ? rows->value(column) : QVariant(); }
    int pageNumber() const { return page; }
    // The number of pages of this report; known when the report prints a
    // page count somewhere (the engine then lays it out twice), else 0.
    int pageCount() const { return pages; }
    // 1 for the first copy of a report printed several times.
    int copyNumber() const { return copy; }
    // Date and time the run started (the program's clock).
    const QDateTime& started() const { return now; }

    const RowSource* rows = nullptr;
    int page = 0;
    int pages = 0;
    int copy = 1;
    QDateTime now;
};

} // namespace qv
