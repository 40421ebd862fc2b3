// The supplier registry driven through its components, and its steps.
#include "registries/SupplierRecords.h"
#include "registries/TFrmCadfornecedores.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Drives the supplier window with keys, focus changes and clicks, then checks fornecedores,
// clientes and the audit rows; one test calls SupplierRecords directly. Focus matters throughout,
// because the CNPJ check and the search run when their field is left, so each window is activated
// before it is used. The tests read fornecedores without a filter and count on finding only the
// suppliers they created. Answers to messages are queued before the action that raises them, and
// an empty message list proves that a step went through silently.
class SuppliersTest : public qv::test::RegistryFixture {
protected:
    // Inserts past the window, so the preparation leaves no audit row in the lists compared later.
    // It fills funcao and salario too, which the change test expects to find untouched. Returns
    // the new code.
    int addSupplier(const QString& tipo, const QString& nome, const QString& cnpj,
                    const QString& cpf, const QString& funcao = QString()) {
        run(QStringLiteral("INSERT INTO fornecedores (tipo, nome, cnpj, cpf, funcao, salario) "
                           "VALUES (?, ?, ?, ?, ?, 1500)"),
            {tipo, nome, cnpj, cpf, funcao});
        // LAST_INSERT_ID belongs to the connection, so it has to be asked on the one that made the
        // insert, before another insert replaces it.
        return scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }
    // Picks the option first and types afterwards, so the search that runs on leaving the text
    // already uses the new option.
    void search(TFrmCadfornecedores& w, const char* option, const QString& text) {
        w.radio(QString::fromLatin1(option))->click();
        w.edpesquisa->setText(text);
        w.DBGrid1->setFocus(); // leaving the search text runs the search
    }
    // Column 1 of the grid holds the name; the rows come in the order shown.
    QStringList listedNames(TFrmCadfornecedores& w) {
        QStringList names;
        auto* model = w.DBGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 1).data().toString();
        return names;
    }
};

// Follows the keyboard path of an operator: Return moves to the next field, and the chosen type
// decides which field that is.
TEST_F(SuppliersTest, NewLegalPersonIsSavedWithDigitsAndAudited) {
    ScriptedDialogs dialogs;
    TFrmCadfornecedores w;
    // Qt reports a focus widget only for an active window, so the focus checks below depend on
    // this.
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    EXPECT_EQ(QApplication::focusWidget(), w.cbtipo);
    EXPECT_EQ(w.btcancelar->text(), QStringLiteral("Cancelar"));
    w.cbtipo->setCurrentIndex(1); // JURÍDICA
    QTest::keyClick(w.cbtipo, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.mecgc) << "a legal person goes to the CNPJ";
    // Only digits are typed, and the row read back below holds the same 14 digits without
    // punctuation.
    QTest::keyClicks(w.mecgc, QStringLiteral("11222333000181"));
    QTest::keyClick(w.mecgc, Qt::Key_Return); // no duplicate: on to the state registration
    EXPECT_EQ(QApplication::focusWidget(), w.edie);
    QTest::keyClicks(w.edie, QStringLiteral("12345"));
    QTest::keyClick(w.edie, Qt::Key_Return);
    QTest::keyClick(w.edim, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.ednome) << "the person's fields are skipped";
    // Typed in lower case on purpose: the name has to end up in capitals, and its apostrophe has
    // to survive the save.
    QTest::keyClicks(w.ednome, QStringLiteral("otica d'oeste fornecimentos ltda"));
    QTest::keyClick(w.ednome, Qt::Key_Return);
    // Leaving the name fills the trade name with its first 20 characters, which cuts FORNECIMENTOS
    // to FORNEC.
    EXPECT_EQ(w.edfantasia->text(), QStringLiteral("OTICA D'OESTE FORNEC"));
    QTest::keyClicks(w.mefone1, QStringLiteral("9832321234"));
    // The e-mail goes the other way and is stored in lower case.
    QTest::keyClicks(w.Edemail, QStringLiteral("Compras@Otica.com"));
    w.btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    QSqlQuery row = run(QStringLiteral("SELECT codigo, tipo, cnpj, ie, cpf, nome, fantasia, "
                                       "fone1, email FROM fornecedores"));
    ASSERT_TRUE(row.next());
    const QString code = row.value(0).toString();
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("J"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("11222333000181"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("12345"));
    // Holds for NULL as well as for an empty text, since both convert to an empty string.
    EXPECT_EQ(row.value(4).toString(), QString());
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("OTICA D'OESTE FORNECIMENTOS LTDA"));
    EXPECT_EQ(row.value(7).toString(), QStringLiteral("9832321234"));
    EXPECT_EQ(row.value(8).toString(), QStringLiteral("compras@otica.com"));
    // The code is assigned by the database at the insert, and the window has to pick it up
    // afterwards.
    EXPECT_EQ(w.EdCodigo->text(), code);
    EXPECT_FALSE(w.btgravar->isEnabled());
    // The same button reads Cancelar during an edit and Sair outside one, so its caption shows
    // that the edit has ended.
    EXPECT_EQ(w.btcancelar->text(), QStringLiteral("Sair"));
    EXPECT_EQ(auditRows(),
              QStringList{QStringLiteral("FORNECEDOR/I/OTICA D'OESTE FORNECIMENTOS LTDA/") + code});
}

TEST_F(SuppliersTest, InvalidCnpjIsReportedOnLeavingAndRefusedBySave) {
    ScriptedDialogs dialogs;
    TFrmCadfornecedores w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    w.cbtipo->setCurrentIndex(1);
    QTest::keyClick(w.cbtipo, Qt::Key_Return);
    // Differs from the valid number used elsewhere only in the last check digit, 0 instead of 1.
    QTest::keyClicks(w.mecgc, QStringLiteral("11222333000180"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w.mecgc, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("CNPJ inválido")});
    // The focus stays on the field, so Return does not lead past an invalid number.
    EXPECT_EQ(QApplication::focusWidget(), w.mecgc);

    // The operator may leave the field again; the save still refuses it.
    w.ednome->setText(QStringLiteral("FORNECEDOR ERRADO"));
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    // The list was not cleared, so it holds the message from leaving the field and the one from
    // the save; back() is the newer.
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("CNPJ inválido"));
    EXPECT_TRUE(w.btgravar->isEnabled()) << "still editing";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores")).toInt(), 0);
    EXPECT_TRUE(auditRows().isEmpty());
}

// An invalid number keeps the edit open for a correction, but one that is already registered ends
// it: saving is disabled and the field emptied.
TEST_F(SuppliersTest, DuplicateCnpjOfANewRowCancelsTheEdit) {
    addSupplier(QStringLiteral("J"), QStringLiteral("LENTES SA"), QStringLiteral("11222333000181"),
                QString());
    ScriptedDialogs dialogs;
    TFrmCadfornecedores w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    w.cbtipo->setCurrentIndex(1);
    QTest::keyClick(w.cbtipo, Qt::Key_Return);
    QTest::keyClicks(w.mecgc, QStringLiteral("11222333000181"));
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w.mecgc, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Fornecedor já cadastrado!")});
    EXPECT_FALSE(w.btgravar->isEnabled());
    // The field's mask may leave its punctuation in the text, so only the digits are compared.
    EXPECT_TRUE(w.mecgc->text().remove(QRegularExpression(QStringLiteral("[^0-9]"))).isEmpty());
    // The grid now lists the supplier that already holds the number.
    EXPECT_EQ(listedNames(w), QStringList{QStringLiteral("LENTES SA")});
}

TEST_F(SuppliersTest, SearchesByEachOptionWithTheTextBound) {
    // The apostrophe would break a statement with the text pasted in, so finding this name shows
    // that the search binds it.
    addSupplier(QStringLiteral("J"), QStringLiteral("SANTA BARBARA D'OESTE LENTES"),
                QStringLiteral("11222333000181"), QString());
    const int person = addSupplier(QStringLiteral("F"), QStringLiteral("JOSE DA SILVA"), QString(),
                                   QStringLiteral("12345678909"));
    addSupplier(QStringLiteral("F"), QStringLiteral("ANA SOUZA"), QString(), QString());
    ScriptedDialogs dialogs;
    TFrmCadfornecedores w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_TRUE(w.radio(QStringLiteral("rbnome"))->isChecked());
    // The list is not even open until the first search runs.
    EXPECT_FALSE(db->fornecedores.isActive()) << "the grid starts empty";

    // The text ends right after the apostrophe, so a match needs it to arrive unchanged.
    search(w, "rbnome", QStringLiteral("SANTA BARBARA D'O"));
    EXPECT_EQ(listedNames(w), QStringList{QStringLiteral("SANTA BARBARA D'OESTE LENTES")});
    search(w, "rbnome", QStringLiteral("OESTE"));
    EXPECT_TRUE(listedNames(w).isEmpty()) << "names are searched from their start";
    search(w, "rbcodigo", QString::number(person));
    EXPECT_EQ(listedNames(w), QStringList{QStringLiteral("JOSE DA SILVA")});
    search(w, "rbcpf", QStringLiteral("12345678909"));
    EXPECT_EQ(listedNames(w), QStringList{QStringLiteral("JOSE DA SILVA")});
    search(w, "rbcnpj", QStringLiteral("11222333000181"));
    EXPECT_EQ(listedNames(w), QStringList{QStringLiteral("SANTA BARBARA D'OESTE LENTES")});
    // This option needs no text: the click alone lists all suppliers by name and moves the focus
    // to the grid.
    w.radio(QStringLiteral("rbgeral"))->click();
    EXPECT_EQ(listedNames(w),
              (QStringList{QStringLiteral("ANA SOUZA"), QStringLiteral("JOSE DA SILVA"),
                           QStringLiteral("SANTA BARBARA D'OESTE LENTES")}));
    EXPECT_EQ(QApplication::focusWidget(), w.DBGrid1);

    // Queued before the search because the message opens while the focus is leaving the text.
    dialogs.answer(DialogResult::Ok);
    search(w, "rbcodigo", QStringLiteral("12A"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Código inválido")});
}

TEST_F(SuppliersTest, ChangeKeepsTheEmployeeColumnsAndIsAudited) {
    // funcao and salario are the columns at risk: the save must leave them as they were inserted.
    const int code = addSupplier(QStringLiteral("F"), QStringLiteral("JOSE DA SILVA"), QString(),
                                 QStringLiteral("12345678909"), QStringLiteral("VENDEDOR"));
    ScriptedDialogs dialogs;
    TFrmCadfornecedores w;
    ASSERT_TRUE(qv::test::activate(w));
    search(w, "rbnome", QStringLiteral("JOSE"));
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return); // no caller: shows the row
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    EXPECT_EQ(w.EdCodigo->text(), QString::number(code));
    EXPECT_EQ(w.cbtipo->currentText(), QStringLiteral("FÍSICA"));
    // The row was only on display until now; this click opens it for editing.
    w.btalterar->click();
    w.ednome->setText(QStringLiteral("JOSE DA SILVA FILHO"));
    w.btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // No condition is needed, as the supplier added above is the only one.
    QSqlQuery row = run(QStringLiteral("SELECT nome, funcao, salario, cpf FROM fornecedores"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("JOSE DA SILVA FILHO"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("VENDEDOR"));
    EXPECT_EQ(row.value(2).toDouble(), 1500.0);
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("12345678909"));
    EXPECT_EQ(w.ednome->text(), QStringLiteral("JOSE DA SILVA FILHO"));
    // A marks a change, and the text is the new name, not the old one.
    EXPECT_EQ(auditRows(),
              QStringList{QStringLiteral("FORNECEDOR/A/JOSE DA SILVA FILHO/%1").arg(code)});
}

// Goes through the guards in turn: nothing selected, a supplier with payables, a question answered
// No, and finally Yes. Only the last may delete and write an audit row.
TEST_F(SuppliersTest, DeletionIsGuardedByPayablesAndAudited) {
    const int code = addSupplier(QStringLiteral("J"), QStringLiteral("LENTES SA"),
                                 QStringLiteral("11222333000181"), QString());
    // A single payable pointing at the supplier is enough to block the deletion.
    run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor) "
                       "VALUES (?, 'N', 'DP', '1', '2026-01-01', '2026-02-01', 10)"),
        {code});
    ScriptedDialogs dialogs;
    TFrmCadfornecedores w;
    ASSERT_TRUE(qv::test::activate(w));

    dialogs.answer(DialogResult::Ok);
    w.btexcluir->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione um Fornecedor")});
    // The refusal leaves the window on its first page, the one with the search.
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);

    search(w, "rbnome", QStringLiteral("LENTES"));
    // Calls the grid's handler directly to show the found row, which gives btexcluir a supplier to
    // work on.
    w.DBGrid1DblClick();
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w.btexcluir->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Fornecedor com Movimentação")});
    EXPECT_EQ(dialogs.shown().back().icon, DialogIcon::Warning);

    // With the payable gone the same click gets as far as the confirmation.
    run(QStringLiteral("DELETE FROM docpagar"));
    dialogs.clear();
    dialogs.answer(DialogResult::No);
    w.btexcluir->click();
    EXPECT_EQ(dialogs.shown().back().caption, QStringLiteral("Quorvin"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores")).toInt(), 1);

    // The earlier No has left the supplier on display, so the second click needs no new search.
    dialogs.answer(DialogResult::Yes);
    w.btexcluir->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores")).toInt(), 0);
    EXPECT_TRUE(w.EdCodigo->text().isEmpty());
    // E marks a deletion. The text carries the formatted CNPJ as well as the name, which still
    // identifies the supplier when the row is gone.
    EXPECT_EQ(
        auditRows(),
        QStringList{QStringLiteral("FORNECEDOR/E/11.222.333/0001-81 LENTES SA/%1").arg(code)});
}

TEST_F(SuppliersTest, DeletionWhoseDeleteFailsLeavesNoAuditRow) {
    const int code = addSupplier(QStringLiteral("F"), QStringLiteral("ANA"), QString(), QString());
    // The trigger makes the server refuse the DELETE itself, a failure that comes after any check
    // made beforehand.
    run(QStringLiteral("CREATE TRIGGER fornecedores_nodelete BEFORE DELETE ON fornecedores "
                       "FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    SupplierRecords suppliers(*db);
    // EXPECT instead of ASSERT: the test has to go on after a failure, or the trigger would stay
    // in the schema and block deletions in later tests.
    EXPECT_THROW(suppliers.remove(code, QStringLiteral(" ANA")), std::exception);
    run(QStringLiteral("DROP TRIGGER fornecedores_nodelete"));
    // Deletion and audit row stand or fall together: the failed DELETE leaves the supplier and no
    // trace in the audit.
    EXPECT_TRUE(auditRows().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores")).toInt(), 1);
}

TEST_F(SuppliersTest, LegalPersonIsCopiedIntoClientsOnce) {
    addSupplier(QStringLiteral("J"), QStringLiteral("LENTES SA"), QStringLiteral("11222333000181"),
                QString());
    // Different values in ie and rg show which of them reaches the client.
    run(QStringLiteral("UPDATE fornecedores SET ie = '1234567', rg = 'X'"));
    ScriptedDialogs dialogs;
    TFrmCadfornecedores w;
    ASSERT_TRUE(qv::test::activate(w));
    search(w, "rbnome", QStringLiteral("LENTES"));
    w.DBGrid1DblClick();
    // Yes confirms the copy that the next click asks about.
    dialogs.answer(DialogResult::Yes);
    w.btCliente->click();
    QSqlQuery row = run(QStringLiteral("SELECT tipo, cpf, rg, nome FROM clientes"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("J"));
    // clientes has one column for both documents, so a company's CNPJ goes into cpf and its state
    // registration into rg; tipo J tells them apart.
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("11222333000181"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("1234567"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("LENTES SA"));

    // Answers are used in the order queued: Yes for the confirmation, Ok for the message that the
    // client exists.
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    w.btCliente->click();
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("Cliente já Inserido"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 1);
    // Neither the copy nor the refused repeat is audited.
    EXPECT_TRUE(auditRows().isEmpty());
}

} // namespace
