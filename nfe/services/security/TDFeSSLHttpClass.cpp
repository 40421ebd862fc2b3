/*
 * Runs one HTTP request at a time through public buffers. SendRequest fills the request fields and
 * calls RunMethod, which calls the virtual ExecuteRequest; a transport's override leaves its
 * answer in ResponseBody and HTTPResultCode, and SendRequest turns these into text or an
 * exception. The base ExecuteRequest only resets and configures, so the status stays 0 and the
 * send fails.
 */
#include "nfe/services/security/TDFeSSLHttpClass.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeSSL.h"

namespace qv::nfe {

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL* owner) : owner_(owner) {
    Clear();
}

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeSSLHttpClass::NewInstance() const {
    // A variant has to override this, or its copies would be of this base. The null owner means
    // settings stay at their defaults until SetFixedSettings is called.
    return std::make_unique<TDFeSSLHttpClass>(nullptr);
}

void TDFeSSLHttpClass::ConfigureRequest() {
    ResponseBody.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    RequestNeverLeft = false;
    // Fixed settings win even when there is an owner, which keeps a worker's transport off the
    // façade.
    if (fixedSettings_)
        settings_ = *fixedSettings_;
    else if (owner_)
        settings_ = owner_->CurrentTransportSettings();
}

void TDFeSSLHttpClass::ExecuteRequest() {
    ConfigureRequest();
}

void TDFeSSLHttpClass::Clear() {
    ResponseBody.clear();
    RequestBody.clear();
    RequestHeaders.clear();
    ResponseHeaders.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    RequestNeverLeft = false;
    URL.clear();
    Method.clear();
    MimeType.clear();
    SoapAction.clear();
}

void TDFeSSLHttpClass::RunMethod(const QString& method, const QString& url) {
    Method = method;
    URL = url;
    ExecuteRequest();
}

QString TDFeSSLHttpClass::SendRequest(const QByteArray& body, const QString& url,
                                      const QString& authorization, const QString& mimeType,
                                      const QString& soapAction) {
    RequestBody.clear();
    QString method = QStringLiteral("GET");
    if (!body.isEmpty()) {
        RequestBody = body;
        method = QStringLiteral("POST");
    }
    RequestHeaders.clear();
    if (!authorization.isEmpty())
        RequestHeaders.append(QStringLiteral("Authorization: ") + authorization);
    SoapAction = soapAction;
    MimeType = mimeType;
    QString response;
    bool ok = false;
    try {
        RunMethod(method, url);
        response = QString::fromUtf8(ResponseBody);
        // Set only if RunMethod returned normally: a 200 followed by an exception still counts as
        // a failure.
        ok = HTTPResultCode >= 200 && HTTPResultCode <= 202;
    } catch (const std::exception&) {
        response = QString::fromUtf8(ResponseBody);
    }
    if (ok)
        return response;
    // The URL is substituted last, so percent sequences inside it are not taken for placeholders.
    QString text =
        FailureSummary() + QStringLiteral("\r\nErro Interno: %1\r\nErro HTTP: %2\r\nURL: %3")
                               .arg(InternalErrorCode)
                               .arg(HTTPResultCode)
                               .arg(URL);
    for (const QString& part : {LastErrorText(), response})
        if (!part.isEmpty())
            text += QStringLiteral("\r\n") + part;
    throw EQvDFeException(text);
}

QString TDFeSSLHttpClass::FailureSummary() const {
    if (HTTPResultCode > 0)
        return QStringLiteral("O servidor respondeu com o status HTTP %1.").arg(HTTPResultCode);
    return QStringLiteral("Falha na comunicação com o servidor: nenhuma resposta foi recebida.");
}

} // namespace qv::nfe
