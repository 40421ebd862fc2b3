/*
 * Lays out the whole slip once, in the constructor, as a single detail band that is printed for
 * each title row. Fixed texts and company data become labels at that time, while fields and
 * expressions read the current row when it is printed. Positions are pixels from the band's top
 * left corner, converted to millimetres by at() and mm(). Small lambdas place repeated caption and
 * value pairs, and some of them move a running vertical position, so the order of their calls is
 * the order on paper.
 */
#include "receivables/TFrmBoletoBancario.h"
#include "books/ShopHeadingLayout.h"

#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"

namespace qv {
namespace {

// The slip is laid out in pixels at 96 per inch.
double mm(double px) {
    // 96 pixels make 25.4 mm, so the 694 pixel width of the slip comes to about 183.6 mm. Sizes
    // given to the report without at() need this conversion too, as the line ends and the band
    // height do.
    return px * 25.4 / 96.0;
}
QRectF at(double x, double y, double w, double h) {
    return {mm(x), mm(y), mm(w), mm(h)};
}
QVariant text(const QString& s) {
    return QVariant(s);
}
QString column(const ReportContext& c, const char* name) {
    return c.value(QString::fromLatin1(name)).toString();
}

// "- CPF: " or "- CNPJ(MF): " and the payer's grouped digits.
QString payerDocument(const ReportContext& c) {
    // Only "F" selects the CPF; every other type, an empty one included, prints the CNPJ. The
    // column is called tipo_1 because openPrintRows() gives C.tipo that alias.
    if (column(c, "tipo_1") != QLatin1String("F"))
        return QStringLiteral("- CNPJ(MF): ") +
               DisplayMask::cnpj().apply(c.value(QStringLiteral("cnpj")));
    return QStringLiteral("- CPF: ") + DisplayMask::cpf().apply(c.value(QStringLiteral("cpf")));
}

} // namespace

// The percentages are copied into the instruction text, so they stay as given here for every page.
// The printer choice affects nothing but the barcode's top: 1031 pixels for laser and 1007 for ink
// jet, a difference of 24 pixels or 6.35 mm.
TFrmBoletoBancario::TFrmBoletoBancario(Query& rows, const CompanyHeading& company, double multa,
                                       double juros, Printer printer)
    : Report(QStringLiteral("Cobrança Bancária")) {
    page() = PageSetup::a4().margins(5, 15, 5, 9);
    setRows(rows);
    defaultFont() = ReportFont::arial(8);
    // One band holds both parts of the slip, about 278.9 mm high. Every vertical position below
    // counts from its top, so moving a block means moving its boxes, lines and texts together.
    auto& b = detail(mm(1054));
    const auto money = DisplayMask::money();
    // These pictures supply the separators. They have room for 14 digits in the bank title number,
    // 13 in the agency and account, and 47 in the typeable line, and must follow the lengths that
    // BradescoSlip produces.
    const auto nosso = DisplayMask::edit(QStringLiteral("99/99999999999-9"));
    const auto agcc = DisplayMask::edit(QStringLiteral("9999-9/9999999-9"));
    const auto linha =
        DisplayMask::edit(QStringLiteral("99999.99999 99999.999999 99999.999999 9 99999999999999"));

    // Top box with the company and the amount due.
    b.box(at(0, 0, 694, 149));
    ShopHeadingLayout::logo(b, company, at(8, 2, 92, 65));
    b.label(company.razaosocial, at(107, 4, 420, 18)).bold().fontSize(11);
    b.label(company.endereco, at(107, 24, 420, 18));
    b.label(QStringLiteral("CNPJ:") + DisplayMask::cnpj().apply(company.cnpj),
            at(107, 44, 190, 18));
    b.label(QStringLiteral("IE:") + company.ie, at(299, 44, 190, 18));
    b.label(QStringLiteral("Valor:"), at(539, 85, 50, 18)).bold();
    b.field(QStringLiteral("liquido"), at(592, 83, 96, 18))
        .mask(DisplayMask::number(QStringLiteral("R$ ") + MoneyPicture()))
        .align(Qt::AlignRight | Qt::AlignTop)
        .bold();
    b.label(QStringLiteral("Data de Vencto:"), at(463, 117, 120, 18)).bold();
    b.field(QStringLiteral("vencto"), at(592, 117, 96, 18))
        .mask(DisplayMask::date())
        .align(Qt::AlignRight | Qt::AlignTop);
    b.label(QStringLiteral("Linha Digitada:"), at(8, 152, 92, 16)).bold();
    // The typeable line is printed again in the compensation part from the same column and with
    // the same picture, so the two copies cannot differ.
    b.field(QStringLiteral("LinhaDigitada"), at(101, 152, 500, 16)).mask(linha);
    b.line({0, mm(171)}, {mm(694), mm(171)});

    // Payer's part: the slip's data at the left, the payer at the right.
    b.box(at(0, 192, 373, 161));
    // Running top of the left column, shared by reference with leftRow. Rows are 16 pixels apart:
    // the first is at 200, and the last of the eight leftRow calls lands at 328, inside the box
    // that ends at 353.
    double y = 200;
    const auto leftRow = [&](const QString& label, ReportBand::ValueFn value) {
        b.label(label, at(8, y, 104, 14));
        b.expression(std::move(value), at(112, y, 258, 14));
        y += 16;
    };
    // Placed by hand because the company name needs more width than leftRow gives: it starts at 56
    // and is 314 wide, against 112 and 258. The step of y afterwards keeps the next row from
    // printing over it.
    b.label(QStringLiteral("Cedente:"), at(8, y, 48, 14));
    b.label(company.razaosocial, at(56, y, 314, 14));
    y += 16;
    // Makes a function that reads one column of the current row and applies a mask. The name and
    // mask are captured by value because the function runs during printing, after this constructor
    // has returned. The name is kept as a bare pointer, so pass string literals only.
    const auto col = [](const char* name, DisplayMask mask = {}) {
        return [name, mask](const ReportContext& c) {
            return text(mask.apply(c.value(QString::fromLatin1(name))));
        };
    };
    // Also keeps just the pointer, so its argument must be a literal that outlives the report.
    // Decoding as UTF-8 preserves the accents.
    const auto fixed = [](const char* s) {
        return [s](const ReportContext&) { return text(QString::fromUtf8(s)); };
    };
    leftRow(QStringLiteral("Ag./Cod. Cedente:"), col("AgenciaCC", agcc));
    leftRow(QStringLiteral("Data do Documento:"), col("emissao", DisplayMask::date()));
    leftRow(QStringLiteral("Nosso Número:"), col("N_Numero", nosso));
    leftRow(QStringLiteral("Nº do Documento:"), col("doc"));
    // The fixed document kind, the acceptance mark and the currency appear again in the
    // compensation part; change both places together.
    leftRow(QStringLiteral("Espécie Doc:"), fixed("OU"));
    leftRow(QStringLiteral("Carteira:"), col("carteira"));
    leftRow(QStringLiteral("Aceite:"), fixed("N"));
    leftRow(QStringLiteral("Espécie:"), fixed("R$"));

    b.box(at(384, 192, 310, 161));
    b.label(QStringLiteral("Sacado:"), at(386, 200, 56, 14));
    // The name is a memo with 30 pixels of height, room for a second line before the address at
    // 232. The address itself is a single line, cut at its width.
    b.memoField(QStringLiteral("nome"), at(442, 200, 250, 30));
    b.label(QStringLiteral("Endereço:"), at(386, 232, 56, 14));
    b.field(QStringLiteral("endereco"), at(442, 232, 250, 14)).clip();
    b.label(QStringLiteral("Bairro:"), at(386, 264, 56, 14));
    b.field(QStringLiteral("bairro"), at(442, 264, 250, 14));
    b.label(QStringLiteral("Cidade:"), at(386, 280, 56, 14));
    b.field(QStringLiteral("cidade"), at(442, 280, 250, 14));
    b.label(QStringLiteral("Cep:"), at(386, 296, 56, 14));
    b.field(QStringLiteral("cep"), at(442, 296, 250, 14)).mask(DisplayMask::cep());

    // Instructions.
    const auto charges = [multa, juros](const ReportContext& c) {
        // Worked from the row's net value: 300.00 with a fine of 2 and interest of 3 prints 6,00
        // of fine and 300 * 3 / 100 / 30 = 0,30 a day. These are the formulas of
        // SlipIssue::issue(), but the percentages come from the constructor's caller and not from
        // the stored CalMulta and CalJuros. A caller passing other rates would print amounts that
        // differ from the stored ones.
        const double net = c.value(QStringLiteral("liquido")).toDouble();
        return text(QStringLiteral("1. Após o venc. cobrar R$ ") +
                    FormatMoney(multa * net / 100.0) + QStringLiteral(" de Multa, R$ ") +
                    FormatMoney(juros * net / 100.0 / 30.0) + QStringLiteral(" de Juros ao Dia"));
    };
    b.box(at(0, 365, 374, 236));
    b.box(at(384, 365, 310, 236));
    b.label(QStringLiteral("Instruções de responsabilidade do cedente"), at(8, 372, 360, 14))
        .bold();
    b.label(QStringLiteral("Atenção Sr. Caixa:"), at(8, 410, 360, 14));
    b.expression(charges, at(8, 432, 364, 14)).name(QStringLiteral("lbtotalmulta"));
    // The five days before protest are plain text here, in the message to the customer and in the
    // compensation part, so a change of term has to be made in all three.
    b.label(QStringLiteral("2 Título sujeito a protesto após 05 dias de vencido"),
            at(8, 480, 364, 14))
        .name(QStringLiteral("qrinstr1"));
    b.label(QStringLiteral("Senhor Cliente,"), at(388, 370, 300, 14));
    b.memo(fixed("Pagando no vencimento você evita acréscimos legais desnecessários e os "
                 "inconvenientes decorrentes do protesto do título, após 05 dias de vencido."),
           at(388, 385, 305, 60))
        .align(Qt::AlignJustify | Qt::AlignTop)
        .name(QStringLiteral("QRECC_Memo1"));

    // Strip under the instructions.
    b.box(at(0, 607, 694, 54));
    // The two uprights cut the strip into three cells: due date, title value and the space for the
    // cashier's authentication.
    b.line({mm(185), mm(607)}, {mm(185), mm(661)});
    b.line({mm(376), mm(607)}, {mm(376), mm(661)});
    b.label(QStringLiteral("Vencimento"), at(4, 610, 170, 14));
    b.field(QStringLiteral("vencto"), at(4, 630, 170, 16)).mask(DisplayMask::date()).bold();
    b.label(QStringLiteral("Valor do Título"), at(189, 610, 180, 14));
    b.field(QStringLiteral("liquido"), at(189, 630, 180, 16)).mask(money).bold();
    b.label(QStringLiteral("Autenticação Mecânica"), at(380, 610, 300, 14));

    // Compensation part.
    b.label(QStringLiteral("Bradesco | 237-2 |"), at(0, 679, 230, 24))
        .font(ReportFont::arial(12))
        .bold()
        .name(QStringLiteral("qrbanco"));
    b.field(QStringLiteral("LinhaDigitada"), at(240, 684, 454, 20))
        .mask(linha)
        .fontSize(12)
        .bold()
        .name(QStringLiteral("qrlinha"));
    b.line({0, mm(706)}, {mm(694), mm(706)}, 0.5);
    b.line({0, mm(987)}, {mm(694), mm(987)}, 0.5);
    // Divides the compensation part: the payment details stay left of pixel 506 and the column of
    // dates and amounts stands to its right.
    b.line({mm(506), mm(706)}, {mm(506), mm(923)}, 0.5);
    const double rx = 514;
    // Running top of the right column, advanced 28 pixels by each call of right. The eight calls
    // put their captions at 708, 736 and so on to 904, so removing or inserting one shifts all
    // those after it.
    double ry = 708;
    const auto right = [&](const QString& label, ReportBand::ValueFn value, bool alignRight) {
        b.label(label, at(rx, ry, 180, 12)).fontSize(6);
        // The returned reference is used at once to align the value; the rule drawn below closes
        // the cell.
        auto& e = b.expression(std::move(value), at(rx, ry + 12, 178, 14));
        if (alignRight)
            e.align(Qt::AlignRight | Qt::AlignTop);
        b.line({mm(506), mm(ry + 27)}, {mm(694), mm(ry + 27)});
        ry += 28;
    };
    right(QStringLiteral("Vencimento"), col("vencto", DisplayMask::date()), true);
    right(QStringLiteral("Agência/Cod. Beneficiário"), col("AgenciaCC", agcc), true);
    right(QStringLiteral("Nosso Número"), col("N_Numero", nosso), true);
    right(QStringLiteral("(=) Valor do Documento"), col("liquido", money), true);
    right(QStringLiteral("(-) Desconto"), fixed(""), true);
    right(QStringLiteral("(-) Outras Deduções/Abatimento"), fixed(""), true);
    right(QStringLiteral("(+) Mora/Multa/Juros"), fixed(""), true);
    right(QStringLiteral("(=) Valor Cobrado"), fixed(""), true);

    b.label(QStringLiteral("Local de Pagamento"), at(0, 708, 200, 12)).fontSize(6);
    b.label(QStringLiteral("PÁGAVEL PREFERENCIALMENTE EM QUALQUER AGÊNCIA BRADESCO"),
            at(0, 720, 500, 14))
        .name(QStringLiteral("qrlocal"));
    b.label(QStringLiteral("Beneficiário"), at(0, 736, 200, 12)).fontSize(6);
    // Name, address and CNPJ are joined in one line, and clipping stops a long address from
    // running across the divider at 506.
    b.label(company.razaosocial + QStringLiteral(" - ") + company.endereco + QStringLiteral(" - ") +
                DisplayMask::cnpj().apply(company.cnpj),
            at(0, 748, 500, 14))
        .clip();
    // First row of cells, with captions at 764 and values 12 pixels lower. Each x is the previous
    // x plus its width: 0, 100, 210, 270 and 320, the last ending at 500, short of the divider.
    const auto cell = [&](double x, double w, const QString& label, ReportBand::ValueFn v) {
        b.label(label, at(x, 764, w, 12)).fontSize(6);
        b.expression(std::move(v), at(x, 776, w, 14));
    };
    cell(0, 100, QStringLiteral("Data do Documento"), col("emissao", DisplayMask::date()));
    cell(100, 110, QStringLiteral("Nº do Documento"), col("doc"));
    cell(210, 60, QStringLiteral("Espécie"), fixed("OU"));
    cell(270, 50, QStringLiteral("Aceite"), fixed("N"));
    // The processing date is today's date at the time the row is printed, not the day of issue, so
    // a slip printed again later shows the later date.
    cell(320, 180, QStringLiteral("Data de Processamento"),
         [](const ReportContext&) { return QVariant(Clock::today().toString("dd/MM/yyyy")); });
    // Second row, 28 pixels under the first and filling the same 500 pixels with other widths.
    const auto cell2 = [&](double x, double w, const QString& label, ReportBand::ValueFn v) {
        b.label(label, at(x, 792, w, 12)).fontSize(6);
        b.expression(std::move(v), at(x, 804, w, 14));
    };
    cell2(0, 100, QStringLiteral("Uso do Banco"), fixed(""));
    cell2(100, 110, QStringLiteral("Carteira"), col("carteira"));
    cell2(210, 60, QStringLiteral("Moeda"), fixed("R$"));
    cell2(270, 110, QStringLiteral("Quantidade"), fixed(""));
    cell2(380, 120, QStringLiteral("Valor"), fixed("X"));
    b.label(QStringLiteral("Instruções de responsabilidade do cedente"), at(0, 812, 500, 12))
        .fontSize(6);
    // The same function as in the payer's part, so both parts announce equal amounts for a title.
    b.expression(charges, at(0, 825, 500, 14)).name(QStringLiteral("lbtotalmultaI"));
    b.label(QStringLiteral("2. Título sujeito a protesto após 05 dias de vencido"),
            at(0, 841, 500, 14))
        .name(QStringLiteral("qrinstr2"));
    b.line({0, mm(922)}, {mm(694), mm(922)});
    b.label(QStringLiteral("Pagador:"), at(20, 925, 50, 14));
    b.field(QStringLiteral("nome"), at(72, 925, 430, 14)).clip();
    b.field(QStringLiteral("endereco"), at(72, 940, 318, 14)).clip();
    b.field(QStringLiteral("bairro"), at(392, 942, 118, 14)).clip();
    b.label(QStringLiteral("CEP:"), at(72, 955, 27, 14));
    b.field(QStringLiteral("cep"), at(99, 955, 84, 14)).mask(DisplayMask::cep());
    // City and state are joined with a hyphen in one expression, so the state follows directly
    // whatever the city's length.
    b.expression(
        [](const ReportContext& c) {
            return text(column(c, "cidade") + QLatin1Char('-') + column(c, "estado"));
        },
        at(184, 955, 320, 14));
    // The caption is part of the value here, because whether it reads CPF or CNPJ depends on the
    // payer of each row.
    b.expression([](const ReportContext& c) { return text(payerDocument(c)); },
                 at(72, 970, 430, 14))
        .name(QStringLiteral("cpf"));
    b.label(QStringLiteral("Sacador/Avalista - "), at(0, 970, 70, 14)).fontSize(6);
    b.label(QStringLiteral("Pgto. Cheque:"), at(512, 925, 180, 12)).fontSize(6);
    b.label(QStringLiteral("Quitação Válida Após"), at(512, 940, 180, 12)).fontSize(6);
    b.label(QStringLiteral("Compensação do cheque"), at(512, 955, 180, 12)).fontSize(6);
    b.label(QStringLiteral("Autenticação mecânica"), at(472, 989, 110, 12)).fontSize(6);
    b.label(QStringLiteral("Ficha de Compensação"), at(568, 998, 126, 14)).bold();

    // Interleaved 2 of 5 with no added check digit, narrow bars 1 pixel and
    // wide bars 3, 50 pixels high.
    b.barcode(
         BarcodeType::Interleaved2of5,
         [](const ReportContext& c) { return c.value(QStringLiteral("Codbarra")); },
         at(8, barcodeTop(printer), 417, 50))
        .name(QStringLiteral("QRImage3"));
}

} // namespace qv
