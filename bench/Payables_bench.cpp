// The payables over 20,000 titles, 2,000 of them open (half overdue): the
// consult's "Em Aberto" as the window runs it (charges recomputed, three
// sums, the list opened), and the printouts window's "Em Aberto" written to
// the spreadsheet. The statement count (status `Questions`) is printed.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "payables/PayablesConsult.h"
#include "payables/PayablesListing.h"
#include "platform/locale/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {
// Times the open-payables listing along two paths: the consult, or the option listing followed by
// a spreadsheet export. main pins the clock, creates the database and hands over to the benchmark
// runner. Each run opens its own Tdm and calls seed, which fills the tables once per process and
// is tracked by the seeded flag. Inside the loop, the server's statement counter is read before
// and after the work.
std::unique_ptr<test::TestDatabase> database;
bool seeded = false;

void seed(Connection& c) {
    // The timestamp variable belongs to the session, and each run has a new connection, so this
    // comes before the seeded check. Without it NOW() in the second run would give the real date.
    c.run(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-05-20 09:30:00')"));
    if (seeded)
        return;
    c.run(QStringLiteral("DELETE FROM docpagar"));
    c.run(QStringLiteral("DELETE FROM fornecedores"));
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) SELECT seq, 'J', "
                         "CONCAT('FORNECEDOR ', seq) FROM seq_1_to_500"));
    // Titles 1 to 1000 fall due on 2024-05-19 or up to 89 days earlier, the rest from 2024-05-20
    // on. For example seq 1000 gives 1000 % 90 = 10, so 2024-05-09, while seq 1001 gives 11, so
    // 2024-05-31.
    c.run(QStringLiteral(
        "INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, percjuros, "
        "multa) SELECT 1 + seq % 500, 'N', 'DP', CONCAT('A', seq), '2024-01-02', "
        "IF(seq <= 1000, '2024-05-19' - INTERVAL (seq % 90) DAY, "
        "'2024-05-20' + INTERVAL (seq % 90) DAY), 100 + seq % 50, 3, 2 FROM seq_1_to_2000"));
    c.run(
        QStringLiteral(
            "INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, pgto, "
            "valorpago, conta) SELECT 1 + seq % 500, 'N', 'DP', CONCAT('P', seq), '2023-01-02', "
            "'2023-02-01' + INTERVAL (seq % 400) DAY, 80, '2023-02-01' + INTERVAL (seq % 400) DAY, "
            "80, '3' FROM seq_1_to_%1")
            .arg(bench::sized(18000, 200)));
    // Refreshes the index statistics after the bulk load, so that the optimizer plans with the
    // real row counts.
    c.run(QStringLiteral("ANALYZE TABLE docpagar"));
    seeded = true;
}

int questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    q.next();
    return q.value(1).toInt();
}

void BM_PayablesOpen(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1);
    const bool workbook = state.range(0) == 1;
    const QString path = QDir::temp().filePath(QStringLiteral("payables_bench.xlsx"));
    int statements = 0;
    int listed = 0;
    for (auto _ : state) {
        const int before = questions(dm.ZConnection1);
        if (workbook) {
            PayablesListing listing(dm);
            listing.loadOption(PayablesMode::Open);
            PayablesFilters f;
            f.mode = PayablesMode::Open;
            listing.select(f); // no filter: the option's list stays
            PayablesListing::exportXlsx(dm.DocPagarGeral, PayablesListing::optionTitle(f.mode),
                                        path);
        } else {
            PayablesFilters f;
            f.mode = PayablesMode::Open;
            PayablesConsult(dm).run(f);
        }
        listed = dm.DocPagarGeral.recordCount();
        // The second status query counts itself: readings of 100 and 108 mean 7 statements in
        // between.
        statements = questions(dm.ZConnection1) - before - 1;
    }
    state.counters["statements"] = statements;
    state.counters["listed"] = listed;
}
} // namespace

BENCHMARK(BM_PayablesOpen)
    ->ArgNames({"xlsx"})
    ->Args({0})
    ->Args({1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(3));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    // The same moment as the session timestamp set in seed, so that program and server agree on
    // which titles are overdue.
    Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(9, 30)));
    database = std::make_unique<test::TestDatabase>();
    const int status = qv::bench::runBenchmarks(argc, argv);
    // Dropped here, while the application object still exists, rather than during static
    // destruction.
    database.reset();
    return status;
}
