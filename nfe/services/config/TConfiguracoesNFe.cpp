/*
 * Supplies the NF-e general and files groups, which the static casts in Geral() and Arquivos()
 * depend on.
 */
#include "nfe/services/config/TConfiguracoesNFe.h"

namespace qv::nfe {

TConfiguracoesNFe::TConfiguracoesNFe(SettingsOwner* owner)
    : TConfiguracoes(owner, std::make_unique<TGeralConfNFe>(),
                     std::make_unique<TArquivosConfNFe>()) {
    IniSection = QStringLiteral("NFe");
    WebServices().ServicesResourceName = QStringLiteral("QvNFeServicos");
}

} // namespace qv::nfe
