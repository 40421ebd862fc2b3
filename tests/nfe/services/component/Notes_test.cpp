// The notes of the component: signed with the taxpayer's certificate,
// validated against the official schema, saved, and loaded back from texts
// and files.
#include "nfe/model/SignatureRoutines.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/XmlFileText.h"
#include "platform/locale/Clock.h"
#include "tests/nfe/services/component/ComponentSamples.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::nfe;
using samples::ReadBytes;
using samples::WriteBytes;

namespace {

// Fixture with an NF-e component and a clock standing at 2 July 2024, 10:00, so results that
// depend on the current time repeat from run to run. The clock and the data folder live outside
// the component, and TearDown restores both.
class Notes : public ::testing::Test {
protected:
    void SetUp() override {
        component = samples::MakeComponent(dir.path());
        qv::Clock::setFixed(QDateTime(QDate(2024, 7, 2), QTime(10, 0)));
    }
    void TearDown() override {
        qv::SetDataFolder(QString());
        qv::Clock::reset();
    }
    // Looks the collection up through the component at each call, so it stays right when a test
    // replaces the component.
    TNotasFiscais& notes() { return component->NotasFiscais; }
    // The text of a note written by a writer of its own, signed or not.
    QString Written(void (*fill)(TNFe&), bool processed = false) {
        // Uses a writer directly, without the component, so the loading tests get texts that owe
        // nothing to the component's own generation.
        TNFe nfe;
        fill(nfe);
        // With a protocol filled in, the writer wraps the note, and its text ends in </nfeProc>
        // instead of </NFe>.
        if (processed)
            samples::FillProtocol(nfe);
        TNFeW writer(nfe);
        writer.WriteXml();
        return writer.Gerador.ArquivoFormatoXML;
    }

    QTemporaryDir dir;
    std::unique_ptr<TQvNFe> component;
};

} // namespace

TEST_F(Notes, ANewNoteTakesTheSettingsDefaults) {
    // Nothing is filled in here, so what is compared below was set by AppendNote itself, partly
    // from the settings (model, environment) and partly as fixed defaults such as country 1058.
    const TNFe& n = notes().AppendNote().Document;
    EXPECT_EQ(n.ide.mod, 55);
    EXPECT_EQ(n.infNFe.versao, 4.0);
    EXPECT_EQ(n.ide.tpNF, TqvTpNF::tnSaida);
    EXPECT_EQ(n.ide.verProc, QStringLiteral("QvNFe"));
    EXPECT_EQ(n.ide.tpAmb, TqvTipoAmbiente::taHomologacao);
    EXPECT_EQ(n.emit.enderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(n.emit.enderEmit.cPais, 1058);
    EXPECT_EQ(n.emit.enderEmit.nro, QStringLiteral("SEM NUMERO"));
    EXPECT_EQ(n.dest.enderDest.cPais, 1058);
}

TEST_F(Notes, SignedValidatedAndSavedNotesVerify) {
    NotaFiscal& nfe = samples::AddNFe(*component);
    NotaFiscal& nfce = samples::AddNFCe(*component);
    notes().SignAllNotes();
    notes().ValidateAllNotes();

    for (NotaFiscal* note : {&nfe, &nfce}) {
        // The test never calls SaveXml; the files must be there as a result of signing and
        // validating.
        const QString file = note->FullFileName();
        EXPECT_EQ(file, note->DocumentFolder() + note->KeyDigits() + QStringLiteral("-nfe.xml"));
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const QByteArray saved = ReadBytes(file);
        EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe "));
        EXPECT_EQ(saved.count("<?xml"), 1);
        // File and signed text must agree byte for byte, since reformatting the XML after signing
        // would break the signature.
        EXPECT_EQ(saved, note->SignedXml().toUtf8());
        // The checker answers with a text of problems, so an empty answer means that the signature
        // verifies.
        EXPECT_EQ(samples::XmlSecVerifyFile(file, QStringLiteral("infNFe")), QString());
        EXPECT_FALSE(note->Document.Signature.DigestValue.isEmpty());
        // The signature refers to the signed element by "#" and its Id, so the Id must not change
        // after signing.
        EXPECT_EQ(note->Document.Signature.URI, QStringLiteral("#") + note->Document.infNFe.Id);
    }
    // The NFC-e carries its QR code, hashed with the shop's CSC, and its consult address.
    const QString qr = nfce.Document.infNFeSupl.qrCode;
    EXPECT_TRUE(qr.startsWith(QStringLiteral("https://qr.test/qrcode?p=") + nfce.KeyDigits() +
                              QStringLiteral("|2|2|1|")))
        << qr.toStdString();
    EXPECT_EQ(nfce.Document.infNFeSupl.urlChave, QStringLiteral("https://qr.test/consulta"));
    // The address may stand in a CDATA section or be escaped; both give a reader the same value,
    // so either is accepted.
    EXPECT_TRUE(nfce.SignedXml().contains(QStringLiteral("<qrCode><![CDATA[") + qr) ||
                nfce.SignedXml().contains(QStringLiteral("<qrCode>") + qr.toHtmlEscaped()));
    EXPECT_TRUE(
        nfce.SignedXml().contains(QStringLiteral("<urlChave>https://qr.test/consulta</urlChave>")));
    EXPECT_FALSE(nfe.SignedXml().contains(QStringLiteral("infNFeSupl")));
}

TEST_F(Notes, ACertificateOfAnotherFirmIsRefused) {
    // A second component in the same folder, set up with another firm's certificate. It takes the
    // place of the one from SetUp, which is destroyed by the assignment.
    component =
        samples::MakeComponent(dir.path(), TqvModeloDF::moNFe, qv::test::TestPki::Get().PfxC);
    samples::AddNFe(*component);
    EXPECT_EQ(samples::FailureMessage([&] { notes().SignAllNotes(); }),
              QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
    // The refusal must leave no signed text behind, or a later step could take the note for
    // signed.
    EXPECT_TRUE(notes().NoteAt(0).SignedXml().isEmpty());
}

TEST_F(Notes, AnInvalidNoteFailsValidationAndKeepsItsTexts) {
    NotaFiscal& note = samples::AddNFe(*component);
    // Seven digits where an NCM has eight, so the schema refuses the note. Signing does not look
    // at this: Sign below succeeds and Validate reports it.
    note.Document.det[0].prod.NCM = QStringLiteral("9003110");
    note.Sign();
    const QString signedText = note.SignedXml();
    const QString first = samples::FailureMessage([&] { note.Validate(); });
    EXPECT_TRUE(first.startsWith(QStringLiteral("Falha na validação dos dados da nota: 4321\r\n")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("NCM"))) << first.toStdString();
    EXPECT_EQ(first, note.FullValidationError());
    // A failed validation must not touch the signed text.
    EXPECT_EQ(note.SignedXml(), signedText);

    component->Configuracoes().Geral().ExibirErroSchema = false;
    // With the setting off, the exception carries the short message, while the full one stays
    // available on the note.
    EXPECT_EQ(samples::FailureMessage([&] { note.Validate(); }), note.ValidationError());
    EXPECT_TRUE(note.FullValidationError().startsWith(note.ValidationError()));
    // The 2 stands for the line break between the parts, so the full message has to hold real
    // detail and not just a longer ending.
    EXPECT_GT(note.FullValidationError().size(), note.ValidationError().size() + 2);

    // Replaces the note's text with XML that holds no NFe element, so the validation has nothing
    // to check and must say so.
    note.SetCurrentXml(QStringLiteral("<outro/>"));
    component->Configuracoes().Geral().ExibirErroSchema = true;
    EXPECT_TRUE(samples::FailureMessage([&] {
                    note.Validate();
                }).endsWith(QStringLiteral("NFe não encontrada no XML")));
}

TEST_F(Notes, TextsLoadOneNotePerDocument) {
    samples::UseStateTimeZones();
    // The declarations are taken off so that the texts can be joined freely; the first case puts a
    // single one in front.
    const QString nfe = WithoutDeclaration(Written(samples::FillNFe));
    const QString nfce = WithoutDeclaration(Written(samples::FillNFCe));
    const QString proc = WithoutDeclaration(Written(samples::FillNFe, true));
    struct Case {
        const char* name;
        QString text;
        QStringList ends; // how each note's text ends
    };
    const Case cases[] = {
        {"two bare notes",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + nfe +
             QStringLiteral("\r\n") + nfce,
         {QStringLiteral("</NFe>"), QStringLiteral("</NFe>")}},
        {"one processed note", proc, {QStringLiteral("</nfeProc>")}},
        {"a bare note, then a processed one",
         nfce + QStringLiteral("\n") + proc,
         {QStringLiteral("</NFe>"), QStringLiteral("</nfeProc>")}},
    };
    for (const Case& c : cases) {
        notes().Clear();
        // Each round starts from a cleared collection, because loading adds to what is already
        // there.
        EXPECT_EQ(notes().LoadNotesFromText(c.text), !c.ends.isEmpty()) << c.name;
        ASSERT_EQ(notes().Count(), c.ends.size()) << c.name;
        for (int i = 0; i < notes().Count(); ++i) {
            EXPECT_TRUE(notes().NoteAt(i).CurrentXml().endsWith(c.ends[i])) << c.name;
            EXPECT_EQ(notes().NoteAt(i).KeyDigits().size(), 44) << c.name;
        }
    }
    // The collection still holds the last case here: the bare NFC-e first, then the processed
    // note, whose protocol gives status 100 (authorised).
    EXPECT_EQ(notes().NoteAt(0).Document.ide.mod, 65);
    EXPECT_EQ(notes().NoteAt(1).StatusCode(), 100);
    EXPECT_TRUE(notes().NoteAt(1).IsConfirmed());
    // A text with no note answers whether the collection holds one.
    EXPECT_TRUE(notes().LoadNotesFromText(QStringLiteral("<outro/>")));
    EXPECT_EQ(notes().Count(), 2);
    // A note the reader gives up on is not kept half filled.
    EXPECT_THROW(notes().LoadNotesFromText(
                     QString(nfce).replace(QStringLiteral(" Id=\""), QStringLiteral(" Ix=\""))),
                 EQvDFeException);
    EXPECT_EQ(notes().Count(), 2);
    notes().Clear();
    EXPECT_FALSE(notes().LoadNotesFromText(QStringLiteral("<outro/>")));
}

TEST_F(Notes, FieldEntitiesAreDecodedOnce) {
    NotaFiscal& note = samples::AddNFe(*component);
    component->Configuracoes().Geral().RetirarAcentos = false;
    // The name contains the characters "&lt;" literally. Decoding once gives them back; decoding
    // twice would turn the name into "LENTE 1<2".
    note.Document.det[0].prod.xProd = QStringLiteral("LENTE 1&lt;2 & AÇÃO");
    const QString xml = note.GenerateXml();
    notes().Clear();
    notes().LoadNotesFromText(xml);
    EXPECT_EQ(notes().NoteAt(0).Document.det[0].prod.xProd, QStringLiteral("LENTE 1&lt;2 & AÇÃO"));
}

TEST_F(Notes, AnIso88591FileIsReadAndSavedWithOneUtf8Declaration) {
    samples::UseStateTimeZones();
    component->Configuracoes().Geral().RetirarAcentos = false;
    NotaFiscal& written = samples::AddNFe(*component);
    written.Document.emit.xNome = QStringLiteral("ÓTICA QUORVIN");
    const QString text = WithoutDeclaration(written.GenerateXml());
    const QString file = dir.filePath(QStringLiteral("latin1.xml"));
    // Here the Ó is one byte, as the declaration says. Reading the file as UTF-8 regardless of the
    // declaration would spoil the name.
    QByteArray bytes =
        QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") + text.toLatin1();
    WriteBytes(file, bytes);

    notes().Clear();
    ASSERT_TRUE(notes().LoadNotesFromFile(file));
    NotaFiscal& note = notes().NoteAt(0);
    EXPECT_EQ(note.FileName(), file);
    EXPECT_EQ(note.Document.emit.xNome, QStringLiteral("ÓTICA QUORVIN"));
    ASSERT_TRUE(note.SaveXml(file));
    const QByteArray saved = ReadBytes(file);
    EXPECT_EQ(saved.count("<?xml"), 1);
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // After saving, the same Ó takes the two bytes C3 93, so the content was converted along with
    // the declaration.
    EXPECT_TRUE(saved.contains("\xC3\x93TICA QUORVIN"));
}

TEST_F(Notes, ASaveFailingMidwayKeepsTheOldFile) {
    NotaFiscal& note = samples::AddNFe(*component);
    note.GenerateXml();
    const QString file = note.FullFileName();
    // Puts an older file where the note will be saved, so its survival can be checked.
    WriteBytes(file, "<versao-anterior/>");
    QString failure;
    {
        // Files may not grow past 512 bytes while this object lives, which is less than the note
        // needs, so the write breaks off partway. The block ends before the checks so that the
        // second save runs without the limit.
        const qv::test::FileSizeLimit limit(512);
        failure = samples::FailureMessage([&] { note.SaveXml(); });
    }
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Erro ao salvar.\r\n"))) << failure.toStdString();
    EXPECT_EQ(ReadBytes(file), QByteArray("<versao-anterior/>"));
    EXPECT_TRUE(note.SaveXml());
    EXPECT_EQ(ReadBytes(file), note.CurrentXml().toUtf8());
}

TEST_F(Notes, FileNamesFollowTheKey) {
    NotaFiscal& note = samples::AddNFe(*component);
    // The file name is built from the key, and the note has none until its XML is generated.
    EXPECT_EQ(samples::FailureMessage([&] { note.DefaultFileName(); }),
              QStringLiteral("ID Inválido. Impossível Salvar XML"));
    note.GenerateXml();
    const QString name = note.KeyDigits() + QStringLiteral("-nfe.xml");
    EXPECT_EQ(note.FullFileName(), note.DocumentFolder() + name);
    EXPECT_EQ(note.DocumentFolder(), component->Configuracoes().Arquivos().PathSalvar());
    // A name with its own path ignores the folder; with no name, the folder is trimmed and joined
    // to the default name.
    EXPECT_EQ(note.FullFileName(QStringLiteral("/x/y.xml"), QStringLiteral("/z")),
              QStringLiteral("/x/y.xml"));
    EXPECT_EQ(note.FullFileName(QString(), QStringLiteral(" /z ")), QStringLiteral("/z/") + name);

    // A new key keeps the folder of the note's file, under the new name.
    const QString folder = dir.filePath(QStringLiteral("guardadas"));
    ASSERT_TRUE(note.SaveXml(QString(), folder));
    // The number is part of the key, so generating the text again gives a new key, and the
    // remembered file name has to follow it.
    note.Document.ide.nNF = 4322;
    note.GenerateXml();
    EXPECT_EQ(note.FileName(),
              folder + QLatin1Char('/') + note.KeyDigits() + QStringLiteral("-nfe.xml"));
}
