// A grid over a dataset: the highlighted row is the dataset's current row
// after every move, from either side.
#include "platform/db/Query.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::highlightedRow;
using qv::test::TestDatabase;

namespace {

// Each test starts from a fresh table of three rows and an open query, with the grid bound to it
// and its window active. Ordered by name, ANA is row 0, BIA row 1 and CAIO row 2. The connection
// is declared before the query that uses it, so it is destroyed after it.
class GridBinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.setSettings(TestDatabase::shared().settings());
        conn.run(QStringLiteral("DROP TABLE IF EXISTS grid_probe"));
        conn.run(QStringLiteral("CREATE TABLE grid_probe (codigo INT NOT NULL AUTO_INCREMENT "
                                "PRIMARY KEY, nome VARCHAR(20), nivel VARCHAR(1) DEFAULT '0')"));
        conn.run(QStringLiteral("INSERT INTO grid_probe (nome, nivel) VALUES ('ANA', '1'), "
                                "('BIA', '2'), ('CAIO', '3')"));
        query.setSql(QStringLiteral("select * from grid_probe order by nome"));
        query.open();
        binder = new GridBinder(&view, &query);
        // Sets the columns by position: 0 is nome and 1 is nivel. The key codigo is not shown, so
        // tests read it from the query.
        binder->model()->setColumns({QStringLiteral("nome"), QStringLiteral("nivel")});
        view.resize(300, 300);
        ASSERT_TRUE(qv::test::activate(view));
    }
    // The grid's highlight, checked against the dataset's current row.
    int highlighted() {
        const int row = highlightedRow(view);
        // recNo counts from 1 and grid rows from 0, so record 1 is row 0. A pending insert has no
        // grid row and must give -1; a closed query must give -1 too, through a recNo of 0.
        EXPECT_EQ(row, query.state() == Query::State::Insert ? -1 : query.recNo() - 1);
        return row;
    }
    QString shown(int row, int column = 0) {
        return binder->model()->index(row, column).data().toString();
    }
    void click(int row) { qv::test::clickRow(view, row); }

    // Takes the place of real message boxes, and lets a test check that none was shown.
    qv::test::ScriptedDialogs dialogs;
    Connection conn;
    Query query{conn, QStringLiteral("probe")};
    QTableView view;
    GridBinder* binder = nullptr;
};

TEST_F(GridBinderTest, ClicksMoveTheDatasetAndTheDatasetMovesTheHighlight) {
    EXPECT_EQ(highlighted(), 0);
    query.next();
    EXPECT_EQ(highlighted(), 1);
    query.last();
    EXPECT_EQ(highlighted(), 2);
    ASSERT_TRUE(query.locate(QStringLiteral("nome"), QStringLiteral("ANA")));
    EXPECT_EQ(highlighted(), 0);

    click(2);
    EXPECT_EQ(query.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("CAIO"));
    EXPECT_EQ(highlighted(), 2);
    // The key goes to the view, so it gets the focus first. From CAIO, Up leads to BIA.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(query.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("BIA"));
    EXPECT_EQ(highlighted(), 1);
}

TEST_F(GridBinderTest, InsertPostCancelDeleteAndReopenKeepTheHighlightOnTheCurrentRow) {
    // moveTo counts from 0, so this is BIA, the row the cancelled insert has to come back to.
    query.moveTo(1);
    query.insert();
    EXPECT_EQ(highlighted(), -1) << "the pending row is no grid row yet";
    query.cancel();
    EXPECT_EQ(highlighted(), 1) << "back on the row current before";

    query.insert();
    // Only the name is given. The level and the key are left to the server, so they can be right
    // below only if the posted row is read back.
    query.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("DANI"));
    query.post();
    EXPECT_EQ(highlighted(), 3);
    EXPECT_EQ(shown(3), QStringLiteral("DANI"));
    // The posted row is read back as stored: the server's default and key.
    EXPECT_EQ(shown(3, 1), QStringLiteral("0"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("nivel")).asString(), QStringLiteral("0"));
    // The three rows of SetUp took keys 1 to 3.
    EXPECT_EQ(query.fieldByName(QStringLiteral("codigo")).asInteger(), 4);

    query.moveTo(1);
    // Deleting BIA moves CAIO up into row 1, so the row number stays while the record changes.
    query.deleteRecord();
    EXPECT_EQ(query.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("CAIO"));
    EXPECT_EQ(highlighted(), 1);
    EXPECT_EQ(shown(1), QStringLiteral("CAIO"));
    query.last();
    query.deleteRecord(); // the last row: the one before becomes current
    EXPECT_EQ(highlighted(), 1);

    query.close();
    EXPECT_EQ(highlighted(), -1);
    query.open();
    EXPECT_EQ(highlighted(), 0);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(GridBinderTest, TheGridCannotLeaveARowBeingEdited) {
    query.moveTo(1);
    query.edit();
    query.fieldByName(QStringLiteral("nivel")).setAsString(QStringLiteral("5"));
    // Neither a click nor an arrow key may move the dataset while a row is being edited, for that
    // would post or lose the change unasked.
    click(2);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(query.state(), Query::State::Edit) << "nothing posted behind the window's back";
    EXPECT_EQ(highlighted(), 1);
    query.cancel();

    // The same holds for a pending insert. Cancelling it returns to row 1, where it began, not to
    // the clicked row 0.
    query.insert();
    click(0);
    EXPECT_EQ(query.state(), Query::State::Insert);
    EXPECT_EQ(highlighted(), -1);
    query.cancel();
    EXPECT_EQ(highlighted(), 1);
    // Asked of the server itself: still the three first rows, so no attempt to leave stored a new
    // one.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM grid_probe")).toInt(), 3);
}

} // namespace
