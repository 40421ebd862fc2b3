// The receivables listing window over the private server.
#include "platform/ui/MaskedDateEdit.h"
#include "receivables/TFrmReceberImp.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace qv;

namespace {

class ListingWindowTest : public test::ReceivablesFixture {
protected:
    void SetUp() override {
        ReceivablesFixture::SetUp();
        // Built after the base SetUp, so that dm, the base rows and the pinned dates are in place
        // when the window starts.
        w = std::make_unique<TFrmReceberImp>();
        ASSERT_TRUE(test::activate(*w));
    }
    void TearDown() override {
        // The window goes first, while dm still points to the test's database; the base TearDown
        // then puts the old pointer back.
        w.reset();
        ReceivablesFixture::TearDown();
    }
    test::ScriptedDialogs dialogs;
    test::RecordedReports reports;
    std::unique_ptr<TFrmReceberImp> w;
};

// The titles are inserted out of due-date order, so A before B can only come from the listing's
// sorting. C is due on 20 June, after the pinned 20 May, and must not appear.
TEST_F(ListingWindowTest, OverdueListingWithFreshChargesByDueDate) {
    title(10, QStringLiteral("B"), QStringLiteral("BL"), QDate(2024, 4, 20), 100.0);
    title(11, QStringLiteral("A"), QStringLiteral("BL"), QDate(2024, 3, 21), 200.0);
    title(10, QStringLiteral("C"), QStringLiteral("BL"), QDate(2024, 6, 20), 50.0);
    w->rb1->setChecked(true);
    w->bt1->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& page = reports.last().layout.pages().at(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Relatório Documentos à Receber - Vencidos")));
    // The detail band prints other values too; the pattern keeps just the one-letter document
    // numbers.
    const QStringList docs =
        page.texts(QStringLiteral("Detail")).filter(QRegularExpression("^[ABC]$"));
    EXPECT_EQ(docs, (QStringList{"A", "B"}));
    // 60 days late at 3 % a month and a 2 % fine on 200,00.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valoratraso FROM docreceber WHERE doc = 'A'")).toDouble(),
        200.0 + 12.0 + 4.0);
}

TEST_F(ListingWindowTest, DueTodayByTheWorkstationIsNotLateWhenTheServerIsAhead) {
    const int cod = title(10, QStringLiteral("T"), QStringLiteral("BL"), kToday, 80.0);
    // Moves the server one day ahead while Clock stays on the 20th. Counted by the server's date,
    // the title would be a day late and carry a fine of 1.60.
    db->ZConnection1.run(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-05-21 09:30:00')"));
    w->rb1->setChecked(true);
    QSqlQuery q = run(QStringLiteral("SELECT atraso, juros1, multa1, valoratraso FROM docreceber "
                                     "WHERE cod = ?"),
                      {cod});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toDouble(), 0.0);
    EXPECT_EQ(q.value(2).toDouble(), 0.0);
    EXPECT_EQ(q.value(3).toDouble(), 80.0);
    EXPECT_EQ(db->DocReceberGeral.recordCount(), 1);
}

TEST_F(ListingWindowTest, GeneralListingPrintsEachTitlesObservation) {
    const int cod = title(10, QStringLiteral("G1"), QStringLiteral("BL"), kToday, 10.0);
    run(QStringLiteral("UPDATE docreceber SET obs = 'ENTREGAR NA LOJA' WHERE cod = ?"), {cod});
    title(11, QStringLiteral("G2"), QStringLiteral("BL"), kToday, 20.0);
    // The client code limits the general listing to client 10, so client 11's G2 must not be
    // printed.
    w->edclienteI->setText(QStringLiteral("10"));
    w->bt1->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& page = reports.last().layout.pages().at(0);
    EXPECT_TRUE(page.contains(QStringLiteral("ENTREGAR NA LOJA")));
    EXPECT_FALSE(page.contains(QStringLiteral("G2")));
}

} // namespace
