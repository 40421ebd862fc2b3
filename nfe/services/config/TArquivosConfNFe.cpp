/*
 * Chooses the base folder and literal for notes, events and voidings, and leaves the building of
 * the path to the base class. Copying, saving and loading run the base class first and then handle
 * the fields added here. The base folders may be empty, in which case the builder falls back to
 * PathSalvar.
 */
#include "nfe/services/config/TArquivosConfNFe.h"

#include "nfe/services/config/TConfiguracoes.h"
#include "platform/files/DataFolder.h"
#include "platform/files/IniFile.h"

#include <QDir>

namespace qv::nfe {

// The chosen literal is passed twice, as the literal part and as the model text. For code 65 with
// the model directly before the literal, "NFCe" appears once, because the builder skips a literal
// the folder already ends with. Any code other than 0, 55 and 65 gives no literal, yet a model
// part still takes the owner's.
QString TArquivosConfNFe::DocumentFolder(const QString& cnpj, const QString& ie,
                                         const QDateTime& date, int modelCode) {
    QString literal;
    if (modelCode == 0)
        literal = Settings()->Owner() ? Settings()->Owner()->ModelLiteral() : QStringLiteral("NFe");
    else if (modelCode == 55)
        literal = QStringLiteral("NFe");
    else if (modelCode == 65)
        literal = QStringLiteral("NFCe");
    return BuildDocumentPath(PathNFe, literal, cnpj, ie, date, literal);
}

QString TArquivosConfNFe::EventFolder(TqvTpEvento eventType, const QString& cnpj, const QString& ie,
                                      const QDateTime& date) {
    QString folder =
        BuildDocumentPath(PathEvento, QStringLiteral("Evento"), cnpj, ie, date, QString());
    if (AdicionarLiteral) {
        // The event's name lies below everything the builder added, and that folder does not exist
        // until the next line creates it.
        folder = qv::WithTrailingSlash(folder) + TpEventoToName(eventType);
        QDir().mkpath(folder);
    }
    return folder;
}

QString TArquivosConfNFe::VoidingFolder(const QString& cnpj, const QString& ie) {
    // The null date makes the builder use the shop's current day.
    return BuildDocumentPath(PathInu, QStringLiteral("Inu"), cnpj, ie, QDateTime(), QString());
}

void TArquivosConfNFe::AssignFrom(const TArquivosConf& other) {
    TArquivosConf::AssignFrom(other);
    // The NF-e folders are copied too, or a copy would save elsewhere.
    if (const auto* nfe = dynamic_cast<const TArquivosConfNFe*>(&other)) {
        // A source of the plain base type skips this block, and the fields below keep their
        // present values.
        EmissaoPathNFe = nfe->EmissaoPathNFe;
        SalvarEvento = nfe->SalvarEvento;
        SalvarApenasNFeProcessadas = nfe->SalvarApenasNFeProcessadas;
        NormatizarMunicipios = nfe->NormatizarMunicipios;
        PathNFe = nfe->PathNFe;
        PathInu = nfe->PathInu;
        PathEvento = nfe->PathEvento;
        PathArquivoMunicipios = nfe->PathArquivoMunicipios;
    }
}

void TArquivosConfNFe::SaveToIni(qv::IniFile& ini) const {
    TArquivosConf::SaveToIni(ini);
    const QString section = Settings()->IniSection;
    // The base class has the same check, but its return ends only its own part, so it is repeated
    // here.
    if (section.isEmpty())
        return;
    ini.WriteBool(section, QStringLiteral("SalvarEvento"), SalvarEvento);
    ini.WriteBool(section, QStringLiteral("SalvarApenasNFeProcessadas"),
                  SalvarApenasNFeProcessadas);
    ini.WriteBool(section, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    ini.WriteBool(section, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    // These folders are written as they stand, unlike the base class's paths: an empty one stays
    // empty in the file and goes on following PathSalvar.
    ini.WriteString(section, QStringLiteral("PathNFe"), PathNFe);
    ini.WriteString(section, QStringLiteral("PathInu"), PathInu);
    ini.WriteString(section, QStringLiteral("PathEvento"), PathEvento);
    ini.WriteString(section, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

void TArquivosConfNFe::LoadFromIni(const qv::IniFile& ini) {
    TArquivosConf::LoadFromIni(ini);
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    // As in the base class, the current values serve as fallbacks for absent keys.
    SalvarEvento = ini.ReadBool(section, QStringLiteral("SalvarEvento"), SalvarEvento);
    SalvarApenasNFeProcessadas = ini.ReadBool(section, QStringLiteral("SalvarApenasNFeProcessadas"),
                                              SalvarApenasNFeProcessadas);
    EmissaoPathNFe = ini.ReadBool(section, QStringLiteral("EmissaoPathNFe"), EmissaoPathNFe);
    NormatizarMunicipios =
        ini.ReadBool(section, QStringLiteral("NormatizarMunicipios"), NormatizarMunicipios);
    PathNFe = ini.ReadString(section, QStringLiteral("PathNFe"), PathNFe);
    PathInu = ini.ReadString(section, QStringLiteral("PathInu"), PathInu);
    PathEvento = ini.ReadString(section, QStringLiteral("PathEvento"), PathEvento);
    PathArquivoMunicipios =
        ini.ReadString(section, QStringLiteral("PathArquivoMunicipios"), PathArquivoMunicipios);
}

} // namespace qv::nfe
