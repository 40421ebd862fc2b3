// The issuing windows' maintenance commands against the fake tax
// authority: what each asks, sends and shows, and what it writes to the
// fiscal-note register.
#include "data/Tdm.h"
#include "nfe/issuing/AnswerTabs.h"
#include "nfe/issuing/IssuingConstants.h"
#include "nfe/issuing/MaintenanceCommands.h"
#include "nfe/issuing/TfrmSelecionarCertificado.h"
#include "nfe/issuing/TfrmStatus.h"
#include "nfe/model/TTimeZoneConf.h"
#include "nfe/services/component/DanfePrinter.h"
#include "platform/core/ConversionError.h"
#include "platform/files/DataFolder.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/CannedAnswers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/nfe/AuthorityChecks.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimeZone>

using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedAnswer;

namespace {

// The one authorisation protocol the tests use: registerNote stores it, answerCancellation types
// it, and the cancellation box must offer it as its default.
const QString kProtocol = QStringLiteral("135240000000001");

// Builds the authority's answer to an event with two statuses: batch goes in the outer cStat,
// event in the one inside retEvento. With 128 outside and 573 inside, the batch was processed but
// its event refused. The key is fixed to kKey, and motive is inserted unescaped, so it must hold
// no XML markup. The registration time and protocol written here return in the words the
// cancellation test expects.
QString EventAnswer(int batch, int event, const QString& motive, const QString& type) {
    return QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"") + kNs +
           QStringLiteral("\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100"
                          "</verAplic><cOrgao>35</cOrgao><cStat>") +
           QString::number(batch) +
           QStringLiteral("</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
                          "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>"
                          "SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>") +
           QString::number(event) + QStringLiteral("</cStat><xMotivo>") + motive +
           QStringLiteral("</xMotivo><chNFe>") + kKey + QStringLiteral("</chNFe><tpEvento>") +
           type +
           QStringLiteral("</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-01-15T10:05:30"
                          "-03:00</dhRegEvento><nProt>135240000000050</nProt></infEvento>"
                          "</retEvento></retEnvEvento>");
}

// The commands run against the base fixture's component, with a real database behind them and
// scripted dialogs in front. A test queues its typed answers first, then clicks, then reads the
// requests, the tabs and the nf table.
class Maintenance_ : public AuthorityTest {
protected:
    void SetUp() override {
        AuthorityTest::SetUp();
        db = std::make_unique<qv::Tdm>(qv::test::TestDatabase::shared().settings());
        // The tests share one database and mostly the same key, so a row left by an earlier test
        // would be found in place of this test's own.
        db->ZConnection1.run(QStringLiteral("DELETE FROM nf"));
        answers = std::make_unique<AnswerTabs>();
        // These commands get a connection, and so a register to read and write. The test of the
        // window without a register builds its own with nullptr and false.
        commands = std::make_unique<MaintenanceCommands>(*component, *answers, nullptr,
                                                         &db->ZConnection1, true);
        commands->EmitterCnpj = [] { return QStringLiteral("11222333000181"); };
    }
    // The commands hold references to the component and the tabs, so they are released before the
    // base fixture is torn down.
    void TearDown() override {
        commands.reset();
        AuthorityTest::TearDown();
    }
    // The note starts with cancelada 'N', so an 'S' read later can only come from the command
    // under test.
    void registerNote(const QString& number, const QString& key) {
        db->ZConnection1.run(
            QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, chaveNfe, protocoloNfe, "
                           "cancelada) VALUES (?, 0, 'S', ?, ?, 'N')"),
            {number, key, kProtocol});
    }
    // Reads the flag straight from the table, so an expectation rests on what was written and not
    // on what the windows show.
    QString cancelled(const QString& key) {
        return db->ZConnection1
            .scalar(QStringLiteral("SELECT cancelada FROM nf WHERE chaveNfe = ?"), {key})
            .toString();
    }
    // Queues the five texts in the order the boxes ask for them: key, batch, issuer, protocol,
    // reason. An access key has the state in 2 digits and the year and month in 4 before the CNPJ,
    // hence mid(6, 14). It is cut from kKey and not from typedKey, where blanks or dots would
    // shift it.
    void answerCancellation(const QString& typedKey, const QString& batch = QStringLiteral("1")) {
        for (const QString& text : {typedKey, batch, kKey.mid(6, 14), kProtocol,
                                    QStringLiteral("Cancelamento por erro "
                                                   "de digitacao")})
            dialogs.answerInput(text);
    }

    // Members are destroyed in reverse order, so the dialogs, declared first, outlast the
    // database, the tabs and the commands.
    qv::test::ScriptedDialogs dialogs;
    std::unique_ptr<qv::Tdm> db;
    std::unique_ptr<AnswerTabs> answers;
    std::unique_ptr<MaintenanceCommands> commands;
};

// Each case sends the same cancellation and changes only the event's own status. The batch status
// stays 128, so a flag decided from the batch would fail on 573.
TEST_F(Maintenance_, ACancellationFlagsTheNoteOnlyWhenItsEventIsRegistered) {
    struct Case {
        int event;
        QString motive;
        QString flag;
    };
    // 136 and 155 are registrations too: not linked to the note yet, and
    // out of time.
    for (const Case& c :
         {Case{135, QStringLiteral("Evento registrado e vinculado a NF-e"), QStringLiteral("S")},
          Case{136, QStringLiteral("Evento registrado, mas nao vinculado a NF-e"),
               QStringLiteral("S")},
          Case{155, QStringLiteral("Cancelamento homologado fora de prazo"), QStringLiteral("S")},
          Case{573, QStringLiteral("Rejeicao: Duplicidade de Evento"), QStringLiteral("N")}}) {
        SCOPED_TRACE(c.event);
        // Each case needs a fresh row: the 'S' left by 135 would let 136 pass without any write
        // and would make 573 fail.
        db->ZConnection1.run(QStringLiteral("DELETE FROM nf"));
        registerNote(QStringLiteral("123"), kKey);
        dialogs.clear();
        authority.Answer(QStringLiteral("/evento"),
                         Answer(EventAnswer(128, c.event, c.motive, QStringLiteral("110111"))));
        // The key typed with blanks and dots is reduced to its digits.
        QString typed = kKey;
        // The second position counts the blank already inserted: four digits, the blank, five
        // digits, then the dot at index 10, which is between the key's ninth and tenth digits.
        typed.insert(4, QStringLiteral(" ")).insert(10, QStringLiteral("."));
        answerCancellation(typed);
        const bool registered = c.flag == QLatin1String("S");
        // Both outcomes end in one message box, so its answer is queued for either.
        dialogs.answer(qv::DialogResult::Ok);
        commands->btnCancelarChaveClick();

        const auto& asked = dialogs.asked();
        // asked() holds the five input boxes, while the closing message is read through texts().
        // An assertion is used because the lines below index into the list.
        ASSERT_EQ(asked.size(), 5u);
        EXPECT_EQ(asked[0].caption, QStringLiteral("WebServices Eventos: Cancelamento"));
        EXPECT_EQ(asked[2].defaultText, kKey.mid(6, 14)); // the issuer inside the key
        EXPECT_EQ(asked[3].defaultText, kProtocol);       // from the register
        EXPECT_EQ(cancelled(kKey), c.flag);
        // The file name is set on the event's return only when the event was registered, so it
        // serves both branches below.
        const QString saved = component->EventoNFe.Evento.ItemAt(0).RetInfEvento.NomeArquivo;
        // In the expected text arg() applies only to the last literal, since a member call binds
        // before the plus signs. The time is EventAnswer's dhRegEvento, 2026-01-15T10:05:30-03:00,
        // shown with the day first.
        if (registered) {
            // Said in words, beside the raw answer on the tabs.
            EXPECT_EQ(dialogs.texts(),
                      QStringList{QStringLiteral("A NFC-e 123 (série 1, chave ") + kKey +
                                  QStringLiteral(") está cancelada: a SEFAZ registrou o evento de "
                                                 "cancelamento em 15/01/2026 10:05:30, protocolo "
                                                 "135240000000050 (%1 - %2).")
                                      .arg(c.event)
                                      .arg(c.motive)});
            // The saved file must hold the processed event, the request joined with its answer,
            // and not the bare answer.
            EXPECT_TRUE(
                QString::fromUtf8(ReadBytes(saved)).contains(QStringLiteral("<procEventoNFe")))
                << saved.toStdString();
        } else {
            // A refusal shows the event's status and motive, 573, and not the 128 of its batch.
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("573 - ") + c.motive});
            EXPECT_TRUE(saved.isEmpty());
        }
        // Registered or refused, the answer goes to MemoResp and the whole SOAP envelope to
        // memoRespWS.
        EXPECT_TRUE(answers->MemoResp->toPlainText().contains(QStringLiteral("<retEnvEvento")));
        EXPECT_TRUE(answers->memoRespWS->toPlainText().contains(QStringLiteral("Envelope")));
    }
    // The last request carries the bare key, although it was typed with a blank and a dot.
    EXPECT_TRUE(Body(authority.Requests().back())
                    .contains(QStringLiteral("<chNFe>") + kKey + QStringLiteral("</chNFe>")));
}

// An NFC-e an earlier version issued has no row of its own: its sale keeps
// the authorisation's protocol alone. Its cancellation by the event says so
// in the sale, on each of its rows, so that the sale may be cancelled or
// take an NF-e; a refused event, and another sale, change nothing.
TEST_F(Maintenance_, AnEarlierNfceCancelledByItsEventIsCancelledInItsSale) {
    qv::Connection& c = db->ZConnection1;
    for (const char* t : {"venda", "nfe_emissao"})
        c.run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // V1 has two payment rows under the same protocol, so an update that stopped at one row would
    // show. V2 differs in the protocol's last digit and must stay as it is. SetUp left nf empty,
    // so the sale is the only place that knows the protocol.
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                         "protocolo_nfce) VALUES ('V1', 'CC', 20, 50, 'S', '2026-01-15', ?), "
                         "('V1', 'AV', 20, 30, 'S', '2026-01-15', ?), ('V2', 'AV', 20, 30, 'S', "
                         "'2026-01-15', '135240000000002')"),
          {kProtocol, kProtocol});
    // Ordering by sale and then by form of payment gives a stable list: V1's AV row, V1's CC row,
    // then V2.
    const auto protocols = [&] {
        QStringList out;
        QSqlQuery q = c.run(QStringLiteral("SELECT CONCAT(vendaI, ':', protocolo_nfce) FROM venda "
                                           "ORDER BY vendaI, formapagto"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // The refusal must come first. The rows are inserted once, and the registration replaces V1's
    // protocol, after which an unchanged sale could no longer be checked.
    for (const int event : {573, 135}) {
        SCOPED_TRACE(event);
        dialogs.clear();
        authority.Answer(
            QStringLiteral("/evento"),
            Answer(EventAnswer(128, event, QStringLiteral("Evento"), QStringLiteral("110111"))));
        answerCancellation(kKey);
        // The refusal, or the words that the note is cancelled.
        dialogs.answer(qv::DialogResult::Ok);
        commands->btnCancelarChaveClick();
        // The word CANCELADA takes the place of the protocol itself, in both rows of V1.
        const QString v1 =
            event == 573 ? QStringLiteral("V1:") + kProtocol : QStringLiteral("V1:CANCELADA");
        EXPECT_EQ(protocols(), (QStringList{v1, v1, QStringLiteral("V2:135240000000002")}));
    }
}

// A cancellation and a correction letter are dated with the true instant on
// the shop's clock, whatever the settings' mode and this machine's zone: at
// 22:00 of 30/11 in São Paulo (01:00 of 01/12 on a machine kept on UTC) the
// authority, whose clock reads the same instant, registers both, and their
// files go to the shop's month. An event dated before its note is refused.
TEST_F(Maintenance_, EventsAreDatedOnTheShopsClockInEveryMode) {
    const QDateTime shop(QDate(2026, 11, 30), QTime(22, 0), QTimeZone(-3 * 3600));
    // The clock is fixed to the same instant expressed in this machine's zone, so the test holds
    // wherever it runs.
    qv::Clock::setFixed(shop.toLocalTime());
    // With a folder for each month, the saved path reveals which date was used: 202611 by the
    // shop's clock, 202612 by UTC.
    Settings().Arquivos().SetSepararPorMes(true);
    // Reads the moment from the latest request. The tag is 10 characters long, and a date with its
    // offset, such as 2026-11-30T22:00:00-03:00, is 25. QDateTime compares instants, so this check
    // alone would accept the same moment in another offset.
    const auto sentMoment = [&] {
        const QString sent = Body(authority.Requests().back());
        const qsizetype at = sent.indexOf(QStringLiteral("<dhEvento>"));
        return QDateTime::fromString(sent.mid(at + 10, 25), Qt::ISODate);
    };
    // Only the manual mode carries an offset; the empty strings of the other two are not applied.
    const struct {
        TTimeZoneModoDeteccao mode;
        const char* offset;
    } modes[] = {{tzSistema, ""}, {tzPCN, ""}, {tzManual, "-03:00"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(int(m.mode));
        TTimeZoneConf conf;
        conf.SetModoDeteccao(m.mode);
        if (m.mode == tzManual)
            conf.SetTimeZoneStr(QLatin1String(m.offset));
        // The mode is set both in the component's settings and in the global configuration, so
        // neither is left with the mode of the previous pass.
        Settings().WebServices().TimeZoneConf.Assign(conf);
        GetTimeZoneConf().Assign(conf);
        db->ZConnection1.run(QStringLiteral("DELETE FROM nf"));
        registerNote(QStringLiteral("123"), kKey);
        dialogs.clear();
        authority.Answer(QStringLiteral("/evento"),
                         Answer(EventAnswer(128, 135, QStringLiteral("Evento registrado"),
                                            QStringLiteral("110111"))));
        answerCancellation(kKey);
        dialogs.answer(qv::DialogResult::Ok);
        commands->btnCancelarChaveClick();
        // One message and no more: the one that says the note is cancelled. The assertion guards
        // front() below.
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().front().contains(QStringLiteral(" está cancelada: ")))
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(cancelled(kKey), QStringLiteral("S"));
        EXPECT_EQ(sentMoment(), shop);
        const QString saved = component->EventoNFe.Evento.ItemAt(0).RetInfEvento.NomeArquivo;
        EXPECT_TRUE(saved.contains(QStringLiteral("/202611/"))) << saved.toStdString();

        // The same instant is now checked for a correction letter. Its fourth box takes the
        // event's sequence number where the cancellation's takes the protocol.
        dialogs.clear();
        authority.Answer(QStringLiteral("/evento"),
                         Answer(EventAnswer(128, 135, QStringLiteral("Evento registrado"),
                                            QStringLiteral("110110"))));
        for (const QString& text : {kKey, QStringLiteral("1"), kKey.mid(6, 14), QStringLiteral("1"),
                                    QStringLiteral("Troca do endereco de entrega")})
            dialogs.answerInput(text);
        commands->Button1Click();
        // sentMoment reads the last request, which is now the letter's and no longer the
        // cancellation's.
        EXPECT_EQ(sentMoment(), shop);
        EXPECT_TRUE(
            answers->MemoResp->toPlainText().contains(QStringLiteral("<cStat>135</cStat>")));
    }
    // The global configuration outlives the fixture, so the manual mode of the last pass is put
    // back to the default.
    GetTimeZoneConf().Assign(TTimeZoneConf());

    // The authority knows the note as emitted an hour later.
    db->ZConnection1.run(QStringLiteral("DELETE FROM nf"));
    registerNote(QStringLiteral("123"), kKey);
    // The note is known as emitted at 23:00 and the event is dated 22:00. No new answer is
    // scripted for this: the 577 comes from the fake authority's own date check, which overrides
    // the answer set before.
    authority.KnowNote(kKey, shop.addSecs(3600));
    dialogs.clear();
    answerCancellation(kKey);
    dialogs.answer(qv::DialogResult::Ok);
    commands->btnCancelarChaveClick();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("577 - Rejeição: A data do evento não pode ser menor que "
                                         "a data de emissão da NF-e")});
    EXPECT_EQ(cancelled(kKey), QStringLiteral("N"));
}

// The authority's own clock: an event dated ahead of it is refused (578),
// one dated at its instant in another offset is not.
TEST(AuthorityClock, AnEventAheadOfTheAuthoritysClockIsRefused) {
    // 22:00 at -03:00 is 01:00 UTC of 1 December, the instant both dates below are measured
    // against.
    const QDateTime now(QDate(2026, 11, 30), QTime(22, 0), QTimeZone(-3 * 3600));
    // Only dhEvento varies between the two events, so a different outcome can only come from the
    // date.
    const auto event = [](const char* dated) {
        return (QStringLiteral("<envEvento><evento><infEvento><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                               "<chNFe>") +
                kKey + QStringLiteral("</chNFe><dhEvento>") + QLatin1String(dated) +
                QStringLiteral("</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                               "</infEvento></evento></envEvento>"))
            .toUtf8();
    };
    // 01:00 at -03:00 is 04:00 UTC, three hours ahead of the authority's clock.
    const auto refused =
        qv::test::AuthorityChecks::CheckEventDates(event("2026-12-01T01:00:00-03:00"), now, {});
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.front().CStat, 578);
    EXPECT_EQ(refused.front().Key, kKey);
    // The same digits at +00:00 are exactly the authority's instant. A comparison of wall clocks
    // would refuse them, and so would one that refused an equal time.
    EXPECT_TRUE(
        qv::test::AuthorityChecks::CheckEventDates(event("2026-12-01T01:00:00+00:00"), now, {})
            .isEmpty());
}

// Three attempts that must stop before the network: a batch that is no number, a dismissed box,
// and a voiding whose year is no number.
TEST_F(Maintenance_, ABadNumberOrACancelledBoxSendsNothing) {
    registerNote(QStringLiteral("123"), kKey);
    answerCancellation(kKey, QStringLiteral("um"));
    // EXPECT_THROW checks only the type, so the inner catch checks the message and throws the
    // error on for the outer check.
    EXPECT_THROW(
        {
            try {
                commands->btnCancelarChaveClick();
            } catch (const qv::ConversionError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("'um' is not a valid integer value"));
                throw;
            }
        },
        qv::ConversionError);

    // Texts the failed attempt did not use would otherwise answer the next one's boxes.
    dialogs.clear();
    dialogs.answerInput(kKey);
    // No value stands for a dismissed box. The command then returns quietly, where a bad number
    // throws.
    dialogs.answerInput(std::nullopt);
    commands->btnCancelarChaveClick();

    dialogs.clear();
    // The voiding asks for year, model, series, first number, last number and reason; here the
    // year is the one that cannot be converted.
    for (const char* text : {"vinte", "55", "1", "10", "15", "Numeracao pulada por erro"})
        dialogs.answerInput(QString::fromLatin1(text));
    EXPECT_THROW(commands->btnInutilizarClick(), qv::ConversionError);

    // Checked once for all three attempts: no request left, the note keeps its flag, and no answer
    // lines were written.
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(cancelled(kKey), QStringLiteral("N"));
    EXPECT_TRUE(answers->MemoDados->toPlainText().isEmpty());
}

TEST_F(Maintenance_, TheCorrectionLetterSendsItsSequenceAndLeavesTheFullReturn) {
    authority.Answer(QStringLiteral("/evento"),
                     Answer(EventAnswer(128, 135, QStringLiteral("Evento registrado"),
                                        QStringLiteral("110110"))));
    // The text and the chosen tab are markers: the letter must leave both as they were, unlike a
    // cancellation, which fills memoRespWS.
    answers->memoRespWS->setPlainText(QStringLiteral("antes"));
    answers->setCurrentIndex(2);
    for (const QString& text : {kKey, QStringLiteral("1"), kKey.mid(6, 14), QStringLiteral("2"),
                                QStringLiteral("Troca do endereco de entrega do destinatario")})
        dialogs.answerInput(text);
    commands->Button1Click();
    ASSERT_EQ(authority.Requests().size(), 1u);
    const QString sent = Body(authority.Requests().front());
    // The 2 comes from the fourth box. EventAnswer always says 1, so the number is looked for in
    // the request and not in the answer.
    EXPECT_TRUE(sent.contains(QStringLiteral("<nSeqEvento>2</nSeqEvento>")));
    EXPECT_TRUE(sent.contains(QStringLiteral("<tpEvento>110110</tpEvento>")));
    EXPECT_EQ(answers->memoRespWS->toPlainText(), QStringLiteral("antes"));
    EXPECT_EQ(answers->currentIndex(), 2);
    // The memo starts at the answer's own element, with no SOAP envelope around it.
    EXPECT_TRUE(answers->MemoResp->toPlainText().startsWith(QStringLiteral("<retEnvEvento")));
}

TEST_F(Maintenance_, AVoidingShowsItsAnswerLines) {
    authority.Answer(
        QStringLiteral("/inutilizacao"),
        ScriptedAnswer{200, qv::test::CannedAnswer(QStringLiteral("retInutNFe-102.xml")).toUtf8()});
    for (const char* text : {"19", "55", "1", "10", "15", "Numeracao pulada por erro"})
        dialogs.answerInput(QString::fromLatin1(text));
    commands->btnInutilizarClick();
    const QString lines = answers->MemoDados->toPlainText();
    // Year and range must come back as 19, 10 and 15, the values typed into the first, fourth and
    // fifth boxes.
    for (const char* line : {"Inutilização", "cStat: 102", "Ano: 19", "NumeroInicial: 10",
                             "NumeroFinal: 15", "Protocolo: "})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(answers->currentWidget(), answers->tsXmlResposta);
    // The caption ends in a blank, and the comparison is exact.
    EXPECT_EQ(dialogs.asked().front().caption, QStringLiteral("WebServices Inutilização "));
}

TEST_F(Maintenance_, TheServiceStatusShowsItsAnswerAsAnXmlPage) {
    authority.Answer(QStringLiteral("/status"),
                     Answer(StatusAnswer(107, QStringLiteral("Servico em Operacao"))));
    commands->btnStatusServClick();
    const QString lines = answers->MemoDados->toPlainText();
    // The line breaks are part of the check: the title stands on its own line and tpAmb follows it
    // directly.
    EXPECT_TRUE(lines.contains(QStringLiteral("\nStatus Serviço\ntpAmb: 2\n")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("cStat: 107\nxMotivo: Servico em Operacao\ncUF: 35")));
    EXPECT_EQ(answers->currentWidget(), answers->tsXmlResposta);
    // The page's plain text begins with the XML declaration, so the markup is displayed as text
    // and not taken by the browser as tags of its own.
    const QString text = answers->WBResposta->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(text.contains(QStringLiteral("<retConsStatServ")));
    // Shown, not left in the data folder among the suppliers' notes.
    EXPECT_TRUE(QDir(qv::DataFolder()).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
}

TEST_F(Maintenance_, TheRefreshQueriesTheKeyTheNoteWasSentWith) {
    registerNote(QStringLiteral("123"), kKey);
    // cNF is one of the fields an access key is made of, so the rebuilt note has another key than
    // the registered one. A refresh that asked with the rebuilt note's key would fail the check on
    // the request.
    commands->RebuildNote = [this] {
        component->NotasFiscais.Clear();
        NotaFiscal& note = AddKeyNFCe(*component);
        note.Document.ide.cNF = 87654321; // a rebuild draws another code
    };
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"") + kNs +
                            QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>217"
                                           "</cStat><xMotivo>Rejeicao: NF-e nao consta na base"
                                           "</xMotivo><cUF>35</cUF><dhRecbto>2026-01-15T10:00:00"
                                           "-03:00</dhRecbto><chNFe>") +
                            kKey + QStringLiteral("</chNFe></retConsSitNFe>")));
    dialogs.answer(qv::DialogResult::Ok);
    commands->btatualizarnfeClick();
    ASSERT_EQ(authority.Requests().size(), 1u);
    EXPECT_TRUE(Body(authority.Requests().front())
                    .contains(QStringLiteral("<chNFe>") + kKey + QStringLiteral("</chNFe>")));
    // Not authorised: no answer's data; the clerk reads in words what the
    // authority holds.
    EXPECT_TRUE(answers->MemoDados->toPlainText().isEmpty());
    // Status 217 is told in words, with the note's number, series and key, and not as the status
    // and motive a refused event shows.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("A NFC-e 123 (série 1, chave %1) não consta na base da "
                                         "SEFAZ: nada mudou aqui.")
                              .arg(kKey)});
}

TEST_F(Maintenance_, WithoutARegisteredNoteTheRefreshTakesTheSavedNotesKey) {
    // The NFC-e window keeps no register row: the note saved when it was
    // sent gives the key.
    Settings().Arquivos().PathNFe = dir.filePath(QStringLiteral("XML"));
    NotaFiscal& sent = AddKeyNFCe(*component);
    sent.GenerateXml();
    // The key is taken from the note before the list is cleared, since the reference to the note
    // does not outlive that.
    const QString sentKey = sent.KeyDigits();
    // The file lies two folders below PathNFe, by month and by model, and is named by its key, so
    // the refresh has to find it there.
    ASSERT_TRUE(sent.SaveXml(dir.filePath(QStringLiteral("XML/202401/NFCe/")) + sentKey +
                             QStringLiteral("-nfe.xml")));
    // With the list emptied and the rebuild drawing another code, only the saved file can still
    // give the key that was sent.
    component->NotasFiscais.Clear();
    // A second set of commands without a connection, used in place of the fixture's, which could
    // read the register.
    MaintenanceCommands nfce(*component, *answers, nullptr, nullptr, false);
    nfce.RebuildNote = [this] {
        component->NotasFiscais.Clear();
        AddKeyNFCe(*component).Document.ide.cNF = 87654321;
    };
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"") + kNs +
                            QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>217"
                                           "</cStat><xMotivo>Rejeicao: NF-e nao consta na base"
                                           "</xMotivo><cUF>35</cUF><chNFe>") +
                            sentKey + QStringLiteral("</chNFe></retConsSitNFe>")));
    nfce.btatualizarnfeClick();
    ASSERT_EQ(authority.Requests().size(), 1u);
    EXPECT_TRUE(Body(authority.Requests().front())
                    .contains(QStringLiteral("<chNFe>") + sentKey + QStringLiteral("</chNFe>")));
}

TEST_F(Maintenance_, TheStatusWindowFollowsTheComponent) {
    commands->QvNFe1StatusChange(stRecepcao);
    // The window is created by the first status that has a text; the assertion guards the uses
    // below.
    ASSERT_NE(TfrmStatus::instance(), nullptr);
    EXPECT_TRUE(TfrmStatus::instance()->isVisible());
    EXPECT_EQ(TfrmStatus::instance()->lblStatus->text(),
              QStringLiteral("Enviando dados da NFe..."));
    commands->QvNFe1StatusChange(stIdle);
    EXPECT_FALSE(TfrmStatus::instance()->isVisible());
    commands->QvNFe1StatusChange(stAdmCSC); // no text: left hidden
    EXPECT_FALSE(TfrmStatus::instance()->isVisible());
    commands->QvNFe1StatusChange(stEnvEvento);
    EXPECT_TRUE(TfrmStatus::instance()->isVisible());
    EXPECT_EQ(TfrmStatus::instance()->lblStatus->text(), QStringLiteral("Enviando Evento..."));
    // The window is reached through a static instance, so it is hidden again before the next test.
    commands->QvNFe1StatusChange(stIdle);

    commands->QvNFe1GerarLog(QStringLiteral("linha do componente"));
    EXPECT_EQ(answers->memoLog->toPlainText(), QStringLiteral("linha do componente"));
}

TEST_F(Maintenance_, TheCertificateListHoldsTheConfiguredFilesCertificate) {
    QLineEdit serial;
    commands->NumSerie = &serial;
    // Starts at a count no grid can have, so a dialog that never ran is told apart from an empty
    // list.
    int rows = -1;
    QString cnpj, origin;
    // Stands in for running the dialog: it copies what the grid shows while the window exists,
    // then accepts. The cast is unchecked and relies on this command opening no other kind of
    // dialog. The callback and NumSerie refer to locals, so the commands must not be used after
    // this test's body.
    commands->RunDialog = [&](QDialog& dialog) {
        auto& choice = static_cast<TfrmSelecionarCertificado&>(dialog);
        rows = choice.StringGrid1->rowCount();
        cnpj = choice.StringGrid1->item(0, 2)->text();
        origin = choice.lblOrigem->text();
        return int(QDialog::Accepted);
    };
    commands->sbtnNumSerieClick();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cnpj, QStringLiteral("11222333000181"));
    EXPECT_TRUE(origin.contains(qv::test::TestPki::Get().PfxA));
    // Checked before the comparison, because two empty serials would be equal too.
    EXPECT_FALSE(serial.text().isEmpty());
    EXPECT_EQ(serial.text(), component->SSL().CertificateData().SerialNumber);
}

TEST_F(Maintenance_, TheFreightChoiceFillsOrEmptiesTheCarrier) {
    // Only freight on the issuer's account empties the carrier; the other three choices fill in
    // the default one, with a quantity of 1.
    const CarrierFields issuer =
        MaintenanceCommands::cbfretecontaExit(QStringLiteral("0 - Emitente"));
    EXPECT_TRUE(issuer.razao.isEmpty() && issuer.cnpjCpf.isEmpty() && issuer.quantidade.isEmpty());
    for (const char* choice : {"1 - Destinatário", "2 - Terceiros", "9 - Sem frete"}) {
        const CarrierFields other =
            MaintenanceCommands::cbfretecontaExit(QString::fromUtf8(choice));
        EXPECT_EQ(other.razao, QString(kDefaultCarrier.razao)) << choice;
        EXPECT_EQ(other.uf, QString(kDefaultCarrier.uf));
        EXPECT_EQ(other.quantidade, QStringLiteral("1"));
    }
}

TEST_F(Maintenance_, TheRegisterOpensOnTheExitNotes) {
    QVariantMap received;
    qv::WindowRegistry::registerCommand(
        QStringLiteral("TFrmNotasFiscais"),
        [&](QWidget*, const QVariantMap& arguments) { received = arguments; });
    commands->Button2Click();
    // Removed for two reasons: the callback refers to a local, and the second click must find no
    // window under that name and say so.
    qv::WindowRegistry::unregister(QStringLiteral("TFrmNotasFiscais"));
    EXPECT_EQ(received.value(QStringLiteral("saidas")), QVariant(true));
    dialogs.answer(qv::DialogResult::Ok);
    commands->Button2Click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Janela ainda não disponível")});
}

// Records the numbers of the notes the component holds at the time of printing and ignores the
// note passed in, so it shows what a reprint would really put on paper. PDF output is not
// recorded.
class CountingPrinter : public DanfePrinter {
public:
    TqvTipoImpressao TipoDANFE() const override { return TqvTipoImpressao::tiRetrato; }
    void ImprimirDANFE(TNFe*) override {
        for (int i = 0; i < QvNFe()->NotasFiscais.Count(); ++i)
            printed << QvNFe()->NotasFiscais.NoteAt(i).Document.ide.nNF;
    }
    void ImprimirDANFEPDF(TNFe*) override {}
    QList<int> printed;
};

TEST_F(Maintenance_, AReprintLoadsTheChosenFileInPlaceOfTheNotesHeld) {
    CountingPrinter printer;
    component->SetDANFE(&printer);
    NotaFiscal& saved = AddKeyNFCe(*component);
    const QString file = dir.filePath(QStringLiteral("nota-nfe.xml"));
    saved.GenerateXml();
    ASSERT_TRUE(saved.SaveXml(file));
    // A second note is held, so that replacing the list (one note left) differs from adding the
    // file to it (three).
    AddNFe(*component);

    FileRequest asked;
    // An empty name means the choice was dismissed: nothing is printed and both notes stay.
    commands->ChooseFile = [&](const FileRequest& request) {
        asked = request;
        return QString();
    };
    commands->btnImprimirClick();
    EXPECT_TRUE(printer.printed.isEmpty());
    EXPECT_EQ(asked.title, QStringLiteral("Selecione a NFe"));
    EXPECT_EQ(component->NotasFiscais.Count(), 2);

    commands->ChooseFile = [&](const FileRequest&) { return file; };
    commands->btnImprimirClick();
    // One note is left, the file's own, and it is printed once.
    EXPECT_EQ(component->NotasFiscais.Count(), 1);
    EXPECT_EQ(printer.printed, QList<int>{123});
    // The printer is a local, so the component must let go of it before it is destroyed.
    component->SetDANFE(nullptr);
}

} // namespace
