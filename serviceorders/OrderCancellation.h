#pragma once
#include <QString>

namespace qv {

class Tdm;

// The order query's commands on a paid order: "Cancelar" (3 → 5) undoes
// what the cashier's receipt wrote, and "Retornar ao Caixa" (5 → 2) sends a
// cancelled order back to be received again. Each runs in one transaction
// with the order row locked.
class OrderCancellation {
public:
    explicit OrderCancellation(Tdm& dm) : dm_(dm) {}

    enum class Outcome { Done, NotFound, WrongState, TitlesSettled };

    // A paid order only: gives back the stock of its "SV" and "SB"
    // movements and deletes them, deletes the receivable titles the receipt
    // wrote (document = the number, issued on the payment date, of the
    // receipt's kinds, whoever the client) and the order's client-history
    // rows, and sets state 5. The payment rows stay, for the cancelled list.
    // Refused, writing nothing, when one of those titles is settled. What
    // cancelRefusal refuses throws (AppError), nothing written.
    // `hora` is the command's time "hh:mm:ss".
    Outcome cancel(int pedido, const QString& hora);
    // Why a paid row may not be cancelled, empty when it may (or when it is
    // no paid row): a deposit whose service order stands (not cancelled) is
    // taken off that order's balance, which would then be received short of
    // its items; the order is cancelled first.
    QString cancelRefusal(int pedido);
    static QString depositOfStandingOrderMessage(int deposito, int pedido, bool orderReceived);

    // A cancelled order only: back to the cashier, state 2. What
    // returnRefusal refuses throws (AppError), nothing written.
    Outcome returnToCashier(int pedido, const QString& hora);
    // Why a cancelled order may not go back to the cashier, empty when it
    // may (or when it is not cancelled): a deposit of it is cancelled.
    QString returnRefusal(int pedido);

    // The messages of the refusals.
    static QString settledMessage() {
        return QStringLiteral("Para Cancelar a O.S., Cancele Primeiro a Baixa dos Títulos");
    }
    static QString notCancelledMessage() {
        return QStringLiteral("Para Retornar ao Caixa, Cancele Primeiro");
    }

private:
    // cancelRefusal of the row `pedido` before it is locked: the order it is
    // the deposit of is locked here, ahead of it, as that order's own
    // commands lock it ahead of its deposits.
    QString lockedCancelRefusal(int pedido);
    void returnStock(const QString& documento, const QString& hora);
    Tdm& dm_;
};

} // namespace qv
