/*
 * Previews the disbursement map from a window that has no input fields, only a print and an exit
 * button. A click runs the query, joins its rows with the shop heading in a report and hands that
 * to the preview.
 */
#include "treasury/TFrmMapaDesembolsoImp.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/DisbursementMap.h"
#include "treasury/DisbursementMapReport.h"
#include "treasury/OkExitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmMapaDesembolsoImp);

TFrmMapaDesembolsoImp::TFrmMapaDesembolsoImp(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmMapaDesembolsoImp"));
    setWindowTitle(QStringLiteral("Financeiro - Mapa de Desembolso"));
    // The helper object is local to the constructor, so the button pointers are copied into bt1
    // and bt2, which must be set before the connect calls below use them.
    const OkExitLayout buttons = OkExitLayout::make(this);
    bt1 = buttons.bt1;
    bt2 = buttons.bt2;
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Contas à receber e à pagar em aberto,\n"
                                           "por faixa de vencimento."),
                            this));
    auto* bottom = new QHBoxLayout;
    buttons.addTo(bottom);
    v->addLayout(bottom);
    connect(bt1, &QPushButton::clicked, this, &TFrmMapaDesembolsoImp::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmMapaDesembolsoImp::bt2Click);
}

TFrmMapaDesembolsoImp::~TFrmMapaDesembolsoImp() = default;

void TFrmMapaDesembolsoImp::bt1Click() {
    dialogs::attempt([&] {
        Connection& conn = dm->ZConnection1;
        // With no period to check there is no early return: whatever rows come back, even none, go
        // on to the report.
        const DisbursementMap::Rows map = DisbursementMap::run(conn);
        DisbursementMapReport report(map, ShopParameters::heading(conn));
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmMapaDesembolsoImp::bt2Click() {
    reject();
}

} // namespace qv
