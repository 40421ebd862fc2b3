/*
 * Shows, edits and prints clients on top of the general registry frame. The constructor builds the
 * controls, the history page and the checks made on leaving a field. `LoadRecordFields` copies the
 * list's current row into the controls, and `saveRecord` gathers them into a `ClientData` for
 * `ClientRecords`, which does the checking and storing. Masked fields show separators, so their
 * text is reduced to digits before it is used. The code in `EdCodigo` tells which row a change or
 * the printed card is about.
 */
#include "registries/TFrmCadClientes.h"
#include "BuildSettings.h"
#include "data/ReconnectDatabase.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/ClientCardReport.h"
#include "registries/ClientRecords.h"
#include "registries/PostalCodeLookup.h"
#include "registries/SpreadsheetImports.h"
#include "routines/DocumentNumbers.h"
#include "routines/TextRoutines.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadClientes);

namespace {

RegistryFrameSettings clientSettings() {
    RegistryFrameSettings s;
    s.objectName = QStringLiteral("FrmCadClientes");
    s.caption = QStringLiteral("Cadastro de Clientes");
    s.recordPage = QStringLiteral("Cadastro");
    s.escCloses = true;
    s.boundaryButtons = false;
    // Columns and titles are paired by position, so both lists must keep the same length and
    // order.
    s.gridColumns = {QStringLiteral("codigo"), QStringLiteral("nome"),   QStringLiteral("cpf"),
                     QStringLiteral("fone1"),  QStringLiteral("cidade"), QStringLiteral("contato")};
    s.gridTitles = {QStringLiteral("Código"), QStringLiteral("Nome"),
                    QStringLiteral("C.P.F."), QStringLiteral("Telefone"),
                    QStringLiteral("Cidade"), QStringLiteral("Contato")};
    s.selectMessage = QStringLiteral("Selecione um Cliente");
    s.guardMessage = QStringLiteral("Cliente com Movimentação");
    s.changeMessage = QStringLiteral("Cadastre um novo Cliente!");
    // Enter picks for the window that opened the registry as its lookup; a
    // double click always shows the row.
    s.picksOnEnter = true;
    return s;
}

void plainMessage(const QString& text) {
    dialogs::message(text, QCoreApplication::applicationName());
}

} // namespace

// The frame receives a `ClientRecords`, on which the cast in `clients()` relies. `dm` is
// dereferenced here, so the data module must exist before the window is made.
TFrmCadClientes::TFrmCadClientes(QWidget* parent)
    : TFrmRegistryFrame(clientSettings(), std::make_unique<ClientRecords>(*dm), parent),
      postalCodeHost(QString::fromUtf8(build::kPostalCodeHost)) {
    edcpf = addEdit("edcpf", QStringLiteral("CNPJ/CPF(MF)"), 14);
    edrg = addEdit("edrg", QStringLiteral("R.G./I.E."), 15);
    medtnasc = addMasked("medtnasc", QStringLiteral("Data Nasc"), QStringLiteral("99/99/9999;_"));
    // The item order matters: `LoadRecordFields` selects 0 for "M" and 1 for "F", and `saveRecord`
    // stores the first letter of the chosen item.
    cbsexo = addCombo("cbsexo", QStringLiteral("Sexo"),
                      {QStringLiteral("MASCULINO"), QStringLiteral("FEMININO")}, false);
    EdCodigo = addEdit("EdCodigo", QStringLiteral("Código"));
    EdCodigo->setReadOnly(true);
    EdCodigo->setFocusPolicy(Qt::NoFocus); // never typed: the focus goes on to the name
    ednome = addEdit("ednome", QStringLiteral("Cliente"), 70);
    QFont bold = ednome->font();
    bold.setBold(true);
    ednome->setFont(bold);
    fitToText(ednome, widest::name);
    mecep = addMasked("mecep", QStringLiteral("CEP"), QStringLiteral("99.999.999;_"));
    EdBairro = addEdit("EdBairro", QStringLiteral("Bairro"), 30);
    EdEndereco = addEdit("EdEndereco", QStringLiteral("Endereço"), 70);
    // The last argument makes the combo editable. Without it `lineEdit()` would be null on the
    // next line; the same goes for `EdCidade`.
    cbestado = addCombo("cbestado", QStringLiteral("Estado"), {}, true);
    cbestado->lineEdit()->setMaxLength(2);
    EdCidade = addCombo("EdCidade", QStringLiteral("Cidade"), {}, true);
    EdCidade->lineEdit()->setMaxLength(30);
    // The `#` position may stay blank, so the mask takes numbers of eight or nine digits after the
    // area code.
    mefone1 = addMasked("mefone1", QStringLiteral("Telefones"), QStringLiteral("(99)#9999-9999;_"));
    mefone2 = addMasked("mefone2", QString(), QStringLiteral("(99)#9999-9999;_"));
    mefone3 = addMasked("mefone3", QString(), QStringLiteral("(99)#9999-9999;_"));
    Edemail = addEdit("Edemail", QStringLiteral("E-mail"), 40, true);
    edhome = addEdit("edhome", QStringLiteral("Instagran"), 40, true);
    Memo1 = addMemo("Memo1", QStringLiteral("Observação"));

    BitBtn6 = new QPushButton(QStringLiteral("Conectar"));
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    // Keeps Enter from pressing this button when it has the focus in a dialog.
    BitBtn6->setAutoDefault(false);
    addActionButton(BitBtn6);
    connect(BitBtn6, &QPushButton::clicked, this, [] { ReconnectDatabase(); });

    // The grid's pop-up menu.
    ImportarClientes1 = new QAction(QStringLiteral("Importar Clientes"), this);
    ImportarClientes1->setObjectName(QStringLiteral("ImportarClientes1"));
    // With this policy Qt builds the pop-up menu from the actions added to the grid.
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addAction(ImportarClientes1);
    connect(ImportarClientes1, &QAction::triggered, this, &TFrmCadClientes::ImportarClientes1Click);

    // Page "Histórico": the services the client received at the cashier.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Histórico"));
    lbcliente = new QLabel(TabSheet1);
    lbcliente->setObjectName(QStringLiteral("lbcliente"));
    // The history has a query of its own, so loading it doesn't move the client list. It stays
    // unopened until `LoadRecordFields` shows a client, and the window owns it.
    history_ = new Query(dm->ZConnection1, QStringLiteral("historicoclie"), this);
    DBGrid2 = new QTableView(TabSheet1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    auto* historyModel = new DatasetModel(history_, this);
    historyModel->setColumns(
        {QStringLiteral("pedido"), QStringLiteral("data"), QStringLiteral("hora"),
         QStringLiteral("nomeservico"), QStringLiteral("qtd"), QStringLiteral("valor")},
        {QStringLiteral("Nº O.S."), QStringLiteral("Data"), QStringLiteral("Hora"),
         QStringLiteral("Serviço"), QStringLiteral("QTD"), QStringLiteral("Valor")});
    DBGrid2->setModel(historyModel);
    DBGrid2->verticalHeader()->hide();
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    auto* historyExit = new QPushButton(QStringLiteral("Sair"), TabSheet1);
    historyExit->setObjectName(QStringLiteral("BitBtn2"));
    historyExit->setAutoDefault(false);
    connect(historyExit, &QPushButton::clicked, this, &TFrmCadClientes::btcancelarClick);
    auto* historyLayout = new QVBoxLayout(TabSheet1);
    historyLayout->addWidget(lbcliente);
    historyLayout->addWidget(DBGrid2, 1);
    historyLayout->addWidget(historyExit, 0, Qt::AlignRight);

    // These checks run when the focus leaves the control. They only report or fill in, so
    // `saveRecord` tests the date again.
    onExit(mecep, [this] { mecepExit(); });
    onExit(cbestado, [this] { cbestadoExit(); });
    onExit(EdCidade, [this] { EdCidadeExit(); });
    onExit(medtnasc, [this] { medtnascExit(); });
}

TFrmCadClientes::~TFrmCadClientes() = default;

// Valid because the constructor gives the frame a `ClientRecords` and nothing else.
ClientRecords& TFrmCadClientes::clients() const {
    return static_cast<ClientRecords&>(records());
}

QWidget* TFrmCadClientes::firstRecordControl() const {
    return edcpf;
}

QString TFrmCadClientes::shownCode() const {
    return EdCodigo->text();
}

void TFrmCadClientes::setShownCode(const QString& code) {
    EdCodigo->setText(code);
}

// The window can be shown many times, but the preparation runs once. The flag is cleared before
// the work, so a failed attempt is not repeated on the next show.
void TFrmCadClientes::showEvent(QShowEvent* event) {
    TFrmRegistryFrame::showEvent(event);
    if (!firstShow_)
        return;
    firstShow_ = false;
    dialogs::attempt([&] {
        // Only the statement is set here; the list is not opened.
        list().clearSql();
        list().addSql(QStringLiteral("select * from clientes"));
        cbestado->clear();
        cbestado->addItems(clients().states());
        // Adding items to an empty combo selects the first, which would show a state nobody chose.
        cbestado->setCurrentIndex(-1);
    });
}

void TFrmCadClientes::closeList() {
    clients().closeList();
}

bool TFrmCadClientes::formKeyPress(QKeyEvent* event) {
    // The up arrow goes back one control in the record page, as Shift+Tab.
    QWidget* focus = QApplication::focusWidget();
    // Combos keep the up arrow for changing their choice. The test on the parent covers editable
    // combos, where the focus is on the inner line edit. In the memo the arrow has to move the
    // cursor between lines.
    if (event->key() == Qt::Key_Up && focus && P_dados->isAncestorOf(focus) &&
        !qobject_cast<QComboBox*>(focus) && !qobject_cast<QComboBox*>(focus->parentWidget()) &&
        focus != Memo1) {
        focusPreviousChild();
        return true;
    }
    return TFrmRegistryFrame::formKeyPress(event);
}

// Takes the row the list stands on, so the list must be positioned before the call.
void TFrmCadClientes::LoadRecordFields() {
    const ClientData d = ClientRecords::fromCurrentRow(list());
    const QString code = list().fieldByName(QStringLiteral("codigo")).asString();
    edcpf->setText(d.cpf);
    edrg->setText(d.rg);
    medtnasc->setText(d.dtnasc.isValid() ? d.dtnasc.toString(QStringLiteral("dd/MM/yyyy"))
                                         : QString());
    // Any other stored value leaves the combo blank, and a blank combo is saved as an empty
    // string.
    cbsexo->setCurrentIndex(d.sexo == QLatin1String("M")   ? 0
                            : d.sexo == QLatin1String("F") ? 1
                                                           : -1);
    EdCodigo->setText(code);
    ednome->setText(d.nome);
    mecep->setText(d.cep);
    EdBairro->setText(d.bairro);
    EdEndereco->setText(d.endereco);
    // The text is set directly instead of picking an item, so a state or city missing from the
    // drop-down list is still shown and saved as stored.
    cbestado->setEditText(d.estado);
    EdCidade->setEditText(d.cidade);
    // The optional `#` would swallow the first digit of a shorter number: 1133334444 would come
    // out as (11)33334-444. `phoneForMask` prepares the digits for the mask first.
    mefone1->setText(phoneForMask(d.fone1));
    mefone2->setText(phoneForMask(d.fone2));
    mefone3->setText(phoneForMask(d.fone3));
    Edemail->setText(d.email);
    edhome->setText(d.homepage);
    Memo1->setPlainText(d.obs);
    lbcliente->setText(code + QStringLiteral(" - ") + d.nome);
    // An empty code would become 0 in `toInt`, so the history is opened only for a real one.
    if (!code.isEmpty())
        ClientRecords::openHistory(*history_, code.toInt());
}

// Three results must be kept apart: a blank field gives a null date inside the optional, a good
// date gives itself, and anything else gives no value. "31/02/2020" has eight digits but is no
// date, and "1 /2 /2020" leaves only six digits; both give no value.
std::optional<QDate> TFrmCadClientes::typedBirthDate() const {
    const QString digits = DocumentDigits(medtnasc->text());
    if (digits.isEmpty())
        return QDate();
    const QDate date = QDate::fromString(digits, QStringLiteral("ddMMyyyy"));
    if (digits.size() != 8 || !date.isValid())
        return std::nullopt;
    return date;
}

void TFrmCadClientes::medtnascExit() {
    // Tests the optional and not the date in it, so a blank field passes.
    if (!typedBirthDate()) {
        dialogs::error(QStringLiteral("Data Inválida!"));
        medtnasc->setFocus();
    }
}

// An incomplete postal code is left without a message or a lookup; only all eight digits start
// one.
void TFrmCadClientes::mecepExit() {
    const QString digits = DocumentDigits(mecep->text());
    if (digits.size() != 8)
        return;
    PostalAddress address;
    QString failure;
    // The lookup gets a function for finding a city by state and IBGE code, so the question goes
    // through the client steps.
    const PostalCodeLookup lookup(postalCodeHost, [this](const QString& uf, const QString& ibge) {
        return clients().cityOfIbge(uf, ibge);
    });
    // On failure the address already typed is left untouched.
    if (!lookup.ConsultarCep(digits, address, failure)) {
        plainMessage(failure);
        return;
    }
    // A town with a single postal code has no street or district: what the
    // clerk typed in them stays.
    if (!address.logradouro.trimmed().isEmpty())
        EdEndereco->setText(RemoveAccents(address.logradouro));
    if (!address.bairro.trimmed().isEmpty())
        EdBairro->setText(RemoveAccents(address.bairro));
    // State and city are replaced whatever they held. Only their text changes here: the city
    // drop-down is refilled when `cbestado` is left.
    cbestado->setEditText(address.uf);
    EdCidade->setEditText(address.cidade);
}

void TFrmCadClientes::cbestadoExit() {
    const QString uf = cbestado->currentText();
    if (uf.isEmpty())
        return;
    // `clear` also wipes the typed text, and adding items would put the first city in its place,
    // so the city is kept aside and written back.
    const QString city = EdCidade->currentText();
    EdCidade->clear();
    EdCidade->addItems(clients().citiesOf(uf));
    EdCidade->setEditText(city);
}

// Checked only during an edit. Without that test, passing through the field while browsing would
// complain about an old record's city.
void TFrmCadClientes::EdCidadeExit() {
    const QString city = EdCidade->currentText();
    if (city.isEmpty() || !editing())
        return;
    if (!clients().cityExists(city)) {
        plainMessage(QStringLiteral("Cidade não Localizada!!!"));
        EdCidade->setFocus();
    }
}

// Returns true only when the row was stored. In every other case the controls keep what was typed
// and the focus goes to a field to correct, except after a refused change, where only a message
// appears.
bool TFrmCadClientes::saveRecord() {
    const std::optional<QDate> birth = typedBirthDate();
    // The optional must hold a value before it is dereferenced below; a blank date goes on as a
    // null `QDate`.
    if (!birth) {
        dialogs::error(QStringLiteral("Data Inválida!"));
        medtnasc->setFocus();
        return false;
    }
    ClientData d;
    d.cpf = edcpf->text();
    d.rg = edrg->text();
    d.dtnasc = *birth;
    d.sexo = cbsexo->currentText().left(1);
    d.nome = ednome->text();
    // Postal code and telephones are stripped of the mask's separators. The document in `edcpf`
    // has no mask and goes on as typed.
    d.cep = DocumentDigits(mecep->text());
    d.bairro = EdBairro->text();
    d.endereco = EdEndereco->text();
    d.estado = cbestado->currentText();
    d.cidade = EdCidade->currentText();
    d.fone1 = DocumentDigits(mefone1->text());
    d.fone2 = DocumentDigits(mefone2->text());
    d.fone3 = DocumentDigits(mefone3->text());
    d.email = Edemail->text();
    d.homepage = edhome->text();
    d.obs = Memo1->toPlainText();

    // No code means insert. Otherwise the code on screen selects the row, so it must belong to the
    // record being edited.
    const std::optional<int> code =
        inserting() ? std::nullopt : std::optional<int>(shownCode().toInt());
    ClientRecords::SaveOutcome outcome = ClientRecords::SaveOutcome::Saved;
    if (code) {
        // A change the server refuses keeps the window in edit mode.
        try {
            outcome = clients().save(code, d);
        } catch (const std::exception&) {
            dialogs::inform(QStringLiteral("Erro ao Atualizar Dados"));
            return false;
        }
    } else {
        // An error while inserting is not caught here and reaches the caller.
        outcome = clients().save(code, d);
    }
    switch (outcome) {
    case ClientRecords::SaveOutcome::Saved:
        return true;
    case ClientRecords::SaveOutcome::InvalidCpf:
        dialogs::error(QStringLiteral("C.P.F. inválido"));
        break;
    case ClientRecords::SaveOutcome::InvalidCnpj:
        dialogs::error(QStringLiteral("CNPJ inválido"));
        break;
    case ClientRecords::SaveOutcome::Refused:
        // What was typed stays for the clerk to mend, on the field refused.
        refuse(fieldCaptioned(clients().refusedField()), clients().refusal());
        return false;
    }
    // Reached for both invalid documents, because CPF and CNPJ share this one field.
    edcpf->setFocus();
    return false;
}

// The table matches the captions used by the client steps, which differ from the screen for the
// telephones: "Telefone 2" and "Telefone 3" have no label of their own. An unknown caption falls
// back to the name, so the caller always gets a control to focus.
QWidget* TFrmCadClientes::fieldCaptioned(const QString& caption) const {
    // The captions the client steps name the fields by.
    const std::pair<const char*, QWidget*> fields[] = {
        {"CNPJ/CPF(MF)", edcpf}, {"R.G./I.E.", edrg},     {"Cliente", ednome},
        {"CEP", mecep},          {"Bairro", EdBairro},    {"Endereço", EdEndereco},
        {"Estado", cbestado},    {"Cidade", EdCidade},    {"Telefone 1", mefone1},
        {"Telefone 2", mefone2}, {"Telefone 3", mefone3}, {"Sexo", cbsexo},
        {"E-mail", Edemail},     {"Instagran", edhome},   {"Observação", Memo1}};
    for (const auto& [name, field] : fields)
        if (caption == QString::fromUtf8(name))
            return field;
    return ednome;
}

// Built from the controls, so the record concerned must still be shown when this is called.
QString TFrmCadClientes::deletionHistory() const {
    return edcpf->text() + QLatin1Char(' ') + ednome->text();
}

void TFrmCadClientes::btrelatorioClick() {
    if (shownCode().isEmpty()) {
        dialogs::error(QStringLiteral("Escolha um Cliente"));
        return;
    }
    dialogs::attempt([&] {
        // A local query leaves the list where it is. It is declared before the report that reads
        // it and so is destroyed after it.
        Query rows(dm->ZConnection1, QStringLiteral("Query1"));
        ClientRecords::openCard(rows, shownCode().toInt());
        ClientCardReport report(ShopParameters::heading(dm->ZConnection1), rows);
        reports::preview(ReportDocument(report), this);
    });
}

// Any answer but Yes, such as closing the question, leaves without importing.
void TFrmCadClientes::ImportarClientes1Click() {
    if (dialogs::message(QStringLiteral("Confirma Operação?"), QStringLiteral("Importar Clientes"),
                         DialogIcon::Question, DialogButtons::YesNo,
                         DialogResult::No) != DialogResult::Yes)
        return;
    importClients(ClientsWorkbookPath());
}

void TFrmCadClientes::importClients(const QString& path) {
    const QString caption = windowTitle();
    // The window stays usable while the rows go in: each row shows its
    // client's name and lets pending events through.
    dialogs::attempt([&] {
        ImportClients(*dm, path, [this](const QString& name) {
            setWindowTitle(QStringLiteral("Aguarde...Lendo Cliente: ") + name);
            repaint();
            QCoreApplication::processEvents();
        });
    });
    // Stands outside the attempt, so the caption is restored after a failed import too.
    setWindowTitle(caption);
    repaint();
}

} // namespace qv
