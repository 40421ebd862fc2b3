/*
 * Builds and opens the list of paid or cancelled orders. The window's filter texts are checked and
 * turned into SQL lines plus a parallel list of values, which open then runs on the caller's
 * query. Unreadable input throws AppError instead of being ignored, so the operator does not get a
 * wider list than asked for.
 */
#include "serviceorders/OrderQuery.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/locale/DateText.h"
#include "routines/TypedCode.h"
#include "serviceorders/OrderForm.h"

namespace qv {

// Walks the shared `formapagto` dataset and leaves it at its end. Each entry must start with the
// code, because statement cuts the code back out of it.
QStringList OrderQuery::kinds() {
    Tdm::reopenOn(dm_.formapagto, {QStringLiteral("select * from formapagto")});
    QStringList out;
    for (dm_.formapagto.first(); !dm_.formapagto.eof(); dm_.formapagto.next())
        out << dm_.formapagto.fieldByName(QStringLiteral("codigo")).asString() +
                   QStringLiteral(" - ") +
                   dm_.formapagto.fieldByName(QStringLiteral("descricao")).asString();
    return out;
}

// The values carry no names, so they must be appended in the order in which their parameters
// appear in the SQL; add a condition and its value together.
OrderQuery::Statement OrderQuery::statement(const OrderFilter& f) {
    Statement s;
    // These are inner joins: an order shows only when its client, payment kind and the user in
    // `liberado` all exist. An order paid in cash and by card gives two rows.
    s.sql << QStringLiteral("select P.pedido,P.cliente,C.nome,P.data,P.hora,G.total,P.liberacao,"
                            "P.horaL,U.nome as tecnico,F.descricao,P.datapg")
          << QStringLiteral("from pedidos P, pedidospg G, usuarios U, clientes C, formapagto F")
          << QStringLiteral("where P.pedido=G.pedido and P.liberado=U.codigo and "
                            "P.cliente=C.codigo and G.formapgto=F.codigo")
          << QStringLiteral("and P.os_i = :os_i");
    s.params << (f.cancelled ? codes::OrderCancelled : codes::OrderPaid);
    if (!f.pedido.trimmed().isEmpty()) {
        const std::optional<int> pedido = ParseTypedCode(f.pedido);
        if (!pedido)
            throw AppError(QStringLiteral("O.S. não Localizada"));
        s.sql << QStringLiteral("and (P.pedido = :pedido)");
        s.params << *pedido;
    }
    if (!f.kind.isEmpty()) {
        // The entry starts with the kind's code.
        s.sql << QStringLiteral("and (G.formapgto = :formapgto)");
        // "AV - DINHEIRO" gives "AV".
        s.params << f.kind.left(2);
    }
    // With one date left blank the period is not applied at all. Both end days are included.
    if (!OrderForm::blank(f.inicio) && !OrderForm::blank(f.fim)) {
        const QDate inicio = DateOfText(f.inicio);
        const QDate fim = DateOfText(f.fim);
        if (!inicio.isValid() || !fim.isValid())
            throw AppError(QStringLiteral("Data Inválida!"));
        s.sql << QStringLiteral("and (P.datapg between :inicio and :fim)");
        s.params << inicio << fim;
    }
    if (!f.cliente.trimmed().isEmpty()) {
        const std::optional<int> cliente = ParseTypedCode(f.cliente);
        if (!cliente)
            throw AppError(QStringLiteral("Cliente não Localizado"));
        s.sql << QStringLiteral("and (P.cliente = :cliente)");
        s.params << *cliente;
    }
    // Sorting by order number within the day keeps the payment rows of one order together.
    s.sql << QStringLiteral("order by P.datapg,P.pedido");
    return s;
}

// The statement is built first, so a bad filter throws while `list` is still as it was.
void OrderQuery::open(Query& list, const OrderFilter& filter) {
    const Statement s = statement(filter);
    Tdm::reopenOn(list, s.sql, s.params);
}

} // namespace qv
