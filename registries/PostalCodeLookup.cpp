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

// The keys of an address in the answer, where each goes, and the longest
// text of it that is taken for a real one (the service's longest street
// names are about half of it).
const struct {
    const char* key;
    QString PostalAddress::*member;
    int maxLength;
} kFields[] = {{"logradouro", &PostalAddress::logradouro, 150},
               {"bairro", &PostalAddress::bairro, 100},
               {"localidade", &PostalAddress::localidade, 100},
               {"uf", &PostalAddress::uf, 2},
               {"ibge", &PostalAddress::ibge, 7}};

// The 27 states and the first two digits of their municipalities' IBGE
// codes.
const struct {
    const char* uf;
    const char* ibge;
} kStates[] = {{"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"},
               {"TO", "17"}, {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"},
               {"PE", "26"}, {"AL", "27"}, {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"},
               {"RJ", "33"}, {"SP", "35"}, {"PR", "41"}, {"SC", "42"}, {"RS", "43"}, {"MS", "50"},
               {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};

bool printable(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// The first key of the answer that cannot be part of a real address, or
// none. A street or district may be missing or empty (a town with a single
// postal code has neither), but the state and the municipality that the
// window fills are always there: the state one of the 27, the IBGE code
// seven digits of that state.
std::optional<QString> ImplausibleKey(const QJsonObject& object) {
    for (const auto& field : kFields) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        if (value.isUndefined())
            continue;
        const QString text = value.toString();
        if (!value.isString() || text.size() > field.maxLength || !printable(text))
            return QString::fromLatin1(field.key);
    }
    const QString uf = object.value(QStringLiteral("uf")).toString();
    const QString ibge = object.value(QStringLiteral("ibge")).toString();
    const auto* state = std::find_if(std::begin(kStates), std::end(kStates),
                                     [&](const auto& s) { return uf == QLatin1String(s.uf); });
    if (state == std::end(kStates))
        return QStringLiteral("uf");
    const bool digits =
        std::all_of(ibge.begin(), ibge.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (ibge.size() != 7 || !digits || !ibge.startsWith(QLatin1String(state->ibge)))
        return QStringLiteral("ibge");
    return std::nullopt;
}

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

PostalCodeLookup::PostalCodeLookup(MunicipalityOf municipalityOf)
    : PostalCodeLookup(QString::fromUtf8(build::kPostalCodeHost), std::move(municipalityOf)) {}

PostalCodeLookup::PostalCodeLookup(const QString& host, MunicipalityOf municipalityOf,
                                   int timeoutMs)
    : host_(host), municipalityOf_(std::move(municipalityOf)), timeoutMs_(timeoutMs) {}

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
            return object->contains(QLatin1String(field.key));
        });
    if (!anAddress) {
        failure = QStringLiteral("Erro ao consultar CEP: a resposta do serviço não é um endereço");
        return false;
    }
    // A key of another type, a text too long or with control characters, a
    // state or municipality that does not exist (a code of the state's
    // digits that is no town of the program's list would leave the client
    // without a town): the answer is refused whole, and what the clerk
    // typed stays.
    std::optional<QString> key = ImplausibleKey(*object);
    QString cidade;
    if (!key) {
        cidade = municipalityOf_(object->value(QStringLiteral("uf")).toString(),
                                 object->value(QStringLiteral("ibge")).toString());
        if (cidade.isEmpty())
            key = QStringLiteral("ibge");
    }
    if (key) {
        failure = QStringLiteral("Erro ao consultar CEP: a resposta do serviço não é um endereço "
                                 "válido (campo \"%1\")")
                      .arg(*key);
        return false;
    }
    for (const auto& field : kFields)
        address.*field.member = object->value(QLatin1String(field.key)).toString();
    address.cidade = cidade;
    return true;
}

} // namespace qv
