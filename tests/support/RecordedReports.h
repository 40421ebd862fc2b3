#pragma once
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportOutput.h"

#include <vector>

namespace qv::test {

// Takes the place of the preview window and the printer while it lives:
// each report a window shows or prints is laid out into a record instead.
class RecordedReports : public ReportPresenter {
public:
    RecordedReports() { ReportPresenter::install(this); }
    ~RecordedReports() override { ReportPresenter::install(nullptr); }

    struct Shown {
        bool printed; // straight to the printer, not previewed
        QString caption;
        LayoutRecord layout;
        PrintSettings settings; // what a print asked of the printer
    };

    void preview(const ReportDocument& document, QWidget*) override { record(document, false, {}); }
    void print(const ReportDocument& document, QWidget*, const PrintSettings& settings) override {
        record(document, true, settings);
    }

    const std::vector<Shown>& shown() const { return shown_; }
    const Shown& last() const { return shown_.back(); }

private:
    void record(const ReportDocument& document, bool printed, const PrintSettings& settings) {
        Shown s{printed, document.caption(), {}, settings};
        ReportEngine::run(document, s.layout);
        shown_.push_back(std::move(s));
    }
    std::vector<Shown> shown_;
};

} // namespace qv::test
