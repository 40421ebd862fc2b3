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
#include <map>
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
    if (hasSettledTitle(c, request.vendaI)) {
        dialogs::inform(kSettledTitle);
        return Outcome::Refused;
    }
    if (!dialogs::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Cancelar Venda")))
        return Outcome::NotConfirmed;
    // The message waits for the operator after the transaction has ended.
    const Outcome outcome = cancel(request.vendaI, user, local, tradeName);
    if (outcome == Outcome::Refused)
        dialogs::inform(kSettledTitle);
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
    // sale or settled a title while the question was open. A return takes
    // these rows first too: one taken meanwhile is counted below, and none
    // can come in after this.
    const std::optional<ClosedSale> sale = ClosedSale::read(c, vendaI, true);
    if (!sale)
        return Outcome::NotClosed;
    if (hasSettledTitle(c, vendaI))
        return Outcome::Refused;

    const QDateTime now = Clock::now();
    const auto audit = [&](AuditRoutine rotina, char operacao, const QString& historico,
                           const QVariant& favorecido, double valor, const QString& obs) {
        AuditRow a = AuditRow::of(rotina, operacao, historico, favorecido, obs, valor);
        a.data = now.date();
        a.operador = user;
        return a;
    };
    // What came back under the sale's returns is in stock already: the
    // returns leave the books with the sale, each taking its goods out
    // again, and then the exits give back all they took. So the stock ends
    // as before the sale, each unit counted once, and stock and movements
    // still agree. One "ESTOQUE" row for each product whose stock moved.
    const QString obs = local + QStringLiteral(" - ") + tradeName;
    std::vector<AuditRow> audits;
    std::map<int, StockChange> changes;
    std::map<int, double> given;
    const auto counted = [&](const DeletedMovement& row) {
        if (!row.change)
            return;
        given[row.produto] += row.given;
        const auto [at, first] = changes.emplace(row.produto, *row.change);
        if (!first)
            at->second.after = row.change->after;
    };
    for (const DeletedMovement& back : StockUpdate::deleteMovements(
             c, SaleReturns::rows(), SaleReturns::rowValues(vendaI), QStringLiteral("produto"))) {
        counted(back);
        audits.push_back(audit(AuditRoutine::MovEstoque, codes::AuditDeletion,
                               back.TipoMov + QStringLiteral(" - QTD: ") + FloatToStr(back.qtd),
                               back.produto, 0.0, obs + QStringLiteral(" - ") + back.documento));
    }
    for (const DeletedMovement& exit :
         StockUpdate::deleteMovements(c, QStringLiteral("documento = ? AND TipoMov IN (?, ?)"),
                                      {vendaI, QString(codes::MoveSale), QString(codes::MoveBonus)},
                                      QStringLiteral("produto, TipoMov")))
        counted(exit);
    for (const auto& [produto, change] : changes) {
        const double net = RoundHalfAway(given[produto], 6);
        if (net != 0.0)
            audits.push_back(audit(AuditRoutine::Estoque, codes::AuditChange,
                                   change.history(QStringLiteral("Cancel"), net), produto, 0.0,
                                   vendaI));
    }

    c.run(QStringLiteral("DELETE FROM docreceber WHERE ") + kSaleTitles, saleTitleValues(vendaI));
    const QString historico = QStringLiteral("CANCELAMENTO DA VENDA - ") + vendaI;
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
