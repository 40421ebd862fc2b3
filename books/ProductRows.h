#pragma once
#include "books/TitleColumns.h"

#include <QVariant>
#include <span>

namespace qv {

class Tdm;

// A new good of `produtos` by the columns its writers fill; a null value
// stores nothing.
struct ProductRow {
    QVariant servico; // "N" for a good
    QVariant nome;
    QVariant grupo;
    QVariant referencia;
    QVariant codbarra;
    QVariant qtdemb;
    QVariant undint;
    QVariant undext;
    QVariant estmin;
    QVariant estmax;
    QVariant prazores;
    QVariant fornecedor;
    QVariant compra;
    QVariant custo;
    QVariant venda;
    QVariant ativo;
    QVariant ncm;
};

// The one writer of new goods: the product registry and the import of a
// supplier's invoice file register a product alike, inside the caller's
// transaction.
class ProductRows {
public:
    // Inserts the row through the shared dataset, which refuses an empty
    // required column and cuts texts to their widths; returns its code.
    static int post(Tdm& dm, const ProductRow& row);
    // The columns of the row, in the order they are written.
    static std::span<const TitleColumn<ProductRow>> columns();
};

} // namespace qv
