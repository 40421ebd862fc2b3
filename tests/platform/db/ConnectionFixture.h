#pragma once
// A connection to the test program's scratch database, with the client and
// audit tables emptied before each test.
#include "platform/db/Connection.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace qv::test {

class ConnectionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        conn.setSettings(TestDatabase::shared().settings());
        conn.open();
        conn.run(QStringLiteral("DELETE FROM clientes"));
        conn.run(QStringLiteral("DELETE FROM rastro"));
    }
    int count(const QString& table) {
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    Connection conn;
};

} // namespace qv::test
