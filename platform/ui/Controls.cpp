#include "platform/ui/Controls.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace qv::controls {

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

void setCombo(QComboBox* c, const QString& text) {
    c->setCurrentIndex(-1);
    c->setEditText(text);
}

} // namespace qv::controls
