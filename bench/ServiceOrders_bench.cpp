// The service-order window's list and row click over 20,000 orders and
// 60,000 items: opening the list (its first screen of rows and the whole
// of it) and loading one order as a row click does (order and client, items,
// total and prescription).
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "serviceorders/OpticsOrderEntry.h"
#include "serviceorders/OrderBook.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {

const int kOrders = bench::sized(20000, 200);

std::unique_ptr<test::TestDatabase> database;
// One data module serves the seed and the benchmarks, so they all share its connection
// ZConnection1.
std::unique_ptr<Tdm> data;

void seed(Connection& c) {
    // Set-based, from the server's sequence tables: 2,000 clients, 200
    // products, 20,000 orders of both types in every state, three items each.
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, fone1) SELECT seq, 'F', "
                         "CONCAT('CLIENTE ', seq), '11987654321' FROM seq_1_to_2000"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, servico, venda, undint, "
                         "tempo) SELECT seq, CONCAT('SERVICO ', seq), 'S', 'S', seq, 'UN', '0030' "
                         "FROM seq_1_to_200"));
    // Even orders get type S and odd ones O, and the state goes round 0, 1, 2, 3, 5 by the
    // remainder of 5. Order 7 is of type O in state 2, for client 8. Subtotal and total are left
    // at 0, though the items inserted next add up to 30 an order.
    c.run(
        QStringLiteral(
            "INSERT INTO pedidos (pedido, tipo, os_i, cliente, data, hora, datap, horap, subtotal, "
            "total) SELECT seq, IF(seq % 2 = 0, 'S', 'O'), ELT(seq % 5 + 1, 0, 1, 2, 3, 5), "
            "seq % 2000 + 1, '2025-03-01' + INTERVAL seq % 60 DAY, '10:00:00', "
            "'2025-03-05' + INTERVAL seq % 90 DAY, LPAD(seq % 2400, 4, '0'), 0, 0 "
            "FROM seq_1_to_%1")
            .arg(kOrders));
    // Joining the two sequences with no condition pairs each order with i = 1, 2 and 3, so order 1
    // gets products 3, 4 and 5.
    c.run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) "
                         "SELECT o.seq, (o.seq + i.seq) % 200 + 1, 'UN', 1, 10, 10 "
                         "FROM seq_1_to_%1 o, seq_1_to_3 i")
              .arg(kOrders));
    // Only odd orders get a row here, matching the type O given to them above.
    c.run(QStringLiteral("INSERT INTO pedidosot (pedido, armacaoO) SELECT seq, 'N' FROM "
                         "seq_1_to_%1 WHERE seq % 2 = 1")
              .arg(kOrders));
    c.run(QStringLiteral("ANALYZE TABLE pedidos, movpedido, clientes, produtos, pedidosot"));
}

void BM_ServiceOrderList_FirstScreen(benchmark::State& state) {
    Query list(data->ZConnection1);
    for (auto _ : state) {
        // The list is reopened in each pass, so the time includes running the statement again and
        // not just fetching from an open result.
        Tdm::reopenOn(list, OrderBook::listSql(), {QStringLiteral("S")});
        list.fetchMore(40);
        benchmark::DoNotOptimize(list.fetchedRows());
    }
}
BENCHMARK(BM_ServiceOrderList_FirstScreen)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::sized(0.5, 0.01));

void BM_ServiceOrderList_Whole(benchmark::State& state) {
    Query list(data->ZConnection1);
    for (auto _ : state) {
        Tdm::reopenOn(list, OrderBook::listSql(), {QStringLiteral("S")});
        // Asking for the count in place of a fetch of 40 rows is what makes this the reading of
        // the whole list.
        benchmark::DoNotOptimize(list.recordCount());
    }
    state.counters["rows"] = list.recordCount();
}
BENCHMARK(BM_ServiceOrderList_Whole)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::sized(0.5, 0.01));

void BM_RowClick(benchmark::State& state) {
    OrderBook book(*data);
    OpticsOrderEntry optics(*data);
    int pedido = 1;
    for (auto _ : state) {
        // Spreads the clicks instead of walking neighbouring orders: 1, 7921, 15841, 3761. The
        // remainder plus one stays within 1 and kOrders. At 20,000 orders the cycle has 250
        // different orders, all odd, so each one clicked has its row in pedidosot.
        pedido = (pedido + 7919) % kOrders + 1;
        benchmark::DoNotOptimize(book.header(pedido));
        benchmark::DoNotOptimize(book.items(pedido, true));
        benchmark::DoNotOptimize(book.itemsTotal(pedido));
        benchmark::DoNotOptimize(optics.prescription(pedido));
    }
}
BENCHMARK(BM_RowClick)->Unit(benchmark::kMillisecond)->MinTime(bench::sized(0.5, 0.01));

} // namespace

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    data = std::make_unique<Tdm>(database->settings());
    seed(data->ZConnection1);
    const int status = qv::bench::runBenchmarks(argc, argv);
    // The data module goes before the database because its connection was opened with that
    // database's settings.
    data.reset();
    database.reset();
    return status;
}
