#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qv {

// What a GET brought back.
struct HttpAnswer {
    bool ok = false;
    QByteArray body;
    QString error; // why not, in Portuguese, when !ok
};

// Asks `url` with a GET and waits for the answer (a window waits with it;
// the user's input waits too). The whole call, from the request to the last
// byte, takes at most `timeoutMs`, however the bytes trickle in; an answer
// announced or grown past `maxBytes` is given up as it comes, never held
// whole. Network failures, HTTP errors (status 400 and up) and both bounds
// come back as a Portuguese text in `error`.
HttpAnswer HttpGet(const QUrl& url, int timeoutMs, qint64 maxBytes);

} // namespace qv
