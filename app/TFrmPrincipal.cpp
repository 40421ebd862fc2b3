#include "app/TFrmPrincipal.h"

#include <QLabel>

namespace qv {

TFrmPrincipal::TFrmPrincipal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmPrincipal"));
    auto* label = new QLabel(QStringLiteral("Quorvin Ótica"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}

} // namespace qv
