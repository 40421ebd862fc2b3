#include "nfe/issuing/NoteNumbers.h"
#include "nfe/issuing/NoteRecords.h"
#include "platform/db/Connection.h"

#include <algorithm>

namespace qv::nfe {
namespace {

// The number the document's last note keeps for it: one without an answer
// yet, one the authority refused, or one that never left.
int keptNumber(Connection& connection, const QString& documento, int modelo) {
    const std::optional<NoteRecord> last = NoteRecords::lastOf(connection, documento, modelo);
    if (last && (last->situacao == NoteRecord::semResposta() || last->keepsNumber()))
        return last->numero;
    return 0;
}

} // namespace

int NoteNumbers::nextNfe(Connection& connection) {
    // Notes typed by hand into the register may carry letters or another
    // series; only whole numbers of series 1 (or none given) count.
    const QVariant highest = connection.scalar(
        QStringLiteral("SELECT GREATEST("
                       "COALESCE((SELECT MAX(CAST(documento AS UNSIGNED)) FROM nf WHERE tipo = 'S' "
                       "AND documento REGEXP '^[0-9]{1,9}$' "
                       "AND (serie IS NULL OR serie = '' OR serie REGEXP '^0*1$')), 0), "
                       "COALESCE((SELECT MAX(nf) FROM venda), 0), "
                       "COALESCE((SELECT MAX(numero) FROM nfe_emissao WHERE modelo = 55 "
                       "AND serie = 1), 0))"));
    return highest.toInt() + 1;
}

int NoteNumbers::saleNfe(Connection& connection, const QString& vendaI) {
    const QVariant own =
        connection.scalar(QStringLiteral("SELECT MAX(nf) FROM venda WHERE vendaI = ?"), {vendaI});
    if (!own.isNull() && own.toInt() > 0)
        return own.toInt();
    if (const int kept = keptNumber(connection, vendaI, 55))
        return kept;
    return nextNfe(connection);
}

int NoteNumbers::nextNfce(Connection& connection, int ultnfce, int serie) {
    return std::max(ultnfce, NoteRecords::highest(connection, 65, serie)) + 1;
}

int NoteNumbers::saleNfce(Connection& connection, const QString& vendaI, int ultnfce) {
    if (const int kept = keptNumber(connection, vendaI, 65))
        return kept;
    return nextNfce(connection, ultnfce);
}

} // namespace qv::nfe
