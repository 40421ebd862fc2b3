/*
 * Reads rows through a cursor, from an open dataset or from memory; a column that is not found
 * gives an invalid QVariant instead of an error.
 */
#include "platform/report/RowSource.h"
#include "platform/db/Query.h"

namespace qv {

RowSource::~RowSource() = default;

void QueryRows::first() {
    fields_.clear(); // a reopened dataset has new fields
    if (query_.isActive())
        query_.first();
}

void QueryRows::next() {
    query_.next();
}

void QueryRows::prior() {
    query_.prior();
}

bool QueryRows::eof() const {
    return !query_.isActive() || query_.eof();
}

QVariant QueryRows::value(const QString& column) const {
    auto it = fields_.find(column);
    if (it == fields_.end())
        it = fields_.insert(column, query_.findField(column));
    // A failed lookup is cached as null too, so an unknown column is searched for once until
    // first() clears the cache.
    if (!it.value())
        return {};
    return it.value()->value();
}

TableRows::TableRows(const QStringList& columns) {
    for (int i = 0; i < columns.size(); ++i)
        index_.insert(columns[i].toLower(), i);
}

QVariant TableRows::value(const QString& column) const {
    // Names match in any case; a row shorter than the column list reads as invalid.
    const int i = index_.value(column.toLower(), -1);
    if (i < 0 || current_ >= rows_.size() || i >= rows_[current_].size())
        return {};
    return rows_[current_].at(i);
}

} // namespace qv
