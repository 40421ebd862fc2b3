#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QAtomicInt>
#include <QSqlError>
#include <algorithm>

namespace qv {
namespace {
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("qv-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool isConnectionLost(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("2006") || code == QLatin1String("2013");
}

bool isReadOnly(const QString& sql) {
    const QString s = sql.trimmed();
    return s.startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String("show"), Qt::CaseInsensitive);
}

// "Gone away" (2006) means the statement never reached the server, so it can
// be sent again on a new session. A session lost while the server worked on
// the statement (2013) may have carried it out: only a read is sent again,
// never a write that could then happen twice.
bool safeToRetry(const QSqlError& e, const QString& sql) {
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("2006") || (code == QLatin1String("2013") && isReadOnly(sql));
}

DatabaseError toError(const QSqlError& e) {
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return DatabaseError(text, e.nativeErrorCode());
}
} // namespace

const ColumnInfo* TableInfo::column(const QString& colName) const {
    for (const auto& c : columns)
        if (c.name.compare(colName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool TableInfo::hasPrimaryKey() const {
    return std::any_of(columns.begin(), columns.end(),
                       [](const ColumnInfo& c) { return c.primaryKey; });
}

Connection::Connection(const QString& connectionName)
    : name_(connectionName.isEmpty() ? nextConnectionName() : connectionName) {
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
}

Connection::~Connection() {
    for (Query* q : queries_)
        q->connectionGone();
    queries_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

void Connection::setSettings(const ConnectionSettings& settings) {
    settings_ = settings;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(name_, false);
}

bool Connection::isOpen() const {
    return database().isOpen();
}

void Connection::open() {
    close();
    QSqlDatabase db = database();
    db.setHostName(settings_.host);
    db.setPort(settings_.port);
    db.setDatabaseName(settings_.database);
    db.setUserName(settings_.user);
    db.setPassword(settings_.password);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    if (!db.open())
        throw toError(db.lastError());
    applySessionSettings();
}

void Connection::applySessionSettings() {
    QSqlQuery q(database());
    // Over-long text is cut to the column width instead of refused, the
    // behaviour the program's writers have always relied on.
    if (!q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'")) ||
        !q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_general_ci")))
        throw toError(q.lastError());
}

void Connection::close() {
    for (Query* q : queries_)
        q->releaseCursor();
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    inTransaction_ = false;
}

void Connection::ensureOpen() {
    if (!isOpen())
        open();
}

QSqlQuery Connection::run(const QString& sql, const QVariantList& values, bool forwardOnly) {
    for (int attempt = 0;; ++attempt) {
        ensureOpen();
        QSqlQuery q(database());
        q.setForwardOnly(forwardOnly);
        bool ok;
        bool reachedExecution = true;
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            reachedExecution = ok;
            if (ok) {
                for (const QVariant& v : values)
                    q.addBindValue(v);
                ok = q.exec();
            }
        }
        if (ok)
            return q;
        const QSqlError err = q.lastError();
        // A session dropped by the server is opened again once, unless a
        // transaction was under way: its earlier statements are lost then.
        const bool retry = reachedExecution ? safeToRetry(err, sql) : isConnectionLost(err);
        if (attempt == 0 && retry && !inTransaction_) {
            close();
            continue;
        }
        if (isConnectionLost(err))
            close();
        throw toError(err);
    }
}

QVariant Connection::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q = run(sql, values);
    if (q.next())
        return q.value(0);
    return QVariant();
}

void Connection::beginTransaction() {
    ensureOpen();
    if (!database().transaction())
        throw toError(database().lastError());
    inTransaction_ = true;
}

void Connection::commit() {
    inTransaction_ = false;
    if (!database().commit()) {
        // A commit the server refused must not leave the transaction open:
        // every later statement would join it and be lost with it.
        const QSqlError err = database().lastError();
        if (isOpen())
            database().rollback();
        throw toError(err);
    }
}

void Connection::rollback() {
    inTransaction_ = false;
    if (isOpen())
        database().rollback();
}

const TableInfo& Connection::tableInfo(const QString& table) {
    const QString key = table.toLower();
    auto it = tables_.find(key);
    if (it != tables_.end())
        return *it;
    QSqlQuery q = run(
        QStringLiteral(
            "SELECT COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH, COLUMN_COMMENT, EXTRA, COLUMN_KEY, "
            "DATA_TYPE "
            "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
            "ORDER BY ORDINAL_POSITION"),
        {key});
    TableInfo info;
    info.name = key;
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        const QString type = q.value(5).toString().toLower();
        const bool isText =
            type.contains(QLatin1String("char")) || type.contains(QLatin1String("binary"));
        c.maxChars = isText ? q.value(1).toInt() : 0;
        c.required = q.value(2).toString().compare(QLatin1String("req"), Qt::CaseInsensitive) == 0;
        c.autoIncrement =
            q.value(3).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
        c.primaryKey = q.value(4).toString() == QLatin1String("PRI");
        c.binary = type.contains(QLatin1String("binary")) || type.contains(QLatin1String("blob"));
        info.columns.append(c);
    }
    if (info.columns.isEmpty())
        throw DatabaseError(
            QStringLiteral("Tabela '%1' não encontrada no banco de dados.").arg(table));
    return *tables_.insert(key, info);
}

void Connection::attach(Query* q) {
    if (std::find(queries_.begin(), queries_.end(), q) == queries_.end())
        queries_.push_back(q);
}

void Connection::detach(Query* q) {
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

} // namespace qv
