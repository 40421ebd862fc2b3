/*
 * Collects the filters for a physical stock listing and previews the result. The constructor
 * builds the controls and then calls FormShow, which fills the group list from the database.
 * Pressing Ok turns the controls into one StockListingFilter, and that same filter both opens
 * query1 and words the title, so heading and rows agree. The printer choice affects the layout
 * alone, not the rows.
 */
#include "registries/TFrmEstoqueFisico.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/StockListingReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadProdutosRel);

namespace {
// The parent decides which buttons exclude each other: Qt makes radio buttons with the same parent
// exclusive. The two group boxes therefore keep separate choices, and picking a printer leaves the
// stock option as it was.
QRadioButton* option(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

TFrmCadProdutosRel::TFrmCadProdutosRel(QWidget* parent)
    : FormBase(parent), query1(dm->ZConnection1, QStringLiteral("query1")) {
    setObjectName(QStringLiteral("FrmCadProdutosRel"));
    setWindowTitle(QStringLiteral("Operacionais - Estoque Físico"));
    cbativo = new QComboBox(this);
    cbativo->setObjectName(QStringLiteral("cbativo"));
    // Being editable, the box can hold text outside its two items, so bt1Click reads the text and
    // not an index.
    cbativo->setEditable(true);
    cbativo->addItems({QStringLiteral("NÃO"), QStringLiteral("SIM")});
    cbativo->setCurrentText(QStringLiteral("SIM"));
    cbgrupo = new QComboBox(this);
    cbgrupo->setObjectName(QStringLiteral("cbgrupo"));
    cbgrupo->setEditable(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ativo"), cbativo);
    form->addRow(QStringLiteral("Grupo de Produtos"), cbgrupo);

    auto* options = new QGroupBox(QStringLiteral("Opção do Relatório"), this);
    rbgeral = option(options, "rbgeral", QStringLiteral("Geral"));
    rbPositivo = option(options, "rbPositivo", QStringLiteral("Positivo"));
    rbzerado = option(options, "rbzerado", QStringLiteral("Zerado/Negativo"));
    rbgeral->setChecked(true);
    auto* ol = new QHBoxLayout(options);
    ol->addWidget(rbgeral);
    ol->addWidget(rbPositivo);
    ol->addWidget(rbzerado);
    auto* printers = new QGroupBox(QStringLiteral("Opção da Impressora"), this);
    rbT = option(printers, "rbT", QStringLiteral("Impressora Térmica"));
    rbL = option(printers, "rbL", QStringLiteral("Impressora Lazer"));
    rbT->setChecked(true);
    auto* pl = new QHBoxLayout(printers);
    pl->addWidget(rbT);
    pl->addWidget(rbL);

    bt1 = new QPushButton(QStringLiteral("&Ok"), this);
    bt1->setObjectName(QStringLiteral("bt1"));
    bt2 = new QPushButton(QStringLiteral("Sai&r"), this);
    bt2->setObjectName(QStringLiteral("bt2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(options);
    layout->addWidget(printers);
    layout->addLayout(buttons);
    connect(bt1, &QPushButton::clicked, this, &TFrmCadProdutosRel::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::close);
    // Has to come after cbgrupo is created, because FormShow fills it.
    FormShow();
}

TFrmCadProdutosRel::~TFrmCadProdutosRel() = default;

void TFrmCadProdutosRel::FormShow() {
    dialogs::attempt([this] {
        cbgrupo->clear();
        cbgrupo->addItems(StockListing::groups(*dm));
        // Filling an empty combo box selects its first item. Resetting the index and the edit text
        // makes the window start with no group chosen.
        cbgrupo->setCurrentIndex(-1);
        cbgrupo->setEditText(QString());
    });
}

void TFrmCadProdutosRel::bt1Click() {
    StockListingFilter f;
    f.ativo = cbativo->currentText().trimmed();
    f.grupo = cbgrupo->currentText().trimmed();
    // Geral is the fallback when neither of the other two buttons is checked; with rbzerado
    // checked the result is ZeradoNegativo.
    f.sign = rbPositivo->isChecked() ? StockListingFilter::Sign::Positivo
             : rbzerado->isChecked() ? StockListingFilter::Sign::ZeradoNegativo
                                     : StockListingFilter::Sign::Geral;
    dialogs::attempt([&] {
        const CompanyHeading company = StockListing::company(*dm);
        // The query must be open before the report is built on it.
        StockListing::open(query1, f);
        // rbT is not consulted: whenever rbL is unchecked the layout is Thermal.
        StockListingReport report(rbL->isChecked() ? StockListingReport::Layout::Laser
                                                   : StockListingReport::Layout::Thermal,
                                  StockListing::title(f), company, query1);
        reports::preview(ReportDocument(report), this);
    });
}

} // namespace qv
