// The ICMS of an issued note's item: the base and tax on exact decimals,
// the tax rounded half to even to the cent, the base reduction of the
// normal regime, the movement's own base when the header has no rate, and
// the Simples regime's CSOSN 102.
#include "nfe/issuing/IssuingFields.h"
#include "nfe/issuing/ItemIcms.h"
#include "nfe/issuing/NoteIcms.h"
#include "nfe/model/TNFe.h"
#include "platform/core/ConversionError.h"

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

struct Case {
    const char* name;
    ItemIcms::Input in;
    TqvCstIcms cst;
    double vBC, pICMS, vICMS, pRedBC;
};

TEST(ItemIcms, AmountsFollowTheRegimeRateAndReduction) {
    const Case cases[] = {
        // 1.225 and 1.235 are halves on their decimal values: to the even cent.
        {"half down to even", {"3", 10, 0, 12.25, 0, 0}, TqvCstIcms::cst00, 12.25, 10, 1.22, 0},
        {"half up to even", {"3", 10, 0, 12.35, 0, 0}, TqvCstIcms::cst00, 12.35, 10, 1.24, 0},
        // The base is redicms per cent of the value, not the value less it.
        {"reduced base", {"3", 18, 61.11, 100, 0, 0}, TqvCstIcms::cst20, 61.11, 18, 11.00, 61.11},
        // Only the normal regime reduces the base.
        {"no reduction outside CRT 3",
         {"2", 18, 61.11, 100, 0, 0},
         TqvCstIcms::cst00,
         100,
         18,
         18,
         0},
        {"movement's own base", {"3", 0, 0, 100, 50, 9}, TqvCstIcms::cst00, 50, 18, 9, 0},
        {"no rate, no base", {"3", 0, 0, 100, 0, 0}, TqvCstIcms::cst00, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemIcms r = ItemIcms::of(c.in);
        EXPECT_FALSE(r.simples);
        EXPECT_EQ(r.cst, c.cst);
        EXPECT_EQ(r.vBC, Fixed4(c.vBC));
        EXPECT_EQ(r.pICMS, Fixed4(c.pICMS));
        EXPECT_EQ(r.vICMS, Fixed4(c.vICMS));
        EXPECT_EQ(r.pRedBC, Fixed4(c.pRedBC));
    }
}

TEST(ItemIcms, TheSimplesRegimeWritesCsosn102WithoutAmounts) {
    const ItemIcms r = ItemIcms::of({"1", 18, 61.11, 100, 50, 9});
    EXPECT_TRUE(r.simples);
    TICMS icms;
    r.fill(icms);
    EXPECT_EQ(icms.CSOSN, TqvCsosn::csosn102);
    EXPECT_TRUE(icms.vBC.IsZero());
    EXPECT_TRUE(icms.vICMS.IsZero());
    EXPECT_EQ(ItemIcms::crtOfIndex(0), QStringLiteral("3"));
    EXPECT_EQ(ItemIcms::crtOfIndex(1), QStringLiteral("1"));
    EXPECT_EQ(ItemIcms::crtOfIndex(2), QStringLiteral("2"));
}

// What the windows show of a note's ICMS: each code once in the items'
// order, the sums, a rate with the decimals it carries, and no amounts for
// a CSOSN.
TEST(NoteIcms, ShowsTheCodesAndAmountsTheItemsCarry) {
    std::vector<IssuedItem> items(3);
    items[0] = {101, 1, 100, 100, 0, 0, QStringLiteral("ARMAÇÃO"), {}, {}, 0};
    items[1] = {102, 2, 12.35, 24.70, 0, 0, QStringLiteral("LENTE"), {}, {}, 61.11};
    items[2] = {103, 1, 40, 40, 37, 4.5, QStringLiteral("ESTOJO"), {}, {}, 0};
    IssuingFields f = IssuingFields::nfe();
    f.rbCRT = 0;
    f.edAliquota = QStringLiteral("18,00");
    NoteIcms::Shown s = NoteIcms::of(items, f).shown();
    EXPECT_EQ(s.cst, QStringLiteral("00, 20"));
    EXPECT_EQ(s.base, QStringLiteral("155,09"));
    EXPECT_EQ(s.icms, QStringLiteral("27,92"));
    EXPECT_EQ(s.csosn, QString());
    EXPECT_EQ(s.baseTotal, s.base);
    EXPECT_EQ(s.icmsTotal, s.icms);
    EXPECT_EQ(s.rows.at(1), (QStringList{"2", "102 LENTE", "20", "15,09", "18,00", "2,72"}));
    EXPECT_EQ(s.rows.at(2), (QStringList{"3", "103 ESTOJO", "00", "40,00", "18,00", "7,20"}));
    // Without a header rate the movement's own base and tax: 4,50 on 37,00.
    f.edAliquota = QStringLiteral("0");
    s = NoteIcms::of(items, f).shown();
    EXPECT_EQ(s.rows.at(2), (QStringList{"3", "103 ESTOJO", "00", "37,00", "12,1622", "4,50"}));
    EXPECT_EQ(s.icms, QStringLiteral("4,50"));

    f.rbCRT = 1;
    s = NoteIcms::of(items, f).shown();
    EXPECT_EQ(s.cst, QString());
    EXPECT_EQ(s.base, QString());
    EXPECT_EQ(s.csosn, QStringLiteral("102"));
    EXPECT_EQ(s.baseTotal, QStringLiteral("0,00"));
    EXPECT_EQ(s.rows.at(0), (QStringList{"1", "101 ARMAÇÃO", "102", "", "", ""}));

    f.edAliquota = QStringLiteral("12,x");
    EXPECT_THROW(NoteIcms::of(items, f), qv::ConversionError);
}

} // namespace
