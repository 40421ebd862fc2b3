// The consult against stored titles: charges, totals and the listed rows.
#include "data/Tdm.h"
#include "payables/PayableCharges.h"
#include "payables/PayablesConsult.h"
#include "tests/payables/PayablesFixture.h"

#include <QTimeZone>

using namespace qv;

namespace {

// Checks the payables consult from end to end: titles are stored with due dates set around the
// fixture's day, filters choose a mode, and run() brings the late charges up to date, fills the
// list and returns the totals. The totals come back as formatted text under label names, the rows
// stay in the DocPagarGeral query, and the charges are written to docpagar, so a test looks in all
// three places. The list belongs to the shared query, so it shows the last consult that ran.
class PayablesConsultTest : public test::PayablesFixture {
protected:
    // Reads one column of the list the last consult left. It goes back to the first row, so it can
    // be called again, and keeps the row order, so comparisons also check the sorting.
    QStringList listed(const char* column) {
        QStringList out;
        Query& q = db->DocPagarGeral;
        q.first();
        while (!q.eof()) {
            out << q.fieldByName(QLatin1String(column)).asString();
            q.next();
        }
        return out;
    }
};

TEST_F(PayablesConsultTest, OverdueChargesFromEachTitlesRates) {
    const int late = title(20, QStringLiteral("A1"), kToday.addDays(-1), 300);
    // Interest is a monthly rate and the fine a flat one. One day late on 300: 300 x 3% / 30 =
    // 0.30 of interest and 300 x 2% = 6.00 of fine, together 306.30.
    run(QStringLiteral("UPDATE docpagar SET percjuros = 3, multa = 2 WHERE cod = ?"), {late});
    // Ten days late but with no rates of its own: it is listed as overdue and still owes just its
    // 50.
    const int plain = title(20, QStringLiteral("A2"), kToday.addDays(-10), 50);
    const int due = title(20, QStringLiteral("A3"), kToday, 70);
    // Due five days ago but paid, so it must appear neither in the list nor in the totals.
    title(20, QStringLiteral("A4"), kToday.addDays(-5), 80, kToday, 80);

    PayablesFilters f;
    f.mode = PayablesMode::Overdue;
    const auto r = PayablesConsult(*db).run(f);
    ASSERT_TRUE(r.ran);
    EXPECT_TRUE(r.clearFields);
    QSqlQuery q = run(QStringLiteral("SELECT atraso, juros1, multa1, valoratraso FROM docpagar "
                                     "WHERE cod = ?"),
                      {late});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 1);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 6);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 306.3);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valoratraso FROM docpagar WHERE cod = ?"), {plain})
            .toDouble(),
        50);
    // 306.30 and 50.00, charges included. In this mode both labels carry the same sum.
    EXPECT_EQ(r.totals[QStringLiteral("lbvencidos")], QStringLiteral("356,30"));
    EXPECT_EQ(r.totals[QStringLiteral("lbaberto")], QStringLiteral("356,30"));
    // A2 fell due nine days before A1, so the oldest debt comes first although it was stored
    // later.
    EXPECT_EQ(listed("doc"), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")}));

    // "Em Aberto": face values, both parts; the title due today gets zero charges.
    f.mode = PayablesMode::Open;
    const auto open = PayablesConsult(*db).run(f);
    // 300 + 50 without the charges, unlike the 356,30 of the overdue mode. With the 70 due today
    // that makes 420.
    EXPECT_EQ(open.totals[QStringLiteral("lbvencidos")], QStringLiteral("350,00"));
    EXPECT_EQ(open.totals[QStringLiteral("lbvencer")], QStringLiteral("70,00"));
    EXPECT_EQ(open.totals[QStringLiteral("lbaberto")], QStringLiteral("420,00"));
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valoratraso FROM docpagar WHERE cod = ?"), {due}).toDouble(),
        70);
    EXPECT_EQ(listed("doc").size(), 3);
}

// At 22:30 in São Paulo a database server kept on UTC is already in the
// next day; its sessions work on the shop's day all the same. A title due
// the shop's today is neither listed overdue nor charged, yesterday's is,
// one day late; the title due today is among those to fall due.
TEST_F(PayablesConsultTest, TheShopsEveningIsStillTheShopsDayOnTheServer) {
    // The same instant is 01:30 of the next day in UTC, so a date taken in the wrong zone would be
    // one day ahead.
    const QDateTime evening(kToday, QTime(22, 30), QTimeZone(-3 * 3600));
    UseShopClock(QStringLiteral("SP")); // as the program does once it has started
    Clock::setFixed(evening);
    // Fixes the session's time at the same instant as the program's clock. The two then differ
    // only if they read that instant in different zones, which is what the test is after.
    run(QStringLiteral("SET timestamp = ?"), {evening.toSecsSinceEpoch()});
    const int due = title(20, QStringLiteral("T1"), kToday, 1000);
    const int late = title(20, QStringLiteral("T2"), kToday.addDays(-1), 500);
    run(QStringLiteral("UPDATE docpagar SET percjuros = 3, multa = 2"));
    // Unset charges are shown as zero and an unset total as the title's value, so a title that was
    // never charged reads "0|0|1000", the same as one charged nothing.
    const auto charges = [&](int cod) {
        return test::rowTexts(run(QStringLiteral("SELECT IFNULL(atraso, 0), IFNULL(multa1, 0), "
                                                 "IFNULL(valoratraso, valor) FROM docpagar "
                                                 "WHERE cod = ?"),
                                  {cod}));
    };

    PayablesFilters f;
    f.mode = PayablesMode::Overdue;
    const auto overdue = PayablesConsult(*db).run(f);
    EXPECT_EQ(listed("doc"), QStringList{QStringLiteral("T2")});
    // One day on 500: 0.50 of interest plus 10.00 of fine. Had the title due today slipped in, the
    // sum would pass 1.500.
    EXPECT_EQ(overdue.totals[QStringLiteral("lbvencidos")], QStringLiteral("510,50"));
    EXPECT_EQ(charges(due), QStringList{QStringLiteral("0|0|1000")});
    EXPECT_EQ(charges(late), QStringList{QStringLiteral("1|10|510.5")});

    f.mode = PayablesMode::ToFallDue;
    const auto toFallDue = PayablesConsult(*db).run(f);
    EXPECT_EQ(listed("doc"), QStringList{QStringLiteral("T1")});
    EXPECT_EQ(toFallDue.totals[QStringLiteral("lbvencer")], QStringLiteral("1.000,00"));
}

// The session's day may already be the next while the program's is not
// (midnight between the two readings): a title not yet a day late by the
// program's day is charged no fine and no interest.
TEST_F(PayablesConsultTest, NoChargeBeforeADayLate) {
    // Sets the session's clock just past midnight, while the program's day is still the one handed
    // to updateOverdue() below.
    run(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-05-21 00:00:05')"));
    const int due = title(20, QStringLiteral("C1"), kToday, 1000);
    // The row starts with charges already on it, 1000 + 7 + 20 = 1027. A title that was merely
    // skipped would keep them, so the zeros expected below prove that they were written back.
    run(QStringLiteral("UPDATE docpagar SET percjuros = 3, multa = 2, juros1 = 7, multa1 = 20, "
                       "atraso = 1, valoratraso = 1027"));
    PayableCharges(*db).updateOverdue(kToday);
    EXPECT_EQ(test::rowTexts(run(QStringLiteral("SELECT atraso, juros1, multa1, valoratraso "
                                                "FROM docpagar WHERE cod = ?"),
                                 {due})),
              QStringList{QStringLiteral("0|0|0|1000")});
}

TEST_F(PayablesConsultTest, NothingOverdue) {
    title(20, QStringLiteral("B1"), kToday.addDays(3), 40);
    PayablesFilters f;
    f.mode = PayablesMode::Overdue;
    auto r = PayablesConsult(*db).run(f);
    // With nothing late the modes answer differently: this one gives "0.00" and no text for the
    // open sum, while the open mode below gives "0,00" and still adds up the 40 to come.
    EXPECT_EQ(r.totals[QStringLiteral("lbvencidos")], QStringLiteral("0.00"));
    EXPECT_EQ(r.totals[QStringLiteral("lbaberto")], QString());
    f.mode = PayablesMode::Open;
    r = PayablesConsult(*db).run(f);
    EXPECT_EQ(r.totals[QStringLiteral("lbvencidos")], QStringLiteral("0,00"));
    EXPECT_EQ(r.totals[QStringLiteral("lbaberto")], QStringLiteral("40,00"));
}

TEST_F(PayablesConsultTest, GeneralPaidPeriodByManagementAccount) {
    // Paid 90 on a value of 100, so the total shows which of the two amounts is summed.
    const int a = title(20, QStringLiteral("P1"), QDate(2024, 3, 1), 100, QDate(2024, 3, 20), 90);
    const int b = title(21, QStringLiteral("P2"), QDate(2024, 3, 1), 50, QDate(2024, 3, 5), 50);
    const int c = title(20, QStringLiteral("P3"), QDate(2024, 3, 1), 10, QDate(2024, 3, 6), 10);
    // Paid one day after the period ends, so it must be left out.
    title(20, QStringLiteral("P4"), QDate(2024, 3, 1), 99, QDate(2024, 4, 1), 99);
    run(QStringLiteral("UPDATE docpagar SET plconta = '32101001' WHERE cod IN (?, ?)"), {a, b});
    run(QStringLiteral("UPDATE docpagar SET plconta = '41101001' WHERE cod = ?"), {c});
    PayablesFilters f;
    f.payStart = QStringLiteral("01/03/2024");
    f.payEnd = QStringLiteral("31/03/2024");
    // The start of a plan account number is enough: "3" takes in 32101001 and leaves out 41101001,
    // although P3 was paid within the period.
    f.plan = QStringLiteral("3");
    const auto r = PayablesConsult(*db).run(f);
    EXPECT_EQ(PayablesConsult::plan(f).row, QStringLiteral("geral 2"));
    // 90 + 50, the amounts paid; the face values would give 150.
    EXPECT_EQ(r.totals[QStringLiteral("lbliquidados")], QStringLiteral("140,00"));
    EXPECT_EQ(r.totals[QStringLiteral("lbtotal")], QString());
    // P2 was paid on the 5th and P1 on the 20th, and the list follows that order and not the order
    // of storing.
    EXPECT_EQ(listed("doc"), (QStringList{QStringLiteral("P2"), QStringLiteral("P1")}));

    // A value typed with a thousands point.
    run(QStringLiteral("UPDATE docpagar SET valor = 1234.5 WHERE cod = ?"), {c});
    PayablesFilters v;
    v.value = QStringLiteral("1.234,50");
    const auto byValue = PayablesConsult(*db).run(v);
    // The sum here is the title's value, although only 10 was paid on it.
    EXPECT_EQ(byValue.totals[QStringLiteral("lbtotal")], QStringLiteral("1.234,50"));
    EXPECT_EQ(listed("doc"), QStringList{QStringLiteral("P3")});

    // A combination without a row leaves the list as it was.
    PayablesFilters none;
    // Has to follow a consult that listed something: the P3 found by value must still be in the
    // list after this one did not run.
    const auto nothing = PayablesConsult(*db).run(none);
    EXPECT_FALSE(nothing.ran);
    EXPECT_EQ(listed("doc"), QStringList{QStringLiteral("P3")});
}

TEST_F(PayablesConsultTest, OpenPartsBySupplierAndFiveSums) {
    // One late title of supplier 20, one of another supplier, and one of supplier 20 that is past
    // due but paid. Only the first is open for the supplier asked for.
    title(20, QStringLiteral("C1"), kToday.addDays(-3), 150);
    title(21, QStringLiteral("C2"), kToday.addDays(3), 50);
    title(20, QStringLiteral("C3"), kToday.addDays(-3), 30, kToday, 30);
    PayablesFilters f;
    f.mode = PayablesMode::Open;
    f.supplier = QStringLiteral("20");
    auto r = PayablesConsult(*db).run(f);
    EXPECT_EQ(r.totals[QStringLiteral("lbvencidos")], QStringLiteral("150,00"));
    EXPECT_EQ(r.totals[QStringLiteral("lbaberto")], QStringLiteral("150,00"));
    // The supplier has nothing left to fall due, so the label stays without text. A value of 50,00
    // here would mean that the other supplier's title was counted.
    EXPECT_EQ(r.totals[QStringLiteral("lbvencer")], QString());

    // The same filters are used again, so the supplier still applies and only the mode changes.
    f.mode = PayablesMode::General;
    r = PayablesConsult(*db).run(f);
    EXPECT_EQ(r.totals[QStringLiteral("lbvencidos")], QStringLiteral("150,00"));
    EXPECT_EQ(r.totals[QStringLiteral("lbvencer")], QString());
    EXPECT_EQ(r.totals[QStringLiteral("lbaberto")], QStringLiteral("150,00"));
    EXPECT_EQ(r.totals[QStringLiteral("lbliquidados")], QStringLiteral("30,00"));
    // 150 open plus 30 paid. The paid title counts as settled only, not as overdue too.
    EXPECT_EQ(r.totals[QStringLiteral("lbtotal")], QStringLiteral("180,00"));
}

} // namespace
