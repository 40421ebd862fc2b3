#include "nfe/issuing/IssuingSettings.h"

#include "nfe/issuing/danfe/TQvDFeDANFeReport.h"
#include "nfe/issuing/danfe/TQvDFeReport.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "platform/files/DataFolder.h"
#include "platform/files/IniFile.h"
#include "platform/locale/Clock.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qv::nfe {

namespace {

const QString kCertificado = QStringLiteral("Certificado");
const QString kGeral = QStringLiteral("Geral");
const QString kWebService = QStringLiteral("WebService");
const QString kArquivos = QStringLiteral("Arquivos");
const QString kEmitente = QStringLiteral("Emitente");

const char* const kVersionNames[] = {"ve200", "ve300", "ve310", "ve400"};

// The stored index when it names an entry of a list of `count`, else the
// list's first entry.
int entryOrFirst(int index, int count) {
    return index >= 0 && index < count ? index : 0;
}

// The issuer's keys and their fields, in the order the file keeps them.
template <class Emitente, class F> void forEachIssuerKey(Emitente& e, F f) {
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

} // namespace

QString IssuingSettings::iniPath() {
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (base.isEmpty())
        base = QCoreApplication::applicationName();
    if (base.isEmpty())
        base = QStringLiteral("quorvin");
    return DataFilePath(base + QStringLiteral(".ini"));
}

IssuingSettings IssuingSettings::load(const QString& path, bool nfeWindow) {
    const IniFile ini(path);
    IssuingSettings s;
    s.sslLib = ini.ReadInteger(kCertificado, QStringLiteral("SSLLib"), 0);
    s.cryptLib = ini.ReadInteger(kCertificado, QStringLiteral("CryptLib"), 0);
    s.httpLib = ini.ReadInteger(kCertificado, QStringLiteral("HttpLib"), 0);
    s.xmlSignLib = ini.ReadInteger(kCertificado, QStringLiteral("XmlSignLib"), 0);
    s.numSerie = ini.ReadString(kCertificado, QStringLiteral("NumSerie"));

    s.atualizarXml = ini.ReadBool(kGeral, QStringLiteral("AtualizarXML"), true);
    s.exibirErroSchema = ini.ReadBool(kGeral, QStringLiteral("ExibirErroSchema"), true);
    s.formatoAlerta =
        ini.ReadString(kGeral, QStringLiteral("FormatoAlerta"), TGeralConf::kDefaultFormatoAlerta);
    s.formaEmissao = ini.ReadInteger(kGeral, QStringLiteral("FormaEmissao"), 0);
    s.modeloDF = ini.ReadInteger(kGeral, QStringLiteral("ModeloDF"), 0);
    s.versaoDF = ini.ReadInteger(kGeral, QStringLiteral("VersaoDF"), 0);
    s.idToken = ini.ReadString(kGeral, QStringLiteral("IdToken"));
    s.token = ini.ReadString(kGeral, QStringLiteral("Token"));
    if (nfeWindow)
        s.salvar = ini.ReadBool(kGeral, QStringLiteral("Salvar"), true);
    s.retirarAcentos = ini.ReadBool(kGeral, QStringLiteral("RetirarAcentos"), true);
    const QString folder = WithTrailingSlash(DataFolder());
    s.pathSalvar =
        ini.ReadString(kGeral, QStringLiteral("PathSalvar"), folder + QStringLiteral("Logs"));
    const QString version =
        s.versaoDF >= 0 && s.versaoDF < 4 ? QLatin1String(kVersionNames[s.versaoDF]) : QString();
    s.pathSchemas = ini.ReadString(kGeral, QStringLiteral("PathSchemas"),
                                   folder + QStringLiteral("Schemas/") + version);

    s.uf = ini.ReadString(kWebService, QStringLiteral("UF"), QStringLiteral("SP"));
    s.ambiente = ini.ReadInteger(kWebService, QStringLiteral("Ambiente"), 0);
    s.visualizar = ini.ReadBool(kWebService, QStringLiteral("Visualizar"), false);
    s.salvarSoap = ini.ReadBool(kWebService, QStringLiteral("SalvarSOAP"), false);
    s.timeOut = ini.ReadInteger(kWebService, QStringLiteral("TimeOut"), 5000);
    s.sslType = ini.ReadInteger(kWebService, QStringLiteral("SSLType"), 0);
    s.arquivoCA = ini.ReadString(kWebService, QStringLiteral("ArquivoCA"));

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

    forEachIssuerKey(s.emitente, [&](const char* key, QString& value) {
        value = ini.ReadString(kEmitente, QLatin1String(key));
    });
    s.crt = ini.ReadInteger(kEmitente, QStringLiteral("CRT"), 2);

    // The certificate source, in the component's own keys.
    TConfiguracoesNFe component;
    component.Certificados().LoadFromIni(ini);
    s.arquivoPFX = component.Certificados().ArquivoPFX();
    s.senhaPFX = component.Certificados().Senha();
    return s;
}

void IssuingSettings::save(const QString& path, bool nfeWindow) const {
    IniFile ini(path);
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
    ini.WriteString(kGeral, QStringLiteral("Token"), token);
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
    ini.UpdateFile();
}

void IssuingSettings::apply(TQvNFe& nfe, bool nfeWindow, TQvDFeDANFeReport* printer) const {
    TConfiguracoesNFe& c = nfe.Configuracoes();
    // The component as the windows are designed, before the file: what the
    // file never sets keeps these.
    c.WebServices().AguardarConsultaRet = 15000;
    c.WebServices().AjustaAguardaConsultaRet = true;
    c.WebServices().SetTimeOut(20000);
    c.WebServices().QuebradeLinha = QStringLiteral("|");
    c.Geral().VersaoQRCode = TqvVersaoQrCode::veqr000;

    // The certificate: the file the component's own keys name, the serial.
    if (!arquivoPFX.isEmpty()) {
        c.Certificados().SetArquivoPFX(arquivoPFX);
        c.Certificados().SetSenha(senhaPFX);
    }
    c.Certificados().SetNumeroSerie(numSerie);
    if (nfeWindow)
        nfe.SSL().SetNumeroSerie(c.Certificados().NumeroSerie());

    if (printer)
        nfe.SetDANFE(printer);
    nfe.SSL().UnloadCertificate();

    c.Geral().SetSSLLib(TSSLLib(entryOrFirst(sslLib, libCustom + 1)));
    c.Geral().SetSSLCryptLib(TSSLCryptLib(entryOrFirst(cryptLib, cryWinCrypt + 1)));
    c.Geral().SetSSLHttpLib(TSSLHttpLib(entryOrFirst(httpLib, httpIndy + 1)));
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib(entryOrFirst(xmlSignLib, xsLibXml2 + 1)));

    c.Geral().AtualizarXMLCancelado = atualizarXml;
    c.Geral().Salvar = false;
    c.Geral().ExibirErroSchema = nfeWindow ? exibirErroSchema : true;
    c.Geral().RetirarAcentos = retirarAcentos;
    c.Geral().SetFormatoAlerta(formatoAlerta);
    c.Geral().FormaEmissao = TqvTipoEmissao(entryOrFirst(formaEmissao, 9));
    c.Geral().SetModeloDF(TqvModeloDF(entryOrFirst(modeloDF, 2)));
    c.Geral().VersaoDF = TqvVersaoDF(entryOrFirst(versaoDF, 4));
    if (!nfeWindow) {
        c.Geral().SetIdCSC(idToken);
        c.Geral().SetCSC(token);
        c.Geral().VersaoQRCode = TqvVersaoQrCode::veqr200;
    }

    c.WebServices().SetUF(uf);
    c.WebServices().Ambiente =
        ambiente == 1 ? TqvTipoAmbiente::taHomologacao : TqvTipoAmbiente::taProducao;
    c.WebServices().Visualizar = false;
    c.WebServices().Salvar = false;
    c.WebServices().SetArquivoCA(arquivoCA);

    c.WebServices().SetSSLType(TSSLType(entryOrFirst(sslType, LT_SSHv2 + 1)));

    TArquivosConfNFe& files = c.Arquivos();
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
        // every save.
        files.SetPathSalvar(QString());
        files.SetPathSalvar(files.DocumentFolder(QString(), QString(), QDateTime(), 0));
    } else
        files.SetPathSalvar(pathNFe);

    if (printer) {
        printer->SetTipoDANFE(nfeWindow ? TqvTipoImpressao::tiRetrato : TqvTipoImpressao::tiNFCe);
        printer->Logo.clear();
        if (nfeWindow) {
            printer->SetPathPDF(files.PathSalvar());
        } else {
            // The month's folder lies inside the documents' folder, whether
            // or not its name ends with a separator.
            const QString base = WithTrailingSlash(pathNFe.isEmpty() ? DataFolder() : pathNFe);
            printer->SetPathPDF(base + Clock::today().toString(QStringLiteral("yyyyMM")) +
                                QStringLiteral("/NFCe/"));
        }
        printer->MargemDireita = 7;
        printer->MargemEsquerda = 7;
        printer->MargemSuperior = 5;
        printer->MargemInferior = 5;
    }
}

} // namespace qv::nfe
