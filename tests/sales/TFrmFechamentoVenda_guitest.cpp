// The sales closing window as the operator drives it: the field checks,
// the discount list, the full closing on the roll printer with its
// previews in order, and the seller's name in the product titles.
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/ui/TEditAlinh.h"
#include "sales/TFrmFechamentoVenda.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

// Runs the sales closing window over a small set of sales for one day and checks its dialogs, its
// previews and the rows it writes. The fixture fills the tables, pins the clock to that day and
// opens the window, whose dates then default to it. Tests set fields and call the window's
// handlers directly; reports are captured as laid out pages instead of being printed. Captures
// pile up within a test, so one that runs the closing more than once notes the count beforehand
// and looks at the previews from there on.
class FechamentoVendaTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(18, 0, 0)));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        dm = db.get();
        for (const char* t : {"venda", "financeiro", "fornecedores", "clientes", "produtos",
                              "movestoque", "contascorrente_saldo"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Without a logo, this name is what must head the closings on the roll.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL'"));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES "
                           "(5, 'F', 'ANA PAULA', 'ANA'), (6, 'F', 'BRUNO', 'BRUNO')"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (9, 'F', 'MARIA')"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (101, 'ARMACAO A')"));
        // Three numbered sales and one without a number. The two AV sales add up to 120 + 80 =
        // 200, and the CC sale has 20 off 200, exactly 10%. The unnumbered one is there to be
        // dropped when the window opens.
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, vendedor, subtotal, desconto, total, "
            "fechada, data) VALUES "
            "('005-000001', 'AV', 9, 5, 120, 0, 120, 'S', '2025-03-05'), "
            "('005-000002', 'AV', 9, 5, 80, 0, 80, 'S', '2025-03-05'), "
            "('006-000001', 'CC', 9, 6, 200, 20, 180, 'S', '2025-03-05'), "
            "('', 'AV', 9, 6, 1, 0, 1, 'N', '2025-03-05')"));
        // Seller 5 has one SV line and one SB line at price zero, so a closing for ANA has
        // something for both kinds of product listing; seller 6 has a single SV line.
        run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, VlrUnit, "
            "VlrTotal, vendedor) VALUES "
            "('005-000001', 9, 101, '2025-03-05', 'SV', 1, 120, 120, 5), "
            "('006-000001', 9, 101, '2025-03-05', 'SV', 1, 200, 200, 6), "
            "('005-000002', 9, 101, '2025-03-05', 'SB', 1, 0, 0, 5)"));
        w = std::make_unique<TFrmFechamentoVenda>();
        ASSERT_TRUE(qv::test::activate(*w));
    }
    void TearDown() override {
        // The window is destroyed while dm still points at the database.
        w.reset();
        dm = nullptr;
        Clock::reset();
    }
    QSqlQuery run(const QString& sql) { return db->ZConnection1.run(sql); }
    QVariant scalar(const QString& sql) { return db->ZConnection1.scalar(sql); }
    // Returns the text of the first element named "title", going page by page, or an empty string
    // when the report has none.
    static QString titleOf(const RecordedReports::Shown& s) {
        for (const auto& p : s.layout.pages())
            for (const auto& e : p.entries)
                if (e.element == QLatin1String("title"))
                    return e.text;
        return QString();
    }
    // Passing the number of previews seen before a run as from gives the titles of that run alone,
    // in the order they were shown.
    QStringList titles(size_t from = 0) {
        QStringList out;
        for (size_t i = from; i < previews.shown().size(); ++i)
            out << titleOf(previews.shown()[i]);
        return out;
    }

    ScriptedDialogs dialogs;
    RecordedReports previews;
    std::unique_ptr<Tdm> db;
    std::unique_ptr<TFrmFechamentoVenda> w;
};

TEST_F(FechamentoVendaTest, OpensOnTodayWithTheListsAndDropsUnnumberedSales) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Fechamento de Vendas"));
    EXPECT_EQ(w->medatainicial->text(), QStringLiteral("05/03/2025"));
    EXPECT_EQ(w->medatafinal->text(), QStringLiteral("05/03/2025"));
    EXPECT_GE(w->cboperador->findText(QStringLiteral("ANA")), 0);
    EXPECT_GE(w->cbformapgto->findText(QStringLiteral("DINHEIRO")), 0);
    // SetUp inserted one such sale before building the window, so opening it is what removed the
    // row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE vendaI = ''")).toInt(), 0);
    // The roll printer is the default, which the tests that do not choose a printer rely on.
    EXPECT_TRUE(w->rbT->isChecked());
    EXPECT_FALSE(w->cbLocal->isVisible());
}

TEST_F(FechamentoVendaTest, DiscountListOnThePageWhateverThePrinter) {
    // The CC sale sits exactly on this limit, so the check below also shows that a discount equal
    // to the limit is listed.
    w->eddescp->setText(QStringLiteral("10"));
    w->bt1Click();
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(previews.shown().size(), 1u);
    const auto& shown = previews.last();
    EXPECT_EQ(titleOf(shown),
              QStringLiteral("Vendas com Desconto Superior a 10% em 05/03/2025 à 05/03/2025"));
    // 215.9 mm is 8.5 inches, the width of letter paper, although the roll printer is still
    // selected.
    EXPECT_NEAR(shown.layout.pages().front().size.width(), 215.9, 0.1) << "letter page";
    const QStringList rows = shown.layout.texts(QStringLiteral("Detail"));
    EXPECT_TRUE(rows.contains(QStringLiteral("006-000001")));
    EXPECT_FALSE(rows.contains(QStringLiteral("005-000001")));
    // SetUp leaves descp out, so the percentage is worked out by the run and stored on the sale:
    // 20 / 200 = 10%.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT descp FROM venda WHERE vendaI = '006-000001'")).toDouble(),
        10.0);
    // 120 + 80 from the two AV sales; the CC sale's 180 is not part of it.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT credito FROM financeiro WHERE conta = 'CX'")).toDouble(),
        200.0);
}

TEST_F(FechamentoVendaTest, FullClosingOnTheRollInOrderAndTheSellerOnce) {
    w->cboperador->setEditText(QStringLiteral("ANA"));
    // The second pass repeats the closing in the same window. It must give the same six titles,
    // with the seller's name still appearing once in each product title, and must not enter the
    // cash twice.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const size_t from = previews.shown().size();
        w->bt1Click();
        ASSERT_TRUE(dialogs.shown().empty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        const QString period = QStringLiteral("05/03/2025 à 05/03/2025");
        const QString seller = QStringLiteral(" - Vendedor(a): ANA");
        // The whole list is compared, so a missing, extra or misplaced preview fails here.
        EXPECT_EQ(titles(from),
                  (QStringList{QStringLiteral("Vendas do Período de ") + period,
                               QStringLiteral("Vendas do Período de ") + period,
                               QStringLiteral("Produtos Vendidos em ") + period + seller,
                               QStringLiteral("BONIFICAÇÃO EM ") + period + seller,
                               QStringLiteral("Produtos Vendidos em ") + period + seller,
                               QStringLiteral("Relatório do Caixa em: ") + period}));
        const auto& first = previews.shown()[from];
        EXPECT_TRUE(first.layout.pages().front().find(QStringLiteral("OPERADOR(A): ANA")));
        EXPECT_NEAR(first.layout.pages().front().size.width(), 80, 0.1) << "80 mm roll";
        // The shop has no logo: its name heads each closing on the roll,
        // above the title, as on the sale receipt.
        int onTheRoll = 0;
        // Previews wider than the 80 mm roll are passed over; the small margin allows for rounding
        // in the page width.
        for (size_t i = from; i < previews.shown().size(); ++i) {
            const auto& page = previews.shown()[i].layout.pages().front();
            if (page.size.width() > 80.1)
                continue;
            ++onTheRoll;
            const auto* name = page.find(QStringLiteral("OTICA CENTRAL"));
            ASSERT_TRUE(name) << titleOf(previews.shown()[i]).toStdString();
            EXPECT_TRUE(name->font.bold);
            // The shop's name must end at or above the top of the title, so the two cannot
            // overlap.
            EXPECT_LE(name->rect.bottom(), page.find(titleOf(previews.shown()[i]))->rect.top());
        }
        // Keeps the loop from passing without checking anything: at least five of the six previews
        // must be on the roll.
        EXPECT_GE(onTheRoll, 5);
    }
    // One row after two passes: closing the same period again does not add a second entry.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE historico = "
                                    "'VLR REF VENDA DINHEIRO'"))
                  .toInt(),
              1);
}

// A long product name prints whole in the product listings, on the page
// and on the roll, and on the page it stops short of the unit beside it.
TEST_F(FechamentoVendaTest, ProductNamesPrintWholeClearOfTheUnit) {
    const QString name =
        QStringLiteral("ARMACAO ACETATO PRETO FOSCO TAMANHO 52 COM ESTOJO RIGIDO E FLANELA");
    // Product 101 is the single row, so any item listed carries this long name.
    run(QStringLiteral("UPDATE produtos SET nome = '%1'").arg(name));
    // SetUp leaves the unit empty; without a value there would be nothing beside the name to
    // collide with.
    run(QStringLiteral("UPDATE movestoque SET und = 'UN'"));
    // Runs the closing once for each printer choice, first the page and then the roll, in the same
    // window.
    for (QRadioButton* printer : {w->rbL, w->rbT}) {
        SCOPED_TRACE(printer->objectName().toStdString());
        printer->setChecked(true);
        const size_t from = previews.shown().size();
        w->bt1Click();
        int listings = 0;
        for (size_t i = from; i < previews.shown().size(); ++i) {
            const auto& shown = previews.shown()[i];
            if (!titleOf(shown).startsWith(QStringLiteral("Produtos Vendidos")))
                continue;
            ++listings;
            const auto& page = shown.layout.pages().front();
            QMap<int, QStringList> names; // by printing of the detail band
            QMap<int, double> nameRight, unitLeft;
            for (const auto& e : page.entries) {
                if (e.band != QLatin1String("Detail"))
                    continue;
                // A long name may be laid out in several pieces. They are gathered in order for
                // each printing of the band, and the furthest right edge among them is kept.
                if (e.kind == QLatin1String("memo")) {
                    names[e.bandInstance] << e.text;
                    nameRight[e.bandInstance] =
                        std::max(nameRight.value(e.bandInstance), e.rect.right());
                } else if (e.text == QLatin1String("UN")) {
                    unitLeft[e.bandInstance] = e.rect.left();
                }
            }
            // With no names found, the loop below would pass without comparing anything.
            ASSERT_FALSE(names.isEmpty());
            for (auto it = names.cbegin(); it != names.cend(); ++it) {
                // Joining the pieces with a space restores the name when it was broken between
                // words; a cut or lost word makes the comparison fail.
                EXPECT_EQ(it.value().join(QLatin1Char(' ')), name);
                // The edges are compared just where a unit was printed in the same band, so a
                // listing without that column is still checked for the full name.
                if (unitLeft.contains(it.key())) {
                    EXPECT_LT(nameRight.value(it.key()), unitLeft.value(it.key()));
                }
            }
        }
        // At least one product listing must have been checked for the printer chosen.
        EXPECT_GE(listings, 1);
    }
}

TEST_F(FechamentoVendaTest, FieldChecks) {
    struct Case {
        const char* start;
        const char* end;
        const char* message;
    };
    // These texts are date fields left blank, with just the slashes of the mask. A blank end date
    // is refused even when the start date is filled in.
    const Case cases[] = {
        {"  /  /    ", "  /  /    ", "Período Inválido"},
        {"05/03/2025", "  /  /    ", "Período Inválido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        w->medatainicial->setText(QString::fromLatin1(c.start));
        w->medatafinal->setText(QString::fromLatin1(c.end));
        w->bt1Click();
        // Comparing the full list proves that one message came up and no second one followed it.
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(previews.shown().empty());
    }
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w->medatainicial->setText(QStringLiteral("05/03/2025"));
    // One day before the start date, which the exit handler must refuse.
    w->medatafinal->setText(QStringLiteral("04/03/2025"));
    w->medatafinalExit();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
    // With the slashes and spaces taken away nothing is left, so the refusal has emptied the start
    // date.
    EXPECT_TRUE(w->medatainicial->text().remove(QLatin1Char('/')).trimmed().isEmpty());

    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    // A text that is not among the payment forms, entered as if typed into the box.
    w->cbformapgto->setEditText(QStringLiteral("NADA"));
    w->cbformapgtoExit();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Forma de Pagamento não Localizada!!!")});
    // The refused closings stopped before writing any cash entry.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro")).toInt(), 0);
}

} // namespace
