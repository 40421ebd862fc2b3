// Items of the NF-e XML: each det is cut out and read on its own.

#include "nfe/model/TNFeR.h"

namespace qv::nfe {

namespace {

// Stops before the quote, so one search finds items written with either kind; the item number
// starts one character past it.
const QString kItemStart = QStringLiteral("<det nItem=");
const QString kItemEnd = QStringLiteral("</det>");

} // namespace

// Cuts the text from the first det up to total into single items and puts each in turn into
// Leitor.Arquivo, so that the field and group reads below it see one item. The list is rebuilt
// from empty, in the order of the text.
void TNFeR::ReadItems() {
    const QString whole = Leitor.Arquivo;
    NFe.det.Clear();
    // The block ends where total starts. With no det, no total, or a total standing before the
    // first det, it stays empty, the loop ends at once and the document has no items.
    const int first = whole.indexOf(kItemStart);
    const int total = whole.indexOf(QLatin1String("<total"));
    QString block;
    if (first >= 0 && total > first)
        block = whole.mid(first, total - first);
    // Line breaks written inside item texts are taken out once, for all items.
    block.replace(QLatin1String("\r\n"), QLatin1String(""));

    // The items are cut from the block by a moving cursor: no text is copied
    // but the one item being read, so reading grows with the document's size.
    qsizetype cursor = 0;
    // Ends when no further opening tag is found. The cursor jumps to the end of the item just cut,
    // so each pass moves on by at least the length of kItemStart.
    while (true) {
        const qsizetype start = block.indexOf(kItemStart, cursor);
        if (start < 0)
            break;
        // An item with no closing tag runs to the end of the block; the cursor then stands there
        // too, and the next search ends the loop.
        const qsizetype end = block.indexOf(kItemEnd, start);
        const qsizetype stop = end < 0 ? block.size() : end + kItemEnd.size();
        const QString item = block.mid(start, stop - start);
        cursor = stop;

        // Every search of the item runs over the item alone.
        Leitor.Arquivo = QStringLiteral("Item ") + item;
        // kItemStart has 11 characters and the opening quote is one more, so the number starts at
        // 12. For an nItem of 25 the closing quote is at 14, and mid(12, 2) gives 25.
        const qsizetype numberStart = kItemStart.size() + 1;
        const qsizetype numberEnd = item.indexOf(m_quote, numberStart);
        const QString numberText =
            item.mid(numberStart, numberEnd < 0 ? -1 : numberEnd - numberStart);
        // Parsed before the item joins the list: a number that is no integer throws here, and no
        // entry is added for it.
        const int number = ToInt(numberText);

        // The tag is put together again from the parsed number and the quote in m_quote. If the
        // item spells its number otherwise, this search finds nothing and the plain det search
        // takes over.
        const QString tag =
            QStringLiteral("det nItem=") + m_quote + QString::number(number) + m_quote;
        // An item quoted otherwise than the version is still this one item.
        if (Leitor.ExtractGroup(1, tag, QStringLiteral("det")).isEmpty())
            Leitor.ExtractGroup(1, QStringLiteral("det"));
        TDetCollectionItem& det = NFe.det.Add();
        det.prod.nItem = number;
        ReadItem(det);
    }
    // Back to the full text: the loop has left the last item in Leitor.Arquivo, and groups outside
    // the items, such as total, cannot be found there.
    Leitor.Arquivo = whole;
}

// Expects det to be the group cut last. infAdProd stands directly in det and is read first,
// because the prod cut replaces the text that the field reads search.
void TNFeR::ReadItem(TDetCollectionItem& det) {
    det.infAdProd = Text("infAdProd");
    if (Group(2, "prod"))
        ReadProd(det.prod);
    ReadImposto(det);
    // Comes after ReadImposto, which cuts its own IPI at level 3. Here that level is cut anew
    // inside impostoDevol, so vIPIDevol comes from the returned tax and not from the item's
    // ordinary IPI.
    if (Group(2, "impostoDevol")) {
        det.pDevol = Dec(fkDecimal2, "pDevol");
        if (Group(3, "IPI"))
            det.vIPIDevol = Dec(fkDecimal2, "vIPIDevol");
    }
}

// Reads the fields that stand directly in prod, then hands over to ReadProdLists. That call has to
// stay last: it cuts level-3 groups, and a Text or Dec after it would search in one of those
// instead of prod.
void TNFeR::ReadProd(TProd& p) {
    const bool v4 = m_versao >= 4.00;
    p.cProd = Text("cProd");
    p.cEAN = Text("cEAN");
    p.xProd = Text("xProd");
    p.NCM = Text("NCM");
    p.CEST = Text("CEST");
    // A 3.10 document leaves these three at their starting values even if it holds the tags.
    if (v4) {
        p.indEscala = Code(TextToIndEscala, Text("indEscala"));
        p.CNPJFab = Text("CNPJFab");
        p.cBenef = Text("cBenef");
    }
    p.EXTIPI = Text("EXTIPI");
    p.CFOP = Digits("CFOP");
    p.uCom = Text("uCom");
    p.qCom = Dec(fkDecimal4, "qCom");
    // Unit prices carry up to ten decimals and are read as double, here and in vUnTrib; quantities
    // and amounts come as Fixed4.
    p.vUnCom = Real(fkDecimal10, "vUnCom");
    p.vProd = Dec(fkDecimal2, "vProd");
    p.cEANTrib = Text("cEANTrib");
    p.uTrib = Text("uTrib");
    p.qTrib = Dec(fkDecimal4, "qTrib");
    p.vUnTrib = Real(fkDecimal10, "vUnTrib");
    p.vFrete = Dec(fkDecimal2, "vFrete");
    p.vSeg = Dec(fkDecimal2, "vSeg");
    p.vDesc = Dec(fkDecimal2, "vDesc");
    p.vOutro = Dec(fkDecimal2, "vOutro");
    // The code passes through a number first, so that 1 and 1.00 both reach TextToIndTot as the
    // text 1.
    p.indTot = Code(TextToIndTot, QString::number(Real(fkDecimal2, "indTot")));
    p.xPed = Text("xPed");
    p.nItemPed = Text("nItemPed");
    p.nRECOPI = Text("nRECOPI");
    p.nFCI = Text("nFCI");
    ReadProdLists(p);
}

// The lists are cleared and filled by counting the index up from 1 until Group finds no further
// one, so an absent group leaves an empty list. Level-3 groups are searched within prod, which the
// nested level-4 cuts leave in place.
void TNFeR::ReadProdLists(TProd& p) {
    p.NVE.Clear();
    // NVE is a plain repeated field; cutting it as a group lets the index pick out each
    // occurrence.
    for (int i = 1; Group(3, "NVE", i); ++i)
        p.NVE.Add().NVE = Text("NVE");

    p.DI.Clear();
    for (int i = 1; Group(3, "DI", i); ++i) {
        TDICollectionItem& di = p.DI.Add();
        di.nDI = Text("nDI");
        di.dDI = Date("dDI");
        di.xLocDesemb = Text("xLocDesemb");
        di.UFDesemb = Text("UFDesemb");
        di.dDesemb = Date("dDesemb");
        // Read as an integer and turned back into text, so a code written 07 is looked up as 7.
        // tpIntermedio goes the same way.
        di.tpViaTransp = Code(TextToTpViaTransp, QString::number(Int("tpViaTransp")));
        di.vAFRMM = Dec(fkDecimal2, "vAFRMM");
        di.tpIntermedio = Code(TextToTpIntermedio, QString::number(Int("tpIntermedio")));
        // Works on the current group like the field helpers, so it too has to stand before the adi
        // loop.
        di.CNPJ = Leitor.ReadCnpjCpf();
        di.UFTerceiro = Text("UFTerceiro");
        di.cExportador = Text("cExportador");
        // Runs after the DI's own fields, because the adi cuts take the place of the DI text. The
        // outer loop then cuts the next DI afresh.
        for (int j = 1; Group(4, "adi", j); ++j) {
            TAdiCollectionItem& adi = di.adi.Add();
            adi.nAdicao = Int("nAdicao");
            adi.nSeqAdic = Int("nSeqAdic");
            adi.cFabricante = Text("cFabricante");
            adi.vDescDI = Dec(fkDecimal2, "vDescDI");
            adi.nDraw = Text("nDraw");
        }
    }

    p.detExport.Clear();
    for (int i = 1; Group(3, "detExport", i); ++i) {
        TdetExportCollectionItem& e = p.detExport.Add();
        // Has to be read before exportInd is cut: it stands directly in detExport, and the cut
        // replaces that text, found or not.
        e.nDraw = Text("nDraw");
        // Read whether found or not: without exportInd they come back empty.
        Group(4, "exportInd");
        e.nRE = Text("nRE");
        e.chNFe = Text("chNFe");
        e.qExport = Dec(fkDecimal4, "qExport");
    }

    p.rastro.Clear();
    for (int i = 1; Group(3, "rastro", i); ++i) {
        TRastroCollectionItem& r = p.rastro.Add();
        r.nLote = Text("nLote");
        // Batch quantities have three decimals, here and in med, against four for the item's qCom.
        r.qLote = Dec(fkDecimal3, "qLote");
        r.dFab = Date("dFab");
        r.dVal = Date("dVal");
        r.cAgreg = Text("cAgreg");
    }

    // No list here, nor for comb further down: the default index 1 takes the first group, and its
    // fields go straight into the product.
    if (Group(3, "veicProd"))
        ReadVeicProd(p.veicProd);

    // med has batch fields of its own beside those of rastro. Both are read without a look at the
    // layout version, and neither fills the other.
    p.med.Clear();
    for (int i = 1; Group(3, "med", i); ++i) {
        TmedCollectionItem& m = p.med.Add();
        m.cProdANVISA = Text("cProdANVISA");
        m.xMotivoIsencao = Text("xMotivoIsencao");
        m.nLote = Text("nLote");
        m.qLote = Dec(fkDecimal3, "qLote");
        m.dFab = Date("dFab");
        m.dVal = Date("dVal");
        m.vPMC = Dec(fkDecimal2, "vPMC");
    }

    p.arma.Clear();
    for (int i = 1; Group(3, "arma", i); ++i) {
        TarmaCollectionItem& a = p.arma.Add();
        a.tpArma = Code(TextToTpArma, Text("tpArma"));
        a.nSerie = Text("nSerie");
        a.nCano = Text("nCano");
        a.descr = Text("descr");
    }

    if (Group(3, "comb"))
        ReadComb(p.comb);
}

// Needs veicProd to be the group cut last. Values read with Text keep their written form, such as
// the zero of a tpComb 02, while those read with Int lose it: a tpVeic of 06 is kept as 6.
void TNFeR::ReadVeicProd(TveicProd& v) {
    v.tpOp = Code(TextToTpOp, Text("tpOp"));
    v.chassi = Text("chassi");
    v.cCor = Text("cCor");
    v.xCor = Text("xCor");
    v.pot = Text("pot");
    v.cilin = Text("cilin");
    v.pesoL = Text("pesoL");
    v.pesoB = Text("pesoB");
    v.nSerie = Text("nSerie");
    v.tpComb = Text("tpComb");
    v.nMotor = Text("nMotor");
    v.CMT = Text("CMT");
    v.dist = Text("dist");
    v.anoMod = Int("anoMod");
    v.anoFab = Int("anoFab");
    v.tpPint = Text("tpPint");
    v.tpVeic = Int("tpVeic");
    v.espVeic = Int("espVeic");
    v.VIN = Text("VIN");
    v.condVeic = Code(TextToCondVeic, Text("condVeic"));
    v.cMod = Text("cMod");
    v.cCorDENATRAN = Text("cCorDENATRAN");
    v.lota = Int("lota");
    v.tpRest = Int("tpRest");
}

// Reads the fields standing directly in comb first, then its level-4 groups. A new direct field
// belongs above the CIDE cut, because from there on the reads search in a subgroup.
void TNFeR::ReadComb(TComb& c) {
    c.cProdANP = Int("cProdANP");
    c.pMixGN = Dec(fkDecimal4, "qMixGN");
    c.descANP = Text("descANP");
    c.pGLP = Dec(fkDecimal4, "pGLP");
    c.pGNn = Dec(fkDecimal4, "pGNn");
    c.pGNi = Dec(fkDecimal4, "pGNi");
    c.vPart = Dec(fkDecimal2, "vPart");
    c.CODIF = Digits("CODIF");
    c.qTemp = Dec(fkDecimal4, "qTemp");
    c.UFCons = Text("UFCons");
    // A starting value: the state given in comb holds for ICMSCons too, unless that group is
    // present; its own UFCons, read at the end, then replaces this one.
    c.ICMSCons.UFCons = c.UFCons;
    if (Group(4, "CIDE")) {
        c.CIDE.qBCProd = Dec(fkDecimal4, "qBCProd");
        c.CIDE.vAliqProd = Dec(fkDecimal4, "vAliqProd");
        c.CIDE.vCIDE = Dec(fkDecimal2, "vCIDE");
    }
    // Each of these groups is cut from comb again, so one that is absent does not keep the next
    // from being found.
    if (Group(4, "encerrante")) {
        c.encerrante.nBico = Int("nBico");
        c.encerrante.nBomba = Int("nBomba");
        c.encerrante.nTanque = Int("nTanque");
        c.encerrante.vEncIni = Dec(fkDecimal3, "vEncIni");
        c.encerrante.vEncFin = Dec(fkDecimal3, "vEncFin");
    }
    if (Group(4, "ICMSComb")) {
        c.ICMSComb.vBCICMS = Dec(fkDecimal2, "vBCICMS");
        c.ICMSComb.vICMS = Dec(fkDecimal2, "vICMS");
        c.ICMSComb.vBCICMSST = Dec(fkDecimal2, "vBCICMSST");
        c.ICMSComb.vICMSST = Dec(fkDecimal2, "vICMSST");
    }
    if (Group(4, "ICMSInter")) {
        c.ICMSInter.vBCICMSSTDest = Dec(fkDecimal2, "vBCICMSSTDest");
        c.ICMSInter.vICMSSTDest = Dec(fkDecimal2, "vICMSSTDest");
    }
    if (Group(4, "ICMSCons")) {
        c.ICMSCons.vBCICMSSTCons = Dec(fkDecimal2, "vBCICMSSTCons");
        c.ICMSCons.vICMSSTCons = Dec(fkDecimal2, "vICMSSTCons");
        c.ICMSCons.UFCons = Text("UFCons");
    }
}

// ---- taxes ---------------------------------------------------------------------------

void TNFeR::ReadImposto(TDetCollectionItem& det) {
    // Each tax is read right after its level-3 cut. Tags such as vBC and CST recur in several
    // taxes, and the cut is what ties them to the right one.
    TImposto& t = det.imposto;
    const bool found = Group(2, "imposto");
    // Set on both paths: the value becomes zero when the item has no imposto, and the tax groups
    // below are then not looked for.
    t.vTotTrib = found ? Dec(fkDecimal2, "vTotTrib") : Fixed4();
    if (!found)
        return;

    if (Group(3, "ICMS"))
        ReadIcms(t.ICMS);

    // Stands beside ICMS and not inside it, so it is cut from imposto once ReadIcms is done with
    // its level-4 groups.
    if (Group(3, "ICMSUFDest")) {
        TICMSUFDest& u = t.ICMSUFDest;
        u.vBCUFDest = Dec(fkDecimal2, "vBCUFDest");
        u.vBCFCPUFDest = Dec(fkDecimal2, "vBCFCPUFDest");
        u.pFCPUFDest = Dec(fkDecimal2, "pFCPUFDest");
        u.pICMSUFDest = Dec(fkDecimal2, "pICMSUFDest");
        u.pICMSInter = Dec(fkDecimal2, "pICMSInter");
        u.pICMSInterPart = Dec(fkDecimal2, "pICMSInterPart");
        u.vFCPUFDest = Dec(fkDecimal2, "vFCPUFDest");
        u.vICMSUFDest = Dec(fkDecimal2, "vICMSUFDest");
        u.vICMSUFRemet = Dec(fkDecimal2, "vICMSUFRemet");
    }

    if (Group(3, "IPI")) {
        // The fallback code below depends on NFe.ide.tpNF, so ide has to be read before the items.
        // The fields from clEnq to cEnq stand directly in IPI and are read before IPITrib or IPINT
        // is cut.
        TIPI& ipi = t.IPI;
        ipi.clEnq = Text("clEnq");
        ipi.CNPJProd = Text("CNPJProd");
        ipi.cSelo = Text("cSelo");
        ipi.qSelo = Int("qSelo");
        ipi.cEnq = Text("cEnq");
        // Without a situation group the code follows the note's direction,
        // crosswise: the untaxed exit code on entries, the entry one on exits.
        ipi.CST = NFe.ide.tpNF == TqvTpNF::tnEntrada ? TqvCstIpi::ipi53 : TqvCstIpi::ipi03;
        // Asked for at level 3 like IPI itself, so it is searched in imposto and takes the place
        // of the IPI cut. A CST found here replaces the fallback.
        if (Group(3, "IPITrib")) {
            ipi.CST = Code(TextToCstIpi, Text("CST"));
            // The tax rests either on a base and a percentage or on a quantity and a value per
            // unit; both pairs are read without deciding which applies.
            ipi.vBC = Dec(fkDecimal2, "vBC");
            ipi.qUnid = Dec(fkDecimal4, "qUnid");
            ipi.vUnid = Dec(fkDecimal4, "vUnid");
            ipi.pIPI = Dec(fkDecimal2, "pIPI");
            ipi.vIPI = Dec(fkDecimal2, "vIPI");
        }
        // Searched whether or not IPITrib was found; if both are there, this code wins because it
        // is read later.
        if (Group(3, "IPINT"))
            ipi.CST = Code(TextToCstIpi, Text("CST"));
    }

    if (Group(3, "II")) {
        t.II.vBC = Dec(fkDecimal2, "vBC");
        t.II.vDespAdu = Dec(fkDecimal2, "vDespAdu");
        t.II.vII = Dec(fkDecimal2, "vII");
        t.II.vIOF = Dec(fkDecimal2, "vIOF");
    }

    // The inner group that tells the kind of taxation is not asked for: its fields are found by
    // tag through the whole PIS text. COFINS is read the same way.
    if (Group(3, "PIS")) {
        t.PIS.CST = Code(TextToCstPis, Text("CST"));
        t.PIS.vBC = Dec(fkDecimal2, "vBC");
        t.PIS.pPIS = Dec(fkDecimal2, "pPIS");
        t.PIS.vPIS = Dec(fkDecimal2, "vPIS");
        t.PIS.qBCProd = Dec(fkDecimal4, "qBCProd");
        t.PIS.vAliqProd = Dec(fkDecimal4, "vAliqProd");
    }
    // The substitution amounts use the same tags as PIS, and there is no CST to read.
    if (Group(3, "PISST")) {
        t.PISST.vBC = Dec(fkDecimal2, "vBC");
        t.PISST.pPIS = Dec(fkDecimal2, "pPIS");
        t.PISST.qBCProd = Dec(fkDecimal4, "qBCProd");
        t.PISST.vAliqProd = Dec(fkDecimal4, "vAliqProd");
        t.PISST.vPIS = Dec(fkDecimal2, "vPIS");
    }
    if (Group(3, "COFINS")) {
        t.COFINS.CST = Code(TextToCstCofins, Text("CST"));
        t.COFINS.vBC = Dec(fkDecimal2, "vBC");
        t.COFINS.pCOFINS = Dec(fkDecimal2, "pCOFINS");
        t.COFINS.qBCProd = Dec(fkDecimal4, "qBCProd");
        t.COFINS.vAliqProd = Dec(fkDecimal4, "vAliqProd");
        t.COFINS.vCOFINS = Dec(fkDecimal2, "vCOFINS");
    }
    if (Group(3, "COFINSST")) {
        t.COFINSST.vBC = Dec(fkDecimal2, "vBC");
        t.COFINSST.pCOFINS = Dec(fkDecimal2, "pCOFINS");
        t.COFINSST.qBCProd = Dec(fkDecimal4, "qBCProd");
        t.COFINSST.vAliqProd = Dec(fkDecimal4, "vAliqProd");
        t.COFINSST.vCOFINS = Dec(fkDecimal2, "vCOFINS");
    }

    if (Group(3, "ISSQN")) {
        TISSQN& s = t.ISSQN;
        s.vBC = Dec(fkDecimal2, "vBC");
        s.vAliq = Dec(fkDecimal2, "vAliq");
        s.vISSQN = Dec(fkDecimal2, "vISSQN");
        s.cMunFG = Int("cMunFG");
        // Kept as text: a service code such as 01.07 would lose its form as a number.
        s.cListServ = Text("cListServ");
        s.cSitTrib = Code(TextToCSitTrib, Text("cSitTrib"));
        s.vDeducao = Dec(fkDecimal2, "vDeducao");
        s.vOutro = Dec(fkDecimal2, "vOutro");
        s.vDescIncond = Dec(fkDecimal2, "vDescIncond");
        s.vDescCond = Dec(fkDecimal2, "vDescCond");
        s.vISSRet = Dec(fkDecimal2, "vISSRet");
        s.indISS = Code(TextToIndISS, Text("indISS"));
        s.cServico = Text("cServico");
        s.cMun = Int("cMun");
        s.cPais = Int("cPais");
        s.nProcesso = Text("nProcesso");
        s.indIncentivo = Code(TextToIndIncentivo, Text("indIncentivo"));
    }
}

// Reads the whole ICMS text by tag, whatever the inner group is called, so one routine serves the
// different tax situations. The flat reads have to come before the Group calls at the end, which
// replace the ICMS text even when they find nothing.
void TNFeR::ReadIcms(TICMS& i) {
    const auto d2 = [this](const char* tag) { return Dec(fkDecimal2, tag); };
    const auto d4 = [this](const char* tag) { return Dec(fkDecimal4, tag); };
    i.orig = Code(TextToOrig, Text("orig"));
    // An item carries either a CST or a CSOSN. Both are looked up, and the missing one takes its
    // routine's fallback, so a filled value is no sign that the tag was there.
    i.CST = Code(TextToCstIcms, Text("CST"));
    i.CSOSN = Code(TextToCsosn, QString::number(Int("CSOSN")));
    i.modBC = Code(TextToModBC, Text("modBC"));
    i.pRedBC = d2("pRedBC");
    i.vBC = d2("vBC");
    i.pICMS = d2("pICMS");
    i.vICMSOp = d2("vICMSOp");
    i.pDif = d4("pDif");
    i.vICMSDif = d2("vICMSDif");
    i.vICMS = d2("vICMS");
    i.vBCFCP = d2("vBCFCP");
    i.pFCP = d4("pFCP");
    i.vFCP = d2("vFCP");
    i.modBCST = Code(TextToModBCST, Text("modBCST"));
    i.pMVAST = d2("pMVAST");
    i.pRedBCST = d2("pRedBCST");
    i.vBCST = d2("vBCST");
    i.pICMSST = d2("pICMSST");
    i.vICMSST = d2("vICMSST");
    i.vBCFCPST = d2("vBCFCPST");
    i.pFCPST = d4("pFCPST");
    i.vFCPST = d2("vFCPST");
    i.UFST = Text("UFST");
    i.pBCOp = d2("pBCOp");
    i.vBCSTRet = d2("vBCSTRet");
    i.vICMSSTRet = d2("vICMSSTRet");
    i.vICMSDeson = d2("vICMSDeson");
    i.vBCFCPSTRet = d2("vBCFCPSTRet");
    i.pFCPSTRet = d4("pFCPSTRet");
    i.vFCPSTRet = d2("vFCPSTRet");
    i.pST = d4("pST");
    i.motDesICMS = Code(TextToMotDesICMS, Text("motDesICMS"));
    i.pCredSN = d2("pCredSN");
    i.vCredICMSSN = d2("vCredICMSSN");
    i.vBCSTDest = d2("vBCSTDest");
    i.vICMSSTDest = d2("vICMSSTDest");
    i.pRedBCEfet = d4("pRedBCEfet");
    i.vBCEfet = d2("vBCEfet");
    i.pICMSEfet = d4("pICMSEfet");
    i.vICMSEfet = d2("vICMSEfet");
    i.vICMSSubstituto = d2("vICMSSubstituto");

    // Situations that share their XML code are told apart by their group.
    if (Group(4, "ICMSPart")) {
        // A written code 10 becomes cstPart10 and 90 becomes cstPart90; another code stays as it
        // was read.
        if (i.CST == TqvCstIcms::cst10)
            i.CST = TqvCstIcms::cstPart10;
        else if (i.CST == TqvCstIcms::cst90)
            i.CST = TqvCstIcms::cstPart90;
    } else if (Group(4, "ICMSST")) {
        // Reached when there is no ICMSPart: a CST of 60 inside an ICMSST group ends as cstRep60,
        // while 60 in an ordinary group stays cst60.
        if (i.CST == TqvCstIcms::cst41)
            i.CST = TqvCstIcms::cstRep41;
        else if (i.CST == TqvCstIcms::cst60)
            i.CST = TqvCstIcms::cstRep60;
    }
}

} // namespace qv::nfe
