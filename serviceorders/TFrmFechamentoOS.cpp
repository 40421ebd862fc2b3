/*
 * Asks for a period, a cashier and a printer kind, then previews the closing listings and opens
 * the cash report for the same period. The first show purges abandoned orders and fills in the
 * defaults. Ok passes the raw texts through ServicesClosing::prepare(), and only its checked
 * result goes on to planning, printing and the report title. One query, rows_, serves the listings
 * in turn, and leaving the window closes the shared database connection.
 */
#include "serviceorders/TFrmFechamentoOS.h"
#include "books/CashReport.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "serviceorders/ServicesClosing.h"
#include "serviceorders/ServicesClosingReport.h"
#include "serviceorders/TFrmVendaOS.h"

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

QV_REGISTER_WINDOW(TFrmFechamentoOS);

namespace {

using controls::named;

} // namespace

TFrmFechamentoOS::TFrmFechamentoOS(QWidget* parent)
    : FormBase(parent), rows_(dm->ZConnection1, QStringLiteral("ZQuery2")) {
    setObjectName(QStringLiteral("FrmFechamentoOS"));
    setWindowTitle(QStringLiteral("Recebimento dos Serviços"));
    medatainicial = named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = named<MaskedDateEdit>(this, "medatafinal");
    cboperador = controls::combo(this, "cboperador");
    auto* options = new QGroupBox(QStringLiteral("Opção do Relatório"), this);
    // Both radio buttons are children of the group box, which makes Qt treat them as mutually
    // exclusive. bt1Click() can therefore test rbT alone.
    rbT = named<QRadioButton>(options, "rbT");
    rbT->setText(QStringLiteral("Impressora Térmica"));
    rbL = named<QRadioButton>(options, "rbL");
    rbL->setText(QStringLiteral("Impressora Lazer"));
    rbT->setChecked(true);
    auto* ol = new QHBoxLayout(options);
    ol->addWidget(rbT);
    ol->addWidget(rbL);
    bt1 = named<QPushButton>(this, "bt1");
    bt1->setText(QStringLiteral("&Ok"));
    bt2 = named<QPushButton>(this, "bt2");
    bt2->setText(QStringLiteral("Sai&r"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    grid->addWidget(medatainicial, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("à"), this), 0, 2);
    grid->addWidget(medatafinal, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Operador"), this), 1, 0);
    grid->addWidget(cboperador, 1, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(options);
    layout->addLayout(buttons);

    // The start date is checked on its own, while the end date is checked together with the start.
    // These run on leaving a field; prepare() still validates both dates when Ok is pressed.
    onExit(medatainicial, [this] { TFrmVendaOS::checkPeriodStart(medatainicial); });
    onExit(medatafinal, [this] { TFrmVendaOS::checkPeriodEnd(medatainicial, medatafinal); });
    connect(bt1, &QPushButton::clicked, this, &TFrmFechamentoOS::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmFechamentoOS::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // Limits the purge and the resetting of the fields to the first show; showing the window again
    // keeps what the user entered.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// QDialog leads accepting, rejecting and closing a visible dialog through done(), so the
// connection is closed whichever way the user leaves.
void TFrmFechamentoOS::done(int result) {
    // The next query reconnects.
    dm->ZConnection1.close();
    FormBase::done(result);
}

void TFrmFechamentoOS::FormShow() {
    dialogs::attempt([&] {
        ServicesClosing closing(*dm);
        // Runs before the fields are filled, in the same block: if the purge throws, the operator
        // list and the dates are not set.
        closing.purgeAbandoned();
        QStringList names = closing.operators();
        // operators() returns the users' own order; the list is sorted here for display. The
        // comparison is case-sensitive, so capitals come before small letters.
        names.sort();
        cboperador->clear();
        cboperador->addItems(names);
        // Adding entries to an empty QComboBox selects the first one. Clearing the selection and
        // the text makes the window start with all cashiers instead of the first name.
        cboperador->setCurrentIndex(-1);
        cboperador->setEditText(QString());
        const QString today = TextOfDate(Clock::today());
        medatainicial->setText(today);
        medatafinal->setText(today);
    });
}

void TFrmFechamentoOS::bt1Click() {
    const ServicesClosing::Input input{medatainicial->text(), medatafinal->text(),
                                       cboperador->currentText()};
    // Declared outside the try block because printing and the cash report title both need it
    // afterwards.
    ServicesClosing::Prepared p;
    try {
        p = ServicesClosing(*dm).prepare(input);
    } catch (const AppError& e) {
        // A refused period or operator is shown as a notice and the focus returns to the start
        // date in either case. Other exceptions, handled below, are shown as errors and leave the
        // focus alone.
        dialogs::inform(e.message());
        medatainicial->setFocus();
        return;
    } catch (const std::exception& e) {
        dialogs::error(QString::fromUtf8(e.what()));
        return;
    }
    // A failure in planning or in one of the previews gives false, and the cash report is then not
    // opened.
    const bool printed = dialogs::attempt([&] {
        ServicesClosingReport::printAll(
            *dm, ServicesClosing::plan(p, rbT->isChecked()), rows_,
            [this](const ReportDocument& d) { reports::preview(d, this); });
    });
    if (!printed)
        return;
    // The cash report gets the dates as the texts in the fields, while its title is built from the
    // normalised texts in `p`.
    const QVariantMap arguments{{CashReport::kStart, medatainicial->text()},
                                {CashReport::kEnd, medatafinal->text()},
                                {CashReport::kTitle, ServicesClosing::cashReportTitle(p)}};
    // The report is opened by its command name through the registry, so this window does not
    // depend on its class being available and only tells the user when it is not.
    if (WindowRegistry::open(CashReport::commandName(), this, arguments) ==
        WindowRegistry::OpenResult::NotAvailable)
        dialogs::inform(QStringLiteral("Relatório do Caixa não disponível"));
}

} // namespace qv
