// The set-up's steps (data/sql/schema.sql): a set-up stopped anywhere ends,
// run again, as the run that was not stopped; the rows a program older than
// the database writes are tied at the next start; the database's version
// is the one the program was built with.
#include "data/DatabaseVersion.h"
#include "tests/data/LastVersionShop.h"

#include <QDate>
#include <thread>

using namespace qv;

namespace {

using namespace qv::test;

// The whole set-up run on a thread of its own; what stopped it, if
// anything, in `failure`.
std::thread SetUpOnAThread(const TestDatabase& db, QString& failure) {
    return std::thread([&db, &failure] {
        try {
            db.load(SchemaFile());
        } catch (const DatabaseError& e) {
            failure = e.message();
        }
    });
}

// The uninterrupted run itself ties, lets go, names and fills what it
// should: the purchases of notes 555 and 810 and their payables (810 of two
// séries, named), not the purchase of number 100 that an exit note shares
// (named: code 12 is no client's nor supplier's, nothing tells whose row it
// is), nor payable "8100"; the rows tied to exit notes let go (300, named),
// tied to the entry note (310) or kept (320, client 32's item); supplier
// 10's purchases and payables of nº 77 on the live 77/2, not the cancelled
// 77/1; the purchase "60" let go of the shop's own NF-e; payables "810A-1" and "555B/1" tied again
// by the rule (to note 810A, to none); the sale's and the return's rows of note 77 let go; sale
// V1's buyer kept and its exit moved to the buyer; the deposit's order, the return's sale; the note
// "810-A" named.
TEST(SetUpSteps, TheLastVersionsShopIsBroughtToThisVersion) {
    const Uninterrupted whole = UninterruptedRun();
    ASSERT_EQ(whole.state.size(), 8);
    EXPECT_EQ(whole.state.at(0),
              QStringLiteral("810:12:EC:1:E:1,555:12:EC:2:E:1,810:12:EC:3:E:1,77:12:SV:4:-:-,"
                             "77:12:SD:5:-:-,100:12:EC:6:-:-,V1:21:SV:7:-:-,77:12:EC:8:E:,"
                             "300:30:EC:9:-:-,310:31:EC:10:E:1,320:32:EC:11:S:1,77:10:EC:12:E:2,"
                             "77:10:EC:13:E:2,60:21:EC:14:-:-"));
    EXPECT_EQ(whole.state.at(1), QStringLiteral("1:555/2:1,2:810-003:1,3:77-1:,4:8100:-,"
                                                "5:810A-1:2,6:555B/1:-,7:77-1:2,8:77-2:2"));
    EXPECT_EQ(whole.state.at(2), QStringLiteral("1:50-1:1,2:123-000002:-"));
    EXPECT_EQ(whole.state.at(3), QStringLiteral("V1:AV:21,V1:CD:21"));
    EXPECT_EQ(whole.state.at(4), QStringLiteral("124:-,125:124"));
    EXPECT_EQ(whole.state.at(5), QStringLiteral("060325 110000:V1"));
    EXPECT_EQ(whole.named,
              (QStringList{QStringLiteral("Nº 300 de cliente/fornecedor 30, produto 7."),
                           QStringLiteral("Nº 100 de cliente/fornecedor 12, produto 7."),
                           QStringLiteral("Nº 810 de fornecedor 12 (entrada série 1, entrada série "
                                          "2): itens de estoque na entrada série 1; contas a pagar "
                                          "na entrada série 1."),
                           QStringLiteral("Nº 810-A de fornecedor 12 (entrada série 1).")}));
}

// A stop right after the index on the kind and the tie is made, and one in
// the let-go of the rows of another kind with some of its batches done: run
// twice more, the set-up ends as the uninterrupted run.
TEST(SetUpSteps, AStopAfterTheIndexOrInTheLetGoIsFinishedByTheNextRun) {
    const Uninterrupted whole = UninterruptedRun();
    const test::SetUpScript script;
    const int index =
        script.find(QStringLiteral("CREATE INDEX IF NOT EXISTS `ix_movestoque_tipo_nota`"));
    const int letGo = script.find(QStringLiteral("SET `nftipo` = NULL, `nfserie` = NULL"));
    ASSERT_GE(index, 0);
    ASSERT_GT(letGo, index);
    StoppedAndRunAgain(whole, index + 1);
    StoppedAndRunAgain(whole, letGo,
                       {QStringLiteral("UPDATE movestoque SET nftipo = NULL, nfserie = NULL WHERE "
                                       "TipoMov = 'SD'")});
}

// The set-up reads without locking what it only reads: while a terminal
// holds a payable of no note ("8100", which the set-up reads when it looks
// for untied payables), upgrading the last version's shop, the set-up runs
// to its end without waiting on it; had it waited (its reads locking), the
// rows it read before are written by a terminal at once, not after the
// set-up's statement. Bounded at a second here: a write that waited on the
// set-up's reads fails the test.
TEST(SetUpSteps, ATerminalDoesNotWaitOnWhatTheSetUpReads) {
    TestDatabase db{TestDatabase::SchemaOnly{}};
    Connection c;
    c.setSettings(db.settings());
    LastVersionShop(c);
    // Up to the ties of every start: the server's checks of what is written
    // are made by then (making one waits for the table's transactions).
    const test::SetUpScript script;
    const int ties = script.find(QStringLiteral("DECLARE tied INT DEFAULT 0;"));
    ASSERT_GT(ties, 0);
    QTemporaryDir folder;
    db.load(script.firstStatements(ties, folder.path()));
    Connection holder;
    holder.setSettings(db.settings());
    holder.beginTransaction();
    ASSERT_TRUE(
        holder.run(QStringLiteral("SELECT cod FROM docpagar WHERE cod = 4 FOR UPDATE")).next());
    // The payable stays held until the set-up has ended: a set-up that
    // waited on it would end in the server's lock-wait time-out, a failure.
    QString setUpFailure;
    std::thread setUp = SetUpOnAThread(db, setUpFailure);
    Connection terminal;
    terminal.setSettings(db.settings());
    terminal.run(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    terminal.beginTransaction();
    EXPECT_NO_THROW(terminal.run(
        QStringLiteral("UPDATE docpagar SET obs = 'TERMINAL' WHERE cod IN (1, 2, 3)")));
    terminal.rollback();
    setUp.join();
    holder.rollback();
    EXPECT_TRUE(setUpFailure.isEmpty())
        << "the set-up waited on a payable a terminal holds: " << setUpFailure.toStdString();
}

// The set-up changes a table's shape (in a step, or an index or column a
// shop set up before lacks), or the server's checks on it, while a
// terminal's transaction holds the table (a read left open here): it
// waits a moment for the table and tries again, and a terminal's write to
// the table goes through meanwhile instead of queueing behind it until the
// transaction ends. The write is bounded at 3 s: one that queued fails the
// test. Once the transaction ends, the set-up finishes the change.
TEST(SetUpSteps, ATableATerminalHoldsQueuesNoWriteBehindTheSetUp) {
    struct Case {
        const char* what;
        Shop shop;
        QString table;
        QString write;
        QString done; // what the set-up's change leaves: `changed` rows
        int changed;
    };
    const Case cases[] = {
        {"the register's key widened over the last version's shop", LastVersionShop,
         QStringLiteral("nf"),
         QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES ('9001', 'E', "
                        "12, '1')"),
         QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                        "DATABASE() AND TABLE_NAME = 'nf' AND INDEX_NAME IN ('PRIMARY', "
                        "'ix_nf_chave_numero', 'ix_nf_propria') AND COLUMN_NAME IN ('propria', "
                        "'chave_numero', 'propria_numero')"),
         3},
        {"the NF-e rows' index by state, which a shop set up before lacks",
         [](Connection& c) {
             c.run(QStringLiteral("ALTER TABLE nfe_emissao DROP INDEX ix_nfe_emissao_situacao"));
         },
         QStringLiteral("nfe_emissao"),
         QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                        "situacao) VALUES (55, 1, 9001, 'V9001', 'SV', 'reservada')"),
         QStringLiteral("SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS "
                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nfe_emissao' AND "
                        "INDEX_NAME = 'ix_nfe_emissao_situacao'"),
         1},
        {"the stock rows' note columns and indexes added over an older shop",
         [](Connection& c) {
             AsAnEarlierVersionLeftIt(c, EarlierMarks::None);
             c.run(QStringLiteral("ALTER TABLE movestoque DROP INDEX ix_movestoque_nota, DROP "
                                  "INDEX ix_movestoque_tipo_nota, DROP COLUMN nftipo, DROP COLUMN "
                                  "nfserie"));
         },
         QStringLiteral("movestoque"),
         QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd) "
                        "VALUES ('V1', 21, 7, 'SV', 1)"),
         QStringLiteral("SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS "
                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'movestoque' AND "
                        "COLUMN_NAME = 'nfserie'"),
         1},
        {"the sales' série and buyer added over an older shop",
         [](Connection& c) {
             AsAnEarlierVersionLeftIt(c, EarlierMarks::None);
             c.run(QStringLiteral("ALTER TABLE venda DROP INDEX ix_venda_nf_serie, DROP COLUMN "
                                  "nf_serie, DROP COLUMN comprador"));
         },
         QStringLiteral("venda"),
         QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                        "VALUES ('V9', 'AV', 21, 10, 'S', '2025-03-01')"),
         QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                        "DATABASE() AND TABLE_NAME = 'venda' AND COLUMN_NAME IN ('nf_serie', "
                        "'comprador')"),
         2},
        {"the deposits' order added over the last version's shop", LastVersionShop,
         QStringLiteral("pedidos"),
         QStringLiteral("INSERT INTO pedidos (pedido, subtotal, total, cliente, data, os_i, tipo) "
                        "VALUES (9001, 1, 1, 10, '2025-03-05', 0, 'S')"),
         QStringLiteral("SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS "
                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'pedidos' AND "
                        "COLUMN_NAME = 'sinal_de'"),
         1},
        {"the server's notes of the payables made again",
         [](Connection& c) { c.run(QStringLiteral("DROP TRIGGER docpagar_novo")); },
         QStringLiteral("docpagar"),
         QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                        "valor) VALUES (1, 'N', 'BB', 'X-001', '2026-01-15', '2026-02-15', 10)"),
         QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                        "DATABASE() AND TRIGGER_NAME = 'docpagar_novo'"),
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestDatabase db{TestDatabase::SchemaOnly{}};
        Connection c;
        c.setSettings(db.settings());
        k.shop(c);
        Connection holder;
        holder.setSettings(db.settings());
        holder.beginTransaction();
        holder.run(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(k.table));
        QString setUpFailure;
        std::thread setUp = SetUpOnAThread(db, setUpFailure);
        // The set-up at the held table: waiting for it, or between two tries.
        const bool atTheTable = waitForCount(
            c,
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ? AND "
                           "STATE IN ('Waiting for table metadata lock', 'User sleep')"),
            {db.name()}, 1);
        Connection terminal;
        terminal.setSettings(db.settings());
        terminal.run(QStringLiteral("SET SESSION lock_wait_timeout = 3"));
        terminal.beginTransaction();
        EXPECT_NO_THROW(terminal.run(k.write)) << "the terminal's write queued behind the set-up";
        terminal.rollback();
        holder.rollback();
        setUp.join();
        EXPECT_TRUE(atTheTable) << "the set-up never came to the held table";
        EXPECT_TRUE(setUpFailure.isEmpty()) << setUpFailure.toStdString();
        c.close();
        EXPECT_EQ(c.scalar(k.done).toInt(), k.changed);
    }
}

// A database this version sets up records every step of the list, and its
// highest is the version the program was built with: the program works on
// it. A database a later version set up is refused by this version's
// program (app StartUp's test) and set-up alike: the set-up stops before it
// changes anything, saying why.
TEST(SetUpSteps, TheDatabasesVersionIsTheProgramsOwnAndAnOlderSetUpStops) {
    test::TestDatabase db;
    Connection c;
    c.setSettings(db.settings());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT CONCAT(COUNT(*), ':', MIN(passo), ':', MAX(passo)) "
                                      "FROM atualizacao_passo"))
                  .toString(),
              QStringLiteral("%1:1:%1").arg(DatabaseVersion::program()));
    EXPECT_EQ(DatabaseVersion::of(c), DatabaseVersion::program());
    EXPECT_FALSE(DatabaseVersion::refusal(c).refused());

    c.run(QStringLiteral("INSERT INTO atualizacao_passo (passo, descricao, feito) VALUES (?, "
                         "'Um passo de uma versão mais nova', NOW())"),
          {DatabaseVersion::program() + 1});
    c.run(QStringLiteral("ALTER TABLE movestoque DROP INDEX ix_movestoque_tipo_nota"));
    try {
        db.load(test::SchemaFile());
        ADD_FAILURE() << "the set-up went on";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(
            "O banco de dados da loja foi atualizado por uma versão mais nova do programa: traga "
            "essa versão para esta pasta do programa e rode a instalação de novo.")))
            << e.message().toStdString();
    }
    c.close();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND INDEX_NAME = "
                                      "'ix_movestoque_tipo_nota'"))
                  .toInt(),
              0)
        << "nothing changed";
}

// A shop this version set up, where a program older than the database went
// on writing as it always did: a purchase and payables of registered entry
// notes left untied (payable "556-1" typed before its note was registered),
// a sale closed in two kinds without its buyer and with its exit in the
// card operator's name, a return whose note it printed, an order's deposit.
// The next start ties and fills them, reading the audit trail of the days
// since the last start only; a purchase of a number an exit note shares
// stays no note's, named once (code 12 is neither a client's nor a
// supplier's); the start after says and changes nothing.
TEST(SetUpSteps, WhatAProgramOlderThanTheDatabaseWroteIsTiedAtTheNextStart) {
    test::TestDatabase db;
    Connection c; // the older program's, with the program's account
    c.setSettings(db.programSettings());
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('555', 'E', 12, '1'), ('100', 'S', 12, '1')"));
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd) "
                         "VALUES ('555', 12, 7, 'EC', 1), ('100', 12, 7, 'EC', 2), "
                         "('V2', 9017, 7, 'SV', 3)"));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor) VALUES (12, '555-9', 1), "
                         "(12, '556-1', 2)"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('556', 'E', 12, '')"));
    c.run(QStringLiteral(
        "INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) VALUES "
        "('V2', 'AV', 20, 400, 'S', CURDATE()), ('V2', 'CC', 9017, 529, 'S', CURDATE())"));
    c.run(QStringLiteral(
        "INSERT INTO pedidos (pedido, subtotal, total, cliente, data, hora, datap, os_i, tipo) "
        "VALUES (300, 40, 40, 10, CURDATE(), '10:00:00', CURDATE(), 0, 'S'), "
        "(301, 15, 15, 10, CURDATE(), NULL, NULL, 3, 'S')"));
    c.run(QStringLiteral(
        "INSERT INTO rastro (data, hora, operador, operacao, rotina, historico, favorecido, valor, "
        "obs) VALUES (CURDATE(), '10:00:00', 'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - V2 - PAGTO "
        "EM VF - DESCONTO (%): ', 20, 929, ''), (CURDATE(), '10:05:00', 'ANA', 'I', 'O.S.', "
        "'SINAL DA O.S. : 000300', 10, 15, ''), (CURDATE(), '10:10:00', 'ANA', 'I', "
        "'DEVOLUÇÃO', 'DOC: 150126 101000', 20, 10, 'Nº VENDA: V2'), ('2020-01-02', "
        "'10:00:00', 'ANA', 'I', 'DEVOLUÇÃO', 'DOC: 020120 100000', 20, 10, 'Nº VENDA: V0')"));
    const QString rows = QStringLiteral(
        "SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(CONCAT(qtd, ':', favorecido, ':', "
        "IFNULL(nftipo, '-'), IFNULL(nfserie, '-')) ORDER BY qtd) FROM movestoque), (SELECT "
        "GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, '-')) ORDER BY doc) FROM docpagar), "
        "(SELECT GROUP_CONCAT(CONCAT(formapagto, ':', IFNULL(comprador, '-')) ORDER BY "
        "formapagto) FROM venda), (SELECT GROUP_CONCAT(CONCAT(pedido, ':', IFNULL(sinal_de, "
        "'-')) ORDER BY pedido) FROM pedidos), (SELECT GROUP_CONCAT(CONCAT(documento, ':', "
        "vendaI)) FROM vendadevolucao))");
    const QString tied = QStringLiteral(
        "1:12:E1,2:12:--,3:20:-- 555-9:1,556-1: AV:20,CC:20 300:-,301:300 150126 101000:V2");
    EXPECT_EQ(
        db.load(test::SchemaFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList{kUncertainItems, QStringLiteral("Nº 100 de cliente/fornecedor 12, produto 7."),
                     QStringLiteral("Itens e títulos ligados às suas notas"),
                     QStringLiteral("1 item de estoque, 2 contas a pagar")}));
    c.close();
    EXPECT_EQ(c.scalar(rows).toString(), tied);
    EXPECT_EQ(db.load(test::SchemaFile()), QString());
    c.close();
    EXPECT_EQ(c.scalar(rows).toString(), tied);
}

// A shop set up before the note's kind was kept (no kind or série on its
// rows, a register keyed without the shop's own notes apart): each untied
// row goes to the note that owns it. Client 40's exit note nº 400 takes its
// item (code 40 is no supplier's); supplier 42's purchase of nº 420 goes to
// its entry note, not to the exit note nº 420 of code 42 (no client's);
// code 41 is a client's and a supplier's, so the row of
// exit note nº 410 is named, with its party, number and product, and tied
// to no note; supplier 10's purchase and payable of nº 77 go to the live
// 77/2, not to the cancelled 77/1; a purchase and a payable of nº 60 are
// no note's, the shop's own entry NF-e nº 60 owning none of them. A
// supplier's note of the same number and série as the shop's NF-e then
// goes in. Run again, the set-up says and changes nothing.
TEST(SetUpSteps, AShopBeforeTheNotesKindTiesEachRowToTheNoteThatOwnsIt) {
    test::TestDatabase db;
    Connection c;
    c.setSettings(db.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
    c.run(QStringLiteral("ALTER TABLE movestoque DROP INDEX ix_movestoque_nota, DROP INDEX "
                         "ix_movestoque_tipo_nota, DROP COLUMN nftipo, DROP COLUMN nfserie, ADD "
                         "KEY ix_movestoque_documento_favorecido (documento, favorecido)"));
    c.run(QStringLiteral("ALTER TABLE docpagar DROP INDEX ix_docpagar_nota, DROP COLUMN nfserie"));
    c.run(QStringLiteral(
        "ALTER TABLE docreceber DROP INDEX ix_docreceber_nota, DROP COLUMN nfserie"));
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (40, 'F', 'ANA'), "
                         "(41, 'F', 'BIA')"));
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (41, 'J', 'ACME'), "
                         "(42, 'J', 'LENTES'), (10, 'J', 'ARMACOES')"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (7, 'LENTE')"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, cancelada, chaveNfe) "
                         "VALUES ('400', 'S', 40, '1', NULL, NULL), "
                         "('410', 'S', 41, '1', NULL, NULL), ('420', 'S', 42, '1', NULL, NULL), "
                         "('420', 'E', 42, '1', NULL, NULL), ('77', 'E', 10, '1', 'S', NULL), "
                         "('77', 'E', 10, '2', 'N', NULL), ('60', 'E', 42, '1', NULL, "
                         "'35250311222333000181550010000000601000000609')"));
    c.run(
        QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd) "
                       "VALUES ('400', 40, 7, 'EC', 1), ('410', 41, 7, 'EC', 2), "
                       "('420', 42, 7, 'EC', 3), ('77', 10, 7, 'EC', 4), ('60', 42, 7, 'EC', 5)"));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor) VALUES (10, '77-1', 1), "
                         "(42, '60-1', 2), (42, '420-1', 3)"));
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, doc, nf, valor) VALUES "
                         "(40, 'A', '400-1', 1)"));
    const QString rows = QStringLiteral(
        "SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(CONCAT(qtd, ':', IFNULL(nftipo, '-'), "
        "IFNULL(nfserie, '-')) ORDER BY qtd) FROM movestoque), (SELECT "
        "GROUP_CONCAT(CONCAT(valor, ':', IFNULL(nfserie, '-')) ORDER BY valor) FROM docpagar), "
        "(SELECT GROUP_CONCAT(CONCAT(valor, ':', IFNULL(nfserie, '-'))) FROM docreceber), "
        "(SELECT GROUP_CONCAT(CONCAT(documento, ':', propria) ORDER BY documento) FROM nf WHERE "
        "propria = 1))");
    const QString said = db.load(test::SchemaFile());
    c.close();
    EXPECT_EQ(c.scalar(rows).toString(),
              QStringLiteral("1:S1,2:--,3:E1,4:E2,5:-- 1:2,2:-,3:1 1:1 60:1"));
    EXPECT_EQ(test::PrintedUnder(said, kUncertainItems, kHeaders),
              (QStringList{QStringLiteral("Nº 410 de cliente/fornecedor 41, produto 7 - LENTE.")}))
        << said.toStdString();
    EXPECT_EQ(db.load(test::SchemaFile()), QString()) << "named once";
    c.close();
    EXPECT_EQ(c.scalar(rows).toString(),
              QStringLiteral("1:S1,2:--,3:E1,4:E2,5:-- 1:2,2:-,3:1 1:1 60:1"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('60', 'E', 42, '1')"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM nf WHERE documento = '60'")).toInt(),
              2);
}

// The register takes its wider key through a copy that triggers keep in
// step: what a terminal writes to the register while the copy is made (a
// note added, one cancelled, one's number changed, one deleted) is in the
// register the set-up leaves, as if written before the set-up, and the
// copy, the register it replaced and its triggers are gone.
TEST(SetUpSteps, WhatATerminalWritesWhileTheRegisterIsCopiedIsKept) {
    const QStringList writes{
        QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, obs) VALUES ('9001', "
                       "'E', 12, '1', 'NOVA')"),
        QStringLiteral("UPDATE nf SET cancelada = 'S' WHERE documento = '320' AND tipo = 'S'"),
        QStringLiteral("UPDATE nf SET documento = '3101' WHERE documento = '310' AND tipo = 'E'"),
        QStringLiteral("DELETE FROM nf WHERE documento = '50'"),
    };
    const QString notes = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT_WS(':', documento, favorecido, tipo, serie, propria, "
        "IFNULL(cancelada, '-'), IFNULL(obs, '-'), IFNULL(chave_numero, '-')) ORDER BY documento, "
        "favorecido, tipo, serie, propria) FROM nf");
    const SetUpScript script;
    const int fill = script.find(QStringLiteral("INSERT IGNORE INTO `atualizacao_nf_copia`"));
    ASSERT_GT(fill, 0);
    // `during`: the writes once the copy and its triggers are there, before
    // a row is copied; otherwise before the set-up.
    const auto upgraded = [&](bool during) {
        TestDatabase db{TestDatabase::SchemaOnly{}};
        Connection c;
        c.setSettings(db.settings());
        LastVersionShop(c);
        QTemporaryDir folder;
        if (during)
            db.load(script.firstStatements(fill, folder.path()));
        Connection terminal;
        terminal.setSettings(db.programSettings());
        for (const QString& sql : writes)
            terminal.run(sql);
        db.load(SchemaFile());
        c.close();
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.TABLES "
                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE "
                                          "'atualizacao\\_nf\\_%') + (SELECT COUNT(*) FROM "
                                          "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                                          "DATABASE() AND TRIGGER_NAME LIKE "
                                          "'atualizacao\\_nf\\_%')"))
                      .toInt(),
                  0)
            << "the copy, the register it replaced or a trigger of the copy is left";
        return State(c) << c.scalar(notes).toString();
    };
    const QStringList before = upgraded(false);
    ASSERT_TRUE(before.last().contains(QLatin1String("9001:12:E:1:0:-:NOVA:-")));
    ASSERT_TRUE(before.last().contains(QLatin1String("3101:31:E:1:0")));
    EXPECT_EQ(upgraded(true), before);
}

// While the register is copied, a terminal writes it at once: the set-up
// is held inside the copy (a row of the batch under way held by another
// terminal), and a note registered and another changed meanwhile (one the
// batch has still to read), each
// bounded at a second, go through and are in the register it leaves. A
// change of the register's shape in its place (a copying rebuild, or one
// that shares the table with readers alone) would hold the writes instead.
TEST(SetUpSteps, ATerminalWritesTheRegisterWhileItIsCopied) {
    TestDatabase db{TestDatabase::SchemaOnly{}};
    Connection c;
    c.setSettings(db.settings());
    LastVersionShop(c);
    const SetUpScript script;
    const int fill = script.find(QStringLiteral("INSERT IGNORE INTO `atualizacao_nf_copia`"));
    ASSERT_GT(fill, 0);
    QTemporaryDir folder;
    db.load(script.firstStatements(fill, folder.path()));
    Connection holder;
    holder.setSettings(db.settings());
    holder.beginTransaction();
    ASSERT_TRUE(holder
                    .run(QStringLiteral("SELECT documento FROM nf WHERE documento = '810' AND "
                                        "serie = '2' FOR UPDATE"))
                    .next());
    QString setUpFailure;
    std::thread setUp = SetUpOnAThread(db, setUpFailure);
    const bool held = WaitsOnARowLock(c, db);
    Connection terminal;
    terminal.setSettings(db.programSettings());
    terminal.run(QStringLiteral("SET SESSION lock_wait_timeout = 1, innodb_lock_wait_timeout = 1"));
    EXPECT_NO_THROW(terminal.run(QStringLiteral(
        "INSERT INTO nf (documento, tipo, favorecido, serie) VALUES ('9001', 'E', 12, '1')")));
    EXPECT_NO_THROW(
        terminal.run(QStringLiteral("UPDATE nf SET obs = 'TERMINAL' WHERE documento = '810A'")));
    holder.rollback();
    setUp.join();
    ASSERT_TRUE(held) << "the set-up never came to the copy's batch";
    EXPECT_TRUE(setUpFailure.isEmpty()) << setUpFailure.toStdString();
    c.close();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM nf WHERE documento = "
                                      "'9001'), (SELECT obs FROM nf WHERE documento = '810A'), "
                                      "(SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nf' AND "
                                      "INDEX_NAME = 'PRIMARY' AND COLUMN_NAME = 'propria'))"))
                  .toString(),
              QStringLiteral("1TERMINAL1"));
}

// After the upgrade, a program older than the database (one that checks no
// version) may still write what the rules read otherwise, after the steps
// that name such rows ran: a note "810-B" (its payable "810-B-1" reads as
// note 810's), and a payable "001" typed in note 810's tab and tied to its
// série 1, shown in no note's tab. The next start names them as those steps
// do, from what was written since the start before: the note for the shop
// to check, the payable let go (tied by its number where a note has it). A
// note of such a number registered before that start is not named again,
// and the start after it says nothing.
TEST(SetUpSteps, WhatAnOlderProgramWritesThatTheRulesReadOtherwiseIsNamedAtTheNextStart) {
    test::TestDatabase db;
    Connection c; // the older program's, with the program's account
    c.setSettings(db.programSettings());
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('810', 'E', 12, '1'), ('7-C', 'E', 13, '')"));
    EXPECT_EQ(test::PrintedUnder(db.load(test::SchemaFile()), kOddNumbers, kHeaders),
              QStringList{QStringLiteral("Nº 7-C de fornecedor 13 (entrada sem série).")});
    c.close();
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('810-B', 'E', 12, '1'), ('001', 'E', 12, '2')"));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor, nfserie) VALUES "
                         "(12, '001', 1, '1'), (12, '810-B-1', 2, NULL), (12, '810-2', 3, '1')"));
    const QString said = db.load(test::SchemaFile());
    EXPECT_EQ(test::PrintedUnder(said, kOddNumbers, kHeaders),
              QStringList{QStringLiteral("Nº 810-B de fornecedor 12 (entrada série 1).")})
        << said.toStdString();
    EXPECT_EQ(test::PrintedUnder(said, kPayablesOfNoNote, kHeaders),
              QStringList{QStringLiteral("Documento 001 de fornecedor 12 (série 1).")})
        << said.toStdString();
    c.close();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, "
                                      "'-')) ORDER BY doc) FROM docpagar WHERE fornecedor = 12"))
                  .toString(),
              QStringLiteral("001:2,810-2:1,810-B-1:1"));
    EXPECT_EQ(db.load(test::SchemaFile()), QString());
}

// After the upgrade, a terminal of an earlier version goes on tying by its
// own rule, with its own statements. The one that checked no version
// (df6f3d8) ties the untied purchases of an exit note's number and code to
// it when the note is registered (codes 43, a supplier's alone, and 41, a
// client's and a supplier's), and writes a purchase and a payable of nº 77
// on the cancelled 77/1 where 77/2 is live; the last one (1af37e5)
// registers the shop's own entry NF-e nº 60 with no mark of its own, and
// ties to it the supplier's untied purchase and payable of that number. The
// next start judges each row they wrote by the rule, tied or not: the
// purchases go to no exit note (41's named: nothing tells whose it is), the
// rows of nº 77 to the live 77/2, those of nº 60 to no note, and the NF-e is
// the shop's own, so the supplier's note nº 60 goes in beside it. The start
// after says and changes nothing.
TEST(SetUpSteps, WhatAnOlderTerminalTiesAfterTheUpgradeIsJudgedAtTheNextStart) {
    test::TestDatabase db;
    // An older terminal writes as the program's account, whose rows the
    // server notes for the start.
    Connection c;
    c.setSettings(db.programSettings());
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (41, 'F', 'BIA')"));
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (41, 'J', 'ACME'), "
                         "(43, 'J', 'LENTES'), (10, 'J', 'ARMACOES')"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (7, 'LENTE')"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, cancelada) VALUES "
                         "('77', 'E', 10, '1', 'S'), ('77', 'E', 10, '2', 'N')"));
    const QString key = QStringLiteral("35250311222333000181550010000000601000000609");
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, situacao, "
                         "chave) VALUES (55, 1, 60, '150126 101000', 'AUTORIZADA', ?)"),
          {key});
    // Written untied before their notes were registered.
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd) "
                         "VALUES ('430', 43, 7, 'EC', 1), ('410', 41, 7, 'EC', 2), "
                         "('60', 43, 7, 'EC', 4)"));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor) VALUES (43, '60-1', 4)"));
    // df6f3d8: an exit note registered takes the untied purchases of its
    // number and code.
    for (const auto& [number, party] : {std::pair{"430", 43}, std::pair{"410", 41}}) {
        c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES (?, 'S', "
                             "?, '1')"),
              {QString::fromLatin1(number), party});
        c.run(QStringLiteral("UPDATE movestoque SET nftipo = ?, nfserie = ? WHERE nftipo IS NULL "
                             "AND (documento = ? AND favorecido = ? AND TipoMov = ?)"),
              {QStringLiteral("S"), QStringLiteral("1"), QString::fromLatin1(number), party,
               QStringLiteral("EC")});
    }
    // df6f3d8: the stock window's purchase and payable on the série chosen.
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd, "
                         "nftipo, nfserie) VALUES ('77', 10, 7, 'EC', 3, 'E', '1')"));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor, nfserie) VALUES (10, "
                         "'77-3', 3, '1')"));
    // 1af37e5: the shop's entry NF-e registered by its key, then its
    // number's untied purchase and payable taken.
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, chaveNfe) VALUES "
                         "('60', 'E', 43, '1', ?)"),
          {key});
    c.run(QStringLiteral("UPDATE movestoque SET nftipo = 'E', nfserie = ? WHERE nftipo IS NULL "
                         "AND (documento = ? AND favorecido = ? AND TipoMov = ?)"),
          {QStringLiteral("1"), QStringLiteral("60"), 43, QStringLiteral("EC")});
    c.run(QStringLiteral("UPDATE docpagar SET nfserie = ? WHERE fornecedor = ? AND nfserie IS "
                         "NULL AND (doc LIKE ? ESCAPE '!' AND nota_da_conta(doc) = ?)"),
          {QStringLiteral("1"), 43, QStringLiteral("60%"), QStringLiteral("60")});

    const QString rows = QStringLiteral(
        "SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(CONCAT(qtd, ':', IFNULL(nftipo, '-'), "
        "IFNULL(nfserie, '-')) ORDER BY qtd) FROM movestoque), (SELECT "
        "GROUP_CONCAT(CONCAT(valor, ':', IFNULL(nfserie, '-')) ORDER BY valor) FROM docpagar), "
        "(SELECT GROUP_CONCAT(CONCAT(documento, ':', propria)) FROM nf WHERE tipo = 'E' AND "
        "documento = '60'))");
    const QString judged = QStringLiteral("1:--,2:--,3:E2,4:-- 3:2,4:- 60:1");
    const QString said = db.load(test::SchemaFile());
    EXPECT_EQ(test::PrintedUnder(said, kUncertainItems, kHeaders),
              QStringList{QStringLiteral("Nº 410 de cliente/fornecedor 41, produto 7 - LENTE.")})
        << said.toStdString();
    EXPECT_EQ(
        test::PrintedUnder(said, QStringLiteral("Itens e títulos ligados às suas notas"), kHeaders),
        QStringList{QStringLiteral("1 item de estoque, 1 conta a pagar")})
        << said.toStdString();
    c.close();
    EXPECT_EQ(c.scalar(rows).toString(), judged);
    EXPECT_EQ(db.load(test::SchemaFile()), QString());
    c.close();
    EXPECT_EQ(c.scalar(rows).toString(), judged);
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES ('60', 'E', "
                         "43, '1')"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM nf WHERE documento = '60'")).toInt(),
              2);
}

// The last version's audit browser gave a client to a sale it had closed in
// several kinds without one by writing it in the sale's rows' `cliente`
// alone, its buyer left 0, and its exits ("SV") moved to the client. Upgraded
// (V3, changed before), the sale's buyer is the client of the change's
// audit row; a sale whose rows all name one client with no such row to
// read (V4) is named once, its exits left as they are. A terminal of that version left open after
// the upgrade (V5, closed and changed today) is read at the next start alike. The bonus exits
// ("SB") stay with their payee.
TEST(SetUpSteps, TheBuyerTheLastVersionsManagerGaveASaleIsKept) {
    const QString kBuyers = QStringLiteral(
        "SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(CONCAT(vendaI, formapagto, ':', "
        "IFNULL(comprador, '-')) ORDER BY vendaI, formapagto) FROM venda), (SELECT "
        "GROUP_CONCAT(CONCAT(documento, TipoMov, ':', favorecido) ORDER BY documento, TipoMov) "
        "FROM movestoque))");
    // The closing without client, then the audit browser's change.
    const auto closeAndChange = [](Connection& c, const QString& sale, const QString& day,
                                   bool audited) {
        c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, "
                             "data, comprador) VALUES (?, 'AV', 0, 60, 'S', ?, 0), (?, 'CD', "
                             "9018, 40, 'S', ?, 0)"),
              {sale, day, sale, day});
        c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, "
                             "qtd) VALUES (?, 0, 7, 'SV', 1), (?, 21, 8, 'SB', 1)"),
              {sale, sale});
        c.run(QStringLiteral("INSERT INTO rastro (data, hora, operador, operacao, rotina, "
                             "historico, favorecido, valor, obs) VALUES (?, '10:00:00', 'ANA', "
                             "'I', 'CHECKOUT', CONCAT('FINAL VENDA - ', ?, ' - PAGTO EM VF - "
                             "DESCONTO (%): '), 0, 100, '')"),
              {day, sale});
        c.run(QStringLiteral("UPDATE venda SET cliente = ? WHERE vendaI = ?"), {25, sale});
        c.run(QStringLiteral("UPDATE movestoque SET favorecido = ? WHERE documento = ? AND "
                             "TipoMov = ?"),
              {25, sale, QStringLiteral("SV")});
        if (audited)
            c.run(QStringLiteral("INSERT INTO rastro (data, hora, operador, operacao, rotina, "
                                 "historico, favorecido, valor, obs) VALUES (?, '11:00:00', "
                                 "'GERENTE', 'A', 'CHECKOUT', CONCAT('VENDA: ', ?), 25, 0, "
                                 "'Alteração do Favorecido Anterior: 0')"),
                  {day, sale});
    };
    {
        SCOPED_TRACE("changed before the upgrade");
        test::TestDatabase db;
        Connection c;
        c.setSettings(db.settings());
        test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
        c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (25, 'F', "
                             "'CARLA')"));
        closeAndChange(c, QStringLiteral("V3"), QStringLiteral("2025-03-01"), true);
        closeAndChange(c, QStringLiteral("V4"), QStringLiteral("2025-03-02"), false);
        const QString said = db.load(test::SchemaFile());
        EXPECT_EQ(test::PrintedUnder(said, kBuyersToCheck, kHeaders),
                  QStringList{QStringLiteral("Venda V4 de 02/03/2025: cliente 25 (CARLA) em todas "
                                             "as formas de pagamento, comprador 0.")})
            << said.toStdString();
        c.close();
        EXPECT_EQ(c.scalar(kBuyers).toString(),
                  QStringLiteral("V3AV:25,V3CD:25,V4AV:0,V4CD:0 V3SB:21,V3SV:25,V4SB:21,V4SV:25"));
        EXPECT_EQ(db.load(test::SchemaFile()), QString()) << "named once";
    }
    {
        SCOPED_TRACE("changed by a terminal left open after the upgrade");
        test::TestDatabase db;
        Connection c;
        c.setSettings(db.settings());
        c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (25, 'F', "
                             "'CARLA')"));
        closeAndChange(c, QStringLiteral("V5"),
                       c.scalar(QStringLiteral("SELECT CURDATE()")).toDate().toString(Qt::ISODate),
                       true);
        EXPECT_EQ(db.load(test::SchemaFile()), QString());
        c.close();
        EXPECT_EQ(c.scalar(kBuyers).toString(), QStringLiteral("V5AV:25,V5CD:25 V5SB:21,V5SV:25"));
    }
}

// A shop the last version (b1c58c1) set up has steps 14 and 20 recorded as
// it ran them. Its rows: sale V779, closed in two kinds without a client,
// given client 24 and then 25 by the manager of 1af37e5 (buyer 0 on its
// rows, two audit rows of the change); supplier 31's purchase tied to exit
// note 322 (of 31, a supplier's code alone), and one of code 40 (a
// client's and a supplier's) tied to exit note 323; supplier 10's purchase
// and payable "77-2" tied to its cancelled note 77/1, where 77/2 is live.
// Upgraded, the sale's buyer is the client of its last change and its exit
// is moved to it; the purchases go from the exit notes (323's named, as
// nothing tells whose row it is); the rows of nº 77 go from the cancelled
// note to the live one. Stopped right after this version's step that
// brings the mends back, the next runs end alike; a run after says and
// changes nothing.
TEST(SetUpSteps, TheLastVersionsShopGetsThisVersionsMendsOnce) {
    const auto lastVersionsShop = [](Connection& c) {
        // The last version's list ended at step 22.
        c.run(QStringLiteral("DELETE FROM atualizacao_passo WHERE passo > 22"));
        c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (24, 'F', 'BIA'), "
                             "(25, 'F', 'CARLA'), (40, 'F', 'ANA')"));
        c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (31, 'J', "
                             "'LENTES'), (40, 'J', 'ACME'), (10, 'J', 'ARMACOES')"));
        c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, "
                             "data, comprador) VALUES ('V779', 'AV', 25, 60, 'S', '2025-03-01', "
                             "0), ('V779', 'CD', 25, 40, 'S', '2025-03-01', 0)"));
        c.run(QStringLiteral(
            "INSERT INTO rastro (data, hora, operador, operacao, rotina, historico, favorecido, "
            "valor, obs) VALUES ('2025-03-01', '10:00:00', 'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - "
            "V779 - PAGTO EM VF - DESCONTO (%): ', 0, 100, ''), ('2025-03-02', '10:30:00', "
            "'GERENTE', 'A', 'CHECKOUT', 'VENDA: V779', 24, 0, 'Alteração do Favorecido "
            "Anterior: 0'), ('2025-03-02', '11:00:00', 'GERENTE', 'A', 'CHECKOUT', 'VENDA: V779', "
            "25, 0, 'Alteração do Favorecido Anterior: 0')"));
        c.run(QStringLiteral(
            "INSERT INTO nf (documento, tipo, favorecido, serie, cancelada) VALUES "
            "('322', 'S', 31, '1', 'N'), ('323', 'S', 40, '1', 'N'), ('77', 'E', 10, '1', 'S'), "
            "('77', 'E', 10, '2', 'N')"));
        c.run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd, nftipo, "
            "nfserie) VALUES ('V779', 25, 7, 'SV', 1, NULL, NULL), ('V779', 21, 8, 'SB', 2, NULL, "
            "NULL), ('322', 31, 7, 'EC', 3, 'S', '1'), ('323', 40, 7, 'EC', 4, 'S', '1'), "
            "('77', 10, 7, 'EC', 5, 'E', '1')"));
        c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor, nfserie) VALUES (10, "
                             "'77-2', 5, '1')"));
    };
    const QString rows = QStringLiteral(
        "SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(CONCAT(vendaI, formapagto, ':', "
        "IFNULL(comprador, '-')) ORDER BY formapagto) FROM venda), (SELECT "
        "GROUP_CONCAT(CONCAT(documento, TipoMov, ':', favorecido, ':', IFNULL(nftipo, '-'), "
        "IFNULL(nfserie, '-')) ORDER BY qtd) FROM movestoque), (SELECT "
        "GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, '-'))) FROM docpagar))");
    const QString mended = QStringLiteral("V779AV:25,V779CD:25 V779SV:25:--,V779SB:21:--,"
                                          "322EC:31:--,323EC:40:--,77EC:10:E2 77-2:2");
    const QStringList named{QStringLiteral("Nº 323 de cliente/fornecedor 40, produto 7.")};
    const int stop = SetUpScript().find(QStringLiteral("EXECUTE passo_feito USING 23"));
    ASSERT_GT(stop, 0);
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped after the step" : "whole");
        test::TestDatabase db;
        Connection c;
        c.setSettings(db.settings());
        lastVersionsShop(c);
        QTemporaryDir folder;
        QString said;
        if (stopped)
            said = db.load(SetUpScript().firstStatements(stop + 1, folder.path()));
        said += db.load(test::SchemaFile());
        EXPECT_EQ(test::PrintedUnder(said, kUncertainItems, kHeaders), named) << said.toStdString();
        c.close();
        EXPECT_EQ(c.scalar(rows).toString(), mended);
        EXPECT_EQ(db.load(test::SchemaFile()), QString());
        c.close();
        EXPECT_EQ(c.scalar(rows).toString(), mended);
    }
}

// A note's titles are read back by their numbers' letters and digits: the
// first set-up of this version over a shop names once each note whose own
// number holds another character, for the shop to check.
TEST(SetUpSteps, NotesWhoseNumberTheRulesCannotReadAreNamedOnce) {
    test::TestDatabase db;
    Connection c;
    c.setSettings(db.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
    c.run(
        QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                       "('810', 'E', 12, '1'), ('810-A', 'E', 12, '1'), ('810/2024', 'E', 12, ''), "
                       "('NF 810', 'E', 13, '2'), ('50-A', 'S', 20, '1'), ('50A', 'S', 20, '1')"));
    EXPECT_EQ(test::PrintedUnder(db.load(test::SchemaFile()), kOddNumbers, kHeaders),
              (QStringList{QStringLiteral("Nº 810-A de fornecedor 12 (entrada série 1)."),
                           QStringLiteral("Nº 810/2024 de fornecedor 12 (entrada sem série)."),
                           QStringLiteral("Nº NF 810 de fornecedor 13 (entrada série 2)."),
                           QStringLiteral("Nº 50-A de cliente 20 (saída série 1).")}));
    EXPECT_EQ(db.load(test::SchemaFile()), QString());
}

} // namespace
