// The product registry and the product lookup driven through their
// component names, with their dialogs answered from a script.
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/TFrmCadProdutos.h"
#include "registries/TFrmCadfornecedores.h"
#include "registries/TFrmEtiquetasImp.h"
#include "registries/TFrmProdutosCons.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Tests that drive the product registry window, and in the last one the product lookup, by setting
// texts, clicking and pressing keys on the widgets, then compare dialogs, focus, database rows and
// audit rows. SetUp gives a test empty product tables, two groups and one high-level user. Dialog
// answers have to be queued in the shared script before the step that opens the dialog, and the
// script is cleared between steps so that a check sees one step's dialogs. Much of the behaviour
// hangs on leaving a field, so the order of focus moves matters as much as the values.
class ProductWindowTest : public qv::test::RegistryFixture {
protected:
    // The base fixture goes first because run() and session() come from it. Many checks read
    // produtos without a WHERE clause, so a product left from an earlier test would break them.
    void SetUp() override {
        RegistryFixture::SetUp();
        for (const char* t :
             {"movestoque", "movpedido", "produtos_local03", "produtos", "grupos", "usuarios"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // A two-digit group and a four-digit one below it: the sub-group test expects the combo to
        // hold exactly these two, to refuse "01" and to take "0101". Adding a group here breaks
        // its count.
        run(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES ('01', 'ARMACOES'), "
                           "('0101', 'METAL')"));
        // Level 5 is enough for everything the tests do; the refusals are tested by lowering it to
        // "1".
        setUsersLevel(QStringLiteral("5"));
        // The stock location and the trade name come back in the audit row of the manual stock
        // change, as "1 - OTICA BELA".
        session().setStockLocation(QStringLiteral("1"));
        session().setTradeName(QStringLiteral("OTICA BELA"));
    }
    // Replaces the whole user table, so a single MARIA row decides the level. It can be called
    // with a window already open: the lookup test lowers the level that way and its next stock
    // change is refused.
    void setUsersLevel(const QString& level) {
        run(QStringLiteral("DELETE FROM usuarios"));
        run(QStringLiteral("INSERT INTO usuarios (nome, senha, usuarios) VALUES ('MARIA', 'x', ?)"),
            {level});
    }
    // Returns the code the server assigned. Group, NCM and supplier stay out of the insertion. The
    // purchase price 10 is what the manager test later reads as "10,00", and servico "S" makes a
    // service, which the search does not list.
    int addProduct(const QString& name, const char* servico = "N") {
        run(QStringLiteral("INSERT INTO produtos (nome, servico, compra, custo, venda, qtdemb, "
                           "undint) VALUES (?, ?, 10, 8, 20, 1, 'UN')"),
            {name, QString::fromLatin1(servico)});
        // LAST_INSERT_ID() gives the key of the latest insertion on the connection, so it has to
        // be read before anything else is inserted.
        return scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }
    // Taking the focus first makes the previously focused field run its exit. The field typed into
    // keeps the focus, so its own exit handling waits until the caller moves the focus on.
    static void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->setText(text);
    }
    // Searches by name and opens the first row on the record page.
    static void openFirst(TFrmCadProdutos& w, const QString& name) {
        // The search field and the grid are on the first page; a second call starts from the
        // record page the first one ended on, so the page is turned back before focusing them.
        w.PageControl1->setCurrentIndex(0);
        type(w.edpesquisa, name);
        // Leaving the search field is what runs the search, so this has to come before row 0 is
        // asked for; otherwise the index would point into the old list.
        w.DBGrid1->setFocus();
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 0));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    // The filled fields of a valid new product.
    static void fill(TFrmCadProdutos& w, const QString& name) {
        type(w.ednome, name);
        type(w.Edqtd, QStringLiteral("1"));
        type(w.edundint, QStringLiteral("UN"));
        type(w.edcompra, QStringLiteral("12,50"));
        // Moves the focus off the purchase price, so that its exit has run as well when the caller
        // goes on.
        w.ednome->setFocus();
    }
    // A fixture member, so it is built before the window a test creates and outlives it. shown()
    // and texts() give the message boxes, asked() the input prompts.
    ScriptedDialogs dialogs;
};

TEST_F(ProductWindowTest, GravarNamesTheFirstEmptyRequiredFieldAndWritesNothing) {
    TFrmCadProdutos w;
    // Focus checks need an active window: without one QApplication::focusWidget() is null, so the
    // test stops here instead of failing on each focus comparison.
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    struct Case {
        QLineEdit* filled; // typed before Gravar; null for none
        QString message;
        QWidget* focus;
    };
    // The order is part of the test. The fields filled add up from row to row, so each row leaves
    // exactly one more required field filled: in the second the name holds "1" and the package
    // quantity is the first one empty. The purchase price stays empty to the end, so no round can
    // save.
    const Case cases[] = {
        {nullptr, QStringLiteral("Nome do Produto Deve Ser Preenchido"), w.ednome},
        {w.ednome, QStringLiteral("QTD por Embalagem do Produto Deve Ser Preenchido"), w.Edqtd},
        {w.Edqtd, QStringLiteral("Unidade Interna do Produto Deve Ser Preenchido"), w.edundint},
        {w.edundint, QStringLiteral("Valor da Compra do Produto Deve Ser Preenchido"), w.edcompra},
    };
    for (const Case& c : cases) {
        // The text is set without moving the focus, so it is Gravar that places the cursor on the
        // missing field.
        if (c.filled)
            c.filled->setText(QStringLiteral("1"));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w.btgravar->click();
        // An assertion that stops the test, because the lines below index the first dialog.
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.message.toStdString();
        EXPECT_EQ(dialogs.shown()[0].text, c.message);
        EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Erro de Preenchimento de Campo"));
        EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Error);
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.message.toStdString();
        EXPECT_TRUE(w.btgravar->isEnabled()) << "still in edit mode";
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produtos")).toInt(), 0);
    EXPECT_TRUE(auditRows().isEmpty());
}

// Enter from the name goes through every field in screen order, the NCM
// and the reference included; the stock, shown only, is passed over.
TEST_F(ProductWindowTest, EnterReachesEveryFieldOfTheRecord) {
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    ASSERT_EQ(QApplication::focusWidget(), w.ednome);
    // Fourteen Enters, one for each name listed; the starting field is not in the list. The names
    // are compared with their exact case, so renaming a widget or changing the tab order fails
    // here. The fields are still empty, so leaving an empty one must not hold the cursor.
    EXPECT_EQ(qv::test::enterPath(w.ednome, 14),
              (QStringList{"cbgrupo", "Edqtd", "edundint", "edundext", "edestmin", "edestmax",
                           "edprazores", "edfornecedor", "cbativo", "edcompra", "edcusto",
                           "edvenda", "edncm", "Edreferencia"}));
}

// A click into "Unidade Externa" selects the unit it shows, proposed from
// the inner unit or already there: typing replaces it ("UN" is no "UNUN").
TEST_F(ProductWindowTest, AClickIntoTheOuterUnitSelectsIt) {
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    type(w.edundint, QStringLiteral("UN"));
    // In the first pass the outer unit is empty until the inner one is left, which proposes "UN";
    // in the second it already holds the "UN" typed in the first.
    for (const char* pass : {"proposed", "shown"}) {
        SCOPED_TRACE(pass);
        // Going back to the inner unit makes the click a fresh entry into the outer one; in the
        // first pass, leaving it then is what proposes the unit.
        w.edundint->setFocus();
        // A point four pixels from the right edge, past a two-letter text. A plain click there
        // puts the cursor at the end, where typing would give "UNUN" if nothing were selected.
        const QPoint end(w.edundext->width() - 4, w.edundext->height() / 2);
        QTest::mouseClick(w.edundext, Qt::LeftButton, {}, end);
        // Lets work the click has posted to the event loop finish before the keys arrive.
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w.edundext);
        QTest::keyClicks(w.edundext, QStringLiteral("UN"));
        EXPECT_EQ(w.edundext->text(), QStringLiteral("UN"));
    }
}

TEST_F(ProductWindowTest, EnterInTheSearchGoesToTheListedRows) {
    addProduct(QStringLiteral("LENTE CR39"));
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    w.edpesquisa->setText(QStringLiteral("LENTE"));
    // One Enter has to do both things: move to the grid and, by leaving the search field, fill it.
    EXPECT_EQ(qv::test::enterPath(w.edpesquisa, 1), QStringList{"DBGrid1"});
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1);
}

TEST_F(ProductWindowTest, InsertThenChangeWithTheirAuditRows) {
    run(QStringLiteral("INSERT INTO fornecedores (tipo, nome) VALUES ('J', 'LENTES SA')"));
    const QString supplier = scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    fill(w, QStringLiteral("ARO D'OURO"));
    type(w.edfornecedor, supplier);
    type(w.edvenda, QStringLiteral("1234,5"));
    type(w.edncm, QStringLiteral("90031100"));
    // Chosen by its text, code and description together, while the row read back below holds the
    // bare code "0101".
    w.cbgrupo->setCurrentIndex(w.cbgrupo->findText(QStringLiteral("0101 METAL")));
    w.ednome->setFocus(); // leaving the sale price formats it
    EXPECT_EQ(w.edvenda->text(), QStringLiteral("1.234,50"));
    // The stock limits typed read as loaded ones do, side by side.
    type(w.edestmin, QStringLiteral("0,5"));
    type(w.edestmax, QStringLiteral("12"));
    w.ednome->setFocus();
    EXPECT_EQ(w.edestmin->text(), QStringLiteral("0,50"));
    EXPECT_EQ(w.edestmax->text(), QStringLiteral("12,00"));
    EXPECT_EQ(w.lbfornecedor->text(), QStringLiteral("LENTES SA"));
    w.btgravar->click();
    // No answer was queued, so an empty list shows that neither the field exits nor Gravar
    // complained; the texts are joined into the failure message.
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // No WHERE is needed, since SetUp emptied the table and this is its one row.
    const QString code = scalar(QStringLiteral("SELECT codigo FROM produtos")).toString();
    EXPECT_EQ(w.lbcodigo->text(), code) << "the page shows the code the server assigned";
    EXPECT_FALSE(w.btgravar->isEnabled());
    // The cost was left untouched by fill(), and its NULL here differs from the sale price, which
    // a change writes as 0 once emptied.
    QSqlQuery row = run(QStringLiteral("SELECT servico, grupo, venda, compra, ativo, ncm, "
                                       "fornecedor, custo FROM produtos"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("N"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("0101"));
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 12.5);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("S"));
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("90031100"));
    EXPECT_EQ(row.value(6).toString(), supplier);
    EXPECT_TRUE(row.value(7).isNull()) << "an empty cost is not written on an insertion";
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT estmin FROM produtos")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT estmax FROM produtos")).toDouble(), 12.0);

    // A change with the sale price emptied writes 0 for it.
    w.btalterar->click();
    w.edvenda->clear();
    type(w.Edreferencia, QStringLiteral("REF-9"));
    w.btgravar->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT venda FROM produtos")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT referencia FROM produtos")).toString(),
              QStringLiteral("REF-9"));
    // The code is in the expected text of the insertion too, although the server assigns it, so
    // the audit row can be built only after the product is inserted. Both rows end in "/0",
    // whereas the deletion's row ends in the product's code.
    const QString history = code + QStringLiteral(" - ARO D'OURO/0");
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("PRODUTOS/I/") + history,
                                        QStringLiteral("PRODUTOS/A/") + history}));

    // Novo with clearing keeps the NCM and the active choice.
    dialogs.answer(DialogResult::Yes);
    w.btnovo->click();
    // The question comes with this second Novo, the page being filled; the first one, on a fresh
    // window, showed no dialog.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Limpar Campos?")});
    EXPECT_TRUE(w.ednome->text().isEmpty());
    EXPECT_TRUE(w.lbcodigo->text().isEmpty());
    EXPECT_EQ(w.edncm->text(), QStringLiteral("90031100"));
    EXPECT_EQ(w.cbativo->currentText(), QStringLiteral("SIM"));
}

TEST_F(ProductWindowTest, AFailedChangeWritesNoAuditRowAndStaysInEditMode) {
    addProduct(QStringLiteral("ARO PRETO"));
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    openFirst(w, QStringLiteral("ARO"));
    // Without the row loaded the change below would prove nothing, so the test stops here if the
    // level or the search kept the record page empty.
    ASSERT_EQ(w.ednome->text(), QStringLiteral("ARO PRETO"));
    w.btalterar->click();
    type(w.ednome, QStringLiteral("ARO AZUL"));
    type(w.edprazores, QStringLiteral("DEZ")); // no whole number
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro ao Atualizar Dados")});
    EXPECT_TRUE(w.btgravar->isEnabled());
    EXPECT_EQ(w.ednome->text(), QStringLiteral("ARO AZUL")) << "the typed values stay";
    // The valid new name was part of the same change as the bad term, and it must not reach the
    // table alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM produtos")).toString(),
              QStringLiteral("ARO PRETO"));
    EXPECT_TRUE(auditRows().isEmpty());
}

// "Qtd. Embalagem" is the units a package holds: above zero and at most
// 999.999 (a package of -12 units made every entry in packages an exit).
// Its exit is shown with every quantity field's; typed over after it,
// "Gravar" refuses it with the cursor on it and nothing written.
TEST_F(ProductWindowTest, APackageOfNoQuantityOrLessIsRefusedOnItsField) {
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    // Everything else is valid, so a refusal can come from the package quantity alone.
    fill(w, QStringLiteral("ARO NOVO"));
    for (const qv::test::TypedRefusal& refused : qv::test::kRefusedQuantities) {
        SCOPED_TRACE(refused.typed);
        const QString typed = QString::fromUtf8(refused.typed);
        const QStringList refusal{
            qv::test::quantityRefusal(QStringLiteral("Qtd. Embalagem"), refused)};
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        // The previous round ended with the cursor on this field and a refused text in it. Putting
        // a valid "1" back before the focus moves keeps the exit check from showing a dialog of
        // its own.
        w.Edqtd->setText(QStringLiteral("1"));
        w.ednome->setFocus();
        // Set while the focus is on the name, so no exit of this field follows and the check in
        // Gravar is the one under test.
        w.Edqtd->setText(typed);
        w.btgravar->click();
        // The whole list is compared, so a second dialog for the same value would fail as well.
        EXPECT_EQ(dialogs.texts(), refusal) << "Gravar";
        EXPECT_EQ(QApplication::focusWidget(), w.Edqtd);
        EXPECT_TRUE(qv::test::wholeTextSelected());
        EXPECT_EQ(w.Edqtd->text(), typed);
        EXPECT_TRUE(w.btgravar->isEnabled()) << "still in edit mode";
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produtos")).toInt(), 0);
        EXPECT_TRUE(auditRows().isEmpty());
    }
    dialogs.clear();
    // Takes the normal way this time, through the field's exit and then Gravar, to show that the
    // refusals left the window able to save.
    type(w.Edqtd, QStringLiteral("12"));
    w.ednome->setFocus();
    w.btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT qtdemb FROM produtos")).toDouble(), 12);
}

TEST_F(ProductWindowTest, AProductBelongsToASubGroup) {
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    ASSERT_EQ(w.cbgrupo->count(), 2);
    // The group is checked when the combo is left, so it needs the focus before the choice is
    // made.
    w.cbgrupo->setFocus();
    w.cbgrupo->setCurrentIndex(w.cbgrupo->findText(QStringLiteral("01 ARMACOES")));
    dialogs.answer(DialogResult::Ok);
    // This move triggers the check; the refusal takes the focus back to the combo, so the package
    // quantity does not keep it.
    w.Edqtd->setFocus();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Grupo Inválido"));
    EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Error);
    EXPECT_EQ(QApplication::focusWidget(), w.cbgrupo);

    dialogs.clear();
    w.cbgrupo->setCurrentIndex(w.cbgrupo->findText(QStringLiteral("0101 METAL")));
    w.Edqtd->setFocus();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(QApplication::focusWidget(), w.Edqtd);
}

TEST_F(ProductWindowTest, SupplierCodeIsResolvedOnExit) {
    run(QStringLiteral("INSERT INTO fornecedores (tipo, nome) VALUES ('J', 'LENTES SA')"));
    const QString supplier = scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    type(w.edfornecedor, QStringLiteral("99999"));
    dialogs.answer(DialogResult::Ok);
    // Leaving the field looks the code up. An unknown one brings the cursor back, which is why the
    // supplier's real code can be set below without focusing the field again.
    w.cbativo->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Fornecedor não Localizado")});
    EXPECT_EQ(QApplication::focusWidget(), w.edfornecedor);
    dialogs.clear();
    w.edfornecedor->setText(supplier);
    w.cbativo->setFocus();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(w.lbfornecedor->text(), QStringLiteral("LENTES SA"));
}

TEST_F(ProductWindowTest, DeletionIsRefusedForAProductWithMovement) {
    // The two names share "ARO" but differ after it, so searching by the full name puts the wanted
    // product in the first row.
    const int moved = addProduct(QStringLiteral("ARO VENDIDO"));
    const int free = addProduct(QStringLiteral("ARO NOVO"));
    run(QStringLiteral("INSERT INTO movestoque (produto) VALUES (?)"), {moved});
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    openFirst(w, QStringLiteral("ARO VENDIDO"));
    dialogs.answer(DialogResult::Ok);
    w.btexcluir->click();
    // Exactly one dialog: the movement is found before the question about deleting is asked.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Produto com Movimentação"));
    EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Warning);

    dialogs.clear();
    openFirst(w, QStringLiteral("ARO NOVO"));
    dialogs.answer(DialogResult::Yes);
    w.btexcluir->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja excluir o registro?")});
    // One product is left, the one with movement.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produtos")).toInt(), 1);
    // A single audit row in all, so the refused deletion wrote none. The code appears twice,
    // before the name and again at the end.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("PRODUTOS/E/") + QString::number(free) +
                                       QStringLiteral(" - ARO NOVO/") + QString::number(free)});
}

TEST_F(ProductWindowTest, SearchListsGoodsAndTheBulkNcmChangesTheListed) {
    addProduct(QStringLiteral("LENTE D'AGUA"));
    addProduct(QStringLiteral("LENTE CR39"));
    addProduct(QStringLiteral("ARMACAO"));
    addProduct(QStringLiteral("LENTE MONTAGEM"), "S");
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    // The text matches inside "LENTE D'AGUA", not just at its start.
    type(w.edpesquisa, QStringLiteral("D'AGUA"));
    w.DBGrid1->setFocus();
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1) << "the typed quote is bound, not spliced";
    type(w.edpesquisa, QStringLiteral("LENTE"));
    w.DBGrid1->setFocus();
    // Three names contain LENTE; the one added with servico "S" is the service left out.
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 2) << "services are not listed";

    auto* ncm = w.DBGrid1->findChild<QAction*>(QStringLiteral("AlteraroNCM1"));
    ASSERT_NE(ncm, nullptr);
    // Queued ahead, because the prompt opens and is answered inside trigger().
    dialogs.answerInput(QStringLiteral("90015000"));
    ncm->trigger();
    EXPECT_EQ(dialogs.asked().at(0).caption, QStringLiteral("Alterar NCM do Grupo de Produtos"));
    // Two of the four products: the goods listed. The frame and the service, outside the list,
    // keep their NCM.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE ncm = '90015000'")).toInt(), 2);
    // One row for the whole bulk change, not one per product.
    EXPECT_EQ(auditRows().size(), 1);
}

TEST_F(ProductWindowTest, OnlyAManagerSeesTheRowOpenedFromTheGrid) {
    addProduct(QStringLiteral("ARO"));
    setUsersLevel(QStringLiteral("1"));
    {
        TFrmCadProdutos w;
        ASSERT_TRUE(qv::test::activate(w));
        openFirst(w, QStringLiteral("ARO"));
        // The page turns at the low level too; what is withheld is the record, so the name stays
        // empty.
        EXPECT_EQ(w.PageControl1->currentIndex(), 1);
        EXPECT_TRUE(w.ednome->text().isEmpty());
    }
    setUsersLevel(QStringLiteral("5"));
    TFrmCadProdutos w;
    ASSERT_TRUE(qv::test::activate(w));
    openFirst(w, QStringLiteral("ARO"));
    EXPECT_EQ(w.ednome->text(), QStringLiteral("ARO"));
    EXPECT_EQ(w.edcompra->text(), QStringLiteral("10,00"));
}

TEST_F(ProductWindowTest, F10PicksTheSupplierAndTheRegistryPicksForTheLabels) {
    run(QStringLiteral("INSERT INTO fornecedores (tipo, nome) VALUES ('J', 'LENTES SA')"));
    const QString supplier = scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    const int product = addProduct(QStringLiteral("ARO AZUL"));
    {
        TFrmCadProdutos w;
        ASSERT_TRUE(qv::test::activate(w));
        w.btnovo->click();
        w.edfornecedor->setFocus();
        // Armed before F10 is pressed, because the key press does not return until the modal
        // lookup has closed; the callback works inside that time.
        auto watch = qv::test::whenModal<TFrmCadfornecedores>([](TFrmCadfornecedores* s) {
            qv::test::activate(*s);
            type(s->edpesquisa, QStringLiteral("LENTES"));
            s->DBGrid1->setFocus();
            QTest::keyClick(s->DBGrid1, Qt::Key_Return);
            // If Enter did not pick, the lookup would stay open and the key press would never
            // return. Rejecting it turns a hang into a failure.
            if (s->isVisible()) {
                ADD_FAILURE() << "the pick did not close the lookup";
                s->reject();
            }
        });
        QTest::keyClick(w.edfornecedor, Qt::Key_F10);
        EXPECT_EQ(w.edfornecedor->text(), supplier);
        EXPECT_EQ(w.lbfornecedor->text(), QStringLiteral("LENTES SA"));
    }
    // F11 of the label printout: Enter on the grid writes the product back.
    TFrmEtiquetasImp labels;
    ASSERT_TRUE(qv::test::activate(labels));
    auto watch = qv::test::whenModal<TFrmCadProdutos>([](TFrmCadProdutos* p) {
        qv::test::activate(*p);
        type(p->edpesquisa, QStringLiteral("AZUL"));
        p->DBGrid1->setFocus();
        // The same window that opens the record page when used as a registry has to close here and
        // hand the code back, since the label printout opened it to pick.
        QTest::keyClick(p->DBGrid1, Qt::Key_Return);
        if (p->isVisible()) {
            ADD_FAILURE() << "the pick did not close the lookup";
            p->reject();
        }
    });
    labels.edproduto->setFocus();
    QTest::keyClick(labels.edproduto, Qt::Key_F11);
    EXPECT_EQ(labels.edproduto->text(), QString::number(product));
}

// The lookup's branch-03 stock change: a manager, one listed product.
TEST_F(ProductWindowTest, LookupChangesTheBranchStockWithItsAuditRow) {
    const int code = addProduct(QStringLiteral("ARO AZUL"));
    addProduct(QStringLiteral("ARO VERDE"));
    TFrmProdutosCons w;
    ASSERT_TRUE(qv::test::activate(w));
    auto* change = w.DBGrid1->findChild<QAction*>(QStringLiteral("AlteraroEstoque1"));
    ASSERT_NE(change, nullptr);

    // Two products match "ARO", and the stock change wants exactly one listed, so it asks for a
    // product to be searched. No input is queued, as the quantity is not asked for.
    type(w.edpesquisa, QStringLiteral("ARO"));
    w.DBGrid1->setFocus();
    dialogs.answer(DialogResult::Ok);
    change->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Consulte um Produto!!!")});

    dialogs.clear();
    type(w.edpesquisa, QStringLiteral("AZUL"));
    w.DBGrid1->setFocus();
    dialogs.answerInput(QStringLiteral("7"));
    change->trigger();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs.asked().at(0).caption, QStringLiteral("Digite o Estoque do Produto"));
    // SetUp emptied this table and addProduct() writes to produtos alone, so the change must also
    // work with no stock recorded before; the audit row below gives the previous stock as 0.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT estoque FROM produtos_local03 WHERE codigo = ?"), {code})
            .toDouble(),
        7.0);
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("ESTOQUE/A/Estoque Anterior: 0 - Estoque "
                                                      "Atual: 7/") +
                                       QString::number(code) +
                                       QStringLiteral("/1 - OTICA BELA - Alteração Manual")});

    dialogs.clear();
    // The level drops while the lookup stays open, so the right has to be looked up when the
    // action runs and not just when the window opens.
    setUsersLevel(QStringLiteral("1"));
    dialogs.answer(DialogResult::Ok);
    change->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Contate a Diretoria")});
    // Still the one row of the accepted change: the refused one left no trace.
    EXPECT_EQ(auditRows().size(), 1);
}

} // namespace
