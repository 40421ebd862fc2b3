#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// A strip of two identical price labels per product row (`codigo`, `nome`,
// `venda`) on 200 × 23 mm label paper: the name over two lines of 18
// characters, the code, the price, a Code 128 barcode of the code, the
// brand word and the shop's logo.
class PriceLabelReport : public Report {
public:
    PriceLabelReport(Query& rows, const CompanyHeading& shop);
    // The two name lines of a label: characters 1 to 18 and 19 to 36.
    static std::pair<QString, QString> nameLines(const QString& nome);
};

} // namespace qv
