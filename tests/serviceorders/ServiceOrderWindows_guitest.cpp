// The service-order, optics and laboratory windows driven offscreen by their
// component names against the private server.
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "serviceorders/TFrmCotacao.h"
#include "serviceorders/TFrmLaboratorio.h"
#include "serviceorders/TFrmOtica.h"
#include "serviceorders/TFrmPreVenda.h"
#include "tests/serviceorders/OrderFixture.h"
#include "tests/support/FakeLookup.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/PrintedLayouts.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// One ScriptedDialogs and one RecordedReports serve a whole test, across all the windows it opens.
// A test queues the answers, drives the window's widgets by name, then compares what the window
// shows, what the database holds through run, scalar, audit, counter and state, and what was
// printed. Dialog texts pile up until clear(), so a test that expects one exact message clears
// first and queues its answers after that.
class OrderWindowsTest : public qv::test::OrderFixture {
protected:
    // Types into a field and leaves it for `next`, as the operator's Tab does.
    static void enter(QLineEdit* field, const QString& text, QWidget* next) {
        // The field needs the focus first, since the window's exit check runs when the focus
        // leaves it and setText alone does not cause that. The widget given as next must be
        // enabled, or it cannot take the focus and the check never runs.
        field->setFocus();
        field->setText(text);
        // Where the focus ends is up to the exit check: it may send it back to a refused field or
        // on to another one, so tests ask QApplication::focusWidget() and do not assume next has
        // it.
        next->setFocus();
    }
    // Joins the texts shown since the last clear(), so one comparison covers wording, number and
    // order of the dialogs. An empty string means nothing was shown.
    static QString said(const ScriptedDialogs& d) { return d.texts().join(QLatin1Char('|')); }
    // A new order of client 10 with service 201 chosen: the clerk is on its
    // quantity.
    void orderOfService201(TFrmPreVenda& w) {
        // A failed ASSERT here leaves the helper but not the test that called it. Callers that
        // must stop as well wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(qv::test::activate(w));
        // The question comes up while trigger() is still running, so its answer has to be queued
        // beforehand. Its text stays in the record, and callers that compare said() afterwards
        // clear it first.
        dialogs.answer(DialogResult::Yes);
        w.NovaOS1->trigger();
        enter(w.edcliente, QStringLiteral("10"), w.cbtipo);
        enter(w.edservico, QStringLiteral("201"), w.edqtd);
    }
    // Order 124 of 2 x 50,00 of service 201 saved with 75,00 of deposit
    // (row 125) and its forecast, 07/03/2025 14:30: 25,00 left to receive.
    void savedWithDeposit(TFrmPreVenda& w) {
        ASSERT_NO_FATAL_FAILURE(orderOfService201(w));
        // Two steps add the item: leaving the quantity for the unit price, then leaving the unit
        // price. Stopping at edunit would leave the order without items and the deposit with no
        // total to stand under.
        enter(w.edqtd, QStringLiteral("2"), w.edunit);
        w.edsinal->setFocus(); // the item goes in: 100,00
        enter(w.edsinal, QStringLiteral("75"), w.medatap);
        // The forecast is set as text with no exit from the fields, so the save has to read both
        // fields itself.
        w.medatap->setText(QStringLiteral("07/03/2025"));
        w.mehorap->setText(QStringLiteral("14:30"));
        // Drops the question asked by the new order, so that the comparison below covers the save
        // alone.
        dialogs.clear();
        dialogs.answer(DialogResult::Yes);
        w.btgravar->click();
        // The single question shows that the save went through with no refusal after it.
        ASSERT_EQ(said(dialogs), QStringLiteral("Confirma Operação?"));
    }
    // Holds the queued answers and the texts and captions of the dialogs shown, for all the
    // windows of one test.
    ScriptedDialogs dialogs;
    // Keeps the layouts that the print actions produce, so a test can read the printed texts by
    // content or by element name.
    qv::test::RecordedReports reports;
};

TEST_F(OrderWindowsTest, TheMainWindowKeysFindTheWindowsByClassName) {
    // The registry is asked by string, so a missing or misspelled registration would still
    // compile. No window is opened here; the names alone are checked.
    for (const char* name : {"TFrmPreVenda", "TFrmCotacao", "TFrmOtica", "TFrmLaboratorio"})
        EXPECT_TRUE(WindowRegistry::contains(QLatin1String(name))) << name;
}

// Follows one order through its whole life with one set of numbers: 3 x 50,00 gives 150,00 of
// items, 50,00 of deposit goes to a row of its own, 125, and 100,00 stays on row 124.
TEST_F(OrderWindowsTest, ServiceOrderFromNewOrderToSaveAndPrintout) {
    TFrmPreVenda w;
    ASSERT_TRUE(qv::test::activate(w));
    dialogs.answer(DialogResult::Yes);
    w.NovaOS1->trigger();
    EXPECT_EQ(w.lbpedido->text(), QStringLiteral("000124"));
    // The row is already in the table before anything is typed or saved: starting an order inserts
    // it with os_i 0 and takes its number. Tests of a refused save therefore look for an unchanged
    // row and not for a missing one.
    QSqlQuery o =
        run(QStringLiteral("SELECT os_i, tipo, vendedor FROM pedidos WHERE pedido = 124"));
    ASSERT_TRUE(o.next());
    EXPECT_EQ(o.value(0).toInt(), 0);
    EXPECT_EQ(o.value(1).toString(), QStringLiteral("S"));
    EXPECT_EQ(o.value(2).toInt(), 5);
    EXPECT_TRUE(audit(QStringLiteral("INICIO DA O.S. : 000124")).found);
    EXPECT_EQ(QApplication::focusWidget(), w.edcliente);

    enter(w.edcliente, QStringLiteral("10"), w.cbtipo);
    EXPECT_EQ(w.lbfone->text(), QStringLiteral("(11)98765-4321"));
    EXPECT_EQ(w.lbcliente->text(), QStringLiteral("JOAO DA SILVA"));

    // The place prices the service.
    w.cbtipo->setEditText(QStringLiteral("2-ÓTICA"));
    // The price is looked up when the service field is left, using the place chosen at that
    // moment. Changing the place is not enough here, so the same code is entered again below to go
    // from 40,00 to 50,00.
    enter(w.edservico, QStringLiteral("201"), w.edqtd);
    EXPECT_EQ(w.edunit->text(), QStringLiteral("40,00"));
    w.cbtipo->setEditText(QStringLiteral("1-NA LOJA"));
    enter(w.edservico, QStringLiteral("201"), w.edqtd);
    EXPECT_EQ(w.lbservico->text(), QStringLiteral("AJUSTE DE ARMACAO"));
    EXPECT_EQ(w.edunit->text(), QStringLiteral("50,00"));
    // 3 x 50,00 makes the 150,00 checked below. The earlier pass at 40,00 must leave no item
    // behind, which the missing second row confirms.
    enter(w.edqtd, QStringLiteral("3"), w.edunit);
    w.edsinal->setFocus(); // leaves the unit price: the item goes in
    // Nothing was cleared since the start, so this one text is the question of the new order:
    // adding an item asks nothing.
    ASSERT_EQ(said(dialogs), QStringLiteral("Confirma Operação?"));
    QSqlQuery item = run(QStringLiteral("SELECT venda, produto, qtd, unit, total FROM movpedido"));
    ASSERT_TRUE(item.next());
    EXPECT_EQ(item.value(0).toInt(), 124);
    EXPECT_EQ(item.value(1).toInt(), 201);
    EXPECT_DOUBLE_EQ(item.value(2).toDouble(), 3);
    EXPECT_DOUBLE_EQ(item.value(3).toDouble(), 50);
    EXPECT_DOUBLE_EQ(item.value(4).toDouble(), 150);
    EXPECT_FALSE(item.next());
    EXPECT_EQ(w.edtotal->text(), QStringLiteral("150,00"));
    EXPECT_EQ(w.DBGrid2->model()->rowCount(), 1);

    // Leaving the deposit formats it to two decimals and works out the balance, 150,00 - 50,00 =
    // 100,00.
    enter(w.edsinal, QStringLiteral("50"), w.medatap);
    EXPECT_EQ(w.edsinal->text(), QStringLiteral("50,00"));
    EXPECT_EQ(w.edsaldo->text(), QStringLiteral("100,00"));
    w.medatap->setText(QStringLiteral("07/03/2025"));
    w.mehorap->setText(QStringLiteral("14:30"));
    dialogs.answer(DialogResult::Yes);
    w.btgravar->click();
    // Two texts since the start of the test: index 0 is the question of the new order, index 1
    // that of the save.
    ASSERT_EQ(dialogs.shown().size(), 2u) << said(dialogs).toStdString();
    EXPECT_EQ(dialogs.shown()[1].caption, QStringLiteral("Finalizar O.S."));
    // The deposit row takes the next number from the same counter, so a save with a deposit moves
    // it from 124 to 125. The refusal tests rely on this and read an unmoved counter as no deposit
    // row created.
    EXPECT_EQ(counter(), 125);
    QSqlQuery d = run(QStringLiteral("SELECT subtotal, total, cliente, os_i FROM pedidos "
                                     "WHERE pedido = 125"));
    ASSERT_TRUE(d.next());
    // The deposit row carries the deposit as its total and the order's client, with os_i 2. Other
    // tests here set os_i 3 and a datapg on such a row to make it a received deposit.
    EXPECT_DOUBLE_EQ(d.value(0).toDouble(), 50);
    EXPECT_DOUBLE_EQ(d.value(1).toDouble(), 50);
    EXPECT_EQ(d.value(2).toInt(), 10);
    EXPECT_EQ(d.value(3).toInt(), 2);
    QSqlQuery s = run(QStringLiteral("SELECT subtotal, total, datap, horap FROM pedidos "
                                     "WHERE pedido = 124"));
    ASSERT_TRUE(s.next());
    // After the save the order's own row holds what is left to pay, 150,00 - 50,00 = 100,00, and
    // not the sum of its items. Added to row 125 it gives the full 150,00 again, so code that
    // needs the order's full value must not take it from this column.
    EXPECT_DOUBLE_EQ(s.value(0).toDouble(), 100);
    EXPECT_DOUBLE_EQ(s.value(1).toDouble(), 100);
    EXPECT_EQ(s.value(2).toDate(), QDate(2025, 3, 7));
    // The hour is stored without its colon, which is why the lists have to put it back when they
    // show it.
    EXPECT_EQ(s.value(3).toString(), QStringLiteral("1430"));
    // Two audit entries split the amount as the rows do: 50 for the deposit, with the forecast in
    // year/month/day order, and 100 for the final balance.
    const auto sinal = audit(QStringLiteral("SINAL DA O.S. : 000124"));
    EXPECT_DOUBLE_EQ(sinal.valor, 50);
    EXPECT_EQ(sinal.obs, QStringLiteral("Previsão: 2025/03/07 - 1430"));
    EXPECT_DOUBLE_EQ(audit(QStringLiteral("FINAL DA O.S. : 000124")).valor, 100);
    // Both areas are closed once the order is saved, and starting a new order opens them again.
    EXPECT_FALSE(w.gbcabecalho->isEnabled());
    EXPECT_FALSE(w.gbitens->isEnabled());

    // The list holds the order and its deposit row; the order is printed.
    ASSERT_EQ(w.list().recordCount(), 2);
    // Printing follows the current row of the list, and the list now has two rows, so the order is
    // located before the print action.
    ASSERT_TRUE(w.list().locate(QStringLiteral("pedido"), 124));
    w.ImprimirOS1->trigger();
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& page = reports.last().layout.pages().at(0);
    EXPECT_TRUE(page.find(QStringLiteral("O.S. Nº:")));
    EXPECT_TRUE(page.find(QStringLiteral("0124")));
    EXPECT_TRUE(page.find(QStringLiteral("AJUSTE DE ARMACAO")));
    EXPECT_TRUE(page.find(QStringLiteral("150,00")));
    EXPECT_TRUE(page.find(QStringLiteral("50,00"))) << "the deposit";
    EXPECT_DOUBLE_EQ(page.size.width(), 80);
}

// A saved order loaded from the list of a window opened after the save
// shows and prints its deposit as stored: 2 x 50,00 with 75,00 of deposit.
// The list moved on without a click, "Imprimir O.S." prints the list's order,
// not the fields'.
TEST_F(OrderWindowsTest, ASavedOrderLoadedFromTheListPrintsItsDeposit) {
    {
        // This window is destroyed before the next one opens, so whatever the second window shows
        // about the deposit has to come from the database.
        TFrmPreVenda w;
        ASSERT_NO_FATAL_FAILURE(savedWithDeposit(w));
    }
    TFrmPreVenda w;
    ASSERT_TRUE(qv::test::activate(w));
    // Reads the last report, so it must be called after the print action it is about. Texts are
    // joined with a bar, so an element printed twice would fail the comparison.
    const auto printed = [&](const char* element) {
        return qv::test::textsOf(reports.last().layout, QLatin1String(element))
            .join(QLatin1Char('|'));
    };
    ASSERT_TRUE(w.list().locate(QStringLiteral("pedido"), 124));
    // Locating the row moves the list but does not load the order into the fields; the click
    // handler does that, and it is called directly here.
    w.DBGrid1CellClick();
    // Row 124 stores 25,00 as its total after the save. The window has to show the full 100,00
    // again, with the 75,00 of row 125 as the deposit, so that 100,00 - 75,00 gives the balance.
    EXPECT_EQ(w.edtotal->text(), QStringLiteral("100,00"));
    EXPECT_EQ(w.edsinal->text(), QStringLiteral("75,00"));
    EXPECT_EQ(w.edsaldo->text(), QStringLiteral("25,00"));
    w.ImprimirOS1->trigger();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_EQ(printed("numero"), QStringLiteral("0124"));
    EXPECT_EQ(printed("total"), QStringLiteral("100,00"));
    EXPECT_EQ(printed("sinal"), QStringLiteral("75,00"));

    // No click follows this move, so the fields still show order 124 while the list stands on 125.
    // Printing from the fields would give 0124 and 100,00 a second time.
    ASSERT_TRUE(w.list().locate(QStringLiteral("pedido"), 125));
    w.ImprimirOS1->trigger();
    ASSERT_EQ(reports.shown().size(), 2u);
    EXPECT_EQ(printed("numero"), QStringLiteral("0125"));
    EXPECT_EQ(printed("total"), QStringLiteral("0,00")) << "the deposit row has no item";
    EXPECT_EQ(printed("sinal"), QStringLiteral("0,00"));
}

TEST_F(OrderWindowsTest, TheItemFieldsKeepTheirRoomBesideALongServiceName) {
    run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, servico, venda, undint) VALUES "
                       "(205, 'LIMPEZA, AJUSTE E TROCA COMPLETA DE PLAQUETAS E PARAFUSOS', 'S', "
                       "'S', 35, 'UN')"));
    TFrmPreVenda w;
    ASSERT_TRUE(qv::test::activate(w));
    dialogs.answer(DialogResult::Yes);
    w.NovaOS1->trigger();
    enter(w.edcliente, QStringLiteral("10"), w.cbtipo);
    enter(w.edservico, QStringLiteral("205"), w.edqtd);
    // A layout that needs new sizes posts a LayoutRequest, and no event loop runs here to deliver
    // it. Without this call the widths measured below could be those from before the long name was
    // shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A fatal check, since an empty price field would pass the width check without proving
    // anything.
    ASSERT_EQ(w.edunit->text(), QStringLiteral("35,00"));
    EXPECT_TRUE(qv::test::showsWhole(*w.edunit));
    // Set without leaving the field, since its width is the point here and not the quantity's own
    // check.
    w.edqtd->setText(QStringLiteral("1.000"));
    EXPECT_TRUE(qv::test::showsWhole(*w.edqtd));
}

// The window says "ESC para Sair": Escape closes it from the order's fields,
// the notes and the client list alike, not only from the item fields.
TEST_F(OrderWindowsTest, EscapeClosesTheServiceOrderFromAnyField) {
    for (const char* name : {"edcliente", "medatap", "mmobs", "DBGrid1", "edqtd"}) {
        SCOPED_TRACE(name);
        // Escape closes the window, so the loop needs a fresh one for each field name.
        TFrmPreVenda w;
        ASSERT_TRUE(qv::test::activate(w));
        // An order is started first because a disabled field cannot take the focus. The focus
        // check below catches a field that stayed closed, which would otherwise make the key press
        // prove nothing.
        dialogs.answer(DialogResult::Yes);
        w.NovaOS1->trigger();
        auto* field = w.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    // The record is not cleared between windows: five windows with one new-order question each
    // make five texts, so a sixth would mean that Escape asked something.
    EXPECT_EQ(dialogs.texts().size(), 5) << said(dialogs).toStdString();
}

// Every order list shows its names, dates and hours whole, the forecast hour
// as the clerk typed it ("17:00", stored "1700").
TEST_F(OrderWindowsTest, TheOrderListsShowEveryColumnWholeAndTheHourWithItsColon) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES "
                       "(12, 'F', 'MARIA APARECIDA DOS SANTOS SILVA')"));
    // Four rows pair tipo S or O with os_i 2 or 1, and each of the four windows must list exactly
    // one of them. They share client, forecast and hour, so the same expectations fit all the
    // lists.
    run(QStringLiteral(
        "INSERT INTO pedidos (pedido, tipo, os_i, cliente, data, hora, datap, horap, liberacao, "
        "horaL) VALUES "
        "(150, 'S', 2, 12, '2025-03-04', '09:15:00', '2025-03-06', '1700', '2025-03-05', "
        "'16:45'), "
        "(151, 'O', 2, 12, '2025-03-04', '09:15:00', '2025-03-06', '1700', '2025-03-05', "
        "'16:45'), "
        "(152, 'S', 1, 12, '2025-03-04', '09:15:00', '2025-03-06', '1700', NULL, NULL), "
        "(153, 'O', 1, 12, '2025-03-04', '09:15:00', '2025-03-06', '1700', NULL, NULL)"));
    // The hour's column is passed in because the windows place it differently, 2 in two of them
    // and 5 in the others. A failed ASSERT leaves this lambda alone, so the remaining windows are
    // still checked.
    const auto check = [](QWidget& w, QTableView* grid, int hourColumn) {
        SCOPED_TRACE(w.windowTitle().toStdString());
        ASSERT_TRUE(qv::test::activate(w));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(grid->model()->index(0, hourColumn).data().toString(), QStringLiteral("17:00"));
        // Compared with an empty list instead of counted, so that a failure prints the texts that
        // were cut.
        EXPECT_EQ(qv::test::cutTexts(*grid), QStringList());
    };
    {
        TFrmPreVenda w;
        check(w, w.DBGrid1, 2);
    }
    {
        TFrmOtica w;
        check(w, w.DBGrid1, 2);
    }
    {
        TFrmCotacao w;
        check(w, w.DBGrid1, 5);
    }
    {
        TFrmLaboratorio w;
        check(w, w.DBGrid1, 5);
    }
}

TEST_F(OrderWindowsTest, ServiceOrderRefusesBadCodesAndASaveWithoutClient) {
    TFrmPreVenda w;
    ASSERT_TRUE(qv::test::activate(w));
    dialogs.answer(DialogResult::Yes);
    w.NovaOS1->trigger();
    dialogs.answer(DialogResult::Ok);
    // The text begins with 10, which is a registered client. It has to be refused as a whole and
    // not read as 10 with the rest dropped.
    enter(w.edcliente, QStringLiteral("10 or 1=1"), w.cbtipo);
    EXPECT_EQ(said(dialogs), QStringLiteral("Confirma Operação?|Cliente não Localizado"));
    // The refusal brings the focus back, although cbtipo had just taken it.
    EXPECT_EQ(QApplication::focusWidget(), w.edcliente);
    enter(w.edcliente, QStringLiteral("10"), w.cbtipo);
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    enter(w.edservico, QStringLiteral("20x"), w.edqtd);
    EXPECT_EQ(said(dialogs), QStringLiteral("Produto não Localizado"));
    EXPECT_EQ(QApplication::focusWidget(), w.edservico);
    // A client that is not registered (typed after the check) saves nothing.
    w.edservico->clear();
    // Set while the focus is elsewhere, so the client's exit check never sees 99 and the save has
    // to look the client up again.
    w.edcliente->setText(QStringLiteral("99"));
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    // Answers are used in the order they were queued: Yes for the question, then Ok for the
    // refusal. The client is checked after the question, while a bad deposit is refused before it.
    dialogs.answer(DialogResult::Ok);
    w.btgravarClick();
    EXPECT_EQ(said(dialogs), QStringLiteral("Confirma Operação?|Cliente não Localizado"));
    EXPECT_EQ(counter(), 124);
    // Client 10 was accepted in the field earlier, yet the row has no client: it is written by the
    // save and not on leaving the field. One order exists here, so the query needs no filter.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT cliente FROM pedidos")).isNull());
}

// "Gravar" pressed with the clerk still in "Sinal R$" (a button that takes
// no focus) reads the deposit before it asks anything: an amount no money
// field takes is refused on "Sinal R$" with nothing asked and nothing saved.
TEST_F(OrderWindowsTest, GravarRefusesTheDepositBeforeTheQuestion) {
    TFrmPreVenda w;
    ASSERT_TRUE(qv::test::activate(w));
    dialogs.answer(DialogResult::Yes);
    w.NovaOS1->trigger();
    enter(w.edcliente, QStringLiteral("10"), w.cbtipo);
    // One case for each way to fail: three decimals, an amount below zero and one above the upper
    // limit. The first has its own message, the other two share the range message.
    const std::pair<const char*, const char*> cases[] = {
        {"12,345", "Sinal R$: '12,345' tem mais de duas casas decimais (use o formato 1.234,56)"},
        {"-5,00", "Sinal R$: valor inválido, informe de 0,00 até 999.999.999,99"},
        {"1.500.000.000,00", "Sinal R$: valor inválido, informe de 0,00 até 999.999.999,99"},
    };
    for (const auto& [typed, refusal] : cases) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        // A single Ok is queued for the refusal. If the question were asked as well, its text
        // would show up in the comparison below.
        dialogs.answer(DialogResult::Ok);
        w.edsinal->setFocus();
        // The focus stays in the field while the button is clicked, so its exit check has not run
        // and the save must read and check the text itself.
        w.edsinal->setText(QString::fromUtf8(typed));
        w.btgravar->click();
        EXPECT_EQ(said(dialogs), QString::fromUtf8(refusal));
        EXPECT_EQ(QApplication::focusWidget(), w.edsinal);
        // The refused text is kept but selected whole, so the clerk sees what was wrong and the
        // next key replaces it.
        EXPECT_TRUE(qv::test::wholeTextSelected());
        EXPECT_EQ(w.edsinal->text(), QString::fromUtf8(typed));
        EXPECT_EQ(counter(), 124);
        EXPECT_FALSE(audit(QStringLiteral("SINAL DA O.S. : 000124")).found);
    }
}

// "QTD" takes a number above zero and at most 999.999 (its exit is shown
// with every quantity field's): typed over after its exit let it go, the
// item is refused when the unit price is left, with the cursor on "QTD",
// what was typed kept and no item added.
TEST_F(OrderWindowsTest, AnItemOfNoQuantityOrLessIsRefusedOnQTD) {
    TFrmPreVenda w;
    orderOfService201(w);
    for (const qv::test::TypedRefusal& refused : qv::test::kRefusedQuantities) {
        SCOPED_TRACE(refused.typed);
        const QString typed = QString::fromUtf8(refused.typed);
        const QString refusal = qv::test::quantityRefusal(QStringLiteral("QTD"), refused);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        // A valid 1 gets past the quantity's exit check first. The refused text is then put in
        // while the focus is on the unit price, so the step that adds the item is the one that
        // must catch it.
        enter(w.edqtd, QStringLiteral("1"), w.edunit);
        w.edqtd->setText(typed);
        w.edsinal->setFocus(); // leaves the unit price
        EXPECT_EQ(said(dialogs), refusal);
        EXPECT_EQ(QApplication::focusWidget(), w.edqtd);
        EXPECT_TRUE(qv::test::wholeTextSelected());
        EXPECT_EQ(w.edqtd->text(), typed);
        // The service stays chosen after the refusal, so correcting the quantity is enough to go
        // on.
        EXPECT_EQ(w.lbservico->text(), QStringLiteral("AJUSTE DE ARMACAO"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 0);
    }
    // The same order then takes a fraction, 1,5 x 50,00 = 75,00, which shows that the refusals
    // left nothing behind. No answer is queued, as no dialog is expected.
    dialogs.clear();
    enter(w.edqtd, QStringLiteral("1,5"), w.edunit);
    w.edsinal->setFocus();
    EXPECT_EQ(said(dialogs), QString());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT qtd FROM movpedido")).toDouble(), 1.5);
    EXPECT_EQ(w.edtotal->text(), QStringLiteral("75,00"));
}

// A deposit above the order's total is refused on "Sinal R$", when left and
// at "Gravar O.S." (also when the items fell below it after it was typed),
// before the question, with nothing saved: the cashier would take more than
// the order. The whole total is a deposit.
TEST_F(OrderWindowsTest, ADepositAboveTheOrdersTotalIsRefusedOnSinal) {
    TFrmPreVenda w;
    orderOfService201(w);
    enter(w.edqtd, QStringLiteral("2"), w.edunit);
    w.edsinal->setFocus(); // the item goes in: 100,00
    ASSERT_EQ(w.edtotal->text(), QStringLiteral("100,00"));
    w.medatap->setText(QStringLiteral("07/03/2025"));
    w.mehorap->setText(QStringLiteral("14:30"));
    // Shared by the refusals below: the cursor is back on the deposit with its text selected, the
    // counter has not moved to a deposit row, the order's row has no client yet and no deposit was
    // logged.
    const auto nothingSaved = [&] {
        EXPECT_EQ(QApplication::focusWidget(), w.edsinal);
        EXPECT_TRUE(qv::test::wholeTextSelected());
        EXPECT_EQ(counter(), 124);
        EXPECT_TRUE(scalar(QStringLiteral("SELECT cliente FROM pedidos")).isNull());
        EXPECT_FALSE(audit(QStringLiteral("SINAL DA O.S. : 000124")).found);
    };

    const QString above =
        QStringLiteral("Sinal R$: o sinal de 1.000,00 é maior que o total da O.S. (100,00)");
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    enter(w.edsinal, QStringLiteral("1.000,00"), w.medatap);
    EXPECT_EQ(said(dialogs), above);
    EXPECT_EQ(w.edsinal->text(), QStringLiteral("1.000,00"));
    // 100,00 - 1.000,00 would be -900,00. The balance is left blank instead of showing a negative
    // amount.
    EXPECT_EQ(w.edsaldo->text(), QString()) << "no balance below nothing";
    nothingSaved();
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    EXPECT_EQ(said(dialogs), above) << "refused before the question";
    nothingSaved();

    // The whole total is taken; then the item goes and the deposit stands
    // above what is left.
    dialogs.clear();
    // The limit includes the total itself: 100,00 on 100,00 is accepted and leaves 0,00.
    enter(w.edsinal, QStringLiteral("100"), w.medatap);
    EXPECT_EQ(said(dialogs), QString());
    EXPECT_EQ(w.edsaldo->text(), QStringLiteral("0,00"));
    // Deleting an item of an order not yet saved asks first. It brings the total to 0,00 but
    // leaves the typed 100,00 in place, so the save has to compare the two again.
    dialogs.answer(DialogResult::Yes);
    w.DBGrid2DblClick();
    ASSERT_EQ(w.edtotal->text(), QStringLiteral("0,00"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    EXPECT_EQ(said(dialogs),
              QStringLiteral("Sinal R$: o sinal de 100,00 é maior que o total da O.S. (0,00)"));
    nothingSaved();

    // Leaving it is refused too: the clerk takes it off, adds a service and
    // types it again within the total: saved.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // Moving away is refused as well, because the deposit is still above the total, and the focus
    // comes back to it.
    w.edservico->setFocus();
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(w.edsaldo->text(), QString()) << "the balance of before no longer stands";
    nothingSaved();
    // The deposit has to be emptied before the clerk can go to the service field, since leaving it
    // at 100,00 would be refused again.
    w.edsinal->clear();
    enter(w.edservico, QStringLiteral("202"), w.edqtd);
    enter(w.edqtd, QStringLiteral("5"), w.edunit);
    w.edsinal->setFocus(); // the item goes in: 100,00 again
    // With no deposit typed the balance equals the total of the new item, 5 units for 100,00.
    EXPECT_EQ(w.edsaldo->text(), QStringLiteral("100,00")) << "the balance follows the items";
    enter(w.edsinal, QStringLiteral("100"), w.medatap);
    ASSERT_EQ(w.edsaldo->text(), QStringLiteral("0,00"));
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w.btgravar->click();
    EXPECT_EQ(said(dialogs), QStringLiteral("Confirma Operação?"));
    // The deposit covers the whole order, so 100,00 - 100,00 leaves 0 on the order's row and the
    // full 100 in the deposit's audit entry.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT total FROM pedidos WHERE pedido = 124")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(audit(QStringLiteral("SINAL DA O.S. : 000124")).valor, 100);
}

// A saved order keeps its items under its deposit: 2 x 50,00 with 75,00 of
// deposit saved (balance 25,00), loaded from the list, a double-click on an
// item is refused with nothing asked and nothing deleted, also once the
// deposit was received; with the areas of a new order enabled, an item typed
// onto the saved order loaded from the list is refused too.
TEST_F(OrderWindowsTest, ASavedOrdersItemsAreNotDeletedUnderItsDeposit) {
    TFrmPreVenda w;
    ASSERT_NO_FATAL_FAILURE(savedWithDeposit(w));
    ASSERT_EQ(w.edsaldo->text(), QStringLiteral("25,00"));
    // The item area is closed after the save, yet the double-click below still reaches the grid.
    // The refusal must therefore come from the order being saved and not from a disabled area.
    ASSERT_FALSE(w.gbitens->isEnabled());
    // The items still sum to 100 while the order's row holds 25, the rest after the 75,00 deposit.
    // Deleting an item would break that split, and the audit text looked for last is the one of
    // such a deletion.
    const auto unchanged = [&] {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 1);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SUM(total) FROM movpedido")).toDouble(),
                         100);
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("SELECT total FROM pedidos WHERE pedido = 124")).toDouble(), 25);
        EXPECT_EQ(w.DBGrid2->model()->rowCount(), 1);
        EXPECT_EQ(w.edtotal->text(), QStringLiteral("100,00"));
        EXPECT_FALSE(audit(QStringLiteral("PRÉ-VENDA: 000124 - AJUSTE DE ARMACAO - QTD: 2")).found);
    };
    const auto doubleClickTheItem = [&] {
        // As the mouse sends it: a click, then the second press as a double
        // click, then its release.
        const QPoint at = w.DBGrid2->visualRect(w.DBGrid2->model()->index(0, 0)).center();
        // Mouse events for an item view go to its viewport, and visualRect gives the cell in the
        // viewport's coordinates. Sending them to the grid itself would miss the cell.
        QTest::mouseClick(w.DBGrid2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.DBGrid2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.DBGrid2->viewport(), Qt::LeftButton, {}, at);
    };
    for (const char* deposit : {"at the cashier", "received"}) {
        SCOPED_TRACE(deposit);
        if (QLatin1String(deposit) == QLatin1String("received"))
            run(QStringLiteral("UPDATE pedidos SET os_i = 3, datapg = '2025-03-05' "
                               "WHERE pedido = 125"));
        // Located and loaded again in each round, so that the second round works with the order
        // after its deposit row was changed.
        ASSERT_TRUE(w.list().locate(QStringLiteral("pedido"), 124));
        w.DBGrid1CellClick();
        ASSERT_EQ(w.DBGrid2->model()->rowCount(), 1);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        doubleClickTheItem();
        // The expected text comes from the function that supplies it, so a change of wording needs
        // no change here. A confirmation question would appear beside it and fail the comparison.
        EXPECT_EQ(said(dialogs), ServiceOrderEntry::savedOrderMessage()) << "nothing asked";
        unchanged();
    }

    // A new order's areas enabled, the saved order clicked in the list: a
    // service typed onto it is refused when its price is left.
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    // Starting an order opens the areas, and the click on the list then changes the current order
    // to 124 without closing them. The item would go onto a saved order unless the step that adds
    // it checks for that.
    w.NovaOS1->trigger();
    ASSERT_TRUE(w.gbitens->isEnabled());
    ASSERT_TRUE(w.list().locate(QStringLiteral("pedido"), 124));
    w.DBGrid1CellClick();
    ASSERT_EQ(w.currentOrder(), 124);
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    enter(w.edservico, QStringLiteral("202"), w.edqtd);
    enter(w.edqtd, QStringLiteral("1"), w.edunit);
    // Leaving the unit price is the step that adds an item, so this is where the refusal comes.
    w.edsinal->setFocus();
    EXPECT_EQ(said(dialogs), ServiceOrderEntry::savedOrderMessage());
    unchanged();
}

// "Excluir O.S." on a saved order follows its deposit: 2 x 50,00 with 75,00
// of deposit saved. The deposit row alone is refused while its order stands;
// the order, once its deposit was received at the cashier, is refused with
// the reason and nothing asked or changed; with the deposit still waiting,
// the order goes and takes its deposit row with it.
TEST_F(OrderWindowsTest, ExcluirOSFollowsTheOrdersDeposit) {
    TFrmPreVenda w;
    ASSERT_NO_FATAL_FAILURE(savedWithDeposit(w));
    ASSERT_EQ(w.list().recordCount(), 2) << "the order and its deposit row";
    const auto rows = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos")).toInt();
    };
    // Takes the row to delete and the reason expected, then checks that both order rows and the
    // item are still there and that no deletion was logged. Used twice with a different row and
    // deposit state.
    const auto refused = [&](int row, const QString& why) {
        ASSERT_TRUE(w.list().locate(QStringLiteral("pedido"), row));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w.ExcluirOS1->trigger();
        EXPECT_EQ(said(dialogs), why) << "nothing asked";
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 1);
        // The pattern stops before the accented letter, so the match does not depend on how it is
        // stored or compared.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico LIKE "
                                        "'Exclus%'"))
                      .toInt(),
                  0);
    };
    // The deposit is still waiting here and its order exists, so removing row 125 alone would
    // leave 124 at 25,00 with nothing to account for the other 75,00.
    refused(125, OrderBook::depositOfOrderMessage(125, 124));
    // Marks the deposit as received directly in the table, with os_i 3 and a payment date, since
    // no cashier window takes part in this test.
    run(QStringLiteral("UPDATE pedidos SET os_i = 3, datapg = '2025-03-05' WHERE pedido = 125"));
    refused(124, QStringLiteral("A O.S. 000124 não pode ser excluída: o seu sinal de 75,00 "
                                "(nº 000125) já foi recebido no caixa"));
    EXPECT_EQ(state(125), 3);

    // Puts the deposit back to waiting, which is the state in which the order may be deleted.
    run(QStringLiteral("UPDATE pedidos SET os_i = 2, datapg = NULL WHERE pedido = 125"));
    ASSERT_TRUE(w.list().locate(QStringLiteral("pedido"), 124));
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w.ExcluirOS1->trigger();
    EXPECT_EQ(said(dialogs), QStringLiteral("Confirma Operação?"));
    // Deleting 124 removes row 125 with it, so the count goes from 2 to 0, and the item goes too.
    EXPECT_EQ(rows(), 0) << "the order and its waiting deposit";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 0);
    // The deposit row's removal is logged under its own number, written here without leading
    // zeros.
    EXPECT_TRUE(audit(QStringLiteral("Exclusão DA O.S. : 125")).found);
    EXPECT_EQ(w.list().recordCount(), 0);
}

// F10 lookups write into the field the order window names: the services
// registry into the service field, the product lookup into the frame, then
// into the lens once the frame is filled.
TEST_F(OrderWindowsTest, LookupsPickIntoTheFieldsTheWindowsName) {
    using qv::test::FakeLookup;
    // Builds the record the lookup hands back, holding the code under codigo.
    const auto code = [](const char* c) {
        return QVariantMap{{QStringLiteral("codigo"), QString::fromLatin1(c)}};
    };
    {
        TFrmPreVenda w;
        ASSERT_TRUE(qv::test::activate(w));
        dialogs.answer(DialogResult::Yes);
        w.NovaOS1->trigger();
        FakeLookup::install(QStringLiteral("TFrmCadClientes"), code("10"));
        QTest::keyClick(w.edcliente, Qt::Key_F10);
        EXPECT_EQ(w.edcliente->text(), QStringLiteral("10"));
        // The lookup may have taken the activation with it, and the focus works as expected only
        // in the active window, so the order window is activated again.
        ASSERT_TRUE(qv::test::activate(w));
        w.edservico->setFocus();
        FakeLookup::install(QStringLiteral("TFrmCadServicos"), code("201"));
        QTest::keyClick(w.edservico, Qt::Key_F10);
        EXPECT_EQ(w.edservico->text(), QStringLiteral("201"));
    }
    TFrmOtica w;
    ASSERT_TRUE(qv::test::activate(w));
    dialogs.answer(DialogResult::Yes);
    w.NovoAtendimento1->trigger();
    // The grid is named as the next widget, but the client's exit check sends the focus on to the
    // frame field, as the following check confirms.
    enter(w.edcliente, QStringLiteral("10"), w.DBGrid1);
    ASSERT_EQ(QApplication::focusWidget(), w.edarmacao);
    FakeLookup::install(QStringLiteral("TFrmProdutosCons"), code("101"));
    QTest::keyClick(w.edarmacao, Qt::Key_F10);
    EXPECT_EQ(w.edarmacao->text(), QStringLiteral("101"));
    ASSERT_TRUE(qv::test::activate(w));
    w.edlente->setFocus();
    // Both fields use the same lookup name, so it is installed again with another code. The frame
    // must keep 101, which shows the pick went to the lens and did not overwrite the first field.
    FakeLookup::install(QStringLiteral("TFrmProdutosCons"), code("103"));
    QTest::keyClick(w.edlente, Qt::Key_F10);
    EXPECT_EQ(w.edarmacao->text(), QStringLiteral("101"));
    EXPECT_EQ(w.edlente->text(), QStringLiteral("103"));
    for (const char* n : {"TFrmCadClientes", "TFrmCadServicos", "TFrmProdutosCons"})
        WindowRegistry::unregister(QLatin1String(n));
}

// Saves the same optics order twice and expects the same rows after both: the second save has to
// replace the items and the prescription and not add to them. Then it checks that neither a new
// order nor another loaded one inherits anything from it.
TEST_F(OrderWindowsTest, OpticsOrderSavedTwiceAndTheNextOrderStartsBlank) {
    TFrmOtica w;
    ASSERT_TRUE(qv::test::activate(w));
    dialogs.answer(DialogResult::Yes);
    w.NovoAtendimento1->trigger();
    EXPECT_EQ(w.lbpedido->text(), QStringLiteral("000124"));
    enter(w.edcliente, QStringLiteral("10"), w.DBGrid1);
    ASSERT_TRUE(w.gbitens->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w.edarmacao);
    enter(w.edarmacao, QStringLiteral("101"), w.edlente);
    EXPECT_EQ(w.lbarmacao->text(), QStringLiteral("ARMACAO AVIADOR"));
    enter(w.edlente, QStringLiteral("103"), w.field(QStringLiteral("LODEsferico")));
    // The prescription field is fetched by the same name as its column in pedidosot. Leaving it
    // formats -2 as -2,00.
    enter(w.field(QStringLiteral("LODEsferico")), QStringLiteral("-2"), w.edobs);
    EXPECT_EQ(w.field(QStringLiteral("LODEsferico"))->text(), QStringLiteral("-2,00"));
    w.rbNylon->setChecked(true);
    w.lensBox(QStringLiteral("Resina"))->setChecked(true);
    ASSERT_TRUE(dialogs.shown().size() == 1) << said(dialogs).toStdString();
    dialogs.answer(DialogResult::Yes);
    w.btgravarClick();

    // Run after both saves with the same numbers: one frame at 10 and one lens at 30, two items
    // and one prescription row, total 40. A save that only inserted would show four items the
    // second time.
    const auto check = [&](const char* when) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido")).toInt(), 2) << when;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movpedido WHERE venda = 124 AND "
                                        "((produto = 101 AND total = 10) OR (produto = 103 AND "
                                        "total = 30)) AND qtd = 1"))
                      .toInt(),
                  2)
            << when;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidosot")).toInt(), 1) << when;
        // Fields left blank and boxes left unchecked are stored as NULL and not as 0 or N, so an
        // absent value stays distinct from a measured zero.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidosot WHERE armacaoO = 'N' AND "
                                        "LODEsferico = -2 AND Resina = 'S' AND Poli IS NULL AND "
                                        "LOEEsferico IS NULL AND adicao IS NULL"))
                      .toInt(),
                  1)
            << when;
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("SELECT total FROM pedidos WHERE pedido = 124")).toDouble(), 40)
            << when;
    };
    check("first save");
    ASSERT_EQ(w.list().recordCount(), 1);

    // Loaded from the list and saved again.
    qv::test::clickRow(*w.DBGrid1, 0);
    EXPECT_EQ(w.edarmacao->text(), QStringLiteral("101"));
    EXPECT_EQ(w.edlente->text(), QStringLiteral("103"));
    EXPECT_TRUE(w.rbNylon->isChecked());
    EXPECT_EQ(w.field(QStringLiteral("LODEsferico"))->text(), QStringLiteral("-2,00"));
    dialogs.answer(DialogResult::Yes);
    w.btgravarClick();
    check("second save");

    // The laboratory copy carries the frame option and the lens marks. The client's copy printed
    // after it shows the 40,00 and leaves the frame option out.
    w.ImprimirViaLaboratorio1->trigger();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_TRUE(reports.last().layout.pages().at(0).find(QStringLiteral("Opção Armação: Nylon")));
    EXPECT_TRUE(reports.last().layout.pages().at(0).find(QStringLiteral("( X ) Resina")));

    w.ImprimirViaCliente1->trigger();
    ASSERT_EQ(reports.shown().size(), 2u);
    const auto& client = reports.last().layout.pages().at(0);
    EXPECT_TRUE(client.find(QStringLiteral("Via Cliente")));
    EXPECT_TRUE(client.find(QStringLiteral("40,00"))) << "the items' total";
    EXPECT_FALSE(client.contains(QStringLiteral("Opção Armação")));

    dialogs.answer(DialogResult::Yes);
    w.NovoAtendimento1->trigger();
    // Qt radio buttons are exclusive by default, and setChecked(false) does nothing to the checked
    // one of such a group. Clearing them takes more than unchecking each button.
    for (QRadioButton* b : {w.rbNylon, w.rbAcetato, w.rbParafusos, w.rbAroMetal})
        EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
    EXPECT_FALSE(w.lensBox(QStringLiteral("Resina"))->isChecked());

    // An order with a lens only, no prescription: nothing of the order shown
    // before stays in the fields.
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente, datap) VALUES "
                       "(130, 'O', 0, 11, '2025-03-01')"));
    run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) VALUES "
                       "(130, 103, 'PR', 1, 30, 30)"));
    // The new order was inserted behind the window's back, so the list has to be loaded again
    // before it can be clicked.
    w.FormShow();
    // Order 124 is loaded first on purpose: it fills the frame, the option and the prescription.
    // Loading 130 straight after it then shows whether what that order lacks is really emptied.
    qv::test::clickRow(*w.DBGrid1, 1);
    ASSERT_EQ(w.currentOrder(), 124);
    qv::test::clickRow(*w.DBGrid1, 0);
    ASSERT_EQ(w.currentOrder(), 130);
    // An order without a frame shows 0 in the frame field, while a missing prescription leaves its
    // fields empty.
    EXPECT_EQ(w.edarmacao->text(), QStringLiteral("0"));
    EXPECT_EQ(w.edlente->text(), QStringLiteral("103"));
    EXPECT_FALSE(w.rbNylon->isChecked());
    EXPECT_TRUE(w.field(QStringLiteral("LODEsferico"))->text().isEmpty());
}

TEST_F(OrderWindowsTest, LaboratoryFinishesOnlyWithAUsersName) {
    // The two orders differ in the payment date: 130 has one and 131 has none. That decides the
    // state they end in below.
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente, datapg, datap) VALUES "
                       "(130, 'O', 1, 10, '2025-03-04', '2025-03-06'), "
                       "(131, 'O', 1, 10, NULL, '2025-03-07')"));
    TFrmLaboratorio w;
    ASSERT_TRUE(qv::test::activate(w));
    ASSERT_EQ(w.list().recordCount(), 2);
    EXPECT_GE(w.cbtecnico->findText(QStringLiteral("CARLOS")), 0);
    // An empty name and one that is not a user's are both refused before any question, with the
    // same message.
    for (const char* name : {"", "FULANO"}) {
        w.cbtecnico->setEditText(QLatin1String(name));
        dialogs.answer(DialogResult::Ok);
        w.AtendimentoFinalizado1->trigger();
        EXPECT_EQ(said(dialogs), QStringLiteral("Escolha um Responsável Técnico!!!")) << name;
        dialogs.clear();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
    w.cbtecnico->setEditText(QStringLiteral("CARLOS"));
    ASSERT_TRUE(w.list().locate(QStringLiteral("pedido"), 130));
    dialogs.answer(DialogResult::Yes);
    w.AtendimentoFinalizado1->trigger();
    EXPECT_EQ(dialogs.shown().at(0).caption, QStringLiteral("Finalizar Atendimento"));
    // Order 130 was already paid, so finishing takes it to 3. Order 131, with no payment date,
    // stops at 2 further down.
    EXPECT_EQ(state(130), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT liberado FROM pedidos WHERE pedido = 130")).toInt(), 7);
    EXPECT_EQ(audit(QStringLiteral("FNAL DA O.T. : 130")).obs, QStringLiteral("Técnico: CARLOS"));
    ASSERT_EQ(w.list().recordCount(), 1);
    // The finished order has left the list, so 131 is the one remaining row and needs no locate.
    dialogs.answer(DialogResult::Yes);
    w.AtendimentoFinalizado1->trigger();
    EXPECT_EQ(state(131), 2);
    EXPECT_EQ(w.list().recordCount(), 0);
    dialogs.clear();
    // No answer is queued, because with an empty list the action must return before it asks
    // anything.
    w.AtendimentoFinalizado1->trigger();
    EXPECT_TRUE(dialogs.shown().empty()) << "no row: nothing happens";
}

TEST_F(OrderWindowsTest, OrdersInServiceShowTheOrderAndPrintIt) {
    // The order is inserted at os_i 1, the state this window lists, with one item of 2 x 50,00 for
    // the 100,00 expected in the total.
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente, obs, data) VALUES "
                       "(140, 'S', 1, 10, 'RISCO NA LENTE', '2025-03-04')"));
    run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) VALUES "
                       "(140, 201, 'UN', 2, 50, 100)"));
    TFrmCotacao w;
    ASSERT_TRUE(qv::test::activate(w));
    ASSERT_EQ(w.list().recordCount(), 1);
    // The click loads the notes and the total from the order and its items.
    qv::test::clickRow(*w.DBGrid1, 0);
    EXPECT_EQ(w.mmobs->toPlainText(), QStringLiteral("RISCO NA LENTE"));
    EXPECT_EQ(w.edtotal->text(), QStringLiteral("100,00"));
    w.ImprimirOrdemdeServico1->trigger();
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& page = reports.last().layout.pages().at(0);
    EXPECT_TRUE(page.find(QStringLiteral("0140")));
    EXPECT_TRUE(page.find(QStringLiteral("OBSERVAÇÕES:")));
    w.cbtecnico->setEditText(QStringLiteral("CARLOS"));
    dialogs.answer(DialogResult::Yes);
    w.OrdemdeServicoFinalizada1->trigger();
    // With no payment date the order goes from 1 to 2, as an unpaid one does in the laboratory
    // window.
    EXPECT_EQ(state(140), 2);
    EXPECT_TRUE(audit(QStringLiteral("FNAL DA O.S. : 140")).found);
    // The finished order is no longer listed, so its total must not stay on the screen.
    EXPECT_TRUE(w.edtotal->text().isEmpty());
}

} // namespace
