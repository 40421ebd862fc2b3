#pragma once
#include <QString>

namespace qv {

// The columns `sp_a_vendafec` writes into a sale's row, in its parameter
// order. Closing passes `fechada` "S".
struct SaleCloseValues {
    QString vendaI;
    QString fechada;
    int cliente = 0;
    double desconto = 0.0;
    QString formapagto;
    QString Operador;
    double itens = 0.0;
    double subtotal = 0.0;
    double total = 0.0;
    QString local;
    QString tipo;
};

} // namespace qv
