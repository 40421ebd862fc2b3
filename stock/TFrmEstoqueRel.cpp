/*
 * Gathers the filters of the stock movement report and previews the result. The exit checks look
 * up a typed counterpart or product code and put its name in a label. On Ok, filters() copies the
 * fields into a StockReportFilters, StockReportQuery runs one of the two queries with it and
 * returns the title, and a StockReport built on that same query goes to the preview. The radio
 * buttons and the break box decide which query and which kind of report are used. The period and
 * the list of groups are filled the first time the window is shown, not in the constructor.
 */
#include "stock/TFrmEstoqueRel.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/WindowRegistry.h"
#include "stock/PartyNames.h"
#include "stock/StockReport.h"
#include "stock/StockReportQuery.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmEstoqueRel);

// Both queries are created on dm's connection, so the data module must exist before this window is
// built. They stay unused until bt1Click hands one of them to StockReportQuery.
TFrmEstoqueRel::TFrmEstoqueRel(QWidget* parent)
    : FormBase(parent),
      qrMovEstoque_(std::make_unique<Query>(dm->ZConnection1, QStringLiteral("qrMovEstoque"))),
      Query1_(std::make_unique<Query>(dm->ZConnection1, QStringLiteral("Query1"))) {
    setObjectName(QStringLiteral("FrmEstoqueRel"));
    setWindowTitle(QStringLiteral("Movimentação Estoque - Sintético"));

    medatainicial = named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = named<MaskedDateEdit>(this, "medatafinal");
    auto* who = named<QGroupBox>(this, "GroupBox3");
    rbcliente = named<QRadioButton>(who, "rbcliente");
    rbcliente->setText(QStringLiteral("Cliente"));
    // One of the two is always checked, because edclienteExit and the F10 key read this choice to
    // decide between clients and suppliers.
    rbcliente->setChecked(true);
    rbfornecedor = named<QRadioButton>(who, "rbfornecedor");
    rbfornecedor->setText(QStringLiteral("Fornecedor"));
    auto* whoLayout = new QHBoxLayout(who);
    whoLayout->addWidget(rbcliente);
    whoLayout->addWidget(rbfornecedor);
    edcliente = named<QLineEdit>(this, "edcliente");
    lbfavorecido = named<QLabel>(this, "lbfavorecido");
    lbfavorecido->setMinimumWidth(240);
    edproduto = named<QLineEdit>(this, "edproduto");
    lbproduto = named<QLabel>(this, "lbproduto");
    lbproduto->setMinimumWidth(240);
    cbtipo = combo(this, "cbtipo");
    cbtipo->addItems(StockReportQuery::typeTexts());
    // Adding items to an empty combo selects the first one. Index -1 undoes that, so the type
    // filter stays empty until the user picks one.
    cbtipo->setCurrentIndex(-1);
    cbtipo->setMinimumContentsLength(30);
    cbgrupo = combo(this, "cbgrupo");
    cbgrupo->setMinimumContentsLength(30);
    eddoc = upperEdit(this, "eddoc");
    // A code of six digits and a document of fifteen characters show whole.
    for (QLineEdit* e : {edcliente, edproduto})
        e->setMinimumWidth(90);
    eddoc->setMinimumWidth(150);
    chquebrar = named<QCheckBox>(this, "chquebrar");
    chquebrar->setText(QStringLiteral("Quebrar por Tipo de Movimento"));

    auto* options = named<QGroupBox>(this, "GroupBox1");
    options->setTitle(QStringLiteral("Opção de Relatório"));
    rb5 = named<QRadioButton>(options, "rb5");
    rb5->setText(QStringLiteral("&1 - Produtos"));
    rb5->setChecked(true);
    rb6 = named<QRadioButton>(options, "rb6");
    rb6->setText(QStringLiteral("&2 - Fornecedores"));
    rb3 = named<QRadioButton>(options, "rb3");
    rb3->setText(QStringLiteral("&3 - Favorecido"));
    auto* opt = new QVBoxLayout(options);
    for (QRadioButton* r : {rb5, rb6, rb3})
        opt->addWidget(r);
    // clicked comes from the user and not from setChecked, so the preselection above clears
    // nothing. A click on the option already chosen does run rb5Click again.
    connect(rb5, &QRadioButton::clicked, this, &TFrmEstoqueRel::rb5Click);

    bt1 = named<QPushButton>(this, "bt1");
    bt1->setText(QStringLiteral("&Ok"));
    bt2 = named<QPushButton>(this, "bt2");
    bt2->setText(QStringLiteral("Sai&r"));
    // A push button in a QDialog is an auto-default one, so Enter pressed in a filter field would
    // trigger it. Turning this off leaves Enter to the fields.
    for (QPushButton* b : {bt1, bt2})
        b->setAutoDefault(false);
    connect(bt1, &QPushButton::clicked, this, &TFrmEstoqueRel::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::reject);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Período")), 0, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à")));
    period->addWidget(medatafinal);
    period->addStretch();
    g->addLayout(period, 0, 1, 1, 2);
    g->addWidget(who, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("F10 Cliente/Fornecedor")), 2, 0);
    g->addWidget(edcliente, 2, 1);
    g->addWidget(lbfavorecido, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("F10 consulta Produto")), 3, 0);
    g->addWidget(edproduto, 3, 1);
    g->addWidget(lbproduto, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Tipo do Movimento")), 4, 0);
    g->addWidget(cbtipo, 4, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Grupo de Produtos")), 5, 0);
    g->addWidget(cbgrupo, 5, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Documento")), 6, 0);
    g->addWidget(eddoc, 6, 1, 1, 2, Qt::AlignLeft);
    g->addWidget(chquebrar, 7, 1, 1, 2);
    auto* right = new QVBoxLayout;
    right->addWidget(options);
    right->addStretch();
    right->addWidget(bt1);
    right->addWidget(bt2);
    auto* top = new QHBoxLayout(this);
    top->addLayout(g, 1);
    top->addLayout(right);

    // The end date is checked against the start date, which is why its exit passes both fields
    // while the start date is checked alone.
    onExit(medatainicial, [this] { period::checkStart(medatainicial, QStringLiteral("Atenção")); });
    onExit(medatafinal, [this] {
        period::checkEnd(medatainicial, medatafinal, QStringLiteral("Atenção"),
                         {.clearBothWhenEarlier = true});
    });
    onExit(edcliente, [this] { edclienteExit(); });
    onExit(edproduto, [this] { edprodutoExit(); });
}

TFrmEstoqueRel::~TFrmEstoqueRel() = default;

// Fills in what needs the database or the current day, on the first showing only.
void TFrmEstoqueRel::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // A window that is hidden and shown again gets another show event. Without this test the
    // period would fall back to today and the groups would be added a second time.
    if (shown_)
        return;
    shown_ = true;
    medatainicial->setDate(Clock::today());
    medatafinal->setDate(Clock::today());
    // The dates are set before this, so if the groups can't be read the window still opens with a
    // usable period and an empty group list.
    dialogs::attempt([this] {
        cbgrupo->addItems(StockReportQuery::groupItems(*dm));
        cbgrupo->setCurrentIndex(-1);
    });
}

// Going back to the product report empties the counterpart, product and document filters. The
// period, type, group and break box keep what was chosen.
void TFrmEstoqueRel::rb5Click() {
    edcliente->clear();
    edproduto->clear();
    eddoc->clear();
}

// Looks the code up among clients or suppliers, as the radio button says. An empty field means no
// counterpart filter, so it only clears the name and lets the user go on.
void TFrmEstoqueRel::edclienteExit() {
    if (edcliente->text().isEmpty()) {
        lbfavorecido->clear();
        return;
    }
    const bool client = rbcliente->isChecked();
    if (const auto name = PartyNames::of(
            dm->ZConnection1, client ? PartyNames::Kind::Client : PartyNames::Kind::Supplier,
            edcliente->text())) {
        lbfavorecido->setText(*name);
        return;
    }
    dialogs::inform(client ? QStringLiteral("Cliente não Localizado")
                           : QStringLiteral("Fornecedor não Localizado"));
    // The unknown code is left in the field and the focus goes back to it, so that it can be
    // corrected.
    edcliente->setFocus();
}

// Unlike an unknown counterpart, an unknown product code is erased together with its name and the
// focus is not called back. The report then runs without a product filter.
void TFrmEstoqueRel::edprodutoExit() {
    if (edproduto->text().isEmpty()) {
        lbproduto->clear();
        return;
    }
    if (const auto name = PartyNames::product(dm->ZConnection1, edproduto->text())) {
        lbproduto->setText(*name);
        return;
    }
    dialogs::inform(QStringLiteral("Produto não Localizado"));
    edproduto->clear();
    lbproduto->clear();
}

StockReportFilters TFrmEstoqueRel::filters() const {
    StockReportFilters f;
    // The period counts only when both dates are filled. With one of them blank, inicio and fim
    // both keep the defaults of StockReportFilters.
    if (!medatainicial->isBlank() && !medatafinal->isBlank()) {
        f.inicio = medatainicial->date();
        f.fim = medatafinal->date();
    }
    f.favorecido = edcliente->text();
    // The name is the one edclienteExit left in the label; it is not looked up again here.
    f.favorecidoNome = lbfavorecido->text();
    f.produto = edproduto->text();
    f.grupo = cbgrupo->currentText();
    f.documento = eddoc->text();
    f.tipo = cbtipo->currentText();
    f.quebrar = chquebrar->isChecked();
    return f;
}

// The filters are read once, before anything is queried, so the query and the choice of report
// kind below work from the same values.
void TFrmEstoqueRel::bt1Click() {
    const StockReportFilters f = filters();
    dialogs::attempt([&] {
        const CompanyHeading shop =
            ShopParameters::heading(dm->ZConnection1, session().tradeName());
        // The salesperson report has its own query and leaves early, so a ticked break box does
        // not change its kind.
        if (rb6->isChecked()) {
            const QString title = StockReportQuery::salesBySalesperson(*Query1_, f);
            StockReport report(StockReport::Kind::BySalesperson, title, shop, *Query1_);
            reports::preview(ReportDocument(report), this);
            return;
        }
        const QString title = StockReportQuery::list(*qrMovEstoque_, f);
        qrMovEstoque_->last();
        // The break by type wins over the option chosen: with chquebrar ticked, rb3 gives ByType
        // and not Counterparts. Unticked, rb3 gives Counterparts and rb5 gives Products.
        const StockReport::Kind kind = f.quebrar          ? StockReport::Kind::ByType
                                       : rb3->isChecked() ? StockReport::Kind::Counterparts
                                                          : StockReport::Kind::Products;
        StockReport report(kind, title, shop, *qrMovEstoque_, lbfavorecido->text());
        reports::preview(ReportDocument(report), this);
    });
}

// Handles F10 on the two code fields and returns true once the key is used. For another key, or
// F10 elsewhere, it returns false.
bool TFrmEstoqueRel::formKeyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_F10)
        return false;
    QWidget* focus = QApplication::focusWidget();
    QString picker;
    QLineEdit* field = nullptr;
    if (focus == edcliente) {
        // The picker follows the same radio button as edclienteExit, so a code chosen among
        // suppliers is not looked up among clients afterwards.
        picker = rbcliente->isChecked() ? QStringLiteral("TFrmCadClientes")
                                        : QStringLiteral("TFrmCadfornecedores");
        field = edcliente;
    } else if (focus == edproduto) {
        picker = QStringLiteral("TFrmCadProdutos");
        field = edproduto;
    } else {
        return false;
    }
    WindowRegistry::pick(picker, this, {field});
    return true;
}

} // namespace qv
