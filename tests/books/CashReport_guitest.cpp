// The cash report run by name as a closing window of another folder runs
// it: the balance walk, the previous-balance line, the rows in listing
// order with their balances, the totals and the title.
#include "books/CashReport.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QLineEdit>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Fixture that runs the report through the window registry. The database module supplies the rows,
// dialogs captures messages and previews keeps the laid-out report, so tests compare printed text
// and need no visible window.
class CashReportTest : public ::testing::Test {
public:
    // Called again for each case of the table-driven test: the module is built only when there is
    // none, so dm stays valid across cases, while the tables are emptied every time.
    void SetUp() override {
        // A fixed time keeps whatever the report reads from Clock the same on every run.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0)));
        if (!db) {
            db = std::make_unique<Tdm>(TestDatabase::shared().settings());
            dm = db.get();
        }
        run(QStringLiteral("DELETE FROM financeiro"));
        run(QStringLiteral("DELETE FROM contascorrente_saldo"));
        // The layout test looks for this name on the printed page.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL'"));
    }
    // dm and the fixed clock are not members of the fixture and would outlive it, so both are put
    // back here for the tests that follow.
    void TearDown() override {
        db.reset();
        dm = nullptr;
        Clock::reset();
    }
    void run(const QString& sql, const QVariantList& v = {}) { db->ZConnection1.run(sql, v); }
    void row(int codigo, const char* conta, QDate data, double credito, double debito,
             QVariant saldo = {}) {
        // The description carries the key, as in MOV 12, which lets a printed line be traced back
        // to its row.
        run(QStringLiteral("INSERT INTO financeiro (codigo, conta, data, historico, tipo, "
                           "credito, debito, saldoconta) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {codigo, QString::fromLatin1(conta), data, QStringLiteral("MOV %1").arg(codigo),
             credito > 0 ? QStringLiteral("C") : QStringLiteral("D"),
             credito > 0 ? QVariant(credito) : QVariant(),
             debito > 0 ? QVariant(debito) : QVariant(), saldo});
    }
    void year(const char* ano, const QString& sets) {
        run(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano) VALUES ('CX', ?)"),
            {QString::fromLatin1(ano)});
        run(QStringLiteral("UPDATE contascorrente_saldo SET ") + sets +
                QStringLiteral(" WHERE conta = 'CX' AND ano = ?"),
            {QString::fromLatin1(ano)});
    }
    // Runs the command with the period and title as arguments, as a closing
    // window of another folder does.
    const RecordedReports::Shown& runFrom(const QString& start, const QString& end,
                                          const QString& title = QString()) {
        QDialog window;
        QVariantMap arguments{{CashReport::kStart, start}, {CashReport::kEnd, end}};
        // The title argument is left out entirely when empty, so the report has to compose its own
        // from the two dates.
        if (!title.isEmpty())
            arguments.insert(CashReport::kTitle, title);
        EXPECT_EQ(WindowRegistry::open(CashReport::commandName(), &window, arguments),
                  WindowRegistry::OpenResult::Opened);
        // The reference points into the record kept by previews, so it stays usable after the
        // local window is gone.
        return previews.last();
    }
    static QString text(const RecordedReports::Shown& s, const QString& name) {
        for (const auto& p : s.layout.pages())
            for (const auto& e : p.entries)
                if (e.element == name)
                    return e.text;
        return QStringLiteral("<none>");
    }
    // Keys and balances of the detail lines, as printed.
    static QStringList lines(const RecordedReports::Shown& s) {
        const QStringList t = s.layout.texts(QStringLiteral("Detail"));
        QStringList out;
        // The detail texts come as one flat list, six to a line. Index 1 holds the description and
        // index 5 the balance, so the first line reads t[1] and t[5], giving MOV 12=600,00. The
        // bound skips an incomplete last group.
        for (int i = 0; i + 5 < t.size(); i += 6)
            out << t[i + 1] + QLatin1Char('=') + t[i + 5];
        return out;
    }

    ScriptedDialogs dialogs;
    RecordedReports previews;
    // Owns the module; dm only borrows the pointer.
    std::unique_ptr<Tdm> db;
};

TEST_F(CashReportTest, PrintsThePeriodFromTheBalanceBeforeIt) {
    struct Case {
        const char* name;
        std::function<void(CashReportTest&)> seed;
        const char* start;
        const char* end;
        const char* previous;
        QStringList lines;
        const char* credits;
        const char* debits;
    };
    const Case cases[] = {
        {"(a)",
         [](CashReportTest& t) {
             t.year("2025", QStringLiteral("SaldoAnt = 500"));
             t.row(11, "CX", QDate(2025, 1, 2), 0, 30);
             t.row(12, "CX", QDate(2025, 1, 2), 100, 0);
             t.row(13, "CX", QDate(2025, 1, 20), 7, 0, 999);
             // A debit of another account inside the period: counted, it would add a line and
             // raise the debit total from 30,00 to 80,00.
             t.row(14, "CX01", QDate(2025, 1, 2), 0, 50);
         },
         "02/01/2025",
         "02/01/2025",
         "500,00",
         {"MOV 12=600,00", "MOV 11=570,00"},
         "100,00",
         "30,00"},
        {"(b)",
         [](CashReportTest& t) {
             t.year("2025", QStringLiteral("SaldoAnt = 1000, cred1 = 200, deb1 = 50, cred2 = 300, "
                                           "deb2 = 100"));
             // This row and the next reach the report only through the previous balance, 1350 + 40
             // - 15 = 1.375,00. The totals cover the period alone, hence 5,00 and 0,00.
             t.row(21, "CX", QDate(2025, 3, 5), 40, 0);
             t.row(22, "CX", QDate(2025, 3, 7), 0, 15);
             t.row(23, "CX", QDate(2025, 3, 10), 5, 0);
         },
         "10/03/2025",
         "10/03/2025",
         "1.375,00",
         {"MOV 23=1.380,00"},
         "5,00",
         "0,00"},
        {"(c)",
         [](CashReportTest& t) {
             t.year("2024", QStringLiteral("SaldoAnt = 100"));
             // The 999 must not show up: the balance runs on over the year end from 130,00 to
             // 125,00 and does not restart from the new year's SaldoAnt.
             t.year("2025", QStringLiteral("SaldoAnt = 999"));
             t.row(31, "CX", QDate(2024, 12, 28), 10, 0);
             t.row(32, "CX", QDate(2024, 12, 31), 20, 0);
             t.row(33, "CX", QDate(2025, 1, 2), 0, 5);
         },
         "31/12/2024",
         "02/01/2025",
         "110,00",
         {"MOV 32=130,00", "MOV 33=125,00"},
         "20,00",
         "5,00"},
        {"empty period",
         [](CashReportTest&) {},
         "01/05/2025",
         "31/05/2025",
         "0,00",
         {},
         "0,00",
         "0,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.seed(*this);
        const auto& shown = runFrom(QString::fromLatin1(c.start), QString::fromLatin1(c.end));
        // Checked first, with the dialog texts in the failure message, because an unexpected
        // message explains why the printed values below differ.
        EXPECT_TRUE(dialogs.shown().empty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(text(shown, QStringLiteral("saldoanterior")),
                  QStringLiteral("Saldo Anterior R$. . . . . . . . . . : ") +
                      QString::fromLatin1(c.previous));
        EXPECT_EQ(lines(shown), c.lines);
        EXPECT_EQ(text(shown, QStringLiteral("totalentrada")), QString::fromLatin1(c.credits));
        EXPECT_EQ(text(shown, QStringLiteral("totalsaida")), QString::fromLatin1(c.debits));
        // No title was passed, so this is the one the report builds from the start and end
        // strings.
        EXPECT_EQ(text(shown, QStringLiteral("title")),
                  QStringLiteral("Relatório do Caixa em: ") + QString::fromLatin1(c.start) +
                      QStringLiteral(" à ") + QString::fromLatin1(c.end));
    }
}

TEST_F(CashReportTest, LayoutOfTheLetterPage) {
    row(1, "CX", QDate(2025, 1, 2), 100, 0);
    const auto& shown = runFrom(QStringLiteral("02/01/2025"), QStringLiteral("02/01/2025"),
                                QStringLiteral("Relatório do Caixa em: 02/01/2025 à 02/01/2025"));
    // Asserted rather than expected, since front() below needs at least one page.
    ASSERT_EQ(shown.layout.pageCount(), 1);
    const auto& page = shown.layout.pages().front();
    // Letter paper is 8.5 inches wide, 8.5 x 25.4 = 215.9 mm; the tolerance of 0.1 rules out A4
    // with its 210 mm.
    EXPECT_NEAR(page.size.width(), 215.9, 0.1) << "letter";
    EXPECT_EQ(text(shown, QStringLiteral("title")),
              QStringLiteral("Relatório do Caixa em: 02/01/2025 à 02/01/2025"));
    // A mix of fixed labels, the name set in SetUp and the date of the seeded row. Some labels
    // have accents, so they are converted from UTF-8.
    for (const char* t :
         {"OTICA CENTRAL", "CNPJ:", "Data       :", "Hora       :", "Página    :", "Historico",
          "Documento", "Entrada", "Saída", "Saldo", "Total Geral", "DETALHES DO SALDO", "DINHEIRO",
          "CHEQUES", "QUORVIN", "Tessaly Sistemas", "02/01/2025"})
        EXPECT_TRUE(page.find(QString::fromUtf8(t))) << t;
    EXPECT_FALSE(CashReport::previousBalanceLine(0).isEmpty());
}

TEST_F(CashReportTest, ARowOutsideThePeriodKeepsItsBalance) {
    year("2025", QStringLiteral("SaldoAnt = 500"));
    row(11, "CX", QDate(2025, 1, 2), 0, 30);
    row(13, "CX", QDate(2025, 1, 20), 7, 0, 999);
    runFrom(QStringLiteral("02/01/2025"), QStringLiteral("02/01/2025"));
    // Row 13 is not printed, so its balance is read from the table. Had the walk gone on past the
    // period, it would have stored 500 - 30 + 7 = 477 in place of 999.
    EXPECT_DOUBLE_EQ(
        db->ZConnection1
            .scalar(QStringLiteral("SELECT saldoconta FROM financeiro WHERE codigo = 13"))
            .toDouble(),
        999.0);
}

TEST_F(CashReportTest, ADateThatIsNoDateIsRefused) {
    // The answer is queued before the command runs, because the message comes up inside open().
    dialogs.answer(DialogResult::Ok);
    QDialog window;
    // Opened directly and not through runFrom, which expects success and reads the last preview,
    // while here there is none. The start value is a date mask with nothing typed in.
    WindowRegistry::open(CashReport::commandName(), &window,
                         {{CashReport::kStart, QStringLiteral("  /  /    ")},
                          {CashReport::kEnd, QStringLiteral("02/01/2025")}});
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("'  /  /    ' is not a valid date")});
    EXPECT_TRUE(previews.shown().empty());
}

} // namespace
