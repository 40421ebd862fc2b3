#include "sales/TFrmCheckout.h"
#include "data/AccessGate.h"
#include "data/CodeSets.h"
#include "data/ReconnectDatabase.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountText.h"
#include "routines/TypedCode.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleClosing.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"
#include "sales/SaleReceiptReport.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCheckout);

namespace {

const QString kNotAvailable = QStringLiteral("Janela ainda não disponível");

// An amount field's value; empty text reads as nothing.
std::optional<double> amountOf(const QLineEdit* e) {
    if (e->text().trimmed().isEmpty())
        return std::nullopt;
    return ParseAmountText(e->text());
}

double amountOrZero(const QLineEdit* e) {
    try {
        return amountOf(e).value_or(0.0);
    } catch (const ConversionError&) {
        return 0.0;
    }
}

QString dateText(const QDate& d) {
    return d.toString(RegionalSettings::current().shortDateFormat);
}

QDate dateOf(const QString& text) {
    return QDate::fromString(text.trimmed(), RegionalSettings::current().shortDateFormat);
}

QFont pixelFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit* digitsEdit(QWidget* parent, const char* name) {
    auto* e = named(new QLineEdit(parent), name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

TEditAlinh* moneyEdit(QWidget* parent, const char* name, bool readOnly = false) {
    auto* e = named(new TEditAlinh(parent), name);
    e->setAlinhamento(TEditAlinh::taRightJustify);
    e->setReadOnly(readOnly);
    return e;
}

QLabel* caption(const QString& text, QWidget* parent, const QString& colour = QString()) {
    auto* l = new QLabel(text, parent);
    if (!colour.isEmpty())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return l;
}

QComboBox* kindCombo(QWidget* parent, const char* name) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setValidator(new UpperCaseValidator(c));
    return c;
}

} // namespace

TFrmCheckout::TFrmCheckout(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmCheckout"));
    setWindowTitle(QStringLiteral("Check-Out"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    resize(1024, 700);

    buildItemEntry();
    buildCancelPanel();
    buildPaymentPanel();
    buildPopupMenu();

    reconnectStep_ = std::make_unique<ReconnectStep>([this] { showTradeName(); });
    dialogs::attempt([] { dm->reopen(dm->parametros); });
}

TFrmCheckout::~TFrmCheckout() = default;

void TFrmCheckout::buildItemEntry() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 0);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    body->addLayout(left, 3);
    left->addWidget(caption(QStringLiteral("Código do Produto"), this, QStringLiteral("white")));
    edcodbarra = named(new QLineEdit(this), "edcodbarra");
    edcodbarra->setFont(pixelFont(40, true));
    edcodbarra->setValidator(new UpperCaseValidator(edcodbarra));
    edcodbarra->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(edcodbarra);

    auto* header = caption(QStringLiteral("Qtd               Unitário R$           Desc R$"), this,
                           QStringLiteral("white"));
    header->setFont(pixelFont(18, true));
    left->addWidget(header);
    auto* row = new QHBoxLayout;
    edqtd = moneyEdit(this, "edqtd");
    edunit = moneyEdit(this, "edunit");
    edDescP = moneyEdit(this, "edDescP");
    for (QLineEdit* e : {edqtd, edunit, edDescP}) {
        e->setFont(pixelFont(28, true));
        row->addWidget(e);
    }
    left->addLayout(row);

    left->addWidget(caption(QStringLiteral("Produto"), this, QStringLiteral("white")));
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setFont(pixelFont(26, true));
    Memo1->setMaximumHeight(90);
    left->addWidget(Memo1);

    auto* totals = new QGridLayout;
    editens = moneyEdit(this, "editens", true);
    edtotal = moneyEdit(this, "edtotal", true);
    for (TEditAlinh* e : {editens, edtotal}) {
        e->setFocusPolicy(Qt::NoFocus);
        e->setFont(pixelFont(40, true));
    }
    totals->addWidget(caption(QStringLiteral("Itens"), this, QStringLiteral("white")), 0, 0);
    totals->addWidget(caption(QStringLiteral("TOTAL R$"), this, QStringLiteral("white")), 0, 1);
    totals->addWidget(editens, 1, 0);
    totals->addWidget(edtotal, 1, 1);
    totals->setColumnStretch(1, 2);
    left->addLayout(totals);
    left->addStretch(1);
    lbcaixa = named(caption(QString(), this, QStringLiteral("yellow")), "lbcaixa");
    lbcaixa->setFont(pixelFont(22, true));
    left->addWidget(lbcaixa);
    lbvenda = named(caption(QString(), this), "lbvenda");
    lbvenda->hide();

    gb1 = named(new QGroupBox(this), "gb1");
    gb1->setEnabled(false);
    auto* listBox = new QVBoxLayout(gb1);
    memo_itens = named(new QPlainTextEdit(gb1), "memo_itens");
    memo_itens->setReadOnly(true);
    memo_itens->setFont(QFont(QStringLiteral("Liberation Mono"), 13));
    memo_itens->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    listBox->addWidget(memo_itens);
    body->addWidget(gb1, 2);

    p_loja = named(new QLabel(this), "p_loja");
    p_loja->setAlignment(Qt::AlignCenter);
    p_loja->setFont(pixelFont(30, true));
    p_loja->setStyleSheet(QStringLiteral("QLabel { background: #c0c0c0; color: black; }"));
    p_loja->setMinimumHeight(48);
    root->addWidget(p_loja);

    sb = named(new QStatusBar(this), "sb");
    sb->setSizeGripEnabled(false);
    sb->setStyleSheet(QStringLiteral("QStatusBar { background: #c0c0c0; } QLabel { color: "
                                     "black; font-size: 11px; }"));
    for (const char* hint :
         {"Pressione:", "F4 - Troca / Reclamação", "F5 - Cancelar Item", "F6 - Relatório de Vendas",
          "F7 - Devolução de Mercadoria", "F8 Nova Venda", "F9 Consultar/Cancelar Venda",
          "F10 Consultar Cliente/Cartão", "F11 Consultar Produto", "F12 Fechar Venda"})
        sb->addWidget(new QLabel(QString::fromUtf8(hint), sb));
    root->addWidget(sb);

    onExit(edcodbarra, [this] { edcodbarraExit(); });
    onExit(edqtd, [this] { edqtdExit(); });
    onEnter(edunit, [this] { edDescP->setFocus(); });
    onExit(edDescP, [this] { edDescPExit(); });

    P_Tela = named(new QLabel(QStringLiteral("CAIXA LIVRE"), this), "P_Tela");
    P_Tela->setAlignment(Qt::AlignCenter);
    P_Tela->setFont(pixelFont(93, true));
    P_Tela->setAutoFillBackground(true);
    P_Tela->setStyleSheet(QStringLiteral("QLabel { background: maroon; color: white; }"));
    P_Tela->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TFrmCheckout::buildCancelPanel() {
    P_Cancel = named(new QFrame(this), "P_Cancel");
    P_Cancel->setAutoFillBackground(true);
    P_Cancel->setStyleSheet(QStringLiteral("QFrame#P_Cancel { background: maroon; } QLabel { "
                                           "color: white; }"));
    auto* l = new QHBoxLayout(P_Cancel);
    auto* text = caption(QStringLiteral("Digite o número do Item :"), P_Cancel);
    text->setFont(pixelFont(20, true));
    l->addWidget(text);
    editem = digitsEdit(P_Cancel, "editem");
    editem->setText(QStringLiteral("1"));
    editem->setFont(pixelFont(20, true));
    editem->setMaximumWidth(90);
    l->addWidget(editem);
    bt1 = named(new QPushButton(QStringLiteral("&Ok"), P_Cancel), "bt1");
    bt2 = named(new QPushButton(QStringLiteral("Cancela&r"), P_Cancel), "bt2");
    l->addWidget(bt1);
    l->addWidget(bt2);
    P_Cancel->resize(560, 70);
    P_Cancel->hide();
    connect(bt1, &QPushButton::clicked, this, &TFrmCheckout::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmCheckout::bt2Click);
}

void TFrmCheckout::buildPaymentPanel() {
    P_formapagto = named(new QFrame(this), "P_formapagto");
    P_formapagto->setAutoFillBackground(true);
    P_formapagto->setStyleSheet(QStringLiteral("QFrame#P_formapagto { background: #d4d0c8; }"));
    auto* outer = new QVBoxLayout(P_formapagto);
    auto* title = caption(QStringLiteral("Fechamento da Venda"), P_formapagto);
    title->setFont(pixelFont(26, true));
    outer->addWidget(title);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);
    auto* g = new QGridLayout;
    columns->addLayout(g, 3);
    QWidget* p = P_formapagto;
    int r = 0;
    auto addRow = [&](QLabel* label, QWidget* field, QWidget* extra = nullptr) {
        g->addWidget(label, r, 0);
        g->addWidget(field, r, 1);
        if (extra)
            g->addWidget(extra, r, 2);
        ++r;
    };

    cbformapgto = kindCombo(p, "cbformapgto");
    addRow(caption(QStringLiteral("Forma Pagamento"), p), cbformapgto);
    edcliente = digitsEdit(p, "edcliente");
    lbcliente = named(caption(QString(), p), "lbcliente");
    lbcodcliente = named(caption(QString(), p), "lbcodcliente");
    lbcodcliente->hide();
    addRow(caption(QStringLiteral("Cliente"), p), edcliente, lbcliente);
    lbconveniado = named(caption(QStringLiteral("Conveniado"), p), "lbconveniado");
    edconveniado = named(new QLineEdit(p), "edconveniado");
    edconveniado->setValidator(new UpperCaseValidator(edconveniado));
    addRow(lbconveniado, edconveniado);
    lbcartao = named(caption(QStringLiteral("Cartão"), p), "lbcartao");
    edcartao = digitsEdit(p, "edcartao");
    lbnomecartao = named(caption(QString(), p), "lbnomecartao");
    addRow(lbcartao, edcartao, lbnomecartao);
    lbparcelas = named(caption(QStringLiteral("Parcelas"), p), "lbparcelas");
    edparcelas = digitsEdit(p, "edparcelas");
    addRow(lbparcelas, edparcelas);
    auto* lbprazo = caption(QStringLiteral("Prazo"), p);
    edprazo = digitsEdit(p, "edprazo");
    auto* lbintervalo = caption(QStringLiteral("Intervalo"), p);
    edintervalo = digitsEdit(p, "edintervalo");
    for (QWidget* w : std::initializer_list<QWidget*>{lbprazo, edprazo, lbintervalo, edintervalo})
        w->hide();
    cbtipo = named(new QComboBox(p), "cbtipo");
    cbtipo->addItems({QStringLiteral("ABORDAGEM"), QStringLiteral("FILA")});
    cbtipo->setCurrentText(QStringLiteral("FILA"));
    cbtipo->setEnabled(false);
    cbtipo->hide();
    edsubtotal = moneyEdit(p, "edsubtotal", true);
    addRow(caption(QStringLiteral("Sub-Total"), p), edsubtotal);
    eddescontoR = moneyEdit(p, "eddescontoR");
    addRow(caption(QStringLiteral("Desc R$"), p), eddescontoR);
    eddescontoP = moneyEdit(p, "eddescontoP");
    addRow(caption(QStringLiteral("Desc %"), p), eddescontoP);
    edTotalGeral = moneyEdit(p, "edTotalGeral", true);
    addRow(caption(QStringLiteral("Total Geral"), p), edTotalGeral);

    gbcheque = named(new QGroupBox(QStringLiteral("Cheques"), p), "gbcheque");
    {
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
    }
    gbcheque->hide();
    gbformapagto = named(new QGroupBox(QStringLiteral("Formas de Pagamento"), p), "gbformapagto");
    {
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
        if (dm) {
            auto* model = new DatasetModel(&dm->vendaformaspagto, DBGrid4);
            model->setColumns(
                {QStringLiteral("formapagto"), QStringLiteral("cliente"), QStringLiteral("valor")},
                {QStringLiteral("Forma Pagto"), QStringLiteral("Cliente"),
                 QStringLiteral("Valor R$")});
            DBGrid4->setModel(model);
        }
        fg->addWidget(DBGrid4, 3, 0, 1, 4);
    }
    gbformapagto->hide();
    auto* groups = new QVBoxLayout;
    groups->addWidget(gbcheque);
    groups->addWidget(gbformapagto);
    groups->addStretch(1);
    columns->addLayout(groups, 4);

    edvlrpago = moneyEdit(p, "edvlrpago");
    addRow(caption(QStringLiteral("Valor Pago"), p), edvlrpago);
    edtroco = moneyEdit(p, "edtroco", true);
    addRow(caption(QStringLiteral("Troco"), p), edtroco);
    for (TEditAlinh* e : {edsubtotal, eddescontoR, eddescontoP, edTotalGeral, edvlrpago, edtroco})
        e->setFont(pixelFont(22, true));
    g->setRowStretch(r, 1);

    auto* legend = new QGroupBox(QStringLiteral("Formas de Pagamento"), p);
    auto* ll = new QHBoxLayout(legend);
    for (const char* t : {"1-Dinheiro", "2- Cartão Crédito", "3-Cartão Débito", "4-Cheque à Vista",
                          "5-Cheque Pré-Datado"})
        ll->addWidget(caption(QString::fromUtf8(t), legend));
    outer->addWidget(legend);
    P_formapagto->hide();

    onExit(cbformapgto, [this] { cbformapgtoExit(); });
    onExit(edcliente, [this] { edclienteExit(); });
    onExit(edcartao, [this] { edcartaoExit(); });
    onExit(edparcelas, [this] {
        if (paymentPanelOn() && edparcelas->text().isEmpty())
            edparcelas->setText(QStringLiteral("1"));
    });
    onEnter(edsubtotal, [this] { eddescontoR->setFocus(); });
    onExit(eddescontoR, [this] { eddescontoRExit(); });
    onExit(eddescontoP, [this] { eddescontoPExit(); });
    onEnter(edTotalGeral, [this] { edTotalGeralEnter(); });
    onEnter(mevencto, [this] { mevenctoEnter(); });
    onExit(mevencto, [this] { mevenctoExit(); });
    onExit(edvlrcheque, [this] { edvlrchequeExit(); });
    onExit(edcheque, [this] { edchequeExit(); });
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, &TFrmCheckout::DBGrid3DblClick);
    onExit(cbformapgtoI, [this] { cbformapgtoIExit(); });
    onExit(edparcelasI, [this] {
        if (paymentPanelOn() && edparcelasI->text().isEmpty())
            edparcelasI->setText(QStringLiteral("1"));
    });
    onExit(edclienteI, [this] { edclienteIExit(); });
    onEnter(edvalorforma, [this] { edvalorformaEnter(); });
    onExit(edvalorforma, [this] { edvalorformaExit(); });
    onEnter(edvlrpago, [this] { edvlrpagoEnter(); });
    onExit(edvlrpago, [this] { edvlrpagoExit(); });
    onExit(edtroco, [this] { edtrocoExit(); });
}

void TFrmCheckout::buildPopupMenu() {
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    // The code field's keys run the same entries.
    const struct {
        const char* name;
        const char* text;
        int key;
        std::function<void()> run;
    } entries[] = {
        {"NovaVenda1", "Nova Venda", Qt::Key_F8, [this] { IniciarVenda(); }},
        {"AbortarVenda1", "Abortar Venda", Qt::Key_Escape, [this] { AbortarVenda(); }},
        {"TrocaReclamacao1", "Troca / Reclamação", Qt::Key_F4,
         [this] { openCounterWindow(QStringLiteral("TFrmTrocaReclam")); }},
        {"CancelarItem1", "Cancelar Item", Qt::Key_F5, [this] { CancelarItem(); }},
        {"RelatoriodeVendas1", "Relatório de Vendas", Qt::Key_F6,
         [this] { openCounterWindow(QStringLiteral("TFrmFechamentoVenda")); }},
        {"DevolucaodeMercadoria1", "Devolução de Mercadoria", Qt::Key_F7,
         [this] { openCounterWindow(QStringLiteral("TFrmEntDev")); }},
        {"ConsultarCancelarVenda1", "Consultar / Cancelar Venda", Qt::Key_F9,
         [this] { openCounterWindow(QStringLiteral("TFrmVenda")); }},
        {"ConsultarProduto1", "Consultar Produto", Qt::Key_F11,
         [this] {
             edcodbarra->setFocus();
             pick(QStringLiteral("TFrmProdutosCons"), {edcodbarra});
             edcodbarra->setCursorPosition(0);
         }},
        {"FecharVenda1", "Fechar Venda", Qt::Key_F12, [this] { FecharVenda(); }},
        {"ConsultarClientes1", "Consultar Clientes", 0,
         [this] {
             edcodbarra->setFocus();
             pick(QStringLiteral("TFrmCadClientes"), {edcliente});
             edcodbarra->setCursorPosition(0);
         }},
        {"Sangria1", "Sangria", 0, [this] { openCounterWindow(QStringLiteral("TFrmSangria")); }},
        {"RelatorioEstoqueFisico1", "Relatório Estoque Físico", 0,
         [this] { openCounterWindow(QStringLiteral("TFrmCadProdutosRel"), false); }},
        {"RelatorioEstoqueporGrupo1", "Relatório Estoque por Grupo", 0, [] {}},
        {"Auditoria1", "Auditoria", 0, [this] { Auditoria(); }},
        {"ConectaraoServidor1", "Conectar ao Servidor", 0, [this] { ConectarServidor(); }},
        {"AlterarNumerodaUltimaVenda1", "Alterar Número da Última  Venda", 0,
         [this] { AlterarNumeroUltimaVenda(); }},
    };
    for (const auto& e : entries) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(e.text));
        a->setObjectName(QLatin1String(e.name));
        const auto run = e.run;
        connect(a, &QAction::triggered, this, [run] { dialogs::attempt(run); });
        if (e.key)
            keyEntries_.insert(e.key, a);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edcodbarra, P_Tela})
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupMenu1->popup(w->mapToGlobal(at)); });
}

void TFrmCheckout::showEvent(QShowEvent* event) {
    // The whole screen, also where no window manager maximises it.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    FormBase::showEvent(event);
    FormShow();
}

void TFrmCheckout::resizeEvent(QResizeEvent* event) {
    FormBase::resizeEvent(event);
    P_Tela->setGeometry(rect());
    P_formapagto->setGeometry(rect());
    P_Cancel->move((width() - P_Cancel->width()) / 2, height() / 3);
}

void TFrmCheckout::changeEvent(QEvent* event) {
    FormBase::changeEvent(event);
    // The counter keeps no session open between operations: every return
    // to the window drops it and the next statement opens it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && dm)
        dm->ZConnection1.close();
}

void TFrmCheckout::showTradeName() {
    Query& parametros = dm->parametros;
    dm->reopen(parametros);
    const QString fantasia = parametros.fieldByName(QStringLiteral("fantasia")).asString();
    session().setTradeName(fantasia);
    p_loja->setText(fantasia);
}

void TFrmCheckout::FormShow() {
    dialogs::attempt([&] {
        Query& parametros = dm->parametros;
        dm->reopen(parametros);
        p_loja->setText(parametros.fieldByName(QStringLiteral("fantasia")).asString());
        P_Tela->setGeometry(rect());
        P_Tela->raise();
        const QStringList kinds = PaymentEntry(*dm).kindTexts();
        for (QComboBox* c : {cbformapgto, cbformapgtoI}) {
            c->clear();
            c->addItems(kinds);
            c->model()->sort(0);
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }
    });
    session().setStockLocation(QStringLiteral("1"));
    edcodbarra->setFocus();
}

// Sale opening and the counter ----------------------------------------------

std::optional<Salesperson> TFrmCheckout::askSalesperson(SaleOpening& opening) {
    // OK or Cancel alike: no text is no salesperson.
    const QString typed = dialogs::inputBox(QStringLiteral("Digite o Código do Vendedor"),
                                            QStringLiteral("Código do Vendedor"))
                              .value_or(QString());
    const std::optional<Salesperson> vendedor = opening.findSalesperson(typed);
    if (!vendedor) {
        dialogs::inform(QStringLiteral("Vendedor não Cadastrado"));
        return std::nullopt;
    }
    // The salesperson becomes the operator shown and the current salesperson.
    session().setUserName(vendedor->apelido);
    session().setSalesperson(QString::number(vendedor->codigo));
    return vendedor;
}

void TFrmCheckout::IniciarVenda() {
    if (saleOpen_)
        return;
    if (!qv::ReconnectDatabase())
        return;
    for (QLineEdit* e : {edcodbarra, edqtd, edunit, edDescP, static_cast<QLineEdit*>(editens),
                         static_cast<QLineEdit*>(edtotal)})
        e->clear();
    Memo1->clear();
    memo_itens->clear();
    try {
        SaleOpening opening(*dm);
        const std::optional<Salesperson> vendedor = askSalesperson(opening);
        if (!vendedor)
            return;
        const QString today = dateText(Clock::today());
        const QString dateTyped = dialogs::inputBox(QStringLiteral("Digite a Data da Venda"),
                                                    QStringLiteral("Data da Venda"), today)
                                      .value_or(today);
        const QDate data = dateOf(dateTyped);
        if (!data.isValid())
            throw ConversionError::notADate(dateTyped);
        lbcaixa->setText(session().userName());
        const QString vendaI = opening.IniciarVenda(
            {*vendedor, data, session().stockLocation(),
             session().stockLocation() + QStringLiteral(" - ") + p_loja->text()});
        lbvenda->setText(vendaI);
    } catch (const std::exception&) {
        dialogs::inform(QStringLiteral("Erro ao Iniciar a Venda"));
        return;
    }
    itemCount_ = 0;
    saleTotal_ = 0.0;
    itemSeq_ = 0;
    productCode_ = 0;
    saleOpen_ = true;
    P_Tela->hide();
    P_Cancel->hide();
    edcodbarra->setFocus();
}

void TFrmCheckout::AlterarNumeroUltimaVenda() {
    SaleOpening opening(*dm);
    const std::optional<Salesperson> vendedor = askSalesperson(opening);
    if (!vendedor)
        return;
    const std::optional<QString> number =
        dialogs::inputBox(QStringLiteral("Digite o Numero da Próxima Venda"),
                          QStringLiteral("Alterar Numero da Ultima Venda"));
    if (!number)
        return;
    const std::optional<int> value = ParseTypedCode(*number);
    if (!value)
        throw ConversionError::notAnInteger(*number);
    opening.setLastNumber(vendedor->codigo, *value);
}

void TFrmCheckout::ConectarServidor() {
    qv::ReconnectDatabase();
}

// Items --------------------------------------------------------------------

void TFrmCheckout::edcodbarraExit() {
    const QString typed = edcodbarra->text();
    if (typed.isEmpty())
        return;
    if (!saleOpen_) {
        dialogs::error(QStringLiteral("Inicie uma Nova Venda"));
        edcodbarra->setFocus();
        return;
    }
    const SaleItems::Product found = SaleItems(*dm).findProduct(typed);
    if (found.outcome != SaleItems::Product::Outcome::Found) {
        dialogs::inform(found.outcome == SaleItems::Product::Outcome::NotFound
                            ? QStringLiteral("Produto não Localizado")
                            : QStringLiteral("Produto Inativo"));
        edcodbarra->setFocus();
        edcodbarra->clear();
        return;
    }
    productCode_ = found.codigo;
    edqtd->setText(QStringLiteral("1"));
    Memo1->setPlainText(found.nome);
    edunit->setText(FormatMoney(found.venda));
}

void TFrmCheckout::edqtdExit() {
    if (edqtd->text().isEmpty())
        edqtd->setText(QStringLiteral("1"));
}

void TFrmCheckout::edDescPExit() {
    if (!edDescP->text().isEmpty())
        edDescP->setText(FormatMoney(ParseAmountText(edDescP->text())));
    IncluirItemVenda();
}

void TFrmCheckout::IncluirItemVenda() {
    // Both amounts are read before anything is written: a field that does
    // not read as a number writes nothing.
    const double quantity = SaleItems::quantity(edqtd->text());
    const double unit = SaleItems::unitPrice(edunit->text(), edDescP->text());
    ++itemSeq_;
    const SaleItems::Item item =
        SaleItems(*dm).IncluirItemVenda(lbvenda->text(), itemSeq_, productCode_, quantity, unit);
    for (const QString& line : SaleItems::itemLines(item, edqtd->text()))
        memo_itens->appendPlainText(line);
    TotalizarVenda();
    for (QLineEdit* e : {edcodbarra, edqtd, edunit, edDescP})
        e->clear();
    Memo1->clear();
    productCode_ = 0;
    edcodbarra->setFocus();
}

void TFrmCheckout::TotalizarVenda() {
    const SaleItems::Totals t = SaleItems(*dm).TotalizarVenda(lbvenda->text());
    itemCount_ = t.itens;
    saleTotal_ = t.total;
    editens->setText(QString::number(itemCount_));
    edtotal->setText(FormatMoney(saleTotal_));
}

void TFrmCheckout::rebuildItemList() {
    memo_itens->clear();
    for (const SaleItems::Item& item : SaleItems(*dm).items(lbvenda->text()))
        for (const QString& line : SaleItems::itemLines(item))
            memo_itens->appendPlainText(line);
}

void TFrmCheckout::CancelarItem() {
    editem->setText(QString::number(itemSeq_));
    P_Cancel->raise();
    P_Cancel->show();
    editem->setFocus();
    editem->selectAll();
}

void TFrmCheckout::bt1Click() {
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Cancelar Item")))
        return;
    if (editem->text().isEmpty())
        return;
    dialogs::attempt([&] {
        SaleItems(*dm).cancelItem(lbvenda->text(), editem->text().toInt());
        rebuildItemList();
        TotalizarVenda();
        P_Cancel->hide();
        edcodbarra->setFocus();
    });
}

void TFrmCheckout::bt2Click() {
    P_Cancel->hide();
    edcodbarra->setFocus();
}

void TFrmCheckout::LimparCaixa() {
    for (QLineEdit* e :
         {edcodbarra, static_cast<QLineEdit*>(editens), static_cast<QLineEdit*>(edtotal),
          static_cast<QLineEdit*>(edTotalGeral), static_cast<QLineEdit*>(edvlrpago),
          static_cast<QLineEdit*>(edtroco), edcliente, static_cast<QLineEdit*>(eddescontoR),
          static_cast<QLineEdit*>(eddescontoP)})
        e->clear();
    Memo1->clear();
    cbformapgto->setEditText(QString());
    lbcliente->clear();
    P_Tela->raise();
    P_Tela->show();
    saleOpen_ = false;
    closing_ = false;
    dialogs::attempt([] {
        dm->reopen(dm->parametros);
        dm->parametros.locate(QStringLiteral("fantasia"), session().tradeName());
    });
}

void TFrmCheckout::AbortarVenda() {
    if (!edtotal->text().isEmpty()) {
        LimparCaixa();
        gbformapagto->hide();
        gbcheque->hide();
        P_formapagto->hide();
        edcodbarra->setFocus();
        dm->movvenda.close();
        // The sale stays open in the database with its items.
        dm->ZConnection1.close();
        return;
    }
    saleOpen_ = false;
    P_Cancel->hide();
    dm->ZConnection1.close();
    done(QDialog::Rejected);
}

// Other windows -------------------------------------------------------------

void TFrmCheckout::openWindow(const QString& className) {
    dialogs::attempt([&] {
        if (WindowRegistry::open(className, this) == WindowRegistry::OpenResult::NotAvailable)
            dialogs::inform(kNotAvailable);
    });
}

void TFrmCheckout::openCounterWindow(const QString& className, bool focusCodeField) {
    qv::ReconnectDatabase();
    if (focusCodeField)
        edcodbarra->setFocus();
    openWindow(className);
    dm->ZConnection1.close();
    if (focusCodeField)
        edcodbarra->setCursorPosition(0);
}

void TFrmCheckout::pick(const QString& className, const PickTarget& target) {
    // The registry writes the picked code into this window's field and
    // closes; the field's own exit handler reads it.
    dialogs::attempt([&] {
        if (WindowRegistry::openLookup(className, this, target) < 0)
            dialogs::inform(kNotAvailable);
    });
}

void TFrmCheckout::Auditoria() {
    if (!CodeSets::isManager(
            AccessGate(*dm).level(session().userName(), QStringLiteral("parametros"), true))) {
        dialogs::inform(QStringLiteral("Acesso não Permitido"));
        return;
    }
    openWindow(QStringLiteral("TFrmRastro"));
}

bool TFrmCheckout::formKeyPress(QKeyEvent* event) {
    QWidget* f = QApplication::focusWidget();
    if (f && f->parentWidget() && qobject_cast<QComboBox*>(f->parentWidget()))
        f = f->parentWidget();
    const int key = event->key();
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (f == edcodbarra) {
        if (QAction* entry = keyEntries_.value(key)) {
            entry->trigger();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_F10 && (f == edcliente || f == edclienteI)) {
        // Both client fields pick into the payment's client field.
        pick(QStringLiteral("TFrmCadClientes"), {edcliente});
        return true;
    }
    if (key == Qt::Key_F10 && f == edcartao) {
        pick(QStringLiteral("TFrmCadClientesCartao"), {edcartao});
        return true;
    }
    if (key == Qt::Key_Escape && paymentPanelOn()) {
        const QList<QWidget*> leaving{cbformapgto, edcliente,   edconveniado, edparcelas,
                                      eddescontoR, eddescontoP, edsubtotal,   edTotalGeral,
                                      edvlrpago,   edtroco};
        if (leaving.contains(f)) {
            hidePaymentPanel();
            return true;
        }
    }
    return false;
}

// Payment panel -------------------------------------------------------------

bool TFrmCheckout::paymentPanelOn() const {
    return P_formapagto->isVisible();
}

void TFrmCheckout::FecharVenda() {
    const double total = amountOrZero(edtotal);
    if (total <= 0.0)
        return;
    showPaymentPanel();
}

void TFrmCheckout::showPaymentPanel() {
    for (QLineEdit* e : {edcodbarra, static_cast<QLineEdit*>(eddescontoR),
                         static_cast<QLineEdit*>(eddescontoP), static_cast<QLineEdit*>(edvlrpago)})
        e->clear();
    edsubtotal->setText(edtotal->text());
    edTotalGeral->setText(edtotal->text());
    closing_ = false;
    P_formapagto->setGeometry(rect());
    P_formapagto->raise();
    P_formapagto->show();
    cbformapgto->setFocus();
}

void TFrmCheckout::hidePaymentPanel() {
    P_formapagto->hide();
    edcodbarra->setFocus();
}

void TFrmCheckout::refuseField(QWidget* field, const QString& text, bool error) {
    if (error)
        dialogs::error(text);
    else
        dialogs::inform(text);
    field->setFocus();
}

void TFrmCheckout::cbformapgtoExit() {
    if (!paymentPanelOn() || cbformapgto->currentText().isEmpty())
        return;
    cbformapgto->setEditText(PaymentEntry::expandShortcut(cbformapgto->currentText()));
    const std::optional<PaymentEntry::Kind> kind =
        PaymentEntry(*dm).findKind(cbformapgto->currentText());
    if (!kind) {
        refuseField(cbformapgto, QStringLiteral("Forma de Pagamento Inválida"), false);
        return;
    }
    const bool card = PaymentEntry::usesCard(kind->codigo);
    for (QWidget* w : std::initializer_list<QWidget*>{lbcartao, edcartao, lbnomecartao}) {
        w->setEnabled(card);
        w->setVisible(card);
    }
    eddescontoR->clear();
    eddescontoP->clear();
    edprazo->setText(QString::number(kind->dias));
    edintervalo->setText(QString::number(kind->dias));
    edparcelas->setText(QStringLiteral("1"));
    const bool instalments = !PaymentEntry::hidesInstalments(kind->codigo);
    lbparcelas->setVisible(instalments);
    edparcelas->setVisible(instalments);
    const bool agreement = PaymentEntry::isAgreement(kind->codigo);
    if (agreement)
        edconveniado->clear();
    lbconveniado->setVisible(agreement);
    edconveniado->setVisible(agreement);
}

void TFrmCheckout::edclienteExit() {
    if (!paymentPanelOn())
        return;
    const QString code = edcliente->text();
    if (code.isEmpty())
        return refuseField(edcliente, QStringLiteral("Preencha o cliente"), true);
    if (code == QLatin1String("0"))
        return refuseField(edcliente, QStringLiteral("Cliente Inválido"), true);
    const std::optional<QString> name = PaymentEntry(*dm).clientName(code);
    if (!name)
        return refuseField(edcliente, QStringLiteral("Cliente não Localizado"), false);
    lbcliente->setText(*name);
    lbcodcliente->setText(code);
}

void TFrmCheckout::edcartaoExit() {
    if (!paymentPanelOn() || !edcartao->isVisible())
        return;
    const QString code = edcartao->text();
    if (code.isEmpty())
        return refuseField(edcartao, QStringLiteral("Preencha o cartão"), true);
    if (code == QLatin1String("0"))
        return refuseField(edcartao, QStringLiteral("Cartão Inválido"), true);
    const std::optional<QString> name = PaymentEntry(*dm).clientName(code);
    if (!name)
        return refuseField(edcartao, QStringLiteral("Cartão não Localizado"), false);
    lbnomecartao->setText(*name);
}

void TFrmCheckout::eddescontoRExit() {
    if (!paymentPanelOn())
        return;
    if (eddescontoR->text().isEmpty()) {
        eddescontoP->clear();
        edTotalGeral->setText(edsubtotal->text());
        return;
    }
    const double maximum = PaymentEntry(*dm).maxDiscount();
    const double discount = ParseAmountText(eddescontoR->text());
    if (discount < 0) {
        dialogs::error(QStringLiteral("Tente novamente"), QStringLiteral("Desconto Inválido"));
        eddescontoR->setFocus();
        return;
    }
    const PaymentEntry::Discount d =
        PaymentEntry::discountInMoney(amountOrZero(edsubtotal), discount, maximum);
    eddescontoR->setText(FormatMoney(d.money));
    edTotalGeral->setText(FormatMoney(d.total));
    eddescontoP->setText(FormatFloat(QStringLiteral("0.00"), d.percent));
    if (d.aboveMaximum)
        refuseField(eddescontoR, QStringLiteral("Desconto Superior ao Permitido"), true);
}

void TFrmCheckout::eddescontoPExit() {
    if (!paymentPanelOn())
        return;
    if (eddescontoP->text().isEmpty()) {
        eddescontoR->clear();
        edTotalGeral->setText(edsubtotal->text());
        return;
    }
    if (!eddescontoR->text().isEmpty())
        return;
    const double maximum = PaymentEntry(*dm).maxDiscount();
    const double percent = ParseAmountText(eddescontoP->text());
    if (percent < 0) {
        dialogs::error(QStringLiteral("Tente novamente"), QStringLiteral("Desconto Inválido"));
        eddescontoP->setFocus();
        return;
    }
    const PaymentEntry::Discount d =
        PaymentEntry::discountInPercent(amountOrZero(edsubtotal), percent, maximum);
    eddescontoP->setText(FormatFloat(QStringLiteral("0.00"), d.percent));
    edTotalGeral->setText(FormatMoney(d.total));
    eddescontoR->setText(FormatMoney(d.money));
    if (d.aboveMaximum)
        refuseField(eddescontoP, QStringLiteral("Desconto Superior ao Permitido"), true);
}

void TFrmCheckout::edTotalGeralEnter() {
    const QString kind = CodeSets::codeOfText(cbformapgto->currentText());
    if (PaymentEntry::isSeveralKinds(kind)) {
        gbcheque->hide();
        PaymentEntry(*dm).clearKinds(lbvenda->text());
        cbformapgtoI->setEditText(QString());
        edparcelasI->clear();
        edvalorforma->clear();
        edclienteI->setText(edcliente->text());
        lbclienteI->setText(lbcliente->text());
        gbformapagto->show();
        parts_.startKinds(amountOrZero(edTotalGeral));
        cbformapgtoI->setFocus();
        return;
    }
    if (PaymentEntry::usesCheques(kind)) {
        openChequeGroup(kind, edparcelas->text().toInt());
        return;
    }
    gbcheque->hide();
    gbformapagto->hide();
    edvlrpago->setFocus();
}

void TFrmCheckout::openChequeGroup(const QString& kind, int instalments) {
    const bool agreement = PaymentEntry::isAgreement(kind);
    for (const char* name : {"lbbanco", "lbagencia", "lbcc"})
        if (auto* l = gbcheque->findChild<QLabel*>(QLatin1String(name)))
            l->setVisible(!agreement);
    for (QLineEdit* e : {edbanco, edagencia, edcc})
        e->setVisible(!agreement);
    gbformapagto->hide();
    PaymentEntry(*dm).clearCheques(lbvenda->text());
    gbcheque->show();
    parts_.startCheques(amountOrZero(edTotalGeral), instalments, Clock::today());
    showProposedCheque();
    for (QLineEdit* e : {edcheque, edbanco, edagencia, edcc})
        e->clear();
    if (agreement)
        mevencto->setFocus();
    else
        edbanco->setFocus();
}

void TFrmCheckout::showProposedCheque() {
    const QString number = QStringLiteral("0") + QString::number(parts_.chequeNumber());
    lbvencto->setText(QStringLiteral("Vencimento ") + number);
    lbvalor->setText(QStringLiteral("Valor ") + number);
    mevencto->setText(dateText(parts_.dueDate()));
    edvlrcheque->setText(FormatMoney(parts_.proposal()));
}

void TFrmCheckout::mevenctoEnter() {
    if (!parts_.allChequesTaken())
        return;
    edvlrpago->setText(FormatMoney(parts_.sum()));
    edvlrpago->setFocus();
}

void TFrmCheckout::mevenctoExit() {
    if (!paymentPanelOn() || !gbcheque->isVisible())
        return;
    const QString text = mevencto->text();
    if (!text.contains(QRegularExpression(QStringLiteral("\\d"))))
        return;
    if (!dateOf(text).isValid())
        refuseField(mevencto, QStringLiteral("Data Inválida!"), true);
}

void TFrmCheckout::edvlrchequeExit() {
    if (!edvlrcheque->text().isEmpty())
        edvlrcheque->setText(FormatMoney(ParseAmountText(edvlrcheque->text())));
}

void TFrmCheckout::edchequeExit() {
    if (!paymentPanelOn() || !gbcheque->isVisible())
        return;
    const QDate vencto = dateOf(mevencto->text());
    const std::optional<double> valor = amountOf(edvlrcheque);
    const QString number = edcheque->text().trimmed();
    if (!vencto.isValid() || !valor || number.isEmpty()) {
        dialogs::error(QStringLiteral("Preencha todos os campos"));
        (edbanco->isVisible() ? static_cast<QWidget*>(edbanco) : mevencto)->setFocus();
        return;
    }
    PaymentEntry(*dm).addCheque(lbvenda->text(), number, vencto, *valor);
    if (parts_.addCheque(*valor, edintervalo->text().toInt())) {
        edvlrpago->setText(FormatMoney(parts_.sum()));
        edvlrpago->setFocus();
        return;
    }
    bool numeric = false;
    const qlonglong n = number.toLongLong(&numeric);
    edcheque->setText(numeric ? QString::number(n + 1) : QString());
    showProposedCheque();
    mevencto->setFocus();
}

void TFrmCheckout::DBGrid3DblClick() {
    const QModelIndex at = DBGrid3->currentIndex();
    Query& cheques = dm->vendacheques;
    if (!at.isValid() || !cheques.isActive() || cheques.isEmpty())
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Exclusão?"), QStringLiteral("Excluir Cheque")))
        return;
    dialogs::attempt([&] {
        cheques.moveTo(at.row());
        const QString number = cheques.fieldByName(QStringLiteral("cheque")).asString();
        parts_.removeCheque(cheques.fieldByName(QStringLiteral("valor")).asFloat());
        mevencto->setText(dateText(cheques.fieldByName(QStringLiteral("vencto")).asDate()));
        edcheque->setText(number);
        edvlrcheque->setText(FormatMoney(parts_.proposal()));
        PaymentEntry(*dm).removeCheque(lbvenda->text(), number);
        mevencto->setFocus();
    });
}

void TFrmCheckout::cbformapgtoIExit() {
    if (!paymentPanelOn() || cbformapgtoI->currentText().isEmpty())
        return;
    if (!PaymentEntry(*dm).findKind(cbformapgtoI->currentText()))
        refuseField(cbformapgtoI, QStringLiteral("Forma de Pagamento Inválida"), false);
}

void TFrmCheckout::edclienteIExit() {
    if (!paymentPanelOn() || edclienteI->text().isEmpty())
        return;
    const std::optional<QString> name = PaymentEntry(*dm).clientName(edclienteI->text());
    if (!name)
        return refuseField(edclienteI, QStringLiteral("Cliente não Localizado"), false);
    lbclienteI->setText(*name);
}

void TFrmCheckout::edvalorformaEnter() {
    const QString kind = CodeSets::codeOfText(cbformapgtoI->currentText());
    if (PaymentEntry::usesCheques(kind))
        openChequeGroup(kind, edparcelasI->text().toInt());
}

void TFrmCheckout::edvalorformaExit() {
    if (!paymentPanelOn() || !gbformapagto->isVisible())
        return;
    const std::optional<double> valor = amountOf(edvalorforma);
    if (cbformapgtoI->currentText().isEmpty() || edparcelasI->text().isEmpty() ||
        edclienteI->text().isEmpty() || !valor) {
        dialogs::error(QStringLiteral("Preencha todos os campos"));
        cbformapgtoI->setFocus();
        return;
    }
    edvalorforma->setText(FormatMoney(*valor));
    if (!PaymentEntry(*dm).addKind(lbvenda->text(), cbformapgtoI->currentText(),
                                   edparcelasI->text().toInt(), edclienteI->text().toInt(),
                                   *valor)) {
        dialogs::error(QStringLiteral("Forma de Pagamento já Lançado"));
        cbformapgtoI->setFocus();
        return;
    }
    if (!parts_.addKind(*valor)) {
        cbformapgtoI->setEditText(QString());
        edparcelasI->clear();
        edclienteI->clear();
        lbclienteI->clear();
        edvalorforma->setText(FormatMoney(parts_.remainder()));
        cbformapgtoI->setFocus();
        return;
    }
    edvlrpago->setText(FormatMoney(parts_.sum()));
    edvlrpago->setFocus();
}

void TFrmCheckout::edvlrpagoEnter() {
    // The operator name shown goes back to the salesperson of the sale.
    dialogs::attempt([] {
        if (const auto vendedor = SaleOpening(*dm).findSalesperson(session().salesperson()))
            session().setUserName(vendedor->apelido);
    });
    edvlrpago->setText(edTotalGeral->text());
    edvlrpago->selectAll();
}

void TFrmCheckout::edvlrpagoExit() {
    if (!paymentPanelOn())
        return;
    const std::optional<double> paid = amountOf(edvlrpago);
    if (!paid) {
        edvlrpago->setFocus();
        return;
    }
    const std::optional<double> change = PaymentEntry::change(*paid, amountOrZero(edTotalGeral));
    if (!change)
        return refuseField(edvlrpago,
                           QStringLiteral("Valor de Pagamento inferior ao Total da Venda"), false);
    edvlrpago->setText(FormatMoney(*paid));
    edtroco->setText(FormatMoney(*change));
}

void TFrmCheckout::edtrocoExit() {
    if (!paymentPanelOn() || edvlrpago->text().isEmpty() || cbformapgto->currentText().isEmpty())
        return;
    FinalizarVenda();
}

void TFrmCheckout::FinalizarVenda() {
    // Once per payment: a second exit of the change field while the sale is
    // being closed closes nothing more.
    if (closing_ || !saleOpen_)
        return;
    closing_ = true;
    emit saleClosing(lbvenda->text());
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"),
                          QStringLiteral("Fechamento da Venda"))) {
        closing_ = false;
        cbformapgto->setFocus();
        return;
    }
    // The salesperson who opened the sale is the operator of its closing.
    if (session().userName() != lbcaixa->text())
        session().setUserName(lbcaixa->text());
    session().setStockLocation(QStringLiteral("1"));

    SaleClosing::Request r;
    r.vendaI = lbvenda->text();
    r.kindText = cbformapgto->currentText();
    r.kind = CodeSets::codeOfText(r.kindText);
    r.cliente = lbcodcliente->text().toInt();
    r.clienteField = edcliente->text();
    r.cartao = edcartao->text();
    r.cartaoNome = lbnomecartao->text();
    r.conveniado = edconveniado->text();
    r.banco = edbanco->text();
    r.agencia = edagencia->text();
    r.contaCorrente = edcc->text();
    r.parcelas = std::max(1, edparcelas->text().toInt());
    r.prazo = edprazo->text().toInt();
    r.intervalo = edintervalo->text().toInt();
    r.desconto = amountOrZero(eddescontoR);
    r.descontoP = amountOrZero(eddescontoP);
    r.descontoPText = eddescontoP->text();
    r.subtotal = amountOrZero(edsubtotal);
    r.total = amountOrZero(edTotalGeral);
    r.paidText = edvlrpago->text();
    r.changeText = edtroco->text();
    r.tipo = cbtipo->currentText().left(1);
    r.operador = session().userName();
    r.vendedor = session().salesperson().toInt();
    r.local = session().stockLocation();
    r.tradeName = session().tradeName();
    r.shopName = p_loja->text();

    std::optional<SaleReceipt> receipt;
    // A failure writes nothing: the sale stays open with the payment on
    // screen and can be closed again.
    if (!dialogs::attempt([&] { receipt = SaleClosing(*dm).FinalizarVenda(r); })) {
        closing_ = false;
        return;
    }
    SaleReceiptReport report(*receipt);
    reports::preview(ReportDocument(report), this);
    dialogs::inform(QStringLiteral("Venda Finalizada"));

    LimparCaixa();
    gbformapagto->hide();
    gbcheque->hide();
    edcodbarra->setFocus();
    dm->movvenda.close();
    dm->vendaformaspagto.close();
    dm->vendacheques.close();
    hidePaymentPanel();
    dm->ZConnection1.close();
}

} // namespace qv
