// The reading of a sale's standing notes that its cancellation makes, once
// before the question and once under the counters' lock that every send of
// a note takes: for a sale whose NF-e went out 60,000 notes ago, with every
// note since kept with its signed XML, one return note in fifty naming the
// note of the sale its goods came back from. Two sales of that age: one
// whose NF-e was cancelled and nothing else stands (the cancellation goes
// ahead), and one whose return was declared by a note that names the sale's
// note, not tied to the sale (refused, naming that note).
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/LiveNotes.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <memory>

using namespace qv;

namespace {

const int kLaterNotes = bench::sized(60000, 600);

std::unique_ptr<test::TestDatabase> database;
std::unique_ptr<Connection> connection;

// The shop's key of an NF-e of series 1 and the number given (an SQL
// expression).
QString KeyExpression(const QString& number) {
    return QStringLiteral("CONCAT('352601', '11222333000181', '55', '001', LPAD(%1, 9, '0'), "
                          "'1', LPAD(%1 MOD 100000000, 8, '0'), '0')")
        .arg(number);
}

// A signed note of about 4 KB, naming `reference` (an SQL expression, or
// empty) as its reference.
QString XmlExpression(const QString& number, const QString& reference) {
    const QString ref =
        reference.isEmpty()
            ? QStringLiteral("''")
            : QStringLiteral("CONCAT('<NFref><refNFe>', %1, '</refNFe></NFref>')").arg(reference);
    return QStringLiteral(
               "CONCAT('<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
               "Id=\"NFe', %1, '\"><ide><cUF>35</cUF><mod>55</mod><serie>1</serie><nNF>', %2, "
               "'</nNF>', %3, '</ide>', REPEAT('<det><prod><cProd>101</cProd><xProd>ARMACAO "
               "METAL</xProd><NCM>90031100</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000"
               "</qCom><vUnCom>459.0000000000</vUnCom><vProd>459.00</vProd></prod></det>', 20), "
               "'</infNFe></NFe>')")
        .arg(KeyExpression(number), number, ref);
}

// Note 1 is sale A1's NF-e, cancelled; note 2 sale A2's, cancelled too.
// Then the notes since: sales' NF-e, and every fiftieth a return's naming
// the note of the sale issued just before it. The last of them names A2's.
void Seed(Connection& c) {
    TransactionGuard guard(c);
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                         "VALUES ('A1', 'AV', 21, 459, 'S', '2025-01-02'), ('A2', 'AV', 21, 459, "
                         "'S', '2025-01-02')"));
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                         "chave, xml, situacao, cliente) SELECT 55, 1, seq, CONCAT('A', seq), "
                         "'SV', ") +
          KeyExpression(QStringLiteral("seq")) + QStringLiteral(", ") +
          XmlExpression(QStringLiteral("seq"), QString()) +
          QStringLiteral(", 'cancelada', 21 FROM seq_1_to_2"));
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                         "chave, xml, situacao, cliente) SELECT 55, 1, seq, IF(seq MOD 50 = 0, "
                         "CONCAT('D', seq), CONCAT('B', seq)), IF(seq MOD 50 = 0, 'ED', 'SV'), ") +
          KeyExpression(QStringLiteral("seq")) + QStringLiteral(", IF(seq MOD 50 = 0, ") +
          XmlExpression(QStringLiteral("seq"), KeyExpression(QStringLiteral("seq - 1"))) +
          QStringLiteral(", ") + XmlExpression(QStringLiteral("seq"), QString()) +
          QStringLiteral("), 'autorizada', 21 FROM seq_3_to_%1").arg(kLaterNotes + 2));
    // The last note, a return's, names A2's note.
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                         "chave, xml, situacao, cliente) SELECT 55, 1, seq, 'D2', 'ED', ") +
          KeyExpression(QStringLiteral("seq")) + QStringLiteral(", ") +
          XmlExpression(QStringLiteral("seq"), KeyExpression(QStringLiteral("2"))) +
          QStringLiteral(", 'autorizada', 21 FROM seq_%1_to_%1").arg(kLaterNotes + 3));
    guard.commit();
}

// Sale A1, then sale A2: the reading finds nothing, then the return's note.
void BM_SaleStandingNotes(benchmark::State& state) {
    const bool refused = state.range(0) != 0;
    const QString sale = refused ? QStringLiteral("A2") : QStringLiteral("A1");
    std::optional<LiveNote> note;
    for (auto _ : state)
        note = LiveNotes::ofSale(*connection, sale);
    if (refused && !(note && note->devolucao == QLatin1String("D2")))
        qv::bench::fail("the return's note naming the sale's note was not found");
    if (!refused && note)
        qv::bench::fail(("a note stands: " + note->name()).toStdString());
}
BENCHMARK(BM_SaleStandingNotes)
    ->ArgName("refused")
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
    Seed(*connection);
    connection->run(QStringLiteral("ANALYZE TABLE venda, nfe_emissao"));
    const int status = qv::bench::runBenchmarks(argc, argv);
    connection.reset();
    database.reset();
    return status;
}
