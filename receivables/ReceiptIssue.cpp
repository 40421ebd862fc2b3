/*
 * Issues a receipt and books it in the cash book. issue() refuses a bad amount or an unknown
 * account before it opens a transaction; inside it, it draws the number, then writes the receipt's
 * audit row, the cash-book row and the ledger's audit row. The other methods format the number,
 * find a party's name by its document and read the company heading.
 */
#include "receivables/ReceiptIssue.h"

#include "books/AccountLedger.h"
#include "books/CashBookRow.h"
#include "books/PlanAccountRule.h"
#include "data/AuditRow.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/RangeError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/RegionalSettings.h"
#include "routines/AmountBounds.h"
#include "routines/NumberWords.h"

#include <QSqlQuery>

namespace qv {

// Receipt 7 of 2024 reads "00007/2024". Five digits is a minimum width, so a longer number is
// printed whole.
QString ReceiptIssue::numberText(int number, int year) {
    return QStringLiteral("%1/%2").arg(number, 5, 10, QLatin1Char('0')).arg(year);
}

QString ReceiptIssue::partyName(bool entrada, const QString& document) {
    Connection& c = dm_.ZConnection1;
    const QVariant right =
        c.scalar(QStringLiteral("SELECT financeiro FROM usuarios WHERE nome = ? LIMIT 1"),
                 {session().accessUser()});
    // A user with this value gets an empty name, the same answer as for a document that is not
    // found.
    if (right.toString() == QLatin1String("2"))
        return {};
    const QString table = entrada ? QStringLiteral("clientes") : QStringLiteral("fornecedores");
    // Table and column names cannot be bound as parameters, so they are joined in from the
    // literals here, while the document is bound. A row whose name is null counts as not found,
    // and the search goes on to the next column.
    for (const char* column : {"cpf", "cnpj"}) {
        const QVariant name =
            c.scalar(QStringLiteral("SELECT nome FROM ") + table + QStringLiteral(" WHERE ") +
                         QLatin1String(column) + QStringLiteral(" = ? LIMIT 1"),
                     {document});
        if (name.isValid() && !name.isNull())
            return name.toString();
    }
    return {};
}

CompanyHeading ReceiptIssue::company() {
    return ShopParameters::heading(dm_.ZConnection1);
}

int ReceiptIssue::issue(const Request& r) {
    // An amount a money field would refuse is no receipt's, before any write.
    if (const QString m = PositiveAmountRefusal(QStringLiteral("Valor R$"), r.amount); !m.isEmpty())
        throw RangeError(m);
    ValorExtenso(r.amount);
    Connection& c = dm_.ZConnection1;
    // The account is taken by its name or its code, as the settlement takes
    // it; one that is neither is refused before anything is numbered, never
    // booked to the till in its place. None typed is the till's.
    QString conta = QStringLiteral("CX");
    if (!r.contaDescricao.trimmed().isEmpty()) {
        const std::optional<QString> typed = AccountLedger(c).codeOf(r.contaDescricao);
        if (!typed)
            throw RangeError(QStringLiteral("Conta não Cadastrada"));
        conta = *typed;
    }
    return RunTransaction(c, [&]() -> int {
        // Drawn inside the transaction, so the number and the rows written for it belong to the
        // same commit.
        const int number = ShopParameters::draw(c, ShopCounter::Recibo);

        // The clock is read once so that the row's date and the year in its number agree, even
        // when the year turns during the run.
        const QDateTime now = Clock::now();
        const QString historico =
            (r.entrada ? QStringLiteral("Vlr ref rec ") : QStringLiteral("Vlr ref pagto ")) +
            r.sacado;
        AuditRow receipt;
        receipt.rotina = AuditRoutine::Recibo;
        receipt.operacao = codes::AuditInsertion;
        receipt.historico = historico;
        receipt.valor = r.amount;
        receipt.obs = r.memo;
        receipt.writeThroughDataset(dm_);

        CashBookRow row;
        row.conta = conta;
        if (!r.planoChave.isEmpty())
            row.planoconta = PlanAccountRule(dm_).codeOf(r.planoChave);
        row.data = now.date();
        row.doc = r.doc.isEmpty() ? numberText(number, now.date().year()) : r.doc;
        // Unlike the audit text, this one carries the memo: a payment to "Loja A" for "aluguel"
        // reads "Vlr. ref pagto aluguel - Loja A" here and "Vlr ref pagto Loja A" in both audit
        // rows.
        row.historico =
            (r.entrada ? QStringLiteral("Vlr. ref rec ") : QStringLiteral("Vlr. ref pagto ")) +
            r.memo + QStringLiteral(" - ") + r.sacado;
        // The direction is carried by this letter alone; the amount is stored as given for both.
        row.tipo = r.entrada ? 'C' : 'D';
        row.amount = r.amount;
        row.stampOperator = true;
        row.append(dm_);

        AuditRow ledger;
        ledger.rotina = AuditRoutine::Financeiro;
        ledger.operacao = codes::AuditInsertion;
        ledger.historico = historico;
        ledger.valor = r.amount;
        ledger.writeThroughDataset(dm_);
        return number;
    });
}

} // namespace qv
