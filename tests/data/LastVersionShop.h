#pragma once
// A shop the last version set up, brought to this version by the set-up
// run whole or stopped after a statement and run again, for the tests of
// the set-up's steps.
#include "tests/support/ServerState.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace qv::test {

inline const QString kNaming =
    QStringLiteral("Número com mais de uma nota: itens e títulos ligados a uma "
                   "só; confira-os no cadastro de notas fiscais");
inline const QString kOddNumbers =
    QStringLiteral("Nota fiscal de número com outros caracteres que letras e algarismos: os "
                   "títulos não se ligam a ela; confira-a no cadastro de notas fiscais");
inline const QString kUncertainItems =
    QStringLiteral("Itens de estoque que podem ser de uma nota de saída ou de uma compra, "
                   "deixados sem nota: confira-os no cadastro de notas fiscais");
inline const QString kUnclaimedReturns = QStringLiteral(
    "Devoluções feitas antes da atualização, sem nota impressa, que não dizem de que venda são: "
    "confira-as antes de devolver ou cancelar uma venda desses produtos");
inline const QString kPayablesOfNoNote = QStringLiteral(
    "Contas a pagar ligadas a uma nota fiscal de entrada que o fornecedor não tem, desligadas "
    "(ligadas à nota do número do seu Documento, se houver); confira-as em Contas a Pagar");
inline const QString kBuyersToCheck = QStringLiteral(
    "Vendas fechadas em várias formas sem cliente, a que um cliente foi dado depois sem registro "
    "no rastro: confira o comprador de cada uma");
inline const QStringList kHeaders{
    kUncertainItems,
    QStringLiteral("Atualização do banco da loja"),
    QStringLiteral("Itens e títulos ligados às suas notas"),
    QStringLiteral("Vendas e outros movimentos com o número de uma nota, que não são itens dela, "
                   "desligados da nota"),
    kNaming,
    QStringLiteral("Contas a receber ligadas de novo às notas fiscais de saída"),
    kOddNumbers,
    QStringLiteral("Contas a pagar ligadas de novo às notas fiscais de entrada"),
    kUnclaimedReturns,
    kPayablesOfNoNote,
    kBuyersToCheck,
};

// A shop the last version set up and its program wrote to: it kept marks of
// what was still to do (none left), had neither the index on the kind and
// the tie, nor the deposits' order nor the returns' sale. Its set-up tied a
// sale's and a return's rows of note 77's number to it, and an earlier
// one tied payables "810A-1" and "555B/1" by the digits they begin with (to
// série 1 of 810 and of 555); its program wrote untied a purchase of note
// 555 and one of note 810 (of two séries), their payables, a purchase of
// number 100 that client 12's exit note shares, sale V1 closed in two kinds
// without its buyer (its exits in the name of the last part's card
// operator), a return's note and an order's deposit. Its program and its
// set-up tied a purchase of the number of a client's exit note to that
// note: of code 30, a client's and a supplier's (nothing tells whose row
// it is), of code 31, a supplier's alone (who holds entry note 310 too);
// an exit note's item, of client 32 alone, stays its. Its set-up tied a
// purchase and payable "77-1" of supplier 10 to its cancelled note 77/1,
// where 77/2 is live, and left another purchase and payable of nº 77
// untied; an earlier start tied a purchase "60" to the shop's own entry
// NF-e nº 60 (a return's note to party 21). Its notes did not keep the key
// each names as its reference. Its starts read the audit trail up to the day
// of the last one, after the sale and the deposit.
inline void LastVersionShop(Connection& c) {
    AsAnEarlierVersionLeftIt(c, EarlierMarks::Kept);
    c.run(QStringLiteral("CREATE TABLE atualizacao_leitura (leitura VARCHAR(30) NOT NULL, dia DATE "
                         "NOT NULL, PRIMARY KEY (leitura)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
    c.run(QStringLiteral("INSERT INTO atualizacao_leitura (leitura, dia) VALUES ('rastro', "
                         "'2025-03-20')"));
    c.run(QStringLiteral("DROP INDEX ix_movestoque_tipo_nota ON movestoque"));
    c.run(QStringLiteral("DROP TRIGGER IF EXISTS nfe_emissao_referencia"));
    c.run(QStringLiteral("DROP TRIGGER IF EXISTS nfe_emissao_referencia_alteracao"));
    c.run(QStringLiteral("ALTER TABLE nfe_emissao DROP INDEX ix_nfe_emissao_referencia, DROP "
                         "COLUMN referencia"));
    c.run(QStringLiteral("ALTER TABLE pedidos DROP INDEX ix_pedidos_sinal_de, DROP COLUMN "
                         "sinal_de"));
    c.run(QStringLiteral("DROP TABLE vendadevolucao"));
    c.run(QStringLiteral(
        "INSERT INTO nf (documento, tipo, favorecido, serie) VALUES ('810', 'E', 12, '1'), "
        "('810', 'E', 12, '2'), ('555', 'E', 12, '1'), ('77', 'E', 12, ''), "
        "('100', 'S', 12, '1'), ('810-A', 'E', 12, '1'), ('50', 'S', 20, '1'), "
        "('810A', 'E', 12, '2'), ('300', 'S', 30, '1'), ('310', 'S', 31, '1'), "
        "('310', 'E', 31, '1'), ('320', 'S', 32, '1'), ('77', 'E', 10, '2')"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, cancelada) VALUES "
                         "('77', 'E', 10, '1', 'S')"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, chaveNfe) VALUES "
                         "('60', 'E', 21, '1', '35250311222333000181550010000000601000000609')"));
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (30, 'F', 'ANA'), "
                         "(32, 'F', 'BIA')"));
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (30, 'J', 'ACME'), "
                         "(31, 'J', 'LENTES'), (10, 'J', 'ARMACOES')"));
    c.run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd, nftipo, nfserie) "
        "VALUES ('300', 30, 7, 'EC', 9, 'S', '1'), ('310', 31, 7, 'EC', 10, 'S', '1'), "
        "('320', 32, 7, 'EC', 11, 'S', '1'), ('77', 10, 7, 'EC', 12, 'E', '1'), "
        "('77', 10, 7, 'EC', 13, NULL, NULL), ('60', 21, 7, 'EC', 14, 'E', '1')"));
    c.run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd, nftipo, nfserie) "
        "VALUES ('810', 12, 7, 'EC', 1, 'E', '1'), ('555', 12, 7, 'EC', 2, NULL, NULL), "
        "('810', 12, 7, 'EC', 3, NULL, NULL), ('77', 12, 8, 'SV', 4, 'E', ''), "
        "('77', 12, 8, 'SD', 5, 'E', ''), ('100', 12, 7, 'EC', 6, NULL, NULL), "
        "('V1', 9018, 7, 'SV', 7, NULL, NULL), ('77', 12, 7, 'EC', 8, 'E', '')"));
    c.run(QStringLiteral("INSERT INTO docpagar (cod, fornecedor, doc, valor, nfserie) VALUES "
                         "(1, 12, '555/2', 1, NULL), (2, 12, '810-003', 2, NULL), "
                         "(3, 12, '77-1', 3, ''), (4, 12, '8100', 4, NULL), "
                         "(5, 12, '810A-1', 5, '1'), (6, 12, '555B/1', 6, '1'), "
                         "(7, 10, '77-1', 7, '1'), (8, 10, '77-2', 8, NULL)"));
    c.run(QStringLiteral("INSERT INTO docreceber (cod, cliente, doc, nf, nfserie, valor) VALUES "
                         "(1, 20, 'A', '50-1', '1', 1), (2, 12, 'B', '123-000002', NULL, 2)"));
    c.run(QStringLiteral(
        "INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) VALUES "
        "('V1', 'AV', 21, 600, 'S', '2025-03-01'), ('V1', 'CD', 9018, 329, 'S', '2025-03-01')"));
    c.run(QStringLiteral(
        "INSERT INTO pedidos (pedido, subtotal, total, cliente, data, hora, datap, os_i, tipo) "
        "VALUES (124, 25, 25, 10, '2025-03-05', '10:00:00', '2025-03-07', 0, 'S'), "
        "(125, 75, 75, 10, '2025-03-05', NULL, NULL, 3, 'S')"));
    c.run(QStringLiteral(
        "INSERT INTO rastro (data, hora, operador, operacao, rotina, historico, favorecido, valor, "
        "obs) VALUES ('2025-03-01', '10:00:00', 'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - V1 - "
        "PAGTO EM VF - DESCONTO (%): ', 21, 929, ''), ('2025-03-05', '10:20:00', 'ANA', 'I', "
        "'O.S.', 'SINAL DA O.S. : 000124', 10, 75, ''), ('2025-03-06', '11:00:00', 'ANA', 'I', "
        "'DEVOLUÇÃO', 'DOC: 060325 110000', 21, 10, 'Nº VENDA: V1')"));
}

// What the set-up leaves: every row it ties or fills, and the shape of the
// tables its steps change.
inline QStringList State(Connection& c) {
    QStringList out;
    for (const char* sql :
         {"SELECT CONCAT_WS(':', documento, favorecido, TipoMov, qtd, IFNULL(nftipo, '-'), "
          "IFNULL(nfserie, '-')) FROM movestoque ORDER BY qtd",
          "SELECT CONCAT_WS(':', cod, doc, IFNULL(nfserie, '-')) FROM docpagar ORDER BY cod",
          "SELECT CONCAT_WS(':', cod, nf, IFNULL(nfserie, '-')) FROM docreceber ORDER BY cod",
          "SELECT CONCAT_WS(':', vendaI, formapagto, IFNULL(comprador, '-')) FROM venda ORDER BY "
          "vendaI, formapagto",
          "SELECT CONCAT_WS(':', pedido, IFNULL(sinal_de, '-')) FROM pedidos ORDER BY pedido",
          "SELECT CONCAT_WS(':', documento, vendaI) FROM vendadevolucao ORDER BY documento",
          "SELECT CONCAT_WS(':', TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME) FROM "
          "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND (TABLE_NAME IN ('nf', "
          "'movestoque', 'docpagar', 'docreceber', 'venda', 'pedidos', 'vendadevolucao') OR "
          "TABLE_NAME LIKE 'atualizacao%') ORDER BY TABLE_NAME, ORDINAL_POSITION",
          "SELECT CONCAT_WS(':', TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME) FROM "
          "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN ('nf', "
          "'movestoque', 'docpagar', 'docreceber', 'venda', 'pedidos', 'vendadevolucao') ORDER BY "
          "TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"})
        out << rowTexts(c.run(QString::fromLatin1(sql))).join(QLatin1Char(','));
    return out;
}

// What is printed once, whatever stops the set-up: the numbers it names.
inline QStringList NamedOnce(const QString& printed) {
    return PrintedUnder(printed, kUncertainItems, kHeaders) +
           PrintedUnder(printed, kNaming, kHeaders) + PrintedUnder(printed, kOddNumbers, kHeaders);
}

// The shop set up without a stop: its state and what it named.
struct Uninterrupted {
    QStringList state;
    QStringList named;
};
using Shop = std::function<void(Connection&)>;
inline Uninterrupted UninterruptedRun(const Shop& shop = LastVersionShop) {
    TestDatabase db{TestDatabase::SchemaOnly{}};
    Connection c;
    c.setSettings(db.settings());
    shop(c);
    const QString said = db.load(SchemaFile());
    c.close();
    EXPECT_EQ(db.load(SchemaFile()), QString()) << "a second run says nothing";
    return {State(c), NamedOnce(said)};
}

// The last version's shop, made once for the test program and dropped at
// its end: each stop starts from a copy of it.
inline const TestDatabase& LastVersionShopMadeOnce() {
    static std::unique_ptr<TestDatabase> made;
    if (!made) {
        made = std::make_unique<TestDatabase>(TestDatabase::SchemaOnly{});
        Connection c;
        c.setSettings(made->settings());
        LastVersionShop(c);
        struct DroppedAtTheEnd : ::testing::Environment {
            void TearDown() override { made.reset(); }
        };
        ::testing::AddGlobalTestEnvironment(new DroppedAtTheEnd);
    }
    return *made;
}

// The shop set up with the first `statements` statements of the set-up,
// `meanwhile` run after them (what a stop inside the next one left), then
// the whole set-up twice: it ends as the uninterrupted run, names what that
// run named once, and the second whole run says nothing.
inline void StoppedAndRunAgain(const Uninterrupted& whole, int statements,
                               const QStringList& meanwhile = {}) {
    SCOPED_TRACE("stopped after statement " + std::to_string(statements));
    TestDatabase db{TestDatabase::CopyOf{LastVersionShopMadeOnce()}};
    Connection c;
    c.setSettings(db.settings());
    QTemporaryDir folder;
    const QString stopped = db.load(SetUpScript().firstStatements(statements, folder.path()));
    for (const QString& sql : meanwhile)
        c.run(sql);
    c.close();
    const QString first = db.load(SchemaFile());
    EXPECT_EQ(db.load(SchemaFile()), QString());
    c.close();
    const QStringList state = State(c);
    for (qsizetype i = 0; i < state.size(); ++i)
        EXPECT_EQ(state.at(i), whole.state.value(i)) << "the state's part " << i;
    EXPECT_EQ(NamedOnce(stopped) + NamedOnce(first), whole.named)
        << stopped.toStdString() << "\n--\n"
        << first.toStdString();
}

// `what` of the sessions of a database (the one value) waiting on a row lock.
inline QString RowLockWaiters(const QString& what) {
    return QStringLiteral(
               "SELECT %1 FROM information_schema.INNODB_TRX t JOIN information_schema.PROCESSLIST "
               "p ON p.ID = t.trx_mysql_thread_id WHERE t.trx_state = 'LOCK WAIT' AND p.DB = ?")
        .arg(what);
}

// Whether a session of `db` comes to wait on a row lock (the tests' bound).
inline bool WaitsOnARowLock(Connection& c, const TestDatabase& db) {
    return waitForCount(c, RowLockWaiters(QStringLiteral("COUNT(*)")), {db.name()}, 1);
}

// The shop set up with the first `statements` statements of the set-up
// (those before a step's block), then the whole set-up run while `lock`, a
// locking read in a transaction of the test's, holds a row one of the
// step's batches writes: once the set-up's session waits on that row it is
// killed, as a stop inside the step's batches leaves the database (the
// batches before done, the one under way undone). Then the whole set-up
// twice: it ends as the uninterrupted run, and the second run says nothing.
inline void KilledInsideAndRunAgain(const Uninterrupted& whole, int statements, const QString& lock,
                                    const Shop& shop = LastVersionShop) {
    SCOPED_TRACE("killed inside the block after statement " + std::to_string(statements));
    TestDatabase db{TestDatabase::SchemaOnly{}};
    Connection c;
    c.setSettings(db.settings());
    shop(c);
    QTemporaryDir folder;
    db.load(SetUpScript().firstStatements(statements, folder.path()));
    Connection holder;
    holder.setSettings(db.settings());
    holder.beginTransaction();
    ASSERT_TRUE(holder.run(lock).next()) << "the row to hold";
    bool stopped = false;
    std::thread setUp([&] {
        try {
            db.load(SchemaFile());
        } catch (const DatabaseError&) {
            stopped = true;
        }
    });
    // The session waiting on the row is the set-up's; a set-up that waits a
    // bounded time and tries again may be between two tries when asked.
    bool waited = false;
    QVariant setUpSession;
    for (int tries = 0; tries < 10 && setUpSession.isNull(); ++tries) {
        waited = WaitsOnARowLock(c, db);
        if (!waited)
            break;
        setUpSession = c.scalar(RowLockWaiters(QStringLiteral("MIN(p.ID)")), {db.name()});
    }
    if (!setUpSession.isNull())
        c.run(QStringLiteral("KILL CONNECTION %1").arg(setUpSession.toLongLong()));
    holder.rollback();
    setUp.join();
    ASSERT_TRUE(waited) << "the set-up never waited on the row held";
    EXPECT_TRUE(stopped) << "the set-up ran to its end";
    c.close();
    db.load(SchemaFile());
    EXPECT_EQ(db.load(SchemaFile()), QString());
    c.close();
    const QStringList state = State(c);
    for (qsizetype i = 0; i < state.size(); ++i)
        EXPECT_EQ(state.at(i), whole.state.value(i)) << "the state's part " << i;
}

} // namespace qv::test
