#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/StatementCache.h"
#include "platform/locale/Clock.h"
#include "platform/locale/ShopClock.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <mysql.h>
#include <sys/socket.h>

namespace qv {
namespace {
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("qv-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The SQL module's MySQL driver counts its instances in a plain integer,
// starting the client library with the first and ending it with the last:
// connections made and dropped in two threads at once could end it under
// a session still open. Drivers come and go one at a time.
std::mutex& driverCount() {
    static std::mutex m;
    return m;
}

// Qt's MySQL driver passes the authority file on (SSL_CA) but has no
// option to require TLS nor to check the server's name: with the file alone
// the client library verifies the chain, yet goes on in clear with a server
// that offers no TLS, and takes a certificate made for any host. The
// library's connection handlers see the session after Qt set its options
// and before the server is reached: a host written "qv-verified://host"
// goes through this one, which requires TLS and the server's name on the
// certificate, so a server that fails either is left before the account
// and its password are sent.
constexpr const char* kVerifiedScheme = "qv-verified";

MYSQL* connectVerified(MYSQL* m, const char* host, const char* user, const char* password,
                       const char* database, unsigned int port, const char* socket,
                       unsigned long flags) {
    // Verifying the server's certificate is what refuses a server that
    // offers no TLS: asked to verify, this client library never goes on in
    // clear. MYSQL_OPT_SSL_ENFORCE changes nothing on it (a server without
    // TLS is refused the same without it); it stays as the library's own
    // word for "TLS required". The test of a server without TLS fails when
    // the verification is dropped.
    my_bool on = 1;
    if (!m->options.ssl_ca || mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &on) != 0 ||
        mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) != 0)
        return nullptr;
    // The host carries no scheme now: the library's own connect.
    return mysql_real_connect(m, host, user, password, database, port, socket, flags);
}

// The library asks the handler before every command of the session: the
// session is the one connected, nothing to choose.
int sameSession(MYSQL*, enum enum_server_command, const char*, size_t, my_bool, void*) {
    return 0;
}

// No reconnecting on its own: the program opens a session again itself,
// through the same checks.
my_bool noReconnect(MYSQL*) {
    return 1;
}

// The library's connection handler, as its client_plugin.h lays it out
// (that header cannot be included: it needs one the package does not ship).
struct ConnectionHandler {
    MYSQL_CLIENT_PLUGIN_HEADER
    MYSQL* (*connect)(MYSQL*, const char*, const char*, const char*, const char*, unsigned int,
                      const char*, unsigned long);
    void (*close)(MYSQL*);
    int (*set_optionsv)(MYSQL*, unsigned int, ...);
    int (*set_connection)(MYSQL*, enum enum_server_command, const char*, size_t, my_bool, void*);
    my_bool (*reconnect)(MYSQL*);
    int (*reset)(MYSQL*);
};
constexpr int kConnectionHandlerType = 103;            // MARIADB_CLIENT_CONNECTION_PLUGIN
constexpr unsigned kConnectionHandlerVersion = 0x0100; // its interface version

ConnectionHandler verifiedConnections = {
    kConnectionHandlerType,
    kConnectionHandlerVersion,
    kVerifiedScheme,
    "Quorvin",
    "TLS required, server certificate and name verified",
    {1, 0, 0},
    "internal",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    connectVerified,
    nullptr,
    nullptr,
    sameSession,
    noReconnect,
    nullptr,
};

// Made known to the client library before each connect: the library drops
// its handlers when Qt ends it with its last driver. Already known is fine.
void registerVerifiedConnections() {
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        return;
    mysql_client_register_plugin(m,
                                 reinterpret_cast<st_mysql_client_plugin*>(&verifiedConnections));
    mysql_close(m);
}

// Over TLS (every terminal's session) a session lost while the server
// worked on a statement, or left unanswered past the bound, is reported as
// a TLS error (2026) rather than as a lost connection (2013): it is the
// same loss, and is handled as one.
bool isLostUnderTls(const QString& code) {
    return code == QLatin1String("2026");
}

bool isConnectionLost(const QString& code) {
    return code == QLatin1String("2006") || code == QLatin1String("2013") || isLostUnderTls(code);
}

// No session could be had: no server listening, no route, an unknown host,
// or a server that did not greet within the connect time-out. (A TLS error
// at the connect is the certificate's, told as the server's refusal.)
bool isServerUnreachable(const QString& code) {
    return code == QLatin1String("2006") || code == QLatin1String("2013") ||
           code == QLatin1String("2002") || code == QLatin1String("2003") ||
           code == QLatin1String("2005");
}

// The server's number for a refused connection: its own, or the one a
// failed connect (2002) quotes. A server that refuses this machine (its
// address not allowed, 1130; blocked after too many failed connections,
// 1129) says so before any TLS, and the client library then reports a
// failed connect that quotes the server's error: its authenticity is not
// proven, but it names what the clerk is to check; nothing was sent.
QString refusalCode(const QSqlError& e) {
    static const QRegularExpression quoted(QStringLiteral("\\b(\\d{4}) - "));
    const QString code = e.nativeErrorCode();
    if (code == QLatin1String("2002")) {
        const QRegularExpressionMatch m = quoted.match(e.databaseText());
        if (m.hasMatch())
            return m.captured(1);
    }
    return code;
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
bool safeToRetry(const QString& code, const QString& sql) {
    return code == QLatin1String("2006") ||
           ((code == QLatin1String("2013") || isLostUnderTls(code)) && isReadOnly(sql));
}

StatementFailure failureOf(const QSqlError& e) {
    return {e.nativeErrorCode(), e.databaseText().isEmpty() ? e.text() : e.databaseText(), true};
}

DatabaseError errorOf(const StatementFailure& f) {
    if (EndsTransaction(f.code))
        return DatabaseError(QStringLiteral("Operação não concluída, tente novamente"), f.code);
    return DatabaseError(f.text, f.code);
}

DatabaseError toError(const QSqlError& e) {
    return errorOf(failureOf(e));
}

// The one reading of a failed connection, at the program's start and at
// every reconnection: which server, why in the clerk's words, and what to
// check or do.
[[noreturn]] void throwConnectFailure(const ConnectionSettings& settings, const QSqlError& err,
                                      bool verified) {
    const QString server = QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
    if (verified && err.nativeErrorCode() == QLatin1String("2026"))
        throw InsecureServerError(
            QStringLiteral("O servidor de banco de dados %1 não ofereceu uma conexão segura que "
                           "se possa verificar: sem TLS, ou com um certificado de outra "
                           "autoridade ou feito para outro nome. A conexão foi recusada antes de "
                           "enviar a senha. Confira o arquivo da autoridade certificadora copiado "
                           "do servidor (%2) e o nome do servidor.")
                .arg(server, settings.caFile),
            err.nativeErrorCode());
    const QString code = refusalCode(err);
    QString why;
    if (code == QLatin1String("1130"))
        why = QStringLiteral("O servidor de banco de dados %1 não aceita conexões do endereço "
                             "deste computador. No servidor, confira se o endereço deste "
                             "computador está em QV_DB_TERMINALS (data/database.env) e rode a "
                             "instalação de novo.")
                  .arg(server);
    else if (code == QLatin1String("1129"))
        // The server counts connections that failed before logging in and,
        // past its limit, blocks the address until told otherwise.
        why = QStringLiteral("O servidor de banco de dados %1 bloqueou o endereço deste "
                             "computador depois de muitas conexões com erro. No servidor, na "
                             "pasta do programa, desbloqueie-o com o comando mariadb-admin "
                             "--no-defaults --socket=var/run/mysqld.sock -u\"$(id -un)\" "
                             "flush-hosts e tente de novo.")
                  .arg(server);
    else if (code == QLatin1String("1045"))
        why = QStringLiteral("O servidor de banco de dados %1 recusou o usuário %2 ou a sua "
                             "senha. Confira se a senha de data/database.env deste computador é "
                             "a mesma do servidor e rode a instalação de novo nos dois.")
                  .arg(server, settings.user);
    else if (code == QLatin1String("1044") || code == QLatin1String("1049"))
        // Without rights on a database the server does not say whether it
        // exists: one case, one check.
        why = QStringLiteral("O servidor de banco de dados %1 não tem o banco de dados %2 ou não "
                             "dá ao usuário %3 acesso a ele. Confira se QV_DB_NAME e QV_DB_USER "
                             "em data/database.env deste computador são os mesmos do servidor e "
                             "rode a instalação de novo no servidor.")
                  .arg(server, settings.database, settings.user);
    else if (isServerUnreachable(code))
        why = QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1. "
                             "Verifique se o servidor está ligado, se a rede funciona e se o "
                             "firewall do servidor deixa este computador usar a porta %2, e "
                             "tente de novo.")
                  .arg(server)
                  .arg(settings.port);
    else
        why = QStringLiteral("O servidor de banco de dados %1 recusou a conexão: %2")
                  .arg(server, failureOf(err).text);
    throw DatabaseError(why, code);
}

// What was under way when the session went without an answer.
enum class Lost { Read, Write, Transaction, Commit };

// The session ended without the server's answer: the server did not answer
// within the session's bound (stopped, overloaded) or the link to it
// dropped. The operator is told which server, what became of the work, and
// what to do.
DatabaseError lostServer(const ConnectionSettings& s, const QString& code, Lost what) {
    QString text = QStringLiteral("O servidor de banco de dados %1:%2 não respondeu em %3 "
                                  "segundos ou a conexão com ele caiu.")
                       .arg(s.host)
                       .arg(s.port)
                       .arg(s.timeoutSeconds);
    switch (what) {
    case Lost::Read:
        break;
    case Lost::Write:
        text += QStringLiteral(" A última gravação pode ter sido feita ou não: confira antes de "
                               "repeti-la.");
        break;
    case Lost::Transaction:
        text += QStringLiteral(" Nada da operação em andamento foi gravado.");
        break;
    case Lost::Commit:
        text += QStringLiteral(" Não se sabe se a operação foi gravada: confira antes de "
                               "repeti-la.");
        break;
    }
    text += QStringLiteral(" Verifique se o servidor está ligado e se a rede funciona, e tente "
                           "de novo.");
    return DatabaseError(text, isLostUnderTls(code) ? QStringLiteral("2013") : code);
}

// A statement of the session's own (its settings, the start of a
// transaction) failed; nothing of the program's was under way.
[[noreturn]] void throwSessionFailure(Connection& connection, const QSqlError& e) {
    if (isConnectionLost(e.nativeErrorCode())) {
        connection.close();
        throw lostServer(connection.settings(), e.nativeErrorCode(), Lost::Read);
    }
    throw toError(e);
}
} // namespace

bool IsThisMachine(const QString& host) {
    return host.isEmpty() || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

// A deadlock (1213) or a lock wait that timed out (1205) ends the command:
// the operator is told to try again, whatever the server's words.
bool EndsTransaction(const QString& nativeCode) {
    return nativeCode == QLatin1String("1213") || nativeCode == QLatin1String("1205");
}

QString ColumnInfo::fitted(const QString& text) const {
    if (maxChars <= 0)
        return text;
    qsizetype units = 0;
    for (int chars = 0; units < text.size() && chars < maxChars; ++chars)
        units += (text[units].isHighSurrogate() && units + 1 < text.size() &&
                  text[units + 1].isLowSurrogate())
                     ? 2
                     : 1;
    return units < text.size() ? text.left(units) : text;
}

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
    : name_(connectionName.isEmpty() ? nextConnectionName() : connectionName),
      statements_(std::make_unique<StatementCache>()) {
    const std::lock_guard<std::mutex> lock(driverCount());
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
}

Connection::~Connection() {
    for (Query* q : queries_)
        q->connectionGone();
    queries_.clear();
    statements_->clear();
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen())
            db.close();
    }
    const std::lock_guard<std::mutex> lock(driverCount());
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
    if (refusal_)
        throw *refusal_;
    QSqlDatabase db = database();
    // A server that does not greet within 5 s (or the session's bound, when
    // shorter) is taken as out of reach.
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                     "MYSQL_OPT_WRITE_TIMEOUT=%2")
                          .arg(std::min(5, settings_.timeoutSeconds))
                          .arg(settings_.timeoutSeconds);
    QString host = settings_.host;
    const bool verified = !settings_.caFile.isEmpty() || !IsThisMachine(settings_.host);
    if (verified) {
        refuseWithoutAuthority();
        options += QStringLiteral(";SSL_CA=") + QFileInfo(settings_.caFile).absoluteFilePath();
        host = QLatin1String(kVerifiedScheme) + QStringLiteral("://") + host;
        const std::lock_guard<std::mutex> lock(driverCount());
        registerVerifiedConnections();
    }
    db.setHostName(host);
    db.setPort(settings_.port);
    db.setDatabaseName(settings_.database);
    db.setUserName(settings_.user);
    db.setPassword(settings_.password);
    db.setConnectOptions(options);
    if (!db.open())
        throwConnectFailure(settings_, db.lastError(), verified);
    applySessionSettings();
    if (openCheck_) {
        try {
            openCheck_(*this);
        } catch (const RefusedDatabaseError& e) {
            refuse(e);
            throw;
        } catch (...) {
            close();
            throw;
        }
    }
}

void Connection::setOpenCheck(std::function<void(Connection&)> check) {
    openCheck_ = std::move(check);
}

void Connection::refuse(const RefusedDatabaseError& refusal) {
    close();
    refusal_ = refusal;
}

// A server on another machine is never reached in clear, and no
// connection is tried without a readable authority file to verify it.
void Connection::refuseWithoutAuthority() const {
    const QString server = QStringLiteral("%1:%2").arg(settings_.host).arg(settings_.port);
    if (settings_.caFile.isEmpty())
        throw InsecureServerError(
            QStringLiteral("O servidor de banco de dados %1 está em outra máquina e só é "
                           "acessado com TLS, mas falta o arquivo da autoridade certificadora "
                           "copiado dele (QV_DB_CA_FILE em data/database.env). A conexão sem "
                           "criptografia foi recusada.")
                .arg(server));
    const QFileInfo file(settings_.caFile);
    if (!file.isFile() || !file.isReadable() || file.absoluteFilePath().contains(QLatin1Char(';')))
        throw InsecureServerError(
            QStringLiteral("O arquivo da autoridade certificadora %1 do servidor de banco de "
                           "dados %2 não existe ou não pode ser lido. A conexão foi recusada.")
                .arg(settings_.caFile, server));
}

namespace {
// The program's clock's offset from UTC in whole minutes, as a session's
// time zone takes it: within what the server accepts (-12:59 to +13:00),
// which every Brazilian zone is.
int clockZoneMinutes() {
    return std::clamp(Clock::now().offsetFromUtc() / 60, -(12 * 60 + 59), 13 * 60);
}
QString zoneText(int minutes) {
    return QStringLiteral("'%1'").arg(OffsetText(minutes * 60));
}
} // namespace

void Connection::applySessionSettings() {
    QSqlQuery q(database());
    // Over-long text is cut to the column width instead of refused, the
    // behaviour the program's writers have always relied on. The session's
    // day and time are those of the program's clock (the shop's once the
    // program has set it): the server machine may be kept on another zone.
    // One statement: one round trip.
    const int minutes = clockZoneMinutes();
    if (!q.exec(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION', NAMES utf8mb4 "
                               "COLLATE utf8mb4_general_ci, time_zone = %1")
                    .arg(zoneText(minutes))))
        throwSessionFailure(*this, q.lastError());
    sessionZoneMinutes_ = minutes;
}

// The program's clock changed its offset since the session took it (the
// shop's clock set once the shop's state was read, the invoice settings'
// fixed offset applied): the session follows before the next statement.
// Costs a round trip only then.
void Connection::followClock() {
    const int minutes = clockZoneMinutes();
    if (minutes == sessionZoneMinutes_)
        return;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SET SESSION time_zone = %1").arg(zoneText(minutes)))) {
        const QSqlError e = q.lastError();
        if (!isConnectionLost(e.nativeErrorCode()))
            throw toError(e);
        // A transaction under way went with the session.
        const bool wasInTransaction = inTransaction_;
        loseSession();
        throw lostServer(settings_, e.nativeErrorCode(),
                         wasInTransaction ? Lost::Transaction : Lost::Read);
    }
    sessionZoneMinutes_ = minutes;
}

void Connection::close() {
    for (Query* q : queries_)
        q->releaseCursor();
    // Prepared statements belong to the session: they go with it and are
    // prepared again on the next one.
    statements_->clear();
    QSqlDatabase db = database();
    if (db.isOpen())
        db.close();
    inTransaction_ = false;
    transactionLost_ = false;
}

void Connection::ensureOpen() {
    if (!isOpen())
        open();
}

st_mysql* Connection::session() const {
    const QVariant handle = database().driver()->handle();
    const char* type = handle.typeName();
    if (qstrcmp(type, "MYSQL*") != 0 && qstrcmp(type, "st_mysql*") != 0)
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

int Connection::preparedStatements() const {
    return statements_->size();
}

// A session the server closed while it was idle (a restart, an idle timeout,
// a KILL) shows as end of stream on its socket before anything is sent. It
// is closed here, so the statement about to run goes to a new session and is
// certain to run once. Looking costs no round trip.
void Connection::dropSessionClosedByServer() {
    if (!isOpen())
        return;
    MYSQL* m = session();
    if (!m)
        return;
    char byte;
    const ssize_t n = ::recv(mysql_get_socket(m), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
        return;
    const bool wasInTransaction = inTransaction_;
    loseSession();
    if (wasInTransaction)
        throw lostServer(settings_, QStringLiteral("2006"), Lost::Transaction);
}

// Closes a session that ended without the program's say. A transaction
// under way on it is gone with it: it stays marked until its owner rolls
// back, and nothing runs meanwhile.
void Connection::loseSession() {
    const bool wasInTransaction = inTransaction_;
    close();
    inTransaction_ = wasInTransaction;
    transactionLost_ = wasInTransaction;
}

QSqlQuery Connection::run(const QString& sql, const QVariantList& values, bool forwardOnly) {
    if (transactionLost_)
        throw lostServer(settings_, QStringLiteral("2013"), Lost::Transaction);
    for (int attempt = 0;; ++attempt) {
        dropSessionClosedByServer();
        ensureOpen();
        followClock();
        QElapsedTimer took;
        took.start();
        StatementFailure failure;
        if (values.isEmpty()) {
            QSqlQuery q(database());
            q.setForwardOnly(forwardOnly);
            if (q.exec(sql))
                return q;
            failure = failureOf(q.lastError());
        } else {
            MYSQL* m = session();
            if (!m)
                throw DatabaseError(QStringLiteral("Conexão sem sessão com o servidor MySQL"));
            try {
                return statements_->execute(m, database().driver(), sql, values, forwardOnly);
            } catch (const StatementFailure& f) {
                failure = f;
            }
        }
        // A read whose result changed shape since it was prepared is
        // prepared again and repeated on the same session.
        if (attempt == 0 && failure.code == QLatin1String("2057") && isReadOnly(sql))
            continue;
        // A session dropped by the server is opened again once, unless a
        // transaction was under way: its earlier statements are lost then.
        // One that waited out the whole bound was not dropped but left
        // unanswered: the server is not asked again.
        const bool timedOut = settings_.timeoutSeconds > 0 &&
                              took.elapsed() >= qint64(settings_.timeoutSeconds) * 1000;
        const bool retry = !timedOut && (failure.reachedExecution ? safeToRetry(failure.code, sql)
                                                                  : isConnectionLost(failure.code));
        if (attempt == 0 && retry && !inTransaction_) {
            close();
            continue;
        }
        // A transaction the server ended goes whole with its session: the
        // server takes back what is left of it (after a lock wait it keeps
        // the statements before the one that waited), and the client is
        // left with no half-read answer on a session used again.
        const bool wasInTransaction = inTransaction_;
        if (isConnectionLost(failure.code) || EndsTransaction(failure.code))
            loseSession();
        if (isConnectionLost(failure.code)) {
            // A write alone that reached the server may have been carried
            // out; one of a transaction went with the transaction.
            Lost what = Lost::Read;
            if (wasInTransaction)
                what = Lost::Transaction;
            else if (failure.reachedExecution && !safeToRetry(failure.code, sql))
                what = Lost::Write;
            throw lostServer(settings_, failure.code, what);
        }
        throw errorOf(failure);
    }
}

QVariant Connection::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q = run(sql, values);
    if (q.next())
        return q.value(0);
    return QVariant();
}

void Connection::beginTransaction() {
    dropSessionClosedByServer();
    ensureOpen();
    followClock();
    if (!database().transaction())
        throwSessionFailure(*this, database().lastError());
    inTransaction_ = true;
}

void Connection::commit() {
    inTransaction_ = false;
    if (transactionLost_) {
        transactionLost_ = false;
        throw lostServer(settings_, QStringLiteral("2013"), Lost::Transaction);
    }
    if (!database().commit()) {
        // A commit the server refused must not leave the transaction open:
        // every later statement would join it and be lost with it.
        const QSqlError err = database().lastError();
        // Gone without an answer, the commit may or may not have been
        // carried out.
        if (isConnectionLost(err.nativeErrorCode())) {
            close();
            throw lostServer(settings_, err.nativeErrorCode(), Lost::Commit);
        }
        if (isOpen())
            database().rollback();
        throw toError(err);
    }
}

void Connection::rollback() {
    inTransaction_ = false;
    transactionLost_ = false;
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
