/*
 * Maps the edit's own alignment values onto Qt's flags.
 */
#include "platform/ui/TEditAlinh.h"

TEditAlinh::TEditAlinh(QWidget* parent) : QLineEdit(parent) {
    setAlinhamento(taLeftJustify);
}

void TEditAlinh::setAlinhamento(TAlignment value) {
    alinhamento_ = value;
    Qt::Alignment horizontal = Qt::AlignLeft;
    switch (value) {
    case taLeftJustify:
        horizontal = Qt::AlignLeft;
        break;
    case taRightJustify:
        horizontal = Qt::AlignRight;
        break;
    case taCenter:
        horizontal = Qt::AlignHCenter;
        break;
    }
    // setAlignment() replaces both axes, so the vertical centring has to be given again each time.
    setAlignment(horizontal | Qt::AlignVCenter);
}
