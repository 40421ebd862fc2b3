/*
 * Draws the landscape DANFE of one note. Preparar derives the shared state first, such as status,
 * key texts, column choices and the split of the additional information, and then calls one method
 * per block, each adding bands to the report. The first page differs from the later ones because
 * it carries the receipt stub, so header, column titles and items are laid out twice and
 * predicates on the page number choose the variant. The titles and the values of the item table
 * come from the same column list. The watermark comes last, since its room depends on the bands
 * already built.
 */
#include "nfe/issuing/danfe/TfrlDANFeRLPaisagem.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/model/NFeDescriptions.h"
#include "nfe/model/PrintDescriptions.h"
#include "nfe/model/TNFe.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/TextMetrics.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qv::nfe {

namespace {

constexpr double W = TfrlDANFeRLPaisagem::kLargura;
// The first cell of each boxed row starts after this strip, so widening it narrows that cell and
// leaves the later column edges where they are.
constexpr double kFaixa = 32;            // the strip of a box's upright title
constexpr double kFaixaHomologacao = 24; // the homologation warning's strip
const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignTop;
using Pred = std::function<bool(const ReportContext&)>;

// This and its counterpart below split the pages without gap or overlap, so two variants of an
// element that use them never print together.
bool PaginaUm(const ReportContext& c) {
    return c.pageNumber() == 1;
}

bool DepoisDaUm(const ReportContext& c) {
    return c.pageNumber() > 1;
}

// A row of cells: the dividers between them and each caption and value.
struct Celula {
    // Right edge, measured from the left of the box. The left edge is the right edge of the cell
    // before, or the title strip for the first, so cells must be listed from left to right.
    double x2;
    QString caption;
    QString value;
    Qt::Alignment align = Qt::AlignLeft;
};

} // namespace

// The helper is built with no width allowance here and again in Preparar, when the allowance is
// known. The number of rows is read now, so the items of the note must be complete before the
// layout is made.
TfrlDANFeRLPaisagem::TfrlDANFeRLPaisagem(TNFe& nfe, TQvNFeDANFeRL& printer)
    : TfrlDANFeRL(nfe, printer, QStringLiteral("Danfe Paisagem")), b_(printer, 0),
      rows_(nfe.det.Count()) {}

TfrlDANFeRLPaisagem::~TfrlDANFeRLPaisagem() = default;

// Writes the title of a box upright in its left strip and rules the strip off. Boxes lower than 40
// get a smaller font, as the text runs along the height and would otherwise be too long for it.
void TfrlDANFeRLPaisagem::TituloVertical(ReportBand& band, double x0, double top, double height,
                                         const QString& text) {
    band.label(text, PxRect(x0 + 2, top + 1, kFaixa - 4, height - 3))
        .font(b_.fonte(height < 40 ? 5 : 6.5, true))
        .align(Qt::AlignCenter)
        .rotate(90);
    DanfeBands::linha(band, x0 + kFaixa, top, x0 + kFaixa, top + height);
}

// The order matters: the drawing methods read the members set in the first half, and the columns
// of the items depend on the discount and net-total choices made there.
void TfrlDANFeRLPaisagem::Preparar() {
    // Rebuilt now that Prepare has stored the allowance; the helper made by the constructor knew
    // only zero.
    b_ = DanfeBands(fpDANFe, FolgaLarguraPDF);
    page() = PageSetup::a4(PageSetup::Orientation::Landscape);
    TDFeReportFortes::AjustarMargens(*this, fpDANFe);
    defaultFont() = ReportFont::arial(7);
    setRows(&rows_);
    status_ = StatusDaNota(fpNFe, fpDANFe);
    id_ = IdentificacaoDaNota(fpNFe, fpDANFe);
    // The access key becomes the caption of the report in place of the general one given by the
    // constructor.
    setCaption(id_.chave);
    totalLiquido_ = TotalLiquidoDaImpressao(fpDANFe);
    desconto_ = fpDANFe.ExibeDescontoItem(fpNFe.total.ICMSTot.vDesc.ToDouble());
    const double base = fpDANFe.Fonte.Nome == TNomeFonte::nfCourierNew ? 10 : 11;
    // The spacing setting counts only when it exceeds the base by more than 2. With a base of 11,
    // a setting of 13 still gives rows of 11, while 14 gives rows of 14.
    alturaItem_ = fpDANFe.EspacoEntreProdutos > base + 2 ? fpDANFe.EspacoEntreProdutos : base;
    TDFeReportFortes::CarregarLogo(logo_, fpDANFe.Logo);
    if (!fpDANFe.MarcadAgua.isEmpty() && QFileInfo(fpDANFe.MarcadAgua).isFile())
        marca_.load(fpDANFe.MarcadAgua);
    // Width and height are those of the memo in Rodape: 683 less 6 across, and 60 down, which is
    // the usual box of 72 less 12. If one side changes alone, the text is split at a point that no
    // longer fits the box.
    divisao_ = InformacoesDaNota(fpNFe, fpDANFe, b_.informacoes(), Px(683 - 6), Px(60));
    QuantidadeItens = fpNFe.det.Count();

    const bool rodape = fpDANFe.PosCanhoto == TPosRecibo::prRodape;
    // With the stub on the left the first page starts to the right of it; with the stub at the
    // other end the first page starts at zero.
    const double x0 = rodape ? 0 : kCanhoto;
    // Height of the printable area, turned from millimetres into pixels at 96 to the inch. With
    // margins of 5 above and below, 200 mm of A4 landscape give about 756. The stub is drawn over
    // this whole height.
    const double altura =
        (page().size().height() - page().pageMargins().top() - page().pageMargins().bottom()) * 96 /
        25.4;

    // The header band itself has no height and only carries two children of equal height, of which
    // one prints per page. The first leaves room for the stub; the later one starts at the left
    // edge and is wider by the stub's width.
    ReportBand& cabecalho = pageHeader(0);
    ReportBand& primeira = child(cabecalho, Px(110 + 2 * fpDANFe.AltLinhaComun + 2));
    primeira.rename(QStringLiteral("rlbEmitente"));
    primeira.printIf(PaginaUm);
    // Zero puts the stub at the left edge and W puts it after the sheet's content; Canhoto tells
    // the two cases apart by this value.
    Canhoto(primeira, rodape ? W : 0, altura);
    Emitente(primeira, x0, 0, true);
    ReportBand& demais = child(cabecalho, Px(110 + 2 * fpDANFe.AltLinhaComun + 2));
    demais.rename(QStringLiteral("rlbEmitente"));
    demais.printIf(DepoisDaUm);
    Emitente(demais, 0, kCanhoto, false);

    // The blocks from the recipient to the transport hang on the title band and so appear once per
    // note, not on the following pages.
    ReportBand& titulo = title(0);
    Destinatario(titulo, x0);
    // A pick-up or delivery place counts as given when its street is filled; other fields alone do
    // not bring up the block.
    if (!fpNFe.retirada.xLgr.isEmpty())
        Local(titulo, x0, QStringLiteral("INFORMAÇÕES\nDE RETIRADA"), fpNFe.retirada);
    if (!fpNFe.entrega.xLgr.isEmpty())
        Local(titulo, x0, QStringLiteral("INFORMAÇÕES\nDE ENTREGA"), fpNFe.entrega);
    Fatura(titulo, x0);
    Grade(titulo, x0, true);
    Grade(titulo, x0, false);
    Imposto(titulo, x0);
    Transporte(titulo, x0);

    // Stamp, contingency notice and column titles hang on the column header, so they stand
    // directly above the items.
    ReportBand& colunas = columnHeader(0);
    if (!status_.carimbo.isEmpty()) {
        ReportBand& carimbo = child(colunas, Px(34));
        b_.texto(carimbo, status_.carimbo, x0, 2, W, 30, b_.fonte(20, true), Qt::AlignCenter)
            .fill(DanfeBands::cinza());
    }
    if (id_.avisoContingencia) {
        // The second line of the notice starts at 15 and is 12 high, hence 28; without it 16 is
        // enough for the first.
        ReportBand& aviso = child(colunas, Px(id_.entradaContingencia.isEmpty() ? 16 : 28));
        b_.texto(aviso, id_.textoAviso, x0, 2, W, 12, b_.fonte(9, true), kCentro);
        if (!id_.entradaContingencia.isEmpty())
            b_.texto(aviso, id_.entradaContingencia, x0, 15, W, 12, b_.fonte(7), kCentro);
    }
    ReportBand& titulos = child(colunas, Px(35));
    titulos.rename(QStringLiteral("rlbCabecalhoItens"));
    const bool temItens = fpNFe.det.Count() > 0;
    // A note without items shows the empty table head on its first page only, so a page that holds
    // nothing but continued text gets no column titles.
    titulos.printIf([temItens](const ReportContext& c) { return c.pageNumber() == 1 || temItens; });
    // Both variants share this one band, so the page test sits on each element instead of on the
    // band, as it does in the header.
    CabecalhoItens(titulos, x0, 0, true);
    CabecalhoItens(titulos, 0, rodape ? 0 : kCanhoto, false);
    Itens(x0, rodape ? 0 : kCanhoto);

    // Holds the part of the additional information that did not fit the box in the footer. It is a
    // summary band, so it follows the last item. Unless the setting allows it on the first page,
    // it moves to a new page when it would start there.
    if (divisao_.continua) {
        ReportBand& band = summary(Px(26));
        band.rename(QStringLiteral("rlbContinuacaoInformacoesComplementares"));
        if (!fpDANFe.ImprimeContinuacaoDadosAdicionaisPrimeiraPagina)
            band.newPageIf(PaginaUm);
        band.line(QPointF(0, Px(2)), QPointF(Px(W + kCanhoto), Px(2)), 0.2);
        b_.texto(band, QStringLiteral("CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES"), 3, 3, 400, 10,
                 b_.titulo());
        band.memo([t = divisao_.continuacao](const ReportContext&) { return t; },
                  PxRect(3, 14, 683 - 6, 10))
            .font(b_.informacoes())
            .name(QStringLiteral("RLMemoInfCplContinuacao"));
    }
    Rodape(pageFooter(0), x0);

    // Must stay after the bands have been built: the room for the items is worked out from the
    // report itself. Each page variant gets its own image, centred on the width that variant uses.
    if (!marca_.isNull()) {
        // The watermark lies under the items, centred on their band, in the
        // room the page leaves them: on the first page, below the title
        // bands and above the additional data, that may be little.
        const auto marca = [&](double left, double width, int page, const Pred& pred) {
            titulos
                .image(marca_, DanfeBands::marcaDagua(left + std::floor(width / 2) + 0.5, 60, 35,
                                                      DanfeBands::espacoDosItens(*this, page)))
                .name(QStringLiteral("rliMarcaDagua1"))
                .printIf(pred);
        };
        marca(x0, W, 1, PaginaUm);
        marca(0, W + (rodape ? 0 : kCanhoto), 2, DepoisDaUm);
    }
}

// Draws the tear-off receipt as one upright strip, 57 wide and as tall as the printable page. It
// belongs to the first header band but reaches far below it. Continuous forms get no stub.
void TfrlDANFeRLPaisagem::Canhoto(ReportBand& band, double x, double height) {
    if (fpDANFe.FormularioContinuo)
        return;
    const bool resumo = fpDANFe.ExibeResumoCanhoto;
    // Width kept for the upright receipt text at the right of the strip: one text line needs 15,
    // and the summary beside it raises this to 25.
    const double l = resumo ? 25 : 15;
    // On the left the stub spans 0 to 57 and the dashed cutting line stands at 65. At the other
    // end the line comes first, 8 after the sheet, and the stub starts 16 after it.
    const double divisao = x == 0 ? 57 : x;
    const double stub = x == 0 ? 0 : x + 16;
    band.line(QPointF(Px(divisao + 8), 0), QPointF(Px(divisao + 8), Px(height)), 0.2).dashed();
    DanfeBands::caixa(band, stub, 0, 57, height);
    // Upright texts read from the bottom up: "NF-e", number and series at
    // the top, then the receipt text, the summary and the signature cells.
    DanfeBands::linha(band, stub, 138, stub + 57, 138);
    // Positions are given within the stub, so the same calls serve both sides. The rectangle is
    // the upright one on the page: w is the thickness of the text line and h the length it may
    // run.
    const auto upright = [&](const QString& text, double left, double top, double w, double h,
                             const ReportFont& f) {
        band.label(text, PxRect(stub + left, top, w, h)).font(f).align(Qt::AlignCenter).rotate(90);
    };
    upright(QStringLiteral("NF-e"), 36, 4, 18, 130, b_.fonte(9, true));
    upright(QStringLiteral("Nº ") + FormatFloat(QStringLiteral("000,000,000"), fpNFe.ide.nNF), 20,
            4, 16, 130, b_.fonte(7, true));
    upright(QStringLiteral("SÉRIE ") + QString::number(fpNFe.ide.serie), 4, 4, 16, 130,
            b_.fonte(7, true));
    const QString recibo =
        QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS / SERVIÇOS CONSTANTES DA NOTA FISCAL "
                       "INDICADO AO LADO")
            .arg(fpNFe.emit.xNome);
    upright(recibo, 45, 140, 11, height - 142, b_.fonte(5.5));
    if (resumo) {
        const QString texto = ResumoCanhoto(fpNFe, fpDANFe);
        upright(texto, 34, 140, 11, height - 142, b_.fonte(5.5));
    }
    // The divider lies at 32 with the summary and at 42 without. The captions of the signature and
    // date cells end 2 to its left, at 30 or 40, because they are placed from the same value.
    DanfeBands::linha(band, stub + 57 - l, 138, stub + 57 - l, height);
    // Cuts the cell area in two: the lowest 120 take the date of receipt and the part between 138
    // and this line takes the signature.
    DanfeBands::linha(band, stub, height - 120, stub + 57 - l, height - 120);
    upright(QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), 57 - l - 12, 140, 10,
            height - 262, b_.legenda());
    upright(QStringLiteral("DATA DE RECEBIMENTO"), 57 - l - 12, height - 118, 10, 116,
            b_.legenda());
}

// Draws the header once per page variant. The extra width goes to the key box and the two rows
// below; the emitter and title boxes keep their sizes. On continuous forms the frames, the logo,
// the emitter's texts and the title are left out, while the note's own data still prints.
void TfrlDANFeRLPaisagem::Emitente(ReportBand& band, double x0, double extra, bool primeira) {
    const TNFe& n = fpNFe;
    const double L = fpDANFe.AltLinhaComun;
    const double topo = 110;
    const bool continuo = fpDANFe.FormularioContinuo;
    const double chaveX = x0 + 636;
    const double chaveW = W - 636 + extra;
    if (!continuo) {
        DanfeBands::caixa(band, x0, 0, 465, topo);
        DanfeBands::caixa(band, x0 + 476, 0, 150, topo);
        DanfeBands::caixa(band, chaveX, 0, chaveW, topo);
        b_.texto(band, QStringLiteral("IDENTIFICAÇAO DO EMITENTE"), x0 + 3, 1, 300, 8,
                 b_.legenda());
        LogoBox logo{QRectF(x0 + 8, 16, 89, 81), false, true};
        QRectF endereco(x0 + 116, 46, 342, topo - 46 - 15);
        // The expanded logo takes the room of the name and the address, so both are skipped
        // further down.
        if (fpDANFe.ExpandeLogoMarca) {
            logo.rect = QRectF(x0 + 8, 12, 450, 94);
            TDFeReportFortes::AjustarLogoExpandido(logo, fpDANFe.ExpandeLogoMarcaConfig);
            logo.rect.translate(primeira ? 0 : 0, 0);
        }
        if (!logo_.isNull()) {
            const QRectF r = logo.drawnRect(logo_);
            band.image(logo_, PxRect(r.left(), r.top(), r.width(), r.height()));
        } else {
            // Without a logo the address takes over its room, starting at 8 and 450 wide. The name
            // memo below makes the same choice for itself.
            endereco.setLeft(x0 + 8);
            endereco.setWidth(450);
        }
        if (!fpDANFe.ExpandeLogoMarca) {
            band.memo(
                    [t = fpDANFe.NomeEmitenteImpresso(n.emit.xNome, n.emit.xFant)](
                        const ReportContext&) { return t; },
                    PxRect(logo_.isNull() ? x0 + 8 : x0 + 116, 12, logo_.isNull() ? 450 : 342, 32))
                .font(b_.fonte(fpDANFe.Fonte.TamanhoFonteRazaoSocial, true))
                .align(kCentro);
            const QString texto = EnderecoEmitente(n, fpDANFe, QStringLiteral(" CEP:"));
            // A size of zero or less in the settings means that none was chosen, and 7 is used.
            const int tamanho =
                fpDANFe.Fonte.TamanhoFonteEndereco > 0 ? fpDANFe.Fonte.TamanhoFonteEndereco : 7;
            band.memo([texto](const ReportContext&) { return texto; },
                      PxRect(endereco.left(), endereco.top(), endereco.width(), endereco.height()))
                .font(b_.fonte(tamanho))
                .align(kCentro);
        }
        const double d = x0 + 476;
        b_.texto(band, QStringLiteral("DANFE"), d, 3, 150, 16, b_.fonte(12, true), kCentro);
        b_.texto(band, QStringLiteral("DOCUMENTO AUXILIAR DA"), d, 20, 150, 9, b_.fonte(6.5),
                 kCentro);
        b_.texto(band, QStringLiteral("NOTA FISCAL ELETRÔNICA"), d, 29, 150, 9, b_.fonte(6.5),
                 kCentro);
        b_.texto(band, QStringLiteral("0 - ENTRADA"), d + 12, 42, 80, 9, b_.fonte(6.5));
        b_.texto(band, QStringLiteral("1 - SAÍDA"), d + 12, 52, 80, 9, b_.fonte(6.5));
        DanfeBands::caixa(band, d + 110, 41, 25, 22);
    }
    const double d = x0 + 476;
    b_.texto(band, TpNFToText(n.ide.tpNF), d + 110, 44, 25, 16, b_.fonte(11, true), kCentro);
    b_.texto(band, QStringLiteral("Nº ") + FormatFloat(QStringLiteral("000,000,000"), n.ide.nNF), d,
             66, 150, 13, b_.fonte(9, true), kCentro);
    b_.texto(band, QStringLiteral("SÉRIE ") + QString::number(n.ide.serie), d, 79, 150, 13,
             b_.fonte(9, true), kCentro);
    // The sheet number is worked out while printing: page 2 of 3 gives "FL. 2/3". The element is
    // marked as counting pages because its text needs the total, which is not known while the
    // header is being laid out.
    band.expression(
            [](const ReportContext& c) {
                return QStringLiteral("FL. %1/%2").arg(c.pageNumber()).arg(c.pageCount());
            },
            PxRect(d, 94, 150, 12))
        .font(b_.fonte(8, true))
        .align(kCentro)
        .setCountsPages();

    // Bars of a fixed width are centred in the key box, so on the wider later pages they shift and
    // do not stretch.
    band.barcode(
        BarcodeType::Code128, [k = id_.chave](const ReportContext&) { return k; },
        PxRect(chaveX + (chaveW - 300) / 2, 4, 300, 35));
    if (!continuo)
        b_.texto(band, QStringLiteral("CHAVE DE ACESSO"), chaveX + 3, 41, 200, 8, b_.legenda());
    ReportFont chave = b_.fonte(9, true);
    // Lowers the size until the formatted key fits on one line. The width tested is 10 less than
    // the label's own, which leaves a little spare on both sides.
    chave.pointSize =
        TDFeReportFortes::AjustarFonteMemo(chave, id_.chaveFormatada, Px(chaveW - 10 - 6), 1);
    b_.texto(band, id_.chaveFormatada, chaveX + 3, 50, chaveW - 6, 12, chave, kCentro);
    // The second bar code of a contingency note takes the place of the two lookup lines, so only
    // one of the two can print.
    if (!id_.codigoContingencia.isEmpty()) {
        band.barcode(
            BarcodeType::Code128, [k = id_.codigoContingencia](const ReportContext&) { return k; },
            PxRect(chaveX + (chaveW - 300) / 2, 66, 300, 33));
    } else {
        if (id_.consulta1)
            b_.texto(band, QStringLiteral("Consulta de autenticidade no portal nacional da NF-e"),
                     chaveX + 3, 68, chaveW - 6, 9, b_.fonte(7), kCentro);
        if (id_.consulta2)
            b_.texto(band,
                     EnderecoPortalNFe() + QStringLiteral(" ou no site da Sefaz autorizadora"),
                     chaveX + 3, 78, chaveW - 6, 9, b_.fonte(7), kCentro);
    }
    if (status_.textoVisivel)
        b_.texto(band, status_.texto, chaveX + 3, 90, chaveW - 6, 18, b_.fonte(12, true), kCentro);

    // The operation and registration rows across the whole width.
    const double w = W + extra;
    band.box(PxRect(x0, topo, w, L), 0.2);
    DanfeBands::linha(band, x0 + 636, topo, x0 + 636, topo + L);
    b_.celula(band, x0, x0 + 636, topo, L, QStringLiteral("NATUREZA DE OPERAÇÃO"), n.ide.natOp);
    // The frame of the protocol cell was drawn above in either case; when there is no protocol to
    // show, only its content is missing.
    if (status_.protocoloVisivel)
        b_.celula(band, x0 + 636, x0 + w, topo, L, id_.tituloProtocolo, id_.protocolo,
                  Qt::AlignHCenter);
    band.box(PxRect(x0, topo + L, w, L), 0.2);
    DanfeBands::linha(band, x0 + 333, topo + L, x0 + 333, topo + 2 * L);
    DanfeBands::linha(band, x0 + 666, topo + L, x0 + 666, topo + 2 * L);
    b_.celula(band, x0, x0 + 333, topo + L, L, QStringLiteral("INSCRIÇÃO ESTADUAL"), n.emit.IE);
    b_.celula(band, x0 + 333, x0 + 666, topo + L, L,
              QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIB."), n.emit.IEST);
    b_.celula(band, x0 + 666, x0 + w, topo + L, L, QStringLiteral("CNPJ"),
              FormatCnpjCpf(n.emit.CNPJ_CPF));
}

namespace {

// A box row of cells from the title strip to the box's right edge.
void Linha(DanfeBands& b, ReportBand& band, double x0, double top, double height,
           const std::vector<Celula>& cells) {
    double x1 = x0 + kFaixa;
    for (const Celula& c : cells) {
        const double x2 = x0 + c.x2;
        // The outer frame already draws the right border, so the last cell adds no divider of its
        // own.
        if (x2 < x0 + W)
            DanfeBands::linha(band, x2, top, x2, top + height);
        b.celula(band, x1, x2, top, height, c.caption, c.value, c.align);
        x1 = x2;
    }
    // Closes the row from the strip onwards, so the line does not cut through the upright title
    // that spans the rows.
    DanfeBands::linha(band, x0 + kFaixa, top + height, x0 + W, top + height);
}

} // namespace

// Three rows of the common height in one frame. The frame and the upright title are drawn once for
// the whole block, and the rows are then filled in at 0, L and 2 * L.
void TfrlDANFeRLPaisagem::Destinatario(ReportBand& parent, double x0) {
    const double L = fpDANFe.AltLinhaComun;
    const TDest& d = fpNFe.dest;
    ReportBand& band = child(parent, Px(3 * L + 3));
    band.rename(QStringLiteral("rlbDestinatario"));
    DanfeBands::caixa(band, x0, 0, W, 3 * L + 1);
    TituloVertical(band, x0, 0, 3 * L + 1, QStringLiteral("DESTINATÁRIO\n/ REMETENTE"));
    // A foreign recipient's identification is printed as it stands; only a CNPJ or CPF goes
    // through the formatter.
    Linha(b_, band, x0, 0, L,
          {{kFaixa + 689, QStringLiteral("NOME / RAZÃO SOCIAL"), d.xNome},
           {870, QStringLiteral("CNPJ / CPF"),
            d.idEstrangeiro.isEmpty() ? FormatCnpjCpf(d.CNPJ_CPF) : d.idEstrangeiro,
            Qt::AlignHCenter},
           {W, QStringLiteral("DATA DA EMISSÃO"), DateText(ShopClock(fpNFe, fpNFe.ide.dhEmi)),
            Qt::AlignHCenter}});
    Linha(
        b_, band, x0, L, L,
        {{500, QStringLiteral("ENDEREÇO"),
          EnderecoCurto(d.enderDest.xLgr, d.enderDest.nro, d.enderDest.xCpl, QStringLiteral(" "))},
         {kFaixa + 689, QStringLiteral("BAIRRO / DISTRITO"), d.enderDest.xBairro},
         {870, QStringLiteral("CEP"), FormatCep(d.enderDest.CEP), Qt::AlignHCenter},
         {W, QStringLiteral("DATA SAÍDA / ENTRADA"), DateText(ShopClock(fpNFe, fpNFe.ide.dhSaiEnt)),
          Qt::AlignHCenter}});
    // Layouts before version 3 hold the time of departure in a field of its own; later ones hold
    // it together with the date. A missing time gives an invalid value, and the cell then stays
    // blank.
    const QDateTime hora =
        ShopClock(fpNFe, fpNFe.infNFe.GetVersao() < 3 ? fpNFe.ide.hSaiEnt : fpNFe.ide.dhSaiEnt);
    Linha(b_, band, x0, 2 * L, L,
          {{400, QStringLiteral("MUNICÍPIO"), d.enderDest.xMun},
           {560, QStringLiteral("FONE / FAX"), FormatPhone(d.enderDest.fone)},
           {600, QStringLiteral("UF"), d.enderDest.UF, Qt::AlignHCenter},
           {870, QStringLiteral("INSCRIÇÃO ESTADUAL"), d.IE},
           {W, QStringLiteral("HORA DA SAÍDA"),
            hora.isValid() ? hora.toString(QStringLiteral("hh:mm:ss")) : QString(),
            Qt::AlignHCenter}});
}

// Serves pick-up and delivery alike. The caller decides whether the place exists, so this method
// draws its band without a test.
void TfrlDANFeRLPaisagem::Local(ReportBand& parent, double x0, const QString& title,
                                const TLocal& local) {
    const double L = fpDANFe.AltLinhaComun;
    ReportBand& band = child(parent, Px(2 * L + 3));
    DanfeBands::caixa(band, x0, 0, W, 2 * L + 1);
    TituloVertical(band, x0, 0, 2 * L + 1, title);
    Linha(b_, band, x0, 0, L,
          {{560, QStringLiteral("NOME / RAZÃO SOCIAL"), local.xNome},
           {kFaixa + 689, QStringLiteral("CNPJ / CPF"), FormatCnpjCpf(local.CNPJ_CPF),
            Qt::AlignHCenter},
           {870, QStringLiteral("INSCRIÇÃO ESTADUAL"), local.IE},
           {W, QStringLiteral("TELEFONE / FAX"), FormatPhone(local.fone)}});
    Linha(b_, band, x0, L, L,
          {{500, QStringLiteral("ENDEREÇO"),
            EnderecoCurto(local.xLgr, local.nro, local.xCpl, QStringLiteral(" - "))},
           {kFaixa + 689, QStringLiteral("BAIRRO / DISTRITO"), local.xBairro},
           {800, QStringLiteral("CEP"), FormatCep(local.CEP), Qt::AlignHCenter},
           {950, QStringLiteral("MUNICÍPIO"), local.xMun},
           {W, QStringLiteral("UF"), local.UF, Qt::AlignHCenter}});
}

void TfrlDANFeRLPaisagem::Fatura(ReportBand& parent, double x0) {
    const TFat& fat = fpNFe.cobr.fat;
    const bool v4 = fpNFe.infNFe.GetVersao() >= 4;
    QString pagamento;
    // Fills the payment text and also tells whether there is anything to show. On false no band is
    // added, and the blocks below move up.
    if (!PagamentoDaFatura(fpNFe, fpDANFe.ExibeCampoFatura, QStringLiteral("DADOS DA FATURA"),
                           QStringLiteral("PAGAMENTO À VISTA"), pagamento))
        return;
    const double L = fpDANFe.AltLinhaComun;
    const double h = L + 4;
    ReportBand& band = child(parent, Px(h + 2));
    band.rename(QStringLiteral("RLBFaturaReal"));
    // The grey strip behind the captions goes in first, so the frame and the texts drawn later lie
    // over it.
    DanfeBands::caixa(band, x0 + kFaixa, 0, W - kFaixa, 10, DanfeBands::cinza());
    DanfeBands::caixa(band, x0, 0, W, h);
    TituloVertical(band, x0, 0, h, QStringLiteral("FATURA"));
    // Without an invoice number the captions and amounts of the last four cells are blanked
    // together, which leaves only the payment text instead of a row of zeros.
    const bool nf = !fat.nFat.isEmpty();
    Linha(b_, band, x0, 0, h,
          {{300, v4 ? QString() : QStringLiteral("PAGAMENTO"), pagamento},
           {500, nf ? QStringLiteral("NÚMERO") : QString(), fat.nFat},
           {650, nf ? QStringLiteral("VALOR ORIGINAL") : QString(),
            nf ? Money(fat.vOrig) : QString(), Qt::AlignRight},
           {800, nf ? QStringLiteral("VALOR DESCONTO") : QString(),
            nf ? Money(fat.vDesc) : QString(), Qt::AlignRight},
           {W, nf ? QStringLiteral("VALOR LÍQUIDO") : QString(), nf ? Money(fat.vLiq) : QString(),
            Qt::AlignRight}});
}

// One grid for two lists, the instalments and the payments, in five columns filled from left to
// right. It shows at most 15 entries, which makes three rows; entries beyond that are not printed
// here.
void TfrlDANFeRLPaisagem::Grade(ReportBand& parent, double x0, bool duplicatas) {
    int n = 0;
    if (duplicatas) {
        n = std::min(fpNFe.cobr.dup.Count(), 15);
    } else if (fpDANFe.ExibeCampoDePagamento == TqvInformacoesDePagamento::eipQuadro) {
        n = std::min(fpNFe.pag.Count(), 15);
    }
    if (n == 0)
        return;
    // Rounds up: 5 entries need one row, 6 need two. The box is then 27 high for one row and grows
    // by 12 for each further one, to 39 and 51.
    const int rows = (n + 4) / 5;
    const double caixa = 27 + 12 * (rows - 1);
    ReportBand& band = child(parent, Px(caixa + 1));
    band.rename(duplicatas ? QStringLiteral("rlbFatura") : QStringLiteral("rlbPagamentoReal"));
    DanfeBands::caixa(band, x0, 0, W, caixa);
    QString titulo = duplicatas ? QStringLiteral("DUPLICATA") : QStringLiteral("PAGAMENTO");
    // Up to five entries make a single row, and a box of 27 is too low for the full word set
    // upright.
    if (n < 6)
        titulo = duplicatas ? QStringLiteral("DUPL") : QStringLiteral("PAGT");
    TituloVertical(band, x0, 0, caixa, titulo);
    const double xs[] = {35, 228, 421, 614, 807};
    const ReportFont f = b_.fonte(7);
    // All five column heads are drawn even when fewer entries follow, so the row of heads always
    // fills the box.
    for (double x : xs) {
        DanfeBands::caixa(band, x0 + x, 1, 190, 9, DanfeBands::cinza());
        if (duplicatas) {
            b_.texto(band, QStringLiteral("Nº DUPLICATA"), x0 + x + 2, 1, 70, 8, b_.legenda());
            b_.texto(band, QStringLiteral("VENC."), x0 + x + 72, 1, 55, 8, b_.legenda(),
                     Qt::AlignRight);
            b_.texto(band, QStringLiteral("VALOR"), x0 + x + 128, 1, 60, 8, b_.legenda(),
                     Qt::AlignRight);
        } else {
            b_.texto(band, QStringLiteral("DESCRIÇÃO"), x0 + x + 2, 1, 110, 8, b_.legenda());
            b_.texto(band, QStringLiteral("VALOR"), x0 + x + 114, 1, 74, 8, b_.legenda(),
                     Qt::AlignRight);
        }
    }
    for (int i = 0; i < n; ++i) {
        // Integer arithmetic gives column and row: entry 7, counted from 0, falls in the third
        // column at 421 and in the second row at 24.
        const double x = x0 + xs[i % 5];
        const double y = 12 + 12 * (i / 5);
        if (duplicatas) {
            const TDupCollectionItem& d = fpNFe.cobr.dup[i];
            b_.texto(band, d.nDup, x + 2, y, 70, 11, f);
            b_.texto(band, DateText(d.dVenc), x + 72, y, 55, 11, f, Qt::AlignRight);
            b_.texto(band, Money(d.vDup), x + 128, y, 60, 11, f, Qt::AlignRight);
        } else {
            const TpagCollectionItem& p = fpNFe.pag[i];
            b_.texto(band, TPagToDescription(p.tPag, p.xPag), x + 2, y, 110, 11, f);
            b_.texto(band, Money(p.vPag), x + 114, y, 74, 11, f, Qt::AlignRight);
        }
    }
}

// Two rows of totals. The shaded cell under the note's grand total is painted before the frame and
// the figures, which would be covered otherwise.
void TfrlDANFeRLPaisagem::Imposto(ReportBand& parent, double x0) {
    const double L = fpDANFe.AltLinhaComun;
    const TICMSTot& t = fpNFe.total.ICMSTot;
    ReportBand& band = child(parent, Px(2 * L + 2));
    band.rename(QStringLiteral("rlbImposto"));
    DanfeBands::caixa(band, x0 + 789, L, W - 789, L, DanfeBands::cinza());
    DanfeBands::caixa(band, x0, 0, W, 2 * L + 1);
    TituloVertical(band, x0, 0, 2 * L + 1, QStringLiteral("CÁLCULO\nDO IMPOSTO"));
    const Qt::Alignment r = Qt::AlignRight;
    // The approximate tax load gets a cell only when it is above zero, and the others become
    // narrower for it. Both versions end their last but one cell at 789, so the product total
    // stays right above the note total.
    if (t.vTotTrib > Fixed4(0))
        Linha(b_, band, x0, 0, L,
              {{182, QStringLiteral("BASE DE CÁLCULO DO ICMS"), Money(t.vBC), r},
               {334, QStringLiteral("VALOR DO ICMS"), Money(t.vICMS), r},
               {486, QStringLiteral("BASE CÁLC. ICMS SUBSTITUIÇÃO"), Money(t.vBCST), r},
               {638, QStringLiteral("VALOR DO ICMS SUBSTITUIÇÃO"), Money(t.vST), r},
               {789, QStringLiteral("VALOR APROXIMADO DOS TRIBUTOS"), Money(t.vTotTrib), r},
               {W, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), Money(t.vProd), r}});
    else
        Linha(b_, band, x0, 0, L,
              {{219, QStringLiteral("BASE DE CÁLCULO DO ICMS"), Money(t.vBC), r},
               {409, QStringLiteral("VALOR DO ICMS"), Money(t.vICMS), r},
               {599, QStringLiteral("BASE CÁLC. ICMS SUBSTITUIÇÃO"), Money(t.vBCST), r},
               {789, QStringLiteral("VALOR DO ICMS SUBSTITUIÇÃO"), Money(t.vST), r},
               {W, QStringLiteral("VALOR TOTAL DOS PRODUTOS"), Money(t.vProd), r}});
    Linha(b_, band, x0, L, L,
          {{182, QStringLiteral("VALOR DO FRETE"), Money(t.vFrete), r},
           {334, QStringLiteral("VALOR DO SEGURO"), Money(t.vSeg), r},
           {486, QStringLiteral("DESCONTO"), Money(t.vDesc), r},
           {638, QStringLiteral("OUTRAS DESPESAS ACESSÓRIAS"), Money(t.vOutro), r},
           {789, QStringLiteral("VALOR DO IPI"), Money(t.vIPI), r},
           {W, QStringLiteral("VALOR TOTAL DA NOTA"), Money(t.vNF), r}});
}

// Two rows for the carrier and a third for the volumes. The third row has its captions once, with
// one line of values per volume below them.
void TfrlDANFeRLPaisagem::Transporte(ReportBand& parent, double x0) {
    const double L = fpDANFe.AltLinhaComun;
    const TTransp& tr = fpNFe.transp;
    const double campo = 11;
    // The first volume fits the normal row, so none or one adds nothing. Three volumes add 22 to
    // the height of the box.
    const int extras = std::max(0, tr.vol.Count() - 1);
    const double h = 3 * L + 2 + extras * campo;
    ReportBand& band = child(parent, Px(h + 2));
    band.rename(QStringLiteral("rlbTransp"));
    DanfeBands::caixa(band, x0, 0, W, h);
    TituloVertical(band, x0, 0, h, QStringLiteral("TRANSPORTADOR\nVOL. TRANSP."));
    // A field of blanks counts as empty and is kept from the formatter, so the cell prints
    // nothing.
    const QString cnpj = tr.transporta.CNPJ_CPF.trimmed();
    Linha(b_, band, x0, 0, L,
          {{400, QStringLiteral("RAZÃO SOCIAL"), tr.transporta.xNome},
           {530, QStringLiteral("FRETE POR CONTA"),
            ModFreteToDescription(tr.modFrete, VersaoDoLayout(fpNFe))},
           {640, QStringLiteral("CÓDIGO ANTT"), tr.veicTransp.RNTC},
           {740, QStringLiteral("PLACA DO VEÍCULO"), tr.veicTransp.placa},
           {789, QStringLiteral("UF"), tr.veicTransp.UF, Qt::AlignHCenter},
           {W, QStringLiteral("CNPJ / CPF"), cnpj.isEmpty() ? QString() : FormatCnpjCpf(cnpj),
            Qt::AlignHCenter}});
    Linha(b_, band, x0, L, L,
          {{500, QStringLiteral("ENDEREÇO"), tr.transporta.xEnder},
           {740, QStringLiteral("MUNICÍPIO"), tr.transporta.xMun},
           {789, QStringLiteral("UF"), tr.transporta.UF, Qt::AlignHCenter},
           {W, QStringLiteral("INSCRIÇÃO ESTADUAL"), tr.transporta.IE}});
    const double y = 2 * L;
    // Seven edges bound six columns, so xs[c + 1] is valid for the last one. The captions, the
    // alignments and the list from ValoresDoVolume must keep the same order.
    const double xs[] = {kFaixa, 140, 300, 460, 640, 789, W};
    const QString captions[] = {QStringLiteral("QUANTIDADE"), QStringLiteral("ESPÉCIE"),
                                QStringLiteral("MARCA"),      QStringLiteral("NUMERAÇÃO"),
                                QStringLiteral("PESO BRUTO"), QStringLiteral("PESO LÍQUIDO")};
    const Qt::Alignment aligns[] = {Qt::AlignRight, Qt::AlignLeft,  Qt::AlignLeft,
                                    Qt::AlignLeft,  Qt::AlignRight, Qt::AlignRight};
    for (int c = 0; c < 6; ++c) {
        if (c > 0)
            DanfeBands::linha(band, x0 + xs[c], y, x0 + xs[c], h);
        b_.texto(band, captions[c], x0 + xs[c] + 3, y + 1, xs[c + 1] - xs[c] - 6, 8, b_.legenda());
    }
    for (int v = 0; v < tr.vol.Count(); ++v) {
        const TVolCollectionItem& vol = tr.vol[v];
        const QStringList values = ValoresDoVolume(vol);
        // The first line ends 1 above the bottom of the normal row and each further volume follows
        // 11 lower, the amount by which the box was made taller.
        const double vy = y + L - 12 + v * campo;
        for (int c = 0; c < 6; ++c)
            b_.texto(band, values[c], x0 + xs[c] + 3, vy, xs[c + 1] - xs[c] - 6, campo, b_.valor(),
                     aligns[c]);
    }
}

namespace {

// The value columns of the right panel: x, width and the two title lines.
struct ColunaValor {
    // Positions are relative to the start of the value panel, so the same table serves both page
    // variants. The member pointer tells the items which text belongs under the title.
    double x;
    double w;
    QString titulo;
    QString DanfeItem::*campo;
};

// The single source of the value columns. CabecalhoItens and Itens both call it with the same
// arguments; if they differed, titles and figures would no longer stand in the same places.
std::vector<ColunaValor> ColunasValor(const TNFe& nfe, bool desconto, bool percentual,
                                      bool liquido) {
    const QString cst = nfe.emit.CRT == TqvCrt::crtSimplesNacional ? QStringLiteral("CSOSN")
                                                                   : QStringLiteral("CST");
    std::vector<ColunaValor> c = {
        {0, 42, QStringLiteral("NCM / SH"), &DanfeItem::ncm},
        {48, 22, cst, &DanfeItem::cst},
        {72, 22, QStringLiteral("CFOP"), &DanfeItem::cfop},
        {97, 25, QStringLiteral("UNID."), &DanfeItem::unidade},
    };
    // When net totals are printed the titles move by one: the total column is headed as discount
    // and the discount column as net value. TextosDaLinha receives the same choice in Itens, so
    // the texts can follow the titles.
    QString total = liquido ? QStringLiteral("VALOR\nDESCONTO") : QStringLiteral("VALOR\nTOTAL");
    QString desc = liquido ? QStringLiteral("VALOR\nLÍQUIDO")
                           : (percentual ? QStringLiteral("PERC.(%)\nDESCONTO")
                                         : QStringLiteral("VALOR\nDESCONTO"));
    if (desconto) {
        c.push_back({128, 51, QStringLiteral("QUANTIDADE"), &DanfeItem::quantidade});
        c.push_back({182, 62, QStringLiteral("VALOR UNITÁRIO"), &DanfeItem::valorUnitario});
        c.push_back({247, 43, total, &DanfeItem::total});
        c.push_back({295, 53, desc, &DanfeItem::desconto});
    } else {
        // Without a discount column three columns share the room from 128 to 348. 348 - 128 - 12 =
        // 208 gives 69 each, starting at 128, 201 and 274, and the last takes the remaining 74.
        const double w = std::trunc((295 + 53 - 128 - 12) / 3.0);
        const double u = 128 + w + 4;
        const double t = u + w + 4;
        c.push_back({128, w, w < 48 ? QStringLiteral("QUANT.") : QStringLiteral("QUANTIDADE"),
                     &DanfeItem::quantidade});
        c.push_back({u, w,
                     w < 62 ? QStringLiteral("VALOR\nUNITÁRIO") : QStringLiteral("VALOR UNITÁRIO"),
                     &DanfeItem::valorUnitario});
        const double tw = 295 + 53 - t;
        c.push_back({t, tw,
                     tw < 53 ? total : QString(total).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                     &DanfeItem::total});
    }
    // From here on the columns are the same with and without discount, since both branches above
    // end at 348.
    c.push_back({351, 56, QStringLiteral("BASE\nCÁLC. ICMS"), &DanfeItem::bcIcms});
    c.push_back({409, 38, QStringLiteral("VALOR\nI.C.M.S."), &DanfeItem::vIcms});
    c.push_back({449, 50, QStringLiteral("BASE CALC\nICMS S.T."), &DanfeItem::bcIcmsSt});
    c.push_back({501, 40, QStringLiteral("VALOR\nICMS S.T."), &DanfeItem::vIcmsSt});
    c.push_back({543, 38, QStringLiteral("VALOR\nI.P.I."), &DanfeItem::vIpi});
    c.push_back({582, 24, QStringLiteral("ICMS"), &DanfeItem::pIcms});
    c.push_back({608, 24, QStringLiteral("IPI"), &DanfeItem::pIpi});
    return c;
}

} // namespace

// Adds the table head for one page variant. The extra width goes to the left panel with code and
// description, so the value columns keep their widths and only move to the right.
void TfrlDANFeRLPaisagem::CabecalhoItens(ReportBand& band, double x0, double extra, bool primeira) {
    const Pred pred = primeira ? Pred(PaginaUm) : Pred(DepoisDaUm);
    // Each element passes through here to receive the page test. One added directly to the band
    // would print on the other variant's pages as well.
    const auto add = [&](ReportElement& e) { e.printIf(pred); };
    const auto text = [&](const QString& t, double x, double y, double w, double h,
                          const ReportFont& f,
                          Qt::Alignment a) { add(b_.texto(band, t, x, y, w, h, f, a)); };
    text(primeira ? QStringLiteral("DADOS DO PRODUTO / SERVIÇOS")
                  : QStringLiteral("CONTINUAÇÃO DOS DADOS DO PRODUTO / SERVIÇOS"),
         x0, 1, 400, 10, b_.titulo(), Qt::AlignLeft);
    const double left = 363 + extra;
    const double right = x0 + left + 1;
    const double y = 12;
    const double h = 22;
    add(band.box(PxRect(x0, y, W + extra, h), 0.2).fill(DanfeBands::cinza()));
    const ReportFont f = b_.fonte(5.5);
    const double cw = fpDANFe.LarguraCodProd;
    // Titles too wide for their column wrap.
    const auto memo = [&](const QString& t, double x, double top, double w, double h) {
        add(band.memo([t](const ReportContext&) { return t; }, PxRect(x, top, w, h))
                .font(f)
                .align(kCentro));
    };
    // Narrow code columns take the shorter title, and at 90 or less it is given two lines of 7
    // instead of one.
    memo(cw < 114 ? QStringLiteral("CÓDIGO DO PROD. / SERV.")
                  : QStringLiteral("CÓDIGO DO PRODUTO / SERVIÇO"),
         x0 + 1, y + 3, cw, cw <= 90 ? 14 : 7);
    double descX = x0 + cw + 4;
    add(band.line(QPointF(Px(x0 + cw + 2), Px(y)), QPointF(Px(x0 + cw + 2), Px(y + h)), 0.2));
    // The EAN column takes 74 from the description. Itens makes the same step, and the two must
    // agree.
    if (fpDANFe.ExibeEAN()) {
        text(QStringLiteral("EAN"), descX, y + 8, 70, 8, f, kCentro);
        add(band.line(QPointF(Px(descX + 72), Px(y)), QPointF(Px(descX + 72), Px(y + h)), 0.2));
        descX += 74;
    }
    // The description gets what is left of the panel. With a code width of 54 and no extra that is
    // 363 - 3 - 58 = 302, or 228 with the EAN column.
    const double descW = x0 + left - 3 - descX;
    memo(descW < 73 ? QStringLiteral("DESCR. PROD. / SERV.")
                    : QStringLiteral("DESCRIÇÃO DO PRODUTO / SERVIÇO"),
         descX, y + (descW <= 128 ? 3 : 8), descW, descW <= 128 ? 14 : 7);
    add(band.line(QPointF(Px(x0 + left), Px(y)), QPointF(Px(x0 + left), Px(y + h)), 0.2));
    for (const ColunaValor& c :
         ColunasValor(fpNFe, desconto_, fpDANFe.ImprimeDescPorPercentual, totalLiquido_)) {
        // The two rate columns share a common heading, so their own titles sit lower and their
        // dividers start beneath it, at y + 10.
        const bool rate = c.campo == &DanfeItem::pIcms || c.campo == &DanfeItem::pIpi;
        text(c.titulo, right + c.x, y + (rate ? 12 : 3), c.w, rate ? 8 : 16, f, kCentro);
        if (c.x > 0)
            add(band.line(QPointF(Px(right + c.x - 2), Px(rate ? y + 10 : y)),
                          QPointF(Px(right + c.x - 2), Px(y + h)), 0.2));
    }
    text(QStringLiteral("ALÍQUOTAS"), right + 580, y + 2, 52, 8, f, kCentro);
    add(band.line(QPointF(Px(right + 580), Px(y + 10)), QPointF(Px(x0 + W + extra), Px(y + 10)),
                  0.2));
}

// One detail band serves the rows of both page variants: each field is added twice at different
// positions, and the page test lets one of them print. Titles and values line up because this
// method repeats the sums of CabecalhoItens.
void TfrlDANFeRLPaisagem::Itens(double x0First, double extraLater) {
    ReportBand& band = detail(Px(alturaItem_));
    band.rename(QStringLiteral("rlbItens"));
    band.keepTogether();
    const TNFe* nfe = &fpNFe;
    const TQvNFeDANFeRL* printer = &fpDANFe;
    const bool liquido = totalLiquido_;
    // Gives back a function that yields the texts of the row being printed. The callbacks below
    // keep copies of it, since they run after this method has returned.
    const DanfeItemDaLinha texts = TextosDaLinha(*nfe, *printer, liquido, true);
    const ReportFont f = b_.item();
    const double cw = fpDANFe.LarguraCodProd;
    const auto variant = [&](double x0, double extra, const Pred& pred) {
        const double left = 363 + extra;
        const double right = x0 + left + 1;
        // The shade is added before the texts so that it lies under them. Rows count from 0, so
        // the second, the fourth and so on are shaded, and the shade stretches with its row.
        if (fpDANFe.AlternaCoresProdutos)
            band.label(QString(), PxRect(x0, 0, W + extra, alturaItem_))
                .fill(CorLinhaAlternada)
                .stretch()
                .printIf([pred](const ReportContext& c) {
                    return pred(c) && ItemRows::index(c) % 2 == 1;
                });
        // The memo starts at the row height and wraps within its column, so a long description
        // makes the row taller. The member pointer selects which text of the item is shown.
        const auto field = [&](QString DanfeItem::*get, double x, double w, Qt::Alignment a) {
            band.memo([texts, get](const ReportContext& c) { return texts(c).*get; },
                      PxRect(x, 0, w, alturaItem_))
                .font(f)
                .align(a | Qt::AlignTop)
                .printIf(pred);
        };
        field(&DanfeItem::codigo, x0 + 1, cw, Qt::AlignLeft);
        double descX = x0 + cw + 4;
        if (fpDANFe.ExibeEAN()) {
            field(&DanfeItem::ean, descX, 70, Qt::AlignLeft);
            descX += 74;
        }
        field(&DanfeItem::descricao, descX, x0 + left - 3 - descX, Qt::AlignLeft);
        // The vertical lines belong to each row and stretch with it, which gives unbroken rules
        // under rows of different heights. The first value column adds none, because the line at
        // x0 + left already stands there.
        std::vector<double> rules = {x0, x0 + left, x0 + W + extra};
        for (const ColunaValor& c :
             ColunasValor(fpNFe, desconto_, fpDANFe.ImprimeDescPorPercentual, totalLiquido_)) {
            // Columns before 128 hold codes and the unit and are centred; from the quantity on
            // they hold figures and are set to the right.
            field(c.campo, right + c.x, c.w, c.x < 128 ? Qt::AlignHCenter : Qt::AlignRight);
            if (c.x > 0)
                rules.push_back(right + c.x - 2);
        }
        for (const double x : rules)
            band.line(QPointF(Px(x), 0), QPointF(Px(x), Px(alturaItem_)), 0.2)
                .stretch()
                .printIf(pred);
    };
    variant(x0First, 0, PaginaUm);
    variant(0, extraLater, DepoisDaUm);

    if (fpDANFe.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente) {
        // A separate line under the item, starting where the column after the code begins. Items
        // without such text skip the band, so they leave no blank line.
        ReportBand& info = child(band, Px(10));
        info.rename(QStringLiteral("RLBandInfAd"));
        info.printIf([texts](const ReportContext& c) { return !texts(c).infAdicional.isEmpty(); });
        info.memo([texts](const ReportContext& c) { return texts(c).infAdicional; },
                  PxRect(x0First + cw + 4, 0, W - cw - 8, 10))
            .font(f);
    }
    // Closes the table under the last item. The test is on the row index, so the line is drawn on
    // whichever page that item falls, at the width of that page's variant.
    ReportBand& fim = child(band, 0.3);
    fim.printIf(
        [nfe](const ReportContext& c) { return ItemRows::index(c) == nfe->det.Count() - 1; });
    fim.line(QPointF(Px(x0First), 0), QPointF(Px(x0First + W), 0), 0.2).printIf(PaginaUm);
    fim.line(QPointF(0, 0), QPointF(Px(W + extraLater), 0), 0.2).printIf(DepoisDaUm);
}

// Adds the footer blocks, which print on the first page only. Later pages therefore leave that
// room to the items.
void TfrlDANFeRLPaisagem::Rodape(ReportBand& footer, double x0) {
    const TNFe& n = fpNFe;
    const double L = fpDANFe.AltLinhaComun;
    const TISSQNtot& iss = n.total.ISSQNtot;
    const bool issqn = ExibeISSQN(n, fpDANFe);
    if (issqn) {
        ReportBand& band = child(footer, Px(L + 2));
        band.rename(QStringLiteral("rlbISSQN"));
        band.printIf(PaginaUm);
        DanfeBands::caixa(band, x0, 0, W, L);
        TituloVertical(band, x0, 0, L, QStringLiteral("ISSQN"));
        Linha(b_, band, x0, 0, L,
              {{280, QStringLiteral("INSCRIÇÃO MUNICIPAL"), n.emit.IM},
               {530, QStringLiteral("VALOR TOTAL DOS SERVIÇOS"), Money(iss.vServ), Qt::AlignRight},
               {780, QStringLiteral("BASE DE CÁLCULO DO ISSQN"), Money(iss.vBC), Qt::AlignRight},
               {W, QStringLiteral("VALOR DO ISSQN"), Money(iss.vISS), Qt::AlignRight}});
    }
    // 72 is the usual height of the box. In automatic mode the text is wrapped with the font and
    // width of the memo below, and the box grows if needed: 10 lines of 9 need 10 + 90 + 2 = 102.
    // It never becomes lower than 72.
    double caixa = 72;
    const ReportFont info = b_.informacoes();
    if (fpDANFe.ExpandirDadosAdicionaisAuto) {
        const double linhas = TextMetrics::wrap(info, divisao_.texto, Px(683 - 6)).size() *
                              TextMetrics::lineHeightMm(info) * 96 / 25.4;
        caixa = std::max(caixa, 10 + linhas + 2);
    }
    // The homologation warning stands in a strip of its own over the box,
    // where it hides none of the complementary information.
    const bool homologacao = n.ide.tpAmb == TqvTipoAmbiente::taHomologacao;
    const double y = homologacao ? kFaixaHomologacao : 0;
    // The 14 below the box hold the line with user and system, which starts 2 under the box and is
    // 10 high. With the warning strip and a box of 72 the band is 24 + 72 + 14 = 110.
    ReportBand& band = child(footer, Px(y + caixa + 14));
    band.rename(QStringLiteral("rlbDadosAdicionais"));
    band.printIf(PaginaUm);
    if (homologacao)
        b_.texto(band, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO - NF-E SEM VALOR FISCAL"), x0, 1, W,
                 y - 2, b_.fonte(16, true), kCentro);
    DanfeBands::caixa(band, x0, y, W, caixa);
    TituloVertical(band, x0, y, caixa, QStringLiteral("DADOS\nADICIONAIS"));
    // Left edge of the tax authority's part. The 683 must match the width used for the
    // complementary text, here and where that text is split.
    const double fisco = x0 + kFaixa + 683;
    DanfeBands::linha(band, fisco, y, fisco, y + caixa);
    b_.texto(band, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"), x0 + kFaixa + 3, y + 1, 300, 8,
             b_.legenda());
    b_.texto(band, QStringLiteral("RESERVADO AO FISCO"), fisco + 3, y + 1, 250, 8, b_.legenda());
    band.memo([t = divisao_.texto](const ReportContext&) { return t; },
              PxRect(x0 + kFaixa + 3, y + 10, 683 - 6, caixa - 12))
        .font(info)
        .name(QStringLiteral("RLMemoInfAd"));
    // The field reserved for the authority shows the message that came with the note's processing
    // result.
    band.memo([t = n.procNFe.xMsg](const ReportContext&) { return t; },
              PxRect(fisco + 3, y + 10, x0 + W - fisco - 6, caixa - 12))
        .font(info);
    // The time is taken while the sheet is being laid out and then stays fixed, however late the
    // pages are printed.
    if (!fpDANFe.Usuario.isEmpty())
        b_.texto(band,
                 QStringLiteral("DATA / HORA DA IMPRESSÃO: ") + DateTimeText(Clock::now()) +
                     QStringLiteral(" - ") + fpDANFe.Usuario,
                 x0, y + caixa + 2, 500, 10, b_.fonte(6));
    if (!fpDANFe.Sistema.isEmpty())
        b_.texto(band, fpDANFe.Sistema, x0 + 500, y + caixa + 2, W - 500, 10, b_.fonte(6),
                 Qt::AlignRight | Qt::AlignTop);
}

} // namespace qv::nfe
