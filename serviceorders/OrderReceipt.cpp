/*
 * Receives an order at the cashier: takes its goods out of stock, writes the client's history, the
 * receivable titles and the payment rows, and closes it as paid. FecharRecebimento checks the
 * typed amounts and then runs a Receiving inside a retried transaction. Its steps pass data
 * through members: the locked order row gives client and type, the items feed stock, history and
 * the printed receipt, and the audit rows pile up until they are written together at the end. The
 * receipt returned is filled before the commit, partly from the tables and partly from the
 * request's own texts.
 */
#include "serviceorders/OrderReceipt.h"
#include "books/BonusExits.h"
#include "books/ReceivableTitles.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Procedures.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/AmountBounds.h"
#include "routines/AmountText.h"
#include "serviceorders/OrderBook.h"

#include <QSqlQuery>
#include <map>
#include <set>

namespace qv {
namespace {

// The split kinds that leave a receivable title.
bool makesTitle(const QString& forma) {
    // OrderCancellation lists the same three kinds when it looks for a receipt's titles. A kind
    // added here alone would leave its title standing after a cancellation.
    return forma == codes::PayCreditCard || forma == codes::PayDebitCard ||
           forma == codes::PayBilledAtCashier;
}

// Card titles are owed by the card operator and carry its fee; a billed title is owed by the
// client.
bool isCard(const QString& forma) {
    return forma == codes::PayCreditCard || forma == codes::PayDebitCard;
}

// An item whose product is no longer registered has an empty name and `goods` false, so it moves
// no stock but still reaches the history and the receipt.
struct Item {
    int produto = 0;
    QString nome;
    double qtd = 0.0;
    double unit = 0.0;
    double total = 0.0;
    bool goods = false; // `servico` 'N': leaves stock
    QString undint;
    QString grupo;
};

// Holds the state of a single attempt. A retried transaction builds a new object, so items, audit
// rows and memo lines of the failed attempt are not carried over.
class Receiving {
public:
    Receiving(Tdm& dm, const OrderReceipt::Request& r) : dm_(dm), c_(dm.ZConnection1), r_(r) {}

    OrderReceipt::Receipt run();

private:
    void lockOrder();
    void readItems();
    void BaixarEstoquePedido();
    void writeHistory();
    void writeTitles();
    void writePayments();
    void GravarPagamentoPedido(const QString& formapgto, double total);
    void closeOrder();
    OrderReceipt::Receipt receipt();
    AuditRow audit(AuditRoutine rotina, char operacao, const QString& historico,
                   const QVariant& favorecido, double valor, const QString& obs) const;
    QString number() const { return QString::number(r_.pedido); }

    Tdm& dm_;
    Connection& c_;
    // Held by reference, as is the connection: the request must outlive the run.
    const OrderReceipt::Request& r_;
    QDate today_;
    QString hora_;
    bool service_ = true; // 'S' order; else optics
    int cliente_ = 0;
    int vendedor_ = 0;
    bool released_ = false; // `liberado` set
    QDate data_;
    int cashier_ = 0;
    std::vector<Item> items_;
    // Filled by the steps in the order they happen and written in one go by run, in the same
    // transaction.
    std::vector<AuditRow> audits_;
    QStringList memo_;
};

AuditRow Receiving::audit(AuditRoutine rotina, char operacao, const QString& historico,
                          const QVariant& favorecido, double valor, const QString& obs) const {
    // Stamps the row with the run's date, time and operator, so run must have set today_ and hora_
    // before the first call.
    return AuditRow{.rotina = rotina,
                    .operacao = operacao,
                    .historico = historico,
                    .favorecido = favorecido,
                    .valor = valor,
                    .obs = obs,
                    .data = today_,
                    .hora = hora_,
                    .operador = r_.operador};
}

void Receiving::lockOrder() {
    // The row stays locked until the end: a second receipt of the same order
    // waits here and then finds it paid.
    QSqlQuery q = c_.run(QStringLiteral("SELECT tipo, cliente, vendedor, liberado, `data`, os_i "
                                        "FROM pedidos WHERE pedido = ? FOR UPDATE"),
                         {r_.pedido});
    // A missing order and one in any other state get the same message. The state is tested after
    // the lock, so it cannot change before the receipt ends.
    if (!q.next() || q.value(5).toInt() != codes::OrderAtCashier)
        throw AppError(QStringLiteral("O.S. não está Aguardando Pagamento: ") + number());
    // The order's balance was saved less its deposit: with the deposit
    // cancelled, it would take the items short.
    if (const QString refusal = OrderBook(dm_).lockedCancelledDepositRefusal(r_.pedido);
        !refusal.isEmpty())
        throw AppError(refusal);
    service_ = q.value(0).toString() == QLatin1Char(codes::OrderService);
    cliente_ = q.value(1).toInt();
    vendedor_ = q.value(2).toInt();
    // Remembered so that closeOrder does not overwrite whoever released the order before.
    released_ = !q.value(3).isNull();
    data_ = q.value(4).toDate();
    const QVariant cashier = c_.scalar(
        QStringLiteral("SELECT codigo FROM usuarios WHERE nome = ? LIMIT 1"), {r_.operador});
    // The check-out's "Nova Venda" puts the salesperson's nickname in the
    // user panel: a salesperson who is no user cannot receive until one is
    // made with that name, or the clerk logs in again.
    if (!cashier.isValid())
        throw AppError(OrderReceipt::unknownCashierMessage(r_.operador));
    cashier_ = cashier.toInt();
}

void Receiving::readItems() {
    // The left join keeps items whose product row is gone; an inner join would drop them from the
    // history and the receipt.
    QSqlQuery q = c_.run(
        QStringLiteral("SELECT M.produto, P.nome, M.qtd, M.unit, M.total, P.servico, P.undint, "
                       "P.grupo FROM movpedido M LEFT JOIN produtos P ON P.codigo = M.produto "
                       "WHERE M.venda = ?"),
        {r_.pedido});
    while (q.next())
        items_.push_back(Item{q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(),
                              q.value(3).toDouble(), q.value(4).toDouble(),
                              q.value(5).toString() == QLatin1String("N"), q.value(6).toString(),
                              q.value(7).toString()});
}

// Builds all the movements first, each sale followed by the bonus exits it brings, and moves the
// stocks in one call. Services are skipped, so an order with nothing but services passes an empty
// list.
void Receiving::BaixarEstoquePedido() {
    // The bonus items of the goods' groups.
    BonusExits bonus(c_,
                     QStringLiteral("SELECT G.grupo FROM movpedido M JOIN produtos G ON "
                                    "G.codigo = M.produto WHERE M.venda = ? AND G.servico = 'N'"),
                     r_.pedido, number());

    std::vector<StockMovement> movements;
    for (const Item& item : items_) {
        if (!item.goods)
            continue;
        StockMovement m;
        m.data = today_;
        m.TipoMov = QString(codes::MoveSale);
        m.Tipo = QString(QLatin1Char(codes::DirectionOut));
        m.produto = item.produto;
        m.und = item.undint;
        m.qtd = item.qtd;
        m.VlrUnit = item.unit;
        // The movement's value is quantity times unit price: 2 at 10.00 gives 20.00. The history
        // and the receipt take the item's stored total instead.
        m.VlrTotal = item.qtd * item.unit;
        m.documento = number();
        m.favorecido = cliente_;
        m.vendedor = vendedor_;
        m.local = QStringLiteral("1");
        movements.push_back(m);
        for (const StockMovement& s : bonus.exitsFor(m, item.grupo))
            movements.push_back(s);
    }
    // The loop below pairs changes[i] with movements[i], so it relies on getting one change per
    // movement, in the same order.
    const std::vector<StockChange> changes = StockUpdate::moveStocks(c_, movements);

    const QString obs = QStringLiteral("Pedido: - ") + number();
    for (size_t i = 0; i < movements.size(); ++i) {
        const StockMovement& m = movements[i];
        const bool isBonus = m.TipoMov == codes::MoveBonus;
        // Every movement leaves two audit rows: one for the change in the product's stock, one for
        // the inserted movement.
        audits_.push_back(
            audit(AuditRoutine::Estoque, codes::AuditChange,
                  changes[i].history(
                      isBonus ? QStringLiteral("Bonificado") : QStringLiteral("Venda"), m.qtd),
                  m.produto, 0.0, obs));
        audits_.push_back(audit(AuditRoutine::MovEstoque, codes::AuditInsertion,
                                m.TipoMov + QStringLiteral(" - QTD: ") + FloatToStr(m.qtd),
                                m.produto, m.VlrTotal, obs));
    }
}

// Writes goods and services alike in one INSERT with seven placeholders per item, so three items
// bind 21 values. Without items the VALUES list would be empty and the statement invalid, hence
// the early return.
void Receiving::writeHistory() {
    if (items_.empty())
        return;
    QStringList rows;
    QVariantList v;
    for (const Item& item : items_) {
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
        v << cliente_ << today_ << hora_ << item.produto << item.qtd << item.total << r_.pedido;
    }
    c_.run(QStringLiteral("INSERT INTO historicoclie (cliente, `data`, hora, servico, qtd, valor, "
                          "pedido) VALUES ") +
               rows.join(QStringLiteral(", ")),
           v);
}

// Works from the payment split, not from the typed totals. It picks the rows that make titles,
// loads the terms of all their debtors, and builds the titles before inserting any, so an
// unregistered debtor stops the receipt first.
void Receiving::writeTitles() {
    // The pointers lead into the request's own split, which does not change during the run.
    std::vector<const OrderReceipt::SplitRow*> rows;
    for (const OrderReceipt::SplitRow& s : r_.split)
        if (makesTitle(s.forma) && s.valor > 0.0)
            rows.push_back(&s);
    if (rows.empty())
        return;

    std::map<QString, int> kindDays;
    QSqlQuery k = c_.run(QStringLiteral("SELECT codigo, dias FROM formapagto"));
    while (k.next())
        kindDays[k.value(0).toString()] = k.value(1).toInt();
    // A kind already issued for this order today is not issued again.
    std::set<QString> issued;
    QSqlQuery e = c_.run(QStringLiteral("SELECT DISTINCT tipo FROM docreceber WHERE doc = ? AND "
                                        "emissao = ?"),
                         {number(), today_});
    while (e.next())
        issued.insert(e.value(0).toString());

    // For a card the debtor is the client code held in the split row's `cartao`; otherwise it is
    // the order's client.
    const auto debtorOf = [&](const OrderReceipt::SplitRow* s) {
        return isCard(s->forma) ? s->cartao : cliente_;
    };
    // A set, so that a debtor of several rows is looked up once.
    std::set<int> debtors;
    for (const OrderReceipt::SplitRow* s : rows)
        debtors.insert(debtorOf(s));
    std::map<int, ClientTerms> terms = ReceivableTitles::clientTerms(c_, debtors);
    // A title of a party that is not registered would be seen by no one.
    for (int debtor : debtors)
        if (!terms.count(debtor))
            throw AppError(QStringLiteral("Cliente não Localizado"));

    std::vector<ReceivableTitle> titles;
    for (const OrderReceipt::SplitRow* s : rows) {
        // The insert both tests and records the kind, so a later split row of the same kind is
        // skipped as well.
        if (!issued.insert(s->forma).second)
            continue;
        const int debtor = debtorOf(s);
        const ClientTerms debtorTerms = terms[debtor];
        ReceivableTitle t;
        t.cliente = debtor;
        t.tipo = s->forma;
        t.doc = number();
        t.emissao = today_;
        t.valor = s->valor;
        // A kind without a row in `formapagto` falls due today.
        t.vencto = debtorTerms.own()
                       ? debtorTerms.dueDate(today_)
                       : today_.addDays(kindDays.count(s->forma) ? kindDays[s->forma] : 0);
        // The net amount by the debtor's terms stands for a billed title; a card title replaces it
        // below.
        t.liquido = debtorTerms.net(s->valor);
        if (isCard(s->forma)) {
            t.obs = QStringLiteral("CLIENTE: ") + r_.nome + QStringLiteral(" - ") +
                    QString::number(cliente_);
            // The operator's fee, in the four decimals of the currency.
            const double fee =
                RoundHalfAway(RoundHalfAway(s->valor * debtorTerms.perc, 4) / 100.0, 4);
            // With 33.33 at 2.75 percent, the product 91.6575 divided by 100 rounds to a fee of
            // 0.9166, which leaves 32.4134 net.
            t.liquido = RoundHalfAway(s->valor - fee, 4);
        }
        titles.push_back(t);
    }
    ReceivableTitles::insert(c_, titles);
}

void Receiving::GravarPagamentoPedido(const QString& formapgto, double total) {
    Procedures::sp_i_pedidopg(c_, r_.pedido, formapgto, total, cliente_, 1);
}

// Writes one row per payment kind from the typed amounts and adds a matching memo line for the
// printed receipt. It must run before receipt(), which copies the memo.
void Receiving::writePayments() {
    // A receipt after a cancellation replaces the rows of the first one.
    c_.run(QStringLiteral("DELETE FROM pedidospg WHERE pedido = ?"), {r_.pedido});
    const double change = OrderReceipt::amount(r_.trocoText);
    // `text` refers into the request, and `lessChange` marks the kind that the change is taken
    // from, which is cash alone.
    struct Kind {
        const QString& text;
        QLatin1String code;
        const char* line;
        bool lessChange;
    };
    const Kind kinds[] = {
        {r_.dinheiroText, codes::PayCash, "DINHEIRO - ", true},
        {r_.creditoText, codes::PayCreditCard, "CARTÃO CREDITO - ", false},
        {r_.debitoText, codes::PayDebitCard, "CARTÃO DÉBITO - ", false},
        {r_.chequeText, codes::PayChequeAtCashier, "CHEQUE - ", false},
        {r_.depositoText, codes::PayPix, "PIX - ", false},
        {r_.faturadoText, codes::PayBilled, "FATURADO - ", false},
    };
    for (const Kind& k : kinds) {
        // A blank field reads as 0 and so leaves no payment row.
        const double typed = OrderReceipt::amount(k.text);
        if (typed <= 0.0)
            continue;
        // The change comes out of the cash; cash that all goes back as
        // change is no payment.
        const double paid = k.lessChange ? RoundHalfAway(typed - change, 4) : typed;
        if (paid <= 0.0)
            continue;
        GravarPagamentoPedido(QString(k.code), paid);
        // Shows the amount saved, so the cash line is already less the change.
        memo_ << QString::fromUtf8(k.line) + FormatMoney(paid);
    }
}

// Closes with the same date the titles were issued on, which is how a later cancellation finds
// them. An order nobody released takes the cashier in `liberado`; the order query joins that
// column to the users and would not list the order if it stayed null.
void Receiving::closeOrder() {
    Procedures::sp_a_pedidofec(c_, r_.pedido, OrderReceipt::amount(r_.descontoText), today_,
                               codes::OrderPaid, cashier_);
    if (!released_)
        c_.run(QStringLiteral("UPDATE pedidos SET liberado = ? WHERE pedido = ?"),
               {cashier_, r_.pedido});
}

// The shop and client are read from the tables, while the amounts are the request's texts, so the
// paper shows what the cashier saw on screen. A client not found leaves those fields empty.
OrderReceipt::Receipt Receiving::receipt() {
    OrderReceipt::Receipt out;
    out.shop = ShopParameters::heading(c_);
    out.pedido = r_.pedido;
    out.data = data_;
    QSqlQuery c = c_.run(
        QStringLiteral("SELECT nome, cnpj, cpf, fone1 FROM clientes WHERE codigo = ? LIMIT 1"),
        {cliente_});
    if (c.next()) {
        out.clienteNome = c.value(0).toString();
        out.clienteCnpj = c.value(1).toString();
        out.clienteCpf = c.value(2).toString();
        out.clienteFone = c.value(3).toString();
    }
    for (const Item& item : items_)
        out.items.push_back(OrderReceipt::Receipt::Item{item.nome, item.total});
    out.memo = memo_;
    out.subtotalText = r_.subtotalText;
    out.descontoText = r_.descontoText;
    out.totalText = r_.totalText;
    out.pagoText = r_.pagoText;
    out.trocoText = r_.trocoText;
    return out;
}

// The order of the steps matters: lockOrder supplies the client and type that the others use,
// readItems must precede stock and history, and the audit rows are written once all steps have
// added theirs.
OrderReceipt::Receipt Receiving::run() {
    // Date and time are read once, so a receipt that runs past midnight still puts a single day on
    // its movements, titles and closing.
    today_ = Clock::today();
    hora_ = Clock::now().time().toString(RegionalSettings::current().longTimeFormat);
    TransactionGuard tx(c_);
    lockOrder();
    const AuditRoutine rotina = service_ ? AuditRoutine::OS : AuditRoutine::OT;
    const QString kind = service_ ? QStringLiteral("O.S. : ") : QStringLiteral("O.T. : ");
    // Added after lockOrder because the wording and the client come from the locked row.
    audits_.push_back(audit(rotina, codes::AuditChange,
                            QStringLiteral("INICIAR REC. ") + kind + number(), cliente_, r_.total,
                            QString()));
    readItems();
    BaixarEstoquePedido();
    writeHistory();
    writeTitles();
    writePayments();
    closeOrder();
    audits_.push_back(audit(rotina, codes::AuditChange,
                            QStringLiteral("FINALIZAR REC. ") + kind + number(), cliente_, r_.total,
                            QString()));
    AuditRow::writeAll(dm_, audits_);
    // Filled before the commit, so a failure while reading the shop or client also leaves the
    // order unreceived.
    OrderReceipt::Receipt out = receipt();
    tx.commit();
    return out;
}

} // namespace

// Returns the first typed field that is refused, in the order listed, with its caption so the
// window can point to it. Blank fields are allowed, and an empty result means none was refused.
// The change, subtotal, total and paid texts are not tested here.
FieldRefusal OrderReceipt::amountRefusal(const Request& r) {
    const std::pair<const char*, const QString*> typed[] = {
        {"Desconto R$", &r.descontoText},      {"Dinheiro R$", &r.dinheiroText},
        {"PIX/Transf.", &r.depositoText},      {"Cartão Débito R$", &r.debitoText},
        {"Cartão Crédito R$", &r.creditoText}, {"Faturado", &r.faturadoText},
        {"Cheque AV R$", &r.chequeText},
    };
    for (const auto& [caption, text] : typed) {
        if (text->trimmed().isEmpty())
            continue;
        const QString field = QString::fromUtf8(caption);
        if (QString m = TypedMoneyRefusal(field, *text); !m.isEmpty())
            return {field, m};
    }
    return {};
}

// The amounts are tested before the transaction begins, so a typing error locks nothing. The test
// matters because amount() takes an unreadable text as 0, which would pass for a kind not used.
OrderReceipt::Receipt OrderReceipt::FecharRecebimento(const Request& request) {
    if (const FieldRefusal refused = amountRefusal(request))
        throw AppError(refused.message);
    // A transaction the server ends is run once more, whole.
    return RunTransaction(dm_.ZConnection1, [&] { return Receiving(dm_, request).run(); });
}

// The single arg() fills both places where %1 stands.
QString OrderReceipt::unknownCashierMessage(const QString& name) {
    return QStringLiteral("Usuário não cadastrado: %1.\nCadastre um usuário com o nome %1 em "
                          "Cadastros > Usuários, ou saia do programa e entre de novo com o seu "
                          "usuário.")
        .arg(name);
}

// Blank and unreadable texts both give 0, so this cannot tell an empty field from a mistyped one;
// amountRefusal has to come first for typed fields.
double OrderReceipt::amount(const QString& text) {
    return BrazilianNumber(text).value_or(0.0);
}

} // namespace qv
