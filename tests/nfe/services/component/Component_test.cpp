// The component itself: its status event, the printer link, the settings
// it hands to the security façade, saved files, the log and its errors,
// and the mail.
#include "nfe/services/component/DanfePrinter.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/MailSender.h"
#include "tests/nfe/services/component/ComponentSamples.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::nfe;
using samples::ReadBytes;

namespace {

// Fixture that gives a test a temporary data folder of its own and an NF-e component set up as the
// shop's. GoogleTest builds a new fixture object for each test, so settings, notes and handlers
// changed in one test do not reach the next. The data folder, however, is set through a free
// function outside the component, which is why TearDown has to put it back.
class Component : public ::testing::Test {
protected:
    void SetUp() override { component = samples::MakeComponent(dir.path()); }
    void TearDown() override { qv::SetDataFolder(QString()); }

    // Declared before the component on purpose: members are destroyed in reverse order, so the
    // component goes first and the folder it works in is removed after it.
    QTemporaryDir dir;
    std::unique_ptr<TQvNFe> component;
};

// Printer that records the pointers it is handed instead of printing. A null pointer stands for
// the whole collection, an address for that one note. The landscape value from TipoDANFE is what a
// new note's tpImp is compared with.
class FakePrinter : public DanfePrinter {
public:
    TqvTipoImpressao TipoDANFE() const override { return TqvTipoImpressao::tiPaisagem; }
    void ImprimirDANFE(TNFe* nfe) override { printed.push_back(nfe); }
    void ImprimirDANFEPDF(TNFe* nfe) override { pdfs.push_back(nfe); }
    // Borrowed pointers in call order. They are compared by address and never followed, so the
    // list needs no ownership of the notes.
    std::vector<TNFe*> printed;
    std::vector<TNFe*> pdfs;
};

// Mail component that turns each call into one line of a single log. Comparing that log with one
// list therefore checks the arguments and the order of the calls together.
class FakeMail : public MailSender {
public:
    void Clear() override { log << QStringLiteral("clear"); }
    void AddAddress(const QString& a) override { log << QStringLiteral("to:") + a; }
    void AddCC(const QString& a) override { log << QStringLiteral("cc:") + a; }
    void AddReplyTo(const QString& a) override { log << QStringLiteral("reply:") + a; }
    void SetSubject(const QString& s) override { log << QStringLiteral("subject:") + s; }
    void SetBody(const QString& b) override { log << QStringLiteral("body:") + b; }
    void SetAltBody(const QString& b) override { log << QStringLiteral("alt:") + b; }
    void ClearAttachments() override { log << QStringLiteral("clear attachments"); }
    // The stream is read to its end during the call, so the log holds the attachment's content and
    // not just its name. The device must already be open for reading and stand at its start.
    void AddAttachment(QIODevice& data, const QString& name) override {
        log << QStringLiteral("stream:") + name + QLatin1Char('=') +
                   QString::fromUtf8(data.readAll());
    }
    void AddAttachmentFile(const QString& f) override { log << QStringLiteral("file:") + f; }
    // The line is logged before the throw, so a failed sending still shows that Send was reached.
    // With fail set, the error leaves as an AppError, as from a mail server that is down.
    void Send() override {
        log << QStringLiteral("send");
        if (fail)
            throw qv::AppError(QStringLiteral("servidor de e-mail fora do ar"));
    }
    QStringList log;
    bool fail = false;
};

} // namespace

TEST_F(Component, StatusChangeFiresOnlyOnAChange) {
    QList<int> seen;
    // The handler reads Status() while the event runs, so the component has to store the new
    // status before it fires; firing first would record the previous value.
    component->OnStatusChange = [&](TQvDFe& sender) {
        EXPECT_EQ(&sender, component.get());
        seen << component->Status();
    };
    // Five settings hold two repeats, so three events are due: the second stStatusServico and the
    // second stIdle stay silent.
    for (int code : {stStatusServico, stStatusServico, stIdle, stIdle, stRecepcao})
        component->SetStatus(code);
    EXPECT_EQ(seen, (QList<int>{stStatusServico, stIdle, stRecepcao}));
}

TEST_F(Component, PrinterLinkGoesBothWaysAndEndsWithEitherSide) {
    auto printer = std::make_unique<FakePrinter>();
    // The link is made from the printer's side here and from the component's side further down;
    // either call has to set both ends. It also comes before AppendNote, because the note takes
    // its layout at the moment it is appended.
    printer->SetQvNFe(component.get());
    EXPECT_EQ(component->DANFE(), printer.get());
    // A new note takes its print layout from the printer.
    EXPECT_EQ(component->NotasFiscais.AppendNote().Document.ide.tpImp,
              TqvTipoImpressao::tiPaisagem);
    component->NotasFiscais.PrintAllNotes();
    component->NotasFiscais.NoteAt(0).Print();
    // Printing the collection hands over a single null pointer rather than one call per note,
    // while Print on a note hands over the address of its own Document.
    EXPECT_EQ(printer->printed,
              (std::vector<TNFe*>{nullptr, &component->NotasFiscais.NoteAt(0).Document}));

    // The printer dies first here. Its end must clear the component's pointer, or DANFE() would
    // return an object that no longer exists.
    printer.reset();
    EXPECT_EQ(component->DANFE(), nullptr);

    FakePrinter second;
    component->SetDANFE(&second);
    EXPECT_EQ(second.QvNFe(), component.get());
    // Now the component dies first, and the printer must forget it. The fixture's pointer stays
    // null afterwards, which is fine because TearDown does not use it.
    component.reset();
    EXPECT_EQ(second.QvNFe(), nullptr);
}

TEST_F(Component, PrintingWithoutAPrinterSaysWhichIsMissing) {
    component->NotasFiscais.AppendNote();
    // Binds the helper to EQvNFeException; a failure of an unrelated class is not caught by it and
    // fails the test.
    const auto message = samples::FailureMessage<EQvNFeException>;
    // The two messages differ in spelling: the collection's says DANFE, the single note's DANFe.
    // Both are compared in full, so unifying them in the component breaks this test.
    EXPECT_EQ(message([&] { component->NotasFiscais.PrintAllNotesToPdf(); }),
              QStringLiteral("Componente DANFE não associado."));
    EXPECT_EQ(message([&] { component->NotasFiscais.NoteAt(0).Print(); }),
              QStringLiteral("Componente DANFe não associado."));
    // The same note now gets the NFC-e wording although it was appended under the NF-e setting:
    // the message follows the model setting in force when Print is called.
    component->Configuracoes().Geral().SetModeloDF(TqvModeloDF::moNFCe);
    EXPECT_EQ(message([&] { component->NotasFiscais.NoteAt(0).Print(); }),
              QStringLiteral("Componente DANFCe não associado."));
}

TEST_F(Component, SettingsReachTheSecurityFacade) {
    TConfiguracoesNFe& s = component->Configuracoes();
    // The façade is taken once by reference and read again after the setters below, so a changed
    // setting has to arrive there without a further call.
    TDFeSSL& ssl = component->SSL();
    EXPECT_EQ(ssl.ArquivoPFX(), qv::test::TestPki::Get().PfxA);
    EXPECT_EQ(ssl.Senha(), QStringLiteral("1234"));
    EXPECT_EQ(ssl.ArquivoCA, qv::test::TestPki::Get().CaPem);
    EXPECT_EQ(ssl.NameSpaceURI, kNFeNamespace);
    s.WebServices().SetTimeOut(12000);
    s.WebServices().SetProxyHost(QStringLiteral("proxy.loja"));
    // The serial number is normalised on its way: the blank is dropped and the letters are raised,
    // so "ab 12" arrives as "AB12".
    s.Certificados().SetNumeroSerie(QStringLiteral("ab 12"));
    EXPECT_EQ(ssl.TimeOut, 12000);
    EXPECT_EQ(ssl.ProxyHost, QStringLiteral("proxy.loja"));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("AB12"));

    // A Windows library is refused by the façade; nothing changes on either side.
    for (const auto& refused :
         std::vector<std::function<void()>>{[&] { s.Geral().SetSSLLib(libWinCrypt); },
                                            [&] { s.Geral().SetSSLHttpLib(httpWinHttp); },
                                            [&] { s.Geral().SetSSLCryptLib(cryCapicom); }}) {
        try {
            refused();
            ADD_FAILURE() << "a Windows library was taken";
        } catch (const EQvDFeException& e) {
            // Just the end of the message is compared, from the closing quote on, so the check
            // does not depend on the library name before it.
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\" não disponível nesta plataforma")))
                << e.Message().toStdString();
        }
        // Repeated after each refusal, so a setter that changes one part before it throws is
        // caught in its own round. Settings and façade are both read, since they could otherwise
        // drift apart.
        EXPECT_EQ(s.Geral().SSLLib(), libOpenSSL);
        EXPECT_EQ(s.Geral().SSLCryptLib(), cryOpenSSL);
        EXPECT_EQ(s.Geral().SSLHttpLib(), httpOpenSSL);
        EXPECT_EQ(ssl.SSLCryptLib(), cryOpenSSL);
        EXPECT_EQ(ssl.SSLHttpLib(), httpOpenSSL);
        EXPECT_EQ(ssl.SSLXmlSignLib(), xsLibXml2);
    }
}

TEST_F(Component, SavedXmlHasOneUtf8DeclarationAndLandsWhereAsked) {
    // Accented letters show the encoding, and the <-> marks must vanish: "ação<-><->" is saved as
    // "ação".
    const QString body = QStringLiteral("<a>ação<-><-></a>");
    struct Case {
        const char* name;
        QString content;
    };
    const Case cases[] = {
        {"no declaration", body},
        {"UTF-8 declaration", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + body},
        {"ISO-8859-1 declaration",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n") + body},
        {"another version", QStringLiteral("<?xml version=\"1.1\"?>") + body},
    };
    for (const Case& c : cases) {
        // The four cases write the same a.xml, so a later save must replace the earlier one. The
        // ASSERT stops the test on a failed save; otherwise the file left by the previous case
        // would be read and pass.
        ASSERT_TRUE(component->SaveXmlFile(QStringLiteral("a.xml"), c.content)) << c.name;
        EXPECT_EQ(
            ReadBytes(component->Configuracoes().Arquivos().PathSalvar() + QStringLiteral("a.xml")),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>a\xC3\xA7\xC3\xA3o</a>"))
            << c.name;
    }
    // The test never creates this folder, so the save has to. The same goes for "propria" below.
    const QString other = dir.filePath(QStringLiteral("outra"));
    ASSERT_TRUE(component->SaveXmlFile(QStringLiteral("b.xml"), body, other));
    EXPECT_TRUE(QFile::exists(other + QStringLiteral("/b.xml")));
    // A name that carries its own path wins over the folder argument, so c.xml lands in "propria"
    // and not in "outra".
    const QString own = dir.filePath(QStringLiteral("propria/c.xml"));
    ASSERT_TRUE(component->SaveXmlFile(own, body, other));
    EXPECT_TRUE(QFile::exists(own));
}

TEST_F(Component, ErrorsGoToTheLogAndAreRaisedUnlessHandled) {
    QStringList lines;
    bool handle = false;
    // The handler's answer decides what follows an error: handled false lets it be raised, true
    // swallows it. The variable is captured by reference, so the test can switch the answer
    // midway.
    component->OnGerarLog = [&](const QString& line, bool& handled) {
        lines << line;
        handled = handle;
    };
    try {
        // A path ending in a slash names a folder but no file, which counts as a missing file
        // name.
        component->SaveXmlFile(QStringLiteral("pasta/"), QStringLiteral("<a/>"));
        ADD_FAILURE() << "a file without a name was saved";
    } catch (const EQvDFeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erro ao salvar.\r\nNome de arquivo não informado"));
    }
    // Exactly one line: the failure is logged once, with its prefix, even though it is also
    // raised.
    EXPECT_EQ(lines, QStringList{
                         QStringLiteral("ERRO: Erro ao salvar.\r\nNome de arquivo não informado")});

    handle = true;
    // Once the handler takes the error, the false result is the caller's sole sign that nothing
    // was saved.
    EXPECT_FALSE(component->SaveXmlFile(QString(), QStringLiteral("<a/>")));
    EXPECT_NO_THROW(component->RaiseError(QStringLiteral("tratado")));
    EXPECT_EQ(lines.last(), QStringLiteral("ERRO: tratado"));
    EXPECT_TRUE(component->WriteLog(QStringLiteral("linha")));
    EXPECT_FALSE(component->WriteLog(QString()));
}

TEST_F(Component, MailGoesThroughTheMailComponent) {
    try {
        component->SendMail(QStringLiteral("a@b"), QStringLiteral("NF-e"), {}, {}, {}, nullptr,
                            QString(), {});
        ADD_FAILURE() << "sent without a mail component";
    } catch (const EQvDFeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Componente RAZiViza não associado"));
    }
    FakeMail mail;
    component->SetMAIL(&mail);
    QList<int> statuses;
    component->OnStatusChange = [&](TQvDFe&) { statuses << component->Status(); };
    QBuffer pdf;
    // QBuffer takes its data before it is opened; setData has no effect on an open buffer.
    pdf.setData("PDF");
    pdf.open(QIODevice::ReadOnly);
    component->SendMail(QStringLiteral("cliente@x"), QStringLiteral("Sua NF-e"),
                        {QStringLiteral("<b>Olá</b>"), QStringLiteral("segue a nota")},
                        {QStringLiteral("copia@x")}, {QStringLiteral("/tmp/nota.xml")}, &pdf,
                        QStringLiteral("danfe.pdf"), {QStringLiteral("loja@x")});
    // The log starts with "clear", so nothing of an earlier message can remain. The body lines are
    // joined by a line feed, and the alternative text is the same without tags: "<b>Olá</b>"
    // becomes "Olá". The stream is attached before the files.
    EXPECT_EQ(
        mail.log,
        (QStringList{
            QStringLiteral("clear"), QStringLiteral("to:cliente@x"),
            QStringLiteral("subject:Sua NF-e"), QStringLiteral("body:<b>Olá</b>\nsegue a nota"),
            QStringLiteral("alt:Olá\nsegue a nota"), QStringLiteral("clear attachments"),
            QStringLiteral("stream:danfe.pdf=PDF"), QStringLiteral("file:/tmp/nota.xml"),
            QStringLiteral("cc:copia@x"), QStringLiteral("reply:loja@x"), QStringLiteral("send")}));
    mail.fail = true;
    EXPECT_THROW(
        component->SendMail(QStringLiteral("a@b"), QString(), {}, {}, {}, nullptr, QString(), {}),
        qv::AppError);
    // Two statuses for each of the two sendings: the status returns to idle even when Send throws.
    // The attempt without a mail component is absent because the handler was set after it.
    EXPECT_EQ(statuses, (QList<int>{stEmail, stIdle, stEmail, stIdle}));
}

TEST_F(Component, SchemaFilesOfServicesAndEvents) {
    const QString folder = samples::SchemasFolder() + QLatin1Char('/');
    // Versions become two decimals in the file name, so 4.0 gives v4.00 and, further down, 1.01
    // gives v1.01.
    EXPECT_EQ(component->SchemaFileForLayout(TLayoutNFe::layNfeStatusServico, 4.0),
              folder + QStringLiteral("consStatServ_v4.00.xsd"));
    EXPECT_EQ(component->SchemaFileForLayout(TLayoutNFe::layNfeAutorizacao, 4.0),
              folder + QStringLiteral("nfe_v4.00.xsd"));
    EXPECT_EQ(component->EventSchemaFile(TSchemaNFe::schcancNFe, 1.0),
              folder + QStringLiteral("e110111_v1.00.xsd"));
    // Version 0 stands for no version, and the answer is an empty path instead of a file name with
    // v0.00.
    EXPECT_EQ(component->EventSchemaFile(TSchemaNFe::schEnvCCe, 0), QString());
    // The EPEC, manifestation and distribution schemas are those of their
    // packages, which lie beside the layout's here and inside the schema
    // folder where the program is installed.
    const QString packages = QDir::cleanPath(folder + QStringLiteral(".."));
    EXPECT_EQ(component->EventSchemaFile(TSchemaNFe::schEnvEPEC, 1.0),
              packages + QStringLiteral("/Evento_EPEC_v1.00/e110140_v1.00.xsd"));
    EXPECT_EQ(component->EventSchemaFile(TSchemaNFe::schManifDestCiencia, 1.0),
              packages + QStringLiteral("/Evento_ManifDest_v1.00/e210210_v1.00.xsd"));
    EXPECT_EQ(component->SchemaFileForLayout(TLayoutNFe::layNFeDistribuicaoDFe, 1.01),
              packages + QStringLiteral("/DistDFe_v1.01/distDFeInt_v1.01.xsd"));
    const QString installed = dir.filePath(QStringLiteral("Schemas"));
    QDir().mkpath(installed + QStringLiteral("/Evento_EPEC_v1.00"));
    // Empty files are enough, because the lookup asks whether a file is there and does not read
    // it.
    samples::WriteBytes(installed + QStringLiteral("/nfe_v4.00.xsd"), QByteArray());
    samples::WriteBytes(installed + QStringLiteral("/Evento_EPEC_v1.00/e110140_v1.00.xsd"),
                        QByteArray());
    component->Configuracoes().Arquivos().SetPathSchemas(installed);
    EXPECT_EQ(component->EventSchemaFile(TSchemaNFe::schEnvEPEC, 1.0),
              installed + QStringLiteral("/Evento_EPEC_v1.00/e110140_v1.00.xsd"));
    // Where no package holds it, the path names the schema folder.
    EXPECT_EQ(component->EventSchemaFile(TSchemaNFe::schManifDestCiencia, 1.0),
              installed + QStringLiteral("/e210210_v1.00.xsd"));

    struct Case {
        TqvVersaoDF layout;
        TqvModeloDF model;
        int cUF;
        bool authorisation;
    };
    // Layout 4.00 uses the authorisation schema even for state 13 (Amazonas). An NFC-e in 3.10
    // uses it for state 35 (São Paulo) but not for 13, and an NF-e in 3.00 does not.
    for (const Case& c : {Case{TqvVersaoDF::ve400, TqvModeloDF::moNFCe, 13, true},
                          Case{TqvVersaoDF::ve310, TqvModeloDF::moNFCe, 13, false},
                          Case{TqvVersaoDF::ve310, TqvModeloDF::moNFCe, 35, true},
                          Case{TqvVersaoDF::ve300, TqvModeloDF::moNFe, 35, false}})
        EXPECT_EQ(TQvNFe::UsesAuthorizationSchema(c.layout, c.model, c.cUF), c.authorisation);
}
