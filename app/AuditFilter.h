#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

namespace qv {

class Query;
class Tdm;

// The audit trail browser's search: the rows of `rastro` of a period,
// narrowed by any of its columns, ordered by date and operator.
class AuditFilter {
public:
    // The filter fields as typed (dates as the "99/99/9999" mask shows them).
    struct Input {
        QString dataInicial;
        QString dataFinal;
        QString operador;
        QString operacao; // one of operations(), or empty
        QString rotina;
        QString historico; // part of the history
        QString favorecido;
        QString obs; // part of the note
        QString valor;
    };

    // Every user's name, the items of "Operador".
    static QStringList operators(Tdm& dm);
    // The items of "Operação", in the order the window lists them.
    static QStringList operations();
    // The letter stored for an operation: its first letter ("BAIXA" -> 'B').
    static QChar operationLetter(const QString& operation);

    // Opens `rastro` on the rows the input asks for. Returns false and runs
    // nothing when either date is blank. Throws ConversionError, with nothing
    // run, when a date is not a date, "Favorecido" is not a whole number or
    // "Valor" is not an amount.
    static bool apply(Query& rastro, const Input& input);

    // The printout's title: "Rastro no Período de <initial> à <final>".
    static QString reportTitle(const Input& input);
};

} // namespace qv
