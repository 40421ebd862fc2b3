/*
 * Runs a statement with named parameters and holds its result as a dataset with a current row.
 * Opening binds the values, starts a cursor and reads one row; further rows are fetched into
 * memory as moves, searches and counts need them. Changes collect in an edit buffer and reach the
 * server in post, which then brings the row in memory up to date. Moving away from a record being
 * edited posts it first, and signals tell listeners of each change of rows or position.
 */
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {
namespace {

// Letters of any alphabet count, so an accented word is one whole name.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Walks the statement, calling `onParam(name, start, length)` for every
// ":name" outside quotes and comments.
template <typename F> void scanParams(const QString& sql, F onParam) {
    const int n = static_cast<int>(sql.size());
    scanSqlCode(sql, [&](int i) {
        // A colon starts a parameter only when a name character follows it and no colon precedes
        // it, so ":=" and "::x" stay as written.
        if (sql[i] != QLatin1Char(':') || i + 1 >= n || !isNameChar(sql[i + 1]) ||
            (i > 0 && sql[i - 1] == QLatin1Char(':')))
            return i;
        int j = i + 1;
        while (j < n && isNameChar(sql[j]))
            ++j;
        // In "id = :cod" the colon is at 5 and j stops at 9, so the callback gets "cod", start 5
        // and length 4. The value returned is the last index used up, here 8.
        onParam(sql.mid(i + 1, j - i - 1), i, j - i);
        return j - 1;
    });
}

// The values of the row `q` stands on.
QVector<QVariant> rowOf(const QSqlQuery& q, int columns) {
    QVector<QVariant> row(columns);
    for (int i = 0; i < columns; ++i)
        row[i] = q.value(i);
    return row;
}

// Only null and empty text or bytes are blank: zero counts as filled in, and so does a text of
// spaces.
bool isBlankValue(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isEmpty();
    return false;
}

} // namespace

Query::Query(Connection& connection, const QString& name, QObject* parent)
    : QObject(parent), conn_(&connection) {
    setObjectName(name);
    conn_->attach(this);
}

// The cursor is let go before the query detaches. The connection is null here when connectionGone
// has already run.
Query::~Query() {
    cursor_.reset();
    if (conn_)
        conn_->detach(this);
}

void Query::clearSql() {
    close();
    lines_.clear();
    params_.clear();
}

// The whole statement is parsed again, not just the new line, because a quote or comment can run
// across lines.
void Query::addSql(const QString& line) {
    close();
    lines_.append(line);
    parseParams();
}

// Parameters whose names appear in the new text too keep their values; clearSql is the call that
// forgets them.
void Query::setSql(const QString& text) {
    close();
    lines_ = text.split(QLatin1Char('\n'));
    parseParams();
}

// Builds one parameter for each distinct name, ignoring case, in order of first appearance. The
// list is rebuilt each time, so a Param reference taken earlier must not be used after the SQL
// changes.
void Query::parseParams() {
    std::vector<Param> old;
    old.swap(params_);
    scanParams(sqlText(), [this, &old](const QString& name, int, int) {
        for (const Param& p : params_)
            if (p.name().compare(name, Qt::CaseInsensitive) == 0)
                return;
        Param p(name);
        // Values already set survive the addition of more lines.
        for (const Param& o : old)
            if (o.name().compare(name, Qt::CaseInsensitive) == 0)
                p.setValue(o.value());
        params_.push_back(p);
    });
}

// Positions count distinct names, not marks: in "a = :x OR b = :x OR c = :y", y is at position 1.
Param& Query::param(int position) {
    if (position < 0 || position >= paramCount())
        throw DatabaseError(QStringLiteral("Parâmetro %1 inexistente na consulta").arg(position));
    return params_[position];
}

Param& Query::paramByName(const QString& name) {
    for (Param& p : params_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

// Replaces each name with "?" and appends its value in the order of the marks. A repeated name
// gives its value again: "a = :x OR b = :X" becomes "a = ? OR b = ?" with the value of x twice.
QString Query::boundSql(QVariantList& values) const {
    const QString sql = sqlText();
    QString out;
    int last = 0;
    scanParams(sql, [&](const QString& name, int start, int len) {
        out += sql.mid(last, start - last);
        out += QLatin1Char('?');
        last = start + len;
        for (const Param& p : params_)
            if (p.name().compare(name, Qt::CaseInsensitive) == 0) {
                values.append(p.value());
                break;
            }
    });
    out += sql.mid(last);
    return out;
}

// Does nothing on a dataset already open, so new parameter values take effect only after a close.
void Query::open() {
    if (isActive())
        return;
    QVariantList values;
    const QString sql = boundSql(values);
    QSqlQuery q = conn_->run(sql, values, true);
    if (!q.isSelect())
        throw DatabaseError(QStringLiteral("A consulta não devolveu registros"));
    cursor_ = std::make_unique<QSqlQuery>(std::move(q));
    // The columns must be set up before the first fetch: openColumns empties the row list, and
    // fetchOne takes the row's width from the fields.
    openColumns(cursor_->record());
    fetchOne();
    showFirst();
}

// Shows rows that were read beforehand. No cursor is kept, so later fetches add nothing. The rows
// move in after openColumns, which would otherwise clear them.
void Query::open(ReadRows read) {
    close();
    openColumns(read.columns);
    rows_ = std::move(read.rows);
    showFirst();
}

void Query::showFirst() {
    setCurrent(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
    emit opened();
}

// Reads from the query's present position to its end, so a row already stepped onto is not
// included. The size is only a hint for reserving memory, as a driver may report -1.
ReadRows ReadRows::of(QSqlQuery& q) {
    ReadRows read{q.record(), {}};
    if (q.size() > 0)
        read.rows.reserve(static_cast<std::size_t>(q.size()));
    while (q.next())
        read.rows.push_back(rowOf(q, read.columns.count()));
    return read;
}

// Creates the fields afresh, so pointers to the fields of an earlier opening are no longer valid.
// Formats and masks are kept by lower-case column name in the query itself and are applied again
// at each opening.
void Query::openColumns(const QSqlRecord& rec) {
    fields_.clear();
    for (int i = 0; i < rec.count(); ++i) {
        auto f = std::make_unique<Field>(this, i, rec.fieldName(i), rec.field(i).metaType());
        const auto fmt = displayFormats_.constFind(rec.fieldName(i).toLower());
        if (fmt != displayFormats_.constEnd())
            f->setDisplayFormat(*fmt);
        const auto mask = editMasks_.constFind(rec.fieldName(i).toLower());
        if (mask != editMasks_.constEnd())
            f->setEditMask(*mask);
        fields_.push_back(std::move(f));
    }
    rows_.clear();
    state_ = State::Browse;
    current_ = -1;
}

// Drops a pending edit or insert without posting it. The early return keeps a second close from
// announcing itself again.
void Query::close() {
    if (!isActive() && !cursor_)
        return;
    cursor_.reset();
    rows_.clear();
    fields_.clear();
    editBuffer_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    state_ = State::Inactive;
    emit closed();
}

void Query::execSql() {
    close();
    QVariantList values;
    const QString sql = boundSql(values);
    QSqlQuery q = conn_->run(sql, values, true);
    rowsAffected_ = q.numRowsAffected();
}

// At the end of the result the cursor is dropped, so later calls return false at once.
bool Query::fetchOne() {
    if (!cursor_)
        return false;
    if (!cursor_->next()) {
        cursor_.reset();
        return false;
    }
    rows_.push_back(rowOf(*cursor_, static_cast<int>(fields_.size())));
    return true;
}

// Fetches until the row with this index is in memory or the cursor runs out, then announces the
// new rows together: with one row held, asking for row 3 emits rowsFetched(1, 3).
void Query::fetchUntil(int row) {
    const int before = fetchedRows();
    while (fetchedRows() <= row && fetchOne()) {
    }
    if (fetchedRows() > before)
        emit rowsFetched(before, fetchedRows() - 1);
}

void Query::fetchAll() {
    // The row number is beyond what a result will hold, so the loop ends when the cursor does.
    fetchUntil(std::numeric_limits<int>::max() - 1);
}

void Query::fetchMore(int count) {
    // With 10 rows held, a count of 5 asks for index 14, which makes 15 rows.
    fetchUntil(fetchedRows() + count - 1);
}

// Reads the remaining rows into memory before giving up the cursor, so the dataset stays complete
// without it.
void Query::releaseCursor() {
    if (cursor_)
        fetchAll();
    cursor_.reset();
}

// The rest of the rows are read before the pointer is cleared; rows in memory remain readable, and
// the destructor then skips the detach.
void Query::connectionGone() {
    releaseCursor();
    conn_ = nullptr;
}

// The signal is sent even when the number stays the same, because after a deletion another record
// may stand at that index.
void Query::setCurrent(int row) {
    current_ = row;
    emit currentChanged();
}

// Every move and search starts here. Posting can throw, and then the move does not take place and
// the record stays in editing. Posting an insert also makes the new last row current, so the move
// starts from there.
void Query::checkBrowse(const char* action) {
    if (!isActive())
        throw DatabaseError(
            QStringLiteral("Operação não permitida em um conjunto de dados fechado (%1)")
                .arg(QLatin1String(action)));
    if (state_ == State::Edit || state_ == State::Insert)
        post();
}

void Query::first() {
    checkBrowse("first");
    setCurrent(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
}

// Running past the end keeps the last row current and only sets eof. With two rows, the first call
// moves to row 1 with eof false and the second stays there with eof true, so a loop until eof sees
// both.
void Query::next() {
    checkBrowse("next");
    fetchUntil(current_ + 1);
    if (current_ + 1 < fetchedRows()) {
        setCurrent(current_ + 1);
        bof_ = false;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::prior() {
    checkBrowse("prior");
    if (current_ > 0) {
        setCurrent(current_ - 1);
        eof_ = false;
        bof_ = false;
    } else {
        bof_ = true;
    }
}

void Query::last() {
    checkBrowse("last");
    // The last row is known only once the whole result has been read, which can take long on a
    // large one.
    fetchAll();
    setCurrent(rows_.empty() ? -1 : fetchedRows() - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

// An index outside the result leaves the position alone, though a too high one has by then fetched
// all rows. Both flags are cleared even on the first or last row; a later prior or next sets them
// again.
void Query::moveTo(int row) {
    checkBrowse("moveTo");
    fetchUntil(row);
    if (row >= 0 && row < fetchedRows()) {
        setCurrent(row);
        eof_ = bof_ = false;
    }
}

bool Query::isEmpty() {
    return isActive() && rows_.empty() && !canFetchMore();
}

int Query::recordCount() {
    if (!isActive())
        return 0;
    // The count comes from rows in memory, so asking for it reads the entire result.
    fetchAll();
    return fetchedRows();
}

// Searches from row 0 whatever the current row, fetching only as far as the first match. When
// nothing matches, the whole result has been read and the current row is not moved by the search.
bool Query::locate(const QString& fieldName, const QVariant& value, LocateOption options) {
    checkBrowse("locate");
    Field& f = fieldByName(fieldName);
    const bool ci = hasOption(options, LocateOption::CaseInsensitive);
    const bool partial = hasOption(options, LocateOption::PartialKey);
    const QString wanted = value.toString();
    for (int r = 0;; ++r) {
        fetchUntil(r);
        if (r >= fetchedRows())
            return false;
        const QVariant v = rows_[r][f.index()];
        bool match;
        // Whole numbers are compared by value, so the text "10" finds 10.0, and null matches no
        // number. A partial search uses text even on numbers: "12" finds 1250.
        if (f.isNumeric() && !partial) {
            match = !v.isNull() && v.toDouble() == value.toDouble();
        } else {
            // Dates are compared as shown, so the wanted value must be text in the field's display
            // form. Null text counts as empty and is found by an empty wanted value.
            const QString text = f.isDate() ? f.formatForDisplay(v) : v.toString();
            const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            match = partial ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
        }
        if (match) {
            setCurrent(r);
            eof_ = bof_ = false;
            return true;
        }
    }
}

// When two columns share a name, the first is returned. The pointer lasts until the dataset is
// closed or opened again.
Field* Query::findField(const QString& name) const {
    for (auto& f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& Query::fieldByName(const QString& name) {
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
}

// Works before or after opening: the format is remembered for later openings and also given to the
// field if it exists now.
void Query::setDisplayFormat(const QString& column, const QString& format) {
    displayFormats_.insert(column.toLower(), format);
    if (Field* f = findField(column))
        f->setDisplayFormat(format);
}

void Query::setEditMask(const QString& column, const QString& mask) {
    editMasks_.insert(column.toLower(), mask);
    if (Field* f = findField(column))
        f->setEditMask(mask);
}

// Reads only rows already in memory and fetches none; it shows the stored row, not changes still
// in the edit buffer.
QVariant Query::valueAt(int row, int column) const {
    if (row < 0 || row >= fetchedRows() || column < 0 || column >= fieldCount())
        return QVariant();
    return rows_[row][column];
}

QVariant Query::currentValue(int column) const {
    // While editing, the buffer stands in for the row, so fields show unposted values; during an
    // insert current_ still points at the earlier row.
    if (state_ == State::Edit || state_ == State::Insert)
        return editBuffer_.value(column);
    if (current_ < 0 || current_ >= fetchedRows())
        return QVariant();
    return rows_[current_][column];
}

void Query::setCurrentValue(int column, const QVariant& value) {
    if (state_ != State::Edit && state_ != State::Insert)
        throw DatabaseError(
            QStringLiteral("%1: o conjunto de dados não está em edição").arg(objectName()));
    editBuffer_[column] = value;
}

// Finds the one table that writes go to. "select * from itens where cod = :c" gives "itens";
// "select * from a join b on a.x = b.x" does not match and throws, as does a table alias written
// without "as".
QString Query::updateTable() const {
    static const QRegularExpression re(
        QStringLiteral(
            R"(^\s*select\s+.+?\s+from\s+`?([A-Za-z0-9_]+)`?\s*(?:as\s+\w+\s*)?(?:where\b.*|order\b.*|limit\b.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sqlText().simplified());
    if (!m.hasMatch())
        throw DatabaseError(
            QStringLiteral("%1: conjunto de dados somente leitura").arg(objectName()));
    return m.captured(1);
}

void Query::insert() {
    if (!isActive())
        throw DatabaseError(
            QStringLiteral("%1: o conjunto de dados está fechado").arg(objectName()));
    // A record still being edited or inserted is posted before the new one begins.
    if (state_ != State::Browse)
        post();
    // All values start as null, and those left so are filled by the server. current_ is untouched,
    // so cancel returns to the row shown before.
    editBuffer_ = Row(fieldCount());
    editOriginal_.clear();
    state_ = State::Insert;
    // The current record is now the new, empty one.
    emit currentChanged();
}

void Query::edit() {
    if (!isActive())
        throw DatabaseError(
            QStringLiteral("%1: o conjunto de dados está fechado").arg(objectName()));
    if (state_ != State::Browse)
        return;
    if (current_ < 0)
        throw DatabaseError(QStringLiteral("%1: não há registro para alterar").arg(objectName()));
    editBuffer_ = rows_[current_];
    // The untouched copy tells writeUpdate which columns changed and which stored row to look for.
    editOriginal_ = editBuffer_;
    state_ = State::Edit;
}

void Query::cancel() {
    if (state_ == State::Edit || state_ == State::Insert) {
        // The state changes before the signal, so listeners already read the stored row again.
        state_ = State::Browse;
        editBuffer_.clear();
        emit currentChanged();
    }
}

// Fits a value to its table column before writing. Nulls and columns the table does not have pass
// unchanged, and a width of zero or less means no cutting.
QVariant Query::prepareForColumn(const TableInfo& info, int column, const QVariant& v) const {
    const ColumnInfo* col = info.column(fields_[column]->fieldName());
    if (!col || v.isNull())
        return v;
    // A byte column takes text one byte per character, the way its fields
    // read it back (asString), so bytes above 127 survive a round trip.
    if (col->binary && v.typeId() == QMetaType::QString)
        return prepareForColumn(info, column, QVariant(v.toString().toLatin1()));
    if (col->maxChars <= 0)
        return v;
    // Text longer than the column is cut to its width rather than refused.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        const QString kept = col->fitted(s);
        return kept.size() < s.size() ? QVariant(kept) : v;
    }
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        return b.size() > col->maxChars ? QVariant(b.left(col->maxChars)) : v;
    }
    return v;
}

// All required columns are checked and values fitted before anything is sent. If a step up to the
// write throws, the state stays Edit or Insert and the operator's input is still in the buffer.
void Query::post() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const TableInfo& info = conn_->tableInfo(updateTable());
    for (int i = 0; i < fieldCount(); ++i) {
        const ColumnInfo* col = info.column(fields_[i]->fieldName());
        if (col && col->required && isBlankValue(editBuffer_[i]))
            throw DatabaseError(QStringLiteral("O campo '%1' precisa ser preenchido.")
                                    .arg(fields_[i]->fieldName()));
        editBuffer_[i] = prepareForColumn(info, i, editBuffer_[i]);
    }
    if (state_ == State::Insert) {
        // The insert works on a copy, which receives the generated key and the server's defaults;
        // the buffer keeps what was typed in case the write throws.
        Row row = editBuffer_;
        writeInsert(info, row);
        fetchAll(); // the new row goes after what the server returned
        rows_.push_back(row);
        state_ = State::Browse;
        editBuffer_.clear();
        setCurrent(fetchedRows() - 1);
        eof_ = bof_ = false;
        emit rowInserted(current_);
    } else {
        writeUpdate(info, editOriginal_, editBuffer_);
        // The stored row is replaced and the buffer cleared before the signals, so listeners read
        // the new values.
        rows_[current_] = editBuffer_;
        state_ = State::Browse;
        editBuffer_.clear();
        emit rowChanged(current_);
        emit currentChanged();
    }
}

// Null columns are left out of the statement so the server can apply its defaults. A null
// auto-increment column is noted separately, because its value comes from lastInsertId without
// another read.
void Query::writeInsert(const TableInfo& info, Row& row) {
    QStringList cols, marks;
    QVariantList values;
    int autoIndex = -1;
    bool leftToServer = false;
    for (int i = 0; i < fieldCount(); ++i) {
        const ColumnInfo* col = info.column(fields_[i]->fieldName());
        if (!col)
            continue;
        if (col->autoIncrement && row[i].isNull())
            autoIndex = i;
        else if (row[i].isNull())
            leftToServer = true;
        if (row[i].isNull())
            continue;
        cols << QLatin1Char('`') + col->name + QLatin1Char('`');
        marks << QStringLiteral("?");
        values << row[i];
    }
    QString sql = QStringLiteral("INSERT INTO `%1` ").arg(info.name);
    // A row with no values at all still becomes a valid MySQL statement, "() VALUES ()".
    sql += cols.isEmpty() ? QStringLiteral("() VALUES ()")
                          : QStringLiteral("(%1) VALUES (%2)")
                                .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    QSqlQuery q = conn_->run(sql, values);
    rowsAffected_ = q.numRowsAffected();
    // The new key must be in the row before readBack, which looks the row up by it.
    if (autoIndex >= 0)
        row[autoIndex] = q.lastInsertId();
    if (leftToServer)
        readBack(info, row);
}

void Query::readBack(const TableInfo& info, Row& row) {
    // Columns the insert left to the server hold its defaults now; the row
    // shows them as stored. Only a row named by its whole key is read: a
    // table without one cannot tell the new row from an equal older one.
    if (!info.hasPrimaryKey())
        return;
    QStringList cols;
    QVector<int> indexes;
    for (const ColumnInfo& col : info.columns) {
        const Field* f = findField(col.name);
        if (!f) {
            // With part of the key absent from the dataset the row cannot be found, and
            // whereForRow would throw although the insert has already succeeded; the row simply
            // keeps its nulls.
            if (col.primaryKey)
                return;
            continue;
        }
        cols << QLatin1Char('`') + col.name + QLatin1Char('`');
        indexes << f->index();
    }
    QVariantList values;
    const QString sql =
        QStringLiteral("SELECT %1 FROM `%2` WHERE ").arg(cols.join(QLatin1Char(',')), info.name) +
        whereForRow(info, row, values);
    QSqlQuery q = conn_->run(sql, values);
    if (q.next())
        for (int k = 0; k < indexes.size(); ++k)
            row[indexes[k]] = q.value(k);
}

QString Query::whereForRow(const TableInfo& info, const Row& row, QVariantList& values) const {
    // A row is named by its whole key, or by every column of a table without
    // one. A dataset that lacks any of them could reach another row, so it
    // writes nothing.
    const bool byKey = info.hasPrimaryKey();
    QStringList conds;
    for (const ColumnInfo& col : info.columns) {
        if (byKey && !col.primaryKey)
            continue;
        const Field* f = findField(col.name);
        if (!f)
            throw DatabaseError(
                QStringLiteral("%1: não é possível identificar o registro").arg(objectName()));
        // "<=>" is MySQL's equality that also matches null with null; with "=" a row holding a
        // null would not be found.
        conds << QStringLiteral("`%1` <=> ?").arg(col.name);
        // Values are appended after those already in the list, so an UPDATE has its SET values
        // first, in the order of the marks.
        values << row[f->index()];
    }
    // In a table without a key, several rows may be equal; the limit lets a write touch just one
    // of them.
    return conds.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1");
}

// Writes only the columns that changed and finds the row by its old values, so a changed key still
// reaches the right record. Changing qty from 5 to 7 where the key id is 12 sets `qty` with 7 and
// searches `id` with 12.
void Query::writeUpdate(const TableInfo& info, const Row& before, const Row& after) {
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        const ColumnInfo* col = info.column(fields_[i]->fieldName());
        if (!col || before[i] == after[i])
            continue;
        sets << QStringLiteral("`%1` = ?").arg(col->name);
        values << after[i];
    }
    // With nothing changed no statement is sent, and rowsAffected_ keeps its former value.
    if (sets.isEmpty())
        return;
    const QString sql = QStringLiteral("UPDATE `%1` SET %2 WHERE ")
                            .arg(info.name, sets.join(QStringLiteral(", "))) +
                        whereForRow(info, before, values);
    QSqlQuery q = conn_->run(sql, values);
    rowsAffected_ = q.numRowsAffected();
}

void Query::deleteRecord() {
    // A record still being inserted is not on the server yet, so deleting it is only a cancel.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit)
        cancel();
    if (!isActive() || current_ < 0)
        throw DatabaseError(QStringLiteral("%1: não há registro para excluir").arg(objectName()));
    const TableInfo& info = conn_->tableInfo(updateTable());
    QVariantList values;
    const QString sql = QStringLiteral("DELETE FROM `%1` WHERE ").arg(info.name) +
                        whereForRow(info, rows_[current_], values);
    QSqlQuery q = conn_->run(sql, values);
    rowsAffected_ = q.numRowsAffected();
    const int removed = current_;
    // The row leaves memory only after the DELETE has run, so a throw from the server call keeps
    // it in the list.
    rows_.erase(rows_.begin() + removed);
    // The removal is announced before the next row is fetched into its
    // place, so a grid counts the row that leaves and the row that arrives.
    emit rowRemoved(removed);
    fetchUntil(removed);
    if (rows_.empty()) {
        setCurrent(-1);
        eof_ = bof_ = true;
    } else {
        // The row after the removed one moves into its index; when the last is removed, the one
        // before becomes current. Removing index 2 of three rows gives min(2, 1), that is 1.
        setCurrent(std::min(removed, fetchedRows() - 1));
    }
}

} // namespace qv
