// The management report windows driven through their component names:
// what they check, what they show and what they preview.
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/FakeLookup.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/treasury/ManagementReportsFixture.h"
#include "treasury/TFrmCurvaAbcTec.h"
#include "treasury/TFrmFinanceiroRel.h"
#include "treasury/TFrmGraficoRecAnual.h"
#include "treasury/TFrmMapaDesembolsoImp.h"
#include "treasury/TFrmProdutosCurvaABC.h"
#include "treasury/TFrmRelABCImp.h"
#include "treasury/TFrmResumoGerenciais.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;
using qv::test::RecordedReports;
using qv::test::ScriptedDialogs;

namespace {

// Drives the report windows as a clerk would, by filling fields, moving the focus and clicking,
// and then reads what came out. Messages are answered by ScriptedDialogs and previews are caught
// by RecordedReports, so the tests can inspect the wording of a refusal or the texts laid out on a
// page. Rows are inserted through the fixture before the window is asked for them, and answers are
// queued before the action that raises the message. A refused input is checked by its message, the
// focus or the absence of a preview.
class ManagementWindowsTest : public test::ManagementReportsFixture {
protected:
    void SetUp() override {
        ManagementReportsFixture::SetUp();
        // Gives the shop a name that the billing test can look for on the printed page.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL'"));
    }
    // Types into a field and leaves it for `next`.
    static void type(QLineEdit* e, const QString& text, QWidget* next) {
        // The focus has to enter the field first, because the windows' checks run when it leaves;
        // setText alone would not trigger them.
        e->setFocus();
        e->setText(text);
        next->setFocus();
    }
    // Searches the recorded pages in order and returns the first entry with that element name, or
    // null if there is none, so callers assert on the pointer before reading its text.
    static const LayoutRecord::Entry* named(const RecordedReports::Shown& s, const QString& name) {
        for (const auto& p : s.layout.pages())
            for (const auto& e : p.entries)
                if (e.element == name)
                    return &e;
        return nullptr;
    }
    ScriptedDialogs dialogs;
    RecordedReports previews;
};

TEST_F(ManagementWindowsTest, BillingWindowMonthFieldAndPreview) {
    receivable(QDate(2024, 3, 3), QDate(2024, 3, 3), 100);
    receivable(QDate(2024, 3, 3), QDate(2024, 3, 10), 50);
    TFrmFinanceiroRel w;
    ASSERT_TRUE(test::activate(w));
    // Leaving the field with month 13 brings the focus back to it, while 03 is accepted and
    // rewritten as 3.
    type(w.edmes, QStringLiteral("13"), w.edano);
    EXPECT_EQ(QApplication::focusWidget(), w.edmes);
    type(w.edmes, QStringLiteral("03"), w.edano);
    EXPECT_EQ(w.edmes->text(), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), w.edano);

    // A month of 0 is refused before any statement.
    w.edmes->setText(QStringLiteral("0"));
    w.edano->setText(QStringLiteral("2024"));
    dialogs.answer(DialogResult::Ok);
    w.bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Mês Inválido")});
    EXPECT_TRUE(previews.shown().empty());

    w.edmes->setText(QStringLiteral("3"));
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    const auto& shown = previews.last();
    EXPECT_EQ(shown.caption, QStringLiteral("Mapa Faturamento"));
    ASSERT_NE(named(shown, QStringLiteral("title")), nullptr);
    EXPECT_EQ(named(shown, QStringLiteral("title"))->text,
              QStringLiteral("Mapa de Faturamento de 3/2024"));
    const QStringList rows = shown.layout.texts(QStringLiteral("Detail"));
    // Each of March's 31 days prints five texts: date, cash, term, running total and the day's own
    // total. Skipping ten texts therefore lands on the 3rd. On the 4th the last two differ: the
    // running total stays at 150,00 while the day's is 0,00.
    EXPECT_EQ(rows.size(), 31 * 5);
    EXPECT_EQ(rows.mid(10, 10), (QStringList{"03/03/2024", "100,00", "50,00", "150,00", "150,00",
                                             "04/03/2024", "0,00", "0,00", "150,00", "0,00"}));
    EXPECT_EQ(shown.layout.texts(QStringLiteral("Summary")),
              (QStringList{"Totais . . . :", "100,00", "50,00", "150,00"}));
    EXPECT_TRUE(shown.layout.pages().front().contains(QStringLiteral("OTICA CENTRAL")));
    // The report is built without leaving rows in the work table.
    EXPECT_EQ(count(QStringLiteral("mapafaturamento")), 0);
}

TEST_F(ManagementWindowsTest, DisbursementWindowPreviewsBothGroups) {
    dueIn(5, 100, 30);
    dueIn(-45, 20);
    TFrmMapaDesembolsoImp w;
    ASSERT_TRUE(test::activate(w));
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    const auto& layout = previews.last().layout;
    // The third figure is receivable less payable. The footer prints once per group, 100 - 30 = 70
    // for titles to fall due and 20 - 0 = 20 for late ones, and the summary adds both groups to
    // 90.
    EXPECT_EQ(layout.texts(QStringLiteral("GroupFooter1")),
              (QStringList{"Sub-Total", "100,00", "30,00", "70,00", "Sub-Total", "20,00", "0,00",
                           "20,00"}));
    EXPECT_EQ(layout.texts(QStringLiteral("Summary")),
              (QStringList{"Total Geral", "120,00", "30,00", "90,00"}));
    EXPECT_EQ(layout.texts(QStringLiteral("Detail")).mid(0, 4),
              (QStringList{"Até 30 Dias", "100,00", "30,00", "70,00"}));
}

TEST_F(ManagementWindowsTest, SummaryWindowFillsItsLabelsOnShow) {
    dueIn(0, 100);
    dueIn(-30, 30);
    dueIn(-300, 300);
    dueIn(-331, 331, 50);
    movement("CX", kToday, "C", 75, {});
    TFrmResumoGerenciais w;
    ASSERT_TRUE(test::activate(w));
    // Labels are found by object name; a missing one gives a visible marker, so the comparison
    // fails with a readable text instead of a null pointer being used.
    const auto text = [&](const char* name) {
        auto* l = w.findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(text("lbvencendoreceb"), QStringLiteral("100,00"));
    // 30 + 300 + 331 = 661 is late, and the 100 due today brings the total to 761.
    EXPECT_EQ(text("lbvencidasreceb"), QStringLiteral("661,00"));
    // An empty sum reads 0.00 with a point, while a zero share of a non-zero total, as in
    // lbvencerrecebP, and an empty band, as in lb60rec, read 0,00 with a comma.
    EXPECT_EQ(text("lbvencerreceb"), QStringLiteral("0.00"));
    EXPECT_EQ(text("lbtotalrec"), QStringLiteral("761,00"));
    EXPECT_EQ(text("lbvencerrecebP"), QStringLiteral("0,00"));
    EXPECT_EQ(text("lb30rec"), QStringLiteral("30,00"));
    EXPECT_EQ(text("lb60rec"), QStringLiteral("0,00"));
    EXPECT_EQ(text("lb300rec"), QStringLiteral("300,00"));
    EXPECT_EQ(text("lb330rec"), QStringLiteral("0,00"));
    EXPECT_EQ(text("lb331rec"), QStringLiteral("331,00"));
    EXPECT_EQ(text("lb331pag"), QStringLiteral("50,00"));
    EXPECT_EQ(text("lbvencendopagarP"), QStringLiteral("0,00"));
    // The position is receivable less payable among late titles: 661 - 50 = 611.
    EXPECT_EQ(text("lbvencidaspos"), QStringLiteral("611,00"));
    EXPECT_EQ(text("lbcaixa"), QStringLiteral("75,00"));
    EXPECT_EQ(text("lbdisponivel"), QStringLiteral("75,00"));
}

// A click with the year blank stops at the message and previews nothing; with the year filled in,
// the same button builds the chart, kept in chart(), and previews it.
TEST_F(ManagementWindowsTest, YearChartWindowAsksForTheYear) {
    TFrmGraficoRecAnual w;
    ASSERT_TRUE(test::activate(w));
    dialogs.answer(DialogResult::Ok);
    w.bt1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Digite o Ano Desejado!!!")});
    EXPECT_TRUE(previews.shown().empty());
    w.edano->setText(QStringLiteral("2024"));
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    EXPECT_EQ(w.chart().entries.size(), 12u);
    EXPECT_EQ(w.chart().entries.back().label, QStringLiteral("12/2024"));
    const auto* title = named(previews.last(), QStringLiteral("qrtituloI"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, QStringLiteral("GRÁFICO DE VENDAS DO ANO: 2024 - OCULOS ZILT"));
    // This report is laid out on a page 297 wide, against 80 for the technicians' report.
    EXPECT_DOUBLE_EQ(previews.last().layout.pages().front().size.width(), 297.0);
}

TEST_F(ManagementWindowsTest, CurveWindowsClientPickAndChecks) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, fantasia) VALUES "
                       "(10, 'F', 'MARIA SOUZA', 'MARIA')"));
    run(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES ('02', 'LENTES'), "
                       "('01', 'ARMACOES')"));
    const QString registry = QStringLiteral("TFrmCadClientes");
    // Stands in for the client registry under its window name, so that F10 gets code 10 back
    // without anyone choosing a row.
    test::FakeLookup::install(registry, {{QStringLiteral("codigo"), QStringLiteral("10")}});

    TFrmProdutosCurvaABC products;
    ASSERT_TRUE(test::activate(products));
    EXPECT_EQ(products.cbgrupo->count(), 2);
    // The groups were inserted with 02 first, so 01 at the top shows that the list is ordered and
    // not shown as inserted.
    EXPECT_EQ(products.cbgrupo->itemText(0), QStringLiteral("01 ARMACOES"));
    products.edfavorecido->setFocus();
    QTest::keyClick(products.edfavorecido, Qt::Key_F10);
    EXPECT_EQ(products.edfavorecido->text(), QStringLiteral("10"));

    // The services window only consults the registry.
    TFrmRelABCImp services;
    ASSERT_TRUE(test::activate(services));
    services.edfavorecido->setFocus();
    QTest::keyClick(services.edfavorecido, Qt::Key_F10);
    WindowRegistry::unregister(registry);
    EXPECT_TRUE(services.edfavorecido->text().isEmpty());
    ASSERT_TRUE(test::activate(services));

    services.medatainicial->setFocus();
    services.medatainicial->setText(QStringLiteral("10/03/2024"));
    services.medatafinal->setFocus();
    services.medatafinal->setText(QStringLiteral("01/03/2024"));
    dialogs.answer(DialogResult::Ok);
    // The period is checked as the focus leaves the final date. The 1st lies before the 10th, so
    // both dates are cleared and the clerk starts again at the initial one.
    services.edfavorecido->setFocus();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Data inferior à data inicial de pesquisa!!")});
    EXPECT_TRUE(services.medatainicial->isBlank());
    EXPECT_TRUE(services.medatafinal->isBlank());
    EXPECT_EQ(QApplication::focusWidget(), services.medatainicial);

    // texts() gathers messages until cleared; without this the date message would still be in the
    // list compared below.
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    type(services.edfavorecido, QStringLiteral("77"), services.cbgrupo);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cliente não Localizado")});
    EXPECT_EQ(QApplication::focusWidget(), services.edfavorecido);
    type(services.edfavorecido, QStringLiteral("10"), services.cbgrupo);
    // The label shows the client's fantasia, MARIA, and not the longer nome.
    EXPECT_EQ(services.lbnomefavorecido->text(), QStringLiteral("MARIA"));

    // Either date blank: "&Ok" does nothing.
    services.bt1->click();
    EXPECT_TRUE(previews.shown().empty());
    services.medatainicial->setText(QStringLiteral("01/03/2024"));
    services.medatafinal->setText(QStringLiteral("31/03/2024"));
    // With both dates filled in the same button previews, and the heading carries the period and
    // the name found for client 10.
    services.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    EXPECT_EQ(previews.last().caption, QStringLiteral("Serviços - Curva ABC"));
    EXPECT_TRUE(previews.last().layout.pages().front().contains(
        QStringLiteral("Curva ABC por Serviços em 01/03/2024 à 31/03/2024 - Cliente: MARIA")));
}

TEST_F(ManagementWindowsTest, TechniciansWindowPrintsOnTheRoll) {
    // Follows the same rule as the services window: blank dates make the button do nothing. Once
    // they are set, the summary option prints on a page 80 wide, and the total line is there
    // although the test adds no services.
    TFrmCurvaAbcTec w;
    ASSERT_TRUE(test::activate(w));
    w.bt1->click();
    EXPECT_TRUE(previews.shown().empty());
    w.medatainicial->setText(QStringLiteral("01/03/2024"));
    w.medatafinal->setText(QStringLiteral("31/03/2024"));
    w.rbSintetico->setChecked(true);
    w.bt1->click();
    ASSERT_EQ(previews.shown().size(), 1u);
    const auto& page = previews.last().layout.pages().front();
    EXPECT_DOUBLE_EQ(page.size.width(), 80.0);
    EXPECT_TRUE(page.contains(QStringLiteral("Total R$ :")));
}

} // namespace
