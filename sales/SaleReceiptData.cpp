/*
 * Fills a SaleReceipt piece by piece from the database, each method setting only its own fields of
 * `out`. The methods share no state and may be called in any order.
 */
#include "sales/SaleReceiptData.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {

void SaleReceiptData::readShop(Connection& connection, const QString& tradeName, SaleReceipt& out) {
    out.shop = ShopParameters::heading(connection, tradeName);
}

// Rows are appended, so `out.items` should start empty. The LEFT JOIN keeps an item whose product
// row is gone, with an empty name, so the printed lines still account for every item sold.
void SaleReceiptData::readItems(Connection& connection, const QString& vendaI, SaleReceipt& out) {
    QSqlQuery items = connection.run(
        QStringLiteral("SELECT P.nome, M.unit, M.qtd, M.total FROM movvenda M LEFT JOIN produtos "
                       "P ON P.codigo = M.produto WHERE M.vendaI = ? ORDER BY M.seq"),
        {vendaI});
    while (items.next())
        out.items.push_back(SaleReceipt::Item{items.value(0).toString(), items.value(1).toDouble(),
                                              items.value(2).toDouble(),
                                              items.value(3).toDouble()});
}

// A sale opened with client 0 and no such row leaves the client texts as they were.
void SaleReceiptData::readClient(Connection& connection, int cliente, SaleReceipt& out) {
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT nome, cnpj, cpf, fone1 FROM clientes WHERE codigo = ?"), {cliente});
    if (q.next()) {
        out.clienteNome = q.value(0).toString();
        out.clienteCnpj = q.value(1).toString();
        out.clienteCpf = q.value(2).toString();
        out.clienteFone = q.value(3).toString();
    }
}

} // namespace qv
