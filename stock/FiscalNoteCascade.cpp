#include "stock/FiscalNoteCascade.h"
#include "books/StockUpdate.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"

#include <QSqlQuery>

namespace qv {

namespace {

bool isExit(const FiscalNoteKey& note) {
    return note.tipo == QLatin1String("S");
}

// The titles' table and party column of a note, and the column holding
// the note number.
struct TitleTable {
    QString table;
    QString party;
    QString number;
};

TitleTable titleTable(const FiscalNoteKey& note) {
    if (isExit(note))
        return {QStringLiteral("docreceber"), QStringLiteral("cliente"), QStringLiteral("nf")};
    return {QStringLiteral("docpagar"), QStringLiteral("fornecedor"), QStringLiteral("doc")};
}

} // namespace

BoundCondition FiscalNoteCascade::titlesOf(const QString& column, const QString& number) {
    // The prefix search uses the column's index; the character after the
    // number is then no digit (or there is none).
    return {QStringLiteral("(%1 LIKE ? ESCAPE '!' AND SUBSTRING(%1, ?, 1) NOT REGEXP '[0-9]')")
                .arg(column),
            {LikeEscaped(number) + QLatin1Char('%'), number.size() + 1}};
}

bool FiscalNoteCascade::hasSettledTitles(const FiscalNoteKey& note) {
    const TitleTable t = titleTable(note);
    const BoundCondition own = titlesOf(t.number, note.documento);
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 AND pgto IS NOT NULL LIMIT 1")
                    .arg(t.table, t.party, own.sql),
                QVariantList{note.favorecido} + own.values)
        .isValid();
}

void FiscalNoteCascade::run(const FiscalNoteKey& note) {
    Connection& c = dm_.ZConnection1;
    return RunTransaction(c, [&]() -> void {
        StockUpdate::deleteMovements(c, QStringLiteral("documento = ? AND favorecido = ?"),
                                     {note.documento, note.favorecido});
        const TitleTable t = titleTable(note);
        const BoundCondition own = titlesOf(t.number, note.documento);
        c.run(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3").arg(t.table, t.party, own.sql),
              QVariantList{note.favorecido} + own.values);
    });
}

} // namespace qv
