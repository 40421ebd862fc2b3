#pragma once
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "sales/SaleReceipt.h"
#include "sales/ShopHeading.h"

namespace qv {

// The receipt of a closed sale on the 80 mm roll: the shop's address and
// CNPJ, the sale number and date, the client, one line per item, the
// totals, the amount paid, the change and one line per payment kind.
//
// The other notes of the counter (returns, exchanges) print on the same
// roll with the same shop, client and item lines: they build them with the
// pieces below.
class SaleReceiptReport : public Report {
public:
    explicit SaleReceiptReport(const SaleReceipt& receipt);

    // The roll, its margins and its font.
    static void setUpRoll(Report& report);
    // "CNPJ:" and the shop's CNPJ on the line below its centred address.
    static void shopLines(ReportBand& band, double y, const QString& endereco, const QString& cnpj);
    // The shop's trade name in bold over its address and CNPJ lines, from
    // the top of the band, 12 mm in all.
    static void shopHeader(ReportBand& band, const ShopHeading& shop);
    // "Cliente", "CNPJ/CPF" and "Fone:" lines from `y`, 13 mm in all; the
    // documents print one over the other (a client has only one of them).
    static void clientLines(ReportBand& band, double y, const QString& nome,
                            const QStringList& documents, const QString& fone);
    // Rows of the item columns (nome, unit, qtd, total), one per item.
    static TableRows itemRows(const std::vector<SaleReceipt::Item>& items);
    // The item column header and the detail line over itemRows().
    static void itemBands(Report& report);
    // A "label : value" line of a total, the value right-aligned.
    static void totalLine(ReportBand& band, double y, const QString& label, const QString& value);

private:
    TableRows items_;
};

} // namespace qv
