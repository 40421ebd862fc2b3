// The cash book driven through its component names: a transfer typed field
// by field, the saved movement loaded for Alterar, a reversal row through a
// change, the deletion's motive cancelled, and the cheque printed.
#include "platform/ui/Controls.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/CashEntry.h"
#include "treasury/TFrmFinanceiro.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;

namespace {

// Drives a cash book window over a test database and checks its fields, focus, dialogs, printed
// layout and the rows left in financeiro and rastro. SetUp stores one credit of 10 on account CX;
// the window is built later, by open(), so a test can add rows first. The window checks a field
// when focus leaves it, which is why type() moves the focus as well as setting text. Dialogs take
// their replies from answers queued beforehand, so answer() and answerInput() come before the
// click or exit that raises them, and clear() separates one step's messages from the next.
class CashBookWindowTest : public test::TreasuryFixture {
protected:
    void SetUp() override {
        TreasuryFixture::SetUp();
        // The key is kept so that queries can leave this row out, or name it, when they check what
        // the window wrote.
        first = movement("CX", QDate(2024, 3, 5), "C", 10, {}, QStringLiteral("ABERTURA"));
    }
    void TearDown() override {
        // The fixture's members outlive TearDown, so without this reset the window would still
        // exist while the base class takes its database down.
        w.reset();
        TreasuryFixture::TearDown();
    }
    void open() {
        w = std::make_unique<TFrmFinanceiro>();
        ASSERT_TRUE(test::activate(*w));
    }
    // Types into a field and leaves it for the next one.
    void type(QLineEdit* e, const QString& text, QWidget* next) {
        // The field must hold the focus first, or moving on would raise no exit for it. The window
        // may then send the focus elsewhere than next: onwards after a good account code, back to
        // the field after a refusal.
        e->setFocus();
        e->setText(text);
        next->setFocus();
    }
    // setEditText leaves the list selection alone, so the window itself has to match the typed
    // text to an account when the box is left.
    void type(QComboBox* c, const QString& text, QWidget* next) {
        c->setFocus();
        c->setEditText(text);
        next->setFocus();
    }
    int gridRows() { return w->DBGrid1->model()->rowCount(); }
    QString gridText(int row, int column) {
        return w->DBGrid1->model()->index(row, column).data().toString();
    }
    QString label(const RecordedReports::Shown& s, const QString& name) {
        for (const auto& p : s.layout.pages())
            for (const auto& e : p.entries)
                if (e.element == name)
                    return e.text;
        return QStringLiteral("<none>");
    }

    int first = 0;
    ScriptedDialogs dialogs;
    RecordedReports previews;
    std::unique_ptr<TFrmFinanceiro> w;
};

TEST_F(CashBookWindowTest, ATransferTypedAndChangedRightAfter) {
    open();
    EXPECT_EQ(w->medatainicial->text(), QStringLiteral("05/03/2024"));
    ASSERT_EQ(gridRows(), 1) << "the day's movements";
    EXPECT_EQ(w->cbconta->count(), 2);
    // The entry panel is closed until "Novo" or "Alterar", and closes again after a successful
    // save, so its enabled state serves below as the sign of an edit in progress.
    EXPECT_FALSE(w->P_Dados->isEnabled());

    w->btnovo->click();
    EXPECT_TRUE(w->P_Dados->isEnabled());
    EXPECT_EQ(w->btcancelar->text(), QStringLiteral("Cancelar"));
    // Leaving the code fills in the name and carries the focus past cbconta to the date, although
    // type() asked for cbconta.
    type(w->edconta, QStringLiteral("BB1"), w->cbconta);
    EXPECT_EQ(w->cbconta->currentText(), QStringLiteral("BANCO DO BRASIL"));
    EXPECT_EQ(QApplication::focusWidget(), w->medata) << "the account name is skipped";
    EXPECT_EQ(w->medata->text(), QStringLiteral("05/03/2024")) << "an empty date takes today";
    type(w->edhistorico, QStringLiteral("TRANSFERENCIA"), w->cbplanoconta);
    // A chart key is typed here, yet both rows of the transfer are expected below with an empty
    // planoconta.
    type(w->cbplanoconta, kPlanKey, w->rbentrada);
    // Money out of BB1 makes the typed account the debit side, so the counterpart CX must receive
    // the credit.
    w->rbsaida->setChecked(true);
    type(w->edvalor, QStringLiteral("100"), w->edcontrapartida);
    EXPECT_EQ(w->edvalor->text(), QStringLiteral("100,00"));
    type(w->edcontrapartida, QStringLiteral("CX"), w->cbcontrapartida);
    // The proposal is the date and time to the second: 05/03/24 and 14:30:12 give "050324 143012".
    EXPECT_EQ(w->eddoc->text(), QStringLiteral("050324 143012"))
        << "a counter account with no document proposes one";
    EXPECT_EQ(w->cbcontrapartida->currentText(), QStringLiteral("CAIXA"));
    EXPECT_EQ(QApplication::focusWidget(), w->btgravar);
    // A typed number replaces the proposal, and both rows must then carry T1 as it stands.
    w->eddoc->setText(QStringLiteral("T1"));

    w->btgravar->click();
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const int bb1 =
        scalar(QStringLiteral("SELECT codigo FROM financeiro WHERE conta = 'BB1'")).toInt();
    // One save writes two rows under one document. "BB1|D||100|T1|" reads as account, type, empty
    // credito, debito 100, document and empty planoconta; the CX row mirrors it with 100 in
    // credito.
    EXPECT_EQ(rows(QStringLiteral("SELECT conta, tipo, credito, debito, doc, planoconta "
                                  "FROM financeiro WHERE codigo <> ? ORDER BY codigo"),
                   {first}),
              (QStringList{QStringLiteral("BB1|D||100|T1|"), QStringLiteral("CX|C|100||T1|")}));
    EXPECT_EQ(count(QStringLiteral("rastro")), 2);
    EXPECT_EQ(w->lbcodigo->text(), QString::number(bb1)) << "the saved movement is the loaded one";
    EXPECT_FALSE(w->P_Dados->isEnabled());
    // The row from SetUp plus the two sides of the transfer.
    ASSERT_EQ(gridRows(), 3);
    // A negative result means no row is highlighted, so it is ruled out before being used as a
    // model index.
    const int row = test::highlightedRow(*w->DBGrid1);
    ASSERT_GE(row, 0);
    EXPECT_EQ(gridText(row, 0), QStringLiteral("BB1")) << "the grid stands on it";

    // Alterar + Gravar right after: the new movement changes, nothing else.
    w->btalterar->click();
    type(w->edvalor, QStringLiteral("120,00"), w->edcontrapartida);
    w->btgravar->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The amount changes on the loaded side alone: BB1 goes to 120 while its counterpart, the next
    // codigo, stays at 100. The change also writes 0 into the unused credito, which the insertion
    // had left empty.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT codigo, tipo, credito, debito FROM financeiro "
                            "ORDER BY codigo")),
        (QStringList{QStringLiteral("%1|C|10|").arg(first), QStringLiteral("%1|D|0|120").arg(bb1),
                     QStringLiteral("%1|C|100|").arg(bb1 + 1)}));
}

// The document proposed for a transfer was given to another counter's
// transfer of the same second before "Gravar": this one is written under
// the next free second, which the field then shows.
TEST_F(CashBookWindowTest, AProposedDocumentTakenMeanwhileShowsTheNumberWritten) {
    open();
    w->btnovo->click();
    type(w->edconta, QStringLiteral("BB1"), w->cbconta);
    type(w->edhistorico, QStringLiteral("TRANSFERENCIA"), w->cbplanoconta);
    w->rbsaida->setChecked(true);
    type(w->edvalor, QStringLiteral("100"), w->edcontrapartida);
    type(w->edcontrapartida, QStringLiteral("CX"), w->cbcontrapartida);
    ASSERT_EQ(w->eddoc->text(), QStringLiteral("050324 143012"));

    // A second data module on the same database plays the other counter, so its rows are stored
    // while the window still shows its own proposal.
    Tdm otherCounter(test::TestDatabase::shared().settings());
    CashEntryTexts other;
    other.conta = QStringLiteral("CX");
    other.data = QStringLiteral("05/03/2024");
    other.doc = QStringLiteral("050324 143012");
    // Marks the number as proposed rather than typed. It is still free at this point, so the
    // insertion is expected to keep it.
    other.docProposed = true;
    other.historico = QStringLiteral("SUPRIMENTO");
    other.valor = QStringLiteral("50,00");
    other.contrapartida = QStringLiteral("BB1");
    ASSERT_EQ(CashEntry(otherCounter).insert(other).doc, QStringLiteral("050324 143012"));

    w->btgravar->click();
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->eddoc->text(), QStringLiteral("050324 143013"));
    // Grouping by document and history shows that both sides of a transfer moved together: two
    // rows under 143012 for the other counter, two under 143013 for this window.
    EXPECT_EQ(rows(QStringLiteral("SELECT doc, historico, COUNT(*) FROM financeiro WHERE "
                                  "codigo <> ? GROUP BY doc, historico ORDER BY doc"),
                   {first}),
              (QStringList{QStringLiteral("050324 143012|SUPRIMENTO|2"),
                           QStringLiteral("050324 143013|TRANSFERENCIA|2")}));
}

// The account's and the counterpart's name boxes take an account by its
// code as by its name: nothing is refused, and the code box beside shows
// the code.
TEST_F(CashBookWindowTest, TheNameBoxesTakeTheAccountByItsCode) {
    open();
    w->btnovo->click();
    const struct {
        QComboBox* box;
        QLineEdit* code;
        QWidget* next;
    } boxes[] = {{w->cbconta, w->edconta, w->medata},
                 {w->cbcontrapartida, w->edcontrapartida, w->btgravar}};
    // Four rounds: both boxes, first with the code CX and then with the name CAIXA, and CX
    // expected in the code box after all of them.
    for (const auto& b : boxes)
        for (const char* typed : {"CX", "CAIXA"}) {
            SCOPED_TRACE(b.box->objectName().toStdString() + " " + typed);
            dialogs.clear();
            // Emptied so that the CX left by the previous round cannot satisfy the check.
            b.code->clear();
            type(b.box, QString::fromLatin1(typed), b.next);
            EXPECT_TRUE(dialogs.shown().empty())
                << dialogs.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(b.code->text(), QStringLiteral("CX"));
        }
}

// One entry stays open through the whole test, and later steps build on what earlier refusals
// left: the unknown account empties edconta, and that empty code is what the first "Gravar" is
// refused for.
TEST_F(CashBookWindowTest, RefusedFieldsAndARefusedSave) {
    open();
    w->btnovo->click();
    dialogs.answer(DialogResult::Ok);
    type(w->edconta, QStringLiteral("ZZ"), w->cbconta);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta não Cadastrada")});
    EXPECT_TRUE(w->edconta->text().isEmpty());

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // Unlike the unknown account code, a refused chart key stays in its box and the focus comes
    // back to it.
    type(w->cbplanoconta, kGroupKey, w->rbentrada);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta inválida. Escolha outra conta")});
    EXPECT_EQ(QApplication::focusWidget(), w->cbplanoconta);
    EXPECT_EQ(w->cbplanoconta->currentText(), kGroupKey) << "the key stays";
    // With the key gone the focus can leave the box; the group key would be refused again as soon
    // as the amount field took the focus.
    controls::setCombo(w->cbplanoconta, QString());
    type(w->edvalor, QStringLiteral("5,00"), w->edcontrapartida);

    // Saving with no account is refused before anything is written.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta não Cadastrada")});
    EXPECT_TRUE(w->P_Dados->isEnabled()) << "still typing";
    EXPECT_EQ(QApplication::focusWidget(), w->edconta);
    // Just the row from SetUp, and no trace row either, so the refusal came before any write.
    EXPECT_EQ(count(QStringLiteral("financeiro")), 1);
    EXPECT_EQ(count(QStringLiteral("rastro")), 0);

    // An amount that is none, no number or not above zero: refused by its
    // field, and everything typed stays for the clerk to mend.
    w->edconta->setText(QStringLiteral("CX"));
    w->medata->setDate(QDate(2024, 3, 5));
    w->eddoc->setText(QStringLiteral("D9"));
    w->edhistorico->setEditText(QStringLiteral("TROCO"));
    // The focus starts away from the amount, so finding it there after the click shows that the
    // refused save moved it.
    w->medata->setFocus();
    // The third value has the letter O in place of a zero. An empty amount, an unreadable one and
    // a negative one get different messages, and the unreadable text is quoted in its message.
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {{"", "Preencha o campo Valor R$"},
                 {"x", "Valor R$: 'x' não é um número válido (use o formato 1.234,56)"},
                 {"1O0,00", "Valor R$: '1O0,00' não é um número válido (use o formato 1.234,56)"},
                 {"-50,00", "Valor R$ deve ser maior que zero"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->edvalor->setText(QString::fromLatin1(c.typed));
        // No exit of the amount field is involved here: setText raises none, so the refusal comes
        // from the save itself.
        w->btgravar->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(QApplication::focusWidget(), w->edvalor);
        EXPECT_TRUE(w->P_Dados->isEnabled()) << "still typing";
        EXPECT_EQ(w->edvalor->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(w->eddoc->text(), QStringLiteral("D9"));
        EXPECT_EQ(w->edhistorico->currentText(), QStringLiteral("TROCO"));
    }
    EXPECT_EQ(count(QStringLiteral("financeiro")), 1);
    EXPECT_EQ(count(QStringLiteral("rastro")), 0);
}

// Leaving the amount with a letter or stray points in it: refused by its
// caption and left as typed (it once became "10,00", "125,00", "1.234,50").
// Thousands points without decimals are a number.
TEST_F(CashBookWindowTest, AnAmountWithLettersIsRefusedAsItIsLeftAndStaysAsTyped) {
    open();
    w->btnovo->click();
    w->edconta->setText(QStringLiteral("CX"));
    w->medata->setDate(QDate(2024, 3, 5));
    w->eddoc->setText(QStringLiteral("D9"));
    w->edhistorico->setEditText(QStringLiteral("TROCO"));
    w->medata->setFocus();
    // A letter O among the digits, a letter between digits, and points and commas out of place.
    // None may be turned into a number by dropping characters.
    for (const char* typed : {"1O0,00", "12a5", "1.2.3,4,5"}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        // Here the exit alone raises the refusal, with no "Gravar" pressed, and the focus is
        // pulled back from edcontrapartida.
        type(w->edvalor, QString::fromLatin1(typed), w->edcontrapartida);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Valor R$: '%1' não é um número válido (use o "
                                             "formato 1.234,56)")
                                  .arg(QLatin1String(typed))});
        EXPECT_EQ(w->edvalor->text(), QString::fromLatin1(typed));
        EXPECT_EQ(QApplication::focusWidget(), w->edvalor);
    }
    EXPECT_EQ(count(QStringLiteral("financeiro")), 1);

    dialogs.clear();
    type(w->edvalor, QStringLiteral("1.000.000"), w->edcontrapartida);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->edvalor->text(), QStringLiteral("1.000.000,00"));
    w->btgravar->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The comparison is done in SQL, so the answer is 1 whatever text form the stored million
    // would take.
    EXPECT_EQ(rows(QStringLiteral("SELECT credito = 1000000 FROM financeiro WHERE doc = 'D9'")),
              QStringList{QStringLiteral("1")});
}

// Type E has no button of its own: it shows as rbentrada. Saving it unchanged must keep E and the
// 80 in credito, while choosing rbsaida turns it into D and moves the 80 to debito.
TEST_F(CashBookWindowTest, AReversalRowLoadsAsMoneyInAndKeepsItsAmount) {
    const int e = movement("BB1", QDate(2024, 3, 5), "E", 80, {}, QStringLiteral("ESTORNO"));
    open();
    // Puts the data module's cursor on the row, after which the grid's click handler loads the
    // current record into the fields.
    ASSERT_TRUE(db->financeiro.locate(QStringLiteral("codigo"), e));
    w->DBGrid1CellClick();
    EXPECT_TRUE(w->rbentrada->isChecked());
    EXPECT_EQ(w->edvalor->text(), QStringLiteral("80,00"));
    EXPECT_EQ(w->cbconta->currentText(), QStringLiteral("BANCO DO BRASIL"));
    w->btalterar->click();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT tipo, credito, debito FROM financeiro WHERE codigo = ?"), {e}),
        QStringList{QStringLiteral("E|80|0")});
    w->btalterar->click();
    w->rbsaida->setChecked(true);
    w->btgravar->click();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT tipo, credito, debito FROM financeiro WHERE codigo = ?"), {e}),
        QStringList{QStringLiteral("D|0|80")});
}

TEST_F(CashBookWindowTest, DeletingAsksTheMotiveAndACancelKeepsTheRow) {
    open();
    // Nothing is loaded right after opening, so a single notice ends the deletion before any
    // confirmation or motive is asked for.
    dialogs.answer(DialogResult::Ok);
    w->btexcluir->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione um Registro")});

    w->btprimeiro->click();
    ASSERT_EQ(w->lbcodigo->text(), QString::number(first));
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    // nullopt stands for a cancelled prompt. The Yes before it has already confirmed the deletion,
    // so the row survives because of the motive alone.
    dialogs.answerInput(std::nullopt);
    w->btexcluir->click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().front().caption, QStringLiteral("Digite Motivo da Exclusão"));
    EXPECT_EQ(dialogs.asked().front().prompt, QStringLiteral("Exclusão do Título"));
    EXPECT_EQ(count(QStringLiteral("financeiro")), 1);
    EXPECT_EQ(count(QStringLiteral("rastro")), 0);

    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(QStringLiteral("ERRO"));
    w->btexcluir->click();
    EXPECT_EQ(count(QStringLiteral("financeiro")), 0);
    // In rastro the E is the operation, not the reversal type of a movement, and the motive typed
    // is kept in obs.
    EXPECT_EQ(rows(QStringLiteral("SELECT operacao, obs FROM rastro")),
              QStringList{QStringLiteral("E|ERRO")});
    EXPECT_EQ(gridRows(), 0);
    EXPECT_TRUE(w->lbcodigo->text().isEmpty());
}

TEST_F(CashBookWindowTest, TheChequePrintout) {
    run(QStringLiteral("UPDATE parametros SET cidade = 'CAMPINAS'"));
    open();
    dialogs.answer(DialogResult::Ok);
    // With no movement loaded the print is refused before the prompt appears.
    w->BitBtn2->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Escolha um Título")});

    w->btprimeiro->click();
    // Changed in the field and never saved: the stored amount is 10, and the cheque must print the
    // 1.234,56 on screen.
    w->edvalor->setText(QStringLiteral("1.234,56"));
    // No payable title has this document, so the name line is expected empty even though "1" asks
    // for a nominal cheque.
    w->eddoc->setText(QStringLiteral("SEM TITULO"));
    dialogs.clear();
    dialogs.answerInput(QStringLiteral("1"));
    w->BitBtn2->click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().front().prompt, QStringLiteral("Digite: 1  - para Nominal"));
    ASSERT_EQ(previews.shown().size(), 1u);
    const auto& shown = previews.last();
    EXPECT_EQ(label(shown, QStringLiteral("qrvalor")), QStringLiteral("#1.234,56#"));
    // The movement's date 05/03/2024 is spread over three elements, with the month written out.
    EXPECT_EQ(label(shown, QStringLiteral("qrdia")), QStringLiteral("05"));
    EXPECT_EQ(label(shown, QStringLiteral("qrmes")), QStringLiteral("Março"));
    EXPECT_EQ(label(shown, QStringLiteral("qrano")), QStringLiteral("2024"));
    EXPECT_EQ(label(shown, QStringLiteral("qrcidade")), QStringLiteral("CAMPINAS"));
    EXPECT_TRUE(label(shown, QStringLiteral("qrnominal")).isEmpty()) << "no payable title";
    EXPECT_TRUE(label(shown, QStringLiteral("qrlinha1")).startsWith(QStringLiteral("um mil")));
    const auto& page = shown.layout.pages().front();
    EXPECT_NEAR(page.size.width(), 210.0, 0.1) << "A4";
    const auto* words = page.find(label(shown, QStringLiteral("qrlinha1")));
    const auto* filler = page.find(QStringLiteral("*.").repeated(63));
    // find() can come back with nothing, so both pointers are checked before their rectangles are
    // read.
    ASSERT_TRUE(words && filler);
    // Positions are in millimetres, as the page width of 210 shows: the words begin at 34.6 and
    // the filler must end at 174.6, on the right edge of a 140 wide line.
    EXPECT_NEAR(words->rect.left(), 5 + 29.6, 0.01);
    EXPECT_GT(filler->rect.left(), words->rect.right()) << "the filler follows the words";
    EXPECT_NEAR(filler->rect.right(), 5 + 29.6 + 140.0, 0.01);

    // Cancelled: nothing printed.
    dialogs.answerInput(std::nullopt);
    // The count stays at the one preview made before the cancel.
    w->BitBtn2->click();
    EXPECT_EQ(previews.shown().size(), 1u);
}

TEST_F(CashBookWindowTest, TheStatementOpensFromTheCashBook) {
    int opened = 0;
    // The queued reject runs once the dialog's event loop starts and closes it again; without it a
    // modal run would wait for ever. The factory holds a reference to opened, so it has to be
    // unregistered before the test returns.
    WindowRegistry::registerWindow(QStringLiteral("TFrmRelCCImp"), [&](QWidget* parent) {
        ++opened;
        auto* d = new QDialog(parent);
        QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
        return d;
    });
    open();
    w->btrelatorio->click();
    EXPECT_EQ(opened, 1);
    WindowRegistry::unregister(QStringLiteral("TFrmRelCCImp"));
}

} // namespace
