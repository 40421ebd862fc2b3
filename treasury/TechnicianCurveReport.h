#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "treasury/AbcCurves.h"

namespace qv {

// The technicians' curve on the 80 mm roll: analytic, each technician's
// items under "Técnico:" with a sub-total; or synthetic, one line per
// technician; both with the grand totals.
class TechnicianCurveReport : public Report {
public:
    TechnicianCurveReport(const AbcCurves::TechnicianCurve& curve, bool analytic,
                          const CompanyHeading& shop);

private:
    TableRows rows_;
};

} // namespace qv
