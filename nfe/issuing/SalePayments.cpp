/*
 * Turns the closed rows of a sale into the payments of a note in two steps: read groups the rows
 * by kind and settles each kind's form, amount, description and whether it bills duplicates, and
 * declare copies that list into the note. The form and the duplicates question both start from
 * CodeSets::paymentMeans, so a kind added there needs an answer in both switches. Nothing is kept
 * between calls; the list is all that passes from one step to the other.
 */
#include "nfe/issuing/SalePayments.h"
#include "data/CodeSets.h"
#include "nfe/model/TNFe.h"
#include "platform/db/Connection.h"
#include "routines/TextRoutines.h"

#include <QSqlQuery>

namespace qv::nfe {
namespace {

// The description the layout asks of a payment declared as "other": the
// kind's own, as the note's texts are written; the code when it has none.
QString describe(const QString& formapagto, const QString& descricao) {
    // Runs of blanks are folded before the cut, so the 60 characters are not spent on them. A
    // description left with fewer than two characters, such as "A" or none, gives way to the code.
    const QString text = RemoveAccents(descricao).simplified().left(60);
    return text.size() >= 2 ? text : formapagto;
}

} // namespace

TqvTPag SalePayments::formOf(const QString& formapagto, const QString& descricao) {
    switch (CodeSets::paymentMeans(formapagto, descricao)) {
    case PaymentMeans::Cash:
        return TqvTPag::fpDinheiro;
    case PaymentMeans::Cheque:
        return TqvTPag::fpCheque;
    case PaymentMeans::CreditCard:
        return TqvTPag::fpCartaoCredito;
    case PaymentMeans::DebitCard:
        return TqvTPag::fpCartaoDebito;
    case PaymentMeans::Instant:
        return TqvTPag::fpPagamentoInstantaneo;
    case PaymentMeans::Transfer:
        return TqvTPag::fpTransferenciaBancaria;
    case PaymentMeans::ShopCredit:
        return TqvTPag::fpCreditoLoja;
    case PaymentMeans::TradeBill:
        return TqvTPag::fpDuplicataMercantil;
    case PaymentMeans::BankSlip:
        return TqvTPag::fpBoletoBancario;
    case PaymentMeans::Other:
        break;
    }
    return TqvTPag::fpOutro;
}

bool SalePayments::billsDuplicates(const QString& formapagto, const QString& descricao,
                                   bool onTerm) {
    // The first group answers false whatever onTerm says: a cheque kind with `dias` 30 still bills
    // no duplicates.
    switch (CodeSets::paymentMeans(formapagto, descricao)) {
    case PaymentMeans::Cash:
    case PaymentMeans::Cheque:
    case PaymentMeans::CreditCard:
    case PaymentMeans::DebitCard:
    case PaymentMeans::Instant:
    case PaymentMeans::Transfer:
        return false;
    case PaymentMeans::ShopCredit:
    case PaymentMeans::TradeBill:
    case PaymentMeans::BankSlip:
    case PaymentMeans::Other:
        break;
    }
    return onTerm;
}

QList<KindPayment> SalePayments::read(Connection& connection, const QString& vendaI) {
    // The LEFT JOIN keeps a kind that has no `formapagto` record: its description reads as empty
    // and its null `dias` test as 0, so it counts as not on term. Two rows of 30 and 20 in one
    // kind come out as one payment of 50.
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT V.formapagto, SUM(V.total), MAX(P.descricao), MAX(P.dias) > 0 FROM "
                       "venda V LEFT JOIN formapagto P ON P.codigo = V.formapagto WHERE "
                       "V.vendaI = ? AND V.fechada = ? GROUP BY V.formapagto ORDER BY "
                       "V.formapagto DESC"),
        {vendaI, QString(QLatin1Char(codes::SaleClosed))});
    QList<KindPayment> out;
    while (q.next()) {
        const QString kind = q.value(0).toString();
        const QString descricao = q.value(2).toString();
        KindPayment payment{kind, formOf(kind, descricao), Fixed4(q.value(1).toDouble()), QString(),
                            billsDuplicates(kind, descricao, q.value(3).toInt() == 1)};
        if (payment.tPag == TqvTPag::fpOutro)
            payment.xPag = describe(kind, descricao);
        out << payment;
    }
    return out;
}

void SalePayments::declare(TNFe& n, const QList<KindPayment>& kinds) {
    for (const KindPayment& kind : kinds) {
        // The entry is filled in place through the reference. Nothing is cleared beforehand, so
        // declare expects a note that holds no payments yet.
        TpagCollectionItem& pay = n.pag.Add();
        pay.tPag = kind.tPag;
        pay.vPag = kind.vPag;
        pay.xPag = kind.xPag;
        // A card paid at the shop's own terminal, which the program does not
        // drive: the layout asks the card's group, saying so.
        if (kind.tPag == TqvTPag::fpCartaoCredito || kind.tPag == TqvTPag::fpCartaoDebito)
            pay.tpIntegra = TqvTpIntegra::tiPagNaoIntegrado;
    }
}

} // namespace qv::nfe
