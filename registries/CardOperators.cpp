/*
 * Keeps the card operators, rows of `clientes` with tipo 'C', through the one dataset that list()
 * hands out. open() fills that dataset, add() appends through it, and the two change methods work
 * on whichever row it stands on, so the list must be open and positioned before they are called.
 * Each change goes through update(), which writes by SQL, then reopens the dataset and finds the
 * row again. Insertions and changes alike write their audit row inside the same transaction as the
 * data.
 */
#include "registries/CardOperators.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"

namespace qv {

namespace {

double fee(const QString& text) {
    return ReadTypedNumber(QStringLiteral("Taxa (%)"), text);
}

AuditRow cardAudit(char operation, const QString& historico, const QString& obs) {
    AuditRow audit;
    audit.rotina = AuditRoutine::Cartoes;
    audit.operacao = operation;
    audit.historico = historico;
    audit.favorecido = 0;
    audit.obs = obs;
    return audit;
}

} // namespace

Query& CardOperators::list() const {
    return dm_.clientes;
}

void CardOperators::open() {
    Query& q = list();
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select * from clientes"));
    q.addSql(QStringLiteral("where tipo = 'C'"));
    q.addSql(QStringLiteral("order by nome"));
    q.open();
}

bool CardOperators::add(const QString& name, const QString& feeText, const QString& daysText) {
    if (name.isEmpty() || feeText.isEmpty() || daysText.isEmpty())
        return false;
    // Both texts are converted before the dataset or the transaction is touched, so a conversion
    // error leaves nothing to undo.
    const double perc = fee(feeText);
    const int days = fields::wholeOrThrow(daysText);
    Query& q = list();
    if (!q.isActive())
        open();
    TransactionGuard guard(dm_.ZConnection1);
    try {
        q.append();
        q.fieldByName(QStringLiteral("tipo")).setAsString(QStringLiteral("C"));
        q.fieldByName(QStringLiteral("nome")).setAsString(name);
        q.fieldByName(QStringLiteral("perc")).setAsFloat(perc);
        q.fieldByName(QStringLiteral("dias")).setAsInteger(days);
        q.post();
        // Written once the row is in: a refused row leaves no audit row.
        cardAudit(codes::AuditInsertion, name,
                  QStringLiteral("Taxa: ") + feeText + QStringLiteral(" - Dias: ") + daysText)
            .writeThroughDataset(dm_);
        guard.commit();
    } catch (...) {
        // A failed post leaves the dataset in insert mode, and a failed audit leaves it showing a
        // posted row that was not committed. Cancelling and closing drops both; the next add()
        // finds it inactive and reopens it.
        q.cancel();
        q.close();
        throw;
    }
    return true;
}

void CardOperators::update(const char* column, const QVariant& value, const QString& historico,
                           const QString& obs) {
    Query& q = list();
    // Read before the write because the reopening below loses the current position.
    const int code = q.fieldByName(QStringLiteral("codigo")).asInteger();
    RunTransaction(dm_.ZConnection1, [&] {
        // The column name becomes part of the SQL text, so it must be a literal from the callers
        // here; the value and the code are bound.
        dm_.ZConnection1.run(QStringLiteral("update clientes set %1 = ? where codigo = ?")
                                 .arg(QLatin1String(column)),
                             {value, code});
        cardAudit(codes::AuditChange, historico, obs).writeThroughDataset(dm_);
    });
    q.close();
    q.open();
    // The list is sorted by name, so a renamed operator may come back at another place; searching
    // by code finds it anyway.
    q.locate(QStringLiteral("codigo"), code);
}

void CardOperators::changeFee(const QString& typed) {
    Query& q = list();
    // Name and old fee are taken first because update() overwrites the row and reopens the list.
    const QString name = q.fieldByName(QStringLiteral("nome")).asString();
    const double old = q.fieldByName(QStringLiteral("perc")).asFloat();
    update("perc", fee(typed), name,
           QStringLiteral("Taxa Anterior: ") + FormatFloat(QStringLiteral("0.00"), old) +
               QStringLiteral(" - Nova Taxa: ") + typed);
}

void CardOperators::changeName(const QString& typed) {
    const QString name = list().fieldByName(QStringLiteral("nome")).asString();
    update("nome", typed, name, QStringLiteral("Novo Nome: ") + typed);
}

} // namespace qv
