// The build takes its database settings from data/database.env at every
// configuration: a password changed in the file reaches the next build with
// nothing deleted, as the build's own rule runs it. Tried on a small project
// that reads a file of its own through the same CMake module.
#include "BuildSettings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

class DatabaseSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write(QStringLiteral("CMakeLists.txt"),
              QStringLiteral("cmake_minimum_required(VERSION 3.25)\n"
                             "project(probe NONE)\n"
                             "include(%1/cmake/DatabaseSettings.cmake)\n"
                             "qv_database_settings(${CMAKE_SOURCE_DIR}/database.env)\n"
                             "file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/settings.txt\n"
                             "  CONTENT \"@QV_DB_USER@ @QV_DB_PASSWORD@ @QV_DB_PORT@\" @ONLY)\n"
                             "file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/ca.txt\n"
                             "  CONTENT \"@QV_DB_CA_FILE@\" @ONLY)\n")
                  .arg(QLatin1String(qv::build::kSourceDir)));
    }

    void write(const QString& name, const QString& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    void writeSettings(const char* password, int port, const QString& more = QString()) {
        write(QStringLiteral("database.env"),
              QStringLiteral("# settings\nQV_DB_USER=loja\nQV_DB_PASSWORD='%1'\nQV_DB_PORT=%2\n")
                      .arg(QLatin1String(password))
                      .arg(port) +
                  more);
    }
    // Runs cmake with `args`; its output when it fails.
    QString cmake(const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QV_CMAKE_COMMAND), args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return QString::fromLocal8Bit(p.readAll()) + QStringLiteral(" (failed)");
        return QString();
    }
    QString configure(const QStringList& extra = {}) {
        return cmake(QStringList{QStringLiteral("-S"), dir.path(), QStringLiteral("-B"), build(),
                                 QStringLiteral("-G"), QStringLiteral(QV_CMAKE_GENERATOR)} +
                     extra);
    }
    QString rebuild() { return cmake({QStringLiteral("--build"), build()}); }
    QString build() const { return dir.filePath(QStringLiteral("b")); }
    std::string compiledIn(const char* file = "b/settings.txt") const {
        QFile f(dir.filePath(QLatin1String(file)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    QTemporaryDir dir;
};

TEST_F(DatabaseSettingsFile, AChangedPasswordReachesTheNextBuildWithNothingDeleted) {
    writeSettings("Senha#1!a", 33619);
    ASSERT_EQ(configure().toStdString(), "");
    EXPECT_EQ(compiledIn(), "loja Senha#1!a 33619");

    // The build's own step notices the file and configures again.
    writeSettings("Outra@2~b", 33700);
    ASSERT_EQ(rebuild().toStdString(), "");
    EXPECT_EQ(compiledIn(), "loja Outra@2~b 33700");
    // And so does a configuration run by hand.
    writeSettings("Mais.3:c", 33700);
    ASSERT_EQ(configure().toStdString(), "");
    EXPECT_EQ(compiledIn(), "loja Mais.3:c 33700");
}

TEST_F(DatabaseSettingsFile, APortSetApartStaysWhileThePasswordFollowsTheFile) {
    writeSettings("Senha#1!a", 33619);
    ASSERT_EQ(configure({QStringLiteral("-DQV_DB_PORT=33624")}).toStdString(), "");
    EXPECT_EQ(compiledIn(), "loja Senha#1!a 33624");
    writeSettings("Outra@2~b", 33700);
    ASSERT_EQ(rebuild().toStdString(), "");
    EXPECT_EQ(compiledIn(), "loja Outra@2~b 33624");
}

// The server's authority file, copied into the checkout, reaches the
// program as a whole path, whatever folder the program runs from.
TEST_F(DatabaseSettingsFile, TheAuthorityFileIsTheCheckoutsWhenRelative) {
    const struct {
        QString line;
        QString compiled;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("QV_DB_CA_FILE=data/server-ca.pem\n"),
         dir.filePath(QStringLiteral("data/server-ca.pem"))},
        {QStringLiteral("QV_DB_CA_FILE='/etc/quorvin/ca.pem'\n"),
         QStringLiteral("/etc/quorvin/ca.pem")},
    };
    for (const auto& c : cases) {
        writeSettings("Senha#1!a", 33619, c.line);
        ASSERT_EQ(configure().toStdString(), "");
        EXPECT_EQ(compiledIn("b/ca.txt"), c.compiled.toStdString()) << c.line.toStdString();
    }
}

TEST_F(DatabaseSettingsFile, APasswordWithACharacterTheScriptsCannotCarryStopsTheBuild) {
    for (const char* password : {"aspas\"duplas", "barra\\\\invertida", "com espaco", ""}) {
        writeSettings(password, 33619);
        const QString output = configure();
        EXPECT_TRUE(output.contains(QStringLiteral("Senha QV_DB_PASSWORD"))) << password;
    }
}

} // namespace
