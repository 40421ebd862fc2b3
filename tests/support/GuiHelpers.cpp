#include "tests/support/GuiHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTest>
#include <QWidget>

namespace qv::test {

bool activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

QStringList enterPath(QWidget* start, int times) {
    start->setFocus();
    QStringList path;
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* f = QApplication::focusWidget();
        if (f && qobject_cast<QComboBox*>(f->parentWidget()))
            f = f->parentWidget();
        path << (f ? f->objectName() : QStringLiteral("(nenhum)"));
    }
    return path;
}

int highlightedRow(const QAbstractItemView& view) {
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    const QModelIndex current = view.currentIndex();
    if (selected.isEmpty() && !current.isValid())
        return -1;
    if (selected.size() != 1 || !current.isValid() || selected[0].row() != current.row())
        return -2;
    return current.row();
}

void clickRow(QAbstractItemView& view, int row) {
    const QRect r = view.visualRect(view.model()->index(row, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace qv::test
