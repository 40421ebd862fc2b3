#pragma once
#include "registries/RegistryRecords.h"

#include <QString>

namespace qv {

// Steps of the product registry and of the product lookup over
// `dm.produtos`: goods are the `produtos` rows with `servico` 'N'.
class ProductRecords : public RegistryRecords {
public:
    explicit ProductRecords(Tdm& dm);
    static const RegistryTable& registry();

    // Goods whose code is the typed number or whose name holds the typed
    // text, by name; "Geral" lists every good. False, with the list
    // untouched, when a code search is given no whole number.
    bool searchGoods(const QString& radio, const QString& text);

    // A stock movement or an order item names the product.
    bool hasMovement(int code) const override;

    // Sets the NCM of every product the list holds, in one transaction
    // with one audit row; returns how many rows were listed.
    int changeListedNcm(const QString& ncm);

    // The stock the branch location 03 holds of the product (0 without a row).
    double branchStock(int code) const;
    // Sets the branch-03 stock of the product to the typed quantity, with
    // its audit row, both or neither. The typed text is read first: a text
    // that is no number changes nothing.
    void setBranchStock(int code, const QString& typed);

protected:
    // The audit row of a branch stock change (inside its transaction).
    virtual void writeBranchAudit(int code, double previous, const QString& typed) const;
};

} // namespace qv
