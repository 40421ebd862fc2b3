// A long listing to PDF: two nested groups with sums, a masked money
// column and "Página n de m" (so the engine lays the report out twice).
// Prints the time per run and the process's peak memory after it.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace qv;

namespace {

// Builds a sales listing grouped by state and city from rows made in memory, and times its
// conversion to PDF at two sizes. The report keeps a pointer to the rows and reads them while it
// is laid out; no database is involved. The generator has to deliver rows already ordered by state
// and city, since the groups follow the row order. After the timed loop the benchmark reports the
// file size and the process's peak memory.
class SalesListing : public Report {
public:
    explicit SalesListing(RowSource& rows) : Report(QStringLiteral("Listagem de Vendas")) {
        // A4 is 210 mm wide, so margins of 10 leave 190. The right-hand columns end exactly there
        // (150 + 40), as does the footer line.
        page() = PageSetup::a4().margins(10);
        // The address is kept, not a copy, so the rows must outlive the report.
        setRows(&rows);
        auto& head = pageHeader(14);
        head.label(QStringLiteral("Relatório de Vendas por Estado e Cidade"), {0, 0, 130, 6})
            .fontSize(12)
            .bold();
        head.date({150, 0, 40, 5}).align(Qt::AlignRight);
        head.pageOfPages({150, 6, 40, 5}).align(Qt::AlignRight);
        auto& cols = columnHeader(6);
        cols.label(QStringLiteral("Documento"), {0, 0, 30, 5}).bold();
        cols.label(QStringLiteral("Cliente"), {32, 0, 90, 5}).bold();
        cols.label(QStringLiteral("Data"), {124, 0, 24, 5}).bold();
        cols.label(QStringLiteral("Valor"), {150, 0, 40, 5}).bold().align(Qt::AlignRight);
        groupHeader(7, QStringLiteral("estado"))
            .field("estado", {0, 1, 60, 5})
            .prefix(QStringLiteral("Estado: "))
            .bold();
        groupHeader(6, QStringLiteral("cidade")).field("cidade", {5, 0, 80, 5}).bold();
        auto& row = detail(4.5);
        row.field("doc", {0, 0, 30, 4}).mask(DisplayMask::number(QStringLiteral("000,000,000")));
        row.field("nome", {32, 0, 90, 4});
        row.field("data", {124, 0, 24, 4}).mask(DisplayMask::date());
        row.field("valor", {150, 0, 40, 4}).mask(DisplayMask::money()).align(Qt::AlignRight);
        // Groups are numbered in the order their headers were added: 0 is estado, 1 is cidade.
        // Swapping the two groupHeader calls would put these totals under the wrong group.
        auto& cityEnd = groupFooter(*groups()[1], 6);
        cityEnd.field("cidade", {32, 0, 90, 5}).prefix(QStringLiteral("Total de "));
        cityEnd.sum("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).align(Qt::AlignRight);
        auto& stateEnd = groupFooter(*groups()[0], 7);
        stateEnd.field("estado", {32, 0, 90, 5}).prefix(QStringLiteral("Total do estado "));
        stateEnd.sum("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).align(Qt::AlignRight);
        auto& end = summary(8);
        end.label(QStringLiteral("Total geral"), {32, 1, 60, 5}).bold();
        end.sum("valor", {150, 1, 40, 5}).mask(DisplayMask::money()).align(Qt::AlignRight);
        end.count({100, 1, 40, 5}).prefix(QStringLiteral("Linhas: "));
        auto& foot = pageFooter(6);
        foot.line({0, 0.5}, {190, 0.5});
        foot.label(QStringLiteral("Quorvin"), {0, 1, 40, 4});
        foot.label(QStringLiteral("Tessaly Sistemas"), {150, 1, 40, 4}).align(Qt::AlignRight);
    }
};

TableRows makeRows(int n) {
    TableRows rows({"estado", "cidade", "doc", "nome", "data", "valor"});
    const char* states[] = {"MG", "RJ", "SP"};
    for (int i = 0; i < n; ++i) {
        // Integer division cuts the rows into three contiguous blocks, and the next line cuts each
        // block into 20 cities. With n = 5000, row 2500 gives state 7500 / 5000 = 1 (RJ) and city
        // 30 % 20 = 10. The city number wraps exactly where the state changes, so neither group is
        // split. With n = 0 the loop never divides.
        const int state = i * 3 / n;
        const int city = (i * 60 / n) % 20;
        // Values must follow the column order given to the TableRows constructor.
        rows.append({QString::fromLatin1(states[state]),
                     QStringLiteral("CIDADE %1").arg(city, 2, 10, QLatin1Char('0')), 100000 + i,
                     QStringLiteral("CLIENTE DE TESTE NÚMERO %1").arg(i),
                     QDate(2024, 1, 1).addDays(i % 365), (i % 997) * 1.37 + 0.05});
    }
    return rows;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark for the whole process and never
    // goes down.
    return usage.ru_maxrss / 1024.0;
}

} // namespace

static void BM_ListingToPdf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TableRows rows = makeRows(n);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    for (auto _ : state) {
        SalesListing report(rows);
        ReportOutput::toPdf(ReportDocument(report), path);
    }
    state.counters["rows"] = n;
    // Read before dir goes out of scope, which deletes the file.
    state.counters["pdf_MB"] = QFileInfo(path).size() / 1048576.0;
    state.counters["peak_MB"] = peakMegabytes();
}
// The smaller size is registered first; after a larger one, its peak memory figure would just
// repeat the larger peak.
BENCHMARK(BM_ListingToPdf)
    ->Arg(bench::sized(5000, 100))
    ->Arg(bench::sized(20000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    // Keeps a platform chosen by the caller, and must run before QGuiApplication reads the
    // variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int status = qv::bench::runBenchmarks(argc, argv);
    return status;
}
