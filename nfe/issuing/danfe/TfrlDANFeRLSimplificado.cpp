/*
 * Builds the strip band by band in one pass: Preparar reads the note, works out the texts that
 * depend on its status and emission type, and places them at pixel positions on bands W wide.
 * Texts about the note as a whole are computed at once, while the item cells are functions that
 * find their row in fpNFe through ItemRows when the report runs. The note and the printer must
 * therefore stay alive until the run has ended. Several band heights depend on what is present,
 * such as the logo or the number of instalments, so the strip shortens when those parts are
 * absent.
 */
#include "nfe/issuing/danfe/TfrlDANFeRLSimplificado.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/DanfeRules.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/TaxSituationCodes.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/locale/NumberFormat.h"

#include <algorithm>

namespace qv::nfe {

namespace {

constexpr double W = 264; // band width, px
const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignTop;

// Takes the size in pixels, the unit of the layout coordinates, and converts it with PxFont.
ReportFont Times(double px, bool bold = false) {
    ReportFont f = ReportFont::times(PxFont(px));
    f.bold = bold;
    return f;
}

// The size goes in as points with no conversion, so a number taken from a Times call does not
// carry over.
ReportFont Arial(double points, bool bold = false) {
    ReportFont f = ReportFont::arial(points);
    f.bold = bold;
    return f;
}

// Joins the address on one line for both emitter and recipient. A number of "0" and an empty
// complement or district are left out together with their comma: "Rua A", "10", no complement,
// "Centro", "Santos", "SP" gives "Rua A, 10, Centro, Santos/ SP", and with number "0" it starts
// "Rua A, Centro".
QString Endereco(const QString& xLgr, const QString& nro, const QString& xCpl,
                 const QString& xBairro, const QString& xMun, const QString& uf) {
    QString text = xLgr;
    if (nro != QLatin1String("0"))
        text += QStringLiteral(", ") + nro;
    if (!xCpl.isEmpty())
        text += QStringLiteral(", ") + xCpl;
    if (!xBairro.isEmpty())
        text += QStringLiteral(", ") + xBairro;
    return text + QStringLiteral(", ") + xMun + QStringLiteral("/ ") + uf;
}

} // namespace

// The item count is read here, not in Preparar, so the note's det must be complete before the
// report is constructed.
TfrlDANFeRLSimplificado::TfrlDANFeRLSimplificado(TNFe& nfe, TQvNFeDANFeRL& printer)
    : TfrlDANFeRL(nfe, printer, QStringLiteral("DANFE Simplificado")), b_(printer, 0),
      rows_(nfe.det.Count()) {}

TfrlDANFeRLSimplificado::~TfrlDANFeRLSimplificado() = default;

void TfrlDANFeRLSimplificado::Preparar() {
    const TNFe& n = fpNFe;
    // The page is assigned as a whole first and the printer's margins are adjusted on it
    // afterwards; keep this order, or the assignment could undo the adjustment.
    page() = PageSetup::roll(90);
    TDFeReportFortes::AjustarMargens(*this, fpDANFe);
    defaultFont() = Times(11);
    setRows(&rows_);
    setCaption(QStringLiteral("NF-e: ") + FormatFloat(QStringLiteral("000,000,000"), n.ide.nNF));
    QuantidadeItens = n.det.Count();
    // SCAN counts as normal emission here, which matters only for the protocol's title below.
    const bool normal =
        n.ide.tpEmis == TqvTipoEmissao::teNormal || n.ide.tpEmis == TqvTipoEmissao::teSCAN;
    // Decides both the caption of the general data and the contingency message in the recipient's
    // band.
    const bool contingencia =
        n.ide.tpEmis == TqvTipoEmissao::teContingencia || n.ide.tpEmis == TqvTipoEmissao::teFSDA;
    const int cStat = n.procNFe.cStat;

    // Key and protocol.
    ReportBand& chave = title(Px(150));
    chave.rename(QStringLiteral("rlb01_Chave"));
    b_.texto(chave, QStringLiteral("DANFE Simplificado da NF-e"), 0, 2, W, 16, Times(13, true),
             kCentro);
    // The Id carries the letters "NFe" before the key, and the barcode must hold the digits alone.
    // The printed key below is formatted from the same Id, so the two agree.
    const QString digits = OnlyDigits(n.infNFe.Id);
    chave.barcode(
        BarcodeType::Code128, [digits](const ReportContext&) { return digits; },
        PxRect(2, 20, 260, 34));
    b_.texto(chave, QStringLiteral("CHAVE DE ACESSO"), 0, 58, W, 16, Times(13, true), kCentro);
    b_.texto(chave, FormatAccessKey(n.infNFe.Id), 0, 76, W, 12, Times(9), kCentro);
    QString descricao = QStringLiteral("Protocolo de Autorização:");
    // Only a normal emission has its title refined by status: 100 is an authorisation, while 101,
    // 151 and 155 are cancellations. Other emission types and other statuses keep the starting
    // text.
    if (normal) {
        if (cStat == 100)
            descricao = QStringLiteral("Protocolo de Autorização");
        else if (cStat == 101 || cStat == 151 || cStat == 155)
            descricao = QStringLiteral("Protocolo de Homologação de Cancelamento");
    }
    // Whatever the emission: a denied note's protocol authorises nothing.
    if (TQvNFe::IsDeniedStatus(cStat))
        descricao = kProtocoloDenegacao;
    b_.texto(chave, descricao, 0, 94, W, 16, Times(13), kCentro);
    // A text set on the printer replaces the whole line; otherwise the line is the protocol
    // number, a space and the receipt time passed through ShopClock for this note.
    const QString protocolo =
        !fpDANFe.TextoProtocolo.isEmpty()
            ? fpDANFe.TextoProtocolo
            : n.procNFe.nProt + QLatin1Char(' ') + DateTimeText(ShopClock(n, n.procNFe.dhRecbto));
    b_.texto(chave, protocolo, 0, 112, W, 16, Times(13), kCentro);

    // Emitter.
    TDFeReportFortes::CarregarLogo(logo_, fpDANFe.Logo);
    // The plain logo is centred: (264 - 88) / 2 puts it at x 88 to 176. Its bottom is at 69, so
    // the memo starts at 72 and its 40 px end at 112, inside the band's 120.
    LogoBox logo{QRectF((W - 88) / 2, 4, 88, 65), false, true};
    double emitente = 120;
    // The expanded logo needs a taller band. Its starting box ends at 121, which puts the memo at
    // 124 to 164 within 188, before any change made by AjustarLogoExpandido.
    if (fpDANFe.ExpandeLogoMarca) {
        logo.rect = QRectF(2, 13, 284, 108);
        TDFeReportFortes::AjustarLogoExpandido(logo, fpDANFe.ExpandeLogoMarcaConfig);
        emitente = 188;
    }
    // Read after the expansion, since that may have moved or resized the box. Without an image the
    // memo takes the logo's own top instead and the band shrinks to 80.
    double memoTop = logo.rect.bottom() + 3;
    if (logo_.isNull()) {
        emitente = 80;
        memoTop = logo.rect.top();
    }
    ReportBand& emit = child(chave, Px(emitente));
    emit.rename(QStringLiteral("rlb02_Emitente"));
    DanfeBands::linha(emit, 0, 0, W, 0);
    if (!logo_.isNull()) {
        const QRectF r = logo.drawnRect(logo_);
        emit.image(logo_, PxRect(r.left(), r.top(), r.width(), r.height()));
    }
    const TenderEmit& e = n.emit.enderEmit;
    const QString emitText =
        fpDANFe.NomeEmitenteImpresso(n.emit.xNome, n.emit.xFant) + QLatin1Char('\n') +
        Endereco(e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun, e.UF) + QStringLiteral("\nCNPJ: ") +
        FormatCnpjCpf(n.emit.CNPJ_CPF) + QStringLiteral(" IE: ") + n.emit.IE;
    // The function holds its own copy of the text, because emitText is a local that is gone once
    // Preparar returns.
    emit.memo([emitText](const ReportContext&) { return emitText; }, PxRect(2, memoTop, W - 4, 40))
        .font(Times(11))
        .align(kCentro);

    // General data.
    ReportBand& gerais = columnHeader(Px(80));
    gerais.rename(QStringLiteral("rlb03_DadosGerais"));
    DanfeBands::linha(gerais, 0, 0, W, 0);
    b_.texto(gerais,
             contingencia ? QStringLiteral("CONTINGENCIA FS-DA") : QStringLiteral("EMISSÃO NORMAL"),
             0, 3, W, 20, Times(16), kCentro);
    b_.texto(gerais, QStringLiteral("0 - ENTRADA / 1 - SAÍDA"), 40, 28, 150, 12, Times(9));
    // The frame and the digit inside it share x 190 and width 22, so they must be moved together.
    DanfeBands::caixa(gerais, 190, 24, 22, 22);
    b_.texto(gerais, TpNFToText(n.ide.tpNF), 190, 27, 22, 16, Times(11, true), kCentro);
    b_.texto(gerais,
             QStringLiteral("Número: ") + FormatFloat(QStringLiteral("000,000,000"), n.ide.nNF) +
                 QStringLiteral(" - Série: ") + FormatFloat(QStringLiteral("000"), n.ide.serie),
             0, 48, W, 16, Times(13), kCentro);
    b_.texto(gerais, QStringLiteral("Emissão: ") + DateTimeText(ShopClock(n, n.ide.dhEmi)), 0, 63,
             W, 16, Times(13), kCentro);

    // Recipient and the message line.
    ReportBand& dest = child(gerais, Px(80));
    dest.rename(QStringLiteral("rlb04_Destinatario"));
    DanfeBands::linha(dest, 0, 0, W, 0);
    b_.texto(dest, QStringLiteral("DESTINATÁRIO"), 0, 2, W, 16, Times(13, true), kCentro);
    // One line has room for one message, so each later test that applies overwrites the earlier
    // text. It stays empty for an authorised note in production that is neither printed as
    // cancelled nor issued in contingency.
    QString mensagem;
    if (n.ide.tpAmb == TqvTipoAmbiente::taHomologacao)
        mensagem = QStringLiteral("HOMOLOGAÇÂO - SEM VALOR FISCAL");
    // A status of zero skips these tests and leaves the homologation text, if any. With 101 the
    // text becomes the cancellation; a status outside 100, 101, 151 and 155 takes the authority's
    // reason, which a denied status then replaces with TextoUsoDenegado.
    if (cStat > 0) {
        if (fpDANFe.ImprimindoCancelada() || cStat == 101 || cStat == 151 || cStat == 155)
            mensagem = QStringLiteral("NF-e CANCELADA");
        if (cStat != 100 && cStat != 101 && cStat != 151 && cStat != 155)
            mensagem = n.procNFe.xMotivo;
        if (TQvNFe::IsDeniedStatus(cStat))
            mensagem = TextoUsoDenegado(n);
    }
    if (contingencia)
        mensagem =
            QStringLiteral("DANFE em Contingencia - impresso em decorrencia de problemas tecnicos");
    // The recipient moves up when there is no message: its memo covers 18 to 58 without one and 35
    // to 75 with one, both within the band's 80.
    double y = 18;
    if (!mensagem.isEmpty()) {
        dest.memo([mensagem](const ReportContext&) { return mensagem; }, PxRect(0, y, W, 16))
            .font(Times(13))
            .align(kCentro);
        y += 17;
    }
    const TenderDest& d = n.dest.enderDest;
    const QString destText = n.dest.xNome + QLatin1Char('\n') +
                             Endereco(d.xLgr, d.nro, d.xCpl, d.xBairro, d.xMun, d.UF) +
                             QStringLiteral("\nCPF/CNPJ: ") + FormatCnpjCpf(n.dest.CNPJ_CPF) +
                             QStringLiteral(" IE: ") + n.dest.IE;
    dest.memo([destText](const ReportContext&) { return destText; }, PxRect(2, y, W - 4, 40))
        .font(Times(11))
        .align(kCentro);

    // Item titles.
    const bool simples = n.emit.CRT == TqvCrt::crtSimplesNacional;
    // The titles stand in two rows, at 2 and 15, matching the two lines of an item. Their x
    // positions and most widths are repeated in the item cells below, so a column has to be
    // changed in both places.
    ReportBand& cab = child(gerais, Px(30));
    cab.rename(QStringLiteral("rlb05a_Cab_Itens"));
    DanfeBands::linha(cab, 0, 0, W, 0);
    const ReportFont f11 = Times(11);
    b_.texto(cab, QStringLiteral("Item"), 2, 2, 30, 13, f11);
    b_.texto(cab, QStringLiteral("Codigo"), 34, 2, 55, 13, f11);
    b_.texto(cab, QStringLiteral("Descrição do Produto"), 96, 2, 167, 13, f11);
    b_.texto(cab, QStringLiteral("Cfop"), 3, 15, 30, 13, f11);
    // The same flag chooses the code printed in the item cell, which keeps title and value in
    // step.
    b_.texto(cab, simples ? QStringLiteral("Csosn") : QStringLiteral("Cst"), 35, 15, 30, 13, f11);
    b_.texto(cab, QStringLiteral("Qtd"), 64, 15, 48, 13, f11, Qt::AlignRight);
    b_.texto(cab, QStringLiteral("Und"), 104, 15, 32, 13, f11, Qt::AlignHCenter);
    b_.texto(cab, QStringLiteral("V.Unit. (R$)"), 133, 15, 69, 13, f11, Qt::AlignRight);
    b_.texto(cab, QStringLiteral("V.Item (R$)"), 200, 15, 64, 13, f11, Qt::AlignRight);
    DanfeBands::linha(cab, 0, 29, W, 29);

    // One item in two lines.
    ReportBand& item = detail(Px(14));
    item.rename(QStringLiteral("rlb05b_Desc_Itens"));
    // Asks for the item's band to be kept whole instead of being split at a page end.
    item.keepTogether();
    // Plain pointers are captured by the item functions, so these run against the live note and
    // printer and not against copies.
    const TNFe* nfe = &fpNFe;
    const TQvNFeDANFeRL* printer = &fpDANFe;
    // Used only while the bands are being built, so holding item by reference is enough; the
    // function handed over is moved into the element and has to carry what it needs.
    const auto text = [&item, f11](ValueFn fn, double x, double y, double w, Qt::Alignment a) {
        item.expression(std::move(fn), PxRect(x, y, w, 13)).font(f11).align(a);
    };
    // Returns a reference into the note for the row being printed, so no item is copied per cell.
    const auto det = [nfe](const ReportContext& c) -> const TDetCollectionItem& {
        return nfe->det[ItemRows::index(c)];
    };
    // The row index starts at zero and the printed number at one: index 0 shows 001.
    text(
        [](const ReportContext& c) {
            return FormatFloat(QStringLiteral("000"), ItemRows::index(c) + 1);
        },
        2, 1, 30, Qt::AlignLeft);
    // The printer picks between the barcode number and the shop's own code, so its setting governs
    // what this column shows.
    text(
        [det, printer](const ReportContext& c) {
            return printer->CodigoDoItem(det(c).prod.cEAN, det(c).prod.cProd);
        },
        34, 1, 55, Qt::AlignLeft);
    // A memo and not an expression, because a description may need several lines in its 167 px.
    item.memo(
            [det](const ReportContext& c) {
                const TDetCollectionItem& i = det(c);
                QString t = i.prod.xProd;
                // The additional information follows the description after an empty line, and adds
                // nothing to the height when the item has none.
                if (!i.infAdProd.isEmpty())
                    t += QStringLiteral("\n\nInfAd: ") + i.infAdProd;
                return t;
            },
            PxRect(96, 1, 167, 13))
        .font(f11);
    // The second line follows the description, however long it grew.
    ReportBand& linha2 = child(item, Px(15));
    // The counterpart of text for the second line; y is fixed at 0 because these cells sit at the
    // top of their own child band.
    const auto text2 = [&linha2, f11](ValueFn fn, double x, double w, Qt::Alignment a) {
        linha2.expression(std::move(fn), PxRect(x, 0, w, 13)).font(f11).align(a);
    };
    text2([det](const ReportContext& c) { return det(c).prod.CFOP; }, 3, 30, Qt::AlignLeft);
    // Origin and tax code are joined without a separator and read as one code. Only the CSOSN or
    // the CST is consulted, according to the emitter's regime.
    text2(
        [det, simples](const ReportContext& c) {
            const TICMS& icms = det(c).imposto.ICMS;
            return OrigToText(icms.orig) +
                   (simples ? CsosnToText(icms.CSOSN) : CstIcmsToText(icms.CST));
        },
        35, 28, Qt::AlignLeft);
    text2(
        [det, printer](const ReportContext& c) {
            return printer->TextoQuantidade(true, det(c).prod.qCom.ToDouble());
        },
        64, 48, Qt::AlignRight);
    text2([det](const ReportContext& c) { return det(c).prod.uCom; }, 104, 32, Qt::AlignHCenter);
    text2([det, printer](
              const ReportContext& c) { return printer->TextoValorUnitario(det(c).prod.vUnCom); },
          133, 69, Qt::AlignRight);
    text2([det](const ReportContext& c) { return Money(det(c).prod.vProd); }, 200, 64,
          Qt::AlignRight);
    DanfeBands::linha(linha2, 0, 14, W, 14);

    // Totals.
    ReportBand& totais = summary(Px(36));
    totais.rename(QStringLiteral("rlb06a_Totais"));
    // Titles and values are two texts of two lines each. They pair up only because both have the
    // same top, height and font, so change these on both sides.
    b_.texto(totais, QStringLiteral("Qtde Total de Itens\nValor Total"), 2, 2, 150, 32, Times(13));
    b_.texto(totais,
             QString::number(n.det.Count()) + QLatin1Char('\n') + Money(n.total.ICMSTot.vNF), 150,
             2, 112, 32, Times(13), Qt::AlignRight | Qt::AlignTop);
    DanfeBands::linha(totais, 0, 35, W, 35);

    // Invoice.
    const TFat& fat = n.cobr.fat;
    QString pagamento;
    // The call answers whether the band is printed and fills pagamento with the text for its first
    // cell.
    const bool fatura = PagamentoDaFatura(n, fpDANFe.ExibeCampoFatura, QStringLiteral("Fatura"),
                                          QStringLiteral("PAGAMENTO A VISTA"), pagamento);
    if (fatura) {
        ReportBand& band = child(totais, Px(46));
        band.rename(QStringLiteral("rlbFaturaReal"));
        b_.texto(band, QStringLiteral("FATURA"), 2, 2, 100, 12, Arial(8, true));
        // The band may be printed for the payment alone: without an invoice number the other cells
        // show no values.
        const bool temFatura = !fat.nFat.isEmpty();
        const struct {
            double x;
            double w;
            QString caption;
            QString value;
        } cells[] = {
            {2, 60, QStringLiteral("PAGAMENTO"), pagamento},
            {64, 50, temFatura ? QStringLiteral("NÚMERO") : QString(),
             temFatura ? fat.nFat : QString()},
            {116, 48, temFatura ? QStringLiteral("Valor") : QString(),
             temFatura ? Money(fat.vOrig) : QString()},
            {166, 48, QStringLiteral("Desconto"), temFatura ? Money(fat.vDesc) : QString()},
            {216, 48, temFatura ? QStringLiteral("Valor Liquido") : QString(),
             temFatura ? Money(fat.vLiq) : QString()},
        };
        // Captions go at 16 and values at 28 in the same columns, which leaves the rule at 45
        // clear below them.
        for (const auto& c : cells) {
            b_.texto(band, c.caption, c.x, 16, c.w, 11, Arial(7));
            b_.texto(band, c.value, c.x, 28, c.w, 14, Arial(9));
        }
        DanfeBands::linha(band, 0, 45, W, 45);
    }

    // Instalments: up to fifteen rows, the band as high as its rows.
    const int parcelas = std::min(n.cobr.dup.Count(), kParcelas);
    if (parcelas > 0) {
        // The height is 26 for the titles, 13 per row and 2 to spare. Three instalments give 67,
        // with rows at 26, 39 and 52, the last ending at 64; the limit of fifteen gives 223.
        ReportBand& band = child(totais, Px(26 + 13 * parcelas + 2));
        band.rename(QStringLiteral("rlbFatura"));
        b_.texto(band, QStringLiteral("DUPLICATAS"), 2, 2, 100, 12, Arial(8, true));
        b_.texto(band, QStringLiteral("Nº DUPLICATA"), 3, 10, 90, 10, Arial(7));
        b_.texto(band, QStringLiteral("VENC."), 98, 10, 60, 10, Arial(7), Qt::AlignRight);
        b_.texto(band, QStringLiteral("VALOR"), 183, 10, 78, 10, Arial(7), Qt::AlignRight);
        DanfeBands::linha(band, 0, 20, W, 20);
        for (int i = 0; i < parcelas; ++i) {
            const TDupCollectionItem& dup = n.cobr.dup[i];
            const double ry = 26 + 13 * i;
            b_.texto(band, dup.nDup, 3, ry, 94, 12, Arial(9));
            b_.texto(band, DateText(dup.dVenc), 98, ry, 60, 12, Arial(9), Qt::AlignRight);
            b_.texto(band, Money(dup.vDup), 183, ry, 78, 12, Arial(9), Qt::AlignRight);
        }
    }

    // Approximate tributes.
    ReportBand& tributos = child(totais, Px(18));
    tributos.rename(QStringLiteral("rlb06b_Tributos"));
    DanfeBands::linha(tributos, 0, 0, W, 0);
    const double vNF = n.total.ICMSTot.vNF.ToDouble();
    const double vTotTrib = n.total.ICMSTot.vTotTrib.ToDouble();
    // A note with a total of zero shows 0 instead of dividing by it. Tributes of 50 on a total of
    // 200 give 25.
    const double p = vNF > 0 ? vTotTrib / vNF * 100 : 0;
    tributos
        .memo([t = QStringLiteral("Valor aprox. dos tributos: ") + BrazilianNumberText(vTotTrib) +
                   QLatin1Char('(') + BrazilianNumberText(p) +
                   QStringLiteral("%)(Fonte: IBPT)")](const ReportContext&) { return t; },
              PxRect(2, 2, W - 4, 14))
        .font(Times(11))
        .align(kCentro);
    // Hung on the tributes' band and not on the totals, so the closing rule comes after them.
    ReportBand& fim = child(tributos, Px(3));
    fim.rename(QStringLiteral("rlb05c_Lin_Itens"));
    DanfeBands::linha(fim, 0, 1, W, 1);
}

} // namespace qv::nfe
