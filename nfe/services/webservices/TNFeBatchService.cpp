/*
 * Holds what the services working on a batch of notes share: picking the service from the notes,
 * naming the operation, writing the receipt request and finding a note by key. Prepare fixes
 * LayoutVersion, DefinirURL derives Layout from it, and DefineBatchServiceAndAction reads both, so
 * they must run in that order. The first note speaks for the whole batch; the settings stand in
 * only when the list is empty.
 */
#include "nfe/services/webservices/TNFeBatchService.h"

#include "nfe/model/StateCodes.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/messages/TConsReciDFe.h"

namespace qv::nfe {

TNFeBatchService::TNFeBatchService(TQvNFe& component, TNotasFiscais& notes)
    : TNFeWebService(component), NotasFiscais(notes) {}

void TNFeBatchService::Prepare() {
    if (NotasFiscais.Count() == 0) {
        LayoutVersion = NFeSettings.Geral().VersaoDF;
    } else {
        bool ok = false;
        LayoutVersion = NumberToVersaoDF(ok, NotasFiscais.NoteAt(0).Document.infNFe.GetVersao());
    }
    TNFeWebService::Prepare();
    // Versions before 4.00 get the nfeCabecMsg header. From 4.00 on the tag is empty, which leaves
    // the header out of the envelope. The comparison relies on the enum's values rising with the
    // version.
    HeaderTag = LayoutVersion < TqvVersaoDF::ve400 ? QStringLiteral("nfeCabecMsg") : QString();
}

void TNFeBatchService::DefinirURL() {
    TqvModeloDF model = NFeSettings.Geral().ModeloDF();
    int uf = NFeSettings.WebServices().UFCodigo();
    if (NotasFiscais.Count() > 0) {
        const TNFe& first = NotasFiscais.NoteAt(0).Document;
        bool ok = false;
        model = TextToModel(ok, QString::number(first.ide.mod));
        uf = first.ide.cUF;
        // Checked before any field is changed, so a batch of the wrong environment stops here with
        // the earlier address intact. Only the first note is compared.
        if (first.ide.tpAmb != NFeSettings.WebServices().Ambiente)
            throw EQvNFeException(
                QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no Componente "
                               "(Configuracoes.WebServices.Ambiente)"));
    }
    tpAmb = NFeSettings.WebServices().Ambiente;
    VersaoDados.clear();
    URL.clear();
    const bool authorization = TQvNFe::UsesAuthorizationSchema(LayoutVersion, model, uf);
    // Two independent choices give four layouts: SendsNotes separates sending from querying the
    // receipt, and the schema test separates the authorization services from the older reception
    // ones.
    if (SendsNotes())
        Layout = authorization ? TLayoutNFe::layNfeAutorizacao : TLayoutNFe::layNfeRecepcao;
    else
        Layout = authorization ? TLayoutNFe::layNfeRetAutorizacao : TLayoutNFe::layNfeRetRecepcao;
    LookupService(ModelToPrefix(model), StatePart(CUFToUF(uf)), tpAmb,
                  VersaoDFToNumber(LayoutVersion));
}

void TNFeBatchService::DefineBatchServiceAndAction(const QString& recepcao,
                                                   const QString& autorizacao,
                                                   const QString& autorizacao4,
                                                   const QString& action4) {
    // The layout is tested before the version, so a reception layout takes the recepcao name
    // whatever the version. With an authorization layout, 3.10 takes autorizacao and 4.00 takes
    // autorizacao4, the only case that uses action4.
    if (Layout == TLayoutNFe::layNfeRecepcao || Layout == TLayoutNFe::layNfeRetRecepcao) {
        Servico = ServicePrefix() + recepcao;
        SoapAction = Servico;
    } else if (LayoutVersion < TqvVersaoDF::ve400) {
        Servico = ServicePrefix() + autorizacao;
        SoapAction = Servico;
    } else {
        DefaultServiceAndAction(autorizacao4, action4);
    }
}

void TNFeBatchService::WriteReceiptRequest(const QString& receiptNumber) {
    TConsReciDFe request(VersaoDados,
                         QStringLiteral("xmlns=\"") + NFe().DocumentNamespace() + QLatin1Char('"'),
                         QStringLiteral("NFe"));
    request.tpAmb = NFeSettings.WebServices().Ambiente;
    request.nRec = receiptNumber;
    ApplyWriterOptions(request.Gerador.Opcoes);
    request.WriteXml();
    DadosMsg = request.Gerador.ArquivoFormatoXML;
}

// Non-digits in the key are ignored, so a key prefixed with NFe still matches. The first match is
// returned, and the pointer refers to an element of NotasFiscais, so the caller must not delete
// it.
NotaFiscal* TNFeBatchService::NoteWithKey(const QString& key) {
    const QString digits = OnlyDigits(key);
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        if (NotasFiscais.NoteAt(i).KeyDigits() == digits)
            return &NotasFiscais.NoteAt(i);
    }
    return nullptr;
}

} // namespace qv::nfe
