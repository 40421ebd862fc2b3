#include "app/SaleClientChange.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>

namespace qv {

namespace {
const QString FinalVenda = QStringLiteral("FINAL VENDA");
// "FINAL VENDA - " comes before the number.
constexpr qsizetype NumberStart = 14;
} // namespace

std::optional<QString> SaleClientChange::saleOf(const QString& historico,
                                                const QVariant& favorecido) {
    if (favorecido.isNull() || favorecido.toInt() != 0)
        return std::nullopt;
    return saleNumberOf(historico);
}

std::optional<QString> SaleClientChange::saleNumberOf(const QString& historico) {
    if (!historico.startsWith(FinalVenda))
        return std::nullopt;
    const qsizetype blank = historico.indexOf(QLatin1Char(' '), NumberStart);
    const QString sale = historico.mid(NumberStart, blank < 0 ? -1 : blank - NumberStart).trimmed();
    if (sale.isEmpty())
        return std::nullopt;
    return sale;
}

SaleClientChange::Outcome SaleClientChange::change(const QString& historico,
                                                   const QVariant& favorecido,
                                                   const QString& typed) {
    const std::optional<QString> sale = saleOf(historico, favorecido);
    if (!sale)
        return Outcome::NotASaleWithoutClient;
    const std::optional<int> client = ParseTypedCode(typed);
    if (!client)
        return Outcome::ClientNotFound;

    Connection& c = dm_.ZConnection1;
    return RunTransaction(c, [&]() -> SaleClientChange::Outcome {
        QSqlQuery found = c.run(
            QStringLiteral("SELECT 1 FROM clientes WHERE codigo = ? LIMIT 1 LOCK IN SHARE MODE"),
            {*client});
        if (!found.next())
            return Outcome::ClientNotFound;
        // The sale's buyer, where every reader takes it: a sale closed in
        // several kinds keeps it in `comprador` on each row, whose `cliente`
        // stays who owes that part (a card operator for a card's part); a
        // sale closed in one kind keeps it in `cliente`.
        c.run(QStringLiteral("UPDATE venda SET comprador = ? WHERE vendaI = ? AND comprador IS "
                             "NOT NULL"),
              {*client, *sale});
        c.run(QStringLiteral("UPDATE venda SET cliente = ? WHERE vendaI = ? AND comprador IS NULL"),
              {*client, *sale});
        // Only the sale's own exits: its bonus items stay with their payee.
        StockUpdate::setMovementPayee(c, *sale, QString(codes::MoveSale), *client);
        AuditRow audit;
        audit.rotina = AuditRoutine::Checkout;
        audit.operacao = codes::AuditChange;
        audit.historico = QStringLiteral("VENDA: ") + *sale;
        audit.favorecido = *client;
        audit.valor = 0;
        audit.obs = QStringLiteral("Alteração do Favorecido Anterior: 0");
        audit.writeThroughProcedure(dm_);
        return Outcome::Changed;
    });
}

} // namespace qv
