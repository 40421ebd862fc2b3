// The certificate set up in the "Certificado" tab as a shop on Linux does
// it, from a fresh settings file: the PKCS#12 file and its password, the
// certificate chosen in the list, then "Enviar NFC-e" of the sales browser
// signing and sending with what the file holds; and the libraries this
// build does not have, refused when chosen and never locking the windows.
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingSettingsTabs.h"
#include "nfe/issuing/MaintenanceCommands.h"
#include "nfe/issuing/TfEnvioNfce.h"
#include "nfe/issuing/TfrmSelecionarCertificado.h"
#include "platform/files/IniFile.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/SaleDiscountSpread.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/ScriptedDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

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

    QTemporaryDir dir;
    PinnedClock clock;
    qv::test::FakeAuthority authority;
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

} // namespace
