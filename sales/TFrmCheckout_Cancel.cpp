// The checkout's panel for cancelling an item by its number.
#include "sales/TFrmCheckout.h"

#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "sales/SaleItems.h"
#include "sales/TFrmCheckout_Fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

using namespace checkout;

// Lets the clerk cancel one item of the sale by its number, on a strip that stays hidden until
// CancelarItem shows it with the last item's number filled in. Ok asks for confirmation, cancels
// through SaleItems and then redraws the list and the totals; Cancelar changes nothing in the
// sale. Both end by hiding the strip and giving the focus back to the code field.
void TFrmCheckout::buildCancelPanel() {
    P_Cancel = named(new QFrame(this), "P_Cancel");
    P_Cancel->setAutoFillBackground(true);
    P_Cancel->setStyleSheet(QStringLiteral("QFrame#P_Cancel { background: maroon; } QLabel { "
                                           "color: white; }"));
    auto* l = new QHBoxLayout(P_Cancel);
    auto* text = caption(QStringLiteral("Digite o número do Item :"), P_Cancel);
    text->setFont(pixelFont(20, true));
    l->addWidget(text);
    editem = digitsEdit(P_Cancel, "editem");
    editem->setText(QStringLiteral("1"));
    editem->setFont(pixelFont(20, true));
    editem->setMaximumWidth(90);
    l->addWidget(editem);
    bt1 = named(new QPushButton(QStringLiteral("&Ok"), P_Cancel), "bt1");
    bt2 = named(new QPushButton(QStringLiteral("Cancela&r"), P_Cancel), "bt2");
    l->addWidget(bt1);
    l->addWidget(bt2);
    P_Cancel->resize(560, 70);
    P_Cancel->hide();
    connect(bt1, &QPushButton::clicked, this, &TFrmCheckout::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmCheckout::bt2Click);
}

void TFrmCheckout::bt1Click() {
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Cancelar Item")))
        return;
    // An empty number cancels nothing and leaves the panel open for another try.
    if (editem->text().isEmpty())
        return;
    // The order matters: the list and the totals are read again only after the cancel, and a
    // cancelItem that throws leaves the panel up with the number still in it.
    dialogs::attempt([&] {
        SaleItems(*dm).cancelItem(lbvenda->text(), editem->text().toInt());
        rebuildItemList();
        TotalizarVenda();
        P_Cancel->hide();
        edcodbarra->setFocus();
    });
}

void TFrmCheckout::bt2Click() {
    P_Cancel->hide();
    edcodbarra->setFocus();
}

} // namespace qv
