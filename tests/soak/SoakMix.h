/*
 * Seeds a shop with known figures, lets several threads work on it at random, and checks
 * afterwards that tables and tallies agree. seedShop comes first, then runTerminals, then
 * reconcile, with the same number of terminals given to the first two, since it sets how many
 * titles and payables exist. Each thread owns a Terminal, whose run draws commands, sends them
 * through perform to the shop's own classes and notes the outcome in a Tally. The threads meet in
 * the database; in memory they share only the settings, the start latch and a result vector in
 * which each writes its own slot. reconcile knows the seeded codes and amounts, so a changed seed
 * value usually needs a matching change in the commands or in a check.
 */
#pragma once
// Several terminals at once on one shop: each a thread with its own
// connection, running a seeded random mix of the counter's, the cashier's
// and the books' commands for a bounded count; then the books are
// reconciled from the tables alone. Shared by the soak test and the soak
// benchmark.
#include "data/Session.h"
#include "data/Tdm.h"
#include "payables/PayableSettlement.h"
#include "platform/core/Dialogs.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "receivables/ReceivableSettlement.h"
#include "sales/CashWithdrawal.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleCancellation.h"
#include "sales/SaleClosing.h"
#include "sales/SaleItems.h"
#include "sales/SaleNoteReprint.h"
#include "sales/SaleOpening.h"
#include "sales/SaleReturn.h"
#include "serviceorders/OpticsOrderEntry.h"
#include "serviceorders/OrderBook.h"
#include "serviceorders/OrderFinishing.h"
#include "serviceorders/OrderReceipt.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <chrono>
#include <latch>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace qv::soak {

// seedShop creates the codes 101 up to 100 + kProducts, and sell and openOrder draw 100 + pick(1,
// kProducts), so this one constant keeps the drawn codes within those that exist.
constexpr int kProducts = 6;       // 101..106, all of group "0101"
constexpr int kBonusProduct = 900; // one leaves stock with each sale of "0101"
// Seeded for each product and used again by reconcile as the starting point. A product with 10
// units sold, 4 on received orders and 2 returned must stand at 100000 - 10 - 4 + 2 = 99988.
// Cancelled sales drop out of the sum because only those with fechada = 'S' count as sold. One of
// the checks writes this value with QString::number, which keeps six significant digits, so a
// figure needing more would be rounded there.
constexpr double kInitialStock = 100000;
constexpr int kTitlesPerTerminal = 40;
constexpr int kPayablesPerTerminal = 40;
// The settlement commands carry the same day as the text "05/03/2025", so a new date has to be
// changed there too.
const QDate kSaleDate{2025, 3, 5};

// Every box a command would open is answered Yes: the terminals are sure.
class YesToAll : public DialogService {
public:
    // Boxes offering just Ok, or Ok and Cancel, have no Yes to press, so they get Ok; other button
    // sets get Yes.
    DialogResult show(const DialogRequest& r) override {
        return r.buttons == DialogButtons::Ok || r.buttons == DialogButtons::OkCancel
                   ? DialogResult::Ok
                   : DialogResult::Yes;
    }
    // An input box is accepted with the text it proposes, as if the user pressed Enter at once.
    std::optional<QString> input(const InputRequest& r) override { return r.defaultText; }
};

// The shop the terminals share.
inline void seedShop(Connection& c, int terminals) {
    // The whole seed becomes visible with the commit at the end. A statement that throws leaves
    // the function before that commit is reached.
    TransactionGuard tx(c);
    // This is an UPDATE, as is the one for ADMIN below: both rows must exist beforehand, because
    // an UPDATE that matches nothing reports no error and the shop would keep its old settings.
    c.run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL', juros1 = 3, multa1 = "
                         "2, contabanco = '237'"));
    // Code 5 is the seller named in sell, and 20 is the supplier that owns the payables seeded
    // below and is named in settlePayable.
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda, "
                         "comissao) VALUES (5, 'F', 'ANA PAULA', 'ANA', 0, 3), "
                         "(20, 'J', 'FORNEC LTDA', 'FORNEC', 0, 0)"));
    // Client 10 buys in sell and owns the titles to settle; 9001 is the card company that card
    // payments are booked under.
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, dias, perc, planoconta) "
                         "VALUES (9, 'F', 'MARIA', NULL, NULL, NULL), "
                         "(10, 'F', 'JOAO DA SILVA', NULL, NULL, '31101001'), "
                         "(9001, 'C', 'REDE CARTOES', 30, 2, NULL)"));
    // Receivables are settled into BRADESCO and payables paid from BANCO. Keeping the two apart
    // lets reconcile hold each account's book against one kind of document; the commands name the
    // account by its description, the checks by its number.
    c.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                         "('237', 'BRADESCO'), ('341', 'BANCO')"));
    // The settlement inputs pass the chave text, such as '3.1.1.01.001 VENDAS', so it must stay
    // identical here and there.
    c.run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                         "('311', 'RECEITAS', '3.1.1 RECEITAS'), "
                         "('31101001', 'VENDAS', '3.1.1.01.001 VENDAS'), "
                         "('321', 'DESPESAS', '3.2.1 DESPESAS'), "
                         "('32101001', 'FORNECEDORES', '3.2.1.01.001 FORNECEDORES')"));
    c.run(QStringLiteral("UPDATE usuarios SET contasreceber = '5', contaspagar = '5', "
                         "clientes = '5' WHERE nome = 'ADMIN'"));
    // seq_1_to_6 is a virtual table of MariaDB's Sequence engine giving 1 to 6, so the server must
    // have that engine. Row 3 becomes product 103, PRODUTO 3, priced 13.
    c.run(QStringLiteral(
              "INSERT INTO produtos (codigo, nome, ativo, servico, venda, estoque, "
              "grupo, undint, custo) SELECT 100 + seq, CONCAT('PRODUTO ', seq), 'S', 'N', 10 + "
              "seq, ?, '0101', 'UN', 1 FROM seq_1_to_%1")
              .arg(kProducts),
          {kInitialStock});
    // The bonus product sits in a group of its own, '0999', outside the group '0101' whose sales
    // bring it along.
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, grupo, "
                         "undint, custo) VALUES (?, 'BRINDE', 'S', 0, ?, '0999', 'UN', 1)"),
          {kBonusProduct, kInitialStock});
    c.run(QStringLiteral("INSERT INTO produtos_composto (produto, grupo, qtd) VALUES (?, '0101', "
                         "1)"),
          {kBonusProduct});
    // Titles to settle and payables to pay, a share per terminal but all of
    // them open to every terminal.
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                         "liquido, valoratraso) SELECT 10, 'DP', CONCAT('R', seq), '2025-01-02', "
                         "'2025-03-01', 100, 100, 100 FROM seq_1_to_%1")
              .arg(kTitlesPerTerminal * terminals));
    // Amount and dates are repeated as fixed text in settlePayable, which reads only cod and doc
    // from the row. Four terminals give 160 payables of 100 each.
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, tipo, doc, emissao, vencto, valor) "
                         "SELECT 20, 'DP', CONCAT('P', seq), '2025-01-02', '2025-03-10', 100 "
                         "FROM seq_1_to_%1")
              .arg(kPayablesPerTerminal * terminals));
    tx.commit();
}

// The values double as indexes into nameOf's table and as the range run draws from. A new command
// needs its place here, its name at the same position, a case in perform and a higher kCommands.
enum class Command {
    SaleCash,
    SaleCard,
    SaleSeveralKinds,
    SaleCheques,
    CancelSale,
    ReturnItem,
    OpenOrder,
    ReceiveOrder,
    SettleReceivable,
    CancelReceivable,
    SettlePayable,
    WithdrawCash,
    RebuildMovements,
};
// Must equal the number of enumerators. A smaller value would leave the last commands undrawn; a
// larger one would draw values for which perform has no case and returns false.
constexpr int kCommands = 13;

inline const char* nameOf(Command c) {
    static const char* names[kCommands] = {"sale, cash",
                                           "sale, card in 3",
                                           "sale, several kinds",
                                           "sale, cheques",
                                           "cancel a sale",
                                           "return an item",
                                           "open an order",
                                           "receive an order",
                                           "settle a receivable",
                                           "cancel a receivable settlement",
                                           "settle a payable",
                                           "withdraw cash",
                                           "rebuild a sale's movements"};
    return names[static_cast<int>(c)];
}

// What one terminal did.
struct Tally {
    // Keyed by the Command value; refused and failed commands are timed as well as finished ones.
    std::map<int, std::vector<double>> millis; // per command kind
    std::vector<QString> saleNumbers;
    std::vector<int> orderNumbers;
    // Document numbers given to new titles when a receivable was settled in part; reconcile looks
    // for any handed out twice.
    std::vector<QString> remainderNumbers;
    double withdrawn = 0;
    // For each command run, exactly one of done, refused and the list of errors grows, so the
    // three together add up to the commands run.
    int done = 0;
    int refused = 0; // a refusal the command reported (nothing written)
    QStringList errors;
};

// Cancelling, returning and rebuilding pick from the sales this terminal closed, and cancelling a
// settlement from the titles it settled. Orders, open titles and payables are looked up in the
// tables instead, and there the terminals compete for the same rows.
class Terminal {
public:
    // The factor spreads the seeds of neighbouring terminals: seed 1 gives 1, 7920 and 15839 for
    // terminals 0, 1 and 2. The same seed repeats the generator's numbers but not necessarily the
    // commands, because several commands draw again only when they find something to work on, and
    // that depends on the other terminals.
    Terminal(const ConnectionSettings& settings, int number, unsigned seed)
        : dm_(settings), number_(number), random_(seed + 7919u * static_cast<unsigned>(number)) {}

    void run(int commands) {
        for (int i = 0; i < commands; ++i) {
            const auto command = static_cast<Command>(pick(0, kCommands - 1));
            const auto start = std::chrono::steady_clock::now();
            // An exception is noted and the terminal goes on with its next command. Left uncaught
            // in a thread it would end the whole process through std::terminate.
            try {
                if (perform(command))
                    ++tally.done;
                else
                    ++tally.refused;
            } catch (const std::exception& e) {
                tally.errors << QStringLiteral("%1: %2").arg(QLatin1String(nameOf(command)),
                                                             QString::fromUtf8(e.what()));
            }
            // Stands after the try block so that a command that threw is timed too.
            tally.millis[static_cast<int>(command)].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }

    Tally tally;

private:
    // Both ends are included, and from must not exceed to. Callers drawing from a list therefore
    // check that it isn't empty first, since size - 1 would be -1.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

    // True means the command did its work, false that it was refused or found nothing to work on;
    // real failures come out as exceptions.
    bool perform(Command c) {
        switch (c) {
        case Command::SaleCash:
            return sell(QStringLiteral("AV"));
        case Command::SaleCard:
            return sell(QStringLiteral("CC"));
        case Command::SaleSeveralKinds:
            return sell(QStringLiteral("VF"));
        case Command::SaleCheques:
            return sell(QStringLiteral("CP"));
        case Command::CancelSale:
            return cancelSale();
        case Command::ReturnItem:
            return returnItem();
        case Command::OpenOrder:
            return openOrder();
        case Command::ReceiveOrder:
            return receiveOrder();
        case Command::SettleReceivable:
            return settleReceivable();
        case Command::CancelReceivable:
            return cancelReceivable();
        case Command::SettlePayable:
            return settlePayable();
        case Command::WithdrawCash:
            return withdraw();
        case Command::RebuildMovements:
            return rebuild();
        }
        return false;
    }

    // Takes a sale from opening through items and payment to closing. There is no refusal here: it
    // returns true or a step throws.
    bool sell(const QString& kind) {
        const QString vendaI = SaleOpening(dm_).IniciarVenda(
            {{5, QStringLiteral("ANA")}, kSaleDate, QStringLiteral("1"), QStringLiteral("1")});
        // Noted before anything else can fail, so the number takes part in the check for
        // duplicates even if the sale is never closed.
        tally.saleNumbers.push_back(vendaI);
        double total = 0;
        // One to three lines of one or two units each. The price is drawn apart from the product,
        // from 11 to 16, so it need not match the seeded one. The totals returned for the lines
        // are summed and handed to the closing.
        const int items = pick(1, 3);
        for (int i = 1; i <= items; ++i)
            total += SaleItems(dm_)
                         .IncluirItemVenda(vendaI, i, 100 + pick(1, kProducts), pick(1, 2),
                                           10.0 + pick(1, kProducts))
                         .total;
        SaleClosing::Request r;
        r.vendaI = vendaI;
        r.kind = kind;
        r.kindText = kind + QStringLiteral(" - FORMA");
        r.cliente = 10;
        r.clienteField = QStringLiteral("10");
        // Subtotal and total are equal because the sale carries no discount.
        r.subtotal = total;
        r.total = total;
        r.descontoPText = QStringLiteral("0,00");
        r.paidText = r.changeText = QStringLiteral("0,00");
        r.operador = QStringLiteral("ADMIN");
        r.vendedor = 5;
        r.tradeName = r.shopName = QStringLiteral("OTICA CENTRAL");
        PaymentEntry payment(dm_);
        if (kind == QLatin1String("CC")) {
            r.cartao = QStringLiteral("9001");
            r.cartaoNome = QStringLiteral("REDE CARTOES");
            r.parcelas = 3;
        } else if (kind == QLatin1String("VF")) {
            // The card part is the total less the cash part, not a second rounded half, so the two
            // always add up to the total: 27 gives 13.50 and 13.50. The cash goes in under client
            // 10, the card under 9001.
            const double cash = RoundHalfAway(total / 2, 2);
            payment.addKind(vendaI, QStringLiteral("AV"), 1, 10, cash);
            payment.addKind(vendaI, QStringLiteral("CC"), 2, 9001, RoundHalfAway(total - cash, 2));
        } else if (kind == QLatin1String("CP")) {
            // Cheque numbers must not repeat between terminals. Each has a block of 100000 and
            // uses two numbers a sale: terminal 2 with serial_ at 3 writes 200007 and 200008. The
            // blocks stay apart for up to 50000 cheque sales per terminal.
            const double first = RoundHalfAway(total / 2, 2);
            payment.addCheque(vendaI, QStringLiteral("%1").arg(number_ * 100000 + 2 * serial_ + 1),
                              kSaleDate.addDays(30), first);
            payment.addCheque(vendaI, QStringLiteral("%1").arg(number_ * 100000 + 2 * serial_ + 2),
                              kSaleDate.addDays(60), RoundHalfAway(total - first, 2));
            // Moves on once both cheques are entered, giving the next sale a fresh pair.
            ++serial_;
            r.parcelas = 2;
        }
        SaleClosing(dm_).FinalizarVenda(r);
        // Reached only if the closing did not throw, so closed_ never holds a sale that failed to
        // close.
        closed_.push_back(vendaI);
        return true;
    }

    // An empty string means that this terminal has no closed sale left; cancelSale, returnItem and
    // rebuild turn that into a refusal.
    QString aClosedSale() {
        return closed_.empty() ? QString() : closed_[pick(0, int(closed_.size()) - 1)];
    }

    bool cancelSale() {
        const QString vendaI = aClosedSale();
        if (vendaI.isEmpty())
            return false;
        SaleCancellation::Request r;
        r.vendaI = vendaI;
        r.access = SaleCancellation::Access::Manager;
        r.userName = QStringLiteral("ADMIN");
        r.local = QStringLiteral("1");
        r.tradeName = QStringLiteral("OTICA CENTRAL");
        const bool cancelled =
            SaleCancellation(dm_).ExcluirVenda(r) == SaleCancellation::Outcome::Cancelled;
        // A sale is forgotten only when it was really cancelled. After any other outcome it stays
        // in closed_ and may be drawn again.
        if (cancelled)
            closed_.erase(std::find(closed_.begin(), closed_.end(), vendaI));
        return cancelled;
    }

    bool returnItem() {
        const QString vendaI = aClosedSale();
        if (vendaI.isEmpty())
            return false;
        // findSale has to come before soldItems, which is then read for the sale found. The item
        // is taken from the row the result stands on, without moving through the others.
        SaleReturn back(dm_);
        if (!back.findSale(vendaI) || back.soldItems().isEmpty())
            return false;
        Query& sold = back.soldItems();
        SaleReturn::SoldItem item;
        item.produto = sold.fieldByName(QStringLiteral("produto")).asInteger();
        item.und = sold.fieldByName(QStringLiteral("und")).asString();
        item.qtd = sold.fieldByName(QStringLiteral("qtd")).asFloat();
        item.VlrUnit = sold.fieldByName(QStringLiteral("VlrUnit")).asFloat();
        try {
            back.returnItem(item, QStringLiteral("1"));
        } catch (const std::exception& e) {
            // Every unit of the item is back already, or another terminal
            // cancelled the sale since it was found.
            const QString why = QString::fromUtf8(e.what());
            // These two refusals are recognised by their exact message. If the wording changes,
            // they would be rethrown and counted as errors in the tally.
            if (why == QStringLiteral("Quantidade Inválida") || why == SaleReturn::kSaleNotClosed)
                return false;
            throw;
        }
        return true;
    }

    // An optics work order with one frame, from the order entry through the
    // laboratory to the cashier, each step as its window runs it.
    bool openOrder() {
        // One time is taken for the whole order and passed to every step, so entry, start and
        // finish agree on it.
        const QString hora = Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
        OpticsOrderEntry entry(dm_);
        const int pedido = entry.newOrder(hora);
        // Noted before saving, so a number handed out counts for the duplicate check even when the
        // save is refused.
        tally.orderNumbers.push_back(pedido);
        OpticsOrderEntry::SaveRequest save;
        save.pedido = pedido;
        save.clientText = QStringLiteral("10");
        save.frame = 100 + pick(1, kProducts);
        save.datap = kSaleDate;
        save.horap = QStringLiteral("1800");
        save.hora = hora;
        if (entry.save(save).outcome != OpticsOrderEntry::SaveOutcome::Saved)
            return false;
        // The order matters: finish runs only if start succeeded. A refusal at either step leaves
        // the order where it stands, and no command here takes it up again.
        return OrderBook(dm_).start(pedido, hora) &&
               OrderFinishing(dm_).finish(pedido, QStringLiteral("ADMIN"), hora) ==
                   OrderFinishing::Outcome::Finished;
    }

    // An order waiting at the cashier, of this terminal or another.
    bool receiveOrder() {
        // Sorting by the remainder mixes old and new orders, while the small offset keeps cashiers
        // meeting on the same ones. With orders 1 to 7 waiting the sequence is 5, 1, 6, 2, 7, 3, 4
        // and one of the first four is taken. If fewer wait than the offset skips, no row comes
        // back and the command counts as refused. The row is not locked, so another terminal may
        // receive it first.
        QSqlQuery q = dm_.ZConnection1.run(
            QStringLiteral("SELECT pedido, total FROM pedidos WHERE os_i = 2 ORDER BY "
                           "(pedido % 5), pedido LIMIT 1 OFFSET ?"),
            {pick(0, 3)});
        if (!q.next())
            return false;
        const double total = q.value(1).toDouble();
        OrderReceipt::Request r;
        r.pedido = q.value(0).toInt();
        r.nome = QStringLiteral("JOAO DA SILVA");
        r.total = total;
        r.subtotalText = r.totalText = r.creditoText = r.pagoText = FormatMoney(total);
        r.descontoText = r.dinheiroText = r.depositoText = r.debitoText = r.chequeText =
            r.faturadoText = r.trocoText = QStringLiteral("0,00");
        // The whole total goes on the card. reconcile relies on this when it expects a 'CC' title
        // for each received order.
        r.split.push_back({QStringLiteral("CC"), total, 9001, 1});
        r.operador = QStringLiteral("ADMIN");
        // Only the message saying that the order no longer awaits payment counts as a refusal,
        // matched by its beginning; any other AppError goes on to run.
        try {
            OrderReceipt(dm_).FecharRecebimento(r);
        } catch (const AppError& e) {
            // Another cashier received it meanwhile.
            if (e.message().startsWith(QStringLiteral("O.S. não está Aguardando Pagamento")))
                return false;
            throw;
        }
        return true;
    }

    // An open title, the terminal's own or any, read as the window shows it.
    std::optional<ReceivableSettlement::Input> openTitle() {
        // Same spread as in receiveOrder: open titles 1 to 14 sort as 7, 14, 1, 8, 2, 9 and so on,
        // and one of these six is taken. Only type 'DP' is read, the type the bank check in
        // reconcile adds up.
        QSqlQuery q = dm_.ZConnection1.run(
            QStringLiteral("SELECT cod, doc, liquido FROM docreceber WHERE cliente = 10 AND "
                           "tipo = 'DP' AND pgto IS NULL ORDER BY (cod % 7), cod LIMIT 1 OFFSET ?"),
            {pick(0, 5)});
        if (!q.next())
            return std::nullopt;
        ReceivableSettlement::Input in;
        in.cod = q.value(0).toInt();
        in.cliente = QStringLiteral("10");
        in.clienteNome = QStringLiteral("JOAO DA SILVA");
        in.doc = q.value(1).toString();
        in.conta = QStringLiteral("BRADESCO");
        in.planoconta = QStringLiteral("3.1.1.01.001 VENDAS");
        in.pgto = QStringLiteral("05/03/2025");
        in.liquido = FormatMoney(q.value(2).toDouble());
        // Pays 40 percent, so 40,00 of a title of 100,00. With split set, the settlement can
        // answer with the number of a new title for the rest.
        in.valorpago = FormatMoney(RoundHalfAway(q.value(2).toDouble() * 0.4, 2));
        in.split = true;
        return in;
    }

    bool settleReceivable() {
        const auto in = openTitle();
        if (!in)
            return false;
        // The title was read without a lock, so another terminal may have settled it by now; any
        // outcome but Done counts as a refusal.
        const ReceivableSettlement::Result r = ReceivableSettlement(dm_).settle(*in);
        if (r.outcome != ReceivableSettlement::Outcome::Done)
            return false;
        if (!r.newDoc.isEmpty())
            tally.remainderNumbers.push_back(r.newDoc);
        // Remembers the title for cancelReceivable, which undoes only settlements made by this
        // terminal.
        settled_.push_back(in->cod);
        return true;
    }

    bool cancelReceivable() {
        if (settled_.empty())
            return false;
        const int cod = settled_[pick(0, int(settled_.size()) - 1)];
        QSqlQuery q = dm_.ZConnection1.run(
            QStringLiteral("SELECT doc, pgto, valorpago FROM docreceber WHERE cod = ?"), {cod});
        // The row is read afresh; a title without a payment date has no settlement to undo.
        if (!q.next() || q.value(1).isNull())
            return false;
        ReceivableSettlement::CancelInput in;
        in.cod = cod;
        in.cliente = QStringLiteral("10");
        in.clienteNome = QStringLiteral("JOAO DA SILVA");
        in.doc = q.value(0).toString();
        in.conta = QStringLiteral("BRADESCO");
        in.planoconta = QStringLiteral("3.1.1.01.001 VENDAS");
        // Date and amount are those stored with the settlement, put back into the text form the
        // cancellation takes.
        in.pgto = q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        in.valorpago = FormatMoney(q.value(2).toDouble());
        in.motive = QStringLiteral("ENGANO");
        const auto r = ReceivableSettlement(dm_).cancel(in, QStringLiteral("ADMIN"));
        if (r.outcome != ReceivableSettlement::Outcome::Done)
            return false;
        // Dropped so that the same settlement isn't drawn for cancelling again.
        settled_.erase(std::find(settled_.begin(), settled_.end(), cod));
        return true;
    }

    bool settlePayable() {
        // Picks one of the first six unpaid payables, sorted by remainder so that the terminals
        // collide now and then. The payment is always for the full 100,00.
        QSqlQuery q = dm_.ZConnection1.run(
            QStringLiteral("SELECT cod, doc FROM docpagar WHERE pgto IS NULL ORDER BY (cod % 5), "
                           "cod LIMIT 1 OFFSET ?"),
            {pick(0, 5)});
        if (!q.next())
            return false;
        PayableSettlement::Input in;
        in.cod = q.value(0).toInt();
        in.title.fornecedor = QStringLiteral("20");
        in.title.fornecedorNome = QStringLiteral("FORNEC LTDA");
        in.title.doc = q.value(1).toString();
        in.title.tipo = QStringLiteral("DP - DUPLICATA");
        in.title.emissao = QStringLiteral("02/01/2025");
        in.title.vencto = QStringLiteral("10/03/2025");
        in.title.valor = QStringLiteral("100,00");
        in.settlement.conta = QStringLiteral("BANCO");
        in.settlement.pagtoem = QStringLiteral("2-CHEQUE");
        in.settlement.pgto = QStringLiteral("05/03/2025");
        in.settlement.planoconta = QStringLiteral("3.2.1.01.001 FORNECEDORES");
        in.settlement.valorpago = QStringLiteral("100,00");
        return PayableSettlement(dm_).settle(in).outcome == PayableSettlement::Outcome::Done;
    }

    bool withdraw() {
        const double valor = pick(1, 50);
        CashWithdrawal(dm_).record({kSaleDate, QStringLiteral("SANGRIA"), FormatMoney(valor),
                                    QStringLiteral("1"), QStringLiteral("ADMIN")});
        // Added only after record has returned, so a withdrawal that threw is not expected in the
        // cash book.
        tally.withdrawn += valor;
        return true;
    }

    // The tally keeps no trace of a rebuild, and reconcile makes no allowance for one: the rebuilt
    // movements must match the sale's items just as the first ones did.
    bool rebuild() {
        const QString vendaI = aClosedSale();
        if (vendaI.isEmpty())
            return false;
        SaleNoteReprint::Request r;
        r.vendaI = vendaI;
        r.userName = QStringLiteral("ADMIN");
        r.local = QStringLiteral("1");
        r.tradeName = QStringLiteral("OTICA CENTRAL");
        SaleNoteReprint(dm_).GerarMovEstoqueVenda(r);
        return true;
    }

    Tdm dm_;
    int number_;
    std::mt19937 random_;
    // Sales this terminal closed and has not cancelled since.
    std::vector<QString> closed_;
    std::vector<int> settled_;
    int serial_ = 0;
};

// Runs `terminals` threads of `commands` commands each, started together.
inline std::vector<Tally> runTerminals(const ConnectionSettings& settings, int terminals,
                                       int commands, unsigned seed) {
    // Sized before the threads start, so each can write its own element without a lock and the
    // vector never reallocates under them.
    std::vector<Tally> out(static_cast<size_t>(terminals));
    std::latch start(terminals);
    std::vector<std::thread> threads;
    // The terminal number is captured by value because the loop moves on while the threads run.
    // The rest is captured by reference and outlives them thanks to the joins below.
    for (int t = 0; t < terminals; ++t)
        threads.emplace_back([&, t] {
            // Built inside the thread because Qt ties a database connection to the thread that
            // created it, and ahead of the latch so that setting up takes no time from the run.
            Terminal terminal(settings, t, seed);
            start.arrive_and_wait();
            terminal.run(commands);
            out[static_cast<size_t>(t)] = std::move(terminal.tally);
        });
    for (std::thread& th : threads)
        th.join();
    return out;
}

// The rows of a statement, columns joined by ' ', rows by '|'.
inline QString rowsOf(Connection& c, const QString& sql, const QVariantList& v = {}) {
    // Two rows of two columns come out as "101 5|102 7". No rows give an empty string, which
    // expectNone takes as agreement.
    QStringList out;
    QSqlQuery q = c.run(sql, v);
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        out << cols.join(QLatin1Char(' '));
    }
    return out.join(QLatin1Char('|'));
}

// What does not reconcile, one line each; empty when the books agree.
inline QStringList reconcile(Connection& c, const std::vector<Tally>& tallies) {
    // The checks are separate statements read one after another, so the terminals must have
    // finished. The tallies must cover every withdrawal since the seed, because the cash book is
    // summed whole.
    QStringList problems;
    // Each statement selects the rows that break a rule, so any row is a problem. Several filter a
    // computed column by its alias in HAVING, even without GROUP BY, which MariaDB allows.
    const auto expectNone = [&](const QString& what, const QString& sql) {
        const QString rows = rowsOf(c, sql);
        if (!rows.isEmpty())
            problems << what + QStringLiteral(": ") + rows.left(400);
    };
    // Stock: what the movements say, and what the commands did.
    expectNone(QStringLiteral("stock and movements differ"),
               QStringLiteral(
                   "SELECT p.codigo, p.estoque, ? + COALESCE(SUM(IF(m.TipoMov LIKE 'E%', m.qtd, "
                   "-m.qtd)), 0) AS moved FROM produtos p LEFT JOIN movestoque m ON m.produto = "
                   "p.codigo GROUP BY p.codigo, p.estoque HAVING ABS(p.estoque - moved) > 1e-6")
                   .replace(QLatin1Char('?'), QString::number(kInitialStock)));
    // Sold, bonus, cancelled and returned, each from its own rows: the items
    // of the sales still closed and of the orders received, one bonus unit
    // with each of them (every product sold is of the bonus's group), and
    // the returns' entries.
    expectNone(
        QStringLiteral("stock is not initial - sold - bonus + cancelled + returned "
                       "(product, stock, sold, received, bonus, returned)"),
        QStringLiteral(
            "SELECT * FROM (SELECT p.codigo, p.estoque, IF(p.codigo = %2, 0, (SELECT "
            "COALESCE(SUM(v.qtd), 0) FROM movvenda v WHERE v.produto = p.codigo AND v.vendaI IN "
            "(SELECT vendaI FROM venda WHERE fechada = 'S'))) AS sold, IF(p.codigo = %2, 0, "
            "(SELECT COALESCE(SUM(i.qtd), 0) FROM movpedido i JOIN pedidos o ON o.pedido = "
            "i.venda WHERE i.produto = p.codigo AND o.os_i = 3)) AS received, IF(p.codigo = %2, "
            "(SELECT COUNT(DISTINCT vendaI) FROM venda WHERE fechada = 'S') + (SELECT COUNT(*) "
            "FROM pedidos WHERE os_i = 3), 0) AS bonus, (SELECT COALESCE(SUM(m.qtd), 0) FROM "
            "movestoque m WHERE m.produto = p.codigo AND m.TipoMov = 'ED') AS returned FROM "
            "produtos p) s WHERE ABS(estoque - (%1 - sold - received - bonus + returned)) > 1e-6")
            .arg(kInitialStock)
            .arg(kBonusProduct));
    // Titles of the closed sales: their total less what was paid at once.
    expectNone(QStringLiteral("a closed sale's titles do not add up to its total less cash"),
               QStringLiteral(
                   "SELECT s.vendaI, s.owed, COALESCE((SELECT SUM(d.valor) FROM docreceber d "
                   "WHERE d.nf = s.vendaI), 0) AS titled FROM (SELECT v.vendaI, SUM(IF(f.dias > "
                   "0, v.total, 0)) AS owed FROM venda v JOIN formapagto f ON f.codigo = "
                   "v.formapagto WHERE v.fechada = 'S' GROUP BY v.vendaI) s HAVING ABS(owed - "
                   "titled) > 0.005"));
    // A cancelled sale keeps its venda rows, marked 'C'. Its exit movements must be gone, not
    // merely balanced by an entry.
    expectNone(QStringLiteral("a cancelled sale kept titles or stock exits"),
               QStringLiteral("SELECT v.vendaI FROM venda v WHERE v.fechada = 'C' AND "
                              "(EXISTS (SELECT 1 FROM docreceber d WHERE d.nf = v.vendaI) OR "
                              "EXISTS (SELECT 1 FROM movestoque m WHERE m.documento = v.vendaI "
                              "AND m.TipoMov IN ('SV', 'SB')))"));
    // One 'SV' movement is enough here, as the quantities are covered by the stock checks above.
    // venda may hold several rows for a sale, one per form of payment, hence the DISTINCT.
    expectNone(QStringLiteral("a closed sale without its stock exits"),
               QStringLiteral("SELECT DISTINCT v.vendaI FROM venda v WHERE v.fechada = 'S' AND "
                              "NOT EXISTS (SELECT 1 FROM movestoque m WHERE m.documento = "
                              "v.vendaI AND m.TipoMov = 'SV')"));
    // A sale whose closing the server ended twice stays open, whole.
    expectNone(QStringLiteral("a sale half closed"),
               QStringLiteral("SELECT vendaI FROM venda GROUP BY vendaI HAVING "
                              "COUNT(DISTINCT fechada) > 1"));
    // Numbers handed out once.
    std::map<QString, int> numbers;
    // The prefixes keep the series apart, so sale 12 and order 12 don't count as one number.
    // Counting across all tallies finds a number given to two terminals as well as one given twice
    // to the same.
    for (const Tally& t : tallies) {
        for (const QString& n : t.saleNumbers)
            ++numbers[QStringLiteral("sale ") + n];
        for (const QString& n : t.remainderNumbers)
            ++numbers[QStringLiteral("remainder ") + n];
        for (int n : t.orderNumbers)
            ++numbers[QStringLiteral("order %1").arg(n)];
    }
    for (const auto& [n, count] : numbers)
        if (count > 1)
            problems << QStringLiteral("%1 handed out %2 times").arg(n).arg(count);
    // receiveOrder pays with a single form, so a second row with the same order and form means
    // that the order was received twice.
    expectNone(QStringLiteral("two orders received twice or half received"),
               QStringLiteral("SELECT pedido FROM pedidospg GROUP BY pedido, formapgto HAVING "
                              "COUNT(*) > 1"));
    expectNone(QStringLiteral("a received order without its title"),
               QStringLiteral("SELECT p.pedido FROM pedidos p WHERE p.os_i = 3 AND NOT EXISTS "
                              "(SELECT 1 FROM docreceber d WHERE d.doc = p.pedido AND d.tipo = "
                              "'CC')"));
    // The cash book per account against the commands that wrote it.
    expectNone(QStringLiteral("the bank's book differs from the receivables settled"),
               QStringLiteral("SELECT (SELECT COALESCE(SUM(credito), 0) - COALESCE(SUM(debito), "
                              "0) FROM financeiro WHERE conta = '237') AS book, (SELECT "
                              "COALESCE(SUM(valorpago), 0) FROM docreceber WHERE pgto IS NOT "
                              "NULL AND tipo = 'DP') AS settled HAVING ABS(book - settled) > "
                              "0.005"));
    // Payments leave the account as debits, so the subtraction runs the other way round from the
    // receivables' check. Three payables paid must show 300 on both sides.
    expectNone(QStringLiteral("the paying account's book differs from the payables paid"),
               QStringLiteral("SELECT (SELECT COALESCE(SUM(debito), 0) - COALESCE(SUM(credito), "
                              "0) FROM financeiro WHERE conta = '341') AS book, (SELECT "
                              "COALESCE(SUM(valorpago), 0) FROM docpagar WHERE pgto IS NOT "
                              "NULL) AS paid HAVING ABS(book - paid) > 0.005"));
    double withdrawn = 0;
    for (const Tally& t : tallies)
        withdrawn += t.withdrawn;
    // accountOf gets the same "1" that withdraw passes, so both speak of the same cash account.
    const double cashBook =
        c.scalar(QStringLiteral("SELECT COALESCE(SUM(debito), 0) FROM financeiro WHERE conta = ?"),
                 {CashWithdrawal::accountOf(QStringLiteral("1"))})
            .toDouble();
    // Half a cent of tolerance absorbs the rounding of summed doubles and still reports a
    // difference of one cent.
    if (std::abs(cashBook - withdrawn) > 0.005)
        problems << QStringLiteral("cash withdrawn %1, cash book %2").arg(withdrawn).arg(cashBook);
    // No title settled twice: a settled title has one payment at most.
    expectNone(QStringLiteral("a receivable paid over its amount"),
               QStringLiteral("SELECT cod FROM docreceber WHERE valorpago > valor + 0.005"));
    // Every command whole: each closing's audit row has its closed or
    // cancelled sale, and the other way round.
    expectNone(QStringLiteral("a closing's audit row without its sale, or a sale without it"),
               QStringLiteral(
                   "SELECT v.vendaI, (SELECT COUNT(*) FROM rastro r WHERE r.historico LIKE "
                   "CONCAT('FINAL VENDA - ', v.vendaI, ' -%')) AS n FROM (SELECT DISTINCT vendaI "
                   "FROM venda WHERE fechada <> 'N') v HAVING n <> 1"));
    return problems;
}

} // namespace qv::soak
