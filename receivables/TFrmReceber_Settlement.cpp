// The settlement bar and panel of the receivables window's entry page.
#include "receivables/TFrmReceber.h"

#include "books/PlanAccountRule.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "receivables/ReceivableSettlement.h"
#include "routines/AmountBounds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

using namespace controls;

namespace {

const QString kAttention = QStringLiteral("Atenção");

} // namespace

// Builds the button bar and the group box, but returns only the bar: P_Baixar stays in its member,
// and buildEntryPage adds it to the page and keeps it disabled until btbaixarClick opens it. Both
// must therefore go into the caller's layout.
QWidget* TFrmReceber::buildSettlementPanel(QWidget* page) {
    auto* bar = named<QWidget>(page, "Panel1");
    bar->setAutoFillBackground(true);
    // The # selector goes by object name, so this text and the bar's name must change together. It
    // also keeps the navy on the bar alone; a rule without a selector would colour the buttons
    // too.
    bar->setStyleSheet(QStringLiteral("#Panel1 { background: navy; }"));
    btbaixar = named<QPushButton>(bar, "btbaixar");
    btbaixar->setText(QStringLiteral("&Baixar"));
    btconfirmar = named<QPushButton>(bar, "btconfirmar");
    btconfirmar->setText(QStringLiteral("Confirmar"));
    // There is nothing to confirm until btbaixarClick has prepared a settlement;
    // closeSettlementPanel disables the button again.
    btconfirmar->setEnabled(false);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->addWidget(btbaixar);
    barLayout->addWidget(btconfirmar);
    barLayout->addStretch();
    connect(btbaixar, &QPushButton::clicked, this, &TFrmReceber::btbaixarClick);
    connect(btconfirmar, &QPushButton::clicked, this, &TFrmReceber::btconfirmarClick);

    P_Baixar = named<QGroupBox>(page, "P_Baixar");
    cbconta = combo(P_Baixar, "cbconta", true);
    cbplanoconta = combo(P_Baixar, "cbplanoconta", false);
    cbplanoconta->setMinimumWidth(260);
    mepagto = named<MaskedDateEdit>(P_Baixar, "mepagto");
    eddesconto = moneyEdit(P_Baixar, "eddesconto");
    edvalorpago = moneyEdit(P_Baixar, "edvalorpago");
    edjuros = moneyEdit(P_Baixar, "edjuros");
    edmulta = moneyEdit(P_Baixar, "edmulta");
    eddocorigem = upperEdit(P_Baixar, "eddocorigem");
    eddocorigem->setMaxLength(10);
    cbplanojuros = combo(P_Baixar, "cbplanojuros", true);
    cbplanojuros->setMinimumWidth(260);
    auto* s = new QGridLayout(P_Baixar);
    // Places a label with its field below it, five pairs to a band. Indexes 0 to 4 use grid rows 0
    // and 1, later ones rows 2 and 3: index 7 puts its label at row 2, its field at row 3, both in
    // column 2. Without a colour the label keeps the default style.
    const auto addS = [s](int col, const QString& label, QWidget* w, const char* colour = nullptr) {
        auto* l = new QLabel(label);
        if (colour)
            l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
        s->addWidget(l, col < 5 ? 0 : 2, col % 5);
        s->addWidget(w, col < 5 ? 1 : 3, col % 5);
    };
    addS(0, QStringLiteral("Conta Corrente"), cbconta);
    addS(1, QStringLiteral("Plano Contas"), cbplanoconta);
    addS(2, QStringLiteral("Data Pgto"), mepagto);
    addS(3, QStringLiteral("Desconto R$"), eddesconto, "red");
    addS(4, QStringLiteral("Valor Pagto R$"), edvalorpago);
    addS(5, QStringLiteral("Juros R$"), edjuros, "red");
    addS(6, QStringLiteral("Multa R$"), edmulta, "red");
    addS(7, QStringLiteral("Doc Origem"), eddocorigem);
    addS(8, QStringLiteral("Pl.Contas - Juros"), cbplanojuros);
    // The tab order follows the addS indexes. The amounts depend on it: edvalorpago is left before
    // edjuros, so charges typed there are added after the paid amount has been checked.
    setTabOrder(cbconta, cbplanoconta);
    setTabOrder(cbplanoconta, mepagto);
    setTabOrder(mepagto, eddesconto);
    setTabOrder(eddesconto, edvalorpago);
    setTabOrder(edvalorpago, edjuros);
    setTabOrder(edjuros, edmulta);
    setTabOrder(edmulta, eddocorigem);
    setTabOrder(eddocorigem, cbplanojuros);
    onExit(cbconta, [this] { cbcontaExit(); });
    onExit(cbplanoconta, [this] { cbplanocontaExit(); });
    onExit(cbplanojuros, [this] { cbplanojurosExit(); });
    onExit(mepagto, [this] { mepagtoExit(); });
    onExit(eddesconto, [this] { EdDescontoExit(); });
    onExit(edjuros, [this] { EdJurosExit(); });
    onExit(edmulta, [this] { edmultaExit(); });
    onExit(edvalorpago, [this] { edvalorpagoExit(); });
    onEnter(mepagto, todayIfBlank(mepagto));
    return bar;
}

// One button does two jobs, told apart by mepagto: blank means the title is unpaid and the panel
// opens with a proposal, filled means it is settled and the click offers to cancel that. Without a
// document, a net amount or a due date on the page nothing happens.
void TFrmReceber::btbaixarClick() {
    if (EdDocumento->text().isEmpty() || edliquido->text().isEmpty() || mevencto->isBlank())
        return;
    ReceivableSettlement settlement(*dm);
    if (mepagto->isBlank()) {
        dialogs::attempt([&] {
            // Clearing comes first so that nothing left from another title mixes with the
            // proposal. If propose throws, the lines after it do not run: the panel is not opened
            // and EditMode keeps its value.
            ClearSettlementFields();
            const QDate today = Clock::today();
            const auto p =
                settlement.propose(edcliente->text(), edliquido->text(), mevencto->date(), today);
            setCombo(cbplanoconta, p.planoconta);
            setCombo(cbconta, p.conta);
            // Mode 3 stands for a settlement in progress. btconfirmarClick settles only in this
            // mode, and btgravarClick neither inserts nor updates in it.
            EditMode = 3;
            mepagto->setDate(today);
            edjuros->setText(p.charges);
            // The paid amount starts as the net alone, with the charges beside it: net 100 and
            // charges 5 show 100 here, and 105 once edjuros is left with the 5 still in it.
            edvalorpago->setText(edliquido->text());
            P_Baixar->setEnabled(true);
            btconfirmar->setEnabled(true);
            btbaixar->setEnabled(false);
            cbconta->setFocus();
        });
        return;
    }

    const QString caption = QStringLiteral("Título Já Baixado");
    // Access is checked before the user is asked anything, so a refused user never gets as far as
    // typing a motive.
    if (!settlement.hasFullAccess(session().accessUser())) {
        dialogs::error(QStringLiteral("Contate o Atenção para cancelar baixa"), caption);
        return;
    }
    if (!dialogs::confirm(QStringLiteral("Deseja cancelar baixa?"), caption, DialogResult::Yes))
        return;
    ReceivableSettlement::CancelInput in;
    // A prompt that returns no value becomes an empty motive, and the cancellation carries on with
    // it.
    in.motive = dialogs::inputBox(QStringLiteral("Digite Motivo do Cancelamento"),
                                  QStringLiteral("Cancelamento da Baixa"))
                    .value_or(QString());
    in.cod = currentCod();
    in.cliente = edcliente->text();
    in.clienteNome = lbcliente->text();
    in.doc = EdDocumento->text();
    in.nossoNumero = EdNossoNum->text();
    in.conta = cbconta->currentText();
    in.planoconta = cbplanoconta->currentText();
    in.pgto = mepagto->text();
    in.valorpago = edvalorpago->text();
    in.docorigem = eddocorigem->text();
    dialogs::attempt([&] {
        // The returns leave the whole lambda, not just the switch. On either refusal
        // ClearSettlementFields is skipped, so the settlement that still stands stays on screen.
        switch (settlement.cancel(in, session().accessUser()).outcome) {
        case ReceivableSettlement::Outcome::UnknownAccount:
            dialogs::inform(QStringLiteral("Conta não Cadastrada"));
            return;
        case ReceivableSettlement::Outcome::ChangedElsewhere:
            dialogs::error(QStringLiteral("Título alterado por outro usuário"));
            return;
        default:
            break;
        }
        ClearSettlementFields();
    });
}

// Undoes the three enable changes btbaixarClick made when it opened the panel. The field contents
// and EditMode are not touched, so callers clear the fields themselves where that is wanted.
void TFrmReceber::closeSettlementPanel() {
    P_Baixar->setEnabled(false);
    btconfirmar->setEnabled(false);
    btbaixar->setEnabled(true);
}

void TFrmReceber::btconfirmarClick() {
    // These four are the minimum for a settlement. Missing one drops the whole attempt: the fields
    // are cleared and the panel closed, so the user starts again from btbaixar.
    if (cbconta->currentText().isEmpty() || cbplanoconta->currentText().isEmpty() ||
        edvalorpago->text().isEmpty() || mepagto->isBlank()) {
        dialogs::error(
            QStringLiteral("Preencha: Conta Corrente, Pl. Contas, Data Pgto e Valor Pago"));
        ClearSettlementFields();
        closeSettlementPanel();
        btbaixar->setFocus();
        return;
    }
    const QString doc = EdDocumento->text();
    if (!dialogs::confirm(QStringLiteral("Confirma Baixa?"), kAttention, DialogResult::Yes)) {
        ClearSettlementFields();
    } else if (EditMode == 3) {
        ReceivableSettlement::Input in;
        in.cod = currentCod();
        in.cliente = edcliente->text();
        in.clienteNome = lbcliente->text();
        in.doc = doc;
        in.nossoNumero = EdNossoNum->text();
        in.conta = cbconta->currentText();
        in.planoconta = cbplanoconta->currentText();
        in.pgto = mepagto->text();
        in.valorpago = edvalorpago->text();
        in.liquido = edliquido->text();
        in.juros = edjuros->text();
        in.multa = edmulta->text();
        in.planojuros = cbplanojuros->currentText();
        in.desconto = eddesconto->text();
        in.docorigem = eddocorigem->text();
        try {
            // The question about splitting is asked only for a partial payment; otherwise in.split
            // keeps its default. The test sits inside the try so that an amount it cannot read is
            // reported like any other error.
            if (ReceivableSettlement::isPartial(in))
                in.split =
                    dialogs::confirm(QStringLiteral("Confirma Lançamento?"),
                                     QStringLiteral("Pagamento por Conta"), DialogResult::Yes);
            const auto r = ReceivableSettlement(*dm).settle(in);
            switch (r.outcome) {
            case ReceivableSettlement::Outcome::UnknownAccount:
                dialogs::inform(QStringLiteral("Conta não Cadastrada"));
                break;
            case ReceivableSettlement::Outcome::ChangedElsewhere:
                dialogs::error(QStringLiteral("Título alterado por outro usuário"));
                break;
            case ReceivableSettlement::Outcome::InvalidAmount:
                dialogs::inform(QStringLiteral("Valor Inválido!"));
                break;
            default:
                if (!r.newDoc.isEmpty()) {
                    // The order matters: loadTitle also fills the settlement fields through
                    // showTitle, so clearing them first would leave the reloaded values on screen.
                    loadTitle(in.cod);
                    ClearSettlementFields();
                }
                break;
            }
        } catch (const SplitError& e) {
            // SplitError has its own handler ahead of the general one because it also clears the
            // title fields; other errors leave the page as typed.
            dialogs::error(e.message());
            ClearTitleFields();
        } catch (const std::exception& e) {
            dialogs::error(QString::fromUtf8(e.what()));
        }
    }
    // Reached after a refusal, an error or a declined question as well as after success.
    // Positioning comes last so that it works on the list as the consultation left it.
    closeSettlementPanel();
    btconsultarClick();
    positionOnDocument(EdDocumento->text());
}

// An unknown account is wiped before focus returns. An empty one may be left, since
// btconfirmarClick asks for it later.
void TFrmReceber::cbcontaExit() {
    if (cbconta->currentText().isEmpty())
        return;
    if (!ReceivableSettlement(*dm).accountCode(cbconta->currentText())) {
        dialogs::inform(QStringLiteral("Conta não Cadastrada"));
        setCombo(cbconta, QString());
        cbconta->setFocus();
    }
}

// Unlike the account, a refused plan account keeps its text, so the user can correct it rather
// than type it again.
void TFrmReceber::cbplanocontaExit() {
    if (cbplanoconta->currentText().isEmpty())
        return;
    const auto check = PlanAccountRule(*dm).check(cbplanoconta->currentText());
    if (check != PlanAccountRule::Check::Accepted) {
        dialogs::inform(PlanAccountRule::message(check));
        cbplanoconta->setFocus();
    }
}

// An empty plan account is accepted only while edjuros is empty: with charges entered, focus stays
// here until an account is given.
void TFrmReceber::cbplanojurosExit() {
    if (cbplanojuros->currentText().isEmpty()) {
        if (!edjuros->text().isEmpty())
            cbplanojuros->setFocus();
        return;
    }
    const auto check = PlanAccountRule(*dm).check(cbplanojuros->currentText());
    if (check != PlanAccountRule::Check::Accepted) {
        dialogs::inform(PlanAccountRule::message(check));
        cbplanojuros->setFocus();
    }
}

void TFrmReceber::mepagtoExit() {
    if (mepagto->isBlank())
        return;
    if (!mepagto->date().isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"));
        mepagto->setFocus();
        return;
    }
    ReceivableSettlement settlement(*dm);
    // Without full access the only date accepted is today, so later dates are refused as well as
    // earlier ones. The amounts are not recalculated on this path, as the proposal was already
    // made for today.
    if (!settlement.hasFullAccess(session().accessUser())) {
        if (mepagto->date() != Clock::today()) {
            dialogs::error(QStringLiteral("Data de Pagamento Inferior a Data Atual!"));
            mepagto->setFocus();
        }
        return;
    }
    // A new payment date changes the charges, so both amounts are rebuilt from the net, replacing
    // what was typed in them.
    edjuros->setText(settlement.chargesText(edliquido->text(), mevencto->date(), mepagto->date()));
    edvalorpago->setText(edliquido->text());
}

// Takes the discount off the paid amount on screen: 200 with a discount of 15 becomes 185. Both
// texts are read before either field is written, so a read that throws leaves both as they were.
void TFrmReceber::EdDescontoExit() {
    if (eddesconto->text().isEmpty())
        return;
    const double discount = ReadTypedMoney(QStringLiteral("Desconto R$"), eddesconto->text());
    const double paid = ReadTypedPaidOr0(QStringLiteral("Valor Pagto R$"), edvalorpago->text());
    eddesconto->setText(FormatMoney(discount));
    edvalorpago->setText(FormatMoney(paid - discount));
}

// Starts from the net and not from the paid amount on screen, so leaving the field twice does not
// add the charges twice: net 200 and charges 8 give 208 each time.
void TFrmReceber::EdJurosExit() {
    if (edjuros->text().isEmpty())
        return;
    const double charges = ReadTypedMoney(QStringLiteral("Juros R$"), edjuros->text());
    const double net = ReadTypedMoneyOr0(QStringLiteral("Liquido R$"), edliquido->text());
    edjuros->setText(FormatMoney(charges));
    edvalorpago->setText(FormatMoney(net + charges));
}

void TFrmReceber::edmultaExit() {
    if (edmulta->text().isEmpty())
        return;
    const double fine = ReadTypedMoney(QStringLiteral("Multa R$"), edmulta->text());
    const double net = ReadTypedMoneyOr0(QStringLiteral("Liquido R$"), edliquido->text());
    edmulta->setText(FormatMoney(fine));
    edvalorpago->setText(FormatMoney(net + fine));
}

void TFrmReceber::edvalorpagoExit() {
    if (edvalorpago->text().isEmpty())
        return;
    edvalorpago->setText(
        FormatMoney(ReadTypedMoney(QStringLiteral("Valor Pagto R$"), edvalorpago->text())));
    // Paying exactly the net means no charges are being collected, so they are dropped. The
    // comparison is between texts, which is why the amount is reformatted first; EdLiquidoExit
    // puts the net through the same FormatMoney.
    if (edvalorpago->text() == edliquido->text())
        edjuros->clear();
}

} // namespace qv
