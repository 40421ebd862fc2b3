#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <span>
#include <vector>

namespace qv {

class Query;
class Tdm;

// Re-creates stock movements that the audit trail records but `movestoque`
// lacks (the browser's F3). Only stock-movement audit rows count: routine
// "MOV. ESTOQUE", a history that starts with a known movement type and
// names the quantity: after "QTD: " ("SV - QTD: 2"), or, after the type, a
// blank and the product's name, after the last " - " ("EC LENTE - 3"). Each
// repaired row gets its movement and an audit row of its own; stock balances
// are not touched. A row whose movement exists is left alone, so running the
// repair twice adds nothing the second time.
//
// The rows are walked a block at a time: one read tells which of the block's
// movements exist, the block's writes reach the server together in one
// transaction, and a block the server refuses is walked again row by row,
// each row in its own transaction, so only the refused row is lost.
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

    // Rows walked together (their reads and writes in a few round trips).
    static constexpr std::size_t BlockRows = 500;

private:
    struct Product {
        bool found = false; // the code names no product
        QString und;
        double compra = 0.0;
    };
    struct Candidate;
    struct Repair;
    using Write = std::function<bool(const Repair&)>;

    void runBlock(std::span<const Entry> rows, Outcome& outcome);
    std::vector<bool> recordedMovementsExist(const std::vector<Candidate>& candidates);
    void readProducts(const std::vector<Candidate>& candidates, const std::vector<bool>& exist);
    Outcome walk(const std::vector<Candidate>& candidates, const std::vector<bool>& exist,
                 const Write& write);
    bool writeAlone(const Repair& repair);

    Tdm& dm_;
    QHash<int, Product> products_;
};

} // namespace qv
