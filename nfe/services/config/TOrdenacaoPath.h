#pragma once

#include <QList>
#include <QString>

namespace qv::nfe {

// The parts a document folder is made of.
enum class TTagOrdenacaoPath : int { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

// The order of the parts of the document folders; filled from the
// separation flags by the first folder built, and kept afterwards.
class TOrdenacaoPath {
public:
    int Count() const { return int(items_.size()); }
    TTagOrdenacaoPath Item(int index) const { return items_.at(index); }
    const QList<TTagOrdenacaoPath>& Items() const { return items_; }
    void Add(TTagOrdenacaoPath item) { items_.append(item); }
    void Clear() { items_.clear(); }

    // "(nenhum)", "CNPJ", "Modelo", "Data", "Literal", "IE".
    static QString DisplayName(TTagOrdenacaoPath item);

private:
    QList<TTagOrdenacaoPath> items_;
};

} // namespace qv::nfe
