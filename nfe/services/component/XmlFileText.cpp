/*
 * Turns the bytes of an XML file into Unicode text, and puts text to be written behind a UTF-8
 * declaration. Both directions find the encoding name with one shared pattern. On the way out the
 * old declaration is cut off before the new one goes in front, which is what prevents doubling.
 */
#include "nfe/services/component/XmlFileText.h"
#include "nfe/model/NFeCodes.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace qv::nfe {

namespace {

const QRegularExpression& EncodingPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Where the declaration (or the text) begins: past a byte-order mark and blanks.
qsizetype ContentStart(const QString& xml) {
    qsizetype start = 0;
    while (start < xml.size() && (xml.at(start) == QChar(0xFEFF) || xml.at(start).isSpace()))
        ++start;
    return start;
}

} // namespace

bool DeclaresUtf8(const QString& xml) {
    // Only a declaration at the very start counts: anything before it makes
    // the text unreadable as XML.
    const QRegularExpressionMatch match = EncodingPattern().match(xml.left(50));
    return match.hasMatch() &&
           match.captured(1).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0;
}

QString WithoutDeclaration(const QString& xml) {
    qsizetype start = ContentStart(xml);
    if (xml.mid(start, 5).compare(QLatin1String("<?xml"), Qt::CaseInsensitive) == 0) {
        const qsizetype end = xml.indexOf(QLatin1String("?>"), start);
        if (end >= 0) {
            // In the stack's own 38-character declaration "?>" sits at 36, so the text starts at
            // 38, or after the blanks that follow. Without a closing "?>" nothing is cut here.
            start = end + 2;
            while (start < xml.size() && xml.at(start).isSpace())
                ++start;
        }
    }
    return start == 0 ? xml : xml.mid(start);
}

QString NoteReaderText(const QString& xml) {
    return WithoutDeclaration(xml).remove(QStringLiteral(" xmlns=\"") + kNFeNamespace +
                                          QLatin1Char('"'));
}

QString WithUtf8Declaration(const QString& xml) {
    if (DeclaresUtf8(xml))
        return xml;
    return kUtf8Declaration + WithoutDeclaration(xml);
}

QString DecodeXmlBytes(const QByteArray& bytes) {
    QByteArray data = bytes;
    // The pattern is anchored at the start, so the mark's three bytes must go before the match.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QRegularExpressionMatch match =
        EncodingPattern().match(QString::fromLatin1(data.left(100)).trimmed());
    const QString encoding = match.hasMatch() ? match.captured(1).toLower() : QString();
    if (!encoding.isEmpty() && encoding != QLatin1String("utf-8") &&
        encoding != QLatin1String("utf8")) {
        QStringDecoder declared(encoding.toLatin1().constData());
        if (declared.isValid())
            return declared.decode(data);
        // An encoding name the decoder does not know is read as Latin-1, which has a character for
        // every byte.
        return QString::fromLatin1(data);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    // Stateless decoding also counts a sequence cut off at the end as an error. A lone byte E9,
    // "é" in Latin-1, makes the whole file read as Latin-1.
    return utf8.hasError() ? QString::fromLatin1(data) : text;
}

} // namespace qv::nfe
