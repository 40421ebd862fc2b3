#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qv {

class Query;
class Tdm;

// The filters of the order query as the window's fields hold them.
struct OrderFilter {
    bool cancelled = false; // "Cancelada(s)": state 5 instead of 3
    QString pedido;         // order number, blank for any
    QString kind;           // chosen payment entry "AV - DINHEIRO", empty for any
    QString inicio;         // period "dd/mm/yyyy"; only both together filter
    QString fim;
    QString cliente; // client code, blank for any
};

// The paid (or cancelled) orders, one row per payment row, with their
// technician, payment kind and amount.
class OrderQuery {
public:
    explicit OrderQuery(Tdm& dm) : dm_(dm) {}

    // The payment-kind list: code + " - " + description, in the table's order.
    QStringList kinds();

    struct Statement {
        QStringList sql;
        QVariantList params;
    };
    // The list's statement for the filters, values bound. Throws AppError
    // "Cliente não Localizado" for a client code that is not a number,
    // "Data Inválida!" for a filled date that names no day and "O.S. não
    // Localizada" for an order number that is not one.
    static Statement statement(const OrderFilter& filter);
    // Opens the list on `list`.
    static void open(Query& list, const OrderFilter& filter);

private:
    Tdm& dm_;
};

} // namespace qv
