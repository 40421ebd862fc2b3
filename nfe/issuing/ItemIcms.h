#pragma once
#include "nfe/model/Fixed4.h"
#include "nfe/model/TaxSituationCodes.h"

#include <QString>

namespace qv::nfe {

class TICMS;

// The ICMS of one item of an issued note, the one rule of both issuing
// windows and of the note's header totals (which are the sums of the items).
// Amounts are worked on their exact decimal values: the base to the cent
// half away from zero, the tax to the cent half to even.
struct ItemIcms {
    struct Input {
        QString crt;           // the shop's regime: "1", "2" or "3"
        double rate = 0.0;     // the header rate in percent
        double redicms = 0.0;  // the product's base percentage
        double vlrTotal = 0.0; // the item's value
        double baseicms = 0.0; // the movement's own base and tax, used
        double vlricms = 0.0;  // when the header has no rate
    };

    bool simples = false; // CSOSN 102, no amounts
    TqvCstIcms cst = TqvCstIcms::cst00;
    Fixed4 pRedBC;
    Fixed4 vBC;
    Fixed4 pICMS;
    Fixed4 vICMS;

    static ItemIcms of(const Input& in);
    // Writes the item's ICMS group (origin 0, base modalities 3 and 4).
    void fill(TICMS& icms) const;
    // The situation code the group carries: its CSOSN under the Simples
    // regime ("102"), else its CST ("00", "20").
    QString code() const;

    // The CRT code of the regime box's item (0 "Normal" → "3", 1 → "1",
    // 2 → "2").
    static QString crtOfIndex(int rbCRT);
    // a × b / 100 on exact decimals, rounded to the cent.
    static Fixed4 percentOf(double a, double b, bool halfToEven);
};

} // namespace qv::nfe
