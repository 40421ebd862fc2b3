// The registry of tills and bank accounts with their year rows, against the
// private server: the year grid, a new account with its opening balance, a
// change, a deletion that leaves the movements, and the start of a new year
// that leaves nothing half done.
#include "platform/core/AppError.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/Refusals.h"
#include "tests/support/ServerState.h"
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/CurrentAccounts.h"
#include "treasury/MonthlyProcessing.h"

#include <atomic>
#include <thread>

using namespace qv;

namespace {

// The helpers read the tables back as one string per row, the columns joined by "|" and a NULL
// shown as nothing, so "2024|1000||" means an opening of 1000 and both months never written. No
// test here inserts BB1 into contascorrente, though several change or delete it: they count on the
// fixture for that account.
class CurrentAccountsTest : public test::TreasuryFixture {
public:
    // A complete, valid set of texts for an account BB2, which each test bends in one or two
    // fields. convenio, agenciaccd and contacontabil stay unset on purpose of the later checks: an
    // insertion leaves them empty, a change stores 0 or the text given. The opening is in
    // Brazilian notation, so "1.000,00" is read as 1000.
    AccountTexts bank() const {
        AccountTexts t;
        t.conta = QStringLiteral("BB2");
        t.descricao = QStringLiteral("BRADESCO");
        t.carteira = QStringLiteral("9");
        t.N_Numero = QStringLiteral("1500");
        t.banco = QStringLiteral("237");
        t.agencia = QStringLiteral("1234");
        t.agenciad = QStringLiteral("5");
        t.contacorrente = QStringLiteral("98765");
        t.contacorrented = QStringLiteral("X");
        t.AgenciaCC = QStringLiteral("1234/98765");
        t.pathretorno = QStringLiteral("C:/RETORNO");
        t.SaldoAnt = QStringLiteral("1.000,00");
        return t;
    }
    // Gives an empty list when the account is not registered, which is how the tests check that
    // nothing was written. The expected strings follow this column order, so a column added here
    // shifts every one of them.
    QStringList account(const char* conta) {
        return rows(QStringLiteral("SELECT conta, descricao, carteira, N_Numero, convenio, banco, "
                                   "agencia, agenciad, contacorrente, contacorrented, AgenciaCC, "
                                   "agenciaccd, pathretorno, contacontabil FROM contascorrente "
                                   "WHERE conta = ?"),
                    {QString::fromLatin1(conta)});
    }
    // Of the twelve months only January's credit and February's debit are read, which is enough to
    // see whether a start or a change touched the months. The order by year lets a test take the
    // latest year with last().
    QStringList years(const char* conta) {
        return rows(QStringLiteral("SELECT ano, SaldoAnt, cred1, deb2 FROM contascorrente_saldo "
                                   "WHERE conta = ? ORDER BY ano"),
                    {QString::fromLatin1(conta)});
    }
    QStringList audit() {
        return rows(QStringLiteral("SELECT rotina, operacao, historico FROM rastro"));
    }
};

TEST_F(CurrentAccountsTest, TheYearGrid) {
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1, "
                       "cred2, deb2) VALUES ('BB1', '2024', 100, 50, 30, 0, 20)"));
    CurrentAccounts accounts(*db);
    const YearBalances b = accounts.yearBalances(QStringLiteral("BB1"), QStringLiteral("2024"));
    EXPECT_EQ(b.SaldoAnt, QStringLiteral("100,00"));
    EXPECT_EQ(b.entradas[0], QStringLiteral("50,00"));
    EXPECT_EQ(b.saidas[1], QStringLiteral("20,00"));
    // The balances run from the opening month by month: 100 + 50 - 30 = 120 in January, then 120 +
    // 0 - 20 = 100 in February. The other months are NULL in the row and count as zero, so
    // December still shows 100.
    EXPECT_EQ(b.saldos[0], QStringLiteral("120,00"));
    EXPECT_EQ(b.saldos[1], QStringLiteral("100,00"));
    EXPECT_EQ(b.saldos[11], QStringLiteral("100,00"));
    EXPECT_EQ(b.entradas[11], QStringLiteral("0,00"));
    // A year without a row, an empty year and a year that is no number all answer with a grid of
    // zeros instead of an error.
    for (const char* ano : {"2023", "", "20x4"}) {
        SCOPED_TRACE(ano);
        const YearBalances none =
            accounts.yearBalances(QStringLiteral("BB1"), QString::fromLatin1(ano));
        EXPECT_EQ(none.SaldoAnt, QStringLiteral("0,00"));
        EXPECT_EQ(none.saldos[11], QStringLiteral("0,00"));
    }
    // The list counts from 0, so index 1 is February.
    EXPECT_EQ(CurrentAccounts::monthParts().at(1), QStringLiteral("Fev"));
}

TEST_F(CurrentAccountsTest, ANewAccountWithItsOpeningBalance) {
    CurrentAccounts accounts(*db);
    AccountTexts t = bank();
    t.conta = QStringLiteral("BB3");
    t.descricao = QStringLiteral("BANCO TRES");
    ASSERT_EQ(accounts.insert(t, QStringLiteral("2024")), CurrentAccounts::Outcome::Saved);
    // The unset convenio, agenciaccd and contacontabil come back as nothing between the bars. A
    // change treats the same empty number fields differently and stores 0.
    EXPECT_EQ(account("BB3"), QStringList{QStringLiteral("BB3|BANCO TRES|9|1500||237|1234|5|98765|"
                                                         "X|1234/98765||C:/RETORNO|")})
        << "empty number fields stay empty";
    EXPECT_EQ(years("BB3"), QStringList{QStringLiteral("2024|1000||")});
    EXPECT_EQ(audit(), QStringList{QStringLiteral("CONTAS CORRENTE|I|BB3 BANCO TRES")});
    // Callers go on working with the shared dataset's current row, so the insertion has to leave
    // it on BB3 and not on whatever row it stood on before.
    EXPECT_EQ(db->ContasCorrente.fieldByName(QStringLiteral("conta")).asString(),
              QStringLiteral("BB3"))
        << "the registry stands on the new account";

    // Without an opening balance no year row is made.
    t = bank();
    t.SaldoAnt.clear();
    ASSERT_EQ(accounts.insert(t, QStringLiteral("2024")), CurrentAccounts::Outcome::Saved);
    EXPECT_TRUE(years("BB2").isEmpty());

    // A code already registered is reported as an outcome, not thrown. The audit count stays at 2,
    // one row for BB3 and one for the first BB2, so the refused attempt leaves no trace there.
    EXPECT_EQ(accounts.insert(t, QStringLiteral("2024")), CurrentAccounts::Outcome::Duplicate);
    EXPECT_EQ(count(QStringLiteral("rastro")), 2);
}

// The account, its year row and its audit row are one command: a year row
// the server refuses takes the account back.
TEST_F(CurrentAccountsTest, ANewAccountWhoseYearRowFailsLeavesNothing) {
    // SQLSTATE 45000 is the general user-defined error, so the insertion of the year row fails as
    // a server error would. It only fires because bank() carries an opening: without one, no year
    // row would be tried.
    run(QStringLiteral("CREATE TRIGGER refuse_year BEFORE INSERT ON contascorrente_saldo "
                       "FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    EXPECT_ANY_THROW(CurrentAccounts(*db).insert(bank(), QStringLiteral("2024")));
    // The expectation above does not end the test when it fails, so the trigger is dropped in
    // either case and cannot refuse the year rows of later tests.
    run(QStringLiteral("DROP TRIGGER refuse_year"));
    EXPECT_TRUE(account("BB2").isEmpty());
    EXPECT_TRUE(years("BB2").isEmpty());
    EXPECT_EQ(count(QStringLiteral("rastro")), 0);
}

TEST_F(CurrentAccountsTest, AFieldThatIsNoNumberWritesNothing) {
    // Each function spoils one number field of a fresh bank(), so a refusal can only come from
    // that field. For the opening, a lone "-" must be refused and not read as zero.
    for (const auto& change : std::vector<std::function<void(AccountTexts&)>>{
             [](AccountTexts& t) { t.banco = QStringLiteral("23A"); },
             [](AccountTexts& t) { t.N_Numero = QStringLiteral("x"); },
             [](AccountTexts& t) { t.SaldoAnt = QStringLiteral("-"); }}) {
        AccountTexts t = bank();
        change(t);
        EXPECT_ANY_THROW(CurrentAccounts(*db).insert(t, QStringLiteral("2024")));
    }
    AccountTexts t = bank();
    // These texts are valid again and hold an opening of 1.000,00, so the year alone is at fault:
    // the opening would have no year row to go to.
    EXPECT_ANY_THROW(CurrentAccounts(*db).insert(t, QStringLiteral("ano")))
        << "an opening balance needs a year";
    // An empty description is refused as well, even with a correct year and correct numbers.
    t.descricao.clear();
    EXPECT_ANY_THROW(CurrentAccounts(*db).insert(t, QStringLiteral("2024")));
    // Checked once after all five attempts: had any of them written the account, its year row or
    // its audit row before throwing, it would show here.
    EXPECT_TRUE(account("BB2").isEmpty());
    EXPECT_TRUE(years("BB2").isEmpty());
    EXPECT_EQ(count(QStringLiteral("rastro")), 0);
}

TEST_F(CurrentAccountsTest, AChangeStoresEveryColumnAndTheBalanceOfAYearWithARow) {
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1) "
                       "VALUES ('BB1', '2024', 5, 7)"));
    AccountTexts t = bank();
    t.conta = QStringLiteral("BB1");
    t.descricao = QStringLiteral("BB AGENCIA CENTRO");
    t.carteira.clear();
    t.agenciaccd = QStringLiteral("7");
    t.SaldoAnt = QStringLiteral("2.500,50");
    CurrentAccounts accounts(*db);
    accounts.change(t, QStringLiteral("2024"));
    // A change writes 0 for the empty number fields: the cleared carteira and the unset convenio
    // and contacontabil all read 0, where an insertion leaves the last two empty.
    EXPECT_EQ(account("BB1"), QStringList{QStringLiteral("BB1|BB AGENCIA CENTRO|0|1500|0|237|1234|"
                                                         "5|98765|X|1234/98765|7|C:/RETORNO|0")});
    // The opening goes from 5 to 2500.5 while the credit of 7 stays, so the change updates the
    // existing row and does not replace it.
    EXPECT_EQ(years("BB1"), QStringList{QStringLiteral("2024|2500.5|7|")});
    accounts.change(t, QStringLiteral("2023"));
    EXPECT_EQ(years("BB1"),
              (QStringList{QStringLiteral("2023|2500.5||"), QStringLiteral("2024|2500.5|7|")}))
        << "a figure typed for a year without a row makes it";
    EXPECT_EQ(audit().last(), QStringLiteral("CONTAS CORRENTE|A|BB1 BB AGENCIA CENTRO"));

    // current() gives the texts of the row the registry stands on, so the dataset is moved to BB1
    // first.
    db->ContasCorrente.locate(QStringLiteral("conta"), QStringLiteral("BB1"));
    const AccountTexts shown = accounts.current();
    EXPECT_EQ(shown.carteira, QStringLiteral("0"));
    // Both columns hold 0 after the change, but they are shown differently: carteira as "0",
    // contacontabil as an empty text.
    EXPECT_EQ(shown.contacontabil, QString()) << "empty below 1";
    EXPECT_EQ(shown.contacorrente, QStringLiteral("98765"));
    EXPECT_EQ(shown.N_Numero, QStringLiteral("1500"));
}

TEST_F(CurrentAccountsTest, ADeletionLeavesTheMovementsAndYears) {
    // The arguments are the account, the day, the kind, the credit and the debit; {} leaves the
    // amount of the other side out. This one is a credit of 10.
    movement("BB1", QDate(2024, 3, 1), "C", 10, {});
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano) VALUES ('BB1', '2024')"));
    // The removal needs no more than the code and the description: the code selects the row, and
    // the two together make the text of the audit row.
    AccountTexts shown;
    shown.conta = QStringLiteral("BB1");
    shown.descricao = QStringLiteral("BANCO DO BRASIL");
    CurrentAccounts(*db).remove(shown);
    EXPECT_TRUE(account("BB1").isEmpty());
    EXPECT_EQ(count(QStringLiteral("financeiro")), 1);
    EXPECT_EQ(years("BB1").size(), 1);
    EXPECT_EQ(audit(), QStringList{QStringLiteral("CONTAS CORRENTE|E|BB1 BANCO DO BRASIL")});
}

// A year row made by the processing holds no opening and shows it empty, so
// that saving the account does not pass for the year's start; a year with
// no row shows 0,00 and the 0,00 saved with the account makes no row.
TEST_F(CurrentAccountsTest, AnOpeningIsStoredOnlyWhenTyped) {
    CurrentAccounts accounts(*db);
    AccountTexts t = bank();
    t.conta = QStringLiteral("BB1");
    // The figure shown is handed back unchanged, as when a clerk opens an account and saves it
    // without touching the opening.
    t.SaldoAnt = accounts.yearBalances(QStringLiteral("BB1"), QStringLiteral("2023")).SaldoAnt;
    EXPECT_EQ(t.SaldoAnt, QStringLiteral("0,00"));
    // Zero for a year without a row counts as nothing typed. Otherwise each account merely looked
    // at and saved would gain a year row with an opening of 0.
    accounts.change(t, QStringLiteral("2023"));
    EXPECT_TRUE(years("BB1").isEmpty()) << "the figure shown for a year without a row";

    // The row has a January credit of 3 and a NULL opening, the state the processing leaves when a
    // month is processed before the year has an opening.
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, cred1) "
                       "VALUES ('BB1', '2024', 3)"));
    YearBalances b = accounts.yearBalances(QStringLiteral("BB1"), QStringLiteral("2024"));
    // The opening's text is empty, so a NULL can be told from a stored 0, while the balances still
    // count it as zero: 0 + 3 = 3,00.
    EXPECT_EQ(b.SaldoAnt, QString());
    EXPECT_EQ(b.saldos[0], QStringLiteral("3,00"));
    t.SaldoAnt = b.SaldoAnt;
    // An empty text leaves the NULL in place, and the year still counts as one without an opening.
    accounts.change(t, QStringLiteral("2024"));
    EXPECT_EQ(years("BB1"), QStringList{QStringLiteral("2024||3|")});
    // The same "0,00" that made no row for 2023 is stored here, because 2024 has a row and its
    // opening was shown empty: the zero must have been typed.
    t.SaldoAnt = QStringLiteral("0,00");
    accounts.change(t, QStringLiteral("2024"));
    EXPECT_EQ(years("BB1"), QStringList{QStringLiteral("2024|0|3|")}) << "typed, it is stored";
    b = accounts.yearBalances(QStringLiteral("BB1"), QStringLiteral("2024"));
    EXPECT_EQ(b.SaldoAnt, QStringLiteral("0,00"));

    // A figure other than zero for a year without a row can only have been typed, so it makes the
    // row.
    t.SaldoAnt = QStringLiteral("500,00");
    accounts.change(t, QStringLiteral("2025"));
    EXPECT_EQ(years("BB1").last(), QStringLiteral("2025|500||"))
        << "typed for a year without a row";
}

TEST_F(CurrentAccountsTest, ANewYearKeepsTheNextYearsMonthsOrWritesNothing) {
    // 2025's opening was carried before.
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb2, "
                       "SaldoAntTransportado) VALUES ('BB1', '2024', 100, 50, 20, 0), "
                       "('BB1', '2025', 1, 900, 800, 1)"));
    // The two movements equal the stored cred1 and deb2. The start processes months again from the
    // movements, so without them the 50 and the 20 compared below would not survive.
    movement("BB1", QDate(2024, 1, 8), "C", 50, {});
    movement("BB1", QDate(2024, 2, 9), "D", {}, 20);
    CurrentAccounts accounts(*db);
    // While 2024 runs (the fixture's clock), it has no balance to carry.
    try {
        // If no error comes, ADD_FAILURE records the failure without throwing, so the handler
        // below does not take it for the refusal.
        accounts.startNextYear(QStringLiteral("BB1"), QStringLiteral("2024"));
        ADD_FAILURE() << "a year still running was closed";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O ano de 2024 ainda não terminou")));
    }
    // From February 2025 the year 2024 is over, so the start now gets past the refusal above.
    Clock::setFixed(QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
    // Refusing the audit row makes the start fail with part of its work done, which shows whether
    // the months, the carried opening and the audit row are undone together.
    run(QStringLiteral("CREATE TRIGGER refuse_audit BEFORE INSERT ON rastro FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'"));
    EXPECT_ANY_THROW(accounts.startNextYear(QStringLiteral("BB1"), QStringLiteral("2024")));
    run(QStringLiteral("DROP TRIGGER refuse_audit"));
    EXPECT_EQ(years("BB1"),
              (QStringList{QStringLiteral("2024|100|50|20"), QStringLiteral("2025|1|900|800")}))
        << "next year's row as it was";
    // December has no movement, so processing it writes 0 and not NULL. A NULL after the failure
    // therefore proves that the processed months were rolled back, which the columns read by
    // years() could not show.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT cred12 FROM contascorrente_saldo WHERE ano = '2024'"))
                    .isNull())
        << "the months processed first are undone too";

    // 100 + 50 - 20 = 130. With the trigger gone, the same call succeeds from the state the failed
    // one left.
    EXPECT_DOUBLE_EQ(accounts.startNextYear(QStringLiteral("BB1"), QStringLiteral("2024")).december,
                     130.0);
    // Only the opening of 2025 changes, from 1 to 130. It may be replaced because it is marked as
    // carried in SaldoAntTransportado; the months 900 and 800 stay.
    EXPECT_EQ(years("BB1"),
              (QStringList{QStringLiteral("2024|100|50|20"), QStringLiteral("2025|130|900|800")}));
    EXPECT_EQ(audit(),
              QStringList{QStringLiteral("CONTAS CORRENTE|I|BB1 - Inicio do Novo Ano Contábil")});
}

// A typed opening of the next year is not replaced by the start of the year:
// it is returned, with December's figure, for the clerk; nothing is carried.
TEST_F(CurrentAccountsTest, ANewYearLeavesATypedOpeningToTheClerk) {
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb2) "
                       "VALUES ('BB1', '2024', 100, 50, 20), ('BB1', '2025', 500, 900, 800)"));
    movement("BB1", QDate(2024, 1, 8), "C", 50, {});
    movement("BB1", QDate(2024, 2, 9), "D", {}, 20);
    Clock::setFixed(QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
    const CurrentAccounts::Carry carry =
        CurrentAccounts(*db).startNextYear(QStringLiteral("BB1"), QStringLiteral("2024"));
    // The 2025 row was inserted without the carried mark, so its 500 counts as typed. The start
    // still works out December, 100 + 50 - 20 = 130, and returns both figures so that they can be
    // compared.
    ASSERT_EQ(carry.toConfirm.size(), 1);
    EXPECT_EQ(carry.toConfirm.front().ano, 2025);
    EXPECT_DOUBLE_EQ(carry.toConfirm.front().typed, 500.0);
    EXPECT_DOUBLE_EQ(carry.toConfirm.front().closing, 130.0);
    // The year was not started, so there is no audit row either: one would say that 2025 had been
    // opened.
    EXPECT_EQ(years("BB1").last(), QStringLiteral("2025|500|900|800"));
    EXPECT_TRUE(audit().isEmpty());
}

// The opening carried is December's real balance, whatever months of the
// year the account's row does not hold as the cash book stands: the
// confirmation names them (never processed, or changed since), and the start
// processes them, the account's own, before it carries.
TEST_F(CurrentAccountsTest, ANewYearProcessesTheMonthsBehindFirst) {
    // The lists hold the months, 1 to 12, that yearStart must report, and they also drive the
    // setup, so each case states its fault and its expected answer once.
    struct Case {
        const char* name;
        // Months whose columns stay NULL in the row, whether or not they have movements.
        QList<int> unprocessed;
        // Months whose stored sums no longer equal the movements, here because of a debit entered
        // after the sums were stored.
        QList<int> changed;
        int quiet;         // a month without a movement (0: none)
        const char* named; // the confirmation's first line; empty: none
    };
    // Every case: 2024 opened with 100,00, each month processed with a
    // credit of 10 on the 10th but for what the case undoes.
    const Case cases[] = {
        {"every month as it stands", {}, {}, 0, ""},
        {"a month with no movement never processed",
         {6},
         {},
         6,
         "Junho de 2024 ainda não foi "
         "processado na conta BB1: ele será processado agora."},
        {"a month changed by a late movement",
         {},
         {3},
         0,
         "Março de 2024 mudou depois de processado "
         "na conta BB1: ele será processado agora."},
        {"months of both kinds",
         {1, 2, 3, 11},
         {7, 12},
         0,
         "Janeiro a Março e Novembro de 2024 ainda "
         "não foram processados e Julho e Dezembro de 2024 mudaram depois de processados na conta "
         "BB1: eles serão processados agora, em ordem."},
    };
    // 2024 has just ended, so its start is allowed and all twelve months can be judged.
    Clock::setFixed(QDateTime(QDate(2025, 1, 4), QTime(9, 0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("DELETE FROM contascorrente_saldo"));
        run(QStringLiteral("DELETE FROM financeiro"));
        run(QStringLiteral("DELETE FROM rastro"));
        run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt) VALUES "
                           "('BB1', '2024', 100), ('CX', '2024', 5)"));
        for (int m = 1; m <= 12; ++m) {
            // The quiet month gets no movement but still has to be reported as unprocessed: the
            // NULL columns decide, not the presence of movements.
            if (m != c.quiet)
                movement("BB1", QDate(2024, m, 10), "C", 10, {});
            // Writes the sums by hand as processing would have stored them, credit 10 and debit 0;
            // %1 puts the month number into both column names. Months left out stay NULL.
            if (!c.unprocessed.contains(m))
                run(QStringLiteral("UPDATE contascorrente_saldo SET cred%1 = 10, deb%1 = 0 "
                                   "WHERE conta = 'BB1'")
                        .arg(m));
            // The day is the first of the next month less one, so March gives the 31st. The stored
            // debit stays 0 while the movements now sum to 4, and that difference marks the month
            // as changed.
            if (c.changed.contains(m))
                // The late movement: a debit of the last day.
                movement("BB1", QDate(2024, m, 1).addMonths(1).addDays(-1), "D", {}, 4);
        }
        // The till has a month of its own never processed, which the
        // bank's start leaves alone.
        movement("CX", QDate(2024, 5, 2), "C", 33, {});
        CurrentAccounts accounts(*db);
        const YearStart start = accounts.yearStart(QStringLiteral("BB1"), QStringLiteral("2024"));
        EXPECT_EQ(start.unprocessed, c.unprocessed);
        EXPECT_EQ(start.changed, c.changed);
        const QString named = QString::fromUtf8(c.named);
        // The sentence naming the months is a line of its own before the usual question. When
        // every month stands there is no line break, indexOf gives -1 and the expected text is
        // empty.
        const int cut = start.question.indexOf(QLatin1Char('\n'));
        EXPECT_EQ(cut < 0 ? QString() : start.question.left(cut), named);
        EXPECT_TRUE(start.question.endsWith(QStringLiteral("Saldo Final de Dezembro de 2024 será o "
                                                           "Saldo Anterior de 2025, possibilitando "
                                                           "o inicio de um novo ano contábil. "
                                                           "Confirma Procedimento?")));

        // Worked out from the movements alone, not from the year row, so it checks the carried
        // figure independently. The four cases give 220, 210 with the quiet month, 216 with one
        // late debit of 4, and 212 with two.
        const double real = scalar(QStringLiteral("SELECT 100 + SUM(COALESCE(credito, 0)) - "
                                                  "SUM(COALESCE(debito, 0)) FROM financeiro "
                                                  "WHERE conta = 'BB1'"))
                                .toDouble();
        EXPECT_DOUBLE_EQ(
            accounts.startNextYear(QStringLiteral("BB1"), QStringLiteral("2024")).december, real);
        EXPECT_EQ(scalar(QStringLiteral("SELECT SaldoAnt FROM contascorrente_saldo WHERE conta = "
                                        "'BB1' AND ano = '2025'"))
                      .toDouble(),
                  real);
        // Asked again, the year has no month behind: the start stored the sums it processed and
        // did not just add them up for the opening.
        const YearStart after = accounts.yearStart(QStringLiteral("BB1"), QStringLiteral("2024"));
        EXPECT_TRUE(after.unprocessed.isEmpty() && after.changed.isEmpty()) << "all processed";
        // The till keeps its NULL May and gets no 2025 row, so the start is limited to the account
        // it was asked for.
        EXPECT_EQ(rows(QStringLiteral("SELECT ano, SaldoAnt, cred5 FROM contascorrente_saldo "
                                      "WHERE conta = 'CX' ORDER BY ano")),
                  QStringList{QStringLiteral("2024|5|")})
            << "another account's months stay as they were";
    }
}

// January processed for several accounts, each with a month of the year
// before not as it stands, while their December was processed: each carries
// its December's real balance.
TEST_F(CurrentAccountsTest, JanuaryCarriesEachAccountsRealBalance) {
    // Both Decembers are stored as 0, so a carry trusting the stored months would open BB1 at 100
    // and CX at 30. BB1's November is NULL, and CX's lacks the debit of 8 entered later.
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred11, cred12, "
                       "deb12) VALUES ('BB1', '2024', 100, NULL, 0, 0), "
                       "('CX', '2024', 10, 20, 0, 0)"));
    movement("BB1", QDate(2024, 11, 12), "C", 300, {}); // November never processed
    movement("CX", QDate(2024, 11, 12), "C", 20, {});
    movement("CX", QDate(2024, 11, 29), "D", {}, 8); // after November was processed
    Clock::setFixed(QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
    const MonthlyProcessing::Result r =
        MonthlyProcessing(*db).run({QStringLiteral("1"), QStringLiteral("2025"), false});
    ASSERT_EQ(r.outcome, MonthlyProcessing::Outcome::Done) << r.message.toStdString();
    EXPECT_EQ(r.carried, (QStringList{QStringLiteral("BB1"), QStringLiteral("CX")}));
    // BB1 opens at 100 + 300 = 400 and CX at 10 + 20 - 8 = 22, both marked 1 as carried. The
    // November sums of 2024 are also brought up to date on the way.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT conta, ano, SaldoAnt, SaldoAntTransportado, cred11, "
                            "deb11 FROM contascorrente_saldo ORDER BY conta, ano")),
        (QStringList{QStringLiteral("BB1|2024|100|0|300|0"), QStringLiteral("BB1|2025|400|1||"),
                     QStringLiteral("CX|2024|10|0|20|8"), QStringLiteral("CX|2025|22|1||")}));
}

// Two terminals turning the same year at once: one processes January of
// 2025 (or starts the year on the bank with "Iniciar Exercicio") and has not
// committed yet; the other's processing of January waits on the accounts'
// year rows, then finds the openings carried and carries none again: each
// account's 2025 is started once, with one audit row.
TEST_F(CurrentAccountsTest, TwoTerminalsTurningOneYearCarryItOnce) {
    // secondCarries lists what is left for the second terminal: nothing after a full processing,
    // and CX after a start that only concerned BB1.
    const struct {
        const char* name;
        bool firstProcesses; // else "Iniciar Exercicio" on BB1
        QStringList secondCarries;
    } cases[] = {
        {"two processings", true, {}},
        {"\"Iniciar Exercicio\", then the processing", false, {QStringLiteral("CX")}},
    };
    // These stay for both cases, since the loop empties only the year rows and the audit. They
    // agree with the December sums inserted below, so BB1 closes at 100 + 30 = 130 and CX at 10 -
    // 4 = 6.
    movement("BB1", QDate(2024, 12, 10), "C", 30, {});
    movement("CX", QDate(2024, 12, 11), "D", {}, 4);
    const ConnectionSettings settings = test::TestDatabase::shared().settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"contascorrente_saldo", "rastro"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // December 2024 processed on both accounts.
        run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred12, "
                           "deb12) VALUES ('BB1', '2024', 100, 30, 0), ('CX', '2024', 10, 0, 4)"));
        Clock::setFixed(QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
        const MonthlyProcessingRequest january{QStringLiteral("1"), QStringLiteral("2025"), false};

        // This outer transaction stays open after the first terminal's work, so the locks on the
        // year rows last until first.commit(). Committing earlier would leave the second terminal
        // nothing to wait for.
        TransactionGuard first(db->ZConnection1);
        if (c.firstProcesses)
            ASSERT_EQ(MonthlyProcessing(*db).run(january).carried,
                      (QStringList{QStringLiteral("BB1"), QStringLiteral("CX")}));
        else
            CurrentAccounts(*db).startNextYear(QStringLiteral("BB1"), QStringLiteral("2024"));

        // The thread writes both while this one reads them, hence the atomics. The session stays 0
        // until the other connection is open and has asked for its number.
        std::atomic<qlonglong> session{0};
        std::atomic<bool> finished{false};
        MonthlyProcessing::Result second;
        QString error;
        // The second terminal has a connection of its own, because a session does not wait on its
        // own locks. Its errors are kept as text, since an exception leaving a std::thread ends
        // the program, and finished is set after the handler so that a failure also ends the wait.
        std::thread terminal([&] {
            try {
                Tdm other(settings);
                session = other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()"))
                              .toLongLong();
                second = MonthlyProcessing(other).run(january);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            finished = true;
        });
        // The order matters: see the second session blocked, commit to let it go on, then join.
        // second and error are not atomic and may be read only after the join, and no ASSERT may
        // stand before it, as leaving with a joinable thread ends the program.
        const bool waited = test::waitForLockWaits(db->ZConnection1, {&session}, &finished);
        first.commit();
        terminal.join();
        EXPECT_TRUE(waited) << "the second terminal should wait on the year rows";
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(second.outcome, MonthlyProcessing::Outcome::Done) << second.message.toStdString();
        EXPECT_EQ(second.carried, c.secondCarries);
        EXPECT_EQ(rows(QStringLiteral("SELECT conta, ano, SaldoAnt, SaldoAntTransportado FROM "
                                      "contascorrente_saldo ORDER BY conta, ano")),
                  (QStringList{QStringLiteral("BB1|2024|100|0"), QStringLiteral("BB1|2025|130|1"),
                               QStringLiteral("CX|2024|10|0"), QStringLiteral("CX|2025|6|1")}));
        // A second start of the same account would show as a repeated line here, even if it had
        // carried the same figure.
        EXPECT_EQ(rows(QStringLiteral("SELECT historico FROM rastro ORDER BY historico")),
                  (QStringList{QStringLiteral("BB1 - Inicio do Novo Ano Contábil"),
                               QStringLiteral("CX - Inicio do Novo Ano Contábil")}))
            << "each account's year started once";
    }
}

// December processed again after a late movement of November too, which
// was never processed: the next year's carried opening follows December's
// real balance, and a typed one is offered it, November's movement in both.
TEST_F(CurrentAccountsTest, AFollowedOpeningTakesTheMonthsBehindToo) {
    // November and December are stored as 0 on both accounts, before the movements below. The 2025
    // openings differ in kind: BB1's 100 is marked as carried, CX's 50 is not and so counts as
    // typed.
    run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, "
                       "SaldoAntTransportado, cred11, deb11, cred12, deb12) VALUES "
                       "('BB1', '2024', 100, 0, 0, 0, 0, 0), ('BB1', '2025', 100, 1, NULL, NULL, "
                       "NULL, NULL), ('CX', '2024', 10, 0, 0, 0, 0, 0), ('CX', '2025', 50, 0, "
                       "NULL, NULL, NULL, NULL)"));
    movement("BB1", QDate(2024, 11, 20), "C", 300, {});
    movement("BB1", QDate(2024, 12, 28), "C", 40, {});
    movement("CX", QDate(2024, 11, 20), "C", 5, {});
    movement("CX", QDate(2024, 12, 28), "D", {}, 2);
    Clock::setFixed(QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
    const MonthlyProcessing::Result r =
        MonthlyProcessing(*db).run({QStringLiteral("12"), QStringLiteral("2024"), false});
    ASSERT_EQ(r.outcome, MonthlyProcessing::Outcome::Done) << r.message.toStdString();
    // BB1's carried opening follows to 100 + 300 + 40 = 440. CX closes at 10 + 5 - 2 = 13, but its
    // typed 50 stays until it is confirmed. Only December was asked for, yet November's sums are
    // stored too.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT conta, ano, SaldoAnt, SaldoAntTransportado, cred11, "
                            "cred12, deb12 FROM contascorrente_saldo ORDER BY conta, ano")),
        (QStringList{QStringLiteral("BB1|2024|100|0|300|40|0"), QStringLiteral("BB1|2025|440|1|||"),
                     QStringLiteral("CX|2024|10|0|5|0|2"), QStringLiteral("CX|2025|50|0|||")}));
    ASSERT_EQ(r.toConfirm.size(), 1);
    EXPECT_EQ(r.toConfirm.front().conta, QStringLiteral("CX"));
    EXPECT_DOUBLE_EQ(r.toConfirm.front().typed, 50.0);
    EXPECT_DOUBLE_EQ(r.toConfirm.front().closing, 13.0);

    // Yes carries December's real balance as it stands then.
    movement("CX", QDate(2024, 10, 2), "C", 1, {}); // and one more, late
    // The entry still holds the closing of 13, but the late credit of 1 in October makes it 14.
    // The replacement processes October, writes 14 and marks the opening as carried, so the figure
    // offered earlier is not reused.
    CurrentAccounts(*db).replaceTypedOpening(r.toConfirm.front());
    EXPECT_EQ(rows(QStringLiteral("SELECT SaldoAnt, SaldoAntTransportado, cred10 FROM "
                                  "contascorrente_saldo WHERE conta = 'CX' ORDER BY ano")),
              (QStringList{QStringLiteral("10|0|1"), QStringLiteral("14|1|")}));
}

// The bank took 1.000,00 on 31/12/2025, 300,00 in November and 70,00 in
// December 2026, and 2026 never got its opening; the shop's clock stands on
// 02/01/2027. Whether 2025 was processed or not, its movements put it in the
// books: "Iniciar Exercicio" on 2026 and the processing of January 2027 stop,
// naming the account, and write nothing; November 2026 is processed only
// once 2025's December is, carrying it first. Started in order, 2027 opens at
// the cash book's 1.370,00.
class YearInTheBooksTest : public CurrentAccountsTest {
protected:
    struct Case {
        const char* name;
        bool december2025; // December 2025 processed, 2025 without an opening
        bool months2026;   // November and December 2026 processed
    };
    // All four combinations of the two flags, as the refusal has to rest on the earlier movement
    // and not on which year rows happen to exist.
    static inline const Case kCases[] = {
        {"2025 never processed", false, false},
        {"December of 2025 processed", true, false},
        {"2026's months processed, 2025 never", false, true},
        {"December of 2025 and 2026's months processed", true, true},
    };
    // The cases of one test share its database, so each starts by emptying what the one before
    // left. The year rows are inserted without SaldoAnt: their NULL opening is what makes a year
    // count as not opened.
    void setUpCase(const Case& c) {
        for (const char* table : {"contascorrente_saldo", "financeiro", "rastro"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        Clock::setFixed(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
        movement("BB1", QDate(2025, 12, 31), "C", 1000, {});
        movement("BB1", QDate(2026, 11, 12), "C", 300, {});
        movement("BB1", QDate(2026, 12, 5), "C", 70, {});
        if (c.december2025)
            run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, cred12, deb12) "
                               "VALUES ('BB1', '2025', 1000, 0)"));
        if (c.months2026)
            run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, cred11, deb11, "
                               "cred12, deb12) VALUES ('BB1', '2026', 300, 0, 70, 0)"));
    }
    // Reads every column, so comparing it before and after a refused call shows a write to any
    // month, opening or mark.
    QStringList allYears() {
        return rows(QStringLiteral("SELECT * FROM contascorrente_saldo ORDER BY conta, ano"));
    }
    MonthlyProcessing::Result process(const char* mes, const char* ano) {
        return MonthlyProcessing(*db).run(
            {QString::fromLatin1(mes), QString::fromLatin1(ano), false});
    }
};

TEST_F(YearInTheBooksTest, StartingAYearWaitsForTheYearOfAnEarlierMovement) {
    const QString refusal = CurrentAccounts::yearOpeningMissingMessage(QStringLiteral("BB1"), 2026);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        setUpCase(c);
        const QStringList before = allYears();
        CurrentAccounts accounts(*db);
        // yearStart reports the refusal in a field and leaves the question empty, so there is
        // nothing to confirm. startNextYear does not rely on it having been called and refuses by
        // itself with the same message.
        const YearStart start = accounts.yearStart(QStringLiteral("BB1"), QStringLiteral("2026"));
        EXPECT_EQ(start.refusal, refusal);
        EXPECT_TRUE(start.question.isEmpty());
        EXPECT_EQ(test::refusalOf([&] {
                      accounts.startNextYear(QStringLiteral("BB1"), QStringLiteral("2026"));
                  }),
                  refusal);
        EXPECT_EQ(allYears(), before) << "nothing written";
        EXPECT_TRUE(audit().isEmpty());

        // 2025 first, then 2026: each carries its real December.
        EXPECT_DOUBLE_EQ(
            accounts.startNextYear(QStringLiteral("BB1"), QStringLiteral("2025")).december, 1000.0);
        // The call refused above now passes, because 2026 has its opening: 1000 + 300 + 70 = 1370.
        // The result is the same whether the months of 2026 were processed before or not.
        EXPECT_DOUBLE_EQ(
            accounts.startNextYear(QStringLiteral("BB1"), QStringLiteral("2026")).december, 1370.0);
        // 2025 keeps its NULL opening, as the year was closed without one being written; only 2026
        // and 2027 are marked as carried.
        EXPECT_EQ(rows(QStringLiteral("SELECT ano, SaldoAnt, SaldoAntTransportado FROM "
                                      "contascorrente_saldo WHERE conta = 'BB1' ORDER BY ano")),
                  (QStringList{QStringLiteral("2025||0"), QStringLiteral("2026|1000|1"),
                               QStringLiteral("2027|1370|1")}));
    }
}

TEST_F(YearInTheBooksTest, TheProcessingWaitsForTheYearOfAnEarlierMovement) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        setUpCase(c);
        const QStringList before = allYears();
        // January 2027: 2026 has no opening of its own to carry.
        MonthlyProcessing::Result r = process("1", "2027");
        EXPECT_EQ(r.outcome, MonthlyProcessing::Outcome::YearNotStarted);
        EXPECT_EQ(r.notStarted, QStringList{QStringLiteral("BB1")});
        EXPECT_EQ(r.message, MonthlyProcessing::yearNotStartedMessage(
                                 2027, QStringList{QStringLiteral("BB1")}));
        EXPECT_EQ(allYears(), before) << "nothing processed";

        // November 2026: carried first when December 2025 was processed,
        // else stopped until it is.
        r = process("11", "2026");
        // A processed December 2025 is enough to carry 1000 into 2026 on the way. Without it the
        // run stops and writes nothing, and the same call works once December 2025 has been
        // processed.
        if (c.december2025) {
            ASSERT_EQ(r.outcome, MonthlyProcessing::Outcome::Done) << r.message.toStdString();
            EXPECT_TRUE(r.carried.contains(QStringLiteral("BB1")));
        } else {
            EXPECT_EQ(r.outcome, MonthlyProcessing::Outcome::YearNotStarted);
            EXPECT_EQ(r.notStarted, QStringList{QStringLiteral("BB1")});
            EXPECT_EQ(allYears(), before) << "nothing processed";
            ASSERT_EQ(process("12", "2025").outcome, MonthlyProcessing::Outcome::Done);
            r = process("11", "2026");
            ASSERT_EQ(r.outcome, MonthlyProcessing::Outcome::Done) << r.message.toStdString();
            EXPECT_TRUE(r.carried.contains(QStringLiteral("BB1")));
        }
        // December 2026 goes before January 2027, the call that was refused at the start: 2026 now
        // has its opening, so January can carry 1000 + 300 + 70 = 1370.
        ASSERT_EQ(process("12", "2026").outcome, MonthlyProcessing::Outcome::Done);
        r = process("1", "2027");
        ASSERT_EQ(r.outcome, MonthlyProcessing::Outcome::Done) << r.message.toStdString();
        EXPECT_TRUE(r.carried.contains(QStringLiteral("BB1")));
        EXPECT_EQ(rows(QStringLiteral("SELECT ano, SaldoAnt FROM contascorrente_saldo WHERE "
                                      "conta = 'BB1' ORDER BY ano")),
                  (QStringList{QStringLiteral("2025|"), QStringLiteral("2026|1000"),
                               QStringLiteral("2027|1370")}));
    }
}

} // namespace
