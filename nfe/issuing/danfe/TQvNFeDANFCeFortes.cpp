/*
 * Prints the NFC-e receipts by choosing a note and handing it to a receipt window. Each print
 * operation first settles the note with DefinirNota, then calls GerarCupom with three choices:
 * cancellation or sale, short or full, and paper or PDF. That order matters because GerarCupom
 * dereferences the stored note pointer.
 */
#include "nfe/issuing/danfe/TQvNFeDANFCeFortes.h"

#include "nfe/issuing/danfe/TQvNFeDANFCeFortesFr.h"
#include "nfe/model/TNFe.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {

TQvNFeDANFCeFortes::TQvNFeDANFCeFortes() = default;
TQvNFeDANFCeFortes::~TQvNFeDANFCeFortes() = default;

QString TQvNFeDANFCeFortes::ClassName() const {
    return QStringLiteral("TQvNFeDANFCeFortes");
}

// Stores a pointer, not a copy, so the note must outlive the print. When this throws, the earlier
// choice stays in nfe_.
void TQvNFeDANFCeFortes::DefinirNota(TNFe* nfe) {
    if (nfe) {
        nfe_ = nfe;
        return;
    }
    TQvNFe* component = QvNFe();
    if (!component)
        throw EQvNFeException(QStringLiteral("Componente QvNFe não atribuído"));
    if (component->NotasFiscais.Count() == 0)
        throw EQvNFeException(QStringLiteral("Nenhuma NFC-e carregada no componente QvNFe"));
    nfe_ = &component->NotasFiscais.NoteAt(0).Document;
}

void TQvNFeDANFCeFortes::ImprimirDANFE(TNFe* nfe) {
    DefinirNota(nfe);
    GerarCupom(false, false, TQvNFeDANFCeSaida::soNenhuma);
}

// Goes straight to the cancellation layout and not through ImprimirDANFE, so the inherited
// cancelada_ flag is not raised here.
void TQvNFeDANFCeFortes::ImprimirDANFEComoCancelada(TNFe* nfe) {
    DefinirNota(nfe);
    GerarCupom(true, true, TQvNFeDANFCeSaida::soNenhuma);
}

void TQvNFeDANFCeFortes::ImprimirDANFEResumido(TNFe* nfe) {
    DefinirNota(nfe);
    GerarCupom(false, true, TQvNFeDANFCeSaida::soNenhuma);
}

void TQvNFeDANFCeFortes::ImprimirDANFEPDF(TNFe* nfe) {
    DefinirNota(nfe);
    GerarCupom(false, false, TQvNFeDANFCeSaida::soPDF);
}

void TQvNFeDANFCeFortes::ImprimirDANFEResumidoPDF(TNFe* nfe) {
    DefinirNota(nfe);
    GerarCupom(false, true, TQvNFeDANFCeSaida::soPDF);
}

void TQvNFeDANFCeFortes::ImprimirEVENTO(TNFe* nfe) {
    ImprimirDANFEComoCancelada(nfe);
}

void TQvNFeDANFCeFortes::ImprimirEVENTOPDF(TNFe* nfe) {
    DefinirNota(nfe);
    GerarCupom(true, true, TQvNFeDANFCeSaida::soPDF);
}

void TQvNFeDANFCeFortes::GerarCupom(bool cancelamento, bool resumido, TQvNFeDANFCeSaida saida) {
    TQvNFeDANFCeFortesFr window(*this, *nfe_);
    // A PDF that fails leaves the name of the last one written.
    const QString file = window.Executar(cancelamento, resumido, saida);
    // A preview or a print returns an empty name, which must not replace that of the last PDF.
    if (saida == TQvNFeDANFCeSaida::soPDF)
        arquivoPDF_ = file;
}

} // namespace qv::nfe
