#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Field.h"

#include <QObject>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class QSqlQuery;

namespace qv {

// A named parameter of a statement (":name"); parameters are listed in the
// order of their first appearance, so callers may set them by position.
class Param {
public:
    explicit Param(const QString& name) : name_(name) {}
    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    void setValue(const QVariant& v) { value_ = v; }
    void setAsString(const QString& v) { value_ = v; }
    void setAsInteger(int v) { value_ = v; }
    void setAsFloat(double v) { value_ = v; }
    void setAsDate(const QDate& v) { value_ = v; }
    void clear() { value_ = QVariant(); }

private:
    QString name_;
    QVariant value_;
};

enum class LocateOption { None = 0, CaseInsensitive = 1, PartialKey = 2 };
inline LocateOption operator|(LocateOption a, LocateOption b) {
    return static_cast<LocateOption>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool hasOption(LocateOption set, LocateOption o) {
    return (static_cast<int>(set) & static_cast<int>(o)) != 0;
}

// The rows a statement gave, read whole on some session: the columns and
// the values of each row as a dataset holds them.
struct ReadRows {
    QSqlRecord columns;
    std::vector<QVector<QVariant>> rows;
    // Reads what is left of `q`.
    static ReadRows of(QSqlQuery& q);
};

// A dataset over one SQL statement: SQL text in lines, named parameters,
// open/execute, navigation, typed fields and, for "select ... from <table>"
// statements on one table, insert/edit/post/delete of rows.
//
// Rows are fetched from the server as they are needed; when the connection
// is closed, an open dataset fetches what is left and keeps it.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Query(Connection& connection, const QString& name = QString(),
                   QObject* parent = nullptr);
    ~Query() override;

    Connection& connection() const { return *conn_; }
    QString name() const { return objectName(); }

    // SQL text. Changing it closes the dataset.
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QString& text);
    const QStringList& sqlLines() const { return lines_; }
    QString sqlText() const { return lines_.join(QLatin1Char('\n')); }

    int paramCount() const { return static_cast<int>(params_.size()); }
    Param& param(int position);
    Param& paramByName(const QString& name);

    void open();
    // Opens on the rows its statement gave when run ahead on another
    // session (the statement and values of boundSql()).
    void open(ReadRows read);
    void close();
    // The statement open() runs, its parameters turned into '?' marks, and
    // the values they stand for.
    QString boundSql(QVariantList& values) const;
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    // Runs a statement that returns no rows; closes the dataset first.
    void execSql();
    int rowsAffected() const { return rowsAffected_; }

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty();
    int recNo() const { return current_ + 1; }
    int recordCount();
    void moveTo(int row);
    bool locate(const QString& fieldName, const QVariant& value,
                LocateOption options = LocateOption::None);

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) { return *fields_.at(index); }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name);
    // Display format kept for the column across reopenings ("#,##0.00").
    void setDisplayFormat(const QString& column, const QString& format);
    // The edit mask a text column shows its values through, kept across
    // reopenings as the display formats are.
    void setEditMask(const QString& column, const QString& mask);

    void insert();
    void append() { insert(); }
    void edit();
    void post();
    void cancel();
    void deleteRecord();

    // Row access for grids, without moving the current row.
    int fetchedRows() const { return static_cast<int>(rows_.size()); }
    bool canFetchMore() const { return cursor_ != nullptr; }
    void fetchMore(int count);
    QVariant valueAt(int row, int column) const;

    // Used by Field and Connection.
    QVariant currentValue(int column) const;
    void setCurrentValue(int column, const QVariant& value);
    void releaseCursor();
    void connectionGone();

signals:
    void opened();
    void closed();
    void rowsFetched(int first, int last);
    void currentChanged();
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);

private:
    using Row = QVector<QVariant>;
    void parseParams();
    void openColumns(const QSqlRecord& record);
    void showFirst();
    bool fetchOne();
    void fetchUntil(int row);
    void fetchAll();
    void setCurrent(int row);
    void checkBrowse(const char* action);
    QString updateTable() const;
    void writeInsert(const TableInfo& info, Row& row);
    void readBack(const TableInfo& info, Row& row);
    void writeUpdate(const TableInfo& info, const Row& before, const Row& after);
    QString whereForRow(const TableInfo& info, const Row& row, QVariantList& values) const;
    QVariant prepareForColumn(const TableInfo& info, int column, const QVariant& v) const;

    Connection* conn_;
    QStringList lines_;
    std::vector<Param> params_;
    std::unique_ptr<QSqlQuery> cursor_;
    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, QString> displayFormats_;
    QHash<QString, QString> editMasks_;
    std::vector<Row> rows_;
    Row editBuffer_;
    Row editOriginal_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    int rowsAffected_ = 0;
};

} // namespace qv
