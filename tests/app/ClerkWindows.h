#pragma once
// The windows of every kind a clerk types figures into, opened where the
// clerk types: the shop of the stock tests, with what the other windows need
// besides (the till and a bank account, a salesperson with a sale counter, a
// client and a service), and the steps that bring each window to a field.
#include "platform/files/DataFolder.h"
#include "sales/TFrmCheckout.h"
#include "serviceorders/TFrmPreVenda.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace qv::test {

class ClerkWindowsTest : public StockFixture {
protected:
    void SetUp() override {
        StockFixture::SetUp();
        // The NF-e window keeps its settings file in the data folder.
        SetDataFolder(folder.path());
        for (const char* t : {"financeiro", "contascorrente", "contascorrente_saldo", "venda",
                              "movvenda", "pedidos", "movpedido"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                           "('BB1', 'BANCO DO BRASIL'), ('CX', 'CAIXA')"));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) "
                           "VALUES (5, 'F', 'ANA PAULA', 'ANA', 562)"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, servico, undint, undext, qtdemb, "
                           "venda, vlroticas, ativo) VALUES "
                           "(201, 'AJUSTE DE ARMACAO', 'S', 'UN', 'UN', 1, 50, 40, 'S')"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (10, 'F', "
                           "'JOAO DA SILVA')"));
        run(QStringLiteral("UPDATE parametros SET DescMax = 100"));
    }
    void TearDown() override {
        SetDataFolder(QString());
        StockFixture::TearDown();
    }
    // Leaves `field` for `next` with `typed` in it: `refusal` alone is said,
    // the clerk is back on the field with what was typed there, selected,
    // and the rows `stored` counts (empty: none) are still `before`.
    void expectRefusedOnField(QLineEdit* field, QWidget* next, const QString& typed,
                              const QString& refusal, const QString& stored, int before) {
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        field->setFocus();
        field->setText(typed);
        next->setFocus();
        EXPECT_EQ(dialogs.texts(), QStringList{refusal});
        EXPECT_EQ(focused(), field->objectName()) << "the clerk is back on the field";
        EXPECT_TRUE(wholeTextSelected());
        EXPECT_EQ(field->text(), typed) << "what was typed stays";
        if (!stored.isEmpty()) {
            EXPECT_EQ(count(stored), before) << "nothing stored";
        }
    }
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
};

// How to open a window and bring it to where the clerk types into a field.
using WindowOpener = std::function<std::unique_ptr<QWidget>(ScriptedDialogs&)>;

inline void press(QWidget& w, const char* button) {
    auto* b = w.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

// Opens `W` and presses its "Novo".
template <class W> std::unique_ptr<QWidget> openedForNew(ScriptedDialogs&) {
    auto w = std::make_unique<W>();
    EXPECT_TRUE(activate(*w));
    press(*w, "btnovo");
    return w;
}

// Opens `W` as it shows.
template <class W> std::unique_ptr<QWidget> shown(ScriptedDialogs&) {
    auto w = std::make_unique<W>();
    EXPECT_TRUE(activate(*w));
    return w;
}

// Leaves a field of a window for `next` with `text` typed in it.
inline void type(QWidget& w, const char* field, const QString& text, const char* next) {
    auto* e = w.findChild<QWidget*>(QLatin1String(field));
    e->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(e))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(e))
        combo->setEditText(text);
    w.findChild<QWidget*>(QLatin1String(next))->setFocus();
}

// The check-out with a sale of salesperson 5 open and the frame 8 scanned:
// the clerk is on the item's quantity.
inline std::unique_ptr<QWidget> checkoutSale(ScriptedDialogs& dialogs) {
    auto w = std::make_unique<TFrmCheckout>();
    EXPECT_TRUE(activate(*w));
    dialogs.answerInput(QStringLiteral("5"));
    dialogs.answerInput(QStringLiteral("05/03/2024"));
    w->edcodbarra->setFocus();
    QTest::keyClick(w->edcodbarra, Qt::Key_F8);
    w->edcodbarra->setText(QStringLiteral("8"));
    QTest::keyClick(w->edcodbarra, Qt::Key_Return);
    return w;
}

// A new service order.
inline std::unique_ptr<QWidget> serviceOrder(ScriptedDialogs& dialogs) {
    auto w = std::make_unique<TFrmPreVenda>();
    EXPECT_TRUE(activate(*w));
    dialogs.answer(DialogResult::Yes);
    w->NovaOS1->trigger();
    return w;
}

// A new service order with service 201 chosen: the clerk is on its
// quantity.
inline std::unique_ptr<QWidget> serviceOrderItem(ScriptedDialogs& dialogs) {
    std::unique_ptr<QWidget> w = serviceOrder(dialogs);
    auto& order = static_cast<TFrmPreVenda&>(*w);
    order.edcliente->setFocus();
    order.edcliente->setText(QStringLiteral("10"));
    order.edservico->setFocus();
    order.edservico->setText(QStringLiteral("201"));
    order.edqtd->setFocus();
    return w;
}

// Shows every page (of a tab control or a stack) the control lies on.
inline void showPagesOf(QWidget* control) {
    for (QWidget* page = control; page && page->parentWidget(); page = page->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
            else
                stack->setCurrentWidget(page);
        }
    }
}

// A window opened where the clerk types into `field`, with the control the
// clerk goes to next, both on their pages shown; null controls when the
// window has no such names.
struct OpenedAt {
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QWidget* next = nullptr;
};
inline OpenedAt openAt(ScriptedDialogs& dialogs, const WindowOpener& open, const char* field,
                       const char* next) {
    dialogs.clear();
    OpenedAt o{open(dialogs)};
    EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    o.field = o.window->findChild<QLineEdit*>(QLatin1String(field));
    o.next = o.window->findChild<QWidget*>(QLatin1String(next));
    if (o.field && o.next) {
        showPagesOf(o.field);
        showPagesOf(o.next);
    }
    dialogs.clear();
    return o;
}

} // namespace qv::test
