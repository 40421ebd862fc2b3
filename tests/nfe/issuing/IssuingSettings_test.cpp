// The issuing windows' settings: the INI file both windows share, the tabs
// that show it, and what applying it does to the invoice component.
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingSettingsTabs.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/security/ScrambledSecret.h"
#include "platform/files/DataFolder.h"
#include "platform/files/IniFile.h"
#include "platform/locale/Clock.h"
#include "tests/support/nfe/TestPki.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace qv::nfe;
using qv::test::TestPki;

namespace {

// Gives a test its own empty temporary folder as the data folder and a clock stopped at 15 January
// 2024, 10:00, which is why the expected paths below contain "202401". GoogleTest builds a new
// fixture object per test, so quorvin.ini does not exist until a test writes it.
class Settings_ : public ::testing::Test {
protected:
    // Both settings are process-wide, so they have to be in place before a test loads or applies
    // settings: the default "Docs" folder is resolved under the data folder, and the month folders
    // come from the clock.
    void SetUp() override {
        qv::SetDataFolder(dir.path());
        qv::Clock::setFixed(QDateTime(QDate(2024, 1, 15), QTime(10, 0)));
    }
    // Undoes both process-wide settings. This runs before the fixture's members are destroyed, so
    // the data folder stops pointing at the temporary folder before that folder is deleted.
    void TearDown() override {
        qv::Clock::reset();
        qv::SetDataFolder(QString());
    }
    // Builds the path without creating the file, so a test can check that a refused save left
    // nothing behind.
    QString ini() const { return dir.filePath(QStringLiteral("quorvin.ini")); }
    // Reads the file's text directly instead of through IniFile, so the expectations see what is
    // really on disk, encrypted values included.
    QString fileText() const {
        QFile f(ini());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // QTemporaryDir deletes the folder and its contents on destruction, so no INI or key file
    // passes from one test to the next.
    QTemporaryDir dir;
};

// A fresh file starts on the layout whose schemas the program carries,
// 4.00, with the Schemas folder the build fills beside the program.
TEST_F(Settings_, AFreshInstallationIsReadyToValidateNotes) {
    // Declared before the tabs that are built on it, so it is destroyed after them.
    QTabWidget pages;
    IssuingSettingsTabs tabs(&pages, true);
    // The file does not exist yet, so the values checked below are defaults. The flag selects the
    // window, true for NF-e and false for NFC-e, here as in save, apply and the tabs' constructor.
    const IssuingSettings fresh = IssuingSettings::load(ini(), true);
    tabs.fill(fresh);
    EXPECT_EQ(tabs.cbVersaoDF->currentText(), QStringLiteral("ve400"));
    EXPECT_EQ(tabs.cbFormaEmissao->currentText(), QStringLiteral("teNormal"));
    EXPECT_EQ(tabs.edtPathSchemas->text(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas"));
    EXPECT_EQ(fresh.schemaProblem(), QString());
    EXPECT_EQ(tabs.cbUF->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(tabs.seTimeOut->value(), 5000);
    EXPECT_EQ(tabs.rbCRT->itemIndex(), 2);
    // The first and last tabs are checked by position; the last index is taken from the count, so
    // tabs added between them do not break the test.
    EXPECT_EQ(pages.tabText(0), QStringLiteral("Emitente"));
    EXPECT_EQ(pages.tabText(pages.count() - 1), QStringLiteral("Geral"));
}

// A file naming a version or a folder without its schemas is told in the
// clerk's words, naming the setting, and never saved.
TEST_F(Settings_, AVersionOrFolderWithoutSchemasIsNamedAndNotSaved) {
    const QString schemas = QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas");
    const QString older = dir.filePath(QStringLiteral("Schemas/ve200")); // never made
    struct Case {
        int versaoDF;
        QString pathSchemas;
        const char* names; // the setting the message names; null: no problem
    };
    // versaoDF is an index in the version list: 0 is ve200, 2 is ve310 and 3 is ve400. The case
    // {0, older} has both a version and a folder without schemas, and the folder is the one named.
    // dir.path() exists but holds no schemas, so existence alone is not enough. For -1 there is no
    // version name to quote, so just the setting is expected.
    const Case cases[] = {
        {3, schemas, nullptr},
        {3, QString(), nullptr}, // empty: the folder beside the program
        {0, older, "\"Diretórios com os arquivos XSD(Schemas)\""},
        {3, dir.path(), "\"Diretórios com os arquivos XSD(Schemas)\""},
        {0, schemas, "\"Versão Documento Fiscal\" (aba Geral) é ve200"},
        {2, schemas, "\"Versão Documento Fiscal\" (aba Geral) é ve310"},
        {-1, schemas, "\"Versão Documento Fiscal\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versaoDF);
        SCOPED_TRACE(c.pathSchemas.toStdString());
        // An accepted case leaves a saved file behind. Without this removal, the check that a
        // refused save creates no file would fail on the earlier case's leftovers.
        QFile::remove(ini());
        IssuingSettings s;
        s.versaoDF = c.versaoDF;
        s.pathSchemas = c.pathSchemas;
        // Asked before saving, so that the text of the exception can be compared with it: save has
        // to refuse with the same words the window can show beforehand.
        const QString problem = s.schemaProblem();
        if (!c.names) {
            EXPECT_EQ(problem, QString());
            EXPECT_NO_THROW(s.save(ini(), false));
            continue;
        }
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.names))) << problem.toStdString();
        try {
            // The failure on the next line is reached just when save returns normally; the
            // expected way out is the exception.
            s.save(ini(), false);
            ADD_FAILURE() << "saved";
        } catch (const EQvDFeException& e) {
            EXPECT_EQ(e.Message(), problem);
        }
        // The refusal has to come before the file is touched, not halfway through writing it.
        EXPECT_FALSE(QFile::exists(ini()));
    }
}

TEST_F(Settings_, ASaveWritesTheWindowsKeysAndKeepsTheComponentsOwn) {
    {
        // Puts a key into the file before the window saves, to prove that saving merges into the
        // existing file instead of replacing it.
        qv::IniFile existing(ini());
        existing.WriteString(QStringLiteral("DFe"), QStringLiteral("ArquivoPFX"),
                             QStringLiteral("/certs/loja.pfx"));
        existing.UpdateFile();
    }
    QTabWidget pages;
    IssuingSettingsTabs tabs(&pages, true);
    tabs.fill(IssuingSettings::load(ini(), true));
    tabs.cbModeloDF->setCurrentText(QStringLiteral("moNFCe"));
    tabs.edtEmitCNPJ->setText(QStringLiteral("11222333000181"));
    tabs.cbxPastaMensal->setChecked(true);
    tabs.edtArquivoCA->setText(QStringLiteral("/etc/icp-brasil.pem"));
    // Follows the window's own path: the controls are read into a settings value, and that value
    // is saved. The edits above reach the file just through read().
    tabs.read().save(ini(), true);

    const QString text = fileText();
    // Lists are stored as indexes, so moNFCe becomes 1, and check boxes as 1 or 0. AddLiteral=0
    // shows that an unchecked box is written too, and ArquivoPFX that the key from the earlier
    // file survived.
    for (const char* line : {"ModeloDF=1", "CNPJ=11222333000181", "PastaMensal=1", "AddLiteral=0",
                             "ArquivoCA=/etc/icp-brasil.pem", "ArquivoPFX=/certs/loja.pfx"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;

    const IssuingSettings back = IssuingSettings::load(ini(), true);
    EXPECT_EQ(back.modeloDF, 1);
    EXPECT_EQ(back.emitente.cnpj, QStringLiteral("11222333000181"));
    EXPECT_TRUE(back.pastaMensal);
    EXPECT_EQ(back.arquivoCA, QStringLiteral("/etc/icp-brasil.pem"));
    EXPECT_EQ(back.arquivoPFX, QStringLiteral("/certs/loja.pfx"));
}

TEST_F(Settings_, TheNfceWindowLeavesTheNfeOnlyKeysAlone) {
    // Saving as the NF-e window first gives the file known values for keys that belong to that
    // window.
    IssuingSettings nfe;
    nfe.salvar = false;
    nfe.pastaMensal = true;
    nfe.save(ini(), true);
    IssuingSettings nfce = IssuingSettings::load(ini(), false);
    nfce.pastaMensal = false; // not the NFC-e window's to write
    nfce.save(ini(), false);
    // Loaded as the NF-e window, whose keys are under test. pastaMensal has to be true still,
    // although the NFC-e save carried false.
    const IssuingSettings back = IssuingSettings::load(ini(), true);
    EXPECT_TRUE(back.pastaMensal);
    EXPECT_FALSE(back.salvar);
}

TEST_F(Settings_, AnIndexOutOfItsListLeavesTheBoxWithoutSelection) {
    qv::IniFile file(ini());
    // 42 lies beyond the last emission type, as a hand-edited file might hold. Loading keeps
    // going, and the combo box shows Qt's index for no selection, -1.
    file.WriteInteger(QStringLiteral("Geral"), QStringLiteral("FormaEmissao"), 42);
    file.UpdateFile();
    QTabWidget pages;
    IssuingSettingsTabs tabs(&pages, false);
    const IssuingSettings loaded = IssuingSettings::load(ini(), false);
    tabs.fill(loaded);
    EXPECT_EQ(tabs.cbFormaEmissao->currentIndex(), -1);
    // Applying it gives the first emission type, never an invalid one.
    TQvNFe nfe;
    // The null printer is accepted here: a component can be configured without a DANFE attached.
    loaded.apply(nfe, false, nullptr);
    EXPECT_EQ(nfe.Configuracoes().Geral().FormaEmissao, TqvTipoEmissao::teNormal);
}

TEST_F(Settings_, ApplyingForcesWhatTheWindowsNeverTakeFromTheFile) {
    // The values are chosen to differ from what apply must produce, so that an ignored override
    // shows up. visualizar, salvarSoap, salvar and separarPorCNPJ are true here and expected false
    // in the component, while others, such as uf and timeOut, must pass through unchanged.
    IssuingSettings s;
    s.sslLib = libOpenSSL;
    s.cryptLib = cryOpenSSL;
    s.httpLib = httpOpenSSL;
    s.xmlSignLib = xsLibXml2;
    s.timeOut = 5000;
    s.visualizar = true;
    s.salvarSoap = true;
    s.salvar = true;
    s.exibirErroSchema = false;
    // These settings are list indexes, not the enums' own values: ambiente 1 becomes
    // taHomologacao, formaEmissao 5 becomes teSVCAN and versaoDF 3 becomes ve400.
    s.ambiente = 1;
    s.uf = QStringLiteral("RS");
    s.formaEmissao = 5;
    s.versaoDF = 3;
    s.idToken = QStringLiteral("2");
    s.token = QStringLiteral("SEGREDO");
    s.arquivoCA = QStringLiteral("/etc/icp-brasil.pem");
    s.pathNFe = dir.filePath(QStringLiteral("XML"));
    s.pathCan = QStringLiteral("/nunca");
    s.separarPorCNPJ = true;

    TQvNFe nfe;
    TQvNFeDANFeRL printer;
    s.apply(nfe, true, &printer);
    const TConfiguracoesNFe& c = nfe.Configuracoes();
    EXPECT_EQ(c.WebServices().TimeOut(), 5000);
    EXPECT_EQ(nfe.SSL().TimeOut, 5000) << "the transport waits what the settings say";
    // The first three are switched off although the settings asked for them. ExibirErroSchema
    // differs: it is false because the settings say so, which the NF-e window respects and the
    // NFC-e window, further down, does not.
    EXPECT_FALSE(c.WebServices().Visualizar);
    EXPECT_FALSE(c.WebServices().Salvar);
    EXPECT_FALSE(c.Geral().Salvar);
    EXPECT_FALSE(c.Geral().ExibirErroSchema);
    EXPECT_EQ(c.Geral().CSC(), QString()); // the NF-e window has no token
    EXPECT_EQ(c.WebServices().Ambiente, TqvTipoAmbiente::taHomologacao);
    EXPECT_EQ(c.WebServices().UF(), QStringLiteral("RS"));
    EXPECT_EQ(c.WebServices().ArquivoCA(), QStringLiteral("/etc/icp-brasil.pem"));
    EXPECT_EQ(c.WebServices().AguardarConsultaRet, 15000u);
    EXPECT_EQ(c.Geral().FormaEmissao, TqvTipoEmissao::teSVCAN);
    EXPECT_EQ(c.Geral().VersaoDF, TqvVersaoDF::ve400);
    // This is a different switch from Geral().Salvar, which is expected off above: the documents'
    // files are kept while the general one stays off.
    EXPECT_TRUE(c.Arquivos().Salvar);
    EXPECT_TRUE(c.Arquivos().SepararPorMes());
    EXPECT_TRUE(c.Arquivos().AdicionarLiteral);
    EXPECT_TRUE(c.Arquivos().EmissaoPathNFe);
    EXPECT_FALSE(c.Arquivos().SepararPorCNPJ);
    EXPECT_EQ(c.Arquivos().PathNFe, s.pathNFe);
    EXPECT_EQ(nfe.DANFE(), &printer);
    EXPECT_EQ(printer.TipoDANFE(), TqvTipoImpressao::tiRetrato);
    EXPECT_EQ(printer.MargemEsquerda, 7);
    EXPECT_EQ(printer.MargemSuperior, 5);

    // The NFC-e window: its token, the schema errors always detailed, and
    // the month's PDF folder inside the documents' folder.
    TQvNFe nfce;
    TQvNFeDANFeRL receipt;
    // The same settings are applied to a second component, so the differences below come from the
    // window flag alone. The token is now used, and its identifier "2" is padded with zeros to six
    // digits, "000002".
    s.apply(nfce, false, &receipt);
    EXPECT_EQ(nfce.Configuracoes().Geral().CSC(), QStringLiteral("SEGREDO"));
    EXPECT_EQ(nfce.Configuracoes().Geral().IdCSC(), QStringLiteral("000002"));
    EXPECT_EQ(nfce.Configuracoes().Geral().VersaoQRCode, TqvVersaoQrCode::veqr200);
    EXPECT_TRUE(nfce.Configuracoes().Geral().ExibirErroSchema);
    EXPECT_EQ(receipt.PathPDF(), s.pathNFe + QStringLiteral("/202401/NFCe/"));
}

// The NF-e window files a note, its DANFE and its events under the month
// and the literal once: "Docs/202401/NFe/", never "Docs/202401/NFe/202401/NFe/".
TEST_F(Settings_, TheNfeWindowFilesANoteUnderItsMonthOnce) {
    // The two rounds cover an empty folder setting, which falls back to "Docs" under the data
    // folder, and a folder named by the settings.
    for (const QString& pathNFe : {QString(), dir.filePath(QStringLiteral("XML"))}) {
        SCOPED_TRACE(pathNFe.toStdString());
        const QString base = pathNFe.isEmpty() ? dir.filePath(QStringLiteral("Docs")) : pathNFe;
        IssuingSettings s;
        s.pathNFe = pathNFe;
        TQvNFe nfe;
        TQvNFeDANFeRL printer;
        s.apply(nfe, true, &printer);
        NotaFiscal& note = nfe.NotasFiscais.AppendNote();
        note.Document.ide.mod = 55;
        // The note's folder takes its month from the emission date, here the stopped clock's
        // January 2024; model 55 gives the "NFe" part of the path.
        note.Document.ide.dhEmi = qv::Clock::now();
        note.Document.emit.CNPJ_CPF = QStringLiteral("11222333000181");
        EXPECT_EQ(note.DocumentFolder(), base + QStringLiteral("/202401/NFe/"));
        // A trailing slash is added before comparing, so the test accepts the printer's folder
        // with or without one. What matters is that the month and the literal appear once.
        EXPECT_EQ(qv::WithTrailingSlash(printer.PathPDF()), base + QStringLiteral("/202401/NFe/"));
        // The expected folder is under "Docs" in both rounds: pathNFe moves the notes and their
        // PDFs but not the events.
        EXPECT_EQ(nfe.Configuracoes().Arquivos().EventFolder(TqvTpEvento::teCancelamento, QString(),
                                                             QString(), qv::Clock::now()),
                  dir.filePath(QStringLiteral("Docs/202401/Evento/Cancelamento")));
    }
}

// A note of 22:00 of 30/11 in São Paulo, on a machine that may be kept on
// UTC (already in December there): its XML, its DANFE's PDF and the files
// of its events all go to the shop's month of the note, in every mode of
// the shop's clock, also when the DANFE is printed the next month.
TEST_F(Settings_, EveryFileOfANoteIsInTheShopsMonthOfTheNote) {
    // 22:00 at -03:00 is 01:00 UTC on 1 December, so code that takes the month from UTC would give
    // 202612 instead of the 202611 expected here.
    const QDateTime shop(QDate(2026, 11, 30), QTime(22, 0), QTimeZone(-3 * 3600));
    const QString month = dir.filePath(QStringLiteral("Docs")) + QStringLiteral("/202611/");
    for (const char* mode : {"0", "1", "2"}) {
        SCOPED_TRACE(mode);
        qv::IniFile file(ini());
        file.WriteString(QStringLiteral("DFe"), QStringLiteral("TimeZone.Modo"),
                         QLatin1String(mode));
        file.WriteString(QStringLiteral("DFe"), QStringLiteral("TimeZone.Str"),
                         QStringLiteral("-03:00"));
        file.UpdateFile();
        // The conversion keeps the instant and changes just its representation to the machine's
        // zone. It is set in every round because the end of the round before moved the clock three
        // days on.
        qv::Clock::setFixed(shop.toLocalTime());
        TQvNFe nfe;
        TQvNFeDANFeRL printer;
        // Loading and applying in each round is what carries the mode just written to the file
        // into the process's shop clock.
        IssuingSettings::load(ini(), true).apply(nfe, true, &printer);
        NotaFiscal& note = nfe.NotasFiscais.AppendNote();
        note.Document.ide.mod = 55;
        note.Document.ide.cUF = 35;
        note.Document.ide.dhEmi = shop;
        // The key's digits after "NFe" begin with state 35 and then 2611, the year and month,
        // which agree with cUF and dhEmi. The PDF's name drops the "NFe" prefix and appends
        // "-nfe.pdf".
        note.Document.infNFe.Id = QStringLiteral("NFe35261111222333000181550010000000011123456785");
        note.Document.emit.CNPJ_CPF = QStringLiteral("11222333000181");
        EXPECT_EQ(note.DocumentFolder(), month + QStringLiteral("NFe/"));
        EXPECT_EQ(printer.NomePDF(note.Document),
                  month +
                      QStringLiteral("NFe/35261111222333000181550010000000011123456785-nfe.pdf"));
        // The null date makes the folder depend on the current time instead of a given one, so
        // this checks that "now" is also converted to the shop's zone before its month is taken.
        EXPECT_EQ(nfe.Configuracoes().Arquivos().EventFolder(TqvTpEvento::teCancelamento, QString(),
                                                             QString(), QDateTime()),
                  month + QStringLiteral("Evento/Cancelamento"))
            << "an event sent now";
        // Moves the clock to 3 December, 22:00 at the shop. The PDF's path must stay in 202611,
        // which shows that it follows the note's emission date and not the day of printing.
        qv::Clock::setFixed(shop.addDays(3).toLocalTime());
        EXPECT_EQ(printer.NomePDF(note.Document),
                  month +
                      QStringLiteral("NFe/35261111222333000181550010000000011123456785-nfe.pdf"))
            << "printed again in December";
    }
    // Applying the settings changed the process-wide time zone configuration, which TearDown does
    // not restore; a default one is put back for the tests that follow.
    GetTimeZoneConf().Assign(TTimeZoneConf());
}

// The NFC-e window files a receipt's PDF beside its XML: the month's NFC-e
// folder of "Docs/", or of the folder the settings name.
TEST_F(Settings_, TheNfceWindowFilesTheReceiptPdfBesideItsXml) {
    for (const QString& pathNFe : {QString(), dir.filePath(QStringLiteral("XML"))}) {
        SCOPED_TRACE(pathNFe.toStdString());
        const QString base = pathNFe.isEmpty() ? dir.filePath(QStringLiteral("Docs")) : pathNFe;
        IssuingSettings s;
        s.pathNFe = pathNFe;
        TQvNFe nfce;
        TQvNFeDANFeRL receipt;
        s.apply(nfce, false, &receipt);
        NotaFiscal& note = nfce.NotasFiscais.AppendNote();
        note.Document.ide.mod = 65;
        // The receipt's folder is computed from the clock and the note's from its emission date.
        // Using the same instant for both lets the two be compared.
        note.Document.ide.dhEmi = qv::Clock::now();
        EXPECT_EQ(note.DocumentFolder(), base + QStringLiteral("/202401/NFCe/"));
        // Compared without adding a slash, unlike the NF-e case above: both strings must agree
        // exactly, trailing slash included.
        EXPECT_EQ(receipt.PathPDF(), note.DocumentFolder());
    }
}

// At 22:00 of a month's last day in São Paulo, 01:00 of the next month on
// a machine kept on UTC, the receipt's PDF goes to the shop's month.
TEST_F(Settings_, TheReceiptPdfGoesToTheShopsMonth) {
    // The shop's 31 January, 22:00, given as the machine's local time. On a machine kept on UTC
    // that reads 1 February, 01:00, yet the expected month is 202401.
    qv::Clock::setFixed(
        QDateTime(QDate(2024, 1, 31), QTime(22, 0), QTimeZone(-3 * 3600)).toLocalTime());
    TQvNFe nfce;
    TQvNFeDANFeRL receipt;
    IssuingSettings().apply(nfce, false, &receipt);
    EXPECT_EQ(receipt.PathPDF(),
              dir.filePath(QStringLiteral("Docs")) + QStringLiteral("/202401/NFCe/"));
}

// The shop's clock the settings file keeps (a fixed offset, as on Fernando
// de Noronha, -02:00, or the state's legal time) is the whole process's once
// the file is applied, before any note is built or sent: a receipt or DANFE
// printed first reads it. An offset that is no offset reads as the state's
// time, never as the machine's.
TEST_F(Settings_, TheFilesShopClockIsTheProcesssOnceApplied) {
    // Mode 2 takes the offset from the file, so "-02:00" gives -7200 seconds. "-2h" and an empty
    // text cannot be read as offsets and fall back to São Paulo's -10800. Modes 1 and 0 give that
    // value with no offset stored.
    const struct {
        const char* mode;
        const char* offset;
        int seconds;
    } cases[] = {{"2", "-02:00", -2 * 3600},
                 {"2", "-2h", -3 * 3600},
                 {"2", "", -3 * 3600},
                 {"1", "", -3 * 3600},
                 {"0", "", -3 * 3600}};
    // An offset that no case expects. If apply failed to replace the process's configuration, the
    // result would be +18000 seconds and not a value that happens to be right.
    TTimeZoneConf elsewhere;
    elsewhere.SetModoDeteccao(tzManual);
    elsewhere.SetTimeZoneStr(QStringLiteral("+05:00"));
    const QDateTime evening(QDate(2026, 11, 30), QTime(22, 0), QTimeZone(-3 * 3600));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.offset);
        qv::IniFile file(ini());
        file.WriteString(QStringLiteral("DFe"), QStringLiteral("TimeZone.Modo"),
                         QLatin1String(c.mode));
        file.WriteString(QStringLiteral("DFe"), QStringLiteral("TimeZone.Str"),
                         QLatin1String(c.offset));
        file.UpdateFile();
        // Restored in every round: otherwise the configuration left by the previous case, often
        // also -03:00, could hide an apply that did nothing.
        GetTimeZoneConf().Assign(elsewhere);
        TQvNFe nfce;
        IssuingSettings::load(ini(), false).apply(nfce, false, nullptr);
        EXPECT_EQ(InShopZone(QStringLiteral("SP"), evening).offsetFromUtc(), c.seconds);
        // The component keeps a configuration of its own beside the process's; the two must agree,
        // or sending and printing could use different offsets.
        EXPECT_EQ(nfce.Configuracoes().WebServices().TimeZoneConf.TimeZoneStr(),
                  GetTimeZoneConf().TimeZoneStr());
    }
    GetTimeZoneConf().Assign(TTimeZoneConf());
}

// The time-out of each exchange with the authority is the stored one, kept
// between a second and five minutes, in the spin box as in the transport.
TEST_F(Settings_, TheTimeOutIsAppliedWithinItsBounds) {
    // Values are in milliseconds and the bounds are 1000 and 300000. Zero and negative values rise
    // to 1000, 999999 falls to 300000, and 300000 itself is kept, so the upper bound is inclusive.
    const struct {
        int stored, applied;
    } cases[] = {{30000, 30000}, {0, 1000}, {-5, 1000}, {999999, 300000}, {300000, 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        IssuingSettings s;
        s.timeOut = c.stored;
        TQvNFe nfe;
        s.apply(nfe, false, nullptr);
        EXPECT_EQ(nfe.Configuracoes().WebServices().TimeOut(), c.applied);
        EXPECT_EQ(nfe.SSL().TimeOut, c.applied);
        QTabWidget pages;
        IssuingSettingsTabs tabs(&pages, false);
        // The settings still hold the stored value, because apply is const and limits just what it
        // hands to the component. The spin box therefore has to limit it on its own.
        tabs.fill(s);
        EXPECT_EQ(tabs.seTimeOut->value(), c.applied);
    }
}

TEST_F(Settings_, ALibraryPresetShowsItsThreeLibraries) {
    QTabWidget pages;
    IssuingSettingsTabs tabs(&pages, true);
    tabs.fill(IssuingSettings::load(ini(), true));
    // Just the preset's box is changed; the other three are not touched before the refresh.
    tabs.cbSSLLib->setCurrentText(QStringLiteral("libOpenSSL"));
    TQvNFe nfe;
    tabs.read().apply(nfe, true, nullptr);
    // The order matters: the refresh shows the libraries of the component passed to it, so the
    // preset has to be applied to that component first for the boxes to show what it expanded to.
    tabs.RefreshSslCombos(nfe);
    EXPECT_EQ(tabs.cbCryptLib->currentText(), QStringLiteral("cryOpenSSL"));
    EXPECT_EQ(tabs.cbHttpLib->currentText(), QStringLiteral("httpOpenSSL"));
    EXPECT_EQ(tabs.cbXmlSignLib->currentText(), QStringLiteral("xsLibXml2"));
    EXPECT_TRUE(tabs.cbSSLType->isEnabled());

    // All four are set to none and applied straight from the boxes. Saving and loading in between
    // would not do, since load turns four stored nones into the OpenSSL preset.
    tabs.cbSSLLib->setCurrentText(QStringLiteral("libNone"));
    tabs.cbCryptLib->setCurrentText(QStringLiteral("cryNone"));
    tabs.cbHttpLib->setCurrentText(QStringLiteral("httpNone"));
    tabs.cbXmlSignLib->setCurrentText(QStringLiteral("xsNone"));
    tabs.read().apply(nfe, true, nullptr);
    tabs.RefreshSslCombos(nfe);
    EXPECT_FALSE(tabs.cbSSLType->isEnabled());
}

TEST_F(Settings_, ThePasswordAndTheCscAreKeptEncryptedInFilesOfTheOwnersAlone) {
    const QString password = QStringLiteral("senha-da-loja");
    const QString csc = QStringLiteral("ABCDEF0123456789");
    const QString key = IssuingSettings::keyPath(ini());
    const QString oldKey = QStringLiteral("00112233445566778899aabbccddeeff");
    // Builds the earlier stored form that load must still understand: "$", the first eight hex
    // digits of the SHA-256 of the key's text, "$", then the Base64 of the secret combined with
    // the key. The key enters as the text itself, not as the bytes its hex digits stand for.
    const auto olderForm = [&](const QString& secret) {
        const QString tag = QString::fromLatin1(
            QCryptographicHash::hash(oldKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
        return QLatin1Char('$') + tag + QLatin1Char('$') +
               QString::fromLatin1(CombineWithKey(secret.toUtf8(), oldKey.toUtf8()).toBase64());
    };
    const QFile::Permissions everyone =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // A mask of the six group and other permissions. After a save, none of them may be left on
    // either file.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    struct Older {
        const char* name;
        QString senha, token, key; // as an older build or a copy left them
    };
    // The first case stores the password in Base64 and the CSC as it is, with no key file, so
    // saving must create one. The second brings its own key file, which saving must keep using.
    const Older olders[] = {
        {"plain forms", QString::fromLatin1(password.toUtf8().toBase64()), csc, QString()},
        {"combined with a key restored from a copy", olderForm(password), olderForm(csc), oldKey},
    };
    for (const Older& older : olders) {
        // Both files go together: a key left from the previous round would change what the first
        // save of this one has to do.
        QFile::remove(ini());
        QFile::remove(key);
        {
            qv::IniFile file(ini());
            file.WriteString(QStringLiteral("DFe"), QStringLiteral("Senha"), older.senha);
            file.WriteString(QStringLiteral("Geral"), QStringLiteral("Token"), older.token);
            file.UpdateFile();
            // Opens up the file's permissions on purpose, after it is written, so that the
            // owner-only result checked below can come just from the save.
            QFile::setPermissions(ini(), everyone);
            if (!older.key.isEmpty()) {
                QFile k(key);
                ASSERT_TRUE(k.open(QIODevice::WriteOnly));
                // The newline checks that reading the key ignores surrounding white space; a key
                // taken with it would not decrypt the values built above.
                k.write(older.key.toLatin1() + '\n');
                k.close();
                QFile::setPermissions(key, everyone);
            }
        }
        IssuingSettings loaded = IssuingSettings::load(ini(), false);
        EXPECT_EQ(loaded.senhaPFX, password) << older.name;
        EXPECT_EQ(loaded.token, csc) << older.name;
        EXPECT_EQ(loaded.unreadSecrets, QString()) << older.name;
        loaded.save(ini(), false);

        // Rewritten encrypted, in two files of their owner alone.
        const QString text = fileText();
        // The file may hold neither the secrets in clear, nor the password in Base64, nor the
        // values as previously stored, nor the key itself, which belongs in its own file.
        for (const QString& plain :
             {password, QString::fromLatin1(password.toUtf8().toBase64()), csc, older.senha,
              older.token, qv::IniFile::ReadTextFile(key).trimmed()})
            EXPECT_FALSE(text.contains(plain)) << older.name << " " << plain.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Senha=$AES-256-GCM$"))) << older.name;
        EXPECT_TRUE(text.contains(QStringLiteral("Token=$AES-256-GCM$"))) << older.name;
        for (const QString& file : {ini(), key}) {
            EXPECT_TRUE(QFile::permissions(file).testFlag(QFile::ReadOwner)) << file.toStdString();
            EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions())
                << older.name << " " << file.toStdString();
        }
        // Replacing the restored key would make any other value encrypted with it unreadable, so
        // the save has to reuse it. In the other case there was no earlier key to compare.
        if (!older.key.isEmpty()) {
            EXPECT_EQ(qv::IniFile::ReadTextFile(key).trimmed(), oldKey) << "the key is kept";
        }

        // Loaded as the other window: what the NFC-e window saved must be readable by the NF-e
        // one, since both share the file and its key.
        const IssuingSettings back = IssuingSettings::load(ini(), true);
        EXPECT_EQ(back.senhaPFX, password) << older.name;
        EXPECT_EQ(back.token, csc) << older.name;
    }
}

TEST_F(Settings_, ASecretThatCannotBeReadBackIsLeftEmptyAndSaysWhy) {
    IssuingSettings s;
    s.senhaPFX = QStringLiteral("senha-da-loja");
    s.token = QStringLiteral("ABCDEF0123456789");
    // Creates the key file and the encrypted values that the cases below damage.
    s.save(ini(), false);
    const QString key = IssuingSettings::keyPath(ini());
    // The undamaged text, from which the cases start again, so that one case's change does not
    // carry over to the next.
    const QString saved = fileText();

    struct Case {
        const char* name;
        std::function<void()> damage;
        bool password, token; // which of them can no longer be read
    };
    const auto rewrite = [&](const QString& text) {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    };
    // Damages a single value: finds it by key name, decodes it, flips one bit and writes it back
    // encoded. The result is still valid Base64 of the same length, so what fails is AES-GCM's
    // authentication and not the decoding.
    const auto changeOne = [&](const QString& keyName) {
        // One byte of the sealed text changed, as a hand or a disk might.
        QString text = saved;
        const qsizetype at = text.indexOf(keyName + QStringLiteral("=$AES-256-GCM$"));
        // 14 is the length of "=$AES-256-GCM$", so start is the first Base64 character after the
        // marker.
        const qsizetype start = at + keyName.size() + 14;
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        QByteArray sealed = QByteArray::fromBase64(text.mid(start, end - start).toLatin1());
        sealed[5] = char(sealed[5] ^ 0x20);
        text.replace(start, end - start, QString::fromLatin1(sealed.toBase64()));
        rewrite(text);
    };
    // The order is part of the test. The first two cases need the original key, which the third
    // overwrites and nothing restores. The last removes the key file and relies on the third
    // having put the undamaged text back, so its failure comes from the missing key alone.
    const Case cases[] = {
        {"password changed", [&] { changeOne(QStringLiteral("Senha")); }, true, false},
        {"CSC changed", [&] { changeOne(QStringLiteral("Token")); }, false, true},
        {"another key",
         [&] {
             rewrite(saved);
             QFile k(key);
             ASSERT_TRUE(k.open(QIODevice::WriteOnly | QIODevice::Truncate));
             k.write("ffeeddccbbaa99887766554433221100\n");
         },
         true, true},
        {"key lost", [&] { QFile::remove(key); }, true, true},
    };
    for (const Case& c : cases) {
        c.damage();
        const IssuingSettings loaded = IssuingSettings::load(ini(), false);
        // Comparing for equality checks both directions: the damaged secret comes back empty, and
        // the other one is still read, so one bad value does not cost the clerk both.
        EXPECT_EQ(loaded.senhaPFX.isEmpty(), c.password) << c.name;
        EXPECT_EQ(loaded.token.isEmpty(), c.token) << c.name;
        const QString& message = loaded.unreadSecrets;
        // The message names just the secrets that could not be read, with their section and key in
        // the file. The key file's path and the advice to type the value again are expected in all
        // cases.
        EXPECT_EQ(message.contains(QStringLiteral("senha do certificado ([DFe] Senha)")),
                  c.password)
            << c.name << ": " << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("CSC ([Geral] Token)")), c.token)
            << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(key)) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("digite-o de novo e salve")))
            << c.name << ": " << message.toStdString();
    }
}

TEST_F(Settings_, TheLibrariesReadAreAlwaysOnesThisBuildHas) {
    struct Case {
        const char* name;
        // An empty optional means that the key is absent from the file, which is different from a
        // stored 0.
        std::optional<int> stored[4]; // SSLLib, CryptLib, HttpLib, XmlSignLib
        int read[4];
    };
    // Presets of libraries for Windows are read as the OpenSSL ones. Replacement is per library
    // where it can be: with xsXmlSec just the signature changes, and libCustom stays. A lone
    // xsNone beside real libraries counts as a choice and is kept, while four zeros are replaced
    // together.
    const Case cases[] = {
        {"fresh file", {}, {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2}},
        {"none, as older builds wrote",
         {0, 0, 0, 0},
         {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2}},
        {"Windows preset",
         {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
         {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2}},
        {"CAPICOM preset",
         {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
         {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2}},
        {"xmlsec",
         {libCustom, cryOpenSSL, httpOpenSSL, xsXmlSec},
         {libCustom, cryOpenSSL, httpOpenSSL, xsLibXml2}},
        {"a choice of its own",
         {libCustom, cryOpenSSL, httpOpenSSL, xsNone},
         {libCustom, cryOpenSSL, httpOpenSSL, xsNone}},
    };
    const char* const keys[] = {"SSLLib", "CryptLib", "HttpLib", "XmlSignLib"};
    for (const Case& c : cases) {
        QFile::remove(ini());
        qv::IniFile file(ini());
        // An unrelated key, so that the file exists even in the case that stores no library at
        // all.
        file.WriteString(QStringLiteral("Geral"), QStringLiteral("IdToken"), QStringLiteral("1"));
        for (int i = 0; i < 4; ++i)
            if (c.stored[i])
                file.WriteInteger(QStringLiteral("Certificado"), QLatin1String(keys[i]),
                                  *c.stored[i]);
        file.UpdateFile();
        const IssuingSettings s = IssuingSettings::load(ini(), true);
        // The inner parentheses are needed: without them the commas between the braces would be
        // taken as separators of the macro's arguments.
        EXPECT_EQ((std::vector<int>{s.sslLib, s.cryptLib, s.httpLib, s.xmlSignLib}),
                  std::vector<int>(std::begin(c.read), std::end(c.read)))
            << c.name;
        TQvNFe nfe;
        // Reading is not enough; the component must also accept the combination that was read.
        EXPECT_NO_THROW(s.apply(nfe, true, nullptr)) << c.name;
    }

    // Never saved: the component's refusal, and the file stays as it was.
    QFile::remove(ini());
    using Box = IssuingSettings::LibraryBox;
    // A preset is judged by the libraries it stands for, so the refusal of libCapicom names
    // cryCapicom. An empty text, as for libCustom below, means that the choice is accepted.
    EXPECT_EQ(IssuingSettings::libraryRefusal(Box::SSLLib, libCapicom),
              QStringLiteral("\"cryCapicom\" não disponível nesta plataforma"));
    EXPECT_TRUE(IssuingSettings::libraryRefusal(Box::XmlSignLib, xsXmlSec)
                    .startsWith(QStringLiteral("A assinatura \"xsXmlSec\" não está disponível")));
    EXPECT_TRUE(IssuingSettings::libraryRefusal(Box::SSLLib, libCustom).isEmpty());
    IssuingSettings windows;
    // One unavailable library among defaults is enough for save to refuse the whole settings
    // value.
    windows.httpLib = httpWinINet;
    try {
        windows.save(ini(), true);
        ADD_FAILURE() << "a Windows library was saved";
    } catch (const EQvDFeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"httpWinINet\" não disponível nesta plataforma"));
    }
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(Settings_, ASerialChosenInTheListNeverTakesTheFilesPlace) {
    // Declared outside the loop, so the serial number found in the first round is already set when
    // the second round applies the settings to a new component.
    IssuingSettings s;
    s.arquivoPFX = TestPki::Get().PfxA;
    s.senhaPFX = QString::fromLatin1(TestPki::Password);
    for (const bool nfeWindow : {false, true}) {
        TQvNFe nfe;
        s.apply(nfe, nfeWindow, nullptr);
        // What the list's OK writes into "Número de Série".
        nfe.SSL().CertificateCnpj();
        s.numSerie = nfe.SSL().CertificateData().SerialNumber;
        // With an empty serial number the loop below would prove nothing, since there would be no
        // serial to compete with the file.
        ASSERT_FALSE(s.numSerie.isEmpty());
        // Every apply after that, with the certificate loaded and not.
        for (int apply = 0; apply < 2; ++apply) {
            s.apply(nfe, nfeWindow, nullptr);
            // The CNPJ identifies the certificate in use: it must still be the one from the PFX
            // file, although the settings now name a serial number as well.
            EXPECT_EQ(nfe.SSL().CertificateCnpj(), QLatin1String(TestPki::CnpjA))
                << nfeWindow << apply;
        }
    }
}

} // namespace
