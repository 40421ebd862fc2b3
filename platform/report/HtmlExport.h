#pragma once
#include "platform/report/LaidOutPage.h"

#include <QFile>
#include <QTextStream>

namespace qv {

// HTML export: each page a box of its paper size with every element placed
// at its position in millimetres; barcodes and images as embedded PNG.
class HtmlExport : public PageSink {
public:
    explicit HtmlExport(const QString& path);
    void addPage(const LaidOutPage& page) override;
    void finish() override;

private:
    QFile file_;
    QTextStream out_;
    bool started_ = false;
};

} // namespace qv
