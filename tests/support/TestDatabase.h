#pragma once
#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <chrono>
#include <initializer_list>

namespace qv::test {

// How long the tests' client of the server may take for one command or file.
inline constexpr std::chrono::seconds kClientLimit{120};

// A scratch database on the private server, made from the project's SQL
// files and dropped again when the object goes away.
class TestDatabase {
public:
    TestDatabase();
    // One made from data/sql/schema.sql alone, as the set-up's tests need it.
    struct SchemaOnly {};
    explicit TestDatabase(SchemaOnly);
    // A copy of another test database, as it stands: its tables (their
    // definitions, rows and counters), routines and triggers, made table by
    // table on the server. Cheaper than making a shop again from the SQL
    // files and the statements that brought it to its state.
    struct CopyOf {
        const TestDatabase& source;
    };
    explicit TestDatabase(CopyOf copy);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    ConnectionSettings settings() const;
    // The same database through the account that holds the program's rights
    // on it alone (data/sql/grants.sql), as a terminal's program reaches it;
    // settings() is the account that loads the set-up, as its administrator.
    ConnectionSettings programSettings() const;

    // One database for the whole test program, dropped when it ends. When
    // the environment names one in QV_TEST_DATABASE, made and loaded by
    // whoever started the program (the sanitizer script), that one is used
    // as it is and left to them: the program then starts no process of its
    // own.
    static TestDatabase& shared();

    // Runs a SQL file (statements and DELIMITER blocks) into the database;
    // returns what the client printed, as the set-up shows it. A client
    // still at work after `limit` is ended, and the error names the limit.
    QString load(const QString& path, std::chrono::seconds limit = kClientLimit) const;
    // The same for a run the test ends (its session killed): whether the
    // client ended with an error, and what it printed until then.
    struct Loaded {
        bool ended = false;
        QString printed;
        QString said; // how it ended, and what the client wrote on its error output
    };
    Loaded loadUntilEnded(const QString& path) const;

private:
    struct Existing {
        QString name;
    };
    explicit TestDatabase(Existing existing);
    void create();
    void make(const std::initializer_list<const char*>& files);

    QString name_;
    bool owned_ = true; // made here, dropped here
};

// Settings that reach the server but name no database.
ConnectionSettings serverSettings();

// The tests' two accounts: the one that makes the test databases, and the
// one with the program's rights on them.
enum class TestAccount { Tests, Program };

// The password the test command drew for this run of the tests, from the
// environment it gives them. Run outside that command, where the accounts do
// not exist, the test program stops here, saying how to run it.
QString TestRunPassword(TestAccount account);

// The rows of a query as "a|b|c" texts, in order; a null reads as empty.
QStringList rowTexts(QSqlQuery query);

} // namespace qv::test
