#pragma once
#include "books/TitleColumns.h"

#include <QVariant>
#include <span>

namespace qv {

class Tdm;

// A new supplier of `fornecedores` by the columns its writers fill; a null
// value stores nothing. The table also holds employees and salespeople,
// which their own registry writes.
struct SupplierRow {
    QVariant tipo; // "F" or "J"
    QVariant cnpj;
    QVariant ie;
    QVariant im;
    QVariant cpf;
    QVariant rg;
    QVariant orgaoemissor;
    QVariant nome;
    QVariant fantasia;
    QVariant contato;
    QVariant endereco;
    QVariant bairro;
    QVariant cidade;
    QVariant estado;
    QVariant cep;
    QVariant fone1;
    QVariant fone2;
    QVariant fone3;
    QVariant email;
    QVariant homepage;
    QVariant obs;
};

// The one writer of new suppliers: the supplier registry and the import of
// a supplier's invoice file register a supplier alike, inside the caller's
// transaction.
class SupplierRows {
public:
    // Inserts the row through the shared dataset, which refuses an empty
    // required column and cuts texts to their widths; returns its code.
    static int post(Tdm& dm, const SupplierRow& row);
    // The columns of the row, in the order they are written.
    static std::span<const TitleColumn<SupplierRow>> columns();
};

} // namespace qv
