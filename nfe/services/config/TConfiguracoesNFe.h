#pragma once

#include "nfe/services/config/TArquivosConfNFe.h"
#include "nfe/services/config/TConfiguracoes.h"
#include "nfe/services/config/TGeralConfNFe.h"

namespace qv::nfe {

// The settings of the NF-e component: section "NFe" of the INI file, the
// services resource "QvNFeServicos", and the NF-e general and files groups.
class TConfiguracoesNFe : public TConfiguracoes {
public:
    explicit TConfiguracoesNFe(SettingsOwner* owner = nullptr);

    TGeralConfNFe& Geral() { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    const TGeralConfNFe& Geral() const {
        return static_cast<const TGeralConfNFe&>(TConfiguracoes::Geral());
    }
    TArquivosConfNFe& Arquivos() {
        return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos());
    }
    const TArquivosConfNFe& Arquivos() const {
        return static_cast<const TArquivosConfNFe&>(TConfiguracoes::Arquivos());
    }
};

} // namespace qv::nfe
