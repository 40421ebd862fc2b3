/*
 * Works out the folders where documents are saved and creates them. A base folder, the caller's or
 * PathSalvar, grows by the parts OrdenacaoPath lists, and the download methods feed the same
 * builder with a base of their own. Unset paths take their default on first read and keep it,
 * which is why const getters write mutable fields. The settings object supplies the state, the
 * owner and the INI section, so this group must be attached to one before folders are built or
 * settings are saved or loaded.
 */
#include "nfe/services/config/TArquivosConf.h"

#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/config/SettingsOwner.h"
#include "nfe/services/config/TConfiguracoes.h"
#include "nfe/services/config/TWebServicesConf.h"
#include "nfe/services/security/TDFeSSL.h"
#include "platform/files/DataFolder.h"
#include "platform/files/IniFile.h"

#include <QCoreApplication>
#include <QDir>

namespace qv::nfe {

namespace {

QString DefaultFolder(const QString& name) {
    return QDir(qv::DataFolder()).filePath(name);
}

// The folder with a sub-folder added.
void AddPart(QString& folder, const QString& part) {
    folder = qv::WithTrailingSlash(folder) + part;
}

} // namespace

QString TArquivosConf::PathSalvar() const {
    if (pathSalvar_.isEmpty())
        pathSalvar_ = DefaultFolder(QStringLiteral("Docs"));
    // The slash is added on return and not stored, so the field keeps the text as it was set.
    return qv::WithTrailingSlash(pathSalvar_);
}

QString TArquivosConf::PathSchemas() const {
    // The schema packages travel with the program: the build puts them
    // beside it, not among the shop's files.
    if (pathSchemas_.isEmpty())
        pathSchemas_ = DefaultSchemasFolder();
    return qv::WithTrailingSlash(pathSchemas_);
}

QString TArquivosConf::DefaultSchemasFolder() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Schemas"));
}

// The default takes the resource name as it stands at the first read; a later change of
// ServicesResourceName does not move it. While the path is unset this needs the settings object.
QString TArquivosConf::IniServicos() const {
    if (iniServicos_.isEmpty())
        iniServicos_ =
            DefaultFolder(Settings()->WebServices().ServicesResourceName + QStringLiteral(".ini"));
    return iniServicos_;
}

// This setter and the next keep one rule between them: porDia_ is never true while porMes_ is
// false, because a day folder holds only "dd" and needs its month above it.
void TArquivosConf::SetSepararPorMes(bool value) {
    porMes_ = value;
    if (!value)
        porDia_ = false;
}

void TArquivosConf::SetSepararPorDia(bool value) {
    porDia_ = value;
    if (value)
        porMes_ = true;
}

// Walks the order list once, adding parts to the folder from left to right, so the list's order is
// the nesting of the folders. A part with no value is left out, except the model, which is added
// even when empty.
QString TArquivosConf::BuildDocumentPath(const QString& baseFolder, const QString& literal,
                                         const QString& cnpj, const QString& ie,
                                         const QDateTime& date, const QString& modelText) {
    QString folder = baseFolder.isEmpty() ? PathSalvar() : baseFolder;
    // An order given by the caller wins over the flags. An empty one is filled from them as CNPJ,
    // IE, model, date, literal, and stays filled for later calls. With every flag off it stays
    // empty and the base itself is the result.
    if (OrdenacaoPath.Count() == 0) {
        if (SepararPorCNPJ)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opCNPJ);
        if (SepararPorIE)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opIE);
        if (SepararPorModelo)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opModelo);
        if (porAno_ || porMes_ || porDia_)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opData);
        if (AdicionarLiteral)
            OrdenacaoPath.Add(TTagOrdenacaoPath::opLiteral);
    }
    SettingsOwner* owner = Settings()->Owner();
    for (const TTagOrdenacaoPath item : OrdenacaoPath.Items()) {
        switch (item) {
        case TTagOrdenacaoPath::opCNPJ: {
            QString digits = OnlyDigits(cnpj);
            if (digits.isEmpty() && owner && owner->OwnerSSL()) {
                // The certificate's firm; none when no certificate can be read.
                try {
                    // Reading the certificate may throw. The exception ends here, so the document
                    // is still given a folder, just without the CNPJ part.
                    digits = OnlyDigits(owner->OwnerSSL()->CertificateCnpj());
                } catch (const std::exception&) {
                }
            }
            if (!digits.isEmpty())
                AddPart(folder, digits);
            break;
        }
        case TTagOrdenacaoPath::opModelo:
            // The owner's literal stands in only for an empty model text; without an owner the
            // empty text is used as it is.
            AddPart(folder, modelText.isEmpty() && owner ? owner->ModelLiteral() : modelText);
            break;
        case TTagOrdenacaoPath::opData: {
            // The shop's month of the document, whatever this machine's zone
            // and the offset the moment carries: a note of a month's last
            // evening and all its files stay in that month.
            const QString uf = Settings()->WebServices().UF();
            // An invalid date counts as now, also taken in the shop's zone, so both cases split by
            // the same calendar.
            const QDate day = (date.isValid() ? InShopZone(uf, date) : ShopNow(uf)).date();
            if (porAno_)
                AddPart(folder, day.toString(QStringLiteral("yyyy")));
            // 31 January 2024 gives "2024/01" with year and month on, but "202401" with the month
            // alone, so that the Januaries of two years do not share a folder.
            if (porMes_)
                AddPart(folder,
                        day.toString(porAno_ ? QStringLiteral("MM") : QStringLiteral("yyyyMM")));
            if (porMes_ && porDia_)
                AddPart(folder, day.toString(QStringLiteral("dd")));
            break;
        }
        case TTagOrdenacaoPath::opLiteral: {
            // Slashes are cut from a copy so that the comparison sees the last name. A base
            // "Docs/NFe/" does not gain a second "NFe", but once a date part follows it the folder
            // ends in digits and the literal is added.
            QString bare = folder;
            while (bare.endsWith(QLatin1Char('/')))
                bare.chop(1);
            if (!literal.isEmpty() && !bare.endsWith(literal))
                AddPart(folder, literal);
            break;
        }
        case TTagOrdenacaoPath::opIE: {
            const QString digits = OnlyDigits(ie);
            if (!digits.isEmpty())
                AddPart(folder, digits);
            break;
        }
        case TTagOrdenacaoPath::opNenhum:
            break;
        }
    }
    QDir().mkpath(folder);
    return folder;
}

// An empty download folder is set to PathSalvar here and keeps that value, so a later change of
// PathSalvar does not move the downloads.
QString TArquivosConf::DownloadBase(const QString& name) {
    if (DownloadDFe.PathDownload.isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    QString base = DownloadDFe.PathDownload;
    if (DownloadDFe.SepararPorNome && !name.isEmpty()) {
        QString letters;
        // Blanks and punctuation are dropped because the name becomes a folder: "Loja A & B Ltda."
        // gives "LojaABLtda". Accented letters stay.
        for (const QChar c : name)
            if (c.isLetterOrNumber())
                letters += c;
        AddPart(base, letters);
    }
    return base;
}

QString TArquivosConf::DownloadFolder(const QString& name, const QString& cnpj, const QString& ie,
                                      const QDateTime& date) {
    // The empty model text lets a model part fall back to the owner's literal.
    return BuildDocumentPath(DownloadBase(name), QStringLiteral("Down"), cnpj, ie, date, QString());
}

QString TArquivosConf::DownloadEventFolder(TqvTpEvento eventType, const QString& name,
                                           const QString& cnpj, const QString& ie,
                                           const QDateTime& date) {
    QString folder =
        BuildDocumentPath(DownloadBase(name), QStringLiteral("Evento"), cnpj, ie, date, QString());
    // The builder takes a single literal, already used for "Evento", so the event's name is added
    // afterwards. The builder created only the parent, hence the second mkpath.
    if (AdicionarLiteral) {
        AddPart(folder, TpEventoToName(eventType));
        QDir().mkpath(folder);
    }
    return folder;
}

void TArquivosConf::AssignFrom(const TArquivosConf& other) {
    // The getters are read instead of the fields, so unset paths of the other object arrive here
    // already resolved to its defaults.
    pathSalvar_ = other.PathSalvar();
    pathSchemas_ = other.PathSchemas();
    iniServicos_ = other.IniServicos();
    Salvar = other.Salvar;
    AdicionarLiteral = other.AdicionarLiteral;
    SepararPorCNPJ = other.SepararPorCNPJ;
    SepararPorIE = other.SepararPorIE;
    SepararPorModelo = other.SepararPorModelo;
    SetSepararPorAno(other.SepararPorAno());
    SetSepararPorMes(other.SepararPorMes());
    SetSepararPorDia(other.SepararPorDia());
    DownloadDFe = other.DownloadDFe;
    // Cleared first, so that no part of this object's earlier order survives the copy.
    OrdenacaoPath.Clear();
    for (const TTagOrdenacaoPath item : other.OrdenacaoPath.Items())
        OrdenacaoPath.Add(item);
}

// Writes the settings under the section named by the settings object; an empty name means nothing
// is stored. OrdenacaoPath is not written, only the flags from which an empty order is filled.
void TArquivosConf::SaveToIni(qv::IniFile& ini) const {
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    // The three paths go out through their getters, so a default that was never set is written as
    // a full path and comes back as an explicit value.
    ini.WriteString(section, QStringLiteral("PathSalvar"), PathSalvar());
    ini.WriteString(section, QStringLiteral("PathSchemas"), PathSchemas());
    ini.WriteString(section, QStringLiteral("IniServicos"), IniServicos());
    ini.WriteBool(section, QStringLiteral("SalvarArq"), Salvar);
    ini.WriteBool(section, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    ini.WriteBool(section, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    ini.WriteBool(section, QStringLiteral("SepararPorIE"), SepararPorIE);
    ini.WriteBool(section, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    ini.WriteBool(section, QStringLiteral("SepararPorAno"), porAno_);
    ini.WriteBool(section, QStringLiteral("SepararPorMes"), porMes_);
    ini.WriteBool(section, QStringLiteral("SepararPorDia"), porDia_);
    ini.WriteString(section, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    ini.WriteBool(section, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

// Each read passes the current value as the fallback, so a key absent from the file leaves its
// setting unchanged.
void TArquivosConf::LoadFromIni(const qv::IniFile& ini) {
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    pathSalvar_ = ini.ReadString(section, QStringLiteral("PathSalvar"), PathSalvar());
    pathSchemas_ = ini.ReadString(section, QStringLiteral("PathSchemas"), PathSchemas());
    iniServicos_ = ini.ReadString(section, QStringLiteral("IniServicos"), IniServicos());
    Salvar = ini.ReadBool(section, QStringLiteral("SalvarArq"), Salvar);
    AdicionarLiteral = ini.ReadBool(section, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    SepararPorCNPJ = ini.ReadBool(section, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    SepararPorIE = ini.ReadBool(section, QStringLiteral("SepararPorIE"), SepararPorIE);
    SepararPorModelo = ini.ReadBool(section, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    SetSepararPorAno(ini.ReadBool(section, QStringLiteral("SepararPorAno"), porAno_));
    // Month goes before day. A file with the month off and the day on ends with both on, since the
    // day setter runs last. With the month off and no day key, the day stays off, because this
    // call has just cleared it.
    SetSepararPorMes(ini.ReadBool(section, QStringLiteral("SepararPorMes"), porMes_));
    SetSepararPorDia(ini.ReadBool(section, QStringLiteral("SepararPorDia"), porDia_));
    DownloadDFe.PathDownload =
        ini.ReadString(section, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    DownloadDFe.SepararPorNome = ini.ReadBool(section, QStringLiteral("Download.SepararPorNome"),
                                              DownloadDFe.SepararPorNome);
}

} // namespace qv::nfe
