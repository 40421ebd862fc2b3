#include "sales/SaleCancellation.h"
#include "books/GroupedSlips.h"
#include "books/ReceivableTitles.h"
#include "books/StockUpdate.h"
#include "data/AccessGate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/NumbersToVoid.h"
#include "data/SaleReturns.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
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

// "Esta Venda está no Boleto Agrupado BB … de R$ …, em aberto (vencimento
// …)".
QString openSlipText(const GroupedSlip& slip) {
    return QStringLiteral("Esta Venda está no Boleto Agrupado %1, em aberto (vencimento %2)")
        .arg(slip.title(), slip.vencto.toString(QStringLiteral("dd/MM/yyyy")));
}

// The sale's titles went into a grouped bank slip's title: cancelling the
// sale would leave the client billed by that title (open) or the sale
// counted as paid (settled). An open slip that kept its sales' titles goes
// with the sale, its other sales getting their own titles back (see
// groupQuestion); a settled one, or one an earlier version grouped without
// keeping them, is named, and nothing changes until it is gone. Empty when
// the sale is in no group, or its title is gone.
QString groupRefusal(Connection& c, const QString& vendaI) {
    const std::optional<GroupedSlip> slip = GroupedSlips::ofSale(c, vendaI, false);
    if (!slip || slip->givesBack())
        return QString();
    if (slip->settled)
        return QStringLiteral("Esta Venda está no Boleto Agrupado %1, já baixado: %2")
            .arg(slip->title(), kSettledTitle);
    return openSlipText(*slip) +
           QStringLiteral(", que a cobra do cliente: Para Cancelar a Venda, Exclua Primeiro esse "
                          "Título em \"Contas a Receber\" (e lance de novo o que as outras "
                          "vendas do boleto devem)");
}

// What the question says first of an open slip the sale goes out of with
// its title; empty when the sale is in none.
QString groupQuestion(Connection& c, const QString& vendaI) {
    const std::optional<GroupedSlip> slip = GroupedSlips::ofSale(c, vendaI, false);
    if (!slip || !slip->givesBack())
        return QString();
    QStringList others;
    for (const auto& [other, valor] : slip->shares)
        if (other != vendaI)
            others << QStringLiteral("%1 (R$ %2)").arg(other, FormatMoney(valor));
    const QString intro = openSlipText(*slip) + QStringLiteral(": ");
    if (others.isEmpty())
        return intro + QStringLiteral("o título do boleto é excluído com a venda.\n");
    return intro + QStringLiteral("o título do boleto é excluído, e as outras vendas do boleto, "
                                  "%1, voltam a ter os seus títulos, como antes do boleto.\n")
                       .arg(GroupedSlips::listed(others));
}

// Why the sale cannot be cancelled now; empty when it can.
QString refusalOf(Connection& c, const QString& vendaI) {
    if (const std::optional<LiveNote> note = LiveNotes::ofSale(c, vendaI))
        return LiveNotes::refusal(*note, QStringLiteral("desta venda"),
                                  QStringLiteral("cancele a venda"));
    const QString grouped = groupRefusal(c, vendaI);
    if (!grouped.isEmpty())
        return grouped;
    if (hasSettledTitle(c, vendaI))
        return kSettledTitle;
    return QString();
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
    if (const QString refusal = refusalOf(c, request.vendaI); !refusal.isEmpty()) {
        dialogs::inform(refusal);
        return Outcome::Refused;
    }
    // The sale named, so that the clerk sees which one goes, and the slip
    // that goes with it.
    if (!dialogs::confirm(groupQuestion(c, request.vendaI) +
                              QStringLiteral("Venda %1 - Total R$ %2: Confirma Operação?")
                                  .arg(request.vendaI, FormatMoney(found->total)),
                          QStringLiteral("Cancelar Venda")))
        return Outcome::NotConfirmed;
    // The message waits for the operator after the transaction has ended.
    const Outcome outcome = cancel(request.vendaI, user, local, tradeName);
    if (outcome == Outcome::Refused)
        dialogs::inform(refusal_);
    // A number a refused or unsent note of the sale held is no note's now:
    // the clerk is told to void it.
    if (outcome == Outcome::Cancelled)
        if (const QString advice = NumbersToVoid::advice(
                NumbersToVoid::ofDocument(c, request.vendaI, QString(codes::MoveSale)));
            !advice.isEmpty())
            dialogs::inform(advice);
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
    // sale, settled a title, grouped it or had its note authorised while the
    // question was open. A return takes these rows first too: one taken
    // meanwhile is counted below, and none can come in after this.
    const std::optional<ClosedSale> sale = ClosedSale::read(c, vendaI, true);
    if (!sale)
        return Outcome::NotClosed;
    // A note is held for a sale under the shop's counters lock: taken here
    // too, a hold under way is waited for and its note found below, and one
    // that comes after finds the sale cancelled.
    ShopParameters::lockCounters(c);
    // The slip's title too: settled or deleted meanwhile, it is seen here.
    const std::optional<GroupedSlip> slip = GroupedSlips::ofSale(c, vendaI, true);
    refusal_ = refusalOf(c, vendaI);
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

    // An open slip the sale is in goes first: every sale of it gets its own
    // titles back, this one's going with the sale below, the others' staying
    // what their client owes.
    if (slip && slip->givesBack()) {
        audits.push_back(audit(AuditRoutine::DocReceber, codes::AuditDeletion,
                               QStringLiteral("BOLETO AGRUPADO ") + slip->grupo +
                                   QStringLiteral(" - CANCELAMENTO DA VENDA - ") + vendaI,
                               slip->cliente, slip->valor, obs));
        GroupedSlips::release(dm_, *slip,
                              audit(AuditRoutine::DocReceber, codes::AuditInsertion, QString(),
                                    QVariant(), 0.0, obs));
    }
    const int titles = c.run(QStringLiteral("DELETE FROM docreceber WHERE ") + kSaleTitles,
                             saleTitleValues(vendaI))
                           .numRowsAffected();
    const QString historico = QStringLiteral("CANCELAMENTO DA VENDA - ") + vendaI;
    // The row says titles went only when some did (a sale whose grouped
    // slip's title was removed has none left).
    if (titles > 0)
        audits.push_back(audit(AuditRoutine::DocReceber, codes::AuditDeletion, historico,
                               sale->cliente, sale->total, obs));
    c.run(QStringLiteral("UPDATE venda SET fechada = ? WHERE vendaI = ? AND fechada = ?"),
          {letter(codes::SaleCancelled), vendaI, letter(codes::SaleClosed)});
    audits.push_back(audit(AuditRoutine::Venda, codes::AuditCancellation, historico, sale->cliente,
                           sale->total, obs));
    AuditRow::writeAll(dm_, audits);
    return Outcome::Cancelled;
}

} // namespace qv
