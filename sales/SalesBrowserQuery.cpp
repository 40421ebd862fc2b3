/*
 * Builds each sales list as lines of SQL beside a list of values, then opens it on the caller's
 * query. Both lists start from listHead, add their own conditions and hand text and values to
 * openOn. Values meet their placeholders by position, so a condition and its value must be added
 * together and in the same order. The movements query is built separately, and the remaining
 * methods run one short statement each on the connection.
 */
#include "sales/SalesBrowserQuery.h"
#include "data/CodeSets.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>

namespace qv {

namespace {

// The columns of the sales list. Its one value, bound first: the status
// of a denied note, so that a sale whose last NFC-e was denied shows that
// note's number and status.
QStringList listHead() {
    // The subselect looks at the newest model 65 emission only. With emission 10 denied and 12
    // not, the column is null; with 12 denied, numero 57 and cstat 302, it reads "57 - denegada
    // (302)". Both joins are inner, so a sale without a matching client or payment kind is not
    // listed. openList extends the third string by its index, so the select columns must end
    // there.
    return {QStringLiteral("select V.vendaI,P.Descricao,V.cliente,C.nome,"),
            QStringLiteral("V.subtotal,V.desconto,V.total, V.itens,V.data,V.nf,V.protocolo_nfce,"),
            QStringLiteral("(select if(E.situacao = :denegada, concat(E.numero, ' - denegada (', "
                           "E.cstat, ')'), null) from nfe_emissao E where E.modelo = 65 and "
                           "E.documento = V.vendaI order by E.id desc limit 1) as nfce_denegada"),
            QStringLiteral("from venda V, clientes C, formapagto P"),
            QStringLiteral("where (V.cliente=C.codigo) and (V.formapagto=P.codigo)")};
}

// Binds by index: values.at(0) goes to the first placeholder in the text, which is the status in
// listHead. The old text is cleared first, since addSql appends.
void openOn(Query& q, const QStringList& lines, const QVariantList& values) {
    q.close();
    q.clearSql();
    for (const QString& line : lines)
        q.addSql(line);
    for (int i = 0; i < values.size(); ++i)
        q.param(i).setValue(values.at(i));
    for (const char* column : {"subtotal", "desconto", "total"})
        q.setDisplayFormat(QLatin1String(column), MoneyPicture());
    q.open();
}

} // namespace

double SalesBrowserQuery::openList(Query& list, const Filter& filter) {
    QStringList lines = listHead();
    // The status leads because its placeholder stands in the select part, ahead of every condition
    // added below.
    QVariantList values{QString(codes::NoteDenied)};
    lines << QStringLiteral("and (V.fechada= 'S')");
    if (!filter.vendaI.isEmpty()) {
        lines << QStringLiteral("and (V.vendaI = :venda)");
        values << filter.vendaI;
    }
    if (!filter.formapagto.isEmpty()) {
        lines << QStringLiteral("and (V.formapagto= :tipo)");
        values << filter.formapagto;
    }
    // A period with one valid date is ignored altogether; with two, both end days are included.
    if (filter.start.isValid() && filter.end.isValid()) {
        lines << QStringLiteral("and (V.data between :inicio and :fim)");
        values << filter.start << filter.end;
    }
    // Tests whether a code is present, not its value, so a client code of 0 still narrows the
    // list.
    if (filter.cliente) {
        lines << QStringLiteral("and (V.cliente = :cliente)");
        values << *filter.cliente;
    }
    // The sum runs over the very rows listed and comes with them, in every
    // row: one statement, however the grid fetches the rows.
    lines[2] += QStringLiteral(", sum(V.total) over () as totalgeral");
    lines << QStringLiteral("order by V.data,V.vendaI");
    openOn(list, lines, values);
    // The sum travels in the rows themselves, so without a row there is no field to read it from.
    if (list.isEmpty())
        return 0.0;
    return RoundHalfAway(list.fieldByName(QStringLiteral("totalgeral")).asFloat(), 2);
}

void SalesBrowserQuery::openNfceList(Query& list, const QDate& start, const QDate& end,
                                     const QString& local) {
    QStringList lines = listHead();
    lines << QStringLiteral("and (V.protocolo_nfce is not null)")
          << QStringLiteral("and (V.fechada= 'S')") << QStringLiteral("and (V.local= :local)")
          << QStringLiteral("and (V.data between :inicio and :fim)")
          << QStringLiteral("order by V.data,V.vendaI");
    // The order follows the text: status in the select part, then location, then the two dates.
    openOn(list, lines, {QString(codes::NoteDenied), local, start, end});
}

double SalesBrowserQuery::openMovements(Query& movements, const QString& vendaI) {
    movements.close();
    movements.clearSql();
    movements.addSql(QStringLiteral("select E.documento,E.favorecido,E.produto,E.data,E.TipoMov,"));
    movements.addSql(QStringLiteral("E.und,E.qtd,E.VlrUnit,E.VlrTotal,P.nome,P.ncm"));
    movements.addSql(QStringLiteral("from movestoque E, produtos P"));
    // An inner join: a movement whose product has no row in produtos is missing from the grid and
    // from the sum alike.
    movements.addSql(QStringLiteral("where (E.produto=P.codigo)"));
    movements.addSql(QStringLiteral("and (E.documento = :documento)"));
    movements.param(0).setValue(vendaI);
    movements.setDisplayFormat(QStringLiteral("VlrUnit"), MoneyPicture());
    movements.setDisplayFormat(QStringLiteral("VlrTotal"), MoneyPicture());
    movements.open();
    // A sale has a handful of movements: they are all read for the grid.
    const int total = movements.fieldByName(QStringLiteral("VlrTotal")).index();
    double sum = 0;
    for (int row = 0, n = movements.recordCount(); row < n; ++row)
        sum += movements.valueAt(row, total).toDouble();
    // Rounding once at the end removes binary residue: 0.10 + 0.20 + 0.30 adds up to
    // 0.6000000000000001 and returns 0.60.
    return RoundHalfAway(sum, 2);
}

void SalesBrowserQuery::dropNumberless(Connection& connection) {
    connection.run(QStringLiteral("delete from venda where (vendaI = '')"));
}

QStringList SalesBrowserQuery::paymentKinds(Connection& connection) {
    QSqlQuery q =
        connection.run(QStringLiteral("select codigo, descricao from formapagto order by codigo"));
    QStringList out;
    // A QSqlQuery starts before its first record, so next must run before any value is read.
    while (q.next())
        out << q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
    return out;
}

std::optional<QString> SalesBrowserQuery::clientName(Connection& connection, int codigo) {
    QSqlQuery q = connection.run(
        QStringLiteral("select nome from clientes where codigo = ? limit 1"), {codigo});
    // No row gives nullopt, while a client whose name is null gives an empty string; callers can
    // tell the two apart.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace qv
