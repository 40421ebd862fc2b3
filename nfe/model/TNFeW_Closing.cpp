// The groups after the items: totals, transport, billing, payment,
// intermediary, additional information, export, purchase, sugar cane and the
// technical responsible.

#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TNFeW.h"
#include "nfe/model/TextRoutines.h"

namespace qv::nfe {

namespace {

// Occurrence values for the field helpers: req marks a field the layout demands, opt one that may
// be left out. The enum is unscoped so that both convert to the int parameter of Field and Amount
// without a cast.
enum : int { opt = 0, req = 1 };

// One amount of a totals group: tag, id, occurrence, the first layout
// version that has it, and the record field.
template <class Group> struct AmountRow {
    const char* tag;
    const char* id;
    int occurrence;
    // Inclusive lower bound compared with m_versao; 0 means the row applies to every layout.
    double since;
    // A pointer to member, so one static table can read the amount from whichever record is passed
    // in later.
    Fixed4 Group::*member;
};

constexpr AmountRow<TICMSTot> kICMSTot[] = {
    {"vBC", "W03", req, 0, &TICMSTot::vBC},
    {"vICMS", "W04", req, 0, &TICMSTot::vICMS},
    {"vICMSDeson", "W04a", req, 3.10, &TICMSTot::vICMSDeson},
    {"vFCPUFDest", "W04c", opt, 3.10, &TICMSTot::vFCPUFDest},
    {"vICMSUFDest", "W04e", opt, 3.10, &TICMSTot::vICMSUFDest},
    {"vICMSUFRemet", "W04g", opt, 3.10, &TICMSTot::vICMSUFRemet},
    {"vFCP", "W04h", req, 4.00, &TICMSTot::vFCP},
    {"vBCST", "W05", req, 0, &TICMSTot::vBCST},
    {"vST", "W06", req, 0, &TICMSTot::vST},
    {"vFCPST", "W06a", req, 4.00, &TICMSTot::vFCPST},
    {"vFCPSTRet", "W06b", req, 4.00, &TICMSTot::vFCPSTRet},
    {"vProd", "W07", req, 0, &TICMSTot::vProd},
    {"vFrete", "W08", req, 0, &TICMSTot::vFrete},
    {"vSeg", "W09", req, 0, &TICMSTot::vSeg},
    {"vDesc", "W10", req, 0, &TICMSTot::vDesc},
    {"vII", "W11", req, 0, &TICMSTot::vII},
    {"vIPI", "W12", req, 0, &TICMSTot::vIPI},
    {"vIPIDevol", "W12a", req, 4.00, &TICMSTot::vIPIDevol},
    {"vPIS", "W13", req, 0, &TICMSTot::vPIS},
    {"vCOFINS", "W14", req, 0, &TICMSTot::vCOFINS},
    {"vOutro", "W15", req, 0, &TICMSTot::vOutro},
    {"vNF", "W16", req, 0, &TICMSTot::vNF},
    {"vTotTrib", "W16a", opt, 0, &TICMSTot::vTotTrib},
};

// ISSQNtot: the amounts before the competence date, and those after it.
constexpr AmountRow<TISSQNtot> kISSQNtotBefore[] = {
    {"vServ", "W18", opt, 0, &TISSQNtot::vServ},     {"vBC", "W19", opt, 0, &TISSQNtot::vBC},
    {"vISS", "W20", opt, 0, &TISSQNtot::vISS},       {"vPIS", "W21", opt, 0, &TISSQNtot::vPIS},
    {"vCOFINS", "W22", opt, 0, &TISSQNtot::vCOFINS},
};
// These rows are kept apart because dCompet is a date, which a table of Fixed4 members can't hold,
// and it has to be written between the two halves. AnyAbove isn't run on this table, so a value
// found only here doesn't open ISSQNtot.
constexpr AmountRow<TISSQNtot> kISSQNtotAfter[] = {
    {"vDeducao", "W22b", opt, 3.10, &TISSQNtot::vDeducao},
    {"vOutro", "W22c", opt, 3.10, &TISSQNtot::vOutro},
    {"vDescIncond", "W22d", opt, 3.10, &TISSQNtot::vDescIncond},
    {"vDescCond", "W22e", opt, 3.10, &TISSQNtot::vDescCond},
    {"vISSRet", "W22f", opt, 3.10, &TISSQNtot::vISSRet},
};

// This table serves twice: it decides whether retTrib is written at all, and then supplies its
// fields. A row added here therefore also becomes a reason to open the group.
constexpr AmountRow<TretTrib> kRetTrib[] = {
    {"vRetPIS", "W24", opt, 0, &TretTrib::vRetPIS},
    {"vRetCOFINS", "W25", opt, 0, &TretTrib::vRetCOFINS},
    {"vRetCSLL", "W26", opt, 0, &TretTrib::vRetCSLL},
    {"vBCIRRF", "W27", opt, 0, &TretTrib::vBCIRRF},
    {"vIRRF", "W28", opt, 0, &TretTrib::vIRRF},
    {"vBCRetPrev", "W29", opt, 0, &TretTrib::vBCRetPrev},
    {"vRetPrev", "W30", opt, 0, &TretTrib::vRetPrev},
};

// Tells whether a group has anything to report, so that optional groups aren't opened empty. N is
// deduced from the array, so the tables can grow without a separate count. The since column is not
// looked at: an amount counts whatever the layout version.
template <class Group, std::size_t N>
bool AnyAbove(const Group& group, const AmountRow<Group> (&rows)[N]) {
    for (const AmountRow<Group>& r : rows) {
        // Strictly above zero: zero and negative amounts don't make the group appear.
        if (group.*(r.member) > 0)
            return true;
    }
    return false;
}

const QString kIsento = QStringLiteral("ISENTO");

} // namespace

// ---- totals ------------------------------------------------------------------------

void TNFeW::WriteTotal() {
    const TTotal& total = NFe.total;
    // A generic lambda, since each table is tied to its own record type. Rows newer than the
    // document's version are skipped without an alert; with m_versao at 3.10, vFCP (since 4.00) is
    // left out while vICMSDeson (since 3.10) is passed on.
    const auto rows = [&](const auto& group, const auto& table) {
        for (const auto& r : table) {
            if (m_versao >= r.since)
                Amount(r.id, r.tag, r.occurrence, group.*(r.member));
        }
    };

    Gerador.WriteGroup(QStringLiteral("total"), QStringLiteral("W01"));
    Gerador.WriteGroup(QStringLiteral("ICMSTot"), QStringLiteral("W02"));
    rows(total.ICMSTot, kICMSTot);
    // A name that begins with a slash closes the group. Each opening call needs its matching close
    // on the same path, or the elements that follow end up nested in the wrong parent.
    Gerador.WriteGroup(QStringLiteral("/ICMSTot"));

    const TISSQNtot& iss = total.ISSQNtot;
    // The group depends on the five leading amounts alone. One of them above zero is enough, and
    // then dCompet becomes a required field from 3.10 on.
    if (AnyAbove(iss, kISSQNtotBefore)) {
        Gerador.WriteGroup(QStringLiteral("ISSQNtot"), QStringLiteral("W17"));
        rows(iss, kISSQNtotBefore);
        if (m_versao >= 3.10)
            Field(fkDate, "W22a", "dCompet", 10, 10, req, iss.dCompet);
        rows(iss, kISSQNtotAfter);
        // rtNenhum stands for no regime given, so the field is skipped before the value is
        // converted to text.
        if (m_versao >= 3.10 && iss.cRegTrib != TqvCRegTrib::rtNenhum)
            Field(fkText, "W22g", "cRegTrib", 1, 1, opt, CRegTribToText(iss.cRegTrib));
        Gerador.WriteGroup(QStringLiteral("/ISSQNtot"));
    }

    if (AnyAbove(total.retTrib, kRetTrib)) {
        Gerador.WriteGroup(QStringLiteral("retTrib"), QStringLiteral("W23"));
        rows(total.retTrib, kRetTrib);
        Gerador.WriteGroup(QStringLiteral("/retTrib"));
    }
    Gerador.WriteGroup(QStringLiteral("/total"));
}

// ---- transport ---------------------------------------------------------------------------

void TNFeW::WriteVeiculo(const TVeiculo& vehicle, const char* group, const char* const ids[4]) {
    // Shared by the towing vehicle and the trailers, which have the same fields under different
    // ids. The ids array is read by position: group, placa, UF, RNTC. The group is written without
    // a presence test, so the caller decides whether there is a vehicle to write.
    const QString name = QString::fromLatin1(group);
    Gerador.WriteGroup(name, QString::fromLatin1(ids[0]));
    Field(fkText, ids[1], "placa", 6, 7, req, vehicle.placa);
    Field(fkText, ids[2], "UF", 2, 2, req, vehicle.UF);
    // This runs after the field is written: a UF that fails the check still goes into the XML, and
    // the alert makes WriteXml report failure.
    if (!CheckUF(vehicle.UF))
        Invalid(ids[2], "UF");
    Field(fkText, ids[3], "RNTC", 1, 20, opt, vehicle.RNTC);
    Gerador.WriteGroup(QLatin1Char('/') + name);
}

// The carrier, the retained tax and the vehicle are each guarded by a presence test, while transp
// and modFrete are written in every case. The sequence of blocks is the sequence of elements in
// the layout.
void TNFeW::WriteTransp() {
    const TTransp& t = NFe.transp;
    Gerador.WriteGroup(QStringLiteral("transp"), QStringLiteral("X01"));
    Field(fkText, "X02", "modFrete", 1, 1, req, ModFreteToText(t.modFrete));

    const TTransporta& tr = t.transporta;
    // One filled field is enough to open the group; text made only of spaces counts as empty.
    if (!Blank(tr.CNPJ_CPF) || !Blank(tr.xNome) || !Blank(tr.IE) || !Blank(tr.xEnder) ||
        !Blank(tr.xMun) || !Blank(tr.UF)) {
        Gerador.WriteGroup(QStringLiteral("transporta"), QStringLiteral("X03"));
        // Skipped when blank, so a carrier known only by name or address can still be written.
        if (!Blank(tr.CNPJ_CPF))
            Gerador.WriteCnpjCpf(QStringLiteral("X04"), QStringLiteral("X05"), tr.CNPJ_CPF, true,
                                 true);
        Field(fkText, "X06", "xNome", 1, 60, opt, tr.xNome);
        // The exemption word is recognised first and passed on as it is, because it has no digits
        // for OnlyDigits to keep. Surrounding spaces are tolerated, but the comparison is
        // case-sensitive.
        const bool isento = tr.IE.trimmed() == kIsento;
        Field(fkText, "X07", "IE", 2, 14, opt, isento ? kIsento : OnlyDigits(tr.IE));
        if (Opcoes.ValidarInscricoes() && !tr.IE.isEmpty() && !isento && !CheckIE(tr.IE, tr.UF))
            Invalid("X07", "IE");
        Field(fkText, "X08", "xEnder", 1, 60, opt, tr.xEnder);
        Field(fkText, "X09", "xMun", 1, 60, opt, tr.xMun);
        // The check sits inside the presence test because UF is optional here: a blank one must
        // not raise an alert, unlike the required UF in WriteVeiculo.
        if (!Blank(tr.UF)) {
            Field(fkText, "X10", "UF", 1, 2, opt, tr.UF);
            if (!CheckUF(tr.UF))
                Invalid("X10", "UF");
        }
        Gerador.WriteGroup(QStringLiteral("/transporta"));
    }

    const TretTransp& r = t.retTransp;
    // Any one value opens the group, and from then on all six fields are required. With only vServ
    // filled, for example, CFOP and cMunFG are still handed over as required fields.
    if (r.vServ > 0 || r.vBCRet > 0 || r.pICMSRet > 0 || r.vICMSRet > 0 || !Blank(r.CFOP) ||
        r.cMunFG > 0) {
        Gerador.WriteGroup(QStringLiteral("retTransp"), QStringLiteral("X11"));
        Amount("X12", "vServ", req, r.vServ);
        Amount("X13", "vBCRet", req, r.vBCRet);
        // A percentage sent through Amount with its own limits: two decimals and at most five
        // characters, in place of the default maximum of 15.
        Amount("X14", "pICMSRet", req, r.pICMSRet, 2, 1, 5);
        Amount("X15", "vICMSRet", req, r.vICMSRet);
        Field(fkDigits, "X16", "CFOP", 4, 4, req, OnlyDigits(r.CFOP));
        Field(fkText, "X17", "cMunFG", 7, 7, req, QString::number(r.cMunFG));
        if (!CheckMunicipalityCode(r.cMunFG))
            Invalid("X17", "cMunFG");
        Gerador.WriteGroup(QStringLiteral("/retTransp"));
    }

    const TveicTransp& v = t.veicTransp;
    if (!Blank(v.placa) || !Blank(v.UF) || !Blank(v.RNTC)) {
        static const char* const kIds[4] = {"X18", "X19", "X20", "X21"};
        WriteVeiculo(v, "veicTransp", kIds);
    }
    // The limit only records an alert; the loop below is not cut short. With six trailers the
    // alert is raised and all six are written.
    LimitAlert("X22", "reboque", t.reboque.Count(), 5);
    for (int i = 0; i < t.reboque.Count(); ++i) {
        static const char* const kIds[4] = {"X22", "X23", "X24", "X25"};
        WriteVeiculo(t.reboque[i], "reboque", kIds);
    }
    Field(fkText, "X25a", "vagao", 1, 20, opt, t.vagao);
    Field(fkText, "X25b", "balsa", 1, 20, opt, t.balsa);

    // Every entry of the list becomes a vol group, even one with no fields filled, and no limit is
    // checked here.
    for (int i = 0; i < t.vol.Count(); ++i) {
        const TVolCollectionItem& vol = t.vol[i];
        Gerador.WriteGroup(QStringLiteral("vol"), QStringLiteral("X26"));
        Field(fkInteger, "X27", "qVol", 1, 15, req, vol.qVol);
        Field(fkText, "X28", "esp", 1, 60, opt, vol.esp);
        Field(fkText, "X29", "marca", 1, 60, opt, vol.marca);
        Field(fkText, "X30", "nVol", 1, 60, opt, vol.nVol);
        // Weights carry three decimals, so the default of two for money is overridden.
        Amount("X31", "pesoL", opt, vol.pesoL, 3);
        Amount("X32", "pesoB", opt, vol.pesoB, 3);
        // Each seal gets a lacres group of its own, nested inside its volume, rather than one
        // group listing all the seals.
        for (int k = 0; k < vol.lacres.Count(); ++k) {
            Gerador.WriteGroup(QStringLiteral("lacres"), QStringLiteral("X33"));
            Field(fkText, "X34", "nLacre", 1, 60, req, vol.lacres[k].nLacre);
            Gerador.WriteGroup(QStringLiteral("/lacres"));
        }
        Gerador.WriteGroup(QStringLiteral("/vol"));
    }
    Gerador.WriteGroup(QStringLiteral("/transp"));
}

// ---- billing and payment ---------------------------------------------------------------

void TNFeW::WriteCobr() {
    const TCobr& c = NFe.cobr;
    const bool v4 = m_versao >= 4.00;
    Gerador.WriteGroup(QStringLiteral("cobr"), QStringLiteral("Y01"));
    const TFat& fat = c.fat;
    if (!Blank(fat.nFat) || fat.vOrig > 0 || fat.vDesc > 0 || fat.vLiq > 0) {
        // The conditional applies to the whole && expression: the fields are required only when
        // the option is on and the layout is 4.00 or later. A 3.10 invoice gets opt even with the
        // option on.
        const int occurrence = Opcoes.CamposFatObrigatorios && v4 ? req : opt;
        Gerador.WriteGroup(QStringLiteral("fat"), QStringLiteral("Y02"));
        Field(fkText, "Y03", "nFat", 1, 60, occurrence, fat.nFat);
        Amount("Y04", "vOrig", occurrence, fat.vOrig);
        Amount("Y05", "vDesc", occurrence, fat.vDesc);
        Amount("Y06", "vLiq", occurrence, fat.vLiq);
        Gerador.WriteGroup(QStringLiteral("/fat"));
    }
    for (int i = 0; i < c.dup.Count(); ++i) {
        const TDupCollectionItem& dup = c.dup[i];
        Gerador.WriteGroup(QStringLiteral("dup"), QStringLiteral("Y07"));
        // Number and due date become required with 4.00; the amount below is required in every
        // layout.
        Field(fkText, "Y08", "nDup", 1, 60, v4 ? req : opt, dup.nDup);
        Field(fkDate, "Y09", "dVenc", 10, 10, v4 ? req : opt, dup.dVenc);
        Amount("Y10", "vDup", req, dup.vDup);
        Gerador.WriteGroup(QStringLiteral("/dup"));
    }
    LimitAlert("Y07", "dup", c.dup.Count(), 120);
    Gerador.WriteGroup(QStringLiteral("/cobr"));
}

// Two shapes come out of the same loop. With two payments, layout 4.00 gives one pag holding two
// detPag, while 3.10 gives two sibling pag groups. The name in group is used for both the opening
// and the closing tag, so they can't drift apart.
void TNFeW::WritePag() {
    const TpagCollection& pag = NFe.pag;
    const bool v4 = m_versao >= 4.00;
    // From 4.00 one pag holds a detPag per payment; before, each payment is a pag.
    const QString group = v4 ? QStringLiteral("detPag") : QStringLiteral("pag");
    const QString groupId = v4 ? QStringLiteral("YA01a") : QStringLiteral("YA01");
    // The outer pag is opened before the loop, so in 4.00 it is written even when there are no
    // payments.
    if (v4)
        Gerador.WriteGroup(QStringLiteral("pag"), QStringLiteral("YA01"));
    for (int i = 0; i < pag.Count(); ++i) {
        const TpagCollectionItem& p = pag[i];
        Gerador.WriteGroup(group, groupId);
        if (v4)
            Field(fkText, "YA01b", "indPag", 1, 1, opt, IndPagToText(p.indPag));
        Field(fkText, "YA02", "tPag", 2, 2, req, TPagToText(p.tPag));
        Field(fkText, "YA02a", "xPag", 2, 60, opt, p.xPag);
        Amount("YA03", "vPag", req, p.vPag);
        const bool cardPayment =
            p.tPag == TqvTPag::fpCartaoCredito || p.tPag == TqvTPag::fpCartaoDebito;
        // Card details apply to credit and debit cards only, and need either a CNPJ or a stated
        // integration type. Other payment kinds ignore these fields even when they are filled.
        if (cardPayment && (!p.CNPJ.isEmpty() || p.tpIntegra != TqvTpIntegra::tiNaoInformado)) {
            Gerador.WriteGroup(QStringLiteral("card"), QStringLiteral("YA04"));
            Field(fkText, "YA04a", "tpIntegra", 1, 1, req, TpIntegraToText(p.tpIntegra));
            // CNPJ, tBand and cAut go together: with an integration type but no CNPJ, card holds
            // tpIntegra alone, and a filled cAut is not written.
            if (!p.CNPJ.isEmpty()) {
                Field(fkText, "YA05", "CNPJ", 14, 14, opt, p.CNPJ);
                Field(fkText, "YA06", "tBand", 2, 2, opt, TBandToText(p.tBand));
                Field(fkText, "YA07", "cAut", 1, 20, opt, p.cAut);
            }
            Gerador.WriteGroup(QStringLiteral("/card"));
        }
        Gerador.WriteGroup(QLatin1Char('/') + group);
    }
    LimitAlert("YA01", "pag", pag.Count(), 100);
    // The change belongs to the payment set as a whole, so it follows the last detPag and precedes
    // the closing of the outer pag. Layouts before 4.00 have no outer group, and vTroco is not
    // written for them.
    if (v4) {
        Amount("YA09", "vTroco", opt, pag.vTroco);
        Gerador.WriteGroup(QStringLiteral("/pag"));
    }
}

// Has no presence test of its own: calling it always writes the group, with both fields required.
void TNFeW::WriteInfIntermed() {
    const TinfIntermed& i = NFe.infIntermed;
    Gerador.WriteGroup(QStringLiteral("infIntermed"), QStringLiteral("YB01"));
    Field(fkText, "YB02", "CNPJ", 14, 14, req, i.CNPJ);
    Field(fkText, "YB03", "idCadIntTran", 2, 60, req, i.idCadIntTran);
    Gerador.WriteGroup(QStringLiteral("/infIntermed"));
}

// ---- additional information ----------------------------------------------------------------

template <class Item>
void TNFeW::WriteObservations(const TCollection<Item>& list, const char* group, const char* groupId,
                              const char* attributeId, const char* textId, bool trimAttribute) {
    // The bare name is kept because the start tag carries an attribute and the end tag must not.
    // The template is defined in this source file, so it can be instantiated only from here unless
    // an explicit instantiation is added.
    const QString name = QString::fromLatin1(group);
    LimitAlert(groupId, group, list.Count(), 10);
    for (int i = 0; i < list.Count(); ++i) {
        const TObservacao& o = list[i];
        // Whether outer spaces in the attribute survive is the caller's choice: obsCont keeps
        // them, obsFisco drops them.
        const QString field = trimAttribute ? o.xCampo.trimmed() : o.xCampo;
        // The attribute value is escaped: a quote or an ampersand in it must
        // not break the start tag.
        Gerador.WriteGroup(name + QStringLiteral(" xCampo=\"") + XmlEscape(field) +
                               QLatin1Char('"'),
                           QString::fromLatin1(groupId));
        // An attribute doesn't pass through Field, so its length is checked by hand. The count is
        // taken before escaping: A&B counts as 3 characters although it is written as A&amp;B. An
        // empty or overlong value gives an alert, but the group is still completed.
        const int length = int(o.xCampo.trimmed().size());
        if (length > 20)
            Alert(attributeId, "xCampo", QStringLiteral("Tamanho maior que o máximo permitido"));
        else if (length == 0)
            Alert(attributeId, "xCampo", QStringLiteral("Nenhum valor informado"));
        Field(fkText, textId, "xTexto", 1, 60, req, o.xTexto);
        Gerador.WriteGroup(QLatin1Char('/') + name);
    }
}

void TNFeW::WriteInfAdic() {
    const TInfAdic& a = NFe.infAdic;
    Gerador.WriteGroup(QStringLiteral("infAdic"), QStringLiteral("Z01"));
    Field(fkText, "Z02", "infAdFisco", 1, 2000, opt, a.infAdFisco);
    Field(fkText, "Z03", "infCpl", 1, 5000, opt, a.infCpl);
    WriteObservations(a.obsCont, "obsCont", "Z04", "ZO5", "Z06", false);
    WriteObservations(a.obsFisco, "obsFisco", "Z07", "ZO8", "Z09", true);
    for (int i = 0; i < a.procRef.Count(); ++i) {
        Gerador.WriteGroup(QStringLiteral("procRef"), QStringLiteral("Z10"));
        Field(fkText, "Z11", "nProc", 1, 60, req, a.procRef[i].nProc);
        Field(fkText, "Z12", "indProc", 1, 1, req, IndProcToText(a.procRef[i].indProc));
        Gerador.WriteGroup(QStringLiteral("/procRef"));
    }
    Gerador.WriteGroup(QStringLiteral("/infAdic"));
}

void TNFeW::WriteExporta() {
    const TExporta& e = NFe.exporta;
    const bool v310 = m_versao >= 3.10;
    // Later layouts renamed these two fields, and the record keeps both pairs. Only the pair of
    // the current version is read, so values filled in the other pair have no effect.
    const QString& uf = v310 ? e.UFSaidaPais : e.UFEmbarq;
    const QString& place = v310 ? e.xLocExporta : e.xLocEmbarq;
    // Leaves before the group is opened, so there is nothing to close. xLocDespacho isn't
    // considered: on its own it doesn't produce the group. If just one of the two is filled, the
    // group is written and the other is still required.
    if (Blank(uf) && Blank(place))
        return;
    Gerador.WriteGroup(QStringLiteral("exporta"), QStringLiteral("ZA"));
    Field(fkText, "ZA02", v310 ? "UFSaidaPais" : "UFEmbarq", 2, 2, req, uf);
    if (!CheckUF(uf))
        Invalid("ZA02", v310 ? "UFSaidaPais" : "UFEmbarq");
    Field(fkText, "ZA03", v310 ? "xLocExporta" : "xLocEmbarq", 1, 60, req, place);
    if (v310)
        Field(fkText, "ZA04", "xLocDespacho", 1, 60, opt, e.xLocDespacho);
    Gerador.WriteGroup(QStringLiteral("/exporta"));
}

// All three fields are optional and nothing is tested first, so the caller decides whether the
// group belongs in the document.
void TNFeW::WriteCompra() {
    const TCompra& c = NFe.compra;
    Gerador.WriteGroup(QStringLiteral("compra"), QStringLiteral("ZB"));
    Field(fkText, "ZB02", "xNEmp", 1, 22, opt, c.xNEmp);
    Field(fkText, "ZB03", "xPed", 1, 60, opt, c.xPed);
    Field(fkText, "ZB04", "xCont", 1, 60, opt, c.xCont);
    Gerador.WriteGroup(QStringLiteral("/compra"));
}

void TNFeW::WriteCana() {
    const TCana& c = NFe.cana;
    Gerador.WriteGroup(QStringLiteral("cana"), QStringLiteral("ZC"));
    Field(fkText, "ZC02", "safra", 4, 9, opt, c.safra);
    Field(fkText, "ZC03", "ref", 4, 9, opt, c.ref);
    LimitAlert("ZC04", "forDia", c.forDia.Count(), 31);
    for (int i = 0; i < c.forDia.Count(); ++i) {
        // The day is an attribute of the start tag. It is formatted from a number, so it needs no
        // escaping, unlike xCampo in WriteObservations.
        Gerador.WriteGroup(QStringLiteral("forDia dia=\"") + QString::number(c.forDia[i].dia) +
                               QLatin1Char('"'),
                           QStringLiteral("ZC04"));
        // Quantities of cane use ten decimals instead of two, with 11 to 21 characters.
        Amount("ZC06", "qtde", req, c.forDia[i].qtde, 10, 11, 21);
        Gerador.WriteGroup(QStringLiteral("/forDia"));
    }
    // The three quantities are written as the record holds them; they are not added up from the
    // forDia entries or compared with them.
    Field(fkDecimal10, "ZC07", "qTotMes", 1, 21, req, c.qTotMes);
    Field(fkDecimal10, "ZC08", "qTotAnt", 1, 21, req, c.qTotAnt);
    Field(fkDecimal10, "ZC09", "qTotGer", 1, 21, req, c.qTotGer);
    LimitAlert("ZC10", "deduc", c.deduc.Count(), 10);
    for (int i = 0; i < c.deduc.Count(); ++i) {
        Gerador.WriteGroup(QStringLiteral("deduc"), QStringLiteral("ZC10"));
        Field(fkText, "ZC11", "xDed", 1, 60, req, c.deduc[i].xDed);
        Amount("ZC12", "vDed", req, c.deduc[i].vDed);
        Gerador.WriteGroup(QStringLiteral("/deduc"));
    }
    // These values also come straight from the record: vTotDed is not the sum computed from deduc,
    // so whoever fills the record must keep them consistent.
    Amount("ZC13", "vFor", req, c.vFor);
    Amount("ZC14", "vTotDed", req, c.vTotDed);
    Amount("ZC15", "vLiqFor", req, c.vLiqFor);
    Gerador.WriteGroup(QStringLiteral("/cana"));
}

void TNFeW::WriteInfRespTec() {
    const TinfRespTec& r = NFe.infRespTec;
    Gerador.WriteGroup(QStringLiteral("infRespTec"), QStringLiteral("ZD01"));
    Gerador.WriteCnpj(QStringLiteral("#82"), r.CNPJ, 1058, true);
    Field(fkText, "#083", "xContato", 2, 60, req, r.xContato);
    Field(fkText, "#084", "email", 6, 60, req, r.email);
    Field(fkText, "#085", "fone", 7, 12, req, r.fone);
    // The token itself never goes into the document, only its hash with the key.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        // The identifier and the hash are written as a pair or not at all: a zero IdCSRT or an
        // empty CSRT leaves both out without an alert.
        Field(fkInteger, "#086", "idCSRT", 2, 2, req, IdCSRT);
        // m_key must already hold the key of the document being written, since the hash depends on
        // it; the result is declared as exactly 28 characters.
        Field(fkText, "#087", "hashCSRT", 28, 28, req, CsrtHash(CSRT, m_key));
    }
    Gerador.WriteGroup(QStringLiteral("/infRespTec"));
}

} // namespace qv::nfe
