// Deleting a stock document or one of its items: the stock each row gives
// back, the audit rows, and all or nothing.
#include "platform/core/AppError.h"
#include "stock/StockDeletion.h"
#include "tests/stock/StockFixture.h"

#include <functional>
#include <vector>

using namespace qv;

namespace {

class StockDeletionTest : public test::StockFixture {
protected:
    void TearDown() override {
        run(QStringLiteral("DROP TRIGGER IF EXISTS falha_produto_8"));
        StockFixture::TearDown();
    }
    const QString doc = QStringLiteral("050324 143005");
};

TEST_F(StockDeletionTest, DocumentGivesEachProductBackWithOneAuditRowEach) {
    movement(doc, QStringLiteral("SC"), 7, 2, 12);
    movement(doc, QStringLiteral("SC"), 8, 5, 12);
    movement(doc, QStringLiteral("SV"), 8, 1, 12); // another type of the number stays
    EXPECT_EQ(
        StockDeletion(*db).deleteDocument({doc, QStringLiteral("SC"), 12}, QStringLiteral("X")), 2);
    EXPECT_DOUBLE_EQ(stock(7), 12);
    EXPECT_DOUBLE_EQ(stock(8), 25);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
    EXPECT_EQ(
        audits(),
        (QStringList{QStringLiteral("MOV. ESTOQUE/E DOC: 050324 143005 - PRODUTO: 0007 - QTD: 0002 "
                                    "- FAVORECIDO: 0012"),
                     QStringLiteral("MOV. ESTOQUE/E DOC: 050324 143005 - PRODUTO: 0008 - QTD: 0005 "
                                    "- FAVORECIDO: 0012")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE obs = 'X' AND favorecido = "
                                   "12")),
              2);
}

TEST_F(StockDeletionTest, AFailureOnTheSecondProductChangesNothing) {
    movement(doc, QStringLiteral("SC"), 7, 2, 12);
    movement(doc, QStringLiteral("SC"), 8, 5, 12);
    run(QStringLiteral("CREATE TRIGGER falha_produto_8 BEFORE UPDATE ON produtos FOR EACH ROW "
                       "BEGIN IF NEW.codigo = 8 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                       "'falha'; END IF; END"));
    EXPECT_ANY_THROW(
        StockDeletion(*db).deleteDocument({doc, QStringLiteral("SC"), 12}, QStringLiteral("X")));
    EXPECT_DOUBLE_EQ(stock(7), 10);
    EXPECT_DOUBLE_EQ(stock(8), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
}

TEST_F(StockDeletionTest, AnItemGivesBackWhatEachOfItsRowsTook) {
    struct Case {
        const char* tipoMov;
        double rows[2]; // the item's rows; 0 for none
        double stockAfter;
        const char* shown; // the quantity the audit row names
    };
    const Case cases[] = {
        {"SC", {2, 3}, 15, "0002"}, // two lines of the product: both come back
        {"EC", {4, 0}, 6, "0004"},  // an entry leaves
        {"TL", {4, 0}, 10, "0004"}, // a transfer moves no stock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipoMov);
        run(QStringLiteral("DELETE FROM movestoque"));
        run(QStringLiteral("DELETE FROM rastro"));
        run(QStringLiteral("UPDATE produtos SET estoque = 10 WHERE codigo = 7"));
        const QString tipoMov = QString::fromLatin1(c.tipoMov);
        for (const double q : c.rows)
            if (q > 0)
                movement(doc, tipoMov, 7, q, 12);
        movement(doc, tipoMov, 8, 1, 12);
        StockDeletion(*db).deleteItem({doc, tipoMov, 12}, 7, c.rows[0], 9.5, QString());
        EXPECT_DOUBLE_EQ(stock(7), c.stockAfter);
        EXPECT_DOUBLE_EQ(stock(8), 20);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
        EXPECT_EQ(audits(), QStringList{QStringLiteral("MOV. ESTOQUE/E ITEM DOC: 050324 143005 - "
                                                       "PRODUTO: 0007 - QTD: %1 - FAVORECIDO: 0012")
                                            .arg(QLatin1String(c.shown))});
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT valor FROM rastro")).toDouble(), 9.5);
    }
}

// One document holding a product under two types: deleting the item of
// one type leaves the other's row and stock alone.
TEST_F(StockDeletionTest, AnItemIsDeletedOnlyUnderItsOwnType) {
    movement(doc, QStringLiteral("SC"), 7, 2, 12);
    movement(doc, QStringLiteral("EA"), 7, 3, 12);
    StockDeletion(*db).deleteItem({doc, QStringLiteral("SC"), 12}, 7, 2, 0, QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(TipoMov) FROM movestoque")).toString(),
              QStringLiteral("EA"));
    EXPECT_DOUBLE_EQ(stock(7), 12) << "only the consumption's 2 come back";
}

// A sale's exit whose goods came back stays: deleted, it would put them
// back into stock a second time and the sale would count as having no
// return. The refusal names the returns; an exit of which nothing came back
// goes, and so does the frames' once their returns were taken out.
TEST_F(StockDeletionTest, ASaleExitStaysWhileAnyOfItCameBack) {
    saleWithFramesReturned();
    const StockDocument sale{QStringLiteral("021-000008"), QStringLiteral("SV"), 12};
    StockDeletion deletion(*db);
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { deletion.deleteItem(sale, 8, 3, 180, sale.documento); },
             [&] { deletion.deleteDocument(sale, QStringLiteral("X")); }}) {
        try {
            attempt();
            ADD_FAILURE() << "deleted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Itens desta Venda já foram Devolvidos (Devolução "
                                     "010324 100000, 020324 110000): a Saída não "
                                     "Pode Ser Excluída"));
        }
        EXPECT_DOUBLE_EQ(stock(8), 20);
        EXPECT_DOUBLE_EQ(stock(7), 10);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 4);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    }

    deletion.deleteItem(sale, 7, 1, 5, sale.documento);
    EXPECT_DOUBLE_EQ(stock(7), 11) << "nothing of the lens came back";
    run(QStringLiteral("DELETE FROM movestoque WHERE TipoMov = 'ED'"));
    deletion.deleteItem(sale, 8, 3, 180, sale.documento);
    EXPECT_DOUBLE_EQ(stock(8), 23);
}

TEST_F(StockDeletionTest, DeletionNeedsTheFullLevelAndReactivationMarksTheListedProducts) {
    StockDeletion deletion(*db);
    EXPECT_TRUE(deletion.mayDelete());
    setLevel('4');
    EXPECT_FALSE(deletion.mayDelete());
    // A salesperson's nickname in the status bar grants nothing: the gate
    // reads the user who logged in with a password.
    session().logIn(QStringLiteral("SEM ACESSO"));
    session().setUserName(QStringLiteral("ADMIN"));
    setLevel('5');
    EXPECT_FALSE(deletion.mayDelete());
    session().logIn(QStringLiteral("ADMIN"));

    movement(QStringLiteral("V1"), QStringLiteral("SV"), 7, 1, 12);
    EXPECT_TRUE(deletion.productHasDocument(7, QStringLiteral("V1")));
    EXPECT_FALSE(deletion.productHasDocument(8, QStringLiteral("V1")));

    run(QStringLiteral("UPDATE produtos SET ativo = 'N'"));
    deletion.reactivate({7, 7});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE ativo = 'S'")), 1);
}

} // namespace
