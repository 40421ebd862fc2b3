/*
 * Exercises the in-memory invoice tree and the Fixed4 amounts it carries, with no XML document or
 * file involved. Each test builds its own objects, so no state passes between them. The tree tests
 * cover start values, the layout-version attribute and lists that create their items through Add;
 * the last test covers the rounding, sums and text of Fixed4.
 */
#include "nfe/model/TNFe.h"

#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

TEST(TNFeTest, NewDocumentDefaults) {
    TNFe n;
    EXPECT_EQ(n.det.Count(), 0);
    EXPECT_EQ(n.pag.Count(), 0);
    EXPECT_EQ(n.ide.NFref.Count(), 0);
    EXPECT_EQ(n.emit.enderEmit.cPais, 1058);
    EXPECT_EQ(n.emit.enderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(n.dest.enderDest.cPais, 1058);
    EXPECT_EQ(n.dest.enderDest.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(n.emit.CRT, TqvCrt::crtRegimeNormal);
    EXPECT_EQ(n.pag.vTroco, Fixed4());
    EXPECT_TRUE(n.infNFe.Id.isEmpty());
    EXPECT_FALSE(n.ide.dhEmi.isValid());

    TDetCollectionItem& item = n.det.Add();
    EXPECT_EQ(item.prod.indEscala, TqvIndEscala::iesNenhum);
    EXPECT_EQ(n.pag.Add().indPag, TqvIndPag::ipNenhum);
}

TEST(TNFeTest, LayoutVersionAndItsAttribute) {
    TInfNFe inf;
    EXPECT_DOUBLE_EQ(inf.GetVersao(), 2.0);
    EXPECT_EQ(inf.VersaoAttribute(), QStringLiteral("versao=\"2.00\""));
    inf.versao = 4;
    EXPECT_EQ(inf.VersaoAttribute(), QStringLiteral("versao=\"4.00\""));
    inf.versao = 3.1;
    EXPECT_DOUBLE_EQ(inf.GetVersao(), 3.1);
    EXPECT_EQ(inf.VersaoAttribute(), QStringLiteral("versao=\"3.10\""));
    // A negative version counts as not set and falls back to the starting 2.00.
    inf.versao = -1;
    EXPECT_EQ(inf.VersaoAttribute(), QStringLiteral("versao=\"2.00\""));
}

TEST(TNFeTest, ListsKeepOrderAndOwnTheirGroups) {
    TNFe n;
    for (int i = 1; i <= 3; ++i)
        n.det.Add().prod.nItem = i;
    EXPECT_EQ(n.det.Count(), 3);
    EXPECT_EQ(n.det.GetItem(1).prod.nItem, 2);
    n.det[0].imposto.ICMS.vICMS = 5;
    EXPECT_EQ(n.det[1].imposto.ICMS.vICMS, Fixed4());

    // An item keeps its address while later items are added.
    TDICollectionItem* first = &n.det[0].prod.DI.Add();
    // Enough adds to make a plain growing array reallocate, so a list that held its items by value
    // would fail the address check.
    for (int i = 0; i < 50; ++i)
        n.det[0].prod.DI.Add();
    EXPECT_EQ(first, &n.det[0].prod.DI[0]);
    EXPECT_EQ(n.det[0].prod.DI[0].adi.Count(), 0);
    EXPECT_THROW(n.det.GetItem(3), std::out_of_range);
}

TEST(Fixed4Test, FourPlacesHalfAwayOnTheDecimalValue) {
    EXPECT_EQ(Fixed4(1.23456).Raw(), 12346);
    EXPECT_EQ(Fixed4(1.23456).ToDecimalText(), QStringLiteral("1.2346"));
    // This is -12345.5 ten-thousandths, and the half goes away from zero to -12346. No double
    // holds -1.23455 exactly, so the rounding has to follow the decimal digits.
    EXPECT_EQ(Fixed4(-1.23455).ToDecimalText(), QStringLiteral("-1.2346"));
    EXPECT_EQ(Fixed4(0.00005).Raw(), 1);
    EXPECT_EQ(Fixed4(12).ToDecimalText(), QStringLiteral("12.0000"));
    EXPECT_EQ(Fixed4(-0.5).ToDecimalText(), QStringLiteral("-0.5000"));
    // As doubles 0.1 + 0.2 is not 0.3; as ten-thousandths 1000 + 2000 is exactly 3000.
    EXPECT_EQ(Fixed4(0.1) + Fixed4(0.2), Fixed4(0.3));
    EXPECT_GT(Fixed4(0.0001), 0);
    EXPECT_EQ(Fixed4(1234567890.1234).ToDecimalText(), QStringLiteral("1234567890.1234"));
}

} // namespace
