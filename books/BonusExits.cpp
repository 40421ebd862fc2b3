/*
 * Loads the bonus products of the groups a document sells in one query, then hands them out as
 * stock exits, one sold product at a time. One object serves one document, because the set of
 * products already given is never emptied between calls.
 */
#include "books/BonusExits.h"
#include "data/CodeSets.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>

namespace qv {

BonusExits::BonusExits(Connection& connection, const QString& groupsSold, const QVariant& source,
                       const QString& documento) {
    // The text of groupsSold stands before the NOT EXISTS part, so its placeholder comes first and
    // source must be bound ahead of the document and payee.
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT C.grupo, C.produto, C.qtd, P.undint, P.custo FROM produtos_composto "
                       "C JOIN produtos P ON P.codigo = C.produto WHERE C.grupo IN (") +
            groupsSold +
            QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM movestoque S WHERE S.documento = ? "
                           "AND S.favorecido = ? AND S.produto = C.produto) "
                           "ORDER BY C.grupo, C.produto"),
        {source, documento, kPayee});
    while (q.next())
        byGroup_[q.value(0).toString()].push_back(Row{q.value(1).toInt(), q.value(2).toDouble(),
                                                      q.value(3).toString(),
                                                      q.value(4).toDouble()});
}

std::vector<StockMovement> BonusExits::exitsFor(const StockMovement& sold, const QString& grupo) {
    std::vector<StockMovement> exits;
    const auto group = byGroup_.find(grupo);
    if (group == byGroup_.end())
        return exits;
    for (const Row& row : group->second) {
        // The insert reports false for a product already given, so one listed under two groups
        // sold leaves only once.
        if (!taken_.insert(row.produto).second)
            continue;
        StockMovement s = sold;
        s.TipoMov = QString(codes::MoveBonus);
        s.produto = row.produto;
        s.und = row.undint;
        s.qtd = row.qtd;
        s.VlrUnit = row.custo;
        s.desconto = 0.0;
        // 2.5 units at a cost of 1.25 make 3.125, stored as 3.13.
        s.VlrTotal = RoundHalfAway(row.custo * row.qtd, 2);
        s.favorecido = kPayee;
        exits.push_back(s);
    }
    return exits;
}

} // namespace qv
