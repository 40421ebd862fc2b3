#pragma once
#include <QRectF>
#include <QString>
#include <QVariant>
#include <vector>

namespace qv {

class Report;
class ReportBand;
class ReportElement;

// One element as placed on a page: its rectangle in millimetres from the
// paper's top left corner and the text it prints (one line of a memo per
// item). `bandInstance` numbers the printings of bands through the run, so
// items of one printing of a band share it.
struct PlacedItem {
    const ReportElement* element = nullptr;
    const ReportBand* band = nullptr;
    int bandInstance = 0;
    QRectF rect;
    QString text;
    QVariant value;
    // A line of justified memo text that is stretched to the element's
    // width (every line of a paragraph but its last).
    bool justified = false;
};

// A finished page, handed to the outputs one at a time.
struct LaidOutPage {
    const Report* report = nullptr;
    int number = 0;
    int copy = 1;
    QSizeF size; // millimetres
    std::vector<PlacedItem> items;
};

// Where laid-out pages go: a PDF, a printer, an export, a test's record.
class PageSink {
public:
    virtual ~PageSink();
    virtual void beginReport(const Report&) {}
    virtual void addPage(const LaidOutPage& page) = 0;
    virtual void endReport(const Report&) {}
    // Called once after the last report of a document.
    virtual void finish() {}
};

} // namespace qv
