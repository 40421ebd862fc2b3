#pragma once
#include <QDate>
#include <QString>
#include <array>

namespace qv {

class Connection;

// The treasury at a glance, as of the server's date: the open receivables
// and payables overdue, due today and to fall due, with their totals and
// shares and the resulting position; the overdue ones in twelve 30-day
// bands; and the money available today in the till "CX" and in every other
// account (the tills of the shop locations, "CX01" ..., count as banks).
// Nothing is written: the bands are kept in memory.
class ManagementSummary {
public:
    struct Block {
        double vencidas = 0.0; // overdue
        double vencendo = 0.0; // due today
        double vencer = 0.0;   // to fall due
        double total = 0.0;
        // Each sum as a share of the total, in percent; none while the total
        // is not above 0.
        bool hasShares() const { return total > 0; }
        double share(double part) const { return hasShares() ? part / total * 100 : 0.0; }
    };
    struct Result {
        QDate today; // the server's date
        Block receber;
        Block pagar;
        // Overdue by 1 to 30 days, 31 to 60 ... 301 to 330, over 330.
        std::array<double, 12> faixasReceber{};
        std::array<double, 12> faixasPagar{};
        double caixa = 0.0;
        double bancos = 0.0;
        double disponivel() const { return caixa + bancos; }
    };

    // "30" .. "330", "331": the bands' keys.
    static QString bandKey(int band) { return QString::number(band < 11 ? 30 * (band + 1) : 331); }

    // A sum as its label shows it: the money format when above 0, else
    // "0.00".
    static QString sumText(double value);
    // A share in "0.00", or "0.00" without shares.
    static QString shareText(const Block& block, double part);

    // One grouped statement per book, then each account's balance.
    static Result run(Connection& connection);
};

} // namespace qv
