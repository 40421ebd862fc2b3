#pragma once
#include <QString>
#include <array>
#include <optional>

namespace qv {

class Connection;

// The closed sales (`fechada` 'S') of a year, summed by month.
class YearSales {
public:
    static QString emptyYearMessage() { return QStringLiteral("Digite o Ano Desejado!!!"); }

    struct Result {
        int year = 0;
        std::array<double, 12> months{}; // January .. December
        QString title;                   // "GRÁFICO DE VENDAS DO ANO: 2024 - OCULOS ZILT"
    };

    // Nothing when the year field holds no year; one grouped statement.
    static std::optional<Result> run(Connection& connection, const QString& ano);
    // "01/2024" .. "12/2024".
    static QString barLabel(int year, int month);
};

} // namespace qv
