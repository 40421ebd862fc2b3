/*
 * Converts the tax situation enumerations to and from the codes used in the XML, by means of
 * constant tables of text and value pairs. The macros at the end turn each table into the public
 * functions. Where writing and reading differ, as for CSOSN and the ICMS CST, each direction has
 * its own table. The order of the pairs matters when reading: a text without a pair yields the
 * value of the first pair, so new pairs belong after it.
 */
#include "nfe/model/TaxSituationCodes.h"

#include "nfe/model/CodeConversion.h"

#include <iterator>

namespace qv::nfe {

namespace {

using OR = TqvOrig;
// The codes equal the enumeration's positions here, which is not so in several tables below. An
// unknown text reads as oeNacional, the first pair.
constexpr TEnumCodePair<OR> kOrig[] = {
    {"0", OR::oeNacional},
    {"1", OR::oeEstrangeiraImportacaoDireta},
    {"2", OR::oeEstrangeiraAdquiridaBrasil},
    {"3", OR::oeNacionalConteudoImportacaoSuperior40},
    {"4", OR::oeNacionalProcessosBasicos},
    {"5", OR::oeNacionalConteudoImportacaoInferiorIgual40},
    {"6", OR::oeEstrangeiraImportacaoDiretaSemSimilar},
    {"7", OR::oeEstrangeiraAdquiridaBrasilSemSimilar},
    {"8", OR::oeNacionalConteudoImportacaoSuperior70},
};

// CSOSN: the writing table carries "0" for the empty situation, the reading
// table the empty text; the other pairs are shared.
using SN = TqvCsosn;
// A new CSOSN must be added here and to the reading table alike. The empty situation does not
// return by a match: it is written "0", which the reading table lacks, and comes back as
// csosnVazio only because that is the first pair there.
constexpr TEnumCodePair<SN> kCsosnWrite[] = {
    {"0", SN::csosnVazio}, {"101", SN::csosn101}, {"102", SN::csosn102}, {"103", SN::csosn103},
    {"201", SN::csosn201}, {"202", SN::csosn202}, {"203", SN::csosn203}, {"300", SN::csosn300},
    {"400", SN::csosn400}, {"500", SN::csosn500}, {"900", SN::csosn900},
};
constexpr TEnumCodePair<SN> kCsosnRead[] = {
    {"", SN::csosnVazio},  {"101", SN::csosn101}, {"102", SN::csosn102}, {"103", SN::csosn103},
    {"201", SN::csosn201}, {"202", SN::csosn202}, {"203", SN::csosn203}, {"300", SN::csosn300},
    {"400", SN::csosn400}, {"500", SN::csosn500}, {"900", SN::csosn900},
};

// CST: both tables begin with the empty situation, so an unknown code reads
// as no situation. The variants are written with their base code.
using CI = TqvCstIcms;
// Several values share a text, which is harmless when the search goes by value: cst90, cst91 and
// cstPart90 all give "90". Reading from this table could not tell them apart, hence the separate
// one below.
constexpr TEnumCodePair<CI> kCstIcmsWrite[] = {
    {"", CI::cstVazio},   {"00", CI::cst00},     {"10", CI::cst10},     {"20", CI::cst20},
    {"30", CI::cst30},    {"40", CI::cst40},     {"41", CI::cst41},     {"45", CI::cst45},
    {"50", CI::cst50},    {"51", CI::cst51},     {"60", CI::cst60},     {"70", CI::cst70},
    {"80", CI::cst80},    {"81", CI::cst81},     {"90", CI::cst90},     {"90", CI::cst91},
    {"SN", CI::cstSN},    {"10", CI::cstPart10}, {"90", CI::cstPart90}, {"41", CI::cstRep41},
    {"60", CI::cstRep60},
};
// Each text is unique here. A variant does not survive a round trip: "10part" reads as cstPart10,
// which is written "10", and that reads back as cst10.
constexpr TEnumCodePair<CI> kCstIcmsRead[] = {
    {"", CI::cstVazio},        {"00", CI::cst00},       {"10", CI::cst10},
    {"20", CI::cst20},         {"30", CI::cst30},       {"40", CI::cst40},
    {"41", CI::cst41},         {"45", CI::cst45},       {"50", CI::cst50},
    {"51", CI::cst51},         {"60", CI::cst60},       {"70", CI::cst70},
    {"80", CI::cst80},         {"81", CI::cst81},       {"90", CI::cst90},
    {"91", CI::cst91},         {"SN", CI::cstSN},       {"10part", CI::cstPart10},
    {"90part", CI::cstPart90}, {"41rep", CI::cstRep41}, {"60rep", CI::cstRep60},
};
// Both tables must cover the 21 values of TqvCstIcms. The check counts pairs only, so a value
// listed twice in place of another would still compile.
static_assert(std::size(kCstIcmsWrite) == 21 && std::size(kCstIcmsRead) == 21);

using BC = TqvModBC;
// The empty text has its own pair, but not the first one: "" reads as dbiNenhum, while an unknown
// code reads as dbiMargemValorAgregado.
constexpr TEnumCodePair<BC> kModBC[] = {
    {"0", BC::dbiMargemValorAgregado}, {"1", BC::dbiPauta}, {"2", BC::dbiPrecoTabelado},
    {"3", BC::dbiValorOperacao},       {"", BC::dbiNenhum},
};

using BS = TqvModBCST;
// No pair stands for an absent modality, so an empty text reads as the first pair,
// dbisPrecoTabelado.
constexpr TEnumCodePair<BS> kModBCST[] = {
    {"0", BS::dbisPrecoTabelado},       {"1", BS::dbisListaNegativa},
    {"2", BS::dbisListaPositiva},       {"3", BS::dbisListaNeutra},
    {"4", BS::dbisMargemValorAgregado}, {"5", BS::dbisPauta},
    {"6", BS::dbisValordaOperacao},
};

using MD = TqvMotDesICMS;
// The codes jump from "12" to "16" and then to "90", so they cannot be derived from the
// enumeration's positions.
constexpr TEnumCodePair<MD> kMotDesICMS[] = {
    {"1", MD::mdiTaxi},
    {"2", MD::mdiDeficienteFisico},
    {"3", MD::mdiProdutorAgropecuario},
    {"4", MD::mdiFrotistaLocadora},
    {"5", MD::mdiDiplomaticoConsular},
    {"6", MD::mdiAmazoniaLivreComercio},
    {"7", MD::mdiSuframa},
    {"8", MD::mdiVendaOrgaosPublicos},
    {"9", MD::mdiOutros},
    {"10", MD::mdiDeficienteCondutor},
    {"11", MD::mdiDeficienteNaoCondutor},
    {"12", MD::mdiOrgaoFomento},
    {"16", MD::mdiOlimpiadaRio2016},
    {"90", MD::mdiSolicitadoFisco},
};

using IP = TqvCstIpi;
// The pairs follow the enumeration's order, not the numeric one; "00" has to stay first to remain
// the result for an unknown code.
constexpr TEnumCodePair<IP> kCstIpi[] = {
    {"00", IP::ipi00}, {"49", IP::ipi49}, {"50", IP::ipi50}, {"99", IP::ipi99}, {"01", IP::ipi01},
    {"02", IP::ipi02}, {"03", IP::ipi03}, {"04", IP::ipi04}, {"05", IP::ipi05}, {"51", IP::ipi51},
    {"52", IP::ipi52}, {"53", IP::ipi53}, {"54", IP::ipi54}, {"55", IP::ipi55},
};

using PS = TqvCstPis;
constexpr TEnumCodePair<PS> kCstPis[] = {
    {"01", PS::pis01}, {"02", PS::pis02}, {"03", PS::pis03}, {"04", PS::pis04}, {"05", PS::pis05},
    {"06", PS::pis06}, {"07", PS::pis07}, {"08", PS::pis08}, {"09", PS::pis09}, {"49", PS::pis49},
    {"50", PS::pis50}, {"51", PS::pis51}, {"52", PS::pis52}, {"53", PS::pis53}, {"54", PS::pis54},
    {"55", PS::pis55}, {"56", PS::pis56}, {"60", PS::pis60}, {"61", PS::pis61}, {"62", PS::pis62},
    {"63", PS::pis63}, {"64", PS::pis64}, {"65", PS::pis65}, {"66", PS::pis66}, {"67", PS::pis67},
    {"70", PS::pis70}, {"71", PS::pis71}, {"72", PS::pis72}, {"73", PS::pis73}, {"74", PS::pis74},
    {"75", PS::pis75}, {"98", PS::pis98}, {"99", PS::pis99},
};
// One pair for each value of TqvCstPis; the number changes together with the enumeration.
static_assert(std::size(kCstPis) == 33);

using CO = TqvCstCofins;
// The same codes as in kCstPis, but for a separate type, so a code added to one table does not
// reach the other.
constexpr TEnumCodePair<CO> kCstCofins[] = {
    {"01", CO::cof01}, {"02", CO::cof02}, {"03", CO::cof03}, {"04", CO::cof04}, {"05", CO::cof05},
    {"06", CO::cof06}, {"07", CO::cof07}, {"08", CO::cof08}, {"09", CO::cof09}, {"49", CO::cof49},
    {"50", CO::cof50}, {"51", CO::cof51}, {"52", CO::cof52}, {"53", CO::cof53}, {"54", CO::cof54},
    {"55", CO::cof55}, {"56", CO::cof56}, {"60", CO::cof60}, {"61", CO::cof61}, {"62", CO::cof62},
    {"63", CO::cof63}, {"64", CO::cof64}, {"65", CO::cof65}, {"66", CO::cof66}, {"67", CO::cof67},
    {"70", CO::cof70}, {"71", CO::cof71}, {"72", CO::cof72}, {"73", CO::cof73}, {"74", CO::cof74},
    {"75", CO::cof75}, {"98", CO::cof98}, {"99", CO::cof99},
};
static_assert(std::size(kCstCofins) == 33);

using ST = TqvCSitTrib;
// With the empty text in the first pair, an absent and an unknown code both read as stVazio.
constexpr TEnumCodePair<ST> kCSitTrib[] = {
    {"", ST::stVazio},       {"N", ST::stNormal}, {"R", ST::stRetida},
    {"S", ST::stSubstituta}, {"I", ST::stIsenta},
};

using IS = TqvIndISS;
// The codes start at "1" while the enumeration starts at 0: iiExigivel is 0 and is written "1", so
// casting the value would give the wrong code.
constexpr TEnumCodePair<IS> kIndISS[] = {
    {"1", IS::iiExigivel},
    {"2", IS::iiNaoIncidencia},
    {"3", IS::iiIsencao},
    {"4", IS::iiExportacao},
    {"5", IS::iiImunidade},
    {"6", IS::iiExigSuspDecisaoJudicial},
    {"7", IS::iiExigSuspProcessoAdm},
};

using IN = TqvIndIncentivo;
// The negative answer is "2", not "0"; a text other than these two reads as iiSim.
constexpr TEnumCodePair<IN> kIndIncentivo[] = {
    {"1", IN::iiSim},
    {"2", IN::iiNao},
};

using RT = TqvCRegTrib;
// Table order and enumeration order differ: rtNenhum has the value 6 but the code "0", and
// rtMicroempresaMunicipal has the value 0 but the code "1".
constexpr TEnumCodePair<RT> kCRegTrib[] = {
    {"0", RT::rtNenhum},      {"1", RT::rtMicroempresaMunicipal},
    {"2", RT::rtEstimativa},  {"3", RT::rtSociedadeProfissionais},
    {"4", RT::rtCooperativa}, {"5", RT::rtMEI},
    {"6", RT::rtMEEPP},
};

// ICMS subgroups. Values missing from these tables write the empty text.
constexpr TEnumCodePair<SN> kCsosnIcmsSnGroup[] = {
    {"101", SN::csosn101}, {"102", SN::csosn102}, {"102", SN::csosn103}, {"102", SN::csosn300},
    {"102", SN::csosn400}, {"201", SN::csosn201}, {"202", SN::csosn202}, {"202", SN::csosn203},
    {"500", SN::csosn500}, {"900", SN::csosn900},
};

// Groups the values exactly as the table above does, so the two must change together: csosn300
// gives "102" there and "10d" here, csosn203 gives "202" and "10f". The empty situation is in
// neither.
constexpr TEnumCodePair<SN> kCsosnGroupId[] = {
    {"10c", SN::csosn101}, {"10d", SN::csosn102}, {"10d", SN::csosn103}, {"10d", SN::csosn300},
    {"10d", SN::csosn400}, {"10e", SN::csosn201}, {"10f", SN::csosn202}, {"10f", SN::csosn203},
    {"10g", SN::csosn500}, {"10h", SN::csosn900},
};

// Keeps apart what the written code merges: cst41 and cstRep41 are both written "41", but their
// groups are "06" and "10b". Conversely, 40, 41 and 50 share one group, as do the two partition
// variants.
constexpr TEnumCodePair<CI> kCstIcmsGroupId[] = {
    {"02", CI::cst00},     {"03", CI::cst10},      {"04", CI::cst20},      {"05", CI::cst30},
    {"06", CI::cst40},     {"06", CI::cst41},      {"06", CI::cst50},      {"07", CI::cst51},
    {"08", CI::cst60},     {"09", CI::cst70},      {"10", CI::cst80},      {"11", CI::cst81},
    {"12", CI::cst90},     {"10a", CI::cstPart10}, {"10a", CI::cstPart90}, {"10b", CI::cstRep41},
    {"10b", CI::cstRep60},
};

} // namespace

// These stand outside the unnamed namespace because they define the functions declared in the
// header. The first macro makes both directions from one table; the other two make one direction
// each, for the split tables. The group tables get a writer only, since a shared text such as
// "10d" could not be traced back to one value.
QV_DEFINE_CODE_CONVERSION(TqvOrig, OrigToText, TextToOrig, kOrig)
QV_DEFINE_TO_TEXT(TqvCsosn, CsosnToText, kCsosnWrite)
QV_DEFINE_TEXT_TO(TqvCsosn, TextToCsosn, kCsosnRead)
QV_DEFINE_TO_TEXT(TqvCstIcms, CstIcmsToText, kCstIcmsWrite)
QV_DEFINE_TEXT_TO(TqvCstIcms, TextToCstIcms, kCstIcmsRead)
QV_DEFINE_CODE_CONVERSION(TqvModBC, ModBCToText, TextToModBC, kModBC)
QV_DEFINE_CODE_CONVERSION(TqvModBCST, ModBCSTToText, TextToModBCST, kModBCST)
QV_DEFINE_CODE_CONVERSION(TqvMotDesICMS, MotDesICMSToText, TextToMotDesICMS, kMotDesICMS)
QV_DEFINE_CODE_CONVERSION(TqvCstIpi, CstIpiToText, TextToCstIpi, kCstIpi)
QV_DEFINE_CODE_CONVERSION(TqvCstPis, CstPisToText, TextToCstPis, kCstPis)
QV_DEFINE_CODE_CONVERSION(TqvCstCofins, CstCofinsToText, TextToCstCofins, kCstCofins)
QV_DEFINE_CODE_CONVERSION(TqvCSitTrib, CSitTribToText, TextToCSitTrib, kCSitTrib)
QV_DEFINE_CODE_CONVERSION(TqvIndISS, IndISSToText, TextToIndISS, kIndISS)
QV_DEFINE_CODE_CONVERSION(TqvIndIncentivo, IndIncentivoToText, TextToIndIncentivo, kIndIncentivo)
QV_DEFINE_CODE_CONVERSION(TqvCRegTrib, CRegTribToText, TextToCRegTrib, kCRegTrib)

QV_DEFINE_TO_TEXT(TqvCsosn, CsosnToIcmsSnGroup, kCsosnIcmsSnGroup)
QV_DEFINE_TO_TEXT(TqvCsosn, CsosnToGroupId, kCsosnGroupId)
QV_DEFINE_TO_TEXT(TqvCstIcms, CstIcmsToGroupId, kCstIcmsGroupId)

} // namespace qv::nfe
