/*
 * Holds the login state in one object for the whole process and announces changes through a single
 * signal that doesn't say which value changed, so a listener has to read again what it shows.
 */
#include "data/Session.h"

namespace qv {

Session& Session::instance() {
    static Session s;
    return s;
}

// The new value is stored before the signal, so listeners already read it; setting an equal value
// emits nothing.
#define QV_SESSION_SETTER(setter, member)                                                          \
    void Session::setter(const QString& v) {                                                       \
        if (member == v)                                                                           \
            return;                                                                                \
        member = v;                                                                                \
        emit changed();                                                                            \
    }
QV_SESSION_SETTER(setUserName, userName_)
QV_SESSION_SETTER(setSalesperson, salesperson_)
QV_SESSION_SETTER(setStockLocation, stockLocation_)
QV_SESSION_SETTER(setVersionText, versionText_)
QV_SESSION_SETTER(setTradeName, tradeName_)
#undef QV_SESSION_SETTER

void Session::logIn(const QString& v) {
    // Set first, so that listeners to the signal from setUserName find both names in place.
    accessUser_ = v;
    setUserName(v);
}

// Clears the members directly instead of through the setters, so listeners get one signal, after
// the whole state is back.
void Session::reset() {
    userName_.clear();
    accessUser_.clear();
    salesperson_.clear();
    stockLocation_ = QStringLiteral("1");
    versionText_.clear();
    tradeName_.clear();
    emit changed();
}

} // namespace qv
