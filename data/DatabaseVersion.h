#pragma once
#include <QString>

namespace qv {

class Connection;

// Which version of the shop's database a program works on: the highest step
// of the set-up's list (data/sql/schema.sql) that the database has recorded
// as done, against the highest the program was built with. A program older
// than the database would write rows the database's rules no longer take;
// one newer than it (a terminal updated before the server, or a server's
// set-up stopped half-way) would read rows not yet tied by the steps still
// to run, and a note deleted then would leave them behind. Neither works
// on it.
class DatabaseVersion {
public:
    struct Refusal {
        QString text;
        QString caption;
        bool refused() const { return !text.isEmpty(); }
    };
    // The program's own: the highest step of the list it was built with.
    static int program();
    // The database's: its highest step done; 0 for a database set up
    // before the steps were recorded.
    static int of(Connection& connection);
    // Nothing refused when the program may work on the database; otherwise
    // the refusal the clerk reads, which names the one step that brings the
    // program, or the server's database, to the other's version.
    static Refusal refusal(Connection& connection);
};

} // namespace qv
