#pragma once

#include "nfe/services/config/SettingsOwner.h"
#include "nfe/services/config/TArquivosConf.h"
#include "nfe/services/config/TCertificadosConf.h"
#include "nfe/services/config/TGeralConf.h"
#include "nfe/services/config/TRespTecConf.h"
#include "nfe/services/config/TWebServicesConf.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qv {
class IniFile;
}

namespace qv::nfe {

// The settings of an electronic-document component, in five groups. They
// copy themselves from other settings and go to and from an INI file
// (sections "DFe", "Proxy" and IniSection). Without an owner nothing is
// forwarded to a security façade.
class TConfiguracoes {
public:
    explicit TConfiguracoes(SettingsOwner* owner = nullptr);
    virtual ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    SettingsOwner* Owner() const { return owner_; }
    // The owner's security façade; null without an owner or while it is
    // being built.
    TDFeSSL* SSL() const { return owner_ ? owner_->OwnerSSL() : nullptr; }

    TGeralConf& Geral() { return *geral_; }
    const TGeralConf& Geral() const { return *geral_; }
    TWebServicesConf& WebServices() { return *webServices_; }
    const TWebServicesConf& WebServices() const { return *webServices_; }
    TCertificadosConf& Certificados() { return *certificados_; }
    const TCertificadosConf& Certificados() const { return *certificados_; }
    TArquivosConf& Arquivos() { return *arquivos_; }
    const TArquivosConf& Arquivos() const { return *arquivos_; }
    TRespTecConf& RespTec() { return *respTec_; }
    const TRespTecConf& RespTec() const { return *respTec_; }

    QString IniSection;  // section of the document's own keys; empty writes none
    QString IniCryptKey; // key of the secrets in the INI file
    // The secrets the last LoadFromIni could not read back (each a message
    // naming it); they read empty.
    QStringList UnreadSecrets;

    virtual void AssignFrom(const TConfiguracoes& other);
    // The groups in the order Geral, WebServices, Certificados, Arquivos, RespTec.
    virtual void SaveToIni(qv::IniFile& ini) const;
    virtual void LoadFromIni(const qv::IniFile& ini);

protected:
    // For settings of a document kind: its own general and files groups.
    TConfiguracoes(SettingsOwner* owner, std::unique_ptr<TGeralConf> geral,
                   std::unique_ptr<TArquivosConf> arquivos);

private:
    SettingsOwner* owner_;
    std::unique_ptr<TGeralConf> geral_;
    std::unique_ptr<TWebServicesConf> webServices_;
    std::unique_ptr<TCertificadosConf> certificados_;
    std::unique_ptr<TArquivosConf> arquivos_;
    std::unique_ptr<TRespTecConf> respTec_;
};

} // namespace qv::nfe
