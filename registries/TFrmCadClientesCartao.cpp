/*
 * Keeps the list of card operators: adds one with its fee and days, changes a fee or a name from
 * the grid, and lets a double click pick a row. `FormShow` opens the list once, on the first show.
 * Each action makes a short-lived `CardOperators` over `dm`, while the rows stay in the shared
 * `dm->clientes` query that the grid displays. Database work runs inside `dialogs::attempt`, and
 * the F2 and F3 keys are handled in `formKeyPress`.
 */
#include "registries/TFrmCadClientesCartao.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/CardOperators.h"
#include "registries/TFrmRegistryFrame.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadClientesCartao);

namespace {
// Made with the window as parent, in screen order: Enter follows the order in
// which the controls joined the window.
TEditAlinh* numberEdit(QWidget* parent, const char* name) {
    auto* e = new TEditAlinh(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlinhamento(TEditAlinh::taRightJustify);
    return e;
}
} // namespace

TFrmCadClientesCartao::TFrmCadClientesCartao(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmCadClientesCartao"));
    setWindowTitle(QStringLiteral("Clientes Cartão"));
    ednome = new QLineEdit(this);
    ednome->setObjectName(QStringLiteral("ednome"));
    ednome->setMaxLength(70);
    // The edit is the validator's parent and so deletes it.
    ednome->setValidator(new UpperCaseValidator(ednome));
    edtaxa = numberEdit(this, "edtaxa");
    eddias = numberEdit(this, "eddias");
    btgravar = new QPushButton(QStringLiteral("Confirmar"), this);
    btgravar->setObjectName(QStringLiteral("btgravar"));
    // Keeps Enter from pressing the button when it has the focus; the same is done for `btsair`.
    btgravar->setAutoDefault(false);
    btsair = new QPushButton(QStringLiteral("Sair"), this);
    btsair->setObjectName(QStringLiteral("btsair"));
    btsair->setAutoDefault(false);
    connect(btgravar, &QPushButton::clicked, this, &TFrmCadClientesCartao::btgravarClick);
    connect(btsair, &QPushButton::clicked, this, [this] { reject(); });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid is bound to the data module's query and not to a private one, so a change of that
    // query's statement or position elsewhere shows here. Columns and titles are paired by
    // position.
    auto* model = (new GridBinder(DBGrid1, &dm->clientes))->model();
    model->setColumns({QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("perc"),
                       QStringLiteral("dias")},
                      {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Taxa (%)"),
                       QStringLiteral("Dias")});
    // Qt would otherwise open a cell editor on a double click or F2, the very gestures this window
    // uses for picking and for changing the fee.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmCadClientesCartao::DBGrid1DblClick);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Cartão"), ednome);
    fields->addRow(QStringLiteral("Taxa (%)"), edtaxa);
    fields->addRow(QStringLiteral("Dias"), eddias);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btgravar);
    buttons->addWidget(btsair);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("Pressione: F2 para Alterar a Taxa | F3 para Alterar o Nome")));
    resize(560, 460);
}

// The flag is set before `FormShow` runs, so the list is opened once even when that attempt fails.
void TFrmCadClientesCartao::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmCadClientesCartao::FormShow() {
    // The temporary object ends with this statement, but the opened query belongs to `dm` and
    // stays open for the grid.
    dialogs::attempt([] { CardOperators(*dm).open(); });
}

void TFrmCadClientesCartao::btgravarClick() {
    // Stays false when `add` refuses or throws. The fields are then kept for correction; after a
    // success they are emptied and the focus returns to the name for the next card.
    bool added = false;
    dialogs::attempt(
        [&] { added = CardOperators(*dm).add(ednome->text(), edtaxa->text(), eddias->text()); });
    if (!added)
        return;
    ednome->clear();
    edtaxa->clear();
    eddias->clear();
    ednome->setFocus();
}

void TFrmCadClientesCartao::DBGrid1DblClick() {
    // Answers with the row the shared query stands on.
    dialogs::attempt([&] { pick::answer(this, dm->clientes, PickedRow::Gesture::DoubleClick); });
}

// Special keys count only while the grid itself has the focus; elsewhere the base class decides.
// Returning true marks the key as handled.
bool TFrmCadClientesCartao::formKeyPress(QKeyEvent* event) {
    if (QApplication::focusWidget() != DBGrid1)
        return FormBase::formKeyPress(event);
    const int key = event->key();
    if (key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier))
        return true; // rows are never deleted here
    if (key != Qt::Key_F2 && key != Qt::Key_F3)
        return FormBase::formKeyPress(event);
    dialogs::attempt([&] {
        CardOperators cards(*dm);
        // With no open list or no rows there is nothing to change, so no question is asked.
        if (!cards.list().isActive() || cards.list().isEmpty())
            return;
        // A cancelled box gives no value and the fee stays as it is. The text goes on as typed,
        // and `changeFee` has to interpret it.
        if (key == Qt::Key_F2) {
            if (const auto typed = dialogs::inputBox(QStringLiteral("Digite a Nova Taxa"),
                                                     QStringLiteral("Alterar Taxa do Cartão")))
                cards.changeFee(*typed);
        } else {
            // The current name is passed to the box, so the user can edit it instead of typing it
            // anew.
            const QString name = cards.list().fieldByName(QStringLiteral("nome")).asString();
            if (const auto typed =
                    dialogs::inputBox(QStringLiteral("Digite o Novo Nome"),
                                      QStringLiteral("Alterar Nome do Cartão"), name))
                cards.changeName(*typed);
        }
    });
    // F2 and F3 count as handled even when the box was cancelled or the list was empty, so they
    // don't reach the base class.
    return true;
}

} // namespace qv
