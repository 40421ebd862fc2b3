// Receipts issued through the receipt window on the private server.
#include "platform/core/RangeError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/ui/TEditAlinh.h"
#include "receivables/ReceiptIssue.h"
#include "receivables/TFrmRecibo.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ServerState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;

namespace {

// Every test starts from the same state: the counter in parametros at 41 and an open window
// holding a payer, a CPF and a memo, with amount and account left as the window opens them. A
// receipt that goes through therefore shows up as 42, while a refused one must leave 41 behind,
// and the tests below lean on that pair of numbers.
class ReceiptWindowTest : public test::ReceivablesFixture {
protected:
    void SetUp() override {
        ReceivablesFixture::SetUp();
        // The counter is set before the window is built, so anything the window reads from
        // parametros on opening already finds 41.
        run(QStringLiteral("UPDATE parametros SET recibo = 41"));
        w = std::make_unique<TFrmRecibo>();
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on with a
        // window that never became active. TearDown still runs.
        ASSERT_TRUE(test::activate(*w));
        w->edsacado->setText(QStringLiteral("JOAO DA SILVA"));
        w->mecpf->setText(QStringLiteral("12345678909"));
        // The amount is left blank on purpose: each test that clicks "Confirmar" has to put its
        // own value in edvalor first.
        w->Memo1->setPlainText(QStringLiteral("ACERTO"));
    }
    // The window goes before the base class tears down, because a member would otherwise live
    // until the fixture object is destroyed and outlast whatever the base releases here.
    void TearDown() override {
        w.reset();
        ReceivablesFixture::TearDown();
    }
    // The column holds the last number given, not the next one: from 41 the next receipt is
    // printed as 00042 and the column then reads 42.
    int receiptNumber() { return scalar(QStringLiteral("SELECT recibo FROM parametros")).toInt(); }
    // Answers are queued before the action that raises a dialog, and the texts shown pile up until
    // clear() is called. Tests that compare the whole list therefore clear it between steps.
    test::ScriptedDialogs dialogs;
    test::RecordedReports reports;
    std::unique_ptr<TFrmRecibo> w;
};

// Neither the kind of receipt nor the account is touched here, so this covers the window's
// defaults: a credit booked to account CX.
TEST_F(ReceiptWindowTest, EntradaNumbersBooksAndPrintsTwoCopies) {
    w->edvalor->setText(QStringLiteral("150,00"));
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(receiptNumber(), 42);
    // The number is padded to five digits and followed by the year, so 42 becomes 00042/ plus the
    // year of kToday. The same form without the title is expected in the doc column below.
    const QString title = QStringLiteral("RECIBO - Nº: 00042/") + QString::number(kToday.year());
    const QString text = QStringLiteral(
        "Recebi do(a) Sr(a). JOAO DA SILVA, CPF: 123.456.789-09, a importância de R$ 150,00 ( "
        "cento e cinqüenta  reais), referente ao ACERTO");
    ASSERT_EQ(reports.shown().size(), 1u);
    // Both copies share a single page, which is why the page count is 1 while the title is found
    // twice on it.
    const auto& page = reports.last().layout.pages().at(0);
    EXPECT_EQ(reports.last().layout.pageCount(), 1);
    const QStringList texts = page.texts();
    EXPECT_EQ(texts.count(title), 2);
    EXPECT_TRUE(page.contains(QStringLiteral("Recebi do(a) Sr(a). JOAO DA SILVA, CPF: "
                                             "123.456.789-09")));
    // The select has no WHERE clause, so the failing next() after the checks also proves that
    // exactly one row was booked.
    QSqlQuery f =
        run(QStringLiteral("SELECT conta, tipo, credito, historico, doc FROM financeiro"));
    ASSERT_TRUE(f.next());
    EXPECT_EQ(f.value(0).toString(), QStringLiteral("CX"));
    EXPECT_EQ(f.value(1).toString(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(f.value(2).toDouble(), 150.0);
    EXPECT_EQ(f.value(3).toString(), QStringLiteral("Vlr. ref rec ACERTO - JOAO DA SILVA"));
    EXPECT_EQ(f.value(4).toString(), QStringLiteral("00042/") + QString::number(kToday.year()));
    EXPECT_FALSE(f.next());
    // The issue leaves two audit rows with the same historico, one expected from the receipt and
    // one from the booking; the count covers both routines together.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina IN "
                                   "('RECIBO', 'FINANCEIRO') AND historico = ?"),
                    {QStringLiteral("Vlr ref rec JOAO DA SILVA")}),
              2);
    // The whole text, joined from its wrapped lines, reads as written.
    QString joined;
    // The element name picks the text of one copy. If both copies used it, the joined string would
    // hold the sentence twice and the comparison would fail. Both sides go through simplified(),
    // so the double space before "reais" and the places where lines wrap do not matter.
    for (const auto& e : page.entries)
        if (e.element == QLatin1String("qrmemo1"))
            joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + e.text;
    EXPECT_EQ(joined.simplified(), text.simplified());

    // The receipt is booked once: the fields clear and "Confirmar" again
    // books nothing more.
    EXPECT_TRUE(w->edvalor->text().isEmpty());
    EXPECT_TRUE(w->edsacado->text().isEmpty());
    // This click meets blank fields. The counter, the row count and the number of reports are
    // checked together, since a repeat could show in any one of them.
    w->btgravar->click();
    EXPECT_EQ(receiptNumber(), 42);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 1);
    EXPECT_EQ(reports.shown().size(), 1u);
}

// Two terminals issue receipts at once: both wait on the counter's row and
// each gets its own number.
TEST_F(ReceiptWindowTest, TwoReceiptsAtOnceGetTwoNumbers) {
    // The guard opens a transaction on the fixture's connection, and the FOR UPDATE below keeps
    // the row locked until that transaction ends. Without it the first receipt could finish before
    // the second began, and the test would prove nothing about waiting.
    std::optional<TransactionGuard> holder;
    holder.emplace(db->ZConnection1);
    run(QStringLiteral("SELECT recibo FROM parametros FOR UPDATE"));
    // Each call writes just the slot of its own index, so two calls running at once never touch
    // the same element.
    int numbers[2] = {0, 0};
    QString errors[2];
    auto issue = [&](int i, std::atomic<qlonglong>& session) {
        try {
            // Each call needs a connection of its own: a session is never blocked by locks it
            // holds itself, so issuing over the fixture's connection would go straight through.
            Tdm own(test::TestDatabase::shared().settings());
            // The connection's id is handed out before the issue starts, because issue() then
            // blocks on the locked row and could not report it any more.
            session =
                own.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            ReceiptIssue::Request r;
            r.sacado = QStringLiteral("JOAO DA SILVA");
            r.memo = QStringLiteral("ACERTO");
            r.amount = 10.0 + i;
            // The amounts differ by index, 10.0 and 11.0, but the checks look at the numbers
            // alone.
            numbers[i] = ReceiptIssue(own).issue(r);
        } catch (const std::exception& e) {
            // The exception is kept as text so that a failure is reported from the test body after
            // both calls have ended, instead of escaping from the call itself.
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    // The last argument is what frees the row: committing the holder ends its lock and lets the
    // two waiting receipts go on, one after the other.
    EXPECT_TRUE(test::runTwoWaiting(db->ZConnection1, test::WaitOn::RowLock, issue, [&] {
        holder->commit();
    })) << "both receipts should wait on the counter";
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    // Which call gets the row first is not fixed, so the pair is compared by its smaller and
    // larger value: from 41 they must be 42 and 43, whoever was first.
    EXPECT_EQ(std::min(numbers[0], numbers[1]), 42);
    EXPECT_EQ(std::max(numbers[0], numbers[1]), 43);
    EXPECT_EQ(receiptNumber(), 43);
}

// An amount no money field takes (none, below zero, past 999.999.999,99)
// is refused on "Valor R$", leaving it by Enter or on "Confirmar": the
// clerk is back on it with the text selected, and nothing is numbered,
// booked or printed.
TEST_F(ReceiptWindowTest, AnAmountOutOfRangeIsRefusedOnTheAmountAndWritesNothing) {
    // The amounts are in Brazilian form, with dots for thousands and a comma for decimals, so the
    // last one is 1500000000.00. Zero and a negative amount share one message; the upper limit has
    // its own.
    const struct {
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"0,00", "Valor R$ deve ser maior que zero"},
        {"-5,00", "Valor R$ deve ser maior que zero"},
        {"1.500.000.000,00", "Valor R$ não pode passar de 999.999.999,99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const QStringList refusal{QString::fromUtf8(c.refusal)};
        dialogs.clear();
        w->edvalor->setFocus();
        w->edvalor->setText(typed);
        // The answer is queued before the key press because the refusal is raised while keyClick
        // is still running.
        dialogs.answer(DialogResult::Ok);
        QTest::keyClick(w->edvalor, Qt::Key_Return);
        // The whole list is compared, so a refusal shown twice for the same Enter would fail as
        // well.
        EXPECT_EQ(dialogs.texts(), refusal);
        EXPECT_EQ(test::focused(), QStringLiteral("edvalor"));
        EXPECT_TRUE(test::wholeTextSelected());
        EXPECT_EQ(w->edvalor->text(), typed);

        // Blanking the field before the focus moves takes the bad amount out of the way of the
        // check on leaving. It is then put back with setText while the focus is in the memo, so
        // "Confirmar" is the first to meet it.
        w->edvalor->clear();
        w->Memo1->setFocus();
        w->edvalor->setText(typed);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        // click() does not move the focus by itself, so finding it on the amount afterwards shows
        // that the refusal brought the clerk back there.
        w->btgravar->click();
        EXPECT_EQ(dialogs.texts(), refusal);
        EXPECT_EQ(test::focused(), QStringLiteral("edvalor"));
        EXPECT_TRUE(test::wholeTextSelected());
        // These checks come after both routes, so they cover leaving by Enter as well as
        // "Confirmar". Nothing is reset between the cases, so a number used by an earlier one
        // would also show here.
        EXPECT_EQ(receiptNumber(), 41);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
        EXPECT_TRUE(reports.shown().empty());
        w->edvalor->clear();
    }
    // The step refuses it too, whoever calls it.
    ReceiptIssue::Request r;
    r.sacado = QStringLiteral("JOAO DA SILVA");
    // The same amount as the last case, now as a double given straight to the step, so no window
    // check stands in front of it.
    r.amount = 1500000000.0;
    EXPECT_THROW(ReceiptIssue(*db).issue(r), RangeError);
    // The refusal must not use up a number: had the counter moved before the range was checked and
    // stayed so, this would read 42.
    EXPECT_EQ(receiptNumber(), 41);
}

// A third decimal is refused on the amount, leaving it by Enter or on
// "Confirmar": the clerk is back in "Valor R$" with what was typed
// selected, and nothing is numbered or booked.
TEST_F(ReceiptWindowTest, AThirdDecimalKeepsTheClerkOnTheAmount) {
    // The comma is the decimal separator, so 12,345 has three decimals and is not twelve thousand.
    // It is refused as typed and not rounded to 12,35 or 12,34.
    const QString refusal = QStringLiteral(
        "Valor R$: '12,345' tem mais de duas casas decimais (use o formato 1.234,56)");
    w->edvalor->setFocus();
    w->edvalor->setText(QStringLiteral("12,345"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w->edvalor, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{refusal});
    EXPECT_EQ(test::focused(), QStringLiteral("edvalor"));
    EXPECT_TRUE(test::wholeTextSelected());
    EXPECT_EQ(w->edvalor->text(), QStringLiteral("12,345"));

    // "Confirmar" with the clerk elsewhere reads the amount again.
    w->edvalor->clear();
    w->Memo1->setFocus();
    // Set while the focus is in the memo, so the check on leaving never sees it and the refusal
    // below has to come from "Confirmar".
    w->edvalor->setText(QStringLiteral("12,345"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{refusal});
    EXPECT_EQ(test::focused(), QStringLiteral("edvalor"));
    EXPECT_TRUE(test::wholeTextSelected());
    EXPECT_EQ(receiptNumber(), 41);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_TRUE(reports.shown().empty());
}

// On this side the roles turn round: the company from parametros is named as the one who pays, and
// the till row is a debit.
TEST_F(ReceiptWindowTest, SaidaNamesTheCompanyAsPayerAndDebits) {
    // SetUp has already opened the window, so a company name read while opening would be out of
    // date here. The receipt has to show the values written now.
    run(QStringLiteral("UPDATE parametros SET razaosocial = 'OTICA MODELO', "
                       "cnpj = '12345678000195'"));
    w->rbsaida->setChecked(true);
    // The field that took an eleven-digit CPF in SetUp takes the fourteen digits of a CNPJ here,
    // printed as 12.345.678/0001-95.
    w->mecpf->setText(QStringLiteral("12345678000195"));
    w->edvalor->setText(QStringLiteral("10,00"));
    w->btgravar->click();
    const auto& page = reports.last().layout.pages().at(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Recebi do(a) Sr(a). OTICA MODELO, "
                                             "12.345.678/0001-95")));
    // Two matches, one for each copy on the page.
    EXPECT_EQ(page.texts().count(QStringLiteral("CNPJ: 12.345.678/0001-95")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT tipo FROM financeiro")).toString(),
              QStringLiteral("D"));
    // The amount stays positive and moves to the debito column. The direction is carried by tipo
    // and the column, not by a sign.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT debito FROM financeiro")).toDouble(), 10.0);
}

} // namespace

namespace {

// The account is taken by its code as by its name, on leaving the box and
// at the step; one that is neither is refused on the box and by the step,
// and the receipt is never booked to the till in its place.
TEST_F(ReceiptWindowTest, TheAccountIsTakenByItsNameOrCodeAndAnUnknownOneIsRefused) {
    // The box is looked up by its object name, which gives null when no such child exists. The
    // fatal check keeps the lines below from using a null pointer.
    QComboBox* conta = w->findChild<QComboBox*>(QStringLiteral("cbconta"));
    ASSERT_NE(conta, nullptr);
    // The code and the name stand for the same account. The box keeps whichever was typed, so a
    // code is accepted without being replaced by its name.
    for (const char* typed : {"237", "BRADESCO"}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        conta->setFocus();
        conta->setEditText(QString::fromUtf8(typed));
        QTest::keyClick(conta, Qt::Key_Return);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(conta->currentText(), QString::fromUtf8(typed));
    }
    // The loop ended with an empty list of dialogs, so the refusal of ZZ is the one text expected
    // below.
    dialogs.answer(DialogResult::Ok);
    conta->setFocus();
    conta->setEditText(QStringLiteral("ZZ"));
    QTest::keyClick(conta, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta não Cadastrada")});
    EXPECT_EQ(test::focused(), QStringLiteral("cbconta"));

    // The request goes to the step directly, so the refusal cannot come from the box. Payer, memo
    // and amount are valid, which leaves the account as the one thing to refuse.
    ReceiptIssue::Request r;
    r.sacado = QStringLiteral("JOAO DA SILVA");
    r.memo = QStringLiteral("ACERTO");
    r.amount = 10.0;
    r.contaDescricao = QStringLiteral("ZZ");
    EXPECT_THROW(ReceiptIssue(*db).issue(r), RangeError);
    EXPECT_EQ(receiptNumber(), 41);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // Despite its name, contaDescricao takes the code too. The refused request is used again with
    // just this field changed.
    r.contaDescricao = QStringLiteral("237");
    ReceiptIssue(*db).issue(r);
    // GROUP_CONCAT folds all rows into one string, so 237 proves both the account and that one row
    // exists; two bookings would read 237,237.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(conta) FROM financeiro")).toString(),
              QStringLiteral("237"));
}

// A refused account stays as typed, and "Confirmar" refuses it again on the
// box and books nothing, until an account is taken: the receipt never goes to
// the till in its place.
TEST_F(ReceiptWindowTest, ARefusedAccountStaysAndBooksNothingUntilOneIsTaken) {
    // A valid amount goes in first, so the account is all that "Confirmar" has left to refuse.
    w->edvalor->setText(QStringLiteral("150,00"));
    dialogs.answer(DialogResult::Ok);
    w->cbconta->setFocus();
    w->cbconta->setEditText(QStringLiteral("ZZ"));
    QTest::keyClick(w->cbconta, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta não Cadastrada")});
    EXPECT_EQ(w->cbconta->currentText(), QStringLiteral("ZZ"));
    EXPECT_EQ(test::focused(), QStringLiteral("cbconta"));

    // The list is cleared so that the next comparison sees the refusal raised by "Confirmar" and
    // not the one from leaving the box.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta não Cadastrada")});
    EXPECT_EQ(test::focused(), QStringLiteral("cbconta"));
    EXPECT_EQ(w->cbconta->currentText(), QStringLiteral("ZZ"));
    EXPECT_EQ(receiptNumber(), 41);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_TRUE(reports.shown().empty());

    dialogs.clear();
    // The text changes without the box being left, so "Confirmar" must work out the account from
    // the text itself. The name typed here is booked as code 237.
    w->cbconta->setEditText(QStringLiteral("BRADESCO"));
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // From 41 to 42 in spite of the two refusals before it: a refused attempt uses no number.
    EXPECT_EQ(receiptNumber(), 42);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(conta) FROM financeiro")).toString(),
              QStringLiteral("237"));
}

} // namespace
