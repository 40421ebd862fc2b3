/*
 * Holds a date as masked text, swapping underscores for spaces on reading and back on writing;
 * date() and setDate() go through that same text.
 */
#include "platform/ui/MaskedDateEdit.h"
#include "platform/locale/DateText.h"

namespace qv {

MaskedDateEdit::MaskedDateEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    setMaxLength(10);
}

QString MaskedDateEdit::text() const {
    // QLineEdit::text() drops a mask's blank positions; displayText() keeps them, so "12/__/____"
    // reads as "12/  /    ".
    QString shown = displayText();
    shown.replace(QLatin1Char('_'), QLatin1Char(' '));
    return shown;
}

void MaskedDateEdit::setText(const QString& text) {
    QString typed = text;
    typed.replace(QLatin1Char(' '), QLatin1Char('_'));
    QLineEdit::setText(typed);
}

QDate MaskedDateEdit::date() const {
    return DateOfText(text());
}

void MaskedDateEdit::setDate(const QDate& date) {
    setText(TextOfDate(date));
}

} // namespace qv
