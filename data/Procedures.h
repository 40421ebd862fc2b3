#pragma once
#include "data/SaleCloseValues.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv {

// Typed calls of the database's stored procedures. Each function takes the
// parameters in the procedure's order and runs "CALL name(:p1, ...)" on the
// given connection (the data module's `ZConnection1` in the program). A call
// outside a transaction commits by itself; inside one it joins it. Refused
// calls throw DatabaseError. The stock movement's procedure has no call
// here: its one caller is the stock book (books/StockUpdate).
class Procedures {
public:
    // The eleven procedure names, and the parameter names of one of them in
    // call order (empty for a name that is not one of them).
    static QStringList names();
    static QStringList parameterNames(const QString& procedure);

    // Any of the eleven, values in parameter order.
    static void call(Connection& connection, const QString& procedure, const QVariantList& values);

    static void sp_i_rastro(Connection& connection, const QDate& r_data, const QVariant& r_hora,
                            const QVariant& r_operador, const QVariant& r_rotina,
                            const QVariant& r_operacao, const QVariant& r_historico,
                            const QVariant& r_favorecido, double r_valor, const QVariant& r_obs);
    static void sp_a_produtosest(Connection& connection, int p_codigo, double p_estoque);
    static void sp_a_estoquefilial03(Connection& connection, int p_codigo, double p_estoque);
    static void sp_i_movvenda(Connection& connection, int m_seq, const QString& m_vendaI,
                              int m_produto, double m_qtd, double m_unit, double m_total);
    static void sp_a_vendafec(Connection& connection, const SaleCloseValues& values);
    // An order whose operator is no salesperson has no seller: NULL.
    static void sp_i_pedido(Connection& connection, int p_pedido, const QDate& p_data,
                            const QString& p_hora, const QString& p_tipo,
                            std::optional<int> p_vendedor);
    static void sp_i_movpedido(Connection& connection, int m_venda, int m_produto, double m_qtd,
                               double m_unit, double m_total, const QString& m_und);
    static void sp_a_pedido(Connection& connection, int p_pedido, const QDate& p_liberacao,
                            int p_liberado, const QString& p_horaL, int p_os_i);
    static void sp_i_pedidopg(Connection& connection, int p_pedido, const QString& p_formapgto,
                              double p_total, int p_cliente, int p_parcelas);
    static void sp_a_pedidofec(Connection& connection, int p_pedido, double p_desconto,
                               const QDate& p_datapg, int p_os_i, int p_opcaixa);
};

} // namespace qv
