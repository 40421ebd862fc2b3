// The fiscal-note window and the supplier file import, driven through their
// component names.
#include "platform/files/DataFolder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "stock/NoteItems.h"
#include "stock/TFrmImpXMLnfe.h"
#include "stock/TFrmNotasFiscais.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Drives the fiscal-note window with its item and payables tabs as the clerk would, then compares
// widgets, messages and table rows. Tests call open() themselves because the window loads its list
// on opening: the notes must be in the table by then, and the argument decides between entries and
// exits. Values given with type() pass through a field's check on leaving; on the payables tab,
// leaving the value is what stores the instalment. The import tests at the end use their own
// window, with files in a temporary folder.
class NotesWindowTest : public test::StockFixture {
protected:
    // The window is released before the fixture takes down the data it works on. A test that never
    // got as far as opening one is no problem, as resetting an empty pointer does nothing.
    void TearDown() override {
        w.reset();
        StockFixture::TearDown();
    }
    // An ASSERT inside a helper ends the helper alone, not the test that called it, so after a
    // failed activation the test body still goes on and may report further failures.
    void open(const QVariantMap& arguments = {}) {
        w = std::make_unique<TFrmNotasFiscais>(arguments);
        ASSERT_TRUE(test::activate(*w));
    }
    // Every note made here belongs to party 12, has the same day for issue and receipt and is
    // worth 1000, the amount the instalments are subtracted from. Leaving `cancelada` out stores
    // NULL, not an empty text. The série is not set either.
    void note(const QString& documento, const QString& tipo, const QDate& day,
              const QString& cancelada = QString()) {
        run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, emissao, recepcao, "
                           "vlrcontabil, cancelada) VALUES (?, ?, 12, ?, ?, 1000, ?)"),
            {documento, tipo, day, day,
             cancelada.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : cancelada});
    }
    // The final setFocus() is what sets off the check, the formatting or the save attached to
    // leaving the field. `next` is the test's choice and need not follow the window's tab order.
    void type(QWidget* field, const QString& text, QWidget* next) {
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->setText(text);
        else if (auto* c = qobject_cast<QComboBox*>(field))
            c->setEditText(text);
        next->setFocus();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmNotasFiscais> w;
};

// Both notes carry party 12, so the name tells which register was asked: ANA among the clients for
// the exit, FORNEC LTDA among the suppliers for the entry.
TEST_F(NotesWindowTest, TheExitArgumentOpensOnTheExitNotes) {
    note(QStringLiteral("10"), QStringLiteral("E"), kToday);
    note(QStringLiteral("20"), QStringLiteral("S"), kToday);
    open({{QString(TFrmNotasFiscais::kSaidas), true}});
    EXPECT_TRUE(w->rbsaida->isChecked());
    EXPECT_EQ(w->eddocumento->text(), QStringLiteral("20"));
    EXPECT_EQ(w->cbtipo->currentText(), QStringLiteral("SAÍDA"));
    EXPECT_EQ(w->lbfavorecido->text(), QStringLiteral("ANA"));
    // Released before open() runs again, because assigning a new window builds it first and drops
    // the old one after, which would leave both alive for a moment.
    w.reset();
    open();
    EXPECT_TRUE(w->rbentrada->isChecked());
    EXPECT_EQ(w->eddocumento->text(), QStringLiteral("10"));
    EXPECT_EQ(w->lbfavorecido->text(), QStringLiteral("FORNEC LTDA"));
}

// startCancel() shows the motive fields, and leaving `edobs` is what decides. On a note already
// cancelled a blank motive means reactivation, and that needs a confirmation because the note's
// items and titles do not come back with it.
TEST_F(NotesWindowTest, AnEmptyMotiveReactivatesACancelledNoteOnlyWhenConfirmed) {
    note(QStringLiteral("12"), QStringLiteral("E"), kToday, QStringLiteral("S"));
    open();
    w->DBGrid1->setFocus();
    w->startCancel();
    EXPECT_TRUE(w->cbmotivo->isVisible());
    dialogs.answer(DialogResult::No);
    type(w->edobs, QString(), w->DBGrid1);
    ASSERT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Reativar a Nota Fiscal? Itens e títulos não serão restaurados.")});
    // With No as the default button, an Enter pressed without reading changes nothing.
    EXPECT_EQ(dialogs.shown().front().defaultButton, DialogResult::No);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cancelada FROM nf")).toString(), QStringLiteral("S"));
    EXPECT_FALSE(w->cbmotivo->isVisible());

    dialogs.clear();
    w->DBGrid1->setFocus();
    w->startCancel();
    dialogs.answer(DialogResult::Yes);
    type(w->edobs, QString(), w->DBGrid1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cancelada FROM nf")).toString(), QStringLiteral("N"));
    // One line after two attempts: the one answered No left no audit entry.
    EXPECT_EQ(audits(), QStringList{QStringLiteral("NOTA FISCAL/A Nº: 12 - REATIVADA")});
}

// A note the shop issued is refused "Excluir" before the question, and F4
// neither opens the cancellation nor the reactivation of it: the clerk is
// told to cancel it by its event in the NF-e window, and nothing changes.
TEST_F(NotesWindowTest, ANoteTheShopIssuedIsCancelledOnlyByItsEvent) {
    const QString chave = QStringLiteral("35240311222333000181550010000000701000000701");
    // Note 70 is in force and 68 is cancelled, so one loop covers both the refusal to cancel and
    // the refusal to reactivate. The number is also written into the key so that the two notes do
    // not share one.
    for (const char* number : {"70", "68"})
        run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, "
                           "recepcao, chaveNfe, cancelada) VALUES (?, 'S', 12, '1', ?, ?, ?, ?)"),
            {QLatin1String(number), kToday, kToday,
             chave.left(30) + QLatin1String(number) + chave.mid(32),
             QLatin1String(number) == QLatin1String("70") ? QStringLiteral("N")
                                                          : QStringLiteral("S")});
    open({{QString(TFrmNotasFiscais::kSaidas), true}});
    const QString window = QStringLiteral("\"Cancelar NFe\" da janela Emissão de NF-e");
    for (const char* number : {"70", "68"}) {
        SCOPED_TRACE(number);
        // locate() moves the dataset's cursor without a click on the grid, so LoadFiscalNote() is
        // called to bring the note into the fields. The check after it makes sure the refusals
        // below concern the right note.
        ASSERT_TRUE(w->qrconsulta().locate(QStringLiteral("documento"), QLatin1String(number)));
        w->LoadFiscalNote();
        ASSERT_EQ(w->eddocumento->text(), QLatin1String(number));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btexcluir->click();
        ASSERT_EQ(dialogs.texts().size(), 1) << "no question before the refusal";
        EXPECT_TRUE(dialogs.texts().at(0).contains(QStringLiteral("não se exclui do registro")))
            << dialogs.texts().at(0).toStdString();
        EXPECT_TRUE(dialogs.texts().at(0).contains(window));

        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->DBGrid1->setFocus();
        w->startCancel();
        ASSERT_EQ(dialogs.texts().size(), 1);
        // The answer depends on the note's state: in force, it points to the window where the note
        // is cancelled; already cancelled, it says that it is not reactivated.
        EXPECT_TRUE(dialogs.texts().at(0).contains(QLatin1String(number) == QLatin1String("70")
                                                       ? window
                                                       : QStringLiteral("não a reativa")))
            << dialogs.texts().at(0).toStdString();
        EXPECT_FALSE(w->cbmotivo->isVisible());
    }
    // Number and flag are joined so that one text shows both notes unchanged, 68 still 'S' and 70
    // still 'N'.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(documento, cancelada) ORDER BY "
                                    "documento) FROM nf"))
                  .toString(),
              QStringLiteral("68S,70N"));
    EXPECT_TRUE(audits().isEmpty());
}

// NF-e 106 as the authority authorised it, at 459,00: "Alterar" lets the
// clerk type, and "Gravar" refuses the new value naming the field, the
// correction letter and the cancellation event; the register keeps 459,00.
TEST_F(NotesWindowTest, ANoteTheShopIssuedKeepsTheValueItDeclared) {
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, recepcao, "
                       "cfop, vlrcontabil, basecalculo, chaveNfe, cancelada) VALUES ('106', 'S', "
                       "12, '1', ?, ?, '5102', 459, 459, "
                       "'35240311222333000181550010000001061000001069', 'N')"),
        {kToday, kToday});
    open({{QString(TFrmNotasFiscais::kSaidas), true}});
    ASSERT_EQ(w->eddocumento->text(), QStringLiteral("106"));
    w->btalterar->click();
    // The clerk may open the note and type, so it falls to the save to hold the fields against
    // what was authorised. The refusal names the changed field in brackets.
    type(w->edvlrcontabil, QStringLiteral("1,00"), w->edbasecalculo);
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    const QString said = dialogs.texts().front();
    EXPECT_TRUE(said.contains(QStringLiteral("não se altera aqui (Vlr. Contábil")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\"Carta de Correção\"")));
    EXPECT_TRUE(said.contains(QStringLiteral("\"Cancelar NFe\"")));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT vlrcontabil FROM nf")).toDouble(), 459);
    EXPECT_TRUE(audits().isEmpty());
}

// An item typed on the items tab of a note the shop issued is refused with
// the refusal's own words, the clerk back on the product, nothing written.
TEST_F(NotesWindowTest, AnItemRefusedOnANoteTheShopIssuedSaysWhy) {
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, recepcao, "
                       "cfop, vlrcontabil, chaveNfe, cancelada) VALUES ('106', 'S', 12, '1', ?, "
                       "?, '5102', 459, '35240311222333000181550010000001061000001069', 'N')"),
        {kToday, kToday});
    open({{QString(TFrmNotasFiscais::kSaidas), true}});
    ASSERT_EQ(w->eddocumento->text(), QStringLiteral("106"));
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    w->btnovoE->click();
    type(w->edproduto, QStringLiteral("8"), w->edqtd);
    type(w->edqtd, QStringLiteral("2"), w->cbunidade);
    type(w->cbunidade, QStringLiteral("UN"), w->edvlrunit);
    type(w->edvlrunit, QStringLiteral("30,00"), w->edproduto);
    dialogs.answer(DialogResult::Ok);
    w->btgravarE->click();
    // The second half of the text is taken from NoteItems itself, so what is pinned here is the
    // prefix and the passing on of the item's own refusal, whatever its wording.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro ao Inserir Produto: ") +
                                           NoteItems::issuedRefusal(QStringLiteral("106"))});
    EXPECT_EQ(QApplication::focusWidget(), w->edproduto);
    EXPECT_DOUBLE_EQ(stock(8), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
}

// The shop's own entry note of a client's return (client 12 brought two
// frames back; supplier 12 is another party): listed under the client's
// name, and its items tab shows what it declares, the return's rows.
TEST_F(NotesWindowTest, TheShopsReturnNoteShowsItsClientAndWhatItDeclares) {
    const QString returned = QStringLiteral("050324 143005");
    const QString chave = QStringLiteral("35240311222333000181550010000000991000000991");
    // Emptied first, so that the emission of note 99 is the only one. Four tables then describe a
    // single return: the link to its sale, the stock entry of 2 units for 120, the authorised
    // emission, and the register's row, which carries the same key as the emission.
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES (?, '021-000008')"),
        {returned});
    movement(returned, QStringLiteral("ED"), 8, 2, 3, 120);
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, chave, "
                       "situacao, protocolo, cliente) VALUES (55, 1, 99, ?, 'ED', ?, 'autorizada', "
                       "'135240000000099', 12)"),
        {returned, chave});
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, recepcao, "
                       "vlrcontabil, cfop, chaveNfe, propria) VALUES ('99', 'E', 12, '1', ?, ?, "
                       "120, '1202', ?, 1)"),
        {kToday, kToday, chave});
    open();
    ASSERT_EQ(w->eddocumento->text(), QStringLiteral("99"));
    // An ordinary entry note of party 12 shows the supplier FORNEC LTDA. For the shop's own note
    // of a return the same code has to be read as a client.
    EXPECT_EQ(w->lbfavorecido->text(), QStringLiteral("ANA"));
    // The note has no items typed under number 99: the single row comes from the return's stock
    // entry, whose document is "050324 143005". Column 3 of the grid is the quantity.
    EXPECT_EQ(w->qrqtd->text(), QStringLiteral("Itens:  1"));
    EXPECT_EQ(w->qrvlrtotal->text(), QStringLiteral("Total Geral R$  120,00"));
    ASSERT_EQ(w->DBGrid2->model()->rowCount(), 1);
    EXPECT_EQ(w->DBGrid2->model()->index(0, 3).data().toString(), QStringLiteral("2"));
}

// Follows one purchase through its three stages in the order they depend on each other: the note
// is saved first, then its item goes into stock, then its instalments are measured against its
// value.
TEST_F(NotesWindowTest, ANoteTypedWithItsItemAndTwoInstalments) {
    open();
    w->btnovo->click();
    type(w->cbtipo, QStringLiteral("ENTRADA"), w->edfavorecido);
    type(w->edfavorecido, QStringLiteral("12"), w->eddocumento);
    EXPECT_EQ(w->lbnomefavorecido->text(), QStringLiteral("FORNEC LTDA"));
    type(w->eddocumento, QStringLiteral("77"), w->meemissao);
    type(w->meemissao, QStringLiteral("01/03/2024"), w->merecepcao);
    EXPECT_EQ(w->merecepcao->text(), QStringLiteral("05/03/2024")) << "a blank receipt is today";
    // Leaving the value formats it and offers it as the tax base too. Leaving the rate then works
    // out 18% of 1.000,00 as 180,00.
    type(w->edvlrcontabil, QStringLiteral("1000"), w->edbasecalculo);
    EXPECT_EQ(w->edvlrcontabil->text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(w->edbasecalculo->text(), QStringLiteral("1.000,00"));
    type(w->edicms, QStringLiteral("18"), w->edvlricms);
    EXPECT_EQ(w->edvlricms->text(), QStringLiteral("180,00"));
    w->btgravar->click();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf WHERE documento = '77'")), 1);
    // After the save the note's own fields are locked and `lbdoc` names the note that the item and
    // the instalments below belong to.
    EXPECT_EQ(w->lbdoc->text(), QStringLiteral("77"));
    EXPECT_FALSE(w->gbnf->isEnabled());

    w->PageControl1->setCurrentWidget(w->TabSheet2);
    w->btnovoE->click();
    type(w->edproduto, QStringLiteral("8"), w->edqtd);
    EXPECT_EQ(w->lbnomeproduto->text(), QStringLiteral("ARMACAO B"));
    type(w->edqtd, QStringLiteral("2"), w->cbunidade);
    // No price is typed: leaving the unit fills in 30,00 for one UN of product 8, which makes
    // 60,00 for two.
    type(w->cbunidade, QStringLiteral("UN"), w->edvlrunit);
    w->btgravarE->click();
    EXPECT_DOUBLE_EQ(stock(8), 22);
    EXPECT_EQ(w->qrqtd->text(), QStringLiteral("Itens:  1"));
    EXPECT_EQ(w->qrvlrtotal->text(), QStringLiteral("Total Geral R$  60,00"));

    w->PageControl1->setCurrentWidget(w->TabSheet3);
    w->btnovoD->click();
    type(w->cbtipodoc, QStringLiteral("BB - BOLETO"), w->eddocum);
    type(w->eddocum, QStringLiteral("77-1"), w->meemissaodoc);
    type(w->mevencto, QStringLiteral("05/04/2024"), w->edlocalcob);
    // Leaving the value stores the instalment without any button. The field then offers what is
    // left of the note, 1.000,00 - 400,00 = 600,00, and the due date is blanked because the next
    // instalment needs its own.
    type(w->edvalordoc, QStringLiteral("400"), w->cbtipodoc);
    EXPECT_EQ(w->edvalordoc->text(), QStringLiteral("600,00"));
    EXPECT_TRUE(w->mevencto->isBlank());
    type(w->eddocum, QStringLiteral("77-2"), w->meemissaodoc);
    type(w->mevencto, QStringLiteral("05/05/2024"), w->edlocalcob);
    // The second instalment takes the whole rest, so 0,00 is left to offer. Its kind is not typed
    // again; the one chosen for the first still applies.
    type(w->edvalordoc, QStringLiteral("600,00"), w->cbtipodoc);
    EXPECT_EQ(w->edvalordoc->text(), QStringLiteral("0,00"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT GROUP_CONCAT(doc ORDER BY doc) FROM docpagar")).toString(),
        QStringLiteral("77-1,77-2"));
    EXPECT_EQ(dm->DocPagarGeral.recordCount(), 2);
}

// A note's item takes a quantity above zero and at most 999.999 (its exit
// is shown with every quantity field's): at "Gravar", or F12 in "QTD", it is
// refused with the cursor on "QTD", the item still on screen and nothing
// written.
TEST_F(NotesWindowTest, AnItemOfNoQuantityOrLessIsRefusedOnQTD) {
    note(QStringLiteral("10"), QStringLiteral("E"), kToday);
    open();
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    w->btnovoE->click();
    type(w->edproduto, QStringLiteral("8"), w->edqtd);
    // The state a refusal has to leave behind: the cursor on the quantity with its text selected
    // for retyping, the entry still open with its product, and neither stock nor rows changed.
    const auto nothingWritten = [&](const QString& typed) {
        EXPECT_EQ(QApplication::focusWidget(), w->edqtd);
        EXPECT_TRUE(test::wholeTextSelected());
        EXPECT_EQ(w->edqtd->text(), typed);
        EXPECT_TRUE(w->gbmovestoque->isEnabled());
        EXPECT_EQ(w->lbnomeproduto->text(), QStringLiteral("ARMACAO B"));
        EXPECT_DOUBLE_EQ(stock(8), 20);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    };
    for (const test::TypedRefusal& refused : test::kRefusedQuantities) {
        SCOPED_TRACE(refused.typed);
        const QString typed = QString::fromUtf8(refused.typed);
        const QStringList refusal{test::quantityRefusal(QStringLiteral("QTD"), refused)};
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->edqtd->setFocus();
        w->edqtd->setText(typed);
        // The first route to the save: the key is pressed while the refused quantity still has the
        // focus, so the field has not been left yet.
        QTest::keyClick(w->edqtd, Qt::Key_F12);
        EXPECT_EQ(dialogs.texts(), refusal) << "F12";
        nothingWritten(typed);

        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        // The second route. A valid 2 is typed and left first, so that leaving brings no message;
        // the refused text is then set while the focus is elsewhere, and it is up to the save to
        // catch it.
        type(w->edqtd, QStringLiteral("2"), w->cbunidade);
        w->edqtd->setText(typed);
        w->btgravarE->click();
        EXPECT_EQ(dialogs.texts(), refusal) << "Gravar";
        nothingWritten(typed);
    }
    // After all those refusals the same entry still saves once the quantity is right, 20 + 2 = 22.
    dialogs.clear();
    type(w->edqtd, QStringLiteral("2"), w->cbunidade);
    w->btgravarE->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(stock(8), 22);
}

// The note's payables take a kind of the list only, as the payables window
// does: "ZZ" is refused on "Tipo", leaving it or when the value's exit
// stores the instalment, the clerk back on it, and nothing is stored.
TEST_F(NotesWindowTest, APayableOfAKindThatIsNoneIsRefusedOnTheKind) {
    note(QStringLiteral("5001"), QStringLiteral("E"), kToday);
    open();
    ASSERT_EQ(w->eddocumento->text(), QStringLiteral("5001"));
    w->PageControl1->setCurrentWidget(w->TabSheet3);
    w->btnovoD->click();
    const QStringList refused{QStringLiteral("Tipo: Forma Pagamento Inválida")};
    dialogs.answer(DialogResult::Ok);
    type(w->cbtipodoc, QStringLiteral("ZZ"), w->eddocum);
    EXPECT_EQ(dialogs.texts(), refused);
    EXPECT_EQ(test::focused(), QStringLiteral("cbtipodoc"));
    EXPECT_TRUE(test::wholeTextSelected());

    // Typed without leaving it: the instalment's save refuses it too.
    dialogs.clear();
    type(w->cbtipodoc, QStringLiteral("DP - DUPLICATA"), w->eddocum);
    type(w->eddocum, QStringLiteral("5001-1"), w->meemissaodoc);
    type(w->mevencto, QStringLiteral("05/04/2024"), w->edlocalcob);
    // Set while the focus is on another field, so the kind's check on leaving does not run. The
    // save set off by leaving `edvalordoc` has to find it.
    w->cbtipodoc->setEditText(QStringLiteral("ZZ"));
    dialogs.answer(DialogResult::Ok);
    type(w->edvalordoc, QStringLiteral("400,00"), w->eddocum);
    EXPECT_EQ(dialogs.texts(), refused);
    EXPECT_EQ(test::focused(), QStringLiteral("cbtipodoc"));
    EXPECT_TRUE(test::wholeTextSelected());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);

    // A kind of the list goes in.
    dialogs.clear();
    w->cbtipodoc->setEditText(QStringLiteral("DP - DUPLICATA"));
    // Going into the value and out again repeats the save, now with a valid kind. Of "DP -
    // DUPLICATA" the table keeps the code DP alone.
    type(w->edvalordoc, QStringLiteral("400,00"), w->eddocum);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT tipo FROM docpagar")).toString(), QStringLiteral("DP"));

    // "Sair" is never refused for what the box holds.
    dialogs.clear();
    w->cbtipodoc->setFocus();
    w->cbtipodoc->setEditText(QStringLiteral("ZZ"));
    // A mouse press can take the focus along to the button, which click() does not do. The kind
    // may thus be left while it still holds "ZZ", and that must not bring up its refusal.
    QTest::mouseClick(w->btsairD, Qt::LeftButton);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(w->gbdocpagar->isEnabled()) << "the entry is over";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 1);
}

// Supplier 12's notes nº 810 of series 1 and 2: each loaded note's tabs
// show its own item and title, and "Excluir" of one leaves the other's
// stock entry, item and title.
TEST_F(NotesWindowTest, EachSeriesOfOneNumberShowsAndDeletesItsOwnRows) {
    // The figures tell the notes apart: 4 units and a title of 100 for série 1, 6 units and 200
    // for série 2. Items cost 1,00 a unit, so their totals read 4,00 and 6,00. Both titles are
    // called 810-001, which leaves `nfserie` to tie each to its note.
    run(QStringLiteral("UPDATE produtos SET estoque = 20 WHERE codigo = 7"));
    for (const auto& [serie, qtd, valor] : {std::tuple{"1", 4, 100}, std::tuple{"2", 6, 200}}) {
        run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, "
                           "recepcao) VALUES ('810', 'E', 12, ?, ?, ?)"),
            {QLatin1String(serie), kToday, kToday});
        movement(QStringLiteral("810"), QStringLiteral("EC"), 7, qtd, 12, qtd, QStringLiteral("E"),
                 QLatin1String(serie));
        run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, vencto, valor, "
                           "nfserie) VALUES (12, 'N', 'BB', '810-001', '2024-04-01', ?, ?)"),
            {valor, QLatin1String(serie)});
    }
    open();
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    // Clicking a row is what loads its note, so the série is searched for by clicking down the
    // list, whose order is not taken for granted. Finding none is recorded as a failure without
    // ending the test.
    const auto load = [this](const QString& serie) {
        for (int row = 0; row < w->DBGrid1->model()->rowCount(); ++row) {
            test::clickRow(*w->DBGrid1, row);
            if (w->EdSerie->text() == serie)
                return;
        }
        ADD_FAILURE() << "no note of series " << serie.toStdString();
    };
    // The item tab's totals, its grid's quantities and the payable grid's
    // values, every row fetched.
    const auto shown = [this] {
        const auto column = [](QTableView* grid, int at) {
            QAbstractItemModel* m = grid->model();
            // A Qt model may hand over its rows in batches, and rowCount() counts those fetched so
            // far. Without this loop the text could leave rows out.
            while (m->canFetchMore(QModelIndex()))
                m->fetchMore(QModelIndex());
            QStringList texts;
            for (int row = 0; row < m->rowCount(); ++row)
                texts << m->index(row, at).data().toString();
            return texts.join(QLatin1Char(','));
        };
        // Both tabs go into one text, so a single comparison shows whether a note has picked up
        // rows of the other série.
        return QStringList{w->qrqtd->text(), w->qrvlrtotal->text(), column(w->DBGrid2, 3),
                           column(w->DBGrid3, 4)}
            .join(QLatin1Char('|'));
    };
    load(QStringLiteral("1"));
    const QString first = shown();
    EXPECT_EQ(first, QStringLiteral("Itens:  1|Total Geral R$  4,00|4|100,00"));
    load(QStringLiteral("2"));
    EXPECT_EQ(shown(), QStringLiteral("Itens:  1|Total Geral R$  6,00|6|200,00"));

    dialogs.answer(DialogResult::Yes);
    // Série 2 was loaded last, so it is the one deleted: undoing its entry takes 6 units out, 20 -
    // 6 = 14. A single message, the question itself, means that nothing was refused.
    w->btexcluir->click();
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(stock(7), 14);
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    load(QStringLiteral("1"));
    EXPECT_EQ(shown(), first);
}

// Client 12's exit notes nº 50 of séries 1 and 2, each with its title:
// série 1's is settled. "Excluir" of série 2 takes its own title and is not
// held back by série 1's.
TEST_F(NotesWindowTest, ExcluirOfAnExitNoteTakesOnlyItsOwnSeriesReceivables) {
    // Title A of série 1 has a payment date; title B of série 2 has NULL there. A search by number
    // 50 alone would come upon the settled title and hold the deletion back.
    for (const auto& [serie, doc, paid] :
         {std::tuple{"1", "A", true}, std::tuple{"2", "B", false}}) {
        run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, "
                           "recepcao) VALUES ('50', 'S', 12, ?, ?, ?)"),
            {QLatin1String(serie), kToday, kToday});
        run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, nfserie, emissao, "
                           "vencto, valor, pgto) VALUES (12, 'FD', ?, '50', ?, ?, '2024-04-01', "
                           "10, ?)"),
            {QLatin1String(doc), QLatin1String(serie), kToday,
             paid ? QVariant(kToday) : QVariant(QMetaType::fromType<QDate>())});
    }
    open({{QString(TFrmNotasFiscais::kSaidas), true}});
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 2);
    for (int row = 0; row < w->DBGrid1->model()->rowCount(); ++row) {
        test::clickRow(*w->DBGrid1, row);
        if (w->EdSerie->text() == QLatin1String("2"))
            break;
    }
    // The loop also ends when no row matches, so the loaded série is checked before anything is
    // deleted.
    ASSERT_EQ(w->EdSerie->text(), QStringLiteral("2"));
    dialogs.answer(DialogResult::Yes);
    w->btexcluir->click();
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(doc) FROM docreceber")).toString(),
              QStringLiteral("A"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(serie) FROM nf")).toString(),
              QStringLiteral("1"));
}

// Salesperson 123's sale to client 12 in two promissory notes carries the
// sale's number ("123-000002") in its titles. Exit note nº 123 of client 12
// typed in ("Novo", "Gravar") takes neither, and its "Excluir" leaves them.
TEST_F(NotesWindowTest, AnExitNoteOfTheSalespersonsCodeLeavesTheSalesTitles) {
    // A note's own titles begin with its number and a dash, like 810-001, and "123-000002-1"
    // begins with "123-" too. Even the amounts fit, 2 x 229,50 = 459,00, so neither the prefix nor
    // the sum is enough to tie these titles to note 123.
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, emissao, vencto, valor) "
                       "VALUES (12, 'NP', '123-000002-1', '123-000002', ?, '2024-04-05', 229.5), "
                       "(12, 'NP', '123-000002-2', '123-000002', ?, '2024-05-05', 229.5)"),
        {kToday, kToday});
    // Puts the série beside each title, with '-' for NULL. A title wrongly tied by the save would
    // read "123-000002-1:1" and so differ from `untied`.
    const QString titles =
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, '-')) ORDER BY doc) "
                       "FROM docreceber");
    const QString untied = QStringLiteral("123-000002-1:-,123-000002-2:-");
    open({{QString(TFrmNotasFiscais::kSaidas), true}});
    w->btnovo->click();
    type(w->cbtipo, QStringLiteral("SAÍDA"), w->edfavorecido);
    type(w->edfavorecido, QStringLiteral("12"), w->eddocumento);
    type(w->eddocumento, QStringLiteral("123"), w->meemissao);
    type(w->meemissao, QStringLiteral("05/03/2024"), w->merecepcao);
    type(w->EdSerie, QStringLiteral("1"), w->EdCfop);
    type(w->edvlrcontabil, QStringLiteral("459"), w->edbasecalculo);
    w->btgravar->click();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(w->lbdoc->text(), QStringLiteral("123"));
    EXPECT_EQ(scalar(titles).toString(), untied);

    // Deleting is a second chance to take the sale's titles by mistake, so the same query is
    // compared again once the note is gone.
    dialogs.answer(DialogResult::Yes);
    w->btexcluir->click();
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 0);
    EXPECT_EQ(scalar(titles).toString(), untied);
}

TEST_F(NotesWindowTest, AChangeWithTheReceiptBlankedIsRefused) {
    note(QStringLiteral("12"), QStringLiteral("E"), kToday);
    open();
    w->btalterar->click();
    // Blanked without moving the focus into the field, because a blank receipt is filled with
    // today's date when the clerk comes to it from the issue date. This way the save meets the
    // blank.
    w->merecepcao->clear();
    w->EdSerie->setText(QStringLiteral("9"));
    dialogs.answer(DialogResult::Ok);
    w->btgravarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Data Inválida!")});
    // The série typed in the same edit is not written either: a refused change leaves the whole
    // row as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT serie FROM nf")).toString(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT recepcao FROM nf")).toDate(), kToday);
    EXPECT_TRUE(w->gbnf->isEnabled()) << "still editing";
}

// A refused save says why in the step's own words and keeps what was typed.
TEST_F(NotesWindowTest, ARefusedNoteKeepsWhatWasTyped) {
    open();
    w->btnovo->click();
    w->cbtipo->setEditText(QStringLiteral("ENTRADA"));
    w->edfavorecido->setText(QStringLiteral("12"));
    w->meemissao->setText(QStringLiteral("01/03/2024"));
    w->merecepcao->setText(QStringLiteral("04/03/2024"));
    // Two wrong entries at once, no number and a negative IPI. A save reports one at a time, the
    // number first; with 78 filled in, the next save gets as far as the IPI.
    w->edvlripi->setText(QStringLiteral("-5,00"));
    dialogs.answer(DialogResult::Ok);
    w->btgravarClick();
    dialogs.answer(DialogResult::Ok);
    w->eddocumento->setText(QStringLiteral("78"));
    w->btgravarClick();
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts().at(0), QStringLiteral("Número da Nota Fiscal não preenchido"));
    EXPECT_TRUE(dialogs.texts().at(1).startsWith(QStringLiteral("Vlr. IPI: valor inválido")))
        << dialogs.texts().at(1).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 0);
    EXPECT_TRUE(w->gbnf->isEnabled()) << "still editing";
    EXPECT_EQ(w->edfavorecido->text(), QStringLiteral("12"));
    EXPECT_EQ(w->eddocumento->text(), QStringLiteral("78"));
    EXPECT_EQ(w->edvlripi->text(), QStringLiteral("-5,00"));
}

// A number the titles could not name their note by ("810-A") is refused on
// "Nota Fiscal" at "Gravar", in a new note and in "Alterar", what was typed
// staying and nothing written.
TEST_F(NotesWindowTest, ANumberOfOtherCharactersIsRefusedOnItsField) {
    const QString refused = QStringLiteral("Número da Nota Fiscal inválido: 810-A. Use só letras "
                                           "e dígitos, sem espaço, traço, barra ou ponto: os "
                                           "títulos da nota a acham pelo número.");
    open();
    w->btnovo->click();
    type(w->cbtipo, QStringLiteral("ENTRADA"), w->edfavorecido);
    type(w->edfavorecido, QStringLiteral("12"), w->eddocumento);
    type(w->eddocumento, QStringLiteral("810-A"), w->meemissao);
    type(w->meemissao, QStringLiteral("01/03/2024"), w->merecepcao);
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{refused});
    EXPECT_EQ(test::focused(), QStringLiteral("eddocumento"));
    EXPECT_EQ(w->eddocumento->text(), QStringLiteral("810-A"));
    EXPECT_TRUE(w->gbnf->isEnabled()) << "still editing";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 0);

    // Without the dash the same entry is accepted, which also gives the second half of the test a
    // stored note to change.
    w->eddocumento->setText(QStringLiteral("810A"));
    dialogs.clear();
    w->btgravar->click();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    w->btalterar->click();
    w->eddocumento->setText(QStringLiteral("810-A"));
    // A second change goes along with the bad number. The stored text "810A:" with nothing after
    // the colon shows that the CFOP was held back too.
    w->EdCfop->setText(QStringLiteral("2102"));
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{refused});
    EXPECT_EQ(test::focused(), QStringLiteral("eddocumento"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(documento, ':', IFNULL(cfop, '')) FROM nf"))
                  .toString(),
              QStringLiteral("810A:"));
}

// "810a" beside the supplier's "810A" is refused on "Nota Fiscal" in the
// clerk's words, what was typed staying and nothing written.
TEST_F(NotesWindowTest, ANumberHeldInOtherLettersIsRefusedOnItsField) {
    // The stored note has no série and none is typed for the new one, so the two numbers differ in
    // letter case alone.
    note(QStringLiteral("810A"), QStringLiteral("E"), kToday);
    open();
    w->btnovo->click();
    type(w->cbtipo, QStringLiteral("ENTRADA"), w->edfavorecido);
    type(w->edfavorecido, QStringLiteral("12"), w->eddocumento);
    w->eddocumento->setText(QStringLiteral("810a"));
    w->meemissao->setText(QStringLiteral("01/03/2024"));
    w->merecepcao->setText(QStringLiteral("04/03/2024"));
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().at(0).startsWith(
        QStringLiteral("Número da Nota Fiscal já cadastrado: o fornecedor 12 - FORNEC LTDA já tem "
                       "a Nota Fiscal 810A de entrada, sem série.")))
        << dialogs.texts().at(0).toStdString();
    EXPECT_EQ(test::focused(), QStringLiteral("eddocumento"));
    // Compared in capitals, so the check holds whether or not the field changes the case of what
    // is typed.
    EXPECT_EQ(w->eddocumento->text().toUpper(), QStringLiteral("810A"));
    EXPECT_TRUE(w->gbnf->isEnabled()) << "still editing";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 1);
    EXPECT_TRUE(audits().isEmpty());
}

// A payable typed on the note's own tab is shown there: "Documento" is
// proposed as the note's next instalment, "810-001" then "810-002"; typed
// over with another number ("001") it is refused on "Documento", nothing
// written.
TEST_F(NotesWindowTest, APayableOfTheNotesTabIsProposedWithTheNotesNumber) {
    note(QStringLiteral("810"), QStringLiteral("E"), kToday);
    open();
    ASSERT_EQ(w->eddocumento->text(), QStringLiteral("810"));
    w->PageControl1->setCurrentWidget(w->TabSheet3);
    w->btnovoD->click();
    // The note has no titles yet, so the proposal starts at 001.
    EXPECT_EQ(w->eddocum->text(), QStringLiteral("810-001"));
    type(w->cbtipodoc, QStringLiteral("DP - DUPLICATA"), w->eddocum);
    // Leaving "Documento" with "001" brings no message. The refusal comes when leaving the value
    // tries to store the instalment, and the focus is then sent back here.
    type(w->eddocum, QStringLiteral("001"), w->meemissaodoc);
    type(w->mevencto, QStringLiteral("05/04/2024"), w->edlocalcob);
    dialogs.answer(DialogResult::Ok);
    type(w->edvalordoc, QStringLiteral("400,00"), w->cbtipodoc);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documento: o título da Nota Fiscal 810 "
                                                          "começa pelo número dela, como "
                                                          "810-001.")});
    EXPECT_EQ(test::focused(), QStringLiteral("eddocum"));
    EXPECT_TRUE(test::wholeTextSelected());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);

    dialogs.clear();
    w->eddocum->setText(QStringLiteral("810-001"));
    // The note is worth 1.000,00, so 400,00 leaves 600,00 to offer, and with 001 used the next
    // title is 810-002. Both are filled in by the save itself.
    type(w->edvalordoc, QStringLiteral("400,00"), w->eddocum);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(w->edvalordoc->text(), QStringLiteral("600,00")) << "the rest of the note";
    EXPECT_EQ(w->eddocum->text(), QStringLiteral("810-002"));
    EXPECT_EQ(dm->DocPagarGeral.recordCount(), 1) << "the tab shows what it wrote";
}

TEST_F(NotesWindowTest, TheImportListsTheFolderAndShowsItsProgress) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetDataFolder(folder.path());
    // One extension is in capitals and one in small letters, since both have to be listed. An
    // order blind to case would start with nota_a.xml; the list starts with the capital N.
    for (const char* name : {"Nota_B.XML", "nota_a.xml"}) {
        QFile f(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Cut off inside a tag, so the file is listed by its name but cannot be loaded.
        f.write("<NFe><infNFe");
    }
    TFrmImpXMLnfe imp;
    ASSERT_TRUE(test::activate(imp));
    ASSERT_EQ(imp.cbarquivo->count(), 2);
    EXPECT_EQ(imp.cbarquivo->itemText(0), QStringLiteral("Nota_B.XML"));
    imp.cbarquivo->setCurrentIndex(0);
    dialogs.answer(DialogResult::Ok);
    imp.btbaixar->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().startsWith(QStringLiteral("Erro ao carregar XML: ")));
    // The folder setting outlives the window, while the temporary folder is removed at the end of
    // the test, so the setting is put back by hand.
    SetDataFolder(QString());
}

// A supplier's note addressed to another CNPJ than the shop's: the window
// asks; No leaves the books as they were and says so on the panel, without
// a second box; Yes imports it.
TEST_F(NotesWindowTest, TheImportAsksBeforeANoteAddressedToAnotherCompany) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetDataFolder(folder.path());
    // The shop is branch 0001 and the note is addressed to branch 0002 of the same company, so the
    // whole CNPJ has to be compared and not just its first eight digits.
    run(QStringLiteral("UPDATE parametros SET cnpj = '11.222.333/0001-81'"));
    QFile f(folder.filePath(QStringLiteral("filial.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The item declares no barcode, and its description is the name of product 7: on import it is
    // that product's stock that grows, by the 2 UN declared.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
            "<infNFe Id=\"NFe35240399888777000166550010000000881000000885\" versao=\"4.00\">"
            "<ide><mod>55</mod><serie>1</serie><nNF>88</nNF>"
            "<dhEmi>2024-03-01T10:00:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
            "<emit><CNPJ>99888777000166</CNPJ><xNome>LENTES LTDA</xNome><xFant>LENTES</xFant>"
            "</emit><dest><CNPJ>11222333000262</CNPJ><xNome>OTICA FILIAL</xNome></dest>"
            "<det nItem=\"1\"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>LENTE A</xProd>"
            "<uCom>UN</uCom><qCom>2.0000</qCom><vProd>48.00</vProd></prod></det>"
            "<total><ICMSTot><vProd>48.00</vProd><vNF>48.00</vNF></ICMSTot></total>"
            "</infNFe></NFe>");
    // Closing writes the buffered text to disk, which has to happen before the import window opens
    // the file on its own.
    f.close();
    // Puts stock movements, notes, suppliers and the stock of product 7 into one text, so that a
    // declined import which had written to any of the four would show in a single comparison.
    const auto books = [this] {
        return scalar(QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM movestoque), '/', "
                                     "(SELECT COUNT(*) FROM nf), '/', (SELECT COUNT(*) FROM "
                                     "fornecedores), '/', (SELECT estoque FROM produtos WHERE "
                                     "codigo = 7))"))
            .toString();
    };
    const QString before = books();

    TFrmImpXMLnfe imp;
    ASSERT_TRUE(test::activate(imp));
    imp.cbarquivo->setCurrentIndex(imp.cbarquivo->findText(QStringLiteral("filial.xml")));
    dialogs.answer(DialogResult::No);
    imp.btbaixar->click();
    ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown().front().buttons, DialogButtons::YesNo);
    EXPECT_TRUE(dialogs.texts().front().startsWith(
        QStringLiteral("A nota é destinada a CNPJ 11.222.333/0002-62, e não à loja")))
        << dialogs.texts().front().toStdString();
    EXPECT_EQ(imp.Panel1->text(), QStringLiteral("Importação cancelada: nada foi gravado."));
    EXPECT_EQ(books(), before);

    dialogs.clear();
    // The same window and file again: the earlier No is not remembered, so the question comes back
    // and this time the import goes through.
    dialogs.answer(DialogResult::Yes);
    imp.btbaixar->click();
    EXPECT_EQ(dialogs.shown().size(), 1u) << "the question only";
    EXPECT_EQ(imp.Panel1->text(), QStringLiteral("Importação Finalizada"));
    // One movement, one note, two suppliers, and product 7 raised from 10 to 12 by the 2 units of
    // the file.
    EXPECT_EQ(books(), QStringLiteral("1/1/2/12"));
    run(QStringLiteral("UPDATE parametros SET cnpj = ''"));
    SetDataFolder(QString());
}

} // namespace
