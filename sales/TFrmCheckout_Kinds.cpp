// The group of the checkout's payment panel for a sale paid in several
// kinds.
#include "sales/TFrmCheckout.h"

#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/TEditAlinh.h"
#include "sales/PaymentEntry.h"
#include "sales/TFrmCheckout_Fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace qv {

using namespace checkout;

// Collects the parts of a sale paid in several kinds, each with its instalments, client and value.
// Leaving the value field checks the part and hands it to addKindPart, which stores it and counts
// it in parts_; the fields then clear for the next part until the sale is covered, when the focus
// moves to the amount paid. Kinds that use cheques take another way: entering the value field
// opens the cheque group, and chequesDone comes back to addKindPart with the cheques' sum.
void TFrmCheckout::buildKindsGroup(QWidget* p) {
    gbformapagto = named(new QGroupBox(QStringLiteral("Formas de Pagamento"), p), "gbformapagto");
    auto* fg = new QGridLayout(gbformapagto);
    cbformapgtoI = kindCombo(gbformapagto, "cbformapgtoI");
    edparcelasI = digitsEdit(gbformapagto, "edparcelasI");
    edclienteI = digitsEdit(gbformapagto, "edclienteI");
    lbclienteI = named(caption(QString(), gbformapagto), "lbclienteI");
    edvalorforma = moneyEdit(gbformapagto, "edvalorforma");
    fg->addWidget(caption(QStringLiteral("Forma Pagamento"), gbformapagto), 0, 0);
    fg->addWidget(caption(QStringLiteral("Parcelas"), gbformapagto), 0, 1);
    fg->addWidget(caption(QStringLiteral("Cliente"), gbformapagto), 0, 2);
    fg->addWidget(caption(QStringLiteral("Valor R$"), gbformapagto), 0, 3);
    fg->addWidget(cbformapgtoI, 1, 0);
    fg->addWidget(edparcelasI, 1, 1);
    fg->addWidget(edclienteI, 1, 2);
    fg->addWidget(edvalorforma, 1, 3);
    fg->addWidget(lbclienteI, 2, 2, 1, 2);
    DBGrid4 = named(new QTableView(gbformapagto), "DBGrid4");
    DBGrid4->horizontalHeader()->setStretchLastSection(true);
    // The grid gets its model only when there is a data module to read from.
    if (dm) {
        auto* model = new DatasetModel(&dm->vendaformaspagto, DBGrid4);
        model->setColumns(
            {QStringLiteral("formapagto"), QStringLiteral("cliente"), QStringLiteral("valor")},
            {QStringLiteral("Forma Pagto"), QStringLiteral("Cliente"), QStringLiteral("Valor R$")});
        DBGrid4->setModel(model);
    }
    fg->addWidget(DBGrid4, 3, 0, 1, 4);
    gbformapagto->hide();
    onExit(cbformapgtoI, [this] { cbformapgtoIExit(); });
    // One instalment is assumed when the field is left empty, so the clerk can pass it with a key.
    onExit(edparcelasI, [this] {
        if (paymentPanelOn() && edparcelasI->text().isEmpty())
            edparcelasI->setText(QStringLiteral("1"));
    });
    onExit(edclienteI, [this] { edclienteIExit(); });
    // Entering matters as much as leaving here: for a cheque kind the value is not typed but comes
    // from the cheques.
    onEnter(edvalorforma, [this] { edvalorformaEnter(); });
    onExit(edvalorforma, [this] { edvalorformaExit(); });
}

// An empty box may be left, so the clerk can move about freely; kindOfPart refuses it once a part
// is to be written.
void TFrmCheckout::cbformapgtoIExit() {
    if (!paymentPanelOn() || cbformapgtoI->currentText().isEmpty())
        return;
    if (!PaymentEntry(*dm).findKind(cbformapgtoI->currentText()))
        refuseField(cbformapgtoI, QStringLiteral("Forma de Pagamento Inválida"), false);
}

// Shows the client's name as a check on the typed number. An unknown number is refused at once,
// while an empty one waits for kindOfPart.
void TFrmCheckout::edclienteIExit() {
    if (!paymentPanelOn() || edclienteI->text().isEmpty())
        return;
    const std::optional<QString> name = PaymentEntry(*dm).clientName(edclienteI->text());
    if (!name)
        return refuseField(edclienteI, QStringLiteral("Cliente não Localizado"), false);
    lbclienteI->setText(*name);
}

// Gives the kind only if the kind, the instalments and the client are all filled in acceptably;
// otherwise the first field at fault is refused and nothing is returned. Callers must stop on an
// empty result without a message of their own, as the clerk has already had one.
std::optional<PaymentEntry::Kind> TFrmCheckout::kindOfPart() {
    if (cbformapgtoI->currentText().isEmpty()) {
        refuseBlank(cbformapgtoI, QStringLiteral("Forma Pagamento"));
        return std::nullopt;
    }
    // The kind as the box holds it, however it was left.
    const std::optional<PaymentEntry::Kind> kind =
        PaymentEntry(*dm).findKind(cbformapgtoI->currentText());
    if (!kind) {
        refuseField(cbformapgtoI, QStringLiteral("Forma de Pagamento Inválida"), false);
        return std::nullopt;
    }
    if (edparcelasI->text().isEmpty()) {
        refuseBlank(edparcelasI, QStringLiteral("Parcelas"));
        return std::nullopt;
    }
    // Catches 0 and also a number too long for an int, which toInt reads as 0.
    if (edparcelasI->text().toInt() < 1) {
        refuseField(edparcelasI, QStringLiteral("Parcelas deve ser maior que zero"), true);
        return std::nullopt;
    }
    if (edclienteI->text().isEmpty()) {
        refuseBlank(edclienteI, QStringLiteral("Cliente"));
        return std::nullopt;
    }
    return kind;
}

// Turns to the cheque group when the chosen kind is paid by cheque; for other kinds it does
// nothing and the value is typed here.
void TFrmCheckout::edvalorformaEnter() {
    if (!paymentPanelOn() || !gbformapagto->isVisible())
        return;
    // The box's kind as the list has it: a text that is no kind opens no
    // cheques (kindOfPart refuses it on its field).
    const std::optional<PaymentEntry::Kind> typed =
        PaymentEntry(*dm).findKind(cbformapgtoI->currentText());
    if (!typed || !PaymentEntry::usesCheques(typed->codigo))
        return;
    // The cheques of a part cover what is left of the sale, and the part is
    // written when they do (chequesDone).
    if (PaymentEntry::cents(parts_.remainder()) <= 0)
        return;
    // Looked up again through kindOfPart, because the cheques also need valid instalments and a
    // client before they can start.
    const std::optional<PaymentEntry::Kind> kind = kindOfPart();
    if (!kind)
        return;
    // Both refusals below must come before openChequeGroup, which clears the sale's stored
    // cheques: opened for a second cheque kind, it would wipe those of the part already entered.
    const QStringList entered = PaymentEntry(*dm).kindsEntered(lbvenda->text());
    if (entered.contains(kind->codigo)) {
        dialogs::error(QStringLiteral("Forma de Pagamento já Lançado"));
        cbformapgtoI->setFocus();
        return;
    }
    // The sale's cheques are one part: a second cheque kind would take
    // them over.
    for (const QString& other : entered)
        if (PaymentEntry::usesCheques(other))
            return refuseField(cbformapgtoI, QStringLiteral("Cheques já Lançados nesta Venda"),
                               false);
    // Set before any cheque is typed: edchequeExit takes the limit and the days between cheques
    // from it, and chequesDone learns from it that the sum is a part. With 300 left and 3
    // instalments, the group is asked for 3 cheques covering 300.
    chequePart_ = kind;
    openChequeGroup(kind->codigo, edparcelasI->text().toInt(), parts_.remainder());
}

void TFrmCheckout::edvalorformaExit() {
    // While the cheque group stands in for this one, leaving the field must not write a part.
    if (!paymentPanelOn() || !gbformapagto->isVisible())
        return;
    // Read first, so a text that is no amount throws before the other fields are checked. A blank
    // value is refused only after them.
    const std::optional<double> valor = amountOf(edvalorforma, QStringLiteral("Valor R$"));
    const std::optional<PaymentEntry::Kind> kind = kindOfPart();
    if (!kind)
        return;
    if (!valor)
        return refuseBlank(edvalorforma, QStringLiteral("Valor R$"));
    addKindPart(*kind, edparcelasI->text().toInt(), *valor);
}

// Both ways of entering a part end here, with a typed value or with the sum of the cheques. The
// checks come first, then the stored row, then the count in parts_.
void TFrmCheckout::addKindPart(const PaymentEntry::Kind& kind, int parcelas, double valor) {
    // The parts add up to the sale's total: one past what is left is
    // refused before anything is written.
    const QString refusal = parts_.partRefusal(QStringLiteral("Valor R$"), valor);
    if (!refusal.isEmpty())
        return refuseField(edvalorforma, refusal, true);
    // A part on term is split into titles of a centavo or more.
    if (kind.dias > 0 && !PaymentEntry::usesCheques(kind.codigo)) {
        // Cheque kinds skip this, as each cheque already has its own value, and so do kinds
        // without days. For example, 0,02 in 3 instalments cannot give a centavo to each.
        const QString instalments =
            PaymentEntry::instalmentsRefusal(QStringLiteral("Parcelas"), valor, parcelas);
        if (!instalments.isEmpty())
            return refuseField(edparcelasI, instalments, true);
    }
    edvalorforma->setText(FormatMoney(valor));
    // A false answer means that the sale already has this kind. parts_ is only told of the part
    // after this succeeds, so a repeated kind is not counted twice.
    if (!PaymentEntry(*dm).addKind(lbvenda->text(), kind.codigo, parcelas,
                                   edclienteI->text().toInt(), valor)) {
        dialogs::error(QStringLiteral("Forma de Pagamento já Lançado"));
        cbformapgtoI->setFocus();
        return;
    }
    // False means that something is still left to pay: the fields are emptied for another kind and
    // the remainder is offered as its value.
    if (!parts_.addKind(valor)) {
        cbformapgtoI->setEditText(QString());
        edparcelasI->clear();
        edclienteI->clear();
        lbclienteI->clear();
        edvalorforma->setText(FormatMoney(parts_.remainder()));
        cbformapgtoI->setFocus();
        return;
    }
    // The parts now cover the sale, so their sum is passed on as the amount paid.
    edvlrpago->setText(FormatMoney(parts_.sum()));
    edvlrpago->setFocus();
}

} // namespace qv
