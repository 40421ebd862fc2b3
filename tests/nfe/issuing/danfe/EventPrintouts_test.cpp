/*
 * Prints NF-e events and a number voiding through the preview and as PDF, then checks what was
 * laid out, the file names and what outside tools read back from the files. The tests fill a
 * component with events, a voiding result and sometimes a note; the printer is linked to that
 * component and takes its data from there. Previews land in the recorded reports, whose last entry
 * is inspected. Whether a note is loaded changes the outcome, so several tests print first and
 * load it afterwards. The PDF checks need pdftoppm, zbarimg, pdfinfo and pdftotext on the machine.
 */
#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "tests/nfe/issuing/danfe/DanfeSamples.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// A key of October 2019, model 55, series 1, number 1234.
QString Key() {
    // All arguments are fixed, so every call gives the same key, and the events, the note and the
    // expected texts agree without sharing a variable.
    return BuildAccessKey(35, QStringLiteral("11222333000181"), 1, 55, 12345678, 1, 1234,
                          QDateTime(QDate(2019, 10, 7), QTime(10, 0)));
}

// The codes zbarimg reads in the top right corner of the first page, drawn
// at 600 dpi as a laser printer would: the key's barcode is 35 mm wide.
QStringList FineBarcodesOf(const QString& pdf) {
    // At 600 dpi the crop starts 3500 pixels, about 148 mm, from the left and 21 mm from the top,
    // and its 1460 pixels reach the right edge of an A4 page. 44 digits packed in pairs take 277
    // Code 128 modules, so 35 mm gives about 3 pixels a module here, but just 1 at the 200 dpi of
    // BarcodesOf.
    const QString png = pdf + QStringLiteral("-fine");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-x"),
             QStringLiteral("3500"), QStringLiteral("-y"), QStringLiteral("500"),
             QStringLiteral("-W"), QStringLiteral("1460"), QStringLiteral("-H"),
             QStringLiteral("900"), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, png});
    // With -singlefile pdftoppm adds no page number to the name, so the picture is found under the
    // prefix plus .png.
    return RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Ties a printer to a component of its own. The printer is declared after the component, so it is
// destroyed first.
class Events : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetDataFolder(dir.path());
        printer.SetQvNFe(&component);
        printer.SetPathPDF(dir.path() + QStringLiteral("/pdf/"));
        // The preview is what puts each printout in the recorded reports, where Printed counts and
        // reads it.
        printer.MostraPreview = true;
    }
    void TearDown() override {
        // The link is dropped while both objects still exist.
        printer.SetQvNFe(nullptr);
        SetDataFolder(QString());
    }

    // Adds an event that is already registered, with status 135, protocol and times, so a test
    // fills in just the details of its type. The reference points into the component's list and
    // lets the caller do that in place.
    TInfEventoCollectionItem& AddEvent(TqvTpEvento type, int seq = 1) {
        TInfEventoCollectionItem& e = component.EventoNFe.Evento.Add();
        TInfEvento& i = e.InfEvento;
        i.tpEvento = type;
        i.chNFe = Key();
        i.nSeqEvento = seq;
        i.tpAmb = TqvTipoAmbiente::taHomologacao;
        i.dhEvento = QDateTime(QDate(2019, 10, 8), QTime(9, 30));
        i.VersaoEvento = QStringLiteral("1.00");
        // After the ID prefix come 6 digits of event type, the 44 of the key and 2 of sequence, 52
        // in all. The sequence is padded, so 1 becomes 01. The PDF is named after these digits.
        i.Id = QStringLiteral("ID") + i.EventTypeCode() + Key() +
               QString::number(seq).rightJustified(2, QLatin1Char('0'));
        e.RetInfEvento.cStat = 135;
        e.RetInfEvento.xMotivo = QStringLiteral("Evento registrado e vinculado a NF-e");
        e.RetInfEvento.nProt = QStringLiteral("135190000000123");
        e.RetInfEvento.dhRegEvento = QDateTime(QDate(2019, 10, 8), QTime(9, 31));
        return e;
    }
    // The note of the key, loaded in the component.
    void LoadNote() {
        TNFe& n = component.NotasFiscais.AppendNote().Document;
        FillNFe(n);
        // Number and Id are set after FillNFe, so that the note carries the same key as the
        // events.
        n.ide.nNF = 1234;
        n.infNFe.Id = QStringLiteral("NFe") + Key();
    }
    QStringList Printed() {
        // Tests may print more than once, so the count is taken relative to what was shown before:
        // one report more for each event. The returned texts are those of the last event alone.
        const size_t before = shown.shown().size();
        printer.ImprimirEVENTO();
        EXPECT_EQ(shown.shown().size(), before + size_t(component.EventoNFe.Evento.Count()));
        return shown.last().layout.texts();
    }

    QTemporaryDir dir;
    test::RecordedReports shown;
    TQvNFe component;
    TQvNFeDANFeRL printer;
};

TEST_F(Events, CorrectionLetterPrintsTheKeysPartsAndOneClausePerLine) {
    TInfEventoCollectionItem& e = AddEvent(TqvTpEvento::teCCe);
    e.InfEvento.detEvento.xCorrecao = QStringLiteral("Onde se lê rua A; leia-se rua B");
    e.InfEvento.detEvento.SetxCondUso(QStringLiteral(
        "A Carta de Correção pode ser utilizada desde que o erro não esteja relacionado com: I - "
        "as variáveis que determinam o valor do imposto; II - a correção de dados cadastrais; "
        "III - a data de emissão ou de saída."));
    const QStringList texts = Printed();
    EXPECT_GE(texts.count(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA")), 2); // header and band
    // No note is loaded yet, so model, series, number and month must come out of the key: its 1910
    // prints as 10/19 and its 000001234 as 000.001.234.
    for (const char* t : {"55", "001", "000.001.234", "10/19", "110110", "1", "1.00",
                          "HOMOLOGAÇÃO - SEM VALOR FISCAL", "135190000000123",
                          "135 - Evento registrado e vinculado a NF-e", "08/10/2019 09:30:00",
                          "CONDIÇÕES DE USO", "CORREÇÃO"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(texts.contains(FormatAccessKey(Key())));
    EXPECT_FALSE(texts.contains(QStringLiteral("JUSTIFICATIVA")));
    EXPECT_FALSE(texts.contains(QStringLiteral("EMITENTE")));

    QStringList clauses;
    // An entry is a line as drawn, so a long clause may fill several of them.
    for (const auto& entry : shown.last().layout.pages().front().entries)
        if (entry.element == QLatin1String("rlmCondUso"))
            clauses << entry.text.trimmed();
    EXPECT_TRUE(clauses.front().endsWith(QLatin1String("relacionado com:")))
        << clauses.join('\n').toStdString();
    // The anchor ties each match to the start of a line. It also keeps "I - as" from matching
    // inside a line that begins with II.
    for (const char* start : {"I - as", "II - a correção", "III - a data"})
        EXPECT_EQ(clauses.filter(QRegularExpression(QStringLiteral("^") + QString::fromUtf8(start)))
                      .size(),
                  1)
            << start << "\n"
            << clauses.join('\n').toStdString();
    // The semicolon breaks the correction into lines as well. The second half is accepted with or
    // without the blank that followed it.
    const QStringList correction = shown.last().layout.texts(QStringLiteral("rlbCorrecao"));
    EXPECT_TRUE(correction.contains(QStringLiteral("Onde se lê rua A")));
    EXPECT_TRUE(correction.contains(QStringLiteral(" leia-se rua B")) ||
                correction.contains(QStringLiteral("leia-se rua B")));

    // The PDF: its key barcode and, with the note, its title.
    LoadNote();
    printer.ImprimirEVENTOPDF();
    const QString pdf =
        printer.PathPDF() + OnlyDigits(e.InfEvento.Id) + QStringLiteral("-procEventoNFe.pdf");
    EXPECT_EQ(printer.ArquivoPDF(), pdf);
    EXPECT_EQ(OnlyDigits(e.InfEvento.Id).size(), 52);
    // zbarimg puts the symbology before the data, so a match shows both that the code is Code 128
    // and that it holds the whole key.
    EXPECT_TRUE(FineBarcodesOf(pdf).contains(QStringLiteral("CODE-128:") + Key()));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("Evento - Nota fiscal nº 000.001.234")))
        << info.toStdString();
}

TEST_F(Events, EpecPrintsItsAmountsAndTheRecipientAsStored) {
    TInfEventoCollectionItem& e = AddEvent(TqvTpEvento::teEPECNFe);
    e.InfEvento.detEvento.dest.CNPJCPF = QStringLiteral("52998224725");
    e.InfEvento.detEvento.vNF = 1234.56;
    e.InfEvento.detEvento.vICMS = 222.22;
    const QStringList texts = Printed();
    EXPECT_TRUE(texts.contains(QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC")));
    EXPECT_TRUE(texts.contains(QStringLiteral("DESCRIÇÃO")));
    // The recipient's number prints as bare digits, unlike the formatted CNPJ of a note. The
    // captions are padded to one width, and the blanks before the colon count in the comparison.
    EXPECT_TRUE(texts.contains(QStringLiteral("Destinatário    : 52998224725")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Valor da Nota   : 1.234,56")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Valor do ICMS   : 222,22")));
    // No ST amount was set, and it prints as 0,00 instead of being left out.
    EXPECT_TRUE(texts.contains(QStringLiteral("Valor do ICMS ST: 0,00")));
    EXPECT_FALSE(texts.contains(QStringLiteral("CORREÇÃO")));
    EXPECT_FALSE(texts.contains(QStringLiteral("JUSTIFICATIVA")));
}

TEST_F(Events, CancellationShowsTheNotesPartiesOnlyWithItsNote) {
    AddEvent(TqvTpEvento::teCancelamento).InfEvento.detEvento.xJust =
        QStringLiteral("Venda desfeita a pedido do cliente");
    // The first printout has no note to take the parties from, so both blocks are missing while
    // the justification still prints. The same event is printed again below once the note is
    // loaded.
    QStringList texts = Printed();
    EXPECT_TRUE(texts.contains(QStringLiteral("CANCELAMENTO DE NF-E")));
    EXPECT_TRUE(texts.contains(QStringLiteral("JUSTIFICATIVA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Venda desfeita a pedido do cliente")));
    EXPECT_FALSE(texts.contains(QStringLiteral("EMITENTE")));
    EXPECT_FALSE(texts.contains(QStringLiteral("DESTINATÁRIO / REMETENTE")));
    EXPECT_FALSE(texts.contains(QStringLiteral("CONDIÇÕES DE USO")));

    LoadNote();
    texts = Printed();
    EXPECT_TRUE(texts.contains(QStringLiteral("EMITENTE")));
    EXPECT_TRUE(texts.contains(QStringLiteral("DESTINATÁRIO / REMETENTE")));
    EXPECT_TRUE(texts.contains(QStringLiteral("OTICA QUORVIN LTDA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("11.222.333/0001-81")));
}

TEST_F(Events, SubstitutionPrintsLikeACancellation) {
    TDetEvento& d = AddEvent(TqvTpEvento::teCancelamentoPorSubstituicao).InfEvento.detEvento;
    d.xJust = QStringLiteral("Emitida em duplicidade");
    d.chNFeRef = QStringLiteral("35191011222333000181550010000012351123456780");
    // The comma runs Printed first, drops its texts and then binds the layout it has just
    // recorded. Nothing prints after that in this test, so the reference stays on that report.
    const LayoutRecord& layout = (Printed(), shown.last().layout);
    const QStringList texts = layout.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO")));
    // The first text of the band is its title, which mid(1) skips. The justification and the
    // replacing note's key follow as two separate texts, the key as bare digits.
    EXPECT_EQ(layout.texts(QStringLiteral("rlbJustificativa")).mid(1),
              QStringList({QStringLiteral("Emitida em duplicidade"), d.chNFeRef}));
    EXPECT_TRUE(layout.texts(QStringLiteral("rlbCondUso")).isEmpty());
    EXPECT_TRUE(layout.texts(QStringLiteral("rlbCorrecao")).isEmpty());
}

TEST_F(Events, EachEventIsAPrintoutAndAFileOfItsOwn) {
    // The sequence number is part of the Id, so the three events get three different file names
    // although they share one key.
    for (int seq = 1; seq <= 3; ++seq)
        AddEvent(TqvTpEvento::teCCe, seq).InfEvento.detEvento.xCorrecao =
            QStringLiteral("Correção %1").arg(seq);
    Printed();
    printer.ImprimirEVENTOPDF();
    const QStringList files = printer.ArquivoPDF().split(QStringLiteral("\r\n"));
    // An assertion and not an expectation, because the loop indexes the list up to 2. The names
    // come back in one string, joined by CRLF.
    ASSERT_EQ(files.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(QFileInfo(files[i]).fileName().endsWith(QLatin1String("-procEventoNFe.pdf")));
        // 52 digits of the Id plus the 18 characters of -procEventoNFe.pdf.
        EXPECT_EQ(QFileInfo(files[i]).fileName().size(), 52 + 18);
        // The dash makes pdftotext write to standard output, which is what RunTool returns. Each
        // file must hold the correction of its own event, in the order the events were added.
        const QString text = RunTool(QStringLiteral("pdftotext"), {files[i], QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Correção %1").arg(i + 1)));
    }
}

TEST_F(Events, VoidingPrintsTheRangeStatusAndEnvironment) {
    TRetInutNFe& r = component.InutNFe.RetInutNFe;
    // The Id belongs to the request and the other fields to the result. Its digits, without the ID
    // prefix, become the PDF's name further down.
    component.InutNFe.Id = QStringLiteral("ID351911222333000181550010000000100000000015");
    r.tpAmb = TqvTipoAmbiente::taHomologacao;
    r.cStat = 102;
    r.xMotivo = QStringLiteral("Inutilização de número homologado");
    r.xJust = QStringLiteral("Falha no sistema ao numerar as notas");
    r.cUF = 35;
    r.ano = 19;
    r.mod = 55;
    r.serie = 1;
    r.nNFIni = 10;
    r.nNFFin = 15;
    r.nProt = QStringLiteral("135190000000999");
    r.dhRecbto = QDateTime(QDate(2019, 10, 9), QTime(11, 12, 13));
    LoadNote();

    printer.ImprimirINUTILIZACAO(&component.NotasFiscais.NoteAt(0).Document);
    const QStringList texts = shown.last().layout.texts();
    // Several fields are joined before printing: first and last number as "10 a 15", status and
    // reason with a dash, protocol and receipt time with a blank. Each must match a whole text of
    // the layout.
    for (const char* t :
         {"10 a 15", "1", "55", "19", "35", "HOMOLOGAÇÃO - SEM VALOR FISCAL",
          "102 - Inutilização de número homologado", "135190000000999 09/10/2019 11:12:13",
          "Falha no sistema ao numerar as notas"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    // The emitter stays hidden even with a note.
    EXPECT_FALSE(texts.contains(QStringLiteral("EMITENTE")));
    EXPECT_FALSE(texts.contains(QStringLiteral("OTICA QUORVIN LTDA")));

    // Called without the note this time, though the component still holds it: the missing title
    // checked at the end depends on the note not being passed.
    printer.ImprimirINUTILIZACAOPDF();
    const QString pdf = printer.PathPDF() +
                        QStringLiteral("351911222333000181550010000000100000000015") +
                        QStringLiteral("-procInutNFe.pdf");
    EXPECT_EQ(printer.ArquivoPDF(), pdf);
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char* t :
         {"10 a 15", "HOMOLOGAÇÃO - SEM VALOR FISCAL", "102 - Inutilização de número homologado"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << text.toStdString();
    // Without a note the PDF has no note's title.
    EXPECT_FALSE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Nota fiscal")));
}

} // namespace
