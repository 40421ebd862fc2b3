/*
 * Closes the sales of a period, optionally narrowed by seller and payment kind and with a
 * discount, and previews the resulting reports. The first showing fills the lists and sets both
 * dates to today; the dates and the kind are checked as each is left. The Ok button checks for
 * blank dates and a bad discount, then hands the texts to SalesClosing, which prepares and posts.
 * What was prepared also drives the plan and the printing.
 */
#include "sales/TFrmFechamentoVenda.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "sales/SalesClosing.h"
#include "sales/SalesClosingReport.h"
#include "sales/SalesClosingRun.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmFechamentoVenda);

namespace {

template <class T> T* named(T* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// With this mask an untouched field reads as its two slashes, not as an empty string, so blankness
// must be tested with SalesClosing::isBlank and never with isEmpty.
QLineEdit* dateEdit(QWidget* parent, const char* name) {
    auto* e = named(new QLineEdit(parent), name);
    e->setInputMask(QStringLiteral("99/99/9999"));
    return e;
}

// Free typing is allowed but NoInsert keeps typed text out of the list, so the current text may
// match no item and has to be looked up by whoever needs a listed one.
QComboBox* upperList(QWidget* parent, const char* name) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setValidator(new UpperCaseValidator(c));
    return c;
}

// Adding items to an empty combo box selects the first of them. The index and the text are reset
// so that the field starts blank and no seller or kind is chosen unasked.
void fill(QComboBox* c, const QStringList& items) {
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

} // namespace

TFrmFechamentoVenda::TFrmFechamentoVenda(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmFechamentoVenda"));
    setWindowTitle(QStringLiteral("Fechamento de Vendas"));
    // Kept for the life of the form and lent to printAll on each run.
    if (dm)
        rows_ = std::make_unique<Query>(dm->ZConnection1, QStringLiteral("ZQuery2"));

    medatainicial = dateEdit(this, "medatainicial");
    medatafinal = dateEdit(this, "medatafinal");
    cboperador = upperList(this, "cboperador");
    cbformapgto = upperList(this, "cbformapgto");
    eddescp = named(new TEditAlinh(this), "eddescp");
    eddescp->setAlinhamento(TEditAlinh::taRightJustify);
    auto* options = new QGroupBox(QStringLiteral("Opção do Relatório"), this);
    rbT = named(new QRadioButton(QStringLiteral("Impressora Térmica"), options), "rbT");
    rbL = named(new QRadioButton(QStringLiteral("Impressora Lazer"), options), "rbL");
    rbT->setChecked(true);
    auto* ol = new QHBoxLayout(options);
    ol->addWidget(rbT);
    ol->addWidget(rbL);
    bt1 = named(new QPushButton(QStringLiteral("&Ok"), this), "bt1");
    bt2 = named(new QPushButton(QStringLiteral("Sai&r"), this), "bt2");
    Label1 = named(new QLabel(QStringLiteral("Local"), this), "Label1");
    cbLocal = named(new QComboBox(this), "cbLocal");
    Label1->hide();
    cbLocal->hide();
    cbLocal->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    grid->addWidget(medatainicial, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("à"), this), 0, 2);
    grid->addWidget(medatafinal, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Vendedor(a)"), this), 1, 0);
    grid->addWidget(cboperador, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Forma de Pagamento"), this), 2, 0);
    grid->addWidget(cbformapgto, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Desconto"), this), 3, 0);
    grid->addWidget(eddescp, 3, 1);
    grid->addWidget(Label1, 4, 0);
    grid->addWidget(cbLocal, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(options);
    layout->addLayout(buttons);

    onExit(medatainicial, [this] { medatainicialExit(); });
    onExit(medatafinal, [this] { medatafinalExit(); });
    onExit(cbformapgto, [this] { cbformapgtoExit(); });
    connect(bt1, &QPushButton::clicked, this, &TFrmFechamentoVenda::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::close);
}

TFrmFechamentoVenda::~TFrmFechamentoVenda() = default;

// A window can be shown more than once, and filling it again would overwrite the period and
// choices entered. The flag is set before FormShow so that a show event arriving meanwhile does
// not start it twice.
void TFrmFechamentoVenda::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Closing a QDialog by its button, by Esc or by its frame leads here through reject, which makes
// this the one place to let go of the connection.
void TFrmFechamentoVenda::done(int result) {
    // The next query reconnects.
    if (dm)
        dm->ZConnection1.close();
    FormBase::done(result);
}

void TFrmFechamentoVenda::FormShow() {
    // One attempt covers all the steps, so the first failure skips the rest. If the sellers cannot
    // be read, the kinds stay listed but the dates stay blank, and bt1Click refuses a blank
    // period.
    dialogs::attempt([&] {
        SalesClosing closing(*dm);
        fill(cbformapgto, closing.kinds());
        closing.dropUnnumberedSales();
        fill(cboperador, closing.sellers());
        const QString today = Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
        medatainicial->setText(today);
        medatafinal->setText(today);
    });
}

// A blank date may be left, since the period is only required on Ok.
void TFrmFechamentoVenda::medatainicialExit() {
    const QString text = medatainicial->text();
    if (SalesClosing::isBlank(text) || SalesClosing::toDate(text))
        return;
    dialogs::error(QStringLiteral("Data Inválida!"));
    medatainicial->setFocus();
}

// An end before the start, say the 9th against the 10th, clears both dates and begins again at the
// first, as either may be the wrong one. An unreadable end keeps its text for correction.
void TFrmFechamentoVenda::medatafinalExit() {
    if (SalesClosing::isBlank(medatafinal->text()))
        return;
    switch (SalesClosing::checkEnd(medatainicial->text(), medatafinal->text())) {
    case SalesClosing::EndCheck::Ok:
        return;
    case SalesClosing::EndCheck::Earlier:
        dialogs::warn(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
        medatainicial->clear();
        medatafinal->clear();
        medatainicial->setFocus();
        return;
    case SalesClosing::EndCheck::Invalid:
        dialogs::error(QStringLiteral("Data Inválida!"));
        medatafinal->setFocus();
        return;
    }
}

void TFrmFechamentoVenda::cbformapgtoExit() {
    const QString text = cbformapgto->currentText();
    if (text.isEmpty())
        return;
    // Starts as true so that a lookup that fails is not also reported as an unknown kind; only a
    // completed search can set it to false.
    bool found = true;
    dialogs::attempt([&] { found = SalesClosing(*dm).findKind(text).has_value(); });
    if (found)
        return;
    dialogs::inform(QStringLiteral("Forma de Pagamento não Localizada!!!"));
    cbformapgto->setFocus();
}

void TFrmFechamentoVenda::bt1Click() {
    if (SalesClosing::isBlank(medatainicial->text()) ||
        SalesClosing::isBlank(medatafinal->text())) {
        dialogs::inform(QStringLiteral("Período Inválido"));
        medatainicial->setFocus();
        return;
    }
    // The discount is optional: blanks alone pass as no entry. Anything else must be readable as
    // money, for which TypedMoneyRefusal gives an empty message.
    if (!eddescp->text().trimmed().isEmpty()) {
        if (const QString m = TypedMoneyRefusal(QStringLiteral("Desconto"), eddescp->text());
            !m.isEmpty()) {
            refuse(eddescp, m);
            return;
        }
    }
    // The fields travel as text; turning them into dates and amounts is left to prepare.
    const SalesClosing::Input input{medatainicial->text(), medatafinal->text(),
                                    cboperador->currentText(), cbformapgto->currentText(),
                                    eddescp->text()};
    // The order matters: a failure in prepare posts nothing, and one in post prints nothing.
    // Printing comes last, when the posting has already been done.
    dialogs::attempt([&] {
        SalesClosing closing(*dm);
        const SalesClosing::Prepared p = closing.prepare(input);
        closing.post(p);
        // True plans for the thermal printer, false for the laser one. The two radio buttons share
        // a group box and exclude each other, so reading one is enough.
        const auto plan = SalesClosingRun::plan(p, rbT->isChecked());
        // The callback previews each document it is given, with this form as the parent.
        SalesClosingReport::printAll(
            *dm, plan, p, *rows_, [this](const ReportDocument& d) { reports::preview(d, this); });
    });
}

} // namespace qv
