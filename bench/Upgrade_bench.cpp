// The set-up's first run of this version over an existing shop: 225,000
// exit notes with their documents (and their sales, numbered, and their
// NF-e rows, each with its XML, and 2,250 returns' notes naming a sale's
// note), 20,000 entry notes of 20 suppliers with 100,000
// payables, 470,000 stock rows and 225,000 receivables, written as an older
// set-up left them (no record of the set-up's steps, none of the register's
// look-up columns, no row tied to its note by kind and series, no sale's
// series, no index of the notes' state, no reference read from a note's
// XML; in the second run also the register's key without the series).
// An entry note's items and payables are tied, the exit notes' items (rows
// of the kind a supplier's purchase is written with) are no note's, the
// receivables are tied to their exit notes. The figure is the whole schema
// step as the set-up runs it; while it runs, a terminal records an NF-e in
// the register, numbers a sale, enters a payable, changes a note's
// receivable and writes a sale's stock exit over and over (each rolled
// back), and the longest each of them waited is printed beside it, with
// the time the register's own notes and wider key took; a third run has
// another terminal hold a transaction open on every table the set-up
// changes, a second at a time. A terminal's command that waited longer
// than half a second fails the benchmark. Then the same step again over
// the upgraded shop, as every later set-up runs it.
#include "BuildSettings.h"
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QSqlQuery>
#include <algorithm>

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using namespace qv;

namespace {

const int kSeriesOne = bench::sized(158334, 1584);
const int kSeriesTwo = bench::sized(66666, 666);
const int kSeriesTwoFrom = bench::sized(200001, 2001);
const int kEntryNotes = bench::sized(20000, 200);
const int kSuppliers = 20;
const int kReturns = bench::sized(2250, 22);
// The longest a terminal's command may wait on the set-up.
const qint64 kLongestWait = bench::sized(500, 2000);

QString SchemaFile() {
    return QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
}

// The tables as a set-up before this version made them.
void MakeOlder(Connection& c, bool keyWithoutSeries) {
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
    c.run(QStringLiteral("ALTER TABLE nf DROP INDEX ix_nf_chave_numero, DROP INDEX ix_nf_propria, "
                         "DROP COLUMN chave_numero, DROP COLUMN propria_serie, DROP COLUMN "
                         "propria_numero"));
    if (keyWithoutSeries)
        c.run(QStringLiteral("ALTER TABLE nf DROP PRIMARY KEY, MODIFY serie VARCHAR(3) NULL, "
                             "ADD PRIMARY KEY (documento, favorecido, tipo)"));
    c.run(
        QStringLiteral("ALTER TABLE movestoque DROP INDEX ix_movestoque_nota, DROP INDEX IF EXISTS "
                       "ix_movestoque_tipo_nota, DROP COLUMN "
                       "nftipo, DROP COLUMN nfserie, ADD KEY ix_movestoque_documento_favorecido "
                       "(documento, favorecido)"));
    c.run(QStringLiteral("ALTER TABLE docpagar DROP INDEX ix_docpagar_nota, DROP COLUMN nfserie"));
    c.run(QStringLiteral(
        "ALTER TABLE docreceber DROP INDEX ix_docreceber_nota, DROP COLUMN nfserie"));
    c.run(QStringLiteral("ALTER TABLE venda DROP INDEX ix_venda_nf_serie, DROP COLUMN nf_serie"));
    // Nor the notes' index by state, nor the key each names as its
    // reference, nor what fills it: the upgrade reads the notes, their XML
    // most of the table.
    c.run(QStringLiteral("DROP TRIGGER IF EXISTS nfe_emissao_referencia"));
    c.run(QStringLiteral("DROP TRIGGER IF EXISTS nfe_emissao_referencia_alteracao"));
    c.run(QStringLiteral("ALTER TABLE nfe_emissao DROP INDEX IF EXISTS ix_nfe_emissao_situacao, "
                         "DROP INDEX IF EXISTS ix_nfe_emissao_referencia, DROP COLUMN IF EXISTS "
                         "referencia"));
}

// An access key of the shop for the series and number.
QString KeyExpression(const QString& serie, const QString& number) {
    return QStringLiteral("CONCAT('352601', '11222333000181', '55', LPAD(%1, 3, '0'), "
                          "LPAD(%2, 9, '0'), '1', LPAD(%2 MOD 100000000, 8, '0'), '0')")
        .arg(serie, number);
}

// A note's XML, about 5 KB as an NF-e of a few items is, naming `reference`
// (an expression) when one is given.
QString XmlExpression(const QString& reference = QString()) {
    const QString named =
        reference.isEmpty()
            ? QString()
            : QStringLiteral("'<NFref><refNFe>', %1, '</refNFe></NFref>', ").arg(reference);
    return QStringLiteral("CONCAT('<nfeProc><NFe><infNFe><ide>', %1'</ide>', "
                          "REPEAT('<det><prod/><imposto/></det>', 190), "
                          "'</infNFe></NFe></nfeProc>')")
        .arg(named);
}

// `asWrittenToday`: each row tied to its note as this version's program
// writes it; otherwise as an older set-up left them, untied.
void SeedShop(Connection& c, bool asWrittenToday) {
    TransactionGuard guard(c);
    // Exit notes of series 1 (numbers 1 up) and 2 (from kSeriesTwoFrom up)
    // to 500 clients, each of its sale.
    // Each with its authorised document, 2 KB here (a real one is larger).
    c.run(QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido, emissao, "
                         "vlrcontabil, chaveNfe, protocoloNfe, xmlNfe) SELECT 'S', CAST(seq AS "
                         "CHAR), '1', 21 + seq MOD 500, '2025-01-01', 10, ") +
          KeyExpression(QStringLiteral("1"), QStringLiteral("seq")) +
          QStringLiteral(", '135250000000001', REPEAT('<det/>', 340) FROM seq_1_to_%1")
              .arg(kSeriesOne));
    c.run(QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido, emissao, "
                         "vlrcontabil, chaveNfe, protocoloNfe, xmlNfe) SELECT 'S', CAST(seq + %1 "
                         "AS CHAR), '2', 21 + (seq + %1) MOD 500, '2025-06-01', 10, ")
              .arg(kSeriesTwoFrom - 1) +
          KeyExpression(QStringLiteral("2"), QStringLiteral("seq + %1").arg(kSeriesTwoFrom - 1)) +
          QStringLiteral(", '135250000000002', REPEAT('<det/>', 340) FROM seq_1_to_%1")
              .arg(kSeriesTwo));
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                         "nf) SELECT CONCAT('A', seq), 'AV', 21 + seq MOD 500, 10, 'S', "
                         "'2025-01-01', seq FROM seq_1_to_%1")
              .arg(kSeriesOne));
    c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                         "nf) SELECT CONCAT('B', seq), 'AV', 21 + (seq + %1) MOD 500, 10, 'S', "
                         "'2025-06-01', seq + %1 FROM seq_1_to_%2")
              .arg(kSeriesTwoFrom - 1)
              .arg(kSeriesTwo));
    // The NF-e rows of both series, and returns' notes of series 3, each
    // naming the note of a sale of series 1.
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                         "chave, xml, situacao, cliente) SELECT 55, 1, seq, CONCAT('A', seq), "
                         "'SV', ") +
          KeyExpression(QStringLiteral("1"), QStringLiteral("seq")) + QStringLiteral(", ") +
          XmlExpression() +
          QStringLiteral(", 'autorizada', 21 + seq MOD 500 FROM seq_1_to_%1").arg(kSeriesOne));
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                         "chave, xml, situacao, cliente) SELECT 55, 2, seq + %1, CONCAT('B', seq), "
                         "'SV', ")
              .arg(kSeriesTwoFrom - 1) +
          KeyExpression(QStringLiteral("2"), QStringLiteral("seq + %1").arg(kSeriesTwoFrom - 1)) +
          QStringLiteral(", ") + XmlExpression() +
          QStringLiteral(", 'autorizada', 21 + (seq + %1) MOD 500 FROM seq_1_to_%2")
              .arg(kSeriesTwoFrom - 1)
              .arg(kSeriesTwo));
    c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                         "chave, xml, situacao, cliente) SELECT 55, 3, seq, CONCAT('D', seq), "
                         "'ED', ") +
          KeyExpression(QStringLiteral("3"), QStringLiteral("seq")) + QStringLiteral(", ") +
          XmlExpression(KeyExpression(QStringLiteral("1"), QStringLiteral("seq * 50"))) +
          QStringLiteral(", 'autorizada', 21 + seq * 50 MOD 500 FROM seq_1_to_%1").arg(kReturns));
    // Entry notes of 20 suppliers (codes 1001 up, none a client's), numbered
    // 1 up for each.
    c.run(QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido, emissao, recepcao, "
                         "vlrcontabil) SELECT 'E', CAST(1 + (seq - 1) DIV %1 AS CHAR), '1', "
                         "1001 + (seq - 1) MOD %1, '2025-01-01', '2025-01-02', 50 FROM "
                         "seq_1_to_%2")
              .arg(kSuppliers)
              .arg(kEntryNotes));
    // Two items of each exit note, one of each entry note, of the kind the
    // register writes a note's items with.
    const QString tie = asWrittenToday ? QStringLiteral(", N.tipo, N.serie") : QString();
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                         "qtd, VlrUnit, VlrTotal%1) SELECT N.documento, N.favorecido, S.seq, "
                         "N.emissao, 'EC', 1, 5, 5%2 FROM nf N JOIN seq_1_to_2 S ON N.tipo = 'S' "
                         "OR S.seq = 1")
              .arg(asWrittenToday ? QStringLiteral(", nftipo, nfserie") : QString(), tie));
    // Five payables of each entry note, "N-001" to "N-005".
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                         "valor, nf%1) SELECT N.favorecido, 'N', 'BB', CONCAT(N.documento, '-', "
                         "LPAD(S.seq, 3, '0')), N.emissao, '2025-02-01', 10, N.documento%2 FROM "
                         "nf N JOIN seq_1_to_5 S WHERE N.tipo = 'E'")
              .arg(asWrittenToday ? QStringLiteral(", nfserie") : QString(),
                   asWrittenToday ? QStringLiteral(", N.serie") : QString()));
    // One receivable of each exit note, with its number.
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, emissao, vencto, "
                         "valor, liquido%1) SELECT favorecido, 'FD', CONCAT('T', documento), "
                         "CONCAT(documento, '-001'), emissao, '2025-02-01', 10, 10%2 FROM nf "
                         "WHERE tipo = 'S'")
              .arg(asWrittenToday ? QStringLiteral(", nfserie") : QString(),
                   asWrittenToday ? QStringLiteral(", serie") : QString()));
    guard.commit();
}

// The longest a terminal's command waited, in milliseconds, and whether
// every one of them went through.
struct Waits {
    qint64 nfe = 0;
    qint64 held = 0;
    qint64 sale = 0;
    qint64 payable = 0;
    qint64 receivable = 0;
    qint64 stock = 0;
    int rounds = 0;
    bool failed = false;
};

// A terminal at work while the set-up runs: each command in a transaction
// rolled back, written as the program of either version writes it.
void Terminal(const ConnectionSettings& settings, const std::atomic<bool>& done, Waits& waits) {
    Connection c;
    c.setSettings(settings);
    const auto timed = [&](qint64& longest, const QString& sql, const QVariantList& values) {
        QElapsedTimer t;
        t.start();
        try {
            TransactionGuard guard(c);
            c.run(sql, values);
        } catch (const std::exception&) {
            waits.failed = true;
        }
        longest = std::max(longest, t.elapsed());
    };
    while (!done.load()) {
        timed(waits.nfe,
              QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido, emissao, "
                             "chaveNfe) VALUES ('S', ?, '1', 21, '2026-01-15', ?)"),
              {kSeriesOne + 1, QStringLiteral("35260111222333000181550010009999991876543210")});
        timed(waits.held,
              QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, "
                             "tipomov, situacao, cliente) VALUES (55, 1, ?, 'A1', 'SV', "
                             "'reservada', 21)"),
              {kSeriesOne + 1});
        timed(waits.sale, QStringLiteral("UPDATE venda SET nf = ? WHERE vendaI = 'A1'"),
              {kSeriesOne + 1});
        timed(waits.payable,
              QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                             "valor) VALUES (1, 'N', 'BB', 'X-001', '2026-01-15', '2026-02-15', "
                             "10)"),
              {});
        // The first note's receivable: the first row every pass over the
        // receivables reads.
        timed(waits.receivable, QStringLiteral("UPDATE docreceber SET obs = ? WHERE cod = 1"),
              {QStringLiteral("TERMINAL")});
        // A sale's stock exit, under the number of the first sale.
        timed(waits.stock,
              QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                             "TipoMov, tipo, qtd, VlrUnit, VlrTotal) VALUES ('A1', 21, 1, "
                             "'2026-01-15', 'SV', 'S', 1, 5, 5)"),
              {});
        ++waits.rounds;
    }
}

// A terminal that leaves a transaction open on every table the set-up
// changes, a second at a time, a second apart, until `done`.
void Holder(const ConnectionSettings& settings, const std::atomic<bool>& done) {
    Connection c;
    c.setSettings(settings);
    while (!done.load()) {
        c.beginTransaction();
        for (const char* table :
             {"nf", "nfe_emissao", "movestoque", "docpagar", "docreceber", "venda", "pedidos"})
            c.run(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(table)));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        c.rollback();
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// Makes an older shop, upgrades it with a terminal at work (and, `holding`,
// another holding its tables), and prints the figures; false when the
// upgrade did not tie or fill what it should, or a terminal waited too long.
bool UpgradeFigure(bool keyWithoutSeries, bool holding) {
    test::TestDatabase database;
    Connection c;
    c.setSettings(database.settings());
    MakeOlder(c, keyWithoutSeries);
    SeedShop(c, false);
    c.run(QStringLiteral("ANALYZE TABLE nf, movestoque, docpagar, docreceber, venda, nfe_emissao"));
    c.close();

    std::atomic<bool> done{false};
    Waits waits;
    std::thread terminal(Terminal, database.programSettings(), std::cref(done), std::ref(waits));
    std::thread holder;
    if (holding)
        holder = std::thread(Holder, database.programSettings(), std::cref(done));
    QElapsedTimer setUp;
    setUp.start();
    // The figure is the upgrade's time however long it takes: the tests'
    // client limit is for tests.
    const QString said = database.load(SchemaFile(), std::chrono::minutes(30));
    const qint64 ms = setUp.elapsed();
    done = true;
    terminal.join();
    if (holder.joinable())
        holder.join();
    // The register's own notes and its wider key (step 20), from the record
    // of the step run before it (steps 1 to 7 run first) to its own, in
    // whole seconds as the steps are recorded.
    const int ownNotes =
        c.scalar(QStringLiteral("SELECT TIMESTAMPDIFF(SECOND, MAX(feito), (SELECT feito FROM "
                                "atualizacao_passo WHERE passo = 20)) FROM atualizacao_passo "
                                "WHERE passo BETWEEN 1 AND 7"))
            .toInt();
    std::printf("upgrade of an existing shop (%s%s): %lld ms, of them about %d s for the "
                "register's own notes and wider key\n",
                keyWithoutSeries ? "register keyed without series" : "register keyed by series",
                holding ? ", a terminal holding its tables a second at a time" : "",
                static_cast<long long>(ms), ownNotes);
    std::printf("  longest wait of a terminal over %d rounds: NF-e recorded %lld ms, NF-e number "
                "held %lld ms, sale numbered %lld ms, payable entered %lld ms, receivable changed "
                "%lld ms, sale's stock exit written %lld ms%s\n",
                waits.rounds, static_cast<long long>(waits.nfe), static_cast<long long>(waits.held),
                static_cast<long long>(waits.sale), static_cast<long long>(waits.payable),
                static_cast<long long>(waits.receivable), static_cast<long long>(waits.stock),
                waits.failed ? " (some refused)" : "");
    std::printf("  the set-up said:\n%s", said.toUtf8().constData());

    const int tiedItems =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE nftipo IS NOT NULL"))
            .toInt();
    const int tiedPayables =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE nfserie = '1'")).toInt();
    const int tiedReceivables =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE nfserie IS NOT NULL"))
            .toInt();
    const int sales =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE nf_serie IS NULL")).toInt();
    const int references =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao WHERE modelo = 55 AND serie = 3 "
                                "AND referencia = ") +
                 KeyExpression(QStringLiteral("1"), QStringLiteral("numero * 50")))
            .toInt();
    const qint64 longest =
        std::max({waits.nfe, waits.held, waits.sale, waits.payable, waits.receivable, waits.stock});
    const int notes = kSeriesOne + kSeriesTwo;
    const bool right = tiedItems == kEntryNotes && tiedPayables == 5 * kEntryNotes &&
                       tiedReceivables == notes && sales == 0 && references == kReturns &&
                       !waits.failed && longest <= kLongestWait;
    if (!right)
        std::printf("ERROR OCCURRED: tied %d items, %d payables, %d receivables; %d sales without "
                    "series; %d returns' references read; a terminal waited %lld ms\n",
                    tiedItems, tiedPayables, tiedReceivables, sales, references,
                    static_cast<long long>(longest));
    return right;
}

std::unique_ptr<test::TestDatabase> upgraded;

// The rows the storage engine handed the server (every index entry or row
// read) while `work` ran: read from the server's own counters, which only
// this program's sessions move while it runs.
long long HandlerReads(Connection& c, const std::function<void()>& work) {
    const auto total = [&c] {
        long long sum = 0;
        QSqlQuery q = c.run(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Handler_read%'"));
        while (q.next())
            sum += q.value(1).toLongLong();
        return sum;
    };
    const long long before = total();
    work();
    return total() - before;
}

// Rows the shop writes that no note owns and that stay untied for good:
// the stock window's purchases of no note, and payables typed by hand (the
// rent, say), which an earlier start read again at every start.
void SeedRowsOfNoNote(Connection& c, int purchases, int payables) {
    TransactionGuard guard(c);
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                         "qtd, VlrUnit, VlrTotal) SELECT CONCAT('C', seq), 1001 + seq MOD %1, 3, "
                         "'2025-03-01', 'EC', 1, 5, 5 FROM seq_1_to_%2")
              .arg(kSuppliers)
              .arg(purchases));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                         "valor) SELECT 1001 + seq MOD %1, 'S', 'BB', CONCAT('ALUGUEL', seq), "
                         "'2025-03-01', '2025-04-01', 900 FROM seq_1_to_%2")
              .arg(kSuppliers)
              .arg(payables));
    guard.commit();
}

// What a start reads over the upgraded shop: with nothing written since the
// start before, and after a day in which a program older than the database
// registered an entry note with its item and payable, typed a purchase and
// a payable of no note, and numbered a note its rules cannot read.
void StartFigures() {
    Connection c;
    c.setSettings(upgraded->settings());
    const long long quiet = HandlerReads(c, [] { upgraded->load(SchemaFile()); });
    Connection older; // the older program, with the program's account
    older.setSettings(upgraded->programSettings());
    older.run(
        QStringLiteral("INSERT INTO nf (tipo, documento, serie, favorecido, emissao, recepcao) "
                       "VALUES ('E', '90001', '1', 1001, CURDATE(), CURDATE()), ('E', '90002-B', "
                       "'1', 1002, CURDATE(), CURDATE())"));
    older.run(
        QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES ('90001', 1001, 4, CURDATE(), 'EC', 2, 5, "
                       "10), ('C999999', 1003, 4, CURDATE(), 'EC', 1, 5, 5)"));
    older.run(
        QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                       "valor) VALUES (1001, 'N', 'BB', '90001-001', CURDATE(), CURDATE(), 10), "
                       "(1004, 'S', 'BB', 'ALUGUEL999999', CURDATE(), CURDATE(), 900)"));
    QString said;
    const long long day = HandlerReads(c, [&said] { said = upgraded->load(SchemaFile()); });
    std::printf("a start over the upgraded shop (%d stock rows, %d payables, of them %d purchases "
                "and %d payables of no note): %lld rows and index entries read with nothing new, "
                "%lld after a day's few rows of an older program\n",
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM docpagar")).toInt(),
                bench::sized(20000, 200), bench::sized(60000, 600), quiet, day);
    std::printf("  the set-up said:\n%s", said.toUtf8().constData());
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE documento = '90001' AND "
                                "nftipo = 'E'"))
                .toInt() != 1 ||
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE doc = '90001-001' AND "
                                "nfserie = '1'"))
                .toInt() != 1)
        bench::failOutside("start (upgraded shop)",
                           "o início não ligou a compra e a conta da nota nova à nota");
}

// The set-up over a shop already upgraded: nothing left to change.
void BM_SetUpOverAnUpgradedShop(benchmark::State& state) {
    for (auto _ : state)
        upgraded->load(SchemaFile());
}
BENCHMARK(BM_SetUpOverAnUpgradedShop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::runs(3))
    ->Repetitions(1);

} // namespace

int main(int argc, char** argv) {
    bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    const struct {
        bool keyWithoutSeries;
        bool holding;
        const char* what;
    } figures[] = {
        {false, false, "upgrade (register keyed by series)"},
        {true, false, "upgrade (register keyed without series)"},
        {false, true, "upgrade (a terminal holding the tables)"},
    };
    for (const auto& f : figures)
        if (!UpgradeFigure(f.keyWithoutSeries, f.holding))
            bench::failOutside(f.what,
                               "a atualização não ligou o que devia, ou um terminal esperou "
                               "demais (veja os números acima)");
    upgraded = std::make_unique<test::TestDatabase>();
    {
        Connection c;
        c.setSettings(upgraded->settings());
        SeedShop(c, true);
        SeedRowsOfNoNote(c, bench::sized(20000, 200), bench::sized(60000, 600));
        c.run(QStringLiteral("ANALYZE TABLE nf, movestoque, docpagar, docreceber, venda"));
    }
    upgraded->load(SchemaFile());
    StartFigures();
    const int status = bench::runBenchmarks(argc, argv);
    upgraded.reset();
    return status;
}
