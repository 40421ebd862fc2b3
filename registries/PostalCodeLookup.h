#pragma once
#include <QString>
#include <QUrl>

#include <functional>

namespace qv {

// The address a postal-code service gives for a postal code (CEP).
struct PostalAddress {
    QString logradouro; // street
    QString bairro;     // district
    QString localidade; // locality name
    QString uf;         // state letters
    QString ibge;       // IBGE municipality code
    QString cidade;     // the municipality's name in the program's list
};

// The name of the municipality of an IBGE code in a state, as the
// program's municipality list has it; empty when the list has no
// municipality of that code in that state.
using MunicipalityOf = std::function<QString(const QString& uf, const QString& ibge)>;

// Asks the postal-code web service of the build for the address of a CEP:
// GET https://<host>/ws/<8 digits>/json/, a flat JSON object back. The
// request waits for the answer (the window waits with it), at most the
// time-out for the whole call, and takes at most kMaxAnswerBytes of it.
class PostalCodeLookup {
public:
    // The service's answer is a few hundred bytes.
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    // The bound on a whole call when none is given: the window waits with
    // it, so the clerk waits no longer than this.
    static constexpr int kDefaultTimeoutMs = 15000;

    // The build's service host ("host" or "host:port", spoken to over
    // HTTPS; "scheme://host:port" names its own scheme). `municipalityOf`
    // reads the program's municipality list.
    explicit PostalCodeLookup(MunicipalityOf municipalityOf);
    PostalCodeLookup(const QString& host, MunicipalityOf municipalityOf,
                     int timeoutMs = kDefaultTimeoutMs);

    // The bound on a whole call, in milliseconds.
    int timeoutMs() const { return timeoutMs_; }

    // True with the six texts filled. An address is an answer whose keys
    // are texts of plausible sizes without control characters, with one of
    // the 27 states and a seven-digit IBGE code of a municipality of that
    // state in the program's list (whose name fills `cidade`); the street,
    // district and locality may be missing or empty. False, with the texts
    // empty and `failure` set to the message to show: "CEP não encontrado"
    // for a code the service does not know, "Erro ao consultar CEP: "
    // followed by the cause in Portuguese for anything else (network, HTTP,
    // the time-out, an answer too large, that is not the service's JSON
    // object, or whose address is not plausible, naming the key).
    bool ConsultarCep(const QString& cep, PostalAddress& address, QString& failure) const;

    // The string value of `key` in a JSON object text, its escapes decoded;
    // empty when the text is no JSON object or the key holds no text.
    static QString ExtrairCampoJson(const QString& json, const QString& key);

    // The address asked for a postal code's digits.
    static QUrl RequestUrl(const QString& host, const QString& code);

private:
    QString host_;
    MunicipalityOf municipalityOf_;
    int timeoutMs_;
};

} // namespace qv
