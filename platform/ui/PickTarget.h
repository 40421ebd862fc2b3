#pragma once
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QLineEdit;

namespace qv {

// A row picked in a lookup window: the gesture that picked it and its
// columns as text.
struct PickedRow {
    enum class Gesture { Enter, DoubleClick };
    Gesture gesture = Gesture::Enter;
    std::function<QString(const QString& column)> text; // "codigo", "cpf", "nome"
};

// What a lookup's pick writes back into the window that opened it (F10 in a
// code field). The opener hands it to WindowRegistry::openLookup, so a
// lookup window names none of the windows that use it.
class PickTarget {
public:
    // The opener's own code; it returns false when it takes nothing from
    // this pick, and the lookup then acts as when opened plainly.
    using Callback = std::function<bool(const PickedRow& row)>;

    PickTarget(Callback callback);
    // The row's `column` into every one of `edits`, whatever the gesture.
    PickTarget(std::initializer_list<QLineEdit*> edits,
               const QString& column = QStringLiteral("codigo"));

    // Hands the picked row over; false when the opener took nothing.
    bool write(const PickedRow& row) const;

    // Writes a picked value as every pick does: the text with the caret at
    // its start and the whole text selected.
    static void put(QLineEdit* edit, const QString& text);

private:
    Callback callback_;
};

} // namespace qv
