/*
 * Builds the SQL that adds rows to `docreceber`, ties them to a note's series and sets them aside
 * for a grouped bank slip. One column table drives the plain inserts and the copies to and from
 * `docreceber_agrupado`, so both tables are written by the same names in the same order.
 * Conditions come in pairs, one function giving the text and another its values, and they are
 * bound in the order the marks stand in the statement. No body here opens a transaction, so a
 * method that runs two statements counts on the caller's.
 */
#include "books/ReceivableTitles.h"
#include "books/TitleColumns.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>

namespace qv {
namespace {

using Column = TitleColumn<ReceivableTitle>;

// writtenColumns puts these names into SQL for both `docreceber` and `docreceber_agrupado`, so a
// column added here must exist in both tables.
const Column kColumns[] = {
    {"cliente", &ReceivableTitle::cliente},
    {"tipo", &ReceivableTitle::tipo},
    {"doc", &ReceivableTitle::doc},
    {"nf", &ReceivableTitle::nf},
    {"nfserie", &ReceivableTitle::nfserie},
    {"emissao", &ReceivableTitle::emissao},
    {"vencto", &ReceivableTitle::vencto},
    {"valor", &ReceivableTitle::valor},
    {"liquido", &ReceivableTitle::liquido},
    {"localcob", &ReceivableTitle::localcob},
    {"N_Numero", &ReceivableTitle::N_Numero},
    {"banco", &ReceivableTitle::banco},
    {"ag", &ReceivableTitle::ag},
    {"ContaCorrente", &ReceivableTitle::ContaCorrente},
    {"cheque", &ReceivableTitle::cheque},
    {"obs", &ReceivableTitle::obs},
    {"comissao", &ReceivableTitle::comissao},
    {"vendedor", &ReceivableTitle::vendedor},
    {"empresa", &ReceivableTitle::empresa},
};

} // namespace

// With `perc` 2.5 a title of 200.00 brings in 200 - 5 = 195.00. A percentage kept beside `dias` 0
// has no effect, since own() looks at the days alone.
double ClientTerms::net(double valor) const {
    return own() ? RoundHalfAway(valor - valor * perc / 100.0, 2) : valor;
}

std::map<int, ClientTerms> ReceivableTitles::clientTerms(Connection& connection,
                                                         const std::set<int>& debtors) {
    std::map<int, ClientTerms> out;
    // Without codes the statement would read `IN ()`, which is not valid SQL.
    if (debtors.empty())
        return out;
    QVariantList codes;
    QStringList marks;
    for (int code : debtors) {
        codes << code;
        marks << QStringLiteral("?");
    }
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT codigo, dias, perc FROM clientes WHERE codigo IN (%1)")
            .arg(marks.join(QLatin1Char(','))),
        codes);
    // A NULL `dias` or `perc` reads as 0, so such a client is in the map but has no terms of its
    // own.
    while (q.next())
        out[q.value(0).toInt()] = ClientTerms{q.value(1).toInt(), q.value(2).toDouble()};
    return out;
}

QString ReceivableTitles::saleTitles() {
    // The parentheses keep the OR together when a caller joins this to other conditions with AND.
    return QStringLiteral("(doc = ? OR doc LIKE ? ESCAPE '!')");
}

QVariantList ReceivableTitles::saleTitleValues(const QString& vendaI) {
    // For sale "000563" the values are "000563" and "000563-%": "000563-2" matches, "0005631" does
    // not. The number is escaped before the closing % is added, so that sign alone acts as a
    // wildcard.
    return {vendaI, LikeEscaped(vendaI + QLatin1Char('-')) + QLatin1Char('%')};
}

// `nf` goes into the text twice as a column name and is not bound, so it must be a name written in
// code.
QString ReceivableTitles::noteTitles(const QString& nf) {
    // The prefix search reaches the titles through the column's index; the
    // rule then takes those that name the number.
    return QStringLiteral("(%1 LIKE ? ESCAPE '!' AND nota_do_titulo(%1) = ?)").arg(nf);
}

QVariantList ReceivableTitles::noteTitleValues(const QString& documento) {
    return {LikeEscaped(documento) + QLatin1Char('%'), documento};
}

ReceivableTitles::TitleNote ReceivableTitles::noteOf(Connection& connection,
                                                     const QVariant& cliente, const QString& nf) {
    TitleNote out;
    if (cliente.isNull() || nf.trimmed().isEmpty())
        return out;
    const QVariant documento = connection.scalar(QStringLiteral("SELECT nota_do_titulo(?)"), {nf});
    if (documento.isNull())
        return out;
    out.documento = documento.toString();
    // The cast assigns the HeldSeries part alone, which leaves the `documento` set just above in
    // place.
    static_cast<HeldSeries&>(out) =
        FiscalNotes::seriesHeld(connection, out.documento, cliente, QStringLiteral("S"));
    return out;
}

void ReceivableTitles::adoptUntied(Connection& connection, int cliente, const QString& documento,
                                   const QString& serie) {
    // An empty number would make the search pattern a bare "%", with no prefix to narrow it.
    if (documento.isEmpty())
        return;
    // A title that already has a series keeps it, because `nfserie IS NULL` leaves it out; running
    // this twice changes nothing more.
    connection.run(QStringLiteral("UPDATE docreceber SET nfserie = ? WHERE cliente = ? AND "
                                  "nfserie IS NULL AND ") +
                       noteTitles(),
                   QVariantList{serie, cliente} + noteTitleValues(documento));
}

void ReceivableTitles::setNoteSeries(Connection& connection, const QString& condition,
                                     const QVariantList& values, const QVariant& nfserie) {
    // The series is bound first because SET stands before the caller's condition. That condition
    // is the whole WHERE, so it may hold an OR without parentheses.
    connection.run(QStringLiteral("UPDATE docreceber SET nfserie = ? WHERE ") + condition,
                   QVariantList{nfserie} + values);
}

void ReceivableTitles::insert(Connection& connection, const std::vector<ReceivableTitle>& rows) {
    insertRows(connection, QStringLiteral("INSERT INTO docreceber"), kColumns, rows);
}

int ReceivableTitles::post(Tdm& dm, const ReceivableTitle& row) {
    return postRow(dm, dm.docreceber, kColumns, row);
}

namespace {

// The columns a kept title holds, as the writer's, in its order.
QString writtenColumns(const QString& alias = QString()) {
    // The alias carries its own dot: "D." gives "D.cliente, D.tipo" and so on.
    QStringList names;
    for (const Column& c : kColumns)
        names << alias + QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

} // namespace

void ReceivableTitles::keepGrouped(Connection& connection, const QString& grupo,
                                   const std::vector<GroupedSale>& sales) {
    if (sales.empty())
        return;
    // One statement: the sales as a derived table, each with its client and
    // the pattern of its instalments.
    QStringList rows;
    // The group comes first among the values, as its mark in the outer SELECT stands before those
    // of the derived table.
    QVariantList values{grupo};
    for (const GroupedSale& s : sales) {
        // The first SELECT alone names the columns, since a UNION takes its names from there.
        rows << (rows.isEmpty() ? QStringLiteral("SELECT ? AS vendaI, ? AS cliente, ? AS parcela")
                                : QStringLiteral("SELECT ?, ?, ?"));
        values << s.vendaI << s.cliente << LikeEscaped(s.vendaI) + QStringLiteral("-%");
    }
    // This copies the titles and leaves those in `docreceber` where they are. UNION ALL keeps
    // repeated rows, so a sale listed twice would have its titles kept twice and later restored
    // twice.
    connection.run(QStringLiteral("INSERT INTO docreceber_agrupado (grupo, vendaI, %1) SELECT ?, "
                                  "S.vendaI, %2 FROM docreceber D JOIN (%3) S ON D.cliente = "
                                  "S.cliente AND (D.doc = S.vendaI OR D.doc LIKE S.parcela "
                                  "ESCAPE '!') WHERE D.pgto IS NULL ORDER BY D.cod")
                       .arg(writtenColumns(), writtenColumns(QStringLiteral("D.")),
                            rows.join(QStringLiteral(" UNION ALL "))),
                   values);
}

std::vector<std::pair<QString, double>> ReceivableTitles::groupedShares(Connection& connection,
                                                                        const QString& grupo) {
    std::vector<std::pair<QString, double>> out;
    QSqlQuery q = connection.run(QStringLiteral("SELECT vendaI, SUM(valor) FROM "
                                                "docreceber_agrupado WHERE grupo = ? GROUP BY "
                                                "vendaI ORDER BY vendaI"),
                                 {grupo});
    while (q.next())
        out.emplace_back(q.value(0).toString(), RoundHalfAway(q.value(1).toDouble(), 2));
    return out;
}

void ReceivableTitles::restoreGrouped(Connection& connection, const QString& grupo) {
    // The copy back must run before the delete, which removes its source. `cod` is not among the
    // written columns, so the titles do not return under their former keys. Should the insert
    // stand without the delete, a second call would add the titles again.
    connection.run(QStringLiteral("INSERT INTO docreceber (%1) SELECT %1 FROM docreceber_agrupado "
                                  "WHERE grupo = ? ORDER BY id")
                       .arg(writtenColumns()),
                   {grupo});
    connection.run(QStringLiteral("DELETE FROM docreceber_agrupado WHERE grupo = ?"), {grupo});
}

void ReceivableTitles::insertRemainder(Connection& connection, int paidTitle, const QString& doc,
                                       const QString& obs, const QDate& emissao, double rest) {
    // The amount is bound twice, for `valor` and for `liquido`, and the paid title's key last. A
    // key that finds no row inserts nothing and raises no error here. Columns not named, such as
    // `nf` and `vendedor`, are not carried over.
    connection.run(
        QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, obs, emissao, vencto, valor, "
                       "liquido, localcob, N_Numero, banco, ag, ContaCorrente, cheque) "
                       "SELECT cliente, tipo, ?, ?, IF(emissao IS NULL, NULL, ?), vencto, "
                       "IF(valor IS NULL, NULL, ?), IF(liquido IS NULL, NULL, ?), localcob, "
                       "N_Numero, banco, ag, ContaCorrente, cheque FROM docreceber WHERE cod = ?"),
        {doc, obs, emissao, rest, rest, paidTitle});
}

} // namespace qv
