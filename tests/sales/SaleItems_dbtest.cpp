// Items of the open sale: product lookup, writing, totals, cancelling and
// the item list's lines; and the payment rows of the sale.
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/db/TransactionGuard.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleItems.h"
#include "tests/support/Refusals.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// The sale SetUp seeds and the tests work on. Its number is also written out in the expected
// refusal texts, so the two must change together.
const QString kSale = QStringLiteral("005-000563");

// gtest builds a fresh fixture for each test, so each one gets its own Tdm and starts from the
// same seeded rows on the shared test database.
class SaleItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // The tables are emptied before a test, not after it, so rows left by an earlier or
        // aborted test cannot leak in, and counts over a whole table hold. The names are joined
        // into the text because SQL placeholders stand for values, not for table names.
        for (const char* t : {"movvenda", "produtos", "clientes", "vendacheques",
                              "vendaformaspagto", "venda", "nfe_emissao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // fechada 'N' is what makes the sale open; the tests below set it to 'S' or 'C' to have
        // items refused.
        run(QStringLiteral("INSERT INTO venda (vendaI, cliente, vendedor, fechada, formapagto, "
                           "data, desconto, local) VALUES (?, 0, 5, 'N', 'NI', '2025-03-05', 0, "
                           "'1')"),
            {kSale});
        // Each row serves a case: the barcode of 102 equals the code of 101, 103 is inactive, and
        // the 64 characters of 104's name exceed the 49 an item line shows.
        run(QStringLiteral(
            "INSERT INTO produtos (codigo, nome, ativo, codbarra, venda) VALUES "
            "(101, 'ARMACAO A', 'S', '7891000000017', 10), (102, 'LENTE B', 'S', '101', 25.5), "
            "(103, 'ESTOJO', 'N', NULL, 5), (104, "
            "'PRODUTO COM UM NOME MUITO COMPRIDO QUE PASSA DOS QUARENTA E NOVE', 'S', NULL, 1)"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (9, 'F', 'MARIA')"));
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    int count(const QString& sql) { return db->ZConnection1.scalar(sql).toInt(); }
    std::unique_ptr<Tdm> db;
};

TEST_F(SaleItemsTest, FindsProductsByBarcodeOrCode) {
    SaleItems items(*db);
    const auto byBarcode = items.findProduct(QStringLiteral("7891000000017"));
    EXPECT_EQ(byBarcode.outcome, SaleItems::Product::Outcome::Found);
    EXPECT_EQ(byBarcode.codigo, 101);
    EXPECT_EQ(byBarcode.nome, QStringLiteral("ARMACAO A"));
    EXPECT_DOUBLE_EQ(byBarcode.venda, 10.0);
    // No seeded barcode is "102", so this one can only be found by its code.
    EXPECT_EQ(items.findProduct(QStringLiteral("102")).codigo, 102);
    // "101" is product 102's barcode and product 101's code: one of them.
    const int either = items.findProduct(QStringLiteral("101")).codigo;
    // Either answer passes: the test leaves open whether barcode or code wins.
    EXPECT_TRUE(either == 101 || either == 102);
    EXPECT_EQ(items.findProduct(QStringLiteral("103")).outcome,
              SaleItems::Product::Outcome::Inactive);
    // The quoted text would match rows if it were joined into the SQL. It also begins with 101,
    // which MySQL would read as the number 101 when comparing text with a numeric column, so the
    // whole text has to be refused.
    for (const char* typed : {"999", "ABC", "101' OR '1'='1", "0"})
        EXPECT_EQ(items.findProduct(QLatin1String(typed)).outcome,
                  SaleItems::Product::Outcome::NotFound)
            << typed;
}

TEST_F(SaleItemsTest, WritesItemsTotalsAndCancels) {
    SaleItems items(*db);
    // Typed numbers use the decimal comma, and an empty discount takes nothing off: 2 x 10,00
    // gives 20,00.
    const auto first =
        items.IncluirItemVenda(kSale, 1, 101, SaleItems::quantity(QStringLiteral("2")),
                               SaleItems::unitPrice(QStringLiteral("10,00"), {}));
    EXPECT_EQ(SaleItems::itemLines(first, QStringLiteral("2")),
              (QStringList{QStringLiteral("001 - 101 ARMACAO A"),
                           QStringLiteral("2x10,00           20,00")}));
    auto t = items.TotalizarVenda(kSale);
    EXPECT_EQ(t.itens, 1);
    EXPECT_DOUBLE_EQ(t.total, 20.00);

    // A fractional quantity and an item discount per unit.
    const auto second = items.IncluirItemVenda(
        kSale, 2, 102, SaleItems::quantity(QStringLiteral("1,5")),
        SaleItems::unitPrice(QStringLiteral("25,50"), QStringLiteral("0,51")));
    // The discount comes off the unit price before multiplying: 25,50 - 0,51 = 24,99, then 1,5 x
    // 24,99 = 37,485.
    EXPECT_DOUBLE_EQ(second.unit, 24.99);
    EXPECT_DOUBLE_EQ(second.total, 37.49) << "37.485 rounds half away from zero";
    const auto third = items.IncluirItemVenda(kSale, 3, 104, 1, 1.0);
    // Only the name is cut, to 49 characters; the sequence and code before it stay whole.
    EXPECT_EQ(SaleItems::itemLines(third)[0].size(), QStringLiteral("003 - 104 ").size() + 49);

    // Cancelling goes by sequence number and does not renumber: items 1 and 3 stay, with a gap at
    // 2.
    items.cancelItem(kSale, 2);
    items.cancelItem(kSale, 7); // no such item: nothing goes
    const auto left = items.items(kSale);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].seq, 1);
    EXPECT_EQ(left[1].seq, 3);
    // Here the line is built from the stored item without the typed quantity text, and must equal
    // the one shown when the item was entered.
    EXPECT_EQ(SaleItems::itemLines(left[0]),
              (QStringList{QStringLiteral("001 - 101 ARMACAO A"),
                           QStringLiteral("2x10,00           20,00")}));
    // Item 1 at 20,00 and item 3 at 1,00 remain once the 37,49 is gone.
    t = items.TotalizarVenda(kSale);
    EXPECT_EQ(t.itens, 2);
    EXPECT_DOUBLE_EQ(t.total, 21.00);
    EXPECT_EQ(items.TotalizarVenda(QStringLiteral("001-000001")).itens, 0);

    EXPECT_THROW(SaleItems::quantity(QStringLiteral("dois")), ConversionError);
    EXPECT_THROW(SaleItems::unitPrice(QString(), QString()), ConversionError)
        << "no price without a product found";
    // A discount per unit takes the item to 0,00 at most.
    EXPECT_DOUBLE_EQ(SaleItems::unitPrice(QStringLiteral("100,00"), QStringLiteral("100,00")), 0);
    // One cent more than the price would make the unit -0,01, so it is refused instead of being
    // held at zero.
    EXPECT_THROW(SaleItems::unitPrice(QStringLiteral("100,00"), QStringLiteral("100,01")),
                 AppError);
}

// An item's quantity is above zero and at most 999.999: "-1" of a frame
// took its price off the sale and put it back into stock at the closing.
// The reading refuses it naming "Qtd", and the step writes nothing of it.
TEST_F(SaleItemsTest, AQuantityOfNothingOrLessIsRefusedAndNeverWritten) {
    for (const qv::test::TypedRefusal& refused : qv::test::kRefusedQuantities)
        EXPECT_EQ(qv::test::conversionRefusal(
                      [&] { SaleItems::quantity(QString::fromUtf8(refused.typed)); }),
                  qv::test::quantityRefusal(QStringLiteral("Qtd"), refused))
            << refused.typed;
    SaleItems items(*db);
    // These go straight to addItem, past the reading of typed text, so the step must check the
    // range itself. 1000000 is the first whole number above the limit.
    for (const double qtd : {-1.0, 0.0, 1000000.0})
        EXPECT_EQ(qv::test::refusalOf([&] { items.addItem(kSale, 1, 101, qtd, 120.0); }),
                  QStringLiteral("Qtd inválida: informe um número maior que zero e até 999.999"))
            << qtd;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movvenda")), 0);
}

// Sale 005-000563 closed at another counter, its NF-e 70 authorised: the
// checkout still showing it neither adds nor cancels an item, and is told
// why, naming the note; a cancelled sale with no note the same, without one.
TEST_F(SaleItemsTest, ASaleNoLongerOpenTakesNoItemAndLosesNone) {
    SaleItems items(*db);
    // The item has to go in while the sale is still open, so that there is one to cancel later.
    items.IncluirItemVenda(kSale, 1, 101, 2, 10);
    const QString key = QStringLiteral("35250311222333000181550010000000701000000700");
    run(QStringLiteral("UPDATE venda SET fechada = 'S'"));
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                       "chave, situacao, protocolo) VALUES (55, 1, 70, ?, 'SV', ?, 'autorizada', "
                       "'135250000000070')"),
        {kSale, key});
    const QString note = QStringLiteral("A venda 005-000563 não está em aberto e tem a NF-e 70 "
                                        "(série 1, chave %1), autorizada (protocolo "
                                        "135250000000070): ")
                             .arg(key);
    EXPECT_EQ(qv::test::refusalOf([&] { items.addItem(kSale, 2, 102, 1, 25.5); }),
              note + QStringLiteral("o item não foi lançado."));
    EXPECT_EQ(qv::test::refusalOf([&] { items.cancelItem(kSale, 1); }),
              note + QStringLiteral("nenhum item foi cancelado."));
    // With the note row gone and the sale cancelled, the refusal keeps its reason but drops the
    // part about the note.
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    run(QStringLiteral("UPDATE venda SET fechada = 'C'"));
    EXPECT_EQ(qv::test::refusalOf([&] { items.cancelItem(kSale, 1); }),
              QStringLiteral("A venda 005-000563 não está em aberto: nenhum item foi cancelado."));
    // Item 1 outlived both refused cancellations, and item 2 was never written.
    const auto left = items.items(kSale);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].produto, 101);
}

// One terminal closes the sale (its open row locked, its items read, the
// sale marked closed, not committed yet) while another adds an item: the
// item waits for the closing, then finds the sale closed and is not
// written, so the sale holds the items its closing took.
TEST_F(SaleItemsTest, AnItemAddedWhileAnotherTerminalClosesTheSaleWaitsAndIsRefused) {
    SaleItems(*db).IncluirItemVenda(kSale, 1, 101, 2, 10);
    // The closing needs its own connection: row locks belong to a transaction, and a session does
    // not wait for its own.
    Tdm closer(TestDatabase::shared().settings());
    Connection& closing = closer.ZConnection1;
    TransactionGuard closed(closing);
    // FOR UPDATE locks the sale's row until the guard commits, and this lock is what the other
    // terminal has to wait on.
    ASSERT_TRUE(closing
                    .scalar(QStringLiteral("SELECT 1 FROM venda WHERE vendaI = ? AND fechada = "
                                           "'N' FOR UPDATE"),
                            {kSale})
                    .isValid());
    EXPECT_EQ(
        closing.scalar(QStringLiteral("SELECT COUNT(*) FROM movvenda WHERE vendaI = ?"), {kSale})
            .toInt(),
        1);
    closing.run(QStringLiteral("UPDATE venda SET fechada = 'S' WHERE vendaI = ?"), {kSale});

    // Stays 0 until the thread publishes its server connection id, by which the wait below can
    // tell whose lock wait to look for.
    std::atomic<qlonglong> adding{0};
    std::atomic<bool> finished{false};
    QString refusal;
    // The thread opens its own Tdm because a Qt SQL connection may only be used in the thread that
    // created it. It captures locals by reference, so it must be joined before they go out of
    // scope.
    std::thread counter([&] {
        Tdm other(TestDatabase::shared().settings());
        adding = other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        SaleItems items(other);
        refusal = qv::test::refusalOf([&] { items.addItem(kSale, 2, 102, 1, 25.5); });
        finished = true;
    });
    // The commit must come after this wait, or the item might simply arrive late and never block.
    // The result is only kept here: a fatal assertion before the join would destroy a running
    // thread and end the program.
    const bool waited = qv::test::waitForLockWaits(db->ZConnection1, {&adding}, &finished);
    closed.commit();
    // Joining before the commit would leave the thread stuck behind the lock this test holds.
    // After the join, refusal can be read without a race.
    counter.join();
    EXPECT_TRUE(waited) << "the item should wait for the closing";
    EXPECT_EQ(refusal,
              QStringLiteral("A venda 005-000563 não está em aberto: o item não foi lançado."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movvenda")), 1);
}

TEST_F(SaleItemsTest, PaymentRowsOfTheSale) {
    PaymentEntry pay(*db);
    EXPECT_TRUE(pay.kindTexts().contains(QStringLiteral("AV - DINHEIRO")));
    const auto cp = pay.findKind(QStringLiteral("CP - CHEQUE-PRE"));
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->dias, 30);
    // A kind of the list, a shortcut's text or a code alone; nothing else,
    // however it begins.
    for (const char* kind :
         {"AV - DINHEIRO", "CC - CARTAO CREDITO", "CC - CARTÃO DE CRÉDITO", "PI"})
        EXPECT_TRUE(pay.findKind(QString::fromUtf8(kind))) << kind;
    // A known code at the start is not enough: "AVZZ" and "CCX" begin with valid codes and still
    // find nothing.
    for (const char* none : {"9", "", "AVZZ", "CCX", "AV - DINHEIROX", "ZZ", "ZZ - DINHEIRO"})
        EXPECT_FALSE(pay.findKind(QString::fromUtf8(none))) << none;
    EXPECT_EQ(pay.findKind(QStringLiteral("PI"))->codigo, QStringLiteral("PI"));
    EXPECT_EQ(pay.clientName(QStringLiteral("9")), QStringLiteral("MARIA"));
    EXPECT_FALSE(pay.clientName(QStringLiteral("10")));
    EXPECT_FALSE(pay.clientName(QStringLiteral("9 or 1=1")));

    pay.clearCheques(kSale);
    // The later due date goes in first, so finding cheque 124 at the front shows sorting by date
    // and not by entry.
    pay.addCheque(kSale, QStringLiteral("000123"), QDate(2025, 5, 4), 33.34);
    pay.addCheque(kSale, QStringLiteral("124"), QDate(2025, 4, 4), 33.33);
    EXPECT_EQ(db->vendacheques.recordCount(), 2);
    db->vendacheques.first();
    EXPECT_EQ(db->vendacheques.fieldByName(QStringLiteral("cheque")).asString(),
              QStringLiteral("124"))
        << "in due-date order";
    pay.removeCheque(kSale, QStringLiteral("124"));
    EXPECT_EQ(db->vendacheques.recordCount(), 1);
    pay.clearCheques(kSale);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM vendacheques")), 0);

    pay.clearKinds(kSale);
    EXPECT_TRUE(pay.addKind(kSale, QStringLiteral("AV - DINHEIRO"), 1, 9, 60));
    // The refused second entry must leave no row: the sum below is 60 + 40 = 100, and would be 140
    // had it been written.
    EXPECT_FALSE(pay.addKind(kSale, QStringLiteral("AV - DINHEIRO"), 1, 9, 40))
        << "the same kind twice";
    EXPECT_TRUE(pay.addKind(kSale, QStringLiteral("CC - CARTAO CREDITO"), 2, 9, 40));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM vendaformaspagto")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(valor) FROM vendaformaspagto")), 100);
}

} // namespace
