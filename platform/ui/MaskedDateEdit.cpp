#include "platform/ui/MaskedDateEdit.h"
#include "platform/locale/RegionalSettings.h"

namespace qv {

MaskedDateEdit::MaskedDateEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    setMaxLength(10);
}

QString MaskedDateEdit::text() const {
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
    return dateOf(text());
}

void MaskedDateEdit::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(RegionalSettings::current().shortDateFormat)
                           : QString());
}

QDate MaskedDateEdit::dateOf(const QString& text) {
    if (text.size() != 10 || text.contains(QLatin1Char(' ')))
        return QDate();
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

} // namespace qv
