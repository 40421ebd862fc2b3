#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace qv::nfe {

class TDFeSSLHttpClass;

// One send of the security façade on a worker thread, so that the caller
// can give up at a deadline. The worker owns its own transport and shares
// the façade's send lock: both live as long as the worker needs them, so an
// abandoned worker may outlive the façade that started it.
class TDFeSendThread {
public:
    // Starts the worker. Raises when a lock, transport, body or URL is
    // missing.
    TDFeSendThread(std::shared_ptr<std::mutex> sendLock,
                   std::unique_ptr<TDFeSSLHttpClass> transport, const QByteArray& body,
                   const QString& url, const QString& soapAction, const QString& mimeType);
    // Waits for a worker that was not abandoned.
    ~TDFeSendThread();
    TDFeSendThread(const TDFeSendThread&) = delete;
    TDFeSendThread& operator=(const TDFeSendThread&) = delete;

    // True when the worker finished by the deadline.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    bool Finished() const;

    // What the worker left, read under its lock.
    struct Outcome {
        QString Response;
        QString Error;
        int HttpResultCode = 0;
        int InternalErrorCode = 0;
        bool RequestNeverLeft = false;
    };
    Outcome Result() const;

    // Lets the worker go: it ends its exchange (the transport's Abort) and
    // frees itself when its transport returns.
    void Abandon();

    // Waits until every worker of the process has ended, abandoned ones
    // too (before the program ends, say); false when the time ran out.
    static bool WaitForAllWorkers(std::chrono::milliseconds timeout);

private:
    struct Shared;
    static void Execute(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

} // namespace qv::nfe
