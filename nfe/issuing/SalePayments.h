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
    // credit and debit card; PIX and a transfer as themselves. Any other kind
    // by how the shop's table has it paid: a kind paid on term (`onTerm`: its
    // `formapagto.dias` above 0, so the checkout leaves titles the buyer
    // owes: billed, a bank slip, a promissory note, an agreement...) as a
    // bill; a kind paid at once ("OUTRO", direct debit...) as "other",
    // described by the kind's own description.
    static TqvTPag formOf(const QString& formapagto, bool onTerm);

    // Whether the buyer's titles of a kind declared in that form are the
    // note's duplicates: only a bill's. A cheque is never a duplicate, nor a
    // card's title.
    static bool billsDuplicates(TqvTPag form);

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
