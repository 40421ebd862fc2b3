// The checkout window as the operator drives it: opening a sale with F8,
// item entry, cancelling an item, the payment panel, the keys that open
// other windows and the reconnection.
#include "data/ReconnectDatabase.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/TFrmCheckout.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

class CheckoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0)));
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        dm = db.get();
        for (const char* t : {"venda", "movvenda", "rastro", "fornecedores", "produtos", "clientes",
                              "vendacheques", "vendaformaspagto", "movestoque", "docreceber"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral(
            "INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) VALUES "
            "(5, 'F', 'ANA PAULA', 'ANA', 562), (1234, 'F', 'BRUNO', 'BRUNO', "
            "999999)"));
        run(QStringLiteral(
            "INSERT INTO produtos (codigo, nome, ativo, codbarra, venda) VALUES "
            "(101, 'ARMACAO A', 'S', '7891000000017', 10), (102, 'LENTE B', 'S', NULL, 25), "
            "(103, 'ESTOJO', 'N', NULL, 5), (104, 'FLANELA', 'S', NULL, 1), "
            "(105, 'OCULOS SOL', 'S', NULL, 100), (106, 'CORDAO', 'S', NULL, 47.3)"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (9, 'F', 'MARIA'), "
                           "(50, 'C', 'REDE CARTOES')"));
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL', DescMax = 4"));
        run(QStringLiteral("UPDATE formapagto SET dias = 30 WHERE codigo = 'CP'"));
        w = std::make_unique<TFrmCheckout>();
        ASSERT_TRUE(qv::test::activate(*w));
    }
    void TearDown() override {
        w.reset();
        dm = nullptr;
        Clock::reset();
    }

    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    QWidget* focus() {
        QWidget* f = QApplication::focusWidget();
        if (f && f->parentWidget() && qobject_cast<QComboBox*>(f->parentWidget()))
            return f->parentWidget();
        return f;
    }
    void key(QWidget* target, int k) {
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f ? f : target, static_cast<Qt::Key>(k));
    }
    // The clerk back from another window with a click on `field`: no field
    // of this one is left on the way, so the focus stays there, also in
    // "Unitário R$", which passes it on to "Desc R$" when entered from
    // another field of the window.
    void clickFromOutside(QWidget* field) {
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        field->setFocus(Qt::MouseFocusReason);
    }
    void openSale(const QString& code = QStringLiteral("5"),
                  const QString& date = QStringLiteral("05/03/2025")) {
        dialogs.answerInput(code);
        dialogs.answerInput(date);
        w->edcodbarra->setFocus();
        key(w->edcodbarra, Qt::Key_F8);
    }
    // Scans a code and takes the item with the keyboard alone.
    void addItem(const QString& code, const QString& quantity = QString()) {
        w->edcodbarra->setFocus();
        w->edcodbarra->setText(code);
        key(w->edcodbarra, Qt::Key_Return);
        ASSERT_EQ(focus(), w->edqtd);
        if (!quantity.isEmpty())
            w->edqtd->setText(quantity);
        key(w->edqtd, Qt::Key_Return);
        ASSERT_EQ(focus(), w->edDescP) << "the unit price is jumped over";
        key(w->edDescP, Qt::Key_Return);
    }
    QStringList listLines() {
        return w->memo_itens->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Types into a field of the payment panel and leaves it with Enter.
    void enter(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->setText(text);
        key(field, Qt::Key_Return);
    }
    void enter(QComboBox* field, const QString& text) {
        field->setFocus();
        field->setEditText(text);
        key(field, Qt::Key_Return);
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<Tdm> db;
    std::unique_ptr<TFrmCheckout> w;
};

TEST_F(CheckoutTest, F8OpensTheSaleOfTheSalesperson) {
    EXPECT_TRUE(w->P_Tela->isVisible()) << "CAIXA LIVRE until a sale is opened";
    EXPECT_EQ(w->p_loja->text(), QStringLiteral("OTICA CENTRAL"));
    openSale();
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("Digite o Código do Vendedor"));
    EXPECT_EQ(dialogs.asked()[0].prompt, QStringLiteral("Código do Vendedor"));
    EXPECT_EQ(dialogs.asked()[1].caption, QStringLiteral("Digite a Data da Venda"));
    EXPECT_EQ(dialogs.asked()[1].defaultText, QStringLiteral("05/03/2025"));

    EXPECT_TRUE(w->saleOpen());
    EXPECT_FALSE(w->P_Tela->isVisible());
    EXPECT_EQ(w->lbvenda->text(), QStringLiteral("005-000563"));
    EXPECT_EQ(w->lbcaixa->text(), QStringLiteral("ANA"));
    EXPECT_EQ(session().userName(), QStringLiteral("ANA")) << "panel 3";
    EXPECT_EQ(session().accessUser(), QStringLiteral("ADMIN")) << "no rights by nickname";
    EXPECT_EQ(session().salesperson(), QStringLiteral("5")) << "panel 6";
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultvenda FROM fornecedores WHERE codigo = 5")).toInt(),
              563);
    QSqlQuery v =
        run(QStringLiteral("SELECT vendaI, fechada, formapagto, cliente, data, local FROM venda"));
    ASSERT_TRUE(v.next());
    EXPECT_EQ(v.value(0).toString(), QStringLiteral("005-000563"));
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("N"));
    EXPECT_EQ(v.value(2).toString(), QStringLiteral("NI"));
    EXPECT_EQ(v.value(3).toInt(), 0);
    EXPECT_EQ(v.value(4).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(v.value(5).toString(), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT historico FROM rastro")).toString(),
              QStringLiteral("INICIO VENDA - 005-000563"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT obs FROM rastro")).toString(),
              QStringLiteral("1 - OTICA CENTRAL"));

    // F8 while a sale is open does nothing.
    key(w->edcodbarra, Qt::Key_F8);
    EXPECT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).toInt(), 1);
}

TEST_F(CheckoutTest, SalespersonCodesAndDates) {
    openSale(QStringLiteral("1234"));
    EXPECT_EQ(w->lbvenda->text(), QStringLiteral("1234-1000000"));
    w->LimparCaixa();

    // Codes that name no salesperson, or are no number at all: nothing is
    // written, not even the status bar.
    for (const char* code : {"99", "5 or 1=1", ""}) {
        session().logIn(QStringLiteral("ADMIN"));
        dialogs.clear();
        dialogs.answerInput(QLatin1String(code));
        dialogs.answer(DialogResult::Ok);
        key(w->edcodbarra, Qt::Key_F8);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vendedor não Cadastrado")}) << code;
        EXPECT_EQ(session().userName(), QStringLiteral("ADMIN")) << code;
        EXPECT_FALSE(w->saleOpen());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(ultvenda) FROM fornecedores")).toInt(),
              562 + 1000000);

    // A date that is no date consumes nothing.
    dialogs.clear();
    dialogs.answerInput(QStringLiteral("5"));
    dialogs.answerInput(QStringLiteral("31/02/2025"));
    dialogs.answer(DialogResult::Ok);
    key(w->edcodbarra, Qt::Key_F8);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro ao Iniciar a Venda")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultvenda FROM fornecedores WHERE codigo = 5")).toInt(),
              562);

    // Cancel on the date keeps today's.
    dialogs.clear();
    dialogs.answerInput(QStringLiteral("5"));
    dialogs.answerInput(std::nullopt);
    key(w->edcodbarra, Qt::Key_F8);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT data FROM venda WHERE vendaI = '005-000563'")).toDate(),
              QDate(2025, 3, 5));
}

TEST_F(CheckoutTest, SettingTheLastNumberByHand) {
    QAction* entry =
        w->PopupMenu1->findChild<QAction*>(QStringLiteral("AlterarNumerodaUltimaVenda1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Alterar Número da Última  Venda"));
    dialogs.answerInput(QStringLiteral("5"));
    dialogs.answerInput(QStringLiteral("100"));
    entry->trigger();
    EXPECT_EQ(dialogs.asked().back().caption, QStringLiteral("Digite o Numero da Próxima Venda"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultvenda FROM fornecedores WHERE codigo = 5")).toInt(),
              100);
    dialogs.answerInput(QStringLiteral("5"));
    dialogs.answerInput(QStringLiteral("cem"));
    dialogs.answer(DialogResult::Ok);
    entry->trigger();
    EXPECT_EQ(dialogs.texts().back(), QStringLiteral("'cem' is not a valid integer value"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultvenda FROM fornecedores WHERE codigo = 5")).toInt(),
              100);
    openSale();
    EXPECT_EQ(w->lbvenda->text(), QStringLiteral("005-000101"));
}

TEST_F(CheckoutTest, ItemsAreListedTotalledAndCancelled) {
    // No sale open yet.
    dialogs.answer(DialogResult::Ok);
    w->edcodbarra->setText(QStringLiteral("101"));
    key(w->edcodbarra, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Inicie uma Nova Venda")});
    dialogs.clear();

    openSale();
    w->edcodbarra->setText(QStringLiteral("101"));
    key(w->edcodbarra, Qt::Key_Return);
    EXPECT_EQ(w->edqtd->text(), QStringLiteral("1"));
    EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("ARMACAO A"));
    EXPECT_EQ(w->edunit->text(), QStringLiteral("10,00"));
    QTest::keyClicks(w->edqtd, QStringLiteral("2"));
    EXPECT_EQ(w->edqtd->text(), QStringLiteral("2")) << "the proposed quantity is typed over";
    key(w->edqtd, Qt::Key_Return);
    key(w->edDescP, Qt::Key_Return);
    EXPECT_EQ(listLines(), (QStringList{QStringLiteral("001 - 101 ARMACAO A"),
                                        QStringLiteral("2x10,00") + QString(11, QLatin1Char(' ')) +
                                            QStringLiteral("20,00")}));
    EXPECT_EQ(w->editens->text(), QStringLiteral("1"));
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("20,00"));
    EXPECT_EQ(focus(), w->edcodbarra);
    EXPECT_TRUE(w->edcodbarra->text().isEmpty());
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());

    addItem(QStringLiteral("102"));
    addItem(QStringLiteral("7891000000017")); // by barcode
    EXPECT_EQ(w->editens->text(), QStringLiteral("3"));
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("55,00"));

    // F5: item 2 goes; items 1 and 3 stay.
    key(w->edcodbarra, Qt::Key_F5);
    ASSERT_TRUE(w->P_Cancel->isVisible());
    EXPECT_EQ(w->editem->text(), QStringLiteral("3")) << "the last item number issued";
    w->editem->setText(QStringLiteral("2"));
    dialogs.answer(DialogResult::Yes);
    w->bt1->click();
    EXPECT_EQ(dialogs.shown().back().caption, QStringLiteral("Cancelar Item"));
    EXPECT_FALSE(w->P_Cancel->isVisible());
    const QStringList lines = listLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("001 - 101 ARMACAO A"));
    EXPECT_EQ(lines[1], QStringLiteral("2x10,00           20,00"));
    EXPECT_EQ(lines[2], QStringLiteral("003 - 101 ARMACAO A"));
    EXPECT_EQ(w->editens->text(), QStringLiteral("2"));
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("30,00"));

    addItem(QStringLiteral("104"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(seq) FROM movvenda")).toInt(), 4)
        << "numbers of cancelled items are not reused";

    // Refused products: the field is emptied and keeps the focus.
    for (const auto& [code, text] :
         {std::pair{"103", "Produto Inativo"}, std::pair{"999", "Produto não Localizado"}}) {
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->edcodbarra->setText(QLatin1String(code));
        key(w->edcodbarra, Qt::Key_Return);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(text)});
        EXPECT_EQ(focus(), w->edcodbarra);
        EXPECT_TRUE(w->edcodbarra->text().isEmpty());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda")).toInt(), 3);
}

// An item discount per unit takes the item down to 0,00 at most: one above
// its price is refused on "Desc R$", left with Enter or with F12, the item
// not written and the sale as it was; the whole price gives the item away.
TEST_F(CheckoutTest, AnItemDiscountAboveItsPriceIsRefusedOnItsField) {
    openSale();
    addItem(QStringLiteral("101"));                // 10,00
    w->edcodbarra->setText(QStringLiteral("105")); // 100,00
    key(w->edcodbarra, Qt::Key_Return);
    key(w->edqtd, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edDescP);
    QTest::keyClicks(w->edDescP, QStringLiteral("150,00"));
    const QString refusal =
        QStringLiteral("Desc R$: o desconto de 150,00 é maior que o preço do item (100,00)");
    for (const Qt::Key leaving : {Qt::Key_Return, Qt::Key_F12}) {
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        key(w->edDescP, leaving);
        EXPECT_EQ(dialogs.texts(), QStringList{refusal}) << leaving;
        EXPECT_EQ(focus(), w->edDescP) << leaving;
        EXPECT_EQ(w->edDescP->selectedText(), w->edDescP->text()) << "typed over next";
        EXPECT_EQ(w->edunit->text(), QStringLiteral("100,00"));
        EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("OCULOS SOL"));
        EXPECT_FALSE(w->P_formapagto->isVisible());
        EXPECT_EQ(w->edtotal->text(), QStringLiteral("10,00"));
        EXPECT_EQ(listLines().size(), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda")).toInt(), 1);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SUM(total) FROM movvenda")).toDouble(),
                         10.0);
    }

    // The whole price: the item goes at 0,00; one cent less at 0,01.
    dialogs.clear();
    QTest::keyClicks(w->edDescP, QStringLiteral("100,00"));
    key(w->edDescP, Qt::Key_Return);
    EXPECT_EQ(focus(), w->edcodbarra);
    w->edcodbarra->setText(QStringLiteral("105"));
    key(w->edcodbarra, Qt::Key_Return);
    key(w->edqtd, Qt::Key_Return);
    QTest::keyClicks(w->edDescP, QStringLiteral("99,99"));
    key(w->edDescP, Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QSqlQuery q =
        run(QStringLiteral("SELECT unit, total FROM movvenda WHERE seq > 1 ORDER BY seq"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 0.0);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0.01);
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("10,01"));
}

// "Qtd" takes a number above zero and at most 999.999: "-1" of a frame of
// 120,00 wrote an item of -120,00 with no word. Left with Enter, with F12,
// or changed while the clerk is on "Desc R$", it is refused on "Qtd" with
// the cursor there and what was typed kept; nothing is written.
TEST_F(CheckoutTest, AQuantityOfNothingOrLessIsRefusedOnQtd) {
    openSale();
    addItem(QStringLiteral("102"));                // 25,00
    w->edcodbarra->setText(QStringLiteral("105")); // 100,00
    key(w->edcodbarra, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edqtd);
    const auto nothingWritten = [&](const char* how) {
        EXPECT_EQ(focus(), w->edqtd) << how;
        EXPECT_EQ(w->edqtd->selectedText(), w->edqtd->text()) << how << ": typed over next";
        EXPECT_EQ(w->Memo1->toPlainText(), QStringLiteral("OCULOS SOL")) << how;
        EXPECT_FALSE(w->P_formapagto->isVisible()) << how;
        EXPECT_EQ(w->edtotal->text(), QStringLiteral("25,00")) << how;
        EXPECT_EQ(listLines().size(), 2) << how;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda")).toInt(), 1) << how;
    };
    for (const qv::test::TypedRefusal& refused : qv::test::kRefusedQuantities) {
        SCOPED_TRACE(refused.typed);
        const QString typed = QString::fromUtf8(refused.typed);
        const QString refusal = qv::test::quantityRefusal(QStringLiteral("Qtd"), refused);
        for (const Qt::Key leaving : {Qt::Key_Return, Qt::Key_F12}) {
            dialogs.clear();
            dialogs.answer(DialogResult::Ok);
            w->edqtd->setText(typed);
            key(w->edqtd, leaving);
            EXPECT_EQ(dialogs.texts(), QStringList{refusal}) << leaving;
            EXPECT_EQ(w->edqtd->text(), typed);
            nothingWritten(leaving == Qt::Key_Return ? "Enter" : "F12");
        }
        // Typed over after the exit let it go (the clerk on the discount):
        // the item is refused on the quantity all the same.
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->edqtd->setText(QStringLiteral("1"));
        key(w->edqtd, Qt::Key_Return);
        ASSERT_EQ(focus(), w->edDescP);
        w->edqtd->setText(typed);
        key(w->edDescP, Qt::Key_Return);
        EXPECT_EQ(dialogs.texts(), QStringList{refusal});
        nothingWritten("from the discount");
    }

    // A fraction goes through.
    dialogs.clear();
    w->edqtd->setText(QStringLiteral("0,5"));
    key(w->edqtd, Qt::Key_Return);
    key(w->edDescP, Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("75,00"));
    EXPECT_EQ(listLines().last(), QStringLiteral("0,5x100,00           50,00"));
}

TEST_F(CheckoutTest, EachItemHeadStandsOverItsEdit) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QLineEdit* edit : {w->edqtd, w->edunit, w->edDescP}) {
        const QLabel* head = nullptr;
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy() == edit)
                head = l;
        ASSERT_TRUE(head) << edit->objectName().toStdString();
        const int left = edit->mapTo(w.get(), QPoint(0, 0)).x();
        EXPECT_EQ(head->mapTo(w.get(), QPoint(0, 0)).x(), left) << head->text().toStdString();
        EXPECT_LE(head->sizeHint().width(), edit->width()) << head->text().toStdString();
    }
}

TEST_F(CheckoutTest, EscClearsTheScreenOrClosesTheWindow) {
    openSale();
    addItem(QStringLiteral("101"));
    key(w->edcodbarra, Qt::Key_Escape);
    EXPECT_TRUE(w->P_Tela->isVisible());
    EXPECT_FALSE(w->saleOpen());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda")).toInt(), 1)
        << "the abandoned sale keeps its items";
    EXPECT_EQ(scalar(QStringLiteral("SELECT fechada FROM venda")).toString(), QStringLiteral("N"));
    // F12 with no total does nothing; Esc with no total closes the window.
    key(w->edcodbarra, Qt::Key_F12);
    EXPECT_FALSE(w->P_formapagto->isVisible());
    key(w->edcodbarra, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CheckoutTest, WindowsNotYetAvailableSaySoAndOthersOpenByName) {
    int opened = 0;
    WindowRegistry::registerCommand(QStringLiteral("TFrmVenda"), [&](QWidget*) { ++opened; });
    key(w->edcodbarra, Qt::Key_F9);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(db->ZConnection1.isOpen()) << "dropped after the other window closed";
    WindowRegistry::unregister(QStringLiteral("TFrmVenda"));

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    key(w->edcodbarra, Qt::Key_F11);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Janela ainda não disponível")});
    // The counter's own windows open by their class names.
    const char* const counterWindows[] = {"TFrmTrocaReclam", "TFrmFechamentoVenda", "TFrmEntDev",
                                          "TFrmSangria"};
    QStringList named;
    for (const char* n : counterWindows)
        WindowRegistry::registerCommand(QLatin1String(n),
                                        [&named, n](QWidget*) { named << QLatin1String(n); });
    dialogs.clear();
    for (int k : {Qt::Key_F4, Qt::Key_F6, Qt::Key_F7})
        key(w->edcodbarra, k);
    w->PopupMenu1->findChild<QAction*>(QStringLiteral("Sangria1"))->trigger();
    EXPECT_EQ(named,
              (QStringList{QStringLiteral("TFrmTrocaReclam"), QStringLiteral("TFrmFechamentoVenda"),
                           QStringLiteral("TFrmEntDev"), QStringLiteral("TFrmSangria")}));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    for (const char* n : counterWindows)
        WindowRegistry::unregister(QLatin1String(n));

    // The audit browser needs the parameters right '5' of the operator.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    session().logIn(QStringLiteral("NINGUEM"));
    w->PopupMenu1->findChild<QAction*>(QStringLiteral("Auditoria1"))->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Acesso não Permitido")});
}

TEST_F(CheckoutTest, ReconnectionShowsTheTradeNameAgain) {
    run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA NOVA'"));
    w->PopupMenu1->findChild<QAction*>(QStringLiteral("ConectaraoServidor1"))->trigger();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(w->p_loja->text(), QStringLiteral("OTICA NOVA"));
    EXPECT_EQ(session().tradeName(), QStringLiteral("OTICA NOVA")) << "the main window's Panel2";
    w.reset();
    session().setTradeName(QString());
    EXPECT_TRUE(ReconnectDatabase());
    EXPECT_TRUE(session().tradeName().isEmpty()) << "the step went with the window";
}

// The payment panel ------------------------------------------------------

class PaymentPanelTest : public CheckoutTest {
protected:
    void openPanel(const QString& item, const QString& quantity = QString()) {
        openSale();
        addItem(item, quantity);
        key(w->edcodbarra, Qt::Key_F12);
        ASSERT_TRUE(w->P_formapagto->isVisible());
        ASSERT_EQ(focus(), w->cbformapgto);
    }
    void kindAndClient(const QString& kind) {
        enter(w->cbformapgto, kind);
        enter(w->edcliente, QStringLiteral("9"));
    }
    // "VF" for client 9 with a discount in R$ (none when empty), on to the
    // group of several kinds.
    void severalKinds(const QString& discount = QString()) {
        kindAndClient(QStringLiteral("VF - VÁRIAS FORMAS"));
        enter(w->eddescontoR, discount);
        key(w->eddescontoP, Qt::Key_Return);
        ASSERT_TRUE(w->gbformapagto->isVisible());
        ASSERT_EQ(focus(), w->cbformapgtoI);
    }
    // From the amount paid, taken as proposed, to the sale closed.
    void closeAsProposed() {
        ASSERT_EQ(focus(), w->edvlrpago);
        key(w->edvlrpago, Qt::Key_Return);
        ASSERT_EQ(focus(), w->edtroco);
        qv::test::RecordedReports reports;
        dialogs.answer(DialogResult::Yes);
        dialogs.answer(DialogResult::Ok);
        key(w->edtroco, Qt::Key_Return);
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Venda Finalizada"));
    }
    // A part of the several kinds for client 9, each field left with Enter;
    // without a value the focus is left in "Valor R$".
    void part(const QString& kind, const QString& parcelas, const QString& valor = QString()) {
        enter(w->cbformapgtoI, kind);
        enter(w->edparcelasI, parcelas);
        enter(w->edclienteI, QStringLiteral("9"));
        if (!valor.isEmpty())
            enter(w->edvalorforma, valor);
    }
};

TEST_F(PaymentPanelTest, KindShortcutsAndRefusedKinds) {
    openPanel(QStringLiteral("106"));
    EXPECT_EQ(w->edsubtotal->text(), QStringLiteral("47,30"));
    EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("47,30"));
    enter(w->cbformapgto, QStringLiteral("4"));
    EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("AC - CHEQUE VISTA"));
    EXPECT_FALSE(w->edparcelas->isVisible());
    EXPECT_FALSE(w->edcartao->isVisible());
    ASSERT_EQ(focus(), w->edcliente);

    // The client is required: the field keeps the focus until it holds one.
    const struct {
        QLineEdit* field;
        const char* typed;
        const char* message;
    } refusals[] = {{w->edcliente, "", "Preencha o cliente"},
                    {w->edcliente, "0", "Cliente Inválido"},
                    {w->edcliente, "77", "Cliente não Localizado"},
                    {w->edcartao, "", "Preencha o cartão"},
                    {w->edcartao, "0", "Cartão Inválido"},
                    {w->edcartao, "77", "Cartão não Localizado"}};
    for (const auto& r : refusals) {
        if (r.field == w->edcartao && focus() != w->edcartao) {
            enter(w->edcliente, QStringLiteral("9"));
            EXPECT_EQ(w->lbcliente->text(), QStringLiteral("MARIA"));
            enter(w->cbformapgto, QStringLiteral("2"));
            EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("CC - CARTAO CREDITO"));
            EXPECT_TRUE(w->edcartao->isVisible());
            EXPECT_TRUE(w->edparcelas->isVisible());
            EXPECT_EQ(w->edparcelas->text(), QStringLiteral("1"));
            EXPECT_EQ(w->edintervalo->text(), QStringLiteral("30"));
            key(w->edcliente, Qt::Key_Return);
            ASSERT_EQ(focus(), w->edcartao);
        }
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        enter(r.field, QLatin1String(r.typed));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(r.message)}) << r.message;
        EXPECT_EQ(focus(), r.field) << r.message;
    }
    enter(w->edcartao, QStringLiteral("50"));
    EXPECT_EQ(w->lbnomecartao->text(), QStringLiteral("REDE CARTOES"));

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    enter(w->cbformapgto, QStringLiteral("9"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma de Pagamento Inválida")});
    EXPECT_EQ(focus(), w->cbformapgto);
    w->cbformapgto->setEditText(QStringLiteral("2"));

    // Esc in an ordinary field hides the panel; the sale stays and F12 comes back.
    w->edparcelas->setFocus();
    key(w->edparcelas, Qt::Key_Escape);
    EXPECT_FALSE(w->P_formapagto->isVisible());
    EXPECT_EQ(focus(), w->edcodbarra);
    EXPECT_TRUE(w->saleOpen());
    key(w->edcodbarra, Qt::Key_F12);
    EXPECT_TRUE(w->P_formapagto->isVisible());

    // The kind kept from before is selected: a shortcut typed replaces it.
    ASSERT_EQ(focus(), w->cbformapgto);
    EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("CC - CARTAO CREDITO"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
    key(w->cbformapgto, Qt::Key_Return);
    EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("AV - DINHEIRO"));
}

// The kind boxes take what the clerk's keys type, after a click too: a key
// typed over the kind shown starts a new one, and a code that begins
// several kinds ("D") is refused on leaving, never completed into one.
TEST_F(PaymentPanelTest, AKindBoxTakesOnlyTheKindTyped) {
    openPanel(QStringLiteral("106"));
    const auto clickThenKey = [&](const QString& shown, char typed) {
        w->cbformapgto->setEditText(shown);
        QTest::mouseClick(w->cbformapgto->lineEdit(), Qt::LeftButton, {},
                          w->cbformapgto->lineEdit()->rect().center());
        ASSERT_EQ(focus(), w->cbformapgto);
        QTest::keyClick(QApplication::focusWidget(), typed);
    };
    // Over a kind of the list, or a shortcut's own text ("1" over the
    // card's shortcut is cash, not a card).
    clickThenKey(QStringLiteral("CC - CARTAO CREDITO"), '1');
    EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("1"));
    clickThenKey(QStringLiteral("CC - CARTÃO DE CRÉDITO"), 'D');
    EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("D"));
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma de Pagamento Inválida")});
    EXPECT_EQ(focus(), w->cbformapgto);
    EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("D"));

    // A code that begins one kind alone is that kind.
    w->cbformapgto->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("AV"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("AV - DINHEIRO"));
    EXPECT_EQ(focus(), w->edcliente);
}

// A kind box takes a kind of the list, its shortcut or its code, and
// refuses anything else on the field, however it begins ("AVZZ" is no
// cash, "CCX" no card); the closing reads the box again.
TEST_F(PaymentPanelTest, AKindBoxRefusesATextThatIsNoKind) {
    openPanel(QStringLiteral("106"));
    for (const char* typed : {"AVZZ", "CCX", "12", "AV - DINHEIROX"}) {
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        enter(w->cbformapgto, QLatin1String(typed));
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma de Pagamento Inválida")})
            << typed;
        EXPECT_EQ(focus(), w->cbformapgto) << typed;
        EXPECT_EQ(w->cbformapgto->currentText(), QLatin1String(typed));
    }
    dialogs.clear();
    kindAndClient(QStringLiteral("AV"));
    EXPECT_EQ(w->cbformapgto->currentText(), QStringLiteral("AV - DINHEIRO"));
    key(w->eddescontoR, Qt::Key_Return);
    key(w->eddescontoP, Qt::Key_Return);
    key(w->edvlrpago, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edtroco);
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    w->cbformapgto->setEditText(QStringLiteral("AVZZ"));
    dialogs.answer(DialogResult::Ok);
    key(w->edtroco, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma de Pagamento Inválida")})
        << "no confirmation asked";
    EXPECT_EQ(focus(), w->cbformapgto);
    EXPECT_EQ(scalar(QStringLiteral("SELECT fechada FROM venda")).toString(), QStringLiteral("N"));
}

// The discount's maximum is measured in money: 40,04 on 1.000,00 passes
// 4 %, though it shows 4,00 %; no maximum lets a discount take the total
// below zero.
TEST_F(PaymentPanelTest, ADiscountNeverPassesItsMaximumNorTheSubtotal) {
    openPanel(QStringLiteral("105"), QStringLiteral("10")); // 1.000,00
    kindAndClient(QStringLiteral("1"));
    ASSERT_EQ(focus(), w->eddescontoR);
    const struct {
        double maximum;
        TEditAlinh* field;
        const char* typed;
        const char* message;
    } refusals[] = {
        {4, w->eddescontoR, "40,04", "Desconto Superior ao Permitido"},
        {100, w->eddescontoR, "1.000,04", "Desconto Superior ao Sub-Total"},
        {200, w->eddescontoR, "1.000,04", "Desconto Superior ao Sub-Total"},
        {200, w->eddescontoP, "100,01", "Desconto Superior ao Sub-Total"},
    };
    for (const auto& r : refusals) {
        run(QStringLiteral("UPDATE parametros SET DescMax = ?"), {r.maximum});
        if (r.field == w->eddescontoP)
            w->eddescontoR->clear();
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        enter(r.field, QLatin1String(r.typed));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(r.message)}) << r.typed;
        EXPECT_EQ(focus(), r.field) << r.typed;
    }
    run(QStringLiteral("UPDATE parametros SET DescMax = 4"));
    dialogs.clear();
    w->eddescontoP->clear();
    enter(w->eddescontoR, QStringLiteral("40,00"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("960,00"));
}

// A discount refused leaves nothing behind it: no money in "Desc R$", the
// total of no discount, no change; and every exit of either field checks
// it again (a second Tab once closed 1.000,00 at 500,00 with a maximum of
// 10 %).
TEST_F(PaymentPanelTest, ARefusedDiscountIsRefusedOnEveryExit) {
    run(QStringLiteral("UPDATE parametros SET DescMax = 10"));
    openPanel(QStringLiteral("105"), QStringLiteral("10")); // 1.000,00
    kindAndClient(QStringLiteral("1"));
    ASSERT_EQ(focus(), w->eddescontoR);
    const auto tabTwice = [&](TEditAlinh* field) {
        for (int tab = 1; tab <= 2; ++tab) {
            SCOPED_TRACE(tab);
            dialogs.clear();
            dialogs.answer(DialogResult::Ok);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(dialogs.texts(),
                      QStringList{QStringLiteral("Desconto Superior ao Permitido")});
            EXPECT_EQ(focus(), field);
            EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("1.000,00"));
            EXPECT_TRUE(w->edtroco->text().isEmpty());
            EXPECT_TRUE(
                (field == w->eddescontoP ? w->eddescontoR : w->eddescontoP)->text().isEmpty());
        }
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focus(), w->eddescontoP);
    w->eddescontoP->setText(QStringLiteral("50"));
    tabTwice(w->eddescontoP);

    w->eddescontoP->clear();
    w->eddescontoR->setFocus();
    w->eddescontoR->setText(QStringLiteral("500"));
    tabTwice(w->eddescontoR);

    // A discount allowed, its change shown; then a percentage typed over
    // its own is the discount, checked as typed, and leaves nothing behind.
    dialogs.clear();
    enter(w->eddescontoR, QStringLiteral("100"));
    ASSERT_EQ(w->eddescontoP->text(), QStringLiteral("10,00"));
    key(w->eddescontoP, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edvlrpago);
    w->edvlrpago->setText(QStringLiteral("1000"));
    w->eddescontoP->setFocus();
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->edtroco->text(), QStringLiteral("100,00"));
    w->eddescontoP->setText(QStringLiteral("50"));
    tabTwice(w->eddescontoP);

    // Its own percentage left again keeps the money discount.
    w->eddescontoP->clear();
    enter(w->eddescontoR, QStringLiteral("99,99"));
    ASSERT_EQ(w->eddescontoP->text(), QStringLiteral("10,00"));
    dialogs.clear();
    key(w->eddescontoP, Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->eddescontoR->text(), QStringLiteral("99,99"));
    EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("900,01"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT fechada FROM venda")).toString(), QStringLiteral("N"));
}

TEST_F(PaymentPanelTest, DiscountPaidAmountChangeAndClosingOnce) {
    openPanel(QStringLiteral("105"), QStringLiteral("2")); // 200,00
    QSignalSpy closing(w.get(), &TFrmCheckout::saleClosing);
    kindAndClient(QStringLiteral("1"));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(focus(), w->eddescontoR) << "the subtotal is jumped over";

    dialogs.answer(DialogResult::Ok);
    enter(w->eddescontoR, QStringLiteral("10"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Desconto Superior ao Permitido")});
    EXPECT_EQ(focus(), w->eddescontoR);
    EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("200,00")) << "a refused discount shows none";
    EXPECT_TRUE(w->eddescontoP->text().isEmpty());

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    enter(w->eddescontoR, QStringLiteral("-1"));
    EXPECT_EQ(dialogs.shown().at(0).caption, QStringLiteral("Desconto Inválido"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Tente novamente")});

    dialogs.clear();
    enter(w->eddescontoR, QStringLiteral("8"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(w->eddescontoR->text(), QStringLiteral("8,00"));
    EXPECT_EQ(w->eddescontoP->text(), QStringLiteral("4,00"));
    EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("192,00"));
    // Through the percentage field and the total to the amount paid.
    key(w->eddescontoP, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edvlrpago) << "entering the total goes on to the amount paid";
    EXPECT_EQ(w->edvlrpago->text(), QStringLiteral("192,00")) << "the total is proposed";

    dialogs.answer(DialogResult::Ok);
    enter(w->edvlrpago, QStringLiteral("191,99"));
    EXPECT_EQ(dialogs.texts().back(),
              QStringLiteral("Valor de Pagamento inferior ao Total da Venda"));
    EXPECT_EQ(focus(), w->edvlrpago);
    enter(w->edvlrpago, QStringLiteral("200"));
    EXPECT_EQ(w->edvlrpago->text(), QStringLiteral("200,00"));
    EXPECT_EQ(w->edtroco->text(), QStringLiteral("8,00"));
    ASSERT_EQ(focus(), w->edtroco);
    EXPECT_EQ(closing.count(), 0);
    // Refusing the confirmation keeps the sale open on the payment panel.
    dialogs.clear();
    dialogs.answer(DialogResult::No);
    key(w->edtroco, Qt::Key_Return);
    EXPECT_EQ(dialogs.shown().at(0).caption, QStringLiteral("Fechamento da Venda"));
    EXPECT_EQ(focus(), w->cbformapgto);
    EXPECT_TRUE(w->P_formapagto->isVisible());

    // Leaving the kind field clears the discount: it is typed again.
    enter(w->eddescontoR, QStringLiteral("8"));
    EXPECT_EQ(w->eddescontoP->text(), QStringLiteral("4,00"));

    // The receipt shows a sale already committed.
    struct Receipts : qv::test::RecordedReports {
        void preview(const ReportDocument& d, QWidget* parent) override {
            inTransaction = dm->ZConnection1.inTransaction();
            RecordedReports::preview(d, parent);
        }
        bool inTransaction = true;
    } reports;
    dialogs.clear();
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    w->edtroco->setFocus();
    w->edvlrpago->setFocus();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Confirma Operação?"),
                                            QStringLiteral("Venda Finalizada")}));
    EXPECT_EQ(closing.count(), 2);
    EXPECT_EQ(closing.at(0).at(0).toString(), QStringLiteral("005-000563"));
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_FALSE(reports.inTransaction);
    const auto& receipt = reports.last().layout.pages().at(0);
    EXPECT_TRUE(receipt.find(QStringLiteral("MARIA")));
    EXPECT_EQ(receipt.texts(QStringLiteral("Summary")).mid(0, 4),
              (QStringList{QStringLiteral("DINHEIRO"), QStringLiteral("Sub Total R$"),
                           QStringLiteral(":"), QStringLiteral("200,00")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(fechada, '|', desconto, '|', total) FROM venda "
                                    "WHERE vendaI = '005-000563'"))
                  .toString(),
              QStringLiteral("S|8|192"));
    EXPECT_FALSE(w->P_formapagto->isVisible());
    EXPECT_FALSE(w->saleOpen());
    EXPECT_TRUE(w->edtotal->text().isEmpty());

    // Leaving the change field again closes nothing more.
    dialogs.clear();
    w->edtroco->setFocus();
    w->edvlrpago->setFocus();
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(PaymentPanelTest, DiscountInPercent) {
    openPanel(QStringLiteral("105"), QStringLiteral("2"));
    kindAndClient(QStringLiteral("1"));
    w->eddescontoR->clear();
    key(w->eddescontoR, Qt::Key_Return);
    enter(w->eddescontoP, QStringLiteral("3,5"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(w->eddescontoP->text(), QStringLiteral("3,50"));
    EXPECT_EQ(w->eddescontoR->text(), QStringLiteral("7,00"));
    EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("193,00"));
}

// Three post-dated cheques on 100,00: the first carries the cent left over,
// the due dates follow the kind's days.
TEST_F(PaymentPanelTest, ChequeProposals) {
    for (int dias : {30, 28}) {
        SCOPED_TRACE(dias);
        run(QStringLiteral("UPDATE formapagto SET dias = ? WHERE codigo = 'CP'"), {dias});
        // The kinds are read when the window is shown.
        w = std::make_unique<TFrmCheckout>();
        ASSERT_TRUE(qv::test::activate(*w));
        dialogs.clear();
        openPanel(QStringLiteral("105"));
        kindAndClient(QStringLiteral("5"));
        EXPECT_EQ(w->edintervalo->text(), QString::number(dias));
        enter(w->edparcelas, QStringLiteral("3"));
        key(w->eddescontoR, Qt::Key_Return);
        key(w->eddescontoP, Qt::Key_Return); // entering the total opens the cheques
        ASSERT_TRUE(w->gbcheque->isVisible());
        ASSERT_EQ(focus(), w->edbanco);
        EXPECT_EQ(w->edvlrcheque->text(), QStringLiteral("33,34"));
        EXPECT_EQ(w->mevencto->text(), QStringLiteral("04/04/2025"));
        EXPECT_EQ(w->lbvencto->text(), QStringLiteral("Vencimento 01"));

        const QStringList dates =
            dias == 30 ? QStringList{QStringLiteral("04/04/2025"), QStringLiteral("04/05/2025"),
                                     QStringLiteral("04/06/2025")}
                       : QStringList{QStringLiteral("04/04/2025"), QStringLiteral("02/05/2025"),
                                     QStringLiteral("30/05/2025")};
        const QStringList values{QStringLiteral("33,34"), QStringLiteral("33,33"),
                                 QStringLiteral("33,33")};
        w->edcheque->setText(QStringLiteral("1001"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(w->mevencto->text(), dates[i]) << i;
            EXPECT_EQ(w->edvlrcheque->text(), values[i]) << i;
            EXPECT_EQ(w->edcheque->text(), QString::number(1001 + i)) << i;
            EXPECT_EQ(w->lbvalor->text(), QStringLiteral("Valor 0%1").arg(i + 1));
            w->edcheque->setFocus();
            key(w->edcheque, Qt::Key_Return);
        }
        ASSERT_TRUE(dialogs.shown().empty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(focus(), w->edvlrpago);
        EXPECT_EQ(w->edvlrpago->text(), QStringLiteral("100,00"));
        QSqlQuery c = run(
            QStringLiteral(
                "SELECT cheque, vencto, valor FROM vendacheques WHERE venda = ? ORDER BY vencto"),
            {w->lbvenda->text()});
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(c.next());
            EXPECT_EQ(c.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")), dates[i]);
        }
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("SELECT SUM(valor) FROM vendacheques WHERE venda = ?"),
                   {w->lbvenda->text()})
                .toDouble(),
            100.0);
        key(w->edvlrpago, Qt::Key_Escape);
    }
}

// A cheque left incomplete names the blank field by its caption and puts the
// clerk on it; nothing is written until it is filled.
TEST_F(PaymentPanelTest, AnIncompleteChequeIsRefusedOnItsBlankField) {
    openPanel(QStringLiteral("105"));
    kindAndClient(QStringLiteral("5"));
    enter(w->edparcelas, QStringLiteral("2"));
    key(w->eddescontoR, Qt::Key_Return);
    key(w->eddescontoP, Qt::Key_Return);
    ASSERT_TRUE(w->gbcheque->isVisible());
    const struct {
        QLineEdit* blank;
        const char* message;
    } cases[] = {{w->edcheque, "Preencha o campo No. Cheque"},
                 {w->edvlrcheque, "Preencha o campo Valor 01"},
                 {w->mevencto, "Preencha o campo Vencimento 01"}};
    for (const auto& c : cases) {
        w->edcheque->setText(QStringLiteral("1001"));
        w->edvlrcheque->setText(QStringLiteral("50,00"));
        w->mevencto->setText(QStringLiteral("04/04/2025"));
        c.blank->clear();
        w->edcheque->setFocus();
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        key(w->edcheque, Qt::Key_Return);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(focus(), c.blank) << c.message;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendacheques")).toInt(), 0);
    }
}

// So is a kind of a sale paid in several kinds.
TEST_F(PaymentPanelTest, AnIncompleteKindIsRefusedOnItsBlankField) {
    openPanel(QStringLiteral("105"));
    severalKinds();
    enter(w->cbformapgtoI, QStringLiteral("AV - DINHEIRO"));
    enter(w->edparcelasI, QStringLiteral("1"));
    w->edclienteI->clear();
    dialogs.answer(DialogResult::Ok);
    enter(w->edvalorforma, QStringLiteral("60"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preencha o campo Cliente")});
    EXPECT_EQ(focus(), w->edclienteI);

    dialogs.clear();
    w->cbformapgtoI->setEditText(QString());
    dialogs.answer(DialogResult::Ok);
    enter(w->edvalorforma, QStringLiteral("60"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preencha o campo Forma Pagamento")});
    EXPECT_EQ(focus(), w->cbformapgtoI);

    // "Parcelas" passed over with a click on "Cliente" (the group empties it
    // after each part) or 0: a part of no instalments would bring no
    // receivable.
    for (const auto& [parcelas, message] : {std::pair{"", "Preencha o campo Parcelas"},
                                            std::pair{"0", "Parcelas deve ser maior que zero"}}) {
        dialogs.clear();
        w->cbformapgtoI->setFocus();
        w->cbformapgtoI->setEditText(QStringLiteral("CC - CARTÃO DE CRÉDITO"));
        w->edparcelasI->setText(QLatin1String(parcelas));
        enter(w->edclienteI, QStringLiteral("9"));
        dialogs.answer(DialogResult::Ok);
        enter(w->edvalorforma, QStringLiteral("60"));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(message)});
        EXPECT_EQ(focus(), w->edparcelasI) << message;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendaformaspagto")).toInt(), 0);
}

TEST_F(PaymentPanelTest, SeveralKindsRefuseAKindTwice) {
    openPanel(QStringLiteral("105"));
    severalKinds();
    EXPECT_EQ(w->edclienteI->text(), QStringLiteral("9"));

    part(QStringLiteral("AV - DINHEIRO"), QStringLiteral("1"), QStringLiteral("60"));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->edvalorforma->text(), QStringLiteral("40,00")) << "what is left is proposed";
    EXPECT_EQ(focus(), w->cbformapgtoI);

    part(QStringLiteral("AV - DINHEIRO"), QStringLiteral("1"));
    dialogs.answer(DialogResult::Ok);
    enter(w->edvalorforma, QStringLiteral("40"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma de Pagamento já Lançado")});
    EXPECT_EQ(focus(), w->cbformapgtoI);

    dialogs.clear();
    part(QStringLiteral("PI - PIX"), QStringLiteral("1"), QStringLiteral("40"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(focus(), w->edvlrpago) << "the running sum did not count the refused kind";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendaformaspagto")).toInt(), 2);
}

// The parts of a sale paid in several kinds add up to its total: a part
// above what is left is refused on its "Valor R$" with nothing written, and
// the sale closes as rows that add up to the total (200,00 + 100,00 on
// 192,00 would count 8,00 never received).
TEST_F(PaymentPanelTest, SeveralKindsNeverPassTheSaleTotal) {
    openPanel(QStringLiteral("105"), QStringLiteral("2")); // 200,00
    severalKinds(QStringLiteral("8"));                     // 192,00
    part(QStringLiteral("AV - DINHEIRO"), QStringLiteral("1"), QStringLiteral("100"));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->edvalorforma->text(), QStringLiteral("92,00"));

    // "PIX" is no kind, however it begins.
    dialogs.answer(DialogResult::Ok);
    enter(w->cbformapgtoI, QStringLiteral("PIX"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma de Pagamento Inválida")});
    EXPECT_EQ(focus(), w->cbformapgtoI);

    dialogs.clear();
    part(QStringLiteral("PI - PIX"), QStringLiteral("1"));
    for (const auto& [above, shown] : {std::pair{"100", "100,00"}, std::pair{"92,01", "92,01"}}) {
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        enter(w->edvalorforma, QLatin1String(above));
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Valor R$: o valor de %1 é maior que o restante da "
                                             "venda (92,00)")
                                  .arg(QLatin1String(shown))});
        EXPECT_EQ(focus(), w->edvalorforma) << above;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendaformaspagto")).toInt(), 1);
    }
    // The box changed behind the part's back is read again.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->cbformapgtoI->setEditText(QStringLiteral("PI - PIXX"));
    enter(w->edvalorforma, QStringLiteral("92"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma de Pagamento Inválida")});
    EXPECT_EQ(focus(), w->cbformapgtoI);

    dialogs.clear();
    w->cbformapgtoI->setEditText(QStringLiteral("PI - PIX"));
    enter(w->edvalorforma, QStringLiteral("92"));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(focus(), w->edvlrpago);
    EXPECT_EQ(w->edvlrpago->text(), QStringLiteral("192,00"));
    key(w->edvlrpago, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edtroco);
    EXPECT_EQ(w->edtroco->text(), QStringLiteral("0,00"));

    qv::test::RecordedReports reports;
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    key(w->edtroco, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Venda Finalizada"));
    EXPECT_EQ(qv::test::rowTexts(run(QStringLiteral("SELECT formapagto, subtotal, desconto, total "
                                                    "FROM venda ORDER BY formapagto"))),
              (QStringList{QStringLiteral("AV|108|8|100"), QStringLiteral("PI|92|0|92")}));
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& receipt = reports.last().layout.pages().at(0);
    EXPECT_EQ(receipt.texts(QStringLiteral("Summary")).mid(8, 4),
              (QStringList{QStringLiteral("Total R$"), QStringLiteral(":"),
                           QStringLiteral("192,00"), QStringLiteral("Valor Pago R$")}));
}

// A cheque kind among several kinds: its cheques cover what is left of the
// sale and are its part, never more; the closed rows add up to the total and
// each cheque is a title.
TEST_F(PaymentPanelTest, ChequesAmongSeveralKindsAreThePartLeft) {
    openPanel(QStringLiteral("105"), QStringLiteral("2")); // 200,00
    severalKinds();
    part(QStringLiteral("AV - DINHEIRO"), QStringLiteral("1"), QStringLiteral("50"));
    ASSERT_EQ(focus(), w->cbformapgtoI);
    // Entering "Valor R$" opens the cheques.
    part(QStringLiteral("CP - CHEQUE-PRÉ"), QStringLiteral("2"));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(w->gbcheque->isVisible());
    EXPECT_FALSE(w->gbformapagto->isVisible());
    EXPECT_EQ(w->edvlrcheque->text(), QStringLiteral("75,00")) << "half of what is left";

    w->edcheque->setText(QStringLiteral("1001"));
    w->edvlrcheque->setText(QStringLiteral("150,01"));
    w->edcheque->setFocus();
    dialogs.answer(DialogResult::Ok);
    key(w->edcheque, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Valor 01: o valor de 150,01 é maior que o restante da venda (150,00)")});
    EXPECT_EQ(focus(), w->edvlrcheque);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendacheques")).toInt(), 0);

    dialogs.clear();
    w->edvlrcheque->setText(QStringLiteral("75,00"));
    for (int i = 0; i < 2; ++i) {
        w->edcheque->setFocus();
        key(w->edcheque, Qt::Key_Return);
    }
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(focus(), w->edvlrpago);
    EXPECT_EQ(qv::test::rowTexts(run(QStringLiteral("SELECT formapagto, parcelas, cliente, valor "
                                                    "FROM vendaformaspagto ORDER BY formapagto"))),
              (QStringList{QStringLiteral("AV|1|9|50"), QStringLiteral("CP|2|9|150")}));
    key(w->edvlrpago, Qt::Key_Return);

    qv::test::RecordedReports reports;
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Ok);
    key(w->edtroco, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Venda Finalizada"));
    EXPECT_EQ(qv::test::rowTexts(
                  run(QStringLiteral("SELECT formapagto, total FROM venda ORDER BY formapagto"))),
              (QStringList{QStringLiteral("AV|50"), QStringLiteral("CP|150")}));
    EXPECT_EQ(qv::test::rowTexts(run(QStringLiteral(
                  "SELECT tipo, cheque, vencto, valor FROM docreceber ORDER BY doc"))),
              (QStringList{QStringLiteral("CP|1001|2025-04-04|75"),
                           QStringLiteral("CP|1002|2025-05-04|75")}));
}

} // namespace

namespace {

// A window of its own, modal, that takes the focus while it is open and
// closes by itself, as the counter's previews and message boxes do. The
// window manager gives the focus back to the counter only later: until
// then another window is active.
void modalTakingFocus(QWidget* parent) {
    QDialog box(parent);
    auto* edit = new QLineEdit(&box);
    QTimer::singleShot(0, &box, [&] {
        edit->setFocus();
        box.accept();
    });
    box.exec();
    static QWidget* elsewhere = [] {
        auto* w = new QLineEdit;
        w->show();
        return w;
    }();
    qv::test::activate(*elsewhere);
}

// The scripted answers, each given from such a window.
class ModalBoxes : public DialogService {
public:
    ModalBoxes(ScriptedDialogs& script, QWidget* parent) : script_(script), parent_(parent) {
        dialogs::install(this);
    }
    ~ModalBoxes() override { dialogs::install(&script_); }
    DialogResult show(const DialogRequest& r) override {
        modalTakingFocus(parent_);
        return script_.show(r);
    }
    std::optional<QString> input(const InputRequest& r) override {
        modalTakingFocus(parent_);
        return script_.input(r);
    }

private:
    ScriptedDialogs& script_;
    QWidget* parent_;
};

struct ModalPreviews : qv::test::RecordedReports {
    void preview(const ReportDocument& d, QWidget* parent) override {
        RecordedReports::preview(d, parent);
        modalTakingFocus(parent);
    }
};

} // namespace

// The counter after a sale: the preview, the question and "Venda
// Finalizada" each took the focus and gave it back. The control the keys
// go to is one the clerk can see, already before the window is active
// again (the payment panel's fields are hidden by then); with the cover on
// screen the next sale opens with F8 alone, and Tab through the covered
// fields shows no message (no amount read from an empty field).
TEST_F(PaymentPanelTest, AfterASaleF8AloneOpensTheNext) {
    openPanel(QStringLiteral("101")); // 10,00
    kindAndClient(QStringLiteral("1"));
    for (QWidget* field : std::initializer_list<QWidget*>{w->eddescontoR, w->eddescontoP})
        key(field, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edvlrpago);
    key(w->edvlrpago, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edtroco);

    ModalPreviews reports;
    {
        ModalBoxes boxes(dialogs, w.get());
        dialogs.answer(DialogResult::Yes);
        dialogs.answer(DialogResult::Ok);
        key(w->edtroco, Qt::Key_Return);
    }
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Venda Finalizada"));
    QWidget* held = w->focusWidget();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->isVisible()) << held->objectName().toStdString();
    EXPECT_EQ(held, w->edcodbarra);
    ASSERT_TRUE(qv::test::activate(*w));
    EXPECT_TRUE(w->P_Tela->isVisible());
    EXPECT_EQ(focus(), w->edcodbarra);
    const auto* hint = w->P_Tela->findChild<QLabel*>(QStringLiteral("P_TelaTecla"));
    EXPECT_TRUE(hint && hint->isVisible() && hint->text() == QStringLiteral("F8 Nova Venda"))
        << "the cover tells the key that opens a sale";

    dialogs.clear();
    for (int i = 0; i < 4; ++i) {
        key(w.get(), Qt::Key_Tab);
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(focus()->isVisible()) << focus()->objectName().toStdString();
        EXPECT_FALSE(w->P_formapagto->isAncestorOf(focus())) << focus()->objectName().toStdString();
    }
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    dialogs.answerInput(QStringLiteral("5"));
    dialogs.answerInput(QStringLiteral("05/03/2025"));
    key(w.get(), Qt::Key_F8);
    EXPECT_TRUE(w->saleOpen());
    EXPECT_FALSE(w->P_Tela->isVisible());
    EXPECT_EQ(w->lbvenda->text(), QStringLiteral("005-000564"));
    EXPECT_EQ(focus(), w->edcodbarra);
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

// F12, which the footer offers, closes the sale from the item fields too:
// after an extra Enter left the focus in the empty quantity, and with a
// product on screen, which goes into the sale first (once, whichever of
// its fields holds the focus). Inside the payment panel it changes nothing.
TEST_F(PaymentPanelTest, F12ClosesTheSaleFromEveryItemField) {
    openSale();
    addItem(QStringLiteral("101")); // 10,00
    ASSERT_EQ(focus(), w->edcodbarra);
    key(w->edcodbarra, Qt::Key_Return); // the extra Enter
    ASSERT_EQ(focus(), w->edqtd);
    key(w->edqtd, Qt::Key_F12);
    ASSERT_TRUE(w->P_formapagto->isVisible());
    EXPECT_EQ(focus(), w->cbformapgto);
    EXPECT_EQ(w->edsubtotal->text(), QStringLiteral("10,00"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // F12 again in the panel keeps what was typed there.
    enter(w->cbformapgto, QStringLiteral("1"));
    w->eddescontoR->setText(QStringLiteral("1,00"));
    key(w->edcliente, Qt::Key_F12);
    EXPECT_EQ(w->eddescontoR->text(), QStringLiteral("1,00"));
    key(focus(), Qt::Key_Escape);
    ASSERT_FALSE(w->P_formapagto->isVisible());

    // A product on screen, the focus in its quantity, its price or its discount.
    for (QLineEdit* field : {w->edqtd, w->edunit, w->edDescP}) {
        w->edcodbarra->setFocus();
        w->edcodbarra->setText(QStringLiteral("102")); // 25,00
        key(w->edcodbarra, Qt::Key_Return);
        ASSERT_EQ(focus(), w->edqtd);
        if (field == w->edDescP)
            key(w->edqtd, Qt::Key_Return);
        if (field == w->edunit)
            clickFromOutside(field);
        ASSERT_EQ(focus(), field);
        key(field, Qt::Key_F12);
        ASSERT_TRUE(w->P_formapagto->isVisible()) << field->objectName().toStdString();
        key(focus(), Qt::Key_Escape);
    }
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda")).toInt(), 4);
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("85,00"));
    EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
    EXPECT_EQ(listLines().size(), 8);

    // The cancel panel's field is no item field.
    key(w->edcodbarra, Qt::Key_F5);
    ASSERT_TRUE(w->P_Cancel->isVisible());
    key(w->editem, Qt::Key_F12);
    EXPECT_FALSE(w->P_formapagto->isVisible());
}

// An extra Enter in the empty code field puts the clerk in "Qtd" with no
// product on screen, where a price could never be typed. Whatever was typed
// there, every key out of the item fields gets out, with the sale kept and
// nothing written or said: Enter and Esc back to the code field, F5 to the
// panel that cancels an item, F12 to the payment. Esc also leaves a product
// looked up, unwritten; F5 writes it first, as F12 does.
TEST_F(PaymentPanelTest, TheClerkAlwaysGetsOutOfTheItemFields) {
    openSale();
    addItem(QStringLiteral("101")); // 10,00
    const auto saleKept = [&] {
        EXPECT_TRUE(w->saleOpen());
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->P_Tela->isVisible());
        EXPECT_EQ(w->edtotal->text(), QStringLiteral("10,00"));
        EXPECT_EQ(listLines().size(), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda")).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT fechada FROM venda")).toString(),
                  QStringLiteral("N"));
        for (QLineEdit* e : {w->edcodbarra, w->edqtd, w->edunit, w->edDescP})
            EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
        EXPECT_TRUE(dialogs.shown().empty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
    };
    // Every item field with every key that leaves it. Enter from
    // "Unitário R$" goes on to "Desc R$", as with a product on screen.
    const struct {
        const char* what;
        QLineEdit* field; // reached with no product on screen
    } fields[] = {{"Qtd", w->edqtd}, {"Unitário R$", w->edunit}, {"Desc R$", w->edDescP}};
    const struct {
        const char* what;
        Qt::Key key;
        QWidget* reached;
    } keys[] = {{"Enter", Qt::Key_Return, w->edcodbarra},
                {"Esc", Qt::Key_Escape, w->edcodbarra},
                {"F5", Qt::Key_F5, w->editem},
                {"F12", Qt::Key_F12, w->cbformapgto}};
    for (const auto& field : fields) {
        for (const auto& way : keys) {
            if (field.field == w->edunit && way.key == Qt::Key_Return)
                continue;
            SCOPED_TRACE(std::string(way.what) + " from " + field.what);
            dialogs.clear();
            w->edcodbarra->setFocus();
            if (field.field == w->edqtd)
                key(w->edcodbarra, Qt::Key_Return); // the extra Enter
            else if (field.field == w->edunit)
                clickFromOutside(w->edunit);
            else
                field.field->setFocus(); // a click
            ASSERT_EQ(focus(), field.field);
            QTest::keyClicks(field.field, QStringLiteral("2"));
            key(field.field, way.key);
            EXPECT_EQ(focus(), way.reached);
            saleKept();
            // Back to the code field for the next way.
            if (way.reached == w->editem)
                w->bt2->click();
            if (way.reached == w->cbformapgto)
                key(w->cbformapgto, Qt::Key_Escape);
            ASSERT_EQ(focus(), w->edcodbarra);
        }
    }

    // Esc leaves a product looked up without writing it, from its quantity
    // or from its price.
    for (QLineEdit* field : {w->edqtd, w->edunit}) {
        SCOPED_TRACE(field->objectName().toStdString());
        w->edcodbarra->setText(QStringLiteral("105"));
        key(w->edcodbarra, Qt::Key_Return);
        ASSERT_EQ(focus(), w->edqtd);
        if (field == w->edunit)
            clickFromOutside(field);
        ASSERT_EQ(focus(), field);
        key(field, Qt::Key_Escape);
        EXPECT_EQ(focus(), w->edcodbarra);
        EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
        saleKept();
    }

    // F5 writes the item on screen first, and proposes it to be cancelled.
    w->edcodbarra->setText(QStringLiteral("102")); // 25,00
    key(w->edcodbarra, Qt::Key_Return);
    key(w->edqtd, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edDescP);
    key(w->edDescP, Qt::Key_F5);
    EXPECT_TRUE(w->P_Cancel->isVisible());
    EXPECT_EQ(w->editem->text(), QStringLiteral("2"));
    EXPECT_EQ(w->edtotal->text(), QStringLiteral("35,00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda")).toInt(), 2);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// Another kind chosen after a discount was taken clears the discount, and
// "Total Geral" with it: the sale closes at its subtotal, as the fields say.
TEST_F(PaymentPanelTest, AnotherKindTakesTheDiscountOffTheTotal) {
    openPanel(QStringLiteral("105"), QStringLiteral("2")); // 200,00
    kindAndClient(QStringLiteral("1"));
    enter(w->eddescontoR, QStringLiteral("8"));
    ASSERT_EQ(w->edTotalGeral->text(), QStringLiteral("192,00"));
    enter(w->cbformapgto, QStringLiteral("PI"));
    EXPECT_TRUE(w->eddescontoR->text().isEmpty());
    EXPECT_TRUE(w->eddescontoP->text().isEmpty());
    EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("200,00"));

    // On through the fields with Enter.
    for (int i = 0; i < 6 && focus() != w->edvlrpago; ++i)
        key(focus(), Qt::Key_Return);
    ASSERT_EQ(focus(), w->edvlrpago);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->edvlrpago->text(), QStringLiteral("200,00"));
    closeAsProposed();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(fechada, '|', formapagto, '|', desconto, '|', "
                                    "total) FROM venda"))
                  .toString(),
              QStringLiteral("S|PI|0|200"));
}

// A sale of nothing on a kind paid on term is paid at once: the panel goes
// on to the amount paid (no cheques, no parts) and the closing writes no
// title of 0,00; a total of a few centavos is not split into more titles
// than it has centavos, nor is a sale of nothing split among several kinds.
TEST_F(PaymentPanelTest, ASaleOfNothingWritesNoTitles) {
    run(QStringLiteral("UPDATE parametros SET DescMax = 100"));
    openPanel(QStringLiteral("104")); // 1,00
    // Several kinds of nothing: one kind pays it.
    kindAndClient(QStringLiteral("VF"));
    enter(w->eddescontoR, QStringLiteral("1"));
    dialogs.answer(DialogResult::Ok);
    key(w->eddescontoP, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Venda sem valor a pagar: escolha uma só forma de pagamento")});
    EXPECT_EQ(focus(), w->cbformapgto);
    EXPECT_FALSE(w->gbformapagto->isVisible());

    dialogs.clear();
    kindAndClient(QStringLiteral("NP"));
    ASSERT_EQ(focus(), w->edparcelas);
    enter(w->edparcelas, QStringLiteral("3"));
    dialogs.answer(DialogResult::Ok);
    enter(w->eddescontoR, QStringLiteral("0,98"));
    key(w->eddescontoP, Qt::Key_Return);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Parcelas: 3 parcelas de um total de 0,02 dariam parcelas de 0,00")});
    EXPECT_EQ(focus(), w->edparcelas);

    dialogs.clear();
    enter(w->eddescontoR, QStringLiteral("1"));
    EXPECT_EQ(w->edTotalGeral->text(), QStringLiteral("0,00"));
    key(w->eddescontoP, Qt::Key_Return);
    ASSERT_EQ(focus(), w->edvlrpago);
    EXPECT_FALSE(w->gbcheque->isVisible());
    EXPECT_FALSE(w->gbformapagto->isVisible());
    closeAsProposed();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(fechada, '|', formapagto, '|', total) FROM "
                                    "venda"))
                  .toString(),
              QStringLiteral("S|NP|0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber")).toInt(), 0);
}
