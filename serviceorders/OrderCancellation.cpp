/*
 * Reverses what the cashier wrote for a paid order, and puts a cancelled order back in the
 * cashier's queue. Both commands follow one path inside a transaction: lock the rows through
 * OrderBook, test the state read under that lock, then write. An ordinary "no" comes back as an
 * Outcome, while a conflict with a deposit or a live note throws AppError. The two refusal queries
 * make the deposit checks without writing, so a window can ask early; the commands check again
 * because the state may have changed in between.
 */
#include "serviceorders/OrderCancellation.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "serviceorders/OrderBook.h"

#include <QSqlQuery>

namespace qv {
namespace {

// The receipt's titles of an order: the kinds it writes titles for, its
// number as document and the payment date as issue date. Card titles belong
// to the card operator, so the client is not part of it.
const QString kReceiptTitles =
    QStringLiteral("FROM docreceber WHERE doc = ? AND emissao = ? AND tipo IN (?, ?, ?)");

// The values follow the order of the placeholders in kReceiptTitles: document, issue date, then
// the three kinds. The SELECT and the DELETE in cancel share this list, so the titles tested for
// settlement are the ones deleted.
QVariantList receiptTitleValues(int pedido, const QDate& datapg) {
    return {QString::number(pedido), datapg, QString(codes::PayCreditCard),
            QString(codes::PayDebitCard), QString(codes::PayBilledAtCashier)};
}

} // namespace

// The ending depends on the owning order: a paid one can be cancelled at once, while any other has
// to be received first, because cancel accepts nothing but a paid order.
QString OrderCancellation::depositOfStandingOrderMessage(int deposito, int pedido,
                                                         bool orderReceived) {
    const QString head =
        QStringLiteral("O registro %1 é o sinal da O.S. %2 e não pode ser cancelado sozinho: ")
            .arg(OrderBook::numberText(deposito), OrderBook::numberText(pedido));
    return head + (orderReceived ? QStringLiteral("cancele primeiro a O.S.")
                                 : QStringLiteral("a O.S. ainda não foi recebida no caixa; "
                                                  "receba-a e cancele-a primeiro"));
}

// Needs the caller's transaction, which has to keep the owner's lock while the deposit is handled.
// The result is empty when `pedido` is nobody's deposit, or when its owner has no row or is
// already cancelled. For deposit 10 of order 20, a paid order 20 gives the text asking to cancel
// it first; in another standing state the text asks to receive it and then cancel it.
QString OrderCancellation::lockedCancelRefusal(int pedido) {
    OrderBook book(dm_);
    const std::optional<int> owner = book.depositOwner(pedido);
    if (!owner)
        return QString();
    const std::optional<OrderState> order = book.lock(*owner);
    if (!order || order->os_i == codes::OrderCancelled)
        return QString();
    return depositOfStandingOrderMessage(pedido, *owner, order->os_i == codes::OrderPaid);
}

// The refusal is worked out before the row itself is locked, to keep the order owner first,
// deposit second. It is dropped when the row is missing or not paid, since cancel answers those
// cases with an Outcome.
QString OrderCancellation::cancelRefusal(int pedido) {
    OrderBook book(dm_);
    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        const QString refusal = lockedCancelRefusal(pedido);
        const std::optional<OrderState> row = book.lock(pedido);
        return row && row->os_i == codes::OrderPaid ? refusal : QString();
    });
}

OrderCancellation::Outcome OrderCancellation::cancel(int pedido, const QString& hora) {
    Connection& c = dm_.ZConnection1;
    OrderBook book(dm_);
    return RunTransaction(c, [&]() -> OrderCancellation::Outcome {
        // Read first for the sake of the lock order but thrown only after the state tests, so a
        // missing or unpaid order still gets NotFound or WrongState.
        const QString refusal = lockedCancelRefusal(pedido);
        const std::optional<OrderState> order = book.lock(pedido);
        if (!order)
            return Outcome::NotFound;
        if (order->os_i != codes::OrderPaid)
            return Outcome::WrongState;
        if (!refusal.isEmpty())
            throw AppError(refusal);
        // The payment date comes from the locked row. It matches the titles' issue date because
        // the receipt uses one date both for its titles and for closing the order.
        const QVariantList titles = receiptTitleValues(pedido, order->datapg);
        if (c.scalar(QStringLiteral("SELECT 1 ") + kReceiptTitles +
                         QStringLiteral(" AND pgto IS NOT NULL LIMIT 1"),
                     titles)
                .isValid())
            return Outcome::TitlesSettled;

        // The receipt stores the order number as text in its stock movements and titles, so this
        // same text finds them again.
        const QString documento = QString::number(pedido);
        // The receipt's exits are what a note of them declared: while it
        // stands they stay. Under the counters' lock a note's hold takes,
        // so one held meanwhile at another counter is found. (The refusal
        // ends the sentence: "O.S" takes its period there.)
        ShopParameters::lockCounters(c);
        if (const std::optional<LiveNote> note = LiveNotes::ofStockDocument(
                c, documento, QString(codes::MoveSale), order->cliente.toInt()))
            throw AppError(LiveNotes::refusal(*note, QStringLiteral("desta O.S."),
                                              QStringLiteral("cancele a O.S")));
        // The writing starts here, after every test that can turn the command down.
        returnStock(documento, hora);
        c.run(QStringLiteral("DELETE ") + kReceiptTitles, titles);
        c.run(QStringLiteral("DELETE FROM historicoclie WHERE pedido = ?"), {pedido});

        // Any type other than the service code is worded as "O.T.".
        const bool service = order->tipo == QLatin1Char(codes::OrderService);
        const QString text = (service ? QStringLiteral("CANCELAMENTO DA O.S. - ")
                                      : QStringLiteral("CANCELAMENTO DA O.T. - ")) +
                             documento;
        // Two audit rows carry the same text: this one for the deleted titles, the later one for
        // the order itself. This one is written even when the order had no title to delete.
        book.audit(AuditRoutine::DocReceber, codes::AuditDeletion, text, order->cliente, 0,
                   QString(), hora);
        book.cancel(pedido);
        book.audit(OrderBook::routineOf(order->tipo), codes::AuditCancellation, text,
                   order->cliente, 0, QString(), hora);
        return Outcome::Done;
    });
}

// Must run inside cancel's transaction, so that the movements and the order's state change
// together. Sales and bonus exits are both taken, as the receipt writes both under the order's
// number.
void OrderCancellation::returnStock(const QString& documento, const QString& hora) {
    // The receipt's stock exits leave the books and go back into stock.
    const std::vector<DeletedMovement> exits = StockUpdate::deleteMovements(
        dm_.ZConnection1, QStringLiteral("documento = ? AND TipoMov IN (?, ?)"),
        {documento, QString(codes::MoveSale), QString(codes::MoveBonus)});
    std::vector<AuditRow> audits;
    for (const DeletedMovement& exit : exits) {
        // A deleted movement that carries no stock change has no history to tell, so it gets no
        // audit row.
        if (!exit.change)
            continue;
        AuditRow row;
        row.rotina = AuditRoutine::Estoque;
        row.operacao = codes::AuditChange;
        row.historico = exit.change->history(QStringLiteral("Cancel"), exit.given);
        row.favorecido = exit.produto;
        row.obs = documento;
        row.hora = hora;
        audits.push_back(row);
    }
    if (!audits.empty())
        AuditRow::writeAll(dm_, audits);
}

// Locks the order before looking at its deposits, the same sequence cancel keeps when it locks an
// owner ahead of its deposit. Turning it around could make two counters wait for each other.
OrderCancellation::Outcome OrderCancellation::returnToCashier(int pedido, const QString& hora) {
    OrderBook book(dm_);
    return RunTransaction(dm_.ZConnection1, [&]() -> OrderCancellation::Outcome {
        const std::optional<OrderState> order = book.lock(pedido);
        if (!order)
            return Outcome::NotFound;
        if (order->os_i != codes::OrderCancelled)
            return Outcome::WrongState;
        if (const QString refusal = book.lockedCancelledDepositRefusal(pedido); !refusal.isEmpty())
            throw AppError(refusal);
        book.returnToCashier(pedido);
        const bool service = order->tipo == QLatin1Char(codes::OrderService);
        // Audited under the cancellation code as well; only the text tells a return from a
        // cancellation.
        book.audit(OrderBook::routineOf(order->tipo), codes::AuditCancellation,
                   (service ? QStringLiteral("Retornar ao Caixa O.S. - ")
                            : QStringLiteral("Retornar ao Caixa O.T. - ")) +
                       QString::number(pedido),
                   order->cliente, 0, QString(), hora);
        return Outcome::Done;
    });
}

// Empty also for a missing order or one in another state; returnToCashier reports those through
// its Outcome.
QString OrderCancellation::returnRefusal(int pedido) {
    OrderBook book(dm_);
    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        const std::optional<OrderState> order = book.lock(pedido);
        return order && order->os_i == codes::OrderCancelled
                   ? book.lockedCancelledDepositRefusal(pedido)
                   : QString();
    });
}

} // namespace qv
