/*
 * Draws a cell's text in the colour a callback gives for its row.
 */
#include "platform/ui/RowTextColour.h"

namespace qv {

RowTextColour::RowTextColour(ColourOf colourOf, QObject* parent)
    : QStyledItemDelegate(parent), colourOf_(std::move(colourOf)) {}

void RowTextColour::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // Runs first, since it fills in the palette whose text colours are then replaced.
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor colour = colourOf_(index.row());
    option->palette.setColor(QPalette::Text, colour);
    option->palette.setColor(QPalette::HighlightedText, colour);
}

} // namespace qv
