/*
 * Shows stock movements and takes new ones through one entry panel, used both to display a listed
 * row and to type an item. The query box and a saved item fill the grid through list_ and
 * qrMovEstoque_; LoadStockDocument then copies the current row into the panel, and the deletions
 * read their document back from the panel's texts, not from the grid. Saving hands the raw texts
 * to StockEntry, which answers with a refusal or the number written. setBrowse switches between
 * looking and typing, while clickLoads_ keeps a grid click from overwriting an item being typed.
 */
#include "stock/TFrmEstoque.h"
#include "data/CodeSets.h"
#include "data/ReconnectDatabase.h"
#include "data/Tdm.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "routines/DocumentNumbers.h"
#include "routines/FieldTexts.h"
#include "routines/TypedCode.h"
#include "stock/StockDeletion.h"
#include "stock/StockEntry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmEstoque);

namespace {

// A figure of four decimals (a base of tax, a unit price): any number the
// shop's way, within a money field's bounds; the refusal names the field.
double boundedFigure(const QString& field, const QString& text) {
    // Two refusals can end this: text that does not read as a number, and a number outside the
    // bounds. Both happen before anything is returned, so a caller that converts first and writes
    // afterwards leaves its fields as typed.
    const double value = ReadTypedNumber(field, text);
    if (const QString refusal = AmountRefusal(field, value); !refusal.isEmpty())
        throw ConversionError(refusal);
    return value;
}

// The number is read and bounded before it is pictured, so a refused text throws here and the
// field that called keeps what the clerk typed.
QString formatted(const QString& picture, const QString& field, const QString& text) {
    return FormatFloat(picture, boundedFigure(field, text));
}

// These names travel inside the refusal texts, and btgravarClick finds the field to focus by
// comparing the start of the refusal with its own table. A name changed here has to change there
// too, or the focus falls back to the movement type.
const QString kQuantityField = QStringLiteral("QTD");
const QString kTotalField = QStringLiteral("Vlr. Total");

} // namespace

// The order of the steps matters: the layout is installed first because buildQueryBox adds its box
// to layout(), each builder runs before its widgets are placed, and connectExits and setBrowse
// come last because they use widgets from all the builders.
TFrmEstoque::TFrmEstoque(QWidget* parent)
    : FormBase(parent),
      qrMovEstoque_(std::make_unique<Query>(dm->ZConnection1, QStringLiteral("qrMovEstoque"))),
      list_(std::make_unique<StockMovementList>(*dm, *qrMovEstoque_)) {
    setObjectName(QStringLiteral("FrmEstoque"));
    setWindowTitle(QStringLiteral("Movimento de Estoque"));
    qrMovEstoque_->setDisplayFormat(QStringLiteral("VlrUnit"), MoneyPicture());
    qrMovEstoque_->setDisplayFormat(QStringLiteral("VlrTotal"), MoneyPicture());

    auto* top = new QVBoxLayout(this);
    buildToolbar();
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {BitBtn4, btnf, btprimeiro, btanterior, btproximo, btultimo, btnovo,
                           btgravar, btexcluirItem, btexcluir, btrelatorio, btcancelar})
        toolbar->addWidget(b);
    toolbar->addStretch();
    top->addLayout(toolbar);
    buildEntryPanel();
    top->addWidget(P_dado);
    buildQueryBox();

    DBGrid2 = named<QTableView>(this, "DBGrid2");
    auto* binder = new GridBinder(DBGrid2, qrMovEstoque_.get());
    // Field names, titles and the widths below are matched by position, twelve of each. The
    // eighth, for example, is the field qtd, titled QTD, 60 wide; a column inserted in one list
    // must be inserted at the same place in the other two.
    binder->model()->setColumns(
        {QStringLiteral("documento"), QStringLiteral("data"), QStringLiteral("TipoMov"),
         QStringLiteral("tipo"), QStringLiteral("produto"), QStringLiteral("nome"),
         QStringLiteral("und"), QStringLiteral("qtd"), QStringLiteral("VlrUnit"),
         QStringLiteral("VlrTotal"), QStringLiteral("local"), QStringLiteral("local2")},
        {QStringLiteral("Documento"), QStringLiteral("Data"), QStringLiteral("Mov."),
         QStringLiteral("Tipo"), QStringLiteral("Código"), QStringLiteral("Produto"),
         QStringLiteral("UND"), QStringLiteral("QTD"), QStringLiteral("Vlr. Unit."),
         QStringLiteral("Vlr. Total"), QStringLiteral("De"), QStringLiteral("Para")});
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are only selected in the grid. A change goes through the entry panel, where StockEntry
    // can refuse it.
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->verticalHeader()->hide();
    DBGrid2->setMinimumHeight(220);
    const int widths[] = {110, 80, 40, 40, 60, 260, 45, 60, 80, 90, 35, 35};
    for (int c = 0; c < int(std::size(widths)); ++c)
        DBGrid2->setColumnWidth(c, widths[c]);
    // While an item is being typed clickLoads_ is false and a click only selects the row.
    // btnovoClick turns it off; saving and cancelling turn it on again.
    connect(DBGrid2, &QTableView::clicked, this, [this] {
        if (clickLoads_)
            LoadStockDocument();
    });
    top->addWidget(DBGrid2, 1);

    lbqtd = named<QLabel>(this, "lbqtd");
    lbqtd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbqtd->setMinimumWidth(80);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total:")));
    totals->addWidget(lbqtd);
    top->addLayout(totals);

    connectExits();
    setBrowse(true);
}

// Defaulted here, where Query and StockMovementList are complete types, which unique_ptr needs in
// order to delete them.
TFrmEstoque::~TFrmEstoque() = default;

// Creates the buttons and wires them but places none; the constructor lays them out afterwards in
// its own order. The four arrows share move(), each passing the cursor step it stands for.
void TFrmEstoque::buildToolbar() {
    const auto button = [this](const char* name, const QString& text, const QString& hint = {}) {
        auto* b = named<QPushButton>(this, name);
        b->setText(text);
        b->setToolTip(hint);
        // In a dialog a push button is auto-default unless told otherwise, and Enter typed in a
        // field could then press one of these.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn4 = button("BitBtn4", QStringLiteral("Conectar"),
                     QStringLiteral("Conectar ao Servidor de Banco de Dados"));
    btnf = button("btnf", QStringLiteral("N.F.E."), QStringLiteral("Imprimir Nota Fiscal"));
    btprimeiro = button("btprimeiro", QStringLiteral("|<"), QStringLiteral("Primeiro Registro"));
    btanterior = button("btanterior", QStringLiteral("<"), QStringLiteral("Registro Anterior"));
    btproximo = button("btproximo", QStringLiteral(">"), QStringLiteral("Próximo Registro"));
    btultimo = button("btultimo", QStringLiteral(">|"), QStringLiteral("Último Registro"));
    btnovo = button("btnovo", QStringLiteral("Novo"));
    btgravar = button("btgravar", QStringLiteral("Gravar"));
    btexcluirItem = button("btexcluirItem", QStringLiteral("Excluir Item"));
    btexcluir = button("btexcluir", QStringLiteral("Excluir Doc."));
    btrelatorio = button("btrelatorio", QStringLiteral("Relatório"));
    btcancelar = button("btcancelar", QStringLiteral("Sair"));
    connect(BitBtn4, &QPushButton::clicked, this, &TFrmEstoque::BitBtn4Click);
    connect(btnf, &QPushButton::clicked, this, &TFrmEstoque::btnfClick);
    connect(btprimeiro, &QPushButton::clicked, this, [this] { move(&Query::first); });
    connect(btanterior, &QPushButton::clicked, this, [this] { move(&Query::prior); });
    connect(btproximo, &QPushButton::clicked, this, [this] { move(&Query::next); });
    connect(btultimo, &QPushButton::clicked, this, [this] { move(&Query::last); });
    connect(btnovo, &QPushButton::clicked, this, &TFrmEstoque::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmEstoque::btgravarClick);
    connect(btexcluirItem, &QPushButton::clicked, this, &TFrmEstoque::btexcluirItemClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmEstoque::btexcluirClick);
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmEstoque::btrelatorioClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmEstoque::btcancelarClick);
}

void TFrmEstoque::buildEntryPanel() {
    P_dado = named<QGroupBox>(this, "P_dado");
    cbtipo = combo(P_dado, "cbtipo");
    cbtipo->addItems(StockEntry::typeTexts());
    // No type is chosen at the start. A blank type is a state the rest of the form handles:
    // cbtipoExit sends the focus to the cancel button and cbundExit passes a null direction.
    cbtipo->setCurrentIndex(-1);
    cbtipo->setMinimumContentsLength(30);
    medata = named<MaskedDateEdit>(P_dado, "medata");
    eddocumento = upperEdit(P_dado, "eddocumento");
    eddocumento->setMaxLength(15);
    cbnfserie = named<QComboBox>(P_dado, "cbnfserie");
    // Opened for choice by listNoteSeries alone, when a note has more than one série.
    // btgravarClick reads enabled and blank together as a choice not yet made.
    cbnfserie->setEnabled(false);
    edcliente = named<QLineEdit>(P_dado, "edcliente");
    edcliente->setToolTip(QStringLiteral("Pressione F10 para consultar um cliente ou fornecedor"));
    lbcliente = named<QLabel>(P_dado, "lbcliente");
    lbcliente->setMinimumWidth(220);
    edproduto = named<QLineEdit>(P_dado, "edproduto");
    edproduto->setToolTip(QStringLiteral("Pressione F11 para consultar um produto"));
    lbproduto = named<QLabel>(P_dado, "lbproduto");
    lbproduto->setMinimumWidth(220);
    cbund = combo(P_dado, "cbund");
    edqtd = moneyEdit(P_dado, "edqtd");
    edunitario = moneyEdit(P_dado, "edunitario");
    edtotal = moneyEdit(P_dado, "edtotal");
    edBaseICMS = moneyEdit(P_dado, "edBaseICMS");
    edvlrICMS = moneyEdit(P_dado, "edvlrICMS");
    lbLocal = named<QLabel>(P_dado, "lbLocal");
    lbLocal->setText(QStringLiteral("Local"));
    lbLocal->hide();
    cblocal = combo(P_dado, "cblocal");
    cblocal->hide();
    cblocal->setEnabled(false);

    auto* g = new QGridLayout(P_dado);
    const auto label = [](const QString& text) { return new QLabel(text); };
    g->addWidget(label(QStringLiteral("Tipo do Movimento")), 0, 0);
    g->addWidget(cbtipo, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Data")), 0, 4);
    g->addWidget(medata, 0, 5);
    g->addWidget(label(QStringLiteral("Documento")), 0, 6);
    g->addWidget(eddocumento, 0, 7);
    g->addWidget(label(QStringLiteral("Favorecido")), 1, 0);
    g->addWidget(edcliente, 1, 1);
    g->addWidget(lbcliente, 1, 2, 1, 4);
    g->addWidget(label(QStringLiteral("F10 consultar Cliente/Fornecedor")), 1, 6, 1, 2);
    g->addWidget(label(QStringLiteral("Produto")), 2, 0);
    g->addWidget(edproduto, 2, 1);
    g->addWidget(lbproduto, 2, 2, 1, 4);
    g->addWidget(label(QStringLiteral("F11 consultar produto")), 2, 6, 1, 2);
    g->addWidget(label(QStringLiteral("UND")), 3, 0);
    g->addWidget(cbund, 3, 1);
    g->addWidget(label(QStringLiteral("QTD")), 3, 2);
    g->addWidget(edqtd, 3, 3);
    g->addWidget(label(QStringLiteral("Vlr. Unitário")), 3, 4);
    g->addWidget(edunitario, 3, 5);
    g->addWidget(label(QStringLiteral("Vlr. Total")), 3, 6);
    g->addWidget(edtotal, 3, 7);
    g->addWidget(label(QStringLiteral("Base ICMS")), 4, 4);
    g->addWidget(edBaseICMS, 4, 5);
    g->addWidget(label(QStringLiteral("Vlr. ICMS")), 4, 6);
    g->addWidget(edvlrICMS, 4, 7);
    g->addWidget(lbLocal, 4, 0);
    g->addWidget(cblocal, 4, 1);
    g->addWidget(label(QStringLiteral("Série")), 4, 2);
    g->addWidget(cbnfserie, 4, 3);
    connect(cbtipo, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Only a transfer names the location it goes to.
        const bool transfer = text.startsWith(QLatin1String("TL"));
        cblocal->setEnabled(transfer);
        if (!transfer)
            cblocal->setEditText(QString());
    });
    // The tab order follows what each exit needs: the type decides where the favorecido is looked
    // up, number and favorecido together decide the séries, and the quantity is typed before the
    // unit price whose exit multiplies them.
    setTabOrder(cbtipo, medata);
    setTabOrder(medata, eddocumento);
    setTabOrder(eddocumento, edcliente);
    setTabOrder(edcliente, cbnfserie);
    setTabOrder(cbnfserie, edproduto);
    setTabOrder(edproduto, cbund);
    setTabOrder(cbund, edqtd);
    setTabOrder(edqtd, edunitario);
    setTabOrder(edunitario, edtotal);
    setTabOrder(edtotal, edBaseICMS);
    setTabOrder(edBaseICMS, edvlrICMS);
}

void TFrmEstoque::buildQueryBox() {
    auto* box = named<QGroupBox>(this, "GroupBox2");
    box->setTitle(QStringLiteral("Opção de Consulta"));
    eddoc = upperEdit(box, "eddoc");
    medataI = named<MaskedDateEdit>(box, "medataI");
    edprodutoI = named<QLineEdit>(box, "edprodutoI");
    edprodutoI->setToolTip(QStringLiteral("Pressione F11 para consultar um produto"));
    ednomeproduto = upperEdit(box, "ednomeproduto");
    chSintetico = named<QCheckBox>(box, "chSintetico");
    chSintetico->setText(QStringLiteral("Sintético"));
    auto* h = new QHBoxLayout(box);
    h->addWidget(new QLabel(QStringLiteral("Documento")));
    h->addWidget(eddoc);
    h->addWidget(new QLabel(QStringLiteral("Data")));
    h->addWidget(medataI);
    h->addWidget(new QLabel(QStringLiteral("Produto")));
    h->addWidget(edprodutoI);
    h->addWidget(chSintetico);
    h->addWidget(new QLabel(QStringLiteral("Nome do Produto")));
    h->addWidget(ednomeproduto, 1);
    // The cast is unchecked and holds because the constructor has already installed a QVBoxLayout
    // on the form. The box lands below the entry panel and above the grid, as the grid is added
    // after this call.
    static_cast<QVBoxLayout*>(layout())->addWidget(box);
}

// Most of the form's work hangs on leaving a field: checking, proposing values and running
// queries. The handlers capture widgets of both the entry panel and the query box, so both must be
// built before this is called.
void TFrmEstoque::connectExits() {
    onExit(cbtipo, [this] { cbtipoExit(); });
    // A blank date is proposed as today and selected, so that typing replaces it. The exit handler
    // repeats the proposal for a date emptied again, and holds the clerk on the field when the
    // date typed does not exist.
    onEnter(medata, [this] {
        if (medata->isBlank()) {
            medata->setDate(Clock::today());
            medata->selectAll();
        }
    });
    onExit(medata, [this] {
        if (medata->isBlank()) {
            medata->setDate(Clock::today());
        } else if (!medata->date().isValid()) {
            dialogs::error(QStringLiteral("Data Inválida!"));
            medata->setFocus();
        }
    });
    // At this point the favorecido may still be blank, so the séries found here can be incomplete;
    // edclienteExit asks again, and the key kept by listNoteSeries lets that second call through
    // only if something changed.
    onExit(eddocumento, [this] {
        if (eddocumento->text().isEmpty())
            proposeDocument();
        listNoteSeries();
    });
    onExit(edcliente, [this] { edclienteExit(); });
    onExit(edproduto, [this] { edprodutoExit(); });
    onExit(cbund, [this] { cbundExit(); });
    onExit(edunitario, [this] { edunitarioExit(); });
    const auto reformat = [this](TEditAlinh* e, const QString& field, const QString& picture) {
        // A refusal leaves the handler: the form shows it and puts the
        // clerk back on the field.
        onExit(e, [e, field, picture] {
            // An empty field stays empty rather than becoming a zero. Otherwise the text is read,
            // bounded and rewritten in the picture, so 12 comes back as 12 with four decimals.
            if (!e->text().isEmpty())
                e->setText(formatted(picture, field, e->text()));
        });
    };
    // The money fields: two decimals at most, never below zero.
    for (const auto& [e, field] :
         {std::pair{edtotal, kTotalField}, std::pair{edvlrICMS, QStringLiteral("Vlr. ICMS")}})
        onExit(e, [e, field] {
            if (!e->text().isEmpty())
                e->setText(FormatMoney(ReadTypedMoney(field, e->text())));
        });
    reformat(edBaseICMS, QStringLiteral("Base ICMS"), QStringLiteral("#,##0.0000"));

    // The query box: each field left filled lists its movements.
    onExit(eddoc, [this] {
        if (eddoc->text().isEmpty())
            return;
        list_->byDocument(eddoc->text());
        LoadStockDocument();
    });
    // Today is proposed only when no document was typed. Otherwise passing through the date on the
    // way to another field would fill it, and its exit would replace the document's list with the
    // day's movements.
    onEnter(medataI, [this] {
        if (medataI->isBlank() && eddoc->text().isEmpty()) {
            medataI->setDate(Clock::today());
            medataI->selectAll();
        }
    });
    onExit(medataI, [this] {
        if (medataI->isBlank())
            return;
        if (!medataI->date().isValid()) {
            dialogs::error(QStringLiteral("Data Inválida!"));
            medataI->setFocus();
            return;
        }
        list_->byDate(medataI->date());
        LoadStockDocument();
    });
    onExit(ednomeproduto, [this] {
        if (ednomeproduto->text().isEmpty())
            return;
        list_->byNamePrefix(ednomeproduto->text());
        LoadStockDocument();
    });
    // Text that gives no code leaves the list as it is. Without Sintético the cursor goes to the
    // last row and that movement is loaded into the panel; with it ticked, the list is shown and
    // the panel keeps what it held.
    onExit(edprodutoI, [this] {
        const std::optional<int> code = ParseTypedCode(edprodutoI->text());
        if (!code)
            return;
        list_->byProduct(*code, chSintetico->isChecked());
        if (!chSintetico->isChecked()) {
            qrMovEstoque_->last();
            LoadStockDocument();
        }
    });
}

// The window starts browsing, with the cursor on the document search, on its first showing. Later
// showings stop at shown_, so an item half typed when the window was hidden is neither disabled
// nor loses its focus.
void TFrmEstoque::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    setBrowse(true);
    eddoc->setFocus();
}

// Taken from the text in the combo at each call, so it follows both what the clerk chose and what
// LoadStockDocument put there.
QString TFrmEstoque::typeCode() const {
    return StockEntry::typeCode(cbtipo->currentText());
}

// The single switch between the two states, which are exact opposites: the panel and Gravar are
// enabled only while typing, the other listed buttons only while browsing. btcancelar stays
// enabled in both, and editing_ decides whether it closes the window or drops the item. A disabled
// panel still has its texts, and the deletions and the invoice read them there.
void TFrmEstoque::setBrowse(bool browse) {
    editing_ = !browse;
    P_dado->setEnabled(!browse);
    btgravar->setEnabled(!browse);
    for (QPushButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo, btexcluir,
                           btexcluirItem, btrelatorio, btnf, BitBtn4})
        b->setEnabled(browse);
    btcancelar->setText(browse ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
}

void TFrmEstoque::clearEntry() {
    setCombo(cbtipo, QString());
    medata->clear();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{eddocumento, edcliente, edproduto, edqtd,
                                                          edunitario, edtotal})
        e->clear();
    lbproduto->clear();
    cbund->clear();
    // Forced, because the séries offered belonged to the document just cleared.
    listNoteSeries(true);
}

// The fields are not cleared: type, date, number and favorecido of the movement on show carry
// over, so several items can be entered under one document without retyping them.
void TFrmEstoque::btnovoClick() {
    clickLoads_ = false;
    setBrowse(false);
    // Forced because the carried-over type, favorecido and number may give the same key as before,
    // and an unforced call would then return at once and keep the série chosen for the previous
    // item.
    listNoteSeries(true);
    cbtipo->setFocus();
}

// Sends the texts as typed to StockEntry and sorts the outcome in three: a failure caught by
// attempt leaves the form as it is, a refusal is shown and the focus put on the field it concerns,
// and a success lists the document and returns to browsing. In the first two cases the form stays
// in typing mode and the clerk can save again.
void TFrmEstoque::btgravarClick() {
    StockEntryTexts t;
    t.tipo = cbtipo->currentText();
    t.data = medata->text();
    t.documento = eddocumento->text();
    t.cliente = edcliente->text();
    t.nfserie = cbnfserie->currentText();
    t.produto = edproduto->text();
    t.und = cbund->currentText();
    t.qtd = edqtd->text();
    t.unitario = edunitario->text();
    t.total = edtotal->text();
    t.baseIcms = edBaseICMS->text();
    t.vlrIcms = edvlrICMS->text();
    // The number can still be blank here, when its exit handler has not filled it or it was
    // emptied since; a proposal is made now so that the record goes with a number.
    if (t.documento.isEmpty()) {
        proposeDocument();
        t.documento = eddocumento->text();
    }
    // True only while the number is the form's own proposal, unchanged. If the clerk types over it
    // the texts differ and the flag is false; with no proposal pending it is false for any number.
    t.documentoProposed = !proposedDocument_.isEmpty() && t.documento == proposedDocument_;
    QString refusal;
    QString written;
    if (!dialogs::attempt([&] {
            // Caught inside the attempt so that a field that does not convert takes the same path
            // as a refusal, ending with the focus on that field. Left to the attempt, it would
            // return without moving the focus.
            try {
                refusal = StockEntry(*dm).record(t, nullptr, &written);
            } catch (const ConversionError& e) {
                refusal = e.message(); // a field that holds no number, named
            }
        }))
        return;
    if (!refusal.isEmpty()) {
        dialogs::inform(refusal);
        // Back to the field the refusal names; what was typed stays.
        const std::pair<const char*, QWidget*> fieldsNamed[] = {
            {"Quantidade", edqtd},         {"QTD", edqtd},
            {"Vlr. Unitário", edunitario}, {"Vlr. Total", edtotal},
            {"Base ICMS", edBaseICMS},     {"Vlr. ICMS", edvlrICMS}};
        QWidget* focus = cbtipo;
        // A refusal is matched by its opening words, so one starting with \"Vlr. Total\" goes to
        // edtotal. When no name matches, the focus stays on the movement type set above.
        for (const auto& [field, widget] : fieldsNamed)
            if (refusal.startsWith(QString::fromUtf8(field)))
                focus = widget;
        // The série asked for is listed to be chosen; a cancelled note's is
        // chosen again where there is a choice, else the number is mended.
        if (refusal.startsWith(QStringLiteral("A Nota Fiscal")))
            focus = cbnfserie->isEnabled() ? static_cast<QWidget*>(cbnfserie) : eddocumento;
        // Comes last on purpose of precedence: a série still to be chosen takes the focus from
        // whichever field was found above.
        if (cbnfserie->isEnabled() && cbnfserie->currentText().isEmpty())
            focus = cbnfserie;
        behaviour().refocus(focus);
        return;
    }
    // The number given, the proposed one or the next free: the document's
    // next items go under it.
    eddocumento->setText(written);
    // The number now belongs to a written document. Were the proposal kept, the next item under
    // the same number would again be marked as having a proposed one.
    proposedDocument_.clear();
    // The list is narrowed by number and favorecido together. toInt gives 0 when the favorecido is
    // blank or not a whole number.
    list_->ofDocument(written, edcliente->text().toInt());
    // Reads the number from eddocumento, so it has to follow the setText of the number written.
    showDocumentQuantity();
    setBrowse(true);
    clickLoads_ = true;
    btnovo->setFocus();
}

// One button with two meanings: while browsing it closes the window, while typing it drops the
// item, empties the entry and lets grid clicks load rows again.
void TFrmEstoque::btcancelarClick() {
    if (!editing_) {
        reject();
        return;
    }
    setBrowse(true);
    clearEntry();
    clickLoads_ = true;
    btnovo->setFocus();
}

// The proposal is kept apart from the field so that btgravarClick can later tell it from a number
// the clerk typed.
void TFrmEstoque::proposeDocument() {
    proposedDocument_ = GeneratedDocumentNumber(Clock::now());
    eddocumento->setText(proposedDocument_);
}

void TFrmEstoque::showDocumentQuantity() {
    lbqtd->setText(FloatToStr(list_->documentQuantity(eddocumento->text(), typeCode())));
}

// With no current row the panel is left untouched. The callers are the grid click, the arrows and
// the query box. The texts loaded here are also what a deletion takes as its document, so the
// panel has to follow the row before anything is deleted.
void TFrmEstoque::LoadStockDocument() {
    const std::optional<LoadedMovement> m = list_->current();
    if (!m)
        return;
    setCombo(cbtipo, m->tipo);
    // A document written: an item saved with it joins it.
    proposedDocument_.clear();
    eddocumento->setText(m->documento);
    medata->setDate(m->data);
    edcliente->setText(QString::number(m->favorecido));
    if (m->favorecidoNome)
        lbcliente->setText(*m->favorecidoNome);
    edproduto->setText(QString::number(m->produto));
    lbproduto->setText(m->produtoNome);
    setCombo(cbund, m->und);
    edqtd->setText(m->qtd);
    edunitario->setText(m->unitario);
    edtotal->setText(m->total);
    // Asks with the movement's own type code instead of reading it back from the combo text, as
    // showDocumentQuantity does.
    lbqtd->setText(FloatToStr(list_->documentQuantity(m->documento, m->tipoMov)));
}

// Takes the cursor step as a member pointer, so the four arrows share the check for an open query
// and the reload of the panel. Before the first search there is no open query and the arrows do
// nothing.
void TFrmEstoque::move(void (Query::*step)()) {
    if (!qrMovEstoque_->isActive())
        return;
    (qrMovEstoque_.get()->*step)();
    LoadStockDocument();
}

// Closing and opening runs the same query again, which takes the deleted rows out of the grid. It
// does not reload the panel; a query never opened stays closed.
void TFrmEstoque::reopenList() {
    if (!qrMovEstoque_->isActive())
        return;
    qrMovEstoque_->close();
    qrMovEstoque_->open();
}

// Each question comes only after the one before it has passed: a document on the panel, the right
// to delete, the early refusals, the confirmation, the motive. Nothing is deleted until the last
// step, so leaving at any earlier point changes nothing.
void TFrmEstoque::btexcluirClick() {
    if (eddocumento->text().isEmpty()) {
        dialogs::inform(QStringLiteral("Selecione um Documento"));
        DBGrid2->setFocus();
        return;
    }
    StockDeletion deletion(*dm);
    if (!deletion.mayDelete())
        return;
    // What refuses is said before the clerk confirms and types a motive.
    const StockDocument document{eddocumento->text(), typeCode(), edcliente->text().toInt()};
    if (!dialogs::attempt([&] { deletion.refuseFirst(document); }))
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"),
                          QStringLiteral("Deseja excluir Toda Movimentação desse documento")))
        return;
    const std::optional<QString> motive = dialogs::inputBox(
        QStringLiteral("Digite Motivo da Exclusão"), QStringLiteral("Exclusão do Documento"));
    // Only a missing answer stops the deletion here. Whatever text was given goes on to
    // deleteDocument as it is.
    if (!motive)
        return;
    if (!dialogs::attempt([&] { deletion.deleteDocument(document, *motive); }))
        return;
    reopenList();
    clearEntry();
}

// Deletes one product of the document on the panel. It follows btexcluirClick up to the early
// refusals, which here also take the product, and then asks according to the movement type.
void TFrmEstoque::btexcluirItemClick() {
    if (edproduto->text().isEmpty()) {
        dialogs::inform(QStringLiteral("Selecione um Produto"));
        DBGrid2->setFocus();
        return;
    }
    StockDeletion deletion(*dm);
    if (!deletion.mayDelete())
        return;
    const int produto = edproduto->text().toInt();
    const StockDocument document{eddocumento->text(), typeCode(), edcliente->text().toInt()};
    if (!dialogs::attempt([&] { deletion.refuseFirst(document, produto); }))
        return;
    QString origin;
    // For a sale, naming the document of origin takes the place of the yes or no question, and it
    // must be a document of this product. The other types are simply confirmed and pass an empty
    // origin.
    if (typeCode() == codes::MoveSale) {
        const std::optional<QString> typed =
            dialogs::inputBox(QStringLiteral("Digite o Documento de Origem"),
                              QStringLiteral("Deseja excluir o Item"));
        if (!typed)
            return;
        if (!deletion.productHasDocument(produto, *typed)) {
            dialogs::error(QStringLiteral("Documento não Localizado para Esse Produto!"));
            return;
        }
        origin = *typed;
    } else if (!dialogs::confirm(QStringLiteral("Confirma Operação?"),
                                 QStringLiteral("Deseja excluir esse Item"))) {
        return;
    }
    // Both figures are read before deleteItem is called, so one that does not convert ends the
    // attempt with nothing deleted. They are the panel's texts, not values read from the list
    // again.
    dialogs::attempt([&] {
        const double qtd = ReadTypedNumberOr0(kQuantityField, edqtd->text());
        const double total = ReadTypedNumberOr0(kTotalField, edtotal->text());
        deletion.deleteItem(document, produto, qtd, total, origin);
    });
    // Runs whether or not the deletion went through. The panel is not cleared, unlike after a
    // whole document, so its other items can be dealt with next.
    reopenList();
}

// Works on the products of the whole list on show, not on the selected row, so the last search
// decides its reach. The closing message appears only when the attempt succeeded.
void TFrmEstoque::reactivateListed() {
    if (dialogs::attempt([this] { StockDeletion(*dm).reactivate(list_->listedProducts()); }))
        dialogs::inform(QStringLiteral("Processamento Finalizado!"));
}

void TFrmEstoque::btnfClick() {
    // The invoice totals the document's movements of the listed row's type.
    const std::optional<LoadedMovement> row =
        qrMovEstoque_->isActive() ? list_->current() : std::nullopt;
    // Number and favorecido come from the panel. The type falls back to the panel's when no query
    // is open or it has no current row.
    const QVariantMap arguments{{nfe::InvoiceHandOff::kDocumento, eddocumento->text()},
                                {nfe::InvoiceHandOff::kTipo, row ? row->tipoMov : typeCode()},
                                {nfe::InvoiceHandOff::kCliente, edcliente->text()}};
    if (WindowRegistry::open(nfe::InvoiceHandOff::kStockNFeCommand, this, arguments) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

void TFrmEstoque::btrelatorioClick() {
    if (WindowRegistry::open(QStringLiteral("TFrmEstoqueRel"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

void TFrmEstoque::BitBtn4Click() {
    ReconnectDatabase();
}

// A blank type sends the clerk to the cancel button instead of on through the fields. A type the
// user's level may not enter is refused here, before the rest is typed, and the focus returns to
// the combo.
void TFrmEstoque::cbtipoExit() {
    if (cbtipo->currentText().isEmpty()) {
        btcancelar->setFocus();
        return;
    }
    const QChar level = StockEntry(*dm).userLevel();
    if (!StockEntry::mayEnter(level, cbtipo->currentText())) {
        dialogs::inform(StockEntry::typeRefusal(level));
        cbtipo->setFocus();
    }
}

// Asks for the séries only when type, favorecido or number changed since the last call, or when
// fresh is set. Without that check, passing through a field again would refill the combo and lose
// the série already chosen.
void TFrmEstoque::listNoteSeries(bool fresh) {
    const QString key =
        typeCode() + QLatin1Char('/') + edcliente->text() + QLatin1Char('/') + eddocumento->text();
    if (!fresh && key == seriesListedFor_)
        return;
    seriesListedFor_ = key;
    QStringList series;
    dialogs::attempt([&] {
        series = StockEntry(*dm).noteSeries(cbtipo->currentText(), edcliente->text(),
                                            eddocumento->text());
    });
    // Several series are a choice, none made until the clerk makes it; one
    // is the item's without asking.
    if (series.size() > 1)
        series.prepend(QString());
    cbnfserie->clear();
    cbnfserie->addItems(series);
    cbnfserie->setCurrentIndex(0);
    cbnfserie->setEnabled(series.size() > 1);
}

// A favorecido is required: blank or unknown, the focus comes back here. The type is passed to the
// lookup and to the message, because it decides among whom the code is sought.
void TFrmEstoque::edclienteExit() {
    if (edcliente->text().isEmpty()) {
        dialogs::error(QStringLiteral("Preencha o Favorecido"));
        edcliente->setFocus();
        return;
    }
    const QString tipo = cbtipo->currentText();
    if (const auto name = StockEntry(*dm).counterpartName(tipo, edcliente->text())) {
        lbcliente->setText(*name);
        listNoteSeries();
        // A number the supplier holds in several séries asks which, next.
        if (cbnfserie->isEnabled())
            cbnfserie->setFocus();
        return;
    }
    dialogs::inform(StockEntry::counterpartMissing(tipo));
    edcliente->setFocus();
}

// Fills the item from the product found: its codigo replaces the typed text, its purchase price is
// proposed, and its two units are offered with undint selected. An unknown product empties the
// field, and btexcluirItemClick treats an empty field as no product selected.
void TFrmEstoque::edprodutoExit() {
    if (edproduto->text().isEmpty())
        return;
    const std::optional<StockProduct> p = StockEntry(*dm).findProduct(edproduto->text());
    if (!p) {
        dialogs::inform(QStringLiteral("Produto não Localizado"));
        edproduto->clear();
        return;
    }
    edproduto->setText(QString::number(p->codigo));
    lbproduto->setText(p->nome);
    edunitario->setText(FormatFloat(MoneyPicture(), p->compra));
    cbund->clear();
    cbund->addItems({p->undext, p->undint});
    setCombo(cbund, p->undint);
    // Moving to the unit means that its exit will run next and replace the price proposed above by
    // the one for the unit and direction chosen.
    cbund->setFocus();
}

// Proposes the unit price again each time the unit is left, writing over the price in the field,
// so a price typed by hand has to come after the unit.
void TFrmEstoque::cbundExit() {
    const std::optional<StockProduct> p = StockEntry(*dm).findProduct(edproduto->text());
    if (!p)
        return;
    // The direction is the first letter of the type's text. The test for a blank text comes first
    // because indexing an empty string is out of range.
    const QChar direction = cbtipo->currentText().isEmpty() ? QChar() : cbtipo->currentText()[0];
    edunitario->setText(FormatFloat(
        MoneyPicture(), StockEntry::proposedPrice(*p, direction, cbund->currentText())));
}

// Recomputes the total from price and quantity: 2.5 by a quantity of 4 gives 10. Both texts are
// converted before either field is written, so a refusal leaves price and total as they were.
void TFrmEstoque::edunitarioExit() {
    if (edunitario->text().isEmpty())
        return;
    dialogs::attempt([this] {
        const double unit = boundedFigure(QStringLiteral("Vlr. Unitário"), edunitario->text());
        const double qtd = ReadTypedNumberOr0(kQuantityField, edqtd->text());
        edunitario->setText(FormatFloat(QStringLiteral("#,##0.0000"), unit));
        // Multiplies the value read, not the one displayed. A price of 0.33336 shows as 0.3334,
        // but a quantity of 1000 gives 333.36, not 333.40.
        edtotal->setText(FormatFloat(MoneyPicture(), unit * qtd));
    });
}

// Returns true for a key it has dealt with and false for the rest. F10 depends on the focus: on
// the favorecido it opens a picker, in the grid it reactivates the listed products, elsewhere it
// does nothing here.
bool TFrmEstoque::formKeyPress(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_F10 && focus == edcliente) {
        // Types whose text starts with S pick from the clients; the others, a blank type included,
        // pick from the suppliers.
        const QString picker = cbtipo->currentText().startsWith(QLatin1Char('S'))
                                   ? QStringLiteral("TFrmCadClientes")
                                   : QStringLiteral("TFrmCadfornecedores");
        WindowRegistry::pick(picker, this, {edcliente});
        return true;
    }
    if (event->key() == Qt::Key_F11 && (focus == edproduto || focus == edprodutoI)) {
        QLineEdit* field = focus == edproduto ? edproduto : edprodutoI;
        WindowRegistry::pick(QStringLiteral("TFrmCadProdutos"), this, {field});
        return true;
    }
    // The focus may be on a child widget of the grid rather than on the grid itself, and both
    // count. focus is tested first since no widget may have it.
    const bool inGrid = focus && (focus == DBGrid2 || DBGrid2->isAncestorOf(focus));
    if (event->key() == Qt::Key_F10 && inGrid) {
        reactivateListed();
        return true;
    }
    return false;
}

} // namespace qv
