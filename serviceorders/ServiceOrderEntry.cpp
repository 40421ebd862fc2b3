/*
 * Runs the steps of the service-order window on the database: pricing a service, adding and
 * deleting items, proposing a forecast and saving. The steps here that change an order open a
 * transaction, lock the order through book_ and test beingFilled before they write, so items and
 * save obey one rule. save and itemsRefusal hand a refusal back as a value, while addItem and
 * deleteItem throw it out of their transaction.
 */
#include "serviceorders/ServiceOrderEntry.h"
#include "data/AuditRow.h"
#include "data/Procedures.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>

namespace qv {

std::optional<ServiceOffer> ServiceOrderEntry::findService(const QString& typed,
                                                           const QString& place) {
    const std::optional<int> code = ParseTypedCode(typed);
    if (!code)
        return std::nullopt;
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT codigo, nome, undint, venda, vlroticas FROM produtos "
                       "WHERE servico = 'S' AND codigo = ?"),
        {*code});
    if (!q.next())
        return std::nullopt;
    // Only the first character of the place counts: "2-ÓTICA" takes column 4, vlroticas; anything
    // else, an empty place included, takes column 3, venda.
    const bool optics = place.startsWith(QLatin1Char('2'));
    return ServiceOffer{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                        q.value(optics ? 4 : 3).toDouble()};
}

bool ServiceOrderEntry::hasItem(int pedido, int produto) {
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT 1 FROM movpedido WHERE venda = ? AND produto = ? LIMIT 1"),
                {pedido, produto})
        .isValid();
}

namespace {

// The one rule of what may still change on a service order: one being
// filled (state 0) and not yet saved (the save gives it its client).
bool beingFilled(const std::optional<OrderState>& order) {
    // An order that was not found counts as not being filled; that test stands first because the
    // other three read the order's fields.
    return order && order->os_i == codes::OrderEditing &&
           order->tipo == QLatin1Char(codes::OrderService) && order->cliente.isNull();
}

} // namespace

// The lock ends with this transaction, so the answer may be out of date once returned; addItem and
// deleteItem therefore ask again inside their own.
QString ServiceOrderEntry::itemsRefusal(int pedido) {
    return RunTransaction(dm_.ZConnection1, [&] { return lockedItemsRefusal(pedido); });
}

QString ServiceOrderEntry::lockedItemsRefusal(int pedido) {
    const std::optional<OrderState> order = book_.lock(pedido);
    if (beingFilled(order))
        return QString();
    // A service order still in state 0 gets here only when it already has a client, so it was
    // saved. Any other state or type, or no order at all, gets the general message.
    if (order && order->os_i == codes::OrderEditing &&
        order->tipo == QLatin1Char(codes::OrderService))
        return savedOrderMessage();
    return notEditingMessage();
}

void ServiceOrderEntry::addItem(int pedido, const ServiceOffer& service, double qtd, double unit,
                                const QVariant& cliente, const QString& place,
                                const QString& hora) {
    // An item below nothing would take its amount off the order.
    if (const QString refusal = QuantityRefusal(QStringLiteral("QTD"), qtd); !refusal.isEmpty())
        throw AppError(refusal);
    // The test and both writes share one transaction: the order stays locked until the item and
    // its audit row are in, and a throw leaves neither.
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        if (const QString refusal = lockedItemsRefusal(pedido); !refusal.isEmpty())
            throw AppError(refusal);
        // The line's total is rounded to cents before it is passed on: 0,5 at 1,25 makes 0,625 and
        // goes in as 0,63.
        Procedures::sp_i_movpedido(dm_.ZConnection1, pedido, service.codigo, qtd, unit,
                                   RoundHalfAway(unit * qtd, 2), service.undint);
        book_.audit(AuditRoutine::ItemOS, codes::AuditInsertion, service.nome, cliente, 0,
                    QStringLiteral("O.S. : ") + OrderBook::numberText(pedido) +
                        QStringLiteral(" - ") + place,
                    hora);
    });
}

bool ServiceOrderEntry::deleteItem(int pedido, const OrderItem& item, const QVariant& cliente,
                                   const QString& hora) {
    return RunTransaction(dm_.ZConnection1, [&]() -> bool {
        if (const QString refusal = lockedItemsRefusal(pedido); !refusal.isEmpty())
            throw AppError(refusal);
        // The row is matched by its values, since one service may stand on several rows; of
        // identical rows LIMIT 1 removes just one.
        QSqlQuery gone = dm_.ZConnection1.run(
            QStringLiteral("DELETE FROM movpedido WHERE venda = ? AND produto = ? AND qtd = ? "
                           "AND unit = ? AND total = ? LIMIT 1"),
            {pedido, item.produto, item.qtd, item.unit, item.total});
        if (gone.numRowsAffected() < 1)
            return false;
        AuditRow row;
        row.rotina = AuditRoutine::PreVenda;
        row.operacao = codes::AuditDeletion;
        row.historico = QStringLiteral("PRÉ-VENDA: ") + OrderBook::numberText(pedido) +
                        QStringLiteral(" - ") + item.nome + QStringLiteral(" - QTD: ") +
                        FloatToStr(item.qtd);
        row.favorecido = cliente;
        row.valor = item.total;
        row.hora = hora;
        row.writeThroughDataset(dm_);
        return true;
    });
}

int ServiceOrderEntry::durationMinutes(const QString& tempo) {
    bool ok = false;
    const int hhmm = tempo.trimmed().toInt(&ok);
    if (!ok || hhmm < 0)
        return 0;
    // The digits are split by whole division: "0130" reads as 130, so 130 / 100 * 60 gives 60 and
    // 130 % 100 gives 30, 90 minutes in all. Minutes past 59 count as they stand.
    return hhmm / 100 * 60 + hhmm % 100;
}

QDateTime ServiceOrderEntry::proposedForecast(int pedido, const QDateTime& now) {
    int minutes = 0;
    // A row adds its time once, without regard to its quantity; a time that does not read adds 0.
    for (const OrderItem& item : book_.items(pedido))
        minutes += durationMinutes(item.tempo);
    return now.addSecs(qint64(minutes) * 60);
}

// Rounding comes first so that a fraction of a cent refuses nothing: on a total of 50,00 a deposit
// of 50,004 passes and 50,01 is refused.
QString ServiceOrderEntry::depositRefusal(double total, double deposit) {
    // Both in cents, as the order keeps them.
    if (RoundHalfAway(deposit, 2) <= RoundHalfAway(total, 2))
        return QString();
    return QStringLiteral("Sinal R$: o sinal de %1 é maior que o total da O.S. (%2)")
        .arg(FormatMoney(deposit), FormatMoney(total));
}

ServiceOrderEntry::SaveResult ServiceOrderEntry::save(const SaveRequest& r) {
    return RunTransaction(dm_.ZConnection1, [&] { return saveOnce(r); });
}

ServiceOrderEntry::SaveResult ServiceOrderEntry::saveOnce(const SaveRequest& r) {
    SaveResult result;
    const std::optional<int> cliente = book_.registeredClient(r.clientText);
    if (!cliente) {
        result.outcome = SaveOutcome::NoClient;
        return result;
    }
    // The lock must come before the items are summed: addItem and deleteItem take the same one, so
    // the total read below still holds when the order is saved.
    if (!beingFilled(book_.lock(r.pedido))) {
        result.outcome = SaveOutcome::NotEditing;
        return result;
    }
    const double total = book_.itemsTotal(r.pedido);
    const double deposit = RoundHalfAway(r.deposit, 2);
    // The items may have changed since the deposit was typed: a deposit
    // above them would leave the cashier more to take than the order.
    if (QString refusal = depositRefusal(total, deposit); !refusal.isEmpty()) {
        result.outcome = SaveOutcome::DepositAboveTotal;
        result.refusal = refusal;
        return result;
    }
    // The order keeps what is left to receive: items of 150,00 with a deposit of 50,00 save
    // 100,00.
    result.amount = RoundHalfAway(total - deposit, 2);
    const QString note = OrderBook::forecastNote(r.datap, r.horap);
    const QString number = OrderBook::numberText(r.pedido);
    // Tested after rounding, so a deposit of 0,004 writes no deposit row and depositNumber stays
    // 0.
    if (deposit > 0) {
        result.depositNumber = book_.insertDeposit(*cliente, deposit, r.pedido);
        book_.audit(AuditRoutine::OS, codes::AuditInsertion,
                    QStringLiteral("SINAL DA O.S. : ") + number, *cliente, deposit, note, r.hora);
    }
    // This gives the order its client, which turns beingFilled false: later item changes and a
    // second save are refused.
    book_.save(r.pedido, {*cliente, result.amount, r.datap, r.horap, r.obs});
    book_.audit(AuditRoutine::OS, codes::AuditInsertion,
                QStringLiteral("FINAL DA O.S. : ") + number, *cliente, result.amount, note, r.hora);
    return result;
}

} // namespace qv
