#pragma once

#include "nfe/model/TSSLDgst.h"
#include "nfe/services/security/TDadosCertificado.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qv::nfe {

class TDFeSSL;

// The certificate back-end of the security façade: loads the taxpayer's
// certificate from the façade's source settings, reads its data, and makes
// digests and RSA signatures with its key. This base loads nothing itself
// and reports every operation it cannot perform; the variants fill the
// virtual operations.
class TDFeSSLCryptClass {
public:
    explicit TDFeSSLCryptClass(TDFeSSL& owner);
    virtual ~TDFeSSLCryptClass();
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDFeSSLCryptClass"); }

    // Platform handle of the loaded certificate for transports that take
    // one; none here.
    virtual void* CertificateContext() { return nullptr; }
    // PKCS#12 bytes of the certificate with its key, under the password.
    virtual QByteArray PfxData();
    virtual void LoadFromPfxFile();
    // Loads from URLPFX; ArquivoPFX, when set, is the cache of the download.
    virtual void LoadFromPfxUrl();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void ReadCertificateData() {}
    virtual void ClearCertificateData();
    virtual QString VersionText() { return QString(); }
    // Raw digest of the data, or the RSA signature (PKCS#1 v1.5) of it with
    // the certificate's key when `sign` is set.
    virtual QByteArray CalcHash(const QByteArray& data, TSSLDgst digest, bool sign);
    // Digest contained in `expected`, or a valid signature by the
    // certificate's public key.
    virtual bool ValidarHash(const QByteArray& data, TSSLDgst digest, bool isSignature,
                             const QByteArray& expected);
    virtual void UnloadCertificate();
    virtual QString SelecionarCertificado();
    virtual void LerCertificadosStore();
    // Loads a certificate without key from its DER in Base64; true when read.
    virtual bool CarregarCertificadoPublico(const QString& base64);

    // First non-empty source of URLPFX, DadosPFX, ArquivoPFX, NumeroSerie.
    void LoadCertificate();
    void EnsureCertificateLoaded();
    void EnsureCertificateData();
    QDateTime CertificateExpiry();
    QString CertificateCnpj();
    bool CertificateLoaded() const { return certificateLoaded_; }

    TDadosCertificado& DadosCertificado() { return data_; }
    TListaCertificados& ListaCertificados() { return list_; }

protected:
    [[noreturn]] void RaiseUnsupported(const char* operation) const;

    TDFeSSL& owner_;
    TDadosCertificado data_;
    TListaCertificados list_;
    bool certificateLoaded_ = false;
};

} // namespace qv::nfe
