// The cheque group of the checkout's payment panel: the cheques of a sale
// entered one by one against the proposed values and due dates.
#include "sales/TFrmCheckout.h"

#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/TEditAlinh.h"
#include "sales/PaymentEntry.h"
#include "sales/TFrmCheckout_Fields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <utility>

namespace qv {

using namespace checkout;

// Takes the cheques of a sale one at a time, either for the whole sale or as one part of a sale
// paid in several kinds. openChequeGroup starts the count in cheques_ and showProposedCheque fills
// in the next date and value; leaving the number field stores the cheque and proposes the next,
// until chequesDone closes the entry. chequePart_ decides which of the two cases runs: empty means
// the whole sale, and a kind means that the sum goes back to the kinds group as a part. A double
// click on the grid takes a cheque out again.
void TFrmCheckout::buildChequeGroup(QWidget* p) {
    gbcheque = named(new QGroupBox(QStringLiteral("Cheques"), p), "gbcheque");
    auto* cg = new QGridLayout(gbcheque);
    edbanco = named(new QLineEdit(gbcheque), "edbanco");
    edagencia = named(new QLineEdit(gbcheque), "edagencia");
    edcc = named(new QLineEdit(gbcheque), "edcc");
    cg->addWidget(named(caption(QStringLiteral("Banco"), gbcheque), "lbbanco"), 0, 0);
    cg->addWidget(named(caption(QStringLiteral("Agencia"), gbcheque), "lbagencia"), 0, 1);
    cg->addWidget(named(caption(QStringLiteral("Conta Corrente"), gbcheque), "lbcc"), 0, 2);
    cg->addWidget(edbanco, 1, 0);
    cg->addWidget(edagencia, 1, 1);
    cg->addWidget(edcc, 1, 2);
    lbvencto = named(caption(QStringLiteral("Vencimento 01"), gbcheque), "lbvencto");
    lbvalor = named(caption(QStringLiteral("Valor 01"), gbcheque), "lbvalor");
    mevencto = named(new QLineEdit(gbcheque), "mevencto");
    mevencto->setInputMask(QStringLiteral("99/99/9999"));
    edvlrcheque = moneyEdit(gbcheque, "edvlrcheque");
    edcheque = named(new QLineEdit(gbcheque), "edcheque");
    edcheque->setMaxLength(10);
    cg->addWidget(lbvencto, 2, 0);
    cg->addWidget(lbvalor, 2, 1);
    cg->addWidget(caption(QStringLiteral("No. Cheque"), gbcheque), 2, 2);
    cg->addWidget(mevencto, 3, 0);
    cg->addWidget(edvlrcheque, 3, 1);
    cg->addWidget(edcheque, 3, 2);
    DBGrid3 = named(new QTableView(gbcheque), "DBGrid3");
    DBGrid3->setToolTip(QStringLiteral("Dê um duplo clique para excluir o cheque"));
    DBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid3->horizontalHeader()->setStretchLastSection(true);
    if (dm) {
        auto* model = new DatasetModel(&dm->vendacheques, DBGrid3);
        model->setColumns(
            {QStringLiteral("cheque"), QStringLiteral("vencto"), QStringLiteral("valor")},
            {QStringLiteral("Cheque"), QStringLiteral("Vencto"), QStringLiteral("Valor")});
        DBGrid3->setModel(model);
    }
    cg->addWidget(DBGrid3, 4, 0, 1, 3);
    gbcheque->hide();
    onEnter(mevencto, [this] { mevenctoEnter(); });
    onExit(mevencto, [this] { mevenctoExit(); });
    onExit(edvlrcheque, [this] { edvlrchequeExit(); });
    onExit(edcheque, [this] { edchequeExit(); });
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, &TFrmCheckout::DBGrid3DblClick);
}

// Begins a fresh entry of cheques covering the total in the given number of instalments. An
// agreement kind has no use for the bank, agency and account fields, so they are hidden with their
// captions, which are found by object name.
void TFrmCheckout::openChequeGroup(const QString& kind, int instalments, double total) {
    const bool agreement = PaymentEntry::isAgreement(kind);
    for (const char* name : {"lbbanco", "lbagencia", "lbcc"})
        if (auto* l = gbcheque->findChild<QLabel*>(QLatin1String(name)))
            l->setVisible(!agreement);
    for (QLineEdit* e : {edbanco, edagencia, edcc})
        e->setVisible(!agreement);
    gbformapagto->hide();
    // The stored cheques go just before cheques_ is started again, so that the table and the
    // running sum both begin empty.
    PaymentEntry(*dm).clearCheques(lbvenda->text());
    gbcheque->show();
    // Must precede showProposedCheque, which reads number, date and value from cheques_.
    cheques_.startCheques(total, instalments, Clock::today());
    showProposedCheque();
    for (QLineEdit* e : {edcheque, edbanco, edagencia, edcc})
        e->clear();
    // The bank field is hidden for an agreement and could not take the focus, so the entry begins
    // on the due date there.
    if (agreement)
        mevencto->setFocus();
    else
        edbanco->setFocus();
}

// Cheque 1 turns the captions into "Vencimento 01" and "Valor 01". The refusals of these fields
// quote the captions, so a message names the cheque it is about.
void TFrmCheckout::showProposedCheque() {
    const QString number = QStringLiteral("0") + QString::number(cheques_.chequeNumber());
    lbvencto->setText(QStringLiteral("Vencimento ") + number);
    lbvalor->setText(QStringLiteral("Valor ") + number);
    mevencto->setText(dateText(cheques_.dueDate()));
    edvlrcheque->setText(FormatMoney(cheques_.proposal()));
}

// Coming back to the due date when no cheque is left to enter ends the entry again instead of
// starting one too many.
void TFrmCheckout::mevenctoEnter() {
    if (cheques_.allChequesTaken())
        chequesDone();
}

// For a whole sale the sum becomes the amount paid and the focus moves there, with the group left
// on screen.
void TFrmCheckout::chequesDone() {
    if (!chequePart_) {
        edvlrpago->setText(FormatMoney(cheques_.sum()));
        edvlrpago->setFocus();
        return;
    }
    // The cheques are the part of their kind: written with their sum and
    // number, and the several kinds go on with what is left.
    const PaymentEntry::Kind kind = *std::exchange(chequePart_, std::nullopt);
    // chequePart_ is already empty here, so the next entry is not mistaken for this part. The
    // groups are swapped before addKindPart, because that may put the focus on a field of the
    // kinds group.
    gbcheque->hide();
    gbformapagto->show();
    PaymentEntry(*dm).openCheques(lbvenda->text());
    // The query was opened again just above to count the stored cheques; the part gets at least 1
    // instalment even if the count is 0.
    addKindPart(kind, std::max(1, dm->vendacheques.recordCount()), cheques_.sum());
}

void TFrmCheckout::mevenctoExit() {
    if (!paymentPanelOn() || !gbcheque->isVisible())
        return;
    const QString text = mevencto->text();
    // The input mask keeps its slashes in the text, so an untouched date reads "//" and not empty.
    // Looking for a digit tells a blank date, which may be left, from a wrong one.
    if (!text.contains(QRegularExpression(QStringLiteral("\\d"))))
        return;
    if (!dateOf(text).isValid())
        refuseField(mevencto, QStringLiteral("Data Inválida!"), true);
}

// Only tidies the amount into money format. An empty value passes here and is refused by
// edchequeExit, when the cheque is about to be stored.
void TFrmCheckout::edvlrchequeExit() {
    if (const std::optional<double> valor = amountOf(edvlrcheque, lbvalor->text()))
        edvlrcheque->setText(FormatMoney(*valor));
}

// Leaving the number field is what stores the cheque, so date and value are read again here,
// whatever their own exits did.
void TFrmCheckout::edchequeExit() {
    if (!paymentPanelOn() || !gbcheque->isVisible())
        return;
    const QDate vencto = dateOf(mevencto->text());
    const std::optional<double> valor = amountOf(edvlrcheque, lbvalor->text());
    const QString number = edcheque->text().trimmed();
    // The due date, the value and the number make the cheque; the bank's
    // fields may stay blank.
    if (!vencto.isValid())
        return refuseBlank(mevencto, lbvencto->text());
    if (!valor)
        return refuseBlank(edvlrcheque, lbvalor->text());
    if (number.isEmpty())
        return refuseBlank(edcheque, QStringLiteral("No. Cheque"));
    // A kind's cheques in a sale paid in several kinds are bounded by what
    // is left of it, as any part.
    if (chequePart_) {
        // Checked before the cheque is stored, so a refused value leaves nothing behind in the
        // table or in cheques_.
        const QString refusal = cheques_.partRefusal(lbvalor->text(), *valor);
        if (!refusal.isEmpty())
            return refuseField(edvlrcheque, refusal, true);
    }
    PaymentEntry(*dm).addCheque(lbvenda->text(), number, vencto, *valor);
    // The days between cheques are their kind's: the part's, among several
    // kinds, or the sale's.
    const int interval = chequePart_ ? chequePart_->dias : edintervalo->text().toInt();
    // True means that the entry is complete; otherwise the next cheque is prepared below.
    if (cheques_.addCheque(*valor, interval))
        return chequesDone();
    bool numeric = false;
    const qlonglong n = number.toLongLong(&numeric);
    // Cheques usually follow one another in the book: after "850" the field offers "851". A number
    // with letters, such as "A12", cannot be counted on and leaves the field blank.
    edcheque->setText(numeric ? QString::number(n + 1) : QString());
    showProposedCheque();
    mevencto->setFocus();
}

// Removes the chosen cheque and puts its date and number back in the fields, so that it can be
// entered again with a corrected value.
void TFrmCheckout::DBGrid3DblClick() {
    const QModelIndex at = DBGrid3->currentIndex();
    Query& cheques = dm->vendacheques;
    if (!at.isValid() || !cheques.isActive() || cheques.isEmpty())
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Exclusão?"), QStringLiteral("Excluir Cheque")))
        return;
    dialogs::attempt([&] {
        // The fields are read from the query's current record, so the query must first stand on
        // the grid's row. They are all read before the stored cheque is removed.
        cheques.moveTo(at.row());
        const QString number = cheques.fieldByName(QStringLiteral("cheque")).asString();
        cheques_.removeCheque(cheques.fieldByName(QStringLiteral("valor")).asFloat());
        mevencto->setText(dateText(cheques.fieldByName(QStringLiteral("vencto")).asDate()));
        edcheque->setText(number);
        // The value is a new proposal and not the old amount, asked for once cheques_ no longer
        // counts the removed cheque.
        edvlrcheque->setText(FormatMoney(cheques_.proposal()));
        PaymentEntry(*dm).removeCheque(lbvenda->text(), number);
        mevencto->setFocus();
    });
}

} // namespace qv
