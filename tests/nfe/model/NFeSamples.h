/*
 * Builds ready-made notes in memory for tests that write them, and gives those tests small tools
 * to look at the result. FillNFCe and FillNFe set the header, call FillIssuer and AddItem for the
 * parts they share, and then enter totals that agree with the items. A test sets the time zones,
 * fills a fresh TNFe and hands it to a writer; ChildNames and Fragment then inspect XML text, and
 * HasAlert the writer's alerts. The fill functions append to the note's collections, so a second
 * call on the same note adds to what is already there.
 */
#pragma once

// Sample documents for the writer tests: a one-item NFC-e and a two-item
// NF-e with recipient, transport, billing and payment, both in layout 4.00.

#include "nfe/model/TGerador.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/TTimeZoneConf.h"
#include "nfe/model/TimeZone.h"

#include <QXmlStreamReader>

namespace qv::nfe::samples {

// Offsets by the issuer's state, whatever zone the machine is in.
inline void UseStateTimeZones() {
    // The mode is set in the shared configuration, not in a note, so it stays in force for tests
    // that run later in the same process. The sample dates are built without an offset, so a test
    // that depends on the written times calls this before writing.
    TTimeZoneConf conf;
    conf.SetModoDeteccao(tzPCN);
    GetTimeZoneConf().Assign(conf);
}

// Both notes share this issuer. The municipality code starts with 35, the same state number both
// notes put in ide.cUF, so a change of state has to touch all of these together.
inline void FillIssuer(TNFe& n) {
    n.emit.CNPJ_CPF = QStringLiteral("11.222.333/0001-81");
    n.emit.xNome = QStringLiteral("OTICA QUORVIN LTDA");
    n.emit.xFant = QStringLiteral("QUORVIN");
    n.emit.IE = QStringLiteral("110.042.490.114");
    TenderEmit& e = n.emit.enderEmit;
    e.xLgr = QStringLiteral("RUA DAS FLORES");
    e.nro = QStringLiteral("100");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = 3550308;
    e.xMun = QStringLiteral("SAO PAULO");
    e.UF = QStringLiteral("SP");
    e.CEP = 1001000;
    e.fone = QStringLiteral("(11) 3333-4444");
}

// Quantity is 1, so the unit price, the product value and the three tax bases are all equal to
// price. The returned reference points into n.det, which lets a caller set further fields on the
// item just added.
inline TDetCollectionItem& AddItem(TNFe& n, int number, double price) {
    TDetCollectionItem& d = n.det.Add();
    TProd& p = d.prod;
    p.nItem = number;
    p.cProd = QString::number(1000 + number);
    p.xProd = QStringLiteral("ARMACAO ") + QString::number(number);
    p.NCM = QStringLiteral("90031100");
    p.SetCFOP(QStringLiteral("5102"));
    p.uCom = p.uTrib = QStringLiteral("UN");
    p.qCom = p.qTrib = 1;
    p.vUnCom = p.vUnTrib = price;
    p.vProd = price;
    TICMS& icms = d.imposto.ICMS;
    icms.CST = TqvCstIcms::cst00;
    icms.modBC = TqvModBC::dbiValorOperacao;
    icms.vBC = price;
    icms.pICMS = 18;
    // Tax amounts are plain products and are not rounded here: a price of 150 gives 27 of ICMS but
    // 2.475 of PIS, which leaves the rounding to whoever writes the value.
    icms.vICMS = price * 0.18;
    d.imposto.PIS.CST = TqvCstPis::pis01;
    d.imposto.PIS.vBC = price;
    d.imposto.PIS.pPIS = 1.65;
    d.imposto.PIS.vPIS = price * 0.0165;
    d.imposto.COFINS.CST = TqvCstCofins::cof01;
    d.imposto.COFINS.vBC = price;
    d.imposto.COFINS.pCOFINS = 7.6;
    d.imposto.COFINS.vCOFINS = price * 0.076;
    return d;
}

// The NFC-e of the acceptance example: one item, homologation, 5 March 2024.
inline void FillNFCe(TNFe& n) {
    n.infNFe.versao = 4.0;
    TIde& ide = n.ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA");
    ide.mod = 65;
    ide.serie = 1;
    ide.nNF = 1;
    ide.dhEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6));
    ide.tpNF = TqvTpNF::tnSaida;
    ide.cMunFG = 3550308;
    ide.tpImp = TqvTipoImpressao::tiNFCe;
    ide.tpAmb = TqvTipoAmbiente::taHomologacao;
    ide.indFinal = TqvIndFinal::cfConsumidorFinal;
    ide.indPres = TqvIndPres::pcPresencial;
    ide.verProc = QStringLiteral("Quorvin 1.0");
    FillIssuer(n);
    AddItem(n, 1, 150);
    // Totals are typed in, not summed from the items, so they must follow any change to the price
    // above: 150 at 18% gives 27.
    n.total.ICMSTot.vBC = 150;
    n.total.ICMSTot.vICMS = 27;
    n.total.ICMSTot.vProd = 150;
    n.total.ICMSTot.vNF = 150;
    n.transp.modFrete = TqvModFrete::mfSemFrete;
    TpagCollectionItem& pay = n.pag.Add();
    pay.tPag = TqvTPag::fpDinheiro;
    // The amount handed over exceeds the total on purpose: 200 paid for a note of 150 leaves the
    // 50 of change set below.
    pay.vPag = 200;
    n.pag.vTroco = 50;
}

inline void FillNFe(TNFe& n) {
    n.infNFe.versao = 4.0;
    TIde& ide = n.ide;
    ide.cUF = 35;
    ide.cNF = 20240101;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.mod = 55;
    ide.serie = 1;
    ide.nNF = 4321;
    ide.dhEmi = QDateTime(QDate(2024, 7, 1), QTime(14, 30, 0));
    ide.dhSaiEnt = QDateTime(QDate(2024, 7, 1), QTime(15, 0, 0));
    ide.tpNF = TqvTpNF::tnSaida;
    ide.cMunFG = 3550308;
    ide.tpImp = TqvTipoImpressao::tiRetrato;
    ide.tpAmb = TqvTipoAmbiente::taProducao;
    // To a person who pays no ICMS: a final consumer.
    ide.indFinal = TqvIndFinal::cfConsumidorFinal;
    ide.indPres = TqvIndPres::pcPresencial;
    ide.verProc = QStringLiteral("Quorvin 1.0");
    FillIssuer(n);
    n.dest.CNPJ_CPF = QStringLiteral("123.456.789-09");
    n.dest.xNome = QStringLiteral("MARIA DA SILVA");
    n.dest.indIEDest = TqvIndIEDest::inNaoContribuinte;
    n.dest.email = QStringLiteral("maria@example.com");
    TenderDest& e = n.dest.enderDest;
    e.xLgr = QStringLiteral("AV PAULISTA");
    e.nro = QStringLiteral("1500");
    e.xCpl = QStringLiteral("AP 12");
    e.xBairro = QStringLiteral("BELA VISTA");
    e.cMun = 3550308;
    e.xMun = QStringLiteral("SAO PAULO");
    e.UF = QStringLiteral("SP");
    e.CEP = 1310200;
    // The extra text goes on the first item alone, through the reference AddItem returns, so the
    // two items differ in more than number and price.
    AddItem(n, 1, 300).infAdProd = QStringLiteral("LENTE ANTIRREFLEXO");
    AddItem(n, 2, 200);
    TICMSTot& t = n.total.ICMSTot;
    // These match the two items of 300 and 200: 500 at 18% is 90, at 1.65% is 8.25 and at 7.6% is
    // 38.
    t.vBC = 500;
    t.vICMS = 90;
    t.vProd = 500;
    t.vPIS = 8.25;
    t.vCOFINS = 38;
    t.vNF = 500;
    n.transp.modFrete = TqvModFrete::mfDestinatario;
    n.transp.transporta.CNPJ_CPF = QStringLiteral("11.444.777/0001-61");
    n.transp.transporta.xNome = QStringLiteral("TRANSPORTES RAPIDOS");
    n.transp.transporta.UF = QStringLiteral("SP");
    TVolCollectionItem& vol = n.transp.vol.Add();
    vol.qVol = 2;
    vol.esp = QStringLiteral("CAIXA");
    vol.pesoL = 1.5;
    vol.pesoB = 1.75;
    n.cobr.fat.nFat = QStringLiteral("4321");
    n.cobr.fat.vOrig = 500;
    n.cobr.fat.vLiq = 500;
    // Two instalments of 250 add up to the bill's net value of 500. The month is 7 + i, so they
    // fall due on 1 August and 1 September, after the July issue date.
    for (int i = 1; i <= 2; ++i) {
        TDupCollectionItem& dup = n.cobr.dup.Add();
        dup.nDup = QStringLiteral("00") + QString::number(i);
        dup.dVenc = QDateTime(QDate(2024, 7 + i, 1), QTime(0, 0));
        dup.vDup = 250;
    }
    TpagCollectionItem& pay = n.pag.Add();
    pay.indPag = TqvIndPag::ipPrazo;
    pay.tPag = TqvTPag::fpBoletoBancario;
    pay.vPag = 500;
    n.infAdic.infCpl = QStringLiteral("PEDIDO 77");
}

// The authority's protocol of an authorised note, as a processed note holds it.
inline void FillProtocol(TNFe& n, const QString& nProt = QStringLiteral("135240000012345")) {
    // Touches procNFe alone, so it can be applied before or after the note's other fields are
    // filled. The receipt time is one minute after the issue time FillNFe sets.
    TProcNFe& p = n.procNFe;
    p.tpAmb = TqvTipoAmbiente::taHomologacao;
    p.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    p.dhRecbto = QDateTime(QDate(2024, 7, 1), QTime(14, 31, 0));
    p.nProt = nProt;
    p.digVal = QStringLiteral("q1Jd0Vq8ZqxJ2Xp6cQh2yV1m0Ks=");
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
}

// Names of the child elements of the first element named `parent`, in order.
inline QStringList ChildNames(const QString& xml, const QString& parent) {
    QXmlStreamReader r(xml);
    QStringList names;
    // -1 means the parent has not been met, 0 means directly inside it, and higher values count
    // the open elements below it. For <a><b><c/></b><d/></a> and parent a, b and d are met at
    // depth 1 and recorded, while c is at depth 2 and skipped.
    int depth = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (depth >= 0) {
                ++depth;
                if (depth == 1)
                    names << r.name().toString();
            } else if (r.name() == parent) {
                depth = 0;
            }
        } else if (r.isEndElement() && depth >= 0) {
            // At depth 0 the end tag is the parent's own, so reading stops and a later element of
            // the same name adds nothing. Malformed XML also ends the loop, because the reader
            // reports its end after an error; the names found so far are returned.
            if (depth == 0)
                break;
            --depth;
        }
    }
    return names;
}

// The text of the first element named `tag` (with or without attributes),
// from its start tag to its end tag; empty when absent.
inline QString Fragment(const QString& xml, const QString& tag) {
    // The character after the name is part of the search, so a search for det does not stop at
    // detPag. A self-closed element such as <det/> matches neither form and gives an empty result.
    int start = xml.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
    if (start < 0)
        start = xml.indexOf(QLatin1Char('<') + tag + QLatin1Char(' '));
    if (start < 0)
        return QString();
    // The search for the end tag begins at the start tag found, so an earlier end tag of the same
    // name is not taken.
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const int end = xml.indexOf(close, start);
    return end < 0 ? QString() : xml.mid(start, end + close.size() - start);
}

// True when one of the writer's alerts holds the text.
inline bool HasAlert(const TGerador& writer, const QString& part) {
    // A partial match is enough, so a test can look for a field's ID or a piece of the message
    // without repeating the whole alert.
    for (const QString& a : writer.ListaDeAlertas) {
        if (a.contains(part))
            return true;
    }
    return false;
}

} // namespace qv::nfe::samples
