#pragma once
#include <QList>
#include <QString>

namespace qv {

class Connection;

// A number of the shop's notes that no note will ever carry: held by a note
// the authority refused or never received (`nfe_emissao`) whose document
// will not send it again, because the sale was cancelled, the stock
// document deleted, or another note of it was authorised. The authority
// expects such a number voided (inutilização); until then it is kept from
// every other document.
struct NumberToVoid {
    int modelo = 0;
    int serie = 0;
    int numero = 0;
    QString documento;
    QString tipomov;
    QString chave;    // of the note that held it
    QString situacao; // refused or never sent
    int cstat = 0;
    QString xmotivo;

    // "NF-e 7 (série 1) da venda V7, recusada pela SEFAZ (805 - ...)".
    QString description() const;
};

// The first run of consecutive numbers of one model and series, as the
// voiding asks for them.
struct VoidRange {
    int ano = 0; // two digits: the year of the first number's note
    int modelo = 0;
    int serie = 0;
    int first = 0;
    int last = 0;
};

class NumbersToVoid {
public:
    // Every number of the model to void, by series and number.
    static QList<NumberToVoid> of(Connection& connection, int modelo);
    // The document's own, read once it is cancelled or deleted.
    static QList<NumberToVoid> ofDocument(Connection& connection, const QString& documento,
                                          const QString& tipomov);
    // The first run of the list; empty (all 0) for an empty list.
    static VoidRange firstRange(const QList<NumberToVoid>& numbers);
    // What the clerk reads of them: each number, and where it is voided.
    // Empty for an empty list.
    static QString advice(const QList<NumberToVoid>& numbers);
};

} // namespace qv
