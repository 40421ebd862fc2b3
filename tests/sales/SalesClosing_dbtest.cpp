// The writes and the printout plan of a counter closing, against the
// private server: the day's cash-sales row, the discount percentages, the
// refused fields and the titles.
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "sales/SalesClosing.h"
#include "sales/SalesClosingRun.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Runs a counter closing on a real database and checks what it writes and what it plans to print.
// A closing has two steps: prepare turns the typed fields into checked values or throws, and post
// writes the day's cash row to financeiro and the discount percentages to venda. The printout plan
// is built from the same prepared values and is inspected here without printing. SetUp gives two
// sellers and four sales, chosen so that cash, card, discounted and open sales can be told apart
// by their amounts.
class SalesClosingTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        for (const char* t : {"venda", "financeiro", "fornecedores", "clientes"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES "
                           "(5, 'F', 'ANA PAULA', 'ANA'), (6, 'F', 'BRUNO', 'BRUNO')"));
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, vendedor, subtotal, desconto, total, "
            "fechada, data) VALUES "
            "('005-000001', 'AV', 9, 5, 120, 0, 120, 'S', '2025-03-05'), "
            "('005-000002', 'AV', 9, 5, 80, 0, 80, 'S', '2025-03-05'), "
            "('006-000001', 'CC', 9, 6, 200, 20, 180, 'S', '2025-03-05'), "
            "('006-000002', 'AV', 9, 6, 999, 0, 999, 'N', '2025-03-05')"));
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql) { return db->ZConnection1.scalar(sql); }
    // The discount comes before the seller here, but after it in the fields given to prepare. Both
    // are plain strings, so a swapped pair would compile.
    void close(const QString& start, const QString& end, const QString& discount = QString(),
               const QString& seller = QString()) {
        SalesClosing c(*db);
        c.post(c.prepare({start, end, seller, QString(), discount}));
    }
    // Counts by account and text, not by date, so a cash row posted under the wrong day is counted
    // too.
    int cashRows() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE conta = 'CX' AND "
                                     "historico = 'VLR REF VENDA DINHEIRO'"))
            .toInt();
    }
    std::unique_ptr<Tdm> db;
};

TEST_F(SalesClosingTest, OneDayPostsTheDaysCashSalesOnce) {
    const QString day = QStringLiteral("05/03/2025");
    close(day, day);
    QSqlQuery r = run(QStringLiteral("SELECT conta, data, doc, historico, tipo, planoconta, "
                                     "credito, debito, empresa FROM financeiro"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString(), QStringLiteral("CX"));
    EXPECT_EQ(r.value(1).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(r.value(2).toString(), day);
    EXPECT_EQ(r.value(3).toString(), QStringLiteral("VLR REF VENDA DINHEIRO"));
    EXPECT_EQ(r.value(4).toString(), QStringLiteral("C"));
    EXPECT_EQ(r.value(5).toString(), QStringLiteral("11101001"));
    // 200 is the 120 and 80 of the closed cash sales. The card sale of 180 and the open cash sale
    // of 999 must not be in it.
    EXPECT_DOUBLE_EQ(r.value(6).toDouble(), 200.0);
    EXPECT_TRUE(r.value(7).isNull());
    EXPECT_EQ(r.value(8).toInt(), 1);
    EXPECT_FALSE(r.next());

    close(day, day);
    EXPECT_EQ(cashRows(), 1) << "a rerun replaces the row";

    // With the cash sales no longer 'S' there is nothing to post, and the closing must also remove
    // the row that the earlier runs left.
    run(QStringLiteral("UPDATE venda SET fechada = 'C' WHERE formapagto = 'AV'"));
    close(day, day);
    EXPECT_EQ(cashRows(), 0) << "no cash sales left: the day's row goes";

    // One cash sale of 120 counts again, so the missing row in the next check is due to the
    // two-day period and not to a lack of sales.
    run(QStringLiteral("UPDATE venda SET fechada = 'S' WHERE vendaI = '005-000001'"));
    close(day, QStringLiteral("06/03/2025"));
    EXPECT_EQ(cashRows(), 0) << "a longer period posts nothing";
}

TEST_F(SalesClosingTest, DiscountPercentagesOfClosedSales) {
    struct Case {
        const char* seller;
        QVariant expected;
    };
    // The sale 006-000001 has a discount of 20 on 200, which is 10 per cent. It belongs to BRUNO,
    // so a closing for ANA must leave it null, and one without a seller takes in both.
    const Case cases[] = {{"BRUNO", 10.0}, {"ANA", QVariant()}, {"", 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seller);
        // Clears the result of the previous case, which would otherwise hide a closing that wrote
        // nothing.
        run(QStringLiteral("UPDATE venda SET descp = NULL"));
        close(QStringLiteral("05/03/2025"), QStringLiteral("06/03/2025"), QString(),
              QString::fromLatin1(c.seller));
        const QVariant descp =
            scalar(QStringLiteral("SELECT descp FROM venda WHERE vendaI = '006-000001'"));
        if (c.expected.isNull())
            EXPECT_TRUE(descp.isNull());
        else
            EXPECT_DOUBLE_EQ(descp.toDouble(), c.expected.toDouble());
        // A sale without a discount keeps a null percentage, not 0, even when the closing covers
        // its seller.
        EXPECT_TRUE(
            scalar(QStringLiteral("SELECT descp FROM venda WHERE vendaI = '005-000001'")).isNull());
    }
}

TEST_F(SalesClosingTest, RefusedFieldsWriteNothing) {
    struct Case {
        const char* start;
        const char* end;
        const char* discount;
        const char* message;
    };
    // Each case has one bad field. A mask left blank and bare slashes both count as no date, while
    // the 32nd is a date that cannot exist and has its own message. The discount case uses a
    // one-day period, which would have posted a cash row had it been accepted.
    const Case cases[] = {
        {"05/03/2025", "  /  /    ", "", "Período Inválido"},
        {"//", "05/03/2025", "", "Período Inválido"},
        {"05/03/2025", "05/03/2025", "abc",
         "Desconto: 'abc' não é um número válido (use o formato 1.234,56)"},
        {"32/03/2025", "05/03/2025", "", "'32/03/2025' is not a valid date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SalesClosing closing(*db);
        try {
            // prepare is evaluated before post is entered, so when it throws nothing is written.
            // Any exception other than AppError leaves the loop and fails the test.
            closing.post(closing.prepare({QString::fromLatin1(c.start), QString::fromLatin1(c.end),
                                          QString(), QString(), QString::fromLatin1(c.discount)}));
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(cashRows(), 0);
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM venda WHERE descp IS NOT NULL")).toInt(),
            0);
    }
}

TEST_F(SalesClosingTest, RunPlansAndTitles) {
    SalesClosing c(*db);
    const QString day = QStringLiteral("05/03/2025");
    using L = SalesClosingRun::Layout;

    auto p = c.prepare({day, day, QStringLiteral("ANA"), QString(), QString()});
    // The seller is typed as ANA, the apelido of code 5, whose nome is ANA PAULA. The plan filters
    // by this code but prints the typed name.
    ASSERT_EQ(p.vendedor, 5);
    auto plan = SalesClosingRun::plan(p, true);
    std::vector<L> layouts;
    for (const auto& x : plan)
        layouts.push_back(x.layout);
    // The order of the plan is the order checked here. The two product lists at positions 5 and 6
    // share a layout and are told apart by their titles, the second being the bonus list.
    EXPECT_EQ(layouts,
              (std::vector<L>{L::SummaryReceipt, L::SummaryReceipt, L::SalesListReceipt,
                              L::SalesListReceipt, L::SalesListReceipt, L::ProductListReceipt,
                              L::ProductListReceipt, L::SellerProductsReceipt, L::CashReport}));
    EXPECT_EQ(plan[5].title, QStringLiteral("Produtos Vendidos em 05/03/2025 à 05/03/2025 - "
                                            "Vendedor(a): ANA"));
    EXPECT_EQ(plan[6].title, QStringLiteral("BONIFICAÇÃO EM 05/03/2025 à 05/03/2025 - "
                                            "Vendedor(a): ANA"));
    EXPECT_EQ(plan[0].operatorLine, QStringLiteral("OPERADOR(A): ANA"));
    EXPECT_EQ(plan.back().title, QStringLiteral("Relatório do Caixa em: 05/03/2025 à 05/03/2025"));
    // The cash report is the one printout not held to the seller's filter; the others must name
    // the parameter in their SQL, or they would show other sellers' sales under this one's name.
    for (const auto& x : plan) {
        if (x.layout != L::CashReport) {
            EXPECT_TRUE(
                x.sql.join(QLatin1Char(' ')).contains(QStringLiteral("vendedor = :vendedor")))
                << x.title.toStdString();
        }
    }

    p = c.prepare({day, day, QString(), QString(), QString()});
    // The flag chooses between receipt and page layouts. With false the nine printouts become
    // eight.
    plan = SalesClosingRun::plan(p, false);
    EXPECT_EQ(plan.size(), 8u) << "no bonus list on the page printer";
    EXPECT_EQ(plan[0].operatorLine, QStringLiteral("OPERADOR(A) - GERAL"));
    EXPECT_EQ(plan[0].layout, L::SummaryPage);

    // Naming a payment kind cuts the plan to two printouts, and the kind reaches the SQL as its
    // code, CC. The first is skipped when it has no rows, the second is printed regardless.
    p = c.prepare({day, day, QString(), QStringLiteral("CARTÃO DE CRÉDITO"), QString()});
    plan = SalesClosingRun::plan(p, true);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_FALSE(plan[0].evenWhenEmpty);
    EXPECT_TRUE(plan[1].evenWhenEmpty);
    EXPECT_TRUE(plan[1].params.contains(QStringLiteral("CC")));

    // An unknown kind is refused by prepare itself, so neither a plan nor a posting can be made
    // from it.
    EXPECT_THROW(c.prepare({day, day, QString(), QStringLiteral("NADA"), QString()}), AppError);
}

} // namespace
