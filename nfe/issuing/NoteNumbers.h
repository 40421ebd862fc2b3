#pragma once
#include <QString>

namespace qv {
class Connection;
}

namespace qv::nfe {

// The numbers the issuing hand-offs propose.
class NoteNumbers {
public:
    // The next NF-e number of the shop, the same for a sale and for a stock
    // document: the highest of the numeric exit notes of series 1 in the
    // register and of the numbers on the sales, plus one; 1 when there is
    // none. Numbers are compared as numbers, so 10 follows 9.
    static int nextNfe(Connection& connection);
    // A sale's NF-e number: its own when it has one, else the next one.
    static int saleNfe(Connection& connection, const QString& vendaI);
};

} // namespace qv::nfe
