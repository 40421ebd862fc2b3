/*
 * Asks whether the authority's service is running and keeps the reply in the fields. The reply
 * also affects later work: on request its average time becomes the delay that the receipt polling
 * waits before its first query. The receipt time is corrected by an hour under certain conditions
 * when the shared virtual authority answered, which is recognised by comparing hosts.
 */
#include "nfe/services/webservices/TNFeStatusServico.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/messages/TConsStatServ.h"
#include "nfe/services/messages/TRetConsStatServ.h"
#include "platform/locale/Clock.h"

#include <QUrl>

namespace qv::nfe {

TNFeStatusServico::TNFeStatusServico(TQvNFe& component) : TNFeWebService(component) {
    TNFeStatusServico::Reset();
}

void TNFeStatusServico::Reset() {
    TNFeWebService::Reset();
    ServiceStatus = stStatusServico;
    Layout = TLayoutNFe::layNfeStatusServico;
    RequestFileTag = QStringLiteral("ped-sta");
    ResponseFileTag = QStringLiteral("sta");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xObs.clear();
    cStat = 0;
    dhRecbto = QDateTime();
    tMed = 0;
    dhRetorno = QDateTime();
    tpAmb = NFeSettings.WebServices().Ambiente;
    cUF = NFeSettings.WebServices().UFCodigo();
}

// Only the 4.00 branch respects a service and action found by the address lookup, since
// DefaultServiceAndAction fills in just the empty ones. The other two branches overwrite both.
// State code 29 under 3.10 in normal emission has names of its own, and its action differs from
// the service; elsewhere below 4.00 the two are equal.
void TNFeStatusServico::DefinirServicoEAction() {
    const TGeralConfNFe& general = NFeSettings.Geral();
    if (general.VersaoDF == TqvVersaoDF::ve400) {
        DefaultServiceAndAction(QStringLiteral("NFeStatusServico4"),
                                QStringLiteral("nfeStatusServicoNF"));
    } else if (NFeSettings.WebServices().UFCodigo() == 29 &&
               general.ModeloDF() == TqvModeloDF::moNFe && general.VersaoDF == TqvVersaoDF::ve310 &&
               general.FormaEmissao == TqvTipoEmissao::teNormal) {
        Servico = ServicePrefix() + QStringLiteral("NfeStatusServico");
        SoapAction = Servico + QStringLiteral("/NfeStatusServicoNF");
    } else {
        Servico = ServicePrefix() + QStringLiteral("NfeStatusServico2");
        SoapAction = Servico;
    }
}

void TNFeStatusServico::DefinirDadosMsg() {
    TConsStatServ request(VersaoDados,
                          QStringLiteral("xmlns=\"") + NFe().DocumentNamespace() + QLatin1Char('"'),
                          QString(), true);
    request.tpAmb = NFeSettings.WebServices().Ambiente;
    request.cUF = NFeSettings.WebServices().UFCodigo();
    ApplyWriterOptions(request.Gerador.Opcoes);
    request.WriteXml();
    DadosMsg = request.Gerador.ArquivoFormatoXML;
}

void TNFeStatusServico::PrepareIntegrator() {
    PrepareIntegratorFor(QStringLiteral("NfeStatusServico2Soap12"));
}

// A failed lookup gives an empty host, which merely turns off the time correction in
// TratarResposta; a status query should not fail because of it. Only the address is used, the
// other two results are dropped.
QString TNFeStatusServico::SvrsHost() {
    double version = VersaoDFToNumber(NFeSettings.Geral().VersaoDF);
    QString address, wsdl, action;
    try {
        NFe().LookupService(QStringLiteral("NFe"), QStringLiteral("SVRS"),
                            NFeSettings.WebServices().Ambiente, QStringLiteral("NfeStatusServico"),
                            version, address, wsdl, action);
    } catch (const std::exception&) {
        return QString();
    }
    return QUrl(address).host();
}

bool TNFeStatusServico::TratarResposta() {
    ReadAnswer({QStringLiteral("nfeStatusServicoNF2Result"),
                QStringLiteral("NfeStatusServicoNFResult"), QStringLiteral("nfeResultMsg")});
    TRetConsStatServ answer;
    answer.Leitor.Arquivo = AnswerXml;
    ReadWhole(answer);
    versao = answer.versao;
    tpAmb = answer.tpAmb;
    verAplic = answer.verAplic;
    cStat = answer.cStat;
    xMotivo = answer.xMotivo;
    cUF = answer.cUF;

    // The time is taken as it came and replaced only if all the conditions below hold.
    dhRecbto = answer.dhRecbto;
    const QString svrs = SvrsHost();
    if (!svrs.isEmpty() && QUrl(URL).host().compare(svrs, Qt::CaseInsensitive) == 0 &&
        answer.dhRecbto.isValid()) {
        // Whole minutes, rounded down: a gap of 50 minutes 59 seconds still counts as 50 and
        // changes nothing. With the clock at 10:00 and an answer of 11:00 the gap is 60, so
        // outside summer time the result is 10:00. The margin below a full hour leaves room for
        // clocks that disagree slightly.
        const qint64 minutes = qAbs(qv::Clock::now().secsTo(answer.dhRecbto)) / 60;
        if (minutes > 50 && !IsSummerTime(CUFToUF(answer.cUF), answer.dhRecbto))
            dhRecbto = answer.dhRecbto.addSecs(-3600);
    }
    tMed = answer.tMed;
    dhRetorno = answer.dhRetorno;
    xObs = answer.xObs;
    Msg = xMotivo + QStringLiteral("\r\n") + xObs;
    // tMed is in seconds and the setting in milliseconds, so 2 becomes 2000; a negative value is
    // taken as 0 before the conversion to unsigned. This writes to the shared settings, where
    // TNFeRetRecepcao reads its first wait.
    if (NFeSettings.WebServices().AjustaAguardaConsultaRet)
        NFeSettings.WebServices().AguardarConsultaRet = quint32(qMax(0, tMed) * 1000);
    // Any status other than 107 is a failure, even though the answer was read and the fields are
    // filled.
    return cStat == 107;
}

QString TNFeStatusServico::ResultText() {
    return QStringLiteral("Versão Layout: %1 \r\nAmbiente: %2\r\nVersão Aplicativo: %3 \r\n"
                          "Status Código: %4\r\nStatus Descrição: %5\r\nUF: %6\r\n"
                          "Recebimento: %7\r\nTempo Médio: %8\r\nRetorno: %9\r\n")
               .arg(versao, TpAmbToText(tpAmb), verAplic, QString::number(cStat), xMotivo,
                    UFCodeToUF(cUF), DateTimeText(dhRecbto), QString::number(tMed),
                    DateTimeText(dhRetorno)) +
           QStringLiteral("Observação: ") + xObs + QStringLiteral("\r\n");
}

// The exception is ignored on purpose of the signature alone: whatever went wrong, the user gets
// the same text, so the cause has to be looked for elsewhere.
QString TNFeStatusServico::FailureText(const std::exception&) {
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente "
                          "novamente.");
}

} // namespace qv::nfe
