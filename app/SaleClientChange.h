#pragma once
#include <QString>
#include <QVariant>
#include <optional>

namespace qv {

class Tdm;

// Sets the client of a sale closed without one, from its "FINAL VENDA" audit
// row: the sale's buyer (`SaleBuyer`) and the sale's exit movements become
// the client, each part keeps who owes it, and the change is audited, in one
// transaction.
class SaleClientChange {
public:
    enum class Outcome { Changed, NotASaleWithoutClient, ClientNotFound };

    explicit SaleClientChange(Tdm& dm) : dm_(dm) {}

    // The sale number of a "FINAL VENDA - <number>" history; nothing for any
    // other history. The number runs to the next blank, so longer numbers
    // ("1234-1000000") are read whole.
    static std::optional<QString> saleNumberOf(const QString& historico);
    // The same for a row whose payee is 0 (a sale closed without client);
    // nothing for any other row.
    static std::optional<QString> saleOf(const QString& historico, const QVariant& favorecido);

    // Gives the sale of the row the client typed. A code that is not a whole
    // number or names no client changes nothing (ClientNotFound).
    Outcome change(const QString& historico, const QVariant& favorecido, const QString& typed);

private:
    Tdm& dm_;
};

} // namespace qv
