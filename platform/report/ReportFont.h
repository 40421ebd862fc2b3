#pragma once
#include <QFont>
#include <QString>

namespace qv {

// A font as report layouts name it. Arial, Times New Roman and Courier New
// print with their metric twins Liberation Sans, Serif and Mono, so that a
// text takes the same room as the layout was drawn for; Lucida Console, a
// fixed-pitch font too, prints as Liberation Mono.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    static ReportFont arial(double size) { return {QStringLiteral("Arial"), size}; }
    static ReportFont times(double size) { return {QStringLiteral("Times New Roman"), size}; }
    static ReportFont courier(double size) { return {QStringLiteral("Courier New"), size}; }
    ReportFont& setBold(bool on = true) {
        bold = on;
        return *this;
    }

    // The family the printout uses for `family`.
    static QString printedFamily(const QString& family);
    QFont toQFont() const;
    bool operator==(const ReportFont&) const = default;
};

} // namespace qv
