#pragma once
// The checkout's control makers and field readers, shared by the files of
// its panels. Included by those files only.
#include "platform/locale/RegionalSettings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "routines/AmountBounds.h"
#include "sales/PaymentEntry.h"

#include <QComboBox>
#include <QDate>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <optional>

namespace qv::checkout {

// A money field's value; empty text reads as nothing, and a text that is no
// amount (no number, a third decimal, below zero or too large) throws the
// refusal that names the field (its caption).
inline std::optional<double> amountOf(const QLineEdit* e, const QString& field) {
    if (e->text().trimmed().isEmpty())
        return std::nullopt;
    return ReadTypedMoney(field, e->text());
}

// A total the window writes itself, or a field whose exit already refused a
// text that is no number: its value, else 0.
inline double amountOrZero(const QLineEdit* e) {
    return BrazilianNumber(e->text()).value_or(0.0);
}

inline QString dateText(const QDate& d) {
    return d.toString(RegionalSettings::current().shortDateFormat);
}

inline QDate dateOf(const QString& text) {
    return QDate::fromString(text.trimmed(), RegionalSettings::current().shortDateFormat);
}

inline QFont pixelFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

inline QLineEdit* digitsEdit(QWidget* parent, const char* name) {
    auto* e = named(new QLineEdit(parent), name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

inline TEditAlinh* moneyEdit(QWidget* parent, const char* name, bool readOnly = false) {
    auto* e = named(new TEditAlinh(parent), name);
    e->setAlinhamento(TEditAlinh::taRightJustify);
    e->setReadOnly(readOnly);
    return e;
}

inline QLabel* caption(const QString& text, QWidget* parent, const QString& colour = QString()) {
    auto* l = new QLabel(text, parent);
    if (!colour.isEmpty())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return l;
}

// A payment kind box: a kind of the list or a shortcut digit, never a kind
// the clerk did not choose (no completion as the clerk types).
inline QComboBox* kindCombo(QWidget* parent, const char* name) {
    QComboBox* c = controls::combo(parent, name);
    controls::typedReplacesChoice(c, PaymentEntry::shortcutTexts());
    return c;
}

} // namespace qv::checkout
