#pragma once
#include "platform/ui/PickTarget.h"

#include <QDialog>
#include <QVariantMap>

namespace qv::test {

// Stands in for a lookup window of another folder: once shown it picks
// `row` (columns and their texts) with `gesture` for the window that opened
// it and closes with result 1, or closes with 0 when it was opened plainly
// or its opener takes nothing from the pick.
class FakeLookup : public QDialog {
public:
    FakeLookup(QVariantMap row, PickedRow::Gesture gesture, QWidget* parent);

    // Registers the stand-in under `className` until unregistered.
    static void install(const QString& className, const QVariantMap& row,
                        PickedRow::Gesture gesture = PickedRow::Gesture::Enter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QVariantMap row_;
    PickedRow::Gesture gesture_;
};

} // namespace qv::test
