/*
 * Lays out the instalment booklet as a heading band, drawn once from the purchase data, and a
 * detail band bound to the coupon rows. The constructor first copies the coupons into the member
 * table that serves as row source, then calls coupon() twice to draw the same form side by side.
 * Positions are in millimetres, across the 190 that A4 leaves between its margins of 10.
 */
#include "receivables/CarneReport.h"
#include "books/ShopHeadingLayout.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "receivables/ReceivableEntry.h"

namespace qv {

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;

} // namespace

// The column names given to coupons_ and the values appended below must keep the same order, since
// coupon() refers to the columns by name. The report is handed the address of the member, so the
// rows live as long as the report does.
CarneReport::CarneReport(const ReceivablesPrintouts::Booklet& d)
    : Report(QStringLiteral("Carnê")),
      coupons_({QStringLiteral("nome"), QStringLiteral("cliente"), QStringLiteral("doc"),
                QStringLiteral("vencto"), QStringLiteral("liquido")}) {
    page() = PageSetup::a4().margins(10);
    defaultFont() = ReportFont::arial(9);
    for (const auto& c : d.coupons)
        coupons_.append({c.nome, c.cliente, c.doc, c.vencto, c.liquido});
    setRows(&coupons_);

    // Without a title the heading is still laid out, from a default sheet.
    const ReceivablesPrintouts::TitleSheet t = d.title.value_or(ReceivablesPrintouts::TitleSheet{});
    auto& head = title(74);
    const auto entry = [&head](const QString& caption, const QString& value, double y,
                               const char* name) {
        head.label(caption, {0, y, 32, 5}).bold();
        head.label(QStringLiteral(":"), {32, y, 3, 5}).bold();
        head.label(value, {36, y, 60, 5}).name(QLatin1String(name));
    };
    entry(QStringLiteral("Data da Compra"), TextOfDate(t.emissao), 2, "lbcompra");
    entry(QStringLiteral("Valor da Compra"), d.valor, 8, "lbvalor");
    entry(QStringLiteral("Vendedor"), t.vendedor, 14, "lbvendedor");

    head.label(QStringLiteral("Vencimento"), {120, 2, 30, 5}).bold().align(kCentre);
    head.label(QStringLiteral("Valor R$"), {155, 2, 30, 5}).bold().align(kRight);
    head.line({105, 7.5}, {190, 7.5});
    for (size_t i = 0; i < d.lines.size(); ++i) {
        // Rows start at 9 and are 5 apart, so the first takes 9 to 14 and the twelfth 64 to 69.
        // Twelve fit above the rule at 71 that closes the heading.
        const double y = 9 + 5 * static_cast<double>(i);
        const QString n = QString::number(i + 1);
        head.label(n + QStringLiteral("a."), {105, y, 12, 5}).name(QStringLiteral("qr") + n);
        head.label(TextOfDate(d.lines[i].vencto), {120, y, 30, 5})
            .align(kCentre)
            .name(QStringLiteral("qrvencto") + n);
        head.label(FormatMoney(d.lines[i].liquido), {155, y, 30, 5})
            .align(kRight)
            .name(QStringLiteral("qrparc") + n);
    }

    head.label(t.nome, {0, 44, 100, 5}).bold().name(QStringLiteral("qrnome"));
    head.label(t.endereco, {0, 49, 100, 5});
    head.label(t.bairro, {0, 54, 100, 5});
    // Empty parts are skipped so that the join leaves no stray gaps.
    QStringList place;
    for (const QString& part : {DisplayMask::cep().apply(t.cep), t.cidade, t.estado})
        if (!part.isEmpty())
            place << part;
    head.label(place.join(QStringLiteral("  ")), {0, 59, 100, 5});
    head.line({0, 71}, {190, 71}, 0.4);

    // Each half is 94 wide, so the second, at 96, ends at 190 with a gap of 2 between them. The
    // boxes end at 47, which leaves room for the cutting rule at 50 within the band's 52.
    auto& c = detail(52);
    coupon(c, 0, d.company);
    coupon(c, 96, d.company);
    // The rule the coupons are cut along.
    c.line({0, 50}, {190, 50});
}

// Every position is an offset from x, the left edge, so one layout serves both halves.
void CarneReport::coupon(ReportBand& b, double x, const CompanyHeading& company) {
    const double w = 94;
    b.box({x, 1, w, 46});
    // The shop's logo heads the coupon; without one, the shop's name does.
    b.box({x + 1, 2, 30, 11});
    // The fallback captures the name by value because the callback can run after the caller's
    // company data is gone.
    if (!ShopHeadingLayout::logo(b, company, {x + 1.5, 2.5, 29, 10}))
        b.memo([name = company.razaosocial](const ReportContext&) { return QVariant(name); },
               {x + 2, 3, 28, 9})
            .fontSize(6)
            .bold()
            .align(kCentre);
    b.label(QStringLiteral("NOME"), {x + 33, 2, 20, 4}).fontSize(6);
    // The name runs from x + 33 for 46, up to x + 79, where the client column starts. Clipping
    // keeps a long name out of it.
    b.field(QStringLiteral("nome"), {x + 33, 6, w - 48, 5}).bold().clip();
    b.field(QStringLiteral("cliente"), {x + w - 15, 6, 14, 5})
        .mask(DisplayMask::number(QStringLiteral("0000")))
        .align(kRight);
    b.line({x, 14}, {x + w, 14});
    // Three columns of about 31.33 each; the verticals at one and two thirds separate them in this
    // row and in the charges row below.
    const double third = w / 3;
    const char* heads[] = {"DOCUMENTO", "VENCIMENTO", "VALOR"};
    for (int i = 0; i < 3; ++i)
        b.label(QLatin1String(heads[i]), {x + 1 + third * i, 14.5, third - 2, 4}).fontSize(6);
    b.field(QStringLiteral("doc"), {x + 1, 18.5, third - 2, 5}).bold();
    b.field(QStringLiteral("vencto"), {x + 1 + third, 18.5, third - 2, 5})
        .mask(DisplayMask::date())
        .bold();
    b.field(QStringLiteral("liquido"), {x + 1 + 2 * third, 18.5, third - 2, 5})
        .mask(DisplayMask::money())
        .bold()
        .align(kRight);
    for (int i = 1; i < 3; ++i)
        b.line({x + third * i, 14}, {x + third * i, 24});
    b.line({x, 24}, {x + w, 24});
    // Left blank for the cashier.
    const char* charges[] = {"TX. PERMAN.", "DIAS ATR", "JUROS"};
    for (int i = 0; i < 3; ++i)
        b.label(QLatin1String(charges[i]), {x + 1 + third * i, 24.5, third - 2, 4}).fontSize(6);
    for (int i = 1; i < 3; ++i)
        b.line({x + third * i, 24}, {x + third * i, 31});
    b.line({x, 31}, {x + w, 31});
    b.label(QStringLiteral("PAGAMENTO"), {x + 1, 31.5, w / 2 - 2, 4}).fontSize(6);
    b.label(QStringLiteral("TOTAL"), {x + 1 + w / 2, 31.5, w / 2 - 2, 4}).fontSize(6);
    b.line({x + w / 2, 31}, {x + w / 2, 38});
    b.line({x, 38}, {x + w, 38});
    // The accented caption needs QStringLiteral; QLatin1String, used for the plain captions above,
    // would misread its UTF-8 bytes.
    b.label(QStringLiteral("AUTENTICAÇÃO"), {x + 1, 38.5, w - 2, 4}).fontSize(6);
}

} // namespace qv
