// The consult's table of accepted filter combinations, without a database.
#include "receivables/ReceivablesConsult.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Checks ReceivablesConsult::plan(), which turns the filters into sums, a list query and an order,
// or into a refusal, without touching a database. filled() builds the filters from letters: E for
// the issue period, V for the due period, P for the payment period, C for the client with its
// label, T for the kind. A large table goes through the accepted combinations, comparing the row
// name, the first sum, the order and the conditions. The other tests cover rows with settings of
// their own, combinations without a row, the searches in general mode and the refusals.
ConsultFilters filled(ConsultMode mode, const QString& letters) {
    ConsultFilters f;
    f.mode = mode;
    f.base = QStringLiteral("20/05/2024");
    if (letters.contains(QLatin1Char('E'))) {
        f.issueStart = QStringLiteral("01/01/2024");
        f.issueEnd = QStringLiteral("31/01/2024");
    }
    if (letters.contains(QLatin1Char('V'))) {
        f.dueStart = QStringLiteral("01/02/2024");
        f.dueEnd = QStringLiteral("29/02/2024");
    }
    if (letters.contains(QLatin1Char('P'))) {
        f.payStart = QStringLiteral("01/03/2024");
        f.payEnd = QStringLiteral("31/03/2024");
    }
    if (letters.contains(QLatin1Char('C'))) {
        f.client = QStringLiteral("10");
        f.clientLabel = QStringLiteral("JOAO DA SILVA");
    }
    if (letters.contains(QLatin1Char('T')))
        f.kind = QStringLiteral("DP - DUPLICATA");
    return f;
}

// One accepted combination and what plan() must answer for it. The mode and the letters go into
// filled(); the name and the letters together are the row name expected back.
struct Row {
    ConsultMode mode;
    const char* name;
    const char* letters; // "" for none
    const char* label;   // the label of the first sum
    char order;          // v due date, e issue date, c issue (by name: due), p payment
};

// By client, the client's name is put in front of the usual order, except for 'c', where the due
// date takes the place of the issue date: "D.emissao" becomes "C.nome,D.vencto". Payment is the
// default branch.
const char* orderText(char order, bool byClient) {
    switch (order) {
    case 'v':
        return byClient ? "order by C.nome,D.vencto" : "order by D.vencto";
    case 'e':
        return byClient ? "order by C.nome,D.emissao,D.vencto" : "order by D.emissao,D.vencto";
    case 'c':
        return byClient ? "order by C.nome,D.vencto" : "order by D.emissao";
    default:
        return byClient ? "order by C.nome,D.pgto" : "order by D.pgto";
    }
}

TEST(ReceivablesConsultPlan, EveryAcceptedRow) {
    const auto O = ConsultMode::Overdue, F = ConsultMode::ToFallDue, A = ConsultMode::Open,
               P = ConsultMode::Paid, G = ConsultMode::General;
    // Some rows break the pattern of their group. Issue period with client is ordered by issue
    // date in rb1, rb2 and rbPagos, but by due date in rb5. rb5 without filters starts with the
    // sum to fall due, with filters with the overdue one. In general mode a payment period alone,
    // or with client or kind, leads to the settled sum; together with an issue period it leads to
    // the total.
    const Row rows[] = {
        {O, "rb1", "", "lbvencidos", 'v'},
        {O, "rb1", "C", "lbvencidos", 'v'},
        {O, "rb1", "T", "lbvencidos", 'v'},
        {O, "rb1", "V", "lbvencidos", 'v'},
        {O, "rb1", "E", "lbvencidos", 'v'},
        {O, "rb1", "EV", "lbvencidos", 'v'},
        {O, "rb1", "EVC", "lbvencidos", 'v'},
        {O, "rb1", "EVT", "lbvencidos", 'v'},
        {O, "rb1", "VC", "lbvencidos", 'v'},
        {O, "rb1", "VT", "lbvencidos", 'v'},
        {O, "rb1", "EC", "lbvencidos", 'c'},
        {F, "rb2", "", "lbvencer", 'v'},
        {F, "rb2", "C", "lbvencer", 'v'},
        {F, "rb2", "T", "lbvencer", 'v'},
        {F, "rb2", "V", "lbvencer", 'v'},
        {F, "rb2", "E", "lbvencer", 'v'},
        {F, "rb2", "EV", "lbvencer", 'v'},
        {F, "rb2", "EVC", "lbvencer", 'v'},
        {F, "rb2", "EVT", "lbvencer", 'v'},
        {F, "rb2", "VC", "lbvencer", 'v'},
        {F, "rb2", "EC", "lbvencer", 'c'},
        {F, "rb2", "VT", "lbvencer", 'v'},
        {P, "rbPagos", "C", "lbliquidados", 'v'},
        {P, "rbPagos", "T", "lbliquidados", 'v'},
        {P, "rbPagos", "V", "lbliquidados", 'v'},
        {P, "rbPagos", "E", "lbliquidados", 'v'},
        {P, "rbPagos", "EV", "lbliquidados", 'v'},
        {P, "rbPagos", "EVC", "lbliquidados", 'v'},
        {P, "rbPagos", "EVT", "lbliquidados", 'v'},
        {P, "rbPagos", "VC", "lbliquidados", 'v'},
        {P, "rbPagos", "EC", "lbliquidados", 'c'},
        {P, "rbPagos", "VT", "lbliquidados", 'v'},
        {A, "rb5", "", "lbvencer", 'v'},
        {A, "rb5", "C", "lbvencidos", 'v'},
        {A, "rb5", "T", "lbvencidos", 'v'},
        {A, "rb5", "V", "lbvencidos", 'v'},
        {A, "rb5", "E", "lbvencidos", 'v'},
        {A, "rb5", "VC", "lbvencidos", 'v'},
        {A, "rb5", "EV", "lbvencidos", 'v'},
        {A, "rb5", "EVC", "lbvencidos", 'v'},
        {A, "rb5", "EVT", "lbvencidos", 'v'},
        {A, "rb5", "EC", "lbvencidos", 'v'},
        {A, "rb5", "VT", "lbvencidos", 'v'},
        {G, "geral", "P", "lbliquidados", 'p'},
        {G, "geral", "PC", "lbliquidados", 'p'},
        {G, "geral", "PT", "lbliquidados", 'p'},
        {G, "geral", "E", "lbtotal", 'e'},
        {G, "geral", "EC", "lbtotal", 'e'},
        {G, "geral", "EPC", "lbtotal", 'e'},
        {G, "geral", "ET", "lbtotal", 'e'},
        {G, "geral", "V", "lbtotal", 'v'},
        {G, "geral", "VC", "lbtotal", 'v'},
        {G, "geral", "VT", "lbtotal", 'v'},
        {G, "geral", "EV", "lbtotal", 'e'},
        {G, "geral", "EVP", "lbtotal", 'e'},
        {G, "geral", "EVPC", "lbtotal", 'e'},
        {G, "geral", "EVC", "lbtotal", 'e'},
        {G, "geral", "EVT", "lbtotal", 'e'},
        {G, "geral", "C", "lbvencidos", 'e'},
    };
    // A row added or dropped by accident shows here; change the number together with the table.
    ASSERT_EQ(std::size(rows), 59u);
    for (const Row& r : rows) {
        const QString letters = QString::fromLatin1(r.letters);
        // For example "rb1 EVC", or "rb1 none" when no filter is set. The letters must stand in
        // the order plan() writes them, so "CV" would not match "VC".
        const QString expected = QString::fromLatin1(r.name) + QLatin1Char(' ') +
                                 (letters.isEmpty() ? QStringLiteral("none") : letters);
        // Sorting by client may change the order and nothing else, so both runs expect the same
        // row and the same first sum.
        for (bool byClient : {false, true}) {
            SCOPED_TRACE(expected.toStdString() + (byClient ? " by client" : ""));
            ConsultFilters f = filled(r.mode, letters);
            f.byClient = byClient;
            const ConsultPlan p = ReceivablesConsult::plan(f);
            EXPECT_EQ(p.row, expected);
            EXPECT_EQ(p.refusal, QString());
            // Stops here if there are no sums, because front() on an empty container is undefined;
            // the check of p.list below guards its use in the same way.
            ASSERT_FALSE(p.sums.empty());
            EXPECT_EQ(p.sums.front().first, QString::fromLatin1(r.label));
            ASSERT_TRUE(p.list);
            // The order is the last line of the query and is compared whole, so an extra or
            // missing column fails.
            EXPECT_EQ(p.list->lines.last(), QString::fromLatin1(orderText(r.order, byClient)));
            // Every given filter is in the list, by its bound value.
            for (QChar c : letters) {
                // The period conditions are checked up to "between", the client and the kind with
                // their placeholders: the typed value must not stand in the query's text. T is the
                // last branch.
                const char* line = c == QLatin1Char('E')   ? "D.emissao between"
                                   : c == QLatin1Char('V') ? "D.vencto between"
                                   : c == QLatin1Char('P') ? "D.pgto between"
                                   : c == QLatin1Char('C') ? "D.cliente = :client"
                                                           : "D.tipo = :kind";
                EXPECT_TRUE(p.list->text().contains(QLatin1String(line))) << line;
            }
        }
    }
}

TEST(ReceivablesConsultPlan, RowsOfTheirOwn) {
    ConsultPlan p = ReceivablesConsult::plan(filled(ConsultMode::Overdue, QString()));
    // Only for the row without filters is this flag checked; the consult by client below is
    // checked for its charges instead.
    EXPECT_TRUE(p.closeList);
    EXPECT_TRUE(p.charges);
    EXPECT_EQ(p.rule, TotalsRule::PositiveOrZero);
    // The base date is parsed from the shop's dd/mm/yyyy text, here 20/05/2024.
    EXPECT_EQ(p.base, QDate(2024, 5, 20));

    p = ReceivablesConsult::plan(filled(ConsultMode::Overdue, QStringLiteral("C")));
    EXPECT_TRUE(p.charges);
    // With a client chosen the charges are worked out for that client's titles, and the code
    // arrives as a number, not as the typed text.
    EXPECT_EQ(p.chargesClient, 10);
    EXPECT_TRUE(p.sums.front().second.text().contains(QLatin1String("cliente = :client")));

    p = ReceivablesConsult::plan(filled(ConsultMode::Open, QString()));
    EXPECT_EQ(p.rule, TotalsRule::AllFormatted);
    EXPECT_EQ(p.sums.size(), 2u);
    // Without :base no date limits the list, so overdue titles and those still to fall due both
    // appear.
    EXPECT_FALSE(p.list->text().contains(QLatin1String(":base"))) << "every open title";

    p = ReceivablesConsult::plan(filled(ConsultMode::Open, QStringLiteral("T")));
    EXPECT_EQ(p.rule, TotalsRule::OpenParts);
    // Open titles of one kind are summed and listed without working out late charges, unlike the
    // overdue rows above.
    EXPECT_FALSE(p.charges);

    p = ReceivablesConsult::plan(filled(ConsultMode::General, QStringLiteral("C")));
    // A client alone in general mode gives the full picture with five sums, where the open titles
    // without filters have two.
    EXPECT_EQ(p.sums.size(), 5u);
}

TEST(ReceivablesConsultPlan, CombinationsNoRowHolds) {
    // The payment period outside the general mode, client with kind, and
    // the general mode with nothing filled: nothing runs.
    for (ConsultMode m :
         {ConsultMode::Overdue, ConsultMode::ToFallDue, ConsultMode::Paid, ConsultMode::Open}) {
        // An empty row name marks a combination that is not accepted.
        EXPECT_EQ(ReceivablesConsult::plan(filled(m, QStringLiteral("P"))).row, QString());
        EXPECT_EQ(ReceivablesConsult::plan(filled(m, QStringLiteral("CT"))).row, QString());
    }
    // Paid mode without filters has no row either, although the overdue, to-fall-due and open
    // modes accept that.
    EXPECT_EQ(ReceivablesConsult::plan(filled(ConsultMode::Paid, QString())).row, QString());
    EXPECT_EQ(ReceivablesConsult::plan(filled(ConsultMode::General, QString())).row, QString());

    // A client typed but not looked up yet: the label decides in rb1, so the
    // due-period row runs for every client; the general mode takes the code.
    ConsultFilters f = filled(ConsultMode::Overdue, QStringLiteral("V"));
    // Only the code is set and clientLabel stays empty; the letter C in filled() would fill both.
    f.client = QStringLiteral("10");
    EXPECT_EQ(ReceivablesConsult::plan(f).row, QStringLiteral("rb1 V"));
    f.mode = ConsultMode::General;
    // The same filters, with only the mode changed, now count as a due period with a client.
    EXPECT_EQ(ReceivablesConsult::plan(f).row, QStringLiteral("geral VC"));
}

TEST(ReceivablesConsultPlan, GeneralSearchesAndRefusals) {
    ConsultFilters f = filled(ConsultMode::General, QString());
    f.document = QStringLiteral("12");
    // Both searches are filled and the document wins; the other one takes effect only after the
    // document is cleared below.
    f.nossoNumero = QStringLiteral("99");
    ConsultPlan p = ReceivablesConsult::plan(f);
    EXPECT_EQ(p.row, QStringLiteral("geral doc"));
    // Searching by the beginning: "12" becomes the pattern "12%", bound as a value.
    EXPECT_EQ(p.list->values.value(QStringLiteral("doc")).toString(), QStringLiteral("12%"));
    EXPECT_EQ(p.order, QStringLiteral("order by D.emissao,D.vencto"));
    f.document = QStringLiteral("1_%!");
    // The characters with a meaning in LIKE, and the escape character itself, each get a "!" in
    // front: "_" becomes "!_", "%" becomes "!%" and "!" becomes "!!". The last "%" is the wildcard
    // that plan() adds.
    EXPECT_EQ(ReceivablesConsult::plan(f).list->values.value(QStringLiteral("doc")).toString(),
              QStringLiteral("1!_!%!!%"));
    f.document.clear();
    p = ReceivablesConsult::plan(f);
    EXPECT_EQ(p.row, QStringLiteral("geral nn"));
    EXPECT_EQ(p.order, QStringLiteral("order by D.N_numero,D.cliente,D.nf"));
    f.nossoNumero.clear();
    f.value = QStringLiteral("1.234,50");
    p = ReceivablesConsult::plan(f);
    EXPECT_EQ(p.row, QStringLiteral("geral valor"));
    // The dot groups thousands and the comma marks the decimals, so "1.234,50" is 1234.5.
    EXPECT_DOUBLE_EQ(p.list->values.value(QStringLiteral("value")).toDouble(), 1234.5);
    f.value = QStringLiteral("12a");
    // plan() reports a bad amount in its refusal and does not throw.
    EXPECT_EQ(
        ReceivablesConsult::plan(f).refusal,
        QStringLiteral("Vlr. Documento: '12a' não é um número válido (use o formato 1.234,56)"));

    // A period with no valid start, a blank base date, a code that is no number.
    const struct {
        ConsultMode mode;
        const char* letters;
        // Ruins one field of an otherwise valid form. The lambdas capture nothing, so they convert
        // to this plain function pointer.
        void (*spoil)(ConsultFilters&);
        // A date fails when it is blank, when the day does not exist, as 31/02/2024, or when a
        // real day is written another way, as 2024-05-20. A client fails when the code is not a
        // number, even the blank one whose label is still filled: the label picks the row, and
        // then the code cannot be read.
        const char* message;
    } refusals[] = {
        {ConsultMode::General, "E", [](ConsultFilters& f) { f.issueStart = "  /  /    "; },
         "Data Inválida!"},
        {ConsultMode::General, "V", [](ConsultFilters& f) { f.dueEnd = "31/02/2024"; },
         "Data Inválida!"},
        {ConsultMode::Overdue, "", [](ConsultFilters& f) { f.base = "  /  /    "; },
         "Data Inválida!"},
        {ConsultMode::Open, "T", [](ConsultFilters& f) { f.base = "2024-05-20"; },
         "Data Inválida!"},
        {ConsultMode::General, "C", [](ConsultFilters& f) { f.client = "12'"; },
         "Cliente não Localizado"},
        {ConsultMode::General, "C", [](ConsultFilters& f) { f.client = "1 or 1=1"; },
         "Cliente não Localizado"},
        {ConsultMode::Overdue, "VC", [](ConsultFilters& f) { f.client = " "; },
         "Cliente não Localizado"},
    };
    for (const auto& r : refusals) {
        // Built anew for each case, so one case's damage does not reach the next.
        ConsultFilters g = filled(r.mode, QString::fromLatin1(r.letters));
        r.spoil(g);
        p = ReceivablesConsult::plan(g);
        EXPECT_EQ(p.refusal, QString::fromUtf8(r.message)) << r.letters;
        // With neither sums nor a list, a refused plan holds no query that could be run by
        // mistake.
        EXPECT_TRUE(p.sums.empty());
        EXPECT_FALSE(p.list);
    }
    // The paid mode does not read the base date.
    ConsultFilters paid = filled(ConsultMode::Paid, QStringLiteral("T"));
    // The same blank date that is refused for the overdue mode above. The kind is filled because
    // paid mode has no row without a filter.
    paid.base = QStringLiteral("  /  /    ");
    EXPECT_EQ(ReceivablesConsult::plan(paid).refusal, QString());
}

} // namespace
