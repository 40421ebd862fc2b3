// The main till's cash report over 30 000 cash-book rows spread over three
// years, for a month and for a year: balance walk, rows and layout of every
// page the preview shows, with the number of statements sent. Then a
// month's full closing (1 700 sales) to PDF files. Tiny: 1 000 rows, 60
// sales.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "books/CashBalance.h"
#include "books/CashReport.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportOutput.h"
#include "sales/SalesClosing.h"
#include "sales/SalesClosingReport.h"
#include "sales/SalesClosingRun.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qv;

namespace {

// Times two jobs against one seeded test database. The main function builds database, then data
// from its settings, then seeds the tables, and the benchmarks reach the connection through data,
// so they can run only between that seeding and the resets at the end. The preview benchmark takes
// an opening balance and a query of the period, lays the report out into a record and counts
// statements around the whole. The closing benchmark prepares and posts a month, then writes its
// documents to a temporary folder. The counters hold the figures of the last run, not a sum.
std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> data;

// Every value is derived from the row number, so two seedings give the same data. Cash-book row 30
// of 30 000 goes to CX01 as a debit of 30.25 with a NULL credit, dated 2023-01-02 (30 * 1095 DIV
// 30000 = 1 day on); the last row falls on 2025-12-31.
void seed(Connection& c) {
    // The recursive queries below take about one iteration per row, up to 30 000, so the limit is
    // raised first. It is a session setting and holds only for this connection.
    c.run(QStringLiteral("SET SESSION max_recursive_iterations = 100000"));
    // 30 000 rows of "CX" from 2023-01-01 on, about 27 a day, credits and
    // debits mixed; a row of another till every tenth.
    c.run(QStringLiteral(
              "INSERT INTO financeiro (conta, data, historico, tipo, credito, debito, doc) "
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
              "SELECT IF(i % 10 = 0, 'CX01', 'CX'), DATE_ADD('2023-01-01', INTERVAL (i * 1095) DIV "
              "%1 DAY), CONCAT('MOV ', i), IF(i % 3 = 0, 'D', 'C'), IF(i % 3 = 0, NULL, "
              "(i % 97) + 0.5), IF(i % 3 = 0, (i % 53) + 0.25, NULL), LPAD(i, 6, '0') FROM n")
              .arg(bench::sized(30000, 1000)));
    // One opening figure for each year that the cash-book rows cover.
    c.run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt) VALUES "
                         "('CX', '2023', 1000), ('CX', '2024', 2000), ('CX', '2025', 3000)"));
    // Codes 1 and 2 are the sellers the sales refer to (1 + i % 2); likewise client 9 and products
    // 101 and 102 below are the ones used by the sales and their items.
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES "
                         "(1, 'F', 'ANA', 'ANA'), (2, 'F', 'BRUNO', 'BRUNO')"));
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (9, 'F', 'MARIA')"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (101, 'ARMACAO'), "
                         "(102, 'LENTE')"));
    // 1 700 closed sales in March 2025, one item each.
    c.run(
        QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, vendedor, subtotal, desconto, total, "
            "fechada, data) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
            "< "
            "%1) SELECT CONCAT('001-', LPAD(i, 6, '0')), ELT(1 + i % 4, 'AV', 'CC', 'CD', 'PC'), "
            "9, "
            "1 + i % 2, 100, IF(i % 5 = 0, 10, 0), IF(i % 5 = 0, 90, 100), 'S', "
            "DATE_ADD('2025-03-01', INTERVAL i % 31 DAY) FROM n")
            .arg(bench::sized(1700, 60)));
    // Reads the sales just inserted, so it has to come after them. Sale 5, by seller 2 with 10
    // off, becomes one item of product 101 at 90.
    c.run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, VlrUnit, "
        "VlrTotal, vendedor) SELECT vendaI, 9, 101 + (vendedor % 2), data, 'SV', 1, total, total, "
        "vendedor FROM venda"));
}

// The server counts the SHOW itself among the session's statements, so a difference between two
// calls is one too high. Returns 0 if no row comes back.
int questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    return q.next() ? q.value(1).toInt() : 0;
}

// The argument picks the period: 0 is June 2024, 1 the whole of 2024.
void BM_CashReportToPreview(benchmark::State& state) {
    const bool year = state.range(0) == 1;
    const QDate start = year ? QDate(2024, 1, 1) : QDate(2024, 6, 1);
    const QDate end = year ? QDate(2024, 12, 31) : QDate(2024, 6, 30);
    Connection& c = data->ZConnection1;
    int pages = 0;
    int sent = 0;
    int listed = 0;
    for (auto _ : state) {
        const int before = questions(c);
        Query rows(c, QStringLiteral("Query1"));
        const double opening = CashBalance(c).AtualizarSaldoCaixa(start, end);
        const CompanyHeading shop = ShopParameters::heading(data->ZConnection1);
        // Fills rows for the same dates as the opening balance. The report is given both, so they
        // must agree on the period.
        CashBalance::openPeriod(rows, start, end);
        CashReport report(QStringLiteral("Relatório do Caixa"), opening, shop, rows);
        LayoutRecord record;
        pages = ReportEngine::run(ReportDocument(report), record);
        // Takes off the second SHOW, which is counted in its own answer: with 7 statements in
        // between the two readings differ by 8.
        sent = questions(c) - before - 1;
        listed = rows.recordCount();
    }
    state.counters["rows"] = listed;
    state.counters["pages"] = pages;
    state.counters["statements"] = sent;
}

// Preparing and posting are timed together with the PDF files, and both are repeated in each run.
void BM_FullClosingMonthToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    int files = 0;
    for (auto _ : state) {
        SalesClosing closing(*data);
        const auto p = closing.prepare({QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"),
                                        QString(), QString(), QString()});
        closing.post(p);
        Query rows(data->ZConnection1, QStringLiteral("ZQuery2"));
        // Starts again at zero in each run, so the counter shows the files of one closing and the
        // names begin again at 1.pdf, over those of the run before.
        files = 0;
        SalesClosingReport::printAll(
            *data, SalesClosingRun::plan(p, false), p, rows, [&](const ReportDocument& d) {
                ReportOutput::toPdf(d, dir.filePath(QStringLiteral("%1.pdf").arg(++files)));
            });
    }
    state.counters["pdfs"] = files;
}

} // namespace

BENCHMARK(BM_CashReportToPreview)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("year")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(3));
BENCHMARK(BM_FullClosingMonthToPdf)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(3));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    // Qt picks its platform plugin when the application object is built, so this must come before
    // it. A platform already set in the environment is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    data = std::make_unique<Tdm>(database->settings());
    seed(data->ZConnection1);
    // The counts are read back from the tables, so the line shows what was really seeded at the
    // chosen size.
    std::printf(
        "seeded %d cash-book rows, %d sales\n",
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(),
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).toInt());
    const int status = qv::bench::runBenchmarks(argc, argv);
    // The data module goes before the database it was opened on, and both go while the application
    // object still exists; left to static destruction they would outlive it.
    data.reset();
    database.reset();
    return status;
}
