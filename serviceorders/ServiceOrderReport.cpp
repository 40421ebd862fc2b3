/*
 * Builds the roll print of a service order, shaped by print_.kind: the constructor fills the item
 * rows, then defines the header, the item columns and the closing summary. The laboratory's copy
 * leaves out the prices and ends in laboratorySummary with the lens measures; the other kinds end
 * in serviceSummary with the amounts and signatures. The drawing methods go down the paper with a
 * running y, which header and signatures take by reference and leave below what they drew. Band
 * heights are fixed before the drawing, so a line added to a band must still fit its height.
 */
#include "serviceorders/ServiceOrderReport.h"
#include "books/ShopHeadingLayout.h"
#include "platform/locale/NumberFormat.h"

namespace qv {
namespace {

constexpr double kWidth = 73; // 80 mm less the margins

QString dateText(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

ServiceOrderReport::ServiceOrderReport(const ServiceOrderPrint& print)
    : Report(QStringLiteral("Visualizar Impressão")), print_(print),
      rows_({QStringLiteral("nome"), QStringLiteral("unit"), QStringLiteral("qtd"),
             QStringLiteral("total")}) {
    page() = PageSetup::roll(80).margins(5, 5, 5, 2);
    defaultFont() = ReportFont::arial(8);
    // Amounts go in already formatted, so the fields below carry no mask. The price columns are
    // filled for the laboratory's copy too, which simply places no field for them.
    for (const OrderItem& i : print_.items)
        rows_.append({i.nome, FormatMoney(i.unit), FloatToStr(i.qtd), FormatMoney(i.total)});
    setRows(&rows_);

    // A kind that is neither of these is the client's copy: priced like the service order, but
    // without the product note and the deposit's amount.
    const bool laboratory = print_.kind == ServiceOrderPrint::Kind::OpticsLaboratory;
    const bool service = print_.kind == ServiceOrderPrint::Kind::ServiceOrder;
    double y = 0;
    header(y, !laboratory, service);

    auto& heads = columnHeader(6);
    auto& row = detail(5);
    heads.label(service ? QStringLiteral("Serviço") : QStringLiteral("Item"), {0, 0, 38, 5}).bold();
    row.field(QStringLiteral("nome"), {0, 0, 38, 5});
    // Both layouts end at kWidth: 58 + 15 for the lone quantity, 59 + 14 for the total. Titles and
    // fields repeat the same positions and must be moved together.
    if (laboratory) {
        heads.label(QStringLiteral("Qtd"), {58, 0, 15, 5}).bold().align(Qt::AlignRight);
        row.field(QStringLiteral("qtd"), {58, 0, 15, 5}).align(Qt::AlignRight);
    } else {
        heads.label(QStringLiteral("Unit."), {38, 0, 13, 5}).bold().align(Qt::AlignRight);
        heads.label(QStringLiteral("Qtd"), {51, 0, 8, 5}).bold().align(Qt::AlignRight);
        heads.label(QStringLiteral("Total"), {59, 0, 14, 5}).bold().align(Qt::AlignRight);
        row.field(QStringLiteral("unit"), {38, 0, 13, 5}).align(Qt::AlignRight);
        row.field(QStringLiteral("qtd"), {51, 0, 8, 5}).align(Qt::AlignRight);
        row.field(QStringLiteral("total"), {59, 0, 14, 5}).align(Qt::AlignRight);
    }
    heads.line({0, 5.5}, {kWidth, 5.5});
    if (laboratory)
        laboratorySummary();
    else
        serviceSummary();
}

void ServiceOrderReport::header(double& y, bool withPhone, bool withNote) {
    // Below the logo the lines take 51 with phone and note, 36 with the phone alone and 31 with
    // neither, which fits the 62 and 50 given here.
    auto& head = pageHeader((withNote ? 62 : 50) + ShopHeadingLayout::rollLogoHeight);
    ShopHeadingLayout::logo(head, print_.shop,
                            {0, 0, kWidth, ShopHeadingLayout::rollLogoHeight - 0.5});
    y += ShopHeadingLayout::rollLogoHeight;
    // Draws at the current y, held by reference, and does not advance it, so two pairs can share a
    // line. The caption takes the first 16 of the width w.
    const auto pair = [&](const QString& caption, const QString& value, double x, double w) {
        head.label(caption, {x, y, 16, 4.5}).bold();
        head.label(value, {x + 16, y, w - 16, 4.5});
    };
    pair(QStringLiteral("Cliente"), print_.client.nome, 0, kWidth);
    y += 5;
    // The flag drops the whole line, CPF as well as phone, and what follows moves up by 5.
    if (withPhone) {
        pair(QStringLiteral("CPF"), print_.client.cpf, 0, 36);
        pair(QStringLiteral("Fone:"), print_.client.fone1, 36, 37);
        y += 5;
    }
    head.label(QStringLiteral("O.S. Nº:"), {0, y, 16, 4.5}).bold();
    // Padded to four digits: order 37 prints as 0037.
    head.label(FormatFloat(QStringLiteral("0000"), print_.order.pedido), {16, y, 20, 4.5})
        .name(QStringLiteral("numero"));
    y += 5;
    pair(QStringLiteral("Data:"), dateText(print_.order.data), 0, 36);
    pair(QStringLiteral("Hora:"), print_.order.hora, 36, 37);
    y += 5;
    head.label(print_.shop.endereco, {0, y, kWidth, 4.5});
    y += 5;
    pair(QStringLiteral("CNPJ:"), print_.shop.cnpj, 0, kWidth);
    y += 5;
    if (withNote) {
        head.label(QStringLiteral("Análise do Produto"), {0, y, kWidth, 4.5}).bold();
        y += 5;
        // The text is copied into the lambda, which therefore does not reach back into print_ when
        // the memo is evaluated.
        head.memo([t = print_.order.obs](const ReportContext&) { return QVariant(t); },
                  {0, y, kWidth, 9});
        y += 10;
    }
    pair(QStringLiteral("Previsão:"), dateText(print_.order.datap), 0, 36);
    pair(QStringLiteral("Hora:"), print_.order.horap, 36, 37);
    y += 6;
}

// Leaves blank paper to sign on above each rule, 10 before the first and 14 between the two, and
// moves y down by 30 in all.
void ServiceOrderReport::signatures(ReportBand& band, double& y) {
    y += 10;
    band.line({0, y}, {kWidth, y});
    band.label(QStringLiteral("FUNCIONÁRIO"), {0, y + 0.5, kWidth, 4.5}).align(Qt::AlignHCenter);
    y += 14;
    band.line({0, y}, {kWidth, y});
    band.label(QStringLiteral("CLIENTE"), {0, y + 0.5, kWidth, 4.5}).align(Qt::AlignHCenter);
    y += 6;
}

void ServiceOrderReport::serviceSummary() {
    const bool service = print_.kind == ServiceOrderPrint::Kind::ServiceOrder;
    // Amounts and signatures bring y to 41. The client's copy adds one line and ends at 45.5,
    // within 50; the service order's notes reach 75, within 90.
    auto& sum = summary(service ? 90 : 50);
    double y = 1;
    sum.line({0, 0.5}, {kWidth, 0.5});
    sum.label(QStringLiteral("Total R$"), {30, y, 20, 4.5}).bold();
    sum.label(print_.totalText, {50, y, 23, 4.5})
        .align(Qt::AlignRight)
        .name(QStringLiteral("total"));
    y += 5;
    sum.label(QStringLiteral("Sinal R$"), {30, y, 20, 4.5}).bold();
    // The caption prints on both kinds, but the client's copy leaves its amount blank.
    sum.label(service ? print_.depositText : QString(), {50, y, 23, 4.5})
        .align(Qt::AlignRight)
        .name(QStringLiteral("sinal"));
    y += 5;
    signatures(sum, y);
    if (!service) {
        sum.label(QStringLiteral("Via Cliente"), {0, y, kWidth, 4.5}).bold();
        return;
    }
    sum.label(QStringLiteral("OBSERVAÇÕES:"), {0, y, kWidth, 4.5}).bold();
    y += 5;
    sum.memo(
        [](const ReportContext&) {
            return QVariant(QStringLiteral("1. Conforme o art. 18, §1º da lei 8078/90 (CDC), o "
                                           "prazo para sanar vício no produto é de no máximo 30 "
                                           "dias. "));
        },
        {0, y, kWidth, 12});
    y += 13;
    sum.memo(
        [](const ReportContext&) {
            return QVariant(QStringLiteral(
                "2. Os produtos constantes neste documento estarão disponíveis para retirada no "
                "prazo de até 120 dias da sua data de emissão. Após este prazo eles serão doados "
                "ou inutilizados."));
        },
        {0, y, kWidth, 16});
}

void ServiceOrderReport::laboratorySummary() {
    // The drawing ends at 82.5, within this height.
    auto& sum = summary(110);
    const auto text = [&](const QString& column) { return print_.fieldTexts.value(column); };
    double y = 1;
    sum.line({0, 0.5}, {kWidth, 0.5});
    // The line keeps its 5 of height even without an option, so the measures below stay in place.
    if (!print_.frameOption.isEmpty())
        sum.label(QStringLiteral("Opção Armação: ") + print_.frameOption, {0, y, kWidth, 4.5})
            .name(QStringLiteral("opcao"));
    y += 5;
    const char* measures[][2] = {
        {"Ponte", "armacaoP"}, {"ED", "armacaoE"}, {"A", "armacaoA"}, {"B", "armacaoB"}};
    for (int i = 0; i < 4; ++i) {
        // Four caption and value pairs share one line: 4 times 18.25 is 73, the full width.
        const double x = i * 18.25;
        sum.label(QLatin1String(measures[i][0]), {x, y, 9, 4.5}).bold();
        sum.label(text(QLatin1String(measures[i][1])), {x + 9, y, 9, 4.5});
    }
    y += 6;
    const char* options[][2] = {{"Resina", "Resina"},        {"Poli", "Poli"},
                                {"Trivex", "Trivex"},        {"Anti-Reflexo", "AntiReflexo"},
                                {"Anti-Risco", "AntiRisco"}, {"Filtro Azul", "FiltroAzul"},
                                {"Fotoc.", "Fotoc"}};
    // Options go in two columns, even indexes at 0 and odd ones at 36.5. y moves on after an odd
    // index, and after 6, which stands alone on the fourth line.
    for (int i = 0; i < 7; ++i) {
        const bool on = print_.lensOptions.contains(QLatin1String(options[i][1]));
        sum.label((on ? QStringLiteral("( X ) ") : QStringLiteral("(   ) ")) +
                      QLatin1String(options[i][0]),
                  {(i % 2) * 36.5, y, 36, 4.5});
        if (i % 2 == 1 || i == 6)
            y += 5;
    }
    y += 1;
    // Some of these titles have accents, so they are read as UTF-8 rather than Latin-1. Their
    // order must match measureColumns, as one index picks both the title and the value under it.
    const char* heads[] = {"Esférico", "Cilíndrico", "Eixo", "DNP", "C.O."};
    const char* measureColumns[] = {"Esferico", "Cilindrico", "Eixo", "DNP", "CO"};
    for (const auto& [title, distance] : {std::pair{"Longe", 'L'}, std::pair{"PERTO", 'P'}}) {
        sum.label(QLatin1String(title), {0, y, kWidth, 4.5}).bold();
        y += 5;
        // The five columns start past the eye's label and fill the width: 10 + 5 times 12.6 is 73.
        for (int c = 0; c < 5; ++c)
            sum.label(QString::fromUtf8(heads[c]), {10 + c * 12.6, y, 12.6, 4.5}).fontSize(7);
        y += 4.5;
        for (const auto& [eye, label] : {std::pair{"OD", "O.D."}, std::pair{"OE", "O.E."}}) {
            sum.label(QLatin1String(label), {0, y, 10, 4.5}).bold();
            // The key is joined from distance, eye and measure: 'L', "OD" and "Esferico" look up
            // "LODEsferico", and the last cell of the near block looks up "POECO".
            for (int c = 0; c < 5; ++c)
                sum.label(text(QLatin1Char(distance) + QLatin1String(eye) +
                               QLatin1String(measureColumns[c])),
                          {10 + c * 12.6, y, 12.6, 4.5});
            y += 4.5;
        }
        y += 1;
    }
    sum.label(QStringLiteral("Adição:"), {0, y, 16, 4.5}).bold();
    sum.label(text(QStringLiteral("adicao")), {16, y, 20, 4.5});
    y += 6;
    sum.label(QStringLiteral("Via Laboratório"), {0, y, kWidth, 4.5}).bold();
}

} // namespace qv
