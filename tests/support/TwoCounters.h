#pragma once
#include <QString>

#include <functional>

namespace qv {
class Tdm;
}

namespace qv::test {

// Two counters drawing a document number at once while another session
// holds `held` drawn and not yet committed: runs `step(0, counter)` and
// `step(1, counter)`, each on a session of its own, lets `held` go once
// both wait for it, and tells whether both did. A step that throws leaves
// its result as it was, for the caller's checks to name.
bool twoCountersWhileANumberIsHeld(Tdm& holder, const QString& held,
                                   const std::function<void(int, Tdm& counter)>& step);

} // namespace qv::test
