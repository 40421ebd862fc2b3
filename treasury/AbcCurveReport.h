#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "treasury/AbcCurves.h"

namespace qv {

// The products or services curve as a listing: one line per name with its
// average price, total, unit, quantity and "Lucro %" (the products' also
// with their cost), and the grand totals.
class AbcCurveReport : public Report {
public:
    enum class Kind { Products, Services };
    AbcCurveReport(Kind kind, const AbcCurves::Curve& curve, const CompanyHeading& shop);

private:
    TableRows rows_;
};

} // namespace qv
