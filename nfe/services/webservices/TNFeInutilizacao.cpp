/*
 * Asks the tax authority to void a range of note numbers that will not be used, and keeps the
 * request and its answer together as one document. The justification is checked when it is set,
 * long before sending. DefinirDadosMsg signs the request and stores its Id; the answer step then
 * depends on both, using the signed text for the combined document and the Id's digits for the
 * file name.
 */
#include "nfe/services/webservices/TNFeInutilizacao.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/component/XmlFileText.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/messages/TRetInutNFe.h"
#include "nfe/services/messages/TinutNFe.h"
#include "platform/files/DataFolder.h"

namespace qv::nfe {

TNFeInutilizacao::TNFeInutilizacao(TQvNFe& component) : TNFeWebService(component) {
    TNFeInutilizacao::Reset();
}

void TNFeInutilizacao::SetJustificativa(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        RaiseFailure(QStringLiteral("Informar uma Justificativa para Inutilização de numeração da "
                                    "Nota Fiscal Eletronica"));
    // The length is counted after trimming, so blanks around the text do not help to reach 15.
    if (trimmed.size() < 15)
        RaiseFailure(QStringLiteral("A Justificativa para Inutilização de numeração da Nota "
                                    "Fiscal Eletronica deve ter no minimo 15 caracteres"));
    justificativa_ = trimmed;
}

// Ano, CNPJ, Modelo, Serie, the number range and the justification are not cleared, so the
// request's data can be set before or after a Reset.
void TNFeInutilizacao::Reset() {
    TNFeWebService::Reset();
    ServiceStatus = stInutilizacao;
    Layout = TLayoutNFe::layNfeInutilizacao;
    RequestFileTag = QStringLiteral("ped-inu");
    ResponseFileTag = QStringLiteral("inu");
    verAplic.clear();
    xMotivo.clear();
    versao.clear();
    nProt.clear();
    XmlProcInutNFe.clear();
    cStat = 0;
    dhRecbto = QDateTime();
    tpAmb = NFeSettings.WebServices().Ambiente;
    cUF = NFeSettings.WebServices().UFCodigo();
}

void TNFeInutilizacao::DefinirURL() {
    VersaoDados.clear();
    URL.clear();
    bool ok = false;
    const TqvModeloDF model = TextToModel(ok, QString::number(Modelo));
    // A number that is not a known model stops the call here, before any address is looked up.
    if (!ok)
        throw EQvNFeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    LookupService(ModelToPrefix(model), NFeSettings.WebServices().UF(),
                  NFeSettings.WebServices().Ambiente,
                  VersaoDFToNumber(NFeSettings.Geral().VersaoDF));
}

void TNFeInutilizacao::DefinirServicoEAction() {
    const TGeralConfNFe& general = NFeSettings.Geral();
    if (general.VersaoDF == TqvVersaoDF::ve400) {
        DefaultServiceAndAction(QStringLiteral("NFeInutilizacao4"),
                                QStringLiteral("nfeInutilizacaoNF"));
    } else if (NFeSettings.WebServices().UFCodigo() == 29 && Modelo == 55 &&
               general.VersaoDF == TqvVersaoDF::ve310 &&
               general.FormaEmissao == TqvTipoEmissao::teNormal) {
        // In this one combination a Servico that is already filled is kept, and the default name
        // is used only when it is empty.
        if (Servico.isEmpty())
            Servico = ServicePrefix() + QStringLiteral("NfeInutilizacao");
        // The action here is the service name plus a method, while the branch below uses the
        // service name alone.
        SoapAction = Servico + QStringLiteral("/NfeInutilizacao");
    } else {
        Servico = ServicePrefix() + QStringLiteral("NfeInutilizacao2");
        SoapAction = Servico;
    }
}

void TNFeInutilizacao::DefinirDadosMsg() {
    TinutNFe request;
    ApplyWriterOptions(request.Gerador.Opcoes);
    request.tpAmb = NFeSettings.WebServices().Ambiente;
    request.cUF = NFeSettings.WebServices().UFCodigo();
    request.ano = Ano;
    request.CNPJ = CNPJ;
    request.mod = Modelo;
    request.serie = Serie;
    request.nNFIni = NumeroInicial;
    request.nNFFin = NumeroFinal;
    request.xJust = justificativa_;
    request.Versao = VersaoDados;
    request.WriteXml();
    // The signed text ends up in DadosMsg, which TratarResposta later embeds in the combined
    // document.
    SignDadosMsg(request.Gerador.ArquivoFormatoXML, QStringLiteral("inutNFe"),
                 QStringLiteral("infInut"),
                 QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    // Read after WriteXml, because the request is created here without an Id. FilePrefix has only
    // this value to work from.
    Id = request.Id;
}

void TNFeInutilizacao::PrepareIntegrator() {
    PrepareIntegratorFor(QStringLiteral("NfeInutilizacao2Soap12"));
}

QString TNFeInutilizacao::FilePrefix() {
    return OnlyDigits(Id).trimmed();
}

bool TNFeInutilizacao::TratarResposta() {
    ReadAnswer({QStringLiteral("nfeInutilizacaoNF2Result"),
                QStringLiteral("nfeInutilizacaoNFResult"), QStringLiteral("nfeResultMsg")});
    TRetInutNFe answer;
    answer.Leitor.Arquivo = AnswerXml;
    ReadWhole(answer);
    versao = answer.versao;
    tpAmb = answer.tpAmb;
    verAplic = answer.verAplic;
    cStat = answer.cStat;
    xMotivo = answer.xMotivo;
    cUF = answer.cUF;
    dhRecbto = answer.dhRecbto;
    nProt = answer.nProt;
    Msg = xMotivo;

    // Both statuses produce the combined document, but only 102 makes the method return true. With
    // 563 the caller therefore gets false and still finds XmlProcInutNFe and NomeArquivo filled.
    if (cStat == 102 || cStat == 563) {
        // One declaration is put at the front and those of the two inner texts are removed, since
        // XML allows it only at the start of a document.
        XmlProcInutNFe = kUtf8Declaration + QStringLiteral("<ProcInutNFe versao=\"") + VersaoDados +
                         QStringLiteral("\" xmlns=\"") + NFe().DocumentNamespace() +
                         QStringLiteral("\">") + WithoutDeclaration(DadosMsg) +
                         WithoutDeclaration(AnswerXml) + QStringLiteral("</ProcInutNFe>");
        // The CNPJ takes part in the folder only when files are kept apart by CNPJ; otherwise an
        // empty text is passed.
        const QString folder = qv::WithTrailingSlash(NFeSettings.Arquivos().VoidingFolder(
            NFeSettings.Arquivos().SepararPorCNPJ ? CNPJ : QString(), QString()));
        // The name is set even when saving is switched off, so a filled NomeArquivo does not prove
        // that the file exists.
        NomeArquivo = folder + FilePrefix() + QStringLiteral("-procInutNFe.xml");
        if (NFeSettings.Arquivos().Salvar)
            NFe().SaveXmlFile(NomeArquivo, XmlProcInutNFe);
    }
    return cStat == 102;
}

QString TNFeInutilizacao::ResultText() {
    // All values go into a single arg call, which replaces the markers in one pass. Chained calls
    // would also replace a "%1" that happened to stand inside xMotivo.
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2 \r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4 \r\nStatus Descrição: %5 \r\nUF: %6 \r\n"
                          "Recebimento: %7 \r\n")
        .arg(versao, TpAmbToText(tpAmb), verAplic, QString::number(cStat), xMotivo, UFCodeToUF(cUF),
             DateTimeText(dhRecbto));
}

} // namespace qv::nfe
