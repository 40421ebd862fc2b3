/*
 * Splits a SQL file into statements in one walk over its text, keeping offsets into that text, so
 * a statement is cut out when it is asked for. A shortened script is the text from its start up to
 * a chosen statement's end, which keeps the DELIMITER lines before it in force for the client. Two
 * helpers serve the tests around such runs: one strips a database of tables, triggers and a
 * column, the other picks the rows printed beneath one header.
 */
#include "tests/support/SetUpScript.h"

#include "BuildSettings.h"

#include <QFile>
#include <stdexcept>

namespace qv::test {

QString SchemaFile() {
    return SqlFile(QStringLiteral("schema.sql"));
}

QString SqlFile(const QString& name) {
    return QString::fromLatin1(build::kSourceDir) + QStringLiteral("/data/sql/") + name;
}

SetUpScript::SetUpScript(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    text_ = QString::fromUtf8(f.readAll());
    const qsizetype n = text_.size();
    QString delimiter = QStringLiteral(";");
    // A statement begins where the one before it ended, so comments and DELIMITER lines in between
    // belong to the text of the statement that follows.
    qsizetype start = 0;
    bool content = false; // the statement holds more than blanks and comments
    bool lineStart = true;
    qsizetype i = 0;
    // Gives the position of the newline itself, not the one past it, so the main loop still meets
    // it and sets `lineStart`.
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype e = text_.indexOf(QLatin1Char('\n'), from);
        return e < 0 ? n : e;
    };
    while (i < n) {
        if (lineStart) {
            lineStart = false;
            qsizetype j = i;
            while (j < n && (text_[j] == QLatin1Char(' ') || text_[j] == QLatin1Char('\t')))
                ++j;
            // The client's own command, read where no statement has begun.
            if (!content &&
                text_.mid(j, 10).compare(QLatin1String("DELIMITER "), Qt::CaseInsensitive) == 0) {
                // With "DELIMITER $$" at j = 0 the line ends at 12, so the text taken is the 2
                // characters from 10 on: "$$".
                const qsizetype e = lineEnd(j);
                delimiter = text_.mid(j + 10, e - j - 10).trimmed();
                i = e;
                continue;
            }
        }
        const QChar c = text_[i];
        if (c == QLatin1Char('\n')) {
            lineStart = true;
            ++i;
            continue;
        }
        // Two dashes open a comment only before a blank or at the end of the text; "5--3" stays
        // part of the statement.
        if (text_.mid(i, 2) == QLatin1String("--") && (i + 2 >= n || text_[i + 2].isSpace())) {
            i = lineEnd(i);
            continue;
        }
        if (c == QLatin1Char('#')) {
            i = lineEnd(i);
            continue;
        }
        if (text_.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype e = text_.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        if (!c.isSpace())
            content = true;
        // Quoted text is passed over whole, so a delimiter or comment mark inside it ends nothing.
        // A backslash escapes the next character except between backticks, where it is an ordinary
        // one.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            ++i;
            while (i < n) {
                if (text_[i] == QLatin1Char('\\') && c != QLatin1Char('`')) {
                    i += 2;
                    continue;
                }
                if (text_[i] == c) {
                    if (i + 1 < n && text_[i + 1] == c) { // a quote written twice
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        // The delimiter is kept in the statement: "SELECT 1;\nSELECT 2;" gives 0 to 9 and 9 to 19.
        // Text after the last delimiter makes no statement.
        if (text_.mid(i, delimiter.size()) == delimiter) {
            i += delimiter.size();
            statements_.push_back({start, i});
            start = i;
            content = false;
            continue;
        }
        ++i;
    }
}

QString SetUpScript::statement(int index) const {
    // at() throws std::out_of_range for an index outside the list, a negative one included, since
    // it turns into a huge size_t.
    const Statement& s = statements_.at(size_t(index));
    return text_.mid(s.begin, s.end - s.begin);
}

int SetUpScript::find(const QString& text, int from) const {
    for (int i = from; i < count(); ++i)
        if (statement(i).contains(text))
            return i;
    return -1;
}

QString SetUpScript::firstStatements(int statements, const QString& folder) const {
    const QString path = folder + QStringLiteral("/first-%1.sql").arg(statements);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    // For 3 statements this is the end of the one at index 2; for 0 the file holds a lone newline.
    // The file is closed, and so fully written, when `f` goes away on return.
    const qsizetype end = statements > 0 ? statements_.at(size_t(statements - 1)).end : 0;
    f.write(text_.left(end).toUtf8());
    f.write("\n");
    return path;
}

// The statements name no database, so they change the one `c` is connected to.
void AsAnEarlierVersionLeftIt(Connection& c, EarlierMarks marks, const QStringList& pending) {
    // Nor did they note what was written between two starts.
    for (const char* name : {"movestoque_novo", "docpagar_novo", "docpagar_mudado", "nf_novo"})
        c.run(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(name));
    c.run(QStringLiteral("DROP TABLE IF EXISTS atualizacao_passo, atualizacao_leitura, "
                         "atualizacao_a_nomear, atualizacao_aviso, atualizacao_feita, "
                         "atualizacao_item_incerto, atualizacao_novo, atualizacao_carga"));
    // Their register kept no note of the shop's own apart.
    c.run(QStringLiteral("ALTER TABLE nf DROP PRIMARY KEY, DROP COLUMN IF EXISTS propria, ADD "
                         "PRIMARY KEY (documento, favorecido, tipo, serie)"));
    if (marks == EarlierMarks::None) {
        c.run(QStringLiteral("DROP TABLE IF EXISTS atualizacao_pendente"));
        return;
    }
    c.run(QStringLiteral("CREATE TABLE IF NOT EXISTS atualizacao_pendente (passo VARCHAR(30) NOT "
                         "NULL, PRIMARY KEY (passo)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
    // The table may have been there already with its own rows; emptying it leaves exactly
    // `pending`. A mark listed twice would break the primary key.
    c.run(QStringLiteral("DELETE FROM atualizacao_pendente"));
    for (const QString& mark : pending)
        c.run(QStringLiteral("INSERT INTO atualizacao_pendente (passo) VALUES (?)"), {mark});
}

QStringList PrintedUnder(const QString& printed, const QString& header,
                         const QStringList& headers) {
    QStringList out;
    bool under = false;
    for (const QString& line : printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A header switches the state each time it comes up, so "a, 1, b, 2, a, 3" one a line,
        // read for "a" with "b" among `headers`, gives 1 and 3.
        if (headers.contains(line) || line == header) {
            under = line == header;
            continue;
        }
        if (under)
            out << line;
    }
    return out;
}

} // namespace qv::test
