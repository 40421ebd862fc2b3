/*
 * Looks up a supplier by typed code and opens the rows the printed layouts need. The lookup and
 * the card share selectCode, so both read a typed text in the same way.
 */
#include "registries/SupplierListing.h"
#include "data/Tdm.h"
#include "routines/TypedCode.h"

namespace qv {
namespace {

void selectCode(Query& q, const QString& typedCode) {
    q.clearSql();
    q.addSql(QStringLiteral("select * from Fornecedores"));
    q.addSql(QStringLiteral("where codigo = :codigo"));
    // A text that is no code matches no row (codes start at 1).
    q.param(0).setAsInteger(ParseTypedCode(typedCode).value_or(0));
    q.open();
}

} // namespace

CompanyHeading SupplierListing::company() {
    return ShopParameters::heading(dm_.ZConnection1);
}

// Text that is no code returns before the shared dataset is touched. Otherwise the dataset stays
// open on the result after the call, even when no row was found.
std::optional<SupplierListing::Found> SupplierListing::find(const QString& typedCode) {
    if (!ParseTypedCode(typedCode))
        return std::nullopt;
    Query& f = dm_.fornecedores;
    selectCode(f, typedCode);
    if (f.isEmpty())
        return std::nullopt;
    return Found{f.fieldByName(QStringLiteral("nome")).asString(),
                 f.fieldByName(QStringLiteral("tipo")).asString()};
}

void SupplierListing::open(Query& rows, Layout layout, const QString& typedCode) {
    // Only the card uses the typed code; the other two layouts open the same full list.
    if (layout == Layout::Ficha) {
        selectCode(rows, typedCode);
        return;
    }
    rows.clearSql();
    rows.addSql(QStringLiteral("select * from Fornecedores"));
    rows.addSql(QStringLiteral("order by nome"));
    rows.open();
}

std::pair<SupplierListing::DocumentLine, SupplierListing::DocumentLine>
SupplierListing::documentLines(const QString& tipo) {
    // Anything other than exactly "F", an empty type included, gets the company documents.
    if (tipo == QLatin1String("F"))
        return {{QStringLiteral("C.P.F."), QStringLiteral("cpf")},
                {QStringLiteral("R.G."), QStringLiteral("rg")}};
    return {{QStringLiteral("C.N.P.J"), QStringLiteral("cnpj")},
            {QStringLiteral("I.E."), QStringLiteral("ie")}};
}

} // namespace qv
