/*
 * Runs one HTTP send on a worker thread that shares a heap block with its owner, so that either
 * may go first. The constructor fills the block and starts Execute, which takes the façade's send
 * lock, calls the transport and then publishes the outcome under the block's mutex. The owner
 * polls or waits on that mutex and reads Result, or calls Abandon to detach. A process-wide count
 * of workers lets WaitForAllWorkers see the detached ones too.
 */
#include "nfe/services/security/TDFeSendThread.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeSSLHttpClass.h"

#include <condition_variable>

namespace qv::nfe {

namespace {

// Workers of the process that have not ended yet.
struct WorkerCount {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

// Allocated once and left undestroyed, so a detached worker that ends during program exit still
// finds its mutex and condition variable.
WorkerCount& Workers() {
    static WorkerCount* count = new WorkerCount;
    return *count;
}

} // namespace

struct TDFeSendThread::Shared {
    std::shared_ptr<std::mutex> sendLock;
    std::unique_ptr<TDFeSSLHttpClass> transport;
    QByteArray body;
    QString url;
    QString soapAction;
    QString mimeType;

    mutable std::mutex mutex; // guards what follows
    std::condition_variable changed;
    bool finished = false;
    Outcome outcome;
};

TDFeSendThread::TDFeSendThread(std::shared_ptr<std::mutex> sendLock,
                               std::unique_ptr<TDFeSSLHttpClass> transport, const QByteArray& body,
                               const QString& url, const QString& soapAction,
                               const QString& mimeType) {
    if (!sendLock || !transport || body.isEmpty() || url.isEmpty())
        throw EQvDFeException(QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    shared_ = std::make_shared<Shared>();
    shared_->sendLock = std::move(sendLock);
    shared_->transport = std::move(transport);
    shared_->body = body;
    shared_->url = url;
    shared_->soapAction = soapAction;
    shared_->mimeType = mimeType;
    {
        // Counted before the thread starts, so WaitForAllWorkers cannot see zero while a worker is
        // about to run.
        std::lock_guard<std::mutex> guard(Workers().mutex);
        ++Workers().running;
    }
    // std::thread copies shared_, and that copy keeps the lock, transport and texts alive after
    // Abandon.
    thread_ = std::thread(&TDFeSendThread::Execute, shared_);
}

TDFeSendThread::~TDFeSendThread() {
    if (thread_.joinable())
        thread_.join();
}

void TDFeSendThread::Execute(const std::shared_ptr<Shared>& shared) {
    Outcome outcome;
    {
        // Sends that share this lock run one at a time; the wait for it counts against the
        // caller's deadline.
        std::lock_guard<std::mutex> sending(*shared->sendLock);
        try {
            outcome.Response = shared->transport->SendRequest(shared->body, shared->url, QString(),
                                                              shared->mimeType, shared->soapAction);
        } catch (const std::exception& e) {
            outcome.Error = QString::fromUtf8(e.what());
            // An empty Error means success, so a failure without text gets one.
            if (outcome.Error.isEmpty())
                outcome.Error = QStringLiteral("falha sem mensagem");
        }
        outcome.HttpResultCode = shared->transport->HTTPResultCode;
        outcome.InternalErrorCode = shared->transport->InternalErrorCode;
        outcome.RequestNeverLeft = !outcome.Error.isEmpty() && shared->transport->RequestNeverLeft;
    }
    {
        std::lock_guard<std::mutex> guard(shared->mutex);
        shared->outcome = outcome;
        shared->finished = true;
        // Nobody calls the transport's Abort once the send has finished.
        shared->transport.reset();
        shared->changed.notify_all();
    }
    std::lock_guard<std::mutex> guard(Workers().mutex);
    --Workers().running;
    Workers().ended.notify_all();
}

bool TDFeSendThread::WaitForAllWorkers(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(Workers().mutex);
    return Workers().ended.wait_for(guard, timeout, [] { return Workers().running == 0; });
}

bool TDFeSendThread::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(shared_->mutex);
    return shared_->changed.wait_until(guard, deadline, [this] { return shared_->finished; });
}

bool TDFeSendThread::Finished() const {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    return shared_->finished;
}

TDFeSendThread::Outcome TDFeSendThread::Result() const {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    // Before the worker finishes this is a default Outcome with an empty Error, so check Finished
    // or WaitUntil first.
    return shared_->outcome;
}

void TDFeSendThread::Abandon() {
    {
        // The mutex keeps Execute from destroying the transport between the test and Abort.
        std::lock_guard<std::mutex> guard(shared_->mutex);
        if (!shared_->finished)
            shared_->transport->Abort();
    }
    if (thread_.joinable())
        thread_.detach();
}

} // namespace qv::nfe
