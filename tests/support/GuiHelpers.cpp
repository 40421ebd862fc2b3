/*
 * Drives widgets as a user would and reports what that user would see, for tests to compare. The
 * input helpers send key and mouse events through QTest, while the others measure geometry,
 * selection and focus without changing them. Problems come back as lists of texts, where an empty
 * list means nothing was found.
 */
#include "tests/support/GuiHelpers.h"
#include "platform/ui/ScreenFit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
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
        // The key goes to whatever holds the focus now, so each Enter starts from where the
        // previous one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* f = QApplication::focusWidget();
        if (f && qobject_cast<QComboBox*>(f->parentWidget()))
            f = f->parentWidget();
        path << (f ? f->objectName() : QStringLiteral("(nenhum)"));
    }
    return path;
}

QStringList cutTexts(const QTableView& view) {
    QStringList cut;
    const QHeaderView* header = view.horizontalHeader();
    // sizeHintForColumn() is protected in QTableView but public in its base class, so it is called
    // through the base.
    const QAbstractItemView& base = view; // the hint over the shown rows
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString title = view.model()->headerData(c, Qt::Horizontal).toString();
        const int width = header->sectionSize(c);
        if (header->sectionSizeHint(c) > width)
            cut << QStringLiteral("título ") + title;
        if (base.sizeHintForColumn(c) > width)
            cut << QStringLiteral("coluna ") + title;
        // A column starting at 180 and 50 wide ends at 230, past the edge of a 200 pixel viewport.
        if (header->sectionViewportPosition(c) + width > view.viewport()->width())
            cut << QStringLiteral("fora da grade ") + title;
    }
    return cut;
}

// Rebuilds the style option by hand to ask the style for the area left inside the frame, then
// takes off the text margins. A contents area 100 pixels wide leaves 96 for the text.
bool showsWhole(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QRect contents = edit.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                               .marginsRemoved(edit.textMargins());
    // QLineEdit keeps two pixels on each side of its text.
    return edit.fontMetrics().horizontalAdvance(edit.displayText()) <= contents.width() - 4;
}

QStringList itemTexts(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

QStringList outsideScreen(const QWidget& window) {
    const QRect room = window.screen()->availableGeometry();
    const QRect client = window.geometry();
    QRect outer = window.frameGeometry();
    // A frame that starts no higher than the client area has no title bar counted yet, so room for
    // one is added: a client top at 30 gives an outer top of -10, above a screen that starts at 0.
    if (outer.top() >= client.top())
        outer.setTop(client.top() - kTitleBarRoom);
    QStringList out;
    if (outer.top() < room.top())
        out << QStringLiteral("barra de título acima da tela");
    if (outer.bottom() > room.bottom())
        out << QStringLiteral("abaixo da tela");
    if (outer.left() < room.left())
        out << QStringLiteral("à esquerda da tela");
    if (outer.right() > room.right())
        out << QStringLiteral("à direita da tela");
    return out;
}

int highlightedRow(const QAbstractItemView& view) {
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    const QModelIndex current = view.currentIndex();
    // A current cell without a selected row, or the reverse, is a disagreement and falls through
    // to -2.
    if (selected.isEmpty() && !current.isValid())
        return -1;
    if (selected.size() != 1 || !current.isValid() || selected[0].row() != current.row())
        return -2;
    return current.row();
}

void clickRow(QAbstractItemView& view, int row) {
    // visualRect() is in viewport coordinates, which is why the click goes to the viewport and not
    // to the view.
    const QRect r = view.visualRect(view.model()->index(row, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
}

QString focused() {
    QWidget* f = QApplication::focusWidget();
    if (f && f->parentWidget() && qobject_cast<QComboBox*>(f->parentWidget()))
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

bool wholeTextSelected() {
    QWidget* f = QApplication::focusWidget();
    // A combo box that is not editable has no line edit, so the result is then false.
    if (auto* c = qobject_cast<QComboBox*>(f))
        f = c->lineEdit();
    auto* e = qobject_cast<QLineEdit*>(f);
    // selectionStart() is -1 without a selection, so an empty field passes: -1 is not above 0 and
    // both lengths are 0.
    return e && e->selectionStart() <= 0 && e->selectionLength() == e->displayText().size();
}

} // namespace qv::test
