#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"

namespace qv {

// "Relatório de Clientes - Pessoa Física": the record of each listed client
// (a row of `clientes`), one under the other, under the shop's heading.
class ClientCardReport : public Report {
public:
    ClientCardReport(const CompanyHeading& company, Query& rows);
};

} // namespace qv
