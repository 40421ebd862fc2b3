#include "receivables/TFrmReceber.h"
#include "data/CodeSets.h"
#include "data/PlanAccountRule.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/CarneReport.h"
#include "receivables/DuplicataReport.h"
#include "receivables/ReceivableEntry.h"
#include "receivables/ReceivableSettlement.h"
#include "receivables/ReceivablesConsult.h"
#include "receivables/ReceivablesPrintouts.h"
#include "receivables/TFrmReceberImp.h"
#include "routines/AmountText.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmReceber);

namespace {

const QString kAttention = QStringLiteral("Atenção");

// The font colour of a row: overdue red, paid blue, to fall due black; an
// open title not yet due that carries a bank number keeps the default.
class RowColours : public QStyledItemDelegate {
public:
    RowColours(Query* list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const QColor colour = colourOf(index.row()); colour.isValid())
            option->palette.setColor(QPalette::Text, colour);
    }

private:
    QColor colourOf(int row) const {
        if (!list_->isActive())
            return {};
        const auto value = [&](const char* name) {
            const Field* f = list_->findField(QLatin1String(name));
            return f ? list_->valueAt(row, f->index()) : QVariant();
        };
        const QVariant pgto = value("pgto");
        const QDate due = value("vencto").toDate();
        const QDate today = Clock::today();
        QColor colour;
        if (pgto.isNull() && due.isValid() && today > due)
            colour = Qt::red;
        if (pgto.isNull() && due.isValid() && due >= today &&
            value("N_numero").toString().isEmpty())
            colour = Qt::black;
        if (!pgto.isNull())
            colour = Qt::blue;
        return colour;
    }

    Query* list_;
};

} // namespace

TFrmReceber::TFrmReceber(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmReceber"));
    setWindowTitle(QStringLiteral("Contas a Receber"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    resize(1017, 488);

    PageControl1 = named<QTabWidget>(this, "PageControl1");
    PageControl1->setFocusPolicy(Qt::NoFocus);
    TabSheet1 = named<QWidget>(PageControl1, "TabSheet1");
    TabSheet2 = named<QWidget>(PageControl1, "TabSheet2");
    TabSheet3 = named<QWidget>(PageControl1, "TabSheet3");
    PageControl1->addTab(TabSheet1, QStringLiteral("Lançamento"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&Consulta"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&Gráfico"));
    buildEntryPage();
    buildConsultPage();
    buildChartPage();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);

    connect(qApp, &QApplication::focusChanged, this, &TFrmReceber::onFocusChanged);
}

TFrmReceber::~TFrmReceber() {
    // Hiding the window on its way out moves the focus; the entry handlers
    // are gone by then.
    disconnect(qApp, nullptr, this, nullptr);
}

void TFrmReceber::buildEntryPage() {
    QWidget* page = TabSheet1;
    auto* toolbar = named<QWidget>(page, "Panel3");
    toolbar->setAutoFillBackground(true);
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
    for (QToolButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo, btgravar, btalterar,
                           btexcluir, btcancelar, btRecibo, btgerarboleto})
        tools->addWidget(b);
    tools->addStretch();
    lbcodigo = named<QLabel>(toolbar, "lbcodigo");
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
    cbtipo = combo(P_dados, "cbtipo", true);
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
    const auto add = [g](int row, int col, const QString& label, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(label), row * 2, col);
        g->addWidget(w, row * 2 + 1, col, 1, span);
    };
    add(0, 0, QStringLiteral("Cliente"), edcliente);
    g->addWidget(new QLabel(QStringLiteral("F10 consultar Cliente")), 0, 1);
    g->addWidget(lbcliente, 1, 1, 1, 3);
    add(0, 4, QStringLiteral("Documento"), EdDocumento);
    add(0, 5, QStringLiteral("Nota Fiscal"), ednf);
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
    add(3, 0, QStringLiteral("Observação"), Memo1, 6);
    setTabOrder(edcliente, EdDocumento);
    setTabOrder(EdDocumento, ednf);
    setTabOrder(ednf, cbtipo);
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

    auto* bar = named<QWidget>(page, "Panel1");
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(QStringLiteral("#Panel1 { background: navy; }"));
    btbaixar = named<QPushButton>(bar, "btbaixar");
    btbaixar->setText(QStringLiteral("&Baixar"));
    btconfirmar = named<QPushButton>(bar, "btconfirmar");
    btconfirmar->setText(QStringLiteral("Confirmar"));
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
    setTabOrder(cbconta, cbplanoconta);
    setTabOrder(cbplanoconta, mepagto);
    setTabOrder(mepagto, eddesconto);
    setTabOrder(eddesconto, edvalorpago);
    setTabOrder(edvalorpago, edjuros);
    setTabOrder(edjuros, edmulta);
    setTabOrder(edmulta, eddocorigem);
    setTabOrder(eddocorigem, cbplanojuros);

    auto* v = new QVBoxLayout(page);
    v->addWidget(toolbar);
    v->addWidget(P_dados);
    v->addWidget(bar);
    v->addWidget(P_Baixar);
    v->addStretch();
    P_dados->setEnabled(false);
    P_Baixar->setEnabled(false);

    onExit(edcliente, [this] { edclienteExit(); });
    onExit(EdDocumento, [this] { EdDocumentoExit(); });
    onExit(cbtipo, [this] { cbtipoExit(); });
    onExit(meemissao, [this] { meemissaoExit(); });
    onExit(mevencto, [this] { mevenctoExit(); });
    onExit(edvalor, [this] { EdValorExit(); });
    onExit(edliquido, [this] { EdLiquidoExit(); });
    onExit(Edcheque, [this] { EdchequeExit(); });
    onExit(Memo1, [this] { Memo1Exit(); });
    onExit(cbconta, [this] { cbcontaExit(); });
    onExit(cbplanoconta, [this] { cbplanocontaExit(); });
    onExit(cbplanojuros, [this] { cbplanojurosExit(); });
    onExit(mepagto, [this] { mepagtoExit(); });
    onExit(eddesconto, [this] { EdDescontoExit(); });
    onExit(edjuros, [this] { EdJurosExit(); });
    onExit(edmulta, [this] { edmultaExit(); });
    onExit(edvalorpago, [this] { edvalorpagoExit(); });
    const auto todayIfBlank = [](MaskedDateEdit* e) {
        return [e] {
            if (e->isBlank())
                e->setDate(Clock::today());
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
        };
    };
    onEnter(meemissao, todayIfBlank(meemissao));
    onEnter(mepagto, todayIfBlank(mepagto));
    onEnter(Memo1, [this] { Memo1->selectAll(); });
}

void TFrmReceber::buildConsultPage() {
    QWidget* page = TabSheet2;
    MeDataInicial = named<MaskedDateEdit>(page, "MeDataInicial");
    MeDataFinal = named<MaskedDateEdit>(page, "MeDataFinal");
    medtinicial = named<MaskedDateEdit>(page, "medtinicial");
    medtfinal = named<MaskedDateEdit>(page, "medtfinal");
    meinicial = named<MaskedDateEdit>(page, "meinicial");
    mefinal = named<MaskedDateEdit>(page, "mefinal");
    edclienteI = named<QLineEdit>(page, "edclienteI");
    lbclienteI = named<QLabel>(page, "lbclienteI");
    lbclienteI->setMinimumWidth(220);
    cbtipoI = combo(page, "cbtipoI", true);
    cbtipoI->setMinimumWidth(200);
    eddoc = named<QLineEdit>(page, "eddoc");
    edvlrdoc = moneyEdit(page, "edvlrdoc");
    auto* options = named<QGroupBox>(page, "GroupBox1");
    options->setTitle(QStringLiteral("Opções"));
    rb1 = named<QRadioButton>(options, "rb1");
    rb1->setText(QStringLiteral("V&encidas"));
    rb2 = named<QRadioButton>(options, "rb2");
    rb2->setText(QStringLiteral("À Ve&ncer"));
    rb5 = named<QRadioButton>(options, "rb5");
    rb5->setText(QStringLiteral("Em Aberto"));
    rbPagos = named<QRadioButton>(options, "rbPagos");
    rbPagos->setText(QStringLiteral("Pagos"));
    rbgeral = named<QRadioButton>(options, "rbgeral");
    rbgeral->setText(QStringLiteral("&Geral"));
    rbgeral->setChecked(true);
    auto* opt = new QHBoxLayout(options);
    for (QRadioButton* r : {rb1, rb2, rb5, rbPagos, rbgeral})
        opt->addWidget(r);
    connect(rbgeral, &QRadioButton::clicked, this, &TFrmReceber::rbgeralClick);

    DBGrid1 = named<QTableView>(page, "DBGrid1");
    DBGrid1->setToolTip(
        QStringLiteral("Dê um duplo clique para passar para Manutenção ou pressione ENTER"));
    // The binder keeps the highlighted row and the list's current row as one.
    auto* binder = new GridBinder(DBGrid1, &dm->DocReceberGeral);
    DatasetModel* model = binder->model();
    model->setColumns(
        {QStringLiteral("nome"), QStringLiteral("doc"), QStringLiteral("nf"),
         QStringLiteral("emissao"), QStringLiteral("liquido"), QStringLiteral("vencto"),
         QStringLiteral("pgto"), QStringLiteral("valorpago")},
        {QStringLiteral("Cliente"), QStringLiteral("Documento"), QStringLiteral("Nota Fiscal"),
         QStringLiteral("Emissão"), QStringLiteral("Valor"), QStringLiteral("Vencto"),
         QStringLiteral("Pagamento"), QStringLiteral("Vlr Pago")});
    DBGrid1->setItemDelegate(new RowColours(&dm->DocReceberGeral, DBGrid1));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    const int widths[] = {345, 85, 85, 85, 85, 85, 85, 85};
    for (int i = 0; i < 8; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);
    DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: navy;"));
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmReceber::DBGrid1DblClick);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        for (int i = 0; i < 8; ++i)
            DBGrid1->setColumnWidth(i, i == 0 ? 345 : 85);
    });

    chquebrar = named<QCheckBox>(page, "chquebrar");
    chquebrar->setText(QStringLiteral("Quebrar por Cliente"));
    ednossonumero = named<QLineEdit>(page, "ednossonumero");
    medatabase = named<MaskedDateEdit>(page, "medatabase");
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
    btconsultar =
        speedButton(page, "btconsultar", QStringLiteral("Con&sultar"), QStringLiteral("Consultar"));
    connect(btconsultar, &QToolButton::clicked, this, &TFrmReceber::btconsultarClick);
    // Printouts and the spreadsheet export of the list.
    SpeedButton1 = speedButton(page, "SpeedButton1", QStringLiteral("Re&latório"), QString());
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmReceber::SpeedButton1Click);
    SpeedButton4 = speedButton(page, "SpeedButton4", QStringLiteral("Duplicata"), QString());
    connect(SpeedButton4, &QToolButton::clicked, this, &TFrmReceber::SpeedButton4Click);
    SpeedButton5 = speedButton(page, "SpeedButton5", QStringLiteral("Carnê"), QString());
    connect(SpeedButton5, &QToolButton::clicked, this, &TFrmReceber::SpeedButton5Click);
    chExcel = named<QCheckBox>(page, "chExcel");
    chExcel->setText(QStringLiteral("Excel"));
    BitBtn1 = named<QPushButton>(page, "BitBtn1");
    BitBtn1->setText(QStringLiteral("Sair"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    auto* filters = new QGridLayout;
    const auto pair = [filters](int col, const QString& label, QWidget* a, QWidget* b) {
        filters->addWidget(new QLabel(label), 0, col, 1, 2);
        filters->addWidget(a, 1, col);
        filters->addWidget(b, 1, col + 1);
    };
    pair(0, QStringLiteral("Emissão"), MeDataInicial, MeDataFinal);
    pair(2, QStringLiteral("Vencimento"), medtinicial, medtfinal);
    pair(4, QStringLiteral("Pagamento"), meinicial, mefinal);
    filters->addWidget(new QLabel(QStringLiteral("Cliente")), 0, 6);
    filters->addWidget(new QLabel(QStringLiteral("F10 consultar Cliente")), 0, 7);
    filters->addWidget(edclienteI, 1, 6);
    filters->addWidget(lbclienteI, 1, 7, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("Tipo do Documento")), 2, 0, 1, 2);
    filters->addWidget(cbtipoI, 3, 0, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("Documento")), 2, 2);
    filters->addWidget(eddoc, 3, 2);
    filters->addWidget(new QLabel(QStringLiteral("Vlr. Documento")), 2, 3);
    filters->addWidget(edvlrdoc, 3, 3);
    filters->addWidget(new QLabel(QStringLiteral("Nosso Número")), 2, 4);
    filters->addWidget(ednossonumero, 3, 4);
    filters->addWidget(new QLabel(QStringLiteral("Data Base")), 2, 5);
    filters->addWidget(medatabase, 3, 5);
    filters->addWidget(options, 2, 6, 2, 3);

    auto* totals = new QHBoxLayout;
    const auto caption = [](const QString& text, QLabel* value) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(text));
        box->addWidget(value);
        return box;
    };
    totals->addLayout(caption(QStringLiteral("Vencidos R$"), lbvencidos));
    totals->addLayout(caption(QStringLiteral("À Vencer R$"), lbvencer));
    totals->addLayout(caption(QStringLiteral("Em Aberto R$"), lbaberto));
    totals->addLayout(caption(QStringLiteral("Liquidados R$"), lbliquidados));
    totals->addLayout(caption(QStringLiteral("Total R$"), lbtotal));
    totals->addStretch();
    totals->addWidget(chquebrar);
    totals->addWidget(btconsultar);
    totals->addWidget(SpeedButton1);
    totals->addWidget(SpeedButton4);
    totals->addWidget(SpeedButton5);
    totals->addWidget(chExcel);
    totals->addWidget(BitBtn1);

    auto* legend = new QHBoxLayout;
    const std::pair<const char*, const char*> swatches[] = {{"Títulos Vencidos", "red"},
                                                            {"Títulos Pagos", "blue"},
                                                            {"Títulos à Vencer", "black"},
                                                            {"Boletos Gerados", "maroon"}};
    for (const auto& [text, colour] : swatches) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(12, 12);
        swatch->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
        legend->addWidget(swatch);
        legend->addWidget(new QLabel(QString::fromUtf8(text)));
    }
    legend->addStretch();

    auto* v = new QVBoxLayout(page);
    v->addLayout(filters);
    v->addLayout(totals);
    v->addWidget(DBGrid1, 1);
    v->addLayout(legend);

    setTabOrder(MeDataInicial, MeDataFinal);
    setTabOrder(MeDataFinal, medtinicial);
    setTabOrder(medtinicial, medtfinal);
    setTabOrder(medtfinal, meinicial);
    setTabOrder(meinicial, mefinal);
    setTabOrder(mefinal, edclienteI);
    setTabOrder(edclienteI, cbtipoI);
    setTabOrder(cbtipoI, eddoc);
    setTabOrder(eddoc, edvlrdoc);
    setTabOrder(edvlrdoc, rb1);
    setTabOrder(rb1, DBGrid1);
    setTabOrder(DBGrid1, chquebrar);
    setTabOrder(chquebrar, ednossonumero);
    setTabOrder(ednossonumero, medatabase);

    onExit(edclienteI, [this] { edclienteIExit(); });
    for (MaskedDateEdit* e : {MeDataInicial, medtinicial, meinicial, medatabase})
        onExit(e, [this, e] { startDateExit(e); });
    onExit(MeDataFinal, [this] { endDateExit(MeDataInicial, MeDataFinal); });
    onExit(medtfinal, [this] { endDateExit(medtinicial, medtfinal); });
    onExit(mefinal, [this] { endDateExit(meinicial, mefinal); });
    onExit(edvlrdoc, [this] { edvlrdocExit(); });
    for (MaskedDateEdit* e : {MeDataInicial, MeDataFinal, medatabase})
        onEnter(e, [e] {
            if (e->isBlank())
                e->setDate(Clock::today());
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
        });
}

void TFrmReceber::buildChartPage() {
    edclienteII = named<QLineEdit>(TabSheet3, "edclienteII");
    lbclienteII = named<QLabel>(TabSheet3, "lbclienteII");
    mevenctoinicial = named<MaskedDateEdit>(TabSheet3, "mevenctoinicial");
    mevenctofinal = named<MaskedDateEdit>(TabSheet3, "mevenctofinal");
    SpeedButton3 = speedButton(TabSheet3, "SpeedButton3", QStringLiteral("G&erar"), QString());
    connect(SpeedButton3, &QToolButton::clicked, this, &TFrmReceber::SpeedButton3Click);
    auto* view = new QChartView(TabSheet3);
    view->setObjectName(QStringLiteral("Chart1"));
    view->chart()->setTitle(QStringLiteral("Gráfico - Documentos à Receber"));
    view->chart()->setBackgroundBrush(Qt::white);
    view->chart()->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    view->chart()->setLocalizeNumbers(true);
    Chart1 = view;
    auto* v = new QVBoxLayout(TabSheet3);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Vencimento")));
    row->addWidget(mevenctoinicial);
    row->addWidget(new QLabel(QStringLiteral("à")));
    row->addWidget(mevenctofinal);
    row->addWidget(new QLabel(QStringLiteral("Cliente")));
    row->addWidget(edclienteII);
    row->addWidget(lbclienteII);
    row->addWidget(SpeedButton3);
    row->addStretch();
    v->addLayout(row);
    v->addWidget(view, 1);
    onExit(mevenctoinicial, [this] { startDateExit(mevenctoinicial); });
    onExit(mevenctofinal, [this] { endDateExit(mevenctoinicial, mevenctofinal); });
    onExit(edclienteII, [this] {
        if (edclienteII->text().isEmpty())
            return;
        std::optional<QString> name;
        dialogs::attempt([&] { name = ReceivableEntry(*dm).clientName(edclienteII->text()); });
        if (name) {
            lbclienteII->setText(*name);
            return;
        }
        dialogs::inform(QStringLiteral("Cliente não Localizado"));
        edclienteII->setFocus();
    });
}

ReceivablesPrintouts::Option TFrmReceber::consultOption() const {
    using O = ReceivablesPrintouts::Option;
    return rb1->isChecked()       ? O::Vencidas
           : rb2->isChecked()     ? O::AVencer
           : rb5->isChecked()     ? O::EmAberto
           : rbPagos->isChecked() ? O::Pagos
                                  : O::Geral;
}

void TFrmReceber::SpeedButton1Click() {
    const QString title = ReceivablesPrintouts::title(consultOption());
    if (chExcel->isChecked()) {
        dialogs::attempt([&] {
            const QString path = DataFilePath(
                QStringLiteral("Receber_") +
                Clock::now().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".xlsx"));
            ReceivablesPrintouts::exportXlsx(dm->DocReceberGeral, title, path);
            lastExport_ = path;
            if (!QGuiApplication::platformName().startsWith(QLatin1String("offscreen")))
                QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        });
        return;
    }
    using L = ReceivablesPrintouts::Listing;
    const L listing = ReceivablesPrintouts::listing(consultOption(), chquebrar->isChecked());
    TFrmReceberImp printer(this);
    printer.previewListing(listing == L::ByClient  ? ReceivablesListingReport::Layout::ByClient
                           : listing == L::General ? ReceivablesListingReport::Layout::General
                                                   : ReceivablesListingReport::Layout::OpenItems,
                           title);
}

std::optional<int> TFrmReceber::chosenCod() const {
    Query& list = dm->DocReceberGeral;
    if (!list.isActive() || list.isEmpty())
        return std::nullopt;
    return list.fieldByName(QStringLiteral("cod")).asInteger();
}

void TFrmReceber::SpeedButton4Click() {
    const auto cod = chosenCod();
    if (eddoc->text().isEmpty() || !cod)
        return;
    dialogs::attempt([&] {
        const auto data = ReceivablesPrintouts(*dm).duplicata(*cod, eddoc->text());
        if (!data)
            return;
        DuplicataReport report(*data);
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmReceber::SpeedButton5Click() {
    if (eddoc->text().isEmpty())
        return;
    dialogs::attempt([&] {
        const auto data =
            ReceivablesPrintouts(*dm).booklet(chosenCod(), dm->DocReceberGeral, lbtotal->text());
        CarneReport report(data);
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmReceber::SpeedButton3Click() {
    if (mevenctoinicial->isBlank() || mevenctofinal->isBlank())
        return;
    if (!mevenctoinicial->date().isValid() || !mevenctofinal->date().isValid())
        return;
    std::optional<int> client;
    if (!edclienteII->text().isEmpty()) {
        client = ReceivableEntry::clientCode(edclienteII->text());
        if (!client) {
            dialogs::inform(QStringLiteral("Cliente não Localizado"));
            return;
        }
    }
    dialogs::attempt([&] {
        const auto t = ReceivablesPrintouts(*dm).chartTotals(mevenctoinicial->date(),
                                                             mevenctofinal->date(), client);
        const auto shares = t.shares();
        chartBars_ = {{QStringLiteral("Total Geral"), t.geral, shares[0]},
                      {QStringLiteral("Total Pago"), t.pago, shares[1]},
                      {QStringLiteral("Total à Receber"), t.receber, shares[2]}};
        chartTitle_ =
            ReceivablesPrintouts::chartTitle(mevenctoinicial->text(), mevenctofinal->text());
        const QColor colours[] = {QColor(0, 128, 64), QColor(0, 0, 255), QColor(255, 0, 0)};
        auto* chart = static_cast<QChartView*>(Chart1)->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* a : chart->axes())
            chart->removeAxis(a);
        // The bars stand as tall as their shares, which keeps them in the
        // amounts' proportion, so that the share can be printed above each
        // bar; the legend carries the amounts.
        auto* series = new QBarSeries;
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsFormat(QStringLiteral("@value%"));
        QFont bold = chart->font();
        bold.setBold(true);
        for (size_t i = 0; i < chartBars_.size(); ++i) {
            auto* set = new QBarSet(chartBars_[i].label + QStringLiteral(" R$ ") +
                                    FormatMoney(chartBars_[i].value));
            set->append(chartBars_[i].share);
            set->setColor(colours[i]);
            set->setLabelColor(Qt::blue);
            set->setLabelFont(bold);
            series->append(set);
        }
        chart->addSeries(series);
        chart->createDefaultAxes();
        if (auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0))) {
            // Room above the tallest bar for its label.
            axis->setRange(0, std::max({10.0, shares[0], shares[1], shares[2]}) * 1.15);
            axis->setLabelFormat(QStringLiteral("%.0f%%"));
            axis->applyNiceNumbers();
        }
        for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
            a->setLabelsVisible(false);
        chart->setTitle(chartTitle_);
    });
}

void TFrmReceber::onEnter(QWidget* control, std::function<void()> handler) {
    enters_.insert(control, std::move(handler));
}

void TFrmReceber::onFocusChanged(QWidget*, QWidget* now) {
    if (now && now->parentWidget() && qobject_cast<QComboBox*>(now->parentWidget()))
        now = now->parentWidget();
    const auto it = enters_.constFind(now);
    if (it != enters_.cend() && !behaviour().inExitHandler())
        (*it)();
}

void TFrmReceber::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TFrmReceber::formKeyPress(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_F10 &&
        (focus == edcliente || focus == edclienteI || focus == edclienteII)) {
        openClientPicker();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focus &&
        (focus == DBGrid1 || DBGrid1->isAncestorOf(focus))) {
        LoadReceivableTitle();
        PageControl1->setCurrentWidget(TabSheet1);
        return true;
    }
    return false;
}

void TFrmReceber::openClientPicker() {
    // The registry writes the chosen code back into this window's client
    // field (both consult fields while browsing).
    const PickTarget target =
        btnovo->isEnabled() ? PickTarget{edclienteI, edclienteII} : PickTarget{edcliente};
    if (WindowRegistry::openLookup(QStringLiteral("TFrmCadClientes"), this, target) < 0)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

void TFrmReceber::FormShow() {
    dialogs::attempt([&] {
        dm->reopen(dm->parametros);
        ClearConsultTotals();
        SetBrowseMode();
        ReceivableEntry entry(*dm);
        const QStringList plans = PlanAccountRule(*dm).keys();
        cbplanoconta->clear();
        cbplanoconta->addItems(plans);
        cbplanojuros->clear();
        cbplanojuros->addItems(plans);
        cbconta->clear();
        cbconta->addItems(entry.accountDescriptions());
        const QStringList kinds = entry.kindTexts();
        cbtipo->clear();
        cbtipo->addItems(kinds);
        cbtipoI->clear();
        cbtipoI->addItems(kinds);
        for (QComboBox* c : {cbplanoconta, cbplanojuros, cbconta, cbtipo, cbtipoI})
            setCombo(c, QString());
        medatabase->setDate(Clock::today());
        PageControl1->setCurrentWidget(TabSheet1);
    });
}

// ---- states ----------------------------------------------------------------

void TFrmReceber::SetEditMode() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btprimeiro, btanterior, btproximo, btultimo, btnovo,
                                         btalterar, btexcluir, btRecibo, btgerarboleto, btbaixar})
        w->setEnabled(false);
    btgravar->setEnabled(true);
    btcancelar->setText(QStringLiteral("Cancelar"));
    P_dados->setEnabled(true);
    P_Baixar->setEnabled(false);
}

void TFrmReceber::SetBrowseMode() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{btprimeiro, btanterior, btproximo, btultimo, btnovo,
                                         btalterar, btexcluir, btRecibo, btgerarboleto, btbaixar})
        w->setEnabled(true);
    btgravar->setEnabled(false);
    btcancelar->setText(QStringLiteral("Sair"));
    P_dados->setEnabled(false);
    P_Baixar->setEnabled(false);
}

void TFrmReceber::ClearTitleFields() {
    for (QLineEdit* e : {edcliente, EdDocumento, ednf, static_cast<QLineEdit*>(edvalor),
                         static_cast<QLineEdit*>(edliquido), EdLocal, EdNossoNum, Edbanco,
                         edagencia, EdCC, Edcheque, static_cast<QLineEdit*>(edjuros),
                         static_cast<QLineEdit*>(eddesconto), static_cast<QLineEdit*>(edvalorpago)})
        e->clear();
    lbcliente->clear();
    setCombo(cbtipo, QString());
    setCombo(cbconta, QString());
    setCombo(cbplanoconta, QString());
    meemissao->clear();
    mevencto->clear();
    mepagto->clear();
    Memo1->clear();
}

void TFrmReceber::ClearSettlementFields() {
    setCombo(cbconta, QString());
    setCombo(cbplanoconta, QString());
    setCombo(cbplanojuros, QString());
    mepagto->clear();
    eddocorigem->clear();
    edjuros->clear();
    eddesconto->clear();
    edvalorpago->clear();
}

void TFrmReceber::ClearConsultTotals() {
    for (QLabel* l : {lbvencidos, lbvencer, lbaberto, lbliquidados, lbtotal})
        l->clear();
    dm->DocReceberGeral.close();
}

int TFrmReceber::currentCod() const {
    bool ok = false;
    const int cod = lbcodigo->text().toInt(&ok);
    return ok ? cod : 0;
}

TitleTexts TFrmReceber::titleTexts() const {
    TitleTexts t;
    t.cliente = edcliente->text();
    t.clienteNome = lbcliente->text();
    t.doc = EdDocumento->text();
    t.nf = ednf->text();
    t.tipo = cbtipo->currentText();
    t.emissao = meemissao->text();
    t.vencto = mevencto->text();
    t.valor = edvalor->text();
    t.liquido = edliquido->text();
    t.localcob = EdLocal->text();
    t.nossoNumero = EdNossoNum->text();
    t.banco = Edbanco->text();
    t.ag = edagencia->text();
    t.contaCorrente = EdCC->text();
    t.cheque = Edcheque->text();
    t.obs = Memo1->toPlainText();
    return t;
}

// ---- entry -----------------------------------------------------------------

void TFrmReceber::btnovoClick() {
    EditMode = 1;
    SetEditMode();
    ClearSettlementFields();
    edcliente->setFocus();
}

void TFrmReceber::btalterarClick() {
    if (currentCod() == 0) {
        dialogs::inform(QStringLiteral("Selecione um Documento"));
        return;
    }
    EditMode = 2;
    SetEditMode();
    edcliente->setFocus();
}

void TFrmReceber::cancelAction() {
    SetBrowseMode();
    ClearTitleFields();
    lbcodigo->clear();
}

void TFrmReceber::btcancelarClick() {
    if (btnovo->isEnabled()) {
        reject();
        return;
    }
    cancelAction();
}

void TFrmReceber::btgravarClick() {
    if (mevencto->isBlank() || edvalor->text().isEmpty()) {
        dialogs::error(QStringLiteral("Preenchimento do Vencimento e Valor Obrigatório"));
        edcliente->setFocus();
        return;
    }
    const TitleTexts typed = titleTexts();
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
            cancelAction();
        }
    }
    SetBrowseMode();
    btnovo->setFocus();
}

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
    if (!dialogs::attempt([&] { ReceivableEntry(*dm).remove(currentCod(), titleTexts(), motive); }))
        return;
    ClearTitleFields();
    lbcodigo->clear();
    btconsultarClick();
}

void TFrmReceber::edclienteExit() {
    if (edcliente->text().isEmpty())
        return;
    if (const auto name = ReceivableEntry(*dm).clientName(edcliente->text())) {
        lbcliente->setText(*name);
        return;
    }
    dialogs::inform(QStringLiteral("Cliente não Localizado"));
    edcliente->setFocus();
}

void TFrmReceber::EdDocumentoExit() {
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
        dialogs::inform(QStringLiteral("Forma Pagamento Inválida"));
        cbtipo->setFocus();
        return;
    }
    EdLocal->setText(entry.collectionPlace(cbtipo->currentText()));
}

void TFrmReceber::meemissaoExit() {
    if (!meemissao->isBlank() && !meemissao->date().isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"));
        meemissao->setFocus();
    }
}

void TFrmReceber::mevenctoExit() {
    if (mevencto->isBlank())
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

void TFrmReceber::EdValorExit() {
    if (edvalor->text().isEmpty())
        return;
    edvalor->setText(FormatMoney(ParseAmountText(edvalor->text())));
    edliquido->setText(edvalor->text());
}

void TFrmReceber::EdLiquidoExit() {
    if (!edliquido->text().isEmpty())
        edliquido->setText(FormatMoney(ParseAmountText(edliquido->text())));
}

void TFrmReceber::EdchequeExit() {
    if (EditMode != 1 || cbtipo->currentText().left(2) != QLatin1String(codes::PayPostDatedCheque))
        return;
    if (Edbanco->text().isEmpty() || edagencia->text().isEmpty() || EdCC->text().isEmpty() ||
        Edcheque->text().isEmpty()) {
        dialogs::error(QStringLiteral("Preencha o Banco, Agência, Conta Corrente e Nº Cheque!"));
        Edbanco->setFocus();
        return;
    }
    const auto stored = ReceivableEntry(*dm).chequeTitle(Edbanco->text(), edagencia->text(),
                                                         EdCC->text(), Edcheque->text());
    if (!stored)
        return;
    ReceivablesConsult(*dm).listTitle(*stored);
    dialogs::message(QStringLiteral("Cheque já Lançado"), QString());
    cancelAction();
    LoadReceivableTitle();
}

void TFrmReceber::Memo1Exit() {
    btgravarClick();
}

// ---- loading and navigation -------------------------------------------------

void TFrmReceber::showTitle(const LoadedTitle& loaded) {
    const TitleTexts& t = loaded.title;
    lbcodigo->setText(QString::number(loaded.cod));
    edcliente->setText(t.cliente);
    lbcliente->setText(t.clienteNome);
    setCombo(cbtipo, t.tipo);
    EdDocumento->setText(t.doc);
    ednf->setText(t.nf);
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
    mepagto->setText(s.pgto);
    edjuros->setText(s.juros);
    edmulta->setText(s.multa);
    setCombo(cbplanojuros, s.planojuros);
    eddesconto->setText(s.desconto);
    edvalorpago->setText(s.valorpago);
}

void TFrmReceber::loadTitle(int cod) {
    dialogs::attempt([&] {
        if (const auto loaded = ReceivableEntry(*dm).load(cod))
            showTitle(*loaded);
        dm->reopen(dm->parametros);
    });
}

void TFrmReceber::LoadReceivableTitle() {
    Query& list = dm->DocReceberGeral;
    if (!list.isActive() || list.isEmpty())
        return;
    loadTitle(list.fieldByName(QStringLiteral("cod")).asInteger());
}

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

void TFrmReceber::positionOnDocument(const QString& doc) {
    Query& list = dm->DocReceberGeral;
    if (list.isActive())
        list.locate(QStringLiteral("doc"), doc);
}

void TFrmReceber::btReciboClick() {
    std::unique_ptr<QDialog> receipt(WindowRegistry::create(QStringLiteral("TFrmRecibo"), this));
    if (!receipt) {
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
        return;
    }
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

void TFrmReceber::btgerarboletoClick() {
    if (WindowRegistry::open(QStringLiteral("TFrmRelReceber"), this) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Janela ainda não disponível"));
}

// ---- settlement ---------------------------------------------------------------

void TFrmReceber::btbaixarClick() {
    if (EdDocumento->text().isEmpty() || edliquido->text().isEmpty() || mevencto->isBlank())
        return;
    ReceivableSettlement settlement(*dm);
    if (mepagto->isBlank()) {
        dialogs::attempt([&] {
            dm->reopen(dm->parametros);
            ClearSettlementFields();
            const QDate today = Clock::today();
            const auto p =
                settlement.propose(edcliente->text(), edliquido->text(), mevencto->date(), today);
            setCombo(cbplanoconta, p.planoconta);
            setCombo(cbconta, p.conta);
            EditMode = 3;
            mepagto->setDate(today);
            edjuros->setText(p.charges);
            edvalorpago->setText(edliquido->text());
            P_Baixar->setEnabled(true);
            btconfirmar->setEnabled(true);
            btbaixar->setEnabled(false);
            cbconta->setFocus();
        });
        return;
    }

    const QString caption = QStringLiteral("Título Já Baixado");
    if (!settlement.hasFullAccess(session().userName())) {
        dialogs::error(QStringLiteral("Contate o Atenção para cancelar baixa"), caption);
        return;
    }
    if (!dialogs::confirm(QStringLiteral("Deseja cancelar baixa?"), caption, DialogResult::Yes))
        return;
    ReceivableSettlement::CancelInput in;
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
        switch (settlement.cancel(in, session().userName()).outcome) {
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

void TFrmReceber::closeSettlementPanel() {
    P_Baixar->setEnabled(false);
    btconfirmar->setEnabled(false);
    btbaixar->setEnabled(true);
}

void TFrmReceber::btconfirmarClick() {
    dm->reopen(dm->parametros);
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
            default:
                if (!r.newDoc.isEmpty()) {
                    loadTitle(in.cod);
                    ClearSettlementFields();
                }
                break;
            }
        } catch (const SplitError& e) {
            dialogs::error(e.message());
            ClearTitleFields();
        } catch (const std::exception& e) {
            dialogs::error(QString::fromUtf8(e.what()));
        }
    }
    closeSettlementPanel();
    btconsultarClick();
    positionOnDocument(EdDocumento->text());
}

void TFrmReceber::cbcontaExit() {
    if (cbconta->currentText().isEmpty())
        return;
    if (!ReceivableSettlement(*dm).accountCode(cbconta->currentText())) {
        dialogs::inform(QStringLiteral("Conta não Cadastrada"));
        setCombo(cbconta, QString());
        cbconta->setFocus();
    }
}

void TFrmReceber::cbplanocontaExit() {
    if (cbplanoconta->currentText().isEmpty())
        return;
    const auto check = PlanAccountRule(*dm).check(cbplanoconta->currentText());
    if (check != PlanAccountRule::Check::Accepted) {
        dialogs::inform(PlanAccountRule::message(check));
        cbplanoconta->setFocus();
    }
}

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
    if (!settlement.hasFullAccess(session().userName())) {
        if (mepagto->date() != Clock::today()) {
            dialogs::error(QStringLiteral("Data de Pagamento Inferior a Data Atual!"));
            mepagto->setFocus();
        }
        return;
    }
    edjuros->setText(settlement.chargesText(edliquido->text(), mevencto->date(), mepagto->date()));
    edvalorpago->setText(edliquido->text());
}

void TFrmReceber::EdDescontoExit() {
    if (eddesconto->text().isEmpty())
        return;
    eddesconto->setText(FormatMoney(ParseAmountText(eddesconto->text())));
    edvalorpago->setText(
        FormatMoney(ParseAmountText(edvalorpago->text()) - ParseAmountText(eddesconto->text())));
}

void TFrmReceber::EdJurosExit() {
    if (edjuros->text().isEmpty())
        return;
    edjuros->setText(FormatMoney(ParseAmountText(edjuros->text())));
    edvalorpago->setText(
        FormatMoney(ParseAmountText(edliquido->text()) + ParseAmountText(edjuros->text())));
}

void TFrmReceber::edmultaExit() {
    if (edmulta->text().isEmpty())
        return;
    edmulta->setText(FormatMoney(ParseAmountText(edmulta->text())));
    edvalorpago->setText(
        FormatMoney(ParseAmountText(edliquido->text()) + ParseAmountText(edmulta->text())));
}

void TFrmReceber::edvalorpagoExit() {
    if (edvalorpago->text().isEmpty())
        return;
    edvalorpago->setText(FormatMoney(ParseAmountText(edvalorpago->text())));
    if (edvalorpago->text() == edliquido->text())
        edjuros->clear();
}

// ---- consult --------------------------------------------------------------------

ConsultFilters TFrmReceber::consultFilters() const {
    ConsultFilters f;
    f.mode = rb1->isChecked()       ? ConsultMode::Overdue
             : rb2->isChecked()     ? ConsultMode::ToFallDue
             : rbPagos->isChecked() ? ConsultMode::Paid
             : rb5->isChecked()     ? ConsultMode::Open
                                    : ConsultMode::General;
    f.issueStart = MeDataInicial->text();
    f.issueEnd = MeDataFinal->text();
    f.dueStart = medtinicial->text();
    f.dueEnd = medtfinal->text();
    f.payStart = meinicial->text();
    f.payEnd = mefinal->text();
    f.client = edclienteI->text();
    f.clientLabel = lbclienteI->text();
    f.kind = cbtipoI->currentText();
    f.document = eddoc->text();
    f.nossoNumero = ednossonumero->text();
    f.value = edvlrdoc->text();
    f.base = medatabase->text();
    f.byClient = chquebrar->isChecked();
    return f;
}

void TFrmReceber::btconsultarClick() {
    dialogs::attempt([&] {
        const auto r = ReceivablesConsult(*dm).run(consultFilters());
        if (!r.refusal.isEmpty()) {
            if (r.refusal == QLatin1String("Cliente não Localizado"))
                dialogs::inform(r.refusal);
            else
                dialogs::error(r.refusal);
            return;
        }
        for (auto it = r.totals.cbegin(); it != r.totals.cend(); ++it)
            if (auto* l = findChild<QLabel*>(it.key()))
                l->setText(it.value());
    });
}

void TFrmReceber::rbgeralClick() {
    ClearConsultTotals();
}

void TFrmReceber::edclienteIExit() {
    if (edclienteI->text().isEmpty()) {
        lbclienteI->clear();
        return;
    }
    if (const auto name = ReceivableEntry(*dm).clientName(edclienteI->text())) {
        lbclienteI->setText(*name);
        return;
    }
    dialogs::inform(QStringLiteral("Cliente não Localizado"));
    edclienteI->setFocus();
}

void TFrmReceber::startDateExit(MaskedDateEdit* start) {
    period::checkStart(start, QStringLiteral("Atenção"));
}

void TFrmReceber::endDateExit(MaskedDateEdit* start, MaskedDateEdit* end) {
    period::checkEnd(start, end, QStringLiteral("Atenção"));
}

void TFrmReceber::edvlrdocExit() {
    if (!edvlrdoc->text().isEmpty())
        edvlrdoc->setText(FormatMoney(ParseAmountText(edvlrdoc->text())));
}

} // namespace qv
