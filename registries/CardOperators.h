#pragma once
#include <QString>

namespace qv {

class Query;
class Tdm;

// Credit and debit card operators: `clientes` rows of `tipo` 'C' whose
// `perc` is the operator's fee in percent and `dias` the days until the
// money is credited. Listed in `dm.clientes`.
class CardOperators {
public:
    explicit CardOperators(Tdm& dm) : dm_(dm) {}

    Query& list() const;
    // The operators by name.
    void open();

    // A new operator from the typed texts. False, writing nothing, when any
    // of them is empty. A fee or days text that reads as no number throws
    // ConversionError before anything is written; the row and its audit
    // row are written together.
    bool add(const QString& name, const QString& feeText, const QString& daysText);
    // New fee of the list's current operator, as typed; audited with the
    // old fee in two decimals and the new one as typed.
    void changeFee(const QString& typed);
    // New name of the list's current operator; audited with the old name.
    void changeName(const QString& typed);

private:
    void update(const char* column, const QVariant& value, const QString& historico,
                const QString& obs);
    Tdm& dm_;
};

} // namespace qv
