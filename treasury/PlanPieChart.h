#pragma once
#include <QString>
#include <vector>

namespace qv {

class Connection;

// The month's income against expenses of the chart's 5-digit accounts,
// as last processed: accounts of one description make one row, an account
// counting as income when it has credits in the month and as expense only
// when it has none and has debits. Analytic: one slice per row; synthetic:
// "Receitas" (income less expenses, none when the expenses reach the
// income) and "Despesas". Summed in memory: nothing is written.
class PlanPieChart {
public:
    enum class Tone { Automatic, Income, Expense };
    struct Slice {
        QString label;
        double value = 0.0;
        Tone tone = Tone::Automatic;
    };
    struct Row {
        QString descricao;
        double entrada = 0.0;
        double saida = 0.0;
    };
    struct Pie {
        QString title;  // "Receitas x Despesas - Mês: MARÇO"
        QString qrperc; // "Total Receitas: 1.000,00"; empty when analytic
        std::vector<Row> rows;
        std::vector<Slice> slices;
    };

    // `month` 1 to 12.
    static Pie build(Connection& conn, int month, bool analytic);
};

} // namespace qv
