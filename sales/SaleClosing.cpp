/*
 * Closes an open sale in one transaction, turning it into closed rows, stock exits, receivable
 * titles and audit rows, and returns what the receipt shows. Each attempt uses a fresh object
 * whose members carry results from step to step: the locked opening row, the shop's settings, the
 * payment kinds, the products and the cheques. Titles and audit rows are gathered in memory and
 * written in batches. A sale paid in one kind and one paid in several take separate paths for
 * their titles and closed rows. The steps have a fixed order, as later ones read what earlier ones
 * stored, and an exception at any step comes before the commit.
 */
#include "sales/SaleClosing.h"
#include "books/BonusExits.h"
#include "books/ReceivableTitles.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Procedures.h"
#include "data/SaleBuyer.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/FieldTexts.h"
#include "routines/TypedCode.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleOpening.h"
#include "sales/SaleReceiptData.h"
#include "sales/SoldProducts.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <set>

namespace qv {
namespace {

QString letter(char c) {
    return QString(QLatin1Char(c));
}

// marks(3) gives "?,?,?". For zero the text is empty, which makes no valid IN list, so the caller
// must have at least one value.
QString marks(qsizetype n) {
    QStringList out;
    for (qsizetype i = 0; i < n; ++i)
        out << QStringLiteral("?");
    return out.join(QLatin1Char(','));
}

std::optional<int> number(const QString& text) {
    return ParseTypedCode(text);
}

// Text that is no number becomes a null value instead of stopping the closing, so an unreadable
// bank or cheque number is left blank in the title.
QVariant numberOrNull(const QString& text) {
    const std::optional<int> n = number(text);
    return n ? QVariant(*n) : QVariant();
}

// The clock is read at each call: a step that writes several audit rows takes the text once, so
// that its rows share one time.
QString timeText() {
    return Clock::now().time().toString(RegionalSettings::current().longTimeFormat);
}

// A part of a sale paid in several kinds.
struct KindPart {
    QString formapagto;
    int cliente = 0;
    int parcelas = 1;
    double valor = 0.0;
};

struct Cheque {
    QString cheque;
    QDate vencto;
    double valor = 0.0;
};

// One receivable title as the closing makes it.
struct Title {
    // The QVariant fields stay null unless the kind of payment fills them; the cheque and bank
    // ones are set for cheques only.
    QVariant comissao;
    int cliente = 0;
    QString tipo;
    QString doc;
    QDate vencto;
    double valor = 0.0;
    double liquido = 0.0;
    QVariant localcob;
    QVariant cheque, ag, banco, contaCorrente, obs;
    int vendedor = 0;
};

// A single title bears the sale's number alone; with three, sale 500 gives 500-1, 500-2 and 500-3.
// Counting starts at 1.
QString titleDoc(const QString& vendaI, int count, int i) {
    return count == 1 ? vendaI : vendaI + QLatin1Char('-') + QString::number(i);
}

// The state of one attempt. It is built anew when the transaction is repeated, so titles, audit
// rows and the cheque position of a failed attempt never leak into the next. The request is held
// by reference and must outlive the object.
class Closing {
public:
    Closing(Tdm& dm, const SaleClosing::Request& r) : dm_(dm), c_(dm.ZConnection1), r_(r) {}

    SaleReceipt run();

private:
    void lockSale();
    void readSettings();
    void readProducts();
    void readKinds();
    std::vector<Cheque> readCheques();
    void moveStock();
    void singleKindTitles();
    void severalKindsTitles();
    // Cheque titles: one per cheque, taken in due-date order from `next`.
    void chequeTitles(const QString& kind, int cliente, size_t count, Title base);
    void writeTitles();
    void closeSingleKind();
    void closeSeveralKinds();
    SaleReceipt receipt();
    AuditRow audit(AuditRoutine rotina, const QString& historico, const QVariant& favorecido,
                   double valor, const QString& obs, const QString& hora) const;

    Tdm& dm_;
    Connection& c_;
    const SaleClosing::Request& r_;
    bool severalKinds_ = false;
    int buyer_ = 0; // who bought, whoever owes each part
    QDate saleDate_;
    int saleVendedor_ = 0;
    QString contabanco_;
    CompanyHeading shop_;
    std::vector<SoldProduct> products_;
    int itemRows_ = 0;
    std::optional<BonusExits> bonus_;
    std::vector<KindPart> parts_;
    QHash<QString, std::pair<QString, int>> kinds_; // code: description, dias
    std::vector<Cheque> cheques_;
    // Cheques before this index already belong to a title. It moves forward from part to part, and
    // at the end tells writeTitles which cheques to delete from the sale's entries.
    size_t nextCheque_ = 0;
    std::vector<Title> titles_;
    // Filled along the way and written in one go by run(), after the closed rows.
    std::vector<AuditRow> audits_;
};

AuditRow Closing::audit(AuditRoutine rotina, const QString& historico, const QVariant& favorecido,
                        double valor, const QString& obs, const QString& hora) const {
    AuditRow a;
    a.rotina = rotina;
    // Only a stock figure is an existing value that changes; the other routines audited here
    // record something added.
    a.operacao = rotina == AuditRoutine::Estoque ? codes::AuditChange : codes::AuditInsertion;
    a.historico = historico;
    a.favorecido = favorecido;
    a.valor = valor;
    a.obs = obs;
    a.hora = hora;
    a.operador = r_.operador;
    return a;
}

void Closing::lockSale() {
    // The open row stays locked until the end: a second closing of the same
    // sale waits here and then finds it closed.
    QSqlQuery q = c_.run(QStringLiteral("SELECT `data`, vendedor FROM venda WHERE vendaI = ? AND "
                                        "`local` = ? AND fechada = ? LIMIT 1 FOR UPDATE"),
                         {r_.vendaI, r_.local, letter(codes::SaleOpen)});
    if (!q.next())
        throw AppError(QStringLiteral("Venda não está em Aberto: ") + r_.vendaI);
    // The opening row's date, not today's, dates the exits, the titles and the closed rows, and
    // the instalments are counted from it.
    saleDate_ = q.value(0).toDate();
    saleVendedor_ = q.value(1).toInt();
}

// Must run before readKinds and the title steps, which look up kinds_. The chosen kind must be in
// the list even when it is the one that stands for several kinds.
void Closing::readSettings() {
    // The shop's settings row, found by the trade name on screen.
    const ShopSettings shop = ShopParameters::read(c_, r_.tradeName);
    contabanco_ = shop.contabanco;
    shop_ = shop.heading;
    QSqlQuery k = c_.run(QStringLiteral("SELECT codigo, descricao, dias FROM formapagto"));
    while (k.next())
        kinds_.insert(k.value(0).toString(), {k.value(1).toString(), k.value(2).toInt()});
    // Only a kind of the list reaches the sale's rows.
    if (!kinds_.contains(r_.kind))
        throw AppError(QStringLiteral("Forma de Pagamento Inválida"));
    // The discount is the shop's to allow, whatever the window let through:
    // never above its maximum nor the subtotal, and the total is what is
    // left of the subtotal after it.
    const QString refusal =
        PaymentEntry::discountRefusal(r_.subtotal, r_.desconto, r_.descontoP, shop.DescMax);
    if (!refusal.isEmpty())
        throw AppError(refusal);
    // Compared in cents, since amounts held as doubles may differ in their last binary digits:
    // 100.00 less 10.00 must give 9000 cents.
    if (PaymentEntry::cents(r_.total) !=
        PaymentEntry::cents(r_.subtotal) - PaymentEntry::cents(r_.desconto))
        throw AppError(QStringLiteral("Total Geral difere do Sub-Total menos o Desconto"));
}

void Closing::readProducts() {
    SoldProducts sold = SoldProducts::read(c_, r_.vendaI);
    products_ = std::move(sold.products);
    itemRows_ = sold.itemRows;
    if (products_.empty())
        throw AppError(QStringLiteral("Venda sem Itens"));

    // Built only now, once the sale is known to have items. moveStock dereferences it without a
    // test, so this step has to come first.
    bonus_.emplace(c_,
                   QStringLiteral("SELECT G.grupo FROM movvenda M JOIN produtos G ON "
                                  "G.codigo = M.produto WHERE M.vendaI = ?"),
                   r_.vendaI, r_.vendaI);
}

// For a sale of one kind parts_ stays empty, which receipt() takes as the sign of a single kind.
// The order by code also decides which part carries the discount and which cheque part is served
// first.
void Closing::readKinds() {
    if (!severalKinds_)
        return;
    QSqlQuery q = c_.run(QStringLiteral("SELECT formapagto, cliente, parcelas, valor FROM "
                                        "vendaformaspagto WHERE venda = ? ORDER BY formapagto"),
                         {r_.vendaI});
    // An instalment count that is null, zero or negative is read as 1, so that the split and the
    // title loop have at least one instalment to work on.
    while (q.next())
        parts_.push_back(KindPart{q.value(0).toString(), q.value(1).toInt(),
                                  std::max(1, q.value(2).toInt()), q.value(3).toDouble()});
    if (parts_.empty())
        throw AppError(QStringLiteral("Formas de Pagamento não Lançadas"));
    // The parts are the sale's closed rows: they add up to its total, to
    // the cent, or the books would count money never received.
    qlonglong sum = 0;
    for (const KindPart& part : parts_) {
        if (!kinds_.contains(part.formapagto))
            throw AppError(QStringLiteral("Forma de Pagamento Inválida: ") + part.formapagto);
        if (PaymentEntry::cents(part.valor) <= 0)
            throw AppError(QStringLiteral("Valor R$ deve ser maior que zero: ") + part.formapagto);
        sum += PaymentEntry::cents(part.valor);
    }
    // Parts of 60.00 and 40.00 give 6000 + 4000 = 10000 cents and pass for a total of 100.00; a
    // single cent of difference stops the closing.
    if (sum != PaymentEntry::cents(r_.total))
        throw AppError(
            QStringLiteral("A soma das formas de pagamento (%1) difere do total da venda (%2)")
                .arg(FormatMoney(static_cast<double>(sum) / 100.0), FormatMoney(r_.total)));
}

// The order matters: chequeTitles hands the cheques out from the front, so the earliest due go to
// the first cheque part.
std::vector<Cheque> Closing::readCheques() {
    std::vector<Cheque> out;
    QSqlQuery q = c_.run(QStringLiteral("SELECT cheque, vencto, valor FROM vendacheques WHERE "
                                        "venda = ? ORDER BY vencto, cheque"),
                         {r_.vendaI});
    while (q.next())
        out.push_back(Cheque{q.value(0).toString(), q.value(1).toDate(), q.value(2).toDouble()});
    return out;
}

// Needs buyer_, products_ and bonus_ set. The movements are all built first and handed over in one
// call, and the audit rows come after it, because their text needs the stock figures that call
// returns.
void Closing::moveStock() {
    std::vector<double> amounts;
    for (const SoldProduct& p : products_)
        amounts.push_back(p.amount);
    // One share for each product, in the same order, so that the index i below serves both lists.
    const std::vector<double> shares =
        SaleClosing::discountShares(amounts, r_.desconto, r_.descontoP);
    // The exits are the buyer's, whoever owes each part of a sale paid in
    // several kinds (a card operator for a card's part).
    const int favorecido = buyer_;

    std::vector<StockMovement> movements;
    std::vector<double> values; // the exit's total, per movement
    for (size_t i = 0; i < products_.size(); ++i) {
        const SoldProduct& p = products_[i];
        StockMovement m = p.saleExit(shares[i]);
        m.data = saleDate_;
        m.documento = r_.vendaI;
        m.favorecido = favorecido;
        m.vendedor = r_.vendedor;
        m.local = r_.local;
        movements.push_back(m);
        // A bonus product leaves stock once per sale, whatever the number of
        // products of its groups sold.
        for (StockMovement s : bonus_->exitsFor(m, p.grupo)) {
            s.vendedor = saleVendedor_;
            movements.push_back(s);
        }
    }
    // changes[i] belongs to movements[i]: the loop below pairs them by index, so nothing may be
    // inserted or sorted in between.
    const std::vector<StockChange> changes = StockUpdate::moveStocks(c_, movements);

    const QString hora = timeText();
    const QString obs =
        r_.local + QStringLiteral(" - ") + r_.tradeName + QStringLiteral(" - ") + r_.vendaI;
    for (size_t i = 0; i < movements.size(); ++i) {
        const StockMovement& m = movements[i];
        const bool bonus = m.TipoMov == codes::MoveBonus;
        audits_.push_back(
            audit(AuditRoutine::Estoque,
                  changes[i].history(bonus ? QStringLiteral("Bonificado") : QStringLiteral("Venda"),
                                     m.qtd),
                  m.produto, 0.0, obs, hora));
        audits_.push_back(audit(AuditRoutine::MovEstoque,
                                m.TipoMov + QStringLiteral(" - QTD: ") + FloatToStr(m.qtd),
                                m.produto, m.VlrTotal, obs, hora));
    }
}

void Closing::chequeTitles(const QString& kind, int cliente, size_t count, Title base) {
    // The count is only an upper limit. With 5 cheques, 2 of them used and a count of 2, last is 4
    // and two titles are made; with a count of 5, last stops at 5 and the three left are taken.
    // None left at all is an error.
    const size_t last = std::min(cheques_.size(), nextCheque_ + count);
    const int n = static_cast<int>(last - nextCheque_);
    if (n == 0)
        throw AppError(QStringLiteral("Cheques não Lançados"));
    for (int i = 1; nextCheque_ < last; ++i, ++nextCheque_) {
        const Cheque& ch = cheques_[nextCheque_];
        Title t = base;
        t.cliente = cliente;
        t.tipo = kind;
        t.doc = titleDoc(r_.vendaI, n, i);
        t.vencto = ch.vencto;
        t.valor = ch.valor;
        // A cheque is worth its face value: the debtor's terms, which lower or date other titles,
        // are not applied to it.
        t.liquido = ch.valor;
        // The cheque number is the entry's own, while branch, bank and account come from the
        // request and are the same for each cheque of the sale.
        t.cheque = numberOrNull(ch.cheque);
        t.ag = fields::textOrNull(r_.agencia);
        t.banco = numberOrNull(r_.banco);
        t.contaCorrente = fields::textOrNull(r_.contaCorrente);
        t.obs = fields::textOrNull(r_.conveniado);
        titles_.push_back(t);
    }
}

void Closing::singleKindTitles() {
    // A kind of no days is paid at once, and so is a sale of nothing: a
    // title of 0,00 could never be settled.
    if (kinds_.value(r_.kind).second <= 0 || PaymentEntry::cents(r_.total) == 0)
        return;
    // With a card given, its operator owes the titles instead of the client. A card kind with the
    // card field blank falls back to the client.
    const bool card = PaymentEntry::usesCard(r_.kind) && !r_.cartao.trimmed().isEmpty();
    const std::optional<int> debtor = number(card ? r_.cartao : r_.clienteField);
    if (!debtor)
        throw AppError(card ? QStringLiteral("Cartão Inválido")
                            : QStringLiteral("Cliente Inválido"));
    const ClientTerms terms = ReceivableTitles::clientTerms(c_, {*debtor})[*debtor];
    Title base;
    base.comissao = c_.scalar(QStringLiteral("SELECT comissao FROM fornecedores WHERE codigo = ?"),
                              {r_.vendedor});
    if (r_.kind == codes::PayBilled)
        base.localcob = contabanco_;
    base.vendedor = saleVendedor_;
    // A sale in cheques alone passes the full count, so each cheque entered becomes a title on its
    // own date and the request's instalments and terms are not used.
    if (PaymentEntry::usesCheques(r_.kind))
        return chequeTitles(r_.kind, *debtor, cheques_.size(), base);

    const int n = std::max(1, r_.parcelas);
    const QString refusal =
        PaymentEntry::instalmentsRefusal(QStringLiteral("Parcelas"), r_.total, n);
    if (!refusal.isEmpty())
        throw AppError(refusal);
    const PaymentEntry::Split split = PaymentEntry::split(r_.total, n);
    QDate due = saleDate_;
    for (int i = 1; i <= n; ++i) {
        Title t = base;
        t.cliente = *debtor;
        t.tipo = r_.kind;
        t.doc = titleDoc(r_.vendaI, n, i);
        t.valor = i == 1 ? split.first() : split.instalment;
        // Each date starts from the one before. With prazo 10 and intervalo 30, a sale of 1 March
        // falls due on 11 March and then on 10 April. A debtor with terms of its own overrides
        // both numbers.
        due = terms.own() ? terms.dueDate(due) : due.addDays(i == 1 ? r_.prazo : r_.intervalo);
        t.vencto = due;
        t.liquido = terms.net(t.valor);
        titles_.push_back(t);
    }
}

void Closing::severalKindsTitles() {
    std::set<int> clients;
    for (const KindPart& part : parts_)
        clients.insert(part.cliente);
    // The terms of all the debtors are fetched in one call; the set keeps a client who owes two
    // parts from being asked for twice.
    std::map<int, ClientTerms> terms = ReceivableTitles::clientTerms(c_, clients);
    // Counted by the same test the loop below applies, a cheque kind with days. If a kind paid at
    // once were counted too, the counter would not reach zero at the last cheque part and the
    // cheques left over would get no title.
    size_t chequeParts = 0;
    for (const KindPart& part : parts_)
        if (PaymentEntry::usesCheques(part.formapagto) && kinds_.value(part.formapagto).second > 0)
            ++chequeParts;
    for (const KindPart& part : parts_) {
        const int dias = kinds_.value(part.formapagto).second;
        if (dias <= 0)
            continue;
        Title base;
        base.vendedor = r_.vendedor;
        if (PaymentEntry::usesCheques(part.formapagto)) {
            // The last cheque part takes the cheques left.
            const size_t count = --chequeParts == 0 ? cheques_.size() : size_t(part.parcelas);
            chequeTitles(part.formapagto, part.cliente, count, base);
            continue;
        }
        const QString refusal =
            PaymentEntry::instalmentsRefusal(QStringLiteral("Parcelas"), part.valor, part.parcelas);
        if (!refusal.isEmpty())
            throw AppError(refusal + QStringLiteral(": ") + part.formapagto);
        const ClientTerms client = terms[part.cliente];
        const PaymentEntry::Split split = PaymentEntry::split(part.valor, part.parcelas);
        QDate due = saleDate_;
        // The day of the month of the first due date. It is kept apart from due, since a short
        // month may pull due to an earlier day and later instalments must return to the kept one.
        int keptDay = 1;
        for (int i = 1; i <= part.parcelas; ++i) {
            Title t = base;
            t.cliente = part.cliente;
            t.tipo = part.formapagto;
            t.doc = titleDoc(r_.vendaI, part.parcelas, i);
            t.valor = i == 1 ? split.first() : split.instalment;
            t.liquido = client.net(t.valor);
            if (!client.own()) {
                // Each instalment a further kind's days later, as a
                // single-kind sale's fall (30, 60, 90).
                due = due.addDays(dias);
                t.vencto = due;
            } else {
                if (i == 1) {
                    // Only the first date comes from the client's terms. If it is 29 February it
                    // stays so, but day 28 is kept for the following ones: at 30 days they fall on
                    // 28 March and 28 April.
                    due = client.dueDate(due);
                    keptDay = due.day();
                    if (due.month() == 2 && (keptDay == 29 || keptDay == 30))
                        keptDay = 28;
                } else {
                    due = SaleClosing::cardDueDate(due, client.dias, keptDay);
                }
                t.vencto = due;
            }
            titles_.push_back(t);
        }
    }
}

void Closing::writeTitles() {
    if (titles_.empty())
        return;
    std::vector<ReceivableTitle> rows;
    for (const Title& t : titles_) {
        ReceivableTitle row;
        row.comissao = t.comissao;
        row.cliente = t.cliente;
        row.tipo = t.tipo;
        row.nf = r_.vendaI;
        row.doc = t.doc;
        row.emissao = saleDate_;
        row.localcob = t.localcob;
        row.valor = t.valor;
        row.vencto = t.vencto;
        row.liquido = t.liquido;
        row.cheque = t.cheque;
        row.ag = t.ag;
        row.banco = t.banco;
        row.ContaCorrente = t.contaCorrente;
        row.obs = t.obs;
        row.vendedor = t.vendedor;
        row.empresa = numberOrNull(r_.local);
        rows.push_back(row);
    }
    ReceivableTitles::insert(c_, rows);
    // The first value is the sale, then one for each cheque turned into a title. They use the text
    // as it was entered, not the number stored in the title, so that they match the entry rows.
    QVariantList keys{r_.vendaI};
    for (size_t i = 0; i < nextCheque_; ++i)
        keys << cheques_[i].cheque;
    // Runs after the titles are inserted, and only when a cheque was used, as an empty IN list
    // would fail.
    if (nextCheque_ > 0)
        c_.run(QStringLiteral("DELETE FROM vendacheques WHERE venda = ? AND cheque IN (%1)")
                   .arg(marks(static_cast<qsizetype>(nextCheque_))),
               keys);
}

void Closing::closeSingleKind() {
    SaleCloseValues v;
    v.vendaI = r_.vendaI;
    v.fechada = letter(codes::SaleClosed);
    // The buyer stays on the sale's row even when a card operator owes the titles.
    v.cliente = r_.cliente;
    v.desconto = r_.desconto;
    v.formapagto = r_.kind;
    v.Operador = r_.operador;
    v.itens = itemRows_;
    v.subtotal = r_.subtotal;
    v.total = r_.total;
    v.local = r_.local;
    v.tipo = r_.tipo;
    Procedures::sp_a_vendafec(c_, v);
}

// Replaces the opening row by one closed row for each part. The last statement deletes by the open
// status, so the rows just inserted are not touched by it.
void Closing::closeSeveralKinds() {
    QStringList rows;
    QVariantList v;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const KindPart& part = parts_[i];
        // The discount goes with the first part.
        const double desconto = i == 0 && r_.desconto > 0.0 ? r_.desconto : 0.0;
        // Each row names who owes its part; every row keeps who bought.
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The values follow the column list of the INSERT exactly. With parts of 60.00 and 40.00
        // and a discount of 10.00, the subtotals are 70.00 and 40.00, so the rows add up to 110.00
        // less 10.00. The item count is repeated on each row and must not be summed.
        v << r_.vendaI << saleVendedor_ << desconto << RoundHalfAway(part.valor + desconto, 2)
          << itemRows_ << part.valor << letter(codes::SaleClosed) << part.cliente << part.formapagto
          << saleDate_ << r_.operador << 0 << r_.local << r_.tipo << buyer_;
    }
    c_.run(QStringLiteral("INSERT INTO venda (vendaI, vendedor, desconto, subtotal, itens, total, "
                          "fechada, cliente, formapagto, `data`, operador, indicacao, `local`, "
                          "tipo, comprador) VALUES ") +
               rows.join(QStringLiteral(", ")),
           v);
    const QString hora = timeText();
    for (const KindPart& part : parts_)
        audits_.push_back(audit(
            AuditRoutine::Checkout,
            QStringLiteral("VF - ") + r_.vendaI + QStringLiteral(" - PAGTO EM ") + part.formapagto,
            part.cliente, part.valor, r_.local + QStringLiteral(" - ") + r_.shopName, hora));
    // The opening row has done its work: the sale is its closed rows now.
    c_.run(QStringLiteral("DELETE FROM venda WHERE vendaI = ? AND fechada = ? AND `local` = ?"),
           {r_.vendaI, letter(codes::SaleOpen), r_.local});
}

// Called after the closed rows are written and before the commit, so the totals are those stored
// by this very transaction. A client field that holds no number leaves the client's data out.
SaleReceipt Closing::receipt() {
    SaleReceipt out;
    out.shop = shop_;
    out.vendaI = r_.vendaI;
    out.data = saleDate_;
    out.paidText = r_.paidText;
    out.changeText = r_.changeText;
    SaleReceiptData::readItems(c_, r_.vendaI, out);
    if (const std::optional<int> client = number(r_.clienteField))
        SaleReceiptData::readClient(c_, *client, out);
    // The sums cover both cases: a sale of one kind and one spread over several closed rows.
    QSqlQuery totals = c_.run(
        QStringLiteral("SELECT SUM(subtotal), SUM(desconto), SUM(total) FROM venda WHERE vendaI "
                       "= ? AND fechada = ? AND `local` = ?"),
        {r_.vendaI, letter(codes::SaleClosed), r_.local});
    if (totals.next()) {
        out.subtotal = totals.value(0).toDouble();
        out.desconto = totals.value(1).toDouble();
        out.total = totals.value(2).toDouble();
    }
    // Drops the first five characters of the kind's text and keeps at most 25; a text of five or
    // fewer gives an empty line.
    if (parts_.empty())
        out.paymentLines << r_.kindText.mid(5, 25);
    for (const KindPart& part : parts_)
        out.paymentLines << kinds_.value(part.formapagto).first + QStringLiteral(" - ") +
                                FormatMoney(part.valor);
    return out;
}

SaleReceipt Closing::run() {
    severalKinds_ = PaymentEntry::isSeveralKinds(r_.kind);
    TransactionGuard tx(c_);
    lockSale();
    readSettings();
    readKinds();
    // Set before moveStock, which puts it on each exit as the favoured party.
    buyer_ = severalKinds_ ? SaleBuyer::atClosing(c_, r_.vendaI, r_.cliente) : r_.cliente;
    readProducts();
    moveStock();
    // For a single kind parts_ is empty and only the first test counts; for several kinds the
    // parts decide.
    const auto paidByCheque = [&] {
        if (PaymentEntry::usesCheques(r_.kind))
            return true;
        return std::any_of(parts_.begin(), parts_.end(), [](const KindPart& part) {
            return PaymentEntry::usesCheques(part.formapagto);
        });
    };
    if (paidByCheque())
        cheques_ = readCheques();
    if (severalKinds_)
        severalKindsTitles();
    else
        singleKindTitles();
    // Comes after both title paths, since it needs the complete list and the final cheque
    // position.
    writeTitles();
    if (severalKinds_)
        closeSeveralKinds();
    else
        closeSingleKind();

    QString final =
        QStringLiteral("FINAL VENDA - ") + r_.vendaI + QStringLiteral(" - PAGTO EM ") + r_.kind;
    if (PaymentEntry::usesCard(r_.kind) && !r_.cartao.trimmed().isEmpty())
        final += QStringLiteral(": ") + r_.cartaoNome;
    final += QStringLiteral(" - DESCONTO (%): ") + r_.descontoPText;
    audits_.push_back(audit(AuditRoutine::Checkout, final, r_.cliente, r_.total,
                            r_.local + QStringLiteral(" - ") + r_.shopName, timeText()));
    // Written within the transaction, so a closing that fails leaves no audit rows behind.
    AuditRow::writeAll(dm_, audits_);

    SaleReceipt out = receipt();
    // Done for a single kind too, which clears any parts entered for the sale before that kind was
    // chosen.
    c_.run(QStringLiteral("DELETE FROM vendaformaspagto WHERE venda = ?"), {r_.vendaI});
    tx.commit();
    return out;
}

} // namespace

SaleReceipt SaleClosing::FinalizarVenda(const Request& request) {
    // A transaction the server ends is run once more, whole.
    return RunTransaction(dm_.ZConnection1, [&] { return Closing(dm_, request).run(); });
}

std::vector<double> SaleClosing::discountShares(const std::vector<double>& amounts, double discount,
                                                double percent) {
    std::vector<double> shares(amounts.size(), 0.0);
    const double d = RoundHalfAway(discount, 2);
    if (amounts.empty() || d <= 0.0)
        return shares;
    double sum = 0.0;
    for (double a : amounts)
        sum += a;
    // Without a percentage it is worked out from the sum. If the amounts sum to zero it stays 0,
    // and the whole discount lands on the last share.
    if (percent <= 0.0)
        percent = sum != 0.0 ? d / sum * 100.0 : 0.0;
    double given = 0.0;
    for (size_t i = 0; i + 1 < amounts.size(); ++i) {
        // The share in cents, halves to the even cent.
        const double cents =
            RoundDecimalText(ShortestDecimalText(amounts[i] * percent), 0, HalfRounding::ToEven)
                .toDouble();
        // Capped at what is left, or rounding up could overspend the discount and turn the last
        // share negative. For 0.03 over five amounts of 1.00, each 0.6 cent rounds to 0.01: three
        // shares use it up and the fourth is cut to 0.
        shares[i] = std::min(cents / 100.0, RoundHalfAway(d - given, 2));
        // Rounded at each step, so that binary residue does not build up in the running sum.
        given = RoundHalfAway(given + shares[i], 2);
    }
    shares.back() = RoundHalfAway(d - given, 2);
    return shares;
}

// The days choose the month, keptDay the day within it, cut to the month's length. With 30 days
// and day 31 kept, 31 March leads to 30 April, and that to 31 May.
QDate SaleClosing::cardDueDate(const QDate& previous, int dias, int keptDay) {
    const QDate next = previous.addDays(dias);
    return QDate(next.year(), next.month(), std::min(keptDay, next.daysInMonth()));
}

} // namespace qv
