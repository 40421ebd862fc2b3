#pragma once
#include <QString>

namespace qv {

class Connection;

// Which version of the shop's database a program works on: the highest step
// N of the set-up's list (data/sql/schema.sql) such that every step up to N
// is recorded as done, and the routines and first data the set-up loads
// after the steps (procedures.sql, seed.sql) are recorded as loaded with
// step N done, against the highest the program was built with. The
// list's first run over an older shop records at once the steps that shop
// does not need, a late one among them, so the highest step recorded says
// nothing of the steps still to run: a database is of a version only once
// every step up to it has run. A program older than the database would
// write rows the database's rules no longer take; one newer than it (a
// terminal updated before the server, or a server's set-up stopped
// half-way) would read rows not yet tied by the steps still to run, and a
// note deleted then would leave them behind. Neither works on it.
class DatabaseVersion {
public:
    struct Refusal {
        QString text;
        QString caption;
        bool refused() const { return !text.isEmpty(); }
    };
    // The program's own: the highest step of the list it was built with.
    static int program();
    // The database's: the highest step with every step up to it done and
    // the routines and first data loaded after it; 0 for a database set up
    // before the steps were recorded, or by no set-up.
    static int of(Connection& connection);
    // Nothing refused when the program may work on the database; otherwise
    // the refusal the clerk reads, which names the one step that brings the
    // program, or the server's database, to the other's version. One
    // statement.
    static Refusal refusal(Connection& connection);
    // From here on every session the connection opens is checked, and a
    // database of another version refuses the connection for good
    // (Connection::refuse): the program does no more work on it. A session
    // of the database's version says so to the server, which then leaves
    // the rows it writes to the ties this program gives them.
    static void checkEveryOpening(Connection& connection);
};

} // namespace qv
