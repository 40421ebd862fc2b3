#include "registries/PostalCodeLookup.h"
#include "BuildSettings.h"
#include "routines/TextRoutines.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace qv {

PostalCodeLookup::PostalCodeLookup()
    : PostalCodeLookup(QString::fromUtf8(build::kPostalCodeHost)) {}

PostalCodeLookup::PostalCodeLookup(const QString& host, int timeoutMs)
    : host_(host), timeoutMs_(timeoutMs) {}

QString PostalCodeLookup::ExtrairCampoJson(const QString& json, const QString& key) {
    const QChar quote = QLatin1Char('"');
    QString pattern = quote + key + quote + QLatin1Char(':') + quote;
    int at = json.indexOf(pattern);
    if (at < 0) {
        pattern = quote + key + quote + QStringLiteral(": ") + quote;
        at = json.indexOf(pattern);
    }
    if (at < 0)
        return QString();
    const int start = at + static_cast<int>(pattern.size());  // 0-based start of the value
    const int end = PosFrom(QString(quote), json, start + 1); // 1-based, 0 when none
    if (end == 0)
        return QString();
    return json.mid(start, end - 1 - start);
}

QUrl PostalCodeLookup::RequestUrl(const QString& host, const QString& code) {
    // The answer fills the client's address: it comes over TLS, checked
    // against the system's trusted authorities, unless the host names its
    // own scheme.
    const QString base =
        host.contains(QStringLiteral("://")) ? host : QStringLiteral("https://") + host;
    return QUrl(QStringLiteral("%1/ws/%2/json/").arg(base, code));
}

bool PostalCodeLookup::ConsultarCep(const QString& cep, PostalAddress& address,
                                    QString& failure) const {
    address = PostalAddress();
    failure.clear();
    QString code = cep;
    code.remove(QLatin1Char('-')).remove(QLatin1Char(' '));

    QNetworkAccessManager http;
    QNetworkRequest request(RequestUrl(host_, code));
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = http.get(request);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    if (!reply->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    const QString body = QString::fromUtf8(reply->readAll());
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();

    if (error != QNetworkReply::NoError) {
        failure = QStringLiteral("Erro ao consultar CEP: ") + errorText;
        return false;
    }
    if (body.contains(QStringLiteral("\"erro\": true")) ||
        body.contains(QStringLiteral("\"erro\":true"))) {
        failure = QStringLiteral("CEP não encontrado");
        return false;
    }
    address.logradouro = ExtrairCampoJson(body, QStringLiteral("logradouro"));
    address.bairro = ExtrairCampoJson(body, QStringLiteral("bairro"));
    address.localidade = ExtrairCampoJson(body, QStringLiteral("localidade"));
    address.uf = ExtrairCampoJson(body, QStringLiteral("uf"));
    address.ibge = ExtrairCampoJson(body, QStringLiteral("ibge"));
    return true;
}

} // namespace qv
