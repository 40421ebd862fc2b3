/*
 * Asks the national environment's distribution service for documents, by taxpayer, NSU or access
 * key, and turns the answer into named XML files. The base class's run calls the hooks here: they
 * look up the address, write the request from the public query fields and read the response into
 * DistributionAnswer. TratarResposta then walks the documents in that record, names them through
 * DocumentFileName, picks a download folder by schema and saves them as the settings allow.
 * ResultText reads the same record, so it describes an answer only once TratarResposta has filled
 * it.
 */
#include "nfe/services/webservices/TDistribuicaoDFe.h"

#include "nfe/model/EventCodes.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/messages/TDistDFeInt.h"
#include "platform/files/DataFolder.h"

namespace qv::nfe {

// The qualified call runs this class's own Reset, which the base constructor cannot reach. It also
// creates DistributionAnswer, which TratarResposta and ResultText use without a null check.
TDistribuicaoDFe::TDistribuicaoDFe(TQvNFe& component) : TNFeWebService(component) {
    TDistribuicaoDFe::Reset();
}

void TDistribuicaoDFe::Reset() {
    TNFeWebService::Reset();
    ServiceStatus = stDistribuicao;
    Layout = TLayoutNFe::layNFeDistribuicaoDFe;
    RequestFileTag = QStringLiteral("con-dist-dfe");
    ResponseFileTag = QStringLiteral("dist-dfe");
    BodyTag = QStringLiteral("nfeDistDFeInteresse");
    HeaderTag.clear();
    // A new record replaces the one from the previous run, so pointers and references into the old
    // answer end here. The query fields (cUFAutor, CNPJCPF, ultNSU, NSU, chNFe) are not touched by
    // this override.
    DistributionAnswer = std::make_unique<TRetDistDFeInt>(QStringLiteral("NFe"));
    DocumentFileNames.clear();
}

void TDistribuicaoDFe::DefinirURL() {
    // Both are emptied before the lookup so that no value of an earlier run survives it.
    // DefinirDadosMsg writes VersaoDados into the request, so it has to run after this method.
    VersaoDados.clear();
    URL.clear();
    // The fixed "AN" stands where other services pass a state: the address does not depend on
    // cUFAutor or on the configured state.
    LookupService(ModelToPrefix(ModelFromKey(chNFe)), QStringLiteral("AN"),
                  NFeSettings.WebServices().Ambiente,
                  VersaoDFToNumber(NFeSettings.Geral().VersaoDF));
}

void TDistribuicaoDFe::DefinirServicoEAction() {
    Servico = ServicePrefix() + QStringLiteral("NFeDistribuicaoDFe");
    SoapAction = Servico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg() {
    TDistDFeInt request(
        VersaoDados, QStringLiteral("xmlns=\"") + NFe().DocumentNamespace() + QLatin1Char('"'),
        QStringLiteral("nfeDadosMsg"), QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    request.tpAmb = NFeSettings.WebServices().Ambiente;
    request.cUFAutor = cUFAutor;
    request.CNPJCPF = CNPJCPF;
    // All three selectors are handed over, trimmed, and no choice between them is made here.
    request.ultNSU = ultNSU.trimmed();
    request.NSU = NSU.trimmed();
    request.chDFe = chNFe.trimmed();
    // The writer options must be set before WriteXml, which produces the text that is then taken
    // from the same Gerador.
    ApplyWriterOptions(request.Gerador.Opcoes);
    request.WriteXml();
    DadosMsg = request.Gerador.ArquivoFormatoXML;
}

QString TDistribuicaoDFe::DocumentFileName(const TdocZipCollectionItem& document) {
    // Names are made of digits only, so no answer text can lead a file out
    // of its folder; a document without a proper key is not saved.
    auto key = [](const QString& text) {
        const QString digits = OnlyDigits(text);
        // Surrounding blanks are tolerated, but a key with separators or letters is refused rather
        // than reduced to its digits, because the digits must equal the whole trimmed text.
        return digits.size() == 44 && digits == text.trimmed() ? digits : QString();
    };
    switch (document.schema) {
    case TSchemaDFe::schresNFe: {
        const QString k = key(document.resDFe.chDFe);
        return k.isEmpty() ? QString() : k + QStringLiteral("-resNFe.xml");
    }
    case TSchemaDFe::schprocNFe: {
        const QString k = key(document.resDFe.chDFe);
        return k.isEmpty() ? QString() : k + QStringLiteral("-nfe.xml");
    }
    case TSchemaDFe::schresEvento: {
        const QString k = key(document.resEvento.chDFe);
        if (k.isEmpty())
            return QString();
        // Event code, key and sequence padded to two digits: code 110111 with sequence 1 gives
        // 110111, the 44 digits and 01, which is 52 digits before the suffix. Two is a minimum
        // width, so sequence 100 would keep its three digits.
        return OnlyDigits(TpEventoToCode(document.resEvento.tpEvento)) + k +
               QStringLiteral("%1").arg(int(document.resEvento.nSeqEvento), 2, 10,
                                        QLatin1Char('0')) +
               QStringLiteral("-resEventoNFe.xml");
    }
    case TSchemaDFe::schprocEventoNFe: {
        // Here the name comes from the event's Id, not from the key. The key only has to be well
        // formed for the document to be accepted, and an Id without digits gives no name.
        const QString id = OnlyDigits(document.procEvento.Id);
        if (key(document.procEvento.chDFe).isEmpty() || id.isEmpty())
            return QString();
        return id + QStringLiteral("-procEventoNFe.xml");
    }
    default:
        return QString();
    }
}

bool TDistribuicaoDFe::TratarResposta() {
    ReadAnswer({QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")});
    DistributionAnswer->Leitor.Arquivo = AnswerXml;
    ReadWhole(*DistributionAnswer);

    TArquivosConfNFe& files = NFeSettings.Arquivos();
    for (int i = 0; i < DistributionAnswer->docZip.Count(); ++i) {
        TdocZipCollectionItem& document = DistributionAnswer->docZip.ItemAt(i);
        // Cleared for each document, so after the loop the field holds the last document's name,
        // or is empty when that one was skipped.
        NomeArquivo.clear();
        if (document.Xml.isEmpty())
            continue;
        NomeArquivo = DocumentFileName(document);
        if (NomeArquivo.isEmpty())
            continue;
        // The name is listed before the save settings are looked at, so the list also holds
        // documents that were not written to disk.
        DocumentFileNames << NomeArquivo;

        // No moment: the folder is of now on the shop's clock.
        QDateTime date;
        if (files.EmissaoPathNFe) {
            // The first valid moment wins, in the order issue date, summary event, full event. If
            // none is valid, date stays null as when the setting is off.
            for (const QDateTime& candidate :
                 {document.resDFe.dhEmi, document.resEvento.dhEvento, document.procEvento.dhEvento})
                if (!date.isValid() && candidate.isValid())
                    date = candidate;
        }
        QString folder;
        bool isEvent = false;
        switch (document.schema) {
        case TSchemaDFe::schresEvento:
            isEvent = true;
            folder =
                files.DownloadEventFolder(document.resEvento.tpEvento, document.resDFe.xNome,
                                          OnlyDigits(document.resEvento.CNPJCPF), QString(), date);
            break;
        case TSchemaDFe::schprocEventoNFe:
            isEvent = true;
            folder =
                files.DownloadEventFolder(document.procEvento.tpEvento, document.resDFe.xNome,
                                          OnlyDigits(document.procEvento.CNPJ), QString(), date);
            break;
        default:
            folder =
                files.DownloadFolder(document.resDFe.xNome, OnlyDigits(document.resDFe.CNPJCPF),
                                     OnlyDigits(document.resDFe.IE), date);
            break;
        }
        folder = qv::WithTrailingSlash(folder);
        document.NomeArquivo = folder + NomeArquivo;
        // Events need both switches, other documents only Salvar. The full path is stored in the
        // document above in either case.
        if (files.Salvar && (!isEvent || files.SalvarEvento))
            NFe().SaveXmlFile(document.NomeArquivo, document.Xml);
    }
    // The record read above stays the caller's: its documents carry the
    // names they were saved under.
    Msg = DistributionAnswer->xMotivo;
    // Only these two status codes count as success. The documents have been processed by then,
    // whatever the status.
    return DistributionAnswer->cStat == 137 || DistributionAnswer->cStat == 138;
}

QString TDistribuicaoDFe::ResultText() {
    // The multi-argument arg fills the placeholders in one pass, so a percent sign inside the
    // server's text is not taken for another placeholder.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nResposta: %6 \r\n"
                          "Último NSU: %7 \r\nMáximo NSU: %8 \r\n")
        .arg(DistributionAnswer->versao, TpAmbToText(DistributionAnswer->tpAmb),
             DistributionAnswer->verAplic, QString::number(DistributionAnswer->cStat),
             DistributionAnswer->xMotivo, DateTimeText(DistributionAnswer->dhResp),
             DistributionAnswer->ultNSU, DistributionAnswer->maxNSU);
}

QString TDistribuicaoDFe::FailureText(const std::exception&) {
    return QStringLiteral(
        "WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace qv::nfe
