#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace qv {

class Query;
class Tdm;

// Re-creates stock movements that the audit trail records but `movestoque`
// lacks (the browser's F3). Only stock-movement audit rows count: routine
// "MOV. ESTOQUE", a history that starts with a known movement type and
// names the quantity: after "QTD: " ("SV - QTD: 2"), or, after the type, a
// blank and the product's name, after the last " - " ("EC LENTE - 3"). Each repaired row gets its
// movement and an audit row of its own in one transaction; stock balances are not touched. A row
// whose movement exists is left alone, so running the repair twice adds nothing the second time.
class AuditMovementRepair {
public:
    // The columns of one audit row the repair reads.
    struct Entry {
        QDate data;
        QString rotina;
        QString historico;
        QVariant favorecido; // the product
        QString obs;
    };

    struct Outcome {
        int repaired = 0;
        int skipped = 0; // not a movement record, or its movement exists
        int failed = 0;  // unreadable quantity, unknown product, refused write
    };

    explicit AuditMovementRepair(Tdm& dm) : dm_(dm) {}

    // Every row of the open dataset, in its order; its current row stays.
    static std::vector<Entry> entriesOf(Query& rastro);

    // Walks the rows from the first to the last; a failure on one row is
    // counted and the walk goes on.
    Outcome run(const std::vector<Entry>& rows);

    // "Movimentos recriados: r - Ignorados: s - Com erro: f".
    static QString message(const Outcome& outcome);

private:
    enum class RowResult { Repaired, Skipped, Failed };
    struct Product {
        QString und;
        double compra = 0.0;
    };
    RowResult repair(const Entry& row);
    std::optional<Product> product(int code);

    Tdm& dm_;
    QHash<int, std::optional<Product>> products_;
};

} // namespace qv
