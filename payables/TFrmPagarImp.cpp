/*
 * Lets the operator filter payable titles and then prints the resulting list or writes it to a
 * workbook. The constructor builds the fields and the checks that run as they are left, and the
 * first showing fills the document types. Three option buttons load a list as soon as they are
 * clicked, while bt1Click reads the filters, runs the selection and picks title, heading and
 * report kind. The rows travel through dm->DocPagarGeral, which the consult page of TFrmPagar also
 * shows and prints, so both windows work on the same dataset.
 */
#include "payables/TFrmPagarImp.h"
#include "data/Tdm.h"
#include "payables/FilterFields.h"
#include "payables/PayableEntry.h"
#include "payables/PayablesListReport.h"
#include "payables/PayablesListing.h"
#include "platform/core/Dialogs.h"
#include "platform/files/DataFolder.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/FieldTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmPagarImp);

namespace {} // namespace

// The name is fixed, so each export goes to the same workbook.
QString TFrmPagarImp::workbookPath() {
    return DataFilePath(QStringLiteral("DocumentosPagar.xlsx"));
}

TFrmPagarImp::TFrmPagarImp(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmPagarImp"));
    setWindowTitle(QStringLiteral("Financeiro - Documentos à Pagar"));
    // The four radio buttons have this box as their parent, which is what makes them mutually
    // exclusive in Qt.
    auto* options = named<QGroupBox>(this, "GroupBox1");
    options->setTitle(QStringLiteral("Opções"));
    rb1 = named<QRadioButton>(options, "rb1");
    rb1->setText(QStringLiteral("V&encidas"));
    rb2 = named<QRadioButton>(options, "rb2");
    rb2->setText(QStringLiteral("À Ve&ncer"));
    rb5 = named<QRadioButton>(options, "rb5");
    rb5->setText(QStringLiteral("Em Aberto"));
    rbgeral = named<QRadioButton>(options, "rbgeral");
    rbgeral->setText(QStringLiteral("&Geral"));
    // Checking a button by code emits no clicked signal, and rbgeral gets no handler below, so
    // opening the window loads no list.
    rbgeral->setChecked(true);
    auto* opt = new QVBoxLayout(options);
    for (QRadioButton* r : {rb1, rb2, rb5, rbgeral})
        opt->addWidget(r);
    const auto load = [this](PayablesMode mode) {
        dialogs::attempt([mode] { PayablesListing(*dm).loadOption(mode); });
    };
    // The handlers hold copies of load because it is a local of the constructor; a reference would
    // dangle once the constructor returns.
    connect(rb1, &QRadioButton::clicked, this, [load] { load(PayablesMode::Overdue); });
    connect(rb2, &QRadioButton::clicked, this, [load] { load(PayablesMode::ToFallDue); });
    connect(rb5, &QRadioButton::clicked, this, [load] { load(PayablesMode::Open); });

    edfornecedorI = named<QLineEdit>(this, "edfornecedorI");
    edfornecedorI->setToolTip(QStringLiteral("Pressione F10 para consultar o fornecedor"));
    lbfornecedorI = named<QLabel>(this, "lbfornecedorI");
    cbtipoI = named<QComboBox>(this, "cbtipoI");
    cbtipoI->setEditable(true);
    cbtipoI->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until the combo has been made editable, so the validator can only be
    // attached after setEditable(true).
    cbtipoI->lineEdit()->setValidator(new UpperCaseValidator(cbtipoI));
    MeDataInicial = named<MaskedDateEdit>(this, "MeDataInicial");
    MeDataFinal = named<MaskedDateEdit>(this, "MeDataFinal");
    medtinicial = named<MaskedDateEdit>(this, "medtinicial");
    medtfinal = named<MaskedDateEdit>(this, "medtfinal");
    meinicial = named<MaskedDateEdit>(this, "meinicial");
    mefinal = named<MaskedDateEdit>(this, "mefinal");
    chexcel = named<QCheckBox>(this, "chexcel");
    chexcel->setText(QStringLiteral("Excel"));
    chquebrar = named<QCheckBox>(this, "chquebrar");
    chquebrar->setText(QStringLiteral("Quebrar por Dia"));
    bt1 = named<QPushButton>(this, "bt1");
    bt1->setText(QStringLiteral("&Ok"));
    bt2 = named<QPushButton>(this, "bt2");
    bt2->setText(QStringLiteral("Sai&r"));
    connect(bt1, &QPushButton::clicked, this, &TFrmPagarImp::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::reject);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Fornecedor")), 0, 0);
    g->addWidget(edfornecedorI, 0, 1);
    g->addWidget(lbfornecedorI, 0, 2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Tipo do Documento")), 1, 0);
    g->addWidget(cbtipoI, 1, 1, 1, 2);
    const auto pair = [g](int row, const QString& label, QWidget* a, QWidget* b) {
        g->addWidget(new QLabel(label), row, 0);
        g->addWidget(a, row, 1);
        g->addWidget(new QLabel(QStringLiteral("à")), row, 2);
        g->addWidget(b, row, 3);
    };
    pair(2, QStringLiteral("Emissão"), MeDataInicial, MeDataFinal);
    pair(3, QStringLiteral("Vencimento"), medtinicial, medtfinal);
    pair(4, QStringLiteral("Pagamento"), meinicial, mefinal);
    auto* right = new QVBoxLayout;
    right->addWidget(chexcel);
    right->addWidget(chquebrar);
    right->addWidget(bt1);
    right->addWidget(bt2);
    auto* top = new QHBoxLayout(this);
    top->addWidget(options);
    top->addLayout(g);
    top->addLayout(right);

    onExit(edfornecedorI, [this] {
        if (edfornecedorI->text().isEmpty()) {
            lbfornecedorI->clear();
            return;
        }
        // A code without a supplier puts the focus back on the field; an empty one is accepted and
        // only clears the name shown beside it.
        if (const auto name = PayableEntry(*dm).supplierName(edfornecedorI->text())) {
            lbfornecedorI->setText(*name);
            return;
        }
        dialogs::inform(QStringLiteral("Fornecedor não Localizado"));
        edfornecedorI->setFocus();
    });
    for (MaskedDateEdit* e : {MeDataInicial, medtinicial, meinicial})
        onExit(e, [e] {
            // An untouched mask counts as "no start date" and may be left; only a typed date that
            // does not parse holds the operator here.
            if (e->isBlank() || e->text().isEmpty() || e->date().isValid())
                return;
            dialogs::error(QStringLiteral("Data Inválida!"), QStringLiteral("Administrador"));
            e->setFocus();
        });
    onExit(MeDataFinal, [this] { endDateExit(MeDataInicial, MeDataFinal); });
    onExit(medtfinal, [this] { endDateExit(medtinicial, medtfinal); });
    onExit(mefinal, [this] { endDateExit(meinicial, mefinal); });
}

void TFrmPagarImp::endDateExit(MaskedDateEdit* start, MaskedDateEdit* end) {
    const QString problem = fields::periodProblem(start->text(), end->text());
    if (problem.isEmpty())
        return;
    // Both kinds of problem return the focus to the end date. The reversed period is told apart
    // only to show a warning instead of an error.
    if (fields::periodReversed(start->text(), end->text()))
        dialogs::warn(problem, QStringLiteral("Administrador"));
    else
        dialogs::error(problem, QStringLiteral("Administrador"));
    end->setFocus();
}

void TFrmPagarImp::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (shown_)
        return;
    // Qt sends a show event each time the window reappears. Without this flag the types would be
    // appended again and the operator's choice reset.
    shown_ = true;
    QStringList kinds = PayableEntry(*dm).kindTexts();
    kinds.sort();
    cbtipoI->addItems(kinds);
    // Filling an empty combo selects its first item, which would then act as a filter nobody
    // chose; -1 leaves the type open.
    cbtipoI->setCurrentIndex(-1);
}

bool TFrmPagarImp::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && QApplication::focusWidget() == edfornecedorI) {
        // The registry writes nothing back here: the operator reads the
        // code there and types it.
        if (WindowRegistry::open(QStringLiteral("TFrmCadfornecedores"), this) ==
            WindowRegistry::OpenResult::NotAvailable)
            dialogs::inform(QStringLiteral("Janela ainda não disponível"));
        // F10 on the supplier field counts as handled even when the supplier window is not
        // available; every other key reports false.
        return true;
    }
    return false;
}

PayablesFilters TFrmPagarImp::filters() const {
    return readFilterFields(*this);
}

void TFrmPagarImp::bt1Click() {
    const PayablesFilters f = filters();
    QString refusal;
    PayablesListing(*dm).select(f, &refusal);
    // The selection reports filters it will not take through this text, so it has to be tested
    // before anything is printed or exported.
    if (!refusal.isEmpty()) {
        dialogs::error(refusal);
        return;
    }
    // The end of the payment period alone decides whether this is a listing of paid titles. With
    // only meinicial filled, the title still comes from the chosen option.
    const bool paid = !mefinal->isBlank() && !mefinal->text().isEmpty();
    const QString title = paid ? PayablesListing::paidTitle(meinicial->text(), mefinal->text())
                               : PayablesListing::optionTitle(f.mode);
    Query& list = dm->DocPagarGeral;
    // The workbook branch returns before a report kind is chosen, so "Quebrar por Dia" has no
    // effect on it.
    if (chexcel->isChecked()) {
        dialogs::attempt([&] { PayablesListing::exportXlsx(list, title, workbookPath()); });
        return;
    }
    if (!list.isActive())
        return;
    CompanyHeading company = ShopParameters::heading(dm->ZConnection1);
    using Kind = PayablesListReport::Kind;
    // A payment period wins over the day break: with mefinal filled and chquebrar ticked the kind
    // is ListingPaid, and ByDueDate is reached only when mefinal is blank.
    Kind kind = paid                     ? Kind::ListingPaid
                : chquebrar->isChecked() ? Kind::ByDueDate
                                         : Kind::ListingTitles;
    QString reportTitle = title;
    if (kind == Kind::ByDueDate) {
        // The broken-down listing carries the shop's trade name and the
        // option's title.
        company.razaosocial = company.fantasia;
    }
    PayablesListReport report(kind, reportTitle, company, list);
    reports::preview(ReportDocument(report), this);
}

} // namespace qv
