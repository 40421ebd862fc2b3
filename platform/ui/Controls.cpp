#include "platform/ui/Controls.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace qv::controls {

namespace {

// Empties a combo's text before a typed character lands on a whole choice.
class ChoiceTypedOver : public QObject {
public:
    explicit ChoiceTypedOver(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (!edit || typed.isEmpty() || !typed.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // A selection is replaced by the key anyway (the whole text, or the
        // rest a completion proposed).
        if (!edit->hasSelectedText() && !edit->text().isEmpty() &&
            combo_->findText(edit->text(), Qt::MatchExactly) >= 0)
            edit->clear();
        return false;
    }

private:
    QComboBox* combo_;
};

} // namespace

QLineEdit* upperEdit(QWidget* parent, const char* name) {
    auto* e = named<QLineEdit>(parent, name);
    e->setValidator(new UpperCaseValidator(e));
    return e;
}

TEditAlinh* moneyEdit(QWidget* parent, const char* name) {
    auto* e = named<TEditAlinh>(parent, name);
    e->setAlinhamento(TEditAlinh::taRightJustify);
    return e;
}

QComboBox* combo(QWidget* parent, const char* name, bool upper) {
    auto* c = named<QComboBox>(parent, name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (upper)
        c->lineEdit()->setValidator(new UpperCaseValidator(c));
    return c;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& hint) {
    auto* b = named<QToolButton>(parent, name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void typedReplacesChoice(QComboBox* c) {
    if (c->lineEdit())
        c->lineEdit()->installEventFilter(new ChoiceTypedOver(c));
}

void setCombo(QComboBox* c, const QString& text) {
    c->setCurrentIndex(-1);
    c->setEditText(text);
}

} // namespace qv::controls
