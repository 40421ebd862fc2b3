/*
 * Lays out the voiding sheet from the authority's answer held in RetInutNFe, not from the request.
 * RLInutBeforePrint defines small helpers for fonts, clipped labels and rows of framed cells, then
 * uses them to fill the title, the voiding data and the footer. The values are taken when the
 * bands are built, so the answer must be complete by then; only the print time is read during the
 * run.
 */
#include "nfe/issuing/danfe/TfrmNFeDAInutRLRetrato.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/services/messages/TinutNFe.h"

namespace qv::nfe {

namespace {

constexpr double W = 718; // band width, px
const Qt::Alignment kCentro = Qt::AlignHCenter | Qt::AlignTop;

// A cell is given by its left and right edges, not by a width, so neighbours that repeat the same
// edge join without a gap.
struct Celula {
    double x1;
    double x2;
    QString caption;
    QString value;
};

} // namespace

TfrmNFeDAInutRLRetrato::~TfrmNFeDAInutRLRetrato() = default;

void TfrmNFeDAInutRLRetrato::RLInutBeforePrint() {
    const TRetInutNFe& r = fpInutilizacao.RetInutNFe;
    // Set-up: margins and the printer's family (its sizes and bold are not
    // applied to this sheet).
    page() = PageSetup::a4();
    TDFeReportFortes::AjustarMargens(*this, fpDANFe);
    setCaption(QStringLiteral("Inutilização"));
    const QString family = fpDANFe.Fonte.Familia();
    // Courier New is a wide fixed-pitch face, so every size on the sheet is lowered by one for it.
    const double menor = fpDANFe.Fonte.Nome == TNomeFonte::nfCourierNew ? 1 : 0;
    const auto fonte = [&](double px, bool bold = false) {
        ReportFont f{family, PxFont(px) - menor};
        f.bold = bold;
        return f;
    };
    // Labels are clipped to their rectangle: a text that is too long is cut and does not run into
    // the next cell.
    const auto texto = [&](ReportBand& band, const QString& text, double x, double y, double w,
                           double h, const ReportFont& font, Qt::Alignment align,
                           const QString& name) -> ReportElement& {
        return band.label(text, PxRect(x, y, w, h)).font(font).align(align).name(name).clip();
    };
    // Draws one row 30 high, with a small caption above a larger value. The cell from 120 to 240
    // gets a frame 120 wide and texts from 123 with a width of 114, which leaves 3 px on each
    // side.
    const auto linha = [&](ReportBand& band, double top, std::initializer_list<Celula> cells) {
        constexpr double h = 30;
        for (const Celula& c : cells) {
            band.box(PxRect(c.x1, top, c.x2 - c.x1, h), Px(1));
            texto(band, c.caption, c.x1 + 3, top + 2, c.x2 - c.x1 - 6, 9, fonte(7),
                  Qt::AlignLeft | Qt::AlignTop, QString());
            texto(band, c.value, c.x1 + 3, top + 12, c.x2 - c.x1 - 6, 17, fonte(13),
                  Qt::AlignLeft | Qt::AlignTop, QString());
        }
    };

    // Title. The emitter's band stays hidden: a note only gives the PDF its
    // document information.
    ReportBand& titulo = title(Px(70));
    titulo.rename(QStringLiteral("rlb_01_Titulo"));
    titulo.box(PxRect(0, 0, W, 66), Px(1));
    texto(titulo, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-E"), 0, 6, W, 22, fonte(16, true),
          kCentro, QStringLiteral("rllTitulo"));
    texto(titulo,
          QStringLiteral("Não possui valor fiscal, simples representação do fato indicado abaixo."),
          0, 28, W, 17, fonte(13), kCentro, QString());
    texto(titulo, QStringLiteral("CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA."), 0, 45,
          W, 17, fonte(13), kCentro, QString());

    ReportBand& inut = child(titulo, Px(224));
    inut.rename(QStringLiteral("rlb_03_Inutilizacao"));
    // The frame is marked to stretch because the justification inside it is a memo of variable
    // length.
    inut.box(PxRect(0, 0, W, 220), Px(1)).stretch();
    texto(inut, QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO"), 4, 4, W - 8, 15, fonte(11, true),
          Qt::AlignLeft | Qt::AlignTop, QString());
    // Row tops are 30 apart, the height of a row: 22, 52 and 82. The last one ends at 112, just
    // above the justification's caption at 116, so another row would mean moving what follows. An
    // environment other than production is printed as homologation.
    linha(inut, 22,
          {{0, 200, QStringLiteral("ORGÃO"), QString::number(r.cUF)},
           {200, W, QStringLiteral("AMBIENTE"),
            r.tpAmb == TqvTipoAmbiente::taProducao
                ? QStringLiteral("PRODUÇÃO")
                : QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL")}});
    // The range is shown as first and last number, so 10 to 15 reads "10 a 15", and a single
    // number appears on both sides.
    linha(inut, 52,
          {{0, 120, QStringLiteral("ANO"), QString::number(r.ano)},
           {120, 240, QStringLiteral("MODELO"), QString::number(r.mod)},
           {240, 360, QStringLiteral("SÉRIE"), QString::number(r.serie)},
           {360, W, QStringLiteral("NÚMERAÇÃO INUTILIZADA"),
            QString::number(r.nNFIni) + QStringLiteral(" a ") + QString::number(r.nNFFin)}});
    linha(inut, 82,
          {{0, 400, QStringLiteral("STATUS"),
            QString::number(r.cStat) + QStringLiteral(" - ") + r.xMotivo},
           {400, W, QStringLiteral("Nº PROTOCOLO"),
            r.nProt + QLatin1Char(' ') + DateTimeText(r.dhRecbto)}});
    texto(inut, QStringLiteral("JUSTIFICATIVA"), 4, 116, W - 8, 9, fonte(7),
          Qt::AlignLeft | Qt::AlignTop, QString());
    // Copied so that the memo's function owns its text and does not depend on this call's locals.
    const QString just = r.xJust;
    inut.memo([just](const ReportContext&) { return just; }, PxRect(8, 128, 699, 87))
        .font(fonte(13))
        .name(QStringLiteral("rlmJustificativa"));

    ReportBand& rodape = pageFooter(Px(20));
    rodape.rename(QStringLiteral("rlb_07_Rodape"));
    rodape.line(QPointF(0, Px(2)), QPointF(Px(W), Px(2)), Px(1));
    // An expression instead of a label, because the time is that of the run, which may start well
    // after the bands were built.
    rodape
        .expression(
            [](const ReportContext& c) {
                return QStringLiteral("DATA E HORA DA IMPRESSÃO: ") + DateTimeText(c.started());
            },
            PxRect(0, 5, 400, 12))
        .font(fonte(9))
        .name(QStringLiteral("rllDataHoraImpressao"));
    // Only the parts that are set are joined, so a lone system or user name carries no dash. With
    // neither, the footer falls back to a fixed name.
    QStringList sistema;
    if (!fpDANFe.Sistema.isEmpty())
        sistema << fpDANFe.Sistema;
    if (!fpDANFe.Usuario.isEmpty())
        sistema << fpDANFe.Usuario;
    texto(
        rodape, sistema.isEmpty() ? QStringLiteral("Quorvin") : sistema.join(QStringLiteral(" - ")),
        W - 291, 5, 291, 12, fonte(9), Qt::AlignRight | Qt::AlignTop, QStringLiteral("rllSistema"));
}

} // namespace qv::nfe
