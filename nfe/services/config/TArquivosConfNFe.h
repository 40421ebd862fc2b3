#pragma once

#include "nfe/services/config/TArquivosConf.h"

namespace qv::nfe {

// Files and folders of the NF-e component: the base folders of notes,
// events and voidings, and the folder rule of each.
class TArquivosConfNFe : public TArquivosConf {
public:
    bool EmissaoPathNFe = false;             // a note's date folder follows its emission date
    bool SalvarEvento = false;               // save the events the distribution service returns
    bool SalvarApenasNFeProcessadas = false; // save only notes with a protocol
    bool NormatizarMunicipios = false;
    QString PathNFe;
    QString PathInu;
    QString PathEvento;
    QString PathArquivoMunicipios;

    // Folder of a note file: PathNFe (or PathSalvar) with the parts the
    // settings ask for, the literal "NFe" or "NFCe" by the model code (for
    // code 0 the owner's model, for another code none). Created when missing.
    QString DocumentFolder(const QString& cnpj, const QString& ie, const QDateTime& date,
                           int modelCode = 0);
    // Folder of an event file, under PathEvento, with the event's short name
    // as a last part when AdicionarLiteral is on.
    QString EventFolder(TqvTpEvento eventType, const QString& cnpj, const QString& ie,
                        const QDateTime& date);
    // Folder of a voiding file, under PathInu, dated today.
    QString VoidingFolder(const QString& cnpj, const QString& ie);

    void AssignFrom(const TArquivosConf& other) override;
    void SaveToIni(qv::IniFile& ini) const override;
    void LoadFromIni(const qv::IniFile& ini) override;
};

} // namespace qv::nfe
