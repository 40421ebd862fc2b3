// The receivables consult over a large table: "V&encidas", "Em Aberto" and a
// client search, each run as the window runs it (charges cleared and
// recomputed, sums, the list opened). Titles: 5,000 open (half of them
// overdue at the base date) and 45,000 or 95,000 settled; the statement
// count (status `Questions`) is printed per consult and stays the same
// whatever the number of settled titles.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "receivables/ReceivablesConsult.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {
std::unique_ptr<test::TestDatabase> database;
int seededSettled = -1;

void seed(Connection& c, int settled) {
    if (seededSettled == settled)
        return;
    c.run(QStringLiteral("DELETE FROM docreceber"));
    c.run(QStringLiteral("DELETE FROM clientes"));
    c.run(QStringLiteral("UPDATE parametros SET juros1 = 3, multa1 = 2"));
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) SELECT seq, 'F', "
                         "CONCAT('CLIENTE ', seq) FROM seq_1_to_1000"));
    // Open titles: 2,500 due before the base date (20/05/2024), 2,500 after.
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                         "liquido, valoratraso) "
                         "SELECT 1 + seq % 1000, 'DP', CONCAT('A', seq), '2024-01-02', "
                         "IF(seq <= %1, '2024-05-19' - INTERVAL (seq % 90) DAY, "
                         "'2024-05-20' + INTERVAL (seq % 90) DAY), 100 + seq % 50, 100 + seq % 50, "
                         "100 + seq % 50 FROM seq_1_to_%2")
              .arg(bench::sized(2500, 50))
              .arg(bench::sized(5000, 100)));
    c.run(
        QStringLiteral(
            "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, "
            "valoratraso, "
            "pgto, valorpago, conta) SELECT 1 + seq % 1000, 'DP', CONCAT('P', seq), '2023-01-02', "
            "'2023-02-01' + INTERVAL (seq % 400) DAY, 80, 80, 80, '2023-02-01' + INTERVAL (seq % "
            "400) "
            "DAY, 80, '237' FROM seq_1_to_%1")
            .arg(settled));
    c.run(QStringLiteral("ANALYZE TABLE docreceber"));
    seededSettled = settled;
}

int questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    q.next();
    return q.value(1).toInt();
}

ConsultFilters filtersFor(int which) {
    ConsultFilters f;
    f.base = QStringLiteral("20/05/2024");
    if (which == 0) {
        f.mode = ConsultMode::Overdue;
    } else if (which == 1) {
        f.mode = ConsultMode::Open;
    } else {
        f.mode = ConsultMode::General;
        f.client = QStringLiteral("437");
    }
    return f;
}

void BM_Consult(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1, static_cast<int>(state.range(1)));
    const ConsultFilters f = filtersFor(static_cast<int>(state.range(0)));
    int statements = 0;
    int listed = 0;
    for (auto _ : state) {
        const int before = questions(dm.ZConnection1);
        ReceivablesConsult(dm).run(f);
        listed = dm.DocReceberGeral.recordCount();
        // The status query itself counts once.
        statements = questions(dm.ZConnection1) - before - 1;
    }
    state.counters["statements"] = statements;
    state.counters["listed"] = listed;
}
} // namespace

BENCHMARK(BM_Consult)
    ->ArgNames({"mode", "settled"})
    ->Args({0, bench::sized(45000, 100)})
    ->Args({1, bench::sized(45000, 100)})
    ->Args({2, bench::sized(45000, 100)})
    ->Args({0, bench::sized(95000, 200)})
    ->Args({1, bench::sized(95000, 200)})
    ->Args({2, bench::sized(95000, 200)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    const int status = qv::bench::runBenchmarks(argc, argv);
    database.reset();
    return status;
}
