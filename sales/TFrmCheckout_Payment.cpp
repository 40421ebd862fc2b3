// The checkout's payment panel: the kind, client, card and discount of the
// payment, the amount paid and the change, and the closing of the sale.
#include "sales/TFrmCheckout.h"

#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "routines/FieldTexts.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleClosing.h"
#include "sales/SaleOpening.h"
#include "sales/SaleReceiptReport.h"
#include "sales/TFrmCheckout_Fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

using namespace checkout;

void TFrmCheckout::buildPaymentPanel() {
    P_formapagto = named(new QFrame(this), "P_formapagto");
    P_formapagto->setAutoFillBackground(true);
    P_formapagto->setStyleSheet(QStringLiteral("QFrame#P_formapagto { background: #d4d0c8; }"));
    auto* outer = new QVBoxLayout(P_formapagto);
    auto* title = caption(QStringLiteral("Fechamento da Venda"), P_formapagto);
    title->setFont(pixelFont(26, true));
    outer->addWidget(title);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);
    auto* g = new QGridLayout;
    columns->addLayout(g, 3);
    QWidget* p = P_formapagto;
    int r = 0;
    auto addRow = [&](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
        g->addWidget(label, r, 0);
        g->addWidget(field, r, 1);
        if (extra)
            g->addWidget(extra, r, 2);
        ++r;
    };

    cbformapgto = kindCombo(p, "cbformapgto");
    addRow(caption(QStringLiteral("Forma Pagamento"), p), cbformapgto);
    edcliente = digitsEdit(p, "edcliente");
    lbcliente = named(caption(QString(), p), "lbcliente");
    lbcodcliente = named(caption(QString(), p), "lbcodcliente");
    lbcodcliente->hide();
    addRow(caption(QStringLiteral("Cliente"), p), edcliente, lbcliente);
    lbconveniado = named(caption(QStringLiteral("Conveniado"), p), "lbconveniado");
    edconveniado = named(new QLineEdit(p), "edconveniado");
    edconveniado->setValidator(new UpperCaseValidator(edconveniado));
    addRow(lbconveniado, edconveniado);
    lbcartao = named(caption(QStringLiteral("Cartão"), p), "lbcartao");
    edcartao = digitsEdit(p, "edcartao");
    lbnomecartao = named(caption(QString(), p), "lbnomecartao");
    addRow(lbcartao, edcartao, lbnomecartao);
    lbparcelas = named(caption(QStringLiteral("Parcelas"), p), "lbparcelas");
    edparcelas = digitsEdit(p, "edparcelas");
    addRow(lbparcelas, edparcelas);
    auto* lbprazo = caption(QStringLiteral("Prazo"), p);
    edprazo = digitsEdit(p, "edprazo");
    auto* lbintervalo = caption(QStringLiteral("Intervalo"), p);
    edintervalo = digitsEdit(p, "edintervalo");
    for (QWidget* w : std::initializer_list<QWidget*>{lbprazo, edprazo, lbintervalo, edintervalo})
        w->hide();
    cbtipo = named(new QComboBox(p), "cbtipo");
    cbtipo->addItems({QStringLiteral("ABORDAGEM"), QStringLiteral("FILA")});
    cbtipo->setCurrentText(QStringLiteral("FILA"));
    cbtipo->setEnabled(false);
    cbtipo->hide();
    edsubtotal = moneyEdit(p, "edsubtotal", true);
    addRow(caption(QStringLiteral("Sub-Total"), p), edsubtotal);
    eddescontoR = moneyEdit(p, "eddescontoR");
    addRow(caption(QStringLiteral("Desc R$"), p), eddescontoR);
    eddescontoP = moneyEdit(p, "eddescontoP");
    addRow(caption(QStringLiteral("Desc %"), p), eddescontoP);
    edTotalGeral = moneyEdit(p, "edTotalGeral", true);
    addRow(caption(QStringLiteral("Total Geral"), p), edTotalGeral);

    buildChequeGroup(p);
    buildKindsGroup(p);
    auto* groups = new QVBoxLayout;
    groups->addWidget(gbcheque);
    groups->addWidget(gbformapagto);
    groups->addStretch(1);
    columns->addLayout(groups, 4);

    edvlrpago = moneyEdit(p, "edvlrpago");
    addRow(caption(QStringLiteral("Valor Pago"), p), edvlrpago);
    edtroco = moneyEdit(p, "edtroco", true);
    addRow(caption(QStringLiteral("Troco"), p), edtroco);
    for (TEditAlinh* e : {edsubtotal, eddescontoR, eddescontoP, edTotalGeral, edvlrpago, edtroco})
        e->setFont(pixelFont(22, true));
    g->setRowStretch(r, 1);

    auto* legend = new QGroupBox(QStringLiteral("Formas de Pagamento"), p);
    auto* ll = new QHBoxLayout(legend);
    for (const char* t : {"1-Dinheiro", "2- Cartão Crédito", "3-Cartão Débito", "4-Cheque à Vista",
                          "5-Cheque Pré-Datado"})
        ll->addWidget(caption(QString::fromUtf8(t), legend));
    outer->addWidget(legend);
    P_formapagto->hide();

    onExit(cbformapgto, [this] { cbformapgtoExit(); });
    // The kind shown is typed over: a shortcut typed after it must not be
    // appended to it ("AV - DINHEIRO2" would still be cash).
    onEnter(cbformapgto, [this] {
        if (QLineEdit* text = cbformapgto->lineEdit())
            text->selectAll();
    });
    onExit(edcliente, [this] { edclienteExit(); });
    onExit(edcartao, [this] { edcartaoExit(); });
    onExit(edparcelas, [this] {
        if (paymentPanelOn() && edparcelas->text().isEmpty())
            edparcelas->setText(QStringLiteral("1"));
    });
    onEnter(edsubtotal, [this] { eddescontoR->setFocus(); });
    onExit(eddescontoR, [this] { eddescontoRExit(); });
    onExit(eddescontoP, [this] { eddescontoPExit(); });
    onEnter(edTotalGeral, [this] { edTotalGeralEnter(); });
    onEnter(edvlrpago, [this] { edvlrpagoEnter(); });
    onExit(edvlrpago, [this] { edvlrpagoExit(); });
    onExit(edtroco, [this] { edtrocoExit(); });
}

// Payment panel -------------------------------------------------------------
bool TFrmCheckout::paymentPanelOn() const {
    return P_formapagto->isVisible();
}

void TFrmCheckout::FecharVenda() {
    const double total = amountOrZero(edtotal);
    if (total <= 0.0)
        return;
    showPaymentPanel();
}

bool TFrmCheckout::leaveItemFields() {
    // An item on screen (a product looked up, not yet written) goes into the
    // sale first, as leaving the discount field writes it; the focus goes
    // back to the code field as after every item.
    QWidget* left = focusWidget();
    // Leaving the discount field writes the item by itself.
    edcodbarra->setFocus();
    if (focusWidget() != edcodbarra)
        return false; // the field left refused what it holds: the clerk is back on it
    if (left != edDescP && productCode_ != 0)
        dialogs::attempt([this] { edDescPExit(); });
    // Not written: the clerk was told why and the sale stays open.
    if (productCode_ != 0)
        return false;
    // No product on screen: whatever was typed in its fields goes, as
    // leaving the quantity or the discount takes it.
    clearItem();
    return true;
}

void TFrmCheckout::FecharVendaFromItem() {
    if (leaveItemFields())
        FecharVenda();
}

void TFrmCheckout::CancelarItemFromItem() {
    if (leaveItemFields())
        CancelarItem();
}

void TFrmCheckout::showPaymentPanel() {
    for (QLineEdit* e : {edcodbarra, static_cast<QLineEdit*>(eddescontoR),
                         static_cast<QLineEdit*>(eddescontoP), static_cast<QLineEdit*>(edvlrpago)})
        e->clear();
    edsubtotal->setText(edtotal->text());
    edTotalGeral->setText(edtotal->text());
    closing_ = false;
    chequePart_.reset();
    P_formapagto->setGeometry(rect());
    P_formapagto->raise();
    P_formapagto->show();
    cbformapgto->setFocus();
}

void TFrmCheckout::hidePaymentPanel() {
    P_formapagto->hide();
    edcodbarra->setFocus();
}

void TFrmCheckout::refuseField(QWidget* field, const QString& text, bool error) {
    refuse(field, text, error ? DialogIcon::Error : DialogIcon::Information);
}

void TFrmCheckout::refuseBlank(QWidget* field, const QString& caption) {
    refuse(field, fields::fillIn(caption));
}

void TFrmCheckout::cbformapgtoExit() {
    if (!paymentPanelOn() || cbformapgto->currentText().isEmpty())
        return;
    cbformapgto->setEditText(PaymentEntry::expandShortcut(cbformapgto->currentText()));
    const std::optional<PaymentEntry::Kind> kind =
        PaymentEntry(*dm).findKind(cbformapgto->currentText());
    if (!kind) {
        refuseField(cbformapgto, QStringLiteral("Forma de Pagamento Inválida"), false);
        return;
    }
    const bool card = PaymentEntry::usesCard(kind->codigo);
    for (QWidget* w : std::initializer_list<QWidget*>{lbcartao, edcartao, lbnomecartao}) {
        w->setEnabled(card);
        w->setVisible(card);
    }
    // Another kind takes no discount of the one before: the total goes back
    // with the fields, or the closing would read a discount none shows.
    eddescontoR->clear();
    eddescontoP->clear();
    clearDiscountEffects();
    edprazo->setText(QString::number(kind->dias));
    edintervalo->setText(QString::number(kind->dias));
    edparcelas->setText(QStringLiteral("1"));
    const bool instalments = !PaymentEntry::hidesInstalments(kind->codigo);
    lbparcelas->setVisible(instalments);
    edparcelas->setVisible(instalments);
    const bool agreement = PaymentEntry::isAgreement(kind->codigo);
    if (agreement)
        edconveniado->clear();
    lbconveniado->setVisible(agreement);
    edconveniado->setVisible(agreement);
}

void TFrmCheckout::edclienteExit() {
    if (!paymentPanelOn())
        return;
    const QString code = edcliente->text();
    if (code.isEmpty())
        return refuseField(edcliente, QStringLiteral("Preencha o cliente"), true);
    if (code == QLatin1String("0"))
        return refuseField(edcliente, QStringLiteral("Cliente Inválido"), true);
    const std::optional<QString> name = PaymentEntry(*dm).clientName(code);
    if (!name)
        return refuseField(edcliente, QStringLiteral("Cliente não Localizado"), false);
    lbcliente->setText(*name);
    lbcodcliente->setText(code);
}

void TFrmCheckout::edcartaoExit() {
    if (!paymentPanelOn() || !edcartao->isVisible())
        return;
    const QString code = edcartao->text();
    if (code.isEmpty())
        return refuseField(edcartao, QStringLiteral("Preencha o cartão"), true);
    if (code == QLatin1String("0"))
        return refuseField(edcartao, QStringLiteral("Cartão Inválido"), true);
    const std::optional<QString> name = PaymentEntry(*dm).clientName(code);
    if (!name)
        return refuseField(edcartao, QStringLiteral("Cartão não Localizado"), false);
    lbnomecartao->setText(*name);
}

void TFrmCheckout::clearDiscountEffects() {
    // What a discount shows elsewhere goes before it is read again: a
    // refused one leaves no money, no total and no change behind it.
    edTotalGeral->setText(edsubtotal->text());
    edtroco->clear();
}

void TFrmCheckout::eddescontoRExit() {
    if (!paymentPanelOn())
        return;
    clearDiscountEffects();
    eddescontoP->clear();
    if (eddescontoR->text().isEmpty())
        return;
    const double maximum = PaymentEntry(*dm).maxDiscount();
    // A discount below zero has the counter's own refusal; the rest of what
    // no money field takes (a third decimal, past 999.999.999,99) throws the
    // one money reading's, on the field.
    const QString typed = eddescontoR->text();
    if (!TypedMoneyRefusal(QStringLiteral("Desc R$"), typed).isEmpty() &&
        typed.trimmed().startsWith(QLatin1Char('-'))) {
        dialogs::error(QStringLiteral("Tente novamente"), QStringLiteral("Desconto Inválido"));
        eddescontoR->setFocus();
        return;
    }
    const double discount = ReadTypedMoney(QStringLiteral("Desc R$"), typed);
    const PaymentEntry::Discount d =
        PaymentEntry::discountInMoney(amountOrZero(edsubtotal), discount, maximum);
    eddescontoR->setText(FormatMoney(d.money));
    if (refuseDiscount(eddescontoR, d))
        return;
    edTotalGeral->setText(FormatMoney(d.total));
    eddescontoP->setText(FormatFloat(QStringLiteral("0.00"), d.percent));
}

void TFrmCheckout::eddescontoPExit() {
    if (!paymentPanelOn())
        return;
    if (eddescontoP->text().isEmpty()) {
        eddescontoR->clear();
        clearDiscountEffects();
        return;
    }
    if (!eddescontoR->text().isEmpty()) {
        // The percentage a money discount shows: the money is the discount
        // and is checked again. Another percentage typed over it is the
        // discount now, checked as typed.
        const QString money = eddescontoR->text();
        if (!TypedMoneyRefusal(QStringLiteral("Desc R$"), money).isEmpty() ||
            eddescontoP->text() ==
                FormatFloat(QStringLiteral("0.00"),
                            PaymentEntry::discountInMoney(
                                amountOrZero(edsubtotal),
                                ReadTypedMoney(QStringLiteral("Desc R$"), money), 0.0)
                                .percent)) {
            eddescontoRExit();
            return;
        }
        eddescontoR->clear();
    }
    clearDiscountEffects();
    const double maximum = PaymentEntry(*dm).maxDiscount();
    // Shown with two decimals: a third is refused, not rounded away.
    const double percent = ReadTypedAmount(QStringLiteral("Desc %"), eddescontoP->text());
    if (percent < 0) {
        dialogs::error(QStringLiteral("Tente novamente"), QStringLiteral("Desconto Inválido"));
        eddescontoP->setFocus();
        return;
    }
    const PaymentEntry::Discount d =
        PaymentEntry::discountInPercent(amountOrZero(edsubtotal), percent, maximum);
    eddescontoP->setText(FormatFloat(QStringLiteral("0.00"), d.percent));
    // A refused percentage writes no money: the next exit reads it again.
    if (refuseDiscount(eddescontoP, d))
        return;
    edTotalGeral->setText(FormatMoney(d.total));
    eddescontoR->setText(FormatMoney(d.money));
}

bool TFrmCheckout::refuseDiscount(QWidget* field, const PaymentEntry::Discount& d) {
    // No maximum takes the total below zero.
    if (d.aboveSubtotal)
        refuseField(field, QStringLiteral("Desconto Superior ao Sub-Total"), true);
    else if (d.aboveMaximum)
        refuseField(field, QStringLiteral("Desconto Superior ao Permitido"), true);
    else
        return false;
    return true;
}

void TFrmCheckout::edTotalGeralEnter() {
    // The box's kind as the list has it (a shortcut's too), never the
    // text's first letters: a text that is no kind is none of the kinds
    // below.
    const std::optional<PaymentEntry::Kind> found =
        PaymentEntry(*dm).findKind(PaymentEntry::expandShortcut(cbformapgto->currentText()));
    const QString kind = found ? found->codigo : QString();
    chequePart_.reset();
    // A sale of nothing is paid at once: no cheques, no parts, no titles.
    const bool nothingToPay = PaymentEntry::cents(amountOrZero(edTotalGeral)) == 0;
    if (nothingToPay && PaymentEntry::isSeveralKinds(kind))
        return refuseField(cbformapgto,
                           QStringLiteral("Venda sem valor a pagar: escolha uma só forma de "
                                          "pagamento"),
                           false);
    if (found && found->dias > 0 && !PaymentEntry::usesCheques(kind) &&
        !PaymentEntry::isSeveralKinds(kind)) {
        const QString refusal =
            PaymentEntry::instalmentsRefusal(QStringLiteral("Parcelas"), amountOrZero(edTotalGeral),
                                             std::max(1, edparcelas->text().toInt()));
        if (!refusal.isEmpty())
            return refuseField(edparcelas, refusal, true);
    }
    if (nothingToPay) {
        gbcheque->hide();
        gbformapagto->hide();
        edvlrpago->setFocus();
        return;
    }
    if (PaymentEntry::isSeveralKinds(kind)) {
        gbcheque->hide();
        // The kinds start again, and so do the cheques of any of them.
        PaymentEntry(*dm).clearCheques(lbvenda->text());
        PaymentEntry(*dm).clearKinds(lbvenda->text());
        cbformapgtoI->setEditText(QString());
        edparcelasI->clear();
        edvalorforma->clear();
        edclienteI->setText(edcliente->text());
        lbclienteI->setText(lbcliente->text());
        gbformapagto->show();
        parts_.startKinds(amountOrZero(edTotalGeral));
        cbformapgtoI->setFocus();
        return;
    }
    if (PaymentEntry::usesCheques(kind)) {
        openChequeGroup(kind, edparcelas->text().toInt(), amountOrZero(edTotalGeral));
        return;
    }
    gbcheque->hide();
    gbformapagto->hide();
    edvlrpago->setFocus();
}

void TFrmCheckout::edvlrpagoEnter() {
    // The operator name shown goes back to the salesperson of the sale.
    dialogs::attempt([] {
        if (const auto vendedor = SaleOpening(*dm).findSalesperson(session().salesperson()))
            session().setUserName(vendedor->apelido);
    });
    edvlrpago->setText(edTotalGeral->text());
    edvlrpago->selectAll();
}

void TFrmCheckout::edvlrpagoExit() {
    if (!paymentPanelOn())
        return;
    const std::optional<double> paid = amountOf(edvlrpago, QStringLiteral("Valor Pago"));
    if (!paid) {
        edvlrpago->setFocus();
        return;
    }
    const std::optional<double> change = PaymentEntry::change(*paid, amountOrZero(edTotalGeral));
    if (!change)
        return refuseField(edvlrpago,
                           QStringLiteral("Valor de Pagamento inferior ao Total da Venda"), false);
    edvlrpago->setText(FormatMoney(*paid));
    edtroco->setText(FormatMoney(*change));
}

void TFrmCheckout::edtrocoExit() {
    if (!paymentPanelOn() || edvlrpago->text().isEmpty() || cbformapgto->currentText().isEmpty())
        return;
    FinalizarVenda();
}

void TFrmCheckout::FinalizarVenda() {
    // Once per payment: a second exit of the change field while the sale is
    // being closed closes nothing more.
    if (closing_ || !saleOpen_)
        return;
    // The kind as the box holds it now: only a kind of the list reaches the
    // sale's rows.
    const std::optional<PaymentEntry::Kind> kind =
        PaymentEntry(*dm).findKind(PaymentEntry::expandShortcut(cbformapgto->currentText()));
    if (!kind)
        return refuseField(cbformapgto, QStringLiteral("Forma de Pagamento Inválida"), false);
    closing_ = true;
    Q_EMIT saleClosing(lbvenda->text());
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"),
                          QStringLiteral("Fechamento da Venda"))) {
        closing_ = false;
        cbformapgto->setFocus();
        return;
    }
    // The salesperson who opened the sale is the operator of its closing.
    if (session().userName() != lbcaixa->text())
        session().setUserName(lbcaixa->text());
    session().setStockLocation(QStringLiteral("1"));

    SaleClosing::Request r;
    r.vendaI = lbvenda->text();
    r.kindText = cbformapgto->currentText();
    r.kind = kind->codigo;
    r.cliente = lbcodcliente->text().toInt();
    r.clienteField = edcliente->text();
    r.cartao = edcartao->text();
    r.cartaoNome = lbnomecartao->text();
    r.conveniado = edconveniado->text();
    r.banco = edbanco->text();
    r.agencia = edagencia->text();
    r.contaCorrente = edcc->text();
    r.parcelas = std::max(1, edparcelas->text().toInt());
    r.prazo = edprazo->text().toInt();
    r.intervalo = edintervalo->text().toInt();
    r.desconto = amountOrZero(eddescontoR);
    r.descontoP = amountOrZero(eddescontoP);
    r.descontoPText = eddescontoP->text();
    r.subtotal = amountOrZero(edsubtotal);
    r.total = amountOrZero(edTotalGeral);
    r.paidText = edvlrpago->text();
    r.changeText = edtroco->text();
    r.tipo = cbtipo->currentText().left(1);
    r.operador = session().userName();
    r.vendedor = session().salesperson().toInt();
    r.local = session().stockLocation();
    r.tradeName = session().tradeName();
    r.shopName = p_loja->text();

    std::optional<SaleReceipt> receipt;
    // A failure writes nothing: the sale stays open with the payment on
    // screen and can be closed again.
    if (!dialogs::attempt([&] { receipt = SaleClosing(*dm).FinalizarVenda(r); })) {
        closing_ = false;
        return;
    }
    SaleReceiptReport report(*receipt);
    reports::preview(ReportDocument(report), this);
    dialogs::inform(QStringLiteral("Venda Finalizada"));

    LimparCaixa();
    gbformapagto->hide();
    gbcheque->hide();
    // Hidden first, so that the focus it held goes to the code field and
    // stays there: F8 opens the next sale.
    hidePaymentPanel();
    dm->movvenda.close();
    dm->vendaformaspagto.close();
    dm->vendacheques.close();
    dm->ZConnection1.close();
}

} // namespace qv
