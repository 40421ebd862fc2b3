#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

class Query;

// The report of the consult page over the list as the last consult left
// it: the titles with their face values (`RLReport1`), or the paid titles
// with the amounts paid (`RLReport2`).
class PayablesListReport : public Report {
public:
    // The consult page's two reports, and the printouts window's three (its
    // lists carry the place of payment; `ByDueDate` breaks by due date).
    enum class Kind { Titles, Paid, ListingTitles, ListingPaid, ByDueDate };
    PayablesListReport(Kind kind, const QString& title, const CompanyHeading& company, Query& rows);

    // "Relatório Documentos à Pagar - Vencidos da Empresa: ACCOUNT" and its kin;
    // `mode` 1 Vencidas, 2 À Vencer, anything else the rest.
    static QString titlesTitle(int mode, bool accountGiven, const QString& account);
    static QString paidTitle(const QString& start, const QString& end, bool accountGiven,
                             const QString& account);
};

} // namespace qv
