// Product steps: the movement guard, the bulk NCM change and the branch-03
// stock change with its audit row.
#include "registries/ProductRecords.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/Refusals.h"

#include <stdexcept>

using namespace qv;

namespace {

class ProductsTest : public qv::test::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // The products go last, so no movement or order item is left pointing at a product that is
        // gone.
        for (const char* t : {"movestoque", "movpedido", "produtos_local03", "produtos"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    int addProduct(const QString& name, const char* servico = "N") {
        run(QStringLiteral("INSERT INTO produtos (nome, servico) VALUES (?, ?)"),
            {name, QString::fromLatin1(servico)});
        // LAST_INSERT_ID belongs to the connection and to its latest insert, so it must be asked
        // on the same connection right after the insert. run() and scalar() both go through
        // ZConnection1.
        return scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }
};

// One product has only a stock movement, one only an order item and one has neither, so each of
// the two tables is shown to guard by itself.
TEST_F(ProductsTest, MovementsOrOrderItemsGuardTheDeletion) {
    ProductRecords products(*dm);
    const int moved = addProduct(QStringLiteral("ARO A"));
    const int ordered = addProduct(QStringLiteral("ARO B"));
    const int free = addProduct(QStringLiteral("ARO C"));
    run(QStringLiteral("INSERT INTO movestoque (produto) VALUES (?)"), {moved});
    run(QStringLiteral("INSERT INTO movpedido (produto) VALUES (?)"), {ordered});
    EXPECT_TRUE(products.hasMovement(moved));
    EXPECT_TRUE(products.hasMovement(ordered));
    EXPECT_FALSE(products.hasMovement(free));
}

// A package holds a quantity above zero: the save refuses any other, new
// or changed, by "Qtd. Embalagem", and writes nothing.
TEST_F(ProductsTest, APackageOfNoQuantityOrLessIsNeverSaved) {
    ProductRecords products(*dm);
    const int code = addProduct(QStringLiteral("ARO A"));
    // A valid quantity that differs from those tried below, so a refused save that wrote anything
    // would show.
    run(QStringLiteral("UPDATE produtos SET qtdemb = 12 WHERE codigo = ?"), {code});
    // The name differs from the stored "ARO A" for the same reason. In the loop only the package
    // quantity changes.
    ProductData d;
    d.nome = QStringLiteral("ARO B");
    d.undint = QStringLiteral("UN");
    d.compra = QStringLiteral("10,00");
    // Each quantity is tried three ways: by the check alone, on a new product (no code) and on the
    // stored one. All three must give the same text.
    for (const qv::test::TypedRefusal& refused : qv::test::kRefusedQuantities) {
        d.qtdemb = QString::fromUtf8(refused.typed);
        const QString refusal =
            qv::test::quantityRefusal(QStringLiteral("Qtd. Embalagem"), refused);
        EXPECT_EQ(ProductRecords::packageQuantityRefusal(d.qtdemb), refusal) << refused.typed;
        EXPECT_EQ(qv::test::conversionRefusal([&] { products.save(std::nullopt, d); }), refusal);
        EXPECT_EQ(qv::test::conversionRefusal([&] { products.save(code, d); }), refusal);
    }
    // A count of one shows that no new product slipped in, and 12 with "ARO A" shows that the
    // stored one was not touched. With one row left, the queries need no WHERE.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produtos")).toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT qtdemb FROM produtos")).toDouble(), 12);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM produtos")).toString(),
              QStringLiteral("ARO A"));
}

TEST_F(ProductsTest, BulkNcmTouchesTheListedGoodsWithOneAuditRow) {
    ProductRecords products(*dm);
    addProduct(QStringLiteral("LENTE CR39"));
    addProduct(QStringLiteral("LENTE POLI"));
    const int other = addProduct(QStringLiteral("ARMACAO"));
    const int service = addProduct(QStringLiteral("LENTE MONTAGEM"), "S");
    // The search fills the list that changeListedNcm then works on, so it has to come before each
    // change. "LENTE MONTAGEM" matches the text too, but it is a service.
    ASSERT_TRUE(products.searchGoods(QStringLiteral("rbnome"), QStringLiteral("LENTE")));
    EXPECT_EQ(products.list().recordCount(), 2) << "services are never listed";
    EXPECT_EQ(products.changeListedNcm(QStringLiteral("90015000")), 2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE ncm = '90015000'")).toInt(), 2);
    // No row found gives a null value: neither the frame, which the search did not match, nor the
    // service has received an NCM.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ncm FROM produtos WHERE codigo IN (?, ?) AND ncm "
                                      "IS NOT NULL AND ncm <> ''"),
                       {other, service})
                    .isNull());
    // Two products changed, one audit row: 0 stands where a product's code would be, and the new
    // NCM is the last part.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral(
                               "PRODUTOS/A/Alterar o NCM do Grupo dos Produtos/0/90015000")});

    // One command: its audit row refused, no product keeps the new NCM.
    ASSERT_TRUE(products.searchGoods(QStringLiteral("rbnome"), QStringLiteral("LENTE")));
    // From here on the database refuses each insert into the audit table, so the change fails at
    // its audit row.
    run(QStringLiteral("CREATE TRIGGER rastro_refused BEFORE INSERT ON rastro FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    EXPECT_ANY_THROW(products.changeListedNcm(QStringLiteral("90049090")));
    // The trigger belongs to the database, not to this test's connection. Left in place, it would
    // make audit inserts fail in later tests too.
    run(QStringLiteral("DROP TRIGGER rastro_refused"));
    // Both products still have the earlier NCM, so the update was undone along with the refused
    // audit row.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE ncm = '90015000'")).toInt(), 2);
}

// The audit row fails after the stock was set: neither must remain.
class FailingAudit : public ProductRecords {
public:
    using ProductRecords::ProductRecords;

protected:
    // Only the writing of the audit row is replaced; setting the stock runs as in the base class.
    void writeBranchAudit(int, double, const QString&) const override {
        throw std::runtime_error("audit refused");
    }
};

TEST_F(ProductsTest, BranchStockAndItsAuditRowAreWrittenTogether) {
    // The location and the trade name end up in the audit text as "1 - OTICA BELA", so they must
    // be set before the stock changes.
    session().setStockLocation(QStringLiteral("1"));
    session().setTradeName(QStringLiteral("OTICA BELA"));
    const int code = addProduct(QStringLiteral("ARO"));
    ProductRecords products(*dm);
    // The product has no branch stock yet, so the first change is recorded as 0 to 7 and the
    // second as 7 to 2,5. The quantity is typed with a decimal comma and read back as the number
    // 2.5.
    products.setBranchStock(code, QStringLiteral("7"));
    products.setBranchStock(code, QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(products.branchStock(code), 2.5);
    const QString c = QString::number(code);
    EXPECT_EQ(auditRows(),
              (QStringList{QStringLiteral("ESTOQUE/A/Estoque Anterior: 0 - Estoque Atual: 7/") + c +
                               QStringLiteral("/1 - OTICA BELA - Alteração Manual"),
                           QStringLiteral("ESTOQUE/A/Estoque Anterior: 7 - Estoque Atual: 2,5/") +
                               c + QStringLiteral("/1 - OTICA BELA - Alteração Manual")}));

    // A text that is no number must throw rather than count as zero.
    EXPECT_ANY_THROW(products.setBranchStock(code, QStringLiteral("muitos")));
    FailingAudit failing(*dm);
    // The 9 is undone when its audit row throws, so the stock stays at 2.5. The two audit rows are
    // those of the changes that went through.
    EXPECT_ANY_THROW(failing.setBranchStock(code, QStringLiteral("9")));
    EXPECT_DOUBLE_EQ(products.branchStock(code), 2.5);
    EXPECT_EQ(auditRows().size(), 2);
}

} // namespace
