// Optics work orders saved and saved again, and finishing by a technician
// whose name is exactly a user's.
#include "serviceorders/OpticsOrderEntry.h"
#include "serviceorders/OrderFinishing.h"
#include "tests/serviceorders/OrderFixture.h"

using namespace qv;

namespace {

class OpticsTest : public qv::test::OrderFixture {
protected:
    // Builds a complete request that save accepts: client 10, frame 101 and lens 103. Tests alter
    // single fields of it to reach the other outcomes.
    OpticsOrderEntry::SaveRequest request(int pedido) {
        OpticsOrderEntry::SaveRequest r;
        r.pedido = pedido;
        r.clientText = QStringLiteral("10");
        r.frame = 101;
        r.lens = 103;
        r.rx.armacaoO = QLatin1Char('N');
        // One value and one lens option are set, so a test can tell what was sent from what must
        // stay null in the stored row.
        r.rx.values.insert(QStringLiteral("LODEsferico"), -2);
        r.rx.lensOptions.insert(QStringLiteral("Resina"));
        r.datap = QDate(2025, 3, 7);
        r.horap = QStringLiteral("1430");
        r.hora = QStringLiteral("10:30:00");
        return r;
    }
    // A table name cannot be a bound parameter, so it is joined into the SQL text; the callers
    // pass literals.
    int count(const char* table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }
};

TEST_F(OpticsTest, FindsActiveProductsByBarcodeOrCode) {
    OpticsOrderEntry entry(*db);
    EXPECT_EQ(entry.findProduct(QStringLiteral("7891000000017"))->codigo, 101);
    EXPECT_EQ(entry.findProduct(QStringLiteral("103"))->nome, QStringLiteral("LENTE CR39"));
    for (const char* typed : {"104", "abc", "' or 1=1 --", "999"})
        EXPECT_FALSE(entry.findProduct(QLatin1String(typed))) << typed;
}

TEST_F(OpticsTest, SavingAgainReplacesItemsAndPrescription) {
    OpticsOrderEntry entry(*db);
    const int pedido = entry.newOrder(QStringLiteral("10:00:00"));
    // The second pass saves the same order again. If save added rows instead of replacing them,
    // the counts would then be 4 items and 2 prescriptions.
    for (int save = 0; save < 2; ++save) {
        const auto r = entry.save(request(pedido));
        ASSERT_EQ(r.outcome, OpticsOrderEntry::SaveOutcome::Saved);
        EXPECT_DOUBLE_EQ(r.total, 40);
        EXPECT_EQ(count("movpedido"), 2) << "save " << save;
        EXPECT_EQ(count("pedidosot"), 1) << "save " << save;
    }
    QSqlQuery items = run(
        QStringLiteral("SELECT venda, produto, qtd, unit, total FROM movpedido ORDER BY produto"));
    // The query sorts by product, so the rows arrive as 101 then 103. With a quantity of 1, each
    // total equals its unit price, and 10 + 30 gives the 40 checked above.
    for (const auto& [produto, price] : {std::pair{101, 10.0}, std::pair{103, 30.0}}) {
        ASSERT_TRUE(items.next());
        EXPECT_EQ(items.value(0).toInt(), pedido);
        EXPECT_EQ(items.value(1).toInt(), produto);
        EXPECT_DOUBLE_EQ(items.value(2).toDouble(), 1);
        EXPECT_DOUBLE_EQ(items.value(3).toDouble(), price);
        EXPECT_DOUBLE_EQ(items.value(4).toDouble(), price);
    }
    const auto rx = entry.prescription(pedido);
    ASSERT_TRUE(rx);
    EXPECT_EQ(rx->armacaoO, QLatin1Char('N'));
    EXPECT_EQ(rx->values.size(), 1);
    EXPECT_DOUBLE_EQ(*rx->values.value(QStringLiteral("LODEsferico")), -2);
    EXPECT_EQ(rx->lensOptions, QSet<QString>{QStringLiteral("Resina")});
    // An option left out of the request is stored as null. No WHERE is needed, as the table holds
    // a single row by now.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Poli FROM pedidosot")).isNull());
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT total FROM pedidos WHERE pedido = ?"), {pedido}).toDouble(),
        40);
    // The lens audit row carries the order's total of 40, not the lens's own 30.
    EXPECT_DOUBLE_EQ(audit(QStringLiteral("LENTES DA O.T. : 000124")).valor, 40);
    const auto final = audit(QStringLiteral("FINAL DA O.T. : 000124"));
    EXPECT_DOUBLE_EQ(final.valor, 40);
    // The promised date is written year first, and the hour is appended as typed, without a colon.
    EXPECT_EQ(final.obs, QStringLiteral("Previsão: 2025/03/07 - 1430"));
    EXPECT_EQ(audit(QStringLiteral("ARMACAO AVIADOR")).obs, QStringLiteral("N.A. : 000124"));
}

TEST_F(OpticsTest, NoFrameOptionIsStoredAsNullAndNoItemsStillWritesThePrescription) {
    OpticsOrderEntry entry(*db);
    const int pedido = entry.newOrder(QStringLiteral("10:00:00"));
    auto r = request(pedido);
    // Zero stands for no product: nothing is added to the total and no item row is written, yet
    // the prescription row still is.
    r.frame = r.lens = 0;
    r.rx = {};
    EXPECT_DOUBLE_EQ(entry.save(r).total, 0);
    EXPECT_EQ(count("movpedido"), 0);
    EXPECT_EQ(count("pedidosot"), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT armacaoO FROM pedidosot")).isNull());
    EXPECT_FALSE(entry.prescription(pedido)->armacaoO);
    // Text that is not a client's number stops the save, even though the order itself exists.
    r.clientText = QStringLiteral("x");
    EXPECT_EQ(entry.save(r).outcome, OpticsOrderEntry::SaveOutcome::NoClient);
}

TEST_F(OpticsTest, FinishingNeedsATechnicianWhoseNameIsExactlyAUsers) {
    // Two started orders that differ in datapg alone, which decides the state they reach on
    // finishing.
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, os_i, cliente, datapg) VALUES "
                       "(130, 'O', 1, 10, '2025-03-04'), (131, 'O', 1, 10, NULL)"));
    OrderFinishing finishing(*db);
    EXPECT_TRUE(finishing.technicians().contains(QStringLiteral("CARLOS")));
    // Wrong case and a trailing space are tried because SQL equality under a case-insensitive,
    // space-padding collation would accept both.
    for (const char* name : {"", "FULANO", "carlos", "CARLOS ", "ADMIN' OR '1'='1"})
        EXPECT_EQ(finishing.finish(130, QLatin1String(name), QStringLiteral("16:00:00")),
                  OrderFinishing::Outcome::NoTechnician)
            << name;
    // The orders were inserted by plain SQL, so an audit row here could come only from a refused
    // attempt.
    EXPECT_EQ(count("rastro"), 0);
    EXPECT_EQ(state(130), 1);
    EXPECT_EQ(finishing.finish(130, QStringLiteral("CARLOS"), QStringLiteral("16:00:00")),
              OrderFinishing::Outcome::Finished);
    EXPECT_EQ(finishing.finish(131, QStringLiteral("CARLOS"), QStringLiteral("16:00:00")),
              OrderFinishing::Outcome::Finished);
    // Order 130 has a payment date and goes from 1 to 3; order 131 has none and stops at 2.
    EXPECT_EQ(state(130), 3);
    EXPECT_EQ(state(131), 2);
    // The caller gives only a name, so the stored 7 has to be looked up from it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT liberado FROM pedidos WHERE pedido = 130")).toInt(), 7);
    EXPECT_EQ(audit(QStringLiteral("FNAL DA O.T. : 130")).obs, QStringLiteral("Técnico: CARLOS"));
    // Order 130 is now in state 3, and finishing accepts an order in state 1 only.
    EXPECT_EQ(finishing.finish(130, QStringLiteral("CARLOS"), QStringLiteral("16:00:00")),
              OrderFinishing::Outcome::NotStarted);
}

} // namespace
