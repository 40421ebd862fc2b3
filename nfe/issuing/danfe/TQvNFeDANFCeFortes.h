#pragma once

#include "nfe/issuing/danfe/TQvNFeDANFEClass.h"
#include "platform/report/ReportFont.h"

namespace qv::nfe {

class TNFe;

// Where a receipt goes: the preview or the printer, or a PDF file.
enum class TQvNFeDANFCeSaida : int { soNenhuma, soPDF };

// The NFC-e receipt printer: the roll-paper sale receipt and the
// cancellation receipt of one note, printed, previewed or written to PDF.
class TQvNFeDANFCeFortes : public TQvNFeDANFCEClass {
public:
    TQvNFeDANFCeFortes();
    ~TQvNFeDANFCeFortes() override;

    int TamanhoLogoHeight = 50;
    int TamanhoLogoWidth = 77;
    // Font of the item, discount and other-charges lines.
    ReportFont FonteLinhaItem{QStringLiteral("Lucida Console"), 7};

    QString ClassName() const override;

    void ImprimirDANFE(TNFe* nfe = nullptr) override;
    void ImprimirDANFEComoCancelada(TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumido(TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* nfe = nullptr) override;
    void ImprimirDANFEResumidoPDF(TNFe* nfe = nullptr) override;
    void ImprimirEVENTO(TNFe* nfe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* nfe = nullptr) override;

    // The note a print takes: the one given, else note 0 of the linked
    // component. Raises "Componente QvNFe não atribuído" with neither.
    void DefinirNota(TNFe* nfe);
    // The note chosen by the last DefinirNota (null before).
    TNFe* Nota() const { return nfe_; }

    // Builds the receipt window, shows, prints or writes the PDF, and frees
    // the window.
    void GerarCupom(bool cancelamento, bool resumido, TQvNFeDANFCeSaida saida);

private:
    TNFe* nfe_ = nullptr;
};

} // namespace qv::nfe
