#pragma once

class QComboBox;
class QLineEdit;
class QWidget;

namespace qv {

// The month and year fields of the treasury's month windows: digits only;
// leaving a month outside 1 to 12 keeps the focus there, without a
// message, and a month is rewritten without leading zeros ("03" is 3);
// entering an empty year fills it with the current year, selected.
namespace MonthFieldLayout {

QLineEdit* monthEdit(QWidget* parent, const char* name);
QLineEdit* yearEdit(QWidget* parent, const char* name);
// A digits-only field of any length (the short code).
QLineEdit* digitsEdit(QWidget* parent, const char* name, int maxLength);
// A drop-down list of "JANEIRO" .. "DEZEMBRO", nothing chosen; the month is
// the chosen position plus one.
QComboBox* monthCombo(QWidget* parent, const char* name);
void leaveMonth(QLineEdit* month);
void enterYear(QLineEdit* year);

} // namespace MonthFieldLayout
} // namespace qv
