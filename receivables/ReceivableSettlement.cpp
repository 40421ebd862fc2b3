/*
 * Settles receivable titles and cancels settlements, keeping the title, the audit trail and the
 * cash book in step within one transaction. The window first takes a proposal of plan, account and
 * charges, then calls `settle`, which may also split off an unpaid rest as a new title. `cancel`
 * reopens the title and books a debit against the earlier credit. Both claim the title with an
 * UPDATE conditional on `pgto` and go on only if one row changed. Expected obstacles come back as
 * an `Outcome`, while unreadable texts and a failed split are thrown.
 */
#include "receivables/ReceivableSettlement.h"
#include "books/AccountLedger.h"
#include "books/CashBookRow.h"
#include "books/DocumentSplit.h"
#include "books/PlanAccountRule.h"
#include "books/ReceivableTitles.h"
#include "data/AuditRow.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/db/NamedLock.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "receivables/ReceivableCharges.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"

#include <QSqlQuery>

namespace qv {

// A type of its own, so that a failed split can be told apart from other errors of a settlement.
SplitError::SplitError() : AppError(QStringLiteral("Erro ao Inserir Registro!")) {}

namespace {

// The captions of the window's amount fields, which the refusals name.
const QString kPaidField = QStringLiteral("Valor Pagto R$");
const QString kNetField = QStringLiteral("Liquido R$");

// The audit row of a settlement or its cancellation.
AuditRow auditOf(char operation, const QString& doc, const QString& clientName,
                 const QString& nossoNumero, const QString& clientText, double paid,
                 const QString& note) {
    AuditRow audit;
    audit.rotina = AuditRoutine::DocReceber;
    audit.operacao = operation;
    audit.historico = doc + QLatin1Char(' ') + clientName + QLatin1Char(' ') + nossoNumero;
    // Throws when the client text is no whole number. `settle` has already read the same text by
    // then, and `cancelOnce` builds the row before its first write.
    audit.favorecido = fields::wholeOrThrow(clientText);
    audit.valor = paid;
    audit.obs = note;
    return audit;
}

} // namespace

// Applies the same formula as `ReceivableCharges` to a net amount as typed. With 200,00 net, 3%
// interest, a 2% fine and 15 days: 200 * 3 / 100 / 30 * 15 = 3,00 plus 4,00, shown as 7,00.
QString ReceivableSettlement::chargesText(const QString& liquidoText, const QDate& due,
                                          const QDate& payment) {
    if (!due.isValid() || !payment.isValid())
        return QString();
    // Counts from the due date to the payment, so paying on the day gives 0 and paying early a
    // negative number; neither bears charges.
    const qint64 days = due.daysTo(payment);
    if (days <= 0)
        return QString();
    const double liquido = ReadTypedMoneyOr0(kNetField, liquidoText);
    const ReceivableCharges::Rates r = ReceivableCharges(dm_).rates();
    const double interest = liquido * r.interest / 100 / 30 * static_cast<double>(days);
    const double fine = liquido * r.fine / 100;
    const double charges = interest + fine;
    // With both rates at zero the field stays empty instead of showing a zero amount.
    return charges > 0 ? FormatMoney(charges) : QString();
}

// Only suggests values and writes nothing. The plan comes from the client's own record, and the
// inner join leaves it empty when the client has none.
ReceivableSettlement::Proposal ReceivableSettlement::propose(const QString& clientText,
                                                             const QString& liquidoText,
                                                             const QDate& due,
                                                             const QDate& payment) {
    Proposal p;
    bool ok = false;
    const int client = clientText.trimmed().toInt(&ok);
    if (ok)
        p.planoconta =
            dm_.ZConnection1
                .scalar(QStringLiteral("SELECT P.chave FROM clientes C JOIN planocontas P ON "
                                       "P.codigo = C.planoconta WHERE C.codigo = ? LIMIT 1"),
                        {client})
                .toString();
    p.conta = ShopParameters::bankAccountDescription(dm_.ZConnection1);
    p.charges = chargesText(liquidoText, due, payment);
    return p;
}

// An unknown user gives an empty level, and a level longer than one character is refused as well,
// so access needs exactly one character that `isManager` accepts.
bool ReceivableSettlement::hasFullAccess(const QString& userName) {
    const QString level =
        dm_.ZConnection1
            .scalar(QStringLiteral("SELECT contasreceber FROM usuarios WHERE nome = ? LIMIT 1"),
                    {userName})
            .toString();
    return level.size() == 1 && CodeSets::isManager(level.at(0));
}

std::optional<QString> ReceivableSettlement::accountCode(const QString& typed) {
    return AccountLedger(dm_.ZConnection1).codeOf(typed);
}

// With 100,00 net, 40,00 is partial; 100,00 or more is not, and neither is zero.
bool ReceivableSettlement::isPartial(const Input& in) {
    const double paid = ReadTypedPaid(kPaidField, in.valorpago);
    return paid > 0 && paid < ReadTypedMoney(kNetField, in.liquido);
}

QString ReceivableSettlement::remainderObs(const QString& doc, const QString& liquidoText) {
    return QStringLiteral("DOC. GERADO POR PAGTO. POR CONTA DO DOC. ") + doc +
           QStringLiteral(" - VLR R$ ") + liquidoText;
}

ReceivableSettlement::Result ReceivableSettlement::settle(const Input& in) {
    // Not run again whole here: the split's named lock must come before the
    // transaction begins, and a retry around it would begin it first.
    Result result;
    // Checked before any conversion, so an incomplete form gets an outcome and not a conversion
    // error.
    if (in.conta.isEmpty() || in.planoconta.isEmpty() || in.valorpago.isEmpty() ||
        !DateOfText(in.pgto).isValid()) {
        result.outcome = Outcome::MissingFields;
        return result;
    }
    const auto account = accountCode(in.conta);
    if (!account) {
        result.outcome = Outcome::UnknownAccount;
        return result;
    }
    // Every value is read before the first write.
    const QDate payment = fields::dateOrThrow(in.pgto);
    const int client = fields::wholeOrThrow(in.cliente);
    const double paid = ReadTypedPaid(kPaidField, in.valorpago);
    if (paid <= 0) {
        result.outcome = Outcome::InvalidAmount;
        return result;
    }
    const double liquido = ReadTypedMoney(kNetField, in.liquido);
    const double fine = ReadTypedMoneyOr0(QStringLiteral("Multa R$"), in.multa);
    const double discount = ReadTypedMoneyOr0(QStringLiteral("Desconto R$"), in.desconto);
    const double charges = ReadTypedMoneyOr0(QStringLiteral("Juros R$"), in.juros);
    // The charges count as collected only when the amount paid was changed
    // from the net amount proposed; then they are stored as interest and, with
    // an interest plan, credited on that plan.
    const bool collected = in.valorpago != in.liquido;
    const double interest = collected ? charges : 0.0;
    // A separate interest row needs both a plan to credit and a charges text; without them the
    // whole amount goes to the main plan.
    const bool interestRow = collected && !in.planojuros.isEmpty() && !in.juros.isEmpty();
    PlanAccountRule plans(dm_);
    const QString plan = plans.codeOf(in.planoconta);
    const QString interestPlan = plans.codeOf(in.planojuros);

    // The rest becomes a new title only on request. Otherwise the title is closed with the smaller
    // amount and no remainder is made.
    const bool splits = in.split && paid < liquido;
    // The lock of the party's numbers is taken first in each run of the
    // transaction (a session the server ends lets it go) and held until the
    // transaction has ended.
    std::optional<NamedLock> splitLock;
    return RunTransaction(dm_.ZConnection1, [&] {
        // Each run starts with a fresh result, so an outcome or a new number from a run that was
        // undone is not carried over.
        Result result;
        // On a second run `emplace` destroys the earlier lock object before it takes the lock
        // again. Settlements that do not split need no new number and skip this.
        if (splits)
            splitLock.emplace(dm_.ZConnection1,
                              DocumentSplit::lockName(QStringLiteral("docreceber"), client));
        // The `pgto IS NULL` condition decides between two counters settling the same title: the
        // second finds no open row, changes nothing and gets `ChangedElsewhere` before any audit
        // or cash row is written.
        const int changed =
            dm_.ZConnection1
                .run(QStringLiteral("UPDATE docreceber SET conta = ?, planoconta = ?, pgto = ?, "
                                    "juros = ?, planojuros = ?, desconto = ?, valorpago = ?, "
                                    "obsI = '', docorigem = ?, multa = ? "
                                    "WHERE cod = ? AND pgto IS NULL"),
                     {*account, plan, payment, interest, interestPlan, discount, paid, in.docorigem,
                      fine, in.cod})
                .numRowsAffected();
        if (changed != 1) {
            result.outcome = Outcome::ChangedElsewhere;
            return result;
        }

        auditOf(codes::AuditSettlement, in.doc, in.clienteNome, in.nossoNumero, in.cliente, paid,
                QStringLiteral("BAIXA MANUAL"))
            .writeThroughDataset(dm_);

        CashBookRow credit;
        credit.conta = *account;
        credit.data = payment;
        credit.doc = in.doc;
        credit.docorigem = in.docorigem;
        credit.historico = (paid >= liquido ? QStringLiteral("Vlr ref rec ")
                                            : QStringLiteral("Vlr ref rec por conta ")) +
                           in.clienteNome;
        credit.planoconta = plan;
        // The two rows together make up the amount paid: 105,00 paid with 5,00 charges gives
        // 100,00 on the main plan and 5,00 on the interest plan. Rounding to cents removes the
        // residue of the subtraction.
        credit.amount = interestRow ? RoundHalfAway(paid - charges, 2) : paid;
        credit.stampOperator = true;
        credit.append(dm_);
        if (interestRow) {
            // Copied from the first row so that account, date, document and operator stamp agree;
            // only the text, plan and amount differ.
            CashBookRow interestCredit = credit;
            interestCredit.historico = QStringLiteral("Vlr ref rec juros ") + in.clienteNome;
            interestCredit.planoconta = interestPlan;
            interestCredit.amount = charges;
            interestCredit.append(dm_);
        }

        if (splits) {
            try {
                const QString number =
                    DocumentSplit::freeNumber(dm_.ZConnection1, QStringLiteral("docreceber"),
                                              QStringLiteral("cliente"), client, in.doc);
                // No free number means no remainder can be stored. Throwing, and not returning,
                // abandons the settlement written above as well.
                if (number.isEmpty())
                    throw SplitError();
                // With 100,00 net and 40,00 paid, the new title gets 60,00 and the settled one is
                // cut to 40,00 below, so the two still add up to the old net amount.
                const double rest = RoundHalfAway(liquido - paid, 2);
                ReceivableTitles::insertRemainder(dm_.ZConnection1, in.cod, number,
                                                  remainderObs(in.doc, in.liquido), payment, rest);
                dm_.ZConnection1.run(
                    QStringLiteral("UPDATE docreceber SET liquido = ? WHERE cod = ?"),
                    {paid, in.cod});
                result.newDoc = number;
            } catch (const SplitError&) {
                throw;
            } catch (const DatabaseError& e) {
                // One the server ended is run again by the transaction.
                if (EndedByServer(e))
                    throw;
                throw SplitError();
            } catch (const std::exception&) {
                throw SplitError();
            }
        }
        return result;
    });
}

// Takes no named lock, so unlike `settle` the whole body can simply be run again when the server
// ends the transaction.
ReceivableSettlement::Result ReceivableSettlement::cancel(const CancelInput& in,
                                                          const QString& userName) {
    return RunTransaction(dm_.ZConnection1, [&] { return cancelOnce(in, userName); });
}

ReceivableSettlement::Result ReceivableSettlement::cancelOnce(const CancelInput& in,
                                                              const QString& userName) {
    Result result;
    // The right is read from the database at the moment of cancelling, before anything else is
    // looked at.
    if (!hasFullAccess(userName)) {
        result.outcome = Outcome::NotAllowed;
        return result;
    }
    // The ledger row needs its account; a reversal without one is refused.
    const auto account = in.conta.isEmpty() ? std::nullopt : accountCode(in.conta);
    if (!account) {
        result.outcome = Outcome::UnknownAccount;
        return result;
    }
    // Amount, date and audit row are made from the texts before the UPDATE, so a text that cannot
    // be read stops the cancellation with nothing written.
    const double paid = ReadTypedPaid(kPaidField, in.valorpago);
    const QDate payment = fields::dateOrThrow(in.pgto);
    const AuditRow audit = auditOf(codes::AuditCancellation, in.doc, in.clienteNome, in.nossoNumero,
                                   in.cliente, paid, in.motive);

    // The mirror of the condition in `settle`: only a title that is still settled matches, so a
    // second cancellation changes no row and books no second debit.
    const int changed =
        dm_.ZConnection1
            .run(QStringLiteral("UPDATE docreceber SET conta = NULL, planoconta = NULL, "
                                "pgto = NULL, juros = NULL, planojuros = NULL, desconto = NULL, "
                                "valorpago = NULL, obsI = NULL, docorigem = NULL "
                                "WHERE cod = ? AND pgto IS NOT NULL"),
                 {in.cod})
            .numRowsAffected();
    if (changed != 1) {
        result.outcome = Outcome::ChangedElsewhere;
        return result;
    }
    audit.writeThroughDataset(dm_);
    // The settlement's credits stay in the cash book; this row of type 'D' offsets them with the
    // whole amount paid, dated with the payment date passed in and not with the day of cancelling.
    CashBookRow debit;
    debit.conta = *account;
    debit.data = payment;
    debit.doc = in.doc;
    debit.docorigem = in.docorigem;
    debit.historico = QStringLiteral("Vlr ref cancelamento da baixa ") + in.clienteNome;
    debit.planoconta = PlanAccountRule(dm_).codeOf(in.planoconta);
    debit.tipo = 'D';
    debit.amount = paid;
    debit.append(dm_);
    return result;
}

} // namespace qv
