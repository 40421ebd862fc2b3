#include "nfe/issuing/NoteNumbers.h"
#include "nfe/issuing/NoteRecords.h"
#include "platform/db/Connection.h"

#include <algorithm>

namespace qv::nfe {
namespace {

// The number the document's last note of the series keeps for it: one
// without an answer yet, one the authority refused, or one that never left.
int keptNumber(Connection& connection, const QString& documento, int modelo, int serie) {
    const std::optional<NoteRecord> last =
        NoteRecords::lastOf(connection, documento, modelo, serie);
    if (last && (last->situacao == NoteRecord::semResposta() || last->keepsNumber()))
        return last->numero;
    return 0;
}

// The series of sale V's NF-e number: the series of the note this program
// issued with it, or 1 when none is recorded.
const QString kSaleSeries = QStringLiteral(
    "COALESCE((SELECT E.serie FROM nfe_emissao E WHERE E.modelo = 55 AND E.documento = V.vendaI "
    "AND E.numero = V.nf ORDER BY E.id DESC LIMIT 1), 1)");

} // namespace

int NoteNumbers::nextNfe(Connection& connection, int serie) {
    // Notes typed by hand into the register may carry letters; only whole
    // numbers count. A sale's number is of another series than 1 only
    // through a note of that series in nfe_emissao, which the last term
    // counts already: the sales are read for series 1 alone, from the
    // highest number down (the index on venda.nf) to the first of series 1,
    // so that the series is looked up for a few sales rather than for all.
    const QString sales = serie == 1 ? QStringLiteral("COALESCE((SELECT V.nf FROM venda V "
                                                      "WHERE V.nf > 0 AND ") +
                                           kSaleSeries +
                                           QStringLiteral(" = 1 ORDER BY V.nf DESC LIMIT 1), 0), ")
                                     : QString();
    const QVariant highest = connection.scalar(
        QStringLiteral("SELECT GREATEST("
                       "COALESCE((SELECT MAX(CAST(documento AS UNSIGNED)) FROM nf WHERE tipo = 'S' "
                       "AND documento REGEXP '^[0-9]{1,9}$' AND ("
                       "(serie REGEXP '^[0-9]{1,9}$' AND CAST(serie AS UNSIGNED) = ?) OR "
                       "((serie IS NULL OR serie = '') AND ? = 1))), 0), ") +
            sales +
            QStringLiteral("COALESCE((SELECT MAX(numero) FROM nfe_emissao WHERE modelo = 55 "
                           "AND serie = ?), 0))"),
        {serie, serie, serie});
    return highest.toInt() + 1;
}

bool NoteNumbers::takenBySale(Connection& connection, int serie, int numero,
                              const QString& except) {
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM venda V WHERE V.nf = ? AND V.vendaI <> ? AND ") +
                    kSaleSeries + QStringLiteral(" = ? LIMIT 1"),
                {numero, except, serie})
        .isValid();
}

int NoteNumbers::saleNfe(Connection& connection, const QString& vendaI) {
    const QVariant own =
        connection.scalar(QStringLiteral("SELECT MAX(nf) FROM venda WHERE vendaI = ?"), {vendaI});
    if (!own.isNull() && own.toInt() > 0)
        return own.toInt();
    if (const int kept = keptNumber(connection, vendaI, 55, 1))
        return kept;
    return nextNfe(connection);
}

int NoteNumbers::nextNfce(Connection& connection, int ultnfce, int serie) {
    return std::max(ultnfce, NoteRecords::highest(connection, 65, serie)) + 1;
}

int NoteNumbers::saleNfce(Connection& connection, const QString& vendaI, int ultnfce) {
    if (const int kept = keptNumber(connection, vendaI, 65, 1))
        return kept;
    return nextNfce(connection, ultnfce);
}

} // namespace qv::nfe
