/*
 * Carries the rows of `pedidos` from creation to payment, cancellation or deletion. An order is
 * created in state 0, is started into 1, finished into 2 or 3, received into 3, cancelled into 5
 * and can return from 5 to 2. State changes lock the row, compare its state and write inside one
 * transaction, so an audit row written there stands or falls with its change. Deposits are rows of
 * the same table that name their order in `sinal_de`; the order row is locked before them, and
 * deletion treats them together.
 */
#include "serviceorders/OrderBook.h"
#include "data/AuditRow.h"
#include "data/Procedures.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>

namespace qv {

// Orders of both types and deposit rows draw from this one counter, so a deposit's number never
// doubles as an order's.
int OrderBook::drawNumber() {
    return ShopParameters::draw(dm_.ZConnection1, ShopCounter::Pedido);
}

// An operator without a matching row, or with a null code, gives nothing, and the order is then
// created without a seller. The query sets no order, so names in `apelido` should be unique for a
// predictable answer.
std::optional<int> OrderBook::sellerOf(const QString& operatorName) {
    const QVariant code = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT codigo FROM fornecedores WHERE apelido = ? LIMIT 1"),
        {operatorName});
    if (!code.isValid() || code.isNull())
        return std::nullopt;
    return code.toInt();
}

// The number is drawn first because both the audit text and the row need it: 57 gives "INICIO DA
// O.S. : 000057". The audit row carries client 0, as no client has been chosen yet.
int OrderBook::create(QChar tipo, const QString& hora) {
    return RunTransaction(dm_.ZConnection1, [&]() -> int {
        const int number = drawNumber();
        const bool service = tipo == QLatin1Char(codes::OrderService);
        audit(routineOf(tipo), codes::AuditInsertion,
              (service ? QStringLiteral("INICIO DA O.S. : ") : QStringLiteral("INICIO O.T. : ")) +
                  numberText(number),
              0, 0, QString(), hora);
        Procedures::sp_i_pedido(dm_.ZConnection1, number, Clock::today(), hora, QString(tipo),
                                sellerOf(session().userName()));
        return number;
    });
}

// The join drops an order whose `cliente` is null or matches no client. Deposit rows are written
// in state 2 with type 'S', so they appear here among the service orders.
QStringList OrderBook::listSql() {
    return {QStringLiteral("select P.cliente,C.nome,P.pedido,P.liberacao,P.os_i,P.horaL,P.datap,"
                           "P.horap"),
            QStringLiteral("from pedidos P, clientes C"),
            QStringLiteral("where (P.cliente=C.codigo)"),
            QStringLiteral("and (P.os_i=0 or P.os_i=2)"),
            QStringLiteral("and (P.tipo = :tipo)"),
            QStringLiteral("order by P.datap,P.horap")};
}

// State 1 with a null `liberacao` is the same condition `finish` tests, so the list and the
// command agree on what can be finished.
QStringList OrderBook::startedSql() {
    return {QStringLiteral("select P.cliente,C.nome,P.pedido,P.os_i,P.data,P.hora,P.datap,P.horap,"
                           "P.tipo"),
            QStringLiteral("from pedidos P, clientes C"),
            QStringLiteral("where P.cliente=C.codigo"),
            QStringLiteral("and (P.liberacao is null)"),
            QStringLiteral("and (P.os_i = 1)"),
            QStringLiteral("and (P.tipo = :tipo)"),
            QStringLiteral("order by P.datap,P.horap")};
}

// The statement is returned in lines, with the order clause last so that it can simply be
// appended. An item whose product no longer exists is dropped by the join.
QStringList OrderBook::itemsSql(bool byName) {
    QStringList sql{QStringLiteral("select M.venda,M.produto,M.qtd,M.unit,M.total,P.nome,P.tempo"),
                    QStringLiteral("from movpedido M, produtos P"),
                    QStringLiteral("where M.produto=P.codigo"),
                    QStringLiteral("and M.venda = :venda")};
    if (byName)
        sql << QStringLiteral("order by P.nome");
    return sql;
}

// The row lock lasts until the surrounding transaction ends, which is what lets callers decide on
// the state read here and then write. A second caller locking the same order waits, then reads
// what the first one committed.
std::optional<OrderState> OrderBook::lock(int pedido) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT pedido, os_i, tipo, cliente, datapg, liberacao FROM pedidos "
                       "WHERE pedido = ? FOR UPDATE"),
        {pedido});
    if (!q.next())
        return std::nullopt;
    OrderState s;
    s.pedido = q.value(0).toInt();
    s.os_i = q.value(1).toInt();
    const QString tipo = q.value(2).toString();
    // An empty type becomes a null character, which equals neither 'S' nor 'O'; `routineOf` then
    // files it under the optics routine.
    s.tipo = tipo.isEmpty() ? QChar() : tipo.at(0);
    s.cliente = q.value(3);
    s.datapg = q.value(4).toDate();
    s.liberacao = q.value(5).toDate();
    return s;
}

// The left join keeps an order that has no client yet; its name and phone come back empty. Nothing
// is locked, so the answer is for display and not for deciding a transition.
std::optional<OrderHeader> OrderBook::header(int pedido) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT P.pedido, P.cliente, C.nome, C.fone1, P.data, P.hora, P.datap, "
                       "P.horap, P.obs FROM pedidos P LEFT JOIN clientes C ON C.codigo = P.cliente "
                       "WHERE P.pedido = ?"),
        {pedido});
    if (!q.next())
        return std::nullopt;
    OrderHeader h;
    h.pedido = q.value(0).toInt();
    h.cliente = q.value(1);
    h.nome = q.value(2).toString();
    h.fone1 = q.value(3).toString();
    h.data = q.value(4).toDate();
    // Cuts the seconds: "14:35:20" becomes "14:35".
    h.hora = q.value(5).toString().left(5);
    h.datap = q.value(6).toDate();
    h.horap = q.value(7).toString();
    h.obs = q.value(8).toString();
    return h;
}

// Unless `byName` is set the query has no order clause, so callers must not count on a particular
// sequence.
QVector<OrderItem> OrderBook::items(int pedido, bool byName) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT M.produto, P.nome, M.qtd, M.unit, M.total, M.und, P.tempo "
                       "FROM movpedido M JOIN produtos P ON M.produto = P.codigo "
                       "WHERE M.venda = ?") +
            (byName ? QStringLiteral(" ORDER BY P.nome") : QString()),
        {pedido});
    QVector<OrderItem> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(),
                       q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toString(),
                       q.value(6).toString()});
    return out;
}

// Reads `movpedido` alone, without the product join of `items`. It runs on the same connection as
// the writes, so it sees items inserted earlier in a transaction still open, as the optics save
// needs.
double OrderBook::itemsTotal(int pedido) {
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT COALESCE(SUM(total), 0) FROM movpedido WHERE venda = ?"),
                {pedido})
        .toDouble();
}

// Text that is no code returns before any query is run.
std::optional<ClientInfo> OrderBook::findClient(const QString& typed) {
    const std::optional<int> code = ParseTypedCode(typed);
    if (!code)
        return std::nullopt;
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT codigo, nome, fone1, cpf FROM clientes WHERE codigo = ?"), {*code});
    if (!q.next())
        return std::nullopt;
    return ClientInfo{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString()};
}

// Goes through the client table rather than trusting the typed number, so a well-formed code with
// no client behind it is refused too.
std::optional<int> OrderBook::registeredClient(const QString& typed) {
    const std::optional<ClientInfo> c = findClient(typed);
    return c ? std::optional<int>(c->codigo) : std::nullopt;
}

// Cuts at fixed positions, two, five and four characters, without checking the length. Missing
// characters simply leave a group short, and an empty phone gives "()-".
QString OrderBook::phoneText(const QString& fone1) {
    return QLatin1Char('(') + fone1.mid(0, 2) + QLatin1Char(')') + fone1.mid(2, 5) +
           QLatin1Char('-') + fone1.mid(7, 4);
}

// Checks neither state nor type, so the caller must have locked and tested the order first. The
// single amount fills both `subtotal` and `total`, and an empty note is stored as null.
void OrderBook::save(int pedido, const OrderSaveValues& v) {
    dm_.ZConnection1.run(QStringLiteral("UPDATE pedidos SET cliente = ?, subtotal = ?, total = ?, "
                                        "datap = ?, horap = ?, obs = ? WHERE pedido = ?"),
                         {v.cliente, v.amount, v.amount, v.datap, v.horap,
                          v.obs.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : v.obs,
                          pedido});
}

// Drawing the number and inserting the row share one transaction. The row starts at the cashier,
// so `received()` is false for it and its order can still be deleted along with it.
int OrderBook::insertDeposit(int cliente, double deposit, int ofOrder) {
    TransactionGuard tx(dm_.ZConnection1);
    const int number = drawNumber();
    dm_.ZConnection1.run(
        QStringLiteral("INSERT INTO pedidos (pedido, subtotal, total, desconto, cliente, data, "
                       "os_i, tipo, sinal_de) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)"),
        {number, deposit, deposit, cliente, Clock::today(), codes::OrderAtCashier,
         QString(QLatin1Char(codes::OrderService)), ofOrder});
    tx.commit();
    return number;
}

// If two workstations start the same order, the second waits at the lock, then finds state 1
// instead of 0 and gets false. `change` receives the order as it was before the change and runs
// inside the transaction.
template <class Change> bool OrderBook::transition(int pedido, int from, Change change) {
    return RunTransaction(dm_.ZConnection1, [&]() -> bool {
        const std::optional<OrderState> order = lock(pedido);
        if (!order || order->os_i != from)
            return false;
        change(*order);
        return true;
    });
}

// The audit row takes the type and client from the locked order, not from the caller, so it
// describes the row being changed.
bool OrderBook::start(int pedido, const QString& hora) {
    return transition(pedido, codes::OrderEditing, [&](const OrderState& o) {
        const bool service = o.tipo == QLatin1Char(codes::OrderService);
        audit(routineOf(o.tipo), codes::AuditChange,
              (service ? QStringLiteral("ATENDIMENTO DA O.S. : ")
                       : QStringLiteral("ATENDIMENTO DA O.T. : ")) +
                  QString::number(pedido),
              o.cliente, 0, QString(), hora);
        dm_.ZConnection1.run(QStringLiteral("UPDATE pedidos SET os_i = ? WHERE pedido = ?"),
                             {codes::OrderOpen, pedido});
    });
}

// Does not use `transition`, because the state alone is not enough here: an order in state 1 that
// already has a release date must be refused too.
bool OrderBook::finish(int pedido, int technician, const QString& technicianName,
                       const QString& hora) {
    return RunTransaction(dm_.ZConnection1, [&]() -> bool {
        const std::optional<OrderState> o = lock(pedido);
        // Listed as started: state 1 and not yet released.
        if (!o || o->os_i != codes::OrderOpen || o->liberacao.isValid())
            return false;
        const bool service = o->tipo == QLatin1Char(codes::OrderService);
        audit(routineOf(o->tipo), codes::AuditChange,
              (service ? QStringLiteral("FNAL DA O.S. : ") : QStringLiteral("FNAL DA O.T. : ")) +
                  QString::number(pedido),
              o->cliente, 0, QStringLiteral("Técnico: ") + technicianName, hora);
        // The laboratory sends an order that was paid beforehand straight to
        // paid; orders in service always wait at the cashier.
        const int state =
            !service && o->datapg.isValid() ? codes::OrderPaid : codes::OrderAtCashier;
        // The time is passed as "hh:mm", while the audit row above was given the full time of the
        // command.
        Procedures::sp_a_pedido(dm_.ZConnection1, pedido, Clock::today(), technician, hora.left(5),
                                state);
        return true;
    });
}

namespace {

// Shared by `removalRefusal` and `remove`, so both judge the state alike. A missing order is not
// deletable.
bool deletable(const std::optional<OrderState>& o) {
    return o && (o->os_i == codes::OrderEditing || o->os_i == codes::OrderAtCashier);
}

} // namespace

// The three texts are filled in by one `arg` call, so a percent sign inside one of them is not
// taken for another place marker.
QString OrderBook::depositReceivedMessage(int pedido, int deposito, double valor) {
    return QStringLiteral("A O.S. %1 não pode ser excluída: o seu sinal de %2 (nº %3) já foi "
                          "recebido no caixa")
        .arg(numberText(pedido), FormatMoney(valor), numberText(deposito));
}

QString OrderBook::depositOfOrderMessage(int deposito, int pedido) {
    return QStringLiteral("O registro %1 é o sinal da O.S. %2 e não pode ser excluído sozinho: "
                          "exclua a O.S., que leva o sinal com ela")
        .arg(numberText(deposito), numberText(pedido));
}

// An empty answer does not promise a deletion: it is also given for an order in another state,
// where `remove` returns false. Unless this joins a larger transaction, its locks end on return,
// which is why `remove` repeats the check under its own.
QString OrderBook::removalRefusal(int pedido) {
    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        const std::optional<OrderState> o = lock(pedido);
        return deletable(o) ? lockedRemovalRefusal(*o) : QString();
    });
}

QString OrderBook::depositCancelledMessage(int pedido, int deposito, double valor) {
    return QStringLiteral("O sinal de %1 (nº %2) da O.S. %3 foi cancelado: retorne primeiro o "
                          "sinal ao caixa")
        .arg(FormatMoney(valor), numberText(deposito), numberText(pedido));
}

// Joins the table to itself, D being the deposit and O its order. An ordinary order names no
// other, and a deposit whose order is gone finds no match, so both give nothing and can be deleted
// on their own.
std::optional<int> OrderBook::depositOwner(int deposito) {
    const QVariant owner = dm_.ZConnection1.scalar(
        QStringLiteral("SELECT O.pedido FROM pedidos D JOIN pedidos O ON O.pedido = D.sinal_de "
                       "WHERE D.pedido = ?"),
        {deposito});
    if (!owner.isValid() || owner.isNull())
        return std::nullopt;
    return owner.toInt();
}

// The lock clause must come after the ordering, hence it is appended last. Without `locked` the
// rows may change right after the read, unless the transaction already holds them.
QVector<DepositRow> OrderBook::deposits(int pedido, bool locked) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT pedido, os_i, total FROM pedidos WHERE sinal_de = ? ORDER BY "
                       "pedido") +
            (locked ? QStringLiteral(" FOR UPDATE") : QString()),
        {pedido});
    QVector<DepositRow> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
    return out;
}

// Waiting and paid deposits both count: 50 waiting, 30 paid and 20 cancelled give 80. Rounding to
// cents removes the binary residue of adding doubles, such as 0.1 + 0.2.
double OrderBook::depositTotal(int pedido) {
    double total = 0;
    for (const DepositRow& d : deposits(pedido))
        if (!d.cancelled())
            total += d.total;
    return RoundHalfAway(total, 2);
}

// Needs the order already locked. Locking the deposits as well keeps the cashier from receiving
// one between this check and the deletion, since `receive` has to lock the same row. Deposits in
// state 3 or 5 both refuse, and the first one found is named.
QString OrderBook::lockedRemovalRefusal(const OrderState& o) {
    // A deposit row whose order still stands: the order's saved balance
    // counts on it.
    if (const std::optional<int> owner = depositOwner(o.pedido))
        return depositOfOrderMessage(o.pedido, *owner);
    // Only a deposit still waiting at the cashier goes with its order; one
    // that went through the cashier is the client's money.
    for (const DepositRow& d : deposits(o.pedido, true))
        if (d.received())
            return depositReceivedMessage(o.pedido, d.pedido, d.total);
    return QString();
}

// `receive` and `returnToCashier` do not ask this themselves; the caller does so beforehand, in
// the same transaction, so that the deposits stay locked until the transition is written.
QString OrderBook::lockedCancelledDepositRefusal(int pedido) {
    for (const DepositRow& d : deposits(pedido, true))
        if (d.cancelled())
            return depositCancelledMessage(pedido, d.pedido, d.total);
    return QString();
}

// The checks all come before the first write, so a false return or a refusal leaves the order and
// its deposits as they were. A wrong state returns false, whereas a deposit problem throws with
// the text to show.
bool OrderBook::remove(int pedido, const QString& hora) {
    return RunTransaction(dm_.ZConnection1, [&]() -> bool {
        const std::optional<OrderState> o = lock(pedido);
        if (!deletable(o))
            return false;
        if (const QString refusal = lockedRemovalRefusal(*o); !refusal.isEmpty())
            throw AppError(refusal);
        Connection& c = dm_.ZConnection1;
        // The deposit rows still waiting, locked above: each deleted as an
        // order of its own, with its audit row.
        QVector<int> rows;
        // A plain read is enough, as the refusal check has already locked these rows in this
        // transaction.
        for (const DepositRow& d : deposits(pedido))
            rows.push_back(d.pedido);
        // The order goes last, so the deposits that name it are deleted before it. Order 120 with
        // waiting deposit 121 is handled as 121, then 120, with two audit rows.
        rows.push_back(pedido);
        const bool service = o->tipo == QLatin1Char(codes::OrderService);
        for (const int row : rows) {
            // Deposit rows are audited under the type and client of their order; only the number
            // differs.
            audit(routineOf(o->tipo), codes::AuditDeletion,
                  (service ? QStringLiteral("Exclusão DA O.S. : ")
                           : QStringLiteral("Exclusão DA O.T. : ")) +
                      QString::number(row),
                  o->cliente, 0, QString(), hora);
            // Both child tables are cleared whatever the type; where a row has no items or
            // prescription the statement deletes nothing. They go before the order row, so no
            // child outlives it.
            c.run(QStringLiteral("DELETE FROM movpedido WHERE venda = ?"), {row});
            c.run(QStringLiteral("DELETE FROM pedidosot WHERE pedido = ?"), {row});
            c.run(QStringLiteral("DELETE FROM pedidos WHERE pedido = ?"), {row});
        }
        return true;
    });
}

// Starting only from state 2 keeps an order from being received twice: the second attempt finds
// state 3 and returns false.
bool OrderBook::receive(int pedido, double desconto, const QDate& datapg, int opcaixa) {
    return transition(pedido, codes::OrderAtCashier, [&](const OrderState&) {
        Procedures::sp_a_pedidofec(dm_.ZConnection1, pedido, desconto, datapg, codes::OrderPaid,
                                   opcaixa);
    });
}

// Only `os_i` changes, so this statement leaves the amounts and payment data on the row.
bool OrderBook::cancel(int pedido) {
    return transition(pedido, codes::OrderPaid, [&](const OrderState&) {
        dm_.ZConnection1.run(QStringLiteral("UPDATE pedidos SET os_i = ? WHERE pedido = ?"),
                             {codes::OrderCancelled, pedido});
    });
}

// For a deposit row this makes `received()` false again, so its order can once more be deleted
// together with it.
bool OrderBook::returnToCashier(int pedido) {
    return transition(pedido, codes::OrderCancelled, [&](const OrderState&) {
        dm_.ZConnection1.run(QStringLiteral("UPDATE pedidos SET os_i = ? WHERE pedido = ?"),
                             {codes::OrderAtCashier, pedido});
    });
}

// The command's own time replaces the one in the row, so the rows written by one command all show
// the same moment. No transaction is opened here: called inside one, the audit row is committed or
// undone with the change it records.
void OrderBook::audit(AuditRoutine rotina, char operacao, const QString& historico,
                      const QVariant& cliente, double valor, const QString& obs,
                      const QString& hora) {
    AuditRow row = AuditRow::of(rotina, operacao, historico, cliente, obs, valor);
    row.hora = hora;
    row.writeThroughProcedure(dm_);
}

// Tests only for 'S'; any other type, a null character included, counts as optics.
AuditRoutine OrderBook::routineOf(QChar tipo) {
    return tipo == QLatin1Char(codes::OrderService) ? AuditRoutine::OS : AuditRoutine::OT;
}

// Pads with zeros, so 57 becomes "000057".
QString OrderBook::numberText(int pedido) {
    return FormatFloat(QStringLiteral("000000"), pedido);
}

// `horap` is added as stored, without a colon, as in "1430". An invalid date formats to empty
// text, leaving only the label, the dash and the time.
QString OrderBook::forecastNote(const QDate& datap, const QString& horap) {
    return QStringLiteral("Previsão: ") + datap.toString(QStringLiteral("yyyy/MM/dd")) +
           QStringLiteral(" - ") + horap;
}

} // namespace qv
