// Round trips of the data module against the private server: opening it,
// bound single-row selects and single-row inserts in one transaction.
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {
std::unique_ptr<test::TestDatabase> database;

void seedClients(Connection& c, int n) {
    TransactionGuard guard(c);
    for (int i = 1; i <= n; ++i)
        c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (?, 'F', ?)"),
              {i, QStringLiteral("CLIENTE %1").arg(i)});
    guard.commit();
}
} // namespace

static void BM_OpenDataModule(benchmark::State& state) {
    for (auto _ : state) {
        Tdm dm(database->settings());
        dm.ZConnection1.open();
        for (Query* q : dm.datasets())
            if (!q->sqlLines().isEmpty())
                q->open();
        benchmark::DoNotOptimize(dm.clientes.fetchedRows());
    }
}
BENCHMARK(BM_OpenDataModule)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_1000BoundSelects(benchmark::State& state) {
    Tdm dm(database->settings());
    dm.ZConnection1.open();
    Query q(dm.ZConnection1);
    q.setSql(QStringLiteral("select codigo, nome from clientes where codigo = :cod"));
    for (auto _ : state) {
        for (int i = 1; i <= 1000; ++i) {
            q.close();
            q.param(0).setAsInteger(i);
            q.open();
            benchmark::DoNotOptimize(q.fieldByName(QStringLiteral("nome")).asString());
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000BoundSelects)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_1000InsertsInOneTransaction(benchmark::State& state) {
    Tdm dm(database->settings());
    dm.ZConnection1.open();
    for (auto _ : state) {
        TransactionGuard guard(dm.ZConnection1);
        Query& q = dm.rastro;
        q.clearSql();
        q.addSql(QStringLiteral("select * from rastro"));
        q.addSql(QStringLiteral("where (1=2)"));
        q.open();
        for (int i = 0; i < 1000; ++i) {
            q.insert();
            q.fieldByName(QStringLiteral("data")).setAsDate(QDate(2026, 12, 12));
            q.fieldByName(QStringLiteral("hora")).setAsString(QStringLiteral("10:00:00"));
            q.fieldByName(QStringLiteral("operador")).setAsString(QStringLiteral("ADMIN"));
            q.fieldByName(QStringLiteral("rotina")).setAsString(QStringLiteral("CHECKOUT"));
            q.fieldByName(QStringLiteral("operacao")).setAsString(QStringLiteral("I"));
            q.fieldByName(QStringLiteral("historico"))
                .setAsString(QStringLiteral("Venda %1").arg(i));
            q.fieldByName(QStringLiteral("valor")).setAsFloat(i * 1.5);
            q.post();
        }
        guard.commit();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000InsertsInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    {
        Connection c;
        c.setSettings(database->settings());
        seedClients(c, 1000);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    database.reset();
    return 0;
}
