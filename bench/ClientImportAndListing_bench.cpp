// The client import of a 10,000-row workbook, and the analytic client list
// of 20,000 clients to PDF (time per run and the process's peak memory).
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "platform/files/XlsxWriter.h"
#include "platform/report/ReportOutput.h"
#include "registries/ClientListing.h"
#include "registries/ClientListingReport.h"
#include "registries/SpreadsheetImports.h"
#include "tests/support/TestDatabase.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

using namespace qv;

namespace {
// Times a workbook import and a PDF listing, both over the clients table of one test database.
// Unlike the database, the data module is local to each benchmark, and each benchmark empties the
// table before using it, so neither depends on rows left by the other. Memory is different: the
// peak belongs to the whole process, so the second benchmark's figure can't be lower than the
// first's. To see the listing's own peak, run it alone.
std::unique_ptr<test::TestDatabase> database;

// Linux gives ru_maxrss in kilobytes, hence the division. It is a high-water mark and doesn't fall
// when memory is freed.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}
} // namespace

static void BM_ClientImport10000Rows(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.xlsx"));
    {
        // The block closes and destroys the writer before the import opens the file, and keeps the
        // writing out of the timed loop.
        XlsxWriter w(path, XlsxWriter::Mode::RowByRow);
        w.writeText(1, 1, QStringLiteral("NOME"));
        // Row 1 is the heading, so the data fills rows 2 to 10001. Row 2 gets the phone
        // 98980000002 with a space at each end and an 11-digit number padded with zeros.
        for (int r = 2; r < 2 + bench::sized(10000, 50); ++r) {
            w.writeText(r, 1, QStringLiteral("CLIENTE IMPORTADO %1").arg(r));
            w.writeText(r, 2, QStringLiteral(" 9898%1 ").arg(r, 7, 10, QLatin1Char('0')));
            w.writeText(r, 3, QStringLiteral("RUA %1, %2").arg(r % 300).arg(r));
            w.writeText(r, 4, QStringLiteral("%1").arg(r, 11, 10, QLatin1Char('0')));
            w.writeDate(r, 5, QDate(1950, 1, 1).addDays(r));
            w.writeText(r, 6, QStringLiteral("%1").arg(r));
        }
        w.close();
    }
    Tdm dm(database->settings());
    for (auto _ : state) {
        // The import has to start from an empty table, but emptying it isn't part of what is
        // measured.
        state.PauseTiming();
        dm.ZConnection1.run(QStringLiteral("DELETE FROM clientes"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(ImportClients(dm, path));
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ClientImport10000Rows)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_ClientAnalyticListing20000ToPdf(benchmark::State& state) {
    Tdm dm(database->settings());
    dm.ZConnection1.run(QStringLiteral("DELETE FROM clientes"));
    // seq_1_to_N is MariaDB's built-in sequence table, one row per number, so no recursion limit
    // applies. The remainders give 20 cities of 1 000 clients each at the full size.
    dm.ZConnection1.run(
        QStringLiteral("INSERT INTO clientes (tipo, nome, cpf, endereco, bairro, cidade, estado, "
                       "fone1, cep) SELECT 'F', CONCAT('CLIENTE ', seq), LPAD(seq, 11, '0'), "
                       "CONCAT('RUA ', seq % 300), CONCAT('BAIRRO ', seq % 40), "
                       "CONCAT('CIDADE ', seq % 20), 'MA', '9832221234', '65000000' "
                       "FROM seq_1_to_%1")
            .arg(bench::sized(20000, 100)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.pdf"));
    ClientListingFilter f;
    // Breaking by city puts the 20 groups to use in the layout.
    f.breakBy = ClientListingFilter::BreakBy::Cidade;
    const ClientListingQuery q = ClientListing::analytic(f);
    for (auto _ : state) {
        // The query is opened inside the loop, so fetching the rows counts in both the time and
        // the peak.
        Query rows(dm.ZConnection1);
        ClientListing::open(rows, q);
        ClientListingReport report(ClientListingReport::Layout::Analitico, q, {}, rows);
        ReportOutput::toPdf(ReportDocument(report), path);
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_ClientAnalyticListing20000ToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    const int status = qv::bench::runBenchmarks(argc, argv);
    // The benchmarks' own data modules are gone by now, so nothing still uses the database.
    database.reset();
    return status;
}
