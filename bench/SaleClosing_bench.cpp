// Closing a checkout sale of 20 products paid by credit card in 12
// instalments against the private server: the time of the closing (one
// transaction: stock and bonus exits, titles, the closed row, audit rows and
// the receipt's data) and the statements it sends, read from the server's
// session counters.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "sales/SaleClosing.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qv;

namespace {

// Measures closing a card sale, in time and in statements sent. main pins the clock, creates the
// database and seeds it once; each round then opens a fresh sale off the clock, reads the session
// counters, closes the sale on the clock and reads the counters again. The difference goes to a
// variable at namespace scope, which main prints after the runner returns. The codes used in the
// request have to match the seeded rows.
constexpr int kProducts = 20;
constexpr int kInstalments = 12;

std::unique_ptr<test::TestDatabase> database;

struct Counters {
    long long questions = 0;
    long long executes = 0;
};

// The WHERE clause lets two names through, so whatever is not Questions is Com_stmt_execute. A row
// that did not come back would leave its count at 0.
Counters counters(Connection& c) {
    Counters out;
    QSqlQuery q = c.run(QStringLiteral(
        "SHOW SESSION STATUS WHERE Variable_name IN ('Questions', 'Com_stmt_execute')"));
    while (q.next()) {
        if (q.value(0).toString() == QLatin1String("Questions"))
            out.questions = q.value(1).toLongLong();
        else
            out.executes = q.value(1).toLongLong();
    }
    return out;
}

void seed(Connection& c) {
    TransactionGuard guard(c);
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda, "
                         "comissao) VALUES (5, 'F', 'ANA PAULA', 'ANA', 0, 3)"));
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, dias, perc) VALUES "
                         "(9, 'F', 'MARIA', NULL, NULL), (9001, 'C', 'REDE CARTOES', 30, 2)"));
    // Codes run from 101 to 120 and prices from 11 to 30, over four groups, 0100 to 0103. For i =
    // 5 that is code 105, price 15, group 0101. The large stock outlasts many rounds at two units
    // per sale.
    for (int i = 1; i <= kProducts; ++i)
        c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, grupo, "
                             "undint, custo) VALUES (?, ?, 'S', ?, 1000000, ?, 'UN', 1)"),
              {100 + i, QStringLiteral("PRODUTO %1").arg(i), 10.0 + i,
               QStringLiteral("01%1").arg(i % 4, 2, 10, QLatin1Char('0'))});
    c.run(
        QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, grupo, "
                       "undint, custo) VALUES (900, 'BRINDE', 'S', 0, 1000000, '0999', 'UN', 1)"));
    // Ties the gift product 900 to group 0101, which holds five of the products sold: i = 1, 5, 9,
    // 13 and 17.
    c.run(QStringLiteral("INSERT INTO produtos_composto (produto, grupo, qtd) VALUES "
                         "(900, '0101', 1)"));
    c.run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL', DescMax = 100"));
    guard.commit();
}

// An open sale of kProducts items, and the request that closes it.
SaleClosing::Request openSale(Tdm& dm) {
    const QString vendaI = SaleOpening(dm).IniciarVenda({{5, QStringLiteral("ANA")},
                                                         QDate(2025, 3, 5),
                                                         QStringLiteral("1"),
                                                         QStringLiteral("1 - OTICA CENTRAL")});
    double total = 0;
    // Two units at 10 + i each come to 820 over the 20 items.
    for (int i = 1; i <= kProducts; ++i)
        total += SaleItems(dm).IncluirItemVenda(vendaI, i, 100 + i, 2, 10.0 + i).total;
    SaleClosing::Request r;
    r.vendaI = vendaI;
    r.kind = QStringLiteral("CC");
    r.kindText = QStringLiteral("CC - CARTAO CREDITO");
    // Client 9, card 9001 and seller 5 are rows inserted by seed; change the codes in both places
    // together.
    r.cliente = 9;
    r.clienteField = QStringLiteral("9");
    r.cartao = QStringLiteral("9001");
    r.cartaoNome = QStringLiteral("REDE CARTOES");
    r.parcelas = kInstalments;
    r.desconto = 10;
    // On 820 a discount of 10 is about 1.22 percent, and the total below becomes 810. The division
    // needs a total above zero.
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

// Overwritten in each round, so it ends up describing the last closing.
Counters lastClosing;

void BM_CloseSale(benchmark::State& state) {
    Tdm dm(database->settings());
    for (auto _ : state) {
        state.PauseTiming();
        // A new sale per round, because the previous one has been closed.
        const SaleClosing::Request r = openSale(dm);
        // Read after the sale is opened, so that the statements of opening it stay out of the
        // count.
        const Counters before = counters(dm.ZConnection1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SaleClosing(dm).FinalizarVenda(r));
        state.PauseTiming();
        const Counters after = counters(dm.ZConnection1);
        // The counter query itself is one question.
        lastClosing = {after.questions - before.questions - 1, after.executes - before.executes};
        state.ResumeTiming();
    }
    state.counters["statements"] = static_cast<double>(lastClosing.questions);
    state.counters["stmt_execute"] = static_cast<double>(lastClosing.executes);
}
// With a minimum time instead of a fixed count, the library may enter the function several times
// while it looks for the number of rounds. That is why seeding sits in main: a second insert of
// the same codes would collide.
BENCHMARK(BM_CloseSale)->Unit(benchmark::kMillisecond)->MinTime(bench::sized(2.0, 0.01));

} // namespace

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    // The same day as the sale date passed to IniciarVenda.
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0)));
    database = std::make_unique<test::TestDatabase>();
    {
        Connection c;
        c.setSettings(database->settings());
        seed(c);
    }
    const int status = qv::bench::runBenchmarks(argc, argv);
    // Shows zeros if a command-line filter kept the benchmark from running.
    std::printf("closing of %d products, %d card instalments: %lld statements sent "
                "(Questions), %lld prepared executions (Com_stmt_execute)\n",
                kProducts, kInstalments, lastClosing.questions, lastClosing.executes);
    database.reset();
    return status;
}
