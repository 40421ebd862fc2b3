#pragma once
#include <QString>

namespace qv {
class Connection;
}

namespace qv::nfe {

// The numbers the issuing hand-offs propose. A number held by a note under
// way (or refused and kept for its document) counts as used, so a second
// terminal is offered the next one.
class NoteNumbers {
public:
    // The next NF-e number of the series, the same for a sale and for a
    // stock document: the highest of the numeric exit notes and of the
    // notes the shop issued (entry notes too) of the series in the register
    // (series 1 counts those given none), of the sales'
    // numbers of the series and of the numbers held in it, plus one; 1 when
    // there is none. Numbers are compared as numbers, so 10 follows 9. A
    // note of one series never moves another's numbers.
    static int nextNfe(Connection& connection, int serie = 1);
    // Whether another document's sale has the NF-e number in the series. A
    // sale's number is of the series its note was authorised in; a number
    // kept without one (typed, or given before the series was kept) is of
    // series 1.
    static bool takenBySale(Connection& connection, int serie, int numero, const QString& except);
    // A sale's NF-e number in series 1, the series the hand-offs fill: its
    // own when it has one, else the number its last note of series 1 holds
    // when that note is still to be answered, was refused or never left,
    // else the next one.
    static int saleNfe(Connection& connection, const QString& vendaI);
    // The next NFC-e number of the series after the counter `ultnfce`.
    static int nextNfce(Connection& connection, int ultnfce, int serie = 1);
    // The next number of the model (55 or 65) and series, as above.
    static int next(Connection& connection, int modelo, int serie);
    // A sale's NFC-e number in series 1: the one its last note of series 1
    // holds when that note is still to be answered, was refused or never
    // left, else the next one.
    static int saleNfce(Connection& connection, const QString& vendaI, int ultnfce);
};

} // namespace qv::nfe
