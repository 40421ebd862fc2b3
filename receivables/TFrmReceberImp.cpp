/*
 * Prints receivable titles picked by an option and by whichever filters are filled in. Choosing an
 * option loads that listing at once, while Ok reads the whole form, checks the periods, applies
 * option and filters together and then previews the result. The steps meet in the shared query
 * dm->DocReceberGeral, which the preview reads as it stands, so the rows have to be there before
 * previewListing is called. Another window can also build this one without showing it and call
 * previewListing directly on rows it loaded itself.
 */
#include "receivables/TFrmReceberImp.h"

#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ReceivableEntry.h"
#include "receivables/ReceivablesListing.h"
#include "receivables/SlipIssue.h"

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

QV_REGISTER_WINDOW(TFrmReceberImp);

namespace {
// Caption of the date messages of this window, both those of the period checks on leaving a field
// and the one bt1Click gives.
const QString kAdministrator = QStringLiteral("Administrador");

// The end date alone decides whether a period counts: with a blank end the result is none and a
// typed start is ignored. With a filled end both dates are returned unchecked, so the caller has
// to test them with isValid before using them.
std::optional<std::pair<QDate, QDate>> filledPeriod(const MaskedDateEdit* start,
                                                    const MaskedDateEdit* end) {
    if (end->isBlank())
        return std::nullopt;
    return std::make_pair(start->date(), end->date());
}
} // namespace

TFrmReceberImp::TFrmReceberImp(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmReceberImp"));
    setWindowTitle(QStringLiteral("Financeiro - Documentos à Receber"));
    auto* options = new QGroupBox(QStringLiteral("Opções"), this);
    options->setObjectName(QStringLiteral("GroupBox1"));
    rb1 = new QRadioButton(QStringLiteral("V&encidas"), options);
    rb2 = new QRadioButton(QStringLiteral("À Ve&ncer"), options);
    rb5 = new QRadioButton(QStringLiteral("Em Aberto"), options);
    rbgeral = new QRadioButton(QStringLiteral("&Geral"), options);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2->setObjectName(QStringLiteral("rb2"));
    rb5->setObjectName(QStringLiteral("rb5"));
    rbgeral->setObjectName(QStringLiteral("rbgeral"));
    // Checked before the toggled handlers are connected below, so building the window does not run
    // optionChosen. That matters when the window is built just to call previewListing, since the
    // rows already in DocReceberGeral must be left alone.
    rbgeral->setChecked(true);
    auto* ov = new QVBoxLayout(options);
    for (QRadioButton* rb : {rb1, rb2, rb5, rbgeral}) {
        ov->addWidget(rb);
        // A change of option emits toggled twice, once for the button going off and once for the
        // one going on. Testing `on` makes the list load once per change.
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (on)
                optionChosen(rb);
        });
    }
    edclienteI = named<QLineEdit>(this, "edclienteI");
    edclienteI->setToolTip(QStringLiteral("F10 consultar Cliente"));
    lbclienteI = named<QLabel>(this, "lbclienteI");
    cbtipoI = named<QComboBox>(this, "cbtipoI");
    cbtipoI->setEditable(true);
    cbtipoI->setInsertPolicy(QComboBox::InsertAlphabetically);
    cbtipoI->lineEdit()->setValidator(new UpperCaseValidator(cbtipoI));
    MeDataInicial = named<MaskedDateEdit>(this, "MeDataInicial");
    MeDataFinal = named<MaskedDateEdit>(this, "MeDataFinal");
    medtinicial = named<MaskedDateEdit>(this, "medtinicial");
    medtfinal = named<MaskedDateEdit>(this, "medtfinal");
    meinicial = named<MaskedDateEdit>(this, "meinicial");
    mefinal = named<MaskedDateEdit>(this, "mefinal");
    bt1 = new QPushButton(QStringLiteral("&Ok"), this);
    bt1->setObjectName(QStringLiteral("bt1"));
    bt2 = new QPushButton(QStringLiteral("Sai&r"), this);
    bt2->setObjectName(QStringLiteral("bt2"));

    auto* g = new QGridLayout(this);
    // The option box takes column 0 over rows 0 to 5; the client, the kind, the three periods and
    // the buttons fill those same six rows from column 1 on.
    g->addWidget(options, 0, 0, 6, 1);
    g->addWidget(new QLabel(QStringLiteral("Cliente")), 0, 1);
    auto* client = new QHBoxLayout;
    client->addWidget(edclienteI);
    client->addWidget(lbclienteI, 1);
    g->addLayout(client, 0, 2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Tipo do Documento")), 1, 1);
    g->addWidget(cbtipoI, 1, 2, 1, 3);
    // Lays out one period and ties its two fields together for the checks. The helper captures the
    // grid by reference, which is fine as it runs within the constructor, but the exit handlers
    // outlive it and so copy the field pointers.
    const auto periodRow = [&](int row, const char* label, MaskedDateEdit* a, MaskedDateEdit* b) {
        g->addWidget(new QLabel(QString::fromUtf8(label)), row, 1);
        g->addWidget(a, row, 2);
        g->addWidget(new QLabel(QStringLiteral("à")), row, 3);
        g->addWidget(b, row, 4);
        onExit(a, [this, a] { periodStartExit(a); });
        onExit(b, [this, a, b] { periodEndExit(a, b); });
    };
    periodRow(2, "Emissão", MeDataInicial, MeDataFinal);
    periodRow(3, "Vencimento", medtinicial, medtfinal);
    periodRow(4, "Pagamento", meinicial, mefinal);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    g->addLayout(buttons, 5, 1, 1, 4);
    connect(bt1, &QPushButton::clicked, this, &TFrmReceberImp::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::reject);
    onExit(edclienteI, [this] { edclienteIExit(); });
}

void TFrmReceberImp::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // A window gets a show event each time it appears again. The flag lets FormShow run on the
    // first one alone, so a kind already chosen is not wiped later.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TFrmReceberImp::formKeyPress(QKeyEvent* event) {
    // F10 opens the client picker just while the client code has the focus, and the picker is
    // handed that field. Returning true here keeps the key from the base handler, which gets it in
    // every other case.
    if (event->key() == Qt::Key_F10 && edclienteI->hasFocus()) {
        WindowRegistry::pick(QStringLiteral("TFrmCadClientes"), this, {edclienteI});
        return true;
    }
    return FormBase::formKeyPress(event);
}

void TFrmReceberImp::FormShow() {
    dialogs::attempt([&] {
        cbtipoI->clear();
        QStringList kinds = ReceivableEntry(*dm).kindTexts();
        kinds.sort();
        cbtipoI->addItems(kinds);
        // Filling an empty combo box makes Qt select its first item. Index -1 and the empty text
        // undo that; otherwise bt1Click would read the first kind as a filter nobody chose.
        cbtipoI->setCurrentIndex(-1);
        cbtipoI->setEditText(QString());
    });
}

void TFrmReceberImp::optionChosen(QRadioButton* option) {
    using O = ReceivablesListing::Option;
    // Anything other than the first three buttons falls to Geral. bt1Click keeps the same mapping
    // from the checked state, so a new option has to be added in both places.
    const O o = option == rb1   ? O::Vencidas
                : option == rb2 ? O::AVencer
                : option == rb5 ? O::EmAberto
                                : O::Geral;
    // Today's date is passed in from Clock rather than read by the listing, so due and overdue are
    // judged by the application's clock.
    dialogs::attempt([&] { ReceivablesListing(*dm).loadOption(o, Clock::today()); });
}

void TFrmReceberImp::edclienteIExit() {
    // An empty code is a valid state meaning no client. The name is cleared with it because
    // bt1Click passes the label's text on as clientName.
    if (edclienteI->text().isEmpty()) {
        lbclienteI->clear();
        return;
    }
    // Declared outside the lambda so that the result survives it. It stays empty when no client is
    // found, and the notice and the return of the focus follow.
    std::optional<QString> name;
    dialogs::attempt([&] { name = ReceivableEntry(*dm).clientName(edclienteI->text()); });
    if (name) {
        lbclienteI->setText(*name);
        return;
    }
    dialogs::inform(QStringLiteral("Cliente não Localizado"));
    edclienteI->setFocus();
}

void TFrmReceberImp::periodStartExit(MaskedDateEdit* start) {
    period::checkStart(start, kAdministrator);
}

void TFrmReceberImp::periodEndExit(MaskedDateEdit* start, MaskedDateEdit* end) {
    period::checkEnd(start, end, kAdministrator);
}

// Runs in a fixed order: option, filters, date check, query, preview. Each failure returns before
// the next step, so a refused date never reaches the query and a failed query is never previewed.
void TFrmReceberImp::bt1Click() {
    using O = ReceivablesListing::Option;
    const O option = rb1->isChecked()   ? O::Vencidas
                     : rb2->isChecked() ? O::AVencer
                     : rb5->isChecked() ? O::EmAberto
                                        : O::Geral;
    ReceivablesListing::Filters f;
    f.issue = filledPeriod(MeDataInicial, MeDataFinal);
    f.due = filledPeriod(medtinicial, medtfinal);
    f.payment = filledPeriod(meinicial, mefinal);
    // Tests the periods that are present; one left as none passes, since it stands for no filter.
    // A single invalid date at either end refuses the whole print.
    for (const auto& p : {f.issue, f.due, f.payment})
        if (p && (!p->first.isValid() || !p->second.isValid())) {
            dialogs::error(QStringLiteral("Data Inválida!"), kAdministrator);
            return;
        }
    f.clientCode = edclienteI->text();
    f.clientName = lbclienteI->text();
    f.kind = cbtipoI->currentText();
    if (!dialogs::attempt([&] { ReceivablesListing(*dm).apply(option, f); }))
        return;
    using L = ReceivablesListingReport::Layout;
    // Three options share the OpenItems layout and differ in the title alone; Geral has the
    // General layout, which also carries the observations.
    switch (option) {
    case O::AVencer:
        previewListing(L::OpenItems, QStringLiteral("Relatório Documentos à Receber - à Vencer"));
        break;
    case O::EmAberto:
        previewListing(L::OpenItems, QStringLiteral("Relatório Documentos à Receber - em Aberto"));
        break;
    case O::Vencidas:
        previewListing(L::OpenItems, QStringLiteral("Relatório Documentos à Receber - Vencidos"));
        break;
    case O::Geral:
        previewListing(L::General, QStringLiteral("Relatório Documentos à Receber"));
        break;
    }
}

void TFrmReceberImp::previewListing(ReceivablesListingReport::Layout layout, const QString& title) {
    dialogs::attempt([&] {
        Query& rows = dm->DocReceberGeral;
        // With the query closed there is nothing to print, and the call ends without a message.
        if (!rows.isActive())
            return;
        QHash<int, QString> observations;
        // Observations are looked up for the General layout alone; the other layouts get an empty
        // hash and are spared the extra query.
        if (layout == ReceivablesListingReport::Layout::General) {
            QList<int> cods;
            const int count = rows.recordCount();
            const int column = rows.fieldByName(QStringLiteral("cod")).index();
            // Collects the title codes by row number, then fetches their observations in one call
            // instead of one lookup per row.
            for (int i = 0; i < count; ++i)
                cods << rows.valueAt(i, column).toInt();
            observations = ReceivablesListing(*dm).observations(cods);
        }
        ReceivablesListingReport report(layout, title, SlipIssue(*dm).company(), rows,
                                        std::move(observations));
        reports::preview(ReportDocument(report), this);
    });
}

} // namespace qv
