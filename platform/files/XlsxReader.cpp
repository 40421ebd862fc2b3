/*
 * Unpacks a workbook into sheets of typed cells, all within the XlsxReader constructor; later
 * lookups touch only memory. Shared strings and cell styles are read first, because a cell holds
 * just an index into them, then the relationships and sheet list that lead to each worksheet's
 * part. Every stored cell goes into its sheet's hash under a packed row and column, the same key
 * value() looks up, and text() formats what value() returns. A missing required part or an empty
 * sheet list throws, so a constructed reader has at least one sheet.
 */
#include "platform/files/XlsxReader.h"
#include "platform/core/AppError.h"
#include "platform/locale/NumberFormat.h"
#include "platform/locale/RegionalSettings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <quazip.h>
#include <quazipfile.h>

#include <cmath>

namespace qv {
namespace {

// Packs the row into the high 32 bits and the column into the low 32, so two cells never share a
// key: (2, 1) gives 0x200000001 and (1, 2) gives 0x100000002.
quint64 key(int row, int column) {
    return (static_cast<quint64>(row) << 32) | static_cast<quint32>(column);
}

// An absent optional part comes back as empty bytes, which the parsers below turn into an empty
// table; a part that exists but cannot be opened throws even when optional.
QByteArray readEntry(QuaZip& zip, const QString& entry, bool required) {
    if (!zip.setCurrentFile(entry)) {
        if (required)
            throw AppError(QStringLiteral("Planilha inválida: falta a parte %1.").arg(entry));
        return {};
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Planilha inválida: não foi possível ler %1.").arg(entry));
    return file.readAll();
}

// Text of the element the reader stands on, with the text of all its
// descendants <t> (rich text runs), leaving out phonetic hints (<rPh>).
QString collectText(QXmlStreamReader& xml) {
    QString out;
    // The reader already stands on the start tag, so the count begins inside it and reaches 0 at
    // its end tag, leaving the reader there for the caller.
    int depth = 1;
    bool skipping = false;
    int skipDepth = 0;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("rPh") && !skipping) {
                skipping = true;
                skipDepth = depth;
            } else if (xml.name() == QLatin1String("t") && !skipping) {
                // readElementText consumes the end tag of <t> as well, so the level added above is
                // taken back here; otherwise the loop would run past the element.
                out += xml.readElementText();
                --depth;
            }
        } else if (xml.isEndElement()) {
            // Only the end tag at the depth where <rPh> opened ends the skipping; a <t> nested in
            // it closes one level deeper and stays left out.
            if (skipping && depth == skipDepth)
                skipping = false;
            --depth;
        }
    }
    return out;
}

// Cells refer to a string by its position, so each <si> adds exactly one entry, even one without
// text; dropping it would shift all the later strings.
QStringList readSharedStrings(const QByteArray& data) {
    QStringList strings;
    QXmlStreamReader xml(data);
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << collectText(xml);
        else if (!xml.isStartElement())
            xml.readNext();
    }
    return strings;
}

// A format is a date when a day, month, year, hour or second letter is left after the cleaning:
// "dd/mm/yyyy" is one, while "0.00 \"dias\"" becomes "0.00 " and is not.
bool isDateFormatCode(QString code) {
    // Quoted literals, escaped characters and bracketed colours or
    // conditions say nothing about the kind of value.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]")));
    code = code.toLower();
    if (code == QLatin1String("general"))
        return false;
    for (QChar c : code)
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') ||
            c == QLatin1Char('h') || c == QLatin1Char('s'))
            return true;
    return false;
}

// These ids may be used without a <numFmt> giving their code, so the number alone has to tell.
bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// For each cell style index, whether its number format shows a date.
std::vector<bool> readDateStyles(const QByteArray& data) {
    std::vector<bool> styles;
    if (data.isEmpty())
        return styles;
    QHash<int, bool> customDate;
    QXmlStreamReader xml(data);
    // Only the <xf> elements within <cellXfs> count, since a cell's style is an index into that
    // list; the ones in <cellStyleXfs> would shift every position.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                customDate.insert(
                    a.value(QLatin1String("numFmtId")).toInt(),
                    isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // A code declared in the file wins over the built-in meaning of its id. The lookup
                // happens while reading, so it relies on <numFmts> coming before <cellXfs>, the
                // order the format prescribes.
                styles.push_back(customDate.contains(id) ? customDate.value(id)
                                                         : isBuiltinDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// Whole days count from the base and the fraction is the time of day: 45292 gives 2024-01-01 as a
// QDate, and 45292.5 gives 43200000 ms, so 12:00 on that day as a QDateTime.
QVariant dateFromSerial(double serial, bool date1904) {
    // The 1900 system counts a 29 February 1900 that never existed; starting on 30 December 1899
    // makes up for it from 1 March 1900 (serial 61) onwards.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double whole = std::floor(serial);
    const QDate day = base.addDays(static_cast<qint64>(whole));
    const qint64 ms = std::llround((serial - whole) * 86400000.0);
    if (ms == 0)
        return day;
    // A fraction just under 1 can round to a full day, which QTime would wrap to midnight of the
    // same day, a day too early.
    if (ms >= 86400000)
        return day.addDays(1);
    return QDateTime(day, QTime(0, 0).addMSecs(static_cast<int>(ms)));
}

// Relationship targets are relative to the "xl" folder unless they start with a slash:
// "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give "xl/worksheets/sheet1.xml",
// the form of a zip entry name.
QString resolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

// Letters are read as base 26 digits running from 1 to 26: in "AB12", A gives 1, B gives 1 * 26 +
// 2 = 28, and the result is {12, 28}. Absent letters, or a remainder that is not an integer, give
// {0, 0}.
std::pair<int, int> XlsxSheet::parseReference(const QString& reference) {
    int column = 0;
    int i = 0;
    while (i < reference.size() && reference[i].isLetter()) {
        column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    if (!ok || column == 0 || i == 0)
        return {0, 0};
    return {row, column};
}

// A key that was never stored gives a default QVariant, which is invalid; isEmpty() depends on
// that.
QVariant XlsxSheet::value(int row, int column) const {
    return cells_.value(key(row, column));
}

QString XlsxSheet::text(int row, int column) const {
    const QVariant v = value(row, column);
    const RegionalSettings& rs = RegionalSettings::current();
    switch (v.typeId()) {
    case QMetaType::Double:
        return FloatToStr(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    case QMetaType::QDate:
        return v.toDate().toString(rs.shortDateFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(rs.shortDateFormat) + QLatin1Char(' ') +
               dt.time().toString(rs.longTimeFormat);
    }
    // Strings pass through unchanged, and the invalid value of an empty cell becomes "".
    default:
        return v.toString();
    }
}

XlsxReader::XlsxReader(const QString& path) {
    if (!QFileInfo::exists(path))
        throw AppError(QStringLiteral("Arquivo não encontrado: %1").arg(path));
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw AppError(QStringLiteral("O arquivo %1 não é uma planilha válida.").arg(path));

    const QStringList shared =
        readSharedStrings(readEntry(zip, QStringLiteral("xl/sharedStrings.xml"), false));
    const std::vector<bool> dateStyles =
        readDateStyles(readEntry(zip, QStringLiteral("xl/styles.xml"), false));

    // Relationship id to zip entry name. The sheet list names only the id, so this map must be
    // filled before the workbook part is read.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(readEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), true));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship"))
                targets.insert(
                    xml.attributes().value(QLatin1String("Id")).toString(),
                    resolveTarget(xml.attributes().value(QLatin1String("Target")).toString()));
        }
    }

    struct SheetEntry {
        QString name;
        QString part;
    };
    std::vector<SheetEntry> entries;
    bool date1904 = false;
    {
        QXmlStreamReader xml(readEntry(zip, QStringLiteral("xl/workbook.xml"), true));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("sheet")) {
                QString rid;
                // The attribute is normally written "r:id"; comparing the local name finds it
                // whatever prefix the file binds, and does not match "sheetId".
                for (const auto& attr : a)
                    if (attr.name() == QLatin1String("id"))
                        rid = attr.value().toString();
                entries.push_back({a.value(QLatin1String("name")).toString(), targets.value(rid)});
            } else if (xml.name() == QLatin1String("workbookView")) {
                active_ = a.value(QLatin1String("activeTab")).toInt();
            } else if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = a.value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            }
        }
        if (xml.hasError())
            throw AppError(QStringLiteral("O arquivo %1 não é uma planilha válida.").arg(path));
    }
    if (entries.empty())
        throw AppError(QStringLiteral("A planilha %1 não tem folhas.").arg(path));

    for (const SheetEntry& entry : entries) {
        XlsxSheet sheet;
        sheet.name_ = entry.name;
        QXmlStreamReader xml(readEntry(zip, entry.part, true));
        int row = 0;
        int column = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("row")) {
                const auto r = xml.attributes().value(QLatin1String("r"));
                // The row number is optional: a row without one follows the row before it, and
                // resetting the column lets its first unnumbered cell become column 1.
                row = r.isEmpty() ? row + 1 : r.toInt();
                column = 0;
                continue;
            }
            if (xml.name() != QLatin1String("c"))
                continue;
            const auto a = xml.attributes();
            const QString ref = a.value(QLatin1String("r")).toString();
            if (ref.isEmpty()) {
                ++column;
            } else {
                const auto rc = XlsxSheet::parseReference(ref);
                row = rc.first;
                column = rc.second;
            }
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString raw;
            bool hasValue = false;
            // Walks the children of <c> up to its end tag. A formula's <f> is skipped, so only its
            // cached <v> is taken.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    raw = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    raw = collectText(xml);
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            // Cells that carry only a style are not stored, so formatted but blank areas do not
            // stretch rowCount() and columnCount().
            if (!hasValue || row <= 0 || column <= 0)
                continue;
            QVariant value;
            if (type == QLatin1String("s")) {
                const int index = raw.toInt();
                // An index outside the table leaves the value invalid: the cell reads as empty but
                // still counts towards the sheet's size.
                if (index >= 0 && index < shared.size())
                    value = shared.at(index);
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                value = raw;
            } else if (type == QLatin1String("b")) {
                value = raw.trimmed() == QLatin1String("1");
            } else if (type == QLatin1String("e")) {
                // Error cells keep their code as text, such as "#N/A".
                value = raw;
            } else if (type == QLatin1String("d")) {
                value = QDateTime::fromString(raw, Qt::ISODate);
            } else {
                bool ok = false;
                const double number = raw.toDouble(&ok);
                if (!ok)
                    continue;
                const bool isDate =
                    style >= 0 && style < static_cast<int>(dateStyles.size()) && dateStyles[style];
                value = isDate ? dateFromSerial(number, date1904) : QVariant(number);
            }
            sheet.cells_.insert(key(row, column), value);
            sheet.rows_ = std::max(sheet.rows_, row);
            sheet.columns_ = std::max(sheet.columns_, column);
        }
        // atEnd() is also true after a parse error, so without this check a truncated part would
        // pass for a shorter sheet.
        if (xml.hasError())
            throw AppError(QStringLiteral("Folha %1 da planilha com erro: %2")
                               .arg(entry.name, xml.errorString()));
        sheets_.push_back(std::move(sheet));
    }
    // Keeps activeSheet() within range when the file names a tab that does not exist.
    if (active_ < 0 || active_ >= sheetCount())
        active_ = 0;
}

// Letter case is ignored and the first match wins. The pointer leads into this reader's own list
// and must not outlive it.
const XlsxSheet* XlsxReader::sheet(const QString& name) const {
    for (const XlsxSheet& s : sheets_)
        if (s.name().compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace qv
