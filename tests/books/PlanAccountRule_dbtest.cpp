// Choosing a chart-of-accounts entry by its key text.
#include "books/PlanAccountRule.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Empties planocontas and seeds three entries through the Tdm the rule is built on, then takes the
// rule through its sorted listing, its check with the two refusal messages, and the lookups from
// key to code and from code to key.
TEST(PlanAccountRule, ChecksAndCodes) {
    Tdm db(TestDatabase::shared().settings());
    db.ZConnection1.run(QStringLiteral("DELETE FROM planocontas"));
    // The entries go in out of key order: '1 ATIVO' is written last but expected first, so the
    // listing cannot pass on insertion order alone.
    db.ZConnection1.run(
        QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                       "('11101', 'BANCOS', '1.1.1.01 BANCOS'), "
                       "('11101003', 'CARTAO CREDITO', '1.1.1.01.003 CARTAO CREDITO'), "
                       "('1', 'ATIVO', '1 ATIVO')"));
    PlanAccountRule rule(db);
    EXPECT_EQ(rule.keys(),
              (QStringList{QStringLiteral("1 ATIVO"), QStringLiteral("1.1.1.01 BANCOS"),
                           QStringLiteral("1.1.1.01.003 CARTAO CREDITO")}));
    EXPECT_EQ(rule.check(QStringLiteral("1.1.1.01.003 CARTAO CREDITO")),
              PlanAccountRule::Check::Accepted);
    // This key is registered whole, so it must be told apart from an unknown one: each refusal has
    // its own message.
    EXPECT_EQ(rule.check(QStringLiteral("1.1.1.01 BANCOS")), PlanAccountRule::Check::NotPosting);
    EXPECT_EQ(rule.check(QStringLiteral("1.1.1.01.003")), PlanAccountRule::Check::NotFound)
        << "the whole key, exactly";
    EXPECT_EQ(PlanAccountRule::message(PlanAccountRule::Check::NotPosting),
              QStringLiteral("Conta inválida. Escolha outra conta"));
    EXPECT_EQ(PlanAccountRule::message(PlanAccountRule::Check::NotFound),
              QStringLiteral("Conta não Cadastrada"));
    EXPECT_EQ(rule.codeOf(QStringLiteral("1.1.1.01.003 CARTAO CREDITO")),
              QStringLiteral("11101003"));
    // QString() equals any empty text, so these checks do not tell a null result from an empty
    // one.
    EXPECT_EQ(rule.codeOf(QStringLiteral("NADA")), QString());
    EXPECT_EQ(rule.keyOf(QStringLiteral("11101")), QStringLiteral("1.1.1.01 BANCOS"));
    EXPECT_EQ(rule.keyOf(QString()), QString());
}

} // namespace
