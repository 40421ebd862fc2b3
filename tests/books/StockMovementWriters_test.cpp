// The stock movements have one writer, the stock book (books/StockUpdate):
// stock and its movements change together there, in one transaction. This
// check reads the program's sources and fails on any other code that
// inserts, changes or deletes `movestoque` rows or calls the procedure that
// writes them, `sp_i_movestoque`. Tests and benchmarks may; the database's
// own procedures (data/sql) are the procedure's body, not its callers.
#include "BuildSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A fragment of the source with the line it starts on.
struct Fragment {
    QString text;
    int line = 1;
};

// The code of a C++ source with its comments blanked and its string
// literals apart: `code` keeps every character's place (comments and the
// literals' contents turn into blanks, so line numbers hold), `literals`
// holds the texts of the literals in order. Raw strings R"x(...)x" count.
struct Lexed {
    QString code;
    std::vector<Fragment> literals;
    std::vector<qsizetype> literalAt; // where each literal's opening quote stands in `code`
};

Lexed lex(const QString& src) {
    Lexed out;
    out.code.reserve(src.size());
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = src.size();
    const auto blank = [&](QChar c) {
        out.code += c == QLatin1Char('\n') ? c : QLatin1Char(' ');
        if (c == QLatin1Char('\n'))
            ++line;
    };
    while (i < n) {
        const QChar c = src[i];
        const QChar next = i + 1 < n ? src[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && src[i] != QLatin1Char('\n'))
                blank(src[i++]);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            blank(src[i++]);
            blank(src[i++]);
            while (i < n &&
                   !(src[i] == QLatin1Char('*') && i + 1 < n && src[i + 1] == QLatin1Char('/')))
                blank(src[i++]);
            for (int k = 0; k < 2 && i < n; ++k)
                blank(src[i++]);
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"')) {
            // R"delim( ... )delim"
            const qsizetype open = src.indexOf(QLatin1Char('('), i + 2);
            const QString delim = src.mid(i + 2, open - i - 2);
            const QString close = QLatin1Char(')') + delim + QLatin1Char('"');
            const qsizetype end = src.indexOf(close, open);
            const qsizetype stop = end < 0 ? n : end + close.size();
            out.literalAt.push_back(out.code.size() + 1);
            out.literals.push_back({src.mid(open + 1, (end < 0 ? n : end) - open - 1), line});
            out.code += QLatin1Char('R');
            out.code += QLatin1Char('"');
            for (i += 2; i < stop - 1; ++i)
                blank(src[i]);
            out.code += QLatin1Char('"');
            i = stop;
        } else if (c == QLatin1Char('"')) {
            out.literalAt.push_back(out.code.size());
            out.code += c;
            Fragment literal{QString(), line};
            for (++i; i < n && src[i] != QLatin1Char('"'); ++i) {
                if (src[i] == QLatin1Char('\\') && i + 1 < n)
                    blank(src[i++]); // the escaped character is the text
                literal.text += src[i];
                blank(src[i]);
            }
            out.literals.push_back(literal);
            if (i < n)
                out.code += src[i++];
        } else if (c == QLatin1Char('\'')) {
            // A character literal, '"' among them.
            out.code += c;
            for (++i; i < n && src[i] != QLatin1Char('\''); ++i) {
                if (src[i] == QLatin1Char('\\') && i + 1 < n)
                    out.code += src[i++];
                out.code += src[i];
            }
            if (i < n)
                out.code += src[i++];
        } else {
            out.code += c;
            if (c == QLatin1Char('\n'))
                ++line;
            ++i;
        }
    }
    return out;
}

// The statements the literals make: literals that follow one another with
// nothing but concatenation, wrapping and list punctuation between them
// (a statement built line by line, or a fragment added to a constant) read as
// one text.
std::vector<Fragment> statements(const Lexed& lexed) {
    static const QRegularExpression glue(
        QStringLiteral("^(?:\\s|[+(),{}]|<<|QStringLiteral|QLatin1String(?:View)?|"
                       "QString::fromLatin1|QString::fromUtf8|u8|u)*$"));
    std::vector<Fragment> out;
    for (size_t k = 0; k < lexed.literals.size(); ++k) {
        bool joined = false;
        if (k > 0 && !out.empty()) {
            const qsizetype from = lexed.literalAt[k - 1] + 1;
            // The previous literal's closing quote: its opening one, then its
            // (blanked) text.
            const qsizetype closing = lexed.code.indexOf(QLatin1Char('"'), from);
            const QString between = lexed.code.mid(closing + 1, lexed.literalAt[k] - closing - 1);
            joined = glue.match(between).hasMatch();
        }
        if (joined)
            out.back().text += QLatin1Char(' ') + lexed.literals[k].text;
        else
            out.push_back(lexed.literals[k]);
    }
    return out;
}

int lineAt(const QString& text, qsizetype at) {
    return static_cast<int>(text.left(at).count(QLatin1Char('\n'))) + 1;
}

// Where a source writes `movestoque`: "line: what".
QStringList movementWrites(const QString& source) {
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression writes[] = {
        QRegularExpression(QStringLiteral("\\b(?:insert|replace)\\s+(?:(?:low_priority|delayed|"
                                          "high_priority|ignore)\\s+)*(?:into\\s+)?`?movestoque`?"
                                          "\\b"),
                           ci),
        // Single-table and multi-table updates alike: the table before SET.
        QRegularExpression(QStringLiteral("\\bupdate\\s+(?:(?:low_priority|ignore)\\s+)*(?:(?!"
                                          "\\bset\\b)[^;])*?\\bmovestoque\\b(?:(?!\\bset\\b)[^;])"
                                          "*\\bset\\b"),
                           ci),
        QRegularExpression(QStringLiteral("\\bdelete\\s+(?:(?:low_priority|quick|ignore)\\s+)*"
                                          "(?:\\w+(?:\\s*,\\s*\\w+)*\\s+)?from\\s+`?movestoque`?"
                                          "\\b"),
                           ci),
        QRegularExpression(QStringLiteral("\\btruncate\\s+(?:table\\s+)?`?movestoque\\b"), ci),
        QRegularExpression(QStringLiteral("\\binto\\s+table\\s+`?movestoque\\b"), ci),
        QRegularExpression(QStringLiteral("\\bcall\\s+sp_i_movestoque\\b"), ci),
    };
    // A statement whose verb stands alone, its table added from elsewhere.
    static const QRegularExpression bareVerb(
        QStringLiteral("(?:^|\\s)(?:delete(?:\\s+from)?|update|(?:insert|replace)(?:\\s+into)?)"
                       "\\s*$"),
        ci);
    // A locking read ends on the same word as a write put together.
    static const QRegularExpression lockingRead(QStringLiteral("\\bfor\\s+update\\s*$"), ci);
    static const QRegularExpression movestoque(QStringLiteral("\\bmovestoque\\b"), ci);
    static const QRegularExpression procedure(QStringLiteral("\\bsp_i_movestoque\\b"));
    static const QRegularExpression datasetWrite(
        QStringLiteral("\\bmovestoque\\s*\\.\\s*(?:insert|append|edit|post|deleteRecord)\\s*\\("));

    const Lexed lexed = lex(source);
    QStringList found;
    const auto add = [&](int line, const QString& what) {
        found << QStringLiteral("%1: %2").arg(line).arg(what.simplified());
    };
    bool namesTheTable = false;
    for (const Fragment& p : lexed.literals)
        namesTheTable = namesTheTable || movestoque.match(p.text).hasMatch();
    // A placeholder of QString::arg ("%1", "%L2") may stand for the table
    // in a source that names it: the statement is read with the table in
    // its place.
    static const QRegularExpression placeholder(QStringLiteral("%L?\\d{1,2}"));
    for (const Fragment& s : statements(lexed)) {
        const QString filled =
            namesTheTable ? QString(s.text).replace(placeholder, QStringLiteral("movestoque"))
                          : s.text;
        for (const QRegularExpression& w : writes) {
            if (w.match(s.text).hasMatch()) {
                add(s.line, s.text);
                break;
            }
            if (filled != s.text && w.match(filled).hasMatch()) {
                add(s.line, QStringLiteral("table through a placeholder: ") + s.text);
                break;
            }
        }
    }
    for (size_t k = 0; k < lexed.literals.size(); ++k) {
        const Fragment& p = lexed.literals[k];
        if (namesTheTable && bareVerb.match(p.text).hasMatch() &&
            !lockingRead.match(p.text).hasMatch())
            add(p.line, QStringLiteral("statement put together: ") + p.text);
        // The procedure's name as a value: a call through the generic
        // callers. Only the table of every procedure's parameters
        // ({"sp_i_movestoque", "m_data,..."}) names it otherwise.
        if (procedure.match(p.text).hasMatch()) {
            const QString before = lexed.code.left(lexed.literalAt[k]).trimmed();
            if (!before.endsWith(QLatin1Char('{')))
                add(p.line, QStringLiteral("procedure named: ") + p.text);
        }
    }
    for (const QRegularExpression* r : {&procedure, &datasetWrite}) {
        auto it = r->globalMatch(lexed.code);
        while (it.hasNext()) {
            const auto m = it.next();
            add(lineAt(lexed.code, m.capturedStart()), m.captured());
        }
    }
    return found;
}

// The program's C++ sources, relative to the checkout: everything but the
// stock book, the tests, the benchmarks and build output.
QStringList programSources(const QString& root) {
    static const QStringList allowed{QStringLiteral("tests"), QStringLiteral("bench")};
    static const QStringList stockBook{QStringLiteral("books/StockUpdate.h"),
                                       QStringLiteral("books/StockUpdate.cpp")};
    QStringList out;
    QDirIterator it(root,
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.hpp"),
                     QStringLiteral("*.cc"), QStringLiteral("*.cxx")},
                    QDir::Files, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString relative = base.relativeFilePath(it.next());
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (!relative.contains(QLatin1Char('/')) || allowed.contains(top) ||
            stockBook.contains(relative) || top.startsWith(QLatin1String("build")) ||
            top.startsWith(QLatin1Char('.')) || top == QLatin1String("var"))
            continue;
        out << relative;
    }
    out.sort();
    return out;
}

} // namespace

TEST(StockMovementWriters, TheCheckCatchesEveryKindOfWrite) {
    const struct {
        const char* source;
        bool write;
    } cases[] = {
        {R"src(c.run(QStringLiteral("DELETE FROM movestoque WHERE documento = ?"), v);)src", true},
        {R"src(c.run(QStringLiteral("delete m from movestoque m where m.qtd = 0"));)src", true},
        {R"src(c.run(QStringLiteral("INSERT INTO `movestoque` (qtd) VALUES (1)"));)src", true},
        {R"src(q.setSql("insert ignore into movestoque select * from x");)src", true},
        {R"src(c.run(QStringLiteral("UPDATE movestoque SET favorecido = ? WHERE documento = ?"));)src",
         true},
        {R"src(c.run(QStringLiteral("UPDATE movestoque M JOIN (%1) X ON M.documento = X.documento "
              "SET M.VlrTotal = X.valor").arg(s));)src",
         true},
        {R"src(c.run(QStringLiteral("update venda V, movestoque M set M.vendedor = V.vendedor"));)src",
         true},
        {R"src(Tdm::reopenOn(q, {QStringLiteral("update"), QStringLiteral("movestoque set"),
              QStringLiteral("qtd = 1")});)src",
         true},
        {R"src(const QString k = QStringLiteral("FROM movestoque WHERE documento = ?");
            c.run(QStringLiteral("DELETE ") + k, v);)src",
         true},
        {R"src(c.run("CALL sp_i_movestoque(?, ?, ?)", v);)src", true},
        {R"src(ProcedureCalls::call(batch, QStringLiteral("sp_i_movestoque"), values);)src", true},
        {R"src(Procedures::sp_i_movestoque(dm->ZConnection1, m);)src", true},
        {R"src(dm->movestoque.append(); dm->movestoque.post();)src", true},
        {R"src(c.run(R"sql(TRUNCATE TABLE movestoque)sql");)src", true},
        {R"src(const QString table = QStringLiteral("movestoque");
            c.run(QStringLiteral("DELETE FROM %1 WHERE documento = ?").arg(table), v);)src",
         true},
        {R"src(c.run(QStringLiteral("UPDATE %L1 SET qtd = 0").arg(QStringLiteral("movestoque")));)src",
         true},
        // Reading, and prose, are no writes.
        {R"src(c.run(QStringLiteral("SELECT * FROM movestoque WHERE documento = ?"), v);)src",
         false},
        {R"src(c.run(QStringLiteral("DELETE FROM docreceber WHERE doc IN (SELECT documento FROM "
              "movestoque)"));)src",
         false},
        {R"src(c.run(QStringLiteral("UPDATE venda SET fechada = 'C' WHERE vendaI = ?"));
            c.run(QStringLiteral("SELECT qtd FROM movestoque"));)src",
         false},
        {R"src(// DELETE FROM movestoque goes through the stock book
            /* UPDATE movestoque SET qtd = 0; sp_i_movestoque(x) */ int a = 1;)src",
         false},
        {R"src({"sp_i_movestoque", "m_data,m_TipoMov"}, {"sp_i_rastro", "r_data"},)src", false},
        {R"src(dm->movestoque.close(); dm->movestoque.open();)src", false},
        {R"src(c.run(QStringLiteral("SELECT 1 FROM venda WHERE vendaI = ? FOR UPDATE"));
            c.run(QStringLiteral("SELECT qtd FROM movestoque"));)src",
         false},
        // A placeholder is the table only where the source names it.
        {R"src(c.run(QStringLiteral("DELETE FROM %1 WHERE codigo = ?").arg(table), v);)src", false},
        {R"src(c.run(QStringLiteral("SELECT qtd FROM %1").arg(QStringLiteral("movestoque")));)src",
         false},
        {R"src(QString s = "a \"quoted\" text"; char q = '"'; c.run("SELECT 1 FROM movestoque");)src",
         false},
    };
    for (const auto& c : cases) {
        const QStringList found = movementWrites(QString::fromUtf8(c.source));
        EXPECT_EQ(!found.isEmpty(), c.write) << c.source << "\n" << found.join('\n').toStdString();
    }
    // The line of the write is told.
    EXPECT_EQ(movementWrites(QStringLiteral("int a;\n\nc.run(\"UPDATE movestoque SET qtd = 1\");")),
              QStringList{QStringLiteral("3: UPDATE movestoque SET qtd = 1")});
}

TEST(StockMovementWriters, OnlyTheStockBookWritesTheMovements) {
    const QString root = QString::fromLatin1(qv::build::kSourceDir);
    const QStringList sources = programSources(root);
    // The sources were found: the counter's own steps among them.
    ASSERT_TRUE(sources.contains(QStringLiteral("sales/SaleCancellation.cpp")));
    ASSERT_TRUE(sources.contains(QStringLiteral("data/Procedures.cpp")));
    ASSERT_FALSE(sources.contains(QStringLiteral("books/StockUpdate.cpp")));
    QStringList writers;
    for (const QString& file : sources) {
        QFile f(root + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const QString& write : movementWrites(QString::fromUtf8(f.readAll())))
            writers << file + QLatin1Char(':') + write;
    }
    EXPECT_TRUE(writers.isEmpty()) << "stock movements written outside books/StockUpdate:\n"
                                   << writers.join(QLatin1Char('\n')).toStdString();
}
