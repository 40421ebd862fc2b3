// Settling a title by hand, splitting a partial payment, cancelling.
#include "books/DocumentSplit.h"
#include "platform/db/NamedLock.h"
#include "platform/db/RetriedTransaction.h"
#include "receivables/ReceivableSettlement.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/Refusals.h"
#include "tests/support/ServerState.h"

#include <atomic>
#include <optional>
#include <thread>

using namespace qv;

namespace {

// Drives ReceivableSettlement against a real database and checks the rows it leaves: the title in
// docreceber, the cash entries in financeiro and the audit rows in rastro. SetUp() stores one open
// title and keeps its code in cod; input() and cancelInput() build valid forms for that title, and
// a test changes just the fields it is about. Cancelling needs a title settled beforehand, so
// those tests call settle() first. Two tests run settlements on connections of their own, because
// lock waits and deadlocks need separate server sessions.
class ReceivableSettlementTest : public test::ReceivablesFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since title() writes to the database it prepares.
        ReceivablesFixture::SetUp();
        // Ten days overdue on kToday, so late charges apply to it; the tests with 3,00 of interest
        // and fine rely on this age and on the value of 100.
        cod = title(10, QStringLiteral("4521"), QStringLiteral("DP"), kToday.addDays(-10), 100);
    }
    // A full settlement of the title: the amount paid equals the net amount, so the 3,00 in juros
    // is only proposed, not collected. A test that wants it collected raises valorpago to 103,00.
    // The plan for interest, the fine, the discount and the split stay at their defaults.
    ReceivableSettlement::Input input() {
        ReceivableSettlement::Input in;
        in.cod = cod;
        in.cliente = QStringLiteral("10");
        in.clienteNome = QStringLiteral("JOAO DA SILVA");
        in.doc = QStringLiteral("4521");
        in.conta = QStringLiteral("BRADESCO");
        in.planoconta = QStringLiteral("3.1.1.01.001 VENDAS");
        in.pgto = QStringLiteral("20/05/2024");
        in.liquido = QStringLiteral("100,00");
        in.valorpago = QStringLiteral("100,00");
        in.juros = QStringLiteral("3,00");
        return in;
    }
    // The cancellation of the settled title, `paid` as the panel shows it.
    ReceivableSettlement::CancelInput cancelInput(const QString& paid) {
        // The same client, document, account, plan and date as input(), so it matches what
        // settle() has stored when a test settles first. Only the amount varies, as text in the
        // shop's format.
        ReceivableSettlement::CancelInput c;
        c.cod = cod;
        c.cliente = QStringLiteral("10");
        c.clienteNome = QStringLiteral("JOAO DA SILVA");
        c.doc = QStringLiteral("4521");
        c.conta = QStringLiteral("BRADESCO");
        c.planoconta = QStringLiteral("3.1.1.01.001 VENDAS");
        c.pgto = QStringLiteral("20/05/2024");
        c.valorpago = paid;
        // cancel() stores this reason in the audit row, where it is read back as "103|ERRO".
        c.motive = QStringLiteral("ERRO");
        return c;
    }
    // Each credit becomes one text, "historico|credito|planoconta|conta", in the order of codigo.
    // A single comparison then checks the amounts, the accounts, the number of entries and that
    // the principal comes before the interest.
    QStringList credits() {
        QStringList out;
        // CONCAT gives NULL as soon as one argument is NULL, so a missing plan is turned into "-"
        // to keep the rest of the row readable.
        QSqlQuery q = run(QStringLiteral("SELECT CONCAT(historico, '|', credito, '|', "
                                         "IFNULL(planoconta, '-'), '|', conta) FROM financeiro "
                                         "WHERE tipo = 'C' ORDER BY codigo"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    int cod = 0;
};

TEST_F(ReceivableSettlementTest, ProposalOnOpening) {
    ReceivableSettlement s(*db);
    const auto p =
        s.propose(QStringLiteral("10"), QStringLiteral("100,00"), kToday.addDays(-10), kToday);
    EXPECT_EQ(p.conta, QStringLiteral("BRADESCO"));
    EXPECT_EQ(p.planoconta, QStringLiteral("3.1.1.01.001 VENDAS"));
    // Ten days late on 100,00: interest of 0,10 a day makes 1,00, and the fine is a flat 2,00.
    EXPECT_EQ(p.charges, QStringLiteral("3,00")) << "interest 1,00 and fine 2,00";
    // Paid on the due date there is nothing to charge, and the text is empty, not "0,00".
    EXPECT_EQ(s.chargesText(QStringLiteral("100,00"), kToday, kToday), QString());
    // Five days late: 5 x 0,10 = 0,50 of interest plus the same 2,00 fine, which does not grow
    // with the days.
    EXPECT_EQ(s.chargesText(QStringLiteral("100,00"), kToday, kToday.addDays(5)),
              QStringLiteral("2,50"));
    EXPECT_TRUE(s.hasFullAccess(QStringLiteral("ADMIN")));
    EXPECT_FALSE(s.hasFullAccess(QStringLiteral("NINGUEM")));
}

TEST_F(ReceivableSettlementTest, InterestCollectedOnItsOwnPlan) {
    auto in = input();
    // 3,00 above the net 100,00, exactly the charges in juros, so they count as collected and go
    // to the plan named in planojuros.
    in.valorpago = QStringLiteral("103,00");
    in.planojuros = QStringLiteral("3.1.1.01.002 JUROS RECEBIDOS");
    ASSERT_EQ(ReceivableSettlement(*db).settle(in).outcome, ReceivableSettlement::Outcome::Done);
    QSqlQuery q = run(QStringLiteral("SELECT juros, valorpago, pgto, conta, planoconta, "
                                     "planojuros, obsI FROM docreceber WHERE cod = ?"),
                      {cod});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 103.0);
    EXPECT_EQ(q.value(2).toDate(), kToday);
    // The form carries names, the title stores codes: BRADESCO becomes 237, and "3.1.1.01.001
    // VENDAS" becomes 31101001, without the dots and the description.
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("237"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("31101001"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("31101002"));
    // The 103,00 is split over two credits, 100 on the sales plan and 3 on the interest plan, both
    // on the same account.
    EXPECT_EQ(credits(),
              (QStringList{QStringLiteral("Vlr ref rec JOAO DA SILVA|100|31101001|237"),
                           QStringLiteral("Vlr ref rec juros JOAO DA SILVA|3|31101002|237")}));
    // The audit trail has one row for the whole 103, not one for each credit.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(operacao, '|', valor, '|', obs) FROM rastro"))
                  .toString(),
              QStringLiteral("B|103|BAIXA MANUAL"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(Operador, '|', Data_Operacao) FROM financeiro "
                                    "LIMIT 1"))
                  .toString(),
              QStringLiteral("ADMIN|2024-05-20"));

    // Settled again from another window that loaded it before, with other
    // values (the same ones would change nothing even unguarded): refused.
    in.valorpago = QStringLiteral("90,00");
    in.pgto = QStringLiteral("21/05/2024");
    // A new ReceivableSettlement is used, so the refusal rests on what the database holds and not
    // on anything the first object remembers.
    EXPECT_EQ(ReceivableSettlement(*db).settle(in).outcome,
              ReceivableSettlement::Outcome::ChangedElsewhere);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valorpago FROM docreceber WHERE cod = ?"), {cod}).toDouble(),
        103.0);
    // The refused call leaves the two credits and the single audit row of the first settlement as
    // they were.
    EXPECT_EQ(credits().size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
}

TEST_F(ReceivableSettlementTest, ProposedAmountsLeaveTheChargesUncollected) {
    auto in = input();
    in.planojuros = QStringLiteral("3.1.1.01.002 JUROS RECEBIDOS");
    // 100,00 paid against 100,00 net leaves nothing for the 3,00 of charges. The title stores 0
    // for juros, and no interest credit appears although a plan for it is given.
    ReceivableSettlement(*db).settle(in);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT juros FROM docreceber")).toDouble(), 0.0);
    EXPECT_EQ(credits(), QStringList{QStringLiteral("Vlr ref rec JOAO DA SILVA|100|31101001|237")});
}

TEST_F(ReceivableSettlementTest, PartialPaymentSplitsTheRest) {
    auto in = input();
    in.valorpago = QStringLiteral("60,00");
    in.juros.clear();
    in.split = true;
    // isPartial() is static and reads only the form: 60,00 is above zero and below the net 100,00.
    ASSERT_TRUE(ReceivableSettlement::isPartial(in));
    const auto r = ReceivableSettlement(*db).settle(in);
    // No other title of this family exists yet, so the remainder takes the first suffix, /01.
    EXPECT_EQ(r.newDoc, QStringLiteral("4521/01"));
    QSqlQuery q = run(QStringLiteral("SELECT liquido, valorpago, valor FROM docreceber WHERE cod = "
                                     "?"),
                      {cod});
    ASSERT_TRUE(q.next());
    // The settled title's net amount is cut from 100 to the 60 received, so that it is closed in
    // full, while valor keeps the original 100.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 100.0);
    q = run(QStringLiteral("SELECT liquido, valor, pgto, emissao, vencto, obs, cliente, tipo FROM "
                           "docreceber WHERE doc = '4521/01'"));
    ASSERT_TRUE(q.next());
    // The remainder, 100 - 60 = 40, is both the net amount and the face value of the new title.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 40.0);
    EXPECT_TRUE(q.value(2).isNull()) << "open";
    // The new title is issued on the day of the payment but keeps the old due date, so it is born
    // ten days overdue and its delay still counts from the original date.
    EXPECT_EQ(q.value(3).toDate(), kToday);
    EXPECT_EQ(q.value(4).toDate(), kToday.addDays(-10));
    // The note names the title it came from with that title's original value of 100,00, not the
    // remainder.
    EXPECT_EQ(q.value(5).toString(),
              QStringLiteral("DOC. GERADO POR PAGTO. POR CONTA DO DOC. 4521 - VLR R$ 100,00"));
    EXPECT_EQ(q.value(6).toInt(), 10);
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("DP"));
    // A part payment is worded "por conta" in the cash entry, unlike a full settlement.
    EXPECT_EQ(credits(),
              QStringList{QStringLiteral("Vlr ref rec por conta JOAO DA SILVA|60|31101001|237")});
}

// "4521" and "4521/01" settled in part at once, each from its own terminal:
// both would take "4521/02" unless the second waits for the first's commit.
TEST_F(ReceivableSettlementTest, TwoPartialSettlementsOfOneFamilyDrawTwoNumbers) {
    // This title takes /01 of the same family, so the next free numbers are /02 and /03.
    const int other = title(10, QStringLiteral("4521/01"), QStringLiteral("DP"), kToday, 70);
    std::optional<NamedLock> holder;
    // The lock name is built from the table and the client, not from the title. Holding it for
    // client 10 therefore stops both settlements, though they settle different titles. The
    // optional lets the callback below release it at a chosen moment.
    holder.emplace(db->ZConnection1, DocumentSplit::lockName(QStringLiteral("docreceber"), 10));

    QString numbers[2];
    QString errors[2];
    // Run once for each settlement. A database connection must not be shared between threads, so
    // each run opens its own Tdm, and each writes only to its own slot of numbers and errors.
    auto settle = [&](int i, std::atomic<qlonglong>& session) {
        try {
            Tdm own(test::TestDatabase::shared().settings());
            // Session settings on the server are not shared between connections, so this one needs
            // its date pinned for itself.
            pinServerDate(own);
            // Publishes the server's id for this connection, so that the waiting helper can tell
            // which session to look for among the blocked ones.
            session =
                own.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            auto in = input();
            // The second run pays 40,00 of 70,00 on "4521/01", the first 40,00 of 100,00 on
            // "4521". Both are partial, so both need a new number.
            if (i == 1) {
                in.cod = other;
                in.doc = QStringLiteral("4521/01");
                in.liquido = QStringLiteral("70,00");
            }
            in.valorpago = QStringLiteral("40,00");
            in.juros.clear();
            in.split = true;
            numbers[i] = ReceivableSettlement(own).settle(in).newDoc;
        } catch (const std::exception& e) {
            // Kept as text, so that a failure in a settlement is reported by the assertions below
            // with its own message.
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    // The lock is released from the callback, once both settlements are queued on it. Released
    // earlier, one could finish before the other had started, and the test would pass without any
    // contest for the number.
    EXPECT_TRUE(test::runTwoWaiting(db->ZConnection1, test::WaitOn::NamedLock, settle, [&] {
        holder.reset();
    })) << "both settlements should wait for the client's numbers";

    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    EXPECT_NE(numbers[0], numbers[1]);
    // Which settlement gets /02 and which /03 depends on who is served first, so only the pair is
    // checked.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT doc) FROM docreceber WHERE doc IN "
                                   "('4521/02', '4521/03')")),
              2);
}

// The settlement takes its title, then waits to add the remainder behind a
// raw session's lock on the end of the titles; the raw session then asks for
// the title. The server ends the settlement, the lighter of the two, and it
// runs again once the raw session has committed: the client's lock taken
// again, the title settled once, one remainder number drawn.
TEST_F(ReceivableSettlementTest, ADeadlockedSplitRunsAgainAndDrawsOneNumber) {
    Connection raw;
    raw.setSettings(test::TestDatabase::shared().settings());
    // Keeps the locks taken below until the commit; outside a transaction each statement would
    // release its own at once.
    TransactionGuard rawTx(raw);
    // The fifty rows make this transaction the heavier one: InnoDB resolves a deadlock by rolling
    // back the transaction that has changed fewer rows. The sequence table seq_1_to_50 is a
    // MariaDB feature, and the clients get the codes 101 to 150.
    raw.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) SELECT 100 + seq, 'F', "
                           "CONCAT('CLIENTE ', seq) FROM seq_1_to_50"));
    // No title has a higher code, yet under InnoDB's default isolation the locking read still
    // locks the gap after the last one, so inserting a new title has to wait. The row of cod
    // itself stays free for the settlement to take first.
    raw.run(QStringLiteral("SELECT cod FROM docreceber WHERE cod > ? FOR UPDATE"), {cod});

    // Retries from earlier tests may already be in the counter, so only the difference is
    // compared.
    const long long retriesBefore = TransactionRetries();
    // Written by the settling thread and read by this one while it waits; 0 means the connection
    // is not open yet.
    std::atomic<qlonglong> session{0};
    ReceivableSettlement::Result result;
    QString error;
    std::thread settling([&] {
        try {
            Tdm own(test::TestDatabase::shared().settings());
            session =
                own.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            auto in = input();
            in.valorpago = QStringLiteral("60,00");
            in.juros.clear();
            in.split = true;
            result = ReceivableSettlement(own).settle(in);
        } catch (const std::exception& e) {
            // An exception leaving a thread's function ends the whole program, so it is carried
            // out as text.
            error = QString::fromUtf8(e.what());
        }
    });
    // The settlement must already hold the title and be blocked on the insert before the next
    // step. If the raw session asked for the title too early, it would simply get it, and there
    // would be a plain wait instead of a deadlock.
    ASSERT_TRUE(test::waitForLockWaits(db->ZConnection1, {&session}))
        << "the settlement should wait to add the remainder";
    // Closes the circle: the settlement holds the title and wants the gap, this session holds the
    // gap and wants the title. It can go on once the server has rolled the settlement back.
    raw.run(QStringLiteral("SELECT pgto FROM docreceber WHERE cod = ? FOR UPDATE"), {cod});
    // The commit has to precede the join: the second attempt needs both the title and the gap,
    // which are locked until then.
    rawTx.commit();
    // result and error belong to the other thread until it has ended, so nothing reads them
    // earlier.
    settling.join();

    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(TransactionRetries() - retriesBefore, 1);
    // The first attempt was rolled back with all it had written, so the second finds /01 still
    // free.
    EXPECT_EQ(result.newDoc, QStringLiteral("4521/01"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc LIKE '4521/%'")), 1);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE doc = '4521/01'")).toDouble(),
        40.0);
    // One credit and one audit row: the first attempt left nothing behind that the second would
    // double.
    EXPECT_EQ(credits(),
              QStringList{QStringLiteral("Vlr ref rec por conta JOAO DA SILVA|60|31101001|237")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM clientes WHERE codigo > 100")), 50)
        << "the raw session's own work committed";
}

TEST_F(ReceivableSettlementTest, AFailedSplitUndoesTheWholeConfirmation) {
    // The new title cannot be inserted: the settlement, its audit row and
    // its credit go with it.
    run(QStringLiteral("CREATE TRIGGER no_split BEFORE INSERT ON docreceber FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    auto in = input();
    in.valorpago = QStringLiteral("60,00");
    in.split = true;
    // Throws instead of returning an outcome: by then the settlement's own writes are under way,
    // and the exception takes them all back.
    EXPECT_THROW(ReceivableSettlement(*db).settle(in), SplitError);
    // A trigger is part of the schema and would refuse later inserts into docreceber too. It also
    // has to be gone here, so that the next refusal comes from the length of the number.
    run(QStringLiteral("DROP TRIGGER no_split"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT pgto FROM docreceber")).isNull());
    // Back to 100,00, not left at the 60,00 a split would have written.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT liquido FROM docreceber")).toDouble(), 100.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // A number too long for the column is refused the same way.
    run(QStringLiteral("UPDATE docreceber SET doc = '123456789012/99'"));
    // The suffix already stands at 99, so counting on needs a third digit, on a number that is 15
    // characters long as it is.
    in.doc = QStringLiteral("123456789012/99");
    EXPECT_THROW(ReceivableSettlement(*db).settle(in), SplitError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
}

TEST_F(ReceivableSettlementTest, RefusalsWriteNothing) {
    ReceivableSettlement s(*db);
    auto in = input();
    in.planoconta.clear();
    // A blank plan comes back as an outcome; an unreadable amount, further down, is thrown.
    EXPECT_EQ(s.settle(in).outcome, ReceivableSettlement::Outcome::MissingFields);
    in = input();
    in.conta = QStringLiteral("ITAU");
    EXPECT_EQ(s.settle(in).outcome, ReceivableSettlement::Outcome::UnknownAccount);
    in = input();
    in.desconto = QStringLiteral("abc");
    // Only the refusal matters here; the exact message for each field is checked in
    // AMalformedAmountIsRefusedByItsField.
    EXPECT_ANY_THROW(s.settle(in));
    // An amount paid of zero or less is no payment, in part or whole.
    for (const char* paid : {"-10,00", "0,00"}) {
        in = input();
        in.valorpago = QString::fromLatin1(paid);
        // Asking for the split shows that the amount alone decides: 0,00 is below the net 100,00
        // and still is not partial.
        in.split = true;
        EXPECT_FALSE(ReceivableSettlement::isPartial(in)) << paid;
        // A negative amount paid gives this outcome, whereas a negative interest or discount is
        // thrown with the message about the allowed range.
        EXPECT_EQ(s.settle(in).outcome, ReceivableSettlement::Outcome::InvalidAmount) << paid;
    }
    // Checked once after all the refused calls, so a write by any one of them shows up here.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT pgto FROM docreceber")).isNull());
}

// An amount that holds no number in the shop's format is refused by its
// field's caption before anything is written: read digit by digit, "1O3,00"
// would settle 13,00 and leave a remainder of 87,00. The same goes for a
// cancellation.
TEST_F(ReceivableSettlementTest, AMalformedAmountIsRefusedByItsField) {
    const struct {
        // Pointer to the form's field that receives the bad text, so one loop covers them all.
        QString ReceivableSettlement::Input::*field;
        // The dot only groups thousands, so "100.00" and "1.0" fail for lacking three digits after
        // it; "2,0,0" has two decimal commas, and the others hold a letter O for a zero. The last
        // three are well-formed numbers outside 0,00 to 999.999.999,99.
        const char* typed;
        const char* message;
    } cases[] = {
        {&ReceivableSettlement::Input::valorpago, "1O3,00",
         "Valor Pagto R$: '1O3,00' não é um número válido (use o formato 1.234,56)"},
        {&ReceivableSettlement::Input::liquido, "100.00",
         "Liquido R$: '100.00' não é um número válido (use o formato 1.234,56)"},
        {&ReceivableSettlement::Input::juros, "3,O0",
         "Juros R$: '3,O0' não é um número válido (use o formato 1.234,56)"},
        {&ReceivableSettlement::Input::multa, "2,0,0",
         "Multa R$: '2,0,0' não é um número válido (use o formato 1.234,56)"},
        {&ReceivableSettlement::Input::desconto, "1.0",
         "Desconto R$: '1.0' não é um número válido (use o formato 1.234,56)"},
        // Money past its bounds, whichever window sent it.
        {&ReceivableSettlement::Input::valorpago, "1.500.000.000,00",
         "Valor Pagto R$: valor inválido, informe de 0,00 até 999.999.999,99"},
        {&ReceivableSettlement::Input::juros, "-3,00",
         "Juros R$: valor inválido, informe de 0,00 até 999.999.999,99"},
        {&ReceivableSettlement::Input::desconto, "-1,00",
         "Desconto R$: valor inválido, informe de 0,00 até 999.999.999,99"},
    };
    ReceivableSettlement s(*db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto in = input();
        in.valorpago = QStringLiteral("60,00");
        in.planojuros = QStringLiteral("3.1.1.01.002 JUROS RECEBIDOS");
        in.split = true;
        // Comes after the valid values, so that a case for valorpago replaces the 60,00 and
        // exactly one field is wrong.
        in.*c.field = QString::fromUtf8(c.typed);
        EXPECT_EQ(test::conversionRefusal([&] { s.settle(in); }), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT pgto FROM docreceber")).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // The cancellation needs a settled title, so this one goes through; it also leaves one credit
    // and one audit row.
    ASSERT_EQ(s.settle(input()).outcome, ReceivableSettlement::Outcome::Done);
    const auto cancel = cancelInput(QStringLiteral("1OO,00"));
    EXPECT_EQ(test::conversionRefusal([&] { s.cancel(cancel, QStringLiteral("ADMIN")); }),
              QStringLiteral("Valor Pagto R$: '1OO,00' não é um número válido (use o formato "
                             "1.234,56)"));
    // Still settled, with just the credit and the audit row of the settlement: the refused
    // cancellation reversed nothing.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT pgto FROM docreceber")).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
}

TEST_F(ReceivableSettlementTest, Cancellation) {
    auto in = input();
    in.valorpago = QStringLiteral("103,00");
    // The fine and the source document are filled so that the cancellation has one column to keep
    // and one more to clear.
    in.multa = QStringLiteral("2,00");
    in.docorigem = QStringLiteral("X1");
    ReceivableSettlement(*db).settle(in);

    auto c = cancelInput(QStringLiteral("103,00"));

    run(QStringLiteral("INSERT INTO usuarios (nome, senha, contasreceber) VALUES ('ANA', 'x', "
                       "'6')"));
    // ANA exists but lacks the right to cancel; the same valid form goes through for ADMIN below.
    EXPECT_EQ(ReceivableSettlement(*db).cancel(c, QStringLiteral("ANA")).outcome,
              ReceivableSettlement::Outcome::NotAllowed);
    c.conta = QStringLiteral("NENHUMA");
    EXPECT_EQ(ReceivableSettlement(*db).cancel(c, QStringLiteral("ADMIN")).outcome,
              ReceivableSettlement::Outcome::UnknownAccount);
    c.conta = QStringLiteral("BRADESCO");
    ASSERT_EQ(ReceivableSettlement(*db).cancel(c, QStringLiteral("ADMIN")).outcome,
              ReceivableSettlement::Outcome::Done);
    run(QStringLiteral("DELETE FROM usuarios WHERE nome = 'ANA'"));

    QSqlQuery q =
        run(QStringLiteral(
                "SELECT conta, planoconta, pgto, juros, planojuros, desconto, valorpago, obsI, "
                "docorigem, multa FROM docreceber WHERE cod = ?"),
            {cod});
    ASSERT_TRUE(q.next());
    // The first nine columns of the SELECT are those a cancellation clears and multa comes last,
    // at index 9. A column added to the query must respect that order.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(q.value(i).isNull()) << i;
    EXPECT_DOUBLE_EQ(q.value(9).toDouble(), 2.0) << "the fine stays";
    q = run(QStringLiteral("SELECT historico, debito, credito, Operador, conta, planoconta FROM "
                           "financeiro WHERE tipo = 'D'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Vlr ref cancelamento da baixa JOAO DA SILVA"));
    // The reversal is one debit for the whole 103,00 received, charges included.
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 103.0);
    EXPECT_TRUE(q.value(2).isNull());
    // The reversal carries no operator, unlike the settlement's credit, which is stored with
    // ADMIN.
    EXPECT_TRUE(q.value(3).isNull());
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("237"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("31101001"));
    EXPECT_FALSE(q.next());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(valor, '|', obs) FROM rastro WHERE operacao = "
                                    "'C'"))
                  .toString(),
              QStringLiteral("103|ERRO"));
    // Cancelled again from another window while the open title carries a
    // note of its own: refused, and the note stays.
    run(QStringLiteral("UPDATE docreceber SET obsI = 'RENEGOCIAR' WHERE cod = ?"), {cod});
    // A cancellation clears obsI, as checked above, so without the refusal the note would be lost.
    EXPECT_EQ(ReceivableSettlement(*db).cancel(c, QStringLiteral("ADMIN")).outcome,
              ReceivableSettlement::Outcome::ChangedElsewhere);
    EXPECT_EQ(scalar(QStringLiteral("SELECT obsI FROM docreceber WHERE cod = ?"), {cod}).toString(),
              QStringLiteral("RENEGOCIAR"));
    // No second debit either: repeating it would take the 103,00 out of the account twice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE tipo = 'D'")), 1);
}

} // namespace
