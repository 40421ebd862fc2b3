/*
 * Maintains the product groups with a grid over dm->grupos and a small panel for code and
 * description. The window switches between browsing and editing through setEditing, and the
 * enabled state of its buttons doubles as the mode that other methods test. While editing,
 * inserting_ decides whether saving inserts a new group or renames an existing one. GroupRecords
 * does the database work; after a save or a removal the list is read again. The code field is
 * sometimes masked and sometimes plain, so its value is read through code().
 */
#include "registries/TFrmGrupo.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/GroupRecords.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmGrupo);

namespace {
// Two digits, a dot and two digits, with an underscore for blanks: 0102 appears as 01.02.
const QString kCodeMask = QStringLiteral("99.99;_");

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Enter would otherwise press an auto-default button while the user is typing in
    // a field.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFrmGrupo::TFrmGrupo(QWidget* parent)
    : FormBase(parent), groups_(std::make_unique<GroupRecords>(*dm)) {
    setObjectName(QStringLiteral("FrmGrupo"));
    setWindowTitle(QStringLiteral("Cadastro de Grupos"));
    closeOnEscape();
    P_dados = new QWidget(this);
    P_dados->setObjectName(QStringLiteral("P_dados"));
    mecodigo = new QLineEdit(P_dados);
    mecodigo->setObjectName(QStringLiteral("mecodigo"));
    mecodigo->setMaxLength(4);
    eddescricao = new QLineEdit(P_dados);
    eddescricao->setObjectName(QStringLiteral("eddescricao"));
    eddescricao->setMaxLength(40); // the column's width
    eddescricao->setValidator(new UpperCaseValidator(eddescricao));
    auto* form = new QFormLayout(P_dados);
    form->addRow(QStringLiteral("Código"), mecodigo);
    form->addRow(QStringLiteral("Descrição"), eddescricao);
    // The window starts in browse mode; setEditing opens the panel.
    P_dados->setEnabled(false);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* binder = new GridBinder(DBGrid1, &dm->grupos);
    binder->model()->setColumns({QStringLiteral("codigo"), QStringLiteral("descricao")},
                                {QStringLiteral("Código"), QStringLiteral("Descrição")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid1, &QTableView::clicked, this, [this] { LoadGroupFields(); });

    btnovo = button(this, "btnovo", QStringLiteral("Novo"));
    btgravar = button(this, "btgravar", QStringLiteral("Gravar"));
    btalterar = button(this, "btalterar", QStringLiteral("Alterar"));
    btexcluir = button(this, "btexcluir", QStringLiteral("Excluir"));
    btcancelar = button(this, "btcancelar", QStringLiteral("Sair"));
    btcancelar->setToolTip(QStringLiteral("Cancelar"));
    btgravar->setEnabled(false);
    connect(btnovo, &QPushButton::clicked, this, &TFrmGrupo::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmGrupo::btgravarClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmGrupo::btalterarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmGrupo::btexcluirClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmGrupo::btcancelarClick);

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btnovo, btgravar, btalterar, btexcluir, btcancelar})
        bar->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(P_dados);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bar);

    onEnter(mecodigo, [this] { mecodigoEnter(); });
    onExit(mecodigo, [this] { mecodigoExit(); });
    onEnter(eddescricao, [this] { eddescricaoEnter(); });
}

// Defined here because the header merely forward-declares GroupRecords, and unique_ptr needs the
// complete type to delete it.
TFrmGrupo::~TFrmGrupo() = default;

void TFrmGrupo::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // A window can receive several show events, for example when it is hidden and shown again; the
    // flag limits the loading of the list to the first.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmGrupo::FormShow() {
    dialogs::attempt([&] { groups_->listAll(); });
}

// Keeps the digits and drops the mask's dot and blanks, so "01.02" and "0102" both give "0102". A
// field without digits gives an empty string.
QString TFrmGrupo::code() const {
    QString digits;
    for (QChar c : mecodigo->text())
        if (c.isDigit())
            digits += c;
    return digits;
}

void TFrmGrupo::LoadGroupFields() {
    Query& list = dm->grupos;
    if (!list.isActive() || list.isEmpty())
        return;
    // The mask goes first, since codes shorter than four digits would not fit it.
    mecodigo->setInputMask(QString());
    mecodigo->setText(list.fieldByName(QStringLiteral("codigo")).asString());
    eddescricao->setText(list.fieldByName(QStringLiteral("descricao")).asString());
}

// btcancelar is left out because it works in both modes: it closes the window while browsing and
// abandons the edit otherwise.
void TFrmGrupo::setEditing(bool editing) {
    btnovo->setEnabled(!editing);
    btalterar->setEnabled(!editing);
    btexcluir->setEnabled(!editing);
    btgravar->setEnabled(editing);
    P_dados->setEnabled(editing);
}

void TFrmGrupo::btnovoClick() {
    // Together with inserting_ this turns on the duplicate check in eddescricaoEnter;
    // btalterarClick clears both, as an existing group would always find itself.
    descriptionTest_ = true;
    inserting_ = true;
    setEditing(true);
    mecodigo->setInputMask(QString());
    mecodigo->clear();
    eddescricao->clear();
    // Works because setEditing has already enabled the panel; a disabled field cannot take the
    // focus.
    mecodigo->setFocus();
}

void TFrmGrupo::btalterarClick() {
    // The code comes from the row last loaded into the panel, so an empty one means that no group
    // was chosen.
    if (code().isEmpty()) {
        dialogs::inform(QStringLiteral("Clique em um grupo para alterá-lo"));
        DBGrid1->setFocus();
        return;
    }
    descriptionTest_ = false;
    inserting_ = false;
    setEditing(true);
    eddescricao->setFocus();
}

void TFrmGrupo::mecodigoEnter() {
    // The digits are taken before the mask is removed, because changing the mask can discard the
    // text. The user then edits plain digits.
    const QString digits = code();
    mecodigo->setInputMask(QString());
    mecodigo->setText(digits);
}

void TFrmGrupo::mecodigoExit() {
    // Nothing is checked while browsing or while the description is still blank. A new group does
    // not escape the rules that way, since btgravarClick asks insertRefusal before inserting.
    if (!btgravar->isEnabled() || eddescricao->text().isEmpty())
        return;
    const QString typed = code();
    QStringList messages;
    if (!dialogs::attempt([&] { messages = groups_->exitMessages(typed); }))
        return;
    for (const QString& m : messages)
        dialogs::message(m, QCoreApplication::applicationName());
    // Any message sends the user back to the code, so the mask is applied solely to a code that
    // raised none.
    if (!messages.isEmpty()) {
        mecodigo->setFocus();
        return;
    }
    // A complete code gets the mask first and its text afterwards: "0102" becomes "01.02". A
    // shorter code such as "01" stays plain.
    if (typed.size() == 4) {
        mecodigo->setInputMask(kCodeMask);
        mecodigo->setText(typed);
    }
    eddescricao->setFocus();
}

// Catches a duplicate code of a new group as soon as the user reaches the description, before
// anything else is typed.
void TFrmGrupo::eddescricaoEnter() {
    if (!descriptionTest_ || !inserting_)
        return;
    bool found = false;
    dialogs::attempt([&] { found = groups_->exists(code()); });
    if (found) {
        dialogs::message(GroupRecords::Duplicate, QCoreApplication::applicationName());
        mecodigo->setFocus();
    }
}

void TFrmGrupo::btgravarClick() {
    const QString typed = code();
    const QString description = eddescricao->text().trimmed();
    // A return inside the lambda leaves the lambda and not this method, so this flag separates a
    // refused save from a completed one.
    bool saved = false;
    const bool ran = dialogs::attempt([&] {
        if (inserting_) {
            // The tree rules block the save: a group outside the tree
            // could never be chosen for a product.
            const QString refusal = groups_->insertRefusal(typed);
            // The code is judged before the description, so when both are wrong the user hears
            // about the code first.
            if (!refusal.isEmpty()) {
                dialogs::message(refusal, QCoreApplication::applicationName());
                mecodigo->setFocus();
                return;
            }
            if (description.isEmpty()) {
                dialogs::error(QStringLiteral("Descrição Deve Ser Preenchida"));
                eddescricao->setFocus();
                return;
            }
            groups_->insert(typed, description);
        } else if (description.isEmpty()) {
            dialogs::error(QStringLiteral("Descrição Deve Ser Preenchida"));
            eddescricao->setFocus();
            return;
        } else if (!groups_->rename(typed, description)) {
            dialogs::inform(QStringLiteral("Grupo não Cadastrado"));
            return;
        }
        saved = true;
    });
    if (!ran || !saved)
        return; // stays in edit mode with what was typed
    // The list is read again before locate, since a new group is not in the old rows. A separate
    // attempt keeps a failed refresh from holding the window in edit mode after the save went
    // through.
    dialogs::attempt([&] {
        groups_->listAll();
        dm->grupos.locate(QStringLiteral("codigo"), typed);
    });
    setEditing(false);
    btnovo->setFocus();
}

void TFrmGrupo::btexcluirClick() {
    // A filled description is taken as the sign that a group is loaded in the panel.
    if (eddescricao->text().isEmpty()) {
        dialogs::message(QStringLiteral("Clique em um grupo para excluí-lo"),
                         QStringLiteral("Atenção"), DialogIcon::None, DialogButtons::Ok);
        DBGrid1->setFocus();
        return;
    }
    if (dialogs::message(QStringLiteral("Deseja apagar o registro?"), QStringLiteral("Quorvin"),
                         DialogIcon::Question, DialogButtons::YesNo,
                         DialogResult::No) != DialogResult::Yes)
        return;
    const QString typed = code();
    dialogs::attempt([&] {
        // A group in use is kept, and the panel keeps showing it.
        if (groups_->remove(typed, eddescricao->text()) == GroupRecords::RemoveOutcome::InUse) {
            dialogs::warn(QStringLiteral("Grupo com Movimentação"));
            return;
        }
        groups_->listAll();
        // Empties the panel so that the removed group cannot be altered or deleted again from it.
        mecodigo->setInputMask(QString());
        mecodigo->clear();
        eddescricao->clear();
    });
}

void TFrmGrupo::btcancelarClick() {
    // btnovo is enabled while browsing, so here the button closes the window; during an edit it
    // goes on to discard what was typed.
    if (btnovo->isEnabled()) {
        reject();
        return;
    }
    mecodigo->setInputMask(QString());
    mecodigo->clear();
    eddescricao->clear();
    setEditing(false);
    dm->grupos.cancel();
    // Brings back the values of the current grid row. With an empty list it returns early, which
    // leaves the fields blank as cleared above.
    LoadGroupFields();
    btnovo->setFocus();
}

} // namespace qv
