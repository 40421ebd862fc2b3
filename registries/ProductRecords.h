#pragma once
#include "registries/RegistryRecords.h"

#include <QString>
#include <optional>

namespace qv {

// A product as the registry's record page holds it: the texts of its
// fields, converted when the row is written.
struct ProductData {
    QString nome, referencia;
    QString grupo; // the group list's text: code, blank, description
    QString qtdemb, undint, undext, estmin, estmax, prazores, fornecedor;
    QString ativo; // "SIM" or "NÃO"
    QString compra, custo, venda, ncm;
};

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
    bool search(const SearchOption& option, const QString& text) override;

    // The first required field left empty, in the order the registry asks
    // for them, as its message; empty when all are filled.
    enum class Required { None, Nome, Qtdemb, Undint, Compra };
    static Required missingField(const ProductData& d);
    static QString requiredMessage(Required field);

    // The refusal of the package quantity typed ("Qtd. Embalagem": the
    // internal units a package holds, above zero and at most 999.999);
    // empty when it reads.
    static QString packageQuantityRefusal(const QString& typed);

    // Writes a good with its audit row, both or neither: a new one (no
    // code) or a change of the row of `code`, and shows it in the list. A
    // number or code field whose text is no number, or a package quantity
    // packageQuantityRefusal refuses, throws and writes nothing.
    int save(std::optional<int> code, const ProductData& d);

    // How a group chosen for a product fits the group tree.
    enum class GroupCheck { Ok, MainGroup, Unknown };
    GroupCheck checkGroup(const QString& groupText) const;
    // The group list's text of a stored group code (code, blank,
    // description), empty when no group has it.
    QString groupText(const QString& code) const;
    // The group list's items, one per group in code order.
    QStringList groupItems() const;

    // Whether the user holds the full level of the users area (the managers
    // who see a product's record page and change the branch stock).
    bool managesUsers(const QString& userName) const;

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
    // The history of a product's save is its code, " - " and its name.
    void writeSaveAudit(char operation, int code, const QString& name) const override;
    // The audit row of a branch stock change (inside its transaction).
    virtual void writeBranchAudit(int code, double previous, const QString& typed) const;
};

} // namespace qv
