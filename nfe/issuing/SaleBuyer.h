#pragma once
#include <QString>
#include <optional>

namespace qv {
class Connection;
} // namespace qv

namespace qv::nfe {

// Who bought a closed sale, whom its notes go to, however it was paid. A
// sale closed in one kind keeps its buyer on its row, a card sale too (the
// card's titles name the operator); each row of a sale closed in several
// kinds names who owes that part, a card operator for a card's part, and
// keeps the buyer beside it. A sale closed in several kinds before the
// buyer was kept on its rows has it in its closing's audit row; a row with
// neither is read as its client, never a card operator's part.
class SaleBuyer {
public:
    // The buyer's code (0 for a sale closed without a client); nothing when
    // the sale has no closed row, or when every row is a card operator's
    // part and nothing else names the buyer.
    static std::optional<int> of(Connection& connection, const QString& vendaI);
};

} // namespace qv::nfe
