/*
 * Builds and opens the two selections behind the stock report, and supplies the texts of the type
 * and group lists. Both selections work on the caller's query: they replace its SQL, bind the
 * values, open it and return a title. The list texts come back as filters, so the way a code is
 * cut from them must match the way they were put together.
 */
#include "stock/StockReportQuery.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Query.h"
#include "platform/locale/DateText.h"
#include "routines/FieldTexts.h"

#include <QSqlQuery>

namespace qv {

namespace {

const QString kTitle = QStringLiteral("Relatório de Mov. de Produtos");

QString periodText(const StockReportFilters& f) {
    return f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
           f.fim.toString(QStringLiteral("dd/MM/yyyy"));
}

// Both dates must be valid: with one alone, the selections set no condition on the date.
bool hasPeriod(const StockReportFilters& f) {
    return f.inicio.isValid() && f.fim.isValid();
}

} // namespace

QStringList StockReportQuery::typeTexts() {
    QStringList texts;
    for (const MovementTypeCode& m : CodeSets::movementTypes()) {
        const QLatin1String code(m.code);
        if (code != QLatin1String("SO") && code != QLatin1String("EO") &&
            code != codes::MoveTransfer)
            texts << QString::fromUtf8(m.text);
    }
    return texts;
}

QStringList StockReportQuery::groupItems(Tdm& dm) {
    QStringList items;
    QSqlQuery q =
        dm.ZConnection1.run(QStringLiteral("SELECT codigo, descricao FROM grupos ORDER BY codigo"));
    while (q.next())
        items << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return items;
}

// "12 Bebidas" gives "12". A text without a blank is taken whole, and an empty one stays empty,
// which list() reads as no group chosen.
QString StockReportQuery::groupCode(const QString& groupText) {
    const QString text = groupText.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

QString StockReportQuery::list(Query& q, const StockReportFilters& f) {
    // Each filter that applies overwrites the title, so the last one wins: product and period
    // together give the period's title. With no filter it stays empty, for which StockReport
    // prints its own.
    QString title;
    QStringList conditions;
    QVariantList values;
    if (!f.produto.trimmed().isEmpty()) {
        conditions << QStringLiteral("and (E.produto = :produto)");
        // A conversion error is thrown before the query is touched, so the listing stays as it
        // was.
        values << fields::wholeOrThrow(f.produto);
        title = kTitle + QStringLiteral(" - Produto: ") + f.produto;
    }
    if (!groupCode(f.grupo).isEmpty()) {
        conditions << QStringLiteral("and (P.grupo like :grupo escape '!')");
        // The % is added after the escaping, so it works as a wildcard: "12" finds the groups "12"
        // and "1205".
        values << LikeEscaped(groupCode(f.grupo)) + QLatin1Char('%');
        title = kTitle + QStringLiteral(" - Produto: ") + f.produto;
    }
    if (!f.documento.isEmpty()) {
        conditions << QStringLiteral("and (E.documento = :documento)");
        values << f.documento;
        title = kTitle;
    }
    if (!f.tipo.isEmpty()) {
        conditions << QStringLiteral("and (E.TipoMov = :tipo)");
        values << f.tipo.left(2);
        title = kTitle + QStringLiteral(" - Produto: ") + f.produto;
    }
    if (hasPeriod(f)) {
        conditions << QStringLiteral("and (E.data between :inicio and :fim)");
        values << f.inicio << f.fim;
        title = QStringLiteral("Relatório de Mov. de Produtos - Grupo: ") + f.grupo +
                QStringLiteral(" em ") + periodText(f);
    }
    if (!f.favorecido.trimmed().isEmpty()) {
        conditions << QStringLiteral("and (E.favorecido = :favorecido)");
        values << fields::wholeOrThrow(f.favorecido);
        title = QStringLiteral("Relatório de Mov. de Produtos - Grupo: ") + f.grupo +
                QStringLiteral(" em ") + periodText(f) + QStringLiteral(" - Favorecido: ") +
                f.favorecidoNome;
    }
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select * from movestoque E, produtos P"));
    q.addSql(QStringLiteral("where (E.produto=P.codigo)"));
    for (const QString& c : conditions)
        q.addSql(c);
    q.addSql(f.quebrar ? QStringLiteral("order by E.TipoMov, E.data, E.documento")
                       : QStringLiteral("order by E.data, E.documento"));
    // Values go in by position, so they must be collected in the order of the markers: product and
    // period give 0 product, 1 start, 2 end.
    for (int i = 0; i < values.size(); ++i)
        q.param(i).setValue(values.at(i));
    q.open();
    return title;
}

QString StockReportQuery::salesBySalesperson(Query& q, const StockReportFilters& f) {
    q.close();
    q.clearSql();
    // The product's name gets an alias because `nome` is left to the salesperson, by which the
    // report groups.
    q.addSql(QStringLiteral("select E.produto, P.nome as nomeproduto, E.und, sum(E.qtd) as qtd, "
                            "sum(E.VlrTotal) as Total, V.nome"));
    q.addSql(QStringLiteral("from movestoque E, produtos P, fornecedores V"));
    // A movement whose product or salesperson has no matching row drops out of the sums.
    q.addSql(QStringLiteral("where (E.produto=P.codigo) and (E.vendedor=V.codigo)"));
    QVariantList values;
    if (hasPeriod(f)) {
        q.addSql(QStringLiteral("and (E.data between :inicio and :fim)"));
        values << f.inicio << f.fim;
    }
    if (!f.favorecido.trimmed().isEmpty()) {
        q.addSql(QStringLiteral("and (P.fornecedor = :fornecedor)"));
        values << fields::wholeOrThrow(f.favorecido);
    }
    q.addSql(QStringLiteral("group by V.nome, P.nome"));
    q.addSql(QStringLiteral("order by V.nome, P.nome"));
    for (int i = 0; i < values.size(); ++i)
        q.param(i).setValue(values.at(i));
    q.open();
    return QStringLiteral("Período de ") + periodText(f) + QStringLiteral(" - Fornecedor: ") +
           f.favorecidoNome;
}

} // namespace qv
