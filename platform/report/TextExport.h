#pragma once
#include "platform/report/LaidOutPage.h"

#include <QFile>
#include <QTextStream>

namespace qv {

// Plain-text export for text printers: each text placed on a grid of
// character cells (10 characters per inch, 6 lines per inch by default),
// pages separated by form feeds.
class TextExport : public PageSink {
public:
    explicit TextExport(const QString& path, double charWidthMm = 2.54,
                        double lineHeightMm = 25.4 / 6);
    void addPage(const LaidOutPage& page) override;
    void finish() override;

private:
    QFile file_;
    QTextStream out_;
    double charWidth_;
    double lineHeight_;
    bool first_ = true;
};

} // namespace qv
