// The stock movement window and its report, driven through their
// component names.
#include "nfe/issuing/InvoiceHandOff.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "stock/StockEntry.h"
#include "stock/TFrmEstoque.h"
#include "stock/TFrmEstoqueRel.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/FakeLookup.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Drives the window against a test database and judges it by its widgets' texts, the rows in the
// tables and the messages caught by `dialogs`. Each test gets a fresh window on prepared data.
// Values go in by two routes: type() moves the focus, so a field's check on leaving runs, while a
// bare setText() skips that check and leaves the save to meet the value first. Answers are queued
// before the action that raises the dialog. Unless a test changes it, product 7 starts with a
// stock of 10 and product 8 with 20.
class StockWindowTest : public test::StockFixture {
protected:
    // The fixture goes first because the window works on what it sets up. The field checks depend
    // on focus changes, which need an active window, so failing to activate it is fatal:
    // googletest then skips the test body.
    void SetUp() override {
        StockFixture::SetUp();
        w = std::make_unique<TFrmEstoque>();
        ASSERT_TRUE(test::activate(*w));
    }
    // The reverse of SetUp: the window goes while what the fixture provides is still there.
    void TearDown() override {
        w.reset();
        StockFixture::TearDown();
    }
    // Types into a field and leaves it for `next`, as the operator does.
    void type(QWidget* field, const QString& text, QWidget* next) {
        // The two setFocus() calls around the text are what make the window treat it as typed and
        // left. A widget that is neither a line edit nor a combo box just gains and loses the
        // focus. When the field refuses its value the window may take the focus back, so `next`
        // need not hold it on return.
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->setText(text);
        else if (auto* c = qobject_cast<QComboBox*>(field))
            c->setEditText(text);
        next->setFocus();
    }
    // Leaving the filter `eddoc` loads that document's rows and puts the current item into the
    // entry fields, which the deletion tests then act on.
    void listDocument(const QString& doc) { type(w->eddoc, doc, w->medataI); }

    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmEstoque> w;
};

// One item from start to finish, in an order that matters: the type makes code 12 a supplier, the
// product fills the unit, the unit fills the price, and quantity times price gives the total, 3 x
// 24,00 = 72,00.
TEST_F(StockWindowTest, AnItemTypedIntoTheFieldsIsRecordedAndListed) {
    w->btnovo->click();
    EXPECT_TRUE(w->P_dado->isEnabled());
    EXPECT_EQ(w->btcancelar->text(), QStringLiteral("Cancelar"));
    type(w->cbtipo, QStringLiteral("EC - ENTRADA POR COMPRA"), w->medata);
    EXPECT_EQ(w->medata->text(), QStringLiteral("05/03/2024")) << "a blank date is today";
    type(w->medata, w->medata->text(), w->eddocumento);
    // Left blank, the number is proposed from date and time as ddmmyy hhmmss: 5 March 2024 at
    // 14:30:05 gives "050324 143005". A literal can be expected because the tests run on a set
    // clock.
    type(w->eddocumento, QString(), w->edcliente);
    EXPECT_EQ(w->eddocumento->text(), QStringLiteral("050324 143005"));
    type(w->edcliente, QStringLiteral("12"), w->edproduto);
    EXPECT_EQ(w->lbcliente->text(), QStringLiteral("FORNEC LTDA"));
    type(w->edproduto, QStringLiteral("7"), w->cbund);
    EXPECT_EQ(w->lbproduto->text(), QStringLiteral("LENTE A"));
    EXPECT_EQ(w->cbund->currentText(), QStringLiteral("UN"));
    type(w->cbund, QStringLiteral("CX"), w->edqtd);
    EXPECT_EQ(w->edunitario->text(), QStringLiteral("24,00")) << "a package at its price";
    type(w->edqtd, QStringLiteral("3"), w->edunitario);
    type(w->edunitario, QStringLiteral("24,00"), w->edtotal);
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("72,00"));
    w->btgravar->click();

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Stock is kept in units: 10 at the start plus 3 packages of 12 makes 46, and `lbqtd` shows
    // the same 36 units, not the 3 typed.
    EXPECT_DOUBLE_EQ(stock(7), 46);
    EXPECT_FALSE(w->P_dado->isEnabled());
    EXPECT_EQ(w->btcancelar->text(), QStringLiteral("Sair"));
    EXPECT_EQ(w->qrMovEstoque().recordCount(), 1);
    EXPECT_EQ(w->lbqtd->text(), QStringLiteral("36"));
}

// The number proposed in "Documento" was given to another counter's item
// before "Gravar": the item is written under the next free second, the
// field shows it, and the document's next item joins it.
TEST_F(StockWindowTest, AProposedDocumentTakenMeanwhileShowsTheNumberWritten) {
    // The number is left blank below so that the field holds the window's own proposal, which is
    // not reserved for this counter until an item is written.
    w->btnovo->click();
    type(w->cbtipo, QStringLiteral("EA - ENTRADA POR ACERTO"), w->medata);
    type(w->medata, w->medata->text(), w->eddocumento);
    type(w->eddocumento, QString(), w->edcliente);
    ASSERT_EQ(w->eddocumento->text(), QStringLiteral("050324 143005"));
    type(w->edcliente, QStringLiteral("12"), w->edproduto);
    type(w->edproduto, QStringLiteral("8"), w->cbund);
    type(w->edqtd, QStringLiteral("2"), w->edunitario);
    type(w->edunitario, QStringLiteral("30,00"), w->edtotal);

    // A second data module on the same database acts as the other counter. Its document number is
    // left unset, so record() takes one from the same clock and lands on the very second already
    // proposed on screen.
    Tdm otherCounter(test::TestDatabase::shared().settings());
    StockEntryTexts other;
    other.tipo = QStringLiteral("EA - ENTRADA POR ACERTO");
    other.data = QStringLiteral("05/03/2024");
    other.cliente = QStringLiteral("12");
    other.produto = QStringLiteral("7");
    other.und = QStringLiteral("UN");
    other.qtd = QStringLiteral("1");
    other.unitario = QStringLiteral("2,00");
    other.total = QStringLiteral("2,00");
    QString theirs;
    // An empty text from record() means the item was written, and its number comes back through
    // the last argument. Unless that equals the number on screen, there is no clash to test.
    ASSERT_EQ(StockEntry(otherCounter).record(other, nullptr, &theirs), QString());
    ASSERT_EQ(theirs, QStringLiteral("050324 143005"));

    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // 14:30:05 is taken, so the save moves on to 14:30:06. Leaving the old number on screen would
    // send the next item into the other counter's document.
    EXPECT_EQ(w->eddocumento->text(), QStringLiteral("050324 143006"));
    EXPECT_EQ(w->lbqtd->text(), QStringLiteral("2"));
    // "Novo" keeps the previous item in the fields, so saving at once books 2 more units of
    // product 8. The number is now the document's own and has to stay, not move on to 143007.
    w->btnovo->click();
    w->btgravar->click();
    EXPECT_EQ(w->eddocumento->text(), QStringLiteral("050324 143006"));
    // The sum folds the two equal items into one line, 2 + 2 = 4 under 143006, beside the other
    // counter's single unit under 143005. The stock of product 8 follows: 20 + 4 = 24.
    EXPECT_EQ(
        test::rowTexts(run(QStringLiteral("SELECT documento, produto, SUM(qtd) FROM "
                                          "movestoque GROUP BY documento, produto "
                                          "ORDER BY documento"))),
        (QStringList{QStringLiteral("050324 143005|7|1"), QStringLiteral("050324 143006|8|4")}));
    EXPECT_DOUBLE_EQ(stock(8), 24);
}

TEST_F(StockWindowTest, ATypeTheUserMayNotRecordIsRefusedOnSave) {
    // The message names the types open to level 2. The type is checked on leaving the box and
    // again on saving, since a refused type can stay in the box.
    setLevel('2');
    w->btnovo->click();
    dialogs.answer(DialogResult::Ok);
    type(w->cbtipo, QStringLiteral("EA - ENTRADA POR ACERTO"), w->medata);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Escolha: SC ou SB ou ED")});
    w->medata->setText(QStringLiteral("05/03/2024"));
    w->eddocumento->setText(QStringLiteral("A1"));
    w->edcliente->setText(QStringLiteral("12"));
    w->edproduto->setText(QStringLiteral("7"));
    w->cbund->setEditText(QStringLiteral("UN"));
    w->edqtd->setText(QStringLiteral("1"));
    w->edunitario->setText(QStringLiteral("1,00"));
    w->edtotal->setText(QStringLiteral("1,00"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // Calling the handler bypasses the button, whose click() does nothing while it is disabled, so
    // the save's own check is what answers.
    w->btgravarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Escolha: SC ou SB ou ED")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_TRUE(w->P_dado->isEnabled()) << "the entry stays open";
}

// An exit of -5 would raise the stock: refused on save, naming the
// quantity, with what was typed kept and the focus on the quantity.
TEST_F(StockWindowTest, AQuantityBelowZeroIsRefusedOnSave) {
    // The fields are set without leaving them, so no earlier check can stop the -5. The total is a
    // valid 300,00 (5 x 60,00), which leaves the quantity as the one thing to refuse.
    w->btnovo->click();
    w->cbtipo->setEditText(QStringLiteral("SV - SAÍDA POR VENDA"));
    w->medata->setText(QStringLiteral("05/03/2024"));
    w->eddocumento->setText(QStringLiteral("A1"));
    w->edcliente->setText(QStringLiteral("12"));
    w->edproduto->setText(QStringLiteral("8"));
    w->cbund->setEditText(QStringLiteral("UN"));
    w->edqtd->setText(QStringLiteral("-5"));
    w->edunitario->setText(QStringLiteral("60,00"));
    w->edtotal->setText(QStringLiteral("300,00"));
    dialogs.answer(DialogResult::Ok);
    w->btgravarClick();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Quantidade inválida")))
        << dialogs.texts().first().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_DOUBLE_EQ(stock(8), 20);
    EXPECT_TRUE(w->P_dado->isEnabled()) << "the entry stays open";
    EXPECT_EQ(w->edqtd->text(), QStringLiteral("-5"));
    EXPECT_EQ(w->edproduto->text(), QStringLiteral("8"));
    EXPECT_TRUE(w->edqtd->hasFocus());
}

// A number typed with a letter or a stray point is refused by its field's
// caption as it is left, and stays as typed; "1.000.000" is a number, a
// quantity past the largest; the ICMS base, which may be zero, takes the
// largest amount and refuses a centavo more.
TEST_F(StockWindowTest, NumbersAreReadTheShopsWayAndRefusedByTheirField) {
    const QString notANumber = QStringLiteral(" não é um número válido (use o formato 1.234,56)");
    w->btnovo->click();
    type(w->cbtipo, QStringLiteral("EA - ENTRADA POR ACERTO"), w->medata);
    w->medata->setText(QStringLiteral("05/03/2024"));
    w->eddocumento->setText(QStringLiteral("A1"));
    w->edcliente->setText(QStringLiteral("12"));
    w->edproduto->setText(QStringLiteral("7"));
    w->cbund->setEditText(QStringLiteral("UN"));
    w->edqtd->setText(QStringLiteral("2"));

    dialogs.answer(DialogResult::Ok);
    type(w->edunitario, QStringLiteral("12a5"), w->edtotal);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vlr. Unitário: '12a5'") + notANumber});
    EXPECT_EQ(w->edunitario->text(), QStringLiteral("12a5"));
    w->edunitario->setText(QStringLiteral("1,00"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    type(w->edtotal, QStringLiteral("1.2.3,4,5"), w->edBaseICMS);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vlr. Total: '1.2.3,4,5'") + notANumber});
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("1.2.3,4,5"));
    EXPECT_TRUE(w->edtotal->hasFocus()) << "back on the refused field";
    // The bad price is put in without leaving its field, so this time the save has to find it.
    w->edtotal->setText(QStringLiteral("2,00"));
    w->edunitario->setText(QStringLiteral("12a5"));

    // Saved as they stand: refused by the field, the focus back on it.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vlr. Unitário: '12a5'") + notANumber});
    EXPECT_TRUE(w->edunitario->hasFocus());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);

    w->edunitario->setText(QStringLiteral("1,00"));
    w->edtotal->setText(QStringLiteral("2,00"));
    // The points stand where thousands points belong, so this reads as one million and not as a
    // malformed number. The refusal is therefore about the range, one unit above 999.999.
    w->edqtd->setText(QStringLiteral("1.000.000"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravarClick();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Quantidade inválida: informe um número maior que zero e até 999.999")});
    EXPECT_EQ(w->edqtd->text(), QStringLiteral("1.000.000"));
    EXPECT_TRUE(w->edqtd->hasFocus());

    w->edqtd->setText(QStringLiteral("2"));
    // One centavo above the limit of 999.999.999,99, with the quantity valid again so that the
    // base is what the save stops at.
    w->edBaseICMS->setText(QStringLiteral("1.000.000.000,00"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Base ICMS: valor inválido, informe de "
                                                          "0,00 até 999.999.999,99")});
    EXPECT_TRUE(w->edBaseICMS->hasFocus());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_DOUBLE_EQ(stock(7), 10);

    // The limit itself has to pass and be stored to the last centavo. The item then adds its 2
    // units, 10 + 2 = 12, after three refused saves that added nothing.
    w->edBaseICMS->setText(QStringLiteral("999.999.999,99"));
    dialogs.clear();
    w->btgravarClick();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT baseicms FROM movestoque WHERE documento = 'A1'")).toDouble(),
        999999999.99);
    EXPECT_DOUBLE_EQ(stock(7), 12);
}

// movement() writes rows without touching the stock, so the products still stand at 10 and 20 when
// the deletion starts. Undoing an exit gives the goods back: 10 + 2 = 12 for product 7, 20 + 5 =
// 25 for product 8.
TEST_F(StockWindowTest, ADocumentIsDeletedWithItsMotiveOnlyByTheFullLevel) {
    const QString doc = QStringLiteral("050324 143005");
    movement(doc, QStringLiteral("SC"), 7, 2, 12);
    movement(doc, QStringLiteral("SC"), 8, 5, 12);
    listDocument(doc);
    EXPECT_EQ(w->eddocumento->text(), doc);
    EXPECT_EQ(w->cbtipo->currentText(), QStringLiteral("SC - SAÍDA POR CONSUMO"));
    // Code 12 exists both as a client and as a supplier. An exit shows the client ANA, where a
    // purchase shows FORNEC LTDA for the same code.
    EXPECT_EQ(w->lbcliente->text(), QStringLiteral("ANA"));
    EXPECT_EQ(w->lbqtd->text(), QStringLiteral("7"));

    // The window is already open, so the level has to be read when the button is pressed. At level
    // 4 both buttons do nothing, without even a message.
    setLevel('4');
    w->btexcluir->click();
    w->btexcluirItem->click();
    EXPECT_TRUE(dialogs.shown().empty()) << "no reaction";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 2);

    setLevel('5');
    // A yes/no question and then a box for the motive follow one another within the single click,
    // so both answers have to be queued beforehand.
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(QStringLiteral("X"));
    w->btexcluir->click();
    EXPECT_EQ(dialogs.shown().front().caption,
              QStringLiteral("Deseja excluir Toda Movimentação desse documento"));
    EXPECT_EQ(dialogs.asked().front().caption, QStringLiteral("Digite Motivo da Exclusão"));
    EXPECT_DOUBLE_EQ(stock(7), 12);
    EXPECT_DOUBLE_EQ(stock(8), 25);
    EXPECT_EQ(w->qrMovEstoque().recordCount(), 0);
    EXPECT_TRUE(w->eddocumento->text().isEmpty());
}

// Deleting a sale item requires its origin document. A wrong one stops the deletion with the row
// still there; the right one gives the unit back, 10 + 1 = 11, and is kept in `obs` of the audit
// row.
TEST_F(StockWindowTest, ASaleItemAsksForItsOriginDocument) {
    movement(QStringLiteral("V9"), QStringLiteral("SV"), 7, 1, 12);
    listDocument(QStringLiteral("V9"));
    dialogs.answerInput(QStringLiteral("OUTRO"));
    dialogs.answer(DialogResult::Ok);
    w->btexcluirItem->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Documento não Localizado para Esse Produto!")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
    dialogs.clear();
    dialogs.answerInput(QStringLiteral("V9"));
    w->btexcluirItem->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_DOUBLE_EQ(stock(7), 11);
    EXPECT_EQ(scalar(QStringLiteral("SELECT obs FROM rastro")).toString(), QStringLiteral("V9"));
}

// The sale's frames came back under two returns: neither its item nor the
// whole document is deleted, the clerk reads which returns hold them before
// any question (origin document, confirmation, motive), and stock, rows and
// audit stay.
TEST_F(StockWindowTest, ASaleExitWhoseGoodsCameBackStays) {
    saleWithFramesReturned();
    listDocument(QStringLiteral("021-000008"));
    ASSERT_EQ(w->cbtipo->currentText(), QStringLiteral("SV - SAÍDA POR VENDA"));
    ASSERT_EQ(w->edproduto->text(), QStringLiteral("8"));
    // The refusal gathers both returns in one message instead of stopping at the first it finds.
    const QString refused = QStringLiteral("Itens desta Venda já foram Devolvidos (Devolução "
                                           "010324 100000, 020324 110000): a Saída não Pode Ser "
                                           "Excluída");
    dialogs.answer(DialogResult::Ok);
    w->btexcluirItem->click();
    dialogs.answer(DialogResult::Ok);
    w->btexcluir->click();
    // Two texts for two clicks: a confirmation put before a refusal would add a third entry here,
    // and a request for the origin or the motive would show in asked().
    EXPECT_EQ(dialogs.texts(), (QStringList{refused, refused}));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_DOUBLE_EQ(stock(8), 20);
    EXPECT_DOUBLE_EQ(stock(7), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    EXPECT_EQ(w->qrMovEstoque().recordCount(), 2);
}

// An exit whose NF-e is authorised stays: "Excluir Doc." and "Excluir
// Item" tell the clerk which note and how to cancel it first, before asking
// for a confirmation or a motive, and stock, rows and audit stay.
TEST_F(StockWindowTest, ADocumentWhoseNoteIsAuthorisedStays) {
    const QString doc = QStringLiteral("050324 143005");
    const QString key = QStringLiteral("35240311222333000181550010000000701000000700");
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    movement(doc, QStringLiteral("SO"), 7, 2, 12);
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, chave, "
                       "situacao, cliente) VALUES (55, 1, 70, ?, 'SO', ?, 'autorizada', 12)"),
        {doc, key});
    listDocument(doc);
    ASSERT_EQ(w->eddocumento->text(), doc);
    const QString refused =
        QStringLiteral("A NF-e 70 (série 1, chave %1) deste documento está autorizada pela "
                       "SEFAZ: cancele-a primeiro na janela da NF-e (\"Cancelar\", evento 110111 "
                       "de cancelamento) e depois exclua o documento.")
            .arg(key);
    dialogs.answer(DialogResult::Ok);
    w->btexcluir->click();
    dialogs.answer(DialogResult::Ok);
    w->btexcluirItem->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{refused, refused}));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.allAnswersUsed());

    // Nor does the note's document take a new item.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // "Novo" keeps the loaded document and its fields, so quantity, price and total are enough to
    // aim a new item at the note's document.
    w->btnovo->click();
    type(w->edqtd, QStringLiteral("1"), w->edunitario);
    type(w->edunitario, QStringLiteral("5,00"), w->edtotal);
    type(w->edtotal, QStringLiteral("5,00"), w->edBaseICMS);
    w->btgravar->click();
    // The same refusal with another ending, about adding an item instead of deleting. A copy is
    // needed because replace() changes the string it is called on and `refused` is const.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QString(refused).replace(QStringLiteral("exclua o documento"),
                                                   QStringLiteral("lance o item"))});
    // The number does not move on as it does for a proposal taken by another counter: this one was
    // loaded from an existing document.
    EXPECT_EQ(w->eddocumento->text(), doc);
    EXPECT_DOUBLE_EQ(stock(7), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
}

TEST_F(StockWindowTest, TheInvoiceButtonHandsTheDocumentToItsCommand) {
    movement(QStringLiteral("D1"), QStringLiteral("SC"), 7, 1, 12);
    listDocument(QStringLiteral("D1"));
    dialogs.answer(DialogResult::Ok);
    w->btnf->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Janela ainda não disponível")});

    QVariantMap received;
    int runs = 0;
    const QString command(nfe::InvoiceHandOff::kStockNFeCommand);
    // The handler writes into local variables, so it has to leave the registry before they go out
    // of scope. It is unregistered right after the one click it is meant for.
    WindowRegistry::registerCommand(command, [&](QWidget*, const QVariantMap& arguments) {
        received = arguments;
        ++runs;
    });
    w->btnf->click();
    WindowRegistry::unregister(command);
    EXPECT_EQ(runs, 1);
    // Comparing whole maps also rules out extra arguments. The type travels as its two-letter code
    // and the client as text, not as a number.
    EXPECT_EQ(received, (QVariantMap{{nfe::InvoiceHandOff::kDocumento, QStringLiteral("D1")},
                                     {nfe::InvoiceHandOff::kTipo, QStringLiteral("SC")},
                                     {nfe::InvoiceHandOff::kCliente, QStringLiteral("12")}}));
}

// F10 and F11 pickers write back into the field that asked.
TEST_F(StockWindowTest, PickersWriteIntoTheFieldThatAsked) {
    const QString products = QStringLiteral("TFrmCadProdutos");
    // The fake is registered under the picker window's name and answers with a `codigo` of 8.
    // Filter and entry each have a product field, and the key pressed in the filter's must leave
    // the entry's empty.
    test::FakeLookup::install(products, {{QStringLiteral("codigo"), QStringLiteral("8")}});
    w->edprodutoI->setFocus();
    QTest::keyClick(w->edprodutoI, Qt::Key_F11);
    WindowRegistry::unregister(products);
    EXPECT_EQ(w->edprodutoI->text(), QStringLiteral("8"));
    EXPECT_TRUE(w->edproduto->text().isEmpty());

    const QString suppliers = QStringLiteral("TFrmCadfornecedores");
    test::FakeLookup::install(suppliers, {{QStringLiteral("codigo"), QStringLiteral("12")}});
    TFrmEstoqueRel r;
    ASSERT_TRUE(test::activate(r));
    r.rbfornecedor->setChecked(true);
    r.edcliente->setFocus();
    QTest::keyClick(r.edcliente, Qt::Key_F10);
    WindowRegistry::unregister(suppliers);
    EXPECT_EQ(r.edcliente->text(), QStringLiteral("12"));
}

TEST_F(StockWindowTest, ABarcodeBecomesTheProductCode) {
    run(QStringLiteral("UPDATE produtos SET codbarra = '7891234' WHERE codigo = 8"));
    w->btnovo->click();
    // The type is set before the unit is left because the price offered depends on it.
    w->cbtipo->setEditText(QStringLiteral("SC - SAÍDA POR CONSUMO"));
    type(w->edproduto, QStringLiteral("7891234"), w->cbund);
    EXPECT_EQ(w->edproduto->text(), QStringLiteral("8"));
    type(w->cbund, QStringLiteral("UN"), w->edqtd);
    EXPECT_EQ(w->edunitario->text(), QStringLiteral("60,00")) << "an exit at the sale price";
}

TEST_F(StockWindowTest, TheReportListsAGroupWithItsSubGroups) {
    run(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES ('01', 'LENTES'), "
                       "('02', 'ARMACOES')"));
    movement(QStringLiteral("A"), QStringLiteral("SC"), 7, 2, 12);
    movement(QStringLiteral("B"), QStringLiteral("SV"), 8, 1, 12);
    test::RecordedReports reports;
    TFrmEstoqueRel r;
    ASSERT_TRUE(test::activate(r));
    EXPECT_EQ(r.medatainicial->text(), QStringLiteral("05/03/2024"));
    ASSERT_EQ(r.cbgrupo->count(), 2);
    // Group 01 holds product 7 and not product 8, so the absence of ARMACAO B shows the filter at
    // work.
    r.cbgrupo->setCurrentIndex(0);
    r.bt1->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    const QString printed = reports.last().layout.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(printed.contains(QStringLiteral("LENTE A")));
    EXPECT_FALSE(printed.contains(QStringLiteral("ARMACAO B")));
    EXPECT_TRUE(
        printed.contains(QStringLiteral("Relatório de Mov. de Produtos - Grupo: 01 LENTES")));

    // Index -1 means no group, so both movements are printed. Broken by type, SC and SV close with
    // one Sub-Total each, hence two.
    r.cbgrupo->setCurrentIndex(-1);
    r.chquebrar->setChecked(true);
    r.bt1->click();
    const QString byType = reports.last().layout.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(byType.contains(QStringLiteral("SC - SAÍDA POR CONSUMO")));
    EXPECT_TRUE(byType.contains(QStringLiteral("SV - SAÍDA POR VENDA")));
    EXPECT_EQ(byType.count(QStringLiteral("Sub-Total")), 2);
}

} // namespace

namespace {

// Supplier 12 holds entry note 810 in séries 1 and 2: a purchase typed with
// that number asks which série at "Gravar", with the cursor on "Série", and
// is tied to the one chosen; the next item, after "Novo", is asked again,
// never given the série chosen for the one before.
TEST_F(StockWindowTest, APurchaseOfANumberInTwoSeriesAsksWhichForEveryItem) {
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                       "('810', 'E', 12, '1'), ('810', 'E', 12, '2')"));
    const QString asked =
        QStringLiteral("O fornecedor tem a Nota Fiscal 810 nas séries 1 e 2: escolha a série.");
    // Enters a purchase up to its price and leaves the save to the caller, because each item is
    // saved twice: once to be asked, once with the série chosen.
    const auto typeItem = [&](const QString& produto) {
        w->btnovo->click();
        type(w->cbtipo, QStringLiteral("EC - ENTRADA POR COMPRA"), w->medata);
        type(w->medata, w->medata->text(), w->eddocumento);
        type(w->eddocumento, QStringLiteral("810"), w->edcliente);
        type(w->edcliente, QStringLiteral("12"), w->edproduto);
        type(w->edproduto, produto, w->cbund);
        type(w->edqtd, QStringLiteral("1"), w->edunitario);
        type(w->edunitario, QStringLiteral("24,00"), w->edtotal);
    };
    // The choices differ, 2 and then 1, so a série carried over from the first item would show up
    // on the second.
    const struct {
        const char* produto;
        const char* chosen;
    } items[] = {{"7", "2"}, {"8", "1"}};
    for (const auto& [produto, chosen] : items) {
        SCOPED_TRACE(chosen);
        typeItem(QString::fromUtf8(produto));
        // Two notes match the number and the supplier, so the box opens for a choice and starts
        // blank. A série filled in by the window could tie the goods to the wrong note.
        EXPECT_TRUE(w->cbnfserie->isEnabled());
        EXPECT_TRUE(w->cbnfserie->currentText().isEmpty()) << "nothing chosen for the clerk";
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btgravar->click();
        EXPECT_EQ(dialogs.texts(), QStringList{asked});
        EXPECT_EQ(test::focused(), QStringLiteral("cbnfserie"));
        w->cbnfserie->setCurrentText(QString::fromUtf8(chosen));
        dialogs.clear();
        w->btgravar->click();
        EXPECT_TRUE(dialogs.texts().isEmpty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
    // Each entry reads product, note type and série: "7E2" is product 7 tied to the entry note of
    // série 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(produto, nftipo, nfserie) ORDER "
                                    "BY produto) FROM movestoque WHERE documento = '810'"))
                  .toString(),
              QStringLiteral("7E2,8E1"));
}

// "Série" lists the séries of the number and supplier typed now: série 2 of
// nº 810 chosen, "Documento" typed over as "820" after the supplier lists
// nº 820's séries with none chosen, and "Gravar" asks; nº 830, cancelled,
// is listed so and refused naming the note, the cursor on "Documento".
// Nothing is written until the série is one of a note not cancelled.
TEST_F(StockWindowTest, TheSerieListFollowsTheNumberTypedAfterTheSupplier) {
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, cancelada) VALUES "
                       "('810', 'E', 12, '1', NULL), ('810', 'E', 12, '2', NULL), "
                       "('820', 'E', 12, '1', NULL), ('820', 'E', 12, '2', NULL), "
                       "('820', 'E', 12, '3', NULL), ('830', 'E', 12, '1', 'S')"));
    w->btnovo->click();
    type(w->cbtipo, QStringLiteral("EC - ENTRADA POR COMPRA"), w->medata);
    type(w->medata, w->medata->text(), w->eddocumento);
    type(w->eddocumento, QStringLiteral("810"), w->edcliente);
    type(w->edcliente, QStringLiteral("12"), w->edproduto);
    w->cbnfserie->setCurrentText(QStringLiteral("2"));
    // Série 2 exists under 820 as well, so keeping the old choice would look valid and tie the
    // item to a note nobody chose. The list is therefore rebuilt when the number changes, with a
    // blank entry first and current.
    type(w->eddocumento, QStringLiteral("820"), w->edproduto);
    EXPECT_EQ(
        test::itemTexts(*w->cbnfserie),
        (QStringList{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "nothing chosen for nº 820";
    type(w->edproduto, QStringLiteral("7"), w->cbund);
    type(w->edqtd, QStringLiteral("1"), w->edunitario);
    type(w->edunitario, QStringLiteral("24,00"), w->edtotal);
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("O fornecedor tem a Nota Fiscal 820 "
                                         "nas séries 1, 2 e 3: escolha a série.")});
    EXPECT_EQ(test::focused(), QStringLiteral("cbnfserie"));

    // A lone série leaves nothing to choose, so the list has no blank entry. As no other série
    // could help, the refusal sends the cursor to the number and not to "Série".
    type(w->eddocumento, QStringLiteral("830"), w->edtotal);
    EXPECT_EQ(test::itemTexts(*w->cbnfserie), QStringList{QStringLiteral("1 (CANCELADA)")});
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("A Nota Fiscal 830, série 1, do "
                                                          "fornecedor está cancelada: nada mais "
                                                          "se lança nela.")});
    EXPECT_EQ(test::focused(), QStringLiteral("eddocumento"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_DOUBLE_EQ(stock(7), 10);
}

} // namespace
