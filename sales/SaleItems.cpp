#include "sales/SaleItems.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/ProcedureCalls.h"
#include "data/Procedures.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

#include <QSqlQuery>

namespace qv {

namespace {
const QString kQuantityField = QStringLiteral("Qtd");

// An item joins or leaves a sale only while it is open: its closing took
// the items into stock, titles and receipt, and its note declares them.
// The open row is read share-locked inside the caller's transaction, so a
// closing under way ends first and is then seen. `what` says what was not
// done.
void requireOpen(Connection& c, const QString& vendaI, const QString& what) {
    if (c.scalar(QStringLiteral("SELECT 1 FROM venda WHERE vendaI = ? AND fechada = ? LIMIT 1 "
                                "LOCK IN SHARE MODE"),
                 {vendaI, QString(QLatin1Char(codes::SaleOpen))})
            .isValid())
        return;
    QString refusal = QStringLiteral("A venda %1 não está em aberto").arg(vendaI);
    if (const std::optional<LiveNote> note = LiveNotes::ofSale(c, vendaI))
        refusal += QStringLiteral(" e tem a %1, %2").arg(note->name(), note->state());
    throw AppError(refusal + QStringLiteral(": ") + what);
}
} // namespace

SaleItems::Product SaleItems::findProduct(const QString& typed) {
    bool isNumber = false;
    const int code = typed.trimmed().toInt(&isNumber);
    Query& p = dm_.produtos;
    Tdm::reopenOn(p,
                  {QStringLiteral("select * from produtos"), QStringLiteral("where ("),
                   QStringLiteral("(codbarra = :codbarra) or "),
                   QStringLiteral("(codigo = :codigo)"), QStringLiteral(")")},
                  {typed, isNumber ? code : 0});
    Product found;
    if (p.isEmpty())
        return found;
    found.codigo = p.fieldByName(QStringLiteral("codigo")).asInteger();
    found.nome = p.fieldByName(QStringLiteral("nome")).asString();
    found.venda = p.fieldByName(QStringLiteral("venda")).asFloat();
    found.outcome = p.fieldByName(QStringLiteral("ativo")).asString() == QLatin1String("S")
                        ? Product::Outcome::Found
                        : Product::Outcome::Inactive;
    return found;
}

double SaleItems::quantity(const QString& typed) {
    return ReadTypedQuantity(kQuantityField, typed);
}

double SaleItems::unitPrice(const QString& priceText, const QString& discountText) {
    const double price = RoundHalfAway(ReadTypedMoney(QStringLiteral("Unitário R$"), priceText), 2);
    if (discountText.isEmpty())
        return price;
    const double discount =
        RoundHalfAway(ReadTypedMoney(QStringLiteral("Desc R$"), discountText), 2);
    if (const QString refusal = discountRefusal(price, discount); !refusal.isEmpty())
        throw AppError(refusal);
    return RoundHalfAway(price - discount, 2);
}

QString SaleItems::discountRefusal(double price, double discount) {
    // Both in cents: a discount of the whole price gives the item away
    // (0,00); one cent more would sell it below nothing and take the
    // difference off the rest of the sale.
    if (RoundHalfAway(discount, 2) <= RoundHalfAway(price, 2))
        return QString();
    return QStringLiteral("Desc R$: o desconto de %1 é maior que o preço do item (%2)")
        .arg(FormatMoney(discount), FormatMoney(price));
}

SaleItems::Item SaleItems::IncluirItemVenda(const QString& vendaI, int seq, int produto, double qtd,
                                            double unit) {
    return addItem(vendaI, seq, produto, qtd, unit).first;
}

std::pair<SaleItems::Item, SaleItems::Totals>
SaleItems::addItem(const QString& vendaI, int seq, int produto, double qtd, double unit) {
    // An item below nothing would take its amount off the sale and put its
    // goods back into stock at the closing, with no return.
    if (const QString refusal = QuantityRefusal(kQuantityField, qtd); !refusal.isEmpty())
        throw AppError(refusal);
    Item item;
    item.seq = seq;
    item.produto = produto;
    item.qtd = qtd;
    item.unit = unit;
    item.total = RoundHalfAway(qtd * unit, 2);
    Connection& c = dm_.ZConnection1;
    return RunTransaction(c, [&]() -> std::pair<Item, Totals> {
        requireOpen(c, vendaI, QStringLiteral("o item não foi lançado."));
        // The item, then the product's name and the sale's count and total
        // as they stand after it: one round trip.
        StatementBatch batch;
        ProcedureCalls::call(batch, QStringLiteral("sp_i_movvenda"),
                             {seq, vendaI, produto, qtd, unit, item.total});
        batch.add(QStringLiteral("SELECT (SELECT nome FROM produtos WHERE codigo = ?), "
                                 "COUNT(*), SUM(total) FROM movvenda WHERE vendaI = ?"),
                  {produto, vendaI});
        QSqlQuery q = batch.run(c);
        Item written = item;
        Totals t;
        if (q.next()) {
            written.nome = q.value(0).toString();
            t.itens = q.value(1).toInt();
            t.total = RoundHalfAway(q.value(2).toDouble(), 2);
        }
        return {written, t};
    });
}

SaleItems::Totals SaleItems::TotalizarVenda(const QString& vendaI) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT COUNT(*) AS itens, SUM(total) AS total FROM movvenda "
                       "WHERE vendaI = ?"),
        {vendaI});
    Totals t;
    if (q.next()) {
        t.itens = q.value(0).toInt();
        t.total = RoundHalfAway(q.value(1).toDouble(), 2);
    }
    return t;
}

void SaleItems::cancelItem(const QString& vendaI, int seq) {
    Connection& c = dm_.ZConnection1;
    RunTransaction(c, [&] {
        requireOpen(c, vendaI, QStringLiteral("nenhum item foi cancelado."));
        c.run(QStringLiteral("DELETE FROM movvenda WHERE vendaI = ? AND seq = ?"), {vendaI, seq});
    });
}

std::vector<SaleItems::Item> SaleItems::items(const QString& vendaI) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT m.seq, m.produto, p.nome, m.qtd, m.unit, m.total "
                       "FROM movvenda m LEFT JOIN produtos p ON p.codigo = m.produto "
                       "WHERE m.vendaI = ? ORDER BY m.seq"),
        {vendaI});
    std::vector<Item> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                       q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()});
    return out;
}

QStringList SaleItems::itemLines(const Item& item, const QString& quantityText) {
    return {FormatFloat(QStringLiteral("000"), item.seq) + QStringLiteral(" - ") +
                QString::number(item.produto) + QLatin1Char(' ') + item.nome.left(49),
            quantityText + QLatin1Char('x') + FormatMoney(item.unit) +
                QString(11, QLatin1Char(' ')) + FormatMoney(item.total)};
}

QStringList SaleItems::itemLines(const Item& item) {
    return itemLines(item, FloatToStr(item.qtd));
}

} // namespace qv
