// Spreading the discount of a month's sales (about 1,700, as the invoice
// hand-off runs it over a listed month) over their sale exits, among 60,000
// sales and 250,000 movements: the time and the statements it sends
// (status `Questions`).
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "sales/SaleDiscountSpread.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qv;

namespace {

// Measures spreading the discounts of one month's sales over their stock movements, in time and
// statements. main pins the clock and seeds sales, their movements and unrelated movements, so
// that the month is a small part of large tables. The benchmark fetches the sale numbers once,
// then hands the same list to the spread in each round and reads the statement counter around it
// with the timer paused. The last figures stay at namespace scope for main to print.
std::unique_ptr<test::TestDatabase> database;

// 55 sales a day back from 31/03/2025: March holds 1,705 of them. Each has
// three sale exits and a bonus exit; 10,000 movements of other documents.
void seed(Connection& c) {
    // The day moves back one for each 55 sales: seq 1705 gives 1704 DIV 55 = 30, so 1 March, and
    // seq 1706 gives 31, so 28 February. Amounts agree with each other: seq 100 has subtotal 80,
    // discount 2 and total 78. Multiples of 7 have no discount.
    c.run(
        QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, vendedor, itens, subtotal, desconto, "
            "total, fechada, `data`, operador, `local`) SELECT CONCAT('005-', LPAD(seq, 6, '0')), "
            "'AV', 10, 5, 3, 60 + seq % 40, seq % 7, 60 + seq % 40 - seq % 7, 'S', '2025-03-31' - "
            "INTERVAL ((seq - 1) DIV 55) DAY, 'ANA', '1' FROM seq_1_to_%1")
            .arg(bench::sized(60000, 200)));
    // The join yields four movements per sale. Quantities 1, 2 and 3 at a sixth of the subtotal
    // add up to it exactly in principle: 60 gives 10 + 20 + 30. The fourth, type SB, comes on top
    // of the subtotal.
    c.run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, tipo, qtd, "
        "VlrUnit, VlrTotal, desconto, `local`) SELECT V.vendaI, IF(k.seq = 4, 21, 10), 100 + "
        "k.seq, V.`data`, IF(k.seq = 4, 'SB', 'SV'), 'S', k.seq, (V.subtotal / 6), (V.subtotal / "
        "6) * k.seq, 0, '1' FROM venda V JOIN seq_1_to_4 k"));
    // Dated within the month but under NF numbers, so they share the dates and match no sale.
    c.run(QStringLiteral(
              "INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, tipo, qtd, "
              "VlrUnit, VlrTotal, desconto, `local`) SELECT CONCAT('NF', seq), 3, 100 + seq % 50, "
              "'2025-03-10', 'EC', 'E', 1, 5, 5, 0, '1' FROM seq_1_to_%1")
              .arg(bench::sized(10000, 100)));
    c.run(QStringLiteral("ANALYZE TABLE venda, movestoque"));
}

QStringList monthSales(Connection& c) {
    QStringList out;
    // BETWEEN includes both end dates, so the sales of 1 and 31 March are in.
    QSqlQuery q = c.run(QStringLiteral("SELECT vendaI FROM venda WHERE `data` BETWEEN ? AND ? AND "
                                       "fechada = 'S' ORDER BY `data`, vendaI"),
                        {QDate(2025, 3, 1), QDate(2025, 3, 31)});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

long long questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    q.next();
    return q.value(1).toLongLong();
}

long long lastStatements = 0;
qsizetype lastSales = 0;

void BM_SpreadMonth(benchmark::State& state) {
    Tdm dm(database->settings());
    // Fetched before the loop, so this query is neither timed nor counted.
    const QStringList sales = monthSales(dm.ZConnection1);
    lastSales = sales.size();
    for (auto _ : state) {
        state.PauseTiming();
        // The timer is paused around both counter readings, which leaves the spread alone in the
        // measured time.
        const long long before = questions(dm.ZConnection1);
        state.ResumeTiming();
        SaleDiscountSpread(dm).spread(sales);
        state.PauseTiming();
        // The counter query itself is one question.
        lastStatements = questions(dm.ZConnection1) - before - 1;
        state.ResumeTiming();
    }
    state.counters["sales"] = static_cast<double>(lastSales);
    state.counters["statements"] = static_cast<double>(lastStatements);
}
// Rounds repeat until the minimum time is reached, so their number varies between machines; the
// statement count reported is that of the last round.
BENCHMARK(BM_SpreadMonth)->Unit(benchmark::kMillisecond)->MinTime(bench::sized(2.0, 0.01));

} // namespace

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2025, 3, 31), QTime(18, 0, 0)));
    database = std::make_unique<test::TestDatabase>();
    {
        Connection c;
        c.setSettings(database->settings());
        seed(c);
    }
    const int status = qv::bench::runBenchmarks(argc, argv);
    // The cast is needed because qsizetype is not long long on every platform, and %lld expects
    // exactly that.
    std::printf("discount spread over %lld sales of a month: %lld statements sent (Questions)\n",
                static_cast<long long>(lastSales), lastStatements);
    database.reset();
    return status;
}
