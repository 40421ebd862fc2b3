// The cashier's arithmetic without a window.
#include "serviceorders/CashierAmounts.h"

#include <gtest/gtest.h>

using namespace qv;
using Discount = CashierAmounts::Discount;

// A point that groups no thousands ("1.5") is no number, as letters are:
// the window refuses it as it is left.
TEST(CashierAmounts, LerValorReadsTheShopsNumbersAndNoNumberAsZero) {
    // The comma is the decimal separator and points only group thousands, so "1.500" is 1500 while
    // "1.5" counts as 0. Outer spaces are ignored, and decimals are rounded to four: 10,123456
    // becomes 10.1235.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.5", 0},       {"1,5", 1.5}, {"1.234,56", 1234.56}, {"0,00", 0},
        {"abc", 0},       {"", 0},      {"-2,5", -2.5},        {"10,123456", 10.1235},
        {" 7,25 ", 7.25}, {"1,2,3", 0}, {"1.500", 1500},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CashierAmounts::LerValor(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(CashierAmounts::text(1234.5), QStringLiteral("1.234,50"));
}

TEST(CashierAmounts, TotalsAndChange) {
    CashierAmounts::Amounts a;
    a.subtotal = 100;
    a.desconto = 20;
    a.dinheiro = 100;
    CashierAmounts::Totals t = CashierAmounts::totals(a);
    EXPECT_DOUBLE_EQ(t.total, 80);
    EXPECT_DOUBLE_EQ(t.pago, 100);
    EXPECT_DOUBLE_EQ(t.troco, 20);
    // Paying 70 of 80 leaves the change at 0, not -10: a shortfall is no negative change.
    a.dinheiro = 70;
    t = CashierAmounts::totals(a);
    EXPECT_DOUBLE_EQ(t.troco, 0);
    // Every kind counts towards the amount paid.
    a = {100, 0, 10, 20, 30, 15, 5, 20};
    // 10 + 20 + 30 + 15 + 5 + 20 is exactly the subtotal of 100, so a kind left out of the sum
    // would lower the amount paid.
    EXPECT_DOUBLE_EQ(CashierAmounts::totals(a).pago, 100);
    EXPECT_DOUBLE_EQ(CashierAmounts::totals(a).troco, 0);
}

TEST(CashierAmounts, AnEmptyPaymentEditProposesWhatIsLeft) {
    // The arguments are the edit's own amount, the total and what is paid so far. 100 - 60
    // proposes 40, an overpaid order proposes 0 instead of -20, and an edit that already holds 25
    // gets no proposal.
    EXPECT_EQ(CashierAmounts::remaining(0, 100, 60), 40.0);
    EXPECT_EQ(CashierAmounts::remaining(0, 100, 120), 0.0);
    EXPECT_EQ(CashierAmounts::remaining(25, 100, 60), std::nullopt);
}

TEST(CashierAmounts, TheSplitKeepsOneRowPerKind) {
    CashierAmounts c;
    c.keepSplit(QStringLiteral("eddeposito"), 30);
    c.keepSplit(QStringLiteral("edfaturado"), 50);
    c.keepSplit(QStringLiteral("edValCredito"), 10);
    c.keepSplit(QStringLiteral("edValCredito"), 20);
    // The second credit amount replaced the first in its row, hence three rows and a value of 20,
    // not 30.
    ASSERT_EQ(c.split().size(), 3u);
    EXPECT_EQ(c.split()[2].forma, QStringLiteral("CC"));
    EXPECT_EQ(c.split()[2].valor, 20);
    EXPECT_EQ(c.split()[2].cartao, 9017);
    // Billed back to 0 removes its row and keeps the PIX one.
    c.keepSplit(QStringLiteral("edfaturado"), 0);
    ASSERT_EQ(c.split().size(), 2u);
    EXPECT_EQ(c.split()[0].forma, QStringLiteral("TB"));
    EXPECT_EQ(c.split()[1].forma, QStringLiteral("CC"));

    // An edit added to the list without a kind to book it under fails here.
    for (const QString& edit : CashierAmounts::paymentEdits())
        EXPECT_FALSE(CashierAmounts::kindOfEdit(edit).forma.isEmpty()) << edit.toStdString();
    EXPECT_EQ(CashierAmounts::kindOfEdit(QStringLiteral("edValDebito")).cartao, 9018);
    EXPECT_EQ(CashierAmounts::kindOfEdit(QStringLiteral("edfaturado")).forma, QStringLiteral("SD"));
}

TEST(CashierAmounts, DiscountRule) {
    // The maximum is 4 percent and is itself allowed. Full access lifts that limit but not the
    // bounds of 0 and the subtotal, so 101 on 100 stays Invalid.
    const struct {
        double discount, subtotal;
        bool fullAccess;
        Discount expected;
    } cases[] = {
        {4, 100, false, Discount::Accepted},  {5, 100, false, Discount::AboveMaximum},
        {5, 100, true, Discount::Accepted},   {0, 100, false, Discount::Accepted},
        {0, 0, false, Discount::Accepted},    {-1, 100, false, Discount::Invalid},
        {-1, 100, true, Discount::Invalid},   {10, 0, false, Discount::Invalid},
        {10, 0, true, Discount::Invalid},     {101, 100, true, Discount::Invalid},
        {100, 100, true, Discount::Accepted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CashierAmounts::checkDiscount(c.discount, c.subtotal, 4, c.fullAccess),
                  c.expected)
            << c.discount << " on " << c.subtotal << (c.fullAccess ? " (full access)" : "");
}
