#pragma once
#include "sales/SaleReceipt.h"

#include <QDate>
#include <QString>
#include <vector>

namespace qv {

class Tdm;

// Closing a checkout sale with the payment entered: for each product the
// sale exit and the new stock, the bonus exits of composite-product groups
// (once per bonus product and sale), the receivable titles of the kinds
// paid on term, the closed sale row (or one closed row per kind for a sale
// paid in several kinds), the audit rows and the data of the receipt.
//
// Everything is one transaction, committed before the caller shows the
// receipt: a failure at any step leaves the sale open and nothing written.
// The open sale row is locked first, so a second closing of the same sale
// (another counter, or a repeat after success) finds it closed and writes
// nothing.
class SaleClosing {
public:
    // The payment panel as the operator left it, and the logged-in state.
    struct Request {
        QString vendaI;
        QString kind;         // payment kind code ("AV", "CC", "VF" ...)
        QString kindText;     // the kind as chosen ("AV - DINHEIRO")
        int cliente = 0;      // the accepted client
        QString clienteField; // the client field as typed
        QString cartao;       // card operator code (CC and CD), may be empty
        QString cartaoNome;   // its name
        QString conveniado;   // agreement holder (cheque kinds)
        QString banco;
        QString agencia;
        QString contaCorrente;
        int parcelas = 1;
        int prazo = 0;          // days to the first instalment
        int intervalo = 0;      // days between instalments
        double desconto = 0.0;  // the discount in R$
        double descontoP = 0.0; // the discount in percent
        QString descontoPText;  // the percentage as shown ("10,00")
        double subtotal = 0.0;
        double total = 0.0;
        QString paidText;
        QString changeText;
        QString tipo = QStringLiteral("F"); // attendance letter
        QString operador;                   // the salesperson who opened the sale
        int vendedor = 0;                   // the current salesperson's code
        QString local = QStringLiteral("1");
        QString tradeName; // the main window's trade name
        QString shopName;  // the trade name the checkout shows
    };

    explicit SaleClosing(Tdm& dm) : dm_(dm) {}

    // Closes the sale and returns what its receipt prints. Throws AppError
    // (or DatabaseError) with nothing written when the sale is not open or
    // a step fails.
    SaleReceipt FinalizarVenda(const Request& request);

    // Each product's share of the sale discount, in product order: the
    // percentage of its amount, to the cent (halves to the even cent), and
    // whatever is left of the discount on the last product, so the shares
    // always add up to the discount. Without a percentage the discount's
    // share of the subtotal is used.
    static std::vector<double> discountShares(const std::vector<double>& amounts, double discount,
                                              double percent);

    // The due date of instalment `i` (from 1) of a card operator's title in
    // a sale paid in several kinds: `dias` on from the previous one, on the
    // day of month of the first (the month's last day when it has no such
    // day; 29 and 30 become 28 when the first falls in February).
    static QDate cardDueDate(const QDate& previous, int dias, int keptDay);

private:
    Tdm& dm_;
};

} // namespace qv
