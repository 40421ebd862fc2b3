#pragma once

#include "nfe/services/security/TDFeSSLCryptClass.h"

#include <memory>

namespace qv::nfe {

// Certificate back-end on OpenSSL: PKCS#12 data (from DadosPFX, a file or a
// download) parsed with the password, the certificate's data read, digests
// and RSA signatures made with its key. No certificate store.
class TDFeOpenSSL : public TDFeSSLCryptClass {
public:
    explicit TDFeOpenSSL(TDFeSSL& owner);
    ~TDFeOpenSSL() override;

    QString ClassName() const override { return QStringLiteral("TDFeOpenSSL"); }

    void CarregarCertificadoDeDadosPFX() override;
    QString VersionText() override;
    QByteArray CalcHash(const QByteArray& data, TSSLDgst digest, bool sign) override;
    bool ValidarHash(const QByteArray& data, TSSLDgst digest, bool isSignature,
                     const QByteArray& expected) override;
    void UnloadCertificate() override;
    bool CarregarCertificadoPublico(const QString& base64) override;

    // OpenSSL's name of a digest kind ("sha1", "sha256", ...).
    static QString DigestName(TSSLDgst digest);
    // Loads OpenSSL's "default" and "legacy" providers once per process:
    // older PKCS#12 exports (RC2, 3DES) need the second.
    static void LoadProviders();

private:
    struct Handles;
    void ReadLoadedCertificate();

    std::unique_ptr<Handles> handles_;
};

} // namespace qv::nfe
