#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

namespace qv {

// The values of one `movestoque` row in the order `sp_i_movestoque` takes
// them. `Tipo` is the direction letter ('E', 'S' or 'T'); left empty, the
// stock helpers fill it with the first letter of `TipoMov`.
struct StockMovement {
    QDate data;
    QString TipoMov;
    QString Tipo;
    int produto = 0;
    QString und;
    double qtd = 0.0;
    double VlrUnit = 0.0;
    double desconto = 0.0;
    double VlrTotal = 0.0;
    QString documento;
    int favorecido = 0;
    int vendedor = 0;
    QString local;
    double baseicms = 0.0;
    double vlricms = 0.0;
    // The fiscal note the movement is an item of, beside `documento` (its
    // number) and `favorecido` (its party): its kind ('E', 'S') and series
    // (empty for a note without one). Null for a movement of no note.
    QVariant nftipo;
    QVariant nfserie;
};

} // namespace qv
