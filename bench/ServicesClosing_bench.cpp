// The closing report of services received for a month of 20,000 orders
// (30,000 payment rows, 40,000 items), its four listings rendered to PDF as
// the window prints them on a page printer and on the roll; 5 runs each
// (min/median/max).
#include "bench/BenchRun.h"
#include "bench/FiveRuns.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/report/ReportOutput.h"
#include "serviceorders/ServicesClosing.h"
#include "serviceorders/ServicesClosingReport.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qv;

namespace {

std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> data;

void seed(Connection& c) {
    // Set-based, from the server's sequence tables: 2,000 clients, 200
    // products, three cashiers, 20,000 orders paid over March (one in ten
    // cancelled afterwards), half of them in two kinds, two items each; 200
    // orders at the tiny size.
    const int orders = bench::sized(20000, 200);
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) SELECT seq, 'F', "
                         "CONCAT('CLIENTE ', seq) FROM seq_1_to_2000"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, servico, venda, undint) "
                         "SELECT seq, CONCAT('SERVICO ', seq), 'S', 'S', seq, 'UN' "
                         "FROM seq_1_to_200"));
    c.run(QStringLiteral("INSERT INTO usuarios (codigo, nome, senha) VALUES (71, 'MARIA', 'X'), "
                         "(72, 'JOANA', 'X'), (73, 'PAULO', 'X')"));
    c.run(QStringLiteral(
              "INSERT INTO pedidos (pedido, tipo, os_i, cliente, data, hora, subtotal, total, "
              "desconto, datapg, opcaixa, liberado) SELECT seq, IF(seq % 2 = 0, 'S', 'O'), "
              "IF(seq % 10 = 0, 5, 3), seq % 2000 + 1, '2025-03-01' + INTERVAL seq % 31 DAY, "
              "'10:00:00', 100, 100, 0, '2025-03-01' + INTERVAL seq % 31 DAY, 71 + seq % 3, "
              "71 + seq % 3 FROM seq_1_to_%1")
              .arg(orders));
    c.run(QStringLiteral("INSERT INTO pedidospg (pedido, formapgto, total, cliente, parcelas) "
                         "SELECT seq, ELT(seq % 4 + 1, 'AV', 'CC', 'CD', 'PI'), "
                         "IF(seq % 2 = 0, 60, 100), seq % 2000 + 1, 1 FROM seq_1_to_%1")
              .arg(orders));
    c.run(QStringLiteral("INSERT INTO pedidospg (pedido, formapgto, total, cliente, parcelas) "
                         "SELECT seq, 'CA', 40, seq % 2000 + 1, 1 FROM seq_1_to_%1 "
                         "WHERE seq % 2 = 0")
              .arg(orders));
    c.run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) "
                         "SELECT o.seq, (o.seq + i.seq) % 200 + 1, 'UN', 1, 50, 50 "
                         "FROM seq_1_to_%1 o, seq_1_to_2 i")
              .arg(orders));
    c.run(QStringLiteral("ANALYZE TABLE pedidos, pedidospg, movpedido, clientes, produtos, "
                         "usuarios"));
}

void BM_MonthToPdf(benchmark::State& state) {
    const bool receipt = state.range(0) == 1;
    QTemporaryDir dir;
    int files = 0;
    for (auto _ : state) {
        const auto p = ServicesClosing(*data).prepare(
            {QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"), QString()});
        Query rows(data->ZConnection1, QStringLiteral("ZQuery2"));
        files = 0;
        ServicesClosingReport::printAll(
            *data, ServicesClosing::plan(p, receipt), rows, [&](const ReportDocument& d) {
                ReportOutput::toPdf(d, dir.filePath(QStringLiteral("%1.pdf").arg(++files)));
            });
    }
    state.counters["pdfs"] = files;
    // QV_BENCH_KEEP_PDFS names a folder that keeps the last run's PDFs, to
    // compare the output of two builds.
    const QString keep = qEnvironmentVariable("QV_BENCH_KEEP_PDFS");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        for (int i = 1; i <= files; ++i) {
            const QString name = QStringLiteral("%1-%2.pdf").arg(receipt ? "roll" : "page").arg(i);
            QFile::remove(QDir(keep).filePath(name));
            QFile::copy(dir.filePath(QStringLiteral("%1.pdf").arg(i)), QDir(keep).filePath(name));
        }
    }
}

} // namespace

BENCHMARK(BM_MonthToPdf)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("roll")
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::fiveRuns);

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    data = std::make_unique<Tdm>(database->settings());
    seed(data->ZConnection1);
    std::printf(
        "seeded %d orders, %d payment rows\n",
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos")).toInt(),
        data->ZConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM pedidospg")).toInt());
    // PDFs kept to compare two builds print the same moment in their heading.
    if (!qEnvironmentVariableIsEmpty("QV_BENCH_KEEP_PDFS"))
        Clock::setFixed(QDateTime(QDate(2025, 4, 1), QTime(9, 30)));
    const int status = qv::bench::runBenchmarks(argc, argv);
    data.reset();
    database.reset();
    return status;
}
