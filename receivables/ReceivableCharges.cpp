/*
 * Computes late interest and fines for open receivable titles and stores them in the title rows.
 * `updateOverdue` and `clearOverdue` write and wipe charges for a chosen base date.
 * `updateOverdueToToday` and `resetDueCharges` share out the open titles by the server's date, so
 * neither writes the other's rows.
 */
#include "receivables/ReceivableCharges.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"

#include <QSqlQuery>

namespace qv {

namespace {
// Titles listed with their client only: a title whose client is gone is
// never listed, so it is not charged either.
const QString kWithClient =
    QStringLiteral("EXISTS (SELECT 1 FROM clientes C WHERE C.codigo = docreceber.cliente)");
} // namespace

ReceivableCharges::Rates ReceivableCharges::rates() {
    const ShopSettings shop = ShopParameters::read(dm_.ZConnection1);
    Rates r;
    r.interest = shop.juros1;
    r.fine = shop.multa1;
    return r;
}

// With 300,00 net, 3% interest, a 2% fine and ten days late: 300 * 3 / 100 / 30 * 10 = 3,00
// interest, 6,00 fine, 309,00 in `valoratraso`.
int ReceivableCharges::updateOverdue(const QDate& base, std::optional<int> client) {
    const Rates r = rates();
    // The operands in the order of the interest and fine rules, in DOUBLE,
    // so the stored values are those the rules give.
    QString sql = QStringLiteral(
        "UPDATE docreceber SET "
        "juros1 = liquido * ? / 100 / 30 * DATEDIFF(?, vencto), "
        "multa1 = ? * liquido / 100, "
        "atraso = DATEDIFF(?, vencto), "
        "valoratraso = liquido + liquido * ? / 100 / 30 * DATEDIFF(?, vencto) + ? * liquido / 100 "
        "WHERE pgto IS NULL AND vencto < ? AND ");
    sql += kWithClient;
    // Bound by position, so the order must follow the placeholders; the client's condition is
    // appended last and so is its value.
    QVariantList values{r.interest, base, r.fine, base, r.interest, base, r.fine, base};
    if (client) {
        sql += QStringLiteral(" AND cliente = ?");
        values << *client;
    }
    return dm_.ZConnection1.run(sql, values).numRowsAffected();
}

// Settled titles are cleared too. The null-safe `<=>` also finds a NULL `valoratraso` beside a
// filled `liquido`, which `<>` would pass over.
int ReceivableCharges::clearOverdue() {
    return dm_.ZConnection1
        .run(QStringLiteral("UPDATE docreceber SET juros1 = NULL, multa1 = NULL, atraso = NULL, "
                            "valoratraso = liquido WHERE juros1 IS NOT NULL OR multa1 IS NOT NULL "
                            "OR atraso IS NOT NULL OR NOT (valoratraso <=> liquido)"))
        .numRowsAffected();
}

// CURDATE() picks the rows but `today` counts the days. Due on the 10th, server on the 11th,
// `today` the 10th: DATEDIFF is 0, and the IFs store zeros where the fine would otherwise be
// charged.
int ReceivableCharges::updateOverdueToToday(const QDate& today) {
    const Rates r = rates();
    QString sql = QStringLiteral(
        "UPDATE docreceber SET "
        "juros1 = IF(DATEDIFF(?, vencto) > 0, liquido * ? / 100 / 30 * DATEDIFF(?, vencto), 0), "
        "multa1 = IF(DATEDIFF(?, vencto) > 0, ? * liquido / 100, 0), "
        "atraso = IF(DATEDIFF(?, vencto) > 0, DATEDIFF(?, vencto), 0), "
        "valoratraso = IF(DATEDIFF(?, vencto) > 0, liquido + liquido * ? / 100 / 30 * "
        "DATEDIFF(?, vencto) + ? * liquido / 100, liquido) "
        "WHERE pgto IS NULL AND vencto < CURDATE() AND ");
    sql += kWithClient;
    const QVariantList values{today, r.interest, today,      today, r.fine, today,
                              today, today,      r.interest, today, r.fine};
    return dm_.ZConnection1.run(sql, values).numRowsAffected();
}

// The NOT (...) leaves out titles already at zero. NULL is not equal to 0 under `<=>`, so titles
// emptied by `clearOverdue` are written again with zeros.
int ReceivableCharges::resetDueCharges() {
    QString sql = QStringLiteral(
        "UPDATE docreceber SET juros1 = 0, multa1 = 0, atraso = 0, valoratraso = liquido "
        "WHERE pgto IS NULL AND vencto >= CURDATE() AND NOT (juros1 <=> 0 AND multa1 <=> 0 "
        "AND atraso <=> 0 AND valoratraso <=> liquido) AND ");
    sql += kWithClient;
    return dm_.ZConnection1.run(sql).numRowsAffected();
}

} // namespace qv
