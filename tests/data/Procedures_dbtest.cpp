// The stored procedures against the private server: every call through the
// typed wrappers, with the rows it leaves.
#include "data/Procedures.h"
#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

// Runs the stored procedures against a shared test database and reads back the rows they leave.
// Every test starts from emptied tables and an open connection, calls the typed wrappers (or a
// procedure by name with its values in a list), then compares what the helpers for one row or one
// number return. Expected values are plain literals, chosen so that a value landing in the wrong
// column mostly shows. The last two tests load the procedures' file again into that same shared
// database, so tests run after them use the procedures as reloaded.
class ProceduresTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.setSettings(TestDatabase::shared().settings());
        conn.open();
        // The database outlives each test, so rows are cleared before a test, not after it:
        // whatever a failed test left cannot reach the next. Tests that read a whole table and
        // expect one row depend on this.
        for (const char* t : {"rastro", "movestoque", "produtos", "produtos_local03", "movvenda",
                              "venda", "pedidos", "movpedido", "pedidospg"})
            conn.run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    // A NULL result also reads as 0 here, so this suits COUNT(*) and not a column where NULL and
    // zero must be told apart.
    int count(const QString& sql, const QVariantList& values = {}) {
        return conn.scalar(sql, values).toInt();
    }
    // The only row a statement returns, as column -> value.
    QVariantMap row(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = conn.run(sql, values);
        QVariantMap out;
        // The failure is recorded without stopping the test, and the caller gets an empty map. Its
        // later checks then read empty texts and zeros and may fail too; the first message is the
        // one to look at.
        if (!q.next()) {
            ADD_FAILURE() << "no row for " << sql.toStdString();
            return out;
        }
        // The values are copied before the next call to next(), which moves the query off the row.
        // The keys keep the case of the column names as the server returns them, so a test must
        // ask for "TipoMov", not "tipomov".
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i), q.value(i));
        EXPECT_FALSE(q.next()) << "more than one row for " << sql.toStdString();
        return out;
    }
    int addProduct(double stock) {
        QSqlQuery q =
            conn.run(QStringLiteral(
                         "INSERT INTO produtos (nome, estoque, servico) VALUES ('LENTE', ?, 'N')"),
                     {stock});
        // The code is the one the server generated. Deleting the rows in SetUp does not start the
        // numbering again, so tests must use this value and never assume a product's code is 1.
        return q.lastInsertId().toInt();
    }
    Connection conn;
};

// Values are passed by position. Two parameters of one type in a different order would raise no
// error and would write each value to the other's column, so the names are compared in order.
TEST_F(ProceduresTest, DatabaseDeclaresTheParametersInTheCallOrder) {
    for (const QString& name : Procedures::names()) {
        QSqlQuery q =
            conn.run(QStringLiteral("SELECT PARAMETER_NAME FROM information_schema.PARAMETERS "
                                    "WHERE SPECIFIC_SCHEMA = DATABASE() AND SPECIFIC_NAME = ? "
                                    "ORDER BY ORDINAL_POSITION"),
                     {name});
        // A procedure the database lacks gives an empty list here, which differs from the names
        // expected, so this also shows that each one exists.
        QStringList declared;
        while (q.next())
            declared << q.value(0).toString();
        EXPECT_EQ(declared, Procedures::parameterNames(name)) << name.toStdString();
    }
    // Without a fixed count, a list that lost a name would still pass the loop above, which checks
    // only the names it is given. A procedure added to the list needs this number changed, and the
    // one in the reload test too.
    EXPECT_EQ(Procedures::names().size(), 11);
    EXPECT_TRUE(Procedures::parameterNames(QStringLiteral("sp_nada")).isEmpty());
    EXPECT_THROW(Procedures::call(conn, QStringLiteral("sp_nada"), {}), DatabaseError);
    // The procedure takes a product and a stock, and only one value is given.
    EXPECT_THROW(Procedures::call(conn, QStringLiteral("sp_a_produtosest"), {1}), DatabaseError)
        << "a call with a parameter missing never reaches the server";
}

TEST_F(ProceduresTest, MovementRowHoldsEveryValueAndLeavesStockAlone) {
    // The stock starts at 5 and the movement's quantity is 2, so a procedure that also took the
    // quantity off would leave 3 where the check below expects 5.
    const int product = addProduct(5);
    // The program writes movements through the stock book alone; the
    // procedure's own contract is checked here.
    Procedures::call(conn, QStringLiteral("sp_i_movestoque"),
                     {QDate(2024, 5, 17), QStringLiteral("SV"), QStringLiteral("S"), product,
                      QStringLiteral("UN"), 2, 150.5, 1.25, 299.75, QStringLiteral("007-000123"),
                      21, 7, QStringLiteral("1"), 10, 1.8, QStringLiteral("E"),
                      QStringLiteral("2")});
    const QVariantMap r = row(QStringLiteral("SELECT * FROM movestoque"));
    EXPECT_EQ(r["data"].toDate(), QDate(2024, 5, 17));
    EXPECT_EQ(r["TipoMov"].toString(), "SV");
    EXPECT_EQ(r["tipo"].toString(), "S");
    EXPECT_EQ(r["produto"].toInt(), product);
    EXPECT_EQ(r["und"].toString(), "UN");
    EXPECT_DOUBLE_EQ(r["qtd"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(r["VlrUnit"].toDouble(), 150.5);
    EXPECT_DOUBLE_EQ(r["desconto"].toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(r["VlrTotal"].toDouble(), 299.75);
    EXPECT_EQ(r["documento"].toString(), "007-000123");
    EXPECT_EQ(r["favorecido"].toInt(), 21);
    EXPECT_EQ(r["vendedor"].toInt(), 7);
    EXPECT_EQ(r["local"].toString(), "1");
    EXPECT_DOUBLE_EQ(r["baseicms"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(r["vlricms"].toDouble(), 1.8);
    EXPECT_EQ(r["nftipo"].toString(), "E");
    EXPECT_EQ(r["nfserie"].toString(), "2");
    // This column is not among the seventeen values passed, so it must stay NULL.
    EXPECT_TRUE(r["local2"].isNull());
    EXPECT_DOUBLE_EQ(
        conn.scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {product})
            .toDouble(),
        5)
        << "the movement alone does not move the stock";

    // The number is the new stock itself, not a difference: 5 becomes 3, where taking 3 off would
    // leave 2.
    Procedures::sp_a_produtosest(conn, product, 3);
    EXPECT_DOUBLE_EQ(
        conn.scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {product})
            .toDouble(),
        3);
}

TEST_F(ProceduresTest, BranchStockIsSetWhetherOrNotTheProductHasARowThere) {
    const int product = addProduct(5);
    // The branch table was emptied in SetUp, so this first call has to create the row; an update
    // alone would match nothing and raise no error.
    Procedures::sp_a_estoquefilial03(conn, product, 4);
    EXPECT_DOUBLE_EQ(
        conn.scalar(QStringLiteral("SELECT estoque FROM produtos_local03 WHERE codigo = ?"),
                    {product})
            .toDouble(),
        4)
        << "a product without a branch row must not lose the value";
    // The second call must replace the value in the same row: 1.5, not 5.5 from adding to the 4,
    // and still one row in the table.
    Procedures::sp_a_estoquefilial03(conn, product, 1.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM produtos_local03")), 1);
    EXPECT_DOUBLE_EQ(
        conn.scalar(QStringLiteral("SELECT estoque FROM produtos_local03 WHERE codigo = ?"),
                    {product})
            .toDouble(),
        1.5);
    // The branch's stock is kept apart from the product's own, which stays at the 5 it was created
    // with.
    EXPECT_DOUBLE_EQ(
        conn.scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {product})
            .toDouble(),
        5);
}

TEST_F(ProceduresTest, SaleItemsAndClosingWriteTheSaleRowOnly) {
    // Two open sales are made and only the first is closed, so that a closing which missed its
    // condition on the sale's number would show in the second.
    conn.run(
        QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, fechada, vendedor) VALUES "
                       "('007-000001', 'NI', 0, 'N', 7), ('007-000002', 'NI', 0, 'N', 7)"));
    Procedures::sp_i_movvenda(conn, 1, QStringLiteral("007-000001"), 42, 2, 10.5, 21);
    Procedures::sp_i_movvenda(conn, 2, QStringLiteral("007-000001"), 43, 1, 3, 3);
    const QVariantMap item = row(QStringLiteral("SELECT * FROM movvenda WHERE seq = 1"));
    EXPECT_EQ(item["vendaI"].toString(), "007-000001");
    EXPECT_EQ(item["produto"].toInt(), 42);
    EXPECT_DOUBLE_EQ(item["qtd"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(item["unit"].toDouble(), 10.5);
    EXPECT_DOUBLE_EQ(item["total"].toDouble(), 21);

    // The figures follow from the items: 21 and 3 make the subtotal of 24, and the discount of 4
    // leaves 20. They are passed in, and the checks below expect them stored as given.
    Procedures::sp_a_vendafec(conn, {.vendaI = QStringLiteral("007-000001"),
                                     .fechada = QStringLiteral("S"),
                                     .cliente = 15,
                                     .desconto = 4,
                                     .formapagto = QStringLiteral("AV"),
                                     .Operador = QStringLiteral("MARIA"),
                                     .itens = 2,
                                     .subtotal = 24,
                                     .total = 20,
                                     .local = QStringLiteral("1"),
                                     .tipo = QStringLiteral("B")});
    const QVariantMap sale = row(QStringLiteral("SELECT * FROM venda WHERE vendaI = '007-000001'"));
    EXPECT_EQ(sale["fechada"].toString(), "S");
    EXPECT_EQ(sale["cliente"].toInt(), 15);
    EXPECT_DOUBLE_EQ(sale["desconto"].toDouble(), 4);
    EXPECT_EQ(sale["formapagto"].toString(), "AV");
    EXPECT_EQ(sale["operador"].toString(), "MARIA");
    EXPECT_DOUBLE_EQ(sale["itens"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(sale["subtotal"].toDouble(), 24);
    EXPECT_DOUBLE_EQ(sale["total"].toDouble(), 20);
    EXPECT_EQ(sale["local"].toString(), "1");
    EXPECT_EQ(sale["tipo"].toString(), "B");
    EXPECT_EQ(sale["vendedor"].toInt(), 7) << "columns outside the call stay";

    const QVariantMap other =
        row(QStringLiteral("SELECT fechada, formapagto FROM venda WHERE vendaI = '007-000002'"));
    EXPECT_EQ(other["fechada"].toString(), "N");
    EXPECT_EQ(other["formapagto"].toString(), "NI");
}

TEST_F(ProceduresTest, OrderRunsFromCreationToPayment) {
    Procedures::sp_i_pedido(conn, 501, QDate(2024, 6, 3), QStringLiteral("09:15:00"),
                            QStringLiteral("O"), 7);
    // The map is a copy of the row at this moment, so the order is read again after each step that
    // changes it.
    QVariantMap order = row(QStringLiteral("SELECT * FROM pedidos WHERE pedido = 501"));
    EXPECT_EQ(order["data"].toDate(), QDate(2024, 6, 3));
    EXPECT_EQ(order["hora"].toString(), "09:15:00");
    EXPECT_EQ(order["tipo"].toString(), "O");
    EXPECT_EQ(order["vendedor"].toInt(), 7);
    // NULL would also read as 0 in the next check, so it is ruled out first.
    ASSERT_FALSE(order["os_i"].isNull());
    EXPECT_EQ(order["os_i"].toInt(), 0) << "a new order is being edited";

    Procedures::sp_i_movpedido(conn, 501, 42, 2, 80, 160, QStringLiteral("PR"));
    const QVariantMap item = row(QStringLiteral("SELECT * FROM movpedido"));
    EXPECT_EQ(item["venda"].toInt(), 501);
    EXPECT_EQ(item["produto"].toInt(), 42);
    EXPECT_DOUBLE_EQ(item["qtd"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(item["unit"].toDouble(), 80);
    EXPECT_DOUBLE_EQ(item["total"].toDouble(), 160);
    EXPECT_EQ(item["und"].toString(), "PR");

    // Finishing the order moves os_i from 0 to 2, and the payment step below moves it on to 3.
    Procedures::sp_a_pedido(conn, 501, QDate(2024, 6, 5), 12, QStringLiteral("16:40"), 2);
    order = row(QStringLiteral("SELECT * FROM pedidos WHERE pedido = 501"));
    EXPECT_EQ(order["liberacao"].toDate(), QDate(2024, 6, 5));
    EXPECT_EQ(order["liberado"].toInt(), 12);
    EXPECT_EQ(order["horaL"].toString(), "16:40");
    EXPECT_EQ(order["os_i"].toInt(), 2);

    // Each call adds a row of its own, so an order paid in two kinds has two; the read below names
    // one kind because the helper accepts a single row.
    Procedures::sp_i_pedidopg(conn, 501, QStringLiteral("CC"), 100, 33, 3);
    Procedures::sp_i_pedidopg(conn, 501, QStringLiteral("AV"), 50, 15, 1);
    const QVariantMap pay = row(QStringLiteral("SELECT * FROM pedidospg WHERE formapgto = 'CC'"));
    EXPECT_EQ(pay["pedido"].toInt(), 501);
    EXPECT_DOUBLE_EQ(pay["total"].toDouble(), 100);
    EXPECT_EQ(pay["cliente"].toInt(), 33);
    EXPECT_EQ(pay["parcelas"].toInt(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pedidospg WHERE pedido = 501")), 2);

    Procedures::sp_a_pedidofec(conn, 501, 10, QDate(2024, 6, 6), 3, 4);
    order = row(QStringLiteral("SELECT * FROM pedidos WHERE pedido = 501"));
    EXPECT_DOUBLE_EQ(order["desconto"].toDouble(), 10);
    EXPECT_EQ(order["datapg"].toDate(), QDate(2024, 6, 6));
    EXPECT_EQ(order["os_i"].toInt(), 3);
    EXPECT_EQ(order["opcaixa"].toInt(), 4);
    EXPECT_EQ(order["liberado"].toInt(), 12) << "payment keeps the finishing columns";
}

TEST_F(ProceduresTest, AnOrderWithoutASellerStoresNull) {
    Procedures::sp_i_pedido(conn, 502, QDate(2024, 6, 3), QStringLiteral("09:15:00"),
                            QStringLiteral("S"), std::nullopt);
    const QVariantMap order = row(QStringLiteral("SELECT vendedor, os_i FROM pedidos"));
    // Checked with isNull because toInt would give 0 for NULL and for a stored 0 alike.
    EXPECT_TRUE(order["vendedor"].isNull());
    EXPECT_EQ(order["os_i"].toInt(), 0);
}

TEST_F(ProceduresTest, RefusedCallRaisesAndEarlierRowsStay) {
    Procedures::sp_i_pedido(conn, 600, QDate(2024, 6, 3), QStringLiteral("09:15:00"),
                            QStringLiteral("S"), 7);
    Procedures::sp_i_movpedido(conn, 600, 42, 1, 5, 5, QStringLiteral("UN"));
    // The order number 600 is already taken. The second call differs in date and hour, so the
    // 09:15:00 read below shows that the first row was neither replaced nor changed.
    EXPECT_THROW(Procedures::sp_i_pedido(conn, 600, QDate(2024, 6, 4), QStringLiteral("10:00:00"),
                                         QStringLiteral("S"), 7),
                 DatabaseError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pedidos")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movpedido")), 1);
    EXPECT_EQ(row(QStringLiteral("SELECT hora FROM pedidos"))["hora"].toString(), "09:15:00");
}

TEST_F(ProceduresTest, OverlongTextIsCutWhateverTheCallersMode) {
    // The procedures keep the mode they were created with; a caller running
    // a strict session still gets the text cut, not refused.
    conn.run(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'"));
    // The type keeps one character of "OS", and the hour below keeps five of "16:40:59".
    Procedures::sp_i_pedido(conn, 700, QDate(2024, 6, 3), QStringLiteral("09:15:00"),
                            QStringLiteral("OS"), 7);
    Procedures::sp_a_pedido(conn, 700, QDate(2024, 6, 5), 12, QStringLiteral("16:40:59"), 2);
    // The operator has 25 letters and keeps 20; the two long texts have 80 and 75 characters and
    // keep 70. The last is made of Ç, which takes two bytes in UTF-8, so a cut at 70 bytes would
    // leave only 35 of them.
    Procedures::sp_i_rastro(conn, QDate(2024, 6, 5), QStringLiteral("10:00:00"),
                            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"),
                            QStringLiteral("MOV. ESTOQUE"), QStringLiteral("I"),
                            QString(80, QLatin1Char('h')), 3, 0, QString(75, QChar(0xC7)));
    const QVariantMap order = row(QStringLiteral("SELECT tipo, horaL FROM pedidos"));
    EXPECT_EQ(order["tipo"].toString(), "O");
    EXPECT_EQ(order["horaL"].toString(), "16:40");
    const QVariantMap audit = row(QStringLiteral("SELECT operador, historico, obs FROM rastro"));
    EXPECT_EQ(audit["operador"].toString(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(audit["historico"].toString(), QString(70, QLatin1Char('h')));
    EXPECT_EQ(audit["obs"].toString(), QString(70, QChar(0xC7))) << "cut by characters, not bytes";
}

TEST_F(ProceduresTest, LoadingTheFileAgainKeepsEveryProcedure) {
    TestDatabase::shared().load(QString::fromLatin1(build::kSourceDir) +
                                QStringLiteral("/data/sql/procedures.sql"));
    // This counts every procedure in the database, so one dropped by the reload and not created
    // again would show, as would one left over.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES "
                             "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'PROCEDURE'")),
        11);
    const int product = addProduct(2);
    // The connection was opened before the reload, so this also checks that a session already at
    // work can call the reloaded procedure.
    Procedures::sp_a_produtosest(conn, product, 1);
    EXPECT_DOUBLE_EQ(
        conn.scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {product})
            .toDouble(),
        1);
}

// Every start of the server's program loads the file again while the
// terminals work on: a call made meanwhile finds its procedure, the old one
// or the new one, and never fails for want of it.
TEST_F(ProceduresTest, CallsDuringReloadsFindTheirProcedure) {
    const int product = addProduct(0);
    const ConnectionSettings settings = TestDatabase::shared().settings();
    std::atomic<bool> reloaded{false};
    std::atomic<int> calls{0};
    std::atomic<bool> gaveUp{false};
    // Holds the reloads back until the other thread has made a call or given up; otherwise they
    // could all be over before the first call.
    std::promise<void> calling;
    QString failed; // read once the thread has ended
    std::thread terminal([&] {
        // Qt allows an SQL connection to be used only in the thread that created it, so the thread
        // makes its own under its own name and does not touch the fixture's.
        Connection other(QStringLiteral("procedures-during-reloads"));
        other.setSettings(settings);
        bool said = false;
        while (!reloaded) {
            try {
                // The value rises with each call (1, then 2, and so on), so every call has a
                // change to write.
                Procedures::sp_a_produtosest(other, product, calls + 1);
            } catch (const DatabaseError& e) {
                // An exception leaving the thread's function would end the whole test program, so
                // the message is kept and checked after the join.
                failed = e.message();
                gaveUp = true;
                break;
            }
            ++calls;
            // A promise can be fulfilled only once; a second set_value would throw.
            if (!said) {
                calling.set_value();
                said = true;
            }
        }
        // When the very first call fails the loop ends before the signal is given, and without
        // this the wait below would never return.
        if (!said)
            calling.set_value();
    });
    // The reloads start once the calls have.
    calling.get_future().wait();
    // A failed call ends the reloads early, since the thread has stopped calling by then.
    for (int i = 0; i < 5 && !gaveUp; ++i)
        TestDatabase::shared().load(QString::fromLatin1(build::kSourceDir) +
                                    QStringLiteral("/data/sql/procedures.sql"));
    // Must come before the join: the thread leaves its loop only on this flag or on a failed call.
    reloaded = true;
    terminal.join();
    EXPECT_EQ(failed, QString());
    // Without at least one completed call, an empty message would prove nothing.
    EXPECT_GT(calls, 0);
}
