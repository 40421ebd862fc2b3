#pragma once
#include "data/ShopParameters.h"
#include <QString>
#include <optional>

namespace qv {

class Query;
class Tdm;

// The data of the supplier listing: the company block, the supplier typed
// on the window, and the rows each layout prints. Every value is bound.
class SupplierListing {
public:
    enum class Layout { Ficha, Analitico, Sintetico };

    struct Found {
        QString nome;
        QString tipo;
    };

    explicit SupplierListing(Tdm& dm) : dm_(dm) {}

    // The company block.
    CompanyHeading company();
    // The supplier of a typed code, through the shared supplier dataset;
    // nothing when the text is no code or no row has it.
    std::optional<Found> find(const QString& typedCode);
    // Opens `rows` with the layout's rows: the card of the typed code, or
    // every row of the table ordered by name. A card of a text that is no
    // code selects no row.
    static void open(Query& rows, Layout layout, const QString& typedCode = QString());

    // The captions of the card's two document lines for a person type:
    // CPF and RG for "F", CNPJ and state registration otherwise.
    struct DocumentLine {
        QString caption;
        QString column;
    };
    static std::pair<DocumentLine, DocumentLine> documentLines(const QString& tipo);

private:
    Tdm& dm_;
};

} // namespace qv
