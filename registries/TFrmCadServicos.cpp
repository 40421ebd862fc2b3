/*
 * Runs the services window on the shared product dataset `dm->produtos`: the grid is bound to it,
 * and one ServiceRecords built on the same `dm` does the listing, searching and changing. A new
 * service goes from btnovoClick, which opens the panel, to btgravarClick, which gathers the
 * fields, saves them and closes the panel only on success. Price and name changes and deletion
 * start from the grid and act on the dataset's current row, so they first ask currentCode() and
 * stop on 0. Calls that may fail run inside `dialogs::attempt`, whose false result btgravarClick
 * takes as a failed save.
 */
#include "registries/TFrmCadServicos.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/ServiceRecords.h"
#include "registries/TFrmRegistryFrame.h"
#include "routines/AmountBounds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadServicos);

namespace {
// The validator is parented to the field and goes away with it. Without `upper` the field gets
// none, as the prices and the masked hours need.
QLineEdit* edit(QWidget* parent, const char* name, bool upper) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (upper)
        e->setValidator(new UpperCaseValidator(e));
    return e;
}
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Inside a dialog a push button is auto-default and Enter could click it; turning that off
    // leaves Enter to the form's own key handling.
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFrmCadServicos::TFrmCadServicos(QWidget* parent)
    : FormBase(parent), services_(std::make_unique<ServiceRecords>(*dm)) {
    setObjectName(QStringLiteral("FrmCadServicos"));
    setWindowTitle(QStringLiteral("Cadastro de Serviços"));
    edpesquisa = edit(this, "edpesquisa", true);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("Sair"));
    BitBtn1->setToolTip(QStringLiteral("Cancelar"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    CheckBox1 = new QCheckBox(QStringLiteral("Listar Serviços"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Only ticking the box lists the services; clearing it leaves the grid as it is.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            dialogs::attempt([&] { services_->listServices(); });
    });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* binder = new GridBinder(DBGrid1, &dm->produtos);
    // The two lists pair by position, so `vlroticas` stands under "Oticas". fitColumns below
    // follows the same order of six, so a new column needs an entry in all three places.
    binder->model()->setColumns(
        {QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("undint"),
         QStringLiteral("venda"), QStringLiteral("vlroticas"), QStringLiteral("tempo")},
        {QStringLiteral("Código"), QStringLiteral("Serviço"), QStringLiteral("UND"),
         QStringLiteral("na Loja"), QStringLiteral("Oticas"), QStringLiteral("Horas")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The hours are kept as "0130" and read "01:30".
    dm->produtos.setEditMask(QStringLiteral("tempo"), QStringLiteral("99:99"));
    fitColumns(DBGrid1, {fixedColumn(widest::code), stretchColumn(widest::name),
                         fixedColumn(QStringLiteral("UND")), fixedColumn(widest::money),
                         fixedColumn(widest::money), fixedColumn(widest::hourMinute)});
    // With this policy the grid's context menu is made of the actions added to it, so addAction in
    // the loop is enough to show an entry.
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    const std::pair<const char*, void (TFrmCadServicos::*)()> entries[] = {
        {"Alterar Valor na Loja", &TFrmCadServicos::AlterarValorLoja},
        {"Alterar Valor na Ótica", &TFrmCadServicos::AlterarValorOtica},
        {"Alterar Nome do Serviço", &TFrmCadServicos::AlterarNome},
    };
    for (const auto& [text, slot] : entries) {
        // The captions are plain `char` literals with accents, so they are decoded as UTF-8 here.
        auto* a = new QAction(QString::fromUtf8(text), DBGrid1);
        connect(a, &QAction::triggered, this, slot);
        DBGrid1->addAction(a);
    }
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmCadServicos::DBGrid1DblClick);

    btnovo = button(this, "btnovo", QStringLiteral("Novo"));
    btgravar = button(this, "btgravar", QStringLiteral("Gravar"));
    // Novo starts enabled, Gravar and the panel disabled. btnovoClick turns all three round and a
    // successful btgravarClick turns them back.
    btgravar->setEnabled(false);
    btcancelar = button(this, "btcancelar", QStringLiteral("Sair"));
    btcancelar->setToolTip(QStringLiteral("Cancelar"));
    connect(btnovo, &QPushButton::clicked, this, &TFrmCadServicos::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmCadServicos::btgravarClick);

    p_dados = new QWidget(this);
    p_dados->setObjectName(QStringLiteral("p_dados"));
    ednome = edit(p_dados, "ednome", true);
    edund = edit(p_dados, "edund", true);
    edvenda = edit(p_dados, "edvenda", false);
    edvlroticas = edit(p_dados, "edvlroticas", false);
    for (QLineEdit* e : {edvenda, edvlroticas})
        e->setAlignment(Qt::AlignRight);
    mehora = edit(p_dados, "mehora", false);
    // The colon belongs to the mask, so text() returns it even when no digit was typed.
    mehora->setInputMask(QStringLiteral("99:99;_"));
    auto* form = new QFormLayout(p_dados);
    form->addRow(QStringLiteral("Nome do Serviço"), ednome);
    form->addRow(QStringLiteral("UND"), edund);
    form->addRow(QStringLiteral("na Loja R$"), edvenda);
    form->addRow(QStringLiteral("Óticas R$"), edvlroticas);
    form->addRow(QStringLiteral("Horas"), mehora);
    p_dados->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Pesquisar"), this));
    top->addWidget(edpesquisa, 1);
    top->addWidget(BitBtn1);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btnovo, btgravar, btcancelar})
        bar->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(CheckBox1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bar);
    layout->addWidget(p_dados);

    // The search runs when the field is left; an empty field keeps the present list.
    onExit(edpesquisa, [this] {
        if (!edpesquisa->text().isEmpty())
            dialogs::attempt([&] { services_->searchName(edpesquisa->text()); });
    });
    onExit(edvenda, [this] { priceExit(edvenda, QStringLiteral("na Loja R$")); });
    onExit(edvlroticas, [this] { priceExit(edvlroticas, QStringLiteral("Óticas R$")); });
    // The hours are the last field of the panel, so leaving them goes straight to Gravar.
    onExit(mehora, [this] { btgravar->setFocus(); });
}

// Defined here because the header only forward-declares ServiceRecords, and the unique_ptr needs
// the complete type to delete it.
TFrmCadServicos::~TFrmCadServicos() = default;

// Takes Return and the keypad's Enter, but only while the grid has the focus; in other controls
// the key goes on to FormBase. True reports the key as handled.
bool TFrmCadServicos::formKeyPress(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        QApplication::focusWidget() == DBGrid1) {
        DBGrid1KeyEnter();
        return true;
    }
    return FormBase::formKeyPress(event);
}

// Rewrites the typed price in the money format on leaving the field. An empty price stays empty
// instead of being read as an amount.
void TFrmCadServicos::priceExit(QLineEdit* e, const QString& field) {
    if (e->text().isEmpty())
        return;
    // A refusal leaves the handler: the form shows it and puts the clerk
    // back on the price.
    e->setText(FormatMoney(ReadTypedMoney(field, e->text())));
}

void TFrmCadServicos::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // A window can get several show events. The flag limits the listing to the first, so a later
    // one does not replace a search result.
    if (!shown_) {
        shown_ = true;
        dialogs::attempt([&] { services_->listServices(); });
    }
}

// Answers 0 when the list is closed or has no row, which the callers treat as nothing selected.
// The closed case is tested before the dataset is asked for rows.
int TFrmCadServicos::currentCode() const {
    Query& list = dm->produtos;
    if (!list.isActive() || list.isEmpty())
        return 0;
    return list.fieldByName(QStringLiteral("codigo")).asInteger();
}

void TFrmCadServicos::btnovoClick() {
    // The panel must be enabled before the setFocus below, since a disabled widget does not take
    // the focus.
    p_dados->setEnabled(true);
    btnovo->setEnabled(false);
    btgravar->setEnabled(true);
    ednome->clear();
    edvenda->clear();
    edund->clear();
    ednome->setFocus();
}

void TFrmCadServicos::btgravarClick() {
    ServiceData d;
    d.nome = ednome->text().trimmed();
    d.und = edund->text().trimmed();
    d.venda = edvenda->text();
    d.vlroticas = edvlroticas->text();
    // Keeps just the digits of the masked text: "01:30" becomes "0130", and an untouched mask,
    // which reads ":", becomes an empty string.
    QString hours;
    for (QChar c : mehora->text())
        if (c.isDigit())
            hours += c;
    d.tempo = hours;
    // A save can fail in two ways: the attempt itself fails, or the name exists, which is an
    // ordinary outcome and needs its own flag. Both leave the panel open with the typed values.
    bool refused = false;
    const bool ran = dialogs::attempt([&] {
        if (services_->save(d) == ServiceRecords::SaveOutcome::NameExists) {
            dialogs::inform(ServiceRecords::NameExistsMessage);
            refused = true;
        }
    });
    if (!ran || refused) {
        ednome->setFocus(); // the operator corrects the name or the price
        return;
    }
    p_dados->setEnabled(false);
    btnovo->setEnabled(true);
    btgravar->setEnabled(false);
    btnovo->setFocus();
}

// Double-clicking a row offers to delete it. Movement is checked before the question, so a service
// that has any is refused without asking.
void TFrmCadServicos::DBGrid1DblClick() {
    const int code = currentCode();
    if (!code)
        return;
    // Read now, while the row to be deleted is still the current one.
    const QString name = dm->produtos.fieldByName(QStringLiteral("nome")).asString();
    dialogs::attempt([&] {
        if (services_->hasMovement(code)) {
            dialogs::warn(QStringLiteral("Produto com Movimentação"));
            return;
        }
        if (dialogs::message(QStringLiteral("Deseja excluir o registro?"),
                             QStringLiteral("Quorvin"), DialogIcon::Question,
                             DialogButtons::YesNoCancel, DialogResult::Yes) != DialogResult::Yes)
            return;
        services_->remove(code, name);
        // The list is closed and reopened so that the grid reads it afresh. A failure in remove()
        // skips this and leaves the list open.
        Query& list = dm->produtos;
        list.close();
        list.open();
    });
}

// Called by formKeyPress rather than by a signal of the grid.
void TFrmCadServicos::DBGrid1KeyEnter() {
    pick::answer(this, dm->produtos, PickedRow::Gesture::Enter);
}

// `price` travels as an int because the header cannot name an enum nested in the forward-declared
// ServiceRecords; it is cast back below. A cancelled box gives no value and changes nothing.
void TFrmCadServicos::askPrice(const QString& caption, int price) {
    const int code = currentCode();
    if (!code)
        return;
    const auto typed = dialogs::inputBox(caption, QStringLiteral("Digite o Valor em R$"));
    if (typed)
        dialogs::attempt([&] {
            // The text is passed on as typed, without the formatting that priceExit does in the
            // panel.
            services_->changePrice(code, static_cast<ServiceRecords::Price>(price), *typed);
        });
}

void TFrmCadServicos::AlterarValorLoja() {
    askPrice(QStringLiteral("Alterar Valor na Loja"),
             static_cast<int>(ServiceRecords::Price::Shop));
}

void TFrmCadServicos::AlterarValorOtica() {
    askPrice(QStringLiteral("Alterar Valor na Ótica"),
             static_cast<int>(ServiceRecords::Price::Optics));
}

// The box opens with the present name. The answer is trimmed and put in capitals here because it
// does not pass through the panel's validator: " corte " becomes "CORTE".
void TFrmCadServicos::AlterarNome() {
    const int code = currentCode();
    if (!code)
        return;
    const auto typed = dialogs::inputBox(
        QStringLiteral("Alterar Nome do Serviço"), QStringLiteral("Digite o Valor em R$"),
        dm->produtos.fieldByName(QStringLiteral("nome")).asString());
    if (!typed)
        return;
    dialogs::attempt([&] {
        // False means that the name is taken, so the clerk is told and the window stays as it is.
        if (!services_->rename(code, typed->trimmed().toUpper()))
            dialogs::inform(ServiceRecords::NameExistsMessage);
    });
}

} // namespace qv
