/*
 * Checks the tables that turn the enumerators of document fields into their written codes and
 * back. Each pair of functions is tested from both sides: the codes are listed in ordinal order,
 * then every value is written and read again. The later tests cover what a round trip can't show,
 * namely empty codes, unknown codes, their fallback values and ordinals outside the enumeration.
 * Reordering an enumeration breaks these tests even if all its codes survive.
 */
#include "nfe/model/DocumentFieldCodes.h"

#include "CodeTableTestHelpers.h"

using namespace qv::nfe;

namespace {

TEST(DocumentFieldCodes, CodesInOrdinalOrder) {
    // An empty code shows up as an empty piece of the joined text: the trailing comma here means
    // that ipNenhum, ordinal 3, is written as nothing. For the ECF models below the empty code
    // comes first.
    EXPECT_EQ(CodesInOrder(IndPagToText, TqvIndPag::ipNenhum), "0,1,2,");
    EXPECT_EQ(CodesInOrder(TpImpToText, TqvTipoImpressao::tiMsgEletronica), "0,1,2,3,4,5");
    EXPECT_EQ(CodesInOrder(TpEmisToText, TqvTipoEmissao::teOffLine), "1,2,3,4,5,6,7,8,9");
    EXPECT_EQ(CodesInOrder(TpAmbToText, TqvTipoAmbiente::taHomologacao), "1,2");
    EXPECT_EQ(CodesInOrder(ProcEmiToText, TqvProcEmi::peContribuinteAplicativoFisco), "0,1,2,3");
    EXPECT_EQ(CodesInOrder(TpNFToText, TqvTpNF::tnSaida), "0,1");
    EXPECT_EQ(CodesInOrder(IdDestToText, TqvIdDest::doExterior), "1,2,3");
    EXPECT_EQ(CodesInOrder(IndFinalToText, TqvIndFinal::cfConsumidorFinal), "0,1");
    EXPECT_EQ(CodesInOrder(IndPresToText, TqvIndPres::pcOutros), "0,1,2,3,4,5,9");
    EXPECT_EQ(CodesInOrder(EcfModelToText, TqvModECF::ECFModRef2D), ",2B,2C,2D");
    EXPECT_EQ(CodesInOrder(CrtToText, TqvCrt::crtMEI), "1,2,3,4");
    EXPECT_EQ(CodesInOrder(IndIEDestToText, TqvIndIEDest::inNaoContribuinte), "1,2,9");
    // The order is reversed on purpose in the expectation: ordinal 0 is written 1 and ordinal 1 is
    // written 0, so a cast can't replace the table.
    EXPECT_EQ(CodesInOrder(IndTotToText, TqvIndTot::itNaoSomaTotalNFe), "1,0");
    EXPECT_EQ(CodesInOrder(TpViaTranspToText, TqvTpViaTransp::tvEmMaos),
              "1,2,3,4,5,6,7,8,9,10,11,12");
    EXPECT_EQ(CodesInOrder(TpIntermedioToText, TqvTpIntermedio::tiEncomenda), "1,2,3");
    EXPECT_EQ(CodesInOrder(IndProcToText, TqvIndProc::ipOutros), "0,1,2,3,9");
    EXPECT_EQ(CodesInOrder(TPagToText, TqvTPag::fpOutro),
              "01,02,03,04,05,10,11,12,13,14,15,16,17,18,19,90,98,99");
    EXPECT_EQ(CodesInOrder(TpIntegraToText, TqvTpIntegra::tiPagNaoIntegrado), ",1,2");
    EXPECT_EQ(
        CodesInOrder(TBandToText, TqvTBand::bcOutros),
        "01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,99");
}

// The ok flag matters as much as the value here. A code that failed to read would often fall back
// to ordinal 0, which looks right for the first enumerator.
TEST(DocumentFieldCodes, EveryValueReadsBackFromItsCode) {
    ExpectRoundTrip(IndPagToText, TextToIndPag, TqvIndPag::ipNenhum);
    ExpectRoundTrip(TpImpToText, TextToTpImp, TqvTipoImpressao::tiMsgEletronica);
    ExpectRoundTrip(TpEmisToText, TextToTpEmis, TqvTipoEmissao::teOffLine);
    ExpectRoundTrip(TpAmbToText, TextToTpAmb, TqvTipoAmbiente::taHomologacao);
    ExpectRoundTrip(ProcEmiToText, TextToProcEmi, TqvProcEmi::peContribuinteAplicativoFisco);
    ExpectRoundTrip(TpNFToText, TextToTpNF, TqvTpNF::tnSaida);
    ExpectRoundTrip(IdDestToText, TextToIdDest, TqvIdDest::doExterior);
    ExpectRoundTrip(IndFinalToText, TextToIndFinal, TqvIndFinal::cfConsumidorFinal);
    ExpectRoundTrip(IndPresToText, TextToIndPres, TqvIndPres::pcOutros);
    ExpectRoundTrip(EcfModelToText, TextToEcfModel, TqvModECF::ECFModRef2D);
    ExpectRoundTrip(CrtToText, TextToCrt, TqvCrt::crtMEI);
    ExpectRoundTrip(IndIEDestToText, TextToIndIEDest, TqvIndIEDest::inNaoContribuinte);
    ExpectRoundTrip(IndTotToText, TextToIndTot, TqvIndTot::itNaoSomaTotalNFe);
    ExpectRoundTrip(TpViaTranspToText, TextToTpViaTransp, TqvTpViaTransp::tvEmMaos);
    ExpectRoundTrip(TpIntermedioToText, TextToTpIntermedio, TqvTpIntermedio::tiEncomenda);
    ExpectRoundTrip(IndProcToText, TextToIndProc, TqvIndProc::ipOutros);
    ExpectRoundTrip(TPagToText, TextToTPag, TqvTPag::fpOutro);
    ExpectRoundTrip(TpIntegraToText, TextToTpIntegra, TqvTpIntegra::tiPagNaoIntegrado);
    ExpectRoundTrip(TBandToText, TextToTBand, TqvTBand::bcOutros);
}

TEST(DocumentFieldCodes, EmptyCodeReadsOnlyWhereTheTableHasIt) {
    // The empty code is a real entry in these three tables, so it reads with ok true. In the next
    // three tables it is unknown, and ordinal 0 is only the fallback.
    ExpectReads(TextToIndPag, {{"", 3, true}});
    ExpectReads(TextToEcfModel, {{"", 0, true}});
    ExpectReads(TextToTpIntegra, {{"", 0, true}});
    ExpectReads(TextToTpAmb, {{"", 0, false}});
    ExpectReads(TextToTpEmis, {{"", 0, false}});
    ExpectReads(TextToTPag, {{"", 0, false}});
}

TEST(DocumentFieldCodes, UnknownCodesFallBackWithOkFalse) {
    // Ordinals and codes drift apart: emission types start at 1, so code 9 is ordinal 8, and 0 is
    // unknown.
    ExpectReads(TextToTpEmis, {{"0", 0, false}, {"9", 8, true}});
    ExpectReads(TextToIndPres, {{"6", 0, false}, {"9", 6, true}});
    ExpectReads(TextToTBand, {{"28", 0, false}, {"99", 27, true}});
    // Texts aren't trimmed, so a leading space makes a valid code unknown.
    ExpectReads(TextToTpAmb, {{" 1", 0, false}, {"3", 0, false}, {"2", 1, true}});
    // Letters match in either case: 2b reads like 2B.
    ExpectReads(TextToEcfModel, {{"2b", 1, true}, {"2E", 0, false}});
    // Codes are compared as text and not as numbers, so 1 doesn't match 01. The gap between 05 and
    // 10 makes 17 the thirteenth entry, ordinal 12.
    ExpectReads(TextToTPag, {{"1", 0, false}, {"17", 12, true}});
}

TEST(DocumentFieldCodes, TaxRegimeTableStartsWithTheEmptyCodeOfTheNormalRegime) {
    // Empty and unknown codes both give the regime written "3".
    ExpectReads(TextToCrt, {{"", 2, true}, {"5", 2, false}, {"1", 0, true}, {"4", 3, true}});
    // This regime can be read from two codes, the empty one and 3, but it must be written as 3. A
    // search that stopped at the first entry for the value would write the empty code.
    EXPECT_EQ(CrtToText(TqvCrt::crtRegimeNormal), "3");
}

TEST(DocumentFieldCodes, TotalIndicatorFallsBackToTheValueWrittenZero) {
    // The fallback is ordinal 1, not the usual 0, so an unreadable indicator means that the item
    // isn't added to the total. Only the ok flag separates that from a real 0.
    ExpectReads(TextToIndTot, {{"1", 0, true}, {"0", 1, true}, {"2", 1, false}, {"", 1, false}});
    EXPECT_EQ(IndTotToText(TqvIndTot::itSomaTotalNFe), "1");
    EXPECT_EQ(IndTotToText(TqvIndTot::itNaoSomaTotalNFe), "0");
}

TEST(DocumentFieldCodes, ValueOutsideTheEnumerationWritesEmpty) {
    // One ordinal lies above the range and one below it. Both limits need a check before the table
    // is indexed.
    EXPECT_EQ(TpAmbToText(static_cast<TqvTipoAmbiente>(7)), QString());
    EXPECT_EQ(TBandToText(static_cast<TqvTBand>(-1)), QString());
}

} // namespace
