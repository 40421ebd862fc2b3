// The set-up of a throwaway copy of the checkout (its scripts and data/),
// run by an ordinary user who owns the copy: where the tests run as root,
// the unprivileged "nobody"; elsewhere the user running them. One private
// server of the copy's own, on a free port of 127.0.0.1 (and 127.0.0.2 for
// the terminals), serves the cases below in their order and is stopped at
// the end: the set-up administers it as that user, makes the program's
// accounts, takes a changed password, and the README's backup and restore
// commands work for that user and leave the copies readable by it alone.
#include "BuildSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "tests/support/ServerState.h"
#include "tests/support/SetupSettings.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace qv;

namespace {

QString sourceFile(const QString& relative) {
    return QString::fromLatin1(build::kSourceDir) + QLatin1Char('/') + relative;
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A port of 127.0.0.1 that nothing listens on now.
quint16 freePort() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    return probe.serverPort();
}

// The command lines of a section of the README ("Backups" unless told), a
// line ended by "\" joined to the next.
QStringList readmeCommands(const QString& section = QStringLiteral("Backups")) {
    const QString readme = readText(sourceFile(QStringLiteral("README.md")));
    const qsizetype from = readme.indexOf(QStringLiteral("\n## %1\n").arg(section));
    const qsizetype to = readme.indexOf(QStringLiteral("\n## "), from + 1);
    QStringList commands;
    QString pending;
    for (const QString& line : readme.mid(from, to - from).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("    ")))
            continue;
        pending += line.trimmed();
        if (pending.endsWith(QLatin1Char('\\'))) {
            pending.chop(1);
            continue;
        }
        commands << pending;
        pending.clear();
    }
    return commands;
}

class OrdinaryUserSetup : public ::testing::Test {
protected:
    struct Outcome {
        int status = -1;
        QString output;
        qint64 ms = 0;
    };

    static void SetUpTestSuite() {
        copy = new QTemporaryDir;
        ASSERT_TRUE(copy->isValid());
        QDir root(copy->path());
        for (const char* folder : {"scripts", "data/sql", "build/app"})
            ASSERT_TRUE(root.mkpath(QLatin1String(folder)));
        for (const QString& f : QDir(sourceFile(QStringLiteral("scripts")))
                                    .entryList({QStringLiteral("*.sh")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(sourceFile(QStringLiteral("scripts/") + f),
                                    root.filePath(QStringLiteral("scripts/") + f)));
        for (const QString& f : QDir(sourceFile(QStringLiteral("data/sql")))
                                    .entryList({QStringLiteral("*.sql")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(sourceFile(QStringLiteral("data/sql/") + f),
                                    root.filePath(QStringLiteral("data/sql/") + f)));
        ASSERT_TRUE(QFile::copy(sourceFile(QStringLiteral("data/shop.env")),
                                root.filePath(QStringLiteral("data/shop.env"))));
        // The copy's own set-up tool: the checkout the tests run from may
        // lie in a folder the ordinary user cannot enter (root's home).
        ASSERT_TRUE(
            QFile::copy(QString::fromLatin1(build::kProgramFolder) + QStringLiteral("/ShopSetup"),
                        root.filePath(QStringLiteral("build/app/ShopSetup"))));
        settings = readText(sourceFile(QStringLiteral("data/database.env")));
        port = freePort();
        asRoot = ::geteuid() == 0;
        owner = asRoot ? QStringLiteral("nobody") : QString::fromLocal8Bit(qgetenv("USER"));
        if (!asRoot) {
            QProcess id;
            id.start(QStringLiteral("id"), {QStringLiteral("-un")});
            id.waitForFinished();
            owner = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
        }
        // The first set-up: a server machine with terminals on 127.0.0.x.
        writeSettings({{"QV_DB_PASSWORD", "'Primeira#1'"},
                       {"QV_DB_LISTEN", "127.0.0.2"},
                       {"QV_DB_TERMINALS", "'127.0.0.%'"}});
        if (asRoot) {
            ASSERT_EQ(QProcess::execute(
                          QStringLiteral("chown"),
                          {QStringLiteral("-R"), owner + QStringLiteral(":nogroup"), copy->path()}),
                      0);
        }
        first = new Outcome(setUp());
    }

    static void TearDownTestSuite() {
        stopServer();
        delete first;
        delete copy;
    }

    static QString path(const QString& relative) { return copy->filePath(relative); }

    // The settings file of a plain server machine with these keys set anew,
    // whatever the checkout's own file says of this machine's part.
    static void writeSettings(test::SettingValues values) {
        writeText(path(QStringLiteral("data/database.env")), test::SetupSettings(settings, values));
    }

    // A shell command in the copy, as its owner, with the umask a desktop
    // session has.
    static Outcome asOwner(const QString& command, const QString& sql = QString()) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        startAsOwner(p, command, sql);
        Outcome out;
        EXPECT_TRUE(p.waitForFinished(300000)) << command.toStdString();
        out.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        out.output = QString::fromUtf8(p.readAll());
        out.ms = clock.elapsed();
        return out;
    }
    // The same, started: in a session of its own when `ownSession`, as a
    // terminal's command is, which Ctrl+C reaches whole.
    static void startAsOwner(QProcess& p, const QString& command, const QString& sql = QString(),
                             bool ownSession = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_SQL"), sql);
        env.insert(QStringLiteral("QV_DB_PORT"), QString::number(port));
        env.insert(QStringLiteral("QV_BUILD"), copy->filePath(QStringLiteral("build")));
        env.insert(QStringLiteral("HOME"), copy->path());
        // As the test command runs it: the terminals stand on 127.0.0.2.
        env.insert(QStringLiteral("QV_TEST_LOOPBACK_LISTEN"), QStringLiteral("1"));
        for (const char* name :
             {"QV_TLS_NEW_AUTHORITY", "QV_LISTEN_RESOLVED_NAME", "QV_LISTEN_ADDRESSES"})
            env.remove(QLatin1String(name));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(copy->path());
        QStringList line{QStringLiteral("bash"), QStringLiteral("-c"),
                         QStringLiteral("umask 022; ") + command};
        if (asRoot)
            line =
                QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                            QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")} +
                line;
        if (ownSession)
            line.prepend(QStringLiteral("setsid"));
        p.start(line.first(), line.mid(1));
        EXPECT_TRUE(p.waitForStarted()) << command.toStdString();
    }
    static Outcome setUp() { return asOwner(QStringLiteral("bash scripts/db.sh")); }
    // A shell command in the copy as root, as "sudo" runs it.
    static Outcome asRootIn(const QString& command) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_DB_PORT"), QString::number(port));
        env.insert(QStringLiteral("QV_BUILD"), copy->filePath(QStringLiteral("build")));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(copy->path());
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
        Outcome out;
        EXPECT_TRUE(p.waitForFinished(300000)) << command.toStdString();
        out.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        out.output = QString::fromUtf8(p.readAll());
        return out;
    }
    // A README command line run as its owner would type it: "sudo" runs
    // the rest as root, after the owner's shell has put in "$(id -un)".
    static Outcome typed(QString command) {
        if (!command.startsWith(QStringLiteral("sudo ")))
            return asOwner(command);
        command.replace(QStringLiteral("$(id -un)"), owner);
        return asRootIn(command.mid(5));
    }
    // The accounts of the tests on the copy's server.
    static QString testAccounts() {
        return admin(QStringLiteral("SELECT CONCAT(User, '@', Host) FROM mysql.user WHERE User IN "
                                    "('%1', '%2') ORDER BY 1")
                         .arg(QLatin1String(build::kTestUser), QLatin1String(build::kTestAppUser)))
            .output;
    }
    // A statement as the server's administrator, over the socket.
    static Outcome admin(const QString& sql) {
        return asOwner(QStringLiteral("mariadb --no-defaults --socket=var/run/mysqld.sock "
                                      "-u\"$(id -un)\" -N -e \"$QV_SQL\""),
                       sql);
    }

    static qint64 serverPid() {
        return readText(path(QStringLiteral("var/run/mysqld.pid"))).trimmed().toLongLong();
    }
    static void stopServer() {
        const qint64 pid = serverPid();
        if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
            return;
        // The server's own end: the kernel tells when its process is gone.
        const int process = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        ::kill(pid_t(pid), SIGTERM);
        if (process >= 0) {
            pollfd gone{process, POLLIN, 0};
            EXPECT_EQ(::poll(&gone, 1, 60000), 1) << "the server did not stop within a minute";
            ::close(process);
        }
    }

    // The program's account from 127.0.0.1: empty when it logs in and reads
    // its database, else the server's answer.
    static QString programLogin(const char* password, QString* fantasia = nullptr) {
        ConnectionSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.database = QString::fromLatin1(build::kDatabase);
        s.user = QString::fromLatin1(build::kUser);
        s.password = QString::fromLatin1(password);
        try {
            Connection c(QStringLiteral("ordinary-user-%1").arg(QLatin1String(password)));
            c.setSettings(s);
            const QString name =
                c.scalar(QStringLiteral("SELECT fantasia FROM parametros")).toString();
            if (fantasia)
                *fantasia = name;
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QString();
    }

    static inline QTemporaryDir* copy = nullptr;
    static inline QString settings;
    static inline quint16 port = 0;
    static inline bool asRoot = false;
    static inline QString owner;
    static inline Outcome* first = nullptr;
};

TEST_F(OrdinaryUserSetup, TheOwnerSetsUpAndAdministersTheServer) {
    ASSERT_EQ(first->status, 0) << first->output.toStdString();
    // The server runs as the copy's owner.
    const qint64 pid = serverPid();
    ASSERT_GT(pid, 0);
    QFileInfo process(QStringLiteral("/proc/%1").arg(pid));
    EXPECT_EQ(process.owner(), owner);
    EXPECT_EQ(modeOf(path(QStringLiteral("var/data"))), 0700);

    // The program's account logs in, and the shop's identity reached this
    // server: the set-up's own, not the build's.
    QString fantasia;
    EXPECT_EQ(programLogin("Primeira#1", &fantasia), QString());
    const QString shop = readText(path(QStringLiteral("data/shop.env")));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^QV_SHOP_FANTASIA='?([^'\\n]*)'?$"),
                           QRegularExpression::MultilineOption)
            .match(shop);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(fantasia, m.captured(1));

    // Beside the local accounts, the terminals' one, which must use TLS;
    // and the server listens on the terminals' address too.
    const Outcome accounts =
        admin(QStringLiteral("SELECT Host, ssl_type FROM mysql.user WHERE User = '%1' ORDER BY "
                             "Host")
                  .arg(QLatin1String(build::kUser)));
    EXPECT_EQ(accounts.output, QStringLiteral("127.0.0.%\tANY\n127.0.0.1\t\nlocalhost\t\n"));
    QTcpSocket terminal;
    terminal.connectToHost(QStringLiteral("127.0.0.2"), port);
    EXPECT_TRUE(terminal.waitForConnected(10000)) << terminal.errorString().toStdString();
}

TEST_F(OrdinaryUserSetup, AChangedPasswordReachesTheServerAtTheNextSetUp) {
    writeSettings({{"QV_DB_PASSWORD", "'Segunda#2'"}});
    const Outcome again = setUp();
    ASSERT_EQ(again.status, 0) << again.output.toStdString();
    EXPECT_EQ(programLogin("Segunda#2"), QString());
    EXPECT_FALSE(programLogin("Primeira#1").isEmpty());
    // The terminals the file no longer names are shut out.
    EXPECT_EQ(admin(QStringLiteral("SELECT Host FROM mysql.user WHERE User = '%1' ORDER BY Host")
                        .arg(QLatin1String(build::kUser)))
                  .output,
              QStringLiteral("127.0.0.1\nlocalhost\n"));
}

// A stop while the set-up runs a long statement ends the set-up there: the
// statement is ended on the server too, nothing after it runs (the client
// alone would end the statement and go on with the file, and a client the
// stop ended would leave it running on the server), and the set-up ends
// with the stop's status, saying where it stopped: Ctrl+C, a closed
// terminal (both to the whole command) and a kill of the set-up alone. The
// next one runs to its end.
TEST_F(OrdinaryUserSetup, AStopEndsTheSetUpWhereItIs) {
    const QString schema = path(QStringLiteral("data/sql/schema.sql"));
    const QString kept = readText(schema);
    struct Restore {
        QString file, text;
        ~Restore() { writeText(file, text); }
    } restore{schema, kept};
    writeText(schema, QStringLiteral("CREATE TABLE IF NOT EXISTS parada (n INT) ENGINE=InnoDB;\n"
                                     "SELECT SLEEP(600) AS espera;\n"
                                     "INSERT INTO parada VALUES (1);\n") +
                          kept);
    const QString sleeping = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                            "WHERE INFO LIKE 'SELECT SLEEP(600)%'");
    const QString table = QStringLiteral("`%1`.parada").arg(QLatin1String(build::kDatabase));
    const struct {
        const char* how;
        int signal;
        bool wholeCommand;
        int status;
    } stops[] = {{"Ctrl+C", SIGINT, true, 130},
                 {"a closed terminal", SIGHUP, true, 129},
                 {"TERM to the set-up alone", SIGTERM, false, 143}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.how);
        QProcess running;
        // Ctrl+C reaches a command typed at a terminal, whatever the test's
        // own signals are; the set-up is the process started.
        startAsOwner(running, QStringLiteral("exec env --default-signal=INT bash scripts/db.sh"),
                     QString(), true);
        // The server says when the statement runs.
        test::waitForServerState(
            [&] {
                return admin(sleeping).output.trimmed() == QStringLiteral("1") ||
                       running.state() != QProcess::Running;
            },
            std::chrono::minutes(2));
        ASSERT_EQ(admin(sleeping).output.trimmed(), QStringLiteral("1"))
            << running.readAll().toStdString();
        const pid_t setUp = pid_t(running.processId());
        ASSERT_EQ(::kill(stop.wholeCommand ? -setUp : setUp, stop.signal), 0);
        ASSERT_TRUE(running.waitForFinished(60000)) << "the set-up went on";
        const QString said = QString::fromUtf8(running.readAll());
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(running.exitCode(), stop.status) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("A instalação foi interrompida durante "
                                                 "data/sql/schema.sql. Rode a instalação de novo")))
            << said.toStdString();
        // The session's end on the server follows its kill at once, but not
        // in the same moment.
        test::waitForServerState(
            [&] { return admin(sleeping).output.trimmed() == QStringLiteral("0"); },
            std::chrono::seconds(30));
        EXPECT_EQ(admin(sleeping).output.trimmed(), QStringLiteral("0"));
        EXPECT_EQ(admin(QStringLiteral("SELECT COUNT(*) FROM ") + table).output.trimmed(),
                  QStringLiteral("0"));
    }
    admin(QStringLiteral("DROP TABLE ") + table);
    writeText(schema, kept);
    const Outcome again = setUp();
    EXPECT_EQ(again.status, 0) << again.output.toStdString();
}

// The mark of a first set-up left beside the shop's server, running or
// stopped, deletes nothing: the set-up stops saying what it found, and
// carries on once the mark is gone.
TEST_F(OrdinaryUserSetup, AMarkBesideTheShopsServerDeletesNothing) {
    const QString mark = path(QStringLiteral("var/mysql.first-setup"));
    const QString users = QStringLiteral("SELECT nome FROM `%1`.usuarios ORDER BY nome")
                              .arg(QLatin1String(build::kDatabase));
    const QString usersBefore = admin(users).output;
    ASSERT_FALSE(usersBefore.isEmpty());
    ASSERT_EQ(asOwner(QStringLiteral("touch var/mysql.first-setup")).status, 0);

    const qint64 pid = serverPid();
    const Outcome up = setUp();
    EXPECT_NE(up.status, 0);
    EXPECT_TRUE(up.output.contains(
        QStringLiteral("tem ao lado a marca de uma instalação interrompida (%1), mas um servidor "
                       "MariaDB está no ar nela")
            .arg(mark)))
        << up.output.toStdString();
    EXPECT_EQ(serverPid(), pid);
    EXPECT_EQ(::kill(pid_t(pid), 0), 0) << "the server runs on";
    EXPECT_EQ(programLogin("Segunda#2"), QString());

    stopServer();
    const Outcome down = setUp();
    EXPECT_NE(down.status, 0);
    EXPECT_TRUE(
        down.output.contains(QStringLiteral("mas ela guarda mais que as tabelas do sistema (")))
        << down.output.toStdString();
    EXPECT_TRUE(down.output.contains(QLatin1String(build::kDatabase)));
    EXPECT_TRUE(QFile::exists(mark));

    ASSERT_TRUE(QFile::remove(mark));
    const Outcome again = setUp();
    ASSERT_EQ(again.status, 0) << again.output.toStdString();
    EXPECT_EQ(admin(users).output, usersBefore);
    EXPECT_EQ(programLogin("Segunda#2"), QString());
}

TEST_F(OrdinaryUserSetup, TheReadmeBackupIsTheOwnersAloneAndRestores) {
    const QStringList commands = readmeCommands();
    QStringList backup, restore;
    for (const QString& c : commands) {
        if (c.contains(QStringLiteral("mariadb-dump")) || c.contains(QStringLiteral(" -czpf ")))
            backup << c;
        else if (c.contains(QStringLiteral(" < ")) || c.contains(QStringLiteral(" -xzpf ")))
            restore << c;
    }
    ASSERT_EQ(backup.size(), 2) << commands.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(restore.size(), 2) << commands.join(QLatin1Char('\n')).toStdString();

    // The data folder with a settings file its owner alone reads.
    writeText(path(QStringLiteral("var/data/Veridadovedezuv.ini")), QStringLiteral("[DFe]\n"));
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("var/data/Veridadovedezuv.ini")),
                                      QFile::ReadOwner | QFile::WriteOwner));
    if (asRoot) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                    {owner, path(QStringLiteral("var/data/Veridadovedezuv.ini"))}),
                  0);
    }
    const QString usersBefore =
        admin(QStringLiteral("SELECT nome FROM `%1`.usuarios").arg(QLatin1String(build::kDatabase)))
            .output;
    ASSERT_FALSE(usersBefore.isEmpty());

    for (const QString& c : backup) {
        const Outcome out = asOwner(c);
        ASSERT_EQ(out.status, 0) << c.toStdString() << ": " << out.output.toStdString();
    }
    const QStringList made =
        QDir(copy->path())
            .entryList({QStringLiteral("quorvin-*.sql"), QStringLiteral("quorvin-dados-*.tar.gz")},
                       QDir::Files, QDir::Name);
    ASSERT_EQ(made.size(), 2) << made.join(QLatin1Char(' ')).toStdString();
    for (const QString& f : made) {
        EXPECT_EQ(modeOf(path(f)), 0600) << f.toStdString();
        EXPECT_GT(QFileInfo(path(f)).size(), 0) << f.toStdString();
    }

    // The restore, on the files as the README names them: the rows and the
    // data folder come back, with their modes.
    for (const QString& f : made) {
        const QRegularExpression name(f.endsWith(QStringLiteral(".sql"))
                                          ? QStringLiteral("quorvin-[0-9-]+\\.sql")
                                          : QStringLiteral("quorvin-dados-[0-9-]+\\.tar\\.gz"));
        const QString wanted = name.match(restore.join(QLatin1Char(' '))).captured(0);
        ASSERT_FALSE(wanted.isEmpty()) << f.toStdString();
        ASSERT_TRUE(QFile::rename(path(f), path(wanted)));
    }
    admin(QStringLiteral("DELETE FROM `%1`.usuarios").arg(QLatin1String(build::kDatabase)));
    ASSERT_TRUE(QDir(path(QStringLiteral("var/data"))).removeRecursively());
    for (const QString& c : restore) {
        const Outcome out = asOwner(c);
        ASSERT_EQ(out.status, 0) << c.toStdString() << ": " << out.output.toStdString();
    }
    EXPECT_EQ(
        admin(QStringLiteral("SELECT nome FROM `%1`.usuarios").arg(QLatin1String(build::kDatabase)))
            .output,
        usersBefore);
    EXPECT_EQ(modeOf(path(QStringLiteral("var/data"))), 0700);
    EXPECT_EQ(modeOf(path(QStringLiteral("var/data/Veridadovedezuv.ini"))), 0600);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("var/data/Veridadovedezuv.ini"))).owner(), owner);
}

// The test command's accounts on a real server: made for the run with its
// passwords, with the rights the tests need, and gone when the run ends,
// whether the tests passed, failed or the run was stopped.
TEST_F(OrdinaryUserSetup, TheTestAccountsLiveOnlyWhileTheTestsRun) {
    ASSERT_EQ(testAccounts(), QString());
    const QString during =
        QStringLiteral("source scripts/common.sh; source scripts/test-accounts.sh; "
                       "qv_test_accounts >/dev/null 2>&1; "
                       "MYSQL_PWD=\"$QV_TEST_DB_PASSWORD\" mariadb --no-defaults --protocol=tcp "
                       "\"${qv_test_client_link[@]}\" -P \"$QV_DB_PORT\" -u "
                       "\"$QV_TEST_DB_USER\" -N -e 'SHOW GRANTS'; "
                       "MYSQL_PWD=\"$QV_TEST_APP_DB_PASSWORD\" mariadb --no-defaults "
                       "--protocol=tcp \"${qv_test_client_link[@]}\" -P \"$QV_DB_PORT\" -u "
                       "\"$QV_TEST_APP_DB_USER\" -N -e 'SELECT CURRENT_USER()'; %1");
    for (const char* ending : {"exit 0", "exit 3", "kill -INT $$; sleep 60"}) {
        SCOPED_TRACE(ending);
        const Outcome run = asOwner(during.arg(QLatin1String(ending)));
        EXPECT_NE(run.status, -1);
        EXPECT_TRUE(run.output.contains(QStringLiteral("GRANT PROCESS ON *.* TO")))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("GRANT ALL PRIVILEGES ON `qvtest")))
            << run.output.toStdString();
        EXPECT_TRUE(
            run.output.contains(QStringLiteral("%1@").arg(QLatin1String(build::kTestAppUser))))
            << run.output.toStdString();
        EXPECT_EQ(testAccounts(), QString()) << "the accounts outlived the run";
    }
}

// A run stopped at ctest leaves the databases of the tests it stopped. The
// next run of the test command drops those whose program no longer runs
// before its own tests start, and leaves those of a program that runs (a
// test of a run under way), names of another form and the shop's own
// database.
TEST_F(OrdinaryUserSetup, TheNextTestRunDropsTheDatabasesOfStoppedRuns) {
    const Outcome ended = asOwner(QStringLiteral("sh -c 'echo $$'"));
    const qint64 gone = ended.output.trimmed().toLongLong();
    ASSERT_GT(gone, 0) << ended.output.toStdString();
    const qint64 running = QCoreApplication::applicationPid();
    const QStringList left{QStringLiteral("qvtest_%1_17").arg(gone),
                           QStringLiteral("qvtest_sanitize_%1").arg(gone)};
    const QStringList kept{QStringLiteral("qvtest_%1_18").arg(running),
                           QStringLiteral("qvtest_sanitize_%1").arg(running),
                           QStringLiteral("qvtest_%1_x").arg(gone), QStringLiteral("qvtest_outro")};
    QString make;
    for (const QString& name : left + kept)
        make += QStringLiteral("CREATE DATABASE `%1`; ").arg(name);
    ASSERT_EQ(admin(make).status, 0);

    const Outcome run = asOwner(QStringLiteral(
        "source scripts/common.sh; source scripts/test-accounts.sh; qv_test_accounts; exit 0"));
    EXPECT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("Bancos de teste deixados por rodadas interrompidas, apagados: %1")
            .arg(left.join(QLatin1Char(' ')))))
        << run.output.toStdString();
    QStringList found = admin(QStringLiteral("SHOW DATABASES LIKE 'qvtest\\_%'"))
                            .output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    found.sort();
    QStringList sorted = kept;
    sorted.sort();
    EXPECT_EQ(found, sorted);
    EXPECT_EQ(admin(QStringLiteral("SHOW DATABASES LIKE '%1'").arg(QLatin1String(build::kDatabase)))
                  .output,
              QLatin1String(build::kDatabase) + QLatin1Char('\n'));

    // Nothing left over: nothing said.
    QString drop;
    for (const QString& name : kept)
        drop += QStringLiteral("DROP DATABASE `%1`; ").arg(name);
    ASSERT_EQ(admin(drop).status, 0);
    const Outcome again = asOwner(QStringLiteral(
        "source scripts/common.sh; source scripts/test-accounts.sh; qv_test_accounts; exit 0"));
    EXPECT_EQ(again.status, 0) << again.output.toStdString();
    EXPECT_FALSE(again.output.contains(QStringLiteral("Bancos de teste")))
        << again.output.toStdString();
}

TEST_F(OrdinaryUserSetup, AServerThatRefusesItsAdministratorIsSaidSo) {
    // The set-up's administrator account renamed away: the server is up and
    // answers, but not to it.
    ASSERT_EQ(
        admin(
            QStringLiteral("RENAME USER '%1'@'localhost' TO 'qvtest_outro'@'localhost'").arg(owner))
            .status,
        0);
    const Outcome refused = setUp();
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.output.contains(
        QStringLiteral("não aceitou o administrador '%1' pelo socket").arg(owner)))
        << refused.output.toStdString();
    EXPECT_FALSE(refused.output.contains(QStringLiteral("não iniciou")));
    EXPECT_LT(refused.ms, 30000);
    // Who owns the folder now is not taken for who set the server up.
    EXPECT_FALSE(refused.output.contains(QStringLiteral("dono:"))) << refused.output.toStdString();

    // The README's one command, which the message gives too, lets the
    // owner in again through the server's root account.
    QString letIn;
    for (const QString& c : readmeCommands(QStringLiteral("After a set-up run as root")))
        if (c.contains(QStringLiteral("CREATE USER")))
            letIn = c;
    ASSERT_FALSE(letIn.isEmpty());
    EXPECT_TRUE(refused.output.contains(QString(letIn).replace(QStringLiteral("$(id -un)"), owner)))
        << refused.output.toStdString();
    if (!asRoot)
        GTEST_SKIP() << "only root can run the command that lets the owner in";
    const Outcome command = typed(letIn);
    ASSERT_EQ(command.status, 0) << command.output.toStdString();
    const Outcome again = setUp();
    EXPECT_EQ(again.status, 0) << again.output.toStdString();
}

// The build's folder or settings file of another user (a run of the set-up
// as root left them) stops the build naming that user, before any chmod.
TEST_F(OrdinaryUserSetup, TheBuildNamesAFolderOrFileOfAnotherUser) {
    if (!asRoot)
        GTEST_SKIP() << "only root can make a file of another user";
    const QString made = path(QStringLiteral("build/CMakeCache.txt"));
    writeText(made, QString());
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("root:root"), made}), 0);
    Outcome refused = asOwner(QStringLiteral("bash scripts/build.sh"));
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.output.contains(
        QStringLiteral("A pasta de compilação %1 tem %2, do usuário 'root': rode a instalação "
                       "como esse usuário, ou devolva tudo a '%3' como diz o README, em \"After "
                       "a set-up run as root\".")
            .arg(path(QStringLiteral("build")), made, owner)))
        << refused.output.toStdString();
    EXPECT_FALSE(refused.output.contains(QStringLiteral("not permitted")));
    ASSERT_TRUE(QFile::remove(made));

    const QString settingsFile = path(QStringLiteral("data/database.env"));
    for (const QFile::Permissions mode :
         {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
          QFile::ReadOwner | QFile::WriteOwner}) {
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("root:root"), settingsFile}),
            0);
        ASSERT_TRUE(QFile::setPermissions(settingsFile, mode));
        refused = asOwner(QStringLiteral("bash scripts/build.sh"));
        EXPECT_NE(refused.status, 0);
        EXPECT_TRUE(refused.output.contains(
            QStringLiteral("O arquivo de configuração %1 é do usuário 'root'").arg(settingsFile)))
            << refused.output.toStdString();
        EXPECT_FALSE(refused.output.contains(QStringLiteral("not permitted")));
        EXPECT_FALSE(refused.output.contains(QStringLiteral("Permission denied")));
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"), {owner, settingsFile}), 0);
    ASSERT_TRUE(QFile::setPermissions(settingsFile, QFile::ReadOwner | QFile::WriteOwner));
}

TEST_F(OrdinaryUserSetup, AServerThatStopsAtItsStartIsNotWaitedFor) {
    stopServer();
    // Another program holds the port: the server stops at once.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress(QStringLiteral("127.0.0.1")), port));
    const Outcome stopped = setUp();
    EXPECT_NE(stopped.status, 0);
    EXPECT_TRUE(stopped.output.contains(QStringLiteral("O servidor MariaDB não iniciou")))
        << stopped.output.toStdString();
    // Well under the minute a starting server is given.
    EXPECT_LT(stopped.ms, 30000);
}

// A server folder another user made (root's set-up, as "sudo" would run
// it), which its owner alone may read: the next set-up stops before it
// touches anything, naming that user, and the folder stays whole, even with
// the mark of a first set-up beside it.
TEST_F(OrdinaryUserSetup, AServerFolderOfAnotherUserIsRefusedNamingItsOwner) {
    if (!asRoot)
        GTEST_SKIP() << "only root can make a folder of another user";
    stopServer();
    const QString datadir = path(QStringLiteral("var/mysql"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                {QStringLiteral("-R"), QStringLiteral("root:root"), datadir}),
              0);
    ASSERT_TRUE(
        QFile::setPermissions(datadir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QStringList before = QDir(datadir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_TRUE(before.contains(QStringLiteral("mysql")));
    writeText(path(QStringLiteral("var/mysql.first-setup")), QString());

    const Outcome refused = setUp();
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.output.contains(
        QStringLiteral("A pasta do servidor %1 é do usuário 'root': rode a instalação como esse "
                       "usuário, ou devolva tudo a '%2' como diz o README, em \"After a set-up "
                       "run as root\".")
            .arg(datadir, owner)))
        << refused.output.toStdString();
    EXPECT_FALSE(refused.output.contains(QStringLiteral("rm: ")));
    EXPECT_EQ(QDir(datadir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QFileInfo(datadir).owner(), QStringLiteral("root"));

    // The run command stops on it before it installs or builds anything.
    const Outcome run = asOwner(QStringLiteral("bash scripts/run.sh"));
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.output.startsWith(
        QStringLiteral("A pasta do servidor %1 é do usuário 'root'").arg(datadir)))
        << run.output.toStdString();
}

// The README's way back after "sudo bash scripts/run.sh": root's set-up
// made the server and its folders; stopping root's server and giving the
// folders back, word for word as the README says, leaves a server that the
// owner's set-up administers and the program logs in to.
TEST_F(OrdinaryUserSetup, TheReadmesWayBackFromARootSetUpWorks) {
    if (!asRoot)
        GTEST_SKIP() << "only root can run a set-up as root";
    stopServer();
    ASSERT_TRUE(QDir(path(QStringLiteral("var"))).removeRecursively());
    const Outcome asRootSetUp = asRootIn(QStringLiteral("bash scripts/db.sh"));
    ASSERT_EQ(asRootSetUp.status, 0) << asRootSetUp.output.toStdString();
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1").arg(serverPid())).owner(),
              QStringLiteral("root"));
    const Outcome refused = setUp();
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("é do usuário 'root'")))
        << refused.output.toStdString();

    const QStringList way = readmeCommands(QStringLiteral("After a set-up run as root"));
    ASSERT_GE(way.size(), 3);
    for (const QString& c : way.mid(0, 3)) {
        // The run command's database step: the copy has no sources to build.
        const QString command = QString(c).replace(QStringLiteral("bash scripts/run.sh"),
                                                   QStringLiteral("bash scripts/db.sh"));
        const Outcome out = typed(command);
        ASSERT_EQ(out.status, 0) << command.toStdString() << ": " << out.output.toStdString();
    }
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1").arg(serverPid())).owner(), owner);
    EXPECT_EQ(programLogin("Segunda#2"), QString());
}

} // namespace
