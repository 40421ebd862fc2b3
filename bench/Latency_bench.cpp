// The counter's paths on a slow link: every connection of the program goes
// through a relay that holds each packet 10 ms each way (20 ms a round
// trip), as a branch reaching the shop's server over a VPN. For each path it
// prints the round trips and the time of its first run, the first on its
// connection, and of the 4 runs after it (min/median/max):
//   login and main window; opening a sale (F8); adding one item by barcode;
//   closing a 20-item sale paid by card in 12 instalments with one bonus
//   product; receiving an order at the cashier by card; settling a
//   receivable partially; the sales browser's month list; the receivables
//   "Em Aberto" consult.
// Each path runs twice: in clear to the server's own address, and over TLS
// to it as another machine (127.0.0.2, the certificate verified against the
// server's authority), where only the connect should cost more; the
// connect alone is measured both ways and its extra cost printed.
// QV_RELAY_DELAY_US sets the one-way hold in microseconds (0: no delay;
// the tiny size holds nothing and runs each path once).
#include "BuildSettings.h"
#include "app/LoginCheck.h"
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/ReconnectDatabase.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "receivables/DepositSettlement.h"
#include "receivables/ReceivableSettlement.h"
#include "receivables/ReceivablesConsult.h"
#include "sales/SaleClosing.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"
#include "sales/SalesBrowserQuery.h"
#include "serviceorders/OrderReceipt.h"
#include "tests/support/DelayRelay.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

// Iterations of each path on each link. The first sample gets columns of its own in the table, so
// a single run leaves the other columns empty.
const int kRuns = bench::runs(5);
// The products have codes 101 to 120. The sale that BM_CloseSale closes has one line for each, so
// this is its item count too.
constexpr int kProducts = 20;

// The relays forward to this database's server, so main() drops them first.
std::unique_ptr<test::TestDatabase> database;
// The relay in clear (127.0.0.1) and the one over TLS (127.0.0.2); a
// benchmark's argument picks one.
std::unique_ptr<test::DelayRelay> relays[2];
// Indexed by the benchmark's argument like the relays. The suffix keeps the samples of the two
// links apart: "connect" and "connect over TLS" are separate rows.
const char* const kLinkNames[2] = {"", " over TLS"};

test::DelayRelay& relayOf(const benchmark::State& state) {
    return *relays[state.range(0)];
}

struct Sample {
    long long roundTrips = 0;
    double seconds = 0.0;
};
// A vector and not a map, so the table lists the paths in the order they were first measured.
std::vector<std::pair<std::string, std::vector<Sample>>> results;

// Finds the path's samples or adds an empty entry for it. The reference holds only until another
// path is added, as that may move the vector's elements.
std::vector<Sample>& samplesOf(const std::string& path) {
    for (auto& [name, samples] : results)
        if (name == path)
            return samples;
    results.emplace_back(path, std::vector<Sample>{});
    return results.back().second;
}

// Times `path` alone; what prepares it runs outside.
void measure(benchmark::State& state, const std::string& path, const std::function<void()>& run) {
    const std::string name = path + kLinkNames[state.range(0)];
    test::DelayRelay& relay = relayOf(state);
    // The relay's count keeps running, so a path's own trips are the difference of two readings.
    // Work over a direct connection does not pass the relay and is not counted.
    const long long before = relay.roundTrips();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long trips = relay.roundTrips() - before;
    // The benchmarks are registered with UseManualTime(), so this is the time the library reports
    // for the iteration.
    state.SetIterationTime(seconds);
    // Overwritten on each iteration, so the library's output shows the last run's trips; the
    // samples keep them all for the table.
    state.counters["round_trips"] = static_cast<double>(trips);
    samplesOf(name).push_back({trips, seconds});
}

// The test database's settings, led through the relay of the link under test. Only the second link
// gets the authority's certificate, which is what asks for TLS.
ConnectionSettings slowSettings(const benchmark::State& state) {
    ConnectionSettings s = relayOf(state).through(database->settings());
    if (state.range(0) == 1)
        s.caFile = QString::fromUtf8(build::kSourceDir) + QStringLiteral("/var/tls/ca.pem");
    return s;
}

// Runs on a direct connection before the relays exist. The benchmarks use these codes literally
// (seller 5, clients 9 and 10, card companies 9001 and 9017, products 101 to 120, 301 and 900), so
// a change here has to be carried over to them.
void seed(Connection& c) {
    TransactionGuard guard(c);
    c.run(QStringLiteral(
        "UPDATE parametros SET fantasia = 'OTICA CENTRAL', DescMax = 100, juros1 = 3, multa1 = "
        "2, contabanco = '237', pedido = 1000"));
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda, "
                         "comissao) VALUES (5, 'F', 'ANA PAULA', 'ANA', 0, 3)"));
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, dias, perc, planoconta) "
                         "VALUES (9, 'F', 'MARIA', NULL, NULL, NULL), "
                         "(9001, 'C', 'REDE CARTOES', 30, 2, NULL), "
                         "(10, 'F', 'JOAO DA SILVA', NULL, NULL, '31101001')"));
    // The credit-card operator the cashier titles card payments to comes
    // with every database; the shop sets its fee and days.
    c.run(QStringLiteral("UPDATE clientes SET dias = 30, perc = 3 WHERE codigo = 9017"));
    // seq_1_to_1000 is a virtual table of MariaDB's Sequence engine. It yields clients 101 to
    // 1100, the range that the titles and sales below reach with 101 + seq % 1000.
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) SELECT 100 + seq, 'F', "
                         "CONCAT('CLIENTE ', seq) FROM seq_1_to_1000"));
    c.run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                         "('237', 'BRADESCO')"));
    // The settlement path names an account by its whole key text, "3.1.1.01.001 VENDAS", so that
    // text must stay the same in both places.
    c.run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                         "('311', 'RECEITAS', '3.1.1 RECEITAS'), "
                         "('31101001', 'VENDAS', '3.1.1.01.001 VENDAS'), "
                         "('31101002', 'JUROS RECEBIDOS', '3.1.1.01.002 JUROS RECEBIDOS')"));
    c.run(QStringLiteral("UPDATE usuarios SET contasreceber = '5' WHERE nome = 'ADMIN'"));
    // For i = 3 this gives code 103, price 13, group '0103' and barcode 7891000000103, the one
    // BM_AddItemByBarcode looks up. The groups go round from '0100' to '0103'.
    for (int i = 1; i <= kProducts; ++i)
        c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, grupo, "
                             "undint, custo, codbarra) VALUES (?, ?, 'S', ?, 1000000, ?, 'UN', 1, "
                             "?)"),
              {100 + i, QStringLiteral("PRODUTO %1").arg(i), 10.0 + i,
               QStringLiteral("01%1").arg(i % 4, 2, 10, QLatin1Char('0')),
               QStringLiteral("7891000%1").arg(100 + i, 6, 10, QLatin1Char('0'))});
    // Product 900 costs nothing and is tied to group '0101' just below. Product 301 at 150 is the
    // one on the cashier's orders.
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, grupo, "
                         "undint, custo) VALUES (900, 'BRINDE', 'S', 0, 1000000, '0999', 'UN', 1), "
                         "(301, 'ARMACAO ACETATO', 'S', 150, 1000000, 'ARM', 'PC', 60)"));
    // Group '0101' holds products 101, 105, 109, 113 and 117, which are in the 20-item sale, so
    // closing that sale meets the bonus product.
    c.run(QStringLiteral("INSERT INTO produtos_composto (produto, grupo, qtd) VALUES "
                         "(900, '0101', 1)"));
    // The receivables: 2,000 open titles, 8,000 settled.
    c.run(QStringLiteral(
        "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, valoratraso) "
        "SELECT 101 + seq % 1000, 'DP', CONCAT('A', seq), '2024-01-02', "
        "'2024-05-19' - INTERVAL (seq % 90) DAY, 100, 100, 100 FROM seq_1_to_2000"));
    // Paid in full on the due date, from 2023-02-01 to 2024-03-06. The payment date and amount are
    // what set these titles apart from the open ones.
    c.run(QStringLiteral(
        "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, valoratraso, "
        "pgto, valorpago, conta) SELECT 101 + seq % 1000, 'DP', CONCAT('P', seq), '2023-01-02', "
        "'2023-02-01' + INTERVAL (seq % 400) DAY, 80, 80, 80, '2023-02-01' + INTERVAL (seq % 400) "
        "DAY, 80, '237' FROM seq_1_to_8000"));
    // The sales browser's month: about 1,700 closed sales of four items.
    c.run(QStringLiteral(
        "INSERT INTO venda (vendaI, formapagto, cliente, vendedor, itens, subtotal, desconto, "
        "total, fechada, `data`, operador, `local`) SELECT CONCAT('9', LPAD(seq % 20, 2, '0'), "
        "'-', LPAD(seq, 6, '0')), ELT(seq % 4 + 1, 'AV', 'CC', 'CD', 'FD'), 101 + seq % 1000, 5, "
        "4, 100, 0, 100, 'S', '2024-02-15' + INTERVAL (seq DIV 57) DAY, 'ANA', '1' FROM "
        "seq_1_to_5000"));
    // The inner select deals 20,000 rows out over sales 1 to 5000: rows 1, 5001, 10001 and 15001
    // go to sale 1. The number is built as in the sales above ('901-000001' for sale 1), so the
    // two tables join, and four lines of 25 make up the sale's 100.
    c.run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, qtd, VlrUnit, "
        "VlrTotal, `local`) SELECT CONCAT('9', LPAD(s % 20, 2, '0'), '-', LPAD(s, 6, '0')), "
        "101 + s % 1000, 101 + seq % 20, '2024-02-15' + INTERVAL (s DIV 57) DAY, 'SV', 1, 25, 25, "
        "'1' FROM (SELECT seq, (seq - 1) % 5000 + 1 AS s FROM seq_1_to_20000) m"));
    // Gives the optimizer fresh statistics after the bulk load, so its plans do not rest on those
    // of nearly empty tables. The statement commits implicitly, so whatever is added after it is
    // no longer in one transaction with the rows above.
    c.run(QStringLiteral("ANALYZE TABLE venda, movestoque, clientes, produtos, docreceber"));
    guard.commit();
}

// The connect alone: the session's opening and its settings, the TLS
// handshake and the certificate's check on the second link.
void BM_Connect(benchmark::State& state) {
    // A new Connection for each run, so each sample is a full connect. Building the object,
    // setting it up and closing it stay outside the measured call.
    for (auto _ : state) {
        Connection c;
        c.setSettings(slowSettings(state));
        measure(state, "connect", [&] { c.open(); });
    }
}
BENCHMARK(BM_Connect)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Login and main window -----------------------------------------------------

void BM_LoginAndMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        // The module is built, connected and destroyed inside the measured call. Unlike the paths
        // that share one module, this one pays for a new connection in the later runs too.
        measure(state, "login and main window", [&] {
            Tdm module(slowSettings(state));
            // The global module pointer is lent to the local module for the run and handed back
            // before that is destroyed, so it does not dangle between runs.
            Tdm* previous = dm;
            dm = &module;
            module.ZConnection1.open();
            {
                // The login box on top of the main window, whose building
                // reads nothing from the server.
                LoginCheck login(module);
                login.findUser(QStringLiteral("ADMIN"), true);
                // A refused login would skip the work this path is meant to time, so the program
                // stops at once and prints no misleading figure.
                if (!login.passwordMatches(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")))
                    std::abort();
                session().setUserName(QStringLiteral("ADMIN"));
                // What the main window does once the user is in.
                const QString tradeName =
                    ShopParameters::read(module.ZConnection1).heading.fantasia;
                DepositSettlement(module).BaixarCartoes();
                session().setTradeName(tradeName);
            }
            dm = previous;
        });
    }
}
BENCHMARK(BM_LoginAndMainWindow)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The checkout -----------------------------------------------------------

SaleOpening::Request openingRequest(const Salesperson& s) {
    // The same day main() fixes the clock to, so the sale's date and the program's "today" agree.
    return {s, QDate(2025, 3, 5), QStringLiteral("1"), QStringLiteral("1 - OTICA CENTRAL")};
}

// The connect happens before the loop and is not in the samples. dm points to the module while the
// path runs and is cleared before the module goes out of scope.
void BM_OpenSale(benchmark::State& state) {
    Tdm module(slowSettings(state));
    dm = &module;
    module.ZConnection1.open();
    for (auto _ : state) {
        measure(state, "opening a sale (F8)", [&] {
            // Part of the measured path, so whatever it asks of the server counts among the round
            // trips of opening a sale.
            if (!ReconnectDatabase())
                std::abort();
            SaleOpening opening(module);
            // The seller must be one that seed() wrote, because the optional is dereferenced
            // without a test.
            const std::optional<Salesperson> s = opening.findSalesperson(QStringLiteral("5"));
            benchmark::DoNotOptimize(opening.IniciarVenda(openingRequest(*s)));
        });
    }
    dm = nullptr;
}
BENCHMARK(BM_OpenSale)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AddItemByBarcode(benchmark::State& state) {
    Tdm module(slowSettings(state));
    dm = &module;
    // One sale takes the items of all runs. It is opened through the same module before the loop,
    // so the connection has already been used when the first sample starts.
    const QString vendaI =
        SaleOpening(module).IniciarVenda(openingRequest({5, QStringLiteral("ANA")}));
    // The item's number within the sale: it goes on from run to run, so no two runs write the same
    // one.
    int seq = 0;
    for (auto _ : state) {
        measure(state, "adding one item by barcode", [&] {
            // As the checkout does it: the product, then the item with the
            // sale's new count and total.
            SaleItems items(module);
            // Finds product 103 at 13. The price passed on is the one this lookup returned, so the
            // second call depends on the first.
            const SaleItems::Product p = items.findProduct(QStringLiteral("7891000000103"));
            benchmark::DoNotOptimize(items.addItem(vendaI, ++seq, p.codigo, 1, p.venda));
        });
    }
    dm = nullptr;
}
BENCHMARK(BM_AddItemByBarcode)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// An open sale of kProducts items (written on the fast path), and the
// request that closes it by card in 12 instalments.
SaleClosing::Request openTwentyItemSale(Tdm& fast) {
    // Goes through the direct connection it is given, so the opening and the 20 items add neither
    // delay nor trips to the measured link.
    const QString vendaI =
        SaleOpening(fast).IniciarVenda(openingRequest({5, QStringLiteral("ANA")}));
    double total = 0;
    // Two of each product at its seeded price, 11 to 30. The line totals are added up here because
    // the request carries the sale's subtotal itself.
    for (int i = 1; i <= kProducts; ++i)
        total += SaleItems(fast).IncluirItemVenda(vendaI, i, 100 + i, 2, 10.0 + i).total;
    SaleClosing::Request r;
    r.vendaI = vendaI;
    r.kind = QStringLiteral("CC");
    r.kindText = QStringLiteral("CC - CARTAO CREDITO");
    // The client stands here twice, as a number and as the text of its field; the two must name
    // the same client, MARIA of seed().
    r.cliente = 9;
    r.clienteField = QStringLiteral("9");
    r.cartao = QStringLiteral("9001");
    r.cartaoNome = QStringLiteral("REDE CARTOES");
    r.parcelas = 12;
    r.desconto = 10;
    // The percentage that matches the fixed discount of 10: on a total of 820 it is about 1.22.
    r.descontoP = 10.0 / total * 100.0;
    r.descontoPText = QStringLiteral("1,00");
    r.subtotal = total;
    r.total = total - 10;
    r.paidText = QStringLiteral("0,00");
    r.changeText = QStringLiteral("0,00");
    r.operador = QStringLiteral("ANA");
    r.vendedor = 5;
    r.tradeName = QStringLiteral("OTICA CENTRAL");
    r.shopName = QStringLiteral("OTICA CENTRAL");
    return r;
}

// Two modules on one server: the direct one prepares sales, the one behind the relay closes them.
// Closing uses a sale up, so each run gets a fresh one.
void BM_CloseSale(benchmark::State& state) {
    Tdm fast(database->settings());
    Tdm module(slowSettings(state));
    dm = &module;
    module.ZConnection1.open();
    for (auto _ : state) {
        // The pause keeps the preparation out of the library's own timers. The reported time comes
        // from measure(), which starts after it.
        state.PauseTiming();
        const SaleClosing::Request r = openTwentyItemSale(fast);
        state.ResumeTiming();
        measure(state, "closing a 20-item sale, card in 12",
                [&] { benchmark::DoNotOptimize(SaleClosing(module).FinalizarVenda(r)); });
    }
    dm = nullptr;
}
BENCHMARK(BM_CloseSale)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The cashier --------------------------------------------------------------

void BM_CashierReceiptByCard(benchmark::State& state) {
    // The orders are written over this direct module, so only the receipt itself crosses the
    // relay.
    Tdm fast(database->settings());
    Tdm module(slowSettings(state));
    dm = &module;
    session().setUserName(QStringLiteral("ADMIN"));
    module.ZConnection1.open();
    // The first link starts at order 5001 and the second at 6001. The number grows by one with
    // each run, so the two stay apart up to 1,000 runs a link.
    int pedido = 5000 + 1000 * static_cast<int>(state.range(0)); // each link its own orders
    for (auto _ : state) {
        state.PauseTiming();
        ++pedido;
        // One line of product 301 at 150, equal to the total of the order written next and to the
        // amount the request pays.
        fast.ZConnection1.run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, "
                                             "unit, total) VALUES (?, 301, 'UN', 1, 150, 150)"),
                              {pedido});
        fast.ZConnection1.run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, cliente, "
                                             "vendedor, subtotal, total, os_i, `data`, hora) "
                                             "VALUES (?, 'S', 10, 5, 150, 150, 2, '2025-03-05', "
                                             "'09:00:00')"),
                              {pedido});
        OrderReceipt::Request r;
        r.pedido = pedido;
        r.nome = QStringLiteral("JOAO DA SILVA");
        r.total = 150;
        // The texts repeat the figures as the screen's fields hold them, with a decimal comma. The
        // whole 150 is under credit and the other means of payment are at zero, in step with the
        // single entry in split.
        r.subtotalText = r.totalText = r.creditoText = r.pagoText = QStringLiteral("150,00");
        r.descontoText = r.dinheiroText = r.depositoText = r.debitoText = r.chequeText =
            r.faturadoText = r.trocoText = QStringLiteral("0,00");
        // The full amount on card company 9017, the one whose days and fee seed() sets.
        r.split.push_back({QStringLiteral("CC"), 150, 9017, 1});
        r.operador = QStringLiteral("ADMIN");
        state.ResumeTiming();
        measure(state, "receiving an order at the cashier, card",
                [&] { benchmark::DoNotOptimize(OrderReceipt(module).FecharRecebimento(r)); });
    }
    dm = nullptr;
}
BENCHMARK(BM_CashierReceiptByCard)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Receivables --------------------------------------------------------------

void BM_SettleReceivablePartially(benchmark::State& state) {
    // Writes the titles to be settled over the direct link. A settlement changes its title, so
    // each run gets a new one.
    Tdm fast(database->settings());
    Tdm module(slowSettings(state));
    dm = &module;
    session().setUserName(QStringLiteral("ADMIN"));
    module.ZConnection1.open();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Documents are numbered 771, 772 and so on, and start again at 771 on the second link.
        // The settlement is given the row's own id, so the repeated number does not matter for
        // telling it which title is meant.
        fast.ZConnection1.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, "
                                             "vencto, valor, liquido, valoratraso) VALUES (10, "
                                             "'DP', ?, '2024-01-02', '2024-05-10', 100, 100, 100)"),
                              {QStringLiteral("77%1").arg(++n)});
        ReceivableSettlement::Input in;
        // LAST_INSERT_ID() is kept per connection, so it has to be asked on the one that did the
        // insert, before another insert there.
        in.cod = fast.ZConnection1.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
        in.cliente = QStringLiteral("10");
        in.clienteNome = QStringLiteral("JOAO DA SILVA");
        in.doc = QStringLiteral("77%1").arg(n);
        // Account and plan entry are given by their texts, not their codes, and must match the
        // rows written by seed().
        in.conta = QStringLiteral("BRADESCO");
        in.planoconta = QStringLiteral("3.1.1.01.001 VENDAS");
        in.pgto = QStringLiteral("20/05/2024");
        in.liquido = QStringLiteral("100,00");
        // 60,00 of the 100,00 due leaves 40,00, which makes this the partial case.
        in.valorpago = QStringLiteral("60,00");
        in.split = true;
        state.ResumeTiming();
        measure(state, "settling a receivable partially",
                [&] { benchmark::DoNotOptimize(ReceivableSettlement(module).settle(in)); });
    }
    dm = nullptr;
}
BENCHMARK(BM_SettleReceivablePartially)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Works on a bare connection with two queries and no data module, so dm is not set here. Both
// queries are reused from run to run.
void BM_SalesBrowserMonth(benchmark::State& state) {
    Connection c;
    c.setSettings(slowSettings(state));
    c.open();
    Query list(c);
    Query movements(c);
    SalesBrowserQuery::Filter month;
    // The seeded sales start on 2024-02-15 at 57 a day, so March covers day offsets 15 to 45: 31
    // days, 1,767 sales.
    month.start = QDate(2024, 3, 1);
    month.end = QDate(2024, 3, 31);
    for (auto _ : state) {
        measure(state, "sales browser, month list", [&] {
            // The list has to be open first: the movements are asked for the sale on the row it
            // stands on after opening. A sample covers both queries.
            SalesBrowserQuery::openList(list, month);
            benchmark::DoNotOptimize(SalesBrowserQuery::openMovements(
                movements, list.fieldByName(QStringLiteral("vendaI")).asString()));
        });
    }
}
BENCHMARK(BM_SalesBrowserMonth)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Reads only, so the runs need no preparation between them and all consult the same titles.
void BM_ReceivablesOpenConsult(benchmark::State& state) {
    Tdm module(slowSettings(state));
    dm = &module;
    module.ZConnection1.open();
    ConsultFilters f;
    f.mode = ConsultMode::Open;
    // One day after the latest due date among the seeded open titles, which run from 2024-02-20 to
    // 2024-05-19, so all of those are past due on this date.
    f.base = QStringLiteral("20/05/2024");
    for (auto _ : state) {
        measure(state, "receivables \"Em Aberto\" consult",
                [&] { benchmark::DoNotOptimize(ReceivablesConsult(module).run(f)); });
    }
    dm = nullptr;
}
BENCHMARK(BM_ReceivablesOpenConsult)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first run of each path is apart: it is the first on its connection
// (a new session), the runs after it find the session warm.
void printTable(long long delayUs) {
    // The hold applies in each direction, so 10,000 microseconds one way print as 20.0 ms a round
    // trip.
    std::printf("\nround trips and time per path, %.1f ms a round trip, %d runs; the first run "
                "on a new connection, then the runs after it:\n",
                2 * delayUs / 1000.0, kRuns);
    std::printf("%-44s %11s %9s %11s %9s %9s %9s\n", "path", "first trips", "first ms",
                "round trips", "min ms", "median ms", "max ms");
    for (auto& [name, samples] : results) {
        // front() needs at least one sample. That holds because measure() adds one as soon as it
        // has created a path's entry, and a path that did not run has no entry.
        const Sample first = samples.front();
        std::printf("%-44s %11lld %9.1f", name.c_str(), first.roundTrips, first.seconds * 1000.0);
        // With a single run, as at the tiny size, there is nothing after the first, so the other
        // columns get dashes.
        if (samples.size() < 2) {
            std::printf(" %11s %9s %9s %9s\n", "-", "-", "-", "-");
            continue;
        }
        std::vector<double> t;
        std::vector<long long> trips;
        // Starts at the second sample, so the cost of the first run does not colour the minimum,
        // median and maximum.
        for (auto s = samples.begin() + 1; s != samples.end(); ++s) {
            t.push_back(s->seconds * 1000.0);
            trips.push_back(s->roundTrips);
        }
        std::sort(t.begin(), t.end());
        std::sort(trips.begin(), trips.end());
        // One number when the runs agree, a range when they do not: trips of 5, 5, 6 and 7 print
        // as "5-7".
        const std::string tripsText =
            trips.front() == trips.back()
                ? std::to_string(trips.front())
                : std::to_string(trips.front()) + "-" + std::to_string(trips.back());
        // An even count takes the upper of the middle two: of 10, 11, 13 and 20 ms the median
        // printed is 13.
        std::printf(" %11s %9.1f %9.1f %9.1f\n", tripsText.c_str(), t.front(), t[t.size() / 2],
                    t.back());
    }
    // The connect's extra cost over TLS, by the medians of all its runs.
    const auto median = [](const std::vector<Sample>& samples, auto field) {
        // The field is passed in as a function, so the same code gives the median of trips and of
        // milliseconds. The caller must rule out an empty list.
        std::vector<double> v;
        for (const Sample& s : samples)
            v.push_back(field(s));
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Copies, because the second call may add an entry and move the first one's samples. It also
    // has to come after the table's loop: samplesOf() adds an empty entry for a connect that did
    // not run, and the loop would call front() on it.
    const std::vector<Sample> clear = samplesOf("connect");
    const std::vector<Sample> tls = samplesOf(std::string("connect") + kLinkNames[1]);
    // When either connect did not run there is nothing to compare, and the closing line is left
    // out.
    if (clear.empty() || tls.empty())
        return;
    const auto trips = [](const Sample& s) { return double(s.roundTrips); };
    const auto ms = [](const Sample& s) { return s.seconds * 1000.0; };
    // The plus sign in the format prints the sign of a gain as well as of a loss, so a TLS connect
    // that came out faster shows as negative.
    std::printf("\nthe connect over TLS costs %+.0f round trips and %+.1f ms (median %.1f ms "
                "against %.1f ms in clear)\n",
                median(tls, trips) - median(clear, trips), median(tls, ms) - median(clear, ms),
                median(tls, ms), median(clear, ms));
}

} // namespace

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    // Fixes the program's time at 10:00 on the day the new sales and orders carry, so the paths do
    // not depend on the day they are run.
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0)));
    long long delayUs = bench::sized(10000LL, 0LL);
    // The variable wins over the default of either size. atoll() turns text that is not a number
    // into 0, which means no delay.
    if (const char* d = std::getenv("QV_RELAY_DELAY_US"))
        delayUs = std::atoll(d);
    database = std::make_unique<test::TestDatabase>();
    {
        // Seeds straight at the server; through a relay, each statement would wait out the delay.
        Connection c;
        c.setSettings(database->settings());
        seed(c);
    }
    for (int link : {0, 1})
        relays[link] = std::make_unique<test::DelayRelay>(
            database->settings().host, database->settings().port,
            std::chrono::microseconds(delayUs),
            QStringLiteral("127.0.0.%1").arg(link + 1)); // 127.0.0.2: another machine
    const int status = qv::bench::runBenchmarks(argc, argv);
    // Comes after the benchmarks because it reads the samples they left in results.
    printTable(delayUs);
    // The relays go while the server they forward to and the application object still exist. Left
    // to the globals' destructors, they would outlive both.
    for (auto& relay : relays)
        relay.reset();
    database.reset();
    return status;
}
