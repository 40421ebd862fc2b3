#pragma once

#include "nfe/model/TSSLDgst.h"
#include "nfe/services/security/ScrambledSecret.h"
#include "nfe/services/security/SecurityEnums.h"
#include "nfe/services/security/TDFeSSLCryptClass.h"
#include "nfe/services/security/TDFeSSLHttpClass.h"
#include "nfe/services/security/TDFeSSLXmlSignClass.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace qv::nfe {

// The one entry point of the invoice stack for certificates, digests and
// signatures, XML signing and schema validation, and HTTPS sends. It holds
// the settings and three strategy objects chosen by the library settings
// (certificate back-end, transport, signer), which do the work; they are
// replaced when their setting changes and never absent.
//
// The server's certificate is always verified, against the system's trust
// store and the CA certificates of the PEM file ArquivoCA names.
class TDFeSSL {
public:
    TDFeSSL();
    virtual ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // Library choices. Windows-only values and xsXmlSec are refused with
    // an EQvDFeException; the previous object stays.
    TSSLCryptLib SSLCryptLib() const { return cryptLib_; }
    void SetSSLCryptLib(TSSLCryptLib value);
    TSSLHttpLib SSLHttpLib() const { return httpLib_; }
    void SetSSLHttpLib(TSSLHttpLib value);
    TSSLXmlSignLib SSLXmlSignLib() const { return xmlSignLib_; }
    void SetSSLXmlSignLib(TSSLXmlSignLib value);
    // Raise the refusal the setters give for a library this build does not
    // have; nothing for the others.
    static void CheckAvailable(TSSLCryptLib value);
    static void CheckAvailable(TSSLHttpLib value);
    static void CheckAvailable(TSSLXmlSignLib value);

    TSSLType SSLType = LT_all;
    TSSLDgst SSLDgst = dgstSHA1;
    TSSLStoreLocation StoreLocation = slCurrentUser;
    QString StoreName = QStringLiteral("My");

    // Certificate sources: setting one to a new non-empty value clears the
    // ones it excludes and unloads a loaded certificate.
    QString ArquivoPFX() const { return arquivoPFX_; }
    void SetArquivoPFX(const QString& value);
    QByteArray DadosPFX() const { return dadosPFX_; }
    void SetDadosPFX(const QByteArray& value);
    QString URLPFX() const { return urlPFX_; }
    void SetURLPFX(const QString& value);
    QString NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const QString& value);
    // Kept scrambled in memory; a new value unloads a loaded certificate.
    QString Senha() const;
    void SetSenha(const QString& value);

    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;
    int TimeOut = 5000; // milliseconds
    bool TimeOutPorThread = false;
    QString NameSpaceURI;
    bool UseCertificateHTTP = true;
    // PEM file of CA certificates trusted beside the system's store (the
    // tax authorities chain to roots the system does not carry).
    QString ArquivoCA;

    // May sign in place of the signer: a handler that changes the text
    // gives the signed result.
    std::function<void(QString& xml, const QString& docElement, const QString& infElement,
                       const QString& signatureNode, const QString& selectionNamespaces,
                       const QString& idSignature)>
        AntesDeAssinar;

    TDFeSSLCryptClass& SSLCryptClass() { return *cryptClass_; }
    TDFeSSLHttpClass& SSLHttpClass() { return *httpClass_; }
    TDFeSSLXmlSignClass& SSLXmlSignClass() { return *xmlSignClass_; }

    // Certificate.
    TDFeSSLCryptClass& EnsureCertificateLoaded();
    void UnloadCertificate();
    bool CertificateLoaded() const;
    QDateTime CertificateExpiry();
    QString CertificateCnpj();
    TDadosCertificado& CertificateData();
    TListaCertificados& CertificateList();
    void ReadStoreCertificates();
    void* CertificateContext();
    virtual bool LoadPublicCertificate(const QString& base64Der);
    // Raises when the document's CNPJ and the certificate's belong to
    // different firms (different first 8 digits).
    void CheckDocumentCnpj(const QString& cnpj);

    // Digests and signatures. Output form 0 gives upper-case hexadecimal,
    // 1 Base64, any other the raw bytes.
    QByteArray CalculateHash(QIODevice* stream, TSSLDgst digest, int outputForm, bool sign);
    QByteArray CalculateHash(const QString& text, TSSLDgst digest, int outputForm, bool sign);
    bool VerifyHash(QIODevice* stream, TSSLDgst digest, const QByteArray& expected,
                    bool isSignature);
    bool VerifyHash(const QString& text, TSSLDgst digest, const QByteArray& expected,
                    bool isSignature);

    // XML.
    QString SignXml(const QString& xml, const QString& docElement, const QString& infElement,
                    const QString& signatureNode = QString(),
                    const QString& selectionNamespaces = QString(),
                    const QString& idSignature = QString(),
                    const QString& idAttributeName = QString());
    bool ValidateSchema(const QString& xml, const QString& schemaPath, QString& message);

    // Network. An empty mime type sends "application/soap+xml;
    // charset=utf-8".
    QString Send(QString& xml, const QString& url, const QString& soapAction,
                 const QString& mimeType = QString(), const QString& authorization = QString());
    QByteArray HttpGet(const QString& url);
    int HttpResultCode() const { return httpClass_->HTTPResultCode; }
    int InternalErrorCode() const { return httpClass_->InternalErrorCode; }
    // The last Send provably sent nothing of its request (see the
    // transport's RequestNeverLeft): refused before it began, or failed
    // before any byte of it went. False once it may have reached the server.
    bool RequestNeverLeft() const { return requestNeverLeft_; }

    // What a transport reads for its next request.
    TransportSettings CurrentTransportSettings();

private:
    QString SendOnWorker(const QByteArray& body, const QString& url, const QString& soapAction,
                         const QString& mimeType);
    void UnloadWhenLoaded();

    TSSLCryptLib cryptLib_ = cryNone;
    TSSLHttpLib httpLib_ = httpNone;
    TSSLXmlSignLib xmlSignLib_ = xsNone;
    QString arquivoPFX_;
    QByteArray dadosPFX_;
    QString urlPFX_;
    QString numeroSerie_;
    ScrambledSecret password_;

    std::unique_ptr<TDFeSSLCryptClass> cryptClass_;
    std::unique_ptr<TDFeSSLHttpClass> httpClass_;
    std::unique_ptr<TDFeSSLXmlSignClass> xmlSignClass_;
    // Serialises the HTTPS requests of this façade; shared with the
    // workers, which may outlive it.
    std::shared_ptr<std::mutex> sendLock_ = std::make_shared<std::mutex>();
    bool requestNeverLeft_ = false;
};

} // namespace qv::nfe
