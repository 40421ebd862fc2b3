#pragma once
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace qv {

class Query;
class Tdm;

// A movement of the stock window's list as its entry fields show it.
struct LoadedMovement {
    QString tipo; // the type's text; empty for a code outside the set
    QString tipoMov;
    QDate data;
    QString documento;
    int favorecido = 0;
    std::optional<QString> favorecidoNome; // nothing: the label keeps its text
    int produto = 0;
    QString produtoNome;
    QString und;
    QString qtd;      // plain number text
    QString unitario; // money text, empty for none
    QString total;
    double quantity = 0.0;
    QString local;
};

// The stock window's list (`qrMovEstoque`): the filters of its query box,
// the document just recorded, and a row loaded into the entry fields.
class StockMovementList {
public:
    StockMovementList(Tdm& dm, Query& list) : dm_(dm), list_(list) {}

    // Each filter replaces the list. Whether a row is to be loaded (and
    // which: the first, or the last for a product's history) is the
    // window's; `synthetic` sums a product's movements by type.
    void byDocument(const QString& documento);
    void byDate(const QDate& data);
    void byNamePrefix(const QString& prefix);
    void byProduct(int produto, bool synthetic);
    // The rows of one document and counterpart, after an item is recorded.
    void ofDocument(const QString& documento, int favorecido);

    // The summed quantity of a document's movements of one type.
    double documentQuantity(const QString& documento, const QString& tipoMov);

    // The list's current row as the entry fields show it; nothing when the
    // list has no current row.
    std::optional<LoadedMovement> current();

    // The products of the listed rows, in their order.
    std::vector<int> listedProducts();

private:
    void head(const QString& condition, const QString& order);
    Tdm& dm_;
    Query& list_;
};

} // namespace qv
