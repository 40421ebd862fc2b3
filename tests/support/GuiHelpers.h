#pragma once
#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QTableView;
class QWidget;

namespace qv::test {

// Shows `w` and makes it the active window, as a click on it would; false
// when the platform never reports it active.
bool activate(QWidget& w);

// The row a grid shows highlighted: -1 when none is, -2 when the selected
// row and the current row of the grid disagree (or several rows are selected).
int highlightedRow(const QAbstractItemView& view);
// Clicks a grid row (its first column) with the mouse.
void clickRow(QAbstractItemView& view, int row);

// The texts a clerk cannot read whole in a shown grid: a title or a shown
// cell wider than its column, or a column that lies (partly) past the
// grid's right edge. Empty when every column shows whole.
QStringList cutTexts(const QTableView& view);
// Whether an edit shows its whole text.
bool showsWhole(const QLineEdit& edit);

// The texts a combo box lists, in order.
QStringList itemTexts(const QComboBox& box);

// What of a shown window lies outside its screen's free area, counting above
// it the window manager's title bar (40 pixels where the window manager has
// not told its frame): empty when the whole window shows and its title bar
// is there to move it by.
QStringList outsideScreen(const QWidget& window);

// The control holding the focus, by name (a combo box for its text field),
// and whether its whole text is selected, so the next key replaces it.
QString focused();
bool wholeTextSelected();

// Puts the focus on `start`, presses Enter `times` times as a clerk typing
// through a window does, and returns the names of the controls the focus
// went to (a combo box for its text field).
QStringList enterPath(QWidget* start, int times);

// Runs `act` on the modal window of class T as soon as one is showing. The
// watch ends when the returned timer goes away (at the end of the test).
template <class T> std::unique_ptr<QTimer> whenModal(std::function<void(T*)> act) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), act] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            t->stop();
            act(w);
        }
    });
    timer->start();
    return timer;
}

} // namespace qv::test
