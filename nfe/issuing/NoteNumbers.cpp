#include "nfe/issuing/NoteNumbers.h"
#include "platform/db/Connection.h"

namespace qv::nfe {

int NoteNumbers::nextNfe(Connection& connection) {
    // Notes typed by hand into the register may carry letters or another
    // series; only whole numbers of series 1 (or none given) count.
    const QVariant highest = connection.scalar(
        QStringLiteral("SELECT GREATEST("
                       "COALESCE((SELECT MAX(CAST(documento AS UNSIGNED)) FROM nf WHERE tipo = 'S' "
                       "AND documento REGEXP '^[0-9]{1,9}$' "
                       "AND (serie IS NULL OR serie = '' OR serie REGEXP '^0*1$')), 0), "
                       "COALESCE((SELECT MAX(nf) FROM venda), 0))"));
    return highest.toInt() + 1;
}

int NoteNumbers::saleNfe(Connection& connection, const QString& vendaI) {
    const QVariant own =
        connection.scalar(QStringLiteral("SELECT MAX(nf) FROM venda WHERE vendaI = ?"), {vendaI});
    if (!own.isNull() && own.toInt() > 0)
        return own.toInt();
    return nextNfe(connection);
}

} // namespace qv::nfe
