#pragma once
#include "serviceorders/OrderBook.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

class Tdm;

// A service as the service-order window prices it.
struct ServiceOffer {
    int codigo = 0;
    QString nome;
    QString undint;
    double unit = 0; // `vlroticas` at the optics place, else `venda`
};

// The steps of the service-order window ("O.S."): opening an order, its
// services, the forecast proposal and the save with its deposit.
class ServiceOrderEntry {
public:
    explicit ServiceOrderEntry(Tdm& dm) : dm_(dm), book_(dm) {}

    // "Nova O.S.": the new order's number; `hora` is the command's time.
    int newOrder(const QString& hora) { return book_.create(QLatin1Char('S'), hora); }

    // A registered service by its typed code and the place ("1-NA LOJA",
    // "2-ÓTICA"): a code that is not a whole number finds nothing.
    std::optional<ServiceOffer> findService(const QString& typed, const QString& place);
    bool hasItem(int pedido, int produto);

    // Why the order's items may not change now, empty when they may: only
    // an order being filled, not yet saved, takes or loses an item. The
    // save fixed its balance against its items and its deposit row went to
    // the cashier: an item changed after it would leave the deposit above
    // the items or a balance that no longer adds up.
    QString itemsRefusal(int pedido);
    static QString savedOrderMessage() {
        return QStringLiteral("Esta O.S. já foi gravada: seus itens não podem mais ser "
                              "alterados");
    }
    static QString notEditingMessage() {
        return QStringLiteral("Esta O.S. não está mais em edição");
    }

    // One item through `sp_i_movpedido` and its "ITEM/O.S." audit row; a
    // quantity QuantityRefusal refuses, or an order itemsRefusal refuses, is
    // refused (AppError), nothing written.
    void addItem(int pedido, const ServiceOffer& service, double qtd, double unit,
                 const QVariant& cliente, const QString& place, const QString& hora);
    // Deletes this one item row (not every row of the service) with its
    // "PRÉ-VENDA" audit row; false when the row is no longer there. An
    // order itemsRefusal refuses throws (AppError), nothing written.
    bool deleteItem(int pedido, const OrderItem& item, const QVariant& cliente,
                    const QString& hora);

    // The proposed forecast: now moved forward by the sum of the items'
    // service times, each an hhmm duration ("0130" is an hour and a half).
    QDateTime proposedForecast(int pedido, const QDateTime& now);
    static int durationMinutes(const QString& tempo);

    struct SaveRequest {
        int pedido = 0;
        QString clientText;
        double deposit = 0;
        QDate datap;
        QString horap;
        QString obs;
        QString hora; // the command's time
    };
    enum class SaveOutcome { Saved, NoClient, NotEditing, DepositAboveTotal };
    struct SaveResult {
        SaveOutcome outcome = SaveOutcome::Saved;
        double amount = 0;     // saved as the order's total
        int depositNumber = 0; // 0 without a deposit row
        QString refusal;       // the deposit's refusal (DepositAboveTotal)
    };
    // "Gravar O.S.": in one transaction, the deposit row with its audit row
    // when there is a deposit, the order's save and its "FINAL" audit row.
    // Nothing is written without a registered client, when the order is no
    // longer being edited (started, or saved already: a second save would
    // take a second deposit), or when the deposit is above the items' total as
    // they stand (depositRefusal).
    SaveResult save(const SaveRequest& request);

    // The refusal of a deposit above the order's total, naming "Sinal R$"
    // and both amounts; empty when the deposit is at most the total (the
    // whole total leaves the order 0,00 to receive).
    static QString depositRefusal(double total, double deposit);

private:
    SaveResult saveOnce(const SaveRequest& request);
    // itemsRefusal on the order locked in the caller's transaction.
    QString lockedItemsRefusal(int pedido);
    Tdm& dm_;
    OrderBook book_;
};

} // namespace qv
