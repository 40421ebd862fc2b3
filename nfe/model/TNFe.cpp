/*
 * Supplies the version fallback of 2.00 and the attribute text built from it.
 */
#include "nfe/model/TNFe.h"

namespace qv::nfe {

double TInfNFe::GetVersao() const {
    return versao > 0 ? versao : 2.0;
}

QString TInfNFe::VersaoAttribute() const {
    return QStringLiteral("versao=\"") + QString::number(GetVersao(), 'f', 2) + QLatin1Char('"');
}

} // namespace qv::nfe
