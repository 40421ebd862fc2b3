// The stock report's selections: the movement listing by its filters and
// the sales per salesperson.
#include "platform/db/Query.h"
#include "stock/StockReportQuery.h"
#include "tests/stock/StockFixture.h"

using namespace qv;

namespace {

// Checks StockReportQuery by writing movements, letting it fill a Query, and reading the rows back
// with listed(). The calls that select also return the report's title, so one call is checked for
// both its text and its rows. The same Query object is used again for selection after selection
// within a test, each replacing the rows of the one before.
class StockReportQueryTest : public test::StockFixture {
protected:
    // Starts with first(), so it can be called again on the same selection. It leaves the query at
    // its end, and a test that reads single fields afterwards has to move to a row first.
    QStringList listed(Query& q, const char* column = "produto") {
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.fieldByName(QLatin1String(column)).asString();
        return values;
    }
};

TEST_F(StockReportQueryTest, AGroupListsItsSubGroups) {
    run(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES ('01', 'LENTES'), "
                       "('0101', 'LENTES CR'), ('02', 'ARMACOES')"));
    // The seed puts product 7 in group 0101 and product 8 in 0201, so a product in the result
    // tells which group was matched.
    movement(QStringLiteral("A"), QStringLiteral("SC"), 7, 1, 12);
    movement(QStringLiteral("B"), QStringLiteral("SC"), 8, 1, 12);
    EXPECT_EQ(StockReportQuery::groupItems(*db),
              (QStringList{QStringLiteral("01 LENTES"), QStringLiteral("0101 LENTES CR"),
                           QStringLiteral("02 ARMACOES")}));
    Query q(db->ZConnection1);
    // "01" finds 0101 by its leading digits. Were the underscore of "0_" a wildcard, it would
    // match both groups; the empty result shows it does not. An empty group filters nothing.
    const struct {
        const char* grupo;
        QStringList products;
    } cases[] = {
        {"01 LENTES", {QStringLiteral("7")}},
        {"0101 LENTES CR", {QStringLiteral("7")}},
        {"02 ARMACOES", {QStringLiteral("8")}},
        {"", {QStringLiteral("7"), QStringLiteral("8")}},
        {"0_ GRUPO", {}}, // typed wildcards are taken literally
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grupo);
        StockReportFilters f;
        f.grupo = QString::fromLatin1(c.grupo);
        StockReportQuery::list(q, f);
        EXPECT_EQ(listed(q), c.products);
    }
}

TEST_F(StockReportQueryTest, FiltersOrderAndTitle) {
    // Entered as B, A, C so that the order A, B below cannot be the order of entry; C belongs to
    // party 13 and drops out.
    movement(QStringLiteral("B"), QStringLiteral("SV"), 7, 1, 12);
    movement(QStringLiteral("A"), QStringLiteral("SC"), 8, 1, 12);
    movement(QStringLiteral("C"), QStringLiteral("SC"), 8, 1, 13);
    Query q(db->ZConnection1);
    StockReportFilters f;
    f.inicio = kToday;
    f.fim = kToday;
    f.favorecido = QStringLiteral("12");
    f.favorecidoNome = QStringLiteral("ANA");
    // With no group chosen its place in the title stays empty, hence the two blanks after
    // "Grupo:".
    EXPECT_EQ(StockReportQuery::list(q, f),
              QStringLiteral("Relatório de Mov. de Produtos - Grupo:  em 05/03/2024 à "
                             "05/03/2024 - Favorecido: ANA"));
    EXPECT_EQ(listed(q, "documento"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    f.quebrar = true;
    StockReportQuery::list(q, f);
    EXPECT_EQ(listed(q, "TipoMov"), (QStringList{QStringLiteral("SC"), QStringLiteral("SV")}));
    f.tipo = QStringLiteral("SV - SAÍDA POR VENDA");
    StockReportQuery::list(q, f);
    EXPECT_EQ(listed(q, "documento"), QStringList{QStringLiteral("B")});
    EXPECT_EQ(StockReportQuery::typeTexts().size(), 19);
}

TEST_F(StockReportQueryTest, SalesAreSummedPerSalespersonAndProduct) {
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (40, 'F', 'BETO'), "
                       "(41, 'F', 'CARLA')"));
    // Salesperson 41 has two sales of one product to be added up. The sale of 5 February lies
    // outside the period; its 9 pieces would otherwise swell the sums of salesperson 40.
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, "
                       "tipo, und, qtd, VlrUnit, VlrTotal, vendedor) VALUES "
                       "('1', 12, 7, '2024-03-05', 'SV', 'S', 'UN', 2, 5, 10, 41), "
                       "('2', 12, 7, '2024-03-05', 'SV', 'S', 'UN', 1, 5, 5, 41), "
                       "('3', 12, 8, '2024-03-05', 'SV', 'S', 'UN', 1, 60, 60, 40), "
                       "('4', 12, 8, '2024-02-05', 'SV', 'S', 'UN', 9, 60, 540, 40)"));
    Query q(db->ZConnection1);
    StockReportFilters f;
    f.inicio = kToday;
    f.fim = kToday;
    EXPECT_EQ(StockReportQuery::salesBySalesperson(q, f),
              QStringLiteral("Período de 05/03/2024 à 05/03/2024 - Fornecedor: "));
    EXPECT_EQ(listed(q, "nome"), (QStringList{QStringLiteral("BETO"), QStringLiteral("CARLA")}));
    // Moves to CARLA's row, the last by name: 2 + 1 = 3 pieces and 10 + 5 = 15.
    q.last();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("qtd")).asFloat(), 3);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("Total")).asFloat(), 15);
    EXPECT_EQ(q.fieldByName(QStringLiteral("nomeproduto")).asString(), QStringLiteral("LENTE A"));
}

} // namespace
