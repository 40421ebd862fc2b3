/*
 * Asks for a month, a year and optionally a plan account, and produces the trial balance as a
 * workbook, a preview or a printout. The list of accounts is loaded at the first showing, and the
 * account is checked when its box is left. Ok hands the typed texts and Query1 to TrialBalance,
 * whose outcome decides between a message with the focus moved and the output. Both kinds of
 * output read their rows from Query1.
 */
#include "treasury/TFrmBalancete.h"
#include "books/PlanAccountRule.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/files/DataFolder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/MonthFieldLayout.h"
#include "treasury/ReportChoiceLayout.h"
#include "treasury/TrialBalance.h"
#include "treasury/TrialBalanceReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmBalancete);

TFrmBalancete::TFrmBalancete(QWidget* parent)
    : FormBase(parent), Query1(dm->ZConnection1, QStringLiteral("Query1")) {
    setObjectName(QStringLiteral("FrmBalancete"));
    setWindowTitle(QStringLiteral("Financeiro - Balancete"));
    edmes = MonthFieldLayout::monthEdit(this, "edmes");
    edano = MonthFieldLayout::yearEdit(this, "edano");
    cbplanoconta = combo(this, "cbplanoconta");
    cbplanoconta->setMinimumWidth(360);
    edconta = MonthFieldLayout::digitsEdit(this, "edconta", 8);
    edconta->setFixedWidth(90);
    // The fields below point at the same widgets that choice_ holds, so either name reaches them.
    choice_ = ReportChoiceLayout::make(this, QStringLiteral("&Ok"), QStringLiteral("Sai&r"));
    auto* options = choice_.RadioGroup1;
    rb1 = choice_.rb1;
    rb2 = choice_.rb2;
    bt1 = choice_.bt1;
    bt2 = choice_.bt2;
    chExcel = named<QCheckBox>(this, "chExcel");
    chExcel->setText(QStringLiteral("Excel"));

    auto* g = new QGridLayout(this);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Mês")));
    period->addWidget(edmes);
    period->addWidget(new QLabel(QStringLiteral("Ano")));
    period->addWidget(edano);
    period->addStretch();
    g->addLayout(period, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Plano Conta")), 1, 0);
    g->addWidget(cbplanoconta, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Conta Resumida")), 2, 0);
    auto* shortRow = new QHBoxLayout;
    shortRow->addWidget(edconta);
    shortRow->addStretch();
    g->addLayout(shortRow, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(options);
    bottom->addWidget(chExcel);
    choice_.addButtons(bottom);
    g->addLayout(bottom, 3, 0, 1, 2);
    QWidget* order[] = {edmes, edano, cbplanoconta, edconta, rb1, rb2, chExcel, bt1, bt2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(bt1, &QPushButton::clicked, this, &TFrmBalancete::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmBalancete::bt2Click);
    onExit(edmes, [this] { MonthFieldLayout::leaveMonth(edmes); });
    onEnter(edano, [this] { MonthFieldLayout::enterYear(edano); });
    // Entering the short account runs the year's step too, so that step is not missed when the
    // clerk goes there without passing through the year.
    onEnter(edconta, [this] { MonthFieldLayout::enterYear(edano); });
    onExit(cbplanoconta, [this] { cbplanocontaExit(); });
}

TFrmBalancete::~TFrmBalancete() = default;

void TFrmBalancete::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // Qt sends a show event each time the window reappears; loading again would clear the account
    // already chosen.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmBalancete::FormShow() {
    dialogs::attempt([&] {
        QStringList keys = PlanAccountRule(*dm).keys();
        // The order is that of text, in which "10" comes before "9".
        keys.sort();
        cbplanoconta->clear();
        cbplanoconta->addItems(keys);
        // Filling an empty combo box selects its first item, so the choice is set back to blank,
        // which means no account was picked.
        setCombo(cbplanoconta, QString());
        fitPopup(cbplanoconta);
    });
}

void TFrmBalancete::cbplanocontaExit() {
    const QString text = cbplanoconta->currentText();
    if (text.isEmpty())
        return;
    PlanAccountRule::Check check = PlanAccountRule::Check::Accepted;
    // When the lookup itself fails there is no verdict on the account, so the exit ends without
    // the message or the move of focus below.
    if (!dialogs::attempt([&] { check = PlanAccountRule(*dm).check(text); }))
        return;
    if (check == PlanAccountRule::Check::Accepted)
        return;
    dialogs::inform(PlanAccountRule::message(check));
    cbplanoconta->setFocus();
}

void TFrmBalancete::bt1Click() {
    const TrialBalanceRequest request{edmes->text(), edano->text(), cbplanoconta->currentText(),
                                      edconta->text()};
    dialogs::attempt([&] {
        const TrialBalance::Prepared p = TrialBalance(*dm).prepare(request, Query1);
        switch (p.outcome) {
        case TrialBalance::Outcome::Incomplete:
            // An incomplete request ends here without a message from this window and without
            // moving the focus.
            return;
        case TrialBalance::Outcome::InvalidMonth:
            dialogs::inform(p.message);
            edmes->setFocus();
            return;
        case TrialBalance::Outcome::UnknownAccount:
        case TrialBalance::Outcome::NotPosting:
            dialogs::inform(p.message);
            cbplanoconta->setFocus();
            return;
        case TrialBalance::Outcome::Ready:
            break;
        }
        // The workbook takes precedence: with this box ticked, the screen or printer choice is not
        // consulted.
        if (chExcel->isChecked()) {
            const QString path = DataFilePath(TrialBalance::exportFileName());
            TrialBalance::exportXlsx(Query1, p.title, path);
            // Set only once the export has returned, so a failed export leaves the path of the one
            // before.
            lastExport_ = path;
            // Under Qt's offscreen platform there is no desktop to show the file, so it is written
            // but not opened.
            if (!QGuiApplication::platformName().startsWith(QLatin1String("offscreen")))
                QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            return;
        }
        // The report lives on the stack and reads Query1, so both have to last until present
        // returns.
        TrialBalanceReport report(p.title, p.month, p.shop, Query1);
        choice_.present(report, this);
    });
}

void TFrmBalancete::bt2Click() {
    reject();
}

} // namespace qv
