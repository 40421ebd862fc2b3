/*
 * Sums the open receivables and payables into eight fixed rows, letting the database choose the
 * row of each title. The SQL expression yields the row's index itself, so the order of the row
 * literals and the arithmetic of that expression have to change together. A band for which no sum
 * comes back keeps its 0.0.
 */
#include "treasury/DisbursementMap.h"
#include "treasury/OpenTitleBands.h"

namespace qv {

DisbursementMap::Rows DisbursementMap::run(Connection& conn) {
    Rows rows{{{QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("Até 30 Dias")},
               {QStringLiteral("A2"), QStringLiteral("A"), QStringLiteral("de 31 à 60 Dias")},
               {QStringLiteral("A3"), QStringLiteral("A"), QStringLiteral("de 61 à 90 Dias")},
               {QStringLiteral("A4"), QStringLiteral("A"), QStringLiteral("Maior de 90 Dias")},
               {QStringLiteral("B1"), QStringLiteral("B"), QStringLiteral("Atraso Até 30 Dias")},
               {QStringLiteral("B2"), QStringLiteral("B"), QStringLiteral("de 31 à 60 Dias")},
               {QStringLiteral("B3"), QStringLiteral("B"), QStringLiteral("de 61 à 90 Dias")},
               {QStringLiteral("B4"), QStringLiteral("B"), QStringLiteral("Maior de 90 Dias")}}};
    using namespace OpenTitleBands;
    // Rows 0 to 3 to fall due (a title due today among the first), 4 to 7
    // overdue.
    const QString band =
        QStringLiteral("case when vencto >= CURDATE() then greatest(1, %1) - 1 else 3 + %2 end")
            .arg(thirtyDayBand(daysToRun(), 4), thirtyDayBand(daysOverdue(), 4));
    // A title 45 days overdue is in band 2, and 3 + 2 gives row 5, "B2".
    for (const auto& [i, sum] : sums(conn, Book::Receivable, band))
        rows.at(i).VlrReceber = sum;
    for (const auto& [i, sum] : sums(conn, Book::Payable, band))
        rows.at(i).VlrPagar = sum;
    return rows;
}

} // namespace qv
