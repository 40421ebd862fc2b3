// Paying payable titles, in full or in part, and cancelling a payment.
#include "books/DocumentSplit.h"
#include "payables/PayableSettlement.h"
#include "payables/PaymentAuthorization.h"
#include "platform/db/NamedLock.h"
#include "platform/db/RetriedTransaction.h"
#include "tests/payables/PayablesFixture.h"
#include "tests/support/Refusals.h"
#include "tests/support/ServerState.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace qv;

namespace {

// Runs payments, cancellations and authorizations of payable titles against a real database, then
// reads the tables back to see what was written. SetUp stores one open title, NF77 of supplier 20,
// worth 100; the helpers build the matching form as text, and a test changes just the fields it is
// about before calling settle() or cancel(). Results are checked in docpagar for the title,
// financeiro for the ledger and rastro for the audit row. The two concurrency tests give their
// payments connections of their own and hold a lock from outside, so that the order of events is
// forced and not left to timing.
class PayableSettlementTest : public test::PayablesFixture {
protected:
    void SetUp() override {
        PayablesFixture::SetUp();
        // Key of the title that the tests settle; the remainder tests find the rest by its doc
        // instead, since it gets a key of its own.
        cod = title(20, QStringLiteral("NF77"), QDate(2024, 6, 10), 100);
        // The stored note matches title.obs in input(), so the form and the row agree before a
        // test changes either.
        run(QStringLiteral("UPDATE docpagar SET obs = 'MATERIAL' WHERE cod = ?"), {cod});
    }
    // Builds what the payment window would send: amounts and dates are text in the shop's format,
    // decimal comma and day/month/year. With "100,00" it is a full payment. The remainder flag is
    // not set here, so a test that wants a remainder title has to turn it on.
    PayableSettlement::Input input(const QString& paid) {
        PayableSettlement::Input in;
        in.cod = cod;
        in.title.fornecedor = QStringLiteral("20");
        in.title.fornecedorNome = QStringLiteral("FORNEC LTDA");
        in.title.doc = QStringLiteral("NF77");
        in.title.tipo = QStringLiteral("DP - DUPLICATA");
        in.title.emissao = QStringLiteral("02/01/2024");
        in.title.vencto = QStringLiteral("10/06/2024");
        in.title.valor = QStringLiteral("100,00");
        in.title.obs = QStringLiteral("MATERIAL");
        // The choices are given as the boxes show them and stored as codes: BANCO becomes 3,
        // "2-CHEQUE" becomes 2 and "3.2.1.01.001 FORNECEDORES" becomes 32101001. Expected rows
        // below use the codes.
        in.settlement.conta = QStringLiteral("BANCO");
        in.settlement.pagtoem = QStringLiteral("2-CHEQUE");
        in.settlement.pgto = QStringLiteral("15/05/2024");
        in.settlement.planoconta = QStringLiteral("3.2.1.01.001 FORNECEDORES");
        in.settlement.valorpago = paid;
        in.settlement.docorigem = QStringLiteral("CH 123");
        return in;
    }
    // The cancellation of the title's payment, `paid` as the panel shows it.
    PayableSettlement::CancelInput cancelInput(const QString& paid, const QString& motive) {
        PayableSettlement::CancelInput c;
        c.cod = cod;
        // Only the title half is taken from this input, so the empty amount passed to it is
        // dropped; the real amount comes with the settlement half on the next line.
        c.title = input(QString()).title;
        c.settlement = input(paid).settlement;
        c.motive = motive;
        return c;
    }
    // Turns each ledger row into one string, oldest first by codigo, so that a test compares the
    // whole ledger at once. CONCAT_WS leaves out NULL values, which would shift the later columns;
    // the '-' stands in for them. A debit of 60 reads "D|Vlr ref pagto FORNEC
    // LTDA|60|-|3|2024-05-15|32101001", with the empty credit still in its place.
    QStringList ledger() {
        QStringList out;
        QSqlQuery q = run(QStringLiteral(
            "SELECT CONCAT_WS('|', tipo, historico, IFNULL(debito, '-'), IFNULL(credito, '-'), "
            "conta, data, IFNULL(planoconta, '-')) FROM financeiro ORDER BY codigo"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    int cod = 0;
};

// Pays 60 of 100. The title keeps its value of 100 and records 60 as paid, while the missing 40
// becomes a new open title.
TEST_F(PayableSettlementTest, PartialPaymentLeavesRemainderTitle) {
    // A title of a supplier's série-2 note: its rest is that note's too.
    run(QStringLiteral("UPDATE docpagar SET nfserie = '2' WHERE cod = ?"), {cod});
    auto in = input(QStringLiteral("60,00"));
    in.remainder = true;
    // Partial because 60 is above zero and below the title's 100.
    ASSERT_TRUE(PayableSettlement::isPartial(in));
    const auto r = PayableSettlement(*db).settle(in);
    ASSERT_EQ(r.outcome, PayableSettlement::Outcome::Done);
    // A number without a suffix starts its family at /01.
    EXPECT_EQ(r.newDoc, QStringLiteral("NF77/01"));
    QSqlQuery q = run(QStringLiteral("SELECT valor, valorpago, pgto, pagtoem, conta, planoconta "
                                     "FROM docpagar WHERE cod = ?"),
                      {cod});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 100);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 60);
    EXPECT_EQ(q.value(2).toDate(), QDate(2024, 5, 15));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("2"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("3"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("32101001"));
    QSqlQuery rest = run(QStringLiteral("SELECT valor, emissao, vencto, pgto IS NULL, fornecedor, "
                                        "tipo, nfserie FROM docpagar WHERE doc = 'NF77/01'"));
    ASSERT_TRUE(rest.next());
    EXPECT_DOUBLE_EQ(rest.value(0).toDouble(), 40);
    EXPECT_EQ(rest.value(1).toDate(), QDate(2024, 5, 15)) << "issued on the payment date";
    // The rest keeps the due date of the title it came from; only its issue date is new.
    EXPECT_EQ(rest.value(2).toDate(), QDate(2024, 6, 10));
    EXPECT_TRUE(rest.value(3).toBool());
    // Of "DP - DUPLICATA" only the code before the dash is stored.
    EXPECT_EQ(rest.value(5).toString(), QStringLiteral("DP"));
    EXPECT_EQ(rest.value(6).toString(), QStringLiteral("2"));
    // The ledger books the 60 that left the account, in one row. The remainder adds nothing until
    // it is paid itself.
    EXPECT_EQ(ledger(), QStringList{QStringLiteral(
                            "D|Vlr ref pagto FORNEC LTDA|60|-|3|2024-05-15|32101001")});
    // The audit row also carries the amount paid, 60, not the title's value of 100.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(operacao, valor) FROM rastro")).toString(),
              QStringLiteral("B60"));
}

// The account is taken by its code as by its name, as every account box
// takes it; the payment and its ledger row are that account's.
TEST_F(PayableSettlementTest, TheAccountIsTakenByItsCode) {
    auto in = input(QStringLiteral("100,00"));
    // Code 3 is the account that the other tests name BANCO, so both spellings must end in the
    // same stored value.
    in.settlement.conta = QStringLiteral("3");
    ASSERT_EQ(PayableSettlement(*db).settle(in).outcome, PayableSettlement::Outcome::Done);
    EXPECT_EQ(scalar(QStringLiteral("SELECT conta FROM docpagar WHERE cod = ?"), {cod}).toString(),
              QStringLiteral("3"));
    EXPECT_EQ(ledger(), QStringList{QStringLiteral(
                            "D|Vlr ref pagto FORNEC LTDA|100|-|3|2024-05-15|32101001")});
}

// The payment's cancellation takes the account by its code or its name
// too: the reversal is that account's, never refused.
TEST_F(PayableSettlementTest, TheCancellationTakesTheAccountByItsCode) {
    // An account whose code is letters, so the lookup cannot rely on codes being numeric. Both
    // spellings must be stored as CX.
    for (const char* typed : {"CX", "CAIXA"}) {
        SCOPED_TRACE(typed);
        // Clears the rows of the previous pass, so that the ledger holds just this pass's pair.
        // The title needs no reset: the cancellation at the end of a pass leaves it open for the
        // next payment.
        run(QStringLiteral("DELETE FROM financeiro"));
        PayableSettlement s(*db);
        auto in = input(QStringLiteral("100,00"));
        in.settlement.conta = QString::fromLatin1(typed);
        ASSERT_EQ(s.settle(in).outcome, PayableSettlement::Outcome::Done);
        auto c = cancelInput(QStringLiteral("100,00"), QStringLiteral("ERRO"));
        c.settlement.conta = QString::fromLatin1(typed);
        ASSERT_EQ(s.cancel(c).outcome, PayableSettlement::Outcome::Done);
        // The reversal mirrors the payment: same account, plan account and date, but type E with
        // the 100 moved from the debit to the credit column.
        EXPECT_EQ(ledger(),
                  (QStringList{
                      QStringLiteral("D|Vlr ref pagto FORNEC LTDA|100|-|CX|2024-05-15|32101001"),
                      QStringLiteral(
                          "E|Vlr ref cancel. da baixa FORNEC LTDA|-|100|CX|2024-05-15|32101001")}));
    }
}

// "NF77" and "NF77/01" paid in part at once from two terminals: each
// remainder gets its own number.
TEST_F(PayableSettlementTest, TwoPartialPaymentsOfOneFamilyDrawTwoNumbers) {
    // A second title of the same supplier that already uses /01, so the next free numbers of the
    // family are /02 and /03.
    const int other = title(20, QStringLiteral("NF77/01"), QDate(2024, 6, 10), 70);
    std::optional<NamedLock> holder;
    // Takes the lock that guards the numbers of supplier 20 before either payment starts, so both
    // must queue behind it. Held in an optional so that the lambda below can release it at a
    // chosen moment.
    holder.emplace(db->ZConnection1, DocumentSplit::lockName(QStringLiteral("docpagar"), 20));
    QString numbers[2];
    QString errors[2];
    // Body of one payment. It opens its own Tdm because a named lock belongs to a database
    // session: two payments on one connection would not compete for it. Errors are kept as text
    // for the test to check afterwards, since an exception that leaves a thread ends the program.
    auto pay = [&](int i, std::atomic<qlonglong>& session) {
        try {
            Tdm own(test::TestDatabase::shared().settings());
            // The session id is published before settle() is called, so that the waiting side
            // knows which server session to watch while the payment is blocked.
            session =
                own.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            auto in = input(QStringLiteral("40,00"));
            // The second payment works on the other title; its form must carry that title's own
            // number and value, here 40 paid of 70.
            if (i == 1) {
                in.cod = other;
                in.title.doc = QStringLiteral("NF77/01");
                in.title.valor = QStringLiteral("70,00");
            }
            in.remainder = true;
            numbers[i] = PayableSettlement(own).settle(in).newDoc;
        } catch (const std::exception& e) {
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    // The last lambda releases the held lock, which lets both payments go on. Before that neither
    // can have drawn a number, so the two really compete.
    EXPECT_TRUE(test::runTwoWaiting(db->ZConnection1, test::WaitOn::NamedLock, pay, [&] {
        holder.reset();
    })) << "both payments should wait for the supplier's numbers";
    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    // Which payment gets /02 and which /03 depends on who takes the lock first, so only the
    // difference is checked.
    EXPECT_NE(numbers[0], numbers[1]);
    // DISTINCT makes a number drawn twice count once, which would give 1 here instead of 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT doc) FROM docpagar WHERE doc IN "
                                   "('NF77/02', 'NF77/03')")),
              2);
}

// A raw session holds the gap where the remainder title goes and then asks
// for the title the payment has updated: the server ends the payment as the
// lighter side of the deadlock. The payment runs again once the raw session
// has committed: the title paid once, one remainder, one debit, one audit row.
TEST_F(PayableSettlementTest, ADeadlockedPaymentRunsAgainWhole) {
    // A connection apart from the fixture's, whose open transaction holds its locks until the
    // commit below.
    Connection raw;
    raw.setSettings(test::TestDatabase::shared().settings());
    TransactionGuard rawTx(raw);
    // Fifty inserted rows make this transaction the heavier one. The server prefers to roll back
    // the side that changed fewer rows, so the payment is the one ended and not this session.
    raw.run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) SELECT 100 + seq, 'F', "
                           "CONCAT('FORNECEDOR ', seq) FROM seq_1_to_50"));
    // No title has a higher cod, so nothing is returned, but the locking read still closes the
    // range above it to inserts. That is where the remainder title's new key would go.
    raw.run(QStringLiteral("SELECT cod FROM docpagar WHERE cod > ? FOR UPDATE"), {cod});

    // A running count for the whole program, so the test compares the difference and not the value
    // itself.
    const long long retriesBefore = TransactionRetries();
    // Atomic because the paying thread writes it while this one watches it.
    std::atomic<qlonglong> session{0};
    PayableSettlement::Result result;
    QString error;
    std::thread paying([&] {
        try {
            Tdm own(test::TestDatabase::shared().settings());
            session =
                own.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            auto in = input(QStringLiteral("60,00"));
            in.remainder = true;
            result = PayableSettlement(own).settle(in);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    });
    // The payment must already be blocked on its insert, with its update of the title done, before
    // the next statement. If the raw session took the title's row first, the payment would simply
    // wait for it and no deadlock would arise.
    ASSERT_TRUE(test::waitForLockWaits(db->ZConnection1, {&session}))
        << "the payment should wait to add the remainder";
    // Closes the circle: the payment holds this row and waits for the gap, while this session
    // holds the gap and now asks for the row. It returns once the server has rolled the payment
    // back and freed the row.
    raw.run(QStringLiteral("SELECT pgto FROM docpagar WHERE cod = ? FOR UPDATE"), {cod});
    // Frees the gap, without which the second attempt would wait again at the same insert.
    rawTx.commit();
    // result and error are plain variables written by the thread, so they may be read only after
    // the join.
    paying.join();

    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(TransactionRetries() - retriesBefore, 1);
    EXPECT_EQ(result.outcome, PayableSettlement::Outcome::Done);
    // Still /01: the number drawn by the first attempt was rolled back with it and is free again.
    EXPECT_EQ(result.newDoc, QStringLiteral("NF77/01"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE doc LIKE 'NF77/%'")), 1);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valorpago FROM docpagar WHERE cod = ?"), {cod}).toDouble(),
        60.0);
    EXPECT_EQ(ledger(), QStringList{QStringLiteral(
                            "D|Vlr ref pagto FORNEC LTDA|60|-|3|2024-05-15|32101001")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fornecedores WHERE codigo > 100")), 50)
        << "the raw session's own work committed";
}

// Of the 55 paid, 5 is interest. The ledger gets 50 on the supplier's plan account and 5 on the
// interest one, two rows that add up to the money paid.
TEST_F(PayableSettlementTest, InterestRowAndSuffixNumbering) {
    run(QStringLiteral("UPDATE docpagar SET doc = 'NF/7' WHERE cod = ?"), {cod});
    auto in = input(QStringLiteral("55,00"));
    in.title.doc = QStringLiteral("NF/7");
    in.settlement.juros = QStringLiteral("5,00");
    in.settlement.planojuros = QStringLiteral("3.2.1.01.002 JUROS PAGOS");
    in.remainder = true;
    const auto r = PayableSettlement(*db).settle(in);
    // A number that already ends in a suffix is counted on from there and padded to two digits:
    // NF/7 gives NF/08, not NF/7/01.
    EXPECT_EQ(r.newDoc, QStringLiteral("NF/08"));
    EXPECT_EQ(ledger(),
              (QStringList{QStringLiteral("D|Vlr ref pagto FORNEC LTDA|50|-|3|2024-05-15|32101001"),
                           QStringLiteral("D|Vlr ref pagto juros FORNEC LTDA|5|-|3|2024-05-15|"
                                          "32101002")}));
}

// Goes through the ways a payment can be refused. Most return an outcome; a remainder that cannot
// be stored throws. The row counts after each group show that nothing was left behind.
TEST_F(PayableSettlementTest, RefusalsWriteNothing) {
    PayableSettlement s(*db);
    auto noAccount = input(QStringLiteral("100,00"));
    noAccount.settlement.conta.clear();
    EXPECT_EQ(s.settle(noAccount).outcome, PayableSettlement::Outcome::MissingFields);
    auto noDate = input(QStringLiteral("100,00"));
    // An untouched date mask still holds its slashes and spaces, and must count as empty.
    noDate.settlement.pgto = QStringLiteral("  /  /    ");
    EXPECT_EQ(s.settle(noDate).outcome, PayableSettlement::Outcome::MissingFields);
    auto unknown = input(QStringLiteral("100,00"));
    unknown.settlement.conta = QStringLiteral("NENHUMA");
    // An account that was filled in but does not exist has an outcome of its own, apart from a
    // field left blank.
    EXPECT_EQ(s.settle(unknown).outcome, PayableSettlement::Outcome::UnknownAccount);
    EXPECT_EQ(PayableSettlement::message(PayableSettlement::Outcome::MissingFields),
              QStringLiteral("Preencha: Conta Corrente, Data Pgto e Valor Pago"));

    // The remainder number would not fit the column: the whole payment is undone.
    run(QStringLiteral("UPDATE docpagar SET doc = 'ABCDEFGHIJKLM99' WHERE cod = ?"), {cod});
    // The number has no suffix, so /01 would be added to its 15 characters, making 18. The form
    // repeats the stored number.
    auto failing = input(QStringLiteral("60,00"));
    failing.title.doc = QStringLiteral("ABCDEFGHIJKLM99");
    failing.remainder = true;
    EXPECT_THROW(s.settle(failing), RemainderError);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE pgto IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // An amount paid of zero or less is no payment.
    for (const char* paid : {"-10,00", "0,00"}) {
        // Both amounts are below the title's 100, so a bare comparison with its value would take
        // them for partial payments and open a remainder. isPartial() must also ask for more than
        // zero, even when the remainder is wanted.
        auto negative = input(QString::fromLatin1(paid));
        negative.remainder = true;
        EXPECT_FALSE(PayableSettlement::isPartial(negative)) << paid;
        EXPECT_EQ(s.settle(negative).outcome, PayableSettlement::Outcome::InvalidAmount) << paid;
    }
    EXPECT_EQ(PayableSettlement::message(PayableSettlement::Outcome::InvalidAmount),
              QStringLiteral("Valor Inválido!"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE pgto IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // Settled twice from two windows, the second with other values (the
    // same ones would change nothing even unguarded): the second is refused.
    ASSERT_EQ(s.settle(input(QStringLiteral("100,00"))).outcome, PayableSettlement::Outcome::Done);
    // The form still describes an open title, but the row is paid by now. The refusal leaves the
    // first payment's 100 and its single ledger row.
    EXPECT_EQ(s.settle(input(QStringLiteral("90,00"))).outcome,
              PayableSettlement::Outcome::ChangedElsewhere);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valorpago FROM docpagar WHERE cod = ?"), {cod}).toDouble(),
        100.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 1);
}

// An amount that holds no number in the shop's format is refused by its
// field's caption before anything is written: read digit by digit, "6O,00"
// would pay 6,00 and leave a remainder of 94,00. The same goes for the title's
// own numbers, which the remainder copies, and for a cancellation.
TEST_F(PayableSettlementTest, AMalformedAmountIsRefusedByItsField) {
    using Input = PayableSettlement::Input;
    const struct {
        std::function<void(Input&)> spoil;
        const char* message;
    } cases[] = {
        {[](Input& in) { in.settlement.valorpago = QStringLiteral("6O,00"); },
         "Vlr Pgto R$: '6O,00' não é um número válido (use o formato 1.234,56)"},
        {[](Input& in) { in.settlement.juros = QStringLiteral("1.5"); },
         "Juros R$: '1.5' não é um número válido (use o formato 1.234,56)"},
        {[](Input& in) { in.settlement.desconto = QStringLiteral("2,0,0"); },
         "Desconto: '2,0,0' não é um número válido (use o formato 1.234,56)"},
        {[](Input& in) { in.title.multa = QStringLiteral("2 %"); },
         "Multa %: '2 %' não é um número válido (use o formato 1.234,56)"},
        {[](Input& in) { in.title.valor = QStringLiteral("1OO,00"); },
         "Valor R$: '1OO,00' não é um número válido (use o formato 1.234,56)"},
        // Money past its bounds, whichever window sent it.
        {[](Input& in) { in.settlement.valorpago = QStringLiteral("1.500.000.000,00"); },
         "Vlr Pgto R$: valor inválido, informe de 0,00 até 999.999.999,99"},
        {[](Input& in) { in.settlement.juros = QStringLiteral("-5,00"); },
         "Juros R$: valor inválido, informe de 0,00 até 999.999.999,99"},
        {[](Input& in) { in.settlement.desconto = QStringLiteral("-2,00"); },
         "Desconto: valor inválido, informe de 0,00 até 999.999.999,99"},
    };
    PayableSettlement s(*db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto in = input(QStringLiteral("60,00"));
        // Interest and its plan account are filled in with good values, so the spoiled field is
        // the only reason for a refusal.
        in.settlement.juros = QStringLiteral("5,00");
        in.settlement.planojuros = QStringLiteral("3.2.1.01.002 JUROS PAGOS");
        in.remainder = true;
        c.spoil(in);
        EXPECT_EQ(test::conversionRefusal([&] { s.settle(in); }), QString::fromUtf8(c.message));
    }
    // Counted once after the whole table of cases: a write left by any of them would show here.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE pgto IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // A cancellation needs a paid title, so a valid payment comes first. Its one ledger row and
    // one audit row are the counts that the refused cancellation must leave unchanged.
    ASSERT_EQ(s.settle(input(QStringLiteral("100,00"))).outcome, PayableSettlement::Outcome::Done);
    const auto cancel = cancelInput(QStringLiteral("1OO,00"), QStringLiteral("ERRO"));
    EXPECT_EQ(test::conversionRefusal([&] { s.cancel(cancel); }),
              QStringLiteral("Vlr Pgto R$: '1OO,00' não é um número válido (use o formato "
                             "1.234,56)"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE pgto IS NOT NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
}

TEST_F(PayableSettlementTest, CancellationBooksReversal) {
    PayableSettlement s(*db);
    ASSERT_EQ(s.settle(input(QStringLiteral("100,00"))).outcome, PayableSettlement::Outcome::Done);
    auto c = cancelInput(QStringLiteral("100,00"), QStringLiteral("PAGO EM DUPLICIDADE"));

    // Tried before the real cancellation on purpose: the refusal must leave the title paid, or the
    // cancellation that follows would no longer find a payment to undo.
    auto lost = c;
    lost.settlement.conta = QStringLiteral("SUMIU");
    EXPECT_EQ(s.cancel(lost).outcome, PayableSettlement::Outcome::UnknownAccount);

    ASSERT_EQ(s.cancel(c).outcome, PayableSettlement::Outcome::Done);
    // Cancelling empties the payment date and the amount paid, which makes the title open again.
    // The way of payment and the title's own note stay as they were.
    QSqlQuery q = run(QStringLiteral("SELECT pgto IS NULL, valorpago IS NULL, pagtoem, obs "
                                     "FROM docpagar WHERE cod = ?"),
                      {cod});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toBool());
    EXPECT_TRUE(q.value(1).toBool());
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("MATERIAL"));
    // The payment's debit is not deleted; the reversal is added after it, so it is the last row.
    EXPECT_EQ(ledger().last(),
              QStringLiteral("E|Vlr ref cancel. da baixa FORNEC LTDA|-|100|3|2024-05-15|32101001"));
    // Cancelled again from another window while the open title carries a
    // note of its own: refused, and the note stays.
    run(QStringLiteral("UPDATE docpagar SET obsI = 'RENEGOCIAR' WHERE cod = ?"), {cod});
    // The same form as before, but the title is open now, so there is no payment left to cancel.
    EXPECT_EQ(s.cancel(c).outcome, PayableSettlement::Outcome::ChangedElsewhere);
    EXPECT_EQ(scalar(QStringLiteral("SELECT obsI FROM docpagar WHERE cod = ?"), {cod}).toString(),
              QStringLiteral("RENEGOCIAR"));
    // Just the debit and its one reversal; the refused attempts added no row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 2);
}

TEST_F(PayableSettlementTest, AuthorizationToggle) {
    PaymentAuthorization a(*db);
    run(QStringLiteral("UPDATE usuarios SET contaspagar = '4' WHERE nome = 'ADMIN'"));
    // Level 4 is not enough and level 5 is. The same object answers differently after the update,
    // so the level has to be read from the table at each call.
    EXPECT_FALSE(a.mayAuthorize(QStringLiteral("ADMIN")));
    run(QStringLiteral("UPDATE usuarios SET contaspagar = '5' WHERE nome = 'ADMIN'"));
    ASSERT_TRUE(a.mayAuthorize(QStringLiteral("ADMIN")));
    // toggle() returns the new state: S once authorized, N when called again. The day and the user
    // are stored with it.
    EXPECT_EQ(a.toggle(cod, QStringLiteral("ADMIN")), QStringLiteral("S"));
    QSqlQuery q = run(QStringLiteral("SELECT Autorizado, DataAutorizacao, AutorizadoPor FROM "
                                     "docpagar WHERE cod = ?"),
                      {cod});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("S"));
    EXPECT_EQ(q.value(1).toDate(), kToday);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(a.toggle(cod, QStringLiteral("ADMIN")), QStringLiteral("N"));
    // A title that does not exist gives an empty text, which a caller can tell from both S and N.
    EXPECT_EQ(a.toggle(cod + 999, QStringLiteral("ADMIN")), QString());
}

} // namespace
