// The shared code sets: lookups the windows rely on.
#include "data/CodeSets.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qv;

// Pins the code tables and the lookups over them: movement types, access levels, payment kinds,
// order, sale and audit codes, and routine words. Some tests walk a whole table and check a rule
// on each entry, others compare chosen codes with exact texts. Unknown codes are tried too, and
// must give a null character, an empty text, a null pointer or false, depending on the lookup.
TEST(CodeSets, MovementTypesCarryTheirDirection) {
    // A movement type added or removed fails here first, so the count changes together with the
    // table.
    EXPECT_EQ(CodeSets::movementTypes().size(), 22u);
    for (const MovementTypeCode& m : CodeSets::movementTypes()) {
        const QString code = QLatin1String(m.code);
        // The direction must equal the code's first letter: SB gives S.
        EXPECT_EQ(CodeSets::movementDirection(code), code.at(0)) << m.code;
        EXPECT_TRUE(CodeSets::movementTypeText(code).startsWith(code + QStringLiteral(" - ")))
            << m.code;
    }
    EXPECT_EQ(CodeSets::movementDirection(codes::MoveSale), QLatin1Char('S'));
    EXPECT_EQ(CodeSets::movementDirection(codes::MoveSaleReturn), QLatin1Char('E'));
    EXPECT_EQ(CodeSets::movementDirection(codes::MoveTransfer), QLatin1Char('T'));
    EXPECT_EQ(CodeSets::movementTypeText(QStringLiteral("SB")),
              QStringLiteral("SB - SAÍDA POR BONIFICAÇÃO"));
    // An unknown code gives a null QChar, which callers can tell from a real direction.
    EXPECT_TRUE(CodeSets::movementDirection(QStringLiteral("XX")).isNull());
    EXPECT_TRUE(CodeSets::movementTypeText(QStringLiteral("sv")).isEmpty())
        << "codes are upper case";
}

TEST(CodeSets, AccessLevelsAndTheirGates) {
    // Compares wording and order together, so moving a level in the list fails as much as
    // rewording it.
    EXPECT_EQ(CodeSets::accessLevelTexts(),
              (QStringList{"0 - SEM ACESSO", "1 - CONSULTA", "2 - INCLUI/CONSULTA",
                           "3 - INCLUI/CONSULTA/ALTERA", "4 - INCLUI/CONSULTA/ALTERA/EXCLUI",
                           "5 - ACESSO COMPLETO", "6 - INCLUI/CONSULTA/BAIXA"}));
    EXPECT_EQ(CodeSets::accessLevelText(QLatin1Char('6')),
              QStringLiteral("6 - INCLUI/CONSULTA/BAIXA"));
    EXPECT_TRUE(CodeSets::accessLevelText(QLatin1Char('7')).isEmpty());
    // The way back from a shown text to its level; a null text gives a null character, not level
    // '0'.
    EXPECT_EQ(CodeSets::accessLevelOfText(QStringLiteral("3 - INCLUI/CONSULTA/ALTERA")),
              QLatin1Char('3'));
    EXPECT_TRUE(CodeSets::accessLevelOfText(QString()).isNull());

    // '6' passes every "not '0'" gate and fails every manager gate.
    EXPECT_TRUE(CodeSets::opensArea(QLatin1Char('6')));
    EXPECT_FALSE(CodeSets::isManager(QLatin1Char('6')));
    EXPECT_TRUE(CodeSets::isManager(QLatin1Char('5')));
    EXPECT_FALSE(CodeSets::opensArea(QLatin1Char('0')));
    // A null character and a blank are not '0', yet must open nothing, so a gate testing only for
    // '0' would fail here.
    EXPECT_FALSE(CodeSets::opensArea(QChar())) << "an empty level column opens nothing";
    EXPECT_FALSE(CodeSets::opensArea(QLatin1Char(' ')));
}

TEST(CodeSets, PaymentKindsAndTheCodeOfAChosenText) {
    QSet<QString> seen;
    for (const PaymentKindCode& p : CodeSets::paymentKinds()) {
        const QString code = QLatin1String(p.code);
        EXPECT_EQ(code.size(), 2);
        EXPECT_FALSE(seen.contains(code)) << p.code;
        seen.insert(code);
        // Compares addresses: the lookup must return the table's own entry, not a copy. A second
        // entry with the same code would also break this.
        EXPECT_EQ(CodeSets::paymentKind(code), &p);
    }
    // A code alone or a code with its description; any other text is no
    // kind, however it begins.
    const struct {
        const char* text;
        const char* code;
    } texts[] = {{"CC - CARTÃO DE CRÉDITO", "CC"},
                 {"AV", "AV"},
                 {" PI - PIX ", "PI"},
                 {"AVZZ", ""},
                 {"CCX", ""},
                 {"AV-DINHEIRO", ""},
                 {"AV - ", ""},
                 {"A", ""},
                 {"", ""}};
    // " PI - PIX " gives PI despite the outer blanks, while "AV-DINHEIRO" gives nothing because
    // its hyphen has no blanks around it. "AV - " gives nothing either, as no description follows
    // the separator.
    for (const auto& t : texts)
        EXPECT_EQ(CodeSets::codeOfText(QString::fromUtf8(t.text)), QLatin1String(t.code)) << t.text;
    EXPECT_STREQ(CodeSets::paymentKind(codes::PayBankSlip)->texts[0], "BB - BOLETO BANCÁRIO");
    // An unknown kind gives a null pointer, so a caller must test the result before reading its
    // texts.
    EXPECT_EQ(CodeSets::paymentKind(QStringLiteral("ZZ")), nullptr);
}

// How each kind is paid, one rule for the checkout and the notes: the
// kinds paid by cheques, those whose cheques the checkout takes one by one,
// and a kind the shop added by its description.
TEST(CodeSets, HowEachKindIsPaid) {
    const struct {
        const char* code;
        // In these rows listed implies cheques, but not the reverse: CP and CN have both, while
        // AC, CA and CH are paid by cheques without being taken one by one.
        bool cheques, listed;
    } kinds[] = {{"AC", true, false},  {"CA", true, false},  {"CP", true, true},
                 {"CH", true, false},  {"CN", true, true},   {"AV", false, false},
                 {"CC", false, false}, {"FD", false, false}, {"BB", false, false},
                 {"ZZ", false, false}, {"", false, false}};
    for (const auto& k : kinds) {
        EXPECT_EQ(CodeSets::paidByCheques(QLatin1String(k.code)), k.cheques) << k.code;
        EXPECT_EQ(CodeSets::takesChequesAtCheckout(QLatin1String(k.code)), k.listed) << k.code;
    }
    const struct {
        const char* code;
        const char* descricao;
        // FD stays shop credit whatever its description, so there the code decides. CR and CL get
        // theirs from the description, where "CREDIÁRIO" and "Crediario" both match, so case and
        // accent don't matter. BX described as BOLETO stays Other: the word alone makes no bank
        // slip.
        PaymentMeans means;
    } means[] = {{"NP", "", PaymentMeans::ShopCredit},
                 {"FD", "QUALQUER", PaymentMeans::ShopCredit},
                 {"DP", "", PaymentMeans::TradeBill},
                 {"BB", "", PaymentMeans::BankSlip},
                 {"EM", "", PaymentMeans::Other},
                 {"CR", "CREDIÁRIO DA LOJA", PaymentMeans::ShopCredit},
                 {"CL", "Crediario próprio", PaymentMeans::ShopCredit},
                 {"PM", "PERMUTA", PaymentMeans::Other},
                 {"BX", "BOLETO", PaymentMeans::Other}};
    for (const auto& m : means)
        EXPECT_EQ(CodeSets::paymentMeans(QLatin1String(m.code), QString::fromUtf8(m.descricao)),
                  m.means)
            << m.code;
}

TEST(CodeSets, OrdersSalesAndAuditCodes) {
    EXPECT_EQ(CodeSets::orderTypeLabel(QLatin1Char(codes::OrderService)), QStringLiteral("O.S."));
    EXPECT_EQ(CodeSets::orderTypeLabel(QLatin1Char(codes::OrderOptics)), QStringLiteral("O.T."));
    EXPECT_TRUE(CodeSets::orderTypeLabel(QLatin1Char('X')).isEmpty());
    EXPECT_FALSE(CodeSets::orderStateMeaning(codes::OrderCancelled).isEmpty());
    EXPECT_TRUE(CodeSets::orderStateMeaning(4).isEmpty()) << "there is no state 4";

    for (char c : {'N', 'S', 'C'})
        EXPECT_TRUE(CodeSets::isSaleState(QLatin1Char(c)));
    EXPECT_FALSE(CodeSets::isSaleState(QLatin1Char('X')));
    // C is accepted here and as a sale state above, so a bare letter doesn't tell which set it
    // belongs to.
    for (char c : {'I', 'A', 'E', 'B', 'C'})
        EXPECT_TRUE(CodeSets::isAuditOperation(QLatin1Char(c)));
    EXPECT_FALSE(CodeSets::isAuditOperation(QLatin1Char('D')));
}

TEST(CodeSets, RoutineWordsFitTheAuditColumn) {
    const QStringList words = CodeSets::routineWords();
    EXPECT_EQ(words.size(), 30);
    // A set drops duplicates, so equal sizes mean that no two routines share a word.
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), words.size());
    // size() counts an accented letter such as Á as one, so the limit of 15 is in characters, not
    // bytes.
    for (const QString& w : words)
        EXPECT_LE(w.size(), 15) << w.toStdString();
    EXPECT_EQ(CodeSets::routineWord(AuditRoutine::MovEstoque), QStringLiteral("MOV. ESTOQUE"));
    // This word and the deletion's differ only by the accent. Making them alike would merge two
    // entries and fail the uniqueness check above.
    EXPECT_EQ(CodeSets::routineWord(AuditRoutine::UsuariosInsertChange),
              QStringLiteral("USUÁRIOS"));
    EXPECT_EQ(CodeSets::routineWord(AuditRoutine::UsuariosDeletion), QStringLiteral("USUARIOS"));
    EXPECT_EQ(CodeSets::routineWord(AuditRoutine::Servicos), QStringLiteral("SERVIÇOS"));
}
