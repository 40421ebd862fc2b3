#include "nfe/issuing/NoteNumbers.h"
#include "data/ShopParameters.h"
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

// A sale's NF-e number is of the series its note was authorised in, kept
// beside the number (`nf_serie`); a number kept without one (typed, or
// given before the series was kept) is of series 1.
const QString kSaleOfSeries = QStringLiteral("(V.nf_serie = ? OR (V.nf_serie IS NULL AND ? = 1))");

} // namespace

int NoteNumbers::nextNfe(Connection& connection, int serie) {
    // Notes typed by hand into the register may carry letters; only whole
    // numbers count. Each note of the shop's numbering (every exit note, and
    // every note the shop issued, its entry notes too) keeps its number and
    // series as numbers when they are whole (a note given no series is of
    // series 1), indexed together, and the sales of the series are read as
    // the two halves of their rule, each on the index of the series and the
    // number: every term is one probe, however large the register and
    // whatever the mix of series.
    const QVariant highest = connection.scalar(
        QStringLiteral(
            "SELECT GREATEST("
            "COALESCE((SELECT MAX(propria_numero) FROM nf WHERE propria_serie = ?), 0), "
            "COALESCE((SELECT MAX(V.nf) FROM venda V WHERE V.nf_serie = ?), 0), "
            "COALESCE((SELECT MAX(V.nf) FROM venda V WHERE V.nf_serie IS NULL AND ? = 1), 0), "
            "COALESCE((SELECT MAX(numero) FROM nfe_emissao WHERE modelo = 55 AND serie = ?), 0))"),
        {serie, serie, serie, serie});
    return highest.toInt() + 1;
}

bool NoteNumbers::takenBySale(Connection& connection, int serie, int numero,
                              const QString& except) {
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM venda V WHERE V.nf = ? AND V.vendaI <> ? AND ") +
                    kSaleOfSeries + QStringLiteral(" LIMIT 1"),
                {numero, except, serie, serie})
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

int NoteNumbers::next(Connection& connection, int modelo, int serie) {
    if (modelo == 65)
        return nextNfce(connection, ShopParameters::read(connection).ultnfce, serie);
    return nextNfe(connection, serie);
}

int NoteNumbers::saleNfce(Connection& connection, const QString& vendaI, int ultnfce) {
    if (const int kept = keptNumber(connection, vendaI, 65, 1))
        return kept;
    return nextNfce(connection, ultnfce);
}

} // namespace qv::nfe
