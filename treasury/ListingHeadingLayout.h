#pragma once
#include "data/ShopParameters.h"

namespace qv {

class Report;
class ReportBand;

// The page of the treasury's management listings: letter or A4 portrait,
// the shop's heading with the title, and a rule above and below the column
// titles, which go at 27.5 mm of the returned page header.
class ListingHeadingLayout {
public:
    static ReportBand& page(Report& report, const CompanyHeading& shop, const QString& title,
                            bool letter);
    static constexpr double columnTitlesTop = 27.5;
};

} // namespace qv
