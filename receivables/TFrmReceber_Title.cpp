// The entry page of the receivables window: its toolbar, the title panel,
// loading a title from the list and moving through it.
#include "receivables/TFrmReceber.h"

#include "data/CodeSets.h"
#include "data/PaymentKinds.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ReceivableEntry.h"
#include "receivables/ReceivablesConsult.h"
#include "routines/AmountBounds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

using namespace controls;

namespace {

const QString kAttention = QStringLiteral("Atenção");

} // namespace

// Builds the page in dependency order: the fields first, then the tab order over them, then the
// settlement controls, and last the page layout and the exit handlers. Both panels start disabled,
// so a title can be looked at but not typed into until an edit or a settlement begins.
void TFrmReceber::buildEntryPage() {
    QWidget* page = TabSheet1;
    auto* toolbar = named<QWidget>(page, "Panel3");
    toolbar->setAutoFillBackground(true);
    // The QToolButton rules are set on the toolbar and reach its buttons by inheritance, so a
    // button added here needs no style of its own. #Panel3 must match the object name given above.
    toolbar->setStyleSheet(QStringLiteral(
        "#Panel3 { background: navy; } QToolButton { color: white; background: transparent; "
        "border: 1px solid #3a4a9a; border-radius: 2px; padding: 3px 10px; } "
        "QToolButton:hover { background: #1c2c8c; } QToolButton:disabled { color: #7a86b8; }"));
    btprimeiro = speedButton(toolbar, "btprimeiro", QStringLiteral("|<"),
                             QStringLiteral("Primeiro Registro"));
    btanterior = speedButton(toolbar, "btanterior", QStringLiteral("<"),
                             QStringLiteral("Registro Anterior"));
    btproximo =
        speedButton(toolbar, "btproximo", QStringLiteral(">"), QStringLiteral("Próximo Registro"));
    btultimo =
        speedButton(toolbar, "btultimo", QStringLiteral(">|"), QStringLiteral("Último Registro"));
    btnovo = speedButton(toolbar, "btnovo", QStringLiteral("Novo"),
                         QStringLiteral("Adicionar Novo Registro"));
    btgravar = speedButton(toolbar, "btgravar", QStringLiteral("Gravar"), QStringLiteral("Gravar"));
    btalterar = speedButton(toolbar, "btalterar", QStringLiteral("Alterar"),
                            QStringLiteral("Alterar Registro"));
    btexcluir = speedButton(toolbar, "btexcluir", QStringLiteral("Excluir Doc."),
                            QStringLiteral("Apagar Registro"));
    btcancelar =
        speedButton(toolbar, "btcancelar", QStringLiteral("Sair"), QStringLiteral("Cancelar"));
    btRecibo = speedButton(toolbar, "btRecibo", QStringLiteral("Recibo"), QStringLiteral("Recibo"));
    btgerarboleto = speedButton(toolbar, "btgerarboleto", QStringLiteral("Gerar Boleto"),
                                QStringLiteral("Gerar Boleto"));
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(4, 2, 4, 2);
    // The buttons appear in the order of this list, not in the order they were created.
    for (QToolButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo, btgravar, btalterar,
                           btexcluir, btcancelar, btRecibo, btgerarboleto})
        tools->addWidget(b);
    tools->addStretch();
    lbcodigo = named<QLabel>(toolbar, "lbcodigo");
    // The label is never shown to the user; it carries the cod of the title on the page as text.
    // showTitle and a successful insert write it, cancelAction and a deletion clear it.
    lbcodigo->setVisible(false);

    connect(btprimeiro, &QToolButton::clicked, this, &TFrmReceber::btprimeiroClick);
    connect(btanterior, &QToolButton::clicked, this, &TFrmReceber::btanteriorClick);
    connect(btproximo, &QToolButton::clicked, this, &TFrmReceber::btproximoClick);
    connect(btultimo, &QToolButton::clicked, this, &TFrmReceber::btultimoClick);
    connect(btnovo, &QToolButton::clicked, this, &TFrmReceber::btnovoClick);
    connect(btgravar, &QToolButton::clicked, this, &TFrmReceber::btgravarClick);
    connect(btalterar, &QToolButton::clicked, this, &TFrmReceber::btalterarClick);
    connect(btexcluir, &QToolButton::clicked, this, &TFrmReceber::btexcluirClick);
    connect(btcancelar, &QToolButton::clicked, this, &TFrmReceber::btcancelarClick);
    connect(btRecibo, &QToolButton::clicked, this, &TFrmReceber::btReciboClick);
    connect(btgerarboleto, &QToolButton::clicked, this, &TFrmReceber::btgerarboletoClick);

    P_dados = named<QGroupBox>(page, "P_dados");
    edcliente = named<QLineEdit>(P_dados, "edcliente");
    lbcliente = named<QLabel>(P_dados, "lbcliente");
    lbcliente->setMinimumWidth(300);
    EdDocumento = upperEdit(P_dados, "EdDocumento");
    ednf = upperEdit(P_dados, "ednf");
    cbnfserie = named<QComboBox>(P_dados, "cbnfserie");
    cbnfserie->setEnabled(false);
    // Wide enough for a série shown whole: "SEM SÉRIE (CANCELADA)".
    cbnfserie->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbnfserie->setMinimumContentsLength(21);
    cbtipo = combo(P_dados, "cbtipo", true);
    typedReplacesChoice(cbtipo);
    cbtipo->setMinimumWidth(220);
    meemissao = named<MaskedDateEdit>(P_dados, "meemissao");
    mevencto = named<MaskedDateEdit>(P_dados, "mevencto");
    edvalor = moneyEdit(P_dados, "edvalor");
    edliquido = moneyEdit(P_dados, "edliquido");
    EdNossoNum = upperEdit(P_dados, "EdNossoNum");
    Edbanco = upperEdit(P_dados, "Edbanco");
    edagencia = upperEdit(P_dados, "edagencia");
    EdCC = upperEdit(P_dados, "EdCC");
    Edcheque = upperEdit(P_dados, "Edcheque");
    EdLocal = upperEdit(P_dados, "EdLocal");
    Memo1 = named<QPlainTextEdit>(P_dados, "Memo1");
    Memo1->setMaximumHeight(60);
    auto* g = new QGridLayout(P_dados);
    // Each logical row takes two grid rows, the label on the even one and the field beneath it.
    // Row 1, column 0 with span 2, as for cbtipo, puts the label at grid row 2 and the field at
    // row 3 across columns 0 and 1.
    const auto add = [g](int row, int col, const QString& label, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(label), row * 2, col);
        g->addWidget(w, row * 2 + 1, col, 1, span);
    };
    add(0, 0, QStringLiteral("Cliente"), edcliente);
    // The hint and the client's name bypass the helper because the name has no label of its own.
    // It spans columns 1 to 3, so Documento starts at column 4.
    g->addWidget(new QLabel(QStringLiteral("F10 consultar Cliente")), 0, 1);
    g->addWidget(lbcliente, 1, 1, 1, 3);
    add(0, 4, QStringLiteral("Documento"), EdDocumento);
    add(0, 5, QStringLiteral("Nota Fiscal"), ednf);
    add(0, 6, ReceivableEntry::kSeriesField, cbnfserie);
    add(1, 0, QStringLiteral("Tipo"), cbtipo, 2);
    add(1, 2, QStringLiteral("Emissão"), meemissao);
    add(1, 3, QStringLiteral("Vencimento"), mevencto);
    add(1, 4, QStringLiteral("Valor R$"), edvalor);
    add(1, 5, QStringLiteral("Liquido R$"), edliquido);
    add(2, 0, QStringLiteral("N.Número"), EdNossoNum);
    add(2, 1, QStringLiteral("Banco"), Edbanco);
    add(2, 2, QStringLiteral("Ag."), edagencia);
    add(2, 3, QStringLiteral("C / C"), EdCC);
    add(2, 4, QStringLiteral("Cheque"), Edcheque);
    add(2, 5, QStringLiteral("Local Cobrança"), EdLocal);
    add(3, 0, QStringLiteral("Observação"), Memo1, 7);
    setTabOrder(edcliente, EdDocumento);
    setTabOrder(EdDocumento, ednf);
    setTabOrder(ednf, cbnfserie);
    setTabOrder(cbnfserie, cbtipo);
    setTabOrder(cbtipo, meemissao);
    setTabOrder(meemissao, mevencto);
    setTabOrder(mevencto, edvalor);
    setTabOrder(edvalor, edliquido);
    setTabOrder(edliquido, EdNossoNum);
    setTabOrder(EdNossoNum, Edbanco);
    setTabOrder(Edbanco, edagencia);
    setTabOrder(edagencia, EdCC);
    setTabOrder(EdCC, Edcheque);
    setTabOrder(Edcheque, EdLocal);
    setTabOrder(EdLocal, Memo1);

    // Has to run before the layout below, since it is what creates P_Baixar.
    QWidget* bar = buildSettlementPanel(page);

    auto* v = new QVBoxLayout(page);
    v->addWidget(toolbar);
    v->addWidget(P_dados);
    v->addWidget(bar);
    v->addWidget(P_Baixar);
    v->addStretch();
    P_dados->setEnabled(false);
    P_Baixar->setEnabled(false);

    // These handlers check and complete a field as the clerk leaves it. Some also fill other
    // fields: the value fills the net, and the kind fills the collection place.
    onExit(edcliente, [this] { edclienteExit(); });
    onExit(EdDocumento, [this] { EdDocumentoExit(); });
    onExit(ednf, [this] { ednfExit(); });
    onExit(cbtipo, [this] { cbtipoExit(); });
    onExit(meemissao, [this] { meemissaoExit(); });
    onExit(mevencto, [this] { mevenctoExit(); });
    onExit(edvalor, [this] { EdValorExit(); });
    onExit(edliquido, [this] { EdLiquidoExit(); });
    onExit(Edcheque, [this] { EdchequeExit(); });
    onExit(Memo1, [this] { Memo1Exit(); });
    onEnter(meemissao, todayIfBlank(meemissao));
    // Lets btgravarClick turn the field name in a refusal into the control to go back to. The keys
    // must equal the names ReceivableEntry uses in its refusals; a name not listed here leads to
    // edcliente.
    titleFields_ = {
        {QStringLiteral("Cliente"), edcliente},    {QStringLiteral("Documento"), EdDocumento},
        {QStringLiteral("Nota Fiscal"), ednf},     {ReceivableEntry::kSeriesField, cbnfserie},
        {QStringLiteral("Tipo"), cbtipo},          {QStringLiteral("Emissão"), meemissao},
        {QStringLiteral("Vencimento"), mevencto},  {QStringLiteral("Valor R$"), edvalor},
        {QStringLiteral("Liquido R$"), edliquido}, {QStringLiteral("Banco"), Edbanco},
        {QStringLiteral("Cheque"), Edcheque}};
    // With the old text selected, the first key typed replaces it.
    onEnter(Memo1, [this] { Memo1->selectAll(); });
}

// Mode 1 is a new title. The settlement fields are cleared because they belong to the title shown
// before, while the title's own texts may serve as a starting point.
void TFrmReceber::btnovoClick() {
    EditMode = 1;
    SetEditMode();
    ClearSettlementFields();
    // The title on screen is a template, but the série chosen for it is no
    // choice for the new one: a number in several séries asks again.
    listNoteSeries(QString());
    edcliente->setFocus();
}

void TFrmReceber::btalterarClick() {
    // A cod of 0 means that no title is loaded, so there is nothing an update could be written to.
    if (currentCod() == 0) {
        dialogs::inform(QStringLiteral("Selecione um Documento"));
        return;
    }
    EditMode = 2;
    SetEditMode();
    edcliente->setFocus();
}

// Gives up the entry and empties the page. Besides the cancel button, a failed update and
// EdchequeExit use it; clearing lbcodigo keeps a later action from reaching the abandoned title.
void TFrmReceber::cancelAction() {
    SetBrowseMode();
    ClearTitleFields();
    lbcodigo->clear();
}

void TFrmReceber::btcancelarClick() {
    // An enabled btnovo is the sign of browse mode, here and in btgravarClick. The same button
    // therefore closes the window while browsing and only abandons the entry while editing.
    if (btnovo->isEnabled()) {
        reject();
        return;
    }
    cancelAction();
}

// Saves in stages: leave the current field, check the required fields, run the checks that need no
// database, then those that do, and only then write. The mode is tested after the field is left
// because leaving can change it: EdchequeExit may drop the entry and show a stored title instead.
void TFrmReceber::btgravarClick() {
    // Leaving the observation saves; a save already under way does not
    // start another.
    if (saving_)
        return;
    saving_ = true;
    // The guard resets the flag on each return below and when an exception passes through. Without
    // it one refused field would block later saves.
    const auto done = qScopeGuard([this] { saving_ = false; });
    // "Gravar" takes no focus: the field the clerk is in is left first, as
    // clicking another field would (leaving "Valor R$" fills the net).
    if (!leaveFocusedField() || btnovo->isEnabled())
        return;
    // A refused field is no failure of the insert: the title stays as typed
    // and the clerk goes back to that field.
    if (mevencto->isBlank() || edvalor->text().isEmpty()) {
        // With both missing, the due date is the one the clerk is sent to. The cast gives the two
        // branches a common type, as neither control's pointer converts to the other's.
        refuse(mevencto->isBlank() ? static_cast<QWidget*>(mevencto) : edvalor,
               ReceivableEntry::kRequired);
        return;
    }
    // Read once, after the field has been left, so the net that EdValorExit fills in is included
    // and the texts checked are the very ones written.
    const TitleTexts typed = titleTexts();
    // This check is static and works on the texts alone; noteRefusal uses the database and runs
    // only if it finds nothing. A new title passes cod 0 there, since lbcodigo may still hold the
    // title used as a template.
    FieldRefusal r = ReceivableEntry::refusal(typed, EditMode == 1);
    if (!r)
        dialogs::attempt(
            [&] { r = ReceivableEntry(*dm).noteRefusal(typed, EditMode == 2 ? currentCod() : 0); });
    if (r) {
        // The choice the refusal asks for is listed, whichever field was
        // left last.
        if (r.field == ReceivableEntry::kSeriesField)
            listNoteSeries(seriesStillChosen());
        refuse(titleFields_.value(r.field, edcliente), r.message);
        return;
    }
    // The new cod goes into lbcodigo before the list is refreshed, so the page already names the
    // stored title. Either step's failure ends in the same message. Mode 3 matches neither branch
    // and nothing is written.
    if (EditMode == 1) {
        try {
            const int cod = ReceivableEntry(*dm).insert(typed);
            lbcodigo->setText(QString::number(cod));
            ReceivablesConsult(*dm).listInsertedTitle(cod, medatabase->text());
        } catch (const std::exception&) {
            dialogs::error(QStringLiteral("Erro ao Inserir Registro!"));
            ClearTitleFields();
        }
    } else if (EditMode == 2) {
        try {
            ReceivableEntry(*dm).update(currentCod(), typed);
        } catch (const std::exception&) {
            dialogs::error(QStringLiteral("Erro ao Atualizar Registro!"));
            // A failed update also drops the cod, so the page no longer refers to the title being
            // changed.
            cancelAction();
        }
    }
    SetBrowseMode();
    btnovo->setFocus();
}

// With no title loaded the clerk is taken to the list to pick one. Otherwise the deletion is
// confirmed, a motive is asked for, which may come back empty, and the title is removed.
void TFrmReceber::btexcluirClick() {
    if (edcliente->text().isEmpty() || currentCod() == 0) {
        dialogs::inform(QStringLiteral("Selecione um Documento"));
        PageControl1->setCurrentWidget(TabSheet2);
        DBGrid1->setFocus();
        return;
    }
    if (!dialogs::confirm(QStringLiteral("Deseja excluir o registro?"), kAttention,
                          DialogResult::Yes))
        return;
    const QString motive = dialogs::inputBox(QStringLiteral("Digite Motivo da Exclusão"),
                                             QStringLiteral("Exclusão do Título"))
                               .value_or(QString());
    QString notice;
    // When the removal does not succeed the method ends here, leaving the title and its cod on the
    // page.
    if (!dialogs::attempt(
            [&] { notice = ReceivableEntry(*dm).remove(currentCod(), titleTexts(), motive); }))
        return;
    ClearTitleFields();
    lbcodigo->clear();
    // The list is consulted again because it may still hold the deleted title.
    btconsultarClick();
    // A grouped slip's title names its sales, and what they owe now.
    if (!notice.isEmpty())
        dialogs::inform(notice);
}

// Shows the client's name and lists the séries again, since they depend on client and note number
// together. An unknown client sends the clerk back; an empty one is left alone, as btgravarClick
// makes its own checks.
void TFrmReceber::edclienteExit() {
    if (edcliente->text().isEmpty())
        return;
    if (const auto name = ReceivableEntry(*dm).clientName(edcliente->text())) {
        lbcliente->setText(*name);
        listNoteSeries(seriesStillChosen());
        return;
    }
    refuse(edcliente, QStringLiteral("Cliente não Localizado"), DialogIcon::Information);
}

void TFrmReceber::ednfExit() {
    listNoteSeries(seriesStillChosen());
    // A number the client holds in several séries asks which, next.
    if (cbnfserie->isEnabled() && cbnfserie->currentText().isEmpty())
        cbnfserie->setFocus();
}

// Fills cbnfserie for the client and note on the page and selects the série in shown if it is
// offered. With séries 1 and 2 and shown 2, the list is blank, 1, 2 and index 2 is selected. A
// single série is selected and the box disabled. If none is found, the box ends up empty and
// disabled.
void TFrmReceber::listNoteSeries(const QString& shown) {
    QStringList series;
    dialogs::attempt(
        [&] { series = ReceivableEntry(*dm).noteSeries(edcliente->text(), ednf->text()); });
    // Several series are a choice, none made until the clerk makes it; one
    // is the title's without asking.
    if (series.size() > 1)
        series.prepend(QString());
    cbnfserie->clear();
    cbnfserie->addItems(series);
    // indexOf gives -1 for a série that is not in the list; std::max turns that into 0, the blank
    // entry, so the clerk has to choose.
    const int at = static_cast<int>(series.indexOf(shown));
    cbnfserie->setCurrentIndex(series.size() == 1 ? 0 : std::max(0, at));
    cbnfserie->setEnabled(series.size() > 1);
    // Remembers which client and note the list belongs to, so that seriesStillChosen can tell
    // whether the choice still applies.
    seriesClient_ = edcliente->text();
    seriesNote_ = ednf->text();
}

// Returns the série only while client and note are those it was listed for. If note 55 had série 2
// and the number is now 56, the result is empty. Callers must ask before listNoteSeries runs, as
// that replaces the remembered pair and clears the box.
QString TFrmReceber::seriesStillChosen() const {
    if (edcliente->text() != seriesClient_ || ednf->text() != seriesNote_)
        return QString();
    return cbnfserie->currentText();
}

void TFrmReceber::EdDocumentoExit() {
    // Only a new title is checked: one being altered is already stored and would be found as its
    // own duplicate.
    if (EdDocumento->text().isEmpty() || EditMode != 1)
        return;
    if (ReceivableEntry(*dm).documentExists(edcliente->text(), EdDocumento->text())) {
        dialogs::message(QStringLiteral("Documento já Lançado"), QString());
        EdDocumento->selectAll();
        EdDocumento->setFocus();
    }
}

void TFrmReceber::cbtipoExit() {
    if (cbtipo->currentText().isEmpty())
        return;
    ReceivableEntry entry(*dm);
    if (!entry.kindExists(cbtipo->currentText())) {
        refuse(cbtipo, PaymentKinds::kUnknown, DialogIcon::Information);
        return;
    }
    // Each time the kind is left its collection place replaces the text in EdLocal, including
    // anything typed there by hand.
    EdLocal->setText(entry.collectionPlace(cbtipo->currentText()));
}

void TFrmReceber::meemissaoExit() {
    if (!meemissao->isBlank() && !meemissao->date().isValid())
        refuse(meemissao, QStringLiteral("Data Inválida!"));
}

// A blank due date may be left, because btgravarClick asks for it. Otherwise both dates must be
// valid before they can be compared.
void TFrmReceber::mevenctoExit() {
    if (mevencto->isBlank())
        return;
    // The date that is none takes the clerk back: the emission date, when
    // it is the one.
    if (!mevencto->date().isValid() || !meemissao->date().isValid()) {
        refuse(mevencto->date().isValid() ? static_cast<QWidget*>(meemissao) : mevencto,
               QStringLiteral("Data Inválida!"));
        return;
    }
    // Equal dates pass: a title issued on the 10th may fall due on the 10th, but not on the 9th.
    if (mevencto->date() < meemissao->date())
        refuse(mevencto, QStringLiteral("Data de Vencimento inferior à Data de Emissão!!"),
               DialogIcon::Warning);
}

void TFrmReceber::EdValorExit() {
    if (edvalor->text().isEmpty())
        return;
    // Refused as the save refuses it: a throw puts the clerk back on it.
    const TypedAmount amount = PositiveAmount(QStringLiteral("Valor R$"), edvalor->text());
    if (!amount.accepted())
        throw ConversionError(amount.refusal);
    edvalor->setText(FormatMoney(amount.value));
    // Leaving the value sets the net again, so a net lowered by hand returns to the full value if
    // the clerk passes through this field once more. The net comes later in the tab order and can
    // be adjusted after it.
    edliquido->setText(edvalor->text());
}

void TFrmReceber::EdLiquidoExit() {
    if (!edliquido->text().isEmpty())
        edliquido->setText(
            FormatMoney(ReadTypedMoney(QStringLiteral("Liquido R$"), edliquido->text())));
}

// Looks for a cheque that is already recorded, but only for a new title whose kind begins with the
// two-character code for a post-dated cheque. Bank, branch, account and cheque number identify it
// together, so all four are required.
void TFrmReceber::EdchequeExit() {
    if (EditMode != 1 || cbtipo->currentText().left(2) != QLatin1String(codes::PayPostDatedCheque))
        return;
    if (Edbanco->text().isEmpty() || edagencia->text().isEmpty() || EdCC->text().isEmpty() ||
        Edcheque->text().isEmpty()) {
        refuseFirstBlank({Edbanco, edagencia, EdCC, Edcheque},
                         QStringLiteral("Preencha o Banco, Agência, Conta Corrente e Nº Cheque!"));
        return;
    }
    const auto stored = ReceivableEntry(*dm).chequeTitle(Edbanco->text(), edagencia->text(),
                                                         EdCC->text(), Edcheque->text());
    if (!stored)
        return;
    // The stored title is put in the list first because LoadReceivableTitle takes its cod from
    // there. cancelAction has to come before the load, or it would wipe the title just shown.
    ReceivablesConsult(*dm).listTitle(*stored);
    dialogs::message(QStringLiteral("Cheque já Lançado"), QString());
    cancelAction();
    LoadReceivableTitle();
}

// Memo1 is last in the tab order, so tabbing out of it finishes the entry. In browse mode
// btgravarClick returns without writing.
void TFrmReceber::Memo1Exit() {
    btgravarClick();
}

// Fills both panels directly, without going through the exit handlers, so the stored net and
// collection place are shown as they are and not derived again from value and kind.
void TFrmReceber::showTitle(const LoadedTitle& loaded) {
    const TitleTexts& t = loaded.title;
    lbcodigo->setText(QString::number(loaded.cod));
    edcliente->setText(t.cliente);
    lbcliente->setText(t.clienteNome);
    setCombo(cbtipo, t.tipo);
    EdDocumento->setText(t.doc);
    ednf->setText(t.nf);
    // Must follow edcliente and ednf, because listNoteSeries reads both from the page.
    listNoteSeries(t.nfserie);
    meemissao->setText(t.emissao);
    mevencto->setText(t.vencto);
    edvalor->setText(t.valor);
    edliquido->setText(t.liquido);
    EdLocal->setText(t.localcob);
    EdNossoNum->setText(t.nossoNumero);
    Edbanco->setText(t.banco);
    edagencia->setText(t.ag);
    EdCC->setText(t.contaCorrente);
    Edcheque->setText(t.cheque);
    Memo1->setPlainText(t.obs);
    const SettlementTexts& s = loaded.settlement;
    setCombo(cbconta, s.conta);
    setCombo(cbplanoconta, s.planoconta);
    // This date also decides what btbaixarClick does next: blank opens a settlement, filled offers
    // to cancel one.
    mepagto->setText(s.pgto);
    edjuros->setText(s.juros);
    edmulta->setText(s.multa);
    setCombo(cbplanojuros, s.planojuros);
    eddesconto->setText(s.desconto);
    edvalorpago->setText(s.valorpago);
}

// When no title is found for the cod, the page keeps what it was showing.
void TFrmReceber::loadTitle(int cod) {
    dialogs::attempt([&] {
        if (const auto loaded = ReceivableEntry(*dm).load(cod))
            showTitle(*loaded);
    });
}

// Takes the title from the list's current record. With the list closed or empty the page is left
// unchanged.
void TFrmReceber::LoadReceivableTitle() {
    Query& list = dm->DocReceberGeral;
    if (!list.isActive() || list.isEmpty())
        return;
    loadTitle(list.fieldByName(QStringLiteral("cod")).asInteger());
}

// The four navigation buttons share this and pass the Query method that makes the move. With the
// list closed no move is made, and LoadReceivableTitle returns without loading.
void TFrmReceber::moveInList(void (Query::*move)()) {
    Query& list = dm->DocReceberGeral;
    if (list.isActive())
        (list.*move)();
    LoadReceivableTitle();
}

void TFrmReceber::btprimeiroClick() {
    moveInList(&Query::first);
}

void TFrmReceber::btanteriorClick() {
    moveInList(&Query::prior);
}

void TFrmReceber::btproximoClick() {
    moveInList(&Query::next);
}

void TFrmReceber::btultimoClick() {
    moveInList(&Query::last);
}

void TFrmReceber::DBGrid1DblClick() {
    LoadReceivableTitle();
    PageControl1->setCurrentWidget(TabSheet1);
}

// The result of locate is not used, so a document missing from the list raises no message.
void TFrmReceber::positionOnDocument(const QString& doc) {
    Query& list = dm->DocReceberGeral;
    if (list.isActive())
        list.locate(QStringLiteral("doc"), doc);
}

void TFrmReceber::btReciboClick() {
    // The window is made by its registered name, so its class is not needed here. It has this
    // window as parent, yet the unique_ptr owns it: it is destroyed when the method ends, and Qt
    // then removes it from the parent's children.
    std::unique_ptr<QDialog> receipt(WindowRegistry::create(QStringLiteral("TFrmRecibo"), this));
    if (!receipt) {
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
        return;
    }
    // Without a net amount the receipt opens unfilled. Its fields are found by object name, and
    // one that is not found is skipped.
    if (!edliquido->text().isEmpty()) {
        if (auto* e = receipt->findChild<QLineEdit*>(QStringLiteral("edvalor")))
            e->setText(edliquido->text());
        if (auto* e = receipt->findChild<QLineEdit*>(QStringLiteral("edsacado")))
            e->setText(lbcliente->text());
        if (auto* m = receipt->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
            m->setPlainText(QStringLiteral("Quitação do documento ") + EdDocumento->text());
    }
    receipt->exec();
}

// Only a window that is not available is reported; other results need no message here.
void TFrmReceber::btgerarboletoClick() {
    if (WindowRegistry::open(QStringLiteral("TFrmRelReceber"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

} // namespace qv
