// Card operators and the quick client registration through their windows.
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/TFrmCadClientesCartao.h"
#include "registries/TFrmCadClientesRes.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using qv::test::ScriptedDialogs;

// Stand-in of the checkout's payment entry, which looks card operators up.
class TFrmCheckout : public FormBase {
    Q_OBJECT
public:
    // Both the edit and the layout are owned by the window through Qt's parent links, so nothing
    // here has to be deleted by hand.
    TFrmCheckout() {
        edcartao = new QLineEdit(this);
        edcartao->setObjectName(QStringLiteral("edcartao"));
        (new QVBoxLayout(this))->addWidget(edcartao);
    }
    QLineEdit* edcartao;
};

namespace {

using CardOperatorsTest = qv::test::RegistryFixture;

// Typed with the keyboard alone: Enter goes from the card's name to the fee
// and the days, so "Confirmar" finds all three.
TEST_F(CardOperatorsTest, EnterGoesThroughNameFeeAndDays) {
    // Declared before the window and so destroyed after it: a dialog raised while the window
    // closes would still meet the script.
    ScriptedDialogs dialogs;
    TFrmCadClientesCartao w;
    ASSERT_TRUE(qv::test::activate(w));
    w.ednome->setFocus();
    QTest::keyClicks(w.ednome, QStringLiteral("ELO DEBITO"));
    QTest::keyClick(w.ednome, Qt::Key_Return);
    // keyClicks sends its keys to the widget it is given, wherever the focus is. The focus checks
    // are therefore what proves that Enter moves on; the typing alone would pass without it.
    ASSERT_EQ(QApplication::focusWidget(), w.edtaxa);
    QTest::keyClicks(w.edtaxa, QStringLiteral("2"));
    QTest::keyClick(w.edtaxa, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.eddias);
    QTest::keyClicks(w.eddias, QStringLiteral("1"));
    w.btgravar->click();
    // CONCAT gives null as soon as one part is null, so this single comparison proves that name,
    // fee and days were all stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(nome, '/', perc, '/', dias) FROM clientes"))
                  .toString(),
              QStringLiteral("ELO DEBITO/2/1"));
}

// The operator's row and its audit row go together: an audit row the server
// refuses takes the new operator back with it.
TEST_F(CardOperatorsTest, ARefusedAuditRowLeavesNoOperator) {
    ScriptedDialogs dialogs;
    TFrmCadClientesCartao w;
    ASSERT_TRUE(qv::test::activate(w));
    // From here on the server rejects every insert into rastro. The window is already open, so the
    // first thing to meet the trigger is the save below.
    run(QStringLiteral("CREATE TRIGGER rastro_refused BEFORE INSERT ON rastro FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    w.ednome->setText(QStringLiteral("VISA CREDITO"));
    w.edtaxa->setText(QStringLiteral("3,50"));
    w.eddias->setText(QStringLiteral("30"));
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    // Dropped before the checks, right after the click, so the trigger cannot get in the way of
    // later inserts.
    run(QStringLiteral("DROP TRIGGER rastro_refused"));
    EXPECT_EQ(dialogs.texts().size(), 1) << "the server's refusal";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 0);
    EXPECT_EQ(w.ednome->text(), QStringLiteral("VISA CREDITO")) << "kept to try again";
}

TEST_F(CardOperatorsTest, NewOperatorIsAuditedOnlyWhenItPosts) {
    ScriptedDialogs dialogs;
    TFrmCadClientesCartao w;
    ASSERT_TRUE(qv::test::activate(w));
    w.ednome->setText(QStringLiteral("VISA CREDITO"));
    w.edtaxa->setText(QStringLiteral("3,50"));
    w.btgravar->click(); // days empty: nothing at all
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 0);

    w.eddias->setText(QStringLiteral("3O")); // a letter O
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    // The list was never cleared, so a size of 1 also shows that the earlier click with no days
    // raised no dialog.
    EXPECT_EQ(dialogs.texts().size(), 1) << "the conversion error";
    // The days must be converted before anything is written: an audit row for an operator that
    // never posted would show up here.
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 0);

    w.eddias->setText(QStringLiteral("30"));
    w.btgravar->click();
    QSqlQuery row = run(QStringLiteral("SELECT tipo, nome, perc, dias FROM clientes"));
    ASSERT_TRUE(row.next());
    // C marks a card operator. The quick registration below stores its people as F in the same
    // table.
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("C"));
    EXPECT_EQ(row.value(2).toDouble(), 3.5);
    EXPECT_EQ(row.value(3).toInt(), 30);
    EXPECT_TRUE(w.ednome->text().isEmpty());
    // One audit row for three clicks, since the blank and the failed attempts left none. The fee
    // is recorded as it was typed, 3,50, while the table holds the number 3.5.
    EXPECT_EQ(auditRows(),
              QStringList{QStringLiteral("CARTÕES/I/VISA CREDITO/0/Taxa: 3,50 - Dias: 30")});
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1);
}

TEST_F(CardOperatorsTest, FeeAndNameChangesAndThePick) {
    // JOANA is there to be left out: the grid must show one row although the table has two.
    run(QStringLiteral("INSERT INTO clientes (tipo, nome, perc, dias) VALUES "
                       "('C', 'VISA', 3.5, 30), ('F', 'JOANA', NULL, NULL)"));
    const QString visa =
        scalar(QStringLiteral("SELECT codigo FROM clientes WHERE nome = 'VISA'")).toString();
    ScriptedDialogs dialogs;
    TFrmCadClientesCartao w;
    ASSERT_TRUE(qv::test::activate(w));
    ASSERT_EQ(w.DBGrid1->model()->rowCount(), 1) << "only card operators";
    w.DBGrid1->setFocus();
    // F2 asks for a new fee and F3 for a new name. Each answer is queued before its key, because
    // the question is asked while the key press is being handled.
    dialogs.answerInput(QStringLiteral("4,2"));
    QTest::keyClick(w.DBGrid1, Qt::Key_F2);
    dialogs.answerInput(QStringLiteral("VISA CREDITO"));
    QTest::keyClick(w.DBGrid1, Qt::Key_F3);
    dialogs.answerInput(std::nullopt); // cancelled: nothing
    QTest::keyClick(w.DBGrid1, Qt::Key_F2);
    // The cancelled question counts as asked, hence three. Index 1 is the one from F3, which
    // offers the current name as its default.
    ASSERT_EQ(dialogs.asked().size(), 3u);
    EXPECT_EQ(dialogs.asked()[1].defaultText, QStringLiteral("VISA"));
    QSqlQuery row = run(QStringLiteral("SELECT nome, perc FROM clientes WHERE tipo = 'C'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("VISA CREDITO"));
    EXPECT_EQ(row.value(1).toDouble(), 4.2);
    // Both rows are filed under VISA, so a rename is recorded under the name the operator had
    // before it. Two rows for three questions show that the cancelled one wrote nothing.
    EXPECT_EQ(auditRows(),
              (QStringList{
                  QStringLiteral("CARTÕES/A/VISA/0/Taxa Anterior: 3,50 - Nova Taxa: 4,2"),
                  QStringLiteral("CARTÕES/A/VISA/0/Novo Nome: VISA CREDITO"),
              }));

    // A double click with no opener does nothing, even with a checkout open;
    // opened by the checkout, it picks into it.
    TFrmCheckout checkout;
    checkout.show();
    w.DBGrid1DblClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(checkout.edcartao->text().isEmpty());
    // The target has to be named for this window before the double click. The pick then writes the
    // operator's codigo, not its name, into the field and ends the window with result 1.
    WindowRegistry::setPickTarget(&w, {checkout.edcartao});
    w.DBGrid1DblClick();
    EXPECT_EQ(checkout.edcartao->text(), visa);
    EXPECT_EQ(w.result(), 1);
}

TEST_F(CardOperatorsTest, QuickRegistrationInsertsANewPersonOnce) {
    ScriptedDialogs dialogs;
    {
        // The inner scope destroys this window, so the second half starts from a fresh one with
        // blank fields.
        TFrmCadClientesRes w;
        ASSERT_TRUE(qv::test::activate(w));
        dialogs.answer(DialogResult::Ok);
        w.btgravar->click();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Preencha o CPF e o Nome Reduzido do Cliente")});
        EXPECT_EQ(QApplication::focusWidget(), w.mecpf) << "the first one blank";
        w.mecpf->setText(QStringLiteral("12345678909"));
        dialogs.answer(DialogResult::Ok);
        w.btgravar->click();
        // The first refusal is still in the list, so the second makes two. With the CPF now filled
        // in, the focus goes to the next blank field.
        EXPECT_EQ(dialogs.texts().size(), 2);
        EXPECT_EQ(QApplication::focusWidget(), w.EdContato);
    }
    dialogs.clear();
    TFrmCadClientesRes w;
    ASSERT_TRUE(qv::test::activate(w));
    w.mecpf->setFocus();
    // The check digits for 123456789 are 09: the first sum is 210, leaving 1 and so 0, and the
    // second is 255, leaving 2 and so 9. A number ending in 00 must be refused.
    QTest::keyClicks(w.mecpf, QStringLiteral("12345678900"));
    dialogs.answer(DialogResult::Ok);
    w.EdContato->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("CPF Inválido")});
    w.EdContato->setText(QStringLiteral("JOANA"));
    dialogs.answer(DialogResult::Ok);
    // Closing the first warning leaves the bad CPF in its field, so saving has to check it again
    // and not rely on the check made on leaving.
    w.btgravar->click();
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("CPF Inválido")) << "refused by Gravar too";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 0);

    w.mecpf->setFocus();
    w.mecpf->setText(QStringLiteral("12345678909"));
    w.EdContato->setFocus(); // not registered: the fields are blanked
    // The name is typed after the focus has moved, because leaving a CPF that is not registered
    // blanks the fields and would wipe a name entered earlier.
    w.EdContato->setText(QStringLiteral("JOANA"));
    w.btgravar->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    QSqlQuery row = run(QStringLiteral("SELECT codigo, tipo, cpf, nome, contato FROM clientes"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("F"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("12345678909"));
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("JOANA"));
    EXPECT_EQ(db->clientes.fieldByName(QStringLiteral("codigo")).asString(),
              row.value(0).toString())
        << "the caller reads the new client";
    // One audit row, tied to the new client by its codigo. The refused attempts before it added
    // none.
    EXPECT_EQ(auditRows(),
              QStringList{QStringLiteral("CLIENTE/I/JOANA/") + row.value(0).toString()});

    // The same CPF again: the client's data is shown, nothing is written.
    TFrmCadClientesRes again;
    ASSERT_TRUE(qv::test::activate(again));
    again.mecpf->setFocus();
    again.mecpf->setText(QStringLiteral("12345678909"));
    // Leaving the CPF field starts the lookup, and a registered CPF fills the fields from the
    // table where an unknown one blanks them.
    again.EdContato->setFocus();
    EXPECT_EQ(again.EdContato->text(), QStringLiteral("JOANA"));
    // The name is changed before saving to show that an existing client is not updated either: the
    // table still holds one row, with JOANA in it.
    again.EdContato->setText(QStringLiteral("OUTRA"));
    again.btgravar->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT contato FROM clientes")).toString(),
              QStringLiteral("JOANA"));
}

} // namespace

#include "CardOperatorsAndQuickRegistration_dbtest.moc"
