/*
 * Checks the tax groups the writer produces for one item: ICMS, PIS, COFINS, IPI, II, ISSQN and
 * the interstate sharing. The fixture holds one NFC-e sample and one writer built on it; a test
 * edits the item's tax records in place, writes the document again and compares the text of one
 * group or looks for an alert. Since document, writer and options last for a whole test, values
 * set in one step stay in force for the next until they are reset. ICMS and the contributions are
 * driven by tables of cases, the other taxes by short sequences of edits.
 */
#include "NFeSamples.h"

#include "nfe/model/TNFeW.h"

#include <gtest/gtest.h>

using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// A one-item document whose item taxes the tests set; returns the writer's
// text of the group `tag` of the item.
class ItemTaxes : public ::testing::Test {
protected:
    // Starts from the NFC-e sample, so tests of groups that need model 55 must switch ide.mod
    // themselves.
    void SetUp() override {
        UseStateTimeZones();
        FillNFCe(m_nfe);
    }
    // Returns a reference into m_nfe, as Icms() does, so assigning through it changes the document
    // the writer reads.
    TDetCollectionItem& Item() { return m_nfe.det[0]; }
    TICMS& Icms() { return Item().imposto.ICMS; }
    // The result of WriteXml is ignored on purpose, because many cases here leave the document
    // incomplete and still want its text. The tests compare with an empty string where the group
    // must be absent.
    QString Write(const QString& tag) {
        m_writer.WriteXml();
        return Fragment(m_writer.Gerador.ArquivoFormatoXML, tag);
    }
    // The member hides the free function of the same name, so the call needs the samples::
    // qualifier. It looks at the alerts held by the writer, so a write must come first.
    bool HasAlert(const QString& part) const { return samples::HasAlert(m_writer.Gerador, part); }
    // Every amount and rate of the record set, each to its own value, so
    // that every field a case may write shows.
    void FillEveryIcmsValue() {
        TICMS& i = Icms();
        // Clears what an earlier case left, CST and CSOSN included, so callers set those two after
        // this call.
        i = TICMS();
        // The position in this list is the value the field gets, and the expected texts are built
        // on it: pRedBC is 1, vBC is 2, pICMS is 3, and so on up to vICMSSubstituto with 35. A new
        // field belongs at the end, since one inserted earlier would shift the values after it and
        // break the table of cases.
        Fixed4* fields[] = {
            &i.pRedBC,      &i.vBC,         &i.pICMS,     &i.vICMS,       &i.pMVAST,
            &i.pRedBCST,    &i.vBCST,       &i.pICMSST,   &i.vICMSST,     &i.pBCOp,
            &i.vBCSTRet,    &i.vICMSSTRet,  &i.pCredSN,   &i.vCredICMSSN, &i.vBCSTDest,
            &i.vICMSSTDest, &i.vICMSDeson,  &i.vICMSOp,   &i.pDif,        &i.vICMSDif,
            &i.vBCFCP,      &i.pFCP,        &i.vFCP,      &i.vBCFCPST,    &i.pFCPST,
            &i.vFCPST,      &i.vBCFCPSTRet, &i.pFCPSTRet, &i.vFCPSTRet,   &i.pST,
            &i.pRedBCEfet,  &i.vBCEfet,     &i.pICMSEfet, &i.vICMSEfet,   &i.vICMSSubstituto};
        // Starts at 1 because a zero may make the writer leave a field out.
        int value = 1;
        for (Fixed4* f : fields)
            *f = value++;
        // These are not amounts and show in the expected texts as UFST SP, modBC 3, modBCST 4,
        // motDesICMS 9 and orig 1.
        i.UFST = QStringLiteral("SP");
        i.modBC = TqvModBC::dbiValorOperacao;
        i.modBCST = TqvModBCST::dbisMargemValorAgregado;
        i.motDesICMS = TqvMotDesICMS::mdiOutros;
        i.orig = TqvOrig::oeEstrangeiraImportacaoDireta;
    }

    // Must stay declared before m_writer: members are initialized in the order of declaration, and
    // the writer is built from this document.
    TNFe m_nfe;
    TNFeW m_writer{m_nfe};
};

// ---- ICMS ---------------------------------------------------------------------------------

struct IcmsCase {
    // Decides which of the two codes below selects the group: CST under the normal regime, CSOSN
    // under Simples Nacional.
    TqvCrt crt;
    TqvCstIcms cst;
    // Left at csosnVazio in the rows of the normal regime. The rows of Simples Nacional keep cst00
    // above, which must have no effect on their text.
    TqvCsosn csosn;
    // The complete ICMS group, or the bare pair of ICMS tags where the code has no group in that
    // regime.
    const char* expected;
};

// Several codes share a group: CST 40, 41 and 50 write ICMS40, CSOSN 102, 103, 300 and 400 write
// ICMSSN102, and 202 and 203 write ICMSSN202. The groups also differ in detail. pRedBC comes
// before vBC in ICMS20, ICMS51 and ICMS70 but after it in the others that have it, and it has two
// decimals for CST 10 and its partition form but four elsewhere. pMVAST has two decimals for CST
// 90 and its partition form and four elsewhere. Do not even out these differences when editing a
// row.
const IcmsCase kIcmsCases[] = {
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst00, TqvCsosn::csosnVazio,
     "<ICMS><ICMS00><orig>1</orig><CST>00</CST><modBC>3</modBC><vBC>2.00</vBC><pICMS>3.0000</"
     "pICMS><vICMS>4.00</vICMS><pFCP>22.0000</pFCP><vFCP>23.00</vFCP></ICMS00></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst10, TqvCsosn::csosnVazio,
     "<ICMS><ICMS10><orig>1</orig><CST>10</CST><modBC>3</modBC><vBC>2.00</vBC><pRedBC>1.00</"
     "pRedBC><pICMS>3.0000</pICMS><vICMS>4.00</vICMS><vBCFCP>21.00</vBCFCP><pFCP>22.0000</"
     "pFCP><vFCP>23.00</vFCP><modBCST>4</modBCST><pMVAST>5.0000</pMVAST><pRedBCST>6.0000</"
     "pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</vICMSST><vBCFCPST>24.00</"
     "vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</vFCPST><pBCOp>10.0000</pBCOp><UFST>SP</"
     "UFST></ICMS10></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst20, TqvCsosn::csosnVazio,
     "<ICMS><ICMS20><orig>1</orig><CST>20</CST><modBC>3</modBC><pRedBC>1.0000</pRedBC><vBC>2.00</"
     "vBC><pICMS>3.0000</pICMS><vICMS>4.00</vICMS><vBCFCP>21.00</vBCFCP><pFCP>22.0000</"
     "pFCP><vFCP>23.00</vFCP><vICMSDeson>17.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20></"
     "ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst30, TqvCsosn::csosnVazio,
     "<ICMS><ICMS30><orig>1</orig><CST>30</CST><modBCST>4</modBCST><pMVAST>5.0000</"
     "pMVAST><pRedBCST>6.0000</pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</"
     "vICMSST><vBCFCPST>24.00</vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</"
     "vFCPST><vICMSDeson>17.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS30></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst40, TqvCsosn::csosnVazio,
     "<ICMS><ICMS40><orig>1</orig><CST>40</CST><vICMSDeson>17.00</vICMSDeson><motDesICMS>9</"
     "motDesICMS></ICMS40></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst41, TqvCsosn::csosnVazio,
     "<ICMS><ICMS40><orig>1</orig><CST>41</CST><vICMSDeson>17.00</vICMSDeson><motDesICMS>9</"
     "motDesICMS></ICMS40></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst45, TqvCsosn::csosnVazio, "<ICMS></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst50, TqvCsosn::csosnVazio,
     "<ICMS><ICMS40><orig>1</orig><CST>50</CST><vICMSDeson>17.00</vICMSDeson><motDesICMS>9</"
     "motDesICMS></ICMS40></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst51, TqvCsosn::csosnVazio,
     "<ICMS><ICMS51><orig>1</orig><CST>51</CST><modBC>3</modBC><pRedBC>1.0000</pRedBC><vBC>2.00</"
     "vBC><pICMS>3.0000</pICMS><vICMSOp>18.00</vICMSOp><pDif>19.0000</pDif><vICMSDif>20.00</"
     "vICMSDif><vICMS>4.00</vICMS><vBCFCP>21.00</vBCFCP><pFCP>22.0000</pFCP><vFCP>23.00</vFCP></"
     "ICMS51></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst60, TqvCsosn::csosnVazio,
     "<ICMS><ICMS60><orig>1</orig><CST>60</CST><vBCSTRet>11.00</vBCSTRet><pST>30.0000</"
     "pST><vICMSSubstituto>35.00</vICMSSubstituto><vICMSSTRet>12.00</"
     "vICMSSTRet><vBCFCPSTRet>27.00</vBCFCPSTRet><pFCPSTRet>28.0000</pFCPSTRet><vFCPSTRet>29.00</"
     "vFCPSTRet><pRedBCEfet>31.0000</pRedBCEfet><vBCEfet>32.00</vBCEfet><pICMSEfet>33.0000</"
     "pICMSEfet><vICMSEfet>34.00</vICMSEfet></ICMS60></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst70, TqvCsosn::csosnVazio,
     "<ICMS><ICMS70><orig>1</orig><CST>70</CST><modBC>3</modBC><pRedBC>1.0000</pRedBC><vBC>2.00</"
     "vBC><pICMS>3.0000</pICMS><vICMS>4.00</vICMS><vBCFCP>21.00</vBCFCP><pFCP>22.0000</"
     "pFCP><vFCP>23.00</vFCP><modBCST>4</modBCST><pMVAST>5.0000</pMVAST><pRedBCST>6.0000</"
     "pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</vICMSST><vBCFCPST>24.00</"
     "vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</vFCPST><vICMSDeson>17.00</"
     "vICMSDeson><motDesICMS>9</motDesICMS></ICMS70></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst80, TqvCsosn::csosnVazio,
     "<ICMS><ICMS80><orig>1</orig><CST>80</CST></ICMS80></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst81, TqvCsosn::csosnVazio,
     "<ICMS><ICMS81><orig>1</orig><CST>81</CST></ICMS81></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst90, TqvCsosn::csosnVazio,
     "<ICMS><ICMS90><orig>1</orig><CST>90</CST><modBC>3</modBC><vBC>2.00</vBC><pRedBC>1.0000</"
     "pRedBC><pICMS>3.0000</pICMS><vICMS>4.00</vICMS><vBCFCP>21.00</vBCFCP><pFCP>22.0000</"
     "pFCP><vFCP>23.00</vFCP><modBCST>4</modBCST><pMVAST>5.00</pMVAST><pRedBCST>6.0000</"
     "pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</vICMSST><vBCFCPST>24.00</"
     "vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</vFCPST><vICMSDeson>17.00</"
     "vICMSDeson><motDesICMS>9</motDesICMS><pBCOp>10.0000</pBCOp><UFST>SP</UFST></ICMS90></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cstPart10, TqvCsosn::csosnVazio,
     "<ICMS><ICMSPart><orig>1</orig><CST>10</CST><modBC>3</modBC><vBC>2.00</vBC><pRedBC>1.00</"
     "pRedBC><pICMS>3.0000</pICMS><vICMS>4.00</vICMS><vBCFCP>21.00</vBCFCP><pFCP>22.0000</"
     "pFCP><vFCP>23.00</vFCP><modBCST>4</modBCST><pMVAST>5.0000</pMVAST><pRedBCST>6.0000</"
     "pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</vICMSST><vBCFCPST>24.00</"
     "vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</vFCPST><pBCOp>10.0000</pBCOp><UFST>SP</"
     "UFST></ICMSPart></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cstPart90, TqvCsosn::csosnVazio,
     "<ICMS><ICMSPart><orig>1</orig><CST>90</CST><modBC>3</modBC><vBC>2.00</vBC><pRedBC>1.0000</"
     "pRedBC><pICMS>3.0000</pICMS><vICMS>4.00</vICMS><vBCFCP>21.00</vBCFCP><pFCP>22.0000</"
     "pFCP><vFCP>23.00</vFCP><modBCST>4</modBCST><pMVAST>5.00</pMVAST><pRedBCST>6.0000</"
     "pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</vICMSST><vBCFCPST>24.00</"
     "vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</vFCPST><pBCOp>10.0000</pBCOp><UFST>SP</"
     "UFST></ICMSPart></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cstRep41, TqvCsosn::csosnVazio,
     "<ICMS><ICMSST><orig>1</orig><CST>41</CST><vBCSTRet>11.00</vBCSTRet><pST>30.0000</"
     "pST><vICMSSubstituto>35.00</vICMSSubstituto><vICMSSTRet>12.00</"
     "vICMSSTRet><vBCFCPSTRet>27.00</vBCFCPSTRet><pFCPSTRet>28.0000</pFCPSTRet><vFCPSTRet>29.00</"
     "vFCPSTRet><vBCSTDest>15.00</vBCSTDest><vICMSSTDest>16.00</vICMSSTDest><pRedBCEfet>31.0000</"
     "pRedBCEfet><vBCEfet>32.00</vBCEfet><pICMSEfet>33.0000</pICMSEfet><vICMSEfet>34.00</"
     "vICMSEfet></ICMSST></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cstVazio, TqvCsosn::csosnVazio, "<ICMS></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cst91, TqvCsosn::csosnVazio, "<ICMS></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cstSN, TqvCsosn::csosnVazio, "<ICMS></ICMS>"},
    {TqvCrt::crtRegimeNormal, TqvCstIcms::cstRep60, TqvCsosn::csosnVazio,
     "<ICMS><ICMSST><orig>1</orig><CST>60</CST><vBCSTRet>11.00</vBCSTRet><pST>30.0000</"
     "pST><vICMSSubstituto>35.00</vICMSSubstituto><vICMSSTRet>12.00</"
     "vICMSSTRet><vBCFCPSTRet>27.00</vBCFCPSTRet><pFCPSTRet>28.0000</pFCPSTRet><vFCPSTRet>29.00</"
     "vFCPSTRet><vBCSTDest>15.00</vBCSTDest><vICMSSTDest>16.00</vICMSSTDest><pRedBCEfet>31.0000</"
     "pRedBCEfet><vBCEfet>32.00</vBCEfet><pICMSEfet>33.0000</pICMSEfet><vICMSEfet>34.00</"
     "vICMSEfet></ICMSST></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosnVazio, "<ICMS></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn101,
     "<ICMS><ICMSSN101><orig>1</orig><CSOSN>101</CSOSN><pCredSN>13.0000</"
     "pCredSN><vCredICMSSN>14.00</vCredICMSSN></ICMSSN101></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn102,
     "<ICMS><ICMSSN102><orig>1</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn103,
     "<ICMS><ICMSSN102><orig>1</orig><CSOSN>103</CSOSN></ICMSSN102></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn201,
     "<ICMS><ICMSSN201><orig>1</orig><CSOSN>201</CSOSN><modBCST>4</modBCST><pMVAST>5.0000</"
     "pMVAST><pRedBCST>6.0000</pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</"
     "vICMSST><vBCFCPST>24.00</vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</"
     "vFCPST><pCredSN>13.0000</pCredSN><vCredICMSSN>14.00</vCredICMSSN></ICMSSN201></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn202,
     "<ICMS><ICMSSN202><orig>1</orig><CSOSN>202</CSOSN><modBCST>4</modBCST><pMVAST>5.0000</"
     "pMVAST><pRedBCST>6.0000</pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</"
     "vICMSST><vBCFCPST>24.00</vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</vFCPST></"
     "ICMSSN202></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn203,
     "<ICMS><ICMSSN202><orig>1</orig><CSOSN>203</CSOSN><modBCST>4</modBCST><pMVAST>5.0000</"
     "pMVAST><pRedBCST>6.0000</pRedBCST><vBCST>7.00</vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</"
     "vICMSST><vBCFCPST>24.00</vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</vFCPST></"
     "ICMSSN202></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn300,
     "<ICMS><ICMSSN102><orig>1</orig><CSOSN>300</CSOSN></ICMSSN102></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn400,
     "<ICMS><ICMSSN102><orig>1</orig><CSOSN>400</CSOSN></ICMSSN102></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn500,
     "<ICMS><ICMSSN500><orig>1</orig><CSOSN>500</CSOSN><vBCSTRet>11.00</vBCSTRet><pST>30.0000</"
     "pST><vICMSSubstituto>35.00</vICMSSubstituto><vICMSSTRet>12.00</"
     "vICMSSTRet><vBCFCPSTRet>27.00</vBCFCPSTRet><pFCPSTRet>28.0000</pFCPSTRet><vFCPSTRet>29.00</"
     "vFCPSTRet><pRedBCEfet>31.0000</pRedBCEfet><vBCEfet>32.00</vBCEfet><pICMSEfet>33.0000</"
     "pICMSEfet><vICMSEfet>34.00</vICMSEfet></ICMSSN500></ICMS>"},
    {TqvCrt::crtSimplesNacional, TqvCstIcms::cst00, TqvCsosn::csosn900,
     "<ICMS><ICMSSN900><orig>1</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>2.00</"
     "vBC><pRedBC>1.0000</pRedBC><pICMS>3.0000</pICMS><vICMS>4.00</vICMS><modBCST>4</"
     "modBCST><pMVAST>5.0000</pMVAST><pRedBCST>6.0000</pRedBCST><vBCST>7.00</"
     "vBCST><pICMSST>8.0000</pICMSST><vICMSST>9.00</vICMSST><vBCFCPST>24.00</"
     "vBCFCPST><pFCPST>25.0000</pFCPST><vFCPST>26.00</vFCPST><pCredSN>13.0000</"
     "pCredSN><vCredICMSSN>14.00</vCredICMSSN></ICMSSN900></ICMS>"},
};

// Runs each row with the full set of values, so a field that a group should not contain shows up
// in the text just as a missing one does.
TEST_F(ItemTaxes, IcmsSubgroupAndFieldsOfEverySituation) {
    for (const IcmsCase& c : kIcmsCases) {
        FillEveryIcmsValue();
        // Regime and codes are set after the fill, which replaces the whole ICMS record.
        m_nfe.emit.CRT = c.crt;
        Icms().CST = c.cst;
        Icms().CSOSN = c.csosn;
        // Compared as std::string so that a failure prints readable text. The codes are added to
        // the message because the rows have no names.
        EXPECT_EQ(Write(QStringLiteral("ICMS")).toStdString(), std::string(c.expected))
            << "CST " << CstIcmsToText(c.cst).toStdString() << " CSOSN "
            << CsosnToText(c.csosn).toStdString();
    }
}

// A code without a group in the issuer's regime must leave ICMS empty, raise an alert and make
// WriteXml return false.
TEST_F(ItemTaxes, SituationOutsideTheRegimeIsReported) {
    Icms().CST = TqvCstIcms::cst45;
    EXPECT_EQ(Write(QStringLiteral("ICMS")), QStringLiteral("<ICMS></ICMS>"));
    // The alert names the field to correct: CST here, CSOSN once the issuer is under Simples
    // Nacional.
    EXPECT_TRUE(HasAlert(QStringLiteral("<ICMS> ID:N12/CST")));
    EXPECT_FALSE(m_writer.WriteXml());

    // CST still holds the rejected 45, but after the change of regime the empty CSOSN is what gets
    // reported.
    m_nfe.emit.CRT = TqvCrt::crtSimplesNacional;
    Icms().CSOSN = TqvCsosn::csosnVazio;
    EXPECT_FALSE(m_writer.WriteXml());
    EXPECT_TRUE(HasAlert(QStringLiteral("<ICMS> ID:N12a/CSOSN")));
}

// An MEI issuer takes the same branch as Simples Nacional, so CSOSN selects the group.
TEST_F(ItemTaxes, MeiIssuerWritesTheSimplesNacionalGroups) {
    m_nfe.emit.CRT = TqvCrt::crtMEI;
    Icms().CSOSN = TqvCsosn::csosn102;
    EXPECT_EQ(
        Write(QStringLiteral("ICMS")),
        QStringLiteral("<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"));
    // The document must also be free of alerts, which Write does not show.
    EXPECT_TRUE(m_writer.WriteXml());
}

// The steps run on one document and one writer, so each sets the version or resets the ICMS record
// where it needs to. An option changed on the way stays changed.
TEST_F(ItemTaxes, IcmsVersionBranchesAndZeroRules) {
    // Rates have two decimals below 3.10.
    m_nfe.infNFe.versao = 3.0;
    // The sample's rate of 18 is written as 18.00 here and as 18.0000 in version 4.00.
    EXPECT_TRUE(Write(QStringLiteral("ICMS00")).contains(QLatin1String("<pICMS>18.00</pICMS>")));
    m_nfe.infNFe.versao = 4.0;
    EXPECT_TRUE(Write(QStringLiteral("ICMS00")).contains(QLatin1String("<pICMS>18.0000</pICMS>")));

    // CST 40 without exemption writes only origin and CST.
    Icms() = TICMS();
    // The record was just reset, so the exemption amount is zero and both vICMSDeson and
    // motDesICMS are left out. The table of cases shows the same group with them.
    Icms().CST = TqvCstIcms::cst40;
    EXPECT_EQ(Write(QStringLiteral("ICMS40")),
              QStringLiteral("<ICMS40><orig>0</orig><CST>40</CST></ICMS40>"));

    // CST 51 with the empty base modality leaves it out.
    Icms().CST = TqvCstIcms::cst51;
    // The base modality is the only thing changed against the plain CST 51 case, so its absence
    // comes from dbiNenhum.
    Icms().modBC = TqvModBC::dbiNenhum;
    EXPECT_FALSE(Write(QStringLiteral("ICMS51")).contains(QLatin1String("modBC")));

    // CST 60 with nothing retained: no retained fields unless forced.
    Icms() = TICMS();
    Icms().CST = TqvCstIcms::cst60;
    EXPECT_EQ(Write(QStringLiteral("ICMS60")),
              QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"));
    // The option is tied to the environment. Forcing in production alone changes nothing here,
    // while the homologation setting below does, so the sample counts as a homologation document.
    m_writer.Opcoes.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSomenteProducao;
    EXPECT_EQ(Write(QStringLiteral("ICMS60")),
              QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"));
    m_writer.Opcoes.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSomenteHomologacao;
    // Forcing writes the first four retained fields with zeros. The FCP fields and the effective
    // base and rate remain absent.
    EXPECT_EQ(Write(QStringLiteral("ICMS60")),
              QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet>"
                             "<pST>0.0000</pST><vICMSSubstituto>0.00</vICMSSubstituto>"
                             "<vICMSSTRet>0.00</vICMSSTRet></ICMS60>"));

    // The repass variant of 60 is ICMS60 before 4.00, ICMSST from it.
    Icms().CST = TqvCstIcms::cstRep60;
    m_nfe.infNFe.versao = 3.1;
    // Looks at the whole text to see ICMS60 directly inside ICMS. The same code gives ICMSST in
    // the table of cases.
    m_writer.WriteXml();
    EXPECT_TRUE(m_writer.Gerador.ArquivoFormatoXML.contains(QLatin1String("<ICMS><ICMS60><orig>")));

    // CST 90 with only ST: the ST block alone, its MVA with two decimals.
    m_nfe.infNFe.versao = 4.0;
    Icms() = TICMS();
    Icms().CST = TqvCstIcms::cst90;
    // A base and a margin for ST are enough to bring in the ST block. Its rate and amount are then
    // written even at zero, while the zero pRedBCST and the issuer's own ICMS fields are left out.
    Icms().vBCST = 100;
    Icms().pMVAST = 40;
    EXPECT_EQ(Write(QStringLiteral("ICMS90")),
              QStringLiteral("<ICMS90><orig>0</orig><CST>90</CST><modBCST>0</modBCST>"
                             "<pMVAST>40.00</pMVAST><vBCST>100.00</vBCST>"
                             "<pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST></ICMS90>"));

    // The 10 partition always writes its reduction and the partition pair.
    Icms() = TICMS();
    Icms().CST = TqvCstIcms::cstPart10;
    // The pair is written although nothing was set: the rate as zero and the state as an empty
    // element.
    EXPECT_TRUE(Write(QStringLiteral("ICMSPart"))
                    .endsWith(QLatin1String("<pBCOp>0.0000</pBCOp><UFST/></ICMSPart>")));
    // The empty state is written and reported, so the alert does not suppress the tag.
    EXPECT_TRUE(HasAlert(QStringLiteral("ID:N24/UFST")));

    // CST 70 has the exemption block from 3.00, CST 20 only from 3.10.
    m_nfe.infNFe.versao = 3.0;
    Icms() = TICMS();
    // The same record serves both codes below. Only CST changes between the two writes, so the
    // difference comes from the version rule of each code.
    Icms().vICMSDeson = 5;
    Icms().CST = TqvCstIcms::cst70;
    EXPECT_TRUE(Write(QStringLiteral("ICMS70")).contains(QLatin1String("<vICMSDeson>5.00")));
    Icms().CST = TqvCstIcms::cst20;
    EXPECT_FALSE(Write(QStringLiteral("ICMS20")).contains(QLatin1String("vICMSDeson")));
}

// ---- PIS and COFINS ------------------------------------------------------------------------

struct ContributionCase {
    // 55 for an NF-e and 65 for an NFC-e. The zero rule in the cases depends on it.
    int model;
    const char* cst;
    // The amounts come in two forms: base and percentage, such as 100 at 1.65 % giving 1.65, or
    // quantity and amount per unit, such as 10 at 0.2 giving 2. The value is stored as given in
    // both.
    double vBC, rate, value, qBCProd, vAliqProd;
    // Written for PIS alone; the COFINS text is derived from it.
    const char* expectedPis; // empty: no group
};

TEST_F(ItemTaxes, PisAndCofinsFamilies) {
    // With amounts of zero, CST 01 disappears from model 65 but is written with zeros in model 55,
    // while CST 99 is written with zeros even in model 65. CST 07 carries nothing but its code. In
    // the family of 49 and 99 a quantity selects the quantity form, and without one the base and
    // percentage are written.
    const ContributionCase cases[] = {
        {55, "01", 100, 1.65, 1.65, 0, 0,
         "<PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS>"
         "</PISAliq></PIS>"},
        {55, "03", 0, 0, 2, 10, 0.2,
         "<PIS><PISQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.2000</vAliqProd>"
         "<vPIS>2.00</vPIS></PISQtde></PIS>"},
        {65, "07", 0, 0, 0, 0, 0, "<PIS><PISNT><CST>07</CST></PISNT></PIS>"},
        {65, "01", 0, 0, 0, 0, 0, ""},
        {55, "01", 0, 0, 0, 0, 0,
         "<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS>"
         "</PISAliq></PIS>"},
        {65, "99", 0, 0, 0, 0, 0,
         "<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS>"
         "</PISOutr></PIS>"},
        {55, "49", 0, 0, 3, 5, 0.6,
         "<PIS><PISOutr><CST>49</CST><qBCProd>5.0000</qBCProd><vAliqProd>0.6000</vAliqProd>"
         "<vPIS>3.00</vPIS></PISOutr></PIS>"},
    };
    for (const ContributionCase& c : cases) {
        // The fields of both records are set again for each row, so nothing carries over from the
        // row before.
        m_nfe.ide.mod = c.model;
        bool ok = false;
        // A reference into the item, so the assignments below change the document itself.
        TPIS& pis = Item().imposto.PIS;
        pis.CST = TextToCstPis(ok, QString::fromLatin1(c.cst));
        pis.vBC = c.vBC;
        pis.pPIS = c.rate;
        pis.vPIS = c.value;
        pis.qBCProd = c.qBCProd;
        pis.vAliqProd = c.vAliqProd;
        TCOFINS& cofins = Item().imposto.COFINS;
        cofins.CST = TextToCstCofins(ok, QString::fromLatin1(c.cst));
        cofins.vBC = c.vBC;
        cofins.pCOFINS = c.rate;
        cofins.vCOFINS = c.value;
        cofins.qBCProd = c.qBCProd;
        cofins.vAliqProd = c.vAliqProd;
        // One write serves both comparisons, as PIS and COFINS get the same numbers.
        m_writer.WriteXml();
        const QString xml = m_writer.Gerador.ArquivoFormatoXML;
        const QString expected = QString::fromLatin1(c.expectedPis);
        EXPECT_EQ(Fragment(xml, QStringLiteral("PIS")), expected) << c.model << " " << c.cst;
        // COFINS is the same group with its own names.
        QString cofinsExpected = expected;
        // Renames groups and fields alike: PISAliq becomes COFINSAliq, pPIS becomes pCOFINS and
        // vPIS becomes vCOFINS. An empty expectation stays empty.
        cofinsExpected.replace(QLatin1String("PIS"), QLatin1String("COFINS"));
        EXPECT_EQ(Fragment(xml, QStringLiteral("COFINS")), cofinsExpected)
            << c.model << " " << c.cst;
    }

    // Both forms in the "other" family: the alert, then the quantity form.
    m_nfe.ide.mod = 55;
    // The record still holds the last row, so vAliqProd is 0.6 and vPIS is 3. Setting vBC to 10
    // and qBCProd to 1 then fills both forms at once.
    TPIS& pis = Item().imposto.PIS;
    pis.CST = TqvCstPis::pis99;
    pis.vBC = 10;
    pis.qBCProd = 1;
    m_writer.WriteXml();
    // The text is matched in full because it names the four tags that exclude each other.
    EXPECT_TRUE(HasAlert(QStringLiteral(
        "ID:Q05/PISOutr(PISOutr) - As TAG <vBC> e <pPIS> não podem ser informadas em conjunto "
        "com as TAG <qBCProd> e <vAliqProd>.")));
}

TEST_F(ItemTaxes, ContributionSubstitutionGroups) {
    TCOFINSST& st = Item().imposto.COFINSST;
    // A value without a base or a quantity must not bring the group in.
    st.vCOFINS = 3;
    EXPECT_EQ(Write(QStringLiteral("COFINSST")), QString());
    // Both forms are filled and agree on the value: 100 at 3 % and 2 units at 1.5 each give 3.
    st.vBC = 100;
    st.pCOFINS = 3;
    st.qBCProd = 2;
    st.vAliqProd = 1.5;
    m_writer.WriteXml();
    const QString xml = m_writer.Gerador.ArquivoFormatoXML;
    // With both forms present the group is written twice, once per form and each time with the
    // same value, and the conflict is reported as an alert.
    EXPECT_TRUE(xml.contains(QLatin1String(
        "<COFINSST><vBC>100.00</vBC><pCOFINS>3.0000</pCOFINS><vCOFINS>3.00</vCOFINS></COFINSST>"
        "<COFINSST><qBCProd>2.0000</qBCProd><vAliqProd>1.5000</vAliqProd><vCOFINS>3.00</vCOFINS>"
        "</COFINSST>")));
    EXPECT_TRUE(HasAlert(QStringLiteral("ID:T01/COFINSST")));
}

// ---- IPI, II, ISSQN and the interstate sharing
// -------------------------------------------------------------

TEST_F(ItemTaxes, IpiFamiliesAndModel) {
    // Stays valid through the test, since the later reset assigns to the same record in the
    // document.
    TIPI& ipi = Item().imposto.IPI;
    ipi.CST = TqvCstIpi::ipi53;
    EXPECT_EQ(Write(QStringLiteral("IPI")), QString()); // never in an NFC-e
    m_nfe.ide.mod = 55;
    EXPECT_EQ(Write(QStringLiteral("IPI")),
              QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"));
    // The writer stores the default code in the document itself, so a write can change the TNFe it
    // was given.
    EXPECT_EQ(ipi.cEnq, QStringLiteral("999"));

    // Also clears the cEnq that the previous write filled in, so the next expected group shows the
    // default being applied again.
    ipi = TIPI();
    EXPECT_EQ(Write(QStringLiteral("IPI")), QString()); // taxed "00" with nothing to say
    ipi.CST = TqvCstIpi::ipi50;
    ipi.vBC = 100;
    ipi.pIPI = 10;
    ipi.vIPI = 10;
    EXPECT_EQ(Write(QStringLiteral("IPI")),
              QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC>"
                             "<pIPI>10.0000</pIPI><vIPI>10.00</vIPI></IPITrib></IPI>"));
    // Base and percentage are still set, so both forms are now filled. They agree, as 100 at 10 %
    // and 2 units at 5 give 10; the quantity form is written and an alert is raised.
    ipi.qUnid = 2;
    ipi.vUnid = 5;
    EXPECT_EQ(Write(QStringLiteral("IPITrib")),
              QStringLiteral("<IPITrib><CST>50</CST><qUnid>2.0000</qUnid><vUnid>5.0000</vUnid>"
                             "<vIPI>10.00</vIPI></IPITrib>"));
    EXPECT_TRUE(HasAlert(QStringLiteral("ID:O07/IPITrib")));
}

// CFOP codes that start with 3 are entries from abroad. For such an item II is written even with
// zero amounts, while for the domestic sale 5102 a zero II is left out.
TEST_F(ItemTaxes, ImportTaxByCfop) {
    Item().prod.SetCFOP(QStringLiteral("3102"));
    EXPECT_EQ(Write(QStringLiteral("II")),
              QStringLiteral("<II><vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII>"
                             "<vIOF>0.00</vIOF></II>"));
    Item().prod.SetCFOP(QStringLiteral("5102"));
    EXPECT_EQ(Write(QStringLiteral("II")), QString());
}

// Whether an item with service data gets ISSQN in place of ICMS depends on the version, so the
// same item is written in three of them.
TEST_F(ItemTaxes, ServiceBranchByVersion) {
    m_nfe.ide.mod = 55;
    TISSQN& iss = Item().imposto.ISSQN;
    // These two fields mark the item as a service. They remain set for the rest of the test.
    iss.cListServ = QStringLiteral("14.01");
    iss.cMunFG = 3550308;
    m_nfe.infNFe.versao = 3.1;
    m_writer.WriteXml();
    // ISSQN takes the place of ICMS, while PIS and COFINS are still written.
    EXPECT_EQ(ChildNames(m_writer.Gerador.ArquivoFormatoXML, QStringLiteral("imposto")),
              QStringList({"ISSQN", "PIS", "COFINS"}));
    // The base, rate and amount appear although they were never set, and the two indicators close
    // the group.
    EXPECT_EQ(
        ChildNames(m_writer.Gerador.ArquivoFormatoXML, QStringLiteral("ISSQN")),
        QStringList({"vBC", "vAliq", "vISSQN", "cMunFG", "cListServ", "indISS", "indIncentivo"}));
    m_nfe.infNFe.versao = 3.0;
    m_writer.WriteXml();
    // In 3.00 the item falls back to ICMS even though its service data is unchanged.
    EXPECT_EQ(ChildNames(m_writer.Gerador.ArquivoFormatoXML, QStringLiteral("imposto")),
              QStringList({"ICMS", "PIS", "COFINS"}));

    m_nfe.infNFe.versao = 2.0;
    // The 2.00 form of the group ends with cSitTrib, written as N for stNormal, where 3.10 has the
    // indicators.
    iss.cSitTrib = TqvCSitTrib::stNormal;
    iss.vBC = 50;
    m_writer.WriteXml();
    EXPECT_EQ(ChildNames(m_writer.Gerador.ArquivoFormatoXML, QStringLiteral("imposto")),
              QStringList({"ISSQN", "PIS", "COFINS"}));
    EXPECT_TRUE(m_writer.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("<cListServ>14.01</cListServ><cSitTrib>N</cSitTrib></ISSQN>")));
}

TEST_F(ItemTaxes, InterstateSharingOnlyWithItsShare) {
    TICMSUFDest& u = Item().imposto.ICMSUFDest;
    // A base and an interstate rate alone do not bring the group in; the share pICMSInterPart must
    // be set as well.
    u.vBCUFDest = 100;
    u.pICMSInter = 12;
    EXPECT_EQ(Write(QStringLiteral("ICMSUFDest")), QString());
    u.pICMSInterPart = 100;
    // Once the share is there the whole group is written, with zeros for what was not set.
    // pICMSInter has two decimals, the other rates four.
    EXPECT_EQ(Write(QStringLiteral("ICMSUFDest")),
              QStringLiteral("<ICMSUFDest><vBCUFDest>100.00</vBCUFDest><vBCFCPUFDest>0.00"
                             "</vBCFCPUFDest><pFCPUFDest>0.0000</pFCPUFDest><pICMSUFDest>0.0000"
                             "</pICMSUFDest><pICMSInter>12.00</pICMSInter><pICMSInterPart>"
                             "100.0000</pICMSInterPart><vFCPUFDest>0.00</vFCPUFDest><vICMSUFDest>"
                             "0.00</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>"));
}

} // namespace
