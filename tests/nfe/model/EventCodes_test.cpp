/*
 * Covers event types, the registry of converters that read their codes, the schema names of
 * distributed documents and a few service message codes. Some event codes belong to more than one
 * type, so a code can be read only together with a document kind: TextToTpEventoDFe looks the kind
 * up in the registry and passes the code to the converter found. The registry is shared by the
 * whole process and keeps what a test adds, which the registry tests have to allow for.
 */
#include "nfe/model/EventCodes.h"
#include "nfe/model/NFeCodes.h"

#include "CodeTableTestHelpers.h"
#include "platform/core/AppError.h"

#include <QSet>

using namespace qv::nfe;

namespace {

using EV = TqvTpEvento;

TEST(EventCodes, CodesAndNamesOfEventTypes) {
    struct Case {
        int ordinal;
        const char* code;
        const char* name;
    };
    // Ordinals 7 and 53 share the code 110112, and 54 and 61 share 110116, so writing a code loses
    // information. The empty names and the two that keep their te prefix are part of the expected
    // table.
    const Case cases[] = {
        {0, "-99999", "NaoMapeado"},
        {1, "110110", "CCe"},
        {7, "110112", "Encerramento"},
        {13, "110140", "EPECNFe"},
        {30, "000000", "CTeAutorizado"},
        {53, "110112", "CancelamentoPorSubstituicao"},
        {54, "110116", "AlteracaoPoltrona"},
        {55, "110180", ""},
        {57, "110115", ""},
        {61, "110116", ""},
        {62, "110117", "ExcessoBagagem"},
        {64, "110130", "teComprEntregaNFe"},
        {66, "110150", "AtorInteressadoNFe"},
        {67, "610130", "teComprEntregaCTe"},
        {68, "610131", "CancComprEntregaCTe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TpEventoToCode(static_cast<EV>(c.ordinal)), c.code) << c.ordinal;
        EXPECT_EQ(TpEventoToName(static_cast<EV>(c.ordinal)), c.name) << c.ordinal;
    }
}

TEST(EventCodes, EveryTypeHasASixDigitCodeAndOnlyFiftyFiveToSixtyOneLackAName) {
    QSet<QString> names;
    for (int i = 0; i <= static_cast<int>(EV::teCancComprEntregaCTe); ++i) {
        const EV value = static_cast<EV>(i);
        const QString code = TpEventoToCode(value);
        if (i > 0) {
            EXPECT_EQ(code.size(), 6) << i;
        }
        const QString name = TpEventoToName(value);
        // Exactly the ordinals 55 to 61 have no name; 64 and 67 are the ones whose name starts
        // with te.
        EXPECT_EQ(name.isEmpty(), i >= 55 && i <= 61) << i;
        EXPECT_EQ(name.startsWith(QLatin1String("te")), i == 64 || i == 67) << i;
        if (!name.isEmpty())
            names.insert(name);
    }
    // Ordinals 0 to 68 are 69 types, less the 7 without a name. The set drops duplicates, so
    // reaching 62 also proves that the names are all different.
    EXPECT_EQ(names.size(), 62);
    EXPECT_EQ(TpEventoToCode(static_cast<EV>(69)), QString());
}

TEST(EventCodes, NFeEventCodesReadBackAsTheTypeThatWritesThem) {
    // The check starts from codes rather than from types, because a type that shares its code with
    // another can't always be read back. For NF-e, 110112 gives ordinal 53 and never ordinal 7.
    const char* codes[] = {"-99999", "110110", "110111", "110112", "110140", "111500",
                           "111501", "111502", "111503", "210200", "210210", "210220",
                           "210240", "610600", "610614", "790700", "990900", "990910",
                           "110180", "610554", "610510", "610615", "610610", "110130",
                           "110131", "110150", "610130", "610131", "610601"};
    for (const char* code : codes) {
        bool ok = false;
        const EV value = TextToTpEvento(ok, QString::fromLatin1(code));
        EXPECT_TRUE(ok) << code;
        EXPECT_EQ(TpEventoToCode(value), code);
    }
    ExpectReads(TextToTpEvento, {
                                    {"110112", 53, true},
                                    {"110111", 2, true},
                                    {"110180", 55, true},
                                    {"110113", 0, false}, // an event of another document kind
                                    {"999999", 0, false},
                                    {"", 0, false},
                                });
}

// A converter for a second document kind, recognising one code.
TqvTpEvento fakeBPeConverter(bool& ok, const QString& code) {
    // The flag is set on both paths, so a value left by the caller can't pass for a match.
    ok = code == QLatin1String("110116");
    return ok ? EV::teAlteracaoPoltrona : EV::teNaoMapeado;
}

// Accepts any code with one fixed type, so if it ever replaced a registered converter, the result
// would show it at once.
TqvTpEvento alwaysExcessoBagagem(bool& ok, const QString&) {
    ok = true;
    return EV::teExcessoBagagem;
}

TEST(EventConverterRegistry, NFeConverterIsRegisteredAtStartUp) {
    const QList<TStrToTpEventoDFe>& list = TpEventoConverterList();
    ASSERT_FALSE(list.isEmpty());
    // The kind is stored in capitals, whatever the spelling used to register or look it up; NFe
    // and nfe below both find this entry.
    EXPECT_EQ(list.first().kind, "NFE");
    EXPECT_EQ(list.first().converter, &TextToTpEvento);

    bool ok = false;
    EXPECT_EQ(TextToTpEventoDFe(ok, QStringLiteral("110111"), QStringLiteral("NFe")),
              EV::teCancelamento);
    EXPECT_TRUE(ok);
    ok = false;
    EXPECT_EQ(TextToTpEventoDFe(ok, QStringLiteral("110112"), QStringLiteral("nfe")),
              EV::teCancelamentoPorSubstituicao);
    EXPECT_TRUE(ok);
    // Starting from true shows that an unknown code clears the flag.
    ok = true;
    EXPECT_EQ(TextToTpEventoDFe(ok, QStringLiteral("123456"), QStringLiteral("NFe")),
              EV::teNaoMapeado);
    EXPECT_FALSE(ok);
}

TEST(EventConverterRegistry, FirstRegistrationOfAKindStays) {
    // The kind is already taken, so this call must change nothing. If it did, 110110 would give
    // teExcessoBagagem instead of teCCe.
    RegisterTpEventoConverter(&alwaysExcessoBagagem, QStringLiteral("nfe"));
    bool ok = false;
    EXPECT_EQ(TextToTpEventoDFe(ok, QStringLiteral("110110"), QStringLiteral("NFe")), EV::teCCe);

    RegisterTpEventoConverter(&fakeBPeConverter, QStringLiteral("bpe"));
    RegisterTpEventoConverter(&alwaysExcessoBagagem, QStringLiteral("BPe"));
    int bpeEntries = 0;
    for (const TStrToTpEventoDFe& entry : TpEventoConverterList()) {
        if (entry.kind == QLatin1String("BPE")) {
            ++bpeEntries;
            EXPECT_EQ(entry.converter, &fakeBPeConverter);
        }
    }
    // The spellings bpe and BPe name the same kind, so two registrations leave a single entry, and
    // it holds the first converter.
    EXPECT_EQ(bpeEntries, 1);
    ok = false;
    EXPECT_EQ(TextToTpEventoDFe(ok, QStringLiteral("110116"), QStringLiteral("BPE")),
              EV::teAlteracaoPoltrona);
    EXPECT_TRUE(ok);
}

TEST(EventConverterRegistry, KindWithoutConverterGivesFirstTypeAndIsNoMatch) {
    // A flag still true from an earlier conversion must not survive.
    bool ok = true;
    // This relies on no test having registered a converter for CTe, since an entry would stay for
    // the rest of the run.
    EXPECT_EQ(TextToTpEventoDFe(ok, QStringLiteral("110111"), QStringLiteral("CTe")),
              EV::teNaoMapeado);
    EXPECT_FALSE(ok);
}

TEST(EventConverterRegistry, NullConverterIsNotRegistered) {
    // The null registration has to come first. Once the fake converter is registered below, the
    // kind stays in the list, and the loop could no longer show that null was refused.
    RegisterTpEventoConverter(nullptr, QStringLiteral("MDFe"));
    for (const TStrToTpEventoDFe& entry : TpEventoConverterList())
        EXPECT_NE(entry.kind, QLatin1String("MDFE"));
    RegisterTpEventoConverter(&fakeBPeConverter, QStringLiteral("MDFe"));
    bool ok = false;
    // A refused null must not occupy the kind either: a later registration with a real converter
    // still takes effect.
    EXPECT_EQ(TextToTpEventoDFe(ok, QStringLiteral("110116"), QStringLiteral("mdfe")),
              EV::teAlteracaoPoltrona);
    EXPECT_TRUE(ok);
}

// The text is cut at the underscore, given the prefix sch if it has none, and matched without
// regard to case. So RESNFE_v1.01.xsd becomes schRESNFE and finds schresNFe; a name without an
// underscore is used whole.
TEST(SchemaDFe, SchemaTextsName) {
    EXPECT_EQ(TextToSchemaDFe(QStringLiteral("procEventoNFe_v1.00.xsd")),
              TSchemaDFe::schprocEventoNFe);
    EXPECT_EQ(TextToSchemaDFe(QStringLiteral("schresNFe")), TSchemaDFe::schresNFe);
    EXPECT_EQ(TextToSchemaDFe(QStringLiteral("RESNFE_v1.01.xsd")), TSchemaDFe::schresNFe);
    EXPECT_EQ(TextToSchemaDFe(QStringLiteral("resEvento_v1.01.xsd")), TSchemaDFe::schresEvento);
    EXPECT_EQ(TextToSchemaDFe(QStringLiteral("procCTeOS_v3.00.xsd")), TSchemaDFe::schprocCTeOS);
}

TEST(SchemaDFe, UnknownSchemaRaisesWithThePrefixedName) {
    try {
        TextToSchemaDFe(QStringLiteral("resXYZ_v1.00.xsd"));
        // Without this line a call that returned normally would let the test pass.
        FAIL() << "no exception";
    } catch (const qv::AppError& e) {
        // The message holds the name after cutting and prefixing, not the text passed in:
        // resXYZ_v1.00.xsd is reported as schresXYZ.
        EXPECT_EQ(e.message(), QStringLiteral("\"schresXYZ\" não é um valor TSchemaDFe válido."));
    }
    // "SCH" in capitals is not the prefix: it gets one more.
    try {
        TextToSchemaDFe(QStringLiteral("SCHresNFe"));
        FAIL() << "no exception";
    } catch (const qv::AppError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("\"schSCHresNFe\" não é um valor TSchemaDFe válido."));
    }
}

TEST(ServiceMessageCodes, CodesBothWaysAndFallbacks) {
    EXPECT_EQ(CodesInOrder(TpAutorToText, TqvTpAutor::taOutros), "1,2,3,5,6,9");
    EXPECT_EQ(CodesInOrder(IndOpToText, TqvIndOp::ioRevogaCSC), "1,2,3");
    ExpectRoundTrip(TpAutorToText, TextToTpAutor, TqvTpAutor::taOutros);
    ExpectRoundTrip(IndOpToText, TextToIndOp, TqvIndOp::ioRevogaCSC);
    // The author codes skip 4, 7 and 8, so 4 is unknown and 9 is ordinal 5.
    ExpectReads(TextToTpAutor, {{"4", 0, false}, {"9", 5, true}});
    ExpectReads(TextToIndOp, {{"0", 0, false}, {"3", 2, true}});
    ExpectReads(TextToSitNFe, {{"1", 0, true}, {"4", 3, true}, {"5", 0, false}});
    // Transport modes are two-digit texts: 06 is read, but 6 is not.
    ExpectReads(TextToModal, {{"01", 0, true}, {"06", 5, true}, {"6", 0, false}, {"07", 0, false}});
}

} // namespace
