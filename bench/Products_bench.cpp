// The bulk NCM change over 10,000 listed products: one transaction, one
// audit row.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "registries/ProductRecords.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {
// Times one NCM change applied to a whole product list. main logs a user in, creates the database
// and inserts the products before the runner starts, and each round lists them again off the clock
// and then changes them on it.
std::unique_ptr<test::TestDatabase> database;
const int kProducts = bench::sized(10000, 100);
} // namespace

static void BM_BulkNcmOver10000ListedProducts(benchmark::State& state) {
    Tdm dm(database->settings());
    ProductRecords products(dm);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        products.searchGoods(QStringLiteral("rbnome"), QStringLiteral("PRODUTO"));
        state.ResumeTiming();
        // The number grows before use, 90010001 then 90010002, because MySQL skips the write for
        // rows that already hold the new value.
        benchmark::DoNotOptimize(products.changeListedNcm(QString::number(90010000 + ++round)));
    }
}
BENCHMARK(BM_BulkNcmOver10000ListedProducts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(3));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    session().logIn(QStringLiteral("MARIA"));
    database = std::make_unique<test::TestDatabase>();
    {
        Connection c;
        c.setSettings(database->settings());
        // The names begin with the text that the benchmark searches for.
        c.run(QStringLiteral("INSERT INTO produtos (nome, servico) "
                             "SELECT CONCAT('PRODUTO ', seq), 'N' FROM seq_1_to_%1")
                  .arg(kProducts));
    }
    const int status = qv::bench::runBenchmarks(argc, argv);
    database.reset();
    return status;
}
