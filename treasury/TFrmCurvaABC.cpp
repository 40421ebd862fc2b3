/*
 * Collects the period, client, group and ranking of a curve and previews the report made from
 * them. The kind given to the constructor decides between products and services in the title, the
 * query and the report. Leaving a date or the client code checks that field at once, while
 * bt1Click reads every field again into one request, so the curve follows what the window holds at
 * that moment. The database reads run inside dialogs::attempt, and a preview does not close the
 * window, so another period can follow.
 */
#include "treasury/TFrmCurvaABC.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "treasury/AbcCurves.h"
#include "treasury/OkExitLayout.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

namespace {
const QString kAttention = QStringLiteral("Atenção");
}

// The client search is left to a derived class through consultClient. This body must not call it:
// the derived part does not exist yet while the base constructor runs.
TFrmCurvaABC::TFrmCurvaABC(AbcCurveReport::Kind kind, QWidget* parent)
    : FormBase(parent), kind_(kind) {
    const bool products = kind == AbcCurveReport::Kind::Products;
    setWindowTitle(products ? QStringLiteral("Produtos - Curva ABC")
                            : QStringLiteral("Serviços - Curva ABC"));
    medatainicial = named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = named<MaskedDateEdit>(this, "medatafinal");
    for (MaskedDateEdit* e : {medatainicial, medatafinal})
        e->setFixedWidth(90);
    edfavorecido = named<QLineEdit>(this, "edfavorecido");
    edfavorecido->setFixedWidth(80);
    edfavorecido->setToolTip(QStringLiteral("Pressione F10 para consultar"));
    lbnomefavorecido = named<QLabel>(this, "lbnomefavorecido");
    lbnomefavorecido->setMinimumWidth(260);
    cbgrupo = combo(this, "cbgrupo");
    cbgrupo->setMinimumWidth(300);
    auto* option = named<QGroupBox>(this, "RadioGroup1");
    option->setTitle(QStringLiteral("Opção"));
    rbqtd = named<QRadioButton>(option, "rbqtd");
    rbqtd->setText(QStringLiteral("Quantidade"));
    // Radio buttons with the same parent exclude each other, so with one checked from the start
    // bt1Click finds exactly one ranking.
    rbqtd->setChecked(true);
    rbvalor = named<QRadioButton>(option, "rbvalor");
    rbvalor->setText(QStringLiteral("Valor"));
    rblucratividade = named<QRadioButton>(option, "rblucratividade");
    rblucratividade->setText(QStringLiteral("Lucratividade"));
    auto* optionRow = new QHBoxLayout(option);
    for (QRadioButton* r : {rbqtd, rbvalor, rblucratividade})
        optionRow->addWidget(r);
    const OkExitLayout buttons = OkExitLayout::make(this);
    bt1 = buttons.bt1;
    bt2 = buttons.bt2;

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à"), this));
    period->addWidget(medatafinal);
    period->addStretch();
    g->addLayout(period, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 0);
    auto* client = new QHBoxLayout;
    client->addWidget(edfavorecido);
    client->addWidget(lbnomefavorecido, 1);
    client->addWidget(new QLabel(QStringLiteral("F10 consultar Cliente"), this));
    g->addLayout(client, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Grupo"), this), 2, 0);
    g->addWidget(cbgrupo, 2, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(option);
    buttons.addTo(bottom);
    v->addLayout(bottom);
    // setTabOrder joins two widgets at a time, so the chain has to be built from front to back:
    // first date to second date, second date to client, and so on to bt2. A new field needs its
    // place in this array.
    QWidget* order[] = {medatainicial, medatafinal,     edfavorecido, cbgrupo, rbqtd,
                        rbvalor,       rblucratividade, bt1,          bt2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(bt1, &QPushButton::clicked, this, &TFrmCurvaABC::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &TFrmCurvaABC::bt2Click);
    onExit(medatainicial, [this] { medatainicialExit(); });
    onExit(medatafinal, [this] { medatafinalExit(); });
    onExit(edfavorecido, [this] { edfavorecidoExit(); });
}

TFrmCurvaABC::~TFrmCurvaABC() = default;

// A window can be shown again after being hidden. The flag lets the first showing alone load the
// groups, so a group chosen earlier is kept.
void TFrmCurvaABC::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// F10 in the client code is consumed here. In another field it goes on to the base class, as do
// the other keys.
bool TFrmCurvaABC::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && edfavorecido->hasFocus()) {
        consultClient();
        return true;
    }
    return FormBase::formKeyPress(event);
}

void TFrmCurvaABC::FormShow() {
    dialogs::attempt([&] {
        // Clearing first lets a second call reload the groups instead of doubling them. The empty
        // text set at the end matters because a Qt combo selects its first item when an empty list
        // is filled.
        cbgrupo->clear();
        cbgrupo->addItems(AbcCurves::groupItems(dm->ZConnection1));
        setCombo(cbgrupo, QString());
    });
}

void TFrmCurvaABC::medatainicialExit() {
    period::checkStart(medatainicial, kAttention);
}

void TFrmCurvaABC::medatafinalExit() {
    // The end is compared with the start, so both fields are passed. A period such as 10/05 to
    // 01/05 asks for both dates to be cleared.
    period::checkEnd(medatainicial, medatafinal, kAttention, {.clearBothWhenEarlier = true});
}

void TFrmCurvaABC::edfavorecidoExit() {
    if (edfavorecido->text().trimmed().isEmpty()) {
        lbnomefavorecido->clear();
        return;
    }
    std::optional<QString> name;
    // Without this return a failed query would leave name empty and be reported as an unknown
    // client.
    if (!dialogs::attempt(
            [&] { name = AbcCurves::clientName(dm->ZConnection1, edfavorecido->text()); }))
        return;
    if (name) {
        lbnomefavorecido->setText(*name);
        return;
    }
    // The old name goes before the message, so it does not stand beside a code it does not belong
    // to. The code itself stays for correction.
    lbnomefavorecido->clear();
    dialogs::inform(AbcCurves::unknownClientMessage(), kAttention);
    edfavorecido->setFocus();
}

void TFrmCurvaABC::bt1Click() {
    AbcCurves::Request request;
    request.inicial = medatainicial->date();
    request.final = medatafinal->date();
    request.favorecido = edfavorecido->text();
    request.grupo = cbgrupo->currentText();
    // Quantidade is what remains when the other two are unchecked: with Lucratividade checked, the
    // first test fails and the second decides.
    request.order = rbvalor->isChecked()           ? AbcCurves::Order::Valor
                    : rblucratividade->isChecked() ? AbcCurves::Order::Lucratividade
                                                   : AbcCurves::Order::Quantidade;
    dialogs::attempt([&] {
        Connection& conn = dm->ZConnection1;
        const AbcCurves::Curve curve = kind_ == AbcCurveReport::Kind::Products
                                           ? AbcCurves::products(conn, request)
                                           : AbcCurves::services(conn, request);
        if (curve.outcome == AbcCurves::Outcome::Incomplete)
            return;
        // The exit check leaves a refused code in the field, so the code can still be unknown when
        // the curve is asked for.
        if (curve.outcome == AbcCurves::Outcome::UnknownClient) {
            dialogs::inform(curve.message, kAttention);
            edfavorecido->setFocus();
            return;
        }
        AbcCurveReport report(kind_, curve, ShopParameters::heading(conn));
        reports::preview(ReportDocument(report), this);
    });
}

void TFrmCurvaABC::bt2Click() {
    reject();
}

} // namespace qv
