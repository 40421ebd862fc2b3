#pragma once
// A one-answer HTTP server on 127.0.0.1 for the postal-code lookup: it
// records the request line of each GET and answers with a fixed JSON body;
// anything else it hangs up on.
#include <QByteArray>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace qv::test {

class HttpStub {
public:
    explicit HttpStub(const QByteArray& body) : body_(body) {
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
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                             "Connection: close\r\nContent-Length: " +
                             QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                    s->disconnectFromHost();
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
    QTcpServer server_;
    QByteArray body_;
    QByteArray buffer_;
    QStringList requests_;
    mutable quint16 port_ = 0;
};

} // namespace qv::test
