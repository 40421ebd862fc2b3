#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

namespace qv {

class Query;

// A read-only grid model over a dataset; it fetches rows from the server as
// the grid scrolls and follows the dataset's opening, closing and edits.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Query* query, QObject* parent = nullptr);

    // Columns to show, by field name, with their titles; all fields when empty.
    void setColumns(const QStringList& fieldNames, const QStringList& titles = {});

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    int fieldIndex(int column) const;
    QPointer<Query> query_;
    QStringList columns_;
    QStringList titles_;
    int shownRows_ = 0;
};

} // namespace qv
