// The stock over 20,000 products and 500,000 movements: importing a
// supplier's NF-e file of 500 items, every product new (supplier, products,
// entries with their stock, note, payables and audit rows in one
// transaction), and deleting a stock document of 200 rows (stock given
// back, audit rows, the rows deleted). The statement count (status
// `Questions`) is printed.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "stock/StockDeletion.h"
#include "stock/SupplierNfeImport.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {
std::unique_ptr<test::TestDatabase> database;
// Both benchmarks call seed, and this flag makes the second call do nothing. Either can therefore
// run alone, and when both run the later one works on the tables as the earlier one left them.
bool seeded = false;

void seed(Connection& c) {
    if (seeded)
        return;
    // Empties the tables first, so the fixed codes inserted below cannot clash with rows already
    // there.
    for (const char* t : {"movestoque", "produtos", "fornecedores", "nf", "docpagar", "rastro"})
        c.run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, cnpj) SELECT seq, 'J', "
                         "CONCAT('FORNECEDOR ', seq), LPAD(seq, 14, '0') FROM seq_1_to_500"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, servico, undint, undext, qtdemb, "
                         "compra, venda, estoque, ativo) SELECT seq, CONCAT('PRODUTO ', seq), 'N', "
                         "'UN', 'UN', 1, 10, 20, 1000, 'S' FROM seq_1_to_20000"));
    // Documents hold 25 rows each, except D0 and the last, since seq starts at 1. Row 27 is in
    // document D1, for supplier 28 and product 28, an EC entry because 27 divides by 3, with
    // quantity 3 and total 30. The remainders keep supplier and product within the codes seeded
    // above.
    c.run(QStringLiteral(
              "INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, tipo, und, "
              "qtd, "
              "VlrUnit, VlrTotal, local) SELECT CONCAT('D', seq DIV 25), 1 + seq % 500, "
              "1 + seq % 20000, '2023-01-01' + INTERVAL (seq % 700) DAY, IF(seq % 3 = 0, 'EC', "
              "'SV'), "
              "IF(seq % 3 = 0, 'E', 'S'), 'UN', 1 + seq % 5, 10, 10 * (1 + seq % 5), '1' FROM "
              "seq_1_to_%1")
              .arg(bench::sized(500000, 5000)));
    c.run(QStringLiteral("ANALYZE TABLE movestoque, produtos, fornecedores"));
    seeded = true;
}

// The counter belongs to the session, so it must be read on the same connection that does the work
// measured. The value is in the second column; the first is the variable's name.
int questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    q.next();
    return q.value(1).toInt();
}

// A supplier's processed NF-e of `items` items, every product named anew.
QString invoice(int number, int items) {
    QString det;
    det.reserve(items * 600);
    // The first arg fills the item and the second the invoice number, so item 3 of invoice 1001 is
    // named NOVO 1001-3.
    for (int i = 1; i <= items; ++i)
        det += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%1</cProd><cEAN>SEM GTIN</cEAN>"
                              "<xProd>NOVO %2-%1</xProd><NCM>90015000</NCM><CFOP>5102</CFOP>"
                              "<uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>5.0000000000</vUnCom>"
                              "<vProd>10.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib>"
                              "<qTrib>2.0000</qTrib><vUnTrib>5.0000000000</vUnTrib>"
                              "<indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig>"
                              "<CSOSN>102</CSOSN></ICMSSN102></ICMS></imposto></det>")
                   .arg(i)
                   .arg(number);
    // Each item is 2 units at 5.00, so the totals and the single instalment are items times 10:
    // 5000 for 500 items. The items' text goes in before the last arg, which is harmless as its
    // own markers are already filled.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc "
               "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe "
               "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe "
               "Id=\"NFe35240399888777000166550010000012341000012345\" versao=\"4.00\"><ide>"
               "<cUF>35</cUF><mod>55</mod><nNF>%1</nNF><dhEmi>2024-03-01T10:00:00-03:00</dhEmi>"
               "<tpNF>1</tpNF></ide><emit>"
               "<CNPJ>99888777000166</CNPJ><xNome>LENTES DO BRASIL LTDA</xNome><xFant>LENTES BR"
               "</xFant></emit>%2<total><ICMSTot><vProd>%3</vProd><vNF>%3</vNF></ICMSTot></total>"
               "<cobr><dup><nDup>001</nDup><dVenc>2024-04-01</dVenc><vDup>%3</vDup></dup></cobr>"
               "</infNFe></NFe></nfeProc>")
        .arg(number)
        .arg(det)
        .arg(items * 10);
}

void BM_ImportNewProducts(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1);
    const int items = static_cast<int>(state.range(0));
    const QString path = QDir::temp().filePath(QStringLiteral("stock_bench.xml"));
    // Kept across calls and raised before each use, so the first invoice is 1001 and no name
    // repeats. A repeated name would not be a new product.
    static int number = 1000;
    int statements = 0;
    for (auto _ : state) {
        // Building and writing the file and reading the counter are kept out of the time.
        state.PauseTiming();
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(invoice(++number, items).toUtf8());
        // Closing flushes the file, which the import then opens by its path.
        f.close();
        const int before = questions(dm.ZConnection1);
        state.ResumeTiming();
        const QString refusal = SupplierNfeImport(dm).ImportarXMLNFe(path);
        state.PauseTiming();
        // The second reading counts itself, hence the 1 taken off: 700 before and 706 after mean 5
        // statements by the import.
        statements = questions(dm.ZConnection1) - before - 1;
        // An empty text means the import went through; any other ends the benchmark with that
        // text, so a refusal is not timed as an import.
        if (!refusal.isEmpty())
            qv::bench::fail(refusal.toStdString());
        // The timer must be running again when the loop comes round, as the library stops it
        // itself after the last pass.
        state.ResumeTiming();
    }
    state.counters["statements"] = statements;
}

void BM_DeleteDocument(benchmark::State& state) {
    Tdm dm(database->settings());
    seed(dm.ZConnection1);
    const int rows = static_cast<int>(state.range(0));
    static int number = 0;
    int statements = 0;
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString doc = QStringLiteral("BENCH %1").arg(++number);
        // Each pass deletes a document made just for it. Multiplying by 97 gives every row a
        // different product, up to 19400 for 200 rows; beyond 206 rows the codes would pass the
        // 20,000 products seeded.
        dm.ZConnection1.run(
            QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, `data`, "
                           "TipoMov, tipo, und, qtd, VlrUnit, VlrTotal, local) SELECT ?, 12, "
                           "seq * 97, '2024-03-05', 'SC', 'S', 'UN', 2, 10, 20, '1' FROM "
                           "seq_1_to_%1")
                .arg(rows),
            {doc});
        const int before = questions(dm.ZConnection1);
        state.ResumeTiming();
        // Number, type SC and party 12 must be the ones inserted above, or the rows would not be
        // found.
        deleted = StockDeletion(dm).deleteDocument({doc, QStringLiteral("SC"), 12},
                                                   QStringLiteral("BENCH"));
        state.PauseTiming();
        statements = questions(dm.ZConnection1) - before - 1;
        state.ResumeTiming();
    }
    // Both counters show the last pass, not an average.
    state.counters["statements"] = statements;
    state.counters["deleted"] = deleted;
}
} // namespace

BENCHMARK(BM_ImportNewProducts)
    ->ArgNames({"items"})
    ->Args({bench::sized(500, 10)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(3));
// The count of passes is fixed, so the library does not call the function repeatedly to find one.
BENCHMARK(BM_DeleteDocument)
    ->ArgNames({"rows"})
    ->Args({bench::sized(200, 10)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    // Clock and session are set before any benchmark runs, so that each run works with the same
    // moment and user.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5)));
    session().setUserName(QStringLiteral("ADMIN"));
    session().setTradeName(QStringLiteral("OTICA TESTE"));
    database = std::make_unique<test::TestDatabase>();
    const int status = qv::bench::runBenchmarks(argc, argv);
    // Nothing is left connected by now, since each benchmark's data module is local to it.
    database.reset();
    return status;
}
