// The audit browser over 1,000,000 audit rows spread over three years: a
// month's search opened and read to its last row (with and without an
// operator), and F3 over a result of 10,000 stock-movement rows whose
// movements are all missing; the figures of 5 runs (min/median/max) in real
// time, as the operator waits for them. Tiny: 5,000 rows, F3 over 500.
#include "app/AuditFilter.h"
#include "app/AuditMovementRepair.h"
#include "bench/BenchRun.h"
#include "bench/FiveRuns.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {
std::unique_ptr<test::TestDatabase> database;
bool seeded = false;

void seed(Connection& c) {
    if (seeded)
        return;
    c.run(QStringLiteral("DELETE FROM rastro"));
    c.run(QStringLiteral("DELETE FROM movestoque"));
    c.run(QStringLiteral("DELETE FROM produtos"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, undint, compra, estoque) "
                         "SELECT seq, CONCAT('PRODUTO ', seq), 'S', 'UN', 5 + seq % 20, 100 "
                         "FROM seq_1_to_500"));
    // 1,000,000 rows from 01/03/2022 to 28/02/2025, some 913 a day.
    c.run(
        QStringLiteral(
            "INSERT INTO rastro (`data`, hora, operador, rotina, operacao, historico, favorecido, "
            "valor, obs) SELECT '2022-03-01' + INTERVAL (seq % 1096) DAY, "
            "SEC_TO_TIME(28800 + seq % 36000), ELT(1 + seq % 6, 'ANA', 'BETO', 'CARLA', 'DIEGO', "
            "'ELISA', 'FABIO'), ELT(1 + seq % 5, 'MOV. ESTOQUE', 'ESTOQUE', 'DOC. RECEBER', "
            "'CHECKOUT', 'CLIENTE'), ELT(1 + seq % 5, 'I', 'A', 'B', 'I', 'A'), "
            "CONCAT(ELT(1 + seq % 5, 'SV - QTD: ', 'Estoque Anterior: ', 'BAIXA DOC ', "
            "'FINAL VENDA - ', 'CLIENTE '), seq % 97), 1 + seq % 500, (seq % 10000) / 100, "
            "CONCAT('1 - OTICA - ', seq) FROM seq_1_to_%1")
            .arg(bench::sized(1000000, 5000)));
    // The rows F3 walks: 10,000 sale exits of January 2021 (500 products on
    // 20 days) with no movement.
    c.run(
        QStringLiteral(
            "INSERT INTO rastro (`data`, hora, operador, rotina, operacao, historico, favorecido, "
            "valor, obs) SELECT '2021-01-01' + INTERVAL (seq DIV 500) DAY, '10:00:00', 'ANA', "
            "'MOV. ESTOQUE', 'I', CONCAT('SV - QTD: ', 1 + seq % 3), 1 + seq % 500, 0, "
            "'1 - OTICA - VENDA' FROM seq_0_to_%1")
            .arg(bench::sized(9999, 499)));
    c.run(QStringLiteral("ANALYZE TABLE rastro"));
    seeded = true;
}

AuditFilter::Input period(const char* from, const char* to) {
    AuditFilter::Input in;
    in.dataInicial = QString::fromLatin1(from);
    in.dataFinal = QString::fromLatin1(to);
    return in;
}

void BM_MonthFilter(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1);
    AuditFilter::Input in = period("01/06/2024", "30/06/2024");
    if (state.range(0) == 1)
        in.operador = QStringLiteral("CARLA");
    int listed = 0;
    for (auto _ : state) {
        AuditFilter::apply(dm.rastro, in);
        listed = dm.rastro.recordCount(); // every row read, as the printout does
    }
    state.counters["listed"] = listed;
}

void BM_RepairF3(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1);
    AuditMovementRepair::Outcome outcome;
    for (auto _ : state) {
        state.PauseTiming();
        dm.ZConnection1.run(QStringLiteral("DELETE FROM movestoque"));
        dm.ZConnection1.run(QStringLiteral("DELETE FROM rastro WHERE `data` = '2025-03-05'"));
        AuditFilter::apply(dm.rastro, period("01/01/2021", "20/01/2021"));
        state.ResumeTiming();
        outcome = AuditMovementRepair(dm).run(AuditMovementRepair::entriesOf(dm.rastro));
    }
    state.counters["repaired"] = outcome.repaired;
    state.counters["skipped"] = outcome.skipped;
    state.counters["failed"] = outcome.failed;
}
} // namespace

BENCHMARK(BM_MonthFilter)
    ->ArgNames({"operator"})
    ->Args({0})
    ->Args({1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));
BENCHMARK(BM_RepairF3)->Unit(benchmark::kMillisecond)->Apply(bench::fiveRuns);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    session().logIn(QStringLiteral("ANA"));
    session().setTradeName(QStringLiteral("OTICA"));
    database = std::make_unique<test::TestDatabase>();
    const int status = qv::bench::runBenchmarks(argc, argv);
    database.reset();
    return status;
}
