// The shop's settings row: read whole, by trade name when there are two,
// with the logo from the data folder; its counters drawn one by one.
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "platform/files/DataFolder.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Each test starts from one settings row in the shared test database and a data folder of its own.
// The tests write through the program's connection and read back through ShopParameters or
// column(), so what they expect rests on the values SetUp inserts.
class ShopParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // The database is shared, so rows left by an earlier test or by the seed go first;
        // otherwise "the first row" and the counters would not be the ones inserted below.
        run(QStringLiteral("DELETE FROM parametros"));
        // Two columns are NULL on purpose: ie, to show that a null is read as null, and pedido, to
        // show a counter that starts from nothing.
        run(QStringLiteral("INSERT INTO parametros (razaosocial, fantasia, endereco, cnpj, ie, "
                           "contabanco, DescMax, juros1, multa1, recibo, pedido, ultnfce) VALUES "
                           "('OTICA A LTDA', 'OTICA A', 'RUA A, 1', '11222333000181', NULL, "
                           "'BB01', 4, 3, 2, 41, NULL, 7)"));
        ASSERT_TRUE(folder.isValid());
        SetDataFolder(folder.path());
    }
    // The folder setting outlives the fixture while the temporary folder is deleted with it, so
    // the setting is emptied here.
    void TearDown() override { SetDataFolder(QString()); }
    void run(const QString& sql) { db->ZConnection1.run(sql); }
    // Fits a table of one row, since the SELECT has no WHERE. A NULL comes back as 0, so pedido
    // reads 0 until its first draw. The name is put into the SQL text because a column cannot be a
    // bound parameter.
    int column(const char* name) {
        return db->ZConnection1
            .scalar(QStringLiteral("SELECT %1 FROM parametros").arg(QLatin1String(name)))
            .toInt();
    }

    std::unique_ptr<Tdm> db;
    QTemporaryDir folder;
};

TEST_F(ShopParametersTest, ReadsTheRowAndTheTradeNamesRowFirst) {
    run(QStringLiteral("INSERT INTO parametros (razaosocial, fantasia, endereco, contabanco) "
                       "VALUES ('OTICA B LTDA', 'OTICA B', 'RUA B, 2', 'BB02')"));
    const ShopSettings first = ShopParameters::read(db->ZConnection1);
    EXPECT_EQ(first.heading.razaosocial, QStringLiteral("OTICA A LTDA"));
    EXPECT_EQ(first.heading.endereco, QStringLiteral("RUA A, 1"));
    EXPECT_EQ(first.heading.cnpj, QStringLiteral("11222333000181"));
    EXPECT_TRUE(first.heading.ie.isNull()) << "a null column stays null";
    EXPECT_EQ(first.contabanco, QStringLiteral("BB01"));
    EXPECT_DOUBLE_EQ(first.DescMax, 4);
    EXPECT_DOUBLE_EQ(first.juros1, 3);
    EXPECT_DOUBLE_EQ(first.multa1, 2);

    const ShopSettings second = ShopParameters::read(db->ZConnection1, QStringLiteral("OTICA B"));
    EXPECT_EQ(second.heading.fantasia, QStringLiteral("OTICA B"));
    EXPECT_EQ(second.contabanco, QStringLiteral("BB02"));
    EXPECT_EQ(ShopParameters::read(db->ZConnection1, QStringLiteral("OTICA Z")).heading.fantasia,
              QStringLiteral("OTICA A"))
        << "an unknown trade name gets the first row";

    // With no row at all the read still returns, with empty texts and zeros, and does not throw.
    run(QStringLiteral("DELETE FROM parametros"));
    const ShopSettings none = ShopParameters::read(db->ZConnection1);
    EXPECT_TRUE(none.heading.fantasia.isEmpty());
    EXPECT_DOUBLE_EQ(none.DescMax, 0);
}

TEST_F(ShopParametersTest, TheLogoIsThePictureInTheDataFolder) {
    EXPECT_TRUE(ShopParameters::heading(db->ZConnection1).logo.isEmpty());
    QFile logo(folder.filePath(CompanyHeading::logoFileName()));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("png");
    // Closing writes the buffered bytes out before the heading is read again; the logo is compared
    // as a path, not as a picture.
    logo.close();
    EXPECT_EQ(ShopParameters::heading(db->ZConnection1).logo, logo.fileName());
}

TEST_F(ShopParametersTest, EachCounterAdvancesByOneAndAloneFromWhatItHolds) {
    const struct {
        ShopCounter counter;
        const char* column;
        int first; // recibo holds 41, pedido nothing, ultnfce 7
    } cases[] = {{ShopCounter::Recibo, "recibo", 42},
                 {ShopCounter::Pedido, "pedido", 1},
                 {ShopCounter::UltNfce, "ultnfce", 8}};
    const char* const columns[] = {"recibo", "pedido", "ultnfce"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Taken anew for each case, because the draws of the cases before stay in the row: when
        // ultnfce is drawn, recibo already holds 43 and pedido 2.
        std::map<std::string, int> before;
        for (const char* name : columns)
            before[name] = column(name);
        EXPECT_EQ(ShopParameters::draw(db->ZConnection1, c.counter), c.first);
        EXPECT_EQ(ShopParameters::draw(db->ZConnection1, c.counter), c.first + 1);
        for (const char* name : columns)
            EXPECT_EQ(column(name), name == std::string(c.column) ? c.first + 1 : before[name])
                << name;
    }
}

TEST_F(ShopParametersTest, ADrawGoesBackWithTheCallersTransaction) {
    {
        // The guard leaves its block without a commit, which undoes the draw: 42 was handed out,
        // yet the column is back at 41.
        TransactionGuard transaction(db->ZConnection1);
        EXPECT_EQ(ShopParameters::draw(db->ZConnection1, ShopCounter::Recibo), 42);
    }
    EXPECT_EQ(column("recibo"), 41);
}

TEST_F(ShopParametersTest, WithoutARowTheDrawIsOneWhateverTheSessionInsertedBefore) {
    run(QStringLiteral("DELETE FROM parametros"));
    run(QStringLiteral("INSERT INTO financeiro (conta, data, tipo) VALUES ('CX', '2025-01-02', "
                       "'C')"));
    EXPECT_EQ(ShopParameters::draw(db->ZConnection1, ShopCounter::Pedido), 1);
    // SetUp clears only parametros, so this row would otherwise stay for later tests.
    run(QStringLiteral("DELETE FROM financeiro"));
}

// A terminal's draw holds the row until its transaction ends; two more
// drawing meanwhile wait for it and then each get a number of their own.
TEST_F(ShopParametersTest, TerminalsDrawingAtOnceGetOneNumberEach) {
    Connection holder;
    holder.setSettings(TestDatabase::shared().settings());
    // Declared after its connection, so that it is destroyed first, while the connection still
    // exists.
    TransactionGuard held(holder);
    const int first = ShopParameters::draw(holder, ShopCounter::Recibo);
    int drawn[2] = {0, 0};
    EXPECT_TRUE(qv::test::runTwoWaiting(
        db->ZConnection1, qv::test::WaitOn::RowLock,
        [&](int i, std::atomic<qlonglong>& id) {
            // Each worker needs a session of its own: a row lock holds back other sessions, not
            // the one that owns it.
            Connection c;
            c.setSettings(TestDatabase::shared().settings());
            // Stored before the draw, since the draw blocks until the holder commits and the id
            // could not be given out during the wait.
            id = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            drawn[i] = ShopParameters::draw(c, ShopCounter::Recibo);
        },
        [&] { held.commit(); }))
        << "both wait for the first draw";
    EXPECT_EQ(first, 42);
    // Which waiter goes first is not fixed, so the numbers are compared as a set; a number drawn
    // twice would leave fewer than three members and fail.
    EXPECT_EQ(std::set<int>({first, drawn[0], drawn[1]}), std::set<int>({42, 43, 44}));
    EXPECT_EQ(column("recibo"), 44);
}

} // namespace
