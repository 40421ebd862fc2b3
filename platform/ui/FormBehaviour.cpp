#include "platform/ui/FormBehaviour.h"
#include "platform/core/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qv {

namespace {

// The edit that takes the clerk's typing in `w`: the edit itself, or the
// line edit of an editable combo box.
QLineEdit* typingEdit(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return nullptr;
}

// Runs a handler; nothing may escape into Qt's signal delivery: a failure
// of a handler is shown as its text, as any other error of a window. False
// when it threw.
bool runHandler(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& ex) {
        dialogs::error(QString::fromUtf8(ex.what()));
        return false;
    }
}

} // namespace

FormBehaviour::FormBehaviour(QWidget* form) : QObject(form), form_(form) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &FormBehaviour::onFocusChanged);
}

FormBehaviour::~FormBehaviour() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void FormBehaviour::setExitHandler(QWidget* control, std::function<void()> handler) {
    for (auto& e : exits_)
        if (e.control == control) {
            e.handler = std::move(handler);
            return;
        }
    exits_.append({control, std::move(handler)});
}

void FormBehaviour::setEnterHandler(QWidget* control, std::function<void()> handler) {
    for (auto& e : enters_)
        if (e.control == control) {
            e.handler = std::move(handler);
            return;
        }
    enters_.append({control, std::move(handler)});
}

bool FormBehaviour::belongsToForm(const QWidget* w) const {
    return w && form_ && w->window() == form_.data();
}

bool FormBehaviour::takesFocusColour(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

void FormBehaviour::selectNext(QWidget* from) {
    if (!form_)
        return;
    QWidget* start = from ? from : QApplication::focusWidget();
    if (!belongsToForm(start))
        start = form_;
    // Walk the tab chain to the next control that can take the focus.
    QWidget* w = start->nextInFocusChain();
    while (w && w != start) {
        if (belongsToForm(w) && w->isVisibleTo(form_) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

bool FormBehaviour::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::FocusIn) {
        auto* w = static_cast<QWidget*>(watched);
        if (belongsToForm(w)) {
            focusedIn_ = w;
            focusReason_ = static_cast<QFocusEvent*>(event)->reason();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!belongsToForm(w))
        return false;
    // A key that travels up the parents passes the filter once per widget;
    // the window looks at it only once, at the widget it was aimed at.
    QWidget* target = QApplication::focusWidget();
    if (target ? w != target : w != form_.data())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (keyPreview_ && keyPreview_(key))
        return true;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->click();
            return true;
        }
        selectNext(w);
        return true;
    }
    return false;
}

void FormBehaviour::refocus(QWidget* control) {
    ++refusals_;
    if (!belongsToForm(control) || !control->isEnabled() || !control->isVisibleTo(form_))
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (QLineEdit* edit = typingEdit(control))
        edit->selectAll();
}

bool FormBehaviour::leave(QWidget* control) {
    if (inExit_ || !control)
        return true;
    const quint64 before = refusals_;
    for (const auto& e : exits_) {
        if (e.control != control || !e.handler)
            continue;
        const auto handler = e.handler; // the handler may replace its own entry
        inExit_ = true;
        // A handler that refused what the control holds sends the clerk
        // back to it, whatever control the focus was going to: typing on
        // would land in another field and be saved there.
        if (!runHandler(handler))
            refocus(control);
        inExit_ = false;
        break;
    }
    return refusals_ == before;
}

void FormBehaviour::highlight(QWidget* w) {
    if (!saved_.contains(w)) {
        saved_.insert(w, {w->palette(), w->testAttribute(Qt::WA_SetPalette)});
        connect(w, &QObject::destroyed, this, [this, w] { saved_.remove(w); });
    }
    QPalette p = w->palette();
    p.setColor(QPalette::Base, focusColour());
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable())
        p.setColor(QPalette::Button, focusColour());
    w->setPalette(p);
}

void FormBehaviour::restore(QWidget* w) {
    auto it = saved_.find(w);
    if (it == saved_.end())
        return;
    w->setPalette(it->ownPalette ? it->palette : QPalette());
    saved_.erase(it);
}

// Whether `now` (the control that just got the focus) was entered so that
// its text is to be selected whole: from the keyboard or by the program, not
// by a click nor by its window getting the focus back.
bool FormBehaviour::selectsOnEntry(const QWidget* now) const {
    if (!focusedIn_ || (focusedIn_ != now && focusedIn_->parentWidget() != now))
        return false;
    switch (focusReason_) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
        // The window's first control, or one the program chose while
        // another window was up.
        return now != lastFocused_;
    default:
        return false;
    }
}

void FormBehaviour::onFocusChanged(QWidget* old, QWidget* now) {
    // A combo box's line edit reports focus for the combo itself.
    auto owner = [](QWidget* w) -> QWidget* {
        if (w && w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()))
            return w->parentWidget();
        return w;
    };
    old = owner(old);
    now = owner(now);
    const bool entering = now && belongsToForm(now);
    const bool selectWhole = entering && selectsOnEntry(now);
    if (entering)
        lastFocused_ = now;
    const auto selectTyping = [&] {
        if (QLineEdit* edit = typingEdit(now); edit && !edit->text().isEmpty())
            edit->selectAll();
    };
    if (old && belongsToForm(old) && takesFocusColour(old))
        restore(old);
    if (now && belongsToForm(now) && takesFocusColour(now))
        highlight(now);

    if (!old || !belongsToForm(old) || !entering || old == now) {
        if (selectWhole)
            selectTyping();
        return;
    }
    const quint64 move = ++moves_;
    const auto* entered = qobject_cast<QLineEdit*>(now);
    const bool wholeTextSelected = entered && entered->selectedText() == entered->text();
    leave(old);
    // An exit handler that moved the focus made its own entering.
    if (move != moves_ || owner(QApplication::focusWidget()) != now)
        return;
    // An edit entered with its whole text selected keeps it so when the
    // exit handler just wrote that text (a quantity proposed on leaving the
    // code field is typed over, not added to).
    if (selectWhole)
        selectTyping();
    else if (auto* edit = qobject_cast<QLineEdit*>(now); edit && wholeTextSelected)
        edit->selectAll();
    for (const auto& e : enters_) {
        if (e.control != now || !e.handler)
            continue;
        const auto handler = e.handler;
        runHandler(handler);
        break;
    }
}

} // namespace qv
