#include "nfe/issuing/SalePayments.h"
#include "data/CodeSets.h"
#include "nfe/model/TNFe.h"
#include "platform/db/Connection.h"
#include "routines/TextRoutines.h"

#include <QSqlQuery>
#include <initializer_list>

namespace qv::nfe {
namespace {

bool oneOf(const QString& code, std::initializer_list<QLatin1String> kinds) {
    for (const QLatin1String& kind : kinds)
        if (code == kind)
            return true;
    return false;
}

// The description the layout asks of a payment declared as "other": the
// kind's own, as the note's texts are written; the code when it has none.
QString describe(const QString& formapagto, const QString& descricao) {
    const QString text = RemoveAccents(descricao).simplified().left(60);
    return text.size() >= 2 ? text : formapagto;
}

} // namespace

TqvTPag SalePayments::formOf(const QString& formapagto, bool onTerm) {
    using namespace codes;
    if (formapagto == PayCash)
        return TqvTPag::fpDinheiro;
    if (oneOf(formapagto,
              {PayChequeAtSight, PayChequeAtCashier, PayPostDatedCheque, PayPostDatedChequeTitle}))
        return TqvTPag::fpCheque;
    if (formapagto == PayCreditCard)
        return TqvTPag::fpCartaoCredito;
    if (formapagto == PayDebitCard)
        return TqvTPag::fpCartaoDebito;
    if (formapagto == PayPix)
        return TqvTPag::fpPagamentoInstantaneo;
    if (formapagto == PayTransferAtCashier)
        return TqvTPag::fpTransferenciaBancaria;
    return onTerm ? TqvTPag::fpBoletoBancario : TqvTPag::fpOutro;
}

bool SalePayments::billsDuplicates(TqvTPag form) {
    return form == TqvTPag::fpBoletoBancario;
}

QList<KindPayment> SalePayments::read(Connection& connection, const QString& vendaI) {
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT V.formapagto, SUM(V.total), MAX(P.descricao), MAX(P.dias) > 0 FROM "
                       "venda V LEFT JOIN formapagto P ON P.codigo = V.formapagto WHERE "
                       "V.vendaI = ? AND V.fechada = ? GROUP BY V.formapagto ORDER BY "
                       "V.formapagto DESC"),
        {vendaI, QString(QLatin1Char(codes::SaleClosed))});
    QList<KindPayment> out;
    while (q.next()) {
        const QString kind = q.value(0).toString();
        KindPayment payment{kind, formOf(kind, q.value(3).toInt() == 1),
                            Fixed4(q.value(1).toDouble()), QString()};
        if (payment.tPag == TqvTPag::fpOutro)
            payment.xPag = describe(kind, q.value(2).toString());
        out << payment;
    }
    return out;
}

void SalePayments::declare(TNFe& n, const QList<KindPayment>& kinds) {
    for (const KindPayment& kind : kinds) {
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
