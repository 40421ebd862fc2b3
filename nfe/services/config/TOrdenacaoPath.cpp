/*
 * Gives the fixed label of a folder part.
 */
#include "nfe/services/config/TOrdenacaoPath.h"

namespace qv::nfe {

QString TOrdenacaoPath::DisplayName(TTagOrdenacaoPath item) {
    switch (item) {
    case TTagOrdenacaoPath::opNenhum:
        return QStringLiteral("(nenhum)");
    case TTagOrdenacaoPath::opCNPJ:
        return QStringLiteral("CNPJ");
    case TTagOrdenacaoPath::opModelo:
        return QStringLiteral("Modelo");
    case TTagOrdenacaoPath::opData:
        return QStringLiteral("Data");
    case TTagOrdenacaoPath::opLiteral:
        return QStringLiteral("Literal");
    case TTagOrdenacaoPath::opIE:
        return QStringLiteral("IE");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new one has no case.
    return QString();
}

} // namespace qv::nfe
