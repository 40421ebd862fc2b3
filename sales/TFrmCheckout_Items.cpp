// The checkout's item entry: the code, quantity and price fields, the running
// list and total.
#include "sales/TFrmCheckout.h"

#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "sales/SaleItems.h"
#include "sales/TFrmCheckout_Fields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qv {

using namespace checkout;

// Builds the main entry screen and turns typed codes into items of the open sale. The work is
// driven by leaving fields: the code looks up the product, the quantity is checked, and leaving
// the discount writes the item, adds its lines to the list, shows the new totals and returns to
// the code. productCode_ holds the product on screen, with 0 for none, and itemSeq_ the number of
// the last item written. The sale itself is identified by the text of the hidden label lbvenda,
// which is passed to SaleItems with each read or write.
void TFrmCheckout::buildItemEntry() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 0);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    body->addLayout(left, 3);
    left->addWidget(caption(QStringLiteral("Código do Produto"), this, QStringLiteral("white")));
    edcodbarra = named(new QLineEdit(this), "edcodbarra");
    edcodbarra->setFont(pixelFont(40, true));
    edcodbarra->setValidator(new UpperCaseValidator(edcodbarra));
    edcodbarra->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(edcodbarra);

    // Each head of the header panel stands over its own edit.
    auto* row = new QGridLayout;
    edqtd = moneyEdit(this, "edqtd");
    edunit = moneyEdit(this, "edunit");
    edDescP = moneyEdit(this, "edDescP");
    const std::pair<const char*, QLineEdit*> heads[] = {
        {"Qtd", edqtd}, {"Unitário R$", edunit}, {"Desc R$", edDescP}};
    for (int c = 0; c < 3; ++c) {
        auto* head = caption(QString::fromUtf8(heads[c].first), this, QStringLiteral("white"));
        head->setFont(pixelFont(18, true));
        head->setBuddy(heads[c].second);
        heads[c].second->setFont(pixelFont(28, true));
        row->addWidget(head, 0, c);
        row->addWidget(heads[c].second, 1, c);
        row->setColumnStretch(c, 1);
    }
    left->addLayout(row);

    left->addWidget(caption(QStringLiteral("Produto"), this, QStringLiteral("white")));
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    // The name is for display only; without focus it stays out of the way as the clerk moves from
    // field to field.
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setFont(pixelFont(26, true));
    Memo1->setMaximumHeight(90);
    left->addWidget(Memo1);

    auto* totals = new QGridLayout;
    editens = moneyEdit(this, "editens", true);
    edtotal = moneyEdit(this, "edtotal", true);
    for (TEditAlinh* e : {editens, edtotal}) {
        e->setFocusPolicy(Qt::NoFocus);
        e->setFont(pixelFont(40, true));
    }
    totals->addWidget(caption(QStringLiteral("Itens"), this, QStringLiteral("white")), 0, 0);
    totals->addWidget(caption(QStringLiteral("TOTAL R$"), this, QStringLiteral("white")), 0, 1);
    totals->addWidget(editens, 1, 0);
    totals->addWidget(edtotal, 1, 1);
    totals->setColumnStretch(1, 2);
    left->addLayout(totals);
    left->addStretch(1);
    lbcaixa = named(caption(QString(), this, QStringLiteral("yellow")), "lbcaixa");
    lbcaixa->setFont(pixelFont(22, true));
    left->addWidget(lbcaixa);
    // Holds the sale's number as text and not for the eye: the item, cheque and kind handlers read
    // it back to tell which sale they write to.
    lbvenda = named(caption(QString(), this), "lbvenda");
    lbvenda->hide();

    gb1 = named(new QGroupBox(this), "gb1");
    // Disabled as a whole, so the running list inside cannot take the focus from the entry fields.
    gb1->setEnabled(false);
    auto* listBox = new QVBoxLayout(gb1);
    memo_itens = named(new QPlainTextEdit(gb1), "memo_itens");
    memo_itens->setReadOnly(true);
    memo_itens->setFont(QFont(QStringLiteral("Liberation Mono"), 13));
    memo_itens->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    listBox->addWidget(memo_itens);
    body->addWidget(gb1, 2);

    p_loja = named(new QLabel(this), "p_loja");
    p_loja->setAlignment(Qt::AlignCenter);
    p_loja->setFont(pixelFont(30, true));
    p_loja->setStyleSheet(QStringLiteral("QLabel { background: #c0c0c0; color: black; }"));
    p_loja->setMinimumHeight(48);
    root->addWidget(p_loja);

    sb = named(new QStatusBar(this), "sb");
    sb->setSizeGripEnabled(false);
    sb->setStyleSheet(QStringLiteral("QStatusBar { background: #c0c0c0; } QLabel { color: "
                                     "black; font-size: 11px; }"));
    for (const char* hint :
         {"Pressione:", "F4 - Troca / Reclamação", "F5 - Cancelar Item", "F6 - Relatório de Vendas",
          "F7 - Devolução de Mercadoria", "F8 Nova Venda", "F9 Consultar/Cancelar Venda",
          "F10 Consultar Cliente/Cartão", "F11 Consultar Produto", "F12 Fechar Venda"})
        sb->addWidget(new QLabel(QString::fromUtf8(hint), sb));
    root->addWidget(sb);

    onExit(edcodbarra, [this] { edcodbarraExit(); });
    onExit(edqtd, [this] { edqtdExit(); });
    // The price comes from the product, so the field hands the focus straight on to the discount
    // and the clerk does not stop on it.
    onEnter(edunit, [this] { edDescP->setFocus(); });
    onExit(edDescP, [this] { edDescPExit(); });

    // Belongs to no layout, so that it can lie over the whole entry screen instead of taking a
    // place in it.
    P_Tela = named(new QLabel(QStringLiteral("CAIXA LIVRE"), this), "P_Tela");
    P_Tela->setAlignment(Qt::AlignCenter);
    P_Tela->setFont(pixelFont(93, true));
    P_Tela->setAutoFillBackground(true);
    P_Tela->setStyleSheet(QStringLiteral("QLabel { background: maroon; color: white; }"));
    P_Tela->setContextMenuPolicy(Qt::CustomContextMenu);
    // The cover hides the status bar's hints: it tells the key that opens
    // a sale in their words.
    auto* coverHint = named(new QLabel(QStringLiteral("F8 Nova Venda"), P_Tela), "P_TelaTecla");
    coverHint->setFont(pixelFont(30, true));
    auto* cover = new QVBoxLayout(P_Tela);
    cover->setContentsMargins(0, 0, 0, 24);
    cover->addStretch(1);
    cover->addWidget(coverHint, 0, Qt::AlignHCenter);
}

// Items --------------------------------------------------------------------
void TFrmCheckout::edcodbarraExit() {
    // Leaving the code looks the product up and fills quantity, name and price. An empty code is
    // let through without a message; the quantity's exit deals with it.
    const QString typed = edcodbarra->text();
    if (typed.isEmpty())
        return;
    // Refused before the lookup, and the typed code is kept in the field.
    if (!saleOpen_) {
        dialogs::error(QStringLiteral("Inicie uma Nova Venda"));
        edcodbarra->setFocus();
        return;
    }
    const SaleItems::Product found = SaleItems(*dm).findProduct(typed);
    // An unknown and an inactive product differ only in the message: in both cases the code is
    // cleared and asked for again.
    if (found.outcome != SaleItems::Product::Outcome::Found) {
        dialogs::inform(found.outcome == SaleItems::Product::Outcome::NotFound
                            ? QStringLiteral("Produto não Localizado")
                            : QStringLiteral("Produto Inativo"));
        edcodbarra->setFocus();
        edcodbarra->clear();
        return;
    }
    // From here on a product is on screen, and the later fields accept their input because this is
    // no longer 0.
    productCode_ = found.codigo;
    edqtd->setText(QStringLiteral("1"));
    Memo1->setPlainText(found.nome);
    edunit->setText(FormatMoney(found.venda));
}

// Empties the entry for the next item. The reset of productCode_ matters as much as the fields: it
// is what edqtdExit and edDescPExit test to know that there is nothing to write. Totals and list
// are left alone.
void TFrmCheckout::clearItem() {
    for (QLineEdit* e : {edcodbarra, edqtd, edunit, edDescP})
        e->clear();
    Memo1->clear();
    productCode_ = 0;
}

void TFrmCheckout::edqtdExit() {
    // An extra Enter in the empty code field leads here with no product on
    // screen: there is no price to take, so whatever was typed goes and the
    // clerk is back on the code field.
    if (productCode_ == 0) {
        clearItem();
        edcodbarra->setFocus();
        return;
    }
    // An emptied quantity counts as 1. Otherwise SaleItems::quantity is called only for its check,
    // and the result is dropped; IncluirItemVenda reads the field again.
    if (edqtd->text().isEmpty())
        edqtd->setText(QStringLiteral("1"));
    else
        SaleItems::quantity(edqtd->text()); // a refused quantity throws: back on it, as typed
}

void TFrmCheckout::edDescPExit() {
    // Without a sale nothing was looked up: there is no item to write.
    if (!saleOpen_)
        return;
    // Same guard as in edqtdExit, for a clerk who reaches the discount without a product.
    if (productCode_ == 0) {
        clearItem();
        edcodbarra->setFocus();
        return;
    }
    // A blank discount is allowed and stays blank. A text that is no amount throws here, before
    // the item is written.
    if (const std::optional<double> discount = amountOf(edDescP, QStringLiteral("Desc R$")))
        edDescP->setText(FormatMoney(*discount));
    // Leaving the discount is the step that adds the item; there is no separate button for it.
    IncluirItemVenda();
}

void TFrmCheckout::IncluirItemVenda() {
    // Both amounts are read before anything is written: a field that does
    // not read as a number writes nothing. A refused quantity puts the clerk
    // back on it, whichever field was left.
    double quantity = 0;
    try {
        quantity = SaleItems::quantity(edqtd->text());
    } catch (const ConversionError& e) {
        return refuse(edqtd, e.message());
    }
    // Price and discount are put together into the one unit price that is stored, and the discount
    // is not passed on separately.
    const double unit = SaleItems::unitPrice(edunit->text(), edDescP->text());
    // The number is taken once the item is written: a refused item takes none.
    const auto [item, totals] =
        SaleItems(*dm).addItem(lbvenda->text(), itemSeq_ + 1, productCode_, quantity, unit);
    // With 4 items written, the new one is sent as number 5 and only then does itemSeq_ become 5.
    // If addItem throws, it stays 4 and the next try uses 5 again.
    ++itemSeq_;
    // The quantity is handed over as typed, which rebuildItemList cannot do, as it only has the
    // stored items.
    for (const QString& line : SaleItems::itemLines(item, edqtd->text()))
        memo_itens->appendPlainText(line);
    // addItem already returned the totals that include this item, so no second query is needed.
    // The fields are cleared last because the lines above still read the quantity.
    showTotals(totals);
    clearItem();
    edcodbarra->setFocus();
}

// Asks for the totals afresh, for changes such as a cancelled item that do not bring them along.
void TFrmCheckout::TotalizarVenda() {
    showTotals(SaleItems(*dm).TotalizarVenda(lbvenda->text()));
}

// Keeps the figures in the members as well as on screen, so that the two agree after each change.
void TFrmCheckout::showTotals(const SaleItems::Totals& t) {
    itemCount_ = t.itens;
    saleTotal_ = t.total;
    editens->setText(QString::number(itemCount_));
    edtotal->setText(FormatMoney(saleTotal_));
}

// Writes the list anew from the stored items, in the order in which SaleItems returns them.
// Clearing first keeps the old lines from appearing twice.
void TFrmCheckout::rebuildItemList() {
    memo_itens->clear();
    for (const SaleItems::Item& item : SaleItems(*dm).items(lbvenda->text()))
        for (const QString& line : SaleItems::itemLines(item))
            memo_itens->appendPlainText(line);
}

// Offers the last number written, since the latest item is a likely one to cancel: after three
// items the field shows 3. bt1Click does not lower itemSeq_, so after cancelling item 3 the next
// one is still 4.
void TFrmCheckout::CancelarItem() {
    editem->setText(QString::number(itemSeq_));
    // The panel lies over the other controls and must be brought to the front.
    P_Cancel->raise();
    P_Cancel->show();
    editem->setFocus();
    // With the number selected, typing another one replaces it.
    editem->selectAll();
}

} // namespace qv
