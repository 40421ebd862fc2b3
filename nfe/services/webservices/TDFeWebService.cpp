/*
 * Drives one SOAP exchange as a fixed sequence that subclasses fill in. Execute resets state and
 * obtains the URL, service and action, then RunExchange builds DadosMsg, wraps it in Envelope,
 * saves it, transmits it and has TratarResposta turn the response into a result. Transmission goes
 * through the component's hook, the integrator or the SSL façade, in that order of preference. The
 * steps hand data on through members, so their order matters. RaiseFailure reports an error
 * through the component and throws HandledFailure, which Execute turns into false.
 */
#include "nfe/services/webservices/TDFeWebService.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/model/SignatureRoutines.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/TQvDFe.h"
#include "nfe/services/component/TQvIntegrador.h"
#include "nfe/services/component/XmlFileText.h"
#include "nfe/services/config/TConfiguracoes.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"

#include <QByteArray>

namespace qv::nfe {

namespace {

// Our own errors carry their text as a QString; what() of others is read as UTF-8.
QString ExceptionText(const std::exception& e) {
    if (const auto* ours = dynamic_cast<const qv::AppError*>(&e))
        return ours->message();
    return QString::fromUtf8(e.what());
}

// Tests form only: a length divisible by 4, ASCII letters, digits, "+" and "/", and at most two
// "=" at the end. "QUI=" passes with one padding sign; "Q===" fails, as its third "=" from the end
// is checked as data.
bool IsBase64Text(const QString& text) {
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    qsizetype end = text.size();
    int padding = 0;
    while (end > 0 && text.at(end - 1) == QLatin1Char('=') && padding < 2) {
        --end;
        ++padding;
    }
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text.at(i);
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('+') &&
            c != QLatin1Char('/'))
            return false;
    }
    return true;
}

} // namespace

TDFeWebService::TDFeWebService(TQvDFe* component) : Component(component) {
    if (component)
        Configuracoes = &component->Configuracoes();
    SoapPrefix = QStringLiteral("soap12");
    HeaderTag = QStringLiteral("nfeCabecMsg");
    BodyTag = QStringLiteral("nfeDadosMsg");
    SoapNamespaces = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"");
    // The subclass's Reset runs from its own constructor.
}

TDFeWebService::~TDFeWebService() = default;

bool TDFeWebService::HasIntegrator() const {
    return Component && Component->Integrador();
}

void TDFeWebService::Reset() {
    // Starts true and can only fall to false during Transmit, so a failure before sending still
    // reports that nothing went out.
    RequestNeverLeft = true;
    DadosMsg.clear();
    RawResponse.clear();
    AnswerXml.clear();
    Msg.clear();
    if (HasIntegrator())
        Component->Integrador()->Clear();
}

void TDFeWebService::LogLine(const QString& text, bool show) {
    // WriteLog gets the text even when show is false or the text is empty; show governs only the
    // dialog used when the log did not take it.
    const bool handled = Component && Component->WriteLog(text);
    if (!text.isEmpty() && !handled && show && Configuracoes &&
        Configuracoes->WebServices().Visualizar)
        qv::dialogs::message(text, QString(), qv::DialogIcon::Information);
}

// Does not return: without a component the text and cause go out as EQvDFeException; with one,
// RaiseError reports them and HandledFailure then unwinds the exchange without a second report.
void TDFeWebService::RaiseFailure(const QString& text, const std::exception* cause) {
    if (!Component) {
        QString message = text;
        if (cause)
            message += (message.isEmpty() ? QString() : kLineBreak) + ExceptionText(*cause);
        throw EQvDFeException(message);
    }
    Component->RaiseError(text, cause);
    throw HandledFailure{};
}

bool TDFeWebService::Execute() {
    LogLine(QStringLiteral("Inicio ") + ClassName(), false);
    try {
        // A failure here skips Finish, since the guard that calls it belongs to RunExchange.
        Prepare();
        return RunExchange();
    } catch (const HandledFailure&) {
        return false;
    }
}

bool TDFeWebService::RunExchange() {
    // Calls Finish on every way out, exceptions included. It runs in a destructor, so an exception
    // escaping Finish would terminate the program.
    struct FinishGuard {
        TDFeWebService& service;
        ~FinishGuard() { service.Finish(); }
    } finishing{*this};

    DefinirDadosMsg();
    if (HasIntegrator())
        PrepareIntegrator();
    BuildEnvelope();
    SaveRequest();

    bool result = false;
    try {
        Transmit();
        try {
            result = TratarResposta();
        } catch (...) {
            // The log line and the answer's files are kept even when the answer cannot be
            // processed; ResultText must therefore work on a half-read answer.
            LogLine(ResultText(), true);
            SaveResponse();
            throw;
        }
        LogLine(ResultText(), true);
        SaveResponse();
    } catch (const HandledFailure&) {
        // Already reported by RaiseFailure; wrapping it again would report it twice.
        throw;
    } catch (const std::exception& e) {
        RaiseFailure(FailureText(e), &e);
    }
    return result;
}

void TDFeWebService::Prepare() {
    // Reset comes first because subclasses set their service identity there, as
    // TAdministrarCSCNFCe does with ServiceStatus and Layout.
    Reset();
    DefinirURL();
    if (URL.isEmpty())
        RaiseFailure(QStringLiteral("URL não definida para: ") + ClassName());
    DefinirServicoEAction();
    if (Servico.isEmpty())
        RaiseFailure(QStringLiteral("Servico não definido para: ") + ClassName());
    if (SoapAction.isEmpty())
        RaiseFailure(QStringLiteral("SoapAction não definido para: ") + ClassName());
    // "*" lets a service without an action pass the check above; it is sent as an empty
    // SoapAction.
    if (SoapAction == QLatin1String("*"))
        SoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction() {
    Servico.clear();
    SoapAction.clear();
    RaiseFailure(QStringLiteral("DefinirServicoEAction não implementado para: ") + ClassName());
}

void TDFeWebService::DefinirURL() {
    RaiseFailure(QStringLiteral("DefinirURL não implementado para: ") + ClassName());
}

void TDFeWebService::DefinirDadosMsg() {
    DadosMsg.clear();
    RaiseFailure(QStringLiteral("DefinirDadosMsg não implementado para: ") + ClassName());
}

void TDFeWebService::PrepareIntegrator() {
    if (!HasIntegrator())
        return;
    TQvIntegrador& integrador = *Component->Integrador();
    integrador.Clear();
    integrador.SetParameter(QStringLiteral("versaoDados"), VersaoDados);
    integrador.SetParameter(QStringLiteral("cUF"),
                            QString::number(Configuracoes->WebServices().UFCodigo()));
}

void TDFeWebService::BuildEnvelope() {
    // DadosMsg and the header go in unescaped, so they must be well-formed XML fragments without a
    // declaration of their own. Servico is the namespace of both wrapper elements.
    QString text = QLatin1Char('<') + SoapPrefix + QStringLiteral(":Envelope ") + SoapNamespaces +
                   QLatin1Char('>');
    // An empty HeaderTag drops the header and skips BuildHeader, whose default ends in the raising
    // GerarVersaoDadosSoap.
    if (!HeaderTag.isEmpty()) {
        text += QLatin1Char('<') + SoapPrefix + QStringLiteral(":Header>") + QLatin1Char('<') +
                HeaderTag + QStringLiteral(" xmlns=\"") + Servico + QStringLiteral("\">") +
                BuildHeader() + QStringLiteral("</") + HeaderTag + QLatin1Char('>') +
                QStringLiteral("</") + SoapPrefix + QStringLiteral(":Header>");
    }
    text += QLatin1Char('<') + SoapPrefix + QStringLiteral(":Body>") + QLatin1Char('<') + BodyTag +
            QStringLiteral(" xmlns=\"") + Servico + QStringLiteral("\">") + DadosMsg +
            QStringLiteral("</") + BodyTag + QLatin1Char('>') + QStringLiteral("</") + SoapPrefix +
            QStringLiteral(":Body>");
    text += QStringLiteral("</") + SoapPrefix + QStringLiteral(":Envelope>");
    Envelope = text;
}

void TDFeWebService::SaveTrace(const QString& name, const QString& content) {
    if (Component)
        Component->SaveXmlFile(name, content);
}

void TDFeWebService::SaveRequest() {
    if (RequestFileTag.isEmpty() || !Configuracoes)
        return;
    // Taken once so that both files share a stamp: with tag "ped-csc" they end in "-ped-csc.xml"
    // for the bare message and "-ped-csc-soap.xml" for the envelope.
    const QString prefix = FilePrefix();
    if (Configuracoes->Geral().Salvar)
        SaveTrace(prefix + QLatin1Char('-') + RequestFileTag + QStringLiteral(".xml"), DadosMsg);
    if (Configuracoes->WebServices().Salvar)
        SaveTrace(prefix + QLatin1Char('-') + RequestFileTag + QStringLiteral("-soap.xml"),
                  Envelope);
}

void TDFeWebService::SaveResponse() {
    if (ResponseFileTag.isEmpty() || !Configuracoes)
        return;
    const QString prefix = FilePrefix();
    if (Configuracoes->Geral().Salvar)
        SaveTrace(prefix + QLatin1Char('-') + ResponseFileTag + QStringLiteral(".xml"), AnswerXml);
    if (Configuracoes->WebServices().Salvar)
        SaveTrace(prefix + QLatin1Char('-') + ResponseFileTag + QStringLiteral("-soap.xml"),
                  RawResponse);
}

void TDFeWebService::Transmit() {
    AnswerXml.clear();
    RawResponse.clear();

    if (Configuracoes && Component) {
        const TCertificadosConf& certificates = Configuracoes->Certificados();
        // Any one of the three certificate sources counts as configured; without one the expiry is
        // not asked for.
        const bool configured = !certificates.NumeroSerie().isEmpty() ||
                                !certificates.DadosPFX().isEmpty() ||
                                !certificates.ArquivoPFX().isEmpty();
        if (configured && certificates.VerificarValidade) {
            const QDateTime expiry = Component->SSL().CertificateExpiry();
            if (qv::Clock::now() > expiry)
                throw EQvDFeException(
                    QStringLiteral("Data de Validade do Certificado já expirou: ") +
                    expiry.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
        }
    }

    // Texts are Unicode here and encoded to UTF-8 once, when sent; a
    // request only needs its declaration.
    if ((MimeType.isEmpty() || MimeType.contains(QLatin1String("xml"), Qt::CaseInsensitive)) &&
        !HasSignature(Envelope) && !DeclaresUtf8(Envelope))
        Envelope = kUtf8Declaration + Envelope;

    bool retry = false;
    // Each round starts with empty results, so nothing of a failed attempt is taken for the
    // answer. The loop has no limit of its own: it ends when OnTransmitError stops setting retry.
    do {
        retry = false;
        bool handled = false;
        AnswerXml.clear();
        RawResponse.clear();
        int httpCode = 0;
        int internalCode = 0;
        try {
            if (Component && Component->OnTransmit) {
                // Cleared before the call, because from here on the hook may have sent the
                // request, even if it throws.
                RequestNeverLeft = false;
                Component->OnTransmit(Envelope, URL, SoapAction, MimeType, RawResponse, httpCode,
                                      internalCode);
                if (internalCode != 0)
                    throw EQvDFeException(QStringLiteral("Erro ao Transmitir"));
            } else if (HasIntegrator()) {
                RequestNeverLeft = false;
                TransmitByIntegrator();
            } else {
                TDFeSSL& ssl = Component->SSL();
                try {
                    RawResponse =
                        ssl.Send(Envelope, URL, SoapAction, MimeType, AuthorizationHeader);
                } catch (...) {
                    // The codes are copied before rethrowing so that OnTransmitError receives
                    // them.
                    httpCode = ssl.HttpResultCode();
                    internalCode = ssl.InternalErrorCode();
                    // One attempt that may have gone is enough: a retry
                    // that never left does not take it back.
                    RequestNeverLeft = RequestNeverLeft && ssl.RequestNeverLeft();
                    throw;
                }
                RequestNeverLeft = false;
                httpCode = ssl.HttpResultCode();
                internalCode = ssl.InternalErrorCode();
            }
        } catch (const std::exception&) {
            // The hook decides: retry sends again, handled alone ends Transmit normally and
            // TratarResposta then works on whatever RawResponse holds, and neither lets the
            // exception go on. Without a hook the first failure is final.
            if (Component && Component->OnTransmitError)
                Component->OnTransmitError(httpCode, internalCode, URL, Envelope, SoapAction, retry,
                                           handled);
            if (!retry && !handled)
                throw;
        }
    } while (retry);
}

void TDFeWebService::TransmitByIntegrator() {
    TQvIntegrador& integrador = *Component->Integrador();
    integrador.SetParameter(QStringLiteral("dados"),
                            QString::fromLatin1(Envelope.toUtf8().toBase64()));
    integrador.SendCommand(true);
    const QStringList parts = integrador.Respostas;
    // Six parts have no answer at index 6: as invalid as fewer than two.
    if (parts.size() < 2 || parts.size() == 6)
        throw EQvDFeException(QStringLiteral("Resposta do Integrador inválida"));
    // Three to five parts carry the error text at index 2; two parts have it at index 1, the last.
    if (parts.size() <= 5)
        throw EQvDFeException(parts.at(2 < parts.size() ? 2 : parts.size() - 1));
    // Seven parts or more: the answer is Base64 of UTF-8 or plain text, told apart by form.
    const QString answer = parts.at(6);
    RawResponse = IsBase64Text(answer)
                      ? QString::fromUtf8(QByteArray::fromBase64(answer.toLatin1()))
                      : answer;
}

bool TDFeWebService::TratarResposta() {
    RaiseFailure(QStringLiteral("TratarResposta não implementado para: ") + ClassName());
    return false;
}

// For use once AnswerXml should have been filled: an empty one raises, quoting RawResponse, when
// there is one, so the user sees what came back.
void TDFeWebService::RequireAnswer() {
    if (!AnswerXml.isEmpty())
        return;
    QString text = QStringLiteral("Erro ao obter resposta do webservice.");
    if (!RawResponse.isEmpty())
        text += kLineBreak + RawResponse;
    throw EQvDFeException(text);
}

QString TDFeWebService::ServicePrefix() const {
    // Ends in a slash so that subclasses append the bare service name.
    return (Component ? Component->DocumentNamespace() : QString()) + QStringLiteral("/wsdl/");
}

void TDFeWebService::SignDadosMsg(const QString& text, const QString& documentElement,
                                  const QString& signedElement, const QString& failureText) {
    try {
        DadosMsg = Component->SSL().SignXml(text, documentElement, signedElement);
    } catch (const std::exception& e) {
        QString message = failureText;
        if (!message.isEmpty())
            message += kLineBreak;
        message += ExceptionText(e);
        // The cause is already folded into the text, so it is not passed separately.
        RaiseFailure(message);
    }
}

QString TDFeWebService::BuildHeader() {
    return UFHeaderText() + GerarVersaoDadosSoap();
}

QString TDFeWebService::GerarVersaoDadosSoap() {
    RaiseFailure(QStringLiteral("GerarVersaoDadosSoap não implementado para: ") + ClassName());
    return QString();
}

QString TDFeWebService::UFHeaderText() {
    return QStringLiteral("<cUF>") +
           QString::number(Configuracoes ? Configuracoes->WebServices().UFCodigo() : 0) +
           QStringLiteral("</cUF>");
}

QString TDFeWebService::FilePrefix() {
    // The exchange's files are stamped on the shop's clock, as its notes are.
    const QString uf = Configuracoes ? Configuracoes->WebServices().UF() : QString();
    // Taken anew at each call, so the request and response files of one exchange may differ in it.
    return ShopNow(uf).toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace qv::nfe
