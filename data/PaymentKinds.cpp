/*
 * Builds the kind boxes' list from `formapagto` and checks a box's text against the same table;
 * the " - " between code and description must stay the same in both queries.
 */
#include "data/PaymentKinds.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {

const QString PaymentKinds::kUnknown = QStringLiteral("Forma Pagamento Inválida");

QStringList PaymentKinds::texts(Connection& connection) {
    QStringList out;
    QSqlQuery q = connection.run(QStringLiteral("SELECT codigo, descricao FROM formapagto"));
    while (q.next())
        out << q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
    return out;
}

bool PaymentKinds::exists(Connection& connection, const QString& kindText) {
    const QString text = kindText.trimmed();
    if (text.size() < 2)
        return false;
    // The first two characters pick the row and the whole text must then match it: "01 - X" is
    // looked up under "01".
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM formapagto WHERE codigo = ? AND "
                               "(codigo = ? OR CONCAT(codigo, ' - ', descricao) = ?) LIMIT 1"),
                {text.left(2), text, text})
        .isValid();
}

} // namespace qv
