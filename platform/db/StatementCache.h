#pragma once
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <list>
#include <memory>
#include <utility>

struct st_mysql;
class QSqlDriver;

namespace qv {

// Why a statement failed: the number and text of the client library or the
// server, and whether the statement may have been carried out.
struct StatementFailure {
    QString code;
    QString text;
    bool reachedExecution = true;
};

class PreparedStatement;

// The bound statements prepared on one session of a connection. Every run
// costs one round trip to the server: a statement the session has not seen
// is prepared and executed in one exchange, one run again with new values
// is only executed (the SQL driver takes three: prepare, reset, execute).
// The statement used least recently is closed when the cache is full.
//
// Statements live on the session they were prepared on: clear() must run
// before that session closes, and a new session starts with an empty cache.
class StatementCache {
public:
    explicit StatementCache(int capacity = 256);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Runs `sql` with `values` bound to its '?' marks on `session`, preparing
    // it on the way when the session has not seen it. The rows are read whole into
    // the returned query, so the statement may run again while the caller
    // still reads them. Throws StatementFailure.
    QSqlQuery execute(st_mysql* session, const QSqlDriver* driver, const QString& sql,
                      const QVariantList& values, bool forwardOnly);

    void clear();
    int size() const { return static_cast<int>(lru_.size()); }
    int capacity() const { return capacity_; }

private:
    using Entry = std::pair<QString, std::unique_ptr<PreparedStatement>>;
    using List = std::list<Entry>;
    // The statement prepared for `sql` on `session`, now the most recent;
    // null when there is none.
    PreparedStatement* find(st_mysql* session, const QString& sql);
    void keep(const QString& sql, std::unique_ptr<PreparedStatement> statement);
    QSqlQuery runOnce(st_mysql* session, const QSqlDriver* driver, const QString& sql,
                      const QVariantList& values, bool forwardOnly);
    void forget(const QString& sql);

    List lru_; // most recently used first
    QHash<QString, List::iterator> index_;
    st_mysql* session_ = nullptr;
    int capacity_;
};

} // namespace qv
