#include "books/GeneratedNumbers.h"
#include "platform/core/AppError.h"
#include "platform/db/Connection.h"
#include "routines/DocumentNumbers.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace qv {

namespace {

// The seconds looked at in one reading: a burst of documents that ran ahead
// of the clock is passed a minute at a time, not a second at a time.
constexpr int kSecondsRead = 60;

// Which of `numbers` are taken: given already, or carried by rows an earlier
// version wrote, each column read through its index.
QSet<QString> taken(Connection& c, const QStringList& numbers) {
    QStringList marks;
    for (qsizetype i = 0; i < numbers.size(); ++i)
        marks << QStringLiteral("?");
    const QString in = QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    const char* const columns[][2] = {{"documento_gerado", "numero"},
                                      {"movestoque", "documento"},
                                      {"vendadevolucao", "documento"},
                                      {"docreceber", "doc"},
                                      {"financeiro", "doc"}};
    QStringList selects;
    QVariantList values;
    for (const auto& [table, column] : columns) {
        selects << QStringLiteral("SELECT %1 FROM %2 WHERE %1")
                           .arg(QLatin1String(column), QLatin1String(table)) +
                       in;
        for (const QString& n : numbers)
            values << n;
    }
    QSqlQuery q = c.run(selects.join(QStringLiteral(" UNION ")), values);
    QSet<QString> out;
    while (q.next())
        out.insert(q.value(0).toString());
    return out;
}

} // namespace

QString GeneratedNumbers::draw(Connection& connection, const QDateTime& from) {
    return draw(connection, GeneratedDocumentNumber(from));
}

QString GeneratedNumbers::draw(Connection& connection, const QString& proposed) {
    const std::optional<QDateTime> from = GeneratedDocumentMoment(proposed);
    if (!from)
        throw AppError(QStringLiteral("Documento Inválido: ") + proposed);
    for (QDateTime start = *from;; start = start.addSecs(kSecondsRead)) {
        QStringList numbers;
        for (int i = 0; i < kSecondsRead; ++i)
            numbers << GeneratedDocumentNumber(start.addSecs(i));
        const QSet<QString> held = taken(connection, numbers);
        for (const QString& number : numbers) {
            if (held.contains(number))
                continue;
            // The key waits on a counter holding the same number uncommitted;
            // ignored, the insert says the number is taken.
            if (connection
                    .run(QStringLiteral("INSERT IGNORE INTO documento_gerado (numero) VALUES (?)"),
                         {number})
                    .numRowsAffected() == 1)
                return number;
        }
    }
}

} // namespace qv
