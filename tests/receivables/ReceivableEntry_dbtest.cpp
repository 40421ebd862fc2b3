// Keeping titles by hand and their overdue charges, without the window.
#include "receivables/ReceivableCharges.h"
#include "receivables/ReceivableEntry.h"
#include "tests/receivables/ReceivablesFixture.h"
#include "tests/support/Refusals.h"

using namespace qv;

namespace {

// Checks ReceivableEntry, which turns typed texts into rows of docreceber, and ReceivableCharges,
// which works out overdue interest and fines on stored rows. The entry tests take the valid texts
// of typed(), alter what they are about, pass them to insert, update or remove, and read the
// outcome back through load or plain SQL. Refusals are compared by message, and row counts show
// that a refused entry left nothing behind. Tests that need exit notes fill nf themselves and
// empty it before and after.
class ReceivableEntryTest : public test::ReceivablesFixture {
protected:
    // A title that passes every check, written as the fields show it: dates as dd/MM/yyyy, amounts
    // with a decimal comma, the kind with its description. The due date follows the issue date, as
    // the entry demands. Note, série, bank and cheque stay empty, so a test that needs them sets
    // them itself.
    TitleTexts typed() {
        TitleTexts t;
        t.cliente = QStringLiteral("10");
        t.clienteNome = QStringLiteral("JOAO DA SILVA");
        t.doc = QStringLiteral("4521");
        t.tipo = QStringLiteral("DP - DUPLICATA");
        t.emissao = QStringLiteral("02/05/2024");
        t.vencto = QStringLiteral("10/05/2024");
        t.valor = QStringLiteral("1.234,50");
        t.liquido = QStringLiteral("1.234,50");
        t.nossoNumero = QStringLiteral("NN1");
        t.obs = QStringLiteral("PRIMEIRA");
        return t;
    }
};

TEST_F(ReceivableEntryTest, LookupsBehindTheFields) {
    ReceivableEntry entry(*db);
    EXPECT_EQ(entry.clientName(QStringLiteral("10")), QStringLiteral("JOAO DA SILVA"));
    // An unknown code and a text that is no number both give an empty optional, without an
    // exception, so the field can be looked up while it holds anything at all.
    EXPECT_EQ(entry.clientName(QStringLiteral("99")), std::nullopt);
    EXPECT_EQ(entry.clientName(QStringLiteral("10 or 1=1")), std::nullopt);
    EXPECT_EQ(entry.clientName(QStringLiteral("12'")), std::nullopt);
    EXPECT_TRUE(entry.kindExists(QStringLiteral("CP - CHEQUE-PRÉ")));
    EXPECT_FALSE(entry.kindExists(QStringLiteral("ZZ")));
    EXPECT_EQ(entry.collectionPlace(QStringLiteral("BB - BOLETO BANCÁRIO")), QStringLiteral("237"));
    // A kind without a collection place gives an empty text.
    EXPECT_EQ(entry.collectionPlace(QStringLiteral("DP - DUPLICATA")), QString());
    const QStringList kinds = entry.kindTexts();
    EXPECT_EQ(kinds.first(), QStringLiteral("AC - CHEQUE À VISTA"));
    EXPECT_TRUE(kinds.contains(QStringLiteral("DP - DUPLICATA")));

    title(10, QStringLiteral("4521"), QStringLiteral("DP"), QDate(2024, 6, 1), 10);
    EXPECT_TRUE(entry.documentExists(QStringLiteral("10"), QStringLiteral("4521")));
    EXPECT_FALSE(entry.documentExists(QStringLiteral("11"), QStringLiteral("4521")));
    // Without a client the document number alone matches nothing, even though the number exists.
    EXPECT_FALSE(entry.documentExists(QString(), QStringLiteral("4521")));

    // Needs no condition, as the title above is the only one in the table. The payment date is set
    // to show that the cheque lookup does not skip settled titles.
    run(QStringLiteral("UPDATE docreceber SET banco = 237, ag = '0101', ContaCorrente = '555', "
                       "cheque = 12, pgto = '2024-05-01'"));
    const int cod = scalar(QStringLiteral("SELECT cod FROM docreceber")).toInt();
    EXPECT_EQ(entry.chequeTitle(QStringLiteral("237"), QStringLiteral("0101"),
                                QStringLiteral("555"), QStringLiteral("12")),
              cod)
        << "settled titles count too";
    // Only the cheque number differs from the stored one, so bank, branch and account matching is
    // not enough.
    EXPECT_EQ(entry.chequeTitle(QStringLiteral("237"), QStringLiteral("0101"),
                                QStringLiteral("555"), QStringLiteral("13")),
              std::nullopt);
}

// Takes one title through entry, loading, change and removal, with a second title of the same
// client and number beside it to prove that each step goes by cod.
TEST_F(ReceivableEntryTest, InsertChangeDelete) {
    ReceivableEntry entry(*db);
    // An older title of the same client and number must not be taken for
    // the new one.
    const int older = title(10, QStringLiteral("4521"), QStringLiteral("DP"), QDate(2024, 1, 1), 5);
    const int cod = entry.insert(typed());
    EXPECT_GT(cod, older);
    QSqlQuery q = run(QStringLiteral("SELECT cliente, tipo, emissao, vencto, valor, liquido, "
                                     "N_Numero, banco, cheque, obs FROM docreceber WHERE cod = ?"),
                      {cod});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("DP"));
    EXPECT_EQ(q.value(2).toDate(), QDate(2024, 5, 2));
    EXPECT_EQ(q.value(3).toDate(), QDate(2024, 5, 10));
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 1234.5);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("NN1"));
    // Bank and cheque were left empty and are stored as NULL, not as 0, which is why load can show
    // them empty again further down.
    EXPECT_TRUE(q.value(7).isNull());
    EXPECT_TRUE(q.value(8).isNull());
    // The audit text joins document, client name and nosso número, with the client's code in
    // favorecido. It is read here, before the removal adds a row of its own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(operacao, '|', historico, '|', favorecido, '|', "
                                    "valor) FROM rastro"))
                  .toString(),
              QStringLiteral("I|4521 JOAO DA SILVA NN1|10|1234.5"));

    // Loading reverses the conversions of the insert: DP becomes 'DP - DUPLICATA' again and 1234.5
    // becomes '1.234,50'.
    const auto loaded = entry.load(cod);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title.tipo, QStringLiteral("DP - DUPLICATA"));
    EXPECT_EQ(loaded->title.valor, QStringLiteral("1.234,50"));
    EXPECT_EQ(loaded->title.emissao, QStringLiteral("02/05/2024"));
    EXPECT_EQ(loaded->settlement.pgto, QString());
    EXPECT_EQ(loaded->settlement.juros, QString());
    EXPECT_EQ(loaded->title.banco, QString()) << "no bank, no number";
    EXPECT_EQ(loaded->title.cheque, QString());

    TitleTexts changed = typed();
    changed.cliente = QStringLiteral("11");
    changed.clienteNome = QStringLiteral("MARIA SOUZA");
    // What a masked date field holds when nothing was typed; it has to count as empty, not as a
    // malformed date.
    changed.emissao = QStringLiteral("  /  /    ");
    // On a change an empty net is stored as 0. Only a new title takes its value instead, as
    // ANewTitleNeedsItsColumnsAndGetsItsNet checks.
    changed.liquido = QString();
    entry.update(cod, changed);
    q = run(QStringLiteral("SELECT cliente, emissao, liquido FROM docreceber WHERE cod = ?"),
            {cod});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 11);
    EXPECT_TRUE(q.value(1).isNull()) << "a blank date is no date";
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0.0);
    // The older title shares the document number, so this shows the change did not reach it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE cod = ? AND doc = "
                                   "'4521'"),
                    {older}),
              1);

    // The reason given for the removal ends up in obs of the audit row, which is marked 'E' as the
    // entry's was marked 'I'.
    entry.remove(cod, changed, QStringLiteral("ERRO"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE cod = ?"), {cod}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT obs FROM rastro WHERE operacao = 'E'")).toString(),
              QStringLiteral("ERRO"));
}

// A new title needs every column the table requires, each refused by its
// caption before anything is written; its net amount, left empty, is its
// value (the slips and totals read the net).
// A title typed with a note's number ("Nota Fiscal") is tied to the
// client's exit note of that number. Where the client holds the number in
// more than one série the entry asks which ("Série"), for "50", "50-1" and
// "50/2" alike, and goes to none in silence: a title typed without the
// choice is refused and nothing is stored. One série is the title's without
// asking. A change ties the title again as it stands, to the série shown.
TEST_F(ReceivableEntryTest, ATitleTypedWithANoteNumberIsTiedToTheSeriesChosen) {
    run(QStringLiteral("DELETE FROM nf"));
    // Série 2 is inserted before 1 so that the expected list proves the sorting. The entry note
    // ('E') with number 50 must not be offered, and client 11 has a number 8 both without série
    // and in série 1.
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie) VALUES "
                       "('50', 'S', 10, '2'), ('50', 'S', 10, '1'), ('50', 'E', 10, ''), "
                       "('7', 'S', 11, '3'), ('8', 'S', 11, ''), ('8', 'S', 11, '1')"));
    ReceivableEntry entry(*db);
    const QString choose =
        QStringLiteral("O cliente tem a Nota Fiscal 50 nas séries 1 e 2: escolha a série.");
    // A suffix on the number does not count as a choice: '50-1' is refused just like '50',
    // although série 1 exists.
    for (const char* nf : {"50", "50-1", "50/2"}) {
        TitleTexts t = typed();
        t.nf = QLatin1String(nf);
        EXPECT_EQ(entry.noteSeries(t.cliente, t.nf), (QStringList{"1", "2"})) << nf;
        const FieldRefusal refused = entry.noteRefusal(t);
        EXPECT_EQ(refused.field, QStringLiteral("Série")) << nf;
        EXPECT_EQ(refused.message, choose) << nf;
        // The insert repeats the check by itself, with the same message, so a caller that never
        // asked noteRefusal is stopped too.
        EXPECT_EQ(test::refusalOf([&] { entry.insert(t); }), choose) << nf;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);

    TitleTexts t = typed();
    t.nf = QStringLiteral("50-2");
    t.nfserie = QStringLiteral("2");
    // A refusal converts to false when there is nothing to refuse.
    EXPECT_FALSE(entry.noteRefusal(t));
    const int cod = entry.insert(t);
    // NULL means tied to no note, while an empty text means tied to a note without série. The dash
    // keeps the two apart in the comparisons.
    const auto tie = [&] {
        const QVariant v =
            scalar(QStringLiteral("SELECT nfserie FROM docreceber WHERE cod = ?"), {cod});
        return v.isNull() ? QStringLiteral("-") : v.toString();
    };
    EXPECT_EQ(tie(), QStringLiteral("2"));
    EXPECT_EQ(entry.load(cod)->title.nfserie, QStringLiteral("2")) << "shown as tied";
    t.obs = QStringLiteral("OUTRA");
    entry.update(cod, t);
    EXPECT_EQ(tie(), QStringLiteral("2"));
    t.nfserie = QStringLiteral("1");
    entry.update(cod, t);
    EXPECT_EQ(tie(), QStringLiteral("1")) << "the clerk moved it";
    // With the shown série emptied the choice is open again, so the change is refused even though
    // the title was already tied.
    t.nfserie.clear();
    EXPECT_EQ(test::refusalOf([&] { entry.update(cod, t); }), choose);
    EXPECT_EQ(tie(), QStringLiteral("1")) << "a refused change keeps the title as it was";

    // The rows are applied one after another to the same title, so each also has to replace the
    // tie left by the one before. An expected dash means the old tie was removed.
    const struct {
        const char* cliente;
        const char* nf;
        const char* nfserie; // as "Série" shows it
        QStringList listed;
        const char* tie;
    } cases[] = {
        {"10", "501", "1", {}, "-"},                      // no note 501 of the client
        {"11", "7", "", {"3"}, "3"},                      // one série: no choice asked
        {"11", "7-1", "9", {"3"}, "3"},                   // whatever "Série" showed before
        {"11", "8", "SEM SÉRIE", {"SEM SÉRIE", "1"}, ""}, // the note without série
        {"11", "50", "1", {}, "-"},                       // another client's number
    };
    for (const auto& c : cases) {
        t.cliente = QLatin1String(c.cliente);
        t.nf = QString::fromUtf8(c.nf);
        // Read as UTF-8 because 'SEM SÉRIE' has an accent, which a Latin-1 reading would garble.
        t.nfserie = QString::fromUtf8(c.nfserie);
        EXPECT_EQ(entry.noteSeries(t.cliente, t.nf), c.listed) << c.nf;
        entry.update(cod, t);
        EXPECT_EQ(tie(), QLatin1String(c.tie)) << c.cliente << " " << c.nf;
    }
    run(QStringLiteral("DELETE FROM nf"));
}

// A cancelled exit note takes no title anew: "Série" lists it marked, and
// alone of its number it is refused on "Nota Fiscal", naming the note, and
// nothing is stored. A title tied to a note cancelled after (an NF-e voided)
// keeps it through a change.
TEST_F(ReceivableEntryTest, ACancelledNoteTakesNoTitleAnew) {
    run(QStringLiteral("DELETE FROM nf"));
    // Note 50 is cancelled from the start. Note 60 has NULL there, which counts as not cancelled,
    // and is voided later in the test.
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, cancelada) VALUES "
                       "('50', 'S', 10, '1', 'S'), ('60', 'S', 10, '', NULL)"));
    ReceivableEntry entry(*db);
    TitleTexts t = typed();
    t.nf = QStringLiteral("50-1");
    EXPECT_EQ(entry.noteSeries(t.cliente, t.nf), QStringList{QStringLiteral("1 (CANCELADA)")});
    const QString refusal = QStringLiteral(
        "A Nota Fiscal 50, série 1, do cliente está cancelada: nada mais se lança nela.");
    const FieldRefusal r = entry.noteRefusal(t);
    EXPECT_EQ(r.field, QStringLiteral("Nota Fiscal"));
    EXPECT_EQ(r.message, refusal);
    EXPECT_EQ(test::refusalOf([&] { entry.insert(t); }), refusal);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);

    // Note 60 is the client's only one of that number and has no série, so the title is tied to it
    // despite the '-1'.
    t.nf = QStringLiteral("60-1");
    const int cod = entry.insert(t);
    run(QStringLiteral("UPDATE nf SET cancelada = 'S' WHERE documento = '60'"));
    t.obs = QStringLiteral("OUTRA");
    // Passing the title's cod lets it keep the note it is already tied to. The same texts without
    // the cod, further down, are judged as a new title and refused.
    EXPECT_FALSE(entry.noteRefusal(t, cod));
    entry.update(cod, t);
    // With a NULL nfserie the whole CONCAT would be NULL, so 'OUTRA:' proves both that the change
    // was stored and that the title is still tied, to the note without série.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(obs, ':', nfserie) FROM docreceber")).toString(),
              QStringLiteral("OUTRA:"));
    EXPECT_EQ(entry.noteRefusal(t).field, QStringLiteral("Nota Fiscal")) << "not anew";
    run(QStringLiteral("DELETE FROM nf"));
}

TEST_F(ReceivableEntryTest, ANewTitleNeedsItsColumnsAndGetsItsNet) {
    ReceivableEntry entry(*db);
    const struct {
        // A pointer to the member lets each row blank one field of an otherwise valid title, so
        // the refusal can come from that field alone.
        QString TitleTexts::*field;
        const char* refusal;
    } cases[] = {{&TitleTexts::cliente, "Preencha o campo Cliente"},
                 {&TitleTexts::doc, "Preencha o campo Documento"},
                 {&TitleTexts::tipo, "Preencha o campo Tipo"},
                 {&TitleTexts::emissao, "Preencha o campo Emissão"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        TitleTexts t = typed();
        t.*c.field = QString();
        EXPECT_EQ(test::refusalOf([&] { entry.insert(t); }), QString::fromUtf8(c.refusal));
    }
    // Counted after all the refusals and before the valid insert below.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    TitleTexts t = typed();
    t.liquido.clear();
    const int cod = entry.insert(t);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE cod = ?"), {cod}).toDouble(),
        ReadTypedAmount(QStringLiteral("Valor R$"), t.valor));
}

TEST_F(ReceivableEntryTest, AFailedInsertStoresNothing) {
    ReceivableEntry entry(*db);
    TitleTexts t = typed();
    // The last character is a capital letter O, not a zero, so the client's code is no number.
    t.cliente = QStringLiteral("1O");
    EXPECT_ANY_THROW(entry.insert(t));
    t = typed();
    t.doc.clear(); // required
    EXPECT_ANY_THROW(entry.insert(t));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
}

// An amount that holds no number in the shop's format, or one past its
// bounds, is refused by its field's caption, on entering and on changing,
// before anything is written.
TEST_F(ReceivableEntryTest, AMalformedOrUnboundedAmountIsRefusedByItsField) {
    const struct {
        QString TitleTexts::*field;
        const char* typed;
        const char* message;
    } cases[] = {
        {&TitleTexts::valor, "1.234.50",
         "Valor R$: '1.234.50' não é um número válido (use o formato 1.234,56)"},
        {&TitleTexts::liquido, "1234,5O",
         "Liquido R$: '1234,5O' não é um número válido (use o formato 1.234,56)"},
        {&TitleTexts::valor, "-50,00", "Valor R$ deve ser maior que zero"},
        {&TitleTexts::valor, "", "Preencha o campo Valor R$"},
        {&TitleTexts::valor, "1.000.000.000,00", "Valor R$ não pode passar de 999.999.999,99"},
        {&TitleTexts::liquido, "1.000.000.000,00",
         "Liquido R$: valor inválido, informe de 0,00 até 999.999.999,99"},
        {&TitleTexts::liquido, "12,345",
         "Liquido R$: '12,345' tem mais de duas casas decimais (use o formato 1.234,56)"},
        {&TitleTexts::vencto, "31/12/2023", "Data de Vencimento inferior à Data de Emissão!!"},
    };
    ReceivableEntry entry(*db);
    // A valid title is stored first so that update has something to refuse to change. This is why
    // the counts at the end are 1 and not 0.
    const int cod = entry.insert(typed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TitleTexts t = typed();
        t.*c.field = QString::fromUtf8(c.typed);
        const QString message = QString::fromUtf8(c.message);
        // Called without an entry object: these checks need the texts only. Insert and update must
        // then answer with the very same message.
        EXPECT_EQ(ReceivableEntry::refusal(t).message, message);
        EXPECT_EQ(test::refusalOf([&] { entry.insert(t); }), message);
        EXPECT_EQ(test::refusalOf([&] { entry.update(cod, t); }), message);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    // The one stored title still has the amounts of its first entry, so no refused update got
    // through in part.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CONCAT(valor, '|', liquido) FROM docreceber")).toString(),
        QStringLiteral("1234.5|1234.5"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rastro")), 1) << "the first entry's";
}

// The expected figures follow from 3% interest a month, spread over 30 days, and a fine of 2%. For
// 100.00 ten days late that is 100 x 3 / 100 / 30 x 10 = 1.00 interest and 2.00 fine, 103.00 in
// all.
TEST_F(ReceivableEntryTest, OverdueCharges) {
    ReceivableCharges charges(*db);
    const QDate base = kToday;
    const int late = title(10, QStringLiteral("A"), QStringLiteral("DP"), base.addDays(-10), 100);
    const int dueOnBase = title(10, QStringLiteral("B"), QStringLiteral("DP"), base, 100);
    const int oneDay = title(11, QStringLiteral("C"), QStringLiteral("DP"), base.addDays(-1), 90);
    const int paid = title(10, QStringLiteral("D"), QStringLiteral("DP"), base.addDays(-5), 100);
    run(QStringLiteral("UPDATE docreceber SET pgto = '2024-05-01' WHERE cod = ?"), {paid});

    // Counts the titles written: the one ten days late and the one a day late. The title due on
    // the base date and the paid one are passed over.
    EXPECT_EQ(charges.updateOverdue(base), 2);
    // Returns interest, fine, days late and amount with charges, in that order; the checks below
    // use these positions.
    const auto row = [&](int cod) {
        QSqlQuery q = run(QStringLiteral("SELECT juros1, multa1, atraso, valoratraso FROM "
                                         "docreceber WHERE cod = ?"),
                          {cod});
        q.next();
        return std::vector<QVariant>{q.value(0), q.value(1), q.value(2), q.value(3)};
    };
    auto r = row(late);
    EXPECT_DOUBLE_EQ(r[0].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(r[1].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(r[2].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(r[3].toDouble(), 103.0);
    r = row(oneDay);
    // One day on 90.00: 90 x 3 / 100 / 30 = 0.09 interest, then a fine of 1.80.
    EXPECT_DOUBLE_EQ(r[0].toDouble(), 90 * 3.0 / 100 / 30 * 1);
    EXPECT_DOUBLE_EQ(r[1].toDouble(), 2 * 90.0 / 100);
    EXPECT_TRUE(row(dueOnBase)[0].isNull()) << "due on the base date is not late";
    EXPECT_TRUE(row(paid)[0].isNull());

    // Wipes the charges by hand instead of through clearOverdue, so that after the next call only
    // client 11's title carries any.
    run(QStringLiteral("UPDATE docreceber SET juros1 = NULL, multa1 = NULL, atraso = NULL, "
                       "valoratraso = liquido"));
    EXPECT_EQ(charges.updateOverdue(base, 11), 1) << "one client";

    // The second call finds nothing to do, because cleared titles hold NULL and are not counted
    // again.
    EXPECT_EQ(charges.clearOverdue(), 1) << "only the title that carries charges is written";
    EXPECT_EQ(charges.clearOverdue(), 0);
    r = row(oneDay);
    EXPECT_TRUE(r[0].isNull());
    // Clearing sets the amount with charges back to the plain net and does not leave it empty.
    EXPECT_DOUBLE_EQ(r[3].toDouble(), 90.0);

    // Rates of 0: no interest or fine, days still counted.
    run(QStringLiteral("UPDATE parametros SET juros1 = NULL, multa1 = 0"));
    charges.updateOverdue(base);
    r = row(late);
    EXPECT_DOUBLE_EQ(r[0].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(r[2].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(r[3].toDouble(), 100.0);
}

TEST_F(ReceivableEntryTest, ListingWindowCharges) {
    ReceivableCharges charges(*db);
    const int late = title(10, QStringLiteral("A"), QStringLiteral("DP"), kToday.addDays(-10), 100);
    const int due = title(10, QStringLiteral("B"), QStringLiteral("DP"), kToday, 100);
    // Gives the title due today leftover charges, which it should not have as it is not late yet.
    run(QStringLiteral("UPDATE docreceber SET juros1 = 7, atraso = 3 WHERE cod = ?"), {due});
    // Only the late title is written; the leftovers on the other one are still there for the reset
    // below.
    EXPECT_EQ(charges.updateOverdueToToday(kToday), 1);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT valoratraso FROM docreceber WHERE cod = ?"), {late})
            .toDouble(),
        103.0);
    // The reset picks the title that is not overdue but carries charges, and leaves the late one
    // alone.
    EXPECT_EQ(charges.resetDueCharges(), 1);
    EXPECT_EQ(charges.resetDueCharges(), 0) << "nothing left to reset";
    QSqlQuery q =
        run(QStringLiteral("SELECT juros1, multa1, atraso FROM docreceber WHERE cod = ?"), {due});
    ASSERT_TRUE(q.next());
    // This reset writes 0 into the interest, whereas clearOverdue leaves NULL there.
    EXPECT_FALSE(q.value(0).isNull());
    // Adding the three up is enough, since the charges are not negative: the sum can be 0 only if
    // the old 7 and 3 are both gone.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble() + q.value(1).toDouble() + q.value(2).toDouble(), 0.0);
}

} // namespace
