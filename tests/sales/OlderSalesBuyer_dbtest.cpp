// Sales an earlier version closed, which kept no buyer on their rows: the
// set-up keeps it once, as their closing named it, moves their stock exits
// to it, and the reprint, the cancellation and every other reader take the
// sale's buyer from it, never the card operator a card's part names.
#include "data/SaleBuyer.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "sales/SaleCancellation.h"
#include "sales/SaleNoteReprint.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

const QString kSchema =
    QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");

// A shop whose closed sales were written by the version before the buyer
// was kept: each row of a sale closed in several kinds names who owes that
// part; the closing's audit row names the client accepted at the counter,
// and its stock exits the client of its last part.
class OlderSales : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        c.setSettings(scratch.settings());
        test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
        run(QStringLiteral("ALTER TABLE venda DROP COLUMN comprador"));
        // The card operators 9017 and 9018 are the set-up's own.
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (20, 'F', 'JOAO'), "
                           "(21, 'J', 'OPTICA CLIENTE LTDA'), (12, 'J', 'CARTOES REGISTRADA "
                           "LTDA')"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, undint) "
                           "VALUES (101, 'ARMACAO A', 'S', 929, 10, 'UN')"));
        // V1: credit 600 and debit 329 for client 21, each part its
        // operator's; V2: cash from client 20 and a card of an operator
        // registered as a company; V3: one part, by card, for client 21; V4:
        // cards only, no client named (and sale V40's audit row); V5: a
        // single-kind card sale, whose row is its buyer's; V6: cash from 20
        // and a card, under a number whose audit row of an earlier sale
        // names 22; V7: one part, by an operator's card, nothing naming its
        // client.
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, vendedor, itens, subtotal, "
            "desconto, total, fechada, data, operador, `local`) VALUES "
            "('V1', 'CC', 9017, 5, 1, 600, 0, 600, 'S', '2026-01-15', 'ANA', '1'), "
            "('V1', 'CD', 9018, 5, 1, 329, 0, 329, 'S', '2026-01-15', 'ANA', '1'), "
            "('V2', 'CC', 12, 5, 1, 500, 0, 500, 'S', '2026-01-15', 'ANA', '1'), "
            "('V2', 'AV', 20, 5, 1, 429, 0, 429, 'S', '2026-01-15', 'ANA', '1'), "
            "('V3', 'CC', 9017, 5, 1, 929, 0, 929, 'S', '2026-01-15', 'ANA', '1'), "
            "('V4', 'CC', 9017, 5, 1, 629, 0, 629, 'S', '2026-01-15', 'ANA', '1'), "
            "('V4', 'CD', 9018, 5, 1, 300, 0, 300, 'S', '2026-01-15', 'ANA', '1'), "
            "('V5', 'CC', 20, 5, 1, 929, 0, 929, 'S', '2026-01-15', 'ANA', '1'), "
            "('V6', 'AV', 20, 5, 1, 429, 0, 429, 'S', '2026-01-15', 'ANA', '1'), "
            "('V6', 'CC', 9017, 5, 1, 500, 0, 500, 'S', '2026-01-15', 'ANA', '1'), "
            "('V7', 'CD', 9018, 5, 1, 929, 0, 929, 'S', '2026-01-15', 'ANA', '1')"));
        run(QStringLiteral(
            "INSERT INTO rastro (data, hora, operador, operacao, rotina, historico, favorecido) "
            "VALUES ('2026-01-15', '10:00:00', 'ANA', 'I', 'CHECKOUT', 'VF - V1 - PAGTO EM CC', "
            "9017), ('2026-01-15', '10:00:01', 'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - V1 - "
            "PAGTO EM VF - DESCONTO (%): ', 21), ('2026-01-15', '10:05:00', 'ANA', 'I', "
            "'CHECKOUT', 'FINAL VENDA - V3 - PAGTO EM VF - DESCONTO (%): ', 21), ('2026-01-15', "
            "'10:06:00', 'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - V40 - PAGTO EM VF - DESCONTO "
            "(%): ', 21), ('2026-01-15', '10:07:00', 'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - V5 - "
            "PAGTO EM CC: REDE CARTOES SA - DESCONTO (%): ', 20), ('2025-12-01', '09:00:00', "
            "'ANA', 'I', 'CHECKOUT', 'FINAL VENDA - V6 - PAGTO EM VF - DESCONTO (%): ', 22)"));
    }
    // The sales' stock exits as the older closing wrote them: V1's (a sale
    // and a bonus) and V3's in their card operator's name, V5's (one kind)
    // its client's; and a purchase whose number is V1's.
    void olderExits() {
        run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, tipo, qtd) "
            "VALUES ('V1', 9018, 101, '2026-01-15', 'SV', 'S', 1), ('V1', 9018, 101, "
            "'2026-01-15', 'SB', 'S', 1), ('V3', 9017, 101, '2026-01-15', 'SV', 'S', 1), "
            "('V5', 20, 101, '2026-01-15', 'SV', 'S', 1), ('V1', 9018, 101, '2026-01-15', 'EC', "
            "'E', 1)"));
    }
    void TearDown() override {
        module.reset();
        Clock::reset();
    }

    QSqlQuery run(const QString& sql, const QVariantList& v = {}) { return c.run(sql, v); }
    QString scalarText(const QString& sql) { return c.scalar(sql).toString(); }
    // The set-up as the server's start runs it; the session reconnects after.
    QString setUp() {
        const QString said = scratch.load(kSchema);
        c.close();
        return said;
    }
    QString kept() {
        return scalarText(QStringLiteral(
            "SELECT GROUP_CONCAT(CONCAT(vendaI, ':', IFNULL(comprador, '-')) ORDER BY vendaI, "
            "formapagto) FROM venda"));
    }
    QString exits() {
        return scalarText(QStringLiteral(
            "SELECT GROUP_CONCAT(CONCAT(documento, TipoMov, ':', favorecido) ORDER BY documento, "
            "TipoMov) FROM movestoque"));
    }
    // A set-up of this version stopped inside the step of the buyers.
    void stoppedInTheBuyersStep() {
        run(QStringLiteral("DELETE FROM atualizacao_passo WHERE passo = 14"));
    }
    QString buyers() {
        QStringList out;
        for (const char* v : {"V1", "V2", "V3", "V4", "V5", "V6", "V7", "V9"}) {
            const std::optional<int> b = SaleBuyer::of(c, QLatin1String(v));
            out << (b ? QString::number(*b) : QStringLiteral("-"));
        }
        return out.join(QLatin1Char(','));
    }
    Tdm& dm() {
        if (!module)
            module = std::make_unique<Tdm>(scratch.settings());
        return *module;
    }

    test::TestDatabase scratch;
    Connection c;
    std::unique_ptr<Tdm> module;
};

// The set-up keeps each such sale's buyer once: the client its closing's
// audit row names (never an earlier sale's of that number, nor another
// number's that begins with it), else a part's client not owed by a card
// operator, else none; a sale closed in one kind keeps its row's. The exits
// of a sale whose buyer it keeps go to the buyer. Run again it reads and
// changes nothing; a run stopped before its end is finished by the next.
TEST_F(OlderSales, TheSetUpKeepsTheBuyerOfEachSaleClosedInSeveralKindsOnce) {
    olderExits();
    EXPECT_EQ(setUp(), QString());
    EXPECT_EQ(kept(),
              QStringLiteral("V1:21,V1:21,V2:20,V2:20,V3:21,V4:0,V4:0,V5:-,V6:20,V6:20,V7:0"));
    EXPECT_EQ(buyers(), QStringLiteral("21,20,21,0,20,20,0,-"));
    EXPECT_EQ(exits(), QStringLiteral("V1EC:9018,V1SB:21,V1SV:21,V3SV:21,V5SV:20"));

    run(QStringLiteral("UPDATE venda SET comprador = 7 WHERE vendaI = 'V3'"));
    run(QStringLiteral("UPDATE venda SET comprador = NULL WHERE vendaI = 'V2'"));
    EXPECT_EQ(setUp(), QString());
    EXPECT_EQ(kept(), QStringLiteral("V1:21,V1:21,V2:-,V2:-,V3:7,V4:0,V4:0,V5:-,V6:20,V6:20,V7:0"))
        << "done once: nothing read again";

    stoppedInTheBuyersStep();
    setUp();
    EXPECT_EQ(kept(),
              QStringLiteral("V1:21,V1:21,V2:20,V2:20,V3:7,V4:0,V4:0,V5:-,V6:20,V6:20,V7:0"))
        << "a stopped run is finished, what it kept is left";
    EXPECT_EQ(exits(), QStringLiteral("V1EC:9018,V1SB:21,V1SV:21,V3SV:7,V5SV:20"));
}

// The version that first added the column kept the buyers of the sales it
// closed, not of those closed before it: a shop it set up gets the older
// sales' buyers all the same, once, and keeps what that version wrote; the
// sales whose buyer an earlier set-up kept (V3, then 9) get their exits
// moved to it, once.
TEST_F(OlderSales, AShopSetUpByTheVersionThatAddedTheColumnGetsItsOlderSalesBuyers) {
    run(QStringLiteral("ALTER TABLE venda ADD COLUMN comprador INT NULL"));
    run(QStringLiteral("UPDATE venda SET comprador = 7 WHERE vendaI = 'V3'"));
    olderExits();
    EXPECT_EQ(setUp(), QString());
    EXPECT_EQ(kept(),
              QStringLiteral("V1:21,V1:21,V2:20,V2:20,V3:7,V4:0,V4:0,V5:-,V6:20,V6:20,V7:0"));
    EXPECT_EQ(exits(), QStringLiteral("V1EC:9018,V1SB:21,V1SV:21,V3SV:7,V5SV:20"));
    run(QStringLiteral("UPDATE venda SET comprador = NULL WHERE vendaI = 'V1'"));
    setUp();
    EXPECT_EQ(scalarText(QStringLiteral(
                  "SELECT COUNT(*) FROM venda WHERE vendaI = 'V1' AND comprador IS NULL")),
              QStringLiteral("2"))
        << "done once: nothing read again";
}

// Sale V1 of 929,00, credit 600 and debit 329, closed by the version before
// for client 21: reprinted after the upgrade, its note and the exits it
// rebuilds are the buyer's; cancelled, its audit rows name the buyer, not
// the credit card's operator.
TEST_F(OlderSales, AnOlderSaleInSeveralKindsIsReprintedAndCancelledForItsBuyer) {
    setUp();
    run(QStringLiteral("INSERT INTO movvenda (vendaI, seq, produto, qtd, unit, total) VALUES "
                       "('V1', 1, 101, 1, 929, 929)"));
    session().reset();
    session().logIn(QStringLiteral("ANA"));
    SaleNoteReprint::Request r;
    r.vendaI = QStringLiteral("V1");
    r.userName = QStringLiteral("ANA");
    r.local = QStringLiteral("1");
    const SaleReceipt note = SaleNoteReprint(dm()).reprint(r);
    EXPECT_EQ(note.clienteNome, QStringLiteral("OPTICA CLIENTE LTDA"));
    EXPECT_EQ(note.total, 929);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT GROUP_CONCAT(favorecido) FROM movestoque WHERE "
                                        "documento = 'V1'")),
              QStringLiteral("21"));

    test::ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    SaleCancellation::Request cancel;
    cancel.vendaI = QStringLiteral("V1");
    cancel.access = SaleCancellation::Access::Manager;
    cancel.userName = cancel.accessUser = QStringLiteral("ANA");
    cancel.local = QStringLiteral("1");
    cancel.tradeName = QStringLiteral("QUORVIN");
    EXPECT_EQ(SaleCancellation(dm()).ExcluirVenda(cancel), SaleCancellation::Outcome::Cancelled);
    // The sale holds no title: the trail names the buyer, and no row says
    // titles went.
    EXPECT_EQ(scalarText(QStringLiteral(
                  "SELECT GROUP_CONCAT(CONCAT(rotina, ' ', operacao, ':', favorecido, ':', "
                  "valor) ORDER BY rotina) FROM rastro WHERE historico = 'CANCELAMENTO DA "
                  "VENDA - V1'")),
              QStringLiteral("VENDA C:21:929"));
    session().reset();
}

} // namespace
