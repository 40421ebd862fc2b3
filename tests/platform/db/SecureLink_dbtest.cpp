// A server on another machine (stood for by another loopback address) is
// reached only over TLS, its certificate verified against the authority file
// and the host's name; one that cannot be verified is left before the
// account and its password are sent.
#include "BuildSettings.h"
#include "platform/db/Connection.h"
#include "tests/support/DelayRelay.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/nfe/TestPki.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qv;
using qv::test::DelayRelay;
using qv::test::TestDatabase;
using qv::test::TestPki;

namespace {

// A stand-in that greets like a MariaDB server, with or without TLS on
// offer, and tells what the client sent back: the TLS request, the TLS
// handshake, and any authentication packet (the account and its password).
class StandInServer {
public:
    struct Tls {
        QString certFile;
        QString keyFile;
    };
    StandInServer(const char* address, std::optional<Tls> tls) : tls_(std::move(tls)) {
        listener_ = qv::test::ListenOnLoopback(address, 4, port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~StandInServer() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

    struct Seen {
        bool connected = false;
        bool tlsRequest = false;
        bool handshakeDone = false;
        bool authentication = false;
    };
    // What the one client sent, once it has gone.
    Seen seen() {
        std::unique_lock lock(mutex_);
        gone_.wait(lock, [this] { return clientGone_ || stopping_; });
        return seen_;
    }
    bool anyConnection() {
        std::lock_guard lock(mutex_);
        return seen_.connected;
    }

private:
    void serve() {
        int client = -1;
        while (!stopping_ && client < 0) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                client = ::accept(listener_, nullptr, nullptr);
        }
        if (client < 0)
            return;
        Seen seen;
        seen.connected = true;
        talk(client, seen);
        ::close(client);
        std::lock_guard lock(mutex_);
        seen_ = seen;
        clientGone_ = true;
        gone_.notify_all();
    }

    void talk(int client, Seen& seen) {
        const std::string hello = greeting(tls_.has_value());
        ::send(client, hello.data(), hello.size(), MSG_NOSIGNAL);
        std::string packet;
        if (!readPacket(client, packet))
            return;
        // The TLS request: 32 bytes of capabilities, no account.
        constexpr uint32_t kClientSsl = 0x800;
        const uint32_t caps = uint8_t(packet[0]) | uint8_t(packet[1]) << 8;
        if (!tls_ || packet.size() != 32 || !(caps & kClientSsl)) {
            seen.authentication = true;
            return;
        }
        seen.tlsRequest = true;
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(ctx, tls_->certFile.toLocal8Bit().constData());
        SSL_CTX_use_PrivateKey_file(ctx, tls_->keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, client);
        if (SSL_accept(ssl) == 1) {
            seen.handshakeDone = true;
            char byte;
            seen.authentication = SSL_read(ssl, &byte, 1) > 0;
        }
        SSL_free(ssl);
        SSL_CTX_free(ctx);
    }

    static bool readPacket(int fd, std::string& payload) {
        unsigned char header[4];
        if (::recv(fd, header, 4, MSG_WAITALL) != 4)
            return false;
        payload.resize(header[0] | header[1] << 8 | header[2] << 16);
        return payload.empty() ||
               ::recv(fd, payload.data(), payload.size(), MSG_WAITALL) == ssize_t(payload.size());
    }

    // A protocol-10 greeting as a MariaDB server sends it.
    static std::string greeting(bool offersTls) {
        // Long flag, with database, 4.1 protocol, transactions, secure
        // connection, multi-statements and -results, plugin authentication.
        uint32_t caps = 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x80000;
        if (offersTls)
            caps |= 0x800;
        std::string p;
        p += char(10);
        p += std::string("5.5.5-10.11.0-MariaDB", 22); // with its terminating zero
        p += std::string("\x07\x00\x00\x00", 4);       // thread id
        p += std::string("abcdefgh\0", 9);             // first part of the challenge
        p += char(caps & 0xff);
        p += char(caps >> 8 & 0xff);
        p += char(45);                   // utf8mb4_general_ci
        p += std::string("\x02\x00", 2); // autocommit
        p += char(caps >> 16 & 0xff);
        p += char(caps >> 24 & 0xff);
        p += char(21);              // challenge length
        p += std::string(10, '\0'); // reserved, MariaDB's capabilities
        p += std::string("ijklmnopqrst\0", 13);
        p += std::string("mysql_native_password", 22);
        const size_t n = p.size();
        return std::string{char(n & 0xff), char(n >> 8 & 0xff), char(n >> 16 & 0xff), '\0'} + p;
    }

    std::optional<Tls> tls_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable gone_;
    bool clientGone_ = false;
    Seen seen_;
};

QString serverAuthority() {
    return QString::fromUtf8(build::kSourceDir) + QStringLiteral("/var/tls/ca.pem");
}

// The build's server has terminals (QV_DB_TERMINALS in data/database.env).
bool TheRunHasTerminals() {
    return !QStringLiteral(QV_TEST_TERMINALS).isEmpty();
}

std::string refusal(const std::function<void()>& step) {
    try {
        step();
    } catch (const InsecureServerError& e) {
        return e.message().toStdString();
    } catch (const DatabaseError& e) {
        return "not refused as insecure: " + e.message().toStdString();
    }
    return "no error";
}

QString cipherOf(Connection& c) {
    QSqlQuery q = c.run(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
    return q.next() ? q.value(1).toString() : QString();
}

std::string unverified(const ConnectionSettings& s) {
    return QStringLiteral("O servidor de banco de dados %1:%2 não ofereceu uma conexão segura que "
                          "se possa verificar: sem TLS, ou com um certificado de outra "
                          "autoridade ou feito para outro nome. A conexão foi recusada antes de "
                          "enviar a senha. Confira o arquivo da autoridade certificadora copiado "
                          "do servidor (%3) e o nome do servidor.")
        .arg(s.host)
        .arg(s.port)
        .arg(s.caFile)
        .toStdString();
}

} // namespace

TEST(SecureLink, ThePrivateServerIsReachedOverVerifiedTlsFromAnotherMachine) {
    const ConnectionSettings direct = TestDatabase::shared().settings();
    DelayRelay relay(direct.host, direct.port, std::chrono::microseconds(0),
                     QStringLiteral("127.0.0.2"));
    ConnectionSettings remote = relay.through(direct);
    remote.caFile = serverAuthority();
    Connection c;
    c.setSettings(remote);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT 6 * 7")).toInt(), 42);
    EXPECT_FALSE(cipherOf(c).isEmpty()) << "the session is not encrypted";

    // On this machine a session goes in clear as ever (where the tests'
    // accounts are this machine's), and over TLS when an authority file is
    // given.
    ConnectionSettings here = direct;
    here.host = QStringLiteral("127.0.0.1");
    here.caFile.clear();
    Connection local;
    if (!TheRunHasTerminals()) {
        local.setSettings(here);
        EXPECT_TRUE(cipherOf(local).isEmpty());
    }
    ConnectionSettings localVerified = here;
    localVerified.caFile = serverAuthority();
    local.setSettings(localVerified);
    local.close();
    EXPECT_FALSE(cipherOf(local).isEmpty());

    // The server's certificate does not name 127.0.0.3.
    DelayRelay elsewhere(direct.host, direct.port, std::chrono::microseconds(0),
                         QStringLiteral("127.0.0.3"));
    ConnectionSettings unnamed = elsewhere.through(direct);
    unnamed.caFile = serverAuthority();
    Connection refused;
    refused.setSettings(unnamed);
    EXPECT_EQ(refusal([&] { refused.open(); }), unverified(unnamed));
}

// The tests reach the server as the shop's machines do: where the server
// has terminals, through the terminals' host pattern, whose accounts
// require TLS, with the server verified by its name (the tests then go
// through what a terminal goes through), and in clear they are refused;
// otherwise as this machine's program, in clear. So both accounts of the
// tests.
TEST(SecureLink, TheTestsReachTheServerAsTheShopsMachinesDo) {
    const QString terminals = QStringLiteral(QV_TEST_TERMINALS);
    for (const ConnectionSettings& s :
         {TestDatabase::shared().settings(), TestDatabase::shared().programSettings()}) {
        SCOPED_TRACE(s.user.toStdString());
        Connection c;
        c.setSettings(s);
        const QString account = c.scalar(QStringLiteral("SELECT CURRENT_USER()")).toString();
        if (!TheRunHasTerminals()) {
            EXPECT_TRUE(cipherOf(c).isEmpty());
            EXPECT_TRUE(account == s.user + QStringLiteral("@127.0.0.1") ||
                        account == s.user + QStringLiteral("@localhost"))
                << account.toStdString();
            continue;
        }
        EXPECT_FALSE(cipherOf(c).isEmpty()) << "the session is not encrypted";
        EXPECT_EQ(account, s.user + QLatin1Char('@') + terminals);
        EXPECT_NE(s.host, QStringLiteral("127.0.0.1")) << "reached by the terminals' name";
        ConnectionSettings clear = s;
        clear.host = QStringLiteral("127.0.0.1");
        clear.caFile.clear();
        Connection inClear;
        inClear.setSettings(clear);
        EXPECT_THROW(inClear.open(), DatabaseError);
    }
}

// A server that offers no TLS, or a certificate of another authority or for
// another name, never sees the account: the refusal names the server and
// says what to check.
TEST(SecureLink, AServerThatCannotBeVerifiedIsLeftBeforeThePasswordIsSent) {
    const TestPki& pki = TestPki::Get();
    const StandInServer::Tls testCertificate{pki.ServerCertPem, pki.ServerKeyPem}; // 127.0.0.1
    struct Case {
        const char* what;
        const char* address;
        std::optional<StandInServer::Tls> tls;
        QString authority;
    } cases[] = {
        // Refused by the check of the server's certificate alone: the one
        // case that goes in clear when that check is dropped.
        {"no TLS on offer", "127.0.0.2", std::nullopt, pki.CaPem},
        {"another authority", "127.0.0.1", testCertificate, serverAuthority()},
        {"another name", "127.0.0.2", testCertificate, pki.CaPem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInServer standIn(c.address, c.tls);
        ConnectionSettings s = TestDatabase::shared().settings();
        s.host = QString::fromLatin1(c.address);
        s.port = standIn.port();
        s.caFile = c.authority;
        Connection connection;
        connection.setSettings(s);
        EXPECT_EQ(refusal([&] { connection.open(); }), unverified(s));
        const StandInServer::Seen seen = standIn.seen();
        EXPECT_TRUE(seen.connected);
        EXPECT_EQ(seen.tlsRequest, c.tls.has_value());
        EXPECT_FALSE(seen.authentication);
    }
}

// Without an authority file, a server on another machine is not even
// reached: nothing goes to it in clear.
TEST(SecureLink, AnotherMachineWithoutAnAuthorityFileIsNotReached) {
    StandInServer standIn("127.0.0.2", std::nullopt);
    ConnectionSettings s = TestDatabase::shared().settings();
    s.host = QStringLiteral("127.0.0.2");
    s.port = standIn.port();
    s.caFile.clear();
    Connection connection;
    connection.setSettings(s);
    EXPECT_EQ(refusal([&] { connection.open(); }),
              QStringLiteral("O servidor de banco de dados 127.0.0.2:%1 está em outra máquina e "
                             "só é acessado com TLS, mas falta o arquivo da autoridade "
                             "certificadora copiado dele (QV_DB_CA_FILE em data/database.env). "
                             "A conexão sem criptografia foi recusada.")
                  .arg(s.port)
                  .toStdString());
    s.caFile = QStringLiteral("/no/such/ca.pem");
    connection.setSettings(s);
    EXPECT_EQ(refusal([&] { connection.open(); }),
              QStringLiteral("O arquivo da autoridade certificadora /no/such/ca.pem do servidor "
                             "de banco de dados 127.0.0.2:%1 não existe ou não pode ser lido. A "
                             "conexão foi recusada.")
                  .arg(s.port)
                  .toStdString());
    EXPECT_FALSE(standIn.anyConnection());
}
