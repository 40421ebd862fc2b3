#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace qv::nfe {

// What the program knows of one certificate: read by a certificate back-end
// from the loaded certificate, or one item of a store's list. Setting the
// subject or issuer text derives the holder's name and CNPJ/CPF or the
// certifying authority from it.
class TDadosCertificado {
public:
    TDadosCertificado();

    QString Sha1Fingerprint;     // SHA-1 of the DER, upper-case hexadecimal
    QString CertifyingAuthority; // derived from the issuer text
    QString HolderCnpj;          // CNPJ or CPF, digits only, or empty
    QDateTime ExpiryDate;        // not-after in local time; invalid when unknown
    QString SerialNumber;        // upper-case hexadecimal
    QString HolderName;          // derived from the subject text
    int KeyKind = 0;             // 0 unknown, 1 software key, 2 hardware key
    QString CertificateBase64;   // the DER certificate, Base64 on one line

    const QString& SubjectText() const { return subjectText_; }
    void SetSubjectText(const QString& text);
    const QString& IssuerText() const { return issuerText_; }
    void SetIssuerText(const QString& text);

    void Clear();

private:
    QString subjectText_;
    QString issuerText_;
};

// The certificates of a store, owned by the list.
class TListaCertificados {
public:
    int Count() const { return int(items_.size()); }
    TDadosCertificado& ItemAt(int index) { return *items_.at(std::size_t(index)); }
    TDadosCertificado& AddNew();
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TDadosCertificado>> items_;
};

// Derivations from a subject or issuer line of "KEY=value" parts. Only the
// common name counts: a colon or "RFB" in a later part says nothing of the
// holder or the authority.
QString HolderNameFromSubject(const QString& subject);
QString HolderCnpjFromSubject(const QString& subject);
QString AuthorityFromIssuer(const QString& issuer);

} // namespace qv::nfe
