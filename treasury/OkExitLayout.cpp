/*
 * Makes the Ok and leave buttons under a caller's widget and puts them at the right end of its
 * layout; connecting their clicks is left to the caller.
 */
#include "treasury/OkExitLayout.h"
#include "platform/ui/Controls.h"

#include <QBoxLayout>
#include <QPushButton>

namespace qv {

OkExitLayout OkExitLayout::make(QWidget* parent) {
    OkExitLayout l;
    l.bt1 = controls::named<QPushButton>(parent, "bt1");
    l.bt1->setText(QStringLiteral("&Ok"));
    l.bt2 = controls::named<QPushButton>(parent, "bt2");
    l.bt2->setText(QStringLiteral("Sai&r"));
    for (QPushButton* b : {l.bt1, l.bt2})
        b->setAutoDefault(false);
    return l;
}

void OkExitLayout::addTo(QBoxLayout* layout) const {
    layout->addStretch();
    layout->addWidget(bt1);
    layout->addWidget(bt2);
}

} // namespace qv
