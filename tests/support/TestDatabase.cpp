#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test {
namespace {

std::unique_ptr<TestDatabase>& sharedInstance() {
    static std::unique_ptr<TestDatabase> db;
    return db;
}

class SharedDatabaseCleanup : public ::testing::Environment {
public:
    void TearDown() override { sharedInstance().reset(); }
};

void runClient(const QStringList& args, const QString& inputFile = QString()) {
    QProcess p;
    QStringList all{QStringLiteral("--no-defaults"),
                    QStringLiteral("--protocol=tcp"),
                    QStringLiteral("-h"),
                    QString::fromLatin1(build::kHost),
                    QStringLiteral("-P"),
                    QString::number(build::kPort),
                    QStringLiteral("-u"),
                    QString::fromLatin1(build::kTestUser),
                    QStringLiteral("--password=%1").arg(QString::fromLatin1(build::kTestPassword)),
                    QStringLiteral("--default-character-set=utf8mb4")};
    all += args;
    if (!inputFile.isEmpty())
        p.setStandardInputFile(inputFile);
    p.start(QStringLiteral("mariadb"), all);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw DatabaseError(
            QStringLiteral("mariadb %1 failed: %2")
                .arg(args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAllStandardError())));
}

} // namespace

ConnectionSettings serverSettings() {
    ConnectionSettings s;
    s.host = QString::fromLatin1(build::kHost);
    s.port = build::kPort;
    s.user = QString::fromLatin1(build::kTestUser);
    s.password = QString::fromLatin1(build::kTestPassword);
    return s;
}

TestDatabase::TestDatabase() {
    name_ = QStringLiteral("qvtest_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->bounded(1000000000u));
    runClient(
        {QStringLiteral("-e"),
         QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
             .arg(name_)});
    const QString sqlDir = QString::fromLatin1(build::kSourceDir) + QStringLiteral("/data/sql/");
    for (const char* f : {"schema.sql", "procedures.sql", "seed.sql"}) {
        const QString path = sqlDir + QLatin1String(f);
        if (QFile::exists(path))
            load(path);
    }
}

TestDatabase::TestDatabase(Existing existing) : name_(existing.name), owned_(false) {}

TestDatabase::~TestDatabase() {
    if (!owned_)
        return;
    try {
        runClient(
            {QStringLiteral("-e"), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_)});
    } catch (...) {
    }
}

void TestDatabase::load(const QString& path) const {
    runClient({name_}, path);
}

ConnectionSettings TestDatabase::settings() const {
    ConnectionSettings s = serverSettings();
    s.database = name_;
    return s;
}

TestDatabase& TestDatabase::shared() {
    auto& db = sharedInstance();
    if (!db) {
        const QString given = qEnvironmentVariable("QV_TEST_DATABASE");
        db = given.isEmpty() ? std::make_unique<TestDatabase>()
                             : std::unique_ptr<TestDatabase>(new TestDatabase(Existing{given}));
        ::testing::AddGlobalTestEnvironment(new SharedDatabaseCleanup);
    }
    return *db;
}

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
