/*
 * Turns the filters of the payables consultation into SQL and fills the totals and the list from
 * it. plan finds the first table row whose given and empty filters fit, and whereOf turns that
 * row's condition letters into WHERE lines with their values in the same order. run then takes the
 * plan: it updates charges where the row asks for it, reads each sum through the shared
 * dm_.TotalDocPagar, formats the totals and opens the list in dm_.DocPagarGeral. Typed values that
 * cannot be used give a refusal, and combinations without a row give a notice; neither runs a
 * query.
 */
#include "payables/PayablesConsult.h"
#include "data/Tdm.h"
#include "payables/PayableCharges.h"
#include "platform/db/LikePattern.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"

namespace qv {

namespace {

// These lines end the statements built on selectLines, so they can use its alias D and its column
// nome.
const QString kVn = QStringLiteral("order by D.vencto,nome");
const QString kEm = QStringLiteral("order by D.emissao");
const QString kPg = QStringLiteral("order by D.pgto");

// One accepted combination: the filters that must be given and those that
// must be empty (letters E V P F N A K D X Z L), the conditions of its
// queries, the sum column, the label of a general row and the order line.
struct Row {
    // Becomes part of the plan's row name together with the mode, as in "rb5 4".
    int number;
    // Letters found in neither this list nor the next are not looked at when the row is matched.
    // "N" asks for the supplier's name label, while the condition "F" it leads to filters by the
    // supplier's code.
    const char* given;
    const char* empty;
    const char* conditions; // besides the mode's status
    const char* sum;        // "valor", "valorpago", "five", "own"
    const char* label;
    const QString* order;
};

// Vencidas; À Vencer has the same rows, every list ordered by due date.
const std::vector<Row> kDueRows = {
    {1, "", "EVPFAK", "", "own", "", &kVn},     {2, "A", "EVPFK", "A", "valor", "", &kVn},
    {3, "F", "EVPK", "F", "valor", "", &kVn},   {4, "K", "EVPN", "K", "valor", "", &kVn},
    {5, "V", "EPNK", "V", "valor", "", &kVn},   {6, "E", "VPNK", "E", "valor", "", &kEm},
    {7, "EV", "PNK", "EV", "valor", "", &kVn},  {8, "EVN", "PK", "EVF", "valor", "", &kVn},
    {9, "EVK", "PN", "EVK", "valor", "", &kVn}, {10, "EN", "VPK", "EF", "valor", "", &kEm},
    {11, "EK", "VPN", "EK", "valor", "", &kEm}, {12, "VN", "EPK", "VF", "valor", "", &kVn},
    {13, "VK", "EPN", "VK", "valor", "", &kVn},
};

// The sum "open" is not a column: it makes plan build two sums of valor, one for overdue titles
// and one for those still to fall due.
const std::vector<Row> kOpenRows = {
    {1, "", "EVPFAK", "", "own", "", &kVn},      {2, "F", "EVPAK", "F", "open", "", &kVn},
    {3, "K", "EVPFA", "K", "open", "", &kVn},    {4, "A", "PEVFDXK", "A", "open", "", &kVn},
    {5, "VA", "PEFDXK", "VA", "open", "", &kVn}, {6, "V", "EPAFK", "V", "open", "", &kVn},
    {7, "VF", "EPAK", "VF", "open", "", &kVn},   {8, "VK", "EPFA", "VK", "open", "", &kVn},
    {9, "EK", "VPFA", "EK", "open", "", &kVn},
};

// Rows filtered by payment date without an issue or due period sum valorpago under lbliquidados.
// Once the issue date is also given, valor is summed under lbtotal instead. The "five" row fills
// the five labels at once.
const std::vector<Row> kGeneralRows = {
    {1, "P", "EVAFDXK", "QP", "valorpago", "lbliquidados", &kPg},
    {2, "PA", "EVFDXK", "QPA", "valorpago", "lbliquidados", &kPg},
    {3, "PF", "EVDXK", "QPF", "valorpago", "lbliquidados", &kPg},
    {4, "PK", "EVFDX", "QPK", "valorpago", "lbliquidados", &kPg},
    {5, "E", "PVFLDXK", "E", "valor", "lbtotal", &kEm},
    {6, "EL", "PVFDXK", "EL", "valor", "lbtotal", &kEm},
    {7, "EF", "PVDXK", "EF", "valor", "lbtotal", &kEm},
    {8, "EPF", "VDXK", "EPF", "valor", "lbtotal", &kEm},
    {9, "EK", "PVFDX", "EK", "valor", "lbtotal", &kEm},
    {10, "V", "PEDXAFK", "V", "valor", "lbtotal", &kVn},
    {11, "VA", "PEDXFK", "VA", "valor", "lbtotal", &kVn},
    {12, "VF", "PEDXK", "VF", "valor", "lbtotal", &kVn},
    {13, "VK", "PEDXF", "VK", "valor", "lbtotal", &kVn},
    {14, "EV", "PFDXK", "EV", "valor", "lbtotal", &kEm},
    {15, "EVP", "FDXK", "EVP", "valor", "lbtotal", &kEm},
    {16, "EVPF", "DXK", "EVPF", "valor", "lbtotal", &kEm},
    {17, "EVF", "PDXK", "EVF", "valor", "lbtotal", &kEm},
    {18, "F", "PEVDXK", "F", "five", "", &kVn},
    {19, "X", "PEVFDK", "X", "valor", "lbtotal", &kEm},
    {20, "EPK", "VFDX", "EPK", "valor", "lbtotal", &kEm},
    {21, "D", "PEVFXK", "D", "valor", "lbtotal", &kEm},
    {22, "Z", "PEVFDXK", "Z", "valor", "lbtotal", &kEm},
};

// A period counts as given by its end date alone; its start is checked later, in Where::period. A
// letter without a case is never given.
bool given(const PayablesFilters& f, QChar letter) {
    switch (letter.toLatin1()) {
    case 'E':
        return !fields::blankDate(f.issueEnd);
    case 'V':
        return !fields::blankDate(f.dueEnd);
    case 'P':
        return !fields::blankDate(f.payEnd);
    case 'F':
        return !f.supplier.trimmed().isEmpty();
    case 'N':
        return !f.supplierLabel.trimmed().isEmpty();
    case 'A':
        return !f.plan.isEmpty();
    case 'K':
        return !f.kind.isEmpty();
    case 'D':
        return !f.document.isEmpty();
    case 'X':
        return !f.value.isEmpty();
    case 'Z':
        return !f.authorization.isEmpty();
    case 'L':
        return f.vale;
    default:
        return false;
    }
}

// A row fits when its given letters are filled and its empty ones are not. With "EV" and "PNK",
// issue and due dates fit, but adding a kind rules the row out.
bool matches(const PayablesFilters& f, const Row& r) {
    for (const char* c = r.given; *c; ++c)
        if (!given(f, QLatin1Char(*c)))
            return false;
    for (const char* c = r.empty; *c; ++c)
        if (given(f, QLatin1Char(*c)))
            return false;
    return true;
}

const QString kJoin = QStringLiteral("where (D.fornecedor=F.codigo)");

// The WHERE lines and their values for a list of condition letters; a
// refusal when a typed value is unusable.
struct Where {
    // When this is set, lines and values stop at the condition that failed, so callers must test
    // it before they build a statement.
    QString refusal;
    QStringList lines;
    QVariantList values;

    // Both ends must be valid dates. An end date with a blank start is enough to match a row, and
    // is then refused here. The period includes both its days.
    bool period(const QString& start, const QString& end, const QString& line) {
        const QDate s = DateOfText(start), e = DateOfText(end);
        if (!s.isValid() || !e.isValid()) {
            refusal = QStringLiteral("Data Inválida!");
            return false;
        }
        // Line and values are added together because values are bound by position: the nth
        // question mark takes the nth value.
        lines << line;
        values << s << e;
        return true;
    }
};

// Works through the letters in order, so "OBF" gives the open, overdue and supplier conditions
// after the join. Only E, V, P, F and X can refuse; the status letters O, Q, B and U take no typed
// value.
Where whereOf(const PayablesFilters& f, const QString& conditions) {
    Where w;
    w.lines << kJoin;
    for (const QChar c : conditions) {
        switch (c.toLatin1()) {
        case 'O':
            w.lines << QStringLiteral("and (D.pgto is null)");
            break;
        case 'Q':
            w.lines << QStringLiteral("and (D.pgto is not null)");
            break;
        case 'B':
            w.lines << QStringLiteral("and (D.vencto<CURDATE())");
            break;
        // A title due today belongs here and not with the overdue ones, so the two conditions
        // never take the same title.
        case 'U':
            w.lines << QStringLiteral("and (D.vencto>=CURDATE())");
            break;
        case 'E':
            if (!w.period(f.issueStart, f.issueEnd,
                          QStringLiteral("and (D.emissao between ? and ?)")))
                return w;
            break;
        case 'V':
            if (!w.period(f.dueStart, f.dueEnd, QStringLiteral("and (D.vencto between ? and ?)")))
                return w;
            break;
        case 'P':
            if (!w.period(f.payStart, f.payEnd, QStringLiteral("and (D.pgto between ? and ?)")))
                return w;
            break;
        // The code must be a whole number once trimmed; "12a" is refused rather than read as 12.
        case 'F': {
            bool ok = false;
            const int code = f.supplier.trimmed().toInt(&ok);
            if (!ok) {
                w.refusal = QStringLiteral("Fornecedor não Localizado");
                return w;
            }
            w.lines << QStringLiteral("and (D.fornecedor = ?)");
            w.values << code;
            break;
        }
        // Matches by prefix, so choosing a plan account also brings the accounts whose keys begin
        // with it. Wildcards in the filter text are escaped with the character the line declares.
        case 'A':
            w.lines << QStringLiteral("and (D.plconta like ? escape '!')");
            w.values << LikeEscaped(f.plan) + QLatin1Char('%');
            break;
        case 'K':
            w.lines << QStringLiteral("and (D.tipo = ?)");
            w.values << f.kind.left(2);
            break;
        case 'D':
            w.lines << QStringLiteral("and (D.doc like ? escape '!')");
            w.values << LikeEscaped(f.document) + QLatin1Char('%');
            break;
        // The refusal has to be tested first: the dereference below relies on the text being a
        // number.
        case 'X': {
            w.refusal = TypedMoneyRefusal(QStringLiteral("Vlr. Doc."), f.value);
            if (!w.refusal.isEmpty())
                return w;
            w.lines << QStringLiteral("and (D.valor = ?)");
            w.values << *BrazilianNumber(f.value);
            break;
        }
        case 'Z':
            w.lines << QStringLiteral("and (D.Autorizado = ?)");
            w.values << f.authorization;
            break;
        case 'L':
            w.lines << QStringLiteral("and (D.vale ='S')");
            break;
        default:
            break;
        }
    }
    return w;
}

// The column name is put into the SQL text itself, so it must come from the row tables and never
// from a filter. The supplier join is kept although only D is summed, so the sum covers the same
// titles as the list.
PayablesStatement sumOf(const QString& column, const Where& w) {
    PayablesStatement s;
    s.lines
        << QStringLiteral("select sum(D.%1) as total from fornecedores F, docpagar D").arg(column)
        << w.lines;
    s.values = w.values;
    return s;
}

// The order line must come last, after the WHERE lines.
PayablesStatement listOf(const Where& w, const QString& order) {
    PayablesStatement s;
    s.lines = PayablesConsult::selectLines();
    s.lines << w.lines << order;
    s.values = w.values;
    return s;
}

// The unfiltered rows' sums read the titles alone.
PayablesStatement ownSum(const QString& column, const QString& due) {
    // The second argument is the comparison itself: "<" yields (vencto<CURDATE()) for overdue
    // titles and ">=" yields the rest of the open ones.
    PayablesStatement s;
    s.lines << QStringLiteral("select sum(%1) as total from docpagar").arg(column)
            << QStringLiteral("where (pgto is null) and (vencto%1CURDATE())").arg(due);
    return s;
}

} // namespace

// run blanks these labels before it fills in sums, so a total the chosen row does not produce
// shows as empty and not as left from an earlier search.
const QStringList& PayablesConsult::totalLabels() {
    static const QStringList labels{QStringLiteral("lbvencidos"), QStringLiteral("lbvencer"),
                                    QStringLiteral("lbaberto"), QStringLiteral("lbliquidados"),
                                    QStringLiteral("lbtotal")};
    return labels;
}

// Ends with the FROM line, without a condition, so the join in kJoin must follow or each supplier
// would be paired with each title.
QStringList PayablesConsult::selectLines() {
    return {QStringLiteral("select F.nome,D.doc,D.emissao,D.vencto,D.valor,"),
            QStringLiteral("D.tipo,D.localcob,D.cod,D.atraso,D.valoratraso,D.juros1,D.multa1,"),
            QStringLiteral("D.pgto,D.obs,D.valorpago,D.percjuros,D.multa,D.juros,D.desconto,"
                           "D.Autorizado,D.DataAutorizacao,D.AutorizadoPor"),
            QStringLiteral("from fornecedores F, docpagar D")};
}

// Only builds the statements; run executes them. Without a matching row it returns an empty row
// name and no refusal, which run answers with a notice.
PayablesPlan PayablesConsult::plan(const PayablesFilters& f) {
    PayablesPlan p;
    const std::vector<Row>* rows = &kGeneralRows;
    QString modeName = QStringLiteral("geral");
    QString status;
    if (f.mode == PayablesMode::Overdue) {
        rows = &kDueRows;
        modeName = QStringLiteral("rb1");
        status = QStringLiteral("OB");
    } else if (f.mode == PayablesMode::ToFallDue) {
        rows = &kDueRows;
        modeName = QStringLiteral("rb2");
        status = QStringLiteral("OU");
    } else if (f.mode == PayablesMode::Open) {
        rows = &kOpenRows;
        modeName = QStringLiteral("rb5");
    }
    const Row* row = nullptr;
    // The first fitting row wins, so a row added earlier in a table can take combinations from
    // those after it.
    for (const Row& r : *rows)
        if (matches(f, r)) {
            row = &r;
            break;
        }
    if (!row)
        return p;
    p.row = modeName + QLatin1Char(' ') + QString::number(row->number);
    const QString sum = QString::fromLatin1(row->sum);
    const QString conditions = QString::fromLatin1(row->conditions);
    // Overdue and to-fall-due share a table, but the latter replaces the table's order with the
    // due date in each of its rows.
    p.order = f.mode == PayablesMode::ToFallDue ? kVn : *row->order;

    // The rows without filters. They skip whereOf, so nothing here can be refused, and they ask
    // run to work on the charges before reading.
    if (sum == QLatin1String("own")) {
        p.ownSteps = true;
        Where open;
        open.lines << kJoin << QStringLiteral("and (D.pgto is null)");
        if (f.mode == PayablesMode::Overdue) {
            p.overdueCharges = true;
            p.totals = PayablesTotals::OverdueOwn;
            p.sums.push_back({QStringLiteral("lbvencidos"),
                              ownSum(QStringLiteral("valoratraso"), QStringLiteral("<"))});
            open.lines << QStringLiteral("and (D.vencto<CURDATE())");
        } else if (f.mode == PayablesMode::ToFallDue) {
            p.dueCharges = true;
            p.totals = PayablesTotals::DueOwn;
            p.sums.push_back({QStringLiteral("lbvencer"),
                              ownSum(QStringLiteral("valor"), QStringLiteral(">="))});
            open.lines << QStringLiteral("and (D.vencto>=CURDATE())");
        } else {
            p.overdueCharges = p.dueCharges = true;
            p.totals = PayablesTotals::OpenOwn;
            p.sums.push_back({QStringLiteral("lbvencer"),
                              ownSum(QStringLiteral("valor"), QStringLiteral(">="))});
            p.sums.push_back({QStringLiteral("lbvencidos"),
                              ownSum(QStringLiteral("valor"), QStringLiteral("<"))});
        }
        p.order = kVn;
        p.list = listOf(open, kVn);
        return p;
    }

    // Empties the row name and the sums, leaving a refused plan with nothing to run but its
    // message.
    const auto fail = [&](const Where& w) {
        p.refusal = w.refusal;
        p.row.clear();
        p.sums.clear();
        return p;
    };
    if (sum == QLatin1String("open")) {
        // One test of the refusal covers the three statements: they differ only in status letters,
        // which cannot refuse, so the typed filters give the same result each time.
        const Where overdue = whereOf(f, QStringLiteral("OB") + conditions);
        if (!overdue.refusal.isEmpty())
            return fail(overdue);
        p.totals = PayablesTotals::OpenParts;
        p.sums.push_back({QStringLiteral("lbvencidos"), sumOf(QStringLiteral("valor"), overdue)});
        p.sums.push_back(
            {QStringLiteral("lbvencer"),
             sumOf(QStringLiteral("valor"), whereOf(f, QStringLiteral("OU") + conditions))});
        p.list = listOf(whereOf(f, QStringLiteral("O") + conditions), p.order);
        return p;
    }
    if (sum == QLatin1String("five")) {
        const Where all = whereOf(f, conditions);
        if (!all.refusal.isEmpty())
            return fail(all);
        const QString valor = QStringLiteral("valor");
        // With 100 overdue, 50 to fall due and 30 settled, the sums are 100, 50, 150, 30 and 180.
        // As above, the test on the unrestricted conditions stands for the others.
        p.sums.push_back({QStringLiteral("lbvencidos"),
                          sumOf(valor, whereOf(f, QStringLiteral("OB") + conditions))});
        p.sums.push_back({QStringLiteral("lbvencer"),
                          sumOf(valor, whereOf(f, QStringLiteral("OU") + conditions))});
        p.sums.push_back({QStringLiteral("lbaberto"),
                          sumOf(valor, whereOf(f, QStringLiteral("O") + conditions))});
        p.sums.push_back({QStringLiteral("lbliquidados"),
                          sumOf(valor, whereOf(f, QStringLiteral("Q") + conditions))});
        p.sums.push_back({QStringLiteral("lbtotal"), sumOf(valor, all)});
        p.list = listOf(all, p.order);
        return p;
    }
    // The mode's status goes in front: overdue with "EVF" becomes "OBEVF". In general mode the
    // status is empty, so open and settled titles both count unless the row itself has Q.
    const Where w = whereOf(f, status + conditions);
    if (!w.refusal.isEmpty())
        return fail(w);
    if (f.mode == PayablesMode::General) {
        p.sums.push_back({QString::fromLatin1(row->label), sumOf(sum, w)});
    } else {
        // The sum gets an empty label because its figure goes to two labels; run picks them from
        // the totals kind.
        p.totals = f.mode == PayablesMode::Overdue ? PayablesTotals::OverdueClose
                                                   : PayablesTotals::DueClose;
        p.sums.push_back({QString(), sumOf(sum, w)});
    }
    p.list = listOf(w, p.order);
    return p;
}

// The shared datasets take named parameters: every "?" becomes ":p<n>".
void PayablesConsult::open(Query& q, const PayablesStatement& s) {
    QStringList lines;
    // Counts on across the lines, so a second period continues with :p2 and :p3 and the names keep
    // the order of the values. Question marks typed by the clerk are not affected, as they travel
    // in the values.
    int n = 0;
    for (const QString& line : s.lines) {
        QString named;
        for (const QChar c : line) {
            if (c == QLatin1Char('?'))
                named += QStringLiteral(":p%1").arg(n++);
            else
                named += c;
        }
        lines << named;
    }
    Tdm::reopenOn(q, lines, s.values);
}

// Goes from the most specific advice to the least: a period with only its start, then no filter at
// all, then a combination without a row.
QString PayablesConsult::unmatchedNotice(const PayablesFilters& f) {
    bool anyFilter = false;
    for (const QChar letter : QStringLiteral("EVPFNAKDXZL"))
        anyFilter = anyFilter || given(f, letter);
    // A period filters by its end: a start that shows a date (entering it
    // proposes today) is no filter alone, and the clerk is told so rather
    // than asked for a filter beside the date shown.
    const std::pair<const QString*, const char*> starts[] = {
        {&f.issueStart, "Emissão"}, {&f.dueStart, "Vencimento"}, {&f.payStart, "Pagamento"}};
    for (const auto& [start, period] : starts)
        if (f.mode == PayablesMode::General && !anyFilter && !fields::blankDate(*start))
            return QStringLiteral("Na opção Geral, preencha também a data final de %1")
                .arg(QString::fromUtf8(period));
    if (f.mode == PayablesMode::General && !anyFilter)
        return QStringLiteral("Na opção Geral, preencha ao menos um filtro: Emissão, Vencimento, "
                              "Pagamento, Fornecedor, Documento, Vlr. Doc. ou Autorização");
    // The other three modes have a row for the case where E, V, P, F, A and K are all empty, so
    // they come here only with at least one of those filled.
    QString option = QStringLiteral("Geral");
    if (f.mode == PayablesMode::Overdue)
        option = QStringLiteral("Vencidas");
    else if (f.mode == PayablesMode::ToFallDue)
        option = QStringLiteral("À Vencer");
    else if (f.mode == PayablesMode::Open)
        option = QStringLiteral("Em Aberto");
    return QStringLiteral("A opção %1 não consulta esta combinação de filtros").arg(option);
}

PayablesConsult::Result PayablesConsult::run(const PayablesFilters& filters) {
    Result result;
    const PayablesPlan p = plan(filters);
    // Leaves before the labels are put into totals and before any charge is touched.
    if (!p.refusal.isEmpty()) {
        result.refusal = p.refusal;
        return result;
    }
    for (const QString& label : totalLabels())
        result.totals.insert(label, QString());
    if (p.row.isEmpty()) {
        result.notice = unmatchedNotice(filters);
        return result;
    }
    result.ran = true;
    result.clearFields = p.ownSteps;
    // Both calls must stay ahead of the sums and the list, which read the titles as these calls
    // leave them.
    PayableCharges charges(dm_);
    if (p.dueCharges)
        charges.resetDueCharges();
    if (p.overdueCharges)
        charges.updateOverdue(Clock::today());

    QMap<QString, double> sums;
    // The statements share one dataset, so each result is read and closed before the next is
    // opened.
    for (const auto& [label, statement] : p.sums) {
        Query& total = dm_.TotalDocPagar;
        open(total, statement);
        sums.insert(label, total.fieldByName(QStringLiteral("total")).asFloat());
        total.close();
    }
    // A label without a sum, or with a negative one, counts as zero.
    const auto positive = [&](const QString& label) {
        const double v = sums.value(label);
        return v > 0 ? v : 0.0;
    };
    auto& t = result.totals;
    const QString vencidos = QStringLiteral("lbvencidos"), vencer = QStringLiteral("lbvencer"),
                  aberto = QStringLiteral("lbaberto");
    switch (p.totals) {
    case PayablesTotals::Labels:
        // A sum of zero or less shows as blank here.
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            t[it.key()] = it.value() > 0 ? FormatMoney(it.value()) : QString();
        break;
    case PayablesTotals::OverdueClose:
    case PayablesTotals::DueClose: {
        // The single sum stored under the empty label fills both the mode's own label and
        // lbaberto; at zero both stay blank.
        const double v = sums.value(QString());
        if (v > 0) {
            t[p.totals == PayablesTotals::OverdueClose ? vencidos : vencer] = FormatMoney(v);
            t[aberto] = FormatMoney(v);
        }
        break;
    }
    case PayablesTotals::OverdueOwn: {
        // With nothing overdue, lbvencidos shows a zero while lbaberto stays blank.
        const double v = sums.value(vencidos);
        t[vencidos] = v > 0 ? FormatMoney(v) : QStringLiteral("0.00");
        if (v > 0)
            t[aberto] = FormatMoney(v);
        break;
    }
    case PayablesTotals::DueOwn: {
        // Here the zero goes to both labels.
        const double v = sums.value(vencer);
        t[vencer] = t[aberto] = v > 0 ? FormatMoney(v) : QStringLiteral("0.00");
        break;
    }
    case PayablesTotals::OpenOwn:
        // The three figures are shown even when zero: 100 overdue and none to fall due gives 100,
        // zero and 100.
        t[vencidos] = FormatMoney(positive(vencidos));
        t[vencer] = FormatMoney(positive(vencer));
        t[aberto] = FormatMoney(positive(vencidos) + positive(vencer));
        break;
    case PayablesTotals::OpenParts: {
        // A part of zero stays blank. With 100 overdue and 50 to fall due, lbaberto is first set
        // to 100 and then replaced by 150, so the order of the two tests matters.
        const double overdue = positive(vencidos), due = positive(vencer);
        if (overdue > 0)
            t[vencidos] = t[aberto] = FormatMoney(overdue);
        if (due > 0) {
            t[vencer] = FormatMoney(due);
            t[aberto] = FormatMoney(overdue + due);
        }
        break;
    }
    }
    // Opened last and left open, because the rows are read from this dataset and not from the
    // returned result.
    open(dm_.DocPagarGeral, p.list);
    return result;
}

} // namespace qv
