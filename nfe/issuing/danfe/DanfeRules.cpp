/*
 * Decides what a DANFE prints from the note and the printer's options, and leaves the drawing to
 * the layouts. Status and key box texts come from procNFe and the emission type, item texts are
 * built row by row, and the additional data are put together by the printer, then measured and cut
 * to their box. Note and printer are read as const; the one thing kept between calls is the row
 * cache inside the function TextosDaLinha returns. That function points to the note and the
 * printer, so both must outlive it.
 */
#include "nfe/issuing/danfe/DanfeRules.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/TaxSituationCodes.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/report/ReportContext.h"
#include "platform/report/TextMetrics.h"

#include <memory>

#include <cmath>

namespace qv::nfe {

// The order of the tests matters: a printer set to print a cancelled note wins over the note's own
// status, and it also sets the stamp, which a cancelled cStat alone does not.
DanfeStatus StatusDaNota(const TNFe& nfe, const TQvNFeDANFeRL& printer) {
    DanfeStatus s;
    const int cStat = nfe.procNFe.cStat;
    if (printer.ImprimindoCancelada()) {
        s.texto = QStringLiteral("NF-e CANCELADA");
        s.carimbo = s.texto;
    } else if (cStat <= 0) {
        // With no status yet, just normal and SCAN emission say the note was not sent. For the
        // other types the text stays empty, so the last test hides it, while the protocol stays
        // visible for the contingency data.
        if (nfe.ide.tpEmis == TqvTipoEmissao::teNormal ||
            nfe.ide.tpEmis == TqvTipoEmissao::teSCAN) {
            s.texto = QStringLiteral("NF-E NÃO ENVIADA PARA SEFAZ");
            s.protocoloVisivel = false;
        }
    } else if (cStat == 100) {
        s.textoVisivel = false;
    } else if (cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155) {
        s.texto = QStringLiteral("NF-e CANCELADA");
    } else if (TQvNFe::IsDeniedStatus(cStat) || cStat == 205) {
        // TextoUsoDenegado answers with an empty text for a status that IsDeniedStatus does not
        // count, so the fixed text below covers 205 in that case.
        s.texto = TextoUsoDenegado(nfe, false);
        if (s.texto.isEmpty())
            s.texto = QStringLiteral("NF-e DENEGADA");
        s.carimbo = QStringLiteral("NF-e DENEGADA");
    } else {
        // Any other positive status prints the reason stored in the note and hides the protocol.
        s.texto = nfe.procNFe.xMotivo;
        s.protocoloVisivel = false;
    }
    // Covers the branches that set no text, and a note whose xMotivo is empty, so that no blank
    // line is shown as visible.
    if (s.texto.isEmpty())
        s.textoVisivel = false;
    return s;
}

QString TextoUsoDenegado(const TNFe& nfe, bool comMotivo) {
    const TProcNFe& p = nfe.procNFe;
    if (!TQvNFe::IsDeniedStatus(p.cStat))
        return QString();
    QString text = QStringLiteral("USO DENEGADO - ") + QString::number(p.cStat);
    if (comMotivo && !p.xMotivo.trimmed().isEmpty())
        text += QStringLiteral(" - ") + p.xMotivo.trimmed();
    return text;
}

QString EnderecoPortalNFe() {
    return QStringLiteral("www.nfe.fazenda.gov.br/portal");
}

namespace {

QString ProtocoloDaNota(const TNFe& nfe) {
    // The trim removes the joining blank when the number or the date is missing; with neither, the
    // result is empty.
    return (nfe.procNFe.nProt + QLatin1Char(' ') +
            DateTimeText(ShopClock(nfe, nfe.procNFe.dhRecbto)))
        .trimmed();
}

} // namespace

DanfeIdentificacao IdentificacaoDaNota(const TNFe& nfe, const TQvNFeDANFeRL& printer) {
    DanfeIdentificacao id;
    id.chave = OnlyDigits(nfe.infNFe.Id);
    id.chaveFormatada = FormatAccessKey(nfe.infNFe.Id);
    const TqvTipoEmissao tpEmis = nfe.ide.tpEmis;
    // Sets the general notice for every emission type but normal; the switch below may then
    // replace it or turn it off.
    if (tpEmis != TqvTipoEmissao::teNormal) {
        id.avisoContingencia = true;
        id.textoAviso =
            QStringLiteral("DANFE em Contingência - Impresso em decorrência de problemas técnicos");
    }
    switch (tpEmis) {
    case TqvTipoEmissao::teContingencia:
    case TqvTipoEmissao::teFSDA:
        id.tituloProtocolo = QStringLiteral("DADOS DA NF-E");
        // These types print the contingency data code in groups where the protocol would go. The
        // ungrouped code feeds the second barcode, and the other branches leave it empty.
        id.codigoContingencia = TQvNFe::BuildContingencyDataCode(nfe);
        id.protocolo = FormatAccessKey(id.codigoContingencia);
        break;
    case TqvTipoEmissao::teDPEC:
        id.consulta1 = id.consulta2 = true;
        // The DPEC notice lasts until the note has a protocol; then the default caption and the
        // note's own protocol print. The general text set above stays in textoAviso, so a layout
        // must go by avisoContingencia and not by whether the text is empty.
        id.avisoContingencia = nfe.procNFe.nProt.isEmpty();
        if (id.avisoContingencia) {
            id.textoAviso = QStringLiteral("DANFE impresso em contingência - DPEC regularmente "
                                           "recebida pela Receita Federal do Brasil");
            id.tituloProtocolo = QStringLiteral("NÚMERO DE REGISTRO DO EPEC");
            id.protocolo = printer.TextoProtocolo;
        } else {
            id.protocolo = ProtocoloDaNota(nfe);
        }
        break;
    default:
        if (TQvNFe::IsDeniedStatus(nfe.procNFe.cStat))
            id.tituloProtocolo = kProtocoloDenegacao.toUpper();
        // Without a status there is nothing to consult, so the three lines go on or off together
        // here.
        id.consulta1 = id.consulta2 = id.consulta3 = nfe.procNFe.cStat > 0;
        // A protocol text given to the printer takes precedence over the number and date stored in
        // the note.
        id.protocolo =
            !printer.TextoProtocolo.isEmpty() ? printer.TextoProtocolo : ProtocoloDaNota(nfe);
        break;
    }
    if (nfe.ide.dhCont.isValid() && !nfe.ide.xJust.isEmpty())
        id.entradaContingencia = QStringLiteral("Data / Hora da entrada em contingência: ") +
                                 DateTimeText(ShopClock(nfe, nfe.ide.dhCont)) +
                                 QStringLiteral(" Motivo contingência: ") + nfe.ide.xJust;
    return id;
}

bool TotalLiquidoDaImpressao(const TQvNFeDANFeRL& printer) {
    return printer.ImprimeTotalLiquido && !printer.ImprimeDescPorPercentual;
}

// `index` is the position in nfe.det, counted from zero, and must exist there.
DanfeItem TextosDoItem(const TNFe& nfe, const TQvNFeDANFeRL& printer, int index, bool totalLiquido,
                       bool paisagem) {
    DanfeItem t;
    const TDetCollectionItem& det = nfe.det[index];
    const TProd& p = det.prod;
    const TICMS& icms = det.imposto.ICMS;
    const auto money = [](Fixed4 v) { return BrazilianNumberText(v.ToDouble()); };
    t.codigo = printer.CodigoDoItem(p.cEAN, p.cProd);
    t.ean = p.cEAN;
    t.descricao = printer.DescricaoDoItem(nfe, index);
    if (printer.ExibeInforAdicProduto == TinfAdcProd::infSeparadamente) {
        t.infAdicional = det.infAdProd.trimmed();
        // A semicolon in the item's additional information stands for a line break on the print.
        t.infAdicional.replace(QLatin1Char(';'), QLatin1Char('\n'));
    }
    t.ncm = p.NCM;
    // The issuer's tax regime chooses the code list. The origin goes in front of either one:
    // origin 0 with CST 00 gives "000", with CSOSN 102 it gives "0102".
    const QString situacao = nfe.emit.CRT == TqvCrt::crtSimplesNacional ? CsosnToText(icms.CSOSN)
                                                                        : CstIcmsToText(icms.CST);
    t.cst = OrigToText(icms.orig) + situacao;
    // The landscape overwrites the code chosen above and skips the service test, which is why its
    // service items keep their CST.
    if (paisagem)
        t.codigo = p.cProd;
    else if (!det.imposto.ISSQN.cListServ.isEmpty())
        t.cst.clear();
    t.cfop = p.CFOP;
    // When both units are asked for but are the same, the commercial values alone are enough and
    // the row stays one line high.
    const bool comercial =
        printer.ImprimeValor == TImprimirUnidQtdeValor::iuComercial ||
        (printer.ImprimeValor == TImprimirUnidQtdeValor::iuComercialETributavel &&
         p.uCom == p.uTrib);
    if (comercial) {
        t.unidade = p.uCom;
        t.quantidade = printer.TextoQuantidade(true, p.qCom.ToDouble());
        t.valorUnitario = printer.TextoValorUnitario(p.vUnCom);
    } else if (printer.ImprimeValor == TImprimirUnidQtdeValor::iuTributavel) {
        t.unidade = p.uTrib;
        t.quantidade = printer.TextoQuantidade(true, p.qTrib.ToDouble());
        t.valorUnitario = printer.TextoValorUnitario(p.vUnTrib);
    } else {
        t.unidade = printer.TextoUnidades(p.uCom, p.uTrib);
        t.quantidade = printer.TextoQuantidades(p.qCom.ToDouble(), p.qTrib.ToDouble());
        t.valorUnitario = printer.TextoValoresUnitarios(p.vUnCom, p.vUnTrib);
        // The paired texts may hold "\r\n" between the two values; a single "\n" keeps the three
        // columns breaking alike.
        t.unidade.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.quantidade.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.valorUnitario.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // The name fits one case only: with `totalLiquido` the result is taken as the net total. For
    // vProd 100.00 and a result of 90.00, the row then prints 90,00 as total and 10,00 as
    // discount; otherwise it prints 100,00 and 90,00.
    const double desconto = printer.DescontoDoItem(p.qCom.ToDouble(), p.vUnCom, p.vDesc.ToDouble());
    if (totalLiquido) {
        t.total = BrazilianNumberText(desconto);
        t.desconto = BrazilianNumberText(p.vProd.ToDouble() - desconto);
    } else {
        t.total = money(p.vProd);
        t.desconto = BrazilianNumberText(desconto);
    }
    t.bcIcms = money(icms.vBC);
    t.vIcms = money(icms.vICMS);
    t.bcIcmsSt = money(icms.vBCST);
    t.vIcmsSt = money(icms.vICMSST);
    t.vIpi = money(det.imposto.IPI.vIPI);
    t.pIcms = money(icms.pICMS);
    t.pIpi = money(det.imposto.IPI.pIPI);
    return t;
}

DanfeItemDaLinha TextosDaLinha(const TNFe& nfe, const TQvNFeDANFeRL& printer, bool totalLiquido,
                               bool paisagem) {
    // The cache sits behind a shared pointer so that copies of the std::function use the same
    // entry. The -1 matches no row, so the first call builds its texts.
    auto cache = std::make_shared<std::pair<int, DanfeItem>>(-1, DanfeItem{});
    const TNFe* n = &nfe;
    const TQvNFeDANFeRL* p = &printer;
    // Each column of a row asks for the texts, and only a change of "i" rebuilds them. The
    // reference returned is overwritten when another row is asked for, so it must not be kept.
    return [n, p, totalLiquido, paisagem, cache](const ReportContext& c) -> const DanfeItem& {
        const int i = c.value(QStringLiteral("i")).toInt();
        if (cache->first != i) {
            cache->second = TextosDoItem(*n, *p, i, totalLiquido, paisagem);
            cache->first = i;
        }
        return cache->second;
    };
}

DanfeDivisao DividirDadosAdicionais(const QString& text, const ReportFont& font, double widthMm,
                                    double heightMm) {
    DanfeDivisao d;
    const double line = TextMetrics::lineHeightMm(font);
    const auto fits = [&](const QString& part) {
        // The small tolerance keeps rounding in lines times height from refusing a text that fills
        // the box exactly.
        return TextMetrics::wrap(font, part, widthMm).size() * line <= heightMm + 1e-6;
    };
    if (fits(text)) {
        d.texto = text;
        return d;
    }
    // The cut is the last blank or line break at which the text before it
    // still fits: a search over those positions, each step one measurement.
    std::vector<qsizetype> cuts;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\n') ||
            text[i] == QLatin1Char('\r'))
            cuts.push_back(i);
    // The search relies on a longer beginning never needing less height. With cuts at 3, 7 and 12
    // where 7 still fits, the middle one fits and becomes `best`, 12 fails, and the cut is made at
    // 7.
    qsizetype lo = 0;
    qsizetype hi = qsizetype(cuts.size()) - 1;
    qsizetype best = -1;
    while (lo <= hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (fits(text.left(cuts[size_t(mid)]))) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    d.continua = true;
    // No cut fits, or the text has no blank at all: the box stays empty and the whole text goes to
    // the continuation, so nothing is lost.
    if (best < 0) {
        d.continuacao = text;
        return d;
    }
    const qsizetype cut = cuts[size_t(best)];
    d.texto = text.left(cut);
    // Skips the blank or break at the cut itself: "ab cd" cut at 2 gives "ab" and "cd".
    d.continuacao = text.mid(cut + 1);
    return d;
}

QString Money(Fixed4 value) {
    return BrazilianNumberText(value.ToDouble());
}

TqvVersaoDF VersaoDoLayout(const TNFe& nfe) {
    bool ok = false;
    return NumberToVersaoDF(ok, nfe.infNFe.GetVersao());
}

QString EnderecoCurto(const QString& xLgr, const QString& nro, const QString& xCpl,
                      const QString& separator) {
    QString text = xLgr.trimmed();
    // An empty number is skipped like "0", so no lone comma follows the street.
    if (nro != QLatin1String("0") && !nro.isEmpty())
        text += QStringLiteral(", ") + nro;
    if (!xCpl.trimmed().isEmpty())
        text += separator + xCpl.trimmed();
    return text;
}

QString EnderecoEmitente(const TNFe& nfe, const TQvNFeDANFeRL& printer, const QString& cep) {
    const TenderEmit& e = nfe.emit.enderEmit;
    QString text = e.xLgr.trimmed();
    if (e.nro != QLatin1String("0"))
        text += QStringLiteral(", ") + e.nro;
    // Nothing is put between the district and `cep`, so the caller's text must bring its own
    // separator as well as its label.
    text += QLatin1Char(' ') + e.xCpl.trimmed() + QStringLiteral(" - ") + e.xBairro.trimmed() +
            cep + FormatCep(e.CEP) + QStringLiteral(" - ") + e.xMun + QStringLiteral(" - ") + e.UF;
    text += QStringLiteral("\nTEL: ") + FormatPhone(e.fone);
    if (!printer.Fax.isEmpty())
        text += QStringLiteral(" - FAX: ") + FormatPhone(printer.Fax);
    if (!printer.Site.isEmpty())
        text += QLatin1Char('\n') + printer.Site;
    if (!printer.Email.isEmpty())
        text += QLatin1Char('\n') + printer.Email;
    return text;
}

QString ResumoCanhoto(const TNFe& nfe, const TQvNFeDANFeRL& printer) {
    if (!printer.ExibeResumoCanhoto)
        return QString();
    // A text set on the printer replaces the whole summary; the note's data are not added to it.
    if (!printer.TextoResumoCanhoto.isEmpty())
        return printer.TextoResumoCanhoto;
    return QStringLiteral("EMISSÃO: ") + DateText(ShopClock(nfe, nfe.ide.dhEmi)) +
           QStringLiteral("  -  DEST. / REM.: ") + nfe.dest.xNome +
           QStringLiteral("  -  VALOR TOTAL: R$ ") + Money(nfe.total.ICMSTot.vNF);
}

// `text` is filled on every path, even when the result is false. From layout 4 on, indPag is not
// looked at and the box needs an invoice number.
bool PagamentoDaFatura(const TNFe& nfe, bool exibe, const QString& v4Text, const QString& vista,
                       QString& text) {
    const bool nFat = !nfe.cobr.fat.nFat.isEmpty();
    if (nfe.infNFe.GetVersao() >= 4) {
        text = v4Text;
        return exibe && nFat;
    }
    // In the older layouts, cash and term payment show the box without an invoice number; the
    // other values need one.
    switch (nfe.ide.indPag) {
    case TqvIndPag::ipVista:
        text = vista;
        return exibe;
    case TqvIndPag::ipPrazo:
        text = QStringLiteral("PAGAMENTO A PRAZO");
        return exibe;
    default:
        text = QStringLiteral("OUTROS");
        return exibe && nFat;
    }
}

QStringList ValoresDoVolume(const TVolCollectionItem& vol) {
    // A weight of zero prints blank rather than "0,000"; 12.5 prints as "12,500".
    const auto weight = [](Fixed4 w) {
        return w > Fixed4(0) ? BrazilianNumberText(w.ToDouble(), QStringLiteral(",0.000"))
                             : QString();
    };
    // Missing values stay in the list as empty texts, so each one keeps its column.
    return {vol.qVol > 0 ? QString::number(vol.qVol) : QString(),
            vol.esp,
            vol.marca,
            vol.nVol,
            weight(vol.pesoB),
            weight(vol.pesoL)};
}

bool ExibeISSQN(const TNFe& nfe, const TQvNFeDANFeRL& printer) {
    const TISSQNtot& iss = nfe.total.ISSQNtot;
    // Without the printer's option, the box needs both a service amount above zero and the
    // issuer's IM.
    return printer.ExibeDadosISSQN ||
           ((iss.vServ + iss.vBC + iss.vISS) > Fixed4(0) && !nfe.emit.IM.isEmpty());
}

DanfeDivisao InformacoesDaNota(const TNFe& nfe, const TQvNFeDANFeRL& printer,
                               const ReportFont& font, double widthMm, double heightMm) {
    QString text = printer.DadosAdicionaisCompletos(nfe);
    // The breaks are made uniform before measuring, so that a cut cannot fall between "\r" and
    // "\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A box that grows takes the whole text, and font and size play no part.
    if (printer.ExpandirDadosAdicionaisAuto)
        return DanfeDivisao{text, QString(), false};
    return DividirDadosAdicionais(text, font, widthMm, heightMm);
}

} // namespace qv::nfe
