/*
 * Builds the five settings groups, ties each to this object and passes copying, saving and loading
 * on to them in one fixed order. The groups reach the INI section, the secret key and the owner's
 * façade through that tie, so it is set in the constructor, before they are used. Geral and
 * Arquivos may be derived objects handed in by a subclass; their virtual methods then handle the
 * extra keys.
 */
#include "nfe/services/config/TConfiguracoes.h"

#include "platform/files/IniFile.h"

namespace qv::nfe {

TConfiguracoes::TConfiguracoes(SettingsOwner* owner)
    : TConfiguracoes(owner, std::make_unique<TGeralConf>(), std::make_unique<TArquivosConf>()) {}

TConfiguracoes::TConfiguracoes(SettingsOwner* owner, std::unique_ptr<TGeralConf> geral,
                               std::unique_ptr<TArquivosConf> arquivos)
    : owner_(owner), geral_(std::move(geral)), webServices_(std::make_unique<TWebServicesConf>()),
      certificados_(std::make_unique<TCertificadosConf>()), arquivos_(std::move(arquivos)),
      respTec_(std::make_unique<TRespTecConf>()) {
    for (SettingsGroup* group : std::initializer_list<SettingsGroup*>{
             geral_.get(), webServices_.get(), certificados_.get(), arquivos_.get(),
             respTec_.get()})
        group->settings_ = this;
}

TConfiguracoes::~TConfiguracoes() = default;

void TConfiguracoes::AssignFrom(const TConfiguracoes& other) {
    geral_->AssignFrom(other.Geral());
    webServices_->AssignFrom(other.WebServices());
    certificados_->AssignFrom(other.Certificados());
    arquivos_->AssignFrom(other.Arquivos());
    respTec_->AssignFrom(other.RespTec());
}

void TConfiguracoes::SaveToIni(qv::IniFile& ini) const {
    geral_->SaveToIni(ini);
    webServices_->SaveToIni(ini);
    certificados_->SaveToIni(ini);
    arquivos_->SaveToIni(ini);
    respTec_->SaveToIni(ini);
}

void TConfiguracoes::LoadFromIni(const qv::IniFile& ini) {
    // Cleared before the groups run, because they append to it; clearing later would lose their
    // messages.
    UnreadSecrets.clear();
    geral_->LoadFromIni(ini);
    webServices_->LoadFromIni(ini);
    certificados_->LoadFromIni(ini);
    arquivos_->LoadFromIni(ini);
    respTec_->LoadFromIni(ini);
}

} // namespace qv::nfe
