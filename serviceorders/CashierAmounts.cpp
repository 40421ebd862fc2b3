/*
 * Does the sums of a cashier window on plain numbers and texts, apart from four database reads'
 * worth of limits and balances at the end. Texts become amounts through LerValor, totals and
 * remaining work out what is due, paid and returned, and keepSplit records each payment under the
 * kind that kindOfEdit finds for the edit's name. The split is the only state an object holds;
 * everything else is static.
 */
#include "serviceorders/CashierAmounts.h"
#include "data/CodeSets.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

#include <algorithm>

namespace qv {
namespace {

// The currency's fixed point.
constexpr int kDecimals = 4;

// Rounding after each sum removes binary residue: 0.1 + 0.2 comes back as 0.3, so comparisons of
// paid and due amounts are not decided by a stray last digit.
double fixed(double v) {
    return RoundHalfAway(v, kDecimals);
}

// The card operators' client codes.
constexpr int kCreditOperator = 9017;
constexpr int kDebitOperator = 9018;

} // namespace

double CashierAmounts::LerValor(const QString& text) {
    return fixed(BrazilianNumber(text).value_or(0.0));
}

QString CashierAmounts::text(double amount) {
    return FormatMoney(amount);
}

CashierAmounts::Totals CashierAmounts::totals(const Amounts& a) {
    Totals t;
    t.total = fixed(a.subtotal - a.desconto);
    t.pago = fixed(a.dinheiro + a.deposito + a.credito + a.debito + a.cheque + a.faturado);
    // With a subtotal of 100, a discount of 10, 50 in cash and 60 by credit card, total is 90,
    // pago 110 and troco 20. Paying 80 gives a troco of 0, not -10.
    t.troco = t.pago - t.total >= 0.0 ? fixed(t.pago - t.total) : 0.0;
    return t;
}

std::optional<double> CashierAmounts::remaining(double current, double total, double paid) {
    if (current > 0.0)
        return std::nullopt;
    // For a total of 90 with 50 paid this proposes 40; with 100 paid it proposes 0.
    return std::max(0.0, fixed(total - paid));
}

CashierAmounts::EditKind CashierAmounts::kindOfEdit(const QString& editName) {
    static const struct {
        const char* edit;
        QLatin1String forma;
        int cartao;
    } kinds[] = {
        {"edValDinheiro", codes::PayCash, 0},
        {"eddeposito", codes::PayTransferAtCashier, 0},
        {"edValCredito", codes::PayCreditCard, kCreditOperator},
        {"edValDebito", codes::PayDebitCard, kDebitOperator},
        {"edValCheque", codes::PayChequeAtCashier, 0},
        {"edfaturado", codes::PayBilledAtCashier, 0},
    };
    for (const auto& k : kinds)
        if (editName == QLatin1String(k.edit))
            return EditKind{QString(k.forma), k.cartao};
    return {};
}

const QStringList& CashierAmounts::paymentEdits() {
    static const QStringList edits{QStringLiteral("edValDinheiro"), QStringLiteral("eddeposito"),
                                   QStringLiteral("edValDebito"),   QStringLiteral("edValCredito"),
                                   QStringLiteral("edfaturado"),    QStringLiteral("edValCheque")};
    return edits;
}

void CashierAmounts::keepSplit(const QString& editName, double amount) {
    const EditKind kind = kindOfEdit(editName);
    if (kind.forma.isEmpty())
        return;
    // Rows are found by payment kind, so leaving the same edit twice updates its row and does not
    // add a second one.
    auto row = std::find_if(split_.begin(), split_.end(),
                            [&](const OrderReceipt::SplitRow& r) { return r.forma == kind.forma; });
    if (amount <= 0.0) {
        if (row != split_.end())
            split_.erase(row);
        return;
    }
    if (row == split_.end())
        row = split_.insert(split_.end(), OrderReceipt::SplitRow{kind.forma, 0.0, 0, 1});
    row->valor = amount;
    row->cartao = kind.cartao;
    row->parcela = 1;
}

CashierAmounts::Discount CashierAmounts::checkDiscount(double discount, double subtotal,
                                                       double maxPercent, bool fullAccess) {
    // A discount of 0 passes even on a subtotal of 0. Any positive discount that gets past this
    // test has a subtotal above 0, so the division below cannot be by zero.
    if (discount < 0.0 || (discount > 0.0 && (subtotal <= 0.0 || discount > subtotal)))
        return Discount::Invalid;
    if (discount == 0.0 || fullAccess)
        return Discount::Accepted;
    // A discount of 15 on 200 is 7.5 percent: accepted with a maximum of 10, above it with a
    // maximum of 5.
    return discount / subtotal * 100.0 <= maxPercent ? Discount::Accepted : Discount::AboveMaximum;
}

double CashierAmounts::openBalance(Tdm& dm, int cliente) {
    Query& q = dm.TotalDocReceber;
    Tdm::reopenOn(q,
                  {QStringLiteral("select sum(D.liquido) as total from clientes C, docreceber D"),
                   QStringLiteral("where (D.cliente=C.codigo) and (D.pgto is null)"),
                   QStringLiteral("and (D.cliente = :cliente)")},
                  {cliente});
    const double sum = q.fieldByName(QStringLiteral("total")).asFloat();
    // A sum that is negative also counts as no open balance.
    return sum > 0.0 ? fixed(sum) : 0.0;
}

double CashierAmounts::maxDiscount(Tdm& dm) {
    return ShopParameters::read(dm.ZConnection1).DescMax;
}

bool CashierAmounts::fullFinancialAccess(Tdm& dm, const QString& nome) {
    return dm.ZConnection1
               .scalar(QStringLiteral("SELECT financeiro FROM usuarios WHERE nome = ? LIMIT 1"),
                       {nome})
               .toString() == QLatin1Char(codes::AccessFull);
}

} // namespace qv
