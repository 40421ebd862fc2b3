#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qv {

class Connection;

// The ranked lists of what was sold in a period: products sold at the
// counter (sale movements of the stock), items of the paid service and
// optics orders, and those items per technician. One grouped statement
// each, every value bound.
class AbcCurves {
public:
    enum class Order { Quantidade, Valor, Lucratividade };

    // The products and services windows' filters, as read from them.
    struct Request {
        QDate inicial;      // invalid when blank or not a date
        QDate final;        //
        QString favorecido; // the client code as typed; empty: every client
        QString grupo;      // the chosen group item ("0101 LENTES"); empty: all
        Order order = Order::Quantidade;
    };

    enum class Outcome {
        Ready,
        Incomplete,    // a date blank or not a date: nothing happens
        UnknownClient, // "Cliente não Localizado"
    };

    struct Row {
        QString nome;
        QString und;
        double QTD = 0.0;
        double Total = 0.0;
        // None where the database's division has no value (a quantity or a
        // cost of 0).
        std::optional<double> PrecoMedio;
        std::optional<double> CustoTotal; // products only
        std::optional<double> Lucratividade;
    };
    struct Curve {
        Outcome outcome = Outcome::Ready;
        QString message;
        QString title;
        std::vector<Row> rows;
    };

    struct TechnicianRow {
        QString nometec; // the technician (user who released the order)
        QString nome;    // the item (analytic only)
        double qtd = 0.0;
        double total = 0.0;
    };
    struct TechnicianCurve {
        Outcome outcome = Outcome::Ready;
        QString title;
        std::vector<TechnicianRow> rows;
    };

    static QString unknownClientMessage() { return QStringLiteral("Cliente não Localizado"); }

    // The group items: `codigo` + " " + `descricao`, sorted.
    static QStringList groupItems(Connection& connection);
    // The trade name of the client typed; nothing when the text is not a
    // code or no client has it.
    static std::optional<QString> clientName(Connection& connection, const QString& typed);

    // Sale movements ('SV') of the period joined to their products, by name.
    // The cost counts each movement's units at the package's purchase price
    // over the units of the package (a package of fewer than 1 counts as 1).
    static Curve products(Connection& connection, const Request& request);
    // Items of the orders paid in the period and not cancelled, by name; the
    // cost share is of each item's own cost.
    static Curve services(Connection& connection, const Request& request);
    // The same items by technician and item (analytic) or by technician.
    static TechnicianCurve technicians(Connection& connection, const QDate& inicial,
                                       const QDate& final, bool analytic);
};

} // namespace qv
