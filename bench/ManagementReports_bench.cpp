// The management reports over a shop's years: 150 000 receivable titles (a
// quarter open), 40 000 payable titles, 12 accounts over 300 000 cash-book
// rows, and 500 000 sale movements of one year over 2 000 products. Times
// the disbursement map, the management summary and the products curve of
// the year, each with the statements it sends.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"
#include "treasury/AbcCurves.h"
#include "treasury/DisbursementMap.h"
#include "treasury/ManagementSummary.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qv;

namespace {

// Both are released by hand at the end of main. Left to static destruction, they would outlive the
// QCoreApplication, which is local to main.
std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> data;

// Every value is computed from the row number i, so each run of the same size gets identical data.
// The accounts must go in before their balances, which are selected from them.
void seed(Connection& c) {
    // MariaDB stops a recursive query at this limit, so it has to stay above the longest series
    // below, 500 000 sale movements.
    c.run(QStringLiteral("SET SESSION max_recursive_iterations = 600000"));
    // Fixes NOW() and CURDATE() for this connection only. The benchmarks run on the same
    // connection and so see the same day every time.
    c.run(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-06-14 10:00:00')"));
    // Titles due from 2022 to 2025; every fourth one still open.
    c.run(
        QStringLiteral(
            "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, pgto) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT 1 + i % 5000, 'FD', LPAD(i, 8, '0'), "
            "DATE_ADD('2022-01-01', INTERVAL i % 1400 DAY), "
            "DATE_ADD('2022-01-01', INTERVAL i % 1400 + 30 DAY), (i % 300) + 0.5, (i % 300) + 0.5, "
            "IF(i % 4 = 0, NULL, DATE_ADD('2022-01-01', INTERVAL i % 1400 + 20 DAY)) FROM n")
            .arg(bench::sized(150000, 1500)));
    // Every third title stays open, the others are paid five days before they fall due. Title 3 is
    // open; title 4, issued 2022-01-05, is due 2022-02-04 and paid 2022-01-30.
    c.run(QStringLiteral(
              "INSERT INTO docpagar (fornecedor, tipo, doc, emissao, vencto, valor, pgto) "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
              "SELECT 1 + i % 300, 'BO', LPAD(i, 8, '0'), DATE_ADD('2022-01-01', INTERVAL i % 1400 "
              "DAY), "
              "DATE_ADD('2022-01-01', INTERVAL i % 1400 + 30 DAY), (i % 900) + 0.25, "
              "IF(i % 3 = 0, NULL, DATE_ADD('2022-01-01', INTERVAL i % 1400 + 25 DAY)) FROM n")
              .arg(bench::sized(40000, 400)));
    // The till "CX" comes with every database; eleven banks beside it.
    c.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) "
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 11) SELECT CONCAT('BB', i), CONCAT('CONTA ', i) FROM n"));
    // Both %1 take the row count, which spreads the rows evenly from 2020 to 2024-12-31 at any
    // size: row 150 000 of 300 000 falls 913 days in, on 2022-07-02. As 12 is a multiple of 3, an
    // account holds only debits (CX, BB3, BB6, BB9) or only credits.
    c.run(QStringLiteral(
              "INSERT INTO financeiro (conta, data, historico, tipo, credito, debito, doc) "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
              "SELECT IF(i % 12 = 0, 'CX', CONCAT('BB', i % 12)), "
              "DATE_ADD('2020-01-01', INTERVAL (i * 1826) DIV %1 DAY), 'MOV', "
              "IF(i % 3 = 0, 'D', 'C'), IF(i % 3 = 0, NULL, (i % 97) + 0.5), "
              "IF(i % 3 = 0, (i % 53) + 0.25, NULL), LPAD(i, 7, '0') FROM n")
              .arg(bench::sized(300000, 3000)));
    c.run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1) "
                         "SELECT conta, '2024', 1000, 10, 5 FROM contascorrente"));
    // Names repeat after 1800, so products 1 and 1801 are both PRODUTO 1 and only the code tells
    // them apart. The count is not scaled down, because the movements refer to codes 1 to 2000.
    c.run(QStringLiteral(
        "INSERT INTO produtos (codigo, nome, grupo, compra, qtdemb) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "SELECT i, CONCAT('PRODUTO ', i % 1800), CONCAT('0', 1 + i % 9, '0', 1 + i % 5), "
        "5 + i % 40, 1 + i % 12 FROM n"));
    // The day offset runs from 0 to 364, which keeps every sale inside 2023. Quantities of 1, 2
    // and 3 give totals of 12.5, 25 and 37.5.
    c.run(
        QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, VlrUnit, "
            "VlrTotal, und) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT LPAD(i, 10, '0'), 1 + i % 5000, 1 + i % 2000, "
            "DATE_ADD('2023-01-01', INTERVAL i % 365 DAY), 'SV', 1 + i % 3, 12.5, "
            "12.5 * (1 + i % 3), 'UN' FROM n")
            .arg(bench::sized(500000, 5000)));
    // Refreshes the optimizer's statistics after the bulk inserts, so that query plans rest on the
    // real row counts.
    for (const char* t : {"docreceber", "docpagar", "financeiro", "produtos", "movestoque"})
        c.run(QStringLiteral("ANALYZE TABLE ") + QLatin1String(t));
}

// Reads the server's count of statements received on this connection, which includes this SHOW
// itself.
int questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    return q.next() ? q.value(1).toInt() : 0;
}

template <class Work> void timed(benchmark::State& state, Work work) {
    Connection& c = data->ZConnection1;
    int sent = 0;
    for (auto _ : state) {
        const int before = questions(c);
        work(c);
        state.PauseTiming();
        // The extra 1 is the closing SHOW. If the first reading is 10 and the work sends 7, the
        // second reads 18, and 18 - 10 - 1 = 7. The last iteration's figure is the one reported.
        sent = questions(c) - before - 1;
        state.ResumeTiming();
    }
    state.counters["statements"] = sent;
}

void BM_DisbursementMap(benchmark::State& state) {
    timed(state, [](Connection& c) { benchmark::DoNotOptimize(DisbursementMap::run(c)); });
}

void BM_ManagementSummary(benchmark::State& state) {
    timed(state, [](Connection& c) { benchmark::DoNotOptimize(ManagementSummary::run(c)); });
}

void BM_ProductsCurveOfAYear(benchmark::State& state) {
    size_t rows = 0;
    timed(state, [&](Connection& c) {
        AbcCurves::Request r;
        // These bounds take in every seeded sale, so the curve works over the whole movement
        // table.
        r.inicial = QDate(2023, 1, 1);
        r.final = QDate(2023, 12, 31);
        rows = AbcCurves::products(c, r).rows.size();
    });
    state.counters["rows"] = double(rows);
}

} // namespace

BENCHMARK(BM_DisbursementMap)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(5));
BENCHMARK(BM_ManagementSummary)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(5));
BENCHMARK(BM_ProductsCurveOfAYear)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(3));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    // Qt's SQL drivers are plugins and need an application object before the first connection is
    // opened.
    QCoreApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    data = std::make_unique<Tdm>(database->settings());
    // The global only borrows the module; data keeps ownership.
    dm = data.get();
    seed(data->ZConnection1);
    std::printf(
        "seeded %d receivable titles (%d open), %d payable, %d cash-book rows, %d sale "
        "movements\n",
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber")).toInt(),
        data->ZConnection1
            .scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NULL"))
            .toInt(),
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM docpagar")).toInt(),
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(),
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toInt());
    const int status = qv::bench::runBenchmarks(argc, argv);
    // Teardown runs in reverse: the borrowed pointer is cleared before its module goes, and the
    // module goes before the database it was connected to.
    dm = nullptr;
    data.reset();
    database.reset();
    return status;
}
