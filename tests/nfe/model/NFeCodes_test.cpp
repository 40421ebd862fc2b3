/*
 * Checks the NF-e code tables together with the mappings that lead from a service to its schema
 * and from a version number to a layout version. A service name is read into a layout, the layout
 * gives a schema, and the schema gives the name used for the file. Unknown input mostly yields the
 * first enumerator with ok false, so the expectations look at the flag as well as the value.
 */
#include "nfe/model/NFeCodes.h"

#include "CodeTableTestHelpers.h"

#include <cmath>
#include <limits>

using namespace qv::nfe;

namespace {

using LY = TLayoutNFe;
using SC = TSchemaNFe;

TEST(NFeCodes, DocumentFieldCodesInOrdinalOrder) {
    EXPECT_EQ(CodesInOrder(ModelToText, TqvModeloDF::moNFCe), "55,65");
    EXPECT_EQ(CodesInOrder(VersaoDFToText, TqvVersaoDF::ve400), "2.00,3.00,3.10,4.00");
    EXPECT_EQ(CodesInOrder(VersaoQrCodeToText, TqvVersaoQrCode::veqr200), "0,1,2");
    EXPECT_EQ(CodesInOrder(FinNFeToText, TqvFinNFe::finDevolucao), "1,2,3,4");
    EXPECT_EQ(CodesInOrder(IndIntermedToText, TqvIndIntermed::iiComIntermediador), ",0,1");
    // The empty code can sit at either end: it is the first indicator of the intermediary, but the
    // last one of the scale.
    EXPECT_EQ(CodesInOrder(IndEscalaToText, TqvIndEscala::iesNenhum), "S,N,");
    // The value written 0 is the last enumerator, so ordinals and codes differ by one for the
    // first three and wrap at the end.
    EXPECT_EQ(CodesInOrder(TpOpToText, TqvTpOp::tovOutros), "1,2,3,0");
    EXPECT_EQ(CodesInOrder(CondVeicToText, TqvCondVeic::cvSemiAcabado), "1,2,3");
    EXPECT_EQ(CodesInOrder(TpArmaToText, TqvTpArma::tarUsoRestrito), "0,1");
    EXPECT_EQ(CodesInOrder(ModFreteToText, TqvModFrete::mfSemFrete), "0,1,2,3,4,9");
    EXPECT_EQ(CodesInOrder(TpAutorizacaoToText, TqvTpAutorizacao::atPermite), "0,1");
}

TEST(NFeCodes, EveryValueReadsBackFromItsCode) {
    ExpectRoundTrip(ModelToText, TextToModel, TqvModeloDF::moNFCe);
    ExpectRoundTrip(FinNFeToText, TextToFinNFe, TqvFinNFe::finDevolucao);
    ExpectRoundTrip(IndIntermedToText, TextToIndIntermed, TqvIndIntermed::iiComIntermediador);
    ExpectRoundTrip(IndEscalaToText, TextToIndEscala, TqvIndEscala::iesNenhum);
    ExpectRoundTrip(TpOpToText, TextToTpOp, TqvTpOp::tovOutros);
    ExpectRoundTrip(CondVeicToText, TextToCondVeic, TqvCondVeic::cvSemiAcabado);
    ExpectRoundTrip(TpArmaToText, TextToTpArma, TqvTpArma::tarUsoRestrito);
    // The code jumps from 4 to 9 for the last freight value, ordinal 5, so a cast from the number
    // would miss it.
    ExpectRoundTrip(ModFreteToText, TextToModFrete, TqvModFrete::mfSemFrete);
    ExpectRoundTrip(TpAutorizacaoToText, TextToTpAutorizacao, TqvTpAutorizacao::atPermite);
    // The three event layouts share one service name.
    ExpectRoundTrip(LayoutToServiceName, ServiceNameToLayout, LY::layEventoEPEC,
                    {LY::layRecepcaoEvento, LY::layRecepcaoEventoUF});
}

TEST(NFeCodes, UnknownAndEmptyCodes) {
    ExpectReads(TextToIndEscala, {{"", 2, true}, {"s", 0, true}, {"X", 0, false}});
    ExpectReads(TextToIndIntermed, {{"", 0, true}, {"2", 0, false}});
    ExpectReads(TextToModFrete, {{"9", 5, true}, {"5", 0, false}});
    ExpectReads(TextToTpOp, {{"0", 3, true}, {"4", 0, false}});
    // The fallback for model 57 is ordinal 0, the same value as a genuine 55. Without looking at
    // ok, a caller would take another kind of document for an NF-e.
    ExpectReads(TextToModel, {{"57", 0, false}, {"65", 1, true}});
    ExpectReads(TextToFinNFe, {{"0", 0, false}});
    EXPECT_EQ(IndIntermedToText(TqvIndIntermed::iiNenhum), "");
}

TEST(NFeCodes, ServiceNamesAndSchemas) {
    // Names match without regard to case, but only as a whole: the extra 4 in the last one makes
    // it unknown.
    ExpectReads(ServiceNameToLayout,
                {
                    {"recepcaoevento", static_cast<int>(LY::layRecepcaoEventoAN), true},
                    {"NFeAutorizacao", static_cast<int>(LY::layNfeAutorizacao), true},
                    {"NfeAutorizacao4", static_cast<int>(LY::layNfeRecepcao), false},
                });
    EXPECT_EQ(LayoutToServiceName(LY::layRecepcaoEventoUF), "RecepcaoEvento");

    EXPECT_EQ(LayoutToSchema(LY::layNfeRecepcao), SC::schNfe);
    EXPECT_EQ(LayoutToSchema(LY::layNfeAutorizacao), SC::schNfe);
    EXPECT_EQ(LayoutToSchema(LY::layRecepcaoEventoUF), SC::schenvEvento);
    EXPECT_EQ(LayoutToSchema(LY::layEventoEPEC), SC::scheventoEPEC);
    // layEventoEPEC is ordinal 16, so 17 is the first layout outside the range and gives the error
    // schema.
    EXPECT_EQ(LayoutToSchema(static_cast<LY>(17)), SC::schErro);

    // The name is the enumerator without its sch prefix, with the casing kept, so Nfe and
    // consSitNFe must not be normalised.
    EXPECT_EQ(SchemaNFeToName(SC::schNfe), "Nfe");
    EXPECT_EQ(SchemaNFeToName(SC::schconsSitNFe), "consSitNFe");
    EXPECT_EQ(SchemaNFeToName(SC::schErro), "Erro");
    EXPECT_EQ(SchemaNFeToName(SC::schAtorInteressadoNFe), "AtorInteressadoNFe");

    // The schema name of every service, as the web-service layer forms it.
    QStringList names;
    for (int i = 0; i <= static_cast<int>(LY::layEventoEPEC); ++i) {
        bool ok = false;
        const LY layout = ServiceNameToLayout(ok, LayoutToServiceName(static_cast<LY>(i)));
        // A name that isn't recognised adds an empty piece instead of the schema of the fallback
        // layout, so it shows up in the joined text. The three event layouts all come back as one,
        // which does no harm here because they share envEvento.
        names << (ok ? SchemaNFeToName(LayoutToSchema(layout)) : QString());
    }
    EXPECT_EQ(names.join(QLatin1Char(',')),
              "Nfe,consReciNFe,cancNFe,InutNFe,consSitNFe,consStatServ,consCad,envEvento,envEvento,"
              "envEvento,consNFeDest,downloadNFe,Nfe,retEnviNFe,admCscNFCe,distDFeInt,eventoEPEC");
}

TEST(NFeCodes, EventSchemaStems) {
    // The stem is the letter e followed by the event code, so the correction letter, code 110110,
    // gives e110110. Schemas that aren't for a single event, such as schenvEvento, give an empty
    // stem.
    EXPECT_EQ(SchemaToEventSchemaName(SC::schEnvCCe), "e110110");
    EXPECT_EQ(SchemaToEventSchemaName(SC::schcancNFe), "e110111");
    EXPECT_EQ(SchemaToEventSchemaName(SC::schCancSubst), "e110112");
    EXPECT_EQ(SchemaToEventSchemaName(SC::schManifDestOperNaoRealizada), "e210240");
    EXPECT_EQ(SchemaToEventSchemaName(SC::schAtorInteressadoNFe), "e110150");
    EXPECT_EQ(SchemaToEventSchemaName(SC::schNfe), "");
    EXPECT_EQ(SchemaToEventSchemaName(SC::schenvEvento), "");
}

TEST(NFeCodes, ModelPrefixAndVersionNumbers) {
    EXPECT_EQ(ModelToPrefix(TqvModeloDF::moNFe), "NFe");
    EXPECT_EQ(ModelToPrefix(TqvModeloDF::moNFCe), "NFCe");
    // An unknown model falls back to the NFe prefix rather than to an empty one.
    EXPECT_EQ(ModelToPrefix(static_cast<TqvModeloDF>(5)), "NFe");

    EXPECT_DOUBLE_EQ(VersaoDFToNumber(TqvVersaoDF::ve200), 2.00);
    EXPECT_DOUBLE_EQ(VersaoDFToNumber(TqvVersaoDF::ve310), 3.10);
    EXPECT_DOUBLE_EQ(VersaoDFToNumber(TqvVersaoDF::ve400), 4.00);
    // 0 marks a version outside the enumeration here. For the QR code below, 0 is the proper
    // number of veqr000 and no sign of an error.
    EXPECT_DOUBLE_EQ(VersaoDFToNumber(static_cast<TqvVersaoDF>(4)), 0);
    EXPECT_DOUBLE_EQ(VersaoQrCodeToNumber(TqvVersaoQrCode::veqr000), 0);
    EXPECT_DOUBLE_EQ(VersaoQrCodeToNumber(TqvVersaoQrCode::veqr100), 1);
    EXPECT_DOUBLE_EQ(VersaoQrCodeToNumber(TqvVersaoQrCode::veqr200), 2);
}

TEST(NFeCodes, NumberToVersaoDFBands) {
    struct Case {
        double number;
        TqvVersaoDF version;
    };
    const Case cases[] = {
        {-1, TqvVersaoDF::ve200},    {0, TqvVersaoDF::ve200},     {1.10, TqvVersaoDF::ve200},
        {2.00, TqvVersaoDF::ve200},  {2.999, TqvVersaoDF::ve200}, {3.00, TqvVersaoDF::ve300},
        {3.099, TqvVersaoDF::ve300}, {3.10, TqvVersaoDF::ve310},  {3.999, TqvVersaoDF::ve310},
        {4.00, TqvVersaoDF::ve400},  {4.01, TqvVersaoDF::ve400},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(NumberToVersaoDF(ok, c.number), c.version) << c.number;
        EXPECT_TRUE(ok) << c.number;
    }
    bool ok = true;
    // Comparisons of NaN with the band limits are all false, so no band takes it. It ends up as
    // ve310, and this is the one input here that clears ok.
    EXPECT_EQ(NumberToVersaoDF(ok, std::numeric_limits<double>::quiet_NaN()), TqvVersaoDF::ve310);
    EXPECT_FALSE(ok);
}

} // namespace
