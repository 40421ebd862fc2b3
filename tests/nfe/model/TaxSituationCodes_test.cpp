/*
 * Pins the tables that turn tax-situation enums into the codes of the invoice layout and back.
 * CodesInOrder and ExpectRoundTrip run over an enum up to the last value they are given, so a
 * value added or moved in the middle shows up as a changed list. ExpectReads takes single texts,
 * each with the ordinal it must give and whether the reading counts as successful. The last test
 * covers the step from an ICMS situation to its XML subgroup name and id.
 */
#include "nfe/model/TaxSituationCodes.h"

#include "CodeTableTestHelpers.h"

using namespace qv::nfe;

namespace {

using CI = TqvCstIcms;
using SN = TqvCsosn;

TEST(TaxSituationCodes, CodesInOrdinalOrder) {
    EXPECT_EQ(CodesInOrder(OrigToText, TqvOrig::oeNacionalConteudoImportacaoSuperior70),
              "0,1,2,3,4,5,6,7,8");
    EXPECT_EQ(CodesInOrder(CsosnToText, SN::csosn900), "0,101,102,103,201,202,203,300,400,500,900");
    // Codes repeat after the first 90: the Part and Rep variants give 10, 90 and 41, the empty
    // situation gives an empty text, cst91 gives 90, then come SN and the 60 of cstRep60.
    EXPECT_EQ(CodesInOrder(CstIcmsToText, CI::cstRep60),
              "00,10,20,30,40,41,45,50,51,60,70,80,81,90,10,90,41,,90,SN,60");
    // The comma at the end is meant: the last value, dbiNenhum, has an empty code.
    EXPECT_EQ(CodesInOrder(ModBCToText, TqvModBC::dbiNenhum), "0,1,2,3,");
    EXPECT_EQ(CodesInOrder(ModBCSTToText, TqvModBCST::dbisValordaOperacao), "0,1,2,3,4,5,6");
    EXPECT_EQ(CodesInOrder(MotDesICMSToText, TqvMotDesICMS::mdiSolicitadoFisco),
              "1,2,3,4,5,6,7,8,9,10,11,12,16,90");
    EXPECT_EQ(CodesInOrder(CstIpiToText, TqvCstIpi::ipi55),
              "00,49,50,99,01,02,03,04,05,51,52,53,54,55");
    // PIS and COFINS use the same 33 codes in the same order, so one text serves both.
    const char* pisCofins = "01,02,03,04,05,06,07,08,09,49,50,51,52,53,54,55,56,"
                            "60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99";
    EXPECT_EQ(CodesInOrder(CstPisToText, TqvCstPis::pis99), pisCofins);
    EXPECT_EQ(CodesInOrder(CstCofinsToText, TqvCstCofins::cof99), pisCofins);
    // Here the empty code belongs to the first value, hence the leading comma.
    EXPECT_EQ(CodesInOrder(CSitTribToText, TqvCSitTrib::stIsenta), ",N,R,S,I");
    EXPECT_EQ(CodesInOrder(IndISSToText, TqvIndISS::iiExigSuspProcessoAdm), "1,2,3,4,5,6,7");
    EXPECT_EQ(CodesInOrder(IndIncentivoToText, TqvIndIncentivo::iiNao), "1,2");
    EXPECT_EQ(CodesInOrder(CRegTribToText, TqvCRegTrib::rtNenhum), "1,2,3,4,5,6,0");
}

TEST(TaxSituationCodes, EveryValueReadsBackFromItsCode) {
    // Where a call below has a list in braces, it names the values left out of the return trip
    // because their code reads back as another value or not at all.
    ExpectRoundTrip(OrigToText, TextToOrig, TqvOrig::oeNacionalConteudoImportacaoSuperior70);
    // The empty CSOSN is written "0", which does not read back.
    ExpectRoundTrip(CsosnToText, TextToCsosn, SN::csosn900, {SN::csosnVazio});
    // The variants are written with their base code.
    ExpectRoundTrip(CstIcmsToText, TextToCstIcms, CI::cstRep60,
                    {CI::cstPart10, CI::cstPart90, CI::cstRep41, CI::cstRep60, CI::cst91});
    ExpectRoundTrip(ModBCToText, TextToModBC, TqvModBC::dbiNenhum);
    ExpectRoundTrip(ModBCSTToText, TextToModBCST, TqvModBCST::dbisValordaOperacao);
    ExpectRoundTrip(MotDesICMSToText, TextToMotDesICMS, TqvMotDesICMS::mdiSolicitadoFisco);
    ExpectRoundTrip(CstIpiToText, TextToCstIpi, TqvCstIpi::ipi55);
    ExpectRoundTrip(CstPisToText, TextToCstPis, TqvCstPis::pis99);
    ExpectRoundTrip(CstCofinsToText, TextToCstCofins, TqvCstCofins::cof99);
    ExpectRoundTrip(CSitTribToText, TextToCSitTrib, TqvCSitTrib::stIsenta);
    ExpectRoundTrip(IndISSToText, TextToIndISS, TqvIndISS::iiExigSuspProcessoAdm);
    ExpectRoundTrip(IndIncentivoToText, TextToIndIncentivo, TqvIndIncentivo::iiNao);
    ExpectRoundTrip(CRegTribToText, TextToCRegTrib, TqvCRegTrib::rtNenhum);
}

TEST(TaxSituationCodes, CstIcmsReadsVariantsOnlyFromTheirOwnCodes) {
    // Letter case is ignored and the suffix decides: 10PART gives cstPart10, plain 10 gives cst10.
    // An unknown text such as 99 gives cstVazio just as an empty one does, so only the flag tells
    // a bad code from an empty one.
    ExpectReads(TextToCstIcms, {
                                   {"10PART", static_cast<int>(CI::cstPart10), true},
                                   {"90part", static_cast<int>(CI::cstPart90), true},
                                   {"41Rep", static_cast<int>(CI::cstRep41), true},
                                   {"60rep", static_cast<int>(CI::cstRep60), true},
                                   {"91", static_cast<int>(CI::cst91), true},
                                   {"10", static_cast<int>(CI::cst10), true},
                                   {"90", static_cast<int>(CI::cst90), true},
                                   {"41", static_cast<int>(CI::cst41), true},
                                   {"60", static_cast<int>(CI::cst60), true},
                                   {"sn", static_cast<int>(CI::cstSN), true},
                                   {"", static_cast<int>(CI::cstVazio), true},
                                   {"99", static_cast<int>(CI::cstVazio), false},
                                   {"0", static_cast<int>(CI::cstVazio), false},
                               });
    // Writing drops the suffix, so a variant that is written and read again comes back as its
    // base: cstPart10 becomes 10 and then cst10.
    EXPECT_EQ(CstIcmsToText(CI::cstPart10), "10");
    EXPECT_EQ(CstIcmsToText(CI::cstPart90), "90");
    EXPECT_EQ(CstIcmsToText(CI::cstRep41), "41");
    EXPECT_EQ(CstIcmsToText(CI::cstRep60), "60");
    // 91 is accepted when read but written as 90, so it returns as cst90.
    EXPECT_EQ(CstIcmsToText(CI::cst91), "90");
    EXPECT_EQ(CstIcmsToText(CI::cstVazio), "");
}

TEST(TaxSituationCodes, CsosnWritesZeroButReadsEmptyForTheEmptySituation) {
    EXPECT_EQ(CsosnToText(SN::csosnVazio), "0");
    // The 0 written for the empty situation is reported as a failure when read, although the value
    // returned is still csosnVazio.
    ExpectReads(TextToCsosn, {
                                 {"", static_cast<int>(SN::csosnVazio), true},
                                 {"0", static_cast<int>(SN::csosnVazio), false},
                                 {"104", static_cast<int>(SN::csosnVazio), false},
                                 {"203", static_cast<int>(SN::csosn203), true},
                             });
}

TEST(TaxSituationCodes, FallbacksAndEmptyCodes) {
    // The number is the expected ordinal. An empty text is the valid fifth value, 4, while the
    // unknown code 4 falls back to ordinal 0 with a false flag.
    ExpectReads(TextToModBC, {{"", 4, true}, {"4", 0, false}});
    // The fallback here is the last value, ordinal 6, and not the first; the code 0 gives the same
    // ordinal but counts as read.
    ExpectReads(TextToCRegTrib, {{"", 6, false}, {"7", 6, false}, {"0", 6, true}, {"1", 0, true}});
    // Ordinals do not follow the numeric order of the codes: 00, 49, 50 and 99 come first, so 01
    // is ordinal 4.
    ExpectReads(TextToCstIpi, {{"00", 0, true}, {"01", 4, true}, {"48", 0, false}});
    ExpectReads(TextToCSitTrib, {{"n", 1, true}, {"X", 0, false}});
    // Codes 1 to 12 take ordinals 0 to 11, and the next code in the table is 16, so 13 fails and
    // 16 gives 12.
    ExpectReads(TextToMotDesICMS, {{"13", 0, false}, {"16", 12, true}});
    ExpectReads(TextToCstPis, {{"", 0, false}, {"57", 0, false}});
}

TEST(TaxSituationCodes, IcmsSubgroupNamesAndIds) {
    struct CsosnCase {
        SN value;
        const char* group;
        const char* id;
    };
    // Several situations share a subgroup: 102, 103, 300 and 400 go to group 102 with id 10d, and
    // 202 and 203 to group 202 with id 10f. The empty situation has neither name nor id.
    const CsosnCase csosnCases[] = {
        {SN::csosnVazio, "", ""},     {SN::csosn101, "101", "10c"}, {SN::csosn102, "102", "10d"},
        {SN::csosn103, "102", "10d"}, {SN::csosn201, "201", "10e"}, {SN::csosn202, "202", "10f"},
        {SN::csosn203, "202", "10f"}, {SN::csosn300, "102", "10d"}, {SN::csosn400, "102", "10d"},
        {SN::csosn500, "500", "10g"}, {SN::csosn900, "900", "10h"},
    };
    for (const CsosnCase& c : csosnCases) {
        EXPECT_EQ(CsosnToIcmsSnGroup(c.value), c.group) << static_cast<int>(c.value);
        EXPECT_EQ(CsosnToGroupId(c.value), c.id) << static_cast<int>(c.value);
    }

    QStringList ids;
    // Walks the enum by ordinal, so it needs values without gaps from 0 to cstRep60. Codes 40, 41
    // and 50 share id 06, both Part variants share 10a and both Rep variants 10b; 45, the empty
    // situation, 91 and SN give an empty id.
    for (int i = 0; i <= static_cast<int>(CI::cstRep60); ++i)
        ids << CstIcmsToGroupId(static_cast<CI>(i));
    // 00 10 20 30 40 41 45 50 51 60 70 80 81 90 10part 90part 41rep (empty) 91 SN 60rep
    EXPECT_EQ(ids.join(QLatin1Char(',')),
              "02,03,04,05,06,06,,06,07,08,09,10,11,12,10a,10a,10b,,,,10b");
}

} // namespace
