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
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SetupScripts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString source = QString::fromLatin1(qv::build::kSourceDir);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("scripts")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("build/app")));
        for (const char* script :
             {"common.sh", "role.sh", "run.sh", "test.sh", "db.sh", "build.sh", "server-tls.sh"})
            ASSERT_TRUE(QFile::copy(source + QStringLiteral("/scripts/") + QLatin1String(script),
                                    path("scripts/") + QLatin1String(script)));
        QFile env(source + QStringLiteral("/data/database.env"));
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        settings = QString::fromUtf8(env.readAll());
        // Every step of the commands but the ones tried here notes its name.
        for (const char* step : {"install-deps", "build"})
            stub(QStringLiteral("scripts/%1.sh").arg(QLatin1String(step)), QLatin1String(step));
        stub(QStringLiteral("build/app/Veridadovedezuv"), QStringLiteral("open"));
        stub(QStringLiteral("build/app/ShopSetup"), QStringLiteral("shop-identity"));
        stub(QStringLiteral("build/ctest"), QStringLiteral("ctest $*"));
        // The database server's own programs, where db.sh runs: found first
        // on the path, they only note that they ran.
        stub(QStringLiteral("build/mariadb-install-db"), QStringLiteral("install-db"));
        stub(QStringLiteral("build/mariadbd"), QStringLiteral("server"));
        stub(QStringLiteral("build/mariadb-admin"), QStringLiteral("admin"));
        stub(QStringLiteral("build/mariadb"), QStringLiteral("client"));
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }
    static void writeFile(const QString& file, const QString& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        f.write(text.toUtf8());
    }
    void stub(const QString& relative, const QString& note) {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\necho \"%1\" >>\"%2\"\n")
                    .arg(note, path(QStringLiteral("steps.log")))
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
    };
    Outcome run(const char* script, const QStringList& arguments = {}) {
        QFile::remove(path(QStringLiteral("steps.log")));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_BUILD"), path(QStringLiteral("build")));
        env.insert(QStringLiteral("PATH"),
                   path(QStringLiteral("build")) + QLatin1Char(':') + env.value("PATH"));
        env.remove(QStringLiteral("QV_DB_PORT"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("bash"),
                QStringList{path(QStringLiteral("scripts/")) + QLatin1String(script)} + arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        Outcome out;
        out.status = p.exitCode();
        out.errors = QString::fromUtf8(p.readAllStandardError());
        QFile log(path(QStringLiteral("steps.log")));
        if (log.open(QIODevice::ReadOnly))
            out.steps = QString::fromUtf8(log.readAll()).simplified();
        return out;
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
    EXPECT_EQ(run1.steps, QStringLiteral("install-deps build"));

    QFile ca(path(QStringLiteral("data/servidor-ca.pem")));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.close();
    Outcome run2 = run("run.sh");
    EXPECT_EQ(run2.status, 0) << run2.errors.toStdString();
    EXPECT_EQ(run2.steps, QStringLiteral("install-deps build open"));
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
    set({});
    EXPECT_EQ(run("run.sh").steps, QStringLiteral("install-deps build database open"));
    const QString tests = run("test.sh").steps;
    EXPECT_TRUE(tests.contains(QRegularExpression(QStringLiteral(
        "^install-deps build database --with-test-user ctest --output-on-failure -j[0-9]+$"))))
        << tests.toStdString();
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

// The database's set-up deletes a server folder only when it is its own
// first set-up left half made, which it knows by the mark it leaves beside
// the folder while it works; any other folder without a server in it is
// kept as it is, and the set-up stops.
TEST_F(SetupScripts, TheDatabaseSetUpDeletesNoFolderButItsOwnHalfMadeOne) {
    set({});
    const QString kept = path(QStringLiteral("var/mysql/ibdata1"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("var/mysql"))));
    writeFile(kept, QStringLiteral("the shop's rows"));

    const Outcome refused = run("db.sh");
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(refused.errors.contains(
        QStringLiteral("A pasta do servidor %1 não tem um servidor MariaDB completo")
            .arg(path(QStringLiteral("var/mysql")))))
        << refused.errors.toStdString();
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(refused.steps, QString());

    // Its own half-made folder, with the mark: made again.
    writeFile(path(QStringLiteral("var/mysql.first-setup")), QString());
    const Outcome again = run("db.sh");
    EXPECT_TRUE(again.steps.startsWith(QStringLiteral("install-db"))) << again.steps.toStdString();
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("var/mysql.first-setup"))))
        << "the mark stays only while the first set-up is under way";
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

} // namespace
