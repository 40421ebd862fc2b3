#pragma once
#include "nfe/model/Fixed4.h"

#include <QString>
#include <optional>
#include <vector>

namespace qv {
class Connection;
}

namespace qv::nfe {

// One item of an issued note: the movements of a product at one unit
// price, summed, with the product's registration.
struct IssuedItem {
    int produto = 0;
    double qtd = 0.0;
    double vlrUnit = 0.0;
    double vlrTotal = 0.0;
    double baseicms = 0.0;
    double vlricms = 0.0;
    QString nome;
    QString ncm;
    QString undint;
    double redicms = 0.0;
};

// One item as a note declares it: its product, its quantity and what its
// movements are worth, to the cent.
struct DeclaredItem {
    int produto = 0;
    Fixed4 qtd;
    Fixed4 valor;

    friend bool operator==(const DeclaredItem&, const DeclaredItem&) = default;
};

// The items of the document's movements of one type with a value, read
// with their products in one statement; of a stock document, its party's
// (`favorecido`) alone: another party's document of the same number is
// another document. With `lock` the movements alone are read (no
// product's name, NCM, unit or reduction), as committed now and
// share-locked for the caller's transaction: a change under way is waited for, and none
// comes before that transaction ends.
std::vector<IssuedItem> ReadIssuedItems(Connection& connection, const QString& documento,
                                        const QString& tipoMov,
                                        std::optional<int> favorecido = std::nullopt,
                                        bool lock = false);

} // namespace qv::nfe
