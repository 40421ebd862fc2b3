#pragma once
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QTableView;

namespace qv {

// Sizes taken from the text a control shows, in the control's own font, so
// that a clerk reads every value whole whatever the font and the screen.

// The widest values the shop's grids and fields show, as samples.
namespace widest {
inline const QString date = QStringLiteral("00/00/0000");
inline const QString time = QStringLiteral("00:00:00");
inline const QString hourMinute = QStringLiteral("00:00");
inline const QString money = QStringLiteral("999.999,99");
// The largest amount a clerk may type in a money field.
inline const QString largestAmount = QStringLiteral("999.999.999,99");
inline const QString code = QStringLiteral("000000");
// A long name of a client or an employee; a stretching column grows past it.
inline const QString name = QStringLiteral("MARIA APARECIDA DOS SANTOS SILVA");
} // namespace widest

// One grid column: the widest text it shows (a sample such as "99.999,99"
// or "00/00/0000"); a stretching column (names, descriptions) also takes
// what the others leave of the grid's width.
struct ColumnFit {
    QString sample;
    bool stretch = false;
};
inline ColumnFit fixedColumn(const QString& sample) {
    return {sample, false};
}
inline ColumnFit stretchColumn(const QString& sample) {
    return {sample, true};
}

// Each listed column is as wide as its sample or its title, whichever is
// wider; the grid asks at least the room of all of them, so the window that
// holds it opens wide enough to show every column whole.
void fitColumns(QTableView* view, const QList<ColumnFit>& columns);

// An edit never narrower than what it takes to show `sample` whole, however
// its neighbours grow.
void fitToText(QLineEdit* edit, const QString& sample);
void fitToText(QComboBox* combo, const QString& sample);

// A combo's drop-down list as wide as its widest entry (the field itself
// keeps its width); call it after the entries are filled in.
void fitPopup(QComboBox* combo);

} // namespace qv
