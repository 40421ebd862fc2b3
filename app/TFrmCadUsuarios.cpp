/*
 * Maintains the program's users, with name, password and access levels, directly on the shared
 * dataset dm->usuarios. The window is either browsing, when the fields follow the dataset's
 * current row, or editing, when a row is pending and the navigation buttons are off. setEditing()
 * switches between the two, and other methods read the state from whether btnovo is enabled. While
 * editing, leaving a field writes it into the pending row; btgravarClick() checks the fields and
 * has UserAccounts save the row, while cancelling or closing drops it.
 */
#include "app/TFrmCadUsuarios.h"
#include "app/ApplicationTitle.h"
#include "app/LoginCheck.h"
#include "app/UserAccounts.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadUsuarios);

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
void plainMessage(const QString& text) {
    dialogs::message(text, kApplicationTitle);
}
} // namespace

// The data module must exist before this window: the grid and the currentChanged connection take
// dm->usuarios here, although the rows are opened only at the first show.
TFrmCadUsuarios::TFrmCadUsuarios(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmCadUsuarios"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));

    gbnome = new QGroupBox(UserAccounts::kNameField, this);
    gbnome->setObjectName(QStringLiteral("gbnome"));
    ednome = new QLineEdit(gbnome);
    ednome->setObjectName(QStringLiteral("ednome"));
    ednome->setMaxLength(30);
    ednome->setValidator(new UpperCaseValidator(ednome));
    (new QVBoxLayout(gbnome))->addWidget(ednome);

    gbsenha = new QGroupBox(UserAccounts::kPasswordField, this);
    gbsenha->setObjectName(QStringLiteral("gbsenha"));
    edsenha = new QLineEdit(gbsenha);
    edsenha->setObjectName(QStringLiteral("edsenha"));
    edsenha->setMaxLength(LoginCheck::kPasswordLength);
    edsenha->setEchoMode(QLineEdit::Password);
    edsenha->setValidator(new UpperCaseValidator(edsenha));
    (new QVBoxLayout(gbsenha))->addWidget(edsenha);

    gbcadastros = new QGroupBox(QStringLiteral("Acessos do Cadastros"), this);
    gbcadastros->setObjectName(QStringLiteral("gbcadastros"));
    gbfinanceiro = new QGroupBox(QStringLiteral("Acessos do Financeiro"), this);
    gbfinanceiro->setObjectName(QStringLiteral("gbfinanceiro"));
    gbrelatorios = new QGroupBox(QStringLiteral("Relatórios"), this);
    gbrelatorios->setObjectName(QStringLiteral("gbrelatorios"));
    // Keyed by the box's title, which is also the text that a level field names as its group.
    QHash<QString, QFormLayout*> groupLayouts;
    for (QGroupBox* g : {gbcadastros, gbfinanceiro, gbrelatorios})
        groupLayouts.insert(g->title(), new QFormLayout(g));
    for (const auto& f : UserAccounts::levelFields()) {
        // The first two titles must match the group texts in UserAccounts::levelFields() exactly;
        // a field with any other group text lands in gbrelatorios.
        QGroupBox* g = f.group == gbcadastros->title()    ? gbcadastros
                       : f.group == gbfinanceiro->title() ? gbfinanceiro
                                                          : gbrelatorios;
        auto* e = new QLineEdit(g);
        // The object name is "ed" plus the column, so the column clientes gives edclientes.
        e->setObjectName(QStringLiteral("ed") + f.column);
        e->setMaxLength(1);
        e->setMaximumWidth(40);
        groupLayouts.value(g->title())->addRow(f.caption, e);
        levels_.insert(f.column, e);
        // The handler runs long after this loop, so it captures its own copy of the column name.
        const QString column = f.column;
        onExit(e, [this, column] { levelExit(column); });
    }

    auto* legendBox = new QGroupBox(QStringLiteral("Tipos de Acesso"), this);
    legendBox->setObjectName(QStringLiteral("gbtipos"));
    auto* legendLayout = new QVBoxLayout(legendBox);
    const QStringList levelTexts = CodeSets::accessLevelTexts();
    // A label's position is the level it explains: onFocusChanged() looks for the digit i to
    // decide whether label i stays lit, so the texts must come in level order from 0.
    for (int i = 0; i < levelTexts.size(); ++i) {
        auto* l = new QLabel(levelTexts.at(i), legendBox);
        l->setObjectName(QStringLiteral("lbnivel%1").arg(i));
        legendLayout->addWidget(l);
        legend_ << l;
    }

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* grid = new GridBinder(DBGrid1, &dm->usuarios);
    grid->model()->setColumns({QStringLiteral("nome")}, {QStringLiteral("Nome do Usuário(a)")});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();

    btprimeiro = button(this, "btprimeiro", QStringLiteral("|<"));
    btanterior = button(this, "btanterior", QStringLiteral("<"));
    btproximo = button(this, "btproximo", QStringLiteral(">"));
    btultimo = button(this, "btultimo", QStringLiteral(">|"));
    btnovo = button(this, "btnovo", QStringLiteral("Novo"));
    btgravar = button(this, "btgravar", QStringLiteral("Gravar"));
    btalterar = button(this, "btalterar", QStringLiteral("Alterar"));
    btexcluir = button(this, "btexcluir", QStringLiteral("Excluir"));
    btcancelar = button(this, "btcancelar", QStringLiteral("Sair"));
    connect(btprimeiro, &QPushButton::clicked, this, [] { dm->usuarios.first(); });
    connect(btanterior, &QPushButton::clicked, this, [] { dm->usuarios.prior(); });
    connect(btproximo, &QPushButton::clicked, this, [] { dm->usuarios.next(); });
    connect(btultimo, &QPushButton::clicked, this, [] { dm->usuarios.last(); });
    connect(btnovo, &QPushButton::clicked, this, &TFrmCadUsuarios::btnovoClick);
    connect(btalterar, &QPushButton::clicked, this, &TFrmCadUsuarios::btalterarClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmCadUsuarios::btgravarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmCadUsuarios::btexcluirClick);
    connect(btcancelar, &QPushButton::clicked, this, &TFrmCadUsuarios::btcancelarClick);

    auto* left = new QVBoxLayout;
    left->addWidget(gbnome);
    left->addWidget(gbsenha);
    left->addWidget(DBGrid1, 1);
    auto* levelsRow = new QHBoxLayout;
    levelsRow->addWidget(gbcadastros);
    levelsRow->addWidget(gbfinanceiro);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(gbrelatorios);
    rightColumn->addWidget(legendBox);
    levelsRow->addLayout(rightColumn);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(levelsRow, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btprimeiro, btanterior, btproximo, btultimo, btnovo, btgravar, btalterar,
                           btexcluir, btcancelar})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    onExit(ednome, [this] { writeName(); });
    onExit(edsenha, [this] { edsenhaExit(); });
    // textEdited comes from the operator's typing and not from setText(), so loading a row or
    // showing the scrambled form does not count as a new password.
    connect(edsenha, &QLineEdit::textEdited, this, [this] { passwordTyped_ = true; });
    // The signal covers the whole application; with this window as receiver, the connection ends
    // when the window is destroyed.
    connect(qApp, &QApplication::focusChanged, this, &TFrmCadUsuarios::onFocusChanged);
    // The navigation buttons only move the dataset; this is what brings the new row into the
    // fields. During editing the signal is ignored, as reloading would overwrite what the operator
    // has typed.
    connect(&dm->usuarios, &Query::currentChanged, this, [this] {
        if (btnovo->isEnabled())
            loadRow();
    });
    setEditing(false, false);
}

void TFrmCadUsuarios::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // The users are opened at the first show only; showing the same window again keeps the row and
    // the fields as they were.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmCadUsuarios::FormShow() {
    dialogs::attempt([&] {
        UserAccounts(*dm).open();
        loadRow();
    });
}

// Editing with nameAndPassword is for a new user; without it, for changing an existing one, where
// only the levels are open. So setEditing(true, false) enables the three level boxes and leaves
// gbnome and gbsenha disabled. The state of btnovo set here is what the currentChanged handler and
// btcancelarClick() test.
void TFrmCadUsuarios::setEditing(bool editing, bool nameAndPassword) {
    gbnome->setEnabled(editing && nameAndPassword);
    gbsenha->setEnabled(editing && nameAndPassword);
    for (QGroupBox* g : {gbcadastros, gbfinanceiro, gbrelatorios})
        g->setEnabled(editing);
    for (QPushButton* b :
         {btprimeiro, btanterior, btproximo, btultimo, btnovo, btalterar, btexcluir})
        b->setEnabled(!editing);
    btgravar->setEnabled(editing);
    btcancelar->setText(editing ? QStringLiteral("Cancelar") : QStringLiteral("Sair"));
}

void TFrmCadUsuarios::loadRow() {
    Query& users = dm->usuarios;
    // Without a current row, as in an empty table, the fields are blanked instead of keeping the
    // texts of the row before.
    const bool has = users.isActive() && users.recNo() > 0;
    auto text = [&](const QString& column) {
        return has ? users.fieldByName(column).asString() : QString();
    };
    ednome->setText(text(QStringLiteral("nome")));
    // Latin-1 maps each byte to one character, so the stored bytes can stand in the field whatever
    // their values. What is shown here is the scrambled form, not the password.
    edsenha->setText(
        has ? QString::fromLatin1(users.fieldByName(QStringLiteral("senha")).value().toByteArray())
            : QString());
    // The field now holds the stored form; were the flag left set, edsenhaExit() would scramble
    // that form once more.
    passwordTyped_ = false;
    for (auto it = levels_.cbegin(); it != levels_.cend(); ++it)
        it.value()->setText(text(it.key()));
}

void TFrmCadUsuarios::onFocusChanged(QWidget*, QWidget* now) {
    // No widget has the focus when the application loses it, and another window may take it; in
    // both cases the legend stays as it is.
    if (!now || now->window() != this)
        return;
    // With the focus outside the level fields, the labels 0 to 6 are lit. On a level field only
    // the digits of its highlighted text stay: a text of "013" would leave labels 0, 1 and 3
    // enabled and grey the others.
    QString lit = QStringLiteral("0123456");
    for (auto it = levels_.cbegin(); it != levels_.cend(); ++it)
        if (it.value() == now)
            lit = UserAccounts::levelField(it.key())->highlighted;
    for (int i = 0; i < legend_.size(); ++i)
        legend_[i]->setEnabled(lit.contains(QString::number(i)));
}

void TFrmCadUsuarios::btnovoClick() {
    dialogs::attempt([&] {
        inserting_ = true;
        // Switched before append(): with btnovo disabled, a change of current row signalled by the
        // dataset no longer reloads the fields.
        setEditing(true, true);
        dm->usuarios.append();
        ednome->clear();
        edsenha->clear();
        // clear() does not raise the flag, but typing from an earlier edit may have left it set.
        passwordTyped_ = false;
        for (QLineEdit* e : levels_)
            e->clear();
        ednome->setFocus();
    });
}

void TFrmCadUsuarios::btalterarClick() {
    dialogs::attempt([&] {
        if (dm->usuarios.isEmpty())
            return;
        inserting_ = false;
        // The dataset goes into edit first: if that fails, attempt() shows the error and the
        // window is still browsing.
        dm->usuarios.edit();
        setEditing(true, false);
        levels_.value(QStringLiteral("clientes"))->setFocus();
    });
}

void TFrmCadUsuarios::writeName() {
    Query& users = dm->usuarios;
    // The name box is enabled only for a new user, so changing an existing one never rewrites the
    // name, even though btgravarClick() calls this too.
    if (users.state() == Query::State::Insert || users.state() == Query::State::Edit)
        if (gbnome->isEnabled())
            users.fieldByName(QStringLiteral("nome")).setAsString(ednome->text());
}

void TFrmCadUsuarios::edsenhaExit() {
    // Scrambled once per typed password: leaving the field again without
    // typing keeps the stored form.
    if (!passwordTyped_)
        return;
    Query& users = dm->usuarios;
    if (users.state() != Query::State::Insert && users.state() != Query::State::Edit)
        return;
    const QByteArray scrambled = LoginCheck::scramblePassword(edsenha->text());
    users.fieldByName(QStringLiteral("senha")).setValue(scrambled);
    // The field takes the scrambled text so that it matches the row, as after loadRow(); the flag
    // then makes a second call do nothing until the operator types again.
    edsenha->setText(QString::fromLatin1(scrambled));
    passwordTyped_ = false;
}

void TFrmCadUsuarios::levelExit(const QString& column) {
    QLineEdit* e = levels_.value(column);
    Query& users = dm->usuarios;
    if (users.state() != Query::State::Insert && users.state() != Query::State::Edit)
        return;
    // levelOnExit() gives back the text to store, which may differ from the one typed, or nothing
    // when the level is not allowed for this column. A refused level never reaches the row, and
    // the focus returns to its field.
    const auto value = UserAccounts::levelOnExit(column, e->text());
    if (!value) {
        plainMessage(QStringLiteral("Tipo de Acesso inválido!"));
        e->setFocus();
        return;
    }
    e->setText(*value);
    users.fieldByName(column).setAsString(*value);
}

void TFrmCadUsuarios::btgravarClick() {
    // A new user without a name or a password is refused on that field,
    // before the row is posted: the table keeps no user without them.
    if (const FieldRefusal r = UserAccounts::refusal(ednome->text(), edsenha->text(), inserting_)) {
        // The refusal names its field by the same constants that title the boxes; anything but the
        // name sends the operator to the password.
        refuse(r.field == UserAccounts::kNameField ? ednome : edsenha, r.message);
        return;
    }
    // A level refused on leaving its field is not saved. Only a text the
    // field did not store counts: a level kept from earlier (a '1' in
    // "Parâmetros", say) is saved as it stands, as the field was never left.
    for (auto it = levels_.cbegin(); it != levels_.cend(); ++it) {
        // For example, a stored "1" still showing "1" passes without being checked, while a "9"
        // typed over it is put to levelOnExit() and, if refused there, stops the save with the
        // focus on that field.
        const QString typed = it.value()->text();
        if (!typed.isEmpty() && typed != dm->usuarios.fieldByName(it.key()).asString() &&
            !UserAccounts::levelOnExit(it.key(), typed)) {
            it.value()->setFocus();
            return;
        }
    }
    if (!dialogs::attempt([&] {
            // Both are repeated here so that a name or password whose field was not left before
            // saving still reaches the row. If edsenhaExit() has already run, the cleared flag
            // keeps the password from being scrambled twice.
            writeName();
            edsenhaExit();
            UserAccounts(*dm).save(inserting_);
        })) {
        // Refused at the post: the row is still pending and may be mended.
        // Refused after it: nothing was kept and the users were read again.
        if (dm->usuarios.state() == Query::State::Browse) {
            setEditing(false, false);
            loadRow();
        }
        return;
    }
    setEditing(false, false);
    // The fields show the row as stored, with what the server filled in.
    loadRow();
    plainMessage(QStringLiteral("Gravação efetuada"));
    btgravar->setEnabled(false);
    btnovo->setFocus();
}

void TFrmCadUsuarios::btexcluirClick() {
    dialogs::attempt([&] {
        // Tested before the question, so the operator is not asked to confirm a deletion with
        // nothing to delete.
        if (!dm->usuarios.isActive() || dm->usuarios.isEmpty()) {
            dialogs::message(QStringLiteral("Não tem Registros"), QStringLiteral("Atenção"));
            return;
        }
        if (!dialogs::confirm(QStringLiteral("Deseja apagar o registro?"),
                              QStringLiteral("Atenção"), DialogResult::Yes))
            return;
        // The button is disabled while editing, so ednome holds the name loaded from the current
        // row and not a typed one.
        UserAccounts(*dm).remove(ednome->text());
        loadRow();
    });
}

// QDialog's accept() and reject() both end in done(), which makes this the one place to drop a
// pending row however the dialog is finished. The base call comes last, once the dataset and the
// buttons are back to browsing.
void TFrmCadUsuarios::done(int result) {
    // Leaving the window while editing drops the pending row: the shared
    // dataset must not keep it, or the next access check would post it
    // unsaved and unaudited (or fail on it at every menu entry).
    Query& users = dm->usuarios;
    if (users.state() == Query::State::Insert || users.state() == Query::State::Edit)
        users.cancel();
    setEditing(false, false);
    FormBase::done(result);
}

void TFrmCadUsuarios::btcancelarClick() {
    // One button serves two captions: "Sair" closes the window while browsing, "Cancelar" gives up
    // the pending row and stays.
    if (btnovo->isEnabled()) {
        reject();
        return;
    }
    // Cancelled while btnovo is still disabled, so a row change signalled meanwhile is ignored and
    // the fields are filled once, by the loadRow() below.
    dm->usuarios.cancel();
    setEditing(false, false);
    loadRow();
}

} // namespace qv
