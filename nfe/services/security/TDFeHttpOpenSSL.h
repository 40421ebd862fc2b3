#pragma once

#include "nfe/services/security/TDFeSSLHttpClass.h"

#include <atomic>
#include <memory>

namespace qv::nfe {

// HTTPS transport on libcurl over OpenSSL: one handle kept for the life of
// the transport, so that sends to the same host reuse one connection; the
// PKCS#12 certificate as TLS client certificate; the server's certificate
// and host name verified against the system's trust store plus ArquivoCA.
// Only https addresses, over TLS 1.2 or later. TimeOut bounds the whole
// exchange, however the answer's bytes trickle in.
// It sends only its own header lines (no "Accept" or "Expect" of curl's).
class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
public:
    explicit TDFeHttpOpenSSL(TDFeSSL* owner);
    ~TDFeHttpOpenSSL() override;

    QString ClassName() const override { return QStringLiteral("TDFeHttpOpenSSL"); }
    std::unique_ptr<TDFeSSLHttpClass> NewInstance() const override;

    void ConfigureRequest() override;
    QString LastErrorText() override;
    // Says by curl's code whether the server could not be reached, its
    // certificate was not trusted or not its own, or it did not answer in
    // time; the refusal of a request never opened (an address that is not
    // https, a protocol older than TLS 1.2); otherwise the contract's
    // summary.
    QString FailureSummary() const override;
    void ExecuteRequest() override;
    // Makes the running exchange (or the next) end through curl's progress
    // callback.
    void Abort() override;

private:
    struct Curl;
    [[noreturn]] void Fail(const QString& text);
    // A request refused before any connection is opened: the text is what
    // went wrong, the first line of the failure.
    [[noreturn]] void Refuse(const QString& text);

    std::unique_ptr<Curl> curl_;
    std::atomic<bool> aborted_{false};
    QString failureText_;
    QString refusal_;
};

} // namespace qv::nfe
