// The sales browser over 60,000 closed sales and 250,000 stock movements on
// the private server: a month's list (about 1,700 sales, every row read, as
// the grid does when scrolled to the end) with the movements of its current
// sale, and the movements of one sale alone.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "sales/SalesBrowserQuery.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qv;

namespace {

const int kSales = bench::sized(60000, 1000);
// The movements go round the sales in turn, so 250,000 over 60,000 give the first 10,000 sales
// five rows each and the rest four.
const int kMovements = bench::sized(250000, 4000);
// Sales spread one day after another, 57 a day: about 1,700 in a month
// (one a day at the tiny size, which still reaches the month listed).
const int kSalesPerDay = bench::sized(57, 1);

// Made and reset by main; the benchmarks only take its settings to open connections of their own,
// so it must exist before they run.
std::unique_ptr<test::TestDatabase> database;

void seed(Connection& c) {
    TransactionGuard guard(c);
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) SELECT seq, 'F', "
                         "CONCAT('CLIENTE ', seq) FROM seq_1_to_500"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ncm, undint) SELECT seq, "
                         "CONCAT('PRODUTO ', seq), '90031100', 'UN' FROM seq_1_to_2000"));
    // The count goes in through arg because a table name cannot be a bound value. The space after
    // each modulo sign matters, since arg takes a percent sign followed by a digit as a place
    // marker. Sale 30003 becomes 004-030003 (30003 % 20 + 1 = 4), dated 526 days after 2022-06-01
    // (30003 DIV 57).
    c.run(QStringLiteral(
              "INSERT INTO venda (vendaI, formapagto, cliente, vendedor, itens, subtotal, "
              "desconto, total, fechada, `data`, operador, `local`) "
              "SELECT CONCAT(LPAD(seq % 20 + 1, 3, '0'), '-', LPAD(seq, 6, '0')), "
              "ELT(seq % 4 + 1, 'AV', 'CC', 'CD', 'FD'), seq % 500 + 1, seq % 20 + 1, 4, 100, 0, "
              "100, IF(seq % 50 = 0, 'C', 'S'), DATE_ADD('2022-06-01', INTERVAL (seq DIV ?) DAY), "
              "'ANA', '1' FROM seq_1_to_%1")
              .arg(kSales),
          {kSalesPerDay});
    // The number, client and date must be worked out from s just as the sale's were from seq, or
    // the rows would match no sale. Movement 90003 has s = 90002 % 60000 + 1 = 30003. The bound
    // values follow the question marks: sales per day, then sales.
    c.run(QStringLiteral(
              "INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, qtd, "
              "VlrUnit, VlrTotal, `local`) "
              "SELECT CONCAT(LPAD(s % 20 + 1, 3, '0'), '-', LPAD(s, 6, '0')), s % 500 + 1, "
              "seq % 2000 + 1, DATE_ADD('2022-06-01', INTERVAL (s DIV ?) DAY), 'SV', 1, 25, 25, "
              "'1' FROM (SELECT seq, (seq - 1) % ? + 1 AS s FROM seq_1_to_%1) m")
              .arg(kMovements),
          {kSalesPerDay, kSales});
    // Refreshes the optimizer's statistics after the bulk inserts, so that the plans timed suit
    // the seeded sizes.
    c.run(QStringLiteral("ANALYZE TABLE venda, movestoque, clientes, produtos"));
    guard.commit();
}

// Left by the list benchmark for main to print; it stays 0 when a filter leaves that benchmark
// out.
int listedSales = 0;

void BM_MonthListWithMovements(benchmark::State& state) {
    Connection c;
    c.setSettings(database->settings());
    Query list(c);
    Query movements(c);
    SalesBrowserQuery::Filter month;
    // March 2024 starts 639 days after 2022-06-01, so it covers sales 36423 to 38189 at full size
    // and 639 to 669 at the tiny one.
    month.start = QDate(2024, 3, 1);
    month.end = QDate(2024, 3, 31);
    for (auto _ : state) {
        SalesBrowserQuery::openList(list, month);
        listedSales = list.recordCount();
        // Takes the sale from the list's current row, so the list must be opened first.
        benchmark::DoNotOptimize(SalesBrowserQuery::openMovements(
            movements, list.fieldByName(QStringLiteral("vendaI")).asString()));
    }
    state.counters["sales"] = listedSales;
}
BENCHMARK(BM_MonthListWithMovements)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::sized(2.0, 0.01));

void BM_MovementsOfOneSale(benchmark::State& state) {
    Connection c;
    c.setSettings(database->settings());
    Query movements(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SalesBrowserQuery::openMovements(movements, QStringLiteral("004-030003")));
}
BENCHMARK(BM_MovementsOfOneSale)->Unit(benchmark::kMillisecond)->MinTime(bench::sized(1.0, 0.01));

} // namespace

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    {
        Connection c;
        c.setSettings(database->settings());
        seed(c);
        std::printf("seeded %lld sales and %lld stock movements\n",
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).toLongLong(),
                    c.scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toLongLong());
    }
    const int status = qv::bench::runBenchmarks(argc, argv);
    std::printf("a month's list: %d closed sales\n", listedSales);
    // Reset here because a global would otherwise be destroyed after main returns, when the
    // application object is already gone.
    database.reset();
    return status;
}
