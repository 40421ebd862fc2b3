// The certificate set up in the "Certificado" tab as a shop on Linux does
// it, from a fresh settings file: the PKCS#12 file and its password, the
// certificate chosen in the list, then "Enviar NFC-e" of the sales browser
// signing and sending with what the file holds; the README's steps issuing
// an NF-e and an NFC-e; a file an older build wrote, named when the window
// opens and corrected from the keyboard; and the libraries this build does
// not have, refused when chosen and never locking the windows.
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingSettingsTabs.h"
#include "nfe/issuing/MaintenanceCommands.h"
#include "nfe/issuing/TfEnvioNfce.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "nfe/issuing/TfrmSelecionarCertificado.h"
#include "platform/files/IniFile.h"
#include "platform/files/WholeFile.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/SaleDiscountSpread.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;
using qv::test::TestPki;

namespace {

class CertificateSetUp : public ::testing::Test, public ShopDatabase {
protected:
    void SetUp() override {
        SetDataFolder(dir.path());
        // Only what no tab holds: the authority's addresses.
        IssuingWindow::componentPreparation() = [this](TQvNFe& c) {
            c.Configuracoes().WebServices().SetParams(
                ServicesIniFor(authority).split(QLatin1Char('\n')));
        };
        WindowRegistry::registerCommand(QString(SaleDiscountSpread::kCommand),
                                        [](QWidget*, const QVariantMap&) {});
    }
    void TearDown() override {
        IssuingWindow::componentPreparation() = nullptr;
        WindowRegistry::unregister(QString(SaleDiscountSpread::kCommand));
        SetDataFolder(QString());
    }
    QString settingsText() const { return IniFile::ReadTextFile(IssuingSettings::iniPath()); }
    // The services INI the shop puts in the data folder, with its
    // authority's addresses, in production.
    void servicesFile() {
        WriteWholeFile(DataFilePath(QStringLiteral("QvNFeServicos.ini")),
                       ServicesIniFor(authority)
                           .replace(QStringLiteral("_H]"), QStringLiteral("_P]"))
                           .toUtf8());
    }
    // Settings that can issue either note: the certificate and its
    // password, the CSC, the schemas, in homologation.
    static IssuingSettings settingsThatIssue() {
        IssuingSettings s;
        s.arquivoPFX = TestPki::Get().PfxA;
        s.senhaPFX = QString::fromLatin1(TestPki::Password);
        s.arquivoCA = TestPki::Get().CaPem;
        s.idToken = QStringLiteral("1");
        s.token = kCsc;
        s.pathSchemas = SchemasFolder();
        s.ambiente = 1;
        return s;
    }
    // The file an older build wrote for a fresh installation: version ve200
    // and a schema folder that was never made.
    void olderFile() {
        IniFile older(IssuingSettings::iniPath());
        older.WriteInteger(QStringLiteral("Geral"), QStringLiteral("VersaoDF"), 0);
        older.WriteString(QStringLiteral("Geral"), QStringLiteral("PathSchemas"),
                          dir.filePath(QStringLiteral("Schemas/ve200")));
        older.UpdateFile();
    }
    QString situacao(int modelo) {
        return scalar(
                   QStringLiteral("SELECT situacao FROM nfe_emissao WHERE modelo = %1").arg(modelo))
            .toString();
    }

    QTemporaryDir dir;
    PinnedClock clock;
    qv::test::FakeAuthority authority;
    test::RecordedReports shown;
    ScriptedDialogs dialogs;
};

TEST_F(CertificateSetUp, AFreshFileSignsAndSendsWithTheCertificateChosenInTheList) {
    SaleV000123();
    {
        TfEnvioNfce window;
        IssuingSettingsTabs& tab = *window.settings;
        EXPECT_EQ(tab.cbSSLLib->currentText(), QStringLiteral("libOpenSSL"));
        EXPECT_EQ(tab.cbXmlSignLib->currentText(), QStringLiteral("xsLibXml2"));
        EXPECT_EQ(tab.edtSenha->echoMode(), QLineEdit::Password);
        EXPECT_EQ(tab.edtToken->echoMode(), QLineEdit::Password);
        tab.edtArquivoPFX->setText(TestPki::Get().PfxA);
        tab.edtSenha->setText(QString::fromLatin1(TestPki::Password));
        tab.edtArquivoCA->setText(TestPki::Get().CaPem);
        tab.edtIdToken->setText(QStringLiteral("1"));
        tab.edtToken->setText(kCsc);
        tab.cbVersaoDF->setCurrentText(QStringLiteral("ve400"));
        tab.edtPathSchemas->setText(SchemasFolder());
        tab.edtPathNFe->setText(dir.filePath(QStringLiteral("docs")));
        tab.rgTipoAmb->setItemIndex(1);
        window.btnSalvarConfig->click();

        // The list shows the file's certificate; its OK writes the serial.
        QString holder;
        window.commands().RunDialog = [&](QDialog& choice) {
            holder =
                static_cast<TfrmSelecionarCertificado&>(choice).StringGrid1->item(0, 2)->text();
            return int(QDialog::Accepted);
        };
        tab.sbtnNumSerie->click();
        EXPECT_EQ(holder, QLatin1String(TestPki::CnpjA));
        EXPECT_FALSE(tab.edtNumSerie->text().isEmpty());
        window.btnSalvarConfig->click();
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('\n').toStdString();
    }
    const QString text = settingsText();
    EXPECT_FALSE(text.contains(kCsc));
    EXPECT_FALSE(text.contains(QStringLiteral("Senha=") +
                               QString::fromLatin1(QByteArray(TestPki::Password).toBase64())));

    // "Enviar NFC-e" applies the file twice (creation, then its save) and
    // sends; the authority checks the signature and the QR code's hash.
    qv::test::CheckSettings checks;
    checks.TrustedCaPem = TestPki::Get().CaPem;
    checks.CscByToken.insert(1, kCsc);
    authority.CheckRoute(QStringLiteral("/autorizacao"), checks,
                         qv::test::ScriptedAnswer{500, QByteArray()});
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(std::nullopt);
    dialogs.answer(DialogResult::Ok); // the authority's failure is shown
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNfceSendCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000123")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    const auto requests = authority.Requests();
    ASSERT_EQ(requests.size(), 1u) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CertificateSetUp, AWindowsLibraryIsRefusedWhenChosenAndNeverLocksTheWindows) {
    {
        TfEnvioNfce window;
        IssuingSettingsTabs& tab = *window.settings;
        struct Case {
            QComboBox* box;
            const char* chosen;
            const char* message;
        };
        const Case cases[] = {
            {tab.cbCryptLib, "cryWinCrypt", "\"cryWinCrypt\" não disponível nesta plataforma"},
            {tab.cbHttpLib, "httpWinHttp", "\"httpWinHttp\" não disponível nesta plataforma"},
            {tab.cbSSLLib, "libCapicom", "\"cryCapicom\" não disponível nesta plataforma"},
            {tab.cbXmlSignLib, "xsXmlSec",
             "A assinatura \"xsXmlSec\" não está disponível neste programa: escolha "
             "\"xsLibXml2\"."},
        };
        for (const Case& c : cases) {
            const QString before = c.box->currentText();
            dialogs.clear();
            dialogs.answer(DialogResult::Ok);
            c.box->setCurrentText(QLatin1String(c.chosen));
            EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.chosen;
            EXPECT_EQ(c.box->currentText(), before) << c.chosen;
        }
        EXPECT_EQ(tab.cbCryptLib->currentText(), QStringLiteral("cryOpenSSL"));
        EXPECT_EQ(tab.cbHttpLib->currentText(), QStringLiteral("httpOpenSSL"));
        dialogs.clear();
        window.btnSalvarConfig->click();
        EXPECT_TRUE(dialogs.shown().empty());
    }
    EXPECT_TRUE(settingsText().contains(QStringLiteral("CryptLib=1")));

    // A file an older build saved with a Windows library: both windows open
    // without a word, on the working route.
    IniFile older(IssuingSettings::iniPath());
    older.WriteInteger(QStringLiteral("Certificado"), QStringLiteral("SSLLib"), libWinCrypt);
    older.WriteInteger(QStringLiteral("Certificado"), QStringLiteral("CryptLib"), cryWinCrypt);
    older.WriteInteger(QStringLiteral("Certificado"), QStringLiteral("HttpLib"), httpWinHttp);
    older.UpdateFile();
    dialogs.clear();
    TfEnvioNfce reopened;
    EXPECT_EQ(reopened.settings->cbSSLLib->currentText(), QStringLiteral("libOpenSSL"));
    EXPECT_EQ(reopened.settings->cbCryptLib->currentText(), QStringLiteral("cryOpenSSL"));
    EXPECT_EQ(reopened.QvNFe1.SSL().SSLHttpLib(), httpOpenSSL);
    EXPECT_TRUE(dialogs.shown().empty());
}

// A shop's first day, following the README's certificate section word for
// word on a fresh settings file, with the authority's addresses in the
// services INI of the data folder (in production): the NF-e window of a
// sale, the certificate file and its password, the authorities' CA file and
// the CSC, "Salvar Configurações"; then that sale's NF-e and another sale's
// NFC-e ("Enviar NFC-e"), each checked by the authority (schema, signature,
// QR code) and authorised.
TEST_F(CertificateSetUp, TheReadmesCertificateStepsIssueAnNfeAndAnNfce) {
    IssuingWindow::componentPreparation() = nullptr; // the file holds the addresses
    servicesFile();
    AuthoriseEveryNote(authority);
    SaleV000123();
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('V000124', 'AV', 21, 60, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('V000124', 21, 101, '2026-01-15', 'SV', 1, 60, 60, 'UN')"));

    // "N.F.E." of the sale, then the three tabs and "Salvar Configurações",
    // then "Montar/Enviar NFe".
    IssueResult nfe;
    auto steps = test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        IssuingSettingsTabs& tab = *w->settings;
        w->pgConfig->setCurrentWidget(tab.tsCertificado);
        tab.edtArquivoPFX->setText(TestPki::Get().PfxA); // as its file button chooses it
        QTest::keyClicks(tab.edtSenha, QString::fromLatin1(TestPki::Password));
        w->pgConfig->setCurrentWidget(tab.tsWebService);
        tab.edtArquivoCA->setText(TestPki::Get().CaPem);
        w->pgConfig->setCurrentWidget(tab.tsGeral);
        QTest::keyClicks(tab.edtIdToken, QStringLiteral("1"));
        QTest::keyClicks(tab.edtToken, kCsc);
        w->btnSalvarConfig->click();
        w->btMontar->click();
        w->reject();
    });
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000124")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    EXPECT_EQ(situacao(55), QStringLiteral("autorizada"))
        << dialogs.texts().join('\n').toStdString();

    // "Enviar NFC-e" of the other sale, with what the file now holds.
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(std::nullopt);
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNfceSendCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000123")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    EXPECT_EQ(situacao(65), QStringLiteral("autorizada"))
        << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")).toString(),
              QStringLiteral("135240000000001"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Confirma Operação?")});

    const auto requests = authority.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests)
        EXPECT_TRUE(r.Path != "/autorizacao" || r.Check.Ok())
            << r.Check.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shown.shown().size(), 2u) << "the DANFE and the receipt";

    // The file holds the version and the schema folder it started with.
    const IssuingSettings saved = IssuingSettings::load(IssuingSettings::iniPath(), true);
    EXPECT_EQ(saved.versaoDF, 3);
    EXPECT_EQ(saved.schemaProblem(), QString());
    EXPECT_EQ(saved.arquivoPFX, TestPki::Get().PfxA);
}

// The file an older build wrote for a fresh installation: version ve200
// and a schema folder that was never made. The window says so when it
// opens, naming the setting, and the clerk corrects it from the keyboard.
TEST_F(CertificateSetUp, AnOlderFilesVersionAndFolderAreNamedAndCorrectedFromTheKeyboard) {
    olderFile();
    dialogs.answer(DialogResult::Ok);
    TfEnvioNfce window;
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(
        dialogs.texts().front().contains(QStringLiteral("Diretórios com os arquivos XSD(Schemas)")))
        << dialogs.texts().front().toStdString();
    EXPECT_EQ(window.settingsProblem(), dialogs.texts().front());

    // Nothing is saved while the folder lacks the schemas.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    window.btnSalvarConfig->click();
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(
        IniFile::ReadTextFile(IssuingSettings::iniPath()).contains(QStringLiteral("ve200")));

    // The folder beside the program, typed; the version, then, is named.
    IssuingSettingsTabs& tab = *window.settings;
    window.show();
    window.pgConfig->setCurrentWidget(tab.tsGeral);
    tab.edtPathSchemas->clear();
    QTest::keyClicks(tab.edtPathSchemas, TArquivosConf::DefaultSchemasFolder());
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    window.btnSalvarConfig->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().contains(QStringLiteral("\"Versão Documento Fiscal\"")))
        << dialogs.texts().front().toStdString();

    // The version box, from the keyboard: End, then Enter to go on.
    tab.cbVersaoDF->setFocus();
    QTest::keyClick(tab.cbVersaoDF, Qt::Key_End);
    EXPECT_EQ(tab.cbVersaoDF->currentText(), QStringLiteral("ve400"));
    dialogs.clear();
    window.btnSalvarConfig->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    const IssuingSettings saved = IssuingSettings::load(IssuingSettings::iniPath(), false);
    EXPECT_EQ(saved.versaoDF, 3);
    EXPECT_EQ(saved.schemaProblem(), QString());
}

// "Enviar NFC-e" and "N.F.E." of the sales browser with that older file:
// the problem is told once, when the window opens; "Enviar NFC-e" asks
// nothing (no confirmation, no number) and writes no audit row, nothing is
// sent and nothing is saved over the file, and the NF-e window opens for the
// clerk to correct it there.
TEST_F(CertificateSetUp, AFileWithoutItsSchemasIsNeitherSentWithNorSavedOver) {
    olderFile();
    SaleV000123();
    const QString file = settingsText();
    const QString problem =
        IssuingSettings::load(IssuingSettings::iniPath(), false).schemaProblem();
    ASSERT_FALSE(problem.isEmpty());

    dialogs.answer(DialogResult::Ok);
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNfceSendCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000123")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    EXPECT_EQ(dialogs.texts(), QStringList{problem});
    EXPECT_TRUE(dialogs.asked().empty()) << "no number was asked";
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
    EXPECT_EQ(settingsText(), file);

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    bool shownToTheClerk = false;
    auto close = test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
        shownToTheClerk = true;
        w->reject();
    });
    WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                         {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000123")},
                          {QString(InvoiceHandOff::kCliente), QString()}});
    EXPECT_TRUE(shownToTheClerk);
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(settingsText(), file);
}

// "Enviar NFC-e" with a file that cannot issue for want of a certificate
// (none chosen, a file not there or empty, a password that does not open
// it) or of the CSC: the clerk is told what to correct, in Portuguese,
// before anything is asked (no confirmation, no number), and nothing is
// audited, held or sent.
TEST_F(CertificateSetUp, AFileThatCannotSignOrLacksTheCscIsToldBeforeAnythingIsAsked) {
    SaleV000123();
    const QString missing = dir.filePath(QStringLiteral("certificado.pfx"));
    const QString empty = dir.filePath(QStringLiteral("vazio.pfx"));
    WriteWholeFile(empty, QByteArray());
    const struct {
        const char* what;
        std::function<void(IssuingSettings&)> change;
        QString told;
    } cases[] = {
        {"no certificate", [](IssuingSettings& s) { s.arquivoPFX.clear(); },
         QStringLiteral("Nenhum certificado digital foi escolhido")},
        {"a file not there", [&](IssuingSettings& s) { s.arquivoPFX = missing; },
         QStringLiteral("O arquivo do certificado digital \"%1\" não foi encontrado").arg(missing)},
        {"an empty file", [&](IssuingSettings& s) { s.arquivoPFX = empty; },
         QStringLiteral("O arquivo do certificado digital \"%1\" está vazio").arg(empty)},
        {"another password", [](IssuingSettings& s) { s.senhaPFX = QStringLiteral("outra"); },
         QStringLiteral("não pôde ser aberto com a senha guardada")},
        {"no CSC", [](IssuingSettings& s) { s.token.clear(); },
         QStringLiteral("CSC da NFC-e não informado")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IssuingSettings s = settingsThatIssue();
        ASSERT_EQ(s.issueProblem(false), QString());
        c.change(s);
        s.save(IssuingSettings::iniPath(), false);

        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        WindowRegistry::open(QString(InvoiceHandOff::kSaleNfceSendCommand), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000123")},
                              {QString(InvoiceHandOff::kCliente), QString()}});
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(dialogs.texts().front().contains(c.told))
            << dialogs.texts().front().toStdString();
        EXPECT_TRUE(dialogs.asked().empty()) << "no number was asked";
        EXPECT_TRUE(authority.Requests().empty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
    }
}

// "Montar/Enviar NFe" in the window of "N.F.E." with a file whose
// certificate cannot sign (none chosen, a file not there, a password that
// does not open it): the clerk is told what to correct, the settings first,
// and nothing is held, registered or sent.
TEST_F(CertificateSetUp, MontarEnviarWithACertificateThatCannotSignIsToldBeforeAnythingIsHeld) {
    SaleV000123();
    const QString missing = dir.filePath(QStringLiteral("certificado.pfx"));
    const struct {
        const char* what;
        std::function<void(IssuingSettings&)> change;
    } cases[] = {
        {"no certificate", [](IssuingSettings& s) { s.arquivoPFX.clear(); }},
        {"a file not there", [&](IssuingSettings& s) { s.arquivoPFX = missing; }},
        {"another password", [](IssuingSettings& s) { s.senhaPFX = QStringLiteral("outra"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IssuingSettings s = settingsThatIssue();
        ASSERT_EQ(s.issueProblem(true), QString());
        c.change(s);
        const QString told = s.issueProblem(true);
        ASSERT_FALSE(told.isEmpty());
        s.save(IssuingSettings::iniPath(), true);

        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        auto montar = test::whenModal<TfEnvioNfe>([&](TfEnvioNfe* w) {
            w->btMontar->click();
            w->reject();
        });
        WindowRegistry::open(QString(InvoiceHandOff::kSaleNFeCommand), nullptr,
                             {{QString(InvoiceHandOff::kVendaI), QStringLiteral("V000123")},
                              {QString(InvoiceHandOff::kCliente), QString()}});
        EXPECT_EQ(dialogs.texts(), QStringList{told});
        EXPECT_TRUE(authority.Requests().empty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 0);
    }
}

} // namespace
