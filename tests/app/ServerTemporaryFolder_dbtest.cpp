// The private server (scripts/db.sh) keeps its temporary files in a folder
// of its own: a MariaDB server that starts deletes every "#sql*" file in
// its temporary folder, so another server the machine starts (the
// distribution's, on the machine's folder) would take the work tables of a
// set-up under way, which then ends in "Error on delete of '…MAI'".
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

// A set-up's session holds a work table on disk (as the server makes one
// for a statement that sorts or groups more than it keeps in memory) when
// another server starts on the machine, as the distribution's does: on the
// machine's temporary folder, in a data folder of its own. That server's
// start runs whole (its clean-up of the temporary folder among the first
// things it does) and ends; the set-up's statements go on with their table
// and end well.
TEST(ServerTemporaryFolder, ASecondServerStartedDuringASetUpDoesNotEndIt) {
    TestDatabase db;
    Connection setUp;
    setUp.setSettings(db.settings());
    setUp.run(QStringLiteral("CREATE TEMPORARY TABLE trabalho (a INT, b TEXT) ENGINE=Aria"));
    setUp.run(
        QStringLiteral("INSERT INTO trabalho SELECT seq, REPEAT('x', 200) FROM seq_1_to_2000"));

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString program = QStandardPaths::findExecutable(
        QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    ASSERT_FALSE(program.isEmpty()) << "no mariadbd on this machine";
    QStringList arguments{QStringLiteral("--no-defaults"),
                          QStringLiteral("--datadir=") + other.path(),
                          QStringLiteral("--bootstrap"),
                          QStringLiteral("--skip-grant-tables"),
                          QStringLiteral("--skip-networking"),
                          QStringLiteral("--innodb-log-file-size=4M"),
                          QStringLiteral("--innodb-buffer-pool-size=16M")};
    if (::geteuid() == 0)
        arguments << QStringLiteral("--user=root");
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TMPDIR")); // the machine's folder, as a server with no setting
    server.setProcessEnvironment(env);
    server.setStandardInputFile(QProcess::nullDevice());
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(program, arguments);
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForFinished(int(std::chrono::milliseconds(kClientLimit).count())));
    ASSERT_EQ(server.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(server.exitCode(), 0) << server.readAll().toStdString();

    EXPECT_NO_THROW(setUp.run(QStringLiteral("INSERT INTO trabalho SELECT a + 2000, b FROM "
                                             "trabalho ORDER BY b, a DESC")));
    EXPECT_EQ(setUp.scalar(QStringLiteral("SELECT COUNT(DISTINCT a) FROM trabalho")).toInt(), 4000);
    try {
        setUp.run(QStringLiteral("DROP TEMPORARY TABLE trabalho"));
    } catch (const DatabaseError& e) {
        ADD_FAILURE() << "the set-up's work table was lost: " << e.message().toStdString();
    }
}

} // namespace
