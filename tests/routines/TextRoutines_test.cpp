/*
 * Checks text helpers for accents, searching, fixed widths and the Windows-1252 code page. Both
 * search routines count positions from 1 and use 0 for "not found", unlike the zero-based indexes
 * of QString. The other helpers work character by character, so accented letters count as one
 * place in lengths and widths.
 */
#include "routines/TextRoutines.h"

#include <gtest/gtest.h>

using qv::LastCharPos;
using qv::PadText;
using qv::PosFrom;
using qv::RemoveAccents;
using qv::ToCp1252;

namespace {

TEST(RemoveAccents, ReplacesTheTableLetters) {
    EXPECT_EQ(RemoveAccents(QStringLiteral("SÃO JOÃO")), QStringLiteral("SAO JOAO"));
    EXPECT_EQ(RemoveAccents(QStringLiteral("SÃO JOÃO DA CAÇAROLA")),
              QStringLiteral("SAO JOAO DA CACAROLA"));
    EXPECT_EQ(RemoveAccents(QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")),
              QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU"));
    EXPECT_EQ(RemoveAccents(QString()), QString());
}

// Only letters in the table change: in the mixed text Ê becomes E while È stays. Each replacement
// is one letter for one, so the length must not change.
TEST(RemoveAccents, KeepsLettersOutsideTheTable) {
    const QString untouched = QStringLiteral("èìòùîëïöÈÌÒÙÎËÏÖñÑ Rua 7 - nº 5");
    EXPECT_EQ(RemoveAccents(untouched), untouched);
    const QString mixed = QStringLiteral("Avenida Ênio È");
    EXPECT_EQ(RemoveAccents(mixed), QStringLiteral("Avenida Enio È"));
    EXPECT_EQ(RemoveAccents(mixed).size(), mixed.size());
}

struct PosCase {
    const char* substring;
    const char* text;
    int start;
    int expected;
};

class PosFromTable : public testing::TestWithParam<PosCase> {};

// The result counts from the beginning of the text, not from the start position: in ab"cd" a
// search for the quote from 4 gives 6.
TEST_P(PosFromTable, FindsFirstOccurrenceAtOrAfterStart) {
    const PosCase& c = GetParam();
    EXPECT_EQ(PosFrom(QString::fromUtf8(c.substring), QString::fromUtf8(c.text), c.start),
              c.expected)
        << c.substring << " in " << c.text << " from " << c.start;
}

// A match exactly at the start position counts, and a start beyond the end gives 0. An empty
// substring also gives 0, whereas QString::indexOf would report a match. Upper and lower case
// differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosFromTable,
    testing::Values(PosCase{"\"", "ab\"cd\"", 4, 6}, PosCase{"\"", "ab\"cd\"", 1, 3},
                    PosCase{"\"", "ab\"cd\"", 3, 3}, PosCase{"\"", "ab\"cd\"", 7, 0},
                    PosCase{"\"", "ab\"cd\"", 100, 0}, PosCase{"cd", "ab\"cd\"", 2, 4},
                    PosCase{"cd", "ab\"cd\"", 5, 0}, PosCase{"d\"", "ab\"cd\"", 5, 5},
                    PosCase{"x", "ab\"cd\"", 1, 0}, PosCase{"A", "aaA", 1, 3},
                    PosCase{"abc", "ab", 1, 0}, PosCase{"", "abc", 1, 0}));

// The search text must be exactly one character; an empty one or "//" gives 0 even where the text
// contains it.
TEST(LastCharPos, FindsTheLastOccurrence) {
    const struct {
        const char* character;
        const char* text;
        int expected;
    } cases[] = {
        {"/", "123/05", 4}, {"/", "1/2/3", 4}, {"/", "123", 0},   {"/", "", 0},
        {"/", "/", 1},      {"", "1/2", 0},    {"//", "1//2", 0}, {"a", "AbA", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastCharPos(QString::fromUtf8(c.character), QString::fromUtf8(c.text)),
                  c.expected)
            << c.character << " in " << c.text;
}

TEST(PadText, PadsOrCutsToTheWidth) {
    EXPECT_EQ(PadText(QStringLiteral("AB"), 5), QStringLiteral("AB   "));
    // The cut falls after 15 characters, not bytes: Ã and É take two bytes each in UTF-8 but one
    // place here.
    EXPECT_EQ(PadText(QStringLiteral("CARTÃO CRÉDITO MASTER"), 15),
              QStringLiteral("CARTÃO CRÉDITO "));
    EXPECT_EQ(PadText(QStringLiteral("12345"), 5), QStringLiteral("12345"));
    EXPECT_EQ(PadText(QString(), 3), QStringLiteral("   "));
    EXPECT_EQ(PadText(QStringLiteral("X"), 0), QString());
}

TEST(ToCp1252, OneBytePerCharacter) {
    // Latin-1 letters keep their code, the 0x80 row has its own places,
    // anything else becomes "?".
    EXPECT_EQ(ToCp1252(QStringLiteral("CARTÃO É")), QByteArray("CART\xC3O \xC9"));
    EXPECT_EQ(ToCp1252(QStringLiteral("€ “x” – Œ")), QByteArray("\x80 \x93x\x94 \x96 \x8C"));
    // U+0101 must become "?" and not the byte 0x01 that plain truncation to eight bits would
    // leave.
    EXPECT_EQ(ToCp1252(QStringLiteral("a\u0101b\u4E2D")), QByteArray("a?b?"));
}

} // namespace
