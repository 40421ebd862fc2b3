// Finding a service's address in the services INI: versions, redirections
// between sections and their failures, the schema files, and where the INI
// text comes from.
#include "tests/nfe/services/component/ComponentSamples.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// gtest builds a new fixture object for each test, so the folder, the component and the counter
// start afresh. dir is declared before component and is therefore destroyed after it: the
// component is gone before its folder is deleted. Keep that order.
class ServicesIni : public ::testing::Test {
protected:
    void SetUp() override { component = samples::MakeComponent(dir.path()); }
    // The data folder is a setting outside the fixture, while the temporary directory vanishes
    // with it. Clearing the setting here keeps the next test from inheriting a path that no longer
    // exists.
    void TearDown() override { qv::SetDataFolder(QString()); }

    // Params take the INI as a list of lines, hence the split. Loading afterwards replaces the
    // sections of the previous text rather than adding to them, so a test can call this several
    // times.
    void UseIni(const QString& text) {
        component->Configuracoes().WebServices().SetParams(text.split(QLatin1Char('\n')));
        component->LoadServicesIni(false);
    }
    // A schema folder holding these (empty) files.
    QString SchemaFolder(const QStringList& files) {
        // The counter grows before it is used, giving schemas1, schemas2 and so on, so a case does
        // not see files left by the one before it.
        const QString folder = dir.filePath(QStringLiteral("schemas%1").arg(++folders));
        QDir().mkpath(folder);
        for (const QString& name : files)
            samples::WriteBytes(folder + QLatin1Char('/') + name, QByteArray());
        return folder;
    }

    QTemporaryDir dir;
    std::unique_ptr<TQvNFe> component;
    int folders = 0;
};

} // namespace

TEST_F(ServicesIni, AddressVersionAndRedirection) {
    const auto h = TqvTipoAmbiente::taHomologacao;
    double version = 4.0;
    QString address, wsdl, action;
    // Model, state and environment make up the section name: NFe, RJ and taHomologacao give
    // NFe_RJ_H. The address comes back from the SVRS host because that section redirects there.
    component->LookupService(QStringLiteral("NFe"), QStringLiteral("RJ"), h,
                             QStringLiteral("NfeStatusServico"), version, address, wsdl, action);
    EXPECT_EQ(address, QStringLiteral("https://svrs.test/status"));
    EXPECT_EQ(version, 4.0);
    EXPECT_EQ(action, QStringLiteral("urn:status4"));
    // A null QString equals an empty one, so this holds whether wsdl was left alone or set to
    // empty text.
    EXPECT_EQ(wsdl, QString());

    // The version asked for is a ceiling, and the highest entry not above it wins: 3.5 takes the
    // 3.10 entry and 2.5 the 2.00 one. 1.0 lies below them, so the key without a version answers
    // and the version stays as asked.
    struct Case {
        double asked;
        const char* address;
        double found;
    };
    // The schema folder holds only consStatServ 4.00, which lies above these.
    for (const Case& c : {Case{3.5, "https://svrs.test/status310", 3.10},
                          Case{3.10, "https://svrs.test/status310", 3.10},
                          Case{2.5, "https://svrs.test/status2", 2.00},
                          Case{1.0, "https://svrs.test/sem-versao", 1.0}}) {
        EXPECT_EQ(component->LookupServiceUrl(QStringLiteral("NFe"), QStringLiteral("SVRS"),
                                              c.asked, QStringLiteral("NfeStatusServico"), h),
                  QString::fromLatin1(c.address))
            << c.asked;
        // The version comes from a second call with the same arguments, which must settle on the
        // same entry as the address. 3.10 has no exact binary form, hence the comparison with a
        // tolerance.
        EXPECT_DOUBLE_EQ(component->LookupServiceVersion(QStringLiteral("NFe"),
                                                         QStringLiteral("SVRS"), c.asked,
                                                         QStringLiteral("NfeStatusServico"), h),
                         c.found)
            << c.asked;
    }

    // A versioned key beats the bare one even when the bare one comes first: asked for 2.0, the
    // lookup takes URL-QRCode_1.00.
    UseIni(
        QStringLiteral("[NFCe_XX_H]\nURL-QRCode=https://a/bare\nURL-QRCode_1.00=https://a/v1\n"));
    EXPECT_EQ(component->LookupServiceUrl(QStringLiteral("NFCe"), QStringLiteral("XX"), 2.0,
                                          QStringLiteral("URL-QRCode"), h),
              QStringLiteral("https://a/v1"));

    // Contingency emission looks in the contingency authority's section.
    component->Configuracoes().Geral().FormaEmissao = TqvTipoEmissao::teSVCAN;
    // The text with the XX section displaced the sample's sections, so the sample has to be loaded
    // again before the contingency lookup.
    UseIni(samples::kServicesIni);
    // No model, state or environment is passed here: this lookup takes them from the settings,
    // which is why FormaEmissao is changed first.
    component->LookupNFeService(TLayoutNFe::layNfeStatusServico, version, address, wsdl, action);
    EXPECT_EQ(address, QStringLiteral("https://svc-an.test/status"));
    EXPECT_EQ(component->ServiceVersionText(TLayoutNFe::layNfeStatusServico),
              QStringLiteral("4.00"));
}

TEST_F(ServicesIni, FailuresNameTheSectionAndTheFile) {
    const auto h = TqvTipoAmbiente::taHomologacao;
    const QString service = QStringLiteral("NfeStatusServico");
    // RJ and SVRS point at each other, so following Usar from NFe_RJ_H leads back to it, and the
    // message names that section. SP has a section but lacks the service asked for. MA points to a
    // section that does not exist, and the message names the target, not NFe_MA_H.
    UseIni(QStringLiteral("[NFe_RJ_H]\nUsar=NFe_SVRS_H\n[NFe_SVRS_H]\nUsar=NFe_RJ_H\n"
                          "[NFe_SP_H]\nNfeAutorizacao_4.00=https://sp/aut\n"
                          "[NFe_MA_H]\nUsar=NFe_SVAN_H\n"));
    struct Case {
        const char* model;
        const char* state;
        // Read as UTF-8 because the messages carry accents; model and state are plain ASCII. The
        // last two rows fail on an empty argument, so their messages name no section.
        const char* message;
    };
    const Case cases[] = {
        {"NFe", "RJ",
         "Redirecionamento circular detectado: Sessão \"NFe_RJ_H\" no arquivo \"QvNFeServicos\""},
        {"NFe", "SP",
         "URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_SP_H\" no arquivo "
         "\"QvNFeServicos\""},
        {"NFe", "MA", "Sessão \"NFe_SVAN_H\", não encontrada no arquivo \"QvNFeServicos\""},
        {"", "SP", "ModeloDFe não pode ser vazio"},
        {"NFe", "", "UF não pode ser vazia"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(samples::FailureMessage([&] {
                      component->LookupServiceUrl(QString::fromLatin1(c.model),
                                                  QString::fromLatin1(c.state), 4.0, service, h);
                  }),
                  QString::fromUtf8(c.message));

    // The address is there, but a service with a schema needs the schema folder.
    UseIni(samples::kServicesIni);
    const QString empty = SchemaFolder({});
    // The path goes in without a trailing slash but the message shows it with one, which is why
    // the expected text appends it.
    component->Configuracoes().Arquivos().SetPathSchemas(empty);
    EXPECT_EQ(samples::FailureMessage([&] {
                  component->LookupServiceUrl(QStringLiteral("NFe"), QStringLiteral("SP"), 4.0,
                                              service, h);
              }),
              QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + empty +
                  QLatin1Char('/'));
}

TEST_F(ServicesIni, SchemaFilesByStemAndVersion) {
    TArquivosConfNFe& files = component->Configuracoes().Arquivos();
    struct Case {
        QStringList present;
        double asked;
        const char* found; // file name; empty when none
        // The version after the call: that of the file found, or 0 when there is none.
        double version;
    };
    // With 4.0 missing, the search goes down to the nearest lower version, so 3.10 is taken before
    // 2.00. At the exact version the letter case of the stem is ignored, and the path returned
    // keeps the file's own spelling: Nfe finds NFe_v4.00.xsd. Version 0 finds the file that has no
    // version in its name.
    const Case cases[] = {
        {{QStringLiteral("NFe_v4.00.xsd")}, 4.0, "NFe_v4.00.xsd", 4.0},
        {{QStringLiteral("Nfe_v3.10.xsd"), QStringLiteral("Nfe_v2.00.xsd")},
         4.0,
         "Nfe_v3.10.xsd",
         3.10},
        // A lower version is matched only with the stem's own letter case.
        {{QStringLiteral("nfe_v3.10.xsd")}, 4.0, "", 0},
        {{QStringLiteral("Nfe.xsd")}, 0, "Nfe.xsd", 0},
    };
    for (const Case& c : cases) {
        const QString folder = SchemaFolder(c.present);
        files.SetPathSchemas(folder);
        // FindSchemaFile reads the wanted version from this variable and writes the found one
        // back, so it gets a copy and the case keeps what was asked.
        double version = c.asked;
        const QString found = component->FindSchemaFile(QStringLiteral("Nfe"), version);
        const QString expected =
            *c.found ? folder + QLatin1Char('/') + QLatin1String(c.found) : QString();
        EXPECT_EQ(found, expected) << c.present.join(QLatin1Char(',')).toStdString();
        EXPECT_DOUBLE_EQ(version, c.version);
    }
    // The version is cut from the name itself: the folder set last holds just Nfe.xsd, yet
    // consSitNFe_v4.00.xsd gives 4.00. A name without a version gives empty text.
    EXPECT_EQ(component->SchemaVersionText(QStringLiteral("consSitNFe_v4.00.xsd")),
              QStringLiteral("4.00"));
    EXPECT_EQ(component->SchemaVersionText(QStringLiteral("tiposBasico.xsd")), QString());
}

TEST_F(ServicesIni, ParamsWinOverTheFileWhichWinsOverTheProgramsOwn) {
    TWebServicesConf& web = component->Configuracoes().WebServices();
    const QString file = component->Configuracoes().Arquivos().IniServicos();
    EXPECT_EQ(file, dir.filePath(QStringLiteral("QvNFeServicos.ini")));
    samples::WriteBytes(file, "[Do_Arquivo]\nA=1\n");

    component->LoadServicesIni(false); // Params were given: the file is not read
    EXPECT_TRUE(component->ServicesIni().SectionExists(QStringLiteral("NFe_RJ_H")));

    // Empty Params let the file in the data folder take its turn; its single section proves that
    // nothing of the earlier text remains.
    web.SetParams({});
    component->LoadServicesIni(false);
    EXPECT_EQ(component->ServicesIni().ReadSections(), QStringList{QStringLiteral("Do_Arquivo")});

    // With neither Params nor a file, the load falls back to the INI the program carries.
    QFile::remove(file);
    web.SetParams({});
    component->LoadServicesIni(false);
    const qv::IniFile& own = component->ServicesIni();
    // This count is tied to the program's own INI: adding or removing a section there means
    // changing the number here.
    EXPECT_EQ(own.ReadSections().size(), 127);
    struct Redirection {
        const char* section;
        const char* target;
    };
    // An empty target stands for a section without a redirection, such as NFe_SP_H, which answers
    // with its own addresses.
    for (const Redirection& r :
         {Redirection{"NFe_RJ_P", "NFe_SVRS_P"}, Redirection{"NFe_MA_H", "NFe_SVAN_H"},
          Redirection{"NFCe_BA_H", "NFCe_SVRS_H"}, Redirection{"NFe_SP_H", ""},
          Redirection{"NFCe_SP_P", ""}})
        EXPECT_EQ(own.ReadString(QLatin1String(r.section), QStringLiteral("Usar")),
                  QLatin1String(r.target))
            << r.section;
    EXPECT_EQ(own.ReadString(QStringLiteral("NFe_BA_P"), QStringLiteral("SoapAction")),
              QStringLiteral("SOAP_V4_BA"));
    EXPECT_TRUE(own.ValueExists(QStringLiteral("NFCe_PE_H"), QStringLiteral("URL-QRCode")));
    EXPECT_TRUE(
        own.ValueExists(QStringLiteral("NFe_ES_P"), QStringLiteral("NfeConsultaCadastro_4.00")));
    EXPECT_TRUE(own.ReadSection(QStringLiteral("NFCe_SVAN_H")).isEmpty());
    for (const QString& section : own.ReadSections())
        EXPECT_FALSE(own.ValueExists(section, QStringLiteral("WSDL"))) << section.toStdString();

    // The program's own addresses, through the redirections; a state whose
    // pages it does not carry is refused rather than sent elsewhere.
    const auto h = TqvTipoAmbiente::taHomologacao;
    // These rows follow the redirections to the end: NFCe_BA_H uses NFCe_SVRS_H, so Bahia's status
    // service gets the SVRS address.
    struct Lookup {
        const char* model;
        const char* state;
        const char* service;
        const char* address;
    };
    for (const Lookup& l :
         {Lookup{"NFe", "RJ", "NfeStatusServico",
                 "https://nfe-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/"
                 "NfeStatusServico4.asmx"},
          Lookup{"NFe", "MA", "NfeAutorizacao",
                 "https://hom.sefazvirtual.fazenda.gov.br/NFeAutorizacao4/NFeAutorizacao4.asmx"},
          Lookup{"NFCe", "SP", "URL-QRCode",
                 "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                 "ConsultaQRCode.aspx"},
          Lookup{"NFCe", "BA", "NfeStatusServico",
                 "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/"
                 "NfeStatusServico4.asmx"}})
        EXPECT_EQ(component->LookupServiceUrl(QLatin1String(l.model), QLatin1String(l.state), 4.0,
                                              QLatin1String(l.service), h),
                  QLatin1String(l.address))
            << l.model << ' ' << l.state << ' ' << l.service;
    // Bahia's status service was resolved just above through the same redirection, so what fails
    // here is the QR code page and not the section.
    EXPECT_THROW(component->LookupServiceUrl(QStringLiteral("NFCe"), QStringLiteral("BA"), 2.0,
                                             QStringLiteral("URL-QRCode"), h),
                 EQvDFeException);
}
