#include "registries/PostalCodeLookup.h"
#include "BuildSettings.h"
#include "platform/files/HttpGet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <algorithm>
#include <iterator>
#include <optional>

namespace qv {
namespace {

// The keys of an address in the answer, and where each goes.
const struct {
    const char* key;
    QString PostalAddress::*member;
} kFields[] = {{"logradouro", &PostalAddress::logradouro},
               {"bairro", &PostalAddress::bairro},
               {"localidade", &PostalAddress::localidade},
               {"uf", &PostalAddress::uf},
               {"ibge", &PostalAddress::ibge}};

// The answer as a JSON object; none when it is not one (a captive portal's
// page, a cut answer).
std::optional<QJsonObject> AnswerObject(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

PostalCodeLookup::PostalCodeLookup()
    : PostalCodeLookup(QString::fromUtf8(build::kPostalCodeHost)) {}

PostalCodeLookup::PostalCodeLookup(const QString& host, int timeoutMs)
    : host_(host), timeoutMs_(timeoutMs) {}

QString PostalCodeLookup::ExtrairCampoJson(const QString& json, const QString& key) {
    const std::optional<QJsonObject> object = AnswerObject(json.toUtf8());
    return object ? object->value(key).toString() : QString();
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

    const HttpAnswer answer = HttpGet(RequestUrl(host_, code), timeoutMs_, kMaxAnswerBytes);
    if (!answer.ok) {
        failure = QStringLiteral("Erro ao consultar CEP: ") + answer.error;
        return false;
    }
    const std::optional<QJsonObject> object = AnswerObject(answer.body);
    // The service says "erro": true, or "true" as text, for a code it does
    // not know.
    if (object) {
        const QJsonValue erro = object->value(QStringLiteral("erro"));
        if (erro.toBool() || erro.toString() == QLatin1String("true")) {
            failure = QStringLiteral("CEP não encontrado");
            return false;
        }
    }
    // Something else answered (a captive portal's page, a service of
    // another kind): what the clerk typed stays.
    const bool anAddress =
        object && std::any_of(std::begin(kFields), std::end(kFields), [&](const auto& field) {
            return object->value(QLatin1String(field.key)).isString();
        });
    if (!anAddress) {
        failure = QStringLiteral("Erro ao consultar CEP: a resposta do serviço não é um endereço");
        return false;
    }
    for (const auto& field : kFields)
        address.*field.member = object->value(QLatin1String(field.key)).toString();
    return true;
}

} // namespace qv
