#pragma once
#include "platform/report/ClosingLayout.h"

namespace qv {

class Tdm;

// The shop's name, address and CNPJ that head the closing printouts.
struct ShopHeading : ClosingShop {
    // Reopens `dm.parametros` on its one row and reads it (empty without
    // one).
    static ShopHeading read(Tdm& dm);
};

} // namespace qv
