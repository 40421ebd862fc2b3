#pragma once
#include <QString>

namespace qv {

class Connection;

// Which version of the shop's database a program works on: the highest step
// of the set-up's list (data/sql/schema.sql) that the database has recorded
// as done, against the highest the program was built with. A program older
// than the database would write rows the database's rules no longer take,
// so it does not work on it.
class DatabaseVersion {
public:
    // The program's own: the highest step of the list it was built with.
    static int program();
    // The database's: its highest step done; 0 for a database set up
    // before the steps were recorded.
    static int of(Connection& connection);
    // Empty when the program may work on the database; otherwise the
    // refusal the clerk reads, which names the one step that updates this
    // machine's program.
    static QString refusal(Connection& connection);
    static inline const QString kRefusalCaption = QStringLiteral("Programa Desatualizado");
};

} // namespace qv
