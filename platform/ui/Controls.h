#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;
class TEditAlinh;

namespace qv {

// Makers of the controls the windows build by hand, each named after its
// component so tests and pickers find it.
namespace controls {

template <class T> T* named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A line edit that takes what is typed in upper case.
QLineEdit* upperEdit(QWidget* parent, const char* name);
// A money field, right-aligned.
TEditAlinh* moneyEdit(QWidget* parent, const char* name);
// An editable combo that adds nothing to its list; upper case when `upper`.
QComboBox* combo(QWidget* parent, const char* name, bool upper = true);
// A speed button: a click takes no focus, so the field being edited is not
// left (and its exit does not run) before the click.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& hint = QString());
// Shows `text` in an editable combo without choosing a list entry.
void setCombo(QComboBox* c, const QString& text);
// An editable combo whose list holds the only choices (a kind box): while
// it shows one of them whole, what is typed starts a new entry instead of
// being added to that choice ("DP" typed over "DP - DUPLICATA", however the
// box was entered and wherever the cursor stood, reads "DP"). Text typed in
// part is edited as in any edit, nothing is proposed as it is typed, and on
// leaving the box it is completed only into the one choice that begins
// with it ("DP" into "DP - DUPLICATA"; "D", which begins several, stays).
// `alsoWhole` names texts the window itself puts in the box besides the
// list's (a shortcut's expansion), which a key typed over starts anew too.
void typedReplacesChoice(QComboBox* c, const QStringList& alsoWhole = {});

} // namespace controls
} // namespace qv
