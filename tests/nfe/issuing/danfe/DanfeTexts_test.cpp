/*
 * Checks the texts, numbers, file names and layout helpers behind a DANFE, mostly by calling the
 * printer's text methods directly on the sample note instead of printing a page. googletest builds
 * a new fixture for each test, so the printer and the note start fresh and the data folder points
 * at a temporary directory. Inside a test, settings and note changes pile up from one check to the
 * next, so moving a block can change what the checks below it see. Many expected texts are
 * compared whole, and their leading blanks, CRLF pairs and Brazilian separators are part of the
 * contract.
 */
#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/DanfeRules.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/services/component/EQvNFeException.h"
#include "platform/locale/RegionalSettings.h"
#include "platform/report/TextMetrics.h"
#include "tests/nfe/issuing/danfe/DanfeSamples.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

class DanfeTexts : public DanfeTest {};

TEST_F(DanfeTexts, DecimalPlacesAreClampedAndQuantitiesFollowThem) {
    TCasasDecimais& c = printer.CasasDecimais;
    // The setters clamp instead of rejecting: 7 places for qCom become 4, 12 for vUnCom become 10,
    // and a negative count becomes 0.
    c.SetqCom(7);
    c.SetvUnCom(12);
    EXPECT_EQ(c.qCom(), 4);
    EXPECT_EQ(c.vUnCom(), 10);
    c.SetqCom(-1);
    EXPECT_EQ(c.qCom(), 0);

    // With true the decimals are kept even on a whole number, so 1234 at three places gives
    // 1.234,000. With false a whole 3 loses them, while 2.5 still gets the full two places.
    c.SetqCom(3);
    EXPECT_EQ(printer.TextoQuantidade(true, 1234), QStringLiteral("1.234,000"));
    EXPECT_EQ(printer.TextoQuantidade(false, 3), QStringLiteral("3"));
    c.SetqCom(2);
    EXPECT_EQ(printer.TextoQuantidade(false, 2.5), QStringLiteral("2,50"));
    // In mask mode the mask decides the places: vUnCom still holds 10 from above, yet two decimals
    // come out. The mask is written with a comma for thousands and a point for decimals, and the
    // result still has the Brazilian ones.
    c.Formato = TDetFormato::tdetMascara;
    c.MaskvUnCom = QStringLiteral("###,###,###,##0.00");
    EXPECT_EQ(printer.TextoValorUnitario(1234.5), QStringLiteral("1.234,50"));
}

TEST_F(DanfeTexts, NumbersAreBrazilianWhateverTheRegionalSettings) {
    RegionalSettings english;
    english.decimalSeparator = QLatin1Char('.');
    english.thousandSeparator = QLatin1Char(',');
    RegionalSettings::install(english);
    // Both texts are taken while the English settings are installed. The reset comes before the
    // checks so that these settings do not outlast the part that needs them.
    const QString text = BrazilianNumberText(1234567.891);
    const QString quantity = printer.TextoQuantidade(true, 1234);
    RegionalSettings::reset();
    EXPECT_EQ(text, QStringLiteral("1.234.567,89"));
    EXPECT_EQ(quantity, QStringLiteral("1.234,00"));
}

TEST_F(DanfeTexts, DocumentsReferencesAndAdditionalTexts) {
    // The count of digits picks the label: 14 make a CNPJ, 11 a CPF. The leading blank belongs to
    // the text, an empty number gives no label at all, and a number that already has its
    // punctuation comes out the same as the bare digits.
    EXPECT_EQ(printer.TextoDocumento(QStringLiteral("11222333000181")),
              QStringLiteral(" CNPJ: 11.222.333/0001-81"));
    EXPECT_EQ(printer.TextoDocumento(QStringLiteral("12345678909")),
              QStringLiteral(" CPF: 123.456.789-09"));
    EXPECT_EQ(printer.TextoDocumento(QString()), QString());
    EXPECT_EQ(printer.TextoDocumento(QStringLiteral("11.222.333/0001-81")),
              QStringLiteral(" CNPJ: 11.222.333/0001-81"));

    printer.ImprimeCodigoEan = true;
    // SEM GTIN counts as having no bar code, so the item falls back to its own code, trimmed. A
    // real GTIN wins over that code.
    EXPECT_EQ(printer.CodigoDoItem(QStringLiteral("SEM GTIN"), QStringLiteral(" 77 ")),
              QStringLiteral("77"));
    EXPECT_EQ(printer.CodigoDoItem(QStringLiteral("7891234567895"), QStringLiteral("77")),
              QStringLiteral("7891234567895"));

    // Two referenced NF-e keys share one label; an NFC-e key has its own.
    const QString k1 = OnlyDigits(nfe.infNFe.Id);
    // Index 43 is the last of the key's 44 digits, the check digit. Changing it gives a second,
    // distinct key, and the list prints it without asking for a valid check digit.
    QString k2 = k1;
    k2[43] = QLatin1Char(k1[43] == QLatin1Char('1') ? '2' : '1');
    nfe.ide.NFref.Add().refNFe = k1;
    nfe.ide.NFref.Add().refNFe = k2;
    EXPECT_EQ(printer.TextoDocsReferenciados(nfe),
              QStringLiteral("NFe Ref.:(") + FormatAccessKey(k1) + QStringLiteral("), (") +
                  FormatAccessKey(k2) + QStringLiteral(")\r\n"));
    QString nfce = k1;
    // Digits 20 and 21 hold the model, after 2 for the state, 4 for year and month and 14 for the
    // CNPJ. Turning 55 into 65 makes it an NFC-e key, which opens a new label within the same
    // list.
    nfce.replace(20, 2, QStringLiteral("65"));
    nfe.ide.NFref.Add().refNFe = nfce;
    EXPECT_TRUE(printer.TextoDocsReferenciados(nfe).contains(QStringLiteral(", NFCe Ref.:(")));

    nfe.infAdic.infCpl = QStringLiteral("LINHA A;LINHA B");
    nfe.infAdic.infAdFisco = QStringLiteral("FISCO");
    // The three references added above would otherwise join the text. What remains puts the tax
    // authority's text first, then a line break and a blank, and turns the semicolon of infCpl
    // into a line break.
    printer.ExibeDadosDocReferenciados = false;
    EXPECT_EQ(printer.DadosAdicionaisCompletos(nfe),
              QStringLiteral("FISCO\r\n LINHA A\r\nLINHA B"));
    nfe.infAdic.infAdFisco = QStringLiteral("FISCO;");
    EXPECT_EQ(printer.TextoInfAdFisco(nfe), QStringLiteral("FISCO;"));

    // Each process ends with its own separator, the last one included, so two entries give two
    // captions and a trailing "; ".
    TprocRefCollectionItem& p1 = nfe.infAdic.procRef.Add();
    p1.nProc = QStringLiteral("1");
    p1.indProc = TqvIndProc::ipSEFAZ;
    nfe.infAdic.procRef.Add().nProc = QStringLiteral("2");
    EXPECT_TRUE(printer.TextoProcRef(nfe).endsWith(QStringLiteral("; ")));
    EXPECT_EQ(printer.TextoProcRef(nfe).count(QStringLiteral("PROCESSO OU ATO")), 2);
}

TEST_F(DanfeTexts, ItemTaxesDiscountsAndDetails) {
    // 12.34 of tax on a product value of 100 is 12,34%. With a product value of 0 there is nothing
    // to divide by, so the percentage is left out and the amount stays.
    TDetCollectionItem& item = nfe.det[0];
    item.prod.vProd = 100;
    item.imposto.vTotTrib = 12.34;
    printer.ExibeTotalTributosItem = true;
    EXPECT_EQ(printer.TextoTributosAprox(nfe, 0),
              QStringLiteral("\r\nVal Aprox Tributos: 12,34 (12,34%)"));
    item.prod.vProd = 0;
    EXPECT_EQ(printer.TextoTributosAprox(nfe, 0), QStringLiteral("\r\nVal Aprox Tributos: 12,34"));

    // 5 on 2 x 50 = 100 is also 5 percent, so both modes return 5 here. In percentage mode a zero
    // quantity returns 0 instead of dividing by zero.
    printer.ImprimeDescPorPercentual = true;
    EXPECT_DOUBLE_EQ(printer.DescontoDoItem(2, 50, 5), 5);
    EXPECT_DOUBLE_EQ(printer.DescontoDoItem(0, 50, 5), 0);
    printer.ImprimeDescPorPercentual = false;
    EXPECT_DOUBLE_EQ(printer.DescontoDoItem(2, 50, 5), 5);

    // While the base is ptValorNF the custom percentage reads 0, even right after 10 was set.
    printer.SetTributosPercentual(TqvPercentualTributos::ptValorNF);
    printer.SetTributosPercentualPersonalizado(10);
    EXPECT_EQ(printer.TributosPercentualPersonalizado(), 0);

    TveicProd& v = nfe.det[1].prod.veicProd;
    v.chassi = QStringLiteral("9BW");
    v.anoMod = 2024;
    const QString vehicle = printer.TextoVeiculo(nfe, 1);
    EXPECT_TRUE(vehicle.startsWith(QStringLiteral("\r\nCHASSI: 9BW\r\nNOME DA COR: ")));
    EXPECT_TRUE(vehicle.contains(QStringLiteral("ANO DO MODELO: 2024\r\n")));
    // Without line breaks " - " takes the place of each CRLF, the leading one included. The
    // medicine text further down still runs under this setting.
    printer.QuebraLinhaEmDetalhamentos = false;
    EXPECT_TRUE(printer.TextoVeiculo(nfe, 1).startsWith(QStringLiteral(" - CHASSI: 9BW - ")));
    // The chassis decides whether there is a vehicle text: once it is empty nothing prints,
    // although the model year is still 2024.
    v.chassi.clear();
    EXPECT_EQ(printer.TextoVeiculo(nfe, 1), QString());

    // With the set of details emptied, the ANVISA code is all that prints for a medicine. Batches
    // differ: with DetRastros empty, L1 gives no text. A nozzle number alone gives no fuel text
    // either.
    printer.DetMedicamentos.clear();
    nfe.det[1].prod.med.Add().cProdANVISA = QStringLiteral("123");
    EXPECT_EQ(printer.TextoMedicamentos(nfe, 1), QStringLiteral(" - C.P. ANVISA 123 - "));
    nfe.det[1].prod.comb.encerrante.nBico = 3;
    EXPECT_EQ(printer.TextoCombustivel(nfe, 1), QString());
    printer.DetRastros.clear();
    nfe.det[1].prod.rastro.Add().nLote = QStringLiteral("L1");
    EXPECT_EQ(printer.TextoRastros(nfe, 1), QString());
    EXPECT_EQ(printer.TextoVeiculo(nfe, 9), QString());
}

TEST_F(DanfeTexts, PaymentsGoToTheAdditionalDataOnlyWhenAsked) {
    // The sample note already has one payment, so the new one sits at index 1 and closes the text.
    // The single ", " counted below is the separator between the two, as the decimal comma has no
    // blank after it.
    nfe.pag.Add().tPag = TqvTPag::fpDinheiro;
    nfe.pag[1].vPag = 10;
    printer.ExibeCampoDePagamento = TqvInformacoesDePagamento::eipQuadro;
    EXPECT_EQ(printer.TextoPagamentos(nfe), QString());
    printer.ExibeCampoDePagamento = TqvInformacoesDePagamento::eipAdicionais;
    const QString text = printer.TextoPagamentos(nfe);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Pagamento(s): (")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" R$10,00)\r\n")));
    EXPECT_EQ(text.count(QStringLiteral(", ")), 1);

    TQvNFeDANFCEClass receipt;
    TpagCollectionItem card;
    card.tPag = TqvTPag::fpCartaoCredito;
    card.cAut = QStringLiteral("999");
    receipt.DescricaoPagamentos.insert(TDescricaoPagamento::icaAutorizacao);
    EXPECT_TRUE(receipt.DescricaoPagamento(card).endsWith(QStringLiteral("- Aut: 999")));
    // The two layouts exclude each other: choosing two lines afterwards switches the single line
    // off.
    receipt.SetImprimeEmUmaLinha(true);
    receipt.SetImprimeEmDuasLinhas(true);
    EXPECT_FALSE(receipt.ImprimeEmUmaLinha());
}

TEST_F(DanfeTexts, UnimplementedPrintsNameTheOperationAndTheClass) {
    // The exception is caught by hand because its message matters as well as its type. FAIL covers
    // the case where nothing is thrown.
    try {
        printer.ImprimirDANFEResumido();
        FAIL() << "no error";
    } catch (const EQvNFeException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("ImprimirDANFEResumido não implementado em: TQvNFeDANFeRL"));
    }
}

TEST_F(DanfeTexts, PortraitKeepsTheEanColumnOff) {
    // The order of calls matters: in portrait the flag is refused, so it is set again once the
    // orientation is landscape. Going back to portrait makes it read false without another call.
    printer.SetTipoDANFE(TqvTipoImpressao::tiRetrato);
    printer.SetExibeEAN(true);
    EXPECT_FALSE(printer.ExibeEAN());
    printer.SetTipoDANFE(TqvTipoImpressao::tiPaisagem);
    printer.SetExibeEAN(true);
    EXPECT_TRUE(printer.ExibeEAN());
    printer.SetTipoDANFE(TqvTipoImpressao::tiRetrato);
    EXPECT_FALSE(printer.ExibeEAN());
}

TEST_F(DanfeTexts, PdfFolderAndNames) {
    SetDataFolder(QStringLiteral("/srv/dados"));
    TQvNFeDANFeRL p;
    EXPECT_EQ(p.PathPDF(), QStringLiteral("/srv/dados/pdf/"));
    // A path ending in a PDF name is trimmed and split: the folder goes to PathPDF, the last part
    // to NomeDocumento. The name's setter splits in the same way, and adds .pdf to a name without
    // it.
    p.SetPathPDF(QStringLiteral(" /srv/x/nota.pdf "));
    EXPECT_EQ(p.PathPDF(), QStringLiteral("/srv/x/"));
    EXPECT_EQ(p.NomeDocumento(), QStringLiteral("nota.pdf"));
    p.SetNomeDocumento(QStringLiteral("recibo"));
    EXPECT_EQ(p.NomeDocumento(), QStringLiteral("recibo.pdf"));
    p.SetNomeDocumento(QStringLiteral("/srv/y/outro.pdf"));
    EXPECT_EQ(p.PathPDF(), QStringLiteral("/srv/y/"));
    EXPECT_EQ(p.NomeDocumento(), QStringLiteral("outro.pdf"));
    p.SetNumCopias(-2);
    EXPECT_EQ(p.NumCopias(), 1);

    // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
    // exception and checks its type. A name made of blanks counts as no name.
    EXPECT_THROW(
        {
            try {
                TDFeReportFortes::AjustarFiltroPDF(p, QStringLiteral("  "));
            } catch (const EQvNFeException& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
                throw;
            }
        },
        EQvNFeException);
    // A bare file name goes to the data folder, never beside the program.
    QTemporaryDir data;
    // p still has /srv/y/ as its PDF folder from above, so the result also shows that a bare name
    // goes to the data folder and not to PathPDF.
    SetDataFolder(data.path());
    EXPECT_EQ(TDFeReportFortes::AjustarFiltroPDF(p, QStringLiteral("nota.pdf")),
              data.filePath(QStringLiteral("nota.pdf")));
}

TEST_F(DanfeTexts, HelpersOfTheLayouts) {
    // The expanded logo takes the whole geometry once any part is set.
    LogoBox logo{QRectF(2, 14, 268, 101)};
    TExpandeLogoMarcaConfig config;
    config.Largura = 300;
    // Just the width is set, so left, top and height come out as 0 instead of keeping the box's 2,
    // 14 and 101.
    TDFeReportFortes::AjustarLogoExpandido(logo, config);
    EXPECT_EQ(logo.rect, QRectF(0, 0, 300, 0));

    // A logo from a file, from its own bytes, or none.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = dir.path() + QStringLiteral("/logo.png");
    ASSERT_TRUE(image.save(file));
    QImage loaded;
    EXPECT_TRUE(TDFeReportFortes::CarregarLogo(loaded, file));
    EXPECT_EQ(loaded.size(), QSize(4, 3));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // Latin-1 maps each byte to one character and back, so the binary picture survives the trip
    // through a QString.
    EXPECT_TRUE(TDFeReportFortes::CarregarLogo(loaded, QString::fromLatin1(bmp)));
    // A text that is neither a file nor a picture also clears the image loaded before, so no old
    // logo is left behind.
    EXPECT_FALSE(TDFeReportFortes::CarregarLogo(loaded, QStringLiteral("nada")));
    EXPECT_TRUE(loaded.isNull());

    // Widening spreads blanks over the marks and stays under the width.
    EXPECT_EQ(WidenText(QStringLiteral("A|B|C"), 8), QStringLiteral("A   B  C"));
    const ReportFont f = ReportFont::arial(8);
    const double width = TextMetrics::widthMm(f, QStringLiteral("AB")) * 3;
    const QString wide = TDFeReportFortes::AjustarTextoLargura(QStringLiteral("A|B"), width, f);
    // The two checks fix the result from both sides: it is narrower than the box, and one more
    // blank would reach the width, give or take 0.01 mm.
    EXPECT_LT(TextMetrics::widthMm(f, wide), width);
    EXPECT_GE(TextMetrics::widthMm(f, wide + QLatin1Char(' ')), width - 0.01);

    // A long key shrinks to its box.
    const QString key = FormatAccessKey(nfe.infNFe.Id);
    const double size = TDFeReportFortes::AjustarFonteMemo(ReportFont::arial(12), key, 60, 1);
    EXPECT_LT(size, 12);
    EXPECT_LE(TextMetrics::widthMm(ReportFont::arial(size), key), 60);

    // The QR code picture: one pixel per module and a one-module quiet zone.
    QImage qr;
    PintarQRCode(QStringLiteral("https://nfce.fazenda.sp.gov.br/qrcode?p=1"), qr, QrLevel::L);
    ASSERT_FALSE(qr.isNull());
    // A QR code has 21 modules a side, or 4 more for each larger version, and the border adds 2.
    // With 29 modules the picture is 31 pixels wide, and 31 - 2 - 21 = 8 divides by 4.
    EXPECT_EQ((qr.width() - 2 - 21) % 4, 0);
    EXPECT_EQ(qr.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Pixel (1, 1) is the dark corner of the finder pattern, just inside the white border. The
    // mask drops the alpha bits.
    EXPECT_EQ(qr.pixel(1, 1) & 0xFFFFFF, 0u);
}

TEST_F(DanfeTexts, TheAdditionalDataSplitsAtABlankAndLosesNothing) {
    QString text;
    // Numbered words make a lost or repeated one show up in the comparison, and a newline after
    // every fortieth gives the split both kinds of gap to deal with.
    for (int i = 0; text.size() < 5000; ++i)
        text +=
            QStringLiteral("palavra%1 ").arg(i) + (i % 40 == 39 ? QStringLiteral("\n") : QString());
    text = text.trimmed();
    const ReportFont f = ReportFont::arial(8);
    const DanfeDivisao d = DividirDadosAdicionais(text, f, 120, 30);
    ASSERT_TRUE(d.continua);
    const qsizetype cut = d.texto.size();
    EXPECT_TRUE(text[cut] == QLatin1Char(' ') || text[cut] == QLatin1Char('\n'));
    // The character at the cut belongs to neither half, so it has to be put back to rebuild the
    // text.
    EXPECT_EQ(d.texto + text[cut] + d.continuacao, text);
    const double line = TextMetrics::lineHeightMm(f);
    EXPECT_LE(TextMetrics::wrap(f, d.texto, 120).size() * line, 30 + 1e-6);
    // The next word would not have fitted.
    const qsizetype next = text.indexOf(QRegularExpression(QStringLiteral("[ \n]")), cut + 1);
    EXPECT_GT(TextMetrics::wrap(f, text.left(next), 120).size() * line, 30);

    EXPECT_FALSE(DividirDadosAdicionais(QStringLiteral("curto"), f, 120, 30).continua);
}

} // namespace
