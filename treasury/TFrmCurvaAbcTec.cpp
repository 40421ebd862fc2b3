/*
 * Asks for a period and a level of detail and previews the technicians' curve for them. The dates
 * have no exit handlers here, so bt1Click is where they are judged, before the database is read.
 * The choice between analytic and synthetic goes both to the query and to the report. The window
 * stays open after the preview until bt2 rejects it.
 */
#include "treasury/TFrmCurvaAbcTec.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "treasury/AbcCurves.h"
#include "treasury/OkExitLayout.h"
#include "treasury/TechnicianCurveReport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

// Enters the class in the window registry, which opens windows by their class name given as text.
QV_REGISTER_WINDOW(TFrmCurvaAbcTec);

TFrmCurvaAbcTec::TFrmCurvaAbcTec(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmCurvaAbcTec"));
    setWindowTitle(QStringLiteral("Técnicos - Curva ABC"));
    medatainicial = named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = named<MaskedDateEdit>(this, "medatafinal");
    for (MaskedDateEdit* e : {medatainicial, medatafinal})
        e->setFixedWidth(90);
    auto* option = named<QGroupBox>(this, "RadioGroup1");
    option->setTitle(QStringLiteral("Opção"));
    rbAnalitico = named<QRadioButton>(option, "rbAnalitico");
    rbAnalitico->setText(QStringLiteral("Analitico"));
    // Checked from the start so that one of the two is chosen even if the operator goes straight
    // to the button.
    rbAnalitico->setChecked(true);
    rbSintetico = named<QRadioButton>(option, "rbSintetico");
    rbSintetico->setText(QStringLiteral("Sintético"));
    auto* optionRow = new QHBoxLayout(option);
    optionRow->addWidget(rbAnalitico);
    optionRow->addWidget(rbSintetico);
    const OkExitLayout buttons = OkExitLayout::make(this);
    bt1 = buttons.bt1;
    bt2 = buttons.bt2;

    auto* v = new QVBoxLayout(this);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Período"), this));
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à"), this));
    period->addWidget(medatafinal);
    period->addStretch();
    v->addLayout(period);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(option);
    buttons.addTo(bottom);
    v->addLayout(bottom);
    // The links are made pair by pair, so the array must list the widgets in the order Tab should
    // visit them.
    QWidget* order[] = {medatainicial, medatafinal, rbAnalitico, rbSintetico, bt1, bt2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(bt1, &QPushButton::clicked, this, &TFrmCurvaAbcTec::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmCurvaAbcTec::bt2Click);
}

TFrmCurvaAbcTec::~TFrmCurvaAbcTec() = default;

void TFrmCurvaAbcTec::bt1Click() {
    // A blank field ends the click without a message. A filled field with an impossible date, such
    // as 31/02, goes on to the error below.
    if (medatainicial->isBlank() || medatafinal->isBlank())
        return;
    // When both dates are invalid the focus goes to the first. The second gets it when the first
    // is valid.
    if (!medatainicial->date().isValid() || !medatafinal->date().isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"));
        (medatainicial->date().isValid() ? medatafinal : medatainicial)->setFocus();
        return;
    }
    // Read once, so the rows fetched and the layout printed follow the same choice.
    const bool analytic = rbAnalitico->isChecked();
    dialogs::attempt([&] {
        Connection& conn = dm->ZConnection1;
        const AbcCurves::TechnicianCurve curve =
            AbcCurves::technicians(conn, medatainicial->date(), medatafinal->date(), analytic);
        TechnicianCurveReport report(curve, analytic, ShopParameters::heading(conn));
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmCurvaAbcTec::bt2Click() {
    reject();
}

} // namespace qv
