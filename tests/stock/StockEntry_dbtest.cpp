// Recording a stock movement by hand: the package conversion, the running
// stock, the purchase's reactivation, the audit row and the types a user
// may record.
#include "data/ShopParameters.h"
#include "platform/core/ConversionError.h"
#include "platform/db/TransactionGuard.h"
#include "stock/StockEntry.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/ServerState.h"
#include "tests/support/TwoCounters.h"

#include <QSet>
#include <atomic>
#include <thread>

using namespace qv;

namespace {

// Drives StockEntry against a real database that StockFixture refills before each test. The usual
// path is typed() for the window's texts, then record(), then plain SQL on movestoque, produtos
// and rastro to see what was stored. record() returns an empty string when the item was stored and
// the refusal's text when it was not, while a text that is no number comes out as a
// ConversionError. Cases looped inside one test share the same database, so those loops empty or
// reset what they count before the next case.
class StockEntryTest : public test::StockFixture {
protected:
    // Fills the fields the tests seldom vary: the pinned clock's day, a document, product 7 and
    // party "12", a code that exists both as supplier and as client, so it suits entries and exits
    // alike. A test that needs another document overwrites t.documento afterwards.
    StockEntryTexts typed(const QString& tipo, const QString& und, const QString& qtd,
                          const QString& unitario, const QString& total) {
        StockEntryTexts t;
        t.tipo = tipo;
        t.data = QStringLiteral("05/03/2024");
        t.documento = QStringLiteral("NF 55");
        t.cliente = QStringLiteral("12");
        t.produto = QStringLiteral("7");
        t.und = und;
        t.qtd = qtd;
        t.unitario = unitario;
        t.total = total;
        return t;
    }
};

TEST_F(StockEntryTest, PurchaseInPackagesIsStoredInUnitsAndReactivatesTheProduct) {
    StockEntry entry(*db);
    StockChange change;
    // Three packages of 12 at 24,00 become 3 x 12 = 36 units at 24 / 12 = 2,00. The total of 72,00
    // holds in both forms, so it is stored unchanged.
    EXPECT_EQ(
        entry.record(typed(QStringLiteral("EC - ENTRADA POR COMPRA"), QStringLiteral("CX"),
                           QStringLiteral("3"), QStringLiteral("24,00"), QStringLiteral("72,00")),
                     &change),
        QString());
    // The column order here fixes the indexes 0 to 9 read below; adding a column in the middle
    // shifts the checks after it.
    QSqlQuery m = run(QStringLiteral("SELECT und, qtd, VlrUnit, VlrTotal, local, tipo, documento, "
                                     "favorecido, vendedor, desconto FROM movestoque"));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(m.value(0).toString(), QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(m.value(1).toDouble(), 36);
    EXPECT_DOUBLE_EQ(m.value(2).toDouble(), 2);
    EXPECT_DOUBLE_EQ(m.value(3).toDouble(), 72);
    EXPECT_EQ(m.value(4).toString(), QStringLiteral("1"));
    EXPECT_EQ(m.value(5).toString(), QStringLiteral("E"));
    EXPECT_EQ(m.value(6).toString(), QStringLiteral("NF 55"));
    EXPECT_EQ(m.value(7).toInt(), 12);
    EXPECT_EQ(m.value(8).toInt(), 0);
    EXPECT_DOUBLE_EQ(m.value(9).toDouble(), 0);
    // The seed's 10 plus 36 units. The figure handed back in change.after has to agree with the
    // row in produtos, since the caller may show it without reading the stock again.
    EXPECT_DOUBLE_EQ(stock(7), 46);
    EXPECT_DOUBLE_EQ(change.after, 46);
    // The seed registers product 7 with ativo 'N', so an 'S' here can only come from the purchase
    // just recorded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ativo FROM produtos WHERE codigo = 7")).toString(),
              QStringLiteral("S"));
    // The audit text keeps the quantity as typed, 3 packages, and not the 36 units that went to
    // movestoque.
    EXPECT_EQ(audits(), QStringList{QStringLiteral("MOV. ESTOQUE/I EC LENTE A - 3")});
    // In this audit row favorecido holds the product's code, 7, and not party 12; obs joins the
    // shop's trade name and the document.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(favorecido, '|', obs) FROM rastro")).toString(),
              QStringLiteral("7|OTICA TESTE - NF 55"));
}

TEST_F(StockEntryTest, ExitInTheInternalUnitLowersTheStockAsTyped) {
    StockEntry entry(*db);
    EXPECT_EQ(
        entry.record(typed(QStringLiteral("SC - SAÍDA POR CONSUMO"), QStringLiteral("UN"),
                           QStringLiteral("3"), QStringLiteral("5,00"), QStringLiteral("15,00"))),
        QString());
    // "UN" is the product's internal unit, so the package factor of 12 stays out of it: 10 - 3 =
    // 7.
    EXPECT_DOUBLE_EQ(stock(7), 7);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT qtd FROM movestoque")).toDouble(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ativo FROM produtos WHERE codigo = 7")).toString(),
              QStringLiteral("N"))
        << "only a purchase reactivates";
}

TEST_F(StockEntryTest, TypesTheUserMayNotRecordAreRefusedAndWriteNothing) {
    struct Case {
        char level;
        const char* tipo;
        const char* refusal; // empty: recorded
    };
    // The same EA text is refused at level 3 and recorded at level 5, so the level alone decides
    // there. The last two are refused even at level 5, one being an unknown code and the other a
    // transfer, which this entry does not take.
    const Case cases[] = {
        {'3', "EA - ENTRADA POR ACERTO", "Escolha: SC ou SB ou ED"},
        {'3', "SB - SAÍDA POR BONIFICAÇÃO", ""},
        {'5', "EA - ENTRADA POR ACERTO", ""},
        {'5', "XX - QUALQUER", "Tipo de Movimento Inválido"},
        {'5', "TL - TRANSFERENCIA ENTRE LOCAIS", "Tipo de Movimento Inválido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipo);
        // Emptied per case so that the count below speaks of this case alone.
        run(QStringLiteral("DELETE FROM movestoque"));
        // The level changes in the usuarios row after the fixture's logIn, with no new login, so
        // the cases pass only if the level is read after this point.
        setLevel(c.level);
        const QString refusal = StockEntry(*db).record(
            typed(QString::fromUtf8(c.tipo), QStringLiteral("UN"), QStringLiteral("1"),
                  QStringLiteral("1,00"), QStringLiteral("1,00")));
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        // The bool compares as a number: an empty refusal asks for 1 row, any refusal for 0.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), refusal.isEmpty());
    }
}

// A quantity of none or below none would move stock the wrong way (an exit
// of -5 raised it); a huge one is a slip of the keyboard. An amount below
// zero writes a negative value. Each is refused naming its field, and
// nothing is written.
TEST_F(StockEntryTest, QuantitiesAndAmountsOutsideTheirRangeAreRefused) {
    struct Case {
        const char* qtd;
        const char* unitario;
        const char* total;
        const char* refusal; // its start; empty: recorded
    };
    // The limits are taken from both sides: 1.000.000 is one more than the 999999 accepted in the
    // last case, and the row of twenty nines does not even fit a 64-bit integer. Each refused case
    // has just one field out of range, so the refusal must name that field.
    const Case cases[] = {
        {"0", "5,00", "0,00", "Quantidade inválida"},
        {"-5", "5,00", "25,00", "Quantidade inválida"},
        {"1.000.000", "5,00", "5,00", "Quantidade inválida"},
        {"99999999999999999999", "5,00", "5,00", "Quantidade inválida"},
        {"2", "-5,00", "10,00", "Vlr. Unitário: valor inválido"},
        {"2", "5,00", "-10,00", "Vlr. Total: valor inválido"},
        {"2", "5,00", "999999999999,00", "Vlr. Total: valor inválido"},
        {"999999", "0,00", "0,00", ""}, // the largest quantity, at no cost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qtd);
        run(QStringLiteral("DELETE FROM movestoque"));
        // Set back so that a refusal can be checked against a known 20. The accepted case takes
        // 999999 from these 20 and is still recorded, so a short stock is no ground for refusal
        // here.
        run(QStringLiteral("UPDATE produtos SET estoque = 20 WHERE codigo = 7"));
        const QString refusal = StockEntry(*db).record(
            typed(QStringLiteral("SV - SAÍDA POR VENDA"), QStringLiteral("UN"),
                  QLatin1String(c.qtd), QLatin1String(c.unitario), QLatin1String(c.total)));
        // The recorded case leaves before the checks that nothing was written. It has to stay
        // last: rastro is not emptied between cases, and its audit row would make the count of 0
        // fail for a refused case after it.
        if (*c.refusal == 0) {
            EXPECT_EQ(refusal, QString());
            continue;
        }
        // Only the start is compared, as the text may go on after the words that name the field.
        EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
        EXPECT_DOUBLE_EQ(stock(7), 20);
    }
}

TEST_F(StockEntryTest, AnAmountThatIsNoNumberWritesNothing) {
    // An empty field raises the same exception type as a malformed one, with its own message. The
    // malformed texts are a letter O for a zero, two decimal commas, a letter among digits and a
    // thousands group of one digit.
    const struct {
        const char* qtd;
        const char* unitario;
        const char* total;
        const char* message;
    } cases[] = {
        {"1", "1,00", "", "Preencha o campo Vlr. Total"},
        {"1O", "1,00", "10,00", "QTD: '1O' não é um número válido (use o formato 1.234,56)"},
        {"2,5,0", "1,00", "2,50", "QTD: '2,5,0' não é um número válido (use o formato 1.234,56)"},
        {"2", "12a5", "10,00",
         "Vlr. Unitário: '12a5' não é um número válido (use o formato 1.234,56)"},
        {"2", "5,00", "1.0,00",
         "Vlr. Total: '1.0,00' não é um número válido (use o formato 1.234,56)"},
    };
    // Nothing is reset between these cases, because none of them may write; the checks after the
    // loop cover them together.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            StockEntry(*db).record(typed(QStringLiteral("SC - SAÍDA POR CONSUMO"),
                                         QStringLiteral("UN"), QLatin1String(c.qtd),
                                         QLatin1String(c.unitario), QLatin1String(c.total)));
            // Reached when record() returns at all, so a refusal handed back as text fails the
            // test just as a recorded item does.
            ADD_FAILURE() << "recorded";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    EXPECT_DOUBLE_EQ(stock(7), 10);
}

// The number proposed from the moment, or none typed: the item gets a
// number no other document has, the next free second when another counter
// took that one, and says which; a number given or typed stays, so the
// document's next items join it.
TEST_F(StockEntryTest, AProposedOrMissingDocumentGetsANumberNoOtherHas) {
    // This is the number the pinned clock yields, 05/03/24 at 14:30:05, entered as already taken
    // by another document.
    run(QStringLiteral("INSERT INTO documento_gerado (numero) VALUES ('050324 143005')"));
    // Records one item and returns the document number that record() reports through its third
    // argument, which is how a caller learns that the proposed number was changed.
    const auto recorded = [&](const QString& documento, bool proposed) {
        StockEntryTexts t =
            typed(QStringLiteral("EA - ENTRADA POR ACERTO"), QStringLiteral("UN"),
                  QStringLiteral("1"), QStringLiteral("1,00"), QStringLiteral("1,00"));
        t.documento = documento;
        t.documentoProposed = proposed;
        QString written;
        EXPECT_EQ(StockEntry(*db).record(t, nullptr, &written), QString());
        return written;
    };
    // 143005 is taken, so the proposed number moves on by one second. The next call gives 143006
    // as not proposed and joins that document although the number exists. The third gives none,
    // finds 05 and 06 taken and gets 07.
    EXPECT_EQ(recorded(QStringLiteral("050324 143005"), true), QStringLiteral("050324 143006"));
    EXPECT_EQ(recorded(QStringLiteral("050324 143006"), false), QStringLiteral("050324 143006"));
    EXPECT_EQ(recorded(QString(), false), QStringLiteral("050324 143007"));
    EXPECT_EQ(recorded(QStringLiteral("NF 55"), false), QStringLiteral("NF 55"));
    // 143006 has two items because the second call joined it; the other two documents have one
    // item each.
    EXPECT_EQ(test::rowTexts(run(QStringLiteral("SELECT documento, COUNT(*) FROM movestoque "
                                                "GROUP BY documento ORDER BY documento"))),
              (QStringList{QStringLiteral("050324 143006|2"), QStringLiteral("050324 143007|1"),
                           QStringLiteral("NF 55|1")}));
    // The row inserted above plus 143006 and 143007. Joining a document and typing "NF 55" add no
    // row to documento_gerado.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM documento_gerado")), 3);
}

// Two counters recording an item with no document at once, while a third
// holds the number of that second uncommitted: each item is a document of
// its own.
TEST_F(StockEntryTest, TwoCountersAtOnceRecordTwoDocuments) {
    StockEntryTexts t = typed(QStringLiteral("SC - SAÍDA POR CONSUMO"), QStringLiteral("UN"),
                              QStringLiteral("1"), QStringLiteral("5,00"), QStringLiteral("5,00"));
    t.documento.clear();
    // One slot per counter, so the two threads never write to the same string.
    QString written[2];
    // The refusal returned by record() is not looked at inside the callback; a counter that failed
    // would show below as a missing number or a missing row.
    EXPECT_TRUE(test::twoCountersWhileANumberIsHeld(
        *db, QStringLiteral("050324 143005"),
        [&](int i, Tdm& counter) { StockEntry(counter).record(t, nullptr, &written[i]); }))
        << "both counters should wait for the number held";
    // Compared as sets because either counter may come first. Had both received one number, the
    // set would shrink to a single element and differ.
    EXPECT_EQ((QSet<QString>{written[0], written[1]}),
              (QSet<QString>{QStringLiteral("050324 143006"), QStringLiteral("050324 143007")}));
    EXPECT_EQ(test::rowTexts(
                  run(QStringLiteral("SELECT documento, qtd FROM movestoque ORDER BY documento"))),
              (QStringList{QStringLiteral("050324 143006|1"), QStringLiteral("050324 143007|1")}));
    // 10 - 1 - 1: neither counter's lowering of the stock overwrote the other's.
    EXPECT_DOUBLE_EQ(stock(7), 8);
}

// Document "D1406" of client 12 ("SO") and sale 021-000008 whose notes
// stand: the NF-e authorised, or sent and never answered, declares what the
// document held, so no item joins it; a cancelled note frees it.
TEST_F(StockEntryTest, ADocumentWhoseNoteStandsTakesNoItem) {
    const QString key = QStringLiteral("35240311222333000181550010000000701000000700");
    const QString doc = QStringLiteral("D1406");
    const QString sale = QStringLiteral("021-000008");
    const QString cancel = QStringLiteral(
        "cancele-a primeiro na janela da NF-e (\"Cancelar\", evento 110111 de cancelamento)");
    // The expected texts differ by the note's state and by what it belongs to, "deste documento"
    // or "desta venda". Only the cancelled note has an empty refusal, which the checks below read
    // as "the item is taken".
    const struct {
        const char* tipo;
        const char* situacao;
        QString refusal;
    } cases[] = {
        {"SO - SAÍDA DIVERSOS", "autorizada",
         QStringLiteral("A NF-e 70 (série 1, chave %1) deste documento está autorizada pela "
                        "SEFAZ: %2 e depois lance o item.")
             .arg(key, cancel)},
        {"SO - SAÍDA DIVERSOS", "sem resposta",
         QStringLiteral("A NF-e 70 (série 1, chave %1) deste documento foi enviada à SEFAZ e a "
                        "resposta não veio: consulte-a com \"Atualizar\" na janela da NF-e e, se "
                        "estiver autorizada, cancele-a primeiro (\"Cancelar\", evento 110111 de "
                        "cancelamento); depois lance o item.")
             .arg(key)},
        {"SO - SAÍDA DIVERSOS", "cancelada", QString()},
        {"SV - SAÍDA POR VENDA", "autorizada",
         QStringLiteral("A NF-e 70 (série 1, chave %1) desta venda está autorizada pela SEFAZ: "
                        "%2 e depois lance o item.")
             .arg(key, cancel)},
    };
    for (const auto& c : cases) {
        const QString tipo = QString::fromUtf8(c.tipo);
        SCOPED_TRACE((tipo + QLatin1Char(' ') + QLatin1String(c.situacao)).toStdString());
        // nfe_emissao is not among the tables the fixture empties, so a note left by an earlier
        // case would still hold the document.
        for (const char* t : {"movestoque", "nfe_emissao", "rastro"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE produtos SET estoque = 10 WHERE codigo = 7"));
        const bool ofSale = tipo.startsWith(QLatin1String("SV"));
        const QString documento = ofSale ? sale : doc;
        // Written directly, so it changes neither the stock nor rastro: each case starts with one
        // movement row, no audit row and 10 of product 7.
        movement(documento, tipo.left(2), 8, 1, 12, 60);
        run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                           "chave, situacao, protocolo, cliente) VALUES (55, 1, 70, ?, ?, ?, ?, "
                           "'135240000000070', 12)"),
            {documento, tipo.left(2), key, QLatin1String(c.situacao)});
        StockEntryTexts t = typed(tipo, QStringLiteral("UN"), QStringLiteral("1"),
                                  QStringLiteral("5,00"), QStringLiteral("5,00"));
        t.documento = documento;
        EXPECT_EQ(StockEntry(*db).record(t), c.refusal);
        const bool taken = c.refusal.isEmpty();
        // A taken item brings the rows from 1 to 2, the stock from 10 to 9 and one audit row; a
        // refused one leaves 1, 10 and 0.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), taken ? 2 : 1);
        EXPECT_DOUBLE_EQ(stock(7), taken ? 9 : 10);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), taken ? 1 : 0);
    }
}

// A note held at another counter under the counters' lock, its row not
// written yet: the item waits for that lock, then finds the note and is
// refused.
TEST_F(StockEntryTest, AnItemWaitsForANoteHeldMeanwhileAndIsRefused) {
    const QString doc = QStringLiteral("D1406");
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    movement(doc, QStringLiteral("SO"), 8, 1, 12, 60);
    StockEntryTexts t = typed(QStringLiteral("SO - SAÍDA DIVERSOS"), QStringLiteral("UN"),
                              QStringLiteral("1"), QStringLiteral("5,00"), QStringLiteral("5,00"));
    t.documento = doc;
    QString refusal;
    QString thrown;
    // The first callback writes the note on the other connection and the second tries to record
    // the item. An exception from the attempt lands in `thrown`, so it can be told from a refusal.
    const bool waited = test::attemptWhileANoteIsHeld(
        db->ZConnection1,
        [&](Connection& other) {
            other.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, "
                                     "tipomov, chave, situacao, cliente) VALUES (55, 1, 71, ?, "
                                     "'SO', '35240311222333000181550010000000711000000711', 'sem "
                                     "resposta', 12)"),
                      {doc});
        },
        [&] { refusal = StockEntry(*db).record(t); }, thrown);
    // Without this check the test could pass by timing alone, with the item attempted only after
    // the note's row was already there.
    EXPECT_TRUE(waited) << "the item should wait for the note held";
    EXPECT_TRUE(thrown.isEmpty()) << thrown.toStdString();
    // The blank after 71 keeps the text from matching a longer number; the full wording is
    // compared in the test before this one.
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("A NF-e 71 "))) << refusal.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
    EXPECT_DOUBLE_EQ(stock(7), 10);
}

TEST_F(StockEntryTest, ProposedPriceAndLookups) {
    StockEntry entry(*db);
    // The seed gives product 8 no barcode. "789100" is no product code either, so the search below
    // can succeed only through codbarra.
    run(QStringLiteral("UPDATE produtos SET codbarra = '789100' WHERE codigo = 8"));
    const std::optional<StockProduct> byBarcode = entry.findProduct(QStringLiteral("789100"));
    ASSERT_TRUE(byBarcode);
    EXPECT_EQ(byBarcode->codigo, 8);
    EXPECT_FALSE(entry.findProduct(QStringLiteral("99")));
    const StockProduct lens = *entry.findProduct(QStringLiteral("7"));
    // An exit proposes the sale price, 5,00. An entry proposes the purchase price, which is kept
    // per package: 24,00 for a "CX" and 24 / 12 = 2,00 for a "UN".
    EXPECT_DOUBLE_EQ(StockEntry::proposedPrice(lens, QLatin1Char('S'), QStringLiteral("UN")), 5);
    EXPECT_DOUBLE_EQ(StockEntry::proposedPrice(lens, QLatin1Char('E'), QStringLiteral("CX")), 24);
    EXPECT_DOUBLE_EQ(StockEntry::proposedPrice(lens, QLatin1Char('E'), QStringLiteral("UN")), 2);

    // Code 12 is a client and a supplier at once, so the movement type decides which table is
    // searched: ANA for the exit, FORNEC LTDA for the purchase.
    EXPECT_EQ(entry.counterpartName(QStringLiteral("SC - SAÍDA POR CONSUMO"), QStringLiteral("12")),
              QStringLiteral("ANA"));
    EXPECT_EQ(
        entry.counterpartName(QStringLiteral("EC - ENTRADA POR COMPRA"), QStringLiteral("12")),
        QStringLiteral("FORNEC LTDA"));
    // A code that is no number gives no name and raises nothing, unlike a malformed quantity in
    // record().
    EXPECT_FALSE(
        entry.counterpartName(QStringLiteral("EC - ENTRADA POR COMPRA"), QStringLiteral("1x")));
}

} // namespace
