#pragma once
#include <QDate>
#include <QString>
#include <vector>

namespace qv {

class Connection;

// The month's billing: the net value of the receivable titles issued on
// each day, cash (due on the day of issue) and term (any other due date),
// settled or not, with the running total of the month. The rows are kept
// in memory: a run never touches another workstation's map.
class BillingMap {
public:
    enum class Outcome {
        Ready,
        Incomplete,   // month or year empty: nothing happens
        InvalidMonth, // not 1 to 12
    };
    struct Day {
        QDate data;
        double avista = 0.0;
        double aprazo = 0.0;
        double acumulado = 0.0;
    };
    struct Result {
        Outcome outcome = Outcome::Ready;
        QString message;
        int month = 0;
        int year = 0;
        QString title; // "Mapa de Faturamento de 3/2024"
        std::vector<Day> days;
    };

    static QString invalidMonthMessage() { return QStringLiteral("Mês Inválido"); }

    // The map of the month and year as typed (leading zeros allowed); one
    // grouped statement over the month's titles.
    static Result CalcularMapaFaturamento(Connection& connection, const QString& mes,
                                          const QString& ano);
};

} // namespace qv
