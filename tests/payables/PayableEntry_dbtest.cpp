// Entering, changing and deleting payable titles by hand.
#include "payables/PayableEntry.h"
#include "tests/payables/PayablesFixture.h"
#include "tests/support/Refusals.h"

#include <functional>

using namespace qv;

namespace {

// Drives PayableEntry against a real database, from the texts a user types to the rows they
// become. Each test starts from one valid set of texts, changes what it is about, and then
// inserts, loads, updates or removes a title. Results are read back with plain SQL from docpagar
// for the title and rastro for the audit trail, while nf holds the supplier's notes a title may be
// tied to. A refusal is checked twice over: by its exact message, and by the tables staying as
// they were before it.
class PayableEntryTest : public test::PayablesFixture {
protected:
    // A title that is accepted as it stands. Tests of refusals change one text of it, so the
    // message they get can come from that text alone.
    static PayableTexts typed() {
        PayableTexts t;
        t.fornecedor = QStringLiteral("20");
        t.fornecedorNome = QStringLiteral("FORNEC LTDA");
        t.doc = QStringLiteral("NF77");
        t.tipo = QStringLiteral("DP - DUPLICATA");
        t.emissao = QStringLiteral("02/05/2024");
        t.vencto = QStringLiteral("10/06/2024");
        t.valor = QStringLiteral("1.234,56");
        t.percjuros = QStringLiteral("2");
        // This is what an empty date mask leaves in the field: the slashes with spaces for the
        // digits. It has to count as no date.
        t.pgtoI = QStringLiteral("  /  /    ");
        t.plconta = QStringLiteral("3.2.1.01.001 FORNECEDORES");
        t.vale = true;
        return t;
    }
};

TEST_F(PayableEntryTest, InsertChangeDeleteWithAuditRows) {
    PayableEntry entry(*db);
    // The number returned is the title's cod, the key that load, update and remove take.
    const int cod = entry.insert(typed());
    QSqlQuery q = run(QStringLiteral("SELECT valor, percjuros, pgtoI IS NULL, plconta, vale, fixa, "
                                     "tipo, Operador FROM docpagar WHERE cod = ?"),
                      {cod});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2);
    EXPECT_TRUE(q.value(2).toBool()) << "an empty pay-by date is stored as no date";
    // The account is stored as its bare digits: "3.2.1.01.001 FORNECEDORES" loses its dots and its
    // name and becomes 32101001.
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("32101001"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("S"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("N"));
    // Just the code before the dash of "DP - DUPLICATA" is stored.
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("DP"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("ADMIN"));

    // "Alterar" keeps the loaded VALE flag.
    auto loaded = entry.load(cod);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->title.vale);
    // Loading gives texts in the shop's format, ready to go back through update: 1234.56 returns
    // as 1.234,56, and the rate typed as 2 returns as 2,00.
    EXPECT_EQ(loaded->title.valor, QStringLiteral("1.234,56"));
    EXPECT_EQ(loaded->title.percjuros, QStringLiteral("2,00"));
    // A missing date loads as an empty text, not as the blank mask that was typed, so update must
    // take this form as no date too, which is checked after the change.
    EXPECT_EQ(loaded->title.pgtoI, QString());
    loaded->title.valor = QStringLiteral("99,90");
    entry.update(cod, loaded->title);
    EXPECT_EQ(scalar(QStringLiteral("SELECT vale FROM docpagar WHERE cod = ?"), {cod}).toString(),
              QStringLiteral("S"));
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT pgtoI IS NULL FROM docpagar WHERE cod = ?"), {cod}).toBool());
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valor FROM docpagar WHERE cod = ?"), {cod}).toDouble(), 99.9);

    entry.remove(cod, loaded->title, QStringLiteral("LANCADO ERRADO"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);
    // Entry, change and removal leave one audit row each, with the document and the supplier's
    // name joined in historico. The rows outlive the title they speak of.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'DOC. PAGAR' AND "
                                   "historico = 'NF77 FORNEC LTDA' AND favorecido = 20")),
              3);
    // The letters are sorted by the alphabet, not by time: AEI says there is one row of each
    // operation. With no filter on the query, a stray row of another routine would show as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(operacao ORDER BY operacao SEPARATOR '') "
                                    "FROM rastro"))
                  .toString(),
              QStringLiteral("AEI"));
}

// A title typed with the number of one of its supplier's entry notes is
// that note's from the moment it is written, by the one rule the notes and
// the set-up read ("810-003" is nº 810's, "12A-1" nº 12A's, "8100" no
// note's): where the supplier holds the number in two séries, the save asks
// which and stores nothing until "Série" names one; a change keeps it.
TEST_F(PayableEntryTest, ATitleOfANotesNumberIsTiedToItsSerieWhenWritten) {
    // The notes are emptied here and again at the end, so the ties below depend on these rows
    // alone and none is left behind.
    run(QStringLiteral("DELETE FROM nf"));
    // Supplier 20 holds 810 in two séries, 12A with an empty série and 12 in one. The last row has
    // the number 810 too, but another tipo and another favorecido, so its série 3 must not be
    // offered.
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                       "('810', 'E', 20, '1'), ('810', 'E', 20, '2'), ('12A', 'E', 20, ''), "
                       "('12', 'E', 20, '1'), ('810', 'S', 21, '3')"));
    PayableEntry entry(*db);
    PayableTexts t = typed();
    t.doc = QStringLiteral("810-003");
    const QString asked =
        QStringLiteral("O fornecedor tem a Nota Fiscal 810 nas séries 1 e 2: escolha a série.");
    EXPECT_EQ(entry.noteSeries(t.fornecedor, t.doc), (QStringList{"1", "2"}));
    // The same rule is asked for in advance, with the field to point at, and then met again in
    // insert, which does not rely on the caller having asked first.
    const FieldRefusal r = entry.noteRefusal(t);
    EXPECT_EQ(r.field, PayableEntry::kSeriesField);
    EXPECT_EQ(r.message, asked);
    EXPECT_EQ(test::refusalOf([&] { entry.insert(t); }), asked);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);

    t.nfserie = QStringLiteral("2");
    const int cod = entry.insert(t);
    // Lists each title as its number and série. A missing série shows as a dash, which keeps a
    // title of no note apart from one tied to a note whose série is empty.
    const QString ties = QStringLiteral("SELECT GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, "
                                        "'-')) ORDER BY doc) FROM docpagar");
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("810-003:2"));
    auto loaded = entry.load(cod);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title.nfserie, QStringLiteral("2"));
    // Another field is changed while the loaded série goes back with the rest, so the question is
    // not asked a second time.
    loaded->title.valor = QStringLiteral("10,00");
    entry.update(cod, loaded->title);
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("810-003:2"));

    for (const char* doc : {"12A-1", "8100", "12/3"}) {
        t.doc = QLatin1String(doc);
        // The texts still hold the série 2 chosen above; cleared, the tie has to come from the
        // number alone.
        t.nfserie.clear();
        entry.insert(t);
    }
    // 12/3 finds note 12 in its one série and 12A-1 finds 12A, whose série is empty. 8100 is not
    // taken for 810 and stays untied.
    EXPECT_EQ(scalar(ties).toString(), QStringLiteral("12/3:1,12A-1:,810-003:2,8100:-"));
    run(QStringLiteral("DELETE FROM nf"));
}

// A change ties the title to the note its number names now: "810-1" of
// nº 810 série 1, changed to "820-1", goes to série 2, the one the supplier
// holds nº 820 in, then to none as "830-1". A cancelled note takes no title
// anew: "Série" lists it marked, and chosen, or alone of its number, it is
// refused naming the note ("Série" where there was a choice, else
// "Documento"), nothing stored; a title tied to it before it was cancelled
// keeps it through a change.
TEST_F(PayableEntryTest, AChangeTiesTheTitleToTheNoteItNamesNowAndNoneIsCancelled) {
    run(QStringLiteral("DELETE FROM nf"));
    // Both NULL and 'N' in cancelada stand for a note in force; 'S' marks a cancelled one. 840 has
    // nothing but a cancelled note, while 850 has one of each.
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, cancelada) VALUES "
                       "('810', 'E', 20, '1', NULL), ('820', 'E', 20, '2', 'N'), "
                       "('840', 'E', 20, '1', 'S'), ('850', 'E', 20, '1', NULL), "
                       "('850', 'E', 20, '2', 'S')"));
    PayableEntry entry(*db);
    PayableTexts t = typed();
    t.doc = QStringLiteral("810-1");
    const int cod = entry.insert(t);
    // Gives the série a title is tied to, or a dash for none, so that an empty série would not
    // pass for no tie.
    const auto tie = [&](int title) {
        const QVariant v =
            scalar(QStringLiteral("SELECT nfserie FROM docpagar WHERE cod = ?"), {title});
        return v.isNull() ? QStringLiteral("-") : v.toString();
    };
    EXPECT_EQ(tie(cod), QStringLiteral("1"));
    // No série is typed in these texts, so each update works it out from the number again. The
    // last step returns to 820 because the end of the test cancels that note under this title.
    for (const auto& [doc, serie] :
         {std::pair{"820-1", "2"}, std::pair{"830-1", "-"}, std::pair{"820-1", "2"}}) {
        t.doc = QLatin1String(doc);
        entry.update(cod, t);
        EXPECT_EQ(tie(cod), QLatin1String(serie)) << doc;
    }

    const auto cancelled = [](const char* number, const char* serie) {
        return QStringLiteral("A Nota Fiscal %1, série %2, do fornecedor está cancelada: nada "
                              "mais se lança nela.")
            .arg(QLatin1String(number), QLatin1String(serie));
    };
    // A cancelled note stays in the list with its mark, so the user sees why it can't be taken.
    EXPECT_EQ(entry.noteSeries(t.fornecedor, QStringLiteral("850-1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2 (CANCELADA)")}));
    EXPECT_EQ(entry.noteSeries(t.fornecedor, QStringLiteral("840-1")),
              QStringList{QStringLiteral("1 (CANCELADA)")});
    // Each row holds the document, the série as the user leaves it, the field to blame and the
    // message. The last two differ in the mark alone: the refusal must not depend on "(CANCELADA)"
    // being in the text.
    const struct {
        const char* doc;
        const char* shown;
        const char* field;
        QString refusal;
    } refused[] = {
        {"840-1", "1 (CANCELADA)", "Documento", cancelled("840", "1")},
        {"850-1", "2 (CANCELADA)", "Série", cancelled("850", "2")},
        {"850-1", "2", "Série", cancelled("850", "2")},
    };
    // One title is stored already, so the count is compared with this one and not with zero.
    const int titles = count(QStringLiteral("SELECT COUNT(*) FROM docpagar"));
    for (const auto& r : refused) {
        SCOPED_TRACE(r.doc);
        t.doc = QLatin1String(r.doc);
        t.nfserie = QString::fromUtf8(r.shown);
        const FieldRefusal refusal = entry.noteRefusal(t);
        EXPECT_EQ(refusal.field, QString::fromUtf8(r.field));
        EXPECT_EQ(refusal.message, r.refusal);
        EXPECT_EQ(test::refusalOf([&] { entry.insert(t); }), r.refusal);
        // The title being changed belongs to 820, so moving it to a cancelled note counts as a new
        // tie and is refused just as an entry is.
        EXPECT_EQ(test::refusalOf([&] { entry.update(cod, t); }), r.refusal);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), titles);
    EXPECT_EQ(tie(cod), QStringLiteral("2")) << "a refused change keeps the title as it was";
    // The cancelled série 2 does not block the number: série 1 of 850 is in force and takes the
    // title.
    t.doc = QStringLiteral("850-1");
    t.nfserie = QStringLiteral("1");
    EXPECT_EQ(tie(entry.insert(t)), QStringLiteral("1"));

    // Title `cod` of nº 820, whose note is cancelled after: a change keeps
    // it there; a new title of that note is refused.
    run(QStringLiteral("UPDATE nf SET cancelada = 'S' WHERE documento = '820'"));
    std::optional<LoadedPayable> loaded = entry.load(cod);
    ASSERT_TRUE(loaded);
    loaded->title.valor = QStringLiteral("5,00");
    // Passing the title's own cod is what lets it keep a note it already has. The same texts
    // without it, further down, are judged as a new title and refused.
    EXPECT_FALSE(entry.noteRefusal(loaded->title, cod));
    entry.update(cod, loaded->title);
    EXPECT_EQ(tie(cod), QStringLiteral("2"));
    EXPECT_EQ(entry.noteRefusal(loaded->title).message, cancelled("820", "2"));
    run(QStringLiteral("DELETE FROM nf"));
}

TEST_F(PayableEntryTest, BadInputStoresNothing) {
    PayableEntry entry(*db);
    // Each change spoils one text: an empty kind, a letter O in the supplier's number, a word for
    // a rate, a letter in the cheque number, and a kind that is a bare unknown code. Here it
    // matters that insert throws, not with which words.
    for (auto change : std::vector<std::function<void(PayableTexts&)>>{
             [](PayableTexts& t) { t.tipo.clear(); },
             [](PayableTexts& t) { t.fornecedor = QStringLiteral("2O"); },
             [](PayableTexts& t) { t.multa = QStringLiteral("dois"); },
             [](PayableTexts& t) { t.cheque = QStringLiteral("12A"); },
             [](PayableTexts& t) { t.tipo = QStringLiteral("ZZ"); }}) {
        PayableTexts t = typed();
        change(t);
        EXPECT_ANY_THROW(entry.insert(t));
    }
    // This kind has the right shape, a code and a name, but no such code exists, so the refusal
    // comes from the lookup.
    PayableTexts unknownKind = typed();
    unknownKind.tipo = QStringLiteral("ZZ - OUTRA");
    EXPECT_EQ(test::refusalOf([&] { entry.insert(unknownKind); }),
              QStringLiteral("Tipo Documento: Forma Pagamento Inválida"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 0);
    // No audit row may speak of a title that was not stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
    // The supplier's text must be a number as a whole; the leading 20 is not enough to find the
    // supplier.
    EXPECT_FALSE(entry.supplierName(QStringLiteral("20 OR 1=1")));
    EXPECT_EQ(*entry.supplierName(QStringLiteral("20")), QStringLiteral("FORNEC LTDA"));
    PayableTexts missing = typed();
    // The blank mask counts as a missing due date, though the text itself is not empty.
    missing.vencto = QStringLiteral("  /  /    ");
    EXPECT_FALSE(PayableEntry::hasRequired(missing));
    EXPECT_TRUE(PayableEntry::hasRequired(typed()));
}

// A number field that holds no number in the shop's format, or an amount
// past its bounds, is refused by its caption, on entering and on changing,
// before anything is written: read digit by digit, "1O0,00" would be stored
// as 10,00 and "12.50" as 1.250,00.
TEST_F(PayableEntryTest, AMalformedOrUnboundedNumberIsRefusedByItsField) {
    const struct {
        QString PayableTexts::*field;
        const char* typed;
        const char* message;
    } cases[] = {
        {&PayableTexts::valor, "1O0,00",
         "Valor R$: '1O0,00' não é um número válido (use o formato 1.234,56)"},
        {&PayableTexts::vlrjuros, "12.50",
         "Juros R$: '12.50' não é um número válido (use o formato 1.234,56)"},
        {&PayableTexts::percjuros, "2%",
         "Juros %: '2%' não é um número válido (use o formato 1.234,56)"},
        {&PayableTexts::multa, "1,5,0",
         "Multa %: '1,5,0' não é um número válido (use o formato 1.234,56)"},
        {&PayableTexts::descontopgto, "5,OO",
         "Desconto R$: '5,OO' não é um número válido (use o formato 1.234,56)"},
        {&PayableTexts::valor, "-50,00", "Valor R$ deve ser maior que zero"},
        {&PayableTexts::valor, "0,00", "Valor R$ deve ser maior que zero"},
        {&PayableTexts::valor, "1.000.000.000,00", "Valor R$ não pode passar de 999.999.999,99"},
        {&PayableTexts::vlrjuros, "-1,00",
         "Juros R$: valor inválido, informe de 0,00 até 999.999.999,99"},
        // The rates are percentages; an amount has at most two decimals.
        {&PayableTexts::percjuros, "1.000.000",
         "Juros %: percentual inválido, informe de 0,00 até 100,00"},
        {&PayableTexts::multa, "-5", "Multa %: percentual inválido, informe de 0,00 até 100,00"},
        {&PayableTexts::valor, "12,345",
         "Valor R$: '12,345' tem mais de duas casas decimais (use o formato 1.234,56)"},
        {&PayableTexts::descontopgto, "0,001",
         "Desconto R$: '0,001' tem mais de duas casas decimais (use o formato 1.234,56)"},
        {&PayableTexts::vencto, "01/05/2024", "Data de Vencimento inferior à Data de Emissão!!"},
        {&PayableTexts::fornecedor, "2O", "O campo Fornecedor aceita só dígitos"},
    };
    PayableEntry entry(*db);
    const int cod = entry.insert(typed());
    // CONCAT_WS skips NULL values, so without the dashes an empty column would vanish and two
    // different rows could read the same.
    const auto stored = [&] {
        return scalar(QStringLiteral("SELECT CONCAT_WS('|', valor, IFNULL(vlrjuros, '-'), "
                                     "percjuros, IFNULL(multa, '-'), IFNULL(descontopgto, '-')) "
                                     "FROM docpagar WHERE cod = ?"),
                      {cod})
            .toString();
    };
    const QString before = stored();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        PayableTexts t = typed();
        t.*c.field = QString::fromUtf8(c.typed);
        const QString message = QString::fromUtf8(c.message);
        // The check on its own, the entry and the change must give the same words, so what a form
        // shows beforehand is what saving would say.
        EXPECT_EQ(PayableEntry::refusal(t).message, message);
        EXPECT_EQ(test::refusalOf([&] { entry.insert(t); }), message);
        EXPECT_EQ(test::refusalOf([&] { entry.update(cod, t); }), message);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docpagar")), 1);
    // The refused changes were aimed at this row, so its amounts are compared as well as the
    // number of rows.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1) << "the first entry's";
}

TEST_F(PayableEntryTest, StoredZeroDateAndAccountLoadBlank) {
    // Strict modes of the server can reject a zero date; an empty mode for this session lets the
    // test store one.
    run(QStringLiteral("SET SESSION sql_mode = ''"));
    const int cod = title(20, QStringLiteral("X1"), kToday, 10);
    // The values are written straight to the row, past the checks of PayableEntry, to stand for
    // data that is already in the table.
    run(QStringLiteral("UPDATE docpagar SET pgtoI = '0000-00-00', contacorrente = 0, "
                       "tipo = 'ZZ', pagtoem = '2' WHERE cod = ?"),
        {cod});
    const auto loaded = PayableEntry(*db).load(cod);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title.pgtoI, QString());
    // Account 0 means no account and must not appear as a number in the field.
    EXPECT_EQ(loaded->title.contaCorrente, QString());
    EXPECT_EQ(loaded->title.tipo, QString()) << "a kind without its row loads empty";
    // The stored code 2 comes back with its name, and in the settlement part of what was loaded,
    // not among the title's texts.
    EXPECT_EQ(loaded->settlement.pagtoem, QStringLiteral("2-CHEQUE"));
}

} // namespace
