#pragma once
// A one-answer HTTP server on 127.0.0.1 for the postal-code lookup: it
// records the request line of each GET and answers with a fixed body;
// anything else it hangs up on. It can also behave as a hostile server:
// one byte at a time, or a flood without a length.
#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace qv::test {

class HttpStub {
public:
    struct Reply {
        QByteArray body;
        QByteArray contentType = "application/json; charset=utf-8";
        bool sayLength = true; // Content-Length, else the body ends with the connection
        int dripMs = 0;        // above 0: the body goes one byte at a time, this far apart
    };

    explicit HttpStub(const QByteArray& body) : HttpStub(Reply{body}) {}
    explicit HttpStub(Reply reply) : reply_(std::move(reply)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffer_ += s->readAll();
                    // Not a plain GET (a TLS handshake): hang up at once.
                    if (!QByteArray("GET ").startsWith(buffer_.left(4))) {
                        buffer_.clear();
                        s->disconnectFromHost();
                        return;
                    }
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    requests_ << QString::fromLatin1(buffer_.left(buffer_.indexOf("\r\n")));
                    buffer_.clear();
                    answer(s);
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // The stub's address with its scheme, plain HTTP.
    QString host() const { return QStringLiteral("http://") + address(); }
    // "127.0.0.1:port", as a service host is set.
    QString address() const {
        return QStringLiteral("127.0.0.1:%1").arg(port_ = server_.serverPort());
    }
    // Stops listening; the port then refuses connections.
    void stop() {
        port_ = server_.serverPort();
        server_.close();
    }
    const QStringList& requests() const { return requests_; }

private:
    void answer(QTcpSocket* s) {
        QByteArray head =
            "HTTP/1.1 200 OK\r\nContent-Type: " + reply_.contentType + "\r\nConnection: close\r\n";
        if (reply_.sayLength)
            head += "Content-Length: " + QByteArray::number(reply_.body.size()) + "\r\n";
        s->write(head + "\r\n");
        if (reply_.dripMs <= 0) {
            s->write(reply_.body);
            s->disconnectFromHost();
            return;
        }
        auto* drip = new QTimer(s);
        QObject::connect(drip, &QTimer::timeout, s, [this, s, drip, sent = qsizetype(0)]() mutable {
            if (sent == reply_.body.size()) {
                drip->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(reply_.body.mid(sent++, 1));
        });
        drip->start(reply_.dripMs);
    }

    QTcpServer server_;
    Reply reply_;
    QByteArray buffer_;
    QStringList requests_;
    mutable quint16 port_ = 0;
};

} // namespace qv::test
