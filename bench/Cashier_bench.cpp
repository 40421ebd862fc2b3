// The cashier choosing an order whose client has 5,000 titles (half of them
// settled) among 100,000 titles of 2,000 clients: the click on the list as
// the window runs it (the order's items, the client's open balance and the
// amounts written into the edits). Tiny: 100 titles, 2 each for the others.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "platform/ui/TEditAlinh.h"
#include "serviceorders/TFrmVendaRefaturar.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {

std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> data;

void seed(Connection& c) {
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) SELECT seq, 'F', "
                         "CONCAT('CLIENTE ', LPAD(seq, 4, '0')) FROM seq_1_to_2000"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, servico, venda, undint) "
                         "SELECT seq, CONCAT('SERVICO ', seq), 'S', 'S', seq, 'UN' FROM "
                         "seq_1_to_200"));
    // 200 orders at the cashier, the first of client 1, three items each.
    c.run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente, data, hora, "
                         "subtotal, total) SELECT seq, 'S', 2, (seq - 1) * 10 + 1, "
                         "'2025-03-05', '10:00:00', 30, 30 FROM seq_1_to_200"));
    c.run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) SELECT "
                         "o.seq, (o.seq + i.seq) % 200 + 1, 'UN', 1, 10, 10 FROM seq_1_to_200 o, "
                         "seq_1_to_3 i"));
    // Client 1: 5,000 titles, every other one settled; the others 50 each.
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                         "liquido, pgto) SELECT 1, 'FD', seq, '2024-01-01', '2024-01-01' + "
                         "INTERVAL seq % 400 DAY, 10, 10, IF(seq % 2 = 0, '2024-06-01', NULL) "
                         "FROM seq_1_to_%1")
              .arg(bench::sized(5000, 100)));
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                         "liquido, pgto) SELECT c.seq, 'FD', t.seq, '2024-01-01', '2024-02-01', "
                         "10, 10, IF(t.seq % 2 = 0, '2024-06-01', NULL) FROM seq_2_to_2000 c, "
                         "seq_1_to_%1 t")
              .arg(bench::sized(50, 2)));
    c.run(QStringLiteral("ANALYZE TABLE pedidos, movpedido, clientes, produtos, docreceber"));
}

void BM_ChooseOrderOfClientWith5000Titles(benchmark::State& state) {
    TFrmVendaRefaturar w;
    w.FormShow();
    Query& list = w.venda();
    int row = 0;
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.valueAt(r, list.fieldByName(QStringLiteral("pedido")).index()).toInt() == 1)
            row = r;
    for (auto _ : state) {
        // Away and back, so the items are loaded again as on a real click.
        list.moveTo(row == 0 ? 1 : 0);
        list.moveTo(row);
        w.DBGrid1CellClick();
        benchmark::DoNotOptimize(w.edareceber->text());
    }
    state.SetLabel(w.edareceber->text().toStdString());
}
BENCHMARK(BM_ChooseOrderOfClientWith5000Titles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    data = std::make_unique<Tdm>(database->settings());
    dm = data.get();
    seed(data->ZConnection1);
    const int status = qv::bench::runBenchmarks(argc, argv);
    dm = nullptr;
    data.reset();
    database.reset();
    return status;
}
