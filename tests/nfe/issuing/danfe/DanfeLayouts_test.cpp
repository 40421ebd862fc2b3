/*
 * Lays out NF-e notes as portrait, landscape and simplified DANFEs and checks what was really
 * printed: texts, bands, elements and rectangles, page by page. The tests change the fixture's
 * `nfe` and `printer` first and then call Preview, whose record of the layout they read; `shown`
 * keeps the jobs with their captions and print settings. Where the file itself matters, Pdf writes
 * it and tools such as pdfinfo, pdftotext and pdfimages read it back. A change to the note or to
 * an option shows in the next Preview or Pdf, not in texts already taken.
 */
#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/services/component/TQvNFe.h"
#include "tests/nfe/issuing/danfe/DanfeSamples.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTimeZone>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// Counts whole entries equal to `text`: a longer entry that merely contains it adds nothing. The
// tests lean on this to tell a lone date from one printed beside a protocol.
int Count(const QStringList& texts, const QString& text) {
    return int(texts.count(text));
}

// The lines a memo element printed, on every page.
QString MemoText(const LayoutRecord& layout, const QString& element) {
    // Lines are joined in page order with nothing between them, so the last word of one line runs
    // into the first of the next. Compare the result through WithoutBlanks on both sides.
    QString text;
    for (const auto& page : layout.pages())
        for (const auto& e : page.entries)
            if (e.element == element)
                text += e.text;
    return text;
}

// Removes line breaks as well as spaces, so a text wrapped by a layout or by pdftotext equals its
// source: "fl. 1" becomes "fl.1". The parameter is a copy because remove() edits in place.
QString WithoutBlanks(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Gives a pointer to an entry of `page`, null where there is none, so the page has to outlive the
// result.
const LayoutRecord::Entry* Find(const LayoutRecord::Page& page, const QString& text) {
    return page.find(text);
}

class Portrait : public DanfeTest {};

// One authorised note is followed through the preview, the PDF's name, its barcode, its properties
// and its extracted text.
TEST_F(Portrait, AuthorisedNotePrintsNumberSeriesProtocolAndKey) {
    FillDanfe(nfe, 123);
    FillProtocol(nfe);
    const QStringList texts = Preview().texts();
    EXPECT_GE(Count(texts, QStringLiteral("Nº 000000123")), 2); // stub and emitter
    EXPECT_TRUE(texts.contains(QStringLiteral("SÉRIE 001")));
    EXPECT_TRUE(texts.contains(QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO")));
    EXPECT_TRUE(texts.contains(QStringLiteral("135240000012345 01/07/2024 14:31:00")));
    EXPECT_FALSE(texts.contains(QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ")));
    // The Id holds letters before the key, as in "NFe" plus 44 digits; the caption carries the
    // digits alone.
    EXPECT_EQ(shown.last().caption, OnlyDigits(nfe.infNFe.Id));

    const QString pdf = Pdf();
    // The file is named after the key's digits, which keeps the PDFs of different notes apart in
    // one folder.
    EXPECT_EQ(pdf, dir.path() + QStringLiteral("/pdf/") + OnlyDigits(nfe.infNFe.Id) +
                       QStringLiteral("-nfe.pdf"));
    EXPECT_TRUE(BarcodesOf(pdf).contains(QStringLiteral("CODE-128:") + OnlyDigits(nfe.infNFe.Id)));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("DANFE - Nota fiscal nº 000.000.123")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Quorvin (Componente NF-e)")));
    // The -meta option prints the metadata stream of the PDF, which is stored apart from the title
    // checked above; each has to carry the note's number.
    const QString meta = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
    EXPECT_TRUE(meta.contains(QStringLiteral("Número:000.000.123; Data de emissão: 01/07/2024")))
        << meta.toStdString();
    // The "-" sends the extracted text to standard output, where RunTool can return it.
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("MARIA DA SILVA")));
}

// Each case prints the same note with another status, and checks both the text that status brings
// and how its protocol is captioned.
TEST_F(Portrait, StatusOfTheNote) {
    const QString authorised = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    const QString denied = QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO");
    struct Case {
        int cStat;
        // Prints through ImprimirDANFEComoCancelada, which marks the note as cancelled even though
        // its status is still 100.
        bool cancelledPrint;
        QString text;
        // An exact count, not a minimum: status 101 says "NF-e CANCELADA" once, while the
        // cancelled print of a note with status 100 says it twice.
        int times;
        QString protocolCaption; // empty: none
    };
    // A denied note (110, 301, 302, 303) is stamped, says its denial with
    // its status, and its protocol is never captioned as an authorisation.
    const Case cases[] = {
        {0, false, QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ"), 1, QString()},
        {110, false, QStringLiteral("USO DENEGADO - 110"), 1, denied},
        {301, false, QStringLiteral("USO DENEGADO - 301"), 1, denied},
        {302, false, QStringLiteral("USO DENEGADO - 302"), 1, denied},
        {303, false, QStringLiteral("USO DENEGADO - 303"), 1, denied},
        {101, false, QStringLiteral("NF-e CANCELADA"), 1, authorised},
        {999, false, QStringLiteral("Rejeição: teste"), 1, QString()},
        {100, true, QStringLiteral("NF-e CANCELADA"), 2, authorised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cStat);
        nfe.procNFe.cStat = c.cStat;
        // Status 0 is the note not yet sent, so it has no protocol. Status 999 does get a number
        // here and still expects no caption: the caption follows the status, not the presence of a
        // number.
        nfe.procNFe.nProt = c.cStat ? QStringLiteral("135240000012345") : QString();
        // Every case carries this reason, but it is the expected text for 999 alone.
        nfe.procNFe.xMotivo = QStringLiteral("Rejeição: teste");
        printer.MostraPreview = true;
        if (c.cancelledPrint)
            printer.ImprimirDANFEComoCancelada(&nfe);
        else
            printer.ImprimirDANFE(&nfe);
        // The cancelled mode may not outlast the call, because the same printer object goes on to
        // print other notes.
        EXPECT_FALSE(printer.ImprimindoCancelada());
        // The printer was called directly and not through Preview, so the layout is taken from the
        // latest job shown.
        const QStringList texts = shown.last().layout.texts();
        EXPECT_EQ(Count(texts, c.text), c.times);
        // The comparison yields 1 for a denied note and 0 otherwise, so the stamp has to appear
        // exactly once or not at all.
        EXPECT_EQ(Count(texts, QStringLiteral("NF-e DENEGADA")), c.protocolCaption == denied);
        EXPECT_EQ(texts.contains(authorised), c.protocolCaption == authorised);
        EXPECT_EQ(texts.contains(denied), c.protocolCaption == denied);
    }
}

// A note written on a machine kept on UTC, at 22:00 in São Paulo on the
// last day of January: the DANFE prints its emission, its exit and its
// authorisation on the shop's clock, never the next day and month its own
// offset says.
TEST_F(Portrait, MomentsPrintOnTheShopsClockWhateverOffsetTheNoteCarries) {
    // 01:00 UTC on 1 February is 22:00 on 31 January at three hours behind UTC, so day and month
    // both differ between the two clocks.
    nfe.ide.dhEmi = nfe.ide.dhSaiEnt = QDateTime(QDate(2026, 2, 1), QTime(1, 0), QTimeZone::utc());
    FillProtocol(nfe);
    // Set after FillProtocol, which writes a receipt moment of its own. The 40 seconds tell the
    // authorisation from the emission and the exit, which print as 22:00:00.
    nfe.procNFe.dhRecbto = QDateTime(QDate(2026, 2, 1), QTime(1, 0, 40), QTimeZone::utc());
    for (const TqvTipoImpressao tipo :
         {TqvTipoImpressao::tiRetrato, TqvTipoImpressao::tiPaisagem}) {
        SCOPED_TRACE(int(tipo));
        const QStringList texts = Preview(tipo).texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("135240000012345 31/01/2026 22:00:40")))
            << texts.join('|').toStdString();
        // The protocol's entry holds this date too, but Count skips it because it compares whole
        // entries; the two found are therefore dates standing alone.
        EXPECT_GE(Count(texts, QStringLiteral("31/01/2026")), 2) << "emission and exit";
        EXPECT_TRUE(texts.contains(QStringLiteral("22:00:00")));
        // Searching the joined texts also finds the wrong date inside a longer entry, such as the
        // protocol's.
        EXPECT_FALSE(texts.join('|').contains(QStringLiteral("01/02/2026")));
    }
    const QStringList simplified = Preview(TqvTipoImpressao::tiSimplificado).texts();
    EXPECT_TRUE(simplified.contains(QStringLiteral("Emissão: 31/01/2026 22:00:00")))
        << simplified.join('|').toStdString();
}

// The emission type is part of the access key, so the Id is rebuilt after tpEmis changes;
// otherwise the note and its key would disagree.
TEST_F(Portrait, FormContingencyPrintsTheDataCodeAsASecondBarcode) {
    nfe.ide.tpEmis = TqvTipoEmissao::teContingencia;
    nfe.infNFe.Id =
        QStringLiteral("NFe") +
        BuildAccessKey(35, nfe.emit.CNPJ_CPF, 1, 55, nfe.ide.cNF, 2, nfe.ide.nNF, nfe.ide.dhEmi);
    // Built once the Id and the emission type are settled. Its 36 digits against the key's 44 keep
    // the two barcodes distinct.
    const QString code = TQvNFe::BuildContingencyDataCode(nfe);
    ASSERT_EQ(code.size(), 36);
    const QStringList texts = Preview().texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("DADOS DA NF-E")));
    // On paper the code is grouped like a key, while the barcode checked below holds the bare
    // digits.
    EXPECT_TRUE(texts.contains(FormatAccessKey(code)));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos")));
    const QStringList codes = BarcodesOf(Pdf());
    EXPECT_TRUE(codes.contains(QStringLiteral("CODE-128:") + code))
        << codes.join(' ').toStdString();
    // The key's own barcode must still be there beside the second one.
    EXPECT_TRUE(codes.contains(QStringLiteral("CODE-128:") + OnlyDigits(nfe.infNFe.Id)));
}

TEST_F(Portrait, LongNoteContinuesItemsAndAdditionalData) {
    // The fixture's note already has items 1 and 2, so numbering starts at 3 and ends with 120
    // items.
    for (int i = 3; i <= 120; ++i)
        AddItem(nfe, i, 10);
    // Numbered words make a lost, repeated or misplaced piece show when the printed text is
    // compared with the source.
    QString infCpl;
    for (int i = 0; infCpl.size() < 5000; ++i)
        infCpl += QStringLiteral("observação%1 ").arg(i);
    nfe.infAdic.infCpl = infCpl.trimmed();
    const LayoutRecord& layout = Preview();
    const int pages = layout.pageCount();
    ASSERT_GE(pages, 2);
    for (const auto& page : layout.pages()) {
        SCOPED_TRACE(page.number);
        // The sheet number and the total are looked up separately: page 2 of 4 has "fl. 2" and
        // "/4". The total is known only after the whole note is laid out.
        EXPECT_TRUE(page.find(QStringLiteral("fl. %1").arg(page.number)));
        EXPECT_TRUE(page.find(QStringLiteral("/%1").arg(pages)));
        // Later pages carry on the items without repeating the tax block or the receipt stub of
        // page 1.
        if (page.number >= 2) {
            EXPECT_TRUE(page.find(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")));
            EXPECT_FALSE(page.find(QStringLiteral("CÁLCULO DO IMPOSTO")));
            EXPECT_FALSE(page.find(QStringLiteral("RECEBEMOS DE OTICA QUORVIN LTDA OS PRODUTOS / "
                                                  "SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADO AO "
                                                  "LADO")));
        }
    }
    // Reading the items' band alone keeps a matching number elsewhere from counting. Item i has
    // code 1000 + i, so 1001 to 1120 must each print once: no row is lost or doubled at a page
    // break.
    const QStringList rows = layout.texts(QStringLiteral("rlbItens"));
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(Count(rows, QString::number(1000 + i)), 1) << i;
    // The box's memo comes first and the continuation's after it, the order in which the text
    // flows. Joined and stripped of blanks they must equal infCpl, so the split neither drops nor
    // repeats a word.
    const QString box = MemoText(layout, QStringLiteral("RLMemoInfAd"));
    const QString rest = MemoText(layout, QStringLiteral("RLMemoInfCplContinuacao"));
    EXPECT_FALSE(rest.isEmpty());
    EXPECT_EQ(WithoutBlanks(box + rest), WithoutBlanks(nfe.infAdic.infCpl));
    // With the option off the continuation never starts on page 1.
    EXPECT_FALSE(
        layout.pages().front().find(QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES")));
}

TEST_F(Portrait, DuplicatesGrowTheBoxFourToARowUpToSixty) {
    nfe.cobr.dup.Clear();
    for (int i = 1; i <= 5; ++i) {
        TDupCollectionItem& d = nfe.cobr.dup.Add();
        d.nDup = QStringLiteral("D%1").arg(i);
        d.vDup = 100;
    }
    // Kept by value because `title` and `next` point into it.
    const LayoutRecord::Page page = Preview().pages().front();
    const auto* title = Find(page, QStringLiteral("DUPLICATAS"));
    const auto* next = Find(page, QStringLiteral("CÁLCULO DO IMPOSTO"));
    ASSERT_TRUE(title && next);
    // Five duplicates need two rows, four and then one; the distance between the two titles shows
    // that the block below moved down to make room.
    EXPECT_NEAR(next->rect.top() - title->rect.top(), Px(57), 0.01);
    // Starts at 0, so a band without a box fails the check below instead of passing unmeasured.
    double tallest = 0;
    for (const auto& e : page.entries)
        if (e.band == QLatin1String("rlbFatura") && e.kind == QLatin1String("box"))
            tallest = std::max(tallest, e.rect.height());
    EXPECT_NEAR(tallest, Px(40), 0.01);

    // Added to the five already there, these make 61, one more than fifteen rows of four can hold:
    // D60 is the last to print and D61 is left out.
    for (int i = 6; i <= 61; ++i)
        nfe.cobr.dup.Add().nDup = QStringLiteral("D%1").arg(i);
    const QStringList texts = Preview().texts(QStringLiteral("rlbFatura"));
    EXPECT_TRUE(texts.contains(QStringLiteral("D60")));
    EXPECT_FALSE(texts.contains(QStringLiteral("D61")));
}

TEST_F(Portrait, PercentDiscountTurnsTheNetTotalOffForThatPrintOnly) {
    printer.ImprimeDescPorPercentual = true;
    nfe.det[0].prod.vDesc = 30; // 10 % of 300
    const QStringList texts = Preview().texts();
    // The line break belongs to the caption: both of its lines are one entry.
    EXPECT_TRUE(texts.contains(QStringLiteral("PERC.(%)\nDESCONTO")));
    EXPECT_TRUE(texts.contains(QStringLiteral("10,00")));
    // The same printer object serves later prints, so the option has to read as it did before this
    // one.
    EXPECT_TRUE(printer.ImprimeTotalLiquido);
}

class Landscape : public DanfeTest {};

// Unlike the portrait, this layout prints the number with dots and the series without leading
// zeros. The first preview has five instalments and expects the short heading "DUPL"; the second
// has six and expects "DUPLICATA".
TEST_F(Landscape, NumberSeriesInstalmentsAndTheStubOfPageOne) {
    FillDanfe(nfe, 1234);
    nfe.cobr.dup.Clear();
    for (int i = 1; i <= 5; ++i)
        nfe.cobr.dup.Add().nDup = QStringLiteral("D%1").arg(i);
    QStringList texts = Preview(TqvTipoImpressao::tiPaisagem).texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Nº 000.001.234")));
    EXPECT_TRUE(texts.contains(QStringLiteral("SÉRIE 1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("DUPL")));
    EXPECT_FALSE(texts.contains(QStringLiteral("EAN")));

    nfe.cobr.dup.Add().nDup = QStringLiteral("D6");
    // Eighty items push the note onto a second page, which the checks on the stub and the
    // continuation title need.
    for (int i = 3; i <= 80; ++i)
        AddItem(nfe, i, 10);
    printer.SetTipoDANFE(TqvTipoImpressao::tiPaisagem);
    printer.SetExibeEAN(true);
    const LayoutRecord& layout = Preview(TqvTipoImpressao::tiPaisagem);
    texts = layout.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("DUPLICATA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("EAN")));
    ASSERT_GE(layout.pageCount(), 2);
    const QString stub = QStringLiteral("DATA DE RECEBIMENTO");
    EXPECT_TRUE(layout.pages()[0].find(stub));
    EXPECT_FALSE(layout.pages()[1].find(stub));
    EXPECT_TRUE(
        layout.pages()[1].find(QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS")));
    // Wider than high: the page itself is turned, not just its contents.
    EXPECT_GT(layout.pages()[0].size.width(), layout.pages()[0].size.height());

    const QString pdf = Pdf(TqvTipoImpressao::tiPaisagem);
    EXPECT_TRUE(BarcodesOf(pdf).contains(QStringLiteral("CODE-128:") + OnlyDigits(nfe.infNFe.Id)));
}

class Simplified : public DanfeTest {};

// Twenty duplicates go in and fifteen come out: D15 prints and D16 does not, with everything still
// on a single page.
TEST_F(Simplified, OneNarrowPageWithTheSummary) {
    FillDanfe(nfe, 1234);
    nfe.cobr.dup.Clear();
    for (int i = 1; i <= 20; ++i)
        nfe.cobr.dup.Add().nDup = QStringLiteral("D%1").arg(i);
    nfe.total.ICMSTot.vTotTrib = 50;
    nfe.procNFe.cStat = 101;
    const LayoutRecord& layout = Preview(TqvTipoImpressao::tiSimplificado);
    ASSERT_EQ(layout.pageCount(), 1);
    EXPECT_NEAR(layout.pages()[0].size.width(), 90, 0.01);
    // The portrait's caption is the key; here it is the note's number with dots.
    EXPECT_EQ(shown.last().caption, QStringLiteral("NF-e: 000.001.234"));
    const QStringList texts = layout.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Número: 000.001.234 - Série: 001")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Protocolo de Homologação de Cancelamento")));
    EXPECT_TRUE(texts.contains(QStringLiteral("NF-e CANCELADA")));
    // The source is named inside a longer entry, so this uses contains() where other checks look
    // up an entry with find().
    EXPECT_TRUE(layout.pages()[0].contains(QStringLiteral("(Fonte: IBPT)")));
    const QStringList rows = layout.texts(QStringLiteral("rlbFatura"));
    EXPECT_TRUE(rows.contains(QStringLiteral("D15")));
    EXPECT_FALSE(rows.contains(QStringLiteral("D16")));
}

// A denied note's protocol authorises nothing: the simplified DANFE
// captions it as the denial it is, whatever the emission.
TEST_F(Simplified, ADeniedNotesProtocolIsCaptionedAsItsDenial) {
    // Supplies the protocol once; the loop then replaces nothing but the status, so a change of
    // caption can come from that alone.
    FillProtocol(nfe);
    for (const int cStat : {110, 302}) {
        SCOPED_TRACE(cStat);
        nfe.procNFe.cStat = cStat;
        const QStringList texts = Preview(TqvTipoImpressao::tiSimplificado).texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("Protocolo de Denegação de Uso")));
        // Looks for the beginning of the caption within the joined texts, so an authorisation
        // caption with more words after it is caught too.
        EXPECT_FALSE(texts.join('|').contains(QStringLiteral("Protocolo de Autorização")))
            << texts.join('|').toStdString();
    }
}

// What every layout shares: the key, the homologation warning, the
// watermark.
class Layouts : public DanfeTest {
protected:
    struct Layout {
        TqvTipoImpressao tipo;
        // Serves the trace of a failure, to say which layout was being checked.
        const char* name;
    };
};

TEST_F(Layouts, KeyPrintsInGroupsOfFour) {
    const QString digits = OnlyDigits(nfe.infNFe.Id);
    ASSERT_EQ(digits.size(), 44);
    // One group of four digits and ten more, each after a single space: 11 x 4 = 44.
    const QRegularExpression grouped(QStringLiteral("^\\d{4}( \\d{4}){10}$"));
    for (const Layout l : {Layout{TqvTipoImpressao::tiRetrato, "portrait"},
                           Layout{TqvTipoImpressao::tiPaisagem, "landscape"},
                           Layout{TqvTipoImpressao::tiSimplificado, "simplified"}}) {
        SCOPED_TRACE(l.name);
        QStringList keys;
        // Entries are picked with blanks removed, so a key grouped wrongly is still collected and
        // then fails the pattern, instead of being passed over.
        for (const QString& t : Preview(l.tipo).texts())
            if (WithoutBlanks(t) == digits)
                keys << t;
        // Without this a layout that printed no key would pass, as the loop below would have
        // nothing to check.
        ASSERT_FALSE(keys.isEmpty());
        for (const QString& k : keys)
            EXPECT_TRUE(grouped.match(k).hasMatch()) << k.toStdString();
    }
}

TEST_F(Layouts, HomologationWarningLeavesTheComplementaryTextReadable) {
    const QString banner = QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL");
    nfe.ide.tpAmb = TqvTipoAmbiente::taHomologacao;
    // Enough text to fill the box, in words each found once.
    QString infCpl;
    // Zero-padded numbers keep one word from being the start of another, as "complemento1" would
    // be of "complemento10". At 15 characters with its blank, 60 words reach the 900.
    for (int i = 0; infCpl.size() < 900; ++i)
        infCpl += QStringLiteral("complemento%1 ").arg(i, 3, 10, QLatin1Char('0'));
    nfe.infAdic.infCpl = infCpl.trimmed();
    for (const Layout l : {Layout{TqvTipoImpressao::tiRetrato, "portrait"},
                           Layout{TqvTipoImpressao::tiPaisagem, "landscape"}}) {
        SCOPED_TRACE(l.name);
        const LayoutRecord::Page& page = Preview(l.tipo).pages().front();
        const LayoutRecord::Entry* warning = page.find(banner);
        ASSERT_TRUE(warning);
        QStringList lines;
        for (const auto& e : page.entries) {
            // The warning is told apart by its address, since its rectangle would intersect
            // itself. Entries without text, such as boxes, may lie around it.
            if (e.band != QLatin1String("rlbDadosAdicionais") || &e == warning || e.text.isEmpty())
                continue;
            EXPECT_FALSE(e.rect.intersects(warning->rect)) << e.text.toStdString();
            // The overlap check covers every text of the band, but the lines to look for in the
            // PDF come from the memo alone.
            if (e.element == QLatin1String("RLMemoInfAd"))
                lines << e.text;
        }
        ASSERT_GE(lines.size(), 4);

        // In the PDF every line of the box reads whole, and so does the warning.
        const QString text =
            WithoutBlanks(RunTool(QStringLiteral("pdftotext"), {Pdf(l.tipo), QStringLiteral("-")}));
        // Blanks are removed on both sides because pdftotext chooses its own spacing and line
        // breaks. Texts printed over each other could come out interleaved, and then a line would
        // not be found whole.
        EXPECT_TRUE(text.contains(WithoutBlanks(banner)));
        for (const QString& line : lines)
            EXPECT_TRUE(text.contains(WithoutBlanks(line))) << line.toStdString();
    }
}

TEST_F(Layouts, WatermarkLiesUnderTheItems) {
    // The size 40 by 30 is what identifies this image later in the list pdfimages prints.
    QImage mark(40, 30, QImage::Format_RGB32);
    mark.fill(Qt::gray);
    const QString file = dir.filePath(QStringLiteral("marca.png"));
    ASSERT_TRUE(mark.save(file));
    for (int i = 3; i <= 80; ++i)
        AddItem(nfe, i, 10);
    for (const Layout l : {Layout{TqvTipoImpressao::tiRetrato, "portrait"},
                           Layout{TqvTipoImpressao::tiPaisagem, "landscape"}}) {
        SCOPED_TRACE(l.name);
        // Set anew for each layout, because the end of the loop leaves the path of a file that
        // does not exist.
        printer.MarcadAgua = file;
        const LayoutRecord& layout = Preview(l.tipo);
        ASSERT_GE(layout.pageCount(), 2);
        for (const auto& page : layout.pages()) {
            SCOPED_TRACE(page.number);
            int marks = 0;
            for (const auto& e : page.entries)
                if (e.element == QLatin1String("rliMarcaDagua1") &&
                    e.kind == QLatin1String("image")) {
                    ++marks;
                    // Centred across the item columns.
                    const auto* titles = page.find(
                        page.number == 1
                            ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                            : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"));
                    ASSERT_TRUE(titles);
                    EXPECT_GT(e.rect.top(), titles->rect.bottom());
                }
            // Exactly one mark on every page, the continuation pages included.
            EXPECT_EQ(marks, 1);
        }
        const QString images =
            RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf(l.tipo)});
        // Matches the width and height columns of the list: the image is embedded with its own 40
        // by 30 pixels.
        EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("\\s40\\s+30\\s"))))
            << images.toStdString();

        // This file is never created. A missing watermark must still let the note print, with no
        // entry left for the mark.
        printer.MarcadAgua = dir.filePath(QStringLiteral("nenhuma.png"));
        for (const auto& e : Preview(l.tipo).pages().front().entries)
            EXPECT_NE(e.element, QLatin1String("rliMarcaDagua1"));
    }
}

// On a one-item note the items' band is short: the watermark stays within
// the room between the items' titles and the additional data, never over
// "INFORMAÇÕES COMPLEMENTARES" and its text.
TEST_F(Layouts, WatermarkNeverCrossesTheAdditionalData) {
    QImage mark(40, 30, QImage::Format_RGB32);
    mark.fill(Qt::gray);
    const QString file = dir.filePath(QStringLiteral("marca.png"));
    ASSERT_TRUE(mark.save(file));
    // Drops the fixture's items so that a single one remains and the band stays as short as it can
    // be with an item in it.
    nfe.det.Clear();
    AddItem(nfe, 1, 10);
    nfe.infAdic.infCpl = QStringLiteral("PEDIDO 4521; ENTREGA NO BALCAO");
    printer.MarcadAgua = file;
    for (const Layout l : {Layout{TqvTipoImpressao::tiRetrato, "portrait"},
                           Layout{TqvTipoImpressao::tiPaisagem, "landscape"}}) {
        SCOPED_TRACE(l.name);
        const LayoutRecord& layout = Preview(l.tipo);
        // The mark, the titles and the caption are compared by position, which makes sense only on
        // the same page.
        ASSERT_EQ(layout.pageCount(), 1);
        const auto& page = layout.pages().front();
        const auto* caption = page.find(QStringLiteral("INFORMAÇÕES COMPLEMENTARES"));
        const auto* titles = page.find(QStringLiteral("DADOS DO PRODUTO / SERVIÇOS"));
        ASSERT_TRUE(caption);
        ASSERT_TRUE(titles);
        int marks = 0;
        for (const auto& e : page.entries)
            if (e.element == QLatin1String("rliMarcaDagua1") && e.kind == QLatin1String("image")) {
                ++marks;
                EXPECT_GT(e.rect.top(), titles->rect.bottom());
                // Together with the check above, this holds the mark strictly between the titles'
                // lower edge and the caption's upper edge.
                EXPECT_LT(e.rect.bottom(), caption->rect.top())
                    << "mark " << e.rect.top() << "-" << e.rect.bottom() << ", caption at "
                    << caption->rect.top();
            }
        // Also guards the two position checks, which would never run if no mark were printed.
        EXPECT_EQ(marks, 1);
    }
}

class Printer : public DanfeTest {};

TEST_F(Printer, LoadedNotesPrintAsOneJobAndAsOnePdfEach) {
    TQvNFe component;
    printer.SetQvNFe(&component);
    printer.MostraPreview = true;
    // Called without a note, the printer takes those loaded in the component; with none loaded, no
    // job is started at all.
    printer.ImprimirDANFE();
    EXPECT_TRUE(shown.shown().empty());

    for (int n : {11, 12, 13})
        FillDanfe(component.NotasFiscais.AppendNote().Document, n);
    // With the preview off the job goes to the named printer, which is what `job.printed` and the
    // settings below confirm.
    printer.MostraPreview = false;
    printer.Impressora = QStringLiteral("HP");
    printer.SetNumCopias(2);
    printer.ImprimirDANFE();
    ASSERT_EQ(shown.shown().size(), 1u);
    const auto& job = shown.last();
    EXPECT_TRUE(job.printed);
    EXPECT_EQ(job.settings.printer, QStringLiteral("HP"));
    EXPECT_EQ(job.settings.copies, 2);
    EXPECT_TRUE(job.settings.oneSided);
    ASSERT_EQ(job.layout.pageCount(), 3);
    // Three notes share one job, yet each starts its own sheet count: all three pages say "fl. 1",
    // not 1, 2 and 3.
    for (const auto& page : job.layout.pages())
        EXPECT_TRUE(page.find(QStringLiteral("fl. 1")));

    printer.SetPathPDF(dir.path() + QStringLiteral("/saida/"));
    // The notes of the printed job have to go first, or the two PDFs expected below would be five.
    component.NotasFiscais.Clear();
    FillDanfe(component.NotasFiscais.AppendNote().Document, 21);
    FillDanfe(component.NotasFiscais.AppendNote().Document, 22);
    printer.ImprimirDANFEPDF();
    // After a call that writes several files, ArquivoPDF holds their paths joined by CR LF, in the
    // order of the notes.
    const QStringList files = printer.ArquivoPDF().split(QStringLiteral("\r\n"));
    ASSERT_EQ(files.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(files[i], dir.path() + QStringLiteral("/saida/") +
                                OnlyDigits(component.NotasFiscais.NoteAt(i).Document.infNFe.Id) +
                                QStringLiteral("-nfe.pdf"));
        EXPECT_TRUE(QFileInfo::exists(files[i]));
    }

    // One name for the call: both notes in that one file.
    printer.SetNomeDocumento(QStringLiteral("lote"));
    // The same two notes are still loaded; with a document name set they share one file, so
    // ArquivoPDF is now a single path and the file's text must hold both numbers.
    printer.ImprimirDANFEPDF();
    EXPECT_EQ(printer.ArquivoPDF(), dir.path() + QStringLiteral("/saida/lote.pdf"));
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {printer.ArquivoPDF(), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Nº 000000021")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nº 000000022")));
}

} // namespace
