// The order query and the services closing windows driven offscreen by
// their component names, on orders received through the real receipt.
#include "books/CashReport.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "serviceorders/TFrmFechamentoOS.h"
#include "serviceorders/TFrmVendaOS.h"
#include "tests/serviceorders/PaidOrderFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/PrintedLayouts.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <functional>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Each test starts with order 140 already paid, as 50,00 in cash and 70,00 by credit card. Dialogs
// are answered from a script and printouts recorded, so a test can compare the texts the clerk
// would have seen.
class OrderQueryWindowsTest : public qv::test::PaidOrderFixture {
protected:
    // The windows check a field when the focus leaves it, so setting the text is not enough: the
    // focus goes in, the text is set, and the move to `next` sets off the check.
    template <class Edit> static void enter(Edit* field, const QString& text, QWidget* next) {
        field->setFocus();
        field->setText(text);
        next->setFocus();
    }
    // Joins the texts of the dialogs with a bar. An empty result means that no dialog came up,
    // which is how the tests prove that a step asked nothing.
    static QString said(const ScriptedDialogs& d) { return d.texts().join(QLatin1Char('|')); }
    // The grid's column `column` for every row.
    static QStringList column(const QTableView* grid, int column) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, column).data().toString();
        return out;
    }
    ScriptedDialogs dialogs;
    qv::test::RecordedReports reports;
};

TEST_F(OrderQueryWindowsTest, TheMenuFindsBothWindowsByClassName) {
    for (const char* name : {"TFrmVendaOS", "TFrmFechamentoOS"})
        EXPECT_TRUE(WindowRegistry::contains(QLatin1String(name))) << name;
}

TEST_F(OrderQueryWindowsTest, QueryCancelAndReturnToTheCashier) {
    TFrmVendaOS w;
    // The window has to be active before any field is driven, since Qt gives keyboard focus only
    // within the active window.
    ASSERT_TRUE(qv::test::activate(w));
    // Opening lists the orders paid today, one row per kind paid.
    EXPECT_EQ(column(w.DBGrid1, 0), (QStringList{QStringLiteral("140"), QStringLiteral("140")}));
    EXPECT_NE(w.cbformapgto->findText(QStringLiteral("AV - DINHEIRO")), -1);
    // The lower grid holds the items of the order selected above: one frame, although order 140
    // takes two rows in the upper grid.
    EXPECT_EQ(column(w.DBGrid2, 0), QStringList{QStringLiteral("ARMACAO ACETATO")});

    // The answer is queued before the step that opens the dialog, because the step does not return
    // until the dialog is answered.
    dialogs.answer(DialogResult::Ok);
    // A code with a letter in it finds no client, and the focus comes back to the field instead of
    // staying on edpedido.
    enter(w.edcliente, QStringLiteral("1x"), w.edpedido);
    EXPECT_EQ(said(dialogs), QStringLiteral("Cliente não Localizado"));
    EXPECT_EQ(QApplication::focusWidget(), w.edcliente);
    dialogs.clear();
    enter(w.edcliente, QStringLiteral("10"), w.edpedido);
    EXPECT_EQ(w.lbcliente->text(), QStringLiteral("JOAO DA SILVA"));

    dialogs.answer(DialogResult::Ok);
    // The start date is 05/03/2025, so an end one day earlier is refused. The focus goes to the
    // start date, not to the field just typed.
    enter(w.medatafinal, QStringLiteral("04/03/2025"), w.edcliente);
    EXPECT_EQ(said(dialogs), QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    EXPECT_EQ(QApplication::focusWidget(), w.medatainicial);
    dialogs.clear();

    // The filter works on the kind paid: of the two rows of order 140 only the card's 70,00 stays.
    w.cbformapgto->setCurrentText(QStringLiteral("CC - CARTÃO DE CRÉDITO"));
    w.btfiltrar->click();
    EXPECT_EQ(column(w.DBGrid1, 9), QStringList{QStringLiteral("70,00")});

    w.btimprimir->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_EQ(reports.last().caption, QStringLiteral("Visualizar Impressão"));
    EXPECT_TRUE(reports.last().layout.texts().contains(QStringLiteral("0140")));
    EXPECT_TRUE(reports.last().layout.texts().contains(QStringLiteral("70,00")));

    // On a paid order the return is refused.
    dialogs.answer(DialogResult::Ok);
    // The order is still in state 3, paid, and the refusal must leave it there.
    w.RetornaraoCaixa1->trigger();
    EXPECT_EQ(said(dialogs), QStringLiteral("Para Retornar ao Caixa, Cancele Primeiro"));
    EXPECT_EQ(state(140), 3);
    dialogs.clear();

    dialogs.answer(DialogResult::Yes);
    // Cancelling takes the order from state 3 to 5 and gives the frame back to stock, 4 to 5. The
    // list is refreshed at once, and a cancelled order is not in it while cbcanceladas is
    // unticked.
    w.btcancelar->click();
    EXPECT_EQ(said(dialogs), QStringLiteral("Confirma Operação?"));
    EXPECT_EQ(dialogs.shown().back().caption, QStringLiteral("Cancelar O.S."));
    EXPECT_EQ(state(140), 5);
    EXPECT_EQ(stock(301), 5);
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 0);
    dialogs.clear();

    // The card filter is still set from the earlier step. Taking it off brings back both payment
    // rows, which the cancellation has kept.
    w.cbformapgto->setCurrentIndex(0);
    w.cbcanceladas->setChecked(true);
    w.btfiltrar->click();
    ASSERT_EQ(w.DBGrid1->model()->rowCount(), 2);
    dialogs.answer(DialogResult::Yes);
    // The return takes the cancelled order from state 5 to 2, waiting at the cashier, so both its
    // rows leave the list of cancelled orders.
    w.RetornaraoCaixa1->trigger();
    EXPECT_EQ(dialogs.shown().back().caption, QStringLiteral("Retornar ao Caixa"));
    EXPECT_EQ(state(140), 2);
    EXPECT_TRUE(audit(QStringLiteral("Retornar ao Caixa O.S. - 140")).found);
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 0);
}

// "Consulta de O.S." on a received deposit whose order stands: "Cancelar"
// is refused with the reason and nothing asked, and the order is printed
// with its deposit; the order cancelled, the deposit is; then the order does
// not go back to the cashier without it.
TEST_F(OrderQueryWindowsTest, ADepositIsCancelledOnlyAfterItsOrder) {
    // The helper has an ASSERT of its own, which on failure only returns from the helper. This
    // wrapper ends the test as well, instead of letting it go on without the deposit.
    ASSERT_NO_FATAL_FAILURE(orderWithReceivedDeposit());
    TFrmVendaOS w;
    ASSERT_TRUE(qv::test::activate(w));
    // The list's row of `pedido`, `command` run on it with `answer` ready:
    // what the clerk was told or asked.
    const auto on = [&](int pedido, const std::function<void()>& command, DialogResult answer) {
        // The commands act on the current row of the list, so the order is located first. The text
        // returned for a missing row matches no expected message, and no command runs on another
        // order.
        if (!w.list().locate(QStringLiteral("pedido"), pedido))
            return QStringLiteral("(not listed)");
        // Earlier texts are dropped before the new answer is queued, so what is returned belongs
        // to this one command.
        dialogs.clear();
        dialogs.answer(answer);
        command();
        return said(dialogs);
    };
    const auto cancel = [&] { w.btcancelar->click(); };
    const auto backToTheCashier = [&] { w.RetornaraoCaixa1->trigger(); };
    const auto print = [&] { w.btimprimir->click(); };
    const QString head = QStringLiteral(
        "O registro 000124 é o sinal da O.S. 000150 e não pode ser cancelado sozinho: ");
    // Order 150 is still new, with 50,00 to receive, so the message asks for it to be received and
    // cancelled before its deposit.
    EXPECT_EQ(on(124, cancel, DialogResult::Ok),
              head + QStringLiteral("a O.S. ainda não foi recebida no caixa; receba-a e "
                                    "cancele-a primeiro"));
    EXPECT_EQ(state(124), 3);

    // The receipt takes only an order in state 2, so the order is sent to the cashier by hand. Of
    // its 200,00 the deposit covered 150,00, and the remaining 50,00 is paid in cash.
    run(QStringLiteral("UPDATE pedidos SET os_i = 2 WHERE pedido = 150"));
    receive(150, 50, 50, 0);
    // The receipt did not go through the window, so the list has to be read again before order 150
    // can be located in it.
    w.btfiltrar->click();
    EXPECT_EQ(on(150, print, DialogResult::Ok), QString());
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_EQ(qv::test::textsOf(reports.last().layout, QStringLiteral("sinal")),
              QStringList{QStringLiteral("150,00")});
    // Now that the order is received, the same refusal gives a shorter reason: there is nothing
    // left to receive, only the order to cancel.
    EXPECT_EQ(on(124, cancel, DialogResult::Ok), head + QStringLiteral("cancele primeiro a O.S."));
    EXPECT_EQ(state(124), 3);
    // The order goes first and its deposit after it. Each is asked about and each ends in state 5.
    EXPECT_EQ(on(150, cancel, DialogResult::Yes), QStringLiteral("Confirma Operação?"));
    ASSERT_EQ(state(150), 5);
    EXPECT_EQ(on(124, cancel, DialogResult::Yes), QStringLiteral("Confirma Operação?"));
    EXPECT_EQ(state(124), 5);

    w.cbcanceladas->setChecked(true);
    w.btfiltrar->click();
    // Both are cancelled now. The order may not return before its deposit, or the cashier would
    // have it back without the 150,00 already taken off its balance.
    EXPECT_EQ(on(150, backToTheCashier, DialogResult::Ok),
              QStringLiteral("O sinal de 150,00 (nº 000124) da O.S. 000150 foi cancelado: "
                             "retorne primeiro o sinal ao caixa"));
    EXPECT_EQ(state(150), 5);
}

TEST_F(OrderQueryWindowsTest, ClosingPurgesAsksForAPeriodAndEndsWithTheCashReport) {
    // Two new orders without a client, one dated yesterday and one today. Opening the window must
    // purge 150 along with its item and leave 151, which may still be in use.
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, cliente, os_i, `data`) VALUES "
                       "(150, 'S', NULL, 0, '2025-03-04'), (151, 'S', NULL, 0, '2025-03-05')"));
    run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) VALUES "
                       "(150, 201, 'UN', 1, 50, 50)"));
    QString cashTitle, cashPeriod;
    // Takes the place of the cash report and keeps the title and period it is called with, so the
    // test can check them without opening the report.
    WindowRegistry::registerCommand(
        CashReport::commandName(), [&](QWidget*, const QVariantMap& arguments) {
            cashTitle = arguments.value(CashReport::kTitle).toString();
            cashPeriod = arguments.value(CashReport::kStart).toString() + QLatin1Char('-') +
                         arguments.value(CashReport::kEnd).toString();
        });

    TFrmFechamentoOS w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_EQ(rows(QStringLiteral("SELECT pedido FROM pedidos WHERE pedido >= 150")),
              QStringLiteral("151"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido WHERE venda = 150")).toInt(),
              0);
    EXPECT_EQ(w.medatainicial->text(), QStringLiteral("05/03/2025"));
    EXPECT_NE(w.cboperador->findText(QStringLiteral("MARIA")), -1);

    // An empty start date must stop everything: no report is shown and the cash report is not
    // called.
    w.medatainicial->clear();
    dialogs.answer(DialogResult::Ok);
    w.bt1->click();
    EXPECT_EQ(said(dialogs), QStringLiteral("Período Inválido"));
    EXPECT_TRUE(reports.shown().empty());
    EXPECT_TRUE(cashTitle.isEmpty());
    dialogs.clear();

    w.medatainicial->setText(QStringLiteral("05/03/2025"));
    w.rbL->setChecked(true);
    w.bt1->click();
    EXPECT_EQ(said(dialogs), QString());
    ASSERT_EQ(reports.shown().size(), 4u);
    // Page layouts but for the items, which always go on the roll.
    EXPECT_GT(reports.shown()[0].layout.pages().front().size.width(), 200);
    EXPECT_LT(reports.shown()[3].layout.pages().front().size.width(), 81);
    EXPECT_TRUE(reports.shown()[0].layout.texts().contains(QStringLiteral("120,00")));
    // The end date was never typed, so the title and the period show that it opened on today's
    // date, as the start did.
    EXPECT_EQ(cashTitle, QStringLiteral("Relatório do Caixa em: 05/03/2025 à 05/03/2025"));
    EXPECT_EQ(cashPeriod, QStringLiteral("05/03/2025-05/03/2025"));
    // The command holds references to locals of this test, so it must not stay registered once
    // they are gone.
    WindowRegistry::unregister(QStringLiteral("RelatorioCaixa"));
}

} // namespace
