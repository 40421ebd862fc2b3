/*
 * Runs a list of statements on a background thread with its own session and hands over their rows
 * by index. The constructor starts the thread, which fills read_ in order and raises done_; take()
 * waits on changed_ until its statement is counted or the thread has finished.
 */
#include "platform/db/ReadAhead.h"

namespace qv {

ReadAhead::ReadAhead(const ConnectionSettings& settings, std::vector<Statement> statements)
    : statements_(std::move(statements)), read_(statements_.size()) {
    thread_ = std::thread([this, settings] { run(settings); });
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    thread_.join();
}

void ReadAhead::run(ConnectionSettings settings) {
    // The session belongs to this thread: it is opened, used and closed here.
    try {
        Connection session;
        session.setSettings(settings);
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_)
                    break;
            }
            // The lock is not held while the server works, so take() can collect earlier rows in
            // the meantime.
            QSqlQuery q = session.run(statements_[i].sql, statements_[i].values);
            ReadRows rows = ReadRows::of(q);
            std::lock_guard<std::mutex> lock(mutex_);
            read_[i] = std::move(rows);
            done_ = i + 1;
            changed_.notify_all();
        }
    } catch (const std::exception&) {
        // Left to the caller: see the class.
    }
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

std::optional<ReadRows> ReadAhead::take(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_ > i || finished_; });
    if (i >= read_.size())
        return std::nullopt;
    // A moved-from optional still counts as filled, so the reset makes a second take of the same
    // statement give nothing.
    std::optional<ReadRows> rows = std::move(read_[i]);
    read_[i].reset();
    return rows;
}

} // namespace qv
