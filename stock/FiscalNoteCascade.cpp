#include "stock/FiscalNoteCascade.h"
#include "books/PayableTitles.h"
#include "books/ReceivableTitles.h"
#include "books/StockUpdate.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"

#include <QSqlQuery>

namespace qv {

namespace {

bool isExit(const FiscalNoteKey& note) {
    return note.tipo == QLatin1String("S");
}

BoundCondition titlesOfNote(const FiscalNoteKey& note) {
    return isExit(note) ? FiscalNoteCascade::receivablesOf(note)
                        : FiscalNoteCascade::payablesOf(note);
}

QString titleTable(const FiscalNoteKey& note) {
    return isExit(note) ? QStringLiteral("docreceber") : QStringLiteral("docpagar");
}

} // namespace

void BoundCondition::addTo(Query& q, const QString& stem, int first) const {
    QString condition = sql;
    for (int i = 0, at = 0; (at = condition.indexOf(QLatin1Char('?'), at)) >= 0; ++i)
        condition.replace(at, 1, QStringLiteral(":%1%2").arg(stem).arg(i));
    q.addSql(QStringLiteral("and ") + condition);
    for (int i = 0; i < values.size(); ++i)
        q.param(first + i).setValue(values.at(i));
}

QString FiscalNoteCascade::seriesOf(const FiscalNoteKey& note) {
    return note.serie && !note.serie->isNull() ? *note.serie : QStringLiteral("");
}

namespace {

// An entry note the shop issued owns the rows of the document it was issued
// from alone, which carry that document's number: no row of the note's own
// number and party is its, though a supplier's note of that number, series
// and code holds them.
const BoundCondition kNoRow{QStringLiteral("(1 = 0)"), {}};

} // namespace

BoundCondition FiscalNoteCascade::itemsOf(const FiscalNoteKey& note, const QString& alias) {
    if (note.propria)
        return kNoRow;
    // Only the rows a note's items are written with: a sale's, a return's
    // or another stock document's row of the note's number and party is
    // never the note's, whatever tie an earlier version gave it.
    BoundCondition own{
        QStringLiteral("(%1 AND %2nftipo = ?").arg(StockUpdate::noteItems(alias), alias),
        StockUpdate::noteItemValues(note.documento, note.favorecido)};
    own.values << note.tipo;
    if (note.serie) {
        own.sql += QStringLiteral(" AND %1nfserie = ?").arg(alias);
        own.values << seriesOf(note);
    }
    own.sql += QLatin1Char(')');
    return own;
}

namespace {

// A note's titles: its party's titles of its series (any tied one when the
// note has none) that `number` (the condition on their number column, with
// its values) chooses.
BoundCondition partyTitlesOf(const FiscalNoteKey& note, const QString& alias, const QString& party,
                             const BoundCondition& number) {
    if (note.propria)
        return kNoRow;
    BoundCondition own{QStringLiteral("(%1%2 = ? AND %1nfserie %3 AND %4)")
                           .arg(alias, party,
                                note.serie ? QStringLiteral("= ?") : QStringLiteral("IS NOT NULL"),
                                number.sql),
                       {note.favorecido}};
    if (note.serie)
        own.values << FiscalNoteCascade::seriesOf(note);
    own.values += number.values;
    return own;
}

} // namespace

BoundCondition FiscalNoteCascade::payablesOf(const FiscalNoteKey& note, const QString& alias) {
    return partyTitlesOf(note, alias, QStringLiteral("fornecedor"),
                         {PayableTitles::noteTitles(alias + QStringLiteral("doc")),
                          PayableTitles::noteTitleValues(note.documento)});
}

BoundCondition FiscalNoteCascade::receivablesOf(const FiscalNoteKey& note, const QString& alias) {
    return partyTitlesOf(note, alias, QStringLiteral("cliente"),
                         {ReceivableTitles::noteTitles(alias + QStringLiteral("nf")),
                          ReceivableTitles::noteTitleValues(note.documento)});
}

bool FiscalNoteCascade::hasSettledTitles(const FiscalNoteKey& note) {
    const BoundCondition own = titlesOfNote(note);
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND pgto IS NOT NULL LIMIT 1")
                    .arg(titleTable(note), own.sql),
                own.values)
        .isValid();
}

void FiscalNoteCascade::run(const FiscalNoteKey& note) {
    Connection& c = dm_.ZConnection1;
    return RunTransaction(c, [&]() -> void {
        const BoundCondition items = itemsOf(note);
        StockUpdate::deleteMovements(c, items.sql, items.values);
        const BoundCondition titles = titlesOfNote(note);
        c.run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(titleTable(note), titles.sql),
              titles.values);
    });
}

void FiscalNoteCascade::move(const FiscalNoteKey& loaded, int favorecido, const QString& serie) {
    // An entry note the shop issued has no row of its number to take along,
    // and takes none of the party it is moved onto.
    if (loaded.propria)
        return;
    Connection& c = dm_.ZConnection1;
    const QString series = seriesOf({loaded.documento, loaded.tipo, favorecido, serie});
    return RunTransaction(c, [&]() -> void {
        const BoundCondition items = itemsOf(loaded);
        StockUpdate::setMovementNote(c, items.sql, items.values, favorecido, loaded.tipo, series);
        // An exit note's receivables stay its client's debts: they follow
        // the note's series, and a note moved onto another client leaves
        // them with the one who owes them, tied to no note of theirs, and
        // takes the new client's titles typed with its number, as a note
        // registered for that client would.
        if (isExit(loaded)) {
            const BoundCondition titles = receivablesOf(loaded);
            const bool sameClient = favorecido == loaded.favorecido;
            ReceivableTitles::setNoteSeries(c, titles.sql, titles.values,
                                            sameClient ? QVariant(series) : QVariant());
            if (!sameClient)
                ReceivableTitles::adoptUntied(c, favorecido, loaded.documento, series);
            return;
        }
        const BoundCondition titles = payablesOf(loaded);
        PayableTitles::setNote(c, titles.sql, titles.values, favorecido, series);
        // Moved onto another supplier, the note takes what that supplier
        // typed with its number before, as a note registered for it would.
        if (favorecido != loaded.favorecido) {
            StockUpdate::adoptUntied(c, loaded.documento, favorecido, series);
            PayableTitles::adoptUntied(c, favorecido, loaded.documento, series);
        }
    });
}

} // namespace qv
