#pragma once
#include "platform/files/XlsxWriter.h"
#include "platform/report/LaidOutPage.h"

#include <QSet>
#include <map>

namespace qv {

// Spreadsheet export of a report: one sheet per report, one row per
// printing of a band, its texts in the columns that the detail band's
// fields start. Numbers and dates keep their kind (a sum is a number with
// its picture as cell format). Page headers and column headers are written
// on the first page only; page footers are left out.
class XlsxExport : public PageSink {
public:
    explicit XlsxExport(const QString& path);
    void beginReport(const Report& report) override;
    void addPage(const LaidOutPage& page) override;
    void finish() override;

private:
    struct Cell {
        QString text;
        QVariant value;
        const ReportElement* element;
    };
    void flushRow();
    int columnFor(double x) const;

    XlsxWriter writer_;
    std::vector<double> columns_;
    std::map<int, Cell> row_;
    int rowNumber_ = 0;
    int instance_ = -1;
    QSet<QString> sheetNames_;
};

} // namespace qv
