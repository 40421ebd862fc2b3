/*
 * A dialog that picks by itself: the registry builds it for the installed class name, and showing
 * it writes the row to the pick target and closes it.
 */
#include "tests/support/FakeLookup.h"
#include "platform/ui/WindowRegistry.h"

#include <QTimer>

namespace qv::test {

FakeLookup::FakeLookup(QVariantMap row, PickedRow::Gesture gesture, QWidget* parent)
    : QDialog(parent), row_(std::move(row)), gesture_(gesture) {}

void FakeLookup::install(const QString& className, const QVariantMap& row,
                         PickedRow::Gesture gesture) {
    WindowRegistry::registerWindow(className, [row, gesture](QWidget* parent) {
        return new FakeLookup(row, gesture, parent);
    });
}

void FakeLookup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero timer lets the show event finish before done() closes the dialog.
    QTimer::singleShot(0, this, [this] {
        const PickTarget* target = WindowRegistry::pickTarget(this);
        const PickedRow row{
            gesture_, [this](const QString& column) { return row_.value(column).toString(); }};
        done(target && target->write(row) ? 1 : 0);
    });
}

} // namespace qv::test
