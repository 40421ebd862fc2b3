#pragma once

// Keys, documents and small helpers shared by the tests of the service
// messages.

#include "nfe/model/TGerador.h"
#include "nfe/model/TSignature.h"
#include "nfe/model/TTimeZoneConf.h"

#include <QString>
#include <QStringList>

namespace qv::nfe::samples {

// NFC-e of the shop: state 35, January 2024, CNPJ 11.222.333/0001-81,
// series 1, number 123.
inline const QString kKey = QStringLiteral("35240111222333000181650010000001231123456783");
// Two NF-e of the shop, numbers 124 and 125.
inline const QString kNFeKey = QStringLiteral("35240111222333000181550010000001241123456796");
inline const QString kOtherNFeKey = QStringLiteral("35240111222333000181550010000001251123456700");
// An NF-e of series 920: an issuer with a CPF (123.456.789-09) in the CNPJ place.
inline const QString kCpfIssuerKey = QStringLiteral("35240100012345678909559200000000101123456719");
inline const QString kShopCnpj = QStringLiteral("11222333000181");
inline const QString kNamespace = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

// The offsets of the written date-times follow the state, not the machine.
inline void UseStateTimeZones() {
    TTimeZoneConf conf;
    conf.SetModoDeteccao(tzPCN);
    GetTimeZoneConf().Assign(conf);
}

// The element cut out of a text, from its start tag to its end tag; empty
// when absent.
inline QString Element(const QString& text, const QString& name) {
    qsizetype start = text.indexOf(QLatin1Char('<') + name + QLatin1Char(' '));
    if (start < 0)
        start = text.indexOf(QLatin1Char('<') + name + QLatin1Char('>'));
    const QString end = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype stop = text.indexOf(end, start);
    return start < 0 || stop < 0 ? QString() : text.mid(start, stop + end.size() - start);
}

// Signature values that are Base64 but sign nothing: enough for a schema,
// which asks for the Signature group of a signed request.
inline void FakeSignature(TSignature& signature, const QString& id) {
    signature.URI = QLatin1Char('#') + id;
    signature.DigestValue = QStringLiteral("q1Jd0Vq8ZqxJ2Xp6cQh2yV1m0Ks=");
    signature.SignatureValue = QStringLiteral("c2lnbmF0dXJlLXZhbHVlLW9mLXRoZS10ZXN0cw==");
    signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhdGUtb2YtdGhlLXRlc3Rz");
}

// The alerts raised under a field code, one per line.
inline QString AlertsOf(const QStringList& alerts, const QString& code) {
    QStringList found;
    for (const QString& alert : alerts) {
        if (alert.contains(QStringLiteral("ID:") + code + QLatin1Char('/')))
            found.append(alert);
    }
    return found.join(QLatin1Char('\n'));
}

} // namespace qv::nfe::samples
