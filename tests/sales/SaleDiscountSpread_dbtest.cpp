// Spreading a sale's discount over its sale exits against the server.
#include "sales/SaleDiscountSpread.h"
#include "tests/sales/ClosedSaleFixture.h"

using namespace qv;

namespace {

class SaleDiscountSpreadTest : public qv::test::ClosedSaleFixture {
protected:
    QStringList exits(const QString& vendaI) {
        return rows(QStringLiteral("SELECT TipoMov, produto, VlrTotal FROM movestoque WHERE "
                                   "documento = ? ORDER BY TipoMov DESC, produto"),
                    {vendaI});
    }
};

TEST_F(SaleDiscountSpreadTest, SharesFromTheGrossOnSaleExitsOnly) {
    struct Exit {
        const char* tipo;
        int produto;
        double qtd, unit, vlrTotal; // as the movement holds it before the spread
    };
    struct Case {
        const char* vendaI;
        double subtotal, desconto;
        std::vector<Exit> movements;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        // Values already net, as the closing leaves them; the bonus exit of
        // the same product keeps its value.
        {"005-000001",
         100,
         10,
         {{"SV", 101, 6, 10, 54}, {"SV", 102, 4, 10, 36}, {"SB", 101, 1, 2.5, 2.5}},
         {"SV|101|54", "SV|102|36", "SB|101|2.5"}},
        // The share to the cent, the remainder on the last exit.
        {"005-000002",
         100,
         10,
         {{"SV", 101, 1, 33.33, 33.33}, {"SV", 102, 1, 33.33, 33.33}, {"SV", 401, 1, 33.34, 33.34}},
         {"SV|101|30", "SV|102|30", "SV|401|30"}},
        // Without a discount each exit is worth its gross.
        {"005-000003", 50, 0, {{"SV", 101, 5, 10, 1}}, {"SV|101|50"}},
        // A cancelled sale is left alone.
        {"005-000004", 50, 10, {{"SV", 101, 5, 10, 1}}, {"SV|101|1"}},
    };
    QStringList numbers;
    for (const Case& c : cases) {
        const QString vendaI = QString::fromLatin1(c.vendaI);
        numbers << vendaI;
        sale(vendaI, QStringLiteral("AV"), 10, c.subtotal, c.desconto);
        for (const Exit& e : c.movements)
            movement(vendaI, QString::fromLatin1(e.tipo), e.produto, e.qtd, e.unit, e.vlrTotal);
    }
    run(QStringLiteral("UPDATE venda SET fechada = 'C' WHERE vendaI = '005-000004'"));
    // Once over the whole list, then sale by sale: the same values.
    SaleDiscountSpread(*db).spread(numbers);
    for (int run = 0; run < 2; ++run) {
        for (const Case& c : cases)
            EXPECT_EQ(exits(QString::fromLatin1(c.vendaI)), c.expected) << c.vendaI;
        for (const QString& vendaI : numbers)
            SaleDiscountSpread(*db).AtualizarDescontoItens(vendaI);
    }
    // Each spread row says the discount it carries beside its value.
    EXPECT_EQ(rows(QStringLiteral("SELECT desconto FROM movestoque WHERE documento = "
                                  "'005-000002' ORDER BY produto")),
              (QStringList{"3.33", "3.33", "3.34"}));
}

// An older program wrote a sale's exits one per line of the sale, so one
// product can have several rows, alike or not: each keeps its own value and
// the rows come to the sale's total, at the first spread and at every one
// after it.
TEST_F(SaleDiscountSpreadTest, AnOlderSalesRowsOfOneProductEachKeepTheirOwnValue) {
    struct Case {
        const char* vendaI;
        double subtotal, desconto;
        std::vector<std::pair<double, double>> exits; // quantity, unit value
        QStringList expected;                         // qtd|VlrTotal|desconto
    };
    const std::vector<Case> cases = {
        {"005-000020", 300.01, 10, {{2, 100}, {1, 100.01}}, {"1|96.68|3.33", "2|193.33|6.67"}},
        // Two rows alike, one of them taking the discount's remainder.
        {"005-000021", 100, 0.01, {{1, 50}, {1, 50}}, {"1|49.99|0.01", "1|50|0"}},
    };
    QStringList numbers;
    for (const Case& c : cases) {
        const QString vendaI = QString::fromLatin1(c.vendaI);
        numbers << vendaI;
        sale(vendaI, QStringLiteral("AV"), 10, c.subtotal, c.desconto);
        for (const auto& [qtd, unit] : c.exits)
            movement(vendaI, QStringLiteral("SV"), 101, qtd, unit, qtd * unit);
    }
    SaleDiscountSpread(*db).spread(numbers);
    for (int run = 0; run < 2; ++run) {
        for (const Case& c : cases)
            EXPECT_EQ(rows(QStringLiteral("SELECT qtd, VlrTotal, desconto FROM movestoque WHERE "
                                          "documento = ? ORDER BY qtd, VlrTotal"),
                           {QString::fromLatin1(c.vendaI)}),
                      c.expected)
                << c.vendaI;
        for (const QString& vendaI : numbers)
            SaleDiscountSpread(*db).AtualizarDescontoItens(vendaI);
    }
}

TEST_F(SaleDiscountSpreadTest, SeveralKindsSumTheirClosedRows) {
    // Paid in two kinds: the discount sits on the first row; an open row left
    // behind with the same number does not count.
    const QString vendaI = QStringLiteral("005-000010");
    sale(vendaI, QStringLiteral("CC"), 10, 65.26, 5.26);
    sale(vendaI, QStringLiteral("AV"), 10, 40, 0);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada) VALUES (?, 'AV', 0, 500, 50, 450, 'N')"),
        {vendaI});
    movement(vendaI, QStringLiteral("SV"), 101, 6, 10, 60);
    movement(vendaI, QStringLiteral("SV"), 102, 4, 11.315, 45.26);
    SaleDiscountSpread(*db).AtualizarDescontoItens(vendaI);
    // 5,26 on 105,26: 3,00 on 60,00 and the rest (2,26) on 45,26.
    EXPECT_EQ(exits(vendaI), (QStringList{"SV|101|57", "SV|102|43"}));
}

} // namespace
