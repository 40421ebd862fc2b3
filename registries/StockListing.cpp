/*
 * Turns a stock filter into one query over `produtos` and opens the caller's dataset on it, and
 * supplies the title, group choices and company heading that go with the listing. Conditions and
 * their bound values are gathered in two lists that must stay in step.
 */
#include "registries/StockListing.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"

#include <QSqlQuery>

namespace qv {

QString StockListing::title(const StockListingFilter& f) {
    QString t = QStringLiteral("Relatório - Estoque Físico");
    if (!f.grupo.isEmpty())
        t += QStringLiteral(" - Grupo: ") + f.grupo;
    return t;
}

void StockListing::open(Query& rows, const StockListingFilter& f) {
    QStringList where;
    QVariantList values;
    // Geral gives an empty text, which adds no condition.
    const QString sign =
        f.sign == StockListingFilter::Sign::Positivo         ? QStringLiteral("(Estoque>0)")
        : f.sign == StockListingFilter::Sign::ZeradoNegativo ? QStringLiteral("(Estoque<=0)")
                                                             : QString();
    if (!f.ativo.isEmpty()) {
        where << QStringLiteral("(ativo = :ativo)");
        // "SIM" is compared as "S" and "NÃO" as "N".
        values << f.ativo.left(1).toUpper();
    } else if (!sign.isEmpty()) {
        where << sign;
    }
    if (!f.grupo.isEmpty()) {
        where << QStringLiteral("(grupo = :grupo)");
        // The code is cut out by position, not at the blank: "012 Tintas" gives "012 ", trimmed to
        // "012".
        values << f.grupo.left(4).trimmed();
    }
    if (!f.ativo.isEmpty() && !sign.isEmpty())
        where << sign;
    rows.close();
    rows.clearSql();
    rows.addSql(QStringLiteral("Select Codigo, Nome, Compra, ncm, Venda, Estoque From produtos "));
    if (!where.isEmpty())
        rows.addSql(QStringLiteral("where ") + where.join(QStringLiteral(" and ")));
    rows.addSql(QStringLiteral("order by nome"));
    // Values are set by position, so each must be appended in the order its placeholder joined
    // `where`. The sign conditions have no placeholder and can stand anywhere without shifting the
    // numbering.
    for (int i = 0; i < values.size(); ++i)
        rows.param(i).setValue(values.at(i));
    rows.open();
}

QStringList StockListing::groups(Tdm& dm) {
    QStringList out;
    QSqlQuery q =
        dm.ZConnection1.run(QStringLiteral("SELECT codigo, descricao FROM grupos ORDER BY codigo"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return out;
}

CompanyHeading StockListing::company(Tdm& dm) {
    return ShopParameters::heading(dm.ZConnection1);
}

} // namespace qv
