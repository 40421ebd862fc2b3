#pragma once
#include "nfe/issuing/IssuedItems.h"
#include "nfe/issuing/ItemIcms.h"
#include "nfe/model/Fixed4.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv::nfe {

struct IssuingFields;

// The ICMS a note carries: each item's group, in the note's order, and the
// totals of its header (the sums of the items). The builds write it and the
// issuing windows show it from this one computation, so what the clerk sees
// is what is sent.
struct NoteIcms {
    struct Item {
        int produto = 0;
        QString nome;
        ItemIcms icms;
    };

    bool simples = false; // the Simples regime: CSOSN, no amounts
    std::vector<Item> items;
    Fixed4 vBC, vICMS;

    // From the note's items, with the regime of "Regime" and the rate of
    // "Alíquota" (a text that is no number raises the conversion error).
    static NoteIcms of(const std::vector<IssuedItem>& items, const IssuingFields& fields);

    // The texts of the windows' tax boxes.
    struct Shown {
        // "Produtos": the codes the items carry (each once, in the items'
        // order, ", " between), and the sums of their bases and taxes;
        // empty where the regime carries none.
        QString cst, base, icms, csosn;
        // "NFe": the header's "Base ICMS" and "Valor ICMS".
        QString baseTotal, icmsTotal;
        // One row per item: number, product, code, base, rate, tax (the
        // amounts empty for a CSOSN, which carries none).
        QList<QStringList> rows;
    };
    Shown shown() const;
    // The caption of each column of the rows.
    static QStringList rowCaptions();
};

} // namespace qv::nfe
