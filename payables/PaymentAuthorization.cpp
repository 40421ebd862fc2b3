/*
 * Tests the operator's payables level and flips a title's authorization flag, reading and writing
 * it in one transaction; toggle does not test the level, so the caller asks mayAuthorize first.
 */
#include "payables/PaymentAuthorization.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"

namespace qv {

const QString PaymentAuthorization::kRefused = QStringLiteral("Contate o Administrador");
const QString PaymentAuthorization::kRefusedCaption = QStringLiteral("Operação não Autorizada");

// A name with no row reads as an empty text, which is not "5", and so is refused.
bool PaymentAuthorization::mayAuthorize(const QString& userName) {
    return dm_.ZConnection1
               .scalar(QStringLiteral("SELECT contaspagar FROM usuarios WHERE nome = ? LIMIT 1"),
                       {userName})
               .toString() == QLatin1String("5");
}

QString PaymentAuthorization::toggle(int cod, const QString& userName) {
    return RunTransaction(dm_.ZConnection1, [&]() -> QString {
        // FOR UPDATE holds the row until the transaction ends, so two toggles at once cannot start
        // from the same flag. IFNULL keeps a null flag apart from a missing row.
        const QVariant flag = dm_.ZConnection1.scalar(
            QStringLiteral("SELECT IFNULL(Autorizado, '') FROM docpagar WHERE cod = ? FOR UPDATE"),
            {cod});
        if (!flag.isValid())
            return QString();
        const QString next =
            flag.toString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S");
        dm_.ZConnection1.run(
            QStringLiteral("UPDATE docpagar SET DataAutorizacao = ?, Autorizado = ?, "
                           "AutorizadoPor = ? WHERE cod = ?"),
            {Clock::today(), next, userName, cod});
        return next;
    });
}

} // namespace qv
