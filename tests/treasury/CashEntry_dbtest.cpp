// Entering, changing and deleting cash-book movements, against the private
// server: the transfer with its counter-entry and audit rows, the refusals
// that write nothing, the direction of a reversal row through a change, and
// the history filter.
#include "routines/DocumentNumbers.h"
#include "tests/support/TwoCounters.h"
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/CashEntry.h"

#include <QSet>
#include <atomic>

using namespace qv;

namespace {

// Enters, changes and deletes movements through CashEntry and checks what is left in financeiro
// and in the audit table rastro. Most tests start from the texts of transfer(), alter the fields
// they are about and pass them to insert(), change() or remove(); cashBook() and audit() then read
// the tables back as text. Refusals come back as an outcome with a message, while a failure in the
// server is thrown, and in both cases the tests expect the tables to be as they were. Reading an
// entry back takes three steps in order: filter() fills db->financeiro, locate() picks the row and
// load() turns it into texts.
class CashEntryTest : public test::TreasuryFixture {
public:
    // A valid transfer of 100 out of BB1 into CX. A filled contrapartida is what makes it a
    // transfer, so tests of a plain entry clear it. The plan key is set although a transfer stores
    // none, which lets the first test show that it is dropped. docProposed is left alone, so T1
    // counts as typed.
    CashEntryTexts transfer() const {
        CashEntryTexts t;
        t.conta = QStringLiteral("BB1");
        t.data = QStringLiteral("05/03/2024");
        t.doc = QStringLiteral("T1");
        t.docorigem = QStringLiteral("ORIG");
        t.historico = QStringLiteral("TRANSFERENCIA");
        t.planoconta = kPlanKey;
        t.entrada = false;
        t.valor = QStringLiteral("100,00");
        t.contrapartida = QStringLiteral("CX");
        return t;
    }
    // An empty amount and a 0 read differently here, and the tests depend on it: an insert leaves
    // the unused side empty, while a change writes 0 there.
    QStringList cashBook() {
        return rows(QStringLiteral(
            "SELECT conta, DATE_FORMAT(data, '%d/%m/%Y'), tipo, credito, debito, doc, docorigem, "
            "historico, planoconta, vendedor, comissao FROM financeiro ORDER BY codigo"));
    }
    // The query sets no order, so compare its result only where order cannot matter, as with a
    // single row or identical ones.
    QStringList audit() {
        return rows(
            QStringLiteral("SELECT rotina, operacao, historico, valor, obs, operador FROM rastro"));
    }
};

TEST_F(CashEntryTest, ATransferWritesBothRowsAndTwoAuditRows) {
    const auto r = CashEntry(*db).insert(transfer());
    ASSERT_EQ(r.outcome, CashEntry::Outcome::Saved) << r.message.toStdString();
    EXPECT_EQ(cashBook(),
              (QStringList{QStringLiteral("BB1|05/03/2024|D||100|T1|ORIG|TRANSFERENCIA|||"),
                           QStringLiteral("CX|05/03/2024|C|100||T1|ORIG|TRANSFERENCIA|||")}))
        << "no plan on either side of a transfer, no seller on the counter-entry";
    // The result carries the key of the entry itself, not of its counter-entry, so a later
    // change() or remove() acts on the BB1 side.
    EXPECT_EQ(r.codigo,
              scalar(QStringLiteral("SELECT codigo FROM financeiro WHERE conta = 'BB1'")).toInt());
    // The audit text names no account, so the two sides of a transfer leave identical rows.
    EXPECT_EQ(audit(), (QStringList{QStringLiteral("FINANCEIRO|I|T1 TRANSFERENCIA|100||ANA"),
                                    QStringLiteral("FINANCEIRO|I|T1 TRANSFERENCIA|100||ANA")}));
    // DISTINCT folds the two rows into one only if both carry the same operator, date and time.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT Operador, Data_Operacao, Hora_Operacao "
                                  "FROM financeiro")),
              QStringList{QStringLiteral("ANA|2024-03-05|14:30:12")});
}

// The number the window proposed from the moment is given once: taken
// meanwhile by another counter, the entry gets the next free second, both
// rows of a transfer and the audit carry it, and the result says which. A
// document typed stays as it is.
TEST_F(CashEntryTest, AProposedDocumentIsGivenOnce) {
    // Stands for another counter that has already taken the second the window proposed.
    run(QStringLiteral("INSERT INTO documento_gerado (numero) VALUES ('050324 143012')"));
    CashEntryTexts t = transfer();
    t.doc = QStringLiteral("050324 143012");
    t.docProposed = true;
    const CashEntry::Result r = CashEntry(*db).insert(t);
    ASSERT_EQ(r.outcome, CashEntry::Outcome::Saved) << r.message.toStdString();
    EXPECT_EQ(r.doc, QStringLiteral("050324 143013"));
    // The texts still propose 143012. That second and 143013 are both taken by now, so the search
    // ends at 143014.
    EXPECT_EQ(CashEntry(*db).insert(t).doc, QStringLiteral("050324 143014"))
        << "another window that proposed the same second";
    EXPECT_EQ(CashEntry(*db).insert(transfer()).doc, QStringLiteral("T1"));
    // Two rows for each document: a transfer takes one number for the pair, not one for each side.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT doc, COUNT(*) FROM financeiro GROUP BY doc ORDER BY doc")),
        (QStringList{QStringLiteral("050324 143013|2"), QStringLiteral("050324 143014|2"),
                     QStringLiteral("T1|2")}));
    EXPECT_EQ(count(QStringLiteral("rastro WHERE historico = '050324 143013 TRANSFERENCIA'")), 2);

    // A document proposed while changing an entry is given the same way.
    t.contrapartida.clear();
    const CashEntry::Result changed = CashEntry(*db).change(r.codigo, t);
    ASSERT_EQ(changed.outcome, CashEntry::Outcome::Saved) << changed.message.toStdString();
    // The row already held 143013, but a proposed number is drawn afresh: 12, 13 and 14 are taken,
    // which leaves 143015.
    EXPECT_EQ(changed.doc, QStringLiteral("050324 143015"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT doc FROM financeiro WHERE codigo = ?"), {r.codigo})
                  .toString(),
              changed.doc);
}

// Two counters saving a transfer under the number their windows proposed
// for the same second, while a third holds it uncommitted: each transfer's
// pair of rows gets a document of its own.
TEST_F(CashEntryTest, TwoTransfersAtOnceGetTwoDocuments) {
    CashEntryTexts t = transfer();
    t.doc = QStringLiteral("050324 143012");
    t.docProposed = true;
    // Each counter writes only the slot of its own index, and the slots are read after the helper
    // has returned.
    QString written[2];
    EXPECT_TRUE(test::twoCountersWhileANumberIsHeld(
        *db, QStringLiteral("050324 143012"),
        [&](int i, Tdm& counter) { written[i] = CashEntry(counter).insert(t).doc; }))
        << "both counters should wait for the number held";
    // Compared as a set because either counter may come first. Had both been given the same
    // number, the set would hold one element and the comparison would fail.
    EXPECT_EQ((QSet<QString>{written[0], written[1]}),
              (QSet<QString>{QStringLiteral("050324 143013"), QStringLiteral("050324 143014")}));
    // The results alone would not show a pair split between two documents; the count of 2 for each
    // does.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT doc, COUNT(*) FROM financeiro GROUP BY doc ORDER BY doc")),
        (QStringList{QStringLiteral("050324 143013|2"), QStringLiteral("050324 143014|2")}));
}

TEST_F(CashEntryTest, AnEntryWithItsPlanAndSeller) {
    CashEntryTexts t = transfer();
    t.contrapartida.clear();
    t.entrada = true;
    // The dot groups thousands and the comma marks the decimals, so this is stored as 1234.56.
    t.valor = QStringLiteral("1.234,56");
    t.vendedor = QStringLiteral("JOAO");
    ASSERT_EQ(CashEntry(*db).insert(t).outcome, CashEntry::Outcome::Saved);
    // Without a counter account the plan is kept, as the code 11101003 taken from the key. The
    // seller typed as JOAO is stored as number 7 with a commission of 2.5.
    EXPECT_EQ(cashBook(), QStringList{QStringLiteral(
                              "BB1|05/03/2024|C|1234.56||T1|ORIG|TRANSFERENCIA|11101003|7|2.5")});
    EXPECT_EQ(count(QStringLiteral("rastro")), 1);
}

TEST_F(CashEntryTest, AFailureBeforeTheCounterEntryLeavesNothing) {
    // Refusing CX alone lets the BB1 row through, so the failure strikes halfway through the
    // transfer, after the first row has been written.
    run(QStringLiteral("CREATE TRIGGER refuse_counter BEFORE INSERT ON financeiro FOR EACH ROW "
                       "BEGIN IF NEW.conta = 'CX' THEN SIGNAL SQLSTATE '45000' SET "
                       "MESSAGE_TEXT = 'falha'; END IF; END"));
    EXPECT_ANY_THROW(CashEntry(*db).insert(transfer()));
    run(QStringLiteral("DROP TRIGGER refuse_counter"));
    EXPECT_EQ(count(QStringLiteral("financeiro")), 0);
    EXPECT_EQ(count(QStringLiteral("rastro")), 0) << "the first audit row goes too";
}

TEST_F(CashEntryTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(CashEntryTexts&)> change;
        CashEntry::Outcome outcome;
        const char* message;
    };
    // Each case spoils one thing in a transfer that would otherwise be saved, so the outcome can
    // be put down to that field.
    const Case cases[] = {
        {"empty account", [](CashEntryTexts& t) { t.conta.clear(); },
         CashEntry::Outcome::UnknownAccount, "Conta não Cadastrada"},
        {"unknown account", [](CashEntryTexts& t) { t.conta = QStringLiteral("BB9"); },
         CashEntry::Outcome::UnknownAccount, "Conta não Cadastrada"},
        {"blank date", [](CashEntryTexts& t) { t.data = QStringLiteral("  /  /    "); },
         CashEntry::Outcome::InvalidDate, "Data Inválida!"},
        {"no such day", [](CashEntryTexts& t) { t.data = QStringLiteral("31/02/2024"); },
         CashEntry::Outcome::InvalidDate, "Data Inválida!"},
        {"counter-entry without a document", [](CashEntryTexts& t) { t.doc.clear(); },
         CashEntry::Outcome::DocumentRequired,
         "Preenchimento Obrigatório de Documento para Contra Partida"},
        {"unknown counter account",
         [](CashEntryTexts& t) { t.contrapartida = QStringLiteral("ZZ"); },
         CashEntry::Outcome::UnknownCounterAccount, "Conta não Cadastrada"},
        {"group account of the chart",
         [](CashEntryTexts& t) {
             // A transfer stores no plan, so the counter account is cleared to make this a plain
             // entry whose plan key matters.
             t.contrapartida.clear();
             t.planoconta = kGroupKey;
         },
         CashEntry::Outcome::PlanRefused, "Conta inválida. Escolha outra conta"},
        {"plan key of no account",
         [](CashEntryTexts& t) {
             // Cleared for the same reason as above. The outcome is the same as for a group
             // account, and the message is what tells the two apart.
             t.contrapartida.clear();
             t.planoconta = QStringLiteral("9 NADA");
         },
         CashEntry::Outcome::PlanRefused, "Conta não Cadastrada"},
        {"no such seller", [](CashEntryTexts& t) { t.vendedor = QStringLiteral("MARIA"); },
         CashEntry::Outcome::UnknownSeller, "Vendedor não Localizado!"},
    };
    // Gives change() an existing row to work on. movement() writes no audit row, so the count of
    // rastro can be expected to stay at 0.
    const int kept = movement("BB1", QDate(2024, 3, 1), "C", 10, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh texts for each case, so that one case's damage does not carry over into the next.
        CashEntryTexts t = transfer();
        c.change(t);
        for (bool newEntry : {true, false}) {
            if (!newEntry && (c.outcome == CashEntry::Outcome::DocumentRequired ||
                              c.outcome == CashEntry::Outcome::UnknownCounterAccount))
                continue; // a change ignores the counter account
            const auto r = newEntry ? CashEntry(*db).insert(t) : CashEntry(*db).change(kept, t);
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        }
        // The one row is the movement made above; a refused insert must not add to it.
        EXPECT_EQ(count(QStringLiteral("financeiro")), 1);
        EXPECT_EQ(count(QStringLiteral("rastro")), 0);
    }
}

// An amount is above zero (the direction tells a credit from a debit) and
// fits the money picture; a text that would not fit its column is refused,
// not cut. The limits themselves pass whole.
TEST_F(CashEntryTest, AmountsAndTextsOutOfBoundsAreRefused) {
    struct Case {
        std::function<void(CashEntryTexts&)> change;
        CashEntry::Outcome outcome;
        const char* message;
    };
    // The inner lambda keeps a copy of the pointer, not of the text. That holds because the values
    // passed are string literals, which live as long as the program.
    const auto valor = [](const char* v) {
        return [v](CashEntryTexts& t) { t.valor = QString::fromUtf8(v); };
    };
    using O = CashEntry::Outcome;
    // A text with a stray letter is refused whole, not read up to the letter: '1O0,00' has a
    // letter O in it and must not become 1. '0,004' is refused for its third decimal, not as zero,
    // while '-50,00' is a proper number and fails for not being above zero. One billion is a cent
    // over the limit, and the texts are one character over theirs, 16 against 15 and 81 against
    // 80.
    const Case cases[] = {
        {valor(""), O::InvalidAmount, "Preencha o campo Valor R$"},
        {valor("abc"), O::InvalidAmount,
         "Valor R$: 'abc' não é um número válido (use o formato 1.234,56)"},
        {valor("1O0,00"), O::InvalidAmount,
         "Valor R$: '1O0,00' não é um número válido (use o formato 1.234,56)"},
        {valor("12a5"), O::InvalidAmount,
         "Valor R$: '12a5' não é um número válido (use o formato 1.234,56)"},
        {valor("1.2.3,4,5"), O::InvalidAmount,
         "Valor R$: '1.2.3,4,5' não é um número válido (use o formato 1.234,56)"},
        {valor("0"), O::InvalidAmount, "Valor R$ deve ser maior que zero"},
        {valor("0,004"), O::InvalidAmount,
         "Valor R$: '0,004' tem mais de duas casas decimais (use o formato 1.234,56)"},
        {valor("-50,00"), O::InvalidAmount, "Valor R$ deve ser maior que zero"},
        {valor("1.000.000.000,00"), O::InvalidAmount, "Valor R$ não pode passar de 999.999.999,99"},
        {valor("999999999999999999999"), O::InvalidAmount,
         "Valor R$ não pode passar de 999.999.999,99"},
        {[](CashEntryTexts& t) { t.doc = QString(16, QLatin1Char('D')); }, O::DocumentTooLong,
         "O campo Documento aceita no máximo 15 caracteres"},
        {[](CashEntryTexts& t) { t.docorigem = QString(16, QLatin1Char('O')); },
         O::OriginDocumentTooLong, "O campo Doc. Origem aceita no máximo 15 caracteres"},
        {[](CashEntryTexts& t) { t.historico = QString(81, QLatin1Char('H')); }, O::HistoryTooLong,
         "O campo Histórico aceita no máximo 80 caracteres"},
    };
    const int kept = movement("BB1", QDate(2024, 3, 1), "C", 10, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CashEntryTexts t = transfer();
        c.change(t);
        // Both calls run before the loop body starts, the insert first. Unlike the counter-entry
        // checks, these refusals are the same for a new entry and for a change.
        for (const auto& r : {CashEntry(*db).insert(t), CashEntry(*db).change(kept, t)}) {
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        }
    }
    // Checks the content as well as the number of rows, since a change that slipped through would
    // keep the count at one.
    EXPECT_EQ(rows(QStringLiteral("SELECT credito, debito, doc FROM financeiro")),
              QStringList{QStringLiteral("10||D1")});
    EXPECT_EQ(count(QStringLiteral("rastro")), 0);

    CashEntryTexts widest = transfer();
    // Without a counter-entry the insert adds a single row, the one the query below finds by
    // leaving out the kept key.
    widest.contrapartida.clear();
    widest.doc = QString(15, QLatin1Char('D'));
    widest.docorigem = QString(15, QLatin1Char('O'));
    widest.historico = QString(80, QLatin1Char('H'));
    widest.valor = QStringLiteral("999.999.999,99");
    ASSERT_EQ(CashEntry(*db).insert(widest).outcome, O::Saved);
    // The amount comes back to the last cent and the lengths are exactly the limits, so nothing
    // was rounded or cut. CHAR_LENGTH counts characters, not bytes.
    EXPECT_EQ(rows(QStringLiteral("SELECT debito, CHAR_LENGTH(doc), CHAR_LENGTH(docorigem), "
                                  "CHAR_LENGTH(historico) FROM financeiro WHERE codigo <> ?"),
                   {kept}),
              QStringList{QStringLiteral("999999999.99|15|15|80")});
}

// A change and a deletion write their audit row first: a failure of the
// movement's own write takes the audit row back with it.
TEST_F(CashEntryTest, AChangeOrADeletionThatFailsLeavesNothing) {
    const int kept = movement("BB1", QDate(2024, 3, 1), "C", 10, {}, QStringLiteral("ORIGINAL"));
    CashEntryTexts t = transfer();
    t.contrapartida.clear();
    // The commands hold `kept` and `t` by reference and run later, inside the loop, once the
    // matching trigger is in place.
    struct Case {
        const char* trigger;
        std::function<void()> command;
    } cases[] = {
        {"BEFORE UPDATE", [&] { CashEntry(*db).change(kept, t); }},
        {"BEFORE DELETE", [&] { CashEntry(*db).remove(kept, t, QStringLiteral("ERRO")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // The trigger is made after the movement exists and refuses whatever row the command
        // touches. Both passes use the same name, so it has to be dropped before the next one can
        // create it.
        run(QStringLiteral("CREATE TRIGGER refuse_movement %1 ON financeiro FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'")
                .arg(QLatin1String(c.trigger)));
        EXPECT_ANY_THROW(c.command());
        run(QStringLiteral("DROP TRIGGER refuse_movement"));
        // The old history and amount under the same key show that the row was neither changed nor
        // removed and written again.
        EXPECT_EQ(rows(QStringLiteral("SELECT codigo, historico, credito FROM financeiro")),
                  QStringList{QStringLiteral("%1|ORIGINAL|10").arg(kept)});
        EXPECT_EQ(count(QStringLiteral("rastro")), 0);
    }
}

TEST_F(CashEntryTest, AReversalRowKeepsItsKindWhileItStaysMoneyIn) {
    // The payables' reversal of a payment: kind "E", amount in `credito`.
    const int e = movement("BB1", QDate(2024, 3, 4), "E", 80, {}, QStringLiteral("ESTORNO"));
    // The credit is an explicit 0.0 rather than an empty value, to check that the direction is not
    // judged by whether the column is filled.
    const int d = movement("BB1", QDate(2024, 3, 4), "D", 0.0, 25, QStringLiteral("PAGTO"));
    CashEntry entry(*db);
    // A period of a single day, with both ends on the 4th, has to include that day for the two
    // rows to be found.
    entry.filter({QDate(2024, 3, 4), QDate(2024, 3, 4), {}, {}});
    // load() takes the row the dataset stands on, so the locate must succeed first.
    ASSERT_TRUE(db->financeiro.locate(QStringLiteral("codigo"), e));
    LoadedCashEntry loaded = entry.load();
    EXPECT_EQ(loaded.codigo, e);
    EXPECT_EQ(loaded.contaNome, QStringLiteral("BANCO DO BRASIL"));
    EXPECT_TRUE(loaded.texts.entrada);
    // The amount comes back in the format the user types, which lets the loaded texts go straight
    // into change() below.
    EXPECT_EQ(loaded.texts.valor, QStringLiteral("80,00"));
    ASSERT_TRUE(db->financeiro.locate(QStringLiteral("codigo"), d));
    EXPECT_FALSE(entry.load().texts.entrada) << "a credit of 0 is no credit";

    struct Step {
        bool entrada;
        const char* stored; // tipo|credito|debito
    };
    // The steps build on each other, so their order matters. Kind E survives a change that stays
    // money in, is replaced by D when the entry turns to money out, and does not return on the way
    // back: the last step gives C.
    for (const Step& s : {Step{true, "E|80|0"}, Step{false, "D|0|80"}, Step{true, "C|80|0"}}) {
        SCOPED_TRACE(s.stored);
        loaded.texts.entrada = s.entrada;
        // The dataset was last placed on the other movement, so this also shows that change()
        // finds its row by the key it is given.
        ASSERT_EQ(entry.change(e, loaded.texts).outcome, CashEntry::Outcome::Saved);
        EXPECT_EQ(rows(QStringLiteral("SELECT tipo, credito, debito FROM financeiro "
                                      "WHERE codigo = ?"),
                       {e}),
                  QStringList{QString::fromLatin1(s.stored)});
    }
    // The three changes leave audit rows that agree in operation and history, so DISTINCT returns
    // one line.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT operacao, historico FROM rastro")),
              QStringList{QStringLiteral("A|D1 ESTORNO")});
}

TEST_F(CashEntryTest, AChangeTouchesOnlyItsRow) {
    CashEntry entry(*db);
    const int main = entry.insert(transfer()).codigo;
    CashEntryTexts t = transfer();
    t.contrapartida.clear();
    t.conta = QStringLiteral("CX");
    t.data = QStringLiteral("06/03/2024");
    t.historico = QStringLiteral("AJUSTE");
    t.valor = QStringLiteral("90,00");
    t.vendedor = QStringLiteral("JOAO");
    ASSERT_EQ(entry.change(main, t).outcome, CashEntry::Outcome::Saved);
    // The counter-entry keeps its old date, amount and history, since a change does not follow the
    // transfer to its other side. The changed row is now a plain entry and stores its plan, with 0
    // rather than an empty value on the credit side.
    EXPECT_EQ(cashBook(),
              (QStringList{QStringLiteral("CX|06/03/2024|D|0|90|T1|ORIG|AJUSTE|11101003|7|2.5"),
                           QStringLiteral("CX|05/03/2024|C|100||T1|ORIG|TRANSFERENCIA|||")}));
    t.vendedor.clear();
    t.planoconta.clear();
    ASSERT_EQ(entry.change(main, t).outcome, CashEntry::Outcome::Saved);
    // Clearing the fields in a change empties the plan and sets seller and commission to 0, where
    // an insert without a seller leaves them empty.
    EXPECT_EQ(cashBook().first(), QStringLiteral("CX|06/03/2024|D|0|90|T1|ORIG|AJUSTE||0|0"));

    // The row goes away behind the entry's back, as when someone else deletes it while it is being
    // edited. The change must then report it and not pass for saved.
    run(QStringLiteral("DELETE FROM financeiro WHERE codigo = ?"), {main});
    const auto gone = entry.change(main, t);
    EXPECT_EQ(gone.outcome, CashEntry::Outcome::NotFound);
    EXPECT_EQ(gone.message, QStringLiteral("Selecione um Registro"));
}

TEST_F(CashEntryTest, ADeletionTakesTheRowAloneWithItsMotive) {
    CashEntry entry(*db);
    const int main = entry.insert(transfer()).codigo;
    // Removes the audit rows of the insert, so that what is read below comes from the deletion.
    run(QStringLiteral("DELETE FROM rastro"));
    entry.remove(main, transfer(), QStringLiteral("LANCADO EM DOBRO"));
    // Deleting one side of a transfer leaves the counter-entry in the cash book.
    EXPECT_EQ(cashBook(),
              QStringList{QStringLiteral("CX|05/03/2024|C|100||T1|ORIG|TRANSFERENCIA|||")});
    EXPECT_EQ(audit(), QStringList{QStringLiteral(
                           "FINANCEIRO|E|T1 TRANSFERENCIA|100|LANCADO EM DOBRO|ANA")});
}

TEST_F(CashEntryTest, TheHistoryFilterTakesTheTextLiterally) {
    // The rows are picked to expose a wrong match. DARC would turn up if the quote were dropped,
    // DESCONTO 500 if % worked as a wildcard, and the row of the 9th if the period were ignored.
    movement("BB1", QDate(2024, 3, 1), "C", 1, {}, QStringLiteral("OCULOS D'ARC"));
    movement("BB1", QDate(2024, 3, 1), "C", 2, {}, QStringLiteral("DESCONTO 50%"));
    movement("BB1", QDate(2024, 3, 1), "C", 3, {}, QStringLiteral("DESCONTO 500"));
    movement("BB1", QDate(2024, 3, 1), "C", 4, {}, QStringLiteral("DARC"));
    movement("CX", QDate(2024, 3, 1), "C", 5, {}, QStringLiteral("CAIXA D'ARC"));
    movement("BB1", QDate(2024, 3, 9), "C", 6, {}, QStringLiteral("FORA D'ARC"));
    const auto listed = [&](const CashFilter& f) {
        // The CashEntry is gone after this line, but the rows it listed stay in db->financeiro,
        // which the loop then walks.
        CashEntry(*db).filter(f);
        QStringList out;
        for (db->financeiro.first(); !db->financeiro.eof(); db->financeiro.next())
            out << db->financeiro.fieldByName(QStringLiteral("historico")).asString();
        return out;
    };
    const QDate from(2024, 3, 1), to(2024, 3, 5);
    // The text is found inside a longer history, and with no account given the rows of both BB1
    // and CX are listed.
    EXPECT_EQ(listed({from, to, {}, QStringLiteral("D'ARC")}),
              (QStringList{QStringLiteral("OCULOS D'ARC"), QStringLiteral("CAIXA D'ARC")}));
    EXPECT_EQ(listed({from, to, {}, QStringLiteral("50%")}),
              QStringList{QStringLiteral("DESCONTO 50%")});
    EXPECT_EQ(listed({from, to, QStringLiteral("CX"), {}}),
              QStringList{QStringLiteral("CAIXA D'ARC")});
    // An empty account and an empty text do not narrow the list: five of the six rows remain,
    // without the one of the 9th.
    EXPECT_EQ(listed({from, to, {}, {}}).size(), 5);
}

TEST_F(CashEntryTest, TheListsOfThePanel) {
    movement("BB1", QDate(2024, 3, 1), "C", 1, {}, QStringLiteral("B"));
    movement("BB1", QDate(2024, 3, 1), "C", 1, {}, QStringLiteral("A"));
    movement("CX", QDate(2024, 3, 2), "C", 1, {}, QStringLiteral("B"));
    movement("CX", QDate(2024, 3, 2), "C", 1, {}, QString());
    CashEntry entry(*db);
    QStringList histories = entry.histories();
    // Sorted here so that the test does not depend on the order in which the list is given.
    histories.sort();
    // B is on two movements but is listed once, and the movement without a history adds no blank
    // line.
    EXPECT_EQ(histories, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(entry.sellers(), QStringList{QStringLiteral("JOAO")});
    // Day, month and two-digit year, a space, then the time to the second. That makes 13
    // characters, within the 15 a document may have.
    EXPECT_EQ(GeneratedDocumentNumber(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 12))),
              QStringLiteral("050324 143012"));
}

TEST_F(CashEntryTest, TheChequesPayee) {
    CashEntryTexts t = transfer();
    t.valor = QStringLiteral("1.234,56");
    t.doc = QStringLiteral("NF123");
    run(QStringLiteral("UPDATE parametros SET cidade = 'CAMPINAS'"));
    // Asked before any title exists: the cheque is still made out, with the city from parametros
    // and a blank payee.
    ChequeLabels c = CashEntry(*db).cheque(t, true);
    EXPECT_EQ(c.qrnominal, QString()) << "no payable title holds the document";
    EXPECT_EQ(c.qrcidade, QStringLiteral("CAMPINAS"));
    // Two titles share the document and the due date. Supplier 8's is inserted second but issued a
    // month earlier, so neither insertion order nor due date can explain which one is taken.
    run(QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor) "
                       "VALUES (7, 'N', 'BB', 'NF123', '2024-02-01', '2024-03-01', 1), "
                       "(8, 'N', 'BB', 'NF123', '2024-01-01', '2024-03-01', 1)"));
    EXPECT_EQ(CashEntry(*db).cheque(t, true).qrnominal, QStringLiteral("OTICA SUPRIMENTOS LTDA"))
        << "the earliest title";
    // The titles are still there, so the blank payee comes from the false argument alone.
    EXPECT_EQ(CashEntry(*db).cheque(t, false).qrnominal, QString());
}

} // namespace
