#pragma once
#include "data/ShopParameters.h"
#include "routines/AmountBounds.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

class Tdm;

// Receiving a finished order at the cashier: the stock exits of its goods
// (and the bonus items of composite groups), the client's service history,
// the receivable titles of the card and billed parts, one payment row per
// kind paid, the closing of the order (paid, discount, payment date,
// cashier) and the audit rows that open and close the receipt.
//
// Everything is one transaction, committed before the caller shows the
// receipt: the order row is locked first and the receipt goes on only while
// the order waits at the cashier, so a failure at any step leaves it there
// with nothing written, and a second receipt of the same order (another
// cashier, a repeat) writes nothing. An order cancelled and returned to the
// cashier is received again: its payment rows are replaced.
class OrderReceipt {
public:
    // A row of the cashier's payment split: at most one per kind.
    struct SplitRow {
        QString forma; // "AV", "TB", "CC", "CD", "CA", "SD"
        double valor = 0.0;
        int cartao = 0; // card operator's client code (CC, CD), else 0
        int parcela = 1;
    };

    // The cashier window as the operator confirmed it.
    struct Request {
        int pedido = 0;
        QString nome;       // the client's name of the list
        double total = 0.0; // the order's total of the list
        // The money edits' texts.
        QString subtotalText, descontoText, totalText;
        QString dinheiroText, depositoText, creditoText, debitoText, chequeText, faturadoText;
        QString pagoText, trocoText;
        std::vector<SplitRow> split;
        QString operador; // the cashier (status panel 3)
    };

    // What the receipt prints.
    struct Receipt {
        CompanyHeading shop;
        int pedido = 0;
        QDate data; // the order's date
        QString clienteNome, clienteCnpj, clienteCpf, clienteFone;
        struct Item {
            QString nome;
            double total = 0.0;
        };
        std::vector<Item> items;
        QStringList memo; // "DINHEIRO - 80,00" ...
        QString subtotalText, descontoText, totalText, pagoText, trocoText;
    };

    explicit OrderReceipt(Tdm& dm) : dm_(dm) {}

    // Receives the order and returns its receipt. Throws AppError (or
    // DatabaseError) with nothing written when a typed amount is refused
    // (amountRefusal), the order is not waiting at the cashier or a step
    // fails.
    Receipt FecharRecebimento(const Request& request);

    // The first of the discount and the six payments whose text no money
    // field takes (more than two decimals, below zero, above
    // 999.999.999,99, no number), by its caption ("Dinheiro R$"); empty
    // when they all read. An empty text reads as nothing.
    static FieldRefusal amountRefusal(const Request& request);

    // The refusal of a receipt whose cashier (the user panel's name) is no
    // user: which name is missing and where to make it.
    static QString unknownCashierMessage(const QString& name);

    // The amount of a money edit as the receipt reads it: 0 for an empty
    // text or one that is no number.
    static double amount(const QString& text);

private:
    Tdm& dm_;
};

} // namespace qv
