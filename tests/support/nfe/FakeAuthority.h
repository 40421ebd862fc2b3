#pragma once

#include "tests/support/nfe/AuthorityChecks.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace qv::test {

// An answer the fake authority gives on a path.
struct ScriptedAnswer {
    int Status = 200;
    QByteArray Body;
    std::chrono::milliseconds Delay{0}; // waited before answering
    QByteArray ContentType = "application/soap+xml; charset=utf-8";
    // Above 0: the body goes one byte at a time, this far apart, after the
    // head; the trickle stops when the client hangs up or the server stops.
    std::chrono::milliseconds Trickle{0};
};

// One request as it arrived.
struct RecordedRequest {
    int Connection = 0;        // 1 for the first connection accepted, and so on
    QString ClientCn;          // common name of the client certificate; empty without one
    QByteArray RequestLine;    // "POST /ws/... HTTP/1.1"
    QList<QByteArray> Headers; // the header lines, as sent
    QByteArray Body;           // the body bytes, as sent
    QByteArray Method;
    QByteArray Path;
    CheckResult Check; // filled on a checking route
    // The notes of the request the authority refused for a rule they break.
    QList<NoteRefusal> Refusals;
    // The events of the request the authority refused for their date.
    QList<EventRefusal> EventRefusals;

    // The value of the first header of that name (any letter case); empty
    // when absent.
    QByteArray Header(const QByteArray& name) const;
};

// A tax authority on 127.0.0.1 for the tests: a TLS server thread (each
// connection served on its own thread, kept alive between requests) with
// the test PKI's server certificate. It records every request and answers
// what the test scripted for the path; an unscripted path gets 404.
//
// A checking route validates the message in each request against its
// official schema, verifies its signatures with xmlsec and checks NFC-e QR
// hashes (AuthorityChecks), then gives the scripted answer, or refuses
// with status 500 and a SOAP fault listing the problems.
//
// On every route, as a real authority does, the notes of a batch are
// checked for the rules a note must keep (AuthorityChecks::CheckNotes: the
// recipient's state registration, the arithmetic, the payments' forms)
// before any scripted answer: a batch with a note that breaks one is
// answered by the authority itself with each such note's rejection
// (status and text) in its protocol, at once for a synchronous batch;
// an asynchronous one gets a receipt of the authority's, and the query of
// that receipt, on any route, gets the rejections.
//
// A voiding (inutilização) the authority answers as registered (102),
// scripted or its own, holds its numbers as a real authority does: a note
// of one of them is refused with 206 before any other rule. With nothing
// scripted for its route the authority answers a voiding itself: a second
// voiding of one of the numbers is refused with 256, any other registered.
class FakeAuthority {
public:
    struct Options {
        bool RequireClientCertificate = false; // strict mode: no certificate, no handshake
        QString CertPem;                       // default: the PKI's server certificate
        QString KeyPem;
    };

    FakeAuthority();
    explicit FakeAuthority(const Options& options);
    ~FakeAuthority();
    FakeAuthority(const FakeAuthority&) = delete;
    FakeAuthority& operator=(const FakeAuthority&) = delete;

    quint16 Port() const;
    // "https://127.0.0.1:<port>" followed by the path.
    QString Url(const QString& path = QString()) const;

    // Every request to the path gets this answer (after the one-time ones).
    void Answer(const QString& path, const ScriptedAnswer& answer);
    // The next request to the path gets this answer; queued in order.
    void AnswerOnce(const QString& path, const ScriptedAnswer& answer);
    // Every request to the path (after the one-time ones) gets the answer
    // made from it, as an authority answers about the note that came (run
    // on the connection's thread).
    using Reply = std::function<ScriptedAnswer(const RecordedRequest&)>;
    void AnswerWith(const QString& path, Reply reply);
    // Requests to the path are checked first; `accepted` answers the good ones.
    void CheckRoute(const QString& path, const CheckSettings& settings,
                    const ScriptedAnswer& accepted);

    // Runs on the server's thread for every request once it has arrived
    // whole, before it is answered: what the rest of the world holds while
    // the authority has the request in hand.
    void OnRequest(std::function<void(const RecordedRequest&)> hook);

    // The authority learns each note's emission from the batches it
    // receives; a note it never saw can be made known here. An event dated
    // before its note's emission, or ahead of the authority's clock (the
    // program's clock, as the tests pin it), is refused by the authority
    // itself on every route (AuthorityChecks::CheckEventDates).
    void KnowNote(const QString& key, const QDateTime& emitted);

    std::vector<RecordedRequest> Requests() const;
    int Connections() const; // TCP connections accepted
    int Handshakes() const;  // TLS handshakes completed
    // Waits until at least `count` requests were recorded.
    bool WaitForRequests(int count, std::chrono::milliseconds timeout) const;

    // Closes every connection and ends the threads; also done on destruction.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qv::test
