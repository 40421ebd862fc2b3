// Deleting a stock document or one of its items: the stock each row gives
// back, the audit rows, and all or nothing.
#include "data/SaleReturns.h"
#include "data/ShopParameters.h"
#include "platform/core/AppError.h"
#include "platform/db/TransactionGuard.h"
#include "stock/StockDeletion.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/ServerState.h"
#include "tests/support/TwoCounters.h"

#include <atomic>
#include <functional>
#include <thread>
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

// A document whose note the authority holds (authorised, or sent and never
// answered) stays, whole or item by item: its goods would move back while
// the note declares them moved. A sale's exits answer for the sale's notes.
// The refusal names the note and the event that cancels it; cancelled, the
// document goes. Another party's document of the same number is not held.
TEST_F(StockDeletionTest, ADocumentWithALiveNoteStaysUntilTheNoteIsCancelled) {
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    const auto key = [](int modelo, int numero) {
        return QStringLiteral("352403112223330001810000000000%1%2")
            .arg(modelo)
            .arg(numero, 12, 10, QLatin1Char('0'));
    };
    const QString cancel = QStringLiteral(
        "cancele-a primeiro na janela da NF-e (\"Cancelar\", evento 110111 de cancelamento)");
    struct Case {
        const char* tipoMov;
        int modelo;
        int numero;
        const char* situacao;
        int noteParty;
        QString refusal; // empty: deleted
    };
    const Case cases[] = {
        {"SO", 55, 70, "autorizada", 12,
         QStringLiteral("A NF-e 70 (série 1, chave %1) deste documento está autorizada pela "
                        "SEFAZ: %2 e depois exclua o documento.")
             .arg(key(55, 70), cancel)},
        {"EC", 55, 71, "sem resposta", 12,
         QStringLiteral("A NF-e 71 (série 1, chave %1) deste documento foi enviada à SEFAZ e a "
                        "resposta não veio: consulte-a com \"Atualizar\" na janela da NF-e e, se "
                        "estiver autorizada, cancele-a primeiro (\"Cancelar\", evento 110111 de "
                        "cancelamento); depois exclua o documento.")
             .arg(key(55, 71))},
        {"SV", 65, 44, "autorizada", 12,
         QStringLiteral("A NFC-e 44 (série 1, chave %1) desta venda está autorizada pela SEFAZ: "
                        "%2 e depois exclua a saída.")
             .arg(key(65, 44), cancel)},
        {"SO", 55, 72, "autorizada", 13, {}}, // another party's document of the number
        {"SO", 55, 73, "denegada", 12, {}},
    };
    for (const Case& c : cases) {
        const QString tipoMov = QString::fromLatin1(c.tipoMov);
        SCOPED_TRACE(std::string(c.tipoMov) + ' ' + c.situacao);
        run(QStringLiteral("DELETE FROM movestoque"));
        run(QStringLiteral("DELETE FROM nfe_emissao"));
        run(QStringLiteral("DELETE FROM rastro"));
        run(QStringLiteral("UPDATE produtos SET estoque = IF(codigo = 7, 10, 20)"));
        movement(doc, tipoMov, 7, 2, 12);
        movement(doc, tipoMov, 8, 1, 12);
        run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                           "chave, situacao, cliente) VALUES (?, 1, ?, ?, ?, ?, ?, ?)"),
            {c.modelo, c.numero, doc, tipoMov, key(c.modelo, c.numero), QLatin1String(c.situacao),
             c.noteParty});
        const StockDocument document{doc, tipoMov, 12};
        StockDeletion deletion(*db);
        if (!c.refusal.isEmpty()) {
            for (const auto& attempt : std::vector<std::function<void()>>{
                     [&] { deletion.deleteItem(document, 7, 2, 10, QString()); },
                     [&] { deletion.deleteDocument(document, QStringLiteral("X")); }}) {
                try {
                    attempt();
                    ADD_FAILURE() << "deleted";
                } catch (const AppError& e) {
                    EXPECT_EQ(e.message(), c.refusal);
                }
            }
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 2);
            EXPECT_DOUBLE_EQ(stock(7), 10);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
            run(QStringLiteral("UPDATE nfe_emissao SET situacao = 'cancelada'"));
        }
        EXPECT_EQ(deletion.deleteDocument(document, QStringLiteral("X")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    }
}

// A client's return whose NF-e another counter is holding (the counters'
// row, then its note naming the buyer, client 12, authorised and not
// committed yet): the stock window's deletion of the return's rows (of the
// return payee) waits for that hold, then sees the note and refuses naming
// it, whole or item by item; the frames stay in stock. A return whose
// note is cancelled goes.
TEST_F(StockDeletionTest, AReturnStaysWhileItsNoteStandsHeldMeanwhile) {
    const QString sale = QStringLiteral("021-000008");
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES (?, ?)"),
        {doc, sale});
    movement(doc, QStringLiteral("ED"), 8, 2, SaleReturns::kPayee, 120);
    const QString chave = QStringLiteral("35240311222333000181550010000000991123456780");
    const StockDocument returned{doc, QStringLiteral("ED"), SaleReturns::kPayee};
    const QString refusal =
        QStringLiteral("A NF-e 99 (série 1, chave %1) deste documento está autorizada pela SEFAZ: "
                       "cancele-a primeiro na janela da NF-e (\"Cancelar\", evento 110111 de "
                       "cancelamento) e depois exclua o documento.")
            .arg(chave);
    StockDeletion deletion(*db);
    const std::vector<std::function<void()>> attempts = {
        [&] { deletion.deleteDocument(returned, QStringLiteral("X")); },
        [&] { deletion.deleteItem(returned, 8, 2, 120, QString()); }};
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "the document" : "its item");
        run(QStringLiteral("DELETE FROM nfe_emissao"));
        QString refused;
        const bool waited = test::attemptWhileANoteIsHeld(
            db->ZConnection1,
            [&](Connection& other) {
                other.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, "
                                         "documento, tipomov, chave, situacao, protocolo, "
                                         "cliente) VALUES (55, 1, 99, ?, 'ED', ?, 'autorizada', "
                                         "'135240000000099', 12)"),
                          {doc, chave});
            },
            attempts[i], refused);
        EXPECT_TRUE(waited) << "the deletion should wait for the note's hold";
        EXPECT_EQ(refused, refusal);
        EXPECT_DOUBLE_EQ(stock(8), 20);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    }
    run(QStringLiteral("UPDATE nfe_emissao SET situacao = 'cancelada'"));
    EXPECT_EQ(deletion.deleteDocument(returned, QStringLiteral("X")), 1);
    EXPECT_DOUBLE_EQ(stock(8), 18);
}

// A return taken while a manager deletes the sale's exit: the deletion
// waits on the sale the return holds, then sees the return and keeps the
// exit, so the frames that came back are not put back a second time.
TEST_F(StockDeletionTest, AReturnTakenMeanwhileKeepsTheSalesExit) {
    const QString sale = QStringLiteral("021-000008");
    const QString returned = QStringLiteral("050324 143005");
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, `data`) "
                       "VALUES (?, 'AV', 12, 180, 'S', ?)"),
        {sale, kToday});
    movement(sale, QStringLiteral("SV"), 8, 3, 12, 180);

    // The return as it is taken: the sale first, then its rows and the
    // frames' stock, not committed yet.
    TransactionGuard holder(db->ZConnection1);
    SaleReturns::lockSale(db->ZConnection1, sale);
    run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES (?, ?)"),
        {returned, sale});
    movement(returned, QStringLiteral("ED"), 8, 2, SaleReturns::kPayee, 120);
    run(QStringLiteral("UPDATE produtos SET estoque = estoque + 2 WHERE codigo = 8"));

    std::atomic<qlonglong> deleting{0};
    std::atomic<bool> finished{false};
    QString refused;
    std::thread deletion([&] {
        Tdm other(test::TestDatabase::shared().settings());
        deleting = other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        try {
            StockDeletion(other).deleteDocument({sale, QStringLiteral("SV"), 12},
                                                QStringLiteral("X"));
        } catch (const AppError& e) {
            refused = e.message();
        }
        finished = true;
    });
    const bool waited = test::waitForLockWaits(db->ZConnection1, {&deleting}, &finished);
    holder.commit();
    deletion.join();
    EXPECT_TRUE(waited) << "the deletion should wait on the return";
    EXPECT_EQ(refused, QStringLiteral("Itens desta Venda já foram Devolvidos (Devolução 050324 "
                                      "143005): a Saída não Pode Ser Excluída"));
    EXPECT_DOUBLE_EQ(stock(8), 22) << "the frames back counted once";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE TipoMov = 'SV'")), 1);
}

// A sale's exit deleted while a note of the sale is being held at another
// counter: the deletion takes the counters' lock the hold takes, so it waits
// for the hold (and then finds its note) rather than taking the goods back
// under a note about to go out.
TEST_F(StockDeletionTest, ASalesExitDeletionWaitsForANoteHeldAtAnotherCounter) {
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    const QString sale = QStringLiteral("021-000008");
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, `data`) "
                       "VALUES (?, 'AV', 12, 180, 'S', ?)"),
        {sale, kToday});
    movement(sale, QStringLiteral("SV"), 8, 3, 12, 180);
    Connection counter;
    counter.setSettings(test::TestDatabase::shared().settings());
    TransactionGuard holding(counter);
    ShopParameters::lockCounters(counter);

    std::atomic<qlonglong> deleting{0};
    std::atomic<bool> finished{false};
    int deleted = 0;
    std::thread deletion([&] {
        Tdm other(test::TestDatabase::shared().settings());
        deleting = other.ZConnection1.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        deleted = StockDeletion(other).deleteDocument({sale, QStringLiteral("SV"), 12},
                                                      QStringLiteral("X"));
        finished = true;
    });
    const bool waited = test::waitForLockWaits(db->ZConnection1, {&deleting}, &finished);
    holding.commit();
    deletion.join();
    EXPECT_TRUE(waited) << "the deletion should wait for the counters' lock";
    EXPECT_EQ(deleted, 1);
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
