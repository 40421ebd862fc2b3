#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace qv {

class Tdm;

// "Recebimento dos Serviços": what the cashier received for orders in a
// period, by payment date and optionally by cashier, and the removal of the
// orders that never got a client.
class ServicesClosing {
public:
    explicit ServicesClosing(Tdm& dm) : dm_(dm) {}

    // Deletes, with their items and prescriptions, the orders without a
    // client opened before today, in one transaction. An order of today
    // without a client may still be in the making at another counter and
    // stays. The number of orders deleted.
    int purgeAbandoned();

    // The users' names, in the users' order, for the operator list.
    QStringList operators();

    // The window's fields.
    struct Input {
        QString inicio; // "dd/mm/yyyy"
        QString fim;
        QString operador; // a user's name, empty for all
    };
    struct Prepared {
        QDate inicio, fim;
        QString inicioText, fimText; // "dd/mm/yyyy"
        QString operador;
        std::optional<int> opcaixa; // the operator's code
    };
    // Throws AppError "Período Inválido" unless both dates are valid, and
    // "Operador não Localizado" for a name that is no user's.
    Prepared prepare(const Input& input);

    enum class Listing { Summary, Received, Cancelled, Items };
    struct Printout {
        Listing listing;
        bool receipt; // the 80 mm roll layout
        QString title;
        QString operatorLine;
        QStringList sql; // with named parameters, bound by position
        QVariantList params;
    };
    // The four listings in the order they are shown; `receipt` chooses the
    // roll layout for the first three (the items are always on the roll).
    static std::vector<Printout> plan(const Prepared& p, bool receipt);
    // The cash report's title.
    static QString cashReportTitle(const Prepared& p);

private:
    Tdm& dm_;
};

} // namespace qv
