/*
 * Keeps the choice of security libraries in step with the owner's façade and handles the general
 * options. The choice has two views, one preset and three single libraries: setting the preset
 * sets the three, and setting one of the three works out the preset again, with deriveSSLLib_
 * stopping the second from running inside the first. Copying and loading go through the same
 * setters, so the façade hears of those changes too.
 */
#include "nfe/services/config/TGeralConf.h"

#include "nfe/services/config/IniEnum.h"
#include "nfe/services/config/TConfiguracoes.h"
#include "nfe/services/security/TDFeSSL.h"

#include <array>

namespace qv::nfe {

namespace {

const QString kDFe = QStringLiteral("DFe");

struct Preset {
    TSSLLib lib;
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLXmlSignLib sign;
};

// Searched both ways: by lib in SetSSLLib and by the other three columns in DeriveSSLLib. Those
// three must differ from row to row, or the first match would hide the later one; the two Capicom
// rows differ only in http.
constexpr std::array<Preset, 5> kPresets = {{
    {libNone, cryNone, httpNone, xsNone},
    {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
    {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
    {libCapicomSoapHttp, cryCapicom, httpIndy, xsMsXmlCapicom},
    {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
}};

} // namespace

const QString TGeralConf::kDefaultFormatoAlerta =
    QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

void TGeralConf::SetSSLLib(TSSLLib value) {
    // libCustom has no row and changes only the name; the three libraries stay, and the next call
    // to one of their setters derives the preset again.
    if (value != libCustom) {
        for (const Preset& preset : kPresets) {
            if (preset.lib != value)
                continue;
            const Preset before{sslLib_, cryptLib_, httpLib_, xmlSignLib_};
            // With derivation off, sslLib_ keeps its old value while the three are half set. Going
            // from libNone to libOpenSSL, the state after the first step, cryOpenSSL with
            // httpNone, would otherwise count as libCustom for a moment.
            deriveSSLLib_ = false;
            try {
                SetSSLCryptLib(preset.crypt);
                SetSSLHttpLib(preset.http);
                SetSSLXmlSignLib(preset.sign);
            } catch (...) {
                // The façade refused one of them: put back what was set.
                SetSSLCryptLib(before.crypt);
                SetSSLHttpLib(before.http);
                SetSSLXmlSignLib(before.sign);
                deriveSSLLib_ = true;
                throw;
            }
            deriveSSLLib_ = true;
        }
    }
    sslLib_ = value;
}

void TGeralConf::SetSSLCryptLib(TSSLCryptLib value) {
    // The façade comes before the member, so when it throws, cryptLib_ and the preset stay as they
    // were; the next two setters keep this order.
    if (TDFeSSL* ssl = SSL())
        ssl->SetSSLCryptLib(value);
    cryptLib_ = value;
    DeriveSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib value) {
    if (TDFeSSL* ssl = SSL())
        ssl->SetSSLHttpLib(value);
    httpLib_ = value;
    DeriveSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib value) {
    if (TDFeSSL* ssl = SSL())
        ssl->SetSSLXmlSignLib(value);
    xmlSignLib_ = value;
    DeriveSSLLib();
}

void TGeralConf::DeriveSSLLib() {
    if (!deriveSSLLib_)
        return;
    // Assumed until a row matches: cryWinCrypt, httpOpenSSL and xsLibXml2 together match none and
    // stay libCustom.
    sslLib_ = libCustom;
    for (const Preset& preset : kPresets) {
        if (preset.crypt == cryptLib_ && preset.http == httpLib_ && preset.sign == xmlSignLib_) {
            sslLib_ = preset.lib;
            return;
        }
    }
}

int TGeralConf::FormaEmissaoCodigo() const {
    return TpEmisToText(FormaEmissao).toInt();
}

QString TGeralConf::FormatoAlerta() const {
    static const char* const placeholders[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%",
                                               "%DESCRICAO%"};
    // One placeholder is enough: "Erro: %MSG%" is kept, while "Erro" or an empty text gives the
    // default.
    for (const char* placeholder : placeholders) {
        if (formatoAlerta_.contains(QLatin1String(placeholder)))
            return formatoAlerta_;
    }
    return kDefaultFormatoAlerta;
}

void TGeralConf::AssignFrom(const TGeralConf& other) {
    // For a preset the three calls after this repeat it; for libCustom this sets only the name and
    // they bring the actual libraries. The last call settles sslLib_ from the three.
    SetSSLLib(other.SSLLib());
    SetSSLCryptLib(other.SSLCryptLib());
    SetSSLHttpLib(other.SSLHttpLib());
    SetSSLXmlSignLib(other.SSLXmlSignLib());
    FormaEmissao = other.FormaEmissao;
    Salvar = other.Salvar;
    ExibirErroSchema = other.ExibirErroSchema;
    formatoAlerta_ = other.FormatoAlerta();
    RetirarAcentos = other.RetirarAcentos;
    RetirarEspacos = other.RetirarEspacos;
    IdentarXML = other.IdentarXML;
    ValidarDigest = other.ValidarDigest;
}

void TGeralConf::SaveToIni(qv::IniFile& ini) const {
    // The preset is not written, as loading the three libraries derives it again.
    WriteIniEnum(ini, kDFe, QStringLiteral("SSLCryptLib"), cryptLib_);
    WriteIniEnum(ini, kDFe, QStringLiteral("SSLHttpLib"), httpLib_);
    WriteIniEnum(ini, kDFe, QStringLiteral("SSLXmlSignLib"), xmlSignLib_);
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    WriteIniEnum(ini, section, QStringLiteral("FormaEmissao"), FormaEmissao);
    ini.WriteBool(section, QStringLiteral("SalvarGer"), Salvar);
    ini.WriteBool(section, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    ini.WriteString(section, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    ini.WriteBool(section, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    ini.WriteBool(section, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    ini.WriteBool(section, QStringLiteral("IdentarXML"), IdentarXML);
    ini.WriteBool(section, QStringLiteral("ValidarDigest"), ValidarDigest);
}

void TGeralConf::LoadFromIni(const qv::IniFile& ini) {
    SetSSLCryptLib(ReadIniEnum(ini, kDFe, QStringLiteral("SSLCryptLib"), cryptLib_, 4));
    SetSSLHttpLib(ReadIniEnum(ini, kDFe, QStringLiteral("SSLHttpLib"), httpLib_, 5));
    SetSSLXmlSignLib(ReadIniEnum(ini, kDFe, QStringLiteral("SSLXmlSignLib"), xmlSignLib_, 5));
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    FormaEmissao = ReadIniEnum(ini, section, QStringLiteral("FormaEmissao"), FormaEmissao, 9);
    Salvar = ini.ReadBool(section, QStringLiteral("SalvarGer"), Salvar);
    ExibirErroSchema = ini.ReadBool(section, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    formatoAlerta_ = ini.ReadString(section, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    RetirarAcentos = ini.ReadBool(section, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    RetirarEspacos = ini.ReadBool(section, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    IdentarXML = ini.ReadBool(section, QStringLiteral("IdentarXML"), IdentarXML);
    ValidarDigest = ini.ReadBool(section, QStringLiteral("ValidarDigest"), ValidarDigest);
}

} // namespace qv::nfe
