/*
 * Builds the portrait A4 DANFE of one NF-e as a tree of report bands, working in pixels that Px
 * turns into millimetres. Preparar is the entry point: it reads the printer settings into members,
 * then calls one method per box, and each adds child bands to the page header, title, column
 * header, detail, summary or footer. Fixed texts are computed during that build, while page
 * numbers, item rows and print conditions are callbacks run as pages are produced. The item table
 * is described twice, by CabecalhoItens for titles and Itens for rows, and the two must agree on
 * column positions and on the flags totalLiquido_ and desconto_.
 */
#include "nfe/issuing/danfe/TfrlDANFeRLRetrato.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/model/NFeDescriptions.h"
#include "nfe/model/PrintDescriptions.h"
#include "nfe/model/TNFe.h"
#include "platform/locale/Clock.h"
#include "platform/report/TextMetrics.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qv::nfe {

namespace {

// Short name for the content width in pixels. Many positions below are literals that end at 740,
// such as 558 + 182 in Pagamentos or 602 + 138 in Canhoto, so a new width means moving those as
// well.
constexpr double W = TfrlDANFeRLRetrato::kLargura;
constexpr double kTitulo = 12;           // band title above a box
// Rodape adds this height to the band and moves everything in it down by the same amount.
constexpr double kFaixaHomologacao = 22; // the homologation warning's strip
const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignTop;

// Print condition for bands that hang from a repeating header or footer but belong to the first
// page alone: the stub, its cut line, the ISSQN box and the additional data.
bool PaginaUm(const ReportContext& c) {
    return c.pageNumber() == 1;
}

// Pads the number with zeros to nine digits, so 1234 gives "Nº 000001234". The width is a minimum,
// so a longer number is not cut.
QString NumeroNota(const TNFe& nfe) {
    return QStringLiteral("Nº ") + QStringLiteral("%1").arg(nfe.ide.nNF, 9, 10, QLatin1Char('0'));
}

// Pads the series to at least three digits: 1 gives "SÉRIE 001".
QString SerieNota(const TNFe& nfe) {
    return QStringLiteral("SÉRIE ") +
           QStringLiteral("%1").arg(nfe.ide.serie, 3, 10, QLatin1Char('0'));
}

// The item columns: dividers and titles.
struct Coluna {
    // Left and right limits in pixels. The header draws a divider only at x1, so the right edge of
    // a column is the line of its neighbour.
    double x1;
    double x2;
    QString titulo;
};

} // namespace

// The band helper gets a provisional width slack of 0 here and is replaced in Preparar. The row
// count is taken now, so the items must already be in the note when the report is constructed.
TfrlDANFeRLRetrato::TfrlDANFeRLRetrato(TNFe& nfe, TQvNFeDANFeRL& printer)
    : TfrlDANFeRL(nfe, printer, QStringLiteral("Danfe Retrato")), b_(printer, 0),
      rows_(nfe.det.Count()) {}

TfrlDANFeRLRetrato::~TfrlDANFeRLRetrato() = default;

// Lays out the whole report once. The settings, fonts, status and identification come first
// because the box methods read them from members. The bands follow in the order they are to
// appear, and the watermark comes last because it needs the finished layout.
void TfrlDANFeRLRetrato::Preparar() {
    // Replaces the helper made in the constructor, now with the real PDF width slack. It has to
    // precede every use of b_, the fonts for the additional data included.
    b_ = DanfeBands(fpDANFe, FolgaLarguraPDF);
    page() = PageSetup::a4();
    TDFeReportFortes::AjustarMargens(*this, fpDANFe);
    defaultFont() = ReportFont::arial(7);
    // The report receives the address of the member, so rows_ has to stay in place for as long as
    // the report prints.
    setRows(&rows_);
    status_ = StatusDaNota(fpNFe, fpDANFe);
    id_ = IdentificacaoDaNota(fpNFe, fpDANFe);
    setCaption(id_.chave);
    // Read by both CabecalhoItens and Itens, so the titles and the row texts follow the same
    // choice.
    totalLiquido_ = TotalLiquidoDaImpressao(fpDANFe);
    // Decides from the note's total discount whether the table has a discount column. True gives
    // four value columns between 359 and 554, false gives three wider ones over the same span.
    desconto_ = fpDANFe.ExibeDescontoItem(fpNFe.total.ICMSTot.vDesc.ToDouble());
    // Row height in pixels, never under 12: a setting of 20 gives 20, while 0 or 10 gives 12.
    alturaItem_ = fpDANFe.EspacoEntreProdutos >= 13 ? fpDANFe.EspacoEntreProdutos : 12;
    TDFeReportFortes::CarregarLogo(logo_, fpDANFe.Logo);
    // With no path, a path that is not a file, or an image that fails to load, marca_ stays null
    // and the watermark block at the end is skipped.
    if (!fpDANFe.MarcadAgua.isEmpty() && QFileInfo(fpDANFe.MarcadAgua).isFile())
        marca_.load(fpDANFe.MarcadAgua);

    // The additional data: what fits the box, and the rest continued after
    // the items.
    divisao_ = InformacoesDaNota(fpNFe, fpDANFe, b_.informacoes(), Px(kLarguraInformacoes),
                                 Px(kAlturaInformacoes));
    QuantidadeItens = fpNFe.det.Count();

    // The stub goes either to the top of the page header here or to the end of the footer in
    // Rodape. Both places test the same setting, so it is printed once.
    const bool rodape = fpDANFe.PosCanhoto == TPosRecibo::prRodape;
    ReportBand& cabecalho = pageHeader(0);
    if (!rodape)
        Canhoto(cabecalho, false);
    // The emitter block of 117, two rows of boxes and a gap of 2: with a row height of 30 that
    // makes 179 pixels. The 117 repeats topo in Emitente, and the two must change together. No
    // print condition is set, so this block comes back on each page with its page number.
    ReportBand& emitente = child(cabecalho, Px(117 + 2 * fpDANFe.AltLinhaComun + 2));
    emitente.rename(QStringLiteral("rlbEmitente"));
    Emitente(emitente);

    // These boxes hang from the title band, not from the page header, so they are not repeated on
    // later pages. The order of the calls is the order on paper.
    ReportBand& titulo = title(0);
    Destinatario(titulo);
    // The street decides whether the pickup address is printed. A record with a name but no street
    // gives no box, and the same test applies to the delivery address below.
    if (!fpNFe.retirada.xLgr.isEmpty())
        Local(titulo, QStringLiteral("INFORMAÇÕES DO LOCAL DE RETIRADA"), fpNFe.retirada);
    if (!fpNFe.entrega.xLgr.isEmpty())
        Local(titulo, QStringLiteral("INFORMAÇÕES DO LOCAL DE ENTREGA"), fpNFe.entrega);
    Fatura(titulo);
    Duplicatas(titulo);
    Pagamentos(titulo);
    Imposto(titulo);
    Transporte(titulo);

    ReportBand& colunas = columnHeader(0);
    // The stamp sits in the column header, above the item titles. Without a stamp text no band is
    // created, so no room is lost.
    if (!status_.carimbo.isEmpty()) {
        ReportBand& carimbo = child(colunas, Px(34));
        b_.texto(carimbo, status_.carimbo, 0, 2, W, 30, b_.fonte(20, true), Qt::AlignCenter)
            .fill(DanfeBands::cinza());
    }
    if (id_.avisoContingencia) {
        // 16 pixels hold the warning alone, from 2 to 14. With the contingency entry on a second
        // line, from 15 to 27, the band needs 28.
        ReportBand& aviso = child(colunas, Px(id_.entradaContingencia.isEmpty() ? 16 : 28));
        b_.texto(aviso, id_.textoAviso, 0, 2, W, 12, b_.fonte(9, true), kCentro);
        if (!id_.entradaContingencia.isEmpty())
            b_.texto(aviso, id_.entradaContingencia, 0, 15, W, 12, b_.fonte(7), kCentro);
    }
    // The band is kept because the watermark is hung from it further down.
    ReportBand& titulos = CabecalhoItens(colunas);
    Itens();
    // The summary band exists only when the additional data did not fit the box, as
    // InformacoesDaNota decided above.
    if (divisao_.continua)
        Continuacao();
    Rodape(pageFooter(0));

    if (!marca_.isNull()) {
        // The watermark lies under the items, in the room every page leaves
        // them between their titles and what follows.
        const double espaco =
            std::min(DanfeBands::espacoDosItens(*this, 1), DanfeBands::espacoDosItens(*this, 2));
        // The band height comes back in millimetres, and 96 / 25.4 turns it into the pixels
        // marcaDagua works with. Using the smaller room of pages 1 and 2 keeps one image size for
        // all pages. As a part of the titles band, the image appears wherever the titles do.
        titulos
            .image(marca_,
                   DanfeBands::marcaDagua(W / 2 + 0.5, 60, titulos.height() * 96 / 25.4, espaco))
            .name(QStringLiteral("rliMarcaDagua1"));
    }
}

// Builds the receipt stub for the first page, in a bar layout or a boxed layout, with a dashed cut
// line on the side facing the rest of the page: above the stub at the foot, below it at the top.
// On continuous forms the bands keep their heights but stay empty, so what follows does not move.
void TfrlDANFeRLRetrato::Canhoto(ReportBand& parent, bool rodape) {
    const bool resumo = fpDANFe.ExibeResumoCanhoto;
    // Height of the declaration row in the boxed layout, larger when the summary line is shown.
    // The signature row adds 25, so h is 50 with the summary and 40 without it.
    const double l = resumo ? 25 : 15;
    const double h = l + 25;
    const QString primeira =
        QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL "
                       "INDICADO AO LADO")
            .arg(fpNFe.emit.xNome);
    const bool continuo = fpDANFe.FormularioContinuo;
    // The dashed line lies in the middle of a 15 pixel band. On continuous forms it is left out
    // but the band still takes its room.
    const auto divisao = [&](ReportBand& band) {
        if (!continuo)
            band.line(QPointF(0, Px(7)), QPointF(Px(W), Px(7)), 0.2).dashed();
    };
    if (rodape) {
        ReportBand& d = child(parent, Px(15));
        d.printIf(PaginaUm);
        divisao(d);
    }
    // The bar layout takes 85 or 65 pixels. The boxed one takes h + 1, 51 or 41, the extra pixel
    // leaving room for the lower border.
    ReportBand& band =
        child(parent, Px(fpDANFe.PosCanhotoLayout == TPosReciboLayout::prlBarra ? (resumo ? 85 : 65)
                                                                                : h + 1));
    band.printIf(PaginaUm);
    if (!continuo) {
        const QString texto = ResumoCanhoto(fpNFe, fpDANFe);
        if (fpDANFe.PosCanhotoLayout == TPosReciboLayout::prlBarra) {
            // Must equal the height given to the band above. The frame is drawn one pixel shorter
            // so that its lower line stays inside.
            const double bh = resumo ? 85 : 65;
            // The divider under the declaration: at 35 with the summary line, at 20 without it.
            const double linha = resumo ? 15 + 20 : 10 + 10;
            DanfeBands::caixa(band, 0, 0, W, bh - 1);
            b_.texto(band, primeira, 3, 2, 440, 8, b_.fonte(5.5));
            if (resumo)
                b_.texto(band, texto, 3, 17, 440, 9, b_.fonte(6));
            // Places the number and series near the middle of the upper row: 35 / 2 - 5 = 12.5
            // with the summary, otherwise 1.
            const double y = resumo ? linha / 2 - 5 : 1;
            b_.texto(band, QStringLiteral("NF-e"), 450, y, 38, 12, b_.fonte(9, true));
            b_.texto(band, NumeroNota(fpNFe), 490, y, 108, 12, b_.fonte(9, true));
            b_.texto(band, SerieNota(fpNFe), 600, y, 138, 12, b_.fonte(9));
            DanfeBands::linha(band, 0, linha, W, linha);
            DanfeBands::linha(band, 102, linha, 102, bh - 1);
            DanfeBands::linha(band, 447, linha, 447, bh - 1);
            b_.texto(band, QStringLiteral("DATA DE RECEBIMENTO"), 3, linha + 3, 96, 8,
                     b_.legenda());
            b_.texto(band, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), 105,
                     linha + 3, 330, 8, b_.legenda());
            // The key is copied into the callback, which runs at print time. The height is held to
            // what the lower row leaves: 85 - 35 - 8 = 42 or 65 - 20 - 8 = 37, so the limit of 35
            // applies in both forms.
            band.barcode(
                BarcodeType::Code128, [k = id_.chave](const ReportContext&) { return k; },
                PxRect(455, linha + 4, 278, std::min(35.0, bh - linha - 8)));
        } else {
            DanfeBands::caixa(band, 0, 0, W, h);
            // Splits off the right-hand part for number and series. The horizontal line at l stops
            // here too, so that part stays one tall box.
            DanfeBands::linha(band, 602, 0, 602, h);
            DanfeBands::linha(band, 0, l, 602, l);
            DanfeBands::linha(band, 102, l, 102, h);
            b_.texto(band, primeira, 3, 2, 596, 8, b_.fonte(5.5));
            // The summary occupies 12 to 22, inside the declaration row of 25 that l reserves for
            // this case.
            if (resumo)
                b_.texto(band, texto, 3, 12, 596, 10, b_.fonte(6.5), kCentro);
            b_.texto(band, QStringLiteral("DATA DE RECEBIMENTO"), 3, l + 3, 96, 8, b_.legenda());
            b_.texto(band, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), 105, l + 3,
                     490, 8, b_.legenda());
            b_.texto(band, QStringLiteral("NF-e"), 602, 3, 138, 14, b_.fonte(11, true), kCentro);
            b_.texto(band, NumeroNota(fpNFe), 602, 19, 138, 12, b_.fonte(9, true), kCentro);
            b_.texto(band, SerieNota(fpNFe), 602, 32, 138, 12, b_.fonte(9, true), kCentro);
        }
    }
    if (!rodape) {
        ReportBand& d = child(parent, Px(15));
        d.printIf(PaginaUm);
        divisao(d);
    }
}

// Draws the emitter, the DANFE block and the access key, then two rows with operation and
// registrations. On continuous forms the frames, captions, logo and emitter texts are skipped,
// while number, series, page, key and the cell rows still print at the same coordinates.
void TfrlDANFeRLRetrato::Emitente(ReportBand& band) {
    const TNFe& n = fpNFe;
    const bool continuo = fpDANFe.FormularioContinuo;
    const double L = fpDANFe.AltLinhaComun;
    // Height of the upper block. Preparar reserves the same 117 as a literal when it creates this
    // band.
    const double topo = 117;
    // Emitter block.
    if (!continuo) {
        DanfeBands::caixa(band, 0, 0, 273, topo);
        DanfeBands::caixa(band, 273, 0, 156, topo);
        DanfeBands::caixa(band, 429, 0, W - 429, topo);
        b_.texto(band, QStringLiteral("IDENTIFICAÇAO DO EMITENTE"), 3, 1, 260, 8, b_.legenda());
        // Starting layout: the name across the box, the logo under it on the left and the address
        // to the right of the logo, 117 - 42 - 15 = 60 pixels high. The settings below replace
        // these rectangles.
        LogoBox logo{QRectF(4, 42, 86, 70), false, true};
        QRectF nome(2, 12, 269, 28);
        QRectF endereco(92, 42, 179, topo - 42 - 15);
        if (fpDANFe.LogoemCima) {
            logo.rect = QRectF(8, 16, 258, 42);
            nome = QRectF(8, 58, 255, 28);
            endereco = QRectF(8, 80, 255, 25);
        }
        // Without a logo the address takes the left edge and width of the name. The order matters:
        // setLeft keeps the right edge and so changes the width. Setting the width of 269 first
        // would leave the default address 359 wide instead of 269.
        if (logo_.isNull()) {
            endereco.setLeft(nome.left());
            endereco.setWidth(nome.width());
        }
        // Runs after the other placements so that it overrides them. The logo gets nearly the
        // whole box, which the configuration may adjust further.
        if (fpDANFe.ExpandeLogoMarca) {
            logo.rect = QRectF(2, 14, 268, 101);
            TDFeReportFortes::AjustarLogoExpandido(logo, fpDANFe.ExpandeLogoMarcaConfig);
        }
        // drawnRect gives the rectangle the picture is really drawn in, worked out from the box
        // and the image, so the image is not placed by logo.rect directly.
        if (!logo_.isNull()) {
            const QRectF r = logo.drawnRect(logo_);
            band.image(logo_, PxRect(r.left(), r.top(), r.width(), r.height()));
        }
        // An expanded logo occupies the place of these texts, so name and address are printed only
        // without that setting.
        if (!fpDANFe.ExpandeLogoMarca) {
            band.memo([t = fpDANFe.NomeEmitenteImpresso(n.emit.xNome, n.emit.xFant)](
                          const ReportContext&) { return t; },
                      PxRect(nome.left(), nome.top(), nome.width(), nome.height()))
                .font(b_.fonte(fpDANFe.Fonte.TamanhoFonteRazaoSocial, true))
                .align(kCentro);
            const QString texto = EnderecoEmitente(n, fpDANFe, QStringLiteral(" - CEP:"));
            // A size of zero or less counts as not set and becomes 7.
            const int tamanho =
                fpDANFe.Fonte.TamanhoFonteEndereco > 0 ? fpDANFe.Fonte.TamanhoFonteEndereco : 7;
            band.memo([texto](const ReportContext&) { return texto; },
                      PxRect(endereco.left(), endereco.top(), endereco.width(), endereco.height()))
                .font(b_.fonte(tamanho))
                .align(kCentro);
        }
        // DANFE block.
        b_.texto(band, QStringLiteral("DANFE"), 273, 3, 156, 16, b_.fonte(12, true), kCentro);
        b_.texto(band, QStringLiteral("DOCUMENTO AUXILIAR DA"), 273, 21, 156, 9, b_.fonte(6.5),
                 kCentro);
        b_.texto(band, QStringLiteral("NOTA FISCAL ELETRÔNICA"), 273, 30, 156, 9, b_.fonte(6.5),
                 kCentro);
        b_.texto(band, QStringLiteral("0 - ENTRADA"), 290, 44, 80, 9, b_.fonte(6.5));
        b_.texto(band, QStringLiteral("1 - SAÍDA"), 290, 54, 80, 9, b_.fonte(6.5));
        // Frame for the operation digit. The digit itself is written after this block so that it
        // also reaches continuous forms.
        DanfeBands::caixa(band, 385, 44, 22, 20);
    }
    b_.texto(band, TpNFToText(n.ide.tpNF), 385, 46, 22, 16, b_.fonte(11, true), kCentro);
    b_.texto(band, NumeroNota(n), 273, 70, 156, 13, b_.fonte(9, true), kCentro);
    b_.texto(band, SerieNota(n), 273, 84, 156, 13, b_.fonte(9, true), kCentro);
    // The page number is set in two pieces: this one is right-aligned and ends at 350, the next
    // starts at 351, so together they read "fl. 1/3". Only the piece with the total is marked with
    // setCountsPages.
    band.expression(
            [](const ReportContext& c) { return QStringLiteral("fl. %1").arg(c.pageNumber()); },
            PxRect(290, 99, 60, 12))
        .font(b_.fonte(8, true))
        .align(Qt::AlignRight | Qt::AlignTop);
    band.expression([](const ReportContext& c) { return QStringLiteral("/%1").arg(c.pageCount()); },
                    PxRect(351, 99, 60, 12))
        .font(b_.fonte(8, true))
        .setCountsPages();

    // Key block: the barcode always prints, the key under it.
    band.barcode(
        BarcodeType::Code128, [k = id_.chave](const ReportContext&) { return k; },
        PxRect(440, 4, 289, 36));
    if (!continuo)
        b_.texto(band, QStringLiteral("CHAVE DE ACESSO"), 432, 42, 200, 8, b_.legenda());
    // The starting size is 8 for Courier New and 9 for the other fonts. The next statement then
    // adjusts it so that the formatted key fits on one line.
    ReportFont chave = b_.fonte(fpDANFe.Fonte.Nome == TNomeFonte::nfCourierNew ? 8 : 9, true);
    // Measured against W - 445 although the text box is W - 435 wide, which leaves 10 pixels to
    // spare before the key would wrap.
    chave.pointSize =
        TDFeReportFortes::AjustarFonteMemo(chave, id_.chaveFormatada, Px(W - 429 - 10 - 6), 1);
    b_.texto(band, id_.chaveFormatada, 432, 51, W - 432 - 3, 12, chave, kCentro);
    // The contingency code is drawn as a second barcode in the area of the consultation lines, so
    // only one of the two can appear.
    if (!id_.codigoContingencia.isEmpty()) {
        band.barcode(
            BarcodeType::Code128, [k = id_.codigoContingencia](const ReportContext&) { return k; },
            PxRect(440, 70, 289, 34));
    } else {
        // Each line has its own flag and a fixed height on the page: 68, 78 and 88. A line that is
        // switched off leaves a gap and the others do not move up.
        if (id_.consulta1)
            b_.texto(band, QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"),
                     432, 68, W - 435, 9, b_.fonte(7), kCentro);
        if (id_.consulta2)
            b_.texto(band, EnderecoPortalNFe(), 432, 78, W - 435, 9, b_.fonte(7), kCentro);
        if (id_.consulta3)
            b_.texto(band, QStringLiteral("ou no site da Sefaz Autorizadora"), 432, 88, W - 435, 9,
                     b_.fonte(7), kCentro);
    }
    if (status_.textoVisivel)
        b_.texto(band, status_.texto, 432, 101, W - 435, 14, b_.fonte(9, true), kCentro);

    // Operation and registrations.
    DanfeBands::linhaDeCaixa(band, topo, L, W, {429});
    b_.celula(band, 0, 429, topo, L, QStringLiteral("NATUREZA DE OPERAÇÃO"), n.ide.natOp);
    // The frame on the right is already drawn, so without a visible protocol an empty box remains.
    if (status_.protocoloVisivel)
        b_.celula(band, 429, W, topo, L, id_.tituloProtocolo, id_.protocolo, Qt::AlignHCenter);
    DanfeBands::linhaDeCaixa(band, topo + L, L, W, {247, 493});
    b_.celula(band, 0, 247, topo + L, L, QStringLiteral("INSCRIÇÃO ESTADUAL"), n.emit.IE);
    b_.celula(band, 247, 493, topo + L, L, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."),
              n.emit.IEST);
    b_.celula(band, 493, W, topo + L, L, QStringLiteral("CNPJ / CPF"),
              FormatCnpjCpf(n.emit.CNPJ_CPF));
}

// Three rows of cells with y moving down by L after each. The dividers passed to linhaDeCaixa draw
// the frame and the cells repeat the same limits, so a moved divider has to be changed in both
// places.
void TfrlDANFeRLRetrato::Destinatario(ReportBand& parent) {
    const double L = fpDANFe.AltLinhaComun;
    const TDest& d = fpNFe.dest;
    ReportBand& band = child(parent, Px(kTitulo + 3 * L + 2));
    b_.texto(band, QStringLiteral("DESTINATÁRIO / REMETENTE"), 0, 1, 300, 10, b_.titulo());
    double y = kTitulo;
    DanfeBands::linhaDeCaixa(band, y, L, W, {522, 647});
    b_.celula(band, 0, 522, y, L, QStringLiteral("NOME / RAZÃO SOCIAL"), d.xNome);
    // A foreign identification, when present, takes the place of the CNPJ or CPF and is printed as
    // it stands, without formatting.
    b_.celula(band, 522, 647, y, L, QStringLiteral("CNPJ / CPF"),
              d.idEstrangeiro.isEmpty() ? FormatCnpjCpf(d.CNPJ_CPF) : d.idEstrangeiro,
              Qt::AlignHCenter);
    b_.celula(band, 647, W, y, L, QStringLiteral("DATA DA EMISSÃO"),
              DateText(ShopClock(fpNFe, fpNFe.ide.dhEmi)), Qt::AlignHCenter);
    y += L;
    DanfeBands::linhaDeCaixa(band, y, L, W, {410, 574, 647});
    b_.celula(
        band, 0, 410, y, L, QStringLiteral("ENDEREÇO"),
        EnderecoCurto(d.enderDest.xLgr, d.enderDest.nro, d.enderDest.xCpl, QStringLiteral(" ")));
    b_.celula(band, 410, 574, y, L, QStringLiteral("BAIRRO / DISTRITO"), d.enderDest.xBairro);
    b_.celula(band, 574, 647, y, L, QStringLiteral("CEP"), FormatCep(d.enderDest.CEP),
              Qt::AlignHCenter);
    b_.celula(band, 647, W, y, L, QStringLiteral("DATA SAÍDA / ENTRADA"),
              DateText(ShopClock(fpNFe, fpNFe.ide.dhSaiEnt)), Qt::AlignHCenter);
    y += L;
    DanfeBands::linhaDeCaixa(band, y, L, W, {316, 473, 522, 647});
    b_.celula(band, 0, 316, y, L, QStringLiteral("MUNICÍPIO"), d.enderDest.xMun);
    b_.celula(band, 316, 473, y, L, QStringLiteral("FONE / FAX"), FormatPhone(d.enderDest.fone));
    b_.celula(band, 473, 522, y, L, QStringLiteral("UF"), d.enderDest.UF, Qt::AlignHCenter);
    b_.celula(band, 522, 647, y, L, QStringLiteral("INSCRIÇÃO ESTADUAL"), d.IE);
    // Layouts before version 3 keep the time of departure in a field of its own; from version 3 on
    // it is taken from the combined date and time.
    const QDateTime hora =
        ShopClock(fpNFe, fpNFe.infNFe.GetVersao() < 3 ? fpNFe.ide.hSaiEnt : fpNFe.ide.dhSaiEnt);
    // A note without a departure time gives an invalid value, which prints as an empty cell under
    // its caption.
    b_.celula(band, 647, W, y, L, QStringLiteral("HORA DA SAÍDA"),
              hora.isValid() ? hora.toString(QStringLiteral("hh:mm:ss")) : QString(),
              Qt::AlignHCenter);
}

// Serves both the pickup and the delivery address; only the title and the record differ. It uses
// three rows like Destinatario but with its own dividers, since the registration sits in the first
// row here and there is no date.
void TfrlDANFeRLRetrato::Local(ReportBand& parent, const QString& title, const TLocal& local) {
    const double L = fpDANFe.AltLinhaComun;
    ReportBand& band = child(parent, Px(kTitulo + 3 * L + 2));
    b_.texto(band, title, 0, 1, 400, 10, b_.titulo());
    double y = kTitulo;
    DanfeBands::linhaDeCaixa(band, y, L, W, {523, 647});
    b_.celula(band, 0, 523, y, L, QStringLiteral("NOME / RAZÃO SOCIAL"), local.xNome);
    b_.celula(band, 523, 647, y, L, QStringLiteral("CNPJ / CPF"), FormatCnpjCpf(local.CNPJ_CPF),
              Qt::AlignHCenter);
    b_.celula(band, 647, W, y, L, QStringLiteral("INSCRIÇÃO ESTADUAL"), local.IE);
    y += L;
    DanfeBands::linhaDeCaixa(band, y, L, W, {480, 647});
    b_.celula(band, 0, 480, y, L, QStringLiteral("ENDEREÇO"),
              EnderecoCurto(local.xLgr, local.nro, local.xCpl, QStringLiteral(" - ")));
    b_.celula(band, 480, 647, y, L, QStringLiteral("BAIRRO / DISTRITO"), local.xBairro);
    b_.celula(band, 647, W, y, L, QStringLiteral("CEP"), FormatCep(local.CEP), Qt::AlignHCenter);
    y += L;
    DanfeBands::linhaDeCaixa(band, y, L, W, {610, 647});
    b_.celula(band, 0, 610, y, L, QStringLiteral("MUNICÍPIO"), local.xMun);
    b_.celula(band, 610, 647, y, L, QStringLiteral("UF"), local.UF, Qt::AlignHCenter);
    b_.celula(band, 647, W, y, L, QStringLiteral("TELEFONE / FAX"), FormatPhone(local.fone));
}

// PagamentoDaFatura both decides whether the box is wanted and fills in the payment text. When it
// returns false nothing is added and the boxes below move up.
void TfrlDANFeRLRetrato::Fatura(ReportBand& parent) {
    const TFat& fat = fpNFe.cobr.fat;
    const bool v4 = fpNFe.infNFe.GetVersao() >= 4;
    QString pagamento;
    if (!PagamentoDaFatura(fpNFe, fpDANFe.ExibeCampoFatura, QStringLiteral("DADOS DA FATURA"),
                           QStringLiteral("PAGAMENTO A VISTA"), pagamento))
        return;
    const double L = fpDANFe.AltLinhaComun;
    ReportBand& band = child(parent, Px(kTitulo + L + 2));
    b_.texto(band, QStringLiteral("FATURA"), 0, 1, 300, 10, b_.titulo());
    // The grey strip behind the captions is drawn before the frame and the texts so that they lie
    // over it.
    DanfeBands::caixa(band, 0, kTitulo, W, 10, DanfeBands::cinza());
    DanfeBands::caixa(band, 0, kTitulo, W, L);
    // From layout version 4 on, the payment text stands without this caption.
    if (!v4)
        b_.texto(band, QStringLiteral("PAGAMENTO"), 3, kTitulo + 1, 200, 8, b_.legenda());
    // The values sit 12 pixels above the lower edge, so they follow the configured row height:
    // with L = 30 the offset is 12 + 30 - 12 = 30.
    const double valorY = kTitulo + L - 12;
    b_.texto(band, pagamento, 3, valorY, 255, 11, b_.valor());
    // Without an invoice number the amounts are left out as well, and the box holds only the
    // payment text.
    if (!fat.nFat.isEmpty()) {
        const struct {
            double x;
            double w;
            QString caption;
            QString value;
            Qt::Alignment align;
        } cells[] = {
            {264, 170, QStringLiteral("NÚMERO"), fat.nFat, Qt::AlignLeft},
            {439, 96, QStringLiteral("VALOR ORIGINAL"), Money(fat.vOrig), Qt::AlignRight},
            {541, 105, QStringLiteral("VALOR DESCONTO"), Money(fat.vDesc), Qt::AlignRight},
            {652, 85, QStringLiteral("VALOR LÍQUIDO"), Money(fat.vLiq), Qt::AlignRight},
        };
        for (const auto& c : cells) {
            b_.texto(band, c.caption, c.x, kTitulo + 1, c.w, 8, b_.legenda(), c.align);
            b_.texto(band, c.value, c.x, valorY, c.w, 11, b_.valor(), c.align);
        }
    }
}

namespace {

// Instalments or payments four to a row: the box and band heights.
double AlturaGrade(int count) {
    // Rounds up to whole rows: 4 entries make one row and 27 pixels, 5 make two rows and 40, 60
    // make 15 rows and 209. A count of zero would give 14, less than the captions need, so callers
    // return before asking for it.
    const int rows = (count + 3) / 4;
    return 27 + 13 * (rows - 1);
}

} // namespace

// Lists the instalments in four columns, filled from left to right and then downwards. A note
// without instalments gets no band.
void TfrlDANFeRLRetrato::Duplicatas(ReportBand& parent) {
    const auto& dups = fpNFe.cobr.dup;
    if (dups.Count() == 0)
        return;
    // At most 60 instalments, 15 rows, are printed; further ones are left out. The box height is
    // computed from this limited count, not from the full one.
    const int n = std::min(dups.Count(), 60);
    const double caixa = AlturaGrade(n);
    // 17 is the offset of 15 at which the box starts plus a gap of 2 below it.
    ReportBand& band = child(parent, Px(caixa + 17));
    band.rename(QStringLiteral("rlbFatura"));
    b_.texto(band, QStringLiteral("DUPLICATAS"), 0, 1, 300, 10, b_.titulo());
    const double top = 15;
    DanfeBands::caixa(band, 0, top, W, 10, DanfeBands::cinza());
    DanfeBands::linhaDeCaixa(band, top, caixa, W, {185, 370, 555});
    const double xs[] = {0, 185, 370, 555};
    for (double x : xs) {
        b_.texto(band, QStringLiteral("Nº DUPLICATA"), x + 3, top + 1, 60, 8, b_.legenda());
        b_.texto(band, QStringLiteral("VENC."), x + 65, top + 1, 55, 8, b_.legenda(),
                 Qt::AlignRight);
        b_.texto(band, QStringLiteral("VALOR"), x + 122, top + 1, 60, 8, b_.legenda(),
                 Qt::AlignRight);
    }
    const ReportFont f = b_.fonte(7);
    for (int i = 0; i < n; ++i) {
        const TDupCollectionItem& d = dups[i];
        // The remainder picks the column and the quotient the row. Entry 5 goes to column 1 at x =
        // 185 and row 1 at y = 15 + 12 + 13 = 40.
        const double x = xs[i % 4];
        const double y = top + 12 + 13 * (i / 4);
        b_.texto(band, d.nDup, x + 3, y, 62, 11, f);
        b_.texto(band, DateText(d.dVenc), x + 65, y, 55, 11, f, Qt::AlignRight);
        b_.texto(band, Money(d.vDup), x + 122, y, 60, 11, f, Qt::AlignRight);
    }
}

// Prints the payments as a grid built like that of Duplicatas, but only when the setting asks for
// the separate box and the note has payments.
void TfrlDANFeRLRetrato::Pagamentos(ReportBand& parent) {
    if (fpDANFe.ExibeCampoDePagamento != TqvInformacoesDePagamento::eipQuadro ||
        fpNFe.pag.Count() == 0)
        return;
    // Limited to 16 payments, four rows and 27 + 39 = 66 pixels; further ones are not shown.
    const int n = std::min(fpNFe.pag.Count(), 16);
    const double caixa = AlturaGrade(n);
    ReportBand& band = child(parent, Px(caixa + 17));
    b_.texto(band, QStringLiteral("PAGAMENTO"), 0, 1, 300, 10, b_.titulo());
    const double top = 15;
    DanfeBands::caixa(band, 0, top, W, 10, DanfeBands::cinza());
    DanfeBands::linhaDeCaixa(band, top, caixa, W, {189, 372, 558});
    const double xs[] = {0, 189, 372, 558};
    // Distances between the dividers above. They differ from column to column, so they must be
    // updated along with xs.
    const double ws[] = {189, 183, 186, 182};
    for (int c = 0; c < 4; ++c) {
        b_.texto(band, QStringLiteral("DESCRIÇÃO"), xs[c] + 3, top + 1, 100, 8, b_.legenda());
        // The value starts 105 into the column and ends 3 before its divider, hence the 108: in
        // the first column it runs from 105 to 186, with the divider at 189.
        b_.texto(band, QStringLiteral("VALOR"), xs[c] + 105, top + 1, ws[c] - 108, 8, b_.legenda(),
                 Qt::AlignRight);
    }
    const ReportFont f = b_.fonte(7);
    for (int i = 0; i < n; ++i) {
        const TpagCollectionItem& p = fpNFe.pag[i];
        const int c = i % 4;
        const double y = top + 12 + 13 * (i / 4);
        b_.texto(band, TPagToDescription(p.tPag, p.xPag), xs[c] + 3, y, 100, 11, f);
        b_.texto(band, Money(p.vPag), xs[c] + 105, y, ws[c] - 108, 11, f, Qt::AlignRight);
    }
}

// Two rows of totals. The first has five or six cells, depending on whether the approximate taxes
// are known, and the second always has six.
void TfrlDANFeRLRetrato::Imposto(ReportBand& parent) {
    const double L = fpDANFe.AltLinhaComun;
    const TICMSTot& t = fpNFe.total.ICMSTot;
    ReportBand& band = child(parent, Px(kTitulo + 2 * L + 2));
    band.rename(QStringLiteral("rlbImposto"));
    b_.texto(band, QStringLiteral("CÁLCULO DO IMPOSTO"), 0, 1, 300, 10, b_.titulo());
    double y = kTitulo;
    // Takes only the inner dividers: the first cell starts at 0 and the last one ends at W. There
    // may be at most one value more than dividers, otherwise xs would be read past its end.
    const auto cells = [&](double top, const std::vector<double>& xs,
                           const std::vector<std::pair<QString, QString>>& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            const double x1 = i == 0 ? 0 : xs[i - 1];
            const double x2 = i < xs.size() ? xs[i] : W;
            b_.celula(band, x1, x2, top, L, values[i].first, values[i].second, Qt::AlignRight);
        }
    };
    // A zero total drops the approximate taxes cell and the others widen to fill the row. Both
    // forms start the last cell at 573, in line with the note total below.
    if (t.vTotTrib > Fixed4(0)) {
        DanfeBands::linhaDeCaixa(band, y, L, W, {112, 228, 344, 460, 573});
        cells(y, {112, 228, 344, 460, 573},
              {{QStringLiteral("BASE DE CÁLCULO DO ICMS"), Money(t.vBC)},
               {QStringLiteral("VALOR DO ICMS"), Money(t.vICMS)},
               {QStringLiteral("BASE CÁLC. ICMS SUBST."), Money(t.vBCST)},
               {QStringLiteral("VALOR DO ICMS SUBST."), Money(t.vST)},
               {QStringLiteral("VALOR APROX. DOS TRIBUTOS"), Money(t.vTotTrib)},
               {QStringLiteral("VALOR TOTAL DOS PRODUTOS"), Money(t.vProd)}});
    } else {
        DanfeBands::linhaDeCaixa(band, y, L, W, {141, 285, 429, 573});
        cells(y, {141, 285, 429, 573},
              {{QStringLiteral("BASE DE CÁLCULO DO ICMS"), Money(t.vBC)},
               {QStringLiteral("VALOR DO ICMS"), Money(t.vICMS)},
               {QStringLiteral("BASE CÁLC. ICMS SUBST."), Money(t.vBCST)},
               {QStringLiteral("VALOR DO ICMS SUBST."), Money(t.vST)},
               {QStringLiteral("VALOR TOTAL DOS PRODUTOS"), Money(t.vProd)}});
    }
    y += L;
    // The grey ground of the note total is drawn first so that the frame and the amount lie over
    // it.
    DanfeBands::caixa(band, 573, y, W - 573, L, DanfeBands::cinza());
    DanfeBands::linhaDeCaixa(band, y, L, W, {112, 228, 344, 460, 573});
    cells(y, {112, 228, 344, 460, 573},
          {{QStringLiteral("VALOR DO FRETE"), Money(t.vFrete)},
           {QStringLiteral("VALOR DO SEGURO"), Money(t.vSeg)},
           {QStringLiteral("DESCONTO"), Money(t.vDesc)},
           {QStringLiteral("OUTRAS DESP. ACESS."), Money(t.vOutro)},
           {QStringLiteral("VALOR DO IPI"), Money(t.vIPI)},
           {QStringLiteral("VALOR TOTAL DA NOTA"), Money(t.vNF)}});
}

// Two rows for the carrier and vehicle, then one box that holds the captions once and a line for
// each volume. Its height grows with the number of volumes.
void TfrlDANFeRLRetrato::Transporte(ReportBand& parent) {
    const double L = fpDANFe.AltLinhaComun;
    const TTransp& tr = fpNFe.transp;
    const double campo = 11;
    // The first volume fits the normal row, so only the others add height: three volumes add 22
    // pixels. The lower limit of zero keeps a full, empty row when there are no volumes.
    const int extras = std::max(0, tr.vol.Count() - 1);
    ReportBand& band = child(parent, Px(kTitulo + 3 * L + extras * campo + 2));
    b_.texto(band, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"), 0, 1, 400, 10,
             b_.titulo());
    double y = kTitulo;
    DanfeBands::linhaDeCaixa(band, y, L, W, {316, 424, 501, 581, 614});
    b_.celula(band, 0, 316, y, L, QStringLiteral("RAZÃO SOCIAL"), tr.transporta.xNome);
    b_.celula(band, 316, 424, y, L, QStringLiteral("FRETE POR CONTA"),
              ModFreteToDescription(tr.modFrete, VersaoDoLayout(fpNFe)));
    b_.celula(band, 424, 501, y, L, QStringLiteral("CÓDIGO ANTT"), tr.veicTransp.RNTC);
    b_.celula(band, 501, 581, y, L, QStringLiteral("PLACA DO VEÍCULO"), tr.veicTransp.placa);
    b_.celula(band, 581, 614, y, L, QStringLiteral("UF"), tr.veicTransp.UF, Qt::AlignHCenter);
    b_.celula(band, 614, W, y, L, QStringLiteral("CNPJ / CPF"),
              FormatCnpjCpf(tr.transporta.CNPJ_CPF), Qt::AlignHCenter);
    y += L;
    DanfeBands::linhaDeCaixa(band, y, L, W, {380, 581, 614});
    b_.celula(band, 0, 380, y, L, QStringLiteral("ENDEREÇO"), tr.transporta.xEnder);
    b_.celula(band, 380, 581, y, L, QStringLiteral("MUNICÍPIO"), tr.transporta.xMun);
    b_.celula(band, 581, 614, y, L, QStringLiteral("UF"), tr.transporta.UF, Qt::AlignHCenter);
    b_.celula(band, 614, W, y, L, QStringLiteral("INSCRIÇÃO ESTADUAL"), tr.transporta.IE);
    y += L;
    const double altura = L + extras * campo;
    DanfeBands::linhaDeCaixa(band, y, altura, W, {91, 226, 356, 487, 614});
    // Unlike the lists given to linhaDeCaixa, this one includes both outer edges, so that cell c
    // runs from xs[c] to xs[c + 1] for all six columns.
    const double xs[] = {0, 91, 226, 356, 487, 614, W};
    const QString captions[] = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"),
                                QStringLiteral("MARCA"),      QStringLiteral("NUMERAÇÃO"),
                                QStringLiteral("PESO BRUTO"), QStringLiteral("PESO LÍQUIDO")};
    const Qt::Alignment aligns[] = {Qt::AlignRight, Qt::AlignLeft,  Qt::AlignLeft,
                                    Qt::AlignLeft,  Qt::AlignRight, Qt::AlignRight};
    for (int c = 0; c < 6; ++c)
        b_.texto(band, captions[c], xs[c] + 3, y + 1, xs[c + 1] - xs[c] - 6, 8, b_.legenda());
    for (int v = 0; v < tr.vol.Count(); ++v) {
        const TVolCollectionItem& vol = tr.vol[v];
        // ValoresDoVolume has to supply at least six texts in the order of the captions, since the
        // loop below reads them by position.
        const QStringList values = ValoresDoVolume(vol);
        // The first volume stands 12 above the lower edge of a normal row and each further one 11
        // lower. With L = 30 the offsets are 18, 29 and 40.
        const double vy = y + L - 12 + v * campo;
        for (int c = 0; c < 6; ++c)
            b_.texto(band, values[c], xs[c] + 3, vy, xs[c + 1] - xs[c] - 6, campo, b_.valor(),
                     aligns[c]);
    }
}

// Builds the title row of the item table and returns its band so that Preparar can hang the
// watermark from it. The column limits are repeated in Itens, and a change in one has to be made
// in the other.
ReportBand& TfrlDANFeRLRetrato::CabecalhoItens(ReportBand& parent) {
    const bool temItens = fpNFe.det.Count() > 0;
    ReportBand& band = child(parent, Px(kTitulo + 22));
    band.rename(QStringLiteral("rlbCabecalhoItens"));
    // Page 1 shows the titles even for a note without items. Later pages show them only if the
    // note has items.
    band.printIf([temItens](const ReportContext& c) { return c.pageNumber() == 1 || temItens; });
    // An expression rather than a fixed text, because the wording depends on the page being
    // printed.
    band.expression(
            [](const ReportContext& c) {
                return c.pageNumber() == 1
                           ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                           : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS");
            },
            PxRect(0, 1, 400, 10))
        .font(b_.titulo());
    const double y = kTitulo;
    const double h = 22;
    DanfeBands::caixa(band, 0, y, W, h, DanfeBands::cinza());
    const ReportFont f = b_.fonte(5.5);
    const double cw = fpDANFe.LarguraCodProd;
    // Code and description.
    const QString codigo = cw < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.")
                                    : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO");
    // A code column of up to 90 pixels gets two lines of title starting at 3; a wider one gets a
    // single line, set lower at 7 to stay centred.
    band.memo([codigo](const ReportContext&) { return codigo; },
              PxRect(1, y + (cw <= 90 ? 3 : 7), cw, cw <= 90 ? 16 : 8))
        .font(f)
        .align(kCentro);
    DanfeBands::linha(band, cw + 2, y, cw + 2, y + h);
    // The code column and the description share the 243 pixels before NCM, so a wider code narrows
    // the description. A code width of 60 leaves 176 and the full title on one line; 170 leaves 66
    // and the short title.
    const double descW = 243 - (cw + 4) - 3;
    const QString descricao = descW < 73 ? QStringLiteral("DESCR. PROD. / SERV.")
                                         : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO");
    band.memo([descricao](const ReportContext&) { return descricao; },
              PxRect(cw + 4, y + (descW <= 128 ? 3 : 7), descW, 16))
        .font(f)
        .align(kCentro);
    // The value columns.
    std::vector<Coluna> cols;
    // Issuers under Simples Nacional carry a CSOSN instead of a CST, so the same column changes
    // its title with the tax regime.
    const QString cst = fpNFe.emit.CRT == TqvCrt::crtSimplesNacional ? QStringLiteral("CSOSN")
                                                                     : QStringLiteral("CST");
    cols.push_back({243, 282, QStringLiteral("NCM / SH")});
    cols.push_back({282, 307, cst});
    cols.push_back({307, 330, QStringLiteral("CFOP")});
    cols.push_back({330, 359, QStringLiteral("UNID.")});
    QString tituloTotal = QStringLiteral("VALOR\nTOTAL");
    QString tituloDesconto = fpDANFe.ImprimeDescPorPercentual ? QStringLiteral("PERC.(%)\nDESCONTO")
                                                              : QStringLiteral("VALOR\nDESCONTO");
    // With net totals the two titles become discount and net value, and the percentage wording
    // chosen above no longer applies. Itens hands the same flag to TextosDaLinha.
    if (totalLiquido_) {
        tituloTotal = QStringLiteral("VALOR\nDESCONTO");
        tituloDesconto = QStringLiteral("VALOR\nLÍQUIDO");
    }
    if (desconto_) {
        cols.push_back({359, 404, QStringLiteral("QUANT.")});
        cols.push_back({404, 455, QStringLiteral("VALOR\nUNITÁRIO")});
        cols.push_back({455, 508, tituloTotal});
        cols.push_back({508, 554, tituloDesconto});
    } else {
        // The three columns share the 195 pixels from 359 to 554 less 12 for margins: w = 183 / 3
        // = 61, so q2 = 420 and u2 = 485, with dividers at 422 and 487. At that width the quantity
        // title is written in full and the unit value still takes two lines. Itens repeats this
        // calculation.
        const double w = std::floor((554 - 359 - 12) / 3.0);
        const double q2 = 359 + w;
        const double u1 = q2 + 4;
        const double u2 = u1 + w;
        cols.push_back(
            {359, q2 + 2, w < 48 ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE")});
        cols.push_back(
            {q2 + 2, u2 + 2,
             w < 62 ? QStringLiteral("VALOR\nUNITÁRIO") : QStringLiteral("VALOR UNITÁRIO")});
        // The last column takes what is left, 554 - 489 = 65 pixels, enough for a title on one
        // line. The line break is replaced in a copy.
        const double tw = 554 - (u2 + 4);
        cols.push_back({u2 + 2, 554,
                        tw < 53
                            ? tituloTotal
                            : QString(tituloTotal).replace(QLatin1Char('\n'), QLatin1Char(' '))});
    }
    cols.push_back({554, 609, QStringLiteral("BASE\nCÁLC. ICMS")});
    cols.push_back({609, 650, QStringLiteral("VALOR\nI.C.M.S.")});
    cols.push_back({650, 690, QStringLiteral("VALOR\nI.P.I.")});
    for (const Coluna& c : cols) {
        DanfeBands::linha(band, c.x1, y, c.x1, y + h);
        b_.texto(band, c.titulo, c.x1 + 1, y + 3, c.x2 - c.x1 - 2, 16, f, kCentro);
    }
    // Closes the last column of the list, as the loop draws left edges only. The rates after it
    // are drawn by hand because one title spans two narrow columns, split at 714 below the line at
    // y + 10.
    DanfeBands::linha(band, 690, y, 690, y + h);
    b_.texto(band, QStringLiteral("ALÍQUOTAS"), 691, y + 2, 48, 8, f, kCentro);
    DanfeBands::linha(band, 690, y + 10, W, y + 10);
    DanfeBands::linha(band, 714, y + 10, 714, y + h);
    b_.texto(band, QStringLiteral("ICMS"), 690, y + 12, 24, 8, f, kCentro);
    b_.texto(band, QStringLiteral("IPI"), 714, y + 12, 26, 8, f, kCentro);
    return band;
}

// Defines one row as a template that is printed for each item, with callbacks that fetch the texts
// of the current row. Below it hang an optional line of additional information and the rule that
// closes the table.
void TfrlDANFeRLRetrato::Itens() {
    ReportBand& band = detail(Px(alturaItem_));
    band.rename(QStringLiteral("rlbItens"));
    band.keepTogether();
    // The closing rule's condition keeps this pointer and uses it while pages are printed, so the
    // note has to outlive the report run.
    const TNFe* nfe = &fpNFe;
    const TQvNFeDANFeRL* printer = &fpDANFe;
    const bool liquido = totalLiquido_;
    // A callable that returns all texts of the current row. Each cell holds a copy and picks one
    // member from the result.
    const DanfeItemDaLinha texts = TextosDaLinha(*nfe, *printer, liquido, false);
    const ReportFont f = b_.item();
    const double cw = fpDANFe.LarguraCodProd;
    // Added before the cells so that the colour lies under their text. Indexes start at 0, so the
    // second, fourth and further even items are coloured, and the fill stretches with the row.
    if (fpDANFe.AlternaCoresProdutos)
        band.label(QString(), PxRect(0, 0, W, alturaItem_))
            .fill(CorLinhaAlternada)
            .stretch()
            .printIf([](const ReportContext& c) { return ItemRows::index(c) % 2 == 1; });
    using Get = QString DanfeItem::*;
    // The member pointer names the text to show, so one lambda serves all columns. The text keeps
    // one pixel free from each divider.
    const auto field = [&](Get get, double x1, double x2, Qt::Alignment align) {
        band.memo([texts, get](const ReportContext& c) { return texts(c).*get; },
                  PxRect(x1 + 1, 1, x2 - x1 - 2, alturaItem_ - 1))
            .font(f)
            .align(align | Qt::AlignTop);
    };
    field(&DanfeItem::codigo, 0, cw + 2, Qt::AlignLeft);
    field(&DanfeItem::descricao, cw + 3, 243 - 24 + 22, Qt::AlignLeft);
    field(&DanfeItem::ncm, 243, 282, Qt::AlignHCenter);
    field(&DanfeItem::cst, 282, 307, Qt::AlignHCenter);
    field(&DanfeItem::cfop, 307, 330, Qt::AlignHCenter);
    field(&DanfeItem::unidade, 330, 359, Qt::AlignHCenter);
    // The dividers are gathered while the columns are set and drawn together at the end. They have
    // to match the lines in CabecalhoItens or the rules would break between titles and rows.
    std::vector<double> dividers = {0, cw + 2, 243, 282, 307, 330, 359};
    if (desconto_) {
        field(&DanfeItem::quantidade, 359, 404, Qt::AlignRight);
        field(&DanfeItem::valorUnitario, 404, 455, Qt::AlignRight);
        field(&DanfeItem::total, 455, 508, Qt::AlignRight);
        field(&DanfeItem::desconto, 508, 554, Qt::AlignRight);
        dividers.insert(dividers.end(), {404, 455, 508});
    } else {
        // Same calculation as in CabecalhoItens, giving q2 = 420 and u2 = 485 and dividers at 422
        // and 487.
        const double w = std::floor((554 - 359 - 12) / 3.0);
        const double q2 = 359 + w;
        const double u2 = q2 + 4 + w;
        field(&DanfeItem::quantidade, 359, q2 + 2, Qt::AlignRight);
        field(&DanfeItem::valorUnitario, q2 + 2, u2 + 2, Qt::AlignRight);
        field(&DanfeItem::total, u2 + 2, 554, Qt::AlignRight);
        dividers.insert(dividers.end(), {q2 + 2, u2 + 2});
    }
    field(&DanfeItem::bcIcms, 554, 609, Qt::AlignRight);
    field(&DanfeItem::vIcms, 609, 650, Qt::AlignRight);
    field(&DanfeItem::vIpi, 650, 690, Qt::AlignRight);
    field(&DanfeItem::pIcms, 690, 714, Qt::AlignRight);
    field(&DanfeItem::pIpi, 714, W, Qt::AlignRight);
    dividers.insert(dividers.end(), {554, 609, 650, 690, 714, W});
    // Stretching makes the lines follow a row that grows beyond its set height.
    for (const double x : dividers)
        band.line(QPointF(Px(x), 0), QPointF(Px(x), Px(alturaItem_)), 0.2).stretch();

    // The additional information gets a band of its own under the item, in place only for items
    // that have such a text.
    if (fpDANFe.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente) {
        ReportBand& info = child(band, Px(10));
        info.printIf([texts](const ReportContext& c) { return !texts(c).infAdicional.isEmpty(); });
        info.memo([texts](const ReportContext& c) { return texts(c).infAdicional; },
                  PxRect(cw + 4, 0, W - cw - 8, 10))
            .font(f);
        // Only the outer borders continue here, since the text runs across the columns to the
        // right of the code.
        for (const double x : {0.0, W})
            info.line(QPointF(Px(x), 0), QPointF(Px(x), Px(10)), 0.2).stretch();
    }
    // The table's closing rule after the last item.
    ReportBand& fim = child(band, 0.3);
    // Row indexes start at 0, so the last of 5 items is 4. The band height above is 0.3 mm, given
    // directly and not through Px.
    fim.printIf(
        [nfe](const ReportContext& c) { return ItemRows::index(c) == nfe->det.Count() - 1; });
    fim.line(QPointF(0, 0), QPointF(Px(W), 0), 0.2);
}

// Prints the part of the additional data that did not fit the box, in the summary band after the
// items. It is called only when InformacoesDaNota reported a remainder.
void TfrlDANFeRLRetrato::Continuacao() {
    ReportBand& band = summary(Px(kTitulo + 12));
    band.rename(QStringLiteral("rlbContinuacaoInformacoesComplementares"));
    const bool primeira = fpDANFe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina;
    // Unless the setting allows it on page 1, the text moves to a new page when the items end
    // there. If they already ended on a later page, it follows them directly.
    if (!primeira)
        band.newPageIf([](const ReportContext& c) { return c.pageNumber() == 1; });
    DanfeBands::linha(band, 0, 2, W, 2);
    b_.texto(band, QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"), 3, 3, 400, 10,
             b_.titulo());
    band.memo([t = divisao_.continuacao](const ReportContext&) { return t; },
              PxRect(3, kTitulo + 2, W - 6, 10))
        .font(b_.informacoes())
        .name(QStringLiteral("RLMemoInfCplContinuacao"));
}

// Adds the footer bands from top to bottom: ISSQN, additional data and, if so configured, the
// stub. All are limited to page 1, which leaves later pages more room for items.
void TfrlDANFeRLRetrato::Rodape(ReportBand& footer) {
    const TNFe& n = fpNFe;
    const double L = fpDANFe.AltLinhaComun;
    const TISSQNtot& iss = n.total.ISSQNtot;
    const bool issqn = ExibeISSQN(n, fpDANFe);
    if (issqn) {
        ReportBand& band = child(footer, Px(kTitulo + L + 2));
        band.rename(QStringLiteral("rlbISSQN"));
        band.printIf(PaginaUm);
        b_.texto(band, QStringLiteral("CÁLCULO DO ISSQN"), 0, 1, 300, 10, b_.titulo());
        DanfeBands::linhaDeCaixa(band, kTitulo, L, W, {185, 370, 555});
        b_.celula(band, 0, 185, kTitulo, L, QStringLiteral("INSCRIÇÃO MUNICIPAL"), n.emit.IM);
        b_.celula(band, 185, 370, kTitulo, L, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"),
                  Money(iss.vServ), Qt::AlignRight);
        b_.celula(band, 370, 555, kTitulo, L, QStringLiteral("BASE DE CÁLCULO DO ISSQN"),
                  Money(iss.vBC), Qt::AlignRight);
        b_.celula(band, 555, W, kTitulo, L, QStringLiteral("VALOR DO ISSQN"), Money(iss.vISS),
                  Qt::AlignRight);
    }
    // The additional data box; grown to its text when asked to.
    double caixa = 136;
    // The same font and width that Preparar passed to InformacoesDaNota, so the lines break here
    // as they did when the text was divided.
    const ReportFont info = b_.informacoes();
    if (fpDANFe.ExpandirDadosAdicionaisAuto) {
        // Number of wrapped lines times the line height, converted from millimetres to pixels.
        const double linhas =
            TextMetrics::wrap(info, divisao_.texto, Px(kLarguraInformacoes)).size() *
            TextMetrics::lineHeightMm(info) * 96 / 25.4;
        // Adds 10 above for the caption and 10 below, and never goes under the normal box. Text
        // 220 pixels high gives a box of 240, while 100 gives 120 and so stays at 136.
        caixa = std::max(caixa, 10 + linhas + 10);
    }
    // The homologation warning stands in a strip of its own over the box,
    // where it hides none of the complementary information.
    const bool homologacao = n.ide.tpAmb == TqvTipoAmbiente::taHomologacao;
    // Offset for everything below the warning, zero in production so that no empty strip remains.
    const double y = homologacao ? kFaixaHomologacao : 0;
    // Strip, title, box and 16 pixels for the small print underneath. A homologation note with the
    // normal box needs 22 + 12 + 136 + 16 = 186.
    ReportBand& band = child(footer, Px(y + kTitulo + caixa + 16));
    band.rename(QStringLiteral("rlbDadosAdicionais"));
    band.printIf(PaginaUm);
    if (homologacao)
        b_.texto(band, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"), 0, 1, W,
                 y - 2, b_.fonte(14, true), kCentro);
    b_.texto(band, QStringLiteral("DADOS ADICIONAIS"), 0, y + 1, 300, 10, b_.titulo());
    DanfeBands::linhaDeCaixa(band, y + kTitulo, caixa, W, {468});
    b_.texto(band, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), 3, y + kTitulo + 1, 300, 8,
             b_.legenda());
    b_.texto(band, QStringLiteral("RESERVADO AO FISCO"), 471, y + kTitulo + 1, 260, 8,
             b_.legenda());
    // Only the part that fits the box; the remainder is printed by Continuacao.
    band.memo([t = divisao_.texto](const ReportContext&) { return t; },
              PxRect(3, y + kTitulo + 10, kLarguraInformacoes, caixa - 12))
        .font(info)
        .name(QStringLiteral("RLMemoInfAd"));
    // The space reserved for the tax authority carries the message that came with the
    // authorization protocol.
    band.memo([t = n.procNFe.xMsg](const ReportContext&) { return t; },
              PxRect(471, y + kTitulo + 10, W - 474, caixa - 12))
        .font(info);
    const double baixo = y + kTitulo + caixa + 2;
    // The time is read while the report is being laid out and fixed in the text. Without a user
    // name the whole line is left out, time included.
    if (!fpDANFe.Usuario.isEmpty())
        b_.texto(band,
                 QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + DateTimeText(Clock::now()) +
                     QStringLiteral(" - ") + fpDANFe.Usuario,
                 0, baixo, 400, 10, b_.fonte(6));
    if (!fpDANFe.Sistema.isEmpty())
        b_.texto(band, fpDANFe.Sistema, 400, baixo, W - 400, 10, b_.fonte(6),
                 Qt::AlignRight | Qt::AlignTop);
    // Counterpart of the test in Preparar. Coming last, the stub lies at the bottom of the footer
    // with its cut line above it.
    if (fpDANFe.PosCanhoto == TPosRecibo::prRodape)
        Canhoto(footer, true);
}

} // namespace qv::nfe
