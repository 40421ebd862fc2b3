#pragma once
#include "platform/db/Connection.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::test {

// A TCP relay on a loopback address in front of a server, standing in for a slow
// link: every chunk of bytes is held a fixed time in each direction before
// it is passed on, in order, so a request and its answer cost two delays.
// It counts round trips: a burst of bytes from a client after the server
// last spoke to it (or the first one) is one. A connection reaches the
// server through it by taking its port; nothing else changes.
//
// Everything stops when the relay goes away: its threads end and its
// sockets close.
class DelayRelay {
public:
    // listenAddress: a loopback address; another than 127.0.0.1 stands for
    // the server on another machine.
    DelayRelay(const QString& host, int targetPort,
               std::chrono::microseconds oneWay = std::chrono::milliseconds(10),
               const QString& listenAddress = QStringLiteral("127.0.0.1"));
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    int port() const { return port_; }
    // The same settings, reaching the server through the relay.
    ConnectionSettings through(ConnectionSettings settings) const;

    // Round trips of every connection so far.
    long long roundTrips() const { return roundTrips_.load(); }
    // The hold in each direction, for the chunks that arrive from now on.
    void setDelay(std::chrono::microseconds oneWay) { delay_.store(oneWay.count()); }

    // From now on the relay passes nothing on in the directions given, on
    // every connection, as a server that stopped or a link that froze: the
    // bytes wait until resume(). Answers only: a statement reaches the
    // server and runs, its answer never comes back.
    enum class Stop { Everything, Answers };
    void stop(Stop what = Stop::Everything) {
        stopAnswers_ = true;
        stopRequests_ = what == Stop::Everything;
    }
    void resume() {
        stopAnswers_ = false;
        stopRequests_ = false;
    }

private:
    struct Link;
    void acceptLoop();
    void pump(Link& link, bool fromClient);

    std::string host_;
    int targetPort_;
    QString listenAddress_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<long long> delay_;
    std::atomic<long long> roundTrips_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> stopRequests_{false};
    std::atomic<bool> stopAnswers_{false};
    std::thread acceptor_;
    std::mutex linksMutex_;
    std::vector<std::unique_ptr<Link>> links_;
};

} // namespace qv::test
