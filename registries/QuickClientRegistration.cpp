/*
 * Finds a client by CPF and, when there is none, inserts a short record for the person. Both steps
 * share the query `dm.clientes`: save checks its input, calls lookUp to point the query at the
 * CPF, appends to that same query and reopens it. The caller therefore finds the client there
 * whether it already existed or was just added.
 */
#include "registries/QuickClientRegistration.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "registries/ClientRecords.h"
#include "routines/DocumentNumbers.h"

namespace qv {

QuickClientRegistration::Contact QuickClientRegistration::lookUp(const QString& cpf) {
    Query& q = dm_.clientes;
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select * from clientes"));
    q.addSql(QStringLiteral("where cpf = :cpf"));
    q.param(0).setAsString(cpf);
    q.open();
    Contact c;
    // The query stays open with no rows, which is the state save needs to append to.
    if (q.isEmpty())
        return c;
    c.found = true;
    c.contato = q.fieldByName(QStringLiteral("contato")).asString();
    c.fone1 = q.fieldByName(QStringLiteral("fone1")).asString();
    c.email = q.fieldByName(QStringLiteral("email")).asString();
    const QDate birth = q.fieldByName(QStringLiteral("dtnasc")).asDate();
    // 30 December 1899 is treated like an invalid date, so callers need only test for a null date.
    c.dtnasc = birth.isValid() && birth != QDate(1899, 12, 30) ? birth : QDate();
    return c;
}

QuickClientRegistration::Outcome
QuickClientRegistration::save(const QString& cpf, const QString& shortName, const QString& fone1,
                              const QDate& dtnasc, const QString& email) {
    // Cleared first, so that a refusal from an earlier call does not outlive it.
    refusal_ = {};
    if (cpf.isEmpty() || shortName.isEmpty())
        return Outcome::Missing;
    // A number that CheckDocument recognises as another kind of document is refused as well.
    if (CheckDocument(cpf) != DocumentKind::Cpf)
        return Outcome::InvalidCpf;
    // The short name is also the client's contact, the narrower column.
    refusal_ = ClientRecords::textsRefusal(
        dm_.ZConnection1, {{QStringLiteral("Nome Reduzido"), QStringLiteral("contato"), shortName},
                           {QStringLiteral("Telefone"), QStringLiteral("fone1"), fone1, true},
                           {QStringLiteral("E-mail"), QStringLiteral("email"), email}});
    if (refusal_)
        return Outcome::Refused;
    // Comes after the checks on the texts, so a call refused by them leaves the query as it was.
    if (lookUp(cpf).found)
        return Outcome::Existing;
    Query& q = dm_.clientes;
    TransactionGuard guard(dm_.ZConnection1);
    try {
        q.append();
        q.fieldByName(QStringLiteral("tipo")).setAsString(QStringLiteral("F"));
        q.fieldByName(QStringLiteral("cpf")).setAsString(cpf);
        q.fieldByName(QStringLiteral("nome")).setAsString(shortName);
        q.fieldByName(QStringLiteral("contato")).setAsString(shortName);
        q.fieldByName(QStringLiteral("fone1")).setAsString(fone1);
        // Without a valid date the field is left unset instead of being given a null date.
        if (dtnasc.isValid())
            q.fieldByName(QStringLiteral("dtnasc")).setAsDate(dtnasc);
        q.fieldByName(QStringLiteral("email")).setAsString(email);
        q.fieldByName(QStringLiteral("cadastro")).setAsDate(Clock::today());
        q.post();
        AuditRow audit;
        audit.rotina = AuditRoutine::Cliente;
        audit.operacao = codes::AuditInsertion;
        audit.historico = shortName;
        // The code is not set above, so it can be read only once the row has been posted.
        audit.favorecido = q.fieldByName(QStringLiteral("codigo")).asInteger();
        audit.writeThroughDataset(dm_);
        guard.commit();
    } catch (...) {
        // Drops a row still being edited; the close then keeps a row that was posted but not
        // committed from staying on show.
        q.cancel();
        q.close();
        throw;
    }
    // Read again: the new client is the current row the caller reads.
    q.close();
    q.open();
    return Outcome::Inserted;
}

} // namespace qv
