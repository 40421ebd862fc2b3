/*
 * Turns the typed filter fields into one parameterised select on rastro and opens it. The search
 * collects condition lines and their values in two lists that grow in step, then rewrites the
 * query and binds by position, so the order of the appends is what ties text to values. The
 * operation words offered as choices come back as input and are reduced to their first letter
 * before they are compared.
 */
#include "app/AuditFilter.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Query.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>

namespace qv {

QStringList AuditFilter::operators(Tdm& dm) {
    QStringList names;
    QSqlQuery q = dm.ZConnection1.run(QStringLiteral("SELECT nome FROM usuarios ORDER BY nome"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList AuditFilter::operations() {
    return {QStringLiteral("ALTERAÇÃO"), QStringLiteral("BAIXA"),    QStringLiteral("CANCELAMENTO"),
            QStringLiteral("EXCLUSÃO"),  QStringLiteral("INCLUSÃO"), QStringLiteral("RELATÓRIO")};
}

QChar AuditFilter::operationLetter(const QString& operation) {
    const QString t = operation.trimmed();
    // A blank text gives a null QChar, which makes apply leave the operation out of the
    // conditions.
    return t.isEmpty() ? QChar() : t.at(0).toUpper();
}

bool AuditFilter::apply(Query& rastro, const Input& in) {
    // A false return leaves the query's current SQL and rows as they were.
    if (fields::blankDate(in.dataInicial) || fields::blankDate(in.dataFinal))
        return false;

    // Every value is read before anything runs, so a bad one changes nothing.
    QStringList where{QStringLiteral("where (data between :inicio and :fim)")};
    // The first line has two placeholders and so two values; each later line must add exactly one.
    // The between includes both end dates, and a start after the end matches no rows.
    QVariantList values{fields::dateOrThrow(in.dataInicial), fields::dateOrThrow(in.dataFinal)};
    if (!in.favorecido.trimmed().isEmpty()) {
        const std::optional<int> code = ParseTypedCode(in.favorecido);
        if (!code)
            throw ConversionError::notAnInteger(in.favorecido.trimmed());
        where << QStringLiteral("and (favorecido = :favorecido)");
        values << *code;
    }
    if (!in.operador.isEmpty()) {
        where << QStringLiteral("and (operador = :operador)");
        values << in.operador;
    }
    if (!in.rotina.isEmpty()) {
        where << QStringLiteral("and (rotina = :rotina)");
        values << in.rotina;
    }
    if (const QChar letter = operationLetter(in.operacao); !letter.isNull()) {
        where << QStringLiteral("and (operacao = :operacao)");
        values << QString(letter);
    }
    if (!in.historico.isEmpty()) {
        where << QStringLiteral("and (historico like :historico escape '!')");
        // The outer percent signs are added after escaping, so they stay wildcards and the text
        // may stand anywhere in the history.
        values << QLatin1Char('%') + LikeEscaped(in.historico) + QLatin1Char('%');
    }
    if (!in.obs.isEmpty()) {
        where << QStringLiteral("and (obs like :obs escape '!')");
        values << QLatin1Char('%') + LikeEscaped(in.obs) + QLatin1Char('%');
    }
    if (!in.valor.trimmed().isEmpty()) {
        const double amount = ReadTypedMoney(QStringLiteral("Valor"), in.valor);
        // The amount as the grid shows it, to the cent: a stored value
        // carrying binary noise still matches what the operator reads.
        where << QStringLiteral("and (abs(valor - :valor) < 0.005)");
        // For 10.00 a stored 10.004 is 0.004 away and is found; 10.01 is not.
        values << amount;
    }

    rastro.close();
    rastro.clearSql();
    rastro.addSql(QStringLiteral("select * from rastro"));
    for (const QString& line : where)
        rastro.addSql(line);
    rastro.addSql(QStringLiteral("order by data,operador"));
    // With only a routine given, index 0 is inicio, 1 is fim and 2 is rotina.
    for (int i = 0; i < values.size(); ++i)
        rastro.param(i).setValue(values.at(i));
    rastro.open();
    return true;
}

QString AuditFilter::reportTitle(const Input& in) {
    return QStringLiteral("Rastro no Período de ") + in.dataInicial + QStringLiteral(" à ") +
           in.dataFinal;
}

} // namespace qv
