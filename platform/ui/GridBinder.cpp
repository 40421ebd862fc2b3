#include "platform/ui/GridBinder.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/ui/DatasetModel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTableView>

namespace qv {

GridBinder::GridBinder(QTableView* view, Query* query)
    : QObject(view), view_(view), query_(query), model_(new DatasetModel(query, this)) {
    view->setModel(model_);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The model's own handlers run first (they were connected first), so the
    // highlight is placed on rows the grid already counts.
    connect(model_, &QAbstractItemModel::modelReset, this, &GridBinder::showCurrent);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &GridBinder::showCurrent);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &GridBinder::showCurrent);
    connect(query, &Query::currentChanged, this, &GridBinder::showCurrent);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { viewMoved(index); });
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    showCurrent();
}

bool GridBinder::editing() const {
    if (frozen_ && frozen_())
        return true;
    return query_ &&
           (query_->state() == Query::State::Edit || query_->state() == Query::State::Insert);
}

int GridBinder::currentRow() const {
    if (!query_ || !query_->isActive() || query_->state() == Query::State::Insert)
        return -1;
    const int row = query_->recNo() - 1;
    return row < model_->rowCount() ? row : -1;
}

void GridBinder::showCurrent() {
    if (!view_ || showing_)
        return;
    const QScopedValueRollback<bool> guard(showing_, true);
    QItemSelectionModel* selection = view_->selectionModel();
    const int row = currentRow();
    if (row < 0 || model_->columnCount() == 0) {
        selection->clearSelection();
        selection->clearCurrentIndex();
        return;
    }
    const int column = std::max(0, view_->currentIndex().column());
    const QModelIndex index = model_->index(row, std::min(column, model_->columnCount() - 1));
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index);
}

void GridBinder::viewMoved(const QModelIndex& index) {
    if (showing_ || !query_)
        return;
    if (index.isValid() && query_->isActive() && !editing() && index.row() != currentRow())
        dialogs::attempt([&] { query_->moveTo(index.row()); });
    // The dataset has the last word: a row it could not reach, or a move
    // refused while editing, puts the highlight back where the dataset is.
    showCurrent();
}

bool GridBinder::eventFilter(QObject* watched, QEvent* event) {
    if (!editing() || !view_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // A click on another row would post the pending row behind the
        // window's back; the row stays until the window saves or cancels it.
        return watched == view_->viewport();
    case QEvent::KeyPress:
        if (watched == view_) {
            // Keys that move between rows (and typed letters, which search
            // the grid) do nothing; Enter, Esc and Tab go on to the window.
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                return false;
            default:
                return true;
            }
        }
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace qv
