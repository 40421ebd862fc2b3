/*
 * Gives the DANFE layouts their fonts, their boxes and cells, and the sums that place the
 * watermark. Callers pass positions in report pixels, which Px and PxRect convert before they
 * reach a band; measures read back in millimetres return to pixels by 96 / 25.4. The cell and
 * box-row helpers are built from the simpler line, box and text ones. For the watermark,
 * espacoDosItens finds the room on a page and its result goes into marcaDagua.
 */
#include "nfe/issuing/danfe/DanfeBands.h"

#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "platform/report/TextMetrics.h"

#include <algorithm>

namespace qv::nfe {

// The printer is kept by address, so it must outlive this object. Its Fonte is read at each call,
// and a change there shows in the fonts asked for afterwards.
DanfeBands::DanfeBands(const TQvNFeDANFeRL& printer, int folgaPDF)
    : printer_(&printer), folga_(folgaPDF) {}

ReportFont DanfeBands::fonte(double points, bool bold) const {
    ReportFont f{printer_->Fonte.Familia(), points};
    f.bold = bold;
    return f;
}

ReportFont DanfeBands::valor() const {
    double size = printer_->Fonte.TamanhoFonteDemaisCampos;
    // Courier New is set one point smaller, so 10 becomes 9; the floor of 1 keeps a tiny setting
    // from giving a zero or negative size.
    if (printer_->Fonte.Nome == TNomeFonte::nfCourierNew)
        size -= 1;
    return fonte(std::max(1.0, size), printer_->Fonte.Negrito);
}

ReportFont DanfeBands::legenda() const {
    return fonte(5.5);
}

ReportFont DanfeBands::titulo() const {
    return fonte(7, true);
}

ReportFont DanfeBands::item() const {
    return fonte(printer_->Fonte.Nome == TNomeFonte::nfCourierNew ? 5.5 : 6.5);
}

ReportFont DanfeBands::informacoes() const {
    ReportFont f{printer_->Fonte.Nome == TNomeFonte::nfCourierNew ? QStringLiteral("Courier New")
                                                                  : QStringLiteral("Arial"),
                 double(printer_->Fonte.TamanhoFonteInformacoesComplementares)};
    return f;
}

const QColor& DanfeBands::cinza() {
    static const QColor grey(0xDD, 0xDD, 0xDD);
    return grey;
}

void DanfeBands::linha(ReportBand& band, double x1, double y1, double x2, double y2) {
    band.line(QPointF(Px(x1), Px(y1)), QPointF(Px(x2), Px(y2)), 0.2);
}

void DanfeBands::caixa(ReportBand& band, double x, double y, double w, double h,
                       const QColor& fill) {
    ReportElement& e = band.box(PxRect(x, y, w, h), 0.2);
    // The default colour is an invalid QColor, which leaves the box without a fill.
    if (fill.isValid())
        e.fill(fill);
}

ReportElement& DanfeBands::texto(ReportBand& band, const QString& text, double x, double y,
                                 double w, double h, const ReportFont& font, Qt::Alignment align) {
    return band.label(text, PxRect(x, y, w, h)).font(font).align(align);
}

void DanfeBands::celula(ReportBand& band, double x1, double x2, double top, double height,
                        const QString& caption, const QString& value, Qt::Alignment align) {
    // Three pixels are kept free on each side: a cell from 0 to 100 has 94 for its text.
    const double w = x2 - x1 - 6;
    texto(band, caption, x1 + 3, top + 1, w, 8, legenda());
    const ReportFont f = valor();
    // The line height turned from millimetres to pixels: 3.175 mm gives 12. The value's box is
    // that high and ends on the cell's bottom.
    const double h = TextMetrics::lineHeightMm(f) * 96 / 25.4;
    double vw = w;
    // Only left-aligned values give up the spare width: 94 with a folga of 10 leaves 84, and never
    // less than 1.
    if (align & Qt::AlignLeft)
        vw = std::max(1.0, vw - folga_);
    texto(band, value, x1 + 3, top + height - h, vw, h, f, align | Qt::AlignBottom);
}

void DanfeBands::linhaDeCaixa(ReportBand& band, double top, double height, double width,
                              std::initializer_list<double> dividers) {
    caixa(band, 0, top, width, height);
    for (const double x : dividers)
        linha(band, x, top, x, top + height);
}

double DanfeBands::espacoDosItens(const Report& report, int page) {
    ReportContext context;
    context.page = page;
    double used = 0;
    // A std::function, because the lambda calls itself for the children. A band that does not
    // print on this page returns before them, so its children are not counted either.
    const std::function<void(const ReportBand&)> add = [&](const ReportBand& band) {
        if (!band.printsFor(context))
            return;
        used += band.height();
        for (const ReportBand* child : band.children())
            add(*child);
    };
    // The title band counts on page 1 alone; the item rows themselves are left out, as they are
    // what the room is for.
    for (const ReportBand& band : report.bands())
        if (band.kind() == BandKind::PageHeader || band.kind() == BandKind::ColumnHeader ||
            band.kind() == BandKind::PageFooter || (page == 1 && band.kind() == BandKind::Title))
            add(band);
    const PageSetup& setup = report.page();
    const double content =
        setup.size().height() - setup.pageMargins().top() - setup.pageMargins().bottom();
    return (content - used) * 96 / 25.4;
}

QRectF DanfeBands::marcaDagua(double centro, double topo, double alturaTitulos, double espaco) {
    constexpr double kLargura = 327;
    constexpr double kAltura = 234;
    // Two pixels clear of what follows the items.
    const double altura = std::clamp(alturaTitulos + espaco - topo - 2, 0.0, kAltura);
    // The width follows the height to keep the shape. With titles of 10, a room of 119 and a topo
    // of 10, the height is 10 + 119 - 10 - 2 = 117, half of 234, and the width 163.5. With no room
    // left the height is clamped to 0 and the rectangle is empty.
    const double largura = kLargura * altura / kAltura;
    return PxRect(centro - largura / 2, topo, largura, altura);
}

} // namespace qv::nfe
