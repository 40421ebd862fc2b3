/*
 * Keeps the printer and its component pointing at each other, and unlinks them when the printer is
 * destroyed.
 */
#include "nfe/services/component/DanfePrinter.h"

#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {

DanfePrinter::~DanfePrinter() {
    SetQvNFe(nullptr);
}

void DanfePrinter::SetQvNFe(TQvNFe* component) {
    if (component == qvNFe_)
        return;
    TQvNFe* old = qvNFe_;
    // Stored before the component is called, so a call back with the same component ends at the
    // first test.
    qvNFe_ = component;
    if (old && old->DANFE() == this)
        old->SetDANFE(nullptr);
    if (component)
        component->SetDANFE(this);
}

} // namespace qv::nfe
