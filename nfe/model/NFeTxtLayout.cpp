#include "nfe/model/NFeTxtLayout.h"

namespace qv::nfe {

// The layout texts come with the TXT export; until then no version has one
// and the writer produces XML only.
QString LayoutTxtText(const QString& version) {
    Q_UNUSED(version);
    return QString();
}

} // namespace qv::nfe
