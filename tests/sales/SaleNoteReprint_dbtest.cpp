// Reprinting a closed sale's note against the server: the sale exits
// rebuilt when missing (without touching stock), and the note itself.
#include "platform/core/AppError.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TransactionGuard.h"
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"
#include "sales/SaleNoteReprint.h"
#include "sales/SaleReceiptReport.h"
#include "tests/sales/ClosedSaleFixture.h"
#include "tests/support/ServerState.h"

#include <atomic>
#include <thread>

using namespace qv;

namespace {

// The tests seed and reprint this one number, so rows left under it by an earlier step would
// change what a later reprint finds.
const QString kSale = QStringLiteral("005-000563");

// Works on the seeding helpers of ClosedSaleFixture. A test seeds a closed sale with sale() and
// item(), calls reprint(), then reads the stock movements back with exits() or rows(), where each
// row comes as its columns joined by "|".
class SaleNoteReprintTest : public qv::test::ClosedSaleFixture {
protected:
    // Runs the whole reprint on the fixture's own connection. A number with no sale behind it
    // makes it throw instead of returning an empty receipt.
    SaleReceipt reprint(const QString& vendaI = kSale) {
        SaleNoteReprint::Request r;
        r.vendaI = vendaI;
        return SaleNoteReprint(*db).reprint(r);
    }
    // Filters on TipoMov 'SV', so a bonus exit ('SB') of the same sale stays out of the result.
    // The order by product makes the list comparable whatever order the rows were written in.
    QStringList exits() {
        return rows(QStringLiteral("SELECT produto, qtd, VlrUnit, desconto, VlrTotal FROM "
                                   "movestoque WHERE documento = ? AND TipoMov = 'SV' ORDER BY "
                                   "produto"),
                    {kSale});
    }
};

// The sale's discount is spread over the exits by gross value. With 10 off 100, product 101 (6 x
// 10 = 60) takes 6 and nets 54, and product 102 (4 x 10 = 40) takes 4 and nets 36.
TEST_F(SaleNoteReprintTest, RebuildsMissingExitsOnceWithoutTouchingStock) {
    sale(kSale, QStringLiteral("AV"), 10, 100, 10);
    item(kSale, 1, 101, 6, 10);
    item(kSale, 2, 102, 4, 10);
    const SaleReceipt note = reprint();

    EXPECT_EQ(rows(QStringLiteral("SELECT produto, qtd, VlrUnit, desconto, VlrTotal, und, tipo, "
                                  "favorecido, vendedor, `data`, `local` FROM movestoque ORDER "
                                  "BY produto")),
              (QStringList{"101|6|10|6|54|UN|S|10|5|2025-03-05|1",
                           "102|4|10|4|36|PC|S|10|5|2025-03-05|1"}));
    // Each rebuilt exit has its own audit row, with the product's code in favorecido and the
    // quantity in the text. The time is compared to the second.
    EXPECT_EQ(rows(QStringLiteral("SELECT rotina, operacao, historico, favorecido, valor, obs, "
                                  "operador, hora FROM rastro ORDER BY favorecido")),
              (QStringList{"MOV. ESTOQUE|I|SV - QTD: 6|101|0|1 - OTICA CENTRAL - 005-000563|ANA|"
                           "10:15:30",
                           "MOV. ESTOQUE|I|SV - QTD: 4|102|0|1 - OTICA CENTRAL - 005-000563|ANA|"
                           "10:15:30"}));
    // Stock does not follow the exits just written: deducting them would leave 4 and 3 here.
    EXPECT_EQ(stock(101), 10);
    EXPECT_EQ(stock(102), 7);

    // The note on the receipt's roll.
    LayoutRecord layout;
    SaleReceiptReport report(note);
    ReportEngine::run(report, layout);
    // An ASSERT, because the next line indexes the first page.
    ASSERT_EQ(layout.pageCount(), 1);
    const auto& page = layout.pages()[0];
    EXPECT_DOUBLE_EQ(page.size.width(), 80);
    // The item lines print gross amounts, 60,00 and 40,00, and not the net 54 and 36 stored in the
    // exits; the discount shows only in the summary.
    EXPECT_EQ(page.texts(QStringLiteral("Detail")),
              (QStringList{"ARMACAO A", "10,00", "6", "60,00", "LENTE B", "10,00", "4", "40,00"}));
    EXPECT_EQ(page.texts(QStringLiteral("Summary")),
              (QStringList{"DINHEIRO - 90,00", "Sub Total R$", ":", "100,00", "Desconto R$", ":",
                           "10,00", "Total R$", ":", "90,00", "Valor Pago R$", ":", "90,00",
                           "Troco R$", ":", "0,00"}));
    for (const char* text : {"RUA DAS FLORES, 10", "CNPJ: 11.222.333/0001-81", "005-000563",
                             "05/03/2025", "JOAO", "123.456.789-09", "1133334444"})
        EXPECT_TRUE(page.find(QString::fromUtf8(text))) << text;

    // A second reprint finds the exits and writes nothing.
    reprint();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 2);
}

// Each case seeds a sale, optionally with a movement already present, and compares the sale exits
// after one reprint with the expected rows.
TEST_F(SaleNoteReprintTest, DiscountSharesAndExistingExits) {
    struct Item {
        int produto;
        double qtd, unit;
    };
    struct Case {
        const char* name;
        double subtotal, desconto;
        std::vector<Item> items;
        QString existing; // a movement already there: "SV" or "SB"
        QStringList expected;
    };
    // In the first case 10 x 33.33 / 100 rounds to 3.33 for two items, and the last takes 10 -
    // 6.66 = 3.34, so the shares add up to the discount exactly. In the third, the two items of
    // product 101 merge into one exit of 5 with gross 50, whose share is 7 x 50 / 70 = 5.
    const std::vector<Case> cases = {
        {"to the cent, the rest on the last",
         100,
         10,
         {{101, 1, 33.33}, {102, 1, 33.33}, {401, 1, 33.34}},
         {},
         {"101|1|33.33|3.33|30", "102|1|33.33|3.33|30", "401|1|33.34|3.34|30"}},
        {"no discount", 50, 0, {{101, 5, 10}}, {}, {"101|5|10|0|50"}},
        {"one product on two items",
         70,
         7,
         {{101, 2, 10}, {102, 1, 20}, {101, 3, 10}},
         {},
         {"101|5|10|5|45", "102|1|20|2|18"}},
        // A bonus exit is not a sale exit: the sale exits are rebuilt.
        {"bonus exit only", 60, 6, {{101, 6, 10}}, QStringLiteral("SB"), {"101|6|10|6|54"}},
        // A sale exit under another payee (a sale paid in several kinds)
        // counts: nothing is written twice.
        {"sale exit of another payee",
         60,
         6,
         {{101, 6, 10}},
         QStringLiteral("SV"),
         {"101|6|10|0|60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called again for each case because they all use the same sale number: exits left by one
        // case would keep the next from being rebuilt.
        SetUp();
        sale(kSale, QStringLiteral("AV"), 10, c.subtotal, c.desconto);
        int seq = 0;
        for (const Item& i : c.items)
            item(kSale, ++seq, i.produto, i.qtd, i.unit);
        // The payee is 21 or 9001, never the sale's client 10. The seeded row has no discount, so
        // an expected "0|60" shows the old row was kept, where a rebuilt one would read "6|54".
        if (!c.existing.isEmpty())
            movement(kSale, c.existing, 101, 6, 10, 60, c.existing == "SB" ? 21 : 9001);
        reprint();
        EXPECT_EQ(exits(), c.expected);
        EXPECT_EQ(stock(101), 10);
    }
}

TEST_F(SaleNoteReprintTest, OneLinePerClosedRow) {
    // Paid in two kinds: the payment rows were emptied by the closing. The
    // card's part is its operator's; both rows keep the buyer, client 10.
    sale(kSale, QStringLiteral("CC"), 9001, 65.26, 5.26);
    // The two rows add up to one sale: 65.26 + 40 = 105.26 gross, 5.26 off, 100 net. The payment
    // lines show each row's net, 60 for the card and 40 in cash.
    sale(kSale, QStringLiteral("AV"), 10, 40, 0);
    run(QStringLiteral("UPDATE venda SET comprador = 10 WHERE vendaI = ?"), {kSale});
    item(kSale, 1, 101, 10, 10.526);
    const SaleReceipt note = reprint();
    EXPECT_EQ(note.paymentLines,
              (QStringList{"DINHEIRO - 40,00", QString::fromUtf8("CARTÃO DE CRÉDITO - 60,00")}));
    // The note and the exits rebuilt are the buyer's.
    EXPECT_EQ(note.clienteNome, QStringLiteral("JOAO"));
    // DISTINCT leaves a single value only if no exit went to the card operator, 9001.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT favorecido FROM movestoque WHERE documento = "
                                  "? AND TipoMov = 'SV'"),
                   {kSale}),
              QStringList{QStringLiteral("10")});
    EXPECT_EQ(note.subtotal, 105.26);
    EXPECT_EQ(note.desconto, 5.26);
    EXPECT_EQ(note.total, 100);
    EXPECT_EQ(note.paidText, QStringLiteral("100,00"));
}

// Covers an unknown sale number and a write that fails partway.
TEST_F(SaleNoteReprintTest, FailuresWriteNothing) {
    EXPECT_THROW(reprint(QStringLiteral("005-000999")), AppError);

    sale(kSale, QStringLiteral("AV"), 10, 100, 10);
    item(kSale, 1, 101, 6, 10);
    item(kSale, 2, 102, 4, 10);
    // The trigger refuses only product 102, so the exit of product 101 can be written before the
    // failure. Counts of zero in both tables then show that the exits and their audit rows are
    // undone together.
    run(QStringLiteral("CREATE TRIGGER fail_movement_102 BEFORE INSERT ON movestoque FOR EACH ROW "
                       "BEGIN IF NEW.produto = 102 THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'falha'; END IF; END"));
    EXPECT_THROW(reprint(), DatabaseError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
}

// Two reprints of a sale without exits at once: the second waits on the
// sale's rows, then finds the exits the first wrote.
TEST_F(SaleNoteReprintTest, TwoReprintsAtOnceRebuildOnce) {
    sale(kSale, QStringLiteral("AV"), 10, 100, 10);
    item(kSale, 1, 101, 6, 10);
    const ConnectionSettings settings = qv::test::TestDatabase::shared().settings();
    // The open transaction keeps the row locks taken by the SELECT ... FOR UPDATE below until
    // commit(), which holds both reprints at the same point.
    TransactionGuard holder(db->ZConnection1);
    run(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = ? FOR UPDATE"), {kSale});

    bool rebuilt[2] = {false, false};
    // Atomic because the main thread reads the ids while the reprinting threads are still running.
    std::atomic<qlonglong> sessions[2] = {0, 0};
    auto reprinting = [&](int i) {
        // Each thread opens its own connection, since a Qt SQL connection may be used only from
        // the thread that created it.
        Tdm other(settings);
        sessions[i] =
            other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        SaleNoteReprint::Request r;
        r.vendaI = kSale;
        // Calls the rebuilding step directly, because its result tells which of the two wrote the
        // exits.
        rebuilt[i] = SaleNoteReprint(other).GerarMovEstoqueVenda(r);
    };
    std::thread first(reprinting, 0);
    std::thread second(reprinting, 1);
    // Must come before the commit; otherwise one reprint could finish before the other starts and
    // nothing would be proved. It is an EXPECT because leaving the test here would destroy
    // joinable threads and end the program.
    EXPECT_TRUE(qv::test::waitForLockWaits(db->ZConnection1, {&sessions[0], &sessions[1]}))
        << "both reprints should wait on the sale's rows";
    // The commit has to precede the joins, as both threads are blocked on the locks it releases.
    holder.commit();
    first.join();
    second.join();

    // Exactly one of the two did the rebuild.
    EXPECT_NE(rebuilt[0], rebuilt[1]);
    // The only item is also the last, so it takes the whole discount of 10 and nets 50, not a
    // share of 6.
    EXPECT_EQ(exits(), QStringList{"101|6|10|10|50"});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
}

} // namespace
