/*
 * Turns the cashier's period and operator into the queries behind the services closing, and
 * removes orders that never got a client. prepare() parses and checks the raw window texts; plan()
 * takes only its result and writes SQL with matching parameters without touching the database,
 * leaving the caller to run each printout. purgeAbandoned() and operators() stand apart from that
 * path and work on the shared data module directly.
 */
#include "serviceorders/ServicesClosing.h"
#include "books/CashReportTitle.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"

#include <QSqlQuery>

namespace qv {

int ServicesClosing::purgeAbandoned() {
    Connection& c = dm_.ZConnection1;
    // Taken once, so the lock and the three deletes use the same cut-off even if midnight passes
    // between them.
    const QVariantList today{Clock::today()};
    const QString abandoned =
        QStringLiteral("SELECT pedido FROM pedidos WHERE cliente IS NULL AND `data` < ?");
    TransactionGuard tx(c);
    // The order rows are locked first, so the items and prescriptions go
    // with exactly the orders that go.
    QSqlQuery locked = c.run(abandoned + QStringLiteral(" FOR UPDATE"), today);
    int count = 0;
    while (locked.next())
        ++count;
    // With no order locked there is nothing to delete, so the method leaves before the deletes and
    // without a commit.
    if (count == 0)
        return 0;
    // Both child deletes find their orders through a subquery on pedidos, so they must run before
    // the pedidos rows go. Afterwards the subquery would match nothing and the items and
    // prescriptions would stay behind.
    c.run(QStringLiteral("DELETE FROM movpedido WHERE venda IN (") + abandoned +
              QStringLiteral(")"),
          today);
    c.run(QStringLiteral("DELETE FROM pedidosot WHERE pedido IN (") + abandoned +
              QStringLiteral(")"),
          today);
    c.run(QStringLiteral("DELETE FROM pedidos WHERE cliente IS NULL AND `data` < ?"), today);
    tx.commit();
    return count;
}

QStringList ServicesClosing::operators() {
    // Reopened on each call so that the names come from a fresh read of the users.
    dm_.reopen(dm_.usuarios);
    QStringList names;
    for (dm_.usuarios.first(); !dm_.usuarios.eof(); dm_.usuarios.next())
        names << dm_.usuarios.fieldByName(QStringLiteral("nome")).asString();
    return names;
}

ServicesClosing::Prepared ServicesClosing::prepare(const Input& in) {
    Prepared p;
    p.inicio = DateOfText(in.inicio);
    p.fim = DateOfText(in.fim);
    if (!p.inicio.isValid() || !p.fim.isValid())
        throw AppError(QStringLiteral("Período Inválido"));
    // The texts are rebuilt from the parsed dates, so titles show the same days the queries filter
    // on, whatever was typed.
    p.inicioText = TextOfDate(p.inicio);
    p.fimText = TextOfDate(p.fim);
    p.operador = in.operador.trimmed();
    // A blank operator skips the lookup and leaves opcaixa empty, which plan() reads as all
    // cashiers.
    if (!p.operador.isEmpty()) {
        const QVariant code = dm_.ZConnection1.scalar(
            QStringLiteral("SELECT codigo FROM usuarios WHERE nome = ? LIMIT 1"), {p.operador});
        if (!code.isValid() || code.isNull())
            throw AppError(QStringLiteral("Operador não Localizado"));
        p.opcaixa = code.toInt();
    }
    return p;
}

std::vector<ServicesClosing::Printout> ServicesClosing::plan(const Prepared& p, bool receipt) {
    const QString period = p.inicioText + QStringLiteral(" à ") + p.fimText;
    const QString title = QStringLiteral("Serviços do Período de ") + period;
    // Tests whether a code is present, not its value, so a cashier with code 0 would still be
    // filtered on.
    const QString op = p.opcaixa ? QStringLiteral("OPERADOR(A): ") + p.operador
                                 : QStringLiteral("OPERADOR(A) - GERAL");
    // The period and cashier conditions on the order `alias`.
    const auto conditions = [&](const QString& alias, QStringList& sql, QVariantList& params) {
        // Values are bound by position, so each condition must append its values in the order its
        // placeholders appear, after those already in the list. For cashier 7 and 1 to 31 March
        // the summary ends up with OrderCancelled, 1 March, 31 March, 7.
        sql << QStringLiteral("and (%1.datapg between :inicio and :fim)").arg(alias);
        params << p.inicio << p.fim;
        if (p.opcaixa) {
            sql << QStringLiteral("and (%1.opcaixa = :opcaixa)").arg(alias);
            params << *p.opcaixa;
        }
    };
    std::vector<Printout> out;

    // Sums payment rows, not orders: an order paid 50 in one form and 30 in another adds to two
    // groups.
    Printout summary{Listing::Summary, receipt, title, op, {}, {}};
    summary.sql << QStringLiteral("select F.descricao,sum(G.total) as Total from formapagto F, "
                                  "pedidospg G, pedidos P")
                << QStringLiteral("where (P.pedido=G.pedido) and (F.codigo=G.formapgto)")
                << QStringLiteral("and P.os_i <> :cancelado");
    summary.params << codes::OrderCancelled;
    conditions(QStringLiteral("P"), summary.sql, summary.params);
    summary.sql << QStringLiteral("group by F.descricao");
    out.push_back(summary);

    // False comes first, so the received orders precede the cancelled ones. Both lists share
    // columns and joins and differ in title and in the test on os_i.
    for (const bool cancelled : {false, true}) {
        Printout list{cancelled ? Listing::Cancelled : Listing::Received,
                      receipt,
                      cancelled ? QStringLiteral("Serviços Cancelados em ") + period : title,
                      op,
                      {},
                      {}};
        list.sql << QStringLiteral("select P.pedido,U.nome as operador,C.nome,F.descricao,G.total")
                 << QStringLiteral("from formapagto F, pedidospg G, pedidos P, usuarios U, "
                                   "clientes C")
                 << QStringLiteral("where (P.pedido=G.pedido) and (F.codigo=G.formapgto) and "
                                   "(P.opcaixa=U.codigo) and (P.cliente=C.codigo)")
                 << (cancelled ? QStringLiteral("and P.os_i = :cancelado")
                               : QStringLiteral("and P.os_i <> :cancelado"));
        list.params << codes::OrderCancelled;
        conditions(QStringLiteral("P"), list.sql, list.params);
        // descricao must stay the first sort key: the page layout breaks its groups when that
        // value changes, and unsorted rows would split one payment form into several groups.
        list.sql << QStringLiteral("order by descricao,nome,pedido");
        out.push_back(list);
    }

    Printout items{Listing::Items,
                   true,
                   p.opcaixa ? title + QStringLiteral(" - Vendedor(a): ") + p.operador : title,
                   op,
                   {},
                   {}};
    // Leaves pedidospg out on purpose of the row count: joined to it, an item of an order with two
    // payments would appear, and be totalled, twice.
    items.sql << QStringLiteral("select M.venda,M.produto,M.qtd,M.unit,M.total,P.nome")
              << QStringLiteral("from movpedido M, produtos P, pedidos S")
              << QStringLiteral("where M.produto=P.codigo and S.pedido=M.venda")
              << QStringLiteral("and S.os_i <> :cancelado");
    items.params << codes::OrderCancelled;
    conditions(QStringLiteral("S"), items.sql, items.params);
    items.sql << QStringLiteral("order by nome");
    out.push_back(items);
    return out;
}

QString ServicesClosing::cashReportTitle(const Prepared& p) {
    return CashReportTitle(p.inicioText, p.fimText);
}

} // namespace qv
