#pragma once
#include <QString>

namespace qv {

class Tdm;

// The shop's name, address and CNPJ that head the closing printouts.
struct ShopHeading {
    QString fantasia;
    QString endereco;
    QString cnpj;

    // Reopens `dm.parametros` on its one row and reads it (empty without
    // one).
    static ShopHeading read(Tdm& dm);
};

} // namespace qv
