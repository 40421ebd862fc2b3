#pragma once
#include "data/CodeSets.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace qv {

class Tdm;

// A deposit row taken for a service order (`sinal_de`): its number, state
// and amount.
struct DepositRow {
    int pedido = 0;
    int os_i = 0;
    double total = 0;
    // Whether it went through the cashier: paid there, or paid and then
    // cancelled. Only one still waiting there is no money of the client's.
    bool received() const { return os_i != codes::OrderAtCashier; }
    bool cancelled() const { return os_i == codes::OrderCancelled; }
};

// An order row as a transition reads it, locked.
struct OrderState {
    int pedido = 0;
    int os_i = 0;
    QChar tipo;
    QVariant cliente; // null while the order has no client
    QDate datapg;     // null until paid
    QDate liberacao;  // null until finished
};

// What the order windows show of an order when its list row is clicked.
struct OrderHeader {
    int pedido = 0;
    QVariant cliente;
    QString nome;  // the client's name
    QString fone1; // the client's phone as stored
    QDate data;
    QString hora; // first 5 characters
    QDate datap;
    QString horap;
    QString obs;
};

// An item of an order with its product's name and service time.
struct OrderItem {
    int produto = 0;
    QString nome;
    double qtd = 0;
    double unit = 0;
    double total = 0;
    QString und;
    QString tempo;
};

// A client as the order windows and printouts show one.
struct ClientInfo {
    int codigo = 0;
    QString nome;
    QString fone1;
    QString cpf;
};

// What a save writes on the order row.
struct OrderSaveValues {
    int cliente = 0;
    double amount = 0; // subtotal and total
    QDate datap;
    QString horap; // four digits, hours then minutes
    QString obs;   // empty: none
};

// The order record shared by service orders ('S') and optics work orders
// ('O'): the one number counter, the creation, the states and every
// transition between them, and the audit rows of the order windows.
//
// Every transition reads the order under a row lock and goes ahead only
// when it finds the order in its starting state; it returns false, writing
// nothing, otherwise. The commands that write several statements run them in
// one transaction; called inside a larger one, they join it.
class OrderBook {
public:
    explicit OrderBook(Tdm& dm) : dm_(dm) {}

    // The next number of `parametros.pedido`, drawn atomically: a second
    // workstation drawing at once waits for this transaction and gets the
    // number after it.
    int drawNumber();

    // The `fornecedores` code whose `apelido` is the operator's name.
    std::optional<int> sellerOf(const QString& operatorName);

    // "Nova O.S." / "Novo Atendimento": a number, the audit row of the new
    // order and the row itself in state 0, with the logged-in operator as
    // seller when they are one. `hora` is the command's time "hh:mm:ss".
    int create(QChar tipo, const QString& hora);

    // The order with its client, or nothing when there is no such order.
    std::optional<OrderHeader> header(int pedido);
    // The order's items; by product name when `byName`, else as stored.
    QVector<OrderItem> items(int pedido, bool byName = false);
    // The sum of the items' totals (0 without items).
    double itemsTotal(int pedido);
    // A typed client code as a registered client, else nothing (text that
    // is not a whole number included).
    std::optional<ClientInfo> findClient(const QString& typed);
    std::optional<int> registeredClient(const QString& typed);
    // The phone as the windows show it: "(11)98765-4321".
    static QString phoneText(const QString& fone1);

    // The list of the order windows: orders of type `:tipo` new or waiting
    // at the cashier, with their client, by forecast.
    static QStringList listSql();
    // The started orders of type `:tipo` not yet released, by forecast.
    static QStringList startedSql();
    // The item grid of an order `:venda`, by name when asked.
    static QStringList itemsSql(bool byName);

    // The order under a row lock (inside the caller's transaction).
    std::optional<OrderState> lock(int pedido);

    // The save statement: client, amounts, forecast and note.
    void save(int pedido, const OrderSaveValues& values);

    // A deposit row under a new number, payable at once: state 2, type 'S',
    // naming the service order `ofOrder` it was taken for.
    int insertDeposit(int cliente, double deposit, int ofOrder);

    // 0 → 1, with the audit row "ATENDIMENTO DA O.S./O.T.".
    bool start(int pedido, const QString& hora);
    // 1 → 2 (or 3 at the laboratory when the order has a payment date)
    // through `sp_a_pedido`, with the audit row "FNAL DA O.S./O.T.".
    bool finish(int pedido, int technician, const QString& technicianName, const QString& hora);
    // 0 or 2 → deleted with its items and prescription, audit "Exclusão DA";
    // false, nothing written, in any other state. A service order takes its
    // deposit row still waiting at the cashier with it (its own audit row).
    // What removalRefusal refuses throws (AppError), nothing written.
    bool remove(int pedido, const QString& hora);
    // Why the order may not be deleted, empty when it may (or when it is
    // gone or in a state no deletion takes): an order whose deposit was
    // received at the cashier (paid, or paid and cancelled there) would
    // leave the client's money tied to nothing; a deposit row of an order
    // that stands would leave the order's balance short of its items.
    QString removalRefusal(int pedido);
    static QString depositReceivedMessage(int pedido, int deposito, double valor);
    static QString depositOfOrderMessage(int deposito, int pedido);

    // The order a deposit row was taken for, when the row is one and that
    // order still exists; not locked.
    std::optional<int> depositOwner(int deposito);
    // The deposit rows taken for the order, by number; locked in the
    // caller's transaction when `locked` (after the order row, which every
    // command of an order and its deposits locks first).
    QVector<DepositRow> deposits(int pedido, bool locked = false);
    // The order's deposit, as its printouts show it: the deposit rows not
    // cancelled (0 without any).
    double depositTotal(int pedido);
    // Why the order, locked in the caller's transaction, may neither go back
    // to the cashier nor be received there, empty when it may: a deposit of
    // it was cancelled, and the order's balance counts on it, so it would be
    // received short of its items. The deposit rows are locked too.
    QString lockedCancelledDepositRefusal(int pedido);
    static QString depositCancelledMessage(int pedido, int deposito, double valor);

    // The cashier's transitions. receive: 2 → 3 through `sp_a_pedidofec`;
    // cancel: 3 → 5; returnToCashier: 5 → 2. No audit rows: the cashier
    // writes its own.
    bool receive(int pedido, double desconto, const QDate& datapg, int opcaixa);
    bool cancel(int pedido);
    bool returnToCashier(int pedido);

    // An audit row of the order windows: routine, operation, text, client,
    // value, note and the command's time.
    void audit(AuditRoutine rotina, char operacao, const QString& historico,
               const QVariant& cliente, double valor, const QString& obs, const QString& hora);

    // "O.S." for 'S', "O.T." for 'O'.
    static AuditRoutine routineOf(QChar tipo);
    // Six digits, as the windows show a number.
    static QString numberText(int pedido);
    // The note of the save's audit rows: "Previsão: yyyy/mm/dd - hhmm".
    static QString forecastNote(const QDate& datap, const QString& horap);

private:
    // removalRefusal on the order locked in the caller's transaction; its
    // deposit rows are locked too.
    QString lockedRemovalRefusal(const OrderState& order);
    // Runs `change` on the locked order when it is in `from`.
    template <class Change> bool transition(int pedido, int from, Change change);
    Tdm& dm_;
};

} // namespace qv
