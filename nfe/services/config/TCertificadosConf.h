#pragma once

#include "nfe/services/config/SettingsGroup.h"
#include "nfe/services/security/ScrambledSecret.h"

#include <QByteArray>
#include <QString>

namespace qv {
class IniFile;
}

namespace qv::nfe {

// Where the taxpayer's certificate comes from and its password. A source
// is stored only when it changes, and then handed to the owning component's
// security façade.
class TCertificadosConf : public SettingsGroup {
public:
    QString URLPFX() const { return urlPFX_; }
    void SetURLPFX(const QString& value);
    QString ArquivoPFX() const { return arquivoPFX_; }
    void SetArquivoPFX(const QString& value);
    // The PKCS#12 data itself; kept in the INI file as Base64.
    QByteArray DadosPFX() const { return dadosPFX_; }
    void SetDadosPFX(const QByteArray& value);
    // Stored without blanks, in upper case.
    QString NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const QString& value);
    // Never kept in plain text, in memory or in the INI file.
    QString Senha() const { return senha_.Value(); }
    void SetSenha(const QString& value);
    // The stored form of the password (tests check it is not plain).
    QString ScrambledSenha() const { return senha_.Scrambled(); }
    bool VerificarValidade = true; // refuse to send with an expired certificate

    virtual void AssignFrom(const TCertificadosConf& other);
    virtual void SaveToIni(qv::IniFile& ini) const;
    virtual void LoadFromIni(const qv::IniFile& ini);

private:
    QString urlPFX_;
    QString arquivoPFX_;
    QByteArray dadosPFX_;
    QString numeroSerie_;
    ScrambledSecret senha_;
};

} // namespace qv::nfe
