#include "payables/TFrmPagar.h"
#include "data/PlanAccountRule.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "payables/FilterFields.h"
#include "payables/PayableEntry.h"
#include "payables/PayableSettlement.h"
#include "payables/PayablesConsult.h"
#include "payables/PayablesListReport.h"
#include "payables/PaymentAuthorization.h"
#include "payables/PaymentVoucher.h"
#include "payables/PaymentVoucherReport.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountText.h"
#include "routines/FieldTexts.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmPagar);

namespace {

// The row font of the list: overdue red, not yet due black, paid blue;
// authorized titles bold.
class RowFont : public QStyledItemDelegate {
public:
    RowFont(Query* list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

    // The colour and weight of a list row.
    std::pair<QColor, bool> styleOf(int row) const {
        if (!list_->isActive())
            return {QColor(Qt::black), false};
        const auto value = [&](const char* name) {
            const Field* f = list_->findField(QLatin1String(name));
            return f ? list_->valueAt(row, f->index()) : QVariant();
        };
        const QVariant pgto = value("pgto");
        const QDate due = value("vencto").toDate();
        QColor colour = Qt::black;
        if (!pgto.isNull())
            colour = Qt::blue;
        else if (due.isValid() && Clock::today() > due)
            colour = Qt::red;
        return {colour, value("Autorizado").toString() == QLatin1String("S")};
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto [colour, bold] = styleOf(index.row());
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::HighlightedText, colour);
        option->font.setBold(bold);
    }

private:
    Query* list_;
};

} // namespace

TFrmPagar::TFrmPagar(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmPagar"));
    setWindowTitle(QStringLiteral("Financeiro - Contas a Pagar"));
    resize(1017, 520);
    PageControl1 = named<QTabWidget>(this, "PageControl1");
    PageControl1->setFocusPolicy(Qt::NoFocus);
    TabSheet3 = named<QWidget>(PageControl1, "TabSheet3");
    TabSheet2 = named<QWidget>(PageControl1, "TabSheet2");
    PageControl1->addTab(TabSheet3, QStringLiteral("Dados Gerais"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Consulta"));
    buildEntryPage();
    buildConsultPage();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
}

TFrmPagar::~TFrmPagar() = default;

std::pair<QColor, bool> TFrmPagar::rowStyle(int row) const {
    return static_cast<RowFont*>(rowFont_)->styleOf(row);
}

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
    lbcodigo = named<QLabel>(toolbar, "lbcodigo");
    lbcodigo->setVisible(false);
    connect(btprimeiro, &QToolButton::clicked, this, [this] { moveInList(&Query::first); });
    connect(btanterior, &QToolButton::clicked, this, [this] { moveInList(&Query::prior); });
    connect(btproximo, &QToolButton::clicked, this, [this] { moveInList(&Query::next); });
    connect(btultimo, &QToolButton::clicked, this, [this] { moveInList(&Query::last); });
    connect(btnovo, &QToolButton::clicked, this, &TFrmPagar::btnovoClick);
    connect(btgravar, &QToolButton::clicked, this, &TFrmPagar::btgravarClick);
    connect(btalterar, &QToolButton::clicked, this, &TFrmPagar::btalterarClick);
    connect(btexcluir, &QToolButton::clicked, this, &TFrmPagar::btexcluirClick);
    connect(btrelatorio, &QToolButton::clicked, this,
            [this] { PageControl1->setCurrentWidget(TabSheet2); });
    connect(btcancelar, &QToolButton::clicked, this, &TFrmPagar::btcancelarClick);

    P_dados = named<QGroupBox>(page, "P_dados");
    edfornecedor = named<QLineEdit>(P_dados, "edfornecedor");
    edfornecedor->setToolTip(QStringLiteral("Pressione F10 para consultar o fornecedor"));
    lbfornecedor = named<QLabel>(P_dados, "lbfornecedor");
    lbfornecedor->setMinimumWidth(300);
    EdDocumento = upperEdit(P_dados, "EdDocumento");
    cbtipo = combo(P_dados, "cbtipo");
    cbtipo->setMinimumWidth(200);
    auto* fixed = named<QGroupBox>(P_dados, "GroupBox2");
    fixed->setTitle(QStringLiteral("Despesa Fixa"));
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
    const auto add = [g](int row, int col, const QString& label, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(label), row * 2, col);
        g->addWidget(w, row * 2 + 1, col, 1, span);
    };
    add(0, 0, QStringLiteral("Fornecedor"), edfornecedor);
    g->addWidget(new QLabel(QStringLiteral("F10 consultar Fornecedor")), 0, 1);
    g->addWidget(lbfornecedor, 1, 1, 1, 3);
    add(0, 4, QStringLiteral("Documento"), EdDocumento);
    add(1, 0, QStringLiteral("Tipo Documento"), cbtipo, 2);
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
    g->addWidget(chvale, 9, 5);
    QWidget* order[] = {edfornecedor, EdDocumento, cbtipo,      rbsim,       rbnao,     meemissao,
                        mevencto,     edvalor,     EdLocal,     Edbanco,     edagencia, EdCC,
                        Edcheque,     EdJurosVlr,  EdJurosPerc, EdMultaPerc, eddesc,    mepgtoate,
                        cbplconta,    Memo1,       chvale};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto* bar = named<QWidget>(page, "Panel1");
    btbaixar = named<QPushButton>(bar, "btbaixar");
    btbaixar->setText(QStringLiteral("&Baixar"));
    btconfirmar = named<QPushButton>(bar, "btconfirmar");
    btconfirmar->setText(QStringLiteral("Confirmar"));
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
    for (int i = 0; i < 9; ++i) {
        s->addWidget(new QLabel(QString::fromUtf8(settlement[i].first)), (i / 5) * 2, i % 5);
        s->addWidget(settlement[i].second, (i / 5) * 2 + 1, i % 5);
        if (i > 0)
            setTabOrder(settlement[i - 1].second, settlement[i].second);
    }

    auto* v = new QVBoxLayout(page);
    v->addWidget(toolbar);
    v->addWidget(P_dados);
    v->addWidget(bar);
    v->addWidget(P_Baixar);
    v->addStretch();
    P_dados->setEnabled(false);
    P_Baixar->setEnabled(false);
    btgravar->setEnabled(false);

    onExit(edfornecedor, [this] { edfornecedorExit(); });
    onExit(EdDocumento, [this] { EdDocumentoExit(); });
    onExit(Edcheque, [this] { EdchequeExit(); });
    for (MaskedDateEdit* e : {meemissao, mepgtoate, mepagto})
        onExit(e, [this, e] { dateExit(e); });
    onExit(mevencto, [this] { mevenctoExit(); });
    const QString money = MoneyPicture(), rate = QStringLiteral("0.00");
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edvalor, EdJurosVlr, eddesc, edvalorpago})
        onExit(e, [this, e, money] { amountExit(e, money); });
    for (QLineEdit* e : {EdJurosPerc, EdMultaPerc})
        onExit(e, [this, e, rate] { amountExit(e, rate); });
    for (QComboBox* c : {cbplconta, cbplanoconta, cbplanojuros})
        onExit(c, [this, c] { planExit(c); });
    onExit(cbconta, [this] { cbcontaExit(); });
    onExit(EdJuros, [this] { EdJurosExit(); });
    onExit(EdDesconto, [this] { EdDescontoExit(); });
    onEnter(mepagto, [this] {
        if (mepagto->isBlank()) {
            mepagto->setDate(Clock::today());
            mepagto->selectAll();
        }
    });
}

void TFrmPagar::buildConsultPage() {
    QWidget* page = TabSheet2;
    MeDataInicial = named<MaskedDateEdit>(page, "MeDataInicial");
    MeDataFinal = named<MaskedDateEdit>(page, "MeDataFinal");
    medtinicial = named<MaskedDateEdit>(page, "medtinicial");
    medtfinal = named<MaskedDateEdit>(page, "medtfinal");
    meinicial = named<MaskedDateEdit>(page, "meinicial");
    mefinal = named<MaskedDateEdit>(page, "mefinal");
    edfornecedorI = named<QLineEdit>(page, "edfornecedorI");
    edfornecedorI->setToolTip(QStringLiteral("Pressione F10 para consultar o fornecedor"));
    lbfornecedorI = named<QLabel>(page, "lbfornecedorI");
    edccger = named<QLineEdit>(page, "edccger");
    lbccger = named<QLabel>(page, "lbccger");
    cbtipoI = combo(page, "cbtipoI");
    eddoc = named<QLineEdit>(page, "eddoc");
    edvlrdoc = moneyEdit(page, "edvlrdoc");
    edautorizacao = named<QLineEdit>(page, "edautorizacao");
    chVALEI = named<QCheckBox>(page, "chVALEI");
    chVALEI->setText(QStringLiteral("VALE"));
    chVALEI->setStyleSheet(QStringLiteral("color: red;"));

    auto* options = named<QGroupBox>(page, "GroupBox1");
    options->setTitle(QStringLiteral("Opções"));
    rb1 = named<QRadioButton>(options, "rb1");
    rb1->setText(QStringLiteral("V&encidas"));
    rb2 = named<QRadioButton>(options, "rb2");
    rb2->setText(QStringLiteral("À Ve&ncer"));
    rb5 = named<QRadioButton>(options, "rb5");
    rb5->setText(QStringLiteral("Em Aberto"));
    rbgeral = named<QRadioButton>(options, "rbgeral");
    rbgeral->setText(QStringLiteral("&Geral"));
    rbgeral->setChecked(true);
    auto* opt = new QHBoxLayout(options);
    for (QRadioButton* r : {rb1, rb2, rb5, rbgeral})
        opt->addWidget(r);

    DBGrid1 = named<QTableView>(page, "DBGrid1");
    DBGrid1->setToolTip(
        QStringLiteral("Dê um duplo clique para passar para Manutenção ou pressione ENTER"));
    auto* binder = new GridBinder(DBGrid1, &dm->DocPagarGeral);
    binder->model()->setColumns(
        {QStringLiteral("nome"), QStringLiteral("doc"), QStringLiteral("emissao"),
         QStringLiteral("valor"), QStringLiteral("vencto"), QStringLiteral("pgto"),
         QStringLiteral("valorpago"), QStringLiteral("atraso"), QStringLiteral("juros1"),
         QStringLiteral("multa1"), QStringLiteral("Autorizado"), QStringLiteral("DataAutorizacao"),
         QStringLiteral("AutorizadoPor")},
        {QStringLiteral("Fornecedor"), QStringLiteral("Documento"), QStringLiteral("Emissão"),
         QStringLiteral("Valor"), QStringLiteral("Vencto"), QStringLiteral("Pagamento"),
         QStringLiteral("Vlr Pago"), QStringLiteral("Atraso"), QStringLiteral("Juros"),
         QStringLiteral("Multa"), QStringLiteral("Autorizado"), QStringLiteral("Data Autorização"),
         QStringLiteral("Autorizado Por")});
    rowFont_ = new RowFont(&dm->DocPagarGeral, DBGrid1);
    DBGrid1->setItemDelegate(rowFont_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: maroon;"));
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmPagar::DBGrid1DblClick);

    const auto total = [page](const char* name, const char* colour) {
        auto* l = named<QLabel>(page, name);
        l->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(90);
        return l;
    };
    lbvencidos = total("lbvencidos", "red");
    lbvencer = total("lbvencer", "navy");
    lbaberto = total("lbaberto", "teal");
    lbliquidados = total("lbliquidados", "blue");
    lbtotal = total("lbtotal", "black");
    btconsultar = speedButton(page, "btconsultar", QStringLiteral("Con&sultar"));
    connect(btconsultar, &QToolButton::clicked, this, &TFrmPagar::btconsultarClick);
    SpeedButton1 = speedButton(page, "SpeedButton1", QStringLiteral("Re&latório"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmPagar::SpeedButton1Click);
    SpeedButton3 = speedButton(page, "SpeedButton3", QStringLiteral("Autorização"));
    connect(SpeedButton3, &QToolButton::clicked, this, &TFrmPagar::SpeedButton3Click);
    BitBtn1 = named<QPushButton>(page, "BitBtn1");
    BitBtn1->setText(QStringLiteral("Sair"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    auto* f = new QGridLayout;
    const auto pair = [f](int col, const QString& label, QWidget* a, QWidget* b) {
        f->addWidget(new QLabel(label), 0, col, 1, 2);
        f->addWidget(a, 1, col);
        f->addWidget(b, 1, col + 1);
    };
    pair(0, QStringLiteral("Emissão"), MeDataInicial, MeDataFinal);
    pair(2, QStringLiteral("Vencimento"), medtinicial, medtfinal);
    pair(4, QStringLiteral("Pagamento"), meinicial, mefinal);
    f->addWidget(new QLabel(QStringLiteral("Fornecedor")), 0, 6);
    f->addWidget(edfornecedorI, 1, 6);
    f->addWidget(lbfornecedorI, 1, 7, 1, 2);
    const std::pair<const char*, QWidget*> second[] = {{"Conta Gerencial", edccger},
                                                       {"", lbccger},
                                                       {"Tipo do Documento", cbtipoI},
                                                       {"Documento", eddoc},
                                                       {"Vlr. Doc.", edvlrdoc},
                                                       {"Autorização", edautorizacao},
                                                       {"", chVALEI}};
    for (int i = 0; i < 7; ++i) {
        f->addWidget(new QLabel(QString::fromUtf8(second[i].first)), 2, i);
        f->addWidget(second[i].second, 3, i);
    }
    auto* totals = new QGridLayout;
    const std::pair<const char*, QLabel*> labels[] = {{"Vencidos R$", lbvencidos},
                                                      {"À Vencer R$", lbvencer},
                                                      {"Em Aberto R$", lbaberto},
                                                      {"Liquidados R$", lbliquidados},
                                                      {"Total R$", lbtotal}};
    for (int i = 0; i < 5; ++i) {
        totals->addWidget(new QLabel(QString::fromUtf8(labels[i].first)), 0, i);
        totals->addWidget(labels[i].second, 1, i);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(options);
    buttons->addWidget(btconsultar);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto* v = new QVBoxLayout(page);
    v->addLayout(f);
    v->addLayout(buttons);
    v->addWidget(DBGrid1, 1);
    v->addWidget(new QLabel(QStringLiteral("Pressione F5 para autorizar pagamento")));
    v->addLayout(totals);

    onExit(edfornecedorI, [this] { edfornecedorIExit(); });
    for (MaskedDateEdit* e : {MeDataInicial, medtinicial, meinicial})
        onExit(e, [this, e] { dateExit(e); });
    onExit(MeDataFinal, [this] { endDateExit(MeDataInicial, MeDataFinal); });
    onExit(medtfinal, [this] { endDateExit(medtinicial, medtfinal); });
    onExit(mefinal, [this] { endDateExit(meinicial, mefinal); });
    for (MaskedDateEdit* e : {MeDataInicial, MeDataFinal})
        onEnter(e, [e] {
            if (e->isBlank()) {
                e->setDate(Clock::today());
                e->selectAll();
            }
        });
    onExit(edccger, [this] {
        if (edccger->text().isEmpty()) {
            lbccger->clear();
            return;
        }
        const QVariant d = dm->ZConnection1.scalar(
            QStringLiteral("SELECT descricao FROM planocontas WHERE codigo = ? LIMIT 1"),
            {edccger->text()});
        if (d.isValid()) {
            lbccger->setText(d.toString());
            return;
        }
        dialogs::inform(QStringLiteral("Conta não Localizada"));
        edccger->setFocus();
    });
}

void TFrmPagar::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmPagar::FormShow() {
    ClearConsultFields();
    SetBrowseMode();
    PayableEntry entry(*dm);
    const QStringList kinds = entry.kindTexts();
    cbtipo->clear();
    cbtipo->addItems(kinds);
    cbtipoI->clear();
    cbtipoI->addItems(kinds);
    const QStringList plans = PlanAccountRule(*dm).keys();
    for (QComboBox* c : {cbplconta, cbplanoconta, cbplanojuros}) {
        c->clear();
        c->addItems(plans);
        setCombo(c, QString());
    }
    cbconta->clear();
    cbconta->addItems(entry.accountDescriptions());
    for (QComboBox* c : {cbtipo, cbtipoI, cbconta})
        setCombo(c, QString());
}

bool TFrmPagar::formKeyPress(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_F10 && (focus == edfornecedor || focus == edfornecedorI)) {
        pickSupplier();
        return true;
    }
    const bool inGrid = focus && (focus == DBGrid1 || DBGrid1->isAncestorOf(focus));
    if (inGrid && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        DBGrid1DblClick();
        return true;
    }
    if (inGrid && event->key() == Qt::Key_F5) {
        authorizeCurrent();
        return true;
    }
    return false;
}

void TFrmPagar::pickSupplier() {
    // A double click in the registry writes into the consult's field while
    // the window browses (btnovo enabled), else into the record's; Enter
    // always writes into the record's.
    const PickTarget target([this](const PickedRow& row) {
        const bool consult = row.gesture == PickedRow::Gesture::DoubleClick && btnovo->isEnabled();
        PickTarget::put(consult ? edfornecedorI : edfornecedor, row.text(QStringLiteral("codigo")));
        return true;
    });
    if (WindowRegistry::openLookup(QStringLiteral("TFrmCadfornecedores"), this, target) < 0)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

void TFrmPagar::SetEditMode() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btbaixar, btprimeiro, btanterior, btproximo, btultimo,
                                         btnovo, btalterar, btexcluir, btrelatorio})
        w->setEnabled(false);
    btgravar->setEnabled(true);
    btcancelar->setText(QStringLiteral("Cancelar"));
    P_dados->setEnabled(true);
    P_Baixar->setEnabled(false);
}

void TFrmPagar::SetBrowseMode() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btbaixar, btnovo, btexcluir, btalterar, btprimeiro,
                                         btanterior, btproximo, btultimo, btrelatorio})
        w->setEnabled(true);
    btgravar->setEnabled(false);
    P_dados->setEnabled(false);
    btcancelar->setText(QStringLiteral("Sair"));
}

void TFrmPagar::ClearTitleFields() {
    for (QLineEdit* e :
         std::initializer_list<QLineEdit*>{edfornecedor, EdDocumento, meemissao, mevencto, edvalor,
                                           EdLocal, EdJurosVlr, EdJurosPerc, EdMultaPerc, eddesc,
                                           mepgtoate, mepagto, EdJuros, EdDesconto, edvalorpago})
        e->clear();
    lbfornecedor->clear();
    Memo1->clear();
    for (QComboBox* c : {cbtipo, cbconta, cbplanoconta})
        setCombo(c, QString());
}

void TFrmPagar::ClearSettlementFields() {
    for (QComboBox* c : {cbconta, cbplanoconta, cbplanojuros})
        setCombo(c, QString());
    for (QLineEdit* e :
         std::initializer_list<QLineEdit*>{mepagto, eddocorigem, EdJuros, EdDesconto, edvalorpago})
        e->clear();
}

void TFrmPagar::ClearConsultFields() {
    for (QLabel* l : {lbvencidos, lbvencer, lbaberto, lbliquidados, lbtotal, lbfornecedorI})
        l->clear();
    setCombo(cbtipoI, QString());
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{
             MeDataInicial, MeDataFinal, medtinicial, medtfinal, meinicial, mefinal, edfornecedorI})
        e->clear();
    dm->DocPagarGeral.close();
}

int TFrmPagar::currentCod() const {
    return lbcodigo->text().toInt();
}

void TFrmPagar::LoadPayableDocument() {
    Query& list = dm->DocPagarGeral;
    if (!list.isActive() || list.isEmpty())
        return;
    if (const auto t = PayableEntry(*dm).load(list.fieldByName(QStringLiteral("cod")).asInteger()))
        showTitle(*t);
}

void TFrmPagar::showTitle(const LoadedPayable& loaded) {
    const PayableTexts& t = loaded.title;
    lbcodigo->setText(QString::number(loaded.cod));
    edfornecedor->setText(t.fornecedor);
    lbfornecedor->setText(t.fornecedorNome);
    (t.fixa ? rbsim : rbnao)->setChecked(true);
    setCombo(cbtipo, t.tipo);
    EdDocumento->setText(t.doc);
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
    cbpagtoem->setCurrentIndex(cbpagtoem->findText(s.pagtoem));
}

PayableTexts TFrmPagar::titleTexts() const {
    PayableTexts t;
    t.fornecedor = edfornecedor->text();
    t.fornecedorNome = lbfornecedor->text();
    t.doc = EdDocumento->text();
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

PayablesFilters TFrmPagar::consultFilters() const {
    PayablesFilters f = readFilterFields(*this);
    f.plan = edccger->text();
    f.document = eddoc->text();
    f.value = edvlrdoc->text();
    f.authorization = edautorizacao->text();
    f.vale = chVALEI->isChecked();
    return f;
}

void TFrmPagar::btnovoClick() {
    EditMode = 1;
    SetEditMode();
    chvale->setChecked(false);
    ClearSettlementFields();
    edfornecedor->setFocus();
}

void TFrmPagar::btalterarClick() {
    // The loaded VALE flag stays: a change stores what the box shows.
    EditMode = 2;
    SetEditMode();
    edfornecedor->setFocus();
}

void TFrmPagar::btcancelarClick() {
    if (btnovo->isEnabled()) {
        reject();
        return;
    }
    P_Baixar->setEnabled(false);
    SetBrowseMode();
    ClearTitleFields();
}

void TFrmPagar::btgravarClick() {
    const PayableTexts t = titleTexts();
    if (!PayableEntry::hasRequired(t)) {
        dialogs::error(PayableEntry::kRequired);
        edfornecedor->setFocus();
        return;
    }
    PayableEntry entry(*dm);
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
    SetBrowseMode();
    btnovo->setFocus();
}

void TFrmPagar::btexcluirClick() {
    if (edfornecedor->text().isEmpty()) {
        dialogs::inform(QStringLiteral("Selecione um Fornecedor"));
        PageControl1->setCurrentWidget(TabSheet2);
        DBGrid1->setFocus();
        return;
    }
    if (dialogs::message(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                         DialogIcon::Question, DialogButtons::YesNoCancel) != DialogResult::Yes)
        return;
    const QString motive = dialogs::inputBox(QStringLiteral("Digite Motivo da Exclusão"),
                                             QStringLiteral("Exclusão do Título"))
                               .value_or(QString());
    PayableEntry(*dm).remove(currentCod(), titleTexts(), motive);
    ClearTitleFields();
    btconsultarClick();
}

void TFrmPagar::moveInList(void (Query::*move)()) {
    Query& list = dm->DocPagarGeral;
    if (list.isActive())
        (list.*move)();
    LoadPayableDocument();
}

void TFrmPagar::DBGrid1DblClick() {
    LoadPayableDocument();
    PageControl1->setCurrentWidget(TabSheet3);
}

void TFrmPagar::positionOn(const char* column, const QVariant& value) {
    Query& list = dm->DocPagarGeral;
    if (list.isActive())
        list.locate(QLatin1String(column), value);
}

void TFrmPagar::btbaixarClick() {
    const bool paid =
        (!edvalorpago->text().isEmpty() && edvalorpago->text() != QLatin1String("0,00")) ||
        (!mepagto->isBlank() && !mepagto->text().isEmpty());
    if (!paid) {
        ClearSettlementFields();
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
    c.motive = dialogs::inputBox(QStringLiteral("Digite Motivo do Cancelamento"),
                                 QStringLiteral("Cancelamento da Baixa"))
                   .value_or(QString());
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
    btconsultarClick();
    positionOn("doc", EdDocumento->text());
}

void TFrmPagar::btconfirmarClick() {
    if (dialogs::message(QStringLiteral("Confirma Baixa?"), QStringLiteral("Atenção"),
                         DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes) {
        P_Baixar->setEnabled(false);
        btconfirmar->setEnabled(false);
        btbaixar->setEnabled(true);
        btconsultarClick();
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
    if (in.settlement.conta.isEmpty() || !DateOfText(in.settlement.pgto).isValid() ||
        in.settlement.valorpago.isEmpty()) {
        dialogs::inform(PayableSettlement::kMissingFields);
        return;
    }
    if (PayableSettlement::isPartial(in))
        in.remainder = dialogs::message(QStringLiteral("Confirma Lançamento?"),
                                        QStringLiteral("Pagamento por Conta"), DialogIcon::Question,
                                        DialogButtons::YesNo) == DialogResult::Yes;
    PayableSettlement::Result r;
    try {
        r = PayableSettlement(*dm).settle(in);
    } catch (const RemainderError& e) {
        dialogs::error(QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        dialogs::error(QString::fromUtf8(e.what()));
        return;
    }
    if (r.outcome != PayableSettlement::Outcome::Done) {
        dialogs::inform(PayableSettlement::message(r.outcome));
        return;
    }
    P_Baixar->setEnabled(false);
    btconfirmar->setEnabled(false);
    btbaixar->setEnabled(true);
    btconsultarClick();
    positionOn("cod", in.cod);
    if (rbsim->isChecked()) {
        // Next month's title, ready to be saved with "Gravar".
        const QDate due = DateOfText(mevencto->text());
        if (due.isValid())
            mevencto->setDate(due.addDays(30));
        btnovoClick();
    }
}

void TFrmPagar::btconsultarClick() {
    PayablesConsult::Result r;
    if (!dialogs::attempt([&] { r = PayablesConsult(*dm).run(consultFilters()); }))
        return;
    if (!r.refusal.isEmpty()) {
        dialogs::inform(r.refusal);
        return;
    }
    if (r.clearFields) {
        setCombo(cbtipoI, QString());
        for (QLineEdit* e :
             std::initializer_list<QLineEdit*>{MeDataInicial, MeDataFinal, medtinicial, medtfinal,
                                               meinicial, mefinal, edfornecedorI})
            e->clear();
        lbfornecedorI->clear();
    }
    const QList<QLabel*> labels{lbvencidos, lbvencer, lbaberto, lbliquidados, lbtotal};
    for (QLabel* l : labels)
        l->setText(r.totals.value(l->objectName()));
}

void TFrmPagar::authorizeCurrent() {
    Query& list = dm->DocPagarGeral;
    if (!list.isActive() || list.isEmpty())
        return;
    PaymentAuthorization auth(*dm);
    const QString user = session().userName();
    if (!auth.mayAuthorize(user)) {
        dialogs::inform(PaymentAuthorization::kRefused, PaymentAuthorization::kRefusedCaption);
        return;
    }
    if (dialogs::message(QStringLiteral("Confirma Operação?"),
                         QStringLiteral("Autorização de Pagamento"), DialogIcon::Question,
                         DialogButtons::YesNo) != DialogResult::Yes)
        return;
    // The row's own key: the title loaded on the entry page stays the one
    // that "Alterar" and "Excluir Doc." act on.
    const int cod = list.fieldByName(QStringLiteral("cod")).asInteger();
    auth.toggle(cod, user);
    list.close();
    list.open();
    positionOn("cod", cod);
}

void TFrmPagar::SpeedButton1Click() {
    PayablesListReport::Company company;
    QSqlQuery q = dm->ZConnection1.run(
        QStringLiteral("SELECT razaosocial, endereco, cnpj FROM parametros LIMIT 1"));
    if (q.next())
        company = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    const bool accountGiven = !edccger->text().isEmpty();
    Query& list = dm->DocPagarGeral;
    if (!list.isActive())
        return;
    if (mefinal->isBlank() || mefinal->text().isEmpty()) {
        const int mode = rb2->isChecked() ? 2 : rb1->isChecked() ? 1 : 0;
        PayablesListReport report(
            PayablesListReport::Kind::Titles,
            PayablesListReport::titlesTitle(mode, accountGiven, lbccger->text()), company, list);
        reports::preview(ReportDocument(report), this);
        return;
    }
    PayablesListReport report(PayablesListReport::Kind::Paid,
                              PayablesListReport::paidTitle(meinicial->text(), mefinal->text(),
                                                            accountGiven, lbccger->text()),
                              company, list);
    reports::preview(ReportDocument(report), this);
}

void TFrmPagar::SpeedButton3Click() {
    if (mefinal->isBlank() || mefinal->text().isEmpty()) {
        dialogs::inform(PaymentVoucher::kNoPeriod);
        medtfinal->setFocus();
        return;
    }
    const QList<int> cods = PaymentVoucher::listedTitles(dm->DocPagarGeral);
    if (cods.isEmpty()) {
        dialogs::error(PaymentVoucher::kNoConsult);
        medtfinal->setFocus();
        return;
    }
    Query rows(dm->ZConnection1, QStringLiteral("voucher"));
    PaymentVoucher(*dm).open(rows, cods);
    PaymentVoucherReport report(rows, lbccger->text());
    reports::preview(ReportDocument(report), this);
}

void TFrmPagar::edfornecedorExit() {
    if (edfornecedor->text().isEmpty())
        return;
    if (const auto name = PayableEntry(*dm).supplierName(edfornecedor->text())) {
        lbfornecedor->setText(*name);
        return;
    }
    dialogs::inform(QStringLiteral("Fornecedor não Localizado"));
    edfornecedor->setFocus();
}

void TFrmPagar::edfornecedorIExit() {
    if (edfornecedorI->text().isEmpty()) {
        lbfornecedorI->clear();
        return;
    }
    if (const auto name = PayableEntry(*dm).supplierName(edfornecedorI->text())) {
        lbfornecedorI->setText(*name);
        return;
    }
    dialogs::inform(QStringLiteral("Fornecedor não Localizado"));
    edfornecedorI->setFocus();
}

void TFrmPagar::EdDocumentoExit() {
    if (EditMode != 1 || EdDocumento->text().isEmpty())
        return;
    if (PayableEntry(*dm).documentExists(edfornecedor->text(), EdDocumento->text())) {
        dialogs::message(QStringLiteral("Documento já Lançado"), QString());
        EdDocumento->selectAll();
        EdDocumento->setFocus();
    }
}

void TFrmPagar::EdchequeExit() {
    if (EditMode != 1 || cbtipo->currentText().left(2) != QLatin1String("CP"))
        return;
    if (Edbanco->text().isEmpty() || edagencia->text().isEmpty() || EdCC->text().isEmpty() ||
        Edcheque->text().isEmpty()) {
        dialogs::error(QStringLiteral("Preencha o Banco, Agência, Conta Corrente e Nº Cheque!"));
        Edbanco->setFocus();
        return;
    }
    const auto cod = PayableEntry(*dm).chequeTitle(Edbanco->text(), edagencia->text(), EdCC->text(),
                                                   Edcheque->text());
    if (!cod)
        return;
    // The stored title is shown instead of the new entry.
    PayablesStatement s;
    s.lines = PayablesConsult::selectLines();
    s.lines << QStringLiteral("where (D.fornecedor=F.codigo)") << QStringLiteral("and (D.cod = ?)")
            << QStringLiteral("order by D.vencto");
    s.values << *cod;
    PayablesConsult::open(dm->DocPagarGeral, s);
    dialogs::message(QStringLiteral("Cheque já Lançado"), QString());
    btcancelarClick();
    LoadPayableDocument();
}

void TFrmPagar::dateExit(MaskedDateEdit* edit) {
    if (edit->isBlank() || edit->text().isEmpty() || edit->date().isValid())
        return;
    dialogs::error(QStringLiteral("Data Inválida!"));
    edit->setFocus();
}

void TFrmPagar::mevenctoExit() {
    if (mevencto->isBlank() || mevencto->text().isEmpty())
        return;
    if (!mevencto->date().isValid() || !meemissao->date().isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"));
        mevencto->setFocus();
        return;
    }
    if (mevencto->date() < meemissao->date()) {
        dialogs::warn(QStringLiteral("Data de Vencimento inferior à Data de Emissão!!"));
        mevencto->setFocus();
    }
}

void TFrmPagar::endDateExit(MaskedDateEdit* start, MaskedDateEdit* end) {
    const QString problem = fields::periodProblem(start->text(), end->text());
    if (problem.isEmpty())
        return;
    if (fields::periodReversed(start->text(), end->text()))
        dialogs::warn(problem, QStringLiteral("Atenção"));
    else
        dialogs::error(problem, QStringLiteral("Atenção"));
    end->setFocus();
}

void TFrmPagar::amountExit(QLineEdit* edit, const QString& format) {
    if (edit->text().trimmed().isEmpty())
        return;
    try {
        edit->setText(FormatFloat(format, ParseAmountText(edit->text())));
    } catch (const std::exception& e) {
        dialogs::error(QString::fromUtf8(e.what()));
        edit->setFocus();
    }
}

void TFrmPagar::planExit(QComboBox* c) {
    if (c->currentText().isEmpty()) {
        if (c == cbplanojuros && !EdJuros->text().isEmpty())
            c->setFocus();
        return;
    }
    const QString message = PlanAccountRule::message(PlanAccountRule(*dm).check(c->currentText()));
    if (message.isEmpty())
        return;
    dialogs::inform(message);
    c->setFocus();
}

void TFrmPagar::cbcontaExit() {
    if (cbconta->currentText().isEmpty() || cbconta->findText(cbconta->currentText()) >= 0)
        return;
    dialogs::inform(QStringLiteral("Conta não Cadastrada"));
    setCombo(cbconta, QString());
    cbconta->setFocus();
}

void TFrmPagar::EdJurosExit() {
    if (EdJuros->text().trimmed().isEmpty())
        return;
    amountExit(EdJuros, MoneyPicture());
    edvalorpago->setText(PayableSettlement::withInterest(edvalorpago->text(), EdJuros->text()));
}

void TFrmPagar::EdDescontoExit() {
    if (EdDesconto->text().trimmed().isEmpty())
        return;
    amountExit(EdDesconto, MoneyPicture());
    edvalorpago->setText(PayableSettlement::withDiscount(edvalorpago->text(), EdDesconto->text()));
}

} // namespace qv
