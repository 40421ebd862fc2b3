/*
 * Runs two jobs in one window: the upper part opens an exchange or complaint attendance, the lower
 * part searches existing ones and records what became of them. Opening starts at the client:
 * leaving that field looks the client up and then asks for the salesperson, which draws the number
 * that btgravarClick requires before it saves, previews the ficha and closes the window. The lower
 * part works through followUp_, whose list feeds the grid; its signals refill the two memos, and
 * the resolution, delivery and credit actions apply to the list's current row.
 */
#include "sales/TFrmTrocaReclam.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/DocumentNumbers.h"
#include "sales/ExchangeFichaReport.h"
#include "sales/ExchangeFollowUp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmTrocaReclam);

namespace {
const QString kNotAvailable = QStringLiteral("Janela ainda não disponível");

// Any answer but Yes counts as a refusal, so a caller goes on only after an explicit consent.
bool confirm(const QString& caption) {
    return dialogs::message(QStringLiteral("Confirma Operação?"), caption, DialogIcon::Question,
                            DialogButtons::YesNo, DialogResult::No) == DialogResult::Yes;
}

// The plain message box, captioned with the program's name.
void plainMessage(const QString& text) {
    dialogs::message(text, QCoreApplication::applicationName());
}

// Label for a value filled in at run time; the minimum width keeps its place in the layout while
// it is still blank.
QLabel* valueLabel(QWidget* parent, const char* name, int minWidth) {
    auto* l = controls::named<QLabel>(parent, name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(minWidth);
    return l;
}

QLabel* hint(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::darkBlue);
    l->setPalette(p);
    return l;
}
} // namespace

TFrmTrocaReclam::TFrmTrocaReclam(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmTrocaReclam"));
    setWindowTitle(QStringLiteral("Troca / Reclamação"));
    // The follow-up needs the data module; without one followUp_ stays null and the grid is left
    // unbound below.
    if (dm)
        followUp_ = std::make_unique<ExchangeFollowUp>(*dm);

    edcliente = controls::named<QLineEdit>(this, "edcliente");
    edcliente->setMaximumWidth(80);
    lbcliente = valueLabel(this, "lbcliente", 200);
    lbdoc = valueLabel(this, "lbdoc", 100);
    lbdata = valueLabel(this, "lbdata", 80);
    edproduto = controls::named<QLineEdit>(this, "edproduto");
    edproduto->setMaximumWidth(80);
    edproduto->setToolTip(QStringLiteral("Pressione F11 para consultar um produto"));
    lbproduto = valueLabel(this, "lbproduto", 200);
    cblocalcompra = controls::named<QComboBox>(this, "cblocalcompra");
    QStringList locations = ExchangeAttendance::purchaseLocations();
    // Upper-casing comes before the sort because the default sort is case sensitive: "Zeta" would
    // come before "alfa", while "ALFA" comes before "ZETA".
    for (QString& l : locations)
        l = l.toUpper();
    locations.sort();
    cblocalcompra->addItems(locations);
    // No location is preselected, so a purchase place the clerk did not choose is not recorded;
    // btgravarClick turns index -1 into an empty text.
    cblocalcompra->setCurrentIndex(-1);
    medatacompra = controls::named<MaskedDateEdit>(this, "medatacompra");
    medatacompra->setMaximumWidth(90);
    Memo1 = controls::named<QPlainTextEdit>(this, "Memo1");
    Memo1->setMaximumHeight(70);
    chgarantia = controls::named<QCheckBox>(this, "chgarantia");
    chgarantia->setText(QStringLiteral("Em Garantia"));
    chUsouProduto = controls::named<QCheckBox>(this, "chUsouProduto");
    chUsouProduto->setText(QStringLiteral("Usou o Produto"));
    chMalUso = controls::named<QCheckBox>(this, "chMalUso");
    chMalUso->setText(QStringLiteral("Mal Uso"));
    // Hidden and disabled, so the clerk cannot tick it, yet btgravarClick still reads its state
    // into the request. The tab order below leaves it out for the same reason.
    chMalUso->setEnabled(false);
    chMalUso->hide();
    chDefeitoFabrica = controls::named<QCheckBox>(this, "chDefeitoFabrica");
    chDefeitoFabrica->setText(QStringLiteral("Defeito Fábrica"));
    btgravar = controls::named<QPushButton>(this, "btgravar");
    btgravar->setText(QStringLiteral("Gravar"));
    // In a dialog an auto-default button can be pressed by Enter from another field; turning this
    // off keeps Enter in the entry fields from saving the attendance.
    btgravar->setAutoDefault(false);

    rbAtendimento = controls::named<QRadioButton>(this, "rbAtendimento");
    rbAtendimento->setText(QStringLiteral("Atendimento"));
    // Makes the number search the starting mode, so text typed in edpesquisa is taken as an
    // attendance number until another button is chosen.
    rbAtendimento->setChecked(true);
    rbNome = controls::named<QRadioButton>(this, "rbNome");
    rbNome->setText(QStringLiteral("Nome"));
    rbGeral = controls::named<QRadioButton>(this, "rbGeral");
    rbGeral->setText(QStringLiteral("Geral"));
    edpesquisa = controls::upperEdit(this, "edpesquisa");
    DBGrid1 = controls::named<QTableView>(this, "DBGrid1");
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setWordWrap(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    if (followUp_) {
        auto* binder = new GridBinder(DBGrid1, &followUp_->list());
        binder->model()->setColumns(
            {QStringLiteral("vendaI"), QStringLiteral("data"), QStringLiteral("operador"),
             QStringLiteral("local"), QStringLiteral("contato"), QStringLiteral("nome"),
             QStringLiteral("garantia"), QStringLiteral("datares"), QStringLiteral("dataent")},
            {QStringLiteral("Atendimento"), QStringLiteral("Data"), QStringLiteral("Operador(a)"),
             QStringLiteral("Local"), QStringLiteral("Cliente"), QStringLiteral("Produto"),
             QStringLiteral("Garantia"), QStringLiteral("Resolução"), QStringLiteral("Entregue")});
        // Moving to another row, opening the list and closing it all end in showCurrentRow, so the
        // memos follow the list whichever action changed it.
        connect(&followUp_->list(), &Query::currentChanged, this, &TFrmTrocaReclam::showCurrentRow);
        connect(&followUp_->list(), &Query::opened, this, &TFrmTrocaReclam::showCurrentRow);
        connect(&followUp_->list(), &Query::closed, this, &TFrmTrocaReclam::showCurrentRow);
    }
    // One width for each column, in the order given to setColumns; they add up to 740 pixels in a
    // window 800 wide. The last section stretches, so its 75 gives way to the space left over. A
    // new column needs a width here and a higher loop bound.
    const int widths[] = {95, 75, 85, 40, 110, 130, 55, 75, 75};
    for (int i = 0; i < 9; ++i)
        DBGrid1->horizontalHeader()->resizeSection(i, widths[i]);
    medescricao = controls::named<QPlainTextEdit>(this, "medescricao");
    medescricao->setReadOnly(true);
    meresolucao = controls::named<QPlainTextEdit>(this, "meresolucao");

    // Entry area.
    auto* entry = new QGridLayout;
    int row = 0;
    entry->addWidget(new QLabel(QStringLiteral("Cliente"), this), row, 0);
    auto* client = new QHBoxLayout;
    client->addWidget(edcliente);
    client->addWidget(lbcliente, 1);
    client->addWidget(hint(this, QStringLiteral("F10 consultar Cliente")));
    entry->addLayout(client, row, 1, 1, 3);
    ++row;
    entry->addWidget(new QLabel(QStringLiteral("Atendimento"), this), row, 0);
    entry->addWidget(lbdoc, row, 1);
    entry->addWidget(new QLabel(QStringLiteral("Data"), this), row, 2, Qt::AlignRight);
    entry->addWidget(lbdata, row, 3);
    ++row;
    entry->addWidget(new QLabel(QStringLiteral("Produto"), this), row, 0);
    auto* product = new QHBoxLayout;
    product->addWidget(edproduto);
    product->addWidget(lbproduto, 1);
    product->addWidget(hint(this, QStringLiteral("F11 consultar produto")));
    entry->addLayout(product, row, 1, 1, 3);
    ++row;
    entry->addWidget(new QLabel(QStringLiteral("Local da Compra"), this), row, 0);
    entry->addWidget(cblocalcompra, row, 1);
    entry->addWidget(new QLabel(QStringLiteral("Data da Compra"), this), row, 2, Qt::AlignRight);
    entry->addWidget(medatacompra, row, 3);
    ++row;
    entry->addWidget(new QLabel(QStringLiteral("Descrição"), this), row, 0, Qt::AlignTop);
    entry->addWidget(Memo1, row, 1, 1, 3);
    ++row;
    auto* flags = new QHBoxLayout;
    for (QCheckBox* c : {chgarantia, chUsouProduto, chMalUso, chDefeitoFabrica})
        flags->addWidget(c);
    flags->addStretch(1);
    flags->addWidget(btgravar);
    entry->addLayout(flags, row, 1, 1, 3);
    entry->setColumnStretch(1, 1);

    // Follow-up.
    auto* consulta = new QGroupBox(QStringLiteral("Consulta"), this);
    auto* hints = new QHBoxLayout;
    hints->addWidget(hint(this, QStringLiteral("Pressione: F11 para Confirmar a Entrega")));
    hints->addStretch(1);
    hints->addWidget(hint(this, QStringLiteral("Pressione: F12 para Adicionar o Crédito")));
    auto* search = new QHBoxLayout;
    for (QRadioButton* r : {rbAtendimento, rbNome, rbGeral})
        search->addWidget(r);
    search->addWidget(edpesquisa, 1);
    auto* problem = new QGroupBox(QStringLiteral("Descrição do Problema"), consulta);
    (new QVBoxLayout(problem))->addWidget(medescricao);
    auto* resolution = new QGroupBox(QStringLiteral("Resolução do Problema"), consulta);
    (new QVBoxLayout(resolution))->addWidget(meresolucao);
    auto* memos = new QHBoxLayout;
    memos->addWidget(problem);
    memos->addWidget(resolution);
    auto* consultaLayout = new QVBoxLayout(consulta);
    consultaLayout->addLayout(hints);
    consultaLayout->addLayout(search);
    consultaLayout->addWidget(DBGrid1, 1);
    consultaLayout->addLayout(memos);
    problem->setMaximumHeight(110);
    resolution->setMaximumHeight(110);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(consulta, 1);
    resize(800, 640);

    QWidget* order[] = {edcliente,  edproduto,     cblocalcompra,    medatacompra, Memo1,
                        chgarantia, chUsouProduto, chDefeitoFabrica, btgravar,     rbAtendimento,
                        rbNome,     rbGeral,       edpesquisa,       DBGrid1,      meresolucao};
    // Each call links one widget to the next, so the 15 entries take 14 calls and must run in
    // array order. The read-only medescricao is left out because there is nothing to type in it.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    onExit(edcliente, [this] { edclienteExit(); });
    onExit(edproduto, [this] { edprodutoExit(); });
    onExit(medatacompra, [this] { medatacompraExit(); });
    onExit(edpesquisa, [this] { edpesquisaExit(); });
    onEnter(meresolucao, [this] { meresolucaoEnter(); });
    onExit(meresolucao, [this] { meresolucaoExit(); });
    connect(btgravar, &QPushButton::clicked, this, &TFrmTrocaReclam::btgravarClick);
    connect(rbGeral, &QRadioButton::clicked, this, &TFrmTrocaReclam::rbGeralClick);
    // These two modes need a text, so choosing one empties the search field and puts the clerk in
    // it; the search runs on leaving the field. Geral has its own handler, which searches at once.
    for (QRadioButton* r : {rbAtendimento, rbNome})
        connect(r, &QRadioButton::clicked, this, [this] {
            edpesquisa->clear();
            edpesquisa->setFocus();
        });
}

TFrmTrocaReclam::~TFrmTrocaReclam() = default;

// The same key means different things by focus: F11 opens the product registry from edproduto but
// delivers the product from the grid. Returning true marks the key as handled; a key that matches
// no case goes on to FormBase.
bool TFrmTrocaReclam::formKeyPress(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_F10 && focus == edcliente) {
        pickClient();
        return true;
    }
    if (event->key() == Qt::Key_F11 && focus == edproduto) {
        // The registry writes nothing back: the operator types the code.
        dialogs::attempt([&] {
            if (WindowRegistry::open(QStringLiteral("TFrmCadProdutos"), this) ==
                WindowRegistry::OpenResult::NotAvailable)
                dialogs::inform(kNotAvailable);
        });
        return true;
    }
    if (focus == DBGrid1 && event->key() == Qt::Key_F11) {
        EntregarProduto();
        return true;
    }
    if (focus == DBGrid1 && event->key() == Qt::Key_F12) {
        AdicionarCredito();
        return true;
    }
    return FormBase::formKeyPress(event);
}

void TFrmTrocaReclam::pickClient() {
    // The form is the parent, but the unique_ptr deletes the dialog on return, so repeated F10
    // presses do not pile up hidden dialogs until this window closes.
    std::unique_ptr<QDialog> registration(
        WindowRegistry::create(QStringLiteral("TFrmCadClientesRes"), this));
    if (!registration) {
        dialogs::inform(kNotAvailable);
        return;
    }
    // The registration closes accepted only with a client saved or found,
    // which it leaves current in the data module.
    if (registration->exec() != QDialog::Accepted)
        return;
    dialogs::attempt([&] {
        if (const auto client = ExchangeAttendance(*dm).currentClient()) {
            lbcliente->setText(client->nome);
            // Only the fields are filled here. The salesperson is asked later, when the clerk
            // leaves edcliente and edclienteExit looks this code up.
            edcliente->setText(QString::number(client->codigo));
        }
    });
}

// An empty code is passed over without a message, so the clerk can go straight to the follow-up
// part. A known client leads on to the salesperson question each time the field is left, and a
// number drawn then replaces the one held.
void TFrmTrocaReclam::edclienteExit() {
    if (edcliente->text().isEmpty())
        return;
    std::optional<ExchangeAttendance::Party> client;
    // A failed lookup stops here and is kept apart from a lookup that found nobody, which gets its
    // own message below.
    if (!dialogs::attempt([&] { client = ExchangeAttendance(*dm).findClient(edcliente->text()); }))
        return;
    if (!client) {
        lbcliente->clear();
        dialogs::inform(QStringLiteral("Cliente não Localizado"));
        // The unknown code stays in the field for correction, unlike edprodutoExit, which erases
        // it.
        edcliente->setFocus();
        return;
    }
    lbcliente->setText(client->nome);
    NewSellerDocumentNumber();
}

// Draws the attendance number for the salesperson typed in and keeps it in number_ for
// btgravarClick. If the draw fails, number_ and both labels stay as they were.
void TFrmTrocaReclam::NewSellerDocumentNumber() {
    const QString typed = dialogs::inputBox(QStringLiteral("Código do Vendedor"),
                                            QStringLiteral("Digite o Código do Vendedor"))
                              .value_or(QString());
    std::optional<ExchangeAttendance::Number> drawn;
    try {
        drawn = ExchangeAttendance(*dm).NewSellerDocumentNumber(typed);
    } catch (const std::exception&) {
        drawn.reset();
    }
    if (!drawn) {
        dialogs::inform(QStringLiteral("Vendedor não Cadastrado"));
        return;
    }
    number_ = drawn;
    lbdoc->setText(drawn->vendaI);
    lbdata->setText(TextOfDate(Clock::today()));
}

void TFrmTrocaReclam::edprodutoExit() {
    if (edproduto->text().isEmpty())
        return;
    std::optional<ExchangeAttendance::Party> product;
    if (!dialogs::attempt(
            [&] { product = ExchangeAttendance(*dm).findProduct(edproduto->text()); }))
        return;
    if (!product) {
        lbproduto->clear();
        dialogs::inform(QStringLiteral("Produto não Localizado"));
        // Erasing the code makes the product count as blank, so an unknown one does not reach the
        // save. Focus is not pulled back; btgravarClick sends the clerk here if the field is still
        // blank.
        edproduto->clear();
        return;
    }
    lbproduto->setText(product->nome);
}

// The purchase date is optional, so a blank field passes. A date that is filled in must exist: 31
// February is refused and the clerk is put back on the field.
void TFrmTrocaReclam::medatacompraExit() {
    if (medatacompra->isBlank() || medatacompra->date().isValid())
        return;
    dialogs::error(QStringLiteral("Data Inválida!"));
    medatacompra->setFocus();
}

// Checks run from the fields to the number, then save, preview and close. Nothing is written
// before both checks pass, and the window closes only after a successful save.
void TFrmTrocaReclam::btgravarClick() {
    ExchangeAttendance::Request r;
    r.number = number_;
    r.cliente = edcliente->text();
    r.produto = edproduto->text();
    r.descricao = Memo1->toPlainText();
    // The date goes on as text, so a purchase date left blank is handed over as the masked field
    // returns it.
    r.datacompra = medatacompra->text();
    r.localcompra = cblocalcompra->currentIndex() >= 0 ? cblocalcompra->currentText() : QString();
    r.usouprod = chUsouProduto->isChecked();
    r.garantia = chgarantia->isChecked();
    r.mauuso = chMalUso->isChecked();
    r.defeito = chDefeitoFabrica->isChecked();
    if (!ExchangeAttendance::isComplete(r)) {
        // The clerk is put on the first of them left blank, in the window's order.
        refuseFirstBlank({edcliente, edproduto, Memo1},
                         QStringLiteral("Preencha o Cliente, a Descrição e o Produto!!!"),
                         QCoreApplication::applicationName(), DialogIcon::None);
        return;
    }
    if (!r.number) {
        // The salesperson is asked on leaving the client: the clerk goes
        // back there.
        refuse(edcliente, ExchangeAttendance::sellerRequired());
        return;
    }
    std::optional<ExchangeFicha> ficha;
    // A failed save leaves the window open with all entries and the drawn number in place, so the
    // clerk can try again.
    if (!dialogs::attempt([&] { ficha = ExchangeAttendance(*dm).save(r); }))
        return;
    // The ficha returned by save feeds the report, so the print shows what save handed back and
    // not the fields of the window. The optional holds a value here because the lambda ran to its
    // end.
    ExchangeFichaReport report(*ficha);
    reports::preview(ReportDocument(report), this);
    accept();
}

// Runs the search when the clerk leaves the field with a text in it; an empty field leaves the
// list as it is. With rbNome checked and "ANA" typed, the mode is Nome and the text is passed as
// typed. When neither rbNome nor rbAtendimento is checked the mode falls to Geral.
void TFrmTrocaReclam::edpesquisaExit() {
    if (edpesquisa->text().isEmpty())
        return;
    const ExchangeFollowUp::Search mode = rbNome->isChecked() ? ExchangeFollowUp::Search::Nome
                                          : rbAtendimento->isChecked()
                                              ? ExchangeFollowUp::Search::Atendimento
                                              : ExchangeFollowUp::Search::Geral;
    dialogs::attempt([&] { followUp_->search(mode, edpesquisa->text()); });
}

// Geral needs no text, so the click searches at once and whatever stands in edpesquisa is not
// used.
void TFrmTrocaReclam::rbGeralClick() {
    dialogs::attempt([&] { followUp_->search(ExchangeFollowUp::Search::Geral, QString()); });
}

// Guards the reads of the current row. The list must be open before it is asked whether it is
// empty, hence the order of the tests.
bool TFrmTrocaReclam::hasCurrentRow() const {
    Query& list = followUp_->list();
    return list.isActive() && !list.isEmpty();
}

// Call only after hasCurrentRow has returned true, since it reads a field of the current row
// without checking.
QString TFrmTrocaReclam::currentNumber() const {
    return followUp_->list().fieldByName(QStringLiteral("vendaI")).asString();
}

// Copies the current row into the memos, or empties both when the list is closed or has no rows,
// so no text of an earlier row remains on view. Text typed in the resolution but not recorded is
// overwritten too.
void TFrmTrocaReclam::showCurrentRow() {
    if (!hasCurrentRow()) {
        medescricao->clear();
        meresolucao->clear();
        return;
    }
    Query& list = followUp_->list();
    medescricao->setPlainText(list.fieldByName(QStringLiteral("descricao")).asString());
    meresolucao->setPlainText(list.fieldByName(QStringLiteral("solucao")).asString());
}

void TFrmTrocaReclam::meresolucaoEnter() {
    // Starts as false so that a check that fails is treated as "not a manager".
    bool manager = false;
    dialogs::attempt([&] { manager = followUp_->isManager(); });
    if (manager)
        return;
    plainMessage(QStringLiteral("Contate a Diretoria!!!"));
    // Moving focus away fires meresolucaoExit as well; that handler repeats the manager check and
    // so returns without asking anything.
    DBGrid1->setFocus();
}

void TFrmTrocaReclam::meresolucaoExit() {
    const QString text = meresolucao->toPlainText();
    // An empty memo is not recorded, so clearing the text and leaving does not erase a resolution
    // already stored.
    if (text.isEmpty() || !hasCurrentRow())
        return;
    // Only a manager gets here with a resolution to record; anyone else was
    // sent away on entering and leaves the memo without a question.
    bool manager = false;
    dialogs::attempt([&] { manager = followUp_->isManager(); });
    if (!manager || !confirm(QStringLiteral("Registrar Resolução do Problema")))
        return;
    // The number is copied out before the call, so resolve works on the confirmed attendance even
    // if the list moves or reopens meanwhile. The delivery and the credit do the same.
    const QString vendaI = currentNumber();
    dialogs::attempt([&] { followUp_->resolve(vendaI, text); });
}

// Asks for a confirmation but, unlike the credit, makes no manager check in this handler.
void TFrmTrocaReclam::EntregarProduto() {
    if (!hasCurrentRow() || !confirm(QStringLiteral("Entregar o Produto")))
        return;
    const QString vendaI = currentNumber();
    dialogs::attempt([&] { followUp_->deliver(vendaI); });
}

// The steps run from cheapest refusal to last: a current row, a manager, a confirmation and then
// the amount. A person who is not a manager is turned away before being asked anything.
void TFrmTrocaReclam::AdicionarCredito() {
    if (!hasCurrentRow())
        return;
    bool manager = false;
    dialogs::attempt([&] { manager = followUp_->isManager(); });
    if (!manager) {
        plainMessage(QStringLiteral("Contate a Diretoria!!!"));
        DBGrid1->setFocus();
        return;
    }
    if (!confirm(QStringLiteral("Adicionar Crédito")))
        return;
    const std::optional<QString> typed = dialogs::inputBox(
        QStringLiteral("Crédito para o Cliente"), QStringLiteral("Digite o Valor do Crédito"));
    // Cancelling the amount drops the credit even after the confirmation. A typed amount is passed
    // on as text, so reading and judging it is left to credit.
    if (!typed)
        return;
    const QString vendaI = currentNumber();
    dialogs::attempt([&] { followUp_->credit(vendaI, *typed); });
}

} // namespace qv
