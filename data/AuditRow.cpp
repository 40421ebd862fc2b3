#include "data/AuditRow.h"
#include "data/Session.h"
#include "data/StoredProcedure.h"
#include "data/Tdm.h"
#include "platform/Clock.h"
#include "platform/RegionalSettings.h"

namespace qv {

AuditRow AuditRow::completed() const
{
    AuditRow r = *this;
    const QDateTime now = Clock::now();
    if (!r.data.isValid())
        r.data = now.date();
    if (r.hora.isEmpty())
        r.hora = now.time().toString(RegionalSettings::current().longTimeFormat);
    if (r.operador.isEmpty())
        r.operador = session().userName();
    return r;
}

void AuditRow::writeThroughDataset(Tdm& dm) const
{
    const AuditRow r = completed();
    Query& q = dm.rastro;
    q.clearSql();
    q.addSql(QStringLiteral("select * from rastro"));
    q.addSql(QStringLiteral("where (1=2)"));
    q.open();
    q.insert();
    q.fieldByName(QStringLiteral("data")).setAsDate(r.data);
    q.fieldByName(QStringLiteral("hora")).setAsString(r.hora);
    q.fieldByName(QStringLiteral("operador")).setAsString(r.operador);
    q.fieldByName(QStringLiteral("rotina")).setAsString(r.rotina);
    q.fieldByName(QStringLiteral("operacao")).setAsString(r.operacao);
    q.fieldByName(QStringLiteral("historico")).setAsString(r.historico);
    if (r.favorecido.isValid() && !r.favorecido.isNull())
        q.fieldByName(QStringLiteral("favorecido")).setValue(r.favorecido);
    q.fieldByName(QStringLiteral("valor")).setAsFloat(r.valor);
    if (!r.obs.isEmpty())
        q.fieldByName(QStringLiteral("obs")).setAsString(r.obs);
    try {
        q.post();
    } catch (...) {
        q.cancel();
        throw;
    }
}

void AuditRow::writeThroughProcedure(Tdm& dm) const
{
    const AuditRow r = completed();
    StoredProcedure sp(dm.ZConnection1, QStringLiteral("sp_i_rastro"),
                       {QStringLiteral("r_data"), QStringLiteral("r_hora"), QStringLiteral("r_operador"),
                        QStringLiteral("r_rotina"), QStringLiteral("r_operacao"), QStringLiteral("r_historico"),
                        QStringLiteral("r_favorecido"), QStringLiteral("r_valor"), QStringLiteral("r_obs")});
    sp.setParams({r.data, r.hora, r.operador, r.rotina, r.operacao, r.historico,
                  r.favorecido, r.valor, r.obs});
    sp.exec();
}

} // namespace qv
