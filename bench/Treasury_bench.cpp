// The treasury over 300 000 cash-book rows (60 000 of the main till "CX",
// about 1 000 a month over five years; 20 000 distinct histories): the
// statement of "CX" for a month to its preview (balance walk, rows and the
// layout of every page), with the number of statements sent and the rows of
// other months whose balance had to be cleared; and opening the cash-book
// window.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "books/CashReport.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "tests/support/TestDatabase.h"
#include "treasury/AccountStatement.h"
#include "treasury/TFrmFinanceiro.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qv;

namespace {

// Declared before data, whose connection uses this database; main releases the two in the opposite
// order.
std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> data;

// A row's number i decides all its values. Row 15 of 300 000 goes to CX (15 % 5 = 0) as a debit
// (15 % 3 = 0) of 15 % 53 + 0.25 = 15.25 with a NULL credit, dated 2020-01-01 since 15 * 1826 DIV
// 300000 is 0. The last row lands 1826 days on, at 2024-12-31.
void seed(Connection& c) {
    // The recursive n below takes one step per row, so this limit must stay above the row count,
    // and be set on the same session as the insert.
    c.run(QStringLiteral("SET SESSION max_recursive_iterations = 400000"));
    c.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                         "('BB1', 'BANCO 1'), ('BB2', 'BANCO 2'), ('BB3', 'BANCO 3'), "
                         "('BB4', 'BANCO 4')"));
    // Every fifth row on the till, the others on four banks, spread evenly
    // from 2020 to 2024.
    c.run(QStringLiteral(
              "INSERT INTO financeiro (conta, data, historico, tipo, credito, debito, doc) "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
              "SELECT IF(i % 5 = 0, 'CX', CONCAT('BB', 1 + i % 4)), "
              "DATE_ADD('2020-01-01', INTERVAL (i * 1826) DIV %1 DAY), "
              "CONCAT('HISTORICO ', i % 20000), IF(i % 3 = 0, 'D', 'C'), "
              "IF(i % 3 = 0, NULL, (i % 97) + 0.5), IF(i % 3 = 0, (i % 53) + 0.25, NULL), "
              "LPAD(i, 7, '0') FROM n")
              .arg(bench::sized(300000, 3000)));
    for (int y = 2020; y <= 2024; ++y)
        c.run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt) "
                             "VALUES ('CX', ?, 1000)"),
              {QString::number(y)});
    // Refreshes the optimizer's statistics after the bulk insert, so the timed queries are planned
    // for the full table.
    c.run(QStringLiteral("ANALYZE TABLE financeiro"));
}

// Statements this session has sent so far, 0 if the server returns no row. The SHOW counts itself,
// so the difference between two calls is one more than the statements sent between them.
int questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    return q.next() ? q.value(1).toInt() : 0;
}

// First to last day of month m (1 to 12) of 2024, inside the seeded years: 6 gives 01/06/2024 to
// 30/06/2024.
StatementRequest month(int m) {
    const QDate start(2024, m, 1);
    return {start.toString(QStringLiteral("dd/MM/yyyy")),
            QDate(2024, m, start.daysInMonth()).toString(QStringLiteral("dd/MM/yyyy")),
            QStringLiteral("CAIXA"), QString()};
}

// Range 0: the till's balances already stored by an earlier statement (of
// the month before), the usual case; range 1: no balance stored yet.
void BM_CashStatementMonthToPreview(benchmark::State& state) {
    const bool first = state.range(0) == 1;
    Connection& c = data->ZConnection1;
    Query rows(c, QStringLiteral("Query1"));
    int pages = 0, sent = 0, listed = 0, zeroed = 0, m = 5;
    // Untimed statement of May, so that with range 0 the first timed one, June, already finds
    // stored balances.
    AccountStatement(*data).prepare(month(m), rows);
    for (auto _ : state) {
        state.PauseTiming();
        // Repeated for each pass, because the statement before it stored balances again; it runs
        // ahead of the first count, so it is not in the figure.
        if (first)
            c.run(QStringLiteral("UPDATE financeiro SET saldoconta = NULL WHERE conta = 'CX'"));
        // Goes 5, 6, 7, 6, 7: no statement repeats the month before it, so there are other months'
        // balances to clear.
        m = m == 6 ? 7 : 6;
        const int before = questions(c);
        state.ResumeTiming();
        const auto p = AccountStatement(*data).prepare(month(m), rows);
        CashReport report(p.title, p.opening, p.shop, rows, {.account = true, .balance = true});
        LayoutRecord record;
        pages = ReportEngine::run(ReportDocument(report), record);
        state.PauseTiming();
        // With 100 before and 4 statements sent, the second reading is 105, its own SHOW included:
        // 105 - 100 - 1 = 4.
        sent = questions(c) - before - 1;
        listed = rows.recordCount();
        zeroed = p.rowsZeroed;
        state.ResumeTiming();
    }
    // Each pass overwrites these figures, so the counters show the last pass, not a sum or an
    // average.
    state.counters["rows"] = listed;
    state.counters["pages"] = pages;
    state.counters["statements"] = sent;
    state.counters["cleared"] = zeroed;
}

void BM_OpenCashBook(benchmark::State& state) {
    // A fixed day within the seeded years, so the window's Clock date does not depend on when the
    // benchmark runs; reset at the end.
    Clock::setFixed(QDateTime(QDate(2024, 6, 14), QTime(10, 0)));
    Connection& c = data->ZConnection1;
    int sent = 0, histories = 0, listed = 0;
    for (auto _ : state) {
        const int before = questions(c);
        TFrmFinanceiro w;
        w.show();
        // show() leaves layout and painting events queued; handling them here keeps that work
        // inside the timed part.
        QApplication::processEvents();
        state.PauseTiming();
        sent = questions(c) - before - 1;
        histories = w.edhistorico->count();
        listed = w.DBGrid1->model()->rowCount();
        w.close();
        state.ResumeTiming();
    }
    state.counters["statements"] = sent;
    state.counters["histories"] = histories;
    state.counters["rows"] = listed;
    Clock::reset();
}

} // namespace

BENCHMARK(BM_CashStatementMonthToPreview)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("first")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(4));
BENCHMARK(BM_OpenCashBook)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(5));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    // Qt picks its platform plugin when QApplication is built, so this must come first. A value
    // already set is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    data = std::make_unique<Tdm>(database->settings());
    // TFrmFinanceiro is built without being given a data module, so the global must point at this
    // one before the benchmarks run. It does not own it.
    dm = data.get();
    seed(data->ZConnection1);
    // At 300 000 rows the seed gives 60 000 on CX and 20 000 histories; at 3 000, 600 and 3 000,
    // as i % 20000 never wraps.
    std::printf(
        "seeded %d cash-book rows, %d of them on CX, %d histories\n",
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(),
        data->ZConnection1
            .scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE conta = 'CX'"))
            .toInt(),
        data->ZConnection1
            .scalar(QStringLiteral("SELECT COUNT(DISTINCT historico) FROM financeiro"))
            .toInt());
    const int status = qv::bench::runBenchmarks(argc, argv);
    // Clear the borrowed pointer first, then close the connections, then drop the database under
    // them. Left to static destruction, both objects would outlive app.
    dm = nullptr;
    data.reset();
    database.reset();
    return status;
}
