#include "sales/SaleCancellation.h"
#include "books/ReceivableTitles.h"
#include "books/StockUpdate.h"
#include "data/AccessGate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/SaleReturns.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/db/LikePattern.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "sales/ClosedSale.h"

#include <QSqlQuery>
#include <optional>

namespace qv {
namespace {

QString letter(char c) {
    return QString(QLatin1Char(c));
}

const QString kSaleTitles = ReceivableTitles::saleTitles();

QVariantList saleTitleValues(const QString& vendaI) {
    return ReceivableTitles::saleTitleValues(vendaI);
}

// A title with a settlement date or money received: the receivables must
// undo that first, or the payment would vanish with the title.
bool hasSettledTitle(Connection& c, const QString& vendaI) {
    return c
        .run(QStringLiteral("SELECT 1 FROM docreceber WHERE ") + kSaleTitles +
                 QStringLiteral(" AND (pgto IS NOT NULL OR COALESCE(valorpago, 0) <> 0) "
                                "LIMIT 1"),
             saleTitleValues(vendaI))
        .next();
}

const QString kSettledTitle =
    QStringLiteral("Para Cancelar a Venda, Cancele Primeiro a Baixa dos Títulos");

// Why the sale may not be cancelled; empty when it may. Goods that came back
// are in stock already and their value went back to the client with the
// return: cancelling would put the whole sale back once more.
QString refusal(Connection& c, const QString& vendaI) {
    if (hasSettledTitle(c, vendaI))
        return kSettledTitle;
    const QStringList returns = SaleReturns::documents(c, vendaI);
    if (!returns.isEmpty())
        return QStringLiteral(
                   "Itens desta Venda já foram Devolvidos (Devolução %1): a Venda não Pode "
                   "Ser Cancelada")
            .arg(returns.join(QStringLiteral(", ")));
    return {};
}

} // namespace

SaleCancellation::Outcome SaleCancellation::ExcluirVenda(const Request& request) {
    Connection& c = dm_.ZConnection1;
    const QString user = request.userName;
    const QString local = request.local;
    const QString tradeName = request.tradeName;

    const std::optional<ClosedSale> found = ClosedSale::read(c, request.vendaI, false);
    if (!found)
        return Outcome::NotClosed;
    if (request.access == Access::OperatorRule &&
        !CodeSets::isManager(
            AccessGate(dm_).level(request.accessUser, QStringLiteral("clientes"), true))) {
        if (found->data != Clock::today()) {
            dialogs::inform(QStringLiteral("Solicite o Cancelamento ao Gerente"));
            return Outcome::Refused;
        }
        if (found->operador != user) {
            dialogs::inform(
                QStringLiteral("Solicite ao Operador da Venda o Cancelamento da Mesma"));
            return Outcome::Refused;
        }
    }
    if (const QString why = refusal(c, request.vendaI); !why.isEmpty()) {
        dialogs::inform(why);
        return Outcome::Refused;
    }
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Cancelar Venda")))
        return Outcome::NotConfirmed;
    // The message waits for the operator after the transaction has ended.
    const Outcome outcome = cancel(request.vendaI, user, local, tradeName);
    if (outcome == Outcome::Refused)
        dialogs::inform(refusal_);
    return outcome;
}

SaleCancellation::Outcome SaleCancellation::cancel(const QString& vendaI, const QString& user,
                                                   const QString& local, const QString& tradeName) {
    return RunTransaction(dm_.ZConnection1,
                          [&] { return cancelOnce(vendaI, user, local, tradeName); });
}

SaleCancellation::Outcome SaleCancellation::cancelOnce(const QString& vendaI, const QString& user,
                                                       const QString& local,
                                                       const QString& tradeName) {
    Connection& c = dm_.ZConnection1;
    // Checked again under the lock: another counter may have cancelled the
    // sale, settled a title or taken a return of it while the question was
    // open. A return locks these rows too, so none can come in after this.
    const std::optional<ClosedSale> sale = ClosedSale::read(c, vendaI, true);
    if (!sale)
        return Outcome::NotClosed;
    refusal_ = refusal(c, vendaI);
    if (!refusal_.isEmpty())
        return Outcome::Refused;

    const QDateTime now = Clock::now();
    const auto audit = [&](AuditRoutine rotina, char operacao, const QString& historico,
                           const QVariant& favorecido, double valor, const QString& obs) {
        AuditRow a = AuditRow::of(rotina, operacao, historico, favorecido, obs, valor);
        a.data = now.date();
        a.operador = user;
        return a;
    };
    // The exits leave the books and go back into stock, one "ESTOQUE" row
    // each.
    std::vector<AuditRow> audits;
    for (const DeletedMovement& exit :
         StockUpdate::deleteMovements(c, QStringLiteral("documento = ? AND TipoMov IN (?, ?)"),
                                      {vendaI, QString(codes::MoveSale), QString(codes::MoveBonus)},
                                      QStringLiteral("produto, TipoMov")))
        if (exit.change)
            audits.push_back(audit(AuditRoutine::Estoque, codes::AuditChange,
                                   exit.change->history(QStringLiteral("Cancel"), exit.given),
                                   exit.produto, 0.0, vendaI));

    c.run(QStringLiteral("DELETE FROM docreceber WHERE ") + kSaleTitles, saleTitleValues(vendaI));
    const QString historico = QStringLiteral("CANCELAMENTO DA VENDA - ") + vendaI;
    const QString obs = local + QStringLiteral(" - ") + tradeName;
    audits.push_back(audit(AuditRoutine::DocReceber, codes::AuditDeletion, historico, sale->cliente,
                           sale->total, obs));
    c.run(QStringLiteral("UPDATE venda SET fechada = ? WHERE vendaI = ? AND fechada = ?"),
          {letter(codes::SaleCancelled), vendaI, letter(codes::SaleClosed)});
    audits.push_back(audit(AuditRoutine::Venda, codes::AuditCancellation, historico, sale->cliente,
                           sale->total, obs));
    AuditRow::writeAll(dm_, audits);
    return Outcome::Cancelled;
}

} // namespace qv
