#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariantList>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qv {

// Statements whose rows are read before they are needed: one thread with a
// session of its own runs them in turn and keeps their rows, while the
// caller works on the rows it already has. The server answers the next
// statement while the caller prints the last one.
//
// Reading ahead only saves time: a statement the thread could not read
// (no session, an error of the server) is left for the caller to run on its
// own connection, where it fails or succeeds as it would have anyway.
class ReadAhead {
public:
    struct Statement {
        QString sql; // '?' marks
        QVariantList values;
    };

    ReadAhead(const ConnectionSettings& settings, std::vector<Statement> statements);
    // Stops after the statement being read and waits for the thread.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The rows of statement `i`, waiting for them when the thread is still
    // on it or before it; nothing when the thread could not read them.
    std::optional<ReadRows> take(std::size_t i);

private:
    void run(ConnectionSettings settings);

    std::vector<Statement> statements_;
    std::vector<std::optional<ReadRows>> read_;
    std::size_t done_ = 0;  // statements the thread has finished with
    bool finished_ = false; // nothing more will come
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

} // namespace qv
