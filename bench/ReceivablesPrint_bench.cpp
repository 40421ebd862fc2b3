// Printing receivables over a large table: a batch of 200 bank slips issued
// and laid out to PDF, the open-titles listing to PDF, and a 10,000-row
// workbook export. Titles: 50,000, of which 5,000 open.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "platform/report/ReportOutput.h"
#include "receivables/ReceivablesListing.h"
#include "receivables/ReceivablesListingReport.h"
#include "receivables/ReceivablesPrintouts.h"
#include "receivables/SlipIssue.h"
#include "receivables/TFrmBoletoBancario.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {
// Times three ways of putting receivables on paper or file: issuing slips and drawing them to PDF,
// the open-items listing to PDF, and a workbook export. Each benchmark opens its own Tdm and calls
// seed, and the first to do so fills the shared database, so any one of them can run alone. Output
// goes to a temporary directory that disappears with the benchmark.
std::unique_ptr<test::TestDatabase> database;
bool seeded = false;

void seed(Connection& c) {
    if (seeded)
        return;
    for (const char* t : {"docreceber", "clientes", "contascorrente", "rastro"})
        c.run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // This is an update, so it relies on the database already having its parametros row. The
    // account 237 named here is the one inserted next and the one the slips are issued for.
    c.run(QStringLiteral("UPDATE parametros SET juros1 = 3, multa1 = 2, contabanco = '237', "
                         "razaosocial = 'OTICA MODELO', cnpj = '12345678000195'"));
    c.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao, carteira, N_Numero, "
                         "agencia, agenciad, contacorrente, contacorrented) VALUES "
                         "('237', 'BRADESCO', 9, 1, 1234, '5', 12345, '6')"));
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, cpf) SELECT seq, 'F', "
                         "CONCAT('CLIENTE ', seq), '12345678909' FROM seq_1_to_1000"));
    // The first arg fills %1, the row count at the end of the text, and the second fills %2, the
    // limit of the S prefix: at full size S1 to S200, then A201 to A5000. The space in "seq % 90"
    // matters, since "%90" would be taken as a place marker.
    c.run(QStringLiteral(
              "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, "
              "valoratraso, localcob) SELECT 1 + seq % 1000, 'BL', CONCAT(IF(seq <= %2, 'S', 'A'), "
              "seq), '2024-01-02', '2024-05-20' + INTERVAL (seq % 90) DAY, 100 + seq % 50, "
              "100 + seq % 50, 100 + seq % 50, '237' FROM seq_1_to_%1")
              .arg(bench::sized(5000, 100))
              .arg(bench::sized(200, 10)));
    // Settled titles carry a payment date and the prefix P, which keeps them out of the LIKE 'S%'
    // reset in the slip benchmark.
    c.run(QStringLiteral(
              "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, "
              "valoratraso, pgto, valorpago, conta) SELECT 1 + seq % 1000, 'DP', CONCAT('P', seq), "
              "'2023-01-02', '2023-02-01' + INTERVAL (seq % 400) DAY, 80, 80, 80, "
              "'2023-02-01' + INTERVAL (seq % 400) DAY, 80, '237' FROM seq_1_to_%1")
              .arg(bench::sized(45000, 200)));
    c.run(QStringLiteral("ANALYZE TABLE docreceber"));
    seeded = true;
}

void BM_SlipBatchToPdf(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1);
    QTemporaryDir dir;
    SlipIssue issue(dm);
    // The letter is the prefix that seed gives to the first titles.
    const SlipIssue::Selection s{QStringLiteral("S"), {}, {}, {}};
    int issued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Blanks the bar codes left by the previous round, off the clock, so that each round
        // starts from the same state.
        dm.ZConnection1.run(
            QStringLiteral("UPDATE docreceber SET Codbarra = NULL WHERE doc LIKE 'S%'"));
        state.ResumeTiming();
        issued = issue.issue(QStringLiteral("237"), s, QStringLiteral("10:00:00"));
        // Declared before the slip that is built on it, so it is destroyed after it. It is opened
        // once issuing is done, so the print reads the rows as issue left them.
        Query rows(dm.ZConnection1);
        issue.openPrintRows(rows, QStringLiteral("237"), s);
        TFrmBoletoBancario slip(rows, issue.company(), 2, 3, TFrmBoletoBancario::Printer::Laser);
        ReportOutput::toPdf(ReportDocument(slip), dir.filePath("slips.pdf"));
    }
    state.counters["slips"] = issued;
}

void BM_OpenListingToPdf(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1);
    QTemporaryDir dir;
    CompanyHeading company;
    company.razaosocial = QStringLiteral("OTICA MODELO");
    for (auto _ : state) {
        // The listing object is a temporary that ends with this statement; its result stays in
        // dm.DocReceberGeral, where the report picks it up. Loading is therefore part of the
        // measured time.
        ReceivablesListing(dm).loadOption(ReceivablesListing::Option::EmAberto, QDate(2024, 6, 1));
        ReceivablesListingReport report(
            ReceivablesListingReport::Layout::OpenItems,
            QStringLiteral("Relatório Documentos à Receber - em Aberto"), company,
            dm.DocReceberGeral);
        ReportOutput::toPdf(ReportDocument(report), dir.filePath("listing.pdf"));
    }
    state.counters["rows"] = dm.DocReceberGeral.recordCount();
}

void BM_Xlsx10000(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1);
    // Opened once, ahead of the loop, so the timing covers the export and not this query. Ordering
    // by D.cod before the limit makes the choice of rows repeatable.
    Tdm::reopenOn(dm.DocReceberGeral,
                  {QStringLiteral("select C.nome,D.doc,D.emissao,D.vencto,D.liquido,"),
                   QStringLiteral("D.tipo,D.cod,D.atraso,D.valoratraso,D.juros1,D.multa1,"),
                   QStringLiteral("D.pgto,D.valorpago,D.N_numero,D.cliente,D.nf"),
                   QStringLiteral("from Clientes C, DocReceber D"),
                   QStringLiteral("where (D.cliente=C.codigo) order by D.cod limit 10000")});
    // The count itself is dropped; calling it here keeps whatever work it causes out of the timed
    // loop.
    dm.DocReceberGeral.recordCount();
    QTemporaryDir dir;
    for (auto _ : state)
        ReceivablesPrintouts::exportXlsx(dm.DocReceberGeral, QStringLiteral("Relatório"),
                                         dir.filePath("export.xlsx"));
}
} // namespace

BENCHMARK(BM_SlipBatchToPdf)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(3));
BENCHMARK(BM_OpenListingToPdf)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(3));
BENCHMARK(BM_Xlsx10000)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(3));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    // Must precede the QApplication, whose constructor loads the platform plugin. It replaces any
    // value already set, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    const int status = qv::bench::runBenchmarks(argc, argv);
    database.reset();
    return status;
}
