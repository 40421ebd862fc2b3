#include "treasury/TFrmMapaDesembolsoImp.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/DisbursementMap.h"
#include "treasury/DisbursementMapReport.h"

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
    bt1 = named<QPushButton>(this, "bt1");
    bt1->setText(QStringLiteral("&Ok"));
    bt2 = named<QPushButton>(this, "bt2");
    bt2->setText(QStringLiteral("Sai&r"));
    for (QPushButton* b : {bt1, bt2})
        b->setAutoDefault(false);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Contas à receber e à pagar em aberto,\n"
                                           "por faixa de vencimento."),
                            this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    v->addLayout(buttons);
    connect(bt1, &QPushButton::clicked, this, &TFrmMapaDesembolsoImp::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmMapaDesembolsoImp::bt2Click);
}

TFrmMapaDesembolsoImp::~TFrmMapaDesembolsoImp() = default;

void TFrmMapaDesembolsoImp::bt1Click() {
    dialogs::attempt([&] {
        Connection& conn = dm->ZConnection1;
        const DisbursementMap::Rows map = DisbursementMap::run(conn);
        DisbursementMapReport report(map, ShopParameters::heading(conn));
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmMapaDesembolsoImp::bt2Click() {
    reject();
}

} // namespace qv
