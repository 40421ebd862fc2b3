/*
 * Reads groups and fields out of XML text by searching for tags, without building a tree.
 * ExtractGroup and ExtractNextGroup cut a group out of the text one level up and store it both at
 * their own level and in Grupo, which is where ReadField, ReadCnpjCpf and ReadAttribute search. A
 * parent therefore has to be extracted before its children, and a group's fields read before the
 * next extraction replaces Grupo. An absent field gives the empty or zero value of its kind, while
 * a malformed date or time throws.
 */
#include "nfe/model/TLeitor.h"
#include "nfe/model/TimeZone.h"

#include "nfe/model/DecimalText.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/XmlFieldText.h"
#include "platform/core/ConversionError.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QStringMatcher>
#include <QTime>
#include <QTimeZone>

namespace qv::nfe {

namespace {

// Level 0 is the whole text, which leaves 1 to 10 for extracted groups.
constexpr int kLevels = 11;

[[noreturn]] void ThrowBadDate(const QString& content) {
    throw ConversionError(QStringLiteral("'%1' não é uma data ou hora válida").arg(content));
}

int Part(const QString& content, int from, int length) // from counts from 1
{
    const QString piece = content.mid(from - 1, length);
    bool ok = false;
    const int value = piece.toInt(&ok);
    // The length test catches content that ends too early, and the digit test catches signs, which
    // toInt would accept: "-5" converts but is no month.
    if (!ok || piece.size() != length || !IsAllDigits(piece))
        ThrowBadDate(content);
    return value;
}

// Rejects days that do not exist, such as 30 February; `content` is needed only for the message.
QDate MakeDate(const QString& content, int year, int month, int day) {
    const QDate d(year, month, day);
    if (!d.isValid())
        ThrowBadDate(content);
    return d;
}

QTime MakeTime(const QString& content, int hour, int minute, int second) {
    const QTime t(hour, minute, second);
    if (!t.isValid())
        ThrowBadDate(content);
    return t;
}

// "hh:nn" or "hh:nn:ss" starting at `from` (counted from 1); missing seconds count as 0.
QTime TimeAt(const QString& content, int from) {
    // Eight characters hold "hh:nn:ss", so a fraction or UTC offset behind the seconds is cut off
    // here.
    const QString piece = content.mid(from - 1, 8);
    // A date without a time is read as midnight.
    if (piece.isEmpty())
        return QTime(0, 0);
    const int hour = Part(piece, 1, 2);
    const int minute = Part(piece, 4, 2);
    const int second = piece.size() >= 8 ? Part(piece, 7, 2) : 0;
    return MakeTime(content, hour, minute, second);
}

QDateTime ReadDateTime(const QString& content) {
    // A slash means "dd/mm/yyyy"; otherwise the year comes first.
    if (content.contains(QLatin1Char('/'))) {
        const QDate d =
            MakeDate(content, Part(content, 7, 4), Part(content, 4, 2), Part(content, 1, 2));
        const QChar separator = content.size() > 10 ? content[10] : QChar();
        // The date fills characters 1 to 10. A blank or "T" at 11 moves the time to 12, and
        // without one the time follows the date directly.
        const int timeStart =
            (separator == QLatin1Char('T') || separator == QLatin1Char(' ')) ? 12 : 11;
        return QDateTime(d, TimeAt(content, timeStart));
    }
    const QDate d =
        MakeDate(content, Part(content, 1, 4), Part(content, 6, 2), Part(content, 9, 2));
    const QDateTime reading(d, TimeAt(content, 12));
    // A moment written with its UTC offset ("-03:00", "Z") keeps it, so
    // that moments of different zones (the emission, the authority's
    // receipt) compare and convert as the instants they are; without one
    // it stays the plain reading it is.
    static const QRegularExpression zone(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)?"
                       "(?:(Z)|([+-]\\d{2}:\\d{2}))$"));
    const QRegularExpressionMatch m = zone.match(content);
    if (!m.hasMatch())
        return reading;
    if (!m.captured(1).isEmpty())
        return QDateTime(d, reading.time(), QTimeZone::utc());
    // The clock reading is not shifted: 10:00:00-03:00 stays 10:00:00, now tied to that offset.
    return QDateTime(d, reading.time(), QTimeZone(OffsetSeconds(m.captured(2))));
}

double ReadDecimal(const QString& content) {
    // "." and "," both separate decimals; only the last separator counts.
    QString text = content;
    const int last = qMax(text.lastIndexOf(QLatin1Char('.')), text.lastIndexOf(QLatin1Char(',')));
    if (last >= 0) {
        // "1.234,56" has its last separator at 5, so the head "1.234" loses its point and the
        // result is "1234.56". A lone separator is taken as decimal: "1.234" is a little over one.
        QString head = text.left(last);
        head.remove(QLatin1Char('.')).remove(QLatin1Char(','));
        text = head + QLatin1Char('.') + text.mid(last + 1);
    }
    QString normalized;
    // Unlike dates, a number that cannot be read gives 0 and does not throw.
    if (!NormalizeDecimalText(text, normalized))
        return 0.0;
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    return ok ? value : 0.0;
}

// The first "</name>" of the text (the stem is "</name"), else its first
// "</name:", in one pass; `full` receives the first "</name>" or -1.
qsizetype FindClosing(QStringView in, QStringView stem, qsizetype* full = nullptr) {
    qsizetype prefixed = -1;
    for (qsizetype at = in.indexOf(stem); at >= 0; at = in.indexOf(stem, at + stem.size())) {
        const qsizetype after = at + stem.size();
        if (after >= in.size())
            break;
        // The character after the stem decides: a search for "</det" also meets "</detPag>", where
        // a "P" follows, and moves on.
        if (in.at(after) == QLatin1Char('>')) {
            if (full)
                *full = at;
            return at;
        }
        // Remembered but not returned yet, because a plain end tag further on takes precedence.
        if (in.at(after) == QLatin1Char(':') && prefixed < 0)
            prefixed = at;
    }
    if (full)
        *full = -1;
    return prefixed;
}

} // namespace

TLeitor::TLeitor() {
    // The slots must exist beforehand, since groups are stored by index.
    for (int i = 0; i < kLevels; ++i)
        m_levels.append(QString());
}

bool TLeitor::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    // On failure Arquivo keeps its earlier text, so the result has to be checked.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    // Line ends are made uniform: "a\nb\r\n" splits into "a", "b" and an empty last piece, which
    // is dropped, and becomes "a\r\nb".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    Arquivo = lines.join(QStringLiteral("\r\n"));
    return true;
}

QString TLeitor::Level(int level) const {
    return level >= 0 && level < kLevels ? m_levels[level] : QString();
}

// Items count from 1, and a smaller number gives the first. An empty result means that the level
// is out of range or the group was not found.
QString TLeitor::ExtractGroup(int level, const QString& startTag, const QString& endTag, int item) {
    // Refreshed on each extraction, so a newly assigned Arquivo takes effect. Clearing Grupo keeps
    // field reads after a failed extraction from seeing the previous group.
    m_levels[0] = Arquivo;
    Grupo.clear();
    if (level < 1 || level >= kLevels)
        return QString();
    const QString end = endTag.trimmed().isEmpty() ? startTag : endTag;
    const QString text = m_levels[level - 1];
    const QString closing = QStringLiteral("</") + end + QLatin1Char('>');
    // Earlier occurrences are stepped over by position, without copying
    // what is left after each.
    qsizetype from = 0;
    // Passes one end tag for each earlier item, so item 3 starts behind the second one.
    for (int i = 1; i < item; ++i) {
        const qsizetype at = text.indexOf(closing, from);
        if (at < 0)
            return QString();
        from = at + closing.size();
    }
    qsizetype next = -1;
    return GroupAt(level, startTag, end, from, next);
}

// Walks repeated groups without recounting the earlier ones. The cursor starts at 0 and moves
// behind the group just found; it turns negative when there is no further plain end tag, and the
// next call then returns empty.
QString TLeitor::ExtractNextGroup(int level, const QString& startTag, qsizetype& cursor,
                                  const QString& endTag) {
    m_levels[0] = Arquivo;
    Grupo.clear();
    if (level < 1 || level >= kLevels || cursor < 0)
        return QString();
    const QString end = endTag.trimmed().isEmpty() ? startTag : endTag;
    // The cursor is passed twice on purpose: the start is taken by value, so resetting `next`
    // inside does not disturb it.
    return GroupAt(level, startTag, end, cursor, cursor);
}

QString TLeitor::GroupAt(int level, const QString& startTag, const QString& end, qsizetype from,
                         qsizetype& next) {
    next = -1;
    const QString text = m_levels[level - 1];
    const QStringView rest = QStringView(text).mid(qMin(from, text.size()));
    const QString closingStem = QStringLiteral("</") + end;
    // The next occurrence is searched past this one's end tag.
    qsizetype fullClose = -1;
    const qsizetype closeAt = FindClosing(rest, closingStem, &fullClose);
    if (closeAt < 0)
        return QString();
    // For "<a>1</a>" read from 0, the end tag is at 4 and its stem has 3 characters, so the next
    // search starts at 8. This is set before the start tag is looked for, so the cursor advances
    // even when that search fails.
    if (fullClose >= 0)
        next = from + fullClose + closingStem.size() + 1;
    // Only up to the closing bracket and one more character is searched
    // for the start tag.
    const QStringView window = rest.left(closeAt + 2 + end.size() + 2);

    // Three forms are tried in turn: the bare tag, the tag with attributes, and the name followed
    // by a colon. A bare tag wins even if another form stands earlier in the window.
    qsizetype startAt = window.indexOf(QString(QLatin1Char('<') + startTag + QLatin1Char('>')));
    if (startAt < 0)
        startAt = window.indexOf(QString(QLatin1Char('<') + startTag + QLatin1Char(' ')));
    if (startAt < 0)
        startAt = window.indexOf(QString(QLatin1Char('<') + startTag + QLatin1Char(':')));
    if (startAt < 0)
        return QString();

    const QStringView fromStart = rest.mid(startAt);
    // Searched again from the start tag, so that the position counts from where the group begins.
    const qsizetype endAt = FindClosing(fromStart, closingStem);
    if (endAt < 0)
        return QString();
    QStringView group = fromStart.left(endAt + closingStem.size() + 1);
    while (!group.isEmpty() && group.back().isSpace())
        group.chop(1);
    Grupo = group.toString();
    // Stored only on success. After an empty result this level still holds its earlier group, so
    // callers should check the result before extracting children.
    m_levels[level] = Grupo;
    return Grupo;
}

// Locates the end tag, the start tag and the optional stop tag in Grupo, cuts out the trimmed
// content and converts it by kind. Only the first end tag of the name counts, so a repeated field
// has to be read through its own groups.
QVariant TLeitor::ReadField(TFieldKind kind, const QString& tag, const QString& stopTag) {
    // The tags compare without regard to case: the name is not upper-cased
    // for the search.
    const QString name = tag.trimmed();
    QString open;
    open.reserve(name.size() + 2);
    open.append(QLatin1Char('<')).append(name).append(QLatin1Char('>'));
    QString close;
    close.reserve(name.size() + 3);
    close.append(QLatin1String("</")).append(name).append(QLatin1Char('>'));
    // Matchers skip through the group instead of comparing at every
    // position: a document's fields are read from groups of every size.
    // Most fields asked for are absent: the end tag is looked for first,
    // and without it the content is empty whatever the start tag.
    const int closeAt = int(QStringMatcher(close, Qt::CaseInsensitive).indexIn(Grupo));
    int p = -1;
    if (closeAt >= 0) {
        // A start tag cannot overlap the end tag: one before it lies
        // wholly before it.
        const QStringMatcher openMatcher(open, Qt::CaseInsensitive);
        p = int(openMatcher.indexIn(QStringView(Grupo).left(closeAt)));
        if (p < 0)
            p = int(openMatcher.indexIn(QStringView(Grupo), closeAt));
    }
    int q;
    if (!stopTag.trimmed().isEmpty()) {
        // The stop tag marks where the caller's own fields end. If it stands before the start tag,
        // the field belongs to a later part, and the comparison below leaves the content empty.
        q = Grupo.indexOf(QLatin1Char('<') + stopTag.trimmed().toUpper() + QLatin1Char('>'), 0,
                          Qt::CaseInsensitive);
        // Without a stop tag in the group there is nothing to hold back, and equal positions pass
        // the comparison.
        if (q < 0)
            q = p;
    } else {
        q = closeAt;
    }

    QString content;
    if (q >= p) {
        int contentStart = -1;
        if (p >= 0) {
            contentStart = p + int(open.size());
        } else if (q >= 0) {
            // Reached when no bare start tag exists, as with one that carries attributes. Without
            // a stop tag, q is the end tag, so <x a="1">5</x> yields the text after the nearest
            // bracket before it, "5".
            const int bracket = Grupo.lastIndexOf(QLatin1Char('>'), q - 1);
            if (bracket >= 0)
                contentStart = bracket + 1;
        }
        const int contentEnd = closeAt;
        if (contentStart >= 0 && contentEnd >= contentStart)
            content = Grupo.mid(contentStart, contentEnd - contentStart).trimmed();
    }

    // The later kinds can be written but not read. Asking for one throws even if the field is
    // absent.
    if (kind > fkDateTimeCompact)
        throw AppError(QStringLiteral("Tag <") + name.toUpper() +
                       QStringLiteral("> com conteúdo inválido. ") + content);

    switch (kind) {
    case fkText:
        return XmlUnescape(content);
    case fkDigits:
        return content;
    default:
        break;
    }

    const bool empty = content.isEmpty();
    switch (kind) {
    case fkInteger: {
        bool ok = false;
        const qlonglong value = OnlyDigits(content).toLongLong(&ok);
        // No digits at all, or more than 64 bits can hold, give 0.
        return ok ? value : qlonglong(0);
    }
    case fkDate:
        if (empty)
            return QDate();
        // Only fixed positions within the first ten characters are read, so a time behind the date
        // is ignored.
        return MakeDate(content, Part(content, 1, 4), Part(content, 6, 2), Part(content, 9, 2));
    case fkDateTime:
        if (empty)
            return QDateTime();
        return ReadDateTime(content);
    case fkDecimal2:
    case fkDecimal3:
    case fkDecimal4:
    case fkDecimal6:
    case fkDecimal8:
    case fkDecimal10:
        // The decimal kinds read alike: the number of decimals matters to the writer and rounds
        // nothing here.
        return empty ? 0.0 : ReadDecimal(content);
    case fkTime:
        if (empty)
            return QTime();
        return MakeTime(content, Part(content, 1, 2), Part(content, 4, 2), Part(content, 7, 2));
    case fkDateCompact:
        if (empty)
            return QDate();
        return MakeDate(content, Part(content, 1, 4), Part(content, 5, 2), Part(content, 7, 2));
    case fkTimeCompact:
        if (empty)
            return QTime();
        return MakeTime(content, Part(content, 1, 2), Part(content, 3, 2), Part(content, 5, 2));
    case fkDateBr:
        if (empty)
            return QDate();
        return MakeDate(content, Part(content, 7, 4), Part(content, 4, 2), Part(content, 1, 2));
    case fkDateTimeCompact:
        if (empty)
            return QDateTime();
        // Expects fourteen digits without separators: "20240531143005" is 31 May 2024, 14:30:05.
        return QDateTime(
            MakeDate(content, Part(content, 1, 4), Part(content, 5, 2), Part(content, 7, 2)),
            MakeTime(content, Part(content, 9, 2), Part(content, 11, 2), Part(content, 13, 2)));
    default:
        return QVariant();
    }
}

// CNPJ takes precedence and CPF is tried only when it is blank. Both searches use the same stop
// tag, so neither strays into a later party's number.
QString TLeitor::ReadCnpjCpf(const QString& stopTag) {
    const QString cnpj = ReadField(fkText, QStringLiteral("CNPJ"), stopTag).toString();
    if (!cnpj.trimmed().isEmpty())
        return cnpj;
    return ReadField(fkText, QStringLiteral("CPF"), stopTag).toString();
}

// Works by text position in Grupo and, unlike ReadField, respects case.
QString TLeitor::ReadAttribute(const QString& name, const QString& tag) {
    const QString attribute = name.trimmed();
    const QString element = tag.trimmed();
    if (attribute.isEmpty())
        return QString();

    QString probe = attribute.endsWith(QLatin1Char('=')) ? attribute : attribute + QLatin1Char('=');
    int at = Grupo.indexOf(probe);
    if (at < 0 && !attribute.endsWith(QLatin1Char('='))) {
        // Covers a blank before the equals sign, as in Id = "x".
        probe = attribute + QLatin1Char(' ');
        at = Grupo.indexOf(probe);
    }
    if (at < 0)
        return QString();
    if (!element.isEmpty()) {
        const int tagAt = Grupo.indexOf(element);
        // A match before the element belongs to something else, so the search restarts at the
        // element. If the element is not found, the first match stands.
        if (tagAt >= 0 && at < tagAt) {
            at = Grupo.indexOf(probe, tagAt);
            if (at < 0)
                return QString();
        }
    }

    // Views, not copies: the group may be a whole answer.
    QStringView rest = QStringView(Grupo).mid(at + probe.size());
    while (!rest.isEmpty() && rest.front() == QLatin1Char(' '))
        rest = rest.mid(1);
    const qsizetype doubleQuote = rest.indexOf(QLatin1Char('"'));
    const qsizetype apostrophe = rest.indexOf(QLatin1Char('\''));
    QChar quote;
    qsizetype quoteAt = -1;
    // Whichever quote comes first opens the value, and the same kind must close it, so an
    // apostrophe inside double quotes is kept.
    if (apostrophe >= 0 && (doubleQuote < 0 || apostrophe < doubleQuote)) {
        quote = QLatin1Char('\'');
        quoteAt = apostrophe;
    } else if (doubleQuote >= 0) {
        quote = QLatin1Char('"');
        quoteAt = doubleQuote;
    } else {
        return QString();
    }
    QStringView value = rest.mid(quoteAt + 1);
    while (!value.isEmpty() && value.front() == QLatin1Char(' '))
        value = value.mid(1);
    const qsizetype closeAt = value.indexOf(quote);
    // Covers both a missing end quote and an empty value.
    if (closeAt < 1)
        return QString();
    return XmlUnescape(value.left(closeAt).toString());
}

// Counts from 1 and gives 0 when nothing is found: "a" in "banana" is 6.
int TLeitor::LastPos(const QString& text, const QString& in) {
    if (text.isEmpty())
        return 0;
    int last = -1;
    int at = in.indexOf(text);
    while (at >= 0) {
        last = at;
        // Moves on by one character, so overlapping matches count: "aa" in "aaa" gives 2.
        at = in.indexOf(text, at + 1);
    }
    return last + 1;
}

} // namespace qv::nfe
