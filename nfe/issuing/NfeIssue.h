#pragma once
#include "nfe/issuing/IssueResult.h"
#include "nfe/issuing/NoteParts.h"
#include "routines/AmountBounds.h"

#include <QList>

namespace qv {
class Connection;
}

namespace qv::nfe {

class TQvNFe;

// "Montar/Enviar NFe" of the NF-e window: builds the note, sends it and
// polls its result, records it (the register's note, an entry or an exit,
// and the number on the sale for a sale's note) in one transaction, then
// prints the DANFE and saves its PDF.
class NfeIssue {
public:
    // The note a return's note references, as the window names it: a
    // client's return of a sale references the sale's note ("Chave Nota de
    // Venda"), any other return the note the goods came in with ("Chave
    // Nota de Entrada").
    static QString returnKeyCaption(const IssuingFields& fields);
    static QString keyRequired(const IssuingFields& fields);
    // The return's sale (a client's return tied to the sale it brought
    // goods back from); empty for any other document.
    static QString returnedSale(Connection& connection, const IssuingFields& fields);
    // What stops the key a return references: none typed, or the key of a
    // note of another sale than the one the goods came back from; empty
    // when it may go.
    static QString returnKeyRefusal(Connection& connection, const IssuingFields& fields);
    // The captions of the carrier's weights, which their refusals name.
    static QString grossWeightField() { return QStringLiteral("Peso Bruto"); }
    static QString netWeightField() { return QStringLiteral("Peso Líquido"); }

    // What the "CFOP" holds that contradicts the note's purpose (a return
    // with no return's code, a normal note with one), naming the field;
    // empty when they agree.
    static QString cfopProblem(const IssuingFields& fields);
    // The money fields of the window a clerk may type, by caption, with the
    // text each holds: the note's totals and the invoice's values (the
    // note's ICMS is computed, not typed).
    static QList<std::pair<QString, QString>> moneyFields(const IssuingFields& fields);
    // The first money field that is no amount (no number, a third decimal,
    // below zero, too large), named by its caption; the note's totals must
    // be filled, the rest only when typed. Empty when every field reads.
    static FieldRefusal moneyRefusal(const IssuingFields& fields);
    // What a note "1 - À prazo" with no sale's titles lacks of the invoice
    // the clerk types ("Valor Original", "Valor Liquido", "Vencimento"), or
    // a due date that is no date, naming the field; empty when it bills
    // nothing typed or has all it bills. Nothing the clerk did not type is
    // billed.
    static FieldRefusal invoiceRefusal(const IssuingFields& fields);
    // The first of the two refusals above.
    static FieldRefusal fieldRefusal(const IssuingFields& fields);
    // The carrier's volumes: their quantity ("Quantidade") none when empty,
    // else a whole number above zero and at most 999.999; their weights
    // ("Peso Bruto", "Peso Líquido") as ReadTypedWeightOr0 reads them. The
    // first refused, naming its field; empty when all read.
    static FieldRefusal volumesRefusal(const IssuingFields& fields);

    static IssueResult btMontarClick(Connection& connection, TQvNFe& component,
                                     const IssuingFields& fields, const BuildOptions& options = {});
};

} // namespace qv::nfe
