// The trial balance's running balances and rows, its workbook, and the
// pie chart's series, against the server.
#include "data/Tdm.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/files/DataFolder.h"
#include "platform/files/XlsxReader.h"
#include "tests/treasury/ChartFixture.h"
#include "treasury/PlanPieChart.h"
#include "treasury/TrialBalance.h"

#include <QTemporaryDir>

using namespace qv;

namespace {

// Seeds two accounts whose March openings differ, 500 and 20, so a balance started from the wrong
// account shows in the figures.
class TrialBalanceTest : public test::ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        account("11101001", "CAIXA GERAL", 500);
        // The credit of 10 in January and the debit of 10 in February set below cancel out, so
        // March still opens at 20. Counting only one of the two months would give 30 or 10.
        account("11101002", "CAIXA LOJA", 20);
        // The opening of March is saldoant plus January and February.
        run(QStringLiteral(
            "UPDATE planocontas SET cred1 = 10, deb2 = 10 WHERE codigo = '11101002'"));
    }
    // The year is fixed at 2024, so postings meant to be found need dates in that year. The caller
    // owns rows, which prepare fills and the test reads afterwards.
    TrialBalance::Prepared prepare(const char* mes, const QString& chave, const char* resumida,
                                   Query& rows) {
        return TrialBalance(*db).prepare({QString::fromLatin1(mes), QStringLiteral("2024"), chave,
                                          QString::fromLatin1(resumida)},
                                         rows);
    }
    QString key(const char* code) {
        return scalar(QStringLiteral("SELECT chave FROM planocontas WHERE codigo = ?"),
                      {QString::fromLatin1(code)})
            .toString();
    }
    // Ordered by the table's key, so the expected lists follow the order of the posting calls and
    // not the order of the report.
    QStringList balances() {
        return rows(QStringLiteral("SELECT planoconta, doc, saldoplanoconta FROM financeiro "
                                   "ORDER BY codigo"));
    }
};

TEST_F(TrialBalanceTest, RunningBalanceStartsAtEachAccountsOwnOpening) {
    // The debit is posted before the credit of the same day on purpose. Credits first gives 500 +
    // 100 = 600, then 600 - 30 = 570; in posting order it would be 470, then 570.
    posting("11101001", QDate(2024, 3, 8), "D", {}, 30, "B");
    posting("11101001", QDate(2024, 3, 8), "C", 100, {}, "C");
    posting("11101002", QDate(2024, 3, 2), "C", 5, {}, "A");
    posting("11101001", QDate(2024, 4, 1), "C", 1, {}, "ABR");
    // 99 is a balance no calculation here produces, so a row still showing it was not written: the
    // other account's and April's.
    run(QStringLiteral("UPDATE financeiro SET saldoplanoconta = 99"));

    Query q(db->ZConnection1);
    const auto p = prepare("3", key("11101001"), "", q);
    ASSERT_EQ(p.outcome, TrialBalance::Outcome::Ready);
    EXPECT_EQ(p.title, QStringLiteral("Balancete - 3/2024"));
    EXPECT_EQ(p.updated, 2);
    // Credits before debits on one date.
    EXPECT_EQ(balances(), (QStringList{"11101001|B|570", "11101001|C|600", "11101002|A|99",
                                       "11101001|ABR|99"}));
    // openingOf reads the row the query stands on, and prepare leaves it on the first one, the
    // credit C.
    EXPECT_EQ(TrialBalance::openingOf(q, 3), 500.0);
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("doc")).asString(), QStringLiteral("C"));

    // A short code: each plan code from its own opening, listed by code.
    Query s(db->ZConnection1);
    // Now 11101002 is in range and A becomes 20 + 5 = 25. B and C come out as before because the
    // run starts again from 500, not from the balances stored by the first run.
    ASSERT_EQ(prepare("3", QString(), "111", s).outcome, TrialBalance::Outcome::Ready);
    EXPECT_EQ(balances(), (QStringList{"11101001|B|570", "11101001|C|600", "11101002|A|25",
                                       "11101001|ABR|99"}));
    QStringList listed;
    for (s.first(); !s.eof(); s.next())
        listed << s.fieldByName(QStringLiteral("doc")).asString() + QLatin1Char('=') +
                      QString::number(TrialBalance::openingOf(s, 3));
    EXPECT_EQ(listed, (QStringList{"C=500", "B=500", "A=20"}));

    // The whole chart, and January from saldoant itself.
    Query all(db->ZConnection1);
    ASSERT_EQ(prepare("3", QString(), "", all).outcome, TrialBalance::Outcome::Ready);
    EXPECT_EQ(all.recordCount(), 3);
}

// The opening of month M takes the months before M and none after: with
// every month of the account filled, each month's one movement runs on from
// saldoant plus (credits - debits) of months 1 .. M-1.
TEST_F(TrialBalanceTest, TheOpeningCountsTheMonthsBeforeTheMonth) {
    QStringList sets;
    // Each arg call fills every copy of the lowest marker, so the month number lands in both
    // column names: month 2 gives cred2 = 20, deb2 = 2, a net of 18.
    for (int m = 1; m <= 12; ++m)
        sets << QStringLiteral("cred%1 = %2, deb%1 = %3").arg(m).arg(10 * m).arg(m);
    run(QStringLiteral("UPDATE planocontas SET ") + sets.join(QStringLiteral(", ")) +
        QStringLiteral(" WHERE codigo = '11101001'"));
    struct Case {
        int month;
        double opening; // 500 + 9 x (1 + .. + M-1)
    } cases[] = {{1, 500}, {2, 509}, {7, 689}, {12, 1094}};
    // For month 7 the months before add 9 x 21 = 189, so it opens at 689. Including month 7 itself
    // would give 752.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        // The 100 posted for one case stays in the table for the next, yet February still opens at
        // 509 and not 609: the opening comes from the account's month columns, not from the
        // postings.
        const int moved = posting("11101001", QDate(2024, c.month, 10), "C", 100, {});
        Query q(db->ZConnection1);
        const QByteArray mes = QByteArray::number(c.month);
        ASSERT_EQ(prepare(mes.constData(), key("11101001"), "", q).outcome,
                  TrialBalance::Outcome::Ready);
        EXPECT_DOUBLE_EQ(TrialBalance::openingOf(q, c.month), c.opening);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT saldoplanoconta FROM financeiro "
                                               "WHERE codigo = ?"),
                                {moved})
                             .toDouble(),
                         c.opening + 100);
    }
}

TEST_F(TrialBalanceTest, RefusalsWriteNothing) {
    posting("11101001", QDate(2024, 3, 8), "C", 100, {}, "C");
    // A March run that went through would turn this 99 into 600, so the check at the end catches a
    // refusal that came after the writing.
    run(QStringLiteral("UPDATE financeiro SET saldoplanoconta = 99"));
    Query q(db->ZConnection1);
    using O = TrialBalance::Outcome;
    EXPECT_EQ(prepare("", QString(), "", q).outcome, O::Incomplete);
    EXPECT_EQ(prepare("0", QString(), "", q).outcome, O::InvalidMonth);
    const auto unknown = prepare("3", QStringLiteral("NADA"), "", q);
    EXPECT_EQ(unknown.outcome, O::UnknownAccount);
    EXPECT_EQ(unknown.message, QStringLiteral("Conta não Cadastrada"));
    // 11101 has to exist in the chart for this case to mean anything: a missing code would yield
    // an empty key, which prepare accepts as the whole chart.
    EXPECT_EQ(prepare("3", key("11101"), "", q).message,
              QStringLiteral("Conta inválida. Escolha outra conta"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT saldoplanoconta FROM financeiro")).toDouble(), 99.0);
}

TEST_F(TrialBalanceTest, WorkbookReadsBack) {
    posting("11101001", QDate(2024, 3, 8), "C", 100, {}, "C");
    posting("11101001", QDate(2024, 3, 9), "D", {}, 30.5, "D");
    QTemporaryDir dir;
    // Set before DataFilePath is asked, so the workbook lands in the temporary folder, which is
    // removed when the test ends.
    SetDataFolder(dir.path());
    Query q(db->ZConnection1);
    const auto p = prepare("3", QString(), "", q);
    const QString path = DataFilePath(TrialBalance::exportFileName());
    TrialBalance::exportXlsx(q, p.title, path);
    // The folder is a global setting, so it is put back as soon as the export is done; path was
    // built earlier and still finds the file.
    SetDataFolder(QString());
    XlsxReader book(path);
    const XlsxSheet& sheet = book.sheet(0);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("Balancete - 3/2024"));
    QStringList headings;
    for (int c = 1; c <= 7; ++c)
        headings << sheet.text(2, c);
    EXPECT_EQ(headings, (QStringList{"DATA", "HISTÓRICO", "DOCUMENTO", "C / C", "ENTRADA", "SAÍDA",
                                     "PLANO DE CONTAS"}));
    // Title and headings take rows 1 and 2, so postings start at row 3. Rows and columns count
    // from 1, the sheets from 0.
    EXPECT_EQ(sheet.value(3, 1).toDate(), QDate(2024, 3, 8));
    EXPECT_EQ(sheet.text(3, 3), QStringLiteral("C"));
    EXPECT_EQ(sheet.value(4, 6).toDouble(), 30.5);
    EXPECT_EQ(sheet.text(4, 7), key("11101001"));
    // Two heading rows and two postings: nothing such as a totals line follows the data.
    EXPECT_EQ(sheet.rowCount(), 4);
}

TEST_F(TrialBalanceTest, PieSumsFiveDigitAccountsByDescription) {
    // The chart is emptied so that only the accounts below can add to the sums.
    run(QStringLiteral("DELETE FROM planocontas"));
    account("3", "RECEITAS");
    account("31101", "VENDAS");
    account("31102", "VENDAS");
    account("31103", "SERVICOS");
    account("41101", "ALUGUEL");
    account("41102", "SALARIOS");
    account("31101001", "VENDAS A VISTA");
    // The parent 3 and the child 31101001 carry credits too, so counting any level but the
    // five-digit one would inflate the income. The debit of 40 on 31101 tests that income takes
    // credits only.
    run(QStringLiteral("UPDATE planocontas SET cred3 = CASE codigo WHEN '31101' THEN 100 "
                       "WHEN '31102' THEN 50 WHEN '31103' THEN 850 WHEN '3' THEN 1000 "
                       "WHEN '31101001' THEN 100 ELSE 0 END, "
                       "deb3 = CASE codigo WHEN '41101' THEN 200 WHEN '41102' THEN 50 "
                       "WHEN '31101' THEN 40 ELSE 0 END"));
    // The two VENDAS accounts merge into 100 + 50 = 150; taking off the debit would have given
    // 110.
    const auto analytic = PlanPieChart::build(db->ZConnection1, 3, true);
    QStringList slices;
    for (const auto& s : analytic.slices)
        slices << s.label + QLatin1Char('=') + QString::number(s.value);
    EXPECT_EQ(slices, (QStringList{"VENDAS=150", "SERVICOS=850", "ALUGUEL=200", "SALARIOS=50"}));
    EXPECT_TRUE(analytic.qrperc.isEmpty());
    EXPECT_EQ(analytic.title, QStringLiteral("Receitas x Despesas - Mês: MARÇO"));

    // The text gives the full income, 100 + 50 + 850 = 1000, while the income slice is what is
    // left after expenses: 1000 - 250 = 750. The two slices together make up the whole income.
    const auto synthetic = PlanPieChart::build(db->ZConnection1, 3, false);
    EXPECT_EQ(synthetic.qrperc, QStringLiteral("Total Receitas: 1.000,00"));
    ASSERT_EQ(synthetic.slices.size(), 2u);
    EXPECT_EQ(synthetic.slices[0].label, QStringLiteral("Receitas"));
    EXPECT_EQ(synthetic.slices[0].value, 750.0);
    EXPECT_EQ(synthetic.slices[1].label, QStringLiteral("Despesas"));
    EXPECT_EQ(synthetic.slices[1].value, 250.0);

    // Expenses above income: no income slice.
    run(QStringLiteral("UPDATE planocontas SET deb3 = 5000 WHERE codigo = '41101'"));
    // Expenses are now 5000 + 50 = 5050 against an income of 1000, so the remainder is negative
    // and cannot be drawn as a slice.
    const auto loss = PlanPieChart::build(db->ZConnection1, 3, false);
    ASSERT_EQ(loss.slices.size(), 1u);
    EXPECT_EQ(loss.slices[0].label, QStringLiteral("Despesas"));
}

} // namespace
