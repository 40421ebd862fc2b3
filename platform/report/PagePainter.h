#pragma once
#include "platform/report/LaidOutPage.h"

#include <QPainter>
#include <memory>

class QPagedPaintDevice;

namespace qv {

// Draws laid-out pages with QPainter: text in the Liberation twins of the
// layout's fonts, lines, boxes, images, and barcodes as vector bars.
class PagePainter {
public:
    // `dotsPerMm` converts the page's millimetres to the painter's units.
    static void paint(QPainter& painter, const LaidOutPage& page, double dotsPerMm);

    // Texts laid out once and drawn again wherever they repeat on the pages
    // painted with one painter: a listing prints the same names, amounts and
    // captions thousands of times, and laying a text out costs far more
    // than drawing it.
    class TextCache;
    static void paint(QPainter& painter, const LaidOutPage& page, double dotsPerMm,
                      TextCache& texts);
};

// Paints each page as it comes onto a PDF writer or a printer, giving each
// page its own paper size (a roll page gets the length it used).
class PaintDeviceSink : public PageSink {
public:
    explicit PaintDeviceSink(QPagedPaintDevice& device);
    ~PaintDeviceSink() override;
    void addPage(const LaidOutPage& page) override;
    void finish() override;
    // False when the device refused to start (no printer, unwritable file).
    bool ok() const { return ok_; }

private:
    void applySize(const QSizeF& sizeMm);
    QPagedPaintDevice& device_;
    QPainter painter_;
    std::unique_ptr<PagePainter::TextCache> texts_;
    bool started_ = false;
    bool ok_ = true;
};

} // namespace qv
