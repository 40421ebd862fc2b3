/*
 * Works out the number for the rest of a partly paid title. nextNumber only does arithmetic on the
 * text; freeNumber repeats it until the result is absent from the numbers read for the party. The
 * lock named by lockName has to be held around freeNumber and the insert that follows.
 */
#include "books/DocumentSplit.h"
#include "platform/db/Connection.h"
#include "platform/db/LikePattern.h"

#include <QSet>

namespace qv {

namespace {
// The digits after the last "/", when there is a "/" and they are all digits.
bool splitSuffix(const QString& doc, QString& base, qulonglong& number) {
    const qsizetype slash = doc.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString suffix = doc.mid(slash + 1);
    // Eighteen digits fit in 64 bits, so neither the conversion nor the later + 1 can overflow.
    if (suffix.isEmpty() || suffix.size() > 18)
        return false;
    for (QChar c : suffix)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    base = doc.left(slash);
    number = suffix.toULongLong();
    return true;
}

} // namespace

QString DocumentSplit::nextNumber(const QString& doc) {
    QString base;
    qulonglong number = 0;
    if (!splitSuffix(doc, base, number))
        return doc + QStringLiteral("/01");
    return base + QLatin1Char('/') + QStringLiteral("%1").arg(number + 1, 2, 10, QLatin1Char('0'));
}

QString DocumentSplit::lockName(const QString& table, const QVariant& party) {
    return QStringLiteral("qv.split.%1.%2").arg(table, party.toString());
}

QString DocumentSplit::freeNumber(Connection& connection, const QString& table,
                                  const QString& partyColumn, const QVariant& party,
                                  const QString& doc) {
    QString candidate = nextNumber(doc);
    // The slash stays in the prefix: "4521/" does not match "45210/01".
    const QString base = candidate.left(candidate.lastIndexOf(QLatin1Char('/')) + 1);
    // The party's numbers of the same family, read at once.
    QSet<QString> taken;
    QSqlQuery q = connection.run(QStringLiteral("SELECT doc FROM %1 WHERE %2 = ? AND doc LIKE ? "
                                                "ESCAPE '!'")
                                     .arg(table, partyColumn),
                                 {party, LikeEscaped(base) + QLatin1Char('%')});
    while (q.next())
        taken.insert(q.value(0).toString());
    // With 4521/02 and 4521/03 taken, 4521/01 leads to 4521/04.
    while (taken.contains(candidate))
        candidate = nextNumber(candidate);
    return candidate.size() > MaxLength ? QString() : candidate;
}

} // namespace qv
