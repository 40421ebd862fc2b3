/*
 * Runs SQL through the MySQL client's prepared statements and keeps those that succeeded, keyed by
 * their exact text, for the next run. execute() goes through runOnce(), which either reuses a kept
 * statement or prepares a fresh one and stores it after its first success. Each run binds the
 * values, executes, and copies the whole result into a RowSet wrapped in a QSqlQuery, so the
 * returned rows do not depend on the statement staying in the cache. Kept statements belong to one
 * session: a different session pointer empties the cache. Errors leave as StatementFailure, which
 * also says whether the statement may have run.
 */
#include "platform/db/StatementCache.h"
#include "platform/db/Field.h"
#include "platform/db/SqlText.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <cstring>
#include <errmsg.h>
#include <mysql.h>
#include <vector>

namespace qv {
namespace {

// Values and column types are given the same form as the SQL driver gives
// them for its own prepared statements, so a caller sees no difference
// between a statement run for the first time and one run again.
QMetaType::Type columnType(const MYSQL_FIELD& f) {
    const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        return isUnsigned ? QMetaType::UChar : QMetaType::Char;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? QMetaType::UShort : QMetaType::Short;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return isUnsigned ? QMetaType::UInt : QMetaType::Int;
    case MYSQL_TYPE_YEAR:
        return QMetaType::Int;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_LONGLONG:
        return isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong;
    // Decimals are declared as Double, but their values are fetched and stored as text; RowSet
    // converts them only when they are read, so no digits are lost on the way.
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType::Double;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return QMetaType::QDate;
    case MYSQL_TYPE_TIME:
        // A time column holds up to 838 hours, more than a QTime.
        return QMetaType::QString;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType::QDateTime;
    // The client reports text and binary columns under the same type codes, so the binary flag
    // alone decides between QByteArray and QString.
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        return (f.flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString;
    default:
        return QMetaType::QString;
    }
}

// Read through a time structure; a time of day is read as the client
// library writes it as text.
bool isTemporal(enum_field_types t) {
    return t == MYSQL_TYPE_DATE || t == MYSQL_TYPE_NEWDATE || t == MYSQL_TYPE_DATETIME ||
           t == MYSQL_TYPE_TIMESTAMP;
}

// A null QString, QByteArray or date goes to the server as NULL, an empty
// one as an empty value.
bool isNullValue(const QVariant& v) {
    if (v.isNull())
        return true;
    // In Qt 6 a variant that holds a null QString or an invalid date is not null itself, so the
    // value inside has to be asked as well.
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    default:
        return false;
    }
}

// A value held in place by the caller's variant, of a fixed size.
void bindFixed(MYSQL_BIND& b, enum_field_types type, void* data, unsigned long size,
               bool isUnsigned) {
    // Only the address is stored. The value must stay where it is until the execution has been
    // sent.
    b.buffer_type = type;
    b.buffer = data;
    b.buffer_length = size;
    b.is_unsigned = isUnsigned;
}

// Every integer column is fetched into a 64-bit buffer and narrowed here to the column's own type.
// An unsigned 64-bit 18446744073709551615 passes through v as -1 and comes back unchanged from the
// cast. The one-byte types become int and uint, so that they read as numbers and not as
// characters.
QVariant integerValue(QMetaType::Type type, const void* buffer) {
    qint64 v;
    std::memcpy(&v, buffer, sizeof v);
    switch (type) {
    case QMetaType::Char:
    case QMetaType::Int:
        return QVariant(static_cast<int>(v));
    case QMetaType::UChar:
    case QMetaType::UInt:
        return QVariant(static_cast<uint>(v));
    case QMetaType::Short:
        return QVariant::fromValue(static_cast<short>(v));
    case QMetaType::UShort:
        return QVariant::fromValue(static_cast<ushort>(v));
    case QMetaType::ULongLong:
        return QVariant(static_cast<qulonglong>(v));
    default:
        return QVariant(static_cast<qlonglong>(v));
    }
}

QVariant temporalValue(QMetaType::Type type, const MYSQL_TIME& t) {
    const QDate date(static_cast<int>(t.year), static_cast<int>(t.month), static_cast<int>(t.day));
    // The client counts fractions of a second in microseconds and QTime in milliseconds: 250999
    // becomes 250, and the rest is dropped.
    const QTime time(static_cast<int>(t.hour), static_cast<int>(t.minute),
                     static_cast<int>(t.second), static_cast<int>(t.second_part / 1000));
    if (type == QMetaType::QDateTime)
        return QDateTime(date, time);
    if (type == QMetaType::QDate)
        return date;
    return time;
}

// Decimal text read from the server, in the form the query's numeric
// precision asks for; text that is no number reads as no value.
QVariant numberValue(const QString& text, QSql::NumericalPrecisionPolicy policy) {
    bool ok = false;
    const double d = text.toDouble(&ok);
    // The integer policies convert through QVariant, which rounds to the nearest whole number
    // where a cast would cut: "12.7" gives 13. Under any other policy the text is returned as it
    // came, so "12.50" keeps its last zero.
    switch (policy) {
    case QSql::LowPrecisionInt32:
        return ok ? QVariant(QVariant(d).toInt()) : QVariant();
    case QSql::LowPrecisionInt64:
        return ok ? QVariant(QVariant(d).toLongLong()) : QVariant();
    case QSql::LowPrecisionDouble:
        return ok ? QVariant(d) : QVariant();
    default:
        return text;
    }
}

// The outcome of one execution, read whole, behind the SQL module's own
// query interface.
class RowSet final : public QSqlResult {
public:
    RowSet(const QSqlDriver* driver, const QString& sql, bool forwardOnly) : QSqlResult(driver) {
        // The result is marked active from the start because the statement has already run by the
        // time its rows are put in here.
        setQuery(sql);
        setForwardOnly(forwardOnly);
        setActive(true);
    }
    // Called only for statements that return columns. setSelect(true) is what makes size() report
    // a row count, and the position starts before the first row so that the caller's first next()
    // lands on row 0. The flags in numericText run parallel to the fields of the record.
    void setColumns(const QSqlRecord& record, std::vector<bool> numericText) {
        record_ = record;
        numericText_ = std::move(numericText);
        setSelect(true);
        setAt(QSql::BeforeFirstRow);
    }
    void addRow(QVector<QVariant>&& row) { rows_.push_back(std::move(row)); }
    void reserve(std::size_t n) { rows_.reserve(n); }
    void setOutcome(int affected, const QVariant& insertId) {
        affected_ = affected;
        insertId_ = insertId;
    }

protected:
    // The numeric conversion happens at each read and not when the row is stored, so the precision
    // policy in force at that moment applies. A position outside the rows or columns gives an
    // invalid variant.
    QVariant data(int i) override {
        if (at() < 0 || at() >= rowCount() || i < 0 || i >= record_.count())
            return QVariant();
        const QVariant& v = rows_[at()][i];
        if (numericText_[i] && !v.isNull())
            return numberValue(v.toString(), numericalPrecisionPolicy());
        return v;
    }
    bool isNull(int i) override {
        return at() < 0 || at() >= rowCount() || i < 0 || i >= record_.count() ||
               rows_[at()][i].isNull();
    }
    // The rows belong to an execution that is over, so the query cannot be given new SQL through
    // this result.
    bool reset(const QString&) override { return false; }
    // All movement ends here. On an empty result fetchFirst() asks for row 0 and fetchLast() for
    // row -1; both are refused and the position stays as it was.
    bool fetch(int i) override {
        if (i < 0 || i >= rowCount())
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(rowCount() - 1); }
    // A statement without columns reports -1, which in the SQL module means that the size is not
    // known, while a select that found nothing reports 0.
    int size() override { return isSelect() ? rowCount() : -1; }
    int numRowsAffected() override { return affected_; }
    QSqlRecord record() const override { return record_; }
    QVariant lastInsertId() const override { return insertId_; }

private:
    int rowCount() const { return static_cast<int>(rows_.size()); }
    QSqlRecord record_;
    std::vector<bool> numericText_;
    std::vector<QVector<QVariant>> rows_;
    int affected_ = -1;
    QVariant insertId_;
};

// What is remembered of a result column between executions. The names are copies, since the
// client's field array is freed once a result has been described.
struct Column {
    QMetaType::Type type;
    enum_field_types fieldType;
    bool isUnsigned;
    QByteArray name;
    QByteArray table;
};

} // namespace

// Owns one statement handle of the client library, together with the buffers its parameters are
// bound from and the description of its last result. It cannot be copied, because the destructor
// closes the handle and a second owner would close it again.
class PreparedStatement {
public:
    explicit PreparedStatement(MYSQL* session) : stmt_(mysql_stmt_init(session)) {}
    ~PreparedStatement() {
        if (stmt_)
            mysql_stmt_close(stmt_);
    }
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Prepares the statement and runs it with `values` in one exchange with
    // the server: the execution goes out behind the prepare, without
    // waiting for its answer.
    QSqlQuery prepareAndExecute(const QSqlDriver* driver, const QString& sql,
                                const QVariantList& values, bool forwardOnly);
    // Runs the prepared statement again with new values.
    QSqlQuery execute(const QSqlDriver* driver, const QString& sql, const QVariantList& values,
                      bool forwardOnly);

private:
    // Reads the error from the handle, so it has to be called before another client call on the
    // same statement replaces it. reachedExecution tells the caller whether the statement may
    // already have had an effect.
    StatementFailure failure(bool reachedExecution) const {
        return {QString::number(mysql_stmt_errno(stmt_)),
                QString::fromUtf8(mysql_stmt_error(stmt_)), reachedExecution};
    }
    static StatementFailure wrongValueCount(unsigned long marks, qsizetype values) {
        return {QStringLiteral("2031"),
                QStringLiteral("A instrução espera %1 valores e recebeu %2").arg(marks).arg(values),
                false};
    }
    void bindValues(const QVariantList& values);
    QSqlQuery outcome(const QSqlDriver* driver, const QString& sql, bool forwardOnly);
    void readRows(RowSet& out);
    void describe(const MYSQL_FIELD* fields, unsigned count);

    MYSQL_STMT* stmt_;
    unsigned long paramCount_ = 0;
    // What the values are bound from during one execution.
    std::vector<MYSQL_BIND> params_;
    // The bindings point into these vectors, so they are members: they must outlive bindValues()
    // and stay unchanged until the execution has been sent.
    std::vector<my_bool> paramNulls_;
    std::vector<MYSQL_TIME> paramTimes_;
    std::vector<QByteArray> paramTexts_;
    // The columns of the last result, and its record.
    std::vector<Column> columns_;
    std::vector<bool> numericText_;
    QSqlRecord record_;
};

QSqlQuery PreparedStatement::prepareAndExecute(const QSqlDriver* driver, const QString& sql,
                                               const QVariantList& values, bool forwardOnly) {
    // mysql_stmt_init() gives null when it has no memory. The constructor does not report that, so
    // it is checked here, before the handle is first used.
    if (!stmt_)
        throw StatementFailure{QStringLiteral("2008"),
                               QStringLiteral("Memória insuficiente para a instrução"), false};
    // The values go out before the server has counted the statement's
    // marks: they are counted here, and nothing is sent when they differ.
    const int marks = CountValueMarks(sql);
    if (marks != values.size())
        throw wrongValueCount(static_cast<unsigned long>(marks), values.size());
    unsigned int prebound = static_cast<unsigned int>(marks);
    mysql_stmt_attr_set(stmt_, STMT_ATTR_PREBIND_PARAMS, &prebound);
    // Text columns get buffers as long as their longest value.
    my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(stmt_, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    // bindValues() takes its count from paramCount_, which has to be set before the server has
    // confirmed it.
    paramCount_ = prebound;
    bindValues(values);
    const QByteArray text = sql.toUtf8();
    // For example, a syntax error (1064) leaves the state below prepared and is a server code, so
    // the failure says that nothing ran. A connection lost during the query (2013) is a client
    // code at or above CR_MIN_ERROR, so the failure says that the statement may have run, whatever
    // the state is.
    if (mariadb_stmt_execute_direct(stmt_, text.constData(), static_cast<size_t>(text.size()))) {
        // A statement the server refused to prepare ran nothing; past the
        // prepare, or with the link lost on the way, it may have run.
        unsigned int state = MYSQL_STMT_INITTED;
        mysql_stmt_attr_get(stmt_, STMT_ATTR_STATE, &state);
        throw failure(state >= MYSQL_STMT_PREPARED || mysql_stmt_errno(stmt_) >= CR_MIN_ERROR);
    }
    // From here on the count is the one the server gave, and execute() checks later value lists
    // against it.
    paramCount_ = mysql_stmt_param_count(stmt_);
    return outcome(driver, sql, forwardOnly);
}

// Fills one binding per mark from the value at the same position. Numbers are bound directly from
// the caller's variants, so `values` must live until the execution is sent; dates, texts and byte
// arrays are bound from the member vectors. The caller must have checked that there are as many
// values as paramCount_.
void PreparedStatement::bindValues(const QVariantList& values) {
    const std::size_t n = paramCount_;
    // The vectors reach their full size before any address is taken: a later growth would leave
    // is_null and the time buffers pointing at freed memory.
    params_.assign(n, MYSQL_BIND{});
    paramNulls_.assign(n, 0);
    paramTimes_.assign(n, MYSQL_TIME{});
    paramTexts_.clear();
    paramTexts_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const QVariant& v = values[static_cast<qsizetype>(i)];
        MYSQL_BIND& b = params_[i];
        // The null flag overrides the buffer, so a null value can still pass through its type's
        // branch below and bind whatever that yields.
        paramNulls_[i] = isNullValue(v) ? 1 : 0;
        b.is_null = &paramNulls_[i];
        void* data = const_cast<void*>(v.constData());
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            paramTexts_.push_back(v.toByteArray());
            b.buffer_type = MYSQL_TYPE_BLOB;
            b.buffer = paramTexts_.back().data();
            b.buffer_length = static_cast<unsigned long>(paramTexts_.back().size());
            break;
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime: {
            MYSQL_TIME& t = paramTimes_[i];
            const int type = v.typeId();
            if (type != QMetaType::QDate) {
                const QTime time = v.toTime();
                t.hour = static_cast<unsigned>(time.hour());
                t.minute = static_cast<unsigned>(time.minute());
                t.second = static_cast<unsigned>(time.second());
                // QTime has milliseconds and the client structure microseconds: 250 becomes
                // 250000.
                t.second_part = static_cast<unsigned long>(time.msec()) * 1000;
            }
            if (type != QMetaType::QTime) {
                const QDate date = v.toDate();
                t.year = static_cast<unsigned>(date.year());
                t.month = static_cast<unsigned>(date.month());
                t.day = static_cast<unsigned>(date.day());
            }
            // The binding and the time structure each carry a type of their own, and the two are
            // chosen to match.
            b.buffer_type = type == QMetaType::QDate   ? MYSQL_TYPE_DATE
                            : type == QMetaType::QTime ? MYSQL_TYPE_TIME
                                                       : MYSQL_TYPE_DATETIME;
            t.time_type = type == QMetaType::QDate   ? MYSQL_TIMESTAMP_DATE
                          : type == QMetaType::QTime ? MYSQL_TIMESTAMP_TIME
                                                     : MYSQL_TIMESTAMP_DATETIME;
            b.buffer = &t;
            b.buffer_length = sizeof(MYSQL_TIME);
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
            bindFixed(b, MYSQL_TYPE_LONG, data, sizeof(int), v.typeId() == QMetaType::UInt);
            break;
        case QMetaType::Bool:
            bindFixed(b, MYSQL_TYPE_TINY, data, sizeof(bool), false);
            break;
        case QMetaType::Double:
            bindFixed(b, MYSQL_TYPE_DOUBLE, data, sizeof(double), false);
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            bindFixed(b, MYSQL_TYPE_LONGLONG, data, sizeof(qint64),
                      v.typeId() == QMetaType::ULongLong);
            break;
        default:
            // Types without a branch of their own go as UTF-8 text, which the server converts to
            // what the statement needs. An invalid variant also ends up here, with its null flag
            // set.
            paramTexts_.push_back(v.toString().toUtf8());
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = paramTexts_.back().data();
            b.buffer_length = static_cast<unsigned long>(paramTexts_.back().size());
            break;
        }
    }
    // Binding only hands addresses to the client library and nothing has been sent yet, so a
    // failure here is reported as not having reached execution.
    if (n > 0 && mysql_stmt_bind_param(stmt_, params_.data()))
        throw failure(false);
}

QSqlQuery PreparedStatement::execute(const QSqlDriver* driver, const QString& sql,
                                     const QVariantList& values, bool forwardOnly) {
    // The client library is given a bare array without a length, so a short value list has to be
    // stopped here, before bindValues() indexes past its end.
    if (static_cast<unsigned long>(values.size()) != paramCount_)
        throw wrongValueCount(paramCount_, values.size());
    bindValues(values);
    if (mysql_stmt_execute(stmt_))
        throw failure(true);
    return outcome(driver, sql, forwardOnly);
}

// The rows and counts of the execution that just ran, read whole.
QSqlQuery PreparedStatement::outcome(const QSqlDriver* driver, const QString& sql,
                                     bool forwardOnly) {
    auto* rows = new RowSet(driver, sql, forwardOnly);
    QSqlQuery query(rows); // owns the row set from here on
    // Without columns there is nothing to store, and the row set stays a non-select that carries
    // only the counts.
    if (mysql_stmt_field_count(stmt_) > 0) {
        try {
            // Storing brings the whole result to the client. The longest value of each column and
            // the number of rows, both used by readRows(), are known only after that.
            if (mysql_stmt_store_result(stmt_))
                throw failure(true);
            readRows(*rows);
        } catch (...) {
            // The failure already holds a copy of the code and message, so releasing the result
            // cannot change what the caller sees.
            mysql_stmt_free_result(stmt_);
            throw;
        }
    }
    const my_ulonglong affected = mysql_stmt_affected_rows(stmt_);
    const my_ulonglong id = mysql_stmt_insert_id(stmt_);
    // The client signals "no count" with the largest unsigned value, which is turned into -1. An
    // insert id of 0 means that none was generated and becomes an invalid variant.
    rows->setOutcome(affected == static_cast<my_ulonglong>(-1) ? -1 : static_cast<int>(affected),
                     id ? QVariant(static_cast<qulonglong>(id)) : QVariant());
    mysql_stmt_free_result(stmt_);
    // A procedure call ends with a status result of its own; it is read so
    // that the session is ready for the next statement.
    while (mysql_stmt_more_results(stmt_)) {
        // A positive answer is an error and a negative one means that no result is left. What a
        // further result holds is released without being read into the row set.
        const int r = mysql_stmt_next_result(stmt_);
        if (r > 0)
            throw failure(true);
        if (r < 0)
            break;
        mysql_stmt_free_result(stmt_);
    }
    return query;
}

// Rebuilds the column list, the numeric flags and the record only when the columns differ from
// those of the last execution in number, type, name or table. A statement run many times therefore
// builds its record once.
void PreparedStatement::describe(const MYSQL_FIELD* fields, unsigned count) {
    bool same = columns_.size() == count;
    for (unsigned i = 0; same && i < count; ++i)
        same = columns_[i].fieldType == fields[i].type &&
               columns_[i].type == columnType(fields[i]) && columns_[i].name == fields[i].name &&
               columns_[i].table == fields[i].table;
    if (same)
        return;
    columns_.clear();
    numericText_.assign(count, false);
    record_.clear();
    for (unsigned i = 0; i < count; ++i) {
        const MYSQL_FIELD& f = fields[i];
        const QMetaType::Type type = columnType(f);
        columns_.push_back({type, f.type, (f.flags & UNSIGNED_FLAG) != 0, QByteArray(f.name),
                            QByteArray(f.table)});
        // Marks the columns whose stored text RowSet turns into numbers on reading.
        numericText_[i] = type == QMetaType::Double;
        QSqlField field(QString::fromUtf8(f.name), QMetaType(type), QString::fromUtf8(f.table));
        field.setRequired((f.flags & NOT_NULL_FLAG) != 0);
        field.setLength(static_cast<int>(f.length));
        field.setPrecision(static_cast<int>(f.decimals));
        field.setAutoValue((f.flags & AUTO_INCREMENT_FLAG) != 0);
        record_.append(field);
    }
}

// Copies the stored result into `out`. The order is fixed: describe the columns, size and place
// the buffers, bind them, then fetch row by row. Every fetch overwrites the same buffers, so each
// cell is copied into a variant before the next one.
void PreparedStatement::readRows(RowSet& out) {
    const unsigned count = mysql_stmt_field_count(stmt_);
    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
    if (!meta)
        throw failure(true);
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    describe(fields, count);

    // One buffer per column: integers as 64 bits, dates as a time
    // structure, anything else as text as long as the longest value.
    std::vector<MYSQL_BIND> binds(count, MYSQL_BIND{});
    // The client writes the length, null flag and truncation flag of each cell through pointers
    // into these vectors, so they keep their size until the last fetch.
    std::vector<unsigned long> lengths(count, 0);
    std::vector<my_bool> nulls(count, 0);
    std::vector<my_bool> truncated(count, 0);
    std::vector<std::size_t> offsets(count, 0);
    std::size_t total = 0;
    for (unsigned i = 0; i < count; ++i) {
        const Column& c = columns_[i];
        MYSQL_BIND& b = binds[i];
        if (isIntegerType(c.type)) {
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer_length = sizeof(qint64);
            b.is_unsigned = c.isUnsigned;
        } else if (isTemporal(c.fieldType)) {
            b.buffer_type = c.fieldType;
            b.buffer_length = sizeof(MYSQL_TIME);
        } else {
            b.buffer_type = MYSQL_TYPE_STRING;
            // A column that holds only empty or null values has a longest length of 0; it still
            // gets one byte, so that no buffer is empty.
            b.buffer_length = std::max<unsigned long>(fields[i].max_length, 1);
        }
        // Only offsets are noted in this pass, since the memory is allocated once the total is
        // known. Each length is rounded up to a multiple of 8: 13 takes 16 bytes and 8 takes 8, so
        // every column starts on an 8-byte boundary.
        offsets[i] = total;
        total += (b.buffer_length + 7) / 8 * 8;
        b.length = &lengths[i];
        b.is_null = &nulls[i];
        b.error = &truncated[i];
    }
    // The field array belongs to the metadata, so this has to wait until the loop above has read
    // the longest lengths.
    mysql_free_result(meta);
    // Elements of qint64 give the block the alignment that the integers and time structures in it
    // need. The extra element keeps the block from being empty.
    std::vector<qint64> arena(total / 8 + 1);
    char* base = reinterpret_cast<char*>(arena.data());
    for (unsigned i = 0; i < count; ++i)
        binds[i].buffer = base + offsets[i];
    if (mysql_stmt_bind_result(stmt_, binds.data()))
        throw failure(true);

    out.setColumns(record_, numericText_);
    out.reserve(static_cast<std::size_t>(mysql_stmt_num_rows(stmt_)));
    QByteArray longer;
    for (;;) {
        const int r = mysql_stmt_fetch(stmt_);
        if (r == MYSQL_NO_DATA)
            break;
        // A truncated cell makes the fetch return a code that is neither of these two. Such a row
        // is not an error: the loop below finds the cell by its length.
        if (r == 1)
            throw failure(true);
        QVector<QVariant> row(static_cast<qsizetype>(count));
        for (unsigned i = 0; i < count; ++i) {
            const Column& c = columns_[i];
            if (nulls[i]) {
                // A null keeps the type of its column, so a caller can still tell a null date from
                // a null text.
                row[i] = QVariant(QMetaType(c.type));
                continue;
            }
            if (isIntegerType(c.type)) {
                row[i] = integerValue(c.type, binds[i].buffer);
                continue;
            }
            if (isTemporal(c.fieldType)) {
                row[i] = temporalValue(c.type, *static_cast<const MYSQL_TIME*>(binds[i].buffer));
                continue;
            }
            // The buffer is not read as a zero-terminated string: the length reported for this row
            // marks the end, so bytes left by a longer earlier value are not picked up.
            const char* text = static_cast<const char*>(binds[i].buffer);
            qsizetype size = static_cast<qsizetype>(lengths[i]);
            if (lengths[i] > binds[i].buffer_length) {
                // Longer than the buffer (a number shown as text may be):
                // the column is read again into room enough.
                longer.resize(size);
                // A copy of the binding is changed, so the column's own buffer stays bound for the
                // following rows.
                MYSQL_BIND again = binds[i];
                again.buffer = longer.data();
                again.buffer_length = lengths[i];
                if (mysql_stmt_fetch_column(stmt_, &again, i, 0))
                    throw failure(true);
                text = longer.constData();
            }
            if (c.type == QMetaType::QByteArray)
                row[i] = QByteArray(text, size);
            else
                row[i] = QString::fromUtf8(text, size);
        }
        out.addRow(std::move(row));
    }
}

// At least one statement is held, so the one just stored is never the one that keep() drops.
StatementCache::StatementCache(int capacity) : capacity_(capacity > 0 ? capacity : 1) {}

// Defined here, where PreparedStatement is a complete type, because destroying the list deletes
// the statements.
StatementCache::~StatementCache() = default;

// The index holds iterators into the list, so the two are always emptied together. With the
// session reset as well, the next find() adopts whichever session it is given.
void StatementCache::clear() {
    index_.clear();
    lru_.clear();
    session_ = nullptr;
}

// Closes and drops the statement for this text, if there is one. Pointers that find() gave for it
// are no longer valid afterwards.
void StatementCache::forget(const QString& sql) {
    const auto it = index_.constFind(sql);
    if (it == index_.constEnd())
        return;
    lru_.erase(*it);
    index_.erase(it);
}

// Gives the kept statement for this text and marks it as the most recently used, or null when
// there is none. The result belongs to the cache and is meant for immediate use. A statement
// handle works only on the session it was prepared on, hence the clearing when the session
// changes.
PreparedStatement* StatementCache::find(MYSQL* session, const QString& sql) {
    if (session != session_) {
        clear();
        session_ = session;
    }
    const auto it = index_.constFind(sql);
    if (it == index_.constEnd())
        return nullptr;
    // Splicing moves the node without copying it, so the iterator stored in the index stays valid.
    lru_.splice(lru_.begin(), lru_, *it);
    return lru_.front().second.get();
}

// Takes ownership and puts the statement in front. The text must not be in the index yet, or its
// old node would stay in the list with no entry of its own; runOnce() ensures this by calling
// find() first. With a capacity of 2, after running A, B, A and then C, the list is C, A, B and B
// is dropped.
void StatementCache::keep(const QString& sql, std::unique_ptr<PreparedStatement> statement) {
    lru_.emplace_front(sql, std::move(statement));
    index_.insert(sql, lru_.begin());
    while (size() > capacity_) {
        // The key is read from the last node, so the index entry has to go before the node does.
        index_.remove(lru_.back().first);
        lru_.pop_back();
    }
}

QSqlQuery StatementCache::runOnce(MYSQL* session, const QSqlDriver* driver, const QString& sql,
                                  const QVariantList& values, bool forwardOnly) {
    if (PreparedStatement* known = find(session, sql))
        return known->execute(driver, sql, values, forwardOnly);
    // A statement that fails here is not kept: it is prepared again when
    // it next runs.
    auto fresh = std::make_unique<PreparedStatement>(session);
    QSqlQuery rows = fresh->prepareAndExecute(driver, sql, values, forwardOnly);
    // Reached only when the first run succeeded; after an exception `fresh` closes its statement
    // on the way out.
    keep(sql, std::move(fresh));
    return rows;
}

QSqlQuery StatementCache::execute(MYSQL* session, const QSqlDriver* driver, const QString& sql,
                                  const QVariantList& values, bool forwardOnly) {
    try {
        return runOnce(session, driver, sql, values, forwardOnly);
    } catch (const StatementFailure& f) {
        // The server asks for a statement to be prepared again when what it
        // refers to changed beyond what it repairs by itself; it ran nothing.
        if (f.code == QLatin1String("1615")) {
            forget(sql);
            // This second run happens outside the try block, so another failure, even with the
            // same code, goes straight to the caller and there is no endless repetition.
            return runOnce(session, driver, sql, values, forwardOnly);
        }
        // The columns of the result changed since the statement was
        // prepared (a table altered): it ran, but its rows cannot be read
        // through it any more. The caller decides whether to run it again.
        if (f.code == QLatin1String("2057"))
            forget(sql);
        throw;
    }
}

} // namespace qv
