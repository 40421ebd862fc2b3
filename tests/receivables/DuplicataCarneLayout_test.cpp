// The duplicata and the booklet carry the shop's logo when it has one: the
// duplicata between its title box and the shop's block, each coupon of the
// booklet in its picture box. Without a logo the duplicata's block takes the
// logo's place and the coupon prints the shop's name there.
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "receivables/CarneReport.h"
#include "receivables/DuplicataReport.h"
#include "tests/support/PrintedLayouts.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

const LayoutRecord::Entry* named(const LayoutRecord::Page& page, const char* name) {
    for (const auto& e : page.entries)
        if (e.element == QLatin1String(name))
            return &e;
    return nullptr;
}

CompanyHeading shop(const QString& logo) {
    CompanyHeading c;
    c.razaosocial = QStringLiteral("OTICA CENTRAL LTDA");
    c.logo = logo;
    return c;
}

} // namespace

TEST(DuplicataCarneLayout, DuplicataLogoBesideTheShopsBlock) {
    const test::LogoFile logo;
    for (const bool withLogo : {true, false}) {
        ReceivablesPrintouts::Duplicata d;
        d.company = shop(withLogo ? logo.path() : QString());
        d.title.doc = QStringLiteral("V100");
        d.title.liquido = 150;
        DuplicataReport report(d);
        const auto page = test::firstPage(report);
        const auto logos = test::logosOf(page);
        ASSERT_EQ(logos.size(), withLogo ? 1u : 0u);
        const auto* name = named(page, "qrrazao");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text, QStringLiteral("OTICA CENTRAL LTDA"));
        if (withLogo) {
            EXPECT_LE(logos[0].right(), name->rect.left());
            EXPECT_GE(logos[0].left(), page.find(QStringLiteral("DUPLICATA"))->rect.right());
        }
        EXPECT_NEAR(name->rect.right(), 200, 1e-6) << "the block reaches the right margin";
    }
}

TEST(DuplicataCarneLayout, EachCouponHalfCarriesTheLogoOrTheShopsName) {
    const test::LogoFile logo;
    for (const bool withLogo : {true, false}) {
        ReceivablesPrintouts::Booklet b;
        b.company = shop(withLogo ? logo.path() : QString());
        b.coupons = {
            {QStringLiteral("MARIA"), 7, QStringLiteral("V100/01"), QDate(2025, 4, 5), 50},
            {QStringLiteral("MARIA"), 7, QStringLiteral("V100/02"), QDate(2025, 5, 5), 50}};
        CarneReport report(b);
        const auto page = test::firstPage(report);
        EXPECT_EQ(test::logosOf(page).size(), withLogo ? 4u : 0u) << "two halves of two coupons";
        EXPECT_EQ(page.texts().count(QStringLiteral("OTICA CENTRAL LTDA")), withLogo ? 0 : 4);
    }
}
