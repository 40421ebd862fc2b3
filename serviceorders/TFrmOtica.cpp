/*
 * Enters, edits, starts, deletes and prints optics work orders beside a list of them. A new order
 * opens the header box, a client found there opens the items box, and a valid forecast date
 * enables the save button; saving closes both boxes again. Clicking a row loads that order into
 * the same fields and keeps its items and total for printing. The fields_ and lens_ maps, keyed by
 * column name, let loading, saving, clearing and printing walk the prescription without naming
 * each widget. The menu's start, delete and print commands take the order number from the list's
 * current row, while saving uses pedido_.
 */
#include "serviceorders/TFrmOtica.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"
#include "serviceorders/OrderPickers.h"
#include "serviceorders/ServiceOrderReport.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmOtica);

namespace {

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class W> W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// The stored letter of a frame option and the text on its button.
struct FrameOption {
    QChar code;
    const char* name;
};
// The order matters: the constructor and DBGrid1CellClick pair these entries by index with
// rbNylon, rbAcetato, rbParafusos and rbAroMetal. A reordered entry would tick the wrong button
// for a stored letter.
constexpr FrameOption kFrameOptions[] = {
    {u'N', "Nylon"}, {u'A', "Acetato"}, {u'P', "Parafusos"}, {u'M', "Aro Metal"}};

} // namespace

// Builds the widgets, fills the two maps, then connects the signals and exit handlers. Both entry
// boxes start disabled, so nothing can be typed until a new order is asked for.
TFrmOtica::TFrmOtica(QWidget* parent)
    : FormBase(parent), entry_(*dm), list_(dm->ZConnection1, QStringLiteral("qrlista")) {
    setObjectName(QStringLiteral("FrmOtica"));
    setWindowTitle(QStringLiteral("Ótica"));

    gbcabecalho = named(new QGroupBox(this), QStringLiteral("gbcabecalho"));
    auto* head = new QFormLayout(gbcabecalho);
    lbpedido = named(new QLabel(gbcabecalho), QStringLiteral("lbpedido"));
    head->addRow(QStringLiteral("Nº Atendimento :"), lbpedido);
    edcliente = named(new QLineEdit(gbcabecalho), QStringLiteral("edcliente"));
    lbcliente = named(new QLabel(gbcabecalho), QStringLiteral("lbcliente"));
    auto* clientRow = new QHBoxLayout;
    clientRow->addWidget(edcliente);
    clientRow->addWidget(lbcliente, 1);
    clientRow->addWidget(new QLabel(QStringLiteral("F10 consultar"), gbcabecalho));
    head->addRow(QStringLiteral("Cliente"), clientRow);
    lbdata = named(new QLabel(gbcabecalho), QStringLiteral("lbdata"));
    lbhora = named(new QLabel(gbcabecalho), QStringLiteral("lbhora"));
    lbfone = named(new QLabel(gbcabecalho), QStringLiteral("lbfone"));
    head->addRow(QStringLiteral("Data :"), lbdata);
    head->addRow(QStringLiteral("Hora :"), lbhora);
    head->addRow(QStringLiteral("Telefone:"), lbfone);

    gbitens = named(new QGroupBox(this), QStringLiteral("gbitens"));
    auto* items = new QVBoxLayout(gbitens);
    // Common limits of the text fields: 30 characters, checked by the upper-case validator, which
    // the field owns as its parent.
    const auto upper = [](QLineEdit* e) {
        e->setMaxLength(30);
        e->setValidator(new UpperCaseValidator(e));
        return e;
    };
    edarmacao = upper(named(new QLineEdit(gbitens), QStringLiteral("edarmacao")));
    lbarmacao = named(new QLabel(gbitens), QStringLiteral("lbarmacao"));
    edlente = upper(named(new QLineEdit(gbitens), QStringLiteral("edlente")));
    lblente = named(new QLabel(gbitens), QStringLiteral("lblente"));
    for (auto [caption, edit, label] :
         {std::tuple{"Armação", edarmacao, lbarmacao}, std::tuple{"Lente", edlente, lblente}}) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(caption), gbitens));
        row->addWidget(edit);
        row->addWidget(label, 1);
        row->addWidget(new QLabel(QStringLiteral("F10 consultar"), gbitens));
        items->addLayout(row);
    }
    auto* rx = new QGridLayout;
    // The first array holds the captions shown, the second the column name endings; they are
    // matched by index, so a measure must be added to both at the same place.
    const char* heads[] = {"Esférico", "Cilíndrico", "Eixo", "DNP", "C.O."};
    const char* measures[] = {"Esferico", "Cilindrico", "Eixo", "DNP", "CO"};
    for (int c = 0; c < 5; ++c)
        rx->addWidget(new QLabel(QString::fromUtf8(heads[c]), gbitens), 0, c + 2);
    // Row 0 holds the headings. The two distances and two eyes fill rows 1 to 4, with the distance
    // in column 0, the eye in column 1 and the five measures in columns 2 to 6.
    int r = 1;
    for (const auto& [distance, prefix] : {std::pair{"LONGE", "L"}, std::pair{"PERTO", "P"}}) {
        rx->addWidget(new QLabel(QLatin1String(distance), gbitens), r, 0);
        for (const char* eye : {"OD", "OE"}) {
            rx->addWidget(new QLabel(QLatin1String(eye), gbitens), r, 1);
            for (int c = 0; c < 5; ++c) {
                // The name is distance letter, eye and measure: "L", "OD" and "Esferico" give
                // "LODEsferico". It serves as both object name and map key, and btgravarClick
                // passes it on as the key of the value.
                const QString column =
                    QLatin1String(prefix) + QLatin1String(eye) + QLatin1String(measures[c]);
                auto* e = upper(named(new QLineEdit(gbitens), column));
                // The measure's name, which a refusal of what is typed gives.
                e->setAccessibleName(QString::fromUtf8(heads[c]) + QLatin1Char(' ') +
                                     QLatin1String(eye) + QLatin1Char(' ') +
                                     QLatin1String(distance));
                fields_.insert(column, e);
                rx->addWidget(e, r, c + 2);
            }
            ++r;
        }
    }
    // After the four eye rows r is 5, so the addition gets a row of its own under the first
    // measure column.
    auto* adicao = upper(named(new QLineEdit(gbitens), QStringLiteral("adicao")));
    adicao->setAccessibleName(QStringLiteral("ADIÇÃO"));
    fields_.insert(QStringLiteral("adicao"), adicao);
    rx->addWidget(new QLabel(QStringLiteral("ADIÇÃO"), gbitens), r, 0);
    rx->addWidget(adicao, r, 2);
    items->addLayout(rx);

    auto* frame = named(new QGroupBox(QStringLiteral("Opção"), gbitens), QStringLiteral("gbopcao"));
    auto* frameRow = new QHBoxLayout(frame);
    auto* group = new QButtonGroup(frame);
    // Holds the addresses of the members, so the loop can store each new button in its own member:
    // index 2 makes "Parafusos" and sets rbParafusos.
    QRadioButton** buttons[] = {&rbNylon, &rbAcetato, &rbParafusos, &rbAroMetal};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kFrameOptions[i].name), frame);
        // Spaces are dropped for the object name, so "Aro Metal" becomes "rbAroMetal", while the
        // caption keeps its space.
        b->setObjectName(QStringLiteral("rb") +
                         QString::fromUtf8(kFrameOptions[i].name).remove(QLatin1Char(' ')));
        group->addButton(b);
        frameRow->addWidget(b);
        *buttons[i] = b;
    }
    items->addWidget(frame);
    auto* measuresRow = new QHBoxLayout;
    for (const auto& [caption, column] :
         {std::pair{"PONTE:", "armacaoP"}, std::pair{"ED: (maior diagonal)", "armacaoE"},
          std::pair{"A: (tamanho horizontal)", "armacaoA"},
          std::pair{"B: (tamanho vertical)", "armacaoB"}}) {
        auto* e = upper(named(new QLineEdit(gbitens), QLatin1String(column)));
        // Only the part before the colon names the field in a message: "ED: (maior diagonal)"
        // gives "ED".
        e->setAccessibleName(QString::fromLatin1(caption).section(QLatin1Char(':'), 0, 0));
        fields_.insert(QLatin1String(column), e);
        measuresRow->addWidget(new QLabel(QLatin1String(caption), gbitens));
        measuresRow->addWidget(e);
    }
    items->addLayout(measuresRow);
    auto* lensRow = new QHBoxLayout;
    // Captions in the order of Prescription::lensColumns(), which must hold at least these seven
    // entries. The column, not the caption, is the key in lens_.
    const char* lensCaptions[] = {"Resina",     "Poli",        "Trivex", "Anti-Reflexo",
                                  "Anti-Risco", "Filtro Azul", "Fotoc."};
    for (int i = 0; i < 7; ++i) {
        const QString column = Prescription::lensColumns().at(i);
        auto* box = named(new QCheckBox(QLatin1String(lensCaptions[i]), gbitens),
                          QStringLiteral("cb") + column);
        lens_.insert(column, box);
        lensRow->addWidget(box);
    }
    items->addLayout(lensRow);
    auto* tail = new QFormLayout;
    medatap = named(new QLineEdit(gbitens), QStringLiteral("medatap"));
    // With this mask an untouched field still returns its separators, "//", so isEmpty() cannot
    // tell that it is blank. That is why medatapExit asks OrderForm::blank.
    medatap->setInputMask(QStringLiteral("99/99/9999"));
    mehorap = named(new QLineEdit(gbitens), QStringLiteral("mehorap"));
    mehorap->setInputMask(OrderForm::timeMask());
    edobs = named(new QLineEdit(gbitens), QStringLiteral("edobs"));
    edobs->setMaxLength(200);
    tail->addRow(QStringLiteral("Previsão"), medatap);
    tail->addRow(QStringLiteral("Hora"), mehorap);
    tail->addRow(QStringLiteral("Observação"), edobs);
    items->addLayout(tail);
    btgravar = named(new QPushButton(QStringLiteral("Gravar"), this), QStringLiteral("btgravar"));
    // Keeps Enter in another field of the dialog from pressing the save button.
    btgravar->setAutoDefault(false);
    // Stays off until medatapExit has seen a valid forecast date.
    btgravar->setEnabled(false);

    DBGrid1 = named(new QTableView(this), QStringLiteral("DBGrid1"));
    auto* grid = new GridBinder(DBGrid1, &list_);
    grid->model()->setColumns(
        {QStringLiteral("nome"), QStringLiteral("datap"), QStringLiteral("horap"),
         QStringLiteral("liberacao"), QStringLiteral("horaL")},
        {QStringLiteral("Nome do Cliente"), QStringLiteral("Previsão"), QStringLiteral("Hora"),
         QStringLiteral("Liberado"), QStringLiteral("Hora")});
    list_.setEditMask(QStringLiteral("horap"), OrderForm::timeMask());
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The widths follow the column order above; the client's name takes the space left over.
    fitColumns(DBGrid1, {stretchColumn(widest::name), fixedColumn(widest::date),
                         fixedColumn(widest::hourMinute), fixedColumn(widest::date),
                         fixedColumn(widest::hourMinute)});
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* listBox = named(new QGroupBox(QStringLiteral("Clientes  em  Atendimento"), this),
                          QStringLiteral("gblista"));
    (new QVBoxLayout(listBox))->addWidget(DBGrid1);

    PopupMenu1 = named(new QMenu(this), QStringLiteral("PopupMenu1"));
    // Creates a menu entry, names it and ties it to a slot of this window. The caption goes
    // through UTF-8 because of its accents; the object name is plain ASCII.
    const auto action = [&](const char* caption, const char* name, void (TFrmOtica::*slot)()) {
        QAction* a = named(PopupMenu1->addAction(QString::fromUtf8(caption)), QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    NovoAtendimento1 =
        action("Novo Atendimento", "NovoAtendimento1", &TFrmOtica::NovoAtendimentoClick);
    IniciarAtendimento1 =
        action("Iniciar Atendimento", "IniciarAtendimento1", &TFrmOtica::IniciarAtendimentoClick);
    ImprimirViaCliente1 =
        action("Imprimir via Cliente", "ImprimirViaCliente1", &TFrmOtica::ImprimirViaClienteClick);
    ImprimirViaLaboratorio1 = action("Imprimir via Laboratório", "ImprimirViaLaboratorio1",
                                     &TFrmOtica::ImprimirViaLaboratorioClick);
    ExcluirAtendimento1 =
        action("Excluir Atendimento", "ExcluirAtendimento1", &TFrmOtica::ExcluirAtendimentoClick);
    // The position comes relative to the viewport, so it is mapped from there and not from the
    // table.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // Only a click loads an order. Moving through the list by keyboard or by the F3 search changes
    // the current row but not the fields.
    connect(DBGrid1, &QTableView::clicked, this, &TFrmOtica::DBGrid1CellClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmOtica::btgravarClick);

    auto* left = new QVBoxLayout;
    left->addWidget(gbcabecalho);
    left->addWidget(gbitens, 1);
    left->addWidget(btgravar);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(listBox, 2);

    onExit(edcliente, [this] { edclienteExit(); });
    onExit(edarmacao, [this] {
        productExit(edarmacao, lbarmacao, QStringLiteral("Armação não Localizado ou Inativa"));
    });
    onExit(edlente, [this] {
        productExit(edlente, lblente, QStringLiteral("Lente não Localizado ou Inativa"));
    });
    // Must come after the maps are filled: it gives the same exit handler to the eye measures, the
    // addition and the four frame measures.
    for (QLineEdit* e : fields_)
        onExit(e, [this, e] { measureExit(e); });
    onExit(medatap, [this] { medatapExit(); });
    gbcabecalho->setEnabled(false);
    gbitens->setEnabled(false);
}

void TFrmOtica::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // The list is opened on the first show only; later show events leave the row and the entry as
    // they are.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmOtica::FormShow() {
    dialogs::attempt([&] { refreshList(); });
    DBGrid1->setFocus();
}

// Called after a save, a start or a deletion, so that the grid shows the stored state again.
void TFrmOtica::refreshList() {
    Tdm::reopenOn(list_, OrderBook::listSql(), {QString(QLatin1Char(codes::OrderOptics))});
}

// Handles F3 and F10 by the field that has the focus; other keys, and these keys elsewhere, go on
// to FormBase.
bool TFrmOtica::formKeyPress(QKeyEvent* event) {
    QWidget* f = focusWidget();
    if (f == edcliente && event->key() == Qt::Key_F3) {
        const std::optional<QString> name = dialogs::inputBox(
            QStringLiteral("Digite o Nome do Cliente"), QStringLiteral("Localizar Cliente"));
        // Ignores case and accepts part of a name, so "mar" can find "MARIA". Cancelling the box
        // skips the search, but the focus still moves to the grid.
        if (name && list_.isActive())
            list_.locate(QStringLiteral("nome"), *name,
                         LocateOption::CaseInsensitive | LocateOption::PartialKey);
        DBGrid1->setFocus();
        return true;
    }
    if (event->key() == Qt::Key_F10 && f == edcliente) {
        orderpickers::pick(orderpickers::kClients, this, {edcliente});
        return true;
    }
    if (event->key() == Qt::Key_F10 && (f == edarmacao || f == edlente)) {
        // The frame first, then the lens.
        orderpickers::pick(orderpickers::kProducts, this,
                           {edarmacao->text().isEmpty() ? edarmacao : edlente});
        qobject_cast<QLineEdit*>(f)->setCursorPosition(0);
        return true;
    }
    return FormBase::formKeyPress(event);
}

// Empties the entry and forgets the order, its items and its total, then opens the header box.
// Used before a new order and after a deletion. The items box is left as it is; edclienteExit
// decides on it.
void TFrmOtica::LimparOT() {
    for (QLineEdit* e : {edcliente, edarmacao, edlente, edobs, medatap, mehorap})
        e->clear();
    for (QLineEdit* e : fields_)
        e->clear();
    for (QLabel* l : {lbpedido, lbarmacao, lblente, lbcliente, lbfone, lbdata, lbhora})
        l->clear();
    // The last client's options must not pass to the next order.
    QButtonGroup* group = rbNylon->group();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // buttons are cleared and put back afterwards. DBGrid1CellClick does the same before it shows
    // another order.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
    for (QCheckBox* b : lens_)
        b->setChecked(false);
    items_.clear();
    total_ = 0;
    // Tells an unknown total from a total of zero: print() leaves the text empty for the first and
    // prints the amount for the second.
    totalKnown_ = false;
    pedido_ = 0;
    gbcabecalho->setEnabled(true);
}

// The order is created at once, before a client is known, and its number is kept in pedido_ for
// the later save.
void TFrmOtica::NovoAtendimentoClick() {
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Novo Atendimento")))
        return;
    LimparOT();
    dialogs::attempt([&] {
        // The time is read once, so the label shows the first five characters of the very time
        // given to the new order.
        const QString hora = OrderForm::now();
        pedido_ = entry_.newOrder(hora);
        lbpedido->setText(OrderBook::numberText(pedido_));
        lbdata->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
        lbhora->setText(hora.left(5));
    });
    // Works because LimparOT has enabled the header box; a field in a disabled box cannot take the
    // focus.
    edcliente->setFocus();
}

// Opens the items box only for a client that is found. A blank or unknown client closes it; a
// failed lookup leaves it as it was.
void TFrmOtica::edclienteExit() {
    if (edcliente->text().trimmed().isEmpty()) {
        gbitens->setEnabled(false);
        return;
    }
    std::optional<ClientInfo> c;
    if (!dialogs::attempt([&] { c = OrderBook(*dm).findClient(edcliente->text()); }))
        return;
    if (!c) {
        gbitens->setEnabled(false);
        dialogs::inform(QStringLiteral("Cliente não Localizado"));
        edcliente->setFocus();
        return;
    }
    lbcliente->setText(c->nome);
    lbfone->setText(OrderBook::phoneText(c->fone1));
    // The box must be enabled before the frame field can take the focus.
    gbitens->setEnabled(true);
    edarmacao->setFocus();
}

// Shared by the frame and the lens, which differ in label and message. Blank becomes "0", the sign
// for no product, and "0" is accepted without a lookup. An unknown code is cleared and the focus
// goes back to the field.
void TFrmOtica::productExit(QLineEdit* edit, QLabel* name, const QString& message) {
    if (edit->text().trimmed().isEmpty()) {
        edit->setText(QStringLiteral("0"));
        name->clear();
        return;
    }
    if (edit->text() == QLatin1String("0"))
        return;
    std::optional<OpticsProduct> p;
    if (!dialogs::attempt([&] { p = entry_.findProduct(edit->text()); }))
        return;
    if (!p) {
        dialogs::inform(message);
        edit->clear();
        edit->setFocus();
        return;
    }
    name->setText(p->nome);
}

// Rewrites a typed measure with two decimals, so 1.5 is shown with a second decimal 0. A blank
// field stays blank, which btgravarClick takes as no value. The accessible name tells the reader
// which measure was refused.
void TFrmOtica::measureExit(QLineEdit* edit) {
    if (edit->text().trimmed().isEmpty())
        return;
    dialogs::attempt([&] {
        edit->setText(FormatFloat(QStringLiteral("0.00"),
                                  ReadTypedNumber(edit->accessibleName(), edit->text())));
    });
}

// A blank date passes without a message but does not enable saving. A date such as 31/02/2024 fits
// the mask, yet is no calendar day, so it is refused and the focus returns.
void TFrmOtica::medatapExit() {
    if (OrderForm::blank(medatap->text()))
        return;
    if (!QDate::fromString(medatap->text(), QStringLiteral("dd/MM/yyyy")).isValid()) {
        dialogs::error(QStringLiteral("Data Inválida!"));
        medatap->setFocus();
        return;
    }
    btgravar->setEnabled(true);
}

// Gives the caption of the checked button, or an empty string when none is checked. btgravarClick
// compares this text with kFrameOptions, so the captions must stay equal to the names there.
QString TFrmOtica::frameOptionName() const {
    for (QRadioButton* b : {rbNylon, rbAcetato, rbParafusos, rbAroMetal})
        if (b->isChecked())
            return b->text();
    return QString();
}

// Gathers the fields into one request and passes it to entry_. A return inside the block ends the
// save with the boxes still open, so the user can correct the entry.
void TFrmOtica::btgravarClick() {
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"),
                          QStringLiteral("Gravar Atendimento")))
        return;
    dialogs::attempt([&] {
        OpticsOrderEntry::SaveRequest r;
        r.pedido = pedido_;
        r.clientText = edcliente->text();
        // Looks the product up again from the text, because the exit handler keeps only its name.
        // Blank, "0" and an unknown product all give 0.
        const auto code = [&](QLineEdit* e) {
            const QString t = e->text().trimmed();
            if (t.isEmpty() || t == QLatin1String("0"))
                return 0;
            const std::optional<OpticsProduct> p = entry_.findProduct(t);
            return p ? p->codigo : 0;
        };
        r.frame = code(edarmacao);
        r.lens = code(edlente);
        const QString option = frameOptionName();
        // Turns the caption back into its letter: "Acetato" gives A. With no button checked
        // nothing matches and armacaoO is not set.
        for (const FrameOption& o : kFrameOptions)
            if (option == QString::fromUtf8(o.name))
                r.rx.armacaoO = o.code;
        // Blank fields are left out, so a missing measure differs from a measure of 0, which is
        // sent as a value.
        for (auto it = fields_.cbegin(); it != fields_.cend(); ++it)
            if (!it.value()->text().trimmed().isEmpty())
                r.rx.values.insert(
                    it.key(), ReadTypedNumber(it.value()->accessibleName(), it.value()->text()));
        for (auto it = lens_.cbegin(); it != lens_.cend(); ++it)
            if (it.value()->isChecked())
                r.rx.lensOptions.insert(it.key());
        r.datap = OrderForm::forecastDate(medatap->text());
        // Checked again because medatapExit lets a blank date pass, and the button stays enabled
        // if the date is changed after a valid one.
        if (!r.datap.isValid()) {
            dialogs::error(QStringLiteral("Data Inválida!"));
            medatap->setFocus();
            return;
        }
        r.horap = OrderForm::forecastTime(mehorap->text());
        r.obs = edobs->text();
        r.hora = OrderForm::now();
        switch (entry_.save(r).outcome) {
        case OpticsOrderEntry::SaveOutcome::NoClient:
            dialogs::inform(QStringLiteral("Cliente não Localizado"));
            edcliente->setFocus();
            return;
        case OpticsOrderEntry::SaveOutcome::NotListed:
            dialogs::inform(QStringLiteral("Este atendimento não pode mais ser alterado"));
            return;
        case OpticsOrderEntry::SaveOutcome::Saved:
            break;
        }
        // Reached only after Saved: the two other outcomes have already returned from the block.
        refreshList();
        DBGrid1->setFocus();
        gbcabecalho->setEnabled(false);
        gbitens->setEnabled(false);
    });
}

// Loads the clicked order: header, products, prescription and total. Rows without a client are
// ignored, and the boxes are neither opened nor closed.
void TFrmOtica::DBGrid1CellClick() {
    if (!list_.isActive() || list_.isEmpty() ||
        list_.fieldByName(QStringLiteral("cliente")).value().isNull())
        return;
    try {
        OrderBook book(*dm);
        pedido_ = list_.fieldByName(QStringLiteral("pedido")).asInteger();
        const std::optional<OrderHeader> h = book.header(pedido_);
        if (!h)
            return;
        edcliente->setText(h->cliente.toString());
        lbcliente->setText(h->nome);
        lbpedido->setText(OrderBook::numberText(pedido_));
        lbdata->setText(OrderForm::shownDate(h->data));
        lbhora->setText(h->hora);
        medatap->setText(OrderForm::shownDate(h->datap));
        mehorap->setText(h->horap);
        edobs->setText(h->obs);
        lbfone->setText(OrderBook::phoneText(h->fone1));
        // No product of the previous order may stay in the fields.
        edarmacao->setText(QStringLiteral("0"));
        edlente->setText(QStringLiteral("0"));
        lbarmacao->clear();
        lblente->clear();
        items_ = book.items(pedido_, true);
        // A single item is shown as the lens. With two or more, the first is the frame and the
        // second the lens; later ones have no field here but stay in items_ and are printed.
        if (items_.size() == 1) {
            edlente->setText(QString::number(items_[0].produto));
            lblente->setText(items_[0].nome);
        } else if (items_.size() >= 2) {
            edarmacao->setText(QString::number(items_[0].produto));
            lbarmacao->setText(items_[0].nome);
            edlente->setText(QString::number(items_[1].produto));
            lblente->setText(items_[1].nome);
        }
        // CarregarOT
        QButtonGroup* group = rbNylon->group();
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(false);
        group->setExclusive(true);
        const std::optional<Prescription> rx = entry_.prescription(pedido_);
        // An order without a prescription is treated as an empty one, so the loops below also
        // clear what the last order left in the fields and boxes.
        const Prescription shown = rx.value_or(Prescription{});
        if (shown.armacaoO) {
            QRadioButton* buttons[] = {rbNylon, rbAcetato, rbParafusos, rbAroMetal};
            // Finds the button by the position of the stored letter: M is at index 3, so
            // rbAroMetal is checked. A letter not in the table leaves all four unchecked.
            for (int i = 0; i < 4; ++i)
                if (*shown.armacaoO == kFrameOptions[i].code)
                    buttons[i]->setChecked(true);
        }
        for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
            const std::optional<double> v = shown.values.value(it.key());
            it.value()->setText(v ? FormatFloat(QStringLiteral("0.00"), *v) : QString());
        }
        for (auto it = lens_.cbegin(); it != lens_.cend(); ++it)
            it.value()->setChecked(shown.lensOptions.contains(it.key()));
        // The total is marked as known only after it has been read, so a failure in that call does
        // not set the flag.
        total_ = book.itemsTotal(pedido_);
        totalKnown_ = true;
    } catch (const std::exception&) {
        // A row that cannot be loaded leaves what was shown.
    }
}

// Only an order whose os_i is OrderEditing can be started; for others the command ends without a
// question.
void TFrmOtica::IniciarAtendimentoClick() {
    if (!list_.isActive() || list_.isEmpty() ||
        list_.fieldByName(QStringLiteral("os_i")).asInteger() != codes::OrderEditing)
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"),
                          QStringLiteral("Iniciar Atendimento")))
        return;
    dialogs::attempt([&] {
        OrderBook(*dm).start(list_.fieldByName(QStringLiteral("pedido")).asInteger(),
                             OrderForm::now());
        refreshList();
    });
}

void TFrmOtica::ExcluirAtendimentoClick() {
    if (!list_.isActive() || list_.isEmpty())
        return;
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"),
                          QStringLiteral("Excluir Atendimento")))
        return;
    // The fields are cleared only after the removal has returned; if it throws, the entry stays on
    // the window.
    dialogs::attempt([&] {
        OrderBook(*dm).remove(list_.fieldByName(QStringLiteral("pedido")).asInteger(),
                              OrderForm::now());
        LimparOT();
        refreshList();
    });
}

void TFrmOtica::ImprimirViaClienteClick() {
    print(false);
}

void TFrmOtica::ImprimirViaLaboratorioClick() {
    print(true);
}

// Both copies share this path and differ only in kind. The header data is read by the order number
// of the list's current row; items, total, measures and options come from what the window holds,
// including edits not yet saved.
void TFrmOtica::print(bool laboratory) {
    if (edcliente->text().trimmed().isEmpty()) {
        dialogs::message(QStringLiteral("Clique numa O.S. para imprimir!!!"), QString());
        return;
    }
    if (!list_.isActive() || list_.isEmpty())
        return;
    dialogs::attempt([&] {
        ServiceOrderPrint p =
            OrderForm::printout(*dm, list_.fieldByName(QStringLiteral("pedido")).asInteger());
        p.kind = laboratory ? ServiceOrderPrint::Kind::OpticsLaboratory
                            : ServiceOrderPrint::Kind::OpticsClient;
        p.items = items_;
        p.totalText = totalKnown_ ? FormatMoney(total_) : QString();
        p.frameOption = frameOptionName();
        // The texts are passed as shown, so the print has the same decimals as the fields and
        // blanks stay blank.
        for (auto it = fields_.cbegin(); it != fields_.cend(); ++it)
            p.fieldTexts.insert(it.key(), it.value()->text());
        for (auto it = lens_.cbegin(); it != lens_.cend(); ++it)
            if (it.value()->isChecked())
                p.lensOptions.insert(it.key());
        ServiceOrderReport report(p);
        reports::preview(ReportDocument(report), this);
    });
}

} // namespace qv
