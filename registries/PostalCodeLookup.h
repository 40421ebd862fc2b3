#pragma once
#include <QString>
#include <QUrl>

namespace qv {

// The address a postal-code service gives for a postal code (CEP).
struct PostalAddress {
    QString logradouro; // street
    QString bairro;     // district
    QString localidade; // locality name
    QString uf;         // state letters
    QString ibge;       // IBGE municipality code
};

// Asks the postal-code web service of the build for the address of a CEP:
// GET https://<host>/ws/<8 digits>/json/, a flat JSON object back. The
// request waits for the answer (the window waits with it).
class PostalCodeLookup {
public:
    // The build's service host ("host" or "host:port", spoken to over
    // HTTPS; "scheme://host:port" names its own scheme).
    PostalCodeLookup();
    explicit PostalCodeLookup(const QString& host, int timeoutMs = 15000);

    // True with the five texts filled. False, with the texts empty and
    // `failure` set to the message to show: "CEP não encontrado" for a code
    // the service does not know, "Erro ao consultar CEP: " followed by the
    // error for anything else (network, HTTP, time-out).
    bool ConsultarCep(const QString& cep, PostalAddress& address, QString& failure) const;

    // The string value of `key` in a flat JSON text, unchanged (escape
    // sequences are not decoded); empty when the key or its closing quote
    // is missing. A blank after the colon is allowed.
    static QString ExtrairCampoJson(const QString& json, const QString& key);

    // The address asked for a postal code's digits.
    static QUrl RequestUrl(const QString& host, const QString& code);

private:
    QString host_;
    int timeoutMs_;
};

} // namespace qv
