/*
 * Searches the exchange attendances and changes one at a time. Each command locks the attendance
 * through lockedClient(), writes its audit row and updates `vendatroc` in the same transaction,
 * then calls relist() once that has ended. The last search is remembered, so the list can be
 * rebuilt with the same filter after a change.
 */
#include "sales/ExchangeFollowUp.h"
#include "data/AccessGate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/LikePattern.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

#include <QSqlQuery>

namespace qv {

ExchangeFollowUp::ExchangeFollowUp(Tdm& dm)
    : dm_(dm), list_(dm.ZConnection1, QStringLiteral("vendatroc")) {}

ExchangeFollowUp::~ExchangeFollowUp() = default;

// The mode and text are kept before the query runs, because relist() passes them in again.
void ExchangeFollowUp::search(Search mode, const QString& text) {
    mode_ = mode;
    text_ = text;
    searched_ = true;
    QStringList lines = {
        QStringLiteral("select V.*, C.contato, P.nome"),
        QStringLiteral("from vendatroc V join clientes C on (V.cliente = C.codigo)"),
        QStringLiteral("join produtos P on (V.produto = P.codigo)")};
    QVariantList params;
    // The name matches anywhere in `contato`. Escaping keeps a typed % or _ an ordinary character,
    // with '!' as the escape sign the clause declares. Geral matches neither branch and so lists
    // everything.
    if (mode == Search::Nome) {
        lines << QStringLiteral("where C.contato like :contato escape '!'");
        params << QStringLiteral("%") + LikeEscaped(text) + QStringLiteral("%");
    } else if (mode == Search::Atendimento) {
        lines << QStringLiteral("where V.vendaI = :vendaI");
        params << text;
    }
    lines << QStringLiteral("order by V.data, V.vendaI");
    Tdm::reopenOn(list_, lines, params);
}

// Before the first search there is no filter to repeat, and the list stays as it is. Otherwise the
// search reopens it, so the attendance has to be located again afterwards.
void ExchangeFollowUp::relist(const QString& vendaI) {
    if (!searched_)
        return;
    search(mode_, text_);
    list_.locate(QStringLiteral("vendaI"), vendaI);
}

bool ExchangeFollowUp::isManager() {
    return CodeSets::isManager(
        AccessGate(dm_).level(session().accessUser(), QStringLiteral("usuarios"), true));
}

void ExchangeFollowUp::requireManager() {
    if (!isManager())
        throw AppError(QStringLiteral("Contate a Diretoria!!!"));
}

// Call it inside a transaction, since the row lock lasts only as long as that does. The resolution
// text is read under the same lock, so credit() appends to the current text and no other command
// can change it in between.
int ExchangeFollowUp::lockedClient(const QString& vendaI, QString* solucao) {
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT cliente, solucao FROM vendatroc WHERE vendaI = ? FOR UPDATE"),
        {vendaI});
    if (!q.next())
        throw AppError(QStringLiteral("Atendimento não Localizado"));
    if (solucao)
        *solucao = q.value(1).toString();
    return q.value(0).toInt();
}

// The manager check comes before the transaction, so a refusal locks and writes nothing. The audit
// row holds the first 50 characters of the resolution, the attendance the whole text.
void ExchangeFollowUp::resolve(const QString& vendaI, const QString& solucao) {
    requireManager();
    Connection& c = dm_.ZConnection1;
    RunTransaction(c, [&] {
        const int cliente = lockedClient(vendaI);
        AuditRow::of(AuditRoutine::TrocaRec, codes::AuditChange,
                     QStringLiteral("DOC: ") + vendaI + QStringLiteral(" - Resolução"), cliente,
                     solucao.left(50))
            .writeThroughDataset(dm_);
        c.run(QStringLiteral("UPDATE vendatroc SET datares = ?, solucao = ? WHERE vendaI = ?"),
              {Clock::today(), solucao, vendaI});
    });
    relist(vendaI);
}

// Needs no manager, unlike resolve() and credit(), and leaves the resolution and its date
// untouched.
void ExchangeFollowUp::deliver(const QString& vendaI) {
    Connection& c = dm_.ZConnection1;
    RunTransaction(c, [&] {
        const int cliente = lockedClient(vendaI);
        AuditRow::of(AuditRoutine::TrocaRec, codes::AuditChange,
                     QStringLiteral("DOC: ") + vendaI + QStringLiteral(" - Ent. Produto"), cliente)
            .writeThroughDataset(dm_);
        c.run(QStringLiteral("UPDATE vendatroc SET dataent = ? WHERE vendaI = ?"),
              {Clock::today(), vendaI});
    });
    relist(vendaI);
}

double ExchangeFollowUp::credit(const QString& vendaI, const QString& typedValue) {
    requireManager();
    // Rounded to cents before use, so the audit row, the resolution text and the returned value
    // carry the same amount.
    const double valor =
        RoundHalfAway(ReadTypedMoney(QStringLiteral("Valor do Crédito"), typedValue), 2);
    Connection& c = dm_.ZConnection1;
    RunTransaction(c, [&] {
        QString solucao;
        const int cliente = lockedClient(vendaI, &solucao);
        AuditRow::of(AuditRoutine::CredDeb, codes::AuditInsertion,
                     QStringLiteral("Crédito Inserido pelo Gerente"), cliente,
                     QStringLiteral("TROCA/REC - DOC: ") + vendaI, valor)
            .writeThroughDataset(dm_);
        const QString granted = QStringLiteral("Crédito concedido de R$ ") + FormatMoney(valor);
        // Earlier text is kept: "Trocado" becomes "Trocado - Crédito concedido de R$ " and the
        // amount, and a second credit is added behind the first. `datares` is not set here.
        solucao = solucao.isEmpty() ? granted : solucao + QStringLiteral(" - ") + granted;
        c.run(QStringLiteral("UPDATE vendatroc SET solucao = ? WHERE vendaI = ?"),
              {solucao, vendaI});
    });
    relist(vendaI);
    return valor;
}

} // namespace qv
