#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

#include <QHash>

namespace qv {

// The three printouts of a receivables listing (`DocReceberGeral` in its
// row order, Letter portrait): the open-items listing with charges, the
// general listing with each title's observation, and the listing grouped
// by client with sub-totals.
class ReceivablesListingReport : public Report {
public:
    enum class Layout { OpenItems, General, ByClient };

    // `observations` by title key feeds the general listing's column.
    ReceivablesListingReport(Layout layout, const QString& title, const CompanyHeading& company,
                             Query& rows, QHash<int, QString> observations = {});

private:
    void header(const QString& title, double width);
    void openItems();
    void general();
    void byClient();

    CompanyHeading company_;
    QHash<int, QString> observations_;
};

} // namespace qv
