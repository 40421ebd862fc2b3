// Items: det with prod and its subgroups, impostoDevol and infAdProd.

#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/DocumentValidator.h"
#include "nfe/model/TNFeW.h"
#include "nfe/model/TextRoutines.h"

namespace qv::nfe {

namespace {

// Writes one det group per call: WriteDet opens it, runs WriteProd and WriteImposto, adds the
// returned-goods tax and the item's additional text, and closes it. WriteProd emits the product
// fields and calls the writers for imports, exports, lots, vehicles, medicines, weapons and fuel
// at their place in the sequence, so the order of calls is the order of the output. These methods
// share the document in NFe, the layout version in m_versao and the output in Gerador. Checks run
// beside the writing: a bad value or an overlong list is reported through Invalid, Alert or
// LimitAlert, and writing goes on.
const QString kNoGtin = QStringLiteral("SEM GTIN");
const QString kHomologationItem =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

} // namespace

// The item argument is the position in the collection, while the nItem attribute comes from the
// data. The two are independent: position 0 with prod.nItem 1 gives det nItem="1".
void TNFeW::WriteDet(int item) {
    const TDetCollectionItem& d = NFe.det[item];
    Gerador.WriteGroup(QStringLiteral("det nItem=\"") + QString::number(d.prod.nItem) +
                           QLatin1Char('"'),
                       QStringLiteral("H01"));
    WriteProd(item);
    WriteImposto(item);
    // Only a positive returned percentage brings in the group; vIPIDevol alone does not.
    if (d.pDevol > 0)
        WriteImpostoDevol(item);
    // infAdProd is a direct child of det, so the level id is set to that of det after the nested
    // groups have been written.
    Gerador.IDNivel = QStringLiteral("H01");
    Field(fkText, "V01", "infAdProd", 1, 500, 0, d.infAdProd);
    Gerador.WriteGroup(QStringLiteral("/det"));
}

// Takes the product by non-const reference because the gtin lambda may replace a blank code in the
// document itself. Later readers of NFe then see the replacement.
void TNFeW::WriteProd(int item) {
    TProd& p = NFe.det[item].prod;
    const bool v4 = m_versao >= 4.00;
    // Both unit prices share this kind, so they change precision together: ten decimals from 2.00
    // on, four before.
    const TFieldKind unitPriceKind = m_versao >= 2.00 ? fkDecimal10 : fkDecimal4;
    // From 4.00 on a blank code becomes the fixed text before it is written. The check digit
    // routine runs only on real codes: an empty code at 4.00 turns into SEM GTIN and is not
    // checked, and an empty one in an older layout is skipped too. A failed check raises an alert
    // with the message returned by ValidateGtin.
    const auto gtin = [&](const char* id, const char* tag, QString& code) {
        if (v4 && Blank(code))
            code = kNoGtin;
        Field(fkText, id, tag, 0, 14, 1, code);
        if (code != kNoGtin && !code.isEmpty()) {
            const QString message = ValidateGtin(code);
            if (!message.isEmpty())
                Alert(id, tag, message);
        }
    };

    Gerador.WriteGroup(QStringLiteral("prod"), QStringLiteral("I01"));
    Field(fkText, "I02", "cProd", 1, 60, 1, p.cProd);
    gtin("I03", "cEAN", p.cEAN);
    // Looks at the item number in the data, not at the position in the list. Only the written text
    // is replaced; p.xProd keeps the real description.
    const bool homologationItem =
        p.nItem == 1 && NFe.ide.tpAmb == TqvTipoAmbiente::taHomologacao && NFe.ide.mod == 65;
    Field(fkText, "I04", "xProd", 1, 120, 1, homologationItem ? kHomologationItem : p.xProd);
    Field(fkText, "I05", "NCM", 2, 8, m_versao >= 2.00 ? 1 : 0, p.NCM);
    // The length range of the field also lets through 3 to 7 characters, so the exact count is
    // tested here: 8471 has four digits and is reported, while 84713012 passes.
    const int ncmDigits = int(OnlyDigits(p.NCM).size());
    if (ncmDigits != 2 && ncmDigits != 8)
        Invalid("I05", "NCM");
    for (int i = 0; i < p.NVE.Count(); ++i) {
        Field(fkText, "I05a", "NVE", 6, 6, 0, p.NVE[i].NVE);
        if (!CheckNve(p.NVE[i].NVE))
            Invalid("I05a", "NVE");
    }
    // Runs after the loop, so entries beyond the eighth are still written and the excess is only
    // reported.
    LimitAlert("I05a", "NVE", p.NVE.Count(), 8);
    const QString cest = OnlyDigits(p.CEST);
    // From 4.00 on, indEscala and CNPJFab depend on CEST and are left out when it has no digits,
    // even if they are filled in. cBenef stands on its own. Older layouts carry CEST alone, under
    // another id.
    if (v4) {
        if (!cest.isEmpty()) {
            Field(fkText, "I05c", "CEST", 7, 7, 1, cest);
            Field(fkText, "I05d", "indEscala", 1, 1, 0, IndEscalaToText(p.indEscala));
            Field(fkText, "I05e", "CNPJFab", 14, 14, 0, p.CNPJFab);
        }
        Field(fkText, "I05f", "cBenef", 8, 10, 0, p.cBenef);
    } else {
        Field(fkText, "I05w", "CEST", 7, 7, 0, cest);
    }
    Field(fkText, "I06", "EXTIPI", 2, 3, 0, p.EXTIPI);
    Field(fkDigits, "I08", "CFOP", 4, 4, 1, OnlyDigits(p.CFOP));
    Field(fkText, "I09", "uCom", 1, 6, 1, p.uCom);
    Amount("I10", "qCom", 1, p.qCom, 4, 0, 15);
    Field(unitPriceKind, "I10a", "vUnCom", 0, 21, 1, p.vUnCom);
    Amount("I11", "vProd", 1, p.vProd, 2, 0, 15);
    gtin("I12", "cEANTrib", p.cEANTrib);
    Field(fkText, "I13", "uTrib", 1, 6, 1, p.uTrib);
    Amount("I14", "qTrib", 1, p.qTrib, 4, 0, 15);
    Field(unitPriceKind, "I14a", "vUnTrib", 0, 21, 1, p.vUnTrib);
    Amount("I15", "vFrete", 0, p.vFrete, 2, 0, 15);
    Amount("I16", "vSeg", 0, p.vSeg, 2, 0, 15);
    Amount("I17", "vDesc", 0, p.vDesc, 2, 0, 15);
    Amount("I17a", "vOutro", 0, p.vOutro, 2, 0, 15);
    if (m_versao >= 2.00)
        Field(fkText, "I17b", "indTot", 1, 1, 1, IndTotToText(p.indTot));
    for (int di = 0; di < p.DI.Count(); ++di)
        WriteDI(item, di);
    LimitAlert("I18", "DI", p.DI.Count(), 100);
    WriteDetExport(item);
    Field(fkText, "I30", "xPed", 1, 15, 0, p.xPed);
    Field(fkText, "I31", "nItemPed", 1, 6, 0, OnlyDigits(p.nItemPed));
    Field(fkText, "I70", "nFCI", 36, 36, 0, p.nFCI);
    // Lot data has its own group from 4.00 on; in older layouts WriteMed writes the lot fields
    // inside med.
    if (v4)
        WriteRastro(item);
    // The chassis number marks an item as a vehicle. Without it the other vehicle data is ignored,
    // just as fuel data is ignored when cProdANP is not positive.
    if (!Blank(p.veicProd.chassi))
        WriteVeicProd(item);
    WriteMed(item);
    WriteArma(item);
    if (p.comb.cProdANP > 0)
        WriteComb(item);
    Field(fkText, "L109", "nRECOPI", 20, 20, 0, p.nRECOPI);
    // The field is optional, so a blank number is not an error and only a filled one is checked.
    if (!Blank(p.nRECOPI) && !CheckRecopi(p.nRECOPI))
        Invalid("L109", "nRECOPI");
    Gerador.WriteGroup(QStringLiteral("/prod"));
}

// Writes one import declaration with its additions nested inside. Both arguments are positions, in
// NFe.det and in the DI list of that item.
void TNFeW::WriteDI(int item, int di) {
    const TDICollectionItem& d = NFe.det[item].prod.DI[di];
    Gerador.WriteGroup(QStringLiteral("DI"), QStringLiteral("I18"));
    Field(fkText, "I19", "nDI", 1, 12, 1, d.nDI);
    Field(fkDate, "I20", "dDI", 10, 10, 1, d.dDI);
    Field(fkText, "I21", "xLocDesemb", 1, 60, 1, d.xLocDesemb);
    Field(fkText, "I22", "UFDesemb", 2, 2, 1, d.UFDesemb);
    if (!CheckUF(d.UFDesemb))
        Invalid("I22", "UFDesemb");
    Field(fkDate, "I23", "dDesemb", 10, 10, 1, d.dDesemb);
    // Transport, intermediary and third-party data exist only from 3.00 on.
    if (m_versao >= 3.00) {
        Field(fkText, "I23a", "tpViaTransp", 1, 2, 1, TpViaTranspToText(d.tpViaTransp));
        // vAFRMM is required for sea transport and optional for the other routes.
        Amount("I23b", "vAFRMM", d.tpViaTransp == TqvTpViaTransp::tvMaritima ? 1 : 0, d.vAFRMM, 2,
               0, 15);
        Field(fkText, "I23c", "tpIntermedio", 1, 1, 1, TpIntermedioToText(d.tpIntermedio));
        Field(fkText, "I23d", "CNPJ", 14, 14, 0, d.CNPJ);
        Field(fkText, "I23e", "UFTerceiro", 2, 2, 0, d.UFTerceiro);
        // The state of the third party is optional, so it is checked only when present, whereas
        // UFDesemb above is checked every time.
        if (!d.UFTerceiro.isEmpty() && !CheckUF(d.UFTerceiro))
            Invalid("I23e", "UFTerceiro");
    }
    Field(fkText, "I24", "cExportador", 1, 60, 1, d.cExportador);
    // Additions go before the closing DI tag because they are children of the declaration.
    for (int i = 0; i < d.adi.Count(); ++i) {
        const TAdiCollectionItem& a = d.adi[i];
        Gerador.WriteGroup(QStringLiteral("adi"), QStringLiteral("I25"));
        Field(fkInteger, "I26", "nAdicao", 1, 3, 1, a.nAdicao);
        Field(fkInteger, "I27", "nSeqAdic", 1, 3, 1, a.nSeqAdic);
        Field(fkText, "I28", "cFabricante", 1, 60, 1, a.cFabricante);
        Amount("I29", "vDescDI", 0, a.vDescDI, 2, 0, 15);
        Field(fkText, "I29a", "nDraw", 9, 11, 0, a.nDraw);
        if (!Blank(a.nDraw) && !CheckDrawback(a.nDraw))
            Invalid("I29a", "nDraw");
        Gerador.WriteGroup(QStringLiteral("/adi"));
    }
    LimitAlert("I25", "adi", d.adi.Count(), 100);
    Gerador.WriteGroup(QStringLiteral("/DI"));
}

// Writes one detExport group per entry and nothing for an empty list.
void TNFeW::WriteDetExport(int item) {
    const auto& list = NFe.det[item].prod.detExport;
    for (int i = 0; i < list.Count(); ++i) {
        const TdetExportCollectionItem& e = list[i];
        Gerador.WriteGroup(QStringLiteral("detExport"), QStringLiteral("I50"));
        Field(fkText, "I51", "nDraw", 9, 11, 0, e.nDraw);
        if (!Blank(e.nDraw) && !CheckDrawback(e.nDraw))
            Invalid("I51", "nDraw");
        // Either number opens the indirect export group. Inside it both are passed as required and
        // both are checked, so filling in just one of them does not exempt the other.
        if (!e.nRE.isEmpty() || !e.chNFe.isEmpty()) {
            Gerador.WriteGroup(QStringLiteral("exportInd"), QStringLiteral("I52"));
            Field(fkText, "I53", "nRE", 0, 12, 1, e.nRE);
            if (!CheckNre(e.nRE))
                Invalid("I53", "nRE");
            Field(fkDigits, "I54", "chNFe", 44, 44, 1, OnlyDigits(e.chNFe));
            if (!CheckAccessKey(e.chNFe))
                Invalid("I54", "chNFe");
            Amount("I55", "qExport", 1, e.qExport, 4, 0, 15);
            Gerador.WriteGroup(QStringLiteral("/exportInd"));
        }
        Gerador.WriteGroup(QStringLiteral("/detExport"));
    }
    LimitAlert("I50", "detExport", list.Count(), 500);
}

// Called only from 4.00 on. The quantity has three decimals, unlike the four used for product
// quantities.
void TNFeW::WriteRastro(int item) {
    const auto& list = NFe.det[item].prod.rastro;
    for (int i = 0; i < list.Count(); ++i) {
        const TRastroCollectionItem& r = list[i];
        Gerador.WriteGroup(QStringLiteral("rastro"), QStringLiteral("I80"));
        Field(fkText, "I81", "nLote", 1, 20, 1, r.nLote);
        Amount("I82", "qLote", 1, r.qLote, 3, 0, 11);
        Field(fkDate, "I83", "dFab", 10, 10, 1, r.dFab);
        Field(fkDate, "I84", "dVal", 10, 10, 1, r.dVal);
        Field(fkText, "I85", "cAgreg", 1, 20, 0, r.cAgreg);
        Gerador.WriteGroup(QStringLiteral("/rastro"));
    }
    LimitAlert("I80", "rastro", list.Count(), 500);
}

// The layout version changes two tags and adds three fields at the end; the rest is common to all
// versions.
void TNFeW::WriteVeicProd(int item) {
    const TveicProd& v = NFe.det[item].prod.veicProd;
    const bool v2 = m_versao >= 2.00;
    Gerador.WriteGroup(QStringLiteral("veicProd"), QStringLiteral("J01"));
    Field(fkText, "J02", "tpOp", 1, 1, 1, TpOpToText(v.tpOp));
    Field(fkText, "J03", "chassi", 17, 17, 1, v.chassi);
    Field(fkText, "J04", "cCor", 1, 4, 1, v.cCor);
    Field(fkText, "J05", "xCor", 1, 40, 1, v.xCor);
    Field(fkText, "J06", "pot", 1, 4, 1, v.pot);
    // The same member is written under either tag. The older CM3 needs exactly four characters,
    // while cilin accepts one to four, so a value such as 999 fits only the newer form.
    if (v2)
        Field(fkText, "J07", "cilin", 1, 4, 1, v.cilin);
    else
        Field(fkText, "J07", "CM3", 4, 4, 1, v.cilin);
    Field(fkText, "J08", "pesoL", 0, 9, 1, v.pesoL);
    Field(fkText, "J09", "pesoB", 0, 9, 1, v.pesoB);
    Field(fkText, "J10", "nSerie", 0, 9, 1, v.nSerie);
    Field(fkText, "J11", "tpComb", 2, 2, 1, v.tpComb);
    Field(fkText, "J12", "nMotor", 0, 21, 1, v.nMotor);
    // As with the engine capacity, one member serves both tags: CMKG has a fixed length of nine,
    // CMT allows one to nine.
    if (v2)
        Field(fkText, "J13", "CMT", 1, 9, 1, v.CMT);
    else
        Field(fkText, "J13", "CMKG", 9, 9, 1, v.CMT);
    Field(fkText, "J14", "dist", 0, 4, 1, v.dist);
    Field(fkInteger, "J16", "anoMod", 0, 4, 1, v.anoMod);
    Field(fkInteger, "J17", "anoFab", 0, 4, 1, v.anoFab);
    Field(fkText, "J18", "tpPint", 0, 1, 1, v.tpPint);
    Field(fkInteger, "J19", "tpVeic", 0, 2, 1, v.tpVeic);
    Field(fkInteger, "J20", "espVeic", 0, 1, 1, v.espVeic);
    Field(fkText, "J21", "VIN", 0, 1, 1, v.VIN);
    Field(fkText, "J22", "condVeic", 0, 1, 1, CondVeicToText(v.condVeic));
    Field(fkText, "J23", "cMod", 0, 6, 1, v.cMod);
    if (v2) {
        Field(fkText, "J24", "cCorDENATRAN", 0, 2, 1, v.cCorDENATRAN);
        Field(fkInteger, "J25", "lota", 1, 3, 1, v.lota);
        Field(fkInteger, "J26", "tpRest", 1, 1, 1, v.tpRest);
    }
    Gerador.WriteGroup(QStringLiteral("/veicProd"));
}

// The content of med depends on the version: from 4.00 on it holds the registration code and the
// reason for exemption, before that the lot data. The maximum price closes the group in both
// forms.
void TNFeW::WriteMed(int item) {
    const auto& list = NFe.det[item].prod.med;
    const bool v4 = m_versao >= 4.00;
    for (int i = 0; i < list.Count(); ++i) {
        const TmedCollectionItem& m = list[i];
        Gerador.WriteGroup(QStringLiteral("med"), QStringLiteral("K01"));
        if (v4) {
            Field(fkText, "K01a", "cProdANVISA", 6, 13, 1, m.cProdANVISA);
            // Six characters are allowed only for the word ISENTO. A code such as 123456 fits the
            // length range of the field and is caught here instead.
            if (m.cProdANVISA.size() == 6 && m.cProdANVISA != QLatin1String("ISENTO"))
                Alert("K01a", "cProdANVISA", QStringLiteral("Valor inválido."));
            Field(fkText, "K01b", "xMotivoIsencao", 1, 255, 0, m.xMotivoIsencao);
        } else {
            Field(fkText, "K02", "nLote", 1, 20, 1, m.nLote);
            Amount("K03", "qLote", 1, m.qLote, 3, 0, 11);
            Field(fkDate, "K04", "dFab", 10, 10, 1, m.dFab);
            Field(fkDate, "K05", "dVal", 10, 10, 1, m.dVal);
        }
        Amount("K06", "vPMC", 1, m.vPMC, 2, 0, 15);
        Gerador.WriteGroup(QStringLiteral("/med"));
    }
    // From 4.00 on a single med group per item is expected, since lots are no longer repeated
    // here; older layouts allow up to 500.
    LimitAlert("K01", "med", list.Count(), v4 ? 1 : 500);
}

// Writes one group per weapon, each with its own serial and barrel numbers, all four fields being
// required.
void TNFeW::WriteArma(int item) {
    const auto& list = NFe.det[item].prod.arma;
    for (int i = 0; i < list.Count(); ++i) {
        const TarmaCollectionItem& a = list[i];
        Gerador.WriteGroup(QStringLiteral("arma"), QStringLiteral("L01"));
        Field(fkText, "L02", "tpArma", 1, 1, 1, TpArmaToText(a.tpArma));
        Field(fkText, "L03", "nSerie", 1, 15, 1, a.nSerie);
        Field(fkText, "L04", "nCano", 1, 15, 1, a.nCano);
        Field(fkText, "L05", "descr", 1, 256, 1, a.descr);
        Gerador.WriteGroup(QStringLiteral("/arma"));
    }
    LimitAlert("L01", "arma", list.Count(), 500);
}

// Handles two layouts of the fuel group. The flag oldIcmsGroups chooses between the common form
// and the one below 2.00 that carries its own ICMS amounts.
void TNFeW::WriteComb(int item) {
    const TComb& c = NFe.det[item].prod.comb;
    // Gas shares: a whole 100 % is written with two decimals and may be left
    // out; any other share with four.
    const auto share = [&](const char* id, const char* tag, Fixed4 value) {
        if (value == Fixed4(100))
            Amount(id, tag, 0, value, 2, 1, 7);
        else
            Amount(id, tag, 1, value, 4, 1, 7);
    };
    // True only below 2.00 and only when at least one of the eight amounts is positive; a filled
    // ICMSCons.UFCons is not enough. The flag moves UFCons from the fuel group into ICMSCons and
    // suppresses the pump readings, so all its uses below must stay in step.
    const bool oldIcmsGroups =
        m_versao < 2.00 &&
        (c.ICMSComb.vBCICMS > 0 || c.ICMSComb.vICMS > 0 || c.ICMSComb.vBCICMSST > 0 ||
         c.ICMSComb.vICMSST > 0 || c.ICMSInter.vBCICMSSTDest > 0 || c.ICMSInter.vICMSSTDest > 0 ||
         c.ICMSCons.vBCICMSSTCons > 0 || c.ICMSCons.vICMSSTCons > 0);

    Gerador.WriteGroup(QStringLiteral("comb"), QStringLiteral("LA"));
    Field(fkInteger, "L102", "cProdANP", 9, 9, 1, c.cProdANP);
    if (m_versao >= 4.00) {
        Field(fkText, "LA03", "descANP", 2, 95, 1, c.descANP);
        // The shares and vPart are written for this one product code; for any other they are
        // ignored even when filled in.
        if (c.cProdANP == 210203001) {
            share("LA03a", "pGLP", c.pGLP);
            share("LA03b", "pGNn", c.pGNn);
            share("LA03c", "pGNi", c.pGNi);
            Amount("LA03d", "vPart", 1, c.vPart);
        }
    } else {
        Amount("L102a", "pMixGN", 0, c.pMixGN, 4, 0, 6);
    }
    // Passed as a required field, so the guard is what makes it optional. The temperature below
    // works the same way.
    if (!Blank(c.CODIF))
        Field(fkDigits, "L103", "CODIF", 0, 21, 1, c.CODIF);
    if (!c.qTemp.IsZero())
        Amount("L104", "qTemp", 1, c.qTemp, 4, 1, 16);
    if (!oldIcmsGroups) {
        Field(fkText, "L120", "UFCons", 2, 2, 1, c.UFCons);
        if (!CheckUF(c.UFCons))
            Invalid("L120", "UFCons");
    }
    // One positive amount is enough to write the group, and then all three fields are required,
    // zeros included.
    if (c.CIDE.qBCProd > 0 || c.CIDE.vAliqProd > 0 || c.CIDE.vCIDE > 0) {
        Gerador.WriteGroup(QStringLiteral("CIDE"), QStringLiteral("LA07"));
        Amount("L106", "qBCProd", 1, c.CIDE.qBCProd, 4, 1, 16);
        Amount("L107", "vAliqProd", 1, c.CIDE.vAliqProd, 4, 1, 15);
        Amount("L108", "vCIDE", 1, c.CIDE.vCIDE);
        Gerador.WriteGroup(QStringLiteral("/CIDE"));
    }
    // A positive nozzle number marks the readings as present. The pump number is the only optional
    // field among them.
    if (!oldIcmsGroups && c.encerrante.nBico > 0) {
        const Tencerrante& e = c.encerrante;
        Gerador.WriteGroup(QStringLiteral("encerrante"), QStringLiteral("LA11"));
        Field(fkInteger, "LA12", "nBico", 1, 3, 1, e.nBico);
        Field(fkInteger, "LA13", "nBomba", 1, 3, 0, e.nBomba);
        Field(fkInteger, "LA14", "nTanque", 1, 3, 1, e.nTanque);
        Amount("LA15", "vEncIni", 1, e.vEncIni, 3);
        Amount("LA16", "vEncFin", 1, e.vEncFin, 3);
        Gerador.WriteGroup(QStringLiteral("/encerrante"));
    }
    // ICMSComb is written whenever the flag is set, even if its own four amounts are zero and only
    // the interstate or consumer amounts set it. The other two groups have conditions of their
    // own.
    if (oldIcmsGroups) {
        Gerador.WriteGroup(QStringLiteral("ICMSComb"), QStringLiteral("L109"));
        Amount("L110", "vBCICMS", 1, c.ICMSComb.vBCICMS);
        Amount("L111", "vICMS", 1, c.ICMSComb.vICMS);
        Amount("L112", "vBCICMSST", 1, c.ICMSComb.vBCICMSST);
        Amount("L113", "vICMSST", 1, c.ICMSComb.vICMSST);
        Gerador.WriteGroup(QStringLiteral("/ICMSComb"));
        if (c.ICMSInter.vBCICMSSTDest > 0 || c.ICMSInter.vICMSSTDest > 0) {
            Gerador.WriteGroup(QStringLiteral("ICMSInter"), QStringLiteral("L114"));
            Amount("L115", "vBCICMSSTDest", 1, c.ICMSInter.vBCICMSSTDest);
            Amount("L116", "vICMSSTDest", 1, c.ICMSInter.vICMSSTDest);
            Gerador.WriteGroup(QStringLiteral("/ICMSInter"));
        }
        // Here a filled state is enough to open the group, though it does not count towards
        // oldIcmsGroups. Once the group is open, the state is required and checked.
        if (c.ICMSCons.vBCICMSSTCons > 0 || c.ICMSCons.vICMSSTCons > 0 ||
            !Blank(c.ICMSCons.UFCons)) {
            Gerador.WriteGroup(QStringLiteral("ICMSCons"), QStringLiteral("L117"));
            Amount("L118", "vBCICMSSTCons", 1, c.ICMSCons.vBCICMSSTCons);
            Amount("L119", "vICMSSTCons", 1, c.ICMSCons.vICMSSTCons);
            Field(fkText, "L120", "UFCons", 2, 2, 1, c.ICMSCons.UFCons);
            if (!CheckUF(c.ICMSCons.UFCons))
                Invalid("L120", "UFCons");
            Gerador.WriteGroup(QStringLiteral("/ICMSCons"));
        }
    }
    Gerador.WriteGroup(QStringLiteral("/comb"));
}

// WriteDet calls this only for a positive pDevol, so there is no guard here. The IPI group is
// nested inside and its amount is written as required, even when it is zero.
void TNFeW::WriteImpostoDevol(int item) {
    const TDetCollectionItem& d = NFe.det[item];
    Gerador.WriteGroup(QStringLiteral("impostoDevol"), QStringLiteral("U50"));
    Amount("U51", "pDevol", 1, d.pDevol, 2, 1, 5);
    Gerador.WriteGroup(QStringLiteral("IPI"), QStringLiteral("U60"));
    Amount("U61", "vIPIDevol", 1, d.vIPIDevol);
    Gerador.WriteGroup(QStringLiteral("/IPI"));
    Gerador.WriteGroup(QStringLiteral("/impostoDevol"));
}

} // namespace qv::nfe
