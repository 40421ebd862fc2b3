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
#include "routines/AmountBounds.h"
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
// in Portuguese and naming the field, on the field and by the issue's own
// reading before anything is built; "1.000" is a thousand, as every
// quantity reads; none typed declares none.
TEST_F(QuantityFieldsTest, TheNotesVolumesAreAWholeNumber) {
    nfe::TfEnvioNfe w;
    ASSERT_TRUE(test::activate(w));
    test::showPagesOf(w.edqtdtransp);
    expectRefusedOnField(w.edqtdtransp, w.edespecietransp, QStringLiteral("1,5"),
                         QStringLiteral("Quantidade: '1,5' não é um número inteiro"), QString(), 0);
    dialogs.clear();
    test::type(w, "edqtdtransp", QStringLiteral("1.000"), "edespecietransp");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    nfe::IssuingFields f;
    const struct {
        const char* typed;
        const char* refusal; // empty: read
    } cases[] = {{"", ""},
                 {"3", ""},
                 {"1.000", ""},
                 {"1,5", "Quantidade: '1,5' não é um número inteiro"},
                 {"-3", "Quantidade inválida: informe um número maior que zero e até 999.999"}};
    for (const auto& c : cases) {
        f.edqtdtransp = QString::fromUtf8(c.typed);
        const FieldRefusal r = nfe::NfeIssue::volumesRefusal(f);
        EXPECT_EQ(r.message, QString::fromUtf8(c.refusal)) << c.typed;
        EXPECT_EQ(r.field, r ? QStringLiteral("Quantidade") : QString()) << c.typed;
    }
    f.edqtdtransp = QStringLiteral("1.000");
    EXPECT_EQ(ReadTypedCount(QStringLiteral("Quantidade"), f.edqtdtransp), 1000);
}

// The note's weights, in kilograms: none (empty, or the 0 the window starts
// with) or a weight above zero with at most three decimals, up to what the
// note's layout holds. Anything else is refused on leaving its field, in
// Portuguese and naming it, the clerk back on it, and by the issue's own
// reading before anything is built.
TEST_F(QuantityFieldsTest, TheNotesWeightsAreRefusedOnTheirFields) {
    nfe::TfEnvioNfe w;
    ASSERT_TRUE(test::activate(w));
    const struct {
        QLineEdit* field;
        const char* caption;
        QString nfe::IssuingFields::*typed;
    } weights[] = {{w.edpesoBtransp, "Peso Bruto", &nfe::IssuingFields::edpesoBtransp},
                   {w.edpesoLtransp, "Peso Líquido", &nfe::IssuingFields::edpesoLtransp}};
    const test::TypedRefusal refused[] = {
        {"-5", " inválido: informe um peso maior que zero e até 999.999.999.999,999 kg"},
        {"1.000.000.000.000",
         " inválido: informe um peso maior que zero e até 999.999.999.999,999 kg"},
        {"abc", ": 'abc' não é um número válido (use o formato 1.234,56)"},
        {"1e3", ": '1e3' não é um número válido (use o formato 1.234,56)"},
        {"1,2345", ": '1,2345' tem mais de três casas decimais (use o formato 1.234,567)"},
    };
    for (const auto& weight : weights) {
        SCOPED_TRACE(weight.caption);
        const QString caption = QString::fromUtf8(weight.caption);
        EXPECT_EQ(weight.field->text(), QStringLiteral("0")) << "the window starts at 0";
        test::showPagesOf(weight.field);
        for (const test::TypedRefusal& r : refused) {
            SCOPED_TRACE(r.typed);
            const QString message = caption + QString::fromUtf8(r.refusal);
            expectRefusedOnField(weight.field, w.edmarcatransp, QString::fromUtf8(r.typed), message,
                                 QString(), 0);
            nfe::IssuingFields f;
            f.*weight.typed = QString::fromUtf8(r.typed);
            const FieldRefusal step = nfe::NfeIssue::volumesRefusal(f);
            EXPECT_EQ(step.field, caption);
            EXPECT_EQ(step.message, message);
        }
        for (const char* taken : {"", "0", "12,5", "999.999.999.999,999"}) {
            SCOPED_TRACE(taken);
            dialogs.clear();
            weight.field->setFocus();
            weight.field->setText(QString::fromUtf8(taken));
            w.edmarcatransp->setFocus();
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
            EXPECT_EQ(test::focused(), QStringLiteral("edmarcatransp"));
        }
    }
}

} // namespace
