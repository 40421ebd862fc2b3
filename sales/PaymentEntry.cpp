/*
 * Holds the arithmetic and the table access behind a sale's payment. The static functions decide
 * on kinds, discounts, instalments and due dates from their arguments alone, and Parts keeps the
 * running sum in memory while cheques or kinds are entered. The other methods write vendacheques
 * and vendaformaspagto by SQL and then reopen the matching dataset of the shared Tdm, so what is
 * on screen follows the table. Parts and the tables do not know of each other: the caller has to
 * feed both. Amounts are compared as whole cents or after rounding to two decimals, never as raw
 * doubles.
 */
#include "sales/PaymentEntry.h"
#include "data/CodeSets.h"
#include "data/PaymentKinds.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace qv {

namespace {
// The kind predicates below pass their argument through here, so the code is taken from the text
// in one place.
QString codeOf(const QString& text) {
    return CodeSets::codeOfText(text);
}
bool oneOf(const QString& code, std::initializer_list<QLatin1String> codes) {
    for (const QLatin1String& c : codes)
        if (code == c)
            return true;
    return false;
}
qlonglong cents(double amount) {
    return PaymentEntry::cents(amount);
}

// Whether a discount of `money` is more than `maxPercent` percent of
// `subtotal`: 100 x discount > subtotal x maximum, in whole numbers, so
// that nothing is rounded on the way (a percentage shown with two decimals
// would let 100,04 % pass as 100,00 %). The maximum is taken to sixteen
// decimals, past anything a clerk types.
bool aboveShare(double subtotal, double money, double maxPercent) {
    // With a maximum of 10 % on 50,00, a discount of 5,00 gives 500 x 100 = 50000 against 5000 x
    // 10 = 50000 and passes; 5,01 gives 50100 and is above.
    const qlonglong discount = cents(money);
    const qlonglong whole = cents(subtotal);
    // Written as a negation so that a maximum that is not a number also lands here: with no
    // maximum to measure against, one cent of discount is already too much.
    if (!(maxPercent > 0.0))
        return discount > 0;
    // A maximum of the whole subtotal or more leaves a discount above it to
    // the subtotal's own refusal: no finer measure is needed there.
    if (maxPercent >= 100.0)
        return static_cast<double>(discount) * 100.0 > static_cast<double>(whole) * maxPercent;
    constexpr int kDecimals = 16;
    // The maximum becomes a whole number by dropping the point from its sixteen-decimal text.
    // Below 100 it stays under 10^18, which a qlonglong holds; the limit of 100 above is what
    // guarantees that.
    const qlonglong maximum = RoundDecimalText(ShortestDecimalText(maxPercent), kDecimals)
                                  .remove(QLatin1Char('.'))
                                  .toLongLong();
    constexpr qlonglong kScale = 10000000000000000LL; // 10^kDecimals
    // The products need 128 bits: 50,00 at 10 % is already 5000 x 10^17, past the range of a
    // qlonglong.
    return static_cast<__int128>(discount) * 100 * kScale > static_cast<__int128>(whole) * maximum;
}
} // namespace

qlonglong PaymentEntry::cents(double amount) {
    // llround and not a cast: 0.29 * 100.0 comes out just below 29 in binary, and a cast would
    // make it 28 cents.
    return std::llround(RoundHalfAway(amount, 2) * 100.0);
}

double PaymentEntry::Split::first() const {
    return RoundHalfAway(instalment + remainder, 2);
}

QStringList PaymentEntry::kindTexts() {
    Query& f = dm_.formapagto;
    // Reopened on each call so that kinds changed since the last one are listed; the loop leaves
    // the dataset at its end.
    dm_.reopen(f);
    QStringList out;
    for (f.first(); !f.eof(); f.next())
        out << f.fieldByName(QStringLiteral("codigo")).asString() + QStringLiteral(" - ") +
                   f.fieldByName(QStringLiteral("descricao")).asString();
    return out;
}

QStringList PaymentEntry::shortcutTexts() {
    return {QStringLiteral("AV - DINHEIRO"), QStringLiteral("CC - CARTAO CREDITO"),
            QStringLiteral("CD - CARTAO DEBITO"), QStringLiteral("AC - CHEQUE VISTA"),
            QStringLiteral("CP - CHEQUE-PRE")};
}

QString PaymentEntry::expandShortcut(const QString& text) {
    // "12" or "1X" is no shortcut: a slip, refused as no kind.
    const QString t = text.trimmed();
    // The range of digits must match the length of shortcutTexts(): "3" takes index 2, "CD -
    // CARTAO DEBITO", and a digit past the list would make at() fail.
    if (t.size() == 1 && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('5'))
        return shortcutTexts().at(t[0].unicode() - '1');
    return text;
}

// A text has to pass two tests: it is a shortcut's text or one PaymentKinds accepts, and its code
// has a row in formapagto. A shortcut whose code has no row there is therefore no kind either. The
// search moves the current row of dm.formapagto.
std::optional<PaymentEntry::Kind> PaymentEntry::findKind(const QString& text) {
    const QString code = codeOf(text);
    if (code.isEmpty())
        return std::nullopt;
    if (!shortcutTexts().contains(text.trimmed()) && !PaymentKinds::exists(dm_.ZConnection1, text))
        return std::nullopt;
    // Opened only when closed: rows already loaded are searched as they are, unlike in
    // kindTexts().
    Query& f = dm_.formapagto;
    if (!f.isActive())
        dm_.reopen(f);
    if (!f.locate(QStringLiteral("codigo"), code))
        return std::nullopt;
    return Kind{f.fieldByName(QStringLiteral("codigo")).asString(),
                f.fieldByName(QStringLiteral("descricao")).asString(),
                f.fieldByName(QStringLiteral("dias")).asInteger()};
}

bool PaymentEntry::usesCard(const QString& code) {
    return oneOf(codeOf(code), {codes::PayCreditCard, codes::PayDebitCard});
}

bool PaymentEntry::hidesInstalments(const QString& code) {
    // Debit card is here and credit card is not, though usesCard() takes both: a credit card sale
    // can still be split.
    return oneOf(codeOf(code), {codes::PayCash, codes::PayChequeAtSight, codes::PaySeveralKinds,
                                codes::PayDebitCard});
}

bool PaymentEntry::usesCheques(const QString& code) {
    return CodeSets::takesChequesAtCheckout(codeOf(code));
}

bool PaymentEntry::isSeveralKinds(const QString& code) {
    return codeOf(code) == codes::PaySeveralKinds;
}

bool PaymentEntry::isAgreement(const QString& code) {
    return codeOf(code) == codes::PayAgreement;
}

std::optional<QString> PaymentEntry::clientName(const QString& code) {
    // A text that is no number ends here, before any query, and leaves dm.clientes on the client
    // it held.
    const std::optional<int> number = ParseTypedCode(code);
    if (!number)
        return std::nullopt;
    Query& c = dm_.clientes;
    Tdm::reopenOn(
        c, {QStringLiteral("select * from clientes"), QStringLiteral("where codigo = :codigo")},
        {*number});
    if (c.isEmpty())
        return std::nullopt;
    return c.fieldByName(QStringLiteral("nome")).asString();
}

double PaymentEntry::maxDiscount() {
    // The settings row of the shop on screen, when there is more than one.
    return ShopParameters::read(dm_.ZConnection1, session().tradeName()).DescMax;
}

PaymentEntry::Discount PaymentEntry::discountInMoney(double subtotal, double money,
                                                     double maxPercent) {
    Discount d;
    d.money = RoundHalfAway(money, 2);
    d.total = RoundHalfAway(subtotal - d.money, 2);
    // Shown only: the maximum is compared in money.
    d.percent = subtotal != 0.0 ? RoundHalfAway(d.money / subtotal * 100.0, 2) : 0.0;
    d.aboveMaximum = aboveShare(subtotal, d.money, maxPercent);
    d.aboveSubtotal = cents(d.money) > cents(subtotal);
    return d;
}

PaymentEntry::Discount PaymentEntry::discountInPercent(double subtotal, double percent,
                                                       double maxPercent) {
    Discount d;
    d.percent = RoundHalfAway(percent, 2);
    // The total is rounded first and the money taken as the difference, so the two add up to the
    // subtotal: 5 % of 9,99 leaves 9,4905, rounded to 9,49, and the discount is 0,50.
    d.total = RoundHalfAway(subtotal - d.percent * subtotal / 100.0, 2);
    d.money = RoundHalfAway(subtotal - d.total, 2);
    d.aboveMaximum = d.percent > maxPercent;
    d.aboveSubtotal = d.percent > 100.0 || cents(d.money) > cents(subtotal);
    return d;
}

QString PaymentEntry::discountRefusal(double subtotal, double money, double percent,
                                      double maxPercent) {
    // The order decides the message: a negative discount first, then one above the subtotal, which
    // no maximum can allow, and the maximum last.
    const Discount inMoney = discountInMoney(subtotal, money, maxPercent);
    if (cents(money) < 0 || percent < 0.0)
        return QStringLiteral("Desconto Inválido");
    if (inMoney.aboveSubtotal)
        return QStringLiteral("Desconto Superior ao Sub-Total");
    if (!inMoney.aboveMaximum)
        return QString();
    // Second chance for a discount typed in percent. With a maximum of 5 % on 9,99, the 0,50 that
    // 5 % yields is above the exact share of 0,4995, but it equals the money worked out from the
    // percentage and is let through. Any other amount of money shown with that percentage is still
    // refused.
    const Discount inPercent = discountInPercent(subtotal, percent, maxPercent);
    if (percent > 0.0 && !inPercent.aboveMaximum && cents(inPercent.money) == cents(money))
        return QString();
    return QStringLiteral("Desconto Superior ao Permitido");
}

QString PaymentEntry::instalmentsRefusal(const QString& field, double total, int instalments) {
    const qlonglong whole = cents(total);
    // Every instalment needs at least one cent: 0,05 in 5 passes, in 6 is refused.
    if (whole <= 0 || instalments <= whole)
        return QString();
    return QStringLiteral("%1: %2 parcelas de um total de %3 dariam parcelas de 0,00")
        .arg(field, QString::number(instalments), FormatMoney(total));
}

PaymentEntry::Split PaymentEntry::split(double total, int instalments) {
    // Zero or fewer instalments count as one, which also keeps the division below from failing.
    const qlonglong n = instalments > 0 ? instalments : 1;
    const qlonglong whole = cents(total);
    const qlonglong each = whole / n; // the fraction of a cent is dropped
    // 100,00 in 3 is 10000 / 3 = 3333 cents each, with 10000 - 9999 = 1 left over: 33,33 and 0,01,
    // so first() gives 33,34.
    return Split{static_cast<double>(each) / 100.0, static_cast<double>(whole - n * each) / 100.0};
}

QDate PaymentEntry::firstDueDate(const QDate& today) {
    return today.addDays(30);
}

QDate PaymentEntry::nextDueDate(const QDate& current, int interval, int keptDay) {
    if (interval != 30)
        return current.addDays(interval);
    // The kept day a calendar month on: thirty days on from a day late in a
    // month could skip one (31 January + 30 days is 2 March).
    const QDate next = QDate(current.year(), current.month(), 1).addMonths(1);
    // The day comes from keptDay and not from the current date, which may have been shortened:
    // with 31 kept, 31 January goes to 28 February (29 in a leap year) and then back to 31 March.
    return QDate(next.year(), next.month(), std::min(keptDay, next.daysInMonth()));
}

// Resets the whole cheque state and must run before the first addCheque(). The kept day is that of
// the first due date, not of today: 1 January gives 31 January, so 31 is kept.
void PaymentEntry::Parts::startCheques(double total, int instalments, const QDate& today) {
    total_ = total;
    sum_ = 0.0;
    instalments_ = instalments > 0 ? instalments : 1;
    const Split s = split(total_, instalments_);
    instalment_ = s.instalment;
    proposal_ = s.first();
    number_ = 1;
    due_ = firstDueDate(today);
    keptDay_ = due_.day();
}

// Leaves the cheque fields alone: the number, due date and proposal mean something only after
// startCheques().
void PaymentEntry::Parts::startKinds(double total) {
    total_ = total;
    sum_ = 0.0;
}

bool PaymentEntry::Parts::covered() const {
    // Both sides are rounded to two decimals, so a sum that reaches the total to the cent compares
    // as equal.
    return sum_ >= RoundHalfAway(total_, 2);
}

bool PaymentEntry::Parts::addCheque(double value, int interval) {
    sum_ = RoundHalfAway(sum_ + value, 2);
    // The cheque that covers the total leaves number, due date and proposal as they were, since no
    // other follows. With 100,00 in 3, the proposals run 33,34, 33,33, 33,33 and the third one
    // returns true.
    if (covered())
        return true;
    due_ = nextDueDate(due_, interval, keptDay_);
    ++number_;
    proposal_ = instalment_;
    return false;
}

void PaymentEntry::Parts::removeCheque(double value) {
    sum_ = RoundHalfAway(sum_ - value, 2);
    proposal_ = instalment_;
}

QString PaymentEntry::Parts::partRefusal(const QString& field, double value) const {
    // Tested in cents, so 0,004 rounds to nothing and is refused; the message helper gets 0.0 for
    // that reason and not the typed value.
    if (cents(value) <= 0)
        return PositiveAmountRefusal(field, 0.0);
    const qlonglong left = cents(total_) - cents(sum_);
    if (cents(value) <= left)
        return QString();
    // What is left is shown as 0,00 at the least, also when the sum has passed the total.
    return QStringLiteral("%1: o valor de %2 é maior que o restante da venda (%3)")
        .arg(field, FormatMoney(value),
             FormatMoney(static_cast<double>(std::max(left, 0LL)) / 100.0));
}

bool PaymentEntry::Parts::addKind(double value) {
    sum_ = RoundHalfAway(sum_ + value, 2);
    return covered();
}

void PaymentEntry::openCheques(const QString& venda) {
    Tdm::reopenOn(dm_.vendacheques,
                  {QStringLiteral("select * from vendacheques"),
                   QStringLiteral("where venda = :venda"), QStringLiteral("order by vencto")},
                  {venda});
}

// Removes the sale's cheques from the table, then reopens the dataset so that it shows none of
// them.
void PaymentEntry::clearCheques(const QString& venda) {
    dm_.ZConnection1.run(QStringLiteral("DELETE FROM vendacheques WHERE venda = ?"), {venda});
    openCheques(venda);
}

void PaymentEntry::addCheque(const QString& venda, const QString& cheque, const QDate& vencto,
                             double valor) {
    dm_.ZConnection1.run(
        QStringLiteral(
            "INSERT INTO vendacheques (venda, cheque, vencto, valor) VALUES (?, ?, ?, ?)"),
        {venda, cheque, vencto, RoundHalfAway(valor, 2)});
    openCheques(venda);
    // The rows are in due-date order, so this stops on the cheque due latest.
    dm_.vendacheques.last();
}

void PaymentEntry::removeCheque(const QString& venda, const QString& cheque) {
    dm_.ZConnection1.run(QStringLiteral("DELETE FROM vendacheques WHERE venda = ? AND cheque = ?"),
                         {venda, cheque});
    openCheques(venda);
}

void PaymentEntry::openKinds(const QString& venda) {
    Tdm::reopenOn(
        dm_.vendaformaspagto,
        {QStringLiteral("select * from vendaformaspagto"), QStringLiteral("where venda = :venda")},
        {venda});
}

void PaymentEntry::clearKinds(const QString& venda) {
    dm_.ZConnection1.run(QStringLiteral("DELETE FROM vendaformaspagto WHERE venda = ?"), {venda});
    openKinds(venda);
}

QStringList PaymentEntry::kindsEntered(const QString& venda) {
    QStringList out;
    // Read by a query of its own, which leaves the current row of dm.vendaformaspagto where it is.
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT formapagto FROM vendaformaspagto WHERE venda = ?"), {venda});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool PaymentEntry::addKind(const QString& venda, const QString& kind, int parcelas, int cliente,
                           double valor) {
    // A kind of the list, never a text's first letters.
    const std::optional<Kind> found = findKind(kind);
    if (!found)
        throw AppError(QStringLiteral("Forma de Pagamento Inválida"));
    try {
        dm_.ZConnection1.run(QStringLiteral("INSERT INTO vendaformaspagto (venda, formapagto, "
                                            "cliente, parcelas, valor) VALUES (?, ?, ?, ?, ?)"),
                             {venda, found->codigo, cliente, parcelas, RoundHalfAway(valor, 2)});
    } catch (const DatabaseError& e) {
        // 1062 is MySQL's duplicate key error. The table's key is what stops a kind from being
        // entered twice, with no check beforehand; other database errors go on to the caller.
        if (e.nativeCode() == QLatin1String("1062"))
            return false;
        throw;
    }
    openKinds(venda);
    dm_.vendaformaspagto.last();
    return true;
}

std::optional<double> PaymentEntry::change(double paid, double total) {
    if (cents(paid) < cents(total))
        return std::nullopt;
    // Subtracted in cents: 50,00 for 37,45 is 5000 - 3745 = 1255, so 12,55. The exact amount gives
    // 0,00 and not an empty result.
    return static_cast<double>(cents(paid) - cents(total)) / 100.0;
}

} // namespace qv
