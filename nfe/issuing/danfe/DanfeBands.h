#pragma once

#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "platform/report/Report.h"
#include "platform/report/ReportBand.h"
#include "platform/report/RowSource.h"

#include <QColor>

namespace qv::nfe {

class TQvNFeDANFeRL;

// Drawing helpers of the DANFE layouts, in report pixels: boxes with their
// dividers, a caption at the top of a cell and its value on the cell's
// bottom, in the fonts the printer's Fonte asks for.
class DanfeBands {
public:
    DanfeBands(const TQvNFeDANFeRL& printer, int folgaPDF);

    // Value fields (bold with Negrito), captions, band titles and the
    // additional data.
    ReportFont valor() const;
    ReportFont legenda() const;
    ReportFont titulo() const;
    ReportFont item() const;
    ReportFont informacoes() const;
    // A font of the printer's family at `points`.
    ReportFont fonte(double points, bool bold = false) const;

    static const QColor& cinza();

    static void linha(ReportBand& band, double x1, double y1, double x2, double y2);
    static void caixa(ReportBand& band, double x, double y, double w, double h,
                      const QColor& fill = QColor());
    ReportElement& texto(ReportBand& band, const QString& text, double x, double y, double w,
                         double h, const ReportFont& font,
                         Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    // A cell from x1 to x2 of the row at `top`, `height` high: its caption
    // 1 px under the top, its value ending on the bottom; left-aligned values
    // lose the PDF's spare width.
    void celula(ReportBand& band, double x1, double x2, double top, double height,
                const QString& caption, const QString& value, Qt::Alignment align = Qt::AlignLeft);
    // A box row with its vertical dividers.
    static void linhaDeCaixa(ReportBand& band, double top, double height, double width,
                             std::initializer_list<double> dividers);

    // The room, in report pixels, that page `page` leaves for the item
    // rows: its content height less every band, with its children, that
    // prints on it above and below them (page header, title on the first
    // page, column header, page footer).
    static double espacoDosItens(const Report& report, int page);
    // The watermark, `topo` px below the top of the items' titles band
    // (`alturaTitulos` px high) and centred on `centro`: 327 x 234 px, made
    // smaller, keeping its shape, where the page leaves less room below the
    // titles (`espaco`, espacoDosItens), so that it never reaches what
    // follows the items, such as "INFORMAÇÕES COMPLEMENTARES".
    static QRectF marcaDagua(double centro, double topo, double alturaTitulos, double espaco);

private:
    const TQvNFeDANFeRL* printer_;
    int folga_;
};

// The rows of the item list: the current item's index in column "i".
class ItemRows : public RowSource {
public:
    explicit ItemRows(int count) : count_(count) {}
    void first() override { current_ = 0; }
    void next() override { ++current_; }
    void prior() override {
        if (current_ > 0)
            --current_;
    }
    bool eof() const override { return current_ >= count_; }
    QVariant value(const QString&) const override { return current_; }
    static int index(const ReportContext& c) { return c.value(QStringLiteral("i")).toInt(); }

private:
    int count_;
    int current_ = 0;
};

} // namespace qv::nfe
