/*
 * Selects payables for the shared DocPagarGeral query and writes such a list to a spreadsheet.
 * There are two ways in: loadOption takes a mode alone and runs the charge steps first, while
 * select takes filters, has statement build the text and its values, and opens the query on them.
 * The statement comes from small tables in which letters stand for filters, and a row must match
 * the filled filters exactly. The export reads whatever query it is given, so the list has to be
 * loaded before it.
 */
#include "payables/PayablesListing.h"
#include "data/Tdm.h"
#include "payables/PayableCharges.h"
#include "platform/files/XlsxWriter.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "routines/FieldTexts.h"

namespace qv {

namespace {

// One accepted combination of filters. The letters in `given` decide whether the row matches, and
// those in `clauses` decide which conditions are added, in that order. They differ only in due row
// 4, where the supplier's label selects the row and its code supplies the value.
struct Row {
    int number;
    const char* given; // of P E V S N T; the rest must be empty
    const char* clauses;
    const char* order;
};

// "V&encidas" and "À Ve&ncer": rows 2 to 5 judge the supplier by its label.
const std::vector<Row> kDueRows = {
    {1, "S", "S", "vencto"},   {2, "T", "T", "vencto"},   {3, "V", "V", "vencto"},
    {4, "VN", "VS", "vencto"}, {5, "VT", "VT", "vencto"},
};
// Here the supplier is judged by its code in every row, so row 4 asks for S where the due table
// asks for N.
const std::vector<Row> kOpenRows = {
    {1, "S", "S", "vencto"},   {2, "T", "T", "vencto"},   {3, "V", "V", "vencto"},
    {4, "VS", "VS", "vencto"}, {5, "VT", "VT", "vencto"},
};
// The numbers matter beyond naming the row: statement() adds the "paid" condition to rows 1 to 3,
// so reordering or renumbering this table changes what is listed.
const std::vector<Row> kGeneralRows = {
    {1, "P", "P", "pgto"},         {2, "PS", "PS", "pgto"},       {3, "PT", "PT", "pgto"},
    {4, "E", "E", "emissao"},      {5, "ES", "ES", "emissao"},    {6, "ET", "ET", "emissao"},
    {7, "V", "V", "vencto"},       {8, "VS", "VS", "vencto"},     {9, "VT", "VT", "vencto"},
    {10, "EV", "EV", "emissao"},   {11, "EVS", "EVS", "emissao"}, {12, "S", "S", "emissao"},
    {13, "EVT", "EVT", "emissao"},
};

// A period counts as given by its end date alone. With only a start typed the filter is treated as
// empty; with only an end typed the row matches and the missing start is refused later, in
// statement(). The kind is not trimmed, so a single space counts as given.
bool given(const PayablesFilters& f, char c) {
    switch (c) {
    case 'P':
        return !fields::blankDate(f.payEnd);
    case 'E':
        return !fields::blankDate(f.issueEnd);
    case 'V':
        return !fields::blankDate(f.dueEnd);
    case 'S':
        return !f.supplier.trimmed().isEmpty();
    case 'N':
        return !f.supplierLabel.trimmed().isEmpty();
    case 'T':
        return !f.kind.isEmpty();
    default:
        return false;
    }
}

// A row fits when its filters are given and the others empty; the due rows
// 2 to 5 look at the label for the supplier, row 1 at the code.
bool fits(const PayablesFilters& f, const Row& r, bool byLabel) {
    const QString g = QString::fromLatin1(r.given);
    // Both directions are checked: a filter the row needs but lacks, and one that is filled but
    // not in the row, each rule it out. With issue and payment periods both filled, for instance,
    // no general row fits.
    for (const char c : {'P', 'E', 'V', 'T'})
        if (given(f, c) != g.contains(QLatin1Char(c)))
            return false;
    const bool wantsSupplier = g.contains(QLatin1Char('S')) || g.contains(QLatin1Char('N'));
    // In a due mode row 1 tests the code and rows 2 to 5 the label. They cannot both match,
    // because row 1 needs the due period and the kind empty and each of the others needs at least
    // one of them.
    const char supplier = byLabel && r.number > 1 ? 'N' : 'S';
    return given(f, supplier) == wantsSupplier;
}

} // namespace

// Open and General share the last title, which ends in a space.
QString PayablesListing::optionTitle(PayablesMode mode) {
    if (mode == PayablesMode::ToFallDue)
        return QStringLiteral("Relatório Documentos à Pagar - à Vencer");
    if (mode == PayablesMode::Overdue)
        return QStringLiteral("Relatório Documentos à Pagar - Vencidos");
    return QStringLiteral("Relatório Documentos à Pagar ");
}

QString PayablesListing::paidTitle(const QString& start, const QString& end) {
    return QStringLiteral("Documentos Pagos em ") + start + QStringLiteral(" à ") + end;
}

// The charge steps run before the query is reopened, so that the list is read after them. They
// work from the Clock's date, whereas the conditions compare with the database's CURDATE(). A
// title due today falls under ToFallDue, and one with no due date appears only under Open.
void PayablesListing::loadOption(PayablesMode mode) {
    PayableCharges charges(dm_);
    QStringList lines = PayablesConsult::selectLines();
    if (mode == PayablesMode::Overdue) {
        charges.updateOverdue(Clock::today());
        lines << QStringLiteral(
            "where (D.fornecedor=F.codigo) and (pgto is null) and (vencto<CURDATE())");
    } else if (mode == PayablesMode::ToFallDue) {
        charges.resetDueCharges();
        lines << QStringLiteral(
            "where (D.fornecedor=F.codigo) and (pgto is null) and (vencto>=CURDATE())");
    } else if (mode == PayablesMode::Open) {
        charges.resetDueCharges();
        charges.updateOverdue(Clock::today());
        lines << QStringLiteral("where (D.fornecedor=F.codigo) and (pgto is null)");
    } else {
        // General has no unfiltered list here: the method returns before the query is touched, and
        // DocPagarGeral keeps what it held.
        return;
    }
    lines << QStringLiteral("order by D.vencto");
    Tdm::reopenOn(dm_.DocPagarGeral, lines);
}

// Returns an empty statement in two cases. When no row matches, `refusal` is left as it was; when
// a filter's value cannot be read, it receives the message. Both pointers may be null, and
// `rowName` is written only on success.
PayablesStatement PayablesListing::statement(const PayablesFilters& f, QString* rowName,
                                             QString* refusal) {
    const std::vector<Row>* rows = &kGeneralRows;
    QStringList base{QStringLiteral("where (D.fornecedor=F.codigo)")};
    const bool due = f.mode == PayablesMode::Overdue || f.mode == PayablesMode::ToFallDue;
    if (due) {
        rows = &kDueRows;
        base << QStringLiteral("and (D.pgto is null)")
             << (f.mode == PayablesMode::Overdue ? QStringLiteral("and (D.vencto<CURDATE())")
                                                 : QStringLiteral("and (D.vencto>=CURDATE())"));
    } else if (f.mode == PayablesMode::Open) {
        rows = &kOpenRows;
        base << QStringLiteral("and (D.pgto is null)");
    }
    const Row* row = nullptr;
    // No row has an empty `given`, so a consult without any filter matches nothing. The plan,
    // document, value, authorization and vale filters are not looked at, neither for the match nor
    // for the conditions.
    for (const Row& r : *rows)
        if (fits(f, r, due)) {
            row = &r;
            break;
        }
    PayablesStatement s;
    if (!row)
        return s;
    // Rows 1 to 3 are those with a payment period. The other general rows set no condition on pgto
    // and list paid and unpaid titles together.
    if (f.mode == PayablesMode::General && row->number <= 3)
        base << QStringLiteral("and (D.pgto is not null)");
    QStringList clauses;
    QVariantList values;
    // Adds one clause and its two dates together, which keeps the values in step with the "?"
    // marks. The column name is put into the text because SQL cannot bind an identifier, and it
    // comes only from the literals below. A start after the end is accepted, and the between then
    // finds nothing.
    const auto range = [&](const QString& start, const QString& end, const char* column) {
        const QDate a = DateOfText(start), b = DateOfText(end);
        if (!a.isValid() || !b.isValid())
            return false;
        clauses << QStringLiteral("and (D.%1 between ? and ?)").arg(QLatin1String(column));
        values << a << b;
        return true;
    };
    // Row "EVS" adds two dates for E, two for V and one code for S: five values for five marks.
    // The base lines hold no mark, so the order of the letters is the order of the binding.
    for (const char c : QByteArray(row->clauses)) {
        bool ok = true;
        switch (c) {
        case 'P':
            ok = range(f.payStart, f.payEnd, "pgto");
            break;
        case 'E':
            ok = range(f.issueStart, f.issueEnd, "emissao");
            break;
        case 'V':
            ok = range(f.dueStart, f.dueEnd, "vencto");
            break;
        case 'S': {
            // Only a text that is not a whole number is refused here; the code is not looked up.
            // Returning at once keeps this message from being replaced by the date message below.
            const int code = f.supplier.trimmed().toInt(&ok);
            if (!ok) {
                if (refusal)
                    *refusal = QStringLiteral("Fornecedor não Localizado");
                return {};
            }
            clauses << QStringLiteral("and (D.fornecedor = ?)");
            values << code;
            break;
        }
        case 'T':
            clauses << QStringLiteral("and (D.tipo = ?)");
            // The kind may be a whole "CODE - DESCRIPTION" entry, so only its first two characters
            // are bound: "12 - ABC" gives "12".
            values << f.kind.left(2);
            break;
        }
        // Only a period can get here with a failure, since the supplier case has already returned.
        if (!ok) {
            if (refusal)
                *refusal = QStringLiteral("Data Inválida!");
            return {};
        }
    }
    s.lines = PayablesConsult::selectLines();
    s.lines << base << clauses << QStringLiteral("order by D.%1").arg(QLatin1String(row->order));
    s.values = values;
    if (rowName)
        *rowName = QString::number(row->number);
    return s;
}

// On false the query has not been touched and still shows the previous list. Unlike loadOption,
// this runs no charge step.
bool PayablesListing::select(const PayablesFilters& f, QString* refusal) {
    const PayablesStatement s = statement(f, nullptr, refusal);
    if (s.lines.isEmpty())
        return false;
    PayablesConsult::open(dm_.DocPagarGeral, s);
    return true;
}

// The title goes into row 1, row 2 stays empty, the captions take row 3 and the records start at
// row 4. Cells are written in rising row and column order, in keeping with the writer's row by row
// mode.
void PayablesListing::exportXlsx(Query& list, const QString& title, const QString& path) {
    XlsxWriter x(path, XlsxWriter::Mode::RowByRow);
    x.addSheet(QStringLiteral("Plan1"));
    x.writeText(1, 1, title);
    // The order must match the column numbers written in the loop below. "Juros R$" and "Multa R$"
    // take juros1 and multa1, while the plain "Juros" and "Multa" take juros and multa.
    const QStringList heads{QStringLiteral("Fornecedor"), QStringLiteral("Documento"),
                            QStringLiteral("Emissão"),    QStringLiteral("Valor R$"),
                            QStringLiteral("Vencto"),     QStringLiteral("Local de Cobrança"),
                            QStringLiteral("Atraso"),     QStringLiteral("Juros R$"),
                            QStringLiteral("Multa R$"),   QStringLiteral("Valor Atraso"),
                            QStringLiteral("Pagto"),      QStringLiteral("Valor Pago"),
                            QStringLiteral("Juros"),      QStringLiteral("Multa"),
                            QStringLiteral("Desconto")};
    for (int c = 0; c < heads.size(); ++c)
        x.writeText(3, c + 1, heads.at(c));
    const XlsxStyle date{QStringLiteral("dd/mm/yyyy")};
    int r = 4;
    // A query that is not open still yields a workbook with the title and captions.
    if (list.isActive()) {
        // Starts from the first record wherever the cursor stood and leaves it at the end, so a
        // caller showing the same query has to reposition it.
        for (list.first(); !list.eof(); list.next(), ++r) {
            const auto v = [&list](const char* name) {
                return list.fieldByName(QLatin1String(name)).value();
            };
            const auto number = [&](int c, const char* name) {
                // A null amount is written as 0, so the column stays numeric.
                x.writeNumber(r, c, v(name).isNull() ? 0.0 : v(name).toDouble());
            };
            const auto day = [&](int c, const char* name) {
                const QDate d = v(name).toDate();
                // A missing date, such as pgto on an unpaid title, becomes an empty text cell
                // instead of a date.
                if (d.isValid())
                    x.writeDate(r, c, d, date);
                else
                    x.writeText(r, c, QString());
            };
            x.writeText(r, 1, v("nome").toString());
            x.writeText(r, 2, v("doc").toString());
            day(3, "emissao");
            number(4, "valor");
            day(5, "vencto");
            x.writeText(r, 6, v("localcob").toString());
            number(7, "atraso");
            number(8, "juros1");
            number(9, "multa1");
            number(10, "valoratraso");
            day(11, "pgto");
            number(12, "valorpago");
            number(13, "juros");
            number(14, "multa");
            number(15, "desconto");
        }
    }
    x.close();
}

} // namespace qv
