/*
 * Adds up the unsettled receivable or payable titles per band, with the caller's SQL expression
 * pasted into the statement as the grouping key.
 */
#include "treasury/OpenTitleBands.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv::OpenTitleBands {

std::map<int, double> sums(Connection& conn, Book book, const QString& band) {
    const bool receivable = book == Book::Receivable;
    QSqlQuery q =
        conn.run(QStringLiteral("select %1 as faixa, sum(%2) from %3 "
                                "where (pgto is null) and (vencto is not null) "
                                "group by faixa")
                     .arg(band, receivable ? QStringLiteral("liquido") : QStringLiteral("valor"),
                          receivable ? QStringLiteral("docreceber") : QStringLiteral("docpagar")));
    // A band without titles gets no row and so no key here, not a key holding zero.
    std::map<int, double> out;
    while (q.next())
        out[q.value(0).toInt()] = q.value(1).toDouble();
    return out;
}

} // namespace qv::OpenTitleBands
