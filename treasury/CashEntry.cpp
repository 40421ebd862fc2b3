/*
 * Keeps the cash book's movements for a record panel that works in texts. The filter opens the
 * shared dataset and load turns its current row into panel texts; insert and change take such
 * texts back. Both first run the same checks, which write nothing, and then do their writes in one
 * transaction together with the audit rows. A new entry may also write a mirrored row on a counter
 * account, while later changes and deletions touch a single row by its key.
 */
#include "treasury/CashEntry.h"
#include "books/AccountLedger.h"
#include "books/CashBookRow.h"
#include "books/GeneratedNumbers.h"
#include "books/PlanAccountRule.h"
#include "data/AuditRow.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"

#include <QSqlQuery>

namespace qv {
namespace {

// Null counts as zero, so a movement with only one of its two amount columns filled reads
// correctly.
bool nonZero(const QVariant& v) {
    return !v.isNull() && v.toDouble() != 0.0;
}

// Callers that may draw a new document number pass the updated texts, so the audit row shows the
// number actually written.
QString auditHistory(const CashEntryTexts& t) {
    return t.doc + QLatin1Char(' ') + t.historico;
}

// The widths of the typed texts' columns. A longer text is refused with the
// field's name rather than cut (fields::tooLong).
constexpr int kDocumentWidth = 15;
constexpr int kHistoryWidth = 80;

// Shared by the checks and the later readings of the amount, so they name the field alike.
const QString kAmountField = QStringLiteral("Valor R$");

struct Seller {
    int codigo = 0;
    double comissao = 0.0;
};

// The commission is read together with the code, so a movement stores the rate found at the moment
// it is saved.
std::optional<Seller> sellerOf(Connection& conn, const QString& fantasia) {
    QSqlQuery q = conn.run(
        QStringLiteral("SELECT codigo, comissao FROM fornecedores WHERE fantasia = ? LIMIT 1"),
        {fantasia});
    if (!q.next())
        return std::nullopt;
    return Seller{q.value(0).toInt(), q.value(1).toDouble()};
}

} // namespace

QStringList CashEntry::histories() {
    QStringList out;
    QSqlQuery q = dm_.ZConnection1.run(QStringLiteral(
        "select historico from financeiro where historico <> '' group by historico"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList CashEntry::sellers() {
    QStringList out;
    QSqlQuery q =
        dm_.ZConnection1.run(QStringLiteral("select fantasia from fornecedores where comissao>0"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool CashEntry::sellerExists(const QString& fantasia) {
    return sellerOf(dm_.ZConnection1, fantasia).has_value();
}

// Conditions and values are appended in step: the values carry no names, so each must be pushed in
// the order its placeholder appears. With both options used there are four: start, end, account,
// history fragment.
void CashEntry::filter(const CashFilter& f) {
    QStringList lines{QStringLiteral("select * from financeiro"),
                      QStringLiteral("where (data between :inicio and :fim)")};
    QVariantList values{f.start, f.end};
    if (!f.conta.isEmpty()) {
        lines << QStringLiteral("and (conta = :conta)");
        values << f.conta;
    }
    if (!f.historico.isEmpty()) {
        lines << QStringLiteral("and (historico like :historico escape '!')");
        // The percent signs let the fragment match anywhere in the history. The clause declares
        // '!' as the escape character, which must stay the one LikeEscaped writes.
        values << QLatin1Char('%') + LikeEscaped(f.historico) + QLatin1Char('%');
    }
    lines << QStringLiteral("order by data,tipo,doc,codigo");
    Tdm::reopenOn(dm_.financeiro, lines, values);
}

// Reads the current row of the dataset that filter opens. When it is closed or empty, the result
// keeps its defaults, with a key of 0.
LoadedCashEntry CashEntry::load() {
    LoadedCashEntry loaded;
    Query& row = dm_.financeiro;
    if (!row.isActive() || row.isEmpty())
        return loaded;
    const auto value = [&row](const char* name) {
        return row.fieldByName(QLatin1String(name)).value();
    };
    loaded.codigo = value("codigo").toInt();
    CashEntryTexts& t = loaded.texts;
    t.conta = value("conta").toString();
    if (!t.conta.isEmpty())
        loaded.contaNome = AccountLedger(dm_.ZConnection1).nameOf(t.conta).value_or(QString());
    t.data = TextOfDate(value("data").toDate());
    t.doc = value("doc").toString();
    t.docorigem = value("docorigem").toString();
    t.historico = value("historico").toString();
    t.planoconta = PlanAccountRule(dm_).keyOf(value("planoconta").toString());
    const int vendedor = value("vendedor").toInt();
    // Zero means no seller, which is also what change stores when the seller is left blank.
    if (vendedor >= 1)
        t.vendedor = dm_.ZConnection1
                         .scalar(QStringLiteral("SELECT fantasia FROM fornecedores "
                                                "WHERE codigo = ? LIMIT 1"),
                                 {vendedor})
                         .toString();
    // Credit is looked at first, then debit; the kind letter decides only when both are zero, and
    // then anything but "D" is money in. A row of kind "E" with a credit of 50 therefore loads as
    // money in of 50.
    const QVariant credito = value("credito"), debito = value("debito");
    if (nonZero(credito))
        t.entrada = true;
    else if (nonZero(debito))
        t.entrada = false;
    else
        t.entrada = value("tipo").toString() != QLatin1String("D");
    t.valor = FormatMoney((t.entrada ? credito : debito).toDouble());
    return loaded;
}

// Returns the first refusal found, so the order of the tests decides which message the operator
// sees. The untouched result has the outcome Saved, which here means only that nothing was
// refused; the callers go on to write on that value.
CashEntry::Result CashEntry::refusal(const CashEntryTexts& t, bool newEntry) {
    Result r;
    AccountLedger ledger(dm_.ZConnection1);
    const auto refuse = [&r](Outcome o, const QString& message) {
        r.outcome = o;
        r.message = message;
        return r;
    };
    if (!ledger.nameOf(t.conta))
        return refuse(Outcome::UnknownAccount, AccountLedger::notRegistered());
    if (!DateOfText(t.data).isValid())
        return refuse(Outcome::InvalidDate, QStringLiteral("Data Inválida!"));
    if (QString m = fields::tooLong(QStringLiteral("Documento"), t.doc, kDocumentWidth);
        !m.isEmpty())
        return refuse(Outcome::DocumentTooLong, m);
    if (QString m = fields::tooLong(QStringLiteral("Doc. Origem"), t.docorigem, kDocumentWidth);
        !m.isEmpty())
        return refuse(Outcome::OriginDocumentTooLong, m);
    if (QString m = fields::tooLong(QStringLiteral("Histórico"), t.historico, kHistoryWidth);
        !m.isEmpty())
        return refuse(Outcome::HistoryTooLong, m);
    if (const TypedAmount amount = PositiveAmount(kAmountField, t.valor); !amount.accepted())
        return refuse(Outcome::InvalidAmount, amount.refusal);
    // The counter account matters for a new entry alone; a change ignores it and is checked as an
    // ordinary movement.
    const bool transfer = newEntry && !t.contrapartida.isEmpty();
    if (transfer && t.doc.isEmpty())
        return refuse(Outcome::DocumentRequired,
                      QStringLiteral("Preenchimento Obrigatório de Documento para Contra Partida"));
    if (transfer && !ledger.nameOf(t.contrapartida))
        return refuse(Outcome::UnknownCounterAccount, AccountLedger::notRegistered());
    // A transfer skips this test because insert writes no plan account on either of its rows.
    if (!transfer && !t.planoconta.isEmpty()) {
        const QString message = PlanAccountRule::message(PlanAccountRule(dm_).check(t.planoconta));
        if (!message.isEmpty())
            return refuse(Outcome::PlanRefused, message);
    }
    if (!t.vendedor.isEmpty() && !sellerExists(t.vendedor))
        return refuse(Outcome::UnknownSeller, QStringLiteral("Vendedor não Localizado!"));
    return r;
}

CashEntry::Result CashEntry::insert(const CashEntryTexts& t) {
    Result r = refusal(t, true);
    if (r.outcome != Outcome::Saved)
        return r;
    // The text was already accepted by refusal, so this second reading only fetches the number.
    const double amount = PositiveAmount(kAmountField, t.valor).value;
    const bool transfer = !t.contrapartida.isEmpty();
    Connection& conn = dm_.ZConnection1;
    return RunTransaction(conn, [&]() -> CashEntry::Result {
        // First, before any row is written: a counter giving the same number
        // waits here, then takes the next second.
        CashEntryTexts written = t;
        // Every later use of the document must take it from this copy, not from the typed texts,
        // or the audit row, the movement and its counter-entry could carry different numbers.
        if (t.docProposed)
            written.doc = GeneratedNumbers::draw(conn, t.doc);
        // Built once and written once per movement, so a transfer leaves two audit rows with the
        // same text and amount.
        const AuditRow audit = AuditRow::of(AuditRoutine::Financeiro, codes::AuditInsertion,
                                            auditHistory(written), {}, {}, amount);
        audit.writeThroughDataset(dm_);

        CashBookRow row;
        row.conta = t.conta;
        row.data = DateOfText(t.data);
        row.doc = written.doc;
        row.docorigem = t.docorigem;
        row.historico = t.historico;
        if (!transfer)
            row.planoconta = PlanAccountRule(dm_).codeOf(t.planoconta);
        row.tipo = t.entrada ? 'C' : 'D';
        row.amount = amount;
        row.stampOperator = true;
        // Without a seller both fields stay unset, in contrast to change, which writes zeros.
        if (!t.vendedor.isEmpty())
            if (const auto seller = sellerOf(conn, t.vendedor)) {
                row.vendedor = seller->codigo;
                row.comissao = seller->comissao;
            }
        // The caller gets the key of this row; the key of a counter-entry is not reported.
        r.codigo = row.append(dm_);
        r.doc = written.doc;

        if (transfer) {
            // The counter-entry keeps the date, documents, history and amount, and reverses the
            // direction. Money out of 200 on the typed account ("D") becomes money in of 200 on
            // the counter account ("C"). The seller and commission stay on the first row alone.
            CashBookRow counter = row;
            counter.conta = t.contrapartida;
            counter.planoconta.clear();
            counter.tipo = t.entrada ? 'D' : 'C';
            counter.vendedor.reset();
            counter.comissao.reset();
            counter.append(dm_);
            audit.writeThroughDataset(dm_);
        }
        return r;
    });
}

CashEntry::Result CashEntry::change(int codigo, const CashEntryTexts& t) {
    Result r = refusal(t, false);
    if (r.outcome != Outcome::Saved)
        return r;
    const double amount = PositiveAmount(kAmountField, t.valor).value;
    Connection& conn = dm_.ZConnection1;
    return RunTransaction(conn, [&]() -> CashEntry::Result {
        CashEntryTexts written = t;
        if (t.docProposed)
            written.doc = GeneratedNumbers::draw(conn, t.doc);
        // The lock holds the row until the transaction ends, so the kind letter read here is still
        // current when the update runs. A movement that is gone is reported before the audit row
        // is written.
        QSqlQuery current = conn.run(
            QStringLiteral("SELECT tipo FROM financeiro WHERE codigo = ? FOR UPDATE"), {codigo});
        if (!current.next()) {
            r.outcome = Outcome::NotFound;
            r.message = QStringLiteral("Selecione um Registro");
            return r;
        }
        // A reversal of a payment ("E") stays one, and keeps its place among
        // the day's rows, while it stays money in.
        const QString was = current.value(0).toString();
        // An "E" row kept as money in stays "E"; switched to money out it becomes "D", and a later
        // switch back gives "C", since the old letter is no longer known.
        QString tipo = t.entrada ? QStringLiteral("C") : QStringLiteral("D");
        if (t.entrada && was == QLatin1String("E"))
            tipo = was;
        // The update sets both columns whatever was typed, so these zeros clear a former seller
        // when the field is emptied.
        QVariant vendedor = 0, comissao = 0.0;
        if (!t.vendedor.isEmpty())
            if (const auto seller = sellerOf(conn, t.vendedor)) {
                vendedor = seller->codigo;
                comissao = seller->comissao;
            }
        AuditRow::of(AuditRoutine::Financeiro, codes::AuditChange, auditHistory(written), {}, {},
                     amount)
            .writeThroughDataset(dm_);
        // Credit and debit are both written, with zero on the unused side. Otherwise a movement
        // turned from money in to money out would keep its old credit, and load would still show
        // it as money in.
        conn.run(
            QStringLiteral("update financeiro set conta = ?, data = ?, doc = ?, docorigem = ?, "
                           "historico = ?, planoconta = ?, centrocusto = ?, tipo = ?, "
                           "credito = ?, debito = ?, vendedor = ?, comissao = ? "
                           "where codigo = ?"),
            {t.conta, DateOfText(t.data), written.doc, t.docorigem, t.historico,
             PlanAccountRule(dm_).codeOf(t.planoconta), QString(), tipo, t.entrada ? amount : 0.0,
             t.entrada ? 0.0 : amount, vendedor, comissao, codigo});
        r.codigo = codigo;
        r.doc = written.doc;
        return r;
    });
}

// The audit row takes its document, history and amount from the panel as shown, not from the
// stored row; only the deletion goes by the key. The amount is not checked as it is for a save, so
// a deletion is not refused over it.
void CashEntry::remove(int codigo, const CashEntryTexts& shown, const QString& motive) {
    const double amount = ReadTypedNumberOr0(kAmountField, shown.valor);
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        AuditRow::of(AuditRoutine::Financeiro, codes::AuditDeletion, auditHistory(shown), {},
                     motive, amount)
            .writeThroughDataset(dm_);
        dm_.ZConnection1.run(QStringLiteral("delete from financeiro where codigo = ?"), {codigo});
    });
}

// The payee is looked up only for a nominal cheque and is otherwise passed on empty. The city
// comes from the shop's heading.
ChequeLabels CashEntry::cheque(const CashEntryTexts& shown, bool nominal) {
    QString payee;
    if (nominal)
        payee = dm_.ZConnection1
                    .scalar(QStringLiteral("select F.nome from fornecedores F, docpagar D "
                                           "where (D.fornecedor=F.codigo) and (D.doc = ?) "
                                           "order by D.emissao limit 1"),
                            {shown.doc})
                    .toString();
    return ChequeLabels::of(shown.valor, shown.data,
                            ShopParameters::heading(dm_.ZConnection1).cidade, payee);
}

} // namespace qv
