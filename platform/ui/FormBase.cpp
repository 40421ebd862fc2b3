/*
 * Keeps a list of live windows for lookup by class name, and turns refused input into a message
 * followed by focus on the field at fault. Refusals end in the behaviour's refocus, whose count
 * lets leaveFocusedField tell a save whether the exit handler let the field go. Key presses meet
 * the preview set in the constructor first; an Esc that nobody consumes ends in keyPressEvent,
 * which swallows it.
 */
#include "platform/ui/FormBase.h"
#include "platform/core/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv {

namespace {

// Whether a field holds nothing the clerk typed: an edit with no letter or
// digit (a date mask's "  /  /    " included), an empty combo or memo.
bool isBlank(const QWidget* field) {
    const auto empty = [](const QString& text) {
        for (QChar c : text)
            if (c.isLetterOrNumber())
                return false;
        return true;
    };
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return empty(edit->text());
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return empty(combo->currentText());
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(field))
        return empty(memo->toPlainText());
    // Other kinds of control, and a null pointer, count as filled, so refuseFirstBlank passes over
    // them.
    return false;
}

} // namespace

QList<FormBase*>& FormBase::liveForms() {
    static QList<FormBase*> forms;
    return forms;
}

FormBase::FormBase(QWidget* parent) : QDialog(parent), behaviour_(this) {
    behaviour_.setKeyPreview([this](QKeyEvent* e) { return formKeyPress(e); });
    liveForms().append(this);
}

FormBase::~FormBase() {
    // Without this, globalInstance would go on to read a destroyed window.
    liveForms().removeAll(this);
}

QString FormBase::className() const {
    const QString full = QString::fromLatin1(metaObject()->className());
    // "qv::FormBase" has its last "::" at 2, so the text from 4 on, "FormBase", is returned.
    const int at = full.lastIndexOf(QLatin1String("::"));
    return at < 0 ? full : full.mid(at + 2);
}

FormBase* FormBase::globalInstance(const QString& className) {
    // Windows are appended as they are built, so the oldest one still holding its reference wins.
    for (FormBase* f : liveForms())
        if (f->global_ && f->className() == className)
            return f;
    return nullptr;
}

void FormBase::refuse(QWidget* field, const QString& message) {
    refuse(field, message, DialogIcon::Error);
}

void FormBase::refuse(QWidget* field, const QString& message, DialogIcon icon) {
    dialogs::message(message, QStringLiteral("Atenção"), icon);
    behaviour_.refocus(field);
}

void FormBase::refuseFirstBlank(const QList<QWidget*>& fields, const QString& message,
                                DialogIcon icon) {
    refuseFirstBlank(fields, message, QStringLiteral("Atenção"), icon);
}

void FormBase::refuseFirstBlank(const QList<QWidget*>& fields, const QString& message,
                                const QString& caption, DialogIcon icon) {
    // With an empty list this stays null: refocus then moves nothing but still counts a refusal.
    QWidget* first = fields.isEmpty() ? nullptr : fields.first();
    for (QWidget* field : fields)
        if (isBlank(field)) {
            first = field;
            break;
        }
    dialogs::message(message, caption, icon);
    behaviour_.refocus(first);
}

bool FormBase::leaveFocusedField() {
    QWidget* field = QApplication::focusWidget();
    // A combo box's line edit holds the focus for the combo itself.
    if (field && field->parentWidget() && qobject_cast<QComboBox*>(field->parentWidget()))
        field = field->parentWidget();
    // With the focus nowhere or in another window there is no field to leave, so the save may go
    // on.
    if (!field || field->window() != this)
        return true;
    return behaviour_.leave(field);
}

bool FormBase::formKeyPress(QKeyEvent* event) {
    // An override of formKeyPress that does not call this one loses closeOnEscape.
    if (escapeCloses_ && event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

void FormBase::keyPressEvent(QKeyEvent* event) {
    // A dialog would close on Esc; the program's windows close only where
    // their own key handler says so.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qv
