#pragma once
#include "data/ShopParameters.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "sales/SaleReceipt.h"

namespace qv {

// The receipt of a closed sale on the 80 mm roll: the seller (the shop's
// logo or name, its whole address and CNPJ), the sale number and date, the client, one line per
// item, the totals, the amount paid, the change and one line per payment kind.
//
// The other notes of the counter (returns, exchanges) print on the same
// roll with the same shop heading and item lines: they build them with the
// pieces below and the roll's own (RollLayout).
class SaleReceiptReport : public Report {
public:
    explicit SaleReceiptReport(const SaleReceipt& receipt);

    // The shop's trade name in bold over its address and CNPJ lines, from
    // the top of the band, 12 mm in all.
    static void shopHeader(ReportBand& band, const CompanyHeading& shop);
    // Rows of the item columns (nome, unit, qtd, total), one per item.
    static TableRows itemRows(const std::vector<SaleReceipt::Item>& items);
    // The item column header and the detail line over itemRows().
    static void itemBands(Report& report);

private:
    TableRows items_;
};

} // namespace qv
