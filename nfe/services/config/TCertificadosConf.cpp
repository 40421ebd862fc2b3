/*
 * Holds the certificate settings and passes each change on to the owning component's security
 * façade. Copying and loading go through the same setters, so the façade follows them too. Without
 * a façade a value is only stored. VerificarValidade is a plain field and is not forwarded.
 */
#include "nfe/services/config/TCertificadosConf.h"

#include "nfe/services/config/TConfiguracoes.h"
#include "nfe/services/security/TDFeSSL.h"
#include "platform/files/IniFile.h"

#include <QRegularExpression>

namespace qv::nfe {

namespace {

// The section is fixed, not taken from IniSection, so these settings are stored even when that
// name is empty.
const QString kDFe = QStringLiteral("DFe");

} // namespace

void TCertificadosConf::SetURLPFX(const QString& value) {
    // An unchanged value ends the call before the façade is told again; the other setters follow
    // the same pattern.
    if (value == urlPFX_)
        return;
    urlPFX_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->SetURLPFX(value);
}

void TCertificadosConf::SetArquivoPFX(const QString& value) {
    if (value == arquivoPFX_)
        return;
    arquivoPFX_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->SetArquivoPFX(value);
}

void TCertificadosConf::SetDadosPFX(const QByteArray& value) {
    if (value == dadosPFX_)
        return;
    dadosPFX_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->SetDadosPFX(value);
}

void TCertificadosConf::SetNumeroSerie(const QString& value) {
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    // Normalised before the comparison, so "1a 2b" and "1A2B" count as the same serial and the
    // façade receives "1A2B".
    const QString serial = QString(value).remove(blanks).toUpper().trimmed();
    if (serial == numeroSerie_)
        return;
    numeroSerie_ = serial;
    if (TDFeSSL* ssl = SSL())
        ssl->SetNumeroSerie(serial);
}

void TCertificadosConf::SetSenha(const QString& value) {
    // The holder of the password reports whether to go on; on false the façade is not called.
    if (!senha_.Set(value))
        return;
    if (TDFeSSL* ssl = SSL())
        ssl->SetSenha(value);
}

void TCertificadosConf::AssignFrom(const TCertificadosConf& other) {
    SetDadosPFX(other.DadosPFX());
    SetSenha(other.Senha());
    SetNumeroSerie(other.NumeroSerie());
    SetArquivoPFX(other.ArquivoPFX());
    SetURLPFX(other.URLPFX());
    VerificarValidade = other.VerificarValidade;
}

void TCertificadosConf::SaveToIni(qv::IniFile& ini) const {
    ini.WriteString(kDFe, QStringLiteral("URLPFX"), urlPFX_);
    ini.WriteString(kDFe, QStringLiteral("ArquivoPFX"), arquivoPFX_);
    // The raw bytes are written as Base64 because an INI value is text: three bytes become four
    // characters.
    ini.WriteString(kDFe, QStringLiteral("DadosPFX"), QString::fromLatin1(dadosPFX_.toBase64()));
    ini.WriteString(kDFe, QStringLiteral("Senha"),
                    SecretForIni(Senha(), Settings()->IniCryptKey, PlainForm::Base64));
    ini.WriteString(kDFe, QStringLiteral("NumeroSerie"), numeroSerie_);
    ini.WriteBool(kDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

void TCertificadosConf::LoadFromIni(const qv::IniFile& ini) {
    SetURLPFX(ini.ReadString(kDFe, QStringLiteral("URLPFX"), urlPFX_));
    SetArquivoPFX(ini.ReadString(kDFe, QStringLiteral("ArquivoPFX"), arquivoPFX_));
    // Unlike the paths above, the certificate data and the password are read without the current
    // value as a fallback.
    SetDadosPFX(
        QByteArray::fromBase64(ini.ReadString(kDFe, QStringLiteral("DadosPFX")).toLatin1()));
    QString problem;
    SetSenha(SecretFromIni(ini.ReadString(kDFe, QStringLiteral("Senha")), Settings()->IniCryptKey,
                           PlainForm::Base64, &problem));
    // A password that cannot be read does not stop the load: the reason is added to UnreadSecrets
    // and the remaining keys are still read.
    if (!problem.isEmpty())
        Settings()->UnreadSecrets
            << QStringLiteral("A senha do certificado ([DFe] Senha) não pôde ser lida: ") + problem;
    SetNumeroSerie(ini.ReadString(kDFe, QStringLiteral("NumeroSerie"), numeroSerie_));
    VerificarValidade = ini.ReadBool(kDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

} // namespace qv::nfe
