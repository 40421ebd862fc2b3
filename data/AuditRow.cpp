/*
 * Builds rows of the audit table `rastro` and writes them by one of four paths: the shared
 * dataset, the stored procedure at once, the same procedure added to a batch, or one INSERT for
 * many rows. Each path first fills in a missing date, time and operator through completed, and the
 * last three share procedureValues, so they bind the same values in the same order.
 */
#include "data/AuditRow.h"
#include "data/ProcedureCalls.h"
#include "data/Procedures.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/RegionalSettings.h"

namespace qv {

// Leaves date, time and operator unset; completed supplies them when the row is written, unless
// the caller sets them before.
AuditRow AuditRow::of(AuditRoutine rotina, char operacao, const QString& historico,
                      const QVariant& favorecido, const QString& obs, double valor) {
    AuditRow row;
    row.rotina = rotina;
    row.operacao = operacao;
    row.historico = historico;
    row.favorecido = favorecido;
    row.valor = valor;
    row.obs = obs;
    return row;
}

// Works on a copy, so the row itself stays as the caller filled it, and a row written twice
// without a time of its own takes the clock afresh each time.
AuditRow AuditRow::completed() const {
    AuditRow r = *this;
    // Read once, so that a date and time both filled in here belong to the same instant, even
    // around midnight.
    const QDateTime now = Clock::now();
    if (!r.data.isValid())
        r.data = now.date();
    if (r.hora.isEmpty())
        r.hora = now.time().toString(RegionalSettings::current().longTimeFormat);
    // Panel 3 names the row; a salesperson registered without a nickname
    // leaves it empty, and the row then names the user who logged in: an
    // audit row always says who was at the keyboard.
    if (r.operador.isEmpty())
        r.operador = session().userName();
    if (r.operador.isEmpty())
        r.operador = session().accessUser();
    return r;
}

void AuditRow::writeThroughDataset(Tdm& dm) const {
    const AuditRow r = completed();
    Query& q = dm.rastro;
    dm.startInsert(q);
    q.fieldByName(QStringLiteral("data")).setAsDate(r.data);
    q.fieldByName(QStringLiteral("hora")).setAsString(r.hora);
    q.fieldByName(QStringLiteral("operador")).setAsString(r.operador);
    q.fieldByName(QStringLiteral("rotina")).setAsString(CodeSets::routineWord(r.rotina));
    q.fieldByName(QStringLiteral("operacao")).setAsString(QString(QLatin1Char(r.operacao)));
    q.fieldByName(QStringLiteral("historico")).setAsString(r.historico);
    if (r.favorecido.isValid() && !r.favorecido.isNull())
        q.fieldByName(QStringLiteral("favorecido")).setValue(r.favorecido);
    q.fieldByName(QStringLiteral("valor")).setAsFloat(r.valor);
    if (!r.obs.isEmpty())
        q.fieldByName(QStringLiteral("obs")).setAsString(r.obs);
    // A failed post must not leave the shared dataset in the middle of an insert for its next
    // user; the error still reaches the caller.
    try {
        q.post();
    } catch (...) {
        q.cancel();
        throw;
    }
}

namespace {
// The shared dataset stores an empty text as no value; the other paths do
// the same, so every path leaves the same row.
QVariant text(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}
// An unset variant and a typed null both become the same plain null.
QVariant payee(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v : QVariant();
}
} // namespace

void AuditRow::writeAll(Tdm& dm, const std::vector<AuditRow>& rows) {
    if (rows.empty())
        return;
    QStringList marks;
    QVariantList values;
    for (const AuditRow& row : rows) {
        // Nine marks for the nine values of procedureValues: two rows bind 18 values. A column
        // added to one must be added to the other and to the column list below.
        marks << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        values << row.procedureValues();
    }
    dm.ZConnection1.run(QStringLiteral("INSERT INTO rastro (`data`, hora, operador, rotina, "
                                       "operacao, historico, favorecido, valor, obs) VALUES ") +
                            marks.join(QStringLiteral(", ")),
                        values);
}

// The order is that of the parameters of `sp_i_rastro` and of the column list in writeAll; both
// bind by position, so it cannot change here alone.
QVariantList AuditRow::procedureValues() const {
    const AuditRow r = completed();
    return {r.data,
            text(r.hora),
            text(r.operador),
            CodeSets::routineWord(r.rotina),
            QString(QLatin1Char(r.operacao)),
            text(r.historico),
            payee(r.favorecido),
            r.valor,
            text(r.obs)};
}

void AuditRow::writeThroughProcedure(Tdm& dm) const {
    Procedures::call(dm.ZConnection1, QStringLiteral("sp_i_rastro"), procedureValues());
}

// The values are computed now, so a time filled in is that of adding the row to the batch, not of
// running it.
void AuditRow::addTo(StatementBatch& batch) const {
    ProcedureCalls::call(batch, QStringLiteral("sp_i_rastro"), procedureValues());
}

} // namespace qv
