// Which row of accepted filter combinations a consult runs.
#include "payables/PayablesConsult.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Each letter of given fills one filter, or both ends of one period, so "EVN" means issue period,
// due period and a supplier with its name. An empty string leaves the filters as constructed, and
// a letter with no case is silently skipped, so a mistyped letter tests a smaller combination than
// it seems to. F and N write the same supplier code and differ only in the label.
PayablesFilters filled(PayablesMode mode, const char* given) {
    PayablesFilters f;
    f.mode = mode;
    for (const char* c = given; *c; ++c) {
        switch (*c) {
        case 'E':
            f.issueStart = QStringLiteral("01/03/2024");
            f.issueEnd = QStringLiteral("31/03/2024");
            break;
        case 'V':
            f.dueStart = QStringLiteral("01/04/2024");
            f.dueEnd = QStringLiteral("30/04/2024");
            break;
        case 'P':
            f.payStart = QStringLiteral("01/03/2024");
            f.payEnd = QStringLiteral("31/03/2024");
            break;
        case 'F':
            f.supplier = QStringLiteral("20");
            break;
        case 'N':
            f.supplier = QStringLiteral("20");
            // The label is what a finished supplier lookup leaves behind. Some rows need it:
            // Overdue with "EN" runs row 10, while "EF", the same code without a name, falls back
            // to row 6.
            f.supplierLabel = QStringLiteral("FORNEC LTDA");
            break;
        case 'A':
            f.plan = QStringLiteral("3");
            break;
        case 'K':
            f.kind = QStringLiteral("DP - DUPLICATA");
            break;
        case 'D':
            f.document = QStringLiteral("NF");
            break;
        case 'X':
            // Typed the Brazilian way, with a dot for thousands and a comma for decimals;
            // ValuesAreBound expects it to arrive as the number 1234.50.
            f.value = QStringLiteral("1.234,50");
            break;
        case 'Z':
            f.authorization = QStringLiteral("S");
            break;
        case 'L':
            f.vale = true;
            break;
        }
    }
    return f;
}

// One line of the expected table: the mode and filters going in, then the row number, order and
// sum labels the plan must come back with. Row numbers start again at 1 in every mode.
struct Case {
    PayablesMode mode;
    const char* given;
    int row;
    char order;         // 'v' due date and name, 'e' issue date, 'p' payment date
    const char* labels; // the labels the sums write, in order
};

const QString kOrders[] = {QStringLiteral("order by D.vencto,nome"),
                           QStringLiteral("order by D.emissao"), QStringLiteral("order by D.pgto")};

// Any letter other than 'v' and 'e' yields the payment order, so a wrong letter in the table shows
// up as a mismatch against D.pgto and not as an error here.
QString orderOf(char c) {
    return c == 'v' ? kOrders[0] : c == 'e' ? kOrders[1] : kOrders[2];
}

// Plans every combination that has a row and compares the plan's fields with the table. Only the
// plan is inspected; no statement is run, so the test needs no database.
TEST(PayablesConsultPlan, EveryRowOfTheTable) {
    using M = PayablesMode;
    const char* v1 = "lbvencidos";
    const char* v2 = "lbvencer";
    // Labels are compared as one joined string, so their order counts. Open without filters writes
    // the same two labels the other way round, which is why that row spells them out instead of
    // using this constant.
    const char* open = "lbvencidos lbvencer";
    const char* paid = "lbliquidados";
    const char* total = "lbtotal";
    // Used once, for General with a supplier alone (row 18); the other General rows expect a
    // single label.
    const char* five = "lbvencidos lbvencer lbaberto lbliquidados lbtotal";
    // The order may differ between modes for the same filters: "E" sorts by issue date under
    // Overdue but by due date under ToFallDue.
    std::vector<Case> cases = {
        {M::Overdue, "", 1, 'v', v1},
        {M::Overdue, "A", 2, 'v', ""},
        {M::Overdue, "F", 3, 'v', ""},
        {M::Overdue, "K", 4, 'v', ""},
        {M::Overdue, "V", 5, 'v', ""},
        {M::Overdue, "E", 6, 'e', ""},
        {M::Overdue, "EV", 7, 'v', ""},
        {M::Overdue, "EVN", 8, 'v', ""},
        {M::Overdue, "EVK", 9, 'v', ""},
        {M::Overdue, "EN", 10, 'e', ""},
        {M::Overdue, "EK", 11, 'e', ""},
        {M::Overdue, "VN", 12, 'v', ""},
        {M::Overdue, "VK", 13, 'v', ""},
        {M::ToFallDue, "", 1, 'v', v2},
        {M::ToFallDue, "A", 2, 'v', ""},
        {M::ToFallDue, "F", 3, 'v', ""},
        {M::ToFallDue, "K", 4, 'v', ""},
        {M::ToFallDue, "V", 5, 'v', ""},
        {M::ToFallDue, "E", 6, 'v', ""},
        {M::ToFallDue, "EV", 7, 'v', ""},
        {M::ToFallDue, "EVN", 8, 'v', ""},
        {M::ToFallDue, "EVK", 9, 'v', ""},
        {M::ToFallDue, "EN", 10, 'v', ""},
        {M::ToFallDue, "EK", 11, 'v', ""},
        {M::ToFallDue, "VN", 12, 'v', ""},
        {M::ToFallDue, "VK", 13, 'v', ""},
        {M::Open, "", 1, 'v', "lbvencer lbvencidos"},
        {M::Open, "F", 2, 'v', open},
        {M::Open, "K", 3, 'v', open},
        {M::Open, "A", 4, 'v', open},
        {M::Open, "VA", 5, 'v', open},
        {M::Open, "V", 6, 'v', open},
        {M::Open, "VF", 7, 'v', open},
        {M::Open, "VK", 8, 'v', open},
        {M::Open, "EK", 9, 'v', open},
        {M::General, "P", 1, 'p', paid},
        {M::General, "PA", 2, 'p', paid},
        {M::General, "PF", 3, 'p', paid},
        {M::General, "PK", 4, 'p', paid},
        {M::General, "E", 5, 'e', total},
        {M::General, "EL", 6, 'e', total},
        {M::General, "EF", 7, 'e', total},
        {M::General, "EPF", 8, 'e', total},
        {M::General, "EK", 9, 'e', total},
        {M::General, "V", 10, 'v', total},
        {M::General, "VA", 11, 'v', total},
        {M::General, "VF", 12, 'v', total},
        {M::General, "VK", 13, 'v', total},
        {M::General, "EV", 14, 'e', total},
        {M::General, "EVP", 15, 'e', total},
        {M::General, "EVPF", 16, 'e', total},
        {M::General, "EVF", 17, 'e', total},
        {M::General, "F", 18, 'v', five},
        {M::General, "X", 19, 'e', total},
        {M::General, "EPK", 20, 'e', total},
        {M::General, "D", 21, 'e', total},
        {M::General, "Z", 22, 'e', total},
    };
    // 13 overdue, 13 to fall due, 9 open and 22 general rows make 57. A row added to or dropped
    // from the table must change this number too, so none disappears unnoticed.
    ASSERT_EQ(cases.size(), 57u);
    // Indexed by the numeric value of the mode, so this order must follow the enumerators' values
    // 0 to 3. Open with row 4, for example, is expected as "rb5 4".
    const QString names[] = {QStringLiteral("rb1"), QStringLiteral("rb2"), QStringLiteral("rb5"),
                             QStringLiteral("geral")};
    for (const Case& c : cases) {
        const PayablesPlan p = PayablesConsult::plan(filled(c.mode, c.given));
        const QString expected =
            names[static_cast<int>(c.mode)] + QLatin1Char(' ') + QString::number(c.row);
        // The checks below are EXPECTs, so the loop goes on after a mismatch and this trace tells
        // which combination each failure belongs to.
        SCOPED_TRACE(expected.toStdString() + " given " + c.given);
        EXPECT_EQ(p.row, expected);
        EXPECT_EQ(p.order, orderOf(c.order));
        // The order is checked in the statement as well as in the plan's own field: it has to be
        // the last line of the list, since SQL accepts no filter after it.
        EXPECT_EQ(p.list.lines.last(), orderOf(c.order));
        QStringList labels;
        // Sums without a label are left out, so "" in the table means that no sum writes a label,
        // not that the plan has no sums.
        for (const auto& [label, statement] : p.sums)
            if (!label.isEmpty())
                labels << label;
        EXPECT_EQ(labels.join(QLatin1Char(' ')), QString::fromLatin1(c.labels));
        // True only for the first row of Overdue, ToFallDue and Open, the consult without filters.
        // General's row 1 is the payment period, a filtered consult, and expects false.
        EXPECT_EQ(p.ownSteps, c.row == 1 && c.mode != M::General);
        // The filtered rows of this mode expect no labelled sum, so the way their totals are made
        // is checked through this field instead. Row 1 has a label and its totals kind is not
        // compared.
        if (c.mode == M::Overdue && c.row > 1) {
            EXPECT_EQ(p.totals, PayablesTotals::OverdueClose);
        }
        if (c.mode == M::ToFallDue && c.row > 1) {
            EXPECT_EQ(p.totals, PayablesTotals::DueClose);
        }
    }
}

// Covers the edges of the table: combinations that match no row, the notice shown for them, and
// filters that are filled in but do not take part in the row chosen.
TEST(PayablesConsultPlan, CombinationsWithoutRowAndIgnoredFilters) {
    using M = PayablesMode;
    // No row: nothing runs.
    for (const auto& [mode, given] : std::vector<std::pair<M, const char*>>{{M::Overdue, "NK"},
                                                                            {M::Overdue, "P"},
                                                                            {M::ToFallDue, "P"},
                                                                            {M::Open, "E"},
                                                                            {M::General, ""},
                                                                            {M::General, "NK"},
                                                                            {M::Open, "NK"}})
        EXPECT_TRUE(PayablesConsult::plan(filled(mode, given)).row.isEmpty()) << given;
    // Why nothing is listed: the general option alone names the filters that
    // list by themselves; other combinations have no consult.
    EXPECT_EQ(PayablesConsult::unmatchedNotice(filled(M::General, "")),
              QStringLiteral("Na opção Geral, preencha ao menos um filtro: Emissão, Vencimento, "
                             "Pagamento, Fornecedor, Documento, Vlr. Doc. ou Autorização"));
    // With something filled in, the notice no longer lists the filters to choose from; it says
    // that this combination is not consulted. The mode's caption is part of the text, as the next
    // check shows for another mode.
    EXPECT_EQ(PayablesConsult::unmatchedNotice(filled(M::General, "NK")),
              QStringLiteral("A opção Geral não consulta esta combinação de filtros"));
    EXPECT_EQ(PayablesConsult::unmatchedNotice(filled(M::ToFallDue, "P")),
              QStringLiteral("A opção À Vencer não consulta esta combinação de filtros"));
    // Overdue with a supplier and a management account: row 3 ignores the account.
    const PayablesPlan p = PayablesConsult::plan(filled(M::Overdue, "FA"));
    // The same row that "F" alone gets. The account must neither change the row nor leave a
    // condition on plconta in the statement.
    EXPECT_EQ(p.row, QStringLiteral("rb1 3"));
    EXPECT_FALSE(p.list.text().contains(QStringLiteral("plconta")));
    // A supplier typed but never looked up: the name rows do not see it.
    EXPECT_EQ(PayablesConsult::plan(filled(M::Overdue, "EF")).row, QStringLiteral("rb1 6"));
    // General with an issue period, a supplier and the vale box: row 7, no vale line.
    const PayablesPlan g = PayablesConsult::plan(filled(M::General, "EFL"));
    // "EL" alone is row 6 and "EF" row 7; with all three filled in, the supplier row wins and the
    // vale box adds no condition.
    EXPECT_EQ(g.row, QStringLiteral("geral 7"));
    EXPECT_FALSE(g.list.text().contains(QStringLiteral("vale")));
}

// What the clerk types must reach the statement as a bound value and never as part of its text;
// what cannot be read is refused before any row is chosen.
TEST(PayablesConsultPlan, ValuesAreBound) {
    PayablesFilters f = filled(PayablesMode::General, "X");
    PayablesPlan p = PayablesConsult::plan(f);
    EXPECT_EQ(p.list.values, QVariantList{1234.50});
    EXPECT_TRUE(p.list.text().contains(QStringLiteral("(D.valor = ?)")));

    f = filled(PayablesMode::General, "D");
    f.document = QStringLiteral("10%_'");
    p = PayablesConsult::plan(f);
    // The typed % and _ each get a ! in front, so they count as plain characters, and one bare %
    // is added at the end to match documents beginning with the text. The quote stays as it is
    // because the value is bound.
    EXPECT_EQ(p.list.values, QVariantList{QStringLiteral("10!%!_'%")});

    // Every case starts from valid filters and spoils one field, so the refusal can only come from
    // that field. "2O" ends in the letter O, "12.50" uses the dot as a decimal mark, the blank
    // date mask stands beside a filled end date, and 31 February does not exist.
    const struct {
        const char* given;
        QString PayablesFilters::*field;
        const char* text;
        const char* refusal;
    } bad[] = {
        {"F", &PayablesFilters::supplier, "2O", "Fornecedor não Localizado"},
        {"X", &PayablesFilters::value, "12a",
         "Vlr. Doc.: '12a' não é um número válido (use o formato 1.234,56)"},
        {"X", &PayablesFilters::value, "12.50",
         "Vlr. Doc.: '12.50' não é um número válido (use o formato 1.234,56)"},
        {"E", &PayablesFilters::issueStart, "  /  /    ", "Data Inválida!"},
        {"P", &PayablesFilters::payEnd, "31/02/2024", "Data Inválida!"},
    };
    for (const auto& b : bad) {
        PayablesFilters x = filled(PayablesMode::General, b.given);
        // Member access binds tighter than .*, so this writes the field of x that b.field points
        // to.
        x.*b.field = QString::fromLatin1(b.text);
        const PayablesPlan r = PayablesConsult::plan(x);
        EXPECT_EQ(r.refusal, QString::fromUtf8(b.refusal)) << b.given;
        EXPECT_TRUE(r.row.isEmpty());
    }
}

} // namespace
