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
    // the NFC-e, by how the kind is paid (CodeSets::paymentMeans): cash;
    // every kind paid by cheques (at sight, post-dated, an agreement's) as a
    // cheque; credit and debit card; PIX and a transfer as themselves; the
    // shop's own credit (billed, a promissory note, a crediário) as "Crédito
    // Loja"; a trade bill as "Duplicata Mercantil"; a bank slip as "Boleto
    // Bancário"; any other kind, on term (a commitment, a fiscal note) or
    // paid at once ("OUTRO", direct debit), as "other", described by the
    // kind's own description.
    static TqvTPag formOf(const QString& formapagto, const QString& descricao = QString());

    // Whether the titles the buyer owes of a kind are the NF-e's
    // duplicates: those of every kind paid on term (`onTerm`: its
    // `formapagto.dias` above 0, so the checkout leaves titles), whatever
    // its form, but a kind paid by cheques or by card: a cheque is never a
    // duplicate, nor a card's title.
    static bool billsDuplicates(const QString& formapagto, const QString& descricao, bool onTerm);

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
