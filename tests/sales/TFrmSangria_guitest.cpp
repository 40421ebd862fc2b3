// The withdrawal window as the operator drives it: recording a withdrawal
// on the location's till, refusing amounts and locations that are no
// number, and deleting with a reason.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/ui/TEditAlinh.h"
#include "sales/TFrmSangria.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Drives the real window over a seeded database with text, focus changes and keys, then reads the
// outcome back from the tables, the grid and the recorded dialogs. SetUp fixes clock, session and
// ledger before the window opens, since the window takes its date and list from them. Answers are
// queued before the action that raises a dialog, because the dialog is answered while that action
// still runs. The global dm borrows the Tdm the fixture owns, so TearDown drops the window first,
// then the pointer.
class SangriaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare down to the second: this moment comes back as 05/03/2025 in the date
        // field and as 10:15:30 in Hora_Operacao.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 15, 30)));
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        dm = db.get();
        // Both tables are emptied because later checks count whole tables: four seeded ledger rows
        // and no audit row are the baseline.
        run(QStringLiteral("DELETE FROM financeiro"));
        run(QStringLiteral("DELETE FROM rastro"));
        // Rows the grid must leave out: another till, another day, a
        // credit, another location.
        run(QStringLiteral("INSERT INTO financeiro (conta, data, historico, tipo, credito, debito, "
                           "empresa) VALUES "
                           "('CX', '2025-03-05', 'VENDA', 'C', 10, NULL, 1), "
                           "('CX01', '2025-03-04', 'ONTEM', 'D', NULL, 5, 1), "
                           "('CX01', '2025-03-05', 'ENTRADA', 'C', 8, NULL, 1), "
                           "('CX02', '2025-03-05', 'LOJA 2', 'D', NULL, 9, 2)"));
        open();
    }
    // db is not reset here; it goes with the fixture's members after this method, by which time
    // nothing may reach it through dm. Clock and session outlive a test, so they are put back for
    // the next one.
    void TearDown() override {
        w.reset();
        dm = nullptr;
        Clock::reset();
        session().reset();
    }
    // A failed ASSERT in this helper of SetUp is still a fatal failure, so gtest skips the test
    // body instead of typing into an inactive window.
    void open() {
        w = std::make_unique<TFrmSangria>();
        ASSERT_TRUE(qv::test::activate(*w));
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    // The table name is joined into the text because a bound parameter cannot stand for an
    // identifier; pass literals only.
    int count(const QString& table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // Types a withdrawal and leaves the amount with Enter.
    void withdraw(const QString& historico, const QString& valor) {
        w->edhistorico->setFocus();
        w->edhistorico->setText(historico);
        w->edvalor->setFocus();
        w->edvalor->setText(valor);
        // setText sends no key event, so this Return is what makes the window take or refuse the
        // amount; the outcome can be checked as soon as it returns.
        QTest::keyClick(w->edvalor, Qt::Key_Return);
    }
    int gridRows() { return w->DBGrid1->model()->rowCount(); }
    QString gridText(int row, int column) {
        return w->DBGrid1->model()->index(row, column).data().toString();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<Tdm> db;
    std::unique_ptr<TFrmSangria> w;
};

TEST_F(SangriaTest, RecordsADebitOfTheLocationTillAndItsAuditRow) {
    EXPECT_EQ(w->medata->text(), QStringLiteral("05/03/2025"));
    // Two seeds miss the filter on one point each: ONTEM by its date, ENTRADA by being a credit.
    // Zero rows therefore shows that both conditions apply on their own.
    EXPECT_EQ(gridRows(), 0) << "only the day's debits of CX01 for location 1";

    withdraw(QStringLiteral("TROCO BANCO"), QStringLiteral("50,00"));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    QSqlQuery r = run(QStringLiteral(
        "SELECT conta, data, historico, tipo, debito, credito, empresa, Operador, Data_Operacao, "
        "Hora_Operacao FROM financeiro WHERE historico = 'TROCO BANCO'"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString(), QStringLiteral("CX01"));
    EXPECT_EQ(r.value(1).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(r.value(3).toString(), QStringLiteral("D"));
    EXPECT_DOUBLE_EQ(r.value(4).toDouble(), 50.0);
    // The unused side stays NULL rather than zero, as in the seeded rows.
    EXPECT_TRUE(r.value(5).isNull());
    EXPECT_EQ(r.value(6).toInt(), 1);
    EXPECT_EQ(r.value(7).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(r.value(8).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(r.value(9).toString(), QStringLiteral("10:15:30"));
    // One Enter makes one row; a second would mean the withdrawal was recorded twice.
    EXPECT_FALSE(r.next());

    QSqlQuery a =
        run(QStringLiteral("SELECT rotina, operacao, historico, valor, obs, operador FROM rastro"));
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toString(), QStringLiteral("FINANCEIRO"));
    EXPECT_EQ(a.value(1).toString(), QStringLiteral("I"));
    EXPECT_EQ(a.value(2).toString(), QStringLiteral("TROCO BANCO"));
    EXPECT_DOUBLE_EQ(a.value(3).toDouble(), 50.0);
    // For a recording obs carries the till; for a deletion the same column carries the reason.
    EXPECT_EQ(a.value(4).toString(), QStringLiteral("CX01"));
    EXPECT_EQ(a.value(5).toString(), QStringLiteral("ANA"));

    ASSERT_EQ(gridRows(), 1);
    EXPECT_EQ(gridText(0, 1), QStringLiteral("TROCO BANCO"));
    EXPECT_EQ(gridText(0, 2), QStringLiteral("50,00"));
    EXPECT_TRUE(w->edhistorico->text().isEmpty());
    EXPECT_TRUE(w->edvalor->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->medata);
}

TEST_F(SangriaTest, TheGridShowsTheDateHistoryAndAmountWhole) {
    // The largest amount the window takes.
    withdraw(QStringLiteral("PAGAMENTO DO FRETE DA ENCOMENDA"), QStringLiteral("999.999.999,99"));
    ASSERT_EQ(gridRows(), 1);
    EXPECT_EQ(gridText(0, 2), QStringLiteral("999.999.999,99"));
    // Pending layout passes are delivered now, so the column widths measured next are the final
    // ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(qv::test::cutTexts(*w->DBGrid1), QStringList());
    EXPECT_EQ(qv::test::outsideScreen(*w), QStringList());
}

// Runs a table of inputs through one open window. Each must leave the four seeded ledger rows and
// the empty audit table untouched, whether it is refused with a message or ignored in silence.
TEST_F(SangriaTest, RefusedInputWritesNothing) {
    struct Case {
        const char* location;
        const char* historico;
        const char* valor;
        const char* message; // nullptr: silent
    };
    const Case cases[] = {
        {"1", "TROCO", "", nullptr},
        {"1", "", "50,00", nullptr},
        {"1", "TROCO", "abc", "Valor R$: 'abc' não é um número válido (use o formato 1.234,56)"},
        // Letters or stray points among the digits are refused, not dropped.
        {"1", "TROCO", "1O0,00",
         "Valor R$: '1O0,00' não é um número válido (use o formato 1.234,56)"},
        {"1", "TROCO", "12a5", "Valor R$: '12a5' não é um número válido (use o formato 1.234,56)"},
        {"1", "TROCO", "1.2.3,4,5",
         "Valor R$: '1.2.3,4,5' não é um número válido (use o formato 1.234,56)"},
        {"x", "TROCO", "50,00", "'x' is not a valid integer value"},
        {"1", "TROCO", "0,00", "Valor R$ deve ser maior que zero"},
        {"1", "TROCO", "0,004",
         "Valor R$: '0,004' tem mais de duas casas decimais (use o formato 1.234,56)"},
        {"1", "TROCO", "-50,00", "Valor R$ deve ser maior que zero"},
        {"1", "TROCO", "1.000.000.000,00", "Valor R$ não pode passar de 999.999.999,99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location) + "/" + c.historico + "/" + c.valor);
        dialogs.clear();
        // The location changes after the window is open, and the case with x is still refused, so
        // the window reads it at recording time.
        session().setStockLocation(QString::fromLatin1(c.location));
        if (c.message)
            dialogs.answer(DialogResult::Ok);
        withdraw(QString::fromLatin1(c.historico), QString::fromLatin1(c.valor));
        if (c.message) {
            ASSERT_EQ(dialogs.texts().size(), 1);
            EXPECT_EQ(dialogs.texts().front(), QString::fromUtf8(c.message));
            EXPECT_EQ(w->edvalor->text(), QString::fromLatin1(c.valor)) << "what was typed stays";
            EXPECT_EQ(w->edhistorico->text(), QString::fromLatin1(c.historico));
            // The clerk is back on the amount, its text selected: the next
            // typing mends it instead of landing in another field.
            EXPECT_EQ(QApplication::focusWidget(), w->edvalor);
            EXPECT_EQ(w->edvalor->selectedText(), w->edvalor->text());
        } else {
            EXPECT_TRUE(dialogs.shown().empty());
        }
        EXPECT_EQ(count(QStringLiteral("financeiro")), 4);
        EXPECT_EQ(count(QStringLiteral("rastro")), 0);
        w->edhistorico->clear();
        w->edvalor->clear();
    }
}

TEST_F(SangriaTest, DeletesOnlyAfterYesAndAReason) {
    withdraw(QStringLiteral("TROCO BANCO"), QStringLiteral("50,00"));
    ASSERT_EQ(gridRows(), 1);
    // The audit row of the recording goes, so what is counted below comes from the deletion alone.
    run(QStringLiteral("DELETE FROM rastro"));

    // No, Cancel, or a cancelled reason: nothing happens.
    dialogs.answer(DialogResult::No);
    w->DBGrid1DblClick();
    dialogs.answer(DialogResult::Cancel);
    w->DBGrid1DblClick();
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(std::nullopt);
    w->DBGrid1DblClick();
    EXPECT_EQ(count(QStringLiteral("rastro")), 0);
    EXPECT_EQ(count(QStringLiteral("financeiro")), 5);
    // Three questions but one request for a reason: No and Cancel stop before the input box.
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Deseja excluir o registro?"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(dialogs.shown()[0].buttons, DialogButtons::YesNoCancel);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Digite Motivo da Exclusão"));
    EXPECT_EQ(dialogs.asked()[0].prompt, QStringLiteral("Exclusão do Título"));

    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(QStringLiteral("ERRO"));
    w->DBGrid1DblClick();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE historico = 'TROCO BANCO'"))
            .toInt(),
        0);
    QSqlQuery a = run(QStringLiteral("SELECT rotina, operacao, historico, valor, obs FROM rastro"));
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toString(), QStringLiteral("FINANCEIRO"));
    EXPECT_EQ(a.value(1).toString(), QStringLiteral("E"));
    EXPECT_EQ(a.value(2).toString(), QStringLiteral("TROCO BANCO"));
    EXPECT_DOUBLE_EQ(a.value(3).toDouble(), 50.0);
    EXPECT_EQ(a.value(4).toString(), QStringLiteral("ERRO"));
    EXPECT_FALSE(a.next());
    EXPECT_EQ(gridRows(), 0);
    // An unused answer would mean an expected dialog never appeared.
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

} // namespace
