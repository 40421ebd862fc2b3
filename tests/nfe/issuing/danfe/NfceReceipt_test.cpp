/*
 * Prints a sample NFC-e through TQvNFeDANFCeFortes and checks what reaches the paper. The Receipt
 * fixture holds one filled note, one printer and a recorder of reports; a test changes the note or
 * the printer's settings, prints, and reads the result. Previews are read as recorded layouts,
 * with texts, fonts, colours and rectangles, while PDFs are read back with outside tools that give
 * page size, text, barcodes and pixels. The recorder keeps the reports in order, so a test takes
 * shown.last() straight after the print it is about.
 */
#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFCeFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFCeFortesFr.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/report/TextMetrics.h"
#include "tests/nfe/issuing/danfe/DanfeSamples.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTimeZone>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// Goes into the note and is compared character by character with what the printed code reads back
// as. FillReceipt gives this same text to a note of any number, so it does not follow the key when
// nNF changes.
const QString kQr =
    QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                   "ConsultaQRCode.aspx?p=35240311222333000181650010000000011123456781|2|2|1|"
                   "3F2A9C0B1D4E5F60718293A4B5C6D7E8F9012345");

// The sample NF-e as an NFC-e with its key, QR code and consult address.
void FillReceipt(TNFe& n, int nNF = 1) {
    FillNFCe(n);
    // Must come after FillNFCe, which fills the ide group, and must be the same number that goes
    // into the key below.
    n.ide.nNF = nNF;
    // The key is built from the note's own issuer, series, numeric code and date, so the printed
    // key and the printed fields agree. The constants are state 35, model 65 and emission type 1.
    n.infNFe.Id = QStringLiteral("NFe") + BuildAccessKey(35, n.emit.CNPJ_CPF, n.ide.serie, 65,
                                                         n.ide.cNF, 1, nNF, n.ide.dhEmi);
    n.infNFeSupl.qrCode = kQr;
    n.infNFeSupl.urlChave =
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
    n.procNFe.cStat = 100;
    n.procNFe.nProt = QStringLiteral("135240000012345");
    // Carries no zone, so it stands for the clock's plain reading.
    n.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 30));
}

// Counts entries equal to the whole text; an entry that merely contains it does not count.
int Count(const QStringList& texts, const QString& text) {
    return int(texts.count(text));
}

// GoogleTest builds a new fixture for each test, so changes to the note and the printer do not
// carry over. The data folder and the time zone settings live outside the fixture and have to be
// put back by TearDown. The folder is declared first and therefore destroyed last, after the
// printer and the recorder.
class Receipt : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp here, before a path is taken from a folder that could not
        // be made.
        ASSERT_TRUE(dir.isValid());
        SetDataFolder(dir.path());
        FillReceipt(nfe);
        // The closing slash matters: the tests expect a file name to be PathPDF() followed
        // directly by the key.
        printer.SetPathPDF(dir.path() + QStringLiteral("/pdf/"));
    }
    void TearDown() override {
        SetDataFolder(QString());
        // A default configuration undoes the manual offset that one of the tests sets; left in
        // place, it would shift the times printed by later tests.
        GetTimeZoneConf().Assign(TTimeZoneConf());
    }

    // Prints the sale's receipt and hands back the layout just recorded. MostraPreview stays on
    // afterwards, which is why some tests print again without setting it. The result is a
    // reference to the recorder's entry, not a copy.
    const LayoutRecord& Preview() {
        printer.MostraPreview = true;
        printer.ImprimirDANFE(&nfe);
        return shown.last().layout;
    }
    QStringList Texts() { return Preview().texts(); }
    // Writes the sale's receipt to a file and returns the path the printer reports for it, so the
    // tests open the file that was really written.
    QString Pdf() {
        printer.ImprimirDANFEPDF(&nfe);
        return printer.ArquivoPDF();
    }
    // The Id is "NFe" plus the key; dropping the letters leaves the 44 digits used in file names.
    QString Key() const { return OnlyDigits(nfe.infNFe.Id); }

    QTemporaryDir dir;
    test::RecordedReports shown;
    TQvNFeDANFCeFortes printer;
    TNFe nfe;
};

TEST_F(Receipt, RollWidthFollowsTheReportWidthAndThePdfIsNamedAfterTheKey) {
    struct Case {
        int largura;
        double mm;
    };
    // At 96 pixels an inch 302 would be 79.9 mm and 219 would be 57.9 mm. The page is nevertheless
    // expected at exactly 80 and 58 mm, the nominal widths of the rolls.
    for (const Case c : {Case{302, 80}, Case{219, 58}}) {
        SCOPED_TRACE(c.largura);
        printer.LarguraBobina = c.largura;
        const LayoutRecord& layout = Preview();
        ASSERT_EQ(layout.pageCount(), 1);
        EXPECT_DOUBLE_EQ(layout.pages().front().size.width(), c.mm);
        EXPECT_GT(layout.pages().front().size.height(), 100);

        const QString pdf = Pdf();
        EXPECT_EQ(pdf, printer.PathPDF() + Key() + QStringLiteral("-nfe.pdf"));
        EXPECT_TRUE(QFileInfo::exists(pdf));
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x")).match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        // pdfinfo gives points, 72 to the inch: 80 mm is 226.8 points and 58 mm is 164.4. Half a
        // point, about 0.18 mm, is left for rounding in the file.
        EXPECT_NEAR(m.captured(1).toDouble(), c.mm * 72 / 25.4, 0.5);
    }
}

TEST_F(Receipt, QrCodeReadsAsExactlyTheNotesTextBelowAndBeside) {
    for (const bool lateral : {false, true}) {
        SCOPED_TRACE(lateral);
        printer.ImprimeQRCodeLateral = lateral;
        // Reads the code from the finished PDF, so drawing and encoding are both covered. The size
        // check comes first because front() needs an element.
        const QStringList codes = BarcodesOf(Pdf());
        // One code in either position: moving it beside the text must not leave a second one
        // below.
        ASSERT_EQ(codes.size(), 1) << codes.join('\n').toStdString();
        // No byte-order mark in front: a phone opens it as an address.
        EXPECT_EQ(codes.front(), QStringLiteral("QR-Code:") + kQr);
    }
}

// Looks at the text handed to the QR element, before it is drawn, where the previous test reads
// the drawn code. The cancellation receipt has its own layout and is checked as well.
TEST_F(Receipt, QrElementsGetTheNotesTextAsItStands) {
    // A byte-order mark in front of the text would make it no address.
    for (const bool lateral : {false, true}) {
        SCOPED_TRACE(lateral);
        printer.ImprimeQRCodeLateral = lateral;
        QStringList texts;
        for (const auto& e : Preview().pages().front().entries)
            if (e.kind == QLatin1String("qrcode"))
                texts << e.text;
        // Comparing the whole list also proves that there is exactly one QR element on the page.
        EXPECT_EQ(texts, QStringList{kQr});
    }
    printer.MostraPreview = true;
    printer.ImprimirDANFEComoCancelada(&nfe);
    QStringList texts;
    for (const auto& e : shown.last().layout.pages().front().entries)
        if (e.kind == QLatin1String("qrcode"))
            texts << e.text;
    EXPECT_EQ(texts, QStringList{kQr});
}

// Red pixels of the first page of a PDF rendered at 100 dpi.
int RedPixels(const QString& pdf) {
    // With -singlefile pdftoppm adds just ".png" to this root, without a page number, so the name
    // opened below is known in advance.
    const QString png = pdf + QStringLiteral("-red");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, png});
    const QImage image(png + QStringLiteral(".png"));
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 1 or 0. Pure red (255, 0, 0) counts; black fails on red, white
            // and light grey fail on green and blue, and the palest pixels at the edges of red
            // letters are left out.
            red += c.red() > 180 && c.green() < 100 && c.blue() < 100;
        }
    return red;
}

// The place of the access key carries the warning while the note has no status. The middle case is
// the counterpart: an authorised note shows the key in the default colour and has no red on the
// page, so the red of the other two comes from the warning.
TEST_F(Receipt, UnsentNotePrintsItsWarningInRed) {
    struct Case {
        int cStat;
        bool cancellation;
        // The sale and the cancellation layouts name their key element differently.
        const char* element;
    };
    for (const Case c : {Case{0, false, "lChaveDeAcesso"}, Case{100, false, "lChaveDeAcesso"},
                         Case{0, true, "lChaveDeAcessoCanc"}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.cStat).arg(c.cancellation).toStdString());
        nfe.procNFe.cStat = c.cStat;
        // Status and protocol change together, so no case has a protocol without an authorisation.
        nfe.procNFe.nProt = c.cStat ? QStringLiteral("135240000012345") : QString();
        printer.MostraPreview = true;
        if (c.cancellation)
            printer.ImprimirDANFEComoCancelada(&nfe);
        else
            printer.ImprimirDANFE(&nfe);
        // Points into the recorded layout, so it is used up before the next print below. The
        // ASSERT stops the test if the element is missing, since key is dereferenced right after.
        const LayoutRecord::Entry* key = nullptr;
        for (const auto& e : shown.last().layout.pages().front().entries)
            if (e.element == QLatin1String(c.element))
                key = &e;
        ASSERT_TRUE(key);
        const bool unsent = c.cStat == 0;
        EXPECT_EQ(key->text,
                  unsent ? QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ") : FormatAccessKey(Key()));
        // An invalid QColor() means that no colour was set on the element.
        EXPECT_EQ(key->colour, unsent ? QColor(Qt::red) : QColor());
        // Printed a second time as a file, by the operation that matches the preview above.
        if (c.cancellation)
            printer.ImprimirEVENTOPDF(&nfe);
        else
            printer.ImprimirDANFEPDF(&nfe);
        const int red = RedPixels(printer.ArquivoPDF());
        if (unsent) {
            // A floor well above stray pixels and not an exact count, which would depend on how
            // the letters are rendered.
            EXPECT_GT(red, 50);
        } else {
            EXPECT_EQ(red, 0);
        }
    }
}

TEST_F(Receipt, TimesPrintOnTheShopsClock) {
    // Emitted at 08:07:06 in São Paulo, authorised 24 s later by an
    // authority that answered in UTC: whatever this machine's zone, both
    // print as the shop's clock read them.
    nfe.ide.dhEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6), QTimeZone(-3 * 3600));
    // 11:07:30 UTC less three hours is 08:07:30 in the shop.
    nfe.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(11, 7, 30), QTimeZone::utc());
    for (const bool lateral : {false, true}) {
        SCOPED_TRACE(lateral);
        printer.ImprimeQRCodeLateral = lateral;
        // A label and its value may be separate entries; joined with blanks they can be searched
        // as one phrase.
        const QString texts = Texts().join(QLatin1Char(' '));
        EXPECT_TRUE(texts.contains(QStringLiteral("05/03/2024 08:07:06"))) << texts.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Data de Autorização 05/03/2024 08:07:30")))
            << texts.toStdString();
    }
    printer.MostraPreview = true;
    printer.ImprimirDANFEComoCancelada(&nfe);
    const QString texts = shown.last().layout.texts().join(QLatin1Char(' '));
    EXPECT_TRUE(texts.contains(QStringLiteral("Emissão 05/03/2024 08:07:06")))
        << texts.toStdString();
    // The cancellation layout puts the time straight after the protocol number, without the label
    // used on the sale's receipt.
    EXPECT_TRUE(texts.contains(QStringLiteral("135240000012345 05/03/2024 08:07:30")))
        << texts.toStdString();

    // A time kept as the clock's plain reading is the shop's already.
    nfe.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 30));
    EXPECT_TRUE(Texts()
                    .join(QLatin1Char(' '))
                    .contains(QStringLiteral("Data de Autorização 05/03/2024 08:07:30")));
}

// Settings that fix the shop's offset at -04:00 print the times on that
// clock, not on the legal time of the note's state (São Paulo, -03:00).
TEST_F(Receipt, TimesPrintOnTheOffsetTheSettingsFix) {
    // Filled apart and then assigned as a whole; TearDown puts the default back.
    TTimeZoneConf manual;
    manual.SetModoDeteccao(tzManual);
    manual.SetTimeZoneStr(QStringLiteral("-04:00"));
    GetTimeZoneConf().Assign(manual);
    nfe.ide.dhEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6), QTimeZone(-3 * 3600));
    nfe.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(11, 7, 30), QTimeZone::utc());
    const QString texts = Texts().join(QLatin1Char(' '));
    // 08:07:06 at -03:00 is 11:07:06 UTC, which is 07:07:06 at -04:00. The authorisation, 11:07:30
    // UTC, becomes 07:07:30 in the same way, so both times move although they were given in
    // different zones.
    EXPECT_TRUE(texts.contains(QStringLiteral("05/03/2024 07:07:06"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Data de Autorização 05/03/2024 07:07:30")))
        << texts.toStdString();
}

// Walks one note through its consumer states: with a CPF, without a document, and with a foreign
// id. The steps build on each other, so their order matters.
TEST_F(Receipt, HomologationAndConsumer) {
    nfe.dest.CNPJ_CPF = QStringLiteral("52998224725");
    nfe.dest.xNome = QStringLiteral("JOANA PEREIRA");
    QStringList texts = Texts();
    // The warning is printed in two places, and both must carry the two lines.
    EXPECT_EQ(Count(texts, QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO")), 2);
    EXPECT_EQ(Count(texts, QStringLiteral("SEM VALOR FISCAL")), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("CONSUMIDOR CPF: 529.982.247-25")));
    EXPECT_TRUE(texts.contains(QStringLiteral("JOANA PEREIRA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Protocolo de Autorização: 135240000012345")));

    // A consumer who gave no document has no address on the receipt either,
    // whatever the note holds there (the sale fills in the shop's own).
    nfe.dest.enderDest.xLgr = QStringLiteral("RUA DA CONSUMIDORA");
    nfe.dest.enderDest.nro = QStringLiteral("7");
    const auto street = [](const QStringList& t) {
        return t.filter(QStringLiteral("RUA DA CONSUMIDORA")).size();
    };
    // Shows first that the street does print for an identified consumer; without this the zero
    // below would prove nothing.
    EXPECT_EQ(street(Texts()), 1);
    nfe.dest.CNPJ_CPF.clear();
    texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")));
    EXPECT_FALSE(texts.contains(QStringLiteral("JOANA PEREIRA")));
    EXPECT_EQ(street(texts), 0);
    // Prints as a preview because Texts() has already turned MostraPreview on.
    printer.ImprimirDANFEComoCancelada(&nfe);
    texts = shown.last().layout.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")));
    EXPECT_EQ(street(texts), 0);

    nfe.dest.CNPJ_CPF = QStringLiteral("52998224725");
    // Both documents are now filled, and the foreign id is the one that prints.
    nfe.dest.idEstrangeiro = QStringLiteral("X123");
    EXPECT_TRUE(Texts().contains(QStringLiteral("CONSUMIDOR Id. Estrangeiro: X123")));

    nfe.ide.tpAmb = TqvTipoAmbiente::taProducao;
    EXPECT_FALSE(Texts().contains(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO")));
}

// Covers an address that fits once its font is made smaller. The window is built by hand instead
// of through ImprimirDANFE, so that its elements can still be asked for their fonts after the
// layout.
TEST_F(Receipt, UnsentNoteAndAConsultAddressThatFitsOneLine) {
    nfe.procNFe.cStat = 0;
    nfe.procNFe.nProt.clear();
    nfe.infNFeSupl.urlChave =
        QStringLiteral("http://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica");
    printer.MostraPreview = true;
    // The printer is given the note before the window is built on the two of them.
    printer.DefinirNota(&nfe);
    TQvNFeDANFCeFortesFr window(printer, nfe);
    window.Executar(false, false, TQvNFeDANFCeSaida::soNenhuma);
    const LayoutRecord& layout = shown.last().layout;
    const QStringList texts = layout.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ")));
    EXPECT_FALSE(texts.contains(FormatAccessKey(Key())));
    // Without a protocol the copy is named (the memo wraps the line).
    EXPECT_TRUE(texts.join(' ').contains(
        QStringLiteral("NFC-e nº 000000001 Série 001 05/03/2024 08:07:06 Via Empresa")));
    EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("Protocolo de Autorização")));

    const ReportElement* url = window.rlVenda.element(QStringLiteral("lURLConsulta"));
    ASSERT_TRUE(url);
    // The size ends between 5 points and the starting size, below PxFont(13): the font did shrink
    // and stopped in time.
    EXPECT_GE(url->reportFont().pointSize, 5);
    EXPECT_LT(url->reportFont().pointSize, PxFont(13));
    // Finding the address in one entry shows that it was not split; the width check below shows
    // that it does not run past its rectangle.
    const LayoutRecord::Entry* line = layout.pages().front().find(nfe.infNFeSupl.urlChave);
    ASSERT_TRUE(line);
    EXPECT_LE(TextMetrics::widthMm(url->reportFont(), line->text), line->rect.width());
}

// An address too long for one line even at the smallest size wraps: the
// customer must be able to read all of it, on the sale's and on the
// cancellation's receipt.
TEST_F(Receipt, AConsultAddressTooLongForOneLineWrapsWhole) {
    nfe.infNFeSupl.urlChave =
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
                       "ConsultaPublica.aspx");
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        printer.MostraPreview = true;
        if (cancelled)
            printer.ImprimirDANFEComoCancelada(&nfe);
        else
            printer.ImprimirDANFE(&nfe);
        // The pieces are joined with nothing between them, so an address broken over several lines
        // comes together again. The search fails if a break drops or adds a character, or if
        // another text falls between the pieces.
        QString printed;
        for (const auto& e : shown.last().layout.pages().front().entries) {
            // The QR element also carries a long text, but it is drawn as a code and has no line
            // width to check.
            if (e.kind != QLatin1String("text") && e.kind != QLatin1String("memo"))
                continue;
            printed += e.text;
            // Applies to all text and memo lines of the page, not just the address. The hundredth
            // of a millimetre absorbs rounding.
            EXPECT_LE(TextMetrics::widthMm(e.font, e.text), e.rect.width() + 0.01)
                << e.text.toStdString();
        }
        EXPECT_TRUE(printed.contains(nfe.infNFeSupl.urlChave)) << printed.toStdString();
    }
}

TEST_F(Receipt, DiscountsChargesAndChange) {
    TProd& p = nfe.det[0].prod;
    // The item is worth 150,00: less the discount of 2 it is 148,00, and the freight of 10 added
    // further down makes 158,00.
    p.vDesc = 2;
    QStringList texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Desconto")));
    EXPECT_TRUE(texts.contains(QStringLiteral("-2,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Valor Líquido")));
    EXPECT_TRUE(texts.contains(QStringLiteral("148,00")));

    // With a freight the net value moves under the freight.
    p.vFrete = 10;
    texts = Preview().texts(QStringLiteral("rlbDescItem"));
    // The whole band is compared, so a net value still standing under the discount would fail
    // here.
    EXPECT_EQ(texts, QStringList({QStringLiteral("Desconto"), QStringLiteral("-2,00")}));
    texts = shown.last().layout.texts(QStringLiteral("rlbFreteItem"));
    EXPECT_TRUE(texts.contains(QStringLiteral("+10,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("158,00")));

    // With no change in the note itself, the amount must come from TrocoInformado. When that is 0
    // too, the line disappears altogether.
    nfe.pag.vTroco = 0;
    printer.TrocoInformado = 5;
    texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Troco R$")));
    EXPECT_TRUE(texts.contains(QStringLiteral("5,00")));
    printer.TrocoInformado = 0;
    EXPECT_FALSE(Texts().contains(QStringLiteral("Troco R$")));
}

TEST_F(Receipt, WithoutItemsOnlyTotalsAndPayments) {
    printer.ImprimeItens = false;
    const LayoutRecord& layout = Preview();
    // The heading of the columns goes together with the items; a heading with nothing under it
    // would be left otherwise.
    EXPECT_TRUE(layout.texts(QStringLiteral("rlbLegenda")).isEmpty());
    EXPECT_TRUE(layout.texts(QStringLiteral("rlbDetItem")).isEmpty());
    const QStringList texts = layout.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("VALOR TOTAL R$")));
    EXPECT_TRUE(texts.contains(QStringLiteral("FORMA DE PAGAMENTO")));
    EXPECT_TRUE(texts.contains(QStringLiteral("200,00")));
}

TEST_F(Receipt, ItemLinesFitTheirMemo) {
    // A long description with a high price and, below, a short one with a low price, so that both
    // cutting and padding come into play.
    AddItem(nfe, 2, 1234.5).prod.xProd =
        QStringLiteral("LENTE MULTIFOCAL ANTIRREFLEXO COM FILTRO AZUL E TRATAMENTO");
    AddItem(nfe, 3, 9.9).prod.xProd = QStringLiteral("PANO");
    struct Case {
        int largura;
        bool umaLinha;
        int lines; // at least, for the three items
    };
    // On the 58 mm roll a one-line item is wider than the roll even with the
    // shortest description: it wraps rather than runs off the paper.
    for (const Case c : {Case{302, true, 3}, Case{302, false, 3}, Case{219, true, 5}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.largura).arg(c.umaLinha).toStdString());
        printer.LarguraBobina = c.largura;
        // The two switches are set to opposite values, so they never contradict each other
        // whatever the case before left behind.
        printer.SetImprimeEmUmaLinha(c.umaLinha);
        printer.SetImprimeEmDuasLinhas(!c.umaLinha);
        int lines = 0;
        for (const auto& e : Preview().pages().front().entries) {
            if (e.element != QLatin1String("mLinhaItem"))
                continue;
            ++lines;
            // Measured with the printer's own item font; another font would give widths that say
            // nothing about the paper.
            const double w = TextMetrics::widthMm(printer.FonteLinhaItem, e.text);
            EXPECT_LE(w, e.rect.width()) << e.text.toStdString();
            // Padded between the columns to reach the width less 40 pixels.
            if (c.umaLinha && c.largura == 302) {
                EXPECT_GE(w, e.rect.width() - Px(40)) << e.text.toStdString();
            }
        }
        // Three items giving at least five lines on the narrow roll means that some of them
        // wrapped.
        EXPECT_GE(lines, c.lines);
    }
    // The printed item font is the fixed-pitch twin.
    EXPECT_EQ(ReportFont::printedFamily(QStringLiteral("Lucida Console")),
              QStringLiteral("Liberation Mono"));
}

// Finds the expected length the slow way and compares it with what AjustarTextoLargura returns.
// The comparison is strict: a length exactly as wide as the space is already too long. Text that
// fills the width from the start, or a width of 0, keeps its own length.
TEST_F(Receipt, WidenedTextIsTheLastLengthNarrowerThanTheWidth) {
    const ReportFont font{QStringLiteral("Lucida Console"), 7};
    const QString text = QStringLiteral("|1|UN X 10,00|10,00");
    for (const double width : {0.0, 5.0, 20.0, 40.5, 63.3, 120.0}) {
        SCOPED_TRACE(width);
        // The length grown one blank at a time.
        int n = int(text.size());
        if (width > 0)
            while (TextMetrics::widthMm(font, WidenText(text, n + 1)) < width)
                ++n;
        EXPECT_EQ(TDFeReportFortes::AjustarTextoLargura(text, width, font), WidenText(text, n));
    }
}

// Follows one printer from a given note to a component with no notes, then to one with ten, and
// finally to no component. The three failing calls are told apart by their messages.
TEST_F(Receipt, PrintOperations) {
    // Cancellation receipt to PDF.
    printer.ImprimirEVENTOPDF(&nfe);
    // The "-cancelado" part keeps this file beside the sale's receipt, whose name is the key and
    // "-nfe.pdf", instead of replacing it.
    const QString cancelado = printer.PathPDF() + Key() + QStringLiteral("-cancelado-nfe.pdf");
    EXPECT_EQ(printer.ArquivoPDF(), cancelado);
    const QString text = RunTool(QStringLiteral("pdftotext"), {cancelado, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("DOCUMENTO CANCELADO"))) << text.toStdString();
    EXPECT_TRUE(BarcodesOf(cancelado).contains(QStringLiteral("QR-Code:") + kQr));

    // With no note, note 0 of the component, and only that one.
    TQvNFe component;
    printer.SetQvNFe(&component);
    try {
        printer.ImprimirDANFE();
        // Reached only when the call above did not throw; without it a missing error would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EQvNFeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nenhuma NFC-e carregada no componente QvNFe"));
    }
    // The notes get the numbers 100 to 109, so the number on the receipt tells which of them was
    // printed: note 0 is 000000100.
    for (int i = 0; i < 10; ++i)
        FillReceipt(component.NotasFiscais.AppendNote().Document, 100 + i);
    printer.MostraPreview = true;
    const size_t before = shown.shown().size();
    printer.ImprimirDANFE();
    // Exactly one more report: the other nine notes must not be printed.
    ASSERT_EQ(shown.shown().size(), before + 1);
    const QStringList texts = shown.last().layout.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("NFC-e nº 000000100 Série 001 05/03/2024 08:07:06")));
    // The caption ends in ".xml" although a receipt is shown, and it is built from the key of the
    // printed note.
    EXPECT_EQ(shown.last().caption,
              OnlyDigits(component.NotasFiscais.NoteAt(0).Document.infNFe.Id) +
                  QStringLiteral("-nfe.xml"));

    try {
        printer.ImprimirINUTILIZACAO();
        ADD_FAILURE() << "no error";
    } catch (const EQvNFeException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("ImprimirINUTILIZACAO não implementado em: TQvNFeDANFCeFortes"));
    }

    // No component and a component without notes are different errors. It also detaches the
    // printer from the local component, which is destroyed before the fixture's printer.
    printer.SetQvNFe(nullptr);
    try {
        printer.ImprimirDANFE();
        ADD_FAILURE() << "no error";
    } catch (const EQvNFeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Componente QvNFe não atribuído"));
    }
}

} // namespace
