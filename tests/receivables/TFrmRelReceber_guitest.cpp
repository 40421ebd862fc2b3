// Bank slips issued through the issue window on the private server, and
// the printed slip's barcode read back by a scanner program.
#include "platform/db/TransactionGuard.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "receivables/BradescoSlip.h"
#include "receivables/SlipIssue.h"
#include "receivables/TFrmBoletoBancario.h"
#include "receivables/TFrmRelReceber.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ServerState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// Waits up to 60 seconds and returns the standard output alone. A program that cannot start gives
// an empty string, and exit code and error output are not looked at, so a failure appears in the
// caller as a barcode that was not found. A process still running when p goes out of scope is
// killed by its destructor.
QString runProgram(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Unlike the receipt tests, no window is opened in SetUp: each test adds its titles first and then
// calls open(). Account 237 starts with slip number 1, so an issued slip moves the counter to 2
// and a refused one leaves it at 1.
class SlipWindowTest : public test::ReceivablesFixture {
protected:
    void SetUp() override {
        ReceivablesFixture::SetUp();
        // These values are the raw material of the expected strings below. Agency 1234-5 and
        // account 12345-6, the latter padded to seven digits, give 1234500123456; wallet 9 becomes
        // the 09 in front of the slip number.
        run(QStringLiteral("UPDATE contascorrente SET agencia = 1234, agenciad = '5', "
                           "contacorrente = 12345, contacorrented = '6', carteira = 9, "
                           "N_Numero = 1 WHERE conta = '237'"));
    }
    // Adds a title of 150.00 due on 2024-06-10 and returns its key. The account that collects it
    // is written by a second statement and is given by its code, as with 237 or CX.
    int openTitle(const QString& doc, const QString& account = QStringLiteral("237")) {
        const int cod = title(10, doc, QStringLiteral("BL"), QDate(2024, 6, 10), 150.0, kToday);
        run(QStringLiteral("UPDATE docreceber SET localcob = ? WHERE cod = ?"), {account, cod});
        return cod;
    }
    std::unique_ptr<TFrmRelReceber> open() {
        auto w = std::make_unique<TFrmRelReceber>();
        // A non-fatal check, because GoogleTest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(test::activate(*w));
        return w;
    }
    // The focus is put on the first widget before it moves on, since a widget that never had the
    // focus gets no event for losing it. Events still queued are then processed, so work started
    // by leaving has run before the caller goes on.
    void leave(QWidget* from, QWidget* to) {
        from->setFocus();
        to->setFocus();
        QApplication::processEvents();
    }
    // This counter holds the next number to give, while the receipt counter in parametros holds
    // the last one given. With 1 stored, the first slip gets 1 and the column then reads 2.
    double nextNumber() {
        return scalar(QStringLiteral("SELECT N_Numero FROM contascorrente WHERE conta = '237'"))
            .toDouble();
    }
    test::ScriptedDialogs dialogs;
    test::RecordedReports reports;
};

TEST_F(SlipWindowTest, IssuesTheSlipAndItsBarcodeReadsBack) {
    const int cod = openTitle(QStringLiteral("V100"));
    auto w = open();
    // The window opens with the account and the interest rate already filled in, so the slip can
    // be issued without typing anything.
    EXPECT_EQ(w->cbconta->currentText(), QStringLiteral("BRADESCO"));
    EXPECT_EQ(w->edjuros->text(), QStringLiteral("3,00"));
    w->bt1->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    QSqlQuery t = run(QStringLiteral("SELECT N_Numero, AgenciaCC, Codbarra, LinhaDigitada, "
                                     "CalMulta, CalJuros FROM docreceber WHERE cod = ?"),
                      {cod});
    ASSERT_TRUE(t.next());
    // Wallet 09, the number 1 as eleven digits and the check digit 1, joined without separators.
    // The printed page shows the same value as 09/00000000001-1.
    EXPECT_EQ(t.value(0).toString(), QStringLiteral("09000000000011"));
    EXPECT_EQ(t.value(1).toString(), QStringLiteral("1234500123456"));
    // Read in groups: 2379, check digit 2, 9743 for the due date, 0000015000 for 150.00 in cents,
    // then agency 1234, wallet 09, number 00000000001, account 0012345 and a closing 0. The 9743
    // counts the days from 7 October 1997 to 10 June 2024.
    const QString bar = QStringLiteral("23792974300000150001234090000000000100123450");
    EXPECT_EQ(t.value(2).toString(), bar);
    // The typed line carries the barcode's data in another order with extra check digits. The
    // barcode's own check digit 2 stands alone before the due date and the amount, as in "2
    // 97430000015000".
    EXPECT_EQ(t.value(3).toString(),
              QStringLiteral("23791234059000000000101001234507297430000015000"));
    // Both are amounts of money, not rates. A fine of 2 % on 150.00 is 3.00, and interest of 3 % a
    // month over 30 days is 150.00 x 0.03 / 30 = 0.15 a day.
    EXPECT_DOUBLE_EQ(t.value(4).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(t.value(5).toDouble(), 0.15);
    EXPECT_EQ(nextNumber(), 2.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico = ? AND "
                                   "rotina = 'DOC. RECEBER' AND obs = ?"),
                    {QStringLiteral("N:09000000000011 - ") + bar,
                     QStringLiteral("23791234059000000000101001234507297430000015000")}),
              1);
    // The window shows the moved counter without being opened again.
    EXPECT_EQ(w->ednossonumero->text(), QStringLiteral("2"));

    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& page = reports.last().layout.pages().at(0);
    EXPECT_EQ(reports.last().caption, QStringLiteral("Cobrança Bancária"));
    EXPECT_TRUE(page.contains(QStringLiteral("23791.23405 90000.000001 01001.234507 2 "
                                             "97430000015000")));
    EXPECT_TRUE(page.contains(QStringLiteral("09/00000000001-1")));
    EXPECT_TRUE(page.contains(QStringLiteral("1. Após o venc. cobrar R$ 3,00 de Multa, R$ 0,15 "
                                             "de Juros ao Dia")));
    EXPECT_TRUE(page.contains(QStringLiteral("- CPF: ")));

    // The window's report was only recorded, so the slip is built again from the stored row and
    // written to a real PDF. This lets the bars as drawn be compared with the digits in the
    // database. The directory and its files are deleted when dir goes out of scope.
    QTemporaryDir dir;
    Query rows(db->ZConnection1);
    SlipIssue issue(*db);
    issue.openPrintRows(rows, QStringLiteral("237"), {QStringLiteral("V100"), {}, {}, {}});
    TFrmBoletoBancario slip(rows, issue.company(), 2, 3, TFrmBoletoBancario::Printer::Laser);
    ReportOutput::toPdf(ReportDocument(slip), dir.filePath("slip.pdf"));
    // The scanner reads images, so the PDF is drawn as a gray PNG at 200 dpi. With the prefix
    // "page" a one-page document comes out as page-1.png, the name used below.
    runProgram(QStringLiteral("pdftoppm"),
               {"-r", "200", "-gray", "-png", dir.filePath("slip.pdf"), dir.filePath("page")});
    const QString found = runProgram(QStringLiteral("zbarimg"), {"-q", dir.filePath("page-1.png")});
    // zbarimg puts the kind of code before the data, so the match requires an Interleaved 2 of 5
    // code holding exactly the stored digits.
    EXPECT_TRUE(found.contains(QStringLiteral("I2/5:") + bar)) << found.toStdString();
}

// Two terminals issue slips of different titles at once: both wait on the
// account's row, and each title gets its own "Nosso Número".
TEST_F(SlipWindowTest, TwoIssuesAtOnceNumberTheirSlipsApart) {
    openTitle(QStringLiteral("A1"));
    openTitle(QStringLiteral("A2"));
    // The account's row is locked first on the fixture's connection, so neither issue can take a
    // number before both are waiting.
    std::optional<TransactionGuard> holder;
    holder.emplace(db->ZConnection1);
    run(QStringLiteral("SELECT N_Numero FROM contascorrente WHERE conta = '237' FOR UPDATE"));
    QString errors[2];
    auto issue = [&](int i, std::atomic<qlonglong>& session) {
        try {
            Tdm own(test::TestDatabase::shared().settings());
            // The connection is new and has none of the fixture's session state, so the date is
            // pinned on it before anything is issued.
            pinServerDate(own);
            session =
                own.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            SlipIssue(own).issue(QStringLiteral("237"),
                                 {i == 0 ? QStringLiteral("A1") : QStringLiteral("A2"), {}, {}, {}},
                                 QStringLiteral("09:30:00"));
        } catch (const std::exception& e) {
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    EXPECT_TRUE(test::runTwoWaiting(db->ZConnection1, test::WaitOn::RowLock, issue, [&] {
        holder->commit();
    })) << "both issues should wait on the account's counter";
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    // COUNT(DISTINCT) ignores nulls, so 2 means that both titles got a number and that the numbers
    // differ. Which title got which is left open.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT N_Numero) FROM docreceber WHERE doc IN "
                                   "('A1', 'A2')")),
              2);
    EXPECT_EQ(nextNumber(), 3.0);
}

TEST_F(SlipWindowTest, OnlyTheBradescoAccountIssuesSlips) {
    // The title itself belongs to CX, so it matches the account chosen below and the refusal can
    // only be about the account.
    const int cod = openTitle(QStringLiteral("V200"), QStringLiteral("CX"));
    auto w = open();
    w->cbconta->setEditText(QStringLiteral("CAIXA"));
    leave(w->cbconta, w->edcliente);
    // Queued after the box has been left: CAIXA is a known account, so leaving it is expected to
    // raise nothing.
    dialogs.answer(DialogResult::Ok);
    w->bt1->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Boletos somente para a conta BRADESCO")});
    // A null barcode shows that the title was not touched. The checks after it do the same for the
    // counter, the audit rows and the printing.
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT Codbarra FROM docreceber WHERE cod = ?"), {cod}).isNull());
    EXPECT_EQ(nextNumber(), 1.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    EXPECT_TRUE(reports.shown().empty());
}

// The slip's account box takes the account by its code as by its name: the
// till's code is refused only as no Bradesco account, and the Bradesco's code
// issues the slip.
TEST_F(SlipWindowTest, TheAccountIsTakenByItsCode) {
    const int cod = openTitle(QStringLiteral("V400"));
    auto w = open();
    const struct {
        const char* typed;
        // The refused code comes first, so the second case also shows that a refusal leaves the
        // title free to be issued.
        const char* refusal; // empty: the slip is issued
    } cases[] = {{"CX", "Boletos somente para a conta BRADESCO"}, {"237", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        w->cbconta->setEditText(QString::fromLatin1(c.typed));
        leave(w->cbconta, w->edcliente);
        const QString refusal = QString::fromUtf8(c.refusal);
        // An answer is queued just when a refusal is expected, so none is left over to meet a
        // later dialog.
        if (!refusal.isEmpty())
            dialogs.answer(DialogResult::Ok);
        w->bt1->click();
        EXPECT_EQ(dialogs.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    }
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT Codbarra FROM docreceber WHERE cod = ?"), {cod}).isNull());
    // Counted over both cases: one report means the refused one printed nothing.
    EXPECT_EQ(reports.shown().size(), 1u);
}

// A rate that holds no number, or that is no percentage up to 100, is
// refused by its caption before any slip is issued: it stays as typed, the
// clerk is back on it, and no slip number is used.
TEST_F(SlipWindowTest, ARateThatIsNoPercentageIsRefusedAndNoSlipIsIssued) {
    const int cod = openTitle(QStringLiteral("V300"));
    auto w = open();
    // The window must exist before this table, which points at its fields. "1O" ends in a letter
    // and fails as a number; the others are numbers but lie outside 0 to 100, with 100,01 just
    // past the edge.
    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* message;
    } cases[] = {
        {w->edjuros, "1O", "Taxa de Juros: '1O' não é um número válido (use o formato 1.234,56)"},
        {w->edmulta, "1O", "Taxa de Multa: '1O' não é um número válido (use o formato 1.234,56)"},
        {w->edjuros, "1.000.000.000,00",
         "Taxa de Juros: percentual inválido, informe de 0,00 até 100,00"},
        {w->edmulta, "100,01", "Taxa de Multa: percentual inválido, informe de 0,00 até 100,00"},
        {w->edmulta, "-2", "Taxa de Multa: percentual inválido, informe de 0,00 até 100,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const QString kept = c.edit->text();
        c.edit->setFocus();
        c.edit->clear();
        QTest::keyClicks(c.edit, QString::fromUtf8(c.typed));
        // The rate field is left before the dialogs are cleared, so the comparison below holds
        // what the button raised and nothing from moving the focus.
        w->bt1->setFocus();
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->bt1->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(QApplication::focusWidget(), c.edit);
        // The good rate is put back so that the next case has one bad field. Otherwise the earlier
        // field could be refused again in place of the one under test.
        c.edit->setText(kept);
    }
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT Codbarra FROM docreceber WHERE cod = ?"), {cod}).isNull());
    EXPECT_EQ(nextNumber(), 1.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    EXPECT_TRUE(reports.shown().empty());

    // 100 % is a rate still.
    w->edmulta->setText(QStringLiteral("100,00"));
    // The last case's refusal is still in the list and would fail the check for an empty one.
    dialogs.clear();
    w->bt1->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // From 1 to 2: the five refusals used no number, and the upper limit itself is accepted.
    EXPECT_EQ(nextNumber(), 2.0);
}

TEST_F(SlipWindowTest, CounterSetByHandIsWrittenOnceAndReprintsTakeNoNumber) {
    run(QStringLiteral("UPDATE contascorrente SET N_Numero = 150 WHERE conta = '237'"));
    for (const char* doc : {"A1", "A2", "A3"})
        openTitle(QString::fromLatin1(doc));
    auto w = open();
    leave(w->cbconta, w->edcliente);
    EXPECT_EQ(w->ednossonumero->text(), QStringLiteral("150"));
    w->ednossonumero->setFocus();
    w->ednossonumero->setText(QStringLiteral("200"));
    // Leaving the field is what writes the number to the account, so the counter is already 200
    // before any slip is issued.
    leave(w->ednossonumero, w->edjuros);
    EXPECT_EQ(nextNumber(), 200.0);
    w->bt1->click();
    // Three titles starting at 200 take 200, 201 and 202. nossoNumero builds the stored form with
    // wallet and check digit, and the IN list leaves open which title got which.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE N_Numero IN "
                                   "(?, ?, ?)"),
                    {BradescoSlip::nossoNumero(9, 200), BradescoSlip::nossoNumero(9, 201),
                     BradescoSlip::nossoNumero(9, 202)}),
              3);
    EXPECT_EQ(w->ednossonumero->text(), QStringLiteral("203"));
    // The number field is entered and left again without a change. The counter has to stay at 203,
    // so the 200 typed earlier must not be written back.
    leave(w->eddoc, w->ednossonumero);
    leave(w->ednossonumero, w->edjuros);
    EXPECT_EQ(nextNumber(), 203.0);

    // All three titles have their numbers by now, so this click prints the same slips again: a
    // second report of three pages, with the counter still at 203.
    w->bt1->click();
    EXPECT_EQ(nextNumber(), 203.0);
    ASSERT_EQ(reports.shown().size(), 2u);
    EXPECT_EQ(reports.last().layout.pageCount(), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace
