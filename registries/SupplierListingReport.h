#pragma once
#include "platform/report/Report.h"
#include "registries/SupplierListing.h"

namespace qv {

// The printouts of the supplier listing: the card of one supplier
// ("Ficha"), the address list ("Analítico") and the telephone list
// ("Sintético"), each headed by the company block.
class SupplierListingReport : public Report {
public:
    SupplierListingReport(SupplierListing::Layout layout, const CompanyHeading& company,
                          Query& rows);

private:
    struct ListColumn {
        const char* head;
        const char* field;
        double x;
        double width;
        Qt::Alignment align = Qt::AlignLeft;
        DisplayMask mask = {};
    };
    void card();
    // Company block in the title band, column heads repeated on every page,
    // one line per row.
    void list(const QString& heading, std::initializer_list<ListColumn> columns);
    void addressList();
    void phoneList();

    CompanyHeading company_;
};

} // namespace qv
