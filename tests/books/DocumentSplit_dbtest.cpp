// Numbers of the titles split off by a partial payment.
#include "books/DocumentSplit.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

TEST(DocumentSplit, NextNumber) {
    // Only digits after the last slash count as a running number. They go up by one and are padded
    // to at least two places: /1 gives /02 and /99 grows to /100. Otherwise /01 is appended, as
    // for AB, +5, an empty suffix or a number without a slash.
    const struct {
        const char* doc;
        const char* next;
    } cases[] = {
        {"4521", "4521/01"},          {"4521/09", "4521/10"},    {"4521/99", "4521/100"},
        {"4521/100", "4521/101"},     {"4521/1", "4521/02"},     {"4521/AB", "4521/AB/01"},
        {"10/2024/03", "10/2024/04"}, {"4521/", "4521//01"},     {"", "/01"},
        {"4521-2", "4521-2/01"},      {"4521/+5", "4521/+5/01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentSplit::nextNumber(QString::fromUtf8(c.doc)), QString::fromUtf8(c.next))
            << c.doc;
}

// Fixture for the numbers that depend on what a client already holds; each test starts with
// docreceber empty.
class DocumentSplitDb : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        db->ZConnection1.run(QStringLiteral("DELETE FROM docreceber"));
    }
    void title(int client, const QString& doc) {
        db->ZConnection1.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, "
                                            "vencto, valor, liquido) VALUES (?, 'DP', ?, "
                                            "'2024-01-01', '2024-02-01', 1, 1)"),
                             {client, doc});
    }
    // The table and its client column are passed by name, so freeNumber itself is not tied to
    // docreceber.
    QString free(int client, const QString& doc) {
        return DocumentSplit::freeNumber(db->ZConnection1, QStringLiteral("docreceber"),
                                         QStringLiteral("cliente"), client, doc);
    }
    std::unique_ptr<Tdm> db;
};

TEST_F(DocumentSplitDb, TakesTheNextNumberTheClientDoesNotHold) {
    title(10, QStringLiteral("4521"));
    title(10, QStringLiteral("4521/01"));
    title(10, QStringLiteral("4521/02"));
    title(11, QStringLiteral("4521/03"));
    EXPECT_EQ(free(10, QStringLiteral("4521")), QStringLiteral("4521/03"))
        << "another client's number does not count";
    // Client 11 holds only /03, yet gets /01: the search takes the first number not held and does
    // not continue from the highest.
    EXPECT_EQ(free(11, QStringLiteral("4521")), QStringLiteral("4521/01"));
    // LIKE wildcards in the number are taken as they stand.
    title(10, QStringLiteral("45%1/01"));
    EXPECT_EQ(free(10, QStringLiteral("45%1")), QStringLiteral("45%1/02"));
    // As a LIKE pattern, 45_1/01 would match the stored 45%1/01 and push the result to /02.
    EXPECT_EQ(free(10, QStringLiteral("45_1")), QStringLiteral("45_1/01"));
}

TEST_F(DocumentSplitDb, ANumberThatWouldBeCutIsRefused) {
    // The number itself has 15 characters, but its successor ends in /100 and needs 16, so the
    // result is empty.
    EXPECT_EQ(free(10, QStringLiteral("123456789012/99")), QString()) << "16 characters";
    EXPECT_EQ(free(10, QStringLiteral("1234567890123")), QString());
    // Twelve characters plus /01 make exactly 15, the longest result accepted here; the 13
    // characters above would make 16.
    EXPECT_EQ(free(10, QStringLiteral("123456789012")), QStringLiteral("123456789012/01"));
}

} // namespace
