#pragma once
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

namespace qv {

// Draws each grid row's text, highlighted or not, in the colour that
// `colourOf` gives for the row (an order's state, a late date).
class RowTextColour : public QStyledItemDelegate {
public:
    using ColourOf = std::function<QColor(int row)>;
    RowTextColour(ColourOf colourOf, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ColourOf colourOf_;
};

} // namespace qv
