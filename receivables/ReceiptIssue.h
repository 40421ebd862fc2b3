#pragma once
#include "data/ShopParameters.h"

#include <QString>

namespace qv {

class Tdm;

// A numbered receipt for money received by the company ("Entrada") or paid
// by it ("Saida"): the number, its ledger row in `financeiro` and two audit
// rows, written in one transaction.
class ReceiptIssue {
public:
    struct Request {
        bool entrada = true;
        QString sacado;         // the other party's name
        QString memo;           // what the amount is for
        QString doc;            // optional document number of the movement
        QString contaDescricao; // treasury account, its name or code; "CX" when empty
        QString planoChave;     // plan account by its key, optional
        double amount = 0.0;
    };

    explicit ReceiptIssue(Tdm& dm) : dm_(dm) {}

    // Returns the receipt number. The amount is checked first (above zero
    // and at most 999.999.999,99, as "Valor R$" takes it), so a refused amount neither
    // uses a number nor writes anything; the number is drawn under a lock
    // of the company row. Throws RangeError or a database error.
    int issue(const Request& request);

    // The other party's name by its CPF, then by its CNPJ, among the
    // clients ("Entrada") or the suppliers ("Saida"). Nothing is looked up
    // for an operator whose ledger right is "2".
    QString partyName(bool entrada, const QString& document);

    CompanyHeading company();

    // "00042/2024": the number and the year of the receipt.
    static QString numberText(int number, int year);

private:
    Tdm& dm_;
};

} // namespace qv
