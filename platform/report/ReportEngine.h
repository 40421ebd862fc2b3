#pragma once
#include "platform/report/LaidOutPage.h"

#include <vector>

namespace qv {

class Report;

// One or more reports printed as one document (a receipt followed by its
// slip, a closing in several parts), each as many times as asked.
class ReportDocument {
public:
    ReportDocument() = default;
    explicit ReportDocument(Report& report, int copies = 1) { add(report, copies); }
    ReportDocument& add(Report& report, int copies = 1) {
        parts_.push_back({&report, copies});
        return *this;
    }
    struct Part {
        Report* report;
        int copies;
    };
    const std::vector<Part>& parts() const { return parts_; }
    // The caption of the preview window: the first report's.
    QString caption() const;

private:
    std::vector<Part> parts_;
};

// Lays reports out page by page and hands each finished page to a sink,
// so that no more than one page is held at a time. A report that prints its
// page count is laid out twice: once to count the pages.
class ReportEngine {
public:
    // Returns the number of pages produced.
    static int run(const ReportDocument& document, PageSink& sink);
    static int run(Report& report, PageSink& sink) { return run(ReportDocument(report), sink); }
};

} // namespace qv
