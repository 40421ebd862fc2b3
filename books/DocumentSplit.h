#pragma once
#include <QString>
#include <QVariant>

namespace qv {

class Connection;

// The number of the title that a partial payment splits off for the rest
// of the amount: the numeric suffix after the last "/" raised by one, with at
// least two digits ("4521/09" -> "4521/10", "4521/99" -> "4521/100"); a
// number without "/" or whose suffix is not a number gets "/01" appended.
// Receivables and payables number their splits the same way.
class DocumentSplit {
public:
    static constexpr int MaxLength = 15; // width of the `doc` columns

    static QString nextNumber(const QString& doc);

    // The first number after `doc` that the party's titles in `table` do not
    // hold yet (`table` and `partyColumn` are the caller's fixed names, such
    // as "docreceber" and "cliente"). Empty when that number would not fit
    // the column: cutting it would give a number already in use.
    // Two settlements of one party could read the same free number at
    // once: each holds the lock of this name (a NamedLock), taken first in
    // its transaction, until the transaction has ended.
    static QString lockName(const QString& table, const QVariant& party);

    static QString freeNumber(Connection& connection, const QString& table,
                              const QString& partyColumn, const QVariant& party,
                              const QString& doc);
};

} // namespace qv
