// The register of a shop that has issued for years, in two series: 225,000
// exit notes with their access keys and 66,666 sales whose NF-e went out in
// series 2, numbered above every sale of series 1 (a second series started
// high). The next NF-e number of each series, and the recording of an
// authorised NF-e in the register (the duplicate check of its model, series
// and number under another key, then the row), as the delivery runs it
// inside its transaction after the authority has answered; each recording
// is rolled back so that every run meets the same register. The shop's
// rows are written as an older set-up left them (the register's numbering
// kept for its exit notes alone), and the set-up is run again over them, as
// on an existing shop's upgrade.
#include "BuildSettings.h"
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "books/FiscalNotes.h"
#include "nfe/issuing/NoteNumbers.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qv;
using namespace qv::nfe;

namespace {

// Exit notes of series 1 (also its sales, numbered 1 up) and of series 2
// (its sales, numbered from kSeriesTwoFrom up).
const int kSeriesOne = bench::sized(158334, 1584);
const int kSeriesTwo = bench::sized(66666, 666);
const int kSeriesTwoFrom = bench::sized(200001, 2001);

std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Connection> connection;

// An access key of the shop for the series and number, as the authority
// has it: state, month, issuer, model, series, number, form, code, digit.
QString KeyExpression(const QString& serie, const QString& number) {
    return QStringLiteral("CONCAT('352601', '11222333000181', '55', LPAD(%1, 3, '0'), "
                          "LPAD(%2, 9, '0'), '1', LPAD(%2 MOD 100000000, 8, '0'), '0')")
        .arg(serie, number);
}

// The register's columns as the set-up made them when only exit notes were
// issued: the key's part and the numbering kept for the exit notes alone.
void AsAnOlderSetUpLeftIt(Connection& c) {
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
    c.run(QStringLiteral(
        "ALTER TABLE nf DROP INDEX ix_nf_chave_numero, DROP INDEX ix_nf_propria, DROP COLUMN "
        "chave_numero, DROP COLUMN propria_serie, DROP COLUMN propria_numero"));
    c.run(QStringLiteral(
        "ALTER TABLE nf ADD COLUMN chave_numero VARCHAR(28) AS (IF(tipo = 'S' AND "
        "CHAR_LENGTH(chaveNfe) = 44, SUBSTRING(chaveNfe, 7, 28), NULL)) PERSISTENT, ADD COLUMN "
        "saida_serie INT UNSIGNED AS (IF(tipo = 'S' AND documento REGEXP '^[0-9]{1,9}$', "
        "IF(serie REGEXP '^[0-9]{1,9}$', CAST(serie AS UNSIGNED), IF(IFNULL(serie, '') = '', 1, "
        "NULL)), NULL)) PERSISTENT, ADD COLUMN saida_numero INT UNSIGNED AS (IF(tipo = 'S' AND "
        "documento REGEXP '^[0-9]{1,9}$', CAST(documento AS UNSIGNED), NULL)) PERSISTENT, ADD "
        "INDEX ix_nf_chave_numero (chave_numero), ADD INDEX ix_nf_saida (saida_serie, "
        "saida_numero)"));
}

void SeedRegister(Connection& c) {
    AsAnOlderSetUpLeftIt(c);
    TransactionGuard guard(c);
    c.run(QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido, emissao, "
                         "vlrcontabil, chaveNfe, protocoloNfe) SELECT 'S', CAST(seq AS CHAR), "
                         "'1', 21 + seq MOD 500, '2025-01-01', 10, ") +
          KeyExpression(QStringLiteral("1"), QStringLiteral("seq")) +
          QStringLiteral(", '135250000000001' FROM seq_1_to_%1").arg(kSeriesOne));
    c.run(QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido, emissao, "
                         "vlrcontabil, chaveNfe, protocoloNfe) SELECT 'S', CAST(seq + %1 AS "
                         "CHAR), '2', 21 + seq MOD 500, '2025-06-01', 10, ")
              .arg(kSeriesTwoFrom - 1) +
          KeyExpression(QStringLiteral("2"), QStringLiteral("seq + %1").arg(kSeriesTwoFrom - 1)) +
          QStringLiteral(", '135250000000002' FROM seq_1_to_%1").arg(kSeriesTwo));
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                         "nf) SELECT CONCAT('A', seq), 'AV', 21, 10, 'S', '2025-01-01', seq "
                         "FROM seq_1_to_%1")
              .arg(kSeriesOne));
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                         "nf) SELECT CONCAT('B', seq), 'AV', 21, 10, 'S', '2025-06-01', seq + %1 "
                         "FROM seq_1_to_%2")
              .arg(kSeriesTwoFrom - 1)
              .arg(kSeriesTwo));
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                         "chave, situacao, cliente) SELECT 55, 2, seq + %1, CONCAT('B', seq), "
                         "'SV', ")
              .arg(kSeriesTwoFrom - 1) +
          KeyExpression(QStringLiteral("2"), QStringLiteral("seq + %1").arg(kSeriesTwoFrom - 1)) +
          QStringLiteral(", 'autorizada', 21 FROM seq_1_to_%1").arg(kSeriesTwo));
    guard.commit();
}

void BM_NextNfeNumber(benchmark::State& state) {
    const int serie = int(state.range(0));
    int next = 0;
    for (auto _ : state)
        next = NoteNumbers::nextNfe(*connection, serie);
    const int expected = serie == 1 ? kSeriesOne + 1 : kSeriesTwoFrom + kSeriesTwo;
    if (next != expected)
        qv::bench::fail(
            QStringLiteral("next number %1, expected %2").arg(next).arg(expected).toStdString());
    state.counters["next"] = next;
}
BENCHMARK(BM_NextNfeNumber)
    ->ArgName("serie")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::sized(1.0, 0.01))
    ->Repetitions(bench::runs(3));

// A new note of series 1, and one whose model, series and number the
// register already has under another key (refused).
void BM_RecordAuthorisedNfe(benchmark::State& state) {
    const bool duplicate = state.range(0) != 0;
    const int number = duplicate ? kSeriesOne / 2 : kSeriesOne + 1;
    FiscalNote note;
    note.documento = QString::number(number);
    note.favorecido = 21;
    note.serie = QStringLiteral("1");
    note.emissao = QDate(2026, 1, 15);
    note.vlrcontabil = 10;
    note.chaveNfe = QStringLiteral("3526011122233300018155001%1%2%3")
                        .arg(number, 9, 10, QLatin1Char('0'))
                        .arg(QStringLiteral("1"))
                        .arg(QStringLiteral("876543210"));
    note.protocoloNfe = QStringLiteral("135260000000001");
    bool recorded = false;
    bool refused = false;
    for (auto _ : state) {
        TransactionGuard guard(*connection); // rolled back: the next run meets the same register
        try {
            recorded = FiscalNotes::registerIssued(*connection, note);
        } catch (const std::exception&) {
            refused = true;
        }
    }
    if (duplicate ? !refused : (!recorded || refused))
        qv::bench::fail("the recording did not end as expected");
}
BENCHMARK(BM_RecordAuthorisedNfe)
    ->ArgName("duplicate")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::sized(1.0, 0.01))
    ->Repetitions(bench::runs(3));

} // namespace

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    database = std::make_unique<test::TestDatabase>();
    connection = std::make_unique<Connection>();
    connection->setSettings(database->settings());
    SeedRegister(*connection);
    // The set-up run again over the shop's rows, as an upgrade runs it.
    QElapsedTimer setUp;
    setUp.start();
    database->load(QString::fromLatin1(qv::build::kSourceDir) +
                   QStringLiteral("/data/sql/schema.sql"));
    std::printf("set-up over the register: %lld ms\n", static_cast<long long>(setUp.elapsed()));
    connection->close();
    connection->run(QStringLiteral("ANALYZE TABLE venda, nf, nfe_emissao"));
    const int status = qv::bench::runBenchmarks(argc, argv);
    connection.reset();
    database.reset();
    return status;
}
