#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace qv {

class Connection;

// A closed sale as its closed `venda` rows hold it: a sale paid in several
// kinds has one row per kind, all with the same number; the amounts are
// their sums, the other values those of the first row. The client is who
// bought (`SaleBuyer`), never the card operator a card's part names.
struct ClosedSale {
    QDate data;
    QString operador;
    int cliente = 0;
    int vendedor = 0;
    double subtotal = 0.0;
    double desconto = 0.0;
    double total = 0.0;

    // Nothing when no closed row has that number. With `lock` the rows stay
    // locked until the current transaction ends.
    static std::optional<ClosedSale> read(Connection& connection, const QString& vendaI, bool lock);
};

} // namespace qv
