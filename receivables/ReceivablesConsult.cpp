/*
 * Turns the filled filters of the consult page into SQL with bound values and runs it. Planning
 * touches no database: it matches the filters against a table of accepted letter combinations,
 * reads the values that combination needs, and builds the sum and list statements from shared
 * fragments. Running the plan clears the overdue charges, recomputes them where the plan asks,
 * reads the sums one after another through one shared query, and opens the list last. A refusal
 * ends the run before any of this, so the previous list and charges stay as they were.
 */
#include "receivables/ReceivablesConsult.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "receivables/ReceivableCharges.h"
#include "routines/AmountBounds.h"

namespace qv {

namespace {

const QString kDateInvalid = QStringLiteral("Data Inválida!");
const QString kClientNotFound = QStringLiteral("Cliente não Localizado");
const QString kValueField = QStringLiteral("Vlr. Documento");

// A row is compared as a whole string with what givenLetters builds, so its letters must keep the
// order E V P C T. A row written "CE" would never match.
struct ModeRows {
    ConsultMode mode;
    const char* name;
    std::vector<const char*> rows; // letters in the order E V P C T; "" is none
};

// The accepted combinations, in the order they are tried.
const std::vector<ModeRows>& table() {
    // What is absent here matters as much as what is listed. No row holds C and T together, and
    // only General has rows with P, so a filled payment end date leaves the other modes without a
    // row. Paid and General have no "" row, so they never list everything for want of filters.
    static const std::vector<ModeRows> t = {
        {ConsultMode::Overdue,
         "rb1",
         {"", "C", "T", "V", "E", "EV", "EVC", "EVT", "VC", "VT", "EC"}},
        {ConsultMode::ToFallDue,
         "rb2",
         {"", "C", "T", "V", "E", "EV", "EVC", "EVT", "VC", "EC", "VT"}},
        {ConsultMode::Paid, "rbPagos", {"C", "T", "V", "E", "EV", "EVC", "EVT", "VC", "EC", "VT"}},
        {ConsultMode::Open, "rb5", {"", "C", "T", "V", "E", "VC", "EV", "EVC", "EVT", "EC", "VT"}},
        {ConsultMode::General,
         "geral",
         {"P", "PC", "PT", "E", "EC", "EPC", "ET", "V", "VC", "VT", "EV", "EVP", "EVPC", "EVC",
          "EVT", "C"}},
    };
    return t;
}

// An untouched date mask such as "  /  /    " trims to "/  /" and counts as empty.
bool blank(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("/  /");
}

// The filters given, judging the client by the code typed or by the name
// the lookup showed.
QString givenLetters(const ConsultFilters& f, bool clientByLabel) {
    // Only the end date decides whether a period counts as given; a start date alone is ignored
    // here. An end date without a usable start does select the row, and Values::period then
    // refuses it. Issue and due end dates plus a client give "EVC".
    QString s;
    if (!blank(f.issueEnd))
        s += QLatin1Char('E');
    if (!blank(f.dueEnd))
        s += QLatin1Char('V');
    if (!blank(f.payEnd))
        s += QLatin1Char('P');
    if (clientByLabel ? !f.clientLabel.trimmed().isEmpty() : !f.client.trimmed().isEmpty())
        s += QLatin1Char('C');
    if (!f.kind.trimmed().isEmpty())
        s += QLatin1Char('T');
    return s;
}

const QString kSelect1 = QStringLiteral("select C.nome,D.doc,D.emissao,D.vencto,D.liquido,");
const QString kSelect2 = QStringLiteral("D.tipo,D.cod,D.atraso,D.valoratraso,D.juros1,D.multa1,");
const QString kSelect3 = QStringLiteral("D.pgto,D.valorpago,D.N_numero,D.cliente,D.nf");
// The aliases C and D are fixed here, and the where, filter and order fragments all depend on
// them.
const QString kFrom = QStringLiteral("from clientes C, docreceber D");
const QString kJoin = QStringLiteral("where (D.cliente=C.codigo)");
const QString kOpen = QStringLiteral("where (D.cliente=C.codigo) and (D.pgto is null)");
const QString kSettled = QStringLiteral("where (D.cliente=C.codigo) and (D.pgto is not null)");
// Narrower than kSettled: a title with a payment date but an amount paid of zero or null is left
// out.
const QString kPaid =
    QStringLiteral("where (D.cliente=C.codigo) and (D.pgto is not null) and (D.valorpago>0)");
const QString kSumNet =
    QStringLiteral("select sum(D.liquido) as total from clientes C, docreceber D");
const QString kSumPaid =
    QStringLiteral("select sum(D.valorpago) as total from clientes C, docreceber D");
// Together with kFromBase this splits the titles at the base date without overlap: one due on the
// base date itself is still to fall due. A title with no due date meets neither condition.
const QString kBefore = QStringLiteral("and (D.vencto < :base)");
const QString kFromBase = QStringLiteral("and (D.vencto >= :base)");

// Breaking by client puts the name first in the sort, which keeps the titles of one client
// together.
QString orderBy(const ConsultFilters& f, const QString& byName, const QString& plain) {
    return QStringLiteral("order by ") + (f.byClient ? byName : plain);
}
QString dueOrder(const ConsultFilters& f) {
    return orderBy(f, QStringLiteral("C.nome,D.vencto"), QStringLiteral("D.vencto"));
}
QString issueOrder(const ConsultFilters& f) {
    return orderBy(f, QStringLiteral("C.nome,D.emissao,D.vencto"),
                   QStringLiteral("D.emissao,D.vencto"));
}

// Reads the values the row needs; a refusal when one of them is unusable.
struct Values {
    // Each filter line is added along with the values of its placeholders, so a line never reaches
    // a statement without its bound value. When refusal is set, the rest may be half filled and
    // must not be used.
    QString refusal;
    QVariantMap map;
    QStringList filterLines;
    std::optional<int> client;

    bool period(const QString& start, const QString& end, const char* startName,
                const char* endName, const QString& line) {
        // Both ends must be valid dates, and nothing is stored unless they are. The between lines
        // passed in include both end days.
        const QDate s = DateOfText(start), e = DateOfText(end);
        if (!s.isValid() || !e.isValid()) {
            refusal = kDateInvalid;
            return false;
        }
        map.insert(QLatin1String(startName), s);
        map.insert(QLatin1String(endName), e);
        filterLines << line;
        return true;
    }
};

// Reads only the filters named in the matched letters, not whatever else is filled. It stops at
// the first unusable one, so with a bad issue period and a bad client code the operator sees the
// date message.
Values readValues(const ConsultFilters& f, const QString& letters) {
    Values v;
    if (letters.contains(QLatin1Char('E')) &&
        !v.period(f.issueStart, f.issueEnd, "eStart", "eEnd",
                  QStringLiteral("and (D.emissao between :eStart and :eEnd)")))
        return v;
    if (letters.contains(QLatin1Char('V')) &&
        !v.period(f.dueStart, f.dueEnd, "vStart", "vEnd",
                  QStringLiteral("and (D.vencto between :vStart and :vEnd)")))
        return v;
    if (letters.contains(QLatin1Char('P')) &&
        !v.period(f.payStart, f.payEnd, "pStart", "pEnd",
                  QStringLiteral("and (D.pgto between :pStart and :pEnd)")))
        return v;
    if (letters.contains(QLatin1Char('C'))) {
        bool ok = false;
        // The letter C may have come from the name shown rather than the code, so the code can be
        // empty or no number here; toInt fails on both.
        const int code = f.client.trimmed().toInt(&ok);
        if (!ok) {
            v.refusal = kClientNotFound;
            return v;
        }
        v.client = code;
        v.map.insert(QStringLiteral("client"), code);
        v.filterLines << QStringLiteral("and (D.cliente = :client)");
    }
    if (letters.contains(QLatin1Char('T'))) {
        // Only the code in front of the description is compared: "DP - DESCRIPTION" binds "DP".
        v.map.insert(QStringLiteral("kind"), f.kind.left(2));
        v.filterLines << QStringLiteral("and (D.tipo = :kind)");
    }
    return v;
}

// Assembles the lines in the order SQL needs: head, where, base line, filters, order. The filters
// all begin with "and", so a where line must come before them. The whole value map is copied even
// if a placeholder is not used, which applyTo tolerates.
BoundStatement statement(const QStringList& head, const QString& where, const QString& baseLine,
                         const Values& v, const QString& order = QString()) {
    BoundStatement s;
    s.lines = head;
    s.lines << where;
    if (!baseLine.isEmpty())
        s.lines << baseLine;
    s.lines << v.filterLines;
    if (!order.isEmpty())
        s.lines << order;
    s.values = v.map;
    return s;
}

// Ends at the from line; the join between clients and titles comes with the where line added after
// it.
QStringList listHead() {
    return {kSelect1, kSelect2, kSelect3, kFrom};
}

} // namespace

const QStringList& ReceivablesConsult::totalLabels() {
    static const QStringList labels{QStringLiteral("lbvencidos"), QStringLiteral("lbvencer"),
                                    QStringLiteral("lbaberto"), QStringLiteral("lbliquidados"),
                                    QStringLiteral("lbtotal")};
    return labels;
}

BoundStatement ReceivablesConsult::listStatement() {
    BoundStatement s;
    s.lines = listHead();
    return s;
}

ConsultPlan ReceivablesConsult::plan(const ConsultFilters& f) {
    ConsultPlan p;
    // Each ConsultMode needs an entry in table(), because the pointer is used below without a null
    // check. A new mode must be added there too.
    const ModeRows* mode = nullptr;
    for (const ModeRows& m : table())
        if (m.mode == f.mode)
            mode = &m;
    // In these modes the client counts as given by the name shown, except for the rows "" and "C",
    // which look at the code typed. That is why the letters are worked out again for each row.
    const bool labelModes = f.mode == ConsultMode::Overdue || f.mode == ConsultMode::ToFallDue ||
                            f.mode == ConsultMode::Paid;
    QString letters;
    bool matched = false;
    for (const char* row : mode->rows) {
        const QString r = QString::fromLatin1(row);
        const bool byLabel = labelModes && !r.isEmpty() && r != QLatin1String("C");
        if (givenLetters(f, byLabel) == r) {
            letters = r;
            matched = true;
            break;
        }
    }

    const QString modeName = QString::fromLatin1(mode->name);
    if (!matched) {
        // An empty row with no refusal tells run() to clear the totals and leave the list alone.
        if (f.mode != ConsultMode::General)
            return p;
        // The general search by document, nosso número or value: the first
        // of them filled decides.
        Values v;
        QString order;
        if (!f.document.isEmpty()) {
            p.row = QStringLiteral("geral doc");
            // The document matches from its start, while nosso número below matches anywhere in
            // the text. The '!' in the escape clause has to be the character LikeEscaped puts
            // before wildcards.
            v.map.insert(QStringLiteral("doc"), LikeEscaped(f.document) + QLatin1Char('%'));
            v.filterLines << QStringLiteral("and (D.doc like :doc escape '!')");
            order = issueOrder(f);
        } else if (!f.nossoNumero.isEmpty()) {
            p.row = QStringLiteral("geral nn");
            v.map.insert(QStringLiteral("nn"),
                         QLatin1Char('%') + LikeEscaped(f.nossoNumero) + QLatin1Char('%'));
            v.filterLines << QStringLiteral("and (D.N_numero like :nn escape '!')");
            order = QStringLiteral("order by D.N_numero,D.cliente,D.nf");
        } else if (!f.value.isEmpty()) {
            // Must come before the conversion below, whose result is dereferenced without a test.
            // The filter compares D.valor, although the total adds up D.liquido.
            p.refusal = TypedMoneyRefusal(kValueField, f.value);
            if (!p.refusal.isEmpty())
                return p;
            p.row = QStringLiteral("geral valor");
            v.map.insert(QStringLiteral("value"), *BrazilianNumber(f.value));
            v.filterLines << QStringLiteral("and (D.valor = :value)");
            order = issueOrder(f);
        } else {
            return p;
        }
        // Sum and list share the same values and filters, so the total covers the titles listed.
        // The base date is not read on this path, so an invalid one does not stop it.
        p.sums.push_back({QStringLiteral("lbtotal"), statement({kSumNet}, kJoin, {}, v)});
        p.list = statement(listHead(), kJoin, {}, v, order);
        p.order = order;
        return p;
    }

    p.row = modeName + QLatin1Char(' ') + (letters.isEmpty() ? QStringLiteral("none") : letters);
    Values v = readValues(f, letters);
    if (!v.refusal.isEmpty()) {
        p.refusal = v.refusal;
        p.row.clear();
        return p;
    }
    // Paid titles are not split by the base date. In General only the row "C" needs it, for its
    // overdue and to-fall-due sums; elsewhere in General an invalid base date is ignored.
    const bool usesBase = f.mode != ConsultMode::Paid &&
                          (f.mode != ConsultMode::General || letters == QLatin1String("C"));
    if (usesBase) {
        p.base = DateOfText(f.base);
        if (!p.base.isValid()) {
            p.refusal = kDateInvalid;
            p.row.clear();
            return p;
        }
        // Has to be stored before any statement is built, since statement() copies the map at the
        // moment of the call.
        v.map.insert(QStringLiteral("base"), p.base);
    }

    // The rows that list through the charge routines.
    const auto routineList = [&](const QString& baseLine, const Values& values) {
        p.order = dueOrder(f);
        p.list = statement(listHead(), kOpen, baseLine, values, p.order);
    };
    // Their sums read the titles alone, without the client join.
    const auto routineSum = [&](const QString& label, const QString& baseLine,
                                const std::optional<int>& client) {
        BoundStatement s;
        // Without the join there is no alias D, so "and (D.vencto < :base)" becomes "and (vencto <
        // :base)". Unlike the list, this sum also counts a title whose client has no record in
        // clientes.
        s.lines << QStringLiteral("select sum(liquido) as total from docreceber")
                << QStringLiteral("where (pgto is null)")
                << QString(baseLine).replace(QLatin1String("D.vencto"), QLatin1String("vencto"));
        s.values.insert(QStringLiteral("base"), p.base);
        if (client) {
            s.lines << QStringLiteral("and (cliente = :client)");
            s.values.insert(QStringLiteral("client"), *client);
        }
        p.sums.push_back({label, s});
    };

    // With no client, chargesClient stays empty and the charges are computed without restriction
    // to one; with "C" they are limited to the code read above.
    if (f.mode == ConsultMode::Overdue && (letters.isEmpty() || letters == QLatin1String("C"))) {
        p.closeList = letters.isEmpty();
        p.charges = true;
        p.chargesClient = v.client;
        p.rule = TotalsRule::PositiveOrZero;
        routineSum(QStringLiteral("lbvencidos"), kBefore, v.client);
        routineList(kBefore, v);
        return p;
    }
    if (f.mode == ConsultMode::ToFallDue && letters.isEmpty()) {
        p.closeList = true;
        p.rule = TotalsRule::PositiveOrZero;
        routineSum(QStringLiteral("lbvencer"), kFromBase, std::nullopt);
        routineList(kFromBase, v);
        return p;
    }
    // The two sums split the open titles at the base date, while the list gets no base line and
    // shows both parts.
    if (f.mode == ConsultMode::Open && letters.isEmpty()) {
        p.closeList = true;
        p.charges = true;
        p.rule = TotalsRule::AllFormatted;
        routineSum(QStringLiteral("lbvencer"), kFromBase, std::nullopt);
        routineSum(QStringLiteral("lbvencidos"), kBefore, std::nullopt);
        routineList(QString(), v);
        return p;
    }

    // The rows not returned above build their sums with the client join. Their rule stays
    // PositiveOrEmpty, except in Open.
    switch (f.mode) {
    case ConsultMode::Overdue:
        p.sums.push_back({QStringLiteral("lbvencidos"), statement({kSumNet}, kOpen, kBefore, v)});
        p.order = letters == QLatin1String("EC")
                      ? orderBy(f, QStringLiteral("C.nome,D.vencto"), QStringLiteral("D.emissao"))
                      : dueOrder(f);
        p.list = statement(listHead(), kOpen, kBefore, v, p.order);
        break;
    case ConsultMode::ToFallDue:
        p.sums.push_back({QStringLiteral("lbvencer"), statement({kSumNet}, kOpen, kFromBase, v)});
        p.order = letters == QLatin1String("EC")
                      ? orderBy(f, QStringLiteral("C.nome,D.vencto"), QStringLiteral("D.emissao"))
                      : dueOrder(f);
        p.list = statement(listHead(), kOpen, kFromBase, v, p.order);
        break;
    case ConsultMode::Paid:
        p.sums.push_back({QStringLiteral("lbliquidados"), statement({kSumNet}, kPaid, {}, v)});
        p.order = letters == QLatin1String("EC")
                      ? orderBy(f, QStringLiteral("C.nome,D.vencto"), QStringLiteral("D.emissao"))
                      : dueOrder(f);
        p.list = statement(listHead(), kPaid, {}, v, p.order);
        break;
    case ConsultMode::Open:
        // Among the filtered Open rows only the single client has its charges recomputed; the
        // others list what clearOverdue left.
        if (letters == QLatin1String("C")) {
            p.closeList = true;
            p.charges = true;
            p.chargesClient = v.client;
        }
        p.rule = TotalsRule::OpenParts;
        p.sums.push_back({QStringLiteral("lbvencidos"), statement({kSumNet}, kOpen, kBefore, v)});
        p.sums.push_back({QStringLiteral("lbvencer"), statement({kSumNet}, kOpen, kFromBase, v)});
        p.order = dueOrder(f);
        p.list = statement(listHead(), kOpen, {}, v, p.order);
        break;
    case ConsultMode::General:
        // The open sum is queried on its own rather than added from the two before it, so it
        // includes open titles without a due date.
        if (letters == QLatin1String("C")) {
            p.sums.push_back(
                {QStringLiteral("lbvencidos"), statement({kSumNet}, kOpen, kBefore, v)});
            p.sums.push_back(
                {QStringLiteral("lbvencer"), statement({kSumNet}, kOpen, kFromBase, v)});
            p.sums.push_back({QStringLiteral("lbaberto"), statement({kSumNet}, kOpen, {}, v)});
            p.sums.push_back(
                {QStringLiteral("lbliquidados"), statement({kSumNet}, kSettled, {}, v)});
            p.sums.push_back({QStringLiteral("lbtotal"), statement({kSumNet}, kJoin, {}, v)});
            p.order = issueOrder(f);
            p.list = statement(listHead(), kJoin, {}, v, p.order);
        } else if (letters.startsWith(QLatin1Char('P'))) {
            // This total adds the amounts paid, whereas the Paid mode adds the net amounts. Only
            // rows beginning with P come here; "EPC", "EVP" and "EVPC" go to the next branch,
            // where the payment period is just one more filter.
            p.sums.push_back(
                {QStringLiteral("lbliquidados"), statement({kSumPaid}, kSettled, {}, v)});
            p.order = orderBy(f, QStringLiteral("C.nome,D.pgto"), QStringLiteral("D.pgto"));
            p.list = statement(listHead(), kSettled, {}, v, p.order);
        } else {
            p.sums.push_back({QStringLiteral("lbtotal"), statement({kSumNet}, kJoin, {}, v)});
            p.order = letters.startsWith(QLatin1Char('V')) ? dueOrder(f) : issueOrder(f);
            p.list = statement(listHead(), kJoin, {}, v, p.order);
        }
        break;
    }
    return p;
}

// The parameters are read from the query after its SQL is complete, and each is looked up by name.
// Values the statement does not mention are ignored; a name missing from the map would be bound to
// an invalid QVariant.
void ReceivablesConsult::applyTo(Query& q, const BoundStatement& s) {
    q.close();
    q.clearSql();
    for (const QString& line : s.lines)
        q.addSql(line);
    for (int i = 0; i < q.paramCount(); ++i)
        q.param(i).setValue(s.values.value(q.param(i).name()));
    q.open();
}

ReceivablesConsult::Result ReceivablesConsult::run(const ConsultFilters& filters) {
    Result result;
    const ConsultPlan p = plan(filters);
    if (!p.refusal.isEmpty()) {
        result.refusal = p.refusal;
        return result;
    }
    ReceivableCharges charges(dm_);
    charges.clearOverdue();
    // Gives each label an empty text first, so labels the rule below does not touch lose the
    // figures of the previous consult.
    for (const QString& label : totalLabels())
        result.totals.insert(label, QString());
    if (p.row.isEmpty())
        return result;
    // Closed ahead of the charges and sums: if one of them throws, the old rows are no longer on
    // show beside a half-finished consult.
    if (p.closeList) {
        dm_.DocReceberGeral.close();
        result.listed = true;
    }
    if (p.charges)
        charges.updateOverdue(p.base, p.chargesClient);

    // The sums share one query, so each value is taken out and the query closed before the next
    // statement is loaded.
    QMap<QString, double> sums;
    for (const auto& [label, statement] : p.sums) {
        Query& total = dm_.TotalDocReceber;
        applyTo(total, statement);
        const double value = total.fieldByName(QStringLiteral("total")).asFloat();
        total.close();
        sums.insert(label, value);
    }
    // A label with no sum reads as 0, and a negative sum is also taken as 0.
    const auto positive = [&](const QString& label) {
        const double v = sums.value(label);
        return v > 0 ? v : 0.0;
    };
    switch (p.rule) {
    case TotalsRule::PositiveOrEmpty:
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            result.totals[it.key()] = it.value() > 0 ? FormatMoney(it.value()) : QString();
        break;
    case TotalsRule::PositiveOrZero:
        // Only labels that have a sum are written. Overdue without filters and without titles
        // shows "0.00" in lbvencidos and leaves the rest empty.
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            result.totals[it.key()] =
                it.value() > 0 ? FormatMoney(it.value()) : QStringLiteral("0.00");
        break;
    case TotalsRule::AllFormatted: {
        const double overdue = positive(QStringLiteral("lbvencidos"));
        const double due = positive(QStringLiteral("lbvencer"));
        result.totals[QStringLiteral("lbvencidos")] = FormatMoney(overdue);
        result.totals[QStringLiteral("lbvencer")] = FormatMoney(due);
        result.totals[QStringLiteral("lbaberto")] = FormatMoney(due + overdue);
        break;
    }
    // The open total is written in two steps. With 100 overdue and 50 to fall due, lbaberto gets
    // 100 and then 150; with nothing to fall due it keeps 100, and with neither all three labels
    // stay empty.
    case TotalsRule::OpenParts: {
        const double overdue = positive(QStringLiteral("lbvencidos"));
        const double due = positive(QStringLiteral("lbvencer"));
        if (overdue > 0) {
            result.totals[QStringLiteral("lbvencidos")] = FormatMoney(overdue);
            result.totals[QStringLiteral("lbaberto")] = FormatMoney(overdue);
        }
        if (due > 0) {
            result.totals[QStringLiteral("lbvencer")] = FormatMoney(due);
            result.totals[QStringLiteral("lbaberto")] = FormatMoney(overdue + due);
        }
        break;
    }
    }
    // Opened after the charges step because the list selects the delay, interest and fine columns
    // of the titles.
    if (p.list) {
        applyTo(dm_.DocReceberGeral, *p.list);
        result.listed = true;
    }
    return result;
}

void ReceivablesConsult::listInsertedTitle(int cod, const QString& base) {
    BoundStatement s;
    s.lines = listHead();
    s.lines << kOpen << QStringLiteral("and (D.cod = :cod)");
    s.values.insert(QStringLiteral("cod"), cod);
    const QDate baseDate = DateOfText(base);
    if (baseDate.isValid()) {
        s.lines << kBefore;
        s.values.insert(QStringLiteral("base"), baseDate);
    } else {
        // A condition that is never true opens the list with its columns but no rows, instead of
        // leaving the previous rows there.
        s.lines << QStringLiteral("and (1=2)");
    }
    applyTo(dm_.DocReceberGeral, s);
}

// Uses the plain join, so a settled title is found as well as an open one.
void ReceivablesConsult::listTitle(int cod) {
    BoundStatement s;
    s.lines = listHead();
    s.lines << kJoin << QStringLiteral("and (D.cod = :cod)");
    s.values.insert(QStringLiteral("cod"), cod);
    applyTo(dm_.DocReceberGeral, s);
}

} // namespace qv
