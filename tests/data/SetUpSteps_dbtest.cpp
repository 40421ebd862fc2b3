// The set-up's steps (data/sql/schema.sql): a set-up stopped anywhere ends,
// run again, as the run that was not stopped; the rows a program older than
// the database writes are tied at the next start; the database's version
// is the one the program was built with.
#include "data/DatabaseVersion.h"
#include "tests/data/LastVersionShop.h"

#include <thread>

using namespace qv;

namespace {

using namespace qv::test;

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
    const int ties = script.find(QStringLiteral("SET @movestoque_tied = 0, @docpagar_tied = 0;"));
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
    std::thread setUp([&] {
        try {
            db.load(SchemaFile());
        } catch (const DatabaseError& e) {
            setUpFailure = e.message();
        }
    });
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
