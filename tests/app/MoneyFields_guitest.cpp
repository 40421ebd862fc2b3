// Every money field of every kind of window reads a typed amount the one
// way: "12,345" is no amount (rounded it would be 12,35, and a clerk who
// meant 12.345,00 would lose the rest), so leaving the field with it is
// refused by the field's caption, the clerk back on the field with the text
// selected as typed, and nothing is stored; "12,34" goes through.
#include "app/TFrmRastro.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "payables/TFrmPagar.h"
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
#include "tests/app/ClerkWindows.h"
#include "treasury/TFrmContasCorrentes.h"
#include "treasury/TFrmFinanceiro.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

using MoneyFieldsTest = test::ClerkWindowsTest;
using test::openedForNew;
using test::serviceOrderItem;
using test::shown;
using test::type;

// One money field of one window: how to open the window and bring it to
// where the clerk types into the field, the field and its caption, where
// the clerk goes next, and what a save of the field would have written.
struct MoneyField {
    const char* window;
    test::WindowOpener open;
    const char* field;
    const char* caption;
    const char* next;
    const char* stored; // a count of the rows a save writes; empty when none
};

// The check-out's sale with the frame 8 scanned: the clerk is on the
// item's discount.
std::unique_ptr<QWidget> checkoutItem(ScriptedDialogs& dialogs) {
    std::unique_ptr<QWidget> w = test::checkoutSale(dialogs);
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

// A service order of service 201 (50,00): the clerk is on its deposit,
// which the order's total bounds.
std::unique_ptr<QWidget> serviceOrderTaken(ScriptedDialogs& dialogs) {
    std::unique_ptr<QWidget> w = serviceOrderItem(dialogs);
    type(*w, "edqtd", QStringLiteral("1"), "edunit");
    w->findChild<QWidget*>(QStringLiteral("edsinal"))->setFocus();
    return w;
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
    {"O.S., sinal", serviceOrderTaken, "edsinal", "Sinal R$", "medatap",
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

TEST_F(MoneyFieldsTest, AThirdDecimalIsRefusedOnTheFieldAndTwoGoThrough) {
    for (const MoneyField& m : kMoneyFields) {
        SCOPED_TRACE(m.window);
        auto [w, field, next] = test::openAt(dialogs, m.open, m.field, m.next);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(field->isEnabled() && field->isVisible());
        const QString stored = QLatin1String(m.stored);
        const int before = stored.isEmpty() ? 0 : count(stored);

        expectRefusedOnField(field, next, QStringLiteral("12,345"),
                             QString::fromUtf8(m.caption) +
                                 QStringLiteral(": '12,345' tem mais de duas casas decimais "
                                                "(use o formato 1.234,56)"),
                             stored, before);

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
