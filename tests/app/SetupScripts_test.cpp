// The run and test commands on the server machine and on a terminal, run
// on a copy of the set-up scripts whose steps are stand-ins that only note
// that they ran: a terminal installs, builds and opens the program, and
// never starts a server, loads the schema or writes the shop's identity. A
// settings file with a wrong value stops every command before any step.
#include "BuildSettings.h"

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
        for (const char* script : {"common.sh", "role.sh", "run.sh", "test.sh", "db.sh"})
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
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }
    void stub(const QString& relative, const QString& note) {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\necho \"%1\" >>\"%2\"\n")
                    .arg(note, path(QStringLiteral("steps.log")))
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The settings file with these keys set anew.
    void set(std::initializer_list<std::pair<const char*, const char*>> values) {
        QString text = settings;
        for (const auto& [key, value] : values)
            text.replace(QRegularExpression(QStringLiteral("^%1=.*$").arg(QLatin1String(key)),
                                            QRegularExpression::MultilineOption),
                         QStringLiteral("%1=%2").arg(QLatin1String(key), QLatin1String(value)));
        QFile f(path(QStringLiteral("data/database.env")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    struct Outcome {
        int status = -1;
        QString steps;  // the stand-ins that ran, in order
        QString errors; // what the command said
    };
    Outcome run(const char* script) {
        QFile::remove(path(QStringLiteral("steps.log")));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_BUILD"), path(QStringLiteral("build")));
        env.insert(QStringLiteral("PATH"),
                   path(QStringLiteral("build")) + QLatin1Char(':') + env.value("PATH"));
        env.remove(QStringLiteral("QV_DB_PORT"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("bash"), {path(QStringLiteral("scripts/")) + QLatin1String(script)});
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

} // namespace
