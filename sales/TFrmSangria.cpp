/*
 * Records a till withdrawal when the clerk leaves the amount field and deletes one on a double
 * click in the grid; there is no save button. Leaving edvalor builds a request from the fields and
 * the session and hands it to CashWithdrawal. The grid is bound to dm->financeiro, a query held by
 * the data module, and the deletion reads its current row from that same query. FormShow fills in
 * today's date and calls openDay on the first show, and later calls take the day from that date
 * field.
 */
#include "sales/TFrmSangria.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/CashWithdrawal.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmSangria);

namespace {
// The day comes first: 05/03/2024 is 5 March. Text that is no date, such as 31/02/2024, gives an
// invalid QDate instead of an error.
QDate dateOf(const QLineEdit* e) {
    return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
}
} // namespace

TFrmSangria::TFrmSangria(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmSangria"));
    setWindowTitle(QStringLiteral("Sangria"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Esc leaves without recording: the amount's exit records only when
    // the clerk moves on inside the window.
    closeOnEscape();

    medata = new QLineEdit(this);
    medata->setObjectName(QStringLiteral("medata"));
    medata->setInputMask(QStringLiteral("99/99/9999"));
    medata->setMaxLength(10);
    medata->setReadOnly(true);
    edhistorico = new QLineEdit(this);
    edhistorico->setObjectName(QStringLiteral("edhistorico"));
    edhistorico->setMaxLength(80);
    edhistorico->setValidator(new UpperCaseValidator(edhistorico));
    edvalor = new TEditAlinh(this);
    edvalor->setObjectName(QStringLiteral("edvalor"));
    edvalor->setAlinhamento(TEditAlinh::taRightJustify);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without a data module the grid stays unbound, so the window can still be built.
    if (dm) {
        auto* binder = new GridBinder(DBGrid1, &dm->financeiro);
        binder->model()->setColumns(
            {QStringLiteral("data"), QStringLiteral("historico"), QStringLiteral("debito")},
            {QStringLiteral("Data"), QStringLiteral("Histórico"), QStringLiteral("Saída")});
        dm->financeiro.setDisplayFormat(QStringLiteral("debito"), MoneyPicture());
        // The history takes what the date and the amount leave; the amount
        // shows whole up to the largest the window takes.
        fitColumns(DBGrid1, {fixedColumn(widest::date),
                             stretchColumn(QStringLiteral("SANGRIA PARA PAGAMENTO DE FORNECEDOR")),
                             fixedColumn(widest::largestAmount)});
    }

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Data"), medata);
    fields->addRow(QStringLiteral("Descrição"), edhistorico);
    fields->addRow(QStringLiteral("Valor R$"), edvalor);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(DBGrid1);
    // The read-only date stays in the tab order because it is where focus returns after a record
    // or a deletion; one Tab from there reaches the description.
    setTabOrder(medata, edhistorico);
    setTabOrder(edhistorico, edvalor);
    setTabOrder(edvalor, DBGrid1);

    onExit(edvalor, [this] { edvalorExit(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFrmSangria::DBGrid1DblClick);
}

TFrmSangria::~TFrmSangria() = default;

void TFrmSangria::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // Qt can send a show event more than once to the same window, so the flag keeps the day from
    // being opened again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmSangria::FormShow() {
    // The date must be set before openDay, because the lambda reads the day back from this field.
    medata->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
    dialogs::attempt(
        [&] { CashWithdrawal(*dm).openDay(dateOf(medata), session().stockLocation()); });
}

void TFrmSangria::edvalorExit() {
    const CashWithdrawal::Request r{dateOf(medata), edhistorico->text(), edvalor->text(),
                                    session().stockLocation(), session().userName()};
    // An incomplete request ends quietly, so the clerk can pass through the amount field without
    // being stopped by a message.
    if (!CashWithdrawal::isComplete(r))
        return;
    // A refusal leaves the handler: the form shows it and puts the clerk
    // back on the amount.
    CashWithdrawal(*dm).record(r);
    // Reached only if record returned normally, so a refused withdrawal keeps the typed
    // description and amount for correction.
    edhistorico->clear();
    edvalor->clear();
    medata->setFocus();
}

void TFrmSangria::DBGrid1DblClick() {
    Query& f = dm->financeiro;
    if (!f.isActive() || f.isEmpty())
        return;
    if (dialogs::message(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                         DialogIcon::Question, DialogButtons::YesNoCancel,
                         DialogResult::Yes) != DialogResult::Yes)
        return;
    const std::optional<QString> reason = dialogs::inputBox(
        QStringLiteral("Digite Motivo da Exclusão"), QStringLiteral("Exclusão do Título"));
    // A missing answer cancels the deletion. An answer that is present but empty passes this test
    // and goes on to remove.
    if (!reason)
        return;
    dialogs::attempt([&] {
        // The row is copied out of the query before remove is called, so the code, history and
        // amount passed on are those of the row that was current at that moment.
        const CashWithdrawal::Row row{f.fieldByName(QStringLiteral("codigo")).asInteger(),
                                      f.fieldByName(QStringLiteral("historico")).asString(),
                                      f.fieldByName(QStringLiteral("debito")).asFloat()};
        CashWithdrawal(*dm).remove(row, *reason, dateOf(medata), session().stockLocation());
    });
    medata->setFocus();
}

} // namespace qv
