#pragma once
#include "data/Session.h"
#include "sales/SaleReceipt.h"

#include <QString>

namespace qv {

class Tdm;

// Reprinting the note of a closed sale. A sale without sale exits (closed
// before they were kept, or whose exits were lost) first gets them back:
// one 'SV' movement per product with its share of the discount and a
// "MOV. ESTOQUE" audit row each, with no change to stock, in one
// transaction committed before the note is shown. The note is the sale
// receipt's 80 mm layout, with one payment line per closed row.
class SaleNoteReprint {
public:
    struct Request {
        QString vendaI;
        // The logged-in state, the session's when the request is made.
        QString userName = session().userName();   // the logged-in user
        QString local = session().stockLocation(); // the stock location
        QString tradeName = session().tradeName(); // the main window's trade name
    };

    explicit SaleNoteReprint(Tdm& dm) : dm_(dm) {}

    // Rebuilds the exits when needed and returns what the note prints.
    // Throws AppError "Venda não Localizada" when no closed sale has that
    // number, DatabaseError (nothing written) when a statement fails.
    SaleReceipt reprint(const Request& request);

    // The rebuild alone: true when it wrote the exits, false when the sale
    // had its exits already.
    bool GerarMovEstoqueVenda(const Request& request);

private:
    bool GerarMovEstoqueVendaOnce(const Request& request);
    Tdm& dm_;
};

} // namespace qv
