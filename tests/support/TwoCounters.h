#pragma once
#include <QString>

#include <functional>

namespace qv {
class Connection;
class Tdm;
} // namespace qv

namespace qv::test {

// Two counters drawing a document number at once while another session
// holds `held` drawn and not yet committed: runs `step(0, counter)` and
// `step(1, counter)`, each on a session of its own, lets `held` go once
// both wait for it, and tells whether both did. A step that throws leaves
// its result as it was, for the caller's checks to name.
bool twoCountersWhileANumberIsHeld(Tdm& holder, const QString& held,
                                   const std::function<void(int, Tdm& counter)>& step);

// Another counter holding a note as a note's hold does: on a session of its
// own it takes the counters' row (ShopParameters::lockCounters), while
// `attempt` runs on `mine`, this thread's session. Once `mine` waits on a
// lock (the counters' row, the only one held), or once `attempt` has
// returned without waiting, that counter runs `hold` (the note it writes)
// and commits. Whether `mine` waited; an AppError `attempt` throws is given
// in `refused`.
bool attemptWhileANoteIsHeld(Connection& mine, const std::function<void(Connection&)>& hold,
                             const std::function<void()>& attempt, QString& refused);

} // namespace qv::test
