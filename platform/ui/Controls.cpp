#include "platform/ui/Controls.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>
#include <utility>

namespace qv::controls {

namespace {

// The habits of a box whose list holds the only choices. A typed character
// that would land on a whole choice empties the box first, and a text left
// in part is completed only into the one choice that begins with it.
//
// The editable combo keeps the focus itself (its line edit's focus proxy is
// the combo) and hands the keys to its line edit directly, past that edit's
// event filters; so the filter watches the combo, which gets every key and
// the focus leaving, and the line edit too, for a key sent to it alone.
class ChoiceBox : public QObject {
public:
    ChoiceBox(QComboBox* combo, QStringList alsoWhole)
        : QObject(combo), combo_(combo), alsoWhole_(std::move(alsoWhole)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != combo_ && watched != combo_->lineEdit())
            return false;
        if (event->type() == QEvent::FocusOut) {
            // Its own list opening, or another window taking the focus, is
            // no leaving of the box.
            const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                completeOnlyChoice();
        } else if (event->type() == QEvent::KeyPress) {
            typedOverChoice(static_cast<const QKeyEvent*>(event));
        }
        return false;
    }

private:
    void typedOverChoice(const QKeyEvent* key) {
        QLineEdit* edit = combo_->lineEdit();
        const QString typed = key->text();
        if (!edit || typed.isEmpty() || !typed.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return;
        // A selection is replaced by the key anyway.
        if (!edit->hasSelectedText() && !edit->text().isEmpty() &&
            (combo_->findText(edit->text(), Qt::MatchExactly) >= 0 ||
             alsoWhole_.contains(edit->text())))
            edit->clear();
    }

    // "DP" left in the box reads "DP - DUPLICATA" when no other choice
    // begins with "DP"; "D", which begins several, stays as typed for the
    // window to refuse: the clerk never gets a kind they did not choose.
    void completeOnlyChoice() {
        const QString text = combo_->currentText();
        if (text.trimmed().isEmpty() || combo_->findText(text, Qt::MatchExactly) >= 0)
            return;
        int only = -1;
        for (int i = 0; i < combo_->count(); ++i) {
            if (!combo_->itemText(i).startsWith(text, Qt::CaseInsensitive))
                continue;
            if (only >= 0)
                return;
            only = i;
        }
        if (only >= 0)
            combo_->setEditText(combo_->itemText(only));
    }

    QComboBox* combo_;
    QStringList alsoWhole_;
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

void typedReplacesChoice(QComboBox* c, const QStringList& alsoWhole) {
    if (!c->lineEdit())
        return;
    // No completion as the clerk types: a proposed rest left in the box on
    // leaving it would be taken for a kind chosen.
    c->setCompleter(nullptr);
    auto* box = new ChoiceBox(c, alsoWhole);
    c->installEventFilter(box);
    c->lineEdit()->installEventFilter(box);
}

void setCombo(QComboBox* c, const QString& text) {
    c->setCurrentIndex(-1);
    c->setEditText(text);
}

} // namespace qv::controls
