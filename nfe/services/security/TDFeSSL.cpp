/*
 * Keeps the settings of the invoice stack and passes each task to one of three replaceable
 * objects: certificate back-end, transport or signer. The back-end and signer keep a reference to
 * this object, and the back-end reads certificate source and password through it, so changing
 * either unloads a loaded certificate. Send loads the certificate when HTTPS needs it, then either
 * runs the transport here under sendLock_ or gives a new transport, with a copy of the settings,
 * to a worker that may outlive the call. Both ways record in requestNeverLeft_ whether a failed
 * request can have left.
 */
#include "nfe/services/security/TDFeSSL.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/security/ScrambledSecret.h"
#include "nfe/services/security/TDFeHttpOpenSSL.h"
#include "nfe/services/security/TDFeOpenSSL.h"
#include "nfe/services/security/TDFeSSLXmlSignLibXml2.h"
#include "nfe/services/security/TDFeSendThread.h"

#include <QBuffer>
#include <QFile>

#include <chrono>

namespace qv::nfe {

namespace {

[[noreturn]] void RefuseOnThisPlatform(const QString& valueName) {
    throw EQvDFeException(QLatin1Char('"') + valueName +
                          QStringLiteral("\" não disponível nesta plataforma"));
}

// Stores a new value; true when it changed to a non-empty one, which
// excludes the other certificate sources.
template <typename T> bool StoreSource(T& field, const T& value) {
    // An unchanged value reports false, so setting the same source again keeps the loaded
    // certificate.
    if (value == field)
        return false;
    field = value;
    // An empty value is stored but also reports false: the setters then return early, leaving the
    // other sources and a loaded certificate as they are.
    return !value.isEmpty();
}

QByteArray ReadWhole(QIODevice* stream) {
    if (!stream)
        throw EQvDFeException(QStringLiteral("Stream inválido"));
    if (!stream->isOpen())
        stream->open(QIODevice::ReadOnly);
    // Reads from the start wherever the caller had left the position. A stream opened here stays
    // open.
    stream->seek(0);
    const QByteArray data = stream->readAll();
    // Also the outcome when the stream could not be opened, as nothing is read then.
    if (data.isEmpty())
        throw EQvDFeException(QStringLiteral("Stream vazio"));
    return data;
}

} // namespace

// The base classes match the initial cryNone, httpNone and xsNone, so the pointers can be used
// before a library is chosen, and choosing "none" first changes nothing.
TDFeSSL::TDFeSSL()
    : cryptClass_(std::make_unique<TDFeSSLCryptClass>(*this)),
      httpClass_(std::make_unique<TDFeSSLHttpClass>(this)),
      xmlSignClass_(std::make_unique<TDFeSSLXmlSignClass>(*this)) {}

TDFeSSL::~TDFeSSL() {
    // Workers still running hold their own share of the send lock.
    if (cryptClass_->CertificateLoaded())
        cryptClass_->UnloadCertificate();
}

void TDFeSSL::CheckAvailable(TSSLCryptLib value) {
    // cryNone passes because the setter serves it with the base class; the transport and signer
    // checks treat their "none" alike.
    if (value != cryOpenSSL && value != cryNone)
        RefuseOnThisPlatform(EnumName(value));
}

void TDFeSSL::CheckAvailable(TSSLHttpLib value) {
    if (value != httpOpenSSL && value != httpNone)
        RefuseOnThisPlatform(EnumName(value));
}

void TDFeSSL::CheckAvailable(TSSLXmlSignLib value) {
    // Tested before the general check so that it gets its own message, which names the
    // alternative.
    if (value == xsXmlSec)
        throw EQvDFeException(
            QStringLiteral("Suporte a \"xsXmlSec\" foi desativado por compilação com as diretivas "
                           "DFE_SEM_OPENSSL e DFE_SEM_XMLSEC; use \"xsLibXml2\""));
    if (value != xsLibXml2 && value != xsNone)
        RefuseOnThisPlatform(EnumName(value));
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib value) {
    if (value == cryptLib_)
        return;
    // The check and the construction come before anything is changed: if either throws, the old
    // back-end, its certificate and cryptLib_ all remain.
    CheckAvailable(value);
    std::unique_ptr<TDFeSSLCryptClass> created;
    if (value == cryOpenSSL)
        created = std::make_unique<TDFeOpenSSL>(*this);
    else
        created = std::make_unique<TDFeSSLCryptClass>(*this);
    // The new back-end starts without a certificate; the next EnsureCertificateLoaded has to load
    // it from the sources kept here.
    if (cryptClass_->CertificateLoaded())
        cryptClass_->UnloadCertificate();
    cryptClass_ = std::move(created);
    cryptLib_ = value;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib value) {
    if (value == httpLib_)
        return;
    CheckAvailable(value);
    // Built before the lock is taken, so the lock covers only the exchange of the pointers and the
    // end of the old transport.
    std::unique_ptr<TDFeSSLHttpClass> created;
    if (value == httpOpenSSL)
        created = std::make_unique<TDFeHttpOpenSSL>(this);
    else
        created = std::make_unique<TDFeSSLHttpClass>(this);
    // The lock is free while no send of this façade runs: the transport is
    // never replaced under a running request.
    std::lock_guard<std::mutex> sending(*sendLock_);
    httpClass_ = std::move(created);
    httpLib_ = value;
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib value) {
    if (value == xmlSignLib_)
        return;
    CheckAvailable(value);
    std::unique_ptr<TDFeSSLXmlSignClass> created;
    // As in the other setters, the new object is complete before the old one is given up.
    if (value == xsLibXml2)
        created = std::make_unique<TDFeSSLXmlSignLibXml2>(*this);
    else
        created = std::make_unique<TDFeSSLXmlSignClass>(*this);
    xmlSignClass_ = std::move(created);
    xmlSignLib_ = value;
}

void TDFeSSL::UnloadWhenLoaded() {
    if (cryptClass_->CertificateLoaded())
        cryptClass_->UnloadCertificate();
}

void TDFeSSL::SetArquivoPFX(const QString& value) {
    if (!StoreSource(arquivoPFX_, value))
        return;
    // The URL is left alone, so a path and a URL can both be set; SetURLPFX likewise keeps the
    // path.
    numeroSerie_.clear();
    dadosPFX_.clear();
    UnloadWhenLoaded();
}

void TDFeSSL::SetDadosPFX(const QByteArray& value) {
    if (!StoreSource(dadosPFX_, value))
        return;
    // Data in memory excludes every other source, unlike a path or a URL, which tolerate each
    // other.
    arquivoPFX_.clear();
    urlPFX_.clear();
    numeroSerie_.clear();
    UnloadWhenLoaded();
}

void TDFeSSL::SetURLPFX(const QString& value) {
    if (!StoreSource(urlPFX_, value))
        return;
    numeroSerie_.clear();
    dadosPFX_.clear();
    UnloadWhenLoaded();
}

void TDFeSSL::SetNumeroSerie(const QString& value) {
    if (value == numeroSerie_)
        return;
    QString normalised = value;
    // Gives the upper-case, unspaced form TDFeOpenSSL writes for a serial number: "0a bc" becomes
    // "0ABC".
    normalised.remove(QLatin1Char(' '));
    numeroSerie_ = normalised.toUpper().trimmed();
    // Clearing the number touches neither the other sources nor a loaded certificate.
    if (numeroSerie_.isEmpty())
        return;
    arquivoPFX_.clear();
    dadosPFX_.clear();
    urlPFX_.clear();
    UnloadWhenLoaded();
}

QString TDFeSSL::Senha() const {
    return password_.Value();
}

void TDFeSSL::SetSenha(const QString& value) {
    // A certificate already loaded was opened with the former password, so the next use must load
    // it anew.
    if (password_.Set(value))
        UnloadWhenLoaded();
}

TDFeSSLCryptClass& TDFeSSL::EnsureCertificateLoaded() {
    cryptClass_->EnsureCertificateLoaded();
    return *cryptClass_;
}

void TDFeSSL::UnloadCertificate() {
    cryptClass_->UnloadCertificate();
}

bool TDFeSSL::CertificateLoaded() const {
    return cryptClass_->CertificateLoaded();
}

QDateTime TDFeSSL::CertificateExpiry() {
    return cryptClass_->CertificateExpiry();
}

QString TDFeSSL::CertificateCnpj() {
    return cryptClass_->CertificateCnpj();
}

TDadosCertificado& TDFeSSL::CertificateData() {
    return cryptClass_->DadosCertificado();
}

TListaCertificados& TDFeSSL::CertificateList() {
    return cryptClass_->ListaCertificados();
}

void TDFeSSL::ReadStoreCertificates() {
    cryptClass_->LerCertificadosStore();
}

void* TDFeSSL::CertificateContext() {
    // Loaded first, so the back-end is asked for its context only after a successful load; a
    // failure leaves by exception.
    EnsureCertificateLoaded();
    return cryptClass_->CertificateContext();
}

bool TDFeSSL::LoadPublicCertificate(const QString& base64Der) {
    // Unloads even for an empty argument, so a false answer does not leave the earlier certificate
    // in use.
    UnloadCertificate();
    if (base64Der.isEmpty())
        return false;
    return cryptClass_->CarregarCertificadoPublico(base64Der);
}

void TDFeSSL::CheckDocumentCnpj(const QString& cnpj) {
    const QString document = OnlyDigits(cnpj);
    // Only a 14-digit CNPJ is compared; a person's 11-digit CPF passes without a check, in the
    // document here and in the certificate below.
    if (document.size() != 14)
        return;
    const QString certificate = OnlyDigits(CertificateCnpj());
    if (certificate.size() != 14)
        return;
    if (!CheckCnpj(document))
        throw EQvDFeException(QStringLiteral("Erro CNPJ Documento: CNPJ inválido"));
    // The first eight digits name the firm, the next four its branch. A certificate for 11222333
    // branch 0001 therefore serves a document of branch 0002, while a document of 11222334 raises.
    if (document.left(8) != certificate.left(8))
        throw EQvDFeException(
            QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

// For the raw bytes AB 01, form 0 gives "AB01", form 1 gives "qwE=" and any other form the two
// bytes themselves. With sign set the bytes are a signature and not a digest.
QByteArray TDFeSSL::CalculateHash(QIODevice* stream, TSSLDgst digest, int outputForm, bool sign) {
    const QByteArray raw = cryptClass_->CalcHash(ReadWhole(stream), digest, sign);
    if (outputForm == 0)
        return raw.toHex().toUpper();
    if (outputForm == 1)
        return raw.toBase64().trimmed();
    return raw;
}

QByteArray TDFeSSL::CalculateHash(const QString& text, TSSLDgst digest, int outputForm, bool sign) {
    // The digest is over UTF-8, so "é" counts as the two bytes C3 A9. The buffer is opened by
    // ReadWhole, and an empty text raises "Stream vazio".
    QByteArray data = text.toUtf8();
    QBuffer buffer(&data);
    return CalculateHash(&buffer, digest, outputForm, sign);
}

bool TDFeSSL::VerifyHash(QIODevice* stream, TSSLDgst digest, const QByteArray& expected,
                         bool isSignature) {
    // Read before the expected value is looked at, so a missing or empty stream is reported ahead
    // of an empty hash.
    const QByteArray data = ReadWhole(stream);
    if (expected.isEmpty())
        throw EQvDFeException(QStringLiteral("Hash vazio"));
    // The expected value goes on undecoded: the TDFeOpenSSL back-end wants raw bytes, as output
    // forms other than 0 and 1 give them.
    return cryptClass_->ValidarHash(data, digest, isSignature, expected);
}

bool TDFeSSL::VerifyHash(const QString& text, TSSLDgst digest, const QByteArray& expected,
                         bool isSignature) {
    QByteArray data = text.toUtf8();
    QBuffer buffer(&data);
    return VerifyHash(&buffer, digest, expected, isSignature);
}

QString TDFeSSL::SignXml(const QString& xml, const QString& docElement, const QString& infElement,
                         const QString& signatureNode, const QString& selectionNamespaces,
                         const QString& idSignature, const QString& idAttributeName) {
    QString declaration;
    // Only the first 50 characters are searched, lower-cased to ignore case; the usual declaration
    // with version and encoding takes 38. The text kept is cut from the original, so its own case
    // survives.
    const QString head = xml.left(50).toLower();
    const int encodingAt = head.indexOf(QLatin1String("encoding"));
    // "utf-8" must come after "encoding"; a declaration naming another encoding is not kept for
    // restoring.
    if (encodingAt >= 0 && head.indexOf(QLatin1String("utf-8"), encodingAt) > encodingAt) {
        const int start = xml.indexOf(QLatin1String("<?"));
        const int end = start < 0 ? -1 : xml.indexOf(QLatin1String("?>"), start);
        if (end >= 0)
            declaration = xml.mid(start, end + 2 - start);
    }

    QString result;
    bool signedByHandler = false;
    if (AntesDeAssinar) {
        // The handler gets a copy, so a changed text can be told from an untouched one. If nothing
        // changed, the signer below works on the original.
        QString copy = xml;
        AntesDeAssinar(copy, docElement, infElement, signatureNode, selectionNamespaces,
                       idSignature);
        if (copy != xml) {
            result = copy;
            signedByHandler = true;
        }
    }
    if (!signedByHandler)
        result = xmlSignClass_->Assinar(xml, docElement, infElement, signatureNode,
                                        selectionNamespaces, idSignature, idAttributeName);

    // Puts the caller's declaration back exactly: added in front when the result has none,
    // exchanged when it differs, for example "utf-8" in place of "UTF-8". This applies to a
    // handler's result too.
    if (!declaration.isEmpty()) {
        const int start = result.indexOf(QLatin1String("<?"));
        const int end = start < 0 ? -1 : result.indexOf(QLatin1String("?>"), start);
        if (start < 0 || end < 0)
            result.prepend(declaration);
        else if (result.mid(start, end + 2 - start) != declaration)
            result.replace(start, end + 2 - start, declaration);
    }
    return result;
}

bool TDFeSSL::ValidateSchema(const QString& xml, const QString& schemaPath, QString& message) {
    if (schemaPath.isEmpty())
        throw EQvDFeException(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFile::exists(schemaPath))
        throw EQvDFeException(QStringLiteral("Arquivo \r\n") + schemaPath +
                              QStringLiteral("\r\nNão encontrado"));
    // Keeps a message from an earlier validation from being taken for this one's.
    message.clear();
    return xmlSignClass_->Validar(xml, schemaPath, message);
}

// Copies the settings by value, so a worker's transport can go on with them after this object has
// changed or gone.
TransportSettings TDFeSSL::CurrentTransportSettings() {
    TransportSettings s;
    s.ProxyHost = ProxyHost;
    s.ProxyPort = ProxyPort;
    s.ProxyUser = ProxyUser;
    s.ProxyPass = ProxyPass;
    s.TimeOut = TimeOut;
    s.SSLType = SSLType;
    s.UseCertificateHTTP = UseCertificateHTTP;
    // PfxData stays empty unless a certificate is wanted and loaded, so Send loads it before this
    // is called.
    if (UseCertificateHTTP && cryptClass_->CertificateLoaded())
        s.PfxData = cryptClass_->PfxData();
    s.Senha = Senha();
    s.ArquivoCA = ArquivoCA;
    return s;
}

QString TDFeSSL::Send(QString& xml, const QString& url, const QString& soapAction,
                      const QString& mimeType, const QString& authorization) {
    // Nothing has gone until the transport says it may have.
    requestNeverLeft_ = true;
    // A failure to load leaves by exception with requestNeverLeft_ still true, which is right as
    // no connection was tried.
    if (UseCertificateHTTP)
        EnsureCertificateLoaded();
    const QString mime =
        mimeType.isEmpty() ? QStringLiteral("application/soap+xml; charset=utf-8") : mimeType;
    const QByteArray body = xml.toUtf8();
    if (TimeOutPorThread)
        return SendOnWorker(body, url, soapAction, mime);
    std::lock_guard<std::mutex> sending(*sendLock_);
    try {
        QString answer = httpClass_->SendRequest(body, url, authorization, mime, soapAction);
        requestNeverLeft_ = false;
        return answer;
    } catch (...) {
        // The flag was set to true at the start, so it must take the transport's word before the
        // exception goes on; otherwise a request that may have arrived would be reported as never
        // sent.
        requestNeverLeft_ = httpClass_->RequestNeverLeft;
        throw;
    }
}

QString TDFeSSL::SendOnWorker(const QByteArray& body, const QString& url, const QString& soapAction,
                              const QString& mimeType) {
    // Fixed before the worker is prepared, so the setup and any wait for the send lock count
    // against TimeOut; with 5000 the caller waits about five seconds from here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOut);
    // A new object of the same transport class, because the worker may still use it when this
    // object's own transport is replaced or destroyed.
    std::unique_ptr<TDFeSSLHttpClass> transport = httpClass_->NewInstance();
    transport->SetFixedSettings(CurrentTransportSettings());
    // Reset so that a send given up on does not show the codes of an earlier one.
    httpClass_->HTTPResultCode = 0;
    httpClass_->InternalErrorCode = 0;

    // The worker gets its own share of the lock and takes over the transport, so neither depends
    // on this object's life.
    TDFeSendThread worker(sendLock_, std::move(transport), body, url, soapAction, mimeType);
    const bool finished = worker.WaitUntil(deadline);
    const TDFeSendThread::Outcome outcome = worker.Result();
    if (finished) {
        // The codes of this send are the worker's.
        httpClass_->HTTPResultCode = outcome.HttpResultCode;
        httpClass_->InternalErrorCode = outcome.InternalErrorCode;
    } else {
        // The caller stops waiting but the worker may run on, so its codes are not copied.
        worker.Abandon();
    }
    // A worker given up on may be sending still.
    requestNeverLeft_ = finished && !outcome.Error.isEmpty() && outcome.RequestNeverLeft;
    // An error goes before the empty answer, so its text is not hidden behind the timeout message.
    // An empty answer without an error is reported as a timeout even when the worker finished in
    // time.
    if (!outcome.Error.isEmpty())
        throw EQvDFeException(QStringLiteral("Erro na thread de envio: ") + outcome.Error);
    if (outcome.Response.isEmpty())
        throw EQvDFeException(
            QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    return outcome.Response;
}

QByteArray TDFeSSL::HttpGet(const QString& url) {
    // Clears what an earlier exchange left in the transport. The request runs on this object's own
    // transport, not on a worker, whatever TimeOutPorThread says, and the body comes back as
    // undecoded bytes.
    httpClass_->Clear();
    httpClass_->RunMethod(QStringLiteral("GET"), url);
    return httpClass_->ResponseBody;
}

} // namespace qv::nfe
