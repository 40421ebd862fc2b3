#pragma once
// A listening socket on a loopback address and a port the kernel chooses,
// for the tests' stand-ins of other machines: the tests reach no address
// outside 127.0.0.0/8, so any other is refused here.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

// The listening socket; `port` receives its port.
inline int ListenOnLoopback(const char* address, int backlog, int& port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = ::inet_addr(address);
    if (ntohl(addr.sin_addr.s_addr) >> 24 != 127)
        throw std::runtime_error(std::string("the tests listen on loopback addresses only, not ") +
                                 address);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    socklen_t len = sizeof addr;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error(std::string("could not listen on ") + address);
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// A loopback port that refuses every connection for as long as this
// lives: bound and never listening, so the kernel gives it to no other
// server meanwhile, as it would a port just closed.
class RefusingPort {
public:
    RefusingPort() {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        socklen_t len = sizeof addr;
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            if (fd_ >= 0)
                ::close(fd_);
            throw std::runtime_error("could not bind a port on 127.0.0.1");
        }
        port_ = ntohs(addr.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    unsigned short Port() const { return port_; }

private:
    int fd_ = -1;
    unsigned short port_ = 0;
};

} // namespace qv::test
