// The payment panel's rules that need no database: kind shortcuts, which
// fields a kind shows, discounts, the instalment split, cheque due dates,
// the change and a payment entered in parts.
#include "sales/PaymentEntry.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(PaymentEntry, KindShortcutsAndWhatEachKindShows) {
    const struct {
        const char* typed;
        const char* shown;
    } shortcuts[] = {{"1", "AV - DINHEIRO"},
                     {"2", "CC - CARTAO CREDITO"},
                     {"3", "CD - CARTAO DEBITO"},
                     {"4", "AC - CHEQUE VISTA"},
                     {"5", "CP - CHEQUE-PRE"},
                     {"9", "9"},
                     {"12", "12"},
                     {"1X", "1X"},
                     {"VF - VÁRIAS", "VF - VÁRIAS"},
                     {"", ""}};
    for (const auto& s : shortcuts)
        EXPECT_EQ(PaymentEntry::expandShortcut(QString::fromUtf8(s.typed)),
                  QString::fromUtf8(s.shown))
            << s.typed;

    const struct {
        const char* code;
        bool card, noInstalments, cheques;
    } kinds[] = {{"AV", false, true, false}, {"CC", true, false, false}, {"CD", true, true, false},
                 {"AC", false, true, false}, {"CP", false, false, true}, {"CN", false, false, true},
                 {"VF", false, true, false}, {"FD", false, false, false}};
    for (const auto& k : kinds) {
        const QString text = QLatin1String(k.code) + QStringLiteral(" - X");
        EXPECT_EQ(PaymentEntry::usesCard(text), k.card) << k.code;
        EXPECT_EQ(PaymentEntry::hidesInstalments(text), k.noInstalments) << k.code;
        EXPECT_EQ(PaymentEntry::usesCheques(text), k.cheques) << k.code;
    }
}

TEST(PaymentEntry, DiscountAgainstTheMaximum) {
    auto d = PaymentEntry::discountInMoney(200.00, 10.00, 5);
    EXPECT_DOUBLE_EQ(d.total, 190.00);
    EXPECT_DOUBLE_EQ(d.percent, 5.00);
    EXPECT_FALSE(d.aboveMaximum) << "the maximum itself is allowed";
    EXPECT_TRUE(PaymentEntry::discountInMoney(200.00, 10.00, 4).aboveMaximum);

    d = PaymentEntry::discountInPercent(47.30, 10, 10);
    EXPECT_DOUBLE_EQ(d.total, 42.57);
    EXPECT_DOUBLE_EQ(d.money, 4.73);
    EXPECT_FALSE(d.aboveMaximum);
    EXPECT_TRUE(PaymentEntry::discountInPercent(47.30, 10.01, 10).aboveMaximum);

    d = PaymentEntry::discountInMoney(3.00, 1.00, 50);
    EXPECT_DOUBLE_EQ(d.percent, 33.33);
}

// A discount in R$ is measured in money against the maximum's share of the
// subtotal, with nothing rounded on the way (1.000,04 on 1.000,00 is no
// 100,00 %), and no maximum lets it pass the subtotal.
TEST(PaymentEntry, DiscountInMoneyNeverPassesTheMaximumByRounding) {
    const struct {
        double subtotal, money, maximum;
        bool aboveMaximum, aboveSubtotal;
    } cases[] = {
        {1000.00, 1000.04, 100, true, true},     // read as 100,00 % before
        {100000.00, 100004.99, 100, true, true}, // read as 100,00 % before
        {1000.00, 1000.00, 100, false, false},   // the whole subtotal: total 0,00
        {1000.00, 40.04, 4, true, false},        // 4,004 %, shown as 4,00 %
        {1000.00, 40.00, 4, false, false},
        {300.00, 99.99, 33.33, false, false}, // exactly the maximum
        {300.00, 100.00, 33.33, true, false},
        {10.10, 0.76, 7.5, true, false}, // the maximum is 0,7575
        {10.10, 0.75, 7.5, false, false},
        {100.00, 150.00, 200, false, true}, // a maximum above 100 % still stops at 0,00
        {100.00, 0.01, 0, true, false},
        {100.00, 0.00, 0, false, false},
    };
    for (const auto& c : cases) {
        const auto d = PaymentEntry::discountInMoney(c.subtotal, c.money, c.maximum);
        EXPECT_EQ(d.aboveMaximum, c.aboveMaximum)
            << c.subtotal << " " << c.money << " " << c.maximum;
        EXPECT_EQ(d.aboveSubtotal, c.aboveSubtotal) << c.subtotal << " " << c.money;
    }
    // In percent: the percentage typed against the maximum, and never past
    // the subtotal.
    EXPECT_TRUE(PaymentEntry::discountInPercent(100.00, 100.01, 200).aboveSubtotal);
    EXPECT_FALSE(PaymentEntry::discountInPercent(100.00, 100.01, 200).aboveMaximum);
    EXPECT_FALSE(PaymentEntry::discountInPercent(100.00, 100, 100).aboveSubtotal);
}

// What the closing takes as the sale's discount, whatever the window let
// through: within the maximum in money, or exactly the money of a
// percentage within it; never past the subtotal nor below zero.
TEST(PaymentEntry, TheClosingsDiscountRefusal) {
    const struct {
        double subtotal, money, percent, maximum;
        const char* refusal;
    } cases[] = {
        {1000.00, 500.00, 50.00, 10, "Desconto Superior ao Permitido"}, // the double Tab
        {1000.00, 500.00, 0.00, 10, "Desconto Superior ao Permitido"},
        {1000.00, 500.00, 5.00, 10, "Desconto Superior ao Permitido"}, // not 5 %'s money
        {1000.00, 100.01, 10.00, 10, "Desconto Superior ao Permitido"},
        {1000.00, 100.00, 10.00, 10, ""},
        {1000.00, 100.00, 0.00, 10, ""},
        {1000.00, 0.00, 0.00, 0, ""},
        {1000.00, 0.01, 0.00, 0, "Desconto Superior ao Permitido"},
        // 4 % of 333,40 is 13,336: its money rounds to 13,34, above the
        // maximum's share in money, yet it is the percentage allowed.
        {333.40, 13.34, 4.00, 4, ""},
        {333.40, 13.34, 0.00, 4, "Desconto Superior ao Permitido"},
        {1000.00, 1000.00, 100.00, 100, ""},
        {1000.00, 1000.01, 100.00, 200, "Desconto Superior ao Sub-Total"},
        {1000.00, -0.01, 0.00, 10, "Desconto Inválido"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaymentEntry::discountRefusal(c.subtotal, c.money, c.percent, c.maximum),
                  QString::fromUtf8(c.refusal))
            << c.subtotal << " " << c.money << " " << c.percent << " " << c.maximum;
}

// Titles of 0,00 are never written: a total of nothing has no titles, and
// no total is split into more titles than it has centavos.
TEST(PaymentEntry, InstalmentsOfNothingAreRefused) {
    EXPECT_EQ(PaymentEntry::instalmentsRefusal(QStringLiteral("Parcelas"), 0.02, 3),
              QStringLiteral("Parcelas: 3 parcelas de um total de 0,02 dariam parcelas de 0,00"));
    EXPECT_EQ(PaymentEntry::instalmentsRefusal(QStringLiteral("Parcelas"), 0.03, 3), QString());
    EXPECT_EQ(PaymentEntry::instalmentsRefusal(QStringLiteral("Parcelas"), 0.00, 3), QString());
    EXPECT_EQ(PaymentEntry::instalmentsRefusal(QStringLiteral("Parcelas"), 100.00, 12), QString());
}

TEST(PaymentEntry, InstalmentsAreWholeCentsWithTheRestOnTheFirst) {
    const struct {
        double total;
        int n;
        double instalment, remainder, first;
    } cases[] = {{100.00, 3, 33.33, 0.01, 33.34}, {100.00, 1, 100.00, 0.00, 100.00},
                 {0.29, 1, 0.29, 0.00, 0.29}, // 0.29 * 100 is 28.999... in binary
                 {10.00, 4, 2.50, 0.00, 2.50},    {0.05, 3, 0.01, 0.02, 0.03},
                 {47.30, 0, 47.30, 0.00, 47.30}};
    for (const auto& c : cases) {
        const auto s = PaymentEntry::split(c.total, c.n);
        EXPECT_DOUBLE_EQ(s.instalment, c.instalment) << c.total << "/" << c.n;
        EXPECT_DOUBLE_EQ(s.remainder, c.remainder) << c.total << "/" << c.n;
        EXPECT_DOUBLE_EQ(s.first(), c.first) << c.total << "/" << c.n;
    }
}

TEST(PaymentEntry, ChequeDueDates) {
    EXPECT_EQ(PaymentEntry::firstDueDate(QDate(2025, 3, 5)), QDate(2025, 4, 4));
    // Thirty days: the kept day of the following months.
    QDate d(2025, 1, 15);
    for (const QDate& want : {QDate(2025, 2, 15), QDate(2025, 3, 15), QDate(2025, 4, 15)}) {
        d = PaymentEntry::nextDueDate(d, 30, 15);
        EXPECT_EQ(d, want);
    }
    // A kept day the month lacks: its last day, and the kept day again after.
    d = QDate(2025, 1, 31);
    for (const QDate& want :
         {QDate(2025, 2, 28), QDate(2025, 3, 31), QDate(2025, 4, 30), QDate(2025, 5, 31)}) {
        d = PaymentEntry::nextDueDate(d, 30, 31);
        EXPECT_EQ(d, want);
    }
    EXPECT_EQ(PaymentEntry::nextDueDate(QDate(2024, 1, 30), 30, 30), QDate(2024, 2, 29));
    EXPECT_EQ(PaymentEntry::nextDueDate(QDate(2025, 12, 10), 30, 10), QDate(2026, 1, 10));
    // Any other interval: that many days.
    EXPECT_EQ(PaymentEntry::nextDueDate(QDate(2025, 1, 15), 28, 15), QDate(2025, 2, 12));
    EXPECT_EQ(PaymentEntry::nextDueDate(QDate(2025, 2, 12), 28, 15), QDate(2025, 3, 12));
    EXPECT_EQ(PaymentEntry::nextDueDate(QDate(2025, 1, 15), 0, 15), QDate(2025, 1, 15));
}

TEST(PaymentEntry, Change) {
    EXPECT_DOUBLE_EQ(*PaymentEntry::change(50.00, 47.30), 2.70);
    EXPECT_DOUBLE_EQ(*PaymentEntry::change(47.30, 47.30), 0.00);
    EXPECT_FALSE(PaymentEntry::change(40.00, 47.30));
    EXPECT_FALSE(PaymentEntry::change(47.29, 47.30));
}

TEST(PaymentEntry, ChequePartsRunUntilTheTotalIsCovered) {
    PaymentEntry::Parts parts;
    parts.startCheques(100.00, 3, QDate(2025, 3, 5));
    EXPECT_EQ(parts.chequeNumber(), 1);
    EXPECT_DOUBLE_EQ(parts.proposal(), 33.34) << "the cents left over go on the first";
    EXPECT_EQ(parts.dueDate(), QDate(2025, 4, 4));

    EXPECT_FALSE(parts.addCheque(33.34, 30));
    EXPECT_EQ(parts.chequeNumber(), 2);
    EXPECT_DOUBLE_EQ(parts.proposal(), 33.33);
    EXPECT_EQ(parts.dueDate(), QDate(2025, 5, 4));
    EXPECT_FALSE(parts.addCheque(33.33, 30));
    EXPECT_EQ(parts.dueDate(), QDate(2025, 6, 4));

    // A cheque taken back leaves the sum; the next one is still proposed at
    // the instalment, and the last one covers the total to the cent.
    parts.removeCheque(33.33);
    EXPECT_DOUBLE_EQ(parts.sum(), 33.34);
    EXPECT_DOUBLE_EQ(parts.proposal(), 33.33);
    EXPECT_FALSE(parts.addCheque(33.33, 30));
    EXPECT_TRUE(parts.addCheque(33.33, 30));
    EXPECT_DOUBLE_EQ(parts.sum(), 100.00);

    // A larger cheque covers the total early; a smaller run goes past the
    // instalments.
    parts.startCheques(50.00, 2, QDate(2025, 3, 5));
    EXPECT_TRUE(parts.addCheque(50.00, 30));
    parts.startCheques(50.00, 1, QDate(2025, 3, 5));
    EXPECT_FALSE(parts.addCheque(20.00, 15));
    EXPECT_TRUE(parts.allChequesTaken());
    EXPECT_EQ(parts.dueDate(), QDate(2025, 4, 19));
}

// The parts of a sale paid in several kinds add up to its total: a part
// past what is left, or of nothing, is refused naming its field.
TEST(PaymentEntry, KindPartsProposeWhatIsLeftAndNeverPassIt) {
    PaymentEntry::Parts parts;
    parts.startKinds(0.30);
    EXPECT_FALSE(parts.addKind(0.10));
    EXPECT_NEAR(parts.remainder(), 0.20, 1e-9);
    EXPECT_TRUE(parts.partRefusal(QStringLiteral("Valor R$"), 0.20).isEmpty());
    EXPECT_TRUE(parts.addKind(0.20)) << "0.1 + 0.2 covers 0.30 to the cent";

    parts.startKinds(360.00);
    EXPECT_FALSE(parts.addKind(200.00));
    EXPECT_DOUBLE_EQ(parts.remainder(), 160.00);
    EXPECT_EQ(parts.partRefusal(QStringLiteral("Valor R$"), 200.00),
              QStringLiteral("Valor R$: o valor de 200,00 é maior que o restante da venda "
                             "(160,00)"));
    EXPECT_EQ(parts.partRefusal(QStringLiteral("Valor R$"), 160.01),
              QStringLiteral("Valor R$: o valor de 160,01 é maior que o restante da venda "
                             "(160,00)"));
    EXPECT_EQ(parts.partRefusal(QStringLiteral("Valor R$"), 0.00),
              QStringLiteral("Valor R$ deve ser maior que zero"));
    EXPECT_TRUE(parts.partRefusal(QStringLiteral("Valor R$"), 160.00).isEmpty());
    EXPECT_TRUE(parts.addKind(160.00));
    EXPECT_DOUBLE_EQ(parts.sum(), 360.00);
    EXPECT_FALSE(parts.partRefusal(QStringLiteral("Valor R$"), 0.01).isEmpty())
        << "nothing is left once the total is covered";
}
