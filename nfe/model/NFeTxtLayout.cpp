/*
 * Builds the TXT import layout of an NF-e version from constant tables. LayoutTxtText walks the
 * 4.00 table directly; for 1.10, 2.00 and 3.10 it follows a list of record names and looks each
 * one up in an index over both tables. The fields then come from the identification list of the
 * version, from a short list of exceptions, or from the table record with the newer tags filtered
 * out. Either way Line formats the record, so the line syntax stands in one place.
 */
#include "nfe/model/NFeTxtLayout.h"

#include <QHash>
#include <QList>

namespace qv::nfe {

namespace {

// One record of the layout: the writer's group whose opening takes it in,
// the record name and the field names (the XML tags) in order.
struct Record {
    const char* group;
    // Key of the lookup for the older layouts, letter case included. It need not be unique: "ZB"
    // stands twice in the 4.00 table, and the position there tells the two apart.
    const char* name;
    // Tags parted by spaces; an empty string gives a line with the name alone. Line ignores this
    // text for the header and for A and writes their values itself.
    const char* fields;
};

// The records of layout 4.00, in order. The header and the version line
// carry fixed values in place of fields. The header goes with the
// identification group, so that it opens the text like every other layout.
const Record k400[] = {
    {"B01", "NOTA FISCAL", "1"},
    {"B01", "A", "4.00 ^id^"},
    {"B01", "B",
     "cUF cNF NatOp mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis CDV tpAmb finNFe "
     "indFinal indPres procEmi verProc dhCont xJust"},
    {"BA", "BA02", "refNFe"},
    {"BA03", "BA03", "cUF AAMM CNPJ Mod serie nNF"},
    {"BA10", "BA10", "cUF AAMM IE Mod serie nNF refCTe"},
    {"BA13", "BA13", "CNPJ"},
    {"BA14", "BA14", "CPF"},
    {"BA20", "BA20", "mod nECF nCOO"},
    {"C01", "C", "XNome XFant IE IEST IM CNAE CRT"},
    {"C01", "C02", "CNPJ"},
    {"C01", "C02a", "CPF"},
    {"C05", "C05", "XLgr Nro xCpl xBairro CMun XMun UF CEP CPais XPais Fone"},
    {"D01", "D", "CNPJ XOrgao Matr XAgente Fone UF NDAR DEmi VDAR RepEmi DPag"},
    {"E01", "E", "XNome indIEDest IE ISUF IM EMAIL"},
    {"E01", "E02", "CNPJ"},
    {"E01", "E03", "CPF"},
    {"E01", "E03a", "idEstrangeiro"},
    {"E05", "E05", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone"},
    {"F01", "F", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone Email IE"},
    {"F01", "F02", "CNPJ"},
    {"F01", "F02a", "CPF"},
    {"F01", "F02b", "XNome"},
    {"G01", "G", "XLgr Nro XCpl XBairro CMun XMun UF CEP CPais XPais Fone Email IE"},
    {"G01", "G02", "CNPJ"},
    {"G01", "G02a", "CPF"},
    {"G01", "G02b", "XNome"},
    {"G01", "GA02", "CNPJ"},
    {"G01", "GA03", "CPF"},
    {"H01", "H", "NItem InfAdProd"},
    {"I01", "I",
     "CProd CEAN XProd NCM EXTIPI CFOP UCom QCom VUnCom VProd CEANTrib UTrib QTrib VUnTrib VFrete "
     "VSeg VDesc VOutro indTot xPed nItemPed nFCI indEscala CNPJFab cBenef"},
    {"I05A", "I05a", "NVE"},
    {"I05c", "I05c", "CEST"},
    {"I18", "I18",
     "NDI DDI XLocDesemb UFDesemb DDesemb tpViaTransp vAFRMM tpIntermedio CNPJ UFTerceiro "
     "CExportador"},
    {"I25", "I25", "NAdicao NSeqAdic CFabricante VDescDI nDraw"},
    {"I50", "I50", "nDraw"},
    {"I52", "I52", "nRE chNFe qExport"},
    {"I80", "I80", "nLote qLote dFab dVal cAgreg"},
    {"J01", "JA",
     "tpOp chassi cCor xCor pot Cilin pesoL pesoB NSerie TpComb NMotor CMT Dist AnoMod AnoFab "
     "TpPint TpVeic EspVeic VIN CondVeic CMod cCorDENATRAN lota tpRest"},
    {"K01", "K", "cProdANVISA xMotivoIsencao vPMC"},
    {"L01", "L", "TpArma NSerie NCano Descr"},
    {"LA", "LA", "cProdANP descANP pGLP pGNn pGNi vPart CODIF qTemp UFCons"},
    {"LA07", "LA07", "QBCProd VAliqProd VCIDE"},
    {"LA11", "LA11", "nBico nBomba nTanque vEncIni vEncFin"},
    {"LB", "LB", "nRECOPI"},
    {"M01", "M", "VTotTrib"},
    {"N01", "N", ""},
    {"N02", "N02", "Orig CST ModBC VBC PICMS VICMS pFCP vFCP"},
    {"N03", "N03",
     "Orig CST ModBC VBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST "
     "VICMSST vBCFCPST pFCPST vFCPST"},
    {"N04", "N04", "Orig CST ModBC PRedBC VBC PICMS VICMS vBCFCP pFCP vFCP VICMSDeson MotDesICMS"},
    {"N05", "N05",
     "Orig CST ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST vBCFCPST pFCPST vFCPST VICMSDeson "
     "MotDesICMS"},
    {"N06", "N06", "Orig CST vICMSDeson MotDesICMS"},
    {"N07", "N07", "Orig CST ModBC PRedBC VBC PICMS VICMSOp PDif VICMSDif VICMS vBCFCP pFCP vFCP"},
    {"N08", "N08",
     "Orig CST VBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet pRedBCEfet "
     "vBCEfet pICMSEfet vICMSEfet"},
    {"N09", "N09",
     "Orig CST ModBC PRedBC VBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST "
     "VICMSST vBCFCPST pFCPST vFCPST VICMSDeson MotDesICMS"},
    {"N10", "N10",
     "Orig CST ModBC VBC PRedBC PICMS VICMS vBCFCP pFCP vFCP ModBCST PMVAST PRedBCST VBCST PICMSST "
     "VICMSST vBCFCPST pFCPST vFCPST VICMSDeson MotDesICMS"},
    {"N10a", "N10a",
     "Orig CST ModBC VBC PRedBC PICMS VICMS ModBCST PMVAST PRedBCST VBCST PICMSST VICMSST pBCOp "
     "UFST"},
    {"N10b", "N10b",
     "Orig CST vBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet vBCSTDest "
     "vICMSSTDest pRedBCEfet vBCEfet pICMSEfet vICMSEfet"},
    {"N10c", "N10c", "Orig CSOSN pCredSN vCredICMSSN"},
    {"N10d", "N10d", "Orig CSOSN"},
    {"N10e", "N10e",
     "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST pCredSN "
     "vCredICMSSN"},
    {"N10f", "N10f",
     "Orig CSOSN modBCST pMVAST pRedBCST vBCST pICMSST vICMSST vBCFCPST pFCPST vFCPST"},
    {"N10g", "N10g",
     "Orig CSOSN vBCSTRet pST vICMSSubstituto vICMSSTRet vBCFCPSTRet pFCPSTRet vFCPSTRet "
     "pRedBCEfet vBCEfet pICMSEfet vICMSEfet"},
    {"N10h", "N10h",
     "Orig CSOSN modBC vBC pRedBC pICMS vICMS modBCST pMVAST pRedBCST vBCST pICMSST vICMSST "
     "vBCFCPST pFCPST vFCPST pCredSN vCredICMSSN"},
    {"NA", "NA",
     "vBCUFDest vBCFCPUFDest pFCPUFDest pICMSUFDest pICMSInter pICMSInterPart vFCPUFDest "
     "vICMSUFDest vICMSUFRemet"},
    {"O01", "O", "CNPJProd CSelo QSelo CEnq"},
    {"O07", "O07", "CST VIPI"},
    {"O07", "O10", "VBC PIPI VIPI"},
    {"O07", "O11", "QUnid VUnid VIPI"},
    {"O08", "O08", "CST"},
    {"P01", "P", "VBC VDespAdu VII VIOF"},
    {"Q01", "Q", ""},
    {"Q02", "Q02", "CST VBC PPIS VPIS"},
    {"Q03", "Q03", "CST QBCProd VAliqProd VPIS"},
    {"Q04", "Q04", "CST"},
    {"Q05", "Q05", "CST VPIS"},
    {"Q05", "Q07", "VBC PPIS VPIS"},
    {"Q05", "Q10", "QBCProd VAliqProd"},
    {"R01", "R", "VPIS"},
    {"R01", "R02", "VBC PPIS VPIS"},
    {"R01", "R04", "QBCProd VAliqProd VPIS"},
    {"S01", "S", ""},
    {"S02", "S02", "CST VBC PCOFINS VCOFINS"},
    {"S03", "S03", "CST QBCProd VAliqProd VCOFINS"},
    {"S04", "S04", "CST"},
    {"S05", "S05", "CST VCOFINS"},
    {"S05", "S07", "VBC PCOFINS"},
    {"S05", "S09", "QBCProd VAliqProd"},
    {"T01", "T", "VCOFINS"},
    {"T01", "T02", "VBC PCOFINS"},
    {"T01", "T04", "QBCProd VAliqProd"},
    {"U01", "U",
     "VBC VAliq VISSQN CMunFG CListServ VDeducao VOutro VDescIncond VDescCond VISSRet IndISS "
     "CServico CMun CPais NProcesso IndIncentivo"},
    {"U50", "UA", "PDevol"},
    {"U60", "UA3", "vIPIDevol"},
    {"W01", "W", ""},
    {"W02", "W02",
     "vBC vICMS vICMSDeson vFCP vBCST vST vFCPST vFCPSTRet vProd vFrete vSeg vDesc vII vIPI "
     "vIPIDevol vPIS vCOFINS vOutro vNF vTotTrib"},
    {"W04c", "W04c", "vFCPUFDest"},
    {"W04e", "W04e", "vICMSUFDest"},
    {"W04g", "W04g", "vICMSUFRemet"},
    {"W17", "W17",
     "VServ VBC VISS VPIS VCOFINS dCompet vDeducao vOutro vDescIncond vDescCond vISSRet cRegTrib"},
    {"W23", "W23", "VRetPIS VRetCOFINS VRetCSLL VBCIRRF VIRRF VBCRetPrev VRetPrev"},
    {"X01", "X", "ModFrete"},
    {"X03", "X03", "XNome IE XEnder XMun UF"},
    {"X03", "X04", "CNPJ"},
    {"X03", "X05", "CPF"},
    {"X11", "X11", "VServ VBCRet PICMSRet VICMSRet CFOP CMunFG"},
    {"X18", "X18", "Placa UF RNTC"},
    {"X22", "X22", "Placa UF RNTC"},
    {"X25a", "X25a", "Vagao"},
    {"X25b", "X25b", "Balsa"},
    {"X26", "X26", "QVol Esp Marca NVol PesoL PesoB"},
    {"X26", "X33", "NLacre"},
    {"Y01", "Y", ""},
    {"Y02", "Y02", "NFat VOrig VDesc VLiq"},
    {"Y07", "Y07", "NDup DVenc VDup"},
    {"YA01", "YA", ""},
    {"YA01a", "YA01", "indPag tPag vPag"},
    {"YA04", "YA04", "CNPJ tBand cAut"},
    {"YA09", "YA09", "vTroco"},
    {"Z01", "Z", "InfAdFisco InfCpl"},
    {"Z04", "Z04", "XCampo XTexto"},
    {"Z07", "Z07", "XCampo XTexto"},
    {"Z10", "Z10", "NProc IndProc"},
    {"ZA", "ZA", "UFSaidaPais XLocExporta XLocDespacho"},
    {"ZB", "ZB", "XNEmp XPed XCont"},
    {"ZC", "ZB", "Safra Ref QTotMes QTotAnt QTotGer VFor VTotDed VLiqFor"},
    {"ZC04", "ZC04", "Dia Qtde"},
    {"ZC10", "ZC10", "XDed VDed"},
    {"ZD01", "ZD01", "CNPJ xContato email fone"},
    {"ZD07", "ZD07", "idCSRT hashCSRT"},
};

// Records of the older layouts that 4.00 no longer has.
const Record kOlder[] = {
    {"BA", "B13", "refNFe"},
    {"BA03", "B14", "cUF AAMM CNPJ mod serie nNF"},
    {"BA10", "B20a", "cUF AAMM IE mod serie nNF"},
    {"BA10", "B20d", "CNPJ"},
    {"BA10", "B20e", "CPF"},
    {"BA", "B20i", "refCTe"},
    {"BA20", "B20j", "mod nECF nCOO"},
    {"J01", "J",
     "tpOp chassi cCor xCor pot CM3 pesoL pesoB NSerie TpComb NMotor CMKG Dist RENAVAM AnoMod "
     "AnoFab TpPint TpVeic EspVeic VIN CondVeic CMod"},
    {"LA", "L01", "cProdANP CODIF qTemp UFCons"},
    {"LA07", "L105", "QBCProd VAliqProd VCIDE"},
    {"L109", "L109", "VBCICMS VICMS VBCICMSST VICMSST"},
    {"L114", "L114", "VBCICMSSTDest VICMSSTDest"},
    {"L117", "L117", "VBCICMSSTCons VICMSSTCons UFCons"},
};

// The identification record carries the date tags of its version.
const char* IdeFields(const QString& version) {
    if (version == QLatin1String("1.10"))
        return "cUF cNF NatOp indPag mod serie nNF dEmi dSaiEnt tpNF cMunFG tpImp tpEmis CDV "
               "tpAmb finNFe procEmi verProc";
    if (version == QLatin1String("2.00"))
        return "cUF cNF NatOp indPag mod serie nNF dEmi dSaiEnt hSaiEnt tpNF cMunFG tpImp tpEmis "
               "CDV tpAmb finNFe procEmi verProc dhCont xJust";
    // Reached with 3.10 alone, since LayoutTxtText returns earlier for 4.00 and for versions
    // OlderNames does not know. A further older layout with other tags needs its own branch above,
    // or it silently gets this list. Unlike the B record of 4.00 it holds indPag, which 4.00
    // carries in YA01.
    return "cUF cNF NatOp indPag mod serie nNF dhEmi dhSaiEnt tpNF idDest cMunFG tpImp tpEmis CDV "
           "tpAmb finNFe indFinal indPres procEmi verProc dhCont xJust";
}

// Record names of the older layouts, in order.
const char* OlderNames(const QString& version) {
    // Each name has to be spelled as in the tables, letter case included, since a name found in
    // neither is passed over without an error. The sequence here, not that of the tables, sets the
    // order of the output lines.
    if (version == QLatin1String("1.10"))
        return "A B B13 B14 C C02 C02a C05 D E E02 E03 E05 F G H I I18 I25 J K L L01 L105 L109 "
               "L114 L117 M N N02 N03 N04 N05 N06 N07 N08 N09 N10 O O07 O10 O11 O08 P Q Q02 Q03 "
               "Q04 Q05 Q07 Q10 R R02 R04 S S02 S03 S04 S05 S07 S09 T T02 T04 U W W02 W17 W23 X "
               "X03 X04 X05 X11 X18 X22 X26 X33 Y Y02 Y07 Z Z04 Z10 ZA ZB";
    if (version == QLatin1String("2.00"))
        return "A B B13 B14 B20a B20d B20e B20i B20j C C02 C02a C05 D E E02 E03 E05 F F02 F02a G "
               "G02 G02a H I I18 I25 J K L L01 L105 L109 L114 L117 M N N02 N03 N04 N05 N06 N07 "
               "N08 N09 N10 N10a N10b N10c N10d N10e N10f N10g N10h O O07 O10 O11 O08 P Q Q02 Q03 "
               "Q04 Q05 Q07 Q10 R R02 R04 S S02 S03 S04 S05 S07 S09 T T02 T04 U W W02 W17 W23 X "
               "X03 X04 X05 X11 X18 X22 X26 X33 Y Y02 Y07 Z Z04 Z07 Z10 ZA ZB";
    // ZB stands twice because two 4.00 records bear that name: the first mention takes the one of
    // group ZB, the second the one of group ZC. Without the repeat the fields Safra to VLiqFor
    // would be lost. JA and LA take the place of J and L01, and this layout uses nothing from
    // kOlder.
    if (version == QLatin1String("3.10"))
        return "A B BA02 BA03 BA10 BA13 BA14 BA20 C C02 C02a C05 D E E02 E03 E03a E05 F F02 F02a "
               "G G02 G02a GA02 GA03 H I I05a I05c I18 I25 I50 I52 JA K L LA LA07 LB M N N02 N03 "
               "N04 N05 N06 N07 N08 N09 N10 N10a N10b N10c N10d N10e N10f N10g N10h NA O O07 O10 "
               "O11 O08 P Q Q02 Q03 Q04 Q05 Q07 Q10 R R02 R04 S S02 S03 S04 S05 S07 S09 T T02 T04 "
               "U UA W W02 W04c W04e W04g W17 W23 X X03 X04 X05 X11 X18 X22 X26 X33 Y Y02 Y07 YA "
               "Z Z04 Z07 Z10 ZA ZB ZB ZC04 ZC10";
    // Null tells the caller that the version has no older layout; 4.00 would end here too, so it
    // has to be handled before.
    return nullptr;
}

// Fields of the 4.00 records that the older layouts do not have: the
// poverty-fund (FCP) and effective-rate values, the returned IPI, the
// product's scale, maker and benefit codes, and the 4.00 fuel and medicine
// details.
bool OnlySince400(const QString& field) {
    // Built on the first call and shared by later ones. A new tag in a 4.00 record that the older
    // layouts reuse has to be entered here as well, or it shows up in their texts too.
    static const QStringList kFields = {
        QStringLiteral("vBCFCP"),
        QStringLiteral("pFCP"),
        QStringLiteral("vFCP"),
        QStringLiteral("vBCFCPST"),
        QStringLiteral("pFCPST"),
        QStringLiteral("vFCPST"),
        QStringLiteral("vBCFCPSTRet"),
        QStringLiteral("pFCPSTRet"),
        QStringLiteral("vFCPSTRet"),
        QStringLiteral("pST"),
        QStringLiteral("vICMSSubstituto"),
        QStringLiteral("pRedBCEfet"),
        QStringLiteral("vBCEfet"),
        QStringLiteral("pICMSEfet"),
        QStringLiteral("vICMSEfet"),
        QStringLiteral("vIPIDevol"),
        QStringLiteral("indEscala"),
        QStringLiteral("CNPJFab"),
        QStringLiteral("cBenef"),
        QStringLiteral("cAgreg"),
        QStringLiteral("cProdANVISA"),
        QStringLiteral("xMotivoIsencao"),
        QStringLiteral("descANP"),
        QStringLiteral("pGLP"),
        QStringLiteral("pGNn"),
        QStringLiteral("pGNi"),
        QStringLiteral("vPart"),
        QStringLiteral("vBCFCPUFDest"),
    };
    // Whole names are compared, not prefixes: pFCP is dropped while pFCPUFDest of the record NA
    // stays. Letter case is ignored, as the tables mix spellings such as VICMSDeson and
    // vICMSDeson.
    return kFields.contains(field, Qt::CaseInsensitive);
}

// Records whose older fields are not the 4.00 ones less the newer fields:
// the medicine lot, and each payment holding its own means and amount.
const char* OlderFields(const QString& name) {
    // Filtering the 4.00 fields of K would leave vPMC alone, since the lot fields stand in the
    // separate record I80 there.
    if (name == QLatin1String("K"))
        return "NLote QLote DFab DVal VPMC";
    // The 4.00 record YA has no fields, its payment data being in YA01, so the filter would have
    // nothing to work on.
    if (name == QLatin1String("YA"))
        return "tPag vPag";
    return nullptr;
}

// Formats one record as a line. The fields are passed apart from r so that the caller can replace
// them while group and name stay those of the table. For example, N02 in 3.10 loses pFCP and vFCP
// and ends as N02|ORIG¨|CST¨|MODBC¨|VBC¨|PICMS¨|VICMS¨.
QString Line(const Record& r, const QString& version, const char* fields) {
    const QString name = QString::fromLatin1(r.name);
    QString line = QLatin1Char('<') + QString::fromLatin1(r.group) + QStringLiteral(">   ") + name;
    if (name == QLatin1String("NOTA FISCAL")) {
        line += QStringLiteral("|1");
    } else if (name == QLatin1String("A")) {
        // The version comes from the argument and not from the table, so one A record serves every
        // layout: "2.00" gives A|2.00|^ID^ after the upper-casing below.
        line += QLatin1Char('|') + version + QStringLiteral("|^id^");
    } else {
        // Skipping empty parts matters for records without fields such as N: splitting an empty
        // text would otherwise give one empty name and print a stray bar and mark.
        const QStringList names =
            QString::fromLatin1(fields).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The filter makes no difference between 1.10, 2.00 and 3.10. Replacement lists pass
        // through it too, but hold none of the filtered tags.
        const bool older = version != QLatin1String("4.00");
        for (const QString& field : names) {
            if (!older || !OnlySince400(field))
                line += QLatin1Char('|') + field + QChar(0x00A8);
        }
    }
    // Upper-casing comes last so that it covers group, name and fields alike; the record I05a is
    // printed as I05A.
    return line.toUpper() + QStringLiteral("\n\r");
}

} // namespace

QString LayoutTxtText(const QString& version) {
    QString text;
    if (version == QLatin1String("4.00")) {
        for (const Record& r : k400)
            text += Line(r, version, r.fields);
        return text;
    }
    const char* names = OlderNames(version);
    // Without this exit an unknown version, or one written differently such as "4.0", would still
    // get the header line instead of an empty text.
    if (!names)
        return QString();

    // An older record is the 4.00 one of the same name (the k-th time a
    // name comes, its k-th record), unless 4.00 no longer has it.
    QHash<QString, QList<const Record*>> byName;
    // The index holds pointers into the constant tables, which outlive it. Appending keeps the
    // table order, so ZB has its ZB group record at 0 and its ZC group record at 1.
    for (const Record& r : k400)
        byName[QString::fromLatin1(r.name)].append(&r);
    // Prepending puts an older record ahead of a 4.00 one with the same name, so that the first
    // mention would pick it. At present the two tables share no name.
    for (const Record& r : kOlder)
        byName[QString::fromLatin1(r.name)].prepend(&r);
    QHash<QString, int> seen;
    // The header needs its own call because its name holds a space and could not stand in the
    // space-separated lists. This relies on it being the first element of k400.
    text += Line(k400[0], version, "");
    for (const QString& name : QString::fromLatin1(names).split(QLatin1Char(' '))) {
        const QList<const Record*>& records = byName.value(name);
        const int k = seen[name]++;
        if (records.isEmpty())
            continue;
        // Empty lists were skipped above, so the index cannot fall below 0. The cap makes a name
        // mentioned more often than it has records repeat the last one: a third ZB, with k = 2 and
        // two records, would take index 1 again.
        const Record& r = *records[qMin(k, int(records.size()) - 1)];
        // B takes the list of its version, K and YA their exceptions; for the others the result is
        // null and the table's own fields apply.
        const char* fields = name == QLatin1String("B") ? IdeFields(version) : OlderFields(name);
        text += Line(r, version, fields ? fields : r.fields);
    }
    return text;
}

} // namespace qv::nfe
