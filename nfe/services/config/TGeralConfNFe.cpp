/*
 * Adds the NF-e keys to the general settings: each override runs the TGeralConf method first and
 * then handles its own fields. Token id and token are normalised in their setters, which loading
 * uses as well, so the members hold the normalised form. A token that cannot be read back from the
 * INI file is reported in the UnreadSecrets list of the owning settings.
 */
#include "nfe/services/config/TGeralConfNFe.h"

#include "nfe/services/config/IniEnum.h"
#include "nfe/services/config/TConfiguracoes.h"
#include "nfe/services/security/ScrambledSecret.h"

namespace qv::nfe {

void TGeralConfNFe::SetIdCSC(const QString& value) {
    // A fresh idCSC_ is empty, so setting an empty text on it ends here and leaves it empty rather
    // than "000000".
    if (value == idCSC_)
        return;
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    // Text that is no number, does not fit an int or is negative counts as 0: " 1 " gives
    // "000001", "abc" gives "000000" and "12345678" gives "123456".
    const QString digits = QString::number(ok && number > 0 ? number : 0);
    idCSC_ = digits.size() > 6 ? digits.left(6) : digits.rightJustified(6, QLatin1Char('0'));
}

void TGeralConfNFe::SetCSC(const QString& value) {
    if (value != csc_)
        csc_ = value.trimmed();
}

void TGeralConfNFe::AssignFrom(const TGeralConf& other) {
    TGeralConf::AssignFrom(other);
    // The NF-e settings are copied too: a copy that left the model, the
    // layout and the CSC behind would issue notes of another kind.
    if (const auto* nfe = dynamic_cast<const TGeralConfNFe*>(&other)) {
        // Copied without the setters, since the source already holds both token values in
        // normalised form. A plain TGeralConf source skips this block and leaves the NF-e fields
        // alone.
        modeloDF_ = nfe->modeloDF_;
        VersaoDF = nfe->VersaoDF;
        AtualizarXMLCancelado = nfe->AtualizarXMLCancelado;
        idCSC_ = nfe->idCSC_;
        csc_ = nfe->csc_;
        VersaoQRCode = nfe->VersaoQRCode;
        CamposFatObrigatorios = nfe->CamposFatObrigatorios;
        ForcarGerarTagRejeicao938 = nfe->ForcarGerarTagRejeicao938;
    }
}

void TGeralConfNFe::SaveToIni(qv::IniFile& ini) const {
    TGeralConf::SaveToIni(ini);
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    ini.WriteString(section, QStringLiteral("IdCSC"), idCSC_);
    // The token is a secret: scrambled when the settings have a key.
    ini.WriteString(section, QStringLiteral("CSC"),
                    SecretForIni(csc_, Settings()->IniCryptKey, PlainForm::Text));
    WriteIniEnum(ini, section, QStringLiteral("ModeloDF"), modeloDF_);
    WriteIniEnum(ini, section, QStringLiteral("VersaoDF"), VersaoDF);
    ini.WriteBool(section, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    WriteIniEnum(ini, section, QStringLiteral("VersaoQRCode"), VersaoQRCode);
    ini.WriteBool(section, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    // The key name differs from the field's; LoadFromIni must use the same one.
    WriteIniEnum(ini, section, QStringLiteral("TagNT2018005"), ForcarGerarTagRejeicao938);
}

void TGeralConfNFe::LoadFromIni(const qv::IniFile& ini) {
    TGeralConf::LoadFromIni(ini);
    const QString section = Settings()->IniSection;
    if (section.isEmpty())
        return;
    SetIdCSC(ini.ReadString(section, QStringLiteral("IdCSC"), idCSC_));
    const QString csc = ini.ReadString(section, QStringLiteral("CSC"), csc_);
    QString problem;
    SetCSC(SecretFromIni(csc, Settings()->IniCryptKey, PlainForm::Text, &problem));
    // The list is only appended to here; TConfiguracoes::LoadFromIni empties it before the groups
    // load.
    if (!problem.isEmpty())
        Settings()->UnreadSecrets
            << QStringLiteral("O CSC ([%1] CSC) não pôde ser lido: ").arg(section) + problem;
    SetModeloDF(ReadIniEnum(ini, section, QStringLiteral("ModeloDF"), modeloDF_, 2));
    VersaoDF = ReadIniEnum(ini, section, QStringLiteral("VersaoDF"), VersaoDF, 4);
    AtualizarXMLCancelado =
        ini.ReadBool(section, QStringLiteral("AtualizarXMLCancelado"), AtualizarXMLCancelado);
    VersaoQRCode = ReadIniEnum(ini, section, QStringLiteral("VersaoQRCode"), VersaoQRCode, 3);
    CamposFatObrigatorios =
        ini.ReadBool(section, QStringLiteral("CamposFatObrigatorios"), CamposFatObrigatorios);
    ForcarGerarTagRejeicao938 =
        ReadIniEnum(ini, section, QStringLiteral("TagNT2018005"), ForcarGerarTagRejeicao938, 4);
}

} // namespace qv::nfe
