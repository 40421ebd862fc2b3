#pragma once
#include "platform/db/Connection.h"

#include <QString>

namespace qv::test {

// A scratch database on the private server, made from the project's SQL
// files and dropped again when the object goes away.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    ConnectionSettings settings() const;

    // One database for the whole test program, dropped when it ends.
    static TestDatabase& shared();

    // Runs a SQL file (statements and DELIMITER blocks) into the database.
    void load(const QString& path) const;

private:
    QString name_;
};

// Settings that reach the server but name no database.
ConnectionSettings serverSettings();

} // namespace qv::test
