#pragma once
#include <QChar>
#include <QString>

namespace qv {

// The shop's regional settings. The program always runs with the Brazilian
// conventions; tests may install others to check how code reacts to them.
struct RegionalSettings {
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');

    static const RegionalSettings& current();
    static void install(const RegionalSettings& settings);
    static void reset();
};

} // namespace qv
