#pragma once

// Helpers for the code-table tests: list a table's codes in ordinal order
// and check that every value reads back from the code it is written with.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace qv::nfe {}
using namespace qv::nfe;

template <typename E> QString CodesInOrder(QString (*toText)(E), E last) {
    QStringList codes;
    for (int i = 0; i <= static_cast<int>(last); ++i)
        codes << toText(static_cast<E>(i));
    return codes.join(QLatin1Char(','));
}

template <typename E>
void ExpectRoundTrip(QString (*toText)(E), E (*fromText)(bool&, const QString&), E last,
                     std::initializer_list<E> notReachable = {}) {
    for (int i = 0; i <= static_cast<int>(last); ++i) {
        const E value = static_cast<E>(i);
        if (std::find(notReachable.begin(), notReachable.end(), value) != notReachable.end())
            continue;
        bool ok = false;
        EXPECT_EQ(fromText(ok, toText(value)), value) << "ordinal " << i;
        EXPECT_TRUE(ok) << "ordinal " << i;
    }
}

struct ReadCase {
    const char* text;
    int ordinal;
    bool ok;
};

// Reads each text and compares the ordinal and the ok flag.
template <typename E>
void ExpectReads(E (*fromText)(bool&, const QString&), std::initializer_list<ReadCase> cases) {
    for (const ReadCase& c : cases) {
        bool ok = !c.ok; // make sure the flag is really set
        const E value = fromText(ok, QString::fromUtf8(c.text));
        EXPECT_EQ(static_cast<int>(value), c.ordinal) << "text \"" << c.text << "\"";
        EXPECT_EQ(ok, c.ok) << "text \"" << c.text << "\"";
    }
}
