/*
 * Carries a picked row back into the opener's edits, through the opener's own callback or one
 * built here from a list of edits.
 */
#include "platform/ui/PickTarget.h"

#include <QLineEdit>

namespace qv {

PickTarget::PickTarget(Callback callback) : callback_(std::move(callback)) {}

PickTarget::PickTarget(std::initializer_list<QLineEdit*> edits, const QString& column) {
    // A QPointer turns null when its edit is destroyed, so an edit gone before the pick is
    // skipped.
    std::vector<QPointer<QLineEdit>> targets(edits.begin(), edits.end());
    callback_ = [targets, column](const PickedRow& row) {
        const QString value = row.text(column);
        for (QLineEdit* edit : targets)
            if (edit)
                put(edit, value);
        return true;
    };
}

bool PickTarget::write(const PickedRow& row) const {
    return callback_ && callback_(row);
}

void PickTarget::put(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
    edit->selectAll();
}

} // namespace qv
