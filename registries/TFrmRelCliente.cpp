/*
 * Provides two dialogs that turn a few choices into a client listing on screen or paper.
 * TFrmRelCliente gathers its options into a filter, while TFrmAnivMes takes only a month and shows
 * that month's birthdays in a preview. In both, the month is checked first, then the query is
 * built, the company heading read and the window's own clientes dataset opened, and only then is
 * the report made over it. Typed salesperson names are turned into a code kept in salesperson_,
 * without which a named salesperson stops the listing.
 */
#include "registries/TFrmRelCliente.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/ClientListing.h"
#include "registries/ClientListingReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmRelCliente);
QV_REGISTER_WINDOW(TFrmAnivMes);

namespace {

// Serves widget classes whose constructor takes a text and a parent, such as the radio buttons,
// check boxes and push buttons below.
template <class T> T* named(QWidget* parent, const char* name, const QString& text) {
    auto* w = new T(text, parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QComboBox* upperList(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // textEdited is sent for typing but not for setText, so the handler does not call itself.
    // setText moves the cursor to the end, hence the saved position: an "x" typed into "SAO" after
    // the S gives "SxAO" with the cursor at 2, and it is still at 2 in "SXAO".
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [c](const QString& t) {
        const int pos = c->lineEdit()->cursorPosition();
        c->lineEdit()->setText(t.toUpper());
        c->lineEdit()->setCursorPosition(pos);
    });
    return c;
}

// Ticking one box of the group unticks the others.
void exclusiveBoxes(std::initializer_list<QCheckBox*> boxes) {
    // The handlers outlive this call, and the array behind an initializer list does not, so each
    // handler keeps its own copy of the pointers.
    const std::vector<QCheckBox*> all(boxes);
    for (QCheckBox* b : all)
        QObject::connect(b, &QCheckBox::toggled, b, [b, all](bool on) {
            // Unticking the others sends toggled(false) to their handlers, which stop here. It
            // also means the clerk can untick the last box and leave the group with none.
            if (!on)
                return;
            for (QCheckBox* other : all)
                if (other != b)
                    other->setChecked(false);
        });
}

// The month as typed; a message and no month when it is no month.
bool readMonth(QLineEdit* edit, std::optional<int>& month) {
    bool valid = false;
    // Validity comes back through `valid` and not through `month`, so an unset month is not by
    // itself an error. A caller that needs a month must rule out empty text itself, as TFrmAnivMes
    // does.
    month = ClientListing::parseMonth(edit->text(), &valid);
    if (!valid) {
        dialogs::inform(QStringLiteral("Mês inválido! Informe um número de 1 a 12."));
        edit->setFocus();
    }
    return valid;
}

// Takes the temporary report made in the call, which lives until print or preview returns.
void present(ClientListingReport&& report, bool print, QWidget* parent) {
    if (print)
        reports::print(ReportDocument(report), parent);
    else
        reports::preview(ReportDocument(report), parent);
}

} // namespace

// The dataset is bound to the connection in dm, so dm must exist before this window is made.
TFrmRelCliente::TFrmRelCliente(QWidget* parent)
    : FormBase(parent), clientes(dm->ZConnection1, QStringLiteral("clientes")) {
    setObjectName(QStringLiteral("FrmRelCliente"));
    setWindowTitle(QStringLiteral("Cadastrais - Clientes"));

    auto* options = new QGroupBox(QStringLiteral("Opções de Relatório"), this);
    // Radio buttons exclude one another among siblings of the same parent. Each group box
    // therefore has to be the parent of its own buttons, or a choice of person type would undo the
    // choice of report.
    rbanalitico = named<QRadioButton>(options, "rbanalitico", QStringLiteral("&Analítico"));
    rbsintetico = named<QRadioButton>(options, "rbsintetico", QStringLiteral("&Sintético"));
    ckEtiquetas = named<QCheckBox>(options, "ckEtiquetas", QStringLiteral("Etiquetas"));
    ckFicha = named<QCheckBox>(options, "ckFicha", QStringLiteral("Ficha"));
    rbanalitico->setChecked(true);
    // Neither box starts ticked, which leaves the layout to the radio buttons beside them.
    exclusiveBoxes({ckEtiquetas, ckFicha});
    auto* ol = new QHBoxLayout(options);
    for (QWidget* w : {static_cast<QWidget*>(rbanalitico), static_cast<QWidget*>(rbsintetico),
                       static_cast<QWidget*>(ckEtiquetas), static_cast<QWidget*>(ckFicha)})
        ol->addWidget(w);

    auto* types = new QGroupBox(QStringLiteral("Tipo de Pessoa"), this);
    rbfisica = named<QRadioButton>(types, "rbfisica", QStringLiteral("&Física"));
    rbjuridica = named<QRadioButton>(types, "rbjuridica", QStringLiteral("&Jurídica"));
    rbgeral = named<QRadioButton>(types, "rbgeral", QStringLiteral("&Geral"));
    rbgeral->setChecked(true);
    auto* tl = new QHBoxLayout(types);
    tl->addWidget(rbfisica);
    tl->addWidget(rbjuridica);
    tl->addWidget(rbgeral);

    auto* filters = new QWidget(this);
    cbcidade = upperList(filters, "cbcidade");
    CBBAIRRO = upperList(filters, "CBBAIRRO");
    cbvendedor = upperList(filters, "cbvendedor");
    edmes = new QLineEdit(filters);
    edmes->setObjectName(QStringLiteral("edmes"));
    // Two characters are enough for 1 to 12, but also let 13 or letters through; readMonth does
    // the real check.
    edmes->setMaxLength(2);
    auto* fl = new QFormLayout(filters);
    fl->addRow(QStringLiteral("Cidade"), cbcidade);
    fl->addRow(QStringLiteral("Bairro"), CBBAIRRO);
    fl->addRow(QStringLiteral("Vendedor"), cbvendedor);
    fl->addRow(QStringLiteral("Mês"), edmes);

    auto* breaks = new QGroupBox(QStringLiteral("Quebrar por"), this);
    ckGeral = named<QCheckBox>(breaks, "ckGeral", QStringLiteral("Geral"));
    ckBairro = named<QCheckBox>(breaks, "ckBairro", QStringLiteral("Bairro"));
    ckCidade = named<QCheckBox>(breaks, "ckCidade", QStringLiteral("Cidade"));
    ckGeral->setChecked(true);
    exclusiveBoxes({ckGeral, ckBairro, ckCidade});
    auto* bl = new QHBoxLayout(breaks);
    bl->addWidget(ckGeral);
    bl->addWidget(ckBairro);
    bl->addWidget(ckCidade);

    auto* printing = new QGroupBox(QStringLiteral("Opções de Impressão"), this);
    rb1 = named<QRadioButton>(printing, "rb1", QStringLiteral("&Tela"));
    rb2 = named<QRadioButton>(printing, "rb2", QStringLiteral("&Imprimir"));
    rb1->setChecked(true);
    auto* pl = new QHBoxLayout(printing);
    pl->addWidget(rb1);
    pl->addWidget(rb2);

    bt1 = named<QPushButton>(this, "bt1", QStringLiteral("&Ok"));
    bt2 = named<QPushButton>(this, "bt2", QStringLiteral("Sai&r"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(options), static_cast<QWidget*>(types), filters,
                       static_cast<QWidget*>(breaks), static_cast<QWidget*>(printing)})
        layout->addWidget(w);
    layout->addLayout(buttons);

    // Looks the name up as soon as the field is left, so an unknown salesperson is reported before
    // Ok is pressed.
    onExit(cbvendedor, [this] { cbvendedorExit(); });
    connect(bt1, &QPushButton::clicked, this, &TFrmRelCliente::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::close);
    // Called here, so the combos are filled once during construction and need no show event.
    FormShow();
}

TFrmRelCliente::~TFrmRelCliente() = default;

// Reloads the three choice lists from the data and blanks what was typed in them. An error in one
// query is shown and skips the lists after it.
void TFrmRelCliente::FormShow() {
    dialogs::attempt([this] {
        const ClientListing listing(*dm);
        const auto fill = [](QComboBox* c, const QStringList& items) {
            c->clear();
            c->addItems(items);
            // Adding items to an empty combo selects the first one, which would act as a filter
            // nobody chose.
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        };
        fill(cbcidade, listing.cities());
        fill(CBBAIRRO, listing.districts());
        fill(cbvendedor, listing.salespeople());
    });
}

void TFrmRelCliente::cbvendedorExit() {
    // The old code is dropped first, so an empty name, an unknown one or a failed lookup cannot
    // leave the previous salesperson in force.
    salesperson_.reset();
    const QString name = cbvendedor->currentText().trimmed();
    if (name.isEmpty())
        return;
    dialogs::attempt([&] { salesperson_ = ClientListing(*dm).salespersonCode(name); });
    // Also reached when the lookup threw, since salesperson_ is then still unset. The focus goes
    // back to the field so that the name can be corrected.
    if (!salesperson_) {
        dialogs::inform(QStringLiteral("Vendedor não Cadastrado!"));
        cbvendedor->setFocus();
    }
}

// Builds the filter step by step and gives up before any listing is opened if the month or the
// salesperson does not hold.
void TFrmRelCliente::bt1Click() {
    ClientListingFilter f;
    if (!readMonth(edmes, f.month))
        return;
    f.type = rbfisica->isChecked()     ? ClientListingFilter::PersonType::Fisica
             : rbjuridica->isChecked() ? ClientListingFilter::PersonType::Juridica
                                       : ClientListingFilter::PersonType::Geral;
    f.city = cbcidade->currentText().trimmed();
    f.district = CBBAIRRO->currentText().trimmed();
    f.salespersonName = cbvendedor->currentText().trimmed();
    if (!f.salespersonName.isEmpty()) {
        // A name typed and never left is looked up here.
        cbvendedorExit();
        // cbvendedorExit has already told the clerk about the unknown name, so the return needs no
        // message of its own.
        if (!salesperson_)
            return;
        f.salesperson = salesperson_;
    }
    // The last branch also covers the case of no box ticked, which breaks by Cidade.
    f.breakBy = ckGeral->isChecked()    ? ClientListingFilter::BreakBy::Geral
                : ckBairro->isChecked() ? ClientListingFilter::BreakBy::Bairro
                                        : ClientListingFilter::BreakBy::Cidade;
    using Layout = ClientListingReport::Layout;
    const bool synthetic = rbsintetico->isChecked();
    // The synthetic choice is tested first and so overrides the boxes: with rbsintetico checked
    // and ckEtiquetas ticked, the layout is Sintetico. Labels and the Ficha layout apply only to
    // the analytic query, so layout and query stay matched.
    const Layout layout = synthetic                  ? Layout::Sintetico
                          : ckEtiquetas->isChecked() ? Layout::Etiquetas
                          : ckFicha->isChecked()     ? Layout::Ficha
                                                     : Layout::Analitico;
    // A failure in the query, the heading or the opening is shown once and skips the report, which
    // reads the rows of clientes and so needs it open.
    dialogs::attempt([&] {
        const ClientListingQuery q =
            synthetic ? ClientListing::synthetic(f) : ClientListing::analytic(f);
        const CompanyHeading company = SupplierListing(*dm).company();
        ClientListing::open(clientes, q);
        present(ClientListingReport(layout, q, company, clientes), rb2->isChecked(), this);
    });
}

// Unlike TFrmRelCliente, there are no lists to fill, so no listing is read until Ok is pressed.
TFrmAnivMes::TFrmAnivMes(QWidget* parent)
    : FormBase(parent), clientes(dm->ZConnection1, QStringLiteral("clientes")) {
    setObjectName(QStringLiteral("FrmAnivMes"));
    setWindowTitle(QStringLiteral("Aniversariantes do Mês"));
    edmes = new QLineEdit(this);
    edmes->setObjectName(QStringLiteral("edmes"));
    edmes->setMaxLength(2);
    bt1 = named<QPushButton>(this, "bt1", QStringLiteral("&Ok"));
    bt2 = named<QPushButton>(this, "bt2", QStringLiteral("Sai&r"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Mês"), edmes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bt1);
    buttons->addWidget(bt2);
    form->addRow(buttons);
    connect(bt1, &QPushButton::clicked, this, &TFrmAnivMes::bt1Click);
    connect(bt2, &QPushButton::clicked, this, &QDialog::close);
}

TFrmAnivMes::~TFrmAnivMes() = default;

void TFrmAnivMes::bt1Click() {
    std::optional<int> month;
    // Empty text returns without a message, and readMonth reports anything else that is no month.
    // The order matters: the empty case must be gone before `month` is dereferenced below.
    if (edmes->text().trimmed().isEmpty() || !readMonth(edmes, month))
        return;
    dialogs::attempt([&] {
        const ClientListingQuery q = ClientListing::birthdays(*month);
        const CompanyHeading company = SupplierListing(*dm).company();
        ClientListing::open(clientes, q);
        // The false argument selects the preview, as this window offers no choice of printer.
        present(
            ClientListingReport(ClientListingReport::Layout::Aniversariantes, q, company, clientes),
            false, this);
    });
}

} // namespace qv
