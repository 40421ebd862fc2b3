/*
 * Holds the state, environment, proxy, retry and connection settings, and the lines of the
 * services text. The proxy, time-out, SSL type and CA file setters store the value and repeat it
 * on the owner's façade when there is one; copying and loading go through them so that the façade
 * follows. State, time zone and proxy are stored in fixed INI sections, the rest in the section of
 * the owning settings. The services text is not part of the INI data: LoadParams fetches it as a
 * separate step, from a file or else from the built-in resource.
 */
#include "nfe/services/config/TWebServicesConf.h"

#include "nfe/model/StateCodes.h"
#include "nfe/services/config/IniEnum.h"
#include "nfe/services/config/TArquivosConf.h"
#include "nfe/services/config/TConfiguracoes.h"
#include "nfe/services/security/ScrambledSecret.h"
#include "nfe/services/security/TDFeSSL.h"
#include "platform/core/AppError.h"

#include <QFile>
#include <QFileInfo>

namespace qv::nfe {

namespace {

const QString kDFe = QStringLiteral("DFe");
const QString kProxy = QStringLiteral("Proxy");

// The proxy password in the INI: combined with the key, then Base64.
QString HideSecret(const QString& secret, const QString& key) {
    // Base64 turns the combined bytes into ASCII text that the INI file can hold.
    return QString::fromLatin1(CombineWithKey(secret.toUtf8(), key.toUtf8()).toBase64());
}

QString RevealSecret(const QString& stored, const QString& key) {
    // Takes the steps of HideSecret in reverse, with the same CombineWithKey, so it needs the very
    // key the text was stored with.
    return QString::fromUtf8(
        CombineWithKey(QByteArray::fromBase64(stored.toLatin1()), key.toUtf8()));
}

} // namespace

void TWebServicesConf::SetUF(const QString& value) {
    const int code = UFToCUF(value);
    // An unknown state is ignored without an error, and the old name and code both stay. The two
    // are only changed together, so they keep naming the same state.
    if (code <= 0)
        return;
    uf_ = value;
    ufCodigo_ = code;
}

int TWebServicesConf::AmbienteCodigo() const {
    // Every value other than taProducao gives 2.
    return Ambiente == TqvTipoAmbiente::taProducao ? 1 : 2;
}

void TWebServicesConf::SetProxyHost(const QString& value) {
    proxyHost_ = value;
    // Without a façade the value is simply kept here. The other setters that pass a value on
    // follow the same pattern.
    if (TDFeSSL* ssl = SSL())
        ssl->ProxyHost = value;
}

void TWebServicesConf::SetProxyPort(const QString& value) {
    proxyPort_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->ProxyPort = value;
}

void TWebServicesConf::SetProxyUser(const QString& value) {
    proxyUser_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->ProxyUser = value;
}

void TWebServicesConf::SetProxyPass(const QString& value) {
    proxyPass_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->ProxyPass = value;
}

void TWebServicesConf::SetTentativas(int value) {
    // Too low a count becomes 5, not the lowest allowed value: 0 and -3 both give 5, while 1 stays
    // 1.
    tentativas_ = value < 1 ? 5 : value;
}

void TWebServicesConf::SetIntervaloTentativas(quint32 value) {
    // A lower bound: 250 becomes 1000 and 1500 stays.
    intervaloTentativas_ = value < 1000 ? 1000 : value;
}

void TWebServicesConf::SetTimeOut(int value) {
    timeOut_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->TimeOut = value;
}

void TWebServicesConf::SetTimeOutPorThread(bool value) {
    timeOutPorThread_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->TimeOutPorThread = value;
}

void TWebServicesConf::SetSSLType(TSSLType value) {
    sslType_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->SSLType = value;
}

void TWebServicesConf::SetArquivoCA(const QString& value) {
    arquivoCA_ = value;
    if (TDFeSSL* ssl = SSL())
        ssl->ArquivoCA = value;
}

QString TWebServicesConf::ServicesTextFromFile() const {
    const QString fileName = Settings()->Arquivos().IniServicos();
    // Having no file is not an error: the empty text tells LoadParams to use the resource.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return QString();
    return qv::IniFile::ReadTextFile(fileName);
}

QString TWebServicesConf::ServicesTextFromResource() const {
    // With the NF-e settings this opens ":/QvNFeServicos". There is nothing further to fall back
    // on, so a failure to open it raises an error.
    QFile resource(QStringLiteral(":/") + ServicesResourceName);
    if (!resource.open(QIODevice::ReadOnly))
        throw qv::AppError(QStringLiteral("Resource ") + ServicesResourceName +
                           QStringLiteral(" not found"));
    return QString::fromUtf8(resource.readAll());
}

void TWebServicesConf::LoadParams() {
    QString text = ServicesTextFromFile();
    // An existing but empty services file also ends up here. If the resource is not found either,
    // the exception leaves params_ with its previous lines.
    if (text.isEmpty())
        text = ServicesTextFromResource();
    // Empty lines are kept, so a text ending in a line break gives an empty last entry: "a\nb\n"
    // becomes "a", "b" and "".
    params_ = text.split(QLatin1Char('\n'));
}

void TWebServicesConf::AssignFrom(const TWebServicesConf& other) {
    ServicesResourceName = other.ServicesResourceName;
    Visualizar = other.Visualizar;
    // SetUF ignores a state it does not know, so such a source leaves this object's own state in
    // place.
    SetUF(other.UF());
    Ambiente = other.Ambiente;
    SetProxyHost(other.ProxyHost());
    SetProxyPort(other.ProxyPort());
    SetProxyUser(other.ProxyUser());
    SetProxyPass(other.ProxyPass());
    AguardarConsultaRet = other.AguardarConsultaRet;
    SetTentativas(other.Tentativas());
    SetIntervaloTentativas(other.IntervaloTentativas());
    AjustaAguardaConsultaRet = other.AjustaAguardaConsultaRet;
    Salvar = other.Salvar;
    QuebradeLinha = other.QuebradeLinha;
    SetSSLType(other.SSLType());
    SetTimeOut(other.TimeOut());
    SetTimeOutPorThread(other.TimeOutPorThread());
    SetArquivoCA(other.ArquivoCA());
    // The lines are copied as already loaded, so the copy can be used without calling LoadParams
    // again.
    params_ = other.params_;
    TimeZoneConf.Assign(other.TimeZoneConf);
}

void TWebServicesConf::SaveToIni(qv::IniFile& ini) const {
    ini.WriteString(kDFe, QStringLiteral("UF"), uf_);
    WriteIniEnum(ini, kDFe, QStringLiteral("TimeZone.Modo"), TimeZoneConf.ModoDeteccao());
    ini.WriteString(kDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr());

    const QString cryptKey = Settings()->IniCryptKey;
    ini.WriteString(kProxy, QStringLiteral("Servidor"), proxyHost_);
    ini.WriteString(kProxy, QStringLiteral("Porta"), proxyPort_);
    ini.WriteString(kProxy, QStringLiteral("Usuario"), proxyUser_);
    // A blank IniCryptKey, even one made of spaces, makes the proxy host the key. LoadFromIni has
    // to choose the key by the same test, or the password will not come back.
    ini.WriteString(kProxy, QStringLiteral("Senha"),
                    HideSecret(proxyPass_, cryptKey.trimmed().isEmpty() ? proxyHost_ : cryptKey));

    // The keys above are written in any case; those below need a section of the document's own.
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    WriteIniEnum(ini, section, QStringLiteral("Ambiente"), Ambiente);
    ini.WriteBool(section, QStringLiteral("SalvarWS"), Salvar);
    ini.WriteInteger(section, QStringLiteral("Timeout"), timeOut_);
    ini.WriteBool(section, QStringLiteral("TimeoutPorThread"), timeOutPorThread_);
    ini.WriteBool(section, QStringLiteral("Visualizar"), Visualizar);
    ini.WriteBool(section, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    ini.WriteInteger(section, QStringLiteral("AguardarConsultaRet"), int(AguardarConsultaRet));
    ini.WriteInteger(section, QStringLiteral("IntervaloTentativas"), int(intervaloTentativas_));
    ini.WriteInteger(section, QStringLiteral("Tentativas"), tentativas_);
    WriteIniEnum(ini, section, QStringLiteral("SSLType"), sslType_);
    ini.WriteString(section, QStringLiteral("QuebradeLinha"), QuebradeLinha);
    ini.WriteString(section, QStringLiteral("ArquivoCA"), arquivoCA_);
}

void TWebServicesConf::LoadFromIni(const qv::IniFile& ini) {
    SetUF(ini.ReadString(kDFe, QStringLiteral("UF"), uf_));
    TimeZoneConf.SetModoDeteccao(
        ReadIniEnum(ini, kDFe, QStringLiteral("TimeZone.Modo"), TimeZoneConf.ModoDeteccao(), 3));
    TimeZoneConf.SetTimeZoneStr(
        ini.ReadString(kDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr()));

    const QString cryptKey = Settings()->IniCryptKey;
    // The host must be loaded before the password, because proxyHost_ is the key when IniCryptKey
    // is blank; with the old host the password would be decoded wrongly.
    SetProxyHost(ini.ReadString(kProxy, QStringLiteral("Servidor"), proxyHost_));
    SetProxyPort(ini.ReadString(kProxy, QStringLiteral("Porta"), proxyPort_));
    SetProxyUser(ini.ReadString(kProxy, QStringLiteral("Usuario"), proxyUser_));
    // Read without the current password as the default, unlike the keys around it: proxyPass_ is
    // plain text, and RevealSecret would decode it as if it were the stored form.
    SetProxyPass(RevealSecret(ini.ReadString(kProxy, QStringLiteral("Senha")),
                              cryptKey.trimmed().isEmpty() ? proxyHost_ : cryptKey));

    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    Ambiente = ReadIniEnum(ini, section, QStringLiteral("Ambiente"), Ambiente, 2);
    Salvar = ini.ReadBool(section, QStringLiteral("SalvarWS"), Salvar);
    SetTimeOut(ini.ReadInteger(section, QStringLiteral("Timeout"), timeOut_));
    SetTimeOutPorThread(
        ini.ReadBool(section, QStringLiteral("TimeoutPorThread"), timeOutPorThread_));
    Visualizar = ini.ReadBool(section, QStringLiteral("Visualizar"), Visualizar);
    AjustaAguardaConsultaRet =
        ini.ReadBool(section, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    // Raised to 0 before the cast, since -1 would turn into 4294967295 as a quint32.
    AguardarConsultaRet =
        quint32(qMax(0, ini.ReadInteger(section, QStringLiteral("AguardarConsultaRet"),
                                        int(AguardarConsultaRet))));
    // A negative number becomes 0 here and then 1000 in the setter; cast directly, it would be a
    // huge value that passes the lower bound.
    SetIntervaloTentativas(
        quint32(qMax(0, ini.ReadInteger(section, QStringLiteral("IntervaloTentativas"),
                                        int(intervaloTentativas_)))));
    // The setter applies its rule to the file's number as well, so a stored 0 loads as 5.
    SetTentativas(ini.ReadInteger(section, QStringLiteral("Tentativas"), tentativas_));
    SetSSLType(ReadIniEnum(ini, section, QStringLiteral("SSLType"), sslType_, 8));
    QuebradeLinha = ini.ReadString(section, QStringLiteral("QuebradeLinha"), QuebradeLinha);
    SetArquivoCA(ini.ReadString(section, QStringLiteral("ArquivoCA"), arquivoCA_));
}

} // namespace qv::nfe
