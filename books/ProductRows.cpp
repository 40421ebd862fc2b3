/*
 * Registers a product through the shared dataset, driven by one table of columns that callers can
 * also read.
 */
#include "books/ProductRows.h"
#include "books/TitleColumns.h"

namespace qv {
namespace {

using Column = TitleColumn<ProductRow>;

// The order here is the order the columns are written in; a member without an entry is never
// stored.
const Column kColumns[] = {
    {"servico", &ProductRow::servico},   {"nome", &ProductRow::nome},
    {"grupo", &ProductRow::grupo},       {"referencia", &ProductRow::referencia},
    {"codbarra", &ProductRow::codbarra}, {"qtdemb", &ProductRow::qtdemb},
    {"undint", &ProductRow::undint},     {"undext", &ProductRow::undext},
    {"estmin", &ProductRow::estmin},     {"estmax", &ProductRow::estmax},
    {"prazores", &ProductRow::prazores}, {"fornecedor", &ProductRow::fornecedor},
    {"compra", &ProductRow::compra},     {"custo", &ProductRow::custo},
    {"venda", &ProductRow::venda},       {"ativo", &ProductRow::ativo},
    {"ncm", &ProductRow::ncm},
};

} // namespace

// Names `codigo` as the key column, whose value comes back as the new product's code.
int ProductRows::post(Tdm& dm, const ProductRow& row) {
    return postRow(dm, dm.produtos, kColumns, row, QStringLiteral("codigo"));
}

// A view of the static table, not a copy, so it stays valid after the call.
std::span<const TitleColumn<ProductRow>> ProductRows::columns() {
    return kColumns;
}

} // namespace qv
