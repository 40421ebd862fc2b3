/*
 * Finishes a started order in the name of a technician picked from the users' list. The name is
 * first turned into a user code, and only then is the order handed to OrderBook, which does the
 * writing.
 */
#include "serviceorders/OrderFinishing.h"
#include "data/Tdm.h"
#include "serviceorders/OrderBook.h"

#include <QSqlQuery>

namespace qv {

QStringList OrderFinishing::technicians() {
    QSqlQuery q = dm_.ZConnection1.run(QStringLiteral("SELECT nome FROM usuarios ORDER BY codigo"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// When several users have exactly this name, the lowest code wins. An empty name is answered
// without a query.
std::optional<int> OrderFinishing::technician(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    // The server's comparison ignores case and trailing blanks: the exact
    // match is made here.
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT codigo, nome FROM usuarios WHERE nome = ? ORDER BY codigo"), {name});
    while (q.next())
        if (q.value(1).toString() == name)
            return q.value(0).toInt();
    return std::nullopt;
}

// An unknown name returns before the order is touched. A false result from OrderBook is reported
// as NotStarted, whichever condition failed there.
OrderFinishing::Outcome OrderFinishing::finish(int pedido, const QString& technicianName,
                                               const QString& hora) {
    const std::optional<int> code = technician(technicianName);
    if (!code)
        return Outcome::NoTechnician;
    return OrderBook(dm_).finish(pedido, *code, technicianName, hora) ? Outcome::Finished
                                                                      : Outcome::NotStarted;
}

} // namespace qv
