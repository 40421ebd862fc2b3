#include "payables/PayableCharges.h"
#include "data/Tdm.h"

#include <QSqlQuery>

namespace qv {

namespace {
// Only the titles the listings show, those whose supplier exists.
const QString kWithSupplier = QStringLiteral(
    " AND EXISTS (SELECT 1 FROM fornecedores F WHERE F.codigo = docpagar.fornecedor)");
} // namespace

int PayableCharges::updateOverdue(const QDate& today) {
    // The operands in the order of the rules, in DOUBLE, so the stored values
    // are those the rules give. A title not a day late by `today` (the
    // session's day and the program's may part at midnight) is charged
    // nothing: no fine nor interest before a day of delay.
    const QString late = QStringLiteral("DATEDIFF(?, vencto) > 0");
    const QString sql =
        QStringLiteral("UPDATE docpagar SET "
                       "juros1 = IF(%1, valor * IFNULL(percjuros, 0) / 100 / 30 * "
                       "DATEDIFF(?, vencto), 0), "
                       "multa1 = IF(%1, IFNULL(multa, 0) * valor / 100, 0), "
                       "atraso = IF(%1, DATEDIFF(?, vencto), 0), "
                       "valoratraso = IF(%1, valor + valor * IFNULL(percjuros, 0) / 100 / 30 * "
                       "DATEDIFF(?, vencto) + IFNULL(multa, 0) * valor / 100, valor) "
                       "WHERE pgto IS NULL AND vencto < CURDATE()")
            .arg(late) +
        kWithSupplier;
    return dm_.ZConnection1.run(sql, {today, today, today, today, today, today, today})
        .numRowsAffected();
}

int PayableCharges::resetDueCharges() {
    const QString sql =
        QStringLiteral(
            "UPDATE docpagar SET juros1 = 0, multa1 = 0, atraso = 0, valoratraso = valor "
            "WHERE pgto IS NULL AND vencto >= CURDATE() AND NOT (juros1 <=> 0 AND "
            "multa1 <=> 0 AND atraso <=> 0 AND valoratraso <=> valor)") +
        kWithSupplier;
    return dm_.ZConnection1.run(sql).numRowsAffected();
}

} // namespace qv
