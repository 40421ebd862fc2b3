/*
 * Searches products by code, by name or without a term and lists them in a grid. The searches, the
 * row handed to a calling window and the stock change all work on the shared dataset dm->produtos,
 * so each acts on whatever the last search left there. A search runs when the search field is left
 * with text in it, or at once when the general option is switched on. Enter in the grid answers
 * the caller, and the context menu leads to the stock change.
 */
#include "registries/TFrmProdutosCons.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/ProductRecords.h"
#include "registries/TFrmRegistryFrame.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmProdutosCons);

TFrmProdutosCons::TFrmProdutosCons(QWidget* parent)
    : FormBase(parent), products_(std::make_unique<ProductRecords>(*dm)) {
    setObjectName(QStringLiteral("FrmProdutosCons"));
    setWindowTitle(QStringLiteral("Consulta de Produtos"));
    auto* box = new QGroupBox(QStringLiteral("Opção"), this);
    auto* radios = new QHBoxLayout(box);
    // Each entry pairs a member to fill with its object name, and the captions follow the same
    // order; a new option needs an entry in both arrays and a higher loop bound.
    const std::pair<QRadioButton**, const char*> made[] = {
        {&rbcodigo, "rbcodigo"}, {&rbnome, "rbnome"}, {&rbgeral, "rbgeral"}};
    const char* captions[] = {"Código", "Nome", "Geral"};
    for (int i = 0; i < 3; ++i) {
        *made[i].first = new QRadioButton(QString::fromUtf8(captions[i]), box);
        (*made[i].first)->setObjectName(QLatin1String(made[i].second));
        radios->addWidget(*made[i].first);
    }
    rbnome->setChecked(true);
    edpesquisa = new QLineEdit(this);
    edpesquisa->setObjectName(QStringLiteral("edpesquisa"));
    edpesquisa->setValidator(new UpperCaseValidator(edpesquisa));
    BitBtn1 = new QPushButton(QStringLiteral("Sair"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Cancelar"));
    // Keeps Enter from pressing Sair, since that key picks a row in the grid.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* binder = new GridBinder(DBGrid1, &dm->produtos);
    // The stock column shows the product's own stock.
    binder->model()->setColumns({QStringLiteral("codigo"), QStringLiteral("nome"),
                                 QStringLiteral("estoque"), QStringLiteral("venda")},
                                {QStringLiteral("Código"), QStringLiteral("Nome Produto"),
                                 QStringLiteral("Estoque"), QStringLiteral("Vlr. Venda")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* stock = new QAction(QStringLiteral("Alterar o Estoque"), DBGrid1);
    stock->setObjectName(QStringLiteral("AlteraroEstoque1"));
    connect(stock, &QAction::triggered, this, &TFrmProdutosCons::AlteraroEstoque1Click);
    DBGrid1->addAction(stock);

    auto* top = new QHBoxLayout;
    top->addWidget(box);
    top->addWidget(edpesquisa, 1);
    top->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);

    // A term typed for one kind of search does not suit the other, so switching starts with an
    // empty field.
    for (QRadioButton* r : {rbcodigo, rbnome})
        connect(r, &QRadioButton::clicked, this, [this] {
            edpesquisa->clear();
            edpesquisa->setFocus();
        });
    // The signal also fires when the button is switched off, hence the test of its argument.
    connect(rbgeral, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            dialogs::attempt([&] { products_->searchGoods(QStringLiteral("rbgeral"), {}); });
    });
    onExit(edpesquisa, [this] {
        if (edpesquisa->text().isEmpty())
            return;
        // The search kind travels as the radio button's object name: with rbcodigo checked and
        // "15" typed, searchGoods receives "rbcodigo" and "15".
        const QString radio = rbcodigo->isChecked() ? QStringLiteral("rbcodigo")
                              : rbnome->isChecked() ? QStringLiteral("rbnome")
                                                    : QStringLiteral("rbgeral");
        dialogs::attempt([&] {
            if (!products_->searchGoods(radio, edpesquisa->text()))
                dialogs::inform(QStringLiteral("Código Inválido"));
        });
    });
}

TFrmProdutosCons::~TFrmProdutosCons() = default;

bool TFrmProdutosCons::formKeyPress(QKeyEvent* event) {
    // Return is the main key and Enter the one on the keypad. Outside the grid both keep the
    // behaviour of the base form.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        QApplication::focusWidget() == DBGrid1) {
        DBGrid1KeyEnter();
        return true;
    }
    return FormBase::formKeyPress(event);
}

void TFrmProdutosCons::DBGrid1KeyEnter() {
    // Without a calling window there is nobody to take the row, so Enter falls back to selectNext.
    if (pick::answer(this, dm->produtos, PickedRow::Gesture::Enter) == pick::Outcome::NoCaller)
        selectNext();
}

void TFrmProdutosCons::AlteraroEstoque1Click() {
    Query& list = dm->produtos;
    dialogs::attempt([&] {
        // Permission is tested first, so a user without it is never asked for a figure.
        if (!products_->managesUsers(session().accessUser())) {
            dialogs::inform(QStringLiteral("Contate a Diretoria"));
            return;
        }
        // Exactly one product must be listed, whichever row is highlighted: a name search that
        // returns five rows is refused until it is narrowed down.
        if (!list.isActive() || list.recordCount() != 1) {
            dialogs::inform(QStringLiteral("Consulte um Produto!!!"));
            return;
        }
        const auto typed = dialogs::inputBox(QStringLiteral("Digite o Estoque do Produto"),
                                             QStringLiteral("Alterar o Estoque do Produto"));
        // No value means the input box was dismissed, and the stock stays unchanged.
        if (!typed)
            return;
        products_->setBranchStock(list.fieldByName(QStringLiteral("codigo")).asInteger(), *typed);
        // Closing and opening runs the query again, so the grid shows rows read after the change.
        list.close();
        list.open();
    });
}

} // namespace qv
