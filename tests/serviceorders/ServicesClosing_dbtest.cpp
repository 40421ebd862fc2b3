// The closing report of services received and the removal of abandoned
// orders, on orders received through the real receipt.
#include "platform/core/AppError.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "serviceorders/OrderCancellation.h"
#include "serviceorders/ServicesClosing.h"
#include "serviceorders/ServicesClosingReport.h"
#include "tests/serviceorders/PaidOrderFixture.h"

using namespace qv;

namespace {

// Drives the services closing against a database where order 140 was paid 50,00 in cash and 70,00
// by credit card. The listing tests go through report(), which prepares the request, plans the run
// and records what is printed, then check the listings by position: 0 the sums by kind, 1 the
// orders received, 2 the cancelled ones, 3 the items. The purge test calls the closing directly
// and compares the rows left in the tables.
class ServicesClosingTest : public qv::test::PaidOrderFixture {
protected:
    // The four listings of a run laid out, each as its texts joined by '|'.
    QStringList report(const QString& inicio, const QString& fim, const QString& op = {},
                       bool receipt = false) {
        ServicesClosing closing(*db);
        const auto p = closing.prepare({inicio, fim, op});
        // Inside this method the name hides the rows() helper that the purge test calls.
        Query rows(db->ZConnection1);
        QStringList out;
        // The callback runs once per listing, so the order of printing becomes the index the tests
        // use.
        ServicesClosingReport::printAll(*db, ServicesClosing::plan(p, receipt), rows,
                                        [&](const ReportDocument& d) {
                                            LayoutRecord r;
                                            // A fresh recorder per document keeps one listing's
                                            // texts out of the next.
                                            ReportEngine::run(d, r);
                                            // The separator lets an expectation tie neighbours
                                            // together: "DINHEIRO|50,00" matches only when the
                                            // amount directly follows its kind.
                                            out << r.texts().join(QLatin1Char('|'));
                                        });
        return out;
    }
    static int count(const QString& text, const QString& part) { return text.count(part); }
};

TEST_F(ServicesClosingTest, ReceivedAmountsByKindAndACancelledOrderOnlyInTheCancelledList) {
    for (const bool receipt : {false, true}) {
        const QStringList r =
            report(QStringLiteral("05/03/2025"), QStringLiteral("05/03/2025"), {}, receipt);
        // Must be an ASSERT: the indexes below reach up to r[3].
        ASSERT_EQ(r.size(), 4);
        const QString summary = r[0];
        EXPECT_TRUE(summary.contains(QStringLiteral("DINHEIRO|50,00"))) << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("CARTÃO DE CRÉDITO|70,00")));
        // The total of both kinds: 50,00 + 70,00.
        EXPECT_TRUE(summary.contains(QStringLiteral("120,00")));
        EXPECT_TRUE(summary.contains(QStringLiteral("Serviços do Período de 05/03/2025 à "
                                                    "05/03/2025|OPERADOR(A) - GERAL")));
        // Listed under both kinds, with four digits.
        EXPECT_EQ(count(r[1], QStringLiteral("0140|")), 2) << r[1].toStdString();
        EXPECT_TRUE(r[1].contains(QStringLiteral("Forma de Pagamento: DINHEIRO")));
        EXPECT_EQ(count(r[2], QStringLiteral("0140")), 0);
        EXPECT_TRUE(r[3].contains(QStringLiteral("ARMACAO ACETATO")));
        // The shop has no logo: its name heads every listing, on the roll as
        // on the page.
        for (const QString& listing : r)
            EXPECT_TRUE(listing.startsWith(QStringLiteral("OTICA QUORVIN|")))
                << listing.left(200).toStdString();
    }

    // Comes after the loop because it changes the order for good; both layouts need it still
    // received.
    ASSERT_EQ(OrderCancellation(*db).cancel(140, QStringLiteral("11:00:00")),
              OrderCancellation::Outcome::Done);
    const QStringList r = report(QStringLiteral("05/03/2025"), QStringLiteral("05/03/2025"));
    EXPECT_FALSE(r[0].contains(QStringLiteral("50,00")));
    EXPECT_EQ(count(r[1], QStringLiteral("0140")), 0);
    EXPECT_TRUE(r[2].contains(QStringLiteral("Serviços Cancelados em 05/03/2025 à 05/03/2025")));
    // The order moves over with as many entries as it had in the received list.
    EXPECT_EQ(count(r[2], QStringLiteral("0140|")), 2) << r[2].toStdString();
    EXPECT_FALSE(r[3].contains(QStringLiteral("ARMACAO ACETATO")));
}

TEST_F(ServicesClosingTest, PeriodAndCashierNarrowEveryListing) {
    // PEDRO has to exist, or his case would be refused like NINGUEM below instead of giving empty
    // listings.
    run(QStringLiteral("INSERT INTO usuarios (codigo, nome, senha) VALUES (4, 'PEDRO', 'X')"));
    struct Case {
        const char* inicio;
        const char* fim;
        // Empty means no cashier filter.
        const char* op;
        bool listed;
    } cases[] = {
        {"05/03/2025", "05/03/2025", "MARIA", true},
        {"05/03/2025", "05/03/2025", "PEDRO", false},
        {"04/03/2025", "04/03/2025", "", false},
        {"01/03/2025", "31/03/2025", "", true},
    };
    for (const Case& c : cases) {
        const QStringList r =
            report(QLatin1String(c.inicio), QLatin1String(c.fim), QLatin1String(c.op));
        const QString what = QLatin1String(c.inicio) + QLatin1Char(' ') + QLatin1String(c.op);
        EXPECT_EQ(r[0].contains(QStringLiteral("DINHEIRO|50,00")), c.listed) << what.toStdString();
        EXPECT_EQ(r[1].contains(QStringLiteral("0140")), c.listed) << what.toStdString();
        EXPECT_EQ(r[3].contains(QStringLiteral("ARMACAO ACETATO")), c.listed) << what.toStdString();
        // Tests the first character, so cases without a cashier skip this. For PEDRO the heading
        // still names him although nothing is listed.
        if (*c.op) {
            EXPECT_TRUE(r[3].contains(QStringLiteral(" - Vendedor(a): ") + QLatin1String(c.op)));
        }
    }

    // Each end of the period is left blank in turn, then given a day that doesn't exist; the last
    // case has a good period and an unknown cashier.
    for (const auto& [inicio, fim, op, message] :
         {std::tuple{"  /  /    ", "05/03/2025", "", "Período Inválido"},
          std::tuple{"05/03/2025", "  /  /    ", "", "Período Inválido"},
          std::tuple{"32/03/2025", "05/03/2025", "", "Período Inválido"},
          std::tuple{"05/03/2025", "05/03/2025", "NINGUEM", "Operador não Localizado"}}) {
        try {
            ServicesClosing(*db).prepare(
                {QLatin1String(inicio), QLatin1String(fim), QLatin1String(op)});
            // Reached only when prepare() accepts the input; without it a missing refusal would
            // pass unnoticed.
            ADD_FAILURE() << inicio << " " << fim << " " << op;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message().toStdString(), message);
        }
    }
}

TEST_F(ServicesClosingTest, OpeningRemovesClientlessOrdersOfEarlierDaysWithTheirItems) {
    // Only 150 meets both conditions, no client and an earlier day. 151 is of the 5th, 152 has
    // client 10, and 153 has no date to compare, so it stays.
    run(QStringLiteral("INSERT INTO pedidos (pedido, tipo, cliente, os_i, `data`) VALUES "
                       "(150, 'O', NULL, 0, '2025-03-04'), (151, 'S', NULL, 0, '2025-03-05'), "
                       "(152, 'S', 10, 0, '2025-03-04'), (153, 'S', NULL, 0, NULL)"));
    // The item of 151 shows that the removal is limited to the purged order.
    run(QStringLiteral("INSERT INTO movpedido (venda, produto, und, qtd, unit, total) VALUES "
                       "(150, 201, 'UN', 1, 50, 50), (151, 201, 'UN', 1, 50, 50)"));
    run(QStringLiteral("INSERT INTO pedidosot (pedido) VALUES (150)"));

    // Counts orders, not rows: 150 also loses its item and its pedidosot row, yet the result is 1.
    EXPECT_EQ(ServicesClosing(*db).purgeAbandoned(), 1);
    // Starting at 150 leaves the fixture's own order 140 out of the comparison.
    EXPECT_EQ(rows(QStringLiteral("SELECT pedido FROM pedidos WHERE pedido >= 150 ORDER BY "
                                  "pedido")),
              QStringLiteral("151|152|153"));
    EXPECT_EQ(rows(QStringLiteral("SELECT venda FROM movpedido WHERE venda >= 150")),
              QStringLiteral("151"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedidosot")).toInt(), 0);
    // A second run finds nothing left to remove.
    EXPECT_EQ(ServicesClosing(*db).purgeAbandoned(), 0);
}

} // namespace
