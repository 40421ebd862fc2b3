/*
 * Issues bank slips for the receivables of one document, or of an issue period with an optional
 * client, and previews them. Two pieces of state link the handlers: conta_, the account last
 * resolved from the account box, and remembered_, the slip number last shown or stored. Leaving
 * the account box refreshes both, and leaving the number box stores a changed number for conta_.
 * The Ok button checks the rates, the selection and the account in that order, lets SlipIssue
 * commit the batch, and only then reads the rows back for printing.
 */
#include "receivables/TFrmRelReceber.h"

#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ReceivableEntry.h"
#include "receivables/SlipIssue.h"
#include "receivables/TFrmBoletoBancario.h"
#include "routines/AmountBounds.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmRelReceber);

namespace {
const QString kAdministrator = QStringLiteral("Administrador");
} // namespace

TFrmRelReceber::TFrmRelReceber(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmRelReceber"));
    setWindowTitle(QStringLiteral("Emissão de Boletos"));
    medatainicial = named<MaskedDateEdit>(this, "medatainicial");
    medatafinal = named<MaskedDateEdit>(this, "medatafinal");
    cbconta = named<QComboBox>(this, "cbconta");
    cbconta->setEditable(true);
    cbconta->setInsertPolicy(QComboBox::NoInsert);
    // Free text is allowed here, so the text means nothing until accountOf has turned it into an
    // account, on load or when the box is left.
    cbconta->lineEdit()->setValidator(new UpperCaseValidator(cbconta));
    edcliente = named<QLineEdit>(this, "edcliente");
    lbcliente = named<QLabel>(this, "lbcliente");
    eddoc = named<QLineEdit>(this, "eddoc");
    ednossonumero = named<QLineEdit>(this, "ednossonumero");
    edjuros = named<TEditAlinh>(this, "edjuros");
    edmulta = named<TEditAlinh>(this, "edmulta");
    Memo1 = named<QPlainTextEdit>(this, "Memo1");
    Memo1->setMaximumHeight(60);
    rblazer = new QRadioButton(QStringLiteral("Lazer"), this);
    rblazer->setObjectName(QStringLiteral("rblazer"));
    rblazer->setChecked(true);
    rbjato = new QRadioButton(QStringLiteral("Jato de Tinta"), this);
    rbjato->setObjectName(QStringLiteral("rbjato"));
    bt1 = new QPushButton(QStringLiteral("&Ok"), this);
    bt1->setObjectName(QStringLiteral("bt1"));
    bt2 = new QPushButton(QStringLiteral("Sai&r"), this);
    bt2->setObjectName(QStringLiteral("bt2"));

    auto* g = new QGridLayout(this);
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Período de Emissão")), row, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(medatainicial);
    period->addWidget(new QLabel(QStringLiteral("à")));
    period->addWidget(medatafinal);
    period->addStretch();
    g->addLayout(period, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Conta Corrente")), row, 0);
    g->addWidget(cbconta, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Cliente")), row, 0);
    auto* client = new QHBoxLayout;
    client->addWidget(edcliente);
    client->addWidget(lbcliente, 1);
    g->addLayout(client, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Documento")), row, 0);
    g->addWidget(eddoc, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Nosso Número")), row, 0);
    g->addWidget(ednossonumero, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Taxa de Juros")), row, 0);
    g->addWidget(edjuros, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Taxa de Multa")), row, 0);
    g->addWidget(edmulta, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Mensagem")), row, 0);
    g->addWidget(Memo1, row++, 1);
    auto* kind = new QHBoxLayout;
    kind->addWidget(rblazer);
    kind->addWidget(rbjato);
    kind->addStretch();
    g->addLayout(kind, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    g->addLayout(buttons, row, 0, 1, 2);
    QWidget* order[] = {medatainicial, medatafinal, cbconta, edcliente, eddoc,
                        ednossonumero, edjuros,     edmulta, Memo1,     rblazer,
                        rbjato,        bt1,         bt2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(bt1, &QPushButton::clicked, this, &TFrmRelReceber::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::reject);
    onExit(medatainicial, [this] { medatainicialExit(); });
    onExit(medatafinal, [this] { medatafinalExit(); });
    onExit(edcliente, [this] { edclienteExit(); });
    onExit(cbconta, [this] { cbcontaExit(); });
    onExit(ednossonumero, [this] { ednossonumeroExit(); });
    // The document box shares the number's handler, which reads ednossonumero and not eddoc, so
    // leaving it stores something only if the number was changed.
    onExit(eddoc, [this] { ednossonumeroExit(); });
}

// Loading waits for the first show, which lets the constructor that takes arguments fill eddoc
// before FormShow looks at it. Later shows leave the operator's entries alone.
void TFrmRelReceber::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// The client registry is opened without a pick target, so nothing is written back from here and
// the client's code has to be typed.
bool TFrmRelReceber::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && edcliente->hasFocus()) {
        WindowRegistry::open(QStringLiteral("TFrmCadClientes"), this);
        return true;
    }
    return FormBase::formKeyPress(event);
}

void TFrmRelReceber::FormShow() {
    // With a document already filled in, the dates stay untouched, because bt1Click ignores the
    // period in that case.
    if (eddoc->text().isEmpty()) {
        medatainicial->setDate(Clock::today());
        medatafinal->setDate(Clock::today());
    }
    Memo1->clear();
    dialogs::attempt([&] {
        SlipIssue issue(*dm);
        cbconta->clear();
        cbconta->addItems(ReceivableEntry(*dm).accountDescriptions());
        const SlipIssue::Rates r = issue.rates();
        edjuros->setText(FormatFloat(QStringLiteral("0.00"), r.juros));
        edmulta->setText(FormatFloat(QStringLiteral("0.00"), r.multa));
        const QString company = issue.companyAccountDescription();
        // findText gives -1 when the company's account is not in the list, which deselects every
        // item; the text set next shows the description even then.
        cbconta->setCurrentIndex(cbconta->findText(company));
        cbconta->setEditText(company);
        // An account that cannot be resolved leaves conta_ empty, and bt1Click then refuses to
        // issue. The next number is not fetched here; cbcontaExit does that.
        conta_ = issue.accountOf(company).value_or(QString());
    });
}

void TFrmRelReceber::medatainicialExit() {
    period::checkStart(medatainicial, kAdministrator);
}

// The start date is needed for the comparison, so both boxes are passed. After blanking them the
// focus goes to the first, as the period has to be typed again from its start.
void TFrmRelReceber::medatafinalExit() {
    if (period::checkEnd(medatainicial, medatafinal, kAdministrator) ==
        period::EndCheck::BeforeStart) {
        // An end before the start blanks both dates.
        medatainicial->clear();
        medatafinal->clear();
        medatainicial->setFocus();
    }
}

void TFrmRelReceber::edclienteExit() {
    if (edcliente->text().isEmpty())
        return;
    // Stays empty both when no client matches and when the lookup fails, so either way the old
    // name is removed and the focus returns to the code.
    std::optional<QString> name;
    dialogs::attempt([&] { name = ReceivableEntry(*dm).clientName(edcliente->text()); });
    if (name) {
        lbcliente->setText(*name);
        return;
    }
    lbcliente->clear();
    dialogs::inform(QStringLiteral("Cliente não Localizado"));
    edcliente->setFocus();
}

// Box and remembered_ are set together so that a number shown by the program is not taken for one
// the operator typed. It handles no errors itself; both callers run it inside dialogs::attempt.
void TFrmRelReceber::showNextNumber() {
    const qint64 next = SlipIssue(*dm).nextNumber(conta_);
    remembered_ = QString::number(next);
    ednossonumero->setText(remembered_);
}

void TFrmRelReceber::cbcontaExit() {
    if (cbconta->currentText().isEmpty())
        return;
    dialogs::attempt([&] {
        const auto conta = SlipIssue(*dm).accountOf(cbconta->currentText());
        if (!conta) {
            // Forgetting the earlier account matters: otherwise the slips would be issued to it
            // after a different text had been refused.
            conta_.clear();
            dialogs::inform(QStringLiteral("Conta não Cadastrada"));
            cbconta->setEditText(QString());
            cbconta->setFocus();
            return;
        }
        conta_ = *conta;
        showNextNumber();
    });
}

void TFrmRelReceber::ednossonumeroExit() {
    // Only a number the operator changed is written, into the chosen
    // account; leaving the field again writes nothing more.
    const QString text = ednossonumero->text().trimmed();
    // With 120 remembered, "125" goes on to be stored, while "120" with stray spaces around it
    // stops here. Without a resolved account there is nowhere to store a number.
    if (text == remembered_ || conta_.isEmpty())
        return;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // An emptied box also fails the conversion, so blank, non-numeric and negative entries all get
    // the message and the last known number back.
    if (!ok || number < 0) {
        dialogs::error(ConversionError::notAnInteger(text).message());
        ednossonumero->setText(remembered_);
        ednossonumero->setFocus();
        return;
    }
    dialogs::attempt([&] {
        SlipIssue(*dm).setNextNumber(conta_, number);
        // Updated only once the number is stored; if that fails, the old value remains and leaving
        // the box tries again.
        remembered_ = QString::number(number);
    });
}

void TFrmRelReceber::bt1Click() {
    // The rates printed on the slips are read before anything is issued: a
    // rate that is no percentage issues nothing and uses no slip number.
    const TypedAmount interest = TypedPercent(QStringLiteral("Taxa de Juros"), edjuros->text());
    if (!interest.accepted()) {
        refuse(edjuros, interest.refusal);
        return;
    }
    const TypedAmount fine = TypedPercent(QStringLiteral("Taxa de Multa"), edmulta->text());
    if (!fine.accepted()) {
        refuse(edmulta, fine.refusal);
        return;
    }
    SlipIssue::Selection selection;
    // A document overrides everything else: period and client are neither read nor checked, so
    // blank dates do not matter on this path.
    if (!eddoc->text().isEmpty()) {
        selection.doc = eddoc->text();
    } else {
        selection.first = medatainicial->date();
        selection.last = medatafinal->date();
        if (!selection.first.isValid() || !selection.last.isValid()) {
            dialogs::error(QStringLiteral("Data Inválida!"), kAdministrator);
            return;
        }
        if (!edcliente->text().isEmpty()) {
            selection.client = ReceivableEntry::clientCode(edcliente->text());
            // A client text that yields no code stops the run. Going on with the client unset
            // would look like a selection with no client filter.
            if (!selection.client) {
                dialogs::inform(QStringLiteral("Cliente não Localizado"));
                edcliente->setFocus();
                return;
            }
        }
    }
    if (conta_.isEmpty()) {
        dialogs::inform(QStringLiteral("Boletos somente para a conta BRADESCO"));
        return;
    }
    SlipIssue issue(*dm);
    // Taken once, before issuing, so the whole batch is given the same time text.
    const QString batchTime =
        Clock::now().time().toString(RegionalSettings::current().longTimeFormat);
    // The batch is committed before the preview, so the numbers stand
    // whatever the operator does with the printout.
    if (!dialogs::attempt([&] { issue.issue(conta_, selection, batchTime); }))
        return;
    // A separate attempt from the issuing one: a failure in here costs only the preview. The
    // number box is refreshed first, since the batch has moved the account's next number on.
    dialogs::attempt([&] {
        showNextNumber();
        // Declared before the slip that is built on it, so it is also destroyed after it; keep
        // this order.
        Query rows(dm->ZConnection1, QStringLiteral("Query1"));
        issue.openPrintRows(rows, conta_, selection);
        // The fine goes before the interest. Both values have the same type, so swapping them
        // would still compile and print the wrong rates.
        TFrmBoletoBancario slip(rows, issue.company(), fine.value, interest.value,
                                rblazer->isChecked() ? TFrmBoletoBancario::Printer::Laser
                                                     : TFrmBoletoBancario::Printer::InkJet);
        reports::preview(ReportDocument(slip), this);
    });
}

// Delegates first, so the boxes exist before eddoc is filled. If the argument is missing, value
// gives an empty QVariant, the text stays blank, and the window starts with today's period.
TFrmRelReceber::TFrmRelReceber(const QVariantMap& arguments, QWidget* parent)
    : TFrmRelReceber(parent) {
    eddoc->setText(arguments.value(QString(kDoc)).toString());
}

} // namespace qv
