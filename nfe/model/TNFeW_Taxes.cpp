// The imposto group of an item: the goods or the service branch, IPI, II,
// the PIS and COFINS contributions (one writer for both, driven by their
// tables of tags and ids) and the interstate ICMS sharing.

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TNFeW.h"

namespace qv::nfe {

namespace {

// Readable names for the occurrence argument of Field, Amount and Rate: 0 for an optional field, 1
// for a mandatory one.
enum : int { opt = 0, req = 1 };

} // namespace

// Tags and ids of one contribution (PIS or COFINS) and of its ST group.
struct TNFeW::ContributionTax {
    // The tables kPis and kCofins fill these members by position. All are const char*, so a member
    // added or moved here without the same change in both tables would still compile and shift
    // tags and ids.
    const char* group;
    const char* groupId;
    const char* aliq;
    const char* aliqId;
    const char* qtde;
    const char* qtdeId;
    const char* nt;
    const char* ntId;
    const char* outr;
    const char* outrId;
    const char* cstId;
    const char* vBCId;
    const char* rateTag;
    const char* rateId;
    const char* qBCProdId;
    const char* vAliqProdId;
    const char* valueTag;
    const char* valueId;
    // This is the only entry with accented text, so it is read as UTF-8 where the tags and ids are
    // read as Latin-1.
    const char* conflict; // both the value pair and the quantity pair set
    // ST group
    const char* stGroup;
    const char* stGroupId;
    const char* stVBCId;
    const char* stRateId;
    const char* stQBCProdId;
    const char* stVAliqProdId;
    const char* stValueId;
};

// Gives the PIS and COFINS fields, and those of their ST groups, common names so that one writer
// can handle them. The callers fill it by position: the rate comes between the base and the value,
// and the quantity pair comes last.
struct TNFeW::ContributionValues {
    QString cst; // empty for the ST group
    Fixed4 vBC;
    Fixed4 rate;
    Fixed4 value;
    Fixed4 qBCProd;
    Fixed4 vAliqProd;
};

// Writes the taxes of one item in a fixed order. Most writers called here decide for themselves
// whether there is anything to write, so the calls need few conditions.
void TNFeW::WriteImposto(int item) {
    const TImposto& imposto = NFe.det[item].imposto;
    const TISSQN& iss = imposto.ISSQN;
    Gerador.WriteGroup(QStringLiteral("imposto"), QStringLiteral("M01"));
    Amount("M02", "vTotTrib", opt, imposto.vTotTrib);
    // Chooses between service and goods. A filled cSitTrib means a service in every layout, while
    // a service list code alone does so only above 3.00. An item with cListServ "14.01" and an
    // empty cSitTrib is thus a service in 3.10, but goods in 3.00.
    if (iss.cSitTrib != TqvCSitTrib::stVazio || (m_versao > 3.00 && !iss.cListServ.isEmpty())) {
        // A service item may carry IPI from 3.00 on, and it then comes before ISSQN. In older
        // layouts the service branch leaves IPI out.
        if (m_versao >= 3.00)
            WriteIPI(item);
        WriteISSQN(item);
    } else {
        WriteICMS(item);
        WriteIPI(item);
        WriteII(item);
    }
    // The contributions apply to goods and services alike, so they stand outside the branch.
    WritePIS(item);
    WritePISST(item);
    WriteCOFINS(item);
    WriteCOFINSST(item);
    // The interstate share decides alone: when pICMSInterPart is 0 the group is left out, even if
    // its other values are filled. WriteICMSUFDest has no such test of its own.
    if (imposto.ICMSUFDest.pICMSInterPart > 0)
        WriteICMSUFDest(item);
    Gerador.WriteGroup(QStringLiteral("/imposto"));
}

void TNFeW::WriteIPI(int item) {
    // The reference is not const because an empty cEnq is replaced in the document itself.
    TIPI& ipi = NFe.det[item].imposto.IPI;
    if (NFe.ide.mod != 55)
        return;
    // The first four situations (00, 49, 50, 99) are the taxed ones.
    const bool taxed = int(ipi.CST) < 4;
    // Situations that are not taxed are written only when the option asks for them. The taxed ones
    // do not depend on it.
    if (!Opcoes.GerarTagIPIparaNaoTributado() && !taxed)
        return;
    // Situation 00 with no cEnq and every amount at zero is taken as an IPI that nobody filled in,
    // and nothing is written. A single filled value, or another situation, is enough to get past
    // this test.
    if (ipi.cEnq.isEmpty() && ipi.CST == TqvCstIpi::ipi00 && ipi.vBC.IsZero() &&
        ipi.qUnid.IsZero() && ipi.vUnid.IsZero() && ipi.pIPI.IsZero() && ipi.vIPI.IsZero())
        return;
    // This must come after the test above, which relies on cEnq still being empty. The default
    // stays in the document, so on a second run that test no longer sees the item as unfilled.
    if (ipi.cEnq.isEmpty())
        ipi.cEnq = QStringLiteral("999");

    Gerador.WriteGroup(QStringLiteral("IPI"), QStringLiteral("O01"));
    if (m_versao < 4.00)
        Field(fkText, "O02", "clEnq", 1, 5, opt, ipi.clEnq);
    Field(fkText, "O03", "CNPJProd", 14, 14, opt, ipi.CNPJProd);
    Field(fkText, "O04", "cSelo", 1, 60, opt, ipi.cSelo);
    Field(fkInteger, "O05", "qSelo", 1, 12, opt, ipi.qSelo);
    Field(fkText, "O06", "cEnq", 3, 3, req, ipi.cEnq);
    if (taxed) {
        // A pair counts as given when the sum of its two members is above zero. With pIPI 5 and
        // vBC 100 the tax is by value; with qUnid 10 and vUnid 2 it is by quantity.
        const bool byValue = ipi.pIPI + ipi.vBC > 0;
        const bool byQuantity = ipi.vUnid + ipi.qUnid > 0;
        if (byValue && byQuantity)
            Alert("O07", "IPITrib",
                  QStringLiteral("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com "
                                 "as TAG <qUnid> e <vUnid>"));
        Gerador.WriteGroup(QStringLiteral("IPITrib"), QStringLiteral("O07"));
        Field(fkText, "O09", "CST", 2, 2, req, CstIpiToText(ipi.CST));
        // When both pairs are given, the alert has been raised and the quantity pair is the one
        // written. When neither is given, the value pair goes out with zeros.
        if (byQuantity) {
            Amount("O11", "qUnid", req, ipi.qUnid, 4, 1, 16);
            Amount("O12", "vUnid", req, ipi.vUnid, 4, 1, 15);
        } else {
            Amount("O10", "vBC", req, ipi.vBC);
            Rate("O13", "pIPI", req, ipi.pIPI);
        }
        Amount("O14", "vIPI", req, ipi.vIPI);
        Gerador.WriteGroup(QStringLiteral("/IPITrib"));
    } else {
        // A situation that is not taxed carries its code and no amounts.
        Gerador.WriteGroup(QStringLiteral("IPINT"), QStringLiteral("O08"));
        Field(fkText, "O09", "CST", 2, 2, req, CstIpiToText(ipi.CST));
        Gerador.WriteGroup(QStringLiteral("/IPINT"));
    }
    Gerador.WriteGroup(QStringLiteral("/IPI"));
}

void TNFeW::WriteII(int item) {
    const TDetCollectionItem& d = NFe.det[item];
    const TII& ii = d.imposto.II;
    // Besides any positive amount, a CFOP that starts with 3 brings in the group. An item with
    // CFOP "3102" and no import values therefore gets an II group with four zeros.
    if (!(ii.vBC > 0 || ii.vDespAdu > 0 || ii.vII > 0 || ii.vIOF > 0 ||
          d.prod.CFOP.startsWith(QLatin1Char('3'))))
        return;
    Gerador.WriteGroup(QStringLiteral("II"), QStringLiteral("P01"));
    Amount("P02", "vBC", req, ii.vBC);
    Amount("P03", "vDespAdu", req, ii.vDespAdu);
    Amount("P04", "vII", req, ii.vII);
    Amount("P04", "vIOF", req, ii.vIOF);
    Gerador.WriteGroup(QStringLiteral("/II"));
}

// PIS and COFINS: one subgroup by the family of the situation code: "01" and
// "02" by rate, "03" by quantity, "04" to "09" not taxed, "49" to "99" other
// operations (by quantity when a quantity is given, else by value).
void TNFeW::WriteContribution(const ContributionTax& t, const ContributionValues& v) {
    // A code that is empty or not a number becomes 0 and so falls into the first family, together
    // with "01" and "02".
    const int code = v.cst.toInt();
    const bool notTaxed = code >= 4 && code <= 9;
    // Model 55 always gets the group. Other models leave it out when all amounts are zero, unless
    // the code is 04 to 09, 49 or 99. For model 65, "01" with only zeros writes nothing, while
    // "07" with the same zeros is written.
    if (NFe.ide.mod != 55 && v.vBC.IsZero() && v.rate.IsZero() && v.value.IsZero() &&
        v.qBCProd.IsZero() && v.vAliqProd.IsZero() && !notTaxed && code != 49 && code != 99)
        return;

    // The two field sequences are kept as lambdas because the outr subgroup uses one or the other,
    // and must write the same fields as the subgroups by rate and by quantity.
    const auto byRate = [&]() {
        Amount(t.vBCId, "vBC", req, v.vBC);
        Rate(t.rateId, t.rateTag, req, v.rate);
        Amount(t.valueId, t.valueTag, req, v.value);
    };
    const auto byQuantity = [&]() {
        Amount(t.qBCProdId, "qBCProd", req, v.qBCProd, 4, 1, 16);
        Amount(t.vAliqProdId, "vAliqProd", req, v.vAliqProd, 4, 1, 15);
        Amount(t.valueId, t.valueTag, req, v.value);
    };
    // The tag and the id are picked by two separate cascades that must stay in step. The later
    // comparisons of subgroup with t.aliq and the others compare pointers, not text. That works
    // because subgroup is always copied from the same table.
    const char* subgroup = code <= 2 ? t.aliq : code == 3 ? t.qtde : notTaxed ? t.nt : t.outr;
    const char* subgroupId = code <= 2   ? t.aliqId
                             : code == 3 ? t.qtdeId
                             : notTaxed  ? t.ntId
                                         : t.outrId;
    // Only the outr family can hold either pair, so only there is a conflict reported. With code
    // "99", vBC 100 and qBCProd 10, the alert is raised and the quantity pair is written.
    const bool quantityGiven = v.vAliqProd + v.qBCProd > 0;
    if (subgroup == t.outr && quantityGiven && v.vBC + v.rate > 0)
        Alert(t.outrId, t.outr, QString::fromUtf8(t.conflict));

    Gerador.WriteGroup(QString::fromLatin1(t.group), QString::fromLatin1(t.groupId));
    Gerador.WriteGroup(QString::fromLatin1(subgroup), QString::fromLatin1(subgroupId));
    Field(fkText, t.cstId, "CST", 2, 2, req, v.cst);
    // The nt subgroup matches none of these branches and ends up with the CST alone.
    if (subgroup == t.aliq)
        byRate();
    else if (subgroup == t.qtde)
        byQuantity();
    else if (subgroup == t.outr)
        quantityGiven ? byQuantity() : byRate();
    Gerador.WriteGroup(QLatin1Char('/') + QString::fromLatin1(subgroup));
    Gerador.WriteGroup(QLatin1Char('/') + QString::fromLatin1(t.group));
}

// PIS-ST and COFINS-ST: a group by value and, after it, one by quantity.
void TNFeW::WriteContributionST(const ContributionTax& t, const ContributionValues& v) {
    if (!(v.vBC > 0 || v.rate > 0 || v.qBCProd > 0 || v.vAliqProd > 0 || v.value > 0))
        return;
    // Unlike WriteContribution, which picks one pair, this method writes a group for each pair
    // that is given. With both given, the alert is raised and the same value appears in both
    // groups.
    const bool byValue = v.rate + v.vBC > 0;
    const bool byQuantity = v.vAliqProd + v.qBCProd > 0;
    if (byValue && byQuantity)
        Alert(t.stGroupId, t.stGroup, QString::fromUtf8(t.conflict));
    const QString group = QString::fromLatin1(t.stGroup);
    const QString groupId = QString::fromLatin1(t.stGroupId);
    if (byValue) {
        Gerador.WriteGroup(group, groupId);
        Amount(t.stVBCId, "vBC", req, v.vBC);
        Rate(t.stRateId, t.rateTag, req, v.rate);
        Amount(t.stValueId, t.valueTag, req, v.value);
        Gerador.WriteGroup(QLatin1Char('/') + group);
    }
    if (byQuantity) {
        Gerador.WriteGroup(group, groupId);
        Amount(t.stQBCProdId, "qBCProd", req, v.qBCProd, 4, 1, 16);
        Amount(t.stVAliqProdId, "vAliqProd", req, v.vAliqProd, 4, 1, 15);
        Amount(t.stValueId, t.valueTag, req, v.value);
        Gerador.WriteGroup(QLatin1Char('/') + group);
    }
}

// The two contributions side by side: group, subgroups, field ids, the
// conflict alert, then the ST group and its ids.
const TNFeW::ContributionTax TNFeW::kPis = {
    "PIS",
    "Q01",
    "PISAliq",
    "Q02",
    "PISQtde",
    "Q03",
    "PISNT",
    "Q04",
    "PISOutr",
    "Q05",
    "Q06",
    "Q07",
    "pPIS",
    "Q08",
    "Q10",
    "Q11",
    "vPIS",
    "Q09",
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>",
    "PISST",
    "R01",
    "R02",
    "R03",
    "R04",
    "R05",
    "R06",
};
// The ids do not run in the same order as those of PIS. There the value is Q09 and the quantity
// pair Q10 and Q11, while here the quantity pair is S09 and S10 and the value S11. An id must not
// be derived from its neighbour in the other table.
const TNFeW::ContributionTax TNFeW::kCofins = {
    "COFINS",
    "S01",
    "COFINSAliq",
    "S02",
    "COFINSQtde",
    "S03",
    "COFINSNT",
    "S04",
    "COFINSOutr",
    "S05",
    "S06",
    "S07",
    "pCOFINS",
    "S08",
    "S09",
    "S10",
    "vCOFINS",
    "S11",
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
    "<vAliqProd>",
    "COFINSST",
    "T01",
    "T02",
    "T03",
    "T04",
    "T05",
    "T06",
};

// This method and the three after it only map their own field names to the common ones and choose
// the table. The rules are in WriteContribution and WriteContributionST.
void TNFeW::WritePIS(int item) {
    const TPIS& p = NFe.det[item].imposto.PIS;
    WriteContribution(kPis, {CstPisToText(p.CST), p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd});
}

// The ST group has no situation code, so the first member is an empty string. WriteContributionST
// never reads it.
void TNFeW::WritePISST(int item) {
    const TPISST& p = NFe.det[item].imposto.PISST;
    WriteContributionST(kPis, {QString(), p.vBC, p.pPIS, p.vPIS, p.qBCProd, p.vAliqProd});
}

void TNFeW::WriteCOFINS(int item) {
    const TCOFINS& c = NFe.det[item].imposto.COFINS;
    WriteContribution(
        kCofins, {CstCofinsToText(c.CST), c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd});
}

void TNFeW::WriteCOFINSST(int item) {
    const TCOFINSST& c = NFe.det[item].imposto.COFINSST;
    WriteContributionST(kCofins, {QString(), c.vBC, c.pCOFINS, c.vCOFINS, c.qBCProd, c.vAliqProd});
}

void TNFeW::WriteISSQN(int item) {
    const TISSQN& s = NFe.det[item].imposto.ISSQN;
    // Any one of these values is enough to write the group, after which its mandatory fields go
    // out even when they are zero.
    if (!(s.vBC > 0 || s.vAliq > 0 || s.vISSQN > 0 || s.cMunFG >= 1 || !s.cListServ.isEmpty()))
        return;
    const bool v310 = m_versao >= 3.10;
    Gerador.WriteGroup(QStringLiteral("ISSQN"), QStringLiteral("U01"));
    Amount("U02", "vBC", req, s.vBC);
    Rate("U03", "vAliq", req, s.vAliq);
    Amount("U04", "vISSQN", req, s.vISSQN);
    Field(fkInteger, "U05", "cMunFG", 7, 7, req, s.cMunFG);
    if (!CheckMunicipalityCode(s.cMunFG))
        Invalid("U05", "cMunFG");
    // From 3.10 on the code has five characters with a separator, as in "14.01". Before that it
    // has three or four and no separator.
    Field(fkText, "U06", "cListServ", v310 ? 5 : 3, v310 ? 5 : 4, req, s.cListServ);
    if (Opcoes.ValidarListaServicos() && !s.cListServ.isEmpty()) {
        // The separator is skipped by position: "14.01" gives "14" and "01", so 1401 is checked,
        // and "01.05" gives 105. Older layouts hold the number without it, and it is used
        // directly.
        const QString number = v310 ? s.cListServ.mid(0, 2) + s.cListServ.mid(3, 2) : s.cListServ;
        if (!CheckServiceListItem(number.toInt()))
            Invalid("U06", "cListServ");
    }
    // cSitTrib is written only from 2.00 up to, but not including, 3.00. In other layouts it still
    // matters, because WriteImposto uses it to recognise a service.
    if (m_versao >= 2.00 && m_versao < 3.00)
        Field(fkText, "U07", "cSitTrib", 1, 1, req, CSitTribToText(s.cSitTrib));
    if (v310) {
        Amount("U07", "vDeducao", opt, s.vDeducao);
        Amount("U08", "vOutro", opt, s.vOutro);
        Amount("U09", "vDescIncond", opt, s.vDescIncond);
        Amount("U10", "vDescCond", opt, s.vDescCond);
        Amount("U12", "vISSRet", opt, s.vISSRet);
        Field(fkText, "U13", "indISS", 1, 1, req, IndISSToText(s.indISS));
        Field(fkText, "U14", "cServico", 1, 20, opt, s.cServico);
        Field(fkInteger, "U15", "cMun", 1, 7, opt, s.cMun);
        Field(fkInteger, "U16", "cPais", 1, 4, opt, s.cPais);
        Field(fkText, "U17", "nProcesso", 1, 30, opt, s.nProcesso);
        Field(fkText, "U18", "indIncentivo", 1, 1, req, IndIncentivoToText(s.indIncentivo));
    }
    Gerador.WriteGroup(QStringLiteral("/ISSQN"));
}

// Has no condition of its own and relies on WriteImposto to call it only when there is a share to
// report.
void TNFeW::WriteICMSUFDest(int item) {
    const TICMSUFDest& u = NFe.det[item].imposto.ICMSUFDest;
    Gerador.WriteGroup(QStringLiteral("ICMSUFDest"), QStringLiteral("NA"));
    Amount("NA03", "vBCUFDest", req, u.vBCUFDest);
    // The separate base for the FCP exists only from 4.00 on; older layouts go straight to the
    // rates.
    if (m_versao >= 4.00)
        Amount("NA04", "vBCFCPUFDest", req, u.vBCFCPUFDest);
    Rate("NA05", "pFCPUFDest", req, u.pFCPUFDest);
    Rate("NA07", "pICMSUFDest", req, u.pICMSUFDest);
    // This rate goes through Amount with its format given explicitly, so a change to the format
    // used by Rate does not reach it.
    Amount("NA09", "pICMSInter", req, u.pICMSInter, 2, 1, 5);
    Rate("NA11", "pICMSInterPart", req, u.pICMSInterPart);
    Amount("NA13", "vFCPUFDest", req, u.vFCPUFDest);
    Amount("NA15", "vICMSUFDest", req, u.vICMSUFDest);
    Amount("NA17", "vICMSUFRemet", req, u.vICMSUFRemet);
    Gerador.WriteGroup(QStringLiteral("/ICMSUFDest"));
}

} // namespace qv::nfe
