// The audit browser window: filters, legend, printout, F3, and the two sale
// corrections of its pop-up menu, driven through its components.
#include "app/AuditTrailReport.h"
#include "app/TFrmPrincipal.h"
#include "app/TFrmRastro.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/sales/ClosedSaleFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;
using qv::test::whenModal;

namespace {

// The sale, its stock movement and its title share this number. The audit rows and the expected
// texts below spell it out as a literal, so a change here must be made there too.
const QString kSale = QStringLiteral("005-000563");

class TFrmRastroTest : public qv::test::ClosedSaleFixture {
protected:
    // The order matters: the base fixture comes first, then the clock, the data module, the login
    // and the rows, and the window last, so that it is built over finished data. With the clock
    // fixed, "today" is 05/03/2025 in every expected text.
    void SetUp() override {
        ClosedSaleFixture::SetUp();
        Clock::setFixed(QDateTime(today, QTime(14, 7, 9)));
        dm = db.get();
        session().logIn(QStringLiteral("GERENTE"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (57, 'F', 'MARIA')"));
        // Sale 005-000563 closed without client, 2 × 101 out of stock 10,
        // one card title; and its audit trail of yesterday and today.
        sale(kSale, QStringLiteral("CC"), 0, 20, 0);
        // Two pieces of product 101 leave a stock that reads 10 afterwards, so cancelling the sale
        // has to bring it to 12.
        movement(kSale, QStringLiteral("SV"), 101, 2, 10, 20, 21);
        title(9001, kSale + QStringLiteral("-1"), 20);
        const QDate yesterday = today.addDays(-1);
        // The one audit row from which F3 can rebuild a stock movement: the product is in
        // favorecido (102) and the quantity in the text (3). No such movement is inserted here, so
        // F3 has something to recreate.
        audit(yesterday, "BETO", "MOV. ESTOQUE", 'I', "SV - QTD: 3", 102, 0,
              "1 - OTICA CENTRAL - 005-000560");
        audit(yesterday, "BETO", "DOC. RECEBER", 'B', "BAIXA DOC 005-000500", 10, 1234.56);
        audit(today, "ANA", "CHECKOUT", 'I', "FINAL VENDA - 005-000563", 0, 20);
        // The apostrophe is deliberate data: the text has to come back whole in the grid.
        audit(today, "ANA", "RELATORIO", 'R', "FECHAMENTO D'ARC", 0, 0);
        w = std::make_unique<TFrmRastro>();
    }
    // The window goes first, while the data module it shows is still there. Left to the
    // destructor, it would outlive the base fixture's TearDown.
    void TearDown() override {
        w.reset();
        dm = nullptr;
        ClosedSaleFixture::TearDown();
    }
    // Writes straight to the table, without the program's own audit code. Every row has the same
    // hour, so rows of one day cannot be told apart by time; without obs the column is NULL.
    void audit(const QDate& d, const char* op, const char* rotina, char operacao,
               const char* historico, int favorecido, double valor, const char* obs = nullptr) {
        run(QStringLiteral("INSERT INTO rastro (`data`, hora, operador, rotina, operacao, "
                           "historico, favorecido, valor, obs) VALUES (?, '09:00:00', ?, ?, ?, "
                           "?, ?, ?, ?)"),
            {d, QString::fromUtf8(op), QString::fromUtf8(rotina), QString(QLatin1Char(operacao)),
             QString::fromUtf8(historico), favorecido, valor,
             obs ? QVariant(QString::fromUtf8(obs)) : QVariant()});
    }
    // Sets only the two dates, by default yesterday and today of the fixed clock, and searches.
    // Whatever the other filter fields hold still applies.
    void filter(const QString& from = QStringLiteral("04/03/2025"),
                const QString& to = QStringLiteral("05/03/2025")) {
        w->medatainicial->setText(from);
        w->medatafinal->setText(to);
        w->btfiltrar->click();
    }
    // A model that loads lazily counts only the rows fetched so far, so everything is fetched
    // before counting.
    int gridRows() {
        QAbstractItemModel* m = w->DBGrid1->model();
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        return m->rowCount();
    }
    QString gridText(int row, int column) {
        return w->DBGrid1->model()->index(row, column).data().toString();
    }
    // Moves the dataset's current row, which the pop-up menu's actions work on. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void choose(const QString& historico) {
        ASSERT_TRUE(dm->rastro.locate(QStringLiteral("historico"), historico));
    }
    // Keyboard focus needs an active window, so the window is activated before the grid takes the
    // focus and the key.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        ASSERT_TRUE(qv::test::activate(*w));
        w->DBGrid1->setFocus();
        QTest::keyClick(w->DBGrid1, k, m);
    }

    std::unique_ptr<TFrmRastro> w;
    // As a member it is in place before SetUp builds the window. Its records add up through a test
    // until clear().
    ScriptedDialogs dialogs;
};

TEST_F(TFrmRastroTest, FiltersGridAndLegend) {
    ASSERT_TRUE(qv::test::activate(*w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Auditoria"));
    QStringList users;
    for (int i = 0; i < w->cboperador->count(); ++i)
        users << w->cboperador->itemText(i);
    EXPECT_EQ(users, (QStringList{"ANA", "BETO", "GERENTE"}));
    QStringList legend;
    for (QLabel* l : w->StatusBar1->findChildren<QLabel*>())
        legend << l->text();
    EXPECT_EQ(legend, (QStringList{"Lengeda:", "A - Alteração", "B - Baixa", "C - Cancelamento",
                                   "E - Exclusão", "I - Inclusão", "R - Relatório"}));

    // Entering a blank date gives today; leaving "Valor" formats the amount.
    w->edrotina->setFocus();
    // The focus was put on another field first, so this is a real entry: setFocus on a widget that
    // already has the focus sends no event.
    w->medatainicial->setFocus();
    EXPECT_EQ(w->medatainicial->text(), QStringLiteral("05/03/2025"));
    w->medatainicial->setText(QStringLiteral("04/03/2025"));
    // The end date is not typed: passing through the blank field has to fill it, by the same rule
    // as the start.
    w->medatafinal->setFocus();
    w->edvalor->setFocus();
    w->edvalor->setText(QStringLiteral("1234,5"));
    w->btfiltrar->setFocus();
    EXPECT_EQ(w->edvalor->text(), QStringLiteral("1.234,50"));
    // No row has this amount, so leaving it in the field would spoil the search for all four.
    w->edvalor->clear();

    w->btfiltrar->click();
    // Oldest first: rows 0 and 1 are BETO's of yesterday, 2 and 3 ANA's of today.
    ASSERT_EQ(gridRows(), 4);
    EXPECT_EQ(gridText(0, 2), QStringLiteral("BETO"));
    EXPECT_EQ(gridText(1, 5), QStringLiteral("1.234,56"));
    EXPECT_EQ(gridText(3, 7), QStringLiteral("FECHAMENTO D'ARC"));
    EXPECT_EQ(w->DBGrid1->model()->headerData(5, Qt::Horizontal).toString(),
              QStringLiteral("Valor R$"));

    // The word chosen here stands for the letter stored in operacao: of the four rows only the
    // receivable's has 'B'.
    w->cboperacao->setCurrentText(QStringLiteral("BAIXA"));
    w->btfiltrar->click();
    ASSERT_EQ(gridRows(), 1);
    EXPECT_EQ(gridText(0, 7), QStringLiteral("BAIXA DOC 005-000500"));

    // A payee that is no number: the conversion error, the rows stay.
    w->edfavorecido->setText(QStringLiteral("ABC"));
    dialogs.answer(DialogResult::Ok);
    w->btfiltrar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"'ABC' is not a valid integer value"});
    EXPECT_EQ(gridRows(), 1);

    // An end before the start.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // The check runs when the field is left, so it needs the focus before the bad date is set.
    // 01/03 lies before the start, 04/03, and the focus must come back here for the correction.
    w->medatafinal->setFocus();
    w->medatafinal->setText(QStringLiteral("01/03/2025"));
    w->edvalor->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{"Data inferior à data inicial de pesquisa!!"});
    EXPECT_EQ(QApplication::focusWidget(), w->medatafinal);

    w->medatafinal->setText(QStringLiteral("05/03/2025"));
    w->edfavorecido->clear();
    // An editable combo box keeps its index and its typed text apart; both are emptied so that no
    // operation limits the search.
    w->cboperacao->setCurrentIndex(-1);
    w->cboperacao->setEditText(QString());
    w->btfiltrar->click();
    EXPECT_EQ(gridRows(), 4);
}

TEST_F(TFrmRastroTest, PrintoutByOperatorAndDate) {
    // Must exist before the click, so that it catches the report the button produces.
    RecordedReports reports;
    filter();
    w->btrelatorio->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& shown = reports.last();
    EXPECT_EQ(shown.caption, QStringLiteral("Rastro no Período de 04/03/2025 à 05/03/2025"));
    const QStringList groups = shown.layout.texts(QStringLiteral("GroupHeader1"));
    // One group for each operator and day, each repeating the column headings. BETO has rows only
    // yesterday and ANA only today, which makes two groups.
    EXPECT_EQ(groups, (QStringList{"Operador(a):", "BETO", "Data:",  "04/03/2025", "Historico",
                                   "Valor",        "Hora", "Rotina", "Op.",        "Observação",
                                   "Operador(a):", "ANA",  "Data:",  "05/03/2025", "Historico",
                                   "Valor",        "Hora", "Rotina", "Op.",        "Observação"}));
    EXPECT_TRUE(
        shown.layout.texts(QStringLiteral("PageFooter")).contains(AuditTrailReport::Legend));
    EXPECT_TRUE(shown.layout.texts(QStringLiteral("Detail")).contains(QStringLiteral("1.234,56")));
}

TEST_F(TFrmRastroTest, F3RepairsAndCtrlDeleteDeletesNothing) {
    filter();
    dialogs.answer(DialogResult::Ok);
    key(Qt::Key_F3);
    EXPECT_EQ(dialogs.texts(), QStringList{"Movimentos recriados: 1 - Ignorados: 3 - Com erro: 0"});
    // The recreated movement carries the audit row's day as its document number: 04/03/2025
    // becomes 040325.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE documento = '040325' "
                                   "AND produto = 102 AND qtd = 3")),
              1);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(gridRows(), 4);
    // One more than the four rows SetUp wrote; the grid still shows four because nothing has
    // searched again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 5);
}

TEST_F(TFrmRastroTest, ClientOfTheSaleFromThePopupMenu) {
    filter();
    choose(QStringLiteral("FINAL VENDA - 005-000563"));
    // Only client 57 exists, so 58 is asked for, looked up and refused.
    dialogs.answerInput(QStringLiteral("58"));
    dialogs.answer(DialogResult::Ok);
    w->AlterarFavorecido1->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"Cliente não Localizado"});
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Alterar Favorecido"));
    EXPECT_EQ(dialogs.asked()[0].prompt, QStringLiteral("Digite o Código do Favorecido"));

    choose(QStringLiteral("FINAL VENDA - 005-000563"));
    dialogs.answerInput(QStringLiteral("57"));
    w->AlterarFavorecido1->trigger();
    EXPECT_EQ(rows(QStringLiteral("SELECT cliente FROM venda")), QStringList{"57"});
    EXPECT_EQ(gridRows(), 5) << "searched again: the change's audit row is listed";

    // A row that is no sale without client asks nothing.
    choose(QStringLiteral("BAIXA DOC 005-000500"));
    w->AlterarFavorecido1->trigger();
    // Still the two questions of the attempts above, for 58 and for 57.
    EXPECT_EQ(dialogs.asked().size(), 2u);
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(TFrmRastroTest, CancelSaleThroughTheSalesCancellation) {
    filter();
    choose(QStringLiteral("FINAL VENDA - 005-000563"));
    dialogs.answer(DialogResult::Yes);
    w->CancelarVenda1->trigger();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Venda 005-000563 - Total R$ 20,00: Confirma Operação?"});
    EXPECT_EQ(rows(QStringLiteral("SELECT fechada FROM venda")), QStringList{"C"});
    // The 2 pieces sold return to the 10 in stock. The sale's movement and its title are deleted,
    // not balanced by opposite entries.
    EXPECT_EQ(stock(101), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    EXPECT_FALSE(dm->rastro.isActive()) << "the grid stays empty until the next search";
    EXPECT_EQ(gridRows(), 0);

    // Again: the sale is no longer closed, nothing is asked or written.
    filter();
    // Counted after the first cancellation, so whatever that one wrote is already in the figure
    // and only the second attempt could change it.
    const int audits = count(QStringLiteral("SELECT COUNT(*) FROM rastro"));
    // The audit row of the closing outlives the cancellation, so the menu can still be used on a
    // sale that is already cancelled.
    choose(QStringLiteral("FINAL VENDA - 005-000563"));
    dialogs.clear();
    w->CancelarVenda1->trigger();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(stock(101), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), audits);
    // Unlike after a real cancellation, the search result stays open when nothing was done.
    EXPECT_TRUE(dm->rastro.isActive());
}

TEST_F(TFrmRastroTest, MainMenuEntryOpensTheWindow) {
    // Changes the user SetUp logged in, before the main window is built and its handler runs.
    run(QStringLiteral("UPDATE usuarios SET usuarios = '5' WHERE nome = 'GERENTE'"));
    TFrmPrincipal main;
    QString opened;
    // Set up before the handler is run, because a modal window holds the call until it is closed,
    // and this callback closes it. If the window never came, opened would stay empty and the last
    // check would fail.
    auto watch = whenModal<TFrmRastro>([&](TFrmRastro* r) {
        opened = r->windowTitle();
        r->close();
    });
    ASSERT_TRUE(main.runHandler(QStringLiteral("Rastro1Click")));
    EXPECT_EQ(opened, QStringLiteral("Auditoria"));
}

} // namespace
