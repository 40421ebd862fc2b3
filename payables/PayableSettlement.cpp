/*
 * Pays a payable title and takes a payment back, keeping docpagar, the audit trail and the cash
 * book in step by writing to the three in one transaction. settle turns the panel texts into
 * values first, so a missing field, an unknown account or an unreadable number ends it before any
 * write; the transaction then updates the title, audits, debits the account and may insert a title
 * for the rest. cancelOnce clears the payment and books one opposite row. Both UPDATEs test pgto
 * and go on only when one row changed, so a title another operator has paid or reopened meanwhile
 * is left alone.
 */
#include "payables/PayableSettlement.h"
#include "books/AccountLedger.h"
#include "books/CashBookRow.h"
#include "books/DocumentSplit.h"
#include "books/PayableTitles.h"
#include "books/PlanAccountRule.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/db/NamedLock.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"

namespace qv {

using namespace fields;

// Carries one fixed text, so the operator reads the same message whatever made the remainder title
// fail.
RemainderError::RemainderError() : AppError(QStringLiteral("Erro ao Inserir Registro!")) {}

const QString PayableSettlement::kMissingFields =
    QStringLiteral("Preencha: Conta Corrente, Data Pgto e Valor Pago");
const QString PayableSettlement::kUnknownAccount = QStringLiteral("Conta não Cadastrada");
const QString PayableSettlement::kChangedElsewhere =
    QStringLiteral("Título alterado por outro usuário");
const QString PayableSettlement::kInvalidAmount = QStringLiteral("Valor Inválido!");

namespace {

// The captions of the settlement panel's amount fields, which the refusals
// name.
const QString kPaidField = QStringLiteral("Vlr Pgto R$");
const QString kInterestField = QStringLiteral("Juros R$");
const QString kDiscountField = QStringLiteral("Desconto");

// Only fills the row; the caller writes it. A supplier text that is no whole number throws here,
// which is why cancelOnce builds its row ahead of its UPDATE.
AuditRow auditOf(char operation, const PayableTexts& t, double amount, const QString& note) {
    AuditRow audit;
    audit.rotina = AuditRoutine::DocPagar;
    audit.operacao = operation;
    audit.historico = t.doc + QLatin1Char(' ') + t.fornecedorNome;
    audit.favorecido = wholeOrThrow(t.fornecedor);
    audit.valor = amount;
    audit.obs = note;
    return audit;
}

} // namespace

QString PayableSettlement::message(Outcome outcome) {
    switch (outcome) {
    case Outcome::MissingFields:
        return kMissingFields;
    case Outcome::UnknownAccount:
        return kUnknownAccount;
    case Outcome::ChangedElsewhere:
        return kChangedElsewhere;
    case Outcome::InvalidAmount:
        return kInvalidAmount;
    case Outcome::Done:
        break;
    }
    return QString();
}

// An empty or zero payment is not partial, and neither is one equal to the face value: 300 paid on
// 500 gives true, 500 on 500 gives false. The title's number fields are read only once the payment
// is above zero.
bool PayableSettlement::isPartial(const Input& in) {
    const double paid = ReadTypedPaidOr0(kPaidField, in.settlement.valorpago);
    return paid > 0 && PayableEntry::numbers(in.title).valor.toDouble() > paid;
}

// Adds to whatever paid text it is given: 100 with interest 5 gives 105, and passing that 105 back
// in with the same interest gives 110.
QString PayableSettlement::withInterest(const QString& paidText, const QString& interestText) {
    return FormatMoney(ReadTypedPaidOr0(kPaidField, paidText) +
                       ReadTypedMoneyOr0(kInterestField, interestText));
}

// Has no floor at zero: 10 less a discount of 15 gives -5, an amount settle does not book.
QString PayableSettlement::withDiscount(const QString& paidText, const QString& discountText) {
    return FormatMoney(ReadTypedPaidOr0(kPaidField, paidText) -
                       ReadTypedMoneyOr0(kDiscountField, discountText));
}

PayableSettlement::Result PayableSettlement::settle(const Input& in) {
    Result result;
    const PayableSettlementTexts& s = in.settlement;
    // A date that is filled in but does not read as one counts as missing, just like the blank
    // mask.
    if (s.conta.trimmed().isEmpty() || !DateOfText(s.pgto).isValid() ||
        s.valorpago.trimmed().isEmpty()) {
        result.outcome = Outcome::MissingFields;
        return result;
    }
    const std::optional<QString> account = AccountLedger(dm_.ZConnection1).codeOf(s.conta);
    if (!account) {
        result.outcome = Outcome::UnknownAccount;
        return result;
    }
    // Every value is read before the first write.
    const int supplier = wholeOrThrow(in.title.fornecedor);
    const QDate payment = dateOrThrow(s.pgto);
    const double paid = ReadTypedPaid(kPaidField, s.valorpago);
    // Tested after rounding out the missing-field check above: a typed zero is filled, so it needs
    // its own outcome.
    if (paid <= 0) {
        result.outcome = Outcome::InvalidAmount;
        return result;
    }
    const double interest = ReadTypedMoneyOr0(kInterestField, s.juros);
    const double discount = ReadTypedMoneyOr0(kDiscountField, s.desconto);
    const PayableNumbers title = PayableEntry::numbers(in.title);
    const double valor = title.valor.toDouble();
    PlanAccountRule plans(dm_);
    const QString plan = plans.codeOf(s.planoconta);
    const QString interestPlan = plans.codeOf(s.planojuros);
    // Interest gets a cash book row of its own only when both its plan account and its amount are
    // filled. With the amount alone, it stays inside the single debit of the whole payment.
    const bool interestRow = !s.planojuros.isEmpty() && !s.juros.trimmed().isEmpty();
    const QString supplierName =
        dm_.ZConnection1
            .scalar(QStringLiteral("SELECT nome FROM fornecedores WHERE codigo = ? LIMIT 1"),
                    {supplier})
            .toString();

    // Answering Yes to the remainder is not enough: a payment equal to or above the face value
    // leaves nothing to carry over, so neither lock nor new title is needed.
    const bool splits = in.remainder && valor > paid;
    // The lock of the party's numbers is taken first in each run of the
    // transaction (a session the server ends lets it go) and held until the
    // transaction has ended.
    std::optional<NamedLock> remainderLock;
    // The body may run more than once, so it starts from a fresh Result each time and a document
    // number from an undone run cannot reach the caller.
    return RunTransaction(dm_.ZConnection1, [&] {
        Result result;
        if (splits)
            remainderLock.emplace(dm_.ZConnection1,
                                  DocumentSplit::lockName(QStringLiteral("docpagar"), supplier));
        // The pgto IS NULL test makes the check and the write one step. A matching row really
        // changes, since pgto goes from null to a date, so a count other than 1 means the title is
        // gone or already paid. This has to stay ahead of the audit and cash book rows, which are
        // written without a test of their own.
        const int changed =
            dm_.ZConnection1
                .run(QStringLiteral(
                         "UPDATE docpagar SET conta = ?, centrocusto = '', planoconta = ?, "
                         "pgto = ?, juros = ?, planojuros = ?, desconto = ?, "
                         "valorpago = ?, obs = ?, docorigem = ?, pagtoem = ? "
                         "WHERE cod = ? AND pgto IS NULL"),
                     {*account, plan, payment, interest, interestPlan, discount, paid, in.title.obs,
                      s.docorigem, s.pagtoem.left(1), in.cod})
                .numRowsAffected();
        if (changed != 1) {
            result.outcome = Outcome::ChangedElsewhere;
            return result;
        }
        auditOf(codes::AuditSettlement, in.title, paid, QString()).writeThroughDataset(dm_);

        CashBookRow debit;
        debit.conta = *account;
        debit.data = payment;
        debit.doc = in.title.doc;
        debit.docorigem = s.docorigem;
        debit.historico = QStringLiteral("Vlr ref pagto ") + supplierName;
        debit.planoconta = plan;
        debit.tipo = 'D';
        // The two debits add up to the amount paid: 110 paid with 10 of interest is booked as 100
        // here and 10 in the interest row.
        debit.amount = interestRow ? RoundHalfAway(paid - interest, 2) : paid;
        debit.stampOperator = true;
        debit.append(dm_);
        if (interestRow) {
            // Copied after the main row is complete, so account, date, document, type and operator
            // stamp are the same in both rows.
            CashBookRow interestDebit = debit;
            interestDebit.historico =
                QStringLiteral("Vlr ref pagto juros ") + in.title.fornecedorNome;
            interestDebit.planoconta = interestPlan;
            interestDebit.amount = interest;
            interestDebit.append(dm_);
        }

        if (splits) {
            try {
                const QString number =
                    DocumentSplit::freeNumber(dm_.ZConnection1, QStringLiteral("docpagar"),
                                              QStringLiteral("fornecedor"), supplier, in.title.doc);
                // An empty number means none was free; throwing undoes the payment as well, so a
                // title is not settled in part without its rest.
                if (number.isEmpty())
                    throw RemainderError();
                const PayableTexts& t = in.title;
                const QString plconta = plans.codeOf(t.plconta);
                PayableTitle rest;
                rest.fornecedor = supplier;
                rest.tipo = t.tipo.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                             : QVariant(t.tipo.left(2));
                rest.fixa = t.fixa ? QStringLiteral("S") : QStringLiteral("N");
                rest.doc = number;
                rest.emissao = payment;
                rest.vencto = dateOrNull(t.vencto);
                // A title of 1000 with 400 paid leaves a new one of 600, issued on the payment
                // date but keeping the old due date.
                rest.valor = RoundHalfAway(valor - paid, 2);
                rest.vlrjuros = title.vlrjuros;
                rest.percjuros = title.percjuros;
                rest.multa = title.multa;
                rest.descontopgto = title.descontopgto;
                rest.pgtoI = dateOrNull(t.pgtoI);
                rest.plconta = plconta.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                 : QVariant(plconta);
                rest.localcob = t.localcob;
                rest.obs = t.obs;
                // The rest of a fiscal note's title is still that note's.
                rest.nfserie = dm_.ZConnection1.scalar(
                    QStringLiteral("SELECT nfserie FROM docpagar WHERE cod = ?"), {in.cod});
                // Runs inside the same transaction as the payment, so a failed insert takes the
                // title's update, the audit row and the debits back with it.
                PayableTitles::insert(dm_.ZConnection1, {rest});
                result.newDoc = number;
            } catch (const RemainderError&) {
                throw;
            } catch (const DatabaseError& e) {
                // One the server ended is run again by the transaction.
                if (EndedByServer(e))
                    throw;
                throw RemainderError();
            } catch (const std::exception&) {
                // Conversion errors from the panel's other fields, such as an invalid due date,
                // end here and get the common message too.
                throw RemainderError();
            }
        }
        return result;
    });
}

PayableSettlement::Result PayableSettlement::cancel(const CancelInput& in) {
    // The whole of cancelOnce is the transaction's body, so a repeated run looks the account up
    // and tests the title again.
    return RunTransaction(dm_.ZConnection1, [&] { return cancelOnce(in); });
}

PayableSettlement::Result PayableSettlement::cancelOnce(const CancelInput& in) {
    Result result;
    const PayableSettlementTexts& s = in.settlement;
    // The reversing ledger row needs its account.
    const std::optional<QString> account = AccountLedger(dm_.ZConnection1).codeOf(s.conta);
    if (!account) {
        result.outcome = Outcome::UnknownAccount;
        return result;
    }
    const double paid = ReadTypedPaidOr0(kPaidField, s.valorpago);
    const QDate payment = dateOrThrow(s.pgto);
    const AuditRow audit = auditOf(codes::AuditCancellation, in.title, paid, in.motive);

    // The mirror of the settlement's guard: only a title that still has a payment date matches, so
    // cancelling twice finds no row the second time and books no second reversal.
    const int changed =
        dm_.ZConnection1
            .run(QStringLiteral("UPDATE docpagar SET conta = NULL, centrocusto = NULL, "
                                "planoconta = NULL, pgto = NULL, juros = NULL, planojuros = NULL, "
                                "desconto = NULL, valorpago = NULL, obsI = NULL, docorigem = NULL "
                                "WHERE cod = ? AND pgto IS NOT NULL"),
                 {in.cod})
            .numRowsAffected();
    if (changed != 1) {
        result.outcome = Outcome::ChangedElsewhere;
        return result;
    }
    audit.writeThroughDataset(dm_);
    CashBookRow reversal;
    reversal.conta = *account;
    reversal.data = payment;
    reversal.doc = in.title.doc;
    reversal.docorigem = s.docorigem;
    // One row of type E gives back the full amount paid, even where the settlement made two
    // debits: 100 and 10 are reversed by 110. It carries the original payment date, not the day of
    // the cancellation.
    reversal.historico = QStringLiteral("Vlr ref cancel. da baixa ") + in.title.fornecedorNome;
    reversal.planoconta = PlanAccountRule(dm_).codeOf(s.planoconta);
    reversal.tipo = 'E';
    reversal.amount = paid;
    reversal.append(dm_);
    return result;
}

} // namespace qv
