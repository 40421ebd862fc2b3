// The dataset layer against the private server, on the real schema.
#include "platform/core/ConversionError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/DatasetModel.h"
#include "tests/platform/db/ConnectionFixture.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

using QueryTest = qv::test::ConnectionFixture;

// An empty result still carries its columns, and that is all insert() needs: the dataset is opened
// on a condition no row meets, filled in as a form would do it, and posted.
TEST_F(QueryTest, EmptyOpenThenInsertPostsARow) {
    Query q(conn, QStringLiteral("clientes"));
    q.addSql(QStringLiteral("select * from clientes"));
    // A condition that is false for any row makes the server return the columns and no data.
    q.addSql(QStringLiteral("where (1=2)"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    q.insert();
    q.fieldByName(QStringLiteral("tipo")).setAsString(QStringLiteral("F"));
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("D'ÁVILA"));
    // Values are given as a user types them, day before month and a comma for the decimals: 5
    // March 1980 and 1500.75.
    q.fieldByName(QStringLiteral("dtnasc")).setAsString(QStringLiteral("05/03/1980"));
    q.fieldByName(QStringLiteral("LimiteCredito")).setAsString(QStringLiteral("1500,75"));
    q.post();
    // codigo was not filled in, so a positive value can only have come from the server after the
    // insert.
    const int code = q.fieldByName(QStringLiteral("codigo")).asInteger();
    EXPECT_GT(code, 0) << "the server's key comes back into the row";

    // A second dataset reads the row back by its key, so the checks below see what was stored and
    // not what q still holds in memory.
    Query r(conn);
    r.setSql(
        QStringLiteral("select nome, dtnasc, LimiteCredito from clientes where codigo = :cod"));
    r.paramByName(QStringLiteral("cod")).setAsInteger(code);
    r.open();
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("D'ÁVILA"));
    EXPECT_EQ(r.fieldByName(QStringLiteral("dtnasc")).asString(), QStringLiteral("05/03/1980"));
    EXPECT_DOUBLE_EQ(r.fieldByName(QStringLiteral("LimiteCredito")).asFloat(), 1500.75);
}

TEST_F(QueryTest, TextThatIsNoValueOfTheColumnRaisesTheConversionError) {
    Query q(conn, QStringLiteral("clientes"));
    q.setSql(QStringLiteral("select * from clientes\nwhere (1=2)"));
    q.open();
    q.insert();
    // Each text begins well and then goes wrong: letters after a number, a second decimal comma, a
    // day February does not have. A lenient conversion would take 30, 1.2 or a shifted date.
    const struct {
        const char* column;
        const char* typed;
        const char* message;
    } cases[] = {
        {"dias", "30 dias", "'30 dias' is not a valid integer value"},
        {"LimiteCredito", "1,2,3", "'1,2,3' is not a valid floating point value"},
        {"dtnasc", "31/02/1980", "'31/02/1980' is not a valid date"},
    };
    for (const auto& c : cases) {
        try {
            // The error comes from the assignment itself, before any post. The same inserted row
            // serves the next case, so a refused value must leave the dataset in insertion.
            q.fieldByName(QLatin1String(c.column)).setAsString(QString::fromLatin1(c.typed));
            ADD_FAILURE() << c.column << " took " << c.typed;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    // The row was never meant to be written; cancelling drops it.
    q.cancel();
}

TEST_F(QueryTest, RequiredColumnRefusedAndNothingWritten) {
    Query q(conn, QStringLiteral("clientes"));
    q.setSql(QStringLiteral("select * from clientes\nwhere (1=2)"));
    q.open();
    q.insert();
    q.fieldByName(QStringLiteral("tipo")).setAsString(QStringLiteral("F"));
    // A null text stands for a field left without a value, which the column does not accept.
    q.fieldByName(QStringLiteral("nome")).setAsString(QString());
    try {
        q.post();
        FAIL() << "posted a client without a name";
    } catch (const DatabaseError& e) {
        // The message has to name the column, so that the user can tell which field to correct.
        EXPECT_TRUE(e.message().contains(QStringLiteral("nome"))) << e.message().toStdString();
    }
    EXPECT_EQ(q.state(), Query::State::Insert) << "the row stays open for correction";
    q.cancel();
    // Asked of the server after the cancel, to show that the refused post had written nothing.
    EXPECT_EQ(count(QStringLiteral("clientes")), 0);
}

TEST_F(QueryTest, TextIsCutToTheColumnWidth) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // The column holds 20 characters, so the 25 letters lose five. In the third case 19 letters
    // and two emoji are 21 characters, and one emoji goes, leaving 20 characters in 21 UTF-16
    // units. In the fourth, 18 and two are exactly 20 characters in 22 units, and nothing may be
    // cut.
    const struct {
        QString typed;
        QString stored;
    } cases[] = {
        {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), QStringLiteral("ABCDEFGHIJKLMNOPQRST")},
        {QStringLiteral("JOSÉ DA CONCEIÇÃO ARAÚJO"), QStringLiteral("JOSÉ DA CONCEIÇÃO AR")},
        // Counted as the server counts: 20 characters, none split in two.
        {QString(19, QLatin1Char('A')) + emoji + emoji, QString(19, QLatin1Char('A')) + emoji},
        {QString(18, QLatin1Char('A')) + emoji + emoji,
         QString(18, QLatin1Char('A')) + emoji + emoji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The table is emptied for each case because the check at the end selects operador without
        // a condition and expects the row just posted.
        conn.run(QStringLiteral("DELETE FROM rastro"));
        Query q(conn, QStringLiteral("rastro"));
        q.setSql(QStringLiteral("select * from rastro\nwhere (1=2)"));
        q.open();
        q.insert();
        q.fieldByName(QStringLiteral("operador")).setAsString(c.typed);
        q.fieldByName(QStringLiteral("historico")).setAsString(QStringLiteral("teste"));
        q.fieldByName(QStringLiteral("data")).setAsDate(QDate(2024, 3, 1));
        q.fieldByName(QStringLiteral("hora")).setAsString(QStringLiteral("10:00:00"));
        q.fieldByName(QStringLiteral("rotina")).setAsString(QStringLiteral("CHECKOUT"));
        q.fieldByName(QStringLiteral("operacao")).setAsString(QStringLiteral("I"));
        q.post();
        // Read with a separate statement, so the comparison is with the stored text and not with
        // the field's own value.
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT operador FROM rastro")).toString(), c.stored);
    }
}

TEST_F(QueryTest, TextIntoAByteColumnKeepsOneBytePerCharacter) {
    // usuarios.senha holds scrambled bytes; a text written through its field
    // must read back the same, bytes above 127 included.
    conn.run(QStringLiteral("DELETE FROM usuarios WHERE nome = 'BYTES'"));
    // Latin-1 maps each byte to the character of the same number, so these six bytes become six
    // characters, from 0xE9 to 0xC3.
    const QString scrambled = QString::fromLatin1("\xe9\x01\xff\x80\x7f\xc3");
    Query q(conn, QStringLiteral("usuarios"));
    q.setSql(QStringLiteral("select * from usuarios\nwhere (1=2)"));
    q.open();
    q.insert();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("BYTES"));
    // Eight characters for a column of six bytes, so X and Y are dropped. Sent as UTF-8, the first
    // character alone would take two bytes, C3 A9, and the rest would no longer fit.
    q.fieldByName(QStringLiteral("senha")).setAsString(scrambled + QStringLiteral("XY"));
    q.post();
    // HEX shows the raw bytes, with no character set conversion on the way back to blur the
    // comparison.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT HEX(senha) FROM usuarios WHERE nome = 'BYTES'"))
                  .toString(),
              QStringLiteral("E901FF807FC3"))
        << "cut to the column's 6 bytes, each character one byte";

    Query r(conn, QStringLiteral("usuarios"));
    r.setSql(QStringLiteral("select * from usuarios where nome = 'BYTES'"));
    r.open();
    EXPECT_EQ(r.fieldByName(QStringLiteral("senha")).asString(), scrambled);
    // Writes the value just read back into its own field, as a form does on saving. Changing the
    // email as well gives the post something to write even if the equal value is left out.
    r.edit();
    r.fieldByName(QStringLiteral("senha"))
        .setAsString(r.fieldByName(QStringLiteral("senha")).asString());
    r.fieldByName(QStringLiteral("email")).setAsString(QStringLiteral("a@b.com"));
    r.post();
    // The same bytes after a second trip show that reading and writing are exact opposites; an
    // encoding applied on one side only would alter them here.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT HEX(senha) FROM usuarios WHERE nome = 'BYTES'"))
                  .toString(),
              QStringLiteral("E901FF807FC3"));
    conn.run(QStringLiteral("DELETE FROM usuarios WHERE nome = 'BYTES'"));
}

TEST_F(QueryTest, NamedParametersBindByPositionAndRepeat) {
    conn.run(QStringLiteral("INSERT INTO clientes (tipo, nome, cidade) VALUES "
                            "('F','ANA','X'),('F','BIA','Y'),('F','CAIO','X')"));
    Query q(conn);
    // The quoted ':nao' is plain text compared with the value of :cid. It differs from X, so that
    // part of the condition is true for each row and filters nothing.
    q.setSql(QStringLiteral("select nome from clientes where (cidade = :cid or nome = :nome) and "
                            "':nao' <> :cid order by nome"));
    ASSERT_EQ(q.paramCount(), 2)
        << "a name inside quotes is not a parameter; a repeated one counts once";
    EXPECT_EQ(q.param(0).name(), QStringLiteral("cid"));
    // Set once, this value serves both places where :cid stands in the text.
    q.param(0).setAsString(QStringLiteral("X"));
    q.param(1).setAsString(QStringLiteral("BIA"));
    q.open();
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName(QStringLiteral("nome")).asString();
    // ANA and CAIO come in through the city, BIA through the name. With the two values swapped, no
    // row would match.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("ANA"), QStringLiteral("BIA"), QStringLiteral("CAIO")}));
}

TEST_F(QueryTest, NavigationLocateEditAndDelete) {
    conn.run(QStringLiteral(
        "INSERT INTO clientes (tipo, nome) VALUES ('F','ANA'),('F','BIA'),('F','CAIO')"));
    Query q(conn, QStringLiteral("clientes"));
    q.setSql(QStringLiteral("select * from clientes order by nome"));
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    // The last row is still a row: eof becomes true only when next() tries to go past it, and bof
    // likewise when prior() is called on the first.
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("CAIO"));
    q.next();
    EXPECT_TRUE(q.eof());
    q.first();
    q.prior();
    EXPECT_TRUE(q.bof());
    // "bi" finds BIA only with both options together: one forgives the case, the other accepts the
    // beginning of the value.
    ASSERT_TRUE(q.locate(QStringLiteral("nome"), QStringLiteral("bi"),
                         LocateOption::CaseInsensitive | LocateOption::PartialKey));
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("BEATRIZ"));
    q.post();
    EXPECT_EQ(
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes WHERE nome='BEATRIZ'")).toInt(),
        1);
    // Acts on the current row, which after the post is still the one located and renamed above.
    q.deleteRecord();
    EXPECT_EQ(count(QStringLiteral("clientes")), 2);
    // Without options the whole value has to match, and the row that had it was just deleted.
    EXPECT_FALSE(q.locate(QStringLiteral("nome"), QStringLiteral("BEATRIZ")));
}

TEST_F(QueryTest, RowThatTheSelectedColumnsDoNotNameIsNotWritten) {
    // Two sales share item sequence 1; two audit rows differ only in the
    // user. Without the whole key (or, keyless, every column) an edit or a
    // delete could reach the other row.
    conn.run(QStringLiteral("DELETE FROM movvenda"));
    // Both rows have seq 1, product 5 and quantity 1, and differ in vendaI alone, so a condition
    // built without vendaI would match the two.
    conn.run(QStringLiteral("INSERT INTO movvenda (vendaI, seq, produto, qtd) VALUES "
                            "('001-000001', 1, 5, 1), ('002-000001', 1, 5, 1)"));
    conn.run(QStringLiteral(
        "INSERT INTO rastro (data, hora, operador, rotina, operacao, historico) VALUES "
        "('2024-03-01', '10:00:00', 'ANA', 'CHECKOUT', 'I', 'Venda'), "
        "('2024-03-01', '10:00:00', 'BIA', 'CHECKOUT', 'I', 'Venda')"));
    // Puts the table into one line ordered by sale, here "001-000001:1,002-000001:1", so that one
    // comparison shows a change in either row.
    const auto movvendaRows = [&] {
        return conn
            .scalar(QStringLiteral(
                "SELECT GROUP_CONCAT(vendaI, ':', qtd ORDER BY vendaI) FROM movvenda"))
            .toString()
            .toStdString();
    };
    const std::string itemsBefore = movvendaRows();

    Query item(conn);
    // vendaI appears in the condition but not among the columns, so the fetched row does not carry
    // its whole key.
    item.setSql(QStringLiteral("select seq, qtd from movvenda where vendaI = '002-000001'"));
    item.open();
    item.edit();
    item.fieldByName(QStringLiteral("qtd")).setAsFloat(9);
    // The field accepts the new quantity; it is the post that must refuse, since seq = 1 alone
    // would also reach the other sale.
    EXPECT_THROW(item.post(), DatabaseError);
    // Ends the refused edit, so that the deletion is tried from a dataset that is no longer
    // editing.
    item.cancel();
    EXPECT_THROW(item.deleteRecord(), DatabaseError);
    EXPECT_EQ(movvendaRows(), itemsBefore);

    Query audit(conn);
    // The two columns fetched hold the same values in both audit rows; what tells them apart,
    // operador, was not selected.
    audit.setSql(QStringLiteral("select data, historico from rastro where operador = 'BIA'"));
    audit.open();
    EXPECT_THROW(audit.deleteRecord(), DatabaseError);
    EXPECT_EQ(count(QStringLiteral("rastro")), 2);

    // With the whole key the edit reaches its own row only.
    Query whole(conn);
    // The same edit as the refused one, now with vendaI among the columns, so the row can be told
    // from its neighbour.
    whole.setSql(
        QStringLiteral("select vendaI, seq, qtd from movvenda where vendaI = '002-000001'"));
    whole.open();
    whole.edit();
    whole.fieldByName(QStringLiteral("qtd")).setAsFloat(9);
    whole.post();
    // Only the second sale goes from 1 to 9.
    EXPECT_EQ(movvendaRows(), "001-000001:1,002-000001:9");
    conn.run(QStringLiteral("DELETE FROM movvenda"));
}

TEST_F(QueryTest, ClosedConnectionReopensOnNextQueryAndOpenDatasetKeepsRows) {
    conn.run(QStringLiteral("INSERT INTO clientes (tipo, nome) VALUES ('F','ANA'),('F','BIA')"));
    Query q(conn);
    q.setSql(QStringLiteral("select nome from clientes order by nome"));
    q.open();
    conn.close();
    EXPECT_FALSE(conn.isOpen());
    // recordCount() must not need the server here, as the connection is closed at this point.
    EXPECT_EQ(q.recordCount(), 2) << "rows fetched before the close stay readable";
    // Nothing reopened the connection explicitly; running this count has to do it.
    EXPECT_EQ(count(QStringLiteral("clientes")), 2);
    EXPECT_TRUE(conn.isOpen());
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT DATABASE()")).toString(),
              TestDatabase::shared().name())
        << "reopened on the same database";
    // USER() gives user@host, and the part before the first @ is compared with the configured
    // user.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT SUBSTRING_INDEX(USER(), '@', 1)")).toString(),
              TestDatabase::shared().settings().user);
    // sql_mode belongs to the session and starts from the server's default in a new one, so
    // finding this value shows that the setup was applied again on reopening.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString(),
              QStringLiteral("NO_ENGINE_SUBSTITUTION"));
}

TEST_F(QueryTest, ServerDroppedSessionIsOpenedAgain) {
    // Kept from before the kill: a different id at the end proves that a new session was opened
    // and not the old one reused.
    const QString id = conn.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
    Connection killer;
    killer.setSettings(TestDatabase::shared().settings());
    killer.run(QStringLiteral("KILL ") + id);
    // The first statement after the kill meets a session that is gone. It must come back with the
    // answer, 0 for the empty table, and not with the error.
    EXPECT_EQ(count(QStringLiteral("clientes")), 0);
    EXPECT_NE(conn.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString(), id);
}

TEST_F(QueryTest, UncommittedTransactionGuardLeavesNoRow) {
    {
        TransactionGuard guard(conn);
        conn.run(QStringLiteral("INSERT INTO clientes (tipo, nome) VALUES ('F','ANA')"));
        {
            // The transaction is already open, so this guard joins it without owning it, and its
            // commit() must not make the two inserts permanent.
            TransactionGuard inner(conn);
            EXPECT_FALSE(inner.owner());
            conn.run(QStringLiteral("INSERT INTO clientes (tipo, nome) VALUES ('F','BIA')"));
            inner.commit(); // the outer guard decides
        }
    }
    EXPECT_FALSE(conn.inTransaction());
    // The outer guard left its block without commit(), which undoes both rows, including the one
    // the inner guard had committed.
    EXPECT_EQ(count(QStringLiteral("clientes")), 0);
    {
        TransactionGuard guard(conn);
        conn.run(QStringLiteral("INSERT INTO clientes (tipo, nome) VALUES ('F','CAIO')"));
        guard.commit();
    }
    // One row, CAIO: the guard that did commit keeps its insert, and nothing of the earlier
    // transaction comes back with it.
    EXPECT_EQ(count(QStringLiteral("clientes")), 1);
}

TEST_F(QueryTest, DisplayFormatsAndReadOnlyJoins) {
    // The key is given explicitly so that the document below can refer to client 7.
    conn.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (7,'F','ANA')"));
    conn.run(QStringLiteral(
        "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido) "
        "VALUES (7,'AV','1','2024-03-01','2024-03-10',1234.5,1234.5)"));
    Query q(conn, QStringLiteral("DocReceberGeral"));
    // In the pattern the comma stands for the thousands separator and the point for the decimal
    // one; the text shown uses the local signs, so 1234.5 becomes 1.234,50.
    q.setDisplayFormat(QStringLiteral("liquido"), QStringLiteral("#,##0.00"));
    q.setSql(QStringLiteral("select C.nome, D.liquido, D.vencto from Clientes C, DocReceber D "
                            "where (D.cliente=C.codigo)"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("liquido")).displayText(), QStringLiteral("1.234,50"));
    // No format was set for this column, so the date appears in the default form, day first.
    EXPECT_EQ(q.fieldByName(QStringLiteral("vencto")).displayText(), QStringLiteral("10/03/2024"));
    q.edit();
    // The field of a joined row takes the value in memory; the refusal comes at the post.
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("X"));
    EXPECT_THROW(q.post(), DatabaseError);
    conn.run(QStringLiteral("DELETE FROM docreceber"));
}

TEST_F(QueryTest, GridModelFetchesRowsAsItScrolls) {
    {
        // One transaction around the 450 inserts spares the server a commit for each row.
        TransactionGuard guard(conn);
        for (int i = 0; i < 450; ++i)
            conn.run(QStringLiteral(
                         "INSERT INTO clientes (tipo, nome, LimiteCredito) VALUES ('F', ?, ?)"),
                     {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), i * 1000.5});
        guard.commit();
    }
    Query q(conn, QStringLiteral("clientes"));
    q.setDisplayFormat(QStringLiteral("LimiteCredito"), QStringLiteral("#,##0.00"));
    q.setSql(QStringLiteral("select nome, LimiteCredito from clientes order by nome"));
    // The model is attached before the dataset opens, so it has to learn of the rows from the
    // dataset's own notices.
    DatasetModel model(&q);
    model.setColumns({QStringLiteral("nome"), QStringLiteral("LimiteCredito")},
                     {QStringLiteral("Nome"), QStringLiteral("Limite")});
    q.open();
    // A lower count than the table's shows that rows are held back until someone asks for them.
    EXPECT_LT(model.rowCount(), 450) << "not everything is fetched on open";
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 450);
    // The names are padded to three digits, so text order is number order and row 2 is C002, with
    // 2 * 1000.5 = 2001 shown in the column's format.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("2.001,00"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Limite"));
    q.close();
    // Closing must reach the model too; a view that kept its old count would ask for rows that no
    // longer exist.
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(QueryTest, GridFollowsADeletionAtTheEdgeOfTheFetchedRows) {
    conn.run(QStringLiteral(
        "INSERT INTO clientes (tipo, nome) VALUES ('F','ANA'),('F','BIA'),('F','CAIO')"));
    Query q(conn, QStringLiteral("clientes"));
    q.setSql(QStringLiteral("select * from clientes order by nome"));
    DatasetModel model(&q);
    q.open();
    // What a view believes: the rows the model announced.
    int announced = model.rowCount();
    // Both ends of the range are included, hence the + 1: a notice from 1 to 1 means one row.
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { announced += last - first + 1; });
    QObject::connect(
        &model, &QAbstractItemModel::rowsRemoved,
        [&](const QModelIndex&, int first, int last) { announced -= last - first + 1; });
    ASSERT_EQ(q.fetchedRows(), 1) << "only the first row is fetched on open";
    // With one row fetched, the deletion empties the fetched set and the next row takes position
    // 0. The model must announce both the removal and the arrival, or a view would count wrongly
    // from here on.
    q.deleteRecord(); // the next row is fetched into its place
    EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("BIA"));
    // The model's own count and the sum of its notices must agree before more rows are fetched, as
    // the later ones could hide a mismatch.
    EXPECT_EQ(model.rowCount(), announced);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(announced, 2);
}

TEST_F(QueryTest, LongXmlTextRoundTripsThroughBoundStatements) {
    QString xml = QStringLiteral("<nfeProc versao=\"4.00\">");
    // Grows past 300000 characters. The accented letters take two bytes each in UTF-8, so the text
    // is longer in bytes than in characters, and a length taken in the wrong unit would cut it
    // short.
    while (xml.size() < 300000)
        xml += QStringLiteral("<det nItem=\"1\"><xProd>ÓCULOS DE SOL AÇÃO</xProd></det>");
    xml += QStringLiteral("</nfeProc>");
    conn.run(QStringLiteral("DELETE FROM nf"));
    conn.run(
        QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, emissao, recepcao, xmlNfe) "
                       "VALUES (?, ?, 'S', '2024-03-01', '2024-03-01', ?)"),
        {QStringLiteral("123"), 7, xml});
    Query q(conn);
    q.setSql(QStringLiteral("select xmlNfe from nf where documento = :doc and favorecido = :fav"));
    // Parameters are numbered by their first appearance in the text: 0 is :doc and 1 is :fav.
    q.param(0).setAsString(QStringLiteral("123"));
    q.param(1).setAsInteger(7);
    q.open();
    // Comparing the whole text catches a cut at the end as well as a damaged accent in the middle.
    EXPECT_EQ(q.fieldByName(QStringLiteral("xmlNfe")).asString(), xml);
    conn.run(QStringLiteral("DELETE FROM nf"));
}

TEST_F(QueryTest, WriteCutOffWhileRunningIsNotSentAgain) {
    // The insert lets go of a "started" lock from inside its own statement
    // and then waits on a lock another session holds: when the killer gets
    // "started", the server has the statement in hand, whatever the
    // machine's load, and its session is cut there. Cut off, it writes
    // nothing. Its "alive" lock goes only with the session itself; then the
    // held lock is let go, so an insert sent again on a new session would go
    // through and be counted.
    const QString base = QStringLiteral("qv_cutoff_") + TestDatabase::shared().name();
    const QString held = base + QStringLiteral("_h");
    const QString started = base + QStringLiteral("_s");
    const QString alive = base + QStringLiteral("_a");
    Connection holder;
    holder.setSettings(TestDatabase::shared().settings());
    // A timeout of 0 makes this fail at once if the name is already taken, instead of waiting.
    ASSERT_EQ(holder.scalar(QStringLiteral("SELECT GET_LOCK(?, 0)"), {held}).toInt(), 1);
    // GET_LOCK gives 1 when the lock is obtained, so a sum of 2 means that this session holds
    // both.
    ASSERT_EQ(
        conn.scalar(QStringLiteral("SELECT GET_LOCK(?, 0) + GET_LOCK(?, 0)"), {started, alive})
            .toInt(),
        2);
    // Both ids are fetched before the thread starts: conn will be blocked in its insert when the
    // killer needs them, and the thread can then work without touching either Connection.
    const QString id = conn.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
    const QString holderId = holder.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
    std::thread killer([&] {
        // The connection is created inside the thread because Qt allows a database connection to
        // be used only from the thread that created it; its own name keeps it apart from the
        // others.
        Connection other(QStringLiteral("killer-thread"));
        other.setSettings(TestDatabase::shared().settings());
        // Waits up to 60 seconds; a timeout gives 0, which counts as not taken.
        const auto take = [&](const QString& lock) {
            return other.scalar(QStringLiteral("SELECT GET_LOCK(?, 60)"), {lock}).toInt() == 1;
        };
        if (take(started))
            other.run(QStringLiteral("KILL CONNECTION ") + id);
        else
            ADD_FAILURE() << "the insert never started";
        // The session's named locks are released by the server when it ends, so obtaining this one
        // shows that the cut session is really gone.
        if (!take(alive))
            ADD_FAILURE() << "the cut session stayed on the server";
        other.run(QStringLiteral("KILL CONNECTION ") + holderId);
    });
    try {
        // The condition first releases started, which lets the killer go on, and then waits up to
        // 600 seconds for held. That wait is far longer than the killer's, so the statement is
        // still running when the kill arrives.
        conn.run(QStringLiteral("INSERT INTO clientes (tipo, nome) SELECT 'F', ? FROM DUAL "
                                "WHERE RELEASE_LOCK(?) = 1 AND GET_LOCK(?, 600) = 1"),
                 {QStringLiteral("A"), started, held});
        ADD_FAILURE() << "the cut-off insert reported success";
    } catch (const DatabaseError& e) {
        // 2013 is the client library's code for a connection lost during a query, as opposed to
        // one found already closed before sending.
        EXPECT_EQ(e.nativeCode(), QStringLiteral("2013")) << e.message().toStdString();
    }
    // Joined before counting, so that the kill and the wait for the old session are over; a
    // std::thread destroyed without being joined would also end the program.
    killer.join();
    EXPECT_EQ(count(QStringLiteral("clientes")), 0) << "the interrupted insert ran a second time";
}

TEST_F(QueryTest, WriteAfterTheServerDroppedAnIdleSessionGoesThroughOnce) {
    const QString id = conn.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toString();
    {
        Connection killer;
        killer.setSettings(TestDatabase::shared().settings());
        killer.run(QStringLiteral("KILL CONNECTION ") + id);
    }
    // Here the session was idle when it was cut, so the server never had this insert in hand and
    // it can be sent on a new session without the risk of running twice.
    conn.run(QStringLiteral("INSERT INTO clientes (tipo, nome) VALUES ('F', ?)"),
             {QStringLiteral("ANA")});
    // Exactly one row: 0 would mean the write was lost with the old session, 2 that it was
    // repeated.
    EXPECT_EQ(count(QStringLiteral("clientes")), 1);
}
