// The clerk's numbers: only a number written the shop's way is read, any
// other text is refused naming the field, and the bounds hold at their edge.
#include "platform/core/ConversionError.h"
#include "routines/AmountBounds.h"
#include "routines/TextRoutines.h"
#include "tests/support/Refusals.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

const QString kNotANumber = QStringLiteral(" não é um número válido (use o formato 1.234,56)");

TEST(BrazilianNumber, ReadsTheShopsFormatAsParseAmountTextDoes) {
    const struct {
        const char* text;
        double value;
    } read[] = {
        {"1.234,56", 1234.56}, {"1.000.000", 1000000}, // thousands points without decimals
        {"1000000", 1000000},  {"999.999.999,99", 999999999.99},
        {"12,5", 12.5},        {",5", 0.5},
        {"12,", 12},           {"0", 0},
        {"-12,50", -12.5},     {"+7", 7},
        {" -5 ", -5}, // blanks around the text are no part of it
        {"R$ 15,00", 15},      {"R$1.234,56", 1234.56},
        {"-R$ 3,00", -3},      {"R$ -3,00", -3},
        {"1,23456", 1.23456},
    };
    for (const auto& r : read) {
        SCOPED_TRACE(r.text);
        const std::optional<double> value = BrazilianNumber(QString::fromUtf8(r.text));
        ASSERT_TRUE(value);
        EXPECT_DOUBLE_EQ(*value, r.value);
    }
}

TEST(BrazilianNumber, AnythingElseIsNoNumber) {
    for (const char* text : {
             "1O0,00", // the letter O among the digits
             "12a5",
             "12ab34",
             "1e5", // letters
             "1.2.3,4,5",
             "1,2,3", // several commas
             "12.50",
             "10.5",
             "1.23,00",
             "1.0000",
             ".100",
             "1..000", // points that group no
                       // thousands
             "1.000.",
             "1 000",
             "12-3",
             "--5",
             "+-5",
             "5-",
             "R$",
             "R$ ",
             "-",
             ",",
             "",
             "   ",
             "abc",
             "１２",
             "1,5e3",
             "0x10",
             "R$ 1 R$",
         })
        EXPECT_FALSE(BrazilianNumber(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(BrazilianNumber(QString(400, QLatin1Char('9')))) << "too long for a number";
}

TEST(ReadTypedNumber, ARefusalNamesTheFieldAndQuotesTheStartOfWhatWasTyped) {
    const struct {
        const char* field;
        const char* typed;
        const char* message;
    } refused[] = {
        {"Valor R$", "1O0,00", "Valor R$: '1O0,00'"},
        {"Valor R$", "12a5", "Valor R$: '12a5'"},
        {"Valor R$", "1.2.3,4,5", "Valor R$: '1.2.3,4,5'"},
        {"QTD", "  2,5,0  ", "QTD: '2,5,0'"},
        {"QTD", "1\t0", "QTD: '1?0'"}, // a control character is not echoed
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        try {
            ReadTypedNumber(QString::fromUtf8(r.field), QString::fromUtf8(r.typed));
            ADD_FAILURE() << "read";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message) + kNotANumber);
        }
        EXPECT_EQ(TypedNumberRefusal(QString::fromUtf8(r.field), QString::fromUtf8(r.typed)),
                  QString::fromUtf8(r.message) + kNotANumber);
    }
    try {
        ReadTypedNumber(QStringLiteral("Valor R$"), QStringLiteral("1") + QString(10000, 'x'));
        ADD_FAILURE() << "read";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valor R$: '1") + QString(29, 'x') + QChar(0x2026) +
                                   QLatin1Char('\'') + kNotANumber)
            << "a long text is cut to its start";
    }
    EXPECT_THROW(ReadTypedNumber(QStringLiteral("Valor R$"), QStringLiteral(" ")), ConversionError);
    EXPECT_EQ(TypedNumberRefusal(QStringLiteral("Valor R$"), QString()),
              QStringLiteral("Preencha o campo Valor R$"));
    EXPECT_EQ(TypedNumberRefusal(QStringLiteral("Valor R$"), QStringLiteral("1.000,00")),
              QString());
    EXPECT_DOUBLE_EQ(ReadTypedNumberOr0(QStringLiteral("Valor R$"), QStringLiteral("  ")), 0.0);
    EXPECT_DOUBLE_EQ(ReadTypedNumberOr0(QStringLiteral("Valor R$"), QStringLiteral("1.000")), 1000);
    EXPECT_THROW(ReadTypedNumberOr0(QStringLiteral("Valor R$"), QStringLiteral("1O")),
                 ConversionError);
}

// The largest amount is taken and a centavo more is refused, in a field
// that must be above zero and in one that may be zero; the quantity's bound
// likewise.
TEST(AmountBounds, TheEdgesOfEachBound) {
    const QString field = QStringLiteral("Valor R$");
    EXPECT_TRUE(PositiveAmount(field, QStringLiteral("999.999.999,99")).accepted());
    EXPECT_DOUBLE_EQ(PositiveAmount(field, QStringLiteral("999.999.999,99")).value, kMaxAmount);
    EXPECT_TRUE(PositiveAmount(field, QStringLiteral("0,01")).accepted());
    for (const char* over : {"1.000.000.000,00", "1000000000"})
        EXPECT_EQ(PositiveAmount(field, QString::fromLatin1(over)).refusal,
                  QStringLiteral("Valor R$ não pode passar de 999.999.999,99"))
            << over;
    EXPECT_EQ(PositiveAmount(field, QStringLiteral("0,00")).refusal,
              QStringLiteral("Valor R$ deve ser maior que zero"));
    // Past the centavos an amount is refused, not rounded.
    EXPECT_EQ(PositiveAmount(field, QStringLiteral("0,004")).refusal,
              QStringLiteral("Valor R$: '0,004' tem mais de duas casas decimais (use o formato "
                             "1.234,56)"));
    EXPECT_EQ(PositiveAmount(field, QStringLiteral("1O0,00")).refusal,
              QStringLiteral("Valor R$: '1O0,00'") + kNotANumber);
    EXPECT_EQ(PositiveAmount(field, QString()).refusal,
              QStringLiteral("Preencha o campo Valor R$"));

    const QString zeroAllowed = QStringLiteral("Base ICMS");
    const auto amount = [](const char* text) {
        return *BrazilianNumber(QString::fromLatin1(text));
    };
    EXPECT_EQ(AmountRefusal(zeroAllowed, amount("999.999.999,99")), QString());
    EXPECT_EQ(AmountRefusal(zeroAllowed, amount("0,00")), QString());
    EXPECT_EQ(AmountRefusal(zeroAllowed, amount("1.000.000.000,00")),
              QStringLiteral("Base ICMS: valor inválido, informe de 0,00 até 999.999.999,99"));
    EXPECT_FALSE(AmountRefusal(zeroAllowed, amount("999.999.999,991")).isEmpty());
    EXPECT_FALSE(AmountRefusal(zeroAllowed, amount("-0,01")).isEmpty());

    EXPECT_EQ(QuantityRefusal(QStringLiteral("Quantidade"), amount("999.999")), QString());
    EXPECT_EQ(QuantityRefusal(QStringLiteral("Quantidade"), amount("0,0001")), QString());
    for (const char* out : {"1.000.000", "999.999,001", "0", "-1"})
        EXPECT_EQ(QuantityRefusal(QStringLiteral("Quantidade"), amount(out)),
                  QStringLiteral("Quantidade inválida: informe um número maior que zero e até "
                                 "999.999"))
            << out;
}

// Every quantity field reads through one rule: a number above zero and at
// most 999.999, its fractions kept; anything else is refused naming the
// field, and the reading throws what the refusal says.
TEST(ReadTypedQuantity, AboveZeroAndAtMostTheLargest) {
    const QString field = QStringLiteral("Qtd");
    for (const auto& [typed, value] : {std::pair{"1", 1.0}, std::pair{"1,5", 1.5},
                                       std::pair{"0,001", 0.001}, std::pair{"999.999", 999999.0}}) {
        EXPECT_EQ(TypedQuantityRefusal(field, QString::fromUtf8(typed)), QString()) << typed;
        EXPECT_DOUBLE_EQ(ReadTypedQuantity(field, QString::fromUtf8(typed)), value) << typed;
    }
    for (const qv::test::TypedRefusal& refused : qv::test::kRefusedQuantities) {
        SCOPED_TRACE(refused.typed);
        const QString typed = QString::fromUtf8(refused.typed);
        EXPECT_EQ(TypedQuantityRefusal(field, typed), qv::test::quantityRefusal(field, refused));
        EXPECT_EQ(qv::test::conversionRefusal([&] { ReadTypedQuantity(field, typed); }),
                  qv::test::quantityRefusal(field, refused));
    }
    EXPECT_EQ(TypedQuantityRefusal(field, QString()), QStringLiteral("Preencha o campo Qtd"));
}

// A money field takes reais and at most two decimals of centavos: a third
// decimal is refused by the field's caption, never rounded away ("12,345"
// may be 12.345,00 typed with a comma for the point). Quantities and rates
// keep their decimals.
TEST(ReadTypedAmount, AtMostTwoDecimals) {
    const QString field = QStringLiteral("Valor R$");
    const struct {
        const char* text;
        double value;
    } read[] = {{"12,34", 12.34}, {"1.234,5", 1234.5}, {"12", 12},
                {"12,", 12},      {" R$ 7,10 ", 7.1},  {"-3,25", -3.25}};
    for (const auto& r : read) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(TypedAmountRefusal(field, QString::fromUtf8(r.text)), QString());
        EXPECT_DOUBLE_EQ(ReadTypedAmount(field, QString::fromUtf8(r.text)), r.value);
    }
    for (const char* text : {"12,345", "12,340", "1.234,567", "0,001"}) {
        SCOPED_TRACE(text);
        const QString refusal = QStringLiteral("Valor R$: '%1' tem mais de duas casas decimais "
                                               "(use o formato 1.234,56)")
                                    .arg(QString::fromUtf8(text));
        EXPECT_EQ(TypedAmountRefusal(field, QString::fromUtf8(text)), refusal);
        try {
            ReadTypedAmount(field, QString::fromUtf8(text));
            ADD_FAILURE() << "read";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), refusal);
        }
    }
    EXPECT_EQ(TypedAmountRefusal(field, QStringLiteral("1O0,00")),
              QStringLiteral("Valor R$: '1O0,00'") + kNotANumber);
    EXPECT_DOUBLE_EQ(ReadTypedAmountOr0(field, QStringLiteral("  ")), 0.0);
    EXPECT_DOUBLE_EQ(ReadTypedNumber(QStringLiteral("Quantidade"), QStringLiteral("12,345")),
                     12.345);
}

// A money field that holds no negative amount (a price, a salary, a
// discount) takes 0 to 999.999.999,99 with at most two decimals; anything
// else is refused by the field's caption, the same text on leaving the
// field as on saving it.
TEST(ReadTypedMoney, TwoDecimalsWithinItsBounds) {
    const QString field = QStringLiteral("Salário R$");
    const QString bound =
        QStringLiteral("Salário R$: valor inválido, informe de 0,00 até 999.999.999,99");
    const struct {
        const char* typed;
        double value;
        QString refusal;
    } cases[] = {
        {"0", 0.0, {}},
        {"12,34", 12.34, {}},
        {"999.999.999,99", 999999999.99, {}},
        {"12,345", 0,
         QStringLiteral("Salário R$: '12,345' tem mais de duas casas decimais (use o formato "
                        "1.234,56)")},
        {"-0,01", 0, bound},
        {"1.000.000.000,00", 0, bound},
        {"", 0, QStringLiteral("Preencha o campo Salário R$")},
        {"12a5", 0, QStringLiteral("Salário R$: '12a5'") + kNotANumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(TypedMoneyRefusal(field, typed), c.refusal);
        if (c.refusal.isEmpty())
            EXPECT_DOUBLE_EQ(ReadTypedMoney(field, typed), c.value);
        else
            EXPECT_EQ(test::conversionRefusal([&] { ReadTypedMoney(field, typed); }), c.refusal);
    }
    EXPECT_DOUBLE_EQ(ReadTypedMoneyOr0(field, QStringLiteral(" ")), 0.0);
}

// A balance may be below zero, as far as a money field goes either way.
TEST(ReadTypedBalance, EitherSignWithinTheMoneyLimit) {
    const QString field = QStringLiteral("Anterior R$");
    const QString bound = QStringLiteral(
        "Anterior R$: valor inválido, informe de -999.999.999,99 até 999.999.999,99");
    const struct {
        const char* typed;
        double value;
        QString refusal;
    } cases[] = {
        {"-1.234,50", -1234.5, {}},
        {"-999.999.999,99", -999999999.99, {}},
        {"999.999.999,99", 999999999.99, {}},
        {"-1.000.000.000,00", 0, bound},
        {"1.500.000.000,00", 0, bound},
        {"-12,345", 0,
         QStringLiteral("Anterior R$: '-12,345' tem mais de duas casas decimais (use o formato "
                        "1.234,56)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(TypedBalanceRefusal(field, typed), c.refusal);
        if (c.refusal.isEmpty())
            EXPECT_DOUBLE_EQ(ReadTypedBalance(field, typed), c.value);
        else
            EXPECT_EQ(test::conversionRefusal([&] { ReadTypedBalance(field, typed); }), c.refusal);
    }
    EXPECT_DOUBLE_EQ(ReadTypedBalanceOr0(field, QString()), 0.0);
}

// A rate typed as a percentage: empty is 0, the edges 0 and 100 pass, and
// a rate past them or no number at all is refused by the field's caption.
TEST(TypedPercent, ZeroToAHundredOrTheRefusalNamingTheField) {
    const QString field = QStringLiteral("Taxa de Multa");
    const QString bound =
        QStringLiteral("Taxa de Multa: percentual inválido, informe de 0,00 até 100,00");
    const struct {
        const char* typed;
        double value;
        QString refusal;
    } cases[] = {
        {"", 0.0, {}},
        {"0", 0.0, {}},
        {"2,5", 2.5, {}},
        {"100,00", 100.0, {}},
        {"100,01", 0, bound},
        {"-0,01", 0, bound},
        {"1.000.000.000,00", 0, bound},
        {"2O", 0,
         QStringLiteral("Taxa de Multa: '2O' não é um número válido (use o formato 1.234,56)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedAmount rate = TypedPercent(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(rate.refusal, c.refusal);
        if (rate.accepted()) {
            EXPECT_DOUBLE_EQ(rate.value, c.value);
        }
    }
}

TEST(TextExcerpt, CutsLongTextsAndHidesControlCharacters) {
    EXPECT_EQ(TextExcerpt(QStringLiteral("LENTE")), QStringLiteral("LENTE"));
    EXPECT_EQ(TextExcerpt(QString(31, QLatin1Char('A'))),
              QString(30, QLatin1Char('A')) + QChar(0x2026));
    EXPECT_EQ(TextExcerpt(QString(30, QLatin1Char('A'))), QString(30, QLatin1Char('A')));
    EXPECT_EQ(TextExcerpt(QStringLiteral("A\x1b[2JB\tC"), 10), QStringLiteral("A?[2JB?C"));
    EXPECT_EQ(TextExcerpt(QStringLiteral("A") + QChar(0) + QChar(0x202E) + QStringLiteral("B")),
              QStringLiteral("A??B"));
    // A character beyond the first plane counts once and is never split.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(TextExcerpt(smile + smile + smile, 2), smile + smile + QChar(0x2026));
}

} // namespace
