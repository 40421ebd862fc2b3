/*
 * Ties each supplier column name to the SupplierRow member that holds its value, in one list that
 * both drives the insert and tells callers which columns are written.
 */
#include "books/SupplierRows.h"
#include "books/TitleColumns.h"

namespace qv {
namespace {

using Column = TitleColumn<SupplierRow>;

const Column kColumns[] = {
    {"tipo", &SupplierRow::tipo},
    {"cnpj", &SupplierRow::cnpj},
    {"ie", &SupplierRow::ie},
    {"im", &SupplierRow::im},
    {"cpf", &SupplierRow::cpf},
    {"rg", &SupplierRow::rg},
    {"orgaoemissor", &SupplierRow::orgaoemissor},
    {"nome", &SupplierRow::nome},
    {"fantasia", &SupplierRow::fantasia},
    {"contato", &SupplierRow::contato},
    {"endereco", &SupplierRow::endereco},
    {"bairro", &SupplierRow::bairro},
    {"cidade", &SupplierRow::cidade},
    {"estado", &SupplierRow::estado},
    {"cep", &SupplierRow::cep},
    {"fone1", &SupplierRow::fone1},
    {"fone2", &SupplierRow::fone2},
    {"fone3", &SupplierRow::fone3},
    {"email", &SupplierRow::email},
    {"homepage", &SupplierRow::homepage},
    {"obs", &SupplierRow::obs},
};

} // namespace

int SupplierRows::post(Tdm& dm, const SupplierRow& row) {
    // The key is named because postRow reads back `cod` by default and the key here is `codigo`. A
    // null member is skipped, so its field is never set on the dataset.
    return postRow(dm, dm.fornecedores, kColumns, row, QStringLiteral("codigo"));
}

std::span<const TitleColumn<SupplierRow>> SupplierRows::columns() {
    return kColumns;
}

} // namespace qv
