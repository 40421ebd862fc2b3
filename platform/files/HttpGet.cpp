/*
 * Turns Qt's asynchronous GET into a blocking call by running a local event loop until the reply
 * finishes. While the loop runs, the header, data and timer signals can each end the request
 * through giveUp, which records the reason in `cut`. Afterwards that reason is put into words
 * first, and the reply's own error only when there was none.
 */
#include "platform/files/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace qv {
namespace {

enum class Cut { None, Time, Size };

QString FailureText(const QNetworkReply& reply) {
    // Without an HTTP response the attribute is invalid and toInt() gives 0, so the choice falls
    // to the network error below.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("o serviço respondeu com o código HTTP %1").arg(status);
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("o servidor recusou a conexão");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("o servidor encerrou a conexão sem responder");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("servidor não encontrado (%1)").arg(reply.url().host());
    case QNetworkReply::TimeoutError:
        return QStringLiteral("o servidor não respondeu");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("a conexão segura (TLS) com o servidor falhou");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("a rede não está disponível");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("a consulta foi cancelada");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("o serviço redirecionou a consulta para um endereço não aceito");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("falha no proxy da rede");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("o endereço do serviço usa um protocolo desconhecido (%1)")
            .arg(reply.url().scheme());
    default:
        // Qt's own texts are in English: the clerk reads what happened in
        // Portuguese, and the error's number tells support which one it was.
        return QStringLiteral("falha de comunicação com o serviço (erro %1)")
            .arg(static_cast<int>(reply.error()));
    }
}

} // namespace

HttpAnswer HttpGet(const QUrl& url, int timeoutMs, qint64 maxBytes) {
    HttpAnswer answer;
    QNetworkAccessManager http;
    QNetworkReply* reply = http.get(QNetworkRequest(url));
    // Qt keeps no more than this unread, so a flood waits in the socket
    // until it is read (and given up) here.
    reply->setReadBufferSize(maxBytes + 1);
    Cut cut = Cut::None;
    const auto giveUp = [&](Cut why) {
        // The first reason stands. It is recorded before abort(), because handlers that run as the
        // reply ends must already see it, and take() then leaves the body alone.
        if (cut == Cut::None) {
            cut = why;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // An announced length ends the request before the body is read; an answer without that
        // header is caught by the count in take().
        if (length.isValid() && length.toLongLong() > maxBytes)
            giveUp(Cut::Size);
    });
    const auto take = [&] {
        if (cut != Cut::None)
            return;
        const QByteArray chunk = reply->readAll();
        // The sum is checked before appending, so the body never passes the bound: with maxBytes
        // 1000 and 900 bytes held, a chunk of 100 is accepted and one of 101 gives up.
        if (answer.body.size() + chunk.size() > maxBytes)
            giveUp(Cut::Size);
        else
            answer.body += chunk;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    // One bound on the whole call: a server that sends a byte now and then
    // would restart a time-out counted between bytes.
    QTimer deadline;
    deadline.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the clerk is promised the bound.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] { giveUp(Cut::Time); });
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // finished() is not emitted a second time, so waiting on a reply that is already done would
    // never end.
    if (!reply->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // Collects what is still buffered. It must come before the switch, since it can itself find
    // the answer too large.
    take();

    switch (cut) {
    case Cut::Time:
        // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and a bound under a
        // second does not read as 0.
        answer.error =
            QStringLiteral("o serviço não respondeu a tempo (%1 s)").arg((timeoutMs + 999) / 1000);
        break;
    case Cut::Size:
        answer.error = QStringLiteral("a resposta do serviço passa do tamanho máximo (%1 KB)")
                           .arg((maxBytes + 1023) / 1024);
        break;
    case Cut::None:
        // Looked at only without a cut: after abort() the reply reports a cancelled operation,
        // which would hide the real reason.
        if (reply->error() != QNetworkReply::NoError)
            answer.error = FailureText(*reply);
        break;
    }
    answer.ok = answer.error.isEmpty();
    if (!answer.ok)
        answer.body.clear();
    // The handlers capture locals by reference and have the reply as their context, so deleting it
    // drops them while those locals still exist.
    delete reply;
    return answer;
}

} // namespace qv
