/*
 * Keeps the register of fiscal notes on three pages: the note headers, the stock items of the
 * loaded note and its payable documents. LoadFiscalNote reads the note under the list's cursor
 * into loaded_, and the other two pages work on that note through noteRef(). Each page has its own
 * entry state (editMode_, itemEntry_, payableEntry_), which the exit checks test first and which
 * goes together with the enabled box and buttons. Rules and storage belong to FiscalNoteRegister,
 * NoteItems and NotePayables, which answer with a refusal text or throw. Leaving a field can
 * itself act: the last header field saves the note, the payable's value stores the instalment, and
 * the observation concludes a cancellation.
 */
#include "stock/TFrmNotasFiscais.h"
#include "books/PlanAccountRule.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/RowTextColour.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "stock/FiscalNoteMirrorReport.h"
#include "stock/StockEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmNotasFiscais);

namespace {

// The picture for the amounts this window fills in itself: 1234.5 is shown with its thousands
// grouped and two decimals. Typed amounts are rewritten by FormatMoney instead.
const QString kMoney = QStringLiteral("#,##0.00");

// An edit that takes digits only.
QLineEdit* digitsEdit(QWidget* parent, const char* name) {
    auto* e = named<QLineEdit>(parent, name);
    // The pattern also matches an empty text, so the field can be cleared. It sets no length, and
    // toInt() gives 0 for an empty text or a number too large for an int.
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = named<QPushButton>(parent, name);
    b->setText(text);
    // Without this, Enter pressed in a field of the dialog would trigger a button.
    b->setAutoDefault(false);
    return b;
}

// Builds a read-only table over a query, selected by whole rows. Fields and titles are matched by
// position, so the two lists must keep the same length and order.
QTableView* grid(QWidget* parent, const char* name, Query* rows, const QStringList& fields,
                 const QStringList& titles) {
    auto* g = named<QTableView>(parent, name);
    auto* binder = new GridBinder(g, rows);
    binder->model()->setColumns(fields, titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QLabel* statusLine(QWidget* parent, const QStringList& texts) {
    auto* l = new QLabel(texts.join(QStringLiteral("    ")), parent);
    l->setStyleSheet(QStringLiteral("color: navy;"));
    return l;
}

// Rewrites a filled amount in the picture; false, with the field named by
// its caption (its accessible name) and left as typed, when it is no number.
bool reformat(QLineEdit* e, const QString& picture) {
    // An empty field counts as success, so a caller that needs a number has to test for empty
    // first, as the exit of edicms does.
    if (e->text().isEmpty())
        return true;
    return dialogs::attempt(
        [&] { e->setText(FormatFloat(picture, ReadTypedNumber(e->accessibleName(), e->text()))); });
}

// Rewrites a filled money field as "#,##0.00"; a text that is no amount
// (a third decimal, below zero, too large) throws the refusal naming the
// field by its caption (its accessible name), and the form puts the clerk
// back on it as typed. True when the field holds an amount.
bool reformatMoney(QLineEdit* e) {
    // False means empty and nothing else, since a text that is no amount throws. The exit of
    // edvlrcontabil relies on this to avoid copying an empty total over the base.
    if (e->text().isEmpty())
        return false;
    e->setText(FormatMoney(ReadTypedMoney(e->accessibleName(), e->text())));
    return true;
}

} // namespace

// Without arguments exitsFirst_ is false, so the window opens on the entry notes.
TFrmNotasFiscais::TFrmNotasFiscais(QWidget* parent) : TFrmNotasFiscais(QVariantMap(), parent) {}

// Builds the pages, connects the exit checks to their fields and ends with the three entry states
// closed. The connect functions use the field pointers, so they have to run after the build
// functions.
TFrmNotasFiscais::TFrmNotasFiscais(const QVariantMap& arguments, QWidget* parent)
    : FormBase(parent),
      qrconsulta_(std::make_unique<Query>(dm->ZConnection1, QStringLiteral("qrconsulta"))),
      qrMovEstoque_(std::make_unique<Query>(dm->ZConnection1, QStringLiteral("qrMovEstoque"))),
      exitsFirst_(arguments.value(QString(kSaidas)).toBool()) {
    setObjectName(QStringLiteral("FrmNotasFiscais"));
    setWindowTitle(QStringLiteral("Comercial - Notas Fiscais"));
    PageControl1 = named<QTabWidget>(this, "PageControl1");
    TabSheet1 = buildNotesPage();
    TabSheet2 = buildItemsPage();
    TabSheet3 = buildPayablesPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Notas Fiscais"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Movimentação de Estoque"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Documentos à Pagar"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(PageControl1);
    connectHeaderExits();
    connectItemExits();
    connectPayableExits();
    // buildNotesPage checks rbentrada. Checking rbsaida here releases it, and the first listing
    // made by showEvent then shows the exit notes.
    if (exitsFirst_)
        rbsaida->setChecked(true);
    // These three calls set the starting state: boxes disabled, the save buttons off and the
    // buttons for new records on. They need the widgets of all three pages.
    setHeaderEditing(0);
    endItemEntry();
    endPayableEntry();
}

TFrmNotasFiscais::~TFrmNotasFiscais() = default;

// The page is created without a parent; addTab in the constructor takes it over. Everything else
// on it hangs below the page or one of its boxes.
QWidget* TFrmNotasFiscais::buildNotesPage() {
    auto* page = named<QWidget>(nullptr, "TabSheet1");
    gbnf = named<QGroupBox>(page, "gbnf");
    cbtipo = combo(gbnf, "cbtipo");
    // The exit check accepts a text that begins with E or S, and F10 picks suppliers or clients by
    // the same first letter, so these texts must keep their initials.
    cbtipo->addItems({QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA")});
    cbtipo->setCurrentIndex(-1);
    edfavorecido = digitsEdit(gbnf, "edfavorecido");
    edfavorecido->setToolTip(QStringLiteral("F10 Consultar Cliente/Fornecedor"));
    lbnomefavorecido = named<QLabel>(gbnf, "lbnomefavorecido");
    lbnomefavorecido->setMinimumWidth(220);
    eddocumento = upperEdit(gbnf, "eddocumento");
    eddocumento->setMaxLength(10);
    meemissao = named<MaskedDateEdit>(gbnf, "meemissao");
    merecepcao = named<MaskedDateEdit>(gbnf, "merecepcao");
    EdSerie = upperEdit(gbnf, "EdSerie");
    EdSerie->setMaxLength(3);
    EdCfop = named<QLineEdit>(gbnf, "EdCfop");
    EdCfop->setMaxLength(4);
    edvlrcontabil = moneyEdit(gbnf, "edvlrcontabil");
    edbasecalculo = moneyEdit(gbnf, "edbasecalculo");
    edvlrfrete = moneyEdit(gbnf, "edvlrfrete");
    edicms = moneyEdit(gbnf, "edicms");
    edvlricms = moneyEdit(gbnf, "edvlricms");
    edvlripi = moneyEdit(gbnf, "edvlripi");
    edvlrisentas = moneyEdit(gbnf, "edvlrisentas");
    edvlroutras = moneyEdit(gbnf, "edvlroutras");
    edbasesubst = moneyEdit(gbnf, "edbasesubst");
    edicmssubst = moneyEdit(gbnf, "edicmssubst");
    auto* h = new QGridLayout(gbnf);
    // Besides placing the field, this stores its caption as the accessible name. The amount checks
    // name a field by it in their messages, and focusRefused looks for the same words at the start
    // of a refusal, so a caption of an amount has to change in both places.
    const auto at = [h](const QString& caption, QWidget* w, int row, int column, int span = 1) {
        h->addWidget(new QLabel(caption), row, column);
        h->addWidget(w, row, column + 1, 1, span);
        w->setAccessibleName(caption);
    };
    at(QStringLiteral("Tipo"), cbtipo, 0, 0);
    at(QStringLiteral("Favorecido"), edfavorecido, 0, 2);
    h->addWidget(lbnomefavorecido, 0, 4, 1, 4);
    at(QStringLiteral("Nota Fiscal"), eddocumento, 1, 0);
    at(QStringLiteral("Emissão"), meemissao, 1, 2);
    at(QStringLiteral("Recepção"), merecepcao, 1, 4);
    at(QStringLiteral("Série"), EdSerie, 1, 6);
    at(QStringLiteral("CFOP"), EdCfop, 2, 0);
    at(QStringLiteral("Vlr. Contábil"), edvlrcontabil, 2, 2);
    at(QStringLiteral("Base Cálculo"), edbasecalculo, 2, 4);
    at(QStringLiteral("Frete"), edvlrfrete, 2, 6);
    at(QStringLiteral("ICMS %"), edicms, 3, 0);
    at(QStringLiteral("Vlr. ICMS"), edvlricms, 3, 2);
    at(QStringLiteral("Vlr. IPI"), edvlripi, 3, 4);
    at(QStringLiteral("Isentas"), edvlrisentas, 3, 6);
    at(QStringLiteral("Outras"), edvlroutras, 4, 0);
    at(QStringLiteral("Base Subst."), edbasesubst, 4, 2);
    at(QStringLiteral("ICMS Subst."), edicmssubst, 4, 4);
    // The order in which a note is typed. edicmssubst has to stay last, because leaving it saves
    // the note.
    QWidget* order[] = {cbtipo,   edfavorecido,  eddocumento,   meemissao,   merecepcao, EdSerie,
                        EdCfop,   edvlrcontabil, edbasecalculo, edvlrfrete,  edicms,     edvlricms,
                        edvlripi, edvlrisentas,  edvlroutras,   edbasesubst, edicmssubst};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto* filter = named<QGroupBox>(page, "GroupBox2");
    filter->setTitle(QStringLiteral("Consulta"));
    medatainicial = named<MaskedDateEdit>(filter, "medatainicial");
    medatafinal = named<MaskedDateEdit>(filter, "medatafinal");
    rbentrada = named<QRadioButton>(filter, "rbentrada");
    rbentrada->setText(QStringLiteral("Entrada"));
    rbentrada->setChecked(true);
    rbsaida = named<QRadioButton>(filter, "rbsaida");
    rbsaida->setText(QStringLiteral("Saida"));
    btfiltrar = button(filter, "btfiltrar", QStringLiteral("Filtrar"));
    btlocalizar = button(filter, "btlocalizar", QStringLiteral("Localizar"));
    connect(btfiltrar, &QPushButton::clicked, this, &TFrmNotasFiscais::btfiltrarClick);
    connect(btlocalizar, &QPushButton::clicked, this, &TFrmNotasFiscais::btlocalizarClick);
    auto* f = new QHBoxLayout(filter);
    f->addWidget(new QLabel(QStringLiteral("Período")));
    f->addWidget(medatainicial);
    f->addWidget(new QLabel(QStringLiteral("à")));
    f->addWidget(medatafinal);
    f->addWidget(rbentrada);
    f->addWidget(rbsaida);
    f->addWidget(btfiltrar);
    f->addWidget(btlocalizar);
    f->addStretch();

    DBGrid1 =
        grid(page, "DBGrid1", qrconsulta_.get(),
             {QStringLiteral("documento"), QStringLiteral("favorecido"), QStringLiteral("nome"),
              QStringLiteral("tipo"), QStringLiteral("emissao"), QStringLiteral("recepcao"),
              QStringLiteral("vlrcontabil"), QStringLiteral("basecalculo")},
             {QStringLiteral("Documento"), QStringLiteral("Código"), QStringLiteral("Favorecido"),
              QStringLiteral("Tipo"), QStringLiteral("Emissão"), QStringLiteral("Recepção"),
              QStringLiteral("Vlr. Contabil"), QStringLiteral("Base Cálculo")});
    DBGrid1->setMinimumHeight(201);
    // A cancelled note is drawn in red.
    DBGrid1->setItemDelegate(new RowTextColour(
        [this](int row) {
            Query& q = *qrconsulta_;
            // The query has no such column while it is closed, so findField may give null; the row
            // is then drawn in black.
            const Field* f = q.findField(QStringLiteral("cancelada"));
            return f && q.valueAt(row, f->index()).toString() == QLatin1String("S")
                       ? QColor(Qt::red)
                       : QColor(Qt::black);
        },
        DBGrid1));
    // While a header is being typed, a click on the list must not load a row over it.
    connect(DBGrid1, &QTableView::clicked, this, [this] {
        if (editMode_ == 0)
            LoadFiscalNote();
    });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        LoadFiscalNote();
        PageControl1->setCurrentWidget(TabSheet2);
    });

    cbmotivo = combo(page, "cbmotivo");
    cbmotivo->lineEdit()->setMaxLength(40);
    edobs = upperEdit(page, "edobs");
    edobs->setMaxLength(70);
    // startCancel and restoreGrid find this panel by its object name and use the result without a
    // test, so the name here and in those two must stay the same.
    auto* cancel = named<QWidget>(page, "pcancela");
    auto* c = new QHBoxLayout(cancel);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(new QLabel(QStringLiteral("Motivo de Cancelamento")));
    c->addWidget(cbmotivo, 1);
    c->addWidget(new QLabel(QStringLiteral("Observação")));
    c->addWidget(edobs, 2);
    // The panel appears only while a note is being cancelled or reactivated, between startCancel
    // and restoreGrid.
    cancel->hide();

    btnovo = button(page, "btnovo", QStringLiteral("Novo"));
    btgravar = button(page, "btgravar", QStringLiteral("Gravar"));
    btalterar = button(page, "btalterar", QStringLiteral("Alterar"));
    btexcluir = button(page, "btexcluir", QStringLiteral("Excluir"));
    btespelho = button(page, "btespelho", QStringLiteral("Espelho N.F."));
    btcancelar = button(page, "btcancelar", QStringLiteral("Sair"));
    connect(btnovo, &QPushButton::clicked, this, &TFrmNotasFiscais::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmNotasFiscais::btgravarClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmNotasFiscais::btalterarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmNotasFiscais::btexcluirClick);
    connect(btespelho, &QPushButton::clicked, this, &TFrmNotasFiscais::btespelhoClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmNotasFiscais::btcancelarClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnovo, btgravar, btalterar, btexcluir, btespelho, btcancelar})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* v = new QVBoxLayout(page);
    v->addWidget(gbnf);
    v->addWidget(statusLine(page, {QStringLiteral("ESC para cancelar a Movimentação"),
                                   QStringLiteral("F4 cancelar Nota Fiscal"),
                                   QStringLiteral("F11 consultar Chave NFE"),
                                   QStringLiteral("F12 concluir a movimentação")}));
    v->addWidget(filter);
    v->addWidget(DBGrid1, 1);
    v->addWidget(cancel);
    v->addLayout(buttons);
    return page;
}

QWidget* TFrmNotasFiscais::buildItemsPage() {
    auto* page = named<QWidget>(nullptr, "TabSheet2");
    lbdoc = named<QLabel>(page, "lbdoc");
    lbfavorecido = named<QLabel>(page, "lbfavorecido");
    lbdata = named<QLabel>(page, "lbdata");
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Nota Fiscal:")));
    head->addWidget(lbdoc);
    head->addWidget(new QLabel(QStringLiteral("Favorecido:")));
    head->addWidget(lbfavorecido, 1);
    head->addWidget(new QLabel(QStringLiteral("Recepção:")));
    head->addWidget(lbdata);

    gbmovestoque = named<QGroupBox>(page, "gbmovestoque");
    edproduto = digitsEdit(gbmovestoque, "edproduto");
    lbnomeproduto = named<QLabel>(gbmovestoque, "lbnomeproduto");
    lbnomeproduto->setMinimumWidth(220);
    edqtd = moneyEdit(gbmovestoque, "edqtd");
    cbunidade = combo(gbmovestoque, "cbunidade");
    edvlrunit = moneyEdit(gbmovestoque, "edvlrunit");
    auto* g = new QGridLayout(gbmovestoque);
    g->addWidget(new QLabel(QStringLiteral("Produto")), 0, 0);
    g->addWidget(edproduto, 0, 1);
    g->addWidget(lbnomeproduto, 0, 2, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("QTD")), 1, 0);
    edqtd->setAccessibleName(QStringLiteral("QTD"));
    g->addWidget(edqtd, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("UND")), 1, 2);
    g->addWidget(cbunidade, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Vlr. Unit.")), 1, 4);
    // This page does not use a helper that sets captions, so the accessible names are given by
    // hand. reformatMoney needs this one to name the field when it refuses a price.
    edvlrunit->setAccessibleName(QStringLiteral("Vlr. Unit."));
    g->addWidget(edvlrunit, 1, 5);
    setTabOrder(edproduto, edqtd);
    setTabOrder(edqtd, cbunidade);
    setTabOrder(cbunidade, edvlrunit);

    btnovoE = button(page, "btnovoE", QStringLiteral("Novo"));
    btgravarE = button(page, "btgravarE", QStringLiteral("Gravar"));
    btexcluirE = button(page, "btexcluirE", QStringLiteral("Excluir"));
    btsairE = button(page, "btsairE", QStringLiteral("Sair"));
    connect(btnovoE, &QPushButton::clicked, this, &TFrmNotasFiscais::btnovoEClick);
    connect(btgravarE, &QPushButton::clicked, this, &TFrmNotasFiscais::btgravarEClick);
    connect(btexcluirE, &QPushButton::clicked, this, &TFrmNotasFiscais::btexcluirEClick);
    // The button has two uses: during an item entry it drops the entry, otherwise it closes the
    // window.
    connect(btsairE, &QPushButton::clicked, this, [this] {
        if (itemEntry_)
            endItemEntry();
        else
            reject();
    });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnovoE, btgravarE, btexcluirE, btsairE})
        buttons->addWidget(b);
    buttons->addStretch();

    DBGrid2 =
        grid(page, "DBGrid2", qrMovEstoque_.get(),
             {QStringLiteral("produto"), QStringLiteral("nome"), QStringLiteral("und"),
              QStringLiteral("qtd"), QStringLiteral("VlrUnit"), QStringLiteral("VlrTotal")},
             {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("UND"),
              QStringLiteral("QTD"), QStringLiteral("Vlr. Unit."), QStringLiteral("Vlr. Total")});
    // A click copies the item into the fields, and btexcluirEClick deletes the product it finds
    // there.
    connect(DBGrid2, &QTableView::clicked, this, &TFrmNotasFiscais::LoadNoteItem);
    qrqtd = named<QLabel>(page, "qrqtd");
    qrvlrtotal = named<QLabel>(page, "qrvlrtotal");
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(qrqtd);
    totals->addSpacing(20);
    totals->addWidget(qrvlrtotal);

    auto* v = new QVBoxLayout(page);
    v->addLayout(head);
    v->addWidget(gbmovestoque);
    v->addWidget(statusLine(page, {QStringLiteral("Pressione:"),
                                   QStringLiteral("ESC para cancelar a Movimentação"),
                                   QStringLiteral("F11 para consultar um produto"),
                                   QStringLiteral("F12 para concluir a movimentação")}));
    v->addLayout(buttons);
    v->addWidget(DBGrid2, 1);
    v->addLayout(totals);
    return page;
}

QWidget* TFrmNotasFiscais::buildPayablesPage() {
    auto* page = named<QWidget>(nullptr, "TabSheet3");
    lbdocI = named<QLabel>(page, "lbdocI");
    lbfavorecidoI = named<QLabel>(page, "lbfavorecidoI");
    lbdataI = named<QLabel>(page, "lbdataI");
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Nota Fiscal:")));
    head->addWidget(lbdocI);
    head->addWidget(new QLabel(QStringLiteral("Favorecido:")));
    head->addWidget(lbfavorecidoI, 1);
    head->addWidget(new QLabel(QStringLiteral("Recepção:")));
    head->addWidget(lbdataI);

    gbdocpagar = named<QGroupBox>(page, "gbdocpagar");
    cbtipodoc = combo(gbdocpagar, "cbtipodoc");
    typedReplacesChoice(cbtipodoc);
    cbtipodoc->setMinimumContentsLength(24);
    eddocum = upperEdit(gbdocpagar, "eddocum");
    eddocum->setMaxLength(15);
    meemissaodoc = named<MaskedDateEdit>(gbdocpagar, "meemissaodoc");
    mevencto = named<MaskedDateEdit>(gbdocpagar, "mevencto");
    edlocalcob = upperEdit(gbdocpagar, "edlocalcob");
    cbplconta = combo(gbdocpagar, "cbplconta");
    cbplconta->setMinimumContentsLength(30);
    edvalordoc = moneyEdit(gbdocpagar, "edvalordoc");
    auto* g = new QGridLayout(gbdocpagar);
    // As on the notes page, the caption becomes the accessible name; ReadTypedMoney gets it for
    // the value of the instalment.
    const auto at = [g](const QString& caption, QWidget* w, int row, int column, int span = 1) {
        g->addWidget(new QLabel(caption), row, column);
        g->addWidget(w, row, column + 1, 1, span);
        w->setAccessibleName(caption);
    };
    at(QStringLiteral("Tipo"), cbtipodoc, 0, 0, 3);
    at(QStringLiteral("Documento"), eddocum, 0, 4);
    at(QStringLiteral("Emissão"), meemissaodoc, 1, 0);
    at(QStringLiteral("Vencimento"), mevencto, 1, 2);
    at(QStringLiteral("Local Cobrança"), edlocalcob, 1, 4);
    at(QStringLiteral("Plano de Contas"), cbplconta, 2, 0, 3);
    at(QStringLiteral("Valor R$"), edvalordoc, 2, 4);
    // edvalordoc comes last because leaving it stores the instalment, so the other fields should
    // be filled by then.
    QWidget* order[] = {cbtipodoc,  eddocum,   meemissaodoc, mevencto,
                        edlocalcob, cbplconta, edvalordoc};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    btnovoD = button(page, "btnovoD", QStringLiteral("Novo"));
    btgravarD = button(page, "btgravarD", QStringLiteral("Gravar"));
    btexcluirD = button(page, "btexcluirD", QStringLiteral("Excluir"));
    btsairD = button(page, "btsairD", QStringLiteral("Sair"));
    connect(btnovoD, &QPushButton::clicked, this, &TFrmNotasFiscais::btnovoDClick);
    // The button only ends the entry and stores nothing itself. An instalment is stored when
    // edvalordoc loses the focus, which happens before the click arrives if the clerk was still in
    // that field.
    connect(btgravarD, &QPushButton::clicked, this, &TFrmNotasFiscais::endPayableEntry);
    connect(btexcluirD, &QPushButton::clicked, this, &TFrmNotasFiscais::btexcluirDClick);
    // During an entry this drops what is in the box and keeps the window open; otherwise it closes
    // the window.
    connect(btsairD, &QPushButton::clicked, this, [this] {
        if (payableEntry_)
            endPayableEntry();
        else
            reject();
    });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnovoD, btgravarD, btexcluirD, btsairD})
        buttons->addWidget(b);
    buttons->addStretch();

    // This grid shows a query of the shared data module and not one owned by the window, so its
    // rows can change or be left over from elsewhere.
    DBGrid3 =
        grid(page, "DBGrid3", &dm->DocPagarGeral,
             {QStringLiteral("nome"), QStringLiteral("doc"), QStringLiteral("emissao"),
              QStringLiteral("vencto"), QStringLiteral("valor"), QStringLiteral("tipo")},
             {QStringLiteral("Fornecedor"), QStringLiteral("Documento"), QStringLiteral("Emissão"),
              QStringLiteral("Vencto"), QStringLiteral("Valor R$"), QStringLiteral("Tipo")});
    connect(DBGrid3, &QTableView::clicked, this, &TFrmNotasFiscais::LoadNotePayable);

    auto* v = new QVBoxLayout(page);
    v->addLayout(head);
    v->addWidget(gbdocpagar);
    v->addWidget(statusLine(page, {QStringLiteral("Pressione ESC para cancelar a Movimentação"),
                                   QStringLiteral("Pressione F12 para concluir a movimentação")}));
    v->addLayout(buttons);
    v->addWidget(DBGrid3, 1);
    return page;
}

// ---- the header --------------------------------------------------------------------

void TFrmNotasFiscais::connectHeaderExits() {
    // Exits also happen while browsing and when a box is being disabled. The checks must do
    // nothing then, or they would pull the focus back into a closed header.
    const auto editing = [this] { return editMode_ != 0; };
    onExit(cbtipo, [this, editing] {
        if (!editing())
            return;
        const QString t = cbtipo->currentText();
        // An empty type sends the clerk back without a message; a text with another initial gets
        // one.
        if (t.isEmpty()) {
            cbtipo->setFocus();
        } else if (!t.startsWith(QLatin1Char('E')) && !t.startsWith(QLatin1Char('S'))) {
            dialogs::error(QStringLiteral("Tipo de Nota Fiscal Inválido"));
            cbtipo->setFocus();
        }
    });
    onExit(edfavorecido, [this, editing] {
        if (!editing())
            return;
        if (edfavorecido->text().isEmpty()) {
            edfavorecido->setFocus();
            return;
        }
        // The letter decides which register the party is looked up in. Without a valid one there
        // is nothing to search, and the exit of cbtipo deals with that error.
        const QString letter = FiscalNoteRegister::typeLetter(cbtipo->currentText());
        if (letter != QLatin1String("E") && letter != QLatin1String("S"))
            return;
        if (const auto name = FiscalNoteRegister(*dm).partyName(letter, edfavorecido->text())) {
            // Only this label follows the typing. lbfavorecido keeps the name of the loaded note,
            // which btgravarClick passes on when a note is changed.
            lbnomefavorecido->setText(*name);
            return;
        }
        dialogs::inform(QStringLiteral("Favorecido não Cadastrado"));
        edfavorecido->setFocus();
    });
    onExit(eddocumento, [this, editing] {
        if (editing() && eddocumento->text().isEmpty())
            eddocumento->setFocus();
    });
    for (MaskedDateEdit* e : {meemissao, merecepcao})
        onExit(e, [this, e, editing] {
            // A blank date may be left here; only a filled one that is no real date brings the
            // clerk back.
            if (editing() && !e->isBlank() && !e->date().isValid()) {
                dialogs::error(QStringLiteral("Data Inválida!"));
                e->setFocus();
            }
        });
    // Today is proposed when the reception date is still blank, and selected so that typing
    // replaces it.
    onEnter(merecepcao, [this] {
        if (merecepcao->isBlank()) {
            merecepcao->setDate(Clock::today());
            merecepcao->selectAll();
        }
    });
    // These amounts only need to be rewritten. edvlrcontabil, edicms and edicmssubst are not in
    // the list because their exits do more.
    for (TEditAlinh* e :
         {edbasecalculo, edvlrfrete, edvlricms, edvlripi, edvlrisentas, edvlroutras, edbasesubst})
        onExit(e, [e, editing] {
            if (editing())
                reformatMoney(e);
        });
    // A filled total is proposed as the calculation base. It is copied each time the total is
    // left, so a base that differs has to be typed after it, which the tab order provides for.
    onExit(edvlrcontabil, [this, editing] {
        if (editing() && reformatMoney(edvlrcontabil))
            edbasecalculo->setText(edvlrcontabil->text());
    });
    // The ICMS amount is worked out from the rate and the base as they stand, and replaces what
    // edvlricms held. The next field in the tab order is that amount, so it can still be
    // corrected.
    onExit(edicms, [this, editing] {
        if (!editing() || edicms->text().isEmpty() || !reformat(edicms, QStringLiteral("0.00")))
            return;
        edvlricms->setText(FiscalNoteRegister::icmsAmount(edicms->text(), edbasecalculo->text()));
    });
    // Leaving the last field saves the note. An amount that can't be read throws in reformatMoney,
    // so btgravarClick is not reached; an empty field is saved as it is.
    onExit(edicmssubst, [this, editing] {
        if (!editing())
            return;
        reformatMoney(edicmssubst);
        btgravarClick();
    });
    onExit(medatafinal,
           [this] { period::checkEnd(medatainicial, medatafinal, QStringLiteral("Atenção")); });
    // The observation is the last field of the cancellation panel, and leaving it concludes the
    // cancellation.
    onExit(edobs, [this] { edobsExit(); });
}

// The mode is 0 while browsing, 1 for a new note and 2 for changing the loaded one. btgravarClick
// chooses between insert and change by it.
void TFrmNotasFiscais::setHeaderEditing(int mode) {
    // This has to come before the box is disabled. Disabling a box that holds the focus moves the
    // focus out, and the exit check of edicmssubst would save again if the mode still said
    // editing.
    editMode_ = mode;
    const bool browse = mode == 0;
    gbnf->setEnabled(!browse);
    btgravar->setEnabled(!browse);
    // While a header is edited, the actions on another or the stored note are off. btcancelar
    // stays enabled because it is the way out of the edit.
    for (QPushButton* b : {btnovo, btalterar, btexcluir, btespelho})
        b->setEnabled(browse);
}

// Drops an edit without saving it. The fields are cleared and no note is loaded afterwards, so a
// note whose change was given up must be picked again in the list.
void TFrmNotasFiscais::leaveHeaderEdit() {
    setHeaderEditing(0);
    ClearNoteFields();
    btnovo->setFocus();
}

// Collects the header as typed text. Nothing is converted or checked here; btgravarClick gets the
// objections back as a refusal.
NoteHeaderTexts TFrmNotasFiscais::headerTexts() const {
    NoteHeaderTexts t;
    t.tipo = cbtipo->currentText();
    t.favorecido = edfavorecido->text();
    t.documento = eddocumento->text();
    t.emissao = meemissao->text();
    t.recepcao = merecepcao->text();
    t.serie = EdSerie->text();
    t.cfop = EdCfop->text();
    t.vlrcontabil = edvlrcontabil->text();
    t.basecalculo = edbasecalculo->text();
    t.vlrfrete = edvlrfrete->text();
    t.icms = edicms->text();
    t.vlricms = edvlricms->text();
    t.vlripi = edvlripi->text();
    t.vlrisentas = edvlrisentas->text();
    t.vlroutras = edvlroutras->text();
    t.basesubst = edbasesubst->text();
    t.icmssubst = edicmssubst->text();
    return t;
}

void TFrmNotasFiscais::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // A later show event must not reset the period, add the combo items again or throw away the
    // loaded note.
    if (shown_)
        return;
    shown_ = true;
    // The period has to be filled before btfiltrarClick at the end, which only asks for dates when
    // one is blank.
    medatainicial->setDate(Clock::today());
    medatafinal->setDate(Clock::today());
    // If these lists can't be read, the two combos stay empty and the notes are still listed
    // below.
    dialogs::attempt([this] {
        NotePayables payables(*dm);
        cbtipodoc->addItems(payables.kindTexts());
        cbtipodoc->setCurrentIndex(-1);
        cbplconta->addItems(payables.planKeys());
        cbplconta->setCurrentIndex(-1);
    });
    // The query is shared, so rows opened by another window could show here although no note is
    // loaded yet.
    dm->DocPagarGeral.close();
    PageControl1->setCurrentIndex(0);
    ClearNoteFields();
    btfiltrarClick();
}

void TFrmNotasFiscais::ClearNoteFields() {
    // With no loaded note, noteRef() gives nothing, so items and payables can't be added or
    // removed until a note is loaded again.
    loaded_.reset();
    setCombo(cbtipo, QString());
    // The list mixes QLineEdit and TEditAlinh pointers. Naming the element type lets them stand
    // together, because the compiler would not deduce a common one.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{
             edfavorecido, eddocumento, EdSerie, EdCfop, edvlrcontabil, edbasecalculo, edvlrfrete,
             edicms, edvlricms, edvlripi, edvlrisentas, edvlroutras, edbasesubst, edicmssubst})
        e->clear();
    meemissao->clear();
    merecepcao->clear();
    for (QLabel* l :
         {lbnomefavorecido, lbfavorecido, lbfavorecidoI, lbdoc, lbdocI, lbdata, lbdataI})
        l->clear();
}

void TFrmNotasFiscais::showNote(const LoadedNote& n) {
    // The note as it was read is kept beside the fields. A change may alter the number or the
    // party, and loaded_->key still tells which stored note is meant.
    loaded_ = n;
    const NoteHeaderTexts& h = n.header;
    setCombo(cbtipo, h.tipo);
    edfavorecido->setText(h.favorecido);
    eddocumento->setText(h.documento);
    meemissao->setText(h.emissao);
    merecepcao->setText(h.recepcao);
    EdSerie->setText(h.serie);
    EdCfop->setText(h.cfop);
    edvlrcontabil->setText(h.vlrcontabil);
    edbasecalculo->setText(h.basecalculo);
    edvlrfrete->setText(h.vlrfrete);
    edicms->setText(h.icms);
    edvlricms->setText(h.vlricms);
    edvlripi->setText(h.vlripi);
    edvlrisentas->setText(h.vlrisentas);
    edvlroutras->setText(h.vlroutras);
    edbasesubst->setText(h.basesubst);
    edicmssubst->setText(h.icmssubst);
    // The party name, number and reception date are repeated on the other two pages, so that each
    // shows which note it works on. noteRef() also reads two of these labels.
    for (QLabel* l : {lbnomefavorecido, lbfavorecido, lbfavorecidoI})
        l->setText(n.partyName);
    lbdoc->setText(n.key.documento);
    lbdocI->setText(n.key.documento);
    lbdata->setText(h.recepcao);
    lbdataI->setText(h.recepcao);
}

// Loads the note under the list's cursor with its items and payables. Without a current row, or
// when the note is no longer found, the screen and loaded_ stay as they were.
void TFrmNotasFiscais::LoadFiscalNote() {
    const std::optional<FiscalNoteKey> key = FiscalNoteRegister::keyOf(*qrconsulta_);
    if (!key)
        return;
    dialogs::attempt([&] {
        const std::optional<LoadedNote> note = FiscalNoteRegister(*dm).load(*key);
        if (!note)
            return;
        // showNote must come first: it sets loaded_, and refreshItems lists the items of that
        // note.
        showNote(*note);
        refreshItems();
        NotePayables::list(dm->DocPagarGeral, note->key);
    });
}

// Reads the items and their totals for the same note. It is called after an item is added or
// removed as well, so that the labels agree with the grid.
void TFrmNotasFiscais::refreshItems() {
    if (!loaded_)
        return;
    NoteItems::list(*qrMovEstoque_, loaded_->key);
    const NoteItems::Totals t = NoteItems(*dm).totals(loaded_->key);
    qrqtd->setText(NoteItems::countText(t));
    qrvlrtotal->setText(NoteItems::totalText(t));
}

// Clearing the fields also forgets the loaded note, so the old note's key can't be mistaken for
// that of the new one.
void TFrmNotasFiscais::btnovoClick() {
    setHeaderEditing(1);
    ClearNoteFields();
    cbtipo->setFocus();
}

void TFrmNotasFiscais::btalterarClick() {
    // Mode 2 may only begin with a loaded note, because btgravarClick uses loaded_->key in that
    // mode without a test.
    if (!loaded_) {
        dialogs::inform(QStringLiteral("Selecione uma Nota Fiscal"));
        DBGrid1->setFocus();
        return;
    }
    setHeaderEditing(2);
    cbtipo->setFocus();
}

// Saves the header with three possible ends. An exception gives a general message and drops the
// edit, a refusal keeps what was typed, and success lists the day of the note and loads it again.
void TFrmNotasFiscais::btgravarClick() {
    // Leaving edicmssubst may already have saved the note, so a second call for the same edit must
    // find mode 0 and do nothing.
    if (editMode_ == 0)
        return;
    const bool inserting = editMode_ == 1;
    FiscalNoteRegister reg(*dm);
    FiscalNoteRegister::Saved saved;
    try {
        // A change gets the key and the party name of the note as it was loaded, next to the new
        // texts. lbfavorecido still holds that old name, while lbnomefavorecido may show the newly
        // typed party.
        saved = inserting ? reg.insert(headerTexts())
                          : reg.change(loaded_->key, headerTexts(), lbfavorecido->text());
    } catch (const std::exception&) {
        dialogs::error(inserting ? QStringLiteral("Erro ao Inserir Registro")
                                 : QStringLiteral("Erro ao Atualizar Registro"));
        leaveHeaderEdit();
        return;
    }
    if (!saved.refusal.isEmpty()) {
        // What was typed stays, the focus on the field the refusal names.
        dialogs::error(saved.refusal);
        focusRefused(saved.refusal);
        return;
    }
    // The edit is closed before the reload, which writes the stored values into the same fields.
    setHeaderEditing(0);
    // An entry is listed by its reception date and an exit by its emission date, so reloadAfter
    // gets the date that fits the type.
    const bool entry = saved.key.tipo == QLatin1String("E");
    reloadAfter(saved.key, entry ? merecepcao->date() : meemissao->date());
}

// Finds the field a refusal is about by the words it starts with; the first match wins.
void TFrmNotasFiscais::focusRefused(const QString& refusal) {
    // The words on the left must equal the beginning of the messages given by FiscalNoteRegister.
    // For a note that already exists, the clerk is put on the party and not on the number.
    const std::pair<const char*, QWidget*> named[] = {{"Tipo", cbtipo},
                                                      {"Favorecido", edfavorecido},
                                                      {"Número", eddocumento},
                                                      {"Nota Fiscal já", edfavorecido},
                                                      {"Vlr. Contábil", edvlrcontabil},
                                                      {"Base Cálculo", edbasecalculo},
                                                      {"Frete", edvlrfrete},
                                                      {"ICMS %", edicms},
                                                      {"Vlr. ICMS", edvlricms},
                                                      {"Vlr. IPI", edvlripi},
                                                      {"Isentas", edvlrisentas},
                                                      {"Outras", edvlroutras},
                                                      {"Base Subst.", edbasesubst},
                                                      {"ICMS Subst.", edicmssubst}};
    for (const auto& [start, widget] : named)
        if (refusal.startsWith(QString::fromUtf8(start))) {
            behaviour().refocus(widget);
            return;
        }
    // A refusal that matches none of the words is taken to concern a date: the emission when it is
    // not valid, otherwise the reception.
    behaviour().refocus(meemissao->date().isValid() ? merecepcao : meemissao);
}

// Lists the notes of one day and goes to the one just saved. The radio button is set to match, so
// that the next filter lists the same kind.
void TFrmNotasFiscais::reloadAfter(const FiscalNoteKey& key, const QDate& day) {
    const bool entry = key.tipo == QLatin1String("E");
    (entry ? rbentrada : rbsaida)->setChecked(true);
    // When nothing is listed, the fields are cleared so that no earlier note stays loaded.
    if (!FiscalNoteRegister::listDay(*qrconsulta_, entry, day)) {
        ClearNoteFields();
        return;
    }
    for (qrconsulta_->first(); !qrconsulta_->eof(); qrconsulta_->next()) {
        const std::optional<FiscalNoteKey> k = FiscalNoteRegister::keyOf(*qrconsulta_);
        // The number alone does not identify a note, since several parties can use the same one.
        // Party and propria must agree too, and the series only when the key carries one: with
        // none, the first row that agrees in the other three is taken.
        if (k->documento == key.documento && k->favorecido == key.favorecido &&
            k->propria == key.propria && (!key.serie || k->serie == key.serie))
            break;
    }
    // When the saved note is not among the rows, the loop ends past the last one. The first row is
    // loaded then, because LoadFiscalNote needs a current row.
    if (qrconsulta_->eof())
        qrconsulta_->first();
    LoadFiscalNote();
}

// Closes the window while browsing. During an edit it only drops the edit, and a second click then
// closes.
void TFrmNotasFiscais::btcancelarClick() {
    if (editMode_ == 0) {
        reject();
        return;
    }
    leaveHeaderEdit();
}

void TFrmNotasFiscais::btfiltrarClick() {
    // Both dates must be there and valid, since the filter takes them as a range without open
    // ends.
    if (medatainicial->isBlank() || medatafinal->isBlank() || !medatainicial->date().isValid() ||
        !medatafinal->date().isValid()) {
        dialogs::inform(QStringLiteral("Digite o período da Consulta"));
        medatainicial->setFocus();
        return;
    }
    // It stays false when the query throws, so a failed listing clears the fields just as an empty
    // one does.
    bool found = false;
    dialogs::attempt([&] {
        found = FiscalNoteRegister::filter(*qrconsulta_, rbentrada->isChecked(),
                                           medatainicial->date(), medatafinal->date());
    });
    if (found)
        LoadFiscalNote();
    else
        ClearNoteFields();
}

// Searches by number among entries or exits, as the radio button says, without regard to the
// period. A dismissed box leaves found false and clears the fields, as does a number that is not
// there.
void TFrmNotasFiscais::btlocalizarClick() {
    const std::optional<QString> number = dialogs::inputBox(
        QStringLiteral("Localizar Nota Fiscal"), QStringLiteral("Digite o número da nota"));
    bool found = false;
    if (number)
        dialogs::attempt([&] {
            found = FiscalNoteRegister::search(*qrconsulta_, rbentrada->isChecked(), *number);
        });
    if (found)
        LoadFiscalNote();
    else
        ClearNoteFields();
}

void TFrmNotasFiscais::btexcluirClick() {
    if (!loaded_) {
        dialogs::inform(QStringLiteral("Selecione uma Nota Fiscal"));
        DBGrid1->setFocus();
        return;
    }
    // A note the shop issued is refused before the question: it is not the
    // register's to delete.
    QString issued;
    // The exception case has to be told apart from an empty refusal: only when the question was
    // answered without an objection may the deletion go on.
    if (!dialogs::attempt([&] {
            issued = FiscalNoteRegister(*dm).issuedRefusal(loaded_->key,
                                                           FiscalNoteRegister::Action::Remove);
        }))
        return;
    if (!issued.isEmpty()) {
        dialogs::inform(issued);
        return;
    }
    // No is the preselected answer, so Enter pressed by reflex does not delete the note with its
    // stock movements and payables.
    if (dialogs::message(QStringLiteral("Ao excluir a nota fiscal, toda \n"
                                        "a movimentação do estoque e Docs à pagar\n"
                                        "serão excluídos. Confirma operação?"),
                         QStringLiteral("Atenção"), DialogIcon::Question, DialogButtons::YesNo,
                         DialogResult::No) != DialogResult::Yes)
        return;
    QString refusal;
    if (!dialogs::attempt(
            [&] { refusal = FiscalNoteRegister(*dm).remove(loaded_->key, loaded_->partyName); }))
        return;
    if (!refusal.isEmpty()) {
        dialogs::inform(refusal);
        return;
    }
    // btfiltrarClick needs a period and would stop at a blank one, leaving the deleted note in the
    // list.
    if (medatainicial->isBlank() || medatafinal->isBlank()) {
        medatainicial->setDate(Clock::today());
        medatafinal->setDate(Clock::today());
    }
    btfiltrarClick();
    // The filter has just loaded a note. It is dropped again, so another click on the delete
    // button asks for a selection and does not go on to the next note.
    ClearNoteFields();
}

// Opens the panel for cancelling the current note, or for reactivating it when it is already
// cancelled. The note is loaded again first, so loaded_->cancelled is as stored now.
void TFrmNotasFiscais::startCancel() {
    LoadFiscalNote();
    if (!loaded_)
        return;
    // A note the shop issued is cancelled by its event, never by hand here,
    // nor reactivated.
    QString issued;
    if (!dialogs::attempt([&] {
            // The same question is put for the action that fits the note: a cancelled one can only
            // be reactivated, another one only cancelled.
            issued = FiscalNoteRegister(*dm).issuedRefusal(
                loaded_->key, loaded_->cancelled ? FiscalNoteRegister::Action::Reactivate
                                                 : FiscalNoteRegister::Action::Cancel);
        }))
        return;
    if (!issued.isEmpty()) {
        dialogs::inform(issued);
        return;
    }
    // From here on edobsExit reacts; without the flag, leaving the observation does nothing.
    cancelling_ = true;
    // Equal minimum and maximum fix the grid at 153 pixels, 48 less than its usual minimum, to
    // make room for the panel.
    DBGrid1->setMinimumHeight(153);
    DBGrid1->setMaximumHeight(153);
    findChild<QWidget*>(QStringLiteral("pcancela"))->show();
    // The reason must start empty, because edobsExit takes an empty reason as the wish to
    // reactivate.
    setCombo(cbmotivo, QString());
    edobs->clear();
    cbmotivo->setFocus();
}

// Undoes startCancel. The flag is dropped before the panel is hidden, since hiding a field that
// has the focus moves it on and could run edobsExit once more.
void TFrmNotasFiscais::restoreGrid() {
    cancelling_ = false;
    findChild<QWidget*>(QStringLiteral("pcancela"))->hide();
    DBGrid1->setMaximumHeight(QWIDGETSIZE_MAX);
    DBGrid1->setMinimumHeight(201);
}

// Concludes the panel when the observation is left. An empty reason offers to reactivate a
// cancelled note and does nothing to another one; a filled reason asks for confirmation and
// cancels the note.
void TFrmNotasFiscais::edobsExit() {
    if (!cancelling_ || !loaded_)
        return;
    const FiscalNoteKey key = loaded_->key;
    if (cbmotivo->currentText().isEmpty()) {
        // Only a cancelled note has anything to reactivate; its items and
        // titles stay undone.
        if (loaded_->cancelled &&
            dialogs::confirm(
                QStringLiteral("Reativar a Nota Fiscal? Itens e títulos não serão restaurados."))) {
            QString refusal;
            dialogs::attempt([&] { refusal = FiscalNoteRegister(*dm).reactivate(key); });
            // When the call throws, the refusal is still empty, so no second message follows.
            if (!refusal.isEmpty())
                dialogs::inform(refusal);
        }
    } else if (dialogs::message(QStringLiteral("Confirma Cancelamento de Nota Fiscal?"),
                                QStringLiteral("Atenção"), DialogIcon::Warning,
                                DialogButtons::YesNo) == DialogResult::Yes) {
        QString refusal;
        dialogs::attempt([&] {
            refusal = FiscalNoteRegister(*dm).cancel(key, cbmotivo->currentText(), edobs->text(),
                                                     edvlrcontabil->text());
        });
        if (!refusal.isEmpty())
            dialogs::inform(refusal);
    }
    // The panel closes whatever the answer was, also after a refusal or a No. F4 opens it again.
    restoreGrid();
    // The rows are read again so that the red of a cancelled note is up to date. Reopening loses
    // the place in the list, and the note must be found again before LoadFiscalNote reads the
    // current row.
    if (qrconsulta_->isActive()) {
        qrconsulta_->close();
        qrconsulta_->open();
        qrconsulta_->locate(QStringLiteral("documento"), key.documento);
    }
    LoadFiscalNote();
    DBGrid1->setFocus();
}

void TFrmNotasFiscais::showAccessKey() {
    if (!loaded_)
        return;
    // An input box shows the key in an edit it can be copied from. The answer is ignored, so
    // typing in it changes nothing.
    dialogs::inputBox(QStringLiteral("Chave NFE"), QStringLiteral("Retorno"), loaded_->chaveNfe);
}

// Loading the current row first fills qrMovEstoque_ with its items, which the report prints.
// Freight and date come from the screen, where they are the stored ones because the button is off
// during an edit.
void TFrmNotasFiscais::btespelhoClick() {
    LoadFiscalNote();
    if (!loaded_)
        return;
    dialogs::attempt([this] {
        FiscalNoteMirrorReport report(*qrMovEstoque_, edvlrfrete->text(), lbdata->text(),
                                      loaded_->partyName);
        reports::preview(ReportDocument(report), this);
    });
}

// ---- the items -----------------------------------------------------------------------

std::optional<LoadedNoteRef> TFrmNotasFiscais::noteRef() const {
    // The labels are tested too: a note without a number or without a known party name gets no
    // items or payables, even though it is loaded.
    if (!loaded_ || lbdoc->text().isEmpty() || lbfavorecido->text().isEmpty())
        return std::nullopt;
    return LoadedNoteRef{loaded_->key, loaded_->recepcao, loaded_->partyName};
}

void TFrmNotasFiscais::connectItemExits() {
    onExit(edproduto, [this] {
        // The fields are filled by a click on the grid too, and leaving them outside an entry must
        // not look the product up or change the price.
        if (!itemEntry_)
            return;
        if (edproduto->text().isEmpty()) {
            edproduto->setFocus();
            return;
        }
        const std::optional<StockProduct> p = StockEntry(*dm).product(edproduto->text().toInt());
        if (!p) {
            dialogs::inform(QStringLiteral("Produto não Cadastrado"));
            edproduto->setFocus();
            return;
        }
        lbnomeproduto->setText(p->nome);
        // The purchase price is only a proposal. Leaving the product again puts it back, so a
        // different price has to be typed after the product.
        edvlrunit->setText(FormatFloat(kMoney, p->compra));
        cbunidade->clear();
        // The choice is limited to the two units of this product, with undext preselected. The
        // list is emptied first, or it would keep the units of the product typed before.
        cbunidade->addItems({p->undext, p->undint});
        setCombo(cbunidade, p->undext);
    });
    // An empty quantity brings the clerk back silently; one that NoteItems objects to is refused
    // with its text. btgravarEClick asks the same rule again, because F12 saves without leaving
    // the field.
    onExit(edqtd, [this] {
        if (!itemEntry_)
            return;
        if (edqtd->text().isEmpty())
            edqtd->setFocus();
        else if (const QString refusal = NoteItems::quantityRefusal(edqtd->text());
                 !refusal.isEmpty())
            refuse(edqtd, refusal);
    });
    onExit(cbunidade, [this] {
        if (itemEntry_ && cbunidade->currentText().isEmpty())
            cbunidade->setFocus();
    });
    onExit(edvlrunit, [this] {
        if (itemEntry_)
            reformatMoney(edvlrunit);
    });
}

void TFrmNotasFiscais::clearItemFields() {
    edproduto->clear();
    lbnomeproduto->clear();
    edqtd->clear();
    // This removes the units themselves and not just the choice, as they belong to the product
    // being cleared.
    cbunidade->clear();
    edvlrunit->clear();
}

// Closes the item entry without saving; it serves for giving up, after a successful save and for
// the starting state.
void TFrmNotasFiscais::endItemEntry() {
    // The flag falls first, because disabling the box moves the focus and the exit checks would
    // otherwise call it back to an empty field.
    itemEntry_ = false;
    gbmovestoque->setEnabled(false);
    btnovoE->setEnabled(true);
    btexcluirE->setEnabled(true);
    btgravarE->setEnabled(false);
    clearItemFields();
    btnovoE->setFocus();
}

// Starts an item only with a note loaded. New and delete are off until the entry ends, so the
// product in the field can't be taken for one to delete.
void TFrmNotasFiscais::btnovoEClick() {
    if (!noteRef())
        return;
    clearItemFields();
    itemEntry_ = true;
    gbmovestoque->setEnabled(true);
    btnovoE->setEnabled(false);
    btexcluirE->setEnabled(false);
    btgravarE->setEnabled(true);
    edproduto->setFocus();
}

void TFrmNotasFiscais::btgravarEClick() {
    const std::optional<LoadedNoteRef> note = noteRef();
    if (!itemEntry_ || !note)
        return;
    // The texts are kept in a copy, because the product code is still needed to find the new row
    // after the lists are read again.
    const NoteItemTexts typed{edproduto->text(), edqtd->text(), cbunidade->currentText(),
                              edvlrunit->text()};
    // A refused quantity keeps the item on screen, the clerk back on it.
    if (!typed.qtd.trimmed().isEmpty())
        if (const QString refusal = NoteItems::quantityRefusal(typed.qtd); !refusal.isEmpty())
            return refuse(edqtd, refusal);
    // After either error the entry stays open with its fields filled and the focus on the product,
    // so it can be corrected and saved again.
    try {
        NoteItems(*dm).add(*note, typed);
    } catch (const AppError& e) {
        // A refusal with words says why.
        dialogs::inform(QStringLiteral("Erro ao Inserir Produto: ") + e.message());
        edproduto->setFocus();
        return;
    } catch (const std::exception&) {
        dialogs::inform(QStringLiteral("Erro ao Inserir Produto"));
        edproduto->setFocus();
        return;
    }
    // The rows must be read again before the new item can be located, and the entry is closed last
    // because that clears the fields.
    refreshItems();
    qrMovEstoque_->locate(QStringLiteral("produto"), typed.produto.toInt());
    endItemEntry();
}

// Deletes the product shown in the field, put there by a click on the grid. The item is named by
// the note's key and its product code.
void TFrmNotasFiscais::btexcluirEClick() {
    const std::optional<LoadedNoteRef> note = noteRef();
    if (edproduto->text().isEmpty() || !note) {
        dialogs::inform(QStringLiteral("Escolha um produto"));
        DBGrid2->setFocus();
        return;
    }
    if (dialogs::message(QStringLiteral("Confirma exclusão do registro?"),
                         QStringLiteral("Atenção"), DialogIcon::Question, DialogButtons::YesNo,
                         DialogResult::No) != DialogResult::Yes)
        return;
    dialogs::attempt([&] { NoteItems(*dm).remove(note->key, edproduto->text().toInt()); });
    // The list is read again even when the removal failed, so it shows what is really stored.
    refreshItems();
    clearItemFields();
}

void TFrmNotasFiscais::LoadNoteItem() {
    // A click during an entry must not replace the item being typed; it only sends the focus back
    // to the product.
    if (editMode_ != 0 || itemEntry_) {
        edproduto->setFocus();
        return;
    }
    Query& q = *qrMovEstoque_;
    if (!q.isActive() || q.isEmpty())
        return;
    edproduto->setText(q.fieldByName(QStringLiteral("produto")).asString());
    lbnomeproduto->setText(q.fieldByName(QStringLiteral("nome")).asString());
    setCombo(cbunidade, q.fieldByName(QStringLiteral("und")).asString());
    // The quantity is shown with the decimals it has, while the price below is forced to two.
    edqtd->setText(FloatToStr(q.fieldByName(QStringLiteral("qtd")).asFloat()));
    edvlrunit->setText(FormatFloat(kMoney, q.fieldByName(QStringLiteral("VlrUnit")).asFloat()));
}

// ---- the payables --------------------------------------------------------------------

void TFrmNotasFiscais::connectPayableExits() {
    for (MaskedDateEdit* e : {meemissaodoc, mevencto})
        onExit(e, [this, e] {
            if (payableEntry_ && !e->isBlank() && !e->date().isValid()) {
                dialogs::error(QStringLiteral("Data Inválida!"));
                e->setFocus();
            }
        });
    onExit(cbplconta, [this] {
        // The account may be left empty; a filled one must pass PlanAccountRule, whose message
        // explains the objection.
        if (!payableEntry_ || cbplconta->currentText().isEmpty())
            return;
        const PlanAccountRule::Check check = PlanAccountRule(*dm).check(cbplconta->currentText());
        if (check != PlanAccountRule::Check::Accepted) {
            dialogs::inform(PlanAccountRule::message(check));
            cbplconta->setFocus();
        }
    });
    onExit(cbtipodoc, [this] {
        // Leaving for "Sair" ends the entry: nothing of the box is kept.
        if (!payableEntry_ || QApplication::focusWidget() == btsairD)
            return;
        // The kind can also be typed, so it is checked here against NotePayables before the rest
        // of the instalment is filled in.
        if (const FieldRefusal r = NotePayables(*dm).kindRefusal(cbtipodoc->currentText()))
            refuse(cbtipodoc, r.message, DialogIcon::Information);
    });
    onExit(edvalordoc, [this] { edvalordocExit(); });
}

void TFrmNotasFiscais::clearPayableFields() {
    // The remembered document is forgotten with the fields, so btexcluirDClick asks for a choice
    // before it deletes anything.
    loadedPayable_.reset();
    setCombo(cbtipodoc, QString());
    eddocum->clear();
    meemissaodoc->clear();
    mevencto->clear();
    edlocalcob->clear();
    setCombo(cbplconta, QString());
    edvalordoc->clear();
}

// Ends the entry of payables for the save button, ESC, F12 and the exit button alike. Instalments
// stored so far remain; what is still in the fields is dropped.
void TFrmNotasFiscais::endPayableEntry() {
    // With the flag already down, an exit of edvalordoc caused by disabling the box stores
    // nothing.
    payableEntry_ = false;
    gbdocpagar->setEnabled(false);
    btnovoD->setEnabled(true);
    btexcluirD->setEnabled(true);
    btgravarD->setEnabled(false);
    clearPayableFields();
    btnovoD->setFocus();
}

void TFrmNotasFiscais::btnovoDClick() {
    const std::optional<LoadedNoteRef> note = noteRef();
    // Only an entry note has payables to record; for an exit note the button does nothing.
    if (!note || note->key.tipo != QLatin1String("E"))
        return;
    clearPayableFields();
    // The proposal must follow the clearing, which would erase it.
    proposeDocument(note->key);
    payableEntry_ = true;
    gbdocpagar->setEnabled(true);
    btnovoD->setEnabled(false);
    btexcluirD->setEnabled(false);
    btgravarD->setEnabled(true);
    if (!edvlrcontabil->text().isEmpty())
        dialogs::attempt([this] {
            // The amount still to be spread over instalments starts at the note's total.
            // edvalordocExit lowers it with each one stored.
            remaining_ = ReadTypedMoney(edvlrcontabil->accessibleName(), edvlrcontabil->text());
        });
    cbtipodoc->setFocus();
}

// Stores the instalment when its value is left and prepares the next. With a note of 300 and a
// first value of 100, remaining_ falls to 200 and 200 is proposed for the second. The entry stays
// open until endPayableEntry.
void TFrmNotasFiscais::edvalordocExit() {
    const std::optional<LoadedNoteRef> note = noteRef();
    if (!payableEntry_ || !note || edvalordoc->text().isEmpty())
        return;
    // An amount that can't be read throws here, before anything is stored. The texts are collected
    // after this line, so typed.valor holds the rewritten amount.
    reformatMoney(edvalordoc);
    const InstalmentTexts typed{
        cbtipodoc->currentText(), eddocum->text(),          meemissaodoc->text(), mevencto->text(),
        edlocalcob->text(),       cbplconta->currentText(), edvalordoc->text()};
    QString refusal;
    // After an exception the fields stay as they are and remaining_ is not lowered, since nothing
    // was recorded.
    if (!dialogs::attempt([&] { refusal = NotePayables(*dm).add(*note, typed); }))
        return;
    if (!refusal.isEmpty()) {
        // The refusal is recognised by its exact words, which must stay the same as those
        // NotePayables gives.
        if (refusal == QLatin1String("Campos não preenchidos"))
            dialogs::message(refusal, QStringLiteral("Atenção"));
        else
            dialogs::inform(refusal);
        // The clerk goes back to the field refused (the kind when none is
        // named), its text selected to be typed over.
        behaviour().refocus(refusal.startsWith(QStringLiteral("Documento"))
                                ? static_cast<QWidget*>(eddocum)
                                : cbtipodoc);
        return;
    }
    NotePayables::list(dm->DocPagarGeral, note->key);
    // The test looks at what was left before this instalment. With 200 left and 200 typed it still
    // comes this way and ends at 0; the instalment stored after that takes the other branch.
    if (remaining_ > 0) {
        remaining_ -= ReadTypedMoney(edvalordoc->accessibleName(), typed.valor);
        edvalordoc->setText(FormatFloat(kMoney, remaining_));
        // Only the due date is emptied and the number renewed. Kind, emission, place and account
        // are kept, as they usually repeat from one instalment to the next.
        mevencto->clear();
        proposeDocument(note->key);
        eddocum->setFocus();
    } else {
        // With nothing left to spread, the fields start afresh, but the box stays open for a
        // further document.
        clearPayableFields();
        proposeDocument(note->key);
    }
}

// If the next number can't be read, the field keeps what it had and the clerk can type one.
void TFrmNotasFiscais::proposeDocument(const FiscalNoteKey& note) {
    dialogs::attempt([&] { eddocum->setText(NotePayables(*dm).nextDocument(note)); });
}

void TFrmNotasFiscais::LoadNotePayable() {
    Query& q = dm->DocPagarGeral;
    // An instalment being typed must not be replaced by a click on the list, and an empty or
    // closed list has no row to read.
    if (payableEntry_ || !q.isActive() || q.isEmpty())
        return;
    const int cod = q.fieldByName(QStringLiteral("cod")).asInteger();
    dialogs::attempt([&] {
        const std::optional<LoadedNotePayable> p = NotePayables(*dm).load(cod);
        if (!p)
            return;
        // The code is remembered only once the document has been loaded, so the deletion concerns
        // the one shown in the fields.
        loadedPayable_ = cod;
        setCombo(cbtipodoc, p->tipo);
        eddocum->setText(p->doc);
        meemissaodoc->setText(p->emissao);
        mevencto->setText(p->vencto);
        edvalordoc->setText(p->valor);
    });
}

void TFrmNotasFiscais::btexcluirDClick() {
    const std::optional<LoadedNoteRef> note = noteRef();
    if (!loadedPayable_ || !note) {
        dialogs::inform(QStringLiteral("Escolha um Documento"));
        DBGrid3->setFocus();
        return;
    }
    if (dialogs::message(QStringLiteral("Confirma exclusão do registro?"),
                         QStringLiteral("Atenção"), DialogIcon::Warning,
                         DialogButtons::YesNo) != DialogResult::Yes)
        return;
    dialogs::attempt([&] {
        // Number and value come from the fields. The box is disabled outside an entry, so they are
        // still those LoadNotePayable filled in.
        NotePayables(*dm).remove(*note, *loadedPayable_, eddocum->text(), edvalordoc->text());
    });
    // The list is read again whether or not the removal worked, and the fields are cleared so that
    // the next deletion needs a new choice.
    NotePayables::list(dm->DocPagarGeral, note->key);
    clearPayableFields();
}

// ---- keys ------------------------------------------------------------------------------

bool TFrmNotasFiscais::belongsTo(QWidget* group) const {
    // There is no focus widget while another program is in front, hence the test for null.
    // Comparing with the group itself matters for DBGrid1, which holds the focus directly; the
    // boxes have it in a child.
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == group || group->isAncestorOf(focus));
}

// The meaning of a key depends on where the focus is. A disabled box can't hold the focus, so the
// three box branches apply only during the entry of their page.
bool TFrmNotasFiscais::formKeyPress(QKeyEvent* event) {
    const int key = event->key();
    if (belongsTo(gbnf)) {
        // Escape must be used up here: in a QDialog it would otherwise close the whole window
        // together with the unsaved header.
        if (key == Qt::Key_Escape) {
            leaveHeaderEdit();
            return true;
        }
        if (key == Qt::Key_F12) {
            btgravarClick();
            return true;
        }
        if (key == Qt::Key_F10) {
            // The party list follows the first letter of the type, as the exit check does; with no
            // type chosen yet, the clients are opened.
            const bool entry = cbtipo->currentText().startsWith(QLatin1Char('E'));
            if (WindowRegistry::open(entry ? QStringLiteral("TFrmCadfornecedores")
                                           : QStringLiteral("TFrmCadClientes"),
                                     this) == WindowRegistry::OpenResult::NotAvailable)
                dialogs::inform(QStringLiteral("Janela ainda não disponível"));
            return true;
        }
    }
    if (belongsTo(gbmovestoque)) {
        if (key == Qt::Key_Escape) {
            endItemEntry();
            return true;
        }
        if (key == Qt::Key_F12) {
            btgravarEClick();
            return true;
        }
        // Within an item, F11 opens the products and F10 the suppliers.
        if (key == Qt::Key_F10 || key == Qt::Key_F11) {
            if (WindowRegistry::open(key == Qt::Key_F11 ? QStringLiteral("TFrmCadProdutos")
                                                        : QStringLiteral("TFrmCadfornecedores"),
                                     this) == WindowRegistry::OpenResult::NotAvailable)
                dialogs::inform(QStringLiteral("Janela ainda não disponível"));
            return true;
        }
    }
    // Both keys do the same, because each instalment was already stored when its value was left.
    if (belongsTo(gbdocpagar) && (key == Qt::Key_Escape || key == Qt::Key_F12)) {
        endPayableEntry();
        return true;
    }
    // During a header edit these keys do nothing on the list, since cancelling or loading another
    // row would replace the note being typed.
    if (belongsTo(DBGrid1) && editMode_ == 0) {
        if (key == Qt::Key_F4) {
            startCancel();
            return true;
        }
        if (key == Qt::Key_F11) {
            showAccessKey();
            return true;
        }
        // Enter does the same as a double click on the row.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LoadFiscalNote();
            PageControl1->setCurrentWidget(TabSheet2);
            return true;
        }
    }
    return false;
}

} // namespace qv
