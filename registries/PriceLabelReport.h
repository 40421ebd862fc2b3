#pragma once
#include "platform/report/Report.h"

namespace qv {

// A strip of two identical price labels per product row (`codigo`, `nome`,
// `venda`) on 200 × 23 mm label paper: the name over two lines of 18
// characters, the code, the price and a Code 128 barcode of the code.
class PriceLabelReport : public Report {
public:
    explicit PriceLabelReport(Query& rows);
    // The two name lines of a label: characters 1 to 18 and 19 to 36.
    static std::pair<QString, QString> nameLines(const QString& nome);
};

} // namespace qv
