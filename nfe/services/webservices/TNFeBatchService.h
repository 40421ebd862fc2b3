#pragma once

#include "nfe/services/webservices/TNFeWebService.h"

namespace qv::nfe {

class NotaFiscal;
class TNotasFiscais;

// What the batch send and the receipt queries share: the notes' layout and
// state choose the service, not the settings'.
class TNFeBatchService : public TNFeWebService {
public:
    TNFeBatchService(TQvNFe& component, TNotasFiscais& notes);

    TNotasFiscais& NotasFiscais;
    TqvVersaoDF LayoutVersion = TqvVersaoDF::ve400;
    TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taHomologacao;

protected:
    void Prepare() override;
    void DefinirURL() override;
    // The send's layouts (NfeRecepcao, NfeAutorizacao) or the receipt's.
    virtual bool SendsNotes() const { return false; }
    // Servico and SoapAction for the batch's layout.
    void DefineBatchServiceAndAction(const QString& recepcao, const QString& autorizacao,
                                     const QString& autorizacao4, const QString& action4);
    // The receipt query's request (consReciNFe).
    void WriteReceiptRequest(const QString& receiptNumber);
    // The note whose key digits are those of the key; null when none.
    NotaFiscal* NoteWithKey(const QString& key);
};

} // namespace qv::nfe
