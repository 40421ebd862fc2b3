/*
 * Prints the receipt of a closed sale again, first rebuilding the sale's stock exits when it has
 * none. The rebuild runs in its own transaction: it reads the closed sale under lock, looks for
 * existing exits, shares the discount over the products sold, then writes one movement and one
 * audit row per product. The receipt is then put together from fresh, unlocked reads, so it
 * depends on the rebuild having ended first.
 */
#include "sales/SaleNoteReprint.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Session.h"
#include "data/StockMovement.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "sales/ClosedSale.h"
#include "sales/SaleClosing.h"
#include "sales/SaleReceiptData.h"
#include "sales/SoldProducts.h"

#include <QSqlQuery>

namespace qv {
namespace {

QString letter(char c) {
    return QString(QLatin1Char(c));
}

// Turns a missing sale into an AppError, so callers can use the result unchecked. With `lock` set
// it belongs inside a transaction, since row locks end with it.
ClosedSale closedSale(Connection& c, const QString& vendaI, bool lock) {
    const std::optional<ClosedSale> sale = ClosedSale::read(c, vendaI, lock);
    if (!sale)
        throw AppError(QStringLiteral("Venda não Localizada"));
    return *sale;
}

} // namespace

bool SaleNoteReprint::GerarMovEstoqueVenda(const Request& request) {
    return RunTransaction(dm_.ZConnection1, [&] { return GerarMovEstoqueVendaOnce(request); });
}

// Returns true only when exits were written: false means the sale had one already or has no
// products. The lists are local, so each run of the body starts from nothing.
bool SaleNoteReprint::GerarMovEstoqueVendaOnce(const Request& request) {
    Connection& c = dm_.ZConnection1;
    const QString local = request.local;
    // The closed rows stay locked: a second reprint at the same time waits
    // and then finds the exits written.
    const ClosedSale sale = closedSale(c, request.vendaI, true);
    // This must come after the locked read, or two reprints could both find no exits and write
    // them twice. A single sale exit is enough to stop the rebuild; a partial set is not
    // completed.
    if (c.run(
             QStringLiteral("SELECT 1 FROM movestoque WHERE documento = ? AND TipoMov = ? LIMIT 1"),
             {request.vendaI, QString(codes::MoveSale)})
            .next())
        return false;

    const std::vector<SoldProduct> products = SoldProducts::read(c, request.vendaI).products;
    std::vector<double> amounts;
    for (const SoldProduct& p : products)
        amounts.push_back(p.amount);
    // The discount's share of the gross, to the cent; the rest on the last.
    const double percent = sale.subtotal > 0.0 ? sale.desconto * 100.0 / sale.subtotal : 0.0;
    // For example, 1,00 off three products of 10,00 is 3,33 percent: shares of 0,33, 0,33 and
    // 0,34. Shares match products by index, so both lists must keep the same order.
    const std::vector<double> shares = SaleClosing::discountShares(amounts, sale.desconto, percent);

    const QString obs =
        local + QStringLiteral(" - ") + request.tradeName + QStringLiteral(" - ") + request.vendaI;
    // One time for the whole rebuild, taken before the first row.
    const QString hora = Clock::now().time().toString(RegionalSettings::current().longTimeFormat);
    std::vector<AuditRow> audits;
    std::vector<StockMovement> movements;
    for (size_t i = 0; i < products.size(); ++i) {
        StockMovement m = products[i].saleExit(shares[i]);
        // The exit takes the sale's own date, while the audit row's time is that of the rebuild.
        m.data = sale.data;
        m.documento = request.vendaI;
        m.favorecido = sale.cliente;
        m.vendedor = sale.vendedor;
        m.local = local;
        movements.push_back(m);
        AuditRow a;
        a.rotina = AuditRoutine::MovEstoque;
        a.operacao = codes::AuditInsertion;
        a.historico = m.TipoMov + QStringLiteral(" - QTD: ") + FloatToStr(m.qtd);
        // In the audit row this field holds the product code; in the movement above it holds the
        // client.
        a.favorecido = m.produto;
        a.obs = obs;
        a.hora = hora;
        a.operador = request.userName;
        audits.push_back(a);
    }
    // The movements only: the stock left when the sale was closed.
    StockUpdate::recordMovements(c, movements);
    AuditRow::writeAll(dm_, audits);
    return !products.empty();
}

SaleReceipt SaleNoteReprint::reprint(const Request& request) {
    GerarMovEstoqueVenda(request);

    Connection& c = dm_.ZConnection1;
    const ClosedSale sale = closedSale(c, request.vendaI, false);
    SaleReceipt out;
    SaleReceiptData::readShop(c, request.tradeName, out);
    out.vendaI = request.vendaI;
    out.data = sale.data;
    SaleReceiptData::readClient(c, sale.cliente, out);
    SaleReceiptData::readItems(c, request.vendaI, out);
    out.subtotal = sale.subtotal;
    out.desconto = sale.desconto;
    out.total = sale.total;
    // The amount paid is given as the total, hence the zero change.
    out.paidText = FormatMoney(sale.total);
    out.changeText = QStringLiteral("0,00");
    // The closing has emptied the payment rows: each closed row is a kind.
    QSqlQuery kinds = c.run(QStringLiteral("SELECT F.descricao, V.total FROM venda V LEFT JOIN "
                                           "formapagto F ON F.codigo = V.formapagto WHERE "
                                           "V.vendaI = ? AND V.fechada = ? ORDER BY V.formapagto"),
                            {request.vendaI, letter(codes::SaleClosed)});
    // A kind with no row in `formapagto` still gets its line, with an empty description, because
    // of the left join.
    while (kinds.next())
        out.paymentLines << kinds.value(0).toString() + QStringLiteral(" - ") +
                                FormatMoney(kinds.value(1).toDouble());
    return out;
}

} // namespace qv
