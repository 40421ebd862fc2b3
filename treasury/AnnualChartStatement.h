#pragma once
#include "data/ShopParameters.h"

#include <QString>
#include <functional>

namespace qv {

class Query;
class Tdm;

// The net result of every chart account in each month of a year: the
// twelve months of the chart recomputed from the year's movements (one
// transaction, all or nothing), then every account in code order.
class AnnualChartStatement {
public:
    enum class Outcome { Ready, NoYear };
    struct Prepared {
        Outcome outcome = Outcome::Ready;
        QString message;
        int year = 0;
        int statements = 0;
        QString title; // "Demonstrativo Plano de Contas - Ano: 2024"
        CompanyHeading shop;
    };
    static QString noYearMessage() {
        return QStringLiteral("Para realizar este procedimento, Preencha o Ano");
    }

    explicit AnnualChartStatement(Tdm& dm) : dm_(dm) {}

    // `progress` hears each month done (1 .. 12).
    Prepared prepare(const QString& ano, Query& rows,
                     const std::function<void(int)>& progress = {});

private:
    Tdm& dm_;
};

} // namespace qv
