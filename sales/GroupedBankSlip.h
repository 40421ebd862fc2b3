#pragma once
#include <QDate>
#include <QString>
#include <vector>

namespace qv {

class Tdm;

// One bank-slip title in place of the open titles of the listed sales: the
// sales that bring open titles get a group number ("ddmmyy hhnnss" of now,
// or of the next free second when another document has it) in
// `venda_agrupada`, a "BB" title under that number carries the sum of their
// open titles for their own client, and those titles go, kept aside as they
// were (ReceivableTitles::keepGrouped) for the sales to get back should the
// slip's title go while open (GroupedSlips). A listed sale with no open
// title stays out of the group. One transaction, committed before
// the caller opens the bank-slip window on the group number.
class GroupedBankSlip {
public:
    // A row of the browser's sales list.
    struct ListedSale {
        QString vendaI;
        int cliente = 0;
        double total = 0;
    };
    struct Request {
        QString cliente; // the client field as typed
        QDate vencto;    // "Vencimento"
        std::vector<ListedSale> sales;
    };
    struct Result {
        QString refusal; // a message instead of any change
        QString groupNumber;
        double amount = 0;
    };

    explicit GroupedBankSlip(Tdm& dm) : dm_(dm) {}

    // Refused when the listed sales hold no open title (grouped at another
    // counter since they were listed, or settled).
    static inline const QString kNothingOpen =
        QStringLiteral("Nenhum Título em Aberto nas Vendas Listadas");

    // Throws DatabaseError; nothing is kept then.
    Result run(const Request& request);

private:
    Tdm& dm_;
};

} // namespace qv
