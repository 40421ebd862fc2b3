// The ICMS of an issued note's item: the base and tax on exact decimals,
// the tax rounded half to even to the cent, the base reduction of the
// normal regime, the movement's own base when the header has no rate, and
// the Simples regime's CSOSN 102.
#include "nfe/issuing/ItemIcms.h"
#include "nfe/model/TNFe.h"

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

} // namespace
