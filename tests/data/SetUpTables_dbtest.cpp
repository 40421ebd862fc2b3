// The set-up's own tables (data/sql/schema.sql) as a terminal's program
// reaches them, with the program's account and its rights alone
// (data/sql/grants.sql): it writes none of them and takes none of the
// server's checks away, and what the server notes of its writes for the
// next start does not depend on anything its session sets.
#include "data/DatabaseVersion.h"
#include "tests/data/LastVersionShop.h"

using namespace qv;
using namespace qv::test;

namespace {

const QString kSetUpsTables =
    QStringLiteral("Só a instalação do servidor escreve nas tabelas da atualização do banco da "
                   "loja.");

// What the set-up keeps, and the server's checks of it, as the set-up's
// account reads them.
QString Kept(Connection& setUp) {
    QStringList out;
    for (const char* sql :
         {"SELECT GROUP_CONCAT(CONCAT_WS(':', passo, descricao) ORDER BY passo) FROM "
          "atualizacao_passo",
          "SELECT GROUP_CONCAT(CONCAT_WS(':', arquivo, versao) ORDER BY arquivo) FROM "
          "atualizacao_carga",
          "SELECT GROUP_CONCAT(CONCAT_WS(':', leitura, dia) ORDER BY leitura) FROM "
          "atualizacao_leitura",
          "SELECT GROUP_CONCAT(CONCAT_WS(':', id, tabela, documento, favorecido, cod) ORDER BY "
          "id) FROM atualizacao_novo",
          "SELECT GROUP_CONCAT(CONCAT_WS(':', passo, chave, n, texto) ORDER BY id) FROM "
          "atualizacao_aviso",
          "SELECT GROUP_CONCAT(CONCAT_WS(':', favorecido, documento, itens, pagar) ORDER BY "
          "favorecido, documento) FROM atualizacao_a_nomear",
          "SELECT GROUP_CONCAT(CONCAT_WS(':', favorecido, documento, produto) ORDER BY "
          "favorecido, documento, produto) FROM atualizacao_item_incerto",
          "SELECT GROUP_CONCAT(CONCAT_WS(':', TRIGGER_NAME, DEFINER, MD5(ACTION_STATEMENT)) ORDER "
          "BY TRIGGER_NAME) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"})
        out << setUp.scalar(QString::fromLatin1(sql)).toString();
    return out.join(QLatin1Char('\n'));
}

// Every table the set-up keeps holds a row, and the program's untied
// purchase of a registered note is noted for the next start. Then, as the
// program's account, each way of writing those tables, and of changing
// the server's checks of them (that account holds no TRIGGER right), is
// refused, and nothing the set-up keeps changes: neither a line the next
// set-up would show invented or taken away, nor a note of what a terminal
// wrote, nor how far the set-up has read, nor a load or a step recorded.
TEST(SetUpTables, TheProgramsAccountWritesNoneOfThemNorChangesTheirChecks) {
    TestDatabase db;
    Connection setUp;
    setUp.setSettings(db.settings());
    setUp.run(QStringLiteral("INSERT INTO atualizacao_aviso (passo, chave, texto) VALUES (10, "
                             "'12/810', 'Nº 810 de fornecedor 12.')"));
    setUp.run(QStringLiteral("INSERT INTO atualizacao_a_nomear (favorecido, documento, itens) "
                             "VALUES (12, '810', 1)"));
    setUp.run(QStringLiteral("INSERT INTO atualizacao_item_incerto (favorecido, documento, "
                             "produto) VALUES (12, '100', 7)"));
    Connection program;
    program.setSettings(db.programSettings());
    program.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                               "('555', 'E', 12, '1')"));
    program.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, "
                               "qtd) VALUES ('555', 12, 7, 'EC', 1)"));
    ASSERT_EQ(
        setUp
            .scalar(QStringLiteral("SELECT GROUP_CONCAT(tabela ORDER BY id) FROM atualizacao_novo"))
            .toString(),
        QStringLiteral("nf,movestoque"))
        << "the program's writes noted";
    const QString kept = Kept(setUp);

    // What refuses it: the check of the set-up's tables, of its list of
    // steps, or the account's rights.
    enum class By { Tables, Steps, Rights };
    const struct {
        const char* sql;
        By by;
    } writes[] = {
        {"INSERT INTO atualizacao_aviso (passo, chave, texto) VALUES (21, 'x', 'Inventada.')",
         By::Tables},
        {"UPDATE atualizacao_aviso SET texto = ''", By::Tables},
        {"DELETE FROM atualizacao_aviso", By::Tables},
        {"DELETE FROM atualizacao_novo", By::Tables},
        {"UPDATE atualizacao_novo SET documento = '556'", By::Tables},
        // A note of a row that is not there; one of a row that is, would be
        // judged by the one rule as the start judges it anyway.
        {"INSERT INTO atualizacao_novo (tabela, documento, favorecido) VALUES ('movestoque', "
         "'999', 12)",
         By::Tables},
        {"INSERT INTO atualizacao_novo (tabela, cod) VALUES ('docpagar', 999)", By::Tables},
        {"UPDATE atualizacao_leitura SET dia = CURDATE() + INTERVAL 1 DAY", By::Tables},
        {"DELETE FROM atualizacao_leitura", By::Tables},
        {"INSERT INTO atualizacao_leitura (leitura, dia) VALUES ('rastro', CURDATE()) ON "
         "DUPLICATE KEY UPDATE dia = '2000-01-01'",
         By::Tables},
        {"DELETE FROM atualizacao_a_nomear", By::Tables},
        {"INSERT INTO atualizacao_item_incerto (favorecido, documento, produto) VALUES (1, '1', 1)",
         By::Tables},
        {"DELETE FROM atualizacao_item_incerto", By::Tables},
        {"UPDATE atualizacao_carga SET versao = versao + 1", By::Tables},
        {"DELETE FROM atualizacao_carga", By::Tables},
        {"DELETE FROM atualizacao_passo WHERE passo = 21", By::Steps},
        // The server's checks themselves.
        {"DROP TRIGGER atualizacao_passo_inclusao", By::Rights},
        {"DROP TRIGGER movestoque_novo", By::Rights},
        {"DROP TRIGGER atualizacao_novo_exclusao", By::Rights},
        {"CREATE TRIGGER qv_passo BEFORE INSERT ON atualizacao_passo FOR EACH ROW SET @x = 1",
         By::Rights},
        {"CREATE OR REPLACE TRIGGER atualizacao_aviso_exclusao BEFORE DELETE ON atualizacao_aviso "
         "FOR EACH ROW SET @x = 1",
         By::Rights},
        {"DROP TABLE atualizacao_aviso", By::Rights},
        {"ALTER TABLE atualizacao_passo ADD COLUMN x INT", By::Rights},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.sql);
        try {
            program.run(QString::fromUtf8(w.sql));
            ADD_FAILURE() << "the program's account did it";
        } catch (const DatabaseError& e) {
            if (w.by == By::Tables) {
                EXPECT_TRUE(e.message().contains(kSetUpsTables)) << e.message().toStdString();
            } else if (w.by == By::Steps) {
                EXPECT_TRUE(e.message().contains(
                    QStringLiteral("Só a instalação do servidor registra os passos da "
                                   "atualização do banco da loja.")))
                    << e.message().toStdString();
            }
        }
    }
    EXPECT_EQ(Kept(setUp), kept);

    // The next start ties the noted purchase: the notes were kept.
    db.load(SchemaFile());
    setUp.close();
    EXPECT_EQ(setUp
                  .scalar(QStringLiteral("SELECT CONCAT(nftipo, nfserie) FROM movestoque WHERE "
                                         "documento = '555'"))
                  .toString(),
              QStringLiteral("E1"));
}

// A terminal's session that sets what the set-up's session once set
// (`@instalacao`), and says it is of an older version than the database's,
// writes as any other: its note registered, the purchase and the payable
// of that note typed untied, are noted as they are written, and the next
// start ties them.
TEST(SetUpTables, WhatATerminalWritesIsNotedWhateverItsSessionSets) {
    TestDatabase db;
    Connection program;
    program.setSettings(db.programSettings());
    program.run(QStringLiteral("SET @instalacao = 1, @versao_do_programa = %1")
                    .arg(DatabaseVersion::program() - 1));
    program.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                               "('555', 'E', 12, '1')"));
    program.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, "
                               "qtd) VALUES ('555', 12, 7, 'EC', 1)"));
    program.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor) VALUES (12, "
                               "'555-1', 10)"));
    db.load(SchemaFile());
    program.close();
    EXPECT_EQ(program
                  .scalar(QStringLiteral(
                      "SELECT CONCAT((SELECT CONCAT(nftipo, nfserie) FROM movestoque WHERE "
                      "documento = '555'), ' ', (SELECT nfserie FROM docpagar WHERE doc = "
                      "'555-1'))"))
                  .toString(),
              QStringLiteral("E1 1"));
}

// The notes' keys are the server's: a terminal's note by hand that names
// the column's last key, or one made for its purchase after its session
// set that key for the next insert, takes the next key as any note does,
// and every terminal's purchase, payable and note goes on being written
// and noted. A table whose counter an earlier version let a terminal set
// to that key (no later note could be written) is left usable by a start.
TEST(SetUpTables, NoTerminalChoosesANotesKeyAndAStartMendsOneChosen) {
    const QString last = QStringLiteral("9223372036854775807");
    TestDatabase db;
    Connection setUp;
    setUp.setSettings(db.settings());
    Connection program;
    program.setSettings(db.programSettings());
    Connection other;
    other.setSettings(db.programSettings());
    program.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                               "('322', 'S', 12, '1')"));
    const QString purchase = QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd) VALUES (?, 12, 7, "
        "'EC', 1)");
    program.run(QStringLiteral("INSERT INTO atualizacao_novo (id, tabela, documento, favorecido) "
                               "VALUES (%1, 'nf', '322', 12)")
                    .arg(last));
    other.run(purchase, {QStringLiteral("401")});
    // Nor one in place of the first note: it is written beside it.
    program.run(QStringLiteral("REPLACE INTO atualizacao_novo (id, tabela, documento, "
                               "favorecido) SELECT MIN(id), 'nf', '322', 12 FROM "
                               "atualizacao_novo"));
    program.run(QStringLiteral("SET insert_id = %1").arg(last));
    program.run(purchase, {QStringLiteral("402")});
    other.run(purchase, {QStringLiteral("403")});
    other.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor) VALUES (12, '404-1', "
                             "10)"));
    const QString notes = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT_WS(':', tabela, documento) ORDER BY id), MAX(id) < 100 FROM "
        "atualizacao_novo");
    QSqlQuery q = setUp.run(notes);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("nf:322,nf:322,movestoque:401,nf:322,"
                                                    "movestoque:402,movestoque:403,docpagar"));
    EXPECT_EQ(q.value(1).toInt(), 1) << "every key the server's";

    // The counter an earlier version let a terminal's key set.
    setUp.run(QStringLiteral("INSERT INTO atualizacao_novo (id, tabela, documento, favorecido) "
                             "VALUES (%1, 'nf', '322', 12)")
                  .arg(last));
    try {
        other.run(purchase, {QStringLiteral("405")});
        ADD_FAILURE() << "a note written past the last key";
    } catch (const DatabaseError&) {
    }
    db.load(SchemaFile());
    setUp.close();
    other.run(purchase, {QStringLiteral("405")});
    EXPECT_EQ(setUp.scalar(notes).toString(), QStringLiteral("movestoque:405"));
}

} // namespace
