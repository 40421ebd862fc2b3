/*
 * Makes scratch databases by running the mariadb command-line client as a child process, and drops
 * them the same way in the destructor. Each client run goes through one function that adds the
 * host, account and password; its callers differ in whether an error exit is thrown or handed
 * back. A copy is the exception: once its empty database exists, it is filled over a Connection.
 * The shared database is made at the first request and let go when the test run tears down.
 * Passwords come from the environment, and a missing one ends the process at once.
 */
#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {
namespace {

// Empty until shared() fills it. Being a static inside a function, it is constructed at first use,
// whatever the order in which source files are initialised.
std::unique_ptr<TestDatabase>& sharedInstance() {
    static std::unique_ptr<TestDatabase> db;
    return db;
}

// Lets the shared database go at the end of the test run, rather than when statics are destroyed
// after main. googletest owns and deletes the object once it is registered.
class SharedDatabaseCleanup : public ::testing::Environment {
public:
    void TearDown() override { sharedInstance().reset(); }
};

// The client's exit and what it printed; a client that did not finish in
// `limit` is ended and the limit named (DatabaseError).
struct ClientRun {
    bool ended = false; // by an error or a signal
    QString what;       // the command, for messages
    QString said;       // what it wrote on its error output
    QString printed;
};
// Declared ahead because runClient, just below, calls it.
ClientRun runClientUntilEnded(const QStringList& args, const QString& inputFile,
                              std::chrono::seconds limit);

// The strict form: an error exit becomes a DatabaseError holding the command, how it ended and
// what the client wrote on its error output.
QString runClient(const QStringList& args, const QString& inputFile = QString(),
                  std::chrono::seconds limit = kClientLimit) {
    const ClientRun run = runClientUntilEnded(args, inputFile, limit);
    if (run.ended)
        throw DatabaseError(run.what + run.said);
    return run.printed;
}

// How the test command has the tests reach the server (scripts/test-accounts.sh):
// as this machine's program, or on a server with terminals as a terminal,
// by the server's name and over TLS verified against the shop's authority.
QString TestServerHost() {
    // A variable that is set but empty counts as unset, and the host from the build is used.
    const QString host = qEnvironmentVariable("QV_TEST_DB_HOST");
    return host.isEmpty() ? QString::fromLatin1(build::kHost) : host;
}
QString TestServerAuthority() {
    return qEnvironmentVariable("QV_TEST_DB_CA_FILE");
}

ClientRun runClientUntilEnded(const QStringList& args, const QString& inputFile,
                              std::chrono::seconds limit) {
    QProcess p;
    // --no-defaults must come first to be honoured; it keeps the machine's option files from
    // changing the run. The protocol is named because the client would otherwise take "localhost"
    // to mean the Unix socket and ignore the port.
    QStringList all{QStringLiteral("--no-defaults"),
                    QStringLiteral("--protocol=tcp"),
                    QStringLiteral("-h"),
                    TestServerHost(),
                    QStringLiteral("-P"),
                    QString::number(build::kPort),
                    QStringLiteral("-u"),
                    QString::fromLatin1(build::kTestUser),
                    QStringLiteral("--default-character-set=utf8mb4")};
    if (!TestServerAuthority().isEmpty())
        all << QStringLiteral("--ssl") << QStringLiteral("--ssl-ca=") + TestServerAuthority()
            << QStringLiteral("--ssl-verify-server-cert");
    all += args;
    // The password in the client's environment, where no other user of the
    // machine reads it: a command line is anyone's to see.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the whole environment, since setProcessEnvironment replaces the child's
    // environment instead of adding to it.
    env.insert(QStringLiteral("MYSQL_PWD"), TestRunPassword(TestAccount::Tests));
    p.setProcessEnvironment(env);
    // The file goes in as standard input, so the client itself reads the DELIMITER lines, which
    // the server does not know.
    if (!inputFile.isEmpty())
        p.setStandardInputFile(inputFile);
    const QString what = QStringLiteral("mariadb %1").arg(args.join(QLatin1Char(' ')));
    p.start(QStringLiteral("mariadb"), all);
    if (!p.waitForStarted())
        throw DatabaseError(QStringLiteral("%1 não começou: %2").arg(what, p.errorString()));
    // A client that is still at work when the limit runs out is ended, and
    // the limit named: a slow server is not a failing statement.
    if (!p.waitForFinished(int(std::chrono::milliseconds(limit).count()))) {
        p.kill();
        // Waits for the killed process to be gone, so that `p` is not destroyed while its child
        // still runs.
        p.waitForFinished();
        throw DatabaseError(
            QStringLiteral("%1: o limite de tempo do cliente dos testes (%2 s, "
                           "tests/support/TestDatabase.cpp) acabou antes que ele terminasse; "
                           "o cliente foi encerrado")
                .arg(what)
                .arg(limit.count()));
    }
    ClientRun run;
    // Read before the exit is judged, so a failed run still hands back what it printed until then.
    run.printed = QString::fromUtf8(p.readAllStandardOutput());
    // The exit code means something only after a normal exit, so an end by a signal is checked for
    // apart.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString said = QString::fromUtf8(p.readAllStandardError()).trimmed();
        const QString ending = p.exitStatus() != QProcess::NormalExit
                                   ? QStringLiteral("terminou por um sinal")
                                   : QStringLiteral("terminou com erro %1").arg(p.exitCode());
        run.ended = true;
        run.what = what + QLatin1Char(' ') + ending;
        run.said = said.isEmpty() ? QString() : QStringLiteral(": ") + said;
    }
    return run;
}

} // namespace

QString TestRunPassword(TestAccount account) {
    const char* variable =
        account == TestAccount::Tests ? "QV_TEST_DB_PASSWORD" : "QV_TEST_APP_DB_PASSWORD";
    const QString password = qEnvironmentVariable(variable);
    if (password.isEmpty()) {
        std::fprintf(stderr,
                     "Falta %s: as contas de teste no servidor existem só enquanto roda o "
                     "comando de teste, que sorteia as suas senhas. Rode os testes por ele: "
                     "bash scripts/test.sh (os argumentos vão ao ctest, como -R e o nome do "
                     "teste).\n",
                     variable);
        // _Exit runs no destructors and flushes no streams, so the message is pushed out first.
        std::fflush(stderr);
        std::_Exit(1);
    }
    return password;
}

// Host and certificate authority come from the same two functions the client's arguments use, so a
// Connection and the client reach the same server.
ConnectionSettings serverSettings() {
    ConnectionSettings s;
    s.host = TestServerHost();
    s.port = build::kPort;
    s.user = QString::fromLatin1(build::kTestUser);
    s.password = TestRunPassword(TestAccount::Tests);
    s.caFile = TestServerAuthority();
    return s;
}

TestDatabase::TestDatabase() {
    make({"schema.sql", "procedures.sql", "seed.sql"});
}

TestDatabase::TestDatabase(SchemaOnly) {
    make({"schema.sql"});
}

void TestDatabase::create() {
    // The process id keeps test programs running side by side apart; the random number, below
    // 1000000000, keeps a later process with the same id off a name left behind. CREATE has no IF
    // NOT EXISTS, so a name already taken is an error, not a database silently shared.
    name_ = QStringLiteral("qvtest_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->bounded(1000000000u));
    runClient(
        {QStringLiteral("-e"),
         QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
             .arg(name_)});
}

void TestDatabase::make(const std::initializer_list<const char*>& files) {
    create();
    const QString sqlDir = QString::fromLatin1(build::kSourceDir) + QStringLiteral("/data/sql/");
    for (const char* f : files) {
        const QString path = sqlDir + QLatin1String(f);
        // A file that is not in the source tree is passed over without an error.
        if (QFile::exists(path))
            load(path);
    }
}

// Works in a fixed order: tables with their rows and counters first, routines and triggers last.
// Triggers made earlier would fire on the copied rows and change the data.
TestDatabase::TestDatabase(CopyOf copy) {
    create();
    Connection c;
    c.setSettings(settings());
    const QString from = copy.source.name();
    // One row a table: its name, its columns in order and its counter. Generated columns are left
    // out of the list because the server computes them and refuses values inserted into them.
    QSqlQuery tables =
        c.run(QStringLiteral("SELECT t.TABLE_NAME, GROUP_CONCAT(CONCAT('`', k.COLUMN_NAME, '`') "
                             "ORDER BY k.ORDINAL_POSITION), t.AUTO_INCREMENT FROM "
                             "information_schema.TABLES t JOIN information_schema.COLUMNS k ON "
                             "k.TABLE_SCHEMA = t.TABLE_SCHEMA AND k.TABLE_NAME = t.TABLE_NAME AND "
                             "k.IS_GENERATED = 'NEVER' WHERE t.TABLE_SCHEMA = ? AND t.TABLE_TYPE "
                             "= 'BASE TABLE' GROUP BY t.TABLE_NAME, t.AUTO_INCREMENT"),
              {from}, false);
    // Filled while the result is read and run afterwards. The target tables are unqualified, so
    // they land in the new database `c` is connected to. If the highest id left is 3 and the
    // source's counter stands at 10, the next row gets 10, not 4.
    QStringList statements;
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        const QString columns = tables.value(1).toString();
        statements << QStringLiteral("CREATE TABLE `%1` LIKE `%2`.`%1`").arg(table, from)
                   << QStringLiteral("INSERT INTO `%1` (%3) SELECT %3 FROM `%2`.`%1`")
                          .arg(table, from, columns);
        // The counter as it stood, rows deleted since or not.
        if (!tables.value(2).isNull())
            statements << QStringLiteral("ALTER TABLE `%1` AUTO_INCREMENT = %2")
                              .arg(table)
                              .arg(tables.value(2).toLongLong());
    }
    for (const QString& sql : statements)
        c.run(sql);
    // Routines and triggers as they were made, in the mode they were made in.
    QSqlQuery made =
        c.run(QStringLiteral("SELECT CONCAT('SHOW CREATE ', ROUTINE_TYPE, ' `', ROUTINE_SCHEMA, "
                             "'`.`', ROUTINE_NAME, '`') FROM information_schema.ROUTINES WHERE "
                             "ROUTINE_SCHEMA = ? UNION ALL SELECT CONCAT('SHOW CREATE TRIGGER `', "
                             "TRIGGER_SCHEMA, '`.`', TRIGGER_NAME, '`') FROM "
                             "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ?"),
              {from, from}, false);
    QStringList shows;
    while (made.next())
        shows << made.value(0).toString();
    for (const QString& show : shows) {
        QSqlQuery q = c.run(show);
        if (!q.next())
            throw DatabaseError(show + QStringLiteral(": nada"));
        // For procedures, functions and triggers alike, SHOW CREATE gives the name, the sql_mode,
        // then the CREATE text. The server stores the session's mode with what is created, so the
        // mode has to be set before the text is run.
        c.run(QStringLiteral("SET SESSION sql_mode = ?"), {q.value(1)});
        c.run(q.value(2).toString());
    }
}

// `owned_` is false, so the destructor leaves the database to whoever made it.
TestDatabase::TestDatabase(Existing existing) : name_(existing.name), owned_(false) {}

TestDatabase::~TestDatabase() {
    if (!owned_)
        return;
    // An exception leaving a destructor would end the whole test program, so a failed drop is
    // swallowed. IF EXISTS covers a test that dropped the database itself.
    try {
        runClient(
            {QStringLiteral("-e"), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_)});
    } catch (...) {
    }
}

// The name as the client's argument makes it the current database, so the file's unqualified names
// refer to this one.
QString TestDatabase::load(const QString& path, std::chrono::seconds limit) const {
    return runClient({name_}, path, limit);
}

// An error exit is returned, not thrown, but running past the limit still throws. After a normal
// end `said` is empty, because the client's error output is read only on failure.
TestDatabase::Loaded TestDatabase::loadUntilEnded(const QString& path) const {
    const ClientRun run = runClientUntilEnded({name_}, path, kClientLimit);
    return {run.ended, run.printed, run.what + run.said};
}

ConnectionSettings TestDatabase::settings() const {
    ConnectionSettings s = serverSettings();
    s.database = name_;
    return s;
}

// Changes only the account and password; host, port, authority and database stay those of
// settings().
ConnectionSettings TestDatabase::programSettings() const {
    ConnectionSettings s = settings();
    s.user = QString::fromLatin1(build::kTestAppUser);
    s.password = TestRunPassword(TestAccount::Program);
    return s;
}

TestDatabase& TestDatabase::shared() {
    auto& db = sharedInstance();
    if (!db) {
        const QString given = qEnvironmentVariable("QV_TEST_DATABASE");
        // Plain `new` is used because make_unique cannot reach the private constructor. Cleanup is
        // registered in this branch, so a program that never asks for the shared database makes
        // none and has none to drop.
        db = given.isEmpty() ? std::make_unique<TestDatabase>()
                             : std::unique_ptr<TestDatabase>(new TestDatabase(Existing{given}));
        ::testing::AddGlobalTestEnvironment(new SharedDatabaseCleanup);
    }
    return *db;
}

// Starts at the row after the query's current one, so pass it executed but not yet stepped. A row
// of 1, null and x gives "1||x"; a bar inside a value is not escaped.
QStringList rowTexts(QSqlQuery query) {
    QStringList out;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.value(i).isNull() ? QString() : query.value(i).toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace qv::test
