// The consult against the server: totals, list and charges.
#include "receivables/ReceivablesConsult.h"
#include "receivables/ReceivablesListing.h"
#include "tests/receivables/ReceivablesFixture.h"

#include <QTimeZone>

using namespace qv;

namespace {

// Runs the consult and the listing on a real database and checks what each run leaves in three
// places: the totals it returns by label name, the list left open in db->DocReceberGeral, and the
// late charges written into docreceber. The list and the charges outlive the call, so several
// tests look at what the next consult clears or keeps. Titles are stored with title(), the filters
// start from filters(), and listedDocs() reads the open list back.
class ReceivablesConsultTest : public test::ReceivablesFixture {
protected:
    ConsultFilters filters(ConsultMode mode) {
        ConsultFilters f;
        f.mode = mode;
        f.base = QStringLiteral("20/05/2024");
        return f;
    }
    QStringList listedDocs() {
        QStringList out;
        Query& q = db->DocReceberGeral;
        // A list that was never opened reads as empty, the same as one opened without rows.
        if (!q.isActive())
            return out;
        // Starts from the first row, because the cursor may stand anywhere after the code under
        // test has used the list.
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("doc")).asString();
        return out;
    }
};

// At 22:30 in São Paulo a database server kept on UTC is already in the
// next day; its sessions work on the shop's day all the same. The listing's
// "Vencidas" holds yesterday's title, charged for its one day, and not the
// title due the shop's today, which is among those to fall due, uncharged.
TEST_F(ReceivablesConsultTest, TheShopsEveningIsStillTheShopsDayOnTheServer) {
    // Three hours behind UTC, so 22:30 on the 20th is already 01:30 on the 21st for a server on
    // UTC.
    const QDateTime evening(kToday, QTime(22, 30), QTimeZone(-3 * 3600));
    UseShopClock(QStringLiteral("SP")); // as the program does once it has started
    Clock::setFixed(evening);
    // Fixes NOW() in this server session to the same instant as the program's clock. The two then
    // agree on the moment, and only the time zone can make them disagree about the day.
    run(QStringLiteral("SET timestamp = ?"), {evening.toSecsSinceEpoch()});
    const int due = title(10, QStringLiteral("T1"), QStringLiteral("DP"), kToday, 1000);
    const int late = title(10, QStringLiteral("T2"), QStringLiteral("DP"), kToday.addDays(-1), 500);
    // Reads the days late, the fine and the amount with charges as one text; charges that are NULL
    // count as 0, so an uncharged title reads "0|0|" and its plain value.
    const auto charges = [&](int cod) {
        return test::rowTexts(run(QStringLiteral("SELECT IFNULL(atraso, 0), IFNULL(multa1, 0), "
                                                 "valoratraso FROM docreceber WHERE cod = ?"),
                                  {cod}));
    };
    ReceivablesListing listing(*db);
    // Loading the option also writes the charges into the titles, which is why they can be read
    // from the table afterwards.
    listing.loadOption(ReceivablesListing::Option::Vencidas, Clock::today());
    EXPECT_EQ(listedDocs(), QStringList{QStringLiteral("T2")});
    EXPECT_EQ(charges(due), QStringList{QStringLiteral("0|0|1000")});
    // One day late on 500: a fine of 2% is 10 and one day's interest of 0.1% is 0.50, giving
    // 510.5.
    EXPECT_EQ(charges(late), QStringList{QStringLiteral("1|10|510.5")});
    listing.loadOption(ReceivablesListing::Option::AVencer, Clock::today());
    EXPECT_EQ(listedDocs(), QStringList{QStringLiteral("T1")});
}

TEST_F(ReceivablesConsultTest, OverdueTitlesWithTheirCharges) {
    const int late = title(10, QStringLiteral("A"), QStringLiteral("DP"), kToday.addDays(-10), 100);
    // Due on the base date itself, which does not count as overdue: it is missing from this list
    // and is the 40,00 of the titles to fall due below.
    title(10, QStringLiteral("B"), QStringLiteral("DP"), kToday, 40);
    const auto r = ReceivablesConsult(*db).run(filters(ConsultMode::Overdue));
    EXPECT_EQ(r.refusal, QString());
    // The total sums the plain 100,00, without the 3,00 of charges.
    EXPECT_EQ(r.totals.value(QStringLiteral("lbvencidos")), QStringLiteral("100,00"));
    EXPECT_EQ(r.totals.value(QStringLiteral("lbvencer")), QString());
    EXPECT_EQ(listedDocs(), QStringList{QStringLiteral("A")});
    QSqlQuery q = run(QStringLiteral("SELECT juros1, multa1, atraso, valoratraso FROM docreceber "
                                     "WHERE cod = ?"),
                      {late});
    ASSERT_TRUE(q.next());
    // Ten days on 100: interest 1, fine 2, and 103 with both.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 103.0);

    // The next consult clears them again.
    ConsultFilters f = filters(ConsultMode::ToFallDue);
    EXPECT_EQ(ReceivablesConsult(*db).run(f).totals.value(QStringLiteral("lbvencer")),
              QStringLiteral("40,00"));
    // The charges are cleared even on a title that the new consult does not list.
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT juros1 FROM docreceber WHERE cod = ?"), {late}).isNull());

    // A client without overdue titles: "0.00".
    f = filters(ConsultMode::Overdue);
    f.client = QStringLiteral("11");
    EXPECT_EQ(ReceivablesConsult(*db).run(f).totals.value(QStringLiteral("lbvencidos")),
              QStringLiteral("0.00"));
    // The list is opened again without rows, so the titles of the consult before it do not linger.
    EXPECT_EQ(listedDocs(), QStringList());
}

TEST_F(ReceivablesConsultTest, OpenTitlesOfAKind) {
    title(10, QStringLiteral("V1"), QStringLiteral("DP"), kToday.addDays(-3), 100);
    title(11, QStringLiteral("V2"), QStringLiteral("DP"), kToday.addDays(-1), 50);
    title(10, QStringLiteral("F1"), QStringLiteral("DP"), kToday.addDays(5), 50);
    // Another kind, with a value large enough to stand out if the filter let it into a sum.
    title(10, QStringLiteral("X"), QStringLiteral("CC"), kToday.addDays(5), 999);
    ConsultFilters f = filters(ConsultMode::Open);
    // The filter takes the text as the window shows it; the titles hold just the code DP.
    f.kind = QStringLiteral("DP - DUPLICATA");
    const auto r = ReceivablesConsult(*db).run(f);
    // 100 + 50 overdue and 50 to fall due make the 200,00 open.
    EXPECT_EQ(r.totals.value(QStringLiteral("lbvencidos")), QStringLiteral("150,00"));
    EXPECT_EQ(r.totals.value(QStringLiteral("lbvencer")), QStringLiteral("50,00"));
    EXPECT_EQ(r.totals.value(QStringLiteral("lbaberto")), QStringLiteral("200,00"));
    // In order of the due date: three days ago, yesterday, in five days.
    EXPECT_EQ(listedDocs(),
              (QStringList{QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("F1")}));

    // Only the client's own sums.
    f = filters(ConsultMode::Open);
    f.client = QStringLiteral("11");
    const auto own = ReceivablesConsult(*db).run(f);
    // Client 11 has just V2. Sums that ignored the client would add the 100,00 of client 10 here,
    // and 999,00 to the titles to fall due, since no kind is set.
    EXPECT_EQ(own.totals.value(QStringLiteral("lbvencidos")), QStringLiteral("50,00"));
    EXPECT_EQ(own.totals.value(QStringLiteral("lbvencer")), QString());
    EXPECT_EQ(own.totals.value(QStringLiteral("lbaberto")), QStringLiteral("50,00"));
    EXPECT_EQ(listedDocs(), QStringList{QStringLiteral("V2")});
}

TEST_F(ReceivablesConsultTest, HostileInputRunsNothingBroken) {
    title(10, QStringLiteral("12'A"), QStringLiteral("DP"), kToday, 10);
    title(10, QStringLiteral("120"), QStringLiteral("DP"), kToday, 20);
    title(11, QStringLiteral("999"), QStringLiteral("DP"), kToday, 30);
    ConsultFilters f = filters(ConsultMode::General);
    // The search goes by the beginning of the number: with the quote taken as plain text it finds
    // "12'A" and not "120".
    f.document = QStringLiteral("12'");
    auto r = ReceivablesConsult(*db).run(f);
    EXPECT_EQ(r.refusal, QString());
    EXPECT_EQ(listedDocs(), QStringList{QStringLiteral("12'A")});
    EXPECT_EQ(r.totals.value(QStringLiteral("lbtotal")), QStringLiteral("10,00"));

    f.document = QStringLiteral("1 or 1=1");
    r = ReceivablesConsult(*db).run(f);
    // Taken as text too: no number begins like this, so the list is empty instead of holding every
    // title.
    EXPECT_EQ(listedDocs(), QStringList());
    EXPECT_EQ(r.totals.value(QStringLiteral("lbtotal")), QString());

    f.document.clear();
    f.nossoNumero = QStringLiteral("%' or '1'='1");
    ReceivablesConsult(*db).run(f);
    EXPECT_EQ(listedDocs(), QStringList());

    // A client code that is no number: refused before anything runs.
    run(QStringLiteral("UPDATE docreceber SET juros1 = 5"));
    f = filters(ConsultMode::General);
    f.client = QStringLiteral("1 or 1=1");
    r = ReceivablesConsult(*db).run(f);
    EXPECT_EQ(r.refusal, QStringLiteral("Cliente não Localizado"));
    // All three titles keep the 5 set above. An accepted consult would have cleared it, so this
    // shows that the refusal comes before the first write.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE juros1 = 5")), 3)
        << "not even the charges were cleared";
}

TEST_F(ReceivablesConsultTest, NoRowClearsChargesAndKeepsTheList) {
    title(10, QStringLiteral("A"), QStringLiteral("DP"), kToday, 10);
    ConsultFilters f = filters(ConsultMode::General);
    f.document = QStringLiteral("A");
    ReceivablesConsult(*db).run(f);
    // The list must hold A now, or the check at the end would prove nothing.
    ASSERT_EQ(listedDocs(), QStringList{QStringLiteral("A")});
    run(QStringLiteral("UPDATE docreceber SET juros1 = 5"));
    // General mode with no filter matches no accepted combination, so there is no query to run.
    const auto r = ReceivablesConsult(*db).run(filters(ConsultMode::General));
    EXPECT_FALSE(r.listed);
    EXPECT_EQ(r.totals.value(QStringLiteral("lbtotal")), QString());
    // Left over from the first consult: the list is not closed, while the charges are cleared all
    // the same.
    EXPECT_EQ(listedDocs(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(scalar(QStringLiteral("SELECT juros1 FROM docreceber")).isNull());
}

} // namespace
