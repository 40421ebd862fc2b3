// Every quantity field a clerk types into reads the one way: a number above
// zero and at most 999.999 ("-1" of a frame at the check-out took its price
// off the sale and put it back into stock). Leaving the field with anything
// else is refused by the field's caption, the clerk back on the field with
// the text selected as typed, and nothing is stored; "2" goes through. (The
// stock window refuses its quantity at "Gravar", a return's quantity is
// asked in a box: their own tests show them.)
#include "nfe/issuing/NfeIssue.h"
#include "nfe/issuing/TfEnvioNfe.h"
#include "registries/TFrmCadProdutos.h"
#include "stock/TFrmNotasFiscais.h"
#include "tests/app/ClerkWindows.h"
#include "tests/support/Refusals.h"

#include <QApplication>
#include <QLineEdit>
#include <memory>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

using QuantityFieldsTest = test::ClerkWindowsTest;

// One quantity field of one window: how to open the window and bring it to
// where the clerk types the quantity, the field and its caption, where the
// clerk goes next, and what a save of the field would have written.
struct QuantityField {
    const char* window;
    test::WindowOpener open;
    const char* field;
    const char* caption;
    const char* next;
    const char* stored; // a count of the rows a save writes; empty when none
};

// The entry note 10 of supplier 12 with a new item of frame 8: the clerk is
// on its quantity.
std::unique_ptr<QWidget> noteItem(ScriptedDialogs&) {
    dm->ZConnection1.run(
        QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, emissao, recepcao, "
                       "vlrcontabil) VALUES ('10', 'E', 12, '2024-03-05', '2024-03-05', 1000)"),
        {});
    auto w = std::make_unique<TFrmNotasFiscais>();
    EXPECT_TRUE(test::activate(*w));
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    w->btnovoE->click();
    test::type(*w, "edproduto", QStringLiteral("8"), "edqtd");
    return w;
}

const QuantityField kQuantityFields[] = {
    {"Check-out", test::checkoutSale, "edqtd", "Qtd", "edDescP", "SELECT COUNT(*) FROM movvenda"},
    {"O.S.", test::serviceOrderItem, "edqtd", "QTD", "edunit", "SELECT COUNT(*) FROM movpedido"},
    {"Notas Fiscais, itens", noteItem, "edqtd", "QTD", "cbunidade",
     "SELECT COUNT(*) FROM movestoque"},
    {"Produtos", test::openedForNew<TFrmCadProdutos>, "Edqtd", "Qtd. Embalagem", "edundint",
     "SELECT COUNT(*) FROM produtos"},
    {"NF-e, volumes", test::shown<nfe::TfEnvioNfe>, "edqtdtransp", "Quantidade", "edespecietransp",
     ""},
};

TEST_F(QuantityFieldsTest, NothingOrLessOrPastTheLargestIsRefusedOnTheField) {
    for (const QuantityField& q : kQuantityFields) {
        SCOPED_TRACE(q.window);
        auto [w, field, next] = test::openAt(dialogs, q.open, q.field, q.next);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(field->isEnabled() && field->isVisible());
        const QString stored = QLatin1String(q.stored);
        const int before = stored.isEmpty() ? 0 : count(stored);

        for (const test::TypedRefusal& refused : test::kRefusedQuantities) {
            SCOPED_TRACE(refused.typed);
            expectRefusedOnField(field, next, QString::fromUtf8(refused.typed),
                                 test::quantityRefusal(QString::fromUtf8(q.caption), refused),
                                 stored, before);
        }

        dialogs.clear();
        field->setText(QStringLiteral("2"));
        next->setFocus();
        EXPECT_TRUE(dialogs.texts().isEmpty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_NE(test::focused(), QLatin1String(q.field));
        EXPECT_EQ(field->text(), QStringLiteral("2"));
        w.reset();
    }
}

// The note counts whole volumes: a fraction is refused as no whole number,
// on the field, and by the issue's own reading before anything is built;
// none typed declares none.
TEST_F(QuantityFieldsTest, TheNotesVolumesAreAWholeNumber) {
    nfe::TfEnvioNfe w;
    ASSERT_TRUE(test::activate(w));
    test::showPagesOf(w.edqtdtransp);
    dialogs.answer(DialogResult::Ok);
    test::type(w, "edqtdtransp", QStringLiteral("1,5"), "edespecietransp");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("'1,5' is not a valid integer value")});
    EXPECT_EQ(test::focused(), QStringLiteral("edqtdtransp"));

    nfe::IssuingFields f;
    const struct {
        const char* typed;
        const char* refusal; // empty: read
    } cases[] = {{"", ""},
                 {"3", ""},
                 {"1,5", "'1,5' is not a valid integer value"},
                 {"-3", "Quantidade inválida: informe um número maior que zero e até 999.999"}};
    for (const auto& c : cases) {
        f.edqtdtransp = QString::fromUtf8(c.typed);
        const FieldRefusal r = nfe::NfeIssue::volumesRefusal(f);
        EXPECT_EQ(r.message, QString::fromUtf8(c.refusal)) << c.typed;
        EXPECT_EQ(r.field, r ? QStringLiteral("Quantidade") : QString()) << c.typed;
    }
}

} // namespace
