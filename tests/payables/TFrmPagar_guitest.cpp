// The payables window driven through its component names.
#include "payables/PaymentVoucher.h"
#include "payables/TFrmPagar.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/payables/PayablesFixture.h"
#include "tests/support/FakeLookup.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScriptedDialogs.h"

#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace qv;
using qv::test::focused;
using qv::test::ScriptedDialogs;
using qv::test::wholeTextSelected;

namespace {

class PayablesWindowTest : public test::PayablesFixture {
protected:
    void SetUp() override {
        PayablesFixture::SetUp();
        w = std::make_unique<TFrmPagar>();
        ASSERT_TRUE(test::activate(*w));
    }
    void TearDown() override {
        w.reset();
        PayablesFixture::TearDown();
    }
    // Every title of supplier 20, by due date.
    void listSupplier() {
        w->rbgeral->setChecked(true);
        w->edfornecedorI->setText(QStringLiteral("20"));
        w->btconsultar->click();
    }
    // The list's cursor on a row, as the grid's highlight shows it.
    void select(int row) { db->DocPagarGeral.moveTo(row); }
    void load(int row) {
        select(row);
        w->DBGrid1DblClick();
    }
    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmPagar> w;
};

// Enter after the document kind goes to a field that shows the focus and
// takes what is typed: the issue date, not the fixed-expense buttons.
TEST_F(PayablesWindowTest, EnterAfterTheKindGoesToTheDates) {
    w->btnovo->click();
    w->cbtipo->setEditText(QStringLiteral("DP - DUPLICATA"));
    EXPECT_EQ(test::enterPath(w->cbtipo, 3), (QStringList{"meemissao", "mevencto", "edvalor"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// "Valor R$" is an amount above zero up to 999.999.999,99: anything else is
// refused by its caption on "Gravar", nothing is written, the title stays as
// typed and the clerk is back on the amount; the amount mended, it saves once.
TEST_F(PayablesWindowTest, AnAmountThatIsNoTitlesIsRefusedAndTheTitleStays) {
    w->btnovo->click();
    w->edfornecedor->setText(QStringLiteral("20"));
    w->EdDocumento->setText(QStringLiteral("NF9"));
    w->cbtipo->setEditText(QStringLiteral("DP - DUPLICATA"));
    w->meemissao->setText(QStringLiteral("20/05/2024"));
    w->mevencto->setText(QStringLiteral("20/06/2024"));
    for (const test::TypedRefusal& c : test::kRefusedAmounts) {
        SCOPED_TRACE(c.typed);
        w->edvalor->clear();
        w->Memo1->setFocus();
        w->edvalor->setText(QString::fromUtf8(c.typed));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btgravar->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(w->edvalor->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("NF9"));
        EXPECT_EQ(w->edfornecedor->text(), QStringLiteral("20"));
        EXPECT_TRUE(w->btgravar->isEnabled()) << "still entering the title";
        EXPECT_EQ(QApplication::focusWidget(), w->edvalor);
        // Leaving the field refuses it in the same words.
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->Memo1->setFocus();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(QApplication::focusWidget(), w->edvalor);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    w->edvalor->setText(QStringLiteral("50,00"));
    dialogs.clear();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valor FROM docpagar WHERE doc = 'NF9'")).toDouble(), 50.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 1);
}

// A new title of supplier 20 typed whole, the focus in the observation.
void typeTitle(TFrmPagar& w) {
    w.edfornecedor->setText(QStringLiteral("20"));
    w.lbfornecedor->setText(QStringLiteral("FORNEC LTDA"));
    w.EdDocumento->setText(QStringLiteral("NF9"));
    w.cbtipo->setEditText(QStringLiteral("DP - DUPLICATA"));
    w.meemissao->setText(QStringLiteral("20/05/2024"));
    w.mevencto->setText(QStringLiteral("20/06/2024"));
    w.edvalor->setText(QStringLiteral("50,00"));
    for (QLineEdit* e :
         std::initializer_list<QLineEdit*>{w.EdJurosVlr, w.EdJurosPerc, w.EdMultaPerc, w.eddesc})
        e->clear();
    w.Memo1->setFocus();
}

// Every field a title needs is checked on "Gravar" before anything is
// written, the kind and the document too (the table cannot keep a title
// without them): the refusal names the field, the cursor goes to it and
// what was typed stays, so the next key does not land in another field.
// Dates that are none, or a due date before the issue, are refused alike.
TEST_F(PayablesWindowTest, AFieldTheTitleNeedsIsNamedAndTheCursorGoesToIt) {
    const QString required =
        QStringLiteral("É obrigatório preencher: FORNECEDOR, EMISSÃO, VENCIMENTO E VALOR");
    const struct {
        std::function<void(TFrmPagar&)> change;
        QString refusal;
        const char* field;
    } cases[] = {
        {[](TFrmPagar& w) { w.cbtipo->setEditText(QString()); },
         QStringLiteral("Preencha o campo Tipo Documento"), "cbtipo"},
        {[](TFrmPagar& w) { w.EdDocumento->clear(); }, QStringLiteral("Preencha o campo Documento"),
         "EdDocumento"},
        // A kind is one of the list, as the receivables' kind is: a code
        // the table has not, or a listed kind with more typed after it.
        {[](TFrmPagar& w) { w.cbtipo->setEditText(QStringLiteral("ZZ")); },
         QStringLiteral("Tipo Documento: Forma Pagamento Inválida"), "cbtipo"},
        {[](TFrmPagar& w) { w.cbtipo->setEditText(QStringLiteral("DP - DUPLICATADP")); },
         QStringLiteral("Tipo Documento: Forma Pagamento Inválida"), "cbtipo"},
        {[](TFrmPagar& w) { w.edvalor->clear(); }, required, "edvalor"},
        {[](TFrmPagar& w) { w.meemissao->clear(); }, required, "meemissao"},
        {[](TFrmPagar& w) { w.meemissao->setText(QStringLiteral("31/02/2024")); },
         QStringLiteral("Emissão: Data Inválida!"), "meemissao"},
        {[](TFrmPagar& w) { w.mevencto->setText(QStringLiteral("10/05/2024")); },
         QStringLiteral("Data de Vencimento inferior à Data de Emissão!!"), "mevencto"},
        {[](TFrmPagar& w) { w.Edcheque->setText(QStringLiteral("12A")); },
         QStringLiteral("O campo Cheque aceita só dígitos"), "Edcheque"},
    };
    w->btnovo->click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        typeTitle(*w);
        c.change(*w);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btgravar->click();
        EXPECT_EQ(dialogs.texts(), QStringList{c.refusal});
        EXPECT_EQ(focused(), QLatin1String(c.field));
        EXPECT_TRUE(wholeTextSelected());
        EXPECT_EQ(w->edfornecedor->text(), QStringLiteral("20")) << "the title stays";
        EXPECT_TRUE(w->btgravar->isEnabled()) << "still entering the title";
        w->Edcheque->clear();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    typeTitle(*w);
    dialogs.clear();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE tipo = 'DP'")), 1);
}

// Supplier 20 holds entry note 810 in séries 1 and 2: a title typed with
// its number is refused until "Série" names one, the cursor on "Série"
// with both listed; the next title, after "Novo", is asked again, nothing
// chosen for it by the one before.
TEST_F(PayablesWindowTest, TheSerieOfANumberInTwoIsAskedForEveryTitle) {
    run(QStringLiteral("DELETE FROM nf"));
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                       "('810', 'E', 20, '1'), ('810', 'E', 20, '2')"));
    const QString asked =
        QStringLiteral("O fornecedor tem a Nota Fiscal 810 nas séries 1 e 2: escolha a série.");
    for (const char* doc : {"810-003", "810-004"}) {
        SCOPED_TRACE(doc);
        w->btnovo->click();
        typeTitle(*w);
        w->EdDocumento->setText(QLatin1String(doc));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btgravar->click();
        EXPECT_EQ(dialogs.texts(), QStringList{asked});
        EXPECT_EQ(focused(), QStringLiteral("cbnfserie"));
        ASSERT_EQ(w->cbnfserie->count(), 3);
        EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "nothing chosen";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE doc = ?"),
                        {QLatin1String(doc)}),
                  0);
        w->cbnfserie->setCurrentIndex(w->cbnfserie->findText(QStringLiteral("2")));
        dialogs.clear();
        w->btgravar->click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT nfserie FROM docpagar WHERE doc = ?"),
                         {QLatin1String(doc)})
                      .toString(),
                  QStringLiteral("2"));
    }
    run(QStringLiteral("DELETE FROM nf"));
}

// "Série" holds a choice for the supplier and number it was made for only.
// Suppliers 20 and 21 hold entry notes nº 810 and nº 820 in séries 1 and 2:
// série 2 chosen for "810-003", the number typed over as "820-001", or the
// supplier as 21, and nothing is chosen; "Gravar" asks. After "Novo" nothing
// is chosen either, the same "820-001" typed again too: the next title
// never takes the série of the one saved before.
TEST_F(PayablesWindowTest, TheSerieChosenHoldsForItsSupplierAndNumberAlone) {
    run(QStringLiteral("DELETE FROM nf"));
    for (const int supplier : {20, 21})
        run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                           "('810', 'E', ?, '1'), ('810', 'E', ?, '2'), ('820', 'E', ?, '1'), "
                           "('820', 'E', ?, '2')"),
            {supplier, supplier, supplier, supplier});
    const auto type = [this](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->setText(text);
        w->Memo1->setFocus();
    };
    w->btnovo->click();
    typeTitle(*w);
    type(w->EdDocumento, QStringLiteral("810-003"));
    w->cbnfserie->setCurrentText(QStringLiteral("2"));
    type(w->EdDocumento, QStringLiteral("820-001"));
    EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "the number changed";
    w->cbnfserie->setCurrentText(QStringLiteral("2"));
    type(w->edfornecedor, QStringLiteral("21"));
    EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "the supplier changed";
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("O fornecedor tem a Nota Fiscal 820 nas "
                                                          "séries 1 e 2: escolha a série.")});
    EXPECT_EQ(focused(), QStringLiteral("cbnfserie"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);
    w->cbnfserie->setCurrentText(QStringLiteral("1"));
    dialogs.clear();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(fornecedor, ':', doc, ':', "
                                    "nfserie)) FROM docpagar"))
                  .toString(),
              QStringLiteral("21:820-001:1"));

    w->btnovo->click();
    EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "nothing chosen after Novo";
    EXPECT_TRUE(w->cbnfserie->isEnabled());
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    type(w->EdDocumento, QStringLiteral("820-001"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documento já Lançado")});
    EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "the same number typed again";
    run(QStringLiteral("DELETE FROM nf"));
}

// "Novo" starts from the title shown, its kind too: a kind typed into the
// box replaces the one it shows, wherever the cursor stood, and leaving the
// box with a kind that is none of the list is refused there.
TEST_F(PayablesWindowTest, AKindTypedReplacesTheShownKind) {
    title(20, QStringLiteral("BOL1"), kToday.addDays(5), 80, QDate(), 0, QStringLiteral("BB"));
    listSupplier();
    load(0);
    ASSERT_EQ(w->cbtipo->currentText(), QStringLiteral("BB - BOLETO BANCÁRIO"));
    w->btnovo->click();
    EXPECT_EQ(w->cbtipo->currentText(), QStringLiteral("BB - BOLETO BANCÁRIO"));
    w->EdDocumento->setText(QStringLiteral("DUP2"));
    // The clerk clicks at the end of the shown kind and types.
    QTest::mouseClick(w->cbtipo->lineEdit(), Qt::LeftButton, {},
                      w->cbtipo->lineEdit()->rect().center());
    w->cbtipo->lineEdit()->end(false);
    QTest::keyClicks(w->cbtipo->lineEdit(), QStringLiteral("DP"));
    EXPECT_TRUE(w->cbtipo->currentText().startsWith(QLatin1String("DP")))
        << w->cbtipo->currentText().toStdString();
    w->Memo1->setFocus();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT tipo FROM docpagar WHERE doc = 'DUP2'")).toString(),
              QStringLiteral("DP"));

    // Leaving the box with a kind that is none: refused there, its text
    // selected, nothing stored.
    w->btnovo->click();
    w->EdDocumento->setText(QStringLiteral("DUP3"));
    w->cbtipo->setFocus();
    w->cbtipo->setEditText(QStringLiteral("ZZ"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w->cbtipo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Tipo Documento: Forma Pagamento Inválida")});
    EXPECT_EQ(focused(), QStringLiteral("cbtipo"));
    EXPECT_TRUE(wholeTextSelected());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE doc = 'DUP3'")), 0);
}

// The clerk's own keys into the kind box, as Qt delivers them (the combo
// holds the focus and hands the keys on to its line edit): after a click
// into the shown kind, a key starts a new kind instead of being added to
// it; a code typed in part is completed on leaving only into the one kind
// that begins with it, and "D", which begins two, is refused as typed.
TEST_F(PayablesWindowTest, AKeyAfterAClickStartsANewKindAndAPartCodeIsNoOtherKind) {
    title(20, QStringLiteral("DUP1"), kToday.addDays(5), 80, QDate(), 0, QStringLiteral("DP"));
    listSupplier();
    load(0);
    ASSERT_EQ(w->cbtipo->currentText(), QStringLiteral("DP - DUPLICATA"));
    w->btnovo->click();
    w->EdDocumento->setText(QStringLiteral("DUP2"));
    QTest::mouseClick(w->cbtipo->lineEdit(), Qt::LeftButton, {},
                      w->cbtipo->lineEdit()->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), w->cbtipo) << "the combo takes the keys";
    QTest::keyClick(QApplication::focusWidget(), 'B');
    EXPECT_EQ(w->cbtipo->currentText(), QStringLiteral("B"));
    QTest::keyClick(QApplication::focusWidget(), 'B');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(w->cbtipo->currentText(), QStringLiteral("BB - BOLETO BANCÁRIO"));

    w->cbtipo->setFocus();
    QTest::keyClick(QApplication::focusWidget(), 'D');
    EXPECT_EQ(w->cbtipo->currentText(), QStringLiteral("D"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Tipo Documento: Forma Pagamento Inválida")});
    EXPECT_EQ(focused(), QStringLiteral("cbtipo"));
    EXPECT_EQ(w->cbtipo->currentText(), QStringLiteral("D"));
    EXPECT_TRUE(wholeTextSelected());

    dialogs.clear();
    QTest::keyClick(QApplication::focusWidget(), 'D');
    QTest::keyClick(QApplication::focusWidget(), 'A');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w->cbtipo->currentText(), QStringLiteral("DA - DÉBITO AUTOMÁTICO"));
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT tipo FROM docpagar WHERE doc = 'DUP2'")).toString(),
              QStringLiteral("DA"));
}

// Leaving "Vencimento" while "Emissão" holds no date refuses the issue
// date: the cursor goes there, not into the due date.
TEST_F(PayablesWindowTest, AnIssueDateRefusedOnLeavingTheDueDateTakesTheCursor) {
    w->btnovo->click();
    typeTitle(*w);
    w->meemissao->setText(QStringLiteral("31/02/2024"));
    w->mevencto->setFocus();
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w->mevencto, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Data Inválida!")});
    EXPECT_EQ(focused(), QStringLiteral("meemissao"));
    EXPECT_TRUE(wholeTextSelected());
}

// "Gravar" takes no focus, yet the field the clerk is in is left before
// the save, as a click on another field would leave it: a supplier code
// that names no supplier is refused there, an amount is written back as
// the field shows amounts. What is stored does not hang on the last field
// left.
TEST_F(PayablesWindowTest, SavingLeavesTheFieldTheClerkIsIn) {
    w->btnovo->click();
    typeTitle(*w);
    w->edfornecedor->setFocus();
    w->edfornecedor->setText(QStringLiteral("999"));
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Fornecedor não Localizado")});
    EXPECT_EQ(focused(), QStringLiteral("edfornecedor"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);

    w->edfornecedor->setText(QStringLiteral("21"));
    w->edvalor->setFocus();
    w->edvalor->setText(QStringLiteral("1234,5"));
    dialogs.clear();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(w->edvalor->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(w->lbfornecedor->text(), QStringLiteral("JOSE PINTOR"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE fornecedor = 21 AND "
                                   "valor = 1234.5")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico = 'NF9 JOSE "
                                   "PINTOR'")),
              1);
}

// The rates are percentages of 0 to 100, as the slips' rates are, and a
// money field takes at most two decimals ("12,345" is no amount: rounded,
// a clerk who meant 12.345,00 would lose 12.332,65). Refused by the
// field's caption on leaving it and on "Gravar", the cursor back on it;
// nothing is written.
TEST_F(PayablesWindowTest, ARateOrAnAmountPastItsFieldsRuleIsRefused) {
    const struct {
        QLineEdit* TFrmPagar::*field;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {&TFrmPagar::EdJurosPerc, "1.000.000",
         "Juros %: percentual inválido, informe de 0,00 até 100,00"},
        {&TFrmPagar::EdMultaPerc, "-5", "Multa %: percentual inválido, informe de 0,00 até 100,00"},
        {&TFrmPagar::EdJurosPerc, "100,01",
         "Juros %: percentual inválido, informe de 0,00 até 100,00"},
        {nullptr, "12,345",
         "Valor R$: '12,345' tem mais de duas casas decimais (use o formato 1.234,56)"},
        {nullptr, "12,340",
         "Valor R$: '12,340' tem mais de duas casas decimais (use o formato 1.234,56)"},
    };
    w->btnovo->click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* field = c.field ? (*w).*c.field : w->edvalor;
        typeTitle(*w);
        field->setText(QString::fromUtf8(c.typed));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btgravar->click();
        dialogs.answer(DialogResult::Ok);
        w->Memo1->setFocus(); // leaving it
        EXPECT_EQ(dialogs.texts(), QStringList(2, QString::fromUtf8(c.refusal)));
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
    }
    // The other money fields read the same way.
    for (QLineEdit* field :
         {static_cast<QLineEdit*>(w->EdJurosVlr), static_cast<QLineEdit*>(w->eddesc)}) {
        typeTitle(*w);
        field->setText(QStringLiteral("1,005"));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btgravar->click();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("tem mais de duas casas decimais")));
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);

    typeTitle(*w);
    w->EdJurosPerc->setText(QStringLiteral("100"));
    w->EdMultaPerc->setText(QStringLiteral("0"));
    dialogs.clear();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE percjuros = 100 AND "
                                   "multa = 0")),
              1);
}

// "Geral" with no filter lists nothing, as the option is built: the window
// says so, naming the filters that list alone, and empties its totals;
// "Em Aberto" lists both titles. A consult run again after a title is saved
// says nothing.
TEST_F(PayablesWindowTest, GeneralWithoutFiltersSaysWhyItListsNothing) {
    title(20, QStringLiteral("NF1"), QDate(2024, 3, 5), 100);
    title(21, QStringLiteral("NF2"), QDate(2024, 3, 6), 50);
    w->rb5->setChecked(true);
    w->btconsultar->click();
    EXPECT_EQ(db->DocPagarGeral.recordCount(), 2);
    EXPECT_EQ(w->lbaberto->text(), QStringLiteral("150,00"));

    w->rbgeral->setChecked(true);
    dialogs.answer(DialogResult::Ok);
    w->btconsultar->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("Na opção Geral, preencha ao menos um filtro: Emissão, Vencimento, "
                             "Pagamento, Fornecedor, Documento, Vlr. Doc. ou Autorização"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Atenção"));
    for (QLabel* l : {w->lbvencidos, w->lbvencer, w->lbaberto, w->lbliquidados, w->lbtotal})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();

    dialogs.clear();
    w->consultAgain();
    EXPECT_TRUE(dialogs.shown().empty());

    // Entering the issue start shows today there; the period filters by its
    // end, and the notice asks for that end, not for a filter.
    w->MeDataInicial->setFocus();
    ASSERT_FALSE(w->MeDataInicial->isBlank());
    dialogs.answer(DialogResult::Ok);
    w->btconsultar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Na opção Geral, preencha também a data final de Emissão")});
}

// The settlement's account lists open wide enough to read their longest key.
TEST_F(PayablesWindowTest, ThePlanListsShowTheirKeysWhole) {
    run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES ('11101001', "
                       "'RECEITAS', '1.1.1.01.001 RECEITAS DE VENDAS DE MERCADORIAS E SERVICOS')"));
    w->FormShow();
    for (QComboBox* c : {w->cbplanoconta, w->cbplanojuros}) {
        c->showPopup();
        QAbstractItemView* list = c->view();
        EXPECT_TRUE(list->isVisible());
        EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0))
            << c->objectName().toStdString();
        c->hidePopup();
        c->setEditText(QStringLiteral("3.2.1.01.001 FORNECEDORES"));
        EXPECT_TRUE(test::showsWhole(*c->lineEdit())) << c->objectName().toStdString();
    }
}

TEST_F(PayablesWindowTest, AuthorizationKeepsTheLoadedTitle) {
    const int a = title(20, QStringLiteral("A"), kToday.addDays(1), 10);
    const int b = title(20, QStringLiteral("B"), kToday.addDays(2), 20);
    listSupplier();
    load(0);
    ASSERT_EQ(w->EdDocumento->text(), QStringLiteral("A"));

    run(QStringLiteral("UPDATE usuarios SET contaspagar = '4' WHERE nome = 'ADMIN'"));
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    select(1);
    dialogs.answer(DialogResult::Ok);
    w->authorizeCurrent();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Contate o Administrador")});
    EXPECT_EQ(dialogs.shown().back().caption, QStringLiteral("Operação não Autorizada"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE Autorizado IS NOT NULL")),
              0);

    run(QStringLiteral("UPDATE usuarios SET contaspagar = '5' WHERE nome = 'ADMIN'"));
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->authorizeCurrent();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(Autorizado, DataAutorizacao, AutorizadoPor) "
                                    "FROM docpagar WHERE cod = ?"),
                     {b})
                  .toString(),
              QStringLiteral("S2024-05-20ADMIN"));
    EXPECT_TRUE(w->rowStyle(1).second) << "an authorized title is bold";
    EXPECT_FALSE(w->rowStyle(0).second);
    EXPECT_EQ(test::highlightedRow(*w->DBGrid1), 1);

    // "Excluir Doc." deletes the title on the entry page, not the toggled one.
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(QStringLiteral("ERRO"));
    w->btexcluir->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE cod = ?"), {a}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE cod = ?"), {b}), 1);
}

TEST_F(PayablesWindowTest, ChequeAlreadyEnteredShowsItsTitle) {
    const int cod = title(21, QStringLiteral("CH1"), kToday.addDays(5), 80);
    run(QStringLiteral("UPDATE docpagar SET banco = 237, ag = '1234', contacorrente = 5678, "
                       "cheque = 900 WHERE cod = ?"),
        {cod});
    w->btnovo->click();
    w->cbtipo->setEditText(QStringLiteral("CP - CHEQUE PRE"));
    w->Edbanco->setText(QStringLiteral("237"));
    w->edagencia->setText(QStringLiteral("1234"));
    w->EdCC->setText(QStringLiteral("5678"));
    w->Edcheque->setFocus();
    w->Edcheque->setText(QStringLiteral("900"));
    dialogs.answer(DialogResult::Ok);
    w->edfornecedor->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cheque já Lançado")});
    EXPECT_TRUE(w->btnovo->isEnabled()) << "the new entry is dropped";
    EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("CH1"));
    EXPECT_EQ(w->lbcodigo->text(), QString::number(cod));
}

// A cheque title needs the four fields of the cheque; the message names
// them all, and the cursor goes to the first one left blank.
TEST_F(PayablesWindowTest, AChequeWithoutItsAgencyTakesTheCursorThere) {
    w->btnovo->click();
    w->cbtipo->setEditText(QStringLiteral("CP - CHEQUE-PRÉ"));
    w->Edbanco->setText(QStringLiteral("237"));
    w->edagencia->clear();
    w->EdCC->setText(QStringLiteral("5678"));
    w->Edcheque->setFocus();
    w->Edcheque->setText(QStringLiteral("900"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w->Edcheque, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Preencha o Banco, Agência, Conta Corrente e Nº Cheque!")});
    EXPECT_EQ(focused(), QStringLiteral("edagencia"));
    EXPECT_EQ(w->Edbanco->text(), QStringLiteral("237")) << "what was typed stays";
}

TEST_F(PayablesWindowTest, ChangeKeepsValeFlag) {
    const int cod = title(20, QStringLiteral("V1"), kToday.addDays(1), 10);
    run(QStringLiteral("UPDATE docpagar SET vale = 'S' WHERE cod = ?"), {cod});
    listSupplier();
    load(0);
    EXPECT_TRUE(w->chvale->isChecked());
    w->btalterar->click();
    EXPECT_TRUE(w->chvale->isChecked());
    w->btgravar->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT vale FROM docpagar WHERE cod = ?"), {cod}).toString(),
              QStringLiteral("S"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PayablesWindowTest, PaidFixedExpenseStartsNextMonth) {
    const int cod = title(20, QStringLiteral("LUZ"), QDate(2024, 1, 10), 100);
    run(QStringLiteral("UPDATE docpagar SET fixa = 'S' WHERE cod = ?"), {cod});
    listSupplier();
    load(0);
    ASSERT_TRUE(w->rbsim->isChecked());
    w->btbaixar->click();
    ASSERT_EQ(w->editMode(), 3);
    EXPECT_EQ(w->edvalorpago->text(), QStringLiteral("100,00"));

    // "Confirmar" first needs account, payment date and amount.
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    w->btconfirmar->click();
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Preencha: Conta Corrente, Data Pgto e Valor Pago"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    dialogs.clear();
    w->cbconta->setEditText(QStringLiteral("BANCO"));
    w->mepagto->setText(QStringLiteral("20/05/2024"));
    dialogs.answer(DialogResult::Yes);
    w->btconfirmar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Confirma Baixa?")});
    EXPECT_EQ(w->editMode(), 1);
    EXPECT_TRUE(w->btgravar->isEnabled());
    EXPECT_EQ(w->mevencto->text(), QStringLiteral("09/02/2024"));
    EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("LUZ"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE tipo = 'D' AND "
                                   "debito = 100")),
              1);
}

// The settlement's account box takes the account by its code as by its
// name, on leaving it and at "Confirmar": the payment is that account's.
TEST_F(PayablesWindowTest, ConfirmarTakesTheAccountByItsCode) {
    const int cod = title(20, QStringLiteral("NF5"), QDate(2024, 6, 10), 100);
    listSupplier();
    load(0);
    w->btbaixar->click();
    ASSERT_EQ(w->editMode(), 3);
    w->mepagto->setText(QStringLiteral("20/05/2024"));
    w->cbconta->setFocus();
    w->cbconta->setEditText(QStringLiteral("CX"));
    w->edvalorpago->setFocus();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(w->cbconta->currentText(), QStringLiteral("CX"));

    dialogs.answer(DialogResult::Yes);
    w->btconfirmar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Confirma Baixa?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT conta FROM docpagar WHERE cod = ?"), {cod}).toString(),
              QStringLiteral("CX"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(conta) FROM financeiro")).toString(),
              QStringLiteral("CX"));
}

} // namespace

namespace {

TEST_F(PayablesWindowTest, VoucherPerListedTitle) {
    test::RecordedReports reports;
    const int a =
        title(20, QStringLiteral("NF1"), QDate(2024, 3, 5), 1234.5, QDate(2024, 3, 10), 1234.5);
    run(QStringLiteral("UPDATE docpagar SET pagtoem = '2', docorigem = 'CH 9' WHERE cod = ?"), {a});
    title(21, QStringLiteral("NF2"), QDate(2024, 3, 6), 50, QDate(2024, 3, 11), 50);
    title(20, QStringLiteral("NF3"), QDate(2024, 3, 7), 70, QDate(2024, 3, 12), 0);

    dialogs.answer(DialogResult::Ok);
    w->SpeedButton3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preencha o Período do Pagamento")});
    w->meinicial->setText(QStringLiteral("01/03/2024"));
    w->mefinal->setText(QStringLiteral("31/03/2024"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->SpeedButton3->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Preencha o Período do Pagamento e clique em Consultar")});
    EXPECT_TRUE(reports.shown().empty());

    w->btconsultar->click();
    w->SpeedButton3->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    const LayoutRecord& layout = reports.last().layout;
    ASSERT_EQ(layout.pageCount(), 3);
    const auto& first = layout.pages().at(0);
    EXPECT_EQ(PaymentVoucher::amountLine(1234.5),
              QStringLiteral("VALOR R$ 1.234,50 (um mil duzentos e trinta e quatro reais e "
                             "cinqüenta  centavos)"));
    EXPECT_TRUE(first.contains(QStringLiteral("VALOR R$ 1.234,50 (um mil duzentos e trinta e")))
        << first.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("PAGAMENTO POR CHEQUE")));
    EXPECT_TRUE(first.contains(QStringLiteral("12345678000199")));
    EXPECT_TRUE(first.contains(QStringLiteral("1234/5678-9")));
    EXPECT_TRUE(layout.pages().at(1).contains(QStringLiteral("12345678901")));
    // Nothing paid: the figure without words, and the run goes on.
    EXPECT_TRUE(layout.pages().at(2).contains(QStringLiteral("VALOR R$ 0,00")));
}

} // namespace

namespace {

TEST_F(PayablesWindowTest, ReportOfPaidTitles) {
    test::RecordedReports reports;
    const int a = title(20, QStringLiteral("NF1"), QDate(2024, 3, 5), 100, QDate(2024, 3, 10), 90);
    const int b = title(21, QStringLiteral("NF2"), QDate(2024, 3, 6), 50, QDate(2024, 3, 11), 55);
    run(QStringLiteral("UPDATE docpagar SET plconta = '32101001', juros = 0, desconto = 10 WHERE "
                       "cod = ?"),
        {a});
    run(QStringLiteral("UPDATE docpagar SET plconta = '32101001', juros = 5, desconto = 0 WHERE "
                       "cod = ?"),
        {b});
    w->meinicial->setText(QStringLiteral("01/03/2024"));
    w->mefinal->setText(QStringLiteral("31/03/2024"));
    w->edccger->setFocus();
    w->edccger->setText(QStringLiteral("3"));
    w->meinicial->setFocus(); // leaving the account shows its description
    ASSERT_EQ(w->lbccger->text(), QStringLiteral("EMPRESA"));
    w->btconsultar->click();
    ASSERT_EQ(w->lbliquidados->text(), QStringLiteral("145,00"));
    w->SpeedButton1->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_EQ(reports.last().caption,
              QStringLiteral("Documentos Pagos em 01/03/2024 à 31/03/2024 - Empresa: EMPRESA"));
    const QStringList summary = reports.last().layout.texts(QStringLiteral("Summary"));
    EXPECT_EQ(summary, (QStringList{QStringLiteral("145,00"), QStringLiteral("5,00"),
                                    QStringLiteral("10,00"), QStringLiteral("150,00"),
                                    QStringLiteral("Total Geral")}))
        << summary.join(QLatin1Char('|')).toStdString();

    // Without a payment period: the list of titles, by the mode's title.
    w->mefinal->clear();
    w->edccger->clear();
    w->rb1->setChecked(true);
    w->SpeedButton1->click();
    EXPECT_EQ(reports.last().caption, QStringLiteral("Relatório Documentos à Pagar - Vencidos"));
}

// F10 in a supplier field: while the window browses, the registry's double
// click writes into the consult's field and its Enter into the record's.
TEST_F(PayablesWindowTest, SupplierPickLandsByGesture) {
    const QString registry = QStringLiteral("TFrmCadfornecedores");
    for (int i = 0; i < w->PageControl1->count(); ++i)
        if (w->PageControl1->widget(i)->isAncestorOf(w->edfornecedorI))
            w->PageControl1->setCurrentIndex(i);
    w->edfornecedorI->setFocus();
    test::FakeLookup::install(registry, {{QStringLiteral("codigo"), QStringLiteral("20")}},
                              PickedRow::Gesture::DoubleClick);
    QTest::keyClick(w->edfornecedorI, Qt::Key_F10);
    EXPECT_EQ(w->edfornecedorI->text(), QStringLiteral("20"));
    EXPECT_TRUE(w->edfornecedor->text().isEmpty());
    test::FakeLookup::install(registry, {{QStringLiteral("codigo"), QStringLiteral("21")}},
                              PickedRow::Gesture::Enter);
    ASSERT_TRUE(test::activate(*w));
    w->edfornecedorI->setFocus();
    QTest::keyClick(w->edfornecedorI, Qt::Key_F10);
    WindowRegistry::unregister(registry);
    EXPECT_EQ(w->edfornecedor->text(), QStringLiteral("21"));
    EXPECT_EQ(w->edfornecedorI->text(), QStringLiteral("20"));
}

} // namespace
