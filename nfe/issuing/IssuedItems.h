#pragma once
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

// The items of the document's movements of one type with a value, read
// with their products in one statement; of a stock document, its party's
// (`favorecido`) alone: another party's document of the same number is
// another document.
std::vector<IssuedItem> ReadIssuedItems(Connection& connection, const QString& documento,
                                        const QString& tipoMov,
                                        std::optional<int> favorecido = std::nullopt);

} // namespace qv::nfe
