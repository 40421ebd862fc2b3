#include "platform/ui/TextFit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <algorithm>

namespace qv {
namespace {

// What an item view's cell adds around its text: the delegate's margin on
// each side and the grid line.
int cellMargin(const QAbstractItemView* view) {
    const int side = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return 2 * side + 2;
}

} // namespace

void fitColumns(QTableView* view, const QList<ColumnFit>& columns) {
    QHeaderView* header = view->horizontalHeader();
    const QFontMetrics fm(view->font());
    const int margin = cellMargin(view);
    int total = 0;
    for (int i = 0; i < columns.size() && i < header->count(); ++i) {
        const int width =
            std::max(fm.horizontalAdvance(columns[i].sample) + margin, header->sectionSizeHint(i));
        header->resizeSection(i, width);
        if (columns[i].stretch)
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        total += width;
    }
    if (!view->verticalHeader()->isHidden())
        total += std::max(view->verticalHeader()->sizeHint().width(),
                          fm.horizontalAdvance(QStringLiteral("9999")) + 2 * margin);
    total += 2 * view->frameWidth() +
             view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // A grid of many columns scrolls sideways rather than push its window off
    // the screen.
    if (const QScreen* screen = view->screen())
        total = std::min(total, screen->availableGeometry().width() - 80);
    view->setMinimumWidth(total);
}

void fitToText(QLineEdit* edit, const QString& sample) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QFontMetrics fm(edit->font());
    const QMargins text = edit->textMargins();
    // QLineEdit keeps two pixels on each side of its text, and one for the
    // cursor.
    const int width = fm.horizontalAdvance(sample) + 2 * 2 + 1 + text.left() + text.right();
    const QSize size = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                       QSize(width, fm.height()), edit);
    edit->setMinimumWidth(size.width());
}

void fitToText(QComboBox* combo, const QString& sample) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QFontMetrics fm(combo->font());
    const QSize size = combo->style()->sizeFromContents(
        QStyle::CT_ComboBox, &option, QSize(fm.horizontalAdvance(sample) + 2 * 2 + 1, fm.height()),
        combo);
    combo->setMinimumWidth(size.width());
}

void fitPopup(QComboBox* combo) {
    // The list's own delegate measures its entries, with whatever it draws
    // beside the text.
    QAbstractItemView* list = combo->view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

} // namespace qv
