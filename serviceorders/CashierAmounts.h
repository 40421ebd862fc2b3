#pragma once
#include "serviceorders/OrderReceipt.h"

#include <QString>
#include <optional>
#include <vector>

namespace qv {

class Tdm;

// The cashier's arithmetic: the money edits read as four-decimal fixed
// point, the total, paid amount and change, the amount proposed for an
// empty payment edit, the payment split (one row per kind) and the discount
// rule against the company's maximum.
class CashierAmounts {
public:
    // The amounts of the edits, as LerValor reads them.
    struct Amounts {
        double subtotal = 0.0;
        double desconto = 0.0;
        double dinheiro = 0.0;
        double deposito = 0.0;
        double credito = 0.0;
        double debito = 0.0;
        double faturado = 0.0;
        double cheque = 0.0;
    };
    struct Totals {
        double total = 0.0; // subtotal less the discount
        double pago = 0.0;  // the six payment kinds
        double troco = 0.0; // what is paid over the total, else 0
    };

    // A money edit's text as an amount with four decimals, read as every
    // typed amount is (BrazilianNumber); no number gives 0 (the window
    // refuses one as it is left, naming the edit).
    static double LerValor(const QString& text);
    // An amount as the edits show it ("1.234,50").
    static QString text(double amount);

    static Totals totals(const Amounts& a);
    // What entering an empty payment edit proposes: the total still unpaid
    // (0 when the payment already covers it); nothing for an edit that holds
    // an amount above 0.
    static std::optional<double> remaining(double current, double total, double paid);

    // The split kind and card operator of each payment edit, by the edit's
    // component name ("edValDinheiro" gives "AV" and 0); an unknown name
    // gives an empty kind.
    struct EditKind {
        QString forma;
        int cartao = 0;
    };
    static EditKind kindOfEdit(const QString& editName);
    // The component names of the six payment edits.
    static const QStringList& paymentEdits();

    // The payment split: set when an edit is left with an amount above 0,
    // removed when it is left with none.
    void keepSplit(const QString& editName, double amount);
    void clearSplit() { split_.clear(); }
    const std::vector<OrderReceipt::SplitRow>& split() const { return split_; }

    enum class Discount {
        Invalid,      // "Desconto inválido!"
        Accepted,     // within the maximum, nothing or by a full-access user
        AboveMaximum, // ask, and let an administrator log in
    };
    // A negative discount, a positive one on a subtotal of 0 or one above
    // the subtotal is invalid; a user with full financial access gives any
    // other; the rest is measured in percent of the subtotal against
    // `maxPercent`.
    static Discount checkDiscount(double discount, double subtotal, double maxPercent,
                                  bool fullAccess);

    // The client's open titles (`liquido` of titles not paid), 0 when none.
    static double openBalance(Tdm& dm, int cliente);
    // The company's maximum discount in percent.
    static double maxDiscount(Tdm& dm);
    // Whether the user named `nome` has full access to the financial area.
    static bool fullFinancialAccess(Tdm& dm, const QString& nome);

private:
    std::vector<OrderReceipt::SplitRow> split_;
};

} // namespace qv
