/*
 * Turns the typed fields of a closing into checked values and writes what the closing changes.
 * prepare reads the dates, discount, kind and seller into a Prepared, which also fixes the type of
 * run; post then takes that Prepared and does its writes in one transaction. The lookups reopen
 * the shared formapagto and fornecedores datasets of dm_, so each call replaces the rows and
 * position an earlier one left there.
 */
#include "sales/SalesClosing.h"
#include "books/CashBalance.h"
#include "books/CashBookRow.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/core/ConversionError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "routines/AmountBounds.h"

#include <QSqlQuery>

namespace qv {
namespace {

// Serves both for reading the fields and for writing the titles. MM is the month in Qt; lower-case
// mm would mean minutes.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
// The day's cash sales as one credit of the main till, on the plan account
// of sales received in cash.
const QString kCashSales = QStringLiteral("VLR REF VENDA DINHEIRO");
const QString kCashSalesPlan = QStringLiteral("11101001");

// Walks the dataset itself, so its cursor ends past the last row. Duplicates are kept.
QStringList column(Query& q, const QString& name) {
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(name).asString();
    return out;
}

// Uses the same parser as checkEnd, so both accept the same texts; here a failure is thrown
// instead of returned.
QDate requireDate(const QString& text) {
    if (const auto d = SalesClosing::toDate(text))
        return *d;
    throw ConversionError::notADate(text);
}

} // namespace

QStringList SalesClosing::kinds() {
    Tdm::reopenOn(dm_.formapagto, {QStringLiteral("select * from formapagto")});
    QStringList list = column(dm_.formapagto, QStringLiteral("descricao"));
    list.sort();
    return list;
}

QStringList SalesClosing::sellers() {
    Tdm::reopenOn(dm_.fornecedores,
                  {QStringLiteral("select * from fornecedores"), QStringLiteral("order by nome")});
    QStringList list = column(dm_.fornecedores, QStringLiteral("apelido"));
    // Sellers without a nickname are left out. Qt compares null and empty strings as equal, so
    // both go.
    list.removeAll(QString());
    list.sort();
    return list;
}

void SalesClosing::dropUnnumberedSales() {
    dm_.ZConnection1.run(QStringLiteral("delete from venda where (vendaI = '')"));
}

bool SalesClosing::isBlank(const QString& text) {
    // "  /  /    " and an empty text are blank, but "01/  /    " is not: prepare lets it past the
    // blank check and it fails as a date.
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('/'))
            return false;
    return true;
}

std::optional<QDate> SalesClosing::toDate(const QString& text) {
    // Impossible days are refused too: "31/02/2024" gives an invalid QDate and so nullopt.
    const QDate d = QDate::fromString(text.trimmed(), kDateFormat);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

SalesClosing::EndCheck SalesClosing::checkEnd(const QString& inicio, const QString& fim) {
    const auto s = toDate(inicio);
    const auto e = toDate(fim);
    if (!s || !e)
        return EndCheck::Invalid;
    // Equal dates are Ok, which allows a one-day period. The order of the dates is judged here
    // alone; prepare reads each one separately.
    return *e < *s ? EndCheck::Earlier : EndCheck::Ok;
}

std::optional<QString> SalesClosing::findKind(const QString& descricao) {
    Query& k = dm_.formapagto;
    Tdm::reopenOn(k, {QStringLiteral("select * from formapagto")});
    if (!k.locate(QStringLiteral("descricao"), descricao))
        return std::nullopt;
    return k.fieldByName(QStringLiteral("codigo")).asString();
}

int SalesClosing::sellerCode(const QString& apelido) {
    Query& f = dm_.fornecedores;
    Tdm::reopenOn(
        f,
        {QStringLiteral("select * from fornecedores"), QStringLiteral("where apelido = :apelido")},
        {apelido});
    // With several sellers of the same nickname, the code is that of the row the query opens on.
    return f.isEmpty() ? 0 : f.fieldByName(QStringLiteral("codigo")).asInteger();
}

SalesClosing::Prepared SalesClosing::prepare(const Input& in) {
    // Comes before the parsing so that an unfilled mask gets this message and not a conversion
    // error.
    if (isBlank(in.inicio) || isBlank(in.fim))
        throw AppError(QStringLiteral("Período Inválido"));
    Prepared p;
    p.inicio = requireDate(in.inicio);
    p.fim = requireDate(in.fim);
    p.inicioText = p.inicio.toString(kDateFormat);
    p.fimText = p.fim.toString(kDateFormat);
    // The discount takes precedence: when it is filled, a chosen kind is not even looked up. With
    // neither filled, run keeps its default, Full.
    if (!in.desconto.isEmpty()) {
        // A money edit: two decimals at most, never rounded into another
        // figure than the clerk typed.
        p.desconto = ReadTypedMoney(QStringLiteral("Desconto"), in.desconto);
        p.descontoText = in.desconto;
        p.run = Run::Discount;
    } else if (!in.formapgto.isEmpty()) {
        const auto code = findKind(in.formapgto);
        if (!code)
            throw AppError(QStringLiteral("Forma de Pagamento não Localizada!!!"));
        p.formapgto = *code;
        p.run = Run::Kind;
    }
    // The seller narrows whichever run was chosen above. An unknown nickname stores code 0, which
    // still counts as a chosen seller, so the queries filter on 0 instead of covering all sellers.
    if (!in.vendedor.isEmpty()) {
        p.vendedor = sellerCode(in.vendedor);
        p.vendedorNome = in.vendedor;
    }
    return p;
}

void SalesClosing::post(const Prepared& p) {
    Connection& c = dm_.ZConnection1;
    // The total is read inside the lambda along with the writes, so each execution works from
    // freshly read figures.
    return RunTransaction(c, [&]() -> void {
        if (p.inicio == p.fim) {
            const double total =
                c.scalar(
                     QStringLiteral("select sum(total) as total from venda where (fechada= 'S') "
                                    "and (formapagto= 'AV') and (data between ? and ?)"),
                     {p.inicio, p.fim})
                    .toDouble();
            // Deleting first lets a day be closed again: a row of 500 followed by a further cash
            // sale of 80 is replaced by one row of 580. The historico text is the key here, so
            // rows written under another wording would stay. At a total of 0 the old row goes and
            // none follows.
            c.run(QStringLiteral("delete from financeiro where (conta = ?) and (historico = ?) and "
                                 "(data between ? and ?)"),
                  {CashBalance::account(), kCashSales, p.inicio, p.fim});
            if (total > 0) {
                CashBookRow sales;
                sales.conta = CashBalance::account();
                sales.data = p.inicio;
                sales.doc = p.inicioText;
                sales.historico = kCashSales;
                sales.planoconta = kCashSalesPlan;
                sales.amount = total;
                sales.empresa = 1;
                sales.append(dm_);
            }
        }
        // A discount of 15 on a subtotal of 200 stores 7.5. The discount listing in
        // SalesClosingRun filters on descp, so this must be written before that listing is opened.
        // Sales without a discount keep the descp they have.
        QString sql = QStringLiteral("update venda set descp = (desconto/subtotal)*100 where "
                                     "(desconto>0) and (fechada= 'S') and (data between ? and ?)");
        QVariantList values{p.inicio, p.fim};
        // The seller's condition ends the text, so its value goes last.
        if (p.vendedor) {
            sql += QStringLiteral(" and (vendedor = ?)");
            values << *p.vendedor;
        }
        c.run(sql, values);
    });
}

} // namespace qv
