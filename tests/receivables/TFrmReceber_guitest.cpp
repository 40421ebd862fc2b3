// The receivables and deposit windows driven through their component names.
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "receivables/TFrmDepositoCH.h"
#include "receivables/TFrmReceber.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScriptedDialogs.h"

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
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

class ReceivablesWindowTest : public test::ReceivablesFixture {
protected:
    void SetUp() override {
        ReceivablesFixture::SetUp();
        w = std::make_unique<TFrmReceber>();
        ASSERT_TRUE(test::activate(*w));
    }
    void TearDown() override {
        w.reset();
        ReceivablesFixture::TearDown();
    }
    // Types into a field as the operator does: focus it, then set the text.
    void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->setText(text);
    }
    // Lists the overdue titles and loads the first one on the entry page.
    void loadFirstOverdue() {
        w->rb1->setChecked(true);
        w->btconsultar->click();
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(0, 0));
        w->DBGrid1DblClick();
    }
    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmReceber> w;
};

TEST_F(ReceivablesWindowTest, ShownEmptyWithItsLists) {
    EXPECT_EQ(w->medatabase->text(), QStringLiteral("20/05/2024"));
    EXPECT_TRUE(w->rbgeral->isChecked());
    EXPECT_FALSE(w->P_dados->isEnabled());
    EXPECT_EQ(w->btcancelar->text(), QStringLiteral("Sair"));
    EXPECT_EQ(w->cbtipo->count(), 21);
    EXPECT_EQ(w->cbplanoconta->count(), 3);
    EXPECT_EQ(w->cbconta->count(), 2);
    EXPECT_EQ(w->btconsultar->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w->mevencto->text(), QStringLiteral("  /  /    "));
}

TEST_F(ReceivablesWindowTest, NewTitleAndItsChecks) {
    title(10, QStringLiteral("4521"), QStringLiteral("DP"), kToday, 10);
    w->btnovo->click();
    EXPECT_TRUE(w->P_dados->isEnabled());
    EXPECT_EQ(w->btcancelar->text(), QStringLiteral("Cancelar"));
    type(w->edcliente, QStringLiteral("10"));
    type(w->EdDocumento, QStringLiteral("4521"));
    EXPECT_EQ(w->lbcliente->text(), QStringLiteral("JOAO DA SILVA"));
    dialogs.answer(DialogResult::Ok);
    w->ednf->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documento já Lançado")});
    EXPECT_EQ(QApplication::focusWidget(), w->EdDocumento);

    dialogs.clear();
    w->EdDocumento->setText(QStringLiteral("4522"));
    w->cbtipo->setFocus();
    w->cbtipo->setEditText(QStringLiteral("BB - BOLETO BANCÁRIO"));
    w->meemissao->setFocus();
    EXPECT_EQ(w->EdLocal->text(), QStringLiteral("237"));
    EXPECT_EQ(w->meemissao->text(), QStringLiteral("20/05/2024")) << "a blank emission is today";
    type(w->mevencto, QStringLiteral("10/05/2024"));
    dialogs.answer(DialogResult::Ok);
    w->edvalor->setFocus();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Data de Vencimento inferior à Data de Emissão!!")});
    w->mevencto->setText(QStringLiteral("20/06/2024"));
    type(w->edvalor, QStringLiteral("1234,5"));
    w->edliquido->setFocus();
    EXPECT_EQ(w->edvalor->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(w->edliquido->text(), QStringLiteral("1.234,50"));
    w->Memo1->setFocus();
    w->Memo1->setPlainText(QStringLiteral("OBS"));
    w->EdNossoNum->setFocus(); // leaving the memo saves
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_FALSE(w->P_dados->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = '4522' AND "
                                   "liquido = 1234.5 AND localcob = '237' AND obs = 'OBS'")),
              1);
    EXPECT_EQ(w->lbcodigo->text(),
              scalar(QStringLiteral("SELECT cod FROM docreceber WHERE doc = '4522'")).toString());
}

// "Valor R$" is an amount above zero up to 999.999.999,99: anything else is
// refused by its caption, on leaving the field when it is no number and on
// "Gravar"; nothing is written, the title stays as typed and the clerk is
// back on the amount. The amount mended, the title saves once.
TEST_F(ReceivablesWindowTest, AnAmountThatIsNoTitlesIsRefusedAndTheTitleStays) {
    w->btnovo->click();
    type(w->edcliente, QStringLiteral("10"));
    type(w->EdDocumento, QStringLiteral("7001"));
    w->cbtipo->setEditText(QStringLiteral("DP - DUPLICATA"));
    w->meemissao->setText(QStringLiteral("20/05/2024"));
    w->mevencto->setText(QStringLiteral("20/06/2024"));

    type(w->edvalor, QStringLiteral("1O0,00"));
    dialogs.answer(DialogResult::Ok);
    w->edliquido->setFocus();
    const QString malformed =
        QStringLiteral("Valor R$: '1O0,00' não é um número válido (use o formato 1.234,56)");
    EXPECT_EQ(dialogs.texts(), QStringList{malformed});
    EXPECT_EQ(QApplication::focusWidget(), w->edvalor) << "back on the refused field";
    EXPECT_EQ(w->edvalor->selectedText(), QStringLiteral("1O0,00"));
    // The clerk cannot leave the field as it is: the same refusal again.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->EdNossoNum->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{malformed});
    EXPECT_EQ(QApplication::focusWidget(), w->edvalor);
    w->edvalor->setText(QStringLiteral("100,00"));

    for (const test::TypedRefusal& c : test::kRefusedAmounts) {
        SCOPED_TRACE(c.typed);
        w->edvalor->clear();
        w->EdNossoNum->setFocus();
        w->edvalor->setText(QString::fromUtf8(c.typed));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btgravar->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(w->edvalor->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("7001"));
        EXPECT_EQ(w->edcliente->text(), QStringLiteral("10"));
        EXPECT_TRUE(w->P_dados->isEnabled()) << "still entering the title";
        EXPECT_EQ(QApplication::focusWidget(), w->edvalor);
        // Leaving the field refuses it in the same words.
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->EdNossoNum->setFocus();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(QApplication::focusWidget(), w->edvalor);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    w->edvalor->setText(QStringLiteral("50,00"));
    w->edliquido->setText(QStringLiteral("50,00"));
    dialogs.clear();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = '7001' AND "
                                   "valor = 50 AND liquido = 50")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
}

// A new title of client 10 typed whole, without its net amount, the focus
// in "N.Número" (leaving the observation would save).
void typeTitle(TFrmReceber& w) {
    w.edcliente->setText(QStringLiteral("10"));
    w.lbcliente->setText(QStringLiteral("JOAO DA SILVA"));
    w.EdDocumento->setText(QStringLiteral("7002"));
    w.cbtipo->setEditText(QStringLiteral("DP - DUPLICATA"));
    w.meemissao->setText(QStringLiteral("20/05/2024"));
    w.mevencto->setText(QStringLiteral("20/06/2024"));
    w.edvalor->setText(QStringLiteral("80,00"));
    w.edliquido->clear();
    w.EdNossoNum->setFocus();
}

// Every field a title needs is checked on "Gravar" before anything is
// written, the kind and the document too (the table cannot keep a title
// without them): the refusal names the field, the cursor goes to it and
// what was typed stays; an empty "Valor R$" takes the cursor to the value,
// not to the client, whose code the next key would replace.
TEST_F(ReceivablesWindowTest, AFieldTheTitleNeedsIsNamedAndTheCursorGoesToIt) {
    const QString required = QStringLiteral("Preenchimento do Vencimento e Valor Obrigatório");
    const struct {
        std::function<void(TFrmReceber&)> change;
        QString refusal;
        const char* field;
    } cases[] = {
        {[](TFrmReceber& w) { w.cbtipo->setEditText(QString()); },
         QStringLiteral("Preencha o campo Tipo"), "cbtipo"},
        {[](TFrmReceber& w) { w.EdDocumento->clear(); },
         QStringLiteral("Preencha o campo Documento"), "EdDocumento"},
        {[](TFrmReceber& w) { w.edcliente->clear(); }, QStringLiteral("Preencha o campo Cliente"),
         "edcliente"},
        {[](TFrmReceber& w) { w.edvalor->clear(); }, required, "edvalor"},
        {[](TFrmReceber& w) { w.mevencto->clear(); }, required, "mevencto"},
        {[](TFrmReceber& w) { w.meemissao->setText(QStringLiteral("31/02/2024")); },
         QStringLiteral("Emissão: Data Inválida!"), "meemissao"},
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
        EXPECT_EQ(w->edvalor->text().isEmpty(), c.field == QLatin1String("edvalor"))
            << "the title stays";
        EXPECT_TRUE(w->P_dados->isEnabled()) << "still entering the title";
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // Leaving the due date while the emission holds no date refuses the
    // emission: the cursor goes there.
    typeTitle(*w);
    w->meemissao->setText(QStringLiteral("31/02/2024"));
    w->mevencto->setFocus();
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w->mevencto, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Data Inválida!")});
    EXPECT_EQ(focused(), QStringLiteral("meemissao"));
    EXPECT_TRUE(wholeTextSelected());
}

// Clients 10 and 11 hold exit note nº 50 in séries 1 and 2, client 11
// nº 7 in série 3 alone. A title typed with "Nota Fiscal" "50-2" asks which série
// beside it: Enter goes on to "Série", which lists both with none chosen,
// and "Gravar" without a choice says so, the cursor there and nothing
// stored. The série chosen is the title's, and that title's alone: the
// next one asks again. Nº 7 of client 11 is série 3's without asking.
TEST_F(ReceivablesWindowTest, ANoteNumberOfTwoSeriesAsksWhichSeries) {
    run(QStringLiteral("DELETE FROM nf"));
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                       "('50', 'S', 10, '1'), ('50', 'S', 10, '2'), ('7', 'S', 11, '3'), "
                       "('50', 'S', 11, '1'), ('50', 'S', 11, '2')"));
    const QString ties = QStringLiteral("SELECT GROUP_CONCAT(CONCAT(cliente, ':', nf, ':', "
                                        "IFNULL(nfserie, '-')) ORDER BY cod) FROM docreceber");
    w->btnovo->click();
    typeTitle(*w);
    type(w->ednf, QStringLiteral("50-2"));
    QTest::keyClick(w->ednf, Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("cbnfserie"));
    EXPECT_EQ(test::itemTexts(*w->cbnfserie),
              (QStringList{QString(), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(w->cbnfserie->currentText(), QString());
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("O cliente tem a Nota Fiscal 50 nas "
                                                          "séries 1 e 2: escolha a série.")});
    EXPECT_EQ(focused(), QStringLiteral("cbnfserie"));
    EXPECT_TRUE(w->P_dados->isEnabled()) << "still entering the title";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);

    w->cbnfserie->setCurrentText(QStringLiteral("2"));
    dialogs.clear();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("10:50-2:2"));

    // The next title of the same number asks again: "Novo" keeps the title
    // on screen as a template, not its série.
    const QString ask =
        QStringLiteral("O cliente tem a Nota Fiscal 50 nas séries 1 e 2: escolha a série.");
    w->btnovo->click();
    EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "nothing chosen after Novo";
    w->EdDocumento->setText(QStringLiteral("7003"));
    type(w->ednf, QStringLiteral("50"));
    QTest::keyClick(w->ednf, Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("cbnfserie"));
    EXPECT_EQ(w->cbnfserie->currentText(), QString());
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{ask});
    EXPECT_EQ(focused(), QStringLiteral("cbnfserie"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    // A choice holds for its client and number only: another number, or
    // another client, and back, and nothing is chosen.
    w->cbnfserie->setCurrentText(QStringLiteral("2"));
    type(w->ednf, QStringLiteral("50-2"));
    QTest::keyClick(w->ednf, Qt::Key_Return);
    EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "the number changed";
    type(w->ednf, QStringLiteral("50"));
    QTest::keyClick(w->ednf, Qt::Key_Return);
    w->cbnfserie->setCurrentText(QStringLiteral("2"));
    type(w->edcliente, QStringLiteral("11"));
    w->EdDocumento->setFocus();
    EXPECT_EQ(w->cbnfserie->currentText(), QString()) << "the client changed";
    type(w->edcliente, QStringLiteral("10"));
    w->EdDocumento->setFocus();
    EXPECT_EQ(w->cbnfserie->currentText(), QString());
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{ask});
    w->cbnfserie->setCurrentText(QStringLiteral("1"));
    dialogs.clear();
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("10:50-2:2,10:50:1"));

    w->btnovo->click();
    typeTitle(*w);
    type(w->edcliente, QStringLiteral("11"));
    type(w->ednf, QStringLiteral("7"));
    QTest::keyClick(w->ednf, Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("cbtipo")) << "nothing to choose";
    EXPECT_EQ(test::itemTexts(*w->cbnfserie), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(w->cbnfserie->isEnabled());
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("10:50-2:2,10:50:1,11:7:3"));
    run(QStringLiteral("DELETE FROM nf"));
}

// Client 10's exit note nº 50 série 2 and nº 60 are cancelled: "Série"
// lists série 2 of nº 50 marked so, and a title of it, or of nº 60, is
// refused naming the note, the cursor on "Série" where there was a choice,
// else on "Nota Fiscal", and nothing is stored.
TEST_F(ReceivablesWindowTest, ACancelledNoteIsListedSoAndTakesNoTitle) {
    run(QStringLiteral("DELETE FROM nf"));
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, cancelada) VALUES "
                       "('50', 'S', 10, '1', 'N'), ('50', 'S', 10, '2', 'S'), "
                       "('60', 'S', 10, '', 'S')"));
    const auto cancelled = [](const char* number, const char* serie) {
        return QStringList{QStringLiteral("A Nota Fiscal %1, série %2, do cliente está "
                                          "cancelada: nada mais se lança nela.")
                               .arg(QLatin1String(number), QString::fromUtf8(serie))};
    };
    w->btnovo->click();
    typeTitle(*w);
    type(w->ednf, QStringLiteral("50-2"));
    QTest::keyClick(w->ednf, Qt::Key_Return);
    EXPECT_EQ(test::itemTexts(*w->cbnfserie),
              (QStringList{QString(), QStringLiteral("1"), QStringLiteral("2 (CANCELADA)")}));
    w->cbnfserie->setCurrentText(QStringLiteral("2 (CANCELADA)"));
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), cancelled("50", "2"));
    EXPECT_EQ(focused(), QStringLiteral("cbnfserie"));

    type(w->ednf, QStringLiteral("60"));
    QTest::keyClick(w->ednf, Qt::Key_Return);
    EXPECT_EQ(test::itemTexts(*w->cbnfserie), QStringList{QStringLiteral("SEM SÉRIE (CANCELADA)")});
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->btgravar->click();
    EXPECT_EQ(dialogs.texts(), cancelled("60", "SEM SÉRIE"));
    EXPECT_EQ(focused(), QStringLiteral("ednf"));
    EXPECT_TRUE(w->P_dados->isEnabled()) << "still entering the title";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    run(QStringLiteral("DELETE FROM nf"));
}

// "Gravar" takes no focus: clicked right after typing "Valor R$", it still
// does what leaving the field does, so the net amount the slips, receipts
// and totals read is stored, also when "Novo" kept an older title's net.
TEST_F(ReceivablesWindowTest, AQuickSaveStoresTheNetAmount) {
    w->btnovo->click();
    typeTitle(*w);
    w->edvalor->setFocus();
    w->edvalor->setText(QStringLiteral("150"));
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = '7002' AND "
                                   "valor = 150 AND liquido = 150")),
              1);
    EXPECT_EQ(w->edliquido->text(), QStringLiteral("150,00"));

    // "Novo" keeps the title on screen, its net too; the value typed anew
    // is the new title's net.
    w->btnovo->click();
    w->EdDocumento->setText(QStringLiteral("7003"));
    w->edvalor->setFocus();
    w->edvalor->setText(QStringLiteral("200,00"));
    w->btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = '7003' AND "
                                   "valor = 200 AND liquido = 200")),
              1);
    // A net typed apart from the value stays what was typed.
    w->btnovo->click();
    w->EdDocumento->setText(QStringLiteral("7004"));
    w->edliquido->setFocus();
    w->edliquido->setText(QStringLiteral("190"));
    w->btgravar->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = '7004' AND "
                                   "valor = 200 AND liquido = 190")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE liquido IS NULL")), 0);
}

// A money field takes at most two decimals: "12,345" is no amount (rounded,
// a clerk who meant 12.345,00 would lose 12.332,65). Refused by its caption
// on leaving the field and on "Gravar"; nothing is written.
TEST_F(ReceivablesWindowTest, AnAmountWithMoreThanTwoDecimalsIsRefused) {
    w->btnovo->click();
    for (TEditAlinh* field : {w->edvalor, w->edliquido}) {
        SCOPED_TRACE(field->objectName().toStdString());
        const QString refusal =
            (field == w->edvalor ? QStringLiteral("Valor R$") : QStringLiteral("Liquido R$")) +
            QStringLiteral(": '12,345' tem mais de duas casas decimais (use o formato 1.234,56)");
        typeTitle(*w);
        field->setText(QStringLiteral("12,345"));
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->btgravar->click();
        dialogs.answer(DialogResult::Ok);
        w->EdNossoNum->setFocus(); // leaving it
        EXPECT_EQ(dialogs.texts(), QStringList(2, refusal));
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text(), QStringLiteral("12,345"));
        field->setText(QStringLiteral("12,00"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
}

TEST_F(ReceivablesWindowTest, StoredChequeIsShownInstead) {
    const int stored = title(11, QStringLiteral("CH1"), QStringLiteral("CP"), kToday, 80);
    run(QStringLiteral("UPDATE docreceber SET banco = 237, ag = '0101', ContaCorrente = '555', "
                       "cheque = 12"));
    w->btnovo->click();
    type(w->edcliente, QStringLiteral("10"));
    w->cbtipo->setFocus();
    w->cbtipo->setEditText(QStringLiteral("CP - CHEQUE-PRÉ"));
    type(w->Edbanco, QStringLiteral("237"));
    type(w->edagencia, QStringLiteral("0101"));
    type(w->EdCC, QStringLiteral("555"));
    type(w->Edcheque, QStringLiteral("12"));
    dialogs.answer(DialogResult::Ok);
    w->EdLocal->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cheque já Lançado")});
    EXPECT_FALSE(w->P_dados->isEnabled()) << "back to browsing";
    EXPECT_EQ(w->lbcodigo->text(), QString::number(stored));
    EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("CH1"));
    EXPECT_EQ(w->lbcliente->text(), QStringLiteral("MARIA SOUZA"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
}

// The clerk goes through the settlement with the keyboard: "Juros" shows
// the proposed charges, Tab enters it and the 2 typed replaces them.
TEST_F(ReceivablesWindowTest, InterestEnteredWithTabIsTypedOver) {
    title(10, QStringLiteral("4521"), QStringLiteral("DP"), kToday.addDays(-10), 100);
    loadFirstOverdue();
    w->btbaixar->click();
    ASSERT_EQ(w->edjuros->text(), QStringLiteral("3,00"));
    w->edvalorpago->setFocus();
    QTest::keyClick(w->edvalorpago, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->edjuros);
    QTest::keyClicks(w->edjuros, QStringLiteral("2"));
    QTest::keyClick(w->edjuros, Qt::Key_Tab);
    EXPECT_EQ(w->edjuros->text(), QStringLiteral("2,00"));
    EXPECT_EQ(w->edvalorpago->text(), QStringLiteral("102,00"));
    w->cbplanojuros->setFocus();
    w->cbplanojuros->setEditText(QStringLiteral("3.1.1.01.002 JUROS RECEBIDOS"));
    w->eddocorigem->setFocus();

    dialogs.answer(DialogResult::Yes);
    w->btconfirmar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Confirma Baixa?")});
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT juros FROM docreceber")).toDouble(), 2.0);
}

TEST_F(ReceivablesWindowTest, CancelForgetsTheTitle) {
    title(10, QStringLiteral("A1"), QStringLiteral("DP"), kToday.addDays(-10), 100);
    loadFirstOverdue();
    EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("A1"));
    w->btalterar->click();
    w->btcancelar->click();
    EXPECT_EQ(w->edcliente->text(), QString());
    dialogs.answer(DialogResult::Ok);
    w->btalterar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione um Documento")});
    EXPECT_FALSE(w->P_dados->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = 'A1' AND cliente "
                                   "= 10 AND liquido = 100")),
              1);
}

TEST_F(ReceivablesWindowTest, SettlingALateTitle) {
    title(10, QStringLiteral("4521"), QStringLiteral("DP"), kToday.addDays(-10), 100);
    loadFirstOverdue();
    EXPECT_EQ(w->lbvencidos->text(), QStringLiteral("100,00"));
    w->btbaixar->click();
    EXPECT_EQ(w->editMode(), 3);
    EXPECT_TRUE(w->P_Baixar->isEnabled());
    EXPECT_EQ(w->cbconta->currentText(), QStringLiteral("BRADESCO"));
    EXPECT_EQ(w->cbplanoconta->currentText(), QStringLiteral("3.1.1.01.001 VENDAS"));
    EXPECT_EQ(w->mepagto->text(), QStringLiteral("20/05/2024"));
    EXPECT_EQ(w->edjuros->text(), QStringLiteral("3,00"));
    EXPECT_EQ(w->edvalorpago->text(), QStringLiteral("100,00"));
    w->edjuros->setFocus();
    w->edmulta->setFocus();
    EXPECT_EQ(w->edvalorpago->text(), QStringLiteral("103,00"));

    w->cbplanojuros->setFocus();
    w->cbplanojuros->setEditText(QStringLiteral("3.1.1 RECEITAS"));
    dialogs.answer(DialogResult::Ok);
    w->eddocorigem->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta inválida. Escolha outra conta")});
    w->cbplanojuros->setEditText(QStringLiteral("3.1.1.01.002 JUROS RECEBIDOS"));
    w->eddocorigem->setFocus();

    dialogs.answer(DialogResult::Yes);
    w->btconfirmar->click();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Confirma Baixa?"));
    EXPECT_FALSE(w->P_Baixar->isEnabled());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT juros FROM docreceber")).toDouble(), 3.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE tipo = 'C'")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT operacao FROM rastro")).toString(),
              QStringLiteral("B"));

    // Cancelled again with a motive.
    dialogs.clear();
    w->rbPagos->setChecked(true);
    w->edclienteI->setFocus();
    w->edclienteI->setText(QStringLiteral("10"));
    w->btconsultar->click();
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(0, 0));
    w->DBGrid1DblClick();
    EXPECT_EQ(w->mepagto->text(), QStringLiteral("20/05/2024"));
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(QStringLiteral("ERRO"));
    w->btbaixar->click();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT pgto FROM docreceber")).isNull());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT historico FROM financeiro WHERE tipo = 'D'")).toString(),
        QStringLiteral("Vlr ref cancelamento da baixa JOAO DA SILVA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT obs FROM rastro WHERE operacao = 'C'")).toString(),
              QStringLiteral("ERRO"));
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

// "Excluir" of a grouped bank slip's open title: after the question and the
// motive, the clerk is told which sale it held, and the sale has its own
// title back, as it was before the slip.
TEST_F(ReceivablesWindowTest, DeletingAGroupedSlipsTitleNamesItsSaleAndGivesItsTitleBack) {
    run(QStringLiteral("DELETE FROM venda"));
    run(QStringLiteral("DELETE FROM docreceber_agrupado"));
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, `data`, "
                       "venda_agrupada) VALUES ('005-000563', 'NP', 10, 80, 'S', '2024-05-01', "
                       "'010524 100000')"));
    run(QStringLiteral("INSERT INTO docreceber_agrupado (grupo, vendaI, cliente, tipo, doc, "
                       "emissao, vencto, valor, liquido) VALUES ('010524 100000', '005-000563', "
                       "10, 'NP', '005-000563', '2024-05-01', '2024-06-01', 80, 80)"));
    title(10, QStringLiteral("010524 100000"), QStringLiteral("BB"), kToday.addDays(-5), 80);
    loadFirstOverdue();
    dialogs.answer(DialogResult::Yes);
    dialogs.answerInput(QStringLiteral("BOLETO ERRADO"));
    dialogs.answer(DialogResult::Ok);
    w->btexcluir->click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Deseja excluir o registro?"),
                           QStringLiteral("O título excluído era o Boleto Agrupado 010524 100000 "
                                          "da venda 005-000563 (R$ 80,00): a venda voltou a ter "
                                          "os seus títulos, como antes do boleto.")}));
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', tipo, doc, vencto, valor "
                                    "+ 0)) FROM docreceber"))
                  .toString(),
              QStringLiteral("NP/005-000563/2024-06-01/80"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT venda_agrupada FROM venda")).isNull());
}

// "Conta Corrente" takes the account by its code, as the cash book names
// it ("CX"), or by its name; anything else is refused there. The
// settlement books the account the code names.
TEST_F(ReceivablesWindowTest, TheSettlementsAccountIsTakenByItsCode) {
    title(10, QStringLiteral("4521"), QStringLiteral("DP"), kToday.addDays(-10), 100);
    loadFirstOverdue();
    w->btbaixar->click();
    w->cbconta->setFocus();
    w->cbconta->setEditText(QStringLiteral("ZZ"));
    dialogs.answer(DialogResult::Ok);
    w->cbplanoconta->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Conta não Cadastrada")});
    EXPECT_EQ(focused(), QStringLiteral("cbconta"));

    dialogs.clear();
    w->cbconta->setEditText(QStringLiteral("CX"));
    w->cbplanoconta->setFocus();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(focused(), QStringLiteral("cbplanoconta"));
    dialogs.answer(DialogResult::Yes);
    w->btconfirmar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Confirma Baixa?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT conta FROM docreceber")).toString(),
              QStringLiteral("CX"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT conta) FROM financeiro")).toString(),
        QStringLiteral("CX"));
}

TEST_F(ReceivablesWindowTest, PartialPaymentFromTheWindow) {
    title(10, QStringLiteral("4521"), QStringLiteral("DP"), kToday.addDays(-10), 100);
    loadFirstOverdue();
    w->btbaixar->click();
    w->edvalorpago->setFocus();
    w->edvalorpago->setText(QStringLiteral("60"));
    w->eddocorigem->setFocus();
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Yes);
    w->btconfirmar->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Confirma Baixa?"),
                                            QStringLiteral("Confirma Lançamento?")}));
    EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("4521")) << "the old title is shown again";
    EXPECT_EQ(w->edliquido->text(), QStringLiteral("60,00"));
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE doc = '4521/01' AND pgto IS "
                              "NULL"))
            .toDouble(),
        40.0);
}

TEST_F(ReceivablesWindowTest, GridRowAndListedTitleMoveTogether) {
    title(10, QStringLiteral("G1"), QStringLiteral("DP"), kToday.addDays(-20), 100);
    title(11, QStringLiteral("G2"), QStringLiteral("DP"), kToday.addDays(-10), 70);
    w->rb1->setChecked(true);
    w->btconsultar->click();
    EXPECT_EQ(test::highlightedRow(*w->DBGrid1), 0);
    w->btultimo->click();
    EXPECT_EQ(test::highlightedRow(*w->DBGrid1), 1);
    EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("G2"));
    // A clicked row is the title Enter opens.
    test::clickRow(*w->DBGrid1, 0);
    EXPECT_EQ(dm->DocReceberGeral.recNo(), 1);
    w->DBGrid1->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->DBGrid1, &enter);
    EXPECT_EQ(w->EdDocumento->text(), QStringLiteral("G1"));
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet1);
}

TEST_F(ReceivablesWindowTest, DepositWindow) {
    TFrmDepositoCH d;
    ASSERT_TRUE(test::activate(d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Depósito de Cheques/Cartões"));
    d.cbtipo->setFocus();
    d.cbtipo->setEditText(QStringLiteral("CC - CARTÃO DE CRÉDITO"));
    type(d.medtinicial, QStringLiteral("01/03/2024"));
    type(d.medtfinal, QStringLiteral("31/03/2024"));
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    d.bt1->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Confirma Baixa"),
                                            QStringLiteral("Não Existem Título(s) com este "
                                                           "Vencimento")}));
    EXPECT_EQ(d.result(), QDialog::Accepted) << "the window closes";
}

// The deposit's kind box takes the clerk's keys as Qt delivers them: after
// a click into the shown kind a key starts a new kind, "D" (which begins
// two kinds) is refused on leaving instead of becoming one of them, and
// "Sair" closes the window whatever the box holds.
TEST_F(ReceivablesWindowTest, DepositKindBoxStartsANewKindAndSairAlwaysCloses) {
    TFrmDepositoCH d;
    ASSERT_TRUE(test::activate(d));
    d.cbtipo->setCurrentIndex(d.cbtipo->findText(QStringLiteral("DP - DUPLICATA")));
    QTest::mouseClick(d.cbtipo->lineEdit(), Qt::LeftButton, {},
                      d.cbtipo->lineEdit()->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), d.cbtipo) << "the combo takes the keys";
    QTest::keyClick(QApplication::focusWidget(), 'D');
    EXPECT_EQ(d.cbtipo->currentText(), QStringLiteral("D"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Tipo de Documento Inválido")});
    EXPECT_EQ(QApplication::focusWidget(), d.cbtipo);
    EXPECT_EQ(d.cbtipo->currentText(), QStringLiteral("D"));

    // "Ok" reads the kind as it stands: nothing is settled.
    d.cbtipo->setEditText(QStringLiteral("CC - CARTÃO DE CRÉDITO"));
    type(d.medtinicial, QStringLiteral("01/03/2024"));
    type(d.medtfinal, QStringLiteral("31/03/2024"));
    d.cbtipo->setEditText(QStringLiteral("CC - CARTÃO DE CRÉDITOX"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    d.bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Tipo de Documento Inválido")});
    EXPECT_EQ(QApplication::focusWidget(), d.cbtipo);
    EXPECT_TRUE(d.isVisible());

    dialogs.clear();
    QTest::mouseClick(d.bt2, Qt::LeftButton);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(d.isVisible()) << "Sair closes the window";
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

} // namespace
