/*
 * One grouped SQL statement turns a document's movements of one type into items, which the caller
 * receives in product and price order. The lock flag replaces the product columns with constants
 * and adds the share lock, so both variants hand the same ten columns to one reading loop.
 */
#include "nfe/issuing/IssuedItems.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv::nfe {

std::vector<IssuedItem> ReadIssuedItems(Connection& connection, const QString& documento,
                                        const QString& tipoMov, std::optional<int> favorecido,
                                        bool lock) {
    QVariantList values{documento, tipoMov};
    // The value joins the list under the same condition that adds its placeholder below, so values
    // and question marks stay in step.
    if (favorecido)
        values << *favorecido;
    // Locked, the movements alone: a product's row locked by a sale at
    // another counter is not waited for while the document's rows are held.
    const QString products =
        lock ? QStringLiteral("NULL, NULL, NULL, 0 FROM movestoque m ")
             : QStringLiteral("p.nome, p.ncm, p.undint, COALESCE(p.redicms, 0) FROM movestoque m "
                              "LEFT JOIN produtos p ON p.codigo = m.produto ");
    // Sales of 2 and 3 of a product at one price make one item of 5, but a different unit, base or
    // ICMS value splits them. The base and ICMS are grouped on, not summed.
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT m.produto, SUM(m.qtd), m.VlrUnit, SUM(m.VlrTotal), "
                       "COALESCE(m.baseicms, 0), COALESCE(m.vlricms, 0), ") +
            products +
            QStringLiteral("WHERE m.documento = ? AND m.TipoMov = ? AND m.VlrTotal > 0 ") +
            (favorecido ? QStringLiteral("AND m.favorecido = ? ") : QString()) +
            QStringLiteral("GROUP BY m.produto, m.und, m.VlrUnit, m.baseicms, m.vlricms "
                           "ORDER BY MIN(m.produto), m.VlrUnit") +
            (lock ? QStringLiteral(" LOCK IN SHARE MODE") : QString()),
        values);
    std::vector<IssuedItem> items;
    while (q.next()) {
        IssuedItem i;
        // Columns are read by position, so a change to either product list must keep this order.
        i.produto = q.value(0).toInt();
        i.qtd = q.value(1).toDouble();
        i.vlrUnit = q.value(2).toDouble();
        i.vlrTotal = q.value(3).toDouble();
        i.baseicms = q.value(4).toDouble();
        i.vlricms = q.value(5).toDouble();
        i.nome = q.value(6).toString();
        i.ncm = q.value(7).toString();
        i.undint = q.value(8).toString();
        i.redicms = q.value(9).toDouble();
        items.push_back(i);
    }
    return items;
}

} // namespace qv::nfe
