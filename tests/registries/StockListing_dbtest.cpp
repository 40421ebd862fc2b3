// The physical stock listing: the filter's rows and the totals of the laser
// and thermal layouts.
#include "platform/db/Query.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "registries/StockListingReport.h"
#include "registries/TFrmEstoqueFisico.h"
#include "tests/support/RecordedReports.h"

#include "tests/registries/RegistryFixture.h"
#include "tests/support/PrintedLayouts.h"
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;
using Sign = qv::StockListingFilter::Sign;

namespace {

// Checks the physical stock listing on three levels: the rows a filter selects, the totals of the
// two layouts, and the window that turns its controls into a filter and a layout.
// StockListing::open fills a Query, StockListingReport takes that open query, and ReportEngine
// runs the report into a LayoutRecord whose texts can be compared band by band. The same four
// products feed each test, so a change to them moves the expected totals.
class StockListingTest : public qv::test::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        run(QStringLiteral("DELETE FROM produtos"));
        // The rows cover positive, zero and negative stock, two groups, one inactive product and
        // one service. Their codes do not follow the names, which makes the sort order visible.
        run(QStringLiteral(
            "INSERT INTO produtos (codigo, nome, grupo, ativo, estoque, compra, venda, servico) "
            "VALUES (1, 'ARMACAO', '0001', 'S', 3, 100, 250.5, 'N'), "
            "(2, 'LENTE', '0002', 'S', 0, 40, 90, 'N'), "
            "(3, 'ESTOJO', '0001', 'N', -2, 5, 12, 'N'), "
            "(4, 'AJUSTE', '0001', 'S', 1, 0, 30, 'S')"));
    }
    // Returns the names in the order the listing delivers them. The expected lists are
    // alphabetical, so they check the sorting as well as the selection.
    QStringList names(const StockListingFilter& f) {
        Query rows(db->ZConnection1);
        StockListing::open(rows, f);
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.fieldByName(QStringLiteral("nome")).asString();
        return out;
    }
};

TEST_F(StockListingTest, FilterSelectsByActiveFlagGroupAndStockSign) {
    const struct {
        const char* ativo;
        const char* grupo;
        Sign sign;
        QStringList expected;
    } cases[] = {
        {"", "", Sign::Geral, {"AJUSTE", "ARMACAO", "ESTOJO", "LENTE"}},
        {"SIM", "", Sign::Positivo, {"AJUSTE", "ARMACAO"}},
        {"", "0001 ARMACOES", Sign::Geral, {"AJUSTE", "ARMACAO", "ESTOJO"}},
        {"", "0001 ARMACOES", Sign::ZeradoNegativo, {"ESTOJO"}},
        {"NÃO", "", Sign::Geral, {"ESTOJO"}},
    };
    for (const auto& c : cases) {
        StockListingFilter f;
        // An empty text sets no condition: the first case returns all four products, the inactive
        // ESTOJO included.
        f.ativo = QString::fromUtf8(c.ativo);
        // The group is given as code and description, but the products store only 0001, so the
        // leading code is what has to match.
        f.grupo = QString::fromUtf8(c.grupo);
        // Positivo keeps the stocks 3 and 1. ZeradoNegativo within group 0001 keeps only the -2 of
        // ESTOJO, since LENTE with its 0 belongs to 0002.
        f.sign = c.sign;
        EXPECT_EQ(names(f), c.expected) << c.ativo << "/" << c.grupo;
    }
    StockListingFilter g;
    g.grupo = QStringLiteral("0001 ARMACOES");
    EXPECT_EQ(StockListing::title(g),
              QStringLiteral("Relatório - Estoque Físico - Grupo: 0001 ARMACOES"));
}

TEST_F(StockListingTest, TotalsOfTheLaserAndThermalLayouts) {
    const StockListingFilter all;
    CompanyHeading company;
    company.fantasia = QStringLiteral("OTICA MODELO");
    company.endereco = QStringLiteral("RUA A");
    company.cnpj = QStringLiteral("11222333000181");
    Query rows(db->ZConnection1);
    // The query is opened before the report that receives it is built.
    StockListing::open(rows, all);
    StockListingReport laser(StockListingReport::Layout::Laser, StockListing::title(all), company,
                             rows);
    LayoutRecord l;
    // The record takes the place of a printer or screen and keeps each page's texts and positions.
    ReportEngine::run(ReportDocument(laser), l);
    // 3 × 100 + 0 × 40 − 2 × 5 + 1 × 0 and 3 × 250.5 + 0 − 2 × 12 + 30.
    const QStringList summary = l.texts(QStringLiteral("Summary"));
    EXPECT_EQ(summary, (QStringList{"Total Geral", "290,00", "757,50"}));
    EXPECT_TRUE(l.texts().contains(QStringLiteral("OTICA MODELO")));

    // The thermal listing heads with the shop's logo.
    const test::LogoFile logo;
    company.logo = logo.path();
    // Opened again so that the second report gets a fresh selection after the laser run has gone
    // through the rows.
    StockListing::open(rows, all);
    StockListingReport thermal(StockListingReport::Layout::Thermal, StockListing::title(all),
                               company, rows);
    LayoutRecord t;
    ReportEngine::run(ReportDocument(thermal), t);
    EXPECT_NEAR(t.pages()[0].size.width(), 80, 1e-9);
    EXPECT_EQ(t.texts(QStringLiteral("Summary")), (QStringList{"Total R$", ":", "2,00"}));
    const auto logos = test::logosOf(t.pages()[0]);
    ASSERT_EQ(logos.size(), 1u);
    // Positions grow downwards, so a logo bottom at or above the top of the name means the two do
    // not overlap.
    EXPECT_LE(logos[0].bottom(), t.pages()[0].find(QStringLiteral("OTICA MODELO"))->rect.top());
}

} // namespace

namespace {

TEST_F(StockListingTest, WindowPreviewsTheChosenLayout) {
    run(QStringLiteral("DELETE FROM grupos"));
    // With a single group the combo has one entry, which makes index 0 the group 0001 ARMACOES.
    run(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES ('0001', 'ARMACOES')"));
    // The recorder has to exist before the click, as it captures the report the window would
    // otherwise show.
    qv::test::RecordedReports reports;
    TFrmCadProdutosRel w;
    // The window starts on active products, so the filter excludes ESTOJO without the test
    // choosing anything.
    EXPECT_EQ(w.cbativo->currentText(), QStringLiteral("SIM"));
    ASSERT_EQ(w.cbgrupo->count(), 1);
    w.cbgrupo->setCurrentIndex(0);
    w.rbL->setChecked(true);
    w.bt1->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    EXPECT_FALSE(reports.last().printed);
    EXPECT_EQ(reports.last().caption,
              QStringLiteral("Relatório - Estoque Físico - Grupo: 0001 ARMACOES"));
    // Active products of the group: AJUSTE (a service) and ARMACAO.
    EXPECT_EQ(reports.last().layout.texts(QStringLiteral("Summary")),
              (QStringList{"Total Geral", "300,00", "781,50"}));
}

} // namespace
