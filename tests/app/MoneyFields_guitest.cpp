// Every money field of every kind of window reads a typed amount the one
// way: "12,345" is no amount (rounded it would be 12,35, and a clerk who
// meant 12.345,00 would lose the rest), so leaving the field with it is
// refused by the field's caption, the clerk back on the field with the text
// selected as typed, and nothing is stored; "12,34" goes through.
#include "app/TFrmRastro.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "payables/TFrmPagar.h"
#include "platform/files/DataFolder.h"
#include "receivables/TFrmReceber.h"
#include "receivables/TFrmRecibo.h"
#include "registries/TFrmCadFuncionarios.h"
#include "registries/TFrmCadProdutos.h"
#include "registries/TFrmCadServicos.h"
#include "sales/TFrmCheckout.h"
#include "serviceorders/TFrmPreVenda.h"
#include "serviceorders/TFrmVendaRefaturar.h"
#include "stock/TFrmEstoque.h"
#include "stock/TFrmNotasFiscais.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "treasury/TFrmContasCorrentes.h"
#include "treasury/TFrmFinanceiro.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// The shop of the stock tests, with what the other windows need besides:
// the till and a bank account, a salesperson with a sale counter, a client
// and a service.
class MoneyFieldsTest : public test::StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        // The NF-e window keeps its settings file in the data folder.
        SetDataFolder(folder.path());
        for (const char* t : {"financeiro", "contascorrente", "contascorrente_saldo", "venda",
                              "movvenda", "pedidos", "movpedido"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                           "('BB1', 'BANCO DO BRASIL'), ('CX', 'CAIXA')"));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) "
                           "VALUES (5, 'F', 'ANA PAULA', 'ANA', 562)"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, servico, undint, undext, qtdemb, "
                           "venda, vlroticas, ativo) VALUES "
                           "(201, 'AJUSTE DE ARMACAO', 'S', 'UN', 'UN', 1, 50, 40, 'S')"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (10, 'F', "
                           "'JOAO DA SILVA')"));
        run(QStringLiteral("UPDATE parametros SET DescMax = 100"));
    }
    void TearDown() override {
        SetDataFolder(QString());
        StockFixture::TearDown();
    }
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
};

// One money field of one window: how to open the window and bring it to
// where the clerk types into the field, the field and its caption, where
// the clerk goes next, and what a save of the field would have written.
struct MoneyField {
    const char* window;
    std::function<std::unique_ptr<QWidget>(ScriptedDialogs&)> open;
    const char* field;
    const char* caption;
    const char* next;
    const char* stored; // a count of the rows a save writes; empty when none
};

void press(QWidget& w, const char* button) {
    auto* b = w.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// Opens `W` and presses its "Novo".
template <class W> std::unique_ptr<QWidget> openedForNew(ScriptedDialogs&) {
    auto w = std::make_unique<W>();
    EXPECT_TRUE(test::activate(*w));
    press(*w, "btnovo");
    return w;
}

// The check-out with a sale of salesperson 5 open and the frame 8 scanned:
// the clerk is on the item's discount.
std::unique_ptr<QWidget> checkoutItem(ScriptedDialogs& dialogs) {
    auto w = std::make_unique<TFrmCheckout>();
    EXPECT_TRUE(test::activate(*w));
    dialogs.answerInput(QStringLiteral("5"));
    dialogs.answerInput(QStringLiteral("05/03/2024"));
    w->edcodbarra->setFocus();
    QTest::keyClick(w->edcodbarra, Qt::Key_F8);
    w->edcodbarra->setText(QStringLiteral("8"));
    QTest::keyClick(w->edcodbarra, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    return w;
}

// The check-out's payment panel of a sale of one frame.
std::unique_ptr<QWidget> checkoutPayment(ScriptedDialogs& dialogs) {
    std::unique_ptr<QWidget> w = checkoutItem(dialogs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    return w;
}

// A new service order.
std::unique_ptr<QWidget> serviceOrder(ScriptedDialogs& dialogs) {
    auto w = std::make_unique<TFrmPreVenda>();
    EXPECT_TRUE(test::activate(*w));
    dialogs.answer(DialogResult::Yes);
    w->NovaOS1->trigger();
    return w;
}

// A new service order with service 201 chosen: the clerk is on its price.
std::unique_ptr<QWidget> serviceOrderItem(ScriptedDialogs& dialogs) {
    std::unique_ptr<QWidget> w = serviceOrder(dialogs);
    auto& order = static_cast<TFrmPreVenda&>(*w);
    order.edcliente->setFocus();
    order.edcliente->setText(QStringLiteral("10"));
    order.edservico->setFocus();
    order.edservico->setText(QStringLiteral("201"));
    order.edqtd->setFocus();
    return w;
}

// Leaves a field of a window for `next` with `text` typed in it.
void type(QWidget& w, const char* field, const QString& text, const char* next) {
    auto* e = w.findChild<QWidget*>(QLatin1String(field));
    e->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(e))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(e))
        combo->setEditText(text);
    w.findChild<QWidget*>(QLatin1String(next))->setFocus();
}

// A new purchase entry of frame 8 from supplier 12.
std::unique_ptr<QWidget> stockEntry(ScriptedDialogs& dialogs) {
    std::unique_ptr<QWidget> w = openedForNew<TFrmEstoque>(dialogs);
    type(*w, "cbtipo", QStringLiteral("EC - ENTRADA POR COMPRA"), "medata");
    return w;
}

// A new entry note of supplier 12.
std::unique_ptr<QWidget> fiscalNote(ScriptedDialogs& dialogs) {
    std::unique_ptr<QWidget> w = openedForNew<TFrmNotasFiscais>(dialogs);
    type(*w, "cbtipo", QStringLiteral("ENTRADA"), "edfavorecido");
    type(*w, "edfavorecido", QStringLiteral("12"), "eddocumento");
    type(*w, "eddocumento", QStringLiteral("77"), "meemissao");
    type(*w, "meemissao", QStringLiteral("01/03/2024"), "merecepcao");
    return w;
}

template <class W> std::unique_ptr<QWidget> shown(ScriptedDialogs&) {
    auto w = std::make_unique<W>();
    EXPECT_TRUE(test::activate(*w));
    return w;
}

const MoneyField kMoneyFields[] = {
    {"Fluxo Caixa", openedForNew<TFrmFinanceiro>, "edvalor", "Valor R$", "eddoc",
     "SELECT COUNT(*) FROM financeiro"},
    {"Contas Correntes",
     [](ScriptedDialogs& d) {
         std::unique_ptr<QWidget> w = openedForNew<TFrmContasCorrentes>(d);
         auto* conta = w->findChild<QLineEdit*>(QStringLiteral("EdConta"));
         conta->setText(QStringLiteral("BB3"));
         w->findChild<QLineEdit*>(QStringLiteral("EdDescricao"))
             ->setText(QStringLiteral("BANCO TRES"));
         return w;
     },
     "EdSaldoAnt", "Anterior R$", "EdDescricao", "SELECT COUNT(*) FROM contascorrente"},
    {"Check-out, item", checkoutItem, "edDescP", "Desc R$", "edcodbarra",
     "SELECT COUNT(*) FROM movvenda"},
    {"Check-out, payment", checkoutPayment, "eddescontoR", "Desc R$", "eddescontoP",
     "SELECT COUNT(*) FROM venda WHERE desconto > 0"},
    {"Check-out, payment in percent", checkoutPayment, "eddescontoP", "Desc %", "eddescontoR",
     "SELECT COUNT(*) FROM venda WHERE desconto > 0"},
    {"Produtos", openedForNew<TFrmCadProdutos>, "edvenda", "Valor Venda R$", "edcusto",
     "SELECT COUNT(*) FROM produtos"},
    {"Serviços", openedForNew<TFrmCadServicos>, "edvenda", "na Loja R$", "edvlroticas",
     "SELECT COUNT(*) FROM produtos"},
    {"Funcionários", openedForNew<TFrmCadFuncionarios>, "edsalario", "Salário R$", "edfuncao",
     "SELECT COUNT(*) FROM fornecedores"},
    {"Movimento de Estoque", stockEntry, "edtotal", "Vlr. Total", "edBaseICMS",
     "SELECT COUNT(*) FROM movestoque"},
    {"Notas Fiscais", fiscalNote, "edvlrcontabil", "Vlr. Contábil", "edvlrfrete",
     "SELECT COUNT(*) FROM nf"},
    {"O.S., sinal", serviceOrder, "edsinal", "Sinal R$", "medatap",
     "SELECT COUNT(*) FROM rastro WHERE historico LIKE 'SINAL%'"},
    {"O.S., item", serviceOrderItem, "edunit", "Valor Unitário", "edsinal",
     "SELECT COUNT(*) FROM movpedido"},
    {"NF-e", shown<nfe::TfEnvioNfe>, "edValorNota", "Valor Nota", "edValorProdutos", ""},
    {"Contas a Pagar, consulta", shown<TFrmPagar>, "edvlrdoc", "Vlr. Doc.", "edccger", ""},
    {"Rastro", shown<TFrmRastro>, "edvalor", "Valor", "edobs", ""},
    {"Recibo", shown<TFrmRecibo>, "edvalor", "Valor R$", "eddoc",
     "SELECT COUNT(*) FROM financeiro"},
    {"Contas a Receber, consulta", shown<TFrmReceber>, "edvlrdoc", "Vlr. Documento", "eddoc", ""},
    {"Caixa de O.S.", shown<TFrmVendaRefaturar>, "edValDinheiro", "Dinheiro R$", "edValDesconto",
     "SELECT COUNT(*) FROM pedidospg"},
};

// Shows every page (of a tab control or a stack) the control lies on.
void showPagesOf(QWidget* control) {
    for (QWidget* page = control; page && page->parentWidget(); page = page->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
            else
                stack->setCurrentWidget(page);
        }
    }
}

TEST_F(MoneyFieldsTest, AThirdDecimalIsRefusedOnTheFieldAndTwoGoThrough) {
    for (const MoneyField& m : kMoneyFields) {
        SCOPED_TRACE(m.window);
        dialogs.clear();
        std::unique_ptr<QWidget> w = m.open(dialogs);
        ASSERT_TRUE(dialogs.allAnswersUsed())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        auto* field = w->findChild<QLineEdit*>(QLatin1String(m.field));
        auto* next = w->findChild<QWidget*>(QLatin1String(m.next));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(next, nullptr);
        showPagesOf(field);
        showPagesOf(next);
        ASSERT_TRUE(field->isEnabled() && field->isVisible());
        const QString stored = QLatin1String(m.stored);
        const int before = stored.isEmpty() ? 0 : count(stored);
        dialogs.clear();

        dialogs.answer(DialogResult::Ok);
        field->setFocus();
        field->setText(QStringLiteral("12,345"));
        next->setFocus();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QString::fromUtf8(m.caption) +
                              QStringLiteral(": '12,345' tem mais de duas casas decimais "
                                             "(use o formato 1.234,56)")});
        EXPECT_EQ(test::focused(), QLatin1String(m.field)) << "the clerk is back on the field";
        EXPECT_TRUE(test::wholeTextSelected());
        EXPECT_EQ(field->text(), QStringLiteral("12,345")) << "what was typed stays";
        if (!stored.isEmpty()) {
            EXPECT_EQ(count(stored), before) << "nothing stored";
        }

        dialogs.clear();
        field->setText(QStringLiteral("12,34"));
        next->setFocus();
        EXPECT_TRUE(dialogs.texts().isEmpty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_NE(test::focused(), QLatin1String(m.field));
        EXPECT_TRUE(field->text() == QStringLiteral("12,34") || field->text().isEmpty())
            << field->text().toStdString() << " (an item taken clears its fields)";
        w.reset();
    }
}

} // namespace
