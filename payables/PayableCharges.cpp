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
    // are those the rules give.
    const QString sql =
        QStringLiteral("UPDATE docpagar SET "
                       "juros1 = valor * IFNULL(percjuros, 0) / 100 / 30 * DATEDIFF(?, vencto), "
                       "multa1 = IFNULL(multa, 0) * valor / 100, "
                       "atraso = DATEDIFF(?, vencto), "
                       "valoratraso = valor + valor * IFNULL(percjuros, 0) / 100 / 30 * "
                       "DATEDIFF(?, vencto) + IFNULL(multa, 0) * valor / 100 "
                       "WHERE pgto IS NULL AND vencto < CURDATE()") +
        kWithSupplier;
    return dm_.ZConnection1.run(sql, {today, today, today}).numRowsAffected();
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
