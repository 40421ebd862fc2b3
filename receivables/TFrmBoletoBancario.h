#pragma once
#include "platform/report/Report.h"
#include "receivables/SlipIssue.h"

namespace qv {

// The bank collection slip, one A4 page per title: the payer's part with
// the instructions, then the bank's compensation part with the typeable
// line and the Interleaved 2 of 5 barcode. Rows come from
// SlipIssue::openPrintRows.
class TFrmBoletoBancario : public Report {
public:
    enum class Printer { Laser, InkJet };

    // `multa` and `juros` are the percentages of the printed instruction
    // (fine, and interest a month spread over 30 days).
    TFrmBoletoBancario(Query& rows, const CompanyHeading& company, double multa, double juros,
                       Printer printer);

    // The barcode's top in pixels of the band: laser printers print it lower.
    static int barcodeTop(Printer printer) { return printer == Printer::Laser ? 1031 : 1007; }
};

} // namespace qv
