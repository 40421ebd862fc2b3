// Round trips of the data module against the private server: opening it,
// bound single-row selects and single-row inserts in one transaction. The
// same selects and inserts also run as a plain loop of prepared statements
// on the MySQL client library, the floor the dataset layer is held against;
// a side-by-side run at the end prints both, their ratio and the server's
// statement counters.
#include "bench/BenchRun.h"
#include "bench/BenchSize.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mysql.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qv;

namespace {
// Filled by main() once the QCoreApplication exists and emptied before it goes. The benchmarks and
// report() dereference it unchecked, so none of them may run outside that span.
std::unique_ptr<test::TestDatabase> database;

// Writes clients 1 to n, the codes both select loops ask for. With fewer than 1,000 of them the
// plain loop would throw at its first missing row.
void seedClients(Connection& c, int n) {
    TransactionGuard guard(c);
    for (int i = 1; i <= n; ++i)
        c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (?, 'F', ?)"),
              {i, QStringLiteral("CLIENTE %1").arg(i)});
    guard.commit();
}

// --- Through the dataset layer ------------------------------------------

void datasetSelects(Query& q) {
    // Changes only the parameter from pass to pass; the SQL text stays as prepareSelect() left it,
    // so that must have run on this query before.
    for (int i = 1; i <= 1000; ++i) {
        q.close();
        q.param(0).setAsInteger(i);
        q.open();
        // Looking the field up by name and converting it belongs to the measured cost;
        // DoNotOptimize keeps the compiler from dropping the unused text.
        benchmark::DoNotOptimize(q.fieldByName(QStringLiteral("nome")).asString());
    }
}

// The one named parameter, :cod, is the param(0) that datasetSelects() sets. Columns and condition
// match the plain client's select, so both loops ask the server for the same thing.
void prepareSelect(Query& q) {
    q.setSql(QStringLiteral("select codigo, nome from clientes where codigo = :cod"));
}

// Opens a result without rows to get the table's columns, then adds 1,000 rows to it through
// insert() and post(). The open and the commit are inside the function, so both count in its time.
void datasetInserts(Connection& conn, Query& q) {
    TransactionGuard guard(conn);
    // The same query object comes back on the next call. Without the clearing, addSql() would
    // append a second select to the first.
    q.clearSql();
    q.addSql(QStringLiteral("select * from rastro"));
    // A condition that is false for any row: the open brings the fields to fill in but none of the
    // rows that earlier runs left in the table.
    q.addSql(QStringLiteral("where (1=2)"));
    q.open();
    for (int i = 0; i < 1000; ++i) {
        q.insert();
        q.fieldByName(QStringLiteral("data")).setAsDate(QDate(2026, 12, 12));
        q.fieldByName(QStringLiteral("hora")).setAsString(QStringLiteral("10:00:00"));
        q.fieldByName(QStringLiteral("operador")).setAsString(QStringLiteral("ADMIN"));
        q.fieldByName(QStringLiteral("rotina")).setAsString(QStringLiteral("CHECKOUT"));
        q.fieldByName(QStringLiteral("operacao")).setAsString(QStringLiteral("I"));
        q.fieldByName(QStringLiteral("historico")).setAsString(QStringLiteral("Venda %1").arg(i));
        // Row 10 gets 15.0. The values follow the same formula as in PlainClient::inserts(), so
        // the two loops write alike rows.
        q.fieldByName(QStringLiteral("valor")).setAsFloat(i * 1.5);
        q.post();
    }
    guard.commit();
}

// --- A plain client loop -------------------------------------------------

void check(bool failed, MYSQL* m, MYSQL_STMT* s = nullptr) {
    // The client library keeps errors of a statement on its own handle and the others on the
    // connection, so the text is read from the statement whenever one is given.
    if (failed)
        throw std::runtime_error(s ? mysql_stmt_error(s) : mysql_error(m));
}

// One connection with two prepared statements, each prepared at its loop's first call and kept
// until the object goes. Later calls therefore pay for binding and executing, not for preparing.
class PlainClient {
public:
    explicit PlainClient(const ConnectionSettings& settings) : m_(mysql_init(nullptr)) {
        // Options count only between mysql_init() and mysql_real_connect(), so the character set
        // and the TLS settings have to come before the connect.
        mysql_options(m_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // A server with terminals takes the tests' account over TLS only,
        // verified against the shop's authority, as the program's sessions.
        const QByteArray ca = settings.caFile.toUtf8();
        // Without an authority file neither TLS option is touched and the library's defaults
        // stand.
        if (!ca.isEmpty()) {
            const my_bool on = 1;
            mysql_options(m_, MYSQL_OPT_SSL_CA, ca.constData());
            mysql_options(m_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        }
        // The connect returns null on failure. The temporary byte arrays behind the constData()
        // pointers live until the end of the whole expression, so they outlast the call.
        check(!mysql_real_connect(
                  m_, settings.host.toUtf8().constData(), settings.user.toUtf8().constData(),
                  settings.password.toUtf8().constData(), settings.database.toUtf8().constData(),
                  static_cast<unsigned>(settings.port), nullptr, 0),
              m_);
        // Replaces the session's whole mode list, which leaves strict mode off whatever the
        // server's default is.
        check(mysql_query(m_, "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'") != 0, m_);
    }
    // A statement stays null when its loop did not run. Statements are closed before the
    // connection they belong to.
    ~PlainClient() {
        if (select_)
            mysql_stmt_close(select_);
        if (insert_)
            mysql_stmt_close(insert_);
        mysql_close(m_);
    }
    // A copy would share the raw handles and close them a second time.
    PlainClient(const PlainClient&) = delete;
    PlainClient& operator=(const PlainClient&) = delete;

    // For reading the session's counters, which must be asked on this very connection.
    MYSQL* handle() const { return m_; }

    void selects() {
        if (!select_)
            select_ = prepare("select codigo, nome from clientes where codigo = ?");
        // The binding holds the address of this variable, so assigning it in the loop is enough to
        // change the value sent.
        int codigo = 0;
        int outCodigo = 0;
        char nome[256];
        // Receives the real length of the name at each fetch; the string is built from it, not
        // from a terminating zero.
        unsigned long nomeLength = 0;
        MYSQL_BIND param{};
        param.buffer_type = MYSQL_TYPE_LONG;
        param.buffer = &codigo;
        MYSQL_BIND out[2]{};
        out[0].buffer_type = MYSQL_TYPE_LONG;
        out[0].buffer = &outCodigo;
        out[1].buffer_type = MYSQL_TYPE_STRING;
        out[1].buffer = nome;
        out[1].buffer_length = sizeof nome;
        out[1].length = &nomeLength;
        for (int i = 1; i <= 1000; ++i) {
            codigo = i;
            check(mysql_stmt_bind_param(select_, &param), m_, select_);
            check(mysql_stmt_execute(select_) != 0, m_, select_);
            check(mysql_stmt_bind_result(select_, out), m_, select_);
            // Brings the whole result over to the client, which leaves the connection free for the
            // next command.
            check(mysql_stmt_store_result(select_) != 0, m_, select_);
            // Nonzero stands for "no more rows" as well as for an error, so a missing client ends
            // the run with an exception and does not pass for a fast select.
            check(mysql_stmt_fetch(select_) != 0, m_, select_);
            benchmark::DoNotOptimize(std::string(nome, nomeLength));
            mysql_stmt_free_result(select_);
        }
    }

    // Autocommit is suspended from START TRANSACTION to mysql_commit(), so the 1,000 rows share
    // one commit, as in datasetInserts().
    void inserts() {
        check(mysql_query(m_, "START TRANSACTION") != 0, m_);
        // The first call includes the prepare in its time. report() makes a counted pass before
        // the timed pairs, so there the statement is ready.
        if (!insert_)
            insert_ = prepare("INSERT INTO rastro (data, hora, operador, rotina, operacao, "
                              "historico, valor) VALUES (?, ?, ?, ?, ?, ?, ?)");
        MYSQL_TIME date{};
        date.year = 2026;
        date.month = 12;
        date.day = 12;
        date.time_type = MYSQL_TIMESTAMP_DATE;
        const char* texts[] = {"10:00:00", "ADMIN", "CHECKOUT", "I"};
        char historico[32];
        double valor = 0;
        MYSQL_BIND params[7]{};
        params[0].buffer_type = MYSQL_TYPE_DATE;
        params[0].buffer = &date;
        // The texts fill parameters 1 to 4 (hora, operador, rotina, operacao), after the date at
        // 0. The const_cast is for the struct's type only: the library reads parameter buffers and
        // does not write them.
        for (int t = 0; t < 4; ++t) {
            params[t + 1].buffer_type = MYSQL_TYPE_STRING;
            params[t + 1].buffer = const_cast<char*>(texts[t]);
            params[t + 1].buffer_length = static_cast<unsigned long>(std::strlen(texts[t]));
        }
        params[5].buffer_type = MYSQL_TYPE_STRING;
        params[5].buffer = historico;
        params[6].buffer_type = MYSQL_TYPE_DOUBLE;
        params[6].buffer = &valor;
        for (int i = 0; i < 1000; ++i) {
            // snprintf returns the text's length, 7 for "Venda 7" and 9 for "Venda 999", and that
            // becomes the length sent.
            params[5].buffer_length = static_cast<unsigned long>(
                std::snprintf(historico, sizeof historico, "Venda %d", i));
            valor = i * 1.5;
            // Bound anew on each pass because the bind call copies the structs: a changed
            // buffer_length would otherwise not reach the statement.
            check(mysql_stmt_bind_param(insert_, params), m_, insert_);
            check(mysql_stmt_execute(insert_) != 0, m_, insert_);
        }
        check(mysql_commit(m_) != 0, m_);
    }

private:
    MYSQL_STMT* prepare(const char* sql) {
        MYSQL_STMT* s = mysql_stmt_init(m_);
        // If the handle could not be made, the second condition is skipped and check() gets a null
        // statement, so the message comes from the connection.
        check(!s || mysql_stmt_prepare(s, sql, static_cast<unsigned long>(std::strlen(sql))) != 0,
              m_, s);
        return s;
    }
    MYSQL* m_;
    MYSQL_STMT* select_ = nullptr;
    MYSQL_STMT* insert_ = nullptr;
};

// --- Counters and side-by-side timing -------------------------------------

using Counters = std::map<std::string, long long>;

// The counters belong to one session and run up from its start, so only the difference between two
// readings on the same connection tells what a loop sent.
Counters statementCounters(Connection& conn) {
    Counters c;
    QSqlQuery q = conn.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_%'"));
    while (q.next())
        c[q.value(0).toString().toStdString()] = q.value(1).toLongLong();
    return c;
}

// Same result as the overload for Connection, read through the plain client. The query goes as
// text, so asking does not raise the prepared-statement counters itself.
Counters statementCounters(MYSQL* m) {
    Counters c;
    check(mysql_query(m, "SHOW SESSION STATUS LIKE 'Com_stmt_%'") != 0, m);
    MYSQL_RES* r = mysql_store_result(m);
    while (MYSQL_ROW row = mysql_fetch_row(r))
        c[row[0]] = std::atoll(row[1]);
    mysql_free_result(r);
    return c;
}

// k + 9 skips the nine characters of "Com_stmt_", so "Com_stmt_prepare" prints as "prepare". at()
// throws if the server did not list a name.
void printCounters(const char* what, const Counters& before, const Counters& after) {
    std::printf("  %-34s", what);
    for (const char* k : {"Com_stmt_prepare", "Com_stmt_execute", "Com_stmt_reset"})
        std::printf("  %s %lld -> %lld", k + 9, before.at(k), after.at(k));
    std::printf("\n");
}

double millis(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Sorts its own copy, so the caller's order stays. An even count averages the middle two: 1, 2, 3,
// 10 gives 2.5. Needs at least one value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pairs of runs of the two loops, each pair in the other order than the one
// before, so neither always runs first on a warm server nor always meets a
// machine busy with other work; the ratio is the median of the pairs' own.
const int kPairs = bench::sized(50, 2);

// The ratio can differ from that of the two medians printed beside it. Pairs of 10/10, 20/5 and
// 30/20 ms have medians 20 and 10, yet their ratios 1, 4 and 1.5 give 1.50x.
void sideBySide(const char* what, const std::function<void()>& dataset,
                const std::function<void()>& plain) {
    std::vector<double> d, p, ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        double dt = 0, pt = 0;
        if (pair % 2 == 0) {
            dt = millis(dataset);
            pt = millis(plain);
        } else {
            pt = millis(plain);
            dt = millis(dataset);
        }
        d.push_back(dt);
        p.push_back(pt);
        ratios.push_back(dt / pt);
    }
    std::printf("  %-34s dataset %7.1f ms   plain loop %7.1f ms   median ratio %.2fx\n", what,
                median(d), median(p), median(ratios));
}

// Makes one counted pass of each loop before the timed pairs. That pass also gets the plain
// client's statements prepared, so the pairs do not time it.
void report() {
    std::printf("\nSide by side (%d pairs of runs of 1,000 statements, the order of each pair "
                "alternating):\n",
                kPairs);
    Tdm dm(database->settings());
    dm.ZConnection1.open();
    Query select(dm.ZConnection1);
    prepareSelect(select);
    PlainClient plain(database->settings());

    Counters before = statementCounters(dm.ZConnection1);
    datasetSelects(select);
    Counters after = statementCounters(dm.ZConnection1);
    printCounters("dataset, 1,000 bound selects:", before, after);
    // The reading after the selects serves as the one before the inserts, since nothing else runs
    // on that connection in between.
    before = after;
    datasetInserts(dm.ZConnection1, dm.rastro);
    after = statementCounters(dm.ZConnection1);
    printCounters("dataset, 1,000 inserts:", before, after);
    // One pair of readings spans both plain loops: two statements prepared and 2,000 executed.
    before = statementCounters(plain.handle());
    plain.selects();
    plain.inserts();
    after = statementCounters(plain.handle());
    printCounters("plain loop, selects and inserts:", before, after);

    sideBySide(
        "1,000 bound single-row selects:", [&] { datasetSelects(select); },
        [&] { plain.selects(); });
    sideBySide(
        "1,000 inserts in one transaction:", [&] { datasetInserts(dm.ZConnection1, dm.rastro); },
        [&] { plain.inserts(); });
}
} // namespace

// Building the module, connecting, opening its datasets and tearing it all down are inside the
// loop, so an iteration is a whole round. Datasets without SQL have nothing to open and are
// skipped.
static void BM_OpenDataModule(benchmark::State& state) {
    for (auto _ : state) {
        Tdm dm(database->settings());
        dm.ZConnection1.open();
        for (Query* q : dm.datasets())
            if (!q->sqlLines().isEmpty())
                q->open();
        benchmark::DoNotOptimize(dm.clientes.fetchedRows());
    }
}
BENCHMARK(BM_OpenDataModule)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(20));

// Connecting and setting the SQL stay outside the loop; what is timed is the 1,000 selects.
static void BM_1000BoundSelects(benchmark::State& state) {
    Tdm dm(database->settings());
    dm.ZConnection1.open();
    Query q(dm.ZConnection1);
    prepareSelect(q);
    for (auto _ : state)
        datasetSelects(q);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000BoundSelects)->Unit(benchmark::kMillisecond)->Iterations(bench::runs(5));

static void BM_1000BoundSelectsPlainClient(benchmark::State& state) {
    PlainClient plain(database->settings());
    for (auto _ : state)
        plain.selects();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000BoundSelectsPlainClient)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

// The rows are committed and stay, so the table grows by 1,000 with each iteration.
static void BM_1000InsertsInOneTransaction(benchmark::State& state) {
    Tdm dm(database->settings());
    dm.ZConnection1.open();
    for (auto _ : state)
        datasetInserts(dm.ZConnection1, dm.rastro);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000InsertsInOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

static void BM_1000InsertsInOneTransactionPlainClient(benchmark::State& state) {
    PlainClient plain(database->settings());
    for (auto _ : state)
        plain.inserts();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_1000InsertsInOneTransactionPlainClient)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::runs(5));

int main(int argc, char** argv) {
    qv::bench::endIfListing(argc, argv);
    QCoreApplication app(argc, argv);
    // Built after the application object, which Qt's SQL drivers need.
    database = std::make_unique<test::TestDatabase>();
    {
        // The seeding connection lives in this block only and is gone before the first
        // measurement.
        Connection c;
        c.setSettings(database->settings());
        seedClients(c, 1000);
    }
    const int status = qv::bench::runBenchmarks(argc, argv);
    report();
    // Done by hand because a global would otherwise be destroyed after main() returns, when the
    // application object no longer exists.
    database.reset();
    return status;
}
