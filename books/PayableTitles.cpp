/*
 * Writes payable titles and ties them to entry notes. One column table drives both ways of
 * inserting, in bulk or through the dataset. The tie rests on the database function
 * `nota_da_conta`: a condition and its values are built as a pair here, and the same function
 * answers for a single `doc` and finds the note a title names.
 */
#include "books/PayableTitles.h"
#include "books/FiscalNotes.h"
#include "books/TitleColumns.h"
#include "platform/db/LikePattern.h"

#include <QSqlQuery>

namespace qv {
namespace {

using Column = TitleColumn<PayableTitle>;

// Pairs each database column with the member that fills it; both inserts go by this table, so a
// new member of the row is not written until it has a line here.
const Column kColumns[] = {
    {"fornecedor", &PayableTitle::fornecedor},
    {"fixa", &PayableTitle::fixa},
    {"tipo", &PayableTitle::tipo},
    {"doc", &PayableTitle::doc},
    {"nf", &PayableTitle::nf},
    {"emissao", &PayableTitle::emissao},
    {"vencto", &PayableTitle::vencto},
    {"valor", &PayableTitle::valor},
    {"localcob", &PayableTitle::localcob},
    {"vlrjuros", &PayableTitle::vlrjuros},
    {"percjuros", &PayableTitle::percjuros},
    {"multa", &PayableTitle::multa},
    {"descontopgto", &PayableTitle::descontopgto},
    {"pgtoI", &PayableTitle::pgtoI},
    {"plconta", &PayableTitle::plconta},
    {"banco", &PayableTitle::banco},
    {"ag", &PayableTitle::ag},
    {"contacorrente", &PayableTitle::contacorrente},
    {"cheque", &PayableTitle::cheque},
    {"obs", &PayableTitle::obs},
    {"Operador", &PayableTitle::Operador},
    {"Data_Operacao", &PayableTitle::Data_Operacao},
    {"Hora_Operacao", &PayableTitle::Hora_Operacao},
    {"vale", &PayableTitle::vale},
    {"nfserie", &PayableTitle::nfserie},
};

} // namespace

// `doc` becomes part of the SQL text, so pass a column name, never typed data. The two
// placeholders take the values of `noteTitleValues`, in its order.
QString PayableTitles::noteTitles(const QString& doc) {
    // The prefix search reaches the titles through the column's index; the
    // rule then takes those that name the number.
    return QStringLiteral("(%1 LIKE ? ESCAPE '!' AND nota_da_conta(%1) = ?)").arg(doc);
}

// For "810" the values are "810%" and "810": the pattern lets "810-003" and "8100" through, and
// the equality then drops "8100".
QVariantList PayableTitles::noteTitleValues(const QString& documento) {
    return {LikeEscaped(documento) + QLatin1Char('%'), documento};
}

// A null from the rule makes the comparison null, which reads as 0 and so as no match.
bool PayableTitles::namesNote(Connection& connection, const QString& doc,
                              const QString& documento) {
    return connection.scalar(QStringLiteral("SELECT nota_da_conta(?) = ?"), {doc, documento})
               .toInt() == 1;
}

// A missing supplier, a blank `doc` or a `doc` that names no number returns the default note,
// before any series is searched.
PayableTitles::TitleNote PayableTitles::noteOf(Connection& connection, const QVariant& fornecedor,
                                               const QString& doc) {
    TitleNote out;
    if (fornecedor.isNull() || doc.trimmed().isEmpty())
        return out;
    const QVariant documento = connection.scalar(QStringLiteral("SELECT nota_da_conta(?)"), {doc});
    if (documento.isNull())
        return out;
    out.documento = documento.toString();
    // Assigns only the inherited series part, leaving `documento` as just set.
    static_cast<HeldSeries&>(out) =
        FiscalNotes::seriesHeld(connection, out.documento, fornecedor, QStringLiteral("E"));
    return out;
}

void PayableTitles::adoptUntied(Connection& connection, int fornecedor, const QString& documento,
                                const QString& serie) {
    // An empty number would make the pattern a bare "%", which fits every non-null `doc`.
    if (documento.isEmpty())
        return;
    // Only a null series counts as untied; a title already tied to a note, even one with an empty
    // series, is left alone.
    connection.run(QStringLiteral("UPDATE docpagar SET nfserie = ? WHERE fornecedor = ? AND "
                                  "nfserie IS NULL AND ") +
                       noteTitles(),
                   QVariantList{serie, fornecedor} + noteTitleValues(documento));
}

void PayableTitles::insert(Connection& connection, const std::vector<PayableTitle>& rows) {
    insertRows(connection, QStringLiteral("INSERT INTO docpagar"), kColumns, rows);
}

// `condition` follows WHERE as it stands, its placeholders after the two of SET. It is tested
// against the row before the change, so it may name the old supplier and series.
void PayableTitles::setNote(Connection& connection, const QString& condition,
                            const QVariantList& values, int fornecedor, const QString& nfserie) {
    connection.run(QStringLiteral("UPDATE docpagar SET fornecedor = ?, nfserie = ? WHERE ") +
                       condition,
                   QVariantList{fornecedor, nfserie} + values);
}

int PayableTitles::post(Tdm& dm, const PayableTitle& row) {
    return postRow(dm, dm.docpagar, kColumns, row);
}

} // namespace qv
