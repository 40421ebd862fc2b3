/*
 * Lays out the NFC-e sale and cancellation receipts as report bands on roll paper and sends them
 * to the preview, the printer or a PDF. Executar drives it: it picks one of the two reports, sets
 * its paper, fills its bands and then outputs it. The paper has to come first, because the bands
 * are measured against the page's content width. Item lines are worked out ahead into vectors that
 * the band callbacks index by row, so the window and the note must live until the output is done.
 * Positions are mostly reckoned in pixels and turned into millimetres by Px.
 */
#include "nfe/issuing/danfe/TQvNFeDANFCeFortesFr.h"

#include "nfe/issuing/danfe/DanfeBands.h"
#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/DanfeRules.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TextMetrics.h"

#include <QColor>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qv::nfe {

namespace {

// Pixels per millimetre, equal to 96 / 25.4. Dividing pixels by it gives millimetres: 302 px is
// about 79.9 mm.
constexpr double kPxPorMm = 3.7795275590551181;
const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignTop;
const Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignTop;
const Qt::Alignment kEsquerda = Qt::AlignLeft | Qt::AlignTop;

// The size is in pixels, like the rest of the layout; PxFont converts it for the report font.
ReportFont Arial(double px, bool bold = false) {
    ReportFont f = ReportFont::arial(PxFont(px));
    f.bold = bold;
    return f;
}

// Sums are made in Fixed4 and turned into double only here, for the text, so rounding errors of
// double do not build up in them.
QString Valor(Fixed4 value) {
    return BrazilianNumberText(value.ToDouble());
}

// Makes the band at least `bottomMm` high: a memo grows its band, and an
// empty one prints nothing.
void Altura(ReportBand& band, double bottomMm) {
    const ReportFont f = Arial(9);
    const double lh = TextMetrics::lineHeightMm(f);
    // The memo's top lies one line height above bottomMm, so its lower edge falls exactly there.
    band.memo([](const ReportContext&) { return QString(); }, QRectF(0, bottomMm - lh, 1, lh))
        .font(f);
}

// Elements placed one under another in a band, each as high as its text
// wraps to, so that a text that wraps pushes the next one down.
class Pilha {
public:
    // x, width and top come in pixels, while the running position y_ is kept in millimetres.
    Pilha(ReportBand& band, double x, double width, double top = 0)
        : band_(band), x_(x), width_(width), y_(Px(top)) {}
    // The band gets its height when the stack dies. A temporary stack does this at the end of its
    // statement, a named one at the end of its block, so the band must still exist then.
    ~Pilha() { Altura(band_, y_); }
    // A copy would add a second height memo on destruction, from a position of its own.
    Pilha(const Pilha&) = delete;
    Pilha& operator=(const Pilha&) = delete;

    // A memo of the text; nothing for an empty text (a hidden memo).
    ReportElement* memo(const QString& text, const ReportFont& font, Qt::Alignment align,
                        const QString& name = QString()) {
        // An empty text takes no height, so the next element moves up into its place. This lets
        // callers pass optional fields without testing them first.
        if (text.trimmed().isEmpty())
            return nullptr;
        const double w = Px(width_);
        // The height comes from wrapping the text beforehand at the same width and font it prints
        // with: a text that wraps to three lines moves y_ down by three line heights.
        const int lines = std::max<int>(1, int(TextMetrics::wrap(font, text, w).size()));
        const double h = lines * TextMetrics::lineHeightMm(font);
        ReportElement& e =
            band_.memo([text](const ReportContext&) { return text; }, QRectF(Px(x_), y_, w, h))
                .font(font)
                .align(align)
                .name(name);
        y_ += h;
        return &e;
    }
    // One line, its blanks kept.
    ReportElement& linha(const QString& text, const ReportFont& font, Qt::Alignment align,
                         const QString& name = QString()) {
        const double h = TextMetrics::lineHeightMm(font);
        ReportElement& e =
            band_.label(text, QRectF(Px(x_), y_, Px(width_), h)).font(font).align(align).name(name);
        y_ += h;
        return e;
    }
    // One line shrunk to fit, not below 5 points; a text still too wide
    // at that size wraps instead of being cut (a consult address the
    // customer could not read whole would be no use).
    void ajustada(const QString& text, ReportFont font, Qt::Alignment align, const QString& name) {
        // The width is measured again after shrinking, because the 5 point floor can leave the
        // text wider than the stack.
        font.pointSize = TDFeReportFortes::AjustarFonteMemo(font, text, Px(width_), 5);
        if (TextMetrics::widthMm(font, text) <= Px(width_))
            linha(text, font, align, name);
        else
            memo(text, font, align, name);
    }
    // A caption on the left and its value on the right of one line.
    void par(const QString& caption, const QString& value, const ReportFont& font,
             const QString& name = QString()) {
        const double h = TextMetrics::lineHeightMm(font);
        // Caption and value share one rectangle of the full width and differ in alignment, so no
        // column position has to be worked out. y_ moves once, after both.
        band_.label(caption, QRectF(Px(x_), y_, Px(width_), h)).font(font);
        band_.label(value, QRectF(Px(x_), y_, Px(width_), h)).font(font).align(kDireita).name(name);
        y_ += h;
    }
    // Leaves one pixel above the line and one below: regua(2) moves the position by 1 + 2 + 1 = 4
    // pixels.
    void regua(double widthPx = 1) {
        y_ += Px(1);
        band_.line(QPointF(Px(x_), y_), QPointF(Px(x_ + width_), y_), Px(widthPx));
        y_ += Px(widthPx + 1);
    }
    void espaco(double px) { y_ += Px(px); }
    // In millimetres, for placing something in the band beside what the stack itself adds, as the
    // cancellation receipt does with its QR code.
    double y() const { return y_; }

private:
    ReportBand& band_;
    double x_;
    double width_;
    double y_;
};

bool Homologacao(const TNFe& n) {
    return n.ide.tpAmb == TqvTipoAmbiente::taHomologacao;
}

bool SemProtocolo(const TNFe& n) {
    return n.procNFe.nProt.trimmed().isEmpty();
}

// Any emission type other than normal counts as contingency.
bool Contingencia(const TNFe& n) {
    return n.ide.tpEmis != TqvTipoEmissao::teNormal;
}

// Freight is left out because it has a line of its own on the receipt.
Fixed4 Acrescimos(const TProd& p) {
    return p.vSeg + p.vOutro;
}

// Also serves as a marker: both receipts compare the consumer text with it to decide whether to
// print the consumer's details. A different wording in just one place would break that test.
const QString kNaoIdentificado = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");

// The consumer line of the sale receipt.
QString TextoConsumidor(const TDest& d) {
    // A foreign identification wins over a CNPJ or CPF when both are filled in.
    if (!d.idEstrangeiro.trimmed().isEmpty())
        return QStringLiteral("CONSUMIDOR Id. Estrangeiro: ") + d.idEstrangeiro.trimmed();
    const QString doc = d.CNPJ_CPF.trimmed();
    if (doc.isEmpty())
        return kNaoIdentificado;
    if (doc.size() < 12)
        return QStringLiteral("CONSUMIDOR CPF: ") + FormatCnpjCpf(doc);
    return QStringLiteral("CONSUMIDOR CNPJ: ") + FormatCnpjCpf(doc);
}

// Blank parts are dropped before joining, so they leave no double spaces: "Rua A", "10", a blank
// complement and "Centro" give "Rua A 10 Centro".
QString EnderecoConsumidor(const TDest& d) {
    const TenderDest& e = d.enderDest;
    QStringList parts;
    for (const QString& part : {e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(QLatin1Char(' '));
}

// A note the authority never answered prints a warning, in red, where its
// key would be.
void LinhaDaChave(Pilha& pilha, const TNFe& n, bool exigeNormal, const ReportFont& font,
                  const QString& name) {
    // With exigeNormal, a contingency note prints its key even while cStat is 0, and the warning
    // is kept for notes of normal emission. Without it, every note with cStat 0 gets the warning.
    // The sale receipt passes true and the cancellation receipt false.
    if ((!exigeNormal || !Contingencia(n)) && n.procNFe.cStat == 0)
        pilha.linha(QStringLiteral("NFC-E NÃO ENVIADA PARA SEFAZ"), font, kCentro, name)
            .colour(Qt::red);
    else
        pilha.linha(FormatAccessKey(OnlyDigits(n.infNFe.Id)), font, kCentro, name);
}

// A moment of the note as the shop's clock showed it. Neither this
// machine's zone nor the offsets the emission and the authority's answer
// were written with decide it: a machine kept on UTC writes "+00:00", the
// authority answers in its own.
QString HoraDaLoja(const QDateTime& moment, const TNFe& n) {
    return DateTimeText(ShopClock(n, moment));
}

// "Protocolo de Autorização: " and the number, with the moment when
// asked; a denied note's protocol is captioned as the denial it is.
QString LinhaDoProtocolo(const TNFe& n, bool comHora = true) {
    const TProcNFe& p = n.procNFe;
    QString text = (TQvNFe::IsDeniedStatus(p.cStat) ? kProtocoloDenegacao
                                                    : QStringLiteral("Protocolo de Autorização")) +
                   QStringLiteral(": ") + p.nProt.trimmed();
    // An answer without a valid moment prints just the number.
    if (comHora && p.dhRecbto.isValid())
        text += QLatin1Char(' ') + HoraDaLoja(p.dhRecbto, n);
    return text;
}

QString MensagemFiscal(const TNFe& n) {
    QStringList lines;
    if (Homologacao(n))
        lines << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO")
              << QStringLiteral("SEM VALOR FISCAL");
    if (!n.procNFe.xMsg.trimmed().isEmpty())
        lines << n.procNFe.xMsg;
    return lines.join(QLatin1Char('\n'));
}

// Both conditions are needed: once the note has a protocol, a reprint no longer says that
// authorisation is pending.
QString TextoContingencia(const TNFe& n) {
    if (Contingencia(n) && SemProtocolo(n))
        return QStringLiteral("EMITIDA EM CONTINGÊNCIA\nPendente de Autorização");
    return QString();
}

QString Semicolons(QString text) {
    return text.replace(QLatin1Char(';'), QLatin1Char('\n'));
}

// The description cut or padded with blanks to the smallest length of at
// least ten at which the whole line reaches `targetMm`.
QString AjustarDescricao(const QString& antes, const QString& descricao, const QString& depois,
                         double targetMm, const ReportFont& font) {
    // Builds the whole line with n characters of description. For "ARROZ" and n = 10 it adds five
    // blanks; for n = 3 it would keep "ARR".
    const auto line = [&](int n) {
        const QString d = n <= descricao.size()
                              ? descricao.left(n)
                              : descricao + QString(n - descricao.size(), QLatin1Char(' '));
        return antes + d + depois;
    };
    // The test measures the text before and after the description too, so a longer code or value
    // leaves less room for the description. The search starts at 10, so the line may end up wider
    // than the target when the fixed parts are long.
    const int n = TDFeReportFortes::MenorComprimento(
        10, [&](int len) { return TextMetrics::widthMm(font, line(len)) >= targetMm; });
    return line(n);
}

} // namespace

// Keeps references to the printer and the note, so both must outlive the window.
TQvNFeDANFCeFortesFr::TQvNFeDANFCeFortesFr(TQvNFeDANFCeFortes& printer, TNFe& nfe)
    : printer_(printer), nfe_(nfe) {}

TQvNFeDANFCeFortesFr::~TQvNFeDANFCeFortesFr() = default;

// A document name set on the printer wins, for cancellations too. Otherwise the title is the
// digits of the key, "-cancelado" for a cancellation, and "-nfe.xml"; Executar replaces that
// extension when it writes a PDF.
QString TQvNFeDANFCeFortesFr::TituloJob(bool cancelamento) const {
    if (!printer_.NomeDocumento().isEmpty())
        return printer_.NomeDocumento();
    return OnlyDigits(nfe_.infNFe.Id) + (cancelamento ? QStringLiteral("-cancelado") : QString()) +
           QStringLiteral("-nfe.xml");
}

// The code stored in the note is preferred, so the receipt shows the same one as the note. Only
// when it is blank does the component build one from the note's fields, and without a component
// the result is empty.
QString TQvNFeDANFCeFortesFr::TextoQRCode() const {
    if (!nfe_.infNFeSupl.qrCode.trimmed().isEmpty())
        return nfe_.infNFeSupl.qrCode.trimmed();
    TQvNFe* component = printer_.QvNFe();
    if (!component)
        return QString();
    // The recipient follows the same preference as the consumer line: the foreign identification
    // first, then the digits of the CNPJ or CPF.
    const QString recipient = !nfe_.dest.idEstrangeiro.trimmed().isEmpty()
                                  ? nfe_.dest.idEstrangeiro.trimmed()
                                  : OnlyDigits(nfe_.dest.CNPJ_CPF);
    return component->BuildNfceQrCode(nfe_.ide.cUF, nfe_.ide.tpAmb, OnlyDigits(nfe_.infNFe.Id),
                                      recipient, nfe_.ide.dhEmi, nfe_.total.ICMSTot.vNF,
                                      nfe_.total.ICMSTot.vICMS, nfe_.Signature.DigestValue,
                                      nfe_.infNFe.GetVersao());
}

// Takes the address from the note when it has one, else asks the component by state, environment
// and version. Without a component it is empty, and the receipt then leaves that line out.
QString TQvNFeDANFCeFortesFr::UrlConsulta() const {
    if (!nfe_.infNFeSupl.urlChave.trimmed().isEmpty())
        return nfe_.infNFeSupl.urlChave.trimmed();
    TQvNFe* component = printer_.QvNFe();
    if (!component)
        return QString();
    return component->NfceConsultUrl(nfe_.ide.cUF, nfe_.ide.tpAmb, nfe_.infNFe.GetVersao());
}

QString TQvNFeDANFCeFortesFr::EnderecoEmitente() const {
    const TenderEmit& e = nfe_.emit.enderEmit;
    QString text = e.xLgr;
    // Each separator is added together with its part, so an empty part leaves none behind: "Rua
    // A", "10", no complement, "Centro" give "Rua A, 10 Centro".
    const auto add = [&text](const QString& sep, const QString& part) {
        if (!part.isEmpty())
            text += sep + part;
    };
    add(QStringLiteral(", "), e.nro);
    add(QStringLiteral(" "), e.xCpl);
    add(QStringLiteral(" "), e.xBairro);
    add(QStringLiteral(" - "), e.xMun);
    add(QStringLiteral(" - "), e.UF);
    // A CEP of 0 counts as not filled in.
    if (e.CEP > 0)
        text += QLatin1Char(' ') + FormatCep(e.CEP);
    if (!e.fone.isEmpty())
        text += QStringLiteral(" Fone: ") + FormatPhone(e.fone);
    if (!nfe_.emit.IE.isEmpty())
        text += QStringLiteral(" I.E.: ") + nfe_.emit.IE;
    return text;
}

// Builds the item's text for one of three layouts. In one or two lines the description is cut or
// padded to fit the roll. Otherwise the full description, with any additional text, is returned
// for the band to wrap.
QString TQvNFeDANFCeFortesFr::LinhaItem(int item, double widthMm) const {
    const TProd& p = nfe_.det[item].prod;
    const QString inicio = FormatFloat(QStringLiteral("000"), p.nItem) + QLatin1Char(' ') +
                           printer_.CodigoDoItem(p.cEAN, p.cProd) + QLatin1Char(' ');
    const QString descricao = p.xProd.trimmed();
    if (!printer_.ImprimeEmUmaLinha() && !printer_.ImprimeEmDuasLinhas()) {
        const QString adicional = printer_.TextoInfAdicionalItem(nfe_, item);
        return inicio + descricao + (adicional.trimmed().isEmpty() ? QString() : adicional);
    }
    // Aims 40 pixels short of the given width, because AjustarDescricao stops at the first length
    // that reaches the target and so may pass it a little. At 280 pixels the target is 240.
    const double target = widthMm - Px(40);
    if (target <= 0)
        return QString();
    // Stays empty in the two-line layout, where LinhaTotalItem prints the quantity and values on
    // the second line.
    QString fim;
    if (printer_.ImprimeEmUmaLinha())
        fim = QLatin1Char(' ') + printer_.TextoQuantidade(false, p.qCom.ToDouble()) +
              QLatin1Char(' ') + p.uCom.trimmed() + QStringLiteral(" X ") +
              printer_.TextoValorUnitario(p.vUnCom) + QLatin1Char(' ') + Valor(p.vProd);
    // Measured in FonteLinhaItem, the font the item band prints with; measuring in another would
    // spoil the fit.
    return AjustarDescricao(inicio, descricao, fim, target, printer_.FonteLinhaItem);
}

// Builds the second line of an item, fitted to 10 pixels less than the given width by the same
// function as the column heading. Decimals are not forced, so a whole quantity prints as a plain
// number.
QString TQvNFeDANFCeFortesFr::LinhaTotalItem(int item, double widthMm) const {
    const TProd& p = nfe_.det[item].prod;
    return TDFeReportFortes::AjustarTextoLargura(
        QLatin1Char('|') + printer_.TextoQuantidade(false, p.qCom.ToDouble()) + QLatin1Char('|') +
            p.uCom.trimmed() + QStringLiteral(" X ") + printer_.TextoValorUnitario(p.vUnCom) +
            QLatin1Char('|') + Valor(p.vProd),
        widthMm - Px(10), printer_.FonteLinhaItem);
}

// Content width of the sale page in pixels. It reads the page, so Papel must have set the roll and
// margins first.
double TQvNFeDANFCeFortesFr::Largura() const {
    return rlVenda.page().contentWidth() * kPxPorMm;
}

void TQvNFeDANFCeFortesFr::Papel(Report& report, const QString& caption) {
    // The paper is as wide as the roll, in whole millimetres, and as long
    // as the receipt.
    const double larguraMm = std::round(printer_.LarguraBobina / kPxPorMm);
    // The whole page setup is replaced here, so the margins have to be applied after it. A
    // LarguraBobina of 302 pixels is 79.9 mm and gives an 80 mm roll.
    report.page() = PageSetup::roll(larguraMm);
    TDFeReportFortes::AjustarMargens(report, printer_);
    report.defaultFont() = Arial(9);
    report.setCaption(caption);
}

// Fills the sale report from top to bottom: emitter, notices, item rows with their discount and
// charge lines, totals, payments, key, consumer, QR code and footer. Band callbacks run after this
// method has returned, so they capture copies, pointers or the window, not references to its
// locals.
void TQvNFeDANFCeFortesFr::PrepararVenda() {
    const TNFe& n = nfe_;
    TQvNFeDANFCeFortes& p = printer_;
    const double W = Largura();

    // Emitter, with the logo above or beside it.
    ReportBand& cliche = rlVenda.title(0);
    cliche.rename(QStringLiteral("rlbDadosCliche"));
    double xTexto = 0;
    double topo = 0;
    Qt::Alignment alinhamento = kCentro;
    // Without a logo the texts keep the whole width, centred from the top of the band.
    if (TDFeReportFortes::CarregarLogo(logo_, p.Logo)) {
        LogoBox box{QRectF(0, 0, p.TamanhoLogoWidth, p.TamanhoLogoHeight), false, false};
        // Above the texts, the logo is centred: with W 280 and a width of 77 its left edge is at
        // 101.5, and the texts start 2 pixels below its box. Beside them, they start at 77 + 4 =
        // 81 and are aligned left.
        if (!p.ImprimeLogoLateral) {
            box.rect.moveLeft((W - p.TamanhoLogoWidth) / 2);
            topo = p.TamanhoLogoHeight + 2;
        } else {
            xTexto = p.TamanhoLogoWidth + 4;
            alinhamento = kEsquerda;
        }
        const QRectF r = box.drawnRect(logo_);
        cliche.image(logo_, PxRect(r.left(), r.top(), r.width(), r.height()))
            .name(QStringLiteral("imgLogo"));
        // The band is at least as high as the logo beside the texts.
        Altura(cliche, Px(p.TamanhoLogoHeight));
    }
    // This stack lives until the method returns, so the emitter band gets its text height only
    // then. Its reference must stay valid while the other bands are added.
    Pilha emitente(cliche, xTexto, W - xTexto, topo);
    if (p.ImprimeNomeFantasia)
        emitente.memo(n.emit.xFant, Arial(12, true), alinhamento, QStringLiteral("lNomeFantasia"));
    emitente.memo(QStringLiteral("CNPJ: ") + FormatCnpjCpf(OnlyDigits(n.emit.CNPJ_CPF)) +
                      QLatin1Char(' ') + n.emit.xNome,
                  Arial(9), alinhamento, QStringLiteral("lRazaoSocial"));
    emitente.memo(EnderecoEmitente(), Arial(9), alinhamento, QStringLiteral("lEndereco"));

    ReportBand& msg = rlVenda.child(cliche, 0);
    msg.rename(QStringLiteral("rlbMsgDANFe"));
    Pilha(msg, 0, W, 2)
        .memo(QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA"),
              Arial(7, true), kCentro);

    const bool denegada = TQvNFe::IsDeniedStatus(n.procNFe.cStat);
    if (Contingencia(n) || Homologacao(n) || denegada) {
        ReportBand& aviso = rlVenda.child(cliche, 0);
        aviso.rename(QStringLiteral("rlbMsgContingencia"));
        QStringList lines;
        // A denial takes the place of the test environment notice; the contingency lines can
        // follow either.
        if (denegada)
            lines << QStringLiteral("USO DENEGADO") << QStringLiteral("SEM VALOR FISCAL");
        else if (Homologacao(n))
            lines << QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO")
                  << QStringLiteral("SEM VALOR FISCAL");
        if (Contingencia(n) && SemProtocolo(n))
            lines << QStringLiteral("EMITIDA EM CONTINGÊNCIA")
                  << QStringLiteral("Pendente de Autorização");
        const QString text = lines.join(QLatin1Char('\n'));
        const ReportFont f = Arial(9, true);
        // The grey box needs its height before the text is placed, so the text is wrapped once
        // here just to count lines. The extra 4 pixels leave 2 above, where the stack starts, and
        // 2 below. The box is added before the text, which belongs on top of it.
        const double h = TextMetrics::wrap(f, text, Px(W)).size() * TextMetrics::lineHeightMm(f);
        aviso.box(QRectF(0, 0, Px(W), h + Px(4)), 0.01).fill(QColor(0xC0, 0xC0, 0xC0));
        Pilha(aviso, 0, W, 2).memo(text, f, kCentro, QStringLiteral("lMsgContingencia"));
    }

    // A short receipt gets zero item rows, while the totals below still count the note's items.
    const int itens = Resumido ? 0 : n.det.Count();
    if (!Resumido) {
        ReportBand& legenda = rlVenda.child(cliche, 0);
        legenda.rename(QStringLiteral("rlbLegenda"));
        const ReportFont f = Arial(9, true);
        Pilha(legenda, 0, W, 1)
            .linha(TDFeReportFortes::AjustarTextoLargura(
                       QStringLiteral("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total"), Px(W - 10), f),
                   f, kEsquerda, QStringLiteral("lTitulo"));
    }

    // Items.
    itens_ = std::make_unique<ItemRows>(itens);
    // The report gets a plain pointer; itens_ keeps ownership and has to stay alive until the
    // output ends.
    rlVenda.setRows(itens_.get());
    linhas_.clear();
    linhasTotal_.clear();
    cabe_.clear();
    // The texts are built now, while the width is at hand, and the callbacks then just look them
    // up by row. The vectors must therefore stay in step with the note's items.
    for (int i = 0; i < itens; ++i) {
        linhas_.push_back(LinhaItem(i, Px(W)));
        // Compared with the full width, not the shorter target. At W 280 a line that reaches 245
        // fits; one whose code, values and ten characters of description need 300 does not.
        cabe_.push_back(TextMetrics::widthMm(p.FonteLinhaItem, linhas_.back()) <= Px(W));
        // Left empty in the one-line layout, so the band that indexes it is added under the same
        // condition further down.
        if (!p.ImprimeEmUmaLinha())
            linhasTotal_.push_back(LinhaTotalItem(i, Px(W)));
    }
    const ReportFont fItem = p.FonteLinhaItem;
    const double hItem = TextMetrics::lineHeightMm(fItem);
    // The callbacks copy this pointer, which stays good for as long as the note does.
    const TNFe* nota = &n;
    const auto prod = [nota](const ReportContext& c) -> const TProd& {
        return nota->det[ItemRows::index(c)].prod;
    };
    ReportBand& det = rlVenda.detail(0);
    det.rename(QStringLiteral("rlbDetItem"));
    const auto linha = [this](const ReportContext& c) { return linhas_[ItemRows::index(c)]; };
    if (p.ImprimeEmUmaLinha() || p.ImprimeEmDuasLinhas()) {
        // Padded to the width: one line whose blanks are kept, unless even
        // its shortest form is wider than the roll; then it wraps.
        const auto cabe = [this](const ReportContext& c) {
            return cabe_[size_t(ItemRows::index(c))];
        };
        det.expression(linha, QRectF(0, 0, Px(W), hItem))
            .font(fItem)
            .align(p.ImprimeEmUmaLinha() ? kCentro : kEsquerda)
            .name(QStringLiteral("mLinhaItem"))
            .printIf(cabe);
        // Has the opposite condition of the element above, so exactly one of the two prints for
        // each row, in the same place.
        det.memo(linha, QRectF(0, 0, Px(W), hItem))
            .font(fItem)
            .name(QStringLiteral("mLinhaItem"))
            .printIf([cabe](const ReportContext& c) { return !cabe(c); });
    } else {
        // The description with the item's additional text wraps.
        det.memo(linha, QRectF(0, 0, Px(W), hItem)).font(fItem).name(QStringLiteral("mLinhaItem"));
    }
    if (!p.ImprimeEmUmaLinha()) {
        // The quantities line follows in a band of its own.
        ReportBand& total = rlVenda.child(det, hItem);
        total.rename(QStringLiteral("rlbDetItem"));
        total
            .expression([this](const ReportContext& c) { return linhasTotal_[ItemRows::index(c)]; },
                        QRectF(0, 0, Px(W), hItem))
            .font(fItem)
            .align(kDireita)
            .name(QStringLiteral("mLinhaTotalItem"));
    }
    const bool acrescimos = p.ImprimeDescAcrescItem;
    const auto linhaValor = [&](ReportBand& band, const QString& caption,
                                std::function<QString(const TProd&)> value,
                                const ReportFont& font) {
        const double h = TextMetrics::lineHeightMm(font);
        band.label(caption, QRectF(0, 0, Px(W), h)).font(font);
        // prod and value are copied into the callback because it runs when the report is rendered,
        // after this helper and its arguments are gone.
        band.expression([prod, value](const ReportContext& c) { return value(prod(c)); },
                        QRectF(0, 0, Px(W), h))
            .font(font)
            .align(kDireita);
    };
    // Adds a net value line under a discount or charge line. The conditions passed in make it
    // follow the last such line of the item. With vProd 100, vDesc 10 and vFrete 5, the discount
    // line gets no net value because freight follows, and the freight line is followed by 100 + 5
    // - 10 = 95.
    const auto liquido = [&](ReportBand& parent, const QString& name,
                             std::function<bool(const TProd&)> when,
                             std::function<Fixed4(const TProd&)> value, const ReportFont& font) {
        ReportBand& band = rlVenda.child(parent, TextMetrics::lineHeightMm(font));
        band.rename(name);
        band.printIf([prod, when](const ReportContext& c) { return when(prod(c)); });
        linhaValor(
            band, QStringLiteral("Valor Líquido"),
            [value](const TProd& t) { return Valor(value(t)); }, font);
    };
    ReportBand& desc = rlVenda.child(det, TextMetrics::lineHeightMm(fItem));
    desc.rename(QStringLiteral("rlbDescItem"));
    desc.printIf([prod, acrescimos](const ReportContext& c) {
        return acrescimos && prod(c).vDesc > Fixed4();
    });
    linhaValor(
        desc, QStringLiteral("Desconto"),
        [](const TProd& t) { return QLatin1Char('-') + Valor(t.vDesc); }, fItem);
    // The discount is the last line only when the item has neither freight nor other charges.
    liquido(
        desc, QStringLiteral("rlbDescItem"),
        [](const TProd& t) { return (t.vFrete + Acrescimos(t)).IsZero(); },
        [](const TProd& t) { return t.vProd - t.vDesc; }, fItem);

    const ReportFont fFrete = Arial(9);
    ReportBand& frete = rlVenda.child(det, TextMetrics::lineHeightMm(fFrete));
    frete.rename(QStringLiteral("rlbFreteItem"));
    frete.printIf([prod, acrescimos](const ReportContext& c) {
        return acrescimos && prod(c).vFrete > Fixed4();
    });
    linhaValor(
        frete, QStringLiteral("Frete"),
        [](const TProd& t) { return QLatin1Char('+') + Valor(t.vFrete); }, fFrete);
    // The freight line carries the net value only when no insurance or other charge comes after
    // it.
    liquido(
        frete, QStringLiteral("rlbFreteItem"),
        [](const TProd& t) { return Acrescimos(t).IsZero(); },
        [](const TProd& t) { return t.vProd + t.vFrete - t.vDesc; }, fFrete);

    ReportBand& outro = rlVenda.child(det, TextMetrics::lineHeightMm(fItem));
    outro.rename(QStringLiteral("rlbOutroItem"));
    outro.printIf([prod, acrescimos](const ReportContext& c) {
        return acrescimos && Acrescimos(prod(c)) > Fixed4();
    });
    linhaValor(
        outro, QStringLiteral("Acréscimo"),
        [](const TProd& t) { return QLatin1Char('+') + Valor(Acrescimos(t)); }, fItem);
    // Nothing can follow this line, so its net value needs no condition of its own and includes
    // every charge and the discount.
    liquido(
        outro, QStringLiteral("rlbOutroItem"), [](const TProd&) { return true; },
        [](const TProd& t) { return Acrescimos(t) + t.vFrete + t.vProd - t.vDesc; }, fItem);

    // Totals and payments.
    ReportBand& gap = rlVenda.summary(Px(itens > 0 ? 2 : 0));
    gap.rename(QStringLiteral("rlbGap"));
    const TICMSTot& t = n.total.ICMSTot;
    const ReportFont f9 = Arial(9);
    const ReportFont f9b = Arial(9, true);
    // Each call adds a new band under the summary, so these blocks come once, after the items, in
    // the order the calls are made.
    const auto banda = [&](const QString& name) -> ReportBand& {
        ReportBand& b = rlVenda.child(gap, 0);
        b.rename(name);
        return b;
    };
    {
        Pilha total(banda(QStringLiteral("rlbTotal")), 0, W);
        // Counts the note's items and not the printed rows, so a short receipt states them too:
        // three items give "003".
        total.par(QStringLiteral("QTD. TOTAL DE ITENS"),
                  FormatFloat(QStringLiteral("000"), n.det.Count()), f9b,
                  QStringLiteral("lQtdItens"));
        // Goods plus services, before discount, freight and charges.
        total.par(QStringLiteral("VALOR TOTAL R$"), Valor(t.vProd + n.total.ISSQNtot.vServ), f9b,
                  QStringLiteral("lTotal"));
    }
    if (t.vDesc > Fixed4())
        Pilha(banda(QStringLiteral("rlbTotalDesconto")), 0, W)
            .par(QStringLiteral("Descontos R$"), QLatin1Char('-') + Valor(t.vDesc), f9);
    if (t.vFrete > Fixed4())
        Pilha(banda(QStringLiteral("rlbTotalFrete")), 0, W)
            .par(QStringLiteral("Frete R$"), QLatin1Char('+') + Valor(t.vFrete), f9);
    if (t.vSeg + t.vOutro > Fixed4())
        Pilha(banda(QStringLiteral("rlbTotalAcrescimo")), 0, W)
            .par(QStringLiteral("Acréscimos R$"), QLatin1Char('+') + Valor(t.vSeg + t.vOutro), f9);
    // Appears only when a discount or charge makes it differ from the total above. The value is
    // the note's own vNF and is not worked out from the lines printed.
    if (t.vFrete + t.vSeg + t.vOutro > Fixed4() || t.vDesc > Fixed4())
        Pilha(banda(QStringLiteral("rlbTotalAPagar")), 0, W)
            .par(QStringLiteral("VALOR A PAGAR R$"), Valor(t.vNF), f9b);
    Pilha(banda(QStringLiteral("rlbPagamentoTitulo")), 0, W)
        .par(QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("Valor Pago"), f9);
    for (int i = 0; i < n.pag.Count(); ++i)
        Pilha(banda(QStringLiteral("rlbPagamento")), 0, W)
            .par(p.DescricaoPagamento(n.pag[i]), Valor(n.pag[i].vPag), f9);
    // The change recorded in the note wins; the amount given to the printer is used only when the
    // note has none.
    const Fixed4 troco = n.pag.vTroco.IsZero() ? p.TrocoInformado : n.pag.vTroco;
    if (troco > Fixed4())
        Pilha(banda(QStringLiteral("rlbTroco")), 0, W)
            .par(QStringLiteral("Troco R$"), Valor(troco), f9, QStringLiteral("lTroco"));

    // Access key and its consult address.
    {
        Pilha chave(banda(QStringLiteral("rlbChaveDeAcesso")), 0, W, 2);
        chave.memo(QStringLiteral("Consulte pela Chave de Acesso em"), f9b, kCentro);
        chave.ajustada(UrlConsulta(), Arial(13), kCentro, QStringLiteral("lURLConsulta"));
        // Passing true lets a contingency note show its key before the authority has answered.
        LinhaDaChave(chave, n, true, f9, QStringLiteral("lChaveDeAcesso"));
    }

    // Consumer, protocol and the QR code, below or beside each other.
    const QString consumidor = TextoConsumidor(n.dest);
    const bool identificado = consumidor != kNaoIdentificado;
    // An unidentified consumer has neither name nor address here, whatever
    // the note holds (the sale fills in the shop's own).
    const QString nome = identificado ? n.dest.xNome.trimmed() : QString();
    const QString endereco = identificado ? EnderecoConsumidor(n.dest) : QString();
    // The copy is named only while the note has no protocol.
    const QString copia =
        SemProtocolo(n) ? QStringLiteral(" Via ") + (p.ViaConsumidor ? QStringLiteral("Consumidor")
                                                                     : QStringLiteral("Empresa"))
                        : QString();
    const QString numero = FormatFloat(QStringLiteral("000000000"), n.ide.nNF);
    const QString serie = FormatFloat(QStringLiteral("000"), n.ide.serie);
    const QString emissao = HoraDaLoja(n.ide.dhEmi, n);
    QString protocolo;
    QString autorizacao;
    if (denegada) {
        // Never worded as an authorisation: the denial, then its protocol.
        protocolo = TextoUsoDenegado(n);
        autorizacao = LinhaDoProtocolo(n);
    } else if (!SemProtocolo(n)) {
        // The moment is left out here because it gets a line of its own just below. A note with no
        // protocol that was not denied leaves both texts empty, and their memos then take no room.
        protocolo = LinhaDoProtocolo(n, false);
        if (n.procNFe.dhRecbto.isValid())
            autorizacao =
                QStringLiteral("Data de Autorização ") + HoraDaLoja(n.procNFe.dhRecbto, n);
    }
    const QString qr = TextoQRCode();
    const QString fiscal = MensagemFiscal(n);
    if (!p.ImprimeQRCodeLateral) {
        Pilha c(banda(QStringLiteral("rlbConsumidor")), 0, W, 2);
        c.memo(consumidor, f9b, kCentro, QStringLiteral("lConsumidor"));
        c.memo(nome, f9, kCentro, QStringLiteral("lNomeConsumidor"));
        c.memo(endereco, f9, kCentro, QStringLiteral("lEnderecoConsumidor"));
        c.memo(QStringLiteral("NFC-e nº ") + numero + QStringLiteral(" Série ") + serie +
                   QLatin1Char(' ') + emissao + copia,
               f9b, kCentro, QStringLiteral("lNumeroSerie"));
        c.memo(protocolo, f9, kCentro, QStringLiteral("lProtocolo"));
        c.memo(autorizacao, f9, kCentro, QStringLiteral("lDataAutorizacao"));
        c.memo(TextoContingencia(n), f9b, kCentro, QStringLiteral("lContingencia"));
        if (!fiscal.trimmed().isEmpty())
            Pilha(banda(QStringLiteral("rlbMensagemFiscal")), 0, W, 2)
                .memo(fiscal, f9, kCentro, QStringLiteral("lMensagemFiscal"));
        // The band is 137 pixels high, and the code is drawn within its full width and that
        // height.
        ReportBand& qrBand = rlVenda.child(gap, Px(137));
        qrBand.rename(QStringLiteral("rlbQRCode"));
        PintarQRCode(qrBand, qr, PxRect(0, 0, W, 137)).name(QStringLiteral("imgQRCode"));
    } else {
        ReportBand& lateral = rlVenda.child(gap, Px(120));
        lateral.rename(QStringLiteral("rlbQRLateral"));
        PintarQRCode(lateral, qr, PxRect(0, 0, 144, 120)).name(QStringLiteral("imgQRCodeLateral"));
        const ReportFont f8 = Arial(8);
        const ReportFont f8b = Arial(8, true);
        // The code takes the first 144 pixels, and the texts start at 146: at W 280 they have 134
        // pixels. The lower limit of 1 keeps the width positive on a very narrow roll.
        Pilha c(lateral, 146, std::max(1.0, W - 146));
        c.memo(consumidor, f8b, kEsquerda, QStringLiteral("lConsumidor1"));
        c.memo(nome, f8b, kEsquerda, QStringLiteral("lNomeConsumidor1"));
        c.memo(endereco, f8, kEsquerda, QStringLiteral("lEnderecoConsumidor1"));
        c.memo(QStringLiteral("NFC-e nº ") + numero + QStringLiteral(" \nSérie ") + serie +
                   QStringLiteral(" \n") + emissao + QLatin1Char('\n') + copia,
               f8b, kEsquerda, QStringLiteral("lNumeroSerie1"));
        c.memo(protocolo, f8b, kEsquerda, QStringLiteral("lProtocolo1"));
        c.memo(autorizacao, f8b, kEsquerda, QStringLiteral("lDataAutorizacao1"));
        c.memo(TextoContingencia(n), f8b, kEsquerda, QStringLiteral("lContingencia1"));
        // Here the fiscal message joins the same stack, while the other layout gives it a band of
        // its own.
        c.memo(fiscal, f8, kEsquerda, QStringLiteral("lMensagemFiscal1"));
    }

    // Observations, taxes and the credit line.
    {
        Pilha r(banda(QStringLiteral("rlbRodape")), 0, W, 2);
        // ImprimeInfContr governs the contributor's observations only; infCpl prints regardless.
        // Each ';' in either becomes a line break.
        QStringList obs;
        if (p.ImprimeInfContr)
            for (int i = 0; i < n.infAdic.obsCont.Count(); ++i)
                obs << n.infAdic.obsCont[i].xCampo + QStringLiteral(": ") +
                           n.infAdic.obsCont[i].xTexto;
        if (!n.infAdic.infCpl.isEmpty())
            obs << n.infAdic.infCpl;
        r.memo(Semicolons(obs.join(QLatin1Char('\n'))), f9, kCentro,
               QStringLiteral("lObservacoes"));
        QString tributos;
        // The split wording needs the separate option and a sum above zero: 3 federal, 2 state and
        // 1 municipal give a total of 6. With that option but no such amounts, the note's vTotTrib
        // is printed instead, if it is above zero.
        const Fixed4 esferas = p.TributosFederais + p.TributosEstaduais + p.TributosMunicipais;
        if (p.ImprimeTributos == TqvTributos::trbSeparadamente && esferas > Fixed4())
            tributos = QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ %1 "
                                      "Federal R$ %2 Estadual R$ %3 Municipal R$ %4")
                           .arg(Valor(esferas), Valor(p.TributosFederais),
                                Valor(p.TributosEstaduais), Valor(p.TributosMunicipais));
        else if (p.ImprimeTributos != TqvTributos::trbNenhum && t.vTotTrib > Fixed4())
            tributos = QStringLiteral("Tributos Totais Incidentes(Lei Federal 12.741/12): R$ %1")
                           .arg(Valor(t.vTotTrib));
        r.memo(tributos, f9, kCentro, QStringLiteral("lTitLei12741"));
        r.memo(p.Sistema.isEmpty() ? QStringLiteral("Quorvin")
                                   : p.Sistema + QString(8, QLatin1Char(' ')),
               Arial(7), kCentro, QStringLiteral("lSistema"));
    }
    // An empty band that leaves EspacoFinal pixels of blank paper after the last text.
    ReportBand& fim = rlVenda.child(gap, Px(p.EspacoFinal));
    fim.rename(QStringLiteral("pGapEspacofinalVenda"));
}

// Fills the cancellation report in framed blocks separated by rules: emitter, title, message,
// consumer, fiscal data, then QR code and protocol. It measures against its own report's page,
// which Papel must have set up already.
void TQvNFeDANFCeFortesFr::PrepararCancelamento() {
    const TNFe& n = nfe_;
    TQvNFeDANFCeFortes& p = printer_;
    // Inside margins of one millimetre on either side.
    const double x = kPxPorMm;
    // A content width of 70 mm is about 264.6 pixels; taking off one millimetre on each side
    // leaves about 257.
    const double W = rlCancelamento.page().contentWidth() * kPxPorMm - 2 * x;
    const ReportFont f9 = Arial(9);

    ReportBand& emitente = rlCancelamento.title(0);
    emitente.rename(QStringLiteral("rlbEmitenteCanc"));
    Pilha e(emitente, x, W);
    // The trade name does not depend on ImprimeNomeFantasia here; an empty one is skipped by the
    // stack.
    e.memo(n.emit.xFant, Arial(15, true), kCentro, QStringLiteral("lNomeFantasiaCanc"));
    e.memo(n.emit.xNome, f9, kCentro, QStringLiteral("lRazaoSocialCanc"));
    QString cnpj = QStringLiteral("CNPJ:") + n.emit.CNPJ_CPF;
    if (!n.emit.IE.isEmpty())
        cnpj += QStringLiteral(" IE:") + n.emit.IE;
    if (!n.emit.IM.isEmpty())
        cnpj += QStringLiteral(" IM:") + n.emit.IM;
    e.memo(cnpj, f9, kCentro, QStringLiteral("lEmitCNPJ_IE_IM_Camc"));
    e.memo(EnderecoEmitente(), f9, kCentro, QStringLiteral("lEnderecoCanc"));
    e.regua(2);

    const auto banda = [&](const QString& name) -> ReportBand& {
        ReportBand& b = rlCancelamento.child(emitente, 0);
        b.rename(name);
        return b;
    };
    {
        Pilha t(banda(QStringLiteral("rlbTituloCanc")), x, W, 2);
        t.memo(QStringLiteral("DANFE NFC-e - Documento Auxiliar"), f9, kCentro);
        t.memo(QStringLiteral("da Nota Fiscal Eletrônica para Consumidor Final"), f9, kCentro);
        t.memo(QStringLiteral("DOCUMENTO CANCELADO"), Arial(11, true), kCentro,
               QStringLiteral("lCancelada"));
    }
    if (!n.infAdic.infCpl.isEmpty()) {
        Pilha m(banda(QStringLiteral("rlbMensagemContribuinteCanc")), x, W);
        m.regua();
        m.memo(QStringLiteral("AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE"), Arial(8, true),
               kCentro);
        m.memo(Semicolons(n.infAdic.infCpl), f9, kCentro,
               QStringLiteral("lMensagemContribuinteCanc"));
    }
    {
        Pilha c(banda(QStringLiteral("rlbConsumidorCanc")), x, W);
        c.regua();
        c.memo(QStringLiteral("CONSUMIDOR"), Arial(9, true), kCentro);
        const TDest& d = n.dest;
        QString texto;
        // The name is added to every identified consumer's text, so only the unidentified case
        // equals the marker exactly. The address test below relies on that.
        if (!d.idEstrangeiro.trimmed().isEmpty())
            texto = QStringLiteral("CONSUMIDOR ID Estrangeiro: ") + d.idEstrangeiro.trimmed() +
                    QLatin1Char(' ') + d.xNome;
        else if (d.CNPJ_CPF.trimmed().isEmpty())
            texto = kNaoIdentificado;
        else
            texto = TextoConsumidor(d) + QStringLiteral("\n ") + d.xNome;
        c.memo(texto, f9, kCentro, QStringLiteral("lConsumidorCanc"));
        if (texto != kNaoIdentificado)
            c.memo(EnderecoConsumidor(d), f9, kCentro, QStringLiteral("lEnderecoConsumidorCanc"));
    }
    {
        Pilha f(banda(QStringLiteral("rlbMensagemFiscalCanc")), x, W);
        f.regua();
        QString cabecalho;
        // The test environment notice wins over contingency. With neither, the text stays empty
        // and no line is printed.
        if (Homologacao(n))
            cabecalho = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        else if (Contingencia(n))
            cabecalho = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
        f.memo(cabecalho, Arial(9, true), kCentro, QStringLiteral("lMensagemFiscalCanc"));
        f.memo(QStringLiteral("Número ") + FormatFloat(QStringLiteral("000000000"), n.ide.nNF) +
                   QStringLiteral(" - Série ") + FormatFloat(QStringLiteral("000"), n.ide.serie),
               f9, kCentro);
        // Unlike the sale receipt, this one names the copy whether or not there is a protocol.
        f.memo(QStringLiteral("Emissão ") + HoraDaLoja(n.ide.dhEmi, n) + QStringLiteral(" - Via ") +
                   (p.ViaConsumidor ? QStringLiteral("Consumidor")
                                    : QStringLiteral("Estabelecimento")),
               f9, kCentro);
        f.regua();
        // Caption and address form one text, so they shrink together and wrap together if still
        // too wide.
        f.ajustada(QStringLiteral("Consulte pela Chave de Acesso em ") + UrlConsulta(), f9, kCentro,
                   QStringLiteral("lURLConsultaCanc"));
        f.memo(QStringLiteral("CHAVE DE ACESSO"), Arial(9, true), kCentro);
        // Passing false gives a contingency note without an answer the warning too, unlike on the
        // sale receipt.
        LinhaDaChave(f, n, false, f9, QStringLiteral("lChaveDeAcessoCanc"));
        f.memo(n.procNFe.xMsg, f9, kCentro);
    }
    {
        ReportBand& rodape = banda(QStringLiteral("rlbRodapeCanc"));
        Pilha r(rodape, x, W);
        r.regua();
        r.memo(QStringLiteral("Consulta via leitor de QR Code"), f9, kCentro);
        // The code is placed at the stack's current position but is not part of the stack, which
        // therefore does not know its height.
        PintarQRCode(rodape, TextoQRCode(), QRectF(Px(x), r.y(), Px(W), Px(137)))
            .name(QStringLiteral("imgQRCodeCanc"));
        // Moves past the code. It must match the height given above, or the following texts would
        // print over the code or leave a gap.
        r.espaco(137);
        r.memo(TextoUsoDenegado(n), Arial(8, true), kCentro);
        r.memo(LinhaDoProtocolo(n), Arial(8, true), kCentro, QStringLiteral("lProtocoloCanc"));
        r.memo(p.Sistema.isEmpty() ? QStringLiteral("Quorvin")
                                   : p.Sistema + QString(8, QLatin1Char(' ')),
               Arial(7), kCentro, QStringLiteral("lSistemaCanc"));
    }
    ReportBand& fim = rlCancelamento.child(emitente, Px(p.EspacoFinal));
    fim.rename(QStringLiteral("pGapEspacofinalCancelamento"));
}

// Returns the path of the PDF written, or an empty text after a preview or a print. Papel runs
// before either Preparar method because both take their widths from the page.
QString TQvNFeDANFCeFortesFr::Executar(bool cancelamento, bool resumido, TQvNFeDANFCeSaida saida) {
    // Turning ImprimeItens off on the printer makes every sale receipt a short one, whatever the
    // caller asked.
    Resumido = resumido || !printer_.ImprimeItens;
    const QString titulo = TituloJob(cancelamento);
    Report& report = cancelamento ? rlCancelamento : rlVenda;
    Papel(report, titulo);
    if (cancelamento)
        PrepararCancelamento();
    else
        PrepararVenda();

    if (saida == TQvNFeDANFCeSaida::soNenhuma) {
        ReportDocument document(report);
        // The preview ends the job here, so the printer name and copies below apply to direct
        // printing only.
        if (printer_.MostraPreview) {
            reports::preview(document);
            return QString();
        }
        PrintSettings settings;
        settings.printer = printer_.Impressora;
        // A count of 0, which SetNumCopias accepts, still prints one copy.
        settings.copies = printer_.NumCopias() > 0 ? printer_.NumCopias() : 1;
        settings.showProgress = printer_.MostraStatus;
        // The print dialog appears only when no printer has been named.
        settings.showDialog = printer_.Impressora.isEmpty();
        reports::print(document, nullptr, settings);
        return QString();
    }
    QString pasta = printer_.PathPDF().trimmed();
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    // The title's extension, with its dot, is swapped for ".pdf": "abc-nfe.xml" has 11 characters,
    // loses 3 + 1 and becomes "abc-nfe.pdf". A title without an extension loses nothing.
    const QFileInfo job(titulo);
    const QString nome =
        pasta +
        titulo.left(titulo.size() - job.suffix().size() - (job.suffix().isEmpty() ? 0 : 1)) +
        QStringLiteral(".pdf");
    // The adjusted path is both written to and returned, so the caller records the file actually
    // produced.
    const QString path = TDFeReportFortes::AjustarFiltroPDF(printer_, nome);
    PdfInfo info;
    info.creator = QStringLiteral("Quorvin");
    ReportOutput::toPdf(ReportDocument(report), path, info);
    return path;
}

} // namespace qv::nfe
