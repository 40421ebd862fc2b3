#include "nfe/issuing/IssuingWindow.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "nfe/issuing/AnswerTabs.h"
#include "nfe/issuing/IssuingConstants.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/IssuingSettingsTabs.h"
#include "nfe/issuing/MaintenanceCommands.h"
#include "nfe/issuing/NfeIssue.h"
#include "nfe/issuing/NoteIcms.h"
#include "nfe/issuing/danfe/TQvNFeDANFCeFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/PrintDescriptions.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/ShopClock.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScreenFit.h"
#include "routines/AmountBounds.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::nfe {
namespace {

QLineEdit* edit(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* e = controls::named<QLineEdit>(parent, name);
    e->setText(text);
    return e;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items, int index) {
    auto* c = controls::named<QComboBox>(parent, name);
    c->addItems(items);
    c->setCurrentIndex(index);
    return c;
}

// A combo that takes a text outside its list ("1-SAÍDA" shown as typed).
QComboBox* editableList(QWidget* parent, const char* name, const QStringList& items,
                        const QString& text) {
    auto* c = list(parent, name, items, -1);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setEditText(text);
    return c;
}

// The shop's state: the issuer's state of a settings file that names none.
// The program's clock already holds it, read from the settings row at the
// start; read from the row only before that. Empty without a database (the
// file's default then).
QString shopState() {
    const QString clockState = ShopClockState();
    if (!clockState.isEmpty())
        return clockState;
    if (!dm)
        return QString();
    try {
        return ShopParameters::heading(dm->ZConnection1).uf;
    } catch (const std::exception&) {
        return QString();
    }
}

// A box that shows what the window computes: it cannot be typed into, the
// focus passes it by, and its background is the window's, not an edit's.
QLineEdit* shownOnly(QLineEdit* e) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    return e;
}

QString textOf(const QLineEdit* e, const QString& otherwise) {
    return e ? e->text() : otherwise;
}

void setText(QLineEdit* e, const QString& text) {
    if (e)
        e->setText(text);
}

} // namespace

void IssuingWindow::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!fitted_) {
        fitted_ = true;
        // A modal window opens centred on its parent: on a 1366x768 screen
        // its title bar would lie above the screen's edge.
        FitWithinScreen(this, size());
    }
    dialogs::attempt([this] { FormShow(); });
}

void IssuingWindow::FormShow() {
    showTax();
}

std::function<void(TQvNFe&)>& IssuingWindow::componentPreparation() {
    static std::function<void(TQvNFe&)> preparation;
    return preparation;
}

IssuingWindow::IssuingWindow(bool nfeWindow, QWidget* parent)
    : FormBase(parent), nfeWindow_(nfeWindow) {
    extra_ = nfeWindow ? IssuingFields::nfe() : IssuingFields::nfce();
    auto* layout = new QHBoxLayout(this);
    gbConfig = new QGroupBox(QStringLiteral("Configurações"), this);
    auto* left = new QVBoxLayout(gbConfig);
    pgConfig = controls::named<QTabWidget>(gbConfig, "pgConfig");
    buildDocumentTabs();
    settings = new IssuingSettingsTabs(pgConfig, nfeWindow);
    // The tabs are taller than a 1366x768 screen allows: they scroll, and
    // the sale, the observation and the buttons below them stay in sight.
    auto* tabsScroll = new QScrollArea(gbConfig);
    tabsScroll->setObjectName(QStringLiteral("sbConfig"));
    tabsScroll->setWidgetResizable(true);
    tabsScroll->setFrameShape(QFrame::NoFrame);
    tabsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabsScroll->setWidget(pgConfig);
    tabsScroll->setMinimumWidth(pgConfig->minimumSizeHint().width() +
                                tabsScroll->verticalScrollBar()->sizeHint().width());
    left->addWidget(tabsScroll, 1);
    lbvenda = controls::named<QLabel>(gbConfig, "lbvenda");
    lbvenda->setText(QStringLiteral("lbvenda"));
    left->addWidget(lbvenda);
    left->addWidget(new QLabel(QStringLiteral("Observação"), gbConfig));
    memoObs = controls::named<QPlainTextEdit>(gbConfig, "memoObs");
    memoObs->setMaximumHeight(60);
    left->addWidget(memoObs);
    buildButtons(gbConfig);
    layout->addWidget(gbConfig, 3);

    auto* right = new QVBoxLayout;
    pgRespostas = new AnswerTabs(this);
    pgRespostas->setObjectName(QStringLiteral("pgRespostas"));
    right->addWidget(pgRespostas, 1);
    if (nfeWindow) {
        lbchaveNE = new QLabel(QStringLiteral("Chave Nota de Entrada"), this);
        lbchaveNE->setObjectName(QStringLiteral("lbchaveNE"));
        edchaveNE = edit(this, "edchaveNE");
        edchaveNE->setMaxLength(54);
        right->addWidget(lbchaveNE);
        right->addWidget(edchaveNE);
    }
    layout->addLayout(right, 2);
    resize(1180, 720);

    if (nfeWindow)
        printer_ = std::make_unique<TQvNFeDANFeRL>();
    else
        printer_ = std::make_unique<TQvNFeDANFCeFortes>();
    commands_ = std::make_unique<MaintenanceCommands>(QvNFe1, *pgRespostas, this,
                                                      dm ? &dm->ZConnection1 : nullptr, nfeWindow);
    commands_->RebuildNote = [this] { rebuildNote(); };
    commands_->Fields = [this] { return fields(); };
    commands_->EmitterCnpj = [this] { return settings->edtEmitCNPJ->text(); };
    commands_->NumSerie = settings->edtNumSerie;
    commands_->ArquivoPFX = settings->edtArquivoPFX;
    commands_->SenhaPFX = settings->edtSenha;
    QvNFe1.OnStatusChange = [this](TQvDFe& component) {
        commands_->QvNFe1StatusChange(static_cast<TQvNFe&>(component).Status());
    };
    QvNFe1.OnGerarLog = [this](const QString& line, bool&) { commands_->QvNFe1GerarLog(line); };

    MaintenanceCommands& c = *commands_;
    // The status asks the authority through the certificate and the
    // schemas as a note does: settings that cannot issue are told first.
    connect(btnStatusServ, &QPushButton::clicked, this, [this, &c] {
        if (!refusedBySettings(false))
            dialogs::attempt([&c] { c.btnStatusServClick(); });
    });
    connect(btatualizarnfe, &QPushButton::clicked, this,
            [&c] { dialogs::attempt([&c] { c.btatualizarnfeClick(); }); });
    connect(btnImprimir, &QPushButton::clicked, this,
            [&c] { dialogs::attempt([&c] { c.btnImprimirClick(); }); });
    connect(btnCancelarChave, &QPushButton::clicked, this,
            [&c] { dialogs::attempt([&c] { c.btnCancelarChaveClick(); }); });
    connect(btnInutilizar, &QPushButton::clicked, this,
            [&c] { dialogs::attempt([&c] { c.btnInutilizarClick(); }); });
    connect(settings->sbtnNumSerie, &QAbstractButton::clicked, this,
            [&c] { dialogs::attempt([&c] { c.sbtnNumSerieClick(); }); });
    connect(settings->btnDataValidade, &QAbstractButton::clicked, this,
            [&c] { dialogs::attempt([&c] { c.btnDataValidadeClick(); }); });
    connect(btMontar, &QPushButton::clicked, this,
            [this] { dialogs::attempt([this] { btMontarClick(); }); });
    connect(btnSalvarConfig, &QPushButton::clicked, this,
            [this] { dialogs::attempt([this] { btnSalvarConfigClick(); }); });
    if (nfeWindow) {
        connect(Button1, &QPushButton::clicked, this,
                [&c] { dialogs::attempt([&c] { c.Button1Click(); }); });
        connect(Button2, &QPushButton::clicked, this,
                [&c] { dialogs::attempt([&c] { c.Button2Click(); }); });
        onExit(cbfreteconta, [this] {
            const CarrierFields carrier =
                MaintenanceCommands::cbfretecontaExit(cbfreteconta->currentText());
            edrazaotransp->setText(carrier.razao);
            edendtransp->setText(carrier.endereco);
            edcidadetransp->setText(carrier.cidade);
            eduftransp->setText(carrier.uf);
            edcnpjcpftransp->setText(carrier.cnpjCpf);
            edietransp->setText(carrier.ie);
            edqtdtransp->setText(carrier.quantidade);
        });
        // Leaving one of the volumes' fields refuses what it holds, there;
        // another one's refusal waits for its own exit or the send.
        for (QLineEdit* e : {edqtdtransp, edpesoBtransp, edpesoLtransp})
            onExit(e, [this, e] {
                const FieldRefusal refused = NfeIssue::volumesRefusal(fields());
                if (refused && volumesField(refused) == e)
                    refuse(e, refused.message);
            });
    }

    // Creation: the settings file into the tabs and the component. A file
    // whose schemas are missing is told now, naming the setting to correct,
    // rather than at the first send.
    const IssuingSettings loaded =
        IssuingSettings::load(IssuingSettings::iniPath(), nfeWindow, shopState());
    settings->fill(loaded);
    applySettings();
    settingsProblem_ = loaded.schemaProblem();
    if (!settingsProblem_.isEmpty())
        dialogs::warn(settingsProblem_);
    if (!loaded.unreadSecrets.isEmpty())
        dialogs::warn(loaded.unreadSecrets);
    pgRespostas->setCurrentIndex(0);
    pgConfig->setCurrentIndex(0);
    watchTaxInputs();
}

IssuingWindow::~IssuingWindow() {
    QvNFe1.OnStatusChange = nullptr;
    QvNFe1.OnGerarLog = nullptr;
}

void IssuingWindow::buildDocumentTabs() {
    const bool nfe = nfeWindow_;
    // "Destinatário"
    auto* dest = new QWidget(pgConfig);
    auto* df = new QFormLayout(dest);
    edtDestCNPJ = edit(dest, "edtDestCNPJ");
    df->addRow(nfe ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), edtDestCNPJ);
    if (nfe) {
        edtDestIE = edit(dest, "edtDestIE");
        df->addRow(QStringLiteral("Insc.Est."), edtDestIE);
    }
    edtDestRazao = edit(dest, "edtDestRazao");
    df->addRow(nfe ? QStringLiteral("Razão Social") : QStringLiteral("Nome"), edtDestRazao);
    if (nfe) {
        edtDestFantasia = edit(dest, "edtDestFantasia");
        df->addRow(QStringLiteral("Fantasia"), edtDestFantasia);
    }
    edtDestFone = edit(dest, "edtDestFone");
    df->addRow(QStringLiteral("Fone"), edtDestFone);
    edtDestCEP = edit(dest, "edtDestCEP");
    df->addRow(QStringLiteral("CEP"), edtDestCEP);
    edtDestLogradouro = edit(dest, "edtDestLogradouro");
    df->addRow(QStringLiteral("Logradouro"), edtDestLogradouro);
    edtDestNumero = edit(dest, "edtDestNumero");
    df->addRow(QStringLiteral("Número"), edtDestNumero);
    edtDestComp = edit(dest, "edtDestComp");
    df->addRow(QStringLiteral("Complemento"), edtDestComp);
    edtDestBairro = edit(dest, "edtDestBairro");
    df->addRow(QStringLiteral("Bairro"), edtDestBairro);
    edtDestCodCidade = edit(dest, "edtDestCodCidade");
    df->addRow(QStringLiteral("Cód. Cidade"), edtDestCodCidade);
    edtDestCidade = edit(dest, "edtDestCidade");
    df->addRow(QStringLiteral("Cidade"), edtDestCidade);
    edtDestUF = edit(dest, "edtDestUF");
    df->addRow(QStringLiteral("UF"), edtDestUF);
    cbIndIEDest = list(dest, "cbIndIEDest",
                       {QStringLiteral("1-Possui IE"), QStringLiteral("2-ISENTO"),
                        QStringLiteral("9-Não possui IE")},
                       0);
    df->addRow(QStringLiteral("Indicador IE"), cbIndIEDest);
    pgConfig->addTab(dest, QStringLiteral("Destinatário"));

    // "NFe"
    const IssuingFields& d = extra_;
    auto* doc = new QWidget(pgConfig);
    auto* nf = new QFormLayout(doc);
    edNatureza = edit(doc, "edNatureza", d.edNatureza);
    nf->addRow(QStringLiteral("Natureza da Operação"), edNatureza);
    edModelo = edit(doc, "edModelo", d.edModelo);
    nf->addRow(QStringLiteral("Modelo"), edModelo);
    edSerie = edit(doc, "edSerie", d.edSerie);
    nf->addRow(QStringLiteral("Série"), edSerie);
    edNota = edit(doc, "edNota");
    nf->addRow(QStringLiteral("Número"), edNota);
    edEmissao = edit(doc, "edEmissao");
    nf->addRow(QStringLiteral("Emissão"), edEmissao);
    cbPagamento = list(doc, "cbPagamento",
                       {QStringLiteral("0 - À vista"), QStringLiteral("1 - À prazo"),
                        QStringLiteral("2 - Outros")},
                       0);
    nf->addRow(QStringLiteral("Pagamento"), cbPagamento);
    // A sale's note declares the kinds the sale was paid in: they are shown
    // here, and "Pagamento" is no choice then.
    tbPagamentos = controls::named<QTableWidget>(doc, "tbPagamentos");
    tbPagamentos->setColumnCount(2);
    tbPagamentos->setHorizontalHeaderLabels(
        {QStringLiteral("Forma de pagamento"), QStringLiteral("Valor")});
    tbPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbPagamentos->setFocusPolicy(Qt::NoFocus);
    tbPagamentos->verticalHeader()->hide();
    tbPagamentos->verticalHeader()->setDefaultSectionSize(tbPagamentos->fontMetrics().height() + 8);
    tbPagamentos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tbPagamentos->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    nf->addRow(QStringLiteral("Pagamentos da venda"), tbPagamentos);
    nf->setRowVisible(tbPagamentos, false);
    cbImpressao = list(doc, "cbImpressao",
                       {QStringLiteral("0 - Sem Geração"), QStringLiteral("1 - Retrato"),
                        QStringLiteral("2 - Paisagem")},
                       1);
    nf->addRow(QStringLiteral("Impressão"), cbImpressao);
    if (nfe) {
        cbtipo =
            list(doc, "cbtipo", {QStringLiteral("0 - Entrada"), QStringLiteral("1 - Saída")}, 1);
        nf->addRow(QStringLiteral("Tipo"), cbtipo);
        cbfinalidade = editableList(doc, "cbfinalidade",
                                    {QStringLiteral("1-SAÍDA"), QStringLiteral("4-DEVOLUÇÃO")},
                                    QStringLiteral("1-SAÍDA"));
        nf->addRow(QStringLiteral("Finalidade"), cbfinalidade);
    }
    edCfop = edit(doc, "edCfop", d.edCfop);
    nf->addRow(QStringLiteral("CFOP"), edCfop);
    edBaseIcms = shownOnly(edit(doc, "edBaseIcms", d.edBaseIcms));
    nf->addRow(QStringLiteral("Base ICMS"), edBaseIcms);
    edValorIcms = shownOnly(edit(doc, "edValorIcms", d.edValorIcms));
    nf->addRow(QStringLiteral("Valor ICMS"), edValorIcms);
    edValorProdutos = edit(doc, "edValorProdutos", d.edValorProdutos);
    nf->addRow(QStringLiteral("Valor Produtos"), edValorProdutos);
    edValorNota = edit(doc, "edValorNota", d.edValorNota);
    nf->addRow(QStringLiteral("Valor Nota"), edValorNota);
    pgConfig->addTab(doc, QStringLiteral("NFe"));

    // "Produtos"
    auto* items = new QWidget(pgConfig);
    auto* pf = new QFormLayout(items);
    lbtipo = controls::named<QLabel>(items, "lbtipo");
    lbtipo->setText(d.lbtipo);
    pf->addRow(QStringLiteral("Tipo de movimento"), lbtipo);
    auto* normal = new QGroupBox(QStringLiteral("Regime Normal"), items);
    auto* nform = new QFormLayout(normal);
    // What the items carry is shown once the document is known (showTax).
    edCst = shownOnly(edit(normal, "edCst"));
    nform->addRow(QStringLiteral("CST"), edCst);
    edBaseProduto = shownOnly(edit(normal, "edBaseProduto"));
    nform->addRow(QStringLiteral("Base"), edBaseProduto);
    edAliquota = edit(normal, "edAliquota", d.edAliquota);
    nform->addRow(QStringLiteral("Alíquota"), edAliquota);
    edIcmsProduto = shownOnly(edit(normal, "edIcmsProduto"));
    nform->addRow(QStringLiteral("ICMS"), edIcmsProduto);
    pf->addRow(normal);
    auto* simples = new QGroupBox(QStringLiteral("Simples"), items);
    auto* sform = new QFormLayout(simples);
    edCSOSN = shownOnly(edit(simples, "edCSOSN"));
    sform->addRow(QStringLiteral("CSOSN"), edCSOSN);
    pf->addRow(simples);
    tbIcms = controls::named<QTableWidget>(items, "tbIcms");
    tbIcms->setColumnCount(int(NoteIcms::rowCaptions().size()));
    tbIcms->setHorizontalHeaderLabels(NoteIcms::rowCaptions());
    tbIcms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbIcms->verticalHeader()->hide();
    tbIcms->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tbIcms->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tbIcms->setMinimumHeight(140);
    pf->addRow(new QLabel(QStringLiteral("ICMS dos itens"), items));
    pf->addRow(tbIcms);
    pgConfig->addTab(items, QStringLiteral("Produtos"));

    if (nfe) {
        auto* carrier = new QWidget(pgConfig);
        auto* tf = new QFormLayout(carrier);
        cbfreteconta =
            editableList(carrier, "cbfreteconta",
                         {QStringLiteral("0 - Emitente"), QStringLiteral("1 - Destinatário"),
                          QStringLiteral("2 - Terceiros"), QStringLiteral("9 - Sem frete")},
                         QStringLiteral("0 - Emitente"));
        cbfreteconta->setCurrentIndex(0);
        tf->addRow(QStringLiteral("Frete por Conta"), cbfreteconta);
        const auto add = [&](QLineEdit*& e, const char* name, const QString& label,
                             const QString& text = QString()) {
            e = edit(carrier, name, text);
            tf->addRow(label, e);
        };
        add(edrazaotransp, "edrazaotransp", QStringLiteral("Razão Social"));
        add(edcnpjcpftransp, "edcnpjcpftransp", QStringLiteral("CNPJ / CPF"));
        add(edietransp, "edietransp", QStringLiteral("Insc.Est."));
        add(edendtransp, "edendtransp", QStringLiteral("Endereço"));
        add(edcidadetransp, "edcidadetransp", QStringLiteral("Cidade"));
        add(eduftransp, "eduftransp", QStringLiteral("UF"));
        add(edplaca, "edplaca", QStringLiteral("Placa"));
        add(edufplaca, "edufplaca", QStringLiteral("UF"));
        add(edcodantt, "edcodantt", QStringLiteral("Cód. ANTT"));
        add(edqtdtransp, "edqtdtransp", QStringLiteral("Quantidade"));
        add(edespecietransp, "edespecietransp", QStringLiteral("Espécie"));
        add(edmarcatransp, "edmarcatransp", QStringLiteral("Marca"));
        add(ednrtransp, "ednrtransp", QStringLiteral("Numeração"));
        add(edpesoBtransp, "edpesoBtransp", QStringLiteral("Peso Bruto"), d.edpesoBtransp);
        add(edpesoLtransp, "edpesoLtransp", QStringLiteral("Peso Líquido"), d.edpesoLtransp);
        pgConfig->addTab(carrier, QStringLiteral("Transportadora"));
    }

    auto* invoice = new QWidget(pgConfig);
    auto* ff = new QFormLayout(invoice);
    ednrfatura = edit(invoice, "ednrfatura", d.ednrfatura);
    ff->addRow(QStringLiteral("Número"), ednrfatura);
    edvlrfatura = edit(invoice, "edvlrfatura", d.edvlrfatura);
    ff->addRow(QStringLiteral("Valor Original"), edvlrfatura);
    edvlrdescfatura = edit(invoice, "edvlrdescfatura", d.edvlrdescfatura);
    ff->addRow(QStringLiteral("Valor Desconto"), edvlrdescfatura);
    edvlrliqfatura = edit(invoice, "edvlrliqfatura", d.edvlrliqfatura);
    ff->addRow(QStringLiteral("Valor Liquido"), edvlrliqfatura);
    edvenctofatura = edit(invoice, "edvenctofatura", d.edvenctofatura);
    ff->addRow(QStringLiteral("Vencimento"), edvenctofatura);
    tbParcelas = controls::named<QTableWidget>(invoice, "tbParcelas");
    tbParcelas->setColumnCount(3);
    tbParcelas->setHorizontalHeaderLabels(
        {QStringLiteral("Parcela"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    tbParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbParcelas->verticalHeader()->hide();
    ff->addRow(QStringLiteral("Parcelas"), tbParcelas);
    pgConfig->addTab(invoice, QStringLiteral("Fatura"));
    watchMoneyFields();
    showPayments(extra_.pagamentos);
}

QList<std::pair<QLineEdit*, QString>> IssuingWindow::moneyEdits() const {
    return {{edValorProdutos, QStringLiteral("Valor Produtos")},
            {edValorNota, QStringLiteral("Valor Nota")},
            {edvlrfatura, QStringLiteral("Valor Original")},
            {edvlrdescfatura, QStringLiteral("Valor Desconto")},
            {edvlrliqfatura, QStringLiteral("Valor Liquido")}};
}

void IssuingWindow::watchMoneyFields() {
    // A money field left with a text that is no amount is refused there (a
    // throw: the clerk is put back on it, its text selected); what was
    // typed is never rewritten.
    for (const auto& [e, caption] : moneyEdits())
        onExit(e, [e, caption] {
            if (!e->text().trimmed().isEmpty())
                ReadTypedMoney(caption, e->text());
        });
}

void IssuingWindow::watchTaxInputs() {
    connect(edAliquota, &QLineEdit::textChanged, this, [this] { showTaxWhileShown(); });
    for (int i = 0; QRadioButton* regime = settings->rbCRT->item(i); ++i)
        connect(regime, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                showTaxWhileShown();
        });
    // A rate that is no number is refused where it was typed.
    onExit(edAliquota,
           [this] { ReadTypedNumberOr0(QStringLiteral("Alíquota"), edAliquota->text()); });
}

void IssuingWindow::showTaxWhileShown() {
    if (isVisible() && !fillingFields_)
        dialogs::attempt([this] { showTax(); });
}

const std::vector<IssuedItem>& IssuingWindow::items() {
    if (!extra_.itens)
        extra_.itens =
            NoteParts::readItems(connection(), lbvenda->text(), lbtipo->text(), extra_.favorecido);
    return *extra_.itens;
}

void IssuingWindow::readItemsAgain() {
    extra_.itens.reset();
}

void IssuingWindow::showTax() {
    if (!dm)
        return;
    NoteIcms::Shown shown;
    try {
        shown = NoteIcms::of(items(), fields()).shown();
    } catch (const ConversionError&) {
        // A rate that is no number: no tax is shown until it reads.
    }
    edCst->setText(shown.cst);
    edBaseProduto->setText(shown.base);
    edIcmsProduto->setText(shown.icms);
    edCSOSN->setText(shown.csosn);
    edBaseIcms->setText(shown.baseTotal);
    edValorIcms->setText(shown.icmsTotal);
    showRows(tbIcms, shown.rows, 3);
}

void IssuingWindow::showRows(QTableWidget* grid, const QList<QStringList>& rows,
                             int firstAmountColumn) {
    // The same items under another rate change a few cells: only those are
    // written, and the grid is drawn once for all of them.
    grid->setUpdatesEnabled(false);
    if (grid->rowCount() != int(rows.size())) {
        grid->clearContents();
        grid->setRowCount(int(rows.size()));
    }
    for (int row = 0; row < int(rows.size()); ++row)
        for (int column = 0; column < int(rows[row].size()); ++column) {
            const QString& text = rows[row][column];
            if (QTableWidgetItem* cell = grid->item(row, column)) {
                if (cell->text() != text)
                    cell->setText(text);
                continue;
            }
            auto* cell = new QTableWidgetItem(text);
            if (column >= firstAmountColumn)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(row, column, cell);
        }
    grid->setUpdatesEnabled(true);
}

void IssuingWindow::setRegime(int rbCRT) {
    fillingFields_ = true;
    settings->rbCRT->setItemIndex(rbCRT);
    fillingFields_ = false;
}

QList<std::pair<QWidget*, QString>> IssuingWindow::refusableFields() const {
    QList<std::pair<QWidget*, QString>> out;
    for (const auto& [e, caption] : moneyEdits())
        out.append({e, caption});
    out.append({edvenctofatura, QStringLiteral("Vencimento")});
    return out;
}

QLineEdit* IssuingWindow::volumesField(const FieldRefusal& refused) const {
    if (refused.field == NfeIssue::grossWeightField())
        return edpesoBtransp;
    if (refused.field == NfeIssue::netWeightField())
        return edpesoLtransp;
    return edqtdtransp;
}

bool IssuingWindow::refusedVolumes() {
    if (!edqtdtransp)
        return false;
    const FieldRefusal refused = NfeIssue::volumesRefusal(fields());
    if (!refused)
        return false;
    QLineEdit* field = volumesField(refused);
    pgConfig->setCurrentWidget(field->parentWidget());
    refuse(field, refused.message);
    return true;
}

bool IssuingWindow::refusedFields() {
    const FieldRefusal refused = NfeIssue::fieldRefusal(fields());
    if (!refused)
        return false;
    for (const auto& [e, caption] : refusableFields())
        if (caption == refused.field) {
            // The field may lie on another tab: that tab is shown first.
            for (int i = 0; i < pgConfig->count(); ++i)
                if (pgConfig->widget(i)->isAncestorOf(e))
                    pgConfig->setCurrentIndex(i);
            refuse(e, refused.message);
        }
    return true;
}

void IssuingWindow::buildButtons(QWidget* box) {
    auto* grid = new QGridLayout;
    const auto button = [&](const char* name, const QString& caption, int row, int column) {
        auto* b = controls::named<QPushButton>(box, name);
        b->setText(caption);
        grid->addWidget(b, row, column);
        return b;
    };
    btnStatusServ = button("btnStatusServ", QStringLiteral(" Status de Serviço"), 0, 0);
    btatualizarnfe = button("btatualizarnfe", QStringLiteral("Atualizar NFE"), 0, 1);
    btnConsultarChave = button("btnConsultarChave", QStringLiteral("Download XML"), 0, 2);
    btnImprimir = button("btnImprimir", QStringLiteral("Imprimir NF-e"), 1, 0);
    btnCancelarChave = button("btnCancelarChave", QStringLiteral("Cancelar NFe"), 1, 1);
    btnInutilizar = button("btnInutilizar", QStringLiteral("Inutilizar Numeração"), 1, 2);
    btMontar = button("btMontar", QStringLiteral("Montar/Enviar NFe"), 2, 0);
    btnSalvarConfig = button("btnSalvarConfig", QStringLiteral("Salvar Configurações"), 2, 1);
    if (nfeWindow_) {
        Button1 = button("Button1", QStringLiteral("Carta de Correção"), 3, 0);
        Button2 = button("Button2", QStringLiteral("Notas Fiscais"), 3, 1);
    }
    static_cast<QVBoxLayout*>(box->layout())->addLayout(grid);
}

Connection& IssuingWindow::connection() {
    return dm->ZConnection1;
}

BuildOptions IssuingWindow::buildOptions() const {
    BuildOptions o;
    o.autXmlCnpj = kAutXmlCnpj;
    o.respTecCnpj = kRespTec.cnpj;
    o.respTecContato = kRespTec.contato;
    o.respTecEmail = kRespTec.email;
    o.respTecFone = kRespTec.fone;
    return o;
}

void IssuingWindow::applySettings() {
    applied_ = settings->read();
    applied_.apply(QvNFe1, nfeWindow_, printer_.get());
    settings->RefreshSslCombos(QvNFe1);
    if (componentPreparation())
        componentPreparation()(QvNFe1);
}

QString IssuingWindow::issueProblem() const {
    return applied_.issueProblem(nfeWindow_);
}

bool IssuingWindow::refusedBySettings(bool note) const {
    const QString problem = note ? issueProblem() : applied_.exchangeProblem();
    if (problem.isEmpty())
        return false;
    dialogs::warn(problem);
    return true;
}

void IssuingWindow::btnSalvarConfigClick() {
    const IssuingSettings s = settings->read();
    s.save(IssuingSettings::iniPath(), nfeWindow_);
    settingsProblem_.clear();
    applySettings();
}

void IssuingWindow::selectModel(int index) {
    settings->cbModeloDF->setCurrentIndex(index);
}

IssuingFields IssuingWindow::fields() const {
    IssuingFields f = extra_;
    const IssuingSettingsTabs& s = *settings;
    f.edtEmitCNPJ = s.edtEmitCNPJ->text();
    f.edtEmitIE = s.edtEmitIE->text();
    f.edtEmitRazao = s.edtEmitRazao->text();
    f.edtEmitFantasia = s.edtEmitFantasia->text();
    f.edtEmitFone = s.edtEmitFone->text();
    f.edtEmitCEP = s.edtEmitCEP->text();
    f.edtEmitLogradouro = s.edtEmitLogradouro->text();
    f.edtEmitNumero = s.edtEmitNumero->text();
    f.edtEmitComp = s.edtEmitComp->text();
    f.edtEmitBairro = s.edtEmitBairro->text();
    f.edtEmitCodCidade = s.edtEmitCodCidade->text();
    f.edtEmitCidade = s.edtEmitCidade->text();
    f.edtEmitUF = s.edtEmitUF->text();
    f.rbCRT = s.rbCRT->itemIndex();
    f.edtDestCNPJ = edtDestCNPJ->text();
    f.edtDestIE = textOf(edtDestIE, f.edtDestIE);
    f.edtDestRazao = edtDestRazao->text();
    f.edtDestFantasia = textOf(edtDestFantasia, f.edtDestFantasia);
    f.edtDestFone = edtDestFone->text();
    f.edtDestCEP = edtDestCEP->text();
    f.edtDestLogradouro = edtDestLogradouro->text();
    f.edtDestNumero = edtDestNumero->text();
    f.edtDestComp = edtDestComp->text();
    f.edtDestBairro = edtDestBairro->text();
    f.edtDestCodCidade = edtDestCodCidade->text();
    f.edtDestCidade = edtDestCidade->text();
    f.edtDestUF = edtDestUF->text();
    f.cbIndIEDest = cbIndIEDest->currentIndex();
    f.edNatureza = edNatureza->text();
    f.edModelo = edModelo->text();
    f.edSerie = edSerie->text();
    f.edNota = edNota->text();
    f.edEmissao = edEmissao->text();
    f.cbPagamento = cbPagamento->currentText();
    f.cbImpressao = cbImpressao->currentText();
    f.edCfop = edCfop->text();
    f.edBaseIcms = edBaseIcms->text();
    f.edValorIcms = edValorIcms->text();
    f.edValorProdutos = edValorProdutos->text();
    f.edValorNota = edValorNota->text();
    if (cbtipo)
        f.cbtipo = cbtipo->currentIndex();
    if (cbfinalidade)
        f.cbfinalidade = cbfinalidade->currentText();
    f.lbtipo = lbtipo->text();
    f.edAliquota = edAliquota->text();
    if (cbfreteconta) {
        f.cbfreteconta = cbfreteconta->currentIndex();
        f.edrazaotransp = edrazaotransp->text();
        f.edcnpjcpftransp = edcnpjcpftransp->text();
        f.edietransp = edietransp->text();
        f.edendtransp = edendtransp->text();
        f.edcidadetransp = edcidadetransp->text();
        f.eduftransp = eduftransp->text();
        f.edplaca = edplaca->text();
        f.edufplaca = edufplaca->text();
        f.edcodantt = edcodantt->text();
        f.edqtdtransp = edqtdtransp->text();
        f.edespecietransp = edespecietransp->text();
        f.edmarcatransp = edmarcatransp->text();
        f.ednrtransp = ednrtransp->text();
        f.edpesoBtransp = edpesoBtransp->text();
        f.edpesoLtransp = edpesoLtransp->text();
    }
    f.ednrfatura = ednrfatura->text();
    f.edvlrfatura = edvlrfatura->text();
    f.edvlrdescfatura = edvlrdescfatura->text();
    f.edvlrliqfatura = edvlrliqfatura->text();
    f.edvenctofatura = edvenctofatura->text();
    f.memoObs = memoObs->toPlainText();
    f.edchaveNE = textOf(edchaveNE, f.edchaveNE);
    f.lbvenda = lbvenda->text();
    return f;
}

void IssuingWindow::setFields(const IssuingFields& f) {
    // The tax is shown once, for all the fields, at the end.
    fillingFields_ = true;
    extra_ = f;
    IssuingSettingsTabs& s = *settings;
    s.edtEmitCNPJ->setText(f.edtEmitCNPJ);
    s.edtEmitIE->setText(f.edtEmitIE);
    s.edtEmitRazao->setText(f.edtEmitRazao);
    s.edtEmitFantasia->setText(f.edtEmitFantasia);
    s.edtEmitFone->setText(f.edtEmitFone);
    s.edtEmitCEP->setText(f.edtEmitCEP);
    s.edtEmitLogradouro->setText(f.edtEmitLogradouro);
    s.edtEmitNumero->setText(f.edtEmitNumero);
    s.edtEmitComp->setText(f.edtEmitComp);
    s.edtEmitBairro->setText(f.edtEmitBairro);
    s.edtEmitCodCidade->setText(f.edtEmitCodCidade);
    s.edtEmitCidade->setText(f.edtEmitCidade);
    s.edtEmitUF->setText(f.edtEmitUF);
    s.rbCRT->setItemIndex(f.rbCRT);
    edtDestCNPJ->setText(f.edtDestCNPJ);
    setText(edtDestIE, f.edtDestIE);
    edtDestRazao->setText(f.edtDestRazao);
    setText(edtDestFantasia, f.edtDestFantasia);
    edtDestFone->setText(f.edtDestFone);
    edtDestCEP->setText(f.edtDestCEP);
    edtDestLogradouro->setText(f.edtDestLogradouro);
    edtDestNumero->setText(f.edtDestNumero);
    edtDestComp->setText(f.edtDestComp);
    edtDestBairro->setText(f.edtDestBairro);
    edtDestCodCidade->setText(f.edtDestCodCidade);
    edtDestCidade->setText(f.edtDestCidade);
    edtDestUF->setText(f.edtDestUF);
    cbIndIEDest->setCurrentIndex(f.cbIndIEDest);
    edNatureza->setText(f.edNatureza);
    edModelo->setText(f.edModelo);
    edSerie->setText(f.edSerie);
    edNota->setText(f.edNota);
    edEmissao->setText(f.edEmissao);
    cbPagamento->setCurrentIndex(cbPagamento->findText(f.cbPagamento));
    cbImpressao->setCurrentIndex(cbImpressao->findText(f.cbImpressao));
    edCfop->setText(f.edCfop);
    edBaseIcms->setText(f.edBaseIcms);
    edValorIcms->setText(f.edValorIcms);
    edValorProdutos->setText(f.edValorProdutos);
    edValorNota->setText(f.edValorNota);
    if (cbtipo)
        cbtipo->setCurrentIndex(f.cbtipo);
    if (cbfinalidade)
        cbfinalidade->setEditText(f.cbfinalidade);
    lbtipo->setText(f.lbtipo);
    edAliquota->setText(f.edAliquota);
    if (cbfreteconta) {
        cbfreteconta->setCurrentIndex(f.cbfreteconta);
        edrazaotransp->setText(f.edrazaotransp);
        edcnpjcpftransp->setText(f.edcnpjcpftransp);
        edietransp->setText(f.edietransp);
        edendtransp->setText(f.edendtransp);
        edcidadetransp->setText(f.edcidadetransp);
        eduftransp->setText(f.eduftransp);
        edplaca->setText(f.edplaca);
        edufplaca->setText(f.edufplaca);
        edcodantt->setText(f.edcodantt);
        edqtdtransp->setText(f.edqtdtransp);
        edespecietransp->setText(f.edespecietransp);
        edmarcatransp->setText(f.edmarcatransp);
        ednrtransp->setText(f.ednrtransp);
        edpesoBtransp->setText(f.edpesoBtransp);
        edpesoLtransp->setText(f.edpesoLtransp);
    }
    ednrfatura->setText(f.ednrfatura);
    edvlrfatura->setText(f.edvlrfatura);
    edvlrdescfatura->setText(f.edvlrdescfatura);
    edvlrliqfatura->setText(f.edvlrliqfatura);
    edvenctofatura->setText(f.edvenctofatura);
    tbParcelas->setRowCount(int(f.parcelas.size()));
    for (int i = 0; i < int(f.parcelas.size()); ++i) {
        const Instalment& p = f.parcelas[i];
        const QString cells[] = {Instalment::number(i), TextOfDate(p.vencto),
                                 FormatMoney(p.liquido.ToDouble())};
        for (int column = 0; column < 3; ++column)
            tbParcelas->setItem(i, column, new QTableWidgetItem(cells[column]));
    }
    showPayments(f.pagamentos);
    memoObs->setPlainText(f.memoObs);
    setText(edchaveNE, f.edchaveNE);
    lbvenda->setText(f.lbvenda);
    fillingFields_ = false;
    // Another document, or another rate: what its note will carry.
    showTaxWhileShown();
}

void IssuingWindow::showPayments(const QList<KindPayment>& payments) {
    // The NFC-e always declares its sale's kinds; an NF-e does when it is a
    // sale's, and its window lists them in place of "Pagamento". Otherwise
    // the note is paid as "Pagamento" says.
    const bool salesKinds = !nfeWindow_ || !payments.isEmpty();
    cbPagamento->setEnabled(!salesKinds);
    cbPagamento->setToolTip(salesKinds ? QStringLiteral("A nota declara as formas de pagamento "
                                                        "da venda")
                                       : QString());
    QList<QStringList> rows;
    for (const KindPayment& p : payments)
        rows << QStringList{TPagToText(p.tPag) + QStringLiteral(" - ") +
                                TPagToDescription(p.tPag, QString()),
                            FormatMoney(p.vPag.ToDouble())};
    showRows(tbPagamentos, rows, 1);
    // As tall as its rows, up to four: the totals below stay in sight.
    int height =
        tbPagamentos->horizontalHeader()->sizeHint().height() + 2 * tbPagamentos->frameWidth();
    for (int row = 0; row < std::min(int(rows.size()), 4); ++row)
        height += tbPagamentos->rowHeight(row);
    tbPagamentos->setFixedHeight(height);
    auto* form = static_cast<QFormLayout*>(tbPagamentos->parentWidget()->layout());
    form->setRowVisible(tbPagamentos, !payments.isEmpty());
    form->setRowVisible(cbPagamento, payments.isEmpty());
}

void IssuingWindow::showResult(const IssueResult& result) {
    if (!result.dados.isEmpty())
        pgRespostas->addDados(result.dados);
    if (!result.message.isEmpty())
        dialogs::inform(result.message);
    if (!result.printFailure.isEmpty())
        dialogs::error(
            QStringLiteral("A nota foi autorizada e registrada, mas não foi impressa: ") +
            result.printFailure);
}

} // namespace qv::nfe
