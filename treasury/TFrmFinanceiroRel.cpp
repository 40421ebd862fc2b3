/*
 * Asks for a month and a year and previews the billing map calculated from them. The constructor
 * builds the two fields and the button pair; after that bt1Click does the work, passing the field
 * texts as typed to the calculation and acting on the outcome it returns. Nothing is kept between
 * clicks, so each click reads the fields and the database connection afresh.
 */
#include "treasury/TFrmFinanceiroRel.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/BillingMap.h"
#include "treasury/BillingMapReport.h"
#include "treasury/MonthFieldLayout.h"
#include "treasury/OkExitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmFinanceiroRel);

TFrmFinanceiroRel::TFrmFinanceiroRel(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmFinanceiroRel"));
    setWindowTitle(QStringLiteral("Mapa Faturamento"));
    edmes = MonthFieldLayout::monthEdit(this, "edmes");
    edano = MonthFieldLayout::yearEdit(this, "edano");
    const OkExitLayout buttons = OkExitLayout::make(this);
    bt1 = buttons.bt1;
    bt2 = buttons.bt2;

    auto* v = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Mês"), this));
    period->addWidget(edmes);
    period->addWidget(new QLabel(QStringLiteral("Ano"), this));
    period->addWidget(edano);
    period->addStretch();
    v->addLayout(period);
    auto* bottom = new QHBoxLayout;
    buttons.addTo(bottom);
    v->addLayout(bottom);
    setTabOrder(edmes, edano);
    setTabOrder(edano, bt1);
    setTabOrder(bt1, bt2);

    connect(bt1, &QPushButton::clicked, this, &TFrmFinanceiroRel::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmFinanceiroRel::bt2Click);
    // Both handlers read the field pointers through this when the event comes, so edmes and edano
    // must stay valid as long as the window takes focus events.
    onExit(edmes, [this] { MonthFieldLayout::leaveMonth(edmes); });
    onEnter(edano, [this] { MonthFieldLayout::enterYear(edano); });
}

TFrmFinanceiroRel::~TFrmFinanceiroRel() = default;

void TFrmFinanceiroRel::bt1Click() {
    dialogs::attempt([&] {
        Connection& conn = dm->ZConnection1;
        const BillingMap::Result map =
            BillingMap::CalcularMapaFaturamento(conn, edmes->text(), edano->text());
        // An incomplete period ends the click without a message and leaves the focus where it is.
        if (map.outcome == BillingMap::Outcome::Incomplete)
            return;
        // A refused month is explained and gets the focus back, ready to be retyped.
        if (map.outcome == BillingMap::Outcome::InvalidMonth) {
            dialogs::inform(map.message);
            edmes->setFocus();
            return;
        }
        // The shop heading is read only after both refusals are ruled out, so a rejected period
        // never gets this far.
        BillingMapReport report(map, ShopParameters::heading(conn));
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmFinanceiroRel::bt2Click() {
    reject();
}

} // namespace qv
