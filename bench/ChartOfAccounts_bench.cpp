// The chart of accounts over 300 000 cash-book rows: a 600-account chart
// (400 leaves), 5 000 movements a month over 300 plan codes from 2020 to
// 2024 and 12 current accounts. The monthly processing with the chart, and
// the annual statement's twelve months, each with the statements sent.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"
#include "treasury/AnnualChartStatement.h"
#include "treasury/ChartOfAccounts.h"
#include "treasury/MonthlyProcessing.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qv;

namespace {

// Builds a chart of accounts and a cash book in a test database, then times the monthly processing
// and the annual statement over them. The chart is seeded first because the movements take their
// plan codes from its leaves, through a temporary table. Both benchmarks work through data and its
// one connection, whose session counter gives the number of statements sent. The main function
// also points dm at the same module for as long as the benchmarks run.
std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> data;

// 4 + 12 + 36 + 148 + 400 accounts; returns the leaves.
QStringList seedChart(Connection& c) {
    // Codes grow by level, each starting with its parent's: 1, 11, 111, 11101, 11101001.
    QStringList codes, leaves;
    QStringList fives;
    for (int a = 1; a <= 4; ++a) {
        codes << QString::number(a);
        for (int b = 1; b <= 3; ++b) {
            const QString two = QString::number(a) + QString::number(b);
            codes << two;
            for (int d = 1; d <= 3; ++d) {
                const QString three = two + QString::number(d);
                codes << three;
                // The bound is read again at each step while fives grows. The first four parents
                // get five children each (20) and the other 32 get four (128), which gives the
                // 148.
                for (int e = 1; e <= (fives.size() < 4 * 5 ? 5 : 4); ++e)
                    fives << three + QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0'));
            }
        }
    }
    fives = fives.mid(0, 148);
    codes << fives;
    // Goes round the 148 parents, adding one leaf to each per round. Leaf 0 is 11101001 and leaf
    // 148 is 11101002; the third round stops after 104 parents, so the remaining 44 have two
    // leaves instead of three.
    for (int i = 0; i < 400; ++i)
        leaves << fives[i % fives.size()] +
                      QStringLiteral("%1").arg(i / fives.size() + 1, 3, 10, QLatin1Char('0'));
    codes << leaves;
    QStringList rows;
    QVariantList values;
    // Each code adds one group of placeholders and three values, in the same order, so the two
    // lists must grow together. The whole chart then goes in as one statement.
    for (const QString& code : codes) {
        rows << QStringLiteral("(?, ?, ?, 0)");
        const QString d = QStringLiteral("CONTA ") + code;
        values << code << d << ChartOfAccounts::chave(code, d);
    }
    c.run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave, saldoant) VALUES ") +
              rows.join(QLatin1Char(',')),
          values);
    return leaves;
}

void seed(Connection& c) {
    c.run(QStringLiteral("SET SESSION max_recursive_iterations = 400000"));
    const QStringList leaves = seedChart(c);
    // The names C0 to C11 are those the movements build from i % 12.
    for (int i = 0; i < 12; ++i)
        c.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES (?, ?)"),
              {QStringLiteral("C%1").arg(i), QStringLiteral("CONTA %1").arg(i)});
    // Numbers the first 300 leaves from 0 so that the big insert can join on i % 300; the other
    // 100 leaves get no movements. A temporary table is seen only by the connection that made it,
    // so the insert must use the same one.
    c.run(QStringLiteral("CREATE TEMPORARY TABLE used (n INT PRIMARY KEY, codigo VARCHAR(8))"));
    for (int i = 0; i < 300; ++i)
        c.run(QStringLiteral("INSERT INTO used VALUES (?, ?)"), {i, leaves[i]});
    // Since 3 and 12 both divide 300, a plan code keeps one direction and one account: code number
    // 6 gets only debits, all on C6. The dates run from 2020-01-01 to 2024-12-31, the last row
    // being 1826 days on.
    c.run(QStringLiteral(
              "INSERT INTO financeiro (conta, data, historico, tipo, credito, debito, doc, "
              "planoconta) "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
              "SELECT CONCAT('C', i % 12), DATE_ADD('2020-01-01', INTERVAL (i * 1826) DIV %1 DAY), "
              "CONCAT('HISTORICO ', i % 2000), IF(i % 3 = 0, 'D', 'C'), "
              "IF(i % 3 = 0, NULL, (i % 97) + 0.5), IF(i % 3 = 0, (i % 53) + 0.25, NULL), "
              "LPAD(i, 7, '0'), u.codigo FROM n JOIN used u ON u.n = n.i % 300")
              .arg(bench::sized(300000, 3000)));
    // Refreshes the table statistics after the bulk insert, so that the server plans its queries
    // from the real row counts.
    c.run(QStringLiteral("ANALYZE TABLE financeiro"));
}

// The reading includes the SHOW that asks for it, which is why the callers subtract one from the
// difference.
int questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    return q.next() ? q.value(1).toInt() : 0;
}

void BM_ProcessMonthWithChart(benchmark::State& state) {
    Connection& c = data->ZConnection1;
    int sent = 0, groups = 0, accounts = 0;
    for (auto _ : state) {
        const int before = questions(c);
        const auto r =
            MonthlyProcessing(*data).run({QStringLiteral("6"), QStringLiteral("2024"), true});
        // Keeps the closing SHOW and the copying of results out of the time; the opening SHOW is
        // still inside it.
        state.PauseTiming();
        sent = questions(c) - before - 1;
        groups = r.groups;
        accounts = r.accounts;
        state.ResumeTiming();
    }
    state.counters["statements"] = sent;
    state.counters["plan codes"] = groups;
    state.counters["accounts"] = accounts;
}

void BM_AnnualStatement(benchmark::State& state) {
    Connection& c = data->ZConnection1;
    // One query object serves all the runs, and each prepare works on it again. Its record count
    // is read before the next run.
    Query rows(c, QStringLiteral("Query1"));
    int sent = 0, listed = 0;
    for (auto _ : state) {
        const int before = questions(c);
        AnnualChartStatement(*data).prepare(QStringLiteral("2024"), rows);
        state.PauseTiming();
        sent = questions(c) - before - 1;
        listed = rows.recordCount();
        state.ResumeTiming();
    }
    state.counters["statements"] = sent;
    state.counters["accounts"] = listed;
}

} // namespace

BENCHMARK(BM_ProcessMonthWithChart)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(5));
BENCHMARK(BM_AnnualStatement)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(3));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    // Nothing here draws or measures text, so a core application is enough and no display platform
    // is set.
    QCoreApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    data = std::make_unique<Tdm>(database->settings());
    dm = data.get();
    seed(data->ZConnection1);
    std::printf(
        "seeded %d accounts, %d cash-book rows over %d plan codes\n",
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM planocontas")).toInt(),
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(),
        data->ZConnection1
            .scalar(QStringLiteral("SELECT COUNT(DISTINCT planoconta) FROM financeiro"))
            .toInt());
    const int status = qv::bench::runBenchmarks(argc, argv);
    // dm only borrows what data owns, so it is cleared before the module is destroyed and never
    // points at freed memory.
    dm = nullptr;
    data.reset();
    database.reset();
    return status;
}
