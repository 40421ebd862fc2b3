/*
 * Builds the SQL of the receivables listing and loads it into `DocReceberGeral` by two routes.
 * Choosing an option other than Geral writes its charges and loads everything under it. Applying
 * filters goes through match, which finds a rule, and statement, which turns that rule into SQL
 * lines and bound values. Both routes share one select list and one where builder, so the same
 * fields come back either way. The filtered route writes no charges and shows the amounts already
 * stored. Observations are fetched apart, keyed by `cod`.
 */
#include "receivables/ReceivablesListing.h"

#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "receivables/ReceivableCharges.h"
#include "receivables/ReceivableEntry.h"

#include <QHash>
#include <QSqlQuery>

namespace qv {
namespace {

using O = ReceivablesListing::Option;
using F = ReceivablesListing::Filter;
using C = ReceivablesListing::ClientTest;

// The from clause names two tables without joining them; the condition D.cliente=C.codigo stands
// in each text of optionWhere, and without it every title would be paired with every client. As an
// inner join it leaves out a title whose client row is missing.
const QStringList kSelect{QStringLiteral("select C.nome,D.doc,D.emissao,D.vencto,D.liquido,"),
                          QStringLiteral("D.tipo,D.cod,D.atraso,D.valoratraso,D.juros1,D.multa1,"),
                          QStringLiteral("D.pgto,D.valorpago,D.N_numero,D.cliente,D.nf"),
                          QStringLiteral("from Clientes C, DocReceber D")};

// Sort columns are pasted into the statement as text, because a bound value cannot stand for a
// column name. They must stay fixed constants and never carry typed input.
const char* kV = "D.vencto";
const char* kE = "D.emissao";
const char* kP = "D.pgto";

// A title due today counts as still to fall due; one due yesterday is overdue. CURDATE() is the
// database's date, not the workstation's.
QString optionWhere(O option, bool paid) {
    switch (option) {
    case O::Vencidas:
        return QStringLiteral("where (D.cliente=C.codigo) and (D.pgto is null) "
                              "and (D.vencto<CURDATE())");
    case O::AVencer:
        return QStringLiteral("where (D.cliente=C.codigo) and (D.pgto is null) "
                              "and (D.vencto>=CURDATE())");
    case O::EmAberto:
        return QStringLiteral("where (D.cliente=C.codigo) and (D.pgto is null)");
    case O::Geral:
        break;
    }
    // Only Geral looks at `paid`, since the other options already demand an empty payment date.
    // With false it lists paid and unpaid titles together.
    return paid ? QStringLiteral("where (D.cliente=C.codigo) and (D.pgto is not null)")
                : QStringLiteral("where (D.cliente=C.codigo)");
}

} // namespace

// Each flag is a demand both ways: false means that filter must be empty. No two rows accept the
// same input, so a new row should keep that up or its position starts to matter. A row that names
// Due, Issue or Payment among its lines must also set that flag, because statement reads the date
// pair without testing it.
const std::vector<ReceivablesListing::Rule>& ReceivablesListing::rules() {
    // number, option, issue, due, payment, client, kind, filter lines, order
    static const std::vector<Rule> table{
        {1, O::Vencidas, false, false, false, C::Present, false, {F::Client}, kV},
        {2, O::Vencidas, false, false, false, C::AbsentByName, true, {F::Kind}, kV},
        {3, O::Vencidas, false, true, false, C::AbsentByName, false, {F::Due}, kV},
        {4, O::Vencidas, false, true, false, C::PresentByName, false, {F::Due, F::Client}, kV},
        {5, O::Vencidas, false, true, false, C::AbsentByName, true, {F::Due, F::Kind}, kV},
        {6, O::AVencer, false, false, false, C::Present, false, {F::Client}, kV},
        {7, O::AVencer, false, false, false, C::AbsentByName, true, {F::Kind}, kV},
        {8, O::AVencer, false, true, false, C::AbsentByName, false, {F::Due}, kV},
        {9, O::AVencer, true, false, false, C::AbsentByName, false, {F::Issue}, kE},
        {10, O::AVencer, false, true, false, C::PresentByName, false, {F::Due, F::Client}, kV},
        {11, O::AVencer, true, false, false, C::PresentByName, false, {F::Issue, F::Client}, kE},
        {12, O::AVencer, false, true, false, C::AbsentByName, true, {F::Due, F::Kind}, kV},
        {13, O::EmAberto, false, false, false, C::Present, false, {F::Client}, kV},
        {14, O::EmAberto, false, false, false, C::Absent, true, {F::Kind}, kV},
        {15, O::EmAberto, false, true, false, C::Absent, false, {F::Due}, kV},
        {16, O::EmAberto, true, false, false, C::Absent, false, {F::Issue}, kE},
        {17, O::EmAberto, false, true, false, C::Present, false, {F::Due, F::Client}, kV},
        {18, O::EmAberto, true, false, false, C::Present, false, {F::Issue, F::Client}, kE},
        {19, O::EmAberto, false, true, false, C::Absent, true, {F::Due, F::Kind}, kV},
        {20, O::Geral, false, false, true, C::Absent, false, {F::Payment}, kP},
        {21, O::Geral, false, false, true, C::Present, false, {F::Payment, F::Client}, kP},
        {22, O::Geral, false, false, true, C::Absent, true, {F::Payment, F::Kind}, kP},
        {23, O::Geral, true, false, false, C::Absent, false, {F::Issue}, kE},
        {24, O::Geral, true, false, false, C::Present, false, {F::Issue, F::Client}, kE},
        {25, O::Geral, true, false, false, C::Absent, true, {F::Issue, F::Kind}, kE},
        {26, O::Geral, false, true, false, C::Absent, false, {F::Due}, kV},
        {27, O::Geral, false, true, false, C::Present, false, {F::Due, F::Client}, kV},
        {28, O::Geral, false, true, false, C::Absent, true, {F::Due, F::Kind}, kV},
        {29, O::Geral, true, true, false, C::Absent, false, {F::Issue, F::Due}, kE},
        {30, O::Geral, true, true, false, C::Present, false, {F::Issue, F::Due, F::Client}, kE},
        {31, O::Geral, false, false, false, C::Present, false, {F::Client}, kE},
        {32, O::Geral, true, true, false, C::Absent, true, {F::Issue, F::Due, F::Kind}, kE},
    };
    return table;
}

// The result points into the static table, so it stays valid for the whole run and must not be
// deleted.
const ReceivablesListing::Rule* ReceivablesListing::match(Option option, const Filters& f) {
    for (const Rule& r : rules()) {
        bool client = false;
        switch (r.client) {
        case C::Present:
            client = !f.clientCode.isEmpty();
            break;
        case C::Absent:
            client = f.clientCode.isEmpty();
            break;
        case C::PresentByName:
            client = !f.clientName.isEmpty();
            break;
        case C::AbsentByName:
            client = f.clientName.isEmpty();
            break;
        }
        // The fit is exact, not a best match. Overdue with only a due period and no client gives
        // rule 3; adding an issue period gives nothing, as no overdue row takes one.
        if (r.option == option && r.issue == f.issue.has_value() && r.due == f.due.has_value() &&
            r.payment == f.payment.has_value() && r.kind == !f.kind.isEmpty() && client)
            return &r;
    }
    return nullptr;
}

// Expects a rule that match returned for these same filters; with another one the date pairs may
// be empty when dereferenced. Values are appended in the order their placeholders appear, so each
// line and its values must be moved together.
std::optional<ReceivablesListing::Statement>
ReceivablesListing::statement(Option option, const Rule& rule, const Filters& f) {
    Statement s;
    s.lines = kSelect;
    s.lines << optionWhere(option, rule.payment);
    for (Filter filter : rule.lines) {
        switch (filter) {
        case F::Client: {
            // The code is parsed only when the rule filters by client. Under rule 3 a code whose
            // name was not found is ignored and cannot fail here.
            const auto code = ReceivableEntry::clientCode(f.clientCode);
            if (!code)
                return std::nullopt;
            s.lines << QStringLiteral("and (D.cliente = :cliente)");
            s.values << *code;
            break;
        }
        case F::Kind:
            s.lines << QStringLiteral("and (D.tipo = :tipo)");
            s.values << f.kind.left(2);
            break;
        case F::Due:
            // Both ends are included, and a period whose first date is the later one selects no
            // title.
            s.lines << QStringLiteral("and (D.vencto between :vencto1 and :vencto2)");
            s.values << f.due->first << f.due->second;
            break;
        case F::Issue:
            s.lines << QStringLiteral("and (D.emissao between :emissao1 and :emissao2)");
            s.values << f.issue->first << f.issue->second;
            break;
        case F::Payment:
            s.lines << QStringLiteral("and (D.pgto between :pgto1 and :pgto2)");
            s.values << f.payment->first << f.payment->second;
            break;
        }
    }
    s.lines << QStringLiteral("order by ") + QLatin1String(rule.order);
    return s;
}

ReceivablesListing::Statement ReceivablesListing::optionStatement(Option option) {
    Statement s;
    s.lines = kSelect;
    s.lines << optionWhere(option, false) << QStringLiteral("order by D.vencto");
    return s;
}

// Charges are written before the query is reopened, so the loaded rows already carry them.
// Vencidas only updates, AVencer only resets, and EmAberto does both, the reset first.
void ReceivablesListing::loadOption(Option option, const QDate& today) {
    if (option == O::Geral)
        return;
    ReceivableCharges charges(dm_);
    if (option != O::Vencidas)
        charges.resetDueCharges();
    if (option != O::AVencer)
        charges.updateOverdueToToday(today);
    const Statement s = optionStatement(option);
    Tdm::reopenOn(dm_.DocReceberGeral, s.lines, s.values);
}

int ReceivablesListing::apply(Option option, const Filters& filters) {
    const Rule* rule = match(option, filters);
    // Nothing has been reopened at this point, nor at the throw below, so in both cases the
    // listing already loaded stays as it was.
    if (!rule)
        return 0;
    const auto s = statement(option, *rule, filters);
    if (!s)
        throw AppError(QStringLiteral("Cliente não Localizado"));
    Tdm::reopenOn(dm_.DocReceberGeral, s->lines, s->values);
    return rule->number;
}

// An empty list runs no query, which also avoids an invalid `IN ()`. A key with no row gets no
// entry, and a null observation becomes an empty text.
QHash<int, QString> ReceivablesListing::observations(const QList<int>& cods) {
    // One query for a whole listing (in slices that keep within the
    // server's limit of bound values), not one per printed line.
    QHash<int, QString> out;
    constexpr int kSlice = 20000;
    // With 45000 keys this runs three queries, of 20000, 20000 and 5000, as mid stops at the end
    // of the list.
    for (qsizetype from = 0; from < cods.size(); from += kSlice) {
        const QList<int> part = cods.mid(from, kSlice);
        QStringList marks;
        QVariantList values;
        for (int cod : part) {
            marks << QStringLiteral("?");
            values << cod;
        }
        QSqlQuery q =
            dm_.ZConnection1.run(QStringLiteral("SELECT cod, obs FROM docreceber WHERE cod IN (") +
                                     marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                 values);
        while (q.next())
            out.insert(q.value(0).toInt(), q.value(1).toString());
    }
    return out;
}

} // namespace qv
