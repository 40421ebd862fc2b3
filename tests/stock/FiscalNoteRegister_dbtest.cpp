// The fiscal-note register: a note's insertion and change, and its
// deletion and cancellation with the items and titles they undo.
#include "books/FiscalNotes.h"
#include "books/PayableTitles.h"
#include "books/ReceivableTitles.h"
#include "data/DatabaseVersion.h"
#include "platform/core/AppError.h"
#include "platform/db/Query.h"
#include "stock/FiscalNoteCascade.h"
#include "stock/FiscalNoteRegister.h"
#include "stock/NoteItems.h"
#include "stock/NotePayables.h"
#include "stock/StockEntry.h"
#include "tests/stock/StockFixture.h"
#include "tests/support/Refusals.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"
#include "SchemaVersion.h"

using namespace qv;

namespace {

class FiscalNoteRegisterTest : public test::StockFixture {
protected:
    static NoteHeaderTexts header(const QString& documento) {
        NoteHeaderTexts t;
        t.tipo = QStringLiteral("ENTRADA");
        t.favorecido = QStringLiteral("12");
        t.documento = documento;
        t.emissao = QStringLiteral("01/03/2024");
        t.recepcao = QStringLiteral("04/03/2024");
        t.serie = QStringLiteral("1");
        t.cfop = QStringLiteral("1102");
        t.vlrcontabil = QStringLiteral("1.000,00");
        t.basecalculo = QStringLiteral("1.000,00");
        t.icms = QStringLiteral("18,00");
        t.vlricms = QStringLiteral("180,00");
        return t;
    }
    void note(const QString& documento, const QString& tipo, int favorecido) {
        run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, emissao, recepcao) "
                           "VALUES (?, ?, ?, '2024-03-01', '2024-03-04')"),
            {documento, tipo, favorecido});
    }
    // A title of supplier 12, of the entry note of series `serie` (none:
    // of no note).
    void payable(const QString& doc, bool settled = false,
                 const QVariant& serie = QStringLiteral("")) {
        run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, "
                           "valor, pgto, nfserie) VALUES (12, 'N', 'BB', ?, '2024-03-01', "
                           "'2024-04-01', 10, ?, ?)"),
            {doc, settled ? QVariant(kToday) : QVariant(QMetaType::fromType<QDate>()), serie});
    }
    // An item of the note of number `documento`, kind `tipo` and no series.
    void item(const QString& documento, const QString& tipo, int produto, double qtd,
              int favorecido = 12) {
        movement(documento, QStringLiteral("EC"), produto, qtd, favorecido, 0, tipo,
                 QStringLiteral(""));
    }
    QStringList payables() {
        QStringList docs;
        QSqlQuery q = run(QStringLiteral("SELECT doc FROM docpagar ORDER BY doc"));
        while (q.next())
            docs << q.value(0).toString();
        return docs;
    }
    const FiscalNoteKey n12{QStringLiteral("12"), QStringLiteral("E"), 12};
};

TEST_F(FiscalNoteRegisterTest, InsertLeavesEmptyAmountsNullAndAChangeWritesThemAsZero) {
    FiscalNoteRegister reg(*db);
    const FiscalNoteRegister::Saved saved = reg.insert(header(QStringLiteral("12")));
    ASSERT_EQ(saved.refusal, QString());
    EXPECT_EQ(saved.key.documento, QStringLiteral("12"));
    const QString read = QStringLiteral("SELECT vlripi, vlrcontabil, icmsp, emissao, recepcao "
                                        "FROM nf WHERE documento = '12'");
    QSqlQuery q = run(read);
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 18);
    EXPECT_EQ(q.value(4).toDate(), QDate(2024, 3, 4));
    EXPECT_EQ(audits(), QStringList{QStringLiteral("NOTA FISCAL/I 12 - FORNEC LTDA")});

    EXPECT_EQ(
        reg.change(saved.key, header(QStringLiteral("12")), QStringLiteral("FORNEC LTDA")).refusal,
        QString());
    q = run(read);
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).isNull());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0);

    // A blanked date is refused before anything is written.
    NoteHeaderTexts blank = header(QStringLiteral("12"));
    blank.recepcao = QStringLiteral("  /  /    ");
    blank.vlrcontabil = QStringLiteral("5,00");
    EXPECT_EQ(reg.change(saved.key, blank, QStringLiteral("FORNEC LTDA")).refusal,
              QStringLiteral("Data Inválida!"));
    q = run(read);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1000);
    EXPECT_EQ(q.value(4).toDate(), QDate(2024, 3, 4));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 2);
    EXPECT_EQ(reg.insert(blank).refusal, QStringLiteral("Data Inválida!"));
}

TEST_F(FiscalNoteRegisterTest, AChangeTouchesOnlyTheNoteItLoaded) {
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (13, 'J', 'OUTRO')"));
    note(QStringLiteral("12"), QStringLiteral("E"), 12);
    note(QStringLiteral("12"), QStringLiteral("E"), 13);
    NoteHeaderTexts t = header(QStringLiteral("12"));
    t.serie = QStringLiteral("2");
    FiscalNoteRegister(*db).change(n12, t, QStringLiteral("FORNEC LTDA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT serie FROM nf WHERE favorecido = 12")).toString(),
              QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT serie FROM nf WHERE favorecido = 13")).toString(),
              QString());
}

// One party's notes of one number in two series are two notes: the one
// picked in the listing is the one loaded, changed and cancelled.
TEST_F(FiscalNoteRegisterTest, ANoteOfOneSeriesIsHandledApartFromTheOtherSeries) {
    note(QStringLiteral("12"), QStringLiteral("E"), 12);
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, recepcao, "
                       "vlrcontabil) VALUES ('12', 'E', 12, '3', '2024-03-01', '2024-03-04', 7)"));
    Query q(db->ZConnection1);
    ASSERT_TRUE(FiscalNoteRegister::search(q, true, QStringLiteral("12")));
    std::optional<FiscalNoteKey> third;
    for (q.first(); !q.eof(); q.next())
        if (FiscalNoteRegister::keyOf(q)->serie == QStringLiteral("3"))
            third = FiscalNoteRegister::keyOf(q);
    ASSERT_TRUE(third);
    FiscalNoteRegister reg(*db);
    EXPECT_EQ(reg.load(*third)->header.vlrcontabil, QStringLiteral("7,00"));
    NoteHeaderTexts t = header(QStringLiteral("12"));
    t.serie = QStringLiteral("3");
    ASSERT_EQ(reg.change(*third, t, QStringLiteral("FORNEC LTDA")).refusal, QString());
    EXPECT_EQ(reg.cancel(*third, QStringLiteral("ERRO"), QString(), t.vlrcontabil), QString());
    const QString rows = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(serie, ':', IFNULL(vlrcontabil, '-'), ':', IFNULL(cancelada, "
        "'-')) ORDER BY serie) FROM nf");
    EXPECT_EQ(scalar(rows).toString(), QStringLiteral(":-:-,3:1000:S"));
    // Moved onto the series the other note holds: refused, nothing changes.
    t.serie = QString();
    EXPECT_EQ(reg.change(*third, t, QStringLiteral("FORNEC LTDA")).refusal,
              QStringLiteral("Nota Fiscal já Cadastrada"));
    EXPECT_EQ(scalar(rows).toString(), QStringLiteral(":-:-,3:1000:S"));
}

// The change finds its note by the key it was loaded with, whatever party
// is typed: typed over to a party that has no such note, the note moves to
// it; to one that has its own note of that number and series, that note is
// left as it is and the change refused. The party's note of that number in
// another series is another note, as it is for the import.
TEST_F(FiscalNoteRegisterTest, AChangeOfPartyMovesTheLoadedNoteOnly) {
    for (int code : {13, 14})
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (?, 'J', "
                           "'OUTRO')"),
            {code});
    note(QStringLiteral("12"), QStringLiteral("E"), 12);
    note(QStringLiteral("12"), QStringLiteral("E"), 13);
    FiscalNoteRegister reg(*db);
    NoteHeaderTexts t = header(QStringLiteral("12"));
    t.serie = QString();
    t.favorecido = QStringLiteral("13");
    EXPECT_EQ(reg.change(n12, t, QStringLiteral("FORNEC LTDA")).refusal,
              QStringLiteral("Nota Fiscal já Cadastrada"));
    const QString series = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(favorecido, ':', IF(serie = '', '-', serie)) ORDER BY "
        "favorecido, serie) FROM nf");
    EXPECT_EQ(scalar(series).toString(), QStringLiteral("12:-,13:-"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    t.favorecido = QStringLiteral("14");
    t.serie = QStringLiteral("2");
    const FiscalNoteRegister::Saved saved = reg.change(n12, t, QStringLiteral("FORNEC LTDA"));
    EXPECT_EQ(saved.refusal, QString());
    EXPECT_EQ(saved.key.favorecido, 14);
    EXPECT_EQ(scalar(series).toString(), QStringLiteral("13:-,14:2"));

    t.favorecido = QStringLiteral("13");
    EXPECT_EQ(reg.change(saved.key, t, QStringLiteral("OUTRO")).refusal, QString());
    EXPECT_EQ(scalar(series).toString(), QStringLiteral("13:-,13:2"));
}

// What the register refuses, naming the field: nothing is written.
TEST_F(FiscalNoteRegisterTest, WrongHeadersAreRefusedAndWriteNothing) {
    struct Case {
        const char* what;
        void (*edit)(NoteHeaderTexts&);
        const char* refusal; // its start
    };
    const Case cases[] = {
        {"type", [](NoteHeaderTexts& t) { t.tipo = QStringLiteral("X"); },
         "Tipo de Nota Fiscal Inválido"},
        {"no party", [](NoteHeaderTexts& t) { t.favorecido = QStringLiteral("999"); },
         "Favorecido não Cadastrado"},
        {"empty party", [](NoteHeaderTexts& t) { t.favorecido.clear(); },
         "Favorecido não Cadastrado"},
        {"client on an entry", // client 12 exists; supplier 77 does not
         [](NoteHeaderTexts& t) { t.favorecido = QStringLiteral("77"); },
         "Favorecido não Cadastrado"},
        {"no number", [](NoteHeaderTexts& t) { t.documento = QStringLiteral("  "); },
         "Número da Nota Fiscal não preenchido"},
        {"long number",
         [](NoteHeaderTexts& t) { t.documento = QStringLiteral("12345678901234567890"); },
         "Número da Nota Fiscal com mais de 10 caracteres"},
        {"negative", [](NoteHeaderTexts& t) { t.vlripi = QStringLiteral("-5,00"); },
         "Vlr. IPI: valor inválido"},
        {"negative total", [](NoteHeaderTexts& t) { t.vlrcontabil = QStringLiteral("-1.000,00"); },
         "Vlr. Contábil: valor inválido"},
        {"huge", [](NoteHeaderTexts& t) { t.vlrfrete = QStringLiteral("999.999.999.999,00"); },
         "Frete: valor inválido"},
    };
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (77, 'F', 'CLIENTE')"));
    note(QStringLiteral("12"), QStringLiteral("E"), 12);
    FiscalNoteRegister reg(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoteHeaderTexts t = header(QStringLiteral("34"));
        c.edit(t);
        const QString inserted = reg.insert(t).refusal;
        EXPECT_TRUE(inserted.startsWith(QString::fromUtf8(c.refusal))) << inserted.toStdString();
        if (QLatin1String(c.what) == QLatin1String("type") ||
            QString::fromUtf8(c.refusal).startsWith(QStringLiteral("Número")))
            continue; // a change keeps the note's type and number
        const QString changed = reg.change(n12, t, QStringLiteral("FORNEC LTDA")).refusal;
        EXPECT_TRUE(changed.startsWith(QString::fromUtf8(c.refusal))) << changed.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT serie FROM nf")).toString(), QString()) << "unchanged";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
}

TEST_F(FiscalNoteRegisterTest, IcmsAmountOfTheRateOnTheBase) {
    EXPECT_EQ(FiscalNoteRegister::icmsAmount(QStringLiteral("18"), QStringLiteral("12.345,67")),
              QStringLiteral("2222,22"));
    EXPECT_EQ(FiscalNoteRegister::icmsAmount(QStringLiteral("12,5"), QString()),
              QStringLiteral("0,00"));
}

TEST_F(FiscalNoteRegisterTest, DeletingNote12LeavesNote123AndItsTitles) {
    note(QStringLiteral("12"), QStringLiteral("E"), 12);
    note(QStringLiteral("123"), QStringLiteral("E"), 12);
    item(QStringLiteral("12"), QStringLiteral("E"), 7, 4);
    item(QStringLiteral("123"), QStringLiteral("E"), 8, 3);
    for (const char* doc : {"12-001", "12/2", "12", "123-001", "1234"})
        payable(QString::fromLatin1(doc));

    // The note's payable list and its deletion take the same titles.
    NotePayables::list(db->DocPagarGeral, n12);
    QStringList listed;
    for (db->DocPagarGeral.first(); !db->DocPagarGeral.eof(); db->DocPagarGeral.next())
        listed << db->DocPagarGeral.fieldByName(QStringLiteral("doc")).asString();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("12"), QStringLiteral("12-001"),
                                   QStringLiteral("12/2")}));

    EXPECT_EQ(FiscalNoteRegister(*db).remove(n12, QStringLiteral("FORNEC LTDA")), QString());
    EXPECT_EQ(payables(), (QStringList{QStringLiteral("123-001"), QStringLiteral("1234")}));
    EXPECT_DOUBLE_EQ(stock(7), 6);
    EXPECT_DOUBLE_EQ(stock(8), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 1);
    EXPECT_EQ(audits(), QStringList{QStringLiteral("NOTA FISCAL/E 12 - FAVORECIDO: FORNEC LTDA")});
}

// Supplier 12's notes nº 810 of series 1 and 2, each with its item of lens 7
// (stock 120 before them) and its title "810-001" (100,00 and 200,00),
// entered through the register's tabs.
class TwoSeriesTest : public FiscalNoteRegisterTest {
protected:
    static FiscalNoteKey key(const QString& serie) {
        return {QStringLiteral("810"), QStringLiteral("E"), 12, serie};
    }
    static LoadedNoteRef ref(const QString& serie) {
        return {key(serie), QDate(2024, 3, 4), QStringLiteral("FORNEC LTDA")};
    }
    void enterBoth() {
        for (const char* t : {"movestoque", "nf", "docpagar", "rastro"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE produtos SET estoque = 120 WHERE codigo = 7"));
        for (const QString& serie : {QStringLiteral("1"), QStringLiteral("2")}) {
            run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, "
                               "recepcao) VALUES ('810', 'E', 12, ?, '2024-03-01', "
                               "'2024-03-04')"),
                {serie});
            ASSERT_TRUE(
                NoteItems(*db).add(ref(serie), {QStringLiteral("7"), QStringLiteral("10"),
                                                QStringLiteral("UN"), QStringLiteral("1,00")}));
            ASSERT_EQ(NotePayables(*db).add(
                          ref(serie), {QStringLiteral("BB"), QStringLiteral("810-001"),
                                       QStringLiteral("01/03/2024"), QStringLiteral("01/04/2024"),
                                       QString(), QString(),
                                       serie == QLatin1String("1") ? QStringLiteral("100,00")
                                                                   : QStringLiteral("200,00")}),
                      QString());
        }
        ASSERT_DOUBLE_EQ(stock(7), 140);
    }
    // What the register's tabs show of the note: "items/total/titles".
    QString shown(const QString& serie) {
        Query items(db->ZConnection1);
        NoteItems::list(items, key(serie));
        const NoteItems::Totals t = NoteItems(*db).totals(key(serie));
        NotePayables::list(db->DocPagarGeral, key(serie));
        QStringList titles;
        for (db->DocPagarGeral.first(); !db->DocPagarGeral.eof(); db->DocPagarGeral.next())
            titles << db->DocPagarGeral.fieldByName(QStringLiteral("doc")).asString() +
                          QLatin1Char(':') +
                          db->DocPagarGeral.fieldByName(QStringLiteral("valor")).asString();
        return QStringLiteral("%1/%2/%3")
            .arg(items.recordCount())
            .arg(t.total)
            .arg(titles.join(QLatin1Char(',')));
    }
};

// Deleting or cancelling one series undoes that note alone: the other keeps
// its stock entry, its item and its title.
TEST_F(TwoSeriesTest, EachSeriesIsDeletedAndCancelledByItself) {
    const QString own[] = {QString(), QStringLiteral("1/10/810-001:100"),
                           QStringLiteral("1/10/810-001:200")};
    for (const bool cancel : {false, true})
        for (const int gone : {1, 2}) {
            SCOPED_TRACE((cancel ? "cancel " : "delete ") + std::to_string(gone));
            enterBoth();
            const int kept = 3 - gone;
            EXPECT_EQ(shown(QString::number(gone)), own[gone]) << "each tab shows its own";
            EXPECT_EQ(shown(QString::number(kept)), own[kept]);
            FiscalNoteRegister reg(*db);
            EXPECT_EQ(cancel ? reg.cancel(key(QString::number(gone)), QStringLiteral("ERRO"),
                                          QString(), QString())
                             : reg.remove(key(QString::number(gone)), QStringLiteral("FORNEC")),
                      QString());
            EXPECT_DOUBLE_EQ(stock(7), 130);
            EXPECT_EQ(shown(QString::number(gone)), QStringLiteral("0/0/"));
            EXPECT_EQ(shown(QString::number(kept)), own[kept]);
            const QString state = QStringLiteral(
                "SELECT IFNULL(cancelada, '-') FROM nf WHERE documento = '810' AND serie = ?");
            EXPECT_EQ(scalar(state, {kept}).toString(), QStringLiteral("-"));
            EXPECT_EQ(scalar(state, {gone}).toString(), cancel ? QStringLiteral("S") : QString());
        }
}

// A settled title keeps its own note from deletion and cancellation, not
// the other series'.
TEST_F(TwoSeriesTest, ASettledTitleOfOneSeriesBlocksThatNoteOnly) {
    enterBoth();
    run(QStringLiteral("UPDATE docpagar SET pgto = '2024-03-05' WHERE valor = 100"));
    FiscalNoteRegister reg(*db);
    EXPECT_EQ(reg.remove(key(QStringLiteral("1")), QStringLiteral("FORNEC")),
              QStringLiteral("Para Excluir a Nota Fiscal, Cancele Primeiro a Baixa dos Títulos"));
    EXPECT_EQ(reg.cancel(key(QStringLiteral("1")), QStringLiteral("ERRO"), QString(), QString()),
              QStringLiteral("Para Cancelar a Nota Fiscal, Cancele Primeiro a Baixa dos Títulos"));
    EXPECT_EQ(reg.remove(key(QStringLiteral("2")), QStringLiteral("FORNEC")), QString());
    EXPECT_DOUBLE_EQ(stock(7), 130);
    EXPECT_EQ(shown(QStringLiteral("1")), QStringLiteral("1/10/810-001:100"));
}

// "Alterar" onto another series or party takes the note's items and titles
// along; the other series keeps its own, and an item deleted from one note
// leaves the other's.
TEST_F(TwoSeriesTest, AChangedNoteTakesItsOwnItemsAndTitlesAlong) {
    enterBoth();
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (13, 'J', 'OUTRO')"));
    NoteHeaderTexts t = header(QStringLiteral("810"));
    t.serie = QStringLiteral("3");
    t.favorecido = QStringLiteral("13");
    FiscalNoteRegister reg(*db);
    const FiscalNoteRegister::Saved moved =
        reg.change(key(QStringLiteral("2")), t, QStringLiteral("FORNEC LTDA"));
    ASSERT_EQ(moved.refusal, QString());
    EXPECT_EQ(shown(QStringLiteral("2")), QStringLiteral("0/0/"));
    EXPECT_EQ(shown(QStringLiteral("1")), QStringLiteral("1/10/810-001:100"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE favorecido = 13 AND "
                                   "nfserie = '3'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE fornecedor = 13 AND "
                                   "nfserie = '3' AND valor = 200")),
              1);
    EXPECT_EQ(reg.remove(moved.key, QStringLiteral("OUTRO")), QString());
    EXPECT_DOUBLE_EQ(stock(7), 130);

    NoteItems(*db).remove(key(QStringLiteral("1")), 7);
    EXPECT_DOUBLE_EQ(stock(7), 120);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
}

// A purchase typed in the stock window, or a payable, under a note's
// number is the note's from the moment it is written: where the supplier
// holds the number in two séries the window asks which, and writes nothing
// until it is named; one typed before its note is registered is tied when
// it is. The next start then finds nothing to tie and says nothing, and
// "Excluir" of série 2 takes série 2's rows alone.
TEST_F(TwoSeriesTest, RowsTypedWithANotesNumberAreTiedWhenWritten) {
    enterBoth();
    StockEntryTexts typed;
    typed.tipo = QStringLiteral("EC - ENTRADA POR COMPRA");
    typed.data = QStringLiteral("05/03/2024");
    typed.documento = QStringLiteral("810");
    typed.cliente = QStringLiteral("12");
    typed.produto = QStringLiteral("7");
    typed.und = QStringLiteral("UN");
    typed.qtd = QStringLiteral("5");
    typed.unitario = QStringLiteral("1,00");
    typed.total = QStringLiteral("5,00");
    StockEntry entry(*db);
    EXPECT_EQ(entry.noteSeries(typed.tipo, typed.cliente, typed.documento),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(
        entry.record(typed),
        QStringLiteral("O fornecedor tem a Nota Fiscal 810 nas séries 1 e 2: escolha a série."));
    EXPECT_DOUBLE_EQ(stock(7), 140) << "nothing written";
    typed.nfserie = QStringLiteral("2");
    EXPECT_EQ(entry.record(typed), QString());
    EXPECT_DOUBLE_EQ(stock(7), 145);

    // Note 811, registered after its purchase and its payable were typed.
    typed.documento = QStringLiteral("811");
    typed.nfserie.clear();
    EXPECT_EQ(entry.record(typed), QString());
    PayableTitle payable;
    payable.fornecedor = 12;
    payable.doc = QStringLiteral("811-1");
    payable.valor = 5;
    PayableTitles::insert(db->ZConnection1, {payable});
    ASSERT_EQ(FiscalNoteRegister(*db).insert(header(QStringLiteral("811"))).refusal, QString());
    const QString ties = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(documento, ':', IFNULL(nftipo, '-'), IFNULL(nfserie, '-')) "
        "ORDER BY documento, nfserie) FROM movestoque");
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("810:E1,810:E2,810:E2,811:E1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nfserie FROM docpagar WHERE doc = '811-1'")).toString(),
              QStringLiteral("1"));

    EXPECT_EQ(test::TestDatabase::shared().load(QString::fromLatin1(qv::build::kSourceDir) +
                                                QStringLiteral("/data/sql/schema.sql")),
              QString())
        << "nothing loose, nothing said";
    EXPECT_EQ(FiscalNoteRegister(*db).remove(key(QStringLiteral("2")), QStringLiteral("FORNEC")),
              QString());
    EXPECT_DOUBLE_EQ(stock(7), 135);
    EXPECT_EQ(shown(QStringLiteral("1")), QStringLiteral("1/10/810-001:100"));
}

// A shop set up before the notes' rows carried their series: the set-up,
// run again, ties each row of a registered note's number and party to that
// note (to série 1 where the party has it; a stock row only of the kind an
// entry note's items are written with, and only an entry note's: never a
// sale's, nor a supplier's purchase of a number and code a client's exit
// note shares) and changes nothing else; a sale's titles
// ("123-000002", of an older shop "123-000002-1") are no note's, though the
// client holds nº 123. It says first that it is upgrading, then how many
// rows it tied, and names once each number and party whose rows it tied to
// one of several notes; run again, it says nothing.
TEST(NoteRowsSetUp, RowsOfAnOlderShopAreTiedToTheirNotes) {
    test::TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
    c.run(QStringLiteral("ALTER TABLE movestoque DROP INDEX ix_movestoque_nota, DROP INDEX "
                         "ix_movestoque_tipo_nota, DROP COLUMN "
                         "nftipo, DROP COLUMN nfserie, ADD KEY ix_movestoque_documento_favorecido "
                         "(documento, favorecido)"));
    c.run(QStringLiteral("ALTER TABLE docpagar DROP INDEX ix_docpagar_nota, DROP COLUMN nfserie"));
    c.run(QStringLiteral(
        "ALTER TABLE docreceber DROP INDEX ix_docreceber_nota, DROP COLUMN nfserie"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('810', 'E', 12, '2'), ('810', 'E', 12, '1'), ('77', 'E', 12, ''), "
                         "('5', 'S', 12, '1'), ('5', 'S', 12, '2'), ('9A', 'S', 14, ''), "
                         "('123', 'S', 12, '1'), ('1', 'S', 14, '1'), ('9B', 'E', 12, '')"));
    c.run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd) VALUES "
        "('810', 12, 7, 'EC', 1), ('77', 12, 7, 'EC', 2), ('5', 12, 7, 'EC', 3), "
        "('810', 13, 7, 'EC', 4), ('999', 12, 7, 'VD', 5), ('5', 12, 8, 'SV', 6)"));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor) VALUES (12, '810-001', 1), "
                         "(12, '810/01', 2), (12, '8100', 3), (12, '77', 4), (13, '810-001', 5), "
                         "(12, '5-001', 6), (12, '9B-1', 7), (12, '9B1', 8)"));
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, doc, nf, valor) VALUES "
                         "(12, 'A', '5-001', 1), (12, 'B', '5', 2), (12, 'C', '50', 3), "
                         "(13, 'D', '5', 4), (12, 'E', NULL, 5), (14, 'F', '9A-1', 6), "
                         "(14, 'G', '9A1', 7), (12, 'H', '123-000002', 8), "
                         "(12, 'I', '123-000002-1', 9), (12, 'J', '123-1', 10), "
                         "(14, 'K', '1A-1', 11)"));
    const QString schema =
        QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
    const QString movements = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(qtd, ':', IFNULL(nftipo, '-'), IFNULL(nfserie, '-')) ORDER BY "
        "qtd) FROM movestoque");
    const QString titles = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(valor, ':', IFNULL(nfserie, '-')) ORDER BY valor) FROM "
        "docpagar");
    const QString receivables = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(valor, ':', IFNULL(nfserie, '-')) ORDER BY valor) FROM "
        "docreceber");
    for (int run = 0; run < 2; ++run) {
        const QString said = scratch.load(schema);
        c.close();
        // Between the runs the first row is tied to série 2 by hand: the
        // second run leaves every tie as it finds it.
        EXPECT_EQ(c.scalar(movements).toString(),
                  (run == 0 ? QStringLiteral("1:E1") : QStringLiteral("1:E2")) +
                      QStringLiteral(",2:E,3:--,4:--,5:--,6:--"));
        EXPECT_EQ(c.scalar(titles).toString(), QStringLiteral("1:1,2:1,3:-,4:,5:-,6:-,7:,8:-"));
        EXPECT_EQ(c.scalar(receivables).toString(),
                  QStringLiteral("1:1,2:1,3:-,4:-,5:-,6:,7:-,8:-,9:-,10:1,11:-"));
        const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (run == 0) {
            ASSERT_EQ(lines.size(), 9) << said.toStdString();
            EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral(
                "Atualizando o banco da loja (os itens de estoque das notas, as contas a pagar "
                "das notas, as contas a receber das notas)")))
                << lines.at(1).toStdString();
            // Row 3, of exit note nº 5's number and code, is a client's item
            // or a supplier's purchase: nothing tells.
            EXPECT_EQ(lines.at(3), QStringLiteral("Nº 5 de cliente/fornecedor 12, produto 7."));
            EXPECT_EQ(lines.at(5), QStringLiteral("2 itens de estoque, 4 contas a pagar"));
            EXPECT_EQ(lines.mid(7),
                      (QStringList{QStringLiteral("Nº 5 de cliente 12 (saída série 1, saída série "
                                                  "2): contas a receber na saída série 1."),
                                   QStringLiteral("Nº 810 de fornecedor 12 (entrada série 1, "
                                                  "entrada série 2): itens de estoque na entrada "
                                                  "série 1; contas a pagar na entrada série 1.")}));
        } else {
            EXPECT_EQ(said, QString()) << "nothing to upgrade, nothing said";
        }
        c.run(QStringLiteral("UPDATE movestoque SET nfserie = '2' WHERE qtd = 1"));
    }
    const auto indexColumns = [&](const char* table, const char* index) {
        return c
            .scalar(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                   "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_NAME = ? AND INDEX_NAME = ?"),
                    {QString::fromLatin1(table), QString::fromLatin1(index)})
            .toString();
    };
    EXPECT_EQ(indexColumns("movestoque", "ix_movestoque_nota"),
              QStringLiteral("documento,favorecido,nftipo,nfserie"));
    EXPECT_EQ(indexColumns("docreceber", "ix_docreceber_nota"),
              QStringLiteral("cliente,nfserie,nf"));
    EXPECT_EQ(indexColumns("movestoque", "ix_movestoque_documento_favorecido"), QString());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM atualizacao_passo")).toInt(),
              build::kSchemaVersion)
        << "every step done";
}

// A shop an earlier version of this set-up upgraded: its receivables were
// tied by another rule, a sale's titles to the client's exit note of the
// salesperson's code among them. The first set-up of the one rule ties them
// again once, and says how many it changed: the sale's titles to no note,
// a title tied to a note its number does not name ("1A-1" to nº 1) to the
// note it names, one whose number the client holds in two séries ("2A-1"
// to nº 2) to none, named with its client, Documento and Nota Fiscal. Run
// again, it changes and says nothing.
TEST(NoteRowsSetUp, TitlesAnEarlierVersionTiedByAnotherRuleAreTiedAgainOnce) {
    test::TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
    c.run(QStringLiteral("DROP FUNCTION nota_do_titulo"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('123', 'S', 12, '1'), ('1', 'S', 14, '2'), ('1A', 'S', 14, '1'), "
                         "('2', 'S', 14, '3'), ('2A', 'S', 14, '1'), ('2A', 'S', 14, '2')"));
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, doc, nf, nfserie, valor) VALUES "
                         "(12, '123-000002-1', '123-000002', '1', 1), "
                         "(12, '123-000002-2', '123-000002', '1', 2), "
                         "(12, 'A', '123-1', '1', 3), (14, 'B', '1A-1', '2', 4), "
                         "(14, 'C', '1-1', '2', 5), (14, 'D', '1A-2', NULL, 6), "
                         "(14, 'E', '2A-1', '3', 7)"));
    const QString schema =
        QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
    const QString ties = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(valor, ':', IFNULL(nfserie, '-')) ORDER BY valor) FROM "
        "docreceber");
    QString said = scratch.load(schema);
    c.close();
    EXPECT_EQ(c.scalar(ties).toString(), QStringLiteral("1:-,2:-,3:1,4:1,5:2,6:-,7:-"));
    EXPECT_EQ(said.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1),
              (QStringList{QStringLiteral("2 contas a receber de vendas desligadas da nota fiscal "
                                          "de saída de número igual ao código do vendedor."),
                           QStringLiteral("1 conta a receber ligada de novo à nota fiscal de "
                                          "saída do número do seu campo Nota Fiscal."),
                           QStringLiteral("Conta a receber 7 do cliente 14, Documento E, Nota "
                                          "Fiscal 2A-1: desligada da nota nº 2A série 3, que o "
                                          "cliente não tem; ele a tem nas séries 1, 2: escolha "
                                          "a série em Contas a Receber.")}))
        << said.toStdString();
    c.run(QStringLiteral("UPDATE docreceber SET nfserie = '1' WHERE valor = 1"));
    said = scratch.load(schema);
    c.close();
    EXPECT_EQ(said, QString()) << "done once";
    EXPECT_EQ(c.scalar(ties).toString(), QStringLiteral("1:1,2:-,3:1,4:1,5:2,6:-,7:-"));
}

// A shop an earlier version upgraded: its payables were tied by the digits
// their Documento begins with ("12A-1" to nº 12, série 1), where the rule
// reads nº 12A, held in série 2 alone, and "30B-1" to nº 30 where the
// supplier holds no nº 30B: each stood tied to no note (in no tab, taken by
// no "Excluir"). The first set-up of the one rule ties them again once, to
// the note the rule reads or to none, and says how many it changed; the
// titles already on the note their rule reads stay. Then "Excluir" of nº
// 12 leaves "12A-1", nº 12A takes it; run again, the set-up says nothing.
// "40A-1", tied to nº 40 where the supplier holds nº 40A in two séries,
// goes to série 1 and is named with its supplier and Documento, so the shop
// checks it.
TEST_F(FiscalNoteRegisterTest, PayablesAnEarlierVersionTiedByAnotherRuleAreTiedAgainOnce) {
    test::TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('12', 'E', 12, '1'), ('12A', 'E', 12, '2'), ('30', 'E', 12, '1'), "
                         "('12A', 'S', 13, '1'), ('40', 'E', 12, '3'), ('40A', 'E', 12, '1'), "
                         "('40A', 'E', 12, '2')"));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor, nfserie) VALUES "
                         "(12, '12A-1', 1, '1'), (12, '30B-1', 2, '1'), (12, '12-1', 3, '1'), "
                         "(12, '12A-2', 4, '2'), (13, '12A-3', 5, '1'), (12, '40A-1', 6, '3')"));
    const QString ties = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(valor, ':', IFNULL(nfserie, '-')) ORDER BY valor) FROM "
        "docpagar");
    QString said = scratch.load(test::SchemaFile());
    c.close();
    EXPECT_EQ(c.scalar(ties).toString(), QStringLiteral("1:2,2:-,3:1,4:2,5:-,6:1"));
    EXPECT_EQ(test::PrintedUnder(said,
                                 QStringLiteral("Contas a pagar ligadas de novo às notas fiscais "
                                                "de entrada"),
                                 {QStringLiteral("Atualização do banco da loja"),
                                  QStringLiteral("Itens e títulos ligados às suas notas")}),
              (QStringList{QStringLiteral("1 conta a pagar ligada de novo à nota fiscal de "
                                          "entrada do número do seu Documento."),
                           QStringLiteral("2 contas a pagar desligadas: o fornecedor não tem "
                                          "nota fiscal de entrada do número do seu Documento."),
                           QStringLiteral("Conta a pagar 6 do fornecedor 12, Documento 40A-1: "
                                          "ligada à nota nº 40A série 1; o fornecedor a tem nas "
                                          "séries 1, 2: confira a série em Contas a Pagar.")}))
        << said.toStdString();
    said = scratch.load(test::SchemaFile());
    EXPECT_EQ(said, QString()) << "done once";

    Tdm shop(scratch.settings());
    FiscalNoteRegister reg(shop);
    const QString left = QStringLiteral("SELECT GROUP_CONCAT(doc ORDER BY valor) FROM docpagar");
    EXPECT_EQ(reg.remove({QStringLiteral("12"), QStringLiteral("E"), 12, QStringLiteral("1")},
                         QStringLiteral("FORNEC LTDA")),
              QString());
    EXPECT_EQ(c.scalar(left).toString(), QStringLiteral("12A-1,30B-1,12A-2,12A-3,40A-1"));
    EXPECT_EQ(reg.remove({QStringLiteral("12A"), QStringLiteral("E"), 12, QStringLiteral("2")},
                         QStringLiteral("FORNEC LTDA")),
              QString());
    EXPECT_EQ(c.scalar(left).toString(), QStringLiteral("30B-1,12A-3,40A-1"));
    EXPECT_EQ(reg.remove({QStringLiteral("40A"), QStringLiteral("E"), 12, QStringLiteral("1")},
                         QStringLiteral("FORNEC LTDA")),
              QString());
    EXPECT_EQ(c.scalar(left).toString(), QStringLiteral("30B-1,12A-3"));
}

// A set-up of the last version stopped half-way through tying the rows:
// this one ties them all on its first run, by the mark of the tie still to
// be made that the stopped run left beside the column.
TEST(NoteRowsSetUp, AnUpgradeStoppedHalfWayTiesTheRowsOnTheNextRun) {
    test::TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('5', 'S', 12, '1')"));
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, doc, nf, valor) VALUES "
                         "(12, 'A', '5-001', 1)"));
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept, {QStringLiteral("docreceber")});
    scratch.load(QString::fromLatin1(qv::build::kSourceDir) +
                 QStringLiteral("/data/sql/schema.sql"));
    c.close();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT nfserie FROM docreceber")).toString(),
              QStringLiteral("1"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM atualizacao_passo")).toInt(),
              build::kSchemaVersion);
}

// The version before kept no marks of its ties: it added `movestoque`'s and
// `docpagar`'s note columns, then tied the rows of each registered note's
// number and party (of any kind) to the série-1 note, naming none. Stopped
// in either tie (a statement cut off ties nothing), or run to its end, it
// leaves these shops; this version's set-up ties every row of a note still
// untied (a stock row only of the items' kind "EC", and only to an entry
// note), lets go of the rows of other kinds it had tied, names each number
// of two séries whose rows went to one note, and says how many rows it
// tied; its next run changes nothing and says nothing.
TEST(NoteRowsSetUp, WhatTheEarlierVersionsSetUpLeftIsFinished) {
    const QString untiedStock =
        QStringLiteral("ALTER TABLE movestoque DROP INDEX ix_movestoque_nota, ADD KEY "
                       "ix_movestoque_documento_favorecido (documento, favorecido)");
    const QString tiedStock = QStringLiteral(
        "UPDATE movestoque SET nftipo = IF(documento = '5', 'S', 'E'), nfserie = IF(documento "
        "IN ('5', '810'), '1', '') WHERE favorecido <> 13");
    const QString noPayableColumn =
        QStringLiteral("ALTER TABLE docpagar DROP INDEX ix_docpagar_nota, DROP COLUMN nfserie");
    const QString untiedPayables =
        QStringLiteral("ALTER TABLE docpagar DROP INDEX ix_docpagar_nota");
    const QString tiedPayables = QStringLiteral(
        "UPDATE docpagar SET nfserie = IF(doc = '810-001', '1', '') WHERE cod IN (1, 3, 4)");
    const QString names = QStringLiteral(
        "Nº 810 de fornecedor 12 (entrada série 1, entrada série 2): itens de estoque na entrada "
        "série 1; contas a pagar na entrada série 1.");
    const QString letGo = QStringLiteral("1 linha de estoque");
    // Row 3, of number 5 and code 12, which client 12's exit note nº 5
    // shares: code 12 is no registered client's nor supplier's, so nothing
    // tells whether it is a supplier's purchase or the exit note's item.
    // Untied, or tied to that note by the version before, it is named once
    // and tied to no note.
    const QString uncertain = QStringLiteral("Nº 5 de cliente/fornecedor 12, produto 7.");
    struct Case {
        const char* name;
        QStringList older;
        QStringList said; // after each header line
        const char* movements;
    } cases[] = {
        {"stopped in its stock tie",
         {untiedStock, noPayableColumn},
         {QStringLiteral("Atualizando o banco da loja (os itens de estoque das notas, as contas a "
                         "pagar das notas): numa loja com anos de notas leva alguns minutos; não "
                         "interrompa."),
          uncertain, QStringLiteral("3 itens de estoque, 3 contas a pagar"), names},
         "1:E1,2:E,3:--,4:--,5:--,6:E"},
        {"stopped in its payables tie",
         {tiedStock, untiedPayables},
         {QStringLiteral("Atualizando o banco da loja (os itens de estoque das notas, as contas a "
                         "pagar das notas): numa loja com anos de notas leva alguns minutos; não "
                         "interrompa."),
          uncertain, QStringLiteral("3 contas a pagar"), letGo, names},
         "1:E1,2:E,3:--,4:--,5:--,6:E"},
        {"run to its end",
         {tiedStock, tiedPayables},
         {QStringLiteral("Atualizando o banco da loja (os itens de estoque das notas): numa loja "
                         "com anos de notas leva alguns minutos; não interrompa."),
          uncertain, letGo, names},
         "1:E1,2:E,3:--,4:--,5:--,6:E"},
    };
    const QString schema =
        QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestDatabase scratch;
        Connection c;
        c.setSettings(scratch.settings());
        test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
        c.run(QStringLiteral("DROP INDEX ix_movestoque_tipo_nota ON movestoque"));
        c.run(QStringLiteral(
            "ALTER TABLE docreceber DROP INDEX ix_docreceber_nota, DROP COLUMN nfserie"));
        c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                             "('810', 'E', 12, '1'), ('810', 'E', 12, '2'), ('77', 'E', 12, ''), "
                             "('5', 'S', 12, '1'), ('9A', 'E', 14, '')"));
        // Party 13 has no note 810; row 5 is a sale's, of note 77's number
        // and party.
        c.run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd) VALUES "
            "('810', 12, 7, 'EC', 1), ('77', 12, 7, 'EC', 2), ('5', 12, 7, 'EC', 3), "
            "('810', 13, 7, 'EC', 4), ('77', 12, 8, 'SV', 5), ('9A', 14, 7, 'EC', 6)"));
        c.run(QStringLiteral("INSERT INTO docpagar (cod, fornecedor, doc, valor) VALUES "
                             "(1, 12, '810-001', 1), (2, 12, '8100', 2), (3, 12, '77', 3), "
                             "(4, 14, '9A-1', 4), (5, 14, '9A1', 5), (6, 13, '810-001', 6)"));
        for (const QString& statement : k.older)
            c.run(statement);
        for (int run = 0; run < 2; ++run) {
            const QString said = scratch.load(schema);
            c.close();
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(qtd, ':', "
                                              "IFNULL(nftipo, '-'), IFNULL(nfserie, '-')) ORDER BY "
                                              "qtd) FROM movestoque"))
                          .toString(),
                      QLatin1String(k.movements));
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(valor, ':', "
                                              "IFNULL(nfserie, '-')) ORDER BY valor) FROM "
                                              "docpagar"))
                          .toString(),
                      QStringLiteral("1:1,2:-,3:,4:,5:-,6:-"));
            // The register's own reading of entry note 77: its item, not the
            // sale's row.
            const BoundCondition items = FiscalNoteCascade::itemsOf(
                {QStringLiteral("77"), QStringLiteral("E"), 12, QStringLiteral("")});
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(qtd) FROM movestoque WHERE ") +
                                   items.sql,
                               items.values)
                          .toString(),
                      QStringLiteral("2"));
            QStringList values;
            const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (int i = 1; i < lines.size(); i += 2)
                values << lines.at(i);
            EXPECT_EQ(values, run == 0 ? k.said : QStringList()) << said.toStdString();
        }
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM atualizacao_passo")).toInt(),
                  build::kSchemaVersion);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(DISTINCT INDEX_NAME) FROM "
                                          "information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                          "DATABASE() AND INDEX_NAME IN ('ix_movestoque_nota', "
                                          "'ix_docpagar_nota')"))
                      .toInt(),
                  2);
    }
}

// Notes 40 of supplier 12 in two séries whose items and payables the
// program tied each to its own note: the earlier version's ties that are
// named are those where every tied row of the number went to one note. A
// loose item of another note (41) is tied, and the tie leaves every row
// already tied as it is: série 2's item is never moved onto série 1.
TEST(NoteRowsSetUp, RowsTiedToEachOfTwoSeriesAreNotNamed) {
    test::TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    // A shop an earlier version set up: no marks, no index on the kind and
    // the tie.
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
    c.run(QStringLiteral("DROP INDEX ix_movestoque_tipo_nota ON movestoque"));
    c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                         "('40', 'E', 12, '1'), ('40', 'E', 12, '2'), ('41', 'E', 12, '')"));
    c.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd, "
                         "nftipo, nfserie) VALUES ('40', 12, 7, 'EC', 1, 'E', '1'), "
                         "('40', 12, 7, 'EC', 2, 'E', '2'), ('41', 12, 7, 'EC', 3, NULL, NULL)"));
    c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor, nfserie) VALUES "
                         "(12, '40-1', 1, '1'), (12, '40-2', 2, '2')"));
    const QStringList said = scratch
                                 .load(QString::fromLatin1(qv::build::kSourceDir) +
                                       QStringLiteral("/data/sql/schema.sql"))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(said.size(), 4) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(said.at(3), QStringLiteral("1 item de estoque")) << "nothing named";
    c.close();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(nftipo, nfserie) ORDER BY qtd) "
                                      "FROM movestoque"))
                  .toString(),
              QStringLiteral("E1,E2,E"));
}

// The last version's set-up tied every stock row of a note's number and
// party, whatever its kind (a sale's "SV"/"VD", a return's "SD"), and a
// client's titles whose `nf` began with the digits of an exit note's number
// (a sale's "123-000002" to nº 123); it marked each tie still to be made and
// dropped the marks at its end. Run to its end, or stopped in its stock,
// payables or receivables tie, it leaves these shops; this set-up lets go
// once of the rows of another kind and of the sale's title, says how many,
// ties what is left untied, and its next run changes and says nothing.
TEST(NoteRowsSetUp, WhatTheLastVersionTiedOfAnotherKindIsLetGoOnce) {
    const QString marks = QStringLiteral("INSERT INTO atualizacao_pendente (passo) VALUES "
                                         "('movestoque'), ('docpagar'), ('docreceber')");
    const auto stockTie = [](const char* where) {
        return QStringLiteral("UPDATE movestoque m JOIN nf n ON n.documento = m.documento AND "
                              "n.favorecido = m.favorecido SET m.nftipo = n.tipo, m.nfserie = "
                              "n.serie WHERE ") +
               QLatin1String(where);
    };
    const QString payablesTie = QStringLiteral("UPDATE docpagar SET nfserie = ''");
    const QString receivablesTie = QStringLiteral("UPDATE docreceber SET nfserie = '1'");
    const QString announced = QStringLiteral(
        "Atualizando o banco da loja (os itens de estoque das notas%1): numa loja com anos de "
        "notas leva alguns minutos; não interrompa.");
    const QString saleTitle = QStringLiteral("1 conta a receber de venda desligada da nota fiscal "
                                             "de saída de número igual ao código do vendedor.");
    struct Case {
        const char* name;
        QStringList older;
        QStringList said; // the value line after each header line
    } cases[] = {
        {"stopped in its stock tie",
         {marks, stockTie("m.documento = '77'")},
         {announced.arg(QStringLiteral(", as contas a pagar das notas")),
          QStringLiteral("1 item de estoque, 1 conta a pagar"),
          QStringLiteral("2 linhas de estoque")}},
        {"stopped in its payables tie",
         {marks, stockTie("1")},
         {announced.arg(QStringLiteral(", as contas a pagar das notas")),
          QStringLiteral("1 conta a pagar"), QStringLiteral("3 linhas de estoque")}},
        {"stopped after its receivables tie",
         {marks, stockTie("1"), payablesTie, receivablesTie},
         {announced.arg(QString()), QStringLiteral("3 linhas de estoque"), saleTitle}},
        {"run to its end",
         {stockTie("1"), payablesTie, receivablesTie},
         {announced.arg(QString()), QStringLiteral("3 linhas de estoque"), saleTitle}},
    };
    const QString schema =
        QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestDatabase scratch;
        Connection c;
        c.setSettings(scratch.settings());
        // What the last version had not: the list of steps (it kept marks),
        // the index on the kind and the tie, and the receivables' rule.
        test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::Kept);
        c.run(QStringLiteral("DROP INDEX ix_movestoque_tipo_nota ON movestoque"));
        c.run(QStringLiteral("DROP FUNCTION nota_do_titulo"));
        c.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                             "('77', 'E', 12, ''), ('78', 'E', 12, ''), ('123', 'S', 12, '1')"));
        // Note 77's item and a sale's and a return's rows of its number and
        // party; note 78's item and a sale's row; a sale of no note's number.
        c.run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, TipoMov, qtd) VALUES "
            "('77', 12, 7, 'EC', 1), ('77', 12, 8, 'SV', 2), ('77', 12, 8, 'SD', 3), "
            "('78', 12, 7, 'EC', 4), ('78', 12, 8, 'VD', 5), ('99', 12, 8, 'SV', 6)"));
        c.run(QStringLiteral("INSERT INTO docpagar (fornecedor, doc, valor) VALUES "
                             "(12, '77-1', 1)"));
        c.run(QStringLiteral("INSERT INTO docreceber (cliente, doc, nf, valor) VALUES "
                             "(12, '123-000002-1', '123-000002', 1), (12, 'A', '123-1', 2)"));
        for (const QString& statement : k.older)
            c.run(statement);
        for (int run = 0; run < 2; ++run) {
            const QString said = scratch.load(schema);
            c.close();
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(qtd, ':', "
                                              "IFNULL(nftipo, '-'), IFNULL(nfserie, '-')) ORDER BY "
                                              "qtd) FROM movestoque"))
                          .toString(),
                      QStringLiteral("1:E,2:--,3:--,4:E,5:--,6:--"));
            EXPECT_EQ(
                c.scalar(QStringLiteral("SELECT IFNULL(nfserie, '-') FROM docpagar")).toString(),
                QString());
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(valor, ':', "
                                              "IFNULL(nfserie, '-')) ORDER BY valor) FROM "
                                              "docreceber"))
                          .toString(),
                      QStringLiteral("1:-,2:1"));
            QStringList values;
            const QStringList lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (int i = 1; i < lines.size(); i += 2)
                values << lines.at(i);
            EXPECT_EQ(values, run == 0 ? k.said : QStringList()) << said.toStdString();
        }
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM atualizacao_passo")).toInt(),
                  build::kSchemaVersion);
    }
}

// However a sale's or a return's rows of an entry note's number and party
// came to be tied to it, the note's "Excluir", "Cancelar" and "Alterar"
// take its own item alone: the other rows, and the stock they moved, stay
// as they were.
TEST_F(FiscalNoteRegisterTest, ANoteTakesOnlyItsItemsWhateverElseIsTiedToIt) {
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (13, 'J', 'OUTRO')"));
    const FiscalNoteKey n77{QStringLiteral("77"), QStringLiteral("E"), 12, QStringLiteral("")};
    const QString others = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(TipoMov, ':', favorecido, ':', qtd) ORDER BY TipoMov) FROM "
        "movestoque WHERE TipoMov <> 'EC'");
    for (const char* op : {"Excluir", "Cancelar", "Alterar"}) {
        SCOPED_TRACE(op);
        for (const char* t : {"movestoque", "nf", "docpagar"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, recepcao) "
                           "VALUES ('77', 'E', 12, '', '2024-03-01', '2024-03-04')"));
        run(QStringLiteral("UPDATE produtos SET estoque = 10 WHERE codigo IN (7, 8)"));
        movement(QStringLiteral("77"), QStringLiteral("EC"), 7, 3, 12, 30, QStringLiteral("E"),
                 QStringLiteral(""));
        movement(QStringLiteral("77"), QStringLiteral("SV"), 8, 1, 12, 60, QStringLiteral("E"),
                 QStringLiteral(""));
        movement(QStringLiteral("77"), QStringLiteral("SD"), 8, 2, 12, 60, QStringLiteral("E"),
                 QStringLiteral(""));
        EXPECT_EQ(NoteItems(*db).totals(n77).count, 1) << "the tab shows its own item";
        FiscalNoteRegister reg(*db);
        const std::string o(op);
        if (o == "Excluir") {
            EXPECT_EQ(reg.remove(n77, QStringLiteral("FORNEC LTDA")), QString());
        } else if (o == "Cancelar") {
            EXPECT_EQ(reg.cancel(n77, QStringLiteral("ERRO"), QString(), QString()), QString());
        } else {
            NoteHeaderTexts t = header(QStringLiteral("77"));
            t.serie = QString();
            t.favorecido = QStringLiteral("13");
            ASSERT_EQ(reg.change(n77, t, QStringLiteral("FORNEC LTDA")).refusal, QString());
        }
        EXPECT_DOUBLE_EQ(stock(7), o == "Alterar" ? 10 : 7);
        EXPECT_DOUBLE_EQ(stock(8), 10);
        EXPECT_EQ(scalar(others).toString(), QStringLiteral("SD:12:2,SV:12:1"));
    }
}

TEST_F(FiscalNoteRegisterTest, AnExitNoteTakesItsReceivablesAndNoPayables) {
    note(QStringLiteral("7"), QStringLiteral("S"), 12);
    item(QStringLiteral("7"), QStringLiteral("S"), 7, 5); // items enter, even here
    payable(QStringLiteral("7-1"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, nfserie, emissao, vencto, "
                       "valor) VALUES (12, 'FD', 'A', '7-1', '', '2024-03-01', '2024-04-01', 10), "
                       "(12, 'FD', 'B', '77', '', '2024-03-01', '2024-04-01', 10)"));
    FiscalNoteRegister(*db).remove({QStringLiteral("7"), QStringLiteral("S"), 12},
                                   QStringLiteral("ANA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(nf) FROM docreceber")).toString(),
              QStringLiteral("77"));
    EXPECT_EQ(payables(), QStringList{QStringLiteral("7-1")});
    EXPECT_DOUBLE_EQ(stock(7), 5) << "the item's own entry is taken out again";
}

// Client 12's exit nº 810 and supplier 12's entry nº 810 share number and
// party: each note's items are its own by its kind.
TEST_F(FiscalNoteRegisterTest, AnExitAndAnEntryOfOneNumberAndCodeKeepTheirOwnItems) {
    note(QStringLiteral("810"), QStringLiteral("E"), 12);
    note(QStringLiteral("810"), QStringLiteral("S"), 12);
    item(QStringLiteral("810"), QStringLiteral("E"), 7, 4);
    item(QStringLiteral("810"), QStringLiteral("S"), 8, 3);
    const FiscalNoteKey exit{QStringLiteral("810"), QStringLiteral("S"), 12};
    const FiscalNoteKey entry{QStringLiteral("810"), QStringLiteral("E"), 12};
    for (const auto& [key, product] : {std::pair{exit, 8}, std::pair{entry, 7}}) {
        Query items(db->ZConnection1);
        NoteItems::list(items, key);
        ASSERT_EQ(items.recordCount(), 1);
        EXPECT_EQ(items.fieldByName(QStringLiteral("produto")).asInteger(), product);
    }
    EXPECT_EQ(FiscalNoteRegister(*db).remove(exit, QStringLiteral("ANA")), QString());
    EXPECT_DOUBLE_EQ(stock(8), 17) << "the exit's own item is undone";
    EXPECT_DOUBLE_EQ(stock(7), 10) << "the entry's item is not";
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(nftipo) FROM movestoque")).toString(),
              QStringLiteral("E"));
}

// Code 12 is client 12's and supplier 12's, so a stock row of an exit note
// of nº 950 or 960 may be the note's item or the supplier's purchase of
// that number. The register of this version, on the program's account,
// writes exit note 950 and its item tied to it, and a start keeps that tie:
// the tab still shows the item and "Excluir" takes it back out of stock.
// The same rows written by a program that does not say it is of the
// database's version (an older one, which tied them by its own rule) are
// judged at the start: the item of nº 960 is let go and named.
TEST_F(FiscalNoteRegisterTest, TheTiesThisVersionGivesAreKeptByTheStart) {
    Tdm program{test::TestDatabase::shared().programSettings()};
    DatabaseVersion::checkEveryOpening(program.ZConnection1);
    program.ZConnection1.open();
    dm = &program;
    NoteHeaderTexts t = header(QStringLiteral("950"));
    t.tipo = QStringLiteral("SAÍDA");
    t.cfop = QStringLiteral("5102");
    const FiscalNoteRegister::Saved saved = FiscalNoteRegister(program).insert(t);
    ASSERT_EQ(saved.refusal, QString());
    ASSERT_TRUE(NoteItems(program).add(
        {saved.key, QDate(2024, 3, 4), QStringLiteral("ANA")},
        {QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("UN"), QStringLiteral("1,00")}));
    ASSERT_DOUBLE_EQ(stock(7), 11);
    Connection older;
    older.setSettings(test::TestDatabase::shared().programSettings());
    older.run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES ('960', "
                             "'S', 12, '1')"));
    older.run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, TipoMov, "
                             "qtd, nftipo, nfserie) VALUES ('960', 12, 7, 'EC', 1, 'S', '1')"));

    const QString said = test::TestDatabase::shared().load(
        QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql"));
    EXPECT_TRUE(said.contains(QStringLiteral("Itens de estoque que podem ser de uma nota de "
                                             "saída ou de uma compra, deixados sem nota")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Nº 960 de cliente/fornecedor 12, produto 7")));
    EXPECT_FALSE(said.contains(QStringLiteral("Nº 950"))) << said.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(documento, ':', IFNULL(nftipo, "
                                    "'-'), IFNULL(nfserie, '-')) ORDER BY documento) FROM "
                                    "movestoque"))
                  .toString(),
              QStringLiteral("950:S1,960:--"));
    Query items(program.ZConnection1);
    NoteItems::list(items, saved.key);
    EXPECT_EQ(items.recordCount(), 1);
    EXPECT_EQ(FiscalNoteRegister(program).remove(saved.key, QStringLiteral("ANA")), QString());
    EXPECT_DOUBLE_EQ(stock(7), 10) << "the item's entry taken out with it";
}

// Client 12's exit notes nº 50 of séries 1 and 2 each have their own
// receivables: a title typed with the number is tied to the client's note
// of that number (of the série chosen where the client has two), a title
// typed before its note was registered is tied to it when it is, and
// deleting, cancelling or moving one note takes only its own.
TEST_F(FiscalNoteRegisterTest, ExitNotesOfOneNumberInTwoSeriesEachTakeTheirOwnReceivables) {
    Connection& c = db->ZConnection1;
    // A title as the entry writes it: tied to the série its number names
    // (`listed`, the client's séries of that number), the one chosen.
    const auto typed = [&](const QString& doc, const QString& nf, const QStringList& listed,
                           const QVariant& serie = QVariant(), bool settled = false) {
        EXPECT_EQ(ReceivableTitles::noteOf(c, 12, nf).series, listed) << nf.toStdString();
        ReceivableTitle t;
        t.cliente = 12;
        t.tipo = QStringLiteral("FD");
        t.doc = doc;
        t.nf = nf;
        t.nfserie = serie;
        t.emissao = QDate(2024, 3, 1);
        t.vencto = QDate(2024, 4, 1);
        t.valor = 10;
        ReceivableTitles::insert(c, {t});
        if (settled)
            run(QStringLiteral("UPDATE docreceber SET pgto = '2024-03-05' WHERE doc = ?"), {doc});
    };
    const auto exitNote = [&](const QString& serie) {
        FiscalNote n;
        n.documento = QStringLiteral("50");
        n.tipo = QStringLiteral("S");
        n.favorecido = 12;
        n.serie = serie;
        n.emissao = QDate(2024, 3, 1);
        FiscalNotes::insert(c, n);
    };
    typed(QStringLiteral("A"), QStringLiteral("50"), {}); // before any note: tied to none yet
    exitNote(QStringLiteral("2"));
    typed(QStringLiteral("B"), QStringLiteral("50-1"), {QStringLiteral("2")}, QStringLiteral("2"));
    exitNote(QStringLiteral("1"));
    typed(QStringLiteral("C"), QStringLiteral("50/2"), {QStringLiteral("1"), QStringLiteral("2")},
          QStringLiteral("1"), true);
    typed(QStringLiteral("D"), QStringLiteral("501"), {});
    // Only "-" after the number makes a sale's number: "/" is an instalment.
    typed(QStringLiteral("E"), QStringLiteral("50/2000000"),
          {QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("2"));
    const QString ties =
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, '-')) "
                       "ORDER BY doc) FROM docreceber");
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("A:2,B:2,C:1,D:-,E:2"));

    const auto key = [](const QString& serie) {
        return FiscalNoteKey{QStringLiteral("50"), QStringLiteral("S"), 12, serie};
    };
    FiscalNoteRegister reg(*db);
    EXPECT_EQ(reg.remove(key(QStringLiteral("1")), QStringLiteral("ANA")),
              QStringLiteral("Para Excluir a Nota Fiscal, Cancele Primeiro a Baixa dos Títulos"));
    EXPECT_EQ(reg.remove(key(QStringLiteral("2")), QStringLiteral("ANA")), QString())
        << "série 1's settled title blocks série 1 alone";
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("C:1,D:-"));
    FiscalNoteCascade(*db).move(key(QStringLiteral("1")), 12, QStringLiteral("3"));
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("C:3,D:-")) << "moved with its note";
}

// A sale's titles carry the sale's number in "Nota Fiscal" ("123-000002":
// salesperson 123's sale), and salespeople's codes run to three and four
// digits. However an earlier version tied them to the client's exit note of
// the salesperson's code, they are never that note's: its "Cancelar" and
// "Excluir" take the note's own title alone, and the sale's settled title
// holds neither back.
TEST_F(FiscalNoteRegisterTest, ASalesTitlesAreNeverTheNoteOfItsSalespersonsCode) {
    for (const char* code : {"007", "123", "1234"}) {
        const QString number = QLatin1String(code);
        const QString sale = number + QStringLiteral("-000002");
        for (const char* t : {"nf", "docreceber", "rastro"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        note(number, QStringLiteral("S"), 12);
        const auto title = [&](const QString& doc, const QString& nf, const QVariant& pgto) {
            run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, nfserie, emissao, "
                               "vencto, valor, pgto) VALUES (12, 'NP', ?, ?, '', '2024-03-01', "
                               "'2024-04-01', 229.5, ?)"),
                {doc, nf, pgto});
        };
        const QVariant open(QMetaType::fromType<QDate>());
        title(sale + QStringLiteral("-1"), sale, open);
        title(sale + QStringLiteral("-2"), sale, kToday);
        const QString titles = QStringLiteral(
            "SELECT GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, '-'), ':', IFNULL(pgto, '-')) "
            "ORDER BY doc) FROM docreceber");
        const QString sales = scalar(titles).toString();
        const FiscalNoteKey key{number, QStringLiteral("S"), 12, QStringLiteral("")};
        FiscalNoteRegister reg(*db);

        // The note's own titles, "/" and six digits among them: no sale's.
        const auto own = [&]() {
            title(number + QStringLiteral("-1"), number + QStringLiteral("-1"), open);
            title(number + QStringLiteral("/2"), number + QStringLiteral("/000002"), open);
        };
        own();
        EXPECT_EQ(reg.cancel(key, QStringLiteral("ERRO"), QString(), QString()), QString()) << code;
        EXPECT_EQ(scalar(titles).toString(), sales) << code;
        own();
        EXPECT_EQ(reg.remove(key, QStringLiteral("ANA")), QString()) << code;
        EXPECT_EQ(scalar(titles).toString(), sales) << code;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 0) << code;
    }
}

// A note's titles are its own client's: registering client 12's exit note
// nº 50 ties client 12's title typed before it, never client 13's of the
// same number; "Alterar" moving the note onto client 13 leaves client 12's
// title to no note and ties client 13's to it.
TEST_F(FiscalNoteRegisterTest, ANoteTakesTheTitlesOfItsOwnClientOnly) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (13, 'F', 'BIA')"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, emissao, vencto, valor) "
                       "VALUES (12, 'FD', 'A', '50-1', '2024-03-01', '2024-04-01', 10), "
                       "(13, 'FD', 'B', '50-1', '2024-03-01', '2024-04-01', 10)"));
    NoteHeaderTexts t = header(QStringLiteral("50"));
    t.tipo = QStringLiteral("SAÍDA");
    FiscalNoteRegister reg(*db);
    const FiscalNoteRegister::Saved saved = reg.insert(t);
    ASSERT_EQ(saved.refusal, QString());
    const QString ties =
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, '-')) "
                       "ORDER BY doc) FROM docreceber");
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("A:1,B:-"));
    t.favorecido = QStringLiteral("13");
    ASSERT_EQ(reg.change(saved.key, t, QStringLiteral("ANA")).refusal, QString());
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("A:-,B:1"));
}

TEST_F(FiscalNoteRegisterTest, ASettledTitleKeepsTheNoteFromDeletionAndCancellation) {
    note(QStringLiteral("12"), QStringLiteral("E"), 12);
    item(QStringLiteral("12"), QStringLiteral("E"), 7, 4);
    payable(QStringLiteral("12-001"), true);
    FiscalNoteRegister reg(*db);
    EXPECT_EQ(reg.remove(n12, QStringLiteral("FORNEC LTDA")),
              QStringLiteral("Para Excluir a Nota Fiscal, Cancele Primeiro a Baixa dos Títulos"));
    EXPECT_EQ(reg.cancel(n12, QStringLiteral("ERRO"), QString(), QString()),
              QStringLiteral("Para Cancelar a Nota Fiscal, Cancele Primeiro a Baixa dos Títulos"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf WHERE cancelada IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 1);
    EXPECT_EQ(payables(), QStringList{QStringLiteral("12-001")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
}

TEST_F(FiscalNoteRegisterTest, CancellationUndoesTheNoteAndReactivationOnlyClearsTheFlag) {
    note(QStringLiteral("12"), QStringLiteral("E"), 12);
    item(QStringLiteral("12"), QStringLiteral("E"), 7, 4);
    payable(QStringLiteral("12-001"));
    FiscalNoteRegister reg(*db);
    EXPECT_EQ(reg.cancel(n12, QStringLiteral("DEVOLVIDA"), QStringLiteral("OBS"),
                         QStringLiteral("100,00")),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(cancelada, motivo, obs) FROM nf")).toString(),
              QStringLiteral("SDEVOLVIDAOBS"));
    EXPECT_DOUBLE_EQ(stock(7), 6);
    EXPECT_TRUE(payables().isEmpty());
    EXPECT_TRUE(reg.load(n12)->cancelled);

    EXPECT_EQ(reg.reactivate(n12), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT cancelada FROM nf")).toString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(stock(7), 6) << "nothing comes back";
    EXPECT_EQ(audits(), (QStringList{QStringLiteral("NOTA FISCAL/C Nº: 12"),
                                     QStringLiteral("NOTA FISCAL/A Nº: 12 - REATIVADA")}));
}

// A note the shop issued (its access key recorded) is the authority's: the
// register neither cancels, deletes nor reactivates it, says where it is
// cancelled, and writes nothing; the cancellation event flags it, and then
// it is not reactivated either. A supplier's note typed by hand keeps the
// three actions.
TEST_F(FiscalNoteRegisterTest, ANoteTheShopIssuedFollowsTheAuthorityNotTheRegister) {
    const QString chave = QStringLiteral("35240311222333000181550010000000701000000701");
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, recepcao, "
                       "chaveNfe, protocoloNfe, cancelada) VALUES ('70', 'S', 12, '1', "
                       "'2024-03-01', '2024-03-01', ?, '135240000000070', 'N')"),
        {chave});
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, nfserie, emissao, vencto, "
                       "valor) VALUES (12, 'BB', '70-001', '70', '1', '2024-03-01', '2024-04-01', "
                       "50)"));
    const FiscalNoteKey n70{QStringLiteral("70"), QStringLiteral("S"), 12, QStringLiteral("1")};
    const QString head = QStringLiteral("A Nota Fiscal 70 é uma NF-e emitida pela loja (chave ") +
                         chave + QStringLiteral("), e o registro segue a SEFAZ: ");
    const QString event = QStringLiteral(
        "pelo \"Cancelar NFe\" da janela Emissão de NF-e (o evento de cancelamento), que a "
        "marca cancelada aqui quando a SEFAZ o aceita. Nada foi alterado.");
    FiscalNoteRegister reg(*db);
    EXPECT_EQ(reg.cancel(n70, QStringLiteral("ERRO"), QString(), QStringLiteral("50,00")),
              head + QStringLiteral("ela se cancela na SEFAZ, ") + event);
    EXPECT_EQ(reg.remove(n70, QStringLiteral("ANA")),
              head + QStringLiteral("ela não se exclui do registro. Para anulá-la, cancele-a ") +
                  event);
    // Named without its series, as an older listing does, it is found all the same.
    EXPECT_FALSE(reg.remove({QStringLiteral("70"), QStringLiteral("S"), 12}, QStringLiteral("ANA"))
                     .isEmpty());
    const QString reactivation =
        head + QStringLiteral("uma nota cancelada ou denegada na SEFAZ não volta a valer, e o "
                              "registro não a reativa. Se a SEFAZ a tem autorizada, \"Atualizar "
                              "NFE\" na janela Emissão de NF-e, com o número dela, põe aqui o "
                              "que a SEFAZ diz. Nada foi alterado.");
    EXPECT_EQ(reg.reactivate(n70), reactivation);
    const QString row =
        QStringLiteral("SELECT CONCAT(cancelada, ':', IFNULL(motivo, '-')) FROM nf");
    EXPECT_EQ(scalar(row).toString(), QStringLiteral("N:-"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // The event accepted: the register shows it cancelled by the authority,
    // and it stays so.
    FiscalNotes::cancelIssued(db->ZConnection1, chave);
    EXPECT_TRUE(reg.load(n70)->cancelled);
    EXPECT_EQ(reg.reactivate(n70), reactivation);
    EXPECT_EQ(scalar(row).toString(), QStringLiteral("S:CANCELADA NA SEFAZ"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    // Supplier 12's own note of that number, typed by hand, is the register's.
    note(QStringLiteral("70"), QStringLiteral("E"), 12);
    const FiscalNoteKey typed{QStringLiteral("70"), QStringLiteral("E"), 12, QStringLiteral("")};
    EXPECT_EQ(reg.issuedRefusal(typed, FiscalNoteRegister::Action::Cancel), QString());
    EXPECT_EQ(reg.cancel(typed, QStringLiteral("ERRO"), QString(), QString()), QString());
    EXPECT_EQ(reg.reactivate(typed), QString());
    EXPECT_EQ(reg.remove(typed, QStringLiteral("FORNEC LTDA")), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 1);
    EXPECT_EQ(audits(),
              (QStringList{QStringLiteral("NOTA FISCAL/C Nº: 70"),
                           QStringLiteral("NOTA FISCAL/A Nº: 70 - REATIVADA"),
                           QStringLiteral("NOTA FISCAL/E 70 - FAVORECIDO: FORNEC LTDA")}));
}

// NF-e 106 as the authority authorised it (client 12, 459,00, CFOP 5102,
// série 1, 05/03/2024) is the authority's: "Alterar" refuses every field it
// declared, naming it and the correction letter or the cancellation event,
// and writes nothing, and its tabs take no item or title; the same header
// saved again, or a change of the books' own "Isentas", goes through and
// leaves what the note declared.
TEST_F(FiscalNoteRegisterTest, ANoteTheShopIssuedKeepsWhatItDeclared) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (13, 'F', 'BIA')"));
    const QString chave = QStringLiteral("35240311222333000181550010000001061000001069");
    FiscalNote issued;
    issued.documento = QStringLiteral("106");
    issued.favorecido = 12;
    issued.serie = QStringLiteral("1");
    issued.emissao = kToday;
    issued.recepcao = kToday;
    issued.cfop = QStringLiteral("5102");
    issued.vlrcontabil = 459.0;
    issued.basecalculo = 459.0;
    issued.chaveNfe = chave;
    ASSERT_TRUE(FiscalNotes::registerIssued(db->ZConnection1, issued));
    const FiscalNoteKey key{QStringLiteral("106"), QStringLiteral("S"), 12, QStringLiteral("1")};
    FiscalNoteRegister reg(*db);
    const NoteHeaderTexts loaded = reg.load(key)->header;
    const QString row = QStringLiteral(
        "SELECT CONCAT_WS('|', favorecido, documento, serie, emissao, recepcao, cfop, "
        "vlrcontabil, basecalculo, IFNULL(vlricms, '-'), IFNULL(vlrisentas, '-')) FROM nf");
    const QString before = scalar(row).toString();
    const QString head = QStringLiteral("A Nota Fiscal 106 é uma NF-e emitida pela loja (chave ") +
                         chave +
                         QStringLiteral("), e o registro segue a SEFAZ: o que ela declarou "
                                        "não se altera aqui (");
    const QString tail = QStringLiteral(
        "). Uma NF-e autorizada se corrige pela \"Carta de Correção\" da janela Emissão de NF-e, "
        "no que a carta pode corrigir, ou se cancela pelo \"Cancelar NFe\" (o evento de "
        "cancelamento), e outra é emitida. Nada foi alterado.");
    const struct {
        QString NoteHeaderTexts::*field;
        const char* typed;
        const char* named;
    } cases[] = {{&NoteHeaderTexts::vlrcontabil, "1,00", "Vlr. Contábil"},
                 {&NoteHeaderTexts::emissao, "01/01/2027", "Emissão"},
                 {&NoteHeaderTexts::recepcao, "06/03/2024", "Recepção"},
                 {&NoteHeaderTexts::cfop, "5949", "CFOP"},
                 {&NoteHeaderTexts::favorecido, "13", "Favorecido"},
                 {&NoteHeaderTexts::serie, "2", "Série"},
                 {&NoteHeaderTexts::documento, "107", "Nota Fiscal"},
                 {&NoteHeaderTexts::basecalculo, "458,99", "Base Cálculo"},
                 {&NoteHeaderTexts::vlricms, "82,62", "Vlr. ICMS"},
                 {&NoteHeaderTexts::icms, "18,00", "ICMS %"},
                 {&NoteHeaderTexts::vlrfrete, "15,00", "Frete"},
                 {&NoteHeaderTexts::vlripi, "4,59", "Vlr. IPI"},
                 {&NoteHeaderTexts::basesubst, "459,00", "Base Subst."},
                 {&NoteHeaderTexts::icmssubst, "9,18", "ICMS Subst."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        NoteHeaderTexts t = loaded;
        t.*c.field = QString::fromUtf8(c.typed);
        EXPECT_EQ(reg.change(key, t, QStringLiteral("ANA")).refusal,
                  head + QString::fromUtf8(c.named) + tail);
    }
    NoteHeaderTexts several = loaded;
    several.favorecido = QStringLiteral("13");
    several.vlrcontabil = QStringLiteral("1,00");
    EXPECT_EQ(reg.change(key, several, QStringLiteral("BIA")).refusal,
              head + QStringLiteral("Favorecido, Vlr. Contábil") + tail);
    // Nor do its tabs take an item or a title typed on it.
    const LoadedNoteRef ref{key, kToday, QStringLiteral("ANA")};
    EXPECT_EQ(qv::test::refusalOf([&] {
                  NoteItems(*db).add(ref, {QStringLiteral("7"), QStringLiteral("1"),
                                           QStringLiteral("UN"), QStringLiteral("1,00")});
              }),
              NoteItems::issuedRefusal(QStringLiteral("106")));
    EXPECT_EQ(
        NotePayables(*db).add(ref, {QStringLiteral("BB"), QStringLiteral("106-002"),
                                    QStringLiteral("05/03/2024"), QStringLiteral("05/04/2024"),
                                    QString(), QString(), QStringLiteral("10,00")}),
        NoteItems::issuedRefusal(QStringLiteral("106")));
    EXPECT_EQ(scalar(row).toString(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM movestoque")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);
    EXPECT_DOUBLE_EQ(stock(7), 10);

    EXPECT_EQ(reg.change(key, loaded, QStringLiteral("ANA")).refusal, QString());
    NoteHeaderTexts books = loaded;
    books.vlrisentas = QStringLiteral("459,00");
    EXPECT_EQ(reg.change(key, books, QStringLiteral("ANA")).refusal, QString());
    EXPECT_EQ(scalar(row).toString(),
              before.section(QLatin1Char('|'), 0, 8) + QStringLiteral("|459"));
}

// The register tells "810a" from "810A" no more than its table does: a
// number the party already holds in that kind and series, in any letters'
// case, is refused on "Nota Fiscal" naming the note registered, and nothing
// is written; the same number in another series is another note.
TEST_F(FiscalNoteRegisterTest, ANumberHeldInOtherLettersIsRefusedNamingTheNoteHeld) {
    FiscalNoteRegister reg(*db);
    ASSERT_EQ(reg.insert(header(QStringLiteral("810A"))).refusal, QString());
    const QString held =
        QStringLiteral("Número da Nota Fiscal já cadastrado: o fornecedor 12 - "
                       "FORNEC LTDA já tem a Nota Fiscal 810A de entrada, série 1.");
    EXPECT_EQ(reg.insert(header(QStringLiteral("810A"))).refusal, held);
    EXPECT_EQ(reg.insert(header(QStringLiteral("810a"))).refusal,
              held + QStringLiteral(" O registro não distingue maiúsculas de minúsculas: 810a é a "
                                    "mesma nota que 810A."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
    NoteHeaderTexts other = header(QStringLiteral("810a"));
    other.serie = QStringLiteral("2");
    EXPECT_EQ(reg.insert(other).refusal, QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM nf")), 2);
}

// Client 12 and supplier 12 share the code. A stock-window purchase "EC"
// nº 100 of supplier 12 (3 units, no entry note 100 yet) is never client
// 12's exit note nº 100's, typed in the register or recorded from an
// authorised NF-e: the exit note's "Excluir", "Cancelar" and "Alterar"
// leave the purchase and its stock. Supplier 12's entry note nº 100 takes
// it when registered.
TEST_F(FiscalNoteRegisterTest, AnExitNoteNeverTakesAPurchaseOfItsNumberAndCode) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (13, 'F', 'BIA')"));
    NoteHeaderTexts exitNote = header(QStringLiteral("100"));
    exitNote.tipo = QStringLiteral("SAÍDA");
    const FiscalNoteKey key{QStringLiteral("100"), QStringLiteral("S"), 12, QStringLiteral("1")};
    const QString purchase = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(favorecido, ':', IFNULL(nftipo, '-'), IFNULL(nfserie, '-'), "
        "':', qtd)) FROM movestoque WHERE TipoMov = 'EC'");
    FiscalNoteRegister reg(*db);
    for (const char* op : {"Excluir", "Cancelar", "Alterar"})
        for (const bool issued : {false, true}) {
            const std::string o(op);
            SCOPED_TRACE(o + (issued ? " NF-e" : " register"));
            for (const char* t : {"movestoque", "nf", "rastro"})
                run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
            run(QStringLiteral("UPDATE produtos SET estoque = 10 WHERE codigo = 7"));
            movement(QStringLiteral("100"), QStringLiteral("EC"), 7, 3, 12);
            if (issued) {
                FiscalNote n;
                n.documento = QStringLiteral("100");
                n.favorecido = 12;
                n.serie = QStringLiteral("1");
                n.emissao = QDate(2024, 3, 1);
                n.chaveNfe = QStringLiteral("35240311222333000181550010000001001000001005");
                ASSERT_TRUE(FiscalNotes::registerIssued(db->ZConnection1, n));
            } else {
                ASSERT_EQ(reg.insert(exitNote).refusal, QString());
            }
            EXPECT_EQ(scalar(purchase).toString(), QStringLiteral("12:--:3"));
            EXPECT_EQ(NoteItems(*db).totals(key).count, 0) << "the exit note shows no item";
            // The issued note is the authority's: refused here, its event cancels it.
            if (o == "Excluir") {
                EXPECT_EQ(reg.remove(key, QStringLiteral("ANA")).isEmpty(), !issued);
            } else if (o == "Cancelar") {
                EXPECT_EQ(reg.cancel(key, QStringLiteral("ERRO"), QString(), QString()).isEmpty(),
                          !issued);
            } else {
                NoteHeaderTexts t = exitNote;
                t.favorecido = QStringLiteral("13");
                EXPECT_EQ(reg.change(key, t, QStringLiteral("ANA")).refusal.isEmpty(), !issued);
            }
            EXPECT_DOUBLE_EQ(stock(7), 10);
            EXPECT_EQ(scalar(purchase).toString(), QStringLiteral("12:--:3"));
        }
    ASSERT_EQ(reg.insert(header(QStringLiteral("100"))).refusal, QString());
    EXPECT_EQ(scalar(purchase).toString(), QStringLiteral("12:E1:3")) << "the supplier's own note";
}

// Supplier 12's payable "133-1" of 250,00 and purchase EC 133 of 4 units,
// typed before any note 133: the shop's own entry NF-e nº 133 of série 1
// to party 12 (a return's note), authorised and registered, takes neither
// (its tabs list nothing, nothing can be typed on them), and supplier 12's
// own note nº 133 of série 1 still goes in beside it and takes them; its
// "Excluir" undoes them and leaves the shop's note.
TEST_F(FiscalNoteRegisterTest, AnEntryNoteTheShopIssuedTakesNoSuppliersRows) {
    movement(QStringLiteral("133"), QStringLiteral("EC"), 7, 4, 12);
    run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor) "
                       "VALUES (12, 'N', 'BB', '133-1', '2024-03-01', '2024-04-01', 250)"));
    const QString rows = QStringLiteral(
        "SELECT CONCAT((SELECT GROUP_CONCAT(CONCAT(IFNULL(nftipo, '-'), IFNULL(nfserie, '-'))) "
        "FROM movestoque), ' ', (SELECT GROUP_CONCAT(IFNULL(nfserie, '-')) FROM docpagar))");
    FiscalNote issued;
    issued.documento = QStringLiteral("133");
    issued.favorecido = 12;
    issued.tipo = QStringLiteral("E");
    issued.serie = QStringLiteral("1");
    issued.emissao = QDate(2024, 3, 1);
    issued.chaveNfe = QStringLiteral("35240311222333000181550010000001331000001335");
    ASSERT_TRUE(FiscalNotes::registerIssued(db->ZConnection1, issued));
    EXPECT_EQ(scalar(rows).toString(), QStringLiteral("-- -"));
    const FiscalNoteKey own{QStringLiteral("133"), QStringLiteral("E"), 12, QStringLiteral("1"),
                            true};
    EXPECT_EQ(NoteItems(*db).totals(own).count, 0);
    const BoundCondition payablesOfOwn = FiscalNoteCascade::payablesOf(own);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE ") + payablesOfOwn.sql,
                     payablesOfOwn.values)
                  .toInt(),
              0);
    const LoadedNoteRef ownRef{own, QDate(2024, 3, 1), QStringLiteral("FORNEC LTDA")};
    EXPECT_THROW(NoteItems(*db).add(ownRef, {QStringLiteral("7"), QStringLiteral("1"),
                                             QStringLiteral("UN"), QStringLiteral("1,00")}),
                 AppError);
    EXPECT_EQ(
        NotePayables(*db).add(ownRef, {QStringLiteral("BB"), QStringLiteral("133-002"),
                                       QStringLiteral("01/03/2024"), QStringLiteral("01/04/2024"),
                                       QString(), QString(), QStringLiteral("10,00")}),
        NoteItems::issuedRefusal(QStringLiteral("133")));
    EXPECT_EQ(scalar(rows).toString(), QStringLiteral("-- -")) << "nothing typed on it";

    FiscalNoteRegister reg(*db);
    const FiscalNoteRegister::Saved saved = reg.insert(header(QStringLiteral("133")));
    ASSERT_EQ(saved.refusal, QString()) << "the supplier's own note goes in";
    EXPECT_EQ(scalar(rows).toString(), QStringLiteral("E1 1"));
    // Tied now to the supplier's note of the same number, série and party,
    // the rows are still none of the shop's note: its tabs list none of
    // them, and the stock and payables windows list the supplier's série
    // alone, with no second "1" to choose from.
    const BoundCondition itemsOfOwn = FiscalNoteCascade::itemsOf(own);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque WHERE ") + itemsOfOwn.sql,
                     itemsOfOwn.values)
                  .toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE ") + payablesOfOwn.sql,
                     payablesOfOwn.values)
                  .toInt(),
              0);
    EXPECT_EQ(StockEntry(*db).noteSeries(QStringLiteral("EC - ENTRADA POR COMPRA"),
                                         QStringLiteral("12"), QStringLiteral("133")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(PayableTitles::noteOf(db->ZConnection1, 12, QStringLiteral("133-1")).texts(),
              QStringList{QStringLiteral("1")});
    Query listing(db->ZConnection1);
    ASSERT_TRUE(FiscalNoteRegister::search(listing, true, QStringLiteral("133")));
    QStringList listed;
    for (listing.first(); !listing.eof(); listing.next()) {
        const std::optional<FiscalNoteKey> k = FiscalNoteRegister::keyOf(listing);
        const std::optional<LoadedNote> loaded = reg.load(*k);
        ASSERT_TRUE(loaded);
        listed << (k->propria ? QStringLiteral("loja ") : QStringLiteral("fornecedor ")) +
                      loaded->chaveNfe;
    }
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("fornecedor "),
                                   QStringLiteral("loja ") + issued.chaveNfe.toString()}));
    EXPECT_EQ(reg.remove(saved.key, QStringLiteral("FORNEC LTDA")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM movestoque")).toInt(), 0);
    EXPECT_TRUE(payables().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(documento, ':', propria) FROM nf")).toString(),
              QStringLiteral("133:1"));
}

// Suppliers 12 and 13 each have entry note nº 100 of série 1, each with its
// item and payable typed on its tabs: each note's tabs show its own, and
// "Excluir" of supplier 12's takes supplier 12's item, stock and payable
// alone.
TEST_F(FiscalNoteRegisterTest, TwoSuppliersNotesOfOneNumberAndSerieKeepTheirOwnRows) {
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (13, 'J', 'OUTRO')"));
    const auto key = [](int supplier) {
        return FiscalNoteKey{QStringLiteral("100"), QStringLiteral("E"), supplier,
                             QStringLiteral("1")};
    };
    for (const int supplier : {12, 13}) {
        run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, emissao, "
                           "recepcao) VALUES ('100', 'E', ?, '1', '2024-03-01', '2024-03-04')"),
            {supplier});
        const LoadedNoteRef ref{key(supplier), QDate(2024, 3, 4), QStringLiteral("F")};
        ASSERT_TRUE(NoteItems(*db).add(ref, {QStringLiteral("7"), QString::number(supplier - 8),
                                             QStringLiteral("UN"), QStringLiteral("1,00")}));
        ASSERT_EQ(NotePayables(*db).add(ref, {QStringLiteral("BB"), QStringLiteral("100-001"),
                                              QStringLiteral("01/03/2024"),
                                              QStringLiteral("01/04/2024"), QString(), QString(),
                                              QString::number(supplier) + QStringLiteral(",00")}),
                  QString());
    }
    ASSERT_DOUBLE_EQ(stock(7), 19);
    for (const int supplier : {12, 13})
        EXPECT_EQ(NoteItems(*db).totals(key(supplier)).count, 1) << supplier;
    EXPECT_EQ(FiscalNoteRegister(*db).remove(key(12), QStringLiteral("FORNEC LTDA")), QString());
    EXPECT_DOUBLE_EQ(stock(7), 15);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(favorecido, ':', qtd)) FROM "
                                    "movestoque"))
                  .toString(),
              QStringLiteral("13:5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(fornecedor, ':', doc, ':', "
                                    "valor)) FROM docpagar"))
                  .toString(),
              QStringLiteral("13:100-001:13"));
    EXPECT_EQ(NoteItems(*db).totals(key(13)).count, 1);
}

// Supplier 13's purchase and payable of nº 77, typed before its note was
// registered (for supplier 12, by mistake): "Alterar" moving the note onto
// supplier 13 takes them, as registering it for 13 would, and its
// "Excluir" then undoes them.
TEST_F(FiscalNoteRegisterTest, AnEntryNoteMovedOntoAnotherSupplierTakesThatSuppliersRows) {
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (13, 'J', 'OUTRO')"));
    movement(QStringLiteral("77"), QStringLiteral("EC"), 7, 3, 13);
    run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor) "
                       "VALUES (13, 'N', 'BB', '77-1', '2024-03-01', '2024-04-01', 10)"));
    FiscalNoteRegister reg(*db);
    const FiscalNoteRegister::Saved saved = reg.insert(header(QStringLiteral("77")));
    ASSERT_EQ(saved.refusal, QString());
    NoteHeaderTexts t = header(QStringLiteral("77"));
    t.favorecido = QStringLiteral("13");
    ASSERT_EQ(reg.change(saved.key, t, QStringLiteral("FORNEC LTDA")).refusal, QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(favorecido, nftipo, nfserie) FROM movestoque"))
                  .toString(),
              QStringLiteral("13E1"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CONCAT(fornecedor, ':', nfserie) FROM docpagar")).toString(),
        QStringLiteral("13:1"));
    EXPECT_EQ(reg.remove({QStringLiteral("77"), QStringLiteral("E"), 13, QStringLiteral("1")},
                         QStringLiteral("OUTRO")),
              QString());
    EXPECT_DOUBLE_EQ(stock(7), 7);
    EXPECT_TRUE(payables().isEmpty());
}

// A note's titles find it by the letters and digits their number begins
// with: a note numbered "810-A", "810/2024" or "NF 810" would own none of
// its titles, and note 810 would own them. The register refuses such a
// number naming the field, on insertion and on "Alterar", and writes
// nothing; the register's other writers (the supplier file import, the
// NF-e record) refuse it as well. Letters and digits alone go in.
TEST_F(FiscalNoteRegisterTest, ANumberOfOtherCharactersThanLettersAndDigitsIsRefused) {
    FiscalNoteRegister reg(*db);
    const FiscalNoteRegister::Saved saved = reg.insert(header(QStringLiteral("12")));
    ASSERT_EQ(saved.refusal, QString());
    const QString notes =
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT(documento, tipo, ':', IFNULL(cfop, '-')) ORDER "
                       "BY documento, tipo) FROM nf");
    for (const char* number : {"810-A", "810/2024", "NF 810", "810.1", "50-A"})
        for (const char* tipo : {"ENTRADA", "SAÍDA"}) {
            SCOPED_TRACE(std::string(number) + " " + tipo);
            NoteHeaderTexts t = header(QString::fromUtf8(number));
            t.tipo = QString::fromUtf8(tipo);
            const QString refusal = QStringLiteral("Número da Nota Fiscal inválido: ") +
                                    QString::fromUtf8(number) +
                                    QStringLiteral(". Use só letras e dígitos, sem espaço, traço, "
                                                   "barra ou ponto: os títulos da nota a acham "
                                                   "pelo número.");
            EXPECT_EQ(reg.insert(t).refusal, refusal);
            t.tipo = QStringLiteral("ENTRADA");
            t.cfop = QStringLiteral("2102");
            EXPECT_EQ(reg.change(saved.key, t, QStringLiteral("FORNEC LTDA")).refusal, refusal);
            FiscalNote n;
            n.documento = QString::fromUtf8(number);
            n.tipo = QStringLiteral("S");
            n.favorecido = 12;
            EXPECT_THROW(FiscalNotes::insert(db->ZConnection1, n), AppError);
        }
    EXPECT_EQ(scalar(notes).toString(), QStringLiteral("12E:1102"));
    EXPECT_EQ(audits(), QStringList{QStringLiteral("NOTA FISCAL/I 12 - FORNEC LTDA")});
    for (const char* number : {"810A", "NF810", "7"})
        EXPECT_EQ(reg.insert(header(QString::fromUtf8(number))).refusal, QString()) << number;
}

TEST_F(FiscalNoteRegisterTest, ListingTakesEntriesByReceiptAndExitsByEmission) {
    note(QStringLiteral("1"), QStringLiteral("E"), 12); // emitted 01/03, received 04/03
    note(QStringLiteral("2"), QStringLiteral("S"), 12);
    Query q(db->ZConnection1);
    EXPECT_TRUE(FiscalNoteRegister::filter(q, true, QDate(2024, 3, 4), QDate(2024, 3, 4)));
    EXPECT_EQ(FiscalNoteRegister::keyOf(q)->documento, QStringLiteral("1"));
    EXPECT_FALSE(FiscalNoteRegister::filter(q, false, QDate(2024, 3, 4), QDate(2024, 3, 4)));
    EXPECT_TRUE(FiscalNoteRegister::filter(q, false, QDate(2024, 3, 1), QDate(2024, 3, 1)));
    EXPECT_EQ(FiscalNoteRegister::keyOf(q)->documento, QStringLiteral("2"));
    EXPECT_FALSE(FiscalNoteRegister::search(q, true, QStringLiteral("2")));
    EXPECT_TRUE(FiscalNoteRegister::search(q, true, QStringLiteral("1")));
}

} // namespace
