// Closing a checkout sale against the server: stock exits and bonus exits,
// receivable titles, the closed rows, the audit rows, the receipt, and the
// closing as one transaction.
#include "books/FiscalNotes.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleClosing.h"
#include "sales/SaleDiscountSpread.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"
#include "sales/SaleReceiptReport.h"
#include "sales/SaleReturn.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of Qt's own types. The macros open that namespace when Qt was built with one and
// expand to nothing otherwise. Without the overload a failed comparison of two lists would print
// in GoogleTest's generic form instead of as joined text.
QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << l.join(QStringLiteral(" / ")).toStdString();
}
QT_END_NAMESPACE

namespace {

// Fixture that gives each test the same small shop on a real server: one salesperson, three
// products and a bonus product, one buyer and one card operator. The expected strings in the tests
// are derived from these seeded numbers, so a change to a price, rate or code in SetUp moves
// results in many tests at once.
class SaleClosingTest : public ::testing::Test {
protected:
    // Rebuilds the starting state from nothing, because the rows of the previous test are still in
    // the shared database. The login comes after the reset, which would otherwise clear it, and
    // the trigger is dropped before any row is written.
    void SetUp() override {
        // Freezes the time read through Clock, so that nothing a test compares depends on the day
        // it runs.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 15, 30)));
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // A run that stopped between creating and dropping this trigger would leave it in the
        // database, where it rejects each stock movement of product 102. IF EXISTS covers the
        // normal case, where it is not there.
        run(QStringLiteral("DROP TRIGGER IF EXISTS fail_second_product"));
        // Only the tables named here are emptied. A test that depends on another one, such as
        // vendadevolucao, documento_gerado or nf, clears it itself.
        for (const char* t :
             {"venda", "movvenda", "movestoque", "rastro", "fornecedores", "produtos",
              "produtos_composto", "clientes", "docreceber", "vendacheques", "vendaformaspagto"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // The last sale number is 562, so this salesperson's first sale in a test is 005-000563
        // and the next 005-000564. The 3 in comissao comes back in the comissao column of the
        // receivable titles.
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda, "
                           "comissao) VALUES (5, 'F', 'ANA PAULA', 'ANA', 562, 3)"));
        // 101 and 102 share group 0101 and 103 is alone in 0202, which lets a sale touch one bonus
        // group or both. Product 900 sells at 0 and costs 2.5, and that cost is the unit value its
        // bonus exit carries.
        run(QStringLiteral(
            "INSERT INTO produtos (codigo, nome, ativo, venda, estoque, grupo, undint, custo) "
            "VALUES (101, 'ARMACAO A', 'S', 10, 10, '0101', 'UN', 4), "
            "(102, 'LENTE B', 'S', 20, 10, '0101', 'PC', 8), "
            "(103, 'ESTOJO', 'S', 30, 10, '0202', 'UN', 12), "
            "(900, 'FLANELA BRINDE', 'S', 0, 5, '0999', 'UN', 2.5)"));
        // Product 900 is listed under both groups with quantity 1, so a sale of 101 and 103
        // qualifies twice, which is how the tests see that the bonus still leaves stock once.
        run(QStringLiteral("INSERT INTO produtos_composto (produto, grupo, qtd) VALUES "
                           "(900, '0101', 1), (900, '0202', 1)"));
        // Client 9 has no days and no percentage, so the terms of its titles come from the request
        // or from a default. Client 9001 has 30 days and 2 percent: a title of 100 falls due 30
        // days after the sale and nets 98.
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, cpf, fone1, dias, perc) "
                           "VALUES (9, 'F', 'MARIA', '12345678909', '1133334444', NULL, NULL), "
                           "(9001, 'C', 'REDE CARTOES', NULL, NULL, 30, 2)"));
        // This is an UPDATE, so the row of parametros must already exist in the test database.
        // DescMax is 100 to keep the discount limit out of the way of tests about other rules; the
        // test of the limit lowers it to 10. BB01 is what billed titles show in localcob.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL', contabanco = "
                           "'BB01', endereco = 'RUA DAS FLORES, 10', cnpj = "
                           "'11222333000181', DescMax = 100"));
    }
    // The fixed clock outlives the fixture object, so it is released here; otherwise later tests
    // in the same process would still see the frozen time.
    void TearDown() override {
        run(QStringLiteral("DROP TRIGGER IF EXISTS fail_second_product"));
        Clock::reset();
    }

    // Values bind to the question marks in order. The statement goes through the same connection
    // the closing uses, so inside an open transaction it takes part in that transaction.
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
    int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }
    // A closing refused with `message`: the sale stays open, nothing written.
    void refused(const SaleClosing::Request& request, const QString& message) {
        // Only AppError is caught, the type of a refusal by a business rule. A DatabaseError or
        // anything else leaves the helper and fails the test, so a crash in SQL cannot pass for a
        // refusal.
        try {
            SaleClosing(*db).FinalizarVenda(request);
            ADD_FAILURE() << "closed: " << message.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), message);
        }
        // GROUP_CONCAT folds the rows of the sale into one string, so "N" proves two things: there
        // is still a single row, and it is open. A sale already split in two would give "S,S", and
        // a missing one an empty string.
        EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(fechada) FROM venda WHERE vendaI = ?"),
                         {request.vendaI})
                      .toString(),
                  QStringLiteral("N"));
        // Both counts are narrowed to this sale, so a test may have closed other sales before it
        // calls the helper.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE documento = ?"),
                        {request.vendaI}),
                  0);
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE nf = ?"), {request.vendaI}),
            0);
    }

    // Opens a sale on the given date with items (product, quantity, unit).
    QString sale(std::initializer_list<std::tuple<int, double, double>> items,
                 const QDate& date = QDate(2025, 3, 5)) {
        // The salesperson is fixed at code 5, whose name and number series SetUp seeds. Tests
        // about another code open their sale directly instead of through this helper.
        const QString vendaI = SaleOpening(*db).IniciarVenda(
            {{5, QStringLiteral("ANA")}, date, QStringLiteral("1"), QStringLiteral("1 - X")});
        // Item numbers start at 1 because the counter is incremented before it is passed.
        int seq = 0;
        for (const auto& [produto, qtd, unit] : items)
            SaleItems(*db).IncluirItemVenda(vendaI, ++seq, produto, qtd, unit);
        return vendaI;
    }
    // Builds the request for a sale paid in full by client 9 with no discount. Subtotal and total
    // start equal, so a test that adds a discount must also set the subtotal and desconto, or the
    // check of total against subtotal less discount refuses it.
    SaleClosing::Request request(const QString& vendaI, const QString& kindText, double total) {
        SaleClosing::Request r;
        r.vendaI = vendaI;
        // The kind is the two letters before the dash: "AV - DINHEIRO" gives "AV".
        r.kind = kindText.left(2);
        r.kindText = kindText;
        r.cliente = 9;
        r.clienteField = QStringLiteral("9");
        r.subtotal = total;
        r.total = total;
        r.descontoPText = QString();
        r.paidText = QStringLiteral("%1").arg(total);
        r.changeText = QStringLiteral("0,00");
        r.operador = QStringLiteral("ANA");
        r.vendedor = 5;
        r.tradeName = QStringLiteral("OTICA CENTRAL");
        r.shopName = QStringLiteral("OTICA CENTRAL");
        return r;
    }
    // Turns each result row into one string with its columns joined by a bar, so a whole table can
    // be compared in one assertion. The order of the list is the order of the query, which is why
    // queries that return several rows sort them.
    QStringList rows(const QString& sql, const QVariantList& v = {}) {
        return qv::test::rowTexts(run(sql, v));
    }

    // Created anew in SetUp, so each test has its own connection, and released together with the
    // fixture.
    std::unique_ptr<Tdm> db;
};

// Follows one sale through everything a closing writes. The items add up to 60, and a discount of
// 10 percent takes 6 off and leaves 54 to pay.
TEST_F(SaleClosingTest, CashSaleWithDiscountBonusAuditAndReceipt) {
    const QString vendaI = sale({{101, 1, 10}, {102, 1, 20}, {103, 1, 30}});
    // An ASSERT, because the number appears in the audit texts and on the receipt below; if it
    // were wrong, each of those checks would fail for the same reason.
    ASSERT_EQ(vendaI, QStringLiteral("005-000563"));
    SaleClosing::Request r = request(vendaI, QStringLiteral("AV - DINHEIRO"), 54);
    r.subtotal = 60;
    r.desconto = 6;
    r.descontoP = 10;
    r.descontoPText = QStringLiteral("10,00");
    r.paidText = QStringLiteral("54,00");
    const SaleReceipt receipt = SaleClosing(*db).FinalizarVenda(r);

    // Each exit carries its own share of the discount: 10, 20 and 30 at 10 percent give 1, 2 and
    // 3, which add up to the 6 of the request and leave 9, 18 and 27. The unit is that of the
    // product, hence PC for 102.
    EXPECT_EQ(rows(QStringLiteral("SELECT produto, qtd, VlrUnit, desconto, VlrTotal, und, tipo, "
                                  "favorecido, vendedor, `data`, `local` FROM movestoque WHERE "
                                  "documento = ? AND TipoMov = 'SV' ORDER BY produto"),
                   {vendaI}),
              (QStringList{QStringLiteral("101|1|10|1|9|UN|S|9|5|2025-03-05|1"),
                           QStringLiteral("102|1|20|2|18|PC|S|9|5|2025-03-05|1"),
                           QStringLiteral("103|1|30|3|27|UN|S|9|5|2025-03-05|1")}));
    // Two groups list the bonus product: it leaves stock once, for the
    // sale's salesperson.
    EXPECT_EQ(rows(QStringLiteral("SELECT produto, qtd, VlrUnit, desconto, VlrTotal, favorecido, "
                                  "vendedor FROM movestoque WHERE documento = ? AND TipoMov = "
                                  "'SB'"),
                   {vendaI}),
              QStringList{QStringLiteral("900|1|2.5|0|2.5|21|5")});
    EXPECT_EQ(stock(101), 9);
    EXPECT_EQ(stock(102), 9);
    EXPECT_EQ(stock(103), 9);
    // The seeded 5 less one bonus unit, although the sale has three items in two bonus groups.
    EXPECT_EQ(stock(900), 4);
    EXPECT_EQ(rows(QStringLiteral("SELECT fechada, cliente, desconto, formapagto, operador, "
                                  "itens, subtotal, total, tipo FROM venda WHERE vendaI = ?"),
                   {vendaI}),
              QStringList{QStringLiteral("S|9|6|AV|ANA|3|60|54|F")});
    // Cash is settled at the counter, so there is nothing left to receive and no title.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);

    // Opening the sale writes audit rows of its own, which begin with INICIO. Leaving them out
    // keeps the count below to what the closing added.
    const QStringList audit = rows(QStringLiteral(
        "SELECT rotina, operacao, historico, favorecido, valor, obs FROM rastro WHERE historico "
        "NOT LIKE 'INICIO%'"));
    EXPECT_TRUE(audit.contains(QStringLiteral("ESTOQUE|A|Estoque Anterior: 10 - Venda: 1 - "
                                              "Estoque Atual: 9|101|0|1 - OTICA CENTRAL - "
                                              "005-000563")))
        << audit.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(audit.contains(
        QStringLiteral("MOV. ESTOQUE|I|SV - QTD: 1|102|18|1 - OTICA CENTRAL - 005-000563")));
    EXPECT_TRUE(audit.contains(QStringLiteral(
        "ESTOQUE|A|Estoque Anterior: 5 - Bonificado: 1 - Estoque Atual: 4|900|0|1 - OTICA "
        "CENTRAL - 005-000563")));
    EXPECT_TRUE(audit.contains(
        QStringLiteral("CHECKOUT|I|FINAL VENDA - 005-000563 - PAGTO EM AV - DESCONTO (%): "
                       "10,00|9|54|1 - OTICA CENTRAL")));
    // Four products left stock, each with one row for the stock change and one for the movement,
    // plus the one CHECKOUT row: 4 x 2 + 1 = 9. The count catches an extra row that the contains
    // checks would miss.
    EXPECT_EQ(audit.size(), 9);

    // The receipt, laid out on the roll.
    EXPECT_EQ(receipt.paymentLines, QStringList{QStringLiteral("DINHEIRO")});
    // The report is fed by the receipt that the closing returned and is drawn into a record in
    // memory, so its texts can be read back by band without a printer.
    SaleReceiptReport report(receipt);
    LayoutRecord layout;
    ReportEngine::run(report, layout);
    ASSERT_EQ(layout.pageCount(), 1);
    const auto& page = layout.pages()[0];
    EXPECT_DOUBLE_EQ(page.size.width(), 80);
    EXPECT_EQ(page.texts(QStringLiteral("Detail")),
              (QStringList{"ARMACAO A", "10,00", "1", "10,00", "LENTE B", "20,00", "1", "20,00",
                           "ESTOJO", "30,00", "1", "30,00"}));
    // These values are the subtotal, discount and total of the request, with paidText and
    // changeText printed as they were given.
    EXPECT_EQ(page.texts(QStringLiteral("Summary")),
              (QStringList{"DINHEIRO", "Sub Total R$", ":", "60,00", "Desconto R$", ":", "6,00",
                           "Total R$", ":", "54,00", "Valor Pago R$", ":", "54,00", "Troco R$", ":",
                           "0,00"}));
    for (const char* text : {"RUA DAS FLORES, 10", "VENDA Nº :", "005-000563", "05/03/2025",
                             "MARIA", "123.456.789-09", "1133334444"})
        EXPECT_TRUE(page.find(QString::fromUtf8(text))) << text;

    // Closing again writes nothing more.
    EXPECT_THROW(SaleClosing(*db).FinalizarVenda(r), AppError);
    // The state is that of the first closing: one unit gone from 101, and four movements, three SV
    // and one SB.
    EXPECT_EQ(stock(101), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 4);
}

// A discount of 9,39 % on a lens of 180,00 and a case of 30,07 is 19,73,
// shared by the typed percentage at the closing as 16,90 and 2,83 (the
// sale's exact rate, 19,73 on 210,07, would give 16,91 and 2,82). That one
// spread is what every later reader gets: a return of the lens before the
// note refunds 163,10, the note's spread leaves the exits as the closing
// wrote them, each row's discount beside its value, and a return after it
// refunds the case at 27,24.
TEST_F(SaleClosingTest, TheClosingsSpreadIsTheOneTheNoteAndTheReturnsRead) {
    // SetUp leaves these two tables alone. A row of an earlier run under the same sale number
    // could change what can still be returned, so they are emptied first.
    run(QStringLiteral("DELETE FROM vendadevolucao"));
    run(QStringLiteral("DELETE FROM documento_gerado"));
    // 180,00 and 30,07 make 210,07, and 9,39 percent of that is 19,7256, rounded to 19,73. The
    // amounts are chosen so that the typed rate and the exact rate round to different cents.
    const QString vendaI = sale({{102, 1, 180}, {103, 1, 30.07}});
    SaleClosing::Request r = request(vendaI, QStringLiteral("AV - DINHEIRO"), 190.34);
    r.subtotal = 210.07;
    r.desconto = 19.73;
    r.descontoP = 9.39;
    r.descontoPText = QStringLiteral("9,39");
    SaleClosing(*db).FinalizarVenda(r);
    const QString exits = QStringLiteral("SELECT produto, desconto, VlrTotal FROM movestoque "
                                         "WHERE documento = ? AND TipoMov = 'SV' ORDER BY produto");
    // The lens takes 180,00 x 9,39 percent = 16,90. The case on its own would round to 2,82, but
    // it takes what is left, 19,73 - 16,90 = 2,83, so that the shares add up to the discount.
    const QStringList closed{QStringLiteral("102|16.9|163.1"), QStringLiteral("103|2.83|27.24")};
    EXPECT_EQ(rows(exits, {vendaI}), closed);

    // The sale has to be found before an item can be returned. The refund is the price less the
    // share stored for that item: 180,00 - 16,90 = 163,10.
    SaleReturn before(*db);
    ASSERT_TRUE(before.findSale(vendaI));
    before.returnItem({102, QStringLiteral("PC"), 1, 180}, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(before.returnTotal(), 163.10);

    SaleDiscountSpread(*db).AtualizarDescontoItens(vendaI);
    EXPECT_EQ(rows(exits, {vendaI}), closed) << "the note declares what the closing wrote";

    // A second object, so its total counts the case alone: 30,07 - 2,83 = 27,24.
    SaleReturn after(*db);
    ASSERT_TRUE(after.findSale(vendaI));
    after.returnItem({103, QStringLiteral("UN"), 1, 30.07}, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(after.returnTotal(), 27.24);
}

// Three sales in one test, each on terms from another source: the card operator's record, typed
// instalment terms, and a single typed term.
TEST_F(SaleClosingTest, InstalmentTitles) {
    // Card 300,00 in 3 with the operator's fee and days.
    const QString card = sale({{101, 30, 10}});
    SaleClosing::Request r = request(card, QStringLiteral("CC - CARTAO CREDITO"), 300);
    // The operator's code makes 9001 the debtor of the titles in place of the buyer, client 9, and
    // brings its 2 percent and 30 days with it.
    r.cartao = QStringLiteral("9001");
    r.cartaoNome = QStringLiteral("REDE CARTOES");
    r.parcelas = 3;
    SaleClosing(*db).FinalizarVenda(r);
    // 300 in 3 is 100 each, and 2 percent off leaves 98. The due dates are 30, 60 and 90 days
    // after 5 March, which gives 4 April, 4 May and 3 June.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT cliente, tipo, nf, doc, emissao, vencto, valor, "
                            "liquido, comissao, vendedor, empresa, localcob FROM docreceber "
                            "ORDER BY doc")),
        (QStringList{
            QStringLiteral("9001|CC|005-000563|005-000563-1|2025-03-05|2025-04-04|100|98|3|5|1|"),
            QStringLiteral("9001|CC|005-000563|005-000563-2|2025-03-05|2025-05-04|100|98|3|5|1|"),
            QStringLiteral(
                "9001|CC|005-000563|005-000563-3|2025-03-05|2025-06-03|100|98|3|5|1|")}));
    // For a card the audit text names the operator after the kind. It ends right after the colon
    // because the request left descontoPText empty.
    EXPECT_TRUE(rows(QStringLiteral("SELECT historico FROM rastro"))
                    .contains(QStringLiteral("FINAL VENDA - 005-000563 - PAGTO EM CC: REDE "
                                             "CARTOES - DESCONTO (%): ")));

    // Billed 100,00 in 3 and in 1, a client without days: the typed terms.
    run(QStringLiteral("DELETE FROM docreceber"));
    const QString billed = sale({{102, 5, 20}});
    r = request(billed, QStringLiteral("FD - FATURADO"), 100);
    r.parcelas = 3;
    r.prazo = 30;
    r.intervalo = 30;
    SaleClosing(*db).FinalizarVenda(r);
    // 100 in 3 does not divide evenly: each part is 33.33 and the first takes the spare cent, so
    // the titles add up to 100 again. The net value equals the value because client 9 has no
    // percentage.
    EXPECT_EQ(rows(QStringLiteral("SELECT cliente, doc, vencto, valor, liquido, localcob FROM "
                                  "docreceber ORDER BY doc")),
              (QStringList{QStringLiteral("9|005-000564-1|2025-04-04|33.34|33.34|BB01"),
                           QStringLiteral("9|005-000564-2|2025-05-04|33.33|33.33|BB01"),
                           QStringLiteral("9|005-000564-3|2025-06-03|33.33|33.33|BB01")}));
    // Emptied again so that the last query, which has no filter, sees the titles of the third sale
    // alone.
    run(QStringLiteral("DELETE FROM docreceber"));
    const QString single = sale({{102, 5, 20}});
    r = request(single, QStringLiteral("FD - FATURADO"), 100);
    r.prazo = 10;
    SaleClosing(*db).FinalizarVenda(r);
    // A single title has the plain sale number with no "-1" after it, and 10 days from 5 March is
    // 15 March.
    EXPECT_EQ(rows(QStringLiteral("SELECT doc, vencto, valor FROM docreceber")),
              QStringList{QStringLiteral("005-000565|2025-03-15|100")});
}

// The shop's maximum discount holds at the closing, whatever the panel let
// through (a percentage refused there once left its money behind, and the
// sale closed at half its price), in one kind and in several; the total is
// what the discount leaves of the subtotal.
TEST_F(SaleClosingTest, TheClosingRefusesADiscountAboveTheMaximum) {
    run(QStringLiteral("UPDATE parametros SET DescMax = 10"));
    const QString vendaI = sale({{103, 10, 100}}); // 1.000,00
    // Money and percentage are separate arguments so that they can disagree. The total follows the
    // money, which leaves the discount limit as the one rule a request can break, unless a test
    // changes the total afterwards.
    const auto discounted = [&](const QString& kind, double money, double percent) {
        SaleClosing::Request r = request(vendaI, kind, 1000 - money);
        r.subtotal = 1000;
        r.desconto = money;
        r.descontoP = percent;
        r.descontoPText = QString::number(percent);
        return r;
    };
    refused(discounted(QStringLiteral("AV - DINHEIRO"), 500, 50),
            QStringLiteral("Desconto Superior ao Permitido"));
    // The typed 10 percent is within the limit, but 100,01 on 1.000,00 is one cent over it. The
    // refusal shows that the money is checked and not just the percentage.
    refused(discounted(QStringLiteral("NP - NOTA PROMISSÓRIA"), 100.01, 10),
            QStringLiteral("Desconto Superior ao Permitido"));
    // One part of 500 equals the total after the discount, so the sum of the parts gives no reason
    // to refuse and the discount alone does.
    ASSERT_TRUE(PaymentEntry(*db).addKind(vendaI, QStringLiteral("AV"), 1, 9, 500));
    refused(discounted(QStringLiteral("VF - VÁRIAS FORMAS"), 500, 50),
            QStringLiteral("Desconto Superior ao Permitido"));
    // Here the discount of exactly 10 percent is allowed, but 1000 - 100 is 900 and the request
    // says 500, so the refusal comes from the total.
    SaleClosing::Request stale = discounted(QStringLiteral("AV - DINHEIRO"), 100, 10);
    stale.total = 500;
    refused(stale, QStringLiteral("Total Geral difere do Sub-Total menos o Desconto"));

    // The first part drops to 400 and a second of 500 joins it, which makes the 900 that a
    // discount of 100 leaves.
    run(QStringLiteral("UPDATE vendaformaspagto SET valor = 400"));
    ASSERT_TRUE(PaymentEntry(*db).addKind(vendaI, QStringLiteral("PI"), 1, 9, 500));
    // A discount exactly at the maximum passes, so the limit itself is allowed.
    SaleClosing(*db).FinalizarVenda(discounted(QStringLiteral("VF - VÁRIAS FORMAS"), 100, 10));
    // The whole discount sits on one row: 400 paid plus 100 off is a subtotal of 500. Added
    // together, the two rows give back 1000, 100 and 900.
    EXPECT_EQ(rows(QStringLiteral("SELECT formapagto, subtotal, desconto, total FROM venda WHERE "
                                  "vendaI = ? ORDER BY formapagto"),
                   {vendaI}),
              (QStringList{QStringLiteral("AV|500|100|400"), QStringLiteral("PI|500|0|500")}));
}

// A sale of nothing on a kind paid on term is paid at once: no title of
// 0,00 that nobody could settle. Nor is a total split into titles of 0,00,
// in one kind or in several.
TEST_F(SaleClosingTest, NoTitleOfNothing) {
    // A discount of 100 percent passes because SetUp put DescMax at 100.
    const QString free = sale({{101, 1, 10}});
    SaleClosing::Request r = request(free, QStringLiteral("NP - NOTA PROMISSÓRIA"), 0);
    r.subtotal = 10;
    r.desconto = 10;
    r.descontoP = 100;
    // Instalments and days are set as for a real sale on term, so the lack of titles is due to the
    // total of 0 and not to missing terms.
    r.parcelas = 3;
    r.prazo = r.intervalo = 30;
    SaleClosing(*db).FinalizarVenda(r);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    // The sale still closes and keeps the kind it was given, even though nothing is owed.
    EXPECT_EQ(rows(QStringLiteral("SELECT fechada, formapagto, total FROM venda WHERE vendaI = ?"),
                   {free}),
              QStringList{QStringLiteral("S|NP|0")});

    // Two cents in three parts would leave one title at 0,00, which is the case the closing has to
    // refuse.
    const QString cents = sale({{101, 1, 10}});
    r = request(cents, QStringLiteral("NP - NOTA PROMISSÓRIA"), 0.02);
    r.subtotal = 10;
    r.desconto = 9.98;
    r.parcelas = 3;
    refused(r, QStringLiteral("Parcelas: 3 parcelas de um total de 0,02 dariam parcelas de 0,00"));
    // The same split, now held by a part of the sale instead of by the request. The message then
    // ends with the kind, which tells the user which part to correct.
    ASSERT_TRUE(PaymentEntry(*db).addKind(cents, QStringLiteral("NP"), 3, 9, 0.02));
    r = request(cents, QStringLiteral("VF - VÁRIAS FORMAS"), 0.02);
    r.subtotal = 10;
    r.desconto = 9.98;
    refused(r,
            QStringLiteral("Parcelas: 3 parcelas de um total de 0,02 dariam parcelas de 0,00: NP"));
    // With two instalments each gets one cent, so the same request now closes. The refusals before
    // it left the part in place for this attempt.
    run(QStringLiteral("UPDATE vendaformaspagto SET parcelas = 2"));
    SaleClosing(*db).FinalizarVenda(r);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT doc, valor FROM docreceber ORDER BY doc")),
        (QStringList{QStringLiteral("005-000564-1|0.01"), QStringLiteral("005-000564-2|0.01")}));
}

TEST_F(SaleClosingTest, OneTitlePerChequeEntered) {
    // 3 x 30 is 90, and the cheques of 40 and 50 cover it. The later one is entered first, so the
    // order of the titles cannot come from the order of entry.
    const QString vendaI = sale({{103, 3, 30}});
    PaymentEntry(*db).addCheque(vendaI, QStringLiteral("000777"), QDate(2025, 5, 5), 40);
    PaymentEntry(*db).addCheque(vendaI, QStringLiteral("000776"), QDate(2025, 4, 4), 50);
    SaleClosing::Request r = request(vendaI, QStringLiteral("CP - CHEQUE-PRE"), 90);
    r.parcelas = 3; // three instalments asked, two cheques entered
    r.banco = QStringLiteral("001");
    r.agencia = QStringLiteral("1234");
    r.contaCorrente = QStringLiteral("5678");
    r.conveniado = QStringLiteral("JOSE");
    SaleClosing(*db).FinalizarVenda(r);
    // The titles are numbered by the due date of the cheques: the one for 4 April becomes -1. The
    // cheque and bank numbers read back without their leading zeros, 776 and 1, and the conveniado
    // text lands in obs.
    EXPECT_EQ(rows(QStringLiteral("SELECT doc, vencto, valor, liquido, cheque, ag, banco, "
                                  "ContaCorrente, obs FROM docreceber ORDER BY doc")),
              (QStringList{QStringLiteral("005-000563-1|2025-04-04|50|50|776|1234|1|5678|JOSE"),
                           QStringLiteral("005-000563-2|2025-05-05|40|40|777|1234|1|5678|JOSE")}));
    // The entered cheques are working rows: once the closing has made titles of them they are
    // gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM vendacheques")), 0);
}

TEST_F(SaleClosingTest, SeveralKindsLeaveClosedRowsOnly) {
    // The items come to 30 + 60 + 20 = 110, with product 101 on two of the rows so that the
    // closing has to join them into one exit of 5 units.
    const QString vendaI = sale({{101, 3, 10}, {103, 2, 30}, {101, 2, 10}}, QDate(2025, 3, 11));
    PaymentEntry entry(*db);
    // The card part is entered before the cash part, yet the receipt lists cash first, so the
    // order of entry does not decide the order of its lines.
    ASSERT_TRUE(entry.addKind(vendaI, QStringLiteral("CC"), 3, 9001, 60));
    ASSERT_TRUE(entry.addKind(vendaI, QStringLiteral("AV"), 1, 9, 44.74));
    SaleClosing::Request r = request(vendaI, QStringLiteral("VF - VARIAS FORMAS"), 104.74);
    r.subtotal = 110;
    // 4,78 percent of 110 is 5,258, rounded to 5,26, which leaves 104,74, the sum of 60 and 44,74.
    // Over the joined products, 50 takes 2,39 and 60 takes 2,87, and those shares add up to 5,26.
    r.desconto = 5.26;
    r.descontoP = 4.78;
    r.descontoPText = QStringLiteral("4,78");
    const SaleReceipt receipt = SaleClosing(*db).FinalizarVenda(r);

    // Each row names who owes its part, and keeps who bought.
    EXPECT_EQ(rows(QStringLiteral("SELECT formapagto, cliente, vendedor, subtotal, desconto, "
                                  "total, itens, fechada, comprador FROM venda WHERE vendaI = ? "
                                  "ORDER BY formapagto"),
                   {vendaI}),
              (QStringList{QStringLiteral("AV|9|5|50|5.26|44.74|3|S|9"),
                           QStringLiteral("CC|9001|5|60|0|60|3|S|9")}));
    // Card titles after the first fall on its day of month.
    EXPECT_EQ(rows(QStringLiteral("SELECT cliente, tipo, doc, vencto, valor, liquido FROM "
                                  "docreceber ORDER BY doc")),
              (QStringList{QStringLiteral("9001|CC|005-000563-1|2025-04-10|20|19.6"),
                           QStringLiteral("9001|CC|005-000563-2|2025-05-10|20|19.6"),
                           QStringLiteral("9001|CC|005-000563-3|2025-06-10|20|19.6")}));
    // The product on two item rows is one exit, and the shares add up. The
    // exits are the buyer's, not the card operator's that the last part
    // names.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT produto, qtd, desconto, VlrTotal, favorecido FROM "
                            "movestoque WHERE TipoMov = 'SV' ORDER BY produto")),
        (QStringList{QStringLiteral("101|5|2.39|47.61|9"), QStringLiteral("103|2|2.87|57.13|9")}));
    // The payment parts are used up by the closing, as the closed rows of the sale now hold them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM vendaformaspagto")), 0);
    // With several kinds each line shows its amount after the name, while a receipt of one kind
    // shows the name alone.
    EXPECT_EQ(receipt.paymentLines, (QStringList{QStringLiteral("DINHEIRO - 44,74"),
                                                 QStringLiteral("CARTÃO DE CRÉDITO - 60,00")}));
    // The receipt has the figures of the whole sale, not those of one closed row.
    EXPECT_DOUBLE_EQ(receipt.subtotal, 110);
    EXPECT_DOUBLE_EQ(receipt.total, 104.74);
    // Each part leaves an audit row of its own that starts with VF, with the part's client and
    // value.
    EXPECT_EQ(rows(QStringLiteral("SELECT historico, favorecido, valor FROM rastro WHERE "
                                  "historico LIKE 'VF%' ORDER BY historico")),
              (QStringList{QStringLiteral("VF - 005-000563 - PAGTO EM AV|9|44.74"),
                           QStringLiteral("VF - 005-000563 - PAGTO EM CC|9001|60")}));
}

// A sale closed in several kinds with no client accepted at the counter:
// who bought is the client of its part not paid by card, on every row and
// on the exits, never the card operator of the part entered last.
TEST_F(SaleClosingTest, SeveralKindsWithoutAClientKeepThePartsClientAsTheBuyer) {
    // The parts of 10 and 30 cover the 40 of the sale, so the missing client is the one unusual
    // thing about this closing.
    const QString vendaI = sale({{101, 1, 10}, {103, 1, 30}});
    PaymentEntry entry(*db);
    ASSERT_TRUE(entry.addKind(vendaI, QStringLiteral("AV"), 1, 9, 10));
    ASSERT_TRUE(entry.addKind(vendaI, QStringLiteral("CC"), 1, 9001, 30));
    SaleClosing::Request r = request(vendaI, QStringLiteral("VF - VARIAS FORMAS"), 40);
    // The number and the text of the client field are both cleared, as request() fills in the two
    // of them.
    r.cliente = 0;
    r.clienteField.clear();
    SaleClosing(*db).FinalizarVenda(r);
    EXPECT_EQ(rows(QStringLiteral("SELECT formapagto, cliente, comprador FROM venda WHERE vendaI "
                                  "= ? ORDER BY formapagto"),
                   {vendaI}),
              (QStringList{QStringLiteral("AV|9|9"), QStringLiteral("CC|9001|9")}));
    // DISTINCT folds the two exits into one value, so a single "9" proves that neither of them
    // names the card operator.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT favorecido FROM movestoque WHERE TipoMov = "
                                  "'SV'")),
              QStringList{QStringLiteral("9")});
}

// The closed rows of a sale paid in several kinds are its parts: they add up
// to its total or nothing is closed (200,00 + 200,00 on 360,00 would count
// 40,00 never received), and only a kind of the list reaches a row. No
// discount takes a total below zero.
TEST_F(SaleClosingTest, TheRowsOfASaleAddUpToItsTotalOfKindsOfTheList) {
    const QString vendaI = sale({{103, 12, 30}, {101, 1, 10}}); // 370,00
    PaymentEntry entry(*db);
    SaleClosing::Request r = request(vendaI, QStringLiteral("VF - VÁRIAS FORMAS"), 360);
    r.subtotal = 370;
    r.desconto = 10;
    // This lambda hides the fixture's helper of the same name. It counts the whole movestoque and
    // docreceber tables instead of filtering by sale, which works because SetUp emptied them and
    // no sale is closed before the last step.
    const auto refused = [&](const SaleClosing::Request& request, const QString& message) {
        try {
            SaleClosing(*db).FinalizarVenda(request);
            ADD_FAILURE() << "closed: " << message.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), message);
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(fechada) FROM venda WHERE vendaI = ?"),
                         {vendaI})
                      .toString(),
                  QStringLiteral("N"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    };
    ASSERT_TRUE(entry.addKind(vendaI, QStringLiteral("AV"), 1, 9, 200));
    ASSERT_TRUE(entry.addKind(vendaI, QStringLiteral("PI"), 1, 9, 200));
    refused(r, QStringLiteral("A soma das formas de pagamento (400,00) difere do total da venda "
                              "(360,00)"));
    // The other direction: 200 + 100 is 300, short of 360. Too little is refused just like too
    // much.
    run(QStringLiteral("UPDATE vendaformaspagto SET valor = 100 WHERE formapagto = 'PI'"));
    refused(r, QStringLiteral("A soma das formas de pagamento (300,00) difere do total da venda "
                              "(360,00)"));
    // 160 makes the sum exactly 360, so the unknown kind is left as the only reason to refuse.
    run(QStringLiteral("UPDATE vendaformaspagto SET formapagto = 'ZZ', valor = 160 WHERE "
                       "formapagto = 'PI'"));
    refused(r, QStringLiteral("Forma de Pagamento Inválida: ZZ"));
    // Gives the part a valid kind again. From here on the parts are correct, so the next refusals
    // come from the request, and the last closing can use them.
    run(QStringLiteral("UPDATE vendaformaspagto SET formapagto = 'PI' WHERE formapagto = 'ZZ'"));
    // "AVZZ" begins with a valid kind and is still refused, so the comparison takes the whole text
    // and not its first two letters. The empty kind is refused as well.
    for (const char* kind : {"ZZ", "AVZZ", ""}) {
        SaleClosing::Request other = r;
        other.kind = QLatin1String(kind);
        refused(other, QStringLiteral("Forma de Pagamento Inválida"));
    }
    // 370 - 370,04 is -0,04, so the total agrees with the discount and that check has nothing to
    // refuse. What remains is the rule that a discount may not exceed the subtotal.
    SaleClosing::Request belowZero = request(vendaI, QStringLiteral("AV - DINHEIRO"), -0.04);
    belowZero.subtotal = 370;
    belowZero.desconto = 370.04;
    refused(belowZero, QStringLiteral("Desconto Superior ao Sub-Total"));

    // The request that was refused above closes once its parts add up, which shows that the
    // refusals changed nothing in the sale.
    SaleClosing(*db).FinalizarVenda(r);
    // The discount of 10 is on the AV row, 200 + 10 = 210, and with the 160 of the other row the
    // subtotals give 370.
    EXPECT_EQ(rows(QStringLiteral("SELECT formapagto, subtotal, desconto, total FROM venda WHERE "
                                  "vendaI = ? ORDER BY formapagto"),
                   {vendaI}),
              (QStringList{QStringLiteral("AV|210|10|200"), QStringLiteral("PI|160|0|160")}));
}

// A salesperson with a four-digit code: the sale's exits, the bonus exit
// included, carry the whole code.
TEST_F(SaleClosingTest, BonusExitsCarryAFourDigitSalesperson) {
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) VALUES "
                       "(1234, 'F', 'BRUNO LIMA', 'BRUNO', 0)"));
    // Opened directly, because the sale() helper is tied to salesperson 5.
    const QString vendaI = SaleOpening(*db).IniciarVenda({{1234, QStringLiteral("BRUNO")},
                                                          QDate(2025, 3, 5),
                                                          QStringLiteral("1"),
                                                          QStringLiteral("1 - X")});
    SaleItems(*db).IncluirItemVenda(vendaI, 1, 101, 1, 10);
    SaleClosing::Request r = request(vendaI, QStringLiteral("AV - DINHEIRO"), 10);
    r.operador = QStringLiteral("BRUNO");
    // request() puts 5 here, so the code of this salesperson has to be set by hand to match the
    // sale.
    r.vendedor = 1234;
    SaleClosing(*db).FinalizarVenda(r);
    // Product 101 alone is enough for the bonus of group 0101. Sorting by TipoMov puts the bonus
    // exit, SB, before the sale exit, SV.
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoMov, produto, vendedor FROM movestoque ORDER BY "
                                  "TipoMov")),
              (QStringList{QStringLiteral("SB|900|1234"), QStringLiteral("SV|101|1234")}));
}

// A sale's titles carry the sale's number in "Nota Fiscal" ("123-000001":
// salesperson 123's first sale), and salespeople share their codes with the
// suppliers, so a shop's codes run to three and four digits. The buyer's
// exit note of the salesperson's code, registered by hand ("Incluir") or
// from an issued NF-e, never takes the sale's titles.
TEST_F(SaleClosingTest, ASalesTitlesAreNeverTiedToTheNoteOfItsSalespersonsCode) {
    Connection& c = db->ZConnection1;
    // The codes have one, three and four digits: shorter than, equal to and longer than the three
    // digits a sale number pads to.
    for (int code : {7, 123, 1234}) {
        // The notes of the previous code are removed, so that each round registers its two notes
        // in an empty table.
        run(QStringLiteral("DELETE FROM nf"));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) "
                           "VALUES (?, 'F', 'VENDEDOR', 'VEND', 0)"),
            {code});
        const QString vendaI = SaleOpening(*db).IniciarVenda({{code, QStringLiteral("VEND")},
                                                              QDate(2025, 3, 5),
                                                              QStringLiteral("1"),
                                                              QStringLiteral("1 - X")});
        SaleItems(*db).IncluirItemVenda(vendaI, 1, 103, 1, 459);
        SaleClosing::Request r = request(vendaI, QStringLiteral("NP - NOTA PROMISSÓRIA"), 459);
        r.vendedor = code;
        r.parcelas = 2;
        r.prazo = 30;
        r.intervalo = 30;
        SaleClosing(*db).FinalizarVenda(r);
        // Joins the titles of the sale as doc:nfserie in one string. IFNULL is needed because
        // CONCAT with a NULL gives NULL, and GROUP_CONCAT skips such a row, so an untied title
        // would vanish from the text.
        const QString titles =
            QStringLiteral("SELECT GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, '-')) ORDER BY "
                           "doc) FROM docreceber WHERE nf = ?");
        // For the first sale of 123 this is "123-000001-1:-,123-000001-2:-", two titles with no
        // note series.
        const QString untied = vendaI + QStringLiteral("-1:-,") + vendaI + QStringLiteral("-2:-");
        // Checked before any note exists, so a difference found later must come from registering
        // the notes.
        ASSERT_EQ(scalar(titles, {vendaI}).toString(), untied);

        // The note of the code as the sale's number shows it, typed in the
        // register, and the NF-e of that number in another series.
        FiscalNote typed;
        // The part of the sale number before the dash keeps its padding, so code 7 is typed as
        // "007".
        typed.documento = vendaI.section(QLatin1Char('-'), 0, 0);
        typed.tipo = QStringLiteral("S");
        typed.favorecido = 9;
        typed.serie = QStringLiteral("1");
        typed.emissao = QDate(2025, 3, 5);
        FiscalNotes::insert(c, typed);
        FiscalNote issued = typed;
        // Here the code has no padding, so 7 is "7". Between them the two notes cover both ways of
        // writing the same number.
        issued.documento = QString::number(code);
        issued.serie = QStringLiteral("2");
        issued.chaveNfe = QStringLiteral("3525031122233300018155002%1112345678")
                              .arg(code, 9, 10, QLatin1Char('0')) +
                          QStringLiteral("0");
        // Asserted so that the check after it means something: had the note not been registered,
        // the titles would be untied for that reason alone.
        ASSERT_TRUE(FiscalNotes::registerIssued(c, issued));
        EXPECT_EQ(scalar(titles, {vendaI}).toString(), untied) << code;
    }
}

// A card kind paid by a client without days of its own: the instalments
// fall a kind's days apart, not all on one day.
TEST_F(SaleClosingTest, SeveralKindsInstalmentsOfAClientWithoutDays) {
    // Dated 11 March like the other sale in several kinds, so the due dates of the two tests can
    // be set side by side.
    const QString vendaI = sale({{101, 3, 10}, {103, 2, 30}}, QDate(2025, 3, 11));
    PaymentEntry entry(*db);
    // The card part belongs to client 9, who has neither days nor percentage, instead of the
    // operator.
    ASSERT_TRUE(entry.addKind(vendaI, QStringLiteral("CC"), 3, 9, 60));
    ASSERT_TRUE(entry.addKind(vendaI, QStringLiteral("AV"), 1, 9, 30));
    SaleClosing(*db).FinalizarVenda(request(vendaI, QStringLiteral("VF - VARIAS FORMAS"), 90));
    // The steps are of 30 days: 10 April, 10 May and 9 June. With the operator's own days the
    // third title fell on 10 June, the same day of the month. No percentage means the net value
    // stays at 20.
    EXPECT_EQ(rows(QStringLiteral("SELECT cliente, doc, vencto, valor, liquido FROM docreceber "
                                  "ORDER BY doc")),
              (QStringList{QStringLiteral("9|005-000563-1|2025-04-10|20|20"),
                           QStringLiteral("9|005-000563-2|2025-05-10|20|20"),
                           QStringLiteral("9|005-000563-3|2025-06-09|20|20")}));
}

TEST_F(SaleClosingTest, FailureLeavesTheSaleOpenAndNothingWritten) {
    const QString vendaI = sale({{101, 1, 10}, {102, 1, 20}, {103, 1, 30}});
    // The server itself rejects the movement of product 102, which makes the closing fail in the
    // middle of its work and not in a check at the start. SQLSTATE 45000 is the general code for
    // an error raised by the user. The trigger is created before the closing because such a
    // statement commits any open transaction.
    run(QStringLiteral("CREATE TRIGGER fail_second_product BEFORE INSERT ON movestoque FOR EACH "
                       "ROW BEGIN IF NEW.produto = 102 THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'falha'; END IF; END"));
    SaleClosing::Request r = request(vendaI, QStringLiteral("CC - CARTAO CREDITO"), 60);
    // Paid by card so that the closing would also write a title, which gives the rollback one more
    // table to prove.
    r.cartao = QStringLiteral("9001");
    // The failure reaches the caller as a DatabaseError, which sets it apart from a refusal by
    // rule.
    EXPECT_THROW(SaleClosing(*db).FinalizarVenda(r), DatabaseError);
    // The stock of the sold product and of the bonus product is back at its seeded value, so the
    // updates are undone together with the inserts.
    EXPECT_EQ(stock(101), 10);
    EXPECT_EQ(stock(900), 5);
    for (const char* table : {"movestoque", "docreceber"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0)
            << table;
    // The INICIO rows stay because the opening was finished before the closing began. What the
    // closing itself logged has to go with the rest.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico NOT LIKE "
                                   "'INICIO%'")),
              0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = ?"), {vendaI}).toString(),
        QStringLiteral("N"));

    // The same request then succeeds, so the failed attempt left no lock and no half state that
    // would stop a second try.
    run(QStringLiteral("DROP TRIGGER fail_second_product"));
    SaleClosing(*db).FinalizarVenda(r);
    EXPECT_EQ(stock(101), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
}

// Two counters close the same sale at once: the second waits on the open
// sale row, then finds it closed and takes nothing more from stock.
TEST_F(SaleClosingTest, TwoClosingsAtOnceCloseOnce) {
    const QString vendaI = sale({{101, 1, 10}, {102, 1, 20}});
    // Both threads read this one request, which is why it is const and built before they start.
    const SaleClosing::Request r = request(vendaI, QStringLiteral("AV - DINHEIRO"), 30);
    const ConnectionSettings settings = TestDatabase::shared().settings();
    // The main connection holds the row of the sale in an open transaction, so both closings have
    // to queue behind it. Without that, one thread could finish before the other began and the
    // test would prove nothing about closing at the same time.
    TransactionGuard holder(db->ZConnection1);
    run(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = ? FOR UPDATE"), {vendaI});

    // Each thread writes only its own slot, and the main thread reads them after both joins, so
    // the strings need no lock.
    QString errors[2];
    // Atomic because the main thread reads the connection ids while the closings are still
    // running. Zero means that the thread has not connected yet.
    std::atomic<qlonglong> sessions[2] = {0, 0};
    auto closing = [&](int i) {
        try {
            // Each closing opens its own connection, as two counters would: a lock does not hold
            // back the session that owns it, and a Qt SQL connection belongs to the thread that
            // created it.
            Tdm other(settings);
            // The id is stored before the closing starts, because FinalizarVenda then blocks on
            // the row and could not report it.
            sessions[i] =
                other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            SaleClosing(other).FinalizarVenda(r);
        } catch (const std::exception& e) {
            // An exception that left the thread function would end the whole process, so the
            // message is kept for the checks below.
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread first(closing, 0);
    std::thread second(closing, 1);
    // Both wait on the row lock before it is let go.
    EXPECT_TRUE(qv::test::waitForLockWaits(db->ZConnection1, {&sessions[0], &sessions[1]}))
        << "both closings should wait on the sale's row";
    // Commits before the joins: the closings wait for this lock, so joining first would hold the
    // test up until the server gave up on them.
    holder.commit();
    first.join();
    second.join();

    // One of the two is empty and the other is not, so exactly one closing failed. Which one is
    // left open, since the server decides who gets the row first.
    EXPECT_NE(errors[0].isEmpty(), errors[1].isEmpty())
        << errors[0].toStdString() << " / " << errors[1].toStdString();
    // Compared by its beginning, so text after these words does not matter. The check also rules
    // out a deadlock or a lock timeout as the reason the second one failed.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Venda não está em Aberto")) ||
                errors[1].startsWith(QStringLiteral("Venda não está em Aberto")));
    // One unit gone from 10, where two closings that both went through would have left 8.
    EXPECT_EQ(stock(101), 9);
    EXPECT_EQ(stock(900), 4);
    // Two sale exits and one bonus exit, the movements of a single closing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico LIKE "
                                   "'FINAL VENDA%'")),
              1);
}

} // namespace
