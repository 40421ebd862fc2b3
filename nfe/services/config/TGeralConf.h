#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/services/config/SettingsGroup.h"
#include "nfe/services/security/SecurityEnums.h"

#include <QString>

namespace qv {
class IniFile;
}

namespace qv::nfe {

// General behaviour of the component: which libraries the security façade
// uses, the emission type of new notes, and the writer's options.
class TGeralConf : public SettingsGroup {
public:
    static const QString kDefaultFormatoAlerta;

    // A preset of the three libraries below. Setting it sets the three
    // through their setters; each of them, once set, derives the preset
    // again (libCustom when the three match no preset). With an owning
    // component the façade is told first: a library it refuses (the
    // Windows ones) raises its message and nothing changes.
    TSSLLib SSLLib() const { return sslLib_; }
    void SetSSLLib(TSSLLib value);
    TSSLCryptLib SSLCryptLib() const { return cryptLib_; }
    void SetSSLCryptLib(TSSLCryptLib value);
    TSSLHttpLib SSLHttpLib() const { return httpLib_; }
    void SetSSLHttpLib(TSSLHttpLib value);
    TSSLXmlSignLib SSLXmlSignLib() const { return xmlSignLib_; }
    void SetSSLXmlSignLib(TSSLXmlSignLib value);

    TqvTipoEmissao FormaEmissao = TqvTipoEmissao::teNormal;
    // The emission type's code, 1 to 9.
    int FormaEmissaoCodigo() const;
    bool Salvar = true;           // save the services' requests and answers
    bool ExibirErroSchema = true; // validation errors carry the validator's detail
    // The alert format; a text with none of the placeholders reads back as
    // the default.
    QString FormatoAlerta() const;
    void SetFormatoAlerta(const QString& value) { formatoAlerta_ = value; }
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    virtual void AssignFrom(const TGeralConf& other);
    virtual void SaveToIni(qv::IniFile& ini) const;
    virtual void LoadFromIni(const qv::IniFile& ini);

private:
    void DeriveSSLLib();

    TSSLLib sslLib_ = libNone;
    TSSLCryptLib cryptLib_ = cryNone;
    TSSLHttpLib httpLib_ = httpNone;
    TSSLXmlSignLib xmlSignLib_ = xsNone;
    bool deriveSSLLib_ = true;
    QString formatoAlerta_;
};

} // namespace qv::nfe
