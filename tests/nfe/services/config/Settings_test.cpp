// The component's settings on their own (no component owns them): setters
// that normalise, the library presets, the password, the INI file and the
// copy.
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "platform/files/IniFile.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qv::nfe;

TEST(Settings, NewNFeSettingsHaveTheirDefaults) {
    const TConfiguracoesNFe s;
    EXPECT_EQ(s.Geral().ModeloDF(), TqvModeloDF::moNFe);
    EXPECT_EQ(s.Geral().ModeloDFCodigo(), 55);
    EXPECT_EQ(s.Geral().VersaoDF, TqvVersaoDF::ve400);
    EXPECT_EQ(s.Geral().VersaoQRCode, TqvVersaoQrCode::veqr200);
    EXPECT_TRUE(s.Geral().CamposFatObrigatorios);
    EXPECT_EQ(s.IniSection, QStringLiteral("NFe"));
    EXPECT_EQ(s.WebServices().ServicesResourceName, QStringLiteral("QvNFeServicos"));
    EXPECT_EQ(s.WebServices().UF(), QStringLiteral("SP"));
    EXPECT_EQ(s.WebServices().UFCodigo(), 35);
    // 2 is the code of the test environment, so new settings do not address production until
    // Ambiente is changed.
    EXPECT_EQ(s.WebServices().AmbienteCodigo(), 2);
    EXPECT_EQ(s.Geral().FormaEmissaoCodigo(), 1);
}

TEST(Settings, SettersNormaliseOrRefuseWhatTheyAreGiven) {
    TConfiguracoesNFe s;
    TGeralConfNFe& g = s.Geral();
    struct IdCase {
        const char* given;
        const char* stored;
    };
    // The id is stored as six digits: short numbers are padded with zeros after trimming, text
    // that is not a number becomes 000000, and a longer one keeps its first six digits, so 1234567
    // gives 123456.
    for (const IdCase& c : {IdCase{"1", "000001"}, IdCase{"abc", "000000"},
                            IdCase{" 42 ", "000042"}, IdCase{"1234567", "123456"}}) {
        g.SetIdCSC(QString::fromLatin1(c.given));
        EXPECT_EQ(g.IdCSC(), QString::fromLatin1(c.stored)) << c.given;
    }
    g.SetCSC(QStringLiteral("  ABCDEF0123456789 "));
    EXPECT_EQ(g.CSC(), QStringLiteral("ABCDEF0123456789"));
    g.SetModeloDF(TqvModeloDF::moNFCe);
    EXPECT_EQ(g.ModeloDFCodigo(), 65);

    TWebServicesConf& w = s.WebServices();
    // Values out of range are replaced without an error: an interval of 200 is raised to the
    // minimum of 1000, and zero attempts become 5.
    w.SetIntervaloTentativas(200);
    EXPECT_EQ(w.IntervaloTentativas(), 1000u);
    w.SetTentativas(0);
    EXPECT_EQ(w.Tentativas(), 5);
    // Lower case is neither accepted nor converted. The call leaves the previous state in place,
    // so SP and its code 35 stay together.
    w.SetUF(QStringLiteral("mg"));
    EXPECT_EQ(w.UF(), QStringLiteral("SP"));
    EXPECT_EQ(w.UFCodigo(), 35);
    w.SetUF(QStringLiteral("MG"));
    EXPECT_EQ(w.UFCodigo(), 31);

    // Blanks inside the number go as well as those around it, and the letters become capitals.
    s.Certificados().SetNumeroSerie(QStringLiteral(" 0a 1b "));
    EXPECT_EQ(s.Certificados().NumeroSerie(), QStringLiteral("0A1B"));

    // A format without markers would lose the message, so the default takes its place.
    g.SetFormatoAlerta(QStringLiteral("sem marcadores"));
    EXPECT_EQ(g.FormatoAlerta(), TGeralConf::kDefaultFormatoAlerta);
    g.SetFormatoAlerta(QStringLiteral("%TAG%: %MSG%"));
    EXPECT_EQ(g.FormatoAlerta(), QStringLiteral("%TAG%: %MSG%"));

    TArquivosConf& a = s.Arquivos();
    // The two flags keep a rule between them: no separation by day without one by month. Either
    // setter adjusts the other flag to hold it.
    a.SetSepararPorDia(true);
    EXPECT_TRUE(a.SepararPorMes());
    a.SetSepararPorMes(false);
    EXPECT_FALSE(a.SepararPorDia());
}

TEST(Settings, LibraryPresetFollowsTheThreeLibraries) {
    TConfiguracoesNFe s;
    TGeralConf& g = s.Geral();
    g.SetSSLLib(libWinCrypt);
    EXPECT_EQ(g.SSLCryptLib(), cryWinCrypt);
    EXPECT_EQ(g.SSLHttpLib(), httpWinHttp);
    EXPECT_EQ(g.SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(g.SSLLib(), libWinCrypt);
    // Changing one library makes the preset be worked out again. OpenSSL for cryptography with
    // WinHttp for transport fits no preset, so it reads as libCustom.
    g.SetSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(g.SSLLib(), libCustom);
    g.SetSSLXmlSignLib(xsNone);
    g.SetSSLHttpLib(httpOpenSSL);
    EXPECT_EQ(g.SSLLib(), libCustom);
    // Until this call the signing library was xsNone, which kept the preset custom. Now the three
    // match the OpenSSL set, and its name comes back without SetSSLLib being called.
    g.SetSSLXmlSignLib(xsLibXml2);
    EXPECT_EQ(g.SSLLib(), libOpenSSL);
    // Choosing libCustom changes the label and leaves the three libraries as they were.
    g.SetSSLLib(libCustom);
    EXPECT_EQ(g.SSLLib(), libCustom);
    EXPECT_EQ(g.SSLCryptLib(), cryOpenSSL);
}

TEST(Settings, PasswordIsNeverHeldInPlainText) {
    TConfiguracoesNFe s;
    TCertificadosConf& c = s.Certificados();
    c.SetSenha(QStringLiteral("segredo-1234"));
    EXPECT_EQ(c.Senha(), QStringLiteral("segredo-1234"));
    EXPECT_NE(c.ScrambledSenha(), QStringLiteral("segredo-1234"));
    // The scrambled form depends on the password alone within one object: setting the same one
    // again gives the same text. The encrypted secrets of a saved INI behave differently and
    // change at each save.
    const QString stored = c.ScrambledSenha();
    c.SetSenha(QStringLiteral("segredo-1234"));
    EXPECT_EQ(c.ScrambledSenha(), stored);

    qv::IniFile ini;
    s.SaveToIni(ini);
    // The search is for the first half of the password, so a partly readable one would be noticed
    // too.
    const QString text = ini.GetStrings().join(QLatin1Char('\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("segredo"))) << text.toStdString();
}

namespace {

// Every setting away from its default.
void FillEverything(TConfiguracoesNFe& s) {
    // A new setting needs a line here with a value other than its default. Otherwise the tests
    // below compare default with default and would pass even if the setting were lost in the file
    // or in the copy. The values must also be ones the setters keep, such as an interval of 3000,
    // above the minimum of 1000.
    TGeralConfNFe& g = s.Geral();
    g.SetSSLLib(libOpenSSL);
    g.FormaEmissao = TqvTipoEmissao::teFSDA;
    g.Salvar = false;
    g.ExibirErroSchema = false;
    g.SetFormatoAlerta(QStringLiteral("%ID%=%MSG%"));
    g.RetirarAcentos = false;
    g.RetirarEspacos = false;
    g.IdentarXML = true;
    g.ValidarDigest = false;
    g.SetModeloDF(TqvModeloDF::moNFCe);
    g.VersaoDF = TqvVersaoDF::ve310;
    g.AtualizarXMLCancelado = true;
    g.SetIdCSC(QStringLiteral("7"));
    g.SetCSC(QStringLiteral("ABCDEF0123456789"));
    g.VersaoQRCode = TqvVersaoQrCode::veqr100;
    g.CamposFatObrigatorios = false;
    g.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSempre;

    TWebServicesConf& w = s.WebServices();
    w.SetUF(QStringLiteral("RJ"));
    w.TimeZoneConf.SetModoDeteccao(tzManual);
    w.TimeZoneConf.SetTimeZoneStr(QStringLiteral("-04:00"));
    w.SetProxyHost(QStringLiteral("proxy.loja"));
    w.SetProxyPort(QStringLiteral("3128"));
    w.SetProxyUser(QStringLiteral("caixa"));
    w.SetProxyPass(QStringLiteral("senha do proxy"));
    w.Ambiente = TqvTipoAmbiente::taProducao;
    w.Salvar = true;
    w.SetTimeOut(15000);
    w.SetTimeOutPorThread(true);
    w.Visualizar = true;
    w.AjustaAguardaConsultaRet = true;
    w.AguardarConsultaRet = 2500;
    w.SetIntervaloTentativas(3000);
    w.SetTentativas(9);
    w.SetSSLType(LT_TLSv1_2);
    w.QuebradeLinha = QStringLiteral(";");
    w.SetArquivoCA(QStringLiteral("/etc/loja/icp-brasil.pem"));

    TCertificadosConf& c = s.Certificados();
    c.SetURLPFX(QStringLiteral("https://certificados.loja/a.pfx"));
    c.SetArquivoPFX(QStringLiteral("/etc/loja/a.pfx"));
    // The length is given because the data holds a zero byte, where a plain C string would end.
    // The line break and the equals sign are there to upset an INI line if the bytes were written
    // as they are.
    c.SetDadosPFX(QByteArray("\x30\x82\x00\x0a\n=binario", 14));
    c.SetSenha(QStringLiteral("1234"));
    c.SetNumeroSerie(QStringLiteral("0A1B"));
    c.VerificarValidade = false;

    TArquivosConfNFe& a = s.Arquivos();
    a.SetPathSalvar(QStringLiteral("/dados/docs"));
    a.SetPathSchemas(QStringLiteral("/dados/schemas"));
    a.SetIniServicos(QStringLiteral("/dados/servicos.ini"));
    a.Salvar = false;
    a.AdicionarLiteral = true;
    a.SepararPorCNPJ = true;
    a.SepararPorIE = true;
    a.SepararPorModelo = true;
    a.SetSepararPorAno(true);
    // This turns on the separation by month as well, so the month has no line of its own.
    a.SetSepararPorDia(true);
    a.DownloadDFe.PathDownload = QStringLiteral("/dados/down");
    a.DownloadDFe.SepararPorNome = true;
    a.SalvarEvento = true;
    a.SalvarApenasNFeProcessadas = true;
    a.EmissaoPathNFe = true;
    a.NormatizarMunicipios = true;
    a.PathNFe = QStringLiteral("/dados/nfe");
    a.PathInu = QStringLiteral("/dados/inu");
    a.PathEvento = QStringLiteral("/dados/evento");
    a.PathArquivoMunicipios = QStringLiteral("/dados/municipios.txt");

    s.RespTec().IdCSRT = 3;
    s.RespTec().CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
}

// The lines of the file; an encrypted secret, which takes a fresh nonce at
// every save, as a mark (what it reads back is compared apart).
QStringList Comparable(QStringList lines) {
    // The list came in by value, so the caller's lines stay untouched. The key name before the
    // equals sign is kept, and a secret missing from one side still shows up as a difference.
    for (QString& line : lines)
        line.replace(QRegularExpression(QStringLiteral("=\\$AES-256-GCM\\$.*$")),
                     QStringLiteral("=(cifrado)"));
    return lines;
}

// Two settings objects are compared through the lines they would save, which spares a comparison
// field by field and covers a new key as soon as SaveToIni writes it.
QStringList IniLines(const TConfiguracoes& s) {
    qv::IniFile ini;
    s.SaveToIni(ini);
    return Comparable(ini.GetStrings());
}

} // namespace

TEST(Settings, EveryKeySurvivesTheIniFile) {
    // One round without a key and one with a key of the shop's own; the secrets have to come back
    // in both.
    for (const QString& cryptKey : {QString(), QStringLiteral("chave-da-loja")}) {
        TConfiguracoesNFe written;
        written.IniCryptKey = cryptKey;
        FillEverything(written);
        qv::IniFile ini;
        written.SaveToIni(ini);
        const QString text = ini.GetStrings().join(QLatin1Char('\n'));
        EXPECT_FALSE(text.contains(QStringLiteral("senha do proxy")));
        EXPECT_FALSE(text.contains(QStringLiteral("binario")));

        TConfiguracoesNFe read;
        // The reader is given the same key as the writer, and before loading, since the secrets
        // are read during the load.
        read.IniCryptKey = cryptKey;
        read.LoadFromIni(ini);
        // Saving what was read must give the same lines as the first save. A key that is written
        // but not read would return to its default and differ here.
        EXPECT_EQ(IniLines(read), Comparable(ini.GetStrings())) << cryptKey.toStdString();
        EXPECT_EQ(read.Geral().CSC(), written.Geral().CSC());
        // Stays empty when no secret failed to be read. The checks that follow compare the secret
        // values themselves, which the masked lines above cannot do.
        EXPECT_TRUE(read.UnreadSecrets.isEmpty());
        EXPECT_EQ(read.Certificados().Senha(), QStringLiteral("1234"));
        EXPECT_EQ(read.WebServices().ProxyPass(), QStringLiteral("senha do proxy"));
        EXPECT_EQ(read.Certificados().DadosPFX(), written.Certificados().DadosPFX());
        EXPECT_EQ(read.WebServices().TimeZoneConf.TimeZoneStr(), QStringLiteral("-04:00"));
        EXPECT_EQ(read.Geral().SSLLib(), libOpenSSL);
    }
}

TEST(Settings, AssignFromCopiesEverySetting) {
    TConfiguracoesNFe source;
    FillEverything(source);
    TConfiguracoesNFe copy;
    copy.AssignFrom(source);
    // Encrypted values are masked on both sides, so for them this shows that the key is present in
    // the copy; the other settings are compared by value.
    EXPECT_EQ(IniLines(copy), IniLines(source));
    EXPECT_EQ(copy.WebServices().ServicesResourceName, QStringLiteral("QvNFeServicos"));
}
