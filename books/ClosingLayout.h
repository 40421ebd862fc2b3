#pragma once
#include "platform/report/DisplayMask.h"

#include <QString>

namespace qv {

class Report;
class ReportBand;
struct CompanyHeading;

// The pieces that the period closings of the counter and of the cashier
// share: their paper, the footer and the hand-filled form for counting the
// till. Their headings are the shop's (ShopHeadingLayout).
class ClosingLayout {
public:
    // Page printer: letter or A4, portrait, 10 mm margins, Arial 8.
    static void pagePaper(Report& r, bool letter);
    // A rule, `left` at the left and "Tessaly Sistemas" at the right
    // (with the date and time in the middle when asked).
    static void footer(Report& r, double width, const QString& left, bool dateTime = false);
    // "RESUMO DO CAIXA": the receipts and expenses boxes, left empty to be
    // filled by hand, from `top` mm down the band.
    static void cashCountForm(ReportBand& band, double top);

    // The columns of a closing's list of sales or orders on the 80 mm roll.
    struct RollListColumns {
        QString number; // the sale's or order's number
        DisplayMask numberMask;
        QString kind; // the sale's kind ("Tipo"); empty: no such column
        QString operatorName;
    };
    // The list on the roll: the shop's heading, the column heads
    // "Atendimento", "Nome do Cliente", ["Tipo",] "Operador(a)" and
    // "Vlr. Liquído", one group per payment kind ("descricao") with its
    // "Sub-Total", "Total Geral" and the footer.
    static void rollList(Report& r, const CompanyHeading& shop, const QString& title,
                         const QString& operatorLine, const RollListColumns& columns);
};

} // namespace qv
