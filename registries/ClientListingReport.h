#pragma once
#include "platform/report/Report.h"
#include "registries/ClientListing.h"
#include "registries/SupplierListing.h"

namespace qv {

// The printouts of the client registry: the analytic list (optionally
// grouped by district or city), the address labels, the record cards, the
// synthetic list and the birthday list, each headed by the company block.
class ClientListingReport : public Report {
public:
    enum class Layout { Analitico, Etiquetas, Ficha, Sintetico, Aniversariantes };
    ClientListingReport(Layout layout, const ClientListingQuery& query,
                        const CompanyHeading& company, Query& rows);

private:
    struct ListColumn {
        const char* head;
        const char* field;
        double x;
        double width;
        DisplayMask mask = {};
    };
    void list(const QString& heading, std::initializer_list<ListColumn> columns);
    void analytic(const ClientListingQuery& query);
    void labels();
    void card(const QString& heading);

    CompanyHeading company_;
};

} // namespace qv
