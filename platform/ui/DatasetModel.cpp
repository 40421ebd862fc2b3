/*
 * Presents a query's fetched rows to Qt item views. The query's signals drive the model: opening
 * and closing reset it, while fetched, inserted, removed and changed rows become the matching
 * model notifications. After construction, shownRows_ changes only between a begin and an end
 * call, so views never see a row count they were not told of. fieldIndex() maps model columns to
 * query fields for both cells and headings.
 */
#include "platform/ui/DatasetModel.h"
#include "platform/db/Query.h"

namespace qv {

DatasetModel::DatasetModel(Query* query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {
    auto reset = [this] {
        beginResetModel();
        shownRows_ = query_ && query_->isActive() ? query_->fetchedRows() : 0;
        endResetModel();
    };
    connect(query, &Query::opened, this, reset);
    connect(query, &Query::closed, this, reset);
    connect(query, &Query::rowsFetched, this, [this](int, int last) {
        // Insertion starts at the rows already shown, not at the signal's first row, so a repeated
        // report adds nothing. With 200 shown and a last of 399, rows 200 to 399 are inserted.
        if (last + 1 > shownRows_) {
            beginInsertRows(QModelIndex(), shownRows_, last);
            shownRows_ = last + 1;
            endInsertRows();
        }
    });
    connect(query, &Query::rowInserted, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        shownRows_ = query_->fetchedRows();
        endInsertRows();
    });
    connect(query, &Query::rowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        shownRows_ = query_->fetchedRows();
        endRemoveRows();
    });
    connect(query, &Query::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    // The query may have been opened before the model existed, in which case its opened signal has
    // already passed. It must not be null here.
    shownRows_ = query->isActive() ? query->fetchedRows() : 0;
}

void DatasetModel::setColumns(const QStringList& fieldNames, const QStringList& titles) {
    beginResetModel();
    columns_ = fieldNames;
    titles_ = titles;
    endResetModel();
}

// Without configured columns, model columns are the query's fields in order. Otherwise the name is
// looked up, and -1 marks a closed query, a column out of range or an unknown field.
int DatasetModel::fieldIndex(int column) const {
    if (!query_ || !query_->isActive())
        return -1;
    if (columns_.isEmpty())
        return column < query_->fieldCount() ? column : -1;
    if (column >= columns_.size())
        return -1;
    const Field* f = query_->findField(columns_[column]);
    return f ? f->index() : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    if (!columns_.isEmpty())
        return columns_.size();
    return query_ && query_->isActive() ? query_->fieldCount() : 0;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !query_)
        return QVariant();
    const int fi = fieldIndex(index.column());
    // An unknown field name leaves an empty column instead of failing.
    if (fi < 0)
        return QVariant();
    Field& f = query_->field(fi);
    const QVariant v = query_->valueAt(index.row(), fi);
    if (role == Qt::DisplayRole)
        return f.formatForDisplay(v);
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && f.isNumeric())
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // An empty or absent title falls back to the configured field name, then to the query's own
    // field name.
    if (section < titles_.size() && !titles_[section].isEmpty())
        return titles_[section];
    if (section < columns_.size())
        return columns_[section];
    const int fi = fieldIndex(section);
    return fi >= 0 ? query_->field(fi).fieldName() : QVariant();
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && query_ && query_->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    // Fetches in batches of 200; the new rows reach the views through the rowsFetched handler, so
    // nothing is announced here.
    if (!parent.isValid() && query_)
        query_->fetchMore(200);
}

} // namespace qv
