#pragma once
#include "registries/SupplierListing.h"

namespace qv {

class Report;
class ReportBand;

// The parts the registry listings share on every page.
namespace listing {
// Heading, company name, address and CNPJ at the left; date, time and page
// at the right, from `right` millimetres.
void companyBlock(ReportBand& band, const CompanyHeading& company, const QString& heading,
                  double right);
// The product's and the maker's names under a rule.
void footer(Report& report, double width);
} // namespace listing

} // namespace qv
