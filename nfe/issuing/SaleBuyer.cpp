#include "nfe/issuing/SaleBuyer.h"
#include "data/CodeSets.h"
#include "platform/core/AppError.h"
#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"

#include <QSqlQuery>

namespace qv::nfe {

std::optional<int> SaleBuyer::of(Connection& connection, const QString& vendaI) {
    const QString closed(QLatin1Char(codes::SaleClosed));
    const QString credit(codes::PayCreditCard), debit(codes::PayDebitCard);
    // In this order: the buyer the rows keep; the client the closing's
    // "FINAL VENDA" audit row names (the closing writes it on its day, never
    // before the sale's); a row's client, a part not paid by card first (a
    // sale closed in one kind has one row, its buyer's), the highest kind
    // first as before, never a card operator's (a client of type "C") card
    // part.
    QSqlQuery q = connection.run(
        QStringLiteral(
            "SELECT B.buyer FROM ("
            "SELECT 1 AS how, 0 AS card, '' AS kind, V.comprador AS buyer FROM venda V "
            "WHERE V.vendaI = ? AND V.fechada = ? AND V.comprador > 0 "
            "UNION ALL SELECT 2, 0, '', R.favorecido FROM rastro R WHERE R.rotina = ? AND "
            "R.data >= (SELECT MIN(W.`data`) FROM venda W WHERE W.vendaI = ? AND W.fechada = ?) "
            "AND R.historico LIKE ? ESCAPE '!' AND R.favorecido > 0 "
            "UNION ALL SELECT 3, V.formapagto IN (?, ?), V.formapagto, V.cliente FROM venda V "
            "LEFT JOIN clientes C ON C.codigo = V.cliente WHERE V.vendaI = ? AND V.fechada = ? "
            "AND NOT (V.formapagto IN (?, ?) AND C.tipo <=> ?)"
            ") B ORDER BY B.how, B.card, B.kind DESC LIMIT 1"),
        {vendaI, closed, CodeSets::routineWord(AuditRoutine::Checkout), vendaI, closed,
         QStringLiteral("FINAL VENDA - ") + LikeEscaped(vendaI) + QStringLiteral(" %"), credit,
         debit, vendaI, closed, credit, debit, QStringLiteral("C")});
    if (q.next())
        return q.value(0).toInt();
    if (!connection
             .scalar(QStringLiteral("SELECT 1 FROM venda WHERE vendaI = ? AND fechada = ? LIMIT 1"),
                     {vendaI, closed})
             .isValid())
        return std::nullopt;
    throw AppError(QStringLiteral("Venda %1: o cliente que comprou não foi encontrado. A venda "
                                  "foi paga só com cartões, e as partes dela estão em nome das "
                                  "operadoras de cartão.")
                       .arg(vendaI));
}

} // namespace qv::nfe
