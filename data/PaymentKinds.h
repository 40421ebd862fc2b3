#pragma once
#include <QString>
#include <QStringList>

namespace qv {

class Connection;

// The payment and document kinds of the shop (`formapagto`) as the title
// windows offer them in their kind boxes ("CODE - DESCRIPTION") and check
// what the clerk leaves there: one rule for every kind box.
class PaymentKinds {
public:
    // The refusal of a kind that is none of the table's.
    static const QString kUnknown; // "Forma Pagamento Inválida"

    // Every kind as "CODE - DESCRIPTION", in the table's order.
    static QStringList texts(Connection& connection);
    // Whether a kind box's text is one of the kinds: a code of the table
    // alone, or one of the texts the box lists. Anything else ("ZZ", or a
    // listed text with more typed after it) is none, also when it begins
    // with a code.
    static bool exists(Connection& connection, const QString& kindText);
};

} // namespace qv
