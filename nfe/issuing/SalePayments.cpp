#include "nfe/issuing/SalePayments.h"
#include "data/CodeSets.h"
#include "nfe/model/TNFe.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv::nfe {

TqvTPag SalePayments::formOf(const QString& formapagto, bool billedToBuyer) {
    if (formapagto == codes::PayCash)
        return TqvTPag::fpDinheiro;
    if (formapagto == codes::PayPostDatedCheque)
        return TqvTPag::fpCheque;
    if (formapagto == codes::PayCreditCard)
        return TqvTPag::fpCartaoCredito;
    if (formapagto == codes::PayDebitCard)
        return TqvTPag::fpCartaoDebito;
    return billedToBuyer ? TqvTPag::fpBoletoBancario : TqvTPag::fpDinheiro;
}

QList<KindPayment> SalePayments::read(Connection& connection, const QString& vendaI) {
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT formapagto, SUM(total) FROM venda WHERE vendaI = ? AND fechada = ? "
                       "GROUP BY formapagto ORDER BY formapagto DESC"),
        {vendaI, QString(QLatin1Char(codes::SaleClosed))});
    QList<KindPayment> out;
    while (q.next()) {
        const QString kind = q.value(0).toString();
        out << KindPayment{kind, formOf(kind), Fixed4(q.value(1).toDouble())};
    }
    return out;
}

void SalePayments::declare(TNFe& n, const QList<KindPayment>& kinds) {
    for (const KindPayment& kind : kinds) {
        TpagCollectionItem& pay = n.pag.Add();
        pay.tPag = kind.tPag;
        pay.vPag = kind.vPag;
    }
}

} // namespace qv::nfe
