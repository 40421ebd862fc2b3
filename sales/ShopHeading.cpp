#include "sales/ShopHeading.h"
#include "data/Tdm.h"

namespace qv {

ShopHeading ShopHeading::read(Tdm& dm) {
    Query& p = dm.parametros;
    Tdm::reopenOn(p, {QStringLiteral("select * from parametros")});
    if (p.isEmpty())
        return {};
    return {p.fieldByName(QStringLiteral("fantasia")).asString(),
            p.fieldByName(QStringLiteral("Endereco")).asString(),
            p.fieldByName(QStringLiteral("Cnpj")).asString()};
}

} // namespace qv
