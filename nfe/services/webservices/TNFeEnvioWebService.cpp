/*
 * Passes a ready-made message through the common sending steps unchanged and keeps the inner XML
 * of the SOAP body as its answer. DefinirDadosMsg must run before GerarVersaoDadosSoap, because
 * the version in the header is read from the message itself.
 */
#include "nfe/services/webservices/TNFeEnvioWebService.h"

#include "nfe/model/TLeitor.h"
#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {

TNFeEnvioWebService::TNFeEnvioWebService(TQvNFe& component) : TNFeWebService(component) {
    TNFeEnvioWebService::Reset();
}

// RequestXml and TargetUrl are not cleared here.
void TNFeEnvioWebService::Reset() {
    TNFeWebService::Reset();
    ServiceStatus = stEnvioWebService;
    versao.clear();
}

void TNFeEnvioWebService::DefinirDadosMsg() {
    TLeitor reader;
    reader.Arquivo = RequestXml;
    // The whole message is set as the current group, so the attribute is looked for in it
    // directly.
    reader.Grupo = RequestXml;
    versao = reader.ReadAttribute(QStringLiteral("versao"));
    DadosMsg = RequestXml;
}

QString TNFeEnvioWebService::GerarVersaoDadosSoap() {
    return QStringLiteral("<versaoDados>") + versao + QStringLiteral("</versaoDados>");
}

bool TNFeEnvioWebService::TratarResposta() {
    // The body of the answer, blanks kept.
    static const QString name = QStringLiteral("Body");
    // Finds the body under whatever prefix the server uses: in <soap:Body>x</soap:Body> the prefix
    // is "soap" and the answer becomes "x". A Body without a prefix is not found and leaves
    // AnswerXml empty.
    const qsizetype start = RawResponse.indexOf(QStringLiteral(":Body"), 0, Qt::CaseInsensitive);
    AnswerXml.clear();
    if (start >= 0) {
        const qsizetype open = RawResponse.indexOf(QLatin1Char('>'), start);
        const qsizetype lt = RawResponse.lastIndexOf(QLatin1Char('<'), start);
        const QString prefix = RawResponse.mid(lt + 1, start - lt - 1);
        const qsizetype end = RawResponse.indexOf(
            QStringLiteral("</") + prefix + QLatin1Char(':') + name, open, Qt::CaseInsensitive);
        if (open >= 0 && end > open)
            AnswerXml = RawResponse.mid(open + 1, end - open - 1);
    }
    RequireAnswer();
    if (!IsWholeXml(AnswerXml))
        RaiseUnreadable();
    return true;
}

QString TNFeEnvioWebService::ServiceTitle() const {
    return Servico;
}

QString TNFeEnvioWebService::FailureText(const std::exception&) {
    return QStringLiteral("WebService: ") + Servico +
           QStringLiteral("\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace qv::nfe
