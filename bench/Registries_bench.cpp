// The client registry over 100,000 clients: a name search up to the first
// page of its grid, and the delete guard of a client with 5,000 titles.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "registries/ClientRecords.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {
std::unique_ptr<test::TestDatabase> database;
const int kClients = bench::sized(100000, 1000);
const int kTitles = bench::sized(5000, 100);
constexpr int kFirstPage = 40; // rows a grid shows at once

void seed(Connection& c) {
    // One statement each, from the server's number sequences: every tenth
    // client is a SILVA, names spread over the alphabet.
    c.run(QStringLiteral("INSERT INTO clientes (tipo, nome, cpf, cidade) "
                         "SELECT 'F', CONCAT(CHAR(65 + seq % 26), ' CLIENTE ', seq, "
                         "IF(seq % 10 = 0, ' SILVA', ' SOUZA')), LPAD(seq, 11, '0'), 'SAO LUIS' "
                         "FROM seq_1_to_%1")
              .arg(kClients));
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor) "
                         "SELECT 777, 'FD', seq, '2026-01-01', '2026-01-01' + INTERVAL seq DAY, 10 "
                         "FROM seq_1_to_%1")
              .arg(kTitles));
    c.run(QStringLiteral("ANALYZE TABLE clientes, docreceber"));
}
} // namespace

static void BM_ClientNameSearchToFirstGridPage(benchmark::State& state) {
    Tdm dm(database->settings());
    ClientRecords clients(dm);
    const SearchOption& byName = *ClientRecords::registry().option(QStringLiteral("rbnome"));
    for (auto _ : state) {
        clients.search(byName, QStringLiteral("SILVA"));
        dm.clientes.fetchMore(kFirstPage);
        benchmark::DoNotOptimize(dm.clientes.valueAt(kFirstPage - 1, 1));
    }
}
BENCHMARK(BM_ClientNameSearchToFirstGridPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(10));

static void BM_ClientDeleteGuardWith5000Titles(benchmark::State& state) {
    Tdm dm(database->settings());
    ClientRecords clients(dm);
    for (auto _ : state)
        benchmark::DoNotOptimize(clients.hasMovement(777));
}
BENCHMARK(BM_ClientDeleteGuardWith5000Titles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(200));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    {
        Connection c;
        c.setSettings(database->settings());
        seed(c);
    }
    const int status = qv::bench::runBenchmarks(argc, argv);
    database.reset();
    return status;
}
