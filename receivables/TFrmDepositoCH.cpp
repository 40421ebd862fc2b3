/*
 * Lets the clerk choose a payment kind and a due period, then settles the matching titles through
 * DepositSettlement. The fields are checked when the focus leaves them, and bt1Click() checks the
 * kind and the dates again before asking for confirmation. Database work on opening and on
 * settling runs inside dialogs::attempt, and its result on settling decides whether the window
 * closes.
 */
#include "receivables/TFrmDepositoCH.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/DepositSettlement.h"
#include "receivables/ReceivableEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

QV_REGISTER_WINDOW(TFrmDepositoCH);

namespace {
const QString kAdministrator = QStringLiteral("Administrador");
}

TFrmDepositoCH::TFrmDepositoCH(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmDepositoCH"));
    setWindowTitle(QStringLiteral("Depósito de Cheques/Cartões"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    cbtipo = new QComboBox(this);
    cbtipo->setObjectName(QStringLiteral("cbtipo"));
    // The box accepts typing, but NoInsert keeps typed text from becoming a new entry of the list.
    // An unlisted kind can therefore be typed, which is why kindRefused() exists.
    cbtipo->setEditable(true);
    cbtipo->setInsertPolicy(QComboBox::NoInsert);
    cbtipo->lineEdit()->setValidator(new UpperCaseValidator(cbtipo));
    cbtipo->setMinimumWidth(260);
    controls::typedReplacesChoice(cbtipo);
    medtinicial = new MaskedDateEdit(this);
    medtinicial->setObjectName(QStringLiteral("medtinicial"));
    medtfinal = new MaskedDateEdit(this);
    medtfinal->setObjectName(QStringLiteral("medtfinal"));
    bt1 = new QPushButton(QStringLiteral("&Ok"), this);
    bt1->setObjectName(QStringLiteral("bt1"));
    bt2 = new QPushButton(QStringLiteral("Sai&r"), this);
    bt2->setObjectName(QStringLiteral("bt2"));

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Forma de Pagamento")), 0, 0, 1, 3);
    g->addWidget(cbtipo, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Vencimento")), 2, 0, 1, 3);
    g->addWidget(medtinicial, 3, 0);
    g->addWidget(new QLabel(QStringLiteral("à")), 3, 1);
    g->addWidget(medtfinal, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    g->addLayout(buttons, 4, 0, 1, 3);
    setTabOrder(cbtipo, medtinicial);
    setTabOrder(medtinicial, medtfinal);
    setTabOrder(medtfinal, bt1);
    setTabOrder(bt1, bt2);

    connect(bt1, &QPushButton::clicked, this, &TFrmDepositoCH::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::reject);
    onExit(cbtipo, [this] { cbtipoExit(); });
    onExit(medtinicial, [this] { medtinicialExit(); });
    onExit(medtfinal, [this] { medtfinalExit(); });
}

// Fills the window on its first showing only; being hidden and shown again keeps what the clerk
// has entered.
void TFrmDepositoCH::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmDepositoCH::FormShow() {
    dialogs::attempt([&] {
        cbtipo->clear();
        cbtipo->addItems(ReceivableEntry(*dm).kindTexts());
        // Filling an empty combo selects its first entry, so the choice and the text are cleared
        // to make the clerk pick a kind.
        cbtipo->setCurrentIndex(-1);
        cbtipo->setEditText(QString());
    });
}

void TFrmDepositoCH::cbtipoExit() {
    // Leaving for "Sair" leaves the window: nothing of the box is kept.
    if (cbtipo->currentText().isEmpty() || QApplication::focusWidget() == bt2)
        return;
    // The answer is not needed here: the call is made for its message and for putting the focus
    // back.
    kindRefused();
}

// Returns true when the kind was refused, after telling the clerk, so a caller only has to stop.
bool TFrmDepositoCH::kindRefused() {
    if (ReceivableEntry(*dm).kindExists(cbtipo->currentText()))
        return false;
    dialogs::inform(QStringLiteral("Tipo de Documento Inválido"));
    cbtipo->setFocus();
    return true;
}

void TFrmDepositoCH::medtinicialExit() {
    period::checkStart(medtinicial, kAdministrator);
}

void TFrmDepositoCH::medtfinalExit() {
    period::checkEnd(medtinicial, medtfinal, kAdministrator);
}

void TFrmDepositoCH::bt1Click() {
    // An incomplete form is ignored without a message, and neither the kind nor the period is
    // looked at further.
    if (medtinicial->isBlank() || medtfinal->isBlank() || cbtipo->currentText().isEmpty())
        return;
    // The kind as it stands, however the box was left: "DP - DUPLICATAB"
    // would settle the duplicatas by its first letters.
    if (kindRefused())
        return;
    // A period that is not one (a date that names no day, an end before its
    // start) settles nothing.
    if (!medtinicial->date().isValid() || !medtfinal->date().isValid()) {
        // This has to come before the comparison below, since an invalid QDate sorts before every
        // real date and an invalid start would pass as an early one.
        dialogs::error(QStringLiteral("Data Inválida!"), kAdministrator);
        return;
    }
    // Equal dates are accepted and mean a period of one day.
    if (medtfinal->date() < medtinicial->date()) {
        dialogs::warn(QStringLiteral("Data inferior à data inicial de pesquisa!!"), kAdministrator);
        return;
    }
    // Last point at which nothing has been changed: any answer other than confirmation leaves the
    // window open with its fields intact.
    if (!dialogs::confirm(QStringLiteral("Confirma Baixa"), QStringLiteral("Atenção"),
                          DialogResult::Yes))
        return;
    const bool ok = dialogs::attempt([&] {
        // The kind goes in as the full text of the box, with both dates as the limits of the
        // period. Finding no title is reported from the returned count and not by an exception, so
        // the lambda ends normally in that case too.
        const auto r = DepositSettlement(*dm).deposit(cbtipo->currentText(), medtinicial->date(),
                                                      medtfinal->date());
        if (r.titles == 0)
            dialogs::error(QStringLiteral("Não Existem Título(s) com este Vencimento"));
        else
            dialogs::inform(QStringLiteral("Baixa Efetuada com Sucesso"));
    });
    if (ok)
        accept();
}

} // namespace qv
