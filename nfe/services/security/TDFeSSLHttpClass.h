#pragma once

#include "nfe/services/security/SecurityEnums.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qv::nfe {

class TDFeSSL;

// What a transport takes from the façade for one request. Read afresh at
// every request; a worker thread's transport gets a copy taken when the
// send starts, so it never reads the façade from its own thread.
struct TransportSettings {
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;
    int TimeOut = 5000; // milliseconds
    TSSLType SSLType = LT_all;
    bool UseCertificateHTTP = true;
    QByteArray PfxData; // client certificate with its key
    QString Senha;      // password of PfxData
    QString ArquivoCA;  // PEM file of CA certificates trusted beside the system's
};

// The HTTPS transport of the security façade: request and answer buffers,
// the send that turns every failure into one message, and four steps a
// transport fills. This base performs nothing, so every send fails.
class TDFeSSLHttpClass {
public:
    // `owner` may be null for a transport that is given fixed settings.
    explicit TDFeSSLHttpClass(TDFeSSL* owner);
    virtual ~TDFeSSLHttpClass();
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDFeSSLHttpClass"); }
    // A new transport of the same class, without owner.
    virtual std::unique_ptr<TDFeSSLHttpClass> NewInstance() const;

    QByteArray ResponseBody;
    QByteArray RequestBody;
    QStringList RequestHeaders;  // "Name: value"
    QStringList ResponseHeaders; // "Name: value"
    QString URL;
    QString Method;
    QString MimeType;
    QString SoapAction;
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;
    // The last request provably never left: refused before a connection
    // was opened, no connection made, or the secure link failed before any
    // byte of the request went. False whenever a byte may have reached the
    // server, and for a transport that cannot tell.
    bool RequestNeverLeft = false;

    // Empties the response and both codes and reads the settings.
    virtual void ConfigureRequest();
    virtual QString LastErrorText() { return QString(); }
    // What went wrong with the last request, in words the operator reads:
    // the HTTP status the server answered with, or that nothing usable came.
    virtual QString FailureSummary() const;
    virtual void ExecuteRequest();
    // Ends a request running on another thread (or the next one) with a
    // failure. Safe to call from any thread.
    virtual void Abort() {}

    void Clear();
    void RunMethod(const QString& method, const QString& url);
    // POST of a non-empty body (GET otherwise); the answer as text. Any
    // failure, and a status outside 200 to 202, raises one message: what
    // happened (FailureSummary), then both codes, the URL, the transport's
    // error text and the answer, each on its own line when there is one.
    QString SendRequest(const QByteArray& body, const QString& url, const QString& authorization,
                        const QString& mimeType, const QString& soapAction);

    // Settings used in place of the owner's from now on.
    void SetFixedSettings(const TransportSettings& settings) { fixedSettings_ = settings; }
    const TransportSettings& Settings() const { return settings_; }

protected:
    TDFeSSL* owner_;
    TransportSettings settings_;
    std::optional<TransportSettings> fixedSettings_;
};

} // namespace qv::nfe
