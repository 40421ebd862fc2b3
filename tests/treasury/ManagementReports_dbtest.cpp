// The billing and disbursement maps, the management summary and the yearly
// sales against the server, its date pinned.
#include "platform/locale/NumberFormat.h"
#include "tests/treasury/ManagementReportsFixture.h"
#include "treasury/BillingMap.h"
#include "treasury/DisbursementMap.h"
#include "treasury/ManagementSummary.h"
#include "treasury/YearSales.h"
#include "treasury/YearSalesChartReport.h"

#include <QTimeZone>

using namespace qv;

namespace {

// Runs the report calculations directly against a test database, with no window involved. Each
// test inserts titles, movements or sales, calls a report's static entry point on conn() and
// compares the returned structure, or text formatted from it, with figures worked out by hand. Due
// dates are counted from kToday, the day the server is pinned to, and many amounts are chosen so
// that a sum tells which rows went into it. Rows must be in place before the call, since a result
// does not follow later inserts.
class ManagementReportsTest : public test::ManagementReportsFixture {
protected:
    // The reports take their connection as an argument. The evening test depends on this being the
    // session that run() uses, because SET timestamp holds for one session only and would
    // otherwise not reach the report.
    Connection& conn() { return db->ZConnection1; }
};

// An empty field gives Incomplete, while a month outside 1 to 12 gives InvalidMonth, and neither
// returns any days. A valid month returns one entry per calendar day even with nothing booked: 29
// for 2/2024, 28 for 2/2023.
TEST_F(ManagementReportsTest, BillingMapChecksTheMonthBeforeAnyStatement) {
    struct Case {
        const char* mes;
        const char* ano;
        BillingMap::Outcome outcome;
        int days;
    };
    const Case cases[] = {{"2", "2024", BillingMap::Outcome::Ready, 29},
                          {"2", "2023", BillingMap::Outcome::Ready, 28},
                          {"03", "2024", BillingMap::Outcome::Ready, 31},
                          {"0", "2024", BillingMap::Outcome::InvalidMonth, 0},
                          {"13", "2024", BillingMap::Outcome::InvalidMonth, 0},
                          {"", "2024", BillingMap::Outcome::Incomplete, 0},
                          {"3", "", BillingMap::Outcome::Incomplete, 0}};
    for (const Case& c : cases) {
        const auto r = BillingMap::CalcularMapaFaturamento(conn(), QString::fromLatin1(c.mes),
                                                           QString::fromLatin1(c.ano));
        EXPECT_EQ(r.outcome, c.outcome) << c.mes << "/" << c.ano;
        EXPECT_EQ(int(r.days.size()), c.days) << c.mes << "/" << c.ano;
    }
    const auto march = BillingMap::CalcularMapaFaturamento(conn(), "03", "2024");
    EXPECT_EQ(march.title, QStringLiteral("Mapa de Faturamento de 3/2024"));
    EXPECT_EQ(march.days.back().data, QDate(2024, 3, 31));
    EXPECT_EQ(BillingMap::CalcularMapaFaturamento(conn(), "0", "2024").message,
              QStringLiteral("Mês Inválido"));
}

// An entry is cash when it falls due on its day of issue and term otherwise. It is booked under
// the day of issue, not the due or settlement day. acumulado runs over both kinds: 20 + 5 = 25 on
// the 2nd, then 25 + 100 + 50 = 175 on the 3rd, which stands until the 31st.
TEST_F(ManagementReportsTest, BillingMapSplitsCashAndTermAndRunsTheTotal) {
    const QDate d2(2024, 3, 2), d3(2024, 3, 3);
    receivable(d3, d3, 100);                               // cash
    receivable(d3, QDate(2024, 3, 10), 50);                // term on the day of issue
    receivable(d2, QDate(2024, 4, 2), 20, d2);             // settled: counts all the same
    receivable(d2, QDate(), 5);                            // no due date: term
    receivable(QDate(2024, 4, 1), QDate(2024, 4, 1), 999); // another month
    const auto r = BillingMap::CalcularMapaFaturamento(conn(), "3", "2024");
    ASSERT_EQ(r.outcome, BillingMap::Outcome::Ready);
    const auto day = [&](int d) {
        const auto& x = r.days.at(d - 1);
        return QStringLiteral("%1 %2/%3/%4")
            .arg(x.data.toString("dd/MM"), FormatMoney(x.avista), FormatMoney(x.aprazo),
                 FormatMoney(x.acumulado));
    };
    EXPECT_EQ(day(1), QStringLiteral("01/03 0,00/0,00/0,00"));
    EXPECT_EQ(day(2), QStringLiteral("02/03 0,00/25,00/25,00"));
    EXPECT_EQ(day(3), QStringLiteral("03/03 100,00/50,00/175,00"));
    EXPECT_EQ(day(4), QStringLiteral("04/03 0,00/0,00/175,00"));
    EXPECT_EQ(day(31), QStringLiteral("31/03 0,00/0,00/175,00"));
}

// Bands counted in whole days against the server's date (20/05/2024), not
// the workstation's (the fixture's clock says 05/03/2024).
TEST_F(ManagementReportsTest, DisbursementMapBandsOpenTitlesByTheServersDate) {
    const auto empty = DisbursementMap::run(conn());
    for (const auto& row : empty)
        EXPECT_EQ(row.VlrReceber + row.VlrPagar, 0.0) << row.tipo.toStdString();

    // The receivables are powers of two, so a total has only one possible make-up: the 3 in A1 is
    // 1 due today plus 2 due in 30 days. The days sit on the band edges: 30 still belongs to the
    // first band and 31 opens the second; on the late side -90 closes B3 and -91 opens B4.
    dueIn(0, 1);
    dueIn(30, 2);
    dueIn(31, 4);
    dueIn(61, 0, 3);
    dueIn(91, 8);
    dueIn(-1, 16);
    dueIn(-30, 0, 5);
    dueIn(-60, 128);
    dueIn(-90, 32);
    dueIn(-91, 64);
    // If settled titles were counted, the 1000 would show up in B1 and the 2000 in A1.
    receivable(kToday.addDays(-400), kToday.addDays(-5), 1000, kToday); // settled
    payable(kToday, 2000, kToday);                                      // settled
    QStringList rows;
    for (const auto& r : DisbursementMap::run(conn()))
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(r.tipo, r.TipoI, r.texto)
                    .arg(r.VlrReceber)
                    .arg(r.VlrPagar);
    EXPECT_EQ(rows, (QStringList{"A1|A|Até 30 Dias|3|0", "A2|A|de 31 à 60 Dias|4|0",
                                 "A3|A|de 61 à 90 Dias|0|3", "A4|A|Maior de 90 Dias|8|0",
                                 "B1|B|Atraso Até 30 Dias|16|5", "B2|B|de 31 à 60 Dias|128|0",
                                 "B3|B|de 61 à 90 Dias|32|0", "B4|B|Maior de 90 Dias|64|0"}));
    // Nothing is written to the shared work table.
    EXPECT_EQ(count(QStringLiteral("mapadesembolso")), 0);
}

TEST_F(ManagementReportsTest, SummaryOfOpenTitlesAndTheirTwelveBands) {
    const auto none = ManagementSummary::run(conn());
    EXPECT_EQ(none.today, kToday);
    // With nothing open the total is zero, and the share must still come back as text rather than
    // fail on the division. Zero is written with a point here, unlike the comma in 10.011,00
    // below.
    EXPECT_EQ(ManagementSummary::sumText(none.receber.vencidas), QStringLiteral("0.00"));
    EXPECT_EQ(ManagementSummary::shareText(none.receber, none.receber.vencer),
              QStringLiteral("0.00"));

    dueIn(0, 100);      // due today: "Vencendo" only
    dueIn(10, 1000, 7); // to fall due
    dueIn(-30, 1, 2);
    dueIn(-31, 10);
    // These four days fix the upper band edges: 300 days late goes to index 9, 301 and 330 share
    // index 10 (2000 + 3000 = 5000), and 331 goes to index 11.
    dueIn(-300, 1000);
    dueIn(-301, 2000);
    dueIn(-330, 3000);
    dueIn(-331, 4000, 8);
    receivable(kToday.addDays(-400), kToday.addDays(-3), 50000, kToday); // settled
    const auto r = ManagementSummary::run(conn());
    EXPECT_EQ(r.receber.vencendo, 100.0);
    EXPECT_EQ(r.receber.vencer, 1000.0);
    // Late receivables are 1 + 10 + 1000 + 2000 + 3000 + 4000 = 10011; the 100 due today and the
    // 1000 to come bring the total to 11111. The settled 50000 is in none of them.
    EXPECT_EQ(r.receber.vencidas, 10011.0);
    EXPECT_EQ(r.receber.total, 11111.0);
    EXPECT_EQ(ManagementSummary::shareText(r.receber, r.receber.vencendo),
              FormatFloat(QStringLiteral("0.00"), 100.0 / 11111.0 * 100));
    EXPECT_EQ(ManagementSummary::sumText(r.receber.vencidas), QStringLiteral("10.011,00"));
    EXPECT_EQ(r.pagar.vencidas, 10.0);
    EXPECT_EQ(r.pagar.vencer, 7.0);
    EXPECT_EQ(r.pagar.total, 17.0);
    // The last three bands each hold their own sums.
    const std::array<double, 12> receber{1, 10, 0, 0, 0, 0, 0, 0, 0, 1000, 5000, 4000};
    const std::array<double, 12> pagar{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8};
    EXPECT_EQ(r.faixasReceber, receber);
    EXPECT_EQ(r.faixasPagar, pagar);
    EXPECT_EQ(ManagementSummary::bandKey(0), QStringLiteral("30"));
    EXPECT_EQ(ManagementSummary::bandKey(9), QStringLiteral("300"));
    EXPECT_EQ(ManagementSummary::bandKey(11), QStringLiteral("331"));
    EXPECT_EQ(count(QStringLiteral("mapadesembolso")), 0);
}

// At 22:30 in São Paulo a database server kept on UTC is already in the
// next day; its sessions work on the shop's day all the same. In the
// summary today's titles are due today and tomorrow's to fall due; in the
// map today's are among the first to fall due and only yesterday's are
// late.
TEST_F(ManagementReportsTest, TheShopsEveningIsStillTheShopsDayOnTheServer) {
    // 22:30 at three hours behind UTC is 01:30 UTC on the following day, so a report working on
    // the UTC date would move today's 10 into vencidas.
    const QDateTime evening(kToday, QTime(22, 30), QTimeZone(-3 * 3600));
    UseShopClock(QStringLiteral("SP")); // as the program does once it has started
    Clock::setFixed(evening);
    // In MySQL this fixes NOW() and CURDATE() for the session, in seconds since the epoch.
    // Clock::setFixed pins only the program's side, so both are given the same instant.
    run(QStringLiteral("SET timestamp = ?"), {evening.toSecsSinceEpoch()});
    dueIn(-1, 1, 2);
    dueIn(0, 10, 20);
    dueIn(1, 100, 200);
    const auto r = ManagementSummary::run(conn());
    EXPECT_EQ(r.today, kToday);
    EXPECT_EQ(r.receber.vencidas, 1.0);
    EXPECT_EQ(r.receber.vencendo, 10.0);
    EXPECT_EQ(r.receber.vencer, 100.0);
    EXPECT_EQ(r.pagar.vencidas, 2.0);
    EXPECT_EQ(r.pagar.vencendo, 20.0);
    EXPECT_EQ(r.pagar.vencer, 200.0);
    // The map has no row of its own for today: A1 joins today's and tomorrow's titles, 10 + 100
    // and 20 + 200, while B1 keeps yesterday's 1 and 2.
    QStringList rows;
    for (const auto& m : DisbursementMap::run(conn()))
        rows << QStringLiteral("%1|%2|%3").arg(m.tipo).arg(m.VlrReceber).arg(m.VlrPagar);
    EXPECT_EQ(rows, (QStringList{"A1|110|220", "A2|0|0", "A3|0|0", "A4|0|0", "B1|1|2", "B2|0|0",
                                 "B3|0|0", "B4|0|0"}));
}

// A balance is the year's opening plus the finished months, then this month's movements up to and
// including today. For CX that is 1000 + 4 x 10 - 4 x 5 = 1020, then + 50 - 30 = 1040. CX alone
// makes up caixa; the other two accounts go to bancos, 200 - 40 = 160.
TEST_F(ManagementReportsTest, SummaryMoneyAvailableTodayPerAccount) {
    run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('CX01', 'CAIXA 1')"));
    // May opens at SaldoAnt plus January to April; May's own column is not
    // read (the month is not over).
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, cred2, "
                       "cred3, cred4, cred5, deb1, deb2, deb3, deb4, deb5) VALUES "
                       "('CX', '2024', 1000, 10, 10, 10, 10, 999, 5, 5, 5, 5, 999), "
                       "('BB1', '2023', 777, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
    // April already comes from the year row, so adding this movement as well would count the month
    // twice. The 999 marks amounts that must not reach the result.
    movement("CX", QDate(2024, 4, 30), "C", 999, {});
    movement("CX", QDate(2024, 5, 3), "C", 50, {});
    movement("CX", kToday, "D", {}, 30); // today's rows count
    movement("CX", kToday.addDays(1), "C", 999, {});
    movement("CX01", QDate(2024, 5, 2), "C", 200, {}); // a location's till is a bank
    movement("BB1", QDate(2024, 5, 10), "D", {}, 40);  // no 2024 row: from 0
    const auto r = ManagementSummary::run(conn());
    EXPECT_EQ(r.caixa, 1040.0);
    EXPECT_EQ(r.bancos, 160.0);
    EXPECT_EQ(r.disponivel(), 1200.0);
}

// Only sales with fechada 'S' count, placed by the month of data. The first and last days of 2024
// are in and the days just outside it are out; February gives 100 + 1.5 = 101.5.
TEST_F(ManagementReportsTest, YearSalesSumsClosedSalesByMonth) {
    const auto sale = [&](const char* data, const char* fechada, double total) {
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                           "VALUES ('V', 'AV', 1, ?, ?, ?)"),
            {total, QString::fromLatin1(fechada),
             QDate::fromString(QLatin1String(data), Qt::ISODate)});
    };
    sale("2024-02-29", "S", 100);
    sale("2024-02-01", "S", 1.5);
    sale("2024-01-01", "S", 20);
    sale("2024-12-31", "S", 30);
    sale("2023-12-31", "S", 5);
    sale("2025-01-01", "S", 6);
    sale("2024-03-15", "N", 7);
    sale("2024-03-16", "C", 8);
    // A blank year yields no result at all, whereas a year without sales, such as 2020 below,
    // yields a result whose chart still has twelve entries.
    EXPECT_FALSE(YearSales::run(conn(), QString()).has_value());
    EXPECT_EQ(YearSales::emptyYearMessage(), QStringLiteral("Digite o Ano Desejado!!!"));
    const auto r = YearSales::run(conn(), QStringLiteral("2024"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->title, QStringLiteral("GRÁFICO DE VENDAS DO ANO: 2024 - OCULOS ZILT"));
    const ChartData chart = YearSalesChartReport::chartData(*r);
    EXPECT_EQ(chart.kind, ChartData::Kind::Bars);
    QStringList bars;
    for (const auto& e : chart.entries)
        bars << e.label + QLatin1Char('=') + QString::number(e.value);
    EXPECT_EQ(bars, (QStringList{"01/2024=20", "02/2024=101.5", "03/2024=0", "04/2024=0",
                                 "05/2024=0", "06/2024=0", "07/2024=0", "08/2024=0", "09/2024=0",
                                 "10/2024=0", "11/2024=0", "12/2024=30"}));
    const auto empty = YearSales::run(conn(), QStringLiteral("2020"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(YearSalesChartReport::chartData(*empty).entries.front().label,
              QStringLiteral("01/2020"));
    EXPECT_EQ(YearSalesChartReport::chartData(*empty).entries.size(), 12u);
}

} // namespace
