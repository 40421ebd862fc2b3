/*
 * Relays TCP connections to a target server while holding each chunk of bytes for a set delay. One
 * acceptor thread polls the listening socket, opens a matching server connection for each client
 * and starts two pump threads, one per direction. Each pump queues what it reads with a due time
 * and sends it on when that time has come. The delay, the stop flags and the round trip count are
 * atomics, so a test can change or read them while the pumps run. Teardown ends the acceptor first
 * and the links afterwards.
 */
#include "tests/support/DelayRelay.h"
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <deque>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

using Clock = std::chrono::steady_clock;

// One relayed connection with its two sockets and two pump threads. The destructor joins both
// threads before closing the sockets, because a pump still running could otherwise use a
// descriptor number the kernel has already given to something else.
struct DelayRelay::Link {
    int client = -1;
    int server = -1;
    // Who spoke last: a client burst after the server spoke is a new round trip.
    std::atomic<bool> serverSpokeLast{true};
    std::thread toServer;
    std::thread toClient;
    ~Link() {
        if (toServer.joinable())
            toServer.join();
        if (toClient.joinable())
            toClient.join();
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }
};

namespace {

// Without Nagle's algorithm small writes leave at once, so the socket adds no wait of its own to
// the configured delay.
void noDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// send() may take only part of the data, so the loop advances until all of it is gone.
// MSG_NOSIGNAL turns a closed peer into a false result instead of a SIGPIPE that would end the
// process.
bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Tries only the first IPv4 address found and returns -1 on failure; otherwise the caller owns the
// descriptor.
int connectTo(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd >= 0)
        noDelay(fd);
    return fd;
}

} // namespace

DelayRelay::DelayRelay(const QString& host, int targetPort, std::chrono::microseconds oneWay,
                       const QString& listenAddress)
    : host_(host.toStdString()), targetPort_(targetPort), listenAddress_(listenAddress),
      delay_(oneWay.count()) {
    // The listener must exist before the acceptor thread starts, since that thread polls it. If
    // listening throws, there is no thread yet to join.
    listener_ = ListenOnLoopback(listenAddress.toLatin1().constData(), 64, port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

DelayRelay::~DelayRelay() {
    // The acceptor notices the flag after at most one poll timeout. Once it is joined, no link can
    // be added and nobody polls the listener, so both can be torn down.
    stopping_ = true;
    acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(linksMutex_);
    for (auto& link : links_) {
        // Wake the pumps: each sees the end of its stream and finishes.
        ::shutdown(link->client, SHUT_RDWR);
        ::shutdown(link->server, SHUT_RDWR);
    }
    // Destroying the links joins their pumps. This is done under the lock without deadlock because
    // a pump does not take linksMutex_.
    links_.clear();
}

ConnectionSettings DelayRelay::through(ConnectionSettings settings) const {
    settings.host = listenAddress_;
    settings.port = port_;
    return settings;
}

void DelayRelay::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms timeout bounds how long the destructor waits for this thread.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        noDelay(client);
        const int server = connectTo(host_, targetPort_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        auto link = std::make_unique<Link>();
        link->client = client;
        link->server = server;
        // The reference outlives the move below: growing the vector moves the pointers, not the
        // Link they own.
        Link& l = *link;
        std::lock_guard lock(linksMutex_);
        links_.push_back(std::move(link));
        l.toServer = std::thread([this, &l] { pump(l, true); });
        l.toClient = std::thread([this, &l] { pump(l, false); });
    }
}

// Reads one direction and writes each chunk on once its hold is over. The
// chunks wait in arrival order, so a stream of them is delayed, not slowed.
void DelayRelay::pump(Link& link, bool fromClient) {
    const int from = fromClient ? link.client : link.server;
    const int to = fromClient ? link.server : link.client;
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    std::deque<Chunk> held;
    bool open = true;
    char buffer[65536];
    // Held by reference so that stop() and resume() reach a pump already running. A stopped pump
    // goes on reading, so the bytes pile up in the queue.
    const std::atomic<bool>& stopped = fromClient ? stopRequests_ : stopAnswers_;
    // After the source ends, the chunks still held are delivered before the loop finishes and the
    // end of stream is passed on.
    while (open || !held.empty()) {
        if (stopping_)
            break;
        int wait = 50;
        if (!held.empty() && !stopped) {
            // Rounded down to whole milliseconds and capped at 50: with 9.6 ms left the poll waits
            // 9, with 120 ms left it waits 50 and looks at the flags again.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                held.front().due - Clock::now());
            wait = static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 50)));
        }
        pollfd p{from, POLLIN, 0};
        // A stream at its end polls as readable every time, which would spin, so a closed source
        // is replaced by a plain sleep that counts as nothing ready.
        const int ready = open ? ::poll(&p, 1, wait) : (::poll(nullptr, 0, wait), 0);
        if (ready > 0) {
            const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
            if (n > 0) {
                // The exchange lets only the first chunk of a client burst count: two requests
                // chunks with no answer between them make one round trip.
                if (fromClient && link.serverSpokeLast.exchange(false))
                    ++roundTrips_;
                if (!fromClient)
                    link.serverSpokeLast = true;
                // The due time is fixed on arrival, so a later setDelay() does not move chunks
                // already held.
                held.push_back({Clock::now() + std::chrono::microseconds(delay_.load()),
                                std::string(buffer, static_cast<size_t>(n))});
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                open = false;
            }
        }
        // Sub-millisecond remainders are waited out here, so a chunk never
        // leaves early.
        while (!held.empty() && !stopped &&
               held.front().due <= Clock::now() + std::chrono::milliseconds(1)) {
            std::this_thread::sleep_until(held.front().due);
            if (!sendAll(to, held.front().bytes.data(), held.front().bytes.size())) {
                // The receiver is gone, so the rest is dropped to let the loop end.
                held.clear();
                open = false;
                break;
            }
            held.pop_front();
        }
    }
    ::shutdown(to, SHUT_WR);
}

} // namespace qv::test
