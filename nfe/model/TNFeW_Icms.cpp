// The ICMS group of an item: one subgroup chosen by the issuer's regime and
// the item's situation code. The cases below follow the case tables field by
// field; every field takes its kind and length from the dictionary.

#include "nfe/model/TNFeW.h"

#include <cstring>
#include <initializer_list>

namespace qv::nfe {

namespace {

// Writes the ICMS tax group of one item. WriteICMS opens the group, picks a subgroup from the
// issuer's regime and the CSOSN or CST, and runs the case for that code. A case is a series of
// Step lists, given in place or through a recurring block such as st or fcp; write turns a step
// into a Field, Rate or Amount call and finds amounts by tag in kIcmsAmounts. Steps reach the
// output in the order they run, so lists and block calls must keep their order. The two values
// here are the occurrence passed with a step: opt for optional, req for required.
enum : int { opt = 0, req = 1 };

// Amounts and rates of the ICMS record by tag. Rates follow the version's
// rate rule; every other amount is fkDecimal2 1-15.
struct IcmsAmount {
    // Compared with strcmp, so it has to match the tag in the steps exactly, including case.
    const char* tag;
    Fixed4 TICMS::*member;
    bool rate;
};
// An amount step gets its value only through its row here. All members have the same type, so a
// tag paired with the wrong member still compiles and writes another amount's value.
constexpr IcmsAmount kIcmsAmounts[] = {
    {"pRedBC", &TICMS::pRedBC, true},
    {"vBC", &TICMS::vBC, false},
    {"pICMS", &TICMS::pICMS, true},
    {"vICMS", &TICMS::vICMS, false},
    {"vICMSOp", &TICMS::vICMSOp, false},
    {"pDif", &TICMS::pDif, true},
    {"vICMSDif", &TICMS::vICMSDif, false},
    {"vBCFCP", &TICMS::vBCFCP, false},
    {"pFCP", &TICMS::pFCP, true},
    {"vFCP", &TICMS::vFCP, false},
    {"pMVAST", &TICMS::pMVAST, true},
    {"pRedBCST", &TICMS::pRedBCST, true},
    {"vBCST", &TICMS::vBCST, false},
    {"pICMSST", &TICMS::pICMSST, true},
    {"vICMSST", &TICMS::vICMSST, false},
    {"vBCFCPST", &TICMS::vBCFCPST, false},
    {"pFCPST", &TICMS::pFCPST, true},
    {"vFCPST", &TICMS::vFCPST, false},
    {"pBCOp", &TICMS::pBCOp, true},
    {"vBCSTRet", &TICMS::vBCSTRet, false},
    {"pST", &TICMS::pST, true},
    {"vICMSSubstituto", &TICMS::vICMSSubstituto, false},
    {"vICMSSTRet", &TICMS::vICMSSTRet, false},
    {"vBCFCPSTRet", &TICMS::vBCFCPSTRet, false},
    {"pFCPSTRet", &TICMS::pFCPSTRet, true},
    {"vFCPSTRet", &TICMS::vFCPSTRet, false},
    {"vBCSTDest", &TICMS::vBCSTDest, false},
    {"vICMSSTDest", &TICMS::vICMSSTDest, false},
    {"pRedBCEfet", &TICMS::pRedBCEfet, true},
    {"vBCEfet", &TICMS::vBCEfet, false},
    {"pICMSEfet", &TICMS::pICMSEfet, true},
    {"vICMSEfet", &TICMS::vICMSEfet, false},
    {"vICMSDeson", &TICMS::vICMSDeson, false},
    {"pCredSN", &TICMS::pCredSN, true},
    {"vCredICMSSN", &TICMS::vCredICMSSN, false},
};

// Returns a pointer into the static table, or null for a tag that has no row. A step whose tag is
// neither tested by name in write nor listed in the table writes nothing, so a new amount needs
// its row before a case can use it.
const IcmsAmount* FindAmount(const char* tag) {
    for (const IcmsAmount& a : kIcmsAmounts) {
        if (std::strcmp(a.tag, tag) == 0)
            return &a;
    }
    return nullptr;
}

// One field of a case: tag, id, occurrence, and the narrow form that some
// cases ask for (a rate with two decimals and 1-5, or motDesICMS with 1-1).
struct Step {
    const char* tag;
    const char* id;
    int occurrence;
    // Read only for amounts and motDesICMS; for the other tags write ignores it. On an amount it
    // takes precedence over the rate rule.
    bool narrow = false;
};

// Subgroup tag suffix of the normal regimes by CST.
struct CstTag {
    TqvCstIcms cst;
    const char* suffix;
};
// CST 41 and 50 share the subgroup of 40, and both partition codes share Part. A CST that has a
// group id also needs a row here: without one the suffix is empty and the subgroup name shrinks to
// plain ICMS.
constexpr CstTag kCstTags[] = {
    {TqvCstIcms::cst00, "00"},    {TqvCstIcms::cst10, "10"},       {TqvCstIcms::cst20, "20"},
    {TqvCstIcms::cst30, "30"},    {TqvCstIcms::cst40, "40"},       {TqvCstIcms::cst41, "40"},
    {TqvCstIcms::cst50, "40"},    {TqvCstIcms::cst51, "51"},       {TqvCstIcms::cst60, "60"},
    {TqvCstIcms::cst70, "70"},    {TqvCstIcms::cst80, "80"},       {TqvCstIcms::cst81, "81"},
    {TqvCstIcms::cst90, "90"},    {TqvCstIcms::cstPart10, "Part"}, {TqvCstIcms::cstPart90, "Part"},
    {TqvCstIcms::cstRep41, "ST"}, {TqvCstIcms::cstRep60, "ST"},
};

// Looks up the suffix by CST, with one exception tested before the table: cstRep60 gives 60 below
// version 4.00, so 3.10 yields ICMS60 and 4.00 yields ICMSST. A CST without a row gives an empty
// string.
QString CstTagSuffix(TqvCstIcms cst, double version) {
    if (cst == TqvCstIcms::cstRep60 && version < 4.00)
        return QStringLiteral("60");
    for (const CstTag& t : kCstTags) {
        if (t.cst == cst)
            return QString::fromLatin1(t.suffix);
    }
    return QString();
}

} // namespace

// Defines its lambdas first and writes nothing until the ICMS group is opened. The item argument
// is an index into NFe.det and must be valid there. The lambdas hold references to locals of this
// call, so they must not outlive it.
void TNFeW::WriteICMS(int item) {
    const TICMS& icms = NFe.det[item].imposto.ICMS;
    const bool v4 = m_versao >= 4.00;
    // Makes retainedST write its block even when the amounts are zero, and turns pST and
    // vICMSSubstituto from optional into required.
    const bool forced = Forced();

    // Sends one step to the output. Coded and text fields are matched by name because each has its
    // own conversion and length; whatever remains is looked up as an amount.
    const auto write = [&](const Step& s) {
        const char* tag = s.tag;
        if (std::strcmp(tag, "orig") == 0)
            Field(fkText, s.id, tag, 1, 1, s.occurrence, OrigToText(icms.orig));
        else if (std::strcmp(tag, "CST") == 0)
            Field(fkText, s.id, tag, 2, 2, s.occurrence, CstIcmsToText(icms.CST));
        else if (std::strcmp(tag, "CSOSN") == 0)
            Field(fkText, s.id, tag, 3, 3, s.occurrence, CsosnToText(icms.CSOSN));
        else if (std::strcmp(tag, "modBC") == 0)
            Field(fkText, s.id, tag, 1, 1, s.occurrence, ModBCToText(icms.modBC));
        else if (std::strcmp(tag, "modBCST") == 0)
            Field(fkText, s.id, tag, 1, 1, s.occurrence, ModBCSTToText(icms.modBCST));
        else if (std::strcmp(tag, "motDesICMS") == 0)
            Field(fkText, s.id, tag, 1, s.narrow ? 1 : 2, s.occurrence,
                  MotDesICMSToText(icms.motDesICMS));
        else if (std::strcmp(tag, "UFST") == 0)
            Field(fkText, s.id, tag, 2, 2, s.occurrence, icms.UFST);
        else if (const IcmsAmount* a = FindAmount(tag)) {
            const Fixed4 value = icms.*(a->member);
            if (s.narrow)
                Amount(s.id, tag, s.occurrence, value, 2, 1, 5);
            else if (a->rate)
                Rate(s.id, tag, s.occurrence, value);
            else
                Amount(s.id, tag, s.occurrence, value);
        }
    };
    const auto fields = [&](std::initializer_list<Step> steps) {
        for (const Step& s : steps)
            write(s);
    };
    // Decides whether a block appears at all. Only values above zero count, so a block whose
    // amounts are zero or negative is left out.
    const auto any = [](std::initializer_list<Fixed4> values) {
        for (Fixed4 v : values) {
            if (v > 0)
                return true;
        }
        return false;
    };

    // Recurring blocks.
    const auto fcp = [&](int occ, const char* idBC = "N17a", const char* idP = "N17b",
                         const char* idV = "N17c") {
        if (v4 && any({icms.vBCFCP, icms.pFCP, icms.vFCP}))
            fields({{"vBCFCP", idBC, occ}, {"pFCP", idP, occ}, {"vFCP", idV, occ}});
    };
    // Has no guard of its own, so callers for which ST is optional must test the amounts first, as
    // CSOSN 900 and CST 90 do.
    const auto st = [&](bool mvaTwoDecimals = false) {
        fields({{"modBCST", "N18", req},
                {"pMVAST", "N19", opt, mvaTwoDecimals},
                {"pRedBCST", "N20", opt},
                {"vBCST", "N21", req},
                {"pICMSST", "N22", req},
                {"vICMSST", "N23", req}});
    };
    const auto fcpst = [&](int occ) {
        if (v4 && any({icms.vBCFCPST, icms.pFCPST, icms.vFCPST}))
            fields({{"vBCFCPST", "N23a", occ}, {"pFCPST", "N23b", occ}, {"vFCPST", "N23d", occ}});
    };
    // The amount alone decides: a reason in motDesICMS without a positive vICMSDeson is not
    // written, while a positive amount makes the reason required.
    const auto deson = [&]() {
        if (icms.vICMSDeson > 0)
            fields({{"vICMSDeson", "N27a", req}, {"motDesICMS", "N28", req}});
    };
    const auto efet = [&]() {
        if (any({icms.pRedBCEfet, icms.vBCEfet, icms.pICMSEfet, icms.vICMSEfet}))
            fields({{"pRedBCEfet", "N34", req},
                    {"vBCEfet", "N35", req},
                    {"pICMSEfet", "N36", req},
                    {"vICMSEfet", "N37", req}});
    };
    const auto fcpstRet = [&](const char* idBC, const char* idP, const char* idV, int occ) {
        if (any({icms.vBCFCPSTRet, icms.pFCPSTRet, icms.vFCPSTRet}))
            fields({{"vBCFCPSTRet", idBC, occ}, {"pFCPSTRet", idP, occ}, {"vFCPSTRet", idV, occ}});
    };
    // Tells whether partition data is filled in, whichever CST was chosen. CST 10 also uses it to
    // decide on pRedBC.
    const bool partCondition = !icms.UFST.isEmpty() || !icms.pBCOp.IsZero();
    // A partition CST writes both fields even when they are empty; a plain CST does so only when
    // one of them is filled. pBCOp goes first although its id is the higher one.
    const auto part = [&](bool partitionVariant) {
        if (partCondition || partitionVariant)
            fields({{"pBCOp", "N25", req}, {"UFST", "N24", req}});
    };
    // Retained ST of CST 60 and CSOSN 500 (they differ only in the id of pST).
    const auto retainedST = [&](const char* pSTId) {
        if (any({icms.vBCSTRet, icms.pST, icms.vICMSSubstituto, icms.vICMSSTRet}) || forced) {
            fields({{"vBCSTRet", "N26", req}});
            if (v4)
                fields({{"pST", pSTId, req}, {"vICMSSubstituto", "N26b", forced ? req : opt}});
            fields({{"vICMSSTRet", "N27", req}});
        }
        if (v4) {
            fcpstRet("N23a", "N27b", "N27d", req);
            efet();
        }
    };
    // Puts vBC before pRedBC, the reverse of reducedBase. The two blocks are therefore not
    // interchangeable, even when pRedBC is required in both.
    const auto base = [&](int reductionOccurrence) {
        fields({{"modBC", "N13", req},
                {"vBC", "N15", req},
                {"pRedBC", "N14", reductionOccurrence},
                {"pICMS", "N16", req},
                {"vICMS", "N17", req}});
    };
    const auto reducedBase = [&]() {
        fields({{"modBC", "N13", req},
                {"pRedBC", "N14", req},
                {"vBC", "N15", req},
                {"pICMS", "N16", req},
                {"vICMS", "N17", req}});
    };

    Gerador.WriteGroup(QStringLiteral("ICMS"), QStringLiteral("N01"));
    // The MEI regime is handled like Simples Nacional and uses CSOSN; any other regime uses CST.
    const bool simples =
        NFe.emit.CRT == TqvCrt::crtSimplesNacional || NFe.emit.CRT == TqvCrt::crtMEI;
    // The empty code is tested before the prefix is added, because ICMSSN plus an empty suffix
    // would no longer be an empty string and would slip past the check below.
    const QString subgroup =
        simples ? (icms.CSOSN == TqvCsosn::csosnVazio
                       ? QString()
                       : QStringLiteral("ICMSSN") + CsosnToIcmsSnGroup(icms.CSOSN))
                : (CstIcmsToGroupId(icms.CST).isEmpty()
                       ? QString()
                       : QStringLiteral("ICMS") + CstTagSuffix(icms.CST, m_versao));
    if (subgroup.isEmpty()) {
        // A situation without a group of the issuer's regime: the document
        // cannot be valid, so it is reported rather than written half-empty.
        if (simples)
            Invalid("N12a", "CSOSN");
        else
            Invalid("N12", "CST");
        // The ICMS group is already open here, so it has to be closed before leaving early.
        Gerador.WriteGroup(QStringLiteral("/ICMS"));
        return;
    }
    Gerador.WriteGroup(subgroup, QLatin1Char('N') + (simples ? CsosnToGroupId(icms.CSOSN)
                                                             : CstIcmsToGroupId(icms.CST)));

    if (simples) {
        fields({{"orig", "N11", req}, {"CSOSN", "N12a", req}});
        switch (icms.CSOSN) {
        case TqvCsosn::csosn101:
            fields({{"pCredSN", "N29", req}, {"vCredICMSSN", "N30", req}});
            break;
        case TqvCsosn::csosn201:
            st();
            fcpst(opt);
            fields({{"pCredSN", "N29", req}, {"vCredICMSSN", "N30", req}});
            break;
        case TqvCsosn::csosn202:
        case TqvCsosn::csosn203:
            st();
            fcpst(req);
            break;
        case TqvCsosn::csosn500:
            retainedST("N26.1");
            break;
        case TqvCsosn::csosn900:
            // Own ICMS and ST are each optional under 900 and are judged by base and value only.
            // With pICMS 18 but vBC and vICMS 0, the whole base block is left out.
            if (any({icms.vBC, icms.vICMS}))
                base(opt);
            if (any({icms.vBCST, icms.vICMSST}))
                st();
            fcpst(req);
            // The rate decides for both credit fields; vCredICMSSN without a positive pCredSN is
            // not written.
            if (icms.pCredSN > 0)
                fields({{"pCredSN", "N29", req}, {"vCredICMSSN", "N30", req}});
            break;
        default: // 102, 103, 300, 400: nothing more
            break;
        }
    } else {
        fields({{"orig", "N11", req}, {"CST", "N12", req}});
        switch (icms.CST) {
        case TqvCstIcms::cst00:
            fields({{"modBC", "N13", req},
                    {"vBC", "N15", req},
                    {"pICMS", "N16", req},
                    {"vICMS", "N17", req}});
            // This case has no vBCFCP field, so the test looks only at the rate and the value.
            if (v4 && any({icms.pFCP, icms.vFCP}))
                fields({{"pFCP", "N17b", req}, {"vFCP", "N17c", req}});
            break;
        case TqvCstIcms::cst10:
        case TqvCstIcms::cstPart10: {
            const bool partition = icms.CST == TqvCstIcms::cstPart10;
            fields({{"modBC", "N13", req}, {"vBC", "N15", req}});
            // pRedBC belongs only to the partition form here. It sits between vBC and pICMS, so
            // the fields around it are split into two calls.
            if (partCondition || partition)
                fields({{"pRedBC", "N14", opt, true}});
            fields({{"pICMS", "N16", req}, {"vICMS", "N17", req}});
            fcp(req);
            st();
            fcpst(req);
            part(partition);
            break;
        }
        case TqvCstIcms::cst20:
            reducedBase();
            fcp(req);
            if (m_versao >= 3.10)
                deson();
            break;
        case TqvCstIcms::cst30:
            st();
            fcpst(req);
            if (m_versao >= 3.10)
                deson();
            break;
        case TqvCstIcms::cst40:
        case TqvCstIcms::cst41:
        case TqvCstIcms::cst50:
            if (m_versao >= 3.10) {
                // Uses ids N13a and N13b, so the deson block with N27a and N28 cannot stand in for
                // it.
                if (icms.vICMSDeson > 0)
                    fields({{"vICMSDeson", "N13a", req}, {"motDesICMS", "N13b", req}});
            } else {
                // Before 3.10 the relieved amount travels in vICMS, and the reason is added only
                // when that amount is positive.
                fields({{"vICMS", "N17", opt}});
                if (icms.vICMS > 0)
                    fields({{"motDesICMS", "N28", opt, true}});
            }
            break;
        case TqvCstIcms::cst51:
            // modBC may be unset under CST 51, and then it is skipped instead of being passed as a
            // required field.
            if (icms.modBC != TqvModBC::dbiNenhum)
                fields({{"modBC", "N13", req}});
            fields({{"pRedBC", "N14", req},
                    {"vBC", "N15", req},
                    {"pICMS", "N16", req},
                    {"vICMSOp", "N16a", req},
                    {"pDif", "N16b", req},
                    {"vICMSDif", "N16c", req},
                    {"vICMS", "N17", req}});
            fcp(req);
            break;
        case TqvCstIcms::cst60:
            // Below 2.00 the amounts come from vBCST and vICMSST, not from the retained members,
            // so data for that layout must be filled in there.
            if (m_versao >= 2.00)
                retainedST("N26a");
            else
                fields({{"vBCST", "N21", req}, {"vICMSST", "N23", req}});
            break;
        case TqvCstIcms::cst70:
            reducedBase();
            fcp(req, "N23a", "N23b", "N23d");
            st();
            fcpst(req);
            if (m_versao >= 3.00)
                deson();
            break;
        case TqvCstIcms::cst90:
        case TqvCstIcms::cstPart90: {
            if (any({icms.vBC, icms.vICMS}))
                base(opt);
            fcp(opt);
            // Passing true gives pMVAST the two-decimal form, which no other caller of st asks
            // for.
            if (any({icms.vBCST, icms.vICMSST}))
                st(true);
            fcpst(opt);
            // cstPart90 shares this case but gets no relief fields.
            if (icms.CST == TqvCstIcms::cst90 && m_versao >= 3.10)
                deson();
            part(icms.CST == TqvCstIcms::cstPart90);
            break;
        }
        case TqvCstIcms::cstRep41:
        case TqvCstIcms::cstRep60:
            // Unlike retainedST, the base and value are written here with no test of the amounts.
            fields({{"vBCSTRet", "N26", req}});
            if (v4)
                fields({{"pST", "N26a", forced ? req : opt},
                        {"vICMSSubstituto", "N26b", forced ? req : opt}});
            fields({{"vICMSSTRet", "N27", req}});
            fcpstRet("N27a", "N27b", "N27c", opt);
            fields({{"vBCSTDest", "N31", req}, {"vICMSSTDest", "N32", req}});
            efet();
            break;
        default: // 80, 81: nothing after orig and CST
            break;
        }
    }
    // Built from the same string that opened the subgroup, so both tags always match.
    Gerador.WriteGroup(QLatin1Char('/') + subgroup);
    Gerador.WriteGroup(QStringLiteral("/ICMS"));
}

} // namespace qv::nfe
