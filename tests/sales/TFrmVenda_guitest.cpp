// The sales browser as the operator drives it: the opening list, the
// filters and their refusals, the grouped bank-slip title handed to the
// bank-slip window, the NFC-e list and the invoice buttons.
#include "data/Session.h"
#include "data/Tdm.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "platform/db/Query.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/TFrmRelReceber.h"
#include "sales/TFrmVenda.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Checks the browser against a small seeded set of sales, movements and titles, reading back its
// grids, totals and dialogs as well as the tables. The window lists the sales that match its
// filters and shows the movements of the current one below; several buttons act on that sale, so
// tests choose a row before they click. SetUp seeds before building the window because the first
// list is read on opening. TearDown drops the window before dm is cleared, and the fixture frees
// the Tdm after that.
class VendaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Besides being today for the filters, this moment becomes the number of a grouped title,
        // 050325 093000.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(9, 30, 0)));
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        dm = db.get();
        // Several checks count a whole table, so nothing may be left over from another test.
        for (const char* t : {"venda", "movestoque", "docreceber", "clientes", "produtos", "rastro",
                              "nfe_emissao", "vendadevolucao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("DELETE FROM usuarios"));
        // The level in the last column decides about cancelling: ANA with 1 is refused yesterday's
        // sale, while GERENTE with 5 does the cancelling in the tests.
        run(QStringLiteral("INSERT INTO usuarios (nome, senha, clientes) VALUES ('GERENTE', 'x', "
                           "'5'), ('ANA', 'x', '1')"));
        run(QStringLiteral("UPDATE parametros SET contabanco = 'BB01'"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES "
                           "(10, 'F', 'MARIA'), (11, 'F', 'JOSE')"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ncm, undint) VALUES "
                           "(101, 'ARMACAO', '90031100', 'UN'), (102, 'LENTE', '90015000', 'UN')"));
        // Two closed sales of today, one closed yesterday and one open without a number. Only
        // 005-000564 has an NFC-e protocol, which is what picks it out in the NFC-e list test.
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, fechada, "
            "data, local, protocolo_nfce) VALUES "
            "('005-000563', 'FD', 10, 50, 0, 50, 'S', '2025-03-05', '1', NULL), "
            "('005-000564', 'FD', 10, 70, 0, 70, 'S', '2025-03-05', '1', '135250000012345'), "
            "('005-000560', 'AV', 11, 30, 0, 30, 'S', '2025-03-04', '1', NULL), "
            "('', 'AV', 10, 0, 0, 0, 'N', '2025-03-05', '1', NULL)"));
        // The movements add up to their sales: 30 + 20 = 50 for 005-000563 and 70 for 005-000564,
        // so the totals shown can be checked either way.
        run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, VlrUnit, "
            "VlrTotal, und) VALUES "
            "('005-000563', 10, 101, '2025-03-05', 'SV', 2, 15, 30, 'UN'), "
            "('005-000563', 10, 102, '2025-03-05', 'SV', 1, 20, 20, 'UN'), "
            "('005-000564', 10, 102, '2025-03-05', 'SV', 1, 70, 70, 'UN')"));
        // Two unpaid titles of client 10, 50 + 70 = 120: the sum a grouped title must come to.
        run(QStringLiteral(
            "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, pgto) "
            "VALUES (10, 'FD', '005-000563', '2025-03-05', '2025-04-04', 50, 50, NULL), "
            "(10, 'FD', '005-000564', '2025-03-05', '2025-04-04', 70, 70, NULL)"));
        w = std::make_unique<TFrmVenda>();
        ASSERT_TRUE(qv::test::activate(*w));
    }
    // The registration is removed here because a failed ASSERT could leave a test early; for tests
    // that never registered the name there is nothing to remove.
    void TearDown() override {
        w.reset();
        WindowRegistry::unregister(QStringLiteral("TFrmRelReceber"));
        dm = nullptr;
        Clock::reset();
        session().reset();
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    QString cell(QTableView* g, int row, int column) {
        return g->model()->index(row, column).data().toString();
    }
    // Types into a field and leaves it with Enter, as the operator does.
    void typeAndLeave(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    ScriptedDialogs dialogs;
    std::unique_ptr<Tdm> db;
    std::unique_ptr<TFrmVenda> w;
};

TEST_F(VendaTest, OpensOnTodaysClosedSalesWithTheMovementsOfTheFirst) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Consulta de Vendas"));
    // An open sale without a number was seeded, so its absence shows that opening the window
    // clears such leftovers.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE vendaI = ''")).toInt(), 0);
    EXPECT_EQ(w->medatainicial->text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(w->medatafinal->text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(w->cbtipo->itemText(0), QStringLiteral("AC - CHEQUE À VISTA"));
    // A blank type means no filter on it: both of today's sales are listed below.
    EXPECT_TRUE(w->cbtipo->currentText().isEmpty());

    // Three sales are closed, but 005-000560 is of yesterday, outside the default period of one
    // day.
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(cell(w->DBGrid1, 0, 0), QStringLiteral("005-000563"));
    EXPECT_EQ(cell(w->DBGrid1, 0, 1), QStringLiteral("FATURADO"));
    EXPECT_EQ(cell(w->DBGrid1, 0, 3), QStringLiteral("MARIA"));
    EXPECT_EQ(cell(w->DBGrid1, 0, 6), QStringLiteral("50,00"));
    EXPECT_EQ(w->DBGrid2->model()->rowCount(), 2);
    EXPECT_EQ(cell(w->DBGrid2, 0, 2), QStringLiteral("ARMACAO"));
    // lbtotal sums the movements of the current sale, lbtotalgeral the sales listed: 50 + 70 =
    // 120.
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("50,00"));
    EXPECT_EQ(w->lbtotalgeral->text(), QStringLiteral("120,00")) << "the sum of what is listed";

    // Choosing the second sale shows its movements.
    qv::test::clickRow(*w->DBGrid1, 1);
    EXPECT_EQ(w->DBGrid2->model()->rowCount(), 1);
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("70,00"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    w->DBGrid1->setFocus();
    w->adjustSize();
    EXPECT_TRUE(w->grab().save(QStringLiteral("/tmp/venda.png")));
}

TEST_F(VendaTest, TheGridsShowNamesAmountsAndProtocolWhole) {
    run(QStringLiteral("UPDATE clientes SET nome = 'MARIA APARECIDA DOS SANTOS SILVA' "
                       "WHERE codigo = 10"));
    run(QStringLiteral("UPDATE produtos SET nome = 'ARMACAO ACETATO PRETO FOSCO 52' "
                       "WHERE codigo = 101"));
    run(QStringLiteral("UPDATE venda SET subtotal = 12345.67, total = 12345.67 "
                       "WHERE vendaI = '005-000563'"));
    // The grids still hold what was read on opening; a new search brings in the longer names and
    // amounts.
    click(w->bt1);
    // Widths are judged at a fixed window width, after the layout pass that the resize has posted.
    w->resize(1366, w->height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    ASSERT_EQ(w->DBGrid2->model()->rowCount(), 2);
    EXPECT_EQ(qv::test::cutTexts(*w->DBGrid1), QStringList());
    EXPECT_EQ(qv::test::cutTexts(*w->DBGrid2), QStringList());
}

// A sale whose last NFC-e was denied shows that note's number and status;
// a sale whose NFC-e was denied and then authorised, or never issued, shows
// none.
TEST_F(VendaTest, ASaleWhoseNfceWasDeniedShowsItsDeniedNote) {
    // Sale 005-000563 has a denied note alone. Sale 005-000564 has 43 denied and then 44
    // authorised, which removes the warning; its note 7 is denied too but of model 55, so it must
    // not count in an NFC-e column.
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                       "chave, situacao, cstat) VALUES "
                       "(65, 1, 42, '005-000563', 'SV', 'K42', 'denegada', 302), "
                       "(65, 1, 43, '005-000564', 'SV', 'K43', 'denegada', 301), "
                       "(65, 1, 44, '005-000564', 'SV', 'K44', 'autorizada', 100), "
                       "(55, 1, 7, '005-000564', 'SV', 'K7', 'denegada', 302)"));
    click(w->bt1);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(w->DBGrid1->model()->headerData(10, Qt::Horizontal).toString(),
              QStringLiteral("NFC-e Denegada"));
    EXPECT_EQ(cell(w->DBGrid1, 0, 10), QStringLiteral("42 - denegada (302)"));
    EXPECT_EQ(cell(w->DBGrid1, 1, 10), QString());
    EXPECT_EQ(cell(w->DBGrid1, 1, 9), QStringLiteral("135250000012345"));
    EXPECT_EQ(qv::test::cutTexts(*w->DBGrid1), QStringList());
}

// The steps share one window and the filters pile up: what one step leaves in a field still
// applies in the next, unless it is cleared.
TEST_F(VendaTest, FiltersAndTheirRefusals) {
    // A client code that is no number is refused before any query.
    w->edcliente->setText(QStringLiteral("1O"));
    dialogs.answer(DialogResult::Ok);
    click(w->bt1);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cliente não Localizado")});
    EXPECT_EQ(QApplication::focusWidget(), w->edcliente);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 2) << "the list stays";

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // 99 is a proper number without a client, and it is refused on leaving the field; the text 1O
    // was refused by the search button.
    typeAndLeave(w->edcliente, QStringLiteral("99"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cliente não Localizado")});
    dialogs.clear();
    typeAndLeave(w->edcliente, QStringLiteral("11"));
    EXPECT_EQ(w->lbcliente->text(), QStringLiteral("JOSE"));
    // The start moves back so that the sale of 4 March falls inside the period; MARIA's sales do
    // too, and the client filter keeps them out.
    w->medatainicial->setText(QStringLiteral("01/03/2025"));
    click(w->bt1);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(cell(w->DBGrid1, 0, 0), QStringLiteral("005-000560"));

    // A number lists that sale alone, as long as the other filters match.
    w->edcliente->clear();
    w->edvenda->setText(QStringLiteral("005-000564"));
    click(w->bt1);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    // 005-000564 is of type FD, so adding the type AV leaves nothing: the filters must match
    // together, they are not alternatives.
    w->cbtipo->setEditText(QStringLiteral("AV - DINHEIRO"));
    click(w->bt1);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
    // An empty list must also empty the movements and zero both totals, or figures of the last
    // sale would linger.
    EXPECT_EQ(w->DBGrid2->model()->rowCount(), 0);
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("0,00"));
    EXPECT_EQ(w->lbtotalgeral->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // An end before the start clears the period.
    dialogs.answer(DialogResult::Ok);
    // The start is still 1 March, so 28 February comes before it.
    typeAndLeave(w->medatafinal, QStringLiteral("28/02/2025"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
    EXPECT_TRUE(w->medatainicial->isBlank());
    EXPECT_TRUE(w->medatafinal->isBlank());
    EXPECT_EQ(QApplication::focusWidget(), w->medatainicial);
}

TEST_F(VendaTest, GroupedSlipIsCommittedBeforeTheBankSlipWindowOpens) {
    QString eddoc;
    // -1 tells a window that never opened from one that saw no committed title.
    int committedTitles = -1;
    WindowRegistry::registerWindow(QStringLiteral("TFrmRelReceber"), [&](QWidget* parent,
                                                                         const QVariantMap& a) {
        auto* d = new QDialog(parent);
        // Copied now, because the timer runs after this function has returned and its argument may
        // be gone.
        const QString doc = a.value(QString(TFrmRelReceber::kDoc)).toString();
        // Runs inside the dialog's event loop, the moment at which the bank-slip window would read
        // the title.
        QTimer::singleShot(0, d, [&, d, doc] {
            eddoc = doc;
            // Another session sees the title only once it is committed.
            Tdm other(TestDatabase::shared().settings());
            committedTitles = other.ZConnection1
                                  .scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE "
                                                         "tipo = 'BB' AND doc = ?"),
                                          {doc})
                                  .toInt();
            d->accept();
        });
        return d;
    });
    w->edcliente->setText(QStringLiteral("10"));
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    typeAndLeave(w->mevencto, QStringLiteral("10/04/2025"));

    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Confirma Operação?"),
                                            QStringLiteral("Operação Realizada com Sucesso!")}));
    EXPECT_EQ(dialogs.shown().front().caption, QStringLiteral("Gerar Boleto"));
    // With No as the default, a stray Enter does not group the titles.
    EXPECT_EQ(dialogs.shown().front().defaultButton, DialogResult::No);
    EXPECT_EQ(eddoc, QStringLiteral("050325 093000"));
    // Seen through a second connection, so the title was committed and not just written in the
    // browser's own transaction.
    EXPECT_EQ(committedTitles, 1);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valor FROM docreceber WHERE tipo = 'BB'")).toDouble(), 120.0);
    // The grouped title takes the place of the two it sums, leaving one row where there were two.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber")).toInt(), 1);
    EXPECT_TRUE(w->mevencto->isBlank());
}

TEST_F(VendaTest, GroupedSlipRefusals) {
    // No client: nothing is asked beyond the confirmation, nothing written.
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    typeAndLeave(w->mevencto, QStringLiteral("10/04/2025"));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Confirma Operação?"),
                                            QStringLiteral("Cliente não Localizado")}));
    EXPECT_EQ(QApplication::focusWidget(), w->edcliente);

    // Not confirmed.
    dialogs.clear();
    w->edcliente->setText(QStringLiteral("10"));
    dialogs.answer(DialogResult::No);
    typeAndLeave(w->mevencto, QStringLiteral("10/04/2025"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Confirma Operação?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber")).toInt(), 2);

    // Not a date.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    typeAndLeave(w->mevencto, QStringLiteral("31/02/2025"));
    // One message and no confirmation: the date is checked before the question is asked.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Data Inválida!")});
    EXPECT_EQ(dialogs.shown().front().icon, DialogIcon::Error);

    // No bank-slip window yet: the title stays, the operator is told.
    dialogs.clear();
    w->mevencto->clear();
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    typeAndLeave(w->mevencto, QStringLiteral("10/04/2025"));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Confirma Operação?"),
                                            QStringLiteral("Janela ainda não disponível")}));
    // The title is already written when the window turns out to be missing, and that does not undo
    // it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE tipo = 'BB'")).toInt(),
              1);
}

TEST_F(VendaTest, CancellingTheChosenSaleTakesItOffTheList) {
    // A salesperson is sent to the manager for a sale of yesterday.
    w->medatainicial->setText(QStringLiteral("04/03/2025"));
    click(w->bt1);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(w->lbtotalgeral->text(), QStringLiteral("150,00"));
    dialogs.answer(DialogResult::Ok);
    // No row was chosen, so the click acts on the first, yesterday's 005-000560.
    click(w->btexcluir);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Solicite o Cancelamento ao Gerente")});
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 3);

    // The question names the sale chosen, and the list stays where it was:
    // on the sale after the cancelled one, never back on the first.
    session().logIn(QStringLiteral("GERENTE"));
    // The order is 005-000560, 005-000563, 005-000564, so row 1 is the middle one. Once it is
    // gone, row 1 holds 005-000564, which is why the checks below expect the same index with
    // another number.
    qv::test::clickRow(*w->DBGrid1, 1);
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    click(w->btexcluir);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Venda 005-000563 - Total R$ 50,00: Confirma Operação?")});
    // A cancelled sale stays in the table marked C; the list filter leaves it out.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = '005-000563'")).toString(),
        QStringLiteral("C"));
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2) << "the same filter, without the sale";
    EXPECT_EQ(cell(w->DBGrid1, 1, 0), QStringLiteral("005-000564"));
    EXPECT_EQ(w->lbtotalgeral->text(), QStringLiteral("100,00"));
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("70,00")) << "the movements of 005-000564";
}

// A frame of the sale came back under a return: the sale is cancelled as
// any sale (its titles and the list), the return goes with it and only what
// did not come back is put back, so the stock is as before the sale.
TEST_F(VendaTest, ASaleWithGoodsReturnedIsCancelledPuttingBackWhatDidNotComeBack) {
    // 10 frames and 5 lenses before the sale; 2 frames and a lens sold, a
    // frame back.
    run(QStringLiteral("UPDATE produtos SET estoque = IF(codigo = 101, 9, 4)"));
    // The return of one frame has its own document number; the row in vendadevolucao is what ties
    // it to the sale.
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "tipo, qtd, VlrUnit, VlrTotal, und) VALUES ('050325 093000', 3, 101, "
                       "'2025-03-05', 'ED', 'E', 1, 15, 15, 'UN')"));
    run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES ('050325 093000', "
                       "'005-000563')"));
    session().logIn(QStringLiteral("GERENTE"));
    ASSERT_EQ(cell(w->DBGrid1, 0, 0), QStringLiteral("005-000563"));
    qv::test::clickRow(*w->DBGrid1, 0);
    dialogs.answer(DialogResult::Yes);
    click(w->btexcluir);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Venda 005-000563 - Total R$ 50,00: Confirma Operação?")});
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = '005-000563'")).toString(),
        QStringLiteral("C"));
    // Frames: 9 in stock plus 2 sold less 1 already back gives 10. Lenses: 4 plus 1 gives 5.
    // Adding the full 2 frames would give 11.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(estoque ORDER BY codigo) FROM produtos"))
                  .toString(),
              QStringLiteral("10,5"));
    // The movements of the sale and of its return are both gone; the one left belongs to the other
    // sale.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(documento) FROM movestoque")).toString(),
              QStringLiteral("005-000564"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(doc) FROM docreceber")).toString(),
              QStringLiteral("005-000564"));
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(cell(w->DBGrid1, 0, 0), QStringLiteral("005-000564"));
}

TEST_F(VendaTest, SaleNoteAndDiscountSpreadWorkOnTheChosenSale) {
    // The discount is 5 on 50, a tenth, so each item must drop to nine tenths of its amount.
    run(QStringLiteral("UPDATE venda SET desconto = 5, total = 45 WHERE vendaI = '005-000563'"));
    run(QStringLiteral("INSERT INTO movvenda (vendaI, seq, produto, qtd, unit, total) VALUES "
                       "('005-000563', 1, 101, 2, 15, 30), ('005-000563', 2, 102, 1, 20, 20)"));
    qv::test::RecordedReports reports;
    click(w->btrelatorio);
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_FALSE(reports.last().printed);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE documento = "
                                    "'005-000563'"))
                  .toInt(),
              2)
        << "a sale with its exits gets none rebuilt";

    w->AtualizarDescontosnosItens1->trigger();
    // 30 x 45 / 50 = 27 and 20 x 45 / 50 = 18, which add up to the discounted 45.
    EXPECT_EQ(cell(w->DBGrid2, 0, 8), QStringLiteral("27,00"));
    EXPECT_EQ(cell(w->DBGrid2, 1, 8), QStringLiteral("18,00"));
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("45,00"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(VendaTest, NfceListWritesTheFileAndLeavesItsSalesInTheGrid) {
    QTemporaryDir folder;
    // The data folder is a global setting; it is changed again at the end because the temporary
    // folder is deleted with its object.
    SetDataFolder(folder.path());
    // One blank end is enough to refuse the period, and the refusal comes before the file is
    // created.
    w->medatafinal->clear();
    dialogs.answer(DialogResult::Ok);
    click(w->btgravar);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Período Inválido")});
    EXPECT_EQ(QApplication::focusWidget(), w->medatainicial);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("arquivonfce.TXT"))));

    dialogs.clear();
    w->medatainicial->setText(QStringLiteral("01/03/2025"));
    w->medatafinal->setText(QStringLiteral("31/03/2025"));
    click(w->btgravar);
    EXPECT_TRUE(dialogs.shown().empty());
    // The month holds the three closed sales, but only 005-000564 has a protocol; the grid is left
    // on what the file lists.
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(cell(w->DBGrid1, 0, 0), QStringLiteral("005-000564"));
    EXPECT_EQ(w->lbtotal->text(), QStringLiteral("70,00"));
    QFile f(folder.filePath(QStringLiteral("arquivonfce.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exact length guards the file's layout: one byte more or less for this single sale fails.
    EXPECT_EQ(f.readAll().size(), 119);
    SetDataFolder(QString());
}

// Each button is clicked twice: first with no command registered under its name, which gives a
// message, then with one that notes its parent. The name is looked up at the click, since
// registering it later takes effect.
TEST_F(VendaTest, InvoiceButtonsRunTheirCommandsWithTheBrowserAsParent) {
    const struct {
        QPushButton* button;
        const char* command;
    } buttons[] = {{w->btnf, "TFrmVenda.btnfClick"},
                   {w->BitBtn4, "TFrmVenda.BitBtn4Click"},
                   {w->BitBtn5, "TFrmVenda.BitBtn5Click"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.command);
        const QString name = QString::fromLatin1(b.command);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        click(b.button);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Janela ainda não disponível")});

        QWidget* parent = nullptr;
        WindowRegistry::registerCommand(name, [&](QWidget* p) { parent = p; });
        dialogs.clear();
        click(b.button);
        // Removed within the round, because the function writes to a local of this round.
        WindowRegistry::unregister(name);
        EXPECT_EQ(parent, w.get());
        EXPECT_TRUE(dialogs.shown().empty());
    }
    // The commands get the highlighted sale and the client filter's code.
    qv::test::clickRow(*w->DBGrid1, 1);
    // Typed but not searched: the command gets what the field holds at the click.
    w->edcliente->setText(QStringLiteral("10"));
    QVariantMap arguments;
    WindowRegistry::registerCommand(QStringLiteral("TFrmVenda.btnfClick"),
                                    [&](QWidget*, const QVariantMap& a) { arguments = a; });
    click(w->btnf);
    WindowRegistry::unregister(QStringLiteral("TFrmVenda.btnfClick"));
    EXPECT_EQ(arguments, (QVariantMap{{nfe::InvoiceHandOff::kVendaI, QStringLiteral("005-000564")},
                                      {nfe::InvoiceHandOff::kCliente, QStringLiteral("10")}}));
}

TEST_F(VendaTest, RegisteredUnderItsClassNameAndClosesTheConnection) {
    // A second browser beside w; the caller owns it and deletes it.
    QDialog* d = WindowRegistry::create(QStringLiteral("TFrmVenda"));
    ASSERT_NE(d, nullptr);
    EXPECT_NE(qobject_cast<TFrmVenda*>(d), nullptr);
    delete d;
    ASSERT_TRUE(db->ZConnection1.isOpen());
    // BitBtn3 closes the shared connection, and the next query has to open it again by itself.
    click(w->BitBtn3);
    EXPECT_FALSE(db->ZConnection1.isOpen());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 2)
        << "the next query reopens it";
}

} // namespace
