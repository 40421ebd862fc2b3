#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QModelIndex;
class QTableView;

namespace qv {

class DatasetModel;
class Query;

// Shows a dataset in a grid and keeps the grid's highlighted row and the
// dataset's current row the same at every moment, both ways: a row chosen in
// the grid becomes the current row, and whatever moves the dataset (its
// navigation, a search, a reopening, an insert, a post, a cancel, a delete)
// moves the highlight. While the dataset edits or inserts a row, the grid
// cannot move it (the pending row is saved or cancelled by its window); an
// inserted row not yet posted is no grid row, so no row is highlighted.
//
// The binder owns the grid's model and lives as long as the grid; the grid
// keeps this model for its lifetime.
class GridBinder : public QObject {
    Q_OBJECT
public:
    GridBinder(QTableView* view, Query* query);

    DatasetModel* model() const { return model_; }
    // Also holds the grid still while `frozen` says so: a window that edits
    // its record in its own fields, with the dataset still browsing.
    void setFrozen(std::function<bool()> frozen) { frozen_ = std::move(frozen); }

private:
    // The grid row of the dataset's current row; -1 for none.
    int currentRow() const;
    bool editing() const;
    void showCurrent();
    void viewMoved(const QModelIndex& index);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QTableView> view_;
    QPointer<Query> query_;
    DatasetModel* model_;
    bool showing_ = false;
    std::function<bool()> frozen_;
};

} // namespace qv
