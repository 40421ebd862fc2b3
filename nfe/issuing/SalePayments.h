#pragma once
#include "nfe/issuing/IssuingFields.h"

#include <QList>
#include <QString>

namespace qv {
class Connection;
} // namespace qv

namespace qv::nfe {

class TNFe;

// How a sale was paid, as both of its notes declare it: one payment per kind
// it was closed with, each worth what that kind paid, in one form per kind.
class SalePayments {
public:
    // The form a kind of the shop's is declared in: cash, cheque, credit
    // card and debit card as themselves; a kind whose titles the buyer owes
    // (`billedToBuyer`: the note bills them as its duplicates) as paid by
    // bill; any other kind as cash.
    static TqvTPag formOf(const QString& formapagto, bool billedToBuyer = false);

    // The kinds of the sale's closed rows with what each paid, the highest
    // code first, each in its form with no title billed; none for a sale
    // with no closed row.
    static QList<KindPayment> read(Connection& connection, const QString& vendaI);

    // The note's payments: one for each kind, in its form and of its amount.
    static void declare(TNFe& n, const QList<KindPayment>& kinds);
};

} // namespace qv::nfe
