// The lookup contract: the registry answers the window that opened it.
#include "platform/ui/WindowRegistry.h"
#include "registries/TFrmCadfornecedores.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using qv::test::ScriptedDialogs;

// Stand-ins of two windows that look suppliers up.
class TFrmPagar : public FormBase {
    Q_OBJECT
public:
    // Both children have the window as parent, which deletes them with itself. Only the field goes
    // into the layout; the button is there for its name and its disabled state.
    TFrmPagar() {
        edfornecedor = new QLineEdit(this);
        edfornecedor->setObjectName(QStringLiteral("edfornecedor"));
        auto* novo = new QPushButton(this);
        novo->setObjectName(QStringLiteral("btnovo"));
        novo->setEnabled(false);
        (new QVBoxLayout(this))->addWidget(edfornecedor);
    }
    QLineEdit* edfornecedor;
};

class TFrmCadProdutos : public FormBase {
    Q_OBJECT
public:
    TFrmCadProdutos() {
        edfornecedor = new QLineEdit(this);
        edfornecedor->setObjectName(QStringLiteral("edfornecedor"));
        (new QVBoxLayout(this))->addWidget(edfornecedor);
    }
    QLineEdit* edfornecedor;
};

namespace {

class PickerTest : public qv::test::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // Kept to one supplier whose name starts with LENTES, the text that the tests search for.
        run(QStringLiteral("INSERT INTO fornecedores (tipo, nome) VALUES ('J', 'LENTES SA')"));
        code = scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    }
    // Inside the modal registry: search the supplier and press Enter on it.
    static void pickWithEnter(TFrmCadfornecedores* w) {
        qv::test::activate(*w);
        // The search field gets the focus first, so that moving to the grid really leaves it, as a
        // user would.
        w->edpesquisa->setFocus();
        w->edpesquisa->setText(QStringLiteral("LENTES"));
        w->DBGrid1->setFocus();
        QTest::keyClick(w->DBGrid1, Qt::Key_Return);
        // If the pick fails, the modal window would stay open and the test would hang.
        // ADD_FAILURE() records the error without returning, so reject() still runs and frees the
        // caller.
        if (w->isVisible()) {
            ADD_FAILURE() << "the pick did not close the lookup";
            w->reject();
        }
    }
    // The generated supplier code, held as text because it is compared with the text of the
    // fields.
    QString code;
};

TEST_F(PickerTest, CodeGoesToTheWindowThatPressedF10) {
    ScriptedDialogs dialogs;
    // Both windows are open and both have an edfornecedor. A lookup that went by the fixed order
    // instead of by its caller would fill this one.
    TFrmCadProdutos products; // first in the fixed order
    TFrmPagar payables;
    products.show();
    ASSERT_TRUE(qv::test::activate(payables));

    // Has to be set up before the call below, which does not return until the modal registry
    // closes. The result is held in a variable for as long as the watch is needed.
    auto watch = qv::test::whenModal<TFrmCadfornecedores>(pickWithEnter);
    // The result tells whether something was picked: 1 here, and 0 in the last test, where the
    // lookup closes without a pick.
    EXPECT_EQ(WindowRegistry::openLookup(QStringLiteral("TFrmCadfornecedores"), &payables,
                                         {payables.edfornecedor}),
              1);
    EXPECT_EQ(payables.edfornecedor->text(), code);
    // The whole code is left selected, so typing in the field replaces it.
    EXPECT_EQ(payables.edfornecedor->selectedText(), code);
    EXPECT_TRUE(products.edfornecedor->text().isEmpty());
    EXPECT_EQ(FormBase::globalInstance(QStringLiteral("TFrmCadfornecedores")), nullptr)
        << "the lookup is released";
}

TEST_F(PickerTest, OpenedPlainlyTheRegistryPicksIntoNoWindow) {
    ScriptedDialogs dialogs;
    TFrmCadProdutos products;
    TFrmPagar payables;
    products.show();
    ASSERT_TRUE(qv::test::activate(payables));
    // The same search and Enter as in pickWithEnter(), but here the window must stay open and show
    // the row, so the callback closes it itself.
    auto watch = qv::test::whenModal<TFrmCadfornecedores>([](TFrmCadfornecedores* w) {
        qv::test::activate(*w);
        w->edpesquisa->setFocus();
        w->edpesquisa->setText(QStringLiteral("LENTES"));
        w->DBGrid1->setFocus();
        QTest::keyClick(w->DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w->PageControl1->currentIndex(), 1) << "the row is shown";
        w->reject();
    });
    EXPECT_EQ(WindowRegistry::open(QStringLiteral("TFrmCadfornecedores"), &payables),
              WindowRegistry::OpenResult::Opened);
    // Both fields stay empty, although payables was passed to open(): being the parent does not
    // make a window the receiver of a pick.
    EXPECT_TRUE(products.edfornecedor->text().isEmpty());
    EXPECT_TRUE(payables.edfornecedor->text().isEmpty());
}

TEST_F(PickerTest, NoCallerShowsTheRowAndAnEmptyListPicksNothing) {
    ScriptedDialogs dialogs;
    {
        // Opened directly, with no caller at all. The inner block destroys this window before the
        // lookup in the second half opens its own.
        TFrmCadfornecedores w;
        ASSERT_TRUE(qv::test::activate(w));
        w.edpesquisa->setText(QStringLiteral("LENTES"));
        w.DBGrid1->setFocus();
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w.PageControl1->currentIndex(), 1);
        EXPECT_EQ(w.EdCodigo->text(), code);
        EXPECT_TRUE(w.isVisible());
    }
    TFrmPagar payables;
    ASSERT_TRUE(qv::test::activate(payables));
    auto watch = qv::test::whenModal<TFrmCadfornecedores>([](TFrmCadfornecedores* w) {
        qv::test::activate(*w);
        w->edpesquisa->setFocus();
        // No supplier has this name, so the grid is empty when Enter is pressed.
        w->edpesquisa->setText(QStringLiteral("NINGUEM"));
        w->DBGrid1->setFocus();
        QTest::keyClick(w->DBGrid1, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible()) << "nothing to pick: the picker stays open";
        // Ends the modal call without a pick, which openLookup() reports as 0.
        w->BitBtn1->click();
    });
    EXPECT_EQ(WindowRegistry::openLookup(QStringLiteral("TFrmCadfornecedores"), &payables,
                                         {payables.edfornecedor}),
              0);
    EXPECT_TRUE(payables.edfornecedor->text().isEmpty());
}

} // namespace

#include "Picker_dbtest.moc"
