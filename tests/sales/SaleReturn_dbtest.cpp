// Goods brought back from a closed sale: the return document, the return
// movement with its stock and audit rows, the quantities refused, taking a
// return back out again and the note's audit row.
#include "data/SaleReturns.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/locale/Clock.h"
#include "sales/SaleReturn.h"
#include "tests/data/LastVersionShop.h"
#include "tests/support/Refusals.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TwoCounters.h"

#include "BuildSettings.h"

#include <QSet>
#include <QSqlQuery>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << l.join(QStringLiteral(" / ")).toStdString();
}
QT_END_NAMESPACE

namespace {

class SaleReturnTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        session().setTradeName(QStringLiteral("OTICA TESTE"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        for (const char* t : {"venda", "movestoque", "rastro", "produtos", "clientes",
                              "vendadevolucao", "documento_gerado", "nfe_emissao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA TESTE', endereco = 'RUA A, 1', "
                           "cnpj = '11222333000181'"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, cpf, fone1) VALUES "
                           "(10, 'F', 'JOANA D''ARC', '12345678909', '1133334444')"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, undint) "
                           "VALUES (101, 'ARMACAO A', 'S', 10, 8, 'UN'), "
                           "(102, 'LENTE B', 'S', 30, 4, 'PC')"));
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, vendedor, fechada, "
                           "data, total) VALUES "
                           "('005-000563', 'AV', 10, 5, 'S', '2025-03-01', 50), "
                           "('005-000570', 'NI', 10, 5, 'N', '2025-03-05', 0), "
                           "('005-000571', 'AV', 10, 5, 'C', '2025-03-05', 10)"));
        run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, tipo, qtd, "
            "VlrUnit, VlrTotal, und, vendedor, local) VALUES "
            "('005-000563', 2, 101, '2025-03-01', 'SV', 'S', 2, 10, 20, 'UN', 5, '1'), "
            "('005-000563', 2, 102, '2025-03-01', 'SV', 'S', 1, 30, 30, 'PC', 5, '1'), "
            "('005-000571', 2, 101, '2025-03-05', 'SV', 'S', 1, 10, 10, 'UN', 5, '1')"));
        ret = std::make_unique<SaleReturn>(*db);
    }
    void TearDown() override {
        ret.reset();
        Clock::reset();
        session().reset();
    }

    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    double stock(int produto) {
        return scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {produto})
            .toDouble();
    }
    int count(const QString& table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    QStringList audit() {
        QStringList rows;
        QSqlQuery q = run(QStringLiteral("SELECT rotina, operacao, historico, favorecido, valor, "
                                         "obs, operador FROM rastro ORDER BY rotina, historico"));
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 7; ++i)
                r << q.value(i).toString();
            rows << r.join(QLatin1Char('|'));
        }
        return rows;
    }
    static SaleReturn::SoldItem frame() { return {101, QStringLiteral("UN"), 2, 10}; }

    std::unique_ptr<Tdm> db;
    std::unique_ptr<SaleReturn> ret;
};

TEST_F(SaleReturnTest, FindsOnlyAClosedSaleByItsBoundNumber) {
    const struct {
        const char* typed;
        bool found;
    } cases[] = {{"005-000563", true},
                 {"005-000570", false}, // open
                 {"005-000571", false}, // cancelled
                 {"005-000563' OR '1'='1", false},
                 {"D'ARC", false},
                 {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SaleReturn r(*db);
        EXPECT_EQ(r.findSale(QString::fromUtf8(c.typed)), c.found);
        EXPECT_EQ(r.returnNumber().isEmpty(), !c.found);
    }
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    EXPECT_EQ(ret->returnNumber(), QStringLiteral("050325 140710"))
        << "the sale found above, in the same second, took 140709";
    EXPECT_EQ(ret->soldItems().recordCount(), 2) << "the SV rows of that sale only";
    EXPECT_EQ(db->venda.fieldByName(QStringLiteral("vendaI")).asString(),
              QStringLiteral("005-000563"));
}

TEST_F(SaleReturnTest, ReturningAnItemWritesTheMovementStockAndAuditRows) {
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    ret->returnItem(frame(), QStringLiteral("1"));

    QSqlQuery m = run(QStringLiteral(
        "SELECT documento, TipoMov, tipo, produto, und, qtd, VlrUnit, desconto, VlrTotal, "
        "favorecido, vendedor, local, data FROM movestoque WHERE TipoMov = 'ED'"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("050325 140709"));
    EXPECT_EQ(m.value(1).toString(), QStringLiteral("ED"));
    EXPECT_EQ(m.value(2).toString(), QStringLiteral("E"));
    EXPECT_EQ(m.value(3).toInt(), 101);
    EXPECT_EQ(m.value(4).toString(), QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(m.value(5).toDouble(), 1);
    EXPECT_DOUBLE_EQ(m.value(6).toDouble(), 10);
    EXPECT_DOUBLE_EQ(m.value(7).toDouble(), 0);
    EXPECT_DOUBLE_EQ(m.value(8).toDouble(), 10);
    EXPECT_EQ(m.value(9).toInt(), 3);
    EXPECT_EQ(m.value(10).toInt(), 0);
    EXPECT_EQ(m.value(11).toString(), QStringLiteral("1"));
    EXPECT_EQ(m.value(12).toDate(), QDate(2025, 3, 5));
    EXPECT_FALSE(m.next());
    EXPECT_DOUBLE_EQ(stock(101), 9);
    EXPECT_EQ(audit(),
              (QStringList{QStringLiteral("ESTOQUE|A|Estoque Anterior: 8 - Devolveu: 1 - Estoque "
                                          "Atual: 9|101|0|1 - OTICA TESTE|ANA"),
                           QStringLiteral("MOV. ESTOQUE|I|ED - QTD: 1|101|0|1 - OTICA TESTE - "
                                          "050325 140709|ANA")}));
    EXPECT_DOUBLE_EQ(ret->returnTotal(), 10);
    EXPECT_EQ(ret->returnedItems().recordCount(), 1);

    // A second item of the same visit joins the same document; finding the
    // sale again later starts a new one.
    ret->returnItem({102, QStringLiteral("PC"), 1, 30}, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(ret->returnTotal(), 40);
    Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 9, 0)));
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    EXPECT_EQ(ret->returnNumber(), QStringLiteral("050325 140900"));
    EXPECT_DOUBLE_EQ(ret->returnTotal(), 0);
}

// A sale of 2 x 459,00 and 3 x 40,00 less 100,00, its exits worth what its
// note declares (88,44 and 11,56 of discount): each unit comes back at its
// price less its part of the product's discount, kept beside it on the row,
// so the return is worth what the buyer paid; the units of a product
// brought back over two visits carry its whole discount, to the cent, and
// the note prints the items at their price, the discount and the total.
TEST_F(SaleReturnTest, AReturnIsWorthWhatTheBuyerPaidForItsUnits) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, vendedor, fechada, data, "
                       "subtotal, desconto, total) VALUES ('005-000580', 'AV', 10, 5, 'S', "
                       "'2025-03-01', 1038, 100, 938)"));
    run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, tipo, qtd, "
        "VlrUnit, desconto, VlrTotal, und, vendedor, local) VALUES "
        "('005-000580', 10, 101, '2025-03-01', 'SV', 'S', 2, 459, 88.44, 829.56, 'UN', 5, '1'), "
        "('005-000580', 10, 102, '2025-03-01', 'SV', 'S', 3, 40, 11.56, 108.44, 'PC', 5, '1')"));
    const SaleReturn::SoldItem frame{101, QStringLiteral("UN"), 2, 459};
    const SaleReturn::SoldItem lens{102, QStringLiteral("PC"), 3, 40};
    const QString rows = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT_WS(':', produto, qtd + 0, VlrUnit + 0, desconto + 0, "
        "VlrTotal + 0) ORDER BY produto) FROM movestoque WHERE TipoMov = 'ED' AND documento = ?");

    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000580")));
    ret->returnItem(frame, QStringLiteral("1"));
    ret->returnItem(lens, QStringLiteral("1"));
    EXPECT_EQ(scalar(rows, {ret->returnNumber()}).toString(),
              QStringLiteral("101:1:459:44.22:414.78,102:1:40:3.85:36.15"));
    EXPECT_DOUBLE_EQ(ret->returnTotal(), 450.93);
    run(QStringLiteral("DELETE FROM rastro"));
    const ReturnNote n = ret->note();
    ASSERT_EQ(n.items.size(), 2u);
    EXPECT_DOUBLE_EQ(n.items[0].unit, 459);
    EXPECT_DOUBLE_EQ(n.items[0].total, 459);
    EXPECT_DOUBLE_EQ(n.items[1].total, 40);
    EXPECT_DOUBLE_EQ(n.subtotal, 499);
    EXPECT_DOUBLE_EQ(n.desconto, 48.07);
    EXPECT_DOUBLE_EQ(n.total, 450.93);
    EXPECT_EQ(audit(), QStringList{QStringLiteral("DEVOLUÇÃO|I|DOC: 050325 140709|10|450.93|Nº "
                                                  "VENDA: 005-000580|ANA")});

    Clock::setFixed(QDateTime(QDate(2025, 3, 6), QTime(9, 0, 0)));
    SaleReturn later(*db);
    ASSERT_TRUE(later.findSale(QStringLiteral("005-000580")));
    later.returnItem(frame, QStringLiteral("1"));
    later.returnItem(lens, QStringLiteral("2"));
    EXPECT_EQ(scalar(rows, {later.returnNumber()}).toString(),
              QStringLiteral("101:1:459:44.22:414.78,102:2:40:7.71:72.29"));
    // Everything back: the returns are worth what the sale's exits were.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(produto, ':', s + 0) ORDER BY "
                                    "produto) FROM (SELECT produto, SUM(VlrTotal) AS s FROM "
                                    "movestoque WHERE TipoMov = 'ED' GROUP BY produto) R"))
                  .toString(),
              QStringLiteral("101:829.56,102:108.44"));
}

// The units of a product carry the product's whole discount, to the cent,
// whichever way they come back: 3 units less 10,00 brought back one at a
// time, each return carrying the remainder of the ones before (3,33 + 3,34 +
// 3,33, never 3 × 3,33); a product whose exits are at two prices (1 × 10,00
// less 1,00 and 1 × 20,00 less 2,00, as an earlier version wrote them),
// brought back unit by unit, carries the 3,00 of both prices.
TEST_F(SaleReturnTest, TheUnitsOfAProductCarryItsWholeDiscountOverEveryReturn) {
    struct Exit {
        double qtd, unit, vlrTotal;
    };
    struct Case {
        const char* name;
        std::vector<Exit> exits;
        std::vector<double> units; // the price of each unit brought back, one a visit
        QString discounts;
    };
    const Case cases[] = {
        {"um a um", {{3, 10, 20}}, {10, 10, 10}, QStringLiteral("3.33,3.34,3.33")},
        {"dois preços", {{1, 10, 9}, {1, 20, 18}}, {10, 20}, QStringLiteral("1.5,1.5")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString vendaI = QStringLiteral("005-00060%1").arg(++n);
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, vendedor, fechada, "
                           "data, total) VALUES (?, 'AV', 10, 5, 'S', '2025-03-01', 0)"),
            {vendaI});
        for (const Exit& e : c.exits)
            run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                               "TipoMov, tipo, qtd, VlrUnit, desconto, VlrTotal, und, vendedor, "
                               "local) VALUES (?, 10, 101, '2025-03-01', 'SV', 'S', ?, ?, ?, ?, "
                               "'UN', 5, '1')"),
                {vendaI, e.qtd, e.unit, e.qtd * e.unit - e.vlrTotal, e.vlrTotal});
        QStringList documents;
        for (const double unit : c.units) {
            SaleReturn visit(*db);
            ASSERT_TRUE(visit.findSale(vendaI));
            visit.returnItem({101, QStringLiteral("UN"), 1, unit}, QStringLiteral("1"));
            documents << visit.returnNumber();
        }
        QStringList discounts;
        for (const QString& documento : documents)
            discounts << scalar(QStringLiteral("SELECT desconto + 0 FROM movestoque WHERE "
                                               "documento = ? AND TipoMov = 'ED'"),
                                {documento})
                             .toString();
        EXPECT_EQ(discounts.join(QLatin1Char(',')), c.discounts);
    }
}

TEST_F(SaleReturnTest, RefusedQuantitiesWriteNothing) {
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    ret->returnItem(frame(), QStringLiteral("1"));
    const int rows = count(QStringLiteral("movestoque"));
    const int audits = count(QStringLiteral("rastro"));
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"abc", "Qtd: 'abc' não é um número válido (use o formato 1.234,56)"},
        {"1O", "Qtd: '1O' não é um número válido (use o formato 1.234,56)"},
        {"0", "Quantidade Inválida"},
        {"-1", "Quantidade Inválida"},
        {"2", "Quantidade Inválida"}, // sold 2, one already returned in this visit
        {"1,5", "Quantidade Inválida"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        try {
            ret->returnItem(frame(), QString::fromUtf8(c.typed));
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(count(QStringLiteral("movestoque")), rows);
        EXPECT_EQ(count(QStringLiteral("rastro")), audits);
        EXPECT_DOUBLE_EQ(stock(101), 9);
    }
    ret->returnItem(frame(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stock(101), 10) << "the rest of what was sold";
}

// What may come back of a sale is what it sold less what came back under
// every return of it: the sale found again (a new return number), or in a
// window opened afresh, counts the earlier returns.
TEST_F(SaleReturnTest, TwoReturnsOfOneSaleNeverTakeBackMoreThanItSold) {
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    EXPECT_DOUBLE_EQ(ret->returnable(101), 2);
    ret->returnItem(frame(), QStringLiteral("0,5"));
    ret->returnItem(frame(), QStringLiteral("0,5"));
    EXPECT_DOUBLE_EQ(ret->returnable(101), 1);

    Clock::setFixed(QDateTime(QDate(2025, 3, 6), QTime(9, 0, 0)));
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    ASSERT_EQ(ret->returnNumber(), QStringLiteral("060325 090000"));
    EXPECT_DOUBLE_EQ(ret->returnable(101), 1) << "the first return counts";
    EXPECT_DOUBLE_EQ(ret->returnable(102), 1);
    EXPECT_THROW(ret->returnItem(frame(), QStringLiteral("2")), AppError);
    ret->returnItem(frame(), QStringLiteral("0,5"));
    EXPECT_DOUBLE_EQ(stock(101), 9.5);

    // A window opened afresh, the next day.
    Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(9, 0, 0)));
    SaleReturn reopened(*db);
    ASSERT_TRUE(reopened.findSale(QStringLiteral("005-000563")));
    EXPECT_DOUBLE_EQ(reopened.returnable(101), 0.5);
    const int rows = count(QStringLiteral("movestoque"));
    for (const char* typed : {"1", "0,6"}) {
        SCOPED_TRACE(typed);
        try {
            reopened.returnItem(frame(), QLatin1String(typed));
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Quantidade Inválida"));
        }
    }
    EXPECT_EQ(count(QStringLiteral("movestoque")), rows);
    reopened.returnItem(frame(), QStringLiteral("0,5"));
    EXPECT_DOUBLE_EQ(reopened.returnable(101), 0);
    EXPECT_DOUBLE_EQ(stock(101), 10) << "8 + the 2 sold, never more";
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT SUM(qtd) FROM movestoque WHERE TipoMov = 'ED'")).toDouble(),
        2);

    // A return taken back gives its quantity back to the sale; another
    // sale of the same product keeps its own count.
    EXPECT_TRUE(ret->removeItem(101));
    EXPECT_DOUBLE_EQ(reopened.returnable(101), 0.5);
    run(QStringLiteral("UPDATE venda SET fechada = 'S' WHERE vendaI = '005-000571'"));
    SaleReturn other(*db);
    ASSERT_TRUE(other.findSale(QStringLiteral("005-000571")));
    EXPECT_DOUBLE_EQ(other.returnable(101), 1);
}

// Two counters returning goods of two sales in the same second: each
// return has a number of its own, so its list, its note and "Excluir" read
// its own rows alone.
TEST_F(SaleReturnTest, TwoCountersInTheSameSecondKeepTheirReturnsApart) {
    run(QStringLiteral("UPDATE venda SET fechada = 'S' WHERE vendaI = '005-000571'"));
    Tdm otherCounter(TestDatabase::shared().settings());
    SaleReturn other(otherCounter);
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    ASSERT_TRUE(other.findSale(QStringLiteral("005-000571")));
    EXPECT_EQ(ret->returnNumber(), QStringLiteral("050325 140709"));
    EXPECT_EQ(other.returnNumber(), QStringLiteral("050325 140710"));
    ret->returnItem(frame(), QStringLiteral("2"));
    other.returnItem(frame(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stock(101), 11);

    EXPECT_EQ(ret->returnedItems().recordCount(), 1);
    const ReturnNote note = ret->note();
    ASSERT_EQ(note.items.size(), 1u);
    EXPECT_DOUBLE_EQ(note.items[0].qtd, 2);
    EXPECT_DOUBLE_EQ(note.total, 20);

    EXPECT_TRUE(ret->removeItem(101));
    EXPECT_DOUBLE_EQ(stock(101), 9) << "the other counter's return stays";
    EXPECT_DOUBLE_EQ(other.returnTotal(), 10);
    EXPECT_DOUBLE_EQ(other.returnable(101), 0) << "its frame came back once";
}

// The same two at once, while a third counter holds the number of that
// second uncommitted: both wait for it, then each takes a number of its own.
TEST_F(SaleReturnTest, TwoCountersFindingSalesAtOnceGetTwoNumbers) {
    run(QStringLiteral("UPDATE venda SET fechada = 'S' WHERE vendaI = '005-000571'"));
    const QString sales[2] = {QStringLiteral("005-000563"), QStringLiteral("005-000571")};
    QString numbers[2];
    EXPECT_TRUE(test::twoCountersWhileANumberIsHeld(*db, QStringLiteral("050325 140709"),
                                                    [&](int i, Tdm& counter) {
                                                        SaleReturn r(counter);
                                                        if (r.findSale(sales[i]))
                                                            numbers[i] = r.returnNumber();
                                                    }))
        << "both counters should wait for the number held";
    EXPECT_EQ(QSet<QString>(std::begin(numbers), std::end(numbers)),
              (QSet<QString>{QStringLiteral("050325 140710"), QStringLiteral("050325 140711")}));
}

// A shop of the version that tied no return to its sale: the set-up ties
// each return whose note was printed (its audit row names both numbers),
// once, and what came back under it counts against the sale.
TEST(SaleReturnSetUp, TheReturnsAnEarlierVersionNotedAreTiedToTheirSale) {
    test::TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
    c.run(QStringLiteral("DROP TABLE vendadevolucao"));
    c.run(QStringLiteral(
        "INSERT INTO rastro (data, hora, operador, operacao, rotina, historico, favorecido, valor, "
        "obs) VALUES "
        "('2025-03-01', '10:00:00', 'ANA', 'I', 'DEVOLUÇÃO', 'DOC: 010325 100000', 10, 10, "
        "'Nº VENDA: 005-000563'), "
        "('2025-03-01', '10:01:00', 'ANA', 'I', 'DEVOLUÇÃO', 'DOC: 010325 100000', 10, 10, "
        "'Nº VENDA: 005-000563'), "
        "('2025-03-01', '10:02:00', 'ANA', 'I', 'MOV. ESTOQUE', 'ED - QTD: 1', 101, 0, "
        "'1 - OTICA - 010325 100000')"));
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                         "tipo, qtd, VlrUnit, VlrTotal) VALUES "
                         "('005-000563', 2, 101, '2025-03-01', 'SV', 'S', 2, 10, 20), "
                         "('010325 100000', 3, 101, '2025-03-01', 'ED', 'E', 1.5, 10, 15)"));
    c.run(QStringLiteral("INSERT INTO venda (vendaI, fechada, data) VALUES "
                         "('005-000563', 'S', '2025-03-01')"));
    const QString schema =
        QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
    for (int run = 0; run < 2; ++run) {
        scratch.load(schema);
        c.close();
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(documento, '|', vendaI)) "
                                          "FROM vendadevolucao"))
                      .toString(),
                  QStringLiteral("010325 100000|005-000563"));
    }
    Tdm dm(scratch.settings());
    SaleReturn r(dm);
    ASSERT_TRUE(r.findSale(QStringLiteral("005-000563")));
    EXPECT_DOUBLE_EQ(r.returnable(101), 0.5);
}

// The returns an earlier version made and never printed the note of name
// no sale: the set-up names each once (document, day, product, quantity),
// not a printed one, nor a stock-window entry of another payee; and such a
// return of a product dated on or after a sale's day, up to the upgrade, is
// what the return window warns of for that sale.
TEST(SaleReturnSetUp, TheReturnsAnEarlierVersionNeverNotedAreNamedOnceAndFoundForASale) {
    test::TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
    c.run(QStringLiteral("DROP TABLE vendadevolucao"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (101, 'ARMACAO A'), (102, "
                         "'LENTE B')"));
    c.run(QStringLiteral(
        "INSERT INTO rastro (data, hora, operador, operacao, rotina, historico, favorecido, valor, "
        "obs) VALUES ('2025-03-01', '10:00:00', 'ANA', 'I', 'DEVOLUÇÃO', 'DOC: 010325 100000', "
        "10, 10, 'Nº VENDA: 005-000563')"));
    c.run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, tipo, qtd, "
        "VlrUnit, VlrTotal) VALUES ('005-000563', 2, 101, '2025-03-01', 'SV', 'S', 2, 10, 20), "
        "('005-000563', 2, 102, '2025-03-01', 'SV', 'S', 1, 30, 30), "
        "('005-000580', 2, 101, '2025-03-03', 'SV', 'S', 1, 10, 10), "
        "('010325 100000', 3, 101, '2025-03-01', 'ED', 'E', 1, 10, 10), "
        "('020325 110000', 3, 101, '2025-03-02', 'ED', 'E', 1, 10, 10), "
        "('020325 110000', 3, 102, '2025-03-02', 'ED', 'E', 0.5, 30, 15), "
        "('020325 120000', 7, 101, '2025-03-02', 'ED', 'E', 4, 10, 40)"));
    c.run(QStringLiteral("INSERT INTO venda (vendaI, fechada, data) VALUES ('005-000563', 'S', "
                         "'2025-03-01'), ('005-000580', 'S', '2025-03-03')"));
    const QString said = scratch.load(test::SchemaFile());
    EXPECT_EQ(test::PrintedUnder(said, test::kUnclaimedReturns, test::kHeaders),
              (QStringList{QStringLiteral("Documento 020325 110000 de 02/03/2025: produto 101 "
                                          "(ARMACAO A), quantidade 1."),
                           QStringLiteral("Documento 020325 110000 de 02/03/2025: produto 102 "
                                          "(LENTE B), quantidade 0,5.")}))
        << said.toStdString();
    EXPECT_EQ(scratch.load(test::SchemaFile()), QString()) << "named once";
    c.close();

    const std::vector<SaleReturns::Unclaimed> found =
        SaleReturns::unclaimed(c, QStringLiteral("005-000563"), 101);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].documento, QStringLiteral("020325 110000"));
    EXPECT_EQ(found[0].data, QDate(2025, 3, 2));
    EXPECT_DOUBLE_EQ(found[0].qtd, 1);
    EXPECT_TRUE(SaleReturns::unclaimed(c, QStringLiteral("005-000580"), 101).empty())
        << "a return before the sale's day is not its";
    c.run(QStringLiteral("UPDATE venda SET data = CURDATE() + INTERVAL 1 DAY WHERE vendaI = "
                         "'005-000563'"));
    EXPECT_TRUE(SaleReturns::unclaimed(c, QStringLiteral("005-000563"), 101).empty())
        << "a sale after the upgrade has its returns tied";
}

// A sale cancelled after the return found it (another counter, the sales
// browser): its cancellation put what it sold back into stock and took its
// returns with it, so nothing of it may come back and no note is printed,
// and the operator is told why.
TEST_F(SaleReturnTest, ASaleCancelledSinceItWasFoundGivesNothingBack) {
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    // What its cancellation leaves: the sale cancelled, its exits gone, the
    // sold frames back in stock.
    run(QStringLiteral("UPDATE venda SET fechada = 'C' WHERE vendaI = '005-000563'"));
    run(QStringLiteral("DELETE FROM movestoque WHERE documento = '005-000563'"));
    run(QStringLiteral("UPDATE produtos SET estoque = 10 WHERE codigo = 101"));
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { ret->returnable(101); }, [&] { ret->returnItem(frame(), QStringLiteral("1")); },
             [&] { ret->note(); }}) {
        try {
            attempt();
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Venda Cancelada: Nada a Devolver"));
        }
    }
    EXPECT_DOUBLE_EQ(stock(101), 10);
    EXPECT_EQ(count(QStringLiteral("movestoque")), 1);
    EXPECT_EQ(count(QStringLiteral("rastro")), 0);
    EXPECT_EQ(count(QStringLiteral("vendadevolucao")), 0);
}

TEST_F(SaleReturnTest, RemovingAReturnTakesItsQuantityBackOutOfStock) {
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    ret->returnItem(frame(), QStringLiteral("1"));
    run(QStringLiteral("DELETE FROM rastro"));

    EXPECT_TRUE(ret->removeItem(101));
    EXPECT_DOUBLE_EQ(stock(101), 8);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE TipoMov = 'ED'")).toInt(), 0);
    EXPECT_EQ(audit(),
              (QStringList{QStringLiteral("ESTOQUE|A|Estoque Anterior: 9 - Cancel: 1 - Estoque "
                                          "Atual: 8|101|0|1 - OTICA TESTE|ANA"),
                           QStringLiteral("MOV. ESTOQUE|E|ED - QTD: 1|101|0|1 - OTICA TESTE - "
                                          "050325 140709|ANA")}));
    EXPECT_EQ(ret->returnedItems().recordCount(), 0);
    EXPECT_DOUBLE_EQ(ret->returnTotal(), 0);

    EXPECT_FALSE(ret->removeItem(101)) << "nothing left to take back";
    EXPECT_DOUBLE_EQ(stock(101), 8);
    EXPECT_EQ(count(QStringLiteral("rastro")), 2);
    ret->returnItem(frame(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(stock(101), 10) << "a removed return no longer counts against the sale";
}

// The return's NF-e 99 authorised: it declares what came back, so no
// further unit joins that return, and stock, rows and audit stay.
TEST_F(SaleReturnTest, AReturnWhoseNoteStandsTakesNoFurtherUnit) {
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    ret->returnItem(frame(), QStringLiteral("1"));
    const QString key = QStringLiteral("35250311222333000181550010000000991000000990");
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                       "chave, situacao, protocolo) VALUES (55, 1, 99, ?, 'ED', ?, 'autorizada', "
                       "'135250000000099')"),
        {ret->returnNumber(), key});
    const QString audited = audit().join(QLatin1Char('\n'));
    EXPECT_EQ(qv::test::refusalOf([&] { ret->returnItem(frame(), QStringLiteral("1")); }),
              QStringLiteral("A NF-e 99 (série 1, chave %1) desta devolução está autorizada pela "
                             "SEFAZ: cancele-a primeiro na janela da NF-e (\"Cancelar\", evento "
                             "110111 de cancelamento) e depois devolva o item.")
                  .arg(key));
    EXPECT_DOUBLE_EQ(stock(101), 9);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE TipoMov = 'ED'")).toInt(), 1);
    EXPECT_EQ(audit().join(QLatin1Char('\n')), audited);
}

// Another counter holds the return's NF-e (the counters' row, then its
// note naming the buyer, authorised and not committed yet) while the clerk
// takes the returned frame back out: the removal waits for that hold, then
// sees the note and refuses naming it; the frame stays back in stock and
// the return takes nothing more. Once the note is cancelled the frame
// leaves the return.
TEST_F(SaleReturnTest, AReturnKeepsItsRowsWhileItsNoteStands) {
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    ret->returnItem(frame(), QStringLiteral("1"));
    const QString documento = ret->returnNumber();
    const QString chave = QStringLiteral("35250311222333000181550010000000991123456780");
    QString refused;
    const bool waited = qv::test::attemptWhileANoteIsHeld(
        db->ZConnection1,
        [&](Connection& other) {
            other.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, "
                                     "tipomov, chave, situacao, protocolo, cliente) VALUES (55, "
                                     "1, 99, ?, 'ED', ?, 'autorizada', '135250000000099', 10)"),
                      {documento, chave});
        },
        [&] { ret->removeItem(101); }, refused);
    EXPECT_TRUE(waited) << "the removal should wait for the note's hold";
    const QString note = QStringLiteral("A NF-e 99 (série 1, chave %1) desta devolução está "
                                        "autorizada pela SEFAZ: cancele-a primeiro na janela da "
                                        "NF-e (\"Cancelar\", evento 110111 de cancelamento) e "
                                        "depois %2.")
                             .arg(chave);
    EXPECT_EQ(refused, note.arg(QStringLiteral("retire o item")));
    EXPECT_DOUBLE_EQ(stock(101), 9);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE TipoMov = 'ED'")).toInt(), 1);
    try {
        ret->returnItem(frame(), QStringLiteral("1"));
        ADD_FAILURE() << "returned under the note";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), note.arg(QStringLiteral("devolva o item")));
    }
    EXPECT_DOUBLE_EQ(stock(101), 9);

    run(QStringLiteral("UPDATE nfe_emissao SET situacao = 'cancelada'"));
    EXPECT_TRUE(ret->removeItem(101));
    EXPECT_DOUBLE_EQ(stock(101), 8);
}

TEST_F(SaleReturnTest, TheNoteAuditsTheTotalOfTheMoment) {
    ASSERT_TRUE(ret->findSale(QStringLiteral("005-000563")));
    ret->returnItem(frame(), QStringLiteral("1"));
    run(QStringLiteral("DELETE FROM rastro"));

    const ReturnNote n = ret->note();
    EXPECT_EQ(audit(), QStringList{QStringLiteral("DEVOLUÇÃO|I|DOC: 050325 140709|10|10|Nº VENDA: "
                                                  "005-000563|ANA")});
    EXPECT_EQ(n.shop.fantasia, QStringLiteral("OTICA TESTE"));
    EXPECT_EQ(n.clienteNome, QStringLiteral("JOANA D'ARC"));
    EXPECT_EQ(n.clienteCpf, QStringLiteral("12345678909"));
    EXPECT_EQ(n.vendaI, QStringLiteral("005-000563"));
    EXPECT_EQ(n.data, QDate(2025, 3, 1));
    EXPECT_EQ(n.devolucao, QStringLiteral("050325 140709"));
    ASSERT_EQ(n.items.size(), 1u);
    EXPECT_EQ(n.items[0].nome, QStringLiteral("ARMACAO A"));
    EXPECT_DOUBLE_EQ(n.total, 10);

    ret->returnItem({102, QStringLiteral("PC"), 1, 30}, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(ret->note().total, 40);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT MAX(valor) FROM rastro WHERE rotina = "
                                           "'DEVOLUÇÃO'"))
                         .toDouble(),
                     40);
}

} // namespace
