#pragma once

#include <QString>

#include <exception>

namespace qv::nfe {

class TConfiguracoes;
class TQvDFe;

// One kind of exchange with a tax authority's SOAP 1.2 service. Execute runs
// the exchange as a template: address and operation, request message, SOAP
// envelope, saved request, certificate check, transmission (OnTransmit, the
// fiscal integrator or the security façade, with the caller's retry
// decision), the answer cut out of the response, read, logged and saved.
// The concrete services fill the hooks.
class TDFeWebService {
public:
    explicit TDFeWebService(TQvDFe* component);
    virtual ~TDFeWebService();
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    QString SoapPrefix;
    QString SoapNamespaces;
    QString HeaderTag; // empty: the envelope has no header
    QString BodyTag;
    QString DadosMsg;
    QString Envelope;
    QString RawResponse;
    QString AnswerXml;
    QString Msg;
    QString URL;
    QString VersaoDados; // "4.00"
    TConfiguracoes* Configuracoes = nullptr;
    TQvDFe* Component = nullptr;
    QString RequestFileTag;
    QString ResponseFileTag;
    QString Servico;    // namespace of the operation element
    QString SoapAction; // "*" stands for an empty action
    QString MimeType;
    QString AuthorizationHeader;
    // Nothing of this exchange's request has left the program: the run
    // failed before sending, or every send of it provably never left (see
    // TDFeSSL::RequestNeverLeft). False once any byte may have reached the
    // server, or when the request went by another route (OnTransmit, the
    // fiscal integrator). Set by Reset, kept after a failure.
    bool RequestNeverLeft = true;

    // Runs one exchange; true when the answer says the service succeeded.
    // A failure raises EQvDFeException, unless the component's log handler
    // marks it handled: then the run stops there and returns false.
    virtual bool Execute();
    virtual void Reset();
    bool HasIntegrator() const;

    // The run stops after a failure the log handler marked handled.
    struct HandledFailure {};

protected:
    virtual void LogLine(const QString& text, bool show);
    // Raises EQvDFeException with the text (and the cause's message on a
    // second line) through the component; throws HandledFailure when the
    // log handler marked it handled. Never returns.
    [[noreturn]] virtual void RaiseFailure(const QString& text,
                                           const std::exception* cause = nullptr);
    virtual void Prepare();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void PrepareIntegrator();
    virtual void BuildEnvelope();
    virtual void SaveRequest();
    virtual void Transmit();
    virtual bool TratarResposta();
    virtual void SaveResponse();
    virtual void Finish() {}
    // "Erro ao obter resposta do webservice." when AnswerXml is empty.
    virtual void RequireAnswer();
    virtual QString ServicePrefix() const;
    // DadosMsg becomes the signed text; a signing failure is raised with the
    // failure text in front.
    virtual void SignDadosMsg(const QString& text, const QString& documentElement,
                              const QString& signedElement, const QString& failureText);
    virtual QString ResultText() { return QString(); }
    virtual QString FailureText(const std::exception&) { return QString(); }
    virtual QString BuildHeader();
    virtual QString GerarVersaoDadosSoap();
    virtual QString UFHeaderText();
    virtual QString FilePrefix();
    virtual QString ClassName() const = 0;

    // The run of Execute after Prepare; the result polling repeats it.
    bool RunExchange();

private:
    void TransmitByIntegrator();
    void SaveTrace(const QString& name, const QString& content);
};

} // namespace qv::nfe
