/*
 * Queries the parameters again on each read, so the heading follows what is stored now.
 */
#include "sales/ShopHeading.h"
#include "data/Tdm.h"

namespace qv {

ShopHeading ShopHeading::read(Tdm& dm) {
    Tdm::reopenOn(dm.parametros, {QStringLiteral("select * from parametros")});
    return {ClosingShop::fromParameters(dm.parametros)};
}

} // namespace qv
