/*
 * Prints the chart of accounts for a chosen month. bt1Click reads the company heading, reopens
 * Query1 on the whole planocontas table in code order and gives both to ChartReport with the
 * month; choice_ then presents the report according to its options.
 */
#include "treasury/TFrmRelplano.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/ChartReport.h"
#include "treasury/MonthCalendar.h"
#include "treasury/MonthFieldLayout.h"
#include "treasury/ReportChoiceLayout.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmRelplano);

TFrmRelplano::TFrmRelplano(QWidget* parent)
    : FormBase(parent), Query1(dm->ZConnection1, QStringLiteral("Query1")) {
    setObjectName(QStringLiteral("FrmRelplano"));
    setWindowTitle(QStringLiteral("Financeiro - Plano de Contas"));
    cbmes = MonthFieldLayout::monthCombo(this, "cbmes");
    choice_ = ReportChoiceLayout::make(this, QStringLiteral("Visualizar"), QStringLiteral("Sair"));
    auto* options = choice_.RadioGroup1;
    rb1 = choice_.rb1;
    rb2 = choice_.rb2;
    bt1 = choice_.bt1;
    bt2 = choice_.bt2;

    auto* v = new QVBoxLayout(this);
    auto* monthRow = new QHBoxLayout;
    monthRow->addWidget(new QLabel(QStringLiteral("Mês")));
    monthRow->addWidget(cbmes);
    monthRow->addStretch();
    v->addLayout(monthRow);
    v->addWidget(options);
    auto* buttons = new QHBoxLayout;
    choice_.addButtons(buttons);
    v->addLayout(buttons);
    setTabOrder(cbmes, rb1);
    setTabOrder(rb1, rb2);
    setTabOrder(rb2, bt1);
    setTabOrder(bt1, bt2);

    // Ticking rb2 unticks rb1, which sends toggled(false), so listening to rb1 alone keeps the
    // caption right both ways: Visualizar while it is on, Imprimir while it is off.
    connect(rb1, &QRadioButton::toggled, this, [this](bool on) {
        bt1->setText(on ? QStringLiteral("Visualizar") : QStringLiteral("Imprimir"));
    });
    connect(bt1, &QPushButton::clicked, this, &TFrmRelplano::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmRelplano::bt2Click);
}

TFrmRelplano::~TFrmRelplano() = default;

void TFrmRelplano::bt1Click() {
    // Row 0 is month 1 and row 11 month 12; index -1, when no row is selected, becomes 0 and stops
    // here.
    const int month = cbmes->currentIndex() + 1;
    if (month < 1)
        return; // no month chosen
    dialogs::attempt([&] {
        const CompanyHeading shop =
            ShopParameters::heading(dm->ZConnection1, session().tradeName());
        // The month is not part of the query: it returns the rows of all accounts, and the month
        // goes to ChartReport. Reopening at each click picks up figures processed since the last
        // one.
        Tdm::reopenOn(Query1, {QStringLiteral("select * from planocontas"),
                               QStringLiteral("order by codigo")});
        ChartReport report(month, shop, Query1);
        choice_.present(report, this);
    });
}

void TFrmRelplano::bt2Click() {
    reject();
}

} // namespace qv
