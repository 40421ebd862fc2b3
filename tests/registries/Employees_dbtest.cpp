// The employee registry driven through its components.
#include "platform/ui/TEditAlinh.h"
#include "registries/TFrmCadFuncionarios.h"
#include "routines/DocumentNumbers.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Drives the employee window by clicks, key presses and focus moves, then reads the database and
// the audit rows to see what was saved. Rows are put in by SQL before the window opens, found
// through search() and shown on the record page. ScriptedDialogs is set up ahead of the window,
// and an expected message gets its answer queued before the step that raises it. Moving the focus
// matters as much as the typing, since leaving a field is what formats or checks it.
class EmployeesTest : public qv::test::RegistryFixture {
protected:
    // Inserts an active row with a fixed CNPJ and returns its generated code. LAST_INSERT_ID()
    // belongs to the connection, so it has to be read right after the insert and on the same
    // connection.
    int addRow(const QString& tipo, const QString& nome, const QString& apelido,
               const QString& funcao, const QString& banco = QString()) {
        run(QStringLiteral("INSERT INTO fornecedores (tipo, nome, apelido, funcao, banco, ativo, "
                           "cnpj) VALUES (?, ?, ?, ?, ?, 'S', '11222333000181')"),
            {tipo, nome, apelido, funcao, banco});
        return scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }
    // Sets the option before the text and ends with the focus on the grid, where the callers go on
    // to read the list or send a key.
    void search(TFrmCadFuncionarios& w, const char* option, const QString& text) {
        w.radio(QString::fromLatin1(option))->click();
        w.edpesquisa->setText(text);
        w.DBGrid1->setFocus();
    }
    // Reads column 1 through the model of the view, in display order, so a comparison checks the
    // sorting as well as the filter.
    QStringList listedNames(TFrmCadFuncionarios& w) {
        QStringList names;
        for (int r = 0; r < w.DBGrid1->model()->rowCount(); ++r)
            names << w.DBGrid1->model()->index(r, 1).data().toString();
        return names;
    }
};

TEST_F(EmployeesTest, NewEmployeeWithSalaryAndNoFunction) {
    ScriptedDialogs dialogs;
    TFrmCadFuncionarios w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_TRUE(w.radio(QStringLiteral("rbapelido"))->isChecked());
    w.btnovo->click();
    EXPECT_EQ(QApplication::focusWidget(), w.ednome);
    // Typed in lower case on purpose: the audit row below expects PAULA SOUZA.
    QTest::keyClicks(w.ednome, QStringLiteral("paula souza"));
    w.mecpf->setFocus();
    // The last two digits are the check digits of 123456789. The first weighted sum is 210,
    // remainder 1 by 11, which gives 0; the second is 255, remainder 2, which gives 9.
    QTest::keyClicks(w.mecpf, QStringLiteral("12345678909"));
    w.edrg->setFocus(); // a valid CPF no one has
    w.edsalario->setFocus();
    // The comma is the decimal sign and the dot groups thousands. Leaving the field pads the text
    // to 1.234,50, and the row must hold 1234.5.
    QTest::keyClicks(w.edsalario, QStringLiteral("1.234,5"));
    w.mehoraent->setFocus();
    EXPECT_EQ(w.edsalario->text(), QStringLiteral("1.234,50"));
    // Digits alone are typed; both the row and the field read 08:30 after the save.
    QTest::keyClicks(w.mehoraent, QStringLiteral("0830"));
    w.medtadmissao->setText(QStringLiteral("02/03/2026"));
    // The row stores a bank code and not this position: index 5 is saved as 237.
    w.cbbanco->setCurrentIndex(5);
    w.btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // There is no WHERE, so this relies on the new employee being the one row in the table.
    QSqlQuery row = run(QStringLiteral("SELECT codigo, tipo, funcao, salario, horaent, "
                                       "DtAdmissao, banco, cpf, dtnasc FROM fornecedores"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("F"));
    // No function was entered, and the save fills in N/I instead of leaving it empty.
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("N/I"));
    EXPECT_EQ(row.value(3).toDouble(), 1234.5);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("08:30"));
    EXPECT_EQ(row.value(5).toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(row.value(6).toString(), QStringLiteral("237"));
    EXPECT_EQ(row.value(7).toString(), QStringLiteral("12345678909"));
    // A birth date left blank must reach the table as NULL.
    EXPECT_TRUE(row.value(8).isNull());
    // The code is generated by the insert, so the label can show it only after the save.
    EXPECT_EQ(w.lbcodigo->text(), row.value(0).toString());
    EXPECT_EQ(w.mehoraent->text(), QStringLiteral("08:30"));
    EXPECT_EQ(auditRows(),
              QStringList{QStringLiteral("FUNCIONÁRIO/I/PAULA SOUZA/") + row.value(0).toString()});

    // Novo after viewing an employee gives a blank page.
    w.btnovo->click();
    EXPECT_TRUE(w.edsalario->text().isEmpty());
    EXPECT_EQ(w.cbbanco->currentIndex(), -1);
    // Compared by digits alone, so separators left in an empty date field do not count as content.
    EXPECT_TRUE(DocumentDigits(w.medtadmissao->text()).isEmpty());
}

// The record holds more fields than a small screen is tall: the window fits
// the screen and the record scrolls to the field being typed.
TEST_F(EmployeesTest, TheWindowFitsTheScreenAndShowsTheFieldBeingTyped) {
    ScriptedDialogs dialogs;
    TFrmCadFuncionarios w;
    ASSERT_TRUE(qv::test::activate(w));
    // The limit is 728, whatever the height of the screen the test runs on.
    EXPECT_LE(w.minimumSizeHint().height(), 768 - 40);
    // Placed, not only sized, within the screen: its title bar and its
    // buttons show.
    EXPECT_EQ(qv::test::outsideScreen(w), QStringList());
    const QRect room = w.screen()->availableGeometry();
    // availableGeometry() is in global coordinates, so the bottom edge of the button is mapped to
    // them before the comparison.
    EXPECT_LE(w.btcancelar->mapToGlobal(w.btcancelar->rect().bottomLeft()).y(), room.bottom());
    w.btnovo->click();
    // The list ends on the first field again, so scrolling back up is tested too.
    for (QWidget* field : std::initializer_list<QWidget*>{w.ednome, w.edinss, w.Memo1, w.ednome}) {
        field->setFocus();
        // Delivers the pending layout requests now; without an event loop running, the positions
        // measured below could be stale.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The parent of P_dados is the visible part of the scrolling record. The field is mapped
        // into it and must lie wholly inside, so a field cut at an edge fails.
        const QWidget* viewport = w.P_dados->parentWidget();
        const QRect shown(field->mapTo(viewport, QPoint(0, 0)), field->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << field->objectName().toStdString();
    }
}

TEST_F(EmployeesTest, ChangeKeepsTypeUnlistedBankAndSupplierColumns) {
    // A row that this window could easily damage: type J, a bank code that the combo does not
    // list, and a CNPJ.
    const int code = addRow(QStringLiteral("J"), QStringLiteral("LAB OTICO"), QStringLiteral("LAB"),
                            QStringLiteral("LABORATORIO"), QStringLiteral("999"));
    ScriptedDialogs dialogs;
    TFrmCadFuncionarios w;
    ASSERT_TRUE(qv::test::activate(w));
    search(w, "rbfuncao", QStringLiteral("LABOR"));
    ASSERT_EQ(listedNames(w), QStringList{QStringLiteral("LAB OTICO")});
    QTest::keyClick(w.DBGrid1, Qt::Key_Return); // Enter always shows the row
    EXPECT_EQ(w.lbcodigo->text(), QString::number(code));
    // 999 has no entry in the combo, so nothing is selected. The save below must keep the stored
    // code and not take the empty selection as a change.
    EXPECT_EQ(w.cbbanco->currentIndex(), -1);
    w.btalterar->click();
    w.edapelido->setText(QStringLiteral("LABO"));
    // The row was added without a CPF, so one question is expected. The check of the texts below
    // also proves that it is asked once.
    dialogs.answer(DialogResult::Yes); // no CPF: go on
    w.mecpf->setFocus();
    w.edrg->setFocus();
    w.btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja prosseguir?")});
    QSqlQuery row = run(QStringLiteral("SELECT tipo, banco, apelido, cnpj FROM fornecedores"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("J"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("999"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("LABO"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("11222333000181"));
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("FUNCIONÁRIO/A/LAB OTICO/%1").arg(code)});

    // Choosing a bank replaces the unlisted code.
    w.btalterar->click();
    w.cbbanco->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is sent by hand to stand for a real choice.
    Q_EMIT w.cbbanco->activated(0);
    w.btgravar->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT banco FROM fornecedores")).toString(),
              QStringLiteral("001"));
}

TEST_F(EmployeesTest, SearchesGeneralListingAndManagerKeys) {
    const int ana = addRow(QStringLiteral("F"), QStringLiteral("ANA"), QStringLiteral("NINA"),
                           QStringLiteral("VENDEDORA"));
    addRow(QStringLiteral("F"), QStringLiteral("BRUNO"), QStringLiteral("BRU"),
           QStringLiteral("CAIXA"));
    // A type J row without a function, which the general listing below must leave out.
    addRow(QStringLiteral("J"), QStringLiteral("FORNECEDOR"), QString(), QString());
    run(QStringLiteral("UPDATE usuarios SET parametros = '5' WHERE nome = 'ADMIN'"));
    session().logIn(QStringLiteral("ADMIN"));
    ScriptedDialogs dialogs;
    TFrmCadFuncionarios w;
    ASSERT_TRUE(qv::test::activate(w));
    // NI occurs in the nickname NINA but not in the name ANA, so a hit proves that the nickname
    // column is searched.
    search(w, "rbapelido", QStringLiteral("NI"));
    EXPECT_EQ(listedNames(w), QStringList{QStringLiteral("ANA")});
    search(w, "rbnome", QStringLiteral("BRU"));
    EXPECT_EQ(listedNames(w), QStringList{QStringLiteral("BRUNO")});
    w.radio(QStringLiteral("rbgeral"))->click();
    // BRU was the last search text set, yet both employees are listed: the general listing does
    // not filter by it.
    EXPECT_EQ(listedNames(w), (QStringList{QStringLiteral("ANA"), QStringLiteral("BRUNO")}));

    QTest::keyClick(w.DBGrid1, Qt::Key_F9); // ANA becomes inactive and goes last
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ativo FROM fornecedores WHERE codigo = ?"), {ana}).toString(),
        QStringLiteral("N"));
    EXPECT_EQ(listedNames(w), (QStringList{QStringLiteral("BRUNO"), QStringLiteral("ANA")}));
    // ANA moved from row 0 to row 1 and the selection followed her, so the F2 below acts on her
    // and not on BRUNO.
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1) << "still on the same row";

    dialogs.answerInput(QStringLiteral("98765432100"));
    QTest::keyClick(w.DBGrid1, Qt::Key_F2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT cpf FROM fornecedores WHERE codigo = ?"), {ana}).toString(),
        QStringLiteral("98765432100"));
    // This is the whole audit list, so the F9 change before it left no audit row.
    EXPECT_EQ(auditRows(),
              QStringList{QStringLiteral("VENDEDOR/A/ANA/%1/CPF: 98765432100").arg(ana)});

    // The user changes while the window stays open, so the right has to be tested when the key is
    // pressed, not when the window is built.
    session().logIn(QStringLiteral("MARIA")); // not a manager: no reaction
    QTest::keyClick(w.DBGrid1, Qt::Key_F9);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ativo FROM fornecedores WHERE codigo = ?"), {ana}).toString(),
        QStringLiteral("N"));
}

TEST_F(EmployeesTest, DeletionGuardAndBadNumbers) {
    const int code = addRow(QStringLiteral("F"), QStringLiteral("ANA"), QStringLiteral("NINA"),
                            QStringLiteral("VENDEDORA"));
    // A payable that points to the employee is what makes the deletion refused.
    run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor) "
                       "VALUES (?, 'N', 'VL', '1', '2026-01-01', '2026-02-01', 10)"),
        {code});
    ScriptedDialogs dialogs;
    TFrmCadFuncionarios w;
    ASSERT_TRUE(qv::test::activate(w));
    search(w, "rbapelido", QStringLiteral("NINA"));
    w.DBGrid1DblClick();
    dialogs.answer(DialogResult::Ok);
    w.btexcluir->click();
    // The refusal is the one message shown: no confirmation is asked before it.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Funcionário com Movimentação")});

    w.btalterar->click();
    w.Edfilhos->setText(QStringLiteral("dois"));
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    // The texts add up over the test: the deletion refusal is the first and the conversion error
    // the second.
    EXPECT_EQ(dialogs.texts().size(), 2) << "the conversion error is shown";
    // After the failed save the record is still being edited, so the entry can be corrected.
    EXPECT_TRUE(w.btgravar->isEnabled());
    // Neither the refused deletion nor the failed save may leave an audit row.
    EXPECT_TRUE(auditRows().isEmpty());
}

} // namespace
