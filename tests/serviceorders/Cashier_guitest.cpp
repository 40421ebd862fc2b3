// The cashier window driven offscreen by its component names against the
// private server.
#include "data/Session.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "serviceorders/TFrmVendaRefaturar.h"
#include "tests/serviceorders/CashierFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Stands in for the administrator login of the main program: whoever it
// lets in becomes the session's user.
class FakeLogin : public QDialog {
public:
    // The user name is copied, but the captions go into the caller's list, which has to outlive
    // the dialog. That way a test can still read them once the window has destroyed its login.
    FakeLogin(QWidget* parent, const QString& user, QStringList& captions)
        : QDialog(parent), user_(user), captions_(captions) {}
    // Runs no event loop, so the test does not block. The title is recorded as it stands at the
    // call, so it counts only if set before. An empty user logs nobody in, yet the result is still
    // Accepted.
    int exec() override {
        captions_ << windowTitle();
        if (!user_.isEmpty())
            session().logIn(user_);
        return QDialog::Accepted;
    }

private:
    QString user_;
    QStringList& captions_;
};

class CashierTest : public qv::test::CashierFixture {
protected:
    // The base set-up comes first because it empties docreceber; run later, it would delete the
    // documents inserted here.
    void SetUp() override {
        CashierFixture::SetUp();
        // Client 10 owes 30 and 20; the 99 is settled.
        run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                           "liquido, pgto) VALUES "
                           "(10, 'FD', '77', '2025-02-01', '2025-03-01', 30, 30, NULL), "
                           "(10, 'FD', '78', '2025-02-01', '2025-04-01', 20, 20, NULL), "
                           "(10, 'FD', '79', '2025-01-01', '2025-02-01', 99, 99, '2025-02-01')"));
        addOrder(124, {{201, 100}});
        // The -1 asks for the items' sum as the total, here 20, and is spelled out only to reach
        // the client argument, 11.
        addOrder(125, {{202, 20}}, -1, 11);
        // The cashier window finds its administrator login by this name. The lambda reads `admin`
        // when the login is created, not now, so a test may still change it after set-up.
        WindowRegistry::registerWindow(QStringLiteral("TFrmWelcome"), [this](QWidget* parent) {
            return new FakeLogin(parent, admin, loginCaptions);
        });
    }
    void TearDown() override {
        // The registered lambda holds this test object's `this`, so it must not stay in the
        // registry after the test ends.
        WindowRegistry::unregister(QStringLiteral("TFrmWelcome"));
        CashierFixture::TearDown();
    }
    // Types into a field and leaves it for `next`, as the operator's Tab does.
    static void enter(QLineEdit* field, const QString& text, QWidget* next) {
        // The field is focused before the text is set, so anything the window proposes on entry is
        // overwritten by the typed text. The checks run inside the last setFocus, so answers to
        // any dialog must be queued before calling this.
        field->setFocus();
        field->setText(text);
        next->setFocus();
    }
    // The list's row of an order.
    static int rowOf(TFrmVendaRefaturar& w, int pedido) {
        // The query's row number serves as the grid's row number, which holds as long as the grid
        // shows the rows in query order.
        Query& q = w.venda();
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.valueAt(r, q.fieldByName(QStringLiteral("pedido")).index()).toInt() == pedido)
                return r;
        // choose() passes this result straight to the click, so it must be given an order that is
        // still in the list.
        return -1;
    }
    static void choose(TFrmVendaRefaturar& w, int pedido) {
        qv::test::clickRow(*w.DBGrid1, rowOf(w, pedido));
    }
    // Joins the amounts in a fixed order: subtotal, discount, open balance, total, cash, paid,
    // change. One string comparison thus covers the whole panel.
    static QString values(TFrmVendaRefaturar& w) {
        QStringList out;
        for (TEditAlinh* e : {w.edValSubtotal, w.edValDesconto, w.edareceber, w.edValTotal,
                              w.edValDinheiro, w.edValPago, w.edValTroco})
            out << e->text();
        return out.join(QLatin1Char(' '));
    }
    // Answers are queued here before the step that opens the dialog, and what was shown is read
    // afterwards; clear() separates one step's dialogs from the next.
    ScriptedDialogs dialogs;
    qv::test::RecordedReports reports;
    QString admin = QStringLiteral("ADMIN");
    QStringList loginCaptions;
};

TEST_F(CashierTest, ChoosingAnOrderShowsTheOpenBalanceApartFromTheOrderTotal) {
    // The fixture registers only the login, so the cashier window's own entry must come from its
    // own code.
    EXPECT_TRUE(WindowRegistry::contains(QStringLiteral("TFrmVendaRefaturar")));
    TFrmVendaRefaturar w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Caixa"));
    ASSERT_EQ(w.venda().recordCount(), 2); // JOAO DA SILVA, MARIA: by name
    EXPECT_EQ(w.DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("0124"));

    choose(w, 124);
    // The 50,00 is 30 + 20 from the client's unpaid documents; the 99 has a payment date and is
    // left out. The balance is not added to the order: the total stays 100,00 and is proposed in
    // full as cash, so the change is 0,00.
    EXPECT_EQ(values(w), QStringLiteral("100,00 0,00 50,00 100,00 100,00 100,00 0,00"));
    EXPECT_EQ(QApplication::focusWidget(), w.edValDinheiro);
    EXPECT_EQ(w.DBGrid2->model()->index(0, 0).data().toString(),
              QStringLiteral("AJUSTE DE ARMACAO"));
    // A client who owes nothing.
    choose(w, 125);
    EXPECT_EQ(values(w), QStringLiteral("20,00 0,00 0,00 20,00 20,00 20,00 0,00"));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(CashierTest, PaymentEditsProposeWhatIsLeftAndComputeTheChange) {
    TFrmVendaRefaturar w;
    ASSERT_TRUE(qv::test::activate(w));
    choose(w, 124);
    enter(w.edValDinheiro, QStringLiteral("60"), w.eddeposito);
    EXPECT_EQ(w.edValDinheiro->text(), QStringLiteral("60,00"));
    // Entering the empty deposit edit proposes the rest of the order: 100 - 60 = 40.
    EXPECT_EQ(w.eddeposito->text(), QStringLiteral("40,00"));
    // A point that groups no thousands, or letters, are no amount: refused by
    // the edit's caption, left as typed, and counted as nothing meanwhile.
    dialogs.answer(DialogResult::Ok);
    enter(w.eddeposito, QStringLiteral("1.5"), w.edValDebito);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "PIX/Transf.: '1.5' não é um número válido (use o formato 1.234,56)")});
    EXPECT_EQ(w.eddeposito->text(), QStringLiteral("1.5"));
    EXPECT_EQ(QApplication::focusWidget(), w.eddeposito);
    // The refused text replaced the proposed 40,00 and counts as 0, so only the cash of 60 is left
    // in the amount paid.
    EXPECT_EQ(w.edValPago->text(), QStringLiteral("60,00"));
    enter(w.eddeposito, QStringLiteral("15"), w.edValDebito);
    EXPECT_EQ(w.eddeposito->text(), QStringLiteral("15,00"));
    // With 60 in cash and 15 by deposit, the next edit is offered 100 - 75 = 25.
    EXPECT_EQ(w.edValDebito->text(), QStringLiteral("25,00"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    enter(w.edValDebito, QStringLiteral("abc"), w.edValCredito);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Cartão Débito R$: 'abc' não é um número válido (use o formato 1.234,56)")});
    EXPECT_EQ(w.edValDebito->text(), QStringLiteral("abc"));
    // A zero is a valid amount, so it frees the clerk from the refused edit and leaves the debit
    // card without a row in the split.
    enter(w.edValDebito, QStringLiteral("0"), w.edValCredito);
    enter(w.edValCredito, QStringLiteral("45"), w.edfaturado);
    // 60 + 15 + 45 = 120 against a total of 100 gives the change of 20 checked next.
    EXPECT_EQ(w.edValPago->text(), QStringLiteral("120,00"));
    EXPECT_EQ(w.edValTroco->text(), QStringLiteral("20,00"));
    const auto& split = w.amounts().split();
    ASSERT_EQ(split.size(), 3u);
    // The codes stand for cash, deposit and credit card, in the order the amounts were entered.
    EXPECT_EQ(split[0].forma + split[1].forma + split[2].forma, QStringLiteral("AVTBCC"));
}

// The discount and the six payments are money: two decimals at most, from
// 0 to 999.999.999,99. Anything else is refused as the edit is left, by its
// caption, the clerk back on it with what was typed selected; and a refused
// amount that was never left stops the receipt after "Confirma Pagamento ?",
// the order still at the cashier.
TEST_F(CashierTest, EveryAmountIsMoneyWithinItsLimits) {
    TFrmVendaRefaturar w;
    ASSERT_TRUE(qv::test::activate(w));
    choose(w, 124);
    // Each edit is paired with the caption its refusals must begin with; the caption fills the %1
    // of the messages below.
    const std::pair<TEditAlinh*, const char*> edits[] = {
        {w.edValDesconto, "Desconto R$"},      {w.edValDinheiro, "Dinheiro R$"},
        {w.eddeposito, "PIX/Transf."},         {w.edValDebito, "Cartão Débito R$"},
        {w.edValCredito, "Cartão Crédito R$"}, {w.edfaturado, "Faturado"},
        {w.edValCheque, "Cheque AV R$"},
    };
    const std::pair<const char*, const char*> cases[] = {
        {"12,345", "%1: '12,345' tem mais de duas casas decimais (use o formato 1.234,56)"},
        {"-5,00", "%1: valor inválido, informe de 0,00 até 999.999.999,99"},
        {"1.500.000.000,00", "%1: valor inválido, informe de 0,00 até 999.999.999,99"},
    };
    // The edits are left for the item grid, not for another payment edit, because entering one of
    // those would propose an amount there.
    for (const auto& [edit, caption] : edits) {
        for (const auto& [typed, said] : cases) {
            SCOPED_TRACE(std::string(caption) + " " + typed);
            const QString text = QString::fromUtf8(typed);
            dialogs.clear();
            dialogs.answer(DialogResult::Ok);
            enter(edit, text, w.DBGrid2);
            EXPECT_EQ(dialogs.texts(),
                      QStringList{QString::fromUtf8(said).arg(QString::fromUtf8(caption))});
            EXPECT_EQ(QApplication::focusWidget(), edit);
            // With the whole text selected, the clerk's next keystroke replaces the refused
            // amount.
            EXPECT_TRUE(qv::test::wholeTextSelected());
            EXPECT_EQ(edit->text(), text);
        }
        dialogs.clear();
        // Leaving an accepted 0 behind lets the focus go; otherwise the refused text would hold
        // the clerk here and be refused again when the loop moves on to the next edit.
        enter(edit, QStringLiteral("0"), w.DBGrid2);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    }

    // Typed without leaving the edit: the receipt reads it again.
    enter(w.edValDinheiro, QStringLiteral("100"), w.DBGrid2);
    // Set without focus, this text never passes the check made on leaving the edit, so only the
    // receipt's own reading can catch it.
    w.edValCheque->setText(QStringLiteral("12,345"));
    w.edValTroco->setFocus();
    dialogs.clear();
    // The answers are used in the order the dialogs appear: Yes to the payment question, then Ok
    // to the refusal.
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    // Leaving the change edit is what asks for confirmation and starts the receipt.
    w.DBGrid2->setFocus();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Confirma Pagamento ?"),
                           QStringLiteral("Cheque AV R$: '12,345' tem mais de duas casas decimais "
                                          "(use o formato 1.234,56)")}));
    EXPECT_EQ(QApplication::focusWidget(), w.edValCheque);
    // 2 is the state addOrder gave the order; a completed receipt sets it to 3, as the confirming
    // test shows.
    EXPECT_EQ(state(124), 2);
    EXPECT_TRUE(reports.shown().empty());
}

TEST_F(CashierTest, DiscountRule) {
    // An empty `said` means that no dialog may appear. The -1 is stopped by the check of money
    // limits, whereas 10 without an order (subtotal 0) and 101 on 100 are valid money and fail the
    // discount rule. The accepted 4 gives 100 - 4 = 96,00.
    const struct {
        const char* typed;
        bool orderChosen;
        const char* said;
        const char* total;
    } cases[] = {
        {"4", true, "", "96,00"},
        {"-1", true, "Desconto R$: valor inválido, informe de 0,00 até 999.999.999,99", "100,00"},
        {"10", false, "Desconto inválido!", "0,00"},
        {"101", true, "Desconto inválido!", "100,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        // Each case gets its own window, so a refused discount cannot hold the focus or the
        // amounts of the next one.
        TFrmVendaRefaturar w;
        ASSERT_TRUE(qv::test::activate(w));
        if (c.orderChosen)
            choose(w, 124);
        if (*c.said)
            dialogs.answer(DialogResult::Ok);
        enter(w.edValDesconto, QString::fromUtf8(c.typed), w.edValTotal);
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), QString::fromUtf8(c.said));
        EXPECT_EQ(w.edValTotal->text(), QString::fromUtf8(c.total));
        if (*c.said)
            EXPECT_EQ(QApplication::focusWidget(), w.edValDesconto);
        else // accepted: the cash takes what is left
            EXPECT_EQ(w.edValDinheiro->text(), QString::fromUtf8(c.total));
    }
}

TEST_F(CashierTest, ADiscountAboveTheMaximumPassesOnlyAfterAnAdministratorLogin) {
    TFrmVendaRefaturar w;
    ASSERT_TRUE(qv::test::activate(w));
    choose(w, 124);
    dialogs.answer(DialogResult::Yes);
    // 5 on 100 is 5 percent, above the maximum of 4, and MARIA has no full access, so the question
    // comes up.
    enter(w.edValDesconto, QStringLiteral("5"), w.edValTotal);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Desconto Superior ao Permitido.\rDeseja "
                                                      "Prosseguir?"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção! Contate a Gerência"));
    EXPECT_EQ(loginCaptions, QStringList{QStringLiteral("Login Administrador")});
    EXPECT_EQ(session().userName(), QStringLiteral("ADMIN"));
    // The login alone does not accept the discount: the focus returns to the edit, and the rule is
    // applied again when it is left under the new user.
    EXPECT_EQ(QApplication::focusWidget(), w.edValDesconto);

    // Left again, with the administrator in: accepted, and the cashier is back.
    w.edValTotal->setFocus();
    // Still one dialog: under the administrator the same 5 passes without a question. The session
    // then goes back to MARIA, and the total becomes 100 - 5 = 95,00.
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(session().userName(), QStringLiteral("MARIA"));
    EXPECT_EQ(w.edValTotal->text(), QStringLiteral("95,00"));

    // A refused question leaves the cashier in and the discount to change.
    dialogs.answer(DialogResult::No);
    enter(w.edValDesconto, QStringLiteral("6"), w.edValTotal);
    // The permission covered one discount only. The 6 is asked about again, and the No keeps the
    // login from opening a second time.
    EXPECT_EQ(loginCaptions.size(), 1);
    EXPECT_EQ(session().userName(), QStringLiteral("MARIA"));
    EXPECT_EQ(QApplication::focusWidget(), w.edValDesconto);
}

TEST_F(CashierTest, TheAdministratorGivesWayWhenAnotherOrderIsChosenOrTheWindowCloses) {
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "another order");
        TFrmVendaRefaturar w;
        ASSERT_TRUE(qv::test::activate(w));
        choose(w, 124);
        dialogs.answer(DialogResult::Yes);
        enter(w.edValDesconto, QStringLiteral("50"), w.edValTotal);
        // The discount is still pending here, so the administrator is in the session. Without the
        // hand-back checked below, the cashier would go on working with full access.
        ASSERT_EQ(session().userName(), QStringLiteral("ADMIN"));
        if (closing)
            w.reject();
        else
            choose(w, 125);
        EXPECT_EQ(session().userName(), QStringLiteral("MARIA"));
    }
}

TEST_F(CashierTest, MovingTheListClearsTheAmountsAndTheSplit) {
    TFrmVendaRefaturar w;
    ASSERT_TRUE(qv::test::activate(w));
    choose(w, 124);
    enter(w.edValDinheiro, QStringLiteral("100"), w.edValCredito);
    // The cash covers the whole order, so the credit edit just entered has 0 left to propose and
    // adds no row.
    ASSERT_EQ(w.amounts().split().size(), 1u);
    w.DBGrid1->setFocus();
    // Moving with the keyboard is not choosing. The amounts drop to zero instead of showing order
    // 125's, while the item grid already follows the new row.
    QTest::keyClick(w.DBGrid1, Qt::Key_Down);
    EXPECT_EQ(values(w), QStringLiteral("0,00 0,00 0,00 0,00 0,00 0,00 0,00"));
    EXPECT_TRUE(w.amounts().split().empty());
    EXPECT_EQ(w.DBGrid2->model()->index(0, 0).data().toString(),
              QStringLiteral("TROCA DE PLAQUETA"));
    // Leaving the change with nothing chosen asks nothing.
    enter(w.edValDinheiro, QStringLiteral("20"), w.edValTroco);
    // This leaves the change edit, which would ask for confirmation if an order had been chosen.
    w.edValDesconto->setFocus();
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(CashierTest, ConfirmingReceivesTheOrderAsTheEditsShowIt) {
    TFrmVendaRefaturar w;
    ASSERT_TRUE(qv::test::activate(w));
    choose(w, 124);
    // A credit part that the accepted discount puts back to 0 stays out of
    // the receipt.
    enter(w.edValDinheiro, QStringLiteral("50"), w.edValCredito);
    enter(w.edValCredito, QStringLiteral("50"), w.edValCheque);
    // 50 in cash and 50 by credit card make the two rows that the discount must then reduce to
    // one.
    ASSERT_EQ(w.amounts().split().size(), 2u);
    enter(w.edValDesconto, QStringLiteral("4"), w.edValTotal);
    EXPECT_EQ(w.edValCredito->text(), QStringLiteral("0,00"));
    enter(w.edValDinheiro, QStringLiteral("120"), w.edValTroco);
    // The discount lowers the total to 96, so 120 in cash gives 24 back.
    EXPECT_EQ(w.edValTroco->text(), QStringLiteral("24,00"));

    dialogs.answer(DialogResult::No);
    w.edValDesconto->setFocus();
    // A No puts the clerk back on the change edit, so that leaving it again can repeat the
    // question.
    EXPECT_EQ(QApplication::focusWidget(), w.edValTroco);
    EXPECT_EQ(state(124), 2);

    // What another workstation sees of the order while the receipt is on
    // screen: the receipt is already committed.
    struct Watcher : qv::test::RecordedReports {
        std::function<void()> onPreview;
        void preview(const ReportDocument& d, QWidget* parent) override {
            // The callback runs before the base class records the document, so it sees the
            // database at the moment the receipt is put on screen.
            onPreview();
            RecordedReports::preview(d, parent);
        }
    } watcher;
    // A separate connection does not see the window's uncommitted work, so reading 3 through it
    // proves that the commit came before the preview.
    Tdm other(qv::test::TestDatabase::shared().settings());
    QVariant seen;
    watcher.onPreview = [&] {
        seen = other.ZConnection1.scalar(QStringLiteral("SELECT os_i FROM pedidos WHERE pedido = "
                                                        "124"));
    };
    dialogs.answer(DialogResult::Yes);
    // The entire receipt, from the question to the preview, runs inside this focus change, so
    // `seen` is filled when it returns.
    w.edValDesconto->setFocus();
    EXPECT_EQ(seen.toInt(), 3);
    ASSERT_EQ(dialogs.texts(), QStringList({QStringLiteral("Confirma Pagamento ?"),
                                            QStringLiteral("Confirma Pagamento ?")}));
    EXPECT_EQ(dialogs.shown()[1].caption, QStringLiteral("Caixa"));
    EXPECT_EQ(state(124), 3);
    // The split once held 50 by credit card; no receivable may remain from it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = '124'")).toInt(),
              0);
    // The payment is booked net of the change, 120 - 24 = 96. The fixture empties pedidospg first,
    // so a leftover credit row would show up in this string as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(formapgto, ' ', total) FROM pedidospg"))
                  .toString(),
              QStringLiteral("AV 96"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT desconto FROM pedidos WHERE pedido = 124")).toDouble(),
              4);
    ASSERT_EQ(watcher.shown().size(), 1u);
    const QStringList printed = watcher.last().layout.texts();
    // The receipt prints both figures: the 96,00 booked as cash and the 120,00 handed over.
    EXPECT_TRUE(printed.contains(QStringLiteral("DINHEIRO - 96,00")))
        << printed.join('|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("120,00")));
    EXPECT_TRUE(printed.contains(QStringLiteral("AJUSTE DE ARMACAO")));
    // The list has the paid order no more.
    EXPECT_EQ(w.venda().recordCount(), 1);
    EXPECT_EQ(values(w), QStringLiteral("0,00 0,00 0,00 0,00 0,00 0,00 0,00"));
}

// After a sale at the check-out the user panel holds the salesperson's
// nickname; when no user has it, the receipt is refused saying which name
// is missing and where to make it, and the order stays at the cashier.
TEST_F(CashierTest, AReceiptByNoUserSaysWhichUserToMakeAndWhere) {
    // The name is put into the session directly, without a login, and the refusal below shows that
    // no user record bears it.
    session().setUserName(QStringLiteral("ANA")); // as the check-out's F8 leaves it
    TFrmVendaRefaturar w;
    ASSERT_TRUE(qv::test::activate(w));
    choose(w, 124);
    // The cash more than covers the order, so the missing user is the only reason for the refusal.
    enter(w.edValDinheiro, QStringLiteral("500"), w.edValTroco);
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    w.edValDesconto->setFocus();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Confirma Pagamento ?"),
                           QStringLiteral("Usuário não cadastrado: ANA.\nCadastre um usuário com "
                                          "o nome ANA em Cadastros > Usuários, ou saia do "
                                          "programa e entre de novo com o seu usuário.")}));
    EXPECT_EQ(state(124), 2);
    // The refusal leaves no trace: no payment row, no receipt on screen and the order's state
    // unchanged.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidospg")).toInt(), 0);
    EXPECT_TRUE(reports.shown().empty());
}

TEST_F(CashierTest, LocalizarClienteMovesToTheClientsFirstOrder) {
    TFrmVendaRefaturar w;
    ASSERT_TRUE(qv::test::activate(w));
    // Lower-case letters from the start of the name are enough to find MARIA. Her order is second
    // in the list, so the record really has to move from JOAO DA SILVA's.
    dialogs.answerInput(QStringLiteral("mar"));
    w.LocalizarCliente1->trigger();
    EXPECT_EQ(w.venda().fieldByName(QStringLiteral("pedido")).asInteger(), 125);
    EXPECT_EQ(dialogs.asked().at(0).caption, QStringLiteral("Digite o Nome do Cliente"));
    EXPECT_EQ(dialogs.asked().at(0).prompt, QStringLiteral("Localizar Cliente"));
    // The focus ends on the list, where the arrow keys go on from the order found.
    EXPECT_EQ(QApplication::focusWidget(), w.DBGrid1);
}

} // namespace
