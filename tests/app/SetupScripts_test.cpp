// The run and test commands on the server machine and on a terminal, run
// on a copy of the set-up scripts whose steps are stand-ins that only note
// that they ran: a terminal installs, builds and opens the program, and
// never starts a server, loads the schema or writes the shop's identity. A
// settings file with a wrong value stops every command before any step.
// The database's and the certificates' scripts run for real where what
// they do to the copy's files is what is tried.
#include "BuildSettings.h"
#include "tests/support/SetupSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SetupScripts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString source = QString::fromLatin1(qv::build::kSourceDir);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("scripts")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("build/app")));
        for (const char* script : {"common.sh", "role.sh", "run.sh", "test.sh", "bench.sh", "db.sh",
                                   "build.sh", "server-tls.sh", "test-accounts.sh"})
            ASSERT_TRUE(QFile::copy(source + QStringLiteral("/scripts/") + QLatin1String(script),
                                    path("scripts/") + QLatin1String(script)));
        QFile env(source + QStringLiteral("/data/database.env"));
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        settings = QString::fromUtf8(env.readAll());
        // Every step of the commands but the ones tried here notes its name.
        stub(QStringLiteral("scripts/install-deps.sh"), QStringLiteral("install-deps"));
        stub(QStringLiteral("scripts/build.sh"), QStringLiteral("build $*"));
        stub(QStringLiteral("build/app/Veridadovedezuv"), QStringLiteral("open"));
        stub(QStringLiteral("build/app/ShopSetup"), QStringLiteral("shop-identity"));
        stub(QStringLiteral("build/ctest"), QStringLiteral("ctest $*"));
        // The database server's own programs, where db.sh runs: found first
        // on the path, they only note that they ran.
        stub(QStringLiteral("build/mariadb-install-db"), QStringLiteral("install-db"));
        stub(QStringLiteral("build/mariadbd"), QStringLiteral("server"));
        // A server answers on the socket only while the test says one is up.
        stub(QStringLiteral("build/mariadb-admin"), QStringLiteral("admin"),
             QStringLiteral("[ -e \"%1\" ]").arg(path(QStringLiteral("server-up"))));
        stub(QStringLiteral("build/mariadb"), QStringLiteral("client"));
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }
    static void writeFile(const QString& file, const QString& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        f.write(text.toUtf8());
    }
    // A stand-in that notes its name, then does what the shell lines say.
    void stub(const QString& relative, const QString& note, const QString& then = QString()) {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\necho \"%1\" >>\"%2\"\n%3\n")
                    .arg(note, path(QStringLiteral("steps.log")), then)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The settings file of a plain server machine with these keys set anew.
    void set(qv::test::SettingValues values) {
        QFile f(path(QStringLiteral("data/database.env")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(qv::test::SetupSettings(settings, values).toUtf8());
    }
    struct Outcome {
        int status = -1;
        QString steps;  // the stand-ins that ran, in order
        QString errors; // what the command said
        QString output; // and what it told
    };
    // The script run as the test commands run it: their server may listen
    // on loopback addresses standing for the shop's network (127.0.0.2 and
    // beyond), unless `variables` set QV_TEST_LOOPBACK_LISTEN otherwise.
    Outcome run(const char* script, const QStringList& arguments = {},
                const QStringList& variables = {}) {
        QFile::remove(path(QStringLiteral("steps.log")));
        QProcess p;
        start(p, script, arguments, variables);
        EXPECT_TRUE(p.waitForFinished(180000));
        Outcome out;
        out.status = p.exitCode();
        out.errors = QString::fromUtf8(p.readAllStandardError());
        out.output = QString::fromUtf8(p.readAllStandardOutput());
        out.steps = steps();
        return out;
    }
    // The stand-ins that ran so far, in order.
    QString steps() const {
        QFile log(path(QStringLiteral("steps.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).simplified()
                                             : QString();
    }
    // Starts the script as run() runs it, through `env` with `envOptions`
    // (how it finds a signal: "--ignore-signal=INT").
    void start(QProcess& p, const char* script, const QStringList& arguments = {},
               const QStringList& variables = {}, const QStringList& envOptions = {}) {
        p.setProcessEnvironment(environment(variables));
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("env"),
                envOptions +
                    QStringList{QStringLiteral("bash"),
                                path(QStringLiteral("scripts/")) + QLatin1String(script)} +
                    arguments);
        EXPECT_TRUE(p.waitForStarted());
    }
    // The environment the scripts run in, as the test commands run them.
    QProcessEnvironment environment(const QStringList& variables = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_BUILD"), path(QStringLiteral("build")));
        env.insert(QStringLiteral("PATH"),
                   path(QStringLiteral("build")) + QLatin1Char(':') + env.value("PATH"));
        env.remove(QStringLiteral("QV_DB_PORT"));
        for (const char* name : {"QV_TLS_NEW_AUTHORITY", "QV_LISTEN_RESOLVED_NAME",
                                 "QV_LISTEN_ADDRESSES", "QV_SETUP_PID"})
            env.remove(QLatin1String(name));
        // Not the accounts of the run these tests are part of.
        env.remove(QStringLiteral("QV_TEST_DB_PASSWORD"));
        env.remove(QStringLiteral("QV_TEST_APP_DB_PASSWORD"));
        env.insert(QStringLiteral("QV_TEST_LOOPBACK_LISTEN"), QStringLiteral("1"));
        for (const QString& v : variables)
            env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        return env;
    }
    // A named pipe at `file`, through which a stand-in says it runs.
    static void makePipe(const QString& file) {
        QFile::remove(file);
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0) << file.toStdString();
    }
    // What a stand-in says through the pipe at `file`, once it has said it
    // all (closed the pipe): the kernel wakes the reader, so nothing is
    // polled. Empty when nothing came within a minute.
    static QByteArray said(const QString& file) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return {};
        QByteArray text;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            pollfd reader{fd, POLLIN, 0};
            const int left = int(60000 - clock.elapsed());
            if (left <= 0 || ::poll(&reader, 1, left) <= 0)
                break;
            char chunk[256];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0)
                text.append(chunk, n);
            else if (n == 0 || errno != EAGAIN)
                break; // the writer said it and closed the pipe
        }
        ::close(fd);
        return text;
    }
    // A stand-in at `file` (the tests, the build) that notes `name`, runs a
    // program of its own, says through the pipe "running" that both run
    // (their process ids), and runs until stopped.
    void running(const char* file, const char* name) {
        writeFile(path(QLatin1String(file)),
                  QStringLiteral("#!/bin/bash\necho %1 >>\"%2\"\nsleep 600 &\n"
                                 "echo \"$$ $!\" >\"%3\"\nwait\n")
                      .arg(QLatin1String(name), path(QStringLiteral("steps.log")),
                           path(QStringLiteral("running"))));
        ASSERT_TRUE(
            QFile::setPermissions(path(QLatin1String(file)), QFile::ReadOwner | QFile::ExeOwner));
    }
    // Whether the process runs (one that ended and waits to be reaped does not).
    static bool runs(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray fields = stat.readAll();
        return fields.mid(fields.lastIndexOf(')') + 2, 1) != "Z";
    }
    // A process that runs in `folder` under the name of the database
    // server, with these arguments after its command line, until killed.
    void serverProcess(QProcess& p, const QString& folder, const QStringList& arguments) {
        const QString server = path(QStringLiteral("server/mariadbd"));
        if (!QFile::exists(server)) {
            ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("server"))));
            ASSERT_TRUE(
                QFile::copy(QStandardPaths::findExecutable(QStringLiteral("bash")), server));
        }
        p.setWorkingDirectory(folder);
        p.start(server, QStringList{QStringLiteral("-c"), QStringLiteral("read -r _")} + arguments);
        ASSERT_TRUE(p.waitForStarted());
    }

    QTemporaryDir dir;
    QString settings;
};

TEST_F(SetupScripts, ATerminalOpensTheProgramWithoutServerSchemaOrShopIdentity) {
    set({{"QV_DB_ROLE", "terminal"},
         {"QV_DB_HOST", "127.0.0.2"},
         {"QV_DB_CA_FILE", "data/servidor-ca.pem"}});
    // The authority's file not copied yet: said, and the program not opened.
    Outcome run1 = run("run.sh");
    EXPECT_NE(run1.status, 0);
    EXPECT_TRUE(run1.errors.contains(QStringLiteral("data/servidor-ca.pem (QV_DB_CA_FILE)")))
        << run1.errors.toStdString();
    EXPECT_EQ(run1.steps, QStringLiteral("install-deps build Veridadovedezuv"));

    QFile ca(path(QStringLiteral("data/servidor-ca.pem")));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.close();
    Outcome run2 = run("run.sh");
    EXPECT_EQ(run2.status, 0) << run2.errors.toStdString();
    EXPECT_EQ(run2.steps, QStringLiteral("install-deps build Veridadovedezuv open"));
    EXPECT_FALSE(QDir(path(QStringLiteral("var"))).exists());

    // Its tests are those that need no server.
    Outcome tests = run("test.sh");
    EXPECT_TRUE(tests.steps.contains(QRegularExpression(
        QStringLiteral("^install-deps build ctest --output-on-failure -j[0-9]+ -L unit$"))))
        << tests.steps.toStdString();
    // And the database's own script refuses to run there.
    Outcome db = run("db.sh");
    EXPECT_NE(db.status, 0);
    EXPECT_TRUE(db.errors.contains(QStringLiteral("terminal"))) << db.errors.toStdString();
    EXPECT_FALSE(QDir(path(QStringLiteral("var"))).exists());
}

TEST_F(SetupScripts, TheServerMachineSetsUpTheDatabaseBeforeOpening) {
    // db.sh itself is a stand-in here: the set-up of a real server is tried
    // by the ordinary-user test.
    stub(QStringLiteral("scripts/db.sh"), QStringLiteral("database $*"));
    stub(QStringLiteral("build/mariadb"), QStringLiteral("drop-test-accounts"));
    set({});
    // The run command builds the program and the set-up's tool only.
    EXPECT_EQ(run("run.sh").steps,
              QStringLiteral("install-deps build Veridadovedezuv ShopSetup database open"));
    // The test and bench commands build the rest, in the same build folder.
    const QString tests = run("test.sh").steps;
    EXPECT_TRUE(tests.contains(
        QRegularExpression(QStringLiteral("^install-deps build database --with-test-user ctest "
                                          "--output-on-failure -j[0-9]+ drop-test-accounts$"))))
        << tests.toStdString();
    EXPECT_EQ(run("bench.sh").steps,
              QStringLiteral("install-deps build database --with-test-user drop-test-accounts"));
}

// With a filter, the bench command asks each benchmark program which of its
// benchmarks the filter names, and runs with the filter only those that
// hold one; a filter that names none in any program (a misspelt name) ends
// with an error, saying so, and runs none, instead of ending as a success.
TEST_F(SetupScripts, TheBenchCommandRunsWhatItsFilterNamesAndRefusesOneThatNamesNone) {
    stub(QStringLiteral("scripts/db.sh"), QStringLiteral("database $*"));
    stub(QStringLiteral("build/mariadb"), QStringLiteral("drop-test-accounts"));
    set({});
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("build/bench"))));
    for (const char* program : {"Estoque", "Vendas"}) {
        // Lists its benchmarks the filter names, as the library does, or
        // notes that it ran and with what.
        const QString file =
            path(QStringLiteral("build/bench/%1_bench").arg(QLatin1String(program)));
        writeFile(file, QStringLiteral("#!/bin/sh\n"
                                       "if [ \"$1\" = --benchmark_list_tests=true ]; then\n"
                                       "  printf 'BM_%1\\nBM_%1Grande\\n' |\n"
                                       "    grep -E \"${2#--benchmark_filter=}\" || true\n"
                                       "else\n"
                                       "  echo \"%1 $*\" >>\"%2\"\n"
                                       "fi\n")
                            .arg(QLatin1String(program), path(QStringLiteral("steps.log"))));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const Outcome named = run("bench.sh", {QStringLiteral("BM_VendasG.*")});
    EXPECT_EQ(named.status, 0) << named.errors.toStdString();
    EXPECT_EQ(named.steps, QStringLiteral("install-deps build database --with-test-user Vendas "
                                          "--benchmark_filter=BM_VendasG.* drop-test-accounts"));

    const Outcome none = run("bench.sh", {QStringLiteral("BM_Caixa")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.errors,
              QStringLiteral("Nenhum benchmark corresponde a \"BM_Caixa\": confira o nome (um "
                             "programa lista os seus com --benchmark_list_tests, em %1/bench).\n")
                  .arg(path(QStringLiteral("build"))));
    EXPECT_EQ(none.steps,
              QStringLiteral("install-deps build database --with-test-user drop-test-accounts"));
}

// The run command's targets are the build's own: the program and the
// set-up's tool, known by those names to the build the tests came from.
TEST_F(SetupScripts, TheRunCommandsTargetsAreTheProgramAndItsSetUpTool) {
    QFile script(QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/scripts/run.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("targets=(Veridadovedezuv)")));
    EXPECT_TRUE(text.contains(QStringLiteral("targets+=(ShopSetup)")));
    QProcess ninja;
    ninja.start(QStringLiteral("ninja"),
                {QStringLiteral("-C"),
                 QString::fromLatin1(qv::build::kProgramFolder) + QStringLiteral("/.."),
                 QStringLiteral("-t"), QStringLiteral("query"), QStringLiteral("Veridadovedezuv"),
                 QStringLiteral("ShopSetup")});
    ASSERT_TRUE(ninja.waitForFinished(60000));
    EXPECT_EQ(ninja.exitCode(), 0) << ninja.readAllStandardError().toStdString();
}

// The tests' accounts live for one run of the test or bench command: the
// set-up makes them with passwords drawn for the run, which reach the tests
// in their environment (never on a command line), and they are dropped
// when the command ends, whether the tests passed, failed or the run was
// stopped.
TEST_F(SetupScripts, TheTestAccountsLiveOnlyWhileTheTestsRun) {
    set({});
    writeFile(path(QStringLiteral("scripts/db.sh")),
              QStringLiteral("#!/bin/sh\necho \"database $* $QV_TEST_DB_PASSWORD "
                             "$QV_TEST_APP_DB_PASSWORD\" >>\"%1\"\n")
                  .arg(path(QStringLiteral("steps.log"))));
    // The tests end as the file "ending" says: passed, failed, or stopped
    // by a signal to the command while they run.
    writeFile(path(QStringLiteral("build/ctest")),
              QStringLiteral("#!/bin/bash\necho \"ctest $QV_TEST_DB_PASSWORD "
                             "$QV_TEST_APP_DB_PASSWORD\" >>\"%1\"\n"
                             "case $(cat \"%2\") in\n  failed) exit 8 ;;\n"
                             "  stopped) kill -INT $PPID ;;\n  hung-up) kill -HUP $PPID ;;\n"
                             "  killed) kill -TERM $PPID ;;\nesac\n")
                  .arg(path(QStringLiteral("steps.log")), path(QStringLiteral("ending"))));
    // The server's client notes its arguments and the statements it reads.
    writeFile(path(QStringLiteral("build/mariadb")),
              QStringLiteral("#!/bin/sh\necho \"client $*\" >>\"%1\"\ncat >>\"%1\"\n")
                  .arg(path(QStringLiteral("steps.log"))));
    for (const char* stub : {"build/ctest", "build/mariadb"})
        ASSERT_TRUE(
            QFile::setPermissions(path(QLatin1String(stub)), QFile::ReadOwner | QFile::ExeOwner));
    const QRegularExpression wholeRun(QStringLiteral(
        "^install-deps build database --with-test-user ([0-9a-f]{48}) ([0-9a-f]{48}) ctest \\1 "
        "\\2 client --no-defaults --protocol=socket --socket=\\S+ -u\\S+ "
        "DROP USER IF EXISTS 'qvtest'@'127.0.0.1'; DROP USER IF EXISTS 'qvtest_app'@'127.0.0.1'; "
        "DROP USER IF EXISTS 'qvtest'@'localhost'; DROP USER IF EXISTS "
        "'qvtest_app'@'localhost';$"));
    QStringList passwords;
    const struct {
        const char* ending;
        int status;
    } endings[] = {
        {"passed", 0}, {"failed", 8}, {"stopped", 130}, {"hung-up", 129}, {"killed", 143}};
    for (const auto& e : endings) {
        SCOPED_TRACE(e.ending);
        writeFile(path(QStringLiteral("ending")), QLatin1String(e.ending));
        const Outcome out = run("test.sh");
        EXPECT_EQ(out.status, e.status) << out.errors.toStdString();
        const QRegularExpressionMatch m = wholeRun.match(out.steps);
        ASSERT_TRUE(m.hasMatch()) << out.steps.toStdString();
        EXPECT_NE(m.captured(1), m.captured(2));
        passwords << m.captured(1);
    }
    passwords.removeDuplicates();
    EXPECT_EQ(passwords.size(), 5) << "a password of its own for every run";

    // Only the test command makes them: the set-up run by hand refuses.
    QFile::remove(path(QStringLiteral("scripts/db.sh")));
    ASSERT_TRUE(
        QFile::copy(QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/scripts/db.sh"),
                    path(QStringLiteral("scripts/db.sh"))));
    const Outcome byHand = run("db.sh", {QStringLiteral("--with-test-user")});
    EXPECT_NE(byHand.status, 0);
    EXPECT_TRUE(byHand.errors.contains(QStringLiteral("As contas de teste são do comando de "
                                                      "teste")))
        << byHand.errors.toStdString();
}

// A list of steps that could not be made, or a step that fails, stops the
// command with a status other than 0, saying where it stopped; with a list
// that is not whole no step runs.
TEST_F(SetupScripts, AFailingStepListOrStepStopsTheCommandSayingWhere) {
    stub(QStringLiteral("scripts/db.sh"), QStringLiteral("database $*"));
    stub(QStringLiteral("build/mariadb"), QStringLiteral("drop-test-accounts"));
    set({});
    const QString role = path(QStringLiteral("scripts/role.sh"));
    const QString roleText = [&] {
        QFile f(role);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }();
    const struct {
        const char* role; // the step list's script; empty: none
        int status;
        const char* said;
    } lists[] = {
        {"", 127, "terminou com erro (127)."},
        {"#!/bin/sh\necho install build\nexit 3\n", 3, "terminou com erro (3)."},
        {"#!/bin/sh\n", 1, "veio vazia."},
    };
    for (const auto& l : lists) {
        QFile::remove(role);
        if (*l.role)
            writeFile(role, QLatin1String(l.role));
        for (const char* script : {"run.sh", "test.sh", "bench.sh"}) {
            SCOPED_TRACE(std::string(script) + " with " + l.role);
            const Outcome out = run(script);
            EXPECT_EQ(out.status, l.status) << out.errors.toStdString();
            const QString command = QLatin1String(script).chopped(3);
            EXPECT_TRUE(out.errors.contains(
                QStringLiteral("Parou em scripts/%1: a lista de passos "
                               "(scripts/role.sh %2) %3")
                    .arg(QLatin1String(script), command, QLatin1String(l.said))))
                << out.errors.toStdString();
            EXPECT_EQ(out.steps, QString());
        }
    }
    writeFile(role, roleText);

    // A step that fails: its status, and where the command stopped.
    stub(QStringLiteral("scripts/build.sh"), QStringLiteral("build $*"), QStringLiteral("exit 5"));
    for (const char* script : {"run.sh", "test.sh", "bench.sh"}) {
        const Outcome out = run(script);
        EXPECT_EQ(out.status, 5) << script;
        EXPECT_TRUE(out.errors.contains(QRegularExpression(
            QStringLiteral("^Parou em scripts/%1(, linha [0-9]+)?: o passo "
                           "\"scripts/build.sh.*\" terminou com erro \\(5\\)\\.$")
                .arg(QLatin1String(script)))))
            << script << " gave: " << out.errors.toStdString();
        EXPECT_FALSE(out.steps.contains(QStringLiteral("database"))) << script;
    }
    stub(QStringLiteral("scripts/build.sh"), QStringLiteral("build $*"));

    // A benchmark that found a wrong result ends its program with 1: the
    // bench command stops on it, naming it, and runs none after it.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("build/bench"))));
    stub(QStringLiteral("build/bench/Estoque_bench"), QStringLiteral("Estoque"));
    stub(QStringLiteral("build/bench/Notas_bench"), QStringLiteral("Notas"),
         QStringLiteral("exit 1"));
    stub(QStringLiteral("build/bench/Vendas_bench"), QStringLiteral("Vendas"));
    const Outcome bench = run("bench.sh");
    EXPECT_EQ(bench.status, 1);
    EXPECT_EQ(bench.errors,
              QStringLiteral("Parou em scripts/bench.sh: o passo \"%1\" terminou com erro (1).\n")
                  .arg(path(QStringLiteral("build/bench/Notas_bench"))));
    EXPECT_EQ(bench.steps, QStringLiteral("install-deps build database --with-test-user Estoque "
                                          "Notas drop-test-accounts"));

    // A script of the set-up run by another says why it stopped; the command
    // alone says where, once.
    QFile::remove(path(QStringLiteral("scripts/db.sh")));
    ASSERT_TRUE(
        QFile::copy(QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/scripts/db.sh"),
                    path(QStringLiteral("scripts/db.sh"))));
    stub(QStringLiteral("scripts/server-tls.sh"), QStringLiteral("tls"),
         QStringLiteral("echo 'Certificado recusado.' >&2; exit 1"));
    const Outcome tls = run("run.sh");
    EXPECT_EQ(tls.status, 1);
    EXPECT_TRUE(tls.errors.contains(QRegularExpression(
        QStringLiteral("^Certificado recusado\\.\nParou em scripts/run.sh, linha [0-9]+: o passo "
                       "\"scripts/db.sh\" terminou com erro \\(1\\)\\.\n$"))))
        << tls.errors.toStdString();
}

// Arguments for ctest that select no test (a misspelt name) stop the test
// command saying so, where ctest would run none and end as a success; on
// the server machine and on a terminal, whose tests are those that need no
// server. A name that selects a test runs it.
TEST_F(SetupScripts, ArgumentsThatSelectNoTestStopTheTestCommand) {
    stub(QStringLiteral("scripts/db.sh"), QStringLiteral("database $*"));
    stub(QStringLiteral("build/mariadb"), QStringLiteral("drop-test-accounts"));
    // The real ctest, on a build of one test that notes that it ran.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("build/ctest"))));
    stub(QStringLiteral("build/startup_test"), QStringLiteral("StartUp"));
    writeFile(path(QStringLiteral("build/CTestTestfile.cmake")),
              QStringLiteral("add_test(StartUp \"%1\")\n"
                             "set_tests_properties(StartUp PROPERTIES LABELS unit)\n")
                  .arg(path(QStringLiteral("build/startup_test"))));
    const struct {
        const char* role;
        qv::test::SettingValues settings;
        QString before; // the steps before the tests
        QString after;
        QString among; // what the tests looked through are
    } roles[] = {
        {"server",
         {},
         QStringLiteral("install-deps build database --with-test-user"),
         QStringLiteral(" drop-test-accounts"),
         QString()},
        {"terminal",
         {{"QV_DB_ROLE", "terminal"},
          {"QV_DB_HOST", "127.0.0.2"},
          {"QV_DB_CA_FILE", "data/servidor-ca.pem"}},
         QStringLiteral("install-deps build"),
         QString(),
         QStringLiteral(" entre os que este terminal roda (os que não precisam do servidor)")},
    };
    for (const auto& r : roles) {
        SCOPED_TRACE(r.role);
        set(r.settings);
        const Outcome none = run("test.sh", {QStringLiteral("-R"), QStringLiteral("StartUpp")});
        EXPECT_EQ(none.status, 1) << none.errors.toStdString();
        EXPECT_TRUE(
            none.errors.contains(QStringLiteral("Nenhum teste corresponde a \"-R StartUpp\"") +
                                 r.among + QStringLiteral(": confira o nome")))
            << none.errors.toStdString();
        EXPECT_EQ(none.steps, r.before + r.after);

        const Outcome one = run("test.sh", {QStringLiteral("-R"), QStringLiteral("StartUp")});
        EXPECT_EQ(one.status, 0) << one.errors.toStdString();
        EXPECT_EQ(one.steps, r.before + QStringLiteral(" StartUp") + r.after);
    }
}

// Stopped (Ctrl+C, kill), the test command ends at once, with the tests or
// the build it runs and whatever they started, drops the tests' accounts
// and ends with the stop's status; also when it was started in the
// background by a script, which leaves Ctrl+C's signal ignored.
TEST_F(SetupScripts, AStopEndsTheTestRunAtOnce) {
    set({});
    stub(QStringLiteral("scripts/db.sh"), QStringLiteral("database $*"));
    writeFile(path(QStringLiteral("build/mariadb")),
              QStringLiteral("#!/bin/sh\necho \"client $*\" >>\"%1\"\ncat >>\"%1\"\n")
                  .arg(path(QStringLiteral("steps.log"))));
    // The tests, or the build, run a program of their own.
    running("build/ctest", "ctest");
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("build/mariadb")),
                                      QFile::ReadOwner | QFile::ExeOwner));
    // What ran: to the tests, whose accounts go when the run ends.
    const QString toTheTests =
        QStringLiteral("^install-deps build database --with-test-user ctest client .*"
                       "DROP USER IF EXISTS 'qvtest_app'@'localhost';$");
    const struct {
        const char* how;
        QStringList envOptions;
        int signal;
        int status;
        QString ran;
    } stops[] = {
        {"INT", {QStringLiteral("--default-signal=INT")}, SIGINT, 130, toTheTests},
        {"INT, started in the background",
         {QStringLiteral("--ignore-signal=INT")},
         SIGINT,
         130,
         toTheTests},
        {"kill", {}, SIGTERM, 143, toTheTests},
        // While it builds, before there is any account.
        {"kill while it builds", {}, SIGTERM, 143, QStringLiteral("^install-deps build$")},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.how);
        if (stop.ran.endsWith(QStringLiteral("build$")))
            running("scripts/build.sh", "build");
        QFile::remove(path(QStringLiteral("steps.log")));
        makePipe(path(QStringLiteral("running")));
        QProcess p;
        start(p, "test.sh", {}, {}, stop.envOptions);
        const QList<QByteArray> pids =
            said(path(QStringLiteral("running"))).simplified().split(' ');
        ASSERT_EQ(pids.size(), 2);

        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(::kill(pid_t(p.processId()), stop.signal), 0);
        ASSERT_TRUE(p.waitForFinished(60000)) << "the run went on";
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), stop.status) << p.readAllStandardError().toStdString();
        for (const QByteArray& pid : pids) {
            if (runs(pid.toLongLong())) {
                ADD_FAILURE() << "process " << pid.toStdString() << " runs on";
                ::kill(pid_t(pid.toLongLong()), SIGKILL);
            }
        }
        EXPECT_TRUE(steps().contains(QRegularExpression(stop.ran))) << steps().toStdString();
    }
}

// The job's command, .ci/run, runs the README's test command in its own
// place: a stop of it, or of its whole process group (a cancelled job, Ctrl+C
// at its terminal), ends the tests with it, and the private server the run
// started goes on, out of the group's reach, with the tests' accounts
// dropped from it.
TEST_F(SetupScripts, AStopOfTheJobsCommandEndsTheRunAndLeavesNoTestAccounts) {
    set({});
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral(".ci"))));
    const QString source = QString::fromLatin1(qv::build::kSourceDir);
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("/.ci/run"), path(QStringLiteral(".ci/run"))));
    // The rights the set-up gives the program's account.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data/sql"))));
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("/data/sql/grants.sql"),
                            path(QStringLiteral("data/sql/grants.sql"))));
    // The database's own script runs, on stand-ins: the server runs until
    // killed, and answers (its client too) while it runs.
    stub(QStringLiteral("scripts/server-tls.sh"), QStringLiteral("tls"));
    const QString serverPid = path(QStringLiteral("server.pid"));
    // A server that ended and waits to be reaped does not answer.
    const QString up = QStringLiteral("ps -o stat= -p \"$(cat '%1' 2>/dev/null)\" 2>/dev/null | "
                                      "grep -qv '^Z'")
                           .arg(serverPid);
    stub(QStringLiteral("build/mariadbd"), QStringLiteral("server"),
         QStringLiteral("echo $$ >'%1'\nexec sleep 600").arg(serverPid));
    stub(QStringLiteral("build/mariadb-admin"), QStringLiteral("admin"), up);
    writeFile(path(QStringLiteral("build/mariadb")),
              QStringLiteral("#!/bin/sh\n%1 || exit 1\necho \"client $*\" >>\"%2\"\n"
                             "cat >>\"%2\"\n")
                  .arg(up, path(QStringLiteral("steps.log"))));
    // The tests run a program of their own.
    running("build/ctest", "ctest");
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("build/mariadb")),
                                      QFile::ReadOwner | QFile::ExeOwner));
    const struct {
        const char* how;
        bool group;
        int signal;
        int status;
    } stops[] = {
        {"TERM to the command", false, SIGTERM, 143},
        {"TERM to its process group", true, SIGTERM, 143},
        {"INT to its process group", true, SIGINT, 130},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.how);
        QFile::remove(path(QStringLiteral("steps.log")));
        makePipe(path(QStringLiteral("running")));
        // A job of its own: the command leads its process group.
        QProcess job;
        job.setProcessEnvironment(environment());
        job.setWorkingDirectory(dir.path());
        job.start(QStringLiteral("setsid"),
                  {QStringLiteral("bash"), path(QStringLiteral(".ci/run"))});
        ASSERT_TRUE(job.waitForStarted());
        job.closeWriteChannel();
        const QList<QByteArray> tests =
            said(path(QStringLiteral("running"))).simplified().split(' ');
        ASSERT_EQ(tests.size(), 2) << steps().toStdString();
        QFile pidFile(serverPid);
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        const qint64 server = pidFile.readAll().trimmed().toLongLong();
        pidFile.close();

        const pid_t leader = pid_t(job.processId());
        ASSERT_EQ(::kill(stop.group ? -leader : leader, stop.signal), 0);
        ASSERT_TRUE(job.waitForFinished(60000)) << "the run went on";
        EXPECT_EQ(job.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(job.exitCode(), stop.status) << job.readAllStandardError().toStdString();
        for (const QByteArray& pid : tests) {
            if (runs(pid.toLongLong())) {
                ADD_FAILURE() << "process " << pid.toStdString() << " of the tests runs on";
                ::kill(pid_t(pid.toLongLong()), SIGKILL);
            }
        }
        EXPECT_TRUE(steps().endsWith(
            QStringLiteral("DROP USER IF EXISTS 'qvtest'@'localhost'; DROP USER IF EXISTS "
                           "'qvtest_app'@'localhost';")))
            << steps().toStdString();
        EXPECT_TRUE(runs(server)) << "the server was stopped with the run";
        ::kill(pid_t(server), SIGKILL);
        QFile::remove(serverPid);
    }
}

// One test or bench run of a checkout at a time: a second is refused at
// once, before any step, and the run goes on; once it ends, the next runs,
// whatever the set-up left running.
TEST_F(SetupScripts, ASecondTestRunOfTheCheckoutIsRefused) {
    set({});
    // The set-up leaves a program running, as it leaves the server.
    writeFile(path(QStringLiteral("scripts/db.sh")),
              QStringLiteral("#!/bin/sh\necho database >>\"%1\"\n"
                             "sleep 600 </dev/null >/dev/null 2>&1 &\necho $! >>\"%2\"\n")
                  .arg(path(QStringLiteral("steps.log")), path(QStringLiteral("left"))));
    // The tests say they run, then run until told to end (through a pipe,
    // while there is one).
    writeFile(path(QStringLiteral("build/ctest")),
              QStringLiteral("#!/bin/sh\necho ctest >>\"%1\"\necho ctest >\"%2\"\n"
                             "if [ -p \"%3\" ]; then read -r _ <\"%3\"; fi\n")
                  .arg(path(QStringLiteral("steps.log")), path(QStringLiteral("running")),
                       path(QStringLiteral("end"))));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("build/ctest")),
                                      QFile::ReadOwner | QFile::ExeOwner));
    makePipe(path(QStringLiteral("running")));
    makePipe(path(QStringLiteral("end")));
    QProcess first;
    start(first, "test.sh");
    ASSERT_EQ(said(path(QStringLiteral("running"))), QByteArray("ctest\n"));
    for (const char* script : {"test.sh", "bench.sh"}) {
        QElapsedTimer clock;
        clock.start();
        const Outcome second = run(script);
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_EQ(second.status, 1) << script;
        EXPECT_TRUE(second.errors.startsWith(
            QStringLiteral("Outra rodada de testes ou de benchmarks está em andamento nesta pasta "
                           "(%1): espere que ela termine")
                .arg(dir.path())))
            << script << " gave: " << second.errors.toStdString();
        EXPECT_EQ(second.steps, QString()) << script;
    }
    writeFile(path(QStringLiteral("end")), QStringLiteral("fim\n"));
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();

    QFile::remove(path(QStringLiteral("running")));
    QFile::remove(path(QStringLiteral("end")));
    const Outcome next = run("test.sh");
    EXPECT_EQ(next.status, 0) << next.errors.toStdString();
    EXPECT_EQ(next.steps, QStringLiteral("install-deps build database ctest client"));
    QFile left(path(QStringLiteral("left")));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    for (const QByteArray& pid : left.readAll().simplified().split(' '))
        ::kill(pid_t(pid.toLongLong()), SIGKILL);
}

// A ctest run by hand, where the test command made no accounts, says how
// the tests are run, before it runs any.
TEST_F(SetupScripts, AHandRunOfTheTestsIsToldHowToRunThem) {
    if (*qv::build::kCaFile)
        GTEST_SKIP() << "a terminal's tests are those that need no server";
    const QString buildFolder =
        QString::fromLatin1(qv::build::kProgramFolder) + QStringLiteral("/..");
    const auto listing = [&](bool withAccounts) {
        QProcess ctest;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QV_TEST_DB_PASSWORD"));
        if (withAccounts)
            env.insert(QStringLiteral("QV_TEST_DB_PASSWORD"), QStringLiteral("0123"));
        ctest.setProcessEnvironment(env);
        ctest.setProcessChannelMode(QProcess::MergedChannels);
        ctest.start(QStringLiteral("ctest"),
                    {QStringLiteral("--test-dir"), buildFolder, QStringLiteral("-N"),
                     QStringLiteral("-R"), QStringLiteral("^none$")});
        EXPECT_TRUE(ctest.waitForFinished(60000));
        return QString::fromUtf8(ctest.readAll());
    };
    EXPECT_TRUE(listing(false).contains(QStringLiteral("Rode os testes por ele: bash "
                                                       "scripts/test.sh")));
    EXPECT_FALSE(listing(true).contains(QStringLiteral("scripts/test.sh")));
}

TEST_F(SetupScripts, AWrongSettingStopsEveryCommandNamingItsKey) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> values;
        const char* message;
    };
    const Case cases[] = {
        {{{"QV_DB_ROLE", "cliente"}}, "QV_DB_ROLE em data/database.env: \"cliente\" não é server"},
        {{{"QV_DB_LISTEN", "'127.0.0.2,127.0.0.3'"}}, "QV_DB_LISTEN em data/database.env"},
        // Every address, 127.0.0.1 among them, which the server binds too.
        {{{"QV_DB_LISTEN", "0.0.0.0"}, {"QV_DB_TERMINALS", "'127.0.0.%'"}},
         "QV_DB_LISTEN em data/database.env: \"0.0.0.0\" quer dizer todos os endereços"},
        {{{"QV_DB_LISTEN", "::"}}, "QV_DB_LISTEN em data/database.env: \"::\" quer dizer"},
        {{{"QV_DB_SERVER_NAME", "'loja servidor'"}}, "QV_DB_SERVER_NAME em data/database.env"},
        {{{"QV_DB_LISTEN", "127.0.0.2"}, {"QV_DB_TERMINALS", "\"127.0.0.%'\""}},
         "QV_DB_TERMINALS em data/database.env"},
        // Terminals the server does not listen for could never log in.
        {{{"QV_DB_TERMINALS", "127.0.0.%"}},
         "QV_DB_TERMINALS em data/database.env: os "
         "terminais só alcançam o servidor pelo endereço "
         "de QV_DB_LISTEN"},
        {{{"QV_DB_ROLE", "terminal"}}, "QV_DB_CA_FILE em data/database.env: um terminal precisa"},
        {{{"QV_DB_ROLE", "terminal"}, {"QV_DB_CA_FILE", "/etc/ssl/ca.pem"}},
         "QV_DB_CA_FILE em data/database.env"},
        {{{"QV_DB_ROLE", "terminal"}, {"QV_DB_CA_FILE", "data/../../ca.pem"}},
         "QV_DB_CA_FILE em data/database.env"},
        {{{"QV_DB_PASSWORD", "'a b'"}}, "Senha QV_DB_PASSWORD em data/database.env"},
    };
    for (const Case& k : cases) {
        set(k.values);
        for (const char* script : {"run.sh", "test.sh", "db.sh"}) {
            const Outcome out = run(script);
            EXPECT_NE(out.status, 0) << script;
            EXPECT_TRUE(out.errors.contains(QString::fromUtf8(k.message)))
                << script << " gave: " << out.errors.toStdString();
            EXPECT_EQ(out.steps, QString()) << script;
        }
    }
    EXPECT_FALSE(QDir(path(QStringLiteral("var"))).exists());
}

// The database's set-up deletes a server folder only when it can show the
// folder is its own first set-up left half made: the mark it leaves beside
// the folder while it works, no server on it, nothing in it but the system
// schemas, every file of the user running the set-up. Any other folder is
// kept as it is, and the set-up stops saying what it found.
TEST_F(SetupScripts, TheDatabaseSetUpDeletesNoFolderButItsOwnHalfMadeOne) {
    set({});
    const QString datadir = path(QStringLiteral("var/mysql"));
    const QString mark = path(QStringLiteral("var/mysql.first-setup"));
    const QString kept = path(QStringLiteral("var/mysql/ibdata1"));
    ASSERT_TRUE(QDir().mkpath(datadir));
    writeFile(kept, QStringLiteral("the shop's rows"));

    // No mark, no server in it: kept.
    const Outcome refused = run("db.sh");
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.errors.contains(
        QStringLiteral("A pasta do servidor %1 não tem um servidor MariaDB completo").arg(datadir)))
        << refused.errors.toStdString();
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(refused.steps, QString());
    // Stopped before it made anything: nothing of it is left for the next
    // set-up (another user's, for one) to stop on.
    EXPECT_EQ(QDir(path(QStringLiteral("var"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("mysql")});

    // A first set-up that fails leaves its folder half made, and says the
    // next one makes it again.
    ASSERT_TRUE(QDir(datadir).removeRecursively());
    stub(QStringLiteral("build/mariadb-install-db"), QStringLiteral("install-db"),
         QStringLiteral("mkdir -p '%1/mysql' && echo half >'%1/ibdata1'; exit 1").arg(datadir));
    const Outcome failed = run("db.sh");
    EXPECT_NE(failed.status, 0);
    EXPECT_TRUE(failed.errors.contains(
        QStringLiteral("A pasta ficou feita pela metade: a próxima instalação a apaga e a faz de "
                       "novo.")))
        << failed.errors.toStdString();
    ASSERT_TRUE(QFile::exists(mark));
    stub(QStringLiteral("build/mariadb-install-db"), QStringLiteral("install-db"));

    // What then stands beside the mark is judged, not taken for that folder.
    const auto contents = [&] {
        QProcess ls;
        ls.start(QStringLiteral("ls"), {QStringLiteral("-lRn"), datadir});
        EXPECT_TRUE(ls.waitForFinished(30000));
        return ls.readAllStandardOutput();
    };
    const auto refusedBesideTheMark = [&](const QString& found) {
        const QByteArray before = contents();
        const Outcome out = run("db.sh");
        EXPECT_NE(out.status, 0);
        EXPECT_TRUE(out.errors.contains(
            QStringLiteral("A pasta do servidor %1 tem ao lado a marca de uma instalação "
                           "interrompida (%2), mas %3")
                .arg(datadir, mark, found)))
            << out.errors.toStdString();
        EXPECT_TRUE(out.errors.contains(QStringLiteral("a instalação não apaga nada nela")));
        EXPECT_FALSE(out.steps.contains(QStringLiteral("install-db"))) << found.toStdString();
        EXPECT_EQ(contents(), before) << found.toStdString();
        EXPECT_TRUE(QFile::exists(mark));
    };
    // A whole server folder moved in from another machine, the shop's
    // database in it.
    ASSERT_TRUE(QDir().mkpath(datadir + QStringLiteral("/loja")));
    writeFile(datadir + QStringLiteral("/loja/clientes.ibd"), QStringLiteral("the shop's rows"));
    refusedBesideTheMark(QStringLiteral("ela guarda mais que as tabelas do sistema (loja)"));
    ASSERT_TRUE(QDir(datadir + QStringLiteral("/loja")).removeRecursively());
    // Anything in it, at any depth, that the first set-up does not make: a
    // table of the shop's among the system tables, a tablespace of its own.
    writeFile(datadir + QStringLiteral("/mysql/clientes.ibd"), QStringLiteral("the shop's rows"));
    refusedBesideTheMark(
        QStringLiteral("ela guarda mais que as tabelas do sistema (mysql/clientes.ibd)"));
    ASSERT_TRUE(QFile::remove(datadir + QStringLiteral("/mysql/clientes.ibd")));
    writeFile(datadir + QStringLiteral("/ibdata2"), QStringLiteral("the shop's rows"));
    refusedBesideTheMark(QStringLiteral("ela guarda mais que as tabelas do sistema (ibdata2)"));
    ASSERT_TRUE(QFile::remove(datadir + QStringLiteral("/ibdata2")));
    ASSERT_TRUE(QDir().mkpath(datadir + QStringLiteral("/sys/loja")));
    refusedBesideTheMark(QStringLiteral("ela guarda mais que as tabelas do sistema (sys/loja)"));
    ASSERT_TRUE(QDir(datadir + QStringLiteral("/sys")).removeRecursively());
    // A link or a file in its place.
    const QString elsewhere = path(QStringLiteral("var/loja"));
    ASSERT_TRUE(QFile::rename(datadir, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, datadir));
    refusedBesideTheMark(QStringLiteral("ela é um link ou um arquivo, não uma pasta"));
    EXPECT_TRUE(QFile::exists(elsewhere + QStringLiteral("/ibdata1")));
    ASSERT_TRUE(QFile::remove(datadir));
    writeFile(datadir, QStringLiteral("the shop's rows"));
    refusedBesideTheMark(QStringLiteral("ela é um link ou um arquivo, não uma pasta"));
    ASSERT_TRUE(QFile::remove(datadir));
    ASSERT_TRUE(QFile::rename(elsewhere, datadir));
    // A server working on it.
    writeFile(path(QStringLiteral("server-up")), QString());
    refusedBesideTheMark(QStringLiteral("um servidor MariaDB está no ar nela"));
    QFile::remove(path(QStringLiteral("server-up")));
    // Whose socket does not answer: found by the folder it works in.
    {
        QProcess server;
        serverProcess(server, datadir, {QStringLiteral("--datadir=.")});
        refusedBesideTheMark(
            QStringLiteral("um servidor MariaDB está no ar nela (processo %1, socket")
                .arg(server.processId()));
        server.kill();
        server.waitForFinished();
    }
    // The server of a first set-up that was stopped goes on making the
    // folder a while: waited for, not taken for the shop's.
    {
        QProcess server;
        serverProcess(server, datadir, {QStringLiteral("--bootstrap")});
        refusedBesideTheMark(
            QStringLiteral("o servidor que a primeira instalação (mariadb-install-db) iniciou "
                           "ainda trabalha nela (processo %1): a instalação não apaga nada nela. "
                           "O que fazer: espere que ele termine e rode a instalação de novo.")
                .arg(server.processId()));
        server.kill();
        server.waitForFinished();
    }
    // Another user's, even to root, who may read it.
    if (::geteuid() == 0) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                    {QStringLiteral("-R"), QStringLiteral("nobody"), datadir}),
                  0);
        refusedBesideTheMark(datadir + QStringLiteral(" não é do usuário 'root', que roda a "
                                                      "instalação"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                    {QStringLiteral("-R"), QStringLiteral("root"), datadir}),
                  0);
    }

    // Its own half-made folder, with what the first set-up makes at every
    // depth: made again, and the mark goes with the set-up.
    for (const char* made :
         {"aria_log.00000001", "aria_log_control", "ib_logfile0", "ib_logfile101", "ibtmp1",
          "ddl_recovery.log", "mysql/db.opt", "mysql/db.frm", "mysql/db.MAD", "mysql/user.frm",
          "mysql/gtid_slave_pos.ibd", "mysql/general_log.CSV", "performance_schema/db.opt",
          "sys/db.opt", "sys/sys_config.MAI", "sys/x@0024host_summary.frm",
          "sys/latest_file_io.frm~"}) {
        ASSERT_TRUE(
            QDir().mkpath(QFileInfo(datadir + QLatin1Char('/') + QLatin1String(made)).path()));
        writeFile(datadir + QLatin1Char('/') + QLatin1String(made), QString());
    }
    const Outcome again = run("db.sh");
    EXPECT_TRUE(again.steps.contains(QStringLiteral("install-db"))) << again.steps.toStdString();
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(mark)) << "the mark stays only while the first set-up is under way";
}

// The server keeps its temporary files in a folder of its own beside its
// data folder, of the same owner and mode, never in the machine's (which
// every other MariaDB server that starts empties of such files): made with
// the data folder, made for a data folder an earlier version made, and a
// server an earlier version started on the machine's folder is stopped and
// started again on its own.
TEST_F(SetupScripts, TheServerKeepsItsTemporaryFilesInAFolderOfItsOwn) {
    set({});
    const QString datadir = path(QStringLiteral("var/mysql"));
    const QString folder = path(QStringLiteral("var/mysql-tmp"));
    stub(QStringLiteral("scripts/server-tls.sh"), QStringLiteral("tls"));
    stub(QStringLiteral("build/mariadbd"), QStringLiteral("server $*"));
    // The first set-up makes the data folder, of its mode; its server
    // keeps its files in the folder already made for them.
    stub(QStringLiteral("build/mariadb-install-db"), QStringLiteral("install-db $*"),
         QStringLiteral("test -d '%2' && mkdir -m 750 '%1' && mkdir '%1/mysql'")
             .arg(datadir, folder));
    const auto startedOnIt = [&](const QString& steps) {
        EXPECT_TRUE(steps.contains(QStringLiteral(" --tmpdir=%1 ").arg(folder)))
            << steps.toStdString();
        const QFileInfo made(folder), data(datadir);
        EXPECT_TRUE(made.isDir());
        EXPECT_EQ(made.permissions(), data.permissions());
        EXPECT_EQ(made.ownerId(), data.ownerId());
        EXPECT_EQ(made.groupId(), data.groupId());
    };
    const QString first = run("db.sh").steps;
    const qsizetype installed = first.indexOf(QStringLiteral("install-db "));
    ASSERT_GE(installed, 0) << first.toStdString();
    EXPECT_TRUE(
        first.mid(installed, first.indexOf(QStringLiteral("server "), installed) - installed)
            .contains(QStringLiteral(" --tmpdir=%1 ").arg(folder)))
        << first.toStdString();
    startedOnIt(first);

    // A data folder an earlier version made, with none beside it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(
        QFile::setPermissions(datadir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString earlier = run("db.sh").steps;
    EXPECT_FALSE(earlier.contains(QStringLiteral("install-db"))) << earlier.toStdString();
    startedOnIt(earlier);

    // A server that an earlier version started, up on the machine's folder:
    // stopped, and started on its own.
    writeFile(path(QStringLiteral("server-up")), QString());
    stub(QStringLiteral("build/mariadb"), QStringLiteral("client"),
         QStringLiteral("case \"$*\" in *@@tmpdir*) echo /tmp ;; esac"));
    stub(QStringLiteral("build/mariadb-admin"), QStringLiteral("admin $*"),
         QStringLiteral("case \"$*\" in *shutdown*) rm -f '%1'; exit 0 ;; esac\n[ -e '%1' ]")
             .arg(path(QStringLiteral("server-up"))));
    const Outcome restarted = run("db.sh");
    EXPECT_TRUE(restarted.output.contains(
        QStringLiteral("O servidor MariaDB guarda os seus arquivos temporários em /tmp; ele é "
                       "reiniciado para guardá-los em %1.")
            .arg(folder)))
        << restarted.output.toStdString();
    const qsizetype stopped = restarted.steps.indexOf(QStringLiteral(" shutdown"));
    EXPECT_GE(stopped, 0) << restarted.steps.toStdString();
    EXPECT_GT(restarted.steps.indexOf(QStringLiteral("server "), stopped), stopped)
        << restarted.steps.toStdString();
    startedOnIt(restarted.steps);
}

// Two set-ups of the server at once: the second stops before it does
// anything, saying that another one runs; once the first has ended, a
// set-up runs again.
TEST_F(SetupScripts, ASecondSetUpAtOnceIsRefused) {
    set({});
    // The first one is held at its first step.
    running("scripts/server-tls.sh", "tls");
    makePipe(path(QStringLiteral("running")));
    QProcess firstSetUp;
    start(firstSetUp, "db.sh");
    const QList<QByteArray> pids = said(path(QStringLiteral("running"))).simplified().split(' ');
    ASSERT_EQ(pids.size(), 2);

    const Outcome second = run("db.sh");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.errors.trimmed(),
              QStringLiteral("Outra instalação do servidor está em andamento nesta pasta (%1): "
                             "espere que ela termine e rode a instalação de novo, se ainda for "
                             "preciso.")
                  .arg(dir.path()));
    EXPECT_EQ(second.steps, QString()) << "the second one did nothing";

    for (const QByteArray& pid : pids)
        ::kill(pid_t(pid.toLongLong()), SIGKILL);
    ASSERT_TRUE(firstSetUp.waitForFinished(60000));
    stub(QStringLiteral("scripts/server-tls.sh"), QStringLiteral("tls"));
    const Outcome after = run("db.sh");
    EXPECT_FALSE(after.errors.contains(QStringLiteral("Outra instalação")))
        << after.errors.toStdString();
    EXPECT_TRUE(after.steps.startsWith(QStringLiteral("tls"))) << after.steps.toStdString();
}

// The build leaves the settings file, which holds the database's password,
// and the build folder with the program, which has it compiled in, to the
// checkout's owner alone.
TEST_F(SetupScripts, TheBuildLeavesThePasswordToTheOwnerAlone) {
    QFile::remove(path(QStringLiteral("scripts/build.sh")));
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(qv::build::kSourceDir) +
                                QStringLiteral("/scripts/build.sh"),
                            path(QStringLiteral("scripts/build.sh"))));
    // CMake's stand-in links the program as CMake does: readable by all.
    const QString program = path(QStringLiteral("build/app/Veridadovedezuv"));
    writeFile(path(QStringLiteral("build/cmake")),
              QStringLiteral("#!/bin/sh\n[ \"$1\" = --build ] && install -m 755 /dev/null \"%1\"\n"
                             "exit 0\n")
                  .arg(program));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("build/cmake")),
                                      QFile::ReadOwner | QFile::ExeOwner));
    set({});
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther | QFile::ExeOther | QFile::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("data/database.env")), everyone));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("build")), everyone | QFile::ExeOwner));

    const Outcome built = run("build.sh");
    ASSERT_EQ(built.status, 0) << built.errors.toStdString();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const char* file : {"data/database.env", "build", "build/app/Veridadovedezuv"}) {
        ASSERT_TRUE(QFile::exists(path(QLatin1String(file)))) << file;
        EXPECT_EQ((QFile::permissions(path(QLatin1String(file))) & others).toInt(), 0) << file;
    }
    EXPECT_TRUE(QFile::permissions(program).testFlag(QFile::ExeOwner));
}

// The server's certificate names the addresses the server listens on and
// the name the terminals use, and is made again, under the same authority,
// when either changes.
TEST_F(SetupScripts, TheServerCertificateFollowsItsNamesUnderTheSameAuthority) {
    const auto names = [this] {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-ext"),
                       QStringLiteral("subjectAltName"), QStringLiteral("-in"),
                       path(QStringLiteral("var/tls/server.pem"))});
        EXPECT_TRUE(openssl.waitForFinished(30000));
        return QString::fromUtf8(openssl.readAllStandardOutput()).simplified();
    };
    const auto authority = [this] {
        QFile ca(path(QStringLiteral("var/tls/ca.pem")));
        return ca.open(QIODevice::ReadOnly) ? ca.readAll() : QByteArray();
    };
    // Addresses the tests' other-machine address (127.0.0.2) would not hide.
    set({{"QV_DB_LISTEN", "127.0.0.5"}, {"QV_DB_SERVER_NAME", "servidor.loja"}});
    ASSERT_EQ(run("server-tls.sh").status, 0);
    const QByteArray ca = authority();
    ASSERT_FALSE(ca.isEmpty());
    EXPECT_EQ(names(), QStringLiteral("X509v3 Subject Alternative Name: IP Address:127.0.0.1, "
                                      "DNS:localhost, DNS:servidor.loja, IP Address:127.0.0.5"));

    set({{"QV_DB_LISTEN", "127.0.0.5"}, {"QV_DB_SERVER_NAME", "caixa.loja"}});
    ASSERT_EQ(run("server-tls.sh").status, 0);
    EXPECT_EQ(names(), QStringLiteral("X509v3 Subject Alternative Name: IP Address:127.0.0.1, "
                                      "DNS:localhost, DNS:caixa.loja, IP Address:127.0.0.5"));

    set({{"QV_DB_LISTEN", "127.0.0.6"}, {"QV_DB_SERVER_NAME", "caixa.loja"}});
    ASSERT_EQ(run("server-tls.sh", {QStringLiteral("127.0.0.2")}).status, 0);
    EXPECT_EQ(names(), QStringLiteral("X509v3 Subject Alternative Name: IP Address:127.0.0.1, "
                                      "DNS:localhost, DNS:caixa.loja, IP Address:127.0.0.6, "
                                      "IP Address:127.0.0.2"));
    EXPECT_EQ(authority(), ca);
    EXPECT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("verify"), QStringLiteral("-CAfile"),
                                 path(QStringLiteral("var/tls/ca.pem")),
                                 path(QStringLiteral("var/tls/server.pem"))}),
              0);
}

// The server's key and certificate as they stand, and whether they go
// together (the same public key).
struct ServerTls {
    QByteArray key, certificate;
    bool together = false;
    bool operator==(const ServerTls& o) const {
        return key == o.key && certificate == o.certificate && together == o.together;
    }
};
ServerTls serverTls(const QString& folder) {
    const auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto openssl = [](const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral("openssl"), arguments);
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.readAllStandardOutput();
    };
    ServerTls tls{read(folder + QStringLiteral("/server-key.pem")),
                  read(folder + QStringLiteral("/server.pem"))};
    const QByteArray fromKey =
        openssl({QStringLiteral("pkey"), QStringLiteral("-pubout"), QStringLiteral("-in"),
                 folder + QStringLiteral("/server-key.pem")});
    tls.together =
        !fromKey.isEmpty() && fromKey == openssl({QStringLiteral("x509"), QStringLiteral("-noout"),
                                                  QStringLiteral("-pubkey"), QStringLiteral("-in"),
                                                  folder + QStringLiteral("/server.pem")});
    return tls;
}

// Every address and name is checked before anything is written: one openssl
// would refuse stops every command naming its key, and the server's key and
// certificate stay as they were, together.
TEST_F(SetupScripts, AnAddressOpensslRefusesLeavesTheKeyWithItsCertificate) {
    set({{"QV_DB_SERVER_NAME", "servidor.loja"}});
    ASSERT_EQ(run("server-tls.sh").status, 0);
    const ServerTls before = serverTls(path(QStringLiteral("var/tls")));
    ASSERT_TRUE(before.together);

    const std::pair<const char*, const char*> cases[] = {
        {"QV_DB_LISTEN", "127.0.0"},
        {"QV_DB_LISTEN", "127.1"},
        {"QV_DB_LISTEN", "0"},
        {"QV_DB_SERVER_NAME", "127.0.0.300"},
    };
    for (const auto& [key, value] : cases) {
        set({{"QV_DB_SERVER_NAME", "servidor.loja"}, {key, value}});
        for (const char* script : {"server-tls.sh", "db.sh", "run.sh"}) {
            const Outcome out = run(script);
            EXPECT_NE(out.status, 0) << script;
            EXPECT_TRUE(out.errors.contains(
                QStringLiteral("%1 em data/database.env: \"%2\" não é um endereço")
                    .arg(QLatin1String(key), QLatin1String(value))))
                << script << " gave: " << out.errors.toStdString();
            EXPECT_EQ(out.steps, QString()) << script;
            EXPECT_TRUE(serverTls(path(QStringLiteral("var/tls"))) == before)
                << key << "=" << value << " through " << script;
        }
    }
}

// A step that fails says which it was, and a certificate that could not be
// made leaves the key in use with the certificate in use.
TEST_F(SetupScripts, AFailingStepSaysWhichAndLeavesTheKeyWithItsCertificate) {
    set({{"QV_DB_SERVER_NAME", "servidor.loja"}});
    ASSERT_EQ(run("server-tls.sh").status, 0);
    const ServerTls before = serverTls(path(QStringLiteral("var/tls")));

    // openssl refuses to sign the certificate for the new name.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    ASSERT_FALSE(openssl.isEmpty());
    stub(QStringLiteral("build/openssl"), QStringLiteral("openssl"),
         QStringLiteral(
             "case \"$*\" in *server.csr*CAkey*) echo 'assinatura recusada' >&2; exit 1;; "
             "esac\nexec '%1' \"$@\"")
             .arg(openssl));
    set({{"QV_DB_SERVER_NAME", "caixa.loja"}});
    const Outcome refused = run("server-tls.sh");
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral(
        "Não foi possível assinar o certificado do servidor para IP:127.0.0.1,DNS:localhost,"
        "DNS:caixa.loja: assinatura recusada")))
        << refused.errors.toStdString();
    EXPECT_TRUE(serverTls(path(QStringLiteral("var/tls"))) == before);
    QFile::remove(path(QStringLiteral("build/openssl")));

    // Any other step that fails stops the command naming it and its line.
    stub(QStringLiteral("build/chmod"), QStringLiteral("chmod"), QStringLiteral("exit 1"));
    const Outcome stopped = run("server-tls.sh");
    EXPECT_NE(stopped.status, 0);
    EXPECT_TRUE(stopped.errors.contains(QRegularExpression(QStringLiteral(
        "^Parou em scripts/server-tls.sh, linha [0-9]+: o passo \"chmod 700 \"\\$tls\"\" "
        "terminou com erro \\(1\\)\\.$"))))
        << stopped.errors.toStdString();
    QFile::remove(path(QStringLiteral("build/chmod")));
    EXPECT_TRUE(serverTls(path(QStringLiteral("var/tls"))) == before);

    // Once it can, the next set-up makes both for the new name.
    ASSERT_EQ(run("server-tls.sh").status, 0);
    const ServerTls after = serverTls(path(QStringLiteral("var/tls")));
    EXPECT_TRUE(after.together);
    EXPECT_NE(after.key, before.key);
}

// The server listens on the address of QV_DB_LISTEN as the server reads
// it: every spelling of the wildcard, a loopback address (a name by what it
// resolves to) and what is no address at all are refused naming the key,
// before anything starts. 127.0.0.1 and localhost are this machine alone,
// bound once; the test commands alone may stand the shop's network on other
// loopback addresses.
TEST_F(SetupScripts, TheListeningAddressIsJudgedAsAnAddress) {
    // The resolver's stand-in: names of the shop's network (stood on
    // loopback addresses, as the test commands stand it) and of this
    // machine, each looked up once per command.
    stub(QStringLiteral("build/getent"), QStringLiteral("getent $*"),
         QStringLiteral(
             "case \"$2\" in\n"
             "  servidor) echo '127.0.0.10 STREAM servidor' ;;\n"
             "  caixa) echo '127.0.0.11 STREAM caixa'; echo '127.0.0.1 STREAM caixa' ;;\n"
             "  LOCALHOST) echo '127.0.0.1 STREAM localhost'; echo '::1 STREAM localhost' ;;\n"
             "  *) exit 2 ;;\n"
             "esac"));
    const QString any = QStringLiteral("quer dizer todos os endereços deste computador");
    const QString loopback = QStringLiteral("é um endereço que só este computador alcança");
    const QString malformed = QStringLiteral("não é um endereço completo");
    const QStringList noSeam{QStringLiteral("QV_TEST_LOOPBACK_LISTEN=")};
    const struct {
        const char* value;
        QString message; // empty: accepted
        QStringList variables = {};
    } cases[] = {
        {"0::0", any},
        {"::0.0.0.0", any},
        {"000.000.000.000", any},
        {"::ffff:0.0.0.0", any},
        {"0:0:0:0:0:0:0:0", any},
        {"::1", loopback},
        {"::ffff:127.0.0.1", loopback},
        {"127.0.0.2", loopback, noSeam},
        {"LOCALHOST", QStringLiteral("\"LOCALHOST\" (127.0.0.1) ") + loopback},
        {"caixa", QStringLiteral("\"caixa\" (127.0.0.1) ") + loopback},
        {"desconhecido", QStringLiteral("não tem endereço conhecido neste computador")},
        {"127.000.000.010", malformed},
        {"256.1.1.1", malformed},
        {"1::2::3", malformed},
        {"1:2:3:4:5:6:7:8:9", malformed},
        {"-servidor", QStringLiteral("não é um endereço nem um nome de máquina")},
        // An address of every network card, which needs the card's name.
        {"fe80::1", QStringLiteral("é um endereço de enlace local (fe80::)")},
        {"FEBF:0:0:0:0:0:0:10", QStringLiteral("é um endereço de enlace local (fe80::)")},
        // The test commands' other machines, never 127.0.0.1 itself.
        {"127.0.0.5", QString()},
        {"::1", loopback},
        {"LOCALHOST", loopback},
        {"127.0.0.1", QString(), noSeam},
        {"localhost", QString(), noSeam},
        {"127.0.0.10", QString()},
        {"servidor", QString()},
    };
    for (const auto& k : cases) {
        set({{"QV_DB_LISTEN", k.value}, {"QV_DB_TERMINALS", "127.0.0.%"}});
        if (k.message.isEmpty()) {
            // The settings alone, with no step to run.
            const Outcome out = run("role.sh", {QStringLiteral("run")}, k.variables);
            EXPECT_EQ(out.status, 0) << k.value << ": " << out.errors.toStdString();
        } else {
            const Outcome out = run("run.sh", {}, k.variables);
            EXPECT_NE(out.status, 0) << k.value;
            EXPECT_TRUE(out.errors.startsWith(
                QStringLiteral("QV_DB_LISTEN em data/database.env: \"%1\"").arg(k.value)))
                << k.value << " gave: " << out.errors.toStdString();
            EXPECT_TRUE(out.errors.contains(k.message))
                << k.value << " gave: " << out.errors.toStdString();
            EXPECT_FALSE(out.steps.contains(QStringLiteral("install-deps"))) << k.value;
        }
    }
    EXPECT_FALSE(QDir(path(QStringLiteral("var"))).exists());

    // The server listens on 127.0.0.1 and on the addresses judged: a name's
    // as it resolved, once for the whole command.
    stub(QStringLiteral("build/mariadbd"), QStringLiteral("server $*"));
    stub(QStringLiteral("scripts/server-tls.sh"), QStringLiteral("tls"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("var/mysql/mysql"))));
    const std::pair<const char*, const char*> binds[] = {
        {"servidor", "--bind-address=127.0.0.1,127.0.0.10 "},
        {"127.0.0.5", "--bind-address=127.0.0.1,127.0.0.5 "},
        {"localhost", "--bind-address=127.0.0.1 "},
        {"127.0.0.1", "--bind-address=127.0.0.1 "},
    };
    for (const auto& [value, bind] : binds) {
        set({{"QV_DB_LISTEN", value}, {"QV_DB_TERMINALS", "127.0.0.%"}});
        const QString steps = run("run.sh").steps;
        EXPECT_TRUE(steps.contains(QLatin1String(bind))) << value << ": " << steps.toStdString();
        EXPECT_EQ(steps.count(QStringLiteral("getent")), value == std::string("servidor") ? 1 : 0)
            << steps.toStdString();
    }
}

// The authority that signs the server's certificate is made once: when its
// key is missing the set-up stops saying what a new one means for the
// terminals, and makes one only when asked.
TEST_F(SetupScripts, AMissingAuthorityKeyStopsTheSetUpUntilANewOneIsAsked) {
    set({});
    ASSERT_EQ(run("server-tls.sh").status, 0);
    const auto read = [this](const char* file) {
        QFile f(path(QStringLiteral("var/tls/")) + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray ca = read("ca.pem");
    const ServerTls server = serverTls(path(QStringLiteral("var/tls")));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("var/tls/ca-key.pem"))));

    for (const char* script : {"server-tls.sh", "db.sh"}) {
        const Outcome stopped = run(script);
        EXPECT_NE(stopped.status, 0);
        EXPECT_TRUE(stopped.errors.startsWith(
            QStringLiteral("Falta a chave da autoridade certificadora do servidor (%1)")
                .arg(path(QStringLiteral("var/tls/ca-key.pem")))))
            << script << " gave: " << stopped.errors.toStdString();
        EXPECT_TRUE(stopped.errors.contains(
            QStringLiteral("Uma autoridade nova faz os terminais recusarem o servidor até que o "
                           "novo var/tls/ca.pem seja copiado de novo para cada um")));
        EXPECT_TRUE(
            stopped.errors.contains(QStringLiteral("QV_TLS_NEW_AUTHORITY=1 bash scripts/run.sh")));
        EXPECT_FALSE(stopped.steps.contains(QStringLiteral("server"))) << script;
        EXPECT_EQ(read("ca.pem"), ca);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("var/tls/ca-key.pem"))));
        EXPECT_TRUE(serverTls(path(QStringLiteral("var/tls"))) == server);
    }

    // Asked: a new authority, and the server's certificate signed by it.
    ASSERT_EQ(run("server-tls.sh", {}, {QStringLiteral("QV_TLS_NEW_AUTHORITY=1")}).status, 0);
    EXPECT_NE(read("ca.pem"), ca);
    EXPECT_TRUE(serverTls(path(QStringLiteral("var/tls"))).together);
    EXPECT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("verify"), QStringLiteral("-CAfile"),
                                 path(QStringLiteral("var/tls/ca.pem")),
                                 path(QStringLiteral("var/tls/server.pem"))}),
              0);
}

// The authority is made unasked on the first set-up alone, where there is
// no certificate and no server folder yet: with both its files lost beside
// a server that had them, the set-up stops as for one, before it makes
// anything. A server of a version before the server's TLS, a server folder
// with no var/tls at all, is told that this version adds it and how to make
// it. A new one, when asked, says what it means for the terminals.
TEST_F(SetupScripts, ANewAuthorityIsMadeOnlyOnTheFirstSetUpOrWhenAsked) {
    set({});
    ASSERT_EQ(run("server-tls.sh").status, 0);
    const ServerTls server = serverTls(path(QStringLiteral("var/tls")));
    ASSERT_TRUE(server.together);
    const QString caFile = path(QStringLiteral("var/tls/ca.pem"));
    const QString caKey = path(QStringLiteral("var/tls/ca-key.pem"));
    const QString lost =
        QStringLiteral(
            "Faltam a chave e o certificado da autoridade certificadora do servidor (%1, %2), e ")
            .arg(caKey, caFile);
    const auto stops = [&](const QString& start, const QStringList& said) {
        for (const char* script : {"server-tls.sh", "db.sh"}) {
            const Outcome out = run(script);
            EXPECT_NE(out.status, 0) << script;
            EXPECT_TRUE(out.errors.startsWith(start))
                << script << " gave: " << out.errors.toStdString();
            for (const QString& text : said)
                EXPECT_TRUE(out.errors.contains(text)) << text.toStdString();
            EXPECT_FALSE(QFile::exists(caFile)) << script;
            EXPECT_FALSE(QFile::exists(caKey)) << script;
            for (const char* folder : {"var/run", "var/log", "var/data"})
                EXPECT_FALSE(QFile::exists(path(QLatin1String(folder)))) << script << folder;
        }
    };
    const QString askFor = QStringLiteral("QV_TLS_NEW_AUTHORITY=1 bash scripts/run.sh");
    // Lost beside the server's certificate.
    ASSERT_TRUE(QFile::remove(caFile));
    ASSERT_TRUE(QFile::remove(caKey));
    stops(lost + QStringLiteral("o certificado do servidor feito por ela está em %1")
                     .arg(path(QStringLiteral("var/tls"))),
          {askFor});
    EXPECT_TRUE(serverTls(path(QStringLiteral("var/tls"))) == server);
    // Every file of var/tls lost beside the server's folder.
    for (const char* file : {"server.pem", "server-key.pem", "server.names"})
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("var/tls/")) + QLatin1String(file)));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("var/mysql/mysql"))));
    stops(lost + QStringLiteral("o servidor já tem a sua pasta (%1)")
                     .arg(path(QStringLiteral("var/mysql"))),
          {askFor});
    // A server folder and no var/tls: a server an older version set up,
    // from which nothing was lost.
    ASSERT_TRUE(QDir(path(QStringLiteral("var/tls"))).removeRecursively());
    stops(
        QStringLiteral("Esta versão passa a proteger com TLS a ligação ao servidor do banco, e "
                       "este servidor (%1) ainda não tem a sua autoridade certificadora nem o seu "
                       "certificado (%2): a instalação parou sem mudar nada. Para criá-los, rode "
                       "uma vez:\n    QV_TLS_NEW_AUTHORITY=1 bash scripts/run.sh\nDepois, cada "
                       "terminal precisa de uma cópia do novo var/tls/ca.pem deste servidor")
            .arg(path(QStringLiteral("var/mysql")), path(QStringLiteral("var/tls"))),
        {QStringLiteral("QV_DB_CA_FILE no data/database.env do terminal")});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("var/tls"))));

    // Asked: made, and said.
    const Outcome asked = run("server-tls.sh", {}, {QStringLiteral("QV_TLS_NEW_AUTHORITY=1")});
    ASSERT_EQ(asked.status, 0) << asked.errors.toStdString();
    EXPECT_TRUE(asked.output.contains(
        QStringLiteral("Uma autoridade certificadora nova foi criada (%1), e o certificado do "
                       "servidor assinado por ela: os terminais recusam o servidor até que este "
                       "novo var/tls/ca.pem seja copiado para cada um deles")
            .arg(caFile)))
        << asked.output.toStdString();
    EXPECT_TRUE(serverTls(path(QStringLiteral("var/tls"))).together);
    EXPECT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("verify"), QStringLiteral("-CAfile"), caFile,
                                 path(QStringLiteral("var/tls/server.pem"))}),
              0);
    // Made once: the next set-up keeps it, and says nothing of it.
    const QByteArray ca = [&] {
        QFile f(caFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Outcome next = run("server-tls.sh", {}, {QStringLiteral("QV_TLS_NEW_AUTHORITY=1")});
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.output, QString());
    QFile after(caFile);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), ca);
}

} // namespace
