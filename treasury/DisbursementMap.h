#pragma once
#include <QString>
#include <array>

namespace qv {

class Connection;

// The open receivable and payable titles by due-date band: four bands of
// titles still to fall due ("A", 0 to 30 days, 31 to 60, 61 to 90, over 90)
// and four of overdue ones ("B", 1 to 30 days ... over 90), counted in
// whole days against the server's date. The rows are kept in memory: a run
// never touches another workstation's map.
class DisbursementMap {
public:
    struct Row {
        QString tipo;  // "A1" .. "A4", "B1" .. "B4"
        QString TipoI; // "A" to fall due, "B" overdue
        QString texto; // the band's caption
        double VlrReceber = 0.0;
        double VlrPagar = 0.0;
    };
    using Rows = std::array<Row, 8>;

    static QString title() { return QStringLiteral("Mapa de Desembolso"); }

    // The eight rows, A1 to B4, from one grouped statement per book.
    static Rows run(Connection& connection);
};

} // namespace qv
