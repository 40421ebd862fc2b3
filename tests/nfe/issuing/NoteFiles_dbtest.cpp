// What an NFC-e leaves on disk and on paper, issued against the fake tax
// authority: the notes' folder holds only authorised notes (a denied note
// is kept apart, a refused or unanswered attempt leaves nothing), a denied
// note prints as the denial it is, and the receipt, at issue and on
// reprint, reads both its moments on the shop's clock.
#include "data/ShopParameters.h"
#include "nfe/issuing/AnswerTabs.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/MaintenanceCommands.h"
#include "nfe/issuing/NfceIssue.h"
#include "nfe/issuing/danfe/TQvNFeDANFCeFortes.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/TTimeZoneConf.h"
#include "nfe/services/component/NotaFiscal.h"
#include "platform/locale/ShopClock.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/issuing/danfe/DanfeSamples.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDirIterator>
#include <QTimeZone>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;

namespace {

class NoteFiles : public AuthorityTest, public ShopDatabase {
protected:
    void SetUp() override {
        AuthorityTest::SetUp();
        // As the issuing windows apply it: no traces of the exchanges.
        Settings().Geral().Salvar = false;
        printer.SetPathPDF(dir.filePath(QStringLiteral("pdf")) + QLatin1Char('/'));
        component->SetDANFE(&printer);
        SaleV000123();
    }
    void TearDown() override {
        component.reset();
        UseMachineClock();
        AuthorityTest::TearDown();
    }
    IssuingFields nfceFields() {
        ScriptedDialogs dialogs;
        dialogs.answerInput(std::nullopt); // keeps the proposed number, 42
        return *InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QString(),
                                         QStringLiteral("QUORVIN"));
    }
    // The authority answers every note with that status, received at the
    // moment given (its own clock, -03:00).
    void answer(int cStat, const QString& xMotivo,
                const QDateTime& received = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 5),
                                                      QTimeZone(-3 * 3600))) {
        const QString dhRecbto = received.toString(Qt::ISODate);
        authority.AnswerWith(QStringLiteral("/autorizacao"), [=](const test::RecordedRequest& r) {
            return test::ScriptedAnswer{200, SoapEnvelope(SyncAuthorisation(Protocol(
                                                 SentKey(r.Body), cStat, xMotivo, QString(),
                                                 QStringLiteral("135260000004242"), dhRecbto)))};
        });
    }
    QString text(const QString& sql) { return scalar(sql).toString(); }
    IssueResult issue() {
        return NfceIssue::btMontarClick(connection(), *component, nfceFields(), PinnedOptions());
    }
    // Every file under the documents' folder, by its path inside it.
    QStringList savedFiles() const {
        const QString root = dir.filePath(QStringLiteral("docs"));
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    QString pdfText() {
        component->NotasFiscais.PrintAllNotesToPdf();
        return RunTool(QStringLiteral("pdftotext"), {printer.ArquivoPDF(), QStringLiteral("-")})
            .simplified();
    }

    test::RecordedReports shown;
    TQvNFeDANFCeFortes printer;
};

// Only notes the authority authorised (100, 150) are saved among the notes.
// A denied note (110, 301, 302, 303) has its processed document kept in a
// folder of its own; a refused one, or one whose answer never came, leaves
// no file at all: its signed XML lives in its row only.
TEST_F(NoteFiles, TheNotesFolderHoldsOnlyAuthorisedNotes) {
    struct Case {
        int cStat; // 0: no answer within the time
        const char* xMotivo;
        const char* folder; // where the note is saved; null: nowhere
        const char* suffix;
    };
    const Case cases[] = {
        {150, "Autorizado o uso da NF-e, autorização fora de prazo", "", "-nfe.xml"},
        {110, "Uso Denegado", "Denegadas/", "-den.xml"},
        {301, "Uso Denegado: Irregularidade fiscal do emitente", "Denegadas/", "-den.xml"},
        {302, "Uso Denegado: Irregularidade fiscal do destinatário", "Denegadas/", "-den.xml"},
        {303, "Uso Denegado: Destinatário não habilitado a operar na UF", "Denegadas/", "-den.xml"},
        {225, "Rejeição: Falha no Schema XML da NFe", nullptr, nullptr},
        {0, "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cStat);
        QDir(dir.filePath(QStringLiteral("docs"))).removeRecursively();
        run(QStringLiteral("DELETE FROM nfe_emissao"));
        run(QStringLiteral("UPDATE venda SET protocolo_nfce = NULL"));
        if (c.cStat) {
            answer(c.cStat, QString::fromUtf8(c.xMotivo));
        } else {
            Settings().WebServices().SetTimeOut(2000);
            authority.AnswerOnce(QStringLiteral("/autorizacao"),
                                 test::ScriptedAnswer{200, QByteArray(), std::chrono::seconds(6)});
        }
        const IssueResult result = issue();
        const QString key = text(QStringLiteral("SELECT chave FROM nfe_emissao"));
        ASSERT_EQ(key.size(), 44) << result.message.toStdString();
        const QStringList expected =
            c.folder ? QStringList{QLatin1String(c.folder) + key + QLatin1String(c.suffix)}
                     : QStringList();
        EXPECT_EQ(savedFiles(), expected) << result.message.toStdString();
        if (c.folder) {
            const QString saved = QString::fromUtf8(
                ReadBytes(dir.filePath(QStringLiteral("docs/") + expected.front())));
            EXPECT_TRUE(saved.contains(QStringLiteral("<nfeProc")));
            EXPECT_TRUE(saved.contains(QStringLiteral("<cStat>%1</cStat>").arg(c.cStat)));
        }
    }
}

// A denied note's document, chosen as "Imprimir NFC-e" chooses a file,
// prints its denial with its status and never reads as authorised.
TEST_F(NoteFiles, ADeniedNotePrintsItsDenialNeverAnAuthorisation) {
    answer(302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
    const IssueResult denied = issue();
    EXPECT_TRUE(denied.message.endsWith(
        QStringLiteral("não tem valor fiscal e não foi impressa; o número 42 fica usado. "
                       "Protocolo da denegação: 135260000004242.")))
        << denied.message.toStdString();
    EXPECT_FALSE(denied.message.contains(QStringLiteral(") ("))) << denied.message.toStdString();
    EXPECT_TRUE(shown.shown().empty()) << "a denied note is not printed when issued";
    const QStringList files = savedFiles();
    ASSERT_EQ(files.size(), 1);

    AnswerTabs answers;
    MaintenanceCommands commands(*component, answers, nullptr, &connection(), false);
    commands.ChooseFile = [&](const FileRequest&) {
        return dir.filePath(QStringLiteral("docs/") + files.front());
    };
    commands.btnImprimirClick();
    ASSERT_EQ(shown.shown().size(), 1u);
    const QString laidOut = shown.last().layout.texts().join(QLatin1Char(' '));
    const QString pdf = pdfText();
    for (const QString& printed : {laidOut, pdf}) {
        EXPECT_TRUE(printed.contains(QStringLiteral("USO DENEGADO")));
        EXPECT_TRUE(printed.contains(
            QStringLiteral("USO DENEGADO - 302 - Uso Denegado: Irregularidade fiscal do "
                           "destinatário")))
            << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("Protocolo de Denegação de Uso: "
                                                    "135260000004242")))
            << printed.toStdString();
        EXPECT_FALSE(printed.contains(QStringLiteral("Autorização"))) << printed.toStdString();
    }
}

// Emitted on a machine whose clock may run on UTC and authorised by an
// authority that answers at -03:00: the note is dated on the shop's clock
// (São Paulo, -03:00), and the receipt shows both moments on it, when
// issued and when printed again from the saved note.
TEST_F(NoteFiles, TheReceiptReadsBothMomentsOnTheShopsClock) {
    Settings().WebServices().TimeZoneConf.SetModoDeteccao(tzSistema);
    const QDateTime emitted = Clock::now();
    answer(100, QStringLiteral("Autorizado o uso da NF-e"),
           emitted.addSecs(2).toOffsetFromUtc(-3 * 3600));
    const IssueResult result = issue();
    ASSERT_TRUE(result.authorised) << result.message.toStdString();
    const QString sent = QString::fromUtf8(authority.Requests().front().Body);
    const QString dhEmi =
        emitted.toOffsetFromUtc(-3 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
        QStringLiteral("-03:00");
    EXPECT_TRUE(sent.contains(QStringLiteral("<dhEmi>") + dhEmi + QStringLiteral("</dhEmi>")))
        << "the shop's clock, whatever the machine's: " << dhEmi.toStdString();

    const auto shopClock = [&](int seconds) {
        return emitted.addSecs(seconds).toOffsetFromUtc(-3 * 3600).toString(
            QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    };
    const QString emission = QStringLiteral("Série 001 ") + shopClock(0);
    const QString authorisation = QStringLiteral("Data de Autorização ") + shopClock(2);
    const QString atIssue = shown.last().layout.texts().join(QLatin1Char(' '));
    EXPECT_TRUE(atIssue.contains(emission)) << atIssue.toStdString();
    EXPECT_TRUE(atIssue.contains(authorisation)) << atIssue.toStdString();

    AnswerTabs answers;
    MaintenanceCommands commands(*component, answers, nullptr, &connection(), false);
    commands.ChooseFile = [&](const FileRequest&) {
        return component->NotasFiscais.NoteAt(0).FileName();
    };
    commands.btnImprimirClick();
    const QString reprint = shown.last().layout.texts().join(QLatin1Char(' '));
    EXPECT_TRUE(reprint.contains(emission)) << reprint.toStdString();
    EXPECT_TRUE(reprint.contains(authorisation)) << reprint.toStdString();
    const QString pdf = pdfText();
    EXPECT_TRUE(pdf.contains(shopClock(0))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(authorisation)) << pdf.toStdString();
}

// An NFC-e issued at 22:00 in São Paulo on a month's last day, on a
// machine whose clock may run on UTC (01:00 of the next month there): the
// "Emissão" the window is filled with, the note, its key, its row's times
// and its receipt are of the shop's day and month.
TEST_F(NoteFiles, AnNfceOfAMonthsLastEveningIsOfTheShopsDayWhateverTheMachinesZone) {
    Settings().WebServices().TimeZoneConf.SetModoDeteccao(tzSistema);
    const QDateTime shop(QDate(2026, 11, 30), QTime(22, 0), QTimeZone(-3 * 3600));
    Clock::setFixed(shop.toLocalTime());
    UseShopClock(ShopParameters::heading(connection()).uf); // as the program does once started
    answer(100, QStringLiteral("Autorizado o uso da NF-e"), shop.addSecs(2));
    const IssuingFields fields = nfceFields();
    EXPECT_EQ(fields.edEmissao, QStringLiteral("30/11/2026"));
    const IssueResult result =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(result.authorised) << result.message.toStdString();
    EXPECT_EQ(result.key, BuildAccessKey(35, kCnpj, 1, 65, 24681357, 1, 42, shop))
        << "the key's month is the shop's";
    const QString sent = QString::fromUtf8(authority.Requests().front().Body);
    EXPECT_TRUE(sent.contains(QStringLiteral("<dhEmi>2026-11-30T22:00:00-03:00</dhEmi>")))
        << sent.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(criada, '/', DATE(atualizada)) FROM "
                                  "nfe_emissao")),
              QStringLiteral("2026-11-30 22:00:00/2026-11-30"));
    const QString printed = shown.last().layout.texts().join(QLatin1Char(' '));
    EXPECT_TRUE(printed.contains(QStringLiteral("Série 001 30/11/2026 22:00:00")))
        << printed.toStdString();
}

// An NFC-e cancelled by its event (110111) at 21:34:52 in São Paulo, late
// enough to be the next day in UTC: "Imprimir" prints its saved file as
// cancelled at once, though the file still holds the authorisation; the
// sale's list shows it cancelled; "Atualizar" then writes the authority's
// moment with the offset it came with, whatever the settings' mode and
// the machine's zone, and the file still prints as cancelled.
TEST_F(NoteFiles, ACancelledNotePrintsAsCancelledAndKeepsTheAuthoritysTime) {
    Settings().WebServices().TimeZoneConf.SetModoDeteccao(tzSistema);
    Settings().Geral().AtualizarXMLCancelado = true; // as the settings file has it by default
    const QDateTime shop(QDate(2026, 12, 15), QTime(21, 30), QTimeZone(-3 * 3600));
    Clock::setFixed(shop.toLocalTime());
    UseShopClock(ShopParameters::heading(connection()).uf);
    answer(100, QStringLiteral("Autorizado o uso da NF-e"), shop.addSecs(2));
    IssuingFields fields = nfceFields();
    const IssueResult result =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(result.authorised) << result.message.toStdString();
    const QString file = component->NotasFiscais.NoteAt(0).FileName();
    const QString cancelledAt = QStringLiteral("2026-12-15T21:34:52-03:00");
    authority.Answer(
        QStringLiteral("/evento"),
        Answer(QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"") + kNs +
               QStringLiteral("\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100"
                              "</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de "
                              "Evento Processado</xMotivo><retEvento versao=\"1.00\"><infEvento>"
                              "<tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35"
                              "</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado "
                              "a NF-e</xMotivo><chNFe>") +
               result.key +
               QStringLiteral("</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                              "<dhRegEvento>") +
               cancelledAt +
               QStringLiteral("</dhRegEvento><nProt>135260000009999</nProt></infEvento>"
                              "</retEvento></retEnvEvento>")));
    ScriptedDialogs dialogs;
    for (const QString& typed :
         {result.key, QStringLiteral("1"), kCnpj, QStringLiteral("135260000004242"),
          QStringLiteral("Venda cancelada pelo cliente")})
        dialogs.answerInput(typed);
    AnswerTabs answers;
    MaintenanceCommands commands(*component, answers, nullptr, &connection(), false);
    dialogs.answer(DialogResult::Ok);
    commands.btnCancelarChaveClick();
    // In words, on the shop's clock, beside the authority's raw answer.
    EXPECT_EQ(
        dialogs.texts(),
        QStringList{QStringLiteral("A NFC-e %1 (série 1, chave %2) está cancelada: a SEFAZ "
                                   "registrou o evento de cancelamento em 15/12/2026 "
                                   "21:34:52, protocolo 135260000009999 (135 - Evento "
                                   "registrado e vinculado a NF-e).")
                        .arg(text(QStringLiteral("SELECT numero FROM nfe_emissao")), result.key)});
    EXPECT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
              QStringLiteral("cancelada"));
    EXPECT_EQ(text(QStringLiteral("SELECT protocolo_nfce FROM venda WHERE vendaI = 'V000123' "
                                  "LIMIT 1")),
              QStringLiteral("CANCELADA"))
        << "the sales list no longer shows the authorisation's protocol";

    commands.ChooseFile = [&](const FileRequest&) { return file; };
    const auto printed = [&] { return shown.last().layout.texts().join(QLatin1Char(' ')); };
    const size_t before = shown.shown().size();
    commands.btnImprimirClick();
    ASSERT_EQ(shown.shown().size(), before + 1);
    EXPECT_TRUE(printed().contains(QStringLiteral("DOCUMENTO CANCELADO")))
        << printed().toStdString();

    // "Atualizar": the authority says the note is cancelled.
    authority.Answer(
        QStringLiteral("/consulta"),
        Answer(QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"") + kNs +
               QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>101"
                              "</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>35"
                              "</cUF><dhRecbto>2026-12-15T21:40:00-03:00</dhRecbto><chNFe>") +
               result.key + QStringLiteral("</chNFe>") +
               Protocol(result.key, 100, QStringLiteral("Autorizado o uso da NF-e"), QString(),
                        QStringLiteral("135260000004242"),
                        QStringLiteral("2026-12-15T21:30:02-03:00")) +
               QStringLiteral("<retCancNFe versao=\"4.00\"><infCanc><tpAmb>2</tpAmb><verAplic>"
                              "SP_NFE_PL009_V4</verAplic><cStat>101</cStat><xMotivo>Cancelamento "
                              "de NF-e homologado</xMotivo><cUF>35</cUF><chNFe>") +
               result.key + QStringLiteral("</chNFe><dhRecbto>") + cancelledAt +
               QStringLiteral("</dhRecbto><nProt>135260000009999</nProt></infCanc></retCancNFe>"
                              "</retConsSitNFe>")));
    dialogs.answer(DialogResult::Ok);
    fields.edNota = QStringLiteral("42");
    commands.Fields = [&] { return fields; };
    commands.btatualizarnfeClick();
    const QString saved = QString::fromUtf8(ReadBytes(file));
    EXPECT_TRUE(saved.contains(QStringLiteral("<cStat>101</cStat>"))) << saved.toStdString();
    EXPECT_TRUE(
        saved.contains(QStringLiteral("<dhRecbto>") + cancelledAt + QStringLiteral("</dhRecbto>")))
        << saved.toStdString();
    commands.btnImprimirClick();
    EXPECT_TRUE(printed().contains(QStringLiteral("DOCUMENTO CANCELADO")))
        << printed().toStdString();
}

} // namespace
