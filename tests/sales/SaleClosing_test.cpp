// The discount shares of a sale's products and the kept-day due dates of
// card titles in a sale paid in several kinds.
#include "sales/SaleClosing.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(SaleClosing, DiscountSharesAddUpToTheDiscount) {
    const struct {
        std::vector<double> amounts;
        double discount;
        double percent;
        std::vector<double> shares;
    } cases[] = {
        {{10, 20, 30}, 6, 10, {1, 2, 3}},
        {{20}, 2, 10, {2}},
        // Two item rows of one product are one amount: no share is lost.
        {{20, 30}, 5, 10, {2, 3}},
        // Halves go to the even cent; the last product takes the rest.
        {{0.25, 0.35, 9.4}, 1, 10, {0.02, 0.04, 0.94}},
        // A discount typed in money only.
        {{50, 50}, 10, 0, {5, 5}},
        // A percentage share never passes what is left of the discount.
        {{100, 1}, 5, 10, {5, 0}},
        {{10, 20}, 0, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        const std::vector<double> shares =
            SaleClosing::discountShares(c.amounts, c.discount, c.percent);
        ASSERT_EQ(shares.size(), c.shares.size());
        double sum = 0;
        for (size_t i = 0; i < shares.size(); ++i) {
            EXPECT_NEAR(shares[i], c.shares[i], 1e-9) << c.discount << " #" << i;
            sum += shares[i];
        }
        EXPECT_NEAR(sum, c.discount, 1e-9);
    }
}

TEST(SaleClosing, CardDueDatesKeepTheDayOfTheFirst) {
    EXPECT_EQ(SaleClosing::cardDueDate(QDate(2025, 4, 10), 30, 10), QDate(2025, 5, 10));
    EXPECT_EQ(SaleClosing::cardDueDate(QDate(2025, 5, 10), 30, 10), QDate(2025, 6, 10));
    // A kept day the month has not: its last day.
    EXPECT_EQ(SaleClosing::cardDueDate(QDate(2025, 1, 31), 30, 31), QDate(2025, 3, 31));
    EXPECT_EQ(SaleClosing::cardDueDate(QDate(2025, 3, 31), 30, 31), QDate(2025, 4, 30));
}
