// F10 lookups of the real windows: each pick lands in the window that asked
// for it, whatever other windows that pick the same thing are open.
#include "platform/ui/WindowRegistry.h"
#include "receivables/TFrmReceber.h"
#include "receivables/TFrmReceberImp.h"
#include "receivables/TFrmRecibo.h"
#include "registries/TFrmCadClientes.h"
#include "registries/TFrmCadfornecedores.h"
#include "routines/DocumentNumbers.h"
#include "sales/TFrmVenda.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;
using qv::test::whenModal;

namespace {

class PickersTest : public qv::test::ReceivablesFixture {
protected:
    // Presses F10 in `field` of its window and, in the registry it opens,
    // picks the first row whose name starts with `name` by Enter.
    static void pickClient(QWidget& window, QLineEdit* field, const QString& name) {
        // A failed ASSERT returns from this helper only; the calling test carries on and its later
        // expectations run.
        ASSERT_TRUE(qv::test::activate(window));
        field->setFocus();
        // The watch has to be in place before F10 is pressed, because the registry opens while
        // that key press is still being handled. The name is captured by value, so the callback
        // holds its own copy.
        auto watch = whenModal<TFrmCadClientes>([name](TFrmCadClientes* w) {
            qv::test::activate(*w);
            w->edpesquisa->setFocus();
            w->edpesquisa->setText(name);
            w->DBGrid1->setFocus();
            QTest::keyClick(w->DBGrid1, Qt::Key_Return);
            // A registry left open would keep the F10 key press from returning, so the failure is
            // recorded and the window is closed by hand.
            if (w->isVisible()) {
                ADD_FAILURE() << "the pick did not close the registry";
                w->reject();
            }
        });
        QTest::keyClick(field, Qt::Key_F10);
    }
    // A field on a hidden tab page cannot take the focus, so its page is brought forward first. If
    // no page holds the field, the current page stays.
    static void showPageOf(QTabWidget* pages, QWidget* field) {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(field))
                pages->setCurrentIndex(i);
    }
    ScriptedDialogs dialogs;
};

// All three windows stay open through all three picks, which run in the reverse of the order they
// were activated. The middle pick takes another client, 10 instead of 11, so if it landed in the
// browser that field would read 10.
TEST_F(PickersTest, EachClientPickLandsInItsOwnOpener) {
    TFrmReceber receivables;
    TFrmReceberImp listing;
    TFrmVenda browser;
    ASSERT_TRUE(qv::test::activate(receivables));
    showPageOf(receivables.PageControl1, receivables.edclienteI);
    ASSERT_TRUE(qv::test::activate(listing));
    ASSERT_TRUE(qv::test::activate(browser));

    pickClient(browser, browser.edcliente, QStringLiteral("MARIA"));
    pickClient(listing, listing.edclienteI, QStringLiteral("JOAO"));
    pickClient(receivables, receivables.edclienteI, QStringLiteral("MARIA"));

    EXPECT_EQ(browser.edcliente->text(), QStringLiteral("11"));
    EXPECT_EQ(listing.edclienteI->text(), QStringLiteral("10"));
    EXPECT_EQ(receivables.edclienteI->text(), QStringLiteral("11"));
    EXPECT_EQ(receivables.edclienteII->text(), QStringLiteral("11"))
        << "while browsing both consult fields";
    // This window has a third client field, which the pick must leave alone.
    EXPECT_TRUE(receivables.edcliente->text().isEmpty());
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PickersTest, ReceiptPaidOutPicksTheSupplierDocumentFromTheSupplierRegistry) {
    // With the table emptied first, the supplier inserted next is the only row the search can
    // find.
    run(QStringLiteral("DELETE FROM fornecedores"));
    run(QStringLiteral("INSERT INTO fornecedores (tipo, nome, cnpj, cpf) VALUES "
                       "('J', 'LENTES SA', '11222333000181', '')"));
    TFrmRecibo receipt;
    ASSERT_TRUE(qv::test::activate(receipt));
    // The paid-out choice comes before F10, since the test expects the supplier registry for that
    // kind of receipt.
    receipt.rbsaida->click();
    receipt.mecpf->setFocus();
    // The checks inside the callback run only if the registry appears; without this flag, an F10
    // that opened nothing would not be reported as such.
    bool opened = false;
    auto watch = whenModal<TFrmCadfornecedores>([&opened](TFrmCadfornecedores* w) {
        opened = true;
        qv::test::activate(*w);
        w->edpesquisa->setFocus();
        w->edpesquisa->setText(QStringLiteral("LENTES"));
        w->DBGrid1->setFocus();
        // Picks through the grid's double-click handler, called directly, where the client picks
        // use Enter.
        w->DBGrid1DblClick();
        if (w->isVisible()) {
            ADD_FAILURE() << "the pick did not close the registry";
            w->reject();
        }
    });
    QTest::keyClick(receipt.mecpf, Qt::Key_F10);
    EXPECT_TRUE(opened) << "F10 opens the supplier registry";
    // Only the digits are compared, so punctuation shown in the field does not affect the result.
    EXPECT_EQ(DocumentDigits(receipt.mecpf->text()), QStringLiteral("11222333000181"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
