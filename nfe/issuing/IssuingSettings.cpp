/*
 * Carries the issuing settings between an INI file, an IssuingSettings object and the NF-e
 * component. The load step fills defaults and repairs library choices, the save step refuses
 * unusable libraries or schemas before it writes, and the apply step pushes the values into a
 * component and into the clock settings outside it. Secrets in the INI are encoded with a key kept
 * in a second file beside it, so the two files must travel together. The problem checks are
 * layered, issueProblem over exchangeProblem over schemaProblem, and an empty text means that
 * nothing was found.
 */
#include "nfe/issuing/IssuingSettings.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/security/ScrambledSecret.h"
#include "nfe/services/security/TDFeSSL.h"
#include "platform/files/DataFolder.h"
#include "platform/files/IniFile.h"
#include "platform/files/WholeFile.h"
#include "platform/locale/ShopClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace qv::nfe {

namespace {

// Section names shared by load and save. Changing one leaves the values of existing files behind
// under the old section.
const QString kCertificado = QStringLiteral("Certificado");
const QString kGeral = QStringLiteral("Geral");
const QString kWebService = QStringLiteral("WebService");
const QString kArquivos = QStringLiteral("Arquivos");
const QString kEmitente = QStringLiteral("Emitente");
const QString kDFe = QStringLiteral("DFe");

// Indexed by versaoDF, so the index must be checked to lie within 0 to 3 first, as schemaProblem
// does.
const char* const kVersionNames[] = {"ve200", "ve300", "ve310", "ve400"};
const QString kVersionBox = QStringLiteral("\"Versão Documento Fiscal\"");
const QString kSchemasEdit = QStringLiteral("\"Diretórios com os arquivos XSD(Schemas)\"");

// The stored index when it names an entry of a list of `count`, else the
// list's first entry.
int entryOrFirst(int index, int count) {
    // With a count of 9, index 8 stays 8, while 9 and -1 both become 0. This keeps a hand-edited
    // file from producing an enum value outside its list.
    return index >= 0 && index < count ? index : 0;
}

// The issuer's keys and their fields, in the order the file keeps them.
template <class Emitente, class F> void forEachIssuerKey(Emitente& e, F f) {
    // The template takes a const issuer when saving and a mutable one when loading, so a single
    // list serves both directions and a key cannot be read under one name and written under
    // another.
    f("CNPJ", e.cnpj);
    f("IE", e.ie);
    f("RazaoSocial", e.razao);
    f("Fantasia", e.fantasia);
    f("Fone", e.fone);
    f("CEP", e.cep);
    f("Logradouro", e.logradouro);
    f("Numero", e.numero);
    f("Complemento", e.complemento);
    f("Bairro", e.bairro);
    f("CodCidade", e.codCidade);
    f("Cidade", e.cidade);
    f("UF", e.uf);
}

// The key of the file's secrets; with `create`, a new random one is made
// when there is none. A save (`create`) leaves the key file, new or
// restored from a copy, readable and writable by its owner alone.
QString SecretsKey(const QString& iniPath, bool create) {
    // The key file is found from the INI's own path, so each INI has its own key.
    const QString path = IssuingSettings::keyPath(iniPath);
    const QString key = IniFile::ReadTextFile(path).trimmed();
    // A load stops here and returns even an empty key. It creates nothing, and the secrets that
    // cannot be read are reported by the caller.
    if (!create)
        return key;
    // An existing key is kept, because a new one would make the secrets already stored with it
    // unreadable. Failing to restrict its permissions stops the save before the INI is touched.
    if (!key.isEmpty()) {
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            throw EQvDFeException(
                QStringLiteral("Não foi possível restringir ao dono o arquivo de chave ") + path);
        return key;
    }
    // The array starts uninitialised and is filled completely: 32 bytes are eight 32-bit words.
    // They are stored as 64 hexadecimal digits and a newline, which the trim above removes on the
    // next read, so both paths return the same text.
    QByteArray made(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(made.data()), made.size() / 4);
    WriteWholeFile(path, made.toHex() + '\n', true);
    return QString::fromLatin1(made.toHex());
}

// The shop's clock the file keeps: a fixed offset when its mode is the
// manual one and its text is an offset; anything else is the legal time
// of the shop's state.
TTimeZoneConf ShopClock(const IniFile& ini) {
    TTimeZoneConf conf;
    const int mode = ini.ReadInteger(kDFe, QStringLiteral("TimeZone.Modo"), tzSistema);
    const QString offset = ini.ReadString(kDFe, QStringLiteral("TimeZone.Str")).trimmed();
    // The offset is tried on a separate object, so a text that SetTimeZoneStr rejects by throwing
    // leaves conf untouched and the code falls through to the state's time.
    if (mode == tzManual && !offset.isEmpty()) {
        TTimeZoneConf manual;
        manual.SetModoDeteccao(tzManual);
        try {
            manual.SetTimeZoneStr(offset);
            return manual;
        } catch (const std::exception&) {
        }
    }
    // A manual mode that gets here had an empty or rejected offset, so it is treated like tzPCN.
    // Other modes keep conf as it was constructed.
    if (mode == tzPCN || mode == tzManual)
        conf.SetModoDeteccao(tzPCN);
    return conf;
}

} // namespace

// Lets a throwaway configuration work out which crypt, HTTP and signing libraries an SSL choice
// implies. On false the three outputs are not written, so callers must check the result before
// using them.
bool IssuingSettings::presetLibraries(int sslLib, int& cryptLib, int& httpLib, int& xmlSignLib) {
    // Both ends are excluded: libNone and libCustom have no preset, and a number outside the list
    // is turned away with them.
    if (sslLib <= libNone || sslLib >= libCustom)
        return false;
    TConfiguracoesNFe preset;
    preset.Geral().SetSSLLib(TSSLLib(sslLib));
    cryptLib = preset.Geral().SSLCryptLib();
    httpLib = preset.Geral().SSLHttpLib();
    xmlSignLib = preset.Geral().SSLXmlSignLib();
    return true;
}

// Returns why a library cannot be used here, or an empty text. CheckAvailable reports by throwing,
// and its message becomes the result. An index outside the box's list is not refused, since apply
// later maps it to the first entry.
QString IssuingSettings::libraryRefusal(LibraryBox box, int index) {
    try {
        switch (box) {
        case LibraryBox::SSLLib: {
            int crypt = 0, http = 0, sign = 0;
            // An SSL choice is only as usable as its three parts, so the first unavailable one
            // refuses the whole preset.
            if (presetLibraries(index, crypt, http, sign)) {
                TDFeSSL::CheckAvailable(TSSLCryptLib(crypt));
                TDFeSSL::CheckAvailable(TSSLHttpLib(http));
                TDFeSSL::CheckAvailable(TSSLXmlSignLib(sign));
            }
            break;
        }
        case LibraryBox::CryptLib:
            if (index >= 0 && index <= cryWinCrypt)
                TDFeSSL::CheckAvailable(TSSLCryptLib(index));
            break;
        case LibraryBox::HttpLib:
            if (index >= 0 && index <= httpIndy)
                TDFeSSL::CheckAvailable(TSSLHttpLib(index));
            break;
        case LibraryBox::XmlSignLib:
            // The component's refusal speaks of the build's switches; the
            // clerk is told what to choose instead.
            if (index == xsXmlSec)
                return QStringLiteral("A assinatura \"xsXmlSec\" não está disponível neste "
                                      "programa: escolha \"xsLibXml2\".");
            if (index >= 0 && index <= xsLibXml2)
                TDFeSSL::CheckAvailable(TSSLXmlSignLib(index));
            break;
        }
    } catch (const EQvDFeException& e) {
        return e.Message();
    }
    return QString();
}

// Replaces library choices that this program cannot use, so that settings from an older file can
// still sign and send. It changes only the object; the file keeps its values until the next save.
void IssuingSettings::useWorkingLibraries() {
    if (sslLib == libNone && cryptLib == cryNone && httpLib == httpNone && xmlSignLib == xsNone) {
        // What older builds wrote for a fresh file: nothing would sign.
        const IssuingSettings fresh;
        // The four come together from a default-constructed object, so they agree with each other
        // and need none of the checks below.
        sslLib = fresh.sslLib;
        cryptLib = fresh.cryptLib;
        httpLib = fresh.httpLib;
        xmlSignLib = fresh.xmlSignLib;
        return;
    }
    // The three parts are repaired one by one and before sslLib, because the last step derives
    // sslLib from them.
    if (!libraryRefusal(LibraryBox::CryptLib, cryptLib).isEmpty())
        cryptLib = cryOpenSSL;
    if (!libraryRefusal(LibraryBox::HttpLib, httpLib).isEmpty())
        httpLib = httpOpenSSL;
    if (!libraryRefusal(LibraryBox::XmlSignLib, xmlSignLib).isEmpty())
        xmlSignLib = xsLibXml2;
    // A refused SSL choice is replaced by whatever the component reports for the three parts just
    // repaired, which keeps the four boxes consistent.
    if (!libraryRefusal(LibraryBox::SSLLib, sslLib).isEmpty()) {
        TConfiguracoesNFe derived;
        derived.Geral().SetSSLCryptLib(TSSLCryptLib(cryptLib));
        derived.Geral().SetSSLHttpLib(TSSLHttpLib(httpLib));
        derived.Geral().SetSSLXmlSignLib(TSSLXmlSignLib(xmlSignLib));
        sslLib = derived.Geral().SSLLib();
    }
}

// Swaps only the last suffix: "loja.ini" gives "loja.key" and "loja.2.ini" gives "loja.2.key",
// both in the INI's folder. Moving or renaming the INI without its key file makes the stored
// secrets unreadable.
QString IssuingSettings::keyPath(const QString& iniPath) {
    const QFileInfo ini(iniPath);
    return QDir(ini.path()).filePath(ini.completeBaseName() + QStringLiteral(".key"));
}

// The file is named after the executable, then the application name, then a fixed name, taking the
// first that is not empty. A renamed executable therefore looks for a different INI.
QString IssuingSettings::iniPath() {
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (base.isEmpty())
        base = QCoreApplication::applicationName();
    if (base.isEmpty())
        base = QStringLiteral("quorvin");
    return DataFilePath(base + QStringLiteral(".ini"));
}

// Builds a complete object even from an empty file, because each read names a default or keeps the
// member's own. Secrets that cannot be decoded do not stop the load; they are gathered and told in
// unreadSecrets.
IssuingSettings IssuingSettings::load(const QString& path, bool nfeWindow, const QString& shopUf) {
    const IniFile ini(path);
    const QString key = SecretsKey(path, false);
    IssuingSettings s;
    s.sslLib = ini.ReadInteger(kCertificado, QStringLiteral("SSLLib"), s.sslLib);
    s.cryptLib = ini.ReadInteger(kCertificado, QStringLiteral("CryptLib"), s.cryptLib);
    s.httpLib = ini.ReadInteger(kCertificado, QStringLiteral("HttpLib"), s.httpLib);
    s.xmlSignLib = ini.ReadInteger(kCertificado, QStringLiteral("XmlSignLib"), s.xmlSignLib);
    // Runs once the four choices are read, since it compares them with each other.
    s.useWorkingLibraries();
    s.numSerie = ini.ReadString(kCertificado, QStringLiteral("NumSerie"));

    s.atualizarXml = ini.ReadBool(kGeral, QStringLiteral("AtualizarXML"), true);
    s.exibirErroSchema = ini.ReadBool(kGeral, QStringLiteral("ExibirErroSchema"), true);
    s.formatoAlerta =
        ini.ReadString(kGeral, QStringLiteral("FormatoAlerta"), TGeralConf::kDefaultFormatoAlerta);
    s.formaEmissao = ini.ReadInteger(kGeral, QStringLiteral("FormaEmissao"), 0);
    s.modeloDF = ini.ReadInteger(kGeral, QStringLiteral("ModeloDF"), 0);
    s.versaoDF = ini.ReadInteger(kGeral, QStringLiteral("VersaoDF"), s.versaoDF);
    s.idToken = ini.ReadString(kGeral, QStringLiteral("IdToken"));
    QString tokenProblem;
    // A decoding failure is written to tokenProblem instead of ending the load, so the clerk still
    // gets the other settings.
    s.token = SecretFromIni(ini.ReadString(kGeral, QStringLiteral("Token")), key, PlainForm::Text,
                            &tokenProblem);
    QStringList unread;
    if (!tokenProblem.isEmpty())
        unread << QStringLiteral("O CSC ([Geral] Token) não pôde ser lido: ") + tokenProblem;
    // The other window neither reads nor writes this key, so its saves leave the NF-e window's
    // choice in the file alone.
    if (nfeWindow)
        s.salvar = ini.ReadBool(kGeral, QStringLiteral("Salvar"), true);
    s.retirarAcentos = ini.ReadBool(kGeral, QStringLiteral("RetirarAcentos"), true);
    const QString folder = WithTrailingSlash(DataFolder());
    s.pathSalvar =
        ini.ReadString(kGeral, QStringLiteral("PathSalvar"), folder + QStringLiteral("Logs"));
    s.pathSchemas = ini.ReadString(kGeral, QStringLiteral("PathSchemas"),
                                   TArquivosConf::DefaultSchemasFolder());

    // A fresh file serves the shop's own authority: a PE shop's notes go
    // to PE's, never to SP's.
    const QString named = ini.ReadString(kWebService, QStringLiteral("UF")).trimmed();
    // A state named in the file wins. Otherwise the shop's state is used if it has a code: " pe "
    // becomes "PE" and is accepted. An unknown or empty one leaves the member's default.
    const QString ownState = shopUf.trimmed().toUpper();
    if (!named.isEmpty())
        s.uf = named;
    else if (UFToCUF(ownState) > 0)
        s.uf = ownState;
    s.ambiente = ini.ReadInteger(kWebService, QStringLiteral("Ambiente"), 0);
    s.visualizar = ini.ReadBool(kWebService, QStringLiteral("Visualizar"), false);
    s.salvarSoap = ini.ReadBool(kWebService, QStringLiteral("SalvarSOAP"), false);
    // Kept as the file has it, even out of range; appliedTimeOut limits it when it is used.
    s.timeOut = ini.ReadInteger(kWebService, QStringLiteral("TimeOut"), 5000);
    s.sslType = ini.ReadInteger(kWebService, QStringLiteral("SSLType"), 0);
    s.arquivoCA = ini.ReadString(kWebService, QStringLiteral("ArquivoCA"));
    s.timeZone = ShopClock(ini);

    if (nfeWindow) {
        s.salvarArqs = ini.ReadBool(kArquivos, QStringLiteral("Salvar"), false);
        s.pastaMensal = ini.ReadBool(kArquivos, QStringLiteral("PastaMensal"), false);
        s.addLiteral = ini.ReadBool(kArquivos, QStringLiteral("AddLiteral"), false);
        s.emissaoPathNFe = ini.ReadBool(kArquivos, QStringLiteral("EmissaoPathNFe"), false);
        s.salvarPathEvento = ini.ReadBool(kArquivos, QStringLiteral("SalvarPathEvento"), false);
        s.separarPorCNPJ = ini.ReadBool(kArquivos, QStringLiteral("SepararPorCNPJ"), false);
        s.separarPorModelo = ini.ReadBool(kArquivos, QStringLiteral("SepararPorModelo"), false);
    }
    s.pathNFe = ini.ReadString(kArquivos, QStringLiteral("PathNFe"));
    s.pathCan = ini.ReadString(kArquivos, QStringLiteral("PathCan"));
    s.pathInu = ini.ReadString(kArquivos, QStringLiteral("PathInu"));
    s.pathCCe = ini.ReadString(kArquivos, QStringLiteral("PathCCe"));
    s.pathEvento = ini.ReadString(kArquivos, QStringLiteral("PathEvento"));

    // Inside this lambda `key` is the name of an INI entry and hides the secrets key of the outer
    // scope.
    forEachIssuerKey(s.emitente, [&](const char* key, QString& value) {
        value = ini.ReadString(kEmitente, QLatin1String(key));
    });
    s.crt = ini.ReadInteger(kEmitente, QStringLiteral("CRT"), 2);

    // The certificate source, in the component's own keys.
    TConfiguracoesNFe component;
    // The key is set before the certificate section is read, because the stored password is
    // decoded with it.
    component.IniCryptKey = key;
    component.Certificados().LoadFromIni(ini);
    s.arquivoPFX = component.Certificados().ArquivoPFX();
    s.senhaPFX = component.Certificados().Senha();
    // Read after LoadFromIni, which is what fills the component's list. The token's problem, if
    // there was one, stays first.
    unread += component.UnreadSecrets;
    if (!unread.isEmpty())
        s.unreadSecrets = QStringLiteral("Em %1 (chave em %2):\n%3.\nO que não pôde ser lido "
                                         "fica vazio: digite-o de novo e salve as configurações.")
                              .arg(path, keyPath(path), unread.join(QStringLiteral(";\n")));
    return s;
}

// Tells whether the schema folder can serve the chosen version. A blank folder stands for the
// default one, both in the lookup and in the messages.
QString IssuingSettings::schemaProblem() const {
    const QString folder =
        pathSchemas.trimmed().isEmpty() ? TArquivosConf::DefaultSchemasFolder() : pathSchemas;
    // Checked first, because the number is later cast to the version enum and used as an index
    // into kVersionNames.
    if (versaoDF < 0 || versaoDF > 3)
        return QStringLiteral("Escolha a %1 (aba Geral): as notas são emitidas na versão 4.00, "
                              "\"ve400\".")
            .arg(kVersionBox);
    TQvNFe probe;
    TConfiguracoesNFe& c = probe.Configuracoes();
    c.Arquivos().SetPathSchemas(folder);
    const double version = VersaoDFToNumber(TqvVersaoDF(versaoDF));
    try {
        // The lookup has three outcomes: a file name means the version is served, an exception
        // means the folder has no note schemas, and an empty name means it has schemas but not for
        // this version. Each failure gets its own advice.
        if (!probe.SchemaFileForLayout(TLayoutNFe::layNfeAutorizacao, version).isEmpty())
            return QString();
    } catch (const EQvDFeException&) {
        return QStringLiteral("A pasta \"%1\", em %2 (aba Geral), não tem os schemas XSD das "
                              "notas: nenhuma nota pode ser validada nem enviada. Escolha a pasta "
                              "Schemas que acompanha o programa (%3).")
            .arg(folder, kSchemasEdit, TArquivosConf::DefaultSchemasFolder());
    }
    return QStringLiteral("A %1 (aba Geral) é %2, mas a pasta \"%3\" não tem os schemas dessa "
                          "versão: escolha \"ve400\", a versão 4.00 das notas.")
        .arg(kVersionBox, QLatin1String(kVersionNames[versaoDF]), folder);
}

// Adds the NFC-e token to the checks needed for any exchange. The token comes last and is asked
// for only outside the NF-e window, matching apply, which sets the CSC only there.
QString IssuingSettings::issueProblem(bool nfeWindow) const {
    if (QString problem = exchangeProblem(); !problem.isEmpty())
        return problem;
    if (!nfeWindow && TQvNFe::NfceTokenMissing(token.trimmed(), idToken.trimmed()))
        return TQvNFe::kNfceTokenMissing + QLatin1Char('.');
    return QString();
}

// Looks for the first obstacle to signing and sending, going from the cheap file checks to
// actually opening the certificate, so that the message names the narrowest cause.
QString IssuingSettings::exchangeProblem() const {
    if (QString problem = schemaProblem(); !problem.isEmpty())
        return problem;
    const QString certificate = arquivoPFX.trimmed();
    const QString choose = QStringLiteral("escolha o arquivo do certificado digital (A1, \".pfx\" "
                                          "ou \".p12\") em \"Arquivo PFX\", digite a senha dele em "
                                          "\"Senha\" (aba Certificado) e salve as configurações.");
    if (certificate.isEmpty())
        return QStringLiteral("Nenhum certificado digital foi escolhido, e sem ele nenhuma nota "
                              "pode ser assinada: ") +
               choose;
    const QFileInfo file(certificate);
    if (!file.isFile())
        return QStringLiteral("O arquivo do certificado digital \"%1\" não foi encontrado: ")
                   .arg(certificate) +
               choose;
    // Without this test an empty file would fail below and be blamed on the password.
    if (file.size() == 0)
        return QStringLiteral("O arquivo do certificado digital \"%1\" está vazio: ")
                   .arg(certificate) +
               choose;
    // The certificate is opened in a façade of its own, so the check does not disturb a component
    // in use. Catching std::exception gives one message for a wrong password and a damaged file
    // alike.
    try {
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(cryOpenSSL);
        ssl.SetArquivoPFX(certificate);
        ssl.SetSenha(senhaPFX);
        ssl.EnsureCertificateLoaded();
    } catch (const std::exception&) {
        return QStringLiteral("O certificado digital \"%1\" não pôde ser aberto com a senha "
                              "guardada (aba Certificado): confira o arquivo e a senha, digite-a "
                              "de novo em \"Senha\" e salve as configurações.")
            .arg(certificate);
    }
    return QString();
}

// Validates, secures the key, then writes. It throws EQvDFeException on a refusal, so callers must
// be ready to show the message.
void IssuingSettings::save(const QString& path, bool nfeWindow) const {
    const std::pair<LibraryBox, int> libraries[] = {{LibraryBox::SSLLib, sslLib},
                                                    {LibraryBox::CryptLib, cryptLib},
                                                    {LibraryBox::HttpLib, httpLib},
                                                    {LibraryBox::XmlSignLib, xmlSignLib}};
    // These checks come before SecretsKey, which may create a file. A refused save therefore
    // leaves both the INI and the key as they were.
    for (const auto& [box, index] : libraries)
        if (const QString refusal = libraryRefusal(box, index); !refusal.isEmpty())
            throw EQvDFeException(refusal);
    if (const QString problem = schemaProblem(); !problem.isEmpty())
        throw EQvDFeException(problem);
    const QString key = SecretsKey(path, true);
    // Opened over the existing file rather than started blank, so that keys this save does not
    // write, such as those of the other window, are kept.
    IniFile ini(path);
    ini.SetOwnerOnly(true);
    ini.WriteInteger(kCertificado, QStringLiteral("SSLLib"), sslLib);
    ini.WriteInteger(kCertificado, QStringLiteral("CryptLib"), cryptLib);
    ini.WriteInteger(kCertificado, QStringLiteral("HttpLib"), httpLib);
    ini.WriteInteger(kCertificado, QStringLiteral("XmlSignLib"), xmlSignLib);
    ini.WriteString(kCertificado, QStringLiteral("NumSerie"), numSerie);

    ini.WriteBool(kGeral, QStringLiteral("AtualizarXML"), atualizarXml);
    ini.WriteBool(kGeral, QStringLiteral("ExibirErroSchema"), exibirErroSchema);
    ini.WriteString(kGeral, QStringLiteral("FormatoAlerta"), formatoAlerta);
    ini.WriteInteger(kGeral, QStringLiteral("FormaEmissao"), formaEmissao);
    ini.WriteInteger(kGeral, QStringLiteral("ModeloDF"), modeloDF);
    ini.WriteInteger(kGeral, QStringLiteral("VersaoDF"), versaoDF);
    ini.WriteString(kGeral, QStringLiteral("IdToken"), idToken);
    // The token goes out encoded with the same key and the same plain form that load passes to
    // SecretFromIni; changing one side alone would break reading.
    ini.WriteString(kGeral, QStringLiteral("Token"), SecretForIni(token, key, PlainForm::Text));
    if (nfeWindow)
        ini.WriteBool(kGeral, QStringLiteral("Salvar"), salvar);
    ini.WriteBool(kGeral, QStringLiteral("RetirarAcentos"), retirarAcentos);
    ini.WriteString(kGeral, QStringLiteral("PathSalvar"), pathSalvar);
    ini.WriteString(kGeral, QStringLiteral("PathSchemas"), pathSchemas);

    ini.WriteString(kWebService, QStringLiteral("UF"), uf);
    ini.WriteInteger(kWebService, QStringLiteral("Ambiente"), ambiente);
    ini.WriteBool(kWebService, QStringLiteral("Visualizar"), visualizar);
    ini.WriteBool(kWebService, QStringLiteral("SalvarSOAP"), salvarSoap);
    ini.WriteInteger(kWebService, QStringLiteral("TimeOut"), timeOut);
    ini.WriteInteger(kWebService, QStringLiteral("SSLType"), sslType);
    ini.WriteString(kWebService, QStringLiteral("ArquivoCA"), arquivoCA);

    // Skipped for the other window, whose object holds only defaults for these: writing them would
    // overwrite the NF-e window's choices.
    if (nfeWindow) {
        ini.WriteBool(kArquivos, QStringLiteral("Salvar"), salvarArqs);
        ini.WriteBool(kArquivos, QStringLiteral("PastaMensal"), pastaMensal);
        ini.WriteBool(kArquivos, QStringLiteral("AddLiteral"), addLiteral);
        ini.WriteBool(kArquivos, QStringLiteral("EmissaoPathNFe"), emissaoPathNFe);
        ini.WriteBool(kArquivos, QStringLiteral("SalvarPathEvento"), salvarPathEvento);
        ini.WriteBool(kArquivos, QStringLiteral("SepararPorCNPJ"), separarPorCNPJ);
        ini.WriteBool(kArquivos, QStringLiteral("SepararPorModelo"), separarPorModelo);
    }
    ini.WriteString(kArquivos, QStringLiteral("PathNFe"), pathNFe);
    ini.WriteString(kArquivos, QStringLiteral("PathCan"), pathCan);
    ini.WriteString(kArquivos, QStringLiteral("PathInu"), pathInu);
    ini.WriteString(kArquivos, QStringLiteral("PathCCe"), pathCCe);
    ini.WriteString(kArquivos, QStringLiteral("PathEvento"), pathEvento);

    forEachIssuerKey(emitente, [&](const char* key, const QString& value) {
        ini.WriteString(kEmitente, QLatin1String(key), value);
    });
    ini.WriteInteger(kEmitente, QStringLiteral("CRT"), crt);

    // The certificate in the component's own keys, which the file keeps
    // beside these.
    TConfiguracoesNFe component;
    component.IniCryptKey = key;
    // The component first reads its section, so its other certificate values survive SaveToIni;
    // only the path and the password are then replaced. The key must be set before both steps.
    component.Certificados().LoadFromIni(ini);
    component.Certificados().SetArquivoPFX(arquivoPFX);
    component.Certificados().SetSenha(senhaPFX);
    component.Certificados().SaveToIni(ini);
    // Comes last, after the component has put its certificate keys into the same object. An
    // exception anywhere above skips this call.
    ini.UpdateFile();
}

// Limits the wait only where it is used; the stored number stays as typed, so settings can show
// and save it unchanged.
int IssuingSettings::appliedTimeOut() const {
    return std::clamp(timeOut, kMinTimeOutMs, kMaxTimeOutMs);
}

// Pushes the settings into a component, and the time zone also into the shared clock. The order
// matters in several places: SSL choice before its parts, folder switches before derived folders,
// and folders before the printer's settings. Without a printer the DANFE steps are skipped.
void IssuingSettings::apply(TQvNFe& nfe, bool nfeWindow, DanfeSettingsTarget* printer) const {
    TConfiguracoesNFe& c = nfe.Configuracoes();
    // The component as the windows are designed, before the file: what the
    // file never sets keeps these.
    c.WebServices().AguardarConsultaRet = 15000;
    c.WebServices().AjustaAguardaConsultaRet = true;
    c.WebServices().SetTimeOut(appliedTimeOut());
    c.WebServices().QuebradeLinha = QStringLiteral("|");
    c.Geral().VersaoQRCode = TqvVersaoQrCode::veqr000;

    // The certificate: the PKCS#12 file with its password. A serial number
    // names a certificate of a store, which this build does not have; it
    // is applied only without a file, so that the one chosen in the list
    // never takes the file's place.
    if (!arquivoPFX.isEmpty()) {
        // The serial number is cleared so that one left by an earlier apply does not compete with
        // the file.
        c.Certificados().SetNumeroSerie(QString());
        c.Certificados().SetArquivoPFX(arquivoPFX);
        c.Certificados().SetSenha(senhaPFX);
        // Named to the façade again: once it has read a file it keeps the
        // data only, and a file renewed in place is read anew.
        nfe.SSL().SetArquivoPFX(arquivoPFX);
    } else {
        c.Certificados().SetNumeroSerie(numSerie);
        if (nfeWindow)
            nfe.SSL().SetNumeroSerie(c.Certificados().NumeroSerie());
    }

    if (printer)
        nfe.SetDANFE(&printer->Danfe());
    // Drops a certificate loaded under the previous settings, so the next use has to load one from
    // the values just set.
    nfe.SSL().UnloadCertificate();

    // Set before the other three because choosing an SSL library presets them, as presetLibraries
    // relies on. Placed after them, it would overwrite the individual choices.
    c.Geral().SetSSLLib(TSSLLib(entryOrFirst(sslLib, libCustom + 1)));
    c.Geral().SetSSLCryptLib(TSSLCryptLib(entryOrFirst(cryptLib, cryWinCrypt + 1)));
    c.Geral().SetSSLHttpLib(TSSLHttpLib(entryOrFirst(httpLib, httpIndy + 1)));
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib(entryOrFirst(xmlSignLib, xsLibXml2 + 1)));

    c.Geral().AtualizarXMLCancelado = atualizarXml;
    c.Geral().Salvar = false;
    c.Geral().ExibirErroSchema = nfeWindow ? exibirErroSchema : true;
    c.Geral().RetirarAcentos = retirarAcentos;
    c.Geral().SetFormatoAlerta(formatoAlerta);
    // The second argument is the length of the list, so 0 to 8 pass here and anything else becomes
    // the first emission type.
    c.Geral().FormaEmissao = TqvTipoEmissao(entryOrFirst(formaEmissao, 9));
    c.Geral().SetModeloDF(TqvModeloDF(entryOrFirst(modeloDF, 2)));
    c.Geral().VersaoDF = TqvVersaoDF(entryOrFirst(versaoDF, 4));
    // Replaces the QR code version set at the top, so the NF-e window keeps veqr000 and the other
    // gets veqr200 with its CSC.
    if (!nfeWindow) {
        c.Geral().SetIdCSC(idToken);
        c.Geral().SetCSC(token);
        c.Geral().VersaoQRCode = TqvVersaoQrCode::veqr200;
    }

    c.WebServices().SetUF(uf);
    // Only the stored value 1 selects the test environment. Every other number, including the
    // default 0 and values outside the list, issues in production.
    c.WebServices().Ambiente =
        ambiente == 1 ? TqvTipoAmbiente::taHomologacao : TqvTipoAmbiente::taProducao;
    c.WebServices().Visualizar = false;
    c.WebServices().Salvar = false;
    c.WebServices().SetArquivoCA(arquivoCA);

    c.WebServices().SetSSLType(TSSLType(entryOrFirst(sslType, LT_SSHv2 + 1)));
    c.WebServices().TimeZoneConf.Assign(timeZone);
    // The same zone also goes to the configuration held outside this component, so code that asks
    // GetTimeZoneConf agrees with the web services.
    GetTimeZoneConf().Assign(timeZone);
    // Only a manual zone gives a fixed offset. The other modes pass nullopt, so an offset from an
    // earlier apply does not linger.
    SetShopClockOffset(timeZone.ModoDeteccao() == tzManual
                           ? std::optional<int>(OffsetSeconds(timeZone.TimeZoneStr()))
                           : std::nullopt);

    TArquivosConfNFe& files = c.Arquivos();
    // These switches are fixed here, whatever the file holds, and come before DocumentFolder is
    // called, since the month and literal levels of the path depend on them.
    files.Salvar = true;
    files.SetSepararPorMes(true);
    files.AdicionarLiteral = true;
    files.EmissaoPathNFe = true;
    files.SalvarEvento = true;
    files.SepararPorCNPJ = false;
    files.SepararPorModelo = false;
    files.SetPathSchemas(pathSchemas);
    files.PathNFe = pathNFe;
    files.PathInu = pathInu;
    files.PathEvento = pathEvento;
    if (nfeWindow) {
        // Derived from PathNFe, or from the default folder: never from the
        // folder an earlier apply derived, which would nest a new level at
        // every save. Notes, events and voidings are filed from that base
        // too, each under its own month and literal once: filed from the
        // derived folder they would get the month and the model twice.
        files.SetPathSalvar(QString());
        // Runs just after PathSalvar was reset, so a blank path receives the default folder and
        // not a derived one. Paths the clerk filled in are left alone.
        for (QString* base : {&files.PathNFe, &files.PathEvento, &files.PathInu})
            if (base->trimmed().isEmpty())
                *base = files.PathSalvar();
        // Only now, with the bases settled, is PathSalvar turned into the derived folder; doing it
        // earlier would pass that folder on to the blank bases above.
        files.SetPathSalvar(files.DocumentFolder(QString(), QString(), QDateTime(), 0));
    } else
        files.SetPathSalvar(pathNFe);

    // Comes after the folders because both branches take the PDF path from them.
    if (printer) {
        DanfeSettings danfe;
        danfe.layout = nfeWindow ? TqvTipoImpressao::tiRetrato : TqvTipoImpressao::tiNFCe;
        if (nfeWindow) {
            // Beside the note's XML, in the shop's month of the note: never
            // the month these settings were applied in.
            danfe.pathPdf = files.PathNFe;
            danfe.besideNote = true;
        } else {
            // Beside the receipt's XML: the month's NFC-e folder of the
            // documents' folder ("Docs/" unless the settings name one), the
            // month of the shop's day.
            danfe.pathPdf =
                WithTrailingSlash(files.DocumentFolder(QString(), QString(), ShopNow(uf), 65));
        }
        danfe.margemDireita = 7;
        danfe.margemEsquerda = 7;
        danfe.margemSuperior = 5;
        danfe.margemInferior = 5;
        // Handed over in one piece once the layout, path and margins are filled in, so the printer
        // does not receive a half-built set.
        printer->TakeSettings(danfe);
    }
}

} // namespace qv::nfe
