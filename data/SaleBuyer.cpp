/*
 * Tells who bought a sale: for a closed one from its `venda` row, through the expression that
 * `column` also lends to other statements, and for one being closed from its payment parts.
 */
#include "data/SaleBuyer.h"
#include "data/CodeSets.h"
#include "platform/db/Connection.h"

namespace qv {

std::optional<int> SaleBuyer::of(Connection& connection, const QString& vendaI) {
    const QVariant buyer = connection.scalar(
        QStringLiteral("SELECT COALESCE(%1, 0) FROM venda WHERE vendaI = ? AND fechada = ? LIMIT 1")
            .arg(column()),
        {vendaI, QString(QLatin1Char(codes::SaleClosed))});
    // The outer COALESCE has already turned a row with neither code into 0, so an invalid value
    // means no closed row.
    if (!buyer.isValid())
        return std::nullopt;
    return buyer.toInt();
}

QString SaleBuyer::column(const QString& alias) {
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // A row without `comprador` is a sale closed in one kind: its client.
    return QStringLiteral("COALESCE(%1comprador, %1cliente)").arg(prefix);
}

int SaleBuyer::atClosing(Connection& connection, const QString& vendaI, int saleClient) {
    if (saleClient > 0)
        return saleClient;
    const QString credit(codes::PayCreditCard), debit(codes::PayDebitCard);
    // `<=>` gives false, not NULL, for a part whose client has no row or no type; with `=` the NOT
    // would be NULL and drop that card part.
    return connection
        .scalar(QStringLiteral("SELECT P.cliente FROM vendaformaspagto P LEFT JOIN clientes C "
                               "ON C.codigo = P.cliente WHERE P.venda = ? AND P.cliente > 0 AND "
                               "NOT (P.formapagto IN (?, ?) AND C.tipo <=> ?) ORDER BY "
                               "P.formapagto IN (?, ?), P.formapagto DESC LIMIT 1"),
                {vendaI, credit, debit, QStringLiteral("C"), credit, debit})
        .toInt();
}

} // namespace qv
