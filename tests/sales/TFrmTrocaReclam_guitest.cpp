// The exchange window as the operator drives it: an attendance from client
// to ficha, the codes and dates it refuses, the quick registration and
// product registry it opens by name, and the follow-up keys.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/TFrmTrocaReclam.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

// gtest finds PrintTo by the namespace of its argument, so it has to sit in the namespace Qt was
// built with; the macros expand to nothing when there is none. With it, a failed comparison of
// lists shows the texts joined.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << l.join(QStringLiteral(" / ")).toStdString();
}
QT_END_NAMESPACE

namespace {

// Plays an attendance through the real window and checks it in the tables, the recorded dialogs
// and the recorded reports. A known client code asks for the salesperson, whose code gives the
// document number and the session's user; product and description follow, and btgravar stores the
// row and shows the ficha. Dialog answers are queued before the action that needs them. The Tdm,
// session and clock are reached through globals, so SetUp prepares them before the window exists
// and TearDown drops the window first.
class TrocaReclamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
        session().reset();
        session().logIn(QStringLiteral("CAIXA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        dm = db.get();
        // Counts and counter() carry no condition, so rows left by another test would change their
        // result.
        for (const char* t :
             {"vendatroc", "rastro", "produtos", "clientes", "fornecedores", "usuarios"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // An UPDATE changes nothing on an empty table, so a row in parametros must already exist.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA TESTE', endereco = 'RUA A, 1', "
                           "cnpj = '11222333000181'"));
        // ultvenda holds the last number used: the next attendance of salesperson 5 is 564, shown
        // as 005-000564, the code padded to three digits and the number to six.
        run(QStringLiteral(
            "INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) VALUES "
            "(5, 'F', 'ANA PAULA', 'ANA', 563)"));
        // The last column separates the two users: ANA with 5 may record credits and resolutions,
        // BRUNO with 0 is refused.
        run(QStringLiteral("INSERT INTO usuarios (nome, senha, usuarios) VALUES "
                           "('ANA', 'x', '5'), ('BRUNO', 'x', '0')"));
        // The doubled quote is one apostrophe in the stored name; it has to survive the lookup,
        // the label and the printed ficha.
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, contato, cpf, fone1) VALUES "
                           "(10, 'F', 'JOANA D''ARC SILVA', 'JOANA D''ARC', '12345678909', "
                           "'1133334444')"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo) VALUES "
                           "(101, 'ARMACAO A', 'S')"));
        w = std::make_unique<TFrmTrocaReclam>();
        ASSERT_TRUE(qv::test::activate(*w));
    }
    void TearDown() override {
        w.reset();
        dm = nullptr;
        Clock::reset();
        session().reset();
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql) { return db->ZConnection1.scalar(sql); }
    int counter() { return scalar(QStringLiteral("SELECT ultvenda FROM fornecedores")).toInt(); }
    static QWidget* focus() { return QApplication::focusWidget(); }

    void enter(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Client 10 and salesperson 5.
    void openAttendance() {
        dialogs.answerInput(QStringLiteral("5"));
        enter(w->edcliente, QStringLiteral("10"));
    }
    // An attendance saved earlier, already resolved once.
    void storedAttendance() {
        // Written straight to the table with number 500, so the salesperson's counter stays at
        // 563.
        run(QStringLiteral("INSERT INTO vendatroc (vendaI, cliente, vendedor, data, operador, "
                           "local, descricao, produto, garantia, solucao) VALUES ('005-000500', "
                           "10, 5, '2025-03-01', 'ANA', '1', 'LENTE RISCADA', 101, 'S', "
                           "'EM ANALISE')"));
        QTest::mouseClick(w->rbGeral, Qt::LeftButton);
        ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
        // The follow-up keys are sent to the grid and act on its current row.
        qv::test::clickRow(*w->DBGrid1, 0);
        w->DBGrid1->setFocus();
    }

    ScriptedDialogs dialogs;
    RecordedReports reports;
    std::unique_ptr<Tdm> db;
    std::unique_ptr<TFrmTrocaReclam> w;
};

TEST_F(TrocaReclamTest, AnAttendanceFromClientToFicha) {
    openAttendance();
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Código do Vendedor"));
    EXPECT_EQ(w->lbcliente->text(), QStringLiteral("JOANA D'ARC SILVA"));
    EXPECT_EQ(w->lbdoc->text(), QStringLiteral("005-000564"));
    EXPECT_EQ(w->lbdata->text(), QStringLiteral("05/03/2025"));
    // The number is taken as soon as the salesperson is accepted, before btgravar is pressed.
    EXPECT_EQ(counter(), 564);
    // Naming salesperson 5 changes the user from CAIXA to ANA, which is why the saved row carries
    // ANA as its operator.
    EXPECT_EQ(session().userName(), QStringLiteral("ANA"));

    enter(w->edproduto, QStringLiteral("101"));
    EXPECT_EQ(w->lbproduto->text(), QStringLiteral("ARMACAO A"));
    w->cblocalcompra->setCurrentIndex(0);
    w->Memo1->setPlainText(QStringLiteral("ARMACAO QUEBROU"));
    w->chUsouProduto->setChecked(true);
    // The misuse box stays hidden here, and the ficha checked below must not mention MAU USO
    // either.
    EXPECT_FALSE(w->chMalUso->isVisible());
    w->grab().save(QStringLiteral("/tmp/TFrmTrocaReclam.png"));

    QTest::mouseClick(w->btgravar, Qt::LeftButton);
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted) << "the window closes after the ficha";
    QSqlQuery v = run(QStringLiteral("SELECT vendaI, vendedor, operador, localcompra, usouprod "
                                     "FROM vendatroc"));
    ASSERT_TRUE(v.next());
    EXPECT_EQ(v.value(0).toString(), QStringLiteral("005-000564"));
    EXPECT_EQ(v.value(1).toInt(), 5);
    EXPECT_EQ(v.value(2).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(v.value(3).toString(), QStringLiteral("1"));
    EXPECT_EQ(v.value(4).toString(), QStringLiteral("S"));

    ASSERT_EQ(reports.shown().size(), 1u);
    const QStringList printed = reports.last().layout.texts();
    // contains on a list matches a whole entry, so each text must be printed exactly so. The entry
    // of slashes and blanks is the purchase date, which this test leaves empty.
    for (const char* text :
         {"FICHA DE TROCA / RECLAMAÇÃO", "JOANA D'ARC SILVA", "005-000564", "  /  /    ",
          "ARMACAO A", "USOU O PRODUTO? Sim", "PRODUTO EM GARANTIA? Não", "DEFEITO DE FÁBRICA? Não",
          "ARMACAO QUEBROU", "OBSERVAÇÕES:", "CLIENTE", "ANA"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    // Joined into one string, the phrases are found even inside a longer printed text.
    EXPECT_FALSE(printed.join(QLatin1Char(' ')).contains(QStringLiteral("MAU USO")));
    EXPECT_TRUE(printed.join(QLatin1Char(' ')).contains(QStringLiteral("(CDC)")));
    EXPECT_TRUE(printed.join(QLatin1Char(' ')).contains(QStringLiteral("120 dias")));
}

// An incomplete attendance is refused with the clerk put on the first of
// the client, the product and the description left blank.
TEST_F(TrocaReclamTest, AnIncompleteAttendanceIsRefusedOnItsFirstBlankField) {
    openAttendance();
    w->Memo1->setPlainText(QStringLiteral("ARMACAO QUEBROU"));
    const QString refusal = QStringLiteral("Preencha o Cliente, a Descrição e o Produto!!!");
    dialogs.answer(DialogResult::Ok);
    QTest::mouseClick(w->btgravar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{refusal});
    EXPECT_EQ(focus(), w->edproduto);

    enter(w->edproduto, QStringLiteral("101"));
    w->Memo1->clear();
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    QTest::mouseClick(w->btgravar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{refusal});
    EXPECT_EQ(focus(), w->Memo1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendatroc")).toInt(), 0);
}

// The refusals share one window and build on each other: client 10 stays entered after its
// salesperson is refused, and the final save fails for that reason alone.
TEST_F(TrocaReclamTest, UnknownCodesAndBadDatesAreRefused) {
    dialogs.answer(DialogResult::Ok);
    enter(w->edcliente, QStringLiteral("99"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cliente não Localizado")});
    EXPECT_EQ(focus(), w->edcliente);
    EXPECT_TRUE(dialogs.asked().empty()) << "no salesperson asked for an unknown client";

    dialogs.clear();
    // Starts with a valid code, but the answer is refused as a whole: it is neither cut down to 5
    // nor taken as part of a condition.
    dialogs.answerInput(QStringLiteral("5 or 1=1"));
    dialogs.answer(DialogResult::Ok);
    enter(w->edcliente, QStringLiteral("10"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vendedor não Cadastrado")});
    EXPECT_TRUE(w->lbdoc->text().isEmpty());
    // A refused salesperson uses up no number.
    EXPECT_EQ(counter(), 563);

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    enter(w->edproduto, QStringLiteral("999"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Produto não Localizado")});
    EXPECT_TRUE(w->edproduto->text().isEmpty());

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->medatacompra->setFocus();
    // The digits are all there, but February has no day 31, so the mask is satisfied and the
    // calendar check must refuse it.
    w->medatacompra->setText(QStringLiteral("31/02/2025"));
    QTest::keyClick(w->medatacompra, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Data Inválida!")});
    EXPECT_EQ(dialogs.shown()[0].icon, DialogIcon::Error);
    EXPECT_EQ(focus(), w->medatacompra);

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->medatacompra->clear();
    QTest::mouseClick(w->btgravar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Preencha o Cliente, a Descrição e o Produto!!!")});
    EXPECT_EQ(w->edcliente->text(), QStringLiteral("10"));
    EXPECT_EQ(focus(), w->edproduto) << "the first field left blank";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendatroc")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);

    // All filled in but the salesperson refused above: said in Portuguese,
    // naming it, the clerk back on the client, whose exit asks for it.
    enter(w->edproduto, QStringLiteral("101"));
    w->Memo1->setPlainText(QStringLiteral("ARMACAO QUEBROU"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    QTest::mouseClick(w->btgravar, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Código do Vendedor não informado: saia do Cliente e digite "
                                   "o Código do Vendedor.")});
    EXPECT_EQ(focus(), w->edcliente);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendatroc")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
}

TEST_F(TrocaReclamTest, F10AndF11OpenTheRegistriesByName) {
    // Counted through a reference, so the command has to be unregistered before this local goes
    // away.
    int products = 0;
    WindowRegistry::registerCommand(QStringLiteral("TFrmCadProdutos"),
                                    [&](QWidget*) { ++products; });
    // The quick registration leaves the client it found current and closes
    // accepted.
    WindowRegistry::registerWindow(QStringLiteral("TFrmCadClientesRes"), [&](QWidget* parent) {
        auto* d = new QDialog(parent);
        // A timer of zero fires once the dialog's event loop runs, so the code that opened it sees
        // a normal accepted close. With d as context the timer dies with the dialog.
        QTimer::singleShot(0, d, [this, d] {
            // The window takes the client from the row current in the shared clientes dataset,
            // which is why code 10 appears in the field afterwards.
            Tdm::reopenOn(db->clientes,
                          {QStringLiteral("select * from clientes where codigo = 10")});
            d->accept();
        });
        return d;
    });
    w->edcliente->setFocus();
    dialogs.answerInput(QStringLiteral("5"));
    QTest::keyClick(w->edcliente, Qt::Key_F10);
    EXPECT_EQ(w->edcliente->text(), QStringLiteral("10"));
    EXPECT_EQ(w->lbcliente->text(), QStringLiteral("JOANA D'ARC SILVA"));

    // The closed dialog had the activation; the window needs it back before a field can take the
    // focus.
    ASSERT_TRUE(qv::test::activate(*w));
    w->edproduto->setFocus();
    QTest::keyClick(w->edproduto, Qt::Key_F11);
    EXPECT_EQ(products, 1);
    WindowRegistry::unregister(QStringLiteral("TFrmCadProdutos"));
    WindowRegistry::unregister(QStringLiteral("TFrmCadClientesRes"));
}

TEST_F(TrocaReclamTest, CreditsAndDeliveryFromTheList) {
    session().logIn(QStringLiteral("ANA"));
    storedAttendance();
    EXPECT_EQ(w->medescricao->toPlainText(), QStringLiteral("LENTE RISCADA"));
    // Two rounds show that a credit is appended: EM ANALISE gains 25,00, then 10,00 after it. Each
    // F12 uses up one Yes and one typed value.
    for (const char* value : {"25", "10"}) {
        dialogs.answer(DialogResult::Yes);
        dialogs.answerInput(QString::fromLatin1(value));
        QTest::keyClick(w->DBGrid1, Qt::Key_F12);
    }
    ASSERT_TRUE(dialogs.allAnswersUsed());
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Adicionar Crédito"));
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Crédito para o Cliente"));
    const QString expected = QStringLiteral("EM ANALISE - Crédito concedido de R$ 25,00 - Crédito "
                                            "concedido de R$ 10,00");
    EXPECT_EQ(scalar(QStringLiteral("SELECT solucao FROM vendatroc")).toString(), expected);
    EXPECT_EQ(w->meresolucao->toPlainText(), expected);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'CRED/DEB'")).toInt(), 2);

    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    QTest::keyClick(w->DBGrid1, Qt::Key_F11);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Entregar o Produto"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT dataent FROM vendatroc")).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(w->DBGrid1->model()->index(0, 8).data().toString(), QStringLiteral("05/03/2025"));
}

TEST_F(TrocaReclamTest, BelowManagersTheResolutionIsOnlyRefused) {
    session().logIn(QStringLiteral("BRUNO"));
    storedAttendance();
    ASSERT_EQ(w->meresolucao->toPlainText(), QStringLiteral("EM ANALISE"));
    // Entering the memo is enough to raise the refusal, so the answer is queued before the focus
    // moves.
    dialogs.answer(DialogResult::Ok);
    w->meresolucao->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Contate a Diretoria!!!")})
        << "leaving the memo asks nothing";
    EXPECT_EQ(focus(), w->DBGrid1);

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(w->DBGrid1, Qt::Key_F12);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Contate a Diretoria!!!")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT solucao FROM vendatroc")).toString(),
              QStringLiteral("EM ANALISE"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);

    // A manager leaving the memo with a text records it.
    session().logIn(QStringLiteral("ANA"));
    // The user changed while the window was open, so rights are looked up at the action, not once
    // at opening.
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    w->meresolucao->setFocus();
    w->meresolucao->setPlainText(QStringLiteral("TROCADA"));
    // Leaving the memo is what asks and saves; the new text replaces the old one, while a credit
    // adds to it.
    w->DBGrid1->setFocus();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Registrar Resolução do Problema"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT solucao FROM vendatroc")).toString(),
              QStringLiteral("TROCADA"));
}

} // namespace
