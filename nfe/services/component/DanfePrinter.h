#pragma once

#include "nfe/model/DocumentFieldCodes.h"

namespace qv::nfe {

class TNFe;
class TQvNFe;

// What the invoice component asks of its DANFE printer; the printouts
// implement it. The link between a printer and its component goes both
// ways and is dropped on either side when the other is destroyed.
class DanfePrinter {
public:
    DanfePrinter() = default;
    virtual ~DanfePrinter();
    DanfePrinter(const DanfePrinter&) = delete;
    DanfePrinter& operator=(const DanfePrinter&) = delete;

    // The component whose notes this printer prints; setting it also sets
    // the component's DANFE.
    TQvNFe* QvNFe() const { return qvNFe_; }
    void SetQvNFe(TQvNFe* component);

    // The layout, which also becomes tpImp of new notes.
    virtual TqvTipoImpressao TipoDANFE() const = 0;
    // Prints the note, or every note of the component when null.
    virtual void ImprimirDANFE(TNFe* nfe = nullptr) = 0;
    // The same into PDF files.
    virtual void ImprimirDANFEPDF(TNFe* nfe = nullptr) = 0;
    // Prints a note cancelled by its event, marked as cancelled; a printer
    // that has no such mark prints it as it prints any note.
    virtual void ImprimirDANFEComoCancelada(TNFe* nfe = nullptr) { ImprimirDANFE(nfe); }

private:
    TQvNFe* qvNFe_ = nullptr;
};

} // namespace qv::nfe
