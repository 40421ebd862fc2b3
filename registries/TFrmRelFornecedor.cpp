/*
 * Builds the supplier report window and runs it. The constructor creates the controls and wires
 * them to the slots, which keep the code field and the name label in step with the chosen layout.
 * Pressing the Ok button picks a layout, fetches the company heading, has SupplierListing fill
 * Query1 and hands the rows to a SupplierListingReport, which is previewed or printed. Database
 * errors are shown as dialogs in the slots that query, so the window stays usable after a failure.
 */
#include "registries/TFrmRelFornecedor.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/db/DatabaseError.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/SupplierListing.h"
#include "registries/SupplierListingReport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmRelFornecedor);

namespace {
// The parent passed here decides the grouping: Qt makes radio buttons exclusive among siblings, so
// the output pair and the three layouts, each under its own group box, are chosen independently.
QRadioButton* option(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

// Query1 is bound to dm's connection in the initializer list, so dm must exist before this window
// is created.
TFrmRelFornecedor::TFrmRelFornecedor(QWidget* parent)
    : FormBase(parent), Query1(dm->ZConnection1, QStringLiteral("Query1")) {
    setObjectName(QStringLiteral("FrmRelFornecedor"));
    setWindowTitle(QStringLiteral("Cadastrais - Fornecedor"));

    auto* printing = new QGroupBox(QStringLiteral("Opções de Impressão"), this);
    rb1 = option(printing, "rb1", QStringLiteral("&Tela"));
    rb2 = option(printing, "rb2", QStringLiteral("&Imprimir"));
    rb1->setChecked(true);
    auto* pl = new QHBoxLayout(printing);
    pl->addWidget(rb1);
    pl->addWidget(rb2);

    auto* layouts = new QGroupBox(QStringLiteral("Opções de Relatório"), this);
    rbficha = option(layouts, "rbficha", QStringLiteral("&Ficha"));
    rbanalitico = option(layouts, "rbanalitico", QStringLiteral("&Analítico"));
    rbsintetico = option(layouts, "rbsintetico", QStringLiteral("&Sintético"));
    // Checking a button in code does not emit clicked, so rbfichaClick does not run for this
    // default and the focus is not moved while the window is being built.
    rbficha->setChecked(true);
    edfornecedor = new QLineEdit(layouts);
    edfornecedor->setObjectName(QStringLiteral("edfornecedor"));
    edfornecedor->setToolTip(QStringLiteral("Pressione F10 para consultar um Fornecedor"));
    lbFornecedor = new QLabel(layouts);
    lbFornecedor->setObjectName(QStringLiteral("lbFornecedor"));
    auto* ll = new QVBoxLayout(layouts);
    auto* options = new QHBoxLayout;
    options->addWidget(rbficha);
    options->addWidget(rbanalitico);
    options->addWidget(rbsintetico);
    ll->addLayout(options);
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(new QLabel(QStringLiteral("Fornecedor"), layouts));
    supplier->addWidget(edfornecedor);
    supplier->addWidget(new QLabel(QStringLiteral("F10 consultar Fornecedor"), layouts));
    ll->addLayout(supplier);
    ll->addWidget(lbFornecedor);

    bt1 = new QPushButton(QStringLiteral("&Ok"), this);
    bt1->setObjectName(QStringLiteral("bt1"));
    bt2 = new QPushButton(QStringLiteral("Sai&r"), this);
    bt2->setObjectName(QStringLiteral("bt2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printing);
    layout->addWidget(layouts);
    layout->addLayout(buttons);

    onExit(edfornecedor, [this] { edfornecedorExit(); });
    connect(rbficha, &QRadioButton::clicked, this, &TFrmRelFornecedor::rbfichaClick);
    connect(rbanalitico, &QRadioButton::clicked, this, &TFrmRelFornecedor::rblistaClick);
    connect(rbsintetico, &QRadioButton::clicked, this, &TFrmRelFornecedor::rblistaClick);
    connect(bt1, &QPushButton::clicked, this, &TFrmRelFornecedor::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::close);
}

TFrmRelFornecedor::~TFrmRelFornecedor() = default;

bool TFrmRelFornecedor::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && focusWidget() == edfornecedor) {
        // The registry writes nothing back here: the operator reads the
        // code there and types it.
        WindowRegistry::open(QStringLiteral("TFrmCadfornecedores"), this);
        return true;
    }
    return false;
}

// An empty field passes without a lookup, so the operator can leave it when no code is wanted. A
// code that is found shows its name in the label, while an unknown one clears the label and brings
// the focus back. A database error is reported without moving the focus back, so a failing
// connection does not hold the operator in the field.
void TFrmRelFornecedor::edfornecedorExit() {
    if (edfornecedor->text().isEmpty())
        return;
    try {
        if (const auto found = SupplierListing(*dm).find(edfornecedor->text())) {
            lbFornecedor->setText(found->nome);
            return;
        }
    } catch (const DatabaseError& e) {
        dialogs::error(e.message());
        return;
    }
    lbFornecedor->clear();
    dialogs::inform(QStringLiteral("Cliente não Localizado"));
    edfornecedor->setFocus();
}

void TFrmRelFornecedor::rbfichaClick() {
    edfornecedor->setFocus();
}

// Shared by both list layouts. bt1Click passes the field's text to the query whatever the layout,
// so a code left over from the card must be cleared here.
void TFrmRelFornecedor::rblistaClick() {
    edfornecedor->clear();
    lbFornecedor->clear();
}

void TFrmRelFornecedor::bt1Click() {
    using Layout = SupplierListing::Layout;
    // The radio group keeps one button checked, so when neither of the first two is, the synthetic
    // list is the one chosen.
    const Layout layout = rbficha->isChecked()       ? Layout::Ficha
                          : rbanalitico->isChecked() ? Layout::Analitico
                                                     : Layout::Sintetico;
    // The card needs a supplier code, and one made of blanks counts as missing. The lists go on
    // without one.
    if (layout == Layout::Ficha && edfornecedor->text().trimmed().isEmpty()) {
        dialogs::inform(QStringLiteral("Informe o código do Fornecedor."));
        edfornecedor->setFocus();
        return;
    }
    try {
        // The heading is read before Query1 is opened, so a failure here ends the run with the
        // previous rows untouched and nothing printed. Both handlers below keep the exception
        // inside the slot, since Qt does not support exceptions leaving through its event loop.
        const CompanyHeading company = SupplierListing(*dm).company();
        SupplierListing::open(Query1, layout, edfornecedor->text());
        SupplierListingReport report(layout, company, Query1);
        if (rb1->isChecked())
            reports::preview(ReportDocument(report), this);
        else
            reports::print(ReportDocument(report), this);
    } catch (const DatabaseError& e) {
        dialogs::error(e.message());
    } catch (const AppError& e) {
        dialogs::error(e.message());
    }
}

} // namespace qv
