#pragma once
#include <QString>

namespace qv {

// Walks the code of a statement: every character outside quoted texts
// ('…', "…", with backslash escapes), quoted names (`…`) and "--" comments
// is handed to `onCode(i)`, which returns the index of the last character
// it took (i itself, or further on when it read a word).
template <typename F> void scanSqlCode(const QString& sql, F onCode) {
    const int n = static_cast<int>(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            for (++i; i < n; ++i) {
                if (sql[i] == QLatin1Char('\\') && c != QLatin1Char('`')) {
                    ++i;
                    continue;
                }
                if (sql[i] == c)
                    break;
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else {
            i = onCode(i);
        }
    }
}

// The '?' marks a statement binds its values to.
inline int CountValueMarks(const QString& sql) {
    int marks = 0;
    scanSqlCode(sql, [&](int i) {
        if (sql[i] == QLatin1Char('?'))
            ++marks;
        return i;
    });
    return marks;
}

} // namespace qv
