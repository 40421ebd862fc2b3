// The company parameters: shown texts, save, audit row, refusals.
#include "app/CompanyParameters.h"
#include "app/TFrmParametros.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/ui/TEditAlinh.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Checks how the company parameters turn stored values into the texts a clerk sees and back again,
// first through CompanyParameters directly and then through the TFrmParametros window. The tests
// start from the rows SetUp writes, so a value left alone by a refused save can be told from a
// stored one. A save takes three rate texts and two account texts; its effect is read back from
// parametros and its audit text from rastro. An unknown account is refused by an outcome, a bad
// rate by an AppError. The window tests point the global dm at the fixture's data module and queue
// each dialog answer before the action that opens the dialog.
class CompanyParametersTest : public ::testing::Test {
protected:
    // The database is shared, so rows left by an earlier test are removed here rather than in a
    // TearDown. An empty rastro lets a test count audit rows from zero.
    void SetUp() override {
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        run(QStringLiteral("DELETE FROM rastro"));
        run(QStringLiteral("DELETE FROM contascorrente"));
        run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('CX', 'CAIXA "
                           "LOJA'), ('BB01', 'BANCO DO BRASIL')"));
        // One value for each way of showing: NULL, a plain number, a zero, a code that has an
        // account and a code ('ZZ') that has none. Tests of refusals rely on these same values
        // being still there afterwards.
        run(QStringLiteral("UPDATE parametros SET juros1 = NULL, multa1 = 2, DescMax = 0, "
                           "contacaixa = 'CX', contabanco = 'ZZ'"));
    }
    QSqlQuery run(const QString& sql) { return db->ZConnection1.run(sql); }
    QVariant scalar(const QString& sql) { return db->ZConnection1.scalar(sql); }
    // Google Test builds a new fixture object for each test, so the data module lives for one test
    // and is released with it.
    std::unique_ptr<Tdm> db;
};

TEST_F(CompanyParametersTest, ShownTexts) {
    const auto t = CompanyParameters(*db).load();
    EXPECT_EQ(t.juros, QString()) << "NULL shows empty";
    EXPECT_EQ(t.multa, QStringLiteral("2,00"));
    EXPECT_EQ(t.descMax, QStringLiteral("0,00")) << "0 shows as its neighbours do";
    EXPECT_EQ(t.contaCaixa, QStringLiteral("CAIXA LOJA"));
    EXPECT_EQ(t.contaBanco, QString()) << "no account has that code";
    EXPECT_EQ(CompanyParameters(*db).accountDescriptions().size(), 2);
}

TEST_F(CompanyParametersTest, SaveStoresTheValuesAndAuditsTheTypedTexts) {
    // The order is juros, multa, discount limit, till, bank. The accounts are given by
    // description, and the columns below must hold their codes. The empty discount is stored as 0.
    CompanyParameters::Texts typed{QStringLiteral("1,5"), QStringLiteral("2"), QString(),
                                   QStringLiteral("CAIXA LOJA"), QStringLiteral("BANCO DO BRASIL")};
    ASSERT_EQ(CompanyParameters(*db).save(typed), CompanyParameters::SaveOutcome::Saved);
    QSqlQuery p = run(
        QStringLiteral("SELECT juros1, multa1, DescMax, contacaixa, contabanco FROM parametros"));
    ASSERT_TRUE(p.next());
    EXPECT_DOUBLE_EQ(p.value(0).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(p.value(1).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(p.value(2).toDouble(), 0.0);
    EXPECT_EQ(p.value(3).toString(), QStringLiteral("CX"));
    EXPECT_EQ(p.value(4).toString(), QStringLiteral("BB01"));
    // The audit text keeps what was typed, not what was stored: the empty discount leaves two
    // spaces after "Desc:", and 1,5 is not padded to 1,50. It is read before the second save,
    // while the first save's row is the one the query can find.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT historico FROM rastro WHERE rotina = 'PARAMETROS' AND operacao = 'A'"))
            .toString(),
        QStringLiteral("Desc:  - Juros: 1,5 - Multa: 2"));

    // All empty: zeros and empty codes.
    ASSERT_EQ(CompanyParameters(*db).save({}), CompanyParameters::SaveOutcome::Saved);
    p = run(
        QStringLiteral("SELECT juros1, multa1, DescMax, contacaixa, contabanco FROM parametros"));
    ASSERT_TRUE(p.next());
    EXPECT_FALSE(p.value(0).isNull());
    EXPECT_DOUBLE_EQ(p.value(0).toDouble(), 0.0);
    EXPECT_EQ(p.value(3).toString(), QString());
    // toString() is empty for NULL as well; this tells an empty code from a missing one.
    EXPECT_FALSE(p.value(3).isNull());
    EXPECT_EQ(CompanyParameters(*db).load().juros, QStringLiteral("0,00"));
}

// The till's and the bank's lists take an account by its code as by its
// description, as every account box does; the code is stored.
TEST_F(CompanyParametersTest, TheAccountsAreTakenByTheirCodes) {
    // Code with code, then each mixed pair. Description with description is covered by the save
    // test above.
    const struct {
        const char* caixa;
        const char* banco;
    } cases[] = {{"CX", "BB01"}, {"CAIXA LOJA", "BB01"}, {"CX", "BANCO DO BRASIL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caixa) + " / " + c.banco);
        // Emptied before each pair, or the CX|BB01 stored by the previous round would let a save
        // that wrote nothing pass.
        run(QStringLiteral("UPDATE parametros SET contacaixa = '', contabanco = ''"));
        const CompanyParameters::Texts typed{
            {}, {}, {}, QString::fromUtf8(c.caixa), QString::fromUtf8(c.banco)};
        ASSERT_EQ(CompanyParameters(*db).save(typed), CompanyParameters::SaveOutcome::Saved);
        // CONCAT gives NULL if either column is NULL, which reads as an empty text and fails the
        // comparison, so one query checks both codes.
        EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(contacaixa, '|', contabanco) FROM "
                                        "parametros"))
                      .toString(),
                  QStringLiteral("CX|BB01"));
    }
}

TEST_F(CompanyParametersTest, RefusedSavesStoreNothing) {
    CompanyParameters parameters(*db);
    // "CAIXA" is the beginning of the description "CAIXA LOJA" but neither the whole of it nor a
    // code, so a partial match is not enough.
    CompanyParameters::Texts unknownAccount{
        QStringLiteral("1"), {}, {}, QStringLiteral("CAIXA"), {}};
    EXPECT_EQ(parameters.save(unknownAccount), CompanyParameters::SaveOutcome::UnknownCashAccount);
    CompanyParameters::Texts badRate{QStringLiteral("um"), {}, {}, {}, {}};
    try {
        // A save that returns instead of throwing goes on to ADD_FAILURE, so a missing refusal
        // cannot pass unnoticed.
        parameters.save(badRate);
        ADD_FAILURE() << "a rate that is no number was saved";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Juros ( % ): 'um' não é um número válido "
                                              "(use o formato 1.234,56)"));
    }
    // The slips charge the rates: one past 100 % is refused by its caption.
    const struct {
        CompanyParameters::Texts typed;
        const char* refusal;
    } pastBound[] = {
        {{{}, QStringLiteral("1.000.000.000,00"), {}, {}, {}},
         "Multa ( % ): percentual inválido, informe de 0,00 até 100,00"},
        {{QStringLiteral("-1"), {}, {}, {}, {}},
         "Juros ( % ): percentual inválido, informe de 0,00 até 100,00"},
        {{{}, {}, QStringLiteral("100,5"), {}, {}},
         "Desc. Max. ( % ): percentual inválido, informe de 0,00 até 100,00"},
    };
    for (const auto& c : pastBound) {
        try {
            parameters.save(c.typed);
            ADD_FAILURE() << c.refusal;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
        }
    }
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT multa1 FROM parametros")).toDouble(), 2.0);
    // The first refused save carried a valid rate of 1 beside its unknown account. juros1 still
    // being NULL shows that the good part of a refused save is not stored either.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT juros1 FROM parametros")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT contacaixa FROM parametros")).toString(),
              QStringLiteral("CX"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
}

TEST_F(CompanyParametersTest, WindowSavesWithF5AndRefusesAnUnknownAccount) {
    Tdm* previous = dm;
    // The window is built without being handed a data module, so it has to find the test's one
    // through the global. The old pointer is put back at the end, before the fixture destroys db.
    dm = db.get();
    ScriptedDialogs dialogs;
    TFrmParametros w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_EQ(w.edjuros->text(), QString());
    EXPECT_EQ(w.edmulta->text(), QStringLiteral("2,00"));
    EXPECT_EQ(w.cbcontacaixa->count(), 2);
    EXPECT_EQ(w.cbcontacaixa->currentText(), QStringLiteral("CAIXA LOJA"));
    EXPECT_EQ(w.cbcontabanco->currentText(), QString());

    // The field needs the focus first: it is losing the focus that reformats the text, and
    // setText() alone does not.
    w.edjuros->setFocus();
    w.edjuros->setText(QStringLiteral("1,5"));
    w.cbcontabanco->setFocus();
    EXPECT_EQ(w.edjuros->text(), QStringLiteral("1,50")) << "reformatted on leaving";

    // An account typed that names no account: refused on leaving the list
    // and again by F5, which then stores nothing.
    w.cbcontabanco->setEditText(QStringLiteral("BANCO X"));
    dialogs.answer(DialogResult::Ok);
    w.eddescmax->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta não Cadastrada")});
    // The focus may be on the combo box itself or on the line edit inside it, so both count as
    // being back.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == w.cbcontabanco || w.cbcontabanco->isAncestorOf(focus))
        << "back to the list left";
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    // texts() gathers the dialogs of the whole test: one from leaving the list, a second from this
    // F5, a third from the successful save below.
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT juros1 FROM parametros")).isNull());

    w.cbcontabanco->setEditText(QStringLiteral("BANCO DO BRASIL"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(dialogs.texts().size(), 3);
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Operação Realizada com Sucesso!"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT juros1 FROM parametros")).toDouble(), 1.5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT contabanco FROM parametros")).toString(),
              QStringLiteral("BB01"));
    // The audit has 1,50 here because the field was reformatted on leaving, before F5 took its
    // text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT historico FROM rastro")).toString(),
              QStringLiteral("Desc: 0,00 - Juros: 1,50 - Multa: 2,00"));
    dm = previous;
}

// The three rates are percentages of 0 to 100, as the slips' rates are: F5
// refuses one past them by its caption and puts the cursor on it, its text
// selected, whichever field F5 was pressed in; nothing is stored.
TEST_F(CompanyParametersTest, ARefusedRateTakesTheCursorAndStoresNothing) {
    Tdm* previous = dm;
    dm = db.get();
    ScriptedDialogs dialogs;
    TFrmParametros w;
    ASSERT_TRUE(qv::test::activate(w));
    const struct {
        // Pointers to members let the table name both the field at fault and the one F5 is pressed
        // in. The two differ in each case, so the cursor reaching the faulty field must come from
        // the refusal.
        TEditAlinh* TFrmParametros::*field;
        const char* typed;
        TEditAlinh* TFrmParametros::*pressedIn;
        const char* refusal;
    } cases[] = {
        {&TFrmParametros::edjuros, "150", &TFrmParametros::edmulta,
         "Juros ( % ): percentual inválido, informe de 0,00 até 100,00"},
        {&TFrmParametros::edmulta, "-5", &TFrmParametros::edjuros,
         "Multa ( % ): percentual inválido, informe de 0,00 até 100,00"},
        {&TFrmParametros::eddescmax, "-10", &TFrmParametros::edjuros,
         "Desc. Max. ( % ): percentual inválido, informe de 0,00 até 100,00"},
        {&TFrmParametros::eddescmax, "150", &TFrmParametros::edmulta,
         "Desc. Max. ( % ): percentual inválido, informe de 0,00 até 100,00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        (w.*c.pressedIn)->setFocus();
        // All three are set again in each round; otherwise the 150 of the first case would still
        // be out of range in the second. They are set after the focus has moved, because leaving a
        // field reformats it and the selected text is compared exactly as typed.
        w.edjuros->setText(QStringLiteral("1,00"));
        w.edmulta->setText(QStringLiteral("2,00"));
        w.eddescmax->setText(QStringLiteral("10,00"));
        TEditAlinh* field = w.*c.field;
        field->setText(QString::fromUtf8(c.typed));
        // Drops the refusal of the previous round, so the list compared below holds just this one.
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        QTest::keyClick(w.*c.pressedIn, Qt::Key_F5);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->selectedText(), QString::fromUtf8(c.typed));
    }
    // The neighbouring fields held valid rates, 1,00 and 10,00 among them, so NULL and 0 here show
    // that none of them was stored beside the refused one.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT juros1 FROM parametros")).isNull());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT multa1 FROM parametros")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT DescMax FROM parametros")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
    dm = previous;
}

// The window opens on "Juros" showing 0,00: the rate typed replaces it,
// and so it does when the clerk comes back to it with Backtab.
TEST_F(CompanyParametersTest, TheRateTypedReplacesTheOneShown) {
    // A NULL rate would show an empty field, with nothing for the typed digit to replace.
    run(QStringLiteral("UPDATE parametros SET juros1 = 0, contabanco = 'BB01'"));
    Tdm* previous = dm;
    dm = db.get();
    ScriptedDialogs dialogs;
    TFrmParametros w;
    ASSERT_TRUE(qv::test::activate(w));
    ASSERT_EQ(QApplication::focusWidget(), w.edjuros);
    ASSERT_EQ(w.edjuros->text(), QStringLiteral("0,00"));
    // The key goes in without selecting anything first, so a stored 2 means the window had
    // selected the text itself. With a bare cursor the field would read 20,00 or 0,002.
    QTest::keyClicks(w.edjuros, QStringLiteral("2"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w.edjuros, Qt::Key_F5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT juros1 FROM parametros")).toDouble(), 2.0);

    QTest::keyClick(w.edjuros, Qt::Key_Tab);
    EXPECT_EQ(w.edjuros->text(), QStringLiteral("2,00"));
    // Sent to whichever widget Tab reached, so the test does not depend on which field follows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), w.edjuros);
    QTest::keyClicks(w.edjuros, QStringLiteral("3"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w.edjuros, Qt::Key_F5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT juros1 FROM parametros")).toDouble(), 3.0);
    // Exactly two messages, one for each save, so no refusal came up in between.
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("Operação Realizada com Sucesso!")));
    dm = previous;
}

// The three rates read alike ("5,00" beside "2,00"), whether the clerk
// leaves the field or saves from it; a save says it was done; Esc leaves.
TEST_F(CompanyParametersTest, RatesShowAlikeASaveSaysSoAndEscLeaves) {
    Tdm* previous = dm;
    dm = db.get();
    ScriptedDialogs dialogs;
    TFrmParametros w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_EQ(qv::test::outsideScreen(w), QStringList());
    w.eddescmax->setFocus();
    QTest::keyClicks(w.eddescmax, QStringLiteral("5"));
    QTest::keyClick(w.eddescmax, Qt::Key_Tab);
    EXPECT_EQ(w.eddescmax->text(), QStringLiteral("5,00")) << "as Multa shows 2,00";

    // Saved with F5 while still in the field, the stored rates show.
    w.eddescmax->setFocus();
    // Selected here so that the 7 replaces 5,00 whatever the field selects when it gets the focus
    // by setFocus().
    w.eddescmax->selectAll();
    QTest::keyClicks(w.eddescmax, QStringLiteral("7"));
    // The focus is in the discount field, so this text is not reformatted before the save; the
    // audit row below therefore has 1,5 while the window shows 1,50 afterwards.
    w.edjuros->setText(QStringLiteral("1,5"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w.eddescmax, Qt::Key_F5);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Operação Realizada com Sucesso!")});
    EXPECT_EQ(dialogs.shown().back().caption, QStringLiteral("Atenção"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT DescMax FROM parametros")).toDouble(), 7.0);
    // The cursor never left this field, so it is the save that rewrote 7 as 7,00.
    EXPECT_EQ(w.eddescmax->text(), QStringLiteral("7,00"));
    EXPECT_EQ(w.edjuros->text(), QStringLiteral("1,50"));
    EXPECT_EQ(w.edmulta->text(), QStringLiteral("2,00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT historico FROM rastro")).toString(),
              QStringLiteral("Desc: 7 - Juros: 1,5 - Multa: 2,00"))
        << "the texts as typed";

    QTest::keyClick(w.eddescmax, Qt::Key_Escape);
    // Rejected is also the result a QDialog starts with, so the hidden window is what shows that
    // Esc closed it.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    dm = previous;
}

} // namespace
