// A shop's first day, following the README's certificate section word for
// word on a fresh settings file: the NF-e window of a sale, the certificate
// file and its password, the authorities' CA file and the CSC typed in,
// "Salvar Configurações"; then that sale's NF-e and another sale's NFC-e
// ("Enviar NFC-e") issued against the tests' authority, which checks every
// request's schema and signature (and the NFC-e's QR code). And a settings
// file an older build wrote, named when the window opens and corrected
// from the keyboard.
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingSettingsTabs.h"
#include "nfe/issuing/TfEnvioNfce.h"
#include "nfe/issuing/TfEnvioNfe.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;
using qv::test::TestPki;

namespace {

class FirstDay : public ::testing::Test, public ShopDatabase {
protected:
    void SetUp() override {
        SetDataFolder(dir.path());
        WindowRegistry::registerCommand(QString(SaleDiscountSpread::kCommand),
                                        [](QWidget*, const QVariantMap&) {});
    }
    void TearDown() override {
        WindowRegistry::unregister(QString(SaleDiscountSpread::kCommand));
        SetDataFolder(QString());
    }
    // The services INI the shop puts in the data folder, with its
    // authority's addresses, in production.
    void servicesFile() {
        WriteWholeFile(DataFilePath(QStringLiteral("QvNFeServicos.ini")),
                       ServicesIniFor(authority)
                           .replace(QStringLiteral("_H]"), QStringLiteral("_P]"))
                           .toUtf8());
    }
    // The authority authorises each note it receives: an NFC-e at once, an
    // NF-e through its receipt.
    void authorityAuthorises() {
        qv::test::CheckSettings checks;
        checks.TrustedCaPem = TestPki::Get().CaPem;
        checks.CscByToken.insert(1, kCsc);
        authority.CheckRoute(QStringLiteral("/autorizacao"), checks, {});
        const auto authorised = [](const QString& key) {
            return Protocol(key, 100, QStringLiteral("Autorizado o uso da NF-e"), QString());
        };
        authority.AnswerWith(QStringLiteral("/autorizacao"), [=](const test::RecordedRequest& r) {
            const QString key = SentKey(r.Body);
            return test::ScriptedAnswer{200, SoapEnvelope(key.mid(20, 2) == QLatin1String("65")
                                                              ? SyncAuthorisation(authorised(key))
                                                              : BatchReceipt())};
        });
        authority.AnswerWith(
            QStringLiteral("/retautorizacao"), [this, authorised](const test::RecordedRequest&) {
                QString key;
                for (const auto& sent : authority.Requests())
                    if (sent.Path == "/autorizacao")
                        key = SentKey(sent.Body);
                return test::ScriptedAnswer{
                    200, SoapEnvelope(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                                    authorised(key)))};
            });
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

TEST_F(FirstDay, TheReadmesCertificateStepsIssueAnNfeAndAnNfce) {
    servicesFile();
    authorityAuthorises();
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
TEST_F(FirstDay, AnOlderFilesVersionAndFolderAreNamedAndCorrectedFromTheKeyboard) {
    {
        IniFile older(IssuingSettings::iniPath());
        older.WriteInteger(QStringLiteral("Geral"), QStringLiteral("VersaoDF"), 0);
        older.WriteString(QStringLiteral("Geral"), QStringLiteral("PathSchemas"),
                          dir.filePath(QStringLiteral("Schemas/ve200")));
        older.UpdateFile();
    }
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

} // namespace
