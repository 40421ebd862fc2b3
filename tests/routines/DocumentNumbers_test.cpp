#include "routines/DocumentNumbers.h"

#include <gtest/gtest.h>

using qv::IsValidCnpj;
using qv::IsValidCpf;

namespace {

struct NumberCase {
    const char* text;
    bool expected;
};

class CpfTable : public testing::TestWithParam<NumberCase> {};
class CnpjTable : public testing::TestWithParam<NumberCase> {};

TEST_P(CpfTable, ChecksCpfDigits) {
    EXPECT_EQ(IsValidCpf(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

TEST_P(CnpjTable, ChecksCnpjDigits) {
    EXPECT_EQ(IsValidCnpj(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cpf, CpfTable,
    testing::Values(NumberCase{"12345678909", true}, NumberCase{"12345678900", false},
                    NumberCase{"123.456.789-09", true}, NumberCase{"123.456.789-00", false},
                    NumberCase{"00000000000", true},
                    NumberCase{"98765432100", true}, // remainders 0 and 1 both give check digit 0
                    NumberCase{"98765432101", false}, NumberCase{"00", true},
                    NumberCase{"0", false}, NumberCase{"", false},
                    NumberCase{"11222333000181", false}, // a CNPJ judged by the CPF weights
                    // A blank left in a partly filled mask, or a letter, is simply invalid.
                    NumberCase{"1234 678909", false}, NumberCase{"123456789 ", false},
                    NumberCase{"12345678a09", false}, NumberCase{"+2345678909", false}));

INSTANTIATE_TEST_SUITE_P(
    Cnpj, CnpjTable,
    testing::Values(NumberCase{"11222333000181", true}, NumberCase{"11222333000180", false},
                    NumberCase{"11.222.333/0001-81", true}, NumberCase{"00000000000000", true},
                    NumberCase{"84634648000100", true}, // first remainder 0, second 1
                    NumberCase{"10248807000100", true}, // first remainder 1, second 1
                    NumberCase{"70235957000100", true}, // first remainder 1, second 0
                    NumberCase{"70235957000101", false}, NumberCase{"00", true},
                    NumberCase{"0", false}, NumberCase{"", false},
                    NumberCase{"12345678909", false}, // a CPF judged by the CNPJ weights
                    NumberCase{"11.222.333/0001 81", false}, NumberCase{"11 222333000181", false},
                    NumberCase{"1122233300018X", false}));

TEST(CheckDocument, WholeNumbersByDigitCount) {
    using qv::CheckDocument;
    using qv::DocumentKind;
    const struct {
        const char* text;
        DocumentKind kind;
    } cases[] = {
        {"", DocumentKind::Empty},
        {"../-", DocumentKind::Empty}, // an untouched mask
        {"123.456.789-09", DocumentKind::Cpf},
        {"12345678909", DocumentKind::Cpf},
        {"11.222.333/0001-81", DocumentKind::Cnpj},
        {"11.222.333/0001-80", DocumentKind::Invalid},
        {"00", DocumentKind::Invalid}, // check digits right, but no whole CPF
        {"1234567890", DocumentKind::Invalid},
        {"123.456.789-0X", DocumentKind::Invalid},
        {"ISENTO", DocumentKind::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckDocument(QString::fromUtf8(c.text)), c.kind) << c.text;
}

// A generated number read back is the moment it was made from, so the
// seconds after it are counted on the wall clock; any other text is none.
TEST(GeneratedDocumentMoment, ReadsBackOnlyTheNumbersOfItsForm) {
    using qv::GeneratedDocumentMoment;
    const QDateTime made(QDate(2026, 12, 15), QTime(13, 45, 31));
    EXPECT_EQ(GeneratedDocumentMoment(qv::GeneratedDocumentNumber(made)),
              QDateTime(made.date(), made.time(), Qt::UTC));
    EXPECT_EQ(GeneratedDocumentMoment(QStringLiteral("311299 235959")),
              QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC));
    for (const char* text :
         {"", "021-000002", "151226 13453", "151226 1345311", "151226-134531", "1512a6 134531",
          "151226 13453x", "310226 134531", "151226 244531", "151226 136031", " 51226 134531"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(GeneratedDocumentMoment(QString::fromUtf8(text)), std::nullopt);
    }
}

} // namespace
