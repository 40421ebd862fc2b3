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
// it was closed with, each worth what that kind paid, in the one form its
// kind is declared in.
class SalePayments {
public:
    // The form a kind of the shop's is declared in, the same in the NF-e and
    // the NFC-e: cash; every cheque, at sight or post-dated, as a cheque;
    // credit and debit card; PIX and a transfer as themselves; what the shop
    // bills through the bank (billed, at the cashier too, bank slip, trade
    // bill) as a bank slip; a promissory note as the shop's own credit; any
    // other kind (an agreement, a commitment, a fiscal note, direct debit,
    // other) as "other", described by the kind's own description.
    static TqvTPag formOf(const QString& formapagto);

    // Whether the titles of that kind the buyer owes are the note's
    // duplicates: a kind paid on term by bill, on the shop's credit or as
    // "other". A cheque is never a duplicate, nor a card's title, nor what
    // was paid at once.
    static bool billsDuplicates(const QString& formapagto);

    // The kinds of the sale's closed rows with what each paid, the highest
    // code first, each in its form, with the kind's description where the
    // form asks for one; none for a sale with no closed row.
    static QList<KindPayment> read(Connection& connection, const QString& vendaI);

    // The note's payments: one for each kind, in its form and of its amount,
    // with what its form asks beside it (a card's group, the description
    // of "other").
    static void declare(TNFe& n, const QList<KindPayment>& kinds);
};

} // namespace qv::nfe
