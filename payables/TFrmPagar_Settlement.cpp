// The settlement bar and panel of the payables window's entry page.
#include "books/AccountLedger.h"
#include "payables/TFrmPagar.h"

#include "data/Tdm.h"
#include "payables/PayableEntry.h"
#include "payables/PayableSettlement.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/TextFit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

using namespace controls;

// Creates the button bar and the P_Baixar panel but returns only the bar; the panel is reached
// through its member and is placed in no layout here.
QWidget* TFrmPagar::buildSettlementPanel(QWidget* page) {
    auto* bar = named<QWidget>(page, "Panel1");
    btbaixar = named<QPushButton>(bar, "btbaixar");
    btbaixar->setText(QStringLiteral("&Baixar"));
    btconfirmar = named<QPushButton>(bar, "btconfirmar");
    btconfirmar->setText(QStringLiteral("Confirmar"));
    // Confirming stays locked until btbaixarClick has opened a settlement.
    btconfirmar->setEnabled(false);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(btbaixar);
    barLayout->addWidget(btconfirmar);
    barLayout->addStretch();
    connect(btbaixar, &QPushButton::clicked, this, &TFrmPagar::btbaixarClick);
    connect(btconfirmar, &QPushButton::clicked, this, &TFrmPagar::btconfirmarClick);

    P_Baixar = named<QGroupBox>(page, "P_Baixar");
    cbconta = combo(P_Baixar, "cbconta");
    cbpagtoem = named<QComboBox>(P_Baixar, "cbpagtoem");
    cbpagtoem->addItems(PayableEntry::payByItems());
    // No payment form is preselected, so the text stays empty until the clerk picks one.
    cbpagtoem->setCurrentIndex(-1);
    eddocorigem = upperEdit(P_Baixar, "eddocorigem");
    eddocorigem->setMaxLength(10);
    mepagto = named<MaskedDateEdit>(P_Baixar, "mepagto");
    cbplanoconta = combo(P_Baixar, "cbplanoconta");
    edvalorpago = moneyEdit(P_Baixar, "edvalorpago");
    EdDesconto = moneyEdit(P_Baixar, "EdDesconto");
    EdJuros = moneyEdit(P_Baixar, "EdJuros");
    cbplanojuros = combo(P_Baixar, "cbplanojuros");
    auto* s = new QGridLayout(P_Baixar);
    const std::pair<const char*, QWidget*> settlement[] = {
        {"Conta Corrente", cbconta},        {"Pagto em", cbpagtoem},
        {"Doc Origem", eddocorigem},        {"Data Pgto", mepagto},
        {"Pl.Contas", cbplanoconta},        {"Vlr Pgto R$", edvalorpago},
        {"Desconto", EdDesconto},           {"Juros R$", EdJuros},
        {"Pl.Contas - Juros", cbplanojuros}};
    // Five fields to a strip, each strip taking a caption row and a field row. For "Juros R$", i
    // is 7: 7 / 5 * 2 gives caption row 2, the field goes in row 3, and 7 % 5 gives column 2.
    for (int i = 0; i < 9; ++i) {
        s->addWidget(new QLabel(QString::fromUtf8(settlement[i].first)), (i / 5) * 2, i % 5);
        s->addWidget(settlement[i].second, (i / 5) * 2 + 1, i % 5);
        // Chains each field to the one before it, so Tab follows the order of the table; the first
        // has no predecessor.
        if (i > 0)
            setTabOrder(settlement[i - 1].second, settlement[i].second);
    }
    // The strip's columns share its width; an account key reads whole.
    for (int c = 0; c < 5; ++c)
        s->setColumnStretch(c, 1);
    for (QComboBox* c : {cbplanoconta, cbplanojuros})
        fitToText(c, QStringLiteral("3.2.1.01.001 FORNECEDORES"));

    onExit(mepagto, [this] { dateExit(mepagto); });
    onExit(edvalorpago, [this] { amountExit(edvalorpago, QStringLiteral("Vlr Pgto R$")); });
    for (QComboBox* c : {cbplanoconta, cbplanojuros})
        onExit(c, [this, c] { planExit(c); });
    onExit(cbconta, [this] { cbcontaExit(); });
    onExit(EdJuros, [this] { EdJurosExit(); });
    onExit(EdDesconto, [this] { EdDescontoExit(); });
    onEnter(mepagto, [this] {
        // Today is offered only while the date is blank, so returning to the field does not
        // overwrite a date already entered.
        if (mepagto->isBlank()) {
            mepagto->setDate(Clock::today());
            mepagto->selectAll();
        }
    });
    return bar;
}

// Hands over the raw texts, for both settling and cancelling; nothing is parsed or checked at this
// point.
PayableSettlementTexts TFrmPagar::settlementTexts() const {
    PayableSettlementTexts s;
    s.conta = cbconta->currentText();
    s.pagtoem = cbpagtoem->currentText();
    s.docorigem = eddocorigem->text();
    s.pgto = mepagto->text();
    s.planoconta = cbplanoconta->currentText();
    s.valorpago = edvalorpago->text();
    s.desconto = EdDesconto->text();
    s.juros = EdJuros->text();
    s.planojuros = cbplanojuros->currentText();
    return s;
}

void TFrmPagar::btbaixarClick() {
    // Whether the title is paid is judged from the fields on screen. "0,00" with a blank date
    // opens a settlement, while "150,00", or "0,00" with a date, leads to the cancel question.
    const bool paid =
        (!edvalorpago->text().isEmpty() && edvalorpago->text() != QLatin1String("0,00")) ||
        (!mepagto->isBlank() && !mepagto->text().isEmpty());
    if (!paid) {
        // Clearing has to come before the title's value is copied, or the proposed amount would be
        // wiped again.
        ClearSettlementFields();
        // btconfirmarClick goes on to settle only in this mode.
        EditMode = 3;
        edvalorpago->setText(edvalor->text());
        P_Baixar->setEnabled(true);
        btconfirmar->setEnabled(true);
        btbaixar->setEnabled(false);
        cbconta->setFocus();
        return;
    }
    if (dialogs::message(QStringLiteral("Deseja cancelar baixa?"),
                         QStringLiteral("Título Já Baixado"), DialogIcon::Question,
                         DialogButtons::YesNo) != DialogResult::Yes)
        return;
    PayableSettlement::CancelInput c;
    c.cod = currentCod();
    c.title = titleTexts();
    c.settlement = settlementTexts();
    // When the box returns no value the motive becomes an empty text, and the cancel is still
    // attempted.
    c.motive = dialogs::inputBox(QStringLiteral("Digite Motivo do Cancelamento"),
                                 QStringLiteral("Cancelamento da Baixa"))
                   .value_or(QString());
    // Stays false when the call throws or ends in another outcome, so the fields are cleared and
    // the list read again only after a completed cancel.
    bool done = false;
    dialogs::attempt([&] {
        const auto r = PayableSettlement(*dm).cancel(c);
        if (r.outcome != PayableSettlement::Outcome::Done)
            dialogs::inform(PayableSettlement::message(r.outcome));
        done = r.outcome == PayableSettlement::Outcome::Done;
    });
    if (!done)
        return;
    ClearSettlementFields();
    consultAgain();
    positionOn("doc", EdDocumento->text());
}

void TFrmPagar::btconfirmarClick() {
    if (dialogs::message(QStringLiteral("Confirma Baixa?"), QStringLiteral("Atenção"),
                         DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes) {
        // Declining closes the panel, gives the buttons back their first state and discards what
        // was typed.
        P_Baixar->setEnabled(false);
        btconfirmar->setEnabled(false);
        btbaixar->setEnabled(true);
        consultAgain();
        ClearSettlementFields();
        positionOn("doc", EdDocumento->text());
        return;
    }
    if (EditMode != 3)
        return;
    PayableSettlement::Input in;
    in.cod = currentCod();
    in.title = titleTexts();
    in.settlement = settlementTexts();
    // Account, a readable payment date and an amount are required. The panel stays open, so the
    // clerk can complete them and confirm again.
    if (in.settlement.conta.isEmpty() || !DateOfText(in.settlement.pgto).isValid() ||
        in.settlement.valorpago.isEmpty()) {
        dialogs::inform(PayableSettlement::kMissingFields);
        return;
    }
    // For a partial payment the answer only sets whether a remainder is wanted; "No" still goes on
    // to settle.
    if (PayableSettlement::isPartial(in))
        in.remainder = dialogs::message(QStringLiteral("Confirma Lançamento?"),
                                        QStringLiteral("Pagamento por Conta"), DialogIcon::Question,
                                        DialogButtons::YesNo) == DialogResult::Yes;
    PayableSettlement::Result r;
    try {
        r = PayableSettlement(*dm).settle(in);
    } catch (const RemainderError& e) {
        dialogs::error(QString::fromUtf8(e.what()));
        // Returning here leaves the panel enabled and its texts in place.
        return;
    } catch (const std::exception& e) {
        dialogs::error(QString::fromUtf8(e.what()));
        return;
    }
    if (r.outcome != PayableSettlement::Outcome::Done) {
        dialogs::inform(PayableSettlement::message(r.outcome));
        return;
    }
    // Reached only when the settlement is done; each earlier failure leaves the panel open.
    P_Baixar->setEnabled(false);
    btconfirmar->setEnabled(false);
    btbaixar->setEnabled(true);
    consultAgain();
    // The consult has read the list again, so the settled title is found by its key.
    positionOn("cod", in.cod);
    if (rbsim->isChecked()) {
        // Next month's title, ready to be saved with "Gravar".
        const QDate due = DateOfText(mevencto->text());
        if (due.isValid())
            mevencto->setDate(due.addDays(30));
        // The new entry is started after the due date has been moved, and also when that date
        // could not be read.
        btnovoClick();
    }
}

void TFrmPagar::cbcontaExit() {
    // An empty account may be left here; btconfirmarClick is what refuses to settle without one.
    if (cbconta->currentText().isEmpty() ||
        AccountLedger(dm->ZConnection1).codeOf(cbconta->currentText()))
        return;
    dialogs::inform(QStringLiteral("Conta não Cadastrada"));
    // The unknown name is removed before the focus returns, so the clerk can also leave the field
    // empty.
    setCombo(cbconta, QString());
    cbconta->setFocus();
}

void TFrmPagar::EdJurosExit() {
    if (EdJuros->text().trimmed().isEmpty())
        return;
    // An amount that amountExit refuses must not reach the calculation, so edvalorpago keeps its
    // value.
    if (!amountExit(EdJuros, QStringLiteral("Juros R$")))
        return;
    edvalorpago->setText(PayableSettlement::withInterest(edvalorpago->text(), EdJuros->text()));
}

void TFrmPagar::EdDescontoExit() {
    // A blank discount is no discount, and the amount to pay is left alone.
    if (EdDesconto->text().trimmed().isEmpty())
        return;
    if (!amountExit(EdDesconto, QStringLiteral("Desconto")))
        return;
    edvalorpago->setText(PayableSettlement::withDiscount(edvalorpago->text(), EdDesconto->text()));
}

} // namespace qv
