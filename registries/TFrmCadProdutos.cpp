#include "registries/TFrmCadProdutos.h"
#include "data/ReconnectDatabase.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/ProductRecords.h"
#include "registries/SupplierListing.h"
#include "routines/AmountBounds.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmCadProdutos);

namespace {

RegistryFrameSettings productSettings() {
    RegistryFrameSettings s;
    s.objectName = QStringLiteral("FrmCadProdutos");
    s.caption = QStringLiteral("Cadastro de Serviços / Produtos");
    s.recordPage = QStringLiteral("Produto");
    s.boundaryButtons = false;
    s.gridColumns = {QStringLiteral("codigo"),     QStringLiteral("nome"),
                     QStringLiteral("referencia"), QStringLiteral("venda"),
                     QStringLiteral("estoque"),    QStringLiteral("descmax")};
    s.gridTitles = {QStringLiteral("Código"),     QStringLiteral("Nome Produto"),
                    QStringLiteral("Referência"), QStringLiteral("Vlr. Venda"),
                    QStringLiteral("Estoque"),    QStringLiteral("Desc. %")};
    s.selectMessage = QStringLiteral("Selecione um Produto");
    s.guardMessage = QStringLiteral("Produto com Movimentação");
    s.changeMessage = s.selectMessage;
    s.picksOnEnter = true;
    s.picksOnDoubleClick = true;
    return s;
}

// The stock limits as the record page shows them, loaded or typed.
const QString kStockLimitPicture = QStringLiteral("0.00");

// A price on the record page: blank when there is none.
QString shownPrice(double value) {
    return value > 0 ? FormatMoney(value) : QString();
}

} // namespace

TFrmCadProdutos::TFrmCadProdutos(QWidget* parent)
    : TFrmRegistryFrame(productSettings(), std::make_unique<ProductRecords>(*dm), parent) {
    // The product window has its close box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lbcodigo = new QLabel;
    lbcodigo->setObjectName(QStringLiteral("lbcodigo"));
    addRecordControl(lbcodigo, QStringLiteral("Código"));
    Edreferencia = addEdit("Edreferencia", QStringLiteral("Referência"), 20);
    ednome = addEdit("ednome", QStringLiteral("Produto"), 70);
    cbgrupo = addCombo("cbgrupo", QStringLiteral("Grupo"), {}, false);
    Edqtd = addEdit("Edqtd", QStringLiteral("Qtd. Embalagem"));
    edundint = addEdit("edundint", QStringLiteral("Unidade Interna"), 5);
    edundext = addEdit("edundext", QStringLiteral("Unidade Externa"), 5);
    edestmin = addEdit("edestmin", QStringLiteral("Estoque Mínimo"));
    edestmax = addEdit("edestmax", QStringLiteral("Estoque Máximo"));
    edprazores = addEdit("edprazores", QStringLiteral("Prazo Ressuprimento"));

    // Supplier code, its name and the key that looks it up.
    auto* supplier = new QWidget;
    edfornecedor = controls::upperEdit(supplier, "edfornecedor");
    edfornecedor->setMaximumWidth(90);
    lbfornecedor = controls::named<QLabel>(supplier, "lbfornecedor");
    auto* hint = new QLabel(QStringLiteral("F10 consultar Fornecedor"), supplier);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->setContentsMargins(0, 0, 0, 0);
    supplierRow->addWidget(edfornecedor);
    supplierRow->addWidget(lbfornecedor, 1);
    auto* supplierBox = new QVBoxLayout(supplier);
    supplierBox->setContentsMargins(0, 0, 0, 0);
    supplierBox->setSpacing(1);
    supplierBox->addLayout(supplierRow);
    supplierBox->addWidget(hint);
    addRecordControl(supplier, QStringLiteral("Fornecedor"));

    cbativo = addCombo("cbativo", QStringLiteral("Ativo"),
                       {QStringLiteral("NÃO"), QStringLiteral("SIM")}, false);
    cbativo->setCurrentIndex(1);
    newRecordRow();
    edcompra = controls::moneyEdit(nullptr, "edcompra");
    addRecordControl(edcompra, QStringLiteral("Valor Compra R$"));
    edcusto = controls::moneyEdit(nullptr, "edcusto");
    addRecordControl(edcusto, QStringLiteral("Custo R$"));
    edvenda = controls::moneyEdit(nullptr, "edvenda");
    addRecordControl(edvenda, QStringLiteral("Valor Venda R$"));
    edestoque = controls::moneyEdit(nullptr, "edestoque");
    addRecordControl(edestoque, QStringLiteral("Estoque"));
    edncm = controls::moneyEdit(nullptr, "edncm");
    edncm->setMaxLength(8);
    addRecordControl(edncm, QStringLiteral("NCM"));

    btconectar = new QPushButton(QStringLiteral("Conectar"));
    btconectar->setObjectName(QStringLiteral("btconectar"));
    btconectar->setToolTip(QStringLiteral("Conectar ao Servidor de Banco de Dados"));
    btconectar->setAutoDefault(false);
    static_cast<QHBoxLayout*>(Panel3->layout())->insertWidget(0, btconectar);
    btconectar->setParent(Panel3);
    connect(btconectar, &QPushButton::clicked, this, &TFrmCadProdutos::btconectarClick);

    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* ncm = new QAction(QStringLiteral("Alterar o NCM do(s) produto(s)"), DBGrid1);
    ncm->setObjectName(QStringLiteral("AlteraroNCM1"));
    connect(ncm, &QAction::triggered, this, &TFrmCadProdutos::AlteraroNCM1Click);
    DBGrid1->addAction(ncm);

    onExit(Edqtd, [this] { EdqtdExit(); });
    onEnter(edundext, [this] { edundextEnter(); });
    onExit(cbativo, [this] { cbativoExit(); });
    const std::pair<QLineEdit*, QString> money[] = {{edcompra, QStringLiteral("Valor Compra R$")},
                                                    {edcusto, QStringLiteral("Custo R$")},
                                                    {edvenda, QStringLiteral("Valor Venda R$")}};
    // A refused amount throws: the form puts the clerk back on the field.
    for (const auto& [e, field] : money)
        onExit(e, [e, field] {
            if (!e->text().isEmpty())
                e->setText(FormatMoney(ReadTypedMoney(field, e->text())));
        });
    const std::pair<QLineEdit*, QString> limits[] = {{edestmin, QStringLiteral("Estoque Mínimo")},
                                                     {edestmax, QStringLiteral("Estoque Máximo")}};
    for (const auto& [e, field] : limits)
        onExit(e, [this, e, field] { amountExit(e, field, kStockLimitPicture); });
    onExit(edfornecedor, [this] { edfornecedorExit(); });
    onExit(cbgrupo, [this] { cbgrupoExit(); });
    // The stock is changed only by stock movements: shown, never entered, so
    // Enter goes on from the sale value to the NCM. The reference, left of
    // the name where the typing starts, comes after the NCM.
    edestoque->setReadOnly(true);
    edestoque->setFocusPolicy(Qt::NoFocus);
    setTabOrder(edncm, Edreferencia);

    dialogs::attempt([&] { FillGroupCombo(); });
}

TFrmCadProdutos::~TFrmCadProdutos() {
    // The controls outlive this part of the window: a focus move while they
    // go must not run an exit that reaches the steps, gone before them.
    for (QWidget* w : std::initializer_list<QWidget*>{Edqtd, edundext, cbativo, edcompra, edcusto,
                                                      edvenda, edfornecedor, cbgrupo}) {
        onExit(w, {});
        onEnter(w, {});
    }
}

ProductRecords& TFrmCadProdutos::products() const {
    return static_cast<ProductRecords&>(records());
}

QWidget* TFrmCadProdutos::firstRecordControl() const {
    return ednome;
}

QString TFrmCadProdutos::shownCode() const {
    return lbcodigo->text();
}

void TFrmCadProdutos::setShownCode(const QString& code) {
    lbcodigo->setText(code);
}

void TFrmCadProdutos::FillGroupCombo() {
    QStringList items = products().groupItems();
    items.sort();
    cbgrupo->clear();
    cbgrupo->addItems(items);
    cbgrupo->setCurrentIndex(-1);
}

bool TFrmCadProdutos::ValidateProductFields() {
    const ProductRecords::Required missing = ProductRecords::missingField(typed());
    if (missing == ProductRecords::Required::None)
        return true;
    dialogs::message(ProductRecords::requiredMessage(missing),
                     QStringLiteral("Erro de Preenchimento de Campo"), DialogIcon::Error);
    switch (missing) {
    case ProductRecords::Required::Nome:
        ednome->setFocus();
        break;
    case ProductRecords::Required::Qtdemb:
        Edqtd->setFocus();
        break;
    case ProductRecords::Required::Undint:
        edundint->setFocus();
        break;
    case ProductRecords::Required::Compra:
        edcompra->setFocus();
        break;
    case ProductRecords::Required::None:
        break;
    }
    return false;
}

ProductData TFrmCadProdutos::typed() const {
    ProductData d;
    d.nome = ednome->text();
    d.referencia = Edreferencia->text();
    d.grupo = cbgrupo->currentText();
    d.qtdemb = Edqtd->text();
    d.undint = edundint->text();
    d.undext = edundext->text();
    d.estmin = edestmin->text();
    d.estmax = edestmax->text();
    d.prazores = edprazores->text();
    d.fornecedor = edfornecedor->text();
    d.ativo = cbativo->currentText();
    d.compra = edcompra->text();
    d.custo = edcusto->text();
    d.venda = edvenda->text();
    d.ncm = edncm->text();
    return d;
}

void TFrmCadProdutos::LoadRecordFields() {
    Query& l = list();
    auto text = [&](const char* column) { return l.fieldByName(QLatin1String(column)).asString(); };
    auto number = [&](const char* column) {
        return l.fieldByName(QLatin1String(column)).asFloat();
    };
    auto plain = [&](const char* column) {
        return l.fieldByName(QLatin1String(column)).isNull() ? QString()
                                                             : ShortestDecimalText(number(column));
    };
    lbcodigo->setText(text("codigo"));
    ednome->setText(text("nome"));
    edncm->setText(text("ncm"));
    Edreferencia->setText(text("referencia"));
    edundint->setText(text("undint"));
    edundext->setText(text("undext"));
    Edqtd->setText(plain("qtdemb"));
    edprazores->setText(plain("prazores"));
    edestmin->setText(FormatFloat(kStockLimitPicture, number("estmin")));
    edestmax->setText(FormatFloat(kStockLimitPicture, number("estmax")));
    edestoque->setText(plain("estoque"));
    const QString group = text("grupo");
    const QString shownGroup = group.isEmpty() ? QString() : products().groupText(group);
    cbgrupo->setCurrentIndex(cbgrupo->findText(shownGroup));
    const int supplierCode = l.fieldByName(QStringLiteral("fornecedor")).asInteger();
    const auto found =
        supplierCode < 1 ? std::nullopt : SupplierListing(*dm).find(QString::number(supplierCode));
    edfornecedor->setText(supplierCode < 1 ? QString() : QString::number(supplierCode));
    lbfornecedor->setText(found ? found->nome : QString());
    cbativo->setCurrentIndex(text("ativo") == QLatin1String("N") ? 0 : 1);
    edcompra->setText(shownPrice(number("compra")));
    edcusto->setText(shownPrice(number("custo")));
    edvenda->setText(shownPrice(number("venda")));
}

void TFrmCadProdutos::ClearRecordFields() {
    // The NCM and the active choice carry over to the next product.
    for (QLineEdit* e : {ednome, Edreferencia, Edqtd, edundint, edundext, edestmin, edestmax,
                         edprazores, edfornecedor})
        e->clear();
    for (QLineEdit* e : {edcompra, edcusto, edvenda, edestoque})
        e->clear();
    lbfornecedor->clear();
    lbcodigo->clear();
    cbgrupo->setCurrentIndex(-1);
}

void TFrmCadProdutos::showCurrentRow() {
    if (!list().isActive() || list().isEmpty())
        return;
    // Only a manager sees the product's values; others get an empty page.
    bool manager = false;
    if (!dialogs::attempt([&] { manager = products().managesUsers(session().accessUser()); }))
        return;
    if (!manager)
        ClearRecordFields();
    else if (!showRecordFields())
        return;
    PageControl1->setCurrentIndex(1);
}

void TFrmCadProdutos::prepareNewRecord() {
    // Answering No starts the new product from the one shown.
    if (ednome->text().isEmpty() || dialogs::confirm(QStringLiteral("Limpar Campos?"),
                                                     QStringLiteral("Atenção"), DialogResult::Yes))
        ClearRecordFields();
}

void TFrmCadProdutos::afterCancel() {
    // The typed values stay on screen.
}

bool TFrmCadProdutos::saveRecord() {
    if (!ValidateProductFields())
        return false;
    if (const QString refusal = ProductRecords::packageQuantityRefusal(Edqtd->text());
        !refusal.isEmpty()) {
        refuse(Edqtd, refusal);
        return false;
    }
    if (inserting()) {
        products().save(std::nullopt, typed());
        return true;
    }
    // A change that fails writes nothing, no audit row either, and the
    // operator stays on the page to mend it.
    try {
        products().save(shownCode().toInt(), typed());
    } catch (const std::exception&) {
        dialogs::inform(QStringLiteral("Erro ao Atualizar Dados"));
        return false;
    }
    return true;
}

QString TFrmCadProdutos::deletionHistory() const {
    return lbcodigo->text() + QStringLiteral(" - ") + ednome->text();
}

void TFrmCadProdutos::EdqtdExit() {
    if (Edqtd->text().isEmpty())
        Edqtd->setText(QStringLiteral("1"));
    else if (const QString refusal = ProductRecords::packageQuantityRefusal(Edqtd->text());
             !refusal.isEmpty())
        refuse(Edqtd, refusal);
}

void TFrmCadProdutos::edundextEnter() {
    if (edundext->text().isEmpty())
        edundext->setText(edundint->text());
    // The unit shown is typed over, not added to ("UN" typed again is no
    // "UNUN"), however the field was entered: a click places its cursor
    // after the focus came, so the text is selected again once it has.
    edundext->selectAll();
    QTimer::singleShot(0, edundext, [e = edundext] {
        if (e->hasFocus())
            e->selectAll();
    });
}

void TFrmCadProdutos::cbativoExit() {
    if (cbativo->currentText().isEmpty())
        cbativo->setCurrentIndex(1);
}

void TFrmCadProdutos::amountExit(QLineEdit* edit, const QString& field, const QString& picture) {
    if (edit->text().isEmpty())
        return;
    // A refusal leaves the handler: the form shows it and puts the clerk
    // back on the field.
    edit->setText(FormatFloat(picture, ReadTypedNumber(field, edit->text())));
}

void TFrmCadProdutos::edfornecedorExit() {
    if (edfornecedor->text().isEmpty())
        return;
    std::optional<SupplierListing::Found> found;
    if (!dialogs::attempt([&] { found = SupplierListing(*dm).find(edfornecedor->text()); }))
        return;
    if (found) {
        lbfornecedor->setText(found->nome);
        return;
    }
    lbfornecedor->clear();
    dialogs::inform(QStringLiteral("Fornecedor não Localizado"));
    edfornecedor->setFocus();
}

void TFrmCadProdutos::cbgrupoExit() {
    const QString group = cbgrupo->currentText();
    if (group.isEmpty())
        return;
    ProductRecords::GroupCheck check = ProductRecords::GroupCheck::Ok;
    if (!dialogs::attempt([&] { check = products().checkGroup(group); }))
        return;
    if (check == ProductRecords::GroupCheck::Ok)
        return;
    if (check == ProductRecords::GroupCheck::MainGroup)
        dialogs::error(QStringLiteral("Grupo Inválido"));
    else
        dialogs::inform(QStringLiteral("Grupo não Cadastrado"));
    cbgrupo->setFocus();
}

void TFrmCadProdutos::btconectarClick() {
    ReconnectDatabase();
}

void TFrmCadProdutos::btrelatorioClick() {
    // The product window has no listing of its own.
}

void TFrmCadProdutos::AlteraroNCM1Click() {
    const auto ncm = dialogs::inputBox(QStringLiteral("Alterar NCM do Grupo de Produtos"),
                                       QStringLiteral("Digite o NCM"));
    if (!ncm)
        return;
    dialogs::attempt([&] { products().changeListedNcm(*ncm); });
}

bool TFrmCadProdutos::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && focusWidget() == edfornecedor) {
        if (WindowRegistry::openLookup(QStringLiteral("TFrmCadfornecedores"), this,
                                       {edfornecedor}) == 1)
            edfornecedorExit();
        return true;
    }
    return TFrmRegistryFrame::formKeyPress(event);
}

} // namespace qv
