/*
 * Builds the SQL, bound values and titles of the client listings, and supplies the choices that
 * fill their filter. A filter goes into analytic() or synthetic(), or a month into birthdays();
 * the resulting ClientListingQuery is then run on a dataset by open(). Conditions and values are
 * gathered in two parallel lists, and open() binds by position, so the order in which they are
 * appended must stay the same in both.
 */
#include "registries/ClientListing.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"

#include <QSqlQuery>

namespace qv {

namespace {

// Runs the statement and collects its first column as text, in the order the database returns the
// rows.
QStringList column(Tdm& dm, const QString& sql, const QVariantList& values = {}) {
    QStringList out;
    QSqlQuery q = dm.ZConnection1.run(sql, values);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The conditions shared by the analytic and synthetic lists: person type
// and birth month.
void addTypeAndMonth(const ClientListingFilter& f, QStringList& where, QVariantList& values) {
    if (f.type == ClientListingFilter::PersonType::Fisica)
        where << QStringLiteral("tipo = 'F'");
    else if (f.type == ClientListingFilter::PersonType::Juridica)
        where << QStringLiteral("tipo = 'J'");
    // The month is the one condition here with a bound value; the type is written into the SQL, so
    // it adds nothing to `values`.
    if (f.month) {
        where << QStringLiteral("EXTRACT(MONTH FROM dtnasc) = :mes");
        values << *f.month;
    }
}

// Joins the conditions with "and", each in its own parentheses so that one containing "or" could
// not change the meaning of the rest. For example, tipo = 'F' and cidade = :cidade give " where
// (tipo = 'F') and (cidade = :cidade)"; no conditions give an empty text and so all clients.
QString whereClause(const QStringList& where) {
    if (where.isEmpty())
        return QString();
    return QStringLiteral(" where (") + where.join(QStringLiteral(") and (")) + QLatin1Char(')');
}

// Whether the analytic title names the salesperson: for all types, a
// salesperson alone, with a city, or with a city and a district, the month
// left empty; for companies a salesperson alone; for persons never.
bool namesSalesperson(const ClientListingFilter& f) {
    if (!f.salesperson)
        return false;
    const bool city = !f.city.isEmpty();
    const bool district = !f.district.isEmpty();
    switch (f.type) {
    case ClientListingFilter::PersonType::Geral:
        // Without a month, the one combination refused is a district with no city.
        return !f.month && (city || !district);
    case ClientListingFilter::PersonType::Juridica:
        // The month is not looked at here, so a company list limited to a month still names the
        // salesperson.
        return !city && !district;
    case ClientListingFilter::PersonType::Fisica:
        break;
    }
    return false;
}

} // namespace

QStringList ClientListing::cities() const {
    // In the order the clients' rows hold them first.
    return column(dm_, QStringLiteral("SELECT cidade FROM clientes WHERE cidade <> '' "
                                      "GROUP BY cidade ORDER BY MIN(codigo)"));
}

QStringList ClientListing::districts() const {
    return column(dm_, QStringLiteral("SELECT bairro FROM clientes WHERE bairro <> '' "
                                      "GROUP BY bairro ORDER BY MIN(codigo)"));
}

QStringList ClientListing::salespeople() const {
    // The parentheses around the OR matter: AND binds tighter, so without them rows of type 'V'
    // with an empty name would be listed.
    return column(dm_, QStringLiteral("SELECT DISTINCT nome FROM fornecedores WHERE nome <> '' "
                                      "AND ((funcao <> '' AND apelido <> '') OR tipo = 'V') "
                                      "ORDER BY nome"));
}

std::optional<int> ClientListing::salespersonCode(const QString& name) const {
    // The condition on who counts as a salesperson repeats the one in salespeople(), so the two
    // must change together. When several share a name, the lowest code wins.
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT codigo FROM fornecedores WHERE nome = ? "
                       "AND ((funcao <> '' AND apelido <> '') OR tipo = 'V') ORDER BY codigo"),
        {name});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

std::optional<int> ClientListing::parseMonth(const QString& typed, bool* valid) {
    const QString t = typed.trimmed();
    *valid = true;
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int m = t.toInt(&ok);
    // toInt fails on texts such as "3,5" or "abc"; 0 and 13 are numbers but fall outside the
    // range. An empty text has already returned as valid with no month.
    if (!ok || m < 1 || m > 12) {
        *valid = false;
        return std::nullopt;
    }
    return m;
}

ClientListingQuery ClientListing::analytic(const ClientListingFilter& f) {
    ClientListingQuery q;
    QStringList where;
    // Type and month go first, so the month, when given, is value 0; city, district and
    // salesperson follow in the order their conditions are added.
    addTypeAndMonth(f, where, q.values);
    if (!f.city.isEmpty()) {
        where << QStringLiteral("cidade = :cidade");
        q.values << f.city;
    }
    if (!f.district.isEmpty()) {
        where << QStringLiteral("bairro = :bairro");
        q.values << f.district;
    }
    if (f.salesperson) {
        where << QStringLiteral("vendedor = :vendedor");
        q.values << *f.salesperson;
    }
    q.title = namesSalesperson(f)
                  ? QStringLiteral("Relatório de Clientes - Vendedor(a): ") + f.salespersonName
                  : QStringLiteral("Relatório de Clientes - Analítico");
    // This order serves the break by city, the last branch below. With a break, the group column
    // must lead the sort, or the same city or district would appear in several separate groups.
    QString order = QStringLiteral(" order by cidade,nome");
    if (f.breakBy == ClientListingFilter::BreakBy::Geral) {
        order = QStringLiteral(" order by nome");
    } else if (f.breakBy == ClientListingFilter::BreakBy::Bairro) {
        q.groupColumn = QStringLiteral("bairro");
        q.groupCaption = QStringLiteral("BAIRRO:");
        order = QStringLiteral(" order by bairro,nome");
    } else {
        q.groupColumn = QStringLiteral("cidade");
        q.groupCaption = QStringLiteral("CIDADE:");
    }
    q.sql = QStringLiteral("select * from clientes") + whereClause(where) + order;
    return q;
}

ClientListingQuery ClientListing::synthetic(const ClientListingFilter& f) {
    ClientListingQuery q;
    QStringList where;
    addTypeAndMonth(f, where, q.values);
    q.title = QStringLiteral("Relatório de Clientes - Sintético");
    q.sql = QStringLiteral("select * from clientes") + whereClause(where) +
            QStringLiteral(" order by nome");
    return q;
}

ClientListingQuery ClientListing::birthdays(int month) {
    ClientListingQuery q;
    // The month is bound as given, with no range check; parseMonth() does that check for typed
    // text.
    q.values << month;
    q.title = QStringLiteral("Aniversariantes do Mês: %1").arg(month);
    q.sql = QStringLiteral("select * from clientes where (EXTRACT(MONTH FROM dtnasc) = :mes) "
                           "order by nome");
    return q;
}

void ClientListing::open(Query& rows, const ClientListingQuery& q) {
    rows.close();
    rows.setSql(q.sql);
    // Parameters are set by index, not by name, after the new SQL is in place and before the
    // dataset opens.
    for (int i = 0; i < q.values.size(); ++i)
        rows.param(i).setValue(q.values.at(i));
    rows.open();
}

} // namespace qv
