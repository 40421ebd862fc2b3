/*
 * Asks a state's registry about a taxpayer and copies the parsed answer into the object's own
 * fields. DefinirURL settles which state is asked, and the SOAP header and the message read that
 * same state afterwards, so the address lookup has to run before they are built. Mato Grosso under
 * layout 4.00 departs from the rest in two places: the SOAP body tag, swapped in Prepare and put
 * back in Finish, and an extra wrapper around the message.
 */
#include "nfe/services/webservices/TNFeConsultaCadastro.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/StateCodes.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/messages/TConsCad.h"

namespace qv::nfe {

TNFeConsultaCadastro::TNFeConsultaCadastro(TQvNFe& component) : TNFeWebService(component) {
    TNFeConsultaCadastro::Reset();
}

// Clears the answer side only. UF, IE, CNPJ and CPF keep their values, so search terms set before
// a Reset still apply after it.
void TNFeConsultaCadastro::Reset() {
    TNFeWebService::Reset();
    ServiceStatus = stCadastro;
    Layout = TLayoutNFe::layNfeConsultaCadastro;
    RequestFileTag = QStringLiteral("ped-cad");
    ResponseFileTag = QStringLiteral("cad");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    cStat = 0;
    dhCons = QDateTime();
    cUF = NFeSettings.WebServices().UFCodigo();
    TaxpayerAnswer = std::make_unique<TRetConsCad>();
}

bool TNFeConsultaCadastro::MatoGrosso400() const {
    return Layout400() && UF.toUpper() == QLatin1String("MT");
}

// The base step runs first, so the tag saved here is the one Finish has to restore. Calling Finish
// without this step would put back an outdated or empty tag.
void TNFeConsultaCadastro::Prepare() {
    TNFeWebService::Prepare();
    SavedBodyTag = BodyTag;
    if (MatoGrosso400())
        BodyTag = QStringLiteral("consultaCadastro");
}

void TNFeConsultaCadastro::Finish() {
    TNFeWebService::Finish();
    BodyTag = SavedBodyTag;
}

void TNFeConsultaCadastro::DefinirURL() {
    VersaoDados.clear();
    URL.clear();
    // The fallback is stored in UF itself, because UFHeaderText, DefinirDadosMsg and MatoGrosso400
    // read it later.
    if (UF.isEmpty())
        UF = NFeSettings.WebServices().UF();
    LookupService(NFe().ModelLiteral(), UF, NFeSettings.WebServices().Ambiente,
                  VersaoDFToNumber(NFeSettings.Geral().VersaoDF));
}

void TNFeConsultaCadastro::DefinirServicoEAction() {
    if (Layout400()) {
        DefaultServiceAndAction(QStringLiteral("CadConsultaCadastro4"),
                                QStringLiteral("consultaCadastro"));
    } else {
        Servico = ServicePrefix() + QStringLiteral("CadConsultaCadastro2");
        SoapAction = Servico;
    }
}

QString TNFeConsultaCadastro::UFHeaderText() {
    // The code is that of the state being asked, which may differ from the configured one.
    return QStringLiteral("<cUF>") + QString::number(UFToUFCode(UF)) + QStringLiteral("</cUF>");
}

void TNFeConsultaCadastro::PrepareIntegrator() {
    PrepareIntegratorFor(QStringLiteral("CadConsultaCadastro2Soap12"));
}

void TNFeConsultaCadastro::DefinirDadosMsg() {
    TConsCad request;
    request.UF = UF;
    request.IE = IE;
    request.CNPJ = CNPJ;
    request.CPF = CPF;
    // The message states 2.00 whichever VersaoDF is configured.
    request.Versao = QStringLiteral("2.00");
    ApplyWriterOptions(request.Gerador.Opcoes);
    request.WriteXml();
    DadosMsg = request.Gerador.ArquivoFormatoXML;
    if (MatoGrosso400())
        DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

bool TNFeConsultaCadastro::TratarResposta() {
    ReadAnswer({QStringLiteral("consultaCadastro2Result"), QStringLiteral("nfeResultMsg"),
                QStringLiteral("consultaCadastro4Result")});
    TaxpayerAnswer->Leitor.Arquivo = AnswerXml;
    ReadWhole(*TaxpayerAnswer);
    versao = TaxpayerAnswer->versao;
    verAplic = TaxpayerAnswer->verAplic;
    cStat = TaxpayerAnswer->cStat;
    xMotivo = TaxpayerAnswer->xMotivo;
    dhCons = TaxpayerAnswer->dhCons;
    cUF = TaxpayerAnswer->cUF;
    Msg = xMotivo;
    // The fields above are filled for other statuses too, so the reason stays readable when the
    // result is false.
    return cStat == 111 || cStat == 112;
}

QString TNFeConsultaCadastro::ResultText() {
    return QStringLiteral("Versão Layout: %1 \r\nVersão Aplicativo: %2 \r\nStatus Código: %3 \r\n"
                          "Status Descrição: %4 \r\nUF: %5 \r\nConsulta: %6 \r\n")
        .arg(versao, verAplic, QString::number(cStat), xMotivo, UFCodeToUF(cUF),
             DateTimeText(dhCons, false));
}

} // namespace qv::nfe
