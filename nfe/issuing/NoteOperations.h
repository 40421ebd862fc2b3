#pragma once
#include <QString>

namespace qv::nfe {

// What a note is, by the movement of the document it is made of: its
// fiscal operation code inside the shop's state and to another one, the
// nature a shop without that code in its `cfop` table shows, and whether
// it goes out or comes in.
struct NoteOperation {
    QString inState;
    QString outOfState;
    QString nature;
    bool entry = false;
};

class NoteOperations {
public:
    // The operation of a movement type (its two letters); a type of no
    // listed kind is a sale.
    static NoteOperation of(const QString& tipoMov);

    // Whether the code is one of a return of goods (a purchase, a sale, a
    // consignment returned), the codes the authority takes on a note whose
    // purpose is a return.
    static bool isReturnCode(const QString& cfop);
    // Whether the movement type is a return of goods (to a supplier, from a
    // client, of goods sent in consignment): its note is proposed with the
    // purpose of a return and refers to the note of the goods returned.
    static bool isReturnKind(const QString& tipoMov);

    // The refusal of a code that contradicts the note's purpose: a return
    // note with a code of no return, a normal note with a return's code;
    // empty when they agree.
    static QString purposeProblem(const QString& cfop, bool returnNote);
};

} // namespace qv::nfe
