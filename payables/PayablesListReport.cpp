/*
 * Lays out the printed payables lists, for titles by face value and for paid ones, as the bands of
 * a Report over a query handed in by the caller. The two static methods only compose title texts,
 * while the constructor prints whatever title it receives. It builds the whole layout in one pass:
 * page, heading, column captions, detail row, totals and foot, with the kind choosing the columns.
 * A local helper gives a column's caption, cell and total the same position, which keeps the three
 * bands aligned. Nothing here opens or filters the query, so which rows print is settled before.
 */
#include "payables/PayablesListReport.h"
#include "platform/report/DisplayMask.h"

namespace qv {

// Any mode other than 1 or 2 gets the bare title. The flag alone decides on the company part: when
// it is false the account is ignored, and when it is true an empty account still leaves the title
// ending in "da Empresa: ".
QString PayablesListReport::titlesTitle(int mode, bool accountGiven, const QString& account) {
    QString t = mode == 2   ? QStringLiteral("Relatório Documentos à Pagar - à Vencer")
                : mode == 1 ? QStringLiteral("Relatório Documentos à Pagar - Vencidos")
                            : QStringLiteral("Relatório Documentos à Pagar");
    if (accountGiven)
        t += QStringLiteral(" da Empresa: ") + account;
    return t;
}

// Both dates go in as the texts they arrive as, with no parsing or check, so they must already
// read as they should print.
QString PayablesListReport::paidTitle(const QString& start, const QString& end, bool accountGiven,
                                      const QString& account) {
    QString t = QStringLiteral("Documentos Pagos em ") + start + QStringLiteral(" à ") + end;
    if (accountGiven)
        t += QStringLiteral(" - Empresa: ") + account;
    return t;
}

PayablesListReport::PayablesListReport(Kind kind, const QString& title,
                                       const CompanyHeading& company, Query& rows)
    : Report(title) {
    setRows(rows);
    page() = PageSetup::letter().margins(10);
    defaultFont() = ReportFont::arial(8);
    // The last column of every kind takes the width left after its start. The furthest start is
    // 178, in ListingPaid, so paper or margins that bring the width down to that leave the column
    // no room.
    const double width = page().contentWidth();
    auto& head = pageHeader(24);
    // The heading texts end at width - 45 and the date, time and page number begin at width - 40,
    // which keeps a gap of 5 between the two blocks.
    head.label(company.razaosocial, {0, 0, width - 45, 5}).bold();
    head.label(company.endereco, {0, 5, width - 45, 5});
    head.label(QStringLiteral("CNPJ:") + company.cnpj, {0, 10, width - 45, 5});
    head.label(title, {0, 16, width - 45, 6})
        .fontSize(11)
        .bold()
        .name(kind == Kind::Titles ? QStringLiteral("qrtitulo") : QStringLiteral("qrtituloI"));
    head.date({width - 40, 0, 40, 5});
    head.time({width - 40, 5, 40, 5});
    head.pageNumber({width - 40, 10, 40, 5});

    auto& columns = columnHeader(7);
    columns.line({0, 0.5}, {width, 0.5});
    columns.line({0, 6.5}, {width, 6.5});
    // Stays null except for ByDueDate. The test further down relies on this to add the group's
    // footer only where its header exists.
    ReportBand* group = nullptr;
    if (kind == Kind::ByDueDate) {
        // The group follows the field vencto, so rows with the same due date should come one after
        // another; PayablesListing::loadOption orders its list that way.
        group = &groupHeader(7, QStringLiteral("vencto"));
        group->line({0, 0.5}, {width, 0.5});
        group->label(QStringLiteral("Vencimento em :"), {0, 1, 30, 5}).bold();
        group->field(QStringLiteral("vencto"), {31, 1, 25, 5}).mask(DisplayMask::date()).bold();
    }
    auto& row = detail(5);
    auto& sum = summary(8);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    // One column: its caption, its field and, for money, its sum.
    const auto column = [&](const QString& caption, const QString& field, double x, double w,
                            Qt::Alignment align, bool money, bool total) {
        // Adjoining columns are spaced by hand with a gap of 1: "Valor R$" at 98 with width 20
        // ends at 118, and "Vencto" starts at 119. Widening a column means moving every later one
        // of its kind, and any total label or sub-total placed beside it.
        columns.label(caption, {x, 1, w, 5}).bold().align(align);
        auto& cell = row.field(field, {x, 0, w, 5}).align(align).clip();
        if (money)
            cell.mask(DisplayMask::money());
        // The date mask is chosen by field name, so the calls below pass no flag for it. A date
        // field under another name would get no mask until it is added here.
        if (field == QLatin1String("emissao") || field == QLatin1String("vencto") ||
            field == QLatin1String("pgto"))
            cell.mask(DisplayMask::date());
        // Totals are aligned right whatever the column's own alignment, and they read the same
        // field as the cell, so caption, amounts and total line up.
        if (total)
            sum.sum(field, {x, 2, w, 5}).mask(DisplayMask::money()).align(right).bold();
    };
    // These two kinds share their columns and differ only in the due date group and in the wording
    // of the total label.
    if (kind == Kind::ListingTitles || kind == Kind::ByDueDate) {
        column(QStringLiteral("Fornecedor"), QStringLiteral("nome"), 0, 55, Qt::AlignLeft, false,
               false);
        column(QStringLiteral("Documento"), QStringLiteral("doc"), 56, 22, centre, false, false);
        column(QStringLiteral("Emissão"), QStringLiteral("emissao"), 79, 18, centre, false, false);
        column(QStringLiteral("Valor R$"), QStringLiteral("valor"), 98, 20, right, true, true);
        column(QStringLiteral("Vencto"), QStringLiteral("vencto"), 119, 18, centre, false, false);
        column(QStringLiteral("Local de Cobrança"), QStringLiteral("localcob"), 138, 30,
               Qt::AlignLeft, false, false);
        column(QStringLiteral("Observação"), QStringLiteral("obs"), 169, width - 169, Qt::AlignLeft,
               false, false);
        // The label spans 50 to 95 and so ends before the sum of valor, which starts at 98.
        sum.label(kind == Kind::ByDueDate ? QStringLiteral("Total Geral")
                                          : QStringLiteral("Total Geral . . . :"),
                  {50, 2, 45, 5})
            .bold();
        if (group) {
            // The sub-total is placed by hand and not through the helper, so its 98 and 20 must
            // repeat the position and width of the "Valor R$" column above.
            auto& sub = groupFooter(*group, 7);
            sub.label(QStringLiteral("Sub-Total"), {50, 1, 45, 5}).bold();
            sub.sum(QStringLiteral("valor"), {98, 1, 20, 5})
                .mask(DisplayMask::money())
                .align(right)
                .bold();
        }
    } else if (kind == Kind::ListingPaid) {
        // Four amounts are totalled here: paid, interest, discount and face value. The place of
        // payment comes last and takes the remaining width.
        column(QStringLiteral("Pagto"), QStringLiteral("pgto"), 0, 17, centre, false, false);
        column(QStringLiteral("Fornecedor"), QStringLiteral("nome"), 18, 38, Qt::AlignLeft, false,
               false);
        column(QStringLiteral("Documento"), QStringLiteral("doc"), 57, 18, Qt::AlignLeft, false,
               false);
        column(QStringLiteral("Vlr Pago"), QStringLiteral("valorpago"), 76, 17, right, true, true);
        column(QStringLiteral("Juros R$"), QStringLiteral("juros"), 94, 14, right, true, true);
        column(QStringLiteral("Desc R$"), QStringLiteral("desconto"), 109, 14, right, true, true);
        column(QStringLiteral("Emissao"), QStringLiteral("emissao"), 124, 17, centre, false, false);
        column(QStringLiteral("Valor"), QStringLiteral("valor"), 142, 17, right, true, true);
        column(QStringLiteral("Vencto"), QStringLiteral("vencto"), 160, 17, centre, false, false);
        column(QStringLiteral("Local Cobranca"), QStringLiteral("localcob"), 178, width - 178,
               Qt::AlignLeft, false, false);
        sum.label(QStringLiteral("Total Geral"), {18, 2, 38, 5}).bold();
    } else if (kind == Kind::Titles) {
        // The place of payment is left out here, which leaves wider columns for the supplier and
        // the amounts than in ListingTitles.
        column(QStringLiteral("Fornecedor"), QStringLiteral("nome"), 0, 62, Qt::AlignLeft, false,
               false);
        column(QStringLiteral("Documento"), QStringLiteral("doc"), 63, 25, centre, false, false);
        column(QStringLiteral("Emissão"), QStringLiteral("emissao"), 89, 20, centre, false, false);
        column(QStringLiteral("Valor R$"), QStringLiteral("valor"), 110, 22, right, true, true);
        column(QStringLiteral("Vencto"), QStringLiteral("vencto"), 133, 20, centre, false, false);
        column(QStringLiteral("Observação"), QStringLiteral("obs"), 154, width - 154, Qt::AlignLeft,
               false, false);
        sum.label(QStringLiteral("Total Geral . . . :"), {60, 2, 45, 5}).bold();
    } else {
        // Reached by every kind not tested above, at present only Paid. A new enumerator without a
        // branch of its own would print these columns.
        column(QStringLiteral("Pagto"), QStringLiteral("pgto"), 0, 18, centre, false, false);
        column(QStringLiteral("Fornecedor"), QStringLiteral("nome"), 19, 40, Qt::AlignLeft, false,
               false);
        column(QStringLiteral("Documento"), QStringLiteral("doc"), 60, 20, Qt::AlignLeft, false,
               false);
        column(QStringLiteral("Vlr Pago"), QStringLiteral("valorpago"), 81, 18, right, true, true);
        column(QStringLiteral("Juros"), QStringLiteral("juros"), 100, 14, right, true, true);
        column(QStringLiteral("Desc"), QStringLiteral("desconto"), 115, 14, right, true, true);
        column(QStringLiteral("Vencto"), QStringLiteral("vencto"), 130, 18, centre, false, false);
        column(QStringLiteral("Valor"), QStringLiteral("valor"), 149, 18, right, true, true);
        column(QStringLiteral("Observação"), QStringLiteral("obs"), 168, width - 168, Qt::AlignLeft,
               false, false);
        sum.label(QStringLiteral("Total Geral"), {19, 2, 40, 5}).bold();
    }

    auto& foot = pageFooter(8);
    foot.line({0, 1}, {width, 1});
    foot.label(QStringLiteral("QUORVIN FINANCEIRO"), {0, 2, 45, 5}).bold();
    foot.date({46, 2, 22, 5});
    foot.time({69, 2, 20, 5});
    // Ends at 140, while the label on the right starts at width - 45, so the two stay apart only
    // while the width is above 185.
    foot.pageNumber({100, 2, 40, 5}).prefix(QStringLiteral("Página: "));
    foot.label(QStringLiteral("TESSALY SISTEMAS"), {width - 45, 2, 45, 5}).bold().align(right);
}

} // namespace qv
