#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace qv {

class Query;
class Tdm;

// What the operator filled on the client listing window.
struct ClientListingFilter {
    enum class PersonType { Geral, Fisica, Juridica };
    enum class BreakBy { Geral, Bairro, Cidade };
    PersonType type = PersonType::Geral;
    QString city;
    QString district;
    std::optional<int> salesperson; // the salesperson's code
    QString salespersonName;
    std::optional<int> month; // birth month, 1 to 12
    BreakBy breakBy = BreakBy::Geral;
};

// The statement of one listing with its values, bound in the order of its
// parameters.
struct ClientListingQuery {
    QString sql;
    QVariantList values;
    QString title;
    QString groupColumn;  // empty: no group band
    QString groupCaption; // "BAIRRO:", "CIDADE:"
};

// The data of the client listings and the birthday list.
class ClientListing {
public:
    explicit ClientListing(Tdm& dm) : dm_(dm) {}

    // Distinct filled cities and districts of the clients, in order.
    QStringList cities() const;
    QStringList districts() const;
    // The salespeople as the program records them, employees with a
    // nickname, together with rows of the older salesperson type 'V'; names
    // in order, each once.
    QStringList salespeople() const;
    // The code of the salesperson of that name; nothing when none.
    std::optional<int> salespersonCode(const QString& name) const;

    // The month as typed: nothing for an empty text; false in `valid` for
    // anything but a whole number from 1 to 12.
    static std::optional<int> parseMonth(const QString& typed, bool* valid);

    // The analytic list (also its labels and cards): every filled condition
    // applies together; a salesperson puts its name in the title.
    static ClientListingQuery analytic(const ClientListingFilter& filter);
    // The synthetic list: person type and month only, by name.
    static ClientListingQuery synthetic(const ClientListingFilter& filter);
    // The clients born in the month, by name.
    static ClientListingQuery birthdays(int month);
    // Opens `rows` on the listing's statement.
    static void open(Query& rows, const ClientListingQuery& query);

private:
    Tdm& dm_;
};

} // namespace qv
