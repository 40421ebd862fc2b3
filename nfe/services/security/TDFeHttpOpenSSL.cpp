#include "nfe/services/security/TDFeHttpOpenSSL.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeOpenSSL.h"

#include <QUrl>

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace qv::nfe {

namespace {

void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        TDFeOpenSSL::LoadProviders();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

// curl's TLS version option for the protocol asked, or why it cannot be
// used: what this OpenSSL does not offer, and SSL 3, TLS 1.0 and 1.1, which
// are broken and never carry signed notes and the certificate's password,
// whatever the settings ask.
QString TlsVersion(TSSLType type, long& version) {
    switch (type) {
    case LT_SSLv2:
        return QStringLiteral("%1, não suporta %2")
            .arg(QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION)), EnumName(type));
    case LT_SSLv3:
    case LT_TLSv1:
    case LT_TLSv1_1:
        return QStringLiteral("Protocolo %1 recusado: a comunicação com o webservice exige TLS 1.2 "
                              "ou superior.")
            .arg(EnumName(type));
    case LT_TLSv1_2:
        version = long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2);
        return QString();
    case LT_TLSv1_3:
        version = long(CURL_SSLVERSION_TLSv1_3) | long(CURL_SSLVERSION_MAX_TLSv1_3);
        return QString();
    case LT_all:
    case LT_SSHv2:
        break;
    }
    // Any protocol the server and OpenSSL agree on, from TLS 1.2 up.
    version = long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_DEFAULT);
    return QString();
}

} // namespace

// What the progress callback watches: an abort asked from another thread.
struct Watch {
    std::atomic<bool>* aborted = nullptr;
};

struct TDFeHttpOpenSSL::Curl {
    CURL* handle = nullptr;
    Watch watch;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    QByteArray systemCaFile;
    QByteArray systemCaPath;
    // Kept alive while curl holds pointers to them.
    QByteArray url, host, password, caFile, caPath, proxy, proxyAuth;

    ~Curl() {
        curl_slist_free_all(headers);
        if (handle)
            curl_easy_cleanup(handle);
    }
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* target) {
    QByteArray line(data, qsizetype(size * count));
    line = line.trimmed();
    // The status line and the blank line that ends the headers are not
    // header lines.
    if (!line.isEmpty() && !line.startsWith("HTTP/"))
        static_cast<QStringList*>(target)->append(QString::fromLatin1(line));
    return size * count;
}

// Ends the exchange when asked to from another thread.
int Progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Watch*>(data)->aborted->load() ? 1 : 0;
}

// Whether a failed exchange provably sent nothing of its request: curl
// failed to find or reach the server, or the secure link failed before it
// was made (the server's certificate refused, a handshake the server
// refused), and counts no byte of the request sent. Any other failure, a
// time-out above all, may come after the server got the request.
bool NeverLeft(CURL* h, CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        break;
    default:
        return false;
    }
    long requestBytes = -1;
    curl_off_t bodyBytes = -1;
    if (curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &requestBytes) != CURLE_OK ||
        curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &bodyBytes) != CURLE_OK)
        return false;
    return requestBytes == 0 && bodyBytes == 0;
}

} // namespace

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL* owner)
    : TDFeSSLHttpClass(owner), curl_(std::make_unique<Curl>()) {
    InitialiseCurl();
    curl_->handle = curl_easy_init();
    if (curl_->handle) {
        char* text = nullptr;
        if (curl_easy_getinfo(curl_->handle, CURLINFO_CAINFO, &text) == CURLE_OK && text)
            curl_->systemCaFile = text;
        text = nullptr;
        if (curl_easy_getinfo(curl_->handle, CURLINFO_CAPATH, &text) == CURLE_OK && text)
            curl_->systemCaPath = text;
    }
    if (curl_->systemCaPath.isEmpty())
        curl_->systemCaPath = X509_get_default_cert_dir();
}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL() = default;

std::unique_ptr<TDFeSSLHttpClass> TDFeHttpOpenSSL::NewInstance() const {
    return std::make_unique<TDFeHttpOpenSSL>(nullptr);
}

void TDFeHttpOpenSSL::Fail(const QString& text) {
    failureText_ = text;
    throw EQvDFeException(text);
}

void TDFeHttpOpenSSL::Refuse(const QString& text) {
    refusal_ = text;
    throw EQvDFeException(text);
}

void TDFeHttpOpenSSL::ConfigureRequest() {
    TDFeSSLHttpClass::ConfigureRequest();
    // Nothing is open until curl runs: a refusal below sends nothing.
    RequestNeverLeft = true;
    failureText_.clear();
    refusal_.clear();
    curl_->errorText[0] = '\0';
    curl_slist_free_all(curl_->headers);
    curl_->headers = nullptr;
    const TransportSettings& s = settings_;

    // Only HTTPS: an address of the services INI written "http://" would
    // carry the signed notes in clear.
    if (QUrl(URL).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        Refuse(QStringLiteral("Endereço recusado: %1. A comunicação com o webservice só é feita "
                              "por HTTPS.")
                   .arg(URL));
    long tlsVersion = CURL_SSLVERSION_DEFAULT;
    if (const QString refused = TlsVersion(s.SSLType, tlsVersion); !refused.isEmpty())
        Refuse(refused);
    CURL* h = curl_->handle;
    if (!h)
        Refuse(QStringLiteral("%1, não suporta %2").arg(QString(), EnumName(s.SSLType)));

    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, curl_->errorText);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Synapse OpenSSL Quorvin/1.0");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ResponseBody);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &ResponseHeaders);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &curl_->watch);

    // Header lines: the host alone, never with its port; content type
    // and length only with a body; curl's own Accept and Expect lines off.
    curl_->url = URL.toUtf8();
    const QUrl url(URL);
    QString host = url.host();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const auto add = [this](const QString& line) {
        curl_->headers = curl_slist_append(curl_->headers, line.toUtf8().constData());
    };
    add(QStringLiteral("Host: ") + host);
    add(QStringLiteral("Accept:"));
    add(QStringLiteral("Expect:"));
    add(QStringLiteral("Connection: keep-alive"));
    add(QStringLiteral("Keep-Alive: 300"));
    if (!RequestBody.isEmpty())
        add(QStringLiteral("Content-Type: ") + MimeType);
    else
        add(QStringLiteral("Content-Type:"));
    if (!SoapAction.isEmpty())
        add(QStringLiteral("SOAPAction: \"") + SoapAction + QLatin1Char('"'));
    for (const QString& line : RequestHeaders)
        add(line);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl_->headers);

    // The client certificate.
    if (s.UseCertificateHTTP && !s.PfxData.isEmpty()) {
        curl_blob blob{const_cast<char*>(s.PfxData.constData()), std::size_t(s.PfxData.size()),
                       CURL_BLOB_COPY};
        curl_->password = s.Senha.toUtf8();
        curl_easy_setopt(h, CURLOPT_SSLCERT_BLOB, &blob);
        curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "P12");
        curl_easy_setopt(h, CURLOPT_KEYPASSWD, curl_->password.constData());
    } else {
        curl_easy_setopt(h, CURLOPT_SSLCERT_BLOB, nullptr);
        curl_easy_setopt(h, CURLOPT_KEYPASSWD, nullptr);
    }

    // The server's certificate: chain and host name, against the system's
    // store and the CA file of the settings.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_->caFile = s.ArquivoCA.isEmpty() ? curl_->systemCaFile : s.ArquivoCA.toUtf8();
    curl_->caPath = curl_->systemCaPath;
    curl_easy_setopt(h, CURLOPT_CAINFO,
                     curl_->caFile.isEmpty() ? nullptr : curl_->caFile.constData());
    curl_easy_setopt(h, CURLOPT_CAPATH,
                     curl_->caPath.isEmpty() ? nullptr : curl_->caPath.constData());
    curl_easy_setopt(h, CURLOPT_SSLVERSION, tlsVersion);

    // Proxy: the settings' only; none means none (not the environment's).
    if (!s.ProxyHost.isEmpty()) {
        curl_->proxy = (s.ProxyHost + QLatin1Char(':') + s.ProxyPort).toUtf8();
        curl_easy_setopt(h, CURLOPT_PROXY, curl_->proxy.constData());
        curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!s.ProxyUser.isEmpty()) {
            curl_->proxyAuth = (s.ProxyUser + QLatin1Char(':') + s.ProxyPass).toUtf8();
            curl_easy_setopt(h, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, curl_->proxyAuth.constData());
        } else {
            curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, nullptr);
        }
    } else {
        curl_easy_setopt(h, CURLOPT_PROXY, "");
    }

    // TimeOut bounds the whole exchange, from the connection through the
    // last byte of the answer: a server that sends a byte now and then
    // would restart any bound counted between bytes, and the window waits
    // with the send.
    const long timeOut = std::max(1, s.TimeOut);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeOut);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeOut);
    curl_->watch.aborted = &aborted_;

    if (!RequestBody.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, RequestBody.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(RequestBody.size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
}

QString TDFeHttpOpenSSL::LastErrorText() {
    const QString curlText = QString::fromUtf8(curl_->errorText).trimmed();
    if (!curlText.isEmpty())
        return curlText;
    return failureText_;
}

void TDFeHttpOpenSSL::ExecuteRequest() {
    TDFeSSLHttpClass::ExecuteRequest();
    ResponseHeaders.clear();
    CURL* h = curl_->handle;
    curl_easy_setopt(h, CURLOPT_URL, curl_->url.constData());
    if (Method.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0 &&
        Method.compare(QLatin1String("POST"), Qt::CaseInsensitive) != 0)
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, Method.toUtf8().constData());
    else
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);

    const CURLcode code = curl_easy_perform(h);
    aborted_ = false;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    RequestNeverLeft = code != CURLE_OK && NeverLeft(h, code);
    // No status line read: no HTTP status to report.
    HTTPResultCode = int(status);
    InternalErrorCode = int(code);
    if (code != CURLE_OK) {
        if (curl_->errorText[0] == '\0')
            qstrncpy(curl_->errorText, curl_easy_strerror(code), CURL_ERROR_SIZE);
        Fail(QString::fromUtf8(curl_->errorText));
    }
}

QString TDFeHttpOpenSSL::FailureSummary() const {
    if (!refusal_.isEmpty())
        return refusal_;
    const QUrl url(URL);
    QString server = url.host();
    if (url.port() > 0)
        server += QLatin1Char(':') + QString::number(url.port());
    switch (CURLcode(InternalErrorCode)) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Não foi possível encontrar o servidor %1: o endereço não existe "
                              "ou não há conexão com a internet.")
            .arg(server);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao servidor %1.").arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor %1 não respondeu dentro do tempo limite de %2 s.")
            .arg(server)
            .arg((std::max(1, settings_.TimeOut) + 999) / 1000);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral("O certificado do servidor %1 não é confiável ou é de outro "
                              "endereço: nada foi enviado.")
            .arg(server);
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("O certificado digital da empresa não pôde ser usado na conexão com "
                              "o servidor %1.")
            .arg(server);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Não foi possível estabelecer a conexão segura com o servidor %1.")
            .arg(server);
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("A conexão com o servidor %1 foi interrompida antes da resposta.")
            .arg(server);
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("O envio ao servidor %1 foi interrompido.").arg(server);
    default:
        break;
    }
    return TDFeSSLHttpClass::FailureSummary();
}

void TDFeHttpOpenSSL::Abort() {
    aborted_ = true;
}

} // namespace qv::nfe
