// The NF-e of a closed sale of 99 and of 990 items, from the database to a
// signed XML validated against the layout's schemas, with the statements it
// sent: they must not grow with the items. And the next note number proposed
// over 200,000 sales and 100,000 notes in the register.
#include "bench/BenchSize.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/issuing/NoteNumbers.h"
#include "nfe/issuing/NoteParts.h"
#include "nfe/services/component/NotaFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "tests/nfe/services/component/ComponentSamples.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qv;
using namespace qv::nfe;

namespace {

// The two sales' items.
const int kSmallSale = bench::sized(99, 3);
const int kLargeSale = bench::sized(990, 9);

std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Tdm> module;

long long Questions(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    return q.next() ? q.value(1).toLongLong() : 0;
}

void SeedShop(Connection& c) {
    TransactionGuard guard(c);
    c.run(QStringLiteral(
        "UPDATE parametros SET razaosocial = 'OTICA QUORVIN LTDA', fantasia = 'QUORVIN', "
        "endereco = 'RUA DAS FLORES', bairro = 'CENTRO', cidade = 'SAO PAULO', uf = 'SP', "
        "fone1 = '33334444', ddd = '11', cnpj = '11222333000181', ie = '110042490114', "
        "numero = 100, cep = '01001000', CRT = '3', codigo_municipio = '3550308', aliicms = 18"));
    c.run(QStringLiteral("INSERT INTO cfop (codigo, descricao) VALUES "
                         "('5102', 'VENDA DE MERCADORIA NO ESTADO')"));
    c.run(QStringLiteral(
        "INSERT INTO clientes (codigo, tipo, cpf, rg, nome, fantasia, endereco, bairro, cidade, "
        "estado, cep, fone1) VALUES (21, 'J', '11444777000161', '110042490114', "
        "'OPTICA CLIENTE LTDA', 'CLIENTE', 'AV B', 'VILA', 'CAMPINAS', 'SP', '13450000', "
        "'1934445555')"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome, ncm, undint, redicms) SELECT seq, "
                         "CONCAT('LENTE ', seq), '90015000', 'PC', 0 FROM seq_1_to_990"));
    for (int items : {kSmallSale, kLargeSale}) {
        const QString sale = QStringLiteral("V%1").arg(items);
        c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, "
                             "data) VALUES (?, 'AV', 21, ?, 'S', '2026-01-15')"),
              {sale, items * 10});
        c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                             "TipoMov, qtd, VlrUnit, VlrTotal) SELECT ?, 21, seq, '2026-01-15', "
                             "'SV', 1, 10, 10 FROM seq_1_to_990 WHERE seq <= ?"),
              {sale, items});
    }
    // The register and the sales the next number is drawn from.
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                         "nf) SELECT CONCAT('N', seq), 'AV', 21, 10, 'S', '2025-01-01', "
                         "IF(seq % 3 = 0, seq DIV 3, NULL) FROM seq_1_to_%1")
              .arg(bench::sized(200000, 2000)));
    c.run(QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido) SELECT 'S', "
                         "CAST(seq AS CHAR), '1', 21 FROM seq_1_to_%1")
              .arg(bench::sized(100000, 1000)));
    c.run(QStringLiteral("ANALYZE TABLE venda, movestoque, nf, produtos"));
    guard.commit();
}

void BM_SaleNfeToSignedValidatedXml(benchmark::State& state) {
    Connection& c = module->ZConnection1;
    QTemporaryDir dir;
    std::unique_ptr<TQvNFe> component = samples::MakeComponent(dir.path());
    const QString sale = QStringLiteral("V%1").arg(state.range(0));
    long long statements = 0;
    for (auto _ : state) {
        const long long before = Questions(c);
        const IssuingFields fields = InvoiceHandOff::saleNfe(c, sale);
        component->NotasFiscais.Clear();
        NotaFiscal& note = NfeBuild::BuildNfe(c, *component, fields);
        statements = Questions(c) - before - 1;
        note.Sign();
        note.Validate();
        if (!note.ValidationError().isEmpty())
            state.SkipWithError(note.ValidationError().toStdString().c_str());
        benchmark::DoNotOptimize(note.SignedXml().size());
    }
    state.counters["items"] = double(state.range(0));
    state.counters["statements"] = double(statements);
}
BENCHMARK(BM_SaleNfeToSignedValidatedXml)
    ->Arg(kSmallSale)
    ->Arg(kLargeSale)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

void BM_NextNoteNumber(benchmark::State& state) {
    Connection& c = module->ZConnection1;
    int next = 0;
    for (auto _ : state)
        next = NoteNumbers::nextNfe(c);
    state.counters["next"] = next;
}
BENCHMARK(BM_NextNoteNumber)->Unit(benchmark::kMillisecond)->MinTime(bench::sized(1.0, 0.01));

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    module = std::make_unique<Tdm>(database->settings());
    qv::dm = module.get();
    SeedShop(module->ZConnection1);
    session().reset();
    session().logIn(QStringLiteral("ANA"));
    session().setTradeName(QStringLiteral("QUORVIN"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::dm = nullptr;
    module.reset();
    database.reset();
    return 0;
}
