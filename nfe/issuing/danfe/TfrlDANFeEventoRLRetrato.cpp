/*
 * Lays out the portrait A4 sheet of one fiscal event in a single pass. RLEventoBeforePrint first
 * sorts the event type into one of three views; that view, and whether a note was given, decides
 * which bands exist. The bands are then added in reading order, from the header through the note
 * and the event to the footer. The small helpers ahead of it place captions and values in pixels
 * within one common width. The rows about the note are cut from the digits of its access key, so
 * they print even when the note itself is absent.
 */
#include "nfe/issuing/danfe/TfrlDANFeEventoRLRetrato.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/TNFe.h"
#include "nfe/services/messages/TEventoNFe.h"
#include "platform/locale/NumberFormat.h"

#include <QFileInfo>

namespace qv::nfe {

namespace {

constexpr double W = 742; // band width, px
const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignTop;

// Heights of the bands as designed, px.
constexpr double kCabecalho = 80;
// The watermark is centred from these same heights, so a band whose height changes here moves the
// mark too. The bands with three rows of cells need their 116: the rows start at 22, 52 and 82,
// are 30 high and end at 112.
constexpr double kNFe = 90;
constexpr double kEvento = 116;
constexpr double kJustificativa = 60;
constexpr double kParte = 116;
constexpr double kCondUso = 167;
constexpr double kTituloCorrecao = 18;
constexpr double kCorrecao = 30;
constexpr double kUsuario = 16;

// The three shapes of the sheet. Correcao brings the conditions of use and the correction text,
// Justificativa the reason alone, and Epec a summary of the note in the place of the conditions.
enum class Visao { Correcao, Justificativa, Epec };

// Events without a case of their own fall into the justification view, so a new event type prints
// without a change here. It needs a case only if it carries conditions or a correction.
Visao VisaoDoEvento(TqvTpEvento tipo) {
    switch (tipo) {
    case TqvTpEvento::teCCe:
        return Visao::Correcao;
    case TqvTpEvento::teEPECNFe:
        return Visao::Epec;
    default:
        // The cancellation, the manifestations and any other event print
        // their justification, without conditions or correction.
        return Visao::Justificativa;
    }
}

// The fonts of the sheet in the printer's family.
class Fontes {
public:
    // Courier New is set one point smaller than the other families, because its fixed-width
    // letters take more room in cells whose widths do not change.
    explicit Fontes(const TFonte& fonte)
        : family_(fonte.Familia()), menor_(fonte.Nome == TNomeFonte::nfCourierNew ? 1 : 0),
          negrito_(fonte.Negrito) {}

    // Takes the size in pixels, as the layout does, and turns it into points before the Courier
    // reduction. The bold setting of the printer reaches only the values; section titles are bold
    // regardless and captions never are.
    ReportFont px(double pixels, bool bold = false) const {
        ReportFont f{family_, PxFont(pixels) - menor_};
        f.bold = bold;
        return f;
    }
    ReportFont legenda() const { return px(8); }
    ReportFont valor() const { return px(12, negrito_); }
    ReportFont secao() const { return px(13, true); }

private:
    QString family_;
    double menor_;
    bool negrito_;
};

// Places one fixed text and clips it to its rectangle, so a long name or address is cut at the
// edge of its cell instead of running into the next one. Texts that must grow use a memo instead.
void Texto(ReportBand& band, const QString& text, double x, double y, double w, double h,
           const ReportFont& font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
           const QString& name = QString()) {
    band.label(text, PxRect(x, y, w, h)).font(font).align(align).name(name).clip();
}

// A row of framed cells: each a caption on top and its value below.
struct Celula {
    // Both edges are measured from the left of the band, and neighbours share an edge: a cell from
    // 120 to 240 follows one from 0 to 120.
    double x1;
    double x2;
    QString caption;
    QString value;
};

// Every cell is 30 high: the caption fills 1 to 11 and the value 13 to 29 below the top. Rows set
// 30 apart, as at 22 and 52, therefore share their border line.
void Linha(ReportBand& band, const Fontes& f, double top, std::initializer_list<Celula> cells) {
    constexpr double h = 30;
    for (const Celula& c : cells) {
        band.box(PxRect(c.x1, top, c.x2 - c.x1, h), Px(1));
        Texto(band, c.caption, c.x1 + 3, top + 1, c.x2 - c.x1 - 6, 10, f.legenda());
        Texto(band, c.value, c.x1 + 3, top + 13, c.x2 - c.x1 - 6, 16, f.valor());
    }
}

// The comma and the number follow the street even when the number is empty; only the complement is
// left out when there is none.
QString Endereco(const TEndereco& e) {
    QString text = e.xLgr + QStringLiteral(", ") + e.nro;
    if (!e.xCpl.isEmpty())
        text += QLatin1Char(' ') + e.xCpl;
    return text;
}

// Counts positions from 1, as the layout of the access key does, while mid counts from 0. A key
// that is too short gives a shorter or empty piece, so the separators around it still print.
QString Digitos(const QString& key, int from, int count) {
    return key.mid(from - 1, count);
}

} // namespace

TfrlDANFeEventoRLRetrato::~TfrlDANFeEventoRLRetrato() = default;

// An event without a title of its own gets the generic last text, never an empty one. The result
// appears twice on the sheet, in the header and over the event's rows.
QString TfrlDANFeEventoRLRetrato::TituloEvento(TqvTpEvento tpEvento) {
    switch (tpEvento) {
    case TqvTpEvento::teCCe:
        return QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA");
    case TqvTpEvento::teCancelamento:
        return QStringLiteral("CANCELAMENTO DE NF-E");
    case TqvTpEvento::teManifDestConfirmacao:
        return QStringLiteral("CONFIRMAÇÃO DA OPERAÇÃO");
    case TqvTpEvento::teManifDestCiencia:
        return QStringLiteral("CIÊNCIA DA EMISSÃO/OPERAÇÃO");
    case TqvTpEvento::teManifDestDesconhecimento:
        return QStringLiteral("DESCONHECIMENTO DA OPERAÇÃO");
    case TqvTpEvento::teManifDestOperNaoRealizada:
        return QStringLiteral("OPERAÇÃO NÃO REALIZADA");
    case TqvTpEvento::teEPECNFe:
        return QStringLiteral("EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC");
    case TqvTpEvento::teCancelamentoPorSubstituicao:
        return QStringLiteral("CANCELAMENTO DE NF-E POR SUBSTITUIÇÃO");
    default:
        return QStringLiteral("NOME DO EVENTO");
    }
}

// Builds the whole sheet. The event and the answer are read through references, but texts needed
// by a callback are copied into it, because the callback outlives the locals of this method.
void TfrlDANFeEventoRLRetrato::RLEventoBeforePrint() {
    const TInfEvento& ev = fpEvento.InfEvento;
    const TRetInfEvento& ret = fpEvento.RetInfEvento;
    const TDetEvento& det = ev.detEvento;
    const Fontes f(fpDANFe.Fonte);
    const Visao visao = VisaoDoEvento(ev.tpEvento);
    const QString titulo = TituloEvento(ev.tpEvento);

    // Set-up.
    page() = PageSetup::a4();
    // Follows the assignment of the page set-up, which replaces the whole set-up and would discard
    // margins adjusted before it.
    TDFeReportFortes::AjustarMargens(*this, fpDANFe);
    const bool comNota = fpNFe != nullptr;
    const bool justificativa = visao == Visao::Justificativa;
    const bool condUso = visao != Visao::Justificativa;
    const bool correcao = visao == Visao::Correcao;

    // Header, with the watermark behind the bands.
    ReportBand& cab = pageHeader(Px(kCabecalho));
    cab.rename(QStringLiteral("rlbCabecalho"));
    const QString marca = fpDANFe.MarcadAgua;
    // The file is loaded only if the path names an existing one, and a failed load simply leaves
    // the sheet without a watermark.
    if (!marca.isEmpty() && QFileInfo(marca).isFile() && marcaDagua_.load(marca)) {
        // Adds up the designed heights of the bands this event will have, so the mark is centred
        // on the sheet's content and not on the paper. Text that stretches a band is not counted.
        // These conditions must match the ones that create the bands further down.
        double fundo = kCabecalho + kNFe + kEvento + (justificativa ? kJustificativa : 0) +
                       (comNota ? 2 * kParte : 0);
        if (condUso)
            fundo += kCondUso + (correcao ? kTituloCorrecao + kCorrecao : 0);
        // Half the content less half the mark of 245. A cancellation with its note has 80 + 90 +
        // 116 + 60 + 232 = 578, so the mark starts at 289 - 122 = 167 below the top of the header.
        const double topo = int(fundo / 2) - int(245 / 2);
        cab.image(marcaDagua_, PxRect((W - 353) / 2, topo, 353, 245))
            .name(QStringLiteral("imgMarcaDagua"));
    }
    cab.box(PxRect(0, 0, W, kCabecalho - 4), Px(1));
    const bool logo = TDFeReportFortes::CarregarLogo(logo_, fpDANFe.Logo);
    if (logo) {
        const LogoBox box{PxRect(8, 8, 100, 66), false, false};
        cab.image(logo_, box.drawnRect(logo_)).name(QStringLiteral("imgLogo"));
    }
    // Both variants end at 738, so the texts keep their right edge. With a logo they start 80
    // further right, which moves their centre away from it.
    const double x = logo ? 88 : 8;
    const double w = logo ? 650 : 730;
    Texto(cab, titulo, x, 8, w, 22, f.px(16, true), kCentro, QStringLiteral("rllTituloEvento"));
    Texto(cab,
          QStringLiteral("Não possui valor fiscal. Simples representação do evento indicado "
                         "abaixo."),
          x, 34, w, 16, f.px(12), kCentro);
    Texto(cab, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), x, 52, w,
          16, f.px(12), kCentro);

    // The note, from the digits of the key.
    const QString chave = OnlyDigits(ev.chNFe);
    ReportBand& nfe = title(Px(kNFe));
    nfe.rename(QStringLiteral("rlbNFe"));
    Texto(nfe, QStringLiteral("NOTA FISCAL ELETRÔNICA"), 0, 4, W, 16, f.secao());
    // Digits 26 to 34 are the number, printed in groups of three: 000001234 becomes 000.001.234.
    // Digits 3 to 6 hold year then month, so 2405 prints as 05/24.
    Linha(nfe, f, 22,
          {{0, 120, QStringLiteral("MODELO"), AccessKeyModel(chave)},
           {120, 240, QStringLiteral("SÉRIE"),
            FormatFloat(QStringLiteral("000"), AccessKeySeries(chave))},
           {240, 420, QStringLiteral("NÚMERO"),
            Digitos(chave, 26, 3) + QLatin1Char('.') + Digitos(chave, 29, 3) + QLatin1Char('.') +
                Digitos(chave, 32, 3)},
           {420, 600, QStringLiteral("MÊS / ANO DA EMISSÃO"),
            Digitos(chave, 5, 2) + QLatin1Char('/') + Digitos(chave, 3, 2)}});
    Linha(nfe, f, 52, {{0, 600, QStringLiteral("CHAVE DE ACESSO"), FormatAccessKey(chave)}});
    // One frame for the bars beside both rows, from 22 to 82, in the width the 600 of the cells
    // leaves free.
    nfe.box(PxRect(600, 22, W - 600, 60), Px(1));
    const QString codigo = ev.chNFe;
    nfe.barcode(
           BarcodeType::Code128, [codigo](const ReportContext&) { return codigo; },
           PxRect(605, 30, 132, 44))
        .name(QStringLiteral("imgBarcode"));

    // The event and the answer.
    ReportBand& evento = child(nfe, Px(kEvento));
    evento.rename(QStringLiteral("rlbEvento"));
    Texto(evento, titulo, 0, 4, W, 16, f.secao());
    // Any environment other than production prints the text that denies fiscal value, so an
    // unexpected value never passes for a real event.
    Linha(evento, f, 22,
          {{0, 120, QStringLiteral("ORGAO"), QString::number(ev.OrgaoCode())},
           {120, 420, QStringLiteral("AMBIENTE"),
            ev.tpAmb == TqvTipoAmbiente::taProducao
                ? QStringLiteral("PRODUÇÃO")
                : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")},
           {420, W, QStringLiteral("DATA / HORA DO EVENTO"), DateTimeText(ev.dhEvento)}});
    Linha(evento, f, 52,
          {{0, 120, QStringLiteral("EVENTO"), ev.EventTypeCode()},
           {120, 500, QStringLiteral("DESCRIÇÃO DO EVENTO"), ev.EventTypeText()},
           {500, 620, QStringLiteral("SEQUÊNCIA DO EVENTO"), QString::number(ev.nSeqEvento)},
           {620, W, QStringLiteral("VERSÃO DO EVENTO"), ev.VersaoEvento}});
    // These cells come from the authority's answer, while the two rows above come from the event
    // as sent.
    Linha(evento, f, 82,
          {{0, 420, QStringLiteral("STATUS"),
            QString::number(ret.cStat) + QStringLiteral(" - ") + ret.xMotivo},
           {420, 580, QStringLiteral("PROTOCOLO"), ret.nProt},
           {580, W, QStringLiteral("DATA / HORA DO REGISTRO"), DateTimeText(ret.dhRegEvento)}});

    if (justificativa) {
        QString texto = det.xJust;
        // A cancellation by substitution adds the key of the replacing note on a line of its own.
        // The plain cancellation and the operation not carried out keep their reason as it is. For
        // the other events the text is emptied, yet the band and its frame still print.
        if (ev.tpEvento == TqvTpEvento::teCancelamentoPorSubstituicao)
            texto += QStringLiteral("\n") + det.chNFeRef;
        else if (ev.tpEvento != TqvTpEvento::teCancelamento &&
                 ev.tpEvento != TqvTpEvento::teManifDestOperNaoRealizada)
            texto.clear();
        ReportBand& just = child(nfe, Px(kJustificativa));
        just.rename(QStringLiteral("rlbJustificativa"));
        Texto(just, QStringLiteral("JUSTIFICATIVA"), 0, 4, W, 16, f.secao());
        // Frame and memo belong together: the memo takes the height its text needs and the frame
        // stretches with the band around it.
        just.box(PxRect(0, 22, W, kJustificativa - 24), Px(1)).stretch();
        just.memo([texto](const ReportContext&) { return texto; }, PxRect(10, 26, 722, 30))
            .font(f.valor())
            .name(QStringLiteral("rlmJustificativa"));
    }

    // Without the note there is nothing to name the parties from, so both bands are left out; the
    // watermark sum above drops their heights as well.
    if (comNota) {
        // Runs at once for each party and is not kept, so capturing the locals by reference is
        // sound here, unlike in the callbacks of the memos.
        const auto parte = [&](const QString& name, const QString& heading, const QString& xNome,
                               const QString& doc, const TEndereco& e, const QString& ie) {
            ReportBand& b = child(nfe, Px(kParte));
            b.rename(name);
            Texto(b, heading, 0, 4, W, 16, f.secao());
            Linha(b, f, 22,
                  {{0, 560, QStringLiteral("NOME / RAZÃO SOCIAL"), xNome},
                   {560, W, QStringLiteral("CNPJ / CPF"), FormatCnpjCpf(doc)}});
            Linha(b, f, 52,
                  {{0, 440, QStringLiteral("ENDEREÇO"), Endereco(e)},
                   {440, 620, QStringLiteral("BAIRRO / DISTRITO"), e.xBairro},
                   {620, W, QStringLiteral("CEP"), FormatCep(e.CEP)}});
            Linha(b, f, 82,
                  {{0, 340, QStringLiteral("MUNICÍPIO"), e.xMun},
                   {340, 500, QStringLiteral("FONE / FAX"), FormatPhone(e.fone)},
                   {500, 560, QStringLiteral("UF"), e.UF},
                   {560, W, QStringLiteral("INSCRIÇÃO ESTADUAL"), ie}});
        };
        const TNFe& n = *fpNFe;
        parte(QStringLiteral("rlbEmitente"), QStringLiteral("EMITENTE"), n.emit.xNome,
              n.emit.CNPJ_CPF, n.emit.enderEmit, n.emit.IE);
        parte(QStringLiteral("rlbDestinatario"), QStringLiteral("DESTINATÁRIO / REMETENTE"),
              n.dest.xNome, n.dest.CNPJ_CPF, n.dest.enderDest, n.dest.IE);
    }

    if (condUso) {
        QString cabecalho = QStringLiteral("CONDIÇÕES DE USO");
        QString texto;
        QStringList epec;
        if (correcao) {
            texto = det.xCondUso();
            // The conditions arrive as one run of text. Each semicolon becomes a line break, and
            // the first item, which follows a colon, is moved to its own line: "...: I - a; II -
            // b" prints as three lines.
            texto.replace(QLatin1Char(';'), QLatin1Char('\n'));
            texto.replace(QStringLiteral(": I"), QStringLiteral(":\nI"));
        } else {
            // The EPEC's summary of the note, its captions padded to one
            // width.
            cabecalho = QStringLiteral("DESCRIÇÃO");
            const QString mask = QStringLiteral("#,###,###,###,##0.00");
            epec << QStringLiteral("Destinatário    : ") + det.dest.CNPJCPF
                 << QStringLiteral("Valor da Nota   : ") +
                        BrazilianNumberText(det.vNF.ToDouble(), mask)
                 << QStringLiteral("Valor do ICMS   : ") +
                        BrazilianNumberText(det.vICMS.ToDouble(), mask)
                 << QStringLiteral("Valor do ICMS ST: ") +
                        BrazilianNumberText(det.vST.ToDouble(), mask);
        }
        // The correction fills this band with one growing memo and the EPEC with four fixed lines
        // at 26, 42, 58 and 74. The list is empty for a correction, so the loop below then adds
        // nothing.
        ReportBand& uso = child(nfe, Px(kCondUso));
        uso.rename(QStringLiteral("rlbCondUso"));
        Texto(uso, cabecalho, 0, 4, W, 16, f.secao(), Qt::AlignLeft | Qt::AlignTop,
              QStringLiteral("rllTituloCondUso"));
        uso.box(PxRect(0, 22, W, kCondUso - 24), Px(1)).stretch();
        if (correcao)
            uso.memo([texto](const ReportContext&) { return texto; }, PxRect(10, 26, 721, 30))
                .font(f.valor())
                .name(QStringLiteral("rlmCondUso"));
        // Lines of their own keep the blanks that line the values up.
        for (int i = 0; i < epec.size(); ++i)
            Texto(uso, epec[i], 10, 26 + 16 * i, 721, 16, f.valor(), Qt::AlignLeft | Qt::AlignTop,
                  QStringLiteral("rlmCondUso"));
        // Only the heading of the correction is placed here, as the last child of the title band.
        // Its text goes to the summary band, which follows the title bands.
        if (correcao) {
            ReportBand& titulo2 = child(nfe, Px(kTituloCorrecao));
            titulo2.rename(QStringLiteral("rlbCondUso"));
            Texto(titulo2, QStringLiteral("CORREÇÃO"), 0, 1, W, 16, f.secao(),
                  Qt::AlignLeft | Qt::AlignTop, QStringLiteral("rllTituloCorrecao"));
        }
    }

    if (correcao) {
        QString texto = det.xCorrecao;
        texto.replace(QLatin1Char(';'), QLatin1Char('\n'));
        // The band starts at 30 and its frame stretches with the memo, so a correction of many
        // lines is shown in full. keepTogether asks that it not be split over two pages.
        ReportBand& corr = summary(Px(kCorrecao));
        corr.rename(QStringLiteral("rlbCorrecao"));
        corr.keepTogether();
        corr.box(PxRect(0, 0, W, kCorrecao), Px(1)).stretch();
        corr.memo([texto](const ReportContext&) { return texto; }, PxRect(10, 4, 721, 20))
            .font(f.valor())
            .name(QStringLiteral("rlmCorrecao"));
    }

    // Who printed it, and the system.
    ReportBand& usuario = pageFooter(Px(kUsuario));
    usuario.rename(QStringLiteral("rlbUsuario"));
    // The time is read from the report when the line is printed, so it is the start of the print
    // run and not the moment of layout. User and system are independent: either line is left out
    // when its setting is empty.
    if (!fpDANFe.Usuario.isEmpty()) {
        const QString user = fpDANFe.Usuario;
        usuario
            .expression(
                [user](const ReportContext& c) {
                    return QStringLiteral("DATA / HORA DA IMPRESSÃO: ") +
                           DateTimeText(c.started()) + QStringLiteral(" - ") + user;
                },
                PxRect(0, 2, 440, 12))
            .font(f.px(9))
            .name(QStringLiteral("rllDataHoraImpressao"));
    }
    if (!fpDANFe.Sistema.isEmpty())
        Texto(usuario, fpDANFe.Sistema, 440, 2, W - 440, 12, f.px(9), Qt::AlignRight | Qt::AlignTop,
              QStringLiteral("rllSistema"));
}

} // namespace qv::nfe
