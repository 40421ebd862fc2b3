// The return window as the operator drives it: finding the sale, returning
// an item by double click, a refused quantity, taking a return out again and
// the note.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "sales/TFrmEntDev.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Drives the return window against a shared test database and compares what the operator sees with
// what reaches the tables. Before each test the fixture rebuilds one sale of two units of product
// 101 and opens the window on a pinned clock. A test then queues its dialog answers, finds the
// sale and double clicks a grid row; the answers have to be queued first because the dialogs come
// up inside those calls. Afterwards it reads the recorded dialogs and reports, the labels and
// grids, and the stock, which starts at 8 and rises with what is returned.
class EntDevTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The return's document number comes from this moment: 5 March 2025 at 14:07:09 is shown
        // as 050325 140709, so the tests can compare it exactly.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        session().setTradeName(QStringLiteral("OTICA TESTE"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // Set before the window is built and cleared after it is destroyed, so the global stays
        // valid for the window's whole life.
        dm = db.get();
        // The database is shared, so rows left by an earlier test are removed here; several checks
        // below read these tables without a WHERE and count on that.
        for (const char* t : {"venda", "movestoque", "rastro", "produtos", "clientes",
                              "vendadevolucao", "documento_gerado"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Updated in place rather than refilled, so parametros must already hold a row; on an
        // empty table this would change nothing.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA TESTE', endereco = 'RUA A, 1', "
                           "cnpj = '11222333000181'"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, cpf, fone1) VALUES "
                           "(10, 'F', 'JOANA', '12345678909', '1133334444')"));
        // Stock 8 is the level with the two units already sold, so a full return brings it to 10.
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, undint) "
                           "VALUES (101, 'ARMACAO A', 'S', 10, 8, 'UN')"));
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, vendedor, fechada, "
            "data, total) VALUES ('005-000563', 'AV', 10, 5, 'S', '2025-03-01', 20)"));
        run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, tipo, qtd, "
            "VlrUnit, VlrTotal, und, vendedor, local) VALUES "
            "('005-000563', 2, 101, '2025-03-01', 'SV', 'S', 2, 10, 20, 'UN', 5, '1')"));
        w = std::make_unique<TFrmEntDev>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(qv::test::activate(*w));
    }
    // The window goes first, while dm still points at a live database; db itself is released
    // later, with the fixture object.
    void TearDown() override {
        w.reset();
        dm = nullptr;
        Clock::reset();
        session().reset();
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql) { return db->ZConnection1.scalar(sql); }
    // Names no product, which works because SetUp leaves 101 as the single row.
    double stock() { return scalar(QStringLiteral("SELECT estoque FROM produtos")).toDouble(); }

    // Setting the text does not submit it; the Return key does. Any message the search raises
    // appears before this returns, so its answer must be queued beforehand.
    void findSale(const QString& number) {
        w->eddocumento->setFocus();
        w->eddocumento->setText(number);
        QTest::keyClick(w->eddocumento, Qt::Key_Return);
    }
    // The grid's row chosen, then its double click.
    void doubleClick(QTableView* grid, int row) {
        qv::test::clickRow(*grid, row);
        // The handler is called directly once the row is chosen, so no double click event is sent.
        // A grid other than DBGrid2 ends up in DBGrid1's handler.
        if (grid == w->DBGrid2)
            w->DBGrid2DblClick();
        else
            w->DBGrid1DblClick();
    }
    // Queues the Yes for the confirmation and the text for the quantity prompt before the click
    // that raises both. The text is passed as typed, with a decimal comma, so 0,5 is half a unit.
    void returnOne(const QString& typed) {
        dialogs.answer(DialogResult::Yes);
        dialogs.answerInput(typed);
        doubleClick(w->DBGrid2, 0);
    }

    ScriptedDialogs dialogs;
    RecordedReports reports;
    std::unique_ptr<Tdm> db;
    std::unique_ptr<TFrmEntDev> w;
};

TEST_F(EntDevTest, ReturnsAnItemOfTheSaleFoundAndPrintsTheNote) {
    findSale(QStringLiteral("005-000563"));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->lbdoc->text(), QStringLiteral("050325 140709"));
    EXPECT_EQ(w->lbdata->text(), QStringLiteral("05/03/2025"));
    ASSERT_EQ(w->DBGrid2->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGrid2->model()->index(0, 3).data().toString(), QStringLiteral("ARMACAO A"));

    returnOne(QStringLiteral("1"));
    // Confirmations and quantity prompts are recorded apart: shown() has the first kind, asked()
    // the second.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Devolver Item"));
    EXPECT_EQ(dialogs.shown()[0].defaultButton, DialogResult::No);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Devolver Produto"));
    // Nothing has come back yet, so the full quantity sold is proposed.
    EXPECT_EQ(dialogs.asked()[0].defaultText, QStringLiteral("2"));
    // One unit back gives 8 + 1 = 9 in stock and 1 x 10,00 in the total.
    EXPECT_DOUBLE_EQ(stock(), 9);
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("10,00"));
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("050325 140709"));

    // Drops the confirmation recorded above, so the next check sees just what printing raises.
    dialogs.clear();
    QTest::mouseClick(w->btnota, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_EQ(reports.shown().size(), 1u);
    // contains() on a string list matches whole entries, so a text has to be printed as an element
    // of its own, not inside a longer one.
    const QStringList printed = reports.last().layout.texts();
    for (const char* text : {"OTICA TESTE", "JOANA", "005-000563", "01/03/2025",
                             "DEVOLUÇÃO:", "050325 140709", "ARMACAO A", "Total R$", "10,00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(scalar(QStringLiteral("SELECT historico FROM rastro WHERE rotina = 'DEVOLUÇÃO'"))
                  .toString(),
              QStringLiteral("DOC: 050325 140709"));
    // The picture is for looking at; the result of save() is ignored, so a failed write does not
    // fail the test.
    w->grab().save(QStringLiteral("/tmp/TFrmEntDev.png"));
}

// A return an earlier version made of the product and never printed, on or
// after the sale's day, names no sale: the clerk is told of it before the
// quantity is asked; one before the sale's day is not the sale's.
TEST_F(EntDevTest, AnUntiedReturnOfAnEarlierVersionIsToldBeforeTheQuantity) {
    // Two returns on either side of the sale of 01/03/2025: 02/03 must be reported, 28/02 must
    // not. The insert leaves produtos alone, so stock is still 8.
    run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, tipo, qtd, "
        "VlrUnit, VlrTotal, und, vendedor, local) VALUES "
        "('020325 110000', 3, 101, '2025-03-02', 'ED', 'E', 1, 10, 10, 'UN', 0, '1'), "
        "('280225 110000', 3, 101, '2025-02-28', 'ED', 'E', 1, 10, 10, 'UN', 0, '1')"));
    findSale(QStringLiteral("005-000563"));
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    // No value means the prompt is dismissed without a quantity, so nothing is returned.
    dialogs.answerInput(std::nullopt);
    doubleClick(w->DBGrid2, 0);
    ASSERT_EQ(dialogs.shown().size(), 2u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs.shown()[1].caption, QStringLiteral("Devolver Item"));
    // Comparing the whole text also proves that the document of 28/02 is not listed.
    EXPECT_EQ(dialogs.shown()[1].text,
              QStringLiteral("Este produto tem devolução feita antes da atualização do programa, "
                             "sem nota impressa, que não diz de que venda é:\nDocumento 020325 "
                             "110000 de 02/03/2025: quantidade 1\nConfira se ela não foi desta "
                             "venda antes de devolver."));
    EXPECT_EQ(dialogs.asked().size(), 1u) << "the quantity is asked after";
    EXPECT_DOUBLE_EQ(stock(), 8);
}

TEST_F(EntDevTest, RefusalsLeaveEverythingAsItWas) {
    dialogs.answer(DialogResult::Ok);
    findSale(QStringLiteral("005-000999"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Tente Novamente"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção! Venda não Localizada"));
    EXPECT_EQ(QApplication::focusWidget(), w->eddocumento);
    EXPECT_TRUE(w->lbdoc->text().isEmpty());

    findSale(QStringLiteral("005-000563"));
    // One text is no number at all; the other is a valid number above the 2 sold. They must be
    // refused with different messages.
    for (const char* typed : {"abc", "3"}) {
        dialogs.clear();
        dialogs.answer(DialogResult::Yes);
        dialogs.answerInput(QString::fromLatin1(typed));
        dialogs.answer(DialogResult::Ok);
        doubleClick(w->DBGrid2, 0);
        // Comparing with a QLatin1String compares the characters, not the pointers, so this picks
        // the right message for each text.
        EXPECT_EQ(
            dialogs.texts().back(),
            QString::fromUtf8(typed == QLatin1String("abc")
                                  ? "Qtd: 'abc' não é um número válido (use o formato 1.234,56)"
                                  : "Quantidade Inválida"));
    }
    dialogs.clear();
    dialogs.answer(DialogResult::No);
    doubleClick(w->DBGrid2, 0);
    EXPECT_TRUE(dialogs.asked().empty()) << "No stops before the quantity";
    EXPECT_DOUBLE_EQ(stock(), 8);
    // The log stays empty too: a refused return leaves no trace in rastro.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
}

// The same sale typed again, under a new "Nº do Atendimento", or in the
// window opened again: what came back before counts, the rest is proposed
// and nothing is asked once all came back.
TEST_F(EntDevTest, ASaleTypedAgainTakesBackOnlyWhatIsLeft) {
    // Two halves make one unit, so stock goes from 8 to 9 and one of the two sold is left.
    findSale(QStringLiteral("005-000563"));
    returnOne(QStringLiteral("0,5"));
    returnOne(QStringLiteral("0,5"));
    ASSERT_DOUBLE_EQ(stock(), 9);

    // Moving the clock gives the second search a document number of its own, so what came back
    // under the first number must still be counted.
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 30, 0)));
    findSale(QStringLiteral("005-000563"));
    ASSERT_EQ(w->lbdoc->text(), QStringLiteral("050325 143000"));
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    // 2 would fit the quantity sold but not the 1 that is left, so it must be refused.
    dialogs.answerInput(QStringLiteral("2"));
    dialogs.answer(DialogResult::Ok);
    doubleClick(w->DBGrid2, 0);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].defaultText, QStringLiteral("1")) << "what is left";
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Quantidade Inválida"));
    EXPECT_DOUBLE_EQ(stock(), 9);
    returnOne(QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stock(), 10);

    // Closed and opened again.
    w = std::make_unique<TFrmEntDev>();
    // The assignment builds the new window before the old one is destroyed; the new one starts
    // with no sale shown, so what was returned can come from the database alone.
    ASSERT_TRUE(qv::test::activate(*w));
    Clock::setFixed(QDateTime(QDate(2025, 3, 6), QTime(9, 0, 0)));
    findSale(QStringLiteral("005-000563"));
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    doubleClick(w->DBGrid2, 0);
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Item já Devolvido"));
    EXPECT_DOUBLE_EQ(stock(), 10);
    // 0,5 + 0,5 + 1 = 2: the three returns add up to exactly what was sold.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT SUM(qtd) FROM movestoque WHERE TipoMov = 'ED'")).toDouble(),
        2);
}

// The sale cancelled at another counter while the window shows it: its
// goods went back into stock with the cancellation, so a double click says
// so and asks for no quantity.
TEST_F(EntDevTest, ASaleCancelledWhileShownGivesNothingBack) {
    findSale(QStringLiteral("005-000563"));
    // Written straight to the tables after the search, so the grid still shows an item whose sale
    // has changed underneath. Stock becomes 8 + 2 = 10.
    run(QStringLiteral("UPDATE venda SET fechada = 'C'"));
    run(QStringLiteral("DELETE FROM movestoque"));
    run(QStringLiteral("UPDATE produtos SET estoque = 10"));
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    doubleClick(w->DBGrid2, 0);
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Venda Cancelada: Nada a Devolver"));
    EXPECT_DOUBLE_EQ(stock(), 10);
    // The movements were deleted above, so any row found here would be a return recorded by the
    // double click.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toInt(), 0);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
}

// A sale of 2 x 10,00 less 3,00: the unit comes back at what was paid for
// it, as the total shows, and the note prints it at its price with its
// part of the discount taken off below.
TEST_F(EntDevTest, ADiscountedUnitComesBackAtWhatWasPaidForIt) {
    // Header and movement are changed together so that they agree. Per unit paid: 17 / 2 = 8,50;
    // per unit discount: 3 / 2 = 1,50; and 10,00 - 1,50 = 8,50.
    run(QStringLiteral("UPDATE venda SET subtotal = 20, desconto = 3, total = 17"));
    run(QStringLiteral("UPDATE movestoque SET desconto = 3, VlrTotal = 17"));
    findSale(QStringLiteral("005-000563"));
    returnOne(QStringLiteral("1"));
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("8,50"));
    dialogs.clear();
    QTest::mouseClick(w->btnota, Qt::LeftButton);
    ASSERT_EQ(reports.shown().size(), 1u);
    const QStringList printed = reports.last().layout.texts();
    for (const char* text :
         {"ARMACAO A", "Sub Total R$", "10,00", "Desconto R$", "1,50", "Total R$", "8,50"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
}

// Undoing a return must reverse its stock movement as well: 8 + 2 = 10 after the return, and back
// to 8 once the row is taken out.
TEST_F(EntDevTest, DoubleClickOnAReturnedItemTakesItOut) {
    findSale(QStringLiteral("005-000563"));
    returnOne(QStringLiteral("2"));
    ASSERT_DOUBLE_EQ(stock(), 10);
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    doubleClick(w->DBGrid1, 0);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Deseja excluir esse Item"));
    EXPECT_DOUBLE_EQ(stock(), 8);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("0,00"));
}

} // namespace
