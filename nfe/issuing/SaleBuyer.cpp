#include "nfe/issuing/SaleBuyer.h"
#include "data/CodeSets.h"
#include "platform/core/AppError.h"
#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"

#include <QSqlQuery>

namespace qv::nfe {

std::optional<int> SaleBuyer::of(Connection& connection, const QString& vendaI) {
    const QString closed(QLatin1Char(codes::SaleClosed));
    // The buyer the closing kept on the sale's rows.
    QSqlQuery rows = connection.run(
        QStringLiteral("SELECT MAX(comprador), MIN(`data`) FROM venda WHERE vendaI = ? AND "
                       "fechada = ?"),
        {vendaI, closed});
    if (!rows.next() || rows.value(1).isNull())
        return std::nullopt;
    if (rows.value(0).toInt() > 0)
        return rows.value(0).toInt();
    // A sale closed before the buyer was kept: the client its closing's
    // "FINAL VENDA" audit row names (written on the closing's day, never
    // before the sale's).
    const QVariant audited = connection.scalar(
        QStringLiteral("SELECT favorecido FROM rastro WHERE rotina = ? AND `data` >= ? AND "
                       "historico LIKE ? ESCAPE '!' AND favorecido > 0 ORDER BY `data` DESC, "
                       "hora DESC LIMIT 1"),
        {CodeSets::routineWord(AuditRoutine::Checkout), rows.value(1),
         QStringLiteral("FINAL VENDA - ") + LikeEscaped(vendaI) + QStringLiteral(" %")});
    if (audited.isValid() && audited.toInt() > 0)
        return audited.toInt();
    // Else a row's client: a part not paid by card first (a sale closed in
    // one kind has one row, its buyer's), the highest kind first as before;
    // never a card part owed by a card operator (a client of type "C").
    const QString credit(codes::PayCreditCard), debit(codes::PayDebitCard);
    const QVariant client = connection.scalar(
        QStringLiteral("SELECT V.cliente FROM venda V LEFT JOIN clientes C ON C.codigo = "
                       "V.cliente WHERE V.vendaI = ? AND V.fechada = ? AND NOT (V.formapagto IN "
                       "(?, ?) AND C.tipo <=> ?) ORDER BY V.formapagto IN (?, ?), V.formapagto "
                       "DESC LIMIT 1"),
        {vendaI, closed, credit, debit, QStringLiteral("C"), credit, debit});
    if (client.isValid())
        return client.toInt();
    throw AppError(QStringLiteral("Venda %1: o cliente que comprou não foi encontrado. A venda "
                                  "foi paga só com cartões, e as partes dela estão em nome das "
                                  "operadoras de cartão.")
                       .arg(vendaI));
}

} // namespace qv::nfe
