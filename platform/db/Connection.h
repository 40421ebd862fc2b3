#pragma once
#include "platform/db/DatabaseError.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct st_mysql;

namespace qv {

class Query;
class StatementCache;

struct ConnectionSettings {
    QString host;
    int port = 3306;
    QString database;
    QString user;
    QString password;
    // The most a session waits on the server for one read or write: a
    // stopped server or a dropped link ends the statement there instead of
    // holding the program for ever. A statement longer than this fails.
    int timeoutSeconds = 60;
    // The certificate authority of the server (a PEM file copied from it).
    // A server on another machine is reached only over TLS, its certificate
    // verified against this file and the host's name; with a file set, a
    // server on this machine is too. Empty: this machine's server in clear.
    QString caFile;
};

// The host is this machine's own loopback: 127.0.0.1, localhost or ::1.
// Any other, another loopback address included, counts as another machine.
bool IsThisMachine(const QString& host);

struct ColumnInfo {
    QString name;
    int maxChars = 0; // 0: no width to respect
    bool required = false;
    bool autoIncrement = false;
    bool primaryKey = false;
    bool binary = false; // bytes, not characters (VARBINARY, BLOB)

    // The text as the column keeps it: cut to its width. The width counts
    // characters as the server does, so a character written as two UTF-16
    // units is kept or dropped whole, never split.
    QString fitted(const QString& text) const;
};

struct TableInfo {
    QString name;
    QVector<ColumnInfo> columns;
    const ColumnInfo* column(const QString& name) const;
    bool hasPrimaryKey() const;
};

// The server ended the transaction: a deadlock or a lock wait timed out.
bool EndsTransaction(const QString& nativeCode);

// A connection to the MySQL server: the program's own, or the one a thread
// reading ahead opens for itself (see ReadAhead). It opens itself with
// the stored settings whenever a statement needs it, so windows may close it
// freely; every session runs with the server's permissive text handling,
// and in the zone of the program's clock (its offset from UTC, followed
// when it changes), so that the server's CURDATE() and NOW() are the shop's
// day and time whatever the server machine's zone.
// Bound statements stay prepared on the session, so running one again costs
// a single round trip.
class Connection {
public:
    explicit Connection(const QString& connectionName = QString());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setSettings(const ConnectionSettings& settings);
    const ConnectionSettings& settings() const { return settings_; }

    // Opens with the stored settings; throws DatabaseError on failure.
    void open();
    // Closes the session; open datasets keep the rows they hold.
    void close();
    bool isOpen() const;
    void ensureOpen();

    // A check run on every session as it opens, before the statement that
    // opened it: it throws RefusedDatabaseError when the program may not
    // work on the database (the program's check of the database's version).
    void setOpenCheck(std::function<void(Connection&)> check);
    // Once refused, at an opening or by refuse(), the connection stays
    // refused: it closes, opens no session again, and every statement and
    // transaction throws the refusal. A program that met a database of
    // another version does no more work on it.
    void refuse(const RefusedDatabaseError& refusal);
    bool refused() const { return refusal_.has_value(); }

    // Runs one statement with its values bound by position ('?' marks),
    // reopening a closed connection first. The rows of a bound statement are
    // read whole, so the query returned stays readable whatever runs next; it
    // serves for reading, not for running another statement. Throws
    // DatabaseError.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}, bool forwardOnly = true);

    // Shortcut: the first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // A session lost under a transaction (the server stopped answering, the
    // link dropped) takes the transaction with it: the server keeps none of
    // it. The transaction still counts as under way until rollback(), and
    // every statement and commit() of it is refused, so nothing after the
    // loss is written on its own.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // Column widths, required marks and keys of a table, read once.
    const TableInfo& tableInfo(const QString& table);

    QSqlDatabase database() const;
    QString name() const { return name_; }
    // Bound statements kept prepared on the current session.
    int preparedStatements() const;

    void attach(Query* q);
    void detach(Query* q);

private:
    void refuseWithoutAuthority() const;
    void applySessionSettings();
    void followClock();
    st_mysql* session() const;
    void dropSessionClosedByServer();
    void loseSession();
    QString name_;
    ConnectionSettings settings_;
    bool inTransaction_ = false;
    bool transactionLost_ = false;
    int sessionZoneMinutes_ = 0; // the session's offset from UTC
    QHash<QString, TableInfo> tables_;
    std::vector<Query*> queries_;
    std::unique_ptr<StatementCache> statements_;
    std::function<void(Connection&)> openCheck_;
    std::optional<RefusedDatabaseError> refusal_;
};

} // namespace qv
