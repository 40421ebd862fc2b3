#pragma once
#include <QString>
#include <exception>
#include <functional>

namespace qv {

// Makes sure the data module's connection answers: a session that still
// answers is kept, a closed or lost one is opened again with the build's
// settings. Then runs the steps that open windows added (a window that
// shows data read at connection time reads it again). A failure of any of
// this is shown (ConnectionFailureText) and leaves the connection closed.
// Returns whether it all worked.
bool ReconnectDatabase();

// The box's text for a connection that failed, at the start and at every
// reconnection: the database layer's reason (which server, why, what to
// check) and "Tente Novamente", or the reason alone where trying again
// would not help (a link refused as unsafe).
QString ConnectionFailureText(const std::exception& e);

// A step run by ReconnectDatabase after the connection is open, for as long
// as this object lives; a window keeps one while it is open. Steps run in
// the order they were added.
class ReconnectStep {
public:
    explicit ReconnectStep(std::function<void()> step);
    ~ReconnectStep();
    ReconnectStep(const ReconnectStep&) = delete;
    ReconnectStep& operator=(const ReconnectStep&) = delete;

private:
    friend bool ReconnectDatabase();
    std::function<void()> step_;
};

} // namespace qv
