/*
 * Builds the month and year inputs and holds what happens on entering or leaving them. The
 * validator only keeps out characters that are not digits; the range of a month is checked when
 * leaveMonth is called.
 */
#include "treasury/MonthFieldLayout.h"
#include "platform/locale/Clock.h"
#include "treasury/MonthCalendar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace qv::MonthFieldLayout {

QLineEdit* digitsEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QLineEdit* monthEdit(QWidget* parent, const char* name) {
    auto* e = digitsEdit(parent, name, 2);
    e->setFixedWidth(40);
    return e;
}

QLineEdit* yearEdit(QWidget* parent, const char* name) {
    auto* e = digitsEdit(parent, name, 4);
    e->setFixedWidth(60);
    return e;
}

QComboBox* monthCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(MonthCalendar::upperNames());
    // Comes after addItems, since filling an empty combo selects its first item and January would
    // look chosen.
    c->setCurrentIndex(-1);
    return c;
}

void leaveMonth(QLineEdit* month) {
    // A blank month may be left, so the clerk is not held in the field.
    if (month->text().isEmpty())
        return;
    const auto m = MonthCalendar::month(month->text());
    if (!m) {
        month->setFocus();
        return;
    }
    month->setText(QString::number(*m));
}

void enterYear(QLineEdit* year) {
    if (!year->text().isEmpty())
        return;
    year->setText(QString::number(Clock::today().year()));
    // Delayed until the current event is done, as a mouse click that gives the focus would
    // otherwise drop the selection.
    QTimer::singleShot(0, year, &QLineEdit::selectAll);
}

} // namespace qv::MonthFieldLayout
