/*
 * Reads the title of a grouped bank slip together with its sales, and undoes the grouping. The two
 * lookups, by sale and by title key, select the same columns and build the slip through one
 * helper, which also fetches the shares kept under the group number; each then has its own way to
 * fill the sales when no shares were kept. The undoing and the clerk's message work from that
 * filled slip and test the same condition, so the message can be worded after the title's row is
 * gone.
 */
#include "books/GroupedSlips.h"
#include "books/ReceivableTitles.h"
#include "data/Tdm.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>

namespace qv {
namespace {

// Read by position when the slip is built, so the order here must match the indexes there, and
// each query must alias the title table as R. The last expression is true with a payment date or
// with money received: no date and 50.00 received counts as settled, while a null amount counts as
// zero.
const QString kColumns = QStringLiteral("R.cod, R.tipo, R.doc, R.cliente, R.valor, R.vencto, "
                                        "R.pgto IS NOT NULL OR COALESCE(R.valorpago, 0) <> 0");

// The slip of the row `q` stands on, with what it kept of its sales.
GroupedSlip slipOf(Connection& c, const QSqlQuery& q) {
    // `q` must already stand on a row. The shares are looked up by the group number, not by the
    // title's key, and `sales` repeats their order; with no shares it stays empty for the caller
    // to fill.
    GroupedSlip s;
    s.cod = q.value(0).toInt();
    s.tipo = q.value(1).toString();
    s.grupo = q.value(2).toString();
    s.cliente = q.value(3).toInt();
    s.valor = q.value(4).toDouble();
    s.vencto = q.value(5).toDate();
    s.settled = q.value(6).toBool();
    s.shares = ReceivableTitles::groupedShares(c, s.grupo);
    for (const auto& [vendaI, valor] : s.shares)
        s.sales << vendaI;
    return s;
}

// Goes at the very end of the statement, after any LIMIT. The lock outlives the statement only
// inside an open transaction.
QString lockText(bool lock) {
    return lock ? QStringLiteral(" FOR UPDATE") : QString();
}

} // namespace

QString GroupedSlip::title() const {
    return QStringLiteral("%1 %2 de R$ %3").arg(tipo, grupo, FormatMoney(valor));
}

// With fewer than two items the join gives an empty text or the item itself, and `last()` is never
// reached on an empty list.
QString GroupedSlips::listed(const QStringList& items) {
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           items.last();
}

// The inner join drops a sale whose title is gone, and the test against '' also drops a null
// group. `R.pgto IS NULL` is 0 for a dated title and 1 for an open one, so the dated one sorts
// first; the lowest `cod` breaks a tie.
std::optional<GroupedSlip> GroupedSlips::ofSale(Connection& c, const QString& vendaI, bool lock) {
    QSqlQuery q = c.run(QStringLiteral("SELECT ") + kColumns +
                            QStringLiteral(" FROM venda V JOIN docreceber R ON R.doc = "
                                           "V.venda_agrupada WHERE V.vendaI = ? AND "
                                           "V.venda_agrupada <> '' ORDER BY R.pgto IS NULL, "
                                           "R.cod LIMIT 1") +
                            lockText(lock),
                        {vendaI});
    if (!q.next())
        return std::nullopt;
    GroupedSlip s = slipOf(c, q);
    // Without kept shares only the sale asked for is listed, not the others of its group; the
    // lookup by title is the one that gathers them all.
    if (s.sales.isEmpty())
        s.sales << vendaI;
    return s;
}

std::optional<GroupedSlip> GroupedSlips::ofTitle(Connection& c, int cod, bool lock) {
    QSqlQuery q = c.run(QStringLiteral("SELECT ") + kColumns +
                            QStringLiteral(" FROM docreceber R WHERE R.cod = ?") + lockText(lock),
                        {cod});
    if (!q.next())
        return std::nullopt;
    GroupedSlip s = slipOf(c, q);
    // Kept shares are proof enough of a grouped slip, whatever its type.
    if (!s.shares.empty())
        return s;
    // A slip an earlier version grouped kept nothing: its sales are those
    // that name its number. Only a bank slip's title can be one.
    if (s.tipo != QLatin1String("BB") || s.grupo.isEmpty())
        return std::nullopt;
    // DISTINCT keeps a sale with several rows from being listed twice, which would also turn the
    // message for one sale into the plural.
    QSqlQuery sales = c.run(QStringLiteral("SELECT DISTINCT vendaI FROM venda WHERE "
                                           "venda_agrupada = ? ORDER BY vendaI"),
                            {s.grupo});
    while (sales.next())
        s.sales << sales.value(0).toString();
    if (s.sales.isEmpty())
        return std::nullopt;
    return s;
}

// The early return also guards the SQL below: past it there is at least one share, so the IN list
// is never empty. The slip is used as it was read, so a caller should read it with the lock in the
// same transaction.
void GroupedSlips::release(Tdm& dm, const GroupedSlip& slip, const AuditRow& like) {
    if (!slip.givesBack())
        return;
    Connection& c = dm.ZConnection1;
    ReceivableTitles::restoreGrouped(c, slip.grupo);
    c.run(QStringLiteral("DELETE FROM docreceber WHERE cod = ?"), {slip.cod});
    QStringList marks;
    // The group comes first because its placeholder precedes the IN list: for sales A and B the
    // values are group, A, B against `= ?` and `IN (?, ?)`.
    QVariantList values{slip.grupo};
    std::vector<AuditRow> audits;
    for (const auto& [vendaI, valor] : slip.shares) {
        marks << QStringLiteral("?");
        values << vendaI;
        // Each row starts as a copy of `like`; only the fields set below differ, and the amount is
        // the sale's own share, not the slip's total.
        AuditRow a = like;
        a.rotina = AuditRoutine::DocReceber;
        a.operacao = codes::AuditInsertion;
        a.historico = QStringLiteral("VENDA DESAGRUPADA: ") + vendaI +
                      QStringLiteral(" - BOLETO AGRUPADO ") + slip.grupo;
        a.favorecido = slip.cliente;
        a.valor = valor;
        audits.push_back(a);
    }
    // Out of the group: the sales may be grouped again, and cancel as any.
    c.run(QStringLiteral("UPDATE venda SET venda_agrupada = NULL WHERE venda_agrupada = ? AND "
                         "vendaI IN (") +
              marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
          values);
    AuditRow::writeAll(dm, audits);
}

QString GroupedSlips::deletedText(const GroupedSlip& slip) {
    const bool one = slip.sales.size() == 1;
    const QString head =
        QStringLiteral("O título excluído era o Boleto Agrupado %1 %2 ")
            .arg(slip.grupo, one ? QStringLiteral("da venda") : QStringLiteral("das vendas"));
    // The order of the tests matters: a slip that gives back is open by definition, and a settled
    // one is caught next even if it kept no shares, so the last text is left for an open slip that
    // kept nothing.
    if (slip.givesBack()) {
        QStringList shares;
        for (const auto& [vendaI, valor] : slip.shares)
            shares << QStringLiteral("%1 (R$ %2)").arg(vendaI, FormatMoney(valor));
        return head + listed(shares) +
               (one ? QStringLiteral(": a venda voltou a ter os seus títulos, como antes do "
                                     "boleto.")
                    : QStringLiteral(": as vendas voltaram a ter os seus títulos, como antes "
                                     "do boleto."));
    }
    if (slip.settled)
        return head + listed(slip.sales) +
               (one ? QStringLiteral(", já baixado: a venda não volta a ter títulos.")
                    : QStringLiteral(", já baixado: as vendas não voltam a ter títulos."));
    return head + listed(slip.sales) +
           (one ? QStringLiteral(", que não guardou os títulos dela: lance de novo em \"Contas a "
                                 "Receber\" o que ela deve.")
                : QStringLiteral(", que não guardou os títulos delas: lance de novo em \"Contas "
                                 "a Receber\" o que elas devem."));
}

} // namespace qv
