/*
 * Draws one trade bill on A4 as a heading band for the company and a detail band for the bill
 * itself. The texts are fixed while the constructor runs, either as labels or as copies held by
 * memo callbacks, and no row source is set. Positions are in millimetres across the 190 between
 * the margins, and each band counts its heights from its own top.
 */
#include "receivables/DuplicataReport.h"
#include "books/ShopHeadingLayout.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "receivables/ReceivableEntry.h"

namespace qv {

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;

// A framed box with a bold caption across its top and a rule under it.
void captionedBox(ReportBand& b, const QString& caption, const QRectF& r) {
    b.box(r);
    b.label(caption, {r.x(), r.y() + 1, r.width(), 5}).bold().align(kCentre);
    // The rule sits 7 below the top of the box, which is why the vertical dividers drawn by the
    // constructor start at 7.
    b.line({r.x(), r.y() + 7}, {r.right(), r.y() + 7});
}

} // namespace

DuplicataReport::DuplicataReport(const ReceivablesPrintouts::Duplicata& d)
    : Report(QStringLiteral("Faturas")) {
    page() = PageSetup::a4().margins(10);
    defaultFont() = ReportFont::arial(9);
    const CompanyHeading& c = d.company;
    const ReceivablesPrintouts::TitleSheet& t = d.title;

    auto& head = title(38);
    head.box({0, 0, 60, 30});
    head.label(QStringLiteral("DUPLICATA"), {0, 8, 60, 10}).fontSize(18).bold().align(kCentre);
    head.label(QStringLiteral("Venda Mercantil e/ou Prestação de Serviços"), {0, 19, 60, 5})
        .fontSize(7)
        .align(kCentre);
    // The shop's logo between the title box and the shop's block, which
    // takes its place when there is none.
    const double bx = ShopHeadingLayout::logo(head, c, {62, 0, 24, 30}) ? 88 : 65;
    // The block always ends at 190: it is 102 wide beside a logo, which ends at 86, and 125 wide
    // without one.
    const double bw = 190 - bx;
    head.label(c.razaosocial, {bx, 0, bw, 6}).fontSize(11).bold().name(QStringLiteral("qrrazao"));
    head.label(c.endereco, {bx, 6, bw, 4.5});
    // Joining only the filled parts avoids a leading or doubled dash: without a district the line
    // reads "Recife - PE".
    QStringList place;
    for (const QString& part : {c.bairro, c.cidade, c.uf})
        if (!part.isEmpty())
            place << part;
    QString placeLine = place.join(QStringLiteral(" - "));
    // The postcode is added after the join, so it follows two spaces and its own caption instead
    // of a dash, and the caption vanishes along with an empty code.
    if (!c.cep.isEmpty())
        placeLine += QStringLiteral("  CEP: ") + DisplayMask::cep().apply(c.cep);
    head.label(placeLine, {bx, 10.5, bw, 4.5});
    head.label(QStringLiteral("Fone: ") + c.fone1, {bx, 15, bw, 4.5});
    head.label(QStringLiteral("CNPJ: ") + DisplayMask::cnpj().apply(c.cnpj) +
                   QStringLiteral("   Insc. Est.: ") + c.ie,
               {bx, 19.5, bw, 4.5});
    head.label(QStringLiteral("Data da Emissão :"), {bx, 25.5, 30, 5}).bold();
    head.label(TextOfDate(t.emissao), {bx + 30, 25.5, 30, 5})
        .bold()
        .name(QStringLiteral("qremissao"));
    head.line({0, 34}, {190, 34}, 0.4);

    // With the heading's 38 this makes 196 of the 277 that the page has between its margins, so
    // the bill fits on one sheet.
    auto& b = detail(158);
    // First row: the invoice, the bill, the due date and the bank's box.
    captionedBox(b, QStringLiteral("FATURA"), {0, 0, 60, 24});
    b.line({30, 7}, {30, 24});
    b.label(QStringLiteral("Valor R$"), {1, 8, 28, 4}).fontSize(7);
    // The invoice amount is optional; when it is absent the cell stays blank instead of showing a
    // zero.
    b.label(d.fatura ? FormatMoney(*d.fatura) : QString(), {1, 15, 28, 6})
        .bold()
        .align(kRight)
        .name(QStringLiteral("qrvalor"));
    b.label(QStringLiteral("Número"), {31, 8, 28, 4}).fontSize(7);
    // The invoice number and the bill's order number are both the title's document.
    b.label(t.doc, {31, 15, 28, 6}).bold().align(kCentre);
    captionedBox(b, QStringLiteral("DUPLICATA"), {60, 0, 60, 24});
    b.line({90, 7}, {90, 24});
    b.label(QStringLiteral("Valor R$"), {61, 8, 28, 4}).fontSize(7);
    b.label(FormatMoney(t.liquido), {61, 15, 28, 6})
        .bold()
        .align(kRight)
        .name(QStringLiteral("qrliquido"));
    b.label(QStringLiteral("No. de Ordem"), {91, 8, 28, 4}).fontSize(7);
    b.label(t.doc, {91, 15, 28, 6}).bold().align(kCentre);
    // The four boxes of this row, 60, 60, 35 and 35 wide, add up to the full 190.
    captionedBox(b, QStringLiteral("VENCIMENTO"), {120, 0, 35, 24});
    b.label(TextOfDate(t.vencto), {120, 11, 35, 8})
        .fontSize(13)
        .bold()
        .align(kCentre)
        .name(QStringLiteral("qrvencto"));
    b.box({155, 0, 35, 24});
    b.memo(
         [](const ReportContext&) {
             return QVariant(QStringLiteral("Para uso da Instituição Financeira"));
         },
         {156, 1, 33, 10})
        .fontSize(7)
        .align(kCentre);

    // Left column: the drawer's signature, read bottom to top.
    b.box({0, 27, 12, 128});
    b.line({4, 35}, {4, 147});
    // The caption's area is as tall as the signature line, 112 from 35 to 147, so the turned text
    // is centred along it.
    b.label(QStringLiteral("Assinatura do Emitente"), {5, 35, 6, 112})
        .fontSize(7)
        .rotate(90)
        .align(kCentre);

    // Terms, left blank for handwriting.
    const double x = 15, w = 175;
    // From here on the blocks start at 15, clear of the signature column that ends at 12, and with
    // a width of 175 they reach 190.
    b.box({x, 27, w, 22});
    b.label(QStringLiteral("Desc. de"), {x + 2, 29, 15, 5});
    // The writing lines lie 4 below the top of their captions, here 33 against 29, so that
    // handwriting lines up with the printed words.
    b.line({x + 17, 33}, {x + 37, 33});
    b.label(QStringLiteral("% s/R$"), {x + 39, 29, 12, 5});
    b.line({x + 51, 33}, {x + 86, 33});
    b.label(QStringLiteral("P/Pgto. até"), {x + 89, 29, 20, 5});
    b.line({x + 109, 33}, {x + 140, 33});
    b.label(QStringLiteral("Condições Especiais"), {x + 2, 37, 40, 5});
    b.line({x + 40, 41}, {x + w - 3, 41});
    b.line({x + 2, 47}, {x + w - 3, 47});

    // The drawee.
    b.box({x, 52, w, 46});
    // The value starts where the caption's width ends, so cw must be wide enough for the caption.
    // The label comes back by reference, so the optional name is set on the item in the band and
    // not on a copy.
    const auto entry = [&b](const QString& caption, const QString& value, double cx, double y,
                            double cw, double vw, const char* name = nullptr) {
        b.label(caption, {cx, y, cw, 5}).bold();
        auto& e = b.label(value, {cx + cw, y, vw, 5});
        if (name)
            e.name(QLatin1String(name));
    };
    entry(QStringLiteral("Nome do Sacado:"), t.nome, x + 2, 54, 30, 140, "qrnome");
    // The empty value leaves this caption with a blank space beside it.
    entry(QStringLiteral("Ref. N. Fiscal No."), QString(), x + 2, 60, 30, 60);
    // Trimming removes the two joining spaces when either the address or the district is empty.
    entry(QStringLiteral("Endereço:"), (t.endereco + QStringLiteral("  ") + t.bairro).trimmed(),
          x + 2, 66, 18, 150);
    entry(QStringLiteral("Munícipio:"), t.cidade, x + 2, 72, 18, 80);
    entry(QStringLiteral("Estado:"), t.estado, x + 110, 72, 14, 40);
    // The place of payment is the drawee's own city, the same value as the entry above.
    entry(QStringLiteral("Praça de Pagamento:"), t.cidade, x + 2, 78, 35, 65);
    entry(QStringLiteral("CEP:"), DisplayMask::cep().apply(t.cep), x + 110, 78, 10, 50);
    entry(QStringLiteral("Fone:"), DisplayMask::phone().apply(t.fone1), x + 2, 84, 12, 60);
    // A company's CNPJ has 14 digits and a person's CPF 11, so the mask has to follow the kind of
    // client.
    entry(QStringLiteral("C.N.P.J. (MF)/CPF:"),
          (t.legalEntity ? DisplayMask::cnpj() : DisplayMask::cpf()).apply(t.documento), x + 2, 90,
          33, 55, "qrcnpjI");
    entry(QStringLiteral("Insc. Estadual/RG:"), t.registro, x + 95, 90, 32, 45, "qrieI");

    // The amount in words.
    b.box({x, 101, w, 16});
    // The caption cell takes the left 28 of the box. The words start at 30 and are 143 wide, which
    // stops them 2 short of the right edge.
    b.box({x, 101, 28, 16});
    b.memo([](const ReportContext&) { return QVariant(QStringLiteral("Valor por Extenso")); },
           {x + 1, 104, 26, 10})
        .bold()
        .align(kCentre);
    // The text is copied into the callback because d is only a reference to the caller's data,
    // which may be gone when the callback runs. The acceptance text below is held the same way.
    b.memo([text = d.extenso](const ReportContext&) { return QVariant(text); },
           {x + 30, 103, w - 32, 12})
        .name(QStringLiteral("QRMemo1"));

    // Acceptance and signatures.
    b.memo([text = d.aceite](const ReportContext&) { return QVariant(text); },
           {x + 2, 121, w - 4, 12})
        .name(QStringLiteral("qrrodape"));
    // The date and signature blanks stand at 142 and their captions at 148, ending at 153, within
    // the band's 158.
    b.label(QStringLiteral("Em: _____ / _____ / _________"), {x + 2, 142, 70, 5});
    b.label(QStringLiteral("Data do Aceite"), {x + 2, 148, 55, 5}).align(kCentre);
    b.label(QStringLiteral("___________________________________"), {x + 90, 142, 80, 5})
        .align(kCentre);
    b.label(QStringLiteral("Assinatura do Sacado"), {x + 90, 148, 80, 5}).align(kCentre);
}

} // namespace qv
