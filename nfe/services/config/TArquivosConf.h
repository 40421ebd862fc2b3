#pragma once

#include "nfe/model/EventCodes.h"
#include "nfe/services/config/SettingsGroup.h"
#include "nfe/services/config/TDownloadConf.h"
#include "nfe/services/config/TOrdenacaoPath.h"

#include <QDateTime>
#include <QString>

namespace qv {
class IniFile;
}

namespace qv::nfe {

// Files and folders: where documents are saved and how their folders are
// split (by CNPJ, state registration, model, date, literal), where the
// schemas lie, and which file replaces the program's services INI.
class TArquivosConf : public SettingsGroup {
public:
    // Base folder of saved documents, ending with "/"; empty reads as the
    // data folder's "Docs/" (fixed the first time it is read).
    QString PathSalvar() const;
    void SetPathSalvar(const QString& value) { pathSalvar_ = value; }
    // Folder of the XSD schema files, ending with "/"; empty reads as
    // DefaultSchemasFolder().
    QString PathSchemas() const;
    void SetPathSchemas(const QString& value) { pathSchemas_ = value; }
    // The folder "Schemas" beside the program, which the build fills with
    // the schema packages the program carries (not the data folder: the
    // packages travel with the program, not with the shop's files).
    static QString DefaultSchemasFolder();
    // File that replaces the services INI resource; empty reads as the
    // resource's name + ".ini" in the data folder.
    QString IniServicos() const;
    void SetIniServicos(const QString& value) { iniServicos_ = value; }

    bool Salvar = true; // save signed documents and the services' answers
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    TOrdenacaoPath OrdenacaoPath;
    bool SepararPorAno() const { return porAno_; }
    void SetSepararPorAno(bool value) { porAno_ = value; }
    // Turning it off also turns SepararPorDia off.
    bool SepararPorMes() const { return porMes_; }
    void SetSepararPorMes(bool value);
    // Turning it on also turns SepararPorMes on.
    bool SepararPorDia() const { return porDia_; }
    void SetSepararPorDia(bool value);
    TDownloadConf DownloadDFe;

    // The folder of a document: the base (PathSalvar when empty) followed
    // by the parts OrdenacaoPath names; created when missing. A null date
    // means now. The result ends with "/" only when the base did and no
    // part was added, or when the model part was empty.
    virtual QString BuildDocumentPath(const QString& baseFolder, const QString& literal,
                                      const QString& cnpj, const QString& ie, const QDateTime& date,
                                      const QString& modelText);
    // Folders of the documents and events of the distribution service.
    QString DownloadFolder(const QString& name, const QString& cnpj, const QString& ie,
                           const QDateTime& date);
    QString DownloadEventFolder(TqvTpEvento eventType, const QString& name, const QString& cnpj,
                                const QString& ie, const QDateTime& date);

    virtual void AssignFrom(const TArquivosConf& other);
    virtual void SaveToIni(qv::IniFile& ini) const;
    virtual void LoadFromIni(const qv::IniFile& ini);

private:
    QString DownloadBase(const QString& name);

    mutable QString pathSalvar_;
    mutable QString pathSchemas_;
    mutable QString iniServicos_;
    bool porAno_ = false;
    bool porMes_ = false;
    bool porDia_ = false;
};

} // namespace qv::nfe
