/*
 * Derives a certificate holder's name and tax number, and the authority's name, from the CN part
 * of subject and issuer lines, and stores them beside the certificate's other data. SetSubjectText
 * and SetIssuerText run the derivations only when the text changes; Clear forgets both texts as
 * well, so the next certificate's text is derived afresh even if it is equal.
 */
#include "nfe/services/security/TDadosCertificado.h"

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TextRoutines.h"

namespace qv::nfe {

namespace {

// The common name's value: from after "CN=" to the next part separator
// (",") or the end. Empty when there is no common name.
QString CommonName(const QString& text) {
    const int at = text.indexOf(QLatin1String("CN="));
    if (at < 0)
        return QString();
    const int start = at + 3;
    const int comma = text.indexOf(QLatin1Char(','), start);
    return comma < 0 ? text.mid(start) : text.mid(start, comma - start);
}

} // namespace

QString HolderNameFromSubject(const QString& subject) {
    const QString cn = CommonName(subject);
    const int colon = cn.indexOf(QLatin1Char(':'));
    return colon < 0 ? cn : cn.left(colon);
}

QString HolderCnpjFromSubject(const QString& subject) {
    const QString cn = CommonName(subject);
    const int colon = cn.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    // At most 14 characters after the colon are read, then reduced to digits: 14 with good check
    // digits make a CNPJ, 11 a CPF, and anything else gives an empty result.
    const QString digits = OnlyDigits(cn.mid(colon + 1, 14));
    if (digits.size() == 14 && CheckCnpj(digits))
        return digits;
    if (digits.size() == 11 && CheckCpf(digits))
        return digits;
    return QString();
}

QString AuthorityFromIssuer(const QString& issuer) {
    QString cn = CommonName(issuer);
    // With "CN=AC Exemplo RFB v5" the cut at "RFB" leaves "AC Exemplo ", trimmed to "AC Exemplo".
    const int rfb = cn.indexOf(QLatin1String("RFB"));
    if (rfb >= 0)
        cn = cn.left(rfb);
    return cn.trimmed();
}

TDadosCertificado::TDadosCertificado() {
    Clear();
}

void TDadosCertificado::SetSubjectText(const QString& text) {
    if (text == subjectText_)
        return;
    subjectText_ = text;
    HolderName = HolderNameFromSubject(text);
    HolderCnpj = HolderCnpjFromSubject(text);
}

void TDadosCertificado::SetIssuerText(const QString& text) {
    if (text == issuerText_)
        return;
    issuerText_ = text;
    CertifyingAuthority = AuthorityFromIssuer(text);
}

void TDadosCertificado::Clear() {
    Sha1Fingerprint.clear();
    CertifyingAuthority.clear();
    HolderCnpj.clear();
    ExpiryDate = QDateTime();
    SerialNumber.clear();
    HolderName.clear();
    KeyKind = 0;
    CertificateBase64.clear();
    subjectText_.clear();
    issuerText_.clear();
}

TDadosCertificado& TListaCertificados::AddNew() {
    // Each item has its own allocation, so the returned reference stays valid when the vector
    // grows, until Clear.
    items_.push_back(std::make_unique<TDadosCertificado>());
    return *items_.back();
}

} // namespace qv::nfe
