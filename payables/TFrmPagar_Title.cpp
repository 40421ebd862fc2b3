// The entry page of the payables window: its toolbar, the title panel,
// loading a title from the list and moving through it.
#include "payables/TFrmPagar.h"

#include "data/Tdm.h"
#include "payables/PayableEntry.h"
#include "payables/PayablesConsult.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

// Builds the page in a fixed order: the widgets first, then the grid and tab order that place
// them, last the exit handlers and titleFields_, which take the widget pointers as they are at
// that moment. A handler connected before its field is created would hold a pointer that is not
// yet set.
void TFrmPagar::buildEntryPage() {
    QWidget* page = TabSheet3;
    auto* toolbar = named<QWidget>(page, "Panel3");
    btprimeiro = speedButton(toolbar, "btprimeiro", QStringLiteral("|<"),
                             QStringLiteral("Primeiro Registro"));
    btanterior = speedButton(toolbar, "btanterior", QStringLiteral("<"),
                             QStringLiteral("Registro Anterior"));
    btproximo =
        speedButton(toolbar, "btproximo", QStringLiteral(">"), QStringLiteral("Próximo Registro"));
    btultimo =
        speedButton(toolbar, "btultimo", QStringLiteral(">|"), QStringLiteral("Último Registro"));
    btnovo = speedButton(toolbar, "btnovo", QStringLiteral("Novo"));
    btgravar = speedButton(toolbar, "btgravar", QStringLiteral("Gravar"));
    btalterar = speedButton(toolbar, "btalterar", QStringLiteral("Alterar"));
    btexcluir = speedButton(toolbar, "btexcluir", QStringLiteral("Excluir Doc."));
    btrelatorio = speedButton(toolbar, "btrelatorio", QStringLiteral("Relatório"));
    btcancelar = speedButton(toolbar, "btcancelar", QStringLiteral("Sair"));
    auto* tools = new QHBoxLayout(toolbar);
    for (QToolButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo, btgravar, btalterar,
                           btexcluir, btrelatorio, btcancelar})
        tools->addWidget(b);
    tools->addStretch();
    // Keeps the code of the title on the page without showing it: showTitle writes the loaded code
    // here and btgravarClick the code of a title just inserted.
    lbcodigo = named<QLabel>(toolbar, "lbcodigo");
    lbcodigo->setVisible(false);
    // The four arrows share moveInList and differ only in the Query member function they hand
    // over.
    connect(btprimeiro, &QToolButton::clicked, this, [this] { moveInList(&Query::first); });
    connect(btanterior, &QToolButton::clicked, this, [this] { moveInList(&Query::prior); });
    connect(btproximo, &QToolButton::clicked, this, [this] { moveInList(&Query::next); });
    connect(btultimo, &QToolButton::clicked, this, [this] { moveInList(&Query::last); });
    connect(btnovo, &QToolButton::clicked, this, &TFrmPagar::btnovoClick);
    connect(btgravar, &QToolButton::clicked, this, &TFrmPagar::btgravarClick);
    connect(btalterar, &QToolButton::clicked, this, &TFrmPagar::btalterarClick);
    connect(btexcluir, &QToolButton::clicked, this, &TFrmPagar::btexcluirClick);
    // Opens the list page and prints nothing itself; btexcluirClick sends the clerk to the same
    // page to pick a title.
    connect(btrelatorio, &QToolButton::clicked, this,
            [this] { PageControl1->setCurrentWidget(TabSheet2); });
    connect(btcancelar, &QToolButton::clicked, this, &TFrmPagar::btcancelarClick);

    P_dados = named<QGroupBox>(page, "P_dados");
    edfornecedor = named<QLineEdit>(P_dados, "edfornecedor");
    edfornecedor->setToolTip(QStringLiteral("Pressione F10 para consultar o fornecedor"));
    lbfornecedor = named<QLabel>(P_dados, "lbfornecedor");
    lbfornecedor->setMinimumWidth(300);
    EdDocumento = upperEdit(P_dados, "EdDocumento");
    cbnfserie = named<QComboBox>(P_dados, "cbnfserie");
    // Stays disabled until listNoteSeries finds more than one series to choose from.
    cbnfserie->setEnabled(false);
    cbtipo = combo(P_dados, "cbtipo");
    cbtipo->setMinimumWidth(200);
    // "Novo" starts from the title shown: a kind typed replaces its kind.
    typedReplacesChoice(cbtipo);
    auto* fixed = named<QGroupBox>(P_dados, "GroupBox2");
    fixed->setTitle(QStringLiteral("Despesa Fixa"));
    // The two buttons share a parent, so Qt lets only one be checked: checking one in showTitle
    // clears the other, and titleTexts needs to read rbsim alone.
    rbsim = named<QRadioButton>(fixed, "rbsim");
    rbsim->setText(QStringLiteral("&Sim"));
    rbnao = named<QRadioButton>(fixed, "rbnao");
    rbnao->setText(QStringLiteral("&Não"));
    rbnao->setChecked(true);
    auto* fixedLayout = new QHBoxLayout(fixed);
    fixedLayout->addWidget(rbsim);
    fixedLayout->addWidget(rbnao);
    meemissao = named<MaskedDateEdit>(P_dados, "meemissao");
    mevencto = named<MaskedDateEdit>(P_dados, "mevencto");
    edvalor = moneyEdit(P_dados, "edvalor");
    EdLocal = upperEdit(P_dados, "EdLocal");
    Edbanco = upperEdit(P_dados, "Edbanco");
    edagencia = upperEdit(P_dados, "edagencia");
    EdCC = upperEdit(P_dados, "EdCC");
    Edcheque = upperEdit(P_dados, "Edcheque");
    EdJurosVlr = moneyEdit(P_dados, "EdJurosVlr");
    EdJurosPerc = named<QLineEdit>(P_dados, "EdJurosPerc");
    EdMultaPerc = named<QLineEdit>(P_dados, "EdMultaPerc");
    eddesc = moneyEdit(P_dados, "eddesc");
    mepgtoate = named<MaskedDateEdit>(P_dados, "mepgtoate");
    cbplconta = combo(P_dados, "cbplconta");
    cbplconta->setMinimumWidth(240);
    Memo1 = named<QPlainTextEdit>(P_dados, "Memo1");
    Memo1->setMaximumHeight(50);
    chvale = named<QCheckBox>(P_dados, "chvale");
    chvale->setText(QStringLiteral("VALE"));
    auto* g = new QGridLayout(P_dados);
    // Each form row takes two grid rows, the label on row * 2 and the field below it on row * 2 +
    // 1. Row 1 therefore has its labels on grid row 2 and its fields on grid row 3. The span
    // widens the field only, never the label.
    const auto add = [g](int row, int col, const QString& label, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(label), row * 2, col);
        g->addWidget(w, row * 2 + 1, col, 1, span);
    };
    add(0, 0, QStringLiteral("Fornecedor"), edfornecedor);
    g->addWidget(new QLabel(QStringLiteral("F10 consultar Fornecedor")), 0, 1);
    g->addWidget(lbfornecedor, 1, 1, 1, 3);
    add(0, 4, QStringLiteral("Documento"), EdDocumento);
    add(0, 5, PayableEntry::kSeriesField, cbnfserie);
    add(1, 0, QStringLiteral("Tipo Documento"), cbtipo, 2);
    // Placed without add because the group box has its own title: it covers grid rows 2 and 3, the
    // label and field rows of form row 1, in the column that cbtipo leaves free with its span of
    // 2.
    g->addWidget(fixed, 2, 2, 2, 1);
    add(1, 3, QStringLiteral("Emissão"), meemissao);
    add(1, 4, QStringLiteral("Vencimento"), mevencto);
    add(1, 5, QStringLiteral("Valor R$"), edvalor);
    add(2, 0, QStringLiteral("Local Cobrança"), EdLocal, 2);
    add(2, 2, QStringLiteral("Banco"), Edbanco);
    add(2, 3, QStringLiteral("Ag."), edagencia);
    add(2, 4, QStringLiteral("C / C"), EdCC);
    add(2, 5, QStringLiteral("Cheque"), Edcheque);
    add(3, 0, QStringLiteral("Juros R$"), EdJurosVlr);
    add(3, 1, QStringLiteral("Juros %"), EdJurosPerc);
    add(3, 2, QStringLiteral("Multa %"), EdMultaPerc);
    add(3, 3, QStringLiteral("Desconto R$"), eddesc);
    add(3, 4, QStringLiteral("Pgto Até"), mepgtoate);
    add(3, 5, QStringLiteral("Pl. Contas"), cbplconta);
    add(4, 0, QStringLiteral("Observação"), Memo1, 5);
    // Form row 4 puts Memo1 on grid row 9 over columns 0 to 4, so the box takes the remaining
    // column 5 of that row.
    g->addWidget(chvale, 9, 5);
    // The fixed-expense choice is made with the mouse or Alt+S / Alt+N: as
    // stops of Enter its buttons showed no focus and swallowed what was
    // typed for the issue date.
    for (QRadioButton* r : {rbsim, rbnao})
        r->setFocusPolicy(Qt::ClickFocus);
    // The order in which the fields are visited, chained pair by pair below. A new field has to be
    // added here as well as to the grid, or it keeps the place its creation gave it.
    QWidget* order[] = {edfornecedor, EdDocumento, cbnfserie,   cbtipo,    meemissao, mevencto,
                        edvalor,      EdLocal,     Edbanco,     edagencia, EdCC,      Edcheque,
                        EdJurosVlr,   EdJurosPerc, EdMultaPerc, eddesc,    mepgtoate, cbplconta,
                        Memo1,        chvale,      rbsim,       rbnao};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    QWidget* bar = buildSettlementPanel(page);

    auto* v = new QVBoxLayout(page);
    v->addWidget(toolbar);
    v->addWidget(P_dados);
    v->addWidget(bar);
    v->addWidget(P_Baixar);
    v->addStretch();
    // The page starts with nothing to edit: both panels are locked and "Gravar" is off until an
    // entry is begun.
    P_dados->setEnabled(false);
    P_Baixar->setEnabled(false);
    btgravar->setEnabled(false);

    onExit(edfornecedor, [this] { edfornecedorExit(); });
    onExit(EdDocumento, [this] { EdDocumentoExit(); });
    onExit(cbtipo, [this] { cbtipoExit(); });
    onExit(Edcheque, [this] { EdchequeExit(); });
    for (MaskedDateEdit* e : {meemissao, mepgtoate})
        onExit(e, [this, e] { dateExit(e); });
    onExit(mevencto, [this] { mevenctoExit(); });
    onExit(edvalor, [this] { amountExit(edvalor, QStringLiteral("Valor R$"), true); });
    // The handlers run long after these local arrays are gone, so each lambda copies the pointer
    // and the field name instead of referring to them.
    const std::pair<QLineEdit*, QString> amounts[] = {{EdJurosVlr, QStringLiteral("Juros R$")},
                                                      {eddesc, QStringLiteral("Desconto R$")}};
    for (const auto& [e, field] : amounts)
        onExit(e, [this, e, field] { amountExit(e, field); });
    const std::pair<QLineEdit*, QString> rates[] = {{EdJurosPerc, QStringLiteral("Juros %")},
                                                    {EdMultaPerc, QStringLiteral("Multa %")}};
    for (const auto& [e, field] : rates)
        onExit(e, [this, e, field] { rateExit(e, field); });
    // Leads from the field name in a FieldRefusal to the widget the clerk is sent back to. The
    // keys must match the names PayableEntry uses letter for letter; btgravarClick falls back to
    // edfornecedor for a name that is not listed.
    titleFields_ = {{QStringLiteral("Fornecedor"), edfornecedor},
                    {QStringLiteral("Documento"), EdDocumento},
                    {PayableEntry::kSeriesField, cbnfserie},
                    {QStringLiteral("Tipo Documento"), cbtipo},
                    {QStringLiteral("Emissão"), meemissao},
                    {QStringLiteral("Vencimento"), mevencto},
                    {QStringLiteral("Valor R$"), edvalor},
                    {QStringLiteral("Banco"), Edbanco},
                    {QStringLiteral("C / C"), EdCC},
                    {QStringLiteral("Cheque"), Edcheque},
                    {QStringLiteral("Juros R$"), EdJurosVlr},
                    {QStringLiteral("Juros %"), EdJurosPerc},
                    {QStringLiteral("Multa %"), EdMultaPerc},
                    {QStringLiteral("Desconto R$"), eddesc},
                    {QStringLiteral("Pgto Até"), mepgtoate}};
    onExit(cbplconta, [this] { planExit(cbplconta); });
}

// Shows the title of the current row of the list. Only the row's code is taken from the list; the
// title itself is loaded anew through PayableEntry. With a closed or empty list, or when no title
// is loaded for the code, the page stays as it is.
void TFrmPagar::LoadPayableDocument() {
    Query& list = dm->DocPagarGeral;
    if (!list.isActive() || list.isEmpty())
        return;
    if (const auto t = PayableEntry(*dm).load(list.fieldByName(QStringLiteral("cod")).asInteger()))
        showTitle(*t);
}

// Fills both the title panel and the settlement panel from one loaded title. The texts go into the
// boxes as they come, with no conversion here. A field added to the title needs its line here and
// its counterpart in titleTexts, or a change would not store what was loaded.
void TFrmPagar::showTitle(const LoadedPayable& loaded) {
    const PayableTexts& t = loaded.title;
    lbcodigo->setText(QString::number(loaded.cod));
    edfornecedor->setText(t.fornecedor);
    lbfornecedor->setText(t.fornecedorNome);
    (t.fixa ? rbsim : rbnao)->setChecked(true);
    setCombo(cbtipo, t.tipo);
    EdDocumento->setText(t.doc);
    // Must come after the supplier and document boxes are filled, because listNoteSeries looks the
    // series up by what those two hold. The list is forced fresh so that the stored series is
    // selected even when the same pair was listed before.
    listNoteSeries(t.nfserie, true);
    meemissao->setText(t.emissao);
    mevencto->setText(t.vencto);
    mepgtoate->setText(t.pgtoI);
    edvalor->setText(t.valor);
    EdJurosVlr->setText(t.vlrjuros);
    eddesc->setText(t.descontopgto);
    EdJurosPerc->setText(t.percjuros);
    EdMultaPerc->setText(t.multa);
    EdLocal->setText(t.localcob);
    Memo1->setPlainText(t.obs);
    edagencia->setText(t.ag);
    Edbanco->setText(t.banco);
    Edcheque->setText(t.cheque);
    EdCC->setText(t.contaCorrente);
    setCombo(cbplconta, t.plconta);
    chvale->setChecked(t.vale);
    const PayableSettlementTexts& s = loaded.settlement;
    mepagto->setText(s.pgto);
    EdJuros->setText(s.juros);
    EdDesconto->setText(s.desconto);
    edvalorpago->setText(s.valorpago);
    eddocorigem->setText(s.docorigem);
    setCombo(cbplanoconta, s.planoconta);
    setCombo(cbplanojuros, s.planojuros);
    setCombo(cbconta, s.conta);
    // findText gives -1 for a text that is not in the list, which leaves the box with no choice
    // instead of the previous title's.
    cbpagtoem->setCurrentIndex(cbpagtoem->findText(s.pagtoem));
}

// Collects the title panel as typed, the reverse of the first half of showTitle. Dates and amounts
// stay text, and the settlement boxes are not read. btgravarClick and btexcluirClick both hand the
// result to PayableEntry.
PayableTexts TFrmPagar::titleTexts() const {
    PayableTexts t;
    t.fornecedor = edfornecedor->text();
    t.fornecedorNome = lbfornecedor->text();
    t.doc = EdDocumento->text();
    t.nfserie = cbnfserie->currentText();
    t.tipo = cbtipo->currentText();
    t.fixa = rbsim->isChecked();
    t.emissao = meemissao->text();
    t.vencto = mevencto->text();
    t.valor = edvalor->text();
    t.localcob = EdLocal->text();
    t.banco = Edbanco->text();
    t.ag = edagencia->text();
    t.contaCorrente = EdCC->text();
    t.cheque = Edcheque->text();
    t.vlrjuros = EdJurosVlr->text();
    t.percjuros = EdJurosPerc->text();
    t.multa = EdMultaPerc->text();
    t.descontopgto = eddesc->text();
    t.pgtoI = mepgtoate->text();
    t.plconta = cbplconta->currentText();
    t.obs = Memo1->toPlainText();
    t.vale = chvale->isChecked();
    return t;
}

// Begins a new title. EditMode 1 means insert, and btgravarClick, EdDocumentoExit and EdchequeExit
// all test for it. The VALE box and the settlement fields are reset so that they do not pass from
// the title shown to the new one.
void TFrmPagar::btnovoClick() {
    EditMode = 1;
    SetEditMode();
    // A new title's série is chosen for it, never taken from the one shown.
    listNoteSeries(QString(), true);
    chvale->setChecked(false);
    ClearSettlementFields();
    edfornecedor->setFocus();
}

// Begins a change of the title shown; EditMode 2 makes btgravarClick update the current code
// instead of inserting.
void TFrmPagar::btalterarClick() {
    // The loaded VALE flag stays: a change stores what the box shows.
    EditMode = 2;
    SetEditMode();
    edfornecedor->setFocus();
}

// Does one of two things. An enabled btnovo is taken to mean that no entry is open, and the window
// closes; otherwise the entry is dropped, its fields are cleared and the window stays.
// btgravarClick and EdchequeExit call it for the second effect.
void TFrmPagar::btcancelarClick() {
    if (btnovo->isEnabled()) {
        reject();
        return;
    }
    P_Baixar->setEnabled(false);
    SetBrowseMode();
    ClearTitleFields();
}

// Stores the open entry in three stages: leave the focused field, check the texts, then insert or
// update according to EditMode. The button is tested again after the field is left because an exit
// handler can end the entry itself, as EdchequeExit does when the cheque is already stored.
void TFrmPagar::btgravarClick() {
    // "Gravar" takes no focus: the field the clerk is in is left first, as
    // clicking another field would.
    if (!leaveFocusedField() || !btgravar->isEnabled())
        return;
    // Read only now, since the exit handler that has just run may have changed a box.
    const PayableTexts t = titleTexts();
    // A refused field is no failure of the insert: the title stays as typed
    // and the clerk goes back to that field.
    PayableEntry entry(*dm);
    // Each check runs only while the ones before it found nothing, so the clerk gets one message
    // at a time, about the first refusal.
    FieldRefusal r = PayableEntry::refusal(t, EditMode == 1);
    if (!r)
        r = entry.kindRefusal(t.tipo);
    // A new title has no code yet and passes 0; a change passes its own code.
    if (!r)
        dialogs::attempt([&] { r = entry.noteRefusal(t, EditMode == 2 ? currentCod() : 0); });
    if (r) {
        // The choice the refusal asks for is listed, whichever field was
        // left last.
        if (r.field == PayableEntry::kSeriesField)
            listNoteSeries(cbnfserie->currentText());
        refuse(titleFields_.value(r.field, edfornecedor), r.message);
        return;
    }
    // The new code goes into lbcodigo, so the page then stands for the stored title. If the insert
    // throws, a fixed message is shown instead of the error's own text and btcancelarClick drops
    // the entry.
    if (EditMode == 1) {
        try {
            lbcodigo->setText(QString::number(entry.insert(t)));
        } catch (const std::exception&) {
            dialogs::error(QStringLiteral("Erro ao Inserir o Registro"));
            btcancelarClick();
        }
    } else if (EditMode == 2) {
        try {
            entry.update(currentCod(), t);
        } catch (const std::exception&) {
            dialogs::error(QStringLiteral("Erro ao Atualizar Registro!"));
            btcancelarClick();
        }
    }
    // Reached after success and failure alike, so either way the window ends up browsing with the
    // focus on "Novo".
    SetBrowseMode();
    btnovo->setFocus();
}

// Removes the title on the page after a question and a motive. An empty supplier box is taken to
// mean that no title is shown, and the clerk is sent to the list to pick one.
void TFrmPagar::btexcluirClick() {
    if (edfornecedor->text().isEmpty()) {
        dialogs::inform(QStringLiteral("Selecione um Fornecedor"));
        PageControl1->setCurrentWidget(TabSheet2);
        DBGrid1->setFocus();
        return;
    }
    // Only Yes goes on; No, Cancel and a box closed without an answer all leave the title alone.
    if (dialogs::message(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                         DialogIcon::Question, DialogButtons::YesNoCancel) != DialogResult::Yes)
        return;
    const QString motive = dialogs::inputBox(QStringLiteral("Digite Motivo da Exclusão"),
                                             QStringLiteral("Exclusão do Título"))
                               .value_or(QString());
    // The code and the texts are read from the page, so the removal has to come before
    // ClearTitleFields empties it.
    PayableEntry(*dm).remove(currentCod(), titleTexts(), motive);
    ClearTitleFields();
    consultAgain();
}

// Moves the list's current row with the given Query member function and shows the title found
// there. A closed list is not moved, and LoadPayableDocument then returns without touching the
// page.
void TFrmPagar::moveInList(void (Query::*move)()) {
    Query& list = dm->DocPagarGeral;
    if (list.isActive())
        (list.*move)();
    LoadPayableDocument();
}

// Loads the title before turning to the entry page, so the page comes up already filled.
void TFrmPagar::DBGrid1DblClick() {
    LoadPayableDocument();
    PageControl1->setCurrentWidget(TabSheet3);
}

// Looks up the supplier typed and shows the name beside the box. An empty box passes without a
// message, so the clerk can leave it; a code with no supplier is refused.
void TFrmPagar::edfornecedorExit() {
    if (edfornecedor->text().isEmpty())
        return;
    if (const auto name = PayableEntry(*dm).supplierName(edfornecedor->text())) {
        lbfornecedor->setText(*name);
        // The series depend on the supplier as well as on the number. If neither has changed, the
        // call returns at once and the choice already made is kept.
        listNoteSeries(cbnfserie->currentText());
        return;
    }
    refuse(edfornecedor, QStringLiteral("Fornecedor não Localizado"), DialogIcon::Information);
}

// Lists the series for the number first, because the test that follows reads the state that
// listing leaves behind: enabled and blank means several were found and none is chosen.
void TFrmPagar::EdDocumentoExit() {
    listNoteSeries(cbnfserie->currentText());
    // A number the supplier holds in several séries asks which, next.
    if (cbnfserie->isEnabled() && cbnfserie->currentText().isEmpty())
        cbnfserie->setFocus();
    // The duplicate check is for new titles only; a title being changed is already stored under
    // its own number.
    if (EditMode != 1 || EdDocumento->text().isEmpty())
        return;
    if (PayableEntry(*dm).documentExists(edfornecedor->text(), EdDocumento->text())) {
        dialogs::message(QStringLiteral("Documento já Lançado"), QString());
        // With the whole number selected, typing replaces it.
        EdDocumento->selectAll();
        EdDocumento->setFocus();
    }
}

// Refills the series box for the supplier and number on the page. Without `fresh`, a pair already
// listed is skipped, which keeps the clerk's choice when a field is merely passed through. `shown`
// counts only together with `fresh`; on an ordinary relisting the old choice is dropped.
void TFrmPagar::listNoteSeries(const QString& shown, bool fresh) {
    const QString key = edfornecedor->text() + QLatin1Char('/') + EdDocumento->text();
    if (!fresh && key == seriesListedFor_)
        return;
    // Another supplier or number than the one listed: nothing it chose
    // before stands for this one.
    const QString chosen = fresh ? shown : QString();
    // Recorded before the query, so a query that fails shows its error once and not each time a
    // field of the same pair is left.
    seriesListedFor_ = key;
    QStringList series;
    dialogs::attempt(
        [&] { series = PayableEntry(*dm).noteSeries(edfornecedor->text(), EdDocumento->text()); });
    // Several series are a choice, none made until the clerk makes it; one
    // is the title's without asking.
    if (series.size() > 1)
        series.prepend(QString());
    cbnfserie->clear();
    cbnfserie->addItems(series);
    // Stored series "2" among "1" and "2" makes the list "", "1", "2" and selects index 2. A
    // series that is not found gives -1, which max turns into 0, the blank entry. A single series
    // is selected whatever was asked for, and the box stays disabled.
    const int at = static_cast<int>(series.indexOf(chosen));
    cbnfserie->setCurrentIndex(series.size() == 1 ? 0 : std::max(0, at));
    cbnfserie->setEnabled(series.size() > 1);
}

// Asks the same kindRefusal that btgravarClick asks before storing, so the clerk hears of a wrong
// kind on leaving the box.
void TFrmPagar::cbtipoExit() {
    if (const FieldRefusal r = PayableEntry(*dm).kindRefusal(cbtipo->currentText()))
        refuse(cbtipo, r.message, DialogIcon::Information);
}

// For a new title whose kind begins with "CP", finds out whether the cheque is already on a stored
// title. All four bank fields must be filled first, since the search uses them together. A cheque
// that is not found lets the entry go on.
void TFrmPagar::EdchequeExit() {
    if (EditMode != 1 || cbtipo->currentText().left(2) != QLatin1String("CP"))
        return;
    if (Edbanco->text().isEmpty() || edagencia->text().isEmpty() || EdCC->text().isEmpty() ||
        Edcheque->text().isEmpty()) {
        refuseFirstBlank({Edbanco, edagencia, EdCC, Edcheque},
                         QStringLiteral("Preencha o Banco, Agência, Conta Corrente e Nº Cheque!"));
        return;
    }
    const auto cod = PayableEntry(*dm).chequeTitle(Edbanco->text(), edagencia->text(), EdCC->text(),
                                                   Edcheque->text());
    if (!cod)
        return;
    // The stored title is shown instead of the new entry.
    PayablesStatement s;
    // The usual list query narrowed to one title; the single "?" takes the code put into s.values.
    s.lines = PayablesConsult::selectLines();
    s.lines << QStringLiteral("where (D.fornecedor=F.codigo)") << QStringLiteral("and (D.cod = ?)")
            << QStringLiteral("order by D.vencto");
    s.values << *cod;
    // The list now holds the stored title alone, and LoadPayableDocument reads its code from
    // there. The cancel must come between the two, because it clears the fields that the load
    // fills.
    PayablesConsult::open(dm->DocPagarGeral, s);
    dialogs::message(QStringLiteral("Cheque já Lançado"), QString());
    btcancelarClick();
    LoadPayableDocument();
}

// Checks the due date against the issue date when the clerk leaves it. A blank due date is let
// through here.
void TFrmPagar::mevenctoExit() {
    if (mevencto->isBlank() || mevencto->text().isEmpty())
        return;
    // The date that is none takes the clerk back: the issue date, when it
    // is the one.
    if (!mevencto->date().isValid() || !meemissao->date().isValid()) {
        refuse(mevencto->date().isValid() ? static_cast<QWidget*>(meemissao) : mevencto,
               QStringLiteral("Data Inválida!"));
        return;
    }
    // The same day is accepted: issued on the 10th, a title may fall due on the 10th but not on
    // the 9th.
    if (mevencto->date() < meemissao->date())
        refuse(mevencto, QStringLiteral("Data de Vencimento inferior à Data de Emissão!!"),
               DialogIcon::Warning);
}

} // namespace qv
