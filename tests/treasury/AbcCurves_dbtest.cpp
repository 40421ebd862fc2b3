// The products, services and technicians curves against the server: the
// statements, their filters, orderings and ratios, and the technicians'
// roll printout.
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportOutput.h"
#include "tests/treasury/ManagementReportsFixture.h"
#include "treasury/AbcCurves.h"
#include "treasury/TechnicianCurveReport.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace qv;

namespace {

// Each test starts from the rows SetUp inserts, and the expected strings follow from them by
// arithmetic, so a changed row there shifts results in several tests. Comparing whole lists of
// strings checks order and values together.
class AbcCurvesTest : public test::ManagementReportsFixture {
protected:
    void SetUp() override {
        ManagementReportsFixture::SetUp();
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, fantasia) VALUES "
                           "(10, 'F', 'MARIA SOUZA', 'MARIA'), (11, 'F', 'JOSE LIMA', 'JOSE')"));
        // Group codes nest by prefix: 0101 lies within 01. The services below belong to 0301,
        // which has no row here, and are still found through 03.
        run(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES ('01', 'ARMACOES'), "
                           "('0101', 'ARMACOES METAL'), ('02', 'LENTES'), ('0201', 'LENTES CR'), "
                           "('03', 'SERVICOS')"));
        // Goods cost compra divided by qtdemb for one unit, so LENTE Y costs 24 / 12 = 2, and
        // BRINDE costs nothing. Services have custo instead, and two of them share the name AJUSTE
        // at 40 and 20.
        run(QStringLiteral(
            "INSERT INTO produtos (codigo, nome, grupo, compra, qtdemb, custo) VALUES "
            "(1, 'ARMACAO X', '0101', 10, 1, NULL), (2, 'LENTE Y', '0201', 24, 12, NULL), "
            "(3, 'BRINDE', '0201', 0, NULL, NULL), (5, 'AJUSTE', '0301', NULL, NULL, 40), "
            "(6, 'AJUSTE', '0301', NULL, NULL, 20), (7, 'LIMPEZA', '0301', NULL, NULL, 40)"));
        // Counter sales in March; a purchase and a sale of April do not count.
        move(1, 10, "2024-03-04", "SV", 4, 60);
        move(1, 11, "2024-03-05", "SV", 6, 90);
        move(2, 11, "2024-03-06", "SV", 12, 60);
        move(3, 10, "2024-03-07", "SV", 1, 0);
        move(1, 10, "2024-03-08", "EC", 50, 500);
        move(1, 10, "2024-04-01", "SV", 9, 900);
        // The technician of an order is the user whose codigo stands in liberado: ANA for order 1,
        // BETO for order 2.
        run(QStringLiteral("INSERT INTO usuarios (codigo, nome) VALUES (1, 'ANA'), (2, 'BETO')"));
        // Orders: paid (1, 2), cancelled (3), not paid (4), paid in April (5).
        run(QStringLiteral("INSERT INTO pedidos (pedido, cliente, os_i, datapg, liberado) VALUES "
                           "(1, 10, 3, '2024-03-10', 1), (2, 11, 3, '2024-03-12', 2), "
                           "(3, 10, 5, '2024-03-11', 1), (4, 10, 2, NULL, 1), "
                           "(5, 10, 3, '2024-04-02', 1)"));
        // Only orders 1 and 2 count in March. The other three sell LIMPEZA in quantities 5, 9 and
        // 7, so a filter that lets one through shows which: 7, 11 or 9 in place of 2.
        run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) VALUES "
                           "(1, 5, 'UN', 1, 100, 100), (2, 6, 'UN', 1, 100, 100), "
                           "(2, 7, 'UN', 2, 100, 200), (3, 7, 'UN', 5, 100, 500), "
                           "(4, 7, 'UN', 9, 100, 900), (5, 7, 'UN', 7, 100, 700)"));
    }
    void move(int produto, int favorecido, const char* data, const char* tipo, double qtd,
              double total) {
        // The values follow the column order, favorecido before produto, the reverse of the
        // parameters. The unit price is derived from the total, or 0 when the quantity is 0.
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                           "TipoMov, qtd, VlrUnit, VlrTotal, und) VALUES ('D', ?, ?, ?, ?, ?, ?, "
                           "?, 'UN')"),
            {favorecido, produto, QDate::fromString(QLatin1String(data), Qt::ISODate),
             QString::fromLatin1(tipo), qtd, qtd ? total / qtd : 0, total});
    }
    // An empty cliente or grupo leaves that filter off. cliente is a code as text; grupo is an
    // item as groupItems lists it, code first.
    static AbcCurves::Request march(const char* cliente = "", const char* grupo = "",
                                    AbcCurves::Order order = AbcCurves::Order::Quantidade) {
        return {QDate(2024, 3, 1), QDate(2024, 3, 31), QString::fromUtf8(cliente),
                QString::fromUtf8(grupo), order};
    }
    static QString text(const std::optional<double>& v) {
        return v ? QString::number(*v) : QStringLiteral("-");
    }
    // "name qtd total average cost ratio" per row.
    static QStringList lines(const AbcCurves::Curve& c) {
        QStringList out;
        for (const auto& r : c.rows)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(r.nome)
                       .arg(r.QTD)
                       .arg(r.Total)
                       .arg(text(r.PrecoMedio), text(r.CustoTotal), text(r.Lucratividade));
        return out;
    }
    static QStringList names(const AbcCurves::Curve& c) {
        QStringList out;
        for (const auto& r : c.rows)
            out << r.nome;
        return out;
    }
    Connection& conn() { return db->ZConnection1; }
};

// The ratio is total over cost in percent: ARMACAO X costs 10 x 10 = 100 and sold for 150, so 150;
// LENTE Y gives 60 / 24, so 250. Rows come by falling quantity: 12, 10, 1.
TEST_F(AbcCurvesTest, ProductsCostCountsUnitsOfThePackage) {
    const auto c = AbcCurves::products(conn(), march());
    ASSERT_EQ(c.outcome, AbcCurves::Outcome::Ready);
    EXPECT_EQ(c.title, QStringLiteral("Curva ABC do Período de  01/03/2024 à 31/03/2024"));
    // 12 units of a package of 12 bought at 24,00 cost 24,00; a cost of 0
    // leaves the ratio empty.
    EXPECT_EQ(lines(c), (QStringList{"LENTE Y 12 60 5 24 250", "ARMACAO X 10 150 15 100 150",
                                     "BRINDE 1 0 0 0 -"}));
    EXPECT_EQ(c.rows.front().und, QStringLiteral("UN"));
}

// By value the totals are 150, 60 and 0; by ratio 250 and 150, with BRINDE's empty ratio after the
// real ones.
TEST_F(AbcCurvesTest, ProductsOrderedByTheChosenOption) {
    EXPECT_EQ(names(AbcCurves::products(conn(), march("", "", AbcCurves::Order::Valor))),
              (QStringList{"ARMACAO X", "LENTE Y", "BRINDE"}));
    EXPECT_EQ(names(AbcCurves::products(conn(), march("", "", AbcCurves::Order::Lucratividade))),
              (QStringList{"LENTE Y", "ARMACAO X", "BRINDE"}));
}

TEST_F(AbcCurvesTest, ClientAndGroupFilters) {
    // MARIA bought 4 of the 10 ARMACAO X, so total and cost shrink together and the ratio stays 60
    // / 40, or 150 %.
    const auto maria = AbcCurves::products(conn(), march("10"));
    EXPECT_EQ(lines(maria), (QStringList{"ARMACAO X 4 60 15 40 150", "BRINDE 1 0 0 0 -"}));
    // The title shows the client's fantasia (MARIA), not the nome (MARIA SOUZA).
    EXPECT_TRUE(maria.title.endsWith(QStringLiteral("31/03/2024 - Cliente: MARIA")));

    struct Case {
        const char* grupo;
        QStringList names;
    };
    // The code before the space selects by prefix, so 01 also takes the product in 0101. 03 comes
    // out empty because its items were sold through orders, not stock movements.
    const Case cases[] = {{"01 ARMACOES", {"ARMACAO X"}},
                          {"0101 ARMACOES METAL", {"ARMACAO X"}},
                          {"02 LENTES", {"LENTE Y", "BRINDE"}},
                          {"03 SERVICOS", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(names(AbcCurves::products(conn(), march("", c.grupo))), c.names) << c.grupo;
    EXPECT_TRUE(AbcCurves::products(conn(), march("11", "02 LENTES"))
                    .title.endsWith(QStringLiteral(" - Cliente: JOSE - Grupo: 02 LENTES")));

    // The second text begins with a real client's code, yet the whole text must be a code, not
    // just its leading digits.
    for (const char* unknown : {"999", "10 OR 1=1", "abc"}) {
        const auto c = AbcCurves::products(conn(), march(unknown));
        EXPECT_EQ(c.outcome, AbcCurves::Outcome::UnknownClient) << unknown;
        EXPECT_EQ(c.message, QStringLiteral("Cliente não Localizado"));
        EXPECT_EQ(AbcCurves::services(conn(), march(unknown)).outcome,
                  AbcCurves::Outcome::UnknownClient);
    }
    AbcCurves::Request blank = march();
    blank.final = QDate();
    EXPECT_EQ(AbcCurves::products(conn(), blank).outcome, AbcCurves::Outcome::Incomplete);
    EXPECT_EQ(AbcCurves::groupItems(conn()),
              (QStringList{"01 ARMACOES", "0101 ARMACOES METAL", "02 LENTES", "0201 LENTES CR",
                           "03 SERVICOS"}));
}

// Unlike the products' ratio, this one is cost over price: LIMPEZA costs 2 x 40 = 80 of 200, or 40
// %. Rows gather by name, so products 5 and 6 make one AJUSTE, and CustoTotal stays empty.
TEST_F(AbcCurvesTest, ServicesOfPaidOrdersEachItemAtItsOwnCost) {
    const auto all = AbcCurves::services(conn(), march());
    ASSERT_EQ(all.outcome, AbcCurves::Outcome::Ready);
    EXPECT_EQ(all.title, QStringLiteral("Curva ABC por Serviços em 01/03/2024 à 31/03/2024"));
    // Two items named AJUSTE costing 40 and 20, each paid at 100: 30 %.
    EXPECT_EQ(lines(all), (QStringList{"AJUSTE 2 200 100 - 30", "LIMPEZA 2 200 100 - 40"}));
    // Of MARIA's four orders only order 1 was paid in March and not cancelled, leaving one AJUSTE
    // costing 40 of 100.
    const auto maria = AbcCurves::services(conn(), march("10", "03 SERVICOS"));
    EXPECT_EQ(lines(maria), (QStringList{"AJUSTE 1 100 100 - 40"}));
    EXPECT_TRUE(maria.title.endsWith(QStringLiteral(" - Cliente: MARIA - Grupo: 03 SERVICOS")));
    EXPECT_TRUE(AbcCurves::services(conn(), march("", "01 ARMACOES")).rows.empty());
}

TEST_F(AbcCurvesTest, TechniciansAnalyticAndSynthetic) {
    const auto text = [](const AbcCurves::TechnicianCurve& c) {
        QStringList out;
        for (const auto& r : c.rows)
            out << QStringLiteral("%1|%2|%3|%4").arg(r.nometec, r.nome).arg(r.qtd).arg(r.total);
        return out;
    };
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    const auto analytic = AbcCurves::technicians(conn(), from, to, true);
    EXPECT_EQ(analytic.title, QStringLiteral("Curva ABC por Técnicos em 01/03/2024 à 31/03/2024"));
    EXPECT_EQ(text(analytic),
              (QStringList{"ANA|AJUSTE|1|100", "BETO|LIMPEZA|2|200", "BETO|AJUSTE|1|100"}));
    // Adds up each technician's services and leaves the service name empty: BETO has 2 + 1 = 3 for
    // 300.
    const auto synthetic = AbcCurves::technicians(conn(), from, to, false);
    EXPECT_EQ(text(synthetic), (QStringList{"ANA||1|100", "BETO||3|300"}));
    EXPECT_EQ(AbcCurves::technicians(conn(), QDate(), to, false).outcome,
              AbcCurves::Outcome::Incomplete);

    // Both on the 80 mm roll; the synthetic one as a PDF.
    CompanyHeading shop;
    shop.endereco = QStringLiteral("RUA DAS FLORES, 10");
    TechnicianCurveReport a(analytic, true, shop);
    LayoutRecord layout;
    // Lays the report out into a record, from which the page size and the texts of each band can
    // be read back.
    ReportEngine::run(a, layout);
    ASSERT_EQ(layout.pageCount(), 1);
    EXPECT_DOUBLE_EQ(layout.pages().front().size.width(), 80.0);
    EXPECT_EQ(layout.texts(QStringLiteral("GroupHeader1")),
              (QStringList{"Técnico:ANA", "Técnico:BETO"}));
    EXPECT_TRUE(layout.texts(QStringLiteral("GroupFooter1")).contains(QStringLiteral("300,00")));

    TechnicianCurveReport s(synthetic, false, shop);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tecnicos.pdf"));
    ReportOutput::toPdf(ReportDocument(s), pdf);
    QProcess p;
    // Needs pdftotext on the PATH; -layout keeps the columns in place and the final - sends the
    // text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when the program could not start, so the test stops here instead of searching an
    // empty text.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // 3,00 and 300,00 are BETO's sums; 400,00 is the whole roll, 100 + 300.
    for (const char* expected : {"RUA DAS FLORES, 10", "Curva ABC por Técnicos em 01/03/2024",
                                 "Técnico", "BETO", "3,00", "300,00", "Total R$ :", "400,00"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                               << out.toStdString();
}

} // namespace
